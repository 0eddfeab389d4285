/*
 * Checks which kind of pickup a slot receives, what collecting it does to coins, fuel and
 * powerups, and how it returns to its pool, all with the packaged spawner and slot templates. A
 * slot draws its pickup from the spawner while it is being instantiated, so a test first sets the
 * rule times with OnlyDue and only then calls MakeSlot. Most tests then call CollideWithRocket
 * directly, which keeps physics out of the result; one lets the rocket's collider do it. Coins,
 * sounds and powerup records are read through static calls.
 */
#include <gtest/gtest.h>

#include "run/boost_zone.h"
#include "run/object_pool.h"
#include "run/pickup.h"
#include "run/powerup_manager.h"
#include "run_loop_support.h"

namespace {

using run_test::RunLoopFixture;

// Returns null when no resource root is set, so callers check the result before they instantiate
// it.
std::shared_ptr<const platform::Template> Packaged(const std::string& name) {
    auto root = Global::ResourceRoot();
    return root ? platform::Resources::LoadTemplate(*root + "/" + name) : nullptr;
}

struct PickupTest : RunLoopFixture {
    RocketController* rocket = nullptr;
    PickupSpawner* spawner = nullptr;
    void SetUp() override {
        RunLoopFixture::SetUp();
        RegisterPowerupComponents();
        PowerupManager::CreateInstance();
        rocket = MakeRocket();
        ASSERT_TRUE(rocket);
        PowerupManager::TrackRocket(rocket);
        // The lambda captures the fixture and is stored in a static, so TearDown has to clear it;
        // otherwise it would point to a destroyed fixture once the test is over.
        Obstacle::currentRocketSource = [this] { return rocket; };
        auto tmpl = Packaged("Pickups/PickupSpawner");
        ASSERT_TRUE(tmpl);
        auto* object = platform::Instantiate(t.engine(), *tmpl);
        ASSERT_TRUE(object);
        spawner = object->GetComponent<PickupSpawner>();
        ASSERT_TRUE(spawner);
        ASSERT_EQ(spawner->rules.size(), 4u);
        ASSERT_EQ(spawner->pickups.size(), 4u);
    }
    void TearDown() override {
        Obstacle::currentRocketSource = nullptr;
        RunLoopFixture::TearDown();
    }
    // Makes only `due` due now; every other high-value rule waits an hour.
    void OnlyDue(std::initializer_list<PickupType> due) {
        const float now = static_cast<float>(platform::Time::time());
        // Starts at 1 because rule 0 is the coin, which is handed out when nothing else is due and
        // needs no time set.
        for (std::size_t i = 1; i < spawner->rules.size(); ++i) {
            auto& rule = spawner->rules[i];
            rule.nextSpawnTime = now + 3600;
            for (PickupType d : due)
                if (rule.pickupType == d) rule.nextSpawnTime = now;
        }
    }
    // Uses EXPECT and null checks because ASSERT cannot be used in a function that returns a
    // value. The slot is moved away before any step runs, so physics does not see it at its
    // initial place.
    PickupObject* MakeSlot() {
        auto tmpl = Packaged("Obstacles/PickupSlot");
        EXPECT_TRUE(tmpl);
        auto* object = tmpl ? platform::Instantiate(t.engine(), *tmpl) : nullptr;
        if (object) object->SetPosition({100, 100, 0});  // clear of the rocket's collider
        return object ? object->GetComponent<PickupObject>() : nullptr;
    }
    // Returns a reference into the spawner's rules, so tests read the live spawn time. There is
    // nothing to refer to for a missing kind, hence the exception.
    PickupSpawner::PickupRule& Rule(PickupType type) {
        for (auto& r : spawner->rules)
            if (r.pickupType == type) return r;
        throw std::runtime_error("no rule");
    }
};

TEST_F(PickupTest, WithNoHighValueRuleDueEverySlotHoldsACoin) {
    spawner->InitRules();  // start times lie ahead
    for (int i = 0; i < 30; ++i) EXPECT_EQ(spawner->GetNextType(), PickupType::Coin);
}

TEST_F(PickupTest, ADueKindIsHandedOutOnceThenWaitsItsMinimumTime) {
    OnlyDue({PickupType::Fuel});
    EXPECT_EQ(spawner->GetNextType(), PickupType::Fuel);
    // Both draws happen at the same time: the first pushed the fuel rule into the future, so the
    // second finds nothing due and falls back to a coin.
    EXPECT_EQ(spawner->GetNextType(), PickupType::Coin);
    EXPECT_FLOAT_EQ(Rule(PickupType::Fuel).nextSpawnTime,
                    static_cast<float>(platform::Time::time()) + Rule(PickupType::Fuel).minTimeFromLast);
}

TEST_F(PickupTest, EachDueKindIsEquallyLikely) {
    int counts[4] = {};
    for (int i = 0; i < 600; ++i) {
        // Set again before each draw, because the kind drawn last has just been pushed back and
        // would otherwise be out of the next choice.
        OnlyDue({PickupType::Fuel, PickupType::Laser, PickupType::Shield});
        counts[static_cast<int>(spawner->GetNextType())]++;
    }
    EXPECT_EQ(counts[0], 0);
    // Each kind should come up about 200 times in 600 draws with a standard deviation near 12, so
    // a limit of 120 does not fail by chance but does catch a strong bias.
    for (int k = 1; k < 4; ++k) EXPECT_GT(counts[k], 120) << k;
}

TEST_F(PickupTest, ASlotHoldsAPickupThatFollowsItAndIsCollectedOnce) {
    OnlyDue({});
    PickupObject* slot = MakeSlot();
    ASSERT_TRUE(slot);
    PickupBase* pickup = slot->currentPickup.get();
    ASSERT_TRUE(pickup);
    EXPECT_TRUE(dynamic_cast<CoinPickup*>(pickup));
    EXPECT_TRUE(pickup->sceneObject().activeSelf());
    slot->sceneObject().SetPosition({3, 40, 0});
    t.Step(1);
    // The slot was moved after it had received its pickup, so the pickup must have been carried
    // along during the step.
    EXPECT_FLOAT_EQ(pickup->sceneObject().position().y, 40);

    // Compared as a difference, since the total need not start at zero.
    const auto coins = GradingSystem::GetCoinsEarned();
    const auto armour = rocket->armour;
    slot->CollideWithRocket(rocket, false);
    EXPECT_EQ(GradingSystem::GetCoinsEarned(), coins + GameData::GetCoinValue(1));
    EXPECT_FALSE(slot->currentPickup);
    // The raw pointer can still be read here because the pickup was switched off and pooled, not
    // destroyed.
    EXPECT_FALSE(pickup->sceneObject().activeSelf());  // back in the pool
    EXPECT_TRUE(slot->sceneObject().activeSelf());     // the slot stays
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::CoinCollected), 1);
    EXPECT_EQ(rocket->armour, armour);
    // A second pass through the empty slot must pay nothing.
    slot->CollideWithRocket(rocket, false);
    EXPECT_EQ(GradingSystem::GetCoinsEarned(), coins + GameData::GetCoinValue(1));
}

TEST_F(PickupTest, FlyingThroughASlotCollectsItsPickup) {
    OnlyDue({PickupType::Shield});
    PickupObject* slot = MakeSlot();
    ASSERT_TRUE(slot && slot->currentPickup);
    // Places the slot on the rocket and leaves the collection to the physics steps, which covers
    // the trigger path that the direct calls skip.
    slot->sceneObject().SetPosition(rocket->sceneObject().position());
    t.Step(2);
    EXPECT_FALSE(slot->currentPickup);
    EXPECT_TRUE(PowerupManager::PowerupRunning(Powerup::Shield));
}

TEST_F(PickupTest, AFuelPickupAddsItsShareOfTheTankNeverAboveIt) {
    const struct {
        // The amount is a share of the tank, here 10 units: 0.5 adds 5, and 8 + 5 = 13 is cut to
        // 10.
        float start, amount, expected;
    } cases[] = {{0, 1, 10}, {0, 0.5f, 5}, {8, 0.5f, 10}};
    for (const auto& c : cases) {
        OnlyDue({PickupType::Fuel});
        PickupObject* slot = MakeSlot();
        ASSERT_TRUE(slot);
        auto* fuel = dynamic_cast<FuelPickup*>(slot->currentPickup.get());
        ASSERT_TRUE(fuel);
        fuel->amountToAdd = c.amount;
        rocket->maxFuel = 10;
        rocket->fuel = c.start;
        slot->CollideWithRocket(rocket, false);
        EXPECT_FLOAT_EQ(rocket->fuel, c.expected) << c.start << " + " << c.amount;
        EXPECT_FLOAT_EQ(Rule(PickupType::Fuel).nextSpawnTime,
                        static_cast<float>(platform::Time::time()) + Rule(PickupType::Fuel).minTimeFromLast);
        // The used slot is removed before the next case, so each case works with its own slot
        // alone.
        t->Destroy(&slot->sceneObject());
        t.Step(1);
    }
}

TEST_F(PickupTest, ShieldAndLaserPickupsStartTheirPowerups) {
    OnlyDue({PickupType::Shield});
    PickupObject* slot = MakeSlot();
    ASSERT_TRUE(dynamic_cast<ShieldPickup*>(slot->currentPickup.get()));
    PowerupManager::ActivatePowerup(Powerup::Shield, 10);
    t.Step(180);  // 3 s into a running shield
    slot->CollideWithRocket(rocket, false);
    // At 60 steps a second the shield had run 3 of its 10 s. The pickup restarts it from zero and
    // does not add the remaining 7 s to the duration.
    EXPECT_FLOAT_EQ(PowerupManager::Record(Powerup::Shield)->timer, 0);
    EXPECT_FLOAT_EQ(PowerupManager::Record(Powerup::Shield)->duration, 10);
    EXPECT_TRUE(rocket->PowerupActive(Powerup::Shield));

    OnlyDue({PickupType::Laser});
    PickupObject* laserSlot = MakeSlot();
    ASSERT_TRUE(dynamic_cast<LaserPickup*>(laserSlot->currentPickup.get()));
    laserSlot->CollideWithRocket(rocket, false);
    EXPECT_TRUE(PowerupManager::PowerupRunning(Powerup::Laser));
    EXPECT_TRUE(rocket->PowerupActive(Powerup::Laser));
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::Pickup_Weapon), 1);
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::Pickup_Shield), 1);
}

TEST_F(PickupTest, ASlotDroppedWhileHoldingALaserReturnsItUncollected) {
    OnlyDue({PickupType::Laser});
    PickupObject* slot = MakeSlot();
    ASSERT_TRUE(dynamic_cast<LaserPickup*>(slot->currentPickup.get()));
    // Read after the slot drew the laser, so it already holds the pushed-back time.
    const float pushedBack = Rule(PickupType::Laser).nextSpawnTime;
    ObjectPool* pool = spawner->pickupPool.get();
    const int idle = pool->IdleCount(static_cast<int>(PickupType::Laser));
    // Lets a second pass, so that a rule pushed back again on return would show a later time than
    // the one stored. Dropping a pickup must neither delay its kind further nor make it due early.
    t.Step(60);
    slot->sceneObject().SetActive(false);
    EXPECT_FALSE(slot->currentPickup);
    EXPECT_EQ(pool->IdleCount(static_cast<int>(PickupType::Laser)), idle + 1);
    EXPECT_FALSE(PowerupManager::PowerupRunning(Powerup::Laser));
    EXPECT_FLOAT_EQ(Rule(PickupType::Laser).nextSpawnTime, pushedBack);
}

TEST_F(PickupTest, ABoostZoneStaysAndBoostsOnEveryPass) {
    auto tmpl = Packaged("Obstacles/BoostZone");
    ASSERT_TRUE(tmpl);
    auto* zone = platform::Instantiate(t.engine(), *tmpl)->GetComponent<BoostZone>();
    ASSERT_TRUE(zone);
    const auto armour = rocket->armour;
    zone->CollideWithRocket(rocket, false);
    EXPECT_TRUE(PowerupManager::PowerupRunning(Powerup::Boost));
    // The flag must stay false, or the zone could not act on the next pass.
    EXPECT_FALSE(zone->collided);
    EXPECT_TRUE(zone->sceneObject().activeSelf());
    EXPECT_EQ(rocket->armour, armour);
    t.Step(120);
    EXPECT_NEAR(PowerupManager::Record(Powerup::Boost)->timer, 2, 1e-3);
    zone->CollideWithRocket(rocket, false);
    EXPECT_FLOAT_EQ(PowerupManager::Record(Powerup::Boost)->timer, 0);
    EXPECT_FLOAT_EQ(PowerupManager::Record(Powerup::Boost)->duration, 4);
    // Four seconds are 240 steps; the extra one makes sure the timer is past its end despite
    // rounding.
    t.Step(241);
    EXPECT_FALSE(PowerupManager::Record(Powerup::Boost)->active);
}

}  // namespace
