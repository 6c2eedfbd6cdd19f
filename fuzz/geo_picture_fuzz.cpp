// A map picture of a code-107 reply as the main window shows and prints it:
// whatever the bytes, nothing crashes, and what is shown or printed is at
// most 8,192 pixels a side (a picture beyond that, or unreadable, leaves the
// page empty and is reported).
//
// Input: the picture bytes of one view.
#include "fuzz_check.h"
#include "main_window_app.h"

#include "tessaly/cache/global_vars.h"
#include "tessaly/model/geo_maps_list.h"
#include "tessaly/widgets/message_list_window.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <cstdint>
#include <memory>

namespace {

constexpr int MaxSide = 8192;

bool WithinLimit(QSize size)
{
    return size.width() <= MaxSide && size.height() <= MaxSide;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    TOrvCMainForm &w = fuzz::MainWindow();
    auto view = std::make_unique<OrvCGeoMapItem>();
    view->Descriptor.Kind = 1;
    view->Descriptor.Width = 1256;
    view->Descriptor.Height = 1004;
    view->Descriptor.Scale = 1000;
    view->Descriptor.Longitude = -97.0;
    view->Descriptor.Latitude = 35.0;
    // A deep copy: the picture owns exactly the input's bytes.
    view->Picture = QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    fuzz::Reports().clear();
    w.GeoMapToScreen(view.get());
    const QPixmap shown = w.GeoImage->pixmap();
    FUZZ_CHECK(WithinLimit(shown.size()), "a picture shown is within the side limit");
    FUZZ_CHECK(!shown.isNull() || !fuzz::Reports().empty() || size == 0,
               "a picture not shown is reported");
    FUZZ_CHECK(!shown.isNull() || size == 0 || NotificationsWindow,
               "the user is told of a picture not shown");

    const std::unique_ptr<QImage> printed(w.GetGeoMapBitmap());
    FUZZ_CHECK(!printed || WithinLimit(printed->size()), "a picture printed is within the limit");
    FUZZ_CHECK(shown.isNull() || (printed && printed->size() == shown.size()),
               "the picture printed is the one shown");
    w.GeoMapToScreen(nullptr);
    // The list the user is told in grows with every refused picture: it
    // starts again now and then (making the window anew each run would be
    // most of the run's time).
    static int runs = 0;
    if (++runs % 1000 == 0)
        delete NotificationsWindow;
    return 0;
}
