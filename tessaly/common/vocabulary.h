#pragma once
// The client's vocabulary: order statuses and personnel types, the SQL texts
// with which the server's tables are loaded and re-queried, the colours and
// cursor numbers shared by the views, and the build switches. Constants,
// except the button face colour (main thread only).

#include <cstdint>
#include <string>

// ---- Vocabulary ------------------------------------------------------------

extern const std::string OrderStatusOrdered;   // "Ordered"
extern const std::string OrderStatusHold;      // "Hold"
extern const std::string OrderStatusScheduled; // "Scheduled"
extern const std::string OrderStatusCompleted; // "Completed"
extern const std::string OrderStatusDeleted;   // "Deleted"
extern const std::string OrderStatusUnknown;   // "Unknown": no status or id applies
extern const std::string StaffTypeDelivery;    // "Delivery": xtype of personnel and orders
extern const std::string StaffTypeSales;       // "Sales"
extern const std::string BlockUserFilter;      // appended to every load text

// ---- Cache queries: per server table a base text and a load text ----------
// Used unchanged, double spaces and trailing blanks included.

extern const std::string OrdersBaseQuery;
extern const std::string AllActiveOrdersQuery;
extern const std::string DeletedOrdersQuery;
extern const std::string ItemsBaseQuery;
extern const std::string ItemsLoadQuery;
extern const std::string StaffBaseQuery;
extern const std::string StaffLoadQuery;
extern const std::string CustomersBaseQuery;
extern const std::string CustomersLoadQuery;
extern const std::string OwnersBaseQuery;
extern const std::string OwnersLoadQuery;
extern const std::string AreasBaseQuery;
extern const std::string AreasLoadQuery;
extern const std::string ServiceBaseQuery;
extern const std::string ServiceLoadQuery;
extern const std::string TimeBaseQuery;
extern const std::string TimeLoadQuery;

// ---- Colours and cursors ---------------------------------------------------

// The button face lightened halfway towards white, as 0xAARRGGBB. Computed
// from a default face at start; the shell recomputes it from its palette
// through ASetButtonFaceColor. Paints the title of a grid's sort column.
extern std::uint32_t ButtonFaceLightColor;
// Each of red, green and blue moved halfway to 255, rounding down.
std::uint32_t ALightenColor(std::uint32_t rgb);
void ASetButtonFaceColor(std::uint32_t rgb);

// Cursor numbers of the map tools' cursors.
inline constexpr std::int16_t crZoomIn = 10;
inline constexpr std::int16_t crZoomOut = 11;
inline constexpr std::int16_t crPageHand = 12;
inline constexpr std::int16_t crGeoFrame = 13;
inline constexpr std::int16_t crGeoCenter = 14;

// ---- Build switches --------------------------------------------------------

// The owners (vendors) and customers dictionaries are off in this build.
inline constexpr bool NUQ_USE_OWNERS = false;
inline constexpr bool NUQ_USE_CUSTOMERS = false;
// The most work dialogs open at once.
inline constexpr std::int32_t NUQ_MAX_DIALOGS_COUNT = 5;
