/*
 * Builds pods of guns from JSON templates, steps frames in a test engine and checks whose turn it
 * is, what a shot does to the object in front and how the beam colour fades. The fixture's helpers
 * feed the tests: one creates and opens a pod, one places a trigger box along the z axis, and one
 * counts the machine gun sounds played so far. Most tests let the frame loop fire; the fade test
 * closes the pod and fires by hand, so no timed shot disturbs the colour.
 */
#include <gtest/gtest.h>

#include "run/boost_zone.h"
#include "run/laserguns.h"
#include "run/pickup.h"
#include "run/powerup_manager.h"
#include "run_loop_support.h"

namespace {

using run_test::RunLoopFixture;

std::string Gun(int i) {
    return R"({"name": "Gun)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
           R"(, 0, 0], "children": [{"name": "Slider", "children": [
             {"name": "Line", "components": [{"type": "LineRenderer"}]}]}]})";
}

std::string Pod(int guns) {
    std::string children;
    // A comma goes before each gun but the first, so zero guns still gives a valid empty array.
    for (int i = 0; i < guns; ++i) children += (i ? "," : "") + Gun(i);
    return R"({"name": "Laserguns", "components": [{"type": "Laserguns"}], "children": [)" + children + "]}";
}

// %EXTRA% follows the type value directly, so a non-empty replacement must bring its own leading
// comma.
const char* kTarget = R"({"name": "%NAME%", "layer": 8, "components": [
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 2]},
    {"type": "%TYPE%" %EXTRA%}]})";

struct LaserTest : RunLoopFixture {
    void SetUp() override {
        RunLoopFixture::SetUp();
        RegisterPowerupComponents();
        PowerupManager::CreateInstance();
    }
    platform::SceneObject* Make(const std::string& json) {
        auto tmpl = platform::Template::Parse(json, "test", "test");
        EXPECT_TRUE(tmpl);
        return tmpl ? platform::Instantiate(t.engine(), *tmpl) : nullptr;
    }
    Laserguns* MakePod(int guns) {
        auto* pod = Make(Pod(guns));
        // Null when the template failed to parse or has no such component, so tests assert on the
        // result before using it.
        Laserguns* guns_ = pod ? pod->GetComponent<Laserguns>() : nullptr;
        if (guns_) guns_->Open(true);  // as the rocket opens it with its powerup
        return guns_;
    }
    platform::SceneObject* Target(const std::string& type, float z, const std::string& extra = "") {
        std::string s = kTarget;
        // The lengths 6, 6 and 7 are those of the markers themselves and must change with them.
        s.replace(s.find("%NAME%"), 6, type);
        s.replace(s.find("%TYPE%"), 6, type);
        s.replace(s.find("%EXTRA%"), 7, extra);
        auto* o = Make(s);
        if (o) o->SetPosition({0, 0, z});
        return o;
    }
    int Shots() { return AudioManager::CountPlayed(AudioManager::SoundType::MachineGun); }
};

TEST_F(LaserTest, TwoGunsAtTheDefaultSpeedShootInTurnEveryHalfSecond) {
    Laserguns* pod = MakePod(2);
    ASSERT_TRUE(pod);
    EXPECT_EQ(pod->gunCount, 2);
    EXPECT_TRUE(pod->firing);  // no unfold tweens: open at once
    EXPECT_FLOAT_EQ(pod->firePositions[0].y, 75);  // at rest the beam points up
    // The first shot falls within 31 steps and the second within 61, so the checks sit 30 steps
    // apart.
    t.Step(31);
    EXPECT_EQ(Shots(), 1);
    EXPECT_FLOAT_EQ(pod->firePositions[0].z, 75);
    EXPECT_FLOAT_EQ(pod->firePositions[1].z, 0);
    // currentGun is the gun due next: 1 once gun 0 has fired, and back to 0 after gun 1.
    EXPECT_EQ(pod->currentGun, 1);
    t.Step(30);
    EXPECT_EQ(Shots(), 2);
    EXPECT_FLOAT_EQ(pod->firePositions[1].z, 75);
    EXPECT_EQ(pod->currentGun, 0);
    // The beam line runs from the origin to the beam end.
    EXPECT_FLOAT_EQ(pod->lineRenderers[1]->GetPosition(1).z, 75);
}

TEST_F(LaserTest, GunsTakeTurnsAlsoWhileThePodIsClosed) {
    Laserguns* pod = MakePod(2);
    pod->Open(false);
    EXPECT_FALSE(pod->firing);
    t.Step(31);
    EXPECT_EQ(Shots(), 0);
    // The turn moves on although no shot was played.
    EXPECT_EQ(pod->currentGun, 1);
}

TEST_F(LaserTest, ShotsBreakObstaclesInRangeButNeverPickupSlots) {
    struct Case {
        const char* type;
        float z;
        std::string extra;
        bool broken;
    };
    // The beam is 75 long. A box 2 deep at z = 80 starts at 79, beyond its end, while one at 30 is
    // well inside.
    const Case cases[] = {
        {"Obstacle", 30, "", true},
        {"Obstacle", 80, "", false},
        {"PickupObject", 30, "", false},
    };
    for (const auto& c : cases) {
        Laserguns* pod = MakePod(1);
        auto* target = Target(c.type, c.z, c.extra);
        ASSERT_TRUE(target);
        t.Step(31);
        EXPECT_EQ(!target->activeSelf(), c.broken) << c.type << " at " << c.z;
        if (auto* slot = target->GetComponent<PickupObject>()) EXPECT_FALSE(slot->collided);
        // Pod and target both go before the next case, so an old pod can't shoot the new target.
        t->Destroy(&pod->sceneObject());
        t->Destroy(target);
        t.Step(1);
    }
}

TEST_F(LaserTest, AShotTriggersABoostZoneUnlessItIgnoresRemoteHits) {
    auto* rocket = MakeRocket();
    PowerupManager::TrackRocket(rocket);
    Obstacle::currentRocketSource = [rocket] { return rocket; };
    // The ignoring zone comes first: a boost started by the other pass could still be running and
    // spoil the check that none is.
    for (bool ignore : {true, false}) {
        Laserguns* pod = MakePod(1);
        auto* zone = Target("BoostZone", 20, std::string(", \"ignoreRemoteTriggers\": ") + (ignore ? "true" : "false"));
        t.Step(31);
        EXPECT_EQ(PowerupManager::PowerupRunning(Powerup::Boost), !ignore);
        EXPECT_TRUE(zone->activeSelf());
        t->Destroy(&pod->sceneObject());
        t->Destroy(zone);
        t.Step(1);
    }
    // The source is static and its lambda holds this test's rocket, so it must not outlast the
    // test.
    Obstacle::currentRocketSource = nullptr;
}

TEST_F(LaserTest, ReFiringAFadingGunRestartsTheFadeFromTheShotColour) {
    Laserguns* pod = MakePod(1);
    pod->Open(false);
    auto tint = [&] { return pod->lineMaterials[0]->GetColor("_TintColor"); };
    EXPECT_EQ(tint(), pod->lineColors[1]);
    pod->FireGun();
    EXPECT_EQ(tint(), pod->lineColors[0]);
    t.Step(3);
    EXPECT_NE(tint(), pod->lineColors[0]);
    // Three steps in, the fade is under way; this shot must put the colour back to lineColors[0]
    // at once, and ten more steps bring it to rest at lineColors[1].
    pod->FireGun();
    EXPECT_EQ(tint(), pod->lineColors[0]);
    t.Step(10);
    EXPECT_EQ(tint(), pod->lineColors[1]);
}

}  // namespace
