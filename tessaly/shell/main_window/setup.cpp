// The setup dialog of the main window: filling it from the present settings,
// and applying it when it is confirmed.

#include "tessaly/shell/main_window.h"

#include "platform/widgets/message_box.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/shell/password_store.h"
#include "tessaly/shell/setup_form.h"
#include "tessaly/views/schedule_map.h"
#include "tessaly/widgets/dialog_registry.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/main_window_services.h"
#include "tessaly/widgets/record_editor.h"
#include "tessaly/widgets/skin_control.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <stdexcept>

namespace {

enum class SetupResult { None, AskToReconnect, Connect };

QString Text(const std::string &s)
{
    return QString::fromStdString(s);
}

// True when no secret store keeps the password beyond this run.
bool PasswordLastsThisRun()
{
    return dynamic_cast<KeychainPasswordStore *>(&PasswordStore::Instance()) &&
           !KeychainPasswordStore::Reachable();
}

} // namespace

bool TOrvCMainForm::internal_LoadSetupOptions(QWidget *owner)
{
    // One setup dialog: a second request raises the first.
    // A closed one waits for its deletion and does not count.
    if (SetupForm && SetupForm->isVisible()) {
        SetupForm->raise();
        SetupForm->activateWindow();
        return true;
    }
    if (!owner)
        owner = this;
    auto *form = new TNUQSetupForm(owner);
    SetupForm = form;
    if (QAction *connectCommand = Command("mmBegin"))
        form->SetPicture(connectCommand->icon().pixmap(32, 32));
    const int skin = NUQ_SkinControl()->GetSkin();
    form->rbSkinClassic->setChecked(skin == 0);
    form->rbSkinOffice->setChecked(skin != 0);
    form->CbALoad->setChecked(AutoLoading);
    form->CbAConnect->setChecked(AutoConnect);
    form->EdPort->setText(QString::number(ServerPort));
    form->EdHost->setText(Text(ServerHost));
    form->EdLogin->setText(Text(LoginName));
    form->EdSKey->setText(Text(DatabaseKey));
    form->EdPassword->setText(Text(LoginPassword));
    form->CMDays->setText(QString::number(ScheduleMap ? ScheduleMap->GetDays() : 5));
    form->cbTTWLevel->setChecked(TimeTableModeMask & 1);
    form->cbTTLoading->setChecked(TimeTableModeMask & 2);
    form->RbIdentFilt->setChecked(IdenticalFilters);
    form->RbDiffFilt->setChecked(!IdenticalFilters);
    if (PasswordLastsThisRun()) {
        form->PasswordNote->setText(QStringLiteral(
            "No password store is available: the password is kept for this run only."));
        form->PasswordNote->show();
    }
    form->OnClose = [owner](TNUQSetupForm *closing) { NUQ_UnregisterDialog(owner, closing); };
    form->OnApply = [this](TNUQSetupForm *confirmed) { internal_ApplySetupOptions(confirmed); };
    NUQ_RegisterDialog(owner, form);
    return true;
}

void TOrvCMainForm::internal_ApplySetupOptions(TNUQSetupForm *form)
{
    if (!form)
        return;
    if (ScheduleMap)
        ScheduleMap->BeginUpdate();
    SetupResult result = SetupResult::None;
    QString saveError;
    bool saved = true;
    try {
        int port = 0;
        // Ok refuses a bad port; this guards a dialog confirmed otherwise.
        if (!form->PortValue(port))
            throw std::runtime_error("The server port is not a number from 1 to 65535");
        if (NUQ_IsOnline()) {
            const bool changed = port != ServerPort || form->EdHost->text() != Text(ServerHost) ||
                                 form->EdLogin->text() != Text(LoginName) ||
                                 form->EdSKey->text() != Text(DatabaseKey) ||
                                 form->EdPassword->text() != Text(LoginPassword);
            if (changed)
                result = SetupResult::AskToReconnect;
        }
        if (ScheduleMap)
            ScheduleMap->SetDays(TNUQSetupForm::DaysValue(form->CMDays->text()));
        ServerPort = port;
        ServerHost = form->EdHost->text().trimmed().toStdString();
        LoginName = form->EdLogin->text().trimmed().toStdString();
        DatabaseKey = form->EdSKey->text().trimmed().toStdString();
        LoginPassword = form->EdPassword->text().trimmed().toStdString();
        TimeTableModeMask = 0;
        if (form->cbTTWLevel->isChecked())
            TimeTableModeMask |= 1;
        if (form->cbTTLoading->isChecked())
            TimeTableModeMask |= 2;
        IdenticalFilters = form->RbIdentFilt->isChecked();
        AutoLoading = form->CbALoad->isChecked();
        QAction *load = Command("mmGet");
        if (AutoLoading && load && load->isEnabled() && NUQ_IsOnline())
            load->trigger();
        SetCommandEnabled(load, !AutoLoading && NUQ_IsOnline());
        AutoConnect = form->CbAConnect->isChecked();
        // A skin change lays the property grid out again; its caption
        // column keeps the width it had. The width set, not the one shown:
        // a closed editor is narrower than the column the user gave it.
        TNUQDBEditor *properties = PropertyEditor ? PropertyEditor->PropertyGrid : nullptr;
        const int captionWidth = properties ? properties->GetWantedCaptionWidth() : 0;
        NUQ_SetSkinOptions(form->rbSkinOffice->isChecked() ? 1 : 0,
                           NUQ_SkinControl()->GetDisplayMode());
        if (properties)
            properties->SetCaptionWidth(captionWidth);
        saved = SaveSetup(form->SaveSetupC->isChecked(), &saveError);
        if (!NUQ_IsOnline() && AutoConnect)
            result = SetupResult::Connect;
    } catch (const std::exception &e) {
        // The message names what failed, never a value of the dialog.
        AGlobalError(std::string(e.what()) + "\nTOrvCMainForm::internal_ApplySetupOptions");
    }
    if (ScheduleMap)
        ScheduleMap->EndUpdate();
    // The settings hold for this run; the next start would not find them.
    if (!saved)
        NUQ_MessageBox(nullptr, QStringLiteral("The settings could not be saved.\n") + saveError,
                       QStringLiteral("Setup"), platform::MB_ICONERROR);
    if (result == SetupResult::AskToReconnect)
        NUQ_MessageBox(nullptr,
                       QStringLiteral("You are change connection options .\nPlease reconnect."),
                       QStringLiteral("Setup"), platform::MB_ICONINFORMATION);
    else if (result == SetupResult::Connect)
        Connect();
}

void TOrvCMainForm::BuildSetupCommands()
{
    for (const char *name : {"mmSetup", "mmSetup2"}) {
        QAction *command = Command(name);
        if (!command)
            continue;
        command->setProperty("built", true);
        command->setEnabled(true);
        connect(command, &QAction::triggered, this, [this] { NUQ_ShowSetupDialog(this); });
    }
}
