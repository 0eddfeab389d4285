// UIScreen and UIScreenManager: the game's full-screen panels and the switcher that keeps exactly
// one of them open. A screen registers itself when it is created and leaves when destroyed;
// opening a type without a registered screen opens nothing. Opening reports the screen to the
// screen analytics. Main thread only.
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

class UIScreen : public platform::Component {
public:
    // The name the screen analytics receive.
    virtual std::string screenName() const = 0;
    bool isShown() const { return shown_; }
    // How often the screen was opened.
    int openCount = 0;

    void OnCreate() override;
    void OnDestroyed() override;

protected:
    virtual void OnShow() {}
    virtual void OnHide() {}

private:
    friend class UIScreenManager;
    void Show();
    void Hide();
    bool shown_ = false;
};

class UIScreenManager {
public:
    template <typename T>
    static void Open() {
        OpenScreen(Find(typeid(T)));
    }
    template <typename T>
    static T* Get() {
        return static_cast<T*>(Find(typeid(T)));
    }
    template <typename T>
    static bool IsOnScreen() {
        UIScreen* open = current();
        return open && typeid(*open) == typeid(T);
    }
    // Closes the open screen, if any.
    static void CloseAll();
    static UIScreen* current() { return current_.get(); }

    static void Register(UIScreen* screen);
    static void Unregister(UIScreen* screen);
    static void ResetForTests();

private:
    static UIScreen* Find(const std::type_info& type);
    static void OpenScreen(UIScreen* screen);
    static std::vector<platform::Ref<UIScreen>> screens_;
    static platform::Ref<UIScreen> current_;
};
