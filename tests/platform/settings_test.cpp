/*
 * Checks Settings, which answers typed values from a JSON object, lets environment variables
 * override them, and falls back to a default when a value is absent or cannot be converted. A key
 * is looked up in the environment under the name that EnvironmentName gives it. The tests supply
 * that environment from a map, so variables set on the machine cannot change the results. A load
 * that fails must log one line and leave the values already held untouched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/core/log.h"
#include "platform/settings/settings.h"
#include "platform/testing/temp_folder.h"

using platform::LogCapture;
using platform::Settings;

namespace {

// The lookup captures its own copy of the map, because the returned Settings outlives the
// parameter. nullopt means the variable is not set, which differs from one set to an empty string.
Settings WithEnvironment(std::map<std::string, std::string> env) {
    Settings s;
    s.SetEnvironment([env](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    });
    return s;
}

}  // namespace

TEST(Settings, ReadsTypedValuesFromTheFile) {
    platform::testing::TempFolder dir;
    std::ofstream(dir.File("s.json")) << R"({"host": "https://a.example", "retries": 3, "ratio": 0.25,
        "enabled": true, "big": 5000000000, "nested": {"x": 1}})";
    Settings s = WithEnvironment({});
    LogCapture log;
    ASSERT_TRUE(s.LoadFile(dir.File("s.json")));
    EXPECT_TRUE(log.Contains("'nested'"));  // skipped with one line

    EXPECT_EQ(s.GetString("host"), "https://a.example");
    EXPECT_EQ(s.GetInt("retries"), 3);
    // Too large for 32 bits, so it must be held in a 64-bit integer.
    EXPECT_EQ(s.GetInt("big"), 5000000000LL);
    EXPECT_DOUBLE_EQ(s.GetFloat("ratio"), 0.25);
    EXPECT_TRUE(s.GetBool("enabled"));
    EXPECT_FALSE(s.Has("nested"));
    EXPECT_EQ(s.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(s.GetInt("missing", 7), 7);
    // Keys keep the document's order, and the skipped object is not among them.
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"host", "retries", "ratio", "enabled", "big"}));
}

TEST(Settings, EnvironmentOverridesTheFile) {
    Settings s = WithEnvironment({{"TR_CONFIG_HOST", "http://127.0.0.1:8080"}, {"TR_ONLY_IN_ENV", "1"},
                                  {"TR_RETRIES", "9"}});
    ASSERT_TRUE(s.LoadText(R"({"config_host": "https://config.invalid", "retries": 3})"));
    EXPECT_EQ(s.GetString("config_host"), "http://127.0.0.1:8080");
    // Environment values are text, so "9" is converted here and wins over the number 3 from the
    // file.
    EXPECT_EQ(s.GetInt("retries"), 9);
    // A key needs no entry in the file to count as present.
    EXPECT_TRUE(s.Has("only_in_env"));
    EXPECT_TRUE(s.GetBool("only_in_env"));
}

TEST(Settings, EnvironmentNameRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"config_host", "TR_CONFIG_HOST"},
        {"store_url", "TR_STORE_URL"},
        {"ads-sdk.key", "TR_ADS_SDK_KEY"},
        {"Product_Name", "TR_PRODUCT_NAME"},
    };
    // Letters become upper case, '-' and '.' become '_', and "TR_" goes in front: "ads-sdk.key"
    // gives "TR_ADS_SDK_KEY".
    for (auto [key, env] : cases) EXPECT_EQ(Settings::EnvironmentName(key), env) << key;
}

TEST(Settings, ValuesOfTheWrongTypeGiveTheDefaultAndSecretsStayOutOfTheLog) {
    Settings s = WithEnvironment({{"TR_HMAC_SECRET", "s3cr3t-value"}});
    s.LoadText(R"({"count": "twelve", "flag": "maybe", "ratio": "1,5"})");
    LogCapture log;
    EXPECT_EQ(s.GetInt("count", 4), 4);
    EXPECT_FALSE(s.GetBool("flag", false));
    EXPECT_DOUBLE_EQ(s.GetFloat("ratio", 2.0), 2.0);  // no locale decimal comma
    EXPECT_EQ(s.GetInt("hmac_secret", 1), 1);
    // One line for each of the four failed conversions. The secret's failure is logged as well,
    // but without its value.
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(log.Contains("'twelve'"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;

    EXPECT_EQ(s.Describe("hmac_secret"), "hmac_secret=<secret>");
    EXPECT_EQ(s.Describe("count"), "count=twelve");
    EXPECT_EQ(s.Describe("nothing"), "nothing=<unset>");
    for (const char* key : {"ads_sdk_key", "api_password", "auth_token", "HMAC_SECRET"}) {
        EXPECT_TRUE(Settings::IsSecret(key)) << key;
    }
    EXPECT_FALSE(Settings::IsSecret("store_url"));
    // Contains "key" only as part of a longer word, unlike "ads_sdk_key", where it stands alone
    // after an underscore.
    EXPECT_FALSE(Settings::IsSecret("keyboard"));
}

TEST(Settings, MalformedOrMissingFileKeepsWhatIsHeld) {
    Settings s = WithEnvironment({});
    s.LoadText(R"({"a": "kept"})");
    LogCapture log;
    EXPECT_FALSE(s.LoadText("{ not json"));
    // Valid JSON, but settings must be an object at the top level.
    EXPECT_FALSE(s.LoadText("[1, 2]"));
    EXPECT_FALSE(s.LoadFile("/nonexistent/Settings.json"));
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(s.GetString("a"), "kept");
}

TEST(Settings, AFileLargerThan4MiBIsRefusedAndKeepsWhatIsHeld) {
    platform::testing::TempFolder dir;
    // The padding alone is as long as the limit, so the text around it takes the file over. The
    // JSON is well formed, which leaves size as the only reason to refuse it.
    std::ofstream(dir.File("s.json")) << R"({"a": "from the file", "pad": ")"
                                      << std::string(Settings::kMaxFileBytes, 'x') << R"("})";
    Settings s = WithEnvironment({});
    s.Set("a", "kept");
    LogCapture log;
    EXPECT_FALSE(s.LoadFile(dir.File("s.json")));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(s.GetString("a"), "kept");
}

TEST(Settings, PackagedFileHoldsTheGameIdentity) {
    // With an empty environment, a variable cannot stand in for a key the packaged file lacks.
    Settings s = WithEnvironment({});
    ASSERT_TRUE(s.LoadFile(std::string(TR_ASSET_DIR) + "/Settings.json"));
    EXPECT_EQ(s.GetString("product_name"), "Tumbo Rocket");
    EXPECT_FALSE(s.GetString("app_version").empty());
    EXPECT_TRUE(s.Has("store_url"));
    EXPECT_TRUE(s.Has("config_host"));
}
