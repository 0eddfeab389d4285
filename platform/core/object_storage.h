// ObjectStorage: recycled memory for engine objects and their life tokens. Blocks come in size
// classes (16-byte steps to 256 bytes, then 64-byte steps to 4 KiB), are cut from slabs, and a
// released block waits on its class's free list for the next object of about that size. Slabs
// are kept for the life of the program, so objects made and destroyed run after run reuse the
// same memory instead of asking the heap again. Larger blocks go straight to the heap.
// Thread-safe; blocks are aligned to 16 bytes.
//
// Depends on: nothing.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

class ObjectStorage {
public:
    static constexpr std::size_t kAlignment = 16;
    static constexpr std::size_t kMaxPooled = 4096;

    static void* Allocate(std::size_t size);
    // `size` is the size given to Allocate.
    static void Release(void* block, std::size_t size) noexcept;

    // The block size a request of `size` bytes gets (itself above kMaxPooled).
    static constexpr std::size_t BlockSize(std::size_t size) {
        if (size == 0) size = 1;
        if (size <= 256) return (size + 15) / 16 * 16;
        if (size <= kMaxPooled) return (size + 63) / 64 * 64;
        return size;
    }
    // Bytes of slabs taken from the heap so far.
    static std::size_t SlabBytes();
};

// A standard allocator over ObjectStorage (for std::allocate_shared and containers).
template <typename T>
struct ObjectStorageAllocator {
    using value_type = T;
    static_assert(alignof(T) <= ObjectStorage::kAlignment, "ObjectStorage aligns to 16 bytes");

    ObjectStorageAllocator() = default;
    template <typename U>
    ObjectStorageAllocator(const ObjectStorageAllocator<U>&) {}  // NOLINT: rebinding

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
#if defined(__SANITIZE_ADDRESS__)
        // Plain heap blocks under the address sanitizer, so a use after release is caught.
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{ObjectStorage::kAlignment}));
#else
        return static_cast<T*>(ObjectStorage::Allocate(n * sizeof(T)));
#endif
    }
    void deallocate(T* p, std::size_t n) noexcept {
#if defined(__SANITIZE_ADDRESS__)
        (void)n;
        ::operator delete(p, std::align_val_t{ObjectStorage::kAlignment});
#else
        ObjectStorage::Release(p, n * sizeof(T));
#endif
    }

    template <typename U>
    bool operator==(const ObjectStorageAllocator<U>&) const { return true; }
};

// A base for objects made and destroyed again and again: made with `new`, they take recycled
// storage (under AddressSanitizer the plain heap, which keeps its checks).
struct InRecycledStorage {
#if !defined(__SANITIZE_ADDRESS__)
    static void* operator new(std::size_t size) { return ObjectStorage::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { ObjectStorage::Release(p, size); }
#endif
};

// A function object whose copies made with `new` take recycled storage: a std::function holding a
// capture too large (or not trivially copyable) for its inline buffer then reuses the same block
// run after run instead of asking the heap.
template <typename F>
struct RecycledCall : F, InRecycledStorage {
    static_assert(alignof(F) <= ObjectStorage::kAlignment, "ObjectStorage aligns to 16 bytes");
    using F::operator();
};

template <typename F>
RecycledCall<std::decay_t<F>> Recycled(F&& f) {
    return RecycledCall<std::decay_t<F>>{std::forward<F>(f), {}};
}

}  // namespace platform
