// IAPConfig: the upgrade configuration data asset (see iap_config.h).
#include "run/iap_config.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/log.h"
#include "platform/resources/resources.h"

using Json = nlohmann::ordered_json;

namespace {

// A longer curve is refused as a whole, not cut to this length.
constexpr std::size_t kMaxCurveKeys = 256;

void ReadInt(const Json& object, const char* key, std::int32_t& field) {
    auto it = object.find(key);
    if (it == object.end()) return;
    // A number written as 50.0 is a float to the JSON library and is refused here. The range is
    // tested on the JSON value, before get narrows it, so 3000000000 keeps the default instead of
    // wrapping.
    if (it->is_number_integer() && *it >= std::numeric_limits<std::int32_t>::min() &&
        *it <= std::numeric_limits<std::int32_t>::max()) {
        field = it->get<std::int32_t>();
        return;
    }
    platform::Log(std::string("IAPConfig: \"") + key + "\" is not a 32-bit whole number; the default stays.");
}

void ReadEntry(const Json& json, const char* key, IAPConfig::RoundConfigEntry& entry) {
    auto it = json.find(key);
    if (it == json.end()) return;
    if (!it->is_object()) {
        platform::Log(std::string("IAPConfig: \"") + key + "\" is not an object; the defaults stay.");
        return;
    }
    // The two rank values are stored before the curve is looked at, so a faulty curve does not
    // undo them.
    ReadInt(*it, "lowestRankValue", entry.lowestRankValue);
    ReadInt(*it, "highestRankValue", entry.highestRankValue);
    auto curve = it->find("progressionCurve");
    if (curve == it->end()) return;
    if (!curve->is_array() || curve->size() > kMaxCurveKeys) {
        platform::Log(std::string("IAPConfig: the curve of \"") + key + "\" is not a list of keys; it stays empty.");
        return;
    }
    // Keys are gathered in a local list and reach the entry only after the last one has passed;
    // one bad key therefore leaves the entry's curve untouched.
    std::vector<platform::Keyframe> keys;
    for (const auto& k : *curve) {
        if (!k.is_array() || k.size() < 2 || k.size() > 4 ||
            !std::all_of(k.begin(), k.end(), [](const Json& n) { return n.is_number(); })) {
            platform::Log(std::string("IAPConfig: a key of the curve of \"") + key + "\" is not [time, value, in, out]; it stays empty.");
            return;
        }
        platform::Keyframe f(k[0].get<float>(), k[1].get<float>());
        // Tangents are optional: a key of two numbers keeps those the Keyframe constructor set,
        // and a third number sets only the incoming one.
        if (k.size() > 2) f.inTangent = k[2].get<float>();
        if (k.size() > 3) f.outTangent = k[3].get<float>();
        keys.push_back(f);
    }
    entry.progressionCurve = platform::AnimationCurve(std::move(keys));
}

}  // namespace

std::int32_t IAPConfig::RoundConfigEntry::GetValue(float t) const {
    // A curve that overshoots 0 to 1 is held at the ends, so the unrounded price stays between the
    // two rank values.
    const double shape = std::clamp(static_cast<double>(progressionCurve.Evaluate(t)), 0.0, 1.0);
    // The subtraction is done in double because the difference of two int32 values can overflow.
    // With the defaults, a shape of 0.25 gives 100 + 9900 * 0.25 = 2575.
    const double v = lowestRankValue + (static_cast<double>(highestRankValue) - lowestRankValue) * shape;
    // 102.5 / 5 is 20.5 and goes to 20, giving 100; 107.5 / 5 is 21.5 and goes to 22, giving 110.
    // Rounding may step past a rank value that is no multiple of 5: 103 becomes 105.
    const double rounded = std::nearbyint(v / 5.0) * 5.0;  // the default rounding: half to even
    // Rounding can also leave the int32 range: -2147483648 rounds to -2147483650, which the clamp
    // brings back before the cast.
    return static_cast<std::int32_t>(std::clamp<double>(rounded, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

IAPConfig IAPConfig::FromJson(const Json& json) {
    IAPConfig config;
    if (!json.is_object()) {
        platform::Log("IAPConfig: the asset is not a JSON object; the defaults stay.");
        return config;
    }
    ReadEntry(json, "fuelUpgradePrice", config.fuelUpgradePrice);
    ReadEntry(json, "thrustUpgradePrice", config.thrustUpgradePrice);
    ReadEntry(json, "turnUpgradePrice", config.turnUpgradePrice);
    ReadEntry(json, "armourUpgradePrice", config.armourUpgradePrice);
    ReadInt(json, "rewardAdCoinAmount", config.rewardAdCoinAmount);
    return config;
}

IAPConfig IAPConfig::Load(std::string_view path) {
    auto json = platform::Resources::LoadJson(path);
    if (!json) {
        platform::Log("IAPConfig: no asset at " + std::string(path) + "; the defaults are used.");
        return IAPConfig();
    }
    return FromJson(*json);
}
