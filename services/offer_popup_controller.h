// OfferPopupController: a registry of in-context offer popups. Each offer has a popup record, an
// eligibility test, a rest after each showing (cool-off), a rest after registration (warm-up), a
// group, a priority and a view count. A request picks one eligible offer of a group: highest
// priority first, then fewest views, then at random among the leading run of equal view counts
// (Random::Shared, so tests script the draw), and shows it. Nothing is saved: every process
// starts with no offers. Times are wall-clock UTC, so time in the background counts.
// Main thread only. Depends on: services (messages), platform (time, random).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/quibix_messages.h"

class OfferPopupController {
public:
    using Predicate = std::function<bool()>;
    using RefreshPopup = std::function<void(QuibixMessages::Popup&)>;

    struct Offer {
        std::string tag;
        QuibixMessages::Popup popup;
        Predicate isEligible;  // an offer without one never shows
        int views = 0;
        float cooloffPeriod = 0;  // seconds; negative: shown once, then disabled
        float warmupPeriod = 0;   // seconds
        std::int64_t available = 0;  // UTC microseconds; shows only when now is strictly later
        int groupIdx = 0;
        int template_ = 0;
        RefreshPopup refreshPopup;
        bool enabled = true;
        int priority = 0;
    };
    using ShowOffer = std::function<void(Offer&)>;

    static OfferPopupController& instance();

    // The full form; the shorter ones pass 0 for group, template and priority and no refresh.
    static Offer& AddOffer(const std::string& tag, int group, int template_, int priority,
                           const QuibixMessages::Popup& popup, Predicate isEligible, RefreshPopup refreshPopup,
                           float cooloffInSeconds, float warmupInSeconds);
    static Offer& AddOffer(const std::string& tag, const QuibixMessages::Popup& popup, Predicate isEligible,
                           float cooloffInSeconds, float warmupInSeconds);
    static Offer& AddOffer(const std::string& tag, const QuibixMessages::Popup& popup, Predicate isEligible,
                           RefreshPopup refreshPopup, float cooloffInSeconds, float warmupInSeconds);
    static Offer& AddOffer(const std::string& tag, int group, const QuibixMessages::Popup& popup, Predicate isEligible,
                           float cooloffInSeconds, float warmupInSeconds);
    static Offer& AddOffer(const std::string& tag, int group, const QuibixMessages::Popup& popup, Predicate isEligible,
                           RefreshPopup refreshPopup, float cooloffInSeconds, float warmupInSeconds);
    static Offer& AddOffer(const std::string& tag, int group, int template_, const QuibixMessages::Popup& popup,
                           Predicate isEligible, float cooloffInSeconds, float warmupInSeconds);
    static Offer& AddOffer(const std::string& tag, int group, int template_, int priority,
                           const QuibixMessages::Popup& popup, Predicate isEligible, float cooloffInSeconds,
                           float warmupInSeconds);
    static Offer& AddOffer(const std::string& tag, int group, int template_, const QuibixMessages::Popup& popup,
                           Predicate isEligible, RefreshPopup refreshPopup, float cooloffInSeconds,
                           float warmupInSeconds);

    // Enables or disables the first offer (registration order) tagged exactly `id`.
    static void Set(const std::string& id, bool value);
    static void SetEnabled(const std::string& id) { Set(id, true); }
    static void SetDisabled(const std::string& id) { Set(id, false); }

    // Picks one offer of `group` with at least `minimumPriority` and shows it through `show`
    // (which starts its rest) or, without `show`, through the message store's popup display
    // (no rest). True when one was shown.
    static bool ShowAnOffer(const ShowOffer& show, int group, int minimumPriority);
    static bool ShowAnOffer(int group, int minimumPriority) { return ShowAnOffer(ShowOffer{}, group, minimumPriority); }
    static void ForEachOffer(const std::function<void(Offer&)>& onEach);

    static void ResetForTests();

    std::vector<std::unique_ptr<Offer>> offers;
};
