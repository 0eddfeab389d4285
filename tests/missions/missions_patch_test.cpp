/*
 * Runs the remote configuration check with fake services, so no network, cache or real clock
 * decides the outcome. The fixture's fakes answer from its fields, which a test sets before
 * calling DownloadMissionsConfig(). That call asks for the master configuration, fetches the text
 * at its address, then either leaves a replacement in nextConfig or keeps what is in force, and
 * sets when the next check is due. The last test lets the engine drive the same path, from
 * creation through the frame that swaps the replacement in.
 */
#include "services/cloud_config.h"
#include "missions_test_support.h"

using namespace missions_test;

namespace {

constexpr std::int64_t kMinute = 60 * DateTime::TicksPerSecond;

// The baseline for both comparisons: a candidate with this exact text is unchanged, and a
// different one must carry a later "updated" stamp.
const char* kInForce = R"({"updated":"2025-06-01T00:00:00Z","stats":["a"]})";

}  // namespace

// The remote check against fakes of the master configuration and the download cache.
class MissionsPatch : public MissionsFixture {
protected:
    MissionsPatch() {
        auto& s = MissionsSystem::patchServices;
        // The fakes capture this and read the fields when called, so changing a field affects the
        // next check without reinstalling anything. Unless holdMaster is set they call back before
        // returning, so a whole check finishes inside DownloadMissionsConfig().
        s.getCurrentConfig = [this](MissionsSystem::MasterConfigCallback done) {
            ++masterAsks;
            if (holdMaster) {
                heldMaster = std::move(done);
                return;
            }
            if (!uri) return done(nullptr);
            auto master = std::make_shared<CloudConfig>();
            master->missionsConfigUri = *uri;
            done(master);
        };
        s.fetchText = [this](const std::string& address, MissionsSystem::TextCallback done) {
            fetched.push_back(address);
            done(text);
        };
        // Relative to the simulated clock at the moment of the call; nullopt plays a download with
        // no cache record.
        s.cacheExpiry = [this](const std::string&) -> std::optional<DateTime> {
            if (!expiryFromNow) return std::nullopt;
            return DateTime{DateTime::UtcNow().ticks + *expiryFromNow};
        };
        s.appVersion = [this] { return appVersion; };
    }
    void InstallInForce() { Install(kInForce); }
    std::int64_t ExpiresFromNow() const { return MissionsSystem::patchContentExpires.ticks - DateTime::UtcNow().ticks; }

    std::optional<std::string> uri = "https://example.invalid/missions.json";
    std::optional<std::string> text;
    std::optional<std::int64_t> expiryFromNow = 30 * kMinute;
    std::string appVersion = "1.2";
    bool holdMaster = false;
    // Filled only while holdMaster is set; the check stays in flight until the test calls it.
    MissionsSystem::MasterConfigCallback heldMaster;
    int masterAsks = 0;
    std::vector<std::string> fetched;
};

TEST_F(MissionsPatch, DecisionTable) {
    struct Case {
        const char* name;
        std::optional<std::string> uri;
        std::optional<std::string> text;
        std::optional<std::int64_t> cacheExpiry;
        std::string appVersion;
        bool accepted;
        // A failed or rejected check expects 60 minutes. Unchanged or accepted text expects the
        // cache's expiry, but at least 5 minutes: 30 stays 30, while 2 or no record gives 5.
        std::int64_t expires;  // from now
    };
    const std::string newer = R"({"updated":"2025-07-01T00:00:00Z"})";
    // Version limits are exclusive: app 1.2 is refused by a minimum or maximum of 1.2, but passes
    // a minimum of 1.1.9 or a maximum of 1.2.1. An unreadable app version refuses even a text that
    // sets no limits.
    const Case cases[] = {
        {"no master configuration", std::nullopt, newer, 30 * kMinute, "1.2", false, 60 * kMinute},
        {"empty address", std::string(), newer, 30 * kMinute, "1.2", false, 60 * kMinute},
        {"nothing fetched", "u", std::nullopt, 30 * kMinute, "1.2", false, 60 * kMinute},
        {"empty text", "u", std::string(), 30 * kMinute, "1.2", false, 60 * kMinute},
        {"same text", "u", std::string(kInForce), 30 * kMinute, "1.2", false, 30 * kMinute},
        {"same text, short expiry", "u", std::string(kInForce), 1 * kMinute, "1.2", false, 5 * kMinute},
        {"same text, no record", "u", std::string(kInForce), std::nullopt, "1.2", false, 5 * kMinute},
        {"newer", "u", newer, 30 * kMinute, "1.2", true, 30 * kMinute},
        {"newer, short expiry", "u", newer, 2 * kMinute, "1.2", true, 5 * kMinute},
        {"same stamp", "u", R"({"updated":"2025-06-01T00:00:00Z","stats":["b"]})", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"older", "u", R"({"updated":"2025-01-01T00:00:00Z"})", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"no stamp", "u", R"({"stats":["b"]})", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"not an object", "u", "[1,2]", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"not JSON", "u", "{oops", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"value of the wrong kind", "u", R"({"updated":"2025-07-01T00:00:00Z","stats":"a"})", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"minimum equal to the app", "u", R"({"updated":"2025-07-01T00:00:00Z","minimum-version":"1.2"})", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"minimum below the app", "u", R"({"updated":"2025-07-01T00:00:00Z","minimum-version":"1.1.9"})", 30 * kMinute, "1.2", true, 30 * kMinute},
        {"app 1.2 below minimum 1.2.0", "u", R"({"updated":"2025-07-01T00:00:00Z","minimum-version":"1.2.0"})", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"maximum equal to the app", "u", R"({"updated":"2025-07-01T00:00:00Z","maximum-version":"1.2"})", 30 * kMinute, "1.2", false, 60 * kMinute},
        {"maximum above the app", "u", R"({"updated":"2025-07-01T00:00:00Z","maximum-version":"1.2.1"})", 30 * kMinute, "1.2", true, 30 * kMinute},
        {"app version unreadable", "u", newer, 30 * kMinute, "dev-build", false, 60 * kMinute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallInForce();
        // An accepted case leaves its replacement here, which would make the next rejected case
        // look accepted.
        MissionsSystem::nextConfig.reset();
        uri = c.uri;
        text = c.text;
        expiryFromNow = c.cacheExpiry;
        appVersion = c.appVersion;
        MissionsSystem::DownloadMissionsConfig();
        EXPECT_FALSE(MissionsSystem::patching);
        EXPECT_EQ(MissionsSystem::nextConfig != nullptr, c.accepted);
        EXPECT_EQ(ExpiresFromNow(), c.expires);
        EXPECT_EQ(MissionsSystem::config_->rawJson, std::optional<std::string>(kInForce));  // the one in force stays
    }
}

TEST_F(MissionsPatch, CheckIsDueOnlyAfterItsExpiry) {
    InstallInForce();
    EXPECT_FALSE(MissionsSystem::patchExpired());  // never checked
    holdMaster = true;
    MissionsSystem::DownloadMissionsConfig();
    EXPECT_TRUE(MissionsSystem::patching);
    EXPECT_FALSE(MissionsSystem::patchExpired());
    uri.reset();
    // A null master configuration ends the held check as a failure, hence the 60 minutes.
    heldMaster(nullptr);
    EXPECT_FALSE(MissionsSystem::patching);
    EXPECT_EQ(ExpiresFromNow(), 60 * kMinute);
    // 3600 seconds lands exactly on the expiry, which is not yet due; the comparison is strict, so
    // one more second is needed.
    engine_.AdvanceUtc(3600);
    EXPECT_FALSE(MissionsSystem::patchExpired());  // not later yet
    engine_.AdvanceUtc(1);
    EXPECT_TRUE(MissionsSystem::patchExpired());
}

TEST_F(MissionsPatch, EngineChecksAtCreationAndSwapsTheReplacementIn) {
    text = R"({"updated":"2025-07-01T00:00:00Z","stats":["fresh"]})";
    Create(kInForce);
    EXPECT_EQ(masterAsks, 1);
    EXPECT_EQ(fetched, std::vector<std::string>{*uri});
    ASSERT_TRUE(MissionsSystem::nextConfig);
    int changed = 0;
    MissionsSystem::onChangedMissionsConfig = [&] { ++changed; };
    // The swap can happen on this first frame because the queued "logged_in" change is not due
    // until 4 seconds after creation.
    engine_.Step(1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(MissionsSystem::config_->stats_, std::vector<std::string>{"fresh"});
    EXPECT_EQ(MissionsSystem::shippedStats, std::vector<std::string>{"a"});  // never replaced
    // Due again 30 minutes later (the cache's expiry); now the text matches the one in force.
    engine_.AdvanceUtc(30 * 60 + 1);
    // The clock jump makes both the queued change and the check due, so two frames are needed.
    engine_.Step(2);  // the first frame applies "logged_in"; the check waits for a quiet one
    EXPECT_EQ(masterAsks, 2);
    EXPECT_FALSE(MissionsSystem::nextConfig);
}
