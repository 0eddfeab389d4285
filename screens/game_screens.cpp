#include "screens/game_screens.h"

#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "run/costume_database.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/mission_system.h"
#include "run/rocket_controller.h"

void CharacterSelectScreen::ChooseCharacter(bool isTavik) {
    if (chosen) return;
    chosen = true;
    if (isTavik) platform::PlayerPrefs::DeleteKey("costume_zelka");
    else platform::PlayerPrefs::SetInt("costume_zelka", 1);
    platform::PlayerPrefs::Save();
}
