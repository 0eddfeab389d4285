// MissionSystem: the four costume-unlock mission kinds, whether a mission is complete against the
// save game (and the run in progress), and the translated requirement line shown for it.
// Main thread only. Depends on: run/game_data, foundation/translation.
#pragma once

#include <string>

class MissionSystem {
public:
    static constexpr const char* REACH_DISTANCE = "REACH_DISTANCE";
    static constexpr const char* TOTAL_DISTANCE = "TOTAL_DISTANCE";
    static constexpr const char* UPGRADE_RANK = "UPGRADE_RANK";
    static constexpr const char* UPGRADE_ALL_RANKS = "UPGRADE_ALL_RANKS";

    // `customDistance` below 0 tests the save game alone; otherwise it is the height of the run
    // in progress. Types are compared ordinally; an unknown type is never complete.
    static bool MissionComplete(const std::string& type, float value, float customDistance);
    // The rich-text requirement line; empty when the text names no mission kind.
    static std::string RetrieveMissionUnlockString(const std::string& type, float value);
};
