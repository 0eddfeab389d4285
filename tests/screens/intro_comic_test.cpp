// The intro comic: its timeline over three panels with loaders the test completes by hand, the
// frame loop (a hitch carries over), Skip and the back key, the pilot variant of the packaged
// comic; and the comic's image loader with its cache.
#include <memory>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/prefs/player_prefs.h"
#include "platform/sdk/sdk_log.h"
#include "platform/ui/image.h"
#include "run/game_data.h"
#include "run/audio_helpers.h"
#include "run/object_toggle.h"
#include "screens/comic_image_loader.h"
#include "screens_support.h"
#include "ui_toolkit/tweens.h"

using platform::SceneObject;
using platform::sdk::SdkLog;

namespace {

// Starts nothing: the test says when the picture is complete.
class FakeLoader : public RocketAsyncImageResourceLoader {
public:
    // Only the request is noted. The loaded flag stays as it is until a test sets it, so each test
    // decides when a panel's picture arrives.
    void Load() override { loadStarted = true; }
};

// The pointers are plain observers: the objects and components belong to the scene that the base
// fixture sets up. Index p in loaders and in panels refers to the same panel.
struct ComicTest : screens_test::MainFixture {
    MotionComicScreen* comic = nullptr;
    std::vector<FakeLoader*> loaders;  // one per panel
    std::vector<SceneObject*> panels;

    // A comic of three panels with two frames each and one fake loader per panel.
    void SetUp() override {
        screens_test::MainFixture::SetUp();
        SdkLog::Clear();
        // The test comic hangs beside the menu under the same parent, among the real screens.
        SceneObject* screens = UIScreenManager::Get<MenuScreen>()->sceneObject().parent();
        SceneObject* root = t->CreateObject("TestComic", screens);
        // The tree is built while switched off, and the screen component is added last, when the
        // panels and both buttons already exist for it to find.
        root->SetActive(false);
        SceneObject* list = t->CreateObject("Panels", root);
        for (int p = 0; p < 3; ++p) {
            SceneObject* panel = t->CreateObject("Panel" + std::to_string(p), list);
            panel->SetActive(false);
            // The nesting is Panel, Plate, Frames, and then Frame0 and Frame1. The frame-loop test
            // below reaches the Frames object again through a frame's parent.
            SceneObject* frames = t->CreateObject("Frames", t->CreateObject("Plate", panel));
            for (int f = 0; f < 2; ++f) t->CreateObject("Frame" + std::to_string(f), frames);
            // Only the first frame carries a picture and a loader, so one loaded flag is enough to
            // complete a whole panel.
            SceneObject* picture = frames->children()[0];
            picture->AddComponent<platform::ui::Image>();
            loaders.push_back(picture->AddComponent<FakeLoader>());
            panels.push_back(panel);
        }
        for (const char* button : {"Next", "Skip"}) t->CreateObject(button, root)->AddComponent<platform::ui::Button>();
        comic = root->AddComponent<MotionComicScreen>();
        // Registering this comic makes UIScreenManager::Open<MotionComicScreen>() lead to it, so
        // the tests drive these three panels.
        UIScreenManager::Register(comic);
    }
    SceneObject* next() { return comic->next.get(); }
    SceneObject* skip() { return comic->skip.get(); }
    // The clock runs at 60 steps a second. Adding 0.5 before the cast rounds to the nearest step:
    // 4.4 s should be 264 steps, and a product a hair below 264 would otherwise be cut to 263.
    void Seconds(double s) { t.Step(static_cast<int>(s * 60.0 + 0.5)); }
    bool Shown(int panel) { return panels[panel]->activeSelf(); }
    // A failed ASSERT leaves only this helper, not the test that called it; the test runs on with
    // the failure recorded.
    void Open() {
        UIScreenManager::Open<MotionComicScreen>();
        ASSERT_TRUE(UIScreenManager::IsOnScreen<MotionComicScreen>());
    }
};

TEST_F(ComicTest, ThreePanelsPageOnAsTheirPicturesArrive) {
    Open();
    EXPECT_TRUE(loaders[0]->loadStarted);
    // Two seconds go by with panel 0's picture requested but not complete. The panel stays hidden
    // and the second picture is not requested either, since preloading starts from a shown panel.
    Seconds(2);
    EXPECT_FALSE(Shown(0)) << "panel 0 waits for its pictures";
    EXPECT_FALSE(loaders[1]->loadStarted);
    loaders[0]->loaded = true;
    t.Step(1);
    ASSERT_TRUE(Shown(0));
    EXPECT_EQ(comic->currentPanel, 0);
    EXPECT_TRUE(loaders[1]->loadStarted) << "the first panel preloads the second at once";
    loaders[1]->loaded = true;
    // Panel 0 opened in the single step above, so these waits check at 4.4 s and 4.6 s, either
    // side of the 4.5 s mark.
    Seconds(4.4);
    EXPECT_FALSE(next()->activeSelf());
    Seconds(0.2);
    ASSERT_TRUE(next()->activeSelf()) << "Next 4.5 s after panel 0 opened";

    // Panel 1 can open within the tap because its picture was marked complete above. Its own clock
    // starts here, and the waits that follow add up from this point.
    Tap(comic, "Next");
    ASSERT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(next()->activeSelf());
    Seconds(0.9);
    EXPECT_FALSE(loaders[2]->loadStarted) << "later panels preload after 1 s";
    Seconds(0.2);
    EXPECT_TRUE(loaders[2]->loadStarted);
    // Panel 2's picture is complete 1.1 s into panel 1, just after the frame change at 1 s. That
    // change came too early to count, so Next has to wait for the one at 2 s.
    loaders[2]->loaded = true;
    // Frames change at 1 s and 2 s; the first change after the load is at 2 s, Next 0.5 s later.
    Seconds(1.3);
    EXPECT_FALSE(next()->activeSelf());
    // This brings the panel to 2.5 s, 150 steps and right on the mark, where Next is still hidden.
    // The next wait ends at 2.7 s, clear of any rounding of a step.
    Seconds(0.1);
    EXPECT_FALSE(next()->activeSelf());
    Seconds(0.2);
    ASSERT_TRUE(next()->activeSelf());

    Tap(comic, "Next");
    ASSERT_TRUE(Shown(2));
    EXPECT_TRUE(next()->activeSelf()) << "the last panel keeps the Next that opened it";
    Tap(comic, "Next");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    // SetUp cleared the log, and back() takes the latest call. Paging through to the end reports
    // the intro as not skipped.
    auto intro = SdkLog::Calls("engine-analytics");
    ASSERT_FALSE(intro.empty());
    EXPECT_EQ(intro.back().Arg("event"), "Intro");
    EXPECT_EQ(intro.back().Arg("skipped"), "b:false");
}

TEST_F(ComicTest, SkipAndTheBackKeyOnlyAfterACompletedRun) {
    // The run count decides about Skip and the back key together, so it is set before the comic
    // opens.
    GameData::current->runsCompleted = 0;
    Open();
    EXPECT_FALSE(skip()->activeSelf());
    t.Step(1);
    PressBack();
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MotionComicScreen>());

    GameData::current->runsCompleted = 1;
    // The comic is still open from the first half with Skip hidden. Going by way of the menu gives
    // it a new opening, at which the changed run count takes effect.
    UIScreenManager::Open<MenuScreen>();
    Open();
    ASSERT_TRUE(skip()->activeSelf());
    Tap(comic, "Skip");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    EXPECT_EQ(SdkLog::Calls("engine-analytics").back().Arg("skipped"), "b:true");
    // Skip has closed the comic, so it is opened once more to try the back key by itself.
    Open();
    t.Step(1);
    PressBack();
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
}

TEST_F(ComicTest, FramesLoopAtTheFrameDurationAndAHitchCarriesItsRemainderOver) {
    // This first panel serves only to find the parent of the frames. The frame list is gathered
    // when a ComicPanel is built, so after Frame2 is added the panel has to be built again to hold
    // three frames.
    MotionComicScreen::ComicPanel panel(panels[0], 1.0f);
    t->CreateObject("Frame2", panel.frames[0]->parent());
    panel = MotionComicScreen::ComicPanel(panels[0], 1.0f);
    ASSERT_EQ(panel.frames.size(), 3u);
    panel.SetActive(true, false);
    auto shown = [&] {
        // The result is the index of the one visible frame, -1 if none is visible and -2 if
        // several are. A frame left on by mistake therefore cannot pass for a correct one.
        int only = -1;
        for (std::size_t i = 0; i < panel.frames.size(); ++i) {
            if (panel.frames[i]->activeSelf()) only = only == -1 ? static_cast<int>(i) : -2;
        }
        return only;
    };
    EXPECT_EQ(shown(), 0);
    // Steps of 0.5 s: frames 0, 1, 2, 0, each for 1 s.
    const int expected[] = {0, 1, 1, 2, 2, 0, 0};
    // Two steps of 0.5 s reach exactly 1.0, which already counts as a full frame, so the picture
    // changes on odd i: to frame 1 at i = 1, to frame 2 at i = 3 and back to frame 0 at i = 5.
    for (int i = 0; i < 7; ++i) {
        const bool changed = panel.Update(0.5f);
        EXPECT_EQ(changed, i % 2 == 1) << i;
        EXPECT_EQ(shown(), expected[i]) << i;
    }
    // A 2.5 s hitch: one frame on, 1.5 s carried; the next small step moves on again.
    panel.SetActive(true, false);
    // One Update moves on by at most one frame, even when the time given covers two. 2.5 - 1.0
    // leaves 1.5 in the timer.
    EXPECT_TRUE(panel.Update(2.5f));
    EXPECT_EQ(panel.currentFrame, 1);
    EXPECT_FLOAT_EQ(panel.timer, 1.5f);
    EXPECT_TRUE(panel.Update(1.0f / 60));
    EXPECT_EQ(panel.currentFrame, 2);
    // The timer held 1.5, the small step made it 1.5 + 1/60, and one frame of 1.0 was taken off.
    // The tolerance covers float rounding.
    EXPECT_NEAR(panel.timer, 0.5f + 1.0f / 60, 1e-5);
}

// ---- The packaged comic

struct PackagedComicTest : screens_test::MainFixture {
    // The loader keeps its cache and its read counter in static state that outlives a scene. It is
    // reset before each test, so that counts start from 0, and again afterwards, before the base
    // fixture takes the scene down.
    void SetUp() override {
        screens_test::MainFixture::SetUp();
        RocketAsyncImageResourceLoader::ResetForTests();
    }
    void TearDown() override {
        RocketAsyncImageResourceLoader::ResetForTests();
        screens_test::MainFixture::TearDown();
    }
};

TEST_F(PackagedComicTest, TheComicShowsTheChosenPilotFromItsOwnPictures) {
    // The pilot is read from the saved preferences, so the choice has to be stored before the
    // comic opens.
    platform::PlayerPrefs::SetInt("costume_zelka", 1);
    manager->OpenMotionComic();
    auto* comic = UIScreenManager::Get<MotionComicScreen>();
    ASSERT_TRUE(UIScreenManager::IsOnScreen<MotionComicScreen>());
    // A second opening re-arms the sounds that played at the first.
    for (const auto& trigger : comic->oneshotAudioTriggers) trigger->played = true;
    // All sounds have been marked as played by hand. Leaving for the menu and opening the comic
    // again must clear each flag, or the sounds would stay silent the second time.
    manager->OpenMainMenu();
    manager->OpenMotionComic();
    for (const auto& trigger : comic->oneshotAudioTriggers) EXPECT_FALSE(trigger->played);
    ASSERT_GE(comic->panels.size(), 3u);
    ASSERT_FALSE(comic->genericObjectToggles.empty());
    // Each toggle holds a pair of objects for the two variants. With this costume chosen, the
    // second of every pair is on and the first is off.
    for (const auto& toggle : comic->genericObjectToggles) {
        ASSERT_EQ(toggle->objects.size(), 2u);
        EXPECT_FALSE(toggle->objects[0]->activeSelf());
        EXPECT_TRUE(toggle->objects[1]->activeSelf());
    }
    EXPECT_FALSE(comic->oneshotAudioTriggers.empty());
    // The pictures load in the background, so the panel appears some steps after the opening. The
    // limit of 30 steps keeps a picture that never arrives from hanging the test.
    for (int i = 0; i < 30 && !comic->panels[0].parent->activeSelf(); ++i) t.Step(1);
    ASSERT_TRUE(comic->panels[0].parent->activeSelf()) << "every picture of panel 0 loads";
    for (const auto& loader : comic->panels[0].asyncImages) {
        EXPECT_TRUE(loader->loaded);
        EXPECT_TRUE(loader->image->activeSprite());
        EXPECT_TRUE(loader->image->material()->GetTexture("_MaskTex"));
    }
    // Every picture of every panel exists with its alpha twin.
    for (auto& panel : comic->panels) {
        // The loop above looks only at panel 0, the one loaded by now. The others are checked by
        // reading their resources directly, so a missing file shows up without paging through the
        // comic.
        for (const auto& loader : panel.asyncImages) {
            const std::string path = loader->ResourcePath();
            EXPECT_TRUE(platform::Resources::LoadBytes(path)) << path;
            EXPECT_TRUE(platform::Resources::LoadBytes(path + "_alpha")) << path;
        }
    }
}

// ---- The loader

struct LoaderTest : PackagedComicTest {
    // The name and the alpha choice are set before the loader is returned, and Load() is left to
    // the test. The object in the scene owns the loader.
    RocketAsyncImageResourceLoader* Make(const char* name, const char* picture, bool alpha = true) {
        SceneObject* o = t->CreateObject(name);
        o->AddComponent<platform::ui::Image>();
        auto* loader = o->AddComponent<RocketAsyncImageResourceLoader>();
        loader->OverrideImageName = picture;
        loader->mergeAlphaChannel = alpha;
        return loader;
    }
    // Steps the game until the picture is complete, for at most 30 steps. As in Open(), a failed
    // ASSERT returns only from this helper.
    void Until(const RocketAsyncImageResourceLoader* l) {
        for (int i = 0; i < 30 && !l->loaded; ++i) t.Step(1);
        ASSERT_TRUE(l->loaded);
    }
};

TEST_F(LoaderTest, ThePathIsTheObjectNameUnderCutsceneWithItsAlphaTwin) {
    auto* loader = Make("Panel3", "");
    EXPECT_EQ(loader->ResourcePath(), Global::ResourceRoot().value_or("") + "/Cutscene/Panel3");
    // Once OverrideImageName is set, it takes the place of the object's name in the path, so
    // objects with different names can show the same picture.
    loader->OverrideImageName = "Comic1_1";
    EXPECT_EQ(loader->ResourcePath(), Global::ResourceRoot().value_or("") + "/Cutscene/Comic1_1");
}

TEST_F(LoaderTest, PicturesAreReadOnceAndSharedUntilMemoryRunsLow) {
    auto* first = Make("A", "Comic1_1");
    first->Load();
    first->Load();
    // The count is checked before any step is made: reads are counted when they are asked for, and
    // the second Load() adds none although the first is not yet complete.
    EXPECT_EQ(RocketAsyncImageResourceLoader::resourceReads, 2) << "colour and alpha, once";
    Until(first);
    auto* second = Make("B", "Comic1_1");
    // A different object with the same picture path is complete inside Load() itself, without a
    // step. It shares the very same texture, not a copy.
    second->Load();
    EXPECT_TRUE(second->loaded) << "filled from the cache at once";
    EXPECT_EQ(RocketAsyncImageResourceLoader::resourceReads, 2);
    EXPECT_EQ(second->image->activeSprite()->texture(), first->image->activeSprite()->texture());

    // The low-memory signal empties the cache, so the third load reads colour and alpha again: 2 +
    // 2 = 4. It ends up with a new texture, while the first image still holds the old one.
    platform::Application::info().RaiseLowMemory();
    auto* third = Make("C", "Comic1_1");
    third->Load();
    EXPECT_EQ(RocketAsyncImageResourceLoader::resourceReads, 4);
    Until(third);
    EXPECT_NE(third->image->activeSprite()->texture(), first->image->activeSprite()->texture());
    EXPECT_TRUE(first->image->activeSprite()) << "pictures on screen keep their textures";
}

TEST_F(LoaderTest, WithoutTheAlphaTwinThePictureIsCompleteWithItsColour) {
    auto* loader = Make("A", "Comic3_1", false);
    loader->Load();
    // With mergeAlphaChannel off, only the colour picture is read. The loader then counts as
    // complete although maskLoaded stays false.
    EXPECT_EQ(RocketAsyncImageResourceLoader::resourceReads, 1);
    Until(loader);
    EXPECT_FALSE(loader->maskLoaded);
    EXPECT_TRUE(loader->image->enabled());
}

TEST_F(LoaderTest, AMissingPictureLeavesTheImageOffAndIncomplete) {
    auto* loader = Make("A", "NoSuchPicture");
    loader->Load();
    // Ten steps give the failed load time to finish, so the checks see its outcome and not a load
    // still under way.
    t.Step(10);
    EXPECT_FALSE(loader->loaded);
    EXPECT_FALSE(loader->image->enabled());
}

// The colour format follows the memory size, and the cache tells formats apart: a 16-bit colour
// picture is never handed to a default-format load of the same path.
TEST_F(LoaderTest, ColourTexturesAre16BitUpTo1024MbAndTheCacheKeepsFormatsApart) {
    struct Case {
        int megabytes;
        platform::TextureFormat colour;
    };
    // 1024 MB is the last size that gets the 16-bit format and 1025 MB the first that gets the
    // full one.
    for (const Case c : {Case{1024, platform::TextureFormat::ARGB4444}, Case{1025, platform::TextureFormat::RGBA32}}) {
        SCOPED_TRACE(c.megabytes);
        // Without this reset, the second case could be handed the texture cached by the first and
        // would see its format.
        RocketAsyncImageResourceLoader::ResetForTests();
        platform::Application::info().SetSystemMemorySize(c.megabytes);
        auto* loader = Make("A", "Comic2_Tavik_1");
        loader->Load();
        Until(loader);
        auto colour = loader->image->activeSprite()->texture();
        EXPECT_EQ(std::static_pointer_cast<platform::Texture2D>(colour)->format(), c.colour);
        SceneObject* other = t->CreateObject("Any");
        auto* image = other->AddComponent<platform::ui::Image>();
        // The static LoadImage asks for the same path in the default format: RGBA32 with mipmaps,
        // whatever the memory size. There is no loader to ask here, so the image being enabled is
        // the sign that it has finished.
        RocketAsyncImageResourceLoader::LoadImage(image, loader->ResourcePath());
        for (int i = 0; i < 30 && !image->enabled(); ++i) t.Step(1);
        ASSERT_TRUE(image->enabled());
        auto plain = std::static_pointer_cast<platform::Texture2D>(image->activeSprite()->texture());
        EXPECT_EQ(plain->format(), platform::TextureFormat::RGBA32);
        EXPECT_TRUE(plain->mipChain());
        // At 1025 MB both textures are RGBA32, so the format check could not tell them apart. This
        // one shows that the two loads did not share a cache entry.
        EXPECT_NE(plain, colour);
    }
}

}  // namespace
