// A host replay: a crate falls under the engine's physics while a spark effect is recorded,
// the replay is saved as an authenticated container file, loaded into a fresh replay and
// played back onto a second crate. A damaged file is refused. Exits non-zero on a fault.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "example_check.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"
#include "platform/testing/temp_folder.h"
#include "replay/base_replay.h"
#include "replay/platform_replay_body.h"
#include "replay/replay_hooks.h"
#include "replay/rigidbody_recording_stream.h"

using namespace replay;

using example::Check;

namespace {

bool Near(Vector3 a, Vector3 b, float tolerance) { return (a - b).magnitude() <= tolerance; }

// The host's replay type: a version word as header, the blocks in its own order, a fixed footer.
class CrateReplay : public BaseReplay {
public:
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::uint32_t kFooter = 0x43524154;  // "CRAT"

    explicit CrateReplay(platform::Rigidbody* crate) {
        stream = std::make_shared<RigidBodyRecordingStream>(64);
        stream->SetTargets(PlatformReplayBody::Make(crate));
        AddRecorder(stream);
        AddFxRecordingSystem([this](int type, Vector3 position, Quaternion rotation, Vector3 velocity) {
            played.push_back({0, type, position, rotation, velocity});
        });
    }
    void SaveHeader(ByteWriter& w) override { w.WriteUInt16(kVersion); }
    void SaveData(ByteWriter& w) override {
        WriteTimeStamps(w);
        stream->Write(w);
        WriteFxSystem(w);
    }
    void SaveFooter(ByteWriter& w) override { w.WriteUInt32(kFooter); }
    bool LoadHeader(ByteReader& r, std::uint16_t& major, std::uint16_t&) override {
        major = r.ReadUInt16();
        if (major == kVersion) return true;
        lastError = major < kVersion ? Error::OlderVersion : Error::NewerVersion;
        return false;
    }
    bool LoadData(ByteReader& r, std::uint16_t, std::uint16_t) override {
        ReadTimeStamps(r);
        stream->Read(r);
        ReadFxSystem(r);
        return r.remaining() == 0;
    }
    bool LoadFooter(ByteReader& r, std::uint16_t, std::uint16_t) override { return r.ReadUInt32() == kFooter; }
    using BaseReplay::LoadData;

    std::shared_ptr<RigidBodyRecordingStream> stream;
    std::vector<FxRecordingSystem::FxItem> played;
};

platform::PhysicsBody* MakeCrate(platform::Engine& engine, const char* name) {
    platform::SceneObject* object = engine.CreateObject(name);
    object->SetLocalPosition({0, 10, 0});
    object->AddComponent<platform::BoxCollider>();
    return object->AddComponent<platform::PhysicsBody>();
}

}  // namespace

int main() {
    example::Start();
    platform::testing::TempFolder folder;
    const std::string path = folder.File("crate.replay");
    // Failed saves and loads are reported here rather than to the analytics.
    int reports = 0;
    ReplayHooks::SetExceptionReporter([&](const std::exception& e) {
        ++reports;
        std::printf("     (reported: %s)\n", e.what());
    });

    platform::Engine engine;
    const double frame = 1.0 / 60.0;
    const float h = std::sqrt(0.5f);
    const Quaternion turned{0, 0, -h, h};  // -90 degrees about z
    const Vector3 sparkVelocity{-3, 12, 0.5f};

    // Record two seconds of the fall.
    std::vector<Vector3> recorded;
    {
        platform::PhysicsBody* crate = MakeCrate(engine, "Crate");
        CrateReplay recording(crate);
        recording.state = BaseReplay::State::RECORDING;
        recording.Begin(0);
        recording.stream->StartRecording();
        for (int f = 0; f < 120; ++f) {
            engine.Frame(frame);
            if (f == 30) recording.AddFxItem(7, crate->position(), turned, sparkVelocity);
            const int before = recording.frameCount;
            recording.OnFrame();
            if (recording.frameCount != before) recorded.push_back(crate->position());
        }
        recording.stream->EndRecording();
        recording.Stop();
        Check(recorded.size() >= 15 && recorded.back().y < 0, "the fall is recorded ten times a second");
        Check(recording.SaveDataToPath(path), "the replay is saved");
        engine.Destroy(&crate->sceneObject());
    }

    // Play it back onto a second crate.
    platform::PhysicsBody* other = MakeCrate(engine, "Replayed crate");
    CrateReplay playback(other);
    Check(playback.LoadDataFromPath(path, false), "the saved replay loads");
    Check(playback.GetError() == BaseReplay::Error::None, "without a load error");
    bool complete = false;
    Vector3 atCompletion;
    playback.onAfterPlaybackComplete = [&] {
        complete = true;
        atCompletion = other->position();  // then the crate carries on under physics
    };
    playback.state = BaseReplay::State::PLAYBACK;
    playback.Begin(0);
    for (int f = 0; f < 240 && !complete; ++f) {
        engine.Frame(frame);
        playback.OnFrame();
    }
    Check(complete, "the playback completes");
    Check(Near(atCompletion, recorded.back(), 0.1f), "the second crate ends within 10 cm of the last recorded place");
    Check(playback.played.size() == 1, "the spark plays once");
    if (playback.played.size() == 1) {
        const auto& spark = playback.played[0];
        Check(spark.type == 7, "with its type");
        Check(std::fabs(spark.rotation.z + h) < 1e-4f && std::fabs(spark.rotation.w - h) < 1e-4f, "turned -90 degrees about z");
        Check(Near(spark.velocity, sparkVelocity, 0), "with its velocity");
    }

    // One changed byte and the container no longer verifies.
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes[bytes.size() / 2] ^= 0x01;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    CrateReplay damaged(other);
    Check(!damaged.LoadDataFromPath(path, false), "a damaged file is refused");

    ReplayHooks::ResetAll();
    return example::Result();
}
