// GameData: the save game record, its payload and its static operations (see game_data.h).
#include "run/game_data.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <sstream>

#include "foundation/persist.h"
#include "platform/android/java_bridge.h"
#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "run/costume_database.h"
#include "services/analytics.h"

// Put and Get copy an object's raw bytes without swapping them, so the file's little-endian layout
// holds only while the machine has the same order.
static_assert(std::endian::native == std::endian::little, "the payload is written in the machine's byte order");

// Empty until Load or Reset assigns it. The record operations test it first, so they may be called
// before a load.
std::optional<GameData> GameData::current;
// Set by Load when no copy could be read, and by Reset. Save leaves it alone, so it stays true for
// the rest of the session even after the new record is written.
bool GameData::newSaveGame = false;
// Cache for GetSaveGamePath; empty means the folder has not been found yet.
std::string GameData::androidSavePath;
std::function<void()> GameData::gameLoaded;

namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Counters read from a file may be anything: sums saturate instead of overflowing.
std::int32_t Saturate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kInt32Min, kInt32Max)); }

// Writes exactly sizeof(T) bytes. Callers name T explicitly, so the width in the file does not
// follow from the type of the argument.
template <typename T>
void Put(std::ostream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Reads exactly sizeof(T) bytes through a local buffer, so a short read answers false and leaves
// `value` as it was.
template <typename T>
bool Get(std::istream& in, T& value) {
    char bytes[sizeof(T)];
    if (!in.read(bytes, sizeof(T))) return false;
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

// Path without an extension; callers append .dat, .tmp and .old, which keeps the three copies side
// by side.
std::string BasePath() { return GameData::GetSaveGamePath() + "/savegame"; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The record

GameData::GameData() {
    // Costume n lives in byte n / 8 at bit n % 8, lowest bit first. For costume 0 that sets byte 0
    // to 1.
    costumesUnlocked[DEFAULT_COSTUME_INDEX / 8] |= static_cast<std::uint8_t>(1u << (DEFAULT_COSTUME_INDEX % 8));
    creationDate = TicksFromUtcMicros(platform::Time::utcNowMicros());
}

// A microsecond is 10 ticks: one second after the Unix epoch, 1,000,000 becomes 10,000,000 ticks
// plus the epoch's own count.
std::int64_t GameData::TicksFromUtcMicros(std::int64_t micros) { return micros * 10 + TICKS_AT_UNIX_EPOCH; }

// Integer division drops what is finer than a microsecond: 15 ticks after the epoch gives 1.
std::int64_t GameData::UtcMicrosFromTicks(std::int64_t ticks) { return (ticks - TICKS_AT_UNIX_EPOCH) / 10; }

// The order of the writes is the format, and LoadData must read in the same order. The sizes add
// up to 4 + 2 + 2 + 8 + 4 + 11 * 4 + 15 + 4 = 83 bytes. The current version is always written, so
// a record loaded from version 0.0 is stored as 0.1 at its next save.
void GameData::SaveData(std::ostream& out) const {
    Put<std::uint32_t>(out, MAGIC_NONCE);
    Put<std::uint16_t>(out, VERSION_MAJOR);
    Put<std::uint16_t>(out, VERSION_MINOR);
    Put<std::int64_t>(out, creationDate);
    Put<std::int32_t>(out, runsCompleted);
    for (std::int32_t v : {coinsCollected, coinsByAd, coinsExtra, coinsSpent, upgradeRankFuel, upgradeRankThrust,
                           upgradeRankTurn, upgradeRankArmour, greatestHeightReached, totalHeightReached, costumeIndex}) {
        Put<std::int32_t>(out, v);
    }
    out.write(reinterpret_cast<const char*>(costumesUnlocked.data()), COSTUME_BYTES);
    Put<std::uint32_t>(out, MAGIC_NONCE);
}

// Reads straight into this record and stops at the first failure, so a rejected payload leaves it
// half filled; Load therefore hands it a temporary. Upgrade ranks and the costume index are taken
// as they come: Load clamps the ranks, and GetCostume checks the index when it is used.
bool GameData::LoadData(std::istream& in) {
    std::uint32_t magic = 0;
    if (!Get(in, magic) || magic != MAGIC_NONCE) return false;
    std::uint16_t major = 0, minor = 0;
    if (!Get(in, major) || !Get(in, minor)) return false;
    // Only 0.0 and 0.1 are known layouts. Any other version is refused, because its fields could
    // not be placed.
    if (major != 0 || (minor != 0 && minor != 1)) return false;
    std::int64_t ticks = 0;
    // The range also keeps the later conversion in UtcMicrosFromTicks from overflowing, since its
    // subtraction starts from a value between 0 and MAX_TICKS.
    if (!Get(in, ticks) || ticks < 0 || ticks > MAX_TICKS) return false;
    creationDate = ticks;
    // Version 0.0 has neither this counter nor totalHeightReached, which makes it 2 * 4 bytes
    // shorter. Both then keep the value the record already had, 0 in a fresh one.
    if (minor == 1 && !Get(in, runsCompleted)) return false;
    for (std::int32_t* field : {&coinsCollected, &coinsByAd, &coinsExtra, &coinsSpent, &upgradeRankFuel,
                                &upgradeRankThrust, &upgradeRankTurn, &upgradeRankArmour, &greatestHeightReached}) {
        if (!Get(in, *field)) return false;
    }
    if (minor == 1 && !Get(in, totalHeightReached)) return false;
    if (!Get(in, costumeIndex)) return false;
    if (!in.read(reinterpret_cast<char*>(costumesUnlocked.data()), COSTUME_BYTES)) return false;
    // The repeated magic shows that the reads ended where the writer did; a payload cut short or
    // read out of step with its version does not pass.
    std::uint32_t trailer = 0;
    return Get(in, trailer) && trailer == MAGIC_NONCE;
}

// Runs SaveData into memory. The bytes are a snapshot: changes made to the record afterwards are
// not in them.
std::vector<std::uint8_t> GameData::Serialise() const {
    std::ostringstream out(std::ios::binary);
    SaveData(out);
    const std::string s = out.str();
    return {s.begin(), s.end()};
}

// Works through pointers so that all four ranks share one rule: -3 becomes 0, 12 becomes 9, and 9
// stays and does not count as clamped.
bool GameData::ClampUpgradeRanks() {
    bool clamped = false;
    for (std::int32_t* rank : {&upgradeRankFuel, &upgradeRankThrust, &upgradeRankTurn, &upgradeRankArmour}) {
        const std::int32_t kept = std::clamp<std::int32_t>(*rank, 0, MAX_UPGRADE_RANK);
        // Must compare before the next line stores `kept`; after it the two would be equal.
        clamped = clamped || kept != *rank;
        *rank = kept;
    }
    return clamped;
}

// Costume 10 is bit 2 of byte 1. The range check comes first because an index of 120 or more would
// read past the array, and a negative one would give a bad index or shift.
bool GameData::HasCostumeBit(int index) const {
    if (index < 0 || index >= MAX_COSTUMES) return false;
    return (costumesUnlocked[static_cast<std::size_t>(index / 8)] >> (index % 8)) & 1u;
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

std::string GameData::GetSaveGamePath() {
    // The Java side is asked until one path has been found; later calls return the cached one.
    if (!androidSavePath.empty()) return androidSavePath;
    using platform::android::AndroidJavaClass;
    using platform::android::AndroidJavaObject;
    try {
        AndroidJavaClass player(platform::android::kPlayerClass);
        AndroidJavaObject activity = player.GetStatic<AndroidJavaObject>("currentActivity");
        AndroidJavaObject folder = activity.Call<AndroidJavaObject>("getFilesDir");
        androidSavePath = folder.Call<std::string>("getAbsolutePath");
        folder.Dispose();
        activity.Dispose();
        player.Dispose();
    } catch (const platform::android::AndroidJavaException& e) {
        platform::Log(std::string("GameData: the files folder could not be asked (") + e.what() +
                      "); using the data folder.");
        androidSavePath.clear();
    }
    // Reached with an empty path after an exception, or when Java answered an empty string. The
    // data folder is then cached in its place.
    if (androidSavePath.empty()) androidSavePath = platform::Application::persistentDataPath();
    return androidSavePath;
}

// Tries the saved copies through Persist and always leaves a record in `current`: the one read, or
// a new one when none was valid. A false result therefore means "started afresh", not "no record".
bool GameData::Load() {
    current.reset();
    const std::string base = BasePath();
    std::optional<GameData> loaded;
    // Every attempt reads into a fresh record, so nothing of a rejected file reaches the next one.
    const bool read = Persist::LoadDataOrBackup(
        base + ".dat", base + ".tmp", base + ".old",
        [&loaded](std::istream& in) {
            GameData attempt;
            if (!attempt.LoadData(in)) return false;
            loaded = attempt;
            return true;
        },
        true, MAX_FILE_BYTES);
    // The clamp changes the record in memory; the file keeps the old ranks until the next save.
    if (read && loaded && loaded->ClampUpgradeRanks()) {
        platform::Log("GameData: upgrade ranks outside 0..9 in the save game '" + base + ".dat' were clamped.");
    }
    current = (read && loaded) ? *loaded : GameData();
    newSaveGame = !(read && loaded);
    // No copy loads: the unreadable current file goes aside before the next saves rotate it away.
    if (newSaveGame) Persist::KeepAside(base + ".dat");
    // Called last, so the callback already finds `current` and `newSaveGame` set. The test is
    // needed because calling an empty std::function throws.
    if (gameLoaded) gameLoaded();
    return !newSaveGame;
}

bool GameData::IsLoaded() { return current.has_value(); }

bool GameData::IsNewSaveGame() { return newSaveGame; }

// The background path serialises the record here, on the calling thread, and hands over the bytes,
// so the game can go on changing `current` during the write. The synchronous path writes from the
// live record through a callback.
bool GameData::Save(bool sync) {
    if (!current) {
        platform::Log("GameData.Save: no save game is loaded; nothing was written.");
        return false;
    }
    const std::string base = BasePath();
    if (sync) {
        const GameData& record = *current;
        return Persist::SaveDataWithBackupSync(base + ".dat", base + ".tmp", base + ".old",
                                               [&record](std::ostream& out) { record.SaveData(out); }, true);
    }
    return Persist::SaveDataWithBackup(base + ".dat", base + ".tmp", base + ".old", current->Serialise(), true);
}

void GameData::Flush() { Persist::FinishPendingWrites(); }

std::optional<std::string> GameData::LastSaveFailure() { return Persist::LastWriteFailure(BasePath() + ".dat"); }

// Replaces the record and writes it synchronously, then clears the preferences, which also removes
// the "sessions" counter. Unlike Load, it does not call `gameLoaded`.
void GameData::Reset() {
    current = GameData();
    Save(true);
    platform::PlayerPrefs::DeleteAll();
    newSaveGame = true;
}

// The counter is kept in the preferences, not the record, so no loaded save is needed. The first
// call stores 0 and the second 1: it counts the sessions after the first.
void GameData::StartSession() {
    const char* key = "sessions";
    if (!platform::PlayerPrefs::HasKey(key)) {
        platform::PlayerPrefs::SetInt(key, 0);
    } else {
        platform::PlayerPrefs::SetInt(key, Saturate(std::int64_t{platform::PlayerPrefs::GetInt(key)} + 1));
    }
}

void GameData::LogStartup() {
    if (!current) {
        platform::Log("GameData.LogStartup: no save game is loaded; nothing was reported.");
        return;
    }
    Analytics::LogOnline();
    // The owned share goes out as a whole percentage with the fraction cut off: 3 of 8 costumes is
    // 0.375 and is sent as 37.
    Analytics::LogStartup(GetCreationDate(), current->greatestHeightReached, current->totalHeightReached,
                          current->runsCompleted, GetTotalCoinCount(),
                          static_cast<std::int32_t>(RocketsOwned(false) * 100.0f));
}

// ---------------------------------------------------------------------------------------------
// Record operations

std::int64_t GameData::GetCreationDate() {
    // The offset is in minutes, hence 60,000,000 microseconds each: 120 minutes adds
    // 7,200,000,000.
    if (!current) return platform::Time::utcNowMicros() + std::int64_t{platform::Time::localOffsetMinutes()} * 60'000'000;
    return UtcMicrosFromTicks(current->creationDate);
}

// The balance is derived, not stored: 50 extra + 100 collected + 20 by ad - 30 spent gives 140.
// The first operand is widened, so the whole sum runs in 64 bits before it saturates.
std::int32_t GameData::GetTotalCoinCount() {
    if (!current) return 0;
    const GameData& r = *current;
    return Saturate(std::int64_t{r.coinsExtra} + r.coinsCollected + r.coinsByAd - r.coinsSpent);
}

void GameData::AddCollectedCoins(std::int32_t amount) {
    if (current) current->coinsCollected = Saturate(std::int64_t{current->coinsCollected} + amount);
}

// Only adds to the spent counter; the balance is not compared here, so a caller that needs the
// cost covered checks GetTotalCoinCount first.
void GameData::SpendCoins(std::int32_t amount) {
    if (current) current->coinsSpent = Saturate(std::int64_t{current->coinsSpent} + amount);
}

// Doubles the amount without needing a record; 1,500,000,000 saturates at 2,147,483,647.
std::int32_t GameData::GetCoinValue(std::int32_t amount) { return Saturate(std::int64_t{amount} * 2); }

std::int32_t GameData::GetUpgradeRankFuel() { return current ? current->upgradeRankFuel : 0; }
std::int32_t GameData::GetUpgradeRankThrust() { return current ? current->upgradeRankThrust : 0; }
std::int32_t GameData::GetUpgradeRankTurn() { return current ? current->upgradeRankTurn : 0; }
std::int32_t GameData::GetUpgradeRankArmour() { return current ? current->upgradeRankArmour : 0; }
// The four rank setters store the value as given; the 0..9 range is applied by ClampUpgradeRanks
// at load.
void GameData::SetUpgradeRankFuel(std::int32_t value) { if (current) current->upgradeRankFuel = value; }
void GameData::SetUpgradeRankThrust(std::int32_t value) { if (current) current->upgradeRankThrust = value; }
void GameData::SetUpgradeRankTurn(std::int32_t value) { if (current) current->upgradeRankTurn = value; }
void GameData::SetUpgradeRankArmour(std::int32_t value) { if (current) current->upgradeRankArmour = value; }

std::int32_t GameData::GetGreatestHeightReached() { return current ? current->greatestHeightReached : 0; }
// A plain assignment that can also lower the record; the caller takes the maximum first.
void GameData::SetGreatestHeightReached(std::int32_t value) { if (current) current->greatestHeightReached = value; }
std::int32_t GameData::GetTotalHeightReached() { return current ? current->totalHeightReached : 0; }

// Adds to the height sum and the run count together, in memory only; a Save is needed to keep
// them.
void GameData::CompleteRun(std::int32_t distance) {
    if (!current) return;
    current->totalHeightReached = Saturate(std::int64_t{current->totalHeightReached} + distance);
    current->runsCompleted = Saturate(std::int64_t{current->runsCompleted} + 1);
}

std::int32_t GameData::GetNumberOfRunsCompleted() { return current ? current->runsCompleted : 0; }

// Also answers without a record, from the catalogue alone, so included costumes count as owned
// before any load.
bool GameData::GetCostumeUnlocked(std::int32_t index) {
    if (current && current->HasCostumeBit(index)) return true;
    const CostumeData* costume = CostumeDatabase::GetData(index);
    return costume && costume->unlockType == CostumeUnlockType::Included;
}

bool GameData::GetCostumeAvailable(std::int32_t index) { return GetCostumeUnlocked(index); }

void GameData::SetCostumeUnlocked(std::int32_t index) {
    if (!current) return;
    if (index < 0 || index >= MAX_COSTUMES) {
        platform::Log("GameData.SetCostumeUnlocked: costume " + std::to_string(index) +
                      " is outside the saved set of " + std::to_string(MAX_COSTUMES) + "; ignored.");
        return;
    }
    // Same layout as HasCostumeBit reads. The last costume, 119, is bit 7 of byte 14.
    current->costumesUnlocked[static_cast<std::size_t>(index / 8)] |= static_cast<std::uint8_t>(1u << (index % 8));
}

// Ownership is not checked here but in GetCostume, when the index is read.
void GameData::SetCostume(std::int32_t index) { if (current) current->costumeIndex = index; }

// A getter that may write: an index the player does not own is replaced by costume 0 in the record
// itself, so the next save stores the replacement too.
std::int32_t GameData::GetCostume() {
    if (!current) return DEFAULT_COSTUME_INDEX;
    if (!GetCostumeUnlocked(current->costumeIndex)) current->costumeIndex = DEFAULT_COSTUME_INDEX;
    return current->costumeIndex;
}

// The parameter is ignored, so both values give the same answer. Owning 3 of 12 gives 0.25; the
// empty check avoids dividing zero by zero.
float GameData::RocketsOwned(bool /*storeOnly*/) {
    const auto& catalogue = CostumeDatabase::data();
    if (catalogue.empty()) return 0.0f;
    int owned = 0;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (GetCostumeUnlocked(static_cast<std::int32_t>(i))) ++owned;
    }
    return static_cast<float>(owned) / static_cast<float>(catalogue.size());
}

// The tally lives in the record object, so Load and Reset start it again at 0.
void GameData::AddTemplatePowerUpCollected(std::int32_t amount) {
    if (current) current->templatePowerUpsCollected = Saturate(std::int64_t{current->templatePowerUpsCollected} + amount);
}

std::int32_t GameData::GetTemplatePowerUpTotal() { return current ? current->templatePowerUpsCollected : 0; }

void GameData::ResetForTests() {
    current.reset();
    newSaveGame = false;
    androidSavePath.clear();
    gameLoaded = nullptr;
}
