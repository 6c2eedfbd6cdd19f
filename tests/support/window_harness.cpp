#include "support/window_harness.h"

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

} // namespace test_support
