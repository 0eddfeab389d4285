/*
 * Shows or hides the overlay to follow `debugMode`, and offers two test actions. Activate and
 * DeActivate set the flag first and then call Init on the live instance; with no instance the flag
 * simply waits until OnEnabled runs Init. OnFrame rebuilds the label from the static texts, and
 * does nothing until a text source is installed.
 */
#include "services/ads_debugger.h"

#include "platform/core/scene_object.h"
#include "platform/ui/text.h"
#include "run/game_manager.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"

platform::Ref<AdsDebugger> AdsDebugger::instance;
std::function<std::string()> AdsDebugger::getText;
bool AdsDebugger::debugMode = false;
std::string AdsDebugger::lastError;
std::string AdsDebugger::lastInterResult;

void AdsDebugger::Activate() {
    debugMode = true;
    if (AdsDebugger* d = instance.get()) d->Init();
}

void AdsDebugger::DeActivate() {
    debugMode = false;
    if (AdsDebugger* d = instance.get()) d->Init();
}

void AdsDebugger::TryPlayInterstitial() {
    AdConfiguration::ProcessInterstitial(true, true);
    // The overlay hosts the routine, so without an instance the step above still runs but nothing
    // is shown.
    if (AdsDebugger* d = instance.get()) platform::StartRoutine(*d, AdConfiguration::TryShowInterstitial());
}

void AdsDebugger::TryPlayRewarded() {
    GameManager::MuteGame();
    AdMediation::ShowRewardedVideo([](auto&&...) {}, [] { GameManager::UnmuteGame(); }, "test-reward", "test", 1);
}

void AdsDebugger::OnCreate() {
    if (platform::SceneObject* child = sceneObject().Find("Text")) legacyText = child->GetComponent<platform::ui::Text>();
    instance = this;
}

void AdsDebugger::OnEnabled() { Init(); }

void AdsDebugger::Init() {
    sceneObject().SetActive(debugMode);
    if (platform::SceneObject* panel = buttonPanel.get()) panel->SetActive(debugMode);
    if (platform::ui::Text* label = legacyText.get()) label->sceneObject().SetActive(debugMode);
}

void AdsDebugger::OnFrame() {
    if (!getText) return;
    if (platform::ui::Text* label = legacyText.get()) {
        label->SetText(lastInterResult + "\n" + lastError + "\n\n" + getText());
    }
}

void AdsDebugger::OnDestroyed() {
    // A newer overlay may have taken the slot; only the current holder clears it.
    if (instance.get() == this) instance.reset();
}
