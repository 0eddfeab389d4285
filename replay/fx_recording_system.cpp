// Effect events of a replay and their block.
#include "replay/fx_recording_system.h"

#include <string>

#include "replay/replay_error.h"
#include "replay/replay_functions.h"

namespace replay {

namespace {
// Keeps a list of timed effects, plays them back in order and stores them as a block. While
// recording, AddFxItem moves current along with the end of the list, so nothing just added counts
// as due. Reset puts current back to 0, and Advance then walks it forward through the callbacks.
// Write and Read mirror each other field by field, with Read also accepting the older layout.
constexpr std::size_t kCapacity = 20;
constexpr std::size_t kMaxItems = 32767;  // the count reads back as a signed 16-bit value
}  // namespace

FxRecordingSystem::FxRecordingSystem(Result r) : result(std::move(r)) { items.reserve(kCapacity); }

FxRecordingSystem::FxRecordingSystem(ResultWithVelocity r) : resultWithVelocity(std::move(r)) {
    items.reserve(kCapacity);
}

void FxRecordingSystem::AddFxItem(int type, float timestamp, Vector3 position, Quaternion rotation) {
    AddFxItem(type, timestamp, position, rotation, Vector3{});
}

void FxRecordingSystem::AddFxItem(int type, float timestamp, Vector3 position, Quaternion rotation,
                                  Vector3 velocity) {
    items.push_back(FxItem{timestamp, type, position, rotation, velocity});
    ++current;
}

void FxRecordingSystem::Advance(float timestamp) {
    // Stops at the first item not yet due, so items must be in time order. With stamps 1.0, 1.5
    // and 2.0, Advance(1.5) plays only the first, and Advance(1.6) then plays the second. The test
    // for a negative current comes first because the cast would turn it into a huge index.
    while (current >= 0 && static_cast<std::size_t>(current) < items.size() &&
           timestamp > items[static_cast<std::size_t>(current)].timestamp) {
        const FxItem item = items[static_cast<std::size_t>(current)];  // a callback may add items
        // Each constructor sets one callback, but both fields are public; if both are set, both
        // run for the item.
        if (result) result(item.type, item.position, item.rotation);
        if (resultWithVelocity) resultWithVelocity(item.type, item.position, item.rotation, item.velocity);
        ++current;
    }
}

void FxRecordingSystem::Write(ByteWriter& writer) const {
    // Taken before anything is written, so a list that is too long leaves the writer untouched.
    const std::uint16_t n = ReplayFunctions::CountWord(items.size(), kMaxItems);
    writer.WriteInt16(VERSION);
    writer.WriteUInt16(n);
    if (n == 0) return;
    std::vector<float> stamps;
    stamps.reserve(items.size());
    for (const auto& item : items) stamps.push_back(item.timestamp);
    ReplayFunctions::EncodeTimestamps(writer, stamps);
    for (const auto& item : items) {
        // The type reads back as an unsigned byte, so without this check 256 would return as 0.
        if (item.type < 0 || item.type > 255) {
            throw ReplayOverflowError("effect type " + std::to_string(item.type) + " does not fit a byte");
        }
        writer.WriteByte(static_cast<std::uint8_t>(item.type));
        ReplayFunctions::WriteVector3(item.position, writer, false);
        // x, y, z of the rotation with w >= 0, each in [-1, 1]: signed fixed point.
        const Vector3 rotation = ReplayFunctions::QuaternionToFixed(item.rotation);
        ReplayFunctions::WriteFixedPoint(rotation.x, writer);
        ReplayFunctions::WriteFixedPoint(rotation.y, writer);
        ReplayFunctions::WriteFixedPoint(rotation.z, writer);
        // An item at rest stores one flag byte instead of 13 bytes. A velocity close enough to
        // zero is dropped and reads back as the default vector.
        const bool hasVelocity = !ApproximatelyEqual(item.velocity, Vector3{});
        writer.WriteBool(hasVelocity);
        if (hasVelocity) ReplayFunctions::WriteVector3(item.velocity, writer, false);
    }
}

void FxRecordingSystem::Read(ByteReader& reader) {
    const int version = reader.ReadInt16();
    if (version != VERSION && version != VERSION_UNSIGNED_WORDS) {
        throw ReplayError("effect block version " + std::to_string(version) + " is not known");
    }
    const int n = reader.ReadInt16();
    if (n <= 0) return;
    const bool unsignedWords = version == VERSION_UNSIGNED_WORDS;
    auto stamps = ReplayFunctions::DecodeTimestamps(reader, n);
    // Every item holds at least a type, a position, a rotation and the velocity flag.
    reader.RequireItems(static_cast<std::size_t>(n), 1 + 12 + 6 + 1, "effect items");
    // Items gather in a local list, so a read that throws midway keeps the old ones. current is
    // not touched: playback goes on from where it stands, which is 0 in a new system or after
    // Reset.
    std::vector<FxItem> read;
    read.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        FxItem item;
        item.timestamp = stamps[static_cast<std::size_t>(i)];
        item.type = reader.ReadByte();
        // Positions are plain floats in both versions; only rotation and velocity depend on
        // unsignedWords.
        item.position = ReplayFunctions::ReadVector3(reader, false);
        Vector3 rotation;
        if (unsignedWords) {
            rotation = ReplayFunctions::ReadVector3(reader, true);
        } else {
            rotation.x = ReplayFunctions::ReadFixedPoint(reader);
            rotation.y = ReplayFunctions::ReadFixedPoint(reader);
            rotation.z = ReplayFunctions::ReadFixedPoint(reader);
        }
        item.rotation = ReplayFunctions::FixedToQuaternion(rotation);
        if (reader.ReadBool()) item.velocity = ReplayFunctions::ReadVector3(reader, unsignedWords);
        read.push_back(item);
    }
    items = std::move(read);
}

}  // namespace replay
