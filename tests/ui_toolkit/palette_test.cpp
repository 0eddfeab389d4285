/*
 * Checks how colours get from groups and JSON palettes to graphics. A UIColorGroup::ColorGroup
 * remembers the last colour it pushed and writes to its elements only when its colour differs from
 * that. UIPaletteManager keeps static tables, loaded by Refresh from the resource root, and raises
 * an event by which enabled UIPaletteGraphic components recolour their image. Because that state
 * is shared, the palette fixture sets the root and refreshes before a test, then undoes both after
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/resources/resources.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shadow.h"
#include "ui_toolkit/ui_palette.h"

using platform::Color;
using platform::SceneObject;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

struct ColorGroupFixture : ::testing::Test {
    TestEngine t;
    // The starting colour is chosen to differ from what a test pushes, so an element that was
    // skipped can be told from one that was written.
    Image* MakeImage(const Color& c) {
        SceneObject* o = t->CreateObject("Graphic");
        o->AddComponent<RectTransform>();
        auto* image = o->AddComponent<Image>();
        image->SetColor(c);
        return image;
    }
};

TEST_F(ColorGroupFixture, GroupPushesOnlyChangedColours) {
    UIColorGroup::ColorGroup group;
    auto* a = MakeImage(Color::black());
    auto* shadow = a->sceneObject().AddComponent<Shadow>();
    group.elements.emplace_back(a);
    group.shadows.emplace_back(shadow);
    group.elements.emplace_back(nullptr);  // absent entries are skipped

    group.SetColor(Color::white());  // what it already pushed: nothing is touched
    EXPECT_EQ(a->color(), Color::black());

    group.SetColor(Color::red());
    EXPECT_EQ(a->color(), Color::red());
    EXPECT_EQ(shadow->effectColor(), Color::red());
    EXPECT_EQ(group.lastColor, Color::red());

    // Painted from outside the group as a probe: lastColor still equals the group's colour, so the
    // sync writes nothing and blue survives.
    a->SetColor(Color::blue());
    group.SyncColor();  // no change since the last push
    EXPECT_EQ(a->color(), Color::blue());

    auto* b = MakeImage(Color::green());
    group.AddElement(b);  // unchanged colour: the new element keeps its own
    EXPECT_EQ(b->color(), Color::green());
    // Writing the field alone pushes nothing. The AddElement that follows finds the colour changed
    // and pushes cyan to the whole group, so b turns cyan along with the new image.
    group.color = Color::cyan();
    group.AddElement(MakeImage(Color::black()));
    EXPECT_EQ(b->color(), Color::cyan());
    EXPECT_EQ(group.elements.back()->color(), Color::cyan());
}

TEST_F(ColorGroupFixture, GroupSetColoursEachGroupAndIgnoresBadIndices) {
    SceneObject* o = t->CreateObject("Set");
    auto* set = o->AddComponent<UIColorGroupSet>();
    set->colorGroups.resize(2);
    auto* a = MakeImage(Color::black());
    auto* b = MakeImage(Color::black());
    set->colorGroups[0].elements.emplace_back(a);
    set->colorGroups[1].elements.emplace_back(b);
    // Colours are matched to groups by position.
    set->SetColors({Color::red(), Color::green()});
    EXPECT_EQ(a->color(), Color::red());
    EXPECT_EQ(b->color(), Color::green());
    set->SetColor(Color::blue(), 1);
    // With two groups the valid indices are 0 and 1, so this call and the next do nothing.
    set->SetColor(Color::blue(), 5);
    set->SetColor(Color::blue(), -1);
    EXPECT_EQ(b->color(), Color::blue());
    set->colorGroups[0].color = Color::cyan();
    t.Step();  // OnFrame syncs every group
    EXPECT_EQ(a->color(), Color::cyan());
}

struct PaletteFixture : ::testing::Test {
    TestEngine t;
    platform::testing::TempFolder folder;
    // The files have to exist before Refresh, which reads them from the root set just before it.
    // Palette P mixes two good entries with two bad ones: an ID that is a number and a colour of
    // two components.
    void SetUp() override {
        std::filesystem::create_directories(folder.File("UIPalettes"));
        Write("UIPalettes/P.json", R"({"colors": [{"ID": "A", "color": [1, 0, 0, 1]}, {"ID": "B", "color": [0, 0, 1]},
                                      {"ID": 5, "color": [1, 1, 1]}, {"ID": "Bad", "color": [1, 2]}]})");
        Write("UIPalettes/Q.json", R"({"colors": [{"ID": "A", "color": [0, 1, 0, 0.5]}]})");
        platform::Resources::SetRoot(folder.path());
        UIPaletteManager::Refresh();
    }
    // The root, the tables and the listeners are static and would carry over into the next test.
    // One listener captures a test's local vector, so the list is cleared as well.
    void TearDown() override {
        platform::Resources::SetRoot({});
        UIPaletteManager::Refresh();
        UIPaletteManager::onPaletteColorUpdated.Clear();
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, ready
    // for the next Refresh.
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder.File(name)) << text; }
    // The object stays inactive until the key is set, because the graphic looks up its colour when
    // it is enabled. Black marks an image that received no colour.
    UIPaletteGraphic* MakeGraphic(const std::string& key, Image** image) {
        SceneObject* o = t->CreateObject("Graphic");
        o->SetActive(false);
        o->AddComponent<RectTransform>();
        *image = o->AddComponent<Image>();
        (*image)->SetColor(Color::black());
        auto* g = o->AddComponent<UIPaletteGraphic>();
        g->key = key;
        o->SetActive(true);
        return g;
    }
};

TEST_F(PaletteFixture, KeysArePaletteNameDotIdAndComparedOrdinally) {
    Color c;
    EXPECT_TRUE(UIPaletteManager::TryGetColor("P.A", c));
    EXPECT_EQ(c, Color(1, 0, 0, 1));
    EXPECT_EQ(UIPaletteManager::GetColor("P.B"), Color(0, 0, 1, 1));  // alpha 1 when left out
    EXPECT_EQ(UIPaletteManager::GetColor("Q.A"), Color(0, 1, 0, 0.5f));
    EXPECT_FALSE(UIPaletteManager::TryGetColor("p.a", c));
    // A failed lookup overwrites the output: c held red from the first call and is now all zero.
    EXPECT_EQ(c, Color(0, 0, 0, 0));
    // GetColor has no way to report failure, so an unknown key shows as magenta.
    EXPECT_EQ(UIPaletteManager::GetColor("P.Missing"), Color(1, 0, 1, 1));
    EXPECT_FALSE(UIPaletteManager::TryGetColor("P.Bad", c));  // malformed entries are skipped
    EXPECT_EQ(UIPaletteManager::GetPaletteNames(), (std::vector<std::string>{"P", "Q"}));
    EXPECT_EQ(UIPaletteManager::GetKeyNames("P"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(UIPaletteManager::GetKeyNames("Nope").empty());
}

TEST_F(PaletteFixture, GraphicTakesItsKeysColourWhenEnabledAndKeepsItOtherwise) {
    Image* found = nullptr;
    Image* lost = nullptr;
    MakeGraphic("P.A", &found);
    // Differs from the key above only in the case of the palette name, which is enough to miss.
    MakeGraphic("p.A", &lost);
    EXPECT_EQ(found->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(lost->color(), Color::black());
}

TEST_F(PaletteFixture, UpdatesResyncOnlyGraphicsOfAnExistingKeyWhileEnabled) {
    Image* a = nullptr;
    Image* b = nullptr;
    auto* ga = MakeGraphic("P.A", &a);
    MakeGraphic("P.B", &b);
    std::vector<std::string> raised;
    UIPaletteManager::onPaletteColorUpdated.Add([&](const std::string& k) { raised.push_back(k); });

    UIPaletteData edit;
    edit.name = "P";
    // B is left out of the edit, so no event is raised for it and it keeps its place in the
    // tables. A exists and is raised; New does not exist yet.
    edit.colors = {{"A", Color::yellow()}, {"New", Color::cyan()}};
    // Black in place of the palette's blue, so that an unwanted resync of b would show.
    b->SetColor(Color::black());
    edit.OnEditorValidate();
    EXPECT_EQ(raised, (std::vector<std::string>{"P.A"}));  // the new key is added silently
    EXPECT_EQ(a->color(), Color::yellow());
    EXPECT_EQ(b->color(), Color::black());
    EXPECT_EQ(UIPaletteManager::GetColor("P.New"), Color::cyan());

    ga->sceneObject().SetActive(false);  // disabled: no longer listening
    edit.colors = {{"A", Color::green()}};
    UIPaletteManager::OnPaletteUpdated(edit);
    EXPECT_EQ(a->color(), Color::yellow());

    UIPaletteData::RefreshMain();  // reload from the assets
    // The reload discards both edits: A goes from green back to the red in the file, and New is
    // gone and reads as magenta.
    EXPECT_EQ(UIPaletteManager::GetColor("P.A"), Color(1, 0, 0, 1));
    EXPECT_EQ(UIPaletteManager::GetColor("P.New"), Color::magenta());
}

// Runs without the fixture, on the packaged assets, so it fails if the Main palette is removed or
// its White entry changes.
TEST(PaletteAssets, ThePackagedFolderLoads) {
    platform::Resources::SetRoot({});
    UIPaletteManager::Refresh();
    EXPECT_FALSE(UIPaletteManager::GetPaletteNames().empty());
    EXPECT_EQ(UIPaletteManager::GetColor("Main.White"), Color::white());
}

}  // namespace
