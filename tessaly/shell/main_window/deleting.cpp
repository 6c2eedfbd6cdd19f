// Deleting records: live selected orders are only marked "Deleted" (a save);
// anything else is deleted on the server by delete commands and, once a
// command is queued, in the cache. A delete the server refuses has its
// records read again from the server.

#include "tessaly/shell/main_window.h"

#include "platform/widgets/message_box.h"
#include "tessaly/cache/data_bridge.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/grid_books.h"
#include "tessaly/cache/record_book.h"
#include "tessaly/cache/record_delete.h"
#include "tessaly/cache/record_filling.h"
#include "tessaly/common/global_error.h"
#include "tessaly/common/vocabulary.h"
#include "tessaly/link/message_format.h"
#include "tessaly/widgets/access_check.h"
#include "tessaly/widgets/data_grid_view.h"
#include "tessaly/widgets/guarded_message_box.h"
#include "tessaly/widgets/image_lists.h"
#include "tessaly/widgets/record_editor.h"

namespace {

constexpr int StatusSlot = 1;
// The post code of the commands and keys; its table is refreshed at once.
constexpr int OrdinaryKind = 101;
constexpr std::int32_t QueryCode = 1;

} // namespace

std::int32_t TOrvCMainForm::SendRequest(std::int32_t code, std::int32_t param,
                                        const NetBufferList *blocks)
{
    return Options.SendNetMessage ? Options.SendNetMessage(code, param, blocks)
                                  : NUQ_SendNetMessage(code, param, blocks);
}

int TOrvCMainForm::DeleteSelected(TABook &book, int kind)
{
    if (book.Count() == 0)
        return 0;
    try {
        const std::string &table = book.TableName;
        ASDMGridView *orders = GridAdapterOf(OrdersGrid);
        bool statusMode = false;
        if (orders && &book == NUQ_GetGridBook(orders) &&
            NUQ_CheckFieldsAccess(table, "status", NUQ_ACCESS_CHANGE, false)) {
            for (int i = 0; i < book.Count() && !statusMode; ++i)
                statusMode = book.Item(i)->GetText(StatusSlot) != OrderStatusDeleted;
        }
        if (!statusMode && !NUQ_CheckFieldsAccess(table, {}, NUQ_ACCESS_DELETE, true))
            return 0;

        if (PropertyEditor && PropertyEditor->GetBook() == &book) {
            const QString question =
                statusMode
                    ? QStringLiteral("Do you want to set 'Deleted' status\n for all selected "
                                     "orders ?")
                    : QStringLiteral("Do you want to delete selected\n'") +
                          NUQ_GetTableCaption(QString::fromStdString(table)) +
                          QStringLiteral("' from server ?");
            if (NUQ_MessageBox(nullptr, question, QStringLiteral("Deleting"),
                               platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
                return 0;
        }

        if (statusMode) {
            // Orders another client deleted meanwhile stay selected until
            // the grid's next refresh; a mark that named them would be
            // refused whole by the server.
            NUQ_RefreshBookItems(&book);
            if (book.Count() == 0)
                return 0;
            book.SetUpdate("status", OrderStatusDeleted);
            const int result = book.DoPost(kind);
            book.ClearUpdates();
            // The marked orders have left the orders grid: the selection
            // goes over to the order the grid now shows as current (none
            // when the grid is empty), so that no further Delete or drag
            // acts on orders the user can no longer see.
            ASDMBridge *bridge = DataModule ? DataModule->BridgeByGrid(orders) : nullptr;
            if (result != 0 && bridge && &bridge->Selection == &book) {
                book.Clear();
                bridge->GridTableAfterScroll();
            }
            return result;
        }

        // One command per NUQ_MAX_DELETE_CONDITIONS records; each record
        // leaves the cache only once its command is on its way.
        const std::vector<std::int32_t> ids = NUQ_BookRecordIds(book);
        std::vector<std::int32_t> sent;
        std::int32_t last = 0;
        std::size_t first = 0;
        bool allSent = true;
        for (const std::string &text : NUQ_DeleteCommandTexts(table, ids)) {
            const std::size_t count =
                std::min<std::size_t>(NUQ_MAX_DELETE_CONDITIONS, ids.size() - first);
            NetBufferList blocks;
            blocks.AddText(text);
            const std::int32_t n = SendRequest(QueryCode, kind, &blocks);
            if (n == 0) {
                allSent = false;
                break;
            }
            last = n;
            const std::vector<std::int32_t> part(ids.begin() + static_cast<std::ptrdiff_t>(first),
                                                 ids.begin() +
                                                     static_cast<std::ptrdiff_t>(first + count));
            PendingDeletes[n] = TPendingSave{table, part};
            sent.insert(sent.end(), part.begin(), part.end());
            first += count;
        }
        if (!allSent)
            NUQ_ShowApplicationError(); // what was not sent stays cached
        if (last == 0)
            return 0;
        if (NUQ_DeleteLocalRecords(table, sent) && DataModule) {
            if (kind == OrdinaryKind)
                DataModule->RefreshTable(table);
            else
                DataModule->QueueRefresh(table);
        }
        return last;
    } catch (...) {
        // Also the session ending while the question was open.
        AReportCaught("TOrvCMainForm::DeleteSelected");
        return 0;
    }
}

bool TOrvCMainForm::SettleDeleteRequest(std::int32_t n, bool success)
{
    const auto found = PendingDeletes.find(n);
    if (found == PendingDeletes.end())
        return false;
    const TPendingSave deleted = std::move(found->second);
    PendingDeletes.erase(found);
    if (success) {
        // Deleted, but an older reply brought records back into the cache.
        if (deleted.Overwritten && NUQ_DeleteLocalRecords(deleted.Table, deleted.RecordIds) &&
            DataModule)
            DataModule->QueueRefresh(deleted.Table);
        return true;
    }
    // Refused: the records are still the server's. They are read again the
    // way another client's change is.
    RequeryRecords(deleted.Table, deleted.RecordIds);
    return true;
}
