#pragma once
// The report editor: the template laid out on a picture of the page, each
// print area a band with its own ruler, each object a movable label inside
// its band. Objects are added and edited in the "Report object" dialog; the
// editor saves the template to its file or reloads it when it closes. It
// edits the master's report in place and hides the print window while open.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class AMovedLabel;
class QAction;
class QMenu;
class QMenuBar;
class QScrollArea;
class TCustomPrintMaster;
class TEditRepObj;
class TPrintMasterForm;
class TPrMCustomReport;
class TPrMReportObject;
class TRuler;

class TRepEditForm : public QWidget
{
    Q_OBJECT

public:
    // The private message that adds or edits an object, posted so that the
    // dialog never opens inside a mouse or key handler.
    static constexpr int AddEditMessage = 1124;
    // The page: 20.5 cm x 26.7 cm.
    static constexpr int PageWidth = 774;
    static constexpr int PageHeight = 1009;
    static constexpr int SplitterHeight = 16;

    // A null report closes the editor at once.
    TRepEditForm(TPrintMasterForm *printWindow, TCustomPrintMaster &master,
                 TPrMCustomReport *report);
    ~TRepEditForm() override;

    void BuildView();
    bool ShowObject(TPrMReportObject *object);
    void UpdateFromLabel(AMovedLabel *label);
    void UpdateAreaConstraints();
    void UpdateMenus();
    void UpdateRulers();
    // A press on a label or a band's inner panel.
    void SelectByMouse(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void ToggleSelection(QWidget *control);
    void SelectNext();

    void AddObjClick();
    void ppAddClick();
    void EditObjClick();
    void ppDefaultClick();
    void DelObjClick();
    // Whether the area can move up or down in its group (and moves it when
    // asked).
    bool MoveArea(std::int32_t id, bool up, bool doIt);
    void MSettingsClick();
    void MSaveClick();
    // Runs the object dialog on a copy of `object` (none: a new object of
    // the area) and takes its values after "Ok".
    void AddOrEditObject(TPrMReportObject *object, std::int32_t areaId);
    // Posts the add-or-edit message.
    void PostAddOrEdit(TPrMReportObject *object, std::int32_t areaId);

    QAction *MenuAction(const char *name) const;
    // The band of an area: its panel, ruler, inner panel and splitter.
    struct Band
    {
        TPrMReportObject *Area = nullptr;
        QWidget *Panel = nullptr;
        TRuler *Ruler = nullptr;
        QWidget *Inner = nullptr;
        QWidget *Splitter = nullptr;
        bool Bottom = false;
    };
    const std::vector<Band> &Bands() const { return BandList; }
    AMovedLabel *LabelOf(const TPrMReportObject *object) const;

    TRuler *HorzRuler = nullptr;
    TRuler *VertRuler = nullptr;
    int StripWidth = 15;
    bool Modified = false;
    QWidget *PagePanel = nullptr;
    TPrMCustomReport *Template = nullptr;
    std::vector<TPrMReportObject *> Selection;
    TEditRepObj *ObjectDialog = nullptr;
    std::uint8_t LastType = 2;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void ClearView();
    // Stacks the bands by their areas' heights.
    void PlaceBands();
    void LayoutPage();
    // Saves the template; a failure is shown and leaves it unsaved.
    bool SaveTemplate();
    void SetModified();
    void ResizeSelected(int dw, int dh);
    void MoveSelected(int dx, int dy);
    TPrMReportObject *ObjectOf(const QWidget *control) const;
    const Band *BandOf(std::int32_t areaId) const;
    bool IsSelected(const TPrMReportObject *object) const;

    TCustomPrintMaster &Master;
    QPointer<TPrintMasterForm> PrintWindow;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *ObjPopupMenu = nullptr;
    QWidget *MainEditorPanel = nullptr;
    QScrollArea *PreviewScroll = nullptr;
    QWidget *PreviewPanel = nullptr;
    QWidget *BackShape1 = nullptr;
    QWidget *BackShape2 = nullptr;
    QPointer<QWidget> PopupControl;
    int SplitStartHeight = 0; // the dragged band's height at the press
    std::vector<Band> BandList;
};
