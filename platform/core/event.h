// Event: a multicast callback list. Subscribers add a function and keep the token to remove it;
// Invoke calls every subscriber present when it starts, in the order they were added.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/object_storage.h"

namespace platform {

template <typename... Args>
class Event {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(Args...)>;
    // One function that several events (or one event several times) may hold.
    using SharedHandler = std::shared_ptr<const Handler>;

    Event() = default;
    // A copy holds copies of the functions, not the same ones.
    Event(const Event& other) : next_(other.next_) { CopyHandlers(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            handlers_.clear();
            CopyHandlers(other);
            next_ = other.next_;
        }
        return *this;
    }
    Event(Event&& other) noexcept : handlers_(std::move(other.handlers_)), next_(other.next_) {}
    Event& operator=(Event&& other) noexcept {
        handlers_ = std::move(other.handlers_);
        next_ = other.next_;
        return *this;
    }
    ~Event() {
        for (Walk* w = walks_; w; w = w->outer) w->gone = true;
    }

    Token Add(Handler handler) {
        Token token = next_++;
        handlers_.push_back({token, Share(std::move(handler))});
        return token;
    }
    // Subscribes a function made once with MakeShared; the same function may be added to many
    // events without copying it.
    Token AddShared(SharedHandler handler) {
        Token token = next_++;
        handlers_.push_back({token, std::move(handler)});
        return token;
    }
    static SharedHandler MakeShared(Handler handler) { return Share(std::move(handler)); }
    void Remove(Token token) {
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(),
                                       [token](const Entry& e) { return e.token == token; }),
                        handlers_.end());
    }
    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    explicit operator bool() const { return !handlers_.empty(); }

    void Invoke(Args... args) const {
        if (handlers_.empty()) return;
        // The functions present now stay alive and are called even when one of them removes
        // another, adds more or destroys this event; the list's storage is kept for next time.
        Snapshot snapshot = std::move(spare_);
        snapshot.clear();
        for (const Entry& e : handlers_) snapshot.push_back(e.handler);
        Walk walk{walks_};
        {
            WalkGuard guard{*this, walk};
            for (const auto& h : snapshot) {
                if (h) (*h)(args...);
            }
        }
        if (walk.gone) return;
        snapshot.clear();
        if (snapshot.capacity() > spare_.capacity()) spare_ = std::move(snapshot);
    }

private:
    using Shared = SharedHandler;
    // The lists take recycled storage: events of objects made run after run reuse the same memory.
    using Snapshot = std::vector<Shared, ObjectStorageAllocator<Shared>>;
    struct Entry {
        Token token;
        Shared handler;  // null for an empty function
    };
    // One running Invoke; told when the event is destroyed under it.
    struct Walk {
        Walk* outer;
        bool gone = false;
    };
    struct WalkGuard {
        const Event& event;
        Walk& walk;
        WalkGuard(const Event& e, Walk& w) : event(e), walk(w) { event.walks_ = &walk; }
        ~WalkGuard() {
            if (!walk.gone) event.walks_ = walk.outer;
        }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;
    };

    static Shared Share(Handler handler) {
        if (!handler) return nullptr;
#if defined(__SANITIZE_ADDRESS__)
        return std::make_shared<const Handler>(std::move(handler));
#else
        return std::allocate_shared<const Handler>(ObjectStorageAllocator<Handler>(), std::move(handler));
#endif
    }
    void CopyHandlers(const Event& other) {
        handlers_.reserve(other.handlers_.size());
        for (const Entry& e : other.handlers_) handlers_.push_back({e.token, e.handler ? Share(*e.handler) : nullptr});
    }

    std::vector<Entry, ObjectStorageAllocator<Entry>> handlers_;
    Token next_ = 1;
    mutable Snapshot spare_;
    mutable Walk* walks_ = nullptr;
};

}  // namespace platform
