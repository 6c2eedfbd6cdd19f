#pragma once
// The filter panel designer's objects: the filter widgets (combo boxes and
// edits, bare or on a labelled panel) that the filter files describe.
// Least form of the designer: it makes, finds, lists and deletes the widgets
// and keeps the design-mode switch; moving and sizing them by mouse comes with
// the designer itself.

#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

// One filter widget as stored in a filter file.
struct _VokObjectItem
{
    // Kinds of filter widget.
    enum Kind { ComboBox = 1, Edit = 2, LabelledComboBox = 5, LabelledEdit = 6 };

    int kind = ComboBox;
    QRect bounds; // of the outer control in its parent
    QString fieldName;
    QString caption;
    QString parentName;

    QPointer<QWidget> control; // the outer control (owned by its parent widget)
    QPointer<QComboBox> combo; // the combo box (a TAComboBox), for kinds 1 and 5
    QPointer<QLineEdit> edit;  // the edit (a TAEdit), for kinds 2 and 6
};

// The designer of one main window. Owns its object records; the widgets
// belong to their parent widgets and are deleted with the records.
class VokToolObject
{
public:
    // `owner` is the main window; `message` the number of the window message
    // the designer posts when its objects change.
    VokToolObject(QObject *owner, int message) : Owner(owner), Message(message) {}
    ~VokToolObject();
    VokToolObject(const VokToolObject &) = delete;
    VokToolObject &operator=(const VokToolObject &) = delete;

    static bool IsKnownKind(int kind);

    // Makes the widget of a record on `parent` and keeps it; null for an
    // unknown kind. Texts are shown as plain text.
    _VokObjectItem *AddObject(int kind, const QRect &bounds, const QString &caption,
                              const QString &fieldName, QWidget *parent);
    // The object with this field name (on `parent` when one is given).
    _VokObjectItem *FindObject(const QString &fieldName, const QWidget *parent = nullptr) const;
    // The object whose editor (combo box or edit) this is; null for none.
    _VokObjectItem *FindObjectByEditor(const QWidget *editor) const;
    void DeleteObject(_VokObjectItem *object);
    // Deletes every object and its widget.
    void Clear();

    int Count() const { return static_cast<int>(Objects.size()); }
    _VokObjectItem *Object(int index) const { return Objects.at(index).get(); }

    void SetDesignMode(bool on) { DesignMode = on; }
    bool GetDesignMode() const { return DesignMode; }
    int GetMessage() const { return Message; }

private:
    QObject *Owner = nullptr;
    int Message = 0;
    bool DesignMode = false;
    std::vector<std::unique_ptr<_VokObjectItem>> Objects;
};

// Enables or disables a filter widget with its label.
void VokSetObjectEnabled(_VokObjectItem &object, bool enabled);
// Clears a filter widget's value (edit text, combo box items).
void VokClearObjectValue(_VokObjectItem &object);
