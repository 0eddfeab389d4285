#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/translation.h"
#include "platform/core/log.h"
#include "translation_support.h"

using platform::LogCapture;

namespace {

class GameGlobal : public Global {
public:
    std::optional<std::vector<std::string>> GetAdditionalCommonTranslationFiles() override {
        return std::vector<std::string>{"Online", "Shared"};
    }
    std::optional<std::vector<std::string>> GetAdditionalTranslationFiles() override {
        return std::vector<std::string>{"Extra"};
    }
};

using TranslationLanguage = TranslationFixture;
using TranslationTables = TranslationFixture;
using TranslationFormat = TranslationFixture;
struct TranslationPatch : TranslationFixture {
    // The due time was set between `before` and now, `wait` after the moment it was set.
    void ExpectDue(std::int64_t before, std::int64_t wait) {
        EXPECT_GT(Translation::patchContentExpires, before + wait - 1);
        EXPECT_LE(Translation::patchContentExpires, t.utcMicros() + wait);
    }
};

}  // namespace

TEST_F(TranslationLanguage, DeviceLanguageLimitedToTheValidLanguages) {
    struct Case {
        const char* lang;
        std::optional<std::string> valid;
        const char* expected;
    };
    for (const Case& c : {
             Case{"pt_BR.UTF-8", std::nullopt, "pt-PT"},  // any Portuguese
             Case{"tr_TR.UTF-8", std::nullopt, "en"},     // not offered
             Case{"zh_CN.UTF-8", std::nullopt, "zh-CN"},
             Case{"zh_TW", std::nullopt, "zh-TW"},
             Case{"zh", std::nullopt, "en"},              // Chinese without a script
             Case{"nb_NO", std::nullopt, "no"},
             Case{"C", std::nullopt, "en"},
             Case{"de_DE", std::string("en,fr"), "en"},
             Case{"de_DE", std::string("en, de"), "en"},  // the entry is " de"
             Case{"de_DE", std::string("en,de"), "de"},
             Case{"de_DE", std::string("en,de\n"), "de"},  // the file's final line break is not an entry
             Case{"fr_FR", std::string(""), "en"},
         }) {
        if (c.valid) {
            Write("ValidLanguages.txt", *c.valid);
        } else {
            Remove("ValidLanguages.txt");
        }
        Device(c.lang);
        EXPECT_EQ(Translation::Language(), c.expected) << c.lang << " / " << c.valid.value_or("(all)");
        EXPECT_EQ(Translation::isEnglish(), std::string(c.expected) == "en");
    }
    Remove("ValidLanguages.txt");
    Device("de_DE");
    EXPECT_EQ(Translation::CultureInfo().name, "de-DE");
    EXPECT_EQ(Translation::CultureInfo().decimalSeparator, ",");
}

TEST_F(TranslationTables, LaterTablesWinAndEnglishStandsBehind) {
    Write("Common/Translation/fr.json", R"({"a": "common", "b": "common", "c": "common", "d": 5})");
    Write("Game/Translation/fr.json", R"({"b": "root", "c": "root"})");
    Write("Common/Translation/Online/fr.json", R"({"c": "online"})");
    Write("Game/Translation/Extra/fr.json", R"({"e": "extra"})");  // "Shared" has no table: skipped
    Write("Common/Translation/en.json", R"({"only.en": "English", "a": "en-a", "d": "en-d"})");
    t->CreateObject("Global")->AddComponent<GameGlobal>();
    Device("fr_FR.UTF-8");

    EXPECT_EQ(Translation::Get("a"), "common");
    EXPECT_EQ(Translation::Get("b"), "root");
    EXPECT_EQ(Translation::Get("c"), "online");
    EXPECT_EQ(Translation::Get("e"), "extra");
    EXPECT_EQ(Translation::Get("d"), "");  // a member that is not a text: no text, no fallback
    EXPECT_EQ(Translation::Get("only.en"), "English");
    EXPECT_EQ(Translation::Get("nowhere"), "nowhere");
    EXPECT_EQ(Translation::Get("A"), "A");  // keys are case-sensitive
    EXPECT_TRUE(Translation::Has("a"));
    EXPECT_FALSE(Translation::Has("only.en"));  // the English table is not asked

    // Without the application object the additional tables count as empty.
    Global::ResetStaticsForTests();
    Device("fr_FR.UTF-8");
    EXPECT_EQ(Translation::Get("c"), "root");
    EXPECT_EQ(Translation::Get("e"), "e");

    // An English device has no fallback behind its own table.
    Device("en_GB.UTF-8");
    EXPECT_EQ(Translation::Get("only.en"), "English");
    EXPECT_EQ(Translation::Get("b"), "b");
}

TEST_F(TranslationTables, MissingAndMalformedTablesAreSkipped) {
    Write("Game/Translation/fr.json", R"({"b": "root"})");
    Device("fr_FR");
    EXPECT_EQ(Translation::Get("b"), "root");  // no common table: the root's becomes the table

    Write("Common/Translation/fr.json", "[\"not\", \"an\", \"object\"]");
    LogCapture log;
    Device("fr_FR");
    EXPECT_EQ(Translation::Get("b"), "root");
    EXPECT_TRUE(log.Contains("\"Common/Translation/fr\" is not a JSON object"));

    Remove("Game/Translation/fr.json");
    Device("fr_FR");
    EXPECT_EQ(Translation::Get("b"), "b");  // no table at all: keys answer themselves
    EXPECT_FALSE(Translation::Has("b"));
}

TEST_F(TranslationTables, ATableLargerThan4MiBIsSkipped) {
    Write("Game/Translation/fr.json", R"({"b": "root"})");
    const std::string pad(Translation::kMaxTableBytes, ' ');
    Write("Common/Translation/fr.json", R"({"b": "common")" + pad + "}");
    LogCapture log;
    Device("fr_FR");
    EXPECT_EQ(Translation::Get("b"), "root");
    EXPECT_TRUE(log.Contains("Common/Translation/fr")) << "the refusal names the table";
}

TEST_F(TranslationTables, StrResolvesOnlyPrefixedKeys) {
    Write("Common/Translation/en.json", R"({"popup.yes": "Yes"})");
    EXPECT_EQ(Translation::Str("t9n:popup.yes"), "Yes");
    EXPECT_EQ(Translation::Str("popup.yes"), "popup.yes");
    EXPECT_EQ(Translation::Str("T9N:popup.yes"), "T9N:popup.yes");
    EXPECT_EQ(Translation::Str(""), "");
    EXPECT_EQ(Translation::Str(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(Translation::Str("t9n:"), "");
}

TEST_F(TranslationFormat, FillsUnderTheCultureAndNeverThrowsOnAMalformedText) {
    Write("Common/Translation/fr.json", R"({
        "common.version": "Version {0}",
        "score": "{0:N1} points",
        "broken": "{0} sur {1} {",
        "wild": "{9} {0:D3} }{ {-1} {0,-9999999999}"
    })");
    Device("fr_FR.UTF-8");
    EXPECT_EQ(Translation::Format("common.version", "1.2.3"), "Version 1.2.3");
    EXPECT_EQ(Translation::Format("score", 1234.5), "1\xE2\x80\xAF" "234,5 points");

    LogCapture log;
    EXPECT_EQ(Translation::Format("broken", 3), "3 sur {1} {");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("\"broken\""));
    EXPECT_NO_THROW(Translation::Format("wild", 7));
    EXPECT_EQ(Translation::Format("wild"), "{9} {0:D3} }{ {-1} {0,-9999999999}");
    // A missing key formats the key itself.
    EXPECT_EQ(Translation::Format("no.{0}.key", 1), "no.1.key");
}

TEST_F(TranslationPatch, TablesMergeInListOrderWhateverOrderTheyArrive) {
    Write("Common/Translation/fr.json", R"({"b": "packaged", "x": "packaged", "same": "kept"})");
    Write("Common/Translation/en.json", R"({"x": "english"})");
    Write("Patch/list.json", R"({"Tables": ["res:Patch/one", "", 5, "res:Patch/two"]})");
    Write("Patch/one/fr.json", R"({"b": "one", "x": "one", "same": "kept"})");
    Write("Patch/two/fr.json", R"({"x": "two", "fmt": "{0} {7} {0:N99999} {"})");
    auto address = std::make_shared<std::string>("res:Patch/list");
    // Tables are held back and answered by the test; the list comes at once.
    std::vector<std::pair<std::string, std::function<void(std::optional<std::string>)>>> held;
    Translation::SetPatchSourcesForTests(
        PatchConfig(address), [&held](const std::string& a, std::function<void(std::optional<std::string>)> done) {
            if (a.size() > 5 && a.compare(a.size() - 5, 5, ".json") == 0) {
                held.emplace_back(a, std::move(done));
            } else {
                done(platform::Resources::LoadText(a.substr(4)));
            }
        });
    int updates = 0;
    Device("fr_FR");
    Translation::onUpdateTranslationTable.Add([&updates] { updates++; });

    EXPECT_EQ(Translation::Get("x"), "packaged");
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].first, "res:Patch/one/fr.json");
    EXPECT_EQ(held[1].first, "res:Patch/two/fr.json");
    EXPECT_TRUE(Translation::patching);
    held[1].second(platform::Resources::LoadText("Patch/two/fr.json"));
    EXPECT_EQ(updates, 0);  // waits for the last table
    held[0].second(platform::Resources::LoadText("Patch/one/fr.json"));
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(Translation::patching);
    EXPECT_EQ(Translation::Get("x"), "two");
    EXPECT_EQ(Translation::Get("b"), "one");
    // A format text from outside never throws nor reads past its arguments.
    EXPECT_EQ(Translation::Format("fmt", 1), "1 {7} 1,000000000000000000000000000000 {");
    // No cache entry for the list: due again 5 minutes later.
    EXPECT_EQ(Translation::patchContentExpires, t.utcMicros() + 5 * kMinute);

    // The same tables again change nothing: no event.
    held.clear();
    t.AdvanceUtc(5 * 60 + 1);
    Translation::Get("x");
    ASSERT_EQ(held.size(), 2u);
    for (auto& [a, done] : held) done(platform::Resources::LoadText(a.substr(4)));
    EXPECT_EQ(updates, 1);
}

TEST_F(TranslationPatch, DueTimesAfterEachKindOfEnd) {
    Write("Common/Translation/en.json", R"({"a": "packaged"})");
    auto address = std::make_shared<std::string>();
    Translation::SetPatchSourcesForTests(PatchConfig(address), {});
    int updates = 0;

    // No configuration: an hour.
    Device("en_US");
    Translation::onUpdateTranslationTable.Add([&updates] { updates++; });
    EXPECT_EQ(Translation::Get("a"), "packaged");
    EXPECT_EQ(Translation::patchContentExpires, t.utcMicros() + 60 * kMinute);
    EXPECT_FALSE(Translation::patchExpired());

    // A list that is not a table list: an hour. Packaged patch lists go through the cache's "res:".
    *address = "res:Patch/list";
    Write("Patch/list.json", R"({"Tables": "res:Patch/one"})");
    t.AdvanceUtc(3601);
    EXPECT_TRUE(Translation::patchExpired());
    std::int64_t before = t.utcMicros();
    Translation::Get("a");
    t.Step(2);  // packaged texts arrive in a later frame; the clock moves with the frames
    ExpectDue(before, 60 * kMinute);

    // An empty list ends at once; due at the list's expiry, at least 5 minutes.
    Write("Patch/list.json", R"({"Tables": []})");
    t.AdvanceUtc(3601);
    before = t.utcMicros();
    Translation::Get("a");
    t.Step(2);
    EXPECT_FALSE(Translation::patching);
    ExpectDue(before, 5 * kMinute);

    // A list whose tables are missing or malformed merges nothing.
    Write("Patch/list.json", R"({"Tables": ["res:Patch/none", "res:Patch/bad"]})");
    Write("Patch/bad/en.json", "{not json");
    t.AdvanceUtc(301);
    Translation::Get("a");
    t.Step(4);
    EXPECT_FALSE(Translation::patching);
    EXPECT_EQ(Translation::Get("a"), "packaged");

    // A missing list: an hour.
    Remove("Patch/list.json");
    t.AdvanceUtc(301);
    before = t.utcMicros();
    Translation::Get("a");
    t.Step(2);
    ExpectDue(before, 60 * kMinute);
    EXPECT_EQ(updates, 0);
}

TEST(TranslationPackaged, TheShippedEnglishTablesHoldTheGameKeys) {
    platform::testing::TestEngine t;
    LocaleEnv env("en_US.UTF-8");
    Global::ResetStaticsForTests();
    Translation::ResetForTests();
    Translation::SetPatchSourcesForTests(TranslationFixture::NoConfig(), {});
    t->CreateObject("Global")->AddComponent<GameGlobal>();
    EXPECT_EQ(Translation::Language(), "en");
    for (const char* key : {"updatenag.title", "updatenag.desc", "common.version", "popup.yes", "gameover.crash",
                            "upgrades.fuel", "onlinereplays.OlderVersion"}) {
        EXPECT_TRUE(Translation::Has(key)) << key;
    }
    EXPECT_EQ(Translation::Format("common.version", "1.4.0"), "Version 1.4.0");
    Translation::ResetForTests();
    Translation::SetPatchSourcesForTests({}, {});
    Global::ResetStaticsForTests();
}
