// GameManager: the run loop of the scene "Main". This header holds what the framework and the
// services already reach; the run loop itself grows here.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"

class GameManager : public platform::Component {
public:
    // Raised by the game manager's pause hook: true when the app goes to the background.
    static platform::Event<bool> onApplicationPause;
};
