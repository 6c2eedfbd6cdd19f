#pragma once
// The filter panel designer: it makes the filter widgets (combo boxes and
// edits, bare or on a labelled panel with a grip) that the filter files
// describe, lets the user move them by their grip and widen them by their
// right edge while design mode is on, keeps them from overlapping, and tells
// its owner about every creation, move, resize and overflow by a posted
// window message (wParam 4 created or moved, 2 past the parent's edge,
// 0 resized; lParam the outer panel). Main thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

// One filter widget as stored in a filter file.
struct _VokObjectItem
{
    // Kinds of filter widget.
    enum Kind { ComboBox = 1, Edit = 2, LabelledComboBox = 5, LabelledEdit = 6 };

    int kind = ComboBox;
    // The outer control's place in its parent as last recorded: at creation
    // and after the user's own move or resize of it. Objects pushed aside
    // keep their recorded bounds.
    QRect bounds;
    QString fieldName;
    QString caption;
    QString parentName;

    QPointer<QWidget> parent;  // the control the object was placed on
    QPointer<QWidget> control; // the outer panel (kinds 5, 6) or the editor (1, 2)
    QPointer<QWidget> grip;    // the outer panel's grip (kinds 5, 6)
    QPointer<QComboBox> combo; // the combo box (a TAComboBox), kinds 1 and 5
    QPointer<QLineEdit> edit;  // the edit (a TAEdit), kinds 2 and 6

    // The combo box or the edit.
    QWidget *Editor() const;
};

// The designer of one main window. Owns its object records; the widgets
// belong to their parent widgets and are deleted with the records.
class VokToolObject : public QObject
{
    Q_OBJECT

public:
    // `owner` receives the notices as window message `message` (none: no
    // notices).
    VokToolObject(QObject *owner, int message);
    ~VokToolObject() override;
    VokToolObject(const VokToolObject &) = delete;
    VokToolObject &operator=(const VokToolObject &) = delete;

    static bool IsKnownKind(int kind);
    // Geometry of a labelled object.
    static constexpr int PanelHeight = 25;
    static constexpr int PanelMinWidth = 120;
    static constexpr int GripWidth = 6;
    static constexpr int LabelLeft = 9;
    static constexpr int LabelWidth = 74;
    static constexpr int EditorLeft = 84;

    // Makes an object on `parent`; the bounds are corrected in place (left
    // and top at least 1, height 25 for labelled kinds). Null for no parent
    // or an unknown kind. Texts are shown as plain text.
    _VokObjectItem *CreateObject(QWidget *parent, QRect &bounds, int kind, const QString &caption,
                                 const QString &fieldName);
    // Deletes the first object FindObject gives and its widgets; false when
    // none matches.
    bool DeleteObject(QWidget *parent, QWidget *editor, const QString &fieldName);
    // The first object, in creation order, on `parent` (none: any), with
    // `editor` (none: any) and named `fieldName` (empty: any). Writes the
    // object's field name into `fieldName` and its position into `index`
    // (-1 when none matches).
    _VokObjectItem *FindObject(const QWidget *parent, const QWidget *editor, QString &fieldName,
                               int *index = nullptr) const;
    // Deletes every object and its widget.
    void Clear();

    int Count() const { return static_cast<int>(Objects.size()); }
    _VokObjectItem *Object(int index) const { return Objects.at(index).get(); }

    // Design mode switches only the looks, cursors and mouse handling.
    void SetDesignMode(bool on);
    bool GetDesignMode() const { return DesignMode; }
    int GetMessage() const { return MessageId; }

    // Moves the mouse pointer (a screen point); QCursor::setPos unless set.
    std::function<void(const QPoint &point)> MovePointer;

    // The mouse of grips and panels, in their own coordinates; public for
    // the tests, which drive them as the mouse would.
    void GripMouseDown(QWidget *grip, int x, int y);
    void GripMouseMove(QWidget *grip, int x, int y);
    void GripMouseUp(QWidget *grip);
    void PanelMouseMove(QWidget *panel, int x, bool leftHeld);
    void PanelMouseUp(QWidget *panel);

    // Corrects a proposed position of `moved` against the parent's other
    // controls: a control it overlaps by more than a quarter pushes it to its
    // bottom or right.
    static void AdjustDragPosition(QWidget *parent, const QWidget *moved, int &left, int &top);
    // Pushes the parent's controls apart until none overlaps; `moved` is
    // never pushed.
    void ResolveOverlaps(QWidget *parent, QWidget *moved);
    // Pushes b away from a; true when something moved.
    bool PushAway(QWidget *a, QWidget *b, bool aIsMoved);

    int GrabX = 0;
    int GrabY = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *CreatePanel(QWidget *parent, const QRect &bounds, const QString &caption);
    _VokObjectItem *ItemOf(const QWidget *outer) const;
    void UpdateBounds(_VokObjectItem &item);
    void Notify(int wParam, QWidget *outer);
    void Wire(_VokObjectItem &item, bool on);
    static void PlaceEditor(QWidget *panel);

    QPointer<QObject> Owner;
    int MessageId = 0;
    bool DesignMode = false;
    QPointer<QWidget> LastGrip;
    std::vector<std::unique_ptr<_VokObjectItem>> Objects;
};

// Enables or disables a filter object's editor, in the window colour or the
// button face.
void VokSetObjectEnabled(_VokObjectItem &object, bool enabled);
// Clears a filter widget's value (edit text, combo box items).
void VokClearObjectValue(_VokObjectItem &object);
