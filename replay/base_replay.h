// BaseReplay: the controller of one replay. A timeline of frames recorded at least 0.1 s apart,
// the recording streams (one recorded object each), optional effect and pickup systems; records
// a live scene frame by frame, plays a recording back by interpolation, and saves and loads
// itself as an authenticated, compressed container:
//
//   header (SaveHeader) | one Zstandard frame of the payload (SaveData) | 4-byte footer | HMAC-SHA256
//
// A host derives its replay type, fills the header, footer and data slots, adds the streams and
// calls `OnFrame` once per frame. Replay time is the game clock minus `timestampAtStart`.
// A host that overrides the `LoadData` slot adds `using BaseReplay::LoadData;` to keep the
// container's `LoadData(stream, loadHeaderOnly)` visible.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "replay/base_recording_stream.h"
#include "replay/byte_stream.h"
#include "replay/fx_recording_system.h"
#include "replay/pickup_recording_system.h"
#include "replay/replay_math.h"

namespace replay {

class BaseReplay {
public:
    enum class State { NONE = 0, PLAYBACK = 1, RECORDING = 2 };
    enum class Error { None = 0, WrongVersion = 1, OlderVersion = 2, NewerVersion = 3, RulesHashError = 4, Unknown = 5 };
    using Callback = std::function<void()>;
    using Key = std::array<std::uint8_t, 32>;

    static constexpr int framesPerSecond = 10;
    static constexpr float frameInterval = 0.1f;
    static constexpr std::size_t TIMESTAMP_CAPACITY = 1200;
    // Frames a timestamp block can hold: its count reads back as a signed 16-bit value.
    static constexpr int MAX_FRAMES = 32767;
    static constexpr std::size_t FOOTER_BYTES = 4;
    static constexpr std::size_t MAC_BYTES = 32;

    BaseReplay();
    virtual ~BaseReplay();
    BaseReplay(const BaseReplay&) = delete;
    BaseReplay& operator=(const BaseReplay&) = delete;

    // ---- Slots
    virtual int GetNextPickup();
    virtual void Reset();
    virtual void CalculateFrameIter();
    virtual void SaveHeader(ByteWriter& writer);
    virtual void SaveFooter(ByteWriter& writer);
    virtual void SaveData(ByteWriter& writer);
    virtual bool LoadHeader(ByteReader& reader, std::uint16_t& versionMajor, std::uint16_t& versionMinor);
    virtual bool LoadFooter(ByteReader& reader, std::uint16_t versionMajor, std::uint16_t versionMinor);
    virtual bool LoadData(ByteReader& reader, std::uint16_t versionMajor, std::uint16_t versionMinor);

    // ---- Lifecycle and driver
    void AddRecorder(std::shared_ptr<BaseRecordingStream> stream);
    void Begin(float howManySecondsAheadToStart);
    void Stop();
    void OnFrame();
    void RecordFrame();
    void PlayFrame();
    int GetCurrentFrameIter() const { return frameIter; }
    float TimeSinceLastFrame() const;
    // Game clock now minus `timestampAtStart`.
    float ReplayTimeNow() const;
    Error GetError() const { return lastError; }
    std::string GetErrorMsg() const;
    static const char* ErrorName(Error error);

    // Replay timestamp block: count (u16, read back signed), then the encoded stamps.
    void WriteTimeStamps(ByteWriter& writer) const;
    void ReadTimeStamps(ByteReader& reader);

    // ---- Effects and pickups (raise ReplayError before their system was added)
    void AddFxRecordingSystem(FxRecordingSystem::Result result);
    void AddFxRecordingSystem(FxRecordingSystem::ResultWithVelocity resultWithVelocity);
    void AddFxItem(int type, Vector3 position, Quaternion rotation);
    void AddFxItem(int type, Vector3 position, Quaternion rotation, Vector3 velocity);
    void WriteFxSystem(ByteWriter& writer) const;
    void ReadFxSystem(ByteReader& reader);
    void AddPickupRecordingSystem(PickupRecordingSystem::ApplyClaimedPickup applyClaimedPickup);
    void AddPickup(int type);
    void AddClaimedPickup(int type, float duration);
    void UpdateClaimedPickups();
    void UpdateClaimedPickups(float timestamp);
    void WritePickupSystem(ByteWriter& writer) const;
    void ReadPickupSystem(ByteReader& reader);

    // ---- Container
    // Writes a container; raises ReplayError on any failure (nothing is written then).
    void SaveDataToStream(std::ostream& outStream);
    std::vector<std::uint8_t> SaveDataToBytes();
    std::optional<std::vector<std::uint8_t>> SaveDataToMemory();
    bool SaveDataToPath(const std::string& filePath);
    // Verifies the MAC first, then parses the header (and, unless header-only, the body and
    // footer). False for a container that does not verify or that a slot refuses; damaged data
    // raises ReplayError. The public wrappers below report errors and answer false.
    bool LoadData(std::istream& input, bool loadHeaderOnly);
    bool LoadContainer(std::span<const std::uint8_t> container, bool loadHeaderOnly);
    bool LoadDataFromPath(const std::string& filePath, bool loadHeaderOnly);
    bool LoadDataFromMemory(std::span<const std::uint8_t> buffer, bool loadHeaderOnly);
    bool LoadDataFromResources(const std::string& filePath, bool loadHeaderOnly);
    // Frees the storage a save keeps on the calling thread for the next save's payload.
    static void ReleaseThreadPayload();
    static Key GetCryptoKey();
    // The stored inputs of the container key: a setting of the deployment, with a development
    // default. The key is their byte-wise exclusive-or.
    static void SetKeyArrays(const Key& maskedKeyValue, const Key& keyMaskValue);
    static const Key& keyMask();
    static const Key& maskedKey();

    bool IsHeaderOnly() const { return isHeaderOnly_; }

    // ---- Fields
    std::unique_ptr<FxRecordingSystem> fx;
    std::unique_ptr<PickupRecordingSystem> pickups;
    State state = State::NONE;
    bool WasDownloaded = false;
    bool WasSubmitted = false;
    Error lastError = Error::None;
    bool bActive = false;
    std::vector<float> frameTimestamps;
    int frameCount = 0;
    float timestampAtStart = std::numeric_limits<float>::quiet_NaN();
    float timeTillNextFrame = 0;
    std::vector<std::shared_ptr<BaseRecordingStream>> recorderObjects;
    int frameIter = 0;
    Callback onBeforePlayFrame;
    Callback onAfterPlayFrame;
    Callback onAfterPlaybackComplete;
    bool bHasPlayedLastFrame = false;
    Callback onBeforeRecordFrame;
    Callback onAfterRecordFrame;

private:
    FxRecordingSystem& RequireFx(const char* operation) const;
    PickupRecordingSystem& RequirePickups(const char* operation) const;

    bool isHeaderOnly_ = false;
};

}  // namespace replay
