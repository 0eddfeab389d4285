// Stat updates and the evaluation pass: applying queued stat changes with their companion stats,
// the date numbers, expiry and completion of achievement sets, rank-ups, owed reward sets, and
// the assignment queries the pass relies on.
#include "missions/missions_config.h"
#include "missions/missions_system.h"
#include "missions/missions_user.h"
#include "missions/missions_rules.h"

#include <algorithm>
#include <limits>

namespace missions {

using namespace rules;

// ---- Date numbers

void MS::RefreshDate() {
    // The numbers below are all derived from this one reading, so they cannot disagree when
    // midnight passes during the call.
    utcNow = DateTime::UtcNow();
    year = utcNow.Year();
    day = static_cast<std::int64_t>(year) * 365 + utcNow.DayOfYear();
    week = utcNow.WeekOfYear();
    // Counts on across the turn of the year: December 2024 is 2024 x 12 + 12 = 24300 and January
    // 2025 is 24301.
    month = static_cast<std::int64_t>(year) * 12 + utcNow.Month();
}

// ---- Stat changes

void MS::ApplyStatMods() {
    RefreshDate();
    if (!user_) {
        // Changes queued while there is no user are dropped, not kept for the next one.
        statMods_.clear();
        return;
    }
    auto& stats = user_->stats_;
    const bool inRound = user_->roundActive_;
    const std::int64_t round = user_->round_;
    while (!statMods_.empty()) {
        const StatMod mod = std::move(statMods_.front());
        statMods_.pop_front();
        const std::int64_t a = mod.amount_;
        // Indexing creates the companions that do not exist yet. Their roundDay_ differs in
        // meaning: the per-round companion keeps a round number there, the other two a day number.
        UserStat& perRound = stats[mod.name_ + std::string(UserStat::PER_ROUND_SUFFIX)];
        UserStat& days = stats[mod.name_ + std::string(UserStat::FOR_DAYS_SUFFIX)];
        UserStat& streak = stats[mod.name_ + std::string(UserStat::FOR_DAYS_STREAK_SUFFIX)];
        // Looked up after the companions were inserted, so no insertion comes between this lookup
        // and the use of the iterator.
        auto it = stats.find(mod.name_);
        if (it != stats.end()) {
            UserStat& stat = it->second;
            stat.value_ = mod.op_ == StatOp::Set ? a : SaturatingAdd(stat.value_, a);
            // The first change in a new round starts from its own amount. With 7 left from round
            // 3, adding 2 in round 4 gives 2, and adding 3 more gives 5.
            if (inRound)
                perRound.value_ = perRound.roundDay_ != round || mod.op_ == StatOp::Set ? a : SaturatingAdd(perRound.value_, a);
            // Counts the days with a change, so a second change on the same day adds nothing.
            if (days.roundDay_ != day) days.value_ = SaturatingAdd(days.value_, 1);
            // A streak of 4 last touched on day 100 becomes 5 on day 101, stays 4 for another
            // change on day 100, and restarts at 1 on day 103.
            if (streak.roundDay_ == day - 1) streak.value_ = SaturatingAdd(streak.value_, 1);
            else if (streak.roundDay_ < day - 1) streak.value_ = 1;
            stat.roundDay_ = day;
        } else {
            // A stat seen for the first time takes the amount as its value, whether the change
            // sets or adds.
            stats[mod.name_] = UserStat{a, day};
            perRound.value_ = inRound ? a : 0;
            days.value_ = 1;
            streak.value_ = 1;
        }
        // Stamped last, because the comparisons above need the previous day and round.
        days.roundDay_ = day;
        streak.roundDay_ = day;
        perRound.roundDay_ = round;
    }
}

// ---- Evaluation pass

void MS::Process() {
    RefreshDate();
    if (!user_ || !config_) return;
    // Held for the pass: listeners called during it may replace either.
    const auto config = config_;
    const auto userHold = user_;
    User& user = *userHold;
    const DateTime now = utcNow;

    // Counted before anything is evaluated; the reward check near the end compares it with the
    // count after the pass.
    const int remaining = config->usingRewardSets() ? GetAssignedMissionsRemaining() : 0;
    // Assigned missions still open after a day are cancelled. CancelAllMissions empties the
    // assignment lists and runs Process itself, so this pass stops, and the nested one no longer
    // finds missions remaining.
    if (remaining > 0 && config->usingRewardSets() && GetTimeSinceAssignedMissionsLast() >= DateTime::TicksPerDay) {
        CancelAllMissions();
        return;
    }

    for (const auto& set : config->achSets_) {
        // Expiry of the set's progress record.
        if (auto rec = user.achs_.find(set.id_); rec != user.achs_.end()) {
            bool removed = false;
            // Dropping the record lets the whole set be earned again. As this runs before
            // evaluation, a set finished in this pass is reset by a later one.
            if (set.recurs_ == Recurs::OnCompletion) {
                const bool allDone = std::all_of(set.achievements_.begin(), set.achievements_.end(), [&](const Achievement& a) {
                    return rec->second.completedAchs_.contains(a.id_);
                });
                if (allDone) {
                    user.achs_.erase(rec);
                    removed = true;
                }
            } else if (auto number = RecurrenceNumber(set.recurs_); number && rec->second.dayWeekMonth_ != *number) {
                user.achs_.erase(rec);
                removed = true;
            }
            // A set past its end loses its progress, and the date test below keeps the record from
            // being created again.
            if (!removed && now > set.ends_) user.achs_.erase(set.id_);
        }

        // Per-round stats are cleared only after the whole set was evaluated, so achievements that
        // share one see the same value.
        std::vector<std::string> perRoundToClear;
        if (set.starts_ <= now && now <= set.ends_) {
            for (const auto& ach : set.achievements_) {
                // Looked up anew for each achievement: the record may have expired above, or a
                // listener called by MissionComplete may have removed it.
                auto rec = user.achs_.find(set.id_);
                if (rec == user.achs_.end()) rec = user.achs_.emplace(set.id_, NewSetRecord(set, now)).first;
                UserAchSet& record = rec->second;
                if (set.activeLimited() && !Contains(record.missions_, ach.id_)) continue;
                if (record.completedAchs_.contains(ach.id_)) continue;
                UserAch& progress = record.inProgressAchs_[ach.id_];

                bool ok = true;
                // The loop goes on after a failed condition so that the remaining plain stats
                // still get their starting value.
                for (const auto& cond : ach.conditions_) {
                    const bool plain = IsPlain(cond.stat_);
                    auto stat = user.stats_.find(cond.stat_);
                    if (stat == user.stats_.end()) {
                        // A known stat without a value yet starts from 0, so its first change will
                        // count in full.
                        if (plain && Contains(config->stats_, cond.stat_)) progress.statBases_[cond.stat_] = 0;
                        ok = false;
                        continue;
                    }
                    std::int64_t value = stat->second.value_;
                    if (plain) {
                        // The value at first sight is kept as the base, and only growth since then
                        // counts: first seen at 40 and now at 47 gives 7. try_emplace leaves an
                        // existing base alone.
                        auto base = progress.statBases_.try_emplace(cond.stat_, value).first;
                        value = SaturatingSub(value, base->second);
                    }
                    if (!ok) continue;
                    ok = Holds(cond.comparison_, value, cond.value_);
                }

                if (!ok) {
                    // Several conditions have to hold in the same pass. If one fails, the progress
                    // of the others is given up as well; a single condition keeps its base and
                    // goes on accumulating.
                    if (ach.conditions_.size() >= 2) {
                        // Every condition starts again from this pass.
                        for (const auto& cond : ach.conditions_) {
                            if (IsPlain(cond.stat_)) {
                                auto stat = user.stats_.find(cond.stat_);
                                progress.statBases_[cond.stat_] = stat == user.stats_.end() ? 0 : stat->second.value_;
                            }
                            if (IsPerRound(cond.stat_)) perRoundToClear.push_back(cond.stat_);
                        }
                    }
                    continue;
                }
                for (const auto& cond : ach.conditions_)
                    if (IsPerRound(cond.stat_)) perRoundToClear.push_back(cond.stat_);
                UserAch done;
                done.date_ = now;
                // Recorded before the announcement, so that a listener which starts another pass
                // does not complete the achievement twice.
                record.completedAchs_.insert_or_assign(ach.id_, std::move(done));
                AddStatMod("achievements_completed", StatOp::Add, 1);
                MissionComplete(CreateMissionCompletion(ach));
            }
        }
        for (const auto& name : perRoundToClear)
            if (auto stat = user.stats_.find(name); stat != user.stats_.end()) stat->second.value_ = 0;
    }

    // Ranks: straight to the highest rank reached after the current one.
    if (config->ranks_.size() >= 2) {
        const auto& ranks = config->ranks_;
        // Stays -1 when the user's rank is not in the list, which makes the search below start at
        // the first rank.
        std::ptrdiff_t current = -1;
        for (std::size_t i = 0; i < ranks.size(); ++i)
            if (ranks[i].id_ == user.rankId_) {
                current = static_cast<std::ptrdiff_t>(i);
                break;
            }
        const Rank* target = nullptr;
        // Each rank is tested against its own stat and the last match wins, so an unreached rank
        // in between does not stop the climb. Only the final rank is announced.
        for (std::size_t i = static_cast<std::size_t>(current + 1); i < ranks.size(); ++i) {
            auto stat = user.stats_.find(ranks[i].stat_);
            if (stat != user.stats_.end() && stat->second.value_ >= ranks[i].value_) target = &ranks[i];
        }
        if (target) {
            // Set before RankUp, so code called from there already sees the new rank.
            user.rankId_ = target->id_;
            RankUp(CreateRankCompletion(*target));
        }
    }

    // Holds only when the last open mission was finished during this very pass and the offered set
    // still exists in the configuration.
    if (config->usingRewardSets() && remaining > 0 && RewardSetById(user.rewardOfferedStr) &&
        GetAssignedMissionsRemaining() == 0) {
        user.rewardOwedStr = user.rewardOfferedStr;
        user.rewardOfferedStr.clear();
        if (onRewardOwed) onRewardOwed();
        Save();
    }

    user.lastProcessed_ = now;
    if (onProcess) onProcess();
}

// ---- Assignment queries

int MS::GetAssignedMissionsRemaining() {
    if (!user_ || !config_) return 0;
    int remaining = 0;
    for (const auto& set : config_->achSets_) {
        if (!set.activeLimited()) continue;
        auto rec = user_->achs_.find(set.id_);
        if (rec == user_->achs_.end()) continue;
        const UserAchSet& record = rec->second;
        remaining += static_cast<int>(record.missions_.size());
        // Assigned ids that the configuration no longer has are taken off. Completed ones are left
        // to the next loop so that none is subtracted twice: three assigned, one completed and one
        // unknown leave 1.
        for (const auto& id : record.missions_)
            if (!record.completedAchs_.contains(id) && !FindAchievement(set, id)) --remaining;
        for (const auto& [id, ach] : record.completedAchs_)
            if (Contains(record.missions_, id)) --remaining;
    }
    return remaining;
}

bool MS::HasHadMissionsAssignedBefore() { return user_ && user_->hasHadMissionsAssignedBefore(); }

std::int64_t MS::GetTimeSinceAssignedMissionsLast() {
    RefreshDate();
    // Zero for a user who never had missions keeps the one-day limit in Process from being
    // reached.
    if (!HasHadMissionsAssignedBefore()) return 0;
    return utcNow.ticks - user_->lastAssignedMissions_.ticks;
}

void MS::CancelAllMissions() {
    RefreshDate();
    if (!user_ || !config_) return;
    bool changed = false;
    for (const auto& set : config_->achSets_) {
        auto rec = user_->achs_.find(set.id_);
        if (rec == user_->achs_.end()) continue;
        auto& missions = rec->second.missions_;
        while (!missions.empty()) {
            const std::string id = std::move(missions.back());
            missions.pop_back();
            changed = true;
            // A cancelled mission is entered as completed, without announcement or reward, so it
            // is not evaluated again while the record lasts. Ids unknown to the set are simply
            // dropped.
            if (FindAchievement(set, id)) {
                UserAch cancelled;
                cancelled.date_ = utcNow;
                rec->second.completedAchs_.insert_or_assign(id, std::move(cancelled));
            }
        }
    }
    if (changed) Save();
    Process();
}

// The result points into the current configuration and is valid only while that is held. If ids
// repeat, the first set wins.
const MS::RewardSet* MS::RewardSetById(const std::string& id) {
    if (!config_ || !config_->rewardSets) return nullptr;
    for (const auto& set : *config_->rewardSets)
        if (set.id == id) return &set;
    return nullptr;
}

}  // namespace missions
