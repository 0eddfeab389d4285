#include "services/age_entry.h"

#include "foundation/cloud_settings.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/player_prefs.h"

platform::Ref<AgeEntry> AgeEntry::instance;

platform::Event<int>& AgeEntry::onRefresh() {
    static platform::Event<int> event;
    return event;
}

void AgeEntry::OnCreate() {
    instance = this;
    sceneObject().SetActive(false);
}

bool AgeEntry::TryToShow() {
    AgeEntry* prompt = instance.get();
    if (!prompt || !CloudSettings::GetBoolean("ask-for-age--android", true)) return false;
    prompt->age = GetPlayerAge();
    if (prompt->age != 0) return false;
    prompt->sceneObject().SetActive(true);
    return true;
}

bool AgeEntry::CurrentlyShowing() {
    AgeEntry* prompt = instance.get();
    return prompt && prompt->sceneObject().activeInHierarchy();
}

int AgeEntry::GetPlayerAge(std::function<void(int)> onRefreshCallback) {
    if (onRefreshCallback) onRefresh().Add(std::move(onRefreshCallback));
    return platform::PlayerPrefs::GetInt(KEY, 0);
}

void AgeEntry::DonePressed() {
    if (age <= 0) return;
    sceneObject().SetActive(false);
    platform::PlayerPrefs::SetInt(KEY, age);
    onRefresh().Invoke(age);
}
