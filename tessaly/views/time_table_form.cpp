#include "tessaly/views/time_table_form.h"

#include "tessaly/common/date_time.h"

#include <QLabel>
#include <QVBoxLayout>

TKTTimeTableForm::TKTTimeTableForm(QWidget *owner, const TABook *book, const QPixmap &icon,
                                   double firstDay, double lastDay)
    : QWidget(owner, Qt::Window), Icon(icon), FirstDay(firstDay), LastDay(lastDay)
{
    setObjectName(QStringLiteral("TimeTableForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Time table"));
    if (!icon.isNull())
        setWindowIcon(QIcon(icon));
    if (book) {
        Book.SetTableName(book->TableName);
        Book.AddCopies(*book);
    }
    auto *layout = new QVBoxLayout(this);
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    layout->addWidget(Status);
    resize(420, 120);
    UpdateStatus();
}

TKTTimeTableForm::~TKTTimeTableForm()
{
    TimeTable.Clear();
}

void TKTTimeTableForm::SetWaiting(bool waiting)
{
    IsWaiting = waiting;
    setCursor(waiting ? Qt::WaitCursor : Qt::ArrowCursor);
    UpdateStatus();
    update();
}

void TKTTimeTableForm::UpdateStatus()
{
    const QString range = QString::fromStdString(ADoubleToDateText(FirstDay)) +
                          QStringLiteral(" - ") +
                          QString::fromStdString(ADoubleToDateText(LastDay));
    Status->setText(
        IsWaiting
            ? QStringLiteral("Free time %1 : waiting for the server...").arg(range)
            : QStringLiteral("Free time %1 : %2 days received").arg(range).arg(TimeTable.Days));
}
