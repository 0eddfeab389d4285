// UpgradeScreen: spends coins on the four upgrade tracks, one rank per purchase, or offers a
// rewarded video for coins when the next rank is nearly affordable. The rules are UpgradeSystem's;
// this is their presentation and the act of buying. FormatPriceInThousands is the price format of
// every screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "run/upgrade_system.h"
#include "screens/ui_screen_manager.h"

namespace platform {
class SceneObject;
class Sprite;
namespace ui {
class Text;
}  // namespace ui
}  // namespace platform
class BaseTween;
class SdfImage;
class TweenColor;
class TweenScale;

class UpgradeScreen : public UIScreen {
public:
    using UpgradeTab = ::UpgradeTab;
    static constexpr int kTabCount = 4;
    static const std::array<const char*, kTabCount> UpgradeTabName;
    static UpgradeTab currentTab;

    struct TabGroup {
        platform::Ref<platform::SceneObject> rect;
        platform::Ref<TweenColor> shadowTween;
        platform::Ref<platform::SceneObject> touchPoint;
        platform::Ref<TweenScale> touchPointTween;
        platform::Ref<platform::SceneObject> chit;
        std::shared_ptr<platform::Sprite> icon;  // the sprite of the SDF image on "Icon"
        void ToggleTouchPoint(bool active, bool reposition);
        void ShowChit(bool value);
    };

    // Below 10000 the plain number, else thousands (single precision, 7 significant digits in the
    // culture's general form) and "k".
    static std::string FormatPriceInThousands(std::int64_t value);
    static void SetCurrentTab(UpgradeTab tab) { currentTab = tab; }
    static const char* TabName(UpgradeTab tab);
    static int GetRank(UpgradeTab tab);
    static bool UpgradeAvailable(UpgradeTab tab);
    static bool MaxedRank(UpgradeTab tab);
    static int GetUpgradePrice(UpgradeTab tab);

    platform::Ref<platform::ui::Text> titleText, rankText, priceText, rewardAdBonusText;
    platform::Ref<SdfImage> rankIcon;  // "Header/Icon": the current tab's icon
    std::vector<platform::Ref<TweenColor>> upgradeBars;
    platform::Color darkBlue{41 / 255.0f, 67 / 255.0f, 78 / 255.0f, 1};
    platform::Ref<platform::SceneObject> unlockOffer, adOffer, purchaseFlairRankMask;
    std::string rewardAdBonusString;
    std::vector<platform::Ref<BaseTween>> purchaseFlairStartTweens, purchaseFlairImpactTweens;
    std::array<TabGroup, kTabCount> tabs;
    bool initialised = false;
    bool tweenLibraryWarmed = false;
    platform::RoutineHandle currentUpgradeFlair;

    void OpenTab(UpgradeTab tab, bool processTap);
    void BuyUpgrade();
    void WatchAdForCoins();
    void MainMenu();

    void OnCreate() override;
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Initialise();
    void OpenScreen();
    void UpdateHeader();
    void UpdateInfoBar();
    void UpdateTabBar(bool processTap);
    void PlayUpgradeFlair();
    platform::Routine UpgradeFlairRoutine();
    static void GiveRewardFromAd(int count);
};
