// MissionSystem: the costume-unlock missions (see mission_system.h).
#include "run/mission_system.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "foundation/translation.h"
#include "run/game_data.h"

namespace {

std::string Translate(const std::string& key) { return Translation::Get(key); }

// A number as the player reads it: 500 shows as 500, 2.5 as 2.5.
std::string PlainNumber(float value) {
    // The shortest decimal form of a float fits in 32 characters. to_chars ignores the locale and
    // writes no terminating zero, so the string is built from the range that ends at result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Copies the pattern in one pass and inserts the arguments as it meets them. Inserted text is not
// scanned again, so braces inside a translation stay as they are; another placeholder such as {2}
// is copied unchanged.
std::string Format(std::string_view pattern, const std::string& arg0, const std::string& arg1) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
            out += pattern[i + 1] == '0' ? arg0 : arg1;
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

bool MissionSystem::MissionComplete(const std::string& type, float value, float customDistance) {
    if (type == TOTAL_DISTANCE) {
        // A negative customDistance counts as 0, which leaves the saved total alone. With 900
        // saved and 150 in this run, a target of 1000 is met.
        return std::max(customDistance, 0.0f) + static_cast<float>(GameData::GetTotalHeightReached()) >= value;
    }
    if (type == REACH_DISTANCE) {
        // The run's height replaces the saved record instead of being compared with it: at 300 in
        // this run a target of 500 fails, even with 800 saved.
        const float d = customDistance < 0 ? static_cast<float>(GameData::GetGreatestHeightReached()) : customDistance;
        return d >= value;
    }
    const std::int32_t ranks[] = {GameData::GetUpgradeRankFuel(), GameData::GetUpgradeRankThrust(),
                                  GameData::GetUpgradeRankTurn(), GameData::GetUpgradeRankArmour()};
    // The target is one above the stored rank that meets it: a target of 3 needs a stored rank of
    // 2.
    const float needed = value - 1;
    if (type == UPGRADE_RANK) {
        return std::any_of(std::begin(ranks), std::end(ranks), [needed](std::int32_t r) { return static_cast<float>(r) >= needed; });
    }
    if (type == UPGRADE_ALL_RANKS) {
        return std::all_of(std::begin(ranks), std::end(ranks), [needed](std::int32_t r) { return static_cast<float>(r) >= needed; });
    }
    return false;
}

std::string MissionSystem::RetrieveMissionUnlockString(const std::string& type, float value) {
    struct Line {
        const char* name;
        const char* format;
        const char* key;
    };
    static constexpr Line kLines[] = {
        {TOTAL_DISTANCE, "<i>{1} </i><b>{0}m</b>", "rocketsscreen.requirements4"},
        {REACH_DISTANCE, "<i>{1} </i><b>{0}m</b>", "rocketsscreen.requirements3"},
        {UPGRADE_RANK, "<i>{1} </i><b>{0}</b>", "rocketsscreen.requirements2"},
        {UPGRADE_ALL_RANKS, "<i>{1} </i><b>{0}</b>", "rocketsscreen.requirements1"},
    };
    std::string result;
    // Every match replaces the result: the last one wins.
    for (const Line& line : kLines) {
        // A substring match, unlike the exact comparison in MissionComplete, so text around the
        // kind's name is accepted.
        if (type.find(line.name) != std::string::npos) result = Format(line.format, PlainNumber(value), Translate(line.key));
    }
    return result;
}
