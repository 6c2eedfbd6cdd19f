#include "tessaly/shell/application.h"

#include "tessaly/common/global_error.h"

#include <exception>

TOrvCApplication::TOrvCApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TOrvCApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        AppException(e.what());
    } catch (...) {
        AppException("Unknown error");
    }
    // The event counts as not handled.
    return false;
}

void TOrvCApplication::AppException(const char *message) noexcept
{
    try {
        AGlobalError(message);
    } catch (...) {
        // Nothing may leave the event loop, not even a failed report.
    }
}
