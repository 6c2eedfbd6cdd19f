// Served-area searches: each record waits marked in the cache (area_id
// -(old) - 100) while the server looks for its served area; the answer
// overwrites the mark. A search that ends without an answer (failure notice,
// not-found notice, unsendable request) has its mark taken back, and the
// marks of all searches go when the server's geographic part fails or the
// user stops.

#include "tessaly/shell/main_window.h"

#include "platform/client_socket.h"
#include "platform/local_table.h"
#include "tessaly/cache/area_search.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/message_format.h"
#include "tessaly/widgets/access_check.h"

namespace {

constexpr std::int32_t AreaSearchCode = 101;

// The fields a search writes: the area and the coordinates.
std::string SearchedFields(const std::string &table)
{
    return table == "disp_order" ? "area_id,longitude,latitude"
                                 : "area_id,homelon,homelat,homelon2,homelat2";
}

} // namespace

int TOrvCMainForm::RequestAreaSearch(TABook *book, int kind)
{
    if (!ClntSocket || !ClntSocket->Active() || !book || book->Count() == 0)
        return 0;
    std::int32_t last = 0;
    try {
        const std::string table = book->TableName;
        // The answer will change these fields: without the right to change
        // them nothing is marked or asked.
        if (!NUQ_CheckFieldsAccess(table, SearchedFields(table), NUQ_ACCESS_CHANGE, true))
            return 0;
        ASDMBridge *bridge = DataModule ? DataModule->BridgeByTable(table, true) : nullptr;
        platform::LocalTable *edit = bridge ? bridge->GetEditTable() : nullptr;
        if (!edit)
            return 0;
        bool marked = false;
        for (int i = 0; i < book->Count(); ++i) {
            const auto id = static_cast<std::int32_t>(book->Item(i)->GetValue(0));
            if (!bridge->LocateRecord(id) || !NUQ_MarkAreaSearch(*edit))
                continue; // not cached, or asked for already
            marked = true;
            const std::unique_ptr<NetBufferList> blocks = NUQ_AreaSearchBlocks(*edit, table);
            const std::int32_t n = SendRequest(AreaSearchCode, kind, blocks.get());
            if (n != 0) {
                last = n;
                PendingAreaSearches[n] = {table, id};
            } else {
                NUQ_UndoAreaMark(table, id); // nobody will answer it
            }
        }
        if (marked)
            DataModule->RefreshTable(table);
    } catch (...) {
        AReportCaught("TOrvCMainForm::RequestAreaSearch");
    }
    SendTripsRequest();
    return last;
}

void TOrvCMainForm::ResetAreaSearch()
{
    for (const char *table : {"disp_order", "disp_cust", "disp_staff", "disp_owner"})
        ResetAreaSearchEx(table);
}

void TOrvCMainForm::ResetAreaSearchEx(const std::string &table)
{
    if (NUQ_ResetAreaMarks(table) > 0 && DataModule)
        DataModule->RefreshTable(table);
}

bool TOrvCMainForm::SettleAreaSearch(std::int32_t n)
{
    const auto found = PendingAreaSearches.find(n);
    if (found == PendingAreaSearches.end())
        return false;
    const auto [table, id] = found->second;
    PendingAreaSearches.erase(found);
    // An answer has overwritten the mark by now; one still there is undone.
    if (NUQ_UndoAreaMark(table, id) > 0 && DataModule)
        DataModule->RefreshTable(table);
    return true;
}
