#include "tessaly/work/auto_find_form.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/widgets/image_lists.h"

#include <QPushButton>
#include <QShowEvent>

TKT_AutoFindForm::TKT_AutoFindForm(QWidget *owner)
    : TNUQDialogForm(owner), Selection(std::make_unique<TABook>())
{
    setObjectName(QStringLiteral("KT_AutoFindForm"));
    setWindowTitle(QStringLiteral("Fast find"));
    btSave->setEnabled(false);
}

TKT_AutoFindForm::~TKT_AutoFindForm() = default;

void TKT_AutoFindForm::SetSelection(const TABook *book)
{
    Selection->Assign(nullptr);
    if (book)
        Selection->Assign(book);
}

void TKT_AutoFindForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        const QString table = QString::fromStdString(TableName);
        SetInfoImage(NUQ_GetTableBitmap(table, 1));
        SetMessage(QStringLiteral("Finding \"") + FindText + QStringLiteral("\" in ") +
                   NUQ_GetTableCaption(table) + QStringLiteral(" is not available yet."));
    }
    TNUQDialogForm::showEvent(event);
}
