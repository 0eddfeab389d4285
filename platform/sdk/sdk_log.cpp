#include "platform/sdk/sdk_log.h"

#include <fstream>

namespace platform::sdk {
namespace {

// A long session keeps only the newest calls in memory; the file has them all.
constexpr std::size_t kMaxKept = 20000;

std::vector<SdkCall>& Store() {
    static std::vector<SdkCall> calls;
    return calls;
}

std::string& FilePath() {
    static std::string path;
    return path;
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
    if (!FilePath().empty()) {
        std::ofstream out(FilePath(), std::ios::app);
        if (out) {
            out << call.service << ' ' << call.method;
            for (const auto& [k, v] : call.args) out << ' ' << k << '=' << v;
            out << '\n';
        }
    }
    auto& store = Store();
    if (store.size() >= kMaxKept) store.erase(store.begin(), store.begin() + kMaxKept / 2);
    store.push_back(std::move(call));
}

std::vector<SdkCall> SdkLog::Calls() {
    std::lock_guard lock(Mutex());
    return Store();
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

void SdkLog::SetFile(std::string path) {
    std::lock_guard lock(Mutex());
    FilePath() = std::move(path);
}

}  // namespace platform::sdk
