// Progress views for a host's screens: the player's rank, every rank, and the achievements in
// their windows with their progress.
#include <algorithm>

#include "missions/missions_config.h"
#include "missions/missions_rules.h"
#include "missions/missions_system.h"
#include "missions/missions_user.h"

namespace missions {

using namespace rules;

// Makes at most one call, for the rank whose id matches the user's. With thresholds 100 and 300
// and a stat at 150, value is 50, valueToNext is 200 and progress is Ratio(50, 200).
void MS::CreateRankStub(const RankStubDelegate& onCreateStub) {
    if (!config_ || !user_ || !config_->usingRanks() || !onCreateStub) return;
    const auto config = config_;
    const auto& ranks = config->ranks_;
    const auto cur = std::find_if(ranks.begin(), ranks.end(), [](const Rank& r) { return r.id_ == user_->rankId_; });
    // A rank id that the configuration does not contain produces no stub.
    if (cur == ranks.end()) return;
    const auto next = cur + 1;
    float progress = 1.0f;
    std::int64_t value = 0;
    std::int64_t valueToNext = 0;
    // For the last rank this block is skipped, so the stub gets progress 1 with both values 0.
    if (next != ranks.end()) {
        valueToNext = SaturatingSub(next->value_, cur->value_);
        progress = 0.0f;
        // The stat measured is the one named by the current rank, not the next. Without a record
        // of it, progress and value stay 0 while valueToNext still carries the gap.
        if (auto stat = user_->stats_.find(cur->stat_); stat != user_->stats_.end()) {
            value = SaturatingSub(stat->second.value_, cur->value_);
            progress = Ratio(value, valueToNext);
        }
    }
    onCreateStub(static_cast<int>(cur - ranks.begin()), GetText(cur->title_), GetText(cur->desc_), progress, value, valueToNext);
}

// Reports every configured rank, the player's own included, and needs no user. The count goes out
// before the stubs, and either callback may be unset.
void MS::CreateOtherRankStubs(const ListDelegate& onCreateList, const OtherRankStubDelegate& onCreateStub) {
    if (!config_ || !config_->usingRanks()) return;
    const auto config = config_;
    if (onCreateList) onCreateList(static_cast<int>(config->ranks_.size()));
    if (!onCreateStub) return;
    for (std::size_t i = 0; i < config->ranks_.size(); ++i) {
        const Rank& r = config->ranks_[i];
        onCreateStub(static_cast<int>(i), GetText(r.title_), GetText(r.desc_), r.value_, r.rewardId_, r.qty_);
    }
}

namespace {

// A stub kept back until the count is known. The pointer refers into the configuration's sets, so
// it is only good while CreateAchievementStubs runs.
struct Delivery {
    const MS::Achievement* ach;
    int goal;
    float ratio;
};

// One condition's share of an achievement in progress.
float Share(const MS::Condition& cond, MS::UserAch& progress) {
    if (IsPerRound(cond.stat_)) return 0.0f;
    auto stat = MS::user_->stats_.find(cond.stat_);
    if (stat == MS::user_->stats_.end()) return 0.0f;
    std::int64_t value = stat->second.value_;
    // Plain stats count from the base stored with the achievement: base 40 and value 65 give 25. A
    // missing base is set to the current value, so the first look gives 0 and also changes the
    // user's record.
    if (IsPlain(cond.stat_)) {
        auto base = progress.statBases_.try_emplace(cond.stat_, value).first;
        value = SaturatingSub(value, base->second);
    }
    // Only the two "greater" comparisons have partial progress; any other is all or nothing.
    switch (cond.comparison_) {
        case MS::Comparison::Greater:
        case MS::Comparison::GreaterEqual: return Ratio(value, cond.value_);
        default: return Holds(cond.comparison_, value, cond.value_) ? 1.0f : 0.0f;
    }
}

// True when the base stat of each condition is in shippedStats, and so also true for an
// achievement without conditions.
bool Shipped(const MS::Achievement& ach) {
    for (const auto& cond : ach.conditions_) {
        const std::string base(BaseStatName(cond.stat_));
        if (!Contains(MS::shippedStats, base)) return false;
    }
    return true;
}

}  // namespace

// Works in two passes. Achievements with no progress record go to onCreateStub at once; completed
// and in-progress ones are collected, counted through onCreateList and then delivered. The count
// therefore covers only the collected ones.
void MS::CreateAchievementStubs(const ListDelegate& onCreateList, const AchievementStubsDelegate& onCreateStub) {
    RefreshDate();
    if (!config_ || !user_) return;
    const auto config = config_;
    const auto userHold = user_;
    // Taken once, so all sets are compared with the same instant.
    const DateTime now = utcNow;
    std::vector<Delivery> held;

    // The two vectors run in parallel: qtys[i] belongs to rewards[i].
    auto deliver = [&](const Achievement& ach, int goal, float ratio) {
        if (!onCreateStub) return;
        std::vector<std::string> rewards;
        std::vector<int> qtys;
        for (const auto& r : ach.rewards_) {
            rewards.push_back(r.rewardId_);
            qtys.push_back(Low32(r.qty_));
        }
        onCreateStub(ach.id_, GetText(ach.title_, goal), GetText(ach.desc_, goal), ratio, rewards, qtys, ach.image_);
    };

    for (const auto& set : config->achSets_) {
        if (!(set.starts_ <= now && now <= set.ends_)) continue;
        auto rec = userHold->achs_.find(set.id_);
        UserAchSet* record = rec == userHold->achs_.end() ? nullptr : &rec->second;
        for (const auto& ach : set.achievements_) {
            const int goal = ach.conditions_.empty() ? 0 : Low32(ach.conditions_.front().value_);
            // A set with limited active missions shows only those listed in the user's missions_,
            // so without a record it shows none.
            if (set.activeLimited() && (!record || !Contains(record->missions_, ach.id_))) continue;
            if (record && record->completedAchs_.contains(ach.id_)) {
                held.push_back({&ach, goal, 1.0f});
                continue;
            }
            // The empty iterator only satisfies the type when record is null; the next test checks
            // record first and never compares it.
            auto progress = record ? record->inProgressAchs_.find(ach.id_) : decltype(record->inProgressAchs_.end()){};
            if (!record || progress == record->inProgressAchs_.end()) {
                deliver(ach, goal, 0.0f);
                continue;
            }
            float sum = 0.0f;
            for (const auto& cond : ach.conditions_) sum += Share(cond, progress->second);
            // The plain average of the shares: 1.0 and 0.5 give 0.75. A per-round condition adds 0
            // but still counts in the divisor.
            const float ratio = ach.conditions_.empty() ? 0.0f : sum / static_cast<float>(ach.conditions_.size());
            if (!Shipped(ach)) continue;
            held.push_back({&ach, goal, ratio});
        }
    }
    if (onCreateList) onCreateList(static_cast<int>(held.size()));
    for (const auto& d : held) deliver(*d.ach, d.goal, d.ratio);
}

}  // namespace missions
