// The main menu's notification drawer: NotificationArea lists the stored in-app notifications on
// a fixed pool of NotificationStub objects below "Root", in priority order, lets a higher
// priority displace a lower one when every stub is busy, and refills 0.15 s of game time after a
// stub is gone. A stub shows a notification's icon (plain or signed-distance-field, fetched
// through the shared image cache when the icon has an address), title and subtitle, runs its tap
// action and dismisses it with its close button unless it persists.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "services/quibix_messages.h"

namespace platform::ui {
class Button;
class Image;
class Text;
}  // namespace platform::ui
namespace platform {
class Animator;
class Sprite;
}  // namespace platform

class NotificationStub : public platform::Component {
public:
    platform::Ref<platform::ui::Image> image;     // "Root/Image": the plain icon
    platform::Ref<platform::ui::Image> sdfImage;  // "Root/SDFImage": the signed-distance-field icon
    platform::Ref<platform::ui::Image> currentImage;
    std::shared_ptr<platform::Sprite> defaultImageSprite;
    platform::Ref<platform::ui::Text> message, tapMessage;
    platform::Ref<platform::ui::Button> stubButton, dismissButton;
    platform::Ref<platform::Animator> anim;
    QuibixMessages::NotificationPtr notification;
    platform::Event<NotificationStub*> onRemoved, onSelected;

    void Show(QuibixMessages::NotificationPtr n);
    void Dismiss(bool removeNotification);
    void RefreshTranslations();
    void EnableInteraction(bool on);
    bool free() const;

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void Select();
    void OnNotificationUpdated();
    void OnNotificationRemoved();
    void Unsubscribe();

    platform::Event<>::Token translationToken_ = 0, removeToken_ = 0, updateToken_ = 0;
};

class NotificationArea : public platform::Component {
public:
    static constexpr float kHintSeconds = 7.0f;

    std::vector<platform::Ref<NotificationStub>> notifications;
    std::vector<platform::Ref<NotificationStub>> stubsShown;
    platform::Ref<platform::Animator> tapHint;
    bool userInteracted = false;
    bool bCheckNotifications = false;
    float refillDelay = 0.15f;
    double refillTime = 0;
    float timeSinceNotificationAppeared = 0;

    void CheckNotifications();
    NotificationStub* AddStub(const QuibixMessages::NotificationPtr& n);
    static void SetStubPosition(NotificationStub* stub, int slot);
    void EnableInteraction(bool on);

    void OnCreate() override;
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    void StubRemoved(NotificationStub* stub);
    bool Shows(const QuibixMessages::NotificationPtr& n) const;

    std::uint64_t addedToken_ = 0;
};
