#pragma once
// The program's application object. What escapes an event handler or a slot
// (a failure nobody caught on its way up) is reported through AGlobalError
// with its message alone, and the event loop goes on: no exception ever
// crosses the loop and ends the program. Nothing is shown to the user; the
// report goes to the error log.

#include <QApplication>

class TOrvCApplication : public QApplication
{
    Q_OBJECT

public:
    TOrvCApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Reports the message text through AGlobalError, without an operation
    // name; a failure while reporting is swallowed.
    static void AppException(const char *message) noexcept;
};
