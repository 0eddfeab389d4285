/*
 * Covers rule texts from reading to use. GenerationRules turns a text into rules, ProductionRule
 * picks a production from a random value and a logic state, and SequenceProducer expands an axiom
 * into terminal symbols, one per request. Further tests analyse the rule graph, load texts by path
 * or hash, and run the packaged grammars and the RulesFileParser component. Producers draw from a
 * seeded GrammarRandom, so the order in which values are drawn is part of what is checked. The
 * resource root, the Global statics, the rules cache and the clock seed source are process-wide
 * and carry over between tests unless reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "foundation/global.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"
#include "run/generation_rules.h"
#include "run/rules_file_parser.h"

namespace {

std::shared_ptr<GenerationRules> Rules(const std::string& text) { return GenerationRules::FromText(text); }

std::shared_ptr<GrammarRandom> Seeded(std::uint32_t seed) { return std::make_shared<GrammarRandom>(seed); }

// Stops at the first empty answer, so a finite grammar may give fewer than count symbols, while an
// endless one is cut off at count.
std::vector<std::string> Take(SequenceProducer& p, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        auto s = p.GetNextSymbol();
        if (!s) break;
        out.push_back(*s);
    }
    return out;
}

std::vector<std::string> Expand(const std::string& text, const std::string& axiom, int count, std::uint32_t seed = 7) {
    // The last argument is the logic state; 0 means that no label is set. The producer and its
    // generator are new for each call, so two calls with equal arguments start from the same
    // point.
    SequenceProducer p(Rules(text), axiom, Seeded(seed), 0);
    return Take(p, count);
}

using Strings = std::vector<std::string>;

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as given, which matters because hashes are taken over the text.
    // The temporary stream closes at the end of the statement, before a test reads the file.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading texts

TEST(GenerationRulesParse, SlotFormsGiveNameAndCounts) {
    auto rules = Rules("R\nA B:2 C:0-3 :x D:1-1\n");
    const auto& p = rules->TryGetRule("R")->productions.at(0);
    // A range is {lowest, highest, name}: B:2 gives {2, 2}, and a slot without a count gives {1,
    // 1}. In :x no name stands before the colon, so the whole token is the name.
    std::vector<SymbolRange> expected{{1, 1, "A"}, {2, 2, "B"}, {0, 3, "C"}, {1, 1, ":x"}, {1, 1, "D"}};
    EXPECT_EQ(p, expected);
}

TEST(GenerationRulesParse, LineKindsWeightsAndComments) {
    auto rules = Rules(
        "# comment between rules\n"
        "R\n"
        "%3 A\n"
        "\t%1.5 B C\n"
        "# comment inside the rule\n"
        "\t# tabbed comment\n"
        "D E\n"
        "%2\n"
        "\n"
        "S\n"
        "X\n");
    const ProductionRule* r = rules->TryGetRule("R");
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->conditional());
    // Weights stand in production order, and the unmarked line D E weighs 1, so the total is 3 +
    // 1.5 + 1 + 2 = 7.5. The comment lines neither add a production nor end the rule.
    EXPECT_EQ(r->probabilities, (std::vector<float>{3, 1.5f, 1, 2}));
    EXPECT_FLOAT_EQ(r->probabilityTotal, 7.5f);
    ASSERT_EQ(r->productions.size(), 4u);
    EXPECT_EQ(r->productions[1].size(), 2u);
    EXPECT_TRUE(r->productions[3].empty());  // a weight line without symbols
    EXPECT_NE(rules->TryGetRule("S"), nullptr);
    EXPECT_EQ(rules->rules.size(), 2u);
}

TEST(GenerationRulesParse, LineEndingsAndBlanks) {
    // CR, CRLF and LF all end lines; a blank-only header gives the empty symbol; a doubled blank
    // inside a production is a symbol with the empty name.
    auto rules = Rules("A\r\nX  Y\r\rB\rZ\n\n \nW");
    // CRLF has to count as one line end. Read as two, it would put an empty line after the header
    // A and close that rule before its production.
    ASSERT_NE(rules->TryGetRule("A"), nullptr);
    EXPECT_EQ(rules->TryGetRule("A")->productions[0],
              (std::vector<SymbolRange>{{1, 1, "X"}, {1, 1, ""}, {1, 1, "Y"}}));
    ASSERT_NE(rules->TryGetRule("B"), nullptr);
    ASSERT_NE(rules->TryGetRule(""), nullptr);
    EXPECT_EQ(rules->TryGetRule("")->productions[0][0].symbol, "W");
}

TEST(GenerationRulesParse, ConditionsReadLabelsAndFallback) {
    auto rules = Rules("R\n(a !b c) X Y\n() Z\n(!) Q\nF\nG\n");
    const ProductionRule* r = rules->TryGetRule("R");
    ASSERT_TRUE(r->conditional());
    // Labels take bits in the order they first appear in the text: 1, 2, 4. The condition (a !b c)
    // becomes the required bits 1 | 4 = 5 and the forbidden bit 2.
    const std::int32_t a = *rules->states.Find("a"), b = *rules->states.Find("b"), c = *rules->states.Find("c");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 4);
    ASSERT_EQ(r->conditions.size(), 3u);
    EXPECT_EQ(r->conditions[0], (ConditionFlags{a | c, b}));
    EXPECT_EQ(r->conditions[1], (ConditionFlags{0, 0}));
    EXPECT_EQ(r->conditions[2], (ConditionFlags{0, 0}));
    EXPECT_EQ(r->productions[0], (std::vector<SymbolRange>{{1, 1, "X"}, {1, 1, "Y"}}));
    // The first three productions share their index with the conditions. F and G follow without a
    // condition and form the fallback, hence five productions for three conditions.
    EXPECT_EQ(r->productions.size(), 5u);
    EXPECT_TRUE(r->probabilities.empty());
}

TEST(GenerationRulesParse, ModeListsOnHeaders) {
    struct Case {
        const char* header;
        std::int32_t mode;
    };
    const Case cases[] = {
        {"Rule [a b]", 1 | 2}, {"Rule [ a b ]", 1 | 2}, {"Rule [a b ]", 1 | 2}, {"Rule [a]", 1},
        {"Rule []", 0},        {"Rule [ ]", 0},         {"Rule [b] ignored", 1},
    };
    for (const auto& c : cases) {
        // A new rule set per header starts the bits over, so b is 1 in the last case though it is
        // 2 in the first. Blanks next to the brackets are accepted here, whereas a lone "(" in a
        // condition is an error.
        auto rules = Rules(std::string(c.header) + "\nX\n");
        EXPECT_EQ(rules->TryGetRule("Rule")->mode, c.mode) << c.header;
    }
}

TEST(GenerationRulesParse, LabelBitsWrapAfterThirtyTwo) {
    std::string line = "(";
    for (int i = 0; i < 33; ++i) line += (i ? " l" : "l") + std::to_string(i);
    line += ") X";
    auto rules = Rules("R\n" + line + "\n");
    EXPECT_EQ(*rules->states.Find("l0"), 1);
    EXPECT_EQ(*rules->states.Find("l31"), static_cast<std::int32_t>(0x80000000u));
    // The 32 bits are handed out before numbering starts over: l31 gets the sign bit and l32 gets
    // bit 0 again, so a state cannot tell l0 from l32.
    EXPECT_EQ(*rules->states.Find("l32"), *rules->states.Find("l0"));
    // A label that the text does not use adds no bit.
    EXPECT_EQ(rules->GetLogicState({"l1", "l2", "unknown"}), 2 | 4);
}

TEST(GenerationRulesParse, ModeFlagsQuery) {
    auto rules = Rules("R [a b]\nX\n");
    // The names become a required mask, a = 1, and a forbidden mask, !b = 2. The unknown zzz is
    // dropped.
    EXPECT_EQ(rules->GetModeFlags({"a", "!b", "zzz"}), (ConditionFlags{1, 2}));
}

TEST(GenerationRulesParse, BrokenTextsAreRejectedWhole) {
    const char* cases[] = {
        "R\nA\n\nR\nB\n",       // two rules with one symbol
        "R\nA\n(a) B\n",        // a conditional line after a plain line
        "R\n%2 A\n(a) B\n",     // ... after a weight line
        "R\n%x A\n",            // a weight that is not a number
        "R\n% A\n",             // an empty weight
        "R\nA:\n",              // an empty count
        "R\nA:-3\n",            // an empty lower count
        "R\nA:2-\n",            // an empty upper count
        "R\nA:x\n",             // a count that is not a number
        "R\nA:3-1\n",           // upper count below lower count
        "R\n(a b X\n",          // no token ending in ")"
        "R\n( a) X\n",          // a lone "("
        "R\n(a  b) X\n",        // an empty token inside a condition
        "Rule [a\nX\n",         // no token ending in "]"
        "Rule [a  b]\nX\n",     // an empty token inside a mode list
        "R\n\t\nX\n",           // a production line blank after trimming
        "R\n   \n",             // ... of blanks
    };
    // Reading throws, so the caller gets no rule set even when other lines are sound. The last two
    // texts show that a line of blanks inside a rule is an error, unlike an empty line, which ends
    // the rule.
    for (const char* text : cases) {
        EXPECT_THROW(Rules(text), GrammarError) << text;
    }
}

TEST(GenerationRulesParse, ErrorsNameTheLine) {
    try {
        Rules("R\nA\nB:x\n");
        FAIL();
    } catch (const GrammarError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------------------------------------
// Choosing a production

TEST(GenerationRulesChoice, WeightedWalkAndTies) {
    auto rules = Rules("R\n%3 A\n%1 B\n\nOne\nX\n\nNone [a]\n");
    const ProductionRule& r = *rules->TryGetRule("R");
    struct Case {
        float value;
        const char* symbol;
    };
    // The value is scaled by the total weight of 4 and held against the running sum. 0.8 gives
    // 3.2, past A's 3, and so chooses B; 0.75 gives exactly 3 and stays with A, so a tie goes to
    // the earlier production.
    for (auto c : {Case{0.5f, "A"}, Case{0.8f, "B"}, Case{0.75f, "A"}, Case{0.0f, "A"}, Case{0.99f, "B"}}) {
        EXPECT_EQ(r.GetProduction(c.value, 0).at(0).symbol, c.symbol) << c.value;
    }
    EXPECT_EQ(rules->TryGetRule("One")->GetProduction(0.99f, 0).at(0).symbol, "X");
    EXPECT_TRUE(rules->TryGetRule("None")->GetProduction(0.5f, 0).empty());
}

TEST(GenerationRulesChoice, ConditionsFirstMatchThenFallback) {
    auto rules = Rules("R\n(a) X\n(!b) Y\nZ\n\nNoFallback\n(a) X\n");
    const ProductionRule& r = *rules->TryGetRule("R");
    const std::int32_t a = *rules->states.Find("a"), b = *rules->states.Find("b");
    // In state 0 the label a is missing, so X is passed over, and b is missing too, so !b holds
    // and Y is taken. With b alone both conditions fail and the fallback Z is left; with both
    // labels set X matches.
    EXPECT_EQ(r.GetProduction(0.9f, 0).at(0).symbol, "Y");
    EXPECT_EQ(r.GetProduction(0.0f, b).at(0).symbol, "Z");
    EXPECT_EQ(r.GetProduction(0.0f, a | b).at(0).symbol, "X");
    EXPECT_TRUE(rules->TryGetRule("NoFallback")->GetProduction(0.5f, 0).empty());
}

// ---------------------------------------------------------------------------------------------
// Expanding

TEST(SequenceProducerTest, RepeatCountsAndOptionalSlots) {
    // Ten symbols are asked for, but the rule is used up after three.
    EXPECT_EQ(Expand("R\nN:2 M\n", "R", 10), (Strings{"N", "N", "M"}));
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        auto out = Expand("R\nN:0-1 M\n", "R", 10, seed);
        EXPECT_TRUE(out == (Strings{"M"}) || out == (Strings{"N", "M"})) << seed;
    }
}

TEST(SequenceProducerTest, RightRecursionRunsForEverOnAFlatStack) {
    SequenceProducer p(Rules("Level\nA Level\n"), "Level", Seeded(3), 0);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(p.GetNextSymbol(), "A");
        // Level is the last slot, so its expansion takes the place of the finished frame instead
        // of being stacked on it. Otherwise the depth would grow with the rounds, towards 1000
        // here.
        ASSERT_EQ(p.depth(), 1u);
    }
}

TEST(SequenceProducerTest, NothingToProduce) {
    // Take stops at the first request without an answer, so an empty list means that the producer
    // gave no symbol at all.
    EXPECT_TRUE(Expand("R\nA\n", "Missing", 5).empty());            // axiom names no rule
    EXPECT_TRUE(Expand("R\n", "R", 5).empty());                     // rule without productions
    EXPECT_TRUE(Expand("R\n(a) X\n", "R", 5).empty());              // no condition holds, no fallback
    EXPECT_EQ(Expand("R\nE A\n\nE\n%2\n", "R", 5), (Strings{"A"}));  // empty production: go on
}

TEST(SequenceProducerTest, ModesAccumulateAlongTheChain) {
    auto rules = Rules("Level\nA Inner Level\n\nInner [x]\nB Deeper\n\nDeeper [y]\nC\n");
    const std::int32_t x = *rules->modes.Find("x"), y = *rules->modes.Find("y");
    SequenceProducer p(rules, "Level", Seeded(1), 0);
    // Starting from -1 shows that the producer writes the mode even when it is 0.
    std::int32_t mode = -1;
    EXPECT_EQ(p.GetNextSymbol(mode), "A");
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(p.GetNextSymbol(mode), "B");
    EXPECT_EQ(mode, x);
    // The mode is the union of the modes of the rules between the axiom and the symbol. Deeper is
    // Inner's last slot, so the frame that replaces Inner's still has to carry x. Back in Level
    // both bits are gone.
    EXPECT_EQ(p.GetNextSymbol(mode), "C");
    EXPECT_EQ(mode, x | y);
    EXPECT_EQ(p.GetNextSymbol(mode), "A");
    EXPECT_EQ(mode, 0);
}

TEST(SequenceProducerTest, ModeOfARecursiveHeadStaysOnTheChain) {
    auto rules = Rules("Level [m]\nA Level\n");
    SequenceProducer p(rules, "Level", Seeded(1), 0);
    std::int32_t mode = 0;
    // Adding the same bit again leaves the mode at 1, however often Level follows itself.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.GetNextSymbol(mode), "A");
        EXPECT_EQ(mode, 1);
    }
    // mode still holds 1 at this point, so the 0 afterwards shows that it is cleared when there is
    // no symbol.
    auto none = SequenceProducer(rules, "Nope", Seeded(1), 0).GetNextSymbol(mode);
    EXPECT_FALSE(none);
    EXPECT_EQ(mode, 0);
}

TEST(SequenceProducerTest, DrawOrderIsOneFloatPerRuleAndOneIntPerSlot) {
    // Every rule expansion takes one value from the generator and every slot entered takes one,
    // a fixed count (Level, B:2) as much as a range (A:1-3). A replica of the generator that
    // skips the same number of values must then stand where the producer's generator stands.
    const std::uint32_t seed = 12345;
    SequenceProducer p(Rules("Level\nA:1-3 B:2 Level\n"), "Level", Seeded(seed), 0);
    GrammarRandom replica(seed);
    int draws = 1;  // the axiom's expansion
    Strings expected;
    for (int round = 0; round < 20; ++round) {
        if (round > 0) draws += 2;  // the tail slot Level is entered, then expanded
        GrammarRandom counter(seed);
        // Skips the values used before slot A of this round and draws the next one as its count.
        // Round 0 skips 1 and uses the second value; round 1 skips 5 and uses the sixth.
        for (int i = 0; i < draws; ++i) counter.NextNonNegative();
        const int count = counter.NextInt(1, 3);
        draws += 2;  // slot A:1-3, then slot B:2
        for (int i = 0; i < count; ++i) expected.push_back("A");
        expected.insert(expected.end(), {"B", "B"});
    }
    // Exactly the expected number of symbols is taken, because a further request would enter the
    // tail slot Level and draw more. The 20 rounds use 3 + 19 * 4 = 79 values.
    EXPECT_EQ(Take(p, static_cast<int>(expected.size())), expected);
    for (int i = 0; i < draws; ++i) replica.NextNonNegative();
    EXPECT_EQ(p.rng()->NextNonNegative(), replica.NextNonNegative());
}

TEST(SequenceProducerTest, FixedSeedGivesTheSameSequenceAndResetRestarts) {
    const std::string text = "Level\n%2 A:1-2 Level\n%1 B Mid Level\n\nMid\n%1 C\n%1 D:0-2\n";
    auto a = Expand(text, "Level", 200, 99);
    EXPECT_EQ(a, Expand(text, "Level", 200, 99));
    EXPECT_NE(a, Expand(text, "Level", 200, 100));
    std::set<std::string> seen(a.begin(), a.end());
    // With this seed 200 symbols reach both weighted choices and the optional D slot, so the
    // comparisons above cover each production of the text.
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C", "D"}));

    // Reset with a fresh generator of the same seed replays the sequence.
    SequenceProducer p(Rules(text), "Level", Seeded(99), 0);
    // Moves the stack and the generator away from their starting point, so that Reset has
    // something to undo.
    Take(p, 50);
    p.Reset("Level", Seeded(99));
    EXPECT_EQ(Take(p, 200), a);
}

TEST(SequenceProducerTest, DeterministicGoldenSequence) {
    // Pins the generator and the draw order: a change here changes every packaged world.
    auto seq = Expand("Level\n%3 A:0-2 Level\n%1 B Level\n", "Level", 16, 2024);
    // A round adds no, one or two letters when A:0-2 is chosen, so the letters of the string do
    // not match the rounds one to one.
    std::string joined;
    for (auto& s : seq) joined += s;
    EXPECT_EQ(joined, "AAAAAABAABAAAAAA");
}

TEST(SequenceProducerTest, RunawayTextsEndInsteadOfHanging) {
    platform::LogCapture log;
    // The two texts run away differently. Loop is its own last slot and keeps the stack flat,
    // while Left leaves an A waiting at each expansion. A limit on the depth alone would miss the
    // first.
    EXPECT_TRUE(Expand("Loop\nLoop\n", "Loop", 3).empty());          // only names itself
    EXPECT_TRUE(Expand("Left\nLeft A\n", "Left", 3).empty());        // left recursion
    EXPECT_TRUE(log.Contains("without reaching a terminal"));
}

// ---------------------------------------------------------------------------------------------
// Analyses

TEST(GenerationRulesAnalysis, TerminalsAxiomsAndReachability) {
    auto rules = Rules(
        "Top\nA Mid\n\n"
        "Mid\n(flag) B\nC\n\n"
        "Other\n%1 D\n%1 E:0\n\n"
        "Lonely\nTop\n");
    // A terminal is a symbol in a production that heads no rule. An axiom is a rule that no
    // production names: Lonely uses Top and Top uses Mid, which leaves Other and Lonely.
    EXPECT_EQ(rules->GetTerminalSymbolsSet(), (std::set<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(rules->GetAxiomSymbolsSet(), (std::set<std::string>{"Other", "Lonely"}));
    EXPECT_EQ(rules->GetRuleSymbolsSet(), (std::set<std::string>{"Top", "Mid", "Other", "Lonely"}));
    // The conditional rule follows only the production chosen under the state.
    EXPECT_EQ(rules->GetReachableTerminalSet({"Top"}, 0), (std::set<std::string>{"A", "C"}));
    const std::int32_t flag = *rules->states.Find("flag");
    EXPECT_EQ(rules->GetReachableTerminalSet({"Lonely"}, flag), (std::set<std::string>{"A", "B"}));
    // Repeat counts are ignored: E:0 still counts.
    EXPECT_EQ(rules->GetReachableTerminals({"Other", "Top"}, 0), (Strings{"A", "C", "D", "E"}));
    EXPECT_EQ(rules->GetTerminalSymbols().size(), 5u);
}

TEST(GenerationRulesAnalysis, Determinism) {
    auto rules = Rules(
        "Fixed\nA B Cond\n\n"
        "Cond\n(a) X\nY\n\n"
        "Choice\n%1 A\n%1 B\n\n"
        "Wraps\nFixed Choice\n\n"
        "Self\nA Self\n\n"
        "Loop1\nLoop2\n\nLoop2\nLoop1 Choice\n");
    EXPECT_TRUE(rules->RuleIsDeterministic("Terminal"));
    EXPECT_TRUE(rules->RuleIsDeterministic("Fixed"));
    // The state decides Cond, not a random value, so it counts as deterministic. So does a symbol
    // without a rule.
    EXPECT_TRUE(rules->RuleIsDeterministic("Cond"));
    EXPECT_FALSE(rules->RuleIsDeterministic("Choice"));
    EXPECT_FALSE(rules->RuleIsDeterministic("Wraps"));
    EXPECT_TRUE(rules->RuleIsDeterministic("Self"));
    // The cycle between Loop1 and Loop2 must neither keep the search going for ever nor hide
    // Choice, which is reached through it.
    EXPECT_FALSE(rules->RuleIsDeterministic("Loop1"));
}

// ---------------------------------------------------------------------------------------------
// Texts by path

struct GrammarFilesTest : ::testing::Test {
    platform::testing::TempFolder folder;
    void SetUp() override {
        // Statics and cached rules are dropped both before and after a test, so nothing left from
        // an earlier root is used here, and nothing read from the temporary folder outlives it.
        platform::Resources::SetRoot(folder.path());
        Global::ResetStaticsForTests();
        GenerationRules::ResetRulesCacheForTests();
        // Names the folder under which earlier texts are looked up, so they belong in Root/Rules.
        WriteFile(folder.File("ResourceRoot.txt"), "Root\n");
    }
    void TearDown() override {
        GenerationRules::ResetRulesCacheForTests();
        Global::ResetStaticsForTests();
        platform::Resources::SetRoot({});
    }
};

TEST_F(GrammarFilesTest, HashIsTheMd5OfTheText) {
    WriteFile(folder.File("g.txt"), "R\nA\n");
    auto rules = GenerationRules::FromResource("g");
    EXPECT_EQ(rules->hash, GenerationRules::GetHashFromText("R\nA\n"));
    EXPECT_EQ(GenerationRules::GetHashFromText(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(GrammarFilesTest, MissingTextRaises) {
    platform::LogCapture log;
    EXPECT_THROW(GenerationRules::FromResource("nothing-here"), GrammarError);
}

TEST_F(GrammarFilesTest, AnEarlierTextIsFoundByItsHash) {
    const std::string old = "R\nOld\n";
    WriteFile(folder.File("g.txt"), "R\nNew\n");
    WriteFile(folder.File("Root/Rules/v1.txt"), old);
    // The file name v1 says nothing about the hash, so the earlier text has to be recognised by
    // its content. Handing out Old for the path g must not change what later requests for g
    // without that hash receive.
    auto asked = GenerationRules::FromResource("g", GenerationRules::GetHashFromText(old));
    EXPECT_EQ(asked->TryGetRule("R")->productions[0][0].symbol, "Old");
    EXPECT_EQ(asked->hash, GenerationRules::GetHashFromText(old));
    // An unknown hash, or none, reads the packaged text.
    EXPECT_EQ(GenerationRules::FromResource("g", "0123")->TryGetRule("R")->productions[0][0].symbol, "New");
    EXPECT_EQ(GenerationRules::FromResource("g")->TryGetRule("R")->productions[0][0].symbol, "New");
}

TEST_F(GrammarFilesTest, ParserWithoutALevelGrammarYieldsNothing) {
    platform::testing::TestEngine t;
    platform::LogCapture log;
    // The folder holds no level grammar. The component is created all the same and answers with
    // nothing and a log line instead of an exception.
    auto* parser = t->CreateObject("World")->AddComponent<RulesFileParser>();
    EXPECT_FALSE(parser->GetNextSection());
    EXPECT_TRUE(log.Contains("level grammar"));
}

// ---------------------------------------------------------------------------------------------
// The packaged grammars

namespace {
// Compared for equality with the terminals of the packaged grammar, so a section added to or
// dropped from that grammar has to be changed here as well. The same holds for the obstacles
// below.
const std::set<std::string> kSections{"SectionStart", "SectionEasy",  "SectionMixed",
                                      "SectionOpen",  "SectionBirds", "SectionMeteors"};
const std::set<std::string> kObstacles{"Bird", "Plane", "Balloon", "Satellite", "PickupSlot", "BoostZone"};
}  // namespace

TEST(PackagedGrammars, LevelGrammarNamesSectionsAndNeverEnds) {
    platform::Resources::SetRoot({});
    auto rules = GenerationRules::FromResource("rules");
    EXPECT_EQ(rules->GetTerminalSymbolsSet(), kSections);
    EXPECT_EQ(rules->GetAxiomSymbolsSet(), (std::set<std::string>{"Level"}));
    SequenceProducer p(rules, "Level", Seeded(5), 0);
    auto seq = Take(p, 2000);
    ASSERT_EQ(seq.size(), 2000u);
    EXPECT_EQ(seq.front(), "SectionStart");
    // The start section comes first and does not return. A depth of at most 3 after 2000 symbols
    // shows that the endless recursion does not pile up frames.
    EXPECT_EQ(std::count(seq.begin(), seq.end(), "SectionStart"), 1);
    EXPECT_LE(p.depth(), 3u);
    for (const auto& s : seq) EXPECT_TRUE(kSections.contains(s)) << s;
}

TEST(PackagedGrammars, EveryPropAxiomYieldsAnObstacleTemplate) {
    platform::Resources::SetRoot({});
    Global::ResetStaticsForTests();
    auto root = Global::ResourceRoot();
    ASSERT_TRUE(root);
    auto rules = GenerationRules::FromResource(*root + "/prop_rules");
    EXPECT_EQ(rules->GetTerminalSymbolsSet(), kObstacles);
    // One generator serves the whole loop. Seeding it anew for each try would repeat the same
    // draws twenty times and test one path per axiom.
    auto rng = Seeded(8);
    for (const auto& axiom : rules->GetRuleSymbolsSet()) {
        for (int i = 0; i < 20; ++i) {
            auto first = SequenceProducer(rules, axiom, rng, 0).GetNextSymbol();
            ASSERT_TRUE(first) << axiom;
            EXPECT_TRUE(kObstacles.contains(*first)) << axiom << " -> " << *first;
        }
    }
}

TEST(PackagedGrammars, ParserReadsRulesAndResetRestartsFromLevel) {
    platform::Resources::SetRoot({});
    platform::testing::TestEngine t;
    auto* parser = t->CreateObject("World")->AddComponent<RulesFileParser>();
    ASSERT_NE(RulesFileParser::rules, nullptr);
    EXPECT_EQ(parser->GetNextSection(), "SectionStart");
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(parser->GetNextSection());
    // A level sequence has its start section at the front and not again, so seeing it a second
    // time proves the restart.
    parser->Reset();
    EXPECT_EQ(parser->GetNextSection(), "SectionStart");

    // The clock seed is injectable: the same seed gives the same level sequence.
    GrammarRandom::SetClockSeedSource([] { return 42u; });
    // Both components have to be created while the seed source is set, since it is cleared before
    // their sections are asked for.
    auto* a = t->CreateObject("A")->AddComponent<RulesFileParser>();
    auto* b = t->CreateObject("B")->AddComponent<RulesFileParser>();
    GrammarRandom::SetClockSeedSource({});
    // The parsers take turns, so a generator shared between them would split one run of values and
    // the sequences would drift apart.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a->GetNextSection(), b->GetNextSection());
}
