#pragma once
// The setup dialog: connection and log-in settings and a few options of the
// main window. Modeless but registered as a work dialog; it frees itself when
// closed, and only a close by Ok applies it (through OnApply). Main thread
// only.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TNUQSetupForm : public QDialog
{
    Q_OBJECT

public:
    enum TModalResult { mrCancel, mrOk };

    explicit TNUQSetupForm(QWidget *owner);
    ~TNUQSetupForm() override;

    // Replaces the picture of the Connection page.
    void SetPicture(const QPixmap &picture);

    TModalResult GetModalResult() const { return ModalResult; }
    // The port field as a number; false outside 1..65535.
    bool PortValue(int &port) const;
    // The days field as the dialog takes it: 5 when not a number, 1..30.
    static int DaysValue(const QString &text);

    void FormShow();
    void EdHostExit();
    void CMDaysExit();
    void btOkClick();
    void btCancelClick();

    // Applies the confirmed dialog; called from its close, before it goes.
    std::function<void(TNUQSetupForm *form)> OnApply;
    // Removes the dialog from its owner's work dialogs; empty once done.
    std::function<void(TNUQSetupForm *form)> OnClose;

    QTabWidget *pcSetup = nullptr;
    QWidget *tsConnection = nullptr;
    QWidget *tsProperty = nullptr;
    QLabel *imInfo = nullptr;
    QLineEdit *EdPort = nullptr;
    QLineEdit *EdHost = nullptr;
    QLineEdit *EdLogin = nullptr;
    QLineEdit *EdPassword = nullptr;
    QLineEdit *EdSKey = nullptr;
    QCheckBox *SaveSetupC = nullptr;
    QLabel *PasswordNote = nullptr;
    QLineEdit *CMDays = nullptr;
    QRadioButton *RbIdentFilt = nullptr;
    QRadioButton *RbDiffFilt = nullptr;
    QCheckBox *cbTTWLevel = nullptr;
    QCheckBox *cbTTLoading = nullptr;
    QRadioButton *rbSkinClassic = nullptr;
    QRadioButton *rbSkinOffice = nullptr;
    QCheckBox *CbAConnect = nullptr;
    QCheckBox *CbALoad = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildConnectionPage();
    void BuildPropertyPage();
    void FormClose();

    TModalResult ModalResult = mrCancel;
};
