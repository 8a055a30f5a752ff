/*
 * Gives large tables memory: under two megabytes from operator new, otherwise aligned to two
 * megabytes by aligned_alloc with huge-page advice; FreeLarge picks the release by the same size
 * test, so it needs the size that was allocated.
 */
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace dolvanik::platform {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t Rounded(size_t bytes) {
    // Rounds up to whole huge pages, which aligned_alloc needs as its size: 3 MiB gives 4 MiB.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateLarge(size_t bytes) {
    if (bytes < kHugePage) return ::operator new(bytes);
    void* block = std::aligned_alloc(kHugePage, Rounded(bytes));
    if (block == nullptr) throw std::bad_alloc();
    // Only advice: without huge pages the block works as any other.
    ::madvise(block, Rounded(bytes), MADV_HUGEPAGE);
    return block;
}

void FreeLarge(void* block, size_t bytes) noexcept {
    if (bytes < kHugePage) {
        ::operator delete(block);
    } else {
        std::free(block);
    }
}

}  // namespace dolvanik::platform
