#pragma once
// The client's process-wide state: the order vocabulary, the SQL texts with
// which the server's tables are loaded and re-queried, the build switches,
// the long-lived global objects, the id-to-name lists, the session values and
// the pointers through which free functions reach the main window and its
// companions. Main thread only (RequestIdGenerator carries its own lock).
//
// Lifetime: the texts are constants. The global objects are created by
// AInitGlobalVars, which runs during static initialisation (before main) and
// may be called again harmlessly; AFreeGlobalVars destroys them. The program
// calls AFreeGlobalVars after its event loop, while the application object
// still lives (ModalForms may still hold dialogs); otherwise it runs at exit.
// Between the two every object pointer below is non-null, except the ones
// marked as set by their owners.

#include "tessaly/link/link_globals.h"
#include "tessaly/link/name_list.h"

#include <QList>

#include <cstdint>
#include <string>

class QObject;
class ASDMModule;
class NUQ_Access_impl;
class TCustomPrintMaster;
class TErrOrvCForm;
class TFindAddrForm;
class TKT_FindModule;
class TKT_ModalForms;
class TNUQ_DragBeginer;
class TNUQSkinControl;
class TOrvCMainForm;
class TOrvCReportsFrm;
struct TKT_SyncRequest;
template <class T>
class AClassesList;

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

// ---- Global objects (owned here; see the lifetime note above) -------------

extern TNUQ_DragBeginer *DragBeginer;
extern TKT_FindModule *FindModule;
extern QList<QObject *> *FocusFrameControls; // controls drawing a focus frame, not owned
extern AStringList *StaffNames;              // object: staff_id
extern AStringList *AreaNames;               // object: area_id
extern AStringList *CustomerNames;           // object: cust_id
extern AStringList *OwnerNames;              // object: own_id
extern AStringList *LoadedOrderQueries;      // object: pending request number, 0 once done
extern AStringList *StatusNames;             // object: the status colour
extern AClassesList<TKT_SyncRequest> *SyncRequests;
extern TKT_ModalForms *ModalForms;
// Skins belong to the widget layer: the shell creates the instance and hands
// it over with ASetSkinControl; null until then, destroyed by AFreeGlobalVars.
extern TNUQSkinControl *SkinControl;
extern NUQ_Access_impl *AccessRights;

// ---- Session values --------------------------------------------------------

extern double WorkingDate;         // days since 1899-12-30; 0 until connecting
extern std::string CacheAliasName; // the cache's database alias
extern std::string CacheDirectory; // the cache directory
extern QObject *FocusFrameControl; // the listed control that last got the focus

// ---- Companion pointers, set by their owners; null until then -------------

extern TOrvCMainForm *MainFormInstance;
extern ASDMModule *DataModule;
extern TCustomPrintMaster *PrintMaster;
extern TOrvCReportsFrm *ReportsForm;
extern TFindAddrForm *FindAddressForm;
extern TErrOrvCForm *NotificationsWindow;
extern TErrOrvCForm *TripInfoWindow;

// ---- Lifetime --------------------------------------------------------------

// Creates the global objects in their order; does nothing when they exist.
void AInitGlobalVars();
// Destroys the global objects in the order of their creation; does nothing
// when they do not exist. Call it while the application object still lives.
void AFreeGlobalVars();
// Hands the shell's skin control over to the global objects, which own and
// destroy it (a previous one is destroyed). The deleter is given by the shell
// because this layer does not know the class.
void ASetSkinControl(TNUQSkinControl *control, void (*deleter)(TNUQSkinControl *));
