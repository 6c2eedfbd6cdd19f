// The filter panel files: records both ways (empty texts included), short and
// broken files, the parent fallback, duplicates, and the start-up fallback to
// the default file with its warning.

#include "main_window_fixture.h"

#include "tessaly/widgets/filter_designer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QtEndian>

namespace {

struct Record
{
    int kind;
    int left, top, right, bottom;
    QByteArray field, caption, parent;
};

// Encodes records exactly as the panel file stores them, one after another with no header or
// count. Each record is five 32-bit little-endian integers (20 bytes) followed by field, caption
// and parent, each ending in a zero byte. For example,
// {5,0,0,50,20,"filtstatus","Status","TBFilters"} takes 20 + 11 + 7 + 10 = 48 bytes.
QByteArray Encode(const std::vector<Record> &records)
{
    QByteArray out;
    // qToLittleEndian fixes the byte order, so the bytes are the same whatever the host's order.
    const auto put = [&out](std::int32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    for (const Record &r : records) {
        put(r.kind);
        put(r.left);
        put(r.top);
        put(r.right);
        put(r.bottom);
        // An empty text still writes its zero byte, which is how the empty caption and the empty
        // field of the first test are stored.
        out.append(r.field).append('\0');
        out.append(r.caption).append('\0');
        out.append(r.parent).append('\0');
    }
    return out;
}

// A failing ASSERT_TRUE returns from this helper only, and the calling test goes on. The QFile
// closes when it leaves scope, so the bytes are on disk before the window reads them.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened, so a file that was never saved fails the
// comparison with the written bytes.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(MainWindowTest, FilterRecordsReadBackAsWrittenEmptyTextsIncluded)
{
    // Covers an empty caption, an empty field and a caption with markup characters, to show every
    // text is kept byte for byte.
    const std::vector<Record> records = {
        {5, 2, 3, 152, 28, "filtstatus", "Status", "TBFilters"},
        {6, 160, 3, 300, 28, "filtzip", "", "TBFilters"},
        {1, 1, 30, 100, 50, "", "No field", "TBFilters"},
        {2, 10, 30, 90, 52, "filtname", "<b>Name</b> & co", "TBFilters"},
    };
    const QByteArray bytes = Encode(records);
    WriteFile(Path(QStringLiteral("nuq_filters6.dat")), bytes);

    // Build reads the current filters file while the window is made.
    TOrvCMainForm &w = Build();
    ASSERT_EQ(w.FilterTool->Count(), 4);
    EXPECT_TRUE(boxes.isEmpty());
    const _VokObjectItem &status = *w.FilterTool->Object(0);
    ASSERT_TRUE(status.combo);
    EXPECT_FALSE(status.combo->isEditable());
    EXPECT_EQ(status.combo->currentText(), QStringLiteral("All"));
    EXPECT_FALSE(status.combo->isEnabled()) << "offline, filters are disabled";
    // The stored edges become position and size: left 1, top 30, right 100, bottom 50 give
    // QRect(1, 30, 100 - 1, 50 - 30) = (1, 30, 99, 20).
    EXPECT_EQ(w.FilterTool->Object(2)->control->geometry(), QRect(1, 30, 99, 20));
    EXPECT_EQ(w.FilterTool->Object(1)->caption, QString());
    EXPECT_EQ(w.FilterTool->Object(2)->fieldName, QString());
    EXPECT_EQ(w.FilterTool->Object(3)->caption, QStringLiteral("<b>Name</b> & co"));

    // Saving without the flag writes the current file and with it the default file; both must
    // equal the bytes loaded, so a load and a save change nothing.
    w.SaveFiltersFile(false);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("nuq_filters6.dat"))), bytes);
    w.SaveFiltersFile(true);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("nuq_defflt6.dat"))), bytes);
    EXPECT_EQ(QFile::permissions(Path(QStringLiteral("nuq_defflt6.dat"))),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
}

TEST_F(MainWindowTest, ShortAndBrokenFilterFiles)
{
    // one is a complete record put in front of each damaged tail; when the tail fails, the count
    // still shows this one record as loaded.
    const QByteArray one = Encode({{5, 0, 0, 50, 20, "filtstatus", "Status", "TBFilters"}});
    const QByteArray two = Encode({{2, 0, 0, 50, 20, "filtname", "Name", "TBFilters"}});
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool result;
        int objects;
    };
    // The two-byte file is shorter than one record's 20 bytes of bounds and loads as complete and
    // empty, while the missing and empty files below fail. A last text without its zero byte is
    // still accepted. An edge of 10000 is inside the panel's reach and 2000000 is beyond it.
    const Case cases[] = {
        {"two bytes: complete, empty", QByteArray(2, '\x01'), true, 0},
        {"ends inside the bounds", one + two.left(10), false, 1},
        {"ends before the last text", one + two.left(two.indexOf("Name")), false, 1},
        {"last text without its zero byte", one + two.chopped(1), true, 2},
        {"unknown kind", one + Encode({{3, 0, 0, 5, 5, "x", "y", "TBFilters"}}), false, 1},
        {"right edge before the left", one + Encode({{2, 50, 0, 10, 20, "x", "y", "TBFilters"}}),
         false, 1},
        {"bottom edge before the top", one + Encode({{2, 0, 900, 50, 20, "x", "y", "TBFilters"}}),
         false, 1},
        // Damage seen in a file: in order, but far beyond any panel.
        {"bounds beyond the panel's reach",
         one + Encode({{5, 1, 724820646, 181, 900251757, "x", "y", "TBFilters"}}), false, 1},
        {"right edge beyond the panel's reach",
         one + Encode({{2, 2000000, 30, 2000100, 50, "x", "y", "TBFilters"}}), false, 1},
        {"bounds at the panel's reach",
         one + Encode({{2, 9900, 9980, 10000, 10000, "x", "y", "TBFilters"}}), true, 2},
    };
    // One window serves every case; each load replaces the panel's objects, so the count holds
    // only what that case's file gave.
    TOrvCMainForm &w = Build();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(QStringLiteral("nuq_filters6.dat")), c.bytes);
        EXPECT_EQ(w.LoadFiltersFile(false), c.result);
        EXPECT_EQ(w.FilterTool->Count(), c.objects);
    }
    QFile::remove(Path(QStringLiteral("nuq_filters6.dat")));
    EXPECT_FALSE(w.LoadFiltersFile(false)) << "a missing file";
    WriteFile(Path(QStringLiteral("nuq_filters6.dat")), QByteArray());
    EXPECT_FALSE(w.LoadFiltersFile(false)) << "an empty file";
}

TEST_F(MainWindowTest, FilterRecordsFindTheirParentAndReplaceDuplicates)
{
    // The unknown parent name is replaced by TBFilters. The two filtname records share a field,
    // and the later one takes the earlier one's place: two objects, the second captioned "Second".
    WriteFile(Path(QStringLiteral("nuq_filters6.dat")),
              Encode({{1, 0, 0, 50, 20, "filtarea", "Area", "NoSuchControl"},
                      {2, 0, 0, 50, 20, "filtname", "First", "TBFilters"},
                      {2, 5, 5, 60, 25, "filtname", "Second", "TBFilters"}}));
    TOrvCMainForm &w = Build();
    ASSERT_EQ(w.FilterTool->Count(), 2);
    const _VokObjectItem &area = *w.FilterTool->Object(0);
    EXPECT_EQ(area.parentName, QStringLiteral("TBFilters"));
    EXPECT_EQ(area.control->parentWidget(), w.TBFilters->widget());
    EXPECT_EQ(w.FilterTool->Object(1)->caption, QStringLiteral("Second"));
}

TEST_F(MainWindowTest, StartFallsBackToTheDefaultFiltersAndWarnsWhenBothAreMissing)
{
    WriteFile(Path(QStringLiteral("nuq_defflt6.dat")),
              Encode({{5, 0, 0, 50, 20, "filtcountry", "Country", "TBFilters"}}));
    TOrvCMainForm &w = Build();
    EXPECT_EQ(w.FilterTool->Count(), 1);
    EXPECT_TRUE(boxes.isEmpty());

    // The window is dropped before the files are removed, and boxes is cleared, so the next Build
    // starts with neither file and only its own message is counted.
    window.reset();
    QFile::remove(Path(QStringLiteral("nuq_defflt6.dat")));
    QFile::remove(Path(QStringLiteral("nuq_filters6.dat")));
    boxes.clear();
    Build();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0),
              QStringLiteral("Warning|Default database filters are not found.\nFilters panel is "
                             "empty...\n\n.Please use 'Used filters' menu for create it.|48"));
}

// One record with damaged bounds rejects the whole current file, and the default file is loaded in
// its place without a message.
TEST_F(MainWindowTest, ACurrentFilterFileWithDamagedBoundsGivesWayToTheDefault)
{
    // Bytes overwritten inside the second record's bounds; the file still
    // reads to its end.
    WriteFile(Path(QStringLiteral("nuq_filters6.dat")),
              Encode({{5, 1, 1, 181, 26, "filtstatus", "Status", "TBFilters"},
                      {5, -287571783, 724820646, -900251757, -448991876, "filtstaff", "Personnel",
                       "TBFilters"}}));
    WriteFile(Path(QStringLiteral("nuq_defflt6.dat")),
              Encode({{5, 1, 1, 181, 26, "filtcountry", "Country", "TBFilters"}}));
    TOrvCMainForm &w = Build();
    ASSERT_EQ(w.FilterTool->Count(), 1);
    EXPECT_EQ(w.FilterTool->Object(0)->fieldName, QStringLiteral("filtcountry"));
    EXPECT_TRUE(boxes.isEmpty());
    // A height under 100 shows that the rejected bounds left no trace in the panel's size.
    EXPECT_LT(w.TBFilters->widget()->minimumHeight(), 100);
}

TEST_F(MainWindowTest, ADraggedLayoutComesBackAsItWasSeen)
{
    TOrvCMainForm &w = Build();
    w.FilterTool->Clear();
    // The hook is replaced by a lambda that does nothing, so adding filters has no effect through
    // it.
    w.FilterTool->MovePointer = [](const QPoint &) {};
    w.filtvendorClick(w.Command("filtstatus"));
    w.filtvendorClick(w.Command("filtstate"));
    ASSERT_EQ(w.FilterTool->Count(), 2);
    // The second pushed the first below it; now drag the first to the right.
    _VokObjectItem *status = w.FilterTool->Object(0);
    w.FilterTool->GripMouseDown(status->grip, 3, 10);
    // Grip moves from x 3 to x 203, a drag of 200 pixels to the right.
    w.FilterTool->GripMouseMove(status->grip, 3 + 200, 10);
    w.FilterTool->GripMouseUp(status->grip);
    QList<QRect> seen;
    for (int i = 0; i < w.FilterTool->Count(); ++i)
        seen << w.FilterTool->Object(i)->control->geometry();
    w.SaveFiltersFile(false);

    // Restart builds the window again from the file just saved, and each geometry must match what
    // was seen before saving.
    TOrvCMainForm &again = Restart();
    ASSERT_EQ(again.FilterTool->Count(), 2);
    for (int i = 0; i < again.FilterTool->Count(); ++i)
        EXPECT_EQ(again.FilterTool->Object(i)->control->geometry(), seen.at(i)) << i;
}

TEST_F(MainWindowTest, FilterBoundsFromAFileAreClamped)
{
    // The negative edges are clamped: left -50 and top -7 give position (1, 1), and left -2000000
    // gives x 1.
    WriteFile(Path(QStringLiteral("nuq_filters6.dat")),
              Encode({{2, -50, -7, 80, 20, "filtname", "Name", "TBFilters"},
                      {2, -2000000, 30, 100, 50, "filtzip", "Zip", "TBFilters"}}));
    TOrvCMainForm &w = Build();
    ASSERT_EQ(w.FilterTool->Count(), 2);
    EXPECT_EQ(w.FilterTool->Object(0)->control->pos(), QPoint(1, 1));
    EXPECT_EQ(w.FilterTool->Object(1)->control->x(), 1);
    // Its width of over two million pixels is kept within the panel's reach.
    EXPECT_LE(w.FilterTool->Object(1)->control->width(), 10000);
}

TEST_F(MainWindowTest, AFieldWidenedPastTheDockedPanelLeavesTheWindowItsWidth)
{
    TOrvCMainForm &w = Build();
    w.show();
    w.setWindowState(Qt::WindowNoState);
    // The window state is cleared first, so resize gives the exact 900 pixels checked next.
    w.resize(900, 700);
    QCoreApplication::processEvents();
    const int windowWidth = w.width();
    ASSERT_EQ(windowWidth, 900);
    w.FilterTool->Clear();
    w.FilterTool->MovePointer = [](const QPoint &) {};
    w.filtvendorClick(w.Command("filtstatus"));
    ASSERT_EQ(w.FilterTool->Count(), 1);
    QWidget *panel = w.FilterTool->Object(0)->control;
    w.FilterTool->PanelMouseMove(panel, panel->width() - 1, false);
    // The second move, with the flag set, gives the field the width of 1500 asserted below, wider
    // than the 900-pixel window.
    w.FilterTool->PanelMouseMove(panel, 1500, true);
    w.FilterTool->PanelMouseUp(panel);
    ASSERT_EQ(panel->width(), 1500);
    // Several event passes let queued layout and resize work finish before the width is read.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(w.width(), windowWidth) << "the docked panel cuts the field off";
    EXPECT_LT(w.minimumWidth(), windowWidth);

    // Floating, the panel is made as wide as its fields; docked again, the
    // window keeps its width.
    w.TBFilters->setFloating(true);
    QCoreApplication::processEvents();
    w.FilterTool->PanelMouseMove(panel, 1499, false);
    w.FilterTool->PanelMouseMove(panel, 1200, true);
    w.FilterTool->PanelMouseUp(panel);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // QRect::right() is left + width - 1, so the floating panel's width is exactly enough to reach
    // the widened field's right edge.
    EXPECT_EQ(w.TBFilters->widget()->width(), panel->geometry().right() + 1);
    w.TBFilters->setFloating(false);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(w.width(), windowWidth);
}
