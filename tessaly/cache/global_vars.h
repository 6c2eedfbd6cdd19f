#pragma once
// The client's process-wide state (its vocabulary is in
// tessaly/common/vocabulary.h, included here for the callers' sake): the
// long-lived global objects, the id-to-name lists, the session values and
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

#include "tessaly/common/string_list.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/session_globals.h"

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
