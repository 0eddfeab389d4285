/*
 * Shows the coin total and flies pooled coin images from the rocket into it. The static methods
 * reach the overlay through instance and do nothing without one. BlingCoins starts one routine per
 * award: it sets the counter back to the total before the award, releases an image every 0.15 s,
 * and each landing raises the counter through a tally shared by the award's images. The award must
 * already be in GameData's total when the routine starts. Several routines may overlap, and
 * runningCoinRoutines tells whether one may hide the counter at its end.
 */
#include "screens/persistent_ui_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/global.h"
#include "foundation/quibix_extensions.h"
#include "platform/core/object_storage.h"
#include "platform/core/scene_object.h"
#include "platform/math/random.h"
#include "platform/render/camera.h"
#include "platform/resources/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/audio_manager.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/object_pool.h"
#include "run/rocket_camera_controller.h"
#include "run/rocket_controller.h"
#include "ui_toolkit/tween_set.h"
#include "ui_toolkit/tweens.h"

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

platform::Ref<PersistentUIScreen> PersistentUIScreen::instance;

void PersistentUIScreen::OnCreate() {
    instance = this;
    if (SceneObject* currency = QuibixExtensions::FindDescendant(&sceneObject(), "Currency")) {
        totalCoinsTweenScale = currency->GetComponent<TweenScale>();
        totalCoinsTweenSet = currency->GetComponent<TweenSet>();
        totalCoinsText = QuibixExtensions::Get<platform::ui::Text>(currency, "Coins/Text");
        if (auto* icon = QuibixExtensions::Get<platform::ui::RectTransform>(currency, "Coins/Icon")) {
            // Holds the icon's horizontal position within its parent, not its width; CounterTarget
            // adds it so that the coins head for the icon.
            totalCoinIconWidth = icon->anchoredPosition().x;
        }
    }
    blingPool = QuibixExtensions::Get<ObjectPool>(this, "Pool");
    if (ObjectPool* pool = blingPool.get()) {
        auto tmpl = platform::Resources::LoadTemplate(Global::ResourceRoot().value_or("") + kCoinBlingTemplate);
        pool->Init({tmpl}, true);
        // The flight time is the template's position tween.
        if (SceneObject* sample = pool->GetObject(kCoinBlingName)) {
            if (auto* tween = sample->GetComponent<TweenPosition>()) blingTweenDuration = tween->duration;
            // The sample was taken only to read its tween duration and goes straight back, so that
            // it is available to the first award.
            pool->ReleaseObject(sample);
        }
    }
    // Start and target positions are both scaled by the size of the root canvas, so a nested
    // canvas must not be used here.
    if (auto* c = sceneObject().GetComponentInParent<platform::ui::Canvas>()) {
        if (auto* root = c->rootCanvas()) canvas = root->rectTransform();
    }
}

void PersistentUIScreen::OnDestroyed() {
    // Another overlay may have registered itself in the meantime; its registration must survive
    // the end of this one.
    if (instance.get() == this) instance.reset();
}

// The counter is the object that carries the scale tween. Without that tween there is no counter,
// and showing, hiding and aiming are skipped.
SceneObject* PersistentUIScreen::counter() const {
    auto* t = totalCoinsTweenScale.get();
    return t ? &t->sceneObject() : nullptr;
}

bool PersistentUIScreen::coinTotalShown() const {
    SceneObject* c = counter();
    return c && c->activeSelf();
}

// 7 gives "x007" and 1234 gives "x1234"; the buffer has room for the longest int.
std::string PersistentUIScreen::CoinText(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "x%03d", value);
    return text;
}

void PersistentUIScreen::UpdateTotalCoinText(int value) {
    if (auto* set = totalCoinsTweenSet.get()) set->Play();
    if (auto* t = totalCoinsText.get()) t->SetText(CoinText(value));
}

void PersistentUIScreen::ShowCoinTotal() {
    PersistentUIScreen* self = instance.get();
    if (!self) return;
    // A hide still waiting would otherwise switch the counter off shortly after it is shown here.
    self->currentCoinTotalHideRoutine.Stop();
    if (SceneObject* c = self->counter()) c->SetActive(true);
    self->UpdateTotalCoinText(GameData::GetTotalCoinCount());
    if (auto* t = self->totalCoinsTweenScale.get()) t->ResetAndPlay(true);
}

platform::Routine PersistentUIScreen::HideCoinTotalRoutine() {
    float duration = 0;
    if (auto* t = totalCoinsTweenScale.get()) {
        t->ReverseAndPlay();
        duration = t->duration;
    }
    // Waits twice the tween's length, so the reversed tween can finish before the counter goes
    // off: 0.3 s of tween gives 0.6 s.
    co_await platform::WaitForSeconds{2.0 * duration};
    if (SceneObject* c = counter()) c->SetActive(false);
}

// A repeated call replaces the pending hide, so at most one started here is running. An inactive
// overlay starts none.
void PersistentUIScreen::HideCoinTotal() {
    PersistentUIScreen* self = instance.get();
    if (!self || !self->isActiveAndEnabled()) return;
    self->currentCoinTotalHideRoutine.Stop();
    self->currentCoinTotalHideRoutine = platform::StartRoutine(*self, self->HideCoinTotalRoutine());
}

void PersistentUIScreen::ToggleCoinBling(bool isActive) {
    PersistentUIScreen* self = instance.get();
    if (!self) return;
    if (auto* pool = self->blingPool.get()) pool->sceneObject().SetActive(isActive);
}

// Scales the viewport position by the canvas size: a point at (0.5, 0.25) on a canvas of 1920 by
// 1080 gives (960, 270). Without a canvas or camera the answer is (0, 0).
Vector2 PersistentUIScreen::WorldToCanvasPosition(platform::ui::RectTransform* canvas, platform::Camera* camera,
                                                  const Vector3& position) {
    if (!canvas || !camera) return {};
    const Vector3 viewport = camera->WorldToViewportPoint(position);
    const Vector2 size = canvas->size();
    return {viewport.x * size.x, viewport.y * size.y};
}

// The counter's position is taken as a screen point and brought into the same canvas units as the
// start positions. For example, viewport (0.9, 0.95) on a canvas of 1000 by 2000, with an icon
// offset of 40 and a counter 100 high, gives (940, 1850).
Vector2 PersistentUIScreen::CounterTarget(platform::Camera* camera) const {
    SceneObject* c = counter();
    auto* canvasRect = canvas.get();
    if (!c || !camera || !canvasRect) return {};
    const Vector3 viewport = camera->ScreenToViewportPoint(c->position());
    const Vector2 size = canvasRect->size();
    float halfHeight = 0;
    if (auto* rect = c->GetComponent<platform::ui::RectTransform>()) halfHeight = rect->size().y * 0.5f;
    return {viewport.x * size.x + totalCoinIconWidth, viewport.y * size.y - halfHeight};
}

platform::RoutineHandle PersistentUIScreen::BlingCoins(bool showCoinTotal, bool /*includeBonusCoins*/) {
    PersistentUIScreen* self = instance.get();
    if (!self || !self->isActiveAndEnabled()) return {};
    // Counted up here and down by the Running guard inside the routine, so the two must stay
    // paired.
    self->runningCoinRoutines++;
    return platform::StartRoutine(*self, self->BlingCoinsRoutine(showCoinTotal));
}

platform::Routine PersistentUIScreen::BlingCoinsRoutine(bool showCoinTotal) {
    int amountToBling = GradingSystem::blingCoins;
    // Copied because the routine waits between coins; a change to the shared list during those
    // waits must not alter this award.
    const std::vector<Vector3, platform::ObjectStorageAllocator<Vector3>> offsets(GradingSystem::coinSpawnPositions.begin(),
                                                                                   GradingSystem::coinSpawnPositions.end());
    RocketCameraController* rig = RocketCameraController::instance.get();
    platform::Camera* camera = rig ? rig->myCamera() : nullptr;
    // Drops the count of running routines however the routine ends (a stop included).
    struct Running {
        platform::Ref<PersistentUIScreen> overlay;
        ~Running() {
            if (auto* o = overlay.get()) o->runningCoinRoutines--;
        }
    } running{this};
    // Shared with the landing actions, which may outlive a stopped routine; the action lives in
    // the same recycled block and points back at it.
    struct Tally {
        int totalCoins = 0, remainder = 0;
        platform::Ref<PersistentUIScreen> overlay;
        int perImage = 1;
        platform::Event<>::Handler land;
    };
    auto tally = std::allocate_shared<Tally>(platform::ObjectStorageAllocator<Tally>());
    tally->totalCoins = GameData::GetTotalCoinCount();
    tally->remainder = amountToBling;
    // The total already includes the award: with 130 coins and an award of 30 the counter starts
    // at 100.
    const int displayTotalCoins = tally->totalCoins - amountToBling;

    if (showCoinTotal) {
        if (SceneObject* c = counter()) c->SetActive(true);
        UpdateTotalCoinText(displayTotalCoins);
        if (auto* t = totalCoinsTweenScale.get()) t->ResetAndPlay(true);
    }
    const Vector2 target = CounterTarget(camera);

    // Weak: the rocket may be destroyed (a new run) while the coins are still flying.
    platform::Ref<SceneObject> attach;
    if (GameManager* manager = GameManager::instance.get()) {
        if (RocketController* rocket = manager->currentRocket.get()) {
            attach = &rocket->sceneObject();
            // After a crash the coins start from the ragdoll, if there is one, instead of the
            // rocket.
            if (rocket->activeState == RocketState::Crashed && rocket->spawnedRagdollRoot) {
                attach = &rocket->spawnedRagdollRoot->sceneObject();
            }
        }
    }

    // Up to 25 coins fly singly. For 37, tens is 3 and the 7 left over need one more image, so 4
    // images fly. With a total of 130 the counter starts at 93 and shows 103, 113, 123 and 130.
    const bool powerOfTen = amountToBling > kSingleCoinLimit;
    if (powerOfTen) {
        const int tens = amountToBling / 10;
        amountToBling = tens + (tally->remainder - 10 * tens > 0 ? 1 : 0);
    }
    const int perImage = powerOfTen ? 10 : 1;

    std::vector<platform::Ref<SceneObject>, platform::ObjectStorageAllocator<platform::Ref<SceneObject>>> taken;
    taken.reserve(static_cast<std::size_t>(std::max(amountToBling, 0)));
    platform::Event<>::SharedHandler landed;
    ObjectPool* pool = blingPool.get();
    for (int i = 0; i < amountToBling && pool; ++i) {
        SceneObject* image = pool->GetObject(kCoinBlingName);
        if (!image) break;
        taken.emplace_back(image);
        image->SetParent(&pool->sceneObject(), false);
        // Coins beyond the recorded positions get no offset and start at the rocket itself.
        Vector3 start = i < static_cast<int>(offsets.size()) ? offsets[static_cast<std::size_t>(i)] : Vector3{};
        // Looked up anew for each coin, so later coins start from where the rocket is by then.
        // Once it is gone, the camera rig's x and y stand in, with z at 0.
        if (attach) {
            start = start + attach->position();
        } else if (rig) {
            const Vector3 p = rig->sceneObject().position();
            start = start + Vector3{p.x, p.y, 0};
        }
        const Vector2 from = WorldToCanvasPosition(canvas.get(), camera, start);
        if (auto* rect = image->GetComponent<platform::ui::RectTransform>()) rect->SetAnchoredPosition(from);
        if (auto* tween = image->GetComponent<TweenPosition>()) {
            tween->from = {from.x, from.y, 0};
            tween->to = {target.x, target.y, 0};
            // A pooled image may still carry the landing action of an earlier award, which would
            // count into the wrong tally.
            tween->onEnd.Clear();
            // Every coin of the award lands with the same action.
            if (!landed) {
                tally->overlay = this;
                tally->perImage = perImage;
                // Captures a plain pointer because the action is stored inside the tally; a shared
                // pointer would make the tally own itself and never be freed. The shared handler
                // keeps the tally alive instead.
                tally->land = [t = tally.get()] {
                    // The last image may stand for fewer than 10 coins: 7 minus 10 is held at 0,
                    // so the counter ends on the exact total.
                    t->remainder = std::max(t->remainder - t->perImage, 0);
                    if (auto* o = t->overlay.get()) o->UpdateTotalCoinText(t->totalCoins - t->remainder);
                };
                landed = platform::Event<>::SharedHandler(tally, &tally->land);
            }
            tween->onEnd.AddShared(landed);
        }
        image->SetSiblingIndex(0);
        image->SetActive(true);
        AudioManager::PlaySoundEffect(AudioManager::SoundType::UI_CoinBling,
                                      platform::Random::Shared().Range(0.9f, 1.1f));
        co_await platform::WaitForSeconds{0.15};
    }
    co_await platform::WaitForSeconds{blingTweenDuration};
    // One more frame lets the last coin's landing action run before the loop below clears it.
    co_await platform::NextFrame{};

    for (auto& ref : taken) {
        if (SceneObject* image = ref.get()) {
            if (auto* tween = image->GetComponent<TweenPosition>()) tween->onEnd.Clear();
            if (pool) pool->ReleaseObject(image);
        }
    }
    // A count of 1 means that only this routine is left. While another award is still flying, the
    // counter stays on and is left to that routine.
    if (showCoinTotal && runningCoinRoutines == 1) {
        co_await platform::WaitForSeconds{2.0};
        float duration = 0;
        if (auto* t = totalCoinsTweenScale.get()) {
            t->ReverseAndPlay();
            duration = t->duration;
        }
        co_await platform::WaitForSeconds{2.0 * duration};
        if (SceneObject* c = counter()) c->SetActive(false);
    }
}
