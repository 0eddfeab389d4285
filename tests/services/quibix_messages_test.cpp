/*
 * Checks the message models, from hex colours and images up to notifications, popups, banners and
 * actions, and then the static store and events behind them. The reader tests feed JSON to Parse,
 * both as text and as a parsed value, and pin down which faults throw and which answer false. The
 * action tests run handlers through Invoke and Revoke, and the standard handlers change the same
 * static store that the store test reads back. Tests that touch this shared state use the fixture,
 * which resets it on both sides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/testing/test_engine.h"
#include "services/quibix_messages.h"

using Json = QuibixMessages::Json;
using QM = QuibixMessages;

namespace {

// The store and its events are static, so a notification or subscriber left by one test would be
// seen by the next, and counts such as the zero expected at the start of the store test would
// depend on test order.
struct MessagesTest : ::testing::Test {
    platform::testing::TestEngine t;
    void SetUp() override { QM::ResetForTests(); }
    void TearDown() override { QM::ResetForTests(); }
};

// Compares channel by channel with gtest's tolerance of four units in the last place, so quotients
// such as 128 / 255 need not match bit for bit. The text names the case when a check inside a loop
// fails.
void ExpectColor(const platform::Color& c, float r, float g, float b, float a, const std::string& what) {
    EXPECT_FLOAT_EQ(c.r, r) << what;
    EXPECT_FLOAT_EQ(c.g, g) << what;
    EXPECT_FLOAT_EQ(c.b, b) << what;
    EXPECT_FLOAT_EQ(c.a, a) << what;
}

// Fills in only the id and the priority, the two fields the store test looks up and sorts by.
QM::NotificationPtr Note(const std::string& id, QM::Notification::Priority p = QM::Notification::Priority::Normal) {
    auto note = std::make_shared<QM::Notification>();
    note->id = id;
    note->priority = p;
    return note;
}

}  // namespace

TEST(QuibixMessagesColor, HexTextsReadAsRgbaOrRgbAndFaultsGiveWhite) {
    struct Case {
        const char* text;
        float r, g, b, a;
    };
    // The digits are read as one number, so short texts fill from the right: "123" is 0x000123,
    // giving red 0, green 1 and blue 0x23 = 35. Eight digits carry alpha last, as in FF000080 with
    // 0x80 = 128; fewer leave alpha at 1. A leading space and lower case are accepted, while "#",
    // a capital "0X", a bare "0x" and nine digits fall back to white.
    const Case cases[] = {
        {"FF000080", 1, 0, 0, 128 / 255.f}, {"0x00FF00", 0, 1, 0, 1},  {"123", 0, 1 / 255.f, 35 / 255.f, 1},
        {"#FF0000", 1, 1, 1, 1},           {"", 1, 1, 1, 1},         {nullptr, 1, 1, 1, 1},
        {"0x", 1, 1, 1, 1},                {"123456789", 1, 1, 1, 1}, {"0X00FF00", 1, 1, 1, 1},
        {" ff8000", 1, 128 / 255.f, 0, 1}, {"00ff00ff", 0, 1, 0, 1},
    };
    // A std::string must not be built from a null pointer, so the null case gets a printable name.
    for (const Case& c : cases) ExpectColor(QM::GetColorFromHex(c.text), c.r, c.g, c.b, c.a, c.text ? c.text : "(none)");
}

TEST(QuibixMessagesImage, ConstructorsAndTheJsonReader) {
    // A default-built image is all zero, scale included, while the other constructors and the
    // reader start from scale 1 and white. The popup and banner tests use this difference to tell
    // a skipped entry from a parsed one.
    QM::ImageInfo zero;
    ExpectColor(zero.color, 0, 0, 0, 0, "all zero");
    EXPECT_EQ(zero.scale, 0.f);
    QM::ImageInfo built("res:Common/x", false);
    EXPECT_EQ(built.url, "res:Common/x");
    EXPECT_EQ(built.scale, 1.f);
    ExpectColor(built.color, 1, 1, 1, 1, "white");
    // The typed null pointer selects the sprite constructor, which leaves the url empty.
    QM::ImageInfo sprite(std::shared_ptr<platform::Sprite>{}, 2.f, true, platform::Color::red());
    EXPECT_TRUE(sprite.url.empty());
    EXPECT_EQ(sprite.scale, 2.f);

    QM::ImageInfo info;
    info.Parse(Json::parse(R"({"url":"http://x/a.png","scale":2.0,"color":"0x00FF00"})"));
    EXPECT_EQ(info.url, "http://x/a.png");
    EXPECT_EQ(info.scale, 2.f);
    EXPECT_FALSE(info.sdf);
    ExpectColor(info.color, 0, 1, 0, 1, "parsed");
    // Parsing again into the same object starts from the defaults: the scale of 2 read before
    // returns to 1 because the key is absent here.
    info.Parse(Json::parse(R"({"url":5})"));
    EXPECT_TRUE(info.url.empty()) << "a non-text url clears it";
    EXPECT_EQ(info.scale, 1.f);
    info.url = "kept";
    info.Parse(Json::parse("[1,2]"));
    EXPECT_EQ(info.url, "kept") << "not an object: nothing changes";

    // Types are strict for these keys: the integer 2 is refused where 2.0 was read above, a text
    // is no flag, and a null colour is a fault although an absent one means white.
    for (const char* bad : {R"({"scale":2})", R"({"sdf":"true"})", R"({"color":null})"}) {
        QM::ImageInfo fails;
        EXPECT_THROW(fails.Parse(Json::parse(bad)), std::runtime_error) << bad;
    }
}

TEST(QuibixMessagesNotification, TheReaderNeedsAnIdAndSetsFlagsByPresence) {
    QM::Notification n;
    // The text form turns a reader exception into false, while the form taking parsed JSON lets it
    // through. An empty id is no exception in either form, just false.
    EXPECT_FALSE(n.Parse(R"({"title":"x"})")) << "no id: the text form answers false";
    EXPECT_THROW(n.Parse(Json::parse(R"({"title":"x"})")), std::runtime_error);
    EXPECT_FALSE(n.Parse(R"({"id":""})"));
    EXPECT_FALSE(n.Parse(Json::parse(R"({"id":""})")));
    EXPECT_FALSE(n.Parse("not json"));
    EXPECT_FALSE(n.Parse("[1]"));

    QM::Notification full;
    // autoCancel and persist are false in the text yet end up true, since only the presence of the
    // key counts. The image's sdf flag, by contrast, is read by value, and a subtitle that is not
    // text becomes empty.
    ASSERT_TRUE(full.Parse(R"({"id":"a","title":"t9n:x","subtitle":7,"autoCancel":false,"persist":false,
                               "image":{"url":"res:i","sdf":true,"scale":0.5}, "onTap":{"nothing":{}}})"));
    EXPECT_EQ(full.id, "a");
    EXPECT_EQ(full.title, "t9n:x");
    EXPECT_EQ(full.sub, "");
    EXPECT_TRUE(full.autoCancel);
    EXPECT_TRUE(full.persist);
    EXPECT_TRUE(full.icon.sdf);
    EXPECT_EQ(full.icon.scale, 0.5f);
    ASSERT_TRUE(full.onTap);
    full.onTap();  // an unregistered action type does nothing
    EXPECT_EQ(full.priority, QM::Notification::Priority::Normal);
    // A present but null onTap fails the whole notification, unlike an action of unknown type,
    // which still gives a callable.
    EXPECT_FALSE(full.Parse(R"({"id":"a","onTap":null})"));
}

TEST(QuibixMessagesPopup, ButtonsDefaultButtonAndCallbacks) {
    QM::Popup built;
    // A popup built in code has button 0 as its default, while a parsed one without the key gets
    // -1, meaning no default.
    EXPECT_EQ(built.defaultBtn, 0);
    QM::Popup p;
    // Entries that are not objects keep their place in the list, so button indexes still match the
    // JSON array.
    ASSERT_TRUE(p.Parse(R"({"header":"H","body":"B","buttons":[{"label":"one","color":"FF0000"}, 5, {"label":3}]})"));
    EXPECT_EQ(p.defaultBtn, -1);
    ASSERT_TRUE(p.buttons);
    ASSERT_EQ(p.buttons->size(), 3u);
    EXPECT_EQ((*p.buttons)[0].label, "one");
    ExpectColor((*p.buttons)[0].color, 1, 0, 0, 1, "first");
    EXPECT_TRUE((*p.buttons)[1].label.empty());
    EXPECT_FALSE((*p.buttons)[1].action);
    ExpectColor((*p.buttons)[1].color, 0, 0, 0, 0, "a number entry stays transparent");
    ExpectColor((*p.buttons)[2].color, 1, 1, 1, 1, "no colour: white");
    EXPECT_EQ(p.GetHead(), "H");
    EXPECT_EQ(p.GetButtonLabel(0), "one");
    // An index past the end gives an empty label instead of failing.
    EXPECT_EQ(p.GetButtonLabel(7), "");

    struct Case {
        const char* value;
        int expected;
        bool ok;
    };
    // The value is converted leniently to an int: null is 0, true is 1, and halves round to the
    // even neighbour, so 2.5 gives 2 and 3.5 gives 4. Numeric text is accepted; other text, an
    // array and 4294967296, which is 2^32 and too large for an int, throw.
    for (const Case& c : {Case{"null", 0, true}, Case{"true", 1, true}, Case{"2.5", 2, true}, Case{"3.5", 4, true},
                          Case{"\"12\"", 12, true}, Case{"\"x\"", 0, false}, Case{"4294967296", 0, false},
                          Case{"[1]", 0, false}}) {
        QM::Popup d;
        const std::string text = std::string(R"({"defaultBtn":)") + c.value + "}";
        if (c.ok) {
            ASSERT_TRUE(d.Parse(Json::parse(text))) << c.value;
            EXPECT_EQ(d.defaultBtn, c.expected) << c.value;
        } else {
            EXPECT_THROW(d.Parse(Json::parse(text)), std::runtime_error) << c.value;
            EXPECT_FALSE(QM::Popup().Parse(text)) << c.value;
        }
    }
    // Null buttons are a fault, but an object in place of the array is tolerated and leaves the
    // popup without a button list.
    EXPECT_FALSE(QM::Popup().Parse(R"({"buttons":null})"));
    QM::Popup notArray;
    ASSERT_TRUE(notArray.Parse(R"({"buttons":{}})"));
    EXPECT_FALSE(notArray.buttons);
}

TEST(QuibixMessagesBanner, TheReaderNeedsIdAndTemplate) {
    QM::Banner b;
    // A missing template throws, whereas a present but empty one answers false, the same split as
    // for a notification's id.
    EXPECT_THROW(b.Parse(Json::parse(R"({"id":"x"})")), std::runtime_error);
    EXPECT_FALSE(QM::Banner().Parse(Json::parse(R"({"id":"x","template":""})")));
    ASSERT_TRUE(b.Parse(Json::parse(R"({"id":"x","template":"wide","images":{"bg":{"url":"res:a"},"fg":3},
                                       "colors":{"a":"00FF00","b":1}})")));
    EXPECT_EQ(b.images.at("bg").url, "res:a");
    EXPECT_EQ(b.images.at("bg").scale, 1.f);
    EXPECT_EQ(b.images.at("fg").scale, 0.f) << "a non-object stays all zero";
    ExpectColor(b.colors.at("a"), 0, 1, 0, 1, "a");
    ExpectColor(b.colors.at("b"), 1, 1, 1, 1, "b");
    // The banner also keeps the JSON it was read from, so fields stay reachable by their original
    // key.
    EXPECT_EQ(b.data["template"], "wide");
}

TEST_F(MessagesTest, ActionsTakeTheLastKeyAndRegisteredHandlersRun) {
    std::vector<std::string> calls;
    const std::string type = "test-record-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    // Records "+" for an invoke and "-" for a revoke, followed by the "v" of the action's data, so
    // one list shows the order, the direction and which key's data arrived.
    QM::Action::AddActionDelegate(type, [&](QM::Action& a, bool activate) {
        calls.push_back((activate ? "+" : "-") + a.data->value("v", std::string()));
    });
    // A second handler for the same type is refused and the first stays registered, as the calls
    // recorded below show.
    EXPECT_THROW(QM::Action::AddActionDelegate(type, [](QM::Action&, bool) {}), std::runtime_error);

    // "Last" means last in the text, so the JSON type has to keep insertion order. With keys
    // sorted by name, "unknown" would follow "test-record-..." in both texts and this first case
    // would record nothing.
    QM::Action twoKeys(Json::parse(R"({"unknown":{"v":"a"}, ")" + type + R"(":{"v":"b"}})"));
    twoKeys.Invoke();
    twoKeys.Revoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"+b", "-b"}));
    QM::Action unknown(Json::parse(R"({")" + type + R"(":{"v":"c"}, "unknown":{}})"));
    unknown.Invoke();
    EXPECT_EQ(calls.size(), 2u) << "the last key is unregistered";

    calls.clear();
    // Unlike an Action, which takes one key, a message makes one action for each key. The
    // unregistered "other" therefore counts among the two actions but records nothing.
    QM::Message m = QM::Message::Parse(R"({")" + type + R"(":{"v":"m"},"other":1})");
    ASSERT_EQ(m.actions.size(), 2u);
    m.InvokeActions();
    m.RevokeActions();
    EXPECT_EQ(calls, (std::vector<std::string>{"+m", "-m"}));
    EXPECT_THROW(QM::Message::Parse("[1]"), std::runtime_error);
    EXPECT_FALSE(QM::Message::ParseArray(nullptr));
    Json list = Json::parse(R"([{}, {"x":{}}])");
    EXPECT_EQ(QM::Message::ParseArray(&list)->size(), 2u);
}

TEST_F(MessagesTest, StandardHandlersAddRemoveAndShow) {
    using A = QM::Action;
    int added = 0, removed = 0, popups = 0;
    QM::notificationAdded().Add([&](QM::NotificationPtr) { ++added; });
    QM::notificationRemoved().Add([&] { ++removed; });

    // These actions get their handler and data set directly, so the registry and its type names
    // play no part.
    A add;
    add.actionDelegate = &A::AddNotification;
    add.data = Json::parse(R"({"id":"n1","title":"hello"})");
    add.Invoke();
    EXPECT_EQ(added, 1);
    EXPECT_EQ(QM::GetNotification("n1")->title, "hello");
    // Revoking an add removes the notification with the same id and raises the removed event.
    add.Revoke();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(QM::GetNotificationsCount(), 0);

    A remove;
    remove.actionDelegate = &A::RemoveNotification;
    remove.data = Json::parse(R"({"other":1})");
    EXPECT_THROW(remove.Invoke(), std::runtime_error) << "the id must be present";

    A popup;
    popup.actionDelegate = &A::ShowPopup;
    popup.data = Json::parse(R"({"header":"H"})");
    popup.Invoke();  // no subscribers: nothing
    QM::showPopup().Add([&](const QM::Popup& p) {
        ++popups;
        EXPECT_EQ(p.head, "H");
    });
    popup.Invoke();
    EXPECT_EQ(popups, 1);

    A banner;
    banner.actionDelegate = &A::AddBanner;
    banner.data = Json::parse(R"({"id":"b","template":"t"})");
    // The banner list does not exist until the first banner is added, so callers must test it
    // before reading.
    EXPECT_FALSE(QM::GetBanners());
    banner.Invoke();
    ASSERT_TRUE(QM::GetBanners());
    EXPECT_EQ(QM::GetBanners()->at(0).template_, "t");
}

TEST_F(MessagesTest, TheStoreKeepsOneNotificationPerIdAndRaisesRemoveInOrder) {
    EXPECT_FALSE(QM::GetNotifications(false));
    EXPECT_EQ(QM::GetNotificationsCount(), 0);
    int added = 0;
    std::vector<std::string> order;
    QM::notificationAdded().Add([&](QM::NotificationPtr) { ++added; });
    QM::notificationRemoved().Add([&] { order.push_back("removed:" + std::to_string(QM::GetNotificationsCount())); });
    auto first = Note("a", QM::Notification::Priority::Low);
    auto second = Note("a", QM::Notification::Priority::Low);
    QM::AddNotification(first);
    // The same id replaces the stored object without raising the added event again: one event, one
    // entry, and the lookup returns the second object.
    QM::AddNotification(second);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(QM::GetNotificationsCount(), 1);
    EXPECT_EQ(QM::GetNotification("a"), second);
    QM::AddNotification(Note("b", QM::Notification::Priority::VeryHigh));
    QM::AddNotification(Note("c"));
    // Sorting puts the highest priority first: VeryHigh "b", Normal "c", Low "a", though they were
    // added as a, b, c.
    auto sorted = *QM::GetNotifications(true);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0]->id, "b");
    EXPECT_EQ(sorted[1]->id, "c");
    EXPECT_EQ(sorted[2]->id, "a");

    // The notification's own event fires while it is still stored, so the count reads 3; the
    // general event follows once it is gone, with 2. The unknown id before it raises neither.
    second->onRemove.Add([&] { order.push_back("own:" + std::to_string(QM::GetNotificationsCount())); });
    QM::RemoveNotification("never");
    QM::RemoveNotification(second);
    EXPECT_EQ(order, (std::vector<std::string>{"own:3", "removed:2"}));
}

TEST_F(MessagesTest, OpenLinkOpensOnlyWebAddresses) {
    auto& info = t->Service<platform::AppInfo>();
    struct Case {
        Json data;
        const char* opened;  // nullptr: nothing opened
    };
    // The platform's own key wins over the plain url. The scheme is matched without regard to case
    // and the address is passed on unchanged; other schemes, an empty host, a space, a line break
    // or a value that is not text open nothing.
    const Case cases[] = {
        {{{"url-android", "https://example.invalid/a"}, {"url", "https://example.invalid/b"}}, "https://example.invalid/a"},
        {{{"url", "HTTP://example.invalid/b"}}, "HTTP://example.invalid/b"},
        {{{"url", "file:///etc/passwd"}}, nullptr},
        {{{"url", "javascript:alert(1)"}}, nullptr},
        {{{"url", "market://details?id=x"}}, nullptr},
        {{{"url", "https:///no-host"}}, nullptr},
        {{{"url", "https://example.invalid/a b"}}, nullptr},
        {{{"url", "https://example.invalid/\nforged"}}, nullptr},
        {{{"url", 7}}, nullptr},
    };
    for (const Case& c : cases) {
        // The record of opened addresses grows across cases, so it is emptied before each.
        info.ClearOpenedUrls();
        QM::Action action;
        action.data = c.data;
        QM::Action::OpenLink(action, true);
        if (c.opened) EXPECT_EQ(info.openedUrls(), (std::vector<std::string>{c.opened})) << c.data.dump();
        else EXPECT_TRUE(info.openedUrls().empty()) << c.data.dump();
    }
}
