// UIScreen and UIScreenManager: the game's full-screen panels and the switcher that keeps exactly
// one of them open. The switcher, on the object under which all screens lie, registers every
// screen below it at creation (one per runtime type, the last found wins), switches them all off
// and opens its default screen. A screen created later registers itself when its type is free.
// Opening a type without a registered screen does nothing. Opening closes the current
// screen and reports the new one's view, named after its object, to the screen analytics.
// The back key: a screen acts on it only when it was already open at the start of the frame, so
// one press acts once (BackKeyPressed).
// Main thread only. Screens and the switcher are held by weak handles.
#pragma once

#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace platform::ui {
class CanvasGroup;
}

class UIScreen : public platform::Component {
public:
    // The name the screen analytics receive: the screen object's name.
    virtual std::string screenName() const;
    // The controls of the screen take input or not (its canvas group's interactable flag).
    virtual void EnableInteraction(bool on);
    // Activates or deactivates the screen's object; on, reports the screen view. `immediate`
    // has no effect.
    virtual void EnableScreen(bool on, bool immediate);

    bool isShown() const;
    // The canvas group on the screen's object, looked up on first use (null without one).
    platform::ui::CanvasGroup* cg();
    // The screen component on the parent object, looked up on first use.
    UIScreen* parent();
    // How often the screen was opened.
    int openCount = 0;

    void OnCreate() override;
    void OnDestroyed() override;

private:
    platform::Ref<platform::ui::CanvasGroup> cg_;
    platform::Ref<UIScreen> parent_;
    bool cgLooked_ = false, parentLooked_ = false;
};

class UIScreenManager : public platform::Component {
public:
    static platform::Ref<UIScreenManager> instance;
    // When set before the switcher is created, that type opens instead of the default (once).
    static const std::type_info* overrideOpenScreen;

    // Set in the scene: the screen opened when the switcher is created.
    platform::Ref<UIScreen> defaultOpenScreen;
    platform::Ref<UIScreen> current;

    template <typename T>
    static void Open() {
        UIScreenManager* m = instance.get();
        UIScreen* screen = Find(typeid(T));
        if (m && screen) m->Open(screen);
    }
    template <typename T>
    static T* Get() {
        return static_cast<T*>(Find(typeid(T)));
    }
    static UIScreen* Get(const std::type_info& type) { return Find(type); }
    template <typename T>
    static bool IsOnScreen() {
        UIScreen* s = Find(typeid(T));
        return s && IsOnScreen(s);
    }
    static bool IsOnScreen(const UIScreen* screen);
    // Closes the current screen, then opens `screen` (either may be empty).
    void Open(UIScreen* screen);
    // Closes every registered screen; none is current afterwards.
    static void CloseAll();
    // The open screen, or null.
    static UIScreen* currentScreen();
    // The screen's width to height as two small whole numbers (x : y).
    static std::pair<float, float> GetScreenAspectRatio();
    static std::pair<float, float> AspectRatioOf(float width, float height);
    static bool IsIphoneX() { return false; }

    // Whether the back key went down this frame for a screen that was open when the frame began.
    static bool BackKeyPressed(const UIScreen* screen);

    // Enters the screen under its type; with `replace` false only when no live screen holds it.
    static void Register(UIScreen* screen, bool replace = true);
    static void Unregister(UIScreen* screen);
    static void ResetForTests();

    void OnCreate() override;
    void OnDestroyed() override;

private:
    static UIScreen* Find(const std::type_info& type);
    static std::map<std::type_index, platform::Ref<UIScreen>> screens_;
    // The frame in which the current screen was opened.
    static std::int64_t openedFrame_;
};
