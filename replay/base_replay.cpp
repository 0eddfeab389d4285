// Replay model and per-frame driver, the timestamp block and the event-system facade.
#include "replay/base_replay.h"

#include "replay/replay_error.h"
#include "replay/replay_functions.h"
#include "replay/replay_hooks.h"

namespace replay {

// Drives one replay off the game clock and hands the work to its streams and optional systems.
// Begin fixes the zero point of replay time and activates the replay; OnFrame then looks at state
// and either counts down to RecordFrame or calls PlayFrame. RecordFrame stamps the moment before
// the active streams record, and PlayFrame moves frameIter along those stamps, plays the streams
// and then the effects. Begin leaves state alone, so the host sets it. Forwarded effect and pickup
// calls throw until their system has been added.
BaseReplay::BaseReplay() { frameTimestamps.reserve(TIMESTAMP_CAPACITY); }

BaseReplay::~BaseReplay() = default;

// ---------------------------------------------------------------- slots

int BaseReplay::GetNextPickup() { return RequirePickups("GetNextPickup").GetNextPickup(); }

void BaseReplay::Reset() {
    bActive = false;
    frameIter = 0;
    // NaN marks a replay that has not begun: until the next Begin, ReplayTimeNow yields NaN too.
    // The recorded stamps, frameCount and state are kept.
    timestampAtStart = std::numeric_limits<float>::quiet_NaN();
    timeTillNextFrame = 0;
    if (fx) fx->Reset();
    if (pickups) pickups->Reset();
}

// Finds the last stamp not later than now, then moves at most one frame towards it and never back.
// With stamps 0, 0.1, 0.2, 0.3 and a replay time of 0.25, last is 2, so a frameIter of 0 becomes 1
// and reaches 2 on the next call. The early break relies on ascending stamps.
void BaseReplay::CalculateFrameIter() {
    const float elapsed = ReplayTimeNow();
    int last = -1;
    for (std::size_t i = 0; i < frameTimestamps.size(); ++i) {
        if (frameTimestamps[i] > elapsed) break;
        last = static_cast<int>(i);
    }
    if (frameIter < last) ++frameIter;
}

void BaseReplay::SaveHeader(ByteWriter&) {}
void BaseReplay::SaveFooter(ByteWriter&) {}
void BaseReplay::SaveData(ByteWriter&) {}

bool BaseReplay::LoadHeader(ByteReader&, std::uint16_t& versionMajor, std::uint16_t& versionMinor) {
    // The default slot refuses the load, so a host must override it to read its own header; the
    // versions are zeroed so the caller never sees them unset.
    versionMajor = 0;
    versionMinor = 0;
    return false;
}

bool BaseReplay::LoadFooter(ByteReader&, std::uint16_t, std::uint16_t) { return false; }
bool BaseReplay::LoadData(ByteReader&, std::uint16_t, std::uint16_t) { return false; }

// ---------------------------------------------------------------- lifecycle and driver

void BaseReplay::AddRecorder(std::shared_ptr<BaseRecordingStream> stream) {
    if (!stream) throw ReplayError("AddRecorder needs a stream");
    // The stream gets a plain pointer back to this replay, while recorderObjects shares ownership
    // of the stream. A stream also held elsewhere can therefore outlive its controller.
    stream->SetRecordingController(this);
    recorderObjects.push_back(std::move(stream));
}

void BaseReplay::Begin(float howManySecondsAheadToStart) {
    // Moving the start back makes replay time begin at the given lead: at game time 50 with 2
    // seconds ahead, the start is 48 and ReplayTimeNow answers 2.
    timestampAtStart = static_cast<float>(ReplayHooks::GameTime()) - howManySecondsAheadToStart;
    bActive = true;
}

void BaseReplay::Stop() {
    bActive = false;
    state = State::NONE;
}

void BaseReplay::OnFrame() {
    if (!bActive) return;
    switch (state) {
        case State::RECORDING:
            // With 0.03 s frames the countdown runs 0.1, 0.07, 0.04, 0.01, -0.02, so the fourth
            // frame records, 0.12 s after the last. After Reset it stands at 0, so the first frame
            // of positive length records at once.
            timeTillNextFrame -= static_cast<float>(ReplayHooks::FrameDuration());
            if (timeTillNextFrame < 0.0f) RecordFrame();
            break;
        case State::PLAYBACK:
            PlayFrame();
            break;
        case State::NONE:
            break;
    }
}

float BaseReplay::ReplayTimeNow() const { return static_cast<float>(ReplayHooks::GameTime()) - timestampAtStart; }

void BaseReplay::RecordFrame() {
    if (!bActive) return;
    // Stamp and count go in before the callbacks run, so TimeSinceLastFrame called from one of
    // them already measures from this frame.
    frameTimestamps.push_back(ReplayTimeNow());
    ++frameCount;
    if (onBeforeRecordFrame) onBeforeRecordFrame();
    const auto streams = recorderObjects;  // a callback may add streams
    for (const auto& stream : streams) {
        if (stream->bRecordingActive()) stream->RecordFrame();
    }
    if (onAfterRecordFrame) onAfterRecordFrame();
    // Set afresh rather than added to, so an overshoot is dropped and a slow frame is not followed
    // by a burst of catch-up recordings.
    timeTillNextFrame = frameInterval;
}

void BaseReplay::PlayFrame() {
    CalculateFrameIter();
    if (onBeforePlayFrame) onBeforePlayFrame();
    bool someStreamRunning = false;
    const auto streams = recorderObjects;
    for (const auto& stream : streams) {
        stream->PlayFrame();
        if (!stream->bLastFrameSet) someStreamRunning = true;
    }
    if (fx) fx->Advance(ReplayTimeNow());
    // A stream that is running again rearms the completion callback for the next time all streams
    // end.
    if (someStreamRunning) bHasPlayedLastFrame = false;
    if (onAfterPlayFrame) onAfterPlayFrame();
    // bActive is read again because a callback may have called Stop, which suppresses completion.
    // A replay without streams counts as finished on its first PlayFrame.
    if (bActive && !someStreamRunning && !bHasPlayedLastFrame && onAfterPlaybackComplete) {
        onAfterPlaybackComplete();
        bHasPlayedLastFrame = true;
    }
}

float BaseReplay::TimeSinceLastFrame() const {
    if (frameCount == 0) return 0.0f;
    // frameCount is a public field apart from the vector, so it is checked before it serves as an
    // index.
    if (frameCount < 0 || static_cast<std::size_t>(frameCount) > frameTimestamps.size()) {
        throw ReplayError("frame count exceeds the recorded time stamps");
    }
    return ReplayTimeNow() - frameTimestamps[frameCount - 1];
}

const char* BaseReplay::ErrorName(Error error) {
    switch (error) {
        case Error::None: return "None";
        case Error::WrongVersion: return "WrongVersion";
        case Error::OlderVersion: return "OlderVersion";
        case Error::NewerVersion: return "NewerVersion";
        case Error::RulesHashError: return "RulesHashError";
        case Error::Unknown: return "Unknown";
    }
    return "Unknown";
}

std::string BaseReplay::GetErrorMsg() const {
    return ReplayHooks::Translate(std::string("onlinereplays.") + ErrorName(lastError));
}

// ---------------------------------------------------------------- timestamp block

void BaseReplay::WriteTimeStamps(ByteWriter& writer) const {
    // Checked before the cast below: 32768 frames would fit the unsigned word but read back as
    // -32768.
    if (frameTimestamps.size() > static_cast<std::size_t>(MAX_FRAMES)) {
        throw ReplayOverflowError("a replay of " + std::to_string(frameTimestamps.size()) +
                                  " frames cannot be stored (at most 32767)");
    }
    if (frameTimestamps.empty()) throw ReplayError("a replay without frames has no timestamp block");
    writer.WriteUInt16(static_cast<std::uint16_t>(frameTimestamps.size()));
    ReplayFunctions::EncodeTimestamps(writer, frameTimestamps);
}

void BaseReplay::ReadTimeStamps(ByteReader& reader) {
    const int count = reader.ReadInt16();
    if (count < 0) throw ReplayError("timestamp block claims more than 32767 frames");
    // Decoding comes before any member changes, so a block that fails to decode leaves the count
    // and stamps as they were.
    auto stamps = ReplayFunctions::DecodeTimestamps(reader, count);
    frameCount = count;
    frameTimestamps.insert(frameTimestamps.end(), stamps.begin(), stamps.end());
}

// ---------------------------------------------------------------- effects and pickups

FxRecordingSystem& BaseReplay::RequireFx(const char* operation) const {
    if (!fx) throw ReplayError(std::string(operation) + " needs an effect system: call AddFxRecordingSystem first");
    return *fx;
}

PickupRecordingSystem& BaseReplay::RequirePickups(const char* operation) const {
    if (!pickups) {
        throw ReplayError(std::string(operation) + " needs a pickup system: call AddPickupRecordingSystem first");
    }
    return *pickups;
}

void BaseReplay::AddFxRecordingSystem(FxRecordingSystem::Result result) {
    // A second call replaces the system together with the items it held.
    fx = std::make_unique<FxRecordingSystem>(std::move(result));
}

void BaseReplay::AddFxRecordingSystem(FxRecordingSystem::ResultWithVelocity resultWithVelocity) {
    fx = std::make_unique<FxRecordingSystem>(std::move(resultWithVelocity));
}

void BaseReplay::AddFxItem(int type, Vector3 position, Quaternion rotation) {
    RequireFx("AddFxItem").AddFxItem(type, ReplayTimeNow(), position, rotation);
}

void BaseReplay::AddFxItem(int type, Vector3 position, Quaternion rotation, Vector3 velocity) {
    RequireFx("AddFxItem").AddFxItem(type, ReplayTimeNow(), position, rotation, velocity);
}

void BaseReplay::WriteFxSystem(ByteWriter& writer) const { RequireFx("WriteFxSystem").Write(writer); }
void BaseReplay::ReadFxSystem(ByteReader& reader) { RequireFx("ReadFxSystem").Read(reader); }

void BaseReplay::AddPickupRecordingSystem(PickupRecordingSystem::ApplyClaimedPickup applyClaimedPickup) {
    pickups = std::make_unique<PickupRecordingSystem>(std::move(applyClaimedPickup));
}

void BaseReplay::AddPickup(int type) { RequirePickups("AddPickup").AddPickup(type); }

void BaseReplay::AddClaimedPickup(int type, float duration) {
    RequirePickups("AddClaimedPickup").AddClaimedPickup(ReplayTimeNow(), type, duration);
}

void BaseReplay::UpdateClaimedPickups() { UpdateClaimedPickups(ReplayTimeNow()); }

void BaseReplay::UpdateClaimedPickups(float timestamp) {
    RequirePickups("UpdateClaimedPickups").UpdateClaimedPickups(timestamp);
}

void BaseReplay::WritePickupSystem(ByteWriter& writer) const { RequirePickups("WritePickupSystem").Write(writer); }
void BaseReplay::ReadPickupSystem(ByteReader& reader) { RequirePickups("ReadPickupSystem").Read(reader); }

}  // namespace replay
