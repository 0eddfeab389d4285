// RulesFileParser: the level grammar of the world builder. Reads the packaged text "rules" at
// every creation and hands out the endless level sequence from the axiom "Level", one section
// template name per call. Lives on the world builder's scene object.
//
// Depends on: run/generation_rules, platform (core, log).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "run/generation_rules.h"

class RulesFileParser : public platform::Component {
public:
    // The level grammar, read anew at every creation; an unreadable text leaves an empty rule set.
    static std::shared_ptr<const GenerationRules> rules;
    static const std::string axiom;     // "Level"
    static std::string rulesHash;       // the earlier text asked for; none in this game

    // Seeds the level generator, reads the level grammar and starts the sequence.
    void OnCreate() override;

    static void LoadRules();
    // The next section template name, or none when the grammar yields nothing.
    std::optional<std::string> GetNextSection();
    // Starts the sequence again from "Level"; the generator runs on.
    void Reset();

    // Replaces the level generator and restarts the sequence (tests use a fixed seed).
    void UseGenerator(std::shared_ptr<GrammarRandom> generator);

    const std::shared_ptr<GrammarRandom>& rng() const { return rng_; }
    SequenceProducer* sequence() const { return sequence_.get(); }

private:
    std::unique_ptr<SequenceProducer> sequence_;
    std::shared_ptr<GrammarRandom> rng_;
};
