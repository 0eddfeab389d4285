/*
 * Maps each screen's runtime type to a weak handle in a static registry and moves one `current`
 * handle between the entries. Screens enter through their own OnCreate or the switcher's, and
 * leave in OnDestroyed. The typed templates resolve a type with Find and pass the result to the
 * Open member, which disables the old screen, enables the new one and stamps the frame.
 * BackKeyPressed checks that stamp. The registry is static, so it does not go away with a
 * switcher.
 */
#include "screens/ui_screen_manager.h"

#include <cmath>
#include <vector>

#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/canvas_group.h"
#include "services/analytics.h"

platform::Ref<UIScreenManager> UIScreenManager::instance;
const std::type_info* UIScreenManager::overrideOpenScreen = nullptr;
std::map<std::type_index, platform::Ref<UIScreen>> UIScreenManager::screens_;
std::int64_t UIScreenManager::openedFrame_ = -1;

// ---- UIScreen

std::string UIScreen::screenName() const { return sceneObject().name(); }

void UIScreen::OnCreate() { UIScreenManager::Register(this, false); }

void UIScreen::OnDestroyed() { UIScreenManager::Unregister(this); }

bool UIScreen::isShown() const { return UIScreenManager::IsOnScreen(this); }

platform::ui::CanvasGroup* UIScreen::cg() {
    // The flag records that the search was made, not that it succeeded: a missing group is not
    // searched for again, and one added later goes unnoticed.
    if (!cgLooked_) {
        cgLooked_ = true;
        cg_ = sceneObject().GetComponent<platform::ui::CanvasGroup>();
    }
    return cg_.get();
}

UIScreen* UIScreen::parent() {
    if (!parentLooked_) {
        parentLooked_ = true;
        if (platform::SceneObject* p = sceneObject().parent()) parent_ = p->GetComponent<UIScreen>();
    }
    return parent_.get();
}

void UIScreen::EnableInteraction(bool on) {
    if (auto* group = cg()) group->interactable = on;
}

void UIScreen::EnableScreen(bool on, bool /*immediate*/) {
    sceneObject().SetActive(on);
    if (on) {
        openCount++;
        Analytics::OpenScreen(screenName());
    }
}

// ---- UIScreenManager

void UIScreenManager::OnCreate() {
    instance = this;
    const std::vector<UIScreen*> found = sceneObject().GetComponentsInChildren<UIScreen>(true);
    for (UIScreen* screen : found) Register(screen);
    for (UIScreen* screen : found) screen->EnableScreen(false, true);
    UIScreen* first = defaultOpenScreen.get();
    if (overrideOpenScreen) {
        // An override type with no registered screen leaves the default in place. The pointer is
        // cleared either way, so it affects one creation only.
        if (UIScreen* s = Find(*overrideOpenScreen)) first = s;
        overrideOpenScreen = nullptr;
    }
    // Open first disables `current`, here the same screen, which the loop above has already
    // switched off. It is then enabled once, giving one count and one reported view.
    current = first;
    Open(first);
}

void UIScreenManager::OnDestroyed() {
    // A newer switcher may already have taken over `instance`; the comparison keeps its handle
    // intact.
    if (instance.get() == this) instance.reset();
}

void UIScreenManager::Register(UIScreen* screen, bool replace) {
    if (!screen) return;
    // The key is the object's dynamic type, so a screen of a derived class gets its own slot and
    // is not found under its base class.
    platform::Ref<UIScreen>& slot = screens_[std::type_index(typeid(*screen))];
    if (replace || !slot) slot = screen;
}

void UIScreenManager::Unregister(UIScreen* screen) {
    for (auto it = screens_.begin(); it != screens_.end();) {
        // Matching by handle spares the entry when another screen of the same type holds it.
        // Entries whose screen is gone are swept out on the way.
        if (!it->second || it->second.get() == screen) it = screens_.erase(it);
        else ++it;
    }
    if (UIScreenManager* m = instance.get(); m && m->current.get() == screen) m->current.reset();
}

UIScreen* UIScreenManager::Find(const std::type_info& type) {
    auto it = screens_.find(std::type_index(type));
    return it == screens_.end() ? nullptr : it->second.get();
}

bool UIScreenManager::IsOnScreen(const UIScreen* screen) {
    UIScreenManager* m = instance.get();
    return m && screen && m->current.get() == screen;
}

UIScreen* UIScreenManager::currentScreen() {
    UIScreenManager* m = instance.get();
    return m ? m->current.get() : nullptr;
}

void UIScreenManager::Open(UIScreen* screen) {
    if (!instance) return;
    // `current` changes only after both calls, so code run inside EnableScreen still sees the
    // previous screen as current. Reopening the open screen switches it off and on and counts as
    // another opening; null only closes.
    if (UIScreen* open = current.get()) open->EnableScreen(false, false);
    if (screen) screen->EnableScreen(true, false);
    current = screen;
    openedFrame_ = platform::Time::frameCount();
}

void UIScreenManager::CloseAll() {
    UIScreenManager* m = instance.get();
    if (!m) return;
    m->current.reset();
    for (auto& [type, ref] : screens_) {
        if (UIScreen* s = ref.get()) s->EnableScreen(false, false);
    }
}

bool UIScreenManager::BackKeyPressed(const UIScreen* screen) {
    // A screen opened in frame 100 gets false throughout frame 100 and can react from frame 101.
    // Without the frame test, the press that opened it could also act on it.
    if (!IsOnScreen(screen) || openedFrame_ >= platform::Time::frameCount()) return false;
    return platform::Input::GetKeyDown(platform::KeyCode::Escape);
}

std::pair<float, float> UIScreenManager::AspectRatioOf(float width, float height) {
    const float ratio = width / height;
    // Finds the smallest height that makes the width whole to two decimals. For 1920 by 1080 the
    // ratio is 1.7778: a = 1 gives 1.78 against 2, a = 8 gives 14.22 against 14, and a = 9 gives
    // 16, so the result is 16 : 9. If no height below 10000 fits, the plain ratio to 1 is
    // returned.
    for (int a = 1; a < 10000; ++a) {
        const double d = static_cast<double>(ratio * static_cast<float>(a));
        // Two decimals, ties to even, as the whole number with ties to even.
        const double r = std::nearbyint(d * 100.0) / 100.0;
        const double n = std::nearbyint(d);
        if (r == n) return {static_cast<float>(r), static_cast<float>(a)};
    }
    return {ratio, 1};
}

std::pair<float, float> UIScreenManager::GetScreenAspectRatio() {
    return AspectRatioOf(static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height()));
}

void UIScreenManager::ResetForTests() {
    screens_.clear();
    instance.reset();
    overrideOpenScreen = nullptr;
    openedFrame_ = -1;
}
