// Data replies of the server: record sets (code 2) into the cache or, for a
// search, to the search module; address-search results (code 105) to the
// Find address window; the free-time table (code 109) into the top dialog.

#include "tessaly/shell/main_window.h"

#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/free_time_table.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/model/find_module.h"

#include <exception>

namespace {

// Request kind of search queries, whose record sets never reach the cache.
constexpr std::int32_t SearchKind = 15;

// The message's blocks as a view into its body, released when it goes.
class BlockView
{
public:
    explicit BlockView(const _NetMess &message) : List(NUQ_SplitNetBuffers(message)) {}
    ~BlockView()
    {
        if (List)
            NUQ_ClearNetBuffers(List.get());
    }
    BlockView(const BlockView &) = delete;
    BlockView &operator=(const BlockView &) = delete;

    int Count() const { return List ? List->Count() : 0; }
    const _NetBufItem &Block(int index) const { return *List->Item(index); }

private:
    std::unique_ptr<NetBufferList> List;
};

} // namespace

void TOrvCMainForm::ReadRecordSets(const _NetMess &message)
{
    const BlockView view(message);
    const bool search = message.Header.Param == SearchKind;
    for (int i = 0; i < view.Count(); ++i) {
        const _NetBufItem &block = view.Block(i);
        const char *bytes = reinterpret_cast<const char *>(block.Data);
        if (search) {
            if (FindModule)
                FindModule->LoadResult(bytes, block.Length, message.Header.RequestNumber);
        } else if (DataModule) {
            // A packet the cache cannot take is dropped there; the others
            // still go in.
            DataModule->ApplyJubSet(bytes, block.Length);
        }
    }
}

void TOrvCMainForm::ReadFindAddressReply(const _NetMess &message)
{
    const BlockView view(message);
    if (!OnFindAddressResult)
        return;
    if (view.Count() == 0) {
        OnFindAddressResult(nullptr, 0);
        return;
    }
    for (int i = 0; i < view.Count(); ++i) {
        const _NetBufItem &block = view.Block(i);
        OnFindAddressResult(block.Data, block.Length);
    }
}

void TOrvCMainForm::ReadMessToTimeTable(const _NetMess &message)
{
    if (!ModalForms || ModalForms->IsEmpty())
        return;
    // Only the time table window and the optimisation dialog take the table,
    // and only while they are the top dialog.
    auto *receiver = dynamic_cast<NUQ_TimeTableReceiver *>(ModalForms->Top());
    if (!receiver)
        return;
    try {
        const BlockView view(message);
        if (view.Count() > 0) {
            const _NetBufItem &block = view.Block(0);
            NUQ_LoadTimeTable(receiver->TimeTableTarget(), block.Data, block.Length);
        }
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::ReadMessToTimeTable");
    }
}
