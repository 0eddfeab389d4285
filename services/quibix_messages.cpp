#include "services/quibix_messages.h"

#include <algorithm>

namespace {

struct Store {
    std::optional<std::map<std::string, QuibixMessages::NotificationPtr>> notifications;
    std::vector<std::string> order;  // ids in the order they were first added
    std::optional<std::map<std::string, QuibixMessages::Banner>> banners;
};

Store& S() {
    static Store store;
    return store;
}

}  // namespace

// The popup's texts go through the translation when it lands with the localisation tables;
// until then a "t9n:" text shows its key.
std::string QuibixMessages::Popup::GetHead() const { return head; }
std::string QuibixMessages::Popup::GetBody() const { return body; }

DownloadCache& QuibixMessages::imageCache() {
    static DownloadCache cache("images", false, 100, false);
    return cache;
}

platform::Event<QuibixMessages::NotificationPtr>& QuibixMessages::notificationAdded() {
    static platform::Event<NotificationPtr> event;
    return event;
}

platform::Event<>& QuibixMessages::notificationRemoved() {
    static platform::Event<> event;
    return event;
}

platform::Event<const QuibixMessages::Popup&>& QuibixMessages::showPopup() {
    static platform::Event<const Popup&> event;
    return event;
}

std::optional<std::vector<QuibixMessages::NotificationPtr>> QuibixMessages::GetNotifications(bool prioritize) {
    Store& s = S();
    if (!s.notifications) return std::nullopt;
    std::vector<NotificationPtr> out;
    for (const auto& id : s.order) {
        auto it = s.notifications->find(id);
        if (it != s.notifications->end()) out.push_back(it->second);
    }
    if (prioritize) {
        std::stable_sort(out.begin(), out.end(),
                         [](const NotificationPtr& a, const NotificationPtr& b) { return a->priority > b->priority; });
    }
    return out;
}

int QuibixMessages::GetNotificationsCount() {
    return S().notifications ? static_cast<int>(S().notifications->size()) : 0;
}

void QuibixMessages::AddNotification(NotificationPtr note) {
    if (!note) return;
    Store& s = S();
    if (!s.notifications) s.notifications.emplace();
    auto it = s.notifications->find(note->id);
    if (it != s.notifications->end()) {
        it->second = std::move(note);
        return;
    }
    s.order.push_back(note->id);
    (*s.notifications)[note->id] = note;
    notificationAdded().Invoke(note);
}

void QuibixMessages::RemoveNotification(const std::string& id) {
    Store& s = S();
    if (!s.notifications) return;
    auto it = s.notifications->find(id);
    if (it == s.notifications->end()) return;
    NotificationPtr note = it->second;
    note->onRemove.Invoke();
    s.notifications->erase(id);
    s.order.erase(std::remove(s.order.begin(), s.order.end(), id), s.order.end());
    notificationRemoved().Invoke();
}

QuibixMessages::NotificationPtr QuibixMessages::GetNotification(const std::string& id) {
    Store& s = S();
    if (!s.notifications) return nullptr;
    auto it = s.notifications->find(id);
    return it == s.notifications->end() ? nullptr : it->second;
}

void QuibixMessages::ShowPopup(const Popup& popup) {
    if (showPopup()) showPopup().Invoke(popup);
}

std::optional<std::vector<QuibixMessages::Banner>> QuibixMessages::GetBanners() {
    Store& s = S();
    if (!s.banners) return std::nullopt;
    std::vector<Banner> out;
    for (const auto& [id, banner] : *s.banners) out.push_back(banner);
    return out;
}

void QuibixMessages::AddBanner(const Banner& banner) {
    Store& s = S();
    if (!s.banners) s.banners.emplace();
    (*s.banners)[banner.id] = banner;
}

void QuibixMessages::ResetForTests() {
    S() = Store{};
    notificationAdded().Clear();
    notificationRemoved().Clear();
    showPopup().Clear();
}
