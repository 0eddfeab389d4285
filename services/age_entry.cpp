/*
 * Asks the player's age through a popup and stores the answer. OnCreate binds the parts and hides
 * the prompt, TryToShow decides whether it appears, and the slider feeds `age`, from which
 * RefreshDisplay redraws everything. DonePressed hides the popup, saves the age and then tells the
 * listeners of onRefresh.
 */
#include "services/age_entry.h"

#include <cmath>
#include <string>

#include "foundation/cloud_settings.h"
#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/player_prefs.h"

platform::Ref<AgeEntry> AgeEntry::instance;

namespace {

template <typename T>
T* Part(platform::SceneObject& root, const char* path) {
    platform::SceneObject* object = root.Find(path);
    return object ? object->GetComponent<T>() : nullptr;
}

void SetText(platform::SceneObject& root, const char* path, const std::string& text) {
    if (auto* label = Part<platform::ui::Text>(root, path)) label->SetText(text);
}

}  // namespace

platform::Event<int>& AgeEntry::onRefresh() {
    // Created on first use and not tied to any prompt, so listeners can be added before a prompt
    // exists.
    static platform::Event<int> event;
    return event;
}

void AgeEntry::OnCreate() {
    instance = this;
    platform::SceneObject& root = sceneObject();
    ageSlider = Part<platform::ui::Slider>(root, "Dialog/Content/Slider");
    ageLabel = Part<platform::ui::Text>(root, "Dialog/Content/Text");
    doneBtn = Part<platform::ui::Button>(root, "Dialog/Options/0");
    if (auto* slider = ageSlider.get()) {
        slider->onValueChanged.Add([this](float value) {
            // Fractions are cut off, so 17.9 becomes 17, and the refresh moves the handle back to
            // that whole number.
            age = static_cast<int>(std::trunc(value));
            RefreshDisplay();
        });
    }
    if (auto* button = doneBtn.get()) QuibixExtensions::Set(button, [this] { DonePressed(); });
    root.SetActive(false);
    // Showing the popup shows the dimmer and the dialog together.
    for (const char* child : {"ScreenDimmer", "Dialog"}) {
        if (platform::SceneObject* part = root.Find(child)) part->SetActive(true);
    }
}

void AgeEntry::OnEnabled() { RefreshDisplay(); }

void AgeEntry::OnDestroyed() {
    if (instance.get() == this) instance = nullptr;
}

void AgeEntry::RefreshDisplay() {
    // Set without notifying, because this also runs inside the slider's own change handler and
    // would otherwise raise it again.
    if (auto* slider = ageSlider.get()) slider->SetValueWithoutNotify(static_cast<float>(age));
    if (auto* label = ageLabel.get()) label->SetText(std::to_string(age));
    if (auto* button = doneBtn.get()) button->sceneObject().SetActive(age > 0);
}

bool AgeEntry::TryToShow() {
    AgeEntry* prompt = instance.get();
    if (!prompt || !CloudSettings::GetBoolean("ask-for-age--android", true)) return false;
    prompt->age = GetPlayerAge();
    // Any stored age other than 0 counts as answered and is not asked for again.
    if (prompt->age != 0) return false;
    platform::SceneObject& root = prompt->sceneObject();
    SetText(root, "Dialog/Header/Text", Translation::Get("ageeantry.title"));
    SetText(root, "Dialog/Content/Text2", Translation::Get("ageeantry.note"));
    SetText(root, "Dialog/Options/0/Text", Translation::Get("ageeantry.done"));
    prompt->ShowPopup();
    return true;
}

bool AgeEntry::CurrentlyShowing() {
    AgeEntry* prompt = instance.get();
    return prompt && prompt->sceneObject().activeInHierarchy();
}

int AgeEntry::GetPlayerAge(std::function<void(int)> onRefreshCallback) {
    // The callback is not run with the stored age; it waits for the next DonePressed. Each call
    // that passes one adds another listener.
    if (onRefreshCallback) onRefresh().Add(std::move(onRefreshCallback));
    return platform::PlayerPrefs::GetInt(KEY, 0);
}

void AgeEntry::DonePressed() {
    if (age <= 0) return;
    Dismiss();
    // Saved before the event is raised, so a listener that calls GetPlayerAge already reads the
    // new age.
    platform::PlayerPrefs::SetInt(KEY, age);
    onRefresh().Invoke(age);
}

void AgeEntry::ShowPopup() {
    if (!popup) popup = sceneObject().GetComponent<PopupDialog>();
    if (PopupDialog* dialog = popup.get()) {
        dialog->Show();
    } else {
        sceneObject().SetActive(true);
    }
}

void AgeEntry::Dismiss() {
    // Looked up on first need and kept in `popup`. Nothing is saved here, so closing without an
    // answer lets TryToShow ask again.
    if (!popup) popup = sceneObject().GetComponent<PopupDialog>();
    if (PopupDialog* dialog = popup.get()) {
        dialog->Dismiss();
    } else {
        sceneObject().SetActive(false);
    }
}
