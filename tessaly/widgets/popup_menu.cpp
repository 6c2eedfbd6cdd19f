/*
 * A popup menu that, once it holds MaxItems items, adds a bold "More >>" item and at first shows
 * only the items up to it; choosing More reopens the menu at the last Popup point with every item
 * but More shown. Captions are stored with "&" doubled and tabs turned into TabMark, and
 * ItemCaption reads them back. ClearItems deletes the actions the menu owns, and the destructor
 * calls it.
 */
#include "tessaly/widgets/popup_menu.h"

#include "tessaly/widgets/popup_menu_style.h"

#include <QAction>
#include <QTimer>

namespace {

const QString MoreCaption = QStringLiteral("More >>");

} // namespace

APopupMenu::APopupMenu(QWidget *owner, int maxItems)
    : QMenu(owner), MaxItems(maxItems), Control(owner)
{
    setObjectName(QStringLiteral("APopupMenu"));
    MoreColor = HalfwayToWhite(palette().color(QPalette::Window));
    setStyle(new APopupMenuStyle(this));
    connect(this, &QMenu::aboutToShow, this, &APopupMenu::MenuPopup);
    connect(this, &QMenu::triggered, this, &APopupMenu::ItemClick);
}

APopupMenu::~APopupMenu()
{
    ClearItems();
}

QString APopupMenu::MenuCaption(const QString &text)
{
    QString caption = text;
    // Doubling keeps "&" from marking a shortcut letter, and a raw tab in a menu text would split
    // off a shortcut column, so tabs stay behind TabMark.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    caption.replace(QLatin1Char('\t'), TabMark);
    return caption;
}

QString APopupMenu::ShownCaption(const QString &caption)
{
    QString shown = caption;
    shown.replace(TabMark, QLatin1Char('\t'));
    return shown;
}

QString APopupMenu::ItemCaption(const QAction *item)
{
    if (!item)
        return {};
    // Every "&" of the caption was doubled: "&&" reads back as one.
    QString caption = ShownCaption(item->text());
    caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return caption;
}

QColor APopupMenu::HalfwayToWhite(const QColor &colour)
{
    // Each channel moves halfway to 255; e.g. 100 becomes 100 + 155 / 2 = 177.
    const auto half = [](int c) { return c + (255 - c) / 2; };
    return QColor(half(colour.red()), half(colour.green()), half(colour.blue()));
}

bool APopupMenu::IsMoreItem(const QAction *item) const
{
    const QList<QAction *> items = actions();
    // Only the action found at MoreIndex counts as the More item.
    return item && MoreIndex >= 0 && MoreIndex < items.size() && items.at(MoreIndex) == item;
}

void APopupMenu::AddItem(QAction *item)
{
    if (!item)
        return;
    const int count = static_cast<int>(actions().size());
    // An index past the end, or a menu without a limit, has no More item.
    if (MoreIndex >= count || MaxItems <= 0)
        MoreIndex = -1;
    // The More item is added just before the item that goes past the limit; e.g. MaxItems 5 puts
    // items at 0 to 4, More at 5 and the sixth item at 6. A limit of 1 never gets one.
    if (MaxItems > 1 && count == MaxItems) {
        auto *more = new QAction(MoreCaption, this);
        QFont bold = font();
        bold.setBold(true);
        more->setFont(bold);
        addAction(more);
        MoreIndex = count;
    }
    // The menu takes the action over, so ClearItems deletes it.
    item->setParent(this);
    item->setText(MenuCaption(item->text()));
    QFont regular = font();
    regular.setBold(false);
    item->setFont(regular);
    addAction(item);
}

QAction *APopupMenu::AddItem(const QString &caption, const QVariant &value)
{
    auto *item = new QAction(caption, this);
    item->setData(value);
    AddItem(item);
    return item;
}

void APopupMenu::ClearItems()
{
    MoreIndex = -1;
    const QList<QAction *> items = actions();
    for (QAction *item : items) {
        removeAction(item);
        if (item->parent() == this)
            delete item;
    }
}

void APopupMenu::Popup(const QPoint &point)
{
    LastPoint = point;
    popup(point);
}

void APopupMenu::MenuPopup()
{
    const QList<QAction *> items = actions();
    // With a More item past index 0, a normal showing lists the items up to and including More; a
    // showing asked for by More lists all the others and hides More.
    if (MoreIndex > 0 && MoreIndex < items.size()) {
        for (int i = 0; i < items.size(); ++i)
            items.at(i)->setVisible(ShowAll ? i != MoreIndex : i <= MoreIndex);
    }
    // ShowAll lasts for one showing, so the next opening is short again.
    ShowAll = false;
    if (OnMenuPopup)
        OnMenuPopup(this);
}

void APopupMenu::ItemClick(QAction *item)
{
    if (!IsMoreItem(item)) {
        if (OnItemClick)
            OnItemClick(item);
        return;
    }
    // The menu closes after the choice; reopen it once it has.
    ShowAll = true;
    // The zero-time timer runs once the menu has closed, and reopens it where Popup last opened
    // it.
    QTimer::singleShot(0, this, [this] { Popup(LastPoint); });
}
