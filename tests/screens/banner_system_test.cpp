// The three-slot banner widget: the fill by group with its rotation and eligibility, the entry
// animation, the controller navigation, and its home in "Showcase".
#include "screens/banner_system.h"
#include "screens_support.h"

namespace {

using platform::SceneObject;
using platform::ui::Button;
using Type = BannerSystem::BannerType;

// Builds a bare widget by hand for most tests; the last one uses the widget inside a loaded scene
// instead. The banner registry is static, so it is reset on both sides of each test.
struct BannerTest : screens_test::SceneFixture {
    SceneObject* widgetObject = nullptr;
    BannerSystem* widget = nullptr;
    std::vector<std::string> added;

    void SetUp() override {
        screens_test::SceneFixture::SetUp();
        BannerSystem::ResetForTests();
        // A constant seed keeps anything the widget draws the same from run to run.
        BannerSystem::seedSource = [] { return 7u; };
    }
    void TearDown() override {
        BannerSystem::ResetForTests();
        screens_test::SceneFixture::TearDown();
    }
    // Three slots and, below "Banners", one inactive object with a button per id.
    void Make(const std::vector<std::string>& ids) {
        // The slots and the parked buttons must exist before the component is added at the end,
        // because the test never hands them over and the widget finds them among its children.
        // Each parked object's name is the id that AddBanner later refers to.
        widgetObject = t->CreateObject("Widget");
        for (int i = 0; i < 3; ++i) t->CreateObject("Slot" + std::to_string(i), widgetObject);
        SceneObject* parking = t->CreateObject("Banners", widgetObject);
        for (const auto& id : ids) {
            SceneObject* b = t->CreateObject(id, parking);
            b->AddComponent<Button>();
            SceneObject* appear = t->CreateObject("OnAppear", b);
            t->CreateObject("Text", appear)->AddComponent<platform::ui::Text>();
            b->SetActive(false);
        }
        widget = widgetObject->AddComponent<BannerSystem>();
    }
    // Gives the name of the banner sitting in each slot, or "-" for an empty one, in slot order.
    std::vector<std::string> Slots() {
        std::vector<std::string> names;
        for (auto& slot : widget->bannerSlots) names.push_back(slot->childCount() ? slot->GetChild(0)->name() : "-");
        return names;
    }
    // Records the ids the fill reports, starting from an empty list so that a second fill is not
    // mixed with the first.
    void Fill() {
        added.clear();
        widget->FillComplete([this](const std::string& id) { added.push_back(id); });
    }
    // Takes the shown banners out of their slots but leaves them registered: the loop over the map
    // relies on that, and so do later fills, which show them again.
    void Clear() {
        for (auto& [id, banner] : BannerSystem::banners) {
            if (banner->active()) BannerSystem::RemoveBanner(banner);
        }
    }
};

TEST_F(BannerTest, AFillTakesOneEarnOneSpendAndPromotionsForTheRestRotatingEachGroup) {
    Make({"e1", "e2", "s1", "p1", "p2"});
    for (const char* id : {"e1", "e2"}) widget->AddBanner(Type::Earn, id, nullptr);
    widget->AddBanner(Type::Spend, "s1", nullptr);
    for (const char* id : {"p1", "p2"}) widget->AddBanner(Type::Promo, id, nullptr);
    int refreshed = 0;
    widget->onRefresh = [&] { ++refreshed; };

    Fill();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"e1", "s1", "p1"}));
    EXPECT_EQ(added, Slots());
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(BannerSystem::banners.at("e1")->active());
    EXPECT_FALSE(BannerSystem::banners.at("e2")->active());
    Clear();
    Fill();
    // The turn of each group outlives the Clear. Earn moves from e1 to e2 and promotions from p1
    // to p2, while spend has one banner and repeats it; the third fill wraps round to the start.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"e2", "s1", "p2"})) << "each group goes on where it stopped";
    Clear();
    Fill();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"e1", "s1", "p1"}));
}

TEST_F(BannerTest, IneligibleBannersAreSkippedByTheHostsTestOrTheRemoteSetting) {
    Make({"earn-a", "Spend-A", "p1", "p2", "p3"});
    SetRemote({{"gameover_banner_spend_a", "false"}});  // the remote key of "gameover-banner-spend-a"
    // The test given here refuses the banner, whatever the remote settings say.
    widget->AddBanner(Type::Earn, "earn-a", nullptr, [](const BannerSystem::Banner&) { return false; });
    widget->AddBanner(Type::Spend, "Spend-A", nullptr);  // the setting's key is the id in lower case
    for (const char* id : {"p1", "p2", "p3"}) widget->AddBanner(Type::Promo, id, nullptr);
    // Lower case is used only for the setting's key; the registry keeps the id as it was written.
    ASSERT_TRUE(BannerSystem::banners.count("Spend-A"));
    Fill();
    std::vector<std::string> shown = Slots();
    // With neither an earn nor a spend banner to show, promotions take all three slots. Their
    // order is left open, hence the sort below.
    EXPECT_EQ(added.size(), 3u) << testing::PrintToString(added);
    for (const auto& id : shown) EXPECT_EQ(id.front(), 'p') << "only promotions fill: " << id;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"p1", "p2", "p3"}));
}

TEST_F(BannerTest, TheFilledSlotsAppearOneAfterAnotherAndATapRunsTheBannersAction) {
    Make({"e1", "p1"});
    int taps = 0;
    widget->AddBanner(Type::Earn, "e1", [&] { ++taps; });
    widget->AddBanner(Type::Promo, "p1", nullptr);
    Fill();
    SceneObject* first = widget->bannerSlots[0]->GetChild(0);
    // No spend banner was added, so the promotion moves up into slot 1 and the gap ends up at the
    // back, in slot 2.
    SceneObject* second = widget->bannerSlots[1]->GetChild(0);
    EXPECT_TRUE(first->activeSelf()) << "the first slot appears at once";
    EXPECT_FALSE(second->activeSelf());
    EXPECT_FALSE(widget->bannerSlots[2]->activeSelf()) << "an empty slot is switched off";
    // The slots follow each other by no more than 0.2 s, so the second is on after this wait and
    // the whole entry is done after the next.
    t.StepSeconds(0.2);
    EXPECT_TRUE(second->activeSelf());
    t.StepSeconds(0.2);
    EXPECT_TRUE(widget->entryAnimationComplete);
    first->GetComponent<Button>()->Press();
    EXPECT_EQ(taps, 1);
}

TEST_F(BannerTest, BannerButtonsLinkBetweenTheMiddleTopAndBottomButtons) {
    Make({"e1", "s1", "p1"});
    widget->AddBanner(Type::Earn, "e1", nullptr);
    // Still shown in its slot, but passed over by the links, so e1 leads down straight to p1.
    widget->AddBanner(Type::Spend, "s1", nullptr)->button->SetInteractable(false);  // counts as none
    widget->AddBanner(Type::Promo, "p1", nullptr);
    Fill();
    std::vector<Button*> top, bottom;
    for (const char* name : {"T0", "T1", "T2"}) top.push_back(t->CreateObject(name)->AddComponent<Button>());
    bottom.push_back(t->CreateObject("B0")->AddComponent<Button>());
    Button* e1 = BannerSystem::banners.at("e1")->button.get();
    Button* p1 = BannerSystem::banners.at("p1")->button.get();
    // The middle of three top buttons is index 1 and of a single bottom button index 0. All the
    // top buttons lead down to the first usable banner, and the bottom one leads up to the last.
    widget->RefreshControllerNavigation(&top, &bottom);
    using Mode = platform::ui::Navigation::Mode;
    EXPECT_EQ(e1->navigation.mode, Mode::Explicit);
    EXPECT_EQ(e1->navigation.selectOnUp.get(), top[1]);
    EXPECT_EQ(e1->navigation.selectOnDown.get(), p1);
    EXPECT_EQ(p1->navigation.selectOnUp.get(), e1);
    EXPECT_EQ(p1->navigation.selectOnDown.get(), bottom[0]);
    for (Button* b : top) EXPECT_EQ(b->navigation.selectOnDown.get(), e1);
    EXPECT_EQ(bottom[0]->navigation.selectOnUp.get(), p1);
    EXPECT_EQ(top[0]->navigation.mode, Mode::Automatic) << "the screen's buttons keep their mode";
}

TEST_F(BannerTest, TheShowcaseHostsTheWidgetWithAnEarnASpendAndAPromotion) {
    Load("Showcase");
    auto* shown = t->FindComponent<BannerSystem>(true);
    ASSERT_TRUE(shown);
    // Slots() reads the widget member, which Make would otherwise have set.
    widget = shown;
    // Long enough for three slots to appear at 0.2 s intervals.
    t.StepSeconds(0.5);
    EXPECT_TRUE(widget->filled);
    EXPECT_TRUE(widget->entryAnimationComplete);
    const auto slots = Slots();
    EXPECT_EQ(slots[0], "earn-coins");
    EXPECT_EQ(slots[1], "spend-coins");
    // Only the prefix is checked, as which promotion comes up is left open; rfind with position 0
    // matches at the very start alone.
    EXPECT_EQ(slots[2].rfind("promo-", 0), 0u) << slots[2];
}

}  // namespace
