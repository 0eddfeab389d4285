/*
 * Edits the four upgrade ranks directly and can wipe the player's progress. Each plus or minus
 * button passes the current rank through Step, which calls the matching UpgradeSystem function if
 * the range allows it, and Refresh then rewrites the texts. The ranks live in UpgradeSystem alone;
 * the screen keeps no copy. FactoryReset deletes the save files, resets the loaded data and sets
 * up a new rocket before it leaves for the character choice.
 */
#include "screens/rank_edit_screen.h"

#include <filesystem>
#include <string>

#include "platform/app/application.h"
#include "platform/ui/text.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/rocket_camera_controller.h"
#include "run/rocket_controller.h"
#include "run/upgrade_system.h"
#include "screens/game_screens.h"
#include "screens/persistent_ui_screen.h"
#include "screens/screen_helpers.h"

using screen_helpers::Wire;

namespace {

// One rank up (to 9 at most) or down (to 0 at least); no coins change hands.
void Step(bool increase, int rank, void (*up)(), void (*down)()) {
    // With a maximum of 9, rank 8 may still go up and rank 9 may not; rank 0 may not go down,
    // since 0 - 1 is below 0. At a limit the tap changes nothing.
    if (increase && rank <= UpgradeSystem::maximumRank - 1) up();
    else if (!increase && rank - 1 >= 0) down();
}

// Ranks count from 0 but are shown from 1, so rank 0 reads "1" and rank 9 reads "10".
void Show(const platform::Ref<platform::ui::Text>& text, int rank) {
    if (auto* t = text.get()) t->SetText(std::to_string(rank + 1));
}

}  // namespace

void RankEditScreen::OnCreate() {
    UIScreen::OnCreate();
    fuelRankText = QuibixExtensions::Get<platform::ui::Text>(this, "Fuel/Rank/Text");
    thrustRankText = QuibixExtensions::Get<platform::ui::Text>(this, "Thrust/Rank/Text");
    turnRankText = QuibixExtensions::Get<platform::ui::Text>(this, "Turn/Rank/Text");
    armourRankText = QuibixExtensions::Get<platform::ui::Text>(this, "Armour/Rank/Text");
    Wire(this, "Fuel/Rank/IncreaseButton", [this] { UpgradeFuelRank(true); });
    Wire(this, "Fuel/Rank/DecreaseButton", [this] { UpgradeFuelRank(false); });
    Wire(this, "Thrust/Rank/IncreaseButton", [this] { UpgradeThrustRank(true); });
    Wire(this, "Thrust/Rank/DecreaseButton", [this] { UpgradeThrustRank(false); });
    Wire(this, "Turn/Rank/IncreaseButton", [this] { UpgradeTurnRank(true); });
    Wire(this, "Turn/Rank/DecreaseButton", [this] { UpgradeTurnRank(false); });
    Wire(this, "Armour/Rank/IncreaseButton", [this] { UpgradeArmourRank(true); });
    Wire(this, "Armour/Rank/DecreaseButton", [this] { UpgradeArmourRank(false); });
    Wire(this, "ResetScreen/DeleteButton", [this] { FactoryReset(); });
    Wire(this, "Navigation/PlayButton", [] {
        if (GameManager* manager = GameManager::instance.get()) manager->StartGame();
    });
    Wire(this, "Navigation/BackButton", [] { UIScreenManager::Open<MenuScreen>(); });
    // Set last, so that a Refresh arriving before the texts have been looked up returns at once.
    initialized = true;
}

void RankEditScreen::Refresh() {
    if (!initialized) return;
    Show(fuelRankText, UpgradeSystem::upgradeRankFuel());
    Show(thrustRankText, UpgradeSystem::upgradeRankThrust());
    Show(turnRankText, UpgradeSystem::upgradeRankTurn());
    Show(armourRankText, UpgradeSystem::upgradeRankArmour());
}

// Refresh must follow the step, as it reads the rank back from UpgradeSystem; a refused step just
// shows the old number again. The three methods below work the same way.
void RankEditScreen::UpgradeFuelRank(bool increase) {
    Step(increase, UpgradeSystem::upgradeRankFuel(), UpgradeSystem::UpgradeFuel, UpgradeSystem::DowngradeFuel);
    Refresh();
}

void RankEditScreen::UpgradeThrustRank(bool increase) {
    Step(increase, UpgradeSystem::upgradeRankThrust(), UpgradeSystem::UpgradeThrust, UpgradeSystem::DowngradeThrust);
    Refresh();
}

void RankEditScreen::UpgradeTurnRank(bool increase) {
    Step(increase, UpgradeSystem::upgradeRankTurn(), UpgradeSystem::UpgradeTurn, UpgradeSystem::DowngradeTurn);
    Refresh();
}

void RankEditScreen::UpgradeArmourRank(bool increase) {
    Step(increase, UpgradeSystem::upgradeRankArmour(), UpgradeSystem::UpgradeArmour, UpgradeSystem::DowngradeArmour);
    Refresh();
}

void RankEditScreen::FactoryReset() {
    const std::string path = platform::Application::persistentDataPath() + "/savegame";
    // The error code overloads keep a file system failure from throwing. A file that is absent or
    // cannot be removed is passed over and the reset goes on.
    for (const char* ext : {".dat", ".tmp", ".old"}) {
        std::error_code error;
        if (std::filesystem::exists(path + ext, error)) std::filesystem::remove(path + ext, error);
    }
    // Comes before ShowCoinTotal below, which reads the total from GameData.
    GameData::Reset();
    if (GameManager* manager = GameManager::instance.get()) {
        // The new rocket must exist before currentRocket is read, so that the launchpad state and
        // the camera apply to it and not to the old one.
        manager->CreateNewRocket();
        if (RocketController* rocket = manager->currentRocket.get()) rocket->EnterLaunchpadState();
        if (auto* cam = RocketCameraController::instance.get()) cam->TrackCurrentRocket();
    }
    // Showing writes the new total and stops a pending hide; hiding then starts at once, so the
    // counter appears only briefly.
    PersistentUIScreen::ShowCoinTotal();
    PersistentUIScreen::HideCoinTotal();
    if (GameManager* manager = GameManager::instance.get()) manager->OpenMainMenu();
    UIScreenManager::Open<CharacterSelectScreen>();
}
