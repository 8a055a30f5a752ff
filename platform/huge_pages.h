// Memory for large tables that are filled at once (the keys of hundreds of thousands of
// exclusion patterns): a block of two megabytes or more is asked for in huge pages where the
// system has them, so that filling it takes a few page faults, not one every four kilobytes.
// Each of those faults is costly, most of all in a virtual machine.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace dolvanik::platform {

// `bytes` of memory, in huge pages when it is large; throws std::bad_alloc.
void* AllocateLarge(size_t bytes);
// Frees what AllocateLarge gave for the same `bytes`.
void FreeLarge(void* block, size_t bytes) noexcept;

template <typename T>
class HugePageAllocator {
  public:
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* block, size_t n) noexcept { FreeLarge(block, n * sizeof(T)); }

    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

using LargeString = std::basic_string<char, std::char_traits<char>, HugePageAllocator<char>>;
template <typename T>
using LargeVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace dolvanik::platform
