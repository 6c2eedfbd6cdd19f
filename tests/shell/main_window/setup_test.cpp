/*
 * Tests the main window's setup dialog: how it is filled from the window's settings, what OK and
 * Cancel apply and save, where the password ends up, and how the dialog behaves when a connection
 * fails or ends while it is open. Each test builds the window through the fixture, opens the
 * dialog with OpenSetup, edits its fields and then calls btOkClick or btCancelClick directly.
 * Message boxes are checked through the fixture's boxes list, as title, text and a trailing number
 * joined by '|'. Stored passwords are checked in the fixture's passwords map, keyed
 * login@host:port. The online tests run against a peer started by StartPeer.
 */
#include "main_window_fixture.h"
#include "online_fixture.h"
#include "platform/ini_file.h"
#include "tessaly/shell/setup_form.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/record_editor.h"
#include "tessaly/widgets/skin_control.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QWindow>

namespace {

// Compared as a whole string, so its spelling and spacing must match the box exactly.
const QString Reconnect =
    QStringLiteral("Setup|You are change connection options .\nPlease reconnect.|64");
// The box after a connection attempt fails; the failed and refused-login tests wait for it before
// they look for the dialog.
const QString Failed = QStringLiteral("Session message|Connection failed.\nPlease edit "
                                      "connection settings\nor try to connect later.|48");

// Opens the dialog of `w`; null when none opened.
TNUQSetupForm *OpenSetup(TOrvCMainForm &w)
{
    // The window is passed as the dialog's owner and the dialog is left in SetupForm; calling
    // again while it is open returns that same dialog.
    w.internal_LoadSetupOptions(&w);
    return w.SetupForm;
}

TEST_F(MainWindowTest, SetupIsFilledFromTheSettingsAndOpensOnce)
{
    TOrvCMainForm &w = Build();
    w.ServerHost = "dispatch.example";
    w.ServerPort = 40123;
    w.LoginName = "anna";
    w.LoginPassword = "pw";
    // 0x0FFFFFFF is 268435455, the default mask, and with it both timetable boxes must show
    // checked.
    w.TimeTableModeMask = 0x0FFFFFFF;
    w.IdenticalFilters = true;
    w.ScheduleMap->SetDays(9);
    // Skin 1 is what the dialog shows as rbSkinOffice.
    NUQ_SetSkinOptions(1, 0);
    TNUQSetupForm *form = OpenSetup(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EdPort->text(), QStringLiteral("40123"));
    EXPECT_EQ(form->EdHost->text(), QStringLiteral("dispatch.example"));
    EXPECT_EQ(form->EdPassword->text(), QStringLiteral("pw"));
    EXPECT_EQ(form->CMDays->text(), QStringLiteral("9"));
    EXPECT_TRUE(form->cbTTWLevel->isChecked() && form->cbTTLoading->isChecked());
    EXPECT_TRUE(form->RbIdentFilt->isChecked() && !form->RbDiffFilt->isChecked());
    EXPECT_TRUE(form->rbSkinOffice->isChecked());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->focusWidget(), form->EdPort) << "the port takes the keyboard";
    EXPECT_EQ(OpenSetup(w), form) << "a second request raises the first";
    // Nothing was edited, so Cancel must leave every value as it was before the dialog opened.
    form->btCancelClick();
    EXPECT_EQ(w.ServerPort, 40123);
    EXPECT_EQ(w.TimeTableModeMask, 0x0FFFFFFF) << "Cancel changes nothing";
}

// The close box of a window, as the window system delivers it: to the
// window, not through the program's own close(). True when it was accepted.
bool CloseBox(QWidget &window)
{
    QCloseEvent close;
    // Sent to the QWindow handle rather than through QWidget::close(); the window must have been
    // shown first so that windowHandle() is not null.
    QCoreApplication::sendEvent(window.windowHandle(), &close);
    return close.isAccepted();
}

// The dialog holds the main window disabled; a window manager still offers
// that window's close box, which must not end the program under the dialog
// and what is typed in it.
TEST_F(MainWindowTest, TheCloseBoxOfTheWindowUnderTheSetupDialogDoesNothing)
{
    TOrvCMainForm &w = Build();
    w.AutoConnect = false;
    w.show();
    TNUQSetupForm *form = OpenSetup(w);
    ASSERT_NE(form, nullptr);
    form->EdHost->setText(QStringLiteral("typed.example"));
    EXPECT_FALSE(CloseBox(w));
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(w.SetupForm, form) << "the dialog stays";
    EXPECT_TRUE(form->isVisible());
    // The interface file is written only when the window ends, so its absence shows the window's
    // exit path did not run.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("nuq_iface6.dat")))) << "nothing ended";
    // Once OK has applied the typed host and the dialog is gone, the same close box is accepted.
    form->btOkClick();
    EXPECT_EQ(w.ServerHost, "typed.example");
    EXPECT_TRUE(CloseBox(w)) << "closes once the dialog is gone";
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, OkAppliesSavesAndKeepsThePasswordInTheStoreOnly)
{
    TOrvCMainForm &w = Build();
    w.AutoConnect = false;
    w.resize(1280, 800);
    w.show();
    // Cleared so that only boxes raised by OK are counted below.
    boxes.clear(); // the start's own
    TNUQSetupForm *form = OpenSetup(w);
    ASSERT_NE(form, nullptr);
    // The surrounding spaces are trimmed on OK: " host.example " is applied as "host.example".
    form->EdHost->setText(QStringLiteral(" host.example "));
    form->EdPort->setText(QStringLiteral("40123"));
    form->EdLogin->setText(QStringLiteral("anna"));
    form->EdPassword->setText(QStringLiteral("s3cret"));
    form->CMDays->setText(QStringLiteral("12"));
    // With both timetable boxes cleared, the mask becomes 0.
    form->cbTTWLevel->setChecked(false);
    form->cbTTLoading->setChecked(false);
    // The classic skin is skin 0.
    form->rbSkinClassic->setChecked(true);
    TNUQDBEditor *properties = w.PropertyEditor->PropertyGrid;
    // Set before OK so the check after it shows that applying the skin kept the caption column
    // width.
    properties->SetCaptionWidth(97);
    ASSERT_EQ(properties->GetCaptionWidth(), 97);
    form->btOkClick();
    EXPECT_EQ(properties->GetCaptionWidth(), 97) << "the skin change keeps the caption column";
    EXPECT_EQ(w.ServerHost, "host.example");
    EXPECT_EQ(w.ServerPort, 40123);
    EXPECT_EQ(w.TimeTableModeMask, 0);
    EXPECT_EQ(w.ScheduleMap->GetDays(), 12);
    EXPECT_EQ(NUQ_SkinControl()->GetSkin(), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(passwords->passwords[QStringLiteral("anna@host.example:40123")],
              QStringLiteral("s3cret"));
    QFile file(Path(QStringLiteral("nuq_setup6.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("host.example"));
    EXPECT_FALSE(text.contains("s3cret"));
    // The password key is still written, but empty and with a CRLF line end.
    EXPECT_TRUE(text.contains("Default_Password=\r\n"));
}

TEST_F(MainWindowTest, OkKeepsTheCaptionWidthOfAPropertyEditorTheUserClosed)
{
    TOrvCMainForm &w = Build();
    w.AutoConnect = false;
    w.resize(1280, 800);
    // Closed in the last run: the editor is never laid out in this one.
    w.TBEditor->hide();
    w.show();
    QApplication::processEvents();
    TNUQDBEditor *properties = w.PropertyEditor->PropertyGrid;
    properties->SetCaptionWidth(150);
    // Precondition: the hidden editor narrows the caption below 150, so a width taken from its
    // current layout would differ from the one the user gave.
    ASSERT_LT(properties->GetCaptionWidth(), 150) << "the fixture needs a narrow hidden editor";
    TNUQSetupForm *form = OpenSetup(w);
    ASSERT_NE(form, nullptr);
    form->btOkClick();

    // Saved to a separate file, so the kept width can be read without closing the window.
    ASSERT_TRUE(
        properties->SaveSettings(Path(QStringLiteral("editors.dat")), QStringLiteral("ED")));
    const platform::IniFile ini(Path(QStringLiteral("editors.dat")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("ED"), QStringLiteral("Caption_Width"), 0), 150)
        << "the width the user gave, not the hidden editor's narrow one";
    w.TBEditor->show();
    QApplication::processEvents();
    // Once the editor is shown and laid out, it takes the width the user gave.
    EXPECT_EQ(properties->GetCaptionWidth(), 150);
}

TEST_F(MainWindowTest, WithoutSaveSessionPropertiesFileAndStoreStay)
{
    TOrvCMainForm &w = Build();
    w.AutoConnect = false;
    // Saved first, so the file and the store are in a known state to compare with after OK.
    w.SaveSetup(true);
    const std::map<QString, QString> stored = passwords->passwords;
    platform::IniFile before(Path(QStringLiteral("nuq_setup6.dat")));
    const QString host = before.ReadString(QStringLiteral("Lumo_Client_Connection"),
                                           QStringLiteral("Socket_Host"), QString());
    TNUQSetupForm *form = OpenSetup(w);
    ASSERT_NE(form, nullptr);
    // With SaveSetupC cleared, OK applies the edits for this run but writes neither the file nor
    // the store.
    form->SaveSetupC->setChecked(false);
    form->EdHost->setText(QStringLiteral("other.example"));
    form->EdLogin->setText(QStringLiteral("bob"));
    form->EdPassword->setText(QStringLiteral("other-secret"));
    form->btOkClick();
    EXPECT_EQ(w.ServerHost, "other.example") << "applied for this run";
    platform::IniFile after(Path(QStringLiteral("nuq_setup6.dat")));
    EXPECT_EQ(after.ReadString(QStringLiteral("Lumo_Client_Connection"),
                               QStringLiteral("Socket_Host"), QString()),
              host);
    // No entry appears for bob, and the existing entries are unchanged.
    EXPECT_EQ(passwords->passwords, stored);
}

TEST_F(MainWindowTest, OkTellsWhenTheSettingsCannotBeSaved)
{
    TOrvCMainForm &w = Build();
    w.AutoConnect = false;
    // A folder where the settings file should be: it can be neither read
    // nor replaced, whoever runs the test.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("nuq_setup6.dat")));
    boxes.clear();
    TNUQSetupForm *form = OpenSetup(w);
    ASSERT_NE(form, nullptr);
    // A days change, so the test can see that the values are applied even though the save fails.
    form->CMDays->setText(QStringLiteral("12"));
    form->btOkClick();
    EXPECT_EQ(w.ScheduleMap->GetDays(), 12) << "still applied for this run";
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Setup|The settings could not be saved.")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("nuq_setup6.dat")));
    // The trailing 16 differs from the 48 of the connection boxes and the 64 of the reconnect box.
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("|16")));

    boxes.clear();
    // With the folder gone the save can succeed, so the same OK must raise no box.
    QDir(dir.path()).rmdir(QStringLiteral("nuq_setup6.dat"));
    form = OpenSetup(w);
    ASSERT_NE(form, nullptr);
    form->btOkClick();
    EXPECT_TRUE(boxes.isEmpty()) << "a save that works says nothing";
}

TEST_F(OnlineTest, DaysAloneApplyOnlineWhileAConnectionChangeAsksToReconnect)
{
    StartPeer();
    ASSERT_TRUE(ConnectAndLoad());
    TNUQSetupForm *form = OpenSetup(*window);
    ASSERT_NE(form, nullptr);
    // A days-only change is applied to the running session without any reconnect box.
    form->CMDays->setText(QStringLiteral("3"));
    form->btOkClick();
    EXPECT_EQ(window->ScheduleMap->GetDays(), 3);
    EXPECT_FALSE(boxes.contains(Reconnect));

    form = OpenSetup(*window);
    ASSERT_NE(form, nullptr);
    // Changing the host asks for a reconnect; the new host is kept for the next connection only.
    form->EdHost->setText(QStringLiteral("localhost"));
    form->btOkClick();
    EXPECT_TRUE(boxes.contains(Reconnect)) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->ServerHost, "localhost") << "for the next connection";
    EXPECT_TRUE(NUQ_IsOnline()) << "the running connection goes on";
}

TEST_F(OnlineTest, NothingListeningEndsInTheDialogWhoseOkConnects)
{
    StartPeer();
    int port = 0;
    {
        // Listening on port 0 picks a free port; the server closes at the end of the block, so
        // nothing listens there and a connection to it fails.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    Build();
    window->ServerPort = port;
    window->AutoConnect = true;
    window->AutoLoading = true;
    // Both automatic flags are on, so after OK connects, the orders must load without any further
    // call.
    window->Connect();
    ASSERT_TRUE(WaitFor([&] { return boxes.contains(Failed); }))
        << boxes.join(QLatin1Char('\n')).toStdString();
    TNUQSetupForm *form = window->SetupForm;
    ASSERT_NE(form, nullptr) << "the failed connection opens the setup dialog";
    // The peer's real port is typed, so OK connects.
    form->EdPort->setText(QString::number(peer.port));
    form->btOkClick();
    ASSERT_TRUE(WaitFor([] { return NUQ_IsOnline(); }));
    EXPECT_EQ(window->ServerPort, peer.port);
    // The query is run twice: the result must be neither empty nor "0".
    EXPECT_TRUE(WaitFor([] {
        return !CacheValue("select count(*) from disp_order").isEmpty() &&
               CacheValue("select count(*) from disp_order") != "0";
    })) << "automatic loading loads the orders";
}

TEST_F(OnlineTest, WhatIsTypedInTheSetupStaysWhenTheConnectionEnds)
{
    // loggedIn picks how the connection ends while the dialog is open, and box is the message the
    // test waits for before checking the dialog.
    struct Case
    {
        const char *name;
        bool loggedIn;
        QString box;
    };
    const Case cases[] = {
        {"the last attempt fails while the dialog is open", false, Failed},
        {"the server drops the session while the dialog is open", true,
         QStringLiteral("ERROR|Connection is interrupted by server|48")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartPeer();
        Build();
        boxes.clear();
        // The logged-in case connects first, and the session is dropped later by stopping the
        // peer; the other case tries a port where nothing listens.
        if (c.loggedIn) {
            window->show();
            ASSERT_TRUE(ConnectAndLoad());
        } else {
            int closedPort = 0;
            {
                QTcpServer probe;
                ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
                closedPort = probe.serverPort();
            }
            window->ServerPort = closedPort;
            window->Connect();
        }
        TNUQSetupForm *form = OpenSetup(*window);
        ASSERT_NE(form, nullptr);
        form->EdPort->setText(QString::number(peer.port));
        // The typed key marks whether the dialog's contents survive the end of the connection.
        form->EdSKey->setText(QStringLiteral("typed"));
        // Stopped only after the dialog is open, so the server ends the session under it.
        if (c.loggedIn)
            peer.Stop();
        ASSERT_TRUE(WaitFor([&] { return boxes.contains(c.box); }))
            << boxes.join(QLatin1Char('\n')).toStdString();
        // Runs what the box left queued, so any closing or refilling of the dialog would already
        // have happened.
        QCoreApplication::processEvents();
        ASSERT_EQ(window->SetupForm, form) << "the open dialog stays";
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->EdSKey->text(), QStringLiteral("typed"));
        EXPECT_FALSE(window->isEnabled()) << "and still holds the window";
        form->btCancelClick();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isEnabled());
        // The window and the peer are torn down each time round, so the next case starts from a
        // fresh build and a new peer.
        window.reset();
        peer.Stop();
    }
}

TEST_F(OnlineTest, RefusedLogInIsFixedInTheDialog)
{
    StartPeer();
    // Built with a wrong password, so the server refuses the login and the failed box and the
    // dialog follow.
    Build("dispatcher", "not-the-password");
    window->AutoConnect = true;
    window->Connect();
    ASSERT_TRUE(WaitFor([&] { return boxes.contains(Failed); }));
    TNUQSetupForm *form = window->SetupForm;
    ASSERT_NE(form, nullptr);
    // The retyped password is masked in the dialog.
    EXPECT_EQ(form->EdPassword->echoMode(), QLineEdit::Password);
    form->EdPassword->setText(QStringLiteral("dispatch"));
    form->btOkClick();
    EXPECT_TRUE(WaitFor([] { return NUQ_IsOnline(); }));
}

} // namespace
