// Reading the missions configuration. Kinds are tested exactly: an integer field takes a JSON
// whole number only, a text field a string or null (null reads as absent).
#include "missions/missions_config.h"

#include <cmath>
#include <limits>

#include "missions/missions_error.h"

namespace missions {

namespace {

using MS = MissionsSystem;

// Being noreturn, it lets a function such as Member end with a call to it instead of a return.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw MissionsError("missions configuration: " + where + ": " + what);
}

// A key that holds null still gives a pointer; only a missing key gives nullptr. Each caller
// decides what null means. The pointer refers into `obj` and must not outlive it.
const Json* Find(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const char* KindName(const Json& v) { return v.type_name(); }

std::string Text(const Json& obj, const char* key, std::string fallback) {
    const Json* v = Find(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_string()) Fail(key, std::string("expected a text, found ") + KindName(*v));
    return v->get<std::string>();
}

// The JSON library stores non-negative whole numbers as unsigned, so their upper bound is tested
// here: 9223372036854775807 passes and 9223372036854775808 does not. A value written as 1.0 is a
// real and is refused too.
bool IsInteger(const Json& v) {
    return v.is_number_integer() &&
           (!v.is_number_unsigned() ||
            v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
}

std::int64_t AsInteger(const Json& v, const char* key) {
    if (!IsInteger(v)) Fail(key, std::string("expected a whole number, found ") + (v.is_number_float() ? "a real" : KindName(v)));
    // The value is read through the type it is stored as. IsInteger has already ruled out unsigned
    // values that the cast could not hold.
    return v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>()) : v.get<std::int64_t>();
}

std::int64_t Integer(const Json& obj, const char* key, std::int64_t fallback) {
    const Json* v = Find(obj, key);
    // Only a missing key gives the fallback. A null is passed on and raises, unlike in Text.
    return v ? AsInteger(*v, key) : fallback;
}

// A list of objects; nullptr when absent or null.
const Json* ObjectList(const Json& obj, const char* key) {
    const Json* v = Find(obj, key);
    // An empty list is still returned as a pointer, which lets Config::Setup tell "replace with
    // nothing" from "leave as it is".
    if (!v || v->is_null()) return nullptr;
    if (!v->is_array()) Fail(key, std::string("expected a list, found ") + KindName(*v));
    // Each element is checked before the list is handed out, so callers can build records from it
    // without testing again.
    for (const auto& e : *v)
        if (!e.is_object()) Fail(key, std::string("expected a list of objects, found ") + KindName(e));
    return v;
}

DateTime Date(const Json& obj, const char* key, DateTime fallback) {
    const Json* v = Find(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_string()) Fail(key, std::string("expected a date text, found ") + KindName(*v));
    // A text that does not read as a date gives the minimum date.
    return DateTime::Parse(v->get<std::string>()).value_or(DateTime::MinValue());
}

// Stricter than Date: a text that cannot be read raises instead of giving a substitute value.
// Absent or null leaves the optional empty.
std::optional<Version> VersionField(const Json& obj, const char* key) {
    const Json* v = Find(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) Fail(key, std::string("expected a version text, found ") + KindName(*v));
    auto parsed = Version::Parse(v->get<std::string>());
    if (!parsed) Fail(key, "\"" + v->get<std::string>() + "\" is not a version");
    return parsed;
}

// The position of the matching name is cast to the enumeration, so `names` must follow the order
// of the enumerators, counted from 0. The comparison is exact, including case.
template <typename E, std::size_t N>
E Member(const Json& obj, const char* key, E fallback, const char* const (&names)[N]) {
    const Json* v = Find(obj, key);
    if (!v || v->is_null()) return fallback;
    if (!v->is_string()) Fail(key, std::string("expected a member name, found ") + KindName(*v));
    const auto& name = v->get_ref<const std::string&>();
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<E>(i);
    Fail(key, "\"" + name + "\" is not a member");
}

// Used in both directions, by Member for reading and by ToString for writing. "GreaterEqual"
// stands at index 3 and so reads as the enumerator with value 3; reordering either side alone
// changes the meaning of existing configurations.
constexpr const char* kComparisonNames[] = {"Equal", "NotEqual", "Greater", "GreaterEqual", "Less", "LessEqual"};
constexpr const char* kRecursNames[] = {"Never", "OnCompletion", "Once", "Daily", "Weekly", "Monthly", "Manually"};

// The pattern must contain "{0}", otherwise replace throws std::out_of_range. Only the first one
// is filled: "t9n:rank.{0}.title" with "gold" gives "t9n:rank.gold.title".
std::string Fill(const char* pattern, const std::string& id) {
    std::string s = pattern;
    s.replace(s.find("{0}"), 3, id);
    return s;
}

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. 3e9 gives 2147483647, and 2.9 is cut to 2.
std::int32_t ClampToInt32(double d) {
    if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

}  // namespace

const char* ToString(MS::Comparison c) {
    const auto i = static_cast<std::size_t>(c);
    // A value outside the table gives an empty text instead of a read past its end.
    return i < std::size(kComparisonNames) ? kComparisonNames[i] : "";
}

const char* ToString(MS::Recurs r) {
    const auto i = static_cast<std::size_t>(r);
    return i < std::size(kRecursNames) ? kRecursNames[i] : "";
}

std::int64_t ScaleQuantity(std::int64_t qty, double multiplier) {
    const double product = static_cast<double>(qty) * multiplier;
    // Zero times infinity, for example, is not a number and compares false with both limits below,
    // so it has to be caught first.
    if (std::isnan(product)) return 0;
    // The bound is 2^63, which a double holds exactly, while the largest 64-bit integer is not
    // representable. Anything below it can be cast: 10 x 1.25 = 12.5 gives 12.
    if (product >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (product <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(product);
}

// ---- Records

MS::Rank::Rank(const Json& obj) {
    // The id has to be read first, since the default title and description are built from it.
    id_ = Text(obj, "id", "");
    title_ = Text(obj, "title", Fill("t9n:rank.{0}.title", id_));
    desc_ = Text(obj, "desc", Fill("t9n:rank.{0}.desc", id_));
    stat_ = Text(obj, "stat", "");
    value_ = Integer(obj, "value", 0);
    rewardId_ = Text(obj, "rewardId", "");
    qty_ = Integer(obj, "qty", 0);
    image_ = Text(obj, "image", "");
    // Read leniently: a value of another kind, or a whole number beyond the 64-bit range, leaves
    // the multiplier at 1.0 and raises nothing.
    if (const Json* m = Find(obj, "multiplier")) {
        if (m->is_number_float()) multiplier = m->get<double>();
        else if (IsInteger(*m)) multiplier = static_cast<double>(AsInteger(*m, "multiplier"));
    }
}

MS::Reward::Reward(const Json& obj) {
    id_ = Text(obj, "id", "");
    title_ = Text(obj, "title", "");
}

Json MS::Reward::ToDictionary() const {
    Json d = Json::object();
    d["id"] = id_;
    d["title"] = title_;
    return d;
}

MS::AchReward::AchReward(const Json& obj) {
    rankId_ = Text(obj, "rankId", "");
    rewardId_ = Text(obj, "rewardId", "");
    qty_ = Integer(obj, "qty", 0);
}

Json MS::AchReward::ToDictionary() const {
    Json d = Json::object();
    d["rankId"] = rankId_;
    d["rewardId"] = rewardId_;
    d["qty"] = qty_;
    return d;
}

// Both "rewards" and "id" are mandatory here, while other records fall back to defaults. A null
// counts as the wrong kind for either.
MS::RewardSet::RewardSet(const Json& obj) {
    const Json* list = Find(obj, "rewards");
    if (!list) Fail("rewardSets", "a reward set needs \"rewards\"");
    if (!list->is_array()) Fail("rewardSets", std::string("\"rewards\" must be a list, found ") + KindName(*list));
    const Json* idValue = Find(obj, "id");
    if (!idValue || !idValue->is_string()) Fail("rewardSets", "a reward set needs a text \"id\"");
    id = idValue->get<std::string>();
    rewards.reserve(list->size());
    for (const auto& r : *list) {
        if (!r.is_object()) Fail("rewards", std::string("expected an object, found ") + KindName(r));
        rewards.emplace_back(r);
    }
}

MS::Condition::Condition(const Json& obj, int tier) {
    stat_ = Text(obj, "stat", "");
    comparison_ = Member(obj, "comparison", Comparison::Equal, kComparisonNames);
    if (const Json* v = Find(obj, "value"); v && !v->is_null()) {
        // A single number is stored as a list of one, so 7 and [7] read alike. Null elements
        // inside a list raise.
        if (v->is_array()) {
            value__.reserve(v->size());
            for (const auto& e : *v) value__.push_back(AsInteger(e, "value"));
        } else {
            value__.push_back(AsInteger(*v, "value"));
        }
    }
    // With [5, 10, 20] and tier 0 the target is 5. A tier outside the list leaves the target at 0,
    // although hasValue() still answers true. The sign is tested before the cast, which would turn
    // a negative tier into a huge index.
    if (tier >= 0 && static_cast<std::size_t>(tier) < value__.size()) value_ = value__[static_cast<std::size_t>(tier)];
}

Json MS::Condition::ToDictionary() const {
    Json d = Json::object();
    d["stat"] = stat_;
    d["comparison"] = ToString(comparison_);
    // Only the target in use is written, not the whole list of tiers.
    d["value"] = value_;
    return d;
}

MS::Achievement::Achievement(const Json& obj, const std::vector<Rank>& ranksInForce) {
    id_ = Text(obj, "id", "");
    title_ = Text(obj, "title", Fill("t9n:ach.{0}.title", id_));
    desc_ = Text(obj, "desc", Fill("t9n:ach.{0}.desc", id_));
    if (const Json* list = ObjectList(obj, "conditions")) {
        conditions_.reserve(list->size());
        for (const auto& c : *list) conditions_.emplace_back(c, tier_);
    }
    // A "rewards" list takes precedence, even when empty; "reward" is looked at only if the list
    // is absent or null.
    if (const Json* list = ObjectList(obj, "rewards")) {
        rewards_.reserve(list->size());
        for (const auto& r : *list) rewards_.emplace_back(r);
    } else if (const Json* single = Find(obj, "reward"); single && !single->is_null()) {
        if (!single->is_object()) Fail("reward", std::string("expected an object, found ") + KindName(*single));
        const std::int64_t qty = Integer(*single, "qty", 0);
        const std::string rewardId = Text(*single, "rewardId", "");
        rewards_.reserve(ranksInForce.size());
        // A quantity of 10 with ranks of multiplier 1.0 and 1.5 becomes rewards of 10 and 15, one
        // per rank id. Without ranks in force the achievement ends up with no rewards.
        for (const auto& rank : ranksInForce) rewards_.emplace_back(rank.id_, rewardId, ScaleQuantity(qty, rank.multiplier));
    }
    image_ = Text(obj, "image", "");
}

MS::AchievementSet::AchievementSet(const Json& obj, const std::vector<Rank>& ranksInForce) {
    id_ = Text(obj, "id", "");
    name_ = Text(obj, "name", "");
    // Without dates the set spans the whole range of DateTime and is therefore open whenever it is
    // evaluated.
    starts_ = Date(obj, "starts", DateTime::MinValue());
    ends_ = Date(obj, "ends", DateTime::MaxValue());
    recurs_ = Member(obj, "recurs", Recurs::Never, kRecursNames);
    if (const Json* list = ObjectList(obj, "achievements")) {
        achievements_.reserve(list->size());
        for (const auto& a : *list) achievements_.emplace_back(a, ranksInForce);
    }
    // Lenient like the rank multiplier: reals are cut toward zero, so 3.7 gives 3, and other kinds
    // are ignored. The default of -1 means no limit, while 0 is a limit that counts as active.
    if (const Json* n = Find(obj, "number-active")) {
        if (n->is_number_float()) activeCount_ = ClampToInt32(n->get<double>());
        else if (IsInteger(*n)) activeCount_ = ClampToInt32(static_cast<double>(AsInteger(*n, "number-active")));
    }
}

// ---- Config

bool MS::Config::Setup(const std::string& jsonstring) { return Setup(jsonstring, MissionsSystem::config_.get()); }

bool MS::Config::Setup(const std::string& jsonstring, const Config* inForce) {
    // Malformed text gives a discarded value instead of an exception, and that value fails the
    // object test below.
    Json parsed = Json::parse(jsonstring, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return false;
    Setup(parsed, inForce);
    // Stored only after the map was read. An earlier assignment would survive a raised error and
    // leave the new text beside the old contents.
    rawJson = jsonstring;
    return true;
}

void MS::Config::Setup(const Json& map) { Setup(map, MissionsSystem::config_.get()); }

void MS::Config::Setup(const Json& map, const Config* inForce) {
    if (!map.is_object()) Fail("configuration", "expected an object");
    // Read into a copy so that a failed read leaves this configuration as it was.
    Config next = *this;
    // Ranks, rewards, reward sets and stats share one rule: a list that is present replaces the
    // old one, even when empty, and an absent or null one keeps it.
    if (const Json* list = ObjectList(map, "ranks")) {
        next.ranks_.clear();
        for (const auto& r : *list) next.ranks_.emplace_back(r);
    }
    if (const Json* list = ObjectList(map, "rewards")) {
        next.rewards_.clear();
        for (const auto& r : *list) next.rewards_.emplace_back(r);
    }
    if (const Json* v = Find(map, "rewardSets"); v && !v->is_null()) {
        if (!v->is_array()) Fail("rewardSets", std::string("expected a list, found ") + KindName(*v));
        std::vector<RewardSet> sets;
        sets.reserve(v->size());
        for (const auto& s : *v) {
            if (!s.is_object()) Fail("rewardSets", std::string("expected an object, found ") + KindName(s));
            sets.emplace_back(s);
        }
        // An empty list still fills the optional, so "rewardSets": [] turns reward sets on with
        // none defined.
        next.rewardSets = std::move(sets);
    }
    const std::vector<Rank> none;
    // When this configuration is the one in force, the ranks just read into `next` are needed, as
    // `ranks_` still holds the old ones. The ranks therefore have to be read before the
    // achievement sets.
    const std::vector<Rank>& ranksInForce = inForce == this ? next.ranks_ : inForce ? inForce->ranks_ : none;
    // Achievement sets are added to those already held; they do not replace them.
    if (const Json* list = ObjectList(map, "achSets"))
        for (const auto& s : *list) next.achSets_.emplace_back(s, ranksInForce);
    if (const Json* v = Find(map, "stats"); v && !v->is_null()) {
        if (!v->is_array()) Fail("stats", std::string("expected a list, found ") + KindName(*v));
        next.stats_.clear();
        for (const auto& s : *v) {
            if (!s.is_string()) Fail("stats", std::string("expected a stat name, found ") + KindName(s));
            next.stats_.push_back(s.get<std::string>());
        }
    }
    // Unlike the lists, these three fields are set anew on each read, so a missing key resets the
    // earlier value.
    next.lastUpdated_ = Date(map, "updated", DateTime::MinValue());
    next.minimumVersion = VersionField(map, "minimum-version");
    next.maximumVersion = VersionField(map, "maximum-version");
    *this = std::move(next);
}

}  // namespace missions
