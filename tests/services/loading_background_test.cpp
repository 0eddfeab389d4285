/*
 * Drives the rotating loading-screen picture against a local game server: the master document
 * names a list, the list names pictures, and a picture's width tells which one a screen shows.
 * LoadingBackground and CloudConfig keep static state, so the fixture resets both before and after
 * each test. Tests switch a screen off and on to trigger the next step, then pump frames through
 * Settled until neither the setup nor a picture fetch is running.
 */
#include <gtest/gtest.h>

#include "platform/math/random.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/settings/settings.h"
#include "platform/ui/image.h"
#include "services/cloud_config.h"
#include "services/loading_background.h"
#include "services/online_test_support.h"
#include "support/game_server.h"

using test_support::Document;
using test_support::GameServer;

namespace {

// Only the side length matters to the tests, because Shown reads the width back from the decoded
// picture.
std::string Png(int side) {
    platform::Texture2D texture(side, side);
    auto bytes = texture.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

struct LoadingBackgroundTest : OnlineTest {
    GameServer server;
    std::string savedHost;

    void SetUp() override {
        OnlineTest::SetUp();
        LoadingBackground::ResetForTests();
        CloudConfig::ResetForTests();
        // The setting is shared by the whole process, so its earlier value is kept for TearDown to
        // write back.
        savedHost = platform::Settings::Global().Find("config_host").value_or("");
        platform::Settings::Global().Set("config_host", server.host());
        // Pictures 2, 3 and 4 pixels wide tell the rotation's order.
        for (int side : {2, 3, 4}) server.Serve("/pic" + std::to_string(side) + ".png", {Png(side), "image/png"});
        server.Start();
    }
    void TearDown() override {
        // The base class goes first because it waits for transfers in flight; the static state is
        // reset only when none of them can still report back, and the server stops last.
        OnlineTest::TearDown();
        LoadingBackground::ResetForTests();
        CloudConfig::ResetForTests();
        platform::Settings::Global().Set("config_host", savedHost);
        server.Stop();
    }
    // The master document gives the list's address and the list is served under it, so serving
    // /loading.json again later replaces the list without touching the master.
    void UseList(const std::string& list) {
        server.SetMaster(R"({"loadingScreenConfig":")" + server.url("/loading.json") + "\"}");
        server.Serve("/loading.json", {list, "application/json", "no-store"});
    }
    std::string List() const {
        return R"([{"uri":")" + server.url("/pic2.png") + R"("},{"id":3},{"uri":")" + server.url("/pic3.png") +
               R"("},{"uri":")" + server.url("/pic4.png") + R"("}])";
    }
    // The image is added first so that it is already in place when adding LoadingBackground
    // enables that component; the packaged picture can be read right after this call, before a
    // frame has run.
    platform::ui::Image* Screen() {
        auto* object = t->CreateObject("Loading");
        auto* image = object->AddComponent<platform::ui::Image>();
        object->AddComponent<LoadingBackground>();
        return image;
    }
    // Gives -1 when there is no sprite or texture, a value no picture width can take.
    static int Shown(platform::ui::Image* image) {
        return image->sprite() && image->sprite()->texture() ? image->sprite()->texture()->width() : -1;
    }
    // The result of PumpUntil is dropped on purpose: after a faulty list bIniting stays set, and
    // the wait then simply ends after its 20 frames.
    void Settled() { PumpUntil([] { return !LoadingBackground::bIniting && !LoadingBackground::bLoading; }); }
};

}  // namespace

TEST_F(LoadingBackgroundTest, WithoutSetupEveryScreenShowsThePackagedPicture) {
    auto* image = Screen();
    ASSERT_NE(image->sprite(), nullptr);
    EXPECT_EQ(image->sprite()->name, LoadingBackground::kDefaultImage);
    EXPECT_EQ(image->sprite()->texture()->width(), 540);
    Frame();
    EXPECT_TRUE(server.server().All().empty()) << "nothing is fetched";
}

TEST_F(LoadingBackgroundTest, TheRotationShowsEachPictureOfAShuffleThenReshuffles) {
    UseList(List());
    platform::Random::Shared().InitState(7);
    LoadingBackground::Setup();
    Settled();
    ASSERT_TRUE(LoadingBackground::bInited);
    ASSERT_EQ(LoadingBackground::filenames.size(), 3u) << "the element without \"uri\" is skipped";
    // This has to be a copy, since the static list itself is shuffled again once a pass is over.
    std::vector<std::string> order = LoadingBackground::filenames;
    auto* image = Screen();
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        image->owner()->SetActive(false);
        image->owner()->SetActive(true);
        shown.push_back(Shown(image));
        EXPECT_EQ(LoadingBackground::filenames, order) << "no reshuffle within a pass";
        Settled();
    }
    std::vector<int> expected;
    // In a name such as /pic3.png the fifth character from the end is the digit, so '3' - '0'
    // gives the width 3.
    for (const auto& uri : order) expected.push_back(uri.back() == 'g' ? uri[uri.size() - 5] - '0' : -1);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(LoadingBackground::index, 1) << "the fetch after the third began a new shuffle";
}

TEST_F(LoadingBackgroundTest, ASecondEnablingDuringAFetchStartsNoSecondFetch) {
    UseList(List());
    LoadingBackground::Setup();
    Settled();
    auto* image = Screen();
    Settled();  // the first enabling's fetch has reached the server before counting
    const int before = static_cast<int>(server.server().All().size());
    // No frame runs between the two off-and-on rounds, so the fetch begun by the first is still
    // undelivered when the second enabling comes.
    image->owner()->SetActive(false);
    image->owner()->SetActive(true);
    image->owner()->SetActive(false);
    image->owner()->SetActive(true);
    Settled();
    EXPECT_EQ(static_cast<int>(server.server().All().size()), before + 1);
}

TEST_F(LoadingBackgroundTest, AListWithoutPicturesOrAFailedDownloadIsTriedAgain) {
    // This list is well formed but holds no picture, which ends the setup with bDisabled set and
    // bIniting cleared, the state from which enabling a screen tries again.
    UseList(R"([{"id":3}])");
    LoadingBackground::Setup();
    Settled();
    EXPECT_TRUE(LoadingBackground::bDisabled);
    EXPECT_FALSE(LoadingBackground::bIniting);

    server.Serve("/loading.json", {"gone", "text/plain", "no-store", false, -1, 500});
    auto* image = Screen();  // enabling a screen retries
    Settled();
    EXPECT_TRUE(LoadingBackground::bDisabled);
    EXPECT_FALSE(LoadingBackground::bIniting) << "a failed download leaves the loader ready to try again";

    server.Serve("/loading.json", {List(), "application/json", "no-store"});
    image->owner()->SetActive(false);
    image->owner()->SetActive(true);
    Settled();
    EXPECT_TRUE(LoadingBackground::bInited);
    // The retry only fetched the picture; it takes another enabling to put it on the screen.
    image->owner()->SetActive(false);
    image->owner()->SetActive(true);
    EXPECT_GE(Shown(image), 2) << "the rotation shows from then on";
}

TEST_F(LoadingBackgroundTest, AFaultyListStopsTheSetupForTheProcess) {
    // The three lists fail in different ways: an object in place of an array, an array element
    // that is not an object, and text that is not JSON. Each round needs its own reset because
    // bIniting is left set by the one before.
    for (const char* list : {"{\"uri\":1}", "[1]", "not json"}) {
        LoadingBackground::ResetForTests();
        UseList(list);
        LoadingBackground::Setup();
        Frame();
        Frame();
        Settled();
        EXPECT_TRUE(LoadingBackground::bIniting) << list;
        EXPECT_FALSE(LoadingBackground::bInited) << list;
        EXPECT_FALSE(LoadingBackground::bDisabled) << list;
    }
}
