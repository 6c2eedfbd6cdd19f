#pragma once
// The owner-drawn popup menu of map objects: it shows at most `MaxItems`
// items and then a last item "More >>" that reopens the menu with all of them.
// Main thread only.

#include <QColor>
#include <QMenu>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAction;

class APopupMenu : public QMenu
{
    Q_OBJECT

public:
    // `owner` is the control the menu belongs to (not owned); the menu is its
    // child widget. `maxItems` 0 shows every item.
    explicit APopupMenu(QWidget *owner, int maxItems = 0);
    ~APopupMenu() override;

    // Appends an item the caller created; the menu takes it over. Its text is
    // shown as it stands: "&" marks no accelerator. Puts "More >>" in front of
    // it when the menu already holds `MaxItems` items.
    void AddItem(QAction *item);
    // Creates and appends an item with this caption and data.
    QAction *AddItem(const QString &caption, const QVariant &value);
    // Removes and deletes every item.
    void ClearItems();

    QMenu *GetPopupMenu() { return this; }
    // Shows the menu at a screen point.
    void Popup(const QPoint &point);

    QWidget *GetControl() const { return Control; }
    int GetMaxVisible() const { return MaxItems; }
    // The items in order ("More >>" among them).
    QList<QAction *> Items() const { return actions(); }
    bool IsMoreItem(const QAction *item) const;

    // The caption as a menu shows it literally ("&" doubled). Its tabs are
    // kept as TabMark: a menu takes what follows a tab for a shortcut and
    // widens by it.
    static QString MenuCaption(const QString &text);
    // The caption to measure and draw: the tabs back in place.
    static QString ShownCaption(const QString &caption);
    // An item's caption as it was added, for its hint and other texts.
    static QString ItemCaption(const QAction *item);
    static constexpr QChar TabMark{0xE009};
    // Halfway from a colour to white, each channel rounded down.
    static QColor HalfwayToWhite(const QColor &colour);

    // Items shown before "More >>"; 0 or less: no limit.
    int MaxItems = 0;
    // Index of "More >>" among the items, -1 without one.
    int MoreIndex = -1;
    // Background of the selected "More >>".
    QColor MoreColor;
    // Set by "More >>": the next opening shows every item.
    bool ShowAll = false;

    // Called each time the menu opens, after the items were shown or hidden.
    std::function<void(APopupMenu *sender)> OnMenuPopup;
    // Called with the chosen item (never "More >>").
    std::function<void(QAction *item)> OnItemClick;

private:
    void MenuPopup();
    void ItemClick(QAction *item);

    QPointer<QWidget> Control;
    QPoint LastPoint;
};
