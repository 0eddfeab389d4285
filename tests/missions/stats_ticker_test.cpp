/*
 * Runs the ticker in a test engine and checks the row of texts it lays out from a static feed
 * function. A test sets the feed first and then calls Make, because the ticker reads the feed when
 * its object becomes active. Stepping the engine afterwards moves the row, and the tests compare
 * texts, gaps and child counts with what the feed and the widths imply.
 */
#include <gtest/gtest.h>

#include "missions/stats_ticker.h"
#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/testing/test_engine.h"

using missions::StatsTicker;
using platform::ui::RectTransform;
using Text = platform::ui::Text;

class Ticker : public ::testing::Test {
protected:
    // Each step lasts a quarter of a second.
    Ticker() : engine_(0.25) {}
    // The feed is static and outlives a fixture, so it is cleared here; the test without a feed
    // depends on finding none. The body runs before the members go, so the engine is torn down
    // without a feed.
    ~Ticker() override { StatsTicker::GetTickerStatsFunc = nullptr; }

    // A ticker with its two templates, enabled after its fields are set. A text's preferred
    // width is half its font size per character.
    StatsTicker* Make(float width, float characterWidth, float spacing, float speed) {
        root_ = engine_->CreateObject("Ticker");
        root_->AddComponent<RectTransform>()->SetSizeDelta({width, 50});
        for (const char* name : {"NameText", "ValueText"}) {
            auto* object = engine_->CreateObject(name, root_);
            object->AddComponent<RectTransform>()->SetAnchoredPosition({0, 5});
            // A character width of 10 gives font size 20, which measures 10 units per character
            // again.
            object->AddComponent<Text>()->SetFontSize(static_cast<int>(characterWidth * 2));
        }
        // The object is inactive while the component is added and its fields are set, so the
        // ticker first wakes at the second SetActive with spacing and speed in place.
        root_->SetActive(false);
        auto* ticker = root_->AddComponent<StatsTicker>();
        ticker->spacing = spacing;
        ticker->speed = speed;
        root_->SetActive(true);
        return ticker;
    }
    static std::vector<std::string> Line(const StatsTicker& t) {
        std::vector<std::string> texts;
        for (const auto& x : t.activeStatsTexts) texts.push_back(x->text());
        return texts;
    }

    platform::testing::TestEngine engine_;
    platform::SceneObject* root_ = nullptr;
};

TEST_F(Ticker, WithoutAFeedTheTickerHidesItself) {
    auto* t = Make(100, 10, 20, 40);
    EXPECT_FALSE(root_->activeSelf());
    EXPECT_TRUE(t->activeStatsTexts.empty());
    // The two children are the templates; no copy was made.
    EXPECT_EQ(root_->childCount(), 2u);
}

TEST_F(Ticker, EmptyFeedShowsNothing) {
    StatsTicker::GetTickerStatsFunc = [] { return std::vector<std::string>{}; };
    auto* t = Make(100, 10, 20, 40);
    engine_.Step(5);
    // Unlike a missing feed, an empty one leaves the object active.
    EXPECT_TRUE(root_->activeSelf());
    EXPECT_TRUE(t->activeStatsTexts.empty());
    EXPECT_EQ(root_->childCount(), 2u);
}

TEST_F(Ticker, LineRepeatsTheFeedWithItsGaps) {
    StatsTicker::GetTickerStatsFunc = [] { return std::vector<std::string>{"A", "1", "B", "2"}; };
    auto* t = Make(100, 10, 20, 40);
    EXPECT_FALSE(t->templateText->owner()->activeSelf());
    EXPECT_FALSE(t->templateValueText->owner()->activeSelf());
    // As many as the font's widths let into the 100 units, and one beyond.
    EXPECT_EQ(Line(*t), (std::vector<std::string>{"A", "1", "B", "2", "A"}));
    // A failing ASSERT leaves only this lambda, so the frame loop below would carry on.
    const auto checkLine = [&] {
        const std::vector<std::string> feed{"A", "1", "B", "2"};
        for (std::size_t j = 0; j < t->activeStatsTexts.size(); ++j) {
            // The index of the first text keeps counting past the feed's size, hence the modulo:
            // with first index 6, text 1 is entry 7 % 4 = 3, the "2".
            const std::size_t k = (j + static_cast<std::size_t>(t->firstTickerStatIndex)) % 4;
            const Text& text = *t->activeStatsTexts[j].get();
            ASSERT_EQ(text.text(), feed[k]) << j;
            EXPECT_FLOAT_EQ(text.owner()->GetComponent<RectTransform>()->anchoredPosition().y, 5);
            if (j == 0) continue;
            const Text& prev = *t->activeStatsTexts[j - 1].get();
            const float gap = StatsTicker::PositionOf(text) - StatsTicker::PositionOf(prev) - StatsTicker::WidthOf(prev);
            // After a name a third of the spacing, after a value all of it.
            EXPECT_NEAR(gap, k % 2 == 1 ? 0.33f * 20 : 20, 1e-3) << j;
        }
    };
    checkLine();
    for (int frame = 0; frame < 200; ++frame) {
        engine_.Step(1);
        checkLine();
        // The row has to keep covering the width: its first text starts inside the 100 units and
        // its last at or beyond them.
        ASSERT_LT(StatsTicker::PositionOf(*t->activeStatsTexts.front().get()), 100);
        ASSERT_GE(StatsTicker::PositionOf(*t->activeStatsTexts.back().get()), 100);
    }
    EXPECT_GT(t->lastTickerStatIndex, 20);  // texts left the line and came back
    EXPECT_LE(root_->childCount(), 2u + 8u);  // pooled copies, not new ones

    // Disabling removes every text; enabling starts from the first again.
    t->SetEnabled(false);
    EXPECT_TRUE(t->activeStatsTexts.empty());
    // The list empties at once, but the children are counted a frame later, which leaves time for
    // the objects to be removed.
    engine_.Step(1);
    EXPECT_EQ(root_->childCount(), 2u);
    t->SetEnabled(true);
    EXPECT_EQ(t->firstTickerStatIndex, 0);
    EXPECT_EQ(Line(*t).front(), "A");
}

TEST_F(Ticker, AtMost31TextsJoinInOneFrame) {
    StatsTicker::GetTickerStatsFunc = [] { return std::vector<std::string>{"A", "1"}; };
    // A name and a value with their gaps take about 3.3 units, so 100000 units need far more texts
    // than one frame may add. Speed 0 keeps texts from leaving, so the counts show joins alone: 1
    // + 31, then 31 more.
    auto* t = Make(100000, 1, 1, 0);
    EXPECT_EQ(t->activeStatsTexts.size(), 1u + 31u);
    engine_.Step(1);
    EXPECT_EQ(t->activeStatsTexts.size(), 1u + 31u + 31u);
}
