// The game's screens as far as the run loop reaches them: the switcher's screen types, the
// in-run display's hooks, the best-height marker, the end-of-run card's timer and the coin
// overlay's fly-in. Each records what it is asked; drawing belongs to the screens themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "run/game_enums.h"
#include "run/upgrade_system.h"
#include "screens/ui_screen_manager.h"

class CostumeData;
class RocketController;

class CharacterSelectScreen : public UIScreen {
public:
    std::string screenName() const override { return "CharacterSelect"; }
    // The first choice only: Zelka writes 1 under "costume_zelka", Tavik deletes the key.
    void ChooseCharacter(bool isTavik);
    bool chosen = false;
};

class MotionComicScreen : public UIScreen {
public:
    std::string screenName() const override { return "MotionComic"; }
};

class MenuScreen : public UIScreen {
public:
    enum class RewardOfferType : std::int32_t { Fuel = 0, Skip = 1, Armour = 2, Count = 3 };
    std::string screenName() const override { return "Menu"; }
    // Set at the first opening when the app version is locked.
    bool updateLockShown = false;

protected:
    void OnShow() override;

private:
    bool initialised_ = false;
};

class GameScreen : public UIScreen {
public:
    static platform::Ref<GameScreen> instance;
    std::string screenName() const override { return "Game"; }

    void RocketLaunched();
    void TriggerCostumeUnlockedPopup(const CostumeData& costume);
    void LoseArmour(const RocketController& rocket);
    void EnablePowerup(Powerup type);

    // What the display shows.
    int launches = 0;
    float fuelBar = 0;
    float overheatBar = 0;
    bool overheatBarShown = false;
    bool shieldBarShown = false, boostBarShown = false, laserBarShown = false;
    bool fireButtonShown = false;
    std::string popupText;
    int popupShows = 0;
    std::vector<int> brokenArmourBoxes;

protected:
    void OnShow() override;
};

class GameOverScreen : public UIScreen {
public:
    static platform::Ref<GameOverScreen> instance;
    std::string screenName() const override { return "GameOver"; }
    // From now on counts frame time and opens the results card once more than 2 s passed.
    void StartTimer();
    void OnCreate() override;
    void OnFrame() override;

    bool timerRunning = false;
    float timer = 0;
    int resultsShown = 0;
    // What the card read when it opened.
    std::int32_t cardCoins = 0;
    std::int32_t cardBlingCoins = 0;
    float cardBestHeight = 0;
    float cardRunHeight = 0;
};

class UpgradeScreen : public UIScreen {
public:
    using UpgradeTab = ::UpgradeTab;
    std::string screenName() const override { return "Upgrade"; }
};

class CostumeScreen : public UIScreen {
public:
    std::string screenName() const override { return "Costume"; }
};

class HighestPoint : public platform::Component {
public:
    static platform::Ref<HighestPoint> instance;
    void OnCreate() override { instance = this; }
    void NewRunState();
    void BumpHeightText();
    int newRuns = 0;
    int bumps = 0;
    bool highScoreBadgeShown = false;
};

class PersistentUIScreen : public platform::Component {
public:
    static platform::Ref<PersistentUIScreen> instance;
    void OnCreate() override { instance = this; }
    // Flies the coins of the latest award into the coin counter; changes no coin count. Answers
    // the fly-in's routine (empty without an overlay in the scene).
    static platform::RoutineHandle BlingCoins(bool showCoinTotal, bool includeBonusCoins);

    // Every request, with the award it flew.
    struct Request {
        bool showCoinTotal;
        bool includeBonusCoins;
        std::int32_t coins;
    };
    static std::vector<Request> requests;
    bool coinTotalShown = false;
    int runningFlights = 0;
    static void ResetForTests();
};
