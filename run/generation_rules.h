// The world grammar: a small stochastic grammar read from packaged texts and expanded lazily,
// one terminal symbol per call. The level grammar names section templates, the props grammar
// obstacle templates (see run/rules_file_parser.h and run/obstacle_manager.h).
//
// Text format (a line ends at LF, CR or CRLF; tokens are separated by single blanks):
//
//   # comment between rules
//   Level [modeA modeB]        <- header: the rule's symbol, then an optional mode list
//   %3 Start Filler:1-2 Level  <- weight line: weight 3, then symbols (NAME, NAME:n, NAME:a-b)
//   (a !b) Special             <- conditional line: requires a, excludes b (conditional lines first)
//   Plain Level                <- plain line: weight 1
//                              <- an empty line ends the rule
//
// A text that breaks the format raises GrammarError and gives no rule set. Expansion never
// raises: a rule set that yields nothing makes the producer answer none.
//
// Depends on: platform (resources, crypto, random, time, log), foundation/global (resource root).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math/random.h"

// A text that is not a valid grammar, or a grammar text that does not exist.
class GrammarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The grammar's own pseudo-random generator: floats in [0, 1), integers in [min, max] inclusive.
class GrammarRandom {
public:
    explicit GrammarRandom(std::uint32_t seed) : random_(seed) {}

    float NextFloat();
    // Uniform in [min, max], both ends included; min when max <= min. Always one draw.
    int NextInt(int min, int max);
    // Uniform in [0, 2^31 - 1].
    int NextNonNegative();

    // A generator seeded from the clock draws one non-negative integer, which seeds the answer.
    static std::shared_ptr<GrammarRandom> FromClock();
    // The clock seed FromClock reads: by default the engine's UTC clock in microseconds (the
    // system's without an engine). Tests install a fixed source; an empty one restores the default.
    static void SetClockSeedSource(std::function<std::uint32_t()> source);

private:
    platform::Random random_;
};

// One slot of a production: a symbol repeated from min to max times.
struct SymbolRange {
    std::int32_t min = 1;
    std::int32_t max = 1;
    std::string symbol;
    bool operator==(const SymbolRange&) const = default;
};
using Production = std::vector<SymbolRange>;

// A condition over a bit set of labels.
struct ConditionFlags {
    std::int32_t requirements = 0;
    std::int32_t exclusions = 0;

    bool SatisfiedBy(std::int32_t state) const {
        return (requirements & ~state) == 0 && (state & exclusions) == 0;
    }
    std::int32_t Apply(std::int32_t state) const { return (state | requirements) & ~exclusions; }
    bool operator==(const ConditionFlags&) const = default;
};

struct ProductionRule {
    std::string symbol;
    float probabilityTotal = 0;
    std::vector<float> probabilities;       // weighted rules only
    std::vector<ConditionFlags> conditions;  // conditional rules only
    std::vector<Production> productions;
    std::int32_t mode = 0;

    static const Production emptyProduction;

    bool conditional() const { return !conditions.empty(); }
    // `value` in [0, 1) picks by weight; a conditional rule picks the first condition `state`
    // satisfies, else its fallback (the production after the conditional ones), else nothing.
    const Production& GetProduction(float value, std::int32_t state) const;
};

// Labels and their bits in order of first appearance; the n-th label gets bit (n mod 32).
class LabelBits {
public:
    std::int32_t Create(const std::string& label);
    std::optional<std::int32_t> Find(const std::string& label) const;
    std::size_t size() const { return order_.size(); }
    const std::vector<std::pair<std::string, std::int32_t>>& entries() const { return order_; }

private:
    std::vector<std::pair<std::string, std::int32_t>> order_;
    std::unordered_map<std::string, std::int32_t> bits_;
};

class GenerationRules {
public:
    std::map<std::string, ProductionRule> rules;  // ordinal keys
    LabelBits states;
    LabelBits modes;
    std::string hash;  // MD5 of the parsed text, 32 lower-case hex digits

    // Reads the packaged text at `path` and parses it. When `hash` is not empty, differs from the
    // text's MD5 and the old-rules cache holds a text under it, that text is parsed instead.
    // Raises GrammarError for a missing or invalid text.
    static std::shared_ptr<GenerationRules> FromResource(std::string_view path, std::string_view hash = {});
    // Parses a whole text into a fresh rule set (raises GrammarError).
    static std::shared_ptr<GenerationRules> FromText(std::string_view text);

    // Parses `input` into this rule set; `fileName` only names the text in error messages.
    void Parse(std::string_view input, std::string_view fileName = {});

    static bool GetContentsAndHashOfFile(std::string_view path, std::string& contents, std::string& hash);
    static bool GetContentsOfCachedRules(std::string& contents, std::string_view hash);
    // Fills the old-rules cache from the texts in resource root + "/Rules", once per process.
    static void LoadRulesCache();
    static void ResetRulesCacheForTests();
    static std::string GetHashFromText(std::string_view fileContents);

    std::int32_t CreateLogicState(const std::string& label) { return states.Create(label); }
    std::int32_t GetLogicState(const std::vector<std::string>& flags) const;
    // Reads a condition from the start of `symbols` into `condition`; answers the tokens used.
    std::int32_t ParseLogic(const std::vector<std::string>& symbols, ConditionFlags& condition);
    std::int32_t CreateModeFlag(const std::string& label) { return modes.Create(label); }
    ConditionFlags GetModeFlags(const std::vector<std::string>& flags) const;
    std::int32_t ParseModeSetFlags(const std::vector<std::string>& symbols, std::size_t startIndex);

    const ProductionRule* TryGetRule(const std::string& symbol) const;

    // ---- Analyses (no generator is drawn from)
    std::set<std::string> GetTerminalSymbolsSet() const;
    std::vector<std::string> GetTerminalSymbols() const;
    std::set<std::string> GetAxiomSymbolsSet() const;
    std::vector<std::string> GetAxiomSymbols() const;
    std::set<std::string> GetRuleSymbolsSet() const;
    std::set<std::string> GetReachableTerminalSet(const std::vector<std::string>& axioms, std::int32_t state) const;
    std::vector<std::string> GetReachableTerminals(const std::vector<std::string>& axioms, std::int32_t state) const;
    // A rule that reaches itself counts as deterministic unless some rule it reaches is a
    // weighted rule with more than one production.
    bool RuleIsDeterministic(const std::string& symbol) const;

private:
    void ProcessReachability(const std::string& symbol, std::int32_t state, std::set<std::string>& ruleSet,
                             std::set<std::string>& terminalSet) const;
    static std::map<std::string, std::string>& oldRulesCache();
};

// One production being expanded.
class ProductionContext {
public:
    ProductionContext(const Production& production, std::int32_t mode) : mode(mode), production_(&production) {}

    // The next symbol of the production, or null past its end; `isTail` tells whether it was the last.
    const std::string* GetNextSymbol(GrammarRandom& rng, bool& isTail);

    const Production& production() const { return *production_; }

    std::int32_t current = 0;
    std::int32_t toProduce = 0;
    std::int32_t produced = 0;
    std::int32_t mode = 0;

private:
    const Production* production_;
};

// A lazy expansion of one axiom. Tail symbols are expanded after their context is popped, so a
// right-recursive rule runs for ever on a stack of constant depth.
class SequenceProducer {
public:
    // Limits that stop a text which never reaches a terminal (or recurses on the left) from
    // hanging the game: past either one the expansion logs one line and ends.
    static constexpr std::size_t kMaxDepth = 4096;
    static constexpr std::size_t kMaxStepsPerSymbol = 1u << 20;

    // A null `nrng` gives the producer a generator seeded from the clock.
    SequenceProducer(std::shared_ptr<const GenerationRules> rules, const std::string& axiom,
                     std::shared_ptr<GrammarRandom> nrng = nullptr, std::int32_t state = 0);

    void Reset(const std::string& axiom, std::shared_ptr<GrammarRandom> nrng);
    std::optional<std::string> GetNextSymbol();
    std::optional<std::string> GetNextSymbol(std::int32_t& mode);

    std::size_t depth() const { return contextStack_.size(); }
    std::int32_t state() const { return state_; }
    const std::shared_ptr<GrammarRandom>& rng() const { return rng_; }

private:
    void Start(const std::string& axiom);

    std::shared_ptr<GrammarRandom> rng_;
    std::int32_t state_;
    std::shared_ptr<const GenerationRules> rules_;
    std::vector<ProductionContext> contextStack_;
};
