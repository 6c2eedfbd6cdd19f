/*
 * Defines the process-wide values the header declares: the order and staff vocabulary, the SQL
 * load texts built from it, the lightened button colour, the owned global objects, the session
 * values and the companion pointers. Each query text is built by joining constants defined above
 * it in this same file, so the texts depend on top-to-bottom initialisation within the file.
 * AInitGlobalVars creates the owned objects and AFreeGlobalVars destroys them; a GlobalVarsUnit
 * defined last calls the first during static initialisation and the second at exit. The skin
 * control is not created here: ASetSkinControl installs it with a deleter, and AFreeGlobalVars
 * destroys it through that deleter.
 */
#include "tessaly/link/global_vars.h"

#include "tessaly/link/access_rights.h"
#include "tessaly/link/drag_beginer.h"
#include "tessaly/link/find_module.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/link/sync_requests.h"

// ---- Vocabulary and cache queries (defined in dependency order) -----------

const std::string OrderStatusOrdered = "Ordered";
const std::string OrderStatusHold = "Hold";
const std::string OrderStatusScheduled = "Scheduled";
const std::string OrderStatusCompleted = "Completed";
const std::string OrderStatusDeleted = "Deleted";
const std::string OrderStatusUnknown = "Unknown";
const std::string StaffTypeDelivery = "Delivery";
const std::string StaffTypeSales = "Sales";
// Starts with a space and " and", so it appends straight after any closing condition; a row passes
// when block_user is '0' or NULL.
const std::string BlockUserFilter = " and ( block_user='0' or block_user is null )";

// Only rows whose status is one of the five listed loads at all; any other status value never
// reaches the client through these texts.
const std::string OrdersBaseQuery =
    "select * from disp_order where order_id is not null and order_id<>'0' and (status='" +
    OrderStatusOrdered + "' or status='" + OrderStatusHold + "' or status='" +
    OrderStatusScheduled + "' or status='" + OrderStatusCompleted + "' or status='" +
    OrderStatusDeleted + "')";
// The base already admits Deleted, so this narrows the set to Ordered, Hold, Scheduled and
// Completed.
const std::string AllActiveOrdersQuery =
    OrdersBaseQuery + BlockUserFilter + " and status<>'" + OrderStatusDeleted + "'";
const std::string DeletedOrdersQuery =
    OrdersBaseQuery + BlockUserFilter + " and status='" + OrderStatusDeleted + "'";

const std::string ItemsBaseQuery = "select * from disp_item where item_id is not null";
const std::string ItemsLoadQuery = ItemsBaseQuery + BlockUserFilter;

// Keeps staff with a non-empty name whose xtype is exactly Sales or Delivery.
const std::string StaffBaseQuery = "select * from disp_staff where name<>'' and name is not null "
                                   "and ( xtype='" +
                                   StaffTypeSales + "' or xtype='" + StaffTypeDelivery + "')";
const std::string StaffLoadQuery = StaffBaseQuery + BlockUserFilter;

const std::string CustomersBaseQuery = "select * from disp_cust where ( (name<>'' and name is "
                                       "not null) or (company<>'' and company is not null) )";
const std::string CustomersLoadQuery = CustomersBaseQuery + BlockUserFilter;

const std::string OwnersBaseQuery = "select * from disp_owner where ( ( name<>'' and name is not "
                                    "null) or (company<>'' and company is not null) )";
const std::string OwnersLoadQuery = OwnersBaseQuery + BlockUserFilter;

const std::string AreasBaseQuery = "select area_id,name,country,state,frlon,frlat,tolon,tolat "
                                   "from disp_area where area_id <> '0' and area_id is not NULL";
const std::string AreasLoadQuery = AreasBaseQuery + BlockUserFilter;

// The EXISTS clauses drop service rows whose staff or area row no longer exists.
const std::string ServiceBaseQuery =
    "select serv_id,area_id,staff_id,timemasklo,timemaskhi from disp_serv where serv_id IS NOT "
    "NULL and area_id IS NOT NULL and staff_id IS NOT NULL and serv_id<>'0' and area_id<>'0' and "
    "staff_id<>'0' AND EXISTS ( select staff_id from disp_staff  where "
    "disp_staff.staff_id=disp_serv.staff_id) AND EXISTS ( select area_id from disp_area  where "
    "disp_area.area_id=disp_serv.area_id )";
const std::string ServiceLoadQuery = ServiceBaseQuery + BlockUserFilter;

// A time row loads only when a service row exists for the same staff_id and area_id pair.
const std::string TimeBaseQuery =
    "select time_id,area_id,staff_id,wdate,timemasklo,timemaskhi from disp_time where time_id IS "
    "NOT NULL and area_id IS NOT NULL and staff_id IS NOT NULL and time_id<>'0' and area_id<>'0' "
    "and staff_id<>'0' AND EXISTS (select staff_id,area_id from disp_serv where  "
    "disp_serv.staff_id=disp_time.staff_id AND disp_serv.area_id=disp_time.area_id ) ";
const std::string TimeLoadQuery = TimeBaseQuery + BlockUserFilter;

// ---- Colours ---------------------------------------------------------------

std::uint32_t ALightenColor(std::uint32_t rgb)
{
    // Moves a channel halfway to 255 with integer division: 0xF0 (240) gives 240 + 15/2 = 247
    // (0xF7), so the default face 0xFFF0F0F0 becomes 0xFFF7F7F7.
    const auto lighten = [](std::uint32_t c) { return c + (255 - c) / 2; };
    const std::uint32_t r = lighten((rgb >> 16) & 0xFF);
    const std::uint32_t g = lighten((rgb >> 8) & 0xFF);
    const std::uint32_t b = lighten(rgb & 0xFF);
    // The alpha byte of the input is dropped and always set to 0xFF.
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The usual desktop button face until the shell reports its palette's.
std::uint32_t ButtonFaceLightColor = ALightenColor(0xFFF0F0F0u);

void ASetButtonFaceColor(std::uint32_t rgb)
{
    // Black (0x000000) gives 0 + 255/2 = 127 per channel, so 0xFF7F7F7F.
    ButtonFaceLightColor = ALightenColor(rgb);
}

// ---- Global objects, session values, companion pointers --------------------

TNUQ_DragBeginer *DragBeginer = nullptr;
// Null initialisers are constant initialisation, so these are already null before the
// GlobalVarsUnit constructor runs.
TKT_FindModule *FindModule = nullptr;
QList<QObject *> *FocusFrameControls = nullptr;
AStringList *StaffNames = nullptr;
AStringList *AreaNames = nullptr;
AStringList *CustomerNames = nullptr;
AStringList *OwnerNames = nullptr;
AStringList *LoadedOrderQueries = nullptr;
AStringList *StatusNames = nullptr;
AClassesList<TKT_SyncRequest> *SyncRequests = nullptr;
TKT_ModalForms *ModalForms = nullptr;
TNUQSkinControl *SkinControl = nullptr;
NUQ_Access_impl *AccessRights = nullptr;

double WorkingDate = 0.0;
// Defined above TheGlobalVarsUnit, so constructed before AInitGlobalVars clears them.
std::string CacheAliasName;
std::string CacheDirectory;
QObject *FocusFrameControl = nullptr;

// Neither AInitGlobalVars nor AFreeGlobalVars touches these; they keep whatever their owners last
// set.
TOrvCMainForm *MainFormInstance = nullptr;
ASDMModule *DataModule = nullptr;
TCustomPrintMaster *PrintMaster = nullptr;
TOrvCReportsFrm *ReportsForm = nullptr;
TFindAddrForm *FindAddressForm = nullptr;
TErrOrvCForm *NotificationsWindow = nullptr;
TErrOrvCForm *TripInfoWindow = nullptr;

namespace {

// Guards both AInitGlobalVars and AFreeGlobalVars, making a second call of either a no-op.
bool GlobalsCreated = false;
// The destroyer for SkinControl, stored by ASetSkinControl alongside it.
void (*SkinControlDeleter)(TNUQSkinControl *) = nullptr;

// Deletes and nulls the global through the reference, so after freeing every owned pointer reads
// null; a pointer already null is deleted harmlessly.
template <class T>
void DestroyGlobal(T *&object)
{
    delete object;
    object = nullptr;
}

// Runs the initialisation before main and the finalisation after it, for the
// program and for every test executable alike.
struct GlobalVarsUnit
{
    // Runs during dynamic initialisation of this file; because the instance is defined last, every
    // global above it is initialised by then.
    GlobalVarsUnit() { AInitGlobalVars(); }
    // At exit; when the program already called AFreeGlobalVars, the guard turns this into a no-op.
    ~GlobalVarsUnit() { AFreeGlobalVars(); }
    GlobalVarsUnit(const GlobalVarsUnit &) = delete;
    GlobalVarsUnit &operator=(const GlobalVarsUnit &) = delete;
};

} // namespace

void AInitGlobalVars()
{
    if (GlobalsCreated)
        return;
    GlobalsCreated = true;
    // The session values are reset each time the objects are created, not on repeated calls.
    CacheAliasName.clear();
    CacheDirectory.clear();
    WorkingDate = 0.0;

    DragBeginer = new TNUQ_DragBeginer;
    FindModule = new TKT_FindModule;
    FocusFrameControls = new QList<QObject *>;
    StaffNames = new AStringList;
    AreaNames = new AStringList;
    CustomerNames = new AStringList;
    OwnerNames = new AStringList;
    LoadedOrderQueries = new AStringList;
    StatusNames = new AStringList;
    SyncRequests = new AClassesList<TKT_SyncRequest>;
    ModalForms = new TKT_ModalForms;
    // SkinControl comes from the shell (ASetSkinControl).
    AccessRights = new NUQ_Access_impl;
}

void AFreeGlobalVars()
{
    if (!GlobalsCreated)
        return;
    GlobalsCreated = false;
    DestroyGlobal(DragBeginer);
    DestroyGlobal(FindModule);
    DestroyGlobal(FocusFrameControls);
    DestroyGlobal(StaffNames);
    DestroyGlobal(AreaNames);
    DestroyGlobal(CustomerNames);
    DestroyGlobal(OwnerNames);
    DestroyGlobal(LoadedOrderQueries);
    DestroyGlobal(StatusNames);
    DestroyGlobal(SyncRequests); // the list's destructor empties its events first
    DestroyGlobal(ModalForms);
    // The skin control is destroyed only when both it and its deleter are set; otherwise it is
    // just forgotten.
    if (SkinControl && SkinControlDeleter)
        SkinControlDeleter(SkinControl);
    // Cleared either way, so a later ASetSkinControl starts with no previous control to destroy.
    SkinControl = nullptr;
    SkinControlDeleter = nullptr;
    DestroyGlobal(AccessRights);
}

void ASetSkinControl(TNUQSkinControl *control, void (*deleter)(TNUQSkinControl *))
{
    // Handing over the same pointer again only replaces its deleter; passing null destroys the
    // current control and leaves none.
    if (SkinControl && SkinControlDeleter && SkinControl != control)
        SkinControlDeleter(SkinControl);
    SkinControl = control;
    SkinControlDeleter = deleter;
}

namespace {
// Defined after every global of this file so that it is initialised last.
const GlobalVarsUnit TheGlobalVarsUnit;
} // namespace
