// The main menu on "Main": the boost offer and its cycle, the onboarding gate, the navigation,
// the notification drawer with its stubs, the update lock and the back key.
#include <chrono>

#include "foundation/cloud_settings.h"
#include "foundation/global.h"
#include "platform/app/application.h"
#include "platform/http/http_client.h"
#include "platform/http_test_support.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/threads/worker_pool.h"
#include "run/game_data.h"
#include "screens/notification_area.h"
#include "screens_support.h"
#include "services/quibix_messages.h"

namespace {

using Priority = QuibixMessages::Notification::Priority;
using Offer = MenuScreen::RewardOfferType;

// The id doubles as the title, and the priority is Normal unless given. The note is shared, so a
// test can keep it and still set its fields or callbacks.
QuibixMessages::NotificationPtr Note(const std::string& id, Priority p = Priority::Normal) {
    auto note = std::make_shared<QuibixMessages::Notification>();
    note->id = id;
    note->title = id;
    note->priority = p;
    return note;
}

struct MenuTest : screens_test::MainFixture {
    // Notifications live in static state, so they are cleared before the scene exists and the menu
    // starts with none. TearDown goes the other way round: the scene goes first, then the
    // notifications.
    void SetUp() override {
        QuibixMessages::ResetForTests();
        screens_test::MainFixture::SetUp();
        // A new save opens the character choice first.
        UIScreenManager::Open<MenuScreen>();
        t.Step(1);
    }
    void TearDown() override {
        screens_test::MainFixture::TearDown();
        QuibixMessages::ResetForTests();
    }
    // The menu is looked up on each call. LockedMenuTest loads the scene a second time, and a
    // stored pointer would still refer to the menu of the first.
    MenuScreen* menu() { return UIScreenManager::Get<MenuScreen>(); }
    // An object counts as shown only if it and all its parents are active. A path that does not
    // exist fails the test here, so EXPECT_FALSE(Shown(...)) cannot pass because of a misspelt
    // name.
    bool Shown(const std::string& path) {
        platform::SceneObject* o = QuibixExtensions::FindDescendant(&menu()->sceneObject(), path);
        EXPECT_TRUE(o) << path;
        return o && o->activeInHierarchy();
    }
    // Leaves the menu for another screen and comes back `seconds` of the local clock later.
    void Reopen(double seconds = 0) {
        // The menu works out its offer and buttons when it opens, so it has to be left and opened
        // again. The clock moves while the other screen is up, so the menu meets the whole gap at
        // its next opening.
        UIScreenManager::Open<UpgradeScreen>();
        t.Step(1);
        t.AdvanceUtc(seconds);
        UIScreenManager::Open<MenuScreen>();
        t.Step(1);
    }
    // The total number of sounds started so far, or 0 without a pool. Tests compare two readings
    // and do not rely on the absolute value.
    std::int64_t sounds() { return AudioSourcePool::instance ? AudioSourcePool::instance->started : 0; }
    std::string Counter() { return Find<platform::ui::Text>(menu(), "NotificationsButton/Counter/text")->text(); }
};

TEST_F(MenuTest, TheOfferShowsFromBestHeight550WithTheFuelCard) {
    ASSERT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    // The offer is hidden at 549 and shown at 550. The loop ends with 550, so the checks after it
    // look at a visible offer.
    for (int height : {549, 550}) {
        GameData::SetGreatestHeightReached(height);
        Reopen();
        EXPECT_EQ(Shown("Offer"), height >= 550) << height;
    }
    EXPECT_EQ(menu()->currentOfferType, Offer::Fuel);
    EXPECT_TRUE(Shown("Offer/Cards/Fuel"));
    EXPECT_FALSE(Shown("Offer/Cards/Skip"));
    EXPECT_FALSE(Shown("Offer/Activated"));
    EXPECT_EQ(Find<platform::ui::Text>(menu(), "Offer/Cards/Fuel/Text")->text(), Translation::Get("mainscreen.extrafuel"));
}

TEST_F(MenuTest, TheOfferKindAdvancesOnlyOnAnOpeningAtLeast30SecondsAfterTheLast) {
    GameData::SetGreatestHeightReached(600);
    Reopen();
    // 29 s away is one second short, so the offer remains Fuel.
    Reopen(29);
    EXPECT_EQ(menu()->currentOfferType, Offer::Fuel);
    // Staying open does not advance it.
    t.AdvanceUtc(60);
    t.Step(2);
    EXPECT_EQ(menu()->currentOfferType, Offer::Fuel);
    // With the 60 s spent on the open menu, 90 s have gone by since the last opening, yet the kind
    // moves on by one and not by three. The order is Fuel, Skip, Armour and then Fuel again.
    Reopen(30);
    EXPECT_EQ(menu()->currentOfferType, Offer::Skip);
    EXPECT_TRUE(Shown("Offer/Cards/Skip"));
    // The expected text is built from the same target height, rounded to a whole number, and the
    // same formatter, so the test holds when the upgrades or the language change the value.
    const std::string height = UpgradeScreen::FormatPriceInThousands(
        static_cast<std::int64_t>(std::nearbyint(PowerupManager::GetBoostRewardTargetHeight())));
    EXPECT_EQ(Find<platform::ui::Text>(menu(), "Offer/Cards/Skip/Text")->text(),
              Translation::Format("mainscreen.skipahead", height));
    Reopen(30);
    EXPECT_EQ(menu()->currentOfferType, Offer::Armour);
    Reopen(31);
    EXPECT_EQ(menu()->currentOfferType, Offer::Fuel);
}

TEST_F(MenuTest, AnArmedBoostShowsTheActivatedCard) {
    GameData::SetGreatestHeightReached(600);
    // The boost is armed before the menu opens. The activated card then names this boost alone,
    // which the Armour check confirms.
    PowerupManager::ActivateRewardAdBoost(Offer::Fuel);
    Reopen();
    EXPECT_TRUE(Shown("Offer/Activated"));
    EXPECT_TRUE(Shown("Offer/Activated/Fuel"));
    EXPECT_FALSE(Shown("Offer/Activated/Armour"));
}

TEST_F(MenuTest, APaidVideoArmsTheOfferedBoostAndShowsItActivated) {
    GameData::SetGreatestHeightReached(600);
    Reopen();
    ASSERT_FALSE(PowerupManager::GetRewardAdBoostStatus(Offer::Fuel));
    // The reward is given directly, with no video played. The boost it arms is the one on offer,
    // here Fuel, and the card changes at once without the menu being opened again.
    menu()->GiveRewardFromAd();
    EXPECT_TRUE(PowerupManager::GetRewardAdBoostStatus(Offer::Fuel));
    EXPECT_FALSE(PowerupManager::GetRewardAdBoostStatus(Offer::Skip));
    EXPECT_TRUE(Shown("Offer/Activated"));
}

TEST_F(MenuTest, UpgradesAndCostumesShowFromTheOnboardingDistance) {
    // Both buttons are hidden at 49 and shown at 50; the taps below rely on the loop ending with
    // 50.
    for (int height : {49, 50}) {
        GameData::SetGreatestHeightReached(height);
        Reopen();
        EXPECT_EQ(Shown("Navigation/UpgradesButton"), height >= 50) << height;
        EXPECT_EQ(Shown("Navigation/CosmeticsButton"), height >= 50) << height;
    }
    EXPECT_FALSE(Shown("RankEditButton"));
    Tap(menu(), "Navigation/UpgradesButton");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<UpgradeScreen>());
    UIScreenManager::Open<MenuScreen>();
    Tap(menu(), "Navigation/CosmeticsButton");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<CostumeScreen>());
}

TEST_F(MenuTest, PlayStartsARun) {
    Tap(menu(), "Navigation/PlayButton");
    // The launch takes some frames. The wait ends as soon as the rocket flies, or after 120 steps
    // (2 s), when the check below fails.
    for (int i = 0; i < 120 && rocket()->activeState != RocketState::Flying; ++i) t.Step(1);
    EXPECT_EQ(rocket()->activeState, RocketState::Flying);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameScreen>());
}

TEST_F(MenuTest, TheDrawerClosesOnlyWhenTheLastNotificationGoes) {
    EXPECT_FALSE(Shown("NotificationsButton"));
    QuibixMessages::AddNotification(Note("a"));
    QuibixMessages::AddNotification(Note("b"));
    // No step is made after adding, so the button and its counter must follow each notification at
    // once.
    EXPECT_TRUE(Shown("NotificationsButton"));
    EXPECT_EQ(Counter(), "2");
    Tap(menu(), "NotificationsButton");
    t.Step(1);
    EXPECT_TRUE(menu()->drawerOpen());
    // The button that opened the drawer is hidden while the drawer is open, and it stays hidden
    // after the drawer closes here because no notification is left.
    EXPECT_FALSE(Shown("NotificationsButton"));
    NotificationArea* area = menu()->notificationArea.get();
    ASSERT_TRUE(area);
    EXPECT_EQ(area->stubsShown.size(), 2u);
    QuibixMessages::RemoveNotification("a");
    t.Step(1);
    EXPECT_TRUE(menu()->drawerOpen());
    EXPECT_EQ(area->stubsShown.size(), 1u);
    // The reading is taken after the first removal and just before the last, so the one extra
    // sound expected below belongs to the closing of the drawer.
    const auto before = sounds();
    QuibixMessages::RemoveNotification("b");
    t.Step(1);
    EXPECT_FALSE(menu()->drawerOpen());
    EXPECT_FALSE(Shown("NotificationsButton"));
    EXPECT_EQ(Counter(), "0");
    EXPECT_EQ(sounds(), before + 1);
}

TEST_F(MenuTest, ARemovalWithTheDrawerClosedPlaysNoSoundAndTheCounterFollows) {
    QuibixMessages::AddNotification(Note("a"));
    QuibixMessages::AddNotification(Note("b"));
    t.Step(1);
    // Nothing closes when the drawer was never open, so the number of sounds has to stay the same
    // through both removals.
    const auto before = sounds();
    QuibixMessages::RemoveNotification("a");
    EXPECT_EQ(Counter(), "1");
    QuibixMessages::RemoveNotification("b");
    t.Step(1);
    EXPECT_EQ(Counter(), "0");
    EXPECT_FALSE(Shown("NotificationsButton"));
    EXPECT_EQ(sounds(), before);
}

TEST_F(MenuTest, TheDimmerClosesTheDrawerAndTheBackKeyQuitsEvenWithItOpen) {
    QuibixMessages::AddNotification(Note("a"));
    Tap(menu(), "NotificationsButton");
    Tap(menu(), "NotificationArea/ScreenDimmer");
    EXPECT_FALSE(menu()->drawerOpen());
    EXPECT_TRUE(Shown("NotificationsButton"));
    Tap(menu(), "NotificationsButton");
    // Checked just before the key is pressed, so that the request seen afterwards can only come
    // from the back key and not from the taps above.
    EXPECT_FALSE(t.engine().quitRequested());
    PressBack();
    EXPECT_TRUE(t.engine().quitRequested());
}

// Three stubs: the fourth notification waits; a higher one displaces the lowest shown, which
// comes back in priority order once the refill runs 0.15 s later.
TEST_F(MenuTest, TheDrawerFillsByPriorityAndAHigherOneDisplacesTheLowest) {
    // Only the first entry spells out std::pair. The element type of the list is taken from it,
    // and the other braces convert to that type.
    for (auto [id, p] : {std::pair{"high", Priority::High}, {"normal", Priority::Normal}, {"low", Priority::Low},
                         {"verylow", Priority::VeryLow}}) {
        QuibixMessages::AddNotification(Note(id, p));
    }
    Tap(menu(), "NotificationsButton");
    t.Step(1);
    NotificationArea* area = menu()->notificationArea.get();
    auto shownIds = [&] {
        std::vector<std::string> ids;
        for (auto& s : area->stubsShown) ids.push_back(s->notification ? s->notification->id : "-");
        return ids;
    };
    // Four notifications are waiting for three stubs, so the one with the lowest priority is left
    // out.
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"high", "normal", "low"}));
    bool dismissed = false;
    auto top = Note("top", Priority::VeryHigh);
    // The stub's pointer is copied because the stub is about to give the notification up. The
    // callback is set on the shared object, so the drawer calls it when it dismisses the stub.
    QuibixMessages::NotificationPtr low = area->stubsShown[2]->notification;
    low->onDismiss = [&] { dismissed = true; };
    QuibixMessages::AddNotification(top);
    EXPECT_TRUE(dismissed);
    // Right after the addition the third place is empty: the lowest stub has been let go, but the
    // refill has not run.
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"high", "normal"}));
    // Being displaced from a stub does not remove a notification. The four first ones and the new
    // one are all still held.
    EXPECT_EQ(QuibixMessages::GetNotificationsCount(), 5);
    // 12 steps are 0.2 s, enough for the refill at 0.15 s. The free place goes to "top" and not to
    // "low", and it stands last in the list because the two stubs that stayed keep their places.
    t.Step(12);
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"high", "normal", "top"}));
    // The stubs hang one height apart from the top of the root.
    auto* rect = area->stubsShown[1]->sceneObject().GetComponent<platform::ui::RectTransform>();
    // The stub at index 1 has its centre one and a half heights below the top: one height for the
    // stub above it and half of its own. With a height of 100 that is -150.
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, -rect->rect().height * 1.5f);
}

TEST_F(MenuTest, APersistingStubHasNoCloseButtonAndAnAutoCancelTapRemovesItsNotification) {
    // The High priority puts this one in the first stub and the Normal one in the second; the
    // indices below depend on that.
    auto keep = Note("keep", Priority::High);
    keep->persist = true;
    int taps = 0;
    auto once = Note("once");
    once->autoCancel = true;
    once->onTap = [&] { ++taps; };
    QuibixMessages::AddNotification(keep);
    QuibixMessages::AddNotification(once);
    Tap(menu(), "NotificationsButton");
    t.Step(1);
    NotificationArea* area = menu()->notificationArea.get();
    ASSERT_EQ(area->stubsShown.size(), 2u);
    NotificationStub* first = area->stubsShown[0].get();
    EXPECT_FALSE(first->dismissButton->sceneObject().activeSelf());
    // A persisting notification also resists a direct call to Dismiss, not only a missing close
    // button, so the count stays at 2.
    first->Dismiss(true);
    EXPECT_EQ(QuibixMessages::GetNotificationsCount(), 2);
    // The tap runs onTap once and then removes the notification, because autoCancel is set. The
    // persisting one remains, and that keeps the drawer open.
    area->stubsShown[1]->stubButton->Press();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(QuibixMessages::GetNotificationsCount(), 1);
    EXPECT_TRUE(menu()->drawerOpen());
}

TEST_F(MenuTest, AStubFetchesItsIconIntoThePlainOrSdfElementAndIgnoresALateOne) {
    const std::string packaged = "res:Common/NotificationIcons/tumboboostling_xpromo";
    // The three priorities fix the order of the stubs: plain first, then sdf, then missing. Both
    // icons that exist use the same picture, so only the flag decides which element shows it.
    auto plain = Note("plain", Priority::High);
    plain->icon = QuibixMessages::ImageInfo(packaged, false, platform::Color(1, 0, 0, 1));
    auto sdf = Note("sdf", Priority::Normal);
    sdf->icon = QuibixMessages::ImageInfo(packaged, true, platform::Color::white());
    auto missing = Note("missing", Priority::Low);
    missing->icon = QuibixMessages::ImageInfo("res:No/Such/Icon", true, platform::Color::white());
    for (const auto& n : {plain, sdf, missing}) QuibixMessages::AddNotification(n);
    Tap(menu(), "NotificationsButton");
    t.Step(3);
    NotificationArea* area = menu()->notificationArea.get();
    ASSERT_EQ(area->stubsShown.size(), 3u);
    NotificationStub* first = area->stubsShown[0].get();
    NotificationStub* second = area->stubsShown[1].get();
    NotificationStub* third = area->stubsShown[2].get();
    ASSERT_TRUE(first->sdfImage) << "every stub has its SDF icon element";

    EXPECT_TRUE(first->image->enabled());
    EXPECT_FALSE(first->sdfImage->enabled());
    ASSERT_TRUE(first->image->sprite());
    // Differing from the default picture is the proof that the icon has arrived, since a stub
    // shows its default until then.
    EXPECT_NE(first->image->sprite(), first->defaultImageSprite);
    EXPECT_EQ(first->image->color(), platform::Color(1, 0, 0, 1));

    EXPECT_FALSE(second->image->enabled());
    EXPECT_TRUE(second->sdfImage->enabled());
    EXPECT_TRUE(second->sdfImage->sprite());

    EXPECT_TRUE(third->sdfImage->enabled()) << "an icon that cannot be had shows what the element holds";
    EXPECT_FALSE(third->sdfImage->sprite());

    // A stub that moves on to another notification before its icon lands keeps that one's icon.
    auto later = Note("later");
    later->icon = QuibixMessages::ImageInfo(packaged, false, platform::Color::white());
    auto bare = Note("bare");
    // The two calls follow each other without a step, so the first icon is still on its way when
    // the stub changes over. The three steps after them give it time to arrive, and it must then
    // be dropped.
    third->Show(later);
    third->Show(bare);
    t.Step(3);
    EXPECT_TRUE(third->image->enabled());
    EXPECT_EQ(third->image->sprite(), third->defaultImageSprite);

    // A stub let go returns to its default picture.
    QuibixMessages::RemoveNotification("plain");
    t.Step(1);
    EXPECT_EQ(first->image->sprite(), first->defaultImageSprite);
}

TEST_F(MenuTest, AStubIconWithADownloadAddressArrivesFromTheServer) {
    t->CreateObject("Global")->AddComponent<Global>();
    http_test::LoopbackServer server;
    // The picture is 5 wide, a size that identifies it when the sprite is checked at the end.
    const auto png = platform::Texture2D(5, 3).EncodeToPNG();
    server.On("/icon.png", [&](const http_test::HttpRequest&) {
        // The string is built from a begin and an end because a PNG contains zero bytes, at which
        // a plain C string would stop.
        return http_test::HttpReply::Text(std::string(png.begin(), png.end()), "image/png");
    });
    server.Start();
    auto note = Note("remote");
    note->icon = QuibixMessages::ImageInfo(server.url("/icon.png"), false, platform::Color::white());
    QuibixMessages::AddNotification(note);
    Tap(menu(), "NotificationsButton");
    t.Step(1);
    NotificationStub* stub = menu()->notificationArea->stubsShown.at(0).get();
    // The icon needs the download, work on the pools and then a frame, and one stage can start
    // another. Each pass therefore waits for all of them before stepping, for up to 40 passes,
    // until the picture is no longer the default.
    for (int frame = 0; frame < 40 && stub->image->sprite() == stub->defaultImageSprite; ++frame) {
        EXPECT_TRUE(platform::http::Client::Shared().WaitForIdle(std::chrono::seconds(10)));
        platform::WorkerPool::Shared().WaitForIdle();
        pool.WaitForIdle();
        t.Step(1);
    }
    ASSERT_TRUE(stub->image->sprite());
    EXPECT_EQ(stub->image->sprite()->rect().width, 5);
    EXPECT_TRUE(stub->image->enabled());
    // The handler refers to png, which is declared after the server and so destroyed before it.
    // Stopping the server here ends its use of the bytes first.
    server.Stop();
}

struct LockedMenuTest : MenuTest {
    // The flag is read once per scene: set, then "Main" loaded anew.
    void SetUp() override {
        MenuTest::SetUp();
        GameManager::gameVersionLocked = true;
        Load("Main");
        // Loading the scene again brings back its opening screen, so the menu is opened a second
        // time, as in the base fixture.
        UIScreenManager::Open<MenuScreen>();
        t.Step(1);
    }
};

TEST_F(LockedMenuTest, TheUpdateLockCoversTheMenuWithTheVersion) {
    // The menu's own flag and the visible cover are checked separately: one is the state, the
    // other what the player sees.
    EXPECT_TRUE(menu()->updateLockShown);
    EXPECT_TRUE(Shown("UpdateLock"));
    EXPECT_EQ(Find<platform::ui::Text>(menu(), "UpdateLock/version")->text(),
              Translation::Format("common.version", platform::Application::version()));
}

}  // namespace
