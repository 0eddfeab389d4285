#include "platform/sdk/sdk_log.h"

#include <algorithm>
#include <cstdio>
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

using Arg = std::pair<std::string, std::string>;

// The kept calls, oldest first from `start`, in slots that keep their strings' storage when a
// call drops out or the ring is cleared; `spare` holds argument strings a slot gave up.
class Ring {
public:
    std::size_t size() const { return count_; }
    const SdkCall& at(std::size_t i) const { return slots_[(start_ + i) % slots_.size()]; }
    void clear() {
        start_ = 0;
        count_ = 0;
    }

    // The slot for the next call, the oldest one once the ring is full.
    SdkCall& Next() {
        if (count_ == SdkLog::kMaxKept) {
            SdkCall& slot = slots_[start_];
            start_ = (start_ + 1) % slots_.size();
            return slot;
        }
        if (count_ == slots_.size()) {
            // Grown only in order: the oldest call moves to the front first.
            std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(start_), slots_.end());
            start_ = 0;
            slots_.emplace_back();
        }
        return slots_[(start_ + count_++) % slots_.size()];
    }

    void SetArgs(SdkCall& slot, std::size_t n) {
        while (slot.args.size() > n) {
            spare_.push_back(std::move(slot.args.back()));
            slot.args.pop_back();
        }
        while (slot.args.size() < n) {
            if (spare_.empty()) {
                slot.args.emplace_back();
            } else {
                slot.args.push_back(std::move(spare_.back()));
                spare_.pop_back();
            }
        }
    }

private:
    std::vector<SdkCall> slots_;
    std::vector<Arg> spare_;
    std::size_t start_ = 0;
    std::size_t count_ = 0;
};

Ring& Store() {
    static Ring calls;
    return calls;
}

// One line of the file: "<service> <method> k=v ...\n", built in storage kept between calls.
std::string& Line(std::string_view service, std::string_view method) {
    static std::string line;
    line.assign(service);
    line += ' ';
    line += method;
    return line;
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
        std::string& line = Line(call.service, call.method);
        for (const auto& [k, v] : call.args) {
            line += ' ';
            line += k;
            line += '=';
            line += v;
        }
        line += '\n';
        file.Append(line);
    }
    Store().Next() = std::move(call);
}

void SdkLog::Record(std::string_view service, std::string_view method, std::span<const ArgView> args) {
    std::lock_guard lock(Mutex());
    LogFile& file = File();
    if (!file.path.empty()) {
        std::string& line = Line(service, method);
        for (const auto& [k, v] : args) {
            line += ' ';
            line += k;
            line += '=';
            line += v;
        }
        line += '\n';
        file.Append(line);
    }
    Ring& store = Store();
    SdkCall& slot = store.Next();
    slot.service.assign(service);
    slot.method.assign(method);
    store.SetArgs(slot, args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        slot.args[i].first.assign(args[i].first);
        slot.args[i].second.assign(args[i].second);
    }
}

std::vector<SdkCall> SdkLog::Calls() {
    std::lock_guard lock(Mutex());
    const Ring& store = Store();
    std::vector<SdkCall> out;
    out.reserve(store.size());
    for (std::size_t i = 0; i < store.size(); ++i) out.push_back(store.at(i));
    return out;
}

std::vector<SdkCall> SdkLog::Calls(std::string_view service) {
    std::lock_guard lock(Mutex());
    const Ring& store = Store();
    std::vector<SdkCall> out;
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (store.at(i).service == service) out.push_back(store.at(i));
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
