// The game's screens. The end-of-run card is still a stand-in as far as the run loop reaches it
// (the card's timer); the character choice, the intro comic, the main menu, the upgrade and
// costume screens, the in-run display, the coin overlay, the fader, pause, settings and credits
// are their own headers, included here for the run loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "run/game_enums.h"
#include "run/upgrade_system.h"
#include "screens/character_select_screen.h"
#include "screens/costume_screen.h"
#include "screens/fader.h"
#include "screens/game_screen.h"
#include "screens/menu_screen.h"
#include "screens/motion_comic_screen.h"
#include "screens/pause_screens.h"
#include "screens/persistent_ui_screen.h"
#include "screens/ui_screen_manager.h"
#include "screens/upgrade_screen.h"

class GameOverScreen : public UIScreen {
public:
    static platform::Ref<GameOverScreen> instance;
    // From now on counts frame time and opens the results card once more than 2 s passed.
    void StartTimer();
    void OnCreate() override;
    void OnFrame() override;

    bool timerRunning = false;
    float timer = 0;
    int resultsShown = 0;
    // What the card read when it opened.
    std::int32_t cardCoins = 0;
    std::int32_t cardBlingCoins = 0;
    float cardBestHeight = 0;
    float cardRunHeight = 0;
};

