/*
 * Drives a particle effect that flies sprites from one point of an overlay canvas to another, and
 * checks registration by id, emission, arrival and the mesh that is drawn. A test emits through
 * the static UIBlinger::Bling or through the renderer stored under an id, then steps frames until
 * the particles arrive. Particles in flight are held in activeItems, and the actions still owed
 * are held in activeCounters, oldest first. Both lists drain as particles arrive, so the tests
 * read them next to a count of the actions that ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/core/time.h"
#include "platform/math/random.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "ui_toolkit/ui_blinger.h"

using platform::Vector2;
using platform::testing::TestEngine;

namespace {

std::shared_ptr<platform::Sprite> MakeSprite() {
    return platform::Sprite::Create(std::make_shared<platform::Texture2D>(8, 8));
}

struct BlingFixture : ::testing::Test {
    TestEngine t;
    void SetUp() override {
        t->Service<platform::AppInfo>().SetScreenSize(1280, 720);
        // A fixed seed makes draws from the shared generator repeat from run to run.
        platform::Random::Shared().InitState(7);
    }
    UIBlingRenderer* Register(const std::string& id, const UIBlinger::BlingParams& params = {}) {
        UIBlinger::AddBlingType(id, MakeSprite(), 50, params);
        return UIBlinger::blingTypes[id].get();
    }
};

TEST_F(BlingFixture, TheOverlayCanvasIsMadeOnceAndKeepsTheFirstRegistration) {
    auto first = MakeSprite();
    UIBlinger::AddBlingType("coin", first, 10, UIBlinger::BlingParams());
    // Sprite and size both differ from the first registration, so the checks below can tell which
    // of the two was kept.
    UIBlinger::AddBlingType("coin", MakeSprite(), 10, UIBlinger::BlingParams(5, 1, 1, 1, 0));
    ASSERT_TRUE(UIBlinger::instance);
    auto& canvasObject = UIBlinger::instance->sceneObject();
    EXPECT_EQ(canvasObject.name(), "UIBlingerCanvas");
    EXPECT_TRUE(canvasObject.keptAcrossLoads());
    EXPECT_EQ(canvasObject.GetComponent<platform::ui::Canvas>()->sortingOrder, 1);
    EXPECT_EQ(canvasObject.childCount(), 1u);
    UIBlingRenderer* r = UIBlinger::blingTypes["coin"].get();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sprite, first);
    EXPECT_EQ(r->blingParams.size, 1);
    EXPECT_EQ(r->texture(), first->texture());
}

TEST_F(BlingFixture, ABurstArrivesWithinASecondAndRunsItsActionOnce) {
    Register("coin");
    int done = 0;
    auto handle = UIBlinger::Bling(10, "coin", {640, 360}, {1280, 720}, [&] { ++done; });
    // A burst emits all its particles inside the call, so nothing is left for the handle to run.
    EXPECT_FALSE(handle.IsRunning());
    UIBlingRenderer* r = UIBlinger::blingTypes["coin"].get();
    EXPECT_EQ(r->activeItems.size(), 10u);
    // Pixels become fractions of the 1280 x 720 screen: (1280, 720) is stored as (1, 1).
    EXPECT_EQ(r->activeItems[0].target, Vector2(1, 1));
    t.Step();
    EXPECT_EQ(done, 0);
    t.Step(60);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(r->activeItems.empty());
    EXPECT_TRUE(r->activeCounters.empty());
    UIBlinger::Bling(1, "unknown", {0, 0}, {1, 1});  // logs and emits nothing
}

TEST_F(BlingFixture, AStreamReleasesBatchesPerFrameEachWithItsOwnCounter) {
    UIBlinger::BlingParams params(1, 1, 1, 1, 0.5f);
    auto* r = Register("coin", params);
    t.Step();  // the frame time is now 1/60
    int done = 0;
    // Spreading over 0.5 s at 1/60 s per frame makes 30 frames.
    auto handle = r->Bling(10, {0.5f, 0.5f}, {1, 1}, 16.0f / 9, [&] { ++done; });
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_EQ(r->activeItems.size(), 1u);  // 10 / 30 rounds to 0: one per frame
    EXPECT_EQ(r->activeCounters.size(), 1u);
    t.Step(9);
    // The call and nine steps release ten batches. Early ones may have landed already, so waiting
    // and finished batches are added up.
    EXPECT_EQ(r->activeCounters.size() + static_cast<std::size_t>(done), 10u);
    t.Step(80);
    EXPECT_EQ(done, 10);
    EXPECT_FALSE(handle.IsRunning());

    int batches = 0;
    r->Bling(100, {0.5f, 0.5f}, {1, 1}, 1, [&] { ++batches; });
    EXPECT_EQ(r->activeItems.size(), 3u);  // 100 / 30 gives 3 per frame
    // 33 batches of 3 carry 99 particles and a 34th carries the last one. The call releases the
    // first batch and the 33 steps release the rest.
    t.Step(33);
    EXPECT_EQ(r->activeCounters.size() + static_cast<std::size_t>(batches), 34u);
    EXPECT_EQ(r->activeCounters.back().count, 1);  // the last batch holds one
}

TEST_F(BlingFixture, ArrivalsCountAgainstTheOldestActionFirst) {
    auto* r = Register("coin");
    std::vector<std::string> order;
    r->EmitBurstBling(2, {0, 0}, {1, 1}, 1, r->blingParams, [&] { order.push_back("A"); });
    r->EmitBurstBling(1, {0.99f, 0.99f}, {1, 1}, 1, r->blingParams, [&] { order.push_back("B"); });
    r->activeItems[2].impulse = Vector2(0, 0);
    r->Process(0.0001f);  // the particle of B is already within reach
    EXPECT_TRUE(order.empty());
    // The particle of B landed, but the front counter is charged whichever particle arrives, so A
    // drops from 2 to 1. Of the two later arrivals the first completes A and the second B.
    EXPECT_EQ(r->activeCounters.front().count, 1);
    t.Step(70);
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
}

TEST_F(BlingFixture, ParticlesStandStillWhileTimeIsPaused) {
    auto* r = Register("coin");
    UIBlinger::Bling(3, "coin", {0, 0}, {1280, 720});
    t.Step();
    Vector2 before = r->activeItems[0].pos();
    platform::Time::SetTimeScale(0);
    t.Step(10);
    EXPECT_EQ(r->activeItems[0].pos(), before);
    // The time scale is static and would stay at 0 for later tests.
    platform::Time::SetTimeScale(1);
}

TEST_F(BlingFixture, EachParticleIsAQuadOverTheCanvas) {
    UIBlinger::BlingParams params(20, 1, 0, 1, 0);
    auto* r = Register("coin", params);
    r->EmitBurstBling(1, {0.25f, 0.75f}, {1, 1}, 1, params, {});
    r->Rebuild();
    const auto& v = r->meshVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(r->meshIndices(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
    Vector2 size = r->rectTransform()->rect().size();
    // Positions are measured from the canvas centre: 0.25 - 0.5 = -0.25 and 0.75 - 0.5 = 0.25.
    // Taking off 10, half the particle size of 20, gives the lower left corner. The vertices run
    // from the upper left corner clockwise, so this corner comes last.
    Vector2 q(size.x * -0.25f - 10, size.y * 0.25f - 10);
    const Vector2 want[4] = {{q.x, q.y + 20}, {q.x + 20, q.y + 20}, {q.x + 20, q.y}, q};
    const Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(Vector2(v[j].position.x, v[j].position.y), want[j]) << j;
        EXPECT_EQ(Vector2(v[j].uv0.x, v[j].uv0.y), uv[j]) << j;
    }
}

}  // namespace
