/*
 * Shows pending notifications in a fixed set of stubs found in the scene and reused. The area
 * reads the list from QuibixMessages when enabled and takes new arrivals by event, and AddStub
 * gives each a free stub and a row. When a notification goes away, its stub clears its pointer and
 * deactivates, which makes OnDisabled raise onRemoved; StubRemoved then closes the gap and
 * schedules a refill. A stub hidden with its notification still set reports nothing.
 */
#include "screens/notification_area.h"

#include <algorithm>

#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/render/animator.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using Notification = QuibixMessages::Notification;

// ---- NotificationStub

void NotificationStub::OnCreate() {
    image = QuibixExtensions::Get<platform::ui::Image>(this, "Root/Image");
    sdfImage = QuibixExtensions::Get<platform::ui::Image>(this, "Root/SDFImage");
    if (auto* i = image.get()) defaultImageSprite = i->sprite();
    message = QuibixExtensions::Get<platform::ui::Text>(this, "Root/Text");
    tapMessage = QuibixExtensions::Get<platform::ui::Text>(this, "Root/TapText");
    stubButton = QuibixExtensions::Get<platform::ui::Button>(this, "Root");
    dismissButton = QuibixExtensions::Get<platform::ui::Button>(this, "Root/Close");
    anim = sceneObject().GetComponent<platform::Animator>();
    if (auto* b = stubButton.get()) b->onClick.AddListener([this] { Select(); });
    if (auto* b = dismissButton.get()) b->onClick.AddListener([this] { Dismiss(true); });
}

void NotificationStub::OnEnabled() {
    translationToken_ = Translation::onUpdateTranslationTable.Add([this] { RefreshTranslations(); });
}

void NotificationStub::OnDisabled() {
    Translation::onUpdateTranslationTable.Remove(translationToken_);
    // A notification still set means the stub was merely hidden, as when the area closes. Once it
    // is cleared, the default picture is restored for the next use of the stub and the area is
    // told.
    if (notification) return;
    if (auto* i = image.get()) i->SetSprite(defaultImageSprite);
    if (auto* i = sdfImage.get()) i->SetSprite(nullptr);
    onRemoved.Invoke(this);
}

void NotificationStub::OnDestroyed() { Unsubscribe(); }

// activeSelf ignores the parents, so deactivating an ancestor does not free a stub;
// NotificationArea::OnDisabled deactivates each one for that.
bool NotificationStub::free() const { return !sceneObject().activeSelf(); }

void NotificationStub::Unsubscribe() {
    // The tokens belong to this notification's events, so call this before the pointer is replaced
    // or reset.
    if (!notification) return;
    notification->onRemove.Remove(removeToken_);
    notification->onUpdate.Remove(updateToken_);
}

void NotificationStub::Show(QuibixMessages::NotificationPtr n) {
    // A hidden stub may still listen to an earlier notification, so that one is let go before the
    // new pointer overwrites it.
    Unsubscribe();
    notification = std::move(n);
    if (!notification) return;
    removeToken_ = notification->onRemove.Add([this] { OnNotificationRemoved(); });
    updateToken_ = notification->onUpdate.Add([this] { OnNotificationUpdated(); });
    // Filled in before activation, so the stub does not appear with its former text.
    OnNotificationUpdated();
    sceneObject().SetActive(true);
    if (auto* a = anim.get()) {
        a->ResetTrigger("Dismiss");
        a->SetTrigger("Appear");
    }
}

void NotificationStub::OnNotificationUpdated() {
    if (!notification) return;
    const QuibixMessages::ImageInfo& icon = notification->icon;
    currentImage = icon.sdf ? sdfImage : image;
    if (auto* i = currentImage.get()) i->SetColor(icon.color);
    // Both elements stay hidden until the fetch callback shows the chosen one; an icon with no URL
    // shows the plain image at once.
    if (auto* i = image.get()) i->SetEnabled(false);
    if (auto* i = sdfImage.get()) i->SetEnabled(false);
    RefreshTranslations();
    if (auto* b = dismissButton.get()) b->sceneObject().SetActive(!notification->persist);
    if (icon.url.empty()) {
        if (auto* i = image.get()) i->SetEnabled(true);
        return;
    }
    // The icon lands only on this stub while it still shows this notification; an icon that
    // cannot be had leaves the picture the element already holds.
    platform::Ref<NotificationStub> self(this);
    // Held weakly, so a pending fetch does not keep a removed notification alive.
    std::weak_ptr<QuibixMessages::Notification> shown = notification;
    QuibixMessages::imageCache().FetchSprite(icon.url, [self, shown](std::shared_ptr<platform::Sprite> sprite) {
        NotificationStub* stub = self.get();
        const auto n = shown.lock();
        if (!stub || !n || stub->notification != n) return;
        platform::ui::Image* target = stub->currentImage.get();
        if (!target) return;
        if (sprite) target->SetSprite(std::move(sprite));
        target->SetEnabled(true);
    });
}

void NotificationStub::RefreshTranslations() {
    if (!notification) return;
    if (auto* t = message.get()) t->SetText(notification->GetTitle());
    if (auto* t = tapMessage.get()) t->SetText(notification->GetSubTitle());
}

void NotificationStub::EnableInteraction(bool on) {
    if (auto* b = stubButton.get()) b->SetInteractable(on);
    if (auto* b = dismissButton.get()) b->SetInteractable(on);
}

void NotificationStub::Select() {
    onSelected.Invoke(this);
    // The copy keeps the notification alive through the callbacks: onTap may remove it, which
    // resets the member, and the id is still read afterwards.
    const QuibixMessages::NotificationPtr n = notification;
    if (!n) return;
    if (n->onTap) n->onTap();
    if (n->autoCancel) QuibixMessages::RemoveNotification(n->id);
}

void NotificationStub::Dismiss(bool removeNotification) {
    const QuibixMessages::NotificationPtr n = notification;
    if (!n || n->persist) return;
    if (n->onDismiss) n->onDismiss();
    // AddStub passes false to make room: RemoveNotification is then not called, so the
    // notification can return in a later CheckNotifications. onDismiss runs either way.
    if (removeNotification) QuibixMessages::RemoveNotification(n->id);
    else n->OnRemove();
}

// Without an animator to play the dismissal the stub goes at once.
void NotificationStub::OnNotificationRemoved() {
    // The order matters: Unsubscribe needs the pointer, and the pointer must be empty before
    // deactivation, because OnDisabled reports a removal only when it finds none.
    Unsubscribe();
    notification.reset();
    if (isActiveAndEnabled()) sceneObject().SetActive(false);
}

// ---- NotificationArea

void NotificationArea::OnCreate() {
    if (platform::SceneObject* root = QuibixExtensions::FindDescendant(&sceneObject(), "Root")) {
        for (NotificationStub* stub : root->GetComponentsInChildren<NotificationStub>(true)) notifications.emplace_back(stub);
    }
    stubsShown.reserve(notifications.size());
    tapHint = sceneObject().GetComponent<platform::Animator>();
}

void NotificationArea::OnEnabled() {
    // Picks up what arrived while the area was disabled and not subscribed.
    CheckNotifications();
    addedToken_ = QuibixMessages::notificationAdded().Add([this](QuibixMessages::NotificationPtr n) {
        if (isActiveAndEnabled()) AddStub(n);
    });
}

void NotificationArea::OnFirstFrame() {
    for (auto& ref : notifications) {
        NotificationStub* stub = ref.get();
        if (!stub) continue;
        // Hidden before the handlers are attached, so the onRemoved of an empty stub does not
        // count as user interaction.
        stub->sceneObject().SetActive(false);
        stub->onRemoved.Add([this](NotificationStub* s) { StubRemoved(s); });
        stub->onSelected.Add([this](NotificationStub*) { userInteracted = true; });
    }
    // OnEnabled may have filled stubs that the loop has just hidden; without clearing, the refill
    // would count their rows and start too low.
    stubsShown.clear();
    CheckNotifications();
}

void NotificationArea::OnDisabled() {
    QuibixMessages::notificationAdded().Remove(addedToken_);
    std::vector<platform::Ref<NotificationStub>> shown;
    shown.swap(stubsShown);
    for (auto& ref : notifications) {
        if (auto* stub = ref.get()) stub->sceneObject().SetActive(false);
    }
}

void NotificationArea::OnFrame() {
    if (!stubsShown.empty() && !userInteracted) {
        timeSinceNotificationAppeared += static_cast<float>(platform::Time::unscaledDeltaTime());
        if (timeSinceNotificationAppeared > kHintSeconds) {
            // Restarting the timer repeats the hint at this interval until a stub is tapped or
            // removed.
            timeSinceNotificationAppeared = 0;
            if (auto* a = tapHint.get()) a->SetTrigger("ShowHint");
        }
    }
    if (bCheckNotifications && platform::Time::time() > refillTime) {
        CheckNotifications();
        bCheckNotifications = false;
    }
}

bool NotificationArea::Shows(const QuibixMessages::NotificationPtr& n) const {
    return std::any_of(notifications.begin(), notifications.end(), [&](const platform::Ref<NotificationStub>& ref) {
        const NotificationStub* stub = ref.get();
        // The free check matters because a hidden stub can still point at a notification it no
        // longer displays.
        return stub && !stub->free() && stub->notification == n;
    });
}

void NotificationArea::CheckNotifications() {
    const auto list = QuibixMessages::GetNotifications(true);
    if (!list || list->empty()) return;
    for (const auto& n : *list) {
        if (Shows(n)) continue;
        // With no free stub AddStub returns null, and the rest of the list would fare no better.
        if (!AddStub(n)) return;
    }
}

NotificationStub* NotificationArea::AddStub(const QuibixMessages::NotificationPtr& n) {
    if (!n) return nullptr;
    NotificationStub* freeStub = nullptr;
    for (auto& ref : notifications) {
        if (ref && ref->free()) {
            freeStub = ref.get();
            break;
        }
    }
    if (!freeStub) {
        NotificationStub* lowest = nullptr;
        // Searching from the bottom with strict comparisons picks the lowest priority and, among
        // equals, the lowest row: with 1, 3, 1 shown and a 2 arriving, the third stub goes. An
        // arrival of equal priority displaces nothing.
        for (auto it = stubsShown.rbegin(); it != stubsShown.rend(); ++it) {
            NotificationStub* stub = it->get();
            if (!stub || !stub->notification || stub->notification->priority >= n->priority) continue;
            if (!lowest || stub->notification->priority < lowest->notification->priority) lowest = stub;
        }
        if (lowest) lowest->Dismiss(false);
        return nullptr;
    }
    // The size is read before the stub is appended, which makes the slot zero-based.
    SetStubPosition(freeStub, static_cast<int>(stubsShown.size()));
    stubsShown.emplace_back(freeStub);
    freeStub->Show(n);
    return freeStub;
}

void NotificationArea::SetStubPosition(NotificationStub* stub, int slot) {
    auto* rect = stub ? stub->sceneObject().GetComponent<platform::ui::RectTransform>() : nullptr;
    if (!rect) return;
    const float h = rect->rect().height;
    const platform::Vector2 at = rect->anchoredPosition();
    // Rows hang down from the anchor by their centres: at height 100, slot 0 sits at -50 and slot
    // 2 at -250. They line up only while the stubs share one height.
    rect->SetAnchoredPosition({at.x, -(h * 0.5f + h * static_cast<float>(slot))});
}

void NotificationArea::EnableInteraction(bool on) {
    for (auto& ref : notifications) {
        if (auto* stub = ref.get()) stub->EnableInteraction(on);
    }
}

void NotificationArea::StubRemoved(NotificationStub* stub) {
    userInteracted = true;
    auto it = std::find_if(stubsShown.begin(), stubsShown.end(), [stub](const auto& r) { return r.get() == stub; });
    if (it == stubsShown.end()) return;
    // With A, B and C shown and B removed, erase returns the position of C, which moves from slot
    // 2 to slot 1; rows above the gap stay.
    it = stubsShown.erase(it);
    for (; it != stubsShown.end(); ++it) SetStubPosition(it->get(), static_cast<int>(it - stubsShown.begin()));
    bCheckNotifications = true;
    // Each removal pushes the time back, so several in quick succession share one refill.
    refillTime = platform::Time::time() + refillDelay;
}
