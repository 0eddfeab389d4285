/*
 * Keeps one random id per data folder and hands it out directly, through a finished task, or
 * inside a token request. The first call of id() settles it: the stored file if its text passes
 * the check, otherwise a new id that is written back. Later calls return the copy in memory, so a
 * change to the file goes unnoticed until a new instance reads it.
 */
#include "platform/sdk/installation_id.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/crypto/crypto.h"
#include "platform/sdk/sdk_log.h"

namespace platform::sdk {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kIdLength = 32;

// Draws 16 bytes and writes each as two hex digits, high half first, so 0x3f becomes "3f" and the
// result passes IsValidId.
std::string NewId() {
    std::array<std::uint8_t, kIdLength / 2> bytes{};
    if (!crypto::RandomBytes(bytes)) {
        Log("InstallationId: no random bytes available; the id is not unique.");
    }
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (std::uint8_t b : bytes) {
        id += hex[b >> 4];
        id += hex[b & 15];
    }
    return id;
}

std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // Eight bytes beyond an id leave room for line ends and keep a huge file from being read
    // whole.
    std::string text(kIdLength + 8, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool WriteFileAtomically(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    // The rename waits until the block above has closed the stream, so a half-written text only
    // ever sits under the temporary name.
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

}  // namespace

InstallationId::InstallationId(Engine& engine) : engine_(engine) {}

InstallationId& InstallationId::DefaultInstance() { return Engine::Current().Service<InstallationId>(); }

bool InstallationId::IsValidId(const std::string& text) {
    if (text.size() != kIdLength) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

const std::string& InstallationId::id() {
    if (!id_.empty()) return id_;
    const std::string path = engine_.Service<AppInfo>().persistentDataPath() + "/installation-id";
    std::error_code ec;
    bool exists = fs::exists(path, ec);
    std::string stored = exists ? ReadSmallFile(path) : std::string();
    if (IsValidId(stored)) {
        id_ = stored;
        return id_;
    }
    // A missing file is the normal first run and stays silent; only a file that exists but gives
    // no valid id is reported.
    if (exists) Log("InstallationId: " + path + " does not hold an installation id; making a new one.");
    id_ = NewId();
    if (!WriteFileAtomically(path, id_ + "\n")) {
        Log("InstallationId: cannot write " + path + "; the id lasts for this run only.");
    }
    return id_;
}

Task<std::string> InstallationId::GetIdAsync() {
    SdkLog::Record({"installations", "GetIdAsync", {}});
    Task<std::string> task;
    task.SetResult(id());
    return task;
}

Task<std::string> InstallationId::GetTokenAsync(bool forceRefresh) {
    SdkLog::Record({"installations", "GetTokenAsync", {{"forceRefresh", forceRefresh ? "true" : "false"}}});
    if (!handler_) {
        // Offline: nothing to ask, and no need to touch the id file.
        Task<std::string> task;
        task.SetError("network unreachable: no installation token can be issued");
        return task;
    }
    // Calling id() here may create and store the id, so it is settled before the handler runs.
    TokenRequest request{forceRefresh, id(), Task<std::string>()};
    handler_(request);
    return request.task;
}

}  // namespace platform::sdk
