/*
 * Drives the menu shown between runs: Initialise finds and wires the scene objects once, and
 * OpenScreen refreshes what depends on progress each time the screen is enabled.
 * ChooseRewardOfferType picks the boost offer, and currentOfferType carries that choice through
 * the ad callback to GiveRewardFromAd. timeLastOpened links one opening to the next and decides
 * when the offer moves on. The notification button and drawer follow QuibixMessages, whose events
 * are subscribed while the screen is enabled.
 */
#include "screens/menu_screen.h"

#include <cmath>
#include <string>
#include <utility>

#include "foundation/cloud_settings.h"
#include "foundation/global.h"
#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "run/audio_manager.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/powerup_manager.h"
#include "screens/fader.h"
#include "screens/game_screens.h"
#include "screens/notification_area.h"
#include "screens/persistent_ui_screen.h"
#include "screens/screen_helpers.h"
#include "services/ad_mediation.h"
#include "services/analytics.h"
#include "services/quibix_messages.h"

using platform::ui::Button;
using platform::ui::Text;

namespace {

using screen_helpers::SetActive;
using screen_helpers::Wire;

// An empty text leaves the label as it was.
void SetLabel(const platform::Ref<platform::SceneObject>& card, const std::string& text) {
    if (text.empty()) return;
    if (auto* label = QuibixExtensions::Get<Text>(card.get(), "Text")) label->SetText(text);
}

}  // namespace

// The names serve twice: as child names under Offer/Cards and Offer/Activated, and as the value
// sent to Analytics::Booster. Changing one here breaks the card lookup unless the scene follows.
const char* MenuScreen::OfferName(RewardOfferType type) {
    switch (type) {
        case RewardOfferType::Fuel: return "Fuel";
        case RewardOfferType::Skip: return "Skip";
        case RewardOfferType::Armour: return "Armour";
        default: return "";
    }
}

std::int64_t MenuScreen::LocalNow() {
    // The cast comes before the multiplication because an offset of 60 minutes is already
    // 3,600,000,000 microseconds, more than a 32-bit int holds.
    return platform::Time::utcNowMicros() + static_cast<std::int64_t>(platform::Time::localOffsetMinutes()) * 60'000'000;
}

void MenuScreen::OnCreate() {
    UIScreen::OnCreate();
    Initialise();
}

void MenuScreen::SetupRewardAdOffers() {
    rewardOfferParent = QuibixExtensions::FindDescendant(&sceneObject(), "Offer");
    rewardOfferActivatedPopup = QuibixExtensions::FindDescendant(&sceneObject(), "Offer/Activated");
    // Offer type i owns card i, so the enum values double as array indexes and Count must not
    // exceed the arrays' size of 3.
    for (int i = 0; i < static_cast<int>(RewardOfferType::Count); ++i) {
        const std::string name = OfferName(static_cast<RewardOfferType>(i));
        rewardOfferCards[i] = QuibixExtensions::FindDescendant(&sceneObject(), "Offer/Cards/" + name);
        rewardOfferActivatedCards[i] = QuibixExtensions::FindDescendant(&sceneObject(), "Offer/Activated/" + name);
    }
    SetActive(rewardOfferActivatedPopup, false);
    Wire(this, "Offer/AdButton", [this] { TriggerRewardAd(); });
}

void MenuScreen::Initialise() {
    // Both OnCreate and OnEnabled come through here; the flag keeps listeners from being added
    // twice, which would make one tap act twice.
    if (initialised) return;
    initialised = true;
    SetupRewardAdOffers();
    Wire(this, "Navigation/PlayButton", [] {
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select);
        if (GameManager* manager = GameManager::instance.get()) manager->StartGame();
    });
    Wire(this, "Navigation/UpgradesButton", [] {
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select);
        UIScreenManager::Open<UpgradeScreen>();
    });
    Wire(this, "Navigation/CosmeticsButton", [] {
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select);
        UIScreenManager::Open<CostumeScreen>();
    });
    cosmeticsButton = QuibixExtensions::FindDescendant(&sceneObject(), "Navigation/CosmeticsButton");
    upgradesButton = QuibixExtensions::FindDescendant(&sceneObject(), "Navigation/UpgradesButton");
    notificationArea = QuibixExtensions::Get<NotificationArea>(this, "NotificationArea");
    notifactionsButton = QuibixExtensions::Get<Button>(this, "NotificationsButton");
    notificationsIndicator = QuibixExtensions::Get<Text>(this, "NotificationsButton/Counter/text");
    if (auto* b = notifactionsButton.get()) b->onClick.AddListener([this] { OpenNotifactionDrawer(); });
    Wire(this, "NotificationArea/ScreenDimmer", [this] { CloseNotificationDrawer(); });
    SetActive(QuibixExtensions::FindDescendant(&sceneObject(), "RankEditButton"), false);
    // Starting the clock here makes the elapsed time at the first opening close to zero, so that
    // opening keeps the initial Fuel offer instead of measuring from 0 and stepping at once.
    timeLastOpened = LocalNow();

    // The version lock is read once per scene.
    platform::SceneObject* lock = QuibixExtensions::FindDescendant(&sceneObject(), "UpdateLock");
    if (GameManager::gameVersionLocked && lock) {
        updateLockShown = true;
        Wire(this, "UpdateLock/Button", [] { Global::GoToStore(); });
        if (auto* version = QuibixExtensions::Get<Text>(lock, "version")) {
            version->SetText(Translation::Format("common.version", platform::Application::version()));
        }
        lock->SetActive(true);
    } else if (lock) {
        lock->SetActive(false);
    }
}

void MenuScreen::OnEnabled() {
    Initialise();
    OpenScreen();
    // The tokens let OnDisabled undo these two subscriptions; otherwise each re-enabling would add
    // another pair of callbacks.
    addedToken_ = QuibixMessages::notificationAdded().Add([this](QuibixMessages::NotificationPtr) {
        RefreshNotifactionButton();
    });
    removedToken_ = QuibixMessages::notificationRemoved().Add([this] { OnNotificationRemoved(); });
}

void MenuScreen::OnDisabled() {
    QuibixMessages::notificationAdded().Remove(addedToken_);
    QuibixMessages::notificationRemoved().Remove(removedToken_);
}

void MenuScreen::OnFirstFrame() { ChooseRewardOfferType(); }

void MenuScreen::OpenScreen() {
    // The choice must come before timeLastOpened is overwritten: it measures the time since the
    // previous opening, and in the other order that would be near zero and the offer would not
    // change.
    ChooseRewardOfferType();
    timeLastOpened = LocalNow();
    SetActive(rewardOfferActivatedPopup, PowerupManager::GetRewardAdBoostStatus(currentOfferType));
    // With the default distance of 50, a best height of 49 hides both buttons and 50 shows them;
    // the cloud setting can move that limit.
    const bool onboarded = GameData::GetGreatestHeightReached() >=
                           CloudSettings::GetInt("onboarding-distance", kDefaultOnboardingDistance);
    SetActive(upgradesButton, onboarded);
    SetActive(cosmeticsButton, onboarded);
    PersistentUIScreen::HideCoinTotal();
    RefreshNotifactionButton();
}

void MenuScreen::ChooseRewardOfferType() {
    // Below this height the whole offer is hidden and its kind does not advance. OpenScreen may
    // still activate the popup afterwards, but it lies under the hidden Offer object.
    if (GameData::GetGreatestHeightReached() < kOfferHeight) {
        SetActive(rewardOfferParent, false);
        return;
    }
    SetActive(rewardOfferParent, true);
    const double elapsed = static_cast<double>(LocalNow() - timeLastOpened) / 1e6;
    // One call moves at most one step however long the gap: 45 seconds or a whole day both turn
    // Fuel (0) into Skip (1), and Armour (2) wraps to (2 + 1) % 3 = 0, Fuel.
    if (elapsed >= SECONDS_BETWEEN_OFFER_CYCLE) {
        const int next = (static_cast<int>(currentOfferType) + 1) % static_cast<int>(RewardOfferType::Count);
        currentOfferType = static_cast<RewardOfferType>(next);
    }
    const int current = static_cast<int>(currentOfferType);
    switch (currentOfferType) {
        case RewardOfferType::Fuel:
            SetLabel(rewardOfferCards[current], Translation::Get("mainscreen.extrafuel"));
            SetLabel(rewardOfferActivatedCards[current], Translation::Get("mainscreen.extrafuel.2"));
            break;
        case RewardOfferType::Skip: {
            // nearbyint follows the current rounding mode, by default half to even, so 2500.5
            // becomes 2500 before it is formatted.
            const auto h = static_cast<std::int64_t>(std::nearbyint(PowerupManager::GetBoostRewardTargetHeight()));
            const std::string height = UpgradeScreen::FormatPriceInThousands(h);
            SetLabel(rewardOfferCards[current], Translation::Format("mainscreen.skipahead", height));
            SetLabel(rewardOfferActivatedCards[current], Translation::Format("mainscreen.skipahead.2", height));
            break;
        }
        // The modulo above cannot yield Count, so this branch serves Armour.
        default:
            SetLabel(rewardOfferCards[current], Translation::Get("mainscreen.armor"));
            SetLabel(rewardOfferActivatedCards[current], Translation::Get("mainscreen.armor.2"));
            break;
    }
    for (int i = 0; i < static_cast<int>(RewardOfferType::Count); ++i) {
        SetActive(rewardOfferCards[i], i == current);
        SetActive(rewardOfferActivatedCards[i], i == current);
    }
    SetActive(rewardOfferActivatedPopup, PowerupManager::GetRewardAdBoostStatus(currentOfferType));
}

void MenuScreen::TriggerRewardAd() {
    // The callback runs some time after the tap, so it holds a Ref and tests it rather than using
    // a bare this, which could dangle if the screen has been destroyed. A count of zero gives no
    // reward.
    platform::Ref<MenuScreen> self(this);
    screen_helpers::ShowDimmedRewardedVideo(
        [self](int count) {
            if (count > 0 && self) self->GiveRewardFromAd();
        },
        "main-menu--gameplay-booster", "boost", 1);
}

void MenuScreen::GiveRewardFromAd() {
    SetActive(rewardOfferActivatedPopup, true);
    PowerupManager::ActivateRewardAdBoost(currentOfferType);
    Analytics::Booster(OfferName(currentOfferType));
}

bool MenuScreen::drawerOpen() const {
    const NotificationArea* area = notificationArea.get();
    return area && area->sceneObject().activeSelf();
}

void MenuScreen::OpenNotifactionDrawer() {
    AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_WooshIn);
    // Activating the area runs its OnEnabled, which fills the stubs from the pending
    // notifications.
    if (auto* area = notificationArea.get()) area->sceneObject().SetActive(true);
    if (auto* b = notifactionsButton.get()) b->sceneObject().SetActive(false);
}

void MenuScreen::CloseNotificationDrawer() {
    AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_WooshIn);
    if (auto* area = notificationArea.get()) area->sceneObject().SetActive(false);
    RefreshNotifactionButton();
}

void MenuScreen::RefreshNotifactionButton() {
    const int n = QuibixMessages::GetNotificationsCount();
    if (auto* b = notifactionsButton.get()) b->sceneObject().SetActive(n > 0);
    if (auto* counter = notificationsIndicator.get()) counter->SetText(std::to_string(n));
}

// Only an open drawer closes (with its sound); the counter follows every removal.
void MenuScreen::OnNotificationRemoved() {
    // Closing already refreshes the button, so each branch updates the counter once.
    if (QuibixMessages::GetNotificationsCount() == 0 && drawerOpen()) CloseNotificationDrawer();
    else RefreshNotifactionButton();
}

void MenuScreen::OnFrame() {
    if (UIScreenManager::BackKeyPressed(this)) platform::Application::Quit();
}
