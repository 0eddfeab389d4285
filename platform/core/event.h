// Event: a multicast callback list. Subscribers add a function and keep the token to remove it;
// Invoke calls every subscriber present when it starts, in the order they were added.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <typename... Args>
class Event {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(Args...)>;

    Token Add(Handler handler) {
        Token token = next_++;
        handlers_.push_back({token, std::move(handler)});
        return token;
    }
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
        auto snapshot = handlers_;
        for (auto& e : snapshot) {
            if (e.handler) e.handler(args...);
        }
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token next_ = 1;
};

}  // namespace platform
