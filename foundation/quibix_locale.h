// QuibixLocale: the device's country (from the activity's locale through the Java bridge), a
// country-to-continent table, and the device's language.
// Continent codes: "EU" Europe, "AS" Asia, "AF" Africa, "NA" North America, "SA" South America,
// "OC" Oceania, "AN" Antarctica, "--" none. Country codes are compared exactly (upper case).
// Main thread only.
// Depends on: foundation/android (the activity), platform/android.
#pragma once

#include <map>
#include <string>
#include <string_view>

// The languages a device can be set to, as far as the game tells them apart.
enum class SystemLanguage {
    Unknown,
    English,
    Czech,
    Chinese,  // no script given
    ChineseSimplified,
    ChineseTraditional,
    Japanese,
    French,
    German,
    Korean,
    Italian,
    Russian,
    Swedish,
    Danish,
    Vietnamese,
    Indonesian,
    Thai,
    Spanish,
    Norwegian,
    Portuguese,
    Turkish,
    Dutch,
    Polish,
    Finnish,
    Greek,
    Hungarian,
    Arabic,
    Hebrew,
    Ukrainian,
    Romanian,
};

class QuibixLocale {
public:
    // The two-letter country of the device's locale; empty when the locale has none.
    // A failing Java call raises platform::android::AndroidJavaException.
    static std::string GetCountryCode();
    // The continent of `country` (the device's country when empty). A code that is not in the
    // table (lower case, or newer than the table) answers "--".
    static std::string GetContinentCode(std::string_view country = {});

    // The device's language from the default Java locale (language and country); Unknown when
    // the bridge cannot tell.
    static SystemLanguage GetSystemLanguage();
    // The language of a locale's ISO language code ("pt", "zh", "nb"...) and country ("CN", "TW").
    static SystemLanguage LanguageOf(std::string_view language, std::string_view country);

    // Built from kContinentTable on first use.
    static const std::map<std::string, std::string, std::less<>>& country_continent();
    // Country and continent codes, in pairs, comma-separated.
    static const char* const kContinentTable;
};
