/*
 * Builds the "Report properties..." dialog: a form of read-only labels for the report's path, file
 * name, template ID and table name, with one editable line holding its description. Ok accepts and
 * Cancel rejects the dialog. Description() reads the edit line when asked, cleaned for storage.
 */
#include "printlib/editor/rp_settings.h"

#include "printlib/custom_report.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TRpSettings::TRpSettings(QWidget *owner, const TPrMCustomReport &report) : QDialog(owner)
{
    setObjectName(QStringLiteral("TRpSettings"));
    setWindowTitle(QStringLiteral("Report properties..."));
    auto *form = new QFormLayout(this);
    // Each info row repeats its text as the label's tooltip, so the text can also be read on
    // hover.
    const auto info = [form](const QString &caption, const char *name, const QString &text) {
        auto *label = new QLabel(text);
        label->setObjectName(QString::fromLatin1(name));
        label->setToolTip(text);
        form->addRow(caption, label);
    };
    info(QStringLiteral("Path :"), "LbPathText", report.GetReportPath());
    info(QStringLiteral("File Name :"), "LbFNameText", report.GetReportName());
    info(QStringLiteral("Template ID :"), "LbTmpIDText", report.GetTemplateID());
    info(QStringLiteral("Table name :"), "LbTabNameText", report.GetTableName());
    EdDesk = new QLineEdit(report.GetReportDesc(), this);
    EdDesk->setObjectName(QStringLiteral("EdDesk"));
    form->addRow(QStringLiteral("Description :"), EdDesk);
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    auto *ok = new QPushButton(QStringLiteral("Ok"), buttons);
    ok->setObjectName(QStringLiteral("BtOk"));
    // Ok is the default button, so pressing Enter in the description line accepts the dialog.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), buttons);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    form->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TRpSettings::Description() const
{
    // A line break would end the stored value early.
    QString text = EdDesk->text();
    // Line breaks become spaces before trimming. For example, "one\r\ntwo " becomes "one  two",
    // with two spaces in the middle and the trailing space trimmed.
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}
