/*
 * Keeps a process-wide list of offers and, on request, chooses one and shows it. The AddOffer
 * forms all end in the full one, which stamps the earliest showing time; ShowAnOffer filters on
 * that time, the enabled flag and the eligibility test, then sorts and draws. A showing feeds back
 * into the next choice through the view count and, when a `show` callback is given, through a new
 * earliest time or a cleared enabled flag.
 */
#include "services/offer_popup_controller.h"

#include <algorithm>
#include <cmath>

#include "foundation/strings/quibix_string.h"
#include "platform/core/time.h"
#include "platform/math/random.h"

namespace {

// Created on first use, so offers can be registered at any point of start-up. ResetForTests
// destroys the controller with its offers, after which references returned by AddOffer must not be
// used; the next instance() call builds an empty one.
std::unique_ptr<OfferPopupController>& Storage() {
    static std::unique_ptr<OfferPopupController> controller;
    return controller;
}

std::int64_t SecondsToMicros(float seconds) {
    // Widened to double before scaling, because a float cannot hold large microsecond counts
    // exactly. 2.5 seconds becomes 2,500,000.
    const double micros = std::round(static_cast<double>(seconds) * 1e6);
    // A rest beyond a few centuries is as good as forever; clamping keeps the sum in range.
    return static_cast<std::int64_t>(std::clamp(micros, -1e16, 1e16));
}

}  // namespace

OfferPopupController& OfferPopupController::instance() {
    auto& controller = Storage();
    if (!controller) controller = std::make_unique<OfferPopupController>();
    return *controller;
}

void OfferPopupController::ResetForTests() { Storage().reset(); }

OfferPopupController::Offer& OfferPopupController::AddOffer(const std::string& tag, int group, int template_,
                                                            int priority, const QuibixMessages::Popup& popup,
                                                            Predicate isEligible, RefreshPopup refreshPopup,
                                                            float cooloffInSeconds, float warmupInSeconds) {
    auto offer = std::make_unique<Offer>();
    offer->tag = tag;
    offer->popup = popup;
    offer->isEligible = std::move(isEligible);
    offer->cooloffPeriod = cooloffInSeconds;
    offer->warmupPeriod = warmupInSeconds;
    // The warm-up counts from registration: with 60 seconds, the offer stays out of the choice
    // until the clock has passed now + 60,000,000.
    offer->available = platform::Time::utcNowMicros() + SecondsToMicros(warmupInSeconds);
    offer->groupIdx = group;
    offer->template_ = template_;
    offer->refreshPopup = std::move(refreshPopup);
    offer->priority = priority;
    auto& offers = instance().offers;
    offers.push_back(std::move(offer));
    // Each offer has its own heap allocation, so this reference stays good when the vector grows.
    // Tags are not checked for duplicates; Set() reaches just the first offer with a given tag.
    return *offers.back();
}

OfferPopupController::Offer& OfferPopupController::AddOffer(const std::string& tag, const QuibixMessages::Popup& popup,
                                                            Predicate isEligible, float cooloff, float warmup) {
    // The `{}` leaves refreshPopup empty, which ShowAnOffer tests for before calling it.
    return AddOffer(tag, 0, 0, 0, popup, std::move(isEligible), {}, cooloff, warmup);
}

OfferPopupController::Offer& OfferPopupController::AddOffer(const std::string& tag, const QuibixMessages::Popup& popup,
                                                            Predicate isEligible, RefreshPopup refresh, float cooloff,
                                                            float warmup) {
    return AddOffer(tag, 0, 0, 0, popup, std::move(isEligible), std::move(refresh), cooloff, warmup);
}

OfferPopupController::Offer& OfferPopupController::AddOffer(const std::string& tag, int group,
                                                            const QuibixMessages::Popup& popup, Predicate isEligible,
                                                            float cooloff, float warmup) {
    return AddOffer(tag, group, 0, 0, popup, std::move(isEligible), {}, cooloff, warmup);
}

OfferPopupController::Offer& OfferPopupController::AddOffer(const std::string& tag, int group,
                                                            const QuibixMessages::Popup& popup, Predicate isEligible,
                                                            RefreshPopup refresh, float cooloff, float warmup) {
    return AddOffer(tag, group, 0, 0, popup, std::move(isEligible), std::move(refresh), cooloff, warmup);
}

OfferPopupController::Offer& OfferPopupController::AddOffer(const std::string& tag, int group, int template_,
                                                            const QuibixMessages::Popup& popup, Predicate isEligible,
                                                            float cooloff, float warmup) {
    return AddOffer(tag, group, template_, 0, popup, std::move(isEligible), {}, cooloff, warmup);
}

OfferPopupController::Offer& OfferPopupController::AddOffer(const std::string& tag, int group, int template_,
                                                            int priority, const QuibixMessages::Popup& popup,
                                                            Predicate isEligible, float cooloff, float warmup) {
    // Apart from the full form, this is the only one that takes a priority. Offers added through
    // the others start at 0, so a request with a minimum priority of 1 passes them over.
    return AddOffer(tag, group, template_, priority, popup, std::move(isEligible), {}, cooloff, warmup);
}

OfferPopupController::Offer& OfferPopupController::AddOffer(const std::string& tag, int group, int template_,
                                                            const QuibixMessages::Popup& popup, Predicate isEligible,
                                                            RefreshPopup refresh, float cooloff, float warmup) {
    return AddOffer(tag, group, template_, 0, popup, std::move(isEligible), std::move(refresh), cooloff, warmup);
}

void OfferPopupController::Set(const std::string& id, bool value) {
    for (auto& offer : instance().offers) {
        if (QuibixString::Compare(offer->tag, id)) {
            // Enabling also revives an offer that was disabled after its single showing. The
            // earliest showing time is left alone, so a running rest still applies. An unknown id
            // changes nothing.
            offer->enabled = value;
            return;
        }
    }
}

void OfferPopupController::ForEachOffer(const std::function<void(Offer&)>& onEach) {
    if (!onEach) return;
    // A snapshot: an offer added by `onEach` is not visited, and none moves under the walk.
    std::vector<Offer*> all;
    for (auto& offer : instance().offers) all.push_back(offer.get());
    for (Offer* offer : all) onEach(*offer);
}

bool OfferPopupController::ShowAnOffer(const ShowOffer& show, int group, int minimumPriority) {
    const std::int64_t now = platform::Time::utcNowMicros();
    std::vector<Offer*> candidates;
    auto& offers = instance().offers;
    // By index: an eligibility test may register offers.
    for (std::size_t i = 0; i < offers.size(); ++i) {
        // The pointer is to the offer itself, not to the vector's slot, so it survives a
        // reallocation caused by an eligibility test that registers offers.
        Offer* offer = offers[i].get();
        if (offer->groupIdx != group || offer->priority < minimumPriority) continue;
        // The stored conditions come first, so the caller's eligibility test runs only for offers
        // that could otherwise be shown.
        if (!(offer->available < now) || !offer->enabled || !offer->isEligible) continue;
        if (offer->isEligible()) candidates.push_back(offer);
    }
    if (candidates.empty()) return false;
    // The sort is stable, so offers equal in priority and views keep their registration order,
    // which decides what each drawn index means.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Offer* a, const Offer* b) {
        if (a->priority != b->priority) return a->priority > b->priority;
        return a->views < b->views;
    });
    // Counts how many offers at the front share the first one's view count: views of 1, 1, 3 give
    // a run of 2 and a draw between indexes 0 and 1. A run of 1 makes no draw, so the shared
    // random sequence does not advance.
    std::size_t run = 1;
    while (run < candidates.size() && candidates[run]->views == candidates[run - 1]->views) ++run;
    const int pick = run == 1 ? 0 : platform::Random::Shared().Range(0, static_cast<int>(run));
    Offer& chosen = *candidates[static_cast<std::size_t>(pick)];

    if (show) {
        // The refresh edits the stored popup in place just before it is shown, so its changes are
        // still there at the next showing.
        if (chosen.refreshPopup) chosen.refreshPopup(chosen.popup);
        show(chosen);
        // The rest counts from the time read at the start of this call, not from when `show`
        // returns. A cool-off of 30 sets now + 30,000,000; 0 lets the offer return as soon as the
        // clock moves on; a negative one disables it until Set() enables it again.
        if (chosen.cooloffPeriod >= 0) chosen.available = now + SecondsToMicros(chosen.cooloffPeriod);
        else chosen.enabled = false;
    } else {
        QuibixMessages::ShowPopup(chosen.popup);
    }
    // Counted on both paths, so the offer ranks behind less viewed ones of its priority next time.
    chosen.views++;
    return true;
}
