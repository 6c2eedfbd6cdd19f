#include "tessaly/link/resync_list.h"

#include <chrono>

std::int32_t FindLaterDuplicate(const TKT_SyncRequests &requests, std::int32_t index)
{
    if (index < 0 || index >= requests.Count())
        return -1;
    const TKT_SyncRequest *given = requests.Item(index);
    if (!given)
        return -1;
    for (std::int32_t i = index + 1; i < requests.Count(); ++i) {
        const TKT_SyncRequest *other = requests.Item(i);
        if (other && other->Operation == given->Operation && other->Command == given->Command)
            return i;
    }
    return -1;
}

std::uint32_t NUQ_SyncTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
