/*
 * Answers two questions about the device: which country and continent it is in, and which language
 * it uses. The continent path reads the activity's locale over the Java bridge, then looks the
 * country up in a map parsed once from a flat text table. The language path starts from Java's
 * default locale instead and runs its two codes through a fixed list. The two paths share no
 * state, and they treat Java failures differently: the country path lets the exception reach the
 * caller, while the language path logs it and answers Unknown.
 */
#include "foundation/quibix_locale.h"

#include "foundation/android/context.h"
#include "platform/core/log.h"

// Position alone tells a country from a continent: in "NA,AF" the first NA is Namibia, while in
// "AG,NA" it is North America. Keep the pairs complete and free of spaces, because the parser
// trims nothing and a single missing code would shift every pair after it.
const char* const QuibixLocale::kContinentTable =
    "A1,--,A2,--,AD,EU,AE,AS,AF,AS,AG,NA,AI,NA,AL,EU,AM,AS,AN,NA,AO,AF,AP,AS,AQ,AN,AR,SA,"
    "AS,OC,AT,EU,AU,OC,AW,NA,AX,EU,AZ,AS,BA,EU,BB,NA,BD,AS,BE,EU,BF,AF,BG,EU,BH,AS,BI,AF,"
    "BJ,AF,BL,NA,BM,NA,BN,AS,BO,SA,BR,SA,BS,NA,BT,AS,BV,AN,BW,AF,BY,EU,BZ,NA,CA,NA,CC,AS,"
    "CD,AF,CF,AF,CG,AF,CH,EU,CI,AF,CK,OC,CL,SA,CM,AF,CN,AS,CO,SA,CR,NA,CU,NA,CV,AF,CX,AS,"
    "CY,AS,CZ,EU,DE,EU,DJ,AF,DK,EU,DM,NA,DO,NA,DZ,AF,EC,SA,EE,EU,EG,AF,EH,AF,ER,AF,ES,EU,"
    "ET,AF,EU,EU,FI,EU,FJ,OC,FK,SA,FM,OC,FO,EU,FR,EU,FX,EU,GA,AF,GB,EU,GD,NA,GE,AS,GF,SA,"
    "GG,EU,GH,AF,GI,EU,GL,NA,GM,AF,GN,AF,GP,NA,GQ,AF,GR,EU,GS,AN,GT,NA,GU,OC,GW,AF,GY,SA,"
    "HK,AS,HM,AN,HN,NA,HR,EU,HT,NA,HU,EU,ID,AS,IE,EU,IL,AS,IM,EU,IN,AS,IO,AS,IQ,AS,IR,AS,"
    "IS,EU,IT,EU,JE,EU,JM,NA,JO,AS,JP,AS,KE,AF,KG,AS,KH,AS,KI,OC,KM,AF,KN,NA,KP,AS,KR,AS,"
    "KW,AS,KY,NA,KZ,AS,LA,AS,LB,AS,LC,NA,LI,EU,LK,AS,LR,AF,LS,AF,LT,EU,LU,EU,LV,EU,LY,AF,"
    "MA,AF,MC,EU,MD,EU,ME,EU,MF,NA,MG,AF,MH,OC,MK,EU,ML,AF,MM,AS,MN,AS,MO,AS,MP,OC,MQ,NA,"
    "MR,AF,MS,NA,MT,EU,MU,AF,MV,AS,MW,AF,MX,NA,MY,AS,MZ,AF,NA,AF,NC,OC,NE,AF,NF,OC,NG,AF,"
    "NI,NA,NL,EU,NO,EU,NP,AS,NR,OC,NU,OC,NZ,OC,O1,--,OM,AS,PA,NA,PE,SA,PF,OC,PG,OC,PH,AS,"
    "PK,AS,PL,EU,PM,NA,PN,OC,PR,NA,PS,AS,PT,EU,PW,OC,PY,SA,QA,AS,RE,AF,RO,EU,RS,EU,RU,EU,"
    "RW,AF,SA,AS,SB,OC,SC,AF,SD,AF,SE,EU,SG,AS,SH,AF,SI,EU,SJ,EU,SK,EU,SL,AF,SM,EU,SN,AF,"
    "SO,AF,SR,SA,ST,AF,SV,NA,SY,AS,SZ,AF,TC,NA,TD,AF,TF,AN,TG,AF,TH,AS,TJ,AS,TK,OC,TL,AS,"
    "TM,AS,TN,AF,TO,OC,TR,EU,TT,NA,TV,OC,TW,AS,TZ,AF,UA,EU,UG,AF,UM,OC,US,NA,UY,SA,UZ,AS,"
    "VA,EU,VC,NA,VE,SA,VG,NA,VI,NA,VN,AS,VU,OC,WF,OC,WS,OC,YE,AS,YT,AF,ZA,AF,ZM,AF,ZW,AF";

namespace {
// Must match the marker the table itself uses for entries such as A1, so callers test for one
// value whether a code is unlisted or has no continent.
constexpr const char* kNoContinent = "--";
}  // namespace

// The std::less<> comparator lets callers search with a string_view without building a string.
const std::map<std::string, std::string, std::less<>>& QuibixLocale::country_continent() {
    static const std::map<std::string, std::string, std::less<>> table = [] {
        std::map<std::string, std::string, std::less<>> t;
        std::string_view text = kContinentTable;
        while (!text.empty()) {
            std::size_t a = text.find(',');
            // A last code without a partner is dropped.
            if (a == std::string_view::npos) break;
            std::size_t b = text.find(',', a + 1);
            std::string_view country = text.substr(0, a);
            // For "A1,--,A2,..." a is 2 and b is 5, so the continent is the two characters from
            // position 3 and the next round starts at "A2". The final pair has no comma after it,
            // so b is npos and the rest of the text is taken.
            std::string_view continent = text.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
            t.emplace(std::string(country), std::string(continent));
            text = b == std::string_view::npos ? std::string_view{} : text.substr(b + 1);
        }
        return t;
    }();
    return table;
}

std::string QuibixLocale::GetCountryCode() {
    using android::JavaObject;
    JavaObject resources = android::app::Activity::current().jo.Call<JavaObject>("getResources");
    JavaObject configuration = resources.Call<JavaObject>("getConfiguration");
    JavaObject locale = configuration.Get<JavaObject>("locale");
    return locale.Call<std::string>("getCountry");
}

std::string QuibixLocale::GetContinentCode(std::string_view country) {
    // A locale without a country leaves the code empty, which no table entry matches, so the
    // answer is "--".
    std::string code = country.empty() ? GetCountryCode() : std::string(country);
    const auto& table = country_continent();
    auto it = table.find(code);
    return it == table.end() ? std::string(kNoContinent) : it->second;
}

SystemLanguage QuibixLocale::LanguageOf(std::string_view language, std::string_view country) {
    struct Entry {
        const char* code;
        SystemLanguage language;
    };
    // Several codes may share a language: "in" and "iw" are the older ISO codes for "id" and "he",
    // which Java may still report, and "nb" and "nn" are the two written forms of Norwegian.
    static constexpr Entry kLanguages[] = {
        {"en", SystemLanguage::English},    {"cs", SystemLanguage::Czech},      {"ja", SystemLanguage::Japanese},
        {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},     {"ko", SystemLanguage::Korean},
        {"it", SystemLanguage::Italian},    {"ru", SystemLanguage::Russian},    {"sv", SystemLanguage::Swedish},
        {"da", SystemLanguage::Danish},     {"vi", SystemLanguage::Vietnamese}, {"id", SystemLanguage::Indonesian},
        {"in", SystemLanguage::Indonesian}, {"th", SystemLanguage::Thai},       {"es", SystemLanguage::Spanish},
        {"no", SystemLanguage::Norwegian},  {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},
        {"pt", SystemLanguage::Portuguese}, {"tr", SystemLanguage::Turkish},    {"nl", SystemLanguage::Dutch},
        {"pl", SystemLanguage::Polish},     {"fi", SystemLanguage::Finnish},    {"el", SystemLanguage::Greek},
        {"hu", SystemLanguage::Hungarian},  {"ar", SystemLanguage::Arabic},     {"he", SystemLanguage::Hebrew},
        {"iw", SystemLanguage::Hebrew},     {"uk", SystemLanguage::Ukrainian},  {"ro", SystemLanguage::Romanian},
    };
    // Chinese is the one language where the country matters, so it is settled before the list:
    // "zh" with "TW" gives ChineseTraditional, and "zh" with an empty country gives plain Chinese.
    if (language == "zh") {
        if (country == "CN" || country == "SG") return SystemLanguage::ChineseSimplified;
        if (country == "TW" || country == "HK" || country == "MO") return SystemLanguage::ChineseTraditional;
        return SystemLanguage::Chinese;
    }
    for (const Entry& e : kLanguages) {
        if (language == e.code) return e.language;
    }
    return SystemLanguage::Unknown;
}

SystemLanguage QuibixLocale::GetSystemLanguage() {
    using android::JavaClass;
    using android::JavaObject;
    try {
        JavaObject locale = JavaClass("java.util.Locale").CallStatic<JavaObject>("getDefault");
        // Both calls sit inside the try, so a failure in either one gives Unknown rather than a
        // half-read locale.
        return LanguageOf(locale.Call<std::string>("getLanguage"), locale.Call<std::string>("getCountry"));
    } catch (const android::JavaException& e) {
        platform::Log(std::string("QuibixLocale.GetSystemLanguage: ") + e.what());
        return SystemLanguage::Unknown;
    }
}
