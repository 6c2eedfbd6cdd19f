#pragma once
// The print window's small dialogs: the printed grid columns, going to a
// page, and the additional page settings (title, date and page-number bands
// and the margins in centimetres). Each changes the master's settings
// directly.

#include "printlib/extern_font.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class TCustomPrintMaster;
class TPrintMasterForm;

// "Printed fields...": not modal; disables the print window while shown.
class TPrMPrintFields : public QDialog
{
    Q_OBJECT

public:
    TPrMPrintFields(TPrintMasterForm *window, TCustomPrintMaster &master);

    // Brings both lists in line with the master's printed fields and the
    // grid's column order.
    void FillLists();
    // `all`: every item, else the selected ones.
    void BtAddClick(bool all);
    void BtDeleteClick(bool all);

    QListWidget *AvaiBox = nullptr;
    QListWidget *PrintBox = nullptr;
    QCheckBox *VertBox = nullptr;
    QCheckBox *HorBox = nullptr;
    QCheckBox *CbAllHead = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TPrintMasterForm *Window;
    TCustomPrintMaster &Master;
};

// "Go to page": not modal.
class TPrMGoToPage : public QDialog
{
    Q_OBJECT

public:
    TPrMGoToPage(TPrintMasterForm *window, TCustomPrintMaster &master);
    void BtGoClick();

    QLineEdit *PageNo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TPrintMasterForm *Window;
    TCustomPrintMaster &Master;
};

// "Additional  settings...": modal; filled from the master, applied to it.
class TPrMPageSettings : public QDialog
{
    Q_OBJECT

public:
    explicit TPrMPageSettings(QWidget *parent);

    void Fill(TCustomPrintMaster &master);
    // Applies every setting in order; the centimetre texts are read without
    // regard to the locale, so a text that is no number counts as 0 and the
    // apply never stops half-way.
    void Apply(TCustomPrintMaster &master);
    // The lower and upper bounds of margins and bands, in page units.
    static void Clamp(TCustomPrintMaster &master);
    // Leaving a centimetre edit: empty becomes "0", the text is shown again
    // as a number with one decimal.
    static void NormaliseCentimetres(QLineEdit *edit);
    // Whether the margins typed leave room for the contents of the page the
    // dialog was filled for (always, while that page's size is unknown).
    bool MarginsLeaveRoom() const;

    QLineEdit *EdTitle = nullptr;
    QComboBox *CbTitleAlign = nullptr;
    QComboBox *CbDateAlign = nullptr;
    QComboBox *CbPageNumAlign = nullptr;
    QComboBox *CbDateStyle = nullptr;
    QComboBox *CbPageNumStyle = nullptr;
    QLineEdit *EdTitleHeight = nullptr;
    QLineEdit *EdDateHeight = nullptr;
    QLineEdit *EdPageNumHeight = nullptr;
    QLineEdit *EdLeftMargin = nullptr;
    QLineEdit *EdRightMargin = nullptr;
    QLineEdit *EdTopMargin = nullptr;
    QLineEdit *EdBottomMargin = nullptr;
    TExternFont TitleFont;
    TExternFont DateFont;
    TExternFont PageNumFont;

    // Ok with margins that leave no room on the page: a warning, and the
    // dialog stays open.
    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::int32_t PageWidth = 0;
    std::int32_t PageHeight = 0;
};
