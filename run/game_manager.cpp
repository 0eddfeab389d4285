#include "run/game_manager.h"

platform::Event<bool> GameManager::onApplicationPause;
