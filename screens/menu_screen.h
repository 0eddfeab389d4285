// MenuScreen: the screen between runs. Play, the upgrade and costume screens (shown once the best
// height reaches the onboarding distance), a rewarded pre-run boost whose kind cycles between
// openings at least 30 s apart, the notification drawer, and the update lock while the app
// version is locked.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "screens/ui_screen_manager.h"

namespace platform {
class SceneObject;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace platform

class NotificationArea;

class MenuScreen : public UIScreen {
public:
    enum class RewardOfferType : std::int32_t { Fuel = 0, Skip = 1, Armour = 2, Count = 3 };
    static constexpr float SECONDS_BETWEEN_OFFER_CYCLE = 30.0f;
    static constexpr int kOfferHeight = 550;
    static constexpr int kDefaultOnboardingDistance = 50;
    static const char* OfferName(RewardOfferType type);

    RewardOfferType currentOfferType = RewardOfferType::Fuel;
    platform::Ref<platform::SceneObject> rewardOfferParent, rewardOfferActivatedPopup;
    std::array<platform::Ref<platform::SceneObject>, 3> rewardOfferCards, rewardOfferActivatedCards;
    bool initialised = false;
    platform::Ref<platform::SceneObject> cosmeticsButton, upgradesButton;
    // Local clock, microseconds.
    std::int64_t timeLastOpened = 0;
    platform::Ref<NotificationArea> notificationArea;
    platform::Ref<platform::ui::Button> notifactionsButton;
    platform::Ref<platform::ui::Text> notificationsIndicator;
    // Set at set-up when the app version is locked.
    bool updateLockShown = false;

    void ChooseRewardOfferType();
    void TriggerRewardAd();
    void GiveRewardFromAd();
    void OpenNotifactionDrawer();
    void CloseNotificationDrawer();
    void RefreshNotifactionButton();
    bool drawerOpen() const;

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Initialise();
    void SetupRewardAdOffers();
    void OpenScreen();
    void OnNotificationRemoved();
    static std::int64_t LocalNow();

    platform::Event<>::Token removedToken_ = 0;
    std::uint64_t addedToken_ = 0;
};
