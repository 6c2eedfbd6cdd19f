#pragma once
// Checks the program's entry makes before it creates anything: one running
// copy per user and desktop, and a screen of more than 256 colours.
//
// The running copy listens on a local socket in the user's runtime directory.
// A second start connects to it, asks it to restore and raise its main window,
// and then exits. A socket file left behind by a copy that crashed does not
// block starting: when nobody answers on it, it is removed and taken over.
//
// Main thread only.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QWidget;

// The desktop this process shows on (its display's name; empty without one).
QString CurrentDesktopName();

// Longest desktop name kept as it is in the socket name.
inline constexpr int MaxDesktopNameLength = 32;

// The socket name of this program for the current user on a desktop.
QString SingleInstanceServerName(const QString &desktop = CurrentDesktopName());

// One claim on the program's socket, held for the life of the process.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Result {
        FirstCopy,     // go on starting; IsListening tells whether the claim is held
        AlreadyRunning // another copy was asked to show itself; end this one
    };

    // `name` is a file name inside the user's runtime directory.
    explicit SingleInstance(const QString &name = SingleInstanceServerName(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Asks a running copy to raise its window, or becomes the running copy.
    // A copy that cannot listen (no runtime directory, say) still starts, and
    // the failure goes to the error log.
    Result Claim();
    bool IsListening() const;
    // The full path of the socket.
    QString ServerPath() const { return Path; }

    // Restores a minimised window, shows it and brings it to the front, its
    // floating tool windows above it unless a work dialog or a message box
    // holds it. A window the program keeps hidden while other windows stand
    // in for it stays hidden; those come forward.
    static void RaiseWindow(QWidget *window);

    // Called on the running copy when a later start asks it to show itself;
    // requests that come while it is empty are dropped.
    std::function<void()> OnRaiseRequest;

private:
    void acceptConnections();

    QString Path;
    QLocalServer *Server = nullptr; // child of this object
};

// True for a screen depth the program runs on: more than 8 bits per pixel.
bool IsColourDepthSupported(int bitsPerPixel);

// The refusal shown for a screen of 256 colours or fewer.
extern const char *const ColourDepthMessage;

// True for a depth the program runs on; otherwise shows ColourDepthMessage in
// a plain message box and returns false.
bool CheckColourDepth(int bitsPerPixel);

// CheckColourDepth for the primary screen.
bool CheckScreenColourDepth();
