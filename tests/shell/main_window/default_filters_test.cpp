// The default filter panel shipped in data/: a first start reads it through
// the window's own filter file reader, without the "not found" warning, into
// six labelled combo boxes that do not overlap, and the panel grows to show
// them.

#include "main_window_fixture.h"

#include "tessaly/widgets/filter_designer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>

TEST_F(MainWindowTest, ShippedDefaultFiltersGiveSixLabelledCombos)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/data/nuq_defflt6.dat"),
                            Path(QStringLiteral("nuq_defflt6.dat"))));
    ASSERT_FALSE(QFile::exists(Path(QStringLiteral("nuq_filters6.dat"))));

    TOrvCMainForm &w = Build();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

    struct Expected
    {
        const char *field;
        const char *caption;
        int width;
    };
    const Expected expected[] = {
        {"filtstatus", "Status", 180}, {"filtstate", "State", 180},
        {"filtarea", "Area", 220},     {"filtphname", "Personnel", 220},
        {"filttype", "Type", 220},     {"filtoverdate", "Overdue", 220},
    };
    ASSERT_EQ(w.FilterTool->Count(), 6);
    QWidget *panel = w.TBFilters->widget();
    int lowest = 0;
    for (int i = 0; i < 6; ++i) {
        const _VokObjectItem &object = *w.FilterTool->Object(i);
        SCOPED_TRACE(object.fieldName.toStdString());
        EXPECT_EQ(object.fieldName, QLatin1String(expected[i].field));
        EXPECT_EQ(object.caption, QLatin1String(expected[i].caption));
        EXPECT_EQ(object.kind, _VokObjectItem::LabelledComboBox);
        EXPECT_EQ(object.parentName, QStringLiteral("TBFilters"));
        EXPECT_EQ(object.bounds.width(), expected[i].width);
        EXPECT_EQ(object.bounds.height(), 25);
        EXPECT_GE(object.bounds.left(), 1);
        EXPECT_GE(object.bounds.top(), 1);
        ASSERT_TRUE(object.control);
        EXPECT_EQ(object.control->parentWidget(), panel);
        ASSERT_TRUE(object.combo);
        EXPECT_FALSE(object.combo->isEditable());
        EXPECT_EQ(object.combo->currentText(), QStringLiteral("All"));
        EXPECT_FALSE(object.combo->isEnabled()) << "offline";
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(object.bounds.intersects(w.FilterTool->Object(j)->bounds))
                << "overlaps " << w.FilterTool->Object(j)->fieldName.toStdString();
        lowest = std::max(lowest, object.bounds.bottom() + 1);
    }

    // The designer's notices fit the panel around its widgets.
    QCoreApplication::processEvents();
    EXPECT_GE(panel->minimumHeight(), lowest);
}
