// A work dialog opens at the centre of the screen at its own size, not at
// the place the plain dialog base would have taken.
#include "support/local_cache_fixture.h"
#include "tessaly/work/auto_find_form.h"
#include "tessaly/work/create_master_form.h"
#include "tessaly/work/items_form.h"
#include "tessaly/work/optimize_form.h"

#include <QGuiApplication>
#include <QScreen>

#include <functional>
#include <memory>

namespace {

class DialogPlacementTest : public LocalCacheFixture
{};

TEST_F(DialogPlacementTest, WorkDialogsOpenCentredAtTheirOwnSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct
    {
        const char *name;
        std::function<QWidget *()> make;
    } cases[] = {
        {"create master", [] { return new TKT_CreateMasterFrm(nullptr); }},
        {"items editor", [] { return new TKT_ItemsForm(nullptr); }},
        {"fast find", [] { return new TKT_AutoFindForm(nullptr); }},
        {"optimisation", [] { return new TKT_OptimizeForm(nullptr); }},
    };
    for (const auto &c : cases) {
        std::unique_ptr<QWidget> form(c.make());
        EXPECT_EQ(form->pos(), QPoint(screen.left() + screen.width() / 2 - form->width() / 2,
                                      screen.top() + screen.height() / 2 - form->height() / 2))
            << c.name << " " << form->width() << "x" << form->height();
    }
}

} // namespace
