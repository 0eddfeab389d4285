#include "platform/sdk/sdk_log.h"

#include <cstdio>
#include <deque>
#include <filesystem>

namespace platform::sdk {
namespace {

struct LogFile {
    std::string path;
    std::FILE* file = nullptr;
    std::uintmax_t size = 0;
    std::uintmax_t maxBytes = SdkLog::kMaxFileBytes;

    void Close() {
        if (file) std::fclose(file);
        file = nullptr;
    }
    // Opens the file for appending (once); false when it cannot be opened.
    bool Open() {
        if (file) return true;
        if (path.empty()) return false;
        file = std::fopen(path.c_str(), "a");
        if (!file) return false;
        std::error_code ec;
        size = std::filesystem::file_size(path, ec);
        if (ec) size = 0;
        return true;
    }
    // The current file becomes the older one (replacing it) and a new file starts.
    void Rotate() {
        Close();
        std::error_code ec;
        std::filesystem::rename(path, path + ".1", ec);
        Open();
        if (file && size > 0) {  // the rename failed: start over rather than grow
            std::fclose(file);
            file = std::fopen(path.c_str(), "w");
            size = 0;
        }
    }
    void Append(const std::string& line) {
        if (!Open()) return;
        if (size > 0 && size + line.size() > maxBytes) {
            Rotate();
            if (!file) return;
        }
        if (std::fwrite(line.data(), 1, line.size(), file) == line.size()) size += line.size();
        std::fflush(file);
    }
};

std::deque<SdkCall>& Store() {
    static std::deque<SdkCall> calls;
    return calls;
}

LogFile& File() {
    static LogFile file;
    return file;
}

}  // namespace

std::string SdkCall::Arg(std::string_view key) const {
    for (const auto& [k, v] : args) {
        if (k == key) return v;
    }
    return {};
}

bool SdkCall::HasArg(std::string_view key) const {
    for (const auto& [k, v] : args) {
        if (k == key) return true;
    }
    return false;
}

std::mutex& SdkLog::Mutex() {
    static std::mutex mutex;
    return mutex;
}

void SdkLog::Record(SdkCall call) {
    std::lock_guard lock(Mutex());
    LogFile& file = File();
    if (!file.path.empty()) {
        std::string line = call.service + ' ' + call.method;
        for (const auto& [k, v] : call.args) line += ' ' + k + '=' + v;
        line += '\n';
        file.Append(line);
    }
    auto& store = Store();
    while (store.size() >= kMaxKept) store.pop_front();
    store.push_back(std::move(call));
}

std::vector<SdkCall> SdkLog::Calls() {
    std::lock_guard lock(Mutex());
    return {Store().begin(), Store().end()};
}

std::vector<SdkCall> SdkLog::Calls(std::string_view service) {
    std::lock_guard lock(Mutex());
    std::vector<SdkCall> out;
    for (const auto& c : Store()) {
        if (c.service == service) out.push_back(c);
    }
    return out;
}

void SdkLog::Clear() {
    std::lock_guard lock(Mutex());
    Store().clear();
}

std::size_t SdkLog::KeptCount() {
    std::lock_guard lock(Mutex());
    return Store().size();
}

void SdkLog::SetFile(std::string path, std::uintmax_t maxBytes) {
    std::lock_guard lock(Mutex());
    LogFile& file = File();
    file.Close();
    file.path = std::move(path);
    file.maxBytes = maxBytes;
}

}  // namespace platform::sdk
