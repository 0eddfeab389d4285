/*
 * Lets the player browse costumes on a live rocket, and equip, buy or unlock them. costumeIndex is
 * the costume on view, which may differ from the one stored in GameData; after each change of
 * either, UpdateContextButton and UpdateInfoBox bring the buttons and the card into line. Browsing
 * rebuilds the rocket but stores nothing, and both ways out rebuild it without an index. An unlock
 * is saved at once and then celebrated by UnlockRocketSequence, which also runs a camera kick. The
 * kick changes the shared camera's framing, so EndKick must run before a new kick and when the
 * screen is disabled.
 */
#include "screens/costume_screen.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "foundation/quibix_extensions.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/curve.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "run/audio_manager.h"
#include "run/costume_database.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/mission_system.h"
#include "run/rocket_camera_controller.h"
#include "run/rocket_controller.h"
#include "screens/menu_screen.h"
#include "screens/persistent_ui_screen.h"
#include "screens/screen_helpers.h"
#include "screens/screen_widgets.h"
#include "screens/upgrade_screen.h"
#include "services/analytics.h"
#include "ui_toolkit/tweens.h"

using platform::ui::Button;
using Sound = AudioManager::SoundType;

// A costume to show at the next opening in place of the equipped one; -1 means none. OpenScreen
// uses it up.
std::int32_t CostumeScreen::overrideIndex = -1;

namespace {

// Refresh compares the position in this list with the number of the ContextButtonState, so the
// order has to follow that enum.
constexpr const char* kStateObjects[4] = {"Equip", "Equipped", "Locked", "Unlock"};
const platform::Color kGrey{0.8f, 0.8f, 0.8f, 1};
const platform::Color kWhite{1, 1, 1, 1};

using screen_helpers::SetActive;
using screen_helpers::Wire;

void Restart(const platform::Ref<BaseTween>& tween) {
    if (auto* t = tween.get()) t->ResetAndPlay(true);
}

// Gives the camera's first follow target, or null when the camera, its tracking part or the
// targets are missing. The pointer leads into the target list, so it is fetched afresh after a
// wait and not kept.
SmoothTrackingCamera::FollowTarget* KickTarget(RocketCameraController* cam) {
    SmoothTrackingCamera* tracking = cam ? cam->cam.get() : nullptr;
    return tracking && !tracking->targets.empty() ? &tracking->targets.front() : nullptr;
}

}  // namespace

// ---- ContextButton

void CostumeScreen::ContextButton::Refresh(ContextButtonState s) {
    state = s;
    // Exactly the object whose position equals the state is switched on, so the four looks exclude
    // one another.
    for (int i = 0; i < 4; ++i) SetActive(objects[i], i == static_cast<int>(s));
    Restart(tweener);
}

void CostumeScreen::ContextButton::FlashTween() {
    Restart(tweener);
    if (BaseTween* f = flash.get()) {
        // Switched on before the tween is played, as the flash object may be inactive until then.
        f->sceneObject().SetActive(true);
        f->ResetAndPlay(true);
    }
}

// ---- Set-up and lifecycle

const CostumeData* CostumeScreen::costumeData() const { return CostumeDatabase::GetData(costumeIndex); }

void CostumeScreen::OnCreate() {
    UIScreen::OnCreate();
    Initialise();
}

// Gathers the parts by path and wires the buttons, once, whether OnCreate or OnEnabled comes
// first. The listeners would otherwise be added at each opening and one tap would act several
// times.
void CostumeScreen::Initialise() {
    if (initialised) return;
    initialised = true;
    platform::SceneObject* self = &sceneObject();
    nameText = QuibixExtensions::Get<platform::ui::Text>(this, "Info/Card/Header/Name");
    headerTween = QuibixExtensions::Get<TweenScale>(this, "Info/Card/Header");
    headerTweenExpander = QuibixExtensions::Get<TweenPosition>(this, "Info/Card");
    if (platform::SceneObject* parent = QuibixExtensions::FindDescendant(self, "ContextButton/Scaler")) {
        for (int i = 0; i < 4; ++i) contextButton.objects[i] = QuibixExtensions::FindDescendant(parent, kStateObjects[i]);
        contextButton.tweener = parent->GetComponent<BaseTween>();
        contextButton.flash = QuibixExtensions::Get<BaseTween>(parent, "Unlock/Scaler/Flash");
    }
    Wire(this, "ContextButton/Scaler/Equip/Backing", [this] { EquipRocket(); });
    Wire(this, "ContextButton/Scaler/Unlock/Scaler/Backing", [this] { UnlockRocket(); });
    coinUnlockCard = QuibixExtensions::FindDescendant(self, "Info/Card/Backing/Coins");
    missionUnlockCard = QuibixExtensions::FindDescendant(self, "Info/Card/Backing/Mission");
    missionCardExpander = QuibixExtensions::FindDescendant(self, "Info/Card/Backing/Mission/Foldout");
    availableUnlockCard = QuibixExtensions::FindDescendant(self, "Info/Card/Backing/Unlocked");
    coinUnlockText = QuibixExtensions::Get<platform::ui::Text>(this, "Info/Card/Backing/Coins/CoinsButton/Text");
    missionUnlockText = QuibixExtensions::Get<platform::ui::Text>(this, "Info/Card/Backing/Mission/Text");
    manualGunsPopup = QuibixExtensions::FindDescendant(self, "Info/ManualGunsPopup");
    playButton = QuibixExtensions::Get<Button>(this, "Navigation/PlayButton");
    buyWithCoinsButton = QuibixExtensions::Get<Button>(this, "Info/Card/Backing/Coins/CoinsButton");
    buyWithCoinsBacking = QuibixExtensions::FindDescendant(self, "Info/Card/Backing/Coins/CoinsButton/Backing");
    coinCostIcon = QuibixExtensions::Get<platform::ui::Graphic>(this, "Info/Card/Backing/Coins/CoinsButton/Icon");
    playButtonBacking = QuibixExtensions::Get<platform::ui::Graphic>(this, "Navigation/PlayButton/Backing");
    playButtonIcon = QuibixExtensions::Get<platform::ui::Graphic>(this, "Navigation/PlayButton/Icon");
    // Has to be read before the first UpdateContextButton, which recolours the same graphic for a
    // costume not owned.
    if (auto* b = playButtonBacking.get()) defaultPlayButtonColour = b->color();
    if (auto* b = buyWithCoinsButton.get()) b->onClick.AddListener([this] { TryBuyRocketWithCoins(); });
    buyButtonTweens.emplace_back(QuibixExtensions::Get<TweenScale>(this, "Info/Card/Backing/Coins/CoinsButton"));
    unlockCardTweens = {QuibixExtensions::Get<TweenScale>(this, "Info/Card"), QuibixExtensions::Get<TweenRotation>(this, "Info/Card"),
                        QuibixExtensions::Get<TweenScale>(this, "Info/Previous"), QuibixExtensions::Get<TweenScale>(this, "Info/Next")};
    for (auto* modifier : self->GetComponentsInChildren<AspectRatioTransformModifier>(true)) aspectRatioModifiers.emplace_back(modifier);
    nextButton = CreateCycleButton(true);
    previousButton = CreateCycleButton(false);
    if (auto* b = playButton.get()) b->onClick.AddListener([this] { StartGame(); });
    Wire(this, "Navigation/BackButton", [this] { ReturnToMenu(); });
    unlockFlair = QuibixExtensions::FindDescendant(self, "UnlockFlair");
    SetActive(unlockFlair, false);
}

// Wires one arrow and returns its touch marker with the marker's tweens. The result must be stored
// in nextButton or previousButton, matching the direction, because the tap handler reads it from
// there.
CostumeScreen::CycleButton CostumeScreen::CreateCycleButton(bool cycleForwards) {
    const std::string path = std::string("Info/") + (cycleForwards ? "Next" : "Previous") + "/Button";
    CycleButton cycle;
    platform::SceneObject* marker = QuibixExtensions::FindDescendant(&sceneObject(), path + "/TouchPoint");
    cycle.marker = marker;
    if (marker) {
        for (BaseTween* tween : marker->GetComponents<BaseTween>()) cycle.tweens.emplace_back(tween);
        if (!cycle.tweens.empty()) {
            platform::Ref<platform::SceneObject> hide(marker);
            // The end of the first tween hides the marker for all of them, so a longer tween
            // further down the list is cut off.
            cycle.tweens.front()->onEnd.Add([hide] { SetActive(hide, false); });
        }
    }
    // Points at the member and not at the local `cycle`, which is gone by the time of a tap.
    CycleButton* self = cycleForwards ? &nextButton : &previousButton;
    Wire(this, path, [this, cycleForwards, self] {
        CycleCurrentRocket(cycleForwards ? 1 : -1);
        platform::SceneObject* m = self->marker.get();
        // Without a touch to move to, the costume still changes but no marker appears. A true
        // result has to mean that `m` exists, since it is used right after.
        if (!screen_helpers::MoveToFirstTouch(m)) return;
        m->SetActive(true);
        for (auto& tween : self->tweens) Restart(tween);
    });
    return cycle;
}

void CostumeScreen::OnEnabled() {
    Initialise();
    OpenScreen();
}

// Leaving in mid-kick would otherwise leave the shared camera with a shifted framing.
void CostumeScreen::OnDisabled() { EndKick(); }

void CostumeScreen::OnFrame() {
    if (UIScreenManager::BackKeyPressed(this)) ReturnToMenu();
}

void CostumeScreen::OpenScreen() {
    const float shape = AspectRatioTransformModifier::ScreenShapeFactor();
    for (auto& modifier : aspectRatioModifiers) {
        if (auto* m = modifier.get()) m->Apply(shape);
    }
    // With overrideIndex 4 the screen opens on costume 4 and builds its rocket; the reset to -1
    // makes the next opening start from the equipped costume again. Without a request the rocket
    // already standing there is kept.
    const std::int32_t requested = overrideIndex;
    costumeIndex = requested != -1 ? requested : GameData::GetCostume();
    if (requested != -1) RebuildRocket(requested);
    overrideIndex = -1;
    PersistentUIScreen::ShowCoinTotal();
    if (auto* cam = RocketCameraController::instance.get()) cam->SetToCostumeScreenState();
    ShowFlair();
    UpdateContextButton();
    UpdateInfoBox();
}

// The flair belongs to the costume last unlocked during this visit: it goes when the player
// browses away and returns with that costume. A setFlairIndex of -1 matches no costume.
void CostumeScreen::ShowFlair() { SetActive(unlockFlair, setFlairIndex == costumeIndex); }

// ---- Browsing

void CostumeScreen::CycleCurrentRocket(int direction) {
    const auto count = static_cast<std::int32_t>(CostumeDatabase::data().size());
    if (count == 0) return;
    costumeIndex += direction;
    // Wraps at both ends. With 5 costumes, a step forward from 4 gives 5 and then 0, and a step
    // back from 0 gives -1 and then 4. This is enough for steps of one, which is what the arrows
    // pass.
    if (costumeIndex >= count) costumeIndex = 0;
    if (costumeIndex < 0) costumeIndex = count - 1;
    // Comes before UpdateInfoBox, which reads the manual guns from the rocket that is standing
    // there.
    RebuildRocket(costumeIndex);
    ShowFlair();
    AudioManager::PlaySoundEffect(direction == 1 ? Sound::UI_Button_Forward : Sound::UI_Button_Back, 1, 1);
    UpdateContextButton();
    UpdateInfoBox();
}

// An index builds that costume as a preview; -1 leaves the choice of costume to the manager. The
// new rocket must then be put on the launchpad and given to the camera, which would otherwise not
// be told of the change.
void CostumeScreen::RebuildRocket(std::int32_t customIndex) {
    GameManager* manager = GameManager::instance.get();
    if (!manager) return;
    if (customIndex == -1) manager->CreateNewRocket();
    else manager->CreateNewRocket(customIndex);
    if (RocketController* rocket = manager->currentRocket.get()) rocket->EnterLaunchpadState();
    if (auto* cam = RocketCameraController::instance.get()) cam->TrackCurrentRocket();
}

// ---- The card and the buttons

void CostumeScreen::UpdateContextButton() {
    const CostumeData* data = costumeData();
    const bool owned = data && GameData::GetCostumeAvailable(data->index);
    // Locked also covers a costume sold for coins, even when it can be afforded, because it is
    // bought through the card. Unlock is kept for a mission costume that is available but not yet
    // owned.
    ContextButtonState state = ContextButtonState::Locked;
    if (owned) {
        state = costumeIndex == GameData::GetCostume() ? ContextButtonState::Equipped : ContextButtonState::Equip;
    } else if (data && data->unlockType == CostumeUnlockType::Mission && CostumeDatabase::GetCostumeAvailable(costumeIndex)) {
        state = ContextButtonState::Unlock;
    }
    contextButton.Refresh(state);
    // Play equips the costume on view through StartGame, so it is open only for an owned one.
    if (auto* b = playButton.get()) b->SetInteractable(owned);
    if (auto* g = playButtonBacking.get()) g->SetColor(owned ? defaultPlayButtonColour : inactivePlayButtonColour);
    if (auto* g = playButtonIcon.get()) g->SetColor(owned ? kWhite : kGrey);
}

// Fills the card for the costume on view. GameData tells whether it is owned, while
// CostumeDatabase tells whether it can be obtained; the two answers steer different parts of the
// card.
void CostumeScreen::UpdateInfoBox() {
    const CostumeData* data = costumeData();
    if (!data) return;
    if (auto* t = nameText.get()) t->SetText(data->displayName.value_or(""));
    Restart(headerTween);
    const bool owned = GameData::GetCostumeAvailable(costumeIndex);
    // Must be read before the cards are switched below, as it asks what the previous costume
    // showed.
    const bool wasCoinCard = coinUnlockCard && coinUnlockCard->activeInHierarchy();
    const bool mission = data->unlockType == CostumeUnlockType::Mission;
    SetActive(coinUnlockCard, !mission && !owned);
    // Depends on the kind of costume alone, so an owned mission costume shows both its mission and
    // the unlocked card.
    SetActive(missionUnlockCard, mission);
    SetActive(availableUnlockCard, owned);
    const std::string missionString = data->missionString.value_or("");
    std::string requirement = missionString.empty() ? std::string() : MissionSystem::RetrieveMissionUnlockString(missionString, data->missionValue);
    BaseTween* expander = headerTweenExpander.get();
    if (mission && missionString.find("TOTAL_DISTANCE") != std::string::npos) {
        // Rounded and not cut off: a value of 999.75 becomes a goal of 1000, not 999.
        const auto goal = static_cast<std::int64_t>(std::nearbyint(data->missionValue));
        requirement += "\n(" + std::to_string(GameData::GetTotalHeightReached()) + "/" +
                       UpgradeScreen::FormatPriceInThousands(goal) + ")";
        SetActive(missionCardExpander, true);
        // Coming from a coin card the expander has been played already, so it is not started
        // again.
        if (expander && !wasCoinCard) expander->Play();
    } else {
        SetActive(missionCardExpander, false);
        // A short mission text or an owned costume takes the card back to its start. An unowned
        // coin costume opens it, but stepping from one coin costume to the next leaves it as it
        // is.
        if (expander && (mission || owned)) expander->Reset(true);
        else if (expander && !wasCoinCard) expander->Play();
    }
    char price[24];
    // Pads to at least four digits: 750 gives "x0750", while 12500 gives "x12500". The buffer has
    // room for any int.
    std::snprintf(price, sizeof price, "x%04d", static_cast<int>(data->GetCoinValue()));
    if (auto* t = coinUnlockText.get()) t->SetText(price);
    if (auto* t = missionUnlockText.get()) t->SetText(requirement);
    const bool obtainable = CostumeDatabase::GetCostumeAvailable(data->index);
    SetActive(buyWithCoinsBacking, obtainable);
    if (auto* t = coinUnlockText.get()) t->SetColor(obtainable ? kWhite : kGrey);
    if (auto* g = coinCostIcon.get()) g->SetColor(obtainable ? kWhite : kGrey);
    if (BaseTween* tween = buyButtonTweens.empty() ? nullptr : buyButtonTweens.front().get()) {
        // The button pulses only while the costume can be obtained; stopping matters when the
        // player browses from such a costume to one that cannot.
        if (obtainable) tween->ResetAndPlay(true);
        else tween->Stop();
    }
    GameManager* manager = GameManager::instance.get();
    RocketController* rocket = manager ? manager->currentRocket.get() : nullptr;
    SetActive(manualGunsPopup, rocket && rocket->hasManualGuns);
}

// Makes the costume on view the stored one without checking ownership; the callers here rely on
// the button states for that. The final update turns the button from Equip to Equipped.
void CostumeScreen::EquipRocket() {
    GameData::SetCostume(costumeIndex);
    GameData::Save(false);
    AudioManager::PlaySoundEffect(Sound::UI_Select);
    AudioManager::PlaySoundEffect(Sound::UI_Thud, 1, 1);
    UpdateContextButton();
}

void CostumeScreen::TryBuyRocketWithCoins() {
    const CostumeData* data = costumeData();
    if (!data) return;
    const std::int32_t price = data->GetCoinValue();
    // Having exactly the price is enough: 500 coins buy a costume for 500, 499 do not.
    if (GameData::GetTotalCoinCount() < price) return;
    GameData::SpendCoins(price);
    Analytics::SpendCoins("unlock-rocket", "location", price);
    // Shows the total again after the spending, so the counter does not keep the old amount.
    PersistentUIScreen::ShowCoinTotal();
    // Its save comes after the coins are spent, so payment and costume are written together.
    UnlockRocket();
}

// Also equips the costume. Everything is stored before the celebration starts, so cutting that
// short loses only the show.
void CostumeScreen::UnlockRocket() {
    AudioManager::PlaySoundEffect(Sound::UI_Unlock);
    GameData::SetCostumeUnlocked(costumeIndex);
    GameData::SetCostume(costumeIndex);
    GameData::Save(false);
    platform::StartRoutine(*this, UnlockRocketSequence());
}

platform::Routine CostumeScreen::UnlockRocketSequence() {
    SetActive(unlockFlair, false);
    contextButton.FlashTween();
    for (auto& tween : unlockCardTweens) Restart(tween);
    // Puts the old framing back first; the new kick would otherwise take a half-moved camera as
    // its resting position.
    EndKick();
    kick_ = platform::StartRoutine(*this, KickViewportOffset());
    // The button and the card keep their old state for half a second while the tweens play, and
    // change together with the shake.
    co_await platform::WaitForSeconds{0.5};
    if (auto* cam = RocketCameraController::instance.get()) cam->Shake(0.05f, 0.1f);
    setFlairIndex = costumeIndex;
    ShowFlair();
    UpdateContextButton();
    UpdateInfoBox();
}

// A kick cut short (a new kick, or the screen left) puts back the framing it started from, so
// kicks never stack.
void CostumeScreen::EndKick() {
    // Stopped before the values are written, so the routine cannot overwrite them. kickRunning
    // then tells whether there is anything to put back; after a kick that ran to its end the saved
    // values may be out of date.
    kick_.Stop();
    if (!kickRunning) return;
    kickRunning = false;
    RocketCameraController* cam = RocketCameraController::instance.get();
    if (auto* target = KickTarget(cam)) target->targetViewportPos.y = kickStartYOffset;
    if (cam) cam->endTargetDistance = kickStartDistance;
}

platform::Routine CostumeScreen::KickViewportOffset() {
    RocketCameraController* cam = RocketCameraController::instance.get();
    if (!cam || !KickTarget(cam)) co_return;
    kickRunning = true;
    // The resting framing, kept in members so that EndKick can restore it from outside the
    // routine.
    kickStartYOffset = KickTarget(cam)->targetViewportPos.y;
    kickStartDistance = cam->endTargetDistance;
    // Rises from 0 to its peak of 1 at 0.35, falls to 0.075 at 0.75 and ends at 0. At the peak the
    // target sits 0.1 lower in the viewport and the camera 7.5 further away.
    static const platform::AnimationCurve kCurve{{0, 0, 0, 2}, {0.35f, 1, 0, 0}, {0.75f, 0.075f, 2.5f, 2.5f}, {1, 0, 0, 0}};
    for (float progress = 0; progress <= 1;) {
        // Fetched again in each round, because the camera or its targets may have gone during the
        // wait for the next frame.
        cam = RocketCameraController::instance.get();
        auto* target = KickTarget(cam);
        if (!target) break;
        const float k = kCurve.Evaluate(progress);
        target->targetViewportPos.y = kickStartYOffset - 0.1f * k;
        cam->endTargetDistance = kickStartDistance + 7.5f * k;
        // At 1.25 per second the kick takes about 0.8 seconds and peaks after 0.28. Offsets are
        // computed from the start values, so they do not add up from frame to frame.
        progress += static_cast<float>(platform::Time::deltaTime()) * 1.25f;
        co_await platform::NextFrame{};
    }
    kickRunning = false;
}

// ---- Leaving

void CostumeScreen::StartGame() {
    // Comes before the rebuild, which passes no index and so does not say which costume is on
    // view.
    EquipRocket();
    RebuildRocket(-1);
    SetActive(unlockFlair, false);
    setFlairIndex = -1;
    AudioManager::PlaySoundEffect(Sound::UI_Select, 1);
    if (GameManager* manager = GameManager::instance.get()) manager->StartGame();
}

// Nothing is written to GameData here, so a costume that was only looked at is not equipped. The
// rebuild replaces its preview rocket before the camera goes back to the menu.
void CostumeScreen::ReturnToMenu() {
    RebuildRocket(-1);
    if (auto* cam = RocketCameraController::instance.get()) cam->SetToMenuState(false);
    SetActive(unlockFlair, false);
    setFlairIndex = -1;
    AudioManager::PlaySoundEffect(Sound::UI_Select, 0.8f);
    UIScreenManager::Open<MenuScreen>();
}
