#include "tessaly/views/end_move_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

std::function<int(TSMEndMoveForm &form)> TSMEndMoveForm::ShowHook;

namespace {

// The form is designed at 120 pixels per inch, 405 x 309; the question
// window it stands on lays out in 96-dpi pixels.
int Px(int designPixels)
{
    return designPixels * 96 / 120;
}

constexpr int CountLeft = 332;
constexpr int CountWidth = 57;
constexpr int LineHeight = 21;

} // namespace

TSMEndMoveForm::TSMEndMoveForm(QWidget *owner) : TNUQMessageBox(owner)
{
    setObjectName(QStringLiteral("SMEndMoveForm"));
    setWindowTitle(QStringLiteral("Schedule map"));
    const int width = Px(405);
    resize(width, Px(309));
    pnInfo->setGeometry(0, 0, width, Px(77));
    stMess->setGeometry(Px(80), Px(5), Px(296), Px(67));
    gbInfo->setGeometry(0, Px(77), width, Px(180));
    btOk->move(Px(94), Px(270));
    btCancel->move(Px(205), Px(270));

    const auto count = [this](const char *name, int top) {
        auto *label = new QLabel(QStringLiteral("0"), gbInfo);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(Px(CountLeft), Px(top), Px(CountWidth), Px(LineHeight));
        return label;
    };
    const auto check = [this](const char *name, const char *caption, int top) {
        auto *box = new QCheckBox(QString::fromLatin1(caption), gbInfo);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(true);
        box->setGeometry(Px(12), Px(top), Px(CountLeft - 16), Px(LineHeight));
        return box;
    };
    cbArea = new QLabel(QStringLiteral("Not movable orders ( Invalid served area )"), gbInfo);
    cbArea->setObjectName(QStringLiteral("cbArea"));
    cbArea->setGeometry(Px(12), Px(17), Px(CountLeft - 16), Px(LineHeight));
    lbArea = count("lbArea", 17);
    cbType = check("cbType", "Change order type", 45);
    lbType = count("lbType", 45);
    cbStatus = check("cbStatus", "Change order status", 69);
    lbStatus = count("lbStatus", 69);
    cbStaff = check("cbStaff", "Change personnel information", 93);
    lbStaff = count("lbStaff", 93);
    cbTime = check("cbTime", "Change appointment time", 117);
    lbTime = count("lbTime", 117);
    cbDate = check("cbDate", "Change appointment date", 141);
    lbDate = count("lbDate", 141);
    FitCaptions();
    // Tab order: type, date, time, personnel, status.
    setTabOrder(cbType, cbDate);
    setTabOrder(cbDate, cbTime);
    setTabOrder(cbTime, cbStaff);
    setTabOrder(cbStaff, cbStatus);
}

TSMEndMoveForm::~TSMEndMoveForm() = default;

void TSMEndMoveForm::FitCaptions()
{
    // The design's pixels, scaled from 120 to 96 per inch, leave a screen
    // font's longest caption no room before its count: the window widens
    // by what that caption lacks.
    int widest = 0;
    for (const QWidget *caption : Captions())
        widest = std::max(widest, caption->sizeHint().width());
    Widen(Px(12) + widest + Px(8) - Px(CountLeft));
}

void TSMEndMoveForm::FitMessage()
{
    // Each line of the message (a caption, a tab, a value) on one line of
    // its own, as far as half the screen allows.
    stMess->setWordWrap(false);
    const int natural = stMess->sizeHint().width();
    stMess->setWordWrap(true);
    const QScreen *screen = this->screen();
    const int limit = screen ? screen->availableGeometry().width() / 2 : natural;
    Widen(std::min(natural, limit - (width() - stMess->width())) - stMess->width());
}

QList<QWidget *> TSMEndMoveForm::Captions() const
{
    return {cbArea, cbType, cbStatus, cbStaff, cbTime, cbDate};
}

void TSMEndMoveForm::Widen(int extra)
{
    // The counts, the message and the buttons move with the right edge.
    if (extra <= 0)
        return;
    setFixedSize(width() + extra, height()); // the layout fixes the size when shown
    pnInfo->resize(width(), pnInfo->height());
    stMess->resize(stMess->width() + extra, stMess->height());
    gbInfo->resize(width(), gbInfo->height());
    for (QWidget *caption : Captions())
        caption->resize(caption->width() + extra, caption->height());
    for (QLabel *count : {lbArea, lbType, lbStatus, lbStaff, lbTime, lbDate})
        count->move(count->x() + extra, count->y());
    btOk->move(btOk->x() + extra / 2, btOk->y());
    btCancel->move(btCancel->x() + extra / 2, btCancel->y());
}

int TSMEndMoveForm::ShowModal()
{
    FitMessage();
    AdjustLayout();
    // The window is reused: the focus it was closed with stays. After a move
    // that could only be cancelled that is Cancel, and Enter would cancel the
    // next move too; each move starts on OK, as the first one does.
    if (btOk->isEnabled())
        btOk->setFocus();
    if (ShowHook)
        return ShowHook(*this);
    return exec() == mrOk ? mrOk : mrCancel;
}
