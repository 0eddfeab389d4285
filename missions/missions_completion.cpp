// Announcements of completed achievements and rank-ups and their texts.
#include "foundation/translation.h"
#include "missions/missions_config.h"
#include "missions/missions_system.h"
#include "missions/missions_user.h"
#include "missions/missions_rules.h"

namespace missions {

namespace {

using MS = MissionsSystem;

using rules::Low32;

// A text as shown: "t9n:" texts are translation keys.
std::string Translate(const std::string& text) { return Translation::Str(text); }

// The queue is left untouched while nobody listens, so waiting stubs survive until a later call
// finds a listener. Delivery only hands the stub over; running its onComplete is left to the
// receiver.
void Deliver(std::vector<MS::CompletionStubContainer>& pending, const MS::StubEvent& event) {
    if (event.empty()) return;
    // Stubs added while delivering are delivered too.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // A copy, because a listener may push to the same queue and a reallocation would leave a
        // reference dangling.
        const MS::CompletionStubContainer stub = pending[i];
        event.Invoke(stub);
    }
    pending.clear();
}

}  // namespace

std::string MS::GetText(const std::string& text, int qty) {
    std::string s = Translate(text);
    const std::string value = std::to_string(qty);
    // The search resumes behind the inserted value, so inserted text is not scanned again. "Win
    // {0} of {0}" with 12 becomes "Win 12 of 12".
    for (std::size_t at = s.find("{0}"); at != std::string::npos; at = s.find("{0}", at + value.size()))
        s.replace(at, 3, value);
    return s;
}

std::string MS::GetText(const std::string& text) { return Translate(text); }

MS::CompletionStubContainer MS::CreateMissionCompletion(const Achievement& ach) {
    // Both texts show the target of the first condition only; an achievement without conditions
    // shows 0.
    const int target = ach.conditions_.empty() ? 0 : Low32(ach.conditions_.front().value_);
    CompletionStubContainer stub;
    stub.id = ach.id_;
    stub.title = GetText(ach.title_, target);
    stub.desc = GetText(ach.desc_, target);
    stub.image = ach.image_;
    // The rewards are captured by value, so a stub that waits in a queue does not depend on the
    // configuration it was made from.
    stub.onComplete = [rewards = ach.rewards_] {
        if (!user_ || !instance) return;
        // The player's rank when the reward is collected decides which rewards apply.
        const std::string rankId = user_->rankId_;
        for (const auto& r : rewards)
            if (r.rankId_ == rankId && instance) instance->GrantDigitalProduct(r.rewardId_, Low32(r.qty_));
    };
    return stub;
}

MS::CompletionStubContainer MS::CreateRankCompletion(const Rank& rank) {
    CompletionStubContainer stub;
    stub.id = rank.id_;
    stub.title = GetText(rank.title_);
    stub.desc = GetText(rank.desc_);
    stub.image = rank.image_;
    stub.onComplete = [rewardId = rank.rewardId_, qty = rank.qty_] {
        if (instance) instance->GrantDigitalProduct(rewardId, Low32(qty));
    };
    return stub;
}

// During a round the stub is queued and shown briefly through the toastie event. Outside a round
// it goes straight to the notification listeners, or into the queue if there are none.
void MS::MissionComplete(const CompletionStubContainer& stub) {
    onMissionComplete.Invoke(stub);
    if (roundActive()) {
        pendingMissionCompletes.push_back(stub);
        onMissionCompleteToastie.Invoke(stub);
    } else if (!onMissionCompleteNotification.empty()) {
        onMissionCompleteNotification.Invoke(stub);
    } else {
        pendingMissionCompletes.push_back(stub);
    }
}

// Unlike a completed mission, a rank-up outside a round with no listener is not queued: its reward
// is granted at once.
void MS::RankUp(const CompletionStubContainer& stub) {
    if (roundActive()) {
        pendingRankUps.push_back(stub);
    } else if (!onRankUpNotification.empty()) {
        onRankUpNotification.Invoke(stub);
    } else if (!instance) {
        // Nobody can be paid: the rank-up waits with its reward until the next delivery.
        pendingRankUps.push_back(stub);
    } else if (stub.onComplete) {
        stub.onComplete();
    }
}

void MS::DoPendingMissionCompletes() { Deliver(pendingMissionCompletes, onMissionCompleteNotification); }

void MS::DoPendingRankUps() { Deliver(pendingRankUps, onRankUpNotification); }

}  // namespace missions
