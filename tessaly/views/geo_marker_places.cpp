#include "tessaly/views/geo_marker_places.h"

#include "tessaly/cache/record_book.h"
#include "tessaly/model/geo_overlay_model.h"
#include "tessaly/model/geo_projection.h"
#include "tessaly/views/geo_overlay_draw.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <bit>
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
// every drawn pixel is covered already would not show. A bit a pixel, with a
// margin all round that counts as covered, in columns 64 pixels wide: the
// rows of one column follow one another, so that a marker, wherever it lies,
// is in two short runs of words.
class MarkerCover
{
public:
    MarkerCover(int width, int height)
        : Width(std::max(width, 0)), Height(std::max(height, 0)),
          Rows(static_cast<std::size_t>(Height + 2 * GeoMarkerSize)),
          Bits(Rows * (static_cast<std::size_t>(Width + 2 * Margin) / 64 + 2), ~std::uint64_t{0})
    {
        std::vector<std::uint64_t> area(Bits.size() / Rows, ~std::uint64_t{0});
        for (int x = 0; x < Width; ++x) {
            const auto bit = static_cast<std::size_t>(x + Margin);
            area[bit / 64] &= ~(std::uint64_t{1} << (bit % 64));
        }
        for (std::size_t word = 0; word < area.size(); ++word)
            std::fill_n(ColumnAt(word), Height, area[word]);
    }

    // Whether some drawn pixel of the marker at top-left (x, y) inside the
    // area is not covered yet; then its opaque pixels are covered, and
    // `part` is the smallest rectangle of the marker's picture round those
    // pixels.
    bool Shows(const MarkerMask &mask, int x, int y, QRect &part)
    {
        if (x <= -GeoMarkerSize || x >= Width || y <= -GeoMarkerSize || y >= Height)
            return false;
        const auto bit = static_cast<std::size_t>(x + Margin);
        const std::size_t shift = bit % 64;
        std::uint64_t *const left = ColumnAt(bit / 64) + y;
        std::uint64_t *const right = left + Rows;
        // The bits under row r of the marker; (w << 1) << (63 - shift) is
        // w << (64 - shift) without a shift by 64.
        const auto open = [&](std::size_t r) {
            const std::uint64_t covered = (left[r] >> shift) | ((right[r] << 1) << (63 - shift));
            return mask.Drawn[r] & ~static_cast<std::uint32_t>(covered);
        };
        std::uint32_t columns = 0;
        for (std::size_t r = 0; r < GeoMarkerSize; ++r)
            columns |= open(r);
        if (columns == 0)
            return false;
        int top = 0;
        while (open(static_cast<std::size_t>(top)) == 0)
            ++top;
        int bottom = GeoMarkerSize - 1;
        while (open(static_cast<std::size_t>(bottom)) == 0)
            --bottom;
        for (std::size_t r = 0; r < GeoMarkerSize; ++r) {
            const std::uint64_t opaque = mask.Opaque[r];
            left[r] |= opaque << shift;
            right[r] |= (opaque >> 1) >> (63 - shift);
        }
        const int first = std::countr_zero(columns);
        part = QRect(first, top, std::bit_width(columns) - first, bottom - top + 1);
        return true;
    }

private:
    // Columns of margin left of the area; a marker row fits in them.
    static constexpr int Margin = 32;
    static_assert(GeoMarkerSize <= Margin);

    // Column `word` from the area's row 0 on; a margin of GeoMarkerSize rows
    // lies above and below.
    std::uint64_t *ColumnAt(std::size_t word)
    {
        return Bits.data() + Rows * word + static_cast<std::size_t>(GeoMarkerSize);
    }

    int Width = 0;
    int Height = 0;
    std::size_t Rows = 0; // of a column, with the margins
    std::vector<std::uint64_t> Bits;
};

// Asks the cache for where slot `slot` of `cells` lies, or would lie: a
// record may have fewer slots, and a prefetch reads nothing.
template <typename T>
void PrefetchSlot(const std::vector<T> &cells, int slot)
{
    const auto at = reinterpret_cast<std::uintptr_t>(cells.data()) +
                    static_cast<std::uintptr_t>(slot) * sizeof(T);
    __builtin_prefetch(reinterpret_cast<const void *>(at));
}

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
    ById.clear();
    // Forgotten, keeping the room of their lists for the next answers.
    for (Cover &cover : Covers) {
        cover.Size = QSize();
        cover.Pictures.clear();
        cover.Markers.clear();
        cover.Layer = QImage();
        cover.Asked = false;
    }
    Fresh = true;
    const auto records = static_cast<std::size_t>(std::max(Records, 0));
    // Room for every record, cut to the markers found at the end.
    At.resize(records);
    Kind.resize(records);
    State.resize(records);
    OrderId.resize(records);
    Row.resize(records);
    const std::vector<void *> &items = orders.List();
    const auto item = [&items](int i) {
        return static_cast<const TABookItem *>(items[static_cast<std::size_t>(i)]);
    };
    // The records lie scattered over the heap: each is asked for a few
    // records ahead of its turn, its slots a little later.
    constexpr int RecordAhead = 16;
    constexpr int SlotsAhead = 8;
    for (int i = 0; i < std::min(Records, RecordAhead); ++i)
        __builtin_prefetch(item(i));
    const GeoProjection::ClippedPlacer place(projection);
    std::size_t found = 0;
    for (int i = 0; i < Records; ++i) {
        if (i + RecordAhead < Records)
            __builtin_prefetch(item(i + RecordAhead));
        if (i + SlotsAhead < Records) {
            const TABookItem &later = *item(i + SlotsAhead);
            PrefetchSlot(later.Numbers, GeoLatitudeSlot);
            PrefetchSlot(later.Values, GeoOrderIdSlot);
            PrefetchSlot(later.Values, GeoMarkerKindSlot);
        }
        const TABookItem &record = *item(i);
        const double longitude = record.GetNumber(GeoLongitudeSlot);
        if (longitude == 0)
            continue;
        int x = 0;
        int y = 0;
        const auto kind = record.GetValue(GeoMarkerKindSlot);
        if (!place(longitude, record.GetNumber(GeoLatitudeSlot), x, y) || kind < 0 ||
            kind >= GeoHighlightOffset)
            continue;
        At[found] = QPoint(x, y - GeoMarkerSize);
        Kind[found] = static_cast<std::uint8_t>(kind);
        State[found] = KeptState(record.GetValue(GeoBlinkSlot));
        OrderId[found] = record.GetValue(GeoOrderIdSlot);
        Row[found] = i;
        ++found;
    }
    At.resize(found);
    Kind.resize(found);
    State.resize(found);
    OrderId.resize(found);
    Row.resize(found);
}

bool TGeoMarkerPlaces::MarkSelectedByBits(const std::unordered_set<std::intptr_t> &selected)
{
    const auto [low, high] = std::minmax_element(selected.begin(), selected.end());
    // The width of the ids' range, taken without overflow.
    const std::uintptr_t range =
        static_cast<std::uintptr_t>(*high) - static_cast<std::uintptr_t>(*low);
    if (range / 64 >= Count() + selected.size())
        return false;
    std::vector<std::uint64_t> bits(range / 64 + 1);
    for (const std::intptr_t id : selected) {
        const std::uintptr_t bit =
            static_cast<std::uintptr_t>(id) - static_cast<std::uintptr_t>(*low);
        bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    for (std::size_t i = 0; i < Count(); ++i) {
        const std::uintptr_t bit =
            static_cast<std::uintptr_t>(OrderId[i]) - static_cast<std::uintptr_t>(*low);
        Selected[i] = bit <= range && (bits[bit / 64] >> (bit % 64) & 1) != 0 ? 1 : 0;
    }
    return true;
}

void TGeoMarkerPlaces::WriteChangedStates(TABook &orders) const
{
    // Each record is asked for a few writes ahead of its turn, its slots a
    // little later.
    constexpr std::size_t RecordAhead = 16;
    constexpr std::size_t SlotsAhead = 8;
    const auto record = [&](std::size_t k) { return orders.Item(Row[Changed[k]]); };
    const std::size_t count = Changed.size();
    for (std::size_t k = 0; k < count; ++k) {
        if (k + RecordAhead < count)
            __builtin_prefetch(record(k + RecordAhead));
        if (k + SlotsAhead < count)
            PrefetchSlot(record(k + SlotsAhead)->Values, GeoBlinkSlot);
        record(k)->SetValue(GeoBlinkSlot, State[Changed[k]]);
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
        } else if (!MarkSelectedByBits(selected)) {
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
    Changed.clear();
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
            State[i] = state;
            Changed.push_back(static_cast<std::uint32_t>(i));
        }
        pictures[i] =
            static_cast<std::uint8_t>(Kind[i] + (isSelected && phase ? GeoHighlightOffset : 0));
        if (blinkOnly)
            drawn.push_back(static_cast<std::uint32_t>(i));
    }
    // A blink step draws the selected orders over what the page shows: a
    // whole drawing leaves them on top too, or one under later orders would
    // never be seen to blink.
    if (!blinkOnly && !selected.empty())
        std::stable_partition(drawn.begin(), drawn.end(),
                              [this](std::uint32_t i) { return Selected[i] == 0; });
    WriteChangedStates(orders);
}

TGeoMarkerPlaces::Cover &TGeoMarkerPlaces::CoverFor(const std::vector<std::uint8_t> &pictures,
                                                    QSize size)
{
    // The blink timer's drawings alternate between two sets of pictures.
    for (Cover &cover : Covers)
        if (cover.Size == size && cover.Pictures == pictures && cover.Selected == Selected)
            return cover;
    Cover &cover = Covers[NextCover];
    NextCover = (NextCover + 1) % Covers.size();
    cover.Size = size;
    cover.Pictures = pictures;
    cover.Selected = Selected;
    cover.Markers.clear();
    cover.Layer = QImage();
    cover.Asked = false;
    // In the order of the list, the selected orders last (as Blink leaves
    // them for a whole drawing).
    std::vector<std::uint32_t> order(pictures.size());
    std::iota(order.begin(), order.end(), 0u);
    if (std::find(Selected.begin(), Selected.end(), 1) != Selected.end())
        std::stable_partition(order.begin(), order.end(),
                              [this](std::uint32_t i) { return Selected[i] == 0; });
    const std::vector<MarkerMask> &masks = MarkerMasks();
    MarkerCover covered(size.width(), size.height());
    QRect part;
    for (std::size_t k = order.size(); k-- > 0;) {
        const std::uint32_t i = order[k];
        if (covered.Shows(masks[pictures[i]], At[i].x(), At[i].y(), part))
            cover.Markers.push_back({i, part});
    }
    std::reverse(cover.Markers.begin(), cover.Markers.end());
    return cover;
}

const std::vector<TGeoMarkerPlaces::Shown> &
TGeoMarkerPlaces::Showing(const std::vector<std::uint8_t> &pictures, QSize size)
{
    return CoverFor(pictures, size).Markers;
}

void TGeoMarkerPlaces::Draw(QPainter &painter, const Shown &shown,
                            const std::vector<std::uint8_t> &pictures) const
{
    painter.drawImage(At[shown.Marker] + shown.Part.topLeft(),
                      NUQ_GeoLabelImages()[pictures[shown.Marker]], shown.Part);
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
        QPainter painter(&cover.Layer);
        for (const Shown &shown : cover.Markers)
            Draw(painter, shown, pictures);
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
