// Mission assignment under the rolling daily allowance, cancelling missions, and the reward-set
// cycle: offered, owed, paid.
#include <algorithm>
#include <utility>

#include "missions/missions_config.h"
#include "missions/missions_rules.h"
#include "missions/missions_system.h"
#include "missions/missions_user.h"
#include "platform/math/random.h"

namespace missions {

using namespace rules;

namespace {

// The count must be at least 1. A result from the replaceable randomRange is clamped, so returning
// count itself cannot index past the end.
int DrawIndex(int count) {
    if (MS::randomRange) return std::clamp(MS::randomRange(0, count), 0, count - 1);
    return platform::Random::Shared().Range(0, count);
}

void ForEachReward(const MS::RewardSet* set, const MS::PerRewardDelegate& perReward) {
    if (!set || !perReward) return;
    for (const auto& r : set->rewards) perReward(r.rewardId_, Low32(r.qty_));
}

// An owed id that matches no configured set counts as nothing owed.
const MS::RewardSet* OwedSet() {
    if (!MS::user_ || MS::user_->rewardOwedStr.empty()) return nullptr;
    return MS::RewardSetById(MS::user_->rewardOwedStr);
}

const MS::RewardSet* OfferedSet() { return MS::user_ ? MS::RewardSetById(MS::user_->rewardOfferedStr) : nullptr; }

}  // namespace

// ---- Queries

bool MS::AreAssignedMissionsCompleted() { return HasHadMissionsAssignedBefore() && GetAssignedMissionsRemaining() == 0; }

// Ticks left until a day after the last assignment: 20 hours after it, 4 hours remain, or
// 144'000'000'000 ticks. The result turns negative once the day has passed and is 0 when no
// missions were ever assigned.
std::int64_t MS::GetTimeTillAssignedMissionsRefresh() {
    RefreshDate();
    if (!HasHadMissionsAssignedBefore()) return 0;
    return SaturatingSub(SaturatingAdd(user_->lastAssignedMissions_.ticks, DateTime::TicksPerDay), utcNow.ticks);
}

// ---- Assignment

void MS::RefreshActiveMissions(bool shouldAssignNewMissions) {
    RefreshDate();
    if (!user_ || !config_) return;
    // Held for the whole pass, because the loop keeps references into its sets.
    const auto config = config_;
    const DateTime now = utcNow;
    bool changed = false;

    for (const auto& set : config->achSets_) {
        if (!set.activeLimited()) continue;
        auto rec = user_->achs_.find(set.id_);
        if (rec == user_->achs_.end()) continue;
        UserAchSet& record = rec->second;

        // A rolling 24-hour allowance.
        if (now.ticks - record.missionsCompletedDate.ticks > DateTime::TicksPerDay) {
            // The window restarts at the first refresh that finds it more than 24 hours old, not
            // at midnight.
            record.missionsCompletedDate = now;
            record.missionsCompletedToday = 0;
        }
        auto& assigned = record.missions_;
        // Drops missions the configuration no longer has. Going backwards keeps the indexes still
        // to be visited valid after an erase.
        for (std::size_t i = assigned.size(); i-- > 0;)
            if (!FindAchievement(set, assigned[i])) assigned.erase(assigned.begin() + static_cast<std::ptrdiff_t>(i));

        std::vector<std::string> justFinished;
        // A mission both completed and still assigned was finished since the last pass. Removing
        // it from the assigned list makes it count once only. Missions cancelled through
        // CancelMission arrive here the same way and also use up the allowance.
        for (const auto& [id, ach] : record.completedAchs_) {
            auto at = std::find(assigned.begin(), assigned.end(), id);
            if (at == assigned.end()) continue;
            assigned.erase(at);
            justFinished.push_back(id);
            record.missionsCompletedToday = record.missionsCompletedToday < std::numeric_limits<std::int32_t>::max()
                                                ? record.missionsCompletedToday + 1
                                                : record.missionsCompletedToday;
        }

        if (static_cast<std::int64_t>(assigned.size()) >= set.activeCount_ || !shouldAssignNewMissions) return;

        std::vector<std::string> candidates;
        for (const auto& ach : set.achievements_)
            if (!Contains(assigned, ach.id_) && !record.completedAchs_.contains(ach.id_)) candidates.push_back(ach.id_);

        const std::int64_t free = set.activeCount_ - static_cast<std::int64_t>(assigned.size());
        if (std::min<std::int64_t>(static_cast<std::int64_t>(candidates.size()), free) < set.activeCount_) {
            // Forgetting the completed missions makes them available again. Those just finished
            // stay out of the new pool, so they are not handed straight back: of 10 missions, with
            // 2 still assigned and 1 just finished, 7 are candidates.
            record.completedAchs_.clear();
            candidates.clear();
            for (const auto& ach : set.achievements_)
                if (!Contains(assigned, ach.id_) && !Contains(justFinished, ach.id_)) candidates.push_back(ach.id_);
        }

        const int count = static_cast<int>(candidates.size());
        // Mixes the order, since the first n candidates are the ones assigned below.
        for (int i = 0; i < count; ++i) std::swap(candidates[static_cast<std::size_t>(i)], candidates[static_cast<std::size_t>(DrawIndex(count))]);

        // As many missions as the set holds may be finished per window: with 10 in the set and 8
        // finished, 2 more can be assigned. The floor of 0 covers a count above the set's size.
        const std::int64_t allowance =
            std::max<std::int64_t>(0, static_cast<std::int64_t>(set.achievements_.size()) - record.missionsCompletedToday);
        const std::int64_t n = std::min({static_cast<std::int64_t>(count), free, allowance});
        if (n > 0) {
            // Moves only when something is really assigned, as GetTimeTillAssignedMissionsRefresh
            // counts from it.
            user_->lastAssignedMissions_ = now;
            for (std::int64_t i = 0; i < n; ++i) {
                const std::string& id = candidates[static_cast<std::size_t>(i)];
                assigned.push_back(id);
                // Creates the progress entry, or reuses one left from an earlier assignment, whose
                // bases are then overwritten.
                UserAch& progress = record.inProgressAchs_[id];
                // A mission counts from its assignment.
                for (const auto& cond : FindAchievement(set, id)->conditions_) {
                    if (!IsPlain(cond.stat_)) continue;
                    auto stat = user_->stats_.find(cond.stat_);
                    // A stat standing at 40 now gets the base 40; one never recorded gets 0.
                    progress.statBases_[cond.stat_] = stat == user_->stats_.end() ? 0 : stat->second.value_;
                }
            }
        }
        // Set even when n is 0, because the window and the lists above may have changed.
        changed = true;
    }
    if (changed) Save();
    if (onMissionsRefreshed) onMissionsRefreshed();
}

// Cancelling records the mission as completed, dated now, in the sets that contain it. If it was
// assigned, RefreshActiveMissions then takes it off the list. An unknown name skips the save, but
// Process still runs.
void MS::CancelMission(const std::string& name) {
    RefreshDate();
    if (!user_ || !config_) return;
    const auto config = config_;
    bool found = false;
    for (const auto& set : config->achSets_) {
        if (!FindAchievement(set, name)) continue;
        found = true;
        auto rec = user_->achs_.find(set.id_);
        // The player may have no record for this set yet, so one is created to hold the
        // cancellation.
        if (rec == user_->achs_.end()) rec = user_->achs_.emplace(set.id_, NewSetRecord(set, utcNow)).first;
        if (rec->second.completedAchs_.contains(name)) return;
        UserAch cancelled;
        cancelled.date_ = utcNow;
        rec->second.completedAchs_.insert_or_assign(name, std::move(cancelled));
    }
    if (found) Save();
    Process();
}

// ---- Reward sets

void MS::SetOfferedReward(const std::string& id) {
    // An id that matches no configured set leaves the current offer as it was.
    if (!user_ || !RewardSetById(id)) return;
    user_->rewardOfferedStr = id;
    if (onRewardOffered) onRewardOffered();
}

bool MS::RewardOffered() { return OfferedSet() != nullptr; }

bool MS::RewardOwed() { return OwedSet() != nullptr; }

void MS::GetOfferedRewards(const PerRewardDelegate& perReward) { ForEachReward(OfferedSet(), perReward); }

void MS::GetOwedRewards(const PerRewardDelegate& perReward) { ForEachReward(OwedSet(), perReward); }

void MS::MoveOfferedRewardToOwedReward() {
    // A set found by OfferedSet also proves that user_ exists, which the lines below rely on.
    if (!OfferedSet() || GetAssignedMissionsRemaining() != 0) return;
    user_->rewardOwedStr = user_->rewardOfferedStr;
    user_->rewardOfferedStr.clear();
    // Called after both ids have changed, so a listener that queries them sees the finished move.
    if (onRewardOwed) onRewardOwed();
}

bool MS::AwardOwedReward() {
    const RewardSet* set = OwedSet();
    if (!set) {
        // Drops an id that matches no set, so it does not linger as a debt that cannot be paid.
        if (user_) user_->rewardOwedStr.clear();
        return false;
    }
    // Only a live component can pay; without one the set stays owed.
    if (!instance) return false;
    // The set stays valid while it is paid: the configuration is held.
    const auto config = config_;
    // Entries without a positive quantity or a product id are skipped, and the set still counts as
    // paid.
    for (const auto& r : set->rewards)
        if (r.qty_ > 0 && !r.rewardId_.empty()) instance->GrantDigitalProduct(r.rewardId_, Low32(r.qty_));
    // Cleared before the callback, so a listener that calls AwardOwedReward again finds nothing
    // owed and cannot pay the set twice.
    user_->rewardOwedStr.clear();
    if (onRewardOwedAwarded) onRewardOwedAwarded();
    return true;
}

}  // namespace missions
