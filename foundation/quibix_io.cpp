// File facade on POSIX calls. Errors carry errno and the path; nothing here logs.
#include "foundation/quibix_io.h"

#include "foundation/strings/quibix_string.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/app/application.h"
#include "platform/core/engine.h"

namespace {

// Takes the code by value, so a caller's errno is captured before building the message string can
// change it. Being noreturn, it lets callers end a branch here without a return value.
[[noreturn]] void Raise(int code, std::string_view operation, const std::string& path) {
    throw QuibixIO::IOError(code, std::string(operation) + " '" + path + "'");
}

// ---- Data folders ------------------------------------------------------------------------------

// The engine's folder: the app-info module's XDG folder while an engine exists, else the same
// rule here ($XDG_..._HOME when absolute, else $HOME + fallback, + the product folder).
std::string EngineFolder(bool data) {
    // While an engine exists its own paths are returned as they are; the environment is consulted
    // only without one.
    if (platform::Engine::CurrentOrNull())
        return data ? platform::Application::persistentDataPath() : platform::Application::temporaryCachePath();
    const char* xdgVariable = data ? "XDG_DATA_HOME" : "XDG_CACHE_HOME";
    const char* homeFallback = data ? ".local/share" : ".cache";
    std::string base;
    // A relative value is ignored as if the variable were unset. An empty one fails the same test,
    // since its first character is the terminator.
    if (const char* xdg = std::getenv(xdgVariable); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
        base = std::string(home) + "/" + homeFallback;
    } else {
        // Last resort when neither variable is usable, so the result is always an absolute path
        // unless HOME itself is relative.
        base = "/tmp";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/TumboRocket";
}

// Process-wide overrides, both guarded by the one mutex. An empty string means no override, which
// is also how a setter goes back to the engine's folder.
struct Folders {
    std::mutex mutex;
    std::string persistentOverride;
    std::string cacheOverride;
};

// A function-local static is built on first use, and that construction is thread-safe, so callers
// need no set-up order.
Folders& TheFolders() {
    static Folders folders;
    return folders;
}

// Returns the path even when the folder could not be made, so asking for a path does not throw an
// IOError.
std::string EnsureFolder(std::string path) {
    try {
        QuibixIO::Directory::CreateDirectory(path);
    } catch (const QuibixIO::IOError&) {
        // Callers meet the failure when they use the folder.
    }
    return path;
}

// Drops trailing slashes but keeps a lone root: "/data//" becomes "/data", "/" stays "/", and an
// empty path stays empty.
std::string Trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// ---- Text decoding -----------------------------------------------------------------------------

// Text read from files: a surrogate is not a character, so it becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c) {
    QuibixString::AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
}

// Decodes by hand so that malformed input gives U+FFFD instead of failing. Each pass consumes at
// least one byte, so the loop ends on any input.
std::string DecodeUtf8(std::span<const std::uint8_t> b) {
    std::string out;
    out.reserve(b.size());
    std::size_t i = 0;
    while (i < b.size()) {
        const std::uint8_t c = b[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int extra = 0;
        // The smallest code point that needs this sequence length; a smaller result means an
        // overlong form, which is refused below.
        char32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            // For E2 82 AC the lead gives 2, then (2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C
            // = 0x20AC, the euro sign.
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // A continuation byte with no lead, or a byte from F8 up, costs one replacement
            // character and one byte.
            AppendUtf8(out, 0xFFFD);
            ++i;
            continue;
        }
        std::size_t k = 1;
        // Stops at the first byte that is not a continuation, leaving k as the number of bytes
        // that belong together, lead included.
        for (; k <= static_cast<std::size_t>(extra) && i + k < b.size() && (b[i + k] & 0xC0) == 0x80; ++k)
            cp = (cp << 6) | (b[i + k] & 0x3F);
        if (k <= static_cast<std::size_t>(extra)) {  // cut short: the lead and its continuations
            AppendUtf8(out, 0xFFFD);
            // Skips only the matched bytes, so the byte that broke the sequence is decoded afresh:
            // E2 82 41 gives one U+FFFD and then "A".
            i += k;
            continue;
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {  // overlong or out of range
            AppendUtf8(out, 0xFFFD);
            // Steps over the lead alone, so its continuation bytes are each replaced in turn: C0
            // 80 yields two U+FFFD.
            ++i;
            continue;
        }
        AppendUtf8(out, cp);
        i += k;
    }
    return out;
}

// Takes the bytes after the byte order mark and joins surrogate pairs into one code point before
// writing UTF-8.
std::string DecodeUtf16(std::span<const std::uint8_t> b, bool bigEndian) {
    std::string out;
    auto unit = [&](std::size_t i) -> char16_t {
        return bigEndian ? static_cast<char16_t>((b[i] << 8) | b[i + 1]) : static_cast<char16_t>(b[i] | (b[i + 1] << 8));
    };
    std::size_t i = 0;
    // Needs two bytes left, so the unit reader never runs past the end; an odd last byte is
    // handled after the loop.
    while (i + 1 < b.size()) {
        const char16_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < b.size()) {
            const char16_t low = unit(i);
            // The second unit is consumed only when it is a low surrogate. Otherwise it stays in
            // place and the next pass decodes it as a character of its own.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
    }
    if (i < b.size()) AppendUtf8(out, 0xFFFD);
    return out;
}

std::string DecodeUtf32(std::span<const std::uint8_t> b, bool bigEndian) {
    std::string out;
    std::size_t i = 0;
    for (; i + 3 < b.size(); i += 4) {
        // The top byte is widened before the shift, because shifting a byte of 0x80 or more by 24
        // would not fit a signed int.
        const char32_t c = bigEndian ? (char32_t(b[i]) << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]
                                     : (char32_t(b[i + 3]) << 24) | (b[i + 2] << 16) | (b[i + 1] << 8) | b[i];
        AppendUtf8(out, c);
    }
    // One to three leftover bytes cannot form a character and become a single U+FFFD.
    if (i < b.size()) AppendUtf8(out, 0xFFFD);
    return out;
}

bool StartsWithBytes(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> prefix) {
    return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
}

// ---- Descriptor helpers ------------------------------------------------------------------------

int OpenFd(const std::string& path, int flags, mode_t mode = 0644) {
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor from leaking into programs started through exec.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) Raise(errno, "cannot open", path);
    return fd;
}

// Closes on scope exit, including when an exception passes through. Setting fd to -1 hands the
// closing back to the function, which does so where it must see the result of close.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Loops because write may accept only part of the data. On false, errno still holds the cause, so
// callers must read it before any other call.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// ---- Folders -----------------------------------------------------------------------------------

std::string QuibixIO::PersistentDataPath() {
    std::string path;
    {
        // The lock covers just the copy; the folder is created after it is released, so disk work
        // does not hold up other threads.
        std::lock_guard lock(TheFolders().mutex);
        path = TheFolders().persistentOverride;
    }
    return EnsureFolder(path.empty() ? EngineFolder(true) : path);
}

std::string QuibixIO::TemporaryCachePath() {
    std::string path;
    {
        std::lock_guard lock(TheFolders().mutex);
        path = TheFolders().cacheOverride;
    }
    return EnsureFolder(path.empty() ? EngineFolder(false) : path);
}

void QuibixIO::SetPersistentDataPath(std::string path) {
    std::lock_guard lock(TheFolders().mutex);
    // Nothing is created here; the folder is made when the path is next asked for.
    TheFolders().persistentOverride = Trimmed(std::move(path));
}

void QuibixIO::SetTemporaryCachePath(std::string path) {
    std::lock_guard lock(TheFolders().mutex);
    TheFolders().cacheOverride = Trimmed(std::move(path));
}

std::string QuibixIO::DecodeText(std::span<const std::uint8_t> bytes) {
    if (StartsWithBytes(bytes, {0xEF, 0xBB, 0xBF})) return DecodeUtf8(bytes.subspan(3));
    // Must be tested before the two-byte mark FF FE, which is a prefix of this one; the other way
    // round, UTF-32 text would be read as UTF-16.
    if (StartsWithBytes(bytes, {0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(bytes.subspan(4), false);
    if (StartsWithBytes(bytes, {0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(bytes.subspan(4), true);
    if (StartsWithBytes(bytes, {0xFF, 0xFE})) return DecodeUtf16(bytes.subspan(2), false);
    if (StartsWithBytes(bytes, {0xFE, 0xFF})) return DecodeUtf16(bytes.subspan(2), true);
    // With no mark the bytes are taken as UTF-8, and whatever is not valid UTF-8 comes out as
    // U+FFFD.
    return DecodeUtf8(bytes);
}

// ---- File --------------------------------------------------------------------------------------

bool QuibixIO::File::Exists(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts, while folders, devices and
    // dangling links do not.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void QuibixIO::File::Delete(const std::string& path) {
    // A file that is already gone counts as deleted; other failures are raised.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Raise(errno, "cannot delete", path);
}

void QuibixIO::File::Copy(const std::string& sourceFileName, const std::string& destFileName) {
    const int in = OpenFd(sourceFileName, O_RDONLY);
    FdCloser inCloser{in};
    // O_EXCL makes an existing destination an error (EEXIST) rather than overwriting it, with no
    // gap between the check and the creation.
    const int out = OpenFd(destFileName, O_WRONLY | O_CREAT | O_EXCL);
    FdCloser outCloser{out};
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise(errno, "cannot read", sourceFileName);
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) Raise(errno, "cannot write", destFileName);
    }
    // Disarms the guard before closing by hand, so the descriptor is not closed twice. The result
    // matters because some file systems report a failed write only at close.
    outCloser.fd = -1;
    if (::close(out) != 0) Raise(errno, "cannot write", destFileName);
}

void QuibixIO::File::Move(const std::string& sourceFileName, const std::string& destFileName) {
    // Restricts the move to regular files, since rename alone would also accept a folder.
    if (!Exists(sourceFileName)) Raise(ENOENT, "cannot move missing file", sourceFileName);
    // rename replaces an existing destination file, and it fails with EXDEV when the two paths are
    // on different file systems.
    if (::rename(sourceFileName.c_str(), destFileName.c_str()) != 0) Raise(errno, "cannot move to", destFileName);
}

void QuibixIO::File::Replace(const std::string& sourceFileName, const std::string& destFileName,
                             const std::string& destBackupFileName) {
    if (!Exists(sourceFileName)) Raise(ENOENT, "cannot replace with missing file", sourceFileName);
    if (!Exists(destFileName)) Raise(ENOENT, "cannot replace missing file", destFileName);
    // The old file goes to the backup name first, since the next rename would otherwise overwrite
    // it. With an empty backup name this step is skipped and the old content is dropped.
    if (!destBackupFileName.empty() && ::rename(destFileName.c_str(), destBackupFileName.c_str()) != 0)
        Raise(errno, "cannot move to backup", destBackupFileName);
    if (::rename(sourceFileName.c_str(), destFileName.c_str()) != 0) Raise(errno, "cannot replace", destFileName);
}

void QuibixIO::File::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    // O_TRUNC empties an existing file at open, so its old content is gone before the first byte
    // is written.
    const int fd = OpenFd(path, O_WRONLY | O_CREAT | O_TRUNC);
    FdCloser closer{fd};
    if (!WriteAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size())) Raise(errno, "cannot write", path);
    closer.fd = -1;
    if (::close(fd) != 0) Raise(errno, "cannot write", path);
}

void QuibixIO::File::WriteAllText(const std::string& path, std::string_view text) {
    WriteAllBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

QuibixIO::Bytes QuibixIO::File::ReadAllBytes(const std::string& path) {
    const int fd = OpenFd(path, O_RDONLY);
    FdCloser closer{fd};
    Bytes out;
    struct stat st {};
    // The size is only a hint that saves reallocations. Reading goes on until end of file, so a
    // file that grows, or that reports size 0, is still read to its end.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    std::array<std::uint8_t, 65536> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise(errno, "cannot read", path);
        }
        if (n == 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
    return out;
}

std::string QuibixIO::File::ReadAllText(const std::string& path) { return DecodeText(ReadAllBytes(path)); }

std::unique_ptr<QuibixIO::FileStream> QuibixIO::File::OpenRead(const std::string& path) {
    return std::make_unique<FileStream>(path, FileMode::Open, FileAccess::Read, FileShare::Read);
}

std::unique_ptr<QuibixIO::FileStream> QuibixIO::File::OpenWrite(const std::string& path) {
    return std::make_unique<FileStream>(path, FileMode::Create, FileAccess::Write, FileShare::None);
}

std::chrono::system_clock::time_point QuibixIO::File::GetLastAccessTimeUtc(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) Raise(errno, "cannot read the times of", path);
    // Adds both parts at nanosecond precision; the cast below then drops what the system clock's
    // own tick cannot hold.
    const auto since = std::chrono::seconds(st.st_atim.tv_sec) + std::chrono::nanoseconds(st.st_atim.tv_nsec);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

// ---- Directory ---------------------------------------------------------------------------------

bool QuibixIO::Directory::Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates missing parents too, and returns quietly when the folder is already there.
void QuibixIO::Directory::CreateDirectory(const std::string& path) {
    if (path.empty()) Raise(ENOENT, "cannot create folder", path);
    if (Exists(path)) return;
    // Starts at 1 so that a leading slash never yields an empty part. For "/a/b" it makes "/a" at
    // position 2 and "/a/b" at position 4, where the end of the string counts as a separator.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        // EEXIST is accepted for parents that exist and for a folder another process makes at the
        // same moment.
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) Raise(errno, "cannot create folder", part);
    }
    // EEXIST also comes back when a plain file holds the name, so the final check makes sure a
    // folder is really there.
    if (!Exists(path)) Raise(ENOTDIR, "cannot create folder", path);
}

namespace {

// Entries directly in a folder, as full paths, each with whether it is a folder (symbolic links
// are not followed, so a link to a folder counts as a file).
std::vector<std::pair<std::string, bool>> ListFolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) Raise(errno, "cannot list folder", path);
    std::vector<std::pair<std::string, bool>> entries;
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    // readdir returns null both at the end and on failure, and only errno tells them apart, so it
    // is cleared first.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Without this a recursive delete would descend into the folder itself and its parent.
        if (name == "." || name == "..") continue;
        std::string full = prefix + std::string(name);
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0) continue;
        entries.emplace_back(std::move(full), S_ISDIR(st.st_mode));
    }
    // Saved before closedir, which may change errno.
    const int error = errno;
    ::closedir(dir);
    if (error != 0) Raise(error, "cannot list folder", path);
    // readdir gives no particular order; sorting by path makes listings repeatable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

void QuibixIO::Directory::Delete(const std::string& path, bool recursive) {
    struct stat st {};
    // lstat does not follow links, so a link to a folder is refused below with ENOTDIR and its
    // target is left alone.
    if (::lstat(path.c_str(), &st) != 0) Raise(errno, "cannot delete folder", path);
    if (!S_ISDIR(st.st_mode)) Raise(ENOTDIR, "cannot delete folder", path);
    if (recursive) {
        for (const auto& [entry, isFolder] : ListFolder(path)) {
            // Links inside the tree are listed as files, so they are unlinked themselves and the
            // delete never leaves the tree through them.
            if (isFolder)
                Delete(entry, true);
            else if (::unlink(entry.c_str()) != 0 && errno != ENOENT)
                Raise(errno, "cannot delete", entry);
        }
    }
    // rmdir removes only an empty folder, so without recursive a folder with content raises an
    // error and stays untouched.
    if (::rmdir(path.c_str()) != 0) Raise(errno, "cannot delete folder", path);
}

std::vector<std::string> QuibixIO::Directory::GetFiles(const std::string& path) {
    std::vector<std::string> out;
    for (auto& [entry, isFolder] : ListFolder(path))
        if (!isFolder) out.push_back(std::move(entry));
    return out;
}

std::vector<std::string> QuibixIO::Directory::GetDirectories(const std::string& path) {
    std::vector<std::string> out;
    for (auto& [entry, isFolder] : ListFolder(path))
        if (isFolder) out.push_back(std::move(entry));
    return out;
}

// ---- FileStream --------------------------------------------------------------------------------

// A read/write stream buffer on a descriptor. Writes are buffered in `out_`; reads in `in_`.
// Switching direction flushes the writes or gives back the unread input.
class QuibixIO::FileStream::Buffer : public std::streambuf {
public:
    Buffer(int fd, bool canRead, bool canWrite) : fd_(fd), canRead_(canRead), canWrite_(canWrite) {
        setg(in_.data(), in_.data(), in_.data());
        setp(nullptr, nullptr);
    }
    ~Buffer() override { CloseFd(); }

    int fd() const { return fd_; }
    int error() const { return error_; }

    // Errors stick: once one is recorded, this returns false even with nothing pending. After a
    // failed write the pending bytes are dropped, not retried.
    bool FlushWrites() {
        if (!pbase() || pptr() == pbase()) return error_ == 0;
        const bool ok = WriteAll(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
        if (!ok) error_ = errno;
        setp(out_.data(), out_.data() + out_.size());
        return ok && error_ == 0;
    }

    // Can be called again: a closed buffer just reports whether an error was ever recorded. The
    // flush has to come before the close, and the first error is the one kept.
    bool CloseFd() {
        if (fd_ < 0) return error_ == 0;
        const bool flushed = FlushWrites();
        const bool closed = ::close(fd_) == 0;
        if (!closed && error_ == 0) error_ = errno;
        fd_ = -1;
        return flushed && closed;
    }

protected:
    int_type overflow(int_type c) override {
        // Refuses when the stream is read-only or closed, or when the descriptor cannot be moved
        // back over input read ahead.
        if (!canWrite_ || fd_ < 0 || !GiveBackInput()) return traits_type::eof();
        if (!pbase()) setp(out_.data(), out_.data() + out_.size());
        else if (!FlushWrites()) return traits_type::eof();
        // Called with eof there is no character to store; the call then only makes room.
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n <= 0) return 0;  // an empty write may come with no buffer at all
        if (!canWrite_ || fd_ < 0 || !GiveBackInput()) return 0;
        if (!pbase()) setp(out_.data(), out_.data() + out_.size());
        if (n <= epptr() - pptr()) {
            std::memcpy(pptr(), s, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        // With 10000 bytes pending, 6384 are free: a write of 8000 flushes the 10000 and is then
        // buffered, while one of 20000 flushes and goes straight to the descriptor.
        if (!FlushWrites()) return 0;
        if (n < static_cast<std::streamsize>(out_.size())) {
            std::memcpy(pptr(), s, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        if (!WriteAll(fd_, s, static_cast<std::size_t>(n))) {
            error_ = errno;
            return 0;
        }
        return n;
    }

    int sync() override { return FlushWrites() ? 0 : -1; }

    int_type underflow() override {
        if (!canRead_ || fd_ < 0) return traits_type::eof();
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (!FlushWrites()) return traits_type::eof();
        // Removes the write area so that the next write cannot slip into it unseen and has to pass
        // GiveBackInput first.
        setp(nullptr, nullptr);
        for (;;) {
            const ssize_t n = ::read(fd_, in_.data(), in_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0) error_ = errno;
                // End of file and a read error both look like eof to the stream; only the error is
                // recorded in error_.
                setg(in_.data(), in_.data(), in_.data());
                return traits_type::eof();
            }
            setg(in_.data(), in_.data(), in_.data() + n);
            return traits_type::to_int_type(*gptr());
        }
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
        // Pending writes must land at the old position before the descriptor moves.
        if (fd_ < 0 || !FlushWrites()) return pos_type(off_type(-1));
        const off_type unread = egptr() - gptr();
        // The descriptor is ahead of the reader by the unread bytes. After reading 100 and
        // consuming 30, a seek of 0 from the current place becomes -70 and gives position 30,
        // which is also how tellg gets its answer.
        if (dir == std::ios_base::cur) off -= unread;
        const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
        const off_t result = ::lseek(fd_, static_cast<off_t>(off), whence);
        if (result < 0) return pos_type(off_type(-1));
        // Drops the read-ahead, which no longer matches the position. This happens only after
        // lseek succeeds, so a failed seek keeps the unread input.
        setg(in_.data(), in_.data(), in_.data());
        return pos_type(static_cast<off_type>(result));
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }

private:
    // Moves the descriptor back over input read ahead but not consumed, before a write.
    bool GiveBackInput() {
        // Input read ahead has already moved the descriptor, so without stepping back a write
        // would land past the place the reader had reached.
        const off_type unread = egptr() - gptr();
        if (unread > 0 && ::lseek(fd_, -static_cast<off_t>(unread), SEEK_CUR) < 0) {
            error_ = errno;
            return false;
        }
        setg(in_.data(), in_.data(), in_.data());
        return true;
    }

    int fd_;
    bool canRead_;
    bool canWrite_;
    // The first errno-style failure worth reporting, kept for FileStream to raise; 0 means none so
    // far.
    int error_ = 0;
    std::array<char, 16384> in_{};
    std::array<char, 16384> out_{};
};

QuibixIO::FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access, FileShare)
    : std::iostream(nullptr), path_(path) {
    int flags = access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
    switch (mode) {
        case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
        case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
        case FileMode::Open: break;
        case FileMode::OpenOrCreate: flags |= O_CREAT; break;
        case FileMode::Truncate: flags |= O_TRUNC; break;
        case FileMode::Append: flags |= O_CREAT | O_APPEND; break;
    }
    // Checked before opening, so a mode that truncates or creates anew never touches the file when
    // access is read-only.
    if (access == FileAccess::Read && mode != FileMode::Open && mode != FileMode::OpenOrCreate)
        Raise(EINVAL, "a read-only stream can only open", path);
    const int fd = OpenFd(path, flags);
    struct stat st {};
    // Opening a folder read-only succeeds on POSIX, so it has to be caught here. The descriptor is
    // closed by hand because no Buffer owns it yet.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        Raise(EISDIR, "cannot open a folder as a file", path);
    }
    buffer_ = std::make_unique<Buffer>(fd, access != FileAccess::Write, access != FileAccess::Read);
    // Attaching the buffer also clears the bad state that the null buffer left on the stream.
    rdbuf(buffer_.get());
}

QuibixIO::FileStream::~FileStream() {
    // The stream base outlives the buffer_ member, so it is detached first and keeps no pointer to
    // a freed buffer. Destroying the buffer flushes and closes without reporting errors; call
    // Close to see them.
    rdbuf(nullptr);
    buffer_.reset();
}

std::int64_t QuibixIO::FileStream::Length() {
    // Buffered bytes are not in the file yet, so they are flushed to be counted in the size. A
    // closed stream raises here.
    Flush();
    struct stat st {};
    if (!buffer_ || buffer_->fd() < 0 || ::fstat(buffer_->fd(), &st) != 0) Raise(errno ? errno : EBADF, "cannot stat", path_);
    return static_cast<std::int64_t>(st.st_size);
}

void QuibixIO::FileStream::Flush(bool toDisk) {
    if (!buffer_ || buffer_->fd() < 0) Raise(EBADF, "stream is closed", path_);
    // Works on the buffer directly and throws, rather than setting the stream's state bits. EIO
    // stands in when no errno was recorded.
    if (!buffer_->FlushWrites()) Raise(buffer_->error() ? buffer_->error() : EIO, "cannot write", path_);
    // Flushing only hands the bytes to the system; fsync waits until they are passed on to the
    // storage device.
    if (toDisk && ::fsync(buffer_->fd()) != 0) Raise(errno, "cannot flush to disk", path_);
}

void QuibixIO::FileStream::Close() {
    if (!buffer_) return;
    // The Buffer object stays in place with its descriptor at -1, so a later Flush or Length
    // raises EBADF and a second Close does not close anything again.
    const bool ok = buffer_->CloseFd();
    const int error = buffer_->error();
    if (!ok) Raise(error ? error : EIO, "cannot write", path_);
}

// ---- QuibixPath --------------------------------------------------------------------------------

std::string QuibixPath::Combine(std::initializer_list<std::string_view> paths) {
    std::string result;
    bool first = true;
    for (std::string_view part : paths) {
        if (first) {
            // The first part is taken unchanged, backslashes included; only later parts have
            // theirs turned into slashes.
            result = std::string(part);
            first = false;
            continue;
        }
        std::string p(part);
        std::replace(p.begin(), p.end(), '\\', '/');
        // A slash is added only when neither side has one. A later part with a leading slash is
        // appended, not taken as a new root: "a" and "/b" give "a/b", and "a/" with "/b" gives
        // "a//b". An empty last part leaves a trailing slash.
        if (!(result.ends_with('/') || p.starts_with('/'))) result += '/';
        result += p;
    }
    return result;
}

std::string QuibixPath::Combine(std::span<const std::string> paths) {
    std::string result;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i == 0) {
            result = paths[0];
            continue;
        }
        // The running result goes in as the first part, so it is not converted again and the
        // outcome matches a single call with all parts. The views into result stay valid, because
        // the new string is complete before it is assigned.
        result = Combine({std::string_view(result), std::string_view(paths[i])});
    }
    return result;
}
