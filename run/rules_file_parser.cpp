/*
 * Keeps one static rule set for the level grammar and draws section names from a sequence that
 * each instance builds over it. The rules must be loaded before the sequence is made, because the
 * producer is handed them at construction.
 */
#include "run/rules_file_parser.h"

#include "platform/core/log.h"

std::shared_ptr<const GenerationRules> RulesFileParser::rules;
const std::string RulesFileParser::axiom = "Level";
std::string RulesFileParser::rulesHash;

void RulesFileParser::OnCreate() {
    rng_ = GrammarRandom::FromClock();
    LoadRules();
    sequence_ = std::make_unique<SequenceProducer>(rules, axiom, rng_, 0);
}

// Swaps only the static rule set; a sequence already built is not restarted here.
void RulesFileParser::LoadRules() {
    try {
        rules = GenerationRules::FromResource("rules", rulesHash);
    } catch (const GrammarError& e) {
        platform::Log(std::string("RulesFileParser: the level grammar cannot be read (") + e.what() +
                      "); no sections will be built.");
        // An empty set rather than null gives OnCreate something to build its producer on.
        rules = std::make_shared<const GenerationRules>();
    }
}

std::optional<std::string> RulesFileParser::GetNextSection() {
    // Before creation there is no sequence, which callers see as no section.
    if (!sequence_) return std::nullopt;
    return sequence_->GetNextSymbol();
}

void RulesFileParser::Reset() {
    if (sequence_) sequence_->Reset(axiom, rng_);
}

void RulesFileParser::UseGenerator(std::shared_ptr<GrammarRandom> generator) {
    rng_ = generator ? std::move(generator) : GrammarRandom::FromClock();
    sequence_ = std::make_unique<SequenceProducer>(rules, axiom, rng_, 0);
}
