// RankEditScreen: a developer screen that shows the four upgrade ranks, moves each by one
// without coins, starts a run, and performs a factory reset back to the first-run character
// choice. No screen of the game opens it.
#pragma once

#include "platform/core/object_ref.h"
#include "screens/ui_screen_manager.h"

namespace platform::ui {
class Text;
}

class RankEditScreen : public UIScreen {
public:
    platform::Ref<platform::ui::Text> fuelRankText, thrustRankText, turnRankText, armourRankText;
    bool initialized = false;

    void Refresh();
    void UpgradeFuelRank(bool increase);
    void UpgradeThrustRank(bool increase);
    void UpgradeTurnRank(bool increase);
    void UpgradeArmourRank(bool increase);
    void FactoryReset();

    void OnCreate() override;
    void OnEnabled() override { Refresh(); }
    void OnFirstFrame() override { Refresh(); }
};
