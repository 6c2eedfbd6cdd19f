#pragma once
// The property grid: a two-column grid of named fields, the caption of each
// on the left (the current row's caption drawn as a button that opens the
// editor) and its value text on the right. Values are edited in place by an
// editor chosen per field; the owner picks the editor and fills its pick list
// through OnGetEditStyle and checks, rewrites and stores an edited value
// through OnAcceptValue. The user hides and shows fields through the fields
// menu and resizes the caption column by dragging its boundary; the layout is
// kept in an INI file section.
//
// The grid knows nothing of records: the record editor and the items dialog
// fill Fields, set values and activate it. Row 0 is the header; field
// VisibleFields[i] is shown in row i + 1. Changes to the fields inside
// BeginUpdate / EndUpdate rebuild the rows once, at the outermost EndUpdate,
// and nothing is painted meanwhile.
//
// Main thread only.

#include "platform/widgets/draw_grid.h"
#include "tessaly/common/string_list.h"
#include "tessaly/widgets/editor_fields.h"

#include <QPointer>

#include <functional>

class QMenu;
class QToolButton;

class TNUQCustomDBEditor : public platform::DrawGrid
{
    Q_OBJECT

public:
    // (grid, field, allowed / accept): see OnGetEditStyle and OnAcceptValue.
    using FieldEvent =
        std::function<void(TNUQCustomDBEditor *grid, TNUQEditorField *field, bool &result)>;

    enum SizingState { SizingNone, SizingArmed, SizingDragging };

    // Indexes of GridMenu's items.
    static constexpr int MenuEditField = 0;
    static constexpr int MenuFields = 1;
    static constexpr int MenuCopy = 3;
    static constexpr int MenuPaste = 4;

    explicit TNUQCustomDBEditor(QWidget *owner = nullptr);
    ~TNUQCustomDBEditor() override;

    // -- structure and layout
    bool GetActive() const { return Active; }
    // An inactive grid shows captions but no values and refuses editing,
    // copy, paste and the fields menu.
    virtual void SetActive(bool active);
    virtual void BeginUpdate();
    // The outermost EndUpdate rebuilds; an unmatched one does nothing.
    virtual void EndUpdate();
    // Rebuilds now, or at the outer EndUpdate when one is open.
    void UpdateRows();
    int GetCaptionWidth() const { return ColWidth(0); }
    // Clamped to 20 .. client width - 20 (20 on a client narrower than 40).
    void SetCaptionWidth(int width);
    // The width last set, which the column takes again once the client has
    // room for it (a hidden grid may still be too narrow).
    int GetWantedCaptionWidth() const { return WantedCaptionWidth; }
    TNUQEditorField *GetCurrentField() const { return GetFieldAtRow(Row()); }
    // Null outside the field rows.
    TNUQEditorField *GetFieldAtRow(int row) const;
    static int FieldIndexToRow(int index) { return index + 1; }
    static int RowToFieldIndex(int row) { return row - 1; }
    // The caption and value cells of a field row; false for other rows and
    // for hidden fields.
    bool GetRowRects(int row, QRect &caption, QRect &value) const;
    bool GetFieldRects(const TNUQEditorField *field, QRect &caption, QRect &value) const;
    // Repaint a shown field's cell while active.
    void InvalidateValue(const TNUQEditorField *field);
    void InvalidateCaption(const TNUQEditorField *field);
    void Rebuild();
    void Relayout();
    int GetUpdateCount() const { return UpdateCount; }
    SizingState GetSizingState() const { return SizingMarker; }
    // The marker shown while the boundary is dragged; null otherwise.
    QWidget *GetMarkerShape() const { return MarkerShape; }
    int GetTextOffset() const { return TextOffset; }

    // -- in-place editing
    // Active, not sizing, a current field, and it is editable.
    virtual bool CanEdit() const;
    // Closes any open editor and opens the current field's; false when the
    // field cannot be edited.
    virtual bool StartEdit();
    // Closes the editor without taking its value; the grid takes the focus.
    virtual void CancelEdit();
    // Opens the current field's editor; true when one opened.
    bool ShowInplaceEditor();
    // Ends editing without reading anything back. The editor control goes
    // later (deleteLater), so this is safe from the editor's own handlers.
    void CloseEditor();
    // Reads the value back from `sender` (the open editor or the date and
    // time popup), closes and offers the value to the owner. A sender that is
    // not the open editor is ignored.
    void CommitEdit(QObject *sender);
    // Commits the open editor over a value cell, as leaving it would, before
    // the rows move or are laid out anew under it. The date and time popup,
    // a window of its own, is left to close by itself.
    void CommitOpenEditor();
    // The same when the dispatcher changed what the editor shows; an editor
    // left as it opened (a picker on today over an empty field) is only
    // closed, so that moving rows writes nothing of their own.
    void CommitChangedEditor();
    TNUQEditorField *GetEditingField() const { return EditingField; }
    // The open editor control or popup; null when none.
    QWidget *GetEditorControl() const { return EditorControl; }

    // -- menus, clipboard, settings
    void MenuPopup(QMenu *menu);
    void CopyValue();
    // Pastes into the open text editor, if any.
    void PasteValue();
    // Writes "<Name>_Visible" per field and "Caption_Width"; false when the
    // file cannot be written (nothing is shown).
    virtual bool SaveSettings(const QString &fileName, const QString &section);
    // Applies them (missing keys: shown, current width); false on failure.
    virtual bool LoadSettings(const QString &fileName, const QString &section);

    QToolButton *SelectFieldsButton = nullptr; // child of the viewport
    QMenu *FieldsMenu = nullptr;               // owned by the grid
    QMenu *GridMenu = nullptr;                 // owned by the grid
    // Entries (text, id as the entry's object) of the pick-list editors,
    // filled by the owner's OnGetEditStyle.
    AStringList PickList;
    // May set the field's EditStyle, fill PickList, and clear `allowed` to
    // refuse the edit.
    FieldEvent OnGetEditStyle;
    // Receives accept = false; setting it true takes EditText and
    // EditValueId as the field's value. The editor control is gone already.
    // Without a handler every edited value is taken.
    FieldEvent OnAcceptValue;
    // Receives result = true when an edited value has been read back, before
    // it is compared with a value shown meanwhile; clearing it drops the
    // edit (the owner has told why).
    FieldEvent OnCheckEdited;
    // Raised on a commit of a field shown anew with another value while its
    // editor was open, or of one where nothing was typed; receives result =
    // true: the field still shows the records being edited (a newer value
    // of theirs: the dispatcher is asked whether to save the text over it).
    // Clearing it says the field shows other records: typed text goes to
    // the owner without a question, and nothing is committed when nothing
    // was typed.
    FieldEvent OnCheckShownAnew;
    TNUQEditorFields Fields;        // all fields, owned
    TNUQEditorFields VisibleFields; // the shown ones in Fields order, not owned

protected:
    virtual void DoGetEditStyle(TNUQEditorField *field, bool &allowed);
    virtual void DoAcceptValue(TNUQEditorField *field, bool &accept);

    void DrawCell(QPainter &painter, const QRect &rect, int col, int row, DrawState state) override;
    bool SelectCell(int col, int row) override;
    void TopLeftChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // `width` as the caption column may take it within the client.
    int FittingCaptionWidth(int width) const;
    int WantedCaptionWidth = 0; // as set, before the client's limit
    void FieldAdded(TNUQEditorField *field);
    void FieldDeleted(TNUQEditorField *field);
    void UpdateRowHeight();
    void BuildMenus();
    void MenuItemClick(QObject *sender);
    // -- drawing and mouse
    void BeginCaptionSizing();
    void ClearSizingMarker();
    void DrawCaptionCell(QPainter &painter, const QRect &rect, int row);
    bool CaptionPressed(const QRect &inner) const;
    // -- editing
    void PlaceEditor(QWidget *control, const QRect &rect);
    void WatchEditor(QWidget *control);
    // True when the key was used up.
    bool EditorKeyDown(QObject *sender, QKeyEvent *event);
    QWidget *CreateEditor(TNUQEditorField *field, const QRect &rect);
    QWidget *CreatePickEditor(TNUQEditorField *field, const QRect &rect, bool listOnly);
    // Fills the field's EditText (and EditValueId); false when there is no
    // value to offer (a cancelled popup, a list left without a pick).
    bool ReadBack(QObject *sender, TNUQEditorField *field, bool &hadFocus);
    // The text of a single-line editor as it was shown to the dispatcher.
    QString ShownText(const QString &text) const;

    SizingState SizingMarker = SizingNone;
    QPointer<QWidget> MarkerShape;
    int TextOffset = 0;
    int UpdateCount = 0;
    bool Active = false;
    TNUQEditorField *EditingField = nullptr;
    QPointer<QWidget> EditorControl;
    // A list-only editor whose value matched no entry: leaving it without a
    // pick is no edit.
    bool PickUnmatched = false;
    bool PickMade = false;
    // The field's value and id when its editor opened: a commit finding them
    // changed knows the field was shown anew meanwhile.
    QString EditBaseValue;
    std::int32_t EditBaseId = 0;
    // What the open editor showed when it opened.
    QString EditorShownAtOpen;
    // Mouse state for the pressed look and the double click's release.
    bool LeftDown = false;
    bool RightDown = false;
    bool DoubleClicked = false;
    QPoint MousePos;
};
