// The Used filters menu: a filter item adds a bound filter combo or removes
// it, the menu shows what the panel holds, the constructor item switches
// design mode.

#include "main_window_fixture.h"

#include "tessaly/widgets/combo_box.h"
#include "tessaly/widgets/filter_designer.h"

#include <QAction>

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
