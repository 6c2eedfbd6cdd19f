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
