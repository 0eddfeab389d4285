// InitialiseGamingServices: starts the engine vendor's gaming services with the environment name
// at its first frame and waits for them without blocking the frame; an error is swallowed.
// Depends on: platform/sdk (gaming services).
#pragma once

#include <string>

#include "platform/core/component.h"

class InitialiseGamingServices : public platform::Component {
public:
    std::string environment = "production";
    // The start has completed (succeeded or not).
    bool finished = false;
    void OnFirstFrame() override;
};
