// The rating request on "Main": which leaves of the end card ask, the answers that lead to the
// store or the feedback mail, and the leave that a dismissed question stops.
#include "foundation/global.h"
#include "platform/sdk/sdk_log.h"
#include "platform/prefs/player_prefs.h"
#include "screens/rating_request.h"
#include "screens_support.h"
#include "services/ad_configuration.h"
#include "ui_toolkit/dynamic_dialog.h"

namespace {

// Walks the rating request from a press that leaves the end card to the callback that lets the
// card go. Leave counts a round in the preferences and, if that count is in ratePopUpRounds, shows
// the question; otherwise it finishes without asking. Answers lead through the like dialog and the
// star dialog to a URL, and then to a thank-you before the leave finishes. This Global returns a
// fixed store address, so the opened URL can be compared exactly. Dialogs appear after a short
// real-time delay, so the tests settle after each action.
struct StoreGlobal : Global {
    std::string GetStoreURL() override { return "market://details?id=test"; }
};

struct RatingTest : screens_test::MainFixture {
    // Counts how often a leave ran to its end; a stopped leave must not raise it.
    int finished = 0;

    void SetUp() override {
        screens_test::MainFixture::SetUp();
        RatingRequest::ResetForTests();
        // Rounds that ask. Set after the base SetUp and put back by ResetForTests in TearDown,
        // because the list is static.
        AdConfiguration::ratePopUpRounds = {3, 10};
        t->CreateObject("Global")->AddComponent<StoreGlobal>();
        platform::Application::info().ClearOpenedUrls();
        ASSERT_TRUE(request());
    }
    void TearDown() override {
        AdConfiguration::ResetForTests();
        RatingRequest::ResetForTests();
        screens_test::MainFixture::TearDown();
    }
    RatingRequest* request() { return RatingRequest::instance.get(); }
    DynamicDialog& like() { return *request()->likeUsPopup; }
    DynamicDialog& stars() { return *request()->androidRatePopup; }
    // Returns false when the press is refused because another leave is under way; the callback
    // then belongs to the earlier leave alone.
    bool Leave() { return RatingRequest::Leave([this] { ++finished; }); }
    // Lets the 0.1 s of real time pass after which a built dialog shows.
    void Settle() { t.StepSeconds(0.2); }
    // Presses the button at the given index, counted from 0, and settles so that a following
    // dialog is already up on return. An inactive dialog or an index out of range fails here
    // before the press.
    void Answer(DynamicDialog& dialog, int option) {
        ASSERT_TRUE(dialog.active());
        ASSERT_LT(option, static_cast<int>(dialog.buttonBtns.size()));
        dialog.buttonBtns[option]->Press();
        Settle();
    }
    std::string Body() { return like().messageText->text(); }
    static int Rounds() { return platform::PlayerPrefs::GetInt("rounds", 0); }
    // The answers reported so far, as offer__result.
    static std::vector<std::string> Reports() {
        std::vector<std::string> out;
        for (const auto& call : platform::sdk::SdkLog::Calls("engine-analytics")) {
            if (call.Arg("event") == "PopupOfferDismissed") out.push_back(call.Arg("offer_and_result"));
        }
        return out;
    }
    const std::vector<std::string>& Urls() { return platform::Application::info().openedUrls(); }
};

TEST_F(RatingTest, TheListThreeAndTenAsksAtTheThirdAndTenthLeave) {
    std::vector<int> asked;
    for (int leave = 1; leave <= 11; ++leave) {
        ASSERT_TRUE(Leave());
        Settle();
        if (like().active()) {
            asked.push_back(leave);
            EXPECT_EQ(Body(), Translation::Format("offerwall.enjoying.1", "Tumbo Boostling"));
            Answer(like(), 0);  // no: the card leaves
        }
        // Holds for leaves with and without a question: by this point each one has finished
        // exactly once.
        EXPECT_EQ(finished, leave);
        EXPECT_FALSE(RatingRequest::leaveUnderWay());
    }
    EXPECT_EQ(asked, (std::vector<int>{3, 10}));
    // The count goes on after a question and is not reset, which is how 10 can follow 3 in the
    // list.
    EXPECT_EQ(Rounds(), 11);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("rateus", 0), 0) << "a no leaves the request for the next count";
}

TEST_F(RatingTest, AnEmptyListOrAnAgreedRatingNeverAsks) {
    for (const bool emptyList : {true, false}) {
        // The next leave is round 3, which would normally ask. Each pass has one reason not to:
        // first the empty list with no rating agreed, then a list holding 3 with rateus already 1.
        platform::PlayerPrefs::SetInt("rounds", 2);
        AdConfiguration::ratePopUpRounds = emptyList ? std::vector<int>{} : std::vector<int>{3};
        platform::PlayerPrefs::SetInt("rateus", emptyList ? 0 : 1);
        // finished carries over from the first pass, so the check compares with the value before
        // this leave.
        const int before = finished;
        Leave();
        Settle();
        EXPECT_FALSE(like().active()) << emptyList;
        EXPECT_EQ(finished, before + 1) << emptyList;
    }
}

TEST_F(RatingTest, FewerThanFourStarsOpenTheMailAndFourTheStore) {
    for (const int rating : {3, 4}) {
        // The previous pass agreed to rate and left rateus at 1, which would suppress the question
        // in this one.
        platform::PlayerPrefs::DeleteKey("rateus");
        platform::PlayerPrefs::SetInt("rounds", 2);
        platform::Application::info().ClearOpenedUrls();
        finished = 0;
        Leave();
        Settle();
        Answer(like(), 1);  // yes, I enjoy it
        EXPECT_EQ(Body(), Translation::Format("offerwall.enjoying.2", "Tumbo Boostling"));
        Answer(like(), 1);  // yes, I will rate
        // The agreement is stored at the second yes, before any star is chosen.
        EXPECT_EQ(platform::PlayerPrefs::GetInt("rateus", 0), 1);
        ASSERT_TRUE(stars().active());
        EXPECT_EQ(stars().headerTxt->text(), Translation::Get("rating.rateus"));
        auto* starButton = QuibixExtensions::Get<StarButton>(request(), "DynamicDialog_Rate_Android/Margins/Dialog");
        ASSERT_TRUE(starButton);
        // The checks below read stars[rating], so a rating of 4 needs a fifth star at index 4.
        ASSERT_EQ(starButton->stars.size(), 5u);
        starButton->stars[rating - 1]->GetComponent<platform::ui::Button>()->Press();
        t.Step(1);
        EXPECT_EQ(StarButton::rating, rating);
        // Star n sits at index n - 1. For a rating of 3, index 2 is yellow and index 3 is still
        // white.
        EXPECT_EQ(starButton->stars[rating - 1]->GetComponent<platform::ui::Image>()->color(), StarButton::kYellow);
        EXPECT_EQ(starButton->stars[rating]->GetComponent<platform::ui::Image>()->color(), platform::Color(1, 1, 1, 1));
        EXPECT_TRUE(starButton->sumbit->activeSelf());
        Answer(stars(), 0);  // submit
        ASSERT_EQ(Urls().size(), 1u) << rating;
        if (rating == 3) {
            EXPECT_EQ(Urls()[0],
                      "mailto:feedback@tumborocket.invalid?subject=Feedback%20for%20Tumbo%20Boostling"
                      "&body=Rating%3A%203%0A%0AFeedback%20%3A");
        } else {
            EXPECT_EQ(Urls()[0], "market://details?id=test");
        }
        EXPECT_EQ(finished, 0) << "the card waits for the thank-you";
        EXPECT_FALSE(like().active());
        // The leave is still pending here; it finishes only when the thank-you is answered.
        t.StepSeconds(2.5);
        ASSERT_TRUE(like().active()) << "the thank-you comes 2.5 s after the yes";
        EXPECT_EQ(Body(), Translation::Get("popup.thankyou"));
        Answer(like(), 0);  // continue
        EXPECT_EQ(finished, 1);
        // The first question reports as p1, while the yes to rating and the submitted stars both
        // report as p3, so that entry appears twice.
        EXPECT_EQ(Reports(), (std::vector<std::string>{"s:rate_us_p1__accepted", "s:rate_us_p3__accepted",
                                                       "s:rate_us_p3__accepted"}));
        // Empties the log so the second pass can expect the same three entries.
        platform::sdk::SdkLog::Clear();
    }
}

TEST_F(RatingTest, PressesDuringALeaveDoNothingAndADismissedQuestionLetsALaterPressLeaveAgain) {
    platform::PlayerPrefs::SetInt("rounds", 2);
    int stopped = 0;
    ASSERT_TRUE(RatingRequest::Leave([this] { ++finished; }, [&] { ++stopped; }));
    EXPECT_FALSE(Leave()) << "a second way out while the first leave is under way";
    // The refused press must not count a round: 2 became 3 through the first leave alone.
    EXPECT_EQ(Rounds(), 3);
    Settle();
    ASSERT_TRUE(like().active());
    EXPECT_FALSE(Leave());
    PressBack();  // the question closes without an answer
    Settle();
    EXPECT_FALSE(like().active());
    EXPECT_EQ(finished, 0) << "the card stays open";
    // A dismissal runs the second callback in place of the first, and frees the way for another
    // leave.
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(RatingRequest::leaveUnderWay());

    // 9 makes the next leave round 10, the other entry in the list.
    platform::PlayerPrefs::SetInt("rounds", 9);
    ASSERT_TRUE(Leave());
    EXPECT_EQ(Rounds(), 10);
    Settle();
    ASSERT_TRUE(like().active()) << "the later press counts again and asks at 10";
    Answer(like(), 0);
    EXPECT_EQ(finished, 1);
}

// Needs no scene, as the escaping is a static function. A blank must become %20 and not a plus
// sign, while a real plus becomes %2B, so the two stay distinct; a newline becomes %0A.
TEST(RatingMailTest, BlanksReachTheAddressAsPercentTwenty) {
    const std::pair<const char*, const char*> cases[] = {
        {"Feedback for Tumbo Boostling", "Feedback%20for%20Tumbo%20Boostling"},
        {"a+b c", "a%2Bb%20c"},
        {"Rating: 5\n\nFeedback :", "Rating%3A%205%0A%0AFeedback%20%3A"},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(RatingRequest::MyEscapeURL(text), escaped) << text;
}

}  // namespace
