#include "tessaly/views/geo_marker_places.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/geo_projection.h"
#include "tessaly/views/geo_overlay_draw.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

// The pixels of one marker picture, a row a word, bit c for column c: those
// it draws (alpha above 0) and those it covers (alpha 255).
struct MarkerMask
{
    std::array<std::uint32_t, GeoMarkerSize> Drawn{};
    std::array<std::uint32_t, GeoMarkerSize> Opaque{};
};
static_assert(GeoMarkerSize <= 32, "a marker row fits one word");

const std::vector<MarkerMask> &MarkerMasks()
{
    static const std::vector<MarkerMask> masks = [] {
        std::vector<MarkerMask> made;
        for (const QImage &picture : NUQ_GeoLabelImages()) {
            MarkerMask mask;
            for (int y = 0; y < GeoMarkerSize; ++y)
                for (int x = 0; x < GeoMarkerSize; ++x) {
                    const int alpha = qAlpha(picture.pixel(x, y));
                    if (alpha > 0)
                        mask.Drawn[static_cast<std::size_t>(y)] |= 1u << x;
                    if (alpha == 255)
                        mask.Opaque[static_cast<std::size_t>(y)] |= 1u << x;
                }
            made.push_back(mask);
        }
        return made;
    }();
    return masks;
}

// The pixels of the painted area that markers drawn later cover: the
// markers are looked at from the last drawn to the first, and one whose
// every drawn pixel is covered already would not show.
class MarkerCover
{
public:
    MarkerCover(int width, int height)
        : Width(width), Height(height), Words(static_cast<std::size_t>(width) / 64 + 2),
          Bits(Words * static_cast<std::size_t>(std::max(height, 0)))
    {}

    // Whether some pixel of the marker at top-left (x, y) inside the area is
    // not covered yet; then its opaque pixels are covered.
    bool Shows(const MarkerMask &mask, int x, int y)
    {
        bool shows = false;
        for (int r = 0; r < GeoMarkerSize; ++r) {
            std::uint64_t *row = RowAt(y + r);
            if (!row)
                continue;
            const auto [lo, hi, word] = Place(mask.Drawn[static_cast<std::size_t>(r)], x);
            if ((row[word] & lo) != lo || (row[word + 1] & hi) != hi) {
                shows = true;
                break;
            }
        }
        for (int r = 0; shows && r < GeoMarkerSize; ++r) {
            std::uint64_t *row = RowAt(y + r);
            if (!row)
                continue;
            const auto [lo, hi, word] = Place(mask.Opaque[static_cast<std::size_t>(r)], x);
            row[word] |= lo;
            row[word + 1] |= hi;
        }
        return shows;
    }

private:
    struct Placed
    {
        std::uint64_t Lo = 0;
        std::uint64_t Hi = 0;
        std::size_t Word = 0;
    };

    std::uint64_t *RowAt(int y)
    {
        return y >= 0 && y < Height ? Bits.data() + Words * static_cast<std::size_t>(y) : nullptr;
    }

    // A marker row at x as bits of the row words, cut to the area.
    Placed Place(std::uint32_t bits, int x) const
    {
        std::uint64_t row = bits;
        if (x < 0) {
            row = -x >= GeoMarkerSize ? 0 : row >> -x;
            x = 0;
        }
        if (x >= Width)
            return {};
        if (Width - x < 64)
            row &= (std::uint64_t{1} << (Width - x)) - 1;
        const int shift = x % 64;
        return {row << shift, shift == 0 ? 0 : row >> (64 - shift),
                static_cast<std::size_t>(x / 64)};
    }

    int Width = 0;
    int Height = 0;
    std::size_t Words = 0;
    std::vector<std::uint64_t> Bits;
};

} // namespace

void TGeoMarkerPlaces::Forget()
{
    Gathered = false;
}

std::int8_t TGeoMarkerPlaces::KeptState(std::intptr_t value)
{
    return value >= -1 && value <= 1 ? static_cast<std::int8_t>(value) : 2;
}

void TGeoMarkerPlaces::Update(const TABook &orders, const GeoProjection &projection)
{
    if (Gathered && Book == &orders && Records == orders.Count() &&
        View.SameView(projection.Descriptor()) && Factor == projection.Factor())
        return;
    Gathered = true;
    Book = &orders;
    Records = orders.Count();
    View = projection.Descriptor();
    Factor = projection.Factor();
    At.clear();
    Kind.clear();
    State.clear();
    OrderId.clear();
    Row.clear();
    ById.clear();
    Covers = {};
    Fresh = true;
    const auto records = static_cast<std::size_t>(std::max(Records, 0));
    At.reserve(records);
    Kind.reserve(records);
    State.reserve(records);
    OrderId.reserve(records);
    Row.reserve(records);
    for (int i = 0; i < Records; ++i) {
        const TABookItem &item = *orders.Item(i);
        const double longitude = item.GetNumber(GeoLongitudeSlot);
        if (longitude == 0)
            continue;
        int x = 0;
        int y = 0;
        const auto kind = item.GetValue(GeoMarkerKindSlot);
        if (!projection.GeoToScreen(longitude, item.GetNumber(GeoLatitudeSlot), true, x, y) ||
            kind < 0 || kind >= GeoHighlightOffset)
            continue;
        At.emplace_back(x, y - GeoMarkerSize);
        Kind.push_back(static_cast<std::uint8_t>(kind));
        State.push_back(KeptState(item.GetValue(GeoBlinkSlot)));
        OrderId.push_back(item.GetValue(GeoOrderIdSlot));
        Row.push_back(i);
    }
}

void TGeoMarkerPlaces::Blink(TABook &orders, const std::unordered_set<std::intptr_t> &selected,
                             bool phase, bool blinkOnly, bool kept,
                             std::vector<std::uint8_t> &pictures, std::vector<std::uint32_t> &drawn)
{
    const std::size_t count = Count();
    Selected.assign(count, 0);
    // Places gathered for this very drawing may not be drawn again: the
    // sorted ids pay off from the second drawing on.
    kept = kept && !Fresh;
    Fresh = false;
    if (!selected.empty()) {
        if (kept && ById.empty()) {
            ById.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
                ById.emplace_back(OrderId[i], static_cast<std::uint32_t>(i));
            std::sort(ById.begin(), ById.end());
        }
        if (kept) {
            // A few selected orders among many markers: one walk of the
            // sorted ids of both instead of a look-up for every marker.
            std::vector<std::intptr_t> ids(selected.begin(), selected.end());
            std::sort(ids.begin(), ids.end());
            auto at = ById.begin();
            for (const std::intptr_t id : ids) {
                while (at != ById.end() && at->first < id)
                    ++at;
                for (; at != ById.end() && at->first == id; ++at)
                    Selected[at->second] = 1;
            }
        } else {
            for (std::size_t i = 0; i < count; ++i)
                Selected[i] = selected.count(OrderId[i]) != 0 ? 1 : 0;
        }
    }
    pictures.resize(count);
    drawn.clear();
    if (!blinkOnly) {
        drawn.resize(count);
        std::iota(drawn.begin(), drawn.end(), 0u);
    }
    const std::int8_t on = phase ? 1 : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const bool isSelected = Selected[i] != 0;
        if (blinkOnly && !isSelected && State[i] == -1) {
            pictures[i] = Kind[i];
            continue;
        }
        // Only a state that changes is written: the records lie scattered,
        // these arrays do not.
        const std::int8_t state = isSelected ? on : -1;
        if (State[i] != state) {
            orders.Item(Row[i])->SetValue(GeoBlinkSlot, state);
            State[i] = state;
        }
        pictures[i] =
            static_cast<std::uint8_t>(Kind[i] + (isSelected && phase ? GeoHighlightOffset : 0));
        if (blinkOnly)
            drawn.push_back(static_cast<std::uint32_t>(i));
    }
}

TGeoMarkerPlaces::Cover &TGeoMarkerPlaces::CoverFor(const std::vector<std::uint8_t> &pictures,
                                                    QSize size)
{
    // The blink timer's drawings alternate between two sets of pictures.
    for (Cover &cover : Covers)
        if (cover.Size == size && cover.Pictures == pictures)
            return cover;
    Cover &cover = Covers[NextCover];
    NextCover = (NextCover + 1) % Covers.size();
    cover.Size = size;
    cover.Pictures = pictures;
    cover.Shown.clear();
    cover.Layer = QImage();
    cover.Asked = false;
    const std::vector<MarkerMask> &masks = MarkerMasks();
    MarkerCover covered(size.width(), size.height());
    for (std::size_t i = pictures.size(); i-- > 0;)
        if (covered.Shows(masks[pictures[i]], At[i].x(), At[i].y()))
            cover.Shown.push_back(static_cast<std::uint32_t>(i));
    std::reverse(cover.Shown.begin(), cover.Shown.end());
    return cover;
}

const std::vector<std::uint32_t> &
TGeoMarkerPlaces::Showing(const std::vector<std::uint8_t> &pictures, QSize size)
{
    return CoverFor(pictures, size).Shown;
}

const QImage *TGeoMarkerPlaces::Layer(const std::vector<std::uint8_t> &pictures, QSize size)
{
    Cover &cover = CoverFor(pictures, size);
    if (!cover.Asked) {
        cover.Asked = true;
        return nullptr;
    }
    if (cover.Layer.isNull()) {
        cover.Layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        cover.Layer.fill(Qt::transparent);
        const std::vector<QImage> &images = NUQ_GeoLabelImages();
        QPainter painter(&cover.Layer);
        for (const std::uint32_t i : cover.Shown)
            painter.drawImage(At[i], images[pictures[i]]);
    }
    return &cover.Layer;
}

bool TGeoMarkerPlaces::MarkersClearOrOpaque()
{
    static const bool clearOrOpaque = [] {
        for (const MarkerMask &mask : MarkerMasks())
            if (mask.Drawn != mask.Opaque)
                return false;
        return true;
    }();
    return clearOrOpaque;
}
