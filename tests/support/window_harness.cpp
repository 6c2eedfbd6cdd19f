#include "support/window_harness.h"

#include "tessaly/cache/dictionaries.h"
#include "tessaly/shell/password_store.h"

namespace test_support {

MessageBoxRecorder::MessageBoxRecorder()
    : Hook([this](const QString &text, const QString &caption, unsigned flags) {
          boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags);
          return answer ? answer(text, caption, flags) : platform::IDOK;
      })
{}

WindowHarness::WindowHarness()
{
    options.ProgramDir = dir.path();
    options.ShowSplash = false;
    options.StartPauseMs = 0;
    auto store = std::make_unique<MemoryPasswordStore>();
    passwords = store.get();
    PasswordStore::SetInstance(std::move(store));
}

WindowHarness::~WindowHarness()
{
    window.reset();
    // The names a session loaded live in the process's global lists; the
    // next test starts without them.
    NUQ_ClearDictionaries();
    PasswordStore::SetInstance(nullptr);
}

TOrvCMainForm &WindowHarness::Build()
{
    window.reset();
    window = std::make_unique<TOrvCMainForm>(options);
    return *window;
}

TOrvCMainForm &WindowHarness::Restart()
{
    return Build();
}

TOrvCMainForm &WindowHarness::BuildFor(int port, const std::string &login,
                                       const std::string &password)
{
    TOrvCMainForm &w = Build();
    // The closed-session picture the first showing puts up; it also resets
    // the session values an earlier window left.
    w.SetSessionState(0, false);
    w.ServerHost = "127.0.0.1";
    w.ServerPort = port;
    w.LoginName = login;
    w.LoginPassword = password;
    w.DatabaseKey.clear();
    w.AutoConnect = false;
    w.AutoLoading = false;
    return w;
}

} // namespace test_support
