// Enumerations shared by several classes of the game.
#pragma once

#include <string>

enum class RocketState : int { Launchpad = 0, Flying = 1, Crashed = 2 };

// Values run from 0 without gaps, so `Count` equals the number of real power-ups; a new one goes
// before it and raises it.
enum class Powerup : int { Shield = 0, Boost = 1, Laser = 2, ManualGuns = 3, Count = 4 };

// Numbered independently of Powerup: Laser is 3 here but 2 there, so a cast between them picks the
// wrong member.
enum class PickupType : int { Coin = 0, Shield = 1, Fuel = 2, Laser = 3 };

// Member names as the game reports them.
inline std::string ToString(PickupType type) {
    switch (type) {
        case PickupType::Coin: return "Coin";
        case PickupType::Shield: return "Shield";
        case PickupType::Fuel: return "Fuel";
        case PickupType::Laser: return "Laser";
    }
    // Reached for a value outside the members: 7 gives "7".
    return std::to_string(static_cast<int>(type));
}

inline std::string ToString(Powerup p) {
    switch (p) {
        case Powerup::Shield: return "Shield";
        case Powerup::Boost: return "Boost";
        case Powerup::Laser: return "Laser";
        case Powerup::ManualGuns: return "ManualGuns";
        case Powerup::Count: return "Count";
    }
    return std::to_string(static_cast<int>(p));
}
