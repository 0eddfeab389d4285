// QuibixMessages: the in-app message records (notifications, popups, images, buttons, banners,
// messages and actions) with their JSON readers and the registry of action types, and the
// process-wide store of notifications and banners by id, with its events, the shared image
// cache and the standard action handlers a host may register.
// JSON readers: the object forms raise std::runtime_error for a value of a kind they cannot take
// (as marked at each reader); the text forms of the notification and popup readers never raise.
// Depends on: nlohmann json, platform (event, colour, sprite, application), foundation
// (translation), services (download cache).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/event.h"
#include "platform/math/color.h"
#include "platform/render/sprite.h"
#include "services/download_cache.h"

class QuibixMessages {
public:
    using Json = nlohmann::ordered_json;

    // ---- Records
    // An image reference: an address ("res:" + a packaged sprite path, or a download address),
    // or a sprite already in memory. One that no constructor filled is all zero.
    struct ImageInfo {
        std::string url;
        std::shared_ptr<platform::Sprite> image;
        bool sdf = false;
        platform::Color color = platform::Color::clear();
        float scale = 0.0f;

        ImageInfo() = default;
        ImageInfo(std::string url, bool sdf);
        ImageInfo(std::string url, float scale, bool sdf);
        ImageInfo(std::string url, bool sdf, const platform::Color& color);
        ImageInfo(std::string url, float scale, bool sdf, const platform::Color& color);
        ImageInfo(std::shared_ptr<platform::Sprite> image, bool sdf);
        ImageInfo(std::shared_ptr<platform::Sprite> image, float scale, bool sdf);
        ImageInfo(std::shared_ptr<platform::Sprite> image, bool sdf, const platform::Color& color);
        ImageInfo(std::shared_ptr<platform::Sprite> image, float scale, bool sdf, const platform::Color& color);
        // The string-literal forms are address forms.
        ImageInfo(const char* url, bool sdf) : ImageInfo(std::string(url ? url : ""), sdf) {}
        ImageInfo(const char* url, float scale, bool sdf) : ImageInfo(std::string(url ? url : ""), scale, sdf) {}
        ImageInfo(const char* url, bool sdf, const platform::Color& color)
            : ImageInfo(std::string(url ? url : ""), sdf, color) {}
        ImageInfo(const char* url, float scale, bool sdf, const platform::Color& color)
            : ImageInfo(std::string(url ? url : ""), scale, sdf, color) {}

        // Fills the reference from a JSON object in place; any other value changes nothing.
        // Raises for an "sdf" that is not a boolean, a null "color" or a "scale" that is not a
        // floating number.
        void Parse(const Json& value);
    };

    struct Action;

    struct Notification {
        enum class Priority : int { VeryLow = 0, Low = 1, Normal = 2, High = 3, VeryHigh = 4 };

        std::string id;
        std::string title;  // "t9n:" + key for a translated text
        std::string sub;
        ImageInfo icon;
        bool autoCancel = false;
        bool persist = false;
        Priority priority = Priority::Normal;
        std::function<void()> onTap;
        std::function<void()> onDismiss;
        platform::Event<> onRemove;
        platform::Event<> onUpdate;

        std::string GetTitle() const;
        std::string GetSubTitle() const;
        void OnRemove() { onRemove.Invoke(); }
        void OnUpdate() { onUpdate.Invoke(); }

        // True when the record is usable. The object form raises for a missing "id" or a null
        // "onTap"/"onDismiss" (and through the image reader); the text form never raises.
        bool Parse(const Json& object);
        bool Parse(std::string_view text);
        bool Parse(const std::string& text) { return Parse(std::string_view(text)); }
        bool Parse(const char* text) { return text && Parse(std::string_view(text)); }
    };

    struct Popup {
        struct ButtonInfo {
            std::string label;
            std::function<void()> action;
            platform::Color color = platform::Color::clear();
            ImageInfo image;
            bool hasImage = false;

            ButtonInfo() = default;
            explicit ButtonInfo(std::string label);
            ButtonInfo(std::string label, std::function<void()> action);
            ButtonInfo(std::string label, const ImageInfo& image, std::function<void()> action);
            ButtonInfo(std::string label, std::function<void()> action, const platform::Color& color);
            explicit ButtonInfo(const ImageInfo& image);
            ButtonInfo(const ImageInfo& image, std::function<void()> action);
            ButtonInfo(const ImageInfo& image, std::function<void()> action, const platform::Color& color);
        };

        std::string head;  // a translation key written "t9n:" + key, or plain text
        std::string body;
        ImageInfo icon;
        std::string template_;  // the dialog template's name ("template")
        std::optional<std::vector<ButtonInfo>> buttons;
        int defaultBtn = 0;
        std::function<void()> onAbort;
        std::function<void()> onClose;

        std::string GetHead() const;
        std::string GetBody() const;
        // Empty for an index outside the buttons.
        std::string GetButtonLabel(int i) const;

        // True when the record is usable. The object form raises for a null "buttons",
        // "onAbort" or "onClose", a "defaultBtn" that is no 32-bit integer, or through the image
        // reader; the text form never raises.
        bool Parse(const Json& object);
        bool Parse(std::string_view text);
        bool Parse(const std::string& text) { return Parse(std::string_view(text)); }
        bool Parse(const char* text) { return text && Parse(std::string_view(text)); }
    };

    struct Banner {
        std::string id;
        std::string template_;  // "template"
        ImageInfo image;        // an image set in code; the JSON form fills `images`
        Json data;
        std::map<std::string, ImageInfo> images;
        std::map<std::string, platform::Color> colors;
        std::function<void()> action;

        // True when usable; raises for a missing "id" or "template" (and through the image reader).
        bool Parse(const Json& object);
    };

    struct Action {
        using Handler = std::function<void(Action&, bool activate)>;

        Handler actionDelegate;
        std::optional<Json> data;  // the action's JSON object; none when it was not an object

        Action() = default;
        Action(const std::string& type, const Json& object);
        explicit Action(const Json& object);
        void Init(const std::string& type, const Json& object);
        void Invoke();
        void Revoke();

        static std::map<std::string, Handler>& delegateLookup();
        // Raises std::runtime_error when `key` is already registered.
        static void AddActionDelegate(const std::string& key, Handler handler);
        static std::vector<Action> ParseArray(const Json& object);

        // Standard handlers a host may register under type names of its choice.
        static void OpenLink(Action& action, bool activate);
        static void Deeplink(Action& action, bool activate);
        static void AddNotification(Action& action, bool activate);
        static void RemoveNotification(Action& action, bool activate);
        static void ShowPopup(Action& action, bool activate);
        static void AddBanner(Action& action, bool activate);
    };

    struct Message {
        Json data;
        std::vector<Action> actions;

        // Raise std::runtime_error when the value is not a JSON object.
        static Message Parse(const Json& object);
        static Message Parse(std::string_view text);
        static Message Parse(const std::string& text) { return Parse(std::string_view(text)); }
        static Message Parse(const char* text) { return Parse(std::string_view(text ? text : "")); }
        // None for no list; raises for an element that is not an object.
        static std::optional<std::vector<Message>> ParseArray(const Json* list);
        void InvokeActions();
        void RevokeActions();
    };

    using NotificationPtr = std::shared_ptr<Notification>;

    // "RRGGBBAA" or "RRGGBB" (any other length reads as red, green, blue), optionally after
    // "0x"; white for anything unreadable.
    static platform::Color GetColorFromHex(std::string_view text);
    static platform::Color GetColorFromHex(const char* text) {
        return text ? GetColorFromHex(std::string_view(text)) : platform::Color::white();
    }

    // ---- Store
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
    // Raises the notification's own onRemove while it is still stored, removes it, then raises
    // notificationRemoved; an unknown id changes nothing.
    static void RemoveNotification(const std::string& id);
    static void RemoveNotification(const NotificationPtr& note);
    // None when nothing was stored, or when the id is not stored.
    static NotificationPtr GetNotification(const std::string& id);
    static bool HasNotificationStore();
    static void ShowPopup(const Popup& popup);
    static std::optional<std::vector<Banner>> GetBanners();
    static void AddBanner(const Banner& banner);
    static void GetMessagesFromServer() {}

    static void ResetForTests();
};
