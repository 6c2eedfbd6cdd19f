#pragma once
// The main window for tests and benchmarks: built in a temporary program
// directory without splash or start pause, with an in-memory secret store,
// and message boxes answered through the hook and recorded.

#include "platform/widgets/message_box.h"
#include "support/memory_password_store.h"
#include "tessaly/shell/main_window.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace test_support {

// Answers every message box while it lives and records it as
// "caption|text|flags".
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();

    QStringList boxes;
    // Answers the boxes; empty: IDOK.
    std::function<int(const QString &text, const QString &caption, unsigned flags)> answer;

private:
    platform::ScopedMessageBoxHook Hook;
};

// Owns the temporary program directory, the secret store (installed while
// the harness lives), the box recorder and the window.
class WindowHarness
{
public:
    WindowHarness();
    ~WindowHarness();
    WindowHarness(const WindowHarness &) = delete;
    WindowHarness &operator=(const WindowHarness &) = delete;

    // Builds the window with `options` (a new one replaces the old).
    TOrvCMainForm &Build();
    // Builds the window pointed at a server on this machine's `port` with a
    // log-in, in the closed-session picture; it connects only when asked.
    TOrvCMainForm &BuildFor(int port, const std::string &login = "dispatcher",
                            const std::string &password = "dispatch");
    // Destroys the window (saving its files) and builds a new one.
    TOrvCMainForm &Restart();
    QString Path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // What Build passes: the temporary directory, no splash, no pause.
    TOrvCMainFormOptions options;
    MemoryPasswordStore *passwords = nullptr; // owned by PasswordStore
    MessageBoxRecorder recorder;
    QStringList &boxes = recorder.boxes; // "caption|text|flags"
    std::function<int(const QString &, const QString &, unsigned)> &answer = recorder.answer;
    std::unique_ptr<TOrvCMainForm> window;
};

} // namespace test_support
