// The Used filters menu: a filter item adds a bound filter combo or removes
// it, the menu shows what the panel holds, the constructor item switches
// design mode, Save current writes the filter files. The toolbars' popup
// offers the same submenus with the same states; a tool window shown from
// its menu flashes.

#include "main_window_fixture.h"
#include "support/event_counter.h"

#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/filter_designer.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/skin_control.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <functional>

TEST_F(MainWindowTest, UsedFiltersAddsABoundComboAndRemovesItAgain)
{
    TOrvCMainForm &w = Build();
    w.FilterTool->Clear();
    const struct
    {
        const char *item;
        int width;
    } cases[] = {{"filtstate", 180}, {"filtphname", 220}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        w.filtvendorClick(w.Command(c.item));
        QString field = QLatin1String(c.item);
        _VokObjectItem *object = w.FilterTool->FindObject(nullptr, nullptr, field);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->kind, _VokObjectItem::LabelledComboBox);
        EXPECT_EQ(object->bounds.left() + object->bounds.width(), c.width) << "its right edge";
        EXPECT_EQ(object->caption, w.Command(c.item)->text());
        auto *box = qobject_cast<TAComboBox *>(object->combo.data());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->count(), 1);
        EXPECT_EQ(box->currentText(), QStringLiteral("All"));
        EXPECT_FALSE(box->isEditable());
        EXPECT_TRUE(box->OnEnter && box->OnChange);
        EXPECT_FALSE(object->Editor()->isEnabled()) << "offline";
        EXPECT_TRUE(w.FilterTool->GetDesignMode());
    }
    w.mmUsedfiltersPopup();
    EXPECT_TRUE(w.Command("filtstate")->isChecked());
    EXPECT_TRUE(w.Command("filtstate")->isEnabled());
    EXPECT_TRUE(w.Command("filtphname")->isChecked());
    EXPECT_FALSE(w.Command("filtphname")->isEnabled()) << "personnel stays";
    EXPECT_FALSE(w.Command("filttype")->isChecked());

    w.filtvendorClick(w.Command("filtstate"));
    QString state = QStringLiteral("filtstate");
    EXPECT_FALSE(w.FilterTool->FindObject(nullptr, nullptr, state));
    EXPECT_TRUE(w.FilterTool->GetDesignMode());
    w.filtvendorClick(w.Command("filt_constructor"));
    EXPECT_FALSE(w.FilterTool->GetDesignMode());
}

TEST_F(MainWindowTest, ToolbarsPopupSubmenusShowWhatTheViewMenuShows)
{
    TOrvCMainForm &w = Build();
    w.FilterTool->Clear();
    w.filtvendorClick(w.Command("filtarea"));
    w.filtvendorClick(w.Command("filt_constructor")); // design mode off again
    const int mode = NUQ_SkinControl()->GetDisplayMode();
    // States left stale from elsewhere, which opening must put right.
    const auto stale = [&] {
        w.Command("filtarea")->setChecked(false);
        w.Command("filtarea")->setEnabled(true);
        w.Command("mmViewEditor")->setChecked(!w.TBEditor->isVisible());
        w.Command("mmViewSession")->setChecked(!w.TBSession->isVisible());
        for (const char *name : {"mmImageandtext", "mmImageonly", "mmTextonly"})
            w.Command(name)->setChecked(true);
    };
    for (const char *submenu : {"mmUsedfilters2", "mmToolbars2", "mmToolbarsmode2"}) {
        SCOPED_TRACE(submenu);
        stale();
        QMenu *menu = w.Submenu(submenu);
        ASSERT_TRUE(menu);
        menu->popup(QPoint(0, 0));
        menu->hide();
        if (std::string(submenu) == "mmUsedfilters2") {
            EXPECT_TRUE(w.Command("filtarea")->isChecked());
            EXPECT_FALSE(w.Command("filtarea")->isEnabled()) << "a present area filter stays";
        } else if (std::string(submenu) == "mmToolbars2") {
            EXPECT_EQ(w.Command("mmViewEditor")->isChecked(), w.TBEditor->isVisible());
            EXPECT_EQ(w.Command("mmViewSession")->isChecked(), w.TBSession->isVisible());
        } else {
            EXPECT_EQ(w.Command("mmTextonly")->isChecked(), mode == 2);
            EXPECT_EQ(w.Command("mmImageonly")->isChecked(), mode == 1);
            EXPECT_EQ(w.Command("mmImageandtext")->isChecked(), mode != 1 && mode != 2);
        }
    }
}

// A right click on the filter window, on a tool window's title or on the
// menu bar opens the toolbars' popup, as one on a toolbar does, and not Qt's
// own list of docks and toolbars; the property editor's panes keep theirs.
TEST_F(MainWindowTest, RightClickOnTheDocksAndTheFilterWindowOpensTheToolbarsPopup)
{
    TOrvCMainForm &w = Build();
    w.AutoConnect = false; // the first showing would start connecting
    w.resize(1000, 760);
    w.show();
    QApplication::processEvents();
    QWidget *filters = w.TBFilters->widget();
    QWidget *editor = w.TBEditor->widget();
    const struct
    {
        const char *name;
        QWidget *target;
        QPoint at;
        bool offered;
    } cases[] = {
        {"filter window", filters, QPoint(filters->width() - 5, 5), true},
        {"filter window's title", w.TBFilters, QPoint(w.TBFilters->width() / 2, 3), true},
        {"property editor's title", w.TBEditor, QPoint(w.TBEditor->width() / 2, 3), true},
        {"menu bar", w.menuBar(), QPoint(w.menuBar()->width() - 5, 5), true},
        {"property editor's pane", editor, QPoint(editor->width() / 2, editor->height() - 5),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, c.at, c.target->mapToGlobal(c.at));
        QApplication::sendEvent(c.target, &event);
        QWidget *popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup == w.pmToolbars, c.offered);
        if (popup)
            popup->close();
        QApplication::processEvents();
    }
    w.hide();
}

namespace {

// The message box guard's online test for a scope.
class GuardOnline
{
public:
    explicit GuardOnline(std::function<bool()> online) : Saved(NUQ_GuardIsOnline)
    {
        NUQ_GuardIsOnline = std::move(online);
    }
    ~GuardOnline() { NUQ_GuardIsOnline = Saved; }
    GuardOnline(const GuardOnline &) = delete;
    GuardOnline &operator=(const GuardOnline &) = delete;

private:
    std::function<bool()> Saved;
};

} // namespace

TEST_F(MainWindowTest, ToolWindowFlashesWhenItsItemShowsItAndNotWhenItHidesIt)
{
    TOrvCMainForm &w = Build();
    w.show();
    QApplication::processEvents();
    const std::pair<const char *, QWidget *> toolWindows[] = {{"mmViewEditor", w.TBEditor},
                                                              {"mmViewSession", w.TBSession}};
    for (const auto &[item, toolWindow] : toolWindows) {
        SCOPED_TRACE(item);
        toolWindow->hide();
        // A flash is a run of palette changes.
        test_support::EventCounter changes(toolWindow, QEvent::PaletteChange);
        w.Command(item)->trigger();
        EXPECT_TRUE(toolWindow->isVisible());
        EXPECT_GE(changes.count, 6) << "three flashes";
        changes.count = 0;
        w.Command(item)->trigger();
        EXPECT_FALSE(toolWindow->isVisible());
        EXPECT_EQ(changes.count, 0);
    }
}

// Saving the filter set is the panel's own business: a session that ends
// while the question is open does not cancel it.
TEST_F(MainWindowTest, SaveCurrentWritesBothFilterFilesOnlyWhenConfirmed)
{
    TOrvCMainForm &w = Build();
    w.FilterTool->Clear();
    w.filtvendorClick(w.Command("filtstatus"));
    const QString files[] = {Path(QStringLiteral("nuq_filters6.dat")),
                             Path(QStringLiteral("nuq_defflt6.dat"))};
    bool online = true;
    const GuardOnline guard([&online] { return online; });
    const struct
    {
        int answer;
        bool saved;
    } cases[] = {{platform::IDCANCEL, false}, {platform::IDOK, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        for (const QString &file : files)
            QFile::remove(file);
        online = true;
        boxes.clear();
        answer = [&online, a = c.answer](const QString &, const QString &, unsigned) {
            online = false; // the session ends while the user reads
            return a;
        };
        EXPECT_NO_THROW(w.mmSavecurerentClick());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.at(0),
                  QStringLiteral("Save filters...|Do you want to save current filters set\n as "
                                 "default ?|33"));
        for (const QString &file : files)
            EXPECT_EQ(QFileInfo(file).size() > 0, c.saved) << file.toStdString();
    }
    answer = nullptr;
}

// A filter file that cannot be replaced is said, with its name; the other
// file is still written, and the file that was there stays.
TEST_F(MainWindowTest, SaveCurrentTellsWhenAFilterFileCannotBeWritten)
{
    TOrvCMainForm &w = Build();
    w.FilterTool->Clear();
    w.filtvendorClick(w.Command("filtstatus"));
    const QString current = Path(QStringLiteral("nuq_filters6.dat"));
    const QString defaults = Path(QStringLiteral("nuq_defflt6.dat"));
    QFile::remove(current);
    QFile::remove(defaults);
    // A folder where the file should be: it cannot be replaced, whoever runs
    // the test.
    ASSERT_TRUE(QDir().mkdir(current));
    boxes.clear();
    answer = [](const QString &, const QString &, unsigned) { return platform::IDOK; };
    w.mmSavecurerentClick();
    answer = nullptr;
    ASSERT_EQ(boxes.size(), 2) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        boxes.at(1).startsWith(QStringLiteral("Save filters...|The filters could not be saved.\n")))
        << boxes.at(1).toStdString();
    EXPECT_TRUE(boxes.at(1).contains(QStringLiteral("nuq_filters6.dat")));
    EXPECT_TRUE(boxes.at(1).endsWith(QStringLiteral("|16")));
    EXPECT_TRUE(QFileInfo(current).isDir());
    EXPECT_GT(QFileInfo(defaults).size(), 0);
    ASSERT_TRUE(QDir().rmdir(current));

    boxes.clear();
    answer = [](const QString &, const QString &, unsigned) { return platform::IDOK; };
    w.mmSavecurerentClick();
    answer = nullptr;
    EXPECT_EQ(boxes.size(), 1) << "a save that works asks only";
    EXPECT_GT(QFileInfo(current).size(), 0);
}
