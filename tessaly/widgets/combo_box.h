#pragma once
// The combo box of every form: filter combos, the property grid's list
// editor, the search windows and the setup dialog. It adds to QComboBox
//  - a change event of its own, reported 50 ms after the last of a burst of
//    selection changes (each change restarts the wait) unless ImmediateChange
//    asks for it at once, and only when the item index differs from the one
//    last reported (LastIndex);
//  - range-checked access to the item index and the text;
//  - a drop-down list of at most 8 rows (fewer for fewer items, at least 1);
//  - Alt+Up or Alt+Down opens the list;
//  - enter and exit events that fire on real focus changes only: opening and
//    closing its own drop-down list is not an exit and an enter;
//  - an owner-draw hook for the list items.
//
// The change event is a closure the owner may detach and reattach: a change
// made while it is detached is reported after the wait, to whatever is
// attached then. Only user selection (mouse, keys, wheel) and FSetItemIndex
// count as changes; filling or clearing the list reports nothing by itself.
//
// Main thread only.

#include <QComboBox>
#include <QStyle>

#include <functional>

class QLineEdit;
class QPainter;
class QTimer;

class TAComboBox : public QComboBox
{
    Q_OBJECT

public:
    using Event = std::function<void(TAComboBox *sender)>;
    // Draws the item `index` into `rect` of `canvas`, completely.
    using DrawItemEvent = std::function<void(TAComboBox *sender, QPainter *canvas, int index,
                                             const QRect &rect, QStyle::State state)>;

    // How long a change waits for the next one before it is reported.
    static constexpr int ChangeDelayMs = 50;
    // The tallest drop-down list, in rows.
    static constexpr int MaxDropDownCount = 8;

    explicit TAComboBox(QWidget *owner = nullptr);
    ~TAComboBox() override;

    // The item index; -1 when nothing is selected.
    int FGetItemIndex() const { return currentIndex(); }
    // Selects item i; an index outside 0..count-1 changes nothing. Reports a
    // change (deferred or at once) when the index differs from LastIndex.
    void FSetItemIndex(int i);
    // The text shown.
    QString FGetText() const { return currentText(); }
    // Sets the text of the edit field of an editable combo; a drop-down-list
    // combo shows its selected item and ignores this.
    void FSetText(const QString &text);
    // The inner edit of an editable combo; null for a drop-down list.
    QLineEdit *EditControl() const { return lineEdit(); }

    // Whether a change waits to be reported.
    bool IsChangePending() const;

    void showPopup() override;
    void hidePopup() override;

    int LastIndex = -1;           // item index last reported by Change
    bool ImmediateChange = false; // report changes at once, not after the wait
    Event OnChange;               // the change event
    DrawItemEvent OnDrawItem;     // owner drawing of one list item; none: the default look
    Event OnExit;                 // after the focus left the combo
    Event OnEnter;                // after the focus came to the combo

protected:
    // Records a new item index and reports it, at once or after the wait.
    virtual void Change();
    // Runs OnDrawItem for one list item; false when it is not set.
    bool FDrItem(QPainter *canvas, int index, const QRect &rect, QStyle::State state);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class ItemDelegate;

    // Reports the change now: the owner's change event, when attached.
    void FireChange();
    // min(items, 8), at least 1.
    void UpdateDropDownCount();
    // Opens the list as a click on the combo would.
    void internal_DropDown();
    bool IsDropDownKey(const QKeyEvent *event) const;
    // The inner edit of an editable combo takes the keys first; these hand
    // them to the combo's own key handling. True when the key was used up.
    bool EditKeyDown(QKeyEvent *event);
    void EditKeyUp(QKeyEvent *event);
    // Notes whether a key pressed is Alt+Up or Alt+Down (see AltArrowDown).
    void NoteKeyDown(const QKeyEvent *event);
    // A key let go: Alt+Up or Alt+Down opens the list (also when Alt came up
    // before the arrow), Up or Down reports a selection change not reported
    // yet.
    void KeyUp(QKeyEvent *event);

    QTimer *ChangeTimer = nullptr;
    // The arrow last pressed with Alt held, until it comes up: Alt is often
    // let go first, and the arrow then comes up without it.
    int AltArrowDown = 0;
    // The focus went to this combo's own drop-down list: the exit was not
    // reported, so the focus coming back is not an enter either.
    bool FocusInDropDown = false;
};
