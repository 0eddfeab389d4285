// Physics layers: 32 layers, each with an optional name, and masks of them. The default name
// table lives here, in one place; a host can rename layers at start-up.
//
// Depends on: nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Layers the game relies on by number.
namespace Layers {
inline constexpr int kDefault = 0;
inline constexpr int kTransparentFX = 1;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
inline constexpr int kObstacle = 8;
inline constexpr int kRocket = 9;
inline constexpr int kRagdoll = 10;
inline constexpr int kCount = 32;
}  // namespace Layers

struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}  // NOLINT: a mask is an int, as in the game code
    constexpr operator int() const { return value; }

    // The layer's number, or -1 for a name no layer has.
    static int NameToLayer(std::string_view name);
    // The layer's name, or "" for an unnamed layer or a number outside 0..31.
    static std::string LayerToName(int layer);
    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names (or, with "", unnames) a layer. Numbers outside 0..31 are ignored.
    static void SetLayerName(int layer, std::string name);
    // Puts the default name table back.
    static void ResetLayerNames();
};

// Every layer but "Ignore Raycast": what a ray cast tests when no mask is given.
inline constexpr int kDefaultRaycastLayers = ~(1 << Layers::kIgnoreRaycast);
inline constexpr int kAllLayers = ~0;

}  // namespace platform
