// CharacterSelectScreen: the pilot choice, Tavik or Zelka, shown over a small 3D diorama of the
// two on pedestals. A choice is stored at once (the preference "costume_zelka" present means
// Zelka), then a short celebration plays in real time (so it runs from the pause, too) and the
// game moves on: back to the pause during a run, the intro comic before the first completed run,
// else the main menu. Presses after the first one of an opening are ignored.
#pragma once

#include <array>

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "screens/ui_screen_manager.h"

namespace platform {
class SceneObject;
}
class TweenPosition;
class TweenScale;

class CharacterSelectScreen : public UIScreen {
public:
    static constexpr const char* kZelkaKey = "costume_zelka";
    // Index 0 is Tavik, 1 Zelka.
    static constexpr std::array<const char*, 2> kCharacters{"Tavik", "Zelka"};
    // Where the diorama stands in the world.
    static constexpr float kDioramaPosition[3] = {0, 50, -50};
    static constexpr float kDioramaShadowDistance = 10;
    static constexpr float kDefaultShadowDistance = 100;

    bool initialised = false;
    platform::Ref<platform::SceneObject> diorama;
    std::array<platform::Ref<TweenPosition>, 2> pedestalMovers;
    std::array<platform::Ref<TweenScale>, 2> pedestalHideTweeners;
    std::array<platform::Ref<platform::SceneObject>, 2> confetti;
    platform::Ref<TweenPosition> cameraTween;
    bool selected = false;
    platform::RoutineHandle currentCharacterRoutine;

    // Wired to "Buttons/SelectTavik" (true) and "Buttons/SelectZelka" (false).
    void ChooseCharacter(bool isTavik);
    // Whether the stored choice is Zelka.
    static bool ZelkaChosen();

    void OnCreate() override;
    void OnEnabled() override;
    // However the screen is left, the diorama and its camera go with it.
    void OnDisabled() override;

private:
    void Initialise();
    void SetupDiorama();
    void OpenScreen();
    platform::Routine ChooseCharacterRoutine(bool isTavik);
};
