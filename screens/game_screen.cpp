/*
 * Feeds the in-run gauges from the current rocket and keeps a marker at the run's greatest height.
 * GameScreen finds its widgets once in Initialise, sets them for a run in OpenScreen and
 * RocketLaunched, and then OnFrame copies the rocket's fuel, armour, heat and powerup progress
 * into the bars. HighestPoint works on the physics step instead: NewRunState sets its updating
 * flag, Place follows the rocket while the flag is set, and Hide clears it. Both reach the rocket
 * through the GameManager instance and skip their work while there is none. A widget absent from
 * the layout leaves an empty optional or null reference, which is tested before use.
 */
#include "screens/game_screen.h"

#include <algorithm>
#include <cmath>

#include "foundation/quibix_extensions.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/same_bits.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "run/costume_database.h"
#include "run/game_manager.h"
#include "run/mission_system.h"
#include "run/powerup_manager.h"
#include "run/rocket_camera_controller.h"
#include "run/rocket_controller.h"
#include "run/upgrade_system.h"
#include "screens/game_screens.h"
#include "screens/pause_screens.h"
#include "screens/persistent_ui_screen.h"
#include "ui_toolkit/tweens.h"

using platform::SceneObject;
using platform::ui::Image;
using platform::ui::RectTransform;

platform::Ref<GameScreen> GameScreen::instance;
platform::Ref<HighestPoint> HighestPoint::instance;

namespace {

// The gauges' grow-in curve: an S-shaped ease from 0 to 1.
platform::AnimationCurve GaugeCurve() { return platform::AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}); }

bool SameColourBits(const platform::Color& a, const platform::Color& b) {
    return platform::SameBits(a.r, b.r) && platform::SameBits(a.g, b.g) && platform::SameBits(a.b, b.b) &&
           platform::SameBits(a.a, b.a);
}

// Null both before a manager exists and while the manager has no rocket, so callers need a single
// check.
RocketController* CurrentRocket() {
    GameManager* manager = GameManager::instance.get();
    return manager ? manager->currentRocket.get() : nullptr;
}

// An empty optional means the layout has no RectTransform at this path; test it before use.
std::optional<FillBar> MakeGauge(SceneObject& root, const char* path, float lerpSpeed) {
    auto* rect = QuibixExtensions::Get<RectTransform>(&root, path);
    if (!rect) return std::nullopt;
    return FillBar(rect, 0, lerpSpeed, GaugeCurve());
}

// Needs both the bar and its "Backing" child. The two images are looked up under the backing, and
// the bar is made whether or not they are found.
std::optional<FillBar> MakePowerupGauge(SceneObject& root, const std::string& path, float lerpSpeed) {
    auto* backing = QuibixExtensions::FindDescendant(&root, path + "/Backing");
    auto* rect = QuibixExtensions::Get<RectTransform>(&root, path);
    if (!backing || !rect) return std::nullopt;
    return FillBar(rect, QuibixExtensions::Get<Image>(backing, "InnerBar"), QuibixExtensions::Get<Image>(backing, "OuterBar"),
                   0, lerpSpeed, GaugeCurve());
}

}  // namespace

// ---- GameScreen

void GameScreen::OnCreate() {
    UIScreen::OnCreate();
    Initialise();
}

void GameScreen::Initialise() {
    // OnCreate and OpenScreen both come through here. A second pass would append the armour boxes
    // again and add second click listeners, so one press would fire twice.
    if (initialised) return;
    initialised = true;
    instance = this;
    SceneObject& root = sceneObject();
    fuelGauge = MakeGauge(root, "FuelGauge/Gauge", 1);
    fuelWarningCircle = QuibixExtensions::Get<TweenScale>(&root, "FuelGauge/WarningCircle");
    armourGauge = MakeGauge(root, "FuelGauge/Armour", 5);
    SceneObject* blockers = QuibixExtensions::FindDescendant(&root, "FuelGauge/Armour/Blockers");
    // A box's place in this list is the index that OpenScreen compares and LoseArmour looks up.
    for (SceneObject* box : QuibixExtensions::GetChildren(blockers, true)) armourBoxes.emplace_back(box);
    armourChunk = QuibixExtensions::Get<RectTransform>(&root, "FuelGauge/Armour/Chunk");
    if (auto* chunk = armourChunk.get()) chunk->sceneObject().SetActive(false);
    overheatGauge = MakeGauge(root, "Overheating", 1);
    shieldGauge = MakePowerupGauge(root, "Powerups/Shield", 1);
    boostGauge = MakePowerupGauge(root, "Powerups/Boost", 2);
    laserGauge = MakePowerupGauge(root, "Powerups/Lasers", 2);
    for (auto* gauge : {&shieldGauge, &boostGauge, &laserGauge}) {
        if (*gauge) (*gauge)->SetActive(false);
    }
    manualFireButton = QuibixExtensions::FindDescendant(&root, "Controls/FireButton");
    if (auto* fire = QuibixExtensions::Get<platform::ui::Button>(&root, "Controls/FireButton")) {
        fire->onClick.AddListener([this] { FireLaser(); });
    }
    if (auto* pause = QuibixExtensions::Get<platform::ui::Button>(&root, "PauseButton")) {
        pause->onClick.AddListener([] { UIScreenManager::Open<PauseScreen>(); });
    }
    costumeUnlockedPopup = QuibixExtensions::FindDescendant(&root, "CostumeUnlocked");
    costumeUnlockedScaler = QuibixExtensions::Get<TweenScale>(&root, "CostumeUnlocked/Scaler");
    costumeUnlockedText = QuibixExtensions::Get<platform::ui::Text>(&root, "CostumeUnlocked/Scaler/Unlock/Progress/Text");
    if (auto* popup = costumeUnlockedPopup.get()) popup->SetActive(false);
}

void GameScreen::OnEnabled() { OpenScreen(); }

// The result is the index of the last box shown, not a count. Rank 2 gives 2, so boxes 0 to 2 are
// shown; with the reward boost it gives 5, so boxes 0 to 5.
int GameScreen::ArmourBoxIndex() {
    int b = UpgradeSystem::upgradeRankArmour();
    if (PowerupManager::GetRewardAdBoostStatus(MenuScreen::RewardOfferType::Armour)) b += 3;
    return b;
}

void GameScreen::OpenScreen() {
    // Returns at once if OnCreate has already run it; otherwise the widgets are found here,
    // whichever callback comes first.
    Initialise();
    const int b = ArmourBoxIndex();
    // Kept for LoseArmour, which must stay within the boxes shown at this opening even if the rank
    // or boost changes later.
    shownArmourBoxes_ = b;
    for (std::size_t i = 0; i < armourBoxes.size(); ++i) {
        if (SceneObject* box = armourBoxes[i].get()) box->SetActive(static_cast<int>(i) <= b);
    }
    if (armourGauge) {
        armourGauge->Appear(true);
        if (auto* rect = armourGauge->rect.get()) {
            // Only the height follows the box count. With b = 2 it is 3 * 40 + 5 = 125.
            rect->SetSizeDelta({rect->sizeDelta().x, static_cast<float>(b + 1) * kArmourBoxHeight + kArmourRim});
        }
        armourGauge->amount = 1;
        armourGauge->SnapUpdate();
    }
    PersistentUIScreen::HideCoinTotal();
    RocketController* rocket = CurrentRocket();
    if (auto* fire = manualFireButton.get()) fire->SetActive(rocket && rocket->hasManualGuns);
    if (auto* popup = costumeUnlockedPopup.get()) popup->SetActive(false);
}

void GameScreen::RocketLaunched() {
    if (fuelGauge) {
        fuelGauge->amount = 1;
        fuelGauge->SnapUpdate();
    }
    // Heat starts the run at zero. The powerup bars keep their amounts and are just hidden, since
    // EnablePowerup fills them when it shows them.
    if (overheatGauge) overheatGauge->amount = 0;
    for (auto* gauge : {&overheatGauge, &shieldGauge, &boostGauge, &laserGauge}) {
        if (!*gauge) continue;
        (*gauge)->Appear(false);
        (*gauge)->SnapUpdate();
    }
    // Checked again at launch, because the rocket may have been absent or a different one when the
    // screen opened.
    RocketController* rocket = CurrentRocket();
    if (auto* fire = manualFireButton.get()) fire->SetActive(rocket && rocket->hasManualGuns);
}

// Indices 0, 1 and 2 are shield, boost and laser. OnFrame passes the same index to
// GetPowerupProgress, so the two orders must agree. Null for an index outside the range or a bar
// that was not built.
FillBar* GameScreen::PowerupGauge(int index) {
    std::optional<FillBar>* gauges[] = {&shieldGauge, &boostGauge, &laserGauge};
    if (index < 0 || index > 2 || !*gauges[index]) return nullptr;
    return &**gauges[index];
}

void GameScreen::EnablePowerup(Powerup type) {
    int index = -1;
    switch (type) {
        case Powerup::Shield: index = 0; break;
        case Powerup::Boost: index = 1; break;
        case Powerup::Laser: index = 2; break;
        // Other powerups have no bar.
        default: return;
    }
    if (FillBar* gauge = PowerupGauge(index)) {
        // Starts full; OnFrame then lowers it as the powerup's progress grows.
        gauge->amount = 1;
        gauge->SnapUpdate();
        gauge->Appear(true);
    }
}

// Puts the chunk on the box that matches the armour lost so far. With maxArmour 3 and armour 1 the
// index is 2; if the last box shown is 1, it becomes 1.
void GameScreen::LoseArmour(const RocketController& rocket) {
    auto* chunk = armourChunk.get();
    if (!chunk || armourBoxes.empty()) return;
    // Never past the boxes shown (nor past the boxes there are).
    int index = std::min(rocket.maxArmour - rocket.armour, shownArmourBoxes_);
    // The list is known not to be empty here, so the upper bound is at least 0, as std::clamp
    // requires. A negative difference becomes 0.
    index = std::clamp(index, 0, static_cast<int>(armourBoxes.size()) - 1);
    SceneObject* box = armourBoxes[static_cast<std::size_t>(index)].get();
    // Switched off first so that it is enabled afresh even if an earlier loss left it active, and
    // so that it moves while hidden.
    chunk->sceneObject().SetActive(false);
    if (box) chunk->sceneObject().SetPosition(box->position());
    chunk->sceneObject().SetActive(true);
}

void GameScreen::TriggerCostumeUnlockedPopup(const CostumeData& costume) {
    // A routine still running from an earlier unlock would otherwise hide the popup partway
    // through the new one.
    currentCostumeUnlockRoutine.Stop();
    if (auto* text = costumeUnlockedText.get()) {
        text->SetText(MissionSystem::RetrieveMissionUnlockString(costume.missionString.value_or(""), costume.missionValue));
    }
    currentCostumeUnlockRoutine = platform::StartRoutine(*this, CostumeUnlockedPopupRoutine());
}

// Shows the popup for 4 seconds, plays the scaler, waits for the tween's own duration and then
// hides it. Without a scaler that second wait is zero.
platform::Routine GameScreen::CostumeUnlockedPopupRoutine() {
    if (auto* popup = costumeUnlockedPopup.get()) popup->SetActive(true);
    co_await platform::WaitForSeconds{kPopupSeconds};
    float duration = 0;
    if (auto* scaler = costumeUnlockedScaler.get()) {
        scaler->ResetAndPlay(true);
        duration = scaler->duration;
    }
    co_await platform::WaitForSeconds{duration};
    if (auto* popup = costumeUnlockedPopup.get()) popup->SetActive(false);
}

void GameScreen::FireLaser() { platform::StartRoutine(*this, FireRoutine()); }

// The button stays hidden for the same 5 seconds as the powerup lasts, so a second press cannot
// start an overlapping routine.
platform::Routine GameScreen::FireRoutine() {
    if (auto* fire = manualFireButton.get()) fire->SetActive(false);
    PowerupManager::ActivatePowerup(Powerup::Laser, kFireSeconds);
    co_await platform::WaitForSeconds{kFireSeconds};
    if (auto* fire = manualFireButton.get()) fire->SetActive(true);
}

void GameScreen::OnFrame() {
    const float dt = static_cast<float>(platform::Time::deltaTime());
    if (RocketController* rocket = CurrentRocket()) {
        if (fuelGauge) {
            const float f = rocket->fuelPercent();
            fuelGauge->amount = f;
            fuelGauge->SetColour(fuelBarGradient.Evaluate(f));
            fuelGauge->Update(dt);
            // The flag makes the tween start on the crossing and not on each frame. Going from
            // 0.31 to 0.29 plays it, 0.28 does nothing more, and refuelling above 0.3 reverses it.
            // Exactly 0.3 changes nothing.
            if (f < kFuelWarning && !fuelWarningVisible) {
                if (auto* w = fuelWarningCircle.get()) w->ResetAndPlay(true);
                fuelWarningVisible = true;
            } else if (f > kFuelWarning && fuelWarningVisible) {
                if (auto* w = fuelWarningCircle.get()) w->ReverseAndPlay();
                fuelWarningVisible = false;
            }
        }
        if (armourGauge) {
            armourGauge->amount = rocket->armourPercent();
            armourGauge->Update(dt);
        }
        if (overheatGauge) {
            const float heat = rocket->overheatPercentage();
            // Heat moves in steps of 1/40. A heat of 0.33 gives 13.2, rounded to 13, so 0.325;
            // anything under 0.0125 rounds to 0, which lets the bar empty and hide.
            overheatGauge->amount = std::nearbyint(heat * kHeatSteps) / kHeatSteps;
            overheatGauge->Update(dt);
            // The bar hides at zero but comes back only above 0.1, so a small heat such as 0.05
            // does not make a hidden bar flicker.
            if (overheatGauge->visible && overheatGauge->smoothAmount == 0) overheatGauge->Appear(false);
            if (!overheatGauge->visible && heat > kHeatShown) overheatGauge->Appear(true);
        }
        for (int i = 0; i < 3; ++i) {
            FillBar* gauge = PowerupGauge(i);
            if (!gauge) continue;
            // A progress of 0.25 leaves the bar at 0.75.
            gauge->amount = 1 - PowerupManager::GetPowerupProgress(i);
            gauge->Update(dt);
            // Waits for the smoothed value, so the bar is seen to run out before it goes.
            if (gauge->visible && gauge->smoothAmount <= 0) gauge->Appear(false);
        }
    }
    // Outside the rocket check, so the back key also pauses when there is no rocket.
    if (UIScreenManager::BackKeyPressed(this)) UIScreenManager::Open<PauseScreen>();
}

// ---- HighestPoint

void HighestPoint::OnCreate() {
    instance = this;
    rb = sceneObject().GetComponent<platform::Rigidbody>();
    SetUpLineMaterial();
    heightText = QuibixExtensions::Get<platform::ui::Text>(&sceneObject(), "Canvas/Height");
    heightTextScaler = QuibixExtensions::Get<TweenScale>(&sceneObject(), "Canvas/Height");
    lineParent = QuibixExtensions::FindDescendant(&sceneObject(), "Line");
    canvas = QuibixExtensions::FindDescendant(&sceneObject(), "Canvas");
    canvasRect = QuibixExtensions::Get<RectTransform>(&sceneObject(), "Canvas");
    highScore = QuibixExtensions::FindDescendant(&sceneObject(), "Canvas/Highscore");
    // Comes last because it switches off the parts found just above.
    Hide();
}

// Safe to repeat: it returns once the copy exists. OnCreate, OnFirstFrame and SetLineColour all
// call it, so a mesh that gets its material late is still picked up. Tinting a copy leaves other
// users of the shared material unchanged.
void HighestPoint::SetUpLineMaterial() {
    if (lineMaterial) return;
    auto* renderer = QuibixExtensions::Get<platform::Renderer>(&sceneObject(), "Line/Mesh");
    auto shared = renderer ? renderer->sharedMaterial() : nullptr;
    if (!shared) return;  // the line's mesh sets its material up after the marker
    lineMaterial = platform::Material::Copy(*shared);
    // The material's own tint becomes the standard colour; with neither property the default white
    // stays.
    if (lineMaterial->HasProperty("_TintColor")) standardScoreColour = lineMaterial->GetColor("_TintColor");
    else if (lineMaterial->HasProperty("_Color")) standardScoreColour = lineMaterial->GetColor("_Color");
    renderer->SetSharedMaterial(lineMaterial);
}

void HighestPoint::OnFirstFrame() { SetUpLineMaterial(); }

void HighestPoint::OnDestroyed() {
    // A newer marker may have taken over the instance, and it must keep it.
    if (instance.get() == this) instance.reset();
}

void HighestPoint::Hide() {
    for (auto* part : {lineParent.get(), canvas.get(), highScore.get()}) {
        if (part) part->SetActive(false);
    }
    // Without this the next physics step would call Place, which switches the line and canvas on
    // again.
    updating = false;
}

// The first tint of a new copy goes through even if the colour equals the default lineTint_,
// because tintedMaterial_ does not yet point to that copy.
void HighestPoint::SetLineColour(const platform::Color& c) {
    SetUpLineMaterial();
    if (!lineMaterial) return;
    // The material is this marker's own copy and only set here: an unchanged tint is not set again.
    if (lineMaterial.get() == tintedMaterial_ && SameColourBits(c, lineTint_)) return;
    lineMaterial->SetColor("_TintColor", c);
    tintedMaterial_ = lineMaterial.get();
    lineTint_ = c;
}

// Keeps the marker's height but centres it on x and z. The line and canvas are not switched on
// here; the next Place does that.
void HighestPoint::NewRunState() {
    const platform::Vector3 p = sceneObject().position();
    sceneObject().SetPosition({0, p.y, 0});
    SetLineColour(standardScoreColour);
    if (auto* badge = highScore.get()) badge->SetActive(false);
    if (auto* text = heightText.get()) {
        platform::Color c = standardScoreColour;
        c.a = 1;
        text->SetColor(c);
    }
    updating = true;
}

void HighestPoint::BumpHeightText() {
    if (auto* scaler = heightTextScaler.get()) scaler->ResetAndPlay(true);
}

void HighestPoint::OnPhysicsStep() {
    if (updating) Place();
}

// Only the rocket is required. Without a manager the best height counts as 0 and no badge shows;
// without a camera rig x is 0 and the label keeps its scale.
void HighestPoint::Place() {
    GameManager* manager = GameManager::instance.get();
    RocketController* rocket = CurrentRocket();
    RocketCameraController* rig = RocketCameraController::instance.get();
    if (!rocket) return;
    const bool crashed = rocket->activeState == RocketState::Crashed;
    platform::Vector3 target{0, rocket->GetOffsetGreatestRocketHeight(), 0};
    if (rig) target.x = rig->GetViewportOffset(textViewportOffset).x;
    if (!crashed) target.y += rocket->GetNoseconeOffset().y;
    if (auto* body = rb.get()) body->MovePosition(target);
    else sceneObject().SetPosition(target);

    const float best = manager ? manager->bestHeight : 0;
    // Equalling the best counts as beating it: with a best of 120, a height of 120 shows the
    // badge. A best of 0 never does, so a first run has no badge.
    const bool newBest = best > 0 && rocket->greatestHeight >= best;
    if (auto* badge = highScore.get()) badge->SetActive(newBest);
    if (auto* text = heightText.get()) {
        // The label is formed again only when the metres shown change.
        const long metres = static_cast<long>(std::nearbyint(rocket->greatestHeight));
        // The empty test matters at the start: 0 metres equals the initial heightLabelMetres_, and
        // the label would otherwise stay blank.
        if (heightLabel_.empty() || metres != heightLabelMetres_) {
            heightLabel_ = std::to_string(metres) + "m";
            heightLabelMetres_ = metres;
        }
        // Compared with the widget's own text, so a text set elsewhere is replaced while an
        // unchanged one is left alone.
        if (text->text() != heightLabel_) text->SetText(heightLabel_);
    }
    if (auto* c = canvas.get(); c && rig) {
        // The label grows with the camera's distance to hold its size on screen. A camera at z =
        // -50 with textSize 10 gives a scale of 5. It relies on a negative camera z and a textSize
        // other than zero.
        const float s = -rig->sceneObject().position().z / textSize;
        const platform::Vector3 scale{s, s, s};
        if (!platform::SameBits(c->localScale(), scale)) c->SetLocalScale(scale);
    }
    const bool below = rocket->height.y < rocket->greatestHeight;
    // A new best takes precedence over being below the peak. The alpha is picked separately: a new
    // best has the standard alpha while climbing and the high score alpha once the rocket falls.
    platform::Color colour = newBest ? highScoreColour : below ? apexColour : standardScoreColour;
    if (newBest) colour.a = below ? highScoreColour.a : standardScoreColour.a;
    else colour.a = below ? apexColour.a : standardScoreColour.a;
    SetLineColour(colour);
    if (auto* text = heightText.get()) text->SetColor({colour.r, colour.g, colour.b, 0.75f});
    // Comes last, so that a marker hidden until now appears already placed, labelled and coloured.
    for (auto* part : {lineParent.get(), canvas.get()}) {
        if (part) part->SetActive(true);
    }
}
