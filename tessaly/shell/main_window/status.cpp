// The main window's status bar: the connection and address-finder icons, the
// busy bar over panel 2, the pending-request count and the activity texts.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/shell/status_panels.h"
#include "tessaly/views/find_address_form.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/status_image.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolTip>

namespace {

// The pictures of the main window's cursor image list that the status bar
// draws: 2 the finder window open, 3 the connection plug, 4 the finder
// blinking after a search.
QPixmap CursorsListImage(int index)
{
    return NUQ_GetCursorImages().Pixmap(index);
}

// Panel 3's text for `count` pending requests. The status bar is brought up
// to date at every message sent and received, while the count takes few
// values; the text of the last count is kept rather than made anew.
const QString &PendingCountText(int count)
{
    static int keptCount = 0;
    static QString kept;
    if (kept.isNull() || count != keptCount) {
        kept = QStringLiteral("Total : ") + QString::number(count);
        keptCount = count;
    }
    return kept;
}

} // namespace

void TOrvCMainForm::BuildStatusBar()
{
    StatBar = new StatusPanels(this);
    StatBar->setObjectName(QStringLiteral("StatBar"));
    setStatusBar(StatBar);
    StatBar->OnDrawPanel = [this](QPainter &painter, int panel, const QRect &rect) {
        const bool online = NUQ_IsOnline();
        if (panel == 0) {
            StatusPanels::DrawPanelImage(painter, rect, CursorsListImage(3), online);
        } else if (panel == 1) {
            // The finder's icon: image 2 while its window shows; while it
            // hides after a search, images 3 and 4 in turn.
            int image = 3;
            if (online && FindAddressForm)
                image =
                    FindAddressForm->isVisible() ? 2 : 3 + (FindAddressForm->IndicatorOn ? 1 : 0);
            StatusPanels::DrawPanelImage(painter, rect, CursorsListImage(image), online);
        }
    };
    StatBar->OnMouseMove = [this](int x, int) { StatBarMouseMove(x); };
    StatBar->OnMouseDown = [this](Qt::MouseButton, int x, int) { StatBarMouseDown(x); };
    StatBar->OnResize = [this] { StatBarResize(); };
}

void TOrvCMainForm::StatBarResize()
{
    if (!StatBar)
        return;
    StatBar->ApplyPanelWidths(width());
    if (BusyIndicator) {
        const StatusImageBounds b = StatBar->BusyIndicatorBounds();
        BusyIndicator->SetBounds(b.left, b.top, b.right, b.bottom);
    }
}

void TOrvCMainForm::StatBarMouseMove(int x)
{
    const QAction *find = Command("mmFindaddress");
    StatBar->UpdateHint(x, NUQ_IsOnline(), find && find->isEnabled());
}

void TOrvCMainForm::StatBarMouseDown(int x)
{
    if (NUQ_IsOnline() && StatusPanels::IsFindAddressSpot(x))
        ShowFindAddressForm();
}

void TOrvCMainForm::ShowFindAddressForm()
{
    if (!FindAddressForm) {
        FindAddressForm = new TFindAddrForm(this, QString(), NUQ_GetDialogBitmap(11));
        OnFindAddressResult = [](const std::uint8_t *bytes, std::int32_t length) {
            if (FindAddressForm)
                FindAddressForm->DecodeResultBuffer(bytes, length);
        };
    }
    FindAddressForm->show();
    FindAddressForm->raise();
    FindAddressForm->activateWindow();
}

void TOrvCMainForm::UpdateStatusBar()
{
    const bool pending = PendingQueriesCount != 0;
    if (pending) {
        if (BusyIndicator)
            BusyIndicator->SetActive(true);
        SetStatusText(3, PendingCountText(PendingQueriesCount));
        if (NUQ_IsOnline())
            SetStatusText(4, QStringLiteral(" >> Queries processing..."));
    } else {
        if (BusyIndicator)
            BusyIndicator->SetActive(false);
        SetStatusText(3, QString());
        SetStatusText(4, CurrentUserId != 0 ? QStringLiteral("READY")
                                            : QStringLiteral("Session is closed"));
    }
    // The Stop command as this function last set it. The status bar is
    // brought up to date at every message sent and received, while the
    // command changes only with the first request out and the last reply
    // in; it is set again when the state asked for or the command's own
    // state differs from that time (reading the command's built mark is the
    // costly part of setting it). The command itself is taken from that
    // time too while it lives and the window is the same: Command keeps the
    // action it found until it is destroyed, so it would return that one
    // again (looking the name up costs more than the rest of the update).
    static struct
    {
        QPointer<TOrvCMainForm> window;
        QPointer<QAction> command;
        bool asked = false;
        bool enabled = false;
    } stop;
    QAction *command =
        stop.command && stop.window == this ? stop.command.data() : Command("mmStop");
    const bool asked = pending && LoadingStage == 0;
    if (!command || command != stop.command || stop.window != this || asked != stop.asked ||
        command->isEnabled() != stop.enabled) {
        SetCommandEnabled(command, asked);
        stop = {this, command, asked, command && command->isEnabled()};
    }
}

void TOrvCMainForm::RepaintStatusIcon()
{
    if (StatBar)
        StatBar->repaint(QRect(0, 0, 35, StatBar->height()));
}

void TOrvCMainForm::SetStatusText(int panel, const QString &text)
{
    if (StatBar)
        StatBar->SetPanelText(panel, text);
}

QString TOrvCMainForm::StatusText(int panel) const
{
    return StatBar ? StatBar->PanelText(panel) : QString();
}
