/*
 * Turns a grammar text into a rule map and expands the rules into a stream of terminal symbols,
 * one per call. Parse collects a draft per rule, gives condition and mode labels their bits, and
 * fills the map last. FromResource may swap the packaged text for an older one from a process-wide
 * cache keyed by MD5. SequenceProducer walks the rules with a stack of contexts and one
 * GrammarRandom, so equal text, state, axiom and seed give equal sequences. The contexts point
 * into the rules' productions, so a rule set must stay unchanged while a producer uses it.
 */
#include "run/generation_rules.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "foundation/global.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/crypto/crypto.h"
#include "platform/resources/resources.h"

// =============================================================================================
// GrammarRandom

namespace {

// The source lives in a function-local static, so it is built on first use and does not depend on
// the initialisation order of other globals.
std::function<std::uint32_t()>& ClockSeedSource() {
    static std::function<std::uint32_t()> source;
    return source;
}

std::uint32_t DefaultClockSeed() {
    const auto micros = static_cast<std::uint64_t>(platform::Time::utcNowMicros());
    // Folds the upper half of the 64-bit time into the lower one, so the bits that the cast drops
    // still influence the seed.
    return static_cast<std::uint32_t>(micros ^ (micros >> 32));
}

}  // namespace

float GrammarRandom::NextFloat() {
    // 24 random bits: every value is exact in a float and below 1.
    return static_cast<float>(random_.NextUInt() >> 8) * (1.0f / 16777216.0f);
}

int GrammarRandom::NextInt(int min, int max) {
    // One draw whatever the range, so a fixed count keeps the draw order of a ranged one.
    const std::uint32_t raw = random_.NextUInt();
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    // Takes the high half of a 64-bit product to scale the draw into [0, span) without a modulo.
    // For the range 1 to 2 the span is 2: a raw value of 0x7FFFFFFF gives 0 and so 1, while
    // 0x80000000 gives 1 and so 2. The span is at most 2^32, so the product fits 64 bits.
    const std::uint64_t draw = (static_cast<std::uint64_t>(raw) * span) >> 32;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw));
}

// Dropping one bit leaves 31, so the value fits a signed int and cannot turn negative.
int GrammarRandom::NextNonNegative() { return static_cast<int>(random_.NextUInt() >> 1); }

std::shared_ptr<GrammarRandom> GrammarRandom::FromClock() {
    const auto& source = ClockSeedSource();
    GrammarRandom clock(source ? source() : DefaultClockSeed());
    return std::make_shared<GrammarRandom>(static_cast<std::uint32_t>(clock.NextNonNegative()));
}

void GrammarRandom::SetClockSeedSource(std::function<std::uint32_t()> source) {
    ClockSeedSource() = std::move(source);
}

// =============================================================================================
// Rules and labels

const Production ProductionRule::emptyProduction{};

// The answer is a reference into this rule, or the shared empty production, and expansion keeps
// its address. Changing or destroying the rule while a context is open would leave that context
// dangling.
const Production& ProductionRule::GetProduction(float value, std::int32_t state) const {
    if (conditional()) {
        for (std::size_t i = 0; i < conditions.size() && i < productions.size(); ++i) {
            if (conditions[i].SatisfiedBy(state)) return productions[i];
        }
        // With two conditions and three productions, index 2 is the fallback. Without a third
        // production the rule expands to nothing.
        return productions.size() > conditions.size() ? productions[conditions.size()] : emptyProduction;
    }
    const std::size_t n = productions.size();
    if (n == 0) return emptyProduction;
    // Walks the weights by subtraction. With weights 3 and 1 the total is 4: a value of 0.5 gives
    // d = 2, which the first weight covers; 0.9 gives d = 3.6, which leaves about 0.6 after the
    // first weight and falls through to the last production.
    float d = probabilityTotal * value;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (probabilities[i] >= d) return productions[i];
        d -= probabilities[i];
    }
    // The last production is taken without comparing its weight, so rounding in the total or in
    // the subtractions cannot leave the draw without a result.
    return productions[n - 1];
}

std::int32_t LabelBits::Create(const std::string& label) {
    if (auto it = bits_.find(label); it != bits_.end()) return it->second;
    // The shift is done on an unsigned value because the 32nd label uses the sign bit. The first
    // label gets 1, the second 2, the third 4, and the 33rd gets 1 again, sharing it with the
    // first.
    const auto bit = static_cast<std::int32_t>(std::uint32_t{1} << (order_.size() % 32));
    bits_.emplace(label, bit);
    order_.emplace_back(label, bit);
    return bit;
}

// Unlike Create, a lookup does not register the label, so asking about unknown names uses up no
// bits.
std::optional<std::int32_t> LabelBits::Find(const std::string& label) const {
    if (auto it = bits_.find(label); it != bits_.end()) return it->second;
    return std::nullopt;
}

// =============================================================================================
// Reading a text

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text, so it is valid no longer than that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Splits on single blanks: two blanks in a row give an empty token.
std::vector<std::string> SplitBlanks(std::string_view s) {
    // There is at least one token even for an empty input, which lets callers read element 0
    // without a check. "A  B" gives "A", an empty token and "B".
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = s.find(' ', start);
        if (blank == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, blank - start));
        start = blank + 1;
    }
}

// Lines end at LF, CR or CRLF; a final line without an ending still counts.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(text.substr(start, i - start));
            // CRLF is consumed as one ending. Counting it as two would insert an empty line after
            // each line, and an empty line ends a rule.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Carries the place of an error, so that the parsing helpers can report it without knowing the
// text. The line number is 1-based, and the file name is a view that must outlive this object.
class TextError {
public:
    TextError(std::string_view fileName, std::size_t line) : fileName_(fileName), line_(line) {}
    [[noreturn]] void Raise(const std::string& what) const {
        std::string where = fileName_.empty() ? std::string("grammar") : "grammar '" + std::string(fileName_) + "'";
        throw GrammarError(where + ", line " + std::to_string(line_) + ": " + what);
    }

private:
    std::string_view fileName_;
    std::size_t line_;
};

std::optional<std::int32_t> ParseCount(std::string_view s) {
    std::int32_t value = 0;
    if (s.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole string must be used up, so "3x" is refused, as is a number too large for 32 bits.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::optional<float> ParseWeight(std::string_view s) {
    // from_chars does not accept a leading plus sign, so one is removed here to let "%+2" mean the
    // same as "%2".
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    float value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "Filler:1-2" gives Filler with 1 to 2, "Filler:3" gives 3 to 3, and a bare "Filler" keeps the
// default of 1 to 1. A token that starts with a colon is taken whole as a name. A count of 0 is
// valid and makes the slot produce nothing.
SymbolRange ParseSymbol(const std::string& token, const TextError& error) {
    SymbolRange slot;
    const std::size_t colon = token.find(':');
    if (colon == std::string::npos || colon == 0) {
        slot.symbol = token;
        return slot;
    }
    slot.symbol = token.substr(0, colon);
    const std::string_view count = std::string_view(token).substr(colon + 1);
    const std::size_t dash = count.find('-');
    // The first dash separates the bounds, so a count with a leading minus has an empty lower
    // bound and is refused by the check below.
    auto low = ParseCount(dash == std::string_view::npos ? count : count.substr(0, dash));
    auto high = dash == std::string_view::npos ? low : ParseCount(count.substr(dash + 1));
    if (!low || !high) error.Raise("the count of '" + token + "' is not a whole number or range");
    if (*high < *low) error.Raise("the count of '" + token + "' has its upper bound below its lower bound");
    slot.min = *low;
    slot.max = *high;
    return slot;
}

// A rule as read, before it is known whether it is weighted or conditional. Weights run parallel
// to productions, while conditions match the leading productions by index.
struct RuleDraft {
    std::string symbol;
    std::int32_t mode = 0;
    std::vector<Production> productions;
    std::vector<float> weights;
    std::vector<ConditionFlags> conditions;
    std::size_t line = 0;
};

}  // namespace

// For "(a !b) Special" the tokens "(a" and "!b)" set a's bit in the requirements and b's in the
// exclusions, and the answer 2 tells the caller where the symbols start. The labels are registered
// in states as they are met.
std::int32_t GenerationRules::ParseLogic(const std::vector<std::string>& symbols, ConditionFlags& condition) {
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        std::string_view label = symbols[i];
        if (label.empty()) throw GrammarError("a condition holds an empty token (two blanks in a row)");
        if (i == 0 && label == "(") throw GrammarError("a lone \"(\" token: join \"(\" to the first label");
        const bool closing = label.back() == ')';
        // The closing bracket is removed before the opening one, so a single token such as "(a)"
        // works. "()" leaves an empty label, which adds no bit, and the resulting condition holds
        // for any state.
        if (closing) label.remove_suffix(1);
        if (i == 0 && !label.empty() && label.front() == '(') label.remove_prefix(1);
        bool exclude = false;
        if (!label.empty() && label.front() == '!') {
            exclude = true;
            label.remove_prefix(1);
        }
        if (!label.empty()) {
            const std::int32_t bit = CreateLogicState(std::string(label));
            (exclude ? condition.exclusions : condition.requirements) |= bit;
        }
        if (closing) return static_cast<std::int32_t>(i + 1);
    }
    throw GrammarError("a condition has no token ending in \")\"");
}

std::int32_t GenerationRules::ParseModeSetFlags(const std::vector<std::string>& symbols, std::size_t startIndex) {
    if (startIndex >= symbols.size()) throw GrammarError("a mode list is missing");
    std::vector<std::string> tokens(symbols.begin() + static_cast<std::ptrdiff_t>(startIndex), symbols.end());
    std::size_t i = 0;
    // The opening bracket may be joined to the first label or stand alone. A longer token loses
    // its first character; a token of one character is skipped.
    if (tokens[0].size() > 1) {
        tokens[0].erase(0, 1);
    } else {
        i = 1;
    }
    std::size_t e = i;
    for (; e < tokens.size(); ++e) {
        if (tokens[e].empty()) throw GrammarError("a mode list holds an empty token (two blanks in a row)");
        if (tokens[e].back() == ']') break;
    }
    if (e >= tokens.size()) throw GrammarError("a mode list has no token ending in \"]\"");
    // "[modeA modeB]" as the first mode list gives the bits 1 and 2, hence mode 3. A closing
    // bracket that stands alone is left out of the range, so it does not become a label, and "[]"
    // gives mode 0.
    std::size_t endExclusive = e + 1;
    if (tokens[e] == "]") {
        endExclusive = e;
    } else {
        tokens[e].pop_back();
    }
    std::int32_t mode = 0;
    for (std::size_t k = i; k < endExclusive; ++k) mode |= CreateModeFlag(tokens[k]);
    return mode;
}

// The loop reads a header, then its production lines up to an empty line. If the text raises an
// error, the former rules stay in place, but labels registered before the error keep their bits.
// The hash is left to the caller.
void GenerationRules::Parse(std::string_view input, std::string_view fileName) {
    const std::vector<std::string_view> lines = SplitLines(input);
    std::vector<RuleDraft> drafts;
    std::size_t n = 0;
    while (n < lines.size()) {
        const std::string_view header = lines[n];
        const TextError headerError(fileName, n + 1);
        ++n;
        if (header.empty() || header.front() == '#') continue;

        RuleDraft draft;
        // n has already moved past the header, so it equals the header's 1-based line number.
        draft.line = n;
        const std::vector<std::string> headerTokens = SplitBlanks(Trim(header));
        draft.symbol = headerTokens[0];
        if (headerTokens.size() > 1) {
            try {
                draft.mode = ParseModeSetFlags(headerTokens, 1);
            } catch (const GrammarError& e) {
                headerError.Raise(e.what());
            }
        }

        for (; n < lines.size() && !lines[n].empty(); ++n) {
            const std::string_view line = lines[n];
            const TextError error(fileName, n + 1);
            // Inside a rule a comment may start in the first column or after exactly one tab. With
            // any other indentation the line is read as a production.
            if (line.front() == '#' || (line.size() > 1 && line[0] == '\t' && line[1] == '#')) continue;
            const std::string_view trimmed = Trim(line);
            // Only a truly empty line ends a rule. A line holding nothing but blanks or tabs
            // raises an error, so an invisible character cannot silently join two rules.
            if (trimmed.empty()) error.Raise("a production line is blank");
            const std::vector<std::string> tokens = SplitBlanks(trimmed);

            std::size_t first = 0;
            float weight = 1;
            if (tokens[0].front() == '%') {
                auto parsed = ParseWeight(std::string_view(tokens[0]).substr(1));
                if (!parsed) error.Raise("the weight '" + tokens[0] + "' is not a number");
                weight = *parsed;
                first = 1;
            } else if (tokens[0].front() == '(') {
                // GetProduction pairs conditions[i] with productions[i], so both lists must be
                // equally long when a conditional line arrives. A plain line placed earlier would
                // shift the pairs.
                if (draft.conditions.size() != draft.productions.size()) {
                    error.Raise("a conditional line follows a weight or plain line; put conditional lines first");
                }
                ConditionFlags condition;
                try {
                    first = static_cast<std::size_t>(ParseLogic(tokens, condition));
                } catch (const GrammarError& e) {
                    error.Raise(e.what());
                }
                draft.conditions.push_back(condition);
            }
            Production production;
            production.reserve(tokens.size() - first);
            for (std::size_t t = first; t < tokens.size(); ++t) production.push_back(ParseSymbol(tokens[t], error));
            // The production may be empty, as with a line holding just "%2". Such a line is a
            // valid choice that expands to nothing.
            draft.productions.push_back(std::move(production));
            draft.weights.push_back(weight);
        }
        drafts.push_back(std::move(draft));
    }

    std::map<std::string, ProductionRule> parsed;
    for (auto& draft : drafts) {
        ProductionRule rule;
        rule.symbol = draft.symbol;
        rule.mode = draft.mode;
        rule.productions = std::move(draft.productions);
        // A single condition makes the whole rule conditional, and its weights are dropped. The
        // first line after the conditional ones then becomes the fallback.
        if (draft.conditions.empty()) {
            rule.probabilities = std::move(draft.weights);
            for (float w : rule.probabilities) rule.probabilityTotal += w;
        } else {
            rule.conditions = std::move(draft.conditions);
        }
        auto [it, inserted] = parsed.emplace(rule.symbol, std::move(rule));
        // The name comes from the entry already in the map, because the local rule may have been
        // moved from even when the insertion fails.
        if (!inserted) TextError(fileName, draft.line).Raise("a second rule named '" + it->first + "'");
    }
    // Replacing the map is the last step, after every check has passed, so no half-read rule set
    // becomes visible. It also invalidates rule pointers obtained earlier.
    rules = std::move(parsed);
}

std::shared_ptr<GenerationRules> GenerationRules::FromText(std::string_view text) {
    auto result = std::make_shared<GenerationRules>();
    result->Parse(text);
    result->hash = GetHashFromText(text);
    return result;
}

std::shared_ptr<GenerationRules> GenerationRules::FromResource(std::string_view path, std::string_view hash) {
    std::string contents;
    std::string textHash;
    if (!GetContentsAndHashOfFile(path, contents, textHash)) {
        throw GrammarError("no grammar text at '" + std::string(path) + "'");
    }
    // If the cache has no text for the requested hash, the packaged text is used without an error.
    // The hash stored in the result shows the caller which of the two was parsed.
    if (!hash.empty() && hash != textHash) {
        std::string cached;
        if (GetContentsOfCachedRules(cached, hash)) {
            contents = std::move(cached);
            textHash = std::string(hash);
        }
    }
    auto result = std::make_shared<GenerationRules>();
    result->Parse(contents, path);
    result->hash = textHash;
    return result;
}

bool GenerationRules::GetContentsAndHashOfFile(std::string_view path, std::string& contents, std::string& hash) {
    auto text = platform::Resources::LoadText(path);
    if (!text) {
        contents.clear();
        hash.clear();
        return false;
    }
    contents = std::move(*text);
    hash = GetHashFromText(contents);
    return true;
}

std::map<std::string, std::string>& GenerationRules::oldRulesCache() {
    static std::map<std::string, std::string> cache;
    return cache;
}

namespace {
bool g_rulesCacheLoaded = false;
}

void GenerationRules::LoadRulesCache() {
    if (g_rulesCacheLoaded) return;
    // The flag is set before the resource root is checked, so a missing root also counts as
    // loaded. The root must therefore be known before the first lookup, or the cache stays empty.
    g_rulesCacheLoaded = true;
    auto root = Global::ResourceRoot();
    if (!root) return;
    for (auto& text : platform::Resources::LoadAllTexts(*root + "/Rules")) {
        // std::move is just a cast here, so the hash is computed from the intact text before
        // emplace takes it over.
        oldRulesCache().emplace(GetHashFromText(text.value), std::move(text.value));
    }
}

void GenerationRules::ResetRulesCacheForTests() {
    oldRulesCache().clear();
    g_rulesCacheLoaded = false;
}

bool GenerationRules::GetContentsOfCachedRules(std::string& contents, std::string_view hash) {
    LoadRulesCache();
    auto it = oldRulesCache().find(std::string(hash));
    if (it == oldRulesCache().end()) {
        contents.clear();
        return false;
    }
    contents = it->second;
    return true;
}

// The hash covers the raw bytes, so the same rules saved with LF and with CRLF have different
// hashes although they parse alike.
std::string GenerationRules::GetHashFromText(std::string_view fileContents) {
    const auto digest = platform::crypto::Md5(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(fileContents.data()), fileContents.size()));
    return platform::crypto::ToHex(digest);
}

// =============================================================================================
// Labels and lookups

std::int32_t GenerationRules::GetLogicState(const std::vector<std::string>& flags) const {
    std::int32_t state = 0;
    for (const auto& label : flags) {
        // A label that the grammar never registered is ignored. No condition refers to it, so it
        // could not change a choice.
        if (auto bit = states.Find(label)) state |= *bit;
    }
    return state;
}

// With modeA on bit 1 and modeB on bit 2, the labels "modeA" and "!modeB" give requirements 1 and
// exclusions 2. Unknown labels add no bit on either side.
ConditionFlags GenerationRules::GetModeFlags(const std::vector<std::string>& flags) const {
    ConditionFlags out;
    for (const auto& label : flags) {
        if (!label.empty() && label.front() == '!') {
            if (auto bit = modes.Find(label.substr(1))) out.exclusions |= *bit;
        } else if (auto bit = modes.Find(label)) {
            out.requirements |= *bit;
        }
    }
    return out;
}

// A null answer is how the expansion and the analyses recognise a terminal: a terminal is simply a
// symbol without a rule.
const ProductionRule* GenerationRules::TryGetRule(const std::string& symbol) const {
    auto it = rules.find(symbol);
    return it == rules.end() ? nullptr : &it->second;
}

// =============================================================================================
// Analyses

std::set<std::string> GenerationRules::GetTerminalSymbolsSet() const {
    std::set<std::string> out;
    for (const auto& [name, rule] : rules) {
        for (const auto& production : rule.productions) {
            for (const auto& slot : production) {
                if (!rules.contains(slot.symbol)) out.insert(slot.symbol);
            }
        }
    }
    return out;
}

std::vector<std::string> GenerationRules::GetTerminalSymbols() const {
    auto set = GetTerminalSymbolsSet();
    return {set.begin(), set.end()};
}

// An axiom here is a rule that no production names. A rule that names itself, such as a
// right-recursive Level, is therefore not in the set.
std::set<std::string> GenerationRules::GetAxiomSymbolsSet() const {
    std::set<std::string> used;
    for (const auto& [name, rule] : rules) {
        for (const auto& production : rule.productions) {
            for (const auto& slot : production) used.insert(slot.symbol);
        }
    }
    std::set<std::string> out;
    for (const auto& [name, rule] : rules) {
        if (!used.contains(name)) out.insert(name);
    }
    return out;
}

std::vector<std::string> GenerationRules::GetAxiomSymbols() const {
    auto set = GetAxiomSymbolsSet();
    return {set.begin(), set.end()};
}

std::set<std::string> GenerationRules::GetRuleSymbolsSet() const {
    std::set<std::string> out;
    for (const auto& [name, rule] : rules) out.insert(name);
    return out;
}

// Depth first with an explicit stack, so a long chain of rules cannot overflow the call stack.
void GenerationRules::ProcessReachability(const std::string& symbol, std::int32_t state, std::set<std::string>& ruleSet,
                                          std::set<std::string>& terminalSet) const {
    std::vector<const std::string*> pending{&symbol};
    while (!pending.empty()) {
        const std::string& current = *pending.back();
        pending.pop_back();
        // ruleSet doubles as the visited set, which ends cycles. GetReachableTerminalSet shares it
        // between axioms, so a rule reached from several of them is walked once.
        if (ruleSet.contains(current)) continue;
        const ProductionRule* rule = TryGetRule(current);
        if (!rule) {
            terminalSet.insert(current);
            continue;
        }
        ruleSet.insert(current);
        std::vector<const std::string*> next;
        auto walk = [&](const Production& production) {
            for (const auto& slot : production) next.push_back(&slot.symbol);
        };
        if (rule->conditional()) {
            // A conditional rule ignores the value, so 0 is a mere placeholder and the state alone
            // picks the branch. For a weighted rule all productions are followed, since a draw
            // could pick another one each time.
            walk(rule->GetProduction(0, state));
        } else {
            for (const auto& production : rule->productions) walk(production);
        }
        // Pushing in reverse makes the leftmost symbol the next one popped, so symbols are visited
        // in the order they are written.
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
}

std::set<std::string> GenerationRules::GetReachableTerminalSet(const std::vector<std::string>& axioms,
                                                               std::int32_t state) const {
    std::set<std::string> visited;
    std::set<std::string> terminals;
    for (const auto& axiom : axioms) ProcessReachability(axiom, state, visited, terminals);
    return terminals;
}

std::vector<std::string> GenerationRules::GetReachableTerminals(const std::vector<std::string>& axioms,
                                                                std::int32_t state) const {
    auto set = GetReachableTerminalSet(axioms, state);
    return {set.begin(), set.end()};
}

// Just the choice among weighted productions is tested; a count range such as 1-2 does not matter.
// Conditional rules pass, because a fixed state fixes their choice, but all their branches are
// searched.
bool GenerationRules::RuleIsDeterministic(const std::string& symbol) const {
    std::set<std::string> seen;
    std::vector<const std::string*> pending{&symbol};
    while (!pending.empty()) {
        const std::string& current = *pending.back();
        pending.pop_back();
        if (!seen.insert(current).second) continue;
        const ProductionRule* rule = TryGetRule(current);
        if (!rule) continue;
        if (!rule->conditional() && rule->productions.size() > 1) return false;
        for (const auto& production : rule->productions) {
            for (const auto& slot : production) pending.push_back(&slot.symbol);
        }
    }
    return true;
}

// =============================================================================================
// Expansion

const std::string* ProductionContext::GetNextSymbol(GrammarRandom& rng, bool& isTail) {
    const auto length = static_cast<std::int32_t>(production_->size());
    while (current < length) {
        const SymbolRange& slot = (*production_)[static_cast<std::size_t>(current)];
        // The count is drawn once, when the slot begins; produced stays above 0 between calls
        // until the slot is done. A count of 0 moves straight on to the next slot.
        if (produced == 0) toProduce = rng.NextInt(slot.min, slot.max);
        if (produced < toProduce) {
            ++produced;
            // True for the last copy of the last slot. For "A B:2" it is false for A and the first
            // B and true for the second. If the last slot draws 0, the end shows up as a null
            // symbol on the next call.
            isTail = produced >= toProduce && current == length - 1;
            return &slot.symbol;
        }
        produced = 0;
        ++current;
    }
    isTail = true;
    return nullptr;
}

// A null rule set is replaced by an empty one, so the producer yields nothing instead of needing
// null checks. The state stays fixed for the producer's lifetime, and Reset keeps both it and the
// rules.
SequenceProducer::SequenceProducer(std::shared_ptr<const GenerationRules> rules, const std::string& axiom,
                                   std::shared_ptr<GrammarRandom> nrng, std::int32_t state)
    : rng_(nrng ? std::move(nrng) : GrammarRandom::FromClock()),
      state_(state),
      rules_(rules ? std::move(rules) : std::make_shared<const GenerationRules>()) {
    Start(axiom);
}

void SequenceProducer::Reset(const std::string& axiom, std::shared_ptr<GrammarRandom> nrng) {
    rng_ = nrng ? std::move(nrng) : GrammarRandom::FromClock();
    Start(axiom);
}

// An axiom without a rule leaves the stack empty, so the first request answers none; the axiom
// itself is not produced. The float is drawn for conditional rules too, which keeps the number of
// draws independent of the rule's kind.
void SequenceProducer::Start(const std::string& axiom) {
    contextStack_.clear();
    if (const ProductionRule* rule = rules_->TryGetRule(axiom)) {
        const float value = rng_->NextFloat();
        contextStack_.emplace_back(rule->GetProduction(value, state_), rule->mode);
    }
}

std::optional<std::string> SequenceProducer::GetNextSymbol() {
    std::int32_t mode = 0;
    return GetNextSymbol(mode);
}

std::optional<std::string> SequenceProducer::GetNextSymbol(std::int32_t& mode) {
    mode = 0;
    for (std::size_t steps = 0; !contextStack_.empty(); ++steps) {
        // The step count restarts with each call, so an endless sequence is fine as long as it
        // keeps reaching terminals. Clearing the stack makes later calls answer none as well,
        // until Reset.
        if (steps >= kMaxStepsPerSymbol || contextStack_.size() > kMaxDepth) {
            platform::Log("SequenceProducer: the grammar expands without reaching a terminal (a rule that only "
                          "names rules, or left recursion); the sequence ends here.");
            contextStack_.clear();
            return std::nullopt;
        }
        ProductionContext& top = contextStack_.back();
        bool isTail = false;
        const std::string* symbol = top.GetNextSymbol(*rng_, isTail);
        // Copied before the pop, because top refers to the element that is about to be removed.
        // The symbol pointer survives, as it points into the rule's production.
        const std::int32_t contextMode = top.mode;
        if (isTail) contextStack_.pop_back();  // before expanding: right recursion stays flat
        // A null symbol comes with isTail set, so the finished context is already gone and the
        // loop resumes with its parent.
        if (!symbol) continue;
        const ProductionRule* rule = rules_->TryGetRule(*symbol);
        if (!rule) {
            mode = contextMode;
            return *symbol;
        }
        const float value = rng_->NextFloat();
        // Modes accumulate on the way down: a rule with mode 2 expanded inside one with mode 1
        // gives its terminals mode 3. The union is passed on even when the parent was popped as a
        // tail.
        contextStack_.emplace_back(rule->GetProduction(value, state_), contextMode | rule->mode);
    }
    return std::nullopt;
}
