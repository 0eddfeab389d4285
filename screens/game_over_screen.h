// GameOverScreen: the end-of-run card. The run loop opens it at the crash (title only) and starts
// its timer at the ragdoll's apex, just before the run is scored; 2 s of game time later the card
// opens: the run's height and coins counted up while the coins fly into the overlay, the best
// height, progress towards the cheapest upgrade, the upgrade card when that is affordable, a
// rewarded video that doubles the run's coins, and an in-context offer at the end. Every way out
// goes through EndGame, which counts the round and fades to the chosen destination; while a leave
// is under way further presses of a way out do nothing.
// Main thread only. Waits are in game time. Depends on: screens (switcher, fader, coin overlay,
// widgets, upgrade screen), run (game manager, grading, upgrade rules), services (adverts,
// analytics, offers), ui_toolkit (tweens, dynamic dialog).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "run/upgrade_system.h"
#include "screens/screen_widgets.h"
#include "screens/ui_screen_manager.h"

namespace platform {
class SceneObject;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace platform
class BaseTween;
class DynamicDialog;
class TweenPosition;
class TweenScale;

class GameOverScreen : public UIScreen {
public:
    using Action = std::function<void()>;
    static constexpr float kOpenDelay = 2.0f;
    static constexpr int kPlusOneCopies = 4;
    // The packaged template of the coin text's "+1" flourish, below the resource root.
    static constexpr const char* kPlusOneTemplate = "/UI/PlusOne";

    static platform::Ref<GameOverScreen> instance;

    platform::Ref<platform::ui::Text> titleText, heightText, bestText, coinText, upgradeProgressText;
    platform::Ref<BaseTween> heightTextTween, coinTextTween;
    platform::Ref<platform::SceneObject> infoBox, upgradeAvailablePopup, coinDoubler, upgradeProgress;
    std::array<platform::Ref<platform::SceneObject>, kPlusOneCopies> plusOnePopups;
    int currentPlusOneInteger = 0;
    std::optional<FillBar> upgradeProgressBar;
    float upgradeProgressPercent = 0;
    platform::Ref<platform::ui::RectTransform> upgradeProgressDot;
    platform::Ref<TweenScale> coinCardTween;
    std::array<platform::Ref<TweenPosition>, 2> tweenPositions;  // menu, upgrades
    platform::Ref<TweenPosition> doubleButtonTweenRaiser;
    std::shared_ptr<DynamicDialog> popupRewardDialogue;

    float timer = 0;
    bool open = false;
    bool timerStarted = false;
    int coinsToBling = 0;
    int coinsThisRun = 0;
    float heightThisRun = 0;
    std::int32_t upgradeProgressThreshold = 0;
    UpgradeTab targetUpgradeTab = UpgradeTab::Fuel;
    // Every track is at its maximum: no progress bar and no upgrade card.
    bool allUpgradesMaxed = false;
    // A way out was taken and its finish action has not opened another screen yet.
    bool leaving = false;
    bool initialised = false;
    platform::RoutineHandle currentEndCardRoutine;

    // Called by the run loop at the ragdoll's apex, right before the run is scored.
    void StartTimer();
    // The single place where a way out starts: counts the round ("rounds"), then fades out,
    // runs `onFinish` and fades back in. Does nothing while a leave is under way.
    void EndGame(Action onFinish);
    // The fade and `onFinish` at once, without counting a round; nothing in the game calls it.
    void Restart(Action onFinish);
    // The leave itself: fade out, the interstitial step, `onFinish`, fade back in.
    void StartLeave(Action onFinish);
    // Lets a later press leave again when a leave stopped before its fade (a dismissed question).
    void CancelLeave() { leaving = false; }
    void OpenUpgradeScreen();
    void DoubleCoins();
    void RewardDoubleCoins();
    void ShowPopupFeedbackText(const std::string& msg, bool autoDismiss) {}
    // The card's count-up has run to its end (the offer has been asked for).
    bool sequenceDone() const { return open && !currentEndCardRoutine.IsRunning(); }

    // The height text's form: the value rounded, at least four digits, then "m".
    static std::string HeightText(float metres);
    // p / threshold; a threshold of 0 or below counts as reached.
    static float ProgressAmount(float p, std::int32_t threshold);

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void Initialise();
    void ShowTitle();
    void OpenEndcard();
    void UpdateText();
    void SetProgress(float p);
    void PlayPlusOne();
    platform::Routine EndCardOpenRoutine();
    platform::Routine LeaveRoutine(Action onFinish);
};
