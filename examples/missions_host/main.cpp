// A host game of the missions engine: its own packaged configuration, two rounds of play, a
// mission reward collected from its announcement, a rank reward paid at once, and the progress
// found again after a restart. Runs without the application object; exits non-zero on a fault.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "example_check.h"
#include "foundation/persist.h"
#include "foundation/quibix_io.h"
#include "missions/missions_system.h"
#include "missions/missions_user.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_folder.h"
#include "platform/threads/worker_pool.h"

using missions::MissionsSystem;

using example::Check;

namespace {

// The host's subclass: it pays rewards into its own wallet.
class HostMissions : public MissionsSystem {
public:
    static inline std::vector<std::pair<std::string, int>> paid;
    void GrantDigitalProduct(const std::string& product, int quantity) override { paid.emplace_back(product, quantity); }
};

// A deterministic clock: every frame is 1/30 s of game, real and UTC time.
struct Clock {
    double seconds = 0;
    platform::Clocks clocks() {
        return {[this] { return seconds; }, [this] { return 1'767'225'600'000'000LL + static_cast<std::int64_t>(seconds * 1e6); },
                [] { return 0; }};
    }
};

void Frames(platform::Engine& engine, Clock& clock, int n) {
    for (int i = 0; i < n; ++i) {
        clock.seconds += 1.0 / 30.0;
        engine.Frame(1.0 / 30.0);
    }
}

void PlayRound(platform::Engine& engine, Clock& clock, int coins) {
    MissionsSystem::StartRound();
    Frames(engine, clock, 30);
    MissionsSystem::IncrementStat("coins", coins);
    MissionsSystem::EndRound();  // applies the round's stats, evaluates and marks the record
    Frames(engine, clock, 5);    // the frame driver writes it
}

}  // namespace

int main() {
    example::Start();
    // The host owns the worker that writes the progress file, and joins it before it exits.
    platform::WorkerPool writer(1);
    Persist::UseWorkerPool(&writer);
    platform::testing::TempFolder data;
    QuibixIO::SetPersistentDataPath(data.path());
    platform::Resources::SetRoot(TR_EXAMPLE_ASSETS);
    // No master configuration: the engine looks for no remote replacement (as offline).
    MissionsSystem::patchServices.getCurrentConfig = [](MissionsSystem::MasterConfigCallback done) { done(nullptr); };

    {
        Clock clock;
        platform::Engine engine(clock.clocks());
        engine.CreateObject("Missions")->AddComponent<HostMissions>();
        Check(MissionsSystem::Allowed(), "the packaged configuration reads");

        // A mission is announced outside a round; the host collects it (here at once).
        std::vector<std::string> announced;
        MissionsSystem::onMissionCompleteNotification.Add([&](const MissionsSystem::CompletionStubContainer& stub) {
            announced.push_back(stub.title);
            stub.onComplete();
        });

        PlayRound(engine, clock, 60);
        Check(announced == std::vector<std::string>{"Collect 50 coins"}, "the mission is announced with its target");
        PlayRound(engine, clock, 50);  // 110 coins: the rank "pilot", paid without a listener
        Check(MissionsSystem::Stats()["coins"] == 110, "the stat holds both rounds");
        Check(MissionsSystem::user_->rankId_ == "pilot", "the player ranks up");
        Check(HostMissions::paid == (std::vector<std::pair<std::string, int>>{{"gems", 1}, {"gems", 5}}),
              "the mission and the rank pay their rewards");
        Persist::FinishPendingWrites();
    }

    // A restart finds the progress again.
    MissionsSystem::ResetState();
    MissionsSystem::patchServices.getCurrentConfig = [](MissionsSystem::MasterConfigCallback done) { done(nullptr); };
    {
        Clock clock;
        platform::Engine engine(clock.clocks());
        engine.CreateObject("Missions")->AddComponent<HostMissions>();
        Check(MissionsSystem::Stats()["coins"] == 110, "the progress file keeps the stat");
        Check(MissionsSystem::user_->round_ == 2, "and the rounds played");
    }
    MissionsSystem::ResetState();
    Persist::FinishPendingWrites();
    Persist::UseWorkerPool(nullptr);
    return example::Result();
}
