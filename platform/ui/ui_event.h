// UIEvent: the listener list of a UI control (a button's onClick, a toggle's onValueChanged).
// An Event with the listener words UI code uses.
#pragma once

#include "platform/core/event.h"

namespace platform::ui {

template <typename... Args>
class UIEvent : public Event<Args...> {
public:
    using typename Event<Args...>::Token;
    using typename Event<Args...>::Handler;
    Token AddListener(Handler handler) { return this->Add(std::move(handler)); }
    void RemoveListener(Token token) { this->Remove(token); }
    void RemoveAllListeners() { this->Clear(); }
    int GetListenerCount() const { return static_cast<int>(this->size()); }
};

}  // namespace platform::ui
