/*
 * Turns the rocket's JSON tuning asset into a RocketConfig, tolerating faults one entry at a time.
 * Load and LoadKept both fetch the JSON and end in Read, which starts from the defaults and
 * overwrites what it finds well formed. Read also reports whether it logged anything, and LoadKept
 * relies on that to keep only configs that raised no complaint.
 */
#include "run/rocket_config.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/log.h"

// The clamp is on the curve's result, not on t, so a curve that overshoots cannot leave the range
// between the two values. With 10 and 100, a curve value of 0.5 gives 55 and one of 1.4 gives 100.
float RocketConfig::ConfigEntry::GetValue(float t) const {
    return lowestRankValue + (highestRankValue - lowestRankValue) * std::clamp(progressionCurve.Evaluate(t), 0.0f, 1.0f);
}

namespace {

// Returns false only for malformed data; an absent key or field counts as success and leaves the
// value as it was. On failure `entry` may already be partly changed, so callers should pass a
// copy.
bool ReadEntry(const platform::Json& json, const char* key, RocketConfig::ConfigEntry& entry) {
    auto it = json.find(key);
    if (it == json.end()) return true;
    if (!it->is_object()) return false;
    auto number = [&](const char* name, float& out) {
        auto f = it->find(name);
        if (f == it->end()) return true;
        if (!f->is_number()) return false;
        out = f->get<float>();
        return true;
    };
    if (!number("lowestRankValue", entry.lowestRankValue) || !number("highestRankValue", entry.highestRankValue)) {
        return false;
    }
    if (auto c = it->find("progressionCurve"); c != it->end()) {
        if (!c->is_array()) return false;
        std::vector<platform::Keyframe> keys;
        for (const auto& k : *c) {
            // A key needs time and value; tangents left out become 0, so [1, 1] is a key with a
            // flat slope. One bad key rejects the whole entry, including its numbers.
            if (!k.is_array() || k.size() < 2 || k.size() > 4) return false;
            float v[4] = {0, 0, 0, 0};
            for (std::size_t i = 0; i < k.size(); ++i) {
                if (!k[i].is_number()) return false;
                v[i] = k[i].get<float>();
            }
            keys.emplace_back(v[0], v[1], v[2], v[3]);
        }
        entry.progressionCurve = platform::AnimationCurve(std::move(keys));
    }
    return true;
}

}  // namespace

// Gives none only when the root is not an object. Any other fault is logged, sets `complained` and
// still yields a usable config.
std::optional<RocketConfig> RocketConfig::Read(const platform::Json& json, std::string_view source, bool& complained) {
    complained = false;
    auto complain = [&](const std::string& line) {
        platform::Log(line);
        complained = true;
    };
    if (!json.is_object()) {
        complain("RocketConfig: '" + std::string(source) + "' is not a JSON object.");
        return std::nullopt;
    }
    RocketConfig config;
    for (auto [key, entry] : {std::pair<const char*, ConfigEntry*>{"fuelCapacity", &config.fuelCapacity},
                              {"thrusterForce", &config.thrusterForce},
                              {"turningSpeed", &config.turningSpeed},
                              {"strafeForce", &config.strafeForce},
                              {"inputRate", &config.inputRate},
                              {"ragdollLaunchForce", &config.ragdollLaunchForce},
                              {"obstacleSpacing", &config.obstacleSpacing},
                              {"simulationDistance", &config.simulationDistance}}) {
        // Read into a copy so that an entry that fails halfway, say with a good lowestRankValue
        // and a bad curve, keeps its whole default and not a mixture.
        ConfigEntry read = *entry;
        if (ReadEntry(json, key, read)) {
            *entry = std::move(read);
        } else {
            complain("RocketConfig: the entry \"" + std::string(key) + "\" of '" + std::string(source) +
                     "' is malformed; it keeps its default.");
        }
    }
    for (auto [key, vec] : {std::pair<const char*, platform::Vector3*>{"ragdollCrashAngularVelocity", &config.ragdollCrashAngularVelocity},
                            {"rocketCrashAngularVelocity", &config.rocketCrashAngularVelocity}}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        // The size is checked before the elements are indexed, and all three must be numbers
        // before any is used.
        if (it->is_array() && it->size() == 3 && (*it)[0].is_number() && (*it)[1].is_number() && (*it)[2].is_number()) {
            *vec = platform::Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
        } else {
            complain("RocketConfig: \"" + std::string(key) + "\" of '" + std::string(source) +
                     "' is not three numbers; it keeps its default.");
        }
    }
    if (auto it = json.find("boostZoneThrustMultiplier"); it != json.end()) {
        if (it->is_number()) config.boostZoneThrustMultiplier = it->get<float>();
        else complain("RocketConfig: \"boostZoneThrustMultiplier\" of '" + std::string(source) + "' is not a number.");
    }
    return config;
}

std::optional<RocketConfig> RocketConfig::FromJson(const platform::Json& json, std::string_view source) {
    bool complained = false;
    return Read(json, source, complained);
}

std::optional<RocketConfig> RocketConfig::Load(std::string_view path) {
    auto json = platform::Resources::LoadJson(path);
    if (!json) return std::nullopt;
    return FromJson(*json, path);
}

// Holds a single config for the whole program, so calls that alternate between two paths read the
// asset each time. The result is a copy, which callers may change without affecting the kept one.
std::optional<RocketConfig> RocketConfig::LoadKept(std::string_view path) {
    struct Kept {
        std::uint64_t generation = 0;
        std::string path;
        std::optional<RocketConfig> config;
    };
    static Kept kept;
    // A config must be present before the other two fields mean anything: in a fresh slot the
    // generation is 0 and the path empty.
    if (kept.config && kept.generation == platform::Resources::CacheGeneration() && kept.path == path) return kept.config;
    auto json = platform::Resources::LoadJson(path);
    if (!json) return std::nullopt;
    bool complained = false;
    std::optional<RocketConfig> config = Read(*json, path, complained);
    // A faulty config is still returned but not stored, and whatever the slot held before stays
    // there.
    if (config && !complained) {
        kept.generation = platform::Resources::CacheGeneration();
        kept.path = path;
        kept.config = config;
    }
    return config;
}
