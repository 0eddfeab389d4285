// QuibixMessages: the in-app message records (notifications, popups, images, banners) and the
// process-wide store of notifications and banners by id, with its events and the shared image
// cache.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/math/color.h"
#include "services/download_cache.h"

class QuibixMessages {
public:
    struct ImageInfo {
        std::string url;  // an address, "res:" + a packaged resource path, or empty
        bool sdf = false;
        platform::Color color = platform::Color::white();
        float scale = 1.0f;
    };

    struct Notification {
        enum class Priority : int { VeryLow = 0, Low = 1, Normal = 2, High = 3, VeryHigh = 4 };

        std::string id;
        std::string title;
        std::string sub;
        ImageInfo icon;
        bool persist = false;
        Priority priority = Priority::Normal;
        std::function<void()> onTap;
        platform::Event<> onRemove;
    };

    struct Popup {
        struct ButtonInfo {
            std::string label;
            std::function<void()> action;
            ImageInfo image;
            bool hasImage = false;
        };

        std::string head;  // a translation key written "t9n:" + key, or plain text
        std::string body;
        ImageInfo icon;
        std::optional<std::vector<ButtonInfo>> buttons;
        std::function<void()> onAbort;
        std::function<void()> onClose;

        std::string GetHead() const;
        std::string GetBody() const;
    };

    struct Banner {
        std::string id;
        ImageInfo image;
    };

    using NotificationPtr = std::shared_ptr<Notification>;

    static DownloadCache& imageCache();
    static platform::Event<NotificationPtr>& notificationAdded();
    static platform::Event<>& notificationRemoved();
    static platform::Event<const Popup&>& showPopup();

    // A new array of the stored notifications (highest priority first when asked), or none when
    // nothing was ever added.
    static std::optional<std::vector<NotificationPtr>> GetNotifications(bool prioritize);
    static int GetNotificationsCount();
    // Stores by id: a known id is replaced in place without an event; a new one raises
    // notificationAdded.
    static void AddNotification(NotificationPtr note);
    static void RemoveNotification(const std::string& id);
    // None when nothing was stored, or when the id is not stored.
    static NotificationPtr GetNotification(const std::string& id);
    static void ShowPopup(const Popup& popup);
    static std::optional<std::vector<Banner>> GetBanners();
    static void AddBanner(const Banner& banner);
    static void GetMessagesFromServer() {}

    static void ResetForTests();
};
