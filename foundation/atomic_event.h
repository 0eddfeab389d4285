// AtomicEvent: an event whose listener list is replaced as a whole by compare-and-swap, so
// listeners may be added and removed from any thread while the main thread raises it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <typename... Args>
class AtomicEvent {
public:
    using Token = std::uint64_t;
    using Handler = std::function<void(Args...)>;

    Token Add(Handler handler) {
        const Token token = next_.fetch_add(1) + 1;
        Update([&](List& list) { list.emplace_back(token, handler); });
        return token;
    }
    void Remove(Token token) {
        Update([&](List& list) { std::erase_if(list, [&](const auto& e) { return e.first == token; }); });
    }
    void Clear() { list_.store(std::make_shared<const List>()); }
    bool empty() const { return list_.load()->empty(); }
    // Calls the listeners present when the call starts.
    void Invoke(Args... args) const {
        const auto snapshot = list_.load();
        for (const auto& [token, handler] : *snapshot)
            if (handler) handler(args...);
    }

private:
    using List = std::vector<std::pair<Token, Handler>>;

    template <typename Change>
    void Update(Change change) {
        auto current = list_.load();
        for (;;) {
            auto replacement = std::make_shared<List>(*current);
            change(*replacement);
            std::shared_ptr<const List> next = std::move(replacement);
            if (list_.compare_exchange_weak(current, next)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_{std::make_shared<const List>()};
    std::atomic<Token> next_{0};
};

