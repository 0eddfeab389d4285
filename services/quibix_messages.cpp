/*
 * Turns JSON messages into actions, notifications, popups and banners, and keeps the notifications
 * and banners in one process-wide store. Message::Parse makes an Action of each top-level key, and
 * Action::Init looks its handler up in a registry, so handlers must be registered before a message
 * is parsed. Invoking an action calls its handler, which parses the action's data and then changes
 * the store or raises an event. Malformed input makes the JSON readers return false or raise an
 * error through Fail, depending on the key. The store and the registry are statics without a lock.
 */
#include "services/quibix_messages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "foundation/translation.h"
#include "platform/app/application.h"
#include "platform/core/log.h"

namespace {

using Json = QuibixMessages::Json;

// Both maps stay unset until the first add, which lets callers tell "never used" from "empty now".
// The map sorts by id, so the order of arrival needs its own list; an id must enter and leave both
// together.
struct Store {
    std::optional<std::map<std::string, QuibixMessages::NotificationPtr>> notifications;
    std::vector<std::string> order;  // ids in the order they were first added
    std::optional<std::map<std::string, QuibixMessages::Banner>> banners;
};

Store& S() {
    static Store store;
    return store;
}

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("QuibixMessages: " + what); }

// Returns null for an absent key, but a pointer to a null value for a key that is present with
// null; several readers treat the two differently. The pointer leads into the object and is valid
// only as long as the object is.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A text field: a text value sets it, any other value empties it, an absent key leaves it.
void ReadText(const Json& object, const char* key, std::string& field) {
    if (const Json* v = Member(object, key)) field = v->is_string() ? v->get<std::string>() : std::string();
}

// The action is held by a shared pointer, so copies of the callback all invoke the same Action.
// Its handler is looked up here, when the JSON is read, and not when the callback runs.
std::function<void()> ActionCallback(const Json& object) {
    auto action = std::make_shared<QuibixMessages::Action>(object);
    return [action] { action->Invoke(); };
}

// A callback field: an object becomes an action, null fails the read, anything else leaves it.
void ReadCallback(const Json& object, const char* key, std::function<void()>& field) {
    const Json* v = Member(object, key);
    if (!v) return;
    if (v->is_null()) Fail(std::string("\"") + key + "\" is null");
    if (v->is_object()) field = ActionCallback(*v);
}

// The value of a "defaultBtn": null 0, booleans 0 and 1, numbers (fractions to the nearest
// whole, halves to even) and integer texts within 32 bits; anything else fails the read.
int ToInt32(const Json& v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (v.is_null()) return 0;
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // The parser stores whole numbers without a minus sign as unsigned, and these also count
        // as integers. They are tested first because a value above the signed 64-bit range would
        // otherwise be misread.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi)) Fail("\"defaultBtn\" is out of range");
            return static_cast<int>(u);
        }
        auto i = v.get<std::int64_t>();
        if (i < lo || i > hi) Fail("\"defaultBtn\" is out of range");
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        // Rounding comes before the range check: 2.5 gives 2, 3.5 gives 4, and 2147483647.5 rounds
        // up to 2147483648 and is refused.
        double r = std::nearbyint(v.get<double>());  // the default rounding: halves to even
        if (!std::isfinite(r) || r < lo || r > hi) Fail("\"defaultBtn\" is out of range");
        return static_cast<int>(r);
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        std::size_t b = 0, e = s.size();
        while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
        while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
        std::size_t p = b;
        bool negative = false;
        // One sign is accepted. A text that is empty, blank or just a sign has no digits left and
        // fails on the next line.
        if (p < e && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
        if (p == e) Fail("\"defaultBtn\" is not a number");
        std::int64_t value = 0;
        for (; p < e; ++p) {
            if (!std::isdigit(static_cast<unsigned char>(s[p]))) Fail("\"defaultBtn\" is not a number");
            value = value * 10 + (s[p] - '0');
            // The extra 1 lets the digits of "-2147483648" through, since the sign is applied
            // afterwards; "2147483648" passes here and is refused by the check below. Testing
            // after each digit also keeps a long text from overflowing the 64-bit value.
            if (value > static_cast<std::int64_t>(hi) + 1) Fail("\"defaultBtn\" is out of range");
        }
        if (negative) value = -value;
        if (value < lo || value > hi) Fail("\"defaultBtn\" is out of range");
        return static_cast<int>(value);
    }
    Fail("\"defaultBtn\" is not a number");
}

std::optional<Json> ParseJson(std::string_view text) {
    // The last argument turns exceptions off, so bad text, including an empty one, comes back as a
    // discarded value.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// A shared null value for places that need a reference but have no object. The Parse methods
// return false for it, and RequiredId fails on it.
const Json& NoObject() {
    static const Json none;
    return none;
}

}  // namespace

// ---- Colours

platform::Color QuibixMessages::GetColorFromHex(std::string_view text) {
    const platform::Color white = platform::Color::white();
    // Only a small "0x" is removed as a prefix. Any other character that is not a hex digit, such
    // as "#", makes the result white.
    if (text.substr(0, 2) == "0x") text.remove_prefix(2);
    const std::size_t length = text.size();
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return white;
    std::uint32_t v = 0;
    int significant = 0;
    for (std::size_t i = b; i < e; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return white;
        // Leading zeros do not count as significant. A ninth significant digit would push the
        // first one out of the 32 bits, so such a text gives white.
        if (significant > 0 || digit != 0) ++significant;
        if (significant > 8) return white;
        v = (v << 4) | static_cast<std::uint32_t>(digit);
    }
    auto byte = [v](int shift) { return static_cast<float>((v >> shift) & 0xFFu) / 255.0f; };
    // Eight characters are read as red, green, blue and alpha: "FF800080" gives 1, 0.5, 0 and 0.5,
    // roughly. Other lengths are read as an opaque colour from the lowest 24 bits, so "0xFF8000"
    // is orange and "FF" is pure blue.
    if (length == 8) return {byte(24), byte(16), byte(8), byte(0)};
    return {byte(16), byte(8), byte(0), 1.0f};
}

// ---- ImageInfo

QuibixMessages::ImageInfo::ImageInfo(std::string u, bool s) : ImageInfo(std::move(u), 1.0f, s, platform::Color::white()) {}
QuibixMessages::ImageInfo::ImageInfo(std::string u, float sc, bool s)
    : ImageInfo(std::move(u), sc, s, platform::Color::white()) {}
QuibixMessages::ImageInfo::ImageInfo(std::string u, bool s, const platform::Color& c) : ImageInfo(std::move(u), 1.0f, s, c) {}
// The shorter constructors for an address end here, with scale 1 and white for what they were not
// given. The constructors for a sprite follow the same pattern.
QuibixMessages::ImageInfo::ImageInfo(std::string u, float sc, bool s, const platform::Color& c)
    : url(std::move(u)), sdf(s), color(c), scale(sc) {}
QuibixMessages::ImageInfo::ImageInfo(std::shared_ptr<platform::Sprite> i, bool s)
    : ImageInfo(std::move(i), 1.0f, s, platform::Color::white()) {}
QuibixMessages::ImageInfo::ImageInfo(std::shared_ptr<platform::Sprite> i, float sc, bool s)
    : ImageInfo(std::move(i), sc, s, platform::Color::white()) {}
QuibixMessages::ImageInfo::ImageInfo(std::shared_ptr<platform::Sprite> i, bool s, const platform::Color& c)
    : ImageInfo(std::move(i), 1.0f, s, c) {}
QuibixMessages::ImageInfo::ImageInfo(std::shared_ptr<platform::Sprite> i, float sc, bool s, const platform::Color& c)
    : image(std::move(i)), sdf(s), color(c), scale(sc) {}

// Anything but an object leaves the image as it was. For an object, an absent "url" keeps the old
// address, whereas an absent "sdf", "color" or "scale" goes back to its default. Fields are
// written one by one, so an error at "scale" leaves the earlier ones changed.
void QuibixMessages::ImageInfo::Parse(const Json& value) {
    if (!value.is_object()) return;
    if (const Json* v = Member(value, "url")) {
        if (v->is_string()) url = v->get<std::string>();
        else url.clear();
    }
    if (const Json* v = Member(value, "sdf")) {
        if (!v->is_boolean()) Fail("an image's \"sdf\" is not a boolean");
        sdf = v->get<bool>();
    } else {
        sdf = false;
    }
    if (const Json* v = Member(value, "color")) {
        if (v->is_null()) Fail("an image's \"color\" is null");
        color = v->is_string() ? GetColorFromHex(v->get_ref<const std::string&>()) : platform::Color::white();
    } else {
        color = platform::Color::white();
    }
    if (const Json* v = Member(value, "scale")) {
        // A whole number does not count as a floating number: 2.0 is accepted, while 2 fails the
        // read.
        if (!v->is_number_float()) Fail("an image's \"scale\" is not a floating number");
        scale = static_cast<float>(v->get<double>());
    } else {
        scale = 1.0f;
    }
}

// ---- Notification

std::string QuibixMessages::Notification::GetTitle() const { return Translation::Str(title); }
std::string QuibixMessages::Notification::GetSubTitle() const { return Translation::Str(sub); }

// An absent "id" raises an error, while an empty id or one that is not a text returns false.
// Nothing but the id has been changed in either case. Later errors come from the image or from a
// null callback and leave the fields read so far.
bool QuibixMessages::Notification::Parse(const Json& object) {
    if (!object.is_object()) return false;
    const Json* idValue = Member(object, "id");
    if (!idValue) Fail("a notification has no \"id\"");
    id = idValue->is_string() ? idValue->get<std::string>() : std::string();
    if (id.empty()) return false;
    ReadText(object, "title", title);
    ReadText(object, "subtitle", sub);
    if (const Json* v = Member(object, "image")) icon.Parse(*v);
    ReadCallback(object, "onTap", onTap);
    ReadCallback(object, "onDismiss", onDismiss);
    // The presence of the key decides, not its value, so "autoCancel": false also sets the flag.
    // An absent key clears it.
    autoCancel = object.contains("autoCancel");
    persist = object.contains("persist");
    return true;
}

// Bad JSON, a value that is not an object and an error from the reader above all end as false.
// After a false result the notification may be partly filled.
bool QuibixMessages::Notification::Parse(std::string_view text) {
    auto value = ParseJson(text);
    if (!value) return false;
    try {
        return Parse(value->is_object() ? *value : NoObject());
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Popup

QuibixMessages::Popup::ButtonInfo::ButtonInfo(std::string l) : label(std::move(l)) {}
QuibixMessages::Popup::ButtonInfo::ButtonInfo(std::string l, std::function<void()> a)
    : label(std::move(l)), action(std::move(a)) {}
// hasImage is set by the constructors that take an image, so a button without one can be told from
// a button whose image has default values.
QuibixMessages::Popup::ButtonInfo::ButtonInfo(std::string l, const ImageInfo& i, std::function<void()> a)
    : label(std::move(l)), action(std::move(a)), image(i), hasImage(true) {}
QuibixMessages::Popup::ButtonInfo::ButtonInfo(std::string l, std::function<void()> a, const platform::Color& c)
    : label(std::move(l)), action(std::move(a)), color(c) {}
QuibixMessages::Popup::ButtonInfo::ButtonInfo(const ImageInfo& i) : image(i), hasImage(true) {}
QuibixMessages::Popup::ButtonInfo::ButtonInfo(const ImageInfo& i, std::function<void()> a)
    : action(std::move(a)), image(i), hasImage(true) {}
QuibixMessages::Popup::ButtonInfo::ButtonInfo(const ImageInfo& i, std::function<void()> a, const platform::Color& c)
    : action(std::move(a)), color(c), image(i), hasImage(true) {}

std::string QuibixMessages::Popup::GetHead() const { return Translation::Str(head); }
std::string QuibixMessages::Popup::GetBody() const { return Translation::Str(body); }

// An index outside the list gives an empty text, which covers a defaultBtn of -1 and a popup
// without buttons.
std::string QuibixMessages::Popup::GetButtonLabel(int i) const {
    if (!buttons || i < 0 || static_cast<std::size_t>(i) >= buttons->size()) return {};
    return Translation::Str((*buttons)[static_cast<std::size_t>(i)].label);
}

// No key is required, so an empty object is a valid popup. Absent texts, image, buttons and
// callbacks keep their former values, while defaultBtn is reset.
bool QuibixMessages::Popup::Parse(const Json& object) {
    if (!object.is_object()) return false;
    ReadText(object, "header", head);
    ReadText(object, "body", body);
    ReadText(object, "template", template_);
    if (const Json* v = Member(object, "image")) icon.Parse(*v);
    if (const Json* v = Member(object, "buttons")) {
        if (v->is_null()) Fail("a popup's \"buttons\" is null");
        if (v->is_array()) {
            // The list has one slot per element from the start. An element that is not an object
            // keeps its slot as a default button, so later buttons hold their index: in [{...}, 5,
            // {...}] the last one is still button 2.
            std::vector<ButtonInfo> list(v->size());
            for (std::size_t i = 0; i < v->size(); ++i) {
                const Json& element = (*v)[i];
                if (!element.is_object()) continue;
                ButtonInfo& button = list[i];
                ReadText(element, "label", button.label);
                // A null action is ignored here, unlike the popup's own callbacks, for which null
                // fails the read.
                if (const Json* a = Member(element, "action"); a && a->is_object()) button.action = ActionCallback(*a);
                const Json* c = Member(element, "color");
                button.color = c && c->is_string() ? GetColorFromHex(c->get_ref<const std::string&>()) : platform::Color::white();
            }
            // The finished list replaces the old one in one step, so an error within the loop
            // leaves the former buttons in place.
            buttons = std::move(list);
        }
    }
    // An absent key gives -1, while a null value goes through ToInt32 and gives 0, the first
    // button. The number is not compared with the count of buttons.
    defaultBtn = -1;
    if (const Json* v = Member(object, "defaultBtn")) defaultBtn = ToInt32(*v);
    ReadCallback(object, "onAbort", onAbort);
    ReadCallback(object, "onClose", onClose);
    return true;
}

// Errors of the reader above become false here, and fields read before the error stay changed.
bool QuibixMessages::Popup::Parse(std::string_view text) {
    auto value = ParseJson(text);
    if (!value) return false;
    try {
        return Parse(value->is_object() ? *value : NoObject());
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Banner

bool QuibixMessages::Banner::Parse(const Json& object) {
    if (!object.is_object()) return false;
    const Json* idValue = Member(object, "id");
    const Json* templateValue = Member(object, "template");
    // A missing key is an error, but a present one that is empty or not a text just makes the
    // result false.
    if (!idValue || !templateValue) Fail("a banner needs both \"id\" and \"template\"");
    if (!idValue->is_string() || !templateValue->is_string()) return false;
    id = idValue->get<std::string>();
    template_ = templateValue->get<std::string>();
    if (id.empty() || template_.empty()) return false;
    // The whole object is kept, so keys that are not read here remain available through the
    // banner's data.
    data = object;
    if (const Json* v = Member(object, "onTap"); v && v->is_object()) action = ActionCallback(*v);
    if (const Json* v = Member(object, "images"); v && v->is_object()) {
        for (const auto& [key, value] : v->items()) {
            // Each entry starts from a fresh ImageInfo, so a value that is not an object is stored
            // with the defaults. An invalid field within an image raises an error out of the whole
            // read, after earlier images have been added.
            ImageInfo info;
            info.Parse(value);
            images[key] = info;
        }
    }
    if (const Json* v = Member(object, "colors"); v && v->is_object()) {
        for (const auto& [key, value] : v->items()) {
            colors[key] = value.is_string() ? GetColorFromHex(value.get_ref<const std::string&>()) : platform::Color::white();
        }
    }
    return true;
}

// ---- Actions

std::map<std::string, QuibixMessages::Action::Handler>& QuibixMessages::Action::delegateLookup() {
    // A static inside the function is built on first use, so handlers can be registered during
    // static initialisation, whatever its order.
    static std::map<std::string, Handler> registry;
    return registry;
}

void QuibixMessages::Action::AddActionDelegate(const std::string& key, Handler handler) {
    auto& registry = delegateLookup();
    // The check is needed because emplace would silently keep the old handler and drop the new
    // one.
    if (registry.count(key)) Fail("the action type \"" + key + "\" is already registered");
    registry.emplace(key, std::move(handler));
}

QuibixMessages::Action::Action(const std::string& type, const Json& object) { Init(type, object); }

QuibixMessages::Action::Action(const Json& object) {
    // A value that is not an object leaves the action without data and handler, and invoking it
    // then does nothing.
    if (!object.is_object()) return;
    // Every key is taken in turn; the last one decides.
    for (const auto& [key, value] : object.items()) Init(key, value);
}

// The handler is copied out of the registry at this moment, so one registered later does not reach
// actions that already exist. An unknown type gets an empty handler, and data that is not an
// object is stored as none.
void QuibixMessages::Action::Init(const std::string& type, const Json& object) {
    data = object.is_object() ? std::optional<Json>(object) : std::nullopt;
    auto& registry = delegateLookup();
    auto it = registry.find(type);
    actionDelegate = it == registry.end() ? Handler() : it->second;
}

// The flag tells the handler which way to go: true carries the action out, false takes it back.
// One registered function serves both.
void QuibixMessages::Action::Invoke() {
    if (actionDelegate) actionDelegate(*this, true);
}

void QuibixMessages::Action::Revoke() {
    if (actionDelegate) actionDelegate(*this, false);
}

// Makes one action for each key, where the constructor from an object ends up with a single one.
// Unknown types are kept too, with an empty handler.
std::vector<QuibixMessages::Action> QuibixMessages::Action::ParseArray(const Json& object) {
    std::vector<Action> out;
    if (!object.is_object()) return out;
    for (const auto& [key, value] : object.items()) out.emplace_back(key, value);
    return out;
}

namespace {

const Json& DataOf(const QuibixMessages::Action& action) { return action.data ? *action.data : NoObject(); }

// The "id" of a removal action: it must be present; a value that is not a text counts as none.
std::optional<std::string> RequiredId(const QuibixMessages::Action& action) {
    // An absent "id" raises an error even when the store is empty, since the message itself is
    // malformed.
    const Json& data = DataOf(action);
    const Json* v = data.is_object() ? Member(data, "id") : nullptr;
    if (!v) Fail("a removal action has no \"id\"");
    if (!v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

}  // namespace

void QuibixMessages::Action::OpenLink(Action& action, bool activate) {
    if (!activate) return;
    const Json& data = DataOf(action);
    if (!data.is_object()) return;
    // The platform's own key has priority by its presence. If it is there but not a text, nothing
    // is opened and "url" is not tried.
    const Json* v = Member(data, "url-android");
    if (!v) v = Member(data, "url");
    if (!v || !v->is_string()) return;
    // A message comes from outside: only a web address is opened, never a file or an app scheme.
    const std::string& url = v->get_ref<const std::string&>();
    if (platform::Application::IsWebAddress(url)) platform::Application::OpenURL(url);
    else platform::Log("QuibixMessages: an OpenLink action names an address that is not http or https; not opened.");
}

void QuibixMessages::Action::Deeplink(Action&, bool) {}

// Carrying out parses and stores a notification, and taking back removes the one with the same id.
// Taking back needs nothing but the "id" in the data, so it also works for a notification stored
// in another way.
void QuibixMessages::Action::AddNotification(Action& action, bool activate) {
    if (activate) {
        auto note = std::make_shared<Notification>();
        if (note->Parse(DataOf(action))) QuibixMessages::AddNotification(note);
        return;
    }
    auto id = RequiredId(action);
    if (id && !id->empty()) QuibixMessages::RemoveNotification(*id);
}

void QuibixMessages::Action::RemoveNotification(Action& action, bool activate) {
    if (!activate) return;
    auto id = RequiredId(action);
    if (!id) {
        // An id that is not a text is an error only once a notification has been stored; before
        // that there is nothing to remove and the action ends quietly.
        if (HasNotificationStore()) Fail("a removal action's \"id\" is not a text");
        return;
    }
    QuibixMessages::RemoveNotification(*id);
}

void QuibixMessages::Action::ShowPopup(Action& action, bool activate) {
    // The event is tested before parsing, so when it tests false the popup data is not read and
    // cannot raise an error.
    if (!activate || !showPopup()) return;
    Popup popup;
    if (popup.Parse(DataOf(action))) showPopup().Invoke(popup);
}

void QuibixMessages::Action::AddBanner(Action& action, bool activate) {
    // Taking the action back does nothing here, so a banner stays in the store.
    if (!activate) return;
    Banner banner;
    if (banner.Parse(DataOf(action))) QuibixMessages::AddBanner(banner);
}

// ---- Messages

QuibixMessages::Message QuibixMessages::Message::Parse(const Json& object) {
    // Unlike the readers of notifications, popups and banners, this raises an error for a value
    // that is not an object.
    if (!object.is_object()) Fail("a message is not a JSON object");
    Message message;
    message.data = object;
    message.actions = Action::ParseArray(object);
    return message;
}

// Errors pass through to the caller here, with no conversion to false as in the text readers of
// notifications and popups.
QuibixMessages::Message QuibixMessages::Message::Parse(std::string_view text) {
    auto value = ParseJson(text);
    if (!value) Fail("a message is not valid JSON");
    return Parse(*value);
}

// No list at all gives none, while an empty array gives an empty list. One element that is not an
// object raises an error, and the whole list is lost with it.
std::optional<std::vector<QuibixMessages::Message>> QuibixMessages::Message::ParseArray(const Json* list) {
    if (!list || !list->is_array()) return std::nullopt;
    std::vector<Message> out;
    out.reserve(list->size());
    for (const Json& element : *list) out.push_back(Parse(element));
    return out;
}

// Handlers run one after another in parsed order. An error raised by one leaves the loop, and the
// actions after it do not run.
void QuibixMessages::Message::InvokeActions() {
    for (Action& action : actions) {
        if (action.actionDelegate) action.actionDelegate(action, true);
    }
}

// Taking back runs in the same order as carrying out, not in reverse.
void QuibixMessages::Message::RevokeActions() {
    for (Action& action : actions) {
        if (action.actionDelegate) action.actionDelegate(action, false);
    }
}

// ---- Store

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
    // Listeners receive a reference that may lead to a local popup of the caller, so one that
    // needs it after its call must copy it.
    static platform::Event<const Popup&> event;
    return event;
}

std::optional<std::vector<QuibixMessages::NotificationPtr>> QuibixMessages::GetNotifications(bool prioritize) {
    Store& s = S();
    if (!s.notifications) return std::nullopt;
    std::vector<NotificationPtr> out;
    // Walking the list of ids gives the order of first arrival, which the map alone could not
    // supply.
    for (const auto& id : s.order) {
        auto it = s.notifications->find(id);
        if (it != s.notifications->end()) out.push_back(it->second);
    }
    if (prioritize) {
        // Higher priorities come first and the stable sort keeps arrival order among equals: A, B
        // and C with priorities 1, 5 and 5 come out as B, C, A.
        std::stable_sort(out.begin(), out.end(),
                         [](const NotificationPtr& a, const NotificationPtr& b) { return a->priority > b->priority; });
    }
    return out;
}

int QuibixMessages::GetNotificationsCount() {
    return S().notifications ? static_cast<int>(S().notifications->size()) : 0;
}

bool QuibixMessages::HasNotificationStore() { return S().notifications.has_value(); }

void QuibixMessages::AddNotification(NotificationPtr note) {
    if (!note) return;
    Store& s = S();
    if (!s.notifications) s.notifications.emplace();
    auto it = s.notifications->find(note->id);
    // A known id is replaced in place: it keeps its position, notificationAdded is not raised, and
    // OnRemove is not called on the old notification.
    if (it != s.notifications->end()) {
        it->second = std::move(note);
        return;
    }
    s.order.push_back(note->id);
    (*s.notifications)[note->id] = note;
    // Raised after both containers are updated, so a listener that reads the store finds the new
    // notification there.
    notificationAdded().Invoke(note);
}

void QuibixMessages::RemoveNotification(const std::string& id) {
    Store& s = S();
    if (!s.notifications) return;
    auto it = s.notifications->find(id);
    if (it == s.notifications->end()) return;
    // The local copy keeps the notification alive after the map lets go of it. The id may be a
    // reference into that same notification, as in the overload below, and it is still needed
    // after the erase.
    NotificationPtr note = it->second;
    note->OnRemove();
    s.notifications->erase(id);
    s.order.erase(std::remove(s.order.begin(), s.order.end(), id), s.order.end());
    // Listeners are called last, when the notification is gone from the map and the order list. An
    // unknown id returns earlier and raises no event.
    notificationRemoved().Invoke();
}

void QuibixMessages::RemoveNotification(const NotificationPtr& note) {
    if (note) RemoveNotification(note->id);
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
    // The banners come out sorted by id, not by arrival. They are copies, so changing them does
    // not change the store.
    for (const auto& [id, banner] : *s.banners) out.push_back(banner);
    return out;
}

// A banner with a known id replaces the stored one, and no event is raised in either case.
void QuibixMessages::AddBanner(const Banner& banner) {
    Store& s = S();
    if (!s.banners) s.banners.emplace();
    (*s.banners)[banner.id] = banner;
}

void QuibixMessages::ResetForTests() {
    // Assigning a fresh store makes both maps unset again, as before the first add. The registered
    // action handlers and the image cache are left as they are.
    S() = Store{};
    notificationAdded().Clear();
    notificationRemoved().Clear();
    showPopup().Clear();
}
