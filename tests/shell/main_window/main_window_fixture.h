#pragma once
// A main window built in a temporary program directory, without splash or
// start pause, with an in-memory secret store and message boxes answered by
// a hook that records them.

#include "platform/widgets/message_box.h"
#include "support/memory_password_store.h"
#include "tessaly/shell/main_window.h"
#include "tessaly/shell/password_store.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto &knobs = TOrvCMainForm::Knobs();
        knobs = TOrvCMainFormKnobs{};
        knobs.ProgramDir = dir.path();
        knobs.ShowSplash = false;
        knobs.StartPauseMs = 0;
        auto store = std::make_unique<MemoryPasswordStore>();
        passwords = store.get();
        PasswordStore::SetInstance(std::move(store));
        boxes.clear();
        hook = std::make_unique<platform::ScopedMessageBoxHook>(
            [this](const QString &text, const QString &caption, unsigned flags) {
                boxes << caption + QLatin1Char('|') + text + QLatin1Char('|') +
                             QString::number(flags);
                return platform::IDOK;
            });
    }
    void TearDown() override
    {
        window.reset();
        hook.reset();
        PasswordStore::SetInstance(nullptr);
        TOrvCMainForm::Knobs() = TOrvCMainFormKnobs{};
    }

    TOrvCMainForm &Build()
    {
        window = std::make_unique<TOrvCMainForm>();
        return *window;
    }
    // Destroys the window (saving its files) and builds a new one.
    TOrvCMainForm &Restart()
    {
        window.reset();
        return Build();
    }
    QString Path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    MemoryPasswordStore *passwords = nullptr; // owned by PasswordStore
    QStringList boxes;                        // "caption|text|flags"
    std::unique_ptr<platform::ScopedMessageBoxHook> hook;
    std::unique_ptr<TOrvCMainForm> window;
};
