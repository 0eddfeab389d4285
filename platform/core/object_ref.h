// Lifetime tokens and weak references: a reference to a destroyed scene object or component
// reads as empty instead of dangling.
#pragma once

#include <memory>

namespace platform {

// Shared by an engine object and every weak reference to it; `alive` turns false when the
// object is destroyed.
struct LifeToken {
    bool alive = true;
};

// Base of everything a weak reference can point at.
class EngineObject {
public:
    EngineObject() : life_(std::make_shared<LifeToken>()) {}
    virtual ~EngineObject() { life_->alive = false; }
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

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
