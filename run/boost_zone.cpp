/*
 * Turns a contact with the zone into a Boost powerup and one entry in the run tally, and registers
 * a loader that fills the inherited obstacle fields before the zone's own duration.
 */
#include "run/boost_zone.h"

#include "platform/resources/component_registry.h"
#include "run/game_manager.h"
#include "run/powerup_manager.h"

void BoostZone::ProcessCollisionEffect(RocketController*, bool) {
    if (Obstacle::CurrentRocket()) {
        // The rocket's several colliders may pass one zone together: a boost counts once.
        if (!PowerupManager::PowerupRunning(Powerup::Boost)) GameManager::runTally.boosts++;
        // Stays after the tally check: once this call starts Boost, PowerupRunning could no longer
        // tell a new boost from a repeated contact.
        PowerupManager::ActivatePowerup(Powerup::Boost, boostDuration);
    }
    collided = false;
}

void RegisterBoostZoneComponents() {
    platform::ComponentRegistry::Register<BoostZone>("BoostZone", [](BoostZone& z, platform::TemplateContext& f) {
        if (const auto* loader = platform::ComponentRegistry::FindLoader("Obstacle")) (*loader)(z, f);
        f.Read("boostDuration", z.boostDuration);
    });
}
