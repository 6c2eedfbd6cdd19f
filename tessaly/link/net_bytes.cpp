#include "tessaly/link/net_bytes.h"

namespace {

NetBytes &KeptBytes()
{
    static NetBytes kept;
    return kept;
}

} // namespace

NetBytes NUQ_TakeNetBytes(std::size_t size)
{
    NetBytes bytes;
    NetBytes &kept = KeptBytes();
    // Memory far larger than asked for stays kept: the bytes may live long.
    if (kept.capacity() >= size && kept.capacity() / 2 <= size)
        bytes.swap(kept);
    bytes.resize(size); // within the capacity: no allocation, nothing zeroed
    return bytes;
}

void NUQ_GiveBackNetBytes(NetBytes &bytes)
{
    NetBytes given;
    given.swap(bytes);
    NetBytes &kept = KeptBytes();
    if (given.capacity() > kept.capacity() && given.capacity() <= NetBytesKeptAtMost) {
        given.clear();
        kept.swap(given);
    }
    // `given` frees what is not kept
}
