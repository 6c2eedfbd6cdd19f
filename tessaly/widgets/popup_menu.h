#pragma once
// The owner-drawn popup menu of map objects. Placeholder: it keeps its owner,
// its item limit and its click event; the items and the drawing come with the
// geographic map's object list.

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;

// A popup over a control, showing at most `maxVisible` items at once. Owned by
// the main window; the control is not owned.
class APopupMenu
{
public:
    APopupMenu(QWidget *control, int maxVisible) : Control(control), MaxVisible(maxVisible) {}

    QWidget *GetControl() const { return Control; }
    int GetMaxVisible() const { return MaxVisible; }

    // Receives the clicked item; its data is the order id.
    std::function<void(QAction *item)> OnItemClick;

private:
    QPointer<QWidget> Control;
    int MaxVisible = 8;
};
