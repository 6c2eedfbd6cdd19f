/*
 * Builds the question window with fixed geometry; on each showing it fits the message label to its
 * wrapped text, grows the top panel to its lowest child, puts the group box under the panel and
 * the buttons under the box, and fixes the window size, then plays the chosen sound through the
 * replaceable hook. OK and Cancel end exec() with mrOk or mrCancel.
 */
#include "tessaly/widgets/message_box_window.h"

#include "platform/widgets/tabbed_text.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

// The default hook ignores the beep type and rings the desktop bell; showEvent calls the hook only
// while it is set, so an emptied hook plays nothing.
std::function<void(int)> NUQ_MessageBeep = [](int) { QApplication::beep(); };

namespace {

constexpr int FormWidth = 348;
constexpr int MessageLeft = 78;
constexpr int MessageRightGap = 11;
constexpr int ButtonWidth = 71;
constexpr int ButtonHeight = 23;

} // namespace

TNUQMessageBox::TNUQMessageBox(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("NUQMessageBox"));
    resize(FormWidth, 187);

    pnInfo = new QWidget(this);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    pnInfo->setGeometry(0, 0, FormWidth, 66);
    imInfo = new QLabel(pnInfo);
    imInfo->setObjectName(QStringLiteral("imInfo"));
    // Zero size until SetInfoImage sizes it to a picture; even then it counts 7 + 0 + 10 = 17
    // pixels in AdjustLayout's panel height.
    imInfo->setGeometry(10, 7, 0, 0);
    stMess = new platform::TabbedLabel(pnInfo);
    stMess->setObjectName(QStringLiteral("stMess"));
    stMess->setTextFormat(Qt::PlainText);
    stMess->setWordWrap(true);
    stMess->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label spans from MessageLeft to MessageRightGap short of the right edge: 348 - 78 - 11 =
    // 259 pixels wide.
    stMess->setGeometry(MessageLeft, 4, FormWidth - MessageLeft - MessageRightGap, 58);

    gbInfo = new QGroupBox(this);
    gbInfo->setObjectName(QStringLiteral("gbInfo"));
    gbInfo->setGeometry(0, 66, FormWidth, 85);

    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btOk->setGeometry(92, 159, ButtonWidth, ButtonHeight);
    // done() ends exec() with the button's result, unlike Esc or a close, which give 0.
    connect(btOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(170, 159, ButtonWidth, ButtonHeight);
    connect(btCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TNUQMessageBox::~TNUQMessageBox()
{
    imInfo->clear();
}

void TNUQMessageBox::SetInfoImage(const QPixmap &picture)
{
    imInfo->clear();
    // Sizing the label to the picture lets AdjustLayout count the picture's height in the panel.
    imInfo->setPixmap(picture);
    imInfo->resize(picture.size());
}

void TNUQMessageBox::SetMessage(const QString &text)
{
    stMess->setText(text);
    stMess->update();
}

void TNUQMessageBox::AdjustLayout()
{
    const QString text = stMess->text();
    // The label's own layout: it expands tabs, which a plain font measure
    // leaves narrow.
    const int messageHeight =
        text.isEmpty() ? 0 : std::max(stMess->heightForWidth(stMess->width()), 0);
    // An empty message collapses the label to height 0, so the picture alone decides the panel
    // height.
    stMess->resize(stMess->width(), messageHeight);

    int panelHeight = 0;
    // The panel is as tall as its lowest direct child's bottom edge plus 10; e.g. a 48-pixel
    // message at y 4 gives 4 + 48 + 10 = 62.
    for (const QWidget *child : pnInfo->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        panelHeight = std::max(panelHeight, child->y() + child->height() + 10);
    pnInfo->resize(width(), panelHeight);

    // The group box sits right under the panel; a derived window may hide it.
    gbInfo->setGeometry(0, panelHeight, width(), gbInfo->height());
    // The buttons go 10 pixels under the group box, or 10 under the panel when the box is hidden;
    // the window then ends 10 under the buttons, at a size the user cannot change.
    const int buttonTop = (gbInfo->isHidden() ? 0 : gbInfo->height()) + gbInfo->y() + 10;
    btOk->move(btOk->x(), buttonTop);
    btCancel->move(btCancel->x(), buttonTop);
    setFixedSize(width(), buttonTop + ButtonHeight + 10);
}

void TNUQMessageBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Layout runs after the base show and on every showing, so a message set since the last
    // showing is fitted too.
    AdjustLayout();
    if (NUQ_MessageBeep)
        NUQ_MessageBeep(BeepType);
}

void TNUQMessageBox::keyPressEvent(QKeyEvent *event)
{
    // Esc goes through close(), so exec() gives 0 just as for a window close.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
