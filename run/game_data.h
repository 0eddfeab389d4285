// GameData: the player's saved progress (coins, upgrade ranks, heights, runs, costumes) and the
// static operations through which the game reads and changes the current record. The record is
// written to the encrypted "savegame" (.dat, with .tmp and .old beside it) in the app's files
// folder through Persist, in the little-endian payload below. Main thread only.
//
// Payload, version 0.1 (83 bytes; version 0.0 is read too, 75 bytes without the run counters):
//   magic u32, major u16, minor u16, creation ticks i64 (100 ns since 0001-01-01, UTC),
//   runsCompleted*, coinsCollected, coinsByAd, coinsExtra, coinsSpent, the four ranks (fuel,
//   thrust, turn, armour), greatestHeightReached, totalHeightReached*, costumeIndex (all i32),
//   15 costume bytes, magic u32 again.   (* version 0.1 only)
//
// Depends on: foundation/persist, platform (prefs, android bridge, time), run/costume_database.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class GameData {
public:
    static constexpr std::uint32_t MAGIC_NONCE = 0xDCDB1010u;
    static constexpr std::uint16_t VERSION_MAJOR = 0;
    static constexpr std::uint16_t VERSION_MINOR = 1;
    static constexpr int COSTUME_BYTES = 15;
    static constexpr int DEFAULT_COSTUME_INDEX = 0;
    // The bit set holds this many costumes.
    static constexpr int MAX_COSTUMES = COSTUME_BYTES * 8;
    // Sizes of the payload of each version.
    static constexpr std::size_t PAYLOAD_SIZE_0_1 = 83;
    static constexpr std::size_t PAYLOAD_SIZE_0_0 = 75;
    // A save file larger than this is refused as damaged without being read.
    static constexpr std::size_t MAX_FILE_BYTES = 64u * 1024u;

    // Ticks (100-nanosecond intervals since 0001-01-01 00:00) of the Unix epoch, and of the
    // last representable date (9999-12-31 23:59:59.9999999).
    static constexpr std::int64_t TICKS_AT_UNIX_EPOCH = 621355968000000000LL;
    static constexpr std::int64_t MAX_TICKS = 3155378975999999999LL;

    // ---- The record (plain fields, declared order)
    std::int32_t coinsCollected = 0;
    std::int32_t coinsByAd = 0;
    std::int32_t coinsExtra = 0;
    std::int32_t coinsSpent = 0;
    std::int32_t upgradeRankFuel = 0;
    std::int32_t upgradeRankThrust = 0;
    std::int32_t upgradeRankTurn = 0;
    std::int32_t upgradeRankArmour = 0;
    std::int32_t greatestHeightReached = 0;
    std::int32_t totalHeightReached = 0;
    std::int32_t runsCompleted = 0;
    std::int32_t costumeIndex = DEFAULT_COSTUME_INDEX;
    std::array<std::uint8_t, COSTUME_BYTES> costumesUnlocked{};
    // UTC creation date and time, in ticks (see above).
    std::int64_t creationDate = 0;
    // In-memory power-up tally; not saved.
    std::int32_t templatePowerUpsCollected = 0;

    // A new record: everything 0, costume 0 owned, created now (UTC, from the engine's clock).
    GameData();

    // The payload writer and reader of this record. LoadData answers false for a payload that is
    // not a valid record; what it read into the record is then meaningless.
    void SaveData(std::ostream& out) const;
    bool LoadData(std::istream& in);
    // Brings the four upgrade ranks into 0..9; true when any was outside.
    bool ClampUpgradeRanks();
    static constexpr std::int32_t MAX_UPGRADE_RANK = 9;
    std::vector<std::uint8_t> Serialise() const;

    bool HasCostumeBit(int index) const;

    // ---- Static state
    static std::optional<GameData> current;
    static bool newSaveGame;
    static std::string androidSavePath;
    static std::function<void()> gameLoaded;

    // ---- Loading and saving
    static bool Load();
    static bool IsLoaded();
    static bool IsNewSaveGame();
    static bool Save(bool sync);
    // Blocks until every background write of the save game is on disk; call before the process quits.
    static void Flush();
    // Why the newest save (synchronous or background) did not reach the disk, naming the file and
    // the cause; none when it did or before the first. A failed save raises nothing: the game plays
    // on, the disk keeps the previous save and the next save tries again.
    static std::optional<std::string> LastSaveFailure();
    static void Reset();
    static void StartSession();
    static void LogStartup();
    static std::string GetSaveGamePath();

    // ---- Record operations (on `current`; without one they answer 0 / false and change nothing)
    // UTC microseconds since the Unix epoch; the local current time when there is no record.
    static std::int64_t GetCreationDate();
    static std::int32_t GetTotalCoinCount();
    static void AddCollectedCoins(std::int32_t amount);
    static void SpendCoins(std::int32_t amount);
    static std::int32_t GetCoinValue(std::int32_t amount);

    static std::int32_t GetUpgradeRankFuel();
    static std::int32_t GetUpgradeRankThrust();
    static std::int32_t GetUpgradeRankTurn();
    static std::int32_t GetUpgradeRankArmour();
    static void SetUpgradeRankFuel(std::int32_t value);
    static void SetUpgradeRankThrust(std::int32_t value);
    static void SetUpgradeRankTurn(std::int32_t value);
    static void SetUpgradeRankArmour(std::int32_t value);

    static std::int32_t GetGreatestHeightReached();
    static void SetGreatestHeightReached(std::int32_t value);
    static std::int32_t GetTotalHeightReached();
    static void CompleteRun(std::int32_t distance);
    static std::int32_t GetNumberOfRunsCompleted();

    // Owned: its bit is set or its catalogue entry is `Included`. Indices outside the bit set
    // read from the catalogue alone.
    static bool GetCostumeUnlocked(std::int32_t index);
    static bool GetCostumeAvailable(std::int32_t index);
    // Indices outside the bit set are ignored with one log line.
    static void SetCostumeUnlocked(std::int32_t index);
    static void SetCostume(std::int32_t index);
    static std::int32_t GetCostume();
    // Owned costumes / catalogue size; 0 for an empty catalogue.
    static float RocketsOwned(bool storeOnly);

    static void AddTemplatePowerUpCollected(std::int32_t amount);
    static std::int32_t GetTemplatePowerUpTotal();

    // Conversions between ticks and UTC microseconds since the Unix epoch.
    static std::int64_t TicksFromUtcMicros(std::int64_t micros);
    static std::int64_t UtcMicrosFromTicks(std::int64_t ticks);

    // Clears the static state, the cached save path included (tests).
    static void ResetForTests();
};
