/*
 * Shows one upgrade tab at a time and sells its next rank for coins, or offers a rewarded video
 * when a small sum is lacking. OpenTab stores the choice in the static `currentTab` and redraws
 * header, info bar and tab bar, each reading ranks, prices and coins afresh from UpgradeSystem and
 * GameData. Buying changes that data first and redraws afterwards; the header and tab bar follow
 * later, from the purchase animation's routine. Initialise must run before any redraw, because it
 * fills the handles and the label template that the redraws use.
 */
#include "screens/upgrade_screen.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "foundation/composite_format.h"
#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "run/audio_manager.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/touch_controller.h"
#include "screens/fader.h"
#include "screens/menu_screen.h"
#include "screens/persistent_ui_screen.h"
#include "screens/screen_helpers.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"
#include "services/analytics.h"
#include "ui_toolkit/sdf_image.h"
#include "ui_toolkit/tweens.h"

using platform::ui::Button;
using platform::ui::Text;

// Indexed by the numeric value of UpgradeTab, as are kTabObjects and `tabs`. The orders must stay
// in step, or a tab would show another one's name, icon or rank.
const std::array<const char*, UpgradeScreen::kTabCount> UpgradeScreen::UpgradeTabName = {
    "upgrades.fuel", "upgrades.thrust", "upgrades.turn", "upgrades.armor"};
// Static, so the chosen tab outlives the screen object and is shown again at the next opening.
UpgradeTab UpgradeScreen::currentTab = UpgradeTab::Fuel;

namespace {

constexpr const char* kTabObjects[UpgradeScreen::kTabCount] = {"Tabs/Fuel", "Tabs/Thrust", "Tabs/Turn", "Tabs/Armour"};

using screen_helpers::SetActive;
using screen_helpers::Wire;

void Restart(BaseTween* tween) {
    if (tween) tween->ResetAndPlay(true);
}

// The rank as UpgradeSystem counts it, one lower than the number shown to the player; GetRank adds
// the 1.
int Rank(UpgradeTab tab) {
    switch (tab) {
        case UpgradeTab::Fuel: return UpgradeSystem::upgradeRankFuel();
        case UpgradeTab::Power: return UpgradeSystem::upgradeRankThrust();
        case UpgradeTab::Steer: return UpgradeSystem::upgradeRankTurn();
        case UpgradeTab::Armour: return UpgradeSystem::upgradeRankArmour();
    }
    return 0;
}

void RaiseRank(UpgradeTab tab) {
    switch (tab) {
        case UpgradeTab::Fuel: return UpgradeSystem::UpgradeFuel();
        case UpgradeTab::Power: return UpgradeSystem::UpgradeThrust();
        case UpgradeTab::Steer: return UpgradeSystem::UpgradeTurn();
        case UpgradeTab::Armour: return UpgradeSystem::UpgradeArmour();
    }
}

bool ValidTab(UpgradeTab tab) { return static_cast<int>(tab) >= 0 && static_cast<int>(tab) < UpgradeScreen::kTabCount; }

}  // namespace

// ---- Lookups

std::string UpgradeScreen::FormatPriceInThousands(std::int64_t value) {
    if (value < 10000) return std::to_string(value);
    // 9999 stays "9999", while 12500 becomes "12.5k". In float, 12500 * 0.001f comes out slightly
    // above 12.5; limiting the output to 7 significant digits drops that excess, and the general
    // format drops the trailing zeros.
    const float thousands = static_cast<float>(value) * 0.001f;
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, thousands, std::chars_format::general, 7).ptr;
    std::string text;
    for (const char* c = buffer; c != end; ++c) {
        // std::to_chars ignores the locale and writes a point, so the separator is swapped here:
        // "12,5k" where the culture uses a comma.
        if (*c == '.') text += Translation::CultureInfo().decimalSeparator;
        else text += *c;
    }
    return text + "k";
}

const char* UpgradeScreen::TabName(UpgradeTab tab) {
    switch (tab) {
        case UpgradeTab::Fuel: return "Fuel";
        case UpgradeTab::Power: return "Power";
        case UpgradeTab::Steer: return "Steer";
        case UpgradeTab::Armour: return "Armour";
    }
    return "";
}

// A stored rank of 0 is shown as 1. An invalid tab also gives 1.
int UpgradeScreen::GetRank(UpgradeTab tab) { return ValidTab(tab) ? Rank(tab) + 1 : 1; }

bool UpgradeScreen::UpgradeAvailable(UpgradeTab tab) {
    switch (tab) {
        case UpgradeTab::Fuel: return UpgradeSystem::FuelUpgradeAvailable();
        case UpgradeTab::Power: return UpgradeSystem::ThrustUpgradeAvailable();
        case UpgradeTab::Steer: return UpgradeSystem::TurnUpgradeAvailable();
        case UpgradeTab::Armour: return UpgradeSystem::ArmourUpgradeAvailable();
    }
    return false;
}

// The top is a stored rank of 9, shown as 10; a stored 8, shown as 9, can still be raised.
bool UpgradeScreen::MaxedRank(UpgradeTab tab) { return ValidTab(tab) && Rank(tab) > 8; }

int UpgradeScreen::GetUpgradePrice(UpgradeTab tab) {
    switch (tab) {
        case UpgradeTab::Fuel: return UpgradeSystem::GetFuelUpgradePrice(-1);
        case UpgradeTab::Power: return UpgradeSystem::GetThrustUpgradePrice(-1);
        case UpgradeTab::Steer: return UpgradeSystem::GetTurnUpgradePrice(-1);
        case UpgradeTab::Armour: return UpgradeSystem::GetArmourUpgradePrice(-1);
    }
    return 0;
}

// ---- TabGroup

void UpgradeScreen::TabGroup::ToggleTouchPoint(bool active, bool reposition) {
    platform::SceneObject* marker = touchPoint.get();
    if (!marker) return;
    // Moved before it is activated, so that the marker appears at the touch and not at its former
    // place first.
    if (reposition) screen_helpers::MoveToFirstTouch(marker);
    marker->SetActive(active);
    if (!active) return;
    Restart(shadowTween.get());
    Restart(touchPointTween.get());
}

void UpgradeScreen::TabGroup::ShowChit(bool value) { SetActive(chit, value); }

// ---- Set-up and lifecycle

void UpgradeScreen::OnCreate() {
    UIScreen::OnCreate();
    Initialise();
}

void UpgradeScreen::Initialise() {
    // Both OnCreate and OnEnabled call this. A second pass would append the bars and tweens again
    // and add second click listeners, so that one tap on the offer could buy twice.
    if (initialised) return;
    initialised = true;
    platform::SceneObject* self = &sceneObject();
    titleText = QuibixExtensions::Get<Text>(this, "Header/Title");
    rankText = QuibixExtensions::Get<Text>(this, "Header/Rank/Text");
    rankIcon = QuibixExtensions::Get<SdfImage>(this, "Header/Icon");
    if (platform::SceneObject* group = QuibixExtensions::FindDescendant(self, "Header/Bars/Group")) {
        // A bar's position in this list is its meaning: UpdateHeader treats index i as rank i + 1,
        // so the order of the bars in the scene matters.
        for (TweenColor* bar : group->GetComponentsInChildren<TweenColor>(true)) upgradeBars.emplace_back(bar);
    }
    priceText = QuibixExtensions::Get<Text>(this, "Info/Price/Text");
    unlockOffer = QuibixExtensions::FindDescendant(self, "Info/Offer/Unlock");
    adOffer = QuibixExtensions::FindDescendant(self, "Info/Offer/Ad");
    rewardAdBonusText = QuibixExtensions::Get<Text>(this, "Info/Offer/Ad/RewardAmount");
    // Keeps the label's text with its placeholder before UpdateInfoBar first writes a number over
    // it. Read any later, it could be an already filled-in text.
    if (auto* t = rewardAdBonusText.get()) rewardAdBonusString = Translation::Str(t->text());
    for (const char* path : {"Info/Offer/Unlock/Scaler", "Info/Offer/Unlock/Scaler/KeyArt/GlowBar"}) {
        // A path that finds nothing still adds an empty handle; Restart skips those when the flair
        // plays.
        purchaseFlairStartTweens.emplace_back(QuibixExtensions::Get<BaseTween>(this, path));
    }
    purchaseFlairStartTweens.emplace_back(QuibixExtensions::Get<TweenScale>(this, "Header"));
    purchaseFlairStartTweens.emplace_back(QuibixExtensions::Get<TweenRotation>(this, "Header"));
    purchaseFlairImpactTweens.emplace_back(QuibixExtensions::Get<BaseTween>(this, "Header/GlowMask/GlowBar"));
    purchaseFlairRankMask = QuibixExtensions::FindDescendant(self, "Header/Rank/AdditiveGlow");
    SetActive(purchaseFlairRankMask, false);

    for (int i = 0; i < kTabCount; ++i) {
        TabGroup& tab = tabs[i];
        platform::SceneObject* parent = QuibixExtensions::FindDescendant(self, kTabObjects[i]);
        tab.rect = parent;
        // A missing tab object leaves its group empty, and the remaining tabs are still set up.
        if (!parent) continue;
        tab.shadowTween = QuibixExtensions::Get<TweenColor>(parent, "DropShadow");
        tab.touchPoint = QuibixExtensions::FindDescendant(parent, "Button/TouchPoint");
        tab.touchPointTween = QuibixExtensions::Get<TweenScale>(parent, "Button/TouchPoint");
        SetActive(tab.touchPoint, false);
        tab.chit = QuibixExtensions::FindDescendant(parent, "Chit");
        if (auto* icon = QuibixExtensions::Get<SdfImage>(parent, "Icon")) tab.icon = icon->sprite();
        if (auto* label = QuibixExtensions::Get<Text>(parent, "Label")) label->SetText(Translation::Get(UpgradeTabName[i]));
        if (auto* button = QuibixExtensions::Get<Button>(parent, "Button")) {
            // `i` is captured by value, so each button keeps its own tab index after the loop has
            // moved on.
            button->onClick.AddListener([this, i] { OpenTab(static_cast<UpgradeTab>(i), true); });
        }
    }
    Wire(this, "Navigation/PlayButton", [] {
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select, 1);
        if (GameManager* manager = GameManager::instance.get()) manager->StartGame();
    });
    Wire(this, "Navigation/BackButton", [this] { MainMenu(); });
    Wire(this, "Info/Offer/Unlock/Scaler/KeyArt", [this] { BuyUpgrade(); });
    Wire(this, "Info/Offer/Ad/KeyArt", [this] { WatchAdForCoins(); });
}

void UpgradeScreen::OnEnabled() {
    Initialise();
    OpenScreen();
}

// The first opening waits for the screen's first frame.
void UpgradeScreen::OnFirstFrame() {
    tweenLibraryWarmed = true;
    OpenScreen();
}

void UpgradeScreen::OpenScreen() {
    // An enable that arrives before the flag is set ends here, and OnFirstFrame then sets the flag
    // and calls again. Later enables pass straight through, so reopening the screen refreshes it
    // and reports a visit.
    if (!tweenLibraryWarmed) return;
    PersistentUIScreen::ShowCoinTotal();
    // Passing false restores the last tab without the click sound and without moving the touch
    // marker.
    OpenTab(currentTab, false);
    Analytics::VisitedUpgradeScreen();
}

void UpgradeScreen::OnFrame() {
    if (UIScreenManager::BackKeyPressed(this)) MainMenu();
}

void UpgradeScreen::MainMenu() {
    AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select, 0.8f, 1);
    UIScreenManager::Open<MenuScreen>();
}

// ---- Showing a tab

void UpgradeScreen::OpenTab(UpgradeTab tab, bool processTap) {
    // UpdateHeader uses `currentTab` as an array index without a check of its own, so an invalid
    // value has to become Fuel here.
    currentTab = ValidTab(tab) ? tab : UpgradeTab::Fuel;
    UpdateHeader();
    UpdateInfoBar();
    UpdateTabBar(processTap);
}

void UpgradeScreen::UpdateHeader() {
    const int shown = GetRank(currentTab);
    const bool affordable = UpgradeAvailable(currentTab);
    if (auto* t = titleText.get()) {
        t->SetText(Translation::Get(UpgradeTabName[static_cast<int>(currentTab)]) + (MaxedRank(currentTab) ? " -MAX" : ""));
    }
    if (auto* t = rankText.get()) t->SetText(std::to_string(shown));
    if (auto* icon = rankIcon.get()) icon->SetSprite(tabs[static_cast<int>(currentTab)].icon);
    for (int i = 0; i < static_cast<int>(upgradeBars.size()); ++i) {
        TweenColor* bar = upgradeBars[i].get();
        if (!bar) continue;
        // With a stored rank of 3, `shown` is 4: bars 0 to 3 are white, the rest dark blue, and
        // bar 4, the next rank, animates if it can be bought.
        bar->from = i < shown ? platform::Color(1, 1, 1, 1) : darkBlue;
        if (i == shown && affordable) {
            bar->ResetAndPlay(true);
        } else {
            // The bars are shared by all tabs. One that was animating as the next rank of the
            // previous tab may stand for an owned or distant rank here, so it has to be stopped.
            bar->Stop();
            bar->Reset(true);
        }
    }
}

void UpgradeScreen::UpdateInfoBar() {
    const bool affordable = UpgradeAvailable(currentTab);
    const int price = GetUpgradePrice(currentTab);
    const int coins = GameData::GetTotalCoinCount();
    if (auto* t = priceText.get()) t->SetText(MaxedRank(currentTab) ? "~n\\a" : FormatPriceInThousands(price));
    if (affordable) {
        // Switching off and on again takes the offer through a fresh activation even when it was
        // already visible.
        SetActive(unlockOffer, false);
        SetActive(unlockOffer, true);
        SetActive(adOffer, false);
        return;
    }
    const int bonus = UpgradeSystem::GetRewardAdCoinAmount();
    // CompositeFormat: a patched text with a bad placeholder shows what it can and never throws.
    if (auto* t = rewardAdBonusText.get()) {
        t->SetText(CompositeFormat::Format(rewardAdBonusString, {bonus}, Translation::CultureInfo()));
    }
    SetActive(unlockOffer, false);
    // The video is offered only if its coins would more than close the gap. At a price of 500 and
    // a bonus of 100, 420 coins leave a gap of 80 and the offer shows; 400 coins leave exactly 100
    // and it does not.
    SetActive(adOffer, price - coins < bonus);
}

void UpgradeScreen::UpdateTabBar(bool processTap) {
    for (int i = 0; i < kTabCount; ++i) {
        TabGroup& tab = tabs[i];
        const bool current = static_cast<int>(currentTab) == i;
        // The largest index asks for the last place among the siblings, whatever their number.
        if (platform::SceneObject* rect = tab.rect.get(); rect && current) rect->SetSiblingIndex(INT32_MAX);
        tab.ToggleTouchPoint(current, processTap);
        // Each tab's chit follows its own upgrade, open or not. Since the tabs draw on one coin
        // total, a purchase in one can clear the chit of another, so all are set on every pass.
        SetActive(tab.chit, UpgradeAvailable(static_cast<UpgradeTab>(i)));
    }
    if (processTap) AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Click, 1, 1);
}

// ---- Buying

void UpgradeScreen::BuyUpgrade() {
    // Checked again at the tap, so an offer that is no longer affordable costs nothing and is only
    // redrawn. The price is read before RaiseRank, so the charge and the analytics both carry the
    // price of the rank being bought.
    const bool affordable = UpgradeAvailable(currentTab);
    const int price = GetUpgradePrice(currentTab);
    if (affordable) {
        GameData::SpendCoins(price);
        Analytics::SpendCoins("upgrade", "CoreGameplay", price);
        // The routine reads the rank only after its first wait, by which time RaiseRank below has
        // run.
        PlayUpgradeFlair();
        RaiseRank(currentTab);
        PersistentUIScreen::ShowCoinTotal();
    }
    // The price and offer change at once, while the header and chits wait for the flair.
    UpdateInfoBar();
}

void UpgradeScreen::PlayUpgradeFlair() {
    // Two quick purchases must not leave two routines running, or the older would hide the mask in
    // the middle of the newer one's flair. The header redraw lost with the stopped routine is made
    // by its successor, which reads the latest rank.
    currentUpgradeFlair.Stop();
    currentUpgradeFlair = platform::StartRoutine(*this, UpgradeFlairRoutine());
}

platform::Routine UpgradeScreen::UpgradeFlairRoutine() {
    // A flair stopped halfway may have left the mask on, so each run starts by hiding it.
    SetActive(purchaseFlairRankMask, false);
    AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Unlock, 1, 1);
    for (auto& tween : purchaseFlairStartTweens) Restart(tween.get());
    co_await platform::WaitForSeconds{0.5};
    SetActive(purchaseFlairRankMask, true);
    for (auto& tween : purchaseFlairImpactTweens) Restart(tween.get());
    co_await platform::NextFrame{};
    // The old rank stays in the header until this point, one frame after the mask came on at half
    // a second. The mask goes off 0.75 seconds later, about 1.25 seconds after the start.
    UpdateHeader();
    UpdateTabBar(false);
    co_await platform::WaitForSeconds{0.75};
    SetActive(purchaseFlairRankMask, false);
}

// ---- The coins video

void UpgradeScreen::WatchAdForCoins() {
    Analytics::GetCoinsRequest(TabName(currentTab));
    if (Fader* fader = Fader::instance.get()) fader->SetFadeLevel(0.5f);
    GameManager::MuteGame();
    // The callbacks may run after the screen is gone, so they hold this handle and not a bare
    // `this`.
    platform::Ref<UpgradeScreen> self(this);
    AdMediation::ShowRewardedVideo(
        [](const std::string&, int count) {
            // The reward needs no screen, so it is granted even if this one has been destroyed. A
            // count of 0 or less gives nothing.
            if (count > 0) GiveRewardFromAd(count);
        },
        [self] {
            PersistentUIScreen::ShowCoinTotal();
            if (UpgradeScreen* screen = self.get()) {
                screen->UpdateTabBar(false);
                screen->OpenTab(currentTab, true);
            }
            // These steps stand outside the screen test: the fade level and the mute set before
            // the video must be undone whether or not the screen still exists.
            GameData::Save(false);
            GameManager::UnmuteGame();
            if (Fader* fader = Fader::instance.get()) fader->SetFadeLevel(0);
        },
        "upgrade-screen--earn-coins", "coins", AdUnits::EARN_COINS_REWARD_COUNT());
}

void UpgradeScreen::GiveRewardFromAd(int count) {
    // The run data is cleared before the award and the save follows both, so what gets written is
    // the state the award leaves.
    GradingSystem::ResetRunData();
    GradingSystem::AwardBonusCoins(count, {0, 0, 0}, 1);
    GameData::Save(false);
    PersistentUIScreen::BlingCoins(false, false);
    Analytics::EarnCoins("reward-ad", "RewardVideo", count, false);
}
