// The replay container: header | Zstandard body | 4-byte footer | HMAC-SHA256 of all before it.
// Loading reads the whole container, verifies the MAC in constant time before anything is
// decompressed or parsed, and only then hands the parts to the host's slots (a large body's
// data slot runs while the body is still being decompressed).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "platform/crypto/crypto.h"
#include "platform/core/log.h"
#include "platform/settings/settings.h"
#include "replay/base_replay.h"
#include "replay/quibix_compression.h"
#include "replay/replay_error.h"
#include "replay/replay_hooks.h"

namespace replay {

namespace {

// Development defaults of the key inputs; a release replaces them through SetKeyArrays.
BaseReplay::Key gMaskedKey = {0x5e, 0x21, 0x9c, 0x47, 0xd3, 0x0a, 0x6f, 0xb8, 0x12, 0xe4, 0x7d, 0x39, 0xa6, 0x58, 0xc1, 0x03,
                              0x9b, 0x64, 0x2f, 0xe0, 0x75, 0x1c, 0xaa, 0x4e, 0x37, 0xd9, 0x80, 0x16, 0x6b, 0xf2, 0x45, 0xbd};
BaseReplay::Key gKeyMask = {0xa3, 0x17, 0x58, 0xee, 0x04, 0x9d, 0x62, 0x31, 0xcf, 0x7a, 0x0b, 0x96, 0x2d, 0xf4, 0x83, 0x5c,
                            0x10, 0xbe, 0x49, 0x73, 0xd8, 0x25, 0x6e, 0x91, 0xfa, 0x08, 0x3c, 0xa7, 0x54, 0x1f, 0xcb, 0x62};

std::array<std::uint8_t, 32> Mac(std::span<const std::uint8_t> data) {
    const auto key = BaseReplay::GetCryptoKey();
    return platform::crypto::HmacSha256(key, data);
}

std::size_t MaxContainerBytes() {
    // A body never exceeds the compression bound of the largest payload; header and footer are small.
    return ReplaySettings::maxDecompressedBytes() + ReplaySettings::maxDecompressedBytes() / 64 + (1u << 20);
}

[[noreturn]] void FailTooLarge() { throw ReplayError("replay container is larger than the configured bound"); }

// The rest of `input`, at most MaxContainerBytes(). A seekable stream is measured and read in
// one piece; any other is read in chunks.
std::vector<std::uint8_t> ReadContainer(std::istream& input) {
    const std::size_t limit = MaxContainerBytes();
    const std::istream::pos_type start = input.tellg();
    if (start != std::istream::pos_type(-1) && input.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = input.tellg();
        input.seekg(start);
        if (end != std::istream::pos_type(-1) && end >= start && input) {
            const auto size = static_cast<std::uint64_t>(end - start);
            if (size > limit) FailTooLarge();
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            input.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (static_cast<std::uint64_t>(input.gcount()) != size) throw ReplayError("reading the replay container failed");
            return bytes;
        }
    }
    input.clear();
    std::vector<std::uint8_t> bytes;
    char buffer[16384];
    while (input.read(buffer, sizeof buffer) || input.gcount() > 0) {
        if (bytes.size() + static_cast<std::size_t>(input.gcount()) > limit) FailTooLarge();
        bytes.insert(bytes.end(), buffer, buffer + input.gcount());
    }
    return bytes;
}

}  // namespace

namespace {

// 64 hexadecimal digits into a key; false for anything else.
bool ParseKeyHex(const std::string& text, BaseReplay::Key& out) {
    if (text.size() != out.size() * 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

// The settings "replay_masked_key_secret" and "replay_key_mask_secret" replace the development
// defaults once, at first use; values that are not 64 hex digits are ignored with one log line.
void LoadKeySettingsOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& settings = platform::Settings::Global();
    auto masked = settings.Find("replay_masked_key_secret");
    auto mask = settings.Find("replay_key_mask_secret");
    if (!masked || !mask) return;
    BaseReplay::Key a{}, b{};
    if (ParseKeyHex(*masked, a) && ParseKeyHex(*mask, b)) {
        gMaskedKey = a;
        gKeyMask = b;
    } else {
        platform::Log("Replay key settings are not 64 hexadecimal digits each; the built-in key stays.");
    }
}

}  // namespace

BaseReplay::Key BaseReplay::GetCryptoKey() {
    LoadKeySettingsOnce();
    Key key;
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(gMaskedKey[i] ^ gKeyMask[i]);
    return key;
}

void BaseReplay::SetKeyArrays(const Key& maskedKeyValue, const Key& keyMaskValue) {
    LoadKeySettingsOnce();
    gMaskedKey = maskedKeyValue;
    gKeyMask = keyMaskValue;
}

const BaseReplay::Key& BaseReplay::keyMask() { return gKeyMask; }
const BaseReplay::Key& BaseReplay::maskedKey() { return gMaskedKey; }

// ---------------------------------------------------------------- saving

namespace {

// The storage of the last payload a save wrote on this thread: the next save writes into it.
thread_local std::vector<std::uint8_t> tPayload;

// Lends the thread's payload storage to a save and takes it back at the end.
class PayloadStorage {
public:
    PayloadStorage() : writer_(std::exchange(tPayload, {})) {}
    ~PayloadStorage() {
        if (writer_.size() <= ReplaySettings::maxDecompressedBytes()) tPayload = writer_.Take();
    }
    PayloadStorage(const PayloadStorage&) = delete;
    PayloadStorage& operator=(const PayloadStorage&) = delete;
    ByteWriter& writer() { return writer_; }

private:
    ByteWriter writer_;
};

}  // namespace

void BaseReplay::ReleaseThreadPayload() { std::vector<std::uint8_t>().swap(tPayload); }

std::vector<std::uint8_t> BaseReplay::SaveDataToBytes() {
    ByteWriter out;
    SaveHeader(out);
    PayloadStorage storage;
    ByteWriter& payload = storage.writer();
    SaveData(payload);
    const auto body = QuibixCompression::CompressReused(payload.bytes());
    if (!body) throw ReplayError("compressing the replay body failed");
    out.Reserve(out.size() + body->size() + FOOTER_BYTES + MAC_BYTES);
    out.WriteBytes(*body);
    SaveFooter(out);
    const auto mac = Mac(out.bytes());
    out.WriteBytes(mac);
    return out.Take();
}

void BaseReplay::SaveDataToStream(std::ostream& outStream) {
    if (!outStream.good()) throw ReplayError("");
    const auto container = SaveDataToBytes();
    outStream.write(reinterpret_cast<const char*>(container.data()), static_cast<std::streamsize>(container.size()));
    outStream.flush();
    if (!outStream) throw ReplayError("writing the replay container failed");
}

std::optional<std::vector<std::uint8_t>> BaseReplay::SaveDataToMemory() {
    try {
        return SaveDataToBytes();
    } catch (const std::exception& e) {
        ReplayHooks::ReportException(e);
        return std::nullopt;
    }
}

bool BaseReplay::SaveDataToPath(const std::string& filePath) {
    try {
        // Build the whole container first, so a failed save never truncates an existing file.
        const auto container = SaveDataToBytes();
        std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
        if (!file) throw ReplayError("cannot create replay file " + filePath);
        file.write(reinterpret_cast<const char*>(container.data()), static_cast<std::streamsize>(container.size()));
        file.close();
        if (!file) throw ReplayError("writing replay file " + filePath + " failed");
        return true;
    } catch (const std::exception& e) {
        ReplayHooks::ReportException(e);
        return false;
    }
}

// ---------------------------------------------------------------- loading

bool BaseReplay::LoadContainer(std::span<const std::uint8_t> container, bool loadHeaderOnly) {
    lastError = Error::None;
    if (container.size() < FOOTER_BYTES + MAC_BYTES) {
        throw ReplayError("replay container of " + std::to_string(container.size()) +
                          " bytes is shorter than its footer and MAC");
    }
    const std::size_t signedBytes = container.size() - MAC_BYTES;
    const auto mac = Mac(container.first(signedBytes));
    if (!platform::crypto::ConstantTimeEqual(mac, container.subspan(signedBytes))) return false;

    const std::size_t footerStart = signedBytes - FOOTER_BYTES;
    ByteReader headerReader(container.first(footerStart));
    std::uint16_t versionMajor = 0, versionMinor = 0;
    if (!LoadHeader(headerReader, versionMajor, versionMinor)) return false;
    if (loadHeaderOnly) {
        isHeaderOnly_ = true;
        return true;
    }
    isHeaderOnly_ = false;

    const auto body = container.subspan(headerReader.position(), footerStart - headerReader.position());
    // A large body is read while it is being decompressed; a damaged one still fails first.
    const bool loaded = QuibixCompression::DecompressAndRead(
        body, [&](ByteReader& dataReader) { return LoadData(dataReader, versionMajor, versionMinor); });
    if (!loaded) return false;

    ByteReader footerReader(container.subspan(footerStart, FOOTER_BYTES));
    if (!LoadFooter(footerReader, versionMajor, versionMinor)) return false;
    return footerReader.remaining() == 0;  // the footer is exactly four bytes
}

bool BaseReplay::LoadData(std::istream& input, bool loadHeaderOnly) {
    return LoadContainer(ReadContainer(input), loadHeaderOnly);
}

bool BaseReplay::LoadDataFromPath(const std::string& filePath, bool loadHeaderOnly) {
    std::error_code ec;
    if (!std::filesystem::exists(filePath, ec)) return false;
    try {
        std::ifstream file(filePath, std::ios::binary);
        if (!file) throw ReplayError("cannot open replay file " + filePath);
        return LoadData(file, loadHeaderOnly);
    } catch (const std::exception& e) {
        ReplayHooks::ReportException(e);
        return false;
    }
}

bool BaseReplay::LoadDataFromMemory(std::span<const std::uint8_t> buffer, bool loadHeaderOnly) {
    try {
        if (buffer.size() > MaxContainerBytes()) FailTooLarge();
        return LoadContainer(buffer, loadHeaderOnly);
    } catch (const std::exception& e) {
        ReplayHooks::ReportException(e);
        return false;
    }
}

bool BaseReplay::LoadDataFromResources(const std::string& filePath, bool loadHeaderOnly) {
    auto bytes = ReplayHooks::ReadResource(filePath);
    if (!bytes) throw ReplayError("replay resource " + filePath + " does not exist");
    return LoadDataFromMemory(*bytes, loadHeaderOnly);
}

}  // namespace replay
