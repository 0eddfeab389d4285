/*
 * Chooses the language from the device, loads its texts from packaged JSON tables and later lays
 * fetched tables over them. The first instance() call builds the tables and starts the first
 * patch; later calls start another once patchContentExpires has passed and `patching` is false. A
 * patch runs through callbacks, from the configuration to a list of table addresses and then to
 * the tables, which are merged when the last one has answered. Look-ups go through instance(), so
 * reading a text can start a patch. The shared state has no lock, so look-ups and callbacks must
 * not overlap on different threads.
 */
#include "foundation/translation.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/global.h"
#include "foundation/strings/quibix_string.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/resources/resources.h"
#include "platform/ui/text_layout.h"
#include "services/download_cache.h"

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kRetryAfterFailure = 3600 * kMicrosPerSecond;  // no list: try again in an hour
constexpr std::int64_t kShortestListLife = 300 * kMicrosPerSecond;    // a fetched list: at least 5 minutes
constexpr std::string_view kKeyPrefix = "t9n:";

// Bumped by ResetForTests, so answers for a dropped singleton are ignored.
int g_generation = 0;
Translation::ConfigSource g_configSource;
Translation::TextFetcher g_fetcher;

std::int64_t Now() { return platform::Time::utcNowMicros(); }

void GetConfig(CloudConfig::Callback done) {
    if (g_configSource) {
        g_configSource(std::move(done));
    } else {
        CloudConfig::GetCurrent(std::move(done));
    }
}

void FetchText(const std::string& address, std::function<void(std::optional<std::string>)> done) {
    if (g_fetcher) {
        g_fetcher(address, std::move(done));
    } else if (Translation::cache) {
        Translation::cache->FetchText(address, std::move(done));
    } else {
        done(std::nullopt);
    }
}

void EndPatch(std::int64_t expires) {
    Translation::patchContentExpires = expires;
    Translation::patching = false;
}

// Shared by the fetch callbacks of one patch. Each list entry has its own slot, so the merge
// follows the order of the list and not the order in which the answers arrive.
struct PatchState {
    int generation = 0;
    std::vector<std::optional<std::string>> slots;
    std::size_t pending = 0;
};

void FinishPatch(const std::shared_ptr<PatchState>& state) {
    Translation::patching = false;
    // The fetched tables are merged in list order first, so the event tells a net change: a
    // later table that puts back what an earlier one replaced changes nothing.
    std::optional<Translation::Table> patch;
    for (const auto& slot : state->slots) {
        if (!slot) continue;
        auto table = Translation::JsonToTable(*slot);
        if (!table) continue;
        if (!patch) {
            patch = std::move(table);
        } else {
            Translation::UpdateTranslationTable(*table, *patch);
        }
    }
    if (!patch) return;
    Translation& translation = Translation::instance();
    bool changed = false;
    if (!translation.lookupTable) {
        changed = !patch->empty();
        translation.lookupTable = std::move(*patch);
    } else {
        changed = Translation::UpdateTranslationTable(*patch, *translation.lookupTable);
    }
    if (changed) Translation::onUpdateTranslationTable.Invoke();
}

void ListArrived(int generation, const std::string& address, std::optional<std::string> text) {
    if (generation != g_generation) return;
    std::int64_t now = Now();
    if (!text || text->empty()) {
        EndPatch(now + kRetryAfterFailure);
        return;
    }
    // The later of two times wins: a cache entry that expires in two minutes still gives five, and
    // one that expires in a day gives a day.
    std::int64_t expires = now + kShortestListLife;
    if (Translation::cache) {
        if (auto info = Translation::cache->GetFileInfo(address, true)) expires = std::max(expires, info->expiry());
    }
    Translation::patchContentExpires = expires;

    // With exceptions off, a parse failure gives a discarded value. The tests below must keep
    // their order, because indexing a value such as a number or a string with "Tables" would
    // throw.
    auto list = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (list.is_discarded() || !list.is_object() || !list.contains("Tables") || !list["Tables"].is_array()) {
        platform::Log("Translation: the patch list at \"" + address + "\" has no \"Tables\" list; no patch.");
        EndPatch(now + kRetryAfterFailure);
        return;
    }
    const auto& tables = list["Tables"];
    auto state = std::make_shared<PatchState>();
    state->generation = generation;
    // Skipped entries get a slot too, so that the index stays the position in the list; their
    // slots stay empty and the merge passes over them.
    state->slots.resize(tables.size());
    std::vector<std::pair<std::size_t, std::string>> fetches;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (!tables[i].is_string()) continue;
        std::string base = tables[i].get<std::string>();
        if (base.empty()) continue;
        // For "de" the address ends in "/de.json". Language() calls instance(), which does not
        // start a second patch here because `patching` is still true.
        fetches.emplace_back(i, base + "/" + Translation::Language() + ".json");
    }
    if (fetches.empty()) {
        Translation::patching = false;
        return;
    }
    // Counted before the first fetch: a fetch may answer at once.
    state->pending = fetches.size();
    for (auto& [slot, tableAddress] : fetches) {
        FetchText(tableAddress, [state, slot = slot](std::optional<std::string> tableText) {
            // Once the count is zero, a further answer is dropped; otherwise the unsigned count
            // would wrap around.
            if (state->generation != g_generation || state->pending == 0) return;
            state->slots[slot] = std::move(tableText);
            if (--state->pending == 0) FinishPatch(state);
        });
    }
}

}  // namespace

std::unique_ptr<Translation> Translation::_instance;
std::unique_ptr<DownloadCache> Translation::cache;
platform::Event<> Translation::onUpdateTranslationTable;
std::int64_t Translation::patchContentExpires = Translation::kNoPatchYet;
bool Translation::patching = false;

// ---------------------------------------------------------------------------------------------
// Construction and the packaged tables

Translation::Translation() {
    // The language comes first because the culture and the text layout are derived from it. The
    // cache must exist before BuildTranslationTable starts the first patch.
    SetupLanguage();
    _CultureInfo = CultureFor(_Language);
    platform::ui::TextLayout::SetLanguage(_Language);  // Han characters in the language's forms
    cache = std::make_unique<DownloadCache>("translations", false, 0, false);
}

Translation::~Translation() = default;

Translation& Translation::instance() {
    if (!_instance) {
        // The singleton is stored before its tables are built: a patch that answers at once calls
        // Language(), and instance() must then find this object instead of creating another.
        _instance.reset(new Translation());
        _instance->BuildTranslationTable();
    }
    if (patchExpired()) PatchTranslationTable();
    return *_instance;
}

void Translation::SetupLanguage() {
    _Language = "en";
    SystemLanguage device = QuibixLocale::GetSystemLanguage();
    auto it = std::find(SYSTEM_LANGUAGES.begin(), SYSTEM_LANGUAGES.end(), device);
    if (it == SYSTEM_LANGUAGES.end()) return;
    // The two arrays run in parallel, so an entry added to one needs its partner at the same
    // position in the other.
    std::string code = LANGUAGE_CODES[static_cast<std::size_t>(it - SYSTEM_LANGUAGES.begin())];
    auto valid = GetValidLanguages();
    if (std::find(valid.begin(), valid.end(), code) != valid.end()) _Language = code;
}

std::vector<std::string> Translation::GetValidLanguages() {
    std::vector<std::string> out;
    std::optional<std::string> text;
    if (platform::Resources::Exists("ValidLanguages")) text = platform::Resources::LoadText("ValidLanguages");
    if (!text) {
        out.assign(LANGUAGE_CODES.begin(), LANGUAGE_CODES.end());
        return out;
    }
    // The file's final line break is not part of the list; every other character counts.
    std::string_view list = *text;
    if (!list.empty() && list.back() == '\n') list.remove_suffix(1);
    if (!list.empty() && list.back() == '\r') list.remove_suffix(1);
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        out.emplace_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// Maps a language code to its number format: 1234.5 is written 1.234,5 for "de" and 1,234.5 for
// "en". The code must match exactly, and an unlisted one gets the en-US format. Separators are
// strings because the no-break spaces take two or three bytes in UTF-8.
NumberCulture Translation::CultureFor(std::string_view code) {
    struct Entry {
        const char* code;
        const char* name;
        const char* decimal;
        const char* group;
    };
    static constexpr const char* kNbsp = "\xC2\xA0";
    static constexpr const char* kNarrowNbsp = "\xE2\x80\xAF";
    static constexpr Entry kCultures[] = {
        {"en", "en-US", ".", ","},    {"cs", "cs-CZ", ",", kNbsp},  {"zh-CN", "zh-CN", ".", ","},
        {"ja", "ja-JP", ".", ","},    {"fr", "fr-FR", ",", kNarrowNbsp}, {"de", "de-DE", ",", "."},
        {"ko", "ko-KR", ".", ","},    {"it", "it-IT", ",", "."},    {"ru", "ru-RU", ",", kNbsp},
        {"zh-TW", "zh-TW", ".", ","}, {"sv", "sv-SE", ",", kNbsp},  {"da", "da-DK", ",", "."},
        {"vi", "vi-VN", ",", "."},    {"id", "id-ID", ",", "."},    {"th", "th-TH", ".", ","},
        {"es", "es-ES", ",", "."},    {"no", "nb-NO", ",", kNbsp},  {"pt-PT", "pt-PT", ",", kNbsp},
    };
    for (const Entry& e : kCultures) {
        if (code == e.code) return NumberCulture{e.name, e.decimal, e.group, "-"};
    }
    return NumberCulture{"en-US", ".", ",", "-"};
}

void Translation::ClearTranslationTable() {
    if (lookupTable) lookupTable->clear();
}

void Translation::BuildTranslationTable() {
    ClearTranslationTable();
    // The packaged table must be in place before the patch starts: a patch that answers at once
    // merges into it, and loading afterwards would overwrite the patched texts.
    lookupTable = LoadTranslationTable(_Language);
    PatchTranslationTable();
    if (_Language != "en") englishTable = LoadTranslationTable("en");
}

// Merges up to four groups of files, each overriding the ones before: the common file, the
// resource root's file, the additional common files and the root's additional files. The result is
// nullopt only when none of them gave a table.
std::optional<Translation::Table> Translation::LoadTranslationTable(const std::string& code) const {
    std::optional<Table> result;
    auto merge = [&result](std::optional<Table> table) {
        if (!table) return;
        if (!result) {
            result = std::move(table);
        } else {
            UpdateTranslationTable(*table, *result);
        }
    };
    std::optional<std::string> root = Global::ResourceRoot();
    merge(TextAssetToTable("Common/Translation/" + code));
    if (root) merge(TextAssetToTable(*root + "/Translation/" + code));
    Global* global = Global::instance.get();
    if (global) {
        if (auto names = global->GetAdditionalCommonTranslationFiles()) {
            for (const auto& name : *names) merge(TextAssetToTable("Common/Translation/" + name + "/" + code));
        }
        if (auto names = global->GetAdditionalTranslationFiles(); names && root) {
            for (const auto& name : *names) merge(TextAssetToTable(*root + "/Translation/" + name + "/" + code));
        }
    }
    return result;
}

std::optional<Translation::Table> Translation::TextAssetToTable(std::string_view path) {
    // A missing file is passed over silently, because LoadTranslationTable tries paths that need
    // not exist; a file that loads but holds no JSON object is logged.
    if (!platform::Resources::Exists(path)) return std::nullopt;
    auto text = platform::Resources::LoadText(path, kMaxTableBytes);
    if (!text) return std::nullopt;
    auto table = JsonToTable(*text);
    if (!table) platform::Log("Translation: \"" + std::string(path) + "\" is not a JSON object of texts; skipped.");
    return table;
}

std::optional<Translation::Table> Translation::JsonToTable(std::string_view text) {
    auto json = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    Table table;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.value().is_string()) {
            table[it.key()] = it.value().get<std::string>();
        } else {
            // A value that is not a string keeps its key without a text. Get then answers with an
            // empty string and does not go on to English.
            table[it.key()] = std::nullopt;
        }
    }
    return table;
}

// Copies the entries of the first table over the second; keys that only the second has stay. The
// result tells whether a text was added or altered, and FinishPatch raises its event only then.
bool Translation::UpdateTranslationTable(const Table& newTable, Table& oldTable) {
    bool changed = false;
    for (const auto& [key, text] : newTable) {
        auto it = oldTable.find(key);
        if (it == oldTable.end()) {
            oldTable.emplace(key, text);
            changed = true;
        } else if (it->second != text) {
            it->second = text;
            changed = true;
        }
    }
    return changed;
}

// ---------------------------------------------------------------------------------------------
// The remote patch

bool Translation::patchExpired() {
    // The first patch is started by BuildTranslationTable and not by the clock, and a patch under
    // way blocks the next.
    if (patchContentExpires == kNoPatchYet || patching) return false;
    return Now() > patchContentExpires;
}

void Translation::PatchTranslationTable() {
    // Set before the request, because the callback may run at once and clear it; set afterwards,
    // the flag would stay true and instance() would start no further patch.
    patching = true;
    int generation = g_generation;
    GetConfig([generation](std::shared_ptr<const CloudConfig> config) {
        if (generation != g_generation) return;
        if (!config || !config->translationPatchConfigUri || config->translationPatchConfigUri->empty()) {
            EndPatch(Now() + kRetryAfterFailure);
            return;
        }
        std::string address = *config->translationPatchConfigUri;
        FetchText(address, [generation, address](std::optional<std::string> text) {
            ListArrived(generation, address, std::move(text));
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Look-ups

const std::string& Translation::Language() { return instance()._Language; }

bool Translation::isEnglish() { return Language() == "en"; }

const NumberCulture& Translation::CultureInfo() { return instance()._CultureInfo; }

std::string Translation::Get(std::string_view key) {
    Translation& t = instance();
    if (!t.lookupTable) return std::string(key);
    if (auto it = t.lookupTable->find(key); it != t.lookupTable->end()) return it->second.value_or(std::string());
    if (t._Language != "en" && t.englishTable) {
        if (auto it = t.englishTable->find(key); it != t.englishTable->end()) return it->second.value_or(std::string());
    }
    return std::string(key);
}

// "t9n:title" is looked up as "title"; a text without the prefix comes back unchanged.
std::string Translation::Str(std::string_view input) {
    if (QuibixString::StartsWith(input, kKeyPrefix)) return Get(input.substr(kKeyPrefix.size()));
    return std::string(input);
}

std::string Translation::Format(std::string_view key, std::span<const FormatArg> args) {
    std::string text = Get(key);
    bool malformed = false;
    std::string out = CompositeFormat::Format(text, args, CultureInfo(), &malformed);
    if (malformed) {
        platform::Log("Translation.Format: the text of \"" + std::string(key) + "\" has placeholders that do not fit its " +
                      std::to_string(args.size()) + " arguments; they are shown as written.");
    }
    return out;
}

bool Translation::Has(std::string_view key) {
    // Looks only at the language's own table: a key found just in the English one is absent here,
    // although Get can return a text for it.
    Translation& t = instance();
    return t.lookupTable && t.lookupTable->count(key) > 0;
}

// ---------------------------------------------------------------------------------------------
// Tests

void Translation::ResetForTests() {
    // Makes callbacks still under way return early. They then no longer clear `patching`, which is
    // why it is reset below.
    ++g_generation;
    _instance.reset();
    cache.reset();
    onUpdateTranslationTable.Clear();
    patchContentExpires = kNoPatchYet;
    patching = false;
}

// Takes effect for the first patch only if called before the first instance(), which starts it.
// The sources survive ResetForTests, and empty functions bring back the real ones.
void Translation::SetPatchSourcesForTests(ConfigSource config, TextFetcher fetcher) {
    g_configSource = std::move(config);
    g_fetcher = std::move(fetcher);
}
