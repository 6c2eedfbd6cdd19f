#pragma once
// "Report properties...": where the template lives and what it reads, and its
// description, which the user may change.

#include <QDialog>

class QLineEdit;
class TPrMCustomReport;

class TRpSettings : public QDialog
{
    Q_OBJECT

public:
    TRpSettings(QWidget *owner, const TPrMCustomReport &report);
    QString Description() const;

    QLineEdit *EdDesk = nullptr;
};
