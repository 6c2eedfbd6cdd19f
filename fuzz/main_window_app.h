#pragma once
// The main window the window's own harnesses feed: built once per run in a
// temporary program directory on the offscreen platform, with the program's
// application object, a password store in memory (no desktop keychain), every
// message box answered "OK" and error reports collected.

#include "platform/widgets/message_box.h"
#include "tessaly/common/global_error.h"
#include "tessaly/shell/application.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/shell/password_store.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fuzz {

class MemoryPasswords : public PasswordStore
{
public:
    bool Write(const QString &account, const QString &password) override
    {
        Kept[account] = password;
        return true;
    }
    std::optional<QString> Read(const QString &account) override
    {
        const auto found = Kept.find(account);
        return found == Kept.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    bool Remove(const QString &account) override { return Kept.erase(account) > 0; }

private:
    std::map<QString, QString> Kept;
};

// What the window reported through AGlobalError since the last clear.
inline std::vector<std::string> &Reports()
{
    static std::vector<std::string> reports;
    return reports;
}

// The window of the whole run; libFuzzer never returns to main, so nothing is
// torn down.
inline TOrvCMainForm &MainWindow()
{
    static TOrvCMainForm *window = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tessaly_fuzz";
        static char *argv[] = {name, nullptr};
        new TOrvCApplication(argc, argv);
        static QTemporaryDir dir;
        ASaveErrorLog = false;
        PasswordStore::SetInstance(std::make_unique<MemoryPasswords>());
        static platform::ScopedMessageBoxHook boxes(
            [](const QString &, const QString &, unsigned) { return platform::IDOK; });
        TOrvCMainFormOptions options;
        options.ProgramDir = dir.path();
        options.ShowSplash = false;
        options.StartPauseMs = 0;
        auto *built = new TOrvCMainForm(options);
        ASaveErrorLog = false; // the window sets it from the command line
        // After the start: the window's own hook would show its reports.
        AOnGlobalError = [](const std::string &report) { Reports().push_back(report); };
        return built;
    }();
    return *window;
}

} // namespace fuzz
