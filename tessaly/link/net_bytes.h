#pragma once
// Bytes received from the server. Growing such a buffer leaves the new bytes
// as they are instead of zeroing them first: they are read or copied over at
// once, and a reply of tens of kilobytes is zeroed for nothing otherwise.

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// std::allocator, except that an element made without a value is
// default-initialised (left as it is for bytes), not value-initialised.
template <typename T>
class UninitialisedAllocator : public std::allocator<T>
{
public:
    template <typename U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };

    using std::allocator<T>::allocator;

    template <typename U>
    void construct(U *at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};

using NetBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// The memory of one large received body, kept for the next: an optimisation
// run receives a free-time reply of tens of kilobytes for every order, and
// taking such a block from the allocator and giving it back each time costs
// more than reading it. Main thread only.
//
// `size` bytes, left unzeroed: in the kept memory when it holds as many and
// not more than twice as many, else newly allocated.
NetBytes NUQ_TakeNetBytes(std::size_t size);
// Empties `bytes`; its memory is kept for NUQ_TakeNetBytes when it is larger
// than what is kept and not over NetBytesKeptAtMost, else freed.
void NUQ_GiveBackNetBytes(NetBytes &bytes);
inline constexpr std::size_t NetBytesKeptAtMost = std::size_t{1} << 20;
