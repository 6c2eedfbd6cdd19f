// Data replies of the server: record sets (code 2) into the cache or, for a
// search, to the search module; address-search results (code 105) to the
// Find address window; the free-time table (code 109) into the top dialog.

#include "tessaly/shell/main_window.h"

#include "platform/local_database.h"
#include "tessaly/cache/data_module.h"
#include "tessaly/cache/global_vars.h"
#include "tessaly/cache/record_set.h"
#include "tessaly/common/global_error.h"
#include "tessaly/link/free_time_table.h"
#include "tessaly/link/message_reader.h"
#include "tessaly/link/modal_forms.h"
#include "tessaly/link/resync_list.h"
#include "tessaly/link/time_table_receiver.h"
#include "tessaly/model/find_module.h"
#include "tessaly/widgets/main_window_services.h"

#include <QDir>
#include <QScopeGuard>

#include <exception>

namespace {

// Request kind of search queries, whose record sets never reach the cache.
constexpr std::int32_t SearchKind = 15;
// Request kind of the re-queries of other clients' changes.
constexpr std::int32_t SyncQueryKind = 18;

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

// Marks the re-query with that request number as not stored, so that it is
// asked again; false when no re-query has that number.
bool KeepUnstoredRequery(std::int32_t requestNumber)
{
    bool kept = false;
    if (SyncRequests) {
        for (void *entry : SyncRequests->List()) {
            auto *request = static_cast<TKT_SyncRequest *>(entry);
            if (request && request->RequestNumber == requestNumber) {
                request->Unstored = true;
                kept = true;
            }
        }
    }
    return kept;
}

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
            // still go in. A write the cache refused is reported by it:
            // that report is kept to tell the user and to decide on a retry.
            std::string refusal;
            const auto hook = AOnGlobalError;
            AOnGlobalError = [&refusal, &hook](const std::string &report) {
                if (refusal.empty())
                    refusal = report;
                if (hook)
                    hook(report);
            };
            bool stored = false;
            {
                const auto restore = qScopeGuard([&hook] { AOnGlobalError = hook; });
                stored = DataModule->ApplyJubSet(bytes, block.Length);
            }
            if (stored) {
                CacheRefusalShown = false;
                NoteRecordsWritten(bytes, block.Length);
            } else if (!refusal.empty()) {
                // The refusal's own words: the line after the report's head.
                const std::string reason = QString::fromStdString(refusal)
                                               .section(QLatin1Char('\n'), 1, 1)
                                               .trimmed()
                                               .toStdString();
                const bool storage = platform::IsStorageFailure(reason);
                const bool kept = storage && message.Header.Param == SyncQueryKind &&
                                  KeepUnstoredRequery(message.Header.RequestNumber);
                const auto set = DecodeJubSet(bytes, block.Length);
                CacheWriteRefused(set ? set->TableName : std::string(), reason, storage, kept);
            }
        }
    }
}

void TOrvCMainForm::CacheWriteRefused(const std::string &table, const std::string &reason,
                                      bool storage, bool kept)
{
    if (CacheRefusalShown)
        return;
    CacheRefusalShown = true;
    QString text = QStringLiteral("The local cache in %1 could not store the %2 records the server "
                                  "sent: %3.")
                       .arg(QDir::toNativeSeparators(AppDir()),
                            QString::fromStdString(table.empty() ? std::string("new") : table),
                            QString::fromStdString(reason));
    if (kept)
        text += QStringLiteral(" They are asked for again until they can be stored.");
    else if (storage)
        text += QStringLiteral(" Free space there and load them again.");
    ShowProblem(text);
}

void TOrvCMainForm::ShowProblem(const QString &text)
{
    NUQ_ShowServerNotification(this, text);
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

void TOrvCMainForm::ReadMessToTimeTable(_NetMess &message)
{
    if (!ModalForms || ModalForms->IsEmpty())
        return;
    // Only the time table window and the optimisation dialog take the table,
    // and only while they are the top dialog. A receiver that declares the
    // interface to Qt is found through its meta-object at every reply; the
    // others (and every other top dialog) through the C++ type tree.
    QObject *top = ModalForms->Top();
    auto *receiver = qobject_cast<NUQ_TimeTableReceiver *>(top);
    if (!receiver)
        receiver = dynamic_cast<NUQ_TimeTableReceiver *>(top);
    if (!receiver)
        return;
    try {
        // The table is the first block. The dialog takes the body over
        // instead of copying the cells out of it: nothing reads the message
        // after its handler.
        const NetBytes &body = message.Body;
        if (message.Header.BlockCount <= 0 || body.size() < 4)
            return;
        const std::int32_t length = static_cast<std::int32_t>(
            std::uint32_t{body[0]} | (std::uint32_t{body[1]} << 8) |
            (std::uint32_t{body[2]} << 16) | (std::uint32_t{body[3]} << 24));
        if (length < 0 || static_cast<std::size_t>(length) > body.size() - 4)
            return;
        NUQ_TakeTimeTable(receiver->TimeTableTarget(), message.Body, 4, length);
    } catch (const std::exception &) {
        AReportCaught("TOrvCMainForm::ReadMessToTimeTable");
    }
}
