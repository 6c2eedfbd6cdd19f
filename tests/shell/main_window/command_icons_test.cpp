// The commands and page tabs of the main window show the pictures of the
// small toolbar image list at their indexes.

#include "main_window_fixture.h"

#include "tessaly/widgets/image_lists.h"

#include <QAction>
#include <QTabWidget>

namespace {

QImage Picture(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST_F(MainWindowTest, CommandsAndPagesShowTheirSmallImages)
{
    TOrvCMainForm &w = Build();
    const ImageList &small = NUQ_GetSmallImages();
    const std::pair<const char *, int> commands[] = {
        {"mmBegin", 4}, {"mmClose", 17}, {"mmZoomIn", 24}, {"mmFindItem", 52}, {"mmTripMap", 54}};
    for (const auto &[name, index] : commands) {
        SCOPED_TRACE(name);
        QAction *action = w.Command(name);
        ASSERT_TRUE(action);
        EXPECT_EQ(Picture(action->icon()), small.Image(index));
    }
    EXPECT_EQ(Picture(w.OrdMapPages->tabIcon(w.OrdMapPages->indexOf(w.StaffPage))),
              small.Image(35));
    EXPECT_TRUE(w.Command("mmAbout")->icon().isNull()) << "a command without a picture";
}
