#include "tessaly/views/end_move_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

std::function<int(TSMEndMoveForm &form)> TSMEndMoveForm::ShowHook;

namespace {

// The form's design: 405 x 309 at 120 pixels per inch.
constexpr int DesignDpi = 120;
constexpr int CountLeft = 332;
constexpr int CountWidth = 57;
constexpr int LineHeight = 21;

} // namespace

int TSMEndMoveForm::Px(int designPixels) const
{
    return designPixels * logicalDpiX() / DesignDpi;
}

TSMEndMoveForm::TSMEndMoveForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SMEndMoveForm"));
    setWindowTitle(QStringLiteral("Schedule map"));
    setModal(true);

    pnInfo = new QWidget(this);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    imInfo = new QLabel(pnInfo);
    imInfo->setObjectName(QStringLiteral("imInfo"));
    stMess = new QLabel(pnInfo);
    stMess->setObjectName(QStringLiteral("stMess"));
    stMess->setTextFormat(Qt::PlainText);
    stMess->setWordWrap(true);
    stMess->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    gbInfo = new QGroupBox(this);
    gbInfo->setObjectName(QStringLiteral("gbInfo"));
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

    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Tab order: type, date, time, personnel, status.
    setTabOrder(cbType, cbDate);
    setTabOrder(cbDate, cbTime);
    setTabOrder(cbTime, cbStaff);
    setTabOrder(cbStaff, cbStatus);
    Arrange();
}

TSMEndMoveForm::~TSMEndMoveForm() = default;

void TSMEndMoveForm::SetInfoImage(const QPixmap &picture)
{
    imInfo->setPixmap(picture);
}

void TSMEndMoveForm::SetMessage(const QString &text)
{
    stMess->setText(text);
    Arrange();
}

void TSMEndMoveForm::Arrange()
{
    const int width = Px(405);
    imInfo->setGeometry(Px(10), Px(10), Px(48), Px(48));
    const int textLeft = Px(80);
    const int textWidth = Px(296);
    const int textHeight = std::max(Px(67), stMess->heightForWidth(textWidth));
    stMess->setGeometry(textLeft, Px(5), textWidth, textHeight);
    const int infoHeight = std::max(Px(77), stMess->geometry().bottom() + 1 + Px(10));
    pnInfo->setGeometry(0, 0, width, infoHeight);
    gbInfo->setGeometry(Px(8), infoHeight, width - Px(16), Px(180));
    const int buttonsTop = gbInfo->geometry().bottom() + 1 + Px(10);
    btOk->setGeometry(Px(94), buttonsTop, Px(100), Px(28));
    btCancel->setGeometry(Px(205), buttonsTop, Px(100), Px(28));
    setFixedSize(width, btCancel->geometry().bottom() + 1 + Px(10));
}

void TSMEndMoveForm::showEvent(QShowEvent *event)
{
    Arrange();
    if (BeepType != 0)
        QApplication::beep();
    QDialog::showEvent(event);
}

int TSMEndMoveForm::ShowModal()
{
    Arrange();
    if (ShowHook)
        return ShowHook(*this);
    const int result = exec();
    return result == 1 ? 1 : 2;
}
