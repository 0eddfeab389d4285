// The packaged translation tables: every language holds every English key with the same
// placeholders, tags and line breaks, every text formats with what its callers pass, and
// "ValidLanguages" names exactly the languages that ship.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/composite_format.h"
#include "foundation/global.h"
#include "foundation/translation.h"
#include "locale_env.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/text_layout.h"
#include "translation_support.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const fs::path kAssets = TR_ASSET_DIR;

// Every folder that holds an English table.
std::vector<fs::path> TableFolders() {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(kAssets)) {
        // The English file marks a folder as a table folder, so a folder holding only other
        // languages is not visited. "/Translation" may stand anywhere in the path, which lets
        // subfolders such as Translation/Online count too.
        if (entry.path().filename() == "en.json" && entry.path().string().find("/Translation") != std::string::npos) {
            out.push_back(entry.path().parent_path());
        }
    }
    // Directory iteration has no fixed order; sorting keeps the order of failures the same from
    // run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// Bytes are read unchanged, so line breaks are not converted. A file that cannot be opened reads
// as empty text, which the non-throwing parses below turn into a value that is not an object.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sorted tokens of `text` that match `pattern`.
std::vector<std::string> Tokens(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        out.push_back(it->str());
    }
    // Sorting lets a translation reorder its tokens but not drop, add or repeat one: "{1} of {0}"
    // and "{0}: {1}" both give "{0}", "{1}", while "{0} {0}" does not match "{0}".
    std::sort(out.begin(), out.end());
    return out;
}

// The match includes the format part, so "{0:N1}" and "{0}" are different tokens and a translation
// must keep the number format as well as the index.
const std::regex kPlaceholder(R"(\{[^{}]*\})");
// Opening and closing tags are separate tokens and a value after "=" belongs to the token, so a
// translation that changes the value of a color tag fails the comparison.
const std::regex kTag(R"(</?(b|i|color|size|material)(=[^<>]*)?>)");

// The languages come from the list in Translation itself, so adding a code there makes these tests
// demand a table for it in each folder.
std::vector<std::string> Shipped() {
    std::vector<std::string> out;
    for (const char* code : Translation::LANGUAGE_CODES) out.emplace_back(code);
    return out;
}

// The arguments the game's callers pass to the texts they format; every other text is shown
// as it stands (formatted with no arguments).
const std::map<std::string, std::vector<FormatArg>> kCallerArgs = {
    {"common.version", {"1.4.0"}},
    {"mainscreen.skipahead", {"1.5K"}},
    {"mainscreen.skipahead.2", {"1.5K"}},
    {"upgrades.rewardamount", {250}},
    {"offerwall.enjoying.1", {"Tumbo Rocket"}},
    {"offerwall.enjoying.2", {"Tumbo Rocket"}},
    {"offerwall.upgrade.available.desc", {"fuel"}},
};

class GameGlobal : public Global {
public:
    // Names the additional tables under the common folder. They count as empty while no such
    // object exists, so it has to be created before the first lookup.
    std::optional<std::vector<std::string>> GetAdditionalCommonTranslationFiles() override {
        return std::vector<std::string>{"Online", "Leaderboards", "Shared", "Versions"};
    }
};

}  // namespace

TEST(PackagedTranslations, EveryLanguageHoldsEveryEnglishKeyWithTheSamePlaceholders) {
    const auto folders = TableFolders();
    // With no folders the loops would check nothing and the test would pass.
    ASSERT_FALSE(folders.empty());
    for (const fs::path& folder : folders) {
        // This parse throws on malformed English, since nothing can be compared without it. The
        // translated tables are parsed with exceptions off, so that a broken one is reported with
        // its file name.
        const Json english = Json::parse(ReadFile(folder / "en.json"));
        ASSERT_TRUE(english.is_object()) << folder;
        for (const std::string& code : Shipped()) {
            const fs::path file = folder / (code + ".json");
            const std::string where = file.lexically_relative(kAssets).string();
            ASSERT_TRUE(fs::exists(file)) << where;
            const Json table = Json::parse(ReadFile(file), nullptr, false);
            ASSERT_TRUE(table.is_object()) << where << " is not a JSON object";
            for (const auto& [key, text] : english.items()) {
                // This must stay an assertion ahead of the lookup: table is const, and operator[]
                // on a const JSON object requires the key to exist. The expectations further down
                // only record a failure and let the loop go on.
                ASSERT_TRUE(table.contains(key)) << where << " lacks " << key << " (tools/translation_status.py --todo lists every text left)";
                ASSERT_TRUE(table[key].is_string()) << where << ": " << key;
                const std::string en = text.get<std::string>();
                const std::string tr = table[key].get<std::string>();
                EXPECT_FALSE(tr.empty()) << where << ": " << key;
                EXPECT_EQ(Tokens(tr, kPlaceholder), Tokens(en, kPlaceholder)) << where << ": " << key;
                EXPECT_EQ(Tokens(tr, kTag), Tokens(en, kTag)) << where << ": " << key;
                // The parser has already turned each \n escape into a real line break, so this
                // counts the breaks a player would see.
                EXPECT_EQ(std::count(tr.begin(), tr.end(), '\n'), std::count(en.begin(), en.end(), '\n'))
                    << where << ": " << key;
            }
            // The loop above finds keys the translation lacks, this one finds keys it has in
            // excess; together they require equal key sets.
            for (const auto& [key, text] : table.items()) {
                EXPECT_TRUE(english.contains(key)) << where << " has " << key << ", which English lacks";
            }
        }
    }
}

TEST(PackagedTranslations, EveryTextFormatsWithTheArgumentsItsCallersPass) {
    for (const fs::path& folder : TableFolders()) {
        for (const std::string& code : Shipped()) {
            const fs::path file = folder / (code + ".json");
            const Json table = Json::parse(ReadFile(file), nullptr, false);
            if (!table.is_object()) continue;  // reported by the test above
            const NumberCulture& culture = NumberCulture::Invariant();  // separators never make a text malformed
            for (const auto& [key, text] : table.items()) {
                if (!text.is_string()) continue;
                const auto args = kCallerArgs.find(key);
                const std::vector<FormatArg> none;
                const std::vector<FormatArg>& given = args == kCallerArgs.end() ? none : args->second;
                // Starts as true so that a Format call that left the flag unwritten would fail the
                // expectation.
                bool malformed = true;
                const std::string out = CompositeFormat::Format(text.get<std::string>(), given, culture, &malformed);
                EXPECT_FALSE(malformed) << code << ": " << key << " = " << text;
                if (args != kCallerArgs.end()) {
                    // Catches a text that formats cleanly but shows no value, for example one
                    // without a placeholder in English and translation alike, which the token
                    // comparison accepts. Only the first argument is looked for, and each entry of
                    // kCallerArgs has just one.
                    EXPECT_NE(out.find(given[0].ToText("", culture)), std::string::npos) << code << ": " << key;
                }
            }
        }
    }
}

TEST(PackagedTranslations, TheFontsShowEveryCharacterOfEveryText) {
    using namespace platform::ui;
    for (const fs::path& folder : TableFolders()) {
        for (const std::string& code : Shipped()) {
            const Json table = Json::parse(ReadFile(folder / (code + ".json")), nullptr, false);
            if (!table.is_object()) continue;  // reported above
            // The layout language is static state, so it is set before any text of this table is
            // laid out and put back to English after the loops.
            TextLayout::SetLanguage(code);
            for (const auto& [key, text] : table.items()) {
                if (!text.is_string()) continue;
                // Both styles are tried because a character can have a glyph in one and lack it in
                // the other.
                for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
                    TextSettings settings;
                    settings.style = style;
                    // Overflow in both directions keeps the small 100 by 100 box from wrapping or
                    // cutting the text.
                    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
                    settings.verticalOverflow = VerticalWrapMode::Overflow;
                    const auto layout = TextLayout::Layout(text.get<std::string>(), settings, platform::Rect(0, 0, 100, 100));
                    EXPECT_EQ(layout.missingGlyphs, 0) << code << ": " << key << " = " << text;
                }
            }
        }
    }
    TextLayout::SetLanguage("en");
}

TEST(PackagedTranslations, ValidLanguagesNamesExactlyTheShippedLanguages) {
    ASSERT_TRUE(fs::exists(kAssets / "ValidLanguages.txt"));
    std::string list = ReadFile(kAssets / "ValidLanguages.txt");
    // Without this the last entry would keep the line break, as in "de\n", and match no file name.
    if (!list.empty() && list.back() == '\n') list.pop_back();
    std::set<std::string> valid;
    std::stringstream in(list);
    // Entries are split at commas and not trimmed: "en, de" gives "en" and " de", and the second
    // then fails the comparison below.
    for (std::string code; std::getline(in, code, ',');) {
        // The set would silently swallow a repeated code, so the result of the insertion is
        // checked.
        EXPECT_TRUE(valid.insert(code).second) << "listed twice: '" << code << "'";
    }
    std::set<std::string> shipped;
    for (const auto& entry : fs::directory_iterator(kAssets / "TumboRocket" / "Translation")) {
        if (entry.path().extension() == ".json") shipped.insert(entry.path().stem().string());
    }
    // The list is compared with the files here and with the codes in Translation below, so all
    // three have to change together when a language is added or removed.
    EXPECT_EQ(valid, shipped);
    const auto all = Shipped();
    EXPECT_EQ(valid, std::set<std::string>(all.begin(), all.end()));
}

// The packaged tables reached through the localisation, as a device in each language sees them.
TEST(PackagedTranslations, EachDeviceLanguageGetsItsPackagedTable) {
    struct Case {
        const char* lang;
        const char* code;
        const char* play;     // "mainscreen.play", from the game's folder
        const char* yes;      // "popup.yes", from the common folder
    };
    // The cases include languages that do not map to their own name: pt_BR takes pt-PT, nb_NO
    // takes "no", de_AT takes "de", and tr_TR, which is not offered, falls back to English.
    const Case cases[] = {
        {"ja_JP.UTF-8", "ja", "プレイ", "はい"},         {"th_TH.UTF-8", "th", "เล่น", "ใช่"},
        {"pt_BR.UTF-8", "pt-PT", "Jogar", "Sim"},        {"zh_TW.UTF-8", "zh-TW", "開始", "是"},
        {"zh_CN.UTF-8", "zh-CN", "开始", "是"},          {"nb_NO.UTF-8", "no", "Spill", "Ja"},
        {"tr_TR.UTF-8", "en", "Play", "Yes"},            {"de_AT.UTF-8", "de", "Spielen", "Ja"},
        {"fr_FR.UTF-8", "fr", "Jouer", "Oui"},           {"cs_CZ.UTF-8", "cs", "Hrát", "Ano"},
    };
    platform::testing::TestEngine t;
    LocaleEnv env("en_US.UTF-8");
    Global::ResetStaticsForTests();
    t->CreateObject("Global")->AddComponent<GameGlobal>();
    for (const Case& c : cases) {
        env.Set(c.lang);
        // The language and tables are kept between lookups, so each case resets them after
        // changing the locale. The configuration source then answers null at once, leaving only
        // the packaged tables to read.
        Translation::ResetForTests();
        Translation::SetPatchSourcesForTests(TranslationFixture::NoConfig(), {});
        EXPECT_EQ(Translation::Language(), c.code) << c.lang;
        EXPECT_EQ(Translation::Get("mainscreen.play"), c.play) << c.lang;
        EXPECT_EQ(Translation::Get("popup.yes"), c.yes) << c.lang;
        // Has does not ask the English table, so the key must be in the language's own tables; Get
        // could hide a gap through the fallback.
        EXPECT_TRUE(Translation::Has("onlinereplays.Unknown")) << c.lang;
        // Numbers in the language's separators (some are no-break spaces) have glyphs too.
        const std::string number = CompositeFormat::Format("{0:N2}", {1234567.5}, Translation::CultureInfo());
        // French, for example, groups digits with U+202F, a narrow no-break space that no table
        // text need contain, so the check over the tables could miss it.
        EXPECT_EQ(platform::ui::TextLayout::Layout(number, {}, platform::Rect(0, 0, 500, 100)).missingGlyphs, 0) << number;
    }
    // Translation and Global hold static state that outlives this test, so it is cleared for the
    // next one.
    Translation::ResetForTests();
    Translation::SetPatchSourcesForTests({}, {});
    Global::ResetStaticsForTests();
}
