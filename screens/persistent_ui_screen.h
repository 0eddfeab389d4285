// PersistentUIScreen: the overlay above every screen with the player's coin total and the coins
// that fly from the rocket into it. Not a screen of the switcher; screens ask it to show or hide
// the total. An award above 25 coins flies as one image per 10 coins. Its waits are in game
// time, so a pause freezes them; the pause screen also hides the coins in flight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/math/vector.h"

namespace platform {
class Camera;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace platform
class ObjectPool;
class TweenScale;
class TweenSet;

class PersistentUIScreen : public platform::Component {
public:
    static platform::Ref<PersistentUIScreen> instance;
    // The packaged coin image template, below the resource root; its instances bear this name.
    static constexpr const char* kCoinBlingTemplate = "/UI/CoinBling";
    static constexpr const char* kCoinBlingName = "CoinBling";
    // Above this many coins one image stands for 10.
    static constexpr int kSingleCoinLimit = 25;

    float blingTweenDuration = 0;
    platform::Ref<ObjectPool> blingPool;
    platform::Ref<TweenScale> totalCoinsTweenScale;
    platform::Ref<TweenSet> totalCoinsTweenSet;
    platform::Ref<platform::ui::Text> totalCoinsText;
    float totalCoinIconWidth = 0;
    platform::Ref<platform::ui::RectTransform> canvas;
    int runningCoinRoutines = 0;
    platform::RoutineHandle currentCoinTotalHideRoutine;

    static void ShowCoinTotal();
    static void HideCoinTotal();
    // Flies the coins of the latest award into the counter; changes no coin count. Answers the
    // running routine (empty without an overlay).
    static platform::RoutineHandle BlingCoins(bool showCoinTotal, bool includeBonusCoins);
    static void ToggleCoinBling(bool isActive);
    static platform::Vector2 WorldToCanvasPosition(platform::ui::RectTransform* canvas, platform::Camera* camera,
                                                   const platform::Vector3& position);
    void UpdateTotalCoinText(int value);
    // "x" and the count with at least three digits.
    static std::string CoinText(int value);
    bool coinTotalShown() const;

    void OnCreate() override;
    void OnDestroyed() override;
    static void ResetForTests() { instance.reset(); }

private:
    platform::Routine BlingCoinsRoutine(bool showCoinTotal);
    platform::Routine HideCoinTotalRoutine();
    platform::Vector2 CounterTarget(platform::Camera* camera) const;
    platform::SceneObject* counter() const;
};
