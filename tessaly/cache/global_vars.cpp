/*
 * Defines the process-wide globals and manages the lifetime of the objects behind them. A
 * file-scope GlobalVarsUnit calls AInitGlobalVars during static initialisation and AFreeGlobalVars
 * at exit. The GlobalsCreated flag makes both calls idempotent, so after the program's own earlier
 * AFreeGlobalVars the exit-time call has nothing left to do. The skin control is the one owned
 * object not created here: ASetSkinControl stores it together with a deleter, and AFreeGlobalVars
 * calls that deleter.
 */
#include "tessaly/cache/global_vars.h"

#include "tessaly/link/access_rights.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/model/drag_beginer.h"
#include "tessaly/model/find_module.h"

// ---- Global objects, session values, companion pointers --------------------

TNUQ_DragBeginer *DragBeginer = nullptr;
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
std::string CacheAliasName;
std::string CacheDirectory;
QObject *FocusFrameControl = nullptr;

TOrvCMainForm *MainFormInstance = nullptr;
ASDMModule *DataModule = nullptr;
TCustomPrintMaster *PrintMaster = nullptr;
TOrvCReportsFrm *ReportsForm = nullptr;
TFindAddrForm *FindAddressForm = nullptr;
TErrOrvCForm *NotificationsWindow = nullptr;
TErrOrvCForm *TripInfoWindow = nullptr;

namespace {

bool GlobalsCreated = false;
// Kept beside SkinControl because this file only declares that type and cannot delete it; while it
// is null the skin control is never destroyed here.
void (*SkinControlDeleter)(TNUQSkinControl *) = nullptr;

// Nulls the pointer after deleting, so code that reaches a global after AFreeGlobalVars finds null
// rather than a dangling pointer.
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
    GlobalVarsUnit() { AInitGlobalVars(); }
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
    // Cleared first, so the exit-time call from GlobalVarsUnit returns at once after an explicit
    // call.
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
    // The control is destroyed only when a deleter came with it; both pointers are nulled either
    // way, so a later ASetSkinControl starts afresh.
    if (SkinControl && SkinControlDeleter)
        SkinControlDeleter(SkinControl);
    SkinControl = nullptr;
    SkinControlDeleter = nullptr;
    DestroyGlobal(AccessRights);
}

void ASetSkinControl(TNUQSkinControl *control, void (*deleter)(TNUQSkinControl *))
{
    // The old control is destroyed only when it differs from the new one. Passing the same pointer
    // again just replaces its deleter, and passing null destroys the old control and leaves none.
    if (SkinControl && SkinControlDeleter && SkinControl != control)
        SkinControlDeleter(SkinControl);
    SkinControl = control;
    SkinControlDeleter = deleter;
}

namespace {
// Defined after every global of this file so that it is initialised last.
const GlobalVarsUnit TheGlobalVarsUnit;
} // namespace
