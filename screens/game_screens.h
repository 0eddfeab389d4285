// The game's screens. The character choice and the intro comic are still stand-ins as far as
// the run loop reaches them; the main menu, the end-of-run card, the upgrade and costume
// screens, the in-run display, the coin overlay, the fader, pause, settings and credits are
// their own headers, included here for the run loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "run/game_enums.h"
#include "run/upgrade_system.h"
#include "screens/costume_screen.h"
#include "screens/fader.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"
#include "screens/menu_screen.h"
#include "screens/pause_screens.h"
#include "screens/persistent_ui_screen.h"
#include "screens/ui_screen_manager.h"
#include "screens/upgrade_screen.h"

class CharacterSelectScreen : public UIScreen {
public:
    // The first choice only: Zelka writes 1 under "costume_zelka", Tavik deletes the key.
    void ChooseCharacter(bool isTavik);
    bool chosen = false;
};

class MotionComicScreen : public UIScreen {};
