// Lifetime tokens and weak references: a reference to a destroyed scene object or component
// reads as empty instead of dangling.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "platform/core/object_storage.h"

namespace platform {

// Shared by an engine object and every weak reference to it; `alive` turns false when the
// object is destroyed.
struct LifeToken {
    bool alive = true;
};

// Base of everything a weak reference can point at. Objects and their tokens live in
// ObjectStorage, so the ones made and destroyed again and again reuse their memory (under
// AddressSanitizer they take the plain heap, which keeps its checks of freed memory).
class EngineObject {
public:
    EngineObject() : life_(std::allocate_shared<LifeToken>(TokenAllocator())) {}
    virtual ~EngineObject() { life_->alive = false; }
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

#if defined(__SANITIZE_ADDRESS__)
    using TokenAllocator = std::allocator<LifeToken>;
#else
    using TokenAllocator = ObjectStorageAllocator<LifeToken>;
    static void* operator new(std::size_t size) { return ObjectStorage::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { ObjectStorage::Release(p, size); }
    // Over-aligned types take the heap.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(p, size, align);
    }
#endif

    const std::shared_ptr<LifeToken>& life() const { return life_; }

protected:
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_;
};

// A weak reference: `get()` answers the object while it lives and nullptr once it is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit on purpose, like a pointer
        if (object) {
            object_ = object;
            life_ = object->life();
        }
    }
    template <typename U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return (life_ && life_->alive) ? object_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() {
        object_ = nullptr;
        life_.reset();
    }

private:
    T* object_ = nullptr;
    // Held strongly: the token outlives the object, so a read costs no atomic count update.
    std::shared_ptr<LifeToken> life_;
};

}  // namespace platform
