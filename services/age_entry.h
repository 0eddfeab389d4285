// AgeEntry: the age prompt of the splash scene. The answer is stored in the preference
// "player-age-for-ads"; an age from 1 to 15 switches every advert off for good.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"

class AgeEntry : public platform::Component {
public:
    static constexpr const char* KEY = "player-age-for-ads";
    static platform::Ref<AgeEntry> instance;
    static platform::Event<int>& onRefresh();

    int age = 0;

    void OnCreate() override;

    // False when no prompt exists in the scene or the remote setting "ask-for-age--android"
    // (default true) is false; otherwise shows the prompt when no age is stored and answers
    // whether it was shown.
    static bool TryToShow();
    // True while a prompt exists and is showing.
    static bool CurrentlyShowing();
    // The stored age, 0 when none; a given callback is added to onRefresh.
    static int GetPlayerAge(std::function<void(int)> onRefreshCallback = {});
    static bool IsAgeRestricted(int age) { return age >= 1 && age <= 15; }
    // Stores the chosen age (when above 0), hides the prompt and raises onRefresh.
    void DonePressed();
};
