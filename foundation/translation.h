// Translation: translation keys to the visible texts of the current language.
//
// The language is chosen once per process from the device's language, limited to the
// languages the game ships ("ValidLanguages", all 18 codes when that text is absent). The table
// is merged from packaged JSON tables (later ones replace earlier entries):
//   "Common/Translation/<code>", <ResourceRoot>"/Translation/<code>",
//   "Common/Translation/<name>/<code>" for each of Global's additional common tables,
//   <ResourceRoot>"/Translation/<name>/<code>" for each of its additional tables;
// the same set for "en" is the English fallback. A remote patch, named by the master
// configuration's translation patch address and fetched through the "translations" download
// cache, merges further tables over the current language's table and raises
// onUpdateTranslationTable when anything changed.
//
// Look-ups fall back: the current table, then the English table, then the key itself. Nothing
// here raises to a caller. Main thread only.
// Depends on: foundation (Global, composite format, locale), services (CloudConfig,
// DownloadCache), platform (resources, time, log).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/composite_format.h"
#include "foundation/quibix_locale.h"
#include "platform/core/event.h"
#include "services/cloud_config.h"

class DownloadCache;

class Translation {
public:
    // Key to text; a member whose JSON value is not a text is kept with no text.
    using Table = std::map<std::string, std::optional<std::string>, std::less<>>;

    static constexpr std::array<const char*, 18> LANGUAGE_CODES = {
        "en", "cs", "zh-CN", "ja", "fr", "de", "ko", "it", "ru", "zh-TW", "sv", "da", "vi", "id", "th", "es", "no", "pt-PT"};
    static constexpr std::array<SystemLanguage, 18> SYSTEM_LANGUAGES = {
        SystemLanguage::English,    SystemLanguage::Czech,   SystemLanguage::ChineseSimplified,
        SystemLanguage::Japanese,   SystemLanguage::French,  SystemLanguage::German,
        SystemLanguage::Korean,     SystemLanguage::Italian, SystemLanguage::Russian,
        SystemLanguage::ChineseTraditional, SystemLanguage::Swedish, SystemLanguage::Danish,
        SystemLanguage::Vietnamese, SystemLanguage::Indonesian, SystemLanguage::Thai,
        SystemLanguage::Spanish,    SystemLanguage::Norwegian, SystemLanguage::Portuguese};

    // The cache "translations" the patch fetches through (made by the constructor).
    static std::unique_ptr<DownloadCache> cache;
    // Raised when a patch changed the table.
    static platform::Event<> onUpdateTranslationTable;
    // When the patch is due again (UTC microseconds); kNoPatchYet until the first attempt ends.
    static constexpr std::int64_t kNoPatchYet = INT64_MIN;
    // A translation table file larger than this is refused.
    static constexpr std::uintmax_t kMaxTableBytes = 4u << 20;
    static std::int64_t patchContentExpires;
    static bool patching;

    // ---- Interface
    // The singleton, made and filled at first use; an access may start a due patch.
    static Translation& instance();
    static const std::string& Language();
    static bool isEnglish();
    static const NumberCulture& CultureInfo();
    // The text for `key` (a null entry reads as the empty text).
    static std::string Get(std::string_view key);
    // `input` that begins "t9n:" becomes Get of the rest; anything else is answered unchanged.
    static std::string Str(std::string_view input);
    static std::string Str(const char* input) { return input ? Str(std::string_view(input)) : std::string(); }
    // Get(key) as a composite format text ("{0}", "{1}"...) filled with `args` under the
    // language's culture. A placeholder that does not fit the arguments is left as written and
    // logged once per call; nothing raises.
    static std::string Format(std::string_view key, std::span<const FormatArg> args);
    static std::string Format(std::string_view key, std::initializer_list<FormatArg> args) {
        return Format(key, std::span<const FormatArg>(args.begin(), args.size()));
    }
    template <typename... A>
        requires(std::is_constructible_v<FormatArg, A &&> && ...)
    static std::string Format(std::string_view key, A&&... args) {
        const FormatArg list[] = {FormatArg(std::forward<A>(args))..., FormatArg()};
        return Format(key, std::span<const FormatArg>(list, sizeof...(A)));
    }
    // Whether the current language's table holds `key` (the English table is not asked).
    static bool Has(std::string_view key);

    // ---- Steps, public for the tests
    static std::vector<std::string> GetValidLanguages();
    static std::optional<Table> TextAssetToTable(std::string_view path);
    static std::optional<Table> JsonToTable(std::string_view text);
    // Adds or replaces every pair of `newTable` in `oldTable`; whether anything changed.
    static bool UpdateTranslationTable(const Table& newTable, Table& oldTable);
    static bool patchExpired();

    // ---- Instance state
    std::optional<Table> lookupTable;
    std::optional<Table> englishTable;  // not built when the language is English
    std::string _Language;
    NumberCulture _CultureInfo;

    // ---- Tests
    // Drops the singleton and the patch state; answers still in flight are ignored.
    static void ResetForTests();
    using ConfigSource = std::function<void(CloudConfig::Callback)>;
    using TextFetcher =
        std::function<void(const std::string& address, std::function<void(std::optional<std::string>)> done)>;
    // Replaces where the patch asks for the configuration and fetches texts (empty: the real ones).
    static void SetPatchSourcesForTests(ConfigSource config, TextFetcher fetcher);

    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;
    ~Translation();

private:
    Translation();

    void SetupLanguage();
    void BuildTranslationTable();
    std::optional<Table> LoadTranslationTable(const std::string& code) const;
    void ClearTranslationTable();
    static void PatchTranslationTable();
    static NumberCulture CultureFor(std::string_view code);

    static std::unique_ptr<Translation> _instance;
};
