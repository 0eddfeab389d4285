/*
 * Serves small blocks from one free list per size class and passes larger ones to the aligned
 * operator new and delete. Allocate pops the head of a list, cutting a slab when it is empty, and
 * Release pushes the block back, so the block released last goes out first. One mutex guards the
 * lists and the slab count.
 */
#include "platform/core/object_storage.h"

#include <array>
#include <mutex>

namespace platform {
namespace {

constexpr std::size_t kSmallClasses = 256 / 16;                      // 16 .. 256
constexpr std::size_t kClasses = kSmallClasses + (ObjectStorage::kMaxPooled - 256) / 64;  // .. 4096
constexpr std::size_t kSlabBytes = 16 * 1024;
constexpr std::size_t kMinBlocksPerSlab = 4;

// Expects a size already rounded by BlockSize: 16 gives 0, 256 gives 15, 320 gives 16 and 4096
// gives 75, the last list.
std::size_t ClassOf(std::size_t blockSize) {
    return blockSize <= 256 ? blockSize / 16 - 1 : kSmallClasses + (blockSize - 256) / 64 - 1;
}

struct FreeBlock {
    // The link lies in the free block's own first bytes, so the lists need no memory of their own.
    FreeBlock* next;
};

// Trivially destructible: it stays usable while other statics are destroyed at exit.
struct Pools {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> free{};
    std::size_t slabBytes = 0;
};

constinit Pools g_pools;

// Cuts a new slab of `blockSize` blocks onto the (empty) free list of its class.
void Refill(std::size_t cls, std::size_t blockSize) {
    // The caller holds the mutex. Blocks of 48 bytes come 341 to a slab.
    std::size_t count = kSlabBytes / blockSize;
    if (count < kMinBlocksPerSlab) count = kMinBlocksPerSlab;
    auto* slab = static_cast<unsigned char*>(::operator new(count * blockSize, std::align_val_t{ObjectStorage::kAlignment}));
    g_pools.slabBytes += count * blockSize;
    FreeBlock* head = g_pools.free[cls];
    // Threaded back to front so blocks are handed out in address order.
    for (std::size_t i = count; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(slab + i * blockSize);
        block->next = head;
        head = block;
    }
    g_pools.free[cls] = head;
}

}  // namespace

void* ObjectStorage::Allocate(std::size_t size) {
    const std::size_t blockSize = BlockSize(size);
    if (blockSize > kMaxPooled) return ::operator new(blockSize, std::align_val_t{kAlignment});
    const std::size_t cls = ClassOf(blockSize);
    std::lock_guard lock(g_pools.mutex);
    if (!g_pools.free[cls]) Refill(cls, blockSize);
    FreeBlock* block = g_pools.free[cls];
    g_pools.free[cls] = block->next;
    return block;
}

void ObjectStorage::Release(void* block, std::size_t size) noexcept {
    if (!block) return;
    // Must round to the same class as at allocation, or the block joins a list of another size.
    const std::size_t blockSize = BlockSize(size);
    if (blockSize > kMaxPooled) {
        ::operator delete(block, std::align_val_t{kAlignment});
        return;
    }
    const std::size_t cls = ClassOf(blockSize);
    std::lock_guard lock(g_pools.mutex);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = g_pools.free[cls];
    g_pools.free[cls] = freed;
}

std::size_t ObjectStorage::SlabBytes() {
    std::lock_guard lock(g_pools.mutex);
    return g_pools.slabBytes;
}

}  // namespace platform
