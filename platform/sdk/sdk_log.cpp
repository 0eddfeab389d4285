#include "platform/sdk/sdk_log.h"

#include <algorithm>
#include <cstring>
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

// The kept calls, packed: each call's texts (service, method, then key and value of each
// argument) stand one after another in one byte arena, each after its length, and an index
// ring of kMaxKept entries finds them oldest first. A call that drops out leaves its bytes until
// the arena would have to grow; then the live bytes move to the front. So once the arena and
// the index have reached the size a stream of calls needs, recording needs no new memory.
class Ring {
public:
    std::size_t size() const { return count_; }
    void clear() {
        start_ = 0;
        count_ = 0;
        bytes_.clear();
        liveFrom_ = 0;
    }

    // Starts a call of `texts` texts of `length` bytes together.
    void Begin(std::size_t texts, std::size_t length) {
        if (entries_.capacity() == 0) {
            // The full index and room for a full ring of usual calls, once, so the ring
            // reaches its size without growing step by step along the way.
            entries_.reserve(SdkLog::kMaxKept);
            bytes_.reserve(kArenaBytes);
        }
        const std::size_t need = length + texts * sizeof(std::uint32_t);
        if (count_ == SdkLog::kMaxKept) {
            start_ = (start_ + 1) % entries_.size();
            --count_;
            liveFrom_ = count_ ? entries_[start_].offset : bytes_.size();
        }
        if (bytes_.size() + need > bytes_.capacity() && liveFrom_ > 0) Compact();
        if (count_ == entries_.size()) {
            // Grown only in order: the oldest entry moves to the front first.
            std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(start_), entries_.end());
            start_ = 0;
            entries_.push_back({});
        }
        entries_[(start_ + count_) % entries_.size()] = {bytes_.size(), static_cast<std::uint32_t>(texts)};
        ++count_;
    }
    void Add(std::string_view text) {
        const auto n = static_cast<std::uint32_t>(text.size());
        bytes_.append(reinterpret_cast<const char*>(&n), sizeof n);
        bytes_.append(text);
    }

    SdkCall At(std::size_t i) const {
        const Entry& e = entries_[(start_ + i) % entries_.size()];
        std::size_t at = e.offset;
        auto next = [&]() {
            std::uint32_t n = 0;
            std::memcpy(&n, bytes_.data() + at, sizeof n);
            at += sizeof n;
            std::string_view text(bytes_.data() + at, n);
            at += n;
            return text;
        };
        SdkCall call;
        call.service = next();
        call.method = next();
        call.args.reserve((e.texts - 2) / 2);
        for (std::uint32_t t = 2; t + 1 < e.texts; t += 2) {
            std::string_view key = next();
            call.args.emplace_back(key, next());
        }
        return call;
    }
    std::string_view Service(std::size_t i) const {
        const Entry& e = entries_[(start_ + i) % entries_.size()];
        std::uint32_t n = 0;
        std::memcpy(&n, bytes_.data() + e.offset, sizeof n);
        return {bytes_.data() + e.offset + sizeof n, n};
    }

private:
    static constexpr std::size_t kArenaBytes = 2 * 1024 * 1024;
    struct Entry {
        std::size_t offset;
        std::uint32_t texts;
    };

    void Compact() {
        bytes_.erase(0, liveFrom_);
        for (std::size_t i = 0; i < count_; ++i) entries_[(start_ + i) % entries_.size()].offset -= liveFrom_;
        liveFrom_ = 0;
    }

    std::vector<Entry> entries_;
    std::string bytes_;
    std::size_t liveFrom_ = 0;  // bytes before it belong to calls that dropped out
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

namespace {

// Writes one call to the log file (when one is set) and keeps it in the ring; `args` holds
// pairs of texts of any string type. The caller holds the log's mutex.
template <typename Args>
void RecordCall(std::string_view service, std::string_view method, const Args& args) {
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
    std::size_t length = service.size() + method.size();
    for (const auto& [k, v] : args) length += k.size() + v.size();
    Ring& store = Store();
    store.Begin(2 + 2 * args.size(), length);
    store.Add(service);
    store.Add(method);
    for (const auto& [k, v] : args) {
        store.Add(k);
        store.Add(v);
    }
}

}  // namespace

void SdkLog::Record(SdkCall call) {
    std::lock_guard lock(Mutex());
    RecordCall(call.service, call.method, call.args);
}

void SdkLog::Record(std::string_view service, std::string_view method, std::span<const ArgView> args) {
    std::lock_guard lock(Mutex());
    RecordCall(service, method, args);
}

std::vector<SdkCall> SdkLog::Calls() {
    std::lock_guard lock(Mutex());
    const Ring& store = Store();
    std::vector<SdkCall> out;
    out.reserve(store.size());
    for (std::size_t i = 0; i < store.size(); ++i) out.push_back(store.At(i));
    return out;
}

std::vector<SdkCall> SdkLog::Calls(std::string_view service) {
    std::lock_guard lock(Mutex());
    const Ring& store = Store();
    std::vector<SdkCall> out;
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (store.Service(i) == service) out.push_back(store.At(i));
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
