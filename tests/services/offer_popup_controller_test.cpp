// The offer registry: which offer a request picks (group, minimum priority, rests, priority,
// views, the scripted random draw), what showing changes, and enabling by tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/math/random.h"
#include "platform/testing/test_engine.h"
#include "services/offer_popup_controller.h"
#include "services/quibix_messages.h"

namespace {

using Offer = OfferPopupController::Offer;

// The scripted source hands out queued numbers in place of random draws, and pendingInts shows
// whether they were used up. The scoped member refers to draws, so it must be declared after it:
// members are built in order and destroyed in reverse.
struct OfferControllerTest : ::testing::Test {
    platform::testing::TestEngine t;
    platform::ScriptedRandomSource draws;
    platform::ScopedRandomSource scoped{draws};
    std::vector<std::string> shown;

    void SetUp() override { OfferPopupController::ResetForTests(); }
    void TearDown() override { OfferPopupController::ResetForTests(); }

    static QuibixMessages::Popup Popup(const std::string& head) {
        QuibixMessages::Popup p;
        p.head = head;
        return p;
    }
    // By default an offer is eligible, has no warm-up and rests 180 seconds after being shown.
    // Tests keep the returned reference across further calls, so the registry must not move its
    // offers when it grows.
    Offer& Add(const std::string& tag, int priority = 0, float cooloff = 180, float warmup = 0, int group = 0) {
        return OfferPopupController::AddOffer(tag, group, 0, priority, Popup(tag), [] { return true; }, cooloff, warmup);
    }
    // The tag shown, or "" when none was.
    // Offers registered now become available once the clock has moved on.
    std::string Show(int group = 0, int minimumPriority = 0) {
        std::string tag;
        const bool any = OfferPopupController::ShowAnOffer([&](Offer& o) { tag = o.tag; }, group, minimumPriority);
        // The return value must agree with whether the callback ran. An empty tag counts as
        // nothing shown, so test offers need non-empty tags.
        EXPECT_EQ(any, !tag.empty());
        return tag;
    }
};

TEST_F(OfferControllerTest, PriorityComesBeforeViews) {
    Add("low", 0, 0);
    Add("high", 1, 0);
    t.AdvanceUtc(1);
    draws.QueueInts({0});
    EXPECT_EQ(Show(), "high") << "both unseen: the leading run spans priorities, the draw picks the first";
    // The queued number is gone, so a draw did take place although the two priorities differ.
    EXPECT_EQ(draws.pendingInts(), 0u);
    t.AdvanceUtc(1);
    EXPECT_EQ(Show(), "high") << "seen once, yet first by priority; the run ends at the unseen low";
    EXPECT_EQ(draws.pendingInts(), 0u);
}

TEST_F(OfferControllerTest, FewestViewsLeadAndEqualViewsAreDrawnAtRandom) {
    Add("a", 0, 0);
    Add("b", 0, 0);
    Add("c", 0, 0);
    t.AdvanceUtc(1);
    // The first draw picks index 2 of a, b and c; the second picks index 1 of a and b, because c
    // has been seen once by then.
    draws.QueueInts({2, 1});
    EXPECT_EQ(Show(), "c");
    t.AdvanceUtc(1);
    EXPECT_EQ(Show(), "b") << "a and b lead unseen";
    t.AdvanceUtc(1);
    EXPECT_EQ(Show(), "a") << "the only unseen one, without a draw";
    EXPECT_EQ(draws.pendingInts(), 0u);
}

TEST_F(OfferControllerTest, AShownOfferRestsForItsCooloff) {
    Add("fuel");
    Add("armour");
    t.AdvanceUtc(1);
    // The 1 picks armour out of the two. The next request finds fuel alone and draws nothing, so
    // the 0 is left for the request after the rest, where it picks fuel.
    draws.QueueInts({1, 0});
    EXPECT_EQ(Show(), "armour");
    EXPECT_EQ(Show(), "fuel") << "armour rests";
    EXPECT_EQ(Show(), "");
    t.AdvanceUtc(180.001);
    EXPECT_EQ(Show(), "fuel") << "both rested and seen once: drawn again";
    EXPECT_EQ(draws.pendingInts(), 0u);
}

TEST_F(OfferControllerTest, ARestEndsOnlyStrictlyAfterItsTime) {
    // With a warm-up of 60 and a cooloff of 10, the offer is refused at 60 s and shown at 60.001
    // s; it is refused again at 70.001 s and shown at 70.002 s.
    Add("warm", 0, 10, 60);
    EXPECT_EQ(Show(), "");
    t.AdvanceUtc(60);
    EXPECT_EQ(Show(), "") << "available exactly now is not yet";
    t.AdvanceUtc(0.001);
    EXPECT_EQ(Show(), "warm");
    t.AdvanceUtc(10);
    EXPECT_EQ(Show(), "");
    t.AdvanceUtc(0.001);
    EXPECT_EQ(Show(), "warm");
}

TEST_F(OfferControllerTest, ANegativeCooloffShowsOnceAndDisables) {
    Offer& once = Add("once", 0, -1);
    t.AdvanceUtc(1);
    EXPECT_EQ(Show(), "once");
    EXPECT_FALSE(once.enabled);
    EXPECT_EQ(once.views, 1);
    // Even a million seconds later nothing is shown, so the offer is switched off and not merely
    // resting.
    t.AdvanceUtc(1e6);
    EXPECT_EQ(Show(), "");
}

TEST_F(OfferControllerTest, GroupMinimumPriorityEnabledAndEligibilityFilter) {
    int asked = 0;
    // An offer registered without an eligibility test is never eligible: the later request for
    // group 0 at priority 0 comes back empty while this one is still enabled.
    OfferPopupController::AddOffer("never", QuibixMessages::Popup{}, nullptr, 0, 0);
    // The comma expression counts the call and then returns false, so asked tells how often the
    // registry got as far as this test.
    OfferPopupController::AddOffer("no", Popup("no"), [&] { return ++asked, false; }, 0, 0);
    Add("other", 5, 180, 0, 1);
    Add("weak", 0);
    t.AdvanceUtc(1);
    EXPECT_EQ(Show(0, 1), "") << "group 0 has nothing of priority 1";
    EXPECT_EQ(asked, 0) << "the priority filter comes before the eligibility test";
    // The minimum is inclusive: priority 5 satisfies a minimum of 5.
    EXPECT_EQ(Show(1, 5), "other");
    OfferPopupController::SetDisabled("weak");
    EXPECT_EQ(Show(0, 0), "");
    EXPECT_EQ(asked, 1) << "each eligibility test reached runs once per request";
    OfferPopupController::SetEnabled("weak");
    EXPECT_EQ(Show(0, 0), "weak");
    EXPECT_EQ(asked, 2);
}

TEST_F(OfferControllerTest, SetChangesOnlyTheFirstOfferWithTheTagAndNoneForAnUnknownOne) {
    Offer& first = Add("shared");
    Offer& second = Add("shared");
    OfferPopupController::SetDisabled("Shared");
    OfferPopupController::SetDisabled("nobody");
    EXPECT_TRUE(first.enabled) << "tags compare exactly";
    // With two offers under one tag only the one registered first is changed; the second can't be
    // reached by tag.
    OfferPopupController::SetDisabled("shared");
    EXPECT_FALSE(first.enabled);
    EXPECT_TRUE(second.enabled);
}

TEST_F(OfferControllerTest, WithoutAShowCallbackTheMessageStoreShowsItAndNoRestStarts) {
    QuibixMessages::ResetForTests();
    std::vector<std::string> heads;
    auto token = QuibixMessages::showPopup().Add([&](const QuibixMessages::Popup& p) { heads.push_back(p.head); });
    int refreshed = 0;
    Offer& offer = OfferPopupController::AddOffer("plain", Popup("plain"), [] { return true; },
                                                  [&](QuibixMessages::Popup&) { ++refreshed; }, 180, 0);
    t.AdvanceUtc(1);
    // Shown without a callback, the offer counts a view but starts no rest, so the second request
    // succeeds at the same clock time despite the cooloff of 180.
    EXPECT_TRUE(OfferPopupController::ShowAnOffer(0, 0));
    EXPECT_TRUE(OfferPopupController::ShowAnOffer(0, 0));
    EXPECT_EQ(heads, (std::vector<std::string>{"plain", "plain"}));
    EXPECT_EQ(offer.views, 2);
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(Show(), "plain");
    EXPECT_EQ(refreshed, 1) << "the refresh runs before a callback shows the offer";
    // The handler refers to the local heads, so it has to be removed before the test returns.
    QuibixMessages::showPopup().Remove(token);
    QuibixMessages::ResetForTests();
}

}  // namespace
