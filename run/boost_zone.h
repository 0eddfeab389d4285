// BoostZone: an obstacle that boosts the rocket instead of hurting it. Each pass (or laser hit,
// unless the template ignores remote hits) starts the Boost powerup for `boostDuration`; the
// zone stays in place and fires again on the next contact.
//
// Depends on: run/obstacle, run/powerup_manager, run/game_manager.
#pragma once

#include "run/obstacle.h"

class BoostZone : public Obstacle {
public:
    float boostDuration = 4;

    void ProcessCollisionEffect(RocketController* rocket, bool firedRemotely) override;
};

void RegisterBoostZoneComponents();
