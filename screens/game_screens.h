// The game's screens: the character choice, the intro comic, the main menu, the end-of-run card,
// the upgrade and costume screens, the in-run display, the coin overlay, the fader, pause,
// settings and credits are their own headers, included here for the run loop.
#pragma once

#include "screens/character_select_screen.h"
#include "screens/costume_screen.h"
#include "screens/fader.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"
#include "screens/menu_screen.h"
#include "screens/motion_comic_screen.h"
#include "screens/pause_screens.h"
#include "screens/persistent_ui_screen.h"
#include "screens/ui_screen_manager.h"
#include "screens/upgrade_screen.h"

