#include "tessaly/widgets/filter_designer.h"

#include "platform/window_messages.h"
#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/line_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

VokToolObject::~VokToolObject()
{
    Clear();
}

bool VokToolObject::IsKnownKind(int kind)
{
    return kind == _VokObjectItem::ComboBox || kind == _VokObjectItem::Edit ||
           kind == _VokObjectItem::LabelledComboBox || kind == _VokObjectItem::LabelledEdit;
}

_VokObjectItem *VokToolObject::AddObject(int kind, const QRect &bounds, const QString &caption,
                                         const QString &fieldName, QWidget *parent)
{
    if (!IsKnownKind(kind) || !parent)
        return nullptr;
    auto item = std::make_unique<_VokObjectItem>();
    item->kind = kind;
    item->bounds = bounds;
    item->caption = caption;
    item->fieldName = fieldName;
    item->parentName = parent->objectName();

    const bool labelled =
        kind == _VokObjectItem::LabelledComboBox || kind == _VokObjectItem::LabelledEdit;
    const bool combo = kind == _VokObjectItem::ComboBox || kind == _VokObjectItem::LabelledComboBox;
    QWidget *outer = nullptr;
    QWidget *inner = nullptr;
    if (labelled) {
        outer = new QWidget(parent);
        auto *layout = new QHBoxLayout(outer);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSizeConstraint(QLayout::SetNoConstraint); // the stored bounds rule
        auto *label = new QLabel(outer);
        label->setTextFormat(Qt::PlainText);
        label->setText(caption);
        layout->addWidget(label);
        inner = combo ? static_cast<QWidget *>(new TAComboBox(outer))
                      : static_cast<QWidget *>(new TAEdit(outer));
        layout->addWidget(inner, 1);
    } else {
        inner = combo ? static_cast<QWidget *>(new TAComboBox(parent))
                      : static_cast<QWidget *>(new TAEdit(parent));
        outer = inner;
    }
    outer->setObjectName(fieldName);
    outer->setToolTip(caption.toHtmlEscaped());
    outer->setGeometry(bounds);
    outer->show();
    item->control = outer;
    item->combo = qobject_cast<QComboBox *>(inner);
    item->edit = qobject_cast<QLineEdit *>(inner);
    Objects.push_back(std::move(item));
    // A new labelled object tells the owner (wParam 4), which fits the panel
    // around it.
    if (labelled && Owner)
        platform::PostWindowMessage(Owner, Message, 4, reinterpret_cast<std::intptr_t>(outer));
    return Objects.back().get();
}

_VokObjectItem *VokToolObject::FindObject(const QString &fieldName, const QWidget *parent) const
{
    for (const auto &object : Objects) {
        if (object->fieldName != fieldName)
            continue;
        if (parent && (!object->control || object->control->parentWidget() != parent))
            continue;
        return object.get();
    }
    return nullptr;
}

_VokObjectItem *VokToolObject::FindObjectByEditor(const QWidget *editor) const
{
    if (!editor)
        return nullptr;
    for (const auto &object : Objects) {
        const QWidget *combo = object->combo.data();
        const QWidget *edit = object->edit.data();
        if (combo == editor || edit == editor)
            return object.get();
    }
    return nullptr;
}

void VokToolObject::DeleteObject(_VokObjectItem *object)
{
    for (auto it = Objects.begin(); it != Objects.end(); ++it) {
        if (it->get() == object) {
            delete (*it)->control.data();
            Objects.erase(it);
            return;
        }
    }
}

void VokToolObject::Clear()
{
    for (const auto &object : Objects)
        delete object->control.data();
    Objects.clear();
}

void VokSetObjectEnabled(_VokObjectItem &object, bool enabled)
{
    if (object.control)
        object.control->setEnabled(enabled);
}

void VokClearObjectValue(_VokObjectItem &object)
{
    if (object.combo)
        object.combo->clear();
    if (object.edit)
        object.edit->clear();
}
