#pragma once
// Fast find: looks up one record of a table by the record number (str_no)
// typed somewhere else, in the local cache first and on the server when the
// cache lacks it, then offers to apply the found record to the caller's
// records (Apply), to open the find window with the value (Advanced) or to
// create a new record (New). It searches as soon as it is shown and frees
// itself when it closes. Main thread only.

#include "tessaly/cache/record_book.h"
#include "tessaly/widgets/dialog_form.h"

#include <QString>

#include <string>

class TKT_AutoFindForm : public TNUQDialogForm
{
    Q_OBJECT

public:
    // Modal results of the buttons.
    static constexpr int ApplyResult = 1;
    static constexpr int CancelResult = 2;
    static constexpr int AdvancedResult = 4;
    static constexpr int NewResult = 5;

    explicit TKT_AutoFindForm(QWidget *owner);
    ~TKT_AutoFindForm() override;

    // Empties CallerRecords, then copies the book into it when given.
    void SetSelection(const TABook *book);
    // The look-up as the server gets it: the value, its lower-case and its
    // upper-case form compared with str_no, each quoted as an SQL literal.
    std::string BuildQuery() const;
    // Whether the cache holds a record of the table with one of the three
    // forms as its str_no (the forms bound as values); false on any failure.
    bool FoundInCache() const;
    // Applies the cached record to those of CallerRecords still in the
    // cache, without asking: 5 without caller records (or none left), 0 when
    // the record is not cached, else what NUQ_ApplyInformation answers.
    int Apply();

    bool ProcessStep() override;
    bool RequestFailed(std::int32_t key) override;
    void EndProcess() override;

    int ModalResult = CancelResult;
    QString TableCaption;
    QString Value;
    std::string TableName;
    TABook CallerRecords;
    QPushButton *btNew = nullptr;

protected:
    bool CloseQuery() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowState(const QString &status, const QString &message, bool red);
    // The three forms of the value, in the order of the look-up.
    QStringList Forms() const;

    int SaveResult = ApplyResult; // btSave's modal result: Apply or Advanced
    bool Shown = false;
};
