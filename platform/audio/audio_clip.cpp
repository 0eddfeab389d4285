/*
 * Builds clips from WAV bytes or a JSON description and keeps a copy of each loaded one by path.
 * Load asks the cache, resolves the path, reads and decodes without holding the mutex, then stores
 * a copy. FromWav walks the chunks and gives the sample bytes to DecodeSamples. Clips point at
 * immutable sample vectors, so copying a clip copies no samples.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/core/log.h"
#include "platform/resources/resources.h"

namespace platform {
namespace {

// Little-endian, put together byte by byte, so neither alignment nor the host's byte order
// matters: 44 AC 00 00 reads as 44100.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr int kFormatPcm = 1;
constexpr int kFormatFloat = 3;
constexpr int kFormatExtensible = 0xFFFE;

// `count` values of a WAV data chunk as floats in [-1, 1]; none for an encoding not decoded.
std::vector<float> DecodeSamples(const std::uint8_t* p, std::size_t count, int format, int bits) {
    std::vector<float> out;
    const int bytes = bits / 8;
    const bool integer = format == kFormatPcm || (format == kFormatExtensible && bits <= 32);
    if (format == kFormatFloat && (bits == 32 || bits == 64)) {
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i, p += bytes) {
            if (bits == 32) {
                float v;
                // The value may sit at any byte offset, so it is copied out instead of read
                // through a cast pointer.
                std::memcpy(&v, p, sizeof v);
                out[i] = v;
            } else {
                double v;
                std::memcpy(&v, p, sizeof v);
                out[i] = static_cast<float>(v);
            }
        }
    } else if (integer && bits >= 8 && bits <= 32) {
        out.resize(count);
        // Half the integer range, so the lowest value maps to exactly -1 and the highest to just
        // below 1: at 16 bits, -32768 gives -1 and 32767 gives about 0.99997.
        const double scale = 1.0 / static_cast<double>(1ULL << (bits - 1));
        if (bits == 16) {  // the usual encoding, in a loop of its own
            for (std::size_t i = 0; i < count; ++i, p += 2) {
                const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
                out[i] = static_cast<float>(static_cast<double>(v) * scale);
            }
            return out;
        }
        for (std::size_t i = 0; i < count; ++i, p += bytes) {
            if (bits == 8) {  // unsigned, centred on 128
                out[i] = static_cast<float>((static_cast<int>(p[0]) - 128) * scale);
                continue;
            }
            std::uint32_t raw = 0;
            for (int b = 0; b < bytes; ++b) raw |= static_cast<std::uint32_t>(p[b]) << (8 * b);
            // For example, 24-bit FF FF FF is 0x00FFFFFF, becomes 0xFFFFFF00 here, and the signed
            // shift back by 8 gives -1.
            raw <<= 32 - bits;  // sign-extend through the top bit
            out[i] = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(raw) >> (32 - bits)) * scale);
        }
    }
    return out;
}

constexpr int kMaxFrequency = 768000;
constexpr int kMaxChannels = 64;

// Clips loaded from the assets, by path; copies are handed out. Emptied when the template cache
// is dropped, which a change of the asset folder does.
struct ClipCache {
    // Guards both members below; hold it for every look at or change of them.
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
};

ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

}  // namespace

// A new clip points at this one shared empty vector, so data() and Sample() can dereference data_
// without a null check.
const std::shared_ptr<const std::vector<float>>& AudioClip::NoSamples() {
    static const std::shared_ptr<const std::vector<float>> none = std::make_shared<const std::vector<float>>();
    return none;
}

// Replaces bad values instead of refusing them: a negative length becomes 0, a channel count
// outside 1 to 64 becomes 1, a frequency outside 1 to 768000 becomes 44100. The clip is silent
// until samples are put in.
std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->samples_ = lengthSamples > 0 ? lengthSamples : 0;
    clip->channels_ = channels > 0 && channels <= kMaxChannels ? channels : 1;
    clip->frequency_ = frequency > 0 && frequency <= kMaxFrequency ? frequency : 44100;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<std::uint8_t>& bytes, std::string name,
                                              std::string_view source) {
    auto fail = [&](const char* why) {
        Log("AudioClip: '" + std::string(source) + "' is not a usable WAV file (" + why + ")");
        return std::shared_ptr<AudioClip>();
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail("no RIFF/WAVE header");
    }
    int channels = 0, frequency = 0, bits = 0, format = 0;
    std::size_t dataAt = 0;
    std::uint64_t dataSize = 0;
    bool haveFmt = false, haveData = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        std::uint64_t size = U32(chunk + 4);
        std::size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Only the first 16 bytes are read; a longer fmt chunk is accepted and its rest
            // skipped.
            if (size < 16 || body + 16 > bytes.size()) return fail("short fmt chunk");
            format = U16(bytes.data() + body);
            channels = U16(bytes.data() + body + 2);
            frequency = static_cast<int>(U32(bytes.data() + body + 4));
            bits = U16(bytes.data() + body + 14);
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A streamed file may not know its size; what is present counts.
            dataSize = std::min<std::uint64_t>(size, bytes.size() - body);
            dataAt = body;
            haveData = true;
            // Nothing after the data chunk is read, so a fmt chunk that follows it counts as
            // absent.
            break;
        }
        // Chunks start at even offsets: a body at 20 with size 5 is followed by a pad byte, and
        // the next chunk is at 26. A size reaching past the end just ends the loop.
        at = body + size + (size & 1);
    }
    if (!haveFmt) return fail("no fmt chunk");
    if (!haveData) return fail("no data chunk");
    // The arithmetic below relies on this: at least one channel and one whole byte per sample keep
    // frameBytes above 0.
    if (channels <= 0 || channels > kMaxChannels || frequency <= 0 || frequency > kMaxFrequency || bits <= 0 ||
        bits % 8 != 0 || bits > 64) {
        return fail("unsupported format");
    }
    std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * (bits / 8);
    // Rounds down, so a cut-off last frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a
    // frame, make 2 frames.
    std::uint64_t frames = dataSize / frameBytes;
    if (frames > static_cast<std::uint64_t>(INT32_MAX)) return fail("too long");
    auto clip = Create(std::move(name), static_cast<int>(frames), channels, frequency);
    clip->data_ = std::make_shared<const std::vector<float>>(
        DecodeSamples(bytes.data() + dataAt, static_cast<std::size_t>(frames * channels), format, bits));
    return clip;
}

bool AudioClip::SetData(std::vector<float> data) {
    // Sample() indexes by frame and channel without looking at the vector's size, so a wrong count
    // must not get in.
    if (data.size() != static_cast<std::size_t>(samples_) * static_cast<std::size_t>(channels_)) return false;
    data_ = std::make_shared<const std::vector<float>>(std::move(data));
    return true;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
    ClipCache& cache = Cache();
    {
        std::lock_guard lock(cache.mutex);
        // Compared on each load under the mutex, so clips of an earlier generation are cleared
        // before the lookup.
        if (const std::uint64_t generation = Resources::CacheGeneration(); cache.generation != generation) {
            cache.clips.clear();
            cache.generation = generation;
        }
        // The caller gets an object of its own: renaming it or calling SetData leaves the cached
        // clip as it was.
        if (auto it = cache.clips.find(path); it != cache.clips.end()) return std::make_shared<AudioClip>(*it->second);
    }
    auto resolved = Resources::Resolve(path, "wav");
    if (!resolved) {
        Log("AudioClip: no clip at '" + std::string(path) + "'");
        return nullptr;
    }
    std::string name = resolved->stem().string();
    // Read the very file Resolve chose.
    std::string ext = resolved->extension().string();
    std::string exact(path);
    // A path without the extension gets it appended, so "sfx/jump" resolved to a .wav file is read
    // as "sfx/jump.wav"; one that already ends in it stays as it is.
    if (exact.size() < ext.size() || exact.compare(exact.size() - ext.size(), ext.size(), ext) != 0) exact += ext;
    std::shared_ptr<AudioClip> clip;
    if (ext == ".json") {
        auto json = Resources::LoadJson(exact);
        if (!json || !json->is_object()) {
            Log("AudioClip: '" + std::string(path) + "' is not a clip description");
            return nullptr;
        }
        double length = json->value("length", 0.0);
        int frequency = json->value("frequency", 44100);
        int channels = json->value("channels", 1);
        // Written as a negation so that a NaN length is refused too.
        if (!(length >= 0) || length > 24 * 3600.0 || frequency <= 0 || frequency > kMaxFrequency) {
            Log("AudioClip: '" + std::string(path) + "' describes an unusable clip");
            return nullptr;
        }
        // Adding 0.5 rounds to the nearest frame: 1.5 s at 44100 gives 66150.
        clip = Create(name, static_cast<int>(length * frequency + 0.5), channels, frequency);
    } else {
        auto bytes = Resources::LoadBytes(exact);
        if (!bytes) {
            Log("AudioClip: '" + std::string(path) + "' could not be read");
            return nullptr;
        }
        clip = FromWav(*bytes, name, path);
    }
    if (!clip) return nullptr;
    clip->path = std::string(path);
    std::lock_guard lock(cache.mutex);
    // Two threads may have decoded the same path meanwhile; the later one replaces the entry.
    // Failed loads return before this point, so they are tried again next time.
    cache.clips.insert_or_assign(std::string(path), std::make_shared<const AudioClip>(*clip));
    return clip;
}

}  // namespace platform
