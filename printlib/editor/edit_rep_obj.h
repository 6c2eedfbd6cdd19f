#pragma once
// The "Report object" dialog: one report object or print area of a template,
// added or edited on a working copy that the report editor takes back only
// after "Ok". Positions are shown and typed in centimetres.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPrMCustomReport;
class TPrMReportObject;

class TEditRepObj : public QDialog
{
    Q_OBJECT

public:
    explicit TEditRepObj(QWidget *owner);

    // Binds the working copy and its template; the caption follows the mode.
    void SetObject(TPrMReportObject *object, TPrMCustomReport *report, bool editMode);
    // Shows the object in the controls (see the class comment of each rule
    // in the source).
    void UpdateControls();

    void CbObjTypeChange(int index);
    void CbPrintAtChange(int index);
    void CbSourChange(int index);
    void EdCaptionExit();
    void EdFormatExit();
    void CbAlignmentChange(int index);
    // One of the four position edits left: its centimetres become pixels.
    void EdLeftExit(QLineEdit *edit);
    void BtFontClick();

    QComboBox *CbObjType = nullptr;
    QComboBox *CbPrintAt = nullptr;
    QComboBox *CbSour = nullptr;
    QLineEdit *EdFormat = nullptr;
    QLineEdit *EdCaption = nullptr;
    QLineEdit *EdFont = nullptr;
    QPushButton *BtFont = nullptr;
    QComboBox *CbAlignment = nullptr;
    QLineEdit *EdLeft = nullptr;
    QLineEdit *EdTop = nullptr;
    QLineEdit *EdWidth = nullptr;
    QLineEdit *EdHeight = nullptr;
    QPushButton *BtOk = nullptr;
    QPushButton *BtCancel = nullptr;

    TPrMReportObject *Object = nullptr;
    TPrMCustomReport *Template = nullptr;
    std::int32_t StartArea = 0;
    bool EditMode = false;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString CmText(int pixels);
    QLabel *LbPrintAt = nullptr;
    QLabel *LbSour = nullptr;
    QLabel *LbCaption = nullptr;
    QLabel *LbFont = nullptr;
    QLabel *LbAlignment = nullptr;
    QLabel *LbFormat = nullptr;
    QLabel *LbLeft = nullptr;
    QLabel *LbTop = nullptr;
    QLabel *LbWidth = nullptr;
    bool Updating = false;
};
