#include "screens/ui_screen_manager.h"

#include <algorithm>

#include "services/analytics.h"

std::vector<platform::Ref<UIScreen>> UIScreenManager::screens_;
platform::Ref<UIScreen> UIScreenManager::current_;

void UIScreen::OnCreate() { UIScreenManager::Register(this); }

void UIScreen::OnDestroyed() { UIScreenManager::Unregister(this); }

void UIScreen::Show() {
    shown_ = true;
    openCount++;
    OnShow();
}

void UIScreen::Hide() {
    if (!shown_) return;
    shown_ = false;
    OnHide();
}

void UIScreenManager::Register(UIScreen* screen) {
    if (!screen) return;
    std::erase_if(screens_, [](const platform::Ref<UIScreen>& r) { return !r; });
    // The newest screen of a type replaces an older one.
    std::erase_if(screens_, [&](const platform::Ref<UIScreen>& r) { return typeid(*r.get()) == typeid(*screen); });
    screens_.emplace_back(screen);
}

void UIScreenManager::Unregister(UIScreen* screen) {
    std::erase_if(screens_, [&](const platform::Ref<UIScreen>& r) { return !r || r.get() == screen; });
    if (current_.get() == screen) current_.reset();
}

UIScreen* UIScreenManager::Find(const std::type_info& type) {
    for (auto& r : screens_) {
        if (UIScreen* s = r.get(); s && typeid(*s) == type) return s;
    }
    return nullptr;
}

void UIScreenManager::OpenScreen(UIScreen* screen) {
    if (!screen) return;
    if (UIScreen* open = current_.get()) open->Hide();
    current_ = screen;
    screen->Show();
    Analytics::OpenScreen(screen->screenName());
}

void UIScreenManager::CloseAll() {
    if (UIScreen* open = current_.get()) open->Hide();
    current_.reset();
}

void UIScreenManager::ResetForTests() {
    screens_.clear();
    current_.reset();
}
