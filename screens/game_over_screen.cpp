/*
 * Takes the card through its stages: ShowTitle resets the state when the screen is enabled,
 * OnFrame counts game time once StartTimer has been called and then opens the card, and
 * EndCardOpenRoutine animates the figures UpdateText has just gathered. UpdateText has to come
 * first, because the routine works from the coins, height and upgrade threshold it stored.
 * Doubling the coins runs the card again from UpdateText on. The ways out share the leaving flag,
 * and LeaveRoutine puts the fade out, the advert step, the destination and the fade in in order.
 */
#include "screens/game_over_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "foundation/composite_format.h"
#include "foundation/global.h"
#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/core/log.h"
#include "platform/core/object_storage.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "platform/resources/resources.h"
#include "platform/resources/template.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/audio_manager.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/rocket_controller.h"
#include "screens/fader.h"
#include "screens/persistent_ui_screen.h"
#include "screens/rating_request.h"
#include "screens/screen_helpers.h"
#include "screens/upgrade_screen.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"
#include "services/analytics.h"
#include "services/rocket_offers.h"
#include "ui_toolkit/dynamic_dialog.h"
#include "ui_toolkit/popup_dialog.h"
#include "ui_toolkit/tweens.h"

using platform::SceneObject;
using platform::ui::RectTransform;
using platform::ui::Text;
using screen_helpers::SetActive;
using screen_helpers::Wire;

platform::Ref<GameOverScreen> GameOverScreen::instance;

namespace {

// The order matches tweenPositions: EndCardOpenRoutine plays the menu button first and the
// upgrades button 0.2 s later.
constexpr const char* kNavigationTweens[2] = {"Navigation/MenuButton", "Navigation/UpgradesButton"};

void Replay(BaseTween* tween) {
    if (tween) tween->ResetAndPlay(true);
}

void SetText(const platform::Ref<Text>& text, const std::string& value) {
    if (auto* t = text.get()) t->SetText(value);
}

std::string CoinCount(int value) { return "x" + std::to_string(value); }

std::string ProgressText(float p, std::int32_t threshold) {
    // A whole value is written without decimals.
    return CompositeFormat::Format("{0}/{1}", {p, threshold}, Translation::CultureInfo());
}

bool EveryTrackMaxed() {
    for (UpgradeTab tab : {UpgradeTab::Fuel, UpgradeTab::Power, UpgradeTab::Steer, UpgradeTab::Armour}) {
        if (!UpgradeScreen::MaxedRank(tab)) return false;
    }
    return true;
}

// A free function that looks the manager up when it is called, so it can be handed to EndGame
// without holding on to the screen.
void OpenMainMenu() {
    if (GameManager* manager = GameManager::instance.get()) manager->OpenMainMenu();
}

void RestartGame() {
    if (GameManager* manager = GameManager::instance.get()) manager->RestartGame();
}

}  // namespace

// ---- Formats

std::string GameOverScreen::HeightText(float metres) {
    // Rounded half away from zero; a height below the ground reads as 0.
    const double whole = std::max(0.0, std::round(static_cast<double>(metres)));
    char buffer[32];
    // Pads to four digits: 87.5 m rounds to 88 and reads "0088m", while 12345 m keeps its five
    // digits. The cap of 1e15 keeps the text, at most 16 digits, within the buffer.
    std::snprintf(buffer, sizeof buffer, "%04.0f", std::min(whole, 1e15));
    return std::string(buffer) + "m";
}

float GameOverScreen::ProgressAmount(float p, std::int32_t threshold) {
    // Also avoids a division by zero. The result is not limited to 1: 300 coins towards a
    // threshold of 200 give 1.5, and OnFrame clamps the dot's position itself.
    if (threshold <= 0) return 1;
    return p / static_cast<float>(threshold);
}

// ---- Set-up and lifecycle

void GameOverScreen::OnCreate() {
    UIScreen::OnCreate();
    instance = this;
    Initialise();
}

void GameOverScreen::OnDestroyed() {
    // Cleared only while it still points here, so a newer screen that has registered itself stays
    // reachable.
    if (instance.get() == this) instance.reset();
    UIScreen::OnDestroyed();
}

void GameOverScreen::Initialise() {
    // Both OnCreate and OnEnabled call this. Without the guard each enabling would add the button
    // listeners again, and one press would then act several times.
    if (initialised) return;
    initialised = true;
    SceneObject* self = &sceneObject();
    titleText = QuibixExtensions::Get<Text>(this, "Header/Title");
    heightText = QuibixExtensions::Get<Text>(this, "Info/Height/Text");
    heightTextTween = QuibixExtensions::Get<BaseTween>(this, "Info/Height/Text");
    bestText = QuibixExtensions::Get<Text>(this, "Info/Best/Text");
    coinText = QuibixExtensions::Get<Text>(this, "Info/Card/Coins/Text");
    coinTextTween = QuibixExtensions::Get<BaseTween>(this, "Info/Card/Coins/Text");
    infoBox = QuibixExtensions::FindDescendant(self, "Info");
    upgradeAvailablePopup = QuibixExtensions::FindDescendant(self, "Info/Card/Available");
    coinDoubler = QuibixExtensions::FindDescendant(self, "Info/Card/Coins/DoubleButton");
    doubleButtonTweenRaiser = QuibixExtensions::Get<TweenPosition>(this, "Info/Card/Coins/DoubleButton");
    coinCardTween = QuibixExtensions::Get<TweenScale>(this, "Info/Card");

    if (SceneObject* coins = coinText ? &coinText->sceneObject() : nullptr) {
        // The path is built in storage kept from one card to the next.
        static std::string path;
        path = Global::ResourceRoot().value_or("");
        path += kPlusOneTemplate;
        auto plusOne = platform::Resources::LoadTemplate(path);
        // The copies are made once and start inactive, ready for PlayPlusOne to reuse. If the
        // template does not load, the entries stay null and PlayPlusOne skips them.
        for (auto& copy : plusOnePopups) {
            SceneObject* object = plusOne ? platform::Instantiate(*plusOne, coins) : nullptr;
            if (object) object->SetActive(false);
            copy = object;
        }
    }

    upgradeProgress = QuibixExtensions::FindDescendant(self, "Info/Card/Coins/Progress");
    if (auto* bar = QuibixExtensions::Get<RectTransform>(this, "Info/Card/Coins/Progress")) {
        upgradeProgressBar.emplace(bar, 0.0f, 1.0f, platform::AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}));
        upgradeProgressDot = QuibixExtensions::Get<RectTransform>(bar, "OuterBar/Circle");
    }
    upgradeProgressText = QuibixExtensions::Get<Text>(this, "Info/Card/Coins/Progress/Text");
    for (int i = 0; i < 2; ++i) tweenPositions[i] = QuibixExtensions::Get<TweenPosition>(this, kNavigationTweens[i]);

    if (SceneObject* dialog = QuibixExtensions::FindDescendant(self, "PopupOfferDialog")) {
        popupRewardDialogue = std::allocate_shared<DynamicDialog>(platform::ObjectStorageAllocator<DynamicDialog>(), dialog);
        dialog->SetActive(false);
        // The dialog object's results: option i closes with i, the close button as a dismissal.
        std::weak_ptr<DynamicDialog> weak = popupRewardDialogue;
        for (std::size_t i = 0; i < popupRewardDialogue->buttonBtns.size(); ++i) {
            if (auto* button = popupRewardDialogue->buttonBtns[i].get()) {
                button->onClick.AddListener(platform::Recycled([weak, i] {
                    // The weak pointer keeps the listeners from holding the dialog alive; once it
                    // is gone, a press does nothing.
                    if (auto d = weak.lock()) d->Hide(static_cast<int>(i));
                }));
            }
        }
    }

    Wire(this, "PopupOfferDialog/Dialog/Close", [this] {
        if (popupRewardDialogue) popupRewardDialogue->Hide(-1);
    });
    Wire(this, "Info/Card/Coins/DoubleButton/Backing", [this] { DoubleCoins(); });
    Wire(this, "Info/Card/Available/KeyArt", [this] { EndGame([this] { OpenUpgradeScreen(); }); });
    Wire(this, "Navigation/MenuButton", [this] {
        // EndGame ignores a second press as well, but the sound would already have played, so the
        // flag is tested first.
        if (leaving) return;
        AudioManager::PlaySoundEffect(AudioManager::SoundType::MenuSting);
        EndGame(OpenMainMenu);
    });
    Wire(this, "Navigation/PlayButton", [this] {
        if (leaving) return;
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select);
        EndGame(RestartGame);
    });
    Wire(this, "Navigation/UpgradesButton", [this] {
        if (leaving) return;
        AudioManager::PlaySoundEffect(AudioManager::SoundType::MenuSting);
        EndGame([this] { OpenUpgradeScreen(); });
    });
}

void GameOverScreen::OnEnabled() {
    Initialise();
    ShowTitle();
}

void GameOverScreen::ShowTitle() {
    timer = 0;
    open = false;
    timerStarted = false;
    leaving = false;
    // A count-up left from an earlier showing would otherwise go on writing its figures and reopen
    // parts hidden below.
    currentEndCardRoutine.Stop();
    SetActive(infoBox, false);
    SetActive(upgradeAvailablePopup, false);
    SetActive(coinDoubler, true);

    GameManager* manager = GameManager::instance.get();
    RocketController* rocket = manager ? manager->currentRocket.get() : nullptr;
    // Only a tank at exactly 0 picks the "boom" title. With no manager or no rocket the title is
    // the crash one.
    const bool noFuel = rocket && rocket->fuel == 0;
    SetText(titleText, Translation::Get(noFuel ? "gameover.boom" : "gameover.crash"));
    platform::Log(noFuel ? "Died from no fuel? True" : "Died from no fuel? False");
    // Puts the navigation buttons back to where their tweens begin, so that EndCardOpenRoutine can
    // bring them in again.
    for (auto& tween : tweenPositions) {
        if (auto* t = tween.get()) t->Reset(true);
    }
}

void GameOverScreen::StartTimer() { timerStarted = true; }

void GameOverScreen::OnFrame() {
    if (timerStarted) timer += static_cast<float>(platform::Time::deltaTime());
    // OpenEndcard sets open, so this fires once per showing although the timer goes on growing.
    if (timer > kOpenDelay && !open) OpenEndcard();
    if (open && upgradeProgressBar) {
        upgradeProgressBar->Update(static_cast<float>(platform::Time::deltaTime()));
        if (auto* dot = upgradeProgressDot.get()) {
            // The dot follows the smaller of the target and the smoothed amount: a target of 0.8
            // with the bar at 0.5 puts it at 0.5. The clamp keeps it on the bar when the coins
            // exceed the threshold.
            const float x = std::clamp(std::min(upgradeProgressBar->amount, upgradeProgressBar->smoothAmount), 0.0f, 1.0f);
            dot->SetAnchors({x, 0.5f}, {x, 0.5f});
        }
    }
    // The back key works during the title as well as on the open card. While a popup dialog is up
    // the press is left alone, so it does not also leave the screen.
    if (UIScreenManager::BackKeyPressed(this) && !PopupDialog::anInstanceIsActive()) EndGame(OpenMainMenu);
}

// ---- The card

void GameOverScreen::OpenEndcard() {
    // RewardDoubleCoins can come here while the first count-up still runs; two routines at once
    // would overwrite each other's texts.
    currentEndCardRoutine.Stop();
    UpdateText();
    open = true;
    currentEndCardRoutine = platform::StartRoutine(*this, EndCardOpenRoutine());
}

void GameOverScreen::UpdateText() {
    coinsToBling = GradingSystem::blingCoins;
    coinsThisRun = GradingSystem::coinsEarned + GradingSystem::bonusCoinsEarned;
    GameManager* manager = GameManager::instance.get();
    RocketController* rocket = manager ? manager->currentRocket.get() : nullptr;
    heightThisRun = rocket ? rocket->greatestHeight : 0;
    SetText(heightText, "0000m");
    const double best = manager ? std::round(static_cast<double>(manager->bestHeight)) : 0.0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", best);
    SetText(bestText, std::string(buffer) + "m");
    // Starts short by the coins still to be counted in: with 40 earned and 23 to count, the text
    // begins at "x17".
    SetText(coinText, CoinCount(coinsThisRun - coinsToBling));

    // Has to run before SetProgress, which both prints upgradeProgressThreshold and divides by it.
    targetUpgradeTab = UpgradeSystem::GetClosestAvailableUpgrade(upgradeProgressThreshold);
    allUpgradesMaxed = EveryTrackMaxed();
    SetActive(upgradeProgress, !allUpgradesMaxed);
    // The progress starts from the balance without this run's coins: a total of 150 with 40 from
    // the run begins at 110.
    const int b = GameData::GetTotalCoinCount() - coinsThisRun;
    SetProgress(static_cast<float>(b));
    if (upgradeProgressBar) upgradeProgressBar->SnapUpdate();
}

void GameOverScreen::SetProgress(float p) {
    SetText(upgradeProgressText, ProgressText(p, upgradeProgressThreshold));
    upgradeProgressPercent = ProgressAmount(p, upgradeProgressThreshold);
    // Sets only the bar's target amount; the Update call in OnFrame moves the bar frame by frame.
    if (upgradeProgressBar) upgradeProgressBar->amount = upgradeProgressPercent;
}

void GameOverScreen::PlayPlusOne() {
    if (SceneObject* copy = plusOnePopups[static_cast<std::size_t>(currentPlusOneInteger)].get()) {
        // Switching off first makes the next call a real activation even if the copy is still on
        // from its last turn. With four copies and 0.15 s a step, a copy's turn comes round every
        // 0.6 s.
        copy->SetActive(false);
        copy->SetActive(true);
    }
    currentPlusOneInteger = (currentPlusOneInteger + 1) % kPlusOneCopies;
}

platform::Routine GameOverScreen::EndCardOpenRoutine() {
    SetActive(infoBox, true);
    // The upgrade card may still be up from the first run of this routine when the coins were
    // doubled.
    SetActive(upgradeAvailablePopup, false);
    AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_WooshIn);
    co_await platform::WaitForSeconds{0.5};
    for (auto& tween : tweenPositions) {
        Replay(tween.get());
        co_await platform::WaitForSeconds{0.2};
    }
    co_await platform::WaitForSeconds{0.5};

    PersistentUIScreen::BlingCoins(false, false);
    const int n = GradingSystem::blingCoins;
    int remainder = n;
    const float total = static_cast<float>(GameData::GetTotalCoinCount());
    const bool tens = n > PersistentUIScreen::kSingleCoinLimit;
    // Rounds up, so leftover coins get a step of their own: 23 coins counted in tens take 2 + 1 =
    // 3 steps.
    const int steps = tens ? n / 10 + (n % 10 > 0 ? 1 : 0) : n;
    // Runs steps + 1 times, so even a run with no coins to count writes the final height and
    // progress. With 40 earned and 23 counted in tens, the remainder goes 13, 3, 0, 0 and the text
    // reads x27, x37, x40, x40.
    for (int i = 0; i <= steps; ++i) {
        remainder = std::max(remainder - (tens ? 10 : 1), 0);
        SetText(coinText, CoinCount(coinsThisRun - remainder));
        Replay(coinTextTween.get());
        PlayPlusOne();
        // Climbs 100 m a step and lands on the exact height in the last pass: 1250 m over 3 steps
        // shows 950, 1050, 1150, 1250. A low run would start below zero, which HeightText shows as
        // 0.
        SetText(heightText, HeightText(heightThisRun - static_cast<float>(steps - i) * 100.0f));
        Replay(heightTextTween.get());
        SetProgress(total - static_cast<float>(steps) + static_cast<float>(i));
        co_await platform::WaitForSeconds{0.15};
    }

    // A balance equal to the threshold is enough. With every track maxed the threshold is
    // disregarded and no upgrade card appears.
    if (!allUpgradesMaxed && total >= static_cast<float>(upgradeProgressThreshold)) {
        Replay(coinCardTween.get());
        co_await platform::WaitForSeconds{1};
        SetActive(upgradeAvailablePopup, true);
        co_await platform::WaitForSeconds{0.4};
        Replay(doubleButtonTweenRaiser.get());
    }
    RocketOffers::ShowAnOffer(popupRewardDialogue, [this](const std::string& msg, bool autoDismiss) {
        ShowPopupFeedbackText(msg, autoDismiss);
    }, nullptr);
}

// ---- The coin doubler

void GameOverScreen::DoubleCoins() {
    // The video may end after this screen has gone, so the callback holds a reference it can test
    // instead of a bare this.
    platform::Ref<GameOverScreen> self(this);
    screen_helpers::ShowDimmedRewardedVideo(
        [self](int count) {
            if (count > 0 && self) self->RewardDoubleCoins();
        },
        "game-over--coin-doubler", "boost", 1);
}

void GameOverScreen::RewardDoubleCoins() {
    GradingSystem::ResetRunData();
    // coinsThisRun is the screen's own copy, so it still holds the run's coins after the reset
    // above.
    GradingSystem::AwardBonusCoins(coinsThisRun, {0, 0, 0}, 1);
    Analytics::EarnCoins("bonus-doubled", "CoreGameplay", coinsThisRun, false);
    GameData::Save(false);
    SetText(coinText, CoinCount(2 * coinsThisRun));
    SetActive(coinDoubler, false);
    // Comes last because UpdateText reloads coinsThisRun from GradingSystem, and the award,
    // analytics and text above need the old value. The doubler stays hidden until ShowTitle turns
    // it on again, so a run can be doubled once.
    OpenEndcard();
}

// ---- Leaving

void GameOverScreen::EndGame(Action onFinish) {
    if (leaving) return;
    // Set before the request, so that presses made while its question is open are dropped. It is
    // released again if the question is dismissed or the leave does not start.
    leaving = true;
    // The rating request counts the leave in "rounds" and may ask first; a dismissed question
    // keeps the card, and a later press leaves again.
    const bool started = RatingRequest::Leave([this, onFinish = std::move(onFinish)]() mutable { StartLeave(std::move(onFinish)); },
                                              [this] { leaving = false; });
    if (!started) {
        leaving = false;
        return;
    }
    platform::Log("rounds: " + std::to_string(platform::PlayerPrefs::GetInt("rounds", 0)) +
                  " rate: " + std::to_string(platform::PlayerPrefs::GetInt("rateus", 0)));
}

void GameOverScreen::Restart(Action onFinish) {
    if (leaving) return;
    leaving = true;
    StartLeave(std::move(onFinish));
}

void GameOverScreen::StartLeave(Action onFinish) { platform::StartRoutine(*this, LeaveRoutine(std::move(onFinish))); }

// The action is taken by value so that it lives in the coroutine across the waits. A missing fader
// only skips the fades; the advert step and the action still run.
platform::Routine GameOverScreen::LeaveRoutine(Action onFinish) {
    if (Fader* fader = Fader::instance.get()) {
        platform::RoutineHandle fade = fader->FadeOut(0.1f, true);
        co_await platform::WaitForRoutine{fade};
    }
    // The advert step sits between the fade out and the action, so the destination opens behind
    // black after the advert routine has ended.
    AdConfiguration::ProcessInterstitial(true, false);
    platform::RoutineHandle interstitial = platform::StartRoutine(*this, AdConfiguration::TryShowInterstitial());
    co_await platform::WaitForRoutine{interstitial};
    // leaving stays true from here on; ShowTitle clears it when the screen is next enabled.
    if (onFinish) onFinish();
    // The fade back in runs on the fader, so it goes on after the destination closed this screen.
    if (Fader* fader = Fader::instance.get()) {
        // Needed after every fade out: it clears the black image and, with sound effects on,
        // brings the volume back up from 0.
        platform::RoutineHandle fadeIn = fader->FadeIn(0.1f, true);
        co_await platform::WaitForRoutine{fadeIn};
    }
}

void GameOverScreen::OpenUpgradeScreen() {
    if (GameManager* manager = GameManager::instance.get()) manager->ResetWorld();
    AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_Select);
    // Chosen before the screen opens, so it is already on the track that UpdateText found closest
    // to affordable.
    UpgradeScreen::currentTab = targetUpgradeTab;
    UIScreenManager::Open<UpgradeScreen>();
}
