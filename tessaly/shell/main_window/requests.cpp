// Completion and failure routing: every request the client sent ends with a
// request-done message (code 14) or a failure notice (kind 2 inside a code-15
// message). Both carry the request's number and kind; ReadRequestDone keeps
// the pending count and routes the outcome by the kind.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/string_list.h"
#include "tessaly/link/message_format.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/link/session_globals.h"
#include "tessaly/model/address_search.h"
#include "tessaly/shell/dialog_launchers.h"
#include "tessaly/views/find_address_form.h"
#include "tessaly/work/create_master_form.h"

#include <QPointer>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

void RefreshTable(const char *table)
{
    if (DataModule)
        DataModule->RefreshTable(table);
}

// The entry of the sent orders and reports queries waiting for request n: on
// success it is marked loaded (object 0), on failure it is removed, so the
// next load sends the same query again. True when there was one.
bool SettleLoadedQuery(std::int32_t n, bool success)
{
    if (!LoadedOrderQueries)
        return false;
    const int index = LoadedOrderQueries->IndexOfObject(n);
    if (index < 0)
        return false;
    if (success)
        LoadedOrderQueries->Items[static_cast<std::size_t>(index)].Object = 0;
    else
        LoadedOrderQueries->Delete(index);
    return true;
}

// Tells the open new-record dialogs that save n was refused; the one whose
// record that save published takes it back.
void TellSaveRefused(std::int32_t n)
{
    if (!ModalForms)
        return;
    std::vector<QPointer<TKT_CreateMasterFrm>> masters;
    for (int i = 0; i < ModalForms->Count(); ++i)
        if (auto *master = qobject_cast<TKT_CreateMasterFrm *>(ModalForms->Item(i)))
            masters.emplace_back(master);
    // Its message box lets events run: a dialog may close meanwhile.
    for (const QPointer<TKT_CreateMasterFrm> &master : masters)
        if (master)
            master->SaveRefused(n);
}

} // namespace

void TOrvCMainForm::ReadRequestDone(const _NetMess &message, bool success)
{
    const _MessHeader &header = message.Header;
    if (header.ClientId != CurrentUserId || header.RequestNumber == 0)
        return;
    const std::int32_t kind = header.Param;
    const std::int32_t n = header.RequestNumber;
    // Re-synchronisation queries are never counted as pending.
    if (kind != 18)
        PendingQueriesCount = std::max(PendingQueriesCount - 1, 0);

    // A page's grid loaded: its not-loaded mark goes, its table is redrawn.
    const auto pageLoaded = [&](QTableView *grid, const char *table) {
        if (success) {
            if (grid)
                grid->setMinimumWidth(0);
            RefreshTable(table);
        }
        SetSessionState(kind, false);
    };

    // A save ends like any request of its kind; a refused one is undone.
    // So is a refused delete; a served-area search that ends without its
    // answer takes its mark back, and a refused map request leaves its view
    // to be asked for again.
    const bool saveRefused = SettleSaveRequest(n, success) && !success;
    SettleDeleteRequest(n, success);
    SettleAreaSearch(n);
    SettleGeoMapRequest(n, success);

    switch (kind) {
    case 2:
        // Only while loading: a loading query's outcome arriving once the
        // session has started (a repeated one) must not start it again.
        if (LoadingStage < 1 || LoadingStage > 6)
            break;
        if (success)
            LoadNextDictionary();
        else
            CloseSession(0);
        break;
    case 4:
        pageLoaded(OwnGrid, "disp_owner");
        break;
    case 6:
        pageLoaded(StaffGrid, "disp_staff");
        break;
    case 8:
        pageLoaded(CustGrid, "disp_cust");
        break;
    case 7:
        if (SettleLoadedQuery(n, success))
            RefreshTable("disp_order");
        SetSessionState(7, false);
        break;
    case 10:
    case 15:
        NUQ_NotifyTopDialog(n, success);
        break;
    case 12:
    case 13:
        SettleLoadedQuery(n, success);
        ContinueReports(false);
        break;
    case 14:
        RefreshTable("disp_round");
        break;
    case 18:
        ProcessSyncRequests(n);
        break;
    case AddressSearchParam:
        // A refused address search is answered by nothing else: the finder
        // would wait for ever.
        if (!success && FindAddressForm)
            FindAddressForm->SearchRefused(n);
        break;
    default:
        break;
    }
    if (saveRefused)
        TellSaveRefused(n);
}

std::int32_t TOrvCMainForm::SendTripsRequest()
{
    return SendMessage(18, 100);
}
