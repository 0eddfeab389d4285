// Save-file engine. Sections: streams in memory, one file, rotation, background writes, whole
// files, asynchronous reads.
#include "foundation/persist.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <streambuf>

#include "foundation/quibix_io.h"
#include "platform/core/log.h"
#include "platform/crypto/crypto.h"
#include "platform/threads/semaphore.h"
#include "platform/threads/worker_pool.h"

namespace crypto = platform::crypto;

// ---- Key setting -------------------------------------------------------------------------------
// DEVELOPMENT KEY of the save files. A release build replaces these two constants; files written
// under one pair can be read only under the same pair. The key is never logged.
std::array<std::uint8_t, 32> Persist::maskedKey = {
    0xc5, 0xd1, 0x66, 0x36, 0xa9, 0x04, 0xc7, 0xfe, 0x59, 0xaf, 0x5e, 0xb5, 0x43, 0xa5, 0x95, 0xd8,
    0x58, 0x87, 0x2c, 0xb2, 0x62, 0x66, 0xd7, 0xbf, 0x89, 0x9b, 0x54, 0x06, 0x18, 0x86, 0x6a, 0x89};
// GetCryptoKey XORs this with maskedKey byte by byte, so changing either array alone changes the
// key and makes existing encrypted files unreadable.
std::array<std::uint8_t, 32> Persist::keyMask = {
    0x01, 0x49, 0x90, 0xfc, 0x70, 0x3c, 0xcf, 0xc3, 0xa0, 0x80, 0x22, 0x42, 0xc9, 0x31, 0xc3, 0xf4,
    0xaf, 0x04, 0x6c, 0x11, 0xcb, 0xdc, 0x1b, 0x06, 0x35, 0x0d, 0xf8, 0x4f, 0xd0, 0xc3, 0xef, 0x23};
// ------------------------------------------------------------------------------------------------

namespace {

// Length of the initialisation vector, one AES block. An encrypted image is this many vector bytes
// followed by the ciphertext: EncryptBytes builds that layout and LoadFromMemory splits it again.
constexpr std::size_t kVectorSize = 16;

// ---- Streams in memory -------------------------------------------------------------------------

// Reads a byte range without copying it; seekable.
class SpanInBuf : public std::streambuf {
public:
    // Only a view: the bytes must outlive the buffer. setg takes non-const pointers, hence the
    // cast; the whole range becomes the get area, so running off its end is simply end of file.
    explicit SpanInBuf(std::span<const std::uint8_t> bytes) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }

protected:
    // Positions count from the start of the span, and the end itself is a valid target. With 10
    // bytes, seeking -4 from the end gives 6, seeking 10 from the start gives end of file, and 11
    // is refused without moving the read position.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
        const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
        const off_type target = base + off;
        if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    // An absolute seekg arrives here rather than in seekoff, and the base class version always
    // fails, so it is forwarded.
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

// Collects written bytes in a vector.
class VectorOutBuf : public std::streambuf {
public:
    Persist::Bytes bytes;

protected:
    // No put area is ever set, so each single character written lands here. An eof argument stores
    // nothing, and not_eof turns it into another value because returning eof would report a
    // failure.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) bytes.push_back(static_cast<std::uint8_t>(c));
        return traits_type::not_eof(c);
    }
    // Takes block writes in one insert; the default would pass them through overflow one byte at a
    // time.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(s), reinterpret_cast<const std::uint8_t*>(s) + n);
        return n;
    }
};

// Runs the writer into memory; nullopt when it raised or left its stream failed.
std::optional<Persist::Bytes> Snapshot(const Persist::SaveDataHandler& saveData) {
    if (!saveData) return std::nullopt;
    try {
        VectorOutBuf buffer;
        std::ostream out(&buffer);
        saveData(out);
        out.flush();
        // A writer can fail without raising, by leaving the stream in a failed state; the
        // half-written bytes are dropped then too.
        if (!out) return std::nullopt;
        // `bytes` is a member of the local buffer, not a local itself, so without the move the
        // return would copy the whole payload.
        return std::move(buffer.bytes);
    } catch (...) {
        return std::nullopt;
    }
}

// Passes at most `limit` bytes of another buffer through; a reader that asks for a byte past them
// while the source has more marks the read as too long, and its stream ends there.
class BoundedInBuf : public std::streambuf {
public:
    // Borrows `source`, which must stay alive for as long as this buffer is read.
    BoundedInBuf(std::streambuf* source, std::size_t limit) : source_(source), limit_(limit) {}
    bool exceeded() const { return exceeded_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (!source_ || exceeded_) return traits_type::eof();
        // Filling the limit exactly is not an excess. With a limit of 100, a source of 100 bytes
        // gives eof at the peek and stays acceptable, while a 101st byte sets exceeded_. The peek
        // uses sgetc, so that extra byte is never handed to the reader.
        if (passed_ == limit_) {
            if (!traits_type::eq_int_type(source_->sgetc(), traits_type::eof())) exceeded_ = true;
            return traits_type::eof();
        }
        // Never asks the source for more than is still allowed: with a limit of 20000 the first
        // refill wants 16384 bytes and the second at most 3616.
        const std::size_t want = std::min(chunk_.size(), limit_ - passed_);
        const std::streamsize got = source_->sgetn(chunk_.data(), static_cast<std::streamsize>(want));
        if (got <= 0) return traits_type::eof();
        passed_ += static_cast<std::size_t>(got);
        setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    std::streambuf* source_;
    std::size_t limit_;
    std::size_t passed_ = 0;
    bool exceeded_ = false;
    std::array<char, 16384> chunk_{};
};

void LogTooLarge(const std::string& what, std::size_t maxBytes) {
    platform::Log("Persist: " + what + " is larger than the " + std::to_string(maxBytes) +
                  " bytes it may hold; refused as damaged.");
}

// An empty handler, an exception and a plain false all come out as false, so the load methods have
// one kind of failure to pass on.
bool CallReader(std::istream& in, const Persist::LoadDataHandler& loadData) {
    if (!loadData) return false;
    try {
        return loadData(in);
    } catch (...) {
        return false;
    }
}

// Shared by the byte and stream loaders. Plain input is read in place; encrypted input is
// decrypted in full before the reader sees any of it. A 48-byte image, for instance, splits into a
// 16-byte vector and 32 bytes of ciphertext.
bool LoadFromMemory(std::span<const std::uint8_t> bytes, const Persist::LoadDataHandler& loadData, bool encrypted) {
    if (!encrypted) {
        SpanInBuf buffer(bytes);
        std::istream in(&buffer);
        return CallReader(in, loadData);
    }
    // Must come before the split: asking a span for its first 16 bytes when it holds fewer is
    // undefined behaviour.
    if (bytes.size() < kVectorSize) return false;
    const auto key = Persist::GetCryptoKey();
    auto plain = crypto::Aes256CbcDecrypt(key, bytes.first(kVectorSize), bytes.subspan(kVectorSize));
    if (!plain) return false;
    // Views `plain`, which therefore has to stay in scope until the reader returns.
    SpanInBuf buffer(*plain);
    std::istream in(&buffer);
    return CallReader(in, loadData);
}

// ---- One file ----------------------------------------------------------------------------------

std::string FolderOf(const std::string& path) {
    // "saves/a.dat" gives "saves", "a.dat" has no slash and gives ".", and "/a.dat" gives "/",
    // where the plain substring would be empty.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes a folder's entries (the renames in it) to disk; best effort.
void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The callers come here after their rename has succeeded, so a folder that cannot be opened
    // does not turn the result into a failure.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes one file; answers why it failed, or nothing. With `toDisk` the file's bytes reach the
// device before it succeeds, so a rename that follows can never expose an empty or partial file
// after a power loss.
std::optional<std::string> WriteFile(const std::string& filePath, const Persist::SaveDataHandler& saveData,
                                     bool encrypted, bool toDisk) {
    try {
        QuibixIO::FileStream file(filePath, QuibixIO::FileMode::Create, QuibixIO::FileAccess::Write,
                                  QuibixIO::FileShare::None);
        // Plain data goes from the writer straight into the file. Encryption needs the complete
        // plaintext as one block, so there the writer runs into memory first and the file receives
        // a finished image.
        if (!encrypted) {
            if (!saveData) return "no writer";
            saveData(file);
        } else {
            auto plain = Snapshot(saveData);
            if (!plain) return "the writer failed";
            auto image = Persist::EncryptBytes(*plain);
            if (!image) return "the encryption failed";
            file.write(reinterpret_cast<const char*>(image->data()), static_cast<std::streamsize>(image->size()));
        }
        file.Flush(toDisk);  // raises with the cause when the bytes cannot be written
        // Catches a stream that was marked failed without raising, for example by the writer
        // itself.
        if (!file) return "cannot write '" + filePath + "'";
        // Closed here, inside the try, so that an exception from closing is answered as a reason
        // and the file is no longer open when a caller renames it.
        file.Close();
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return "cannot write '" + filePath + "'";
    }
}

// The returned writer holds a span, not a copy, so the bytes must live until it has run. The
// callers keep them in the worker's snapshot, in a held snapshot or in an argument for that long.
Persist::SaveDataHandler BytesWriter(std::span<const std::uint8_t> bytes) {
    return [bytes](std::ostream& out) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
    };
}

// ---- Rotation ----------------------------------------------------------------------------------

// Moves `tempPath` into `filePath`'s place, the replaced file becoming the backup; answers why it
// failed, or nothing.
std::optional<std::string> Rotate(const std::string& filePath, const std::string& tempPath,
                                  const std::string& backupPath) {
    try {
        // On a first save there is no current file to keep, so the temporary file is only moved in
        // and `backupPath` is left alone.
        if (QuibixIO::File::Exists(filePath))
            QuibixIO::File::Replace(tempPath, filePath, backupPath);
        else
            QuibixIO::File::Move(tempPath, filePath);
        // The rename is an entry in the folder, not part of the file's bytes, so flushing the file
        // beforehand does not make the rename durable.
        SyncFolderOf(filePath);
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return "cannot move '" + tempPath + "' into place";
    }
}

// ---- Write failures ----------------------------------------------------------------------------

struct Failures {
    // Needed because outcomes are recorded both on pool workers and on the thread of a synchronous
    // save, while LastWriteFailure reads them.
    std::mutex mutex;
    std::map<std::string, std::string> byPath;  // current-file path -> reason of its newest write
};

Failures& TheFailures() {
    static Failures failures;
    return failures;
}

// Keeps the outcome of a rotating save; the first failure of a streak logs one line.
void RecordWrite(const std::string& filePath, const std::optional<std::string>& failure) {
    Failures& f = TheFailures();
    std::lock_guard lock(f.mutex);
    if (!failure) {
        // Success ends the streak. If saves 3, 4 and 5 fail, 6 succeeds and 7 fails, log lines
        // appear for 3 and 7 only.
        f.byPath.erase(filePath);
        return;
    }
    // Has to be looked up before the assignment below, which creates the entry.
    const bool first = f.byPath.find(filePath) == f.byPath.end();
    f.byPath[filePath] = *failure;
    if (first)
        platform::Log("Persist: cannot save " + filePath + " in the folder " + FolderOf(filePath) + ": " + *failure +
                      "; the disk keeps the previous save, and the next save tries again.");
}

// The new data is written completely to `tempPath` before the current file is touched. If the
// write fails, Rotate is skipped and the current file and its backup stay as they were. The
// outcome is recorded either way, which is how a background save reports a failure after its
// caller has moved on.
bool SaveWithBackupNow(const std::string& filePath, const std::string& tempPath, const std::string& backupPath,
                       const Persist::SaveDataHandler& saveData, bool encrypted) {
    auto failure = WriteFile(tempPath, saveData, encrypted, /*toDisk=*/true);
    if (!failure) failure = Rotate(filePath, tempPath, backupPath);
    RecordWrite(filePath, failure);
    return !failure;
}

// ---- Background writes -------------------------------------------------------------------------

struct HeldSnapshot {
    std::string tempPath;
    std::string backupPath;
    Persist::Bytes bytes;
    bool encrypted = false;
};

// Per path there is at most one write in flight and one snapshot waiting behind it. This keeps two
// background writes from using the same temporary file at once and bounds the memory held, however
// often a path is saved.
struct PathState {
    bool inFlight = false;
    // Tells a late hand-back from the write that now owns the path; ids come from one counter and
    // are not reused per path.
    std::uint64_t writeId = 0;
    std::shared_ptr<platform::Semaphore> finished;  // released by the worker when the file work is done
    std::optional<HeldSnapshot> heldBack;
};

// `mutex` guards `paths` and `nextWriteId`. The two pointers are atomic instead because
// asynchronous reads fetch them without taking the mutex.
struct Background {
    std::mutex mutex;
    std::map<std::string, PathState> paths;
    std::uint64_t nextWriteId = 0;
    std::atomic<platform::WorkerPool*> pool{nullptr};
    std::atomic<Waiters*> waiters{nullptr};
};

Background& TheBackground() {
    static Background background;
    return background;
}

platform::WorkerPool& Pool() {
    platform::WorkerPool* pool = TheBackground().pool.load();
    return pool ? *pool : platform::WorkerPool::Shared();
}

Waiters& MainWaiters() {
    Waiters* waiters = TheBackground().waiters.load();
    return waiters ? *waiters : Waiters::Main();
}

void OnWriteFinished(const std::string& filePath, std::uint64_t writeId);

// Queues the write of `snapshot`; the caller holds the mutex. False when the pool refused it.
bool StartWrite(Background& bg, const std::string& filePath, PathState& state, HeldSnapshot snapshot) {
    const std::uint64_t id = ++bg.nextWriteId;
    auto finished = std::make_shared<platform::Semaphore>(0, 1);
    WaiterHandle waiter;
    // Created before the work is submitted, since the work captures the handle it must release at
    // the end.
    auto handBack = MainWaiters().CreateWaiter([filePath, id] { OnWriteFinished(filePath, id); }, &waiter);
    auto work = [filePath, snapshot = std::move(snapshot), finished, handBack] {
        SaveWithBackupNow(filePath, snapshot.tempPath, snapshot.backupPath, BytesWriter(snapshot.bytes),
                          snapshot.encrypted);
        // Released before the hand-back and independent of it. A main thread blocked in
        // TakeOverFromBackground cannot run waiter callbacks, so waiting for the callback there
        // would never end.
        finished->Release();
        Waiters::ReleaseWaiter(handBack);
    };
    if (!Pool().Submit(std::move(work))) {
        // The work will not run, so nothing would release this waiter; it is stopped instead.
        waiter.Stop();
        return false;
    }
    // The worker may already have finished by now. That is harmless to the bookkeeping because the
    // caller still holds the mutex: OnWriteFinished and a takeover can look at the entry only
    // after these fields are set.
    state.inFlight = true;
    state.writeId = id;
    state.finished = std::move(finished);
    return true;
}

// Main thread, through the waiter: the write `writeId` is done; start the held-back one, if any.
void OnWriteFinished(const std::string& filePath, std::uint64_t writeId) {
    Background& bg = TheBackground();
    std::lock_guard lock(bg.mutex);
    auto it = bg.paths.find(filePath);
    // Suppose write 7 was taken over by a synchronous save and a later save then started write 8.
    // The hand-back of 7 still arrives, finds id 8 and must not clear it.
    if (it == bg.paths.end() || !it->second.inFlight || it->second.writeId != writeId) return;  // taken over
    PathState& state = it->second;
    state.inFlight = false;
    state.finished.reset();
    if (state.heldBack) {
        HeldSnapshot next = std::move(*state.heldBack);
        state.heldBack.reset();
        if (StartWrite(bg, filePath, state, std::move(next))) return;
    }
    // Idle paths are removed rather than kept, because FinishPendingWrites takes an empty map to
    // mean that nothing is left to do.
    bg.paths.erase(it);
}

// Waits for the in-flight write of `filePath`, if any, and takes the path over from the
// background: answers the held-back snapshot, which the caller writes or drops.
std::optional<HeldSnapshot> TakeOverFromBackground(const std::string& filePath) {
    Background& bg = TheBackground();
    std::unique_lock lock(bg.mutex);
    auto it = bg.paths.find(filePath);
    if (it == bg.paths.end()) return std::nullopt;
    if (it->second.inFlight && it->second.finished) {
        // A copy of the shared pointer, so the semaphore survives if the entry is erased while
        // this thread waits.
        auto finished = it->second.finished;
        const std::uint64_t id = it->second.writeId;
        // Waiting with the mutex held would block OnWriteFinished and saves to every other path
        // for the length of the file work.
        lock.unlock();
        finished->Wait();
        lock.lock();
        // The map may have changed while unlocked, so the old iterator is not reused. A missing
        // entry or another id means the hand-back or another caller got there first, and there is
        // nothing to take.
        it = bg.paths.find(filePath);
        if (it == bg.paths.end() || it->second.writeId != id) return std::nullopt;
    }
    // Moved out first, as erasing the entry destroys its snapshot.
    std::optional<HeldSnapshot> held = std::move(it->second.heldBack);
    bg.paths.erase(it);  // the pending hand-back finds no entry and does nothing
    return held;
}

// ---- Asynchronous reads ------------------------------------------------------------------------

template <typename Result>
WaiterHandle RunAsync(std::function<std::optional<Result>()> read, std::function<void(std::optional<Result>)> callback) {
    // A slot shared by both sides: the worker fills it before releasing the waiter, and the
    // callback empties it afterwards, so the two never touch it at the same time and it needs no
    // lock.
    auto result = std::make_shared<std::optional<Result>>();
    WaiterHandle handle;
    auto semaphore = MainWaiters().CreateWaiter(
        [result, callback = std::move(callback)] {
            if (callback) callback(std::move(*result));
        },
        &handle);
    auto work = [result, semaphore, read = std::move(read)] {
        try {
            *result = read();
        } catch (...) {
            // A read that raises is answered like one that found nothing, and the waiter is still
            // released, so the callback is not left waiting.
            result->reset();
        }
        Waiters::ReleaseWaiter(semaphore);
    };
    if (!Pool().Submit(std::move(work))) Waiters::ReleaseWaiter(semaphore);  // answers null next frame
    return handle;
}

std::optional<Persist::Bytes> ReadRange(const std::string& filePath, std::int32_t offset, std::int32_t length) {
    if (offset < 0 || length < 0) return std::nullopt;
    try {
        auto file = QuibixIO::File::OpenRead(filePath);
        const std::int64_t fileLength = file->Length();
        const std::int64_t available = fileLength - offset;
        if (available < 0) return std::nullopt;
        // A length of 0 means up to the end, and a longer range is cut there. For a 100-byte file,
        // offset 90 with length 50 gives 10 bytes, offset 100 gives none, and offset 101 was
        // already refused above.
        const std::int64_t count = (length == 0 || length > available) ? available : length;
        // Checked before the buffer is allocated, so an oversized range costs no memory.
        if (static_cast<std::uint64_t>(count) > Persist::kMaxReadBytes) {
            LogTooLarge("the range asked of " + filePath, Persist::kMaxReadBytes);
            return std::nullopt;
        }
        Persist::Bytes buffer(static_cast<std::size_t>(count));
        if (offset > 0) {
            file->seekg(offset);
            if (!*file) return std::nullopt;
        }
        std::size_t filled = 0;
        while (filled < buffer.size()) {
            file->read(reinterpret_cast<char*>(buffer.data() + filled), static_cast<std::streamsize>(buffer.size() - filled));
            const std::streamsize got = file->gcount();
            if (got <= 0) break;
            filled += static_cast<std::size_t>(got);
            if (!*file) break;
        }
        return buffer;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// ---- One file ----------------------------------------------------------------------------------

bool Persist::SaveDataToPath(const std::string& filePath, const SaveDataHandler& saveData, bool encrypted) {
    // WriteFile answers a reason on failure and nothing on success, hence the negation. Without
    // `toDisk` the bytes are not forced to the device, and the target is written directly, with no
    // temporary file or backup.
    return !WriteFile(filePath, saveData, encrypted, /*toDisk=*/false);
}

bool Persist::LoadDataFromPath(const std::string& filePath, const LoadDataHandler& loadData, bool encrypted,
                               std::size_t maxBytes) {
    try {
        if (!QuibixIO::File::Exists(filePath)) return false;
        auto file = QuibixIO::File::OpenRead(filePath);
        const std::int64_t size = file->Length();
        // Refuses by length before anything is read. For an encrypted file the limit therefore
        // counts the stored image, vector included, not the plaintext.
        if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) {
            LogTooLarge(filePath, maxBytes);
            return false;
        }
        // The limit is passed on and enforced again while reading, which covers a file that grows
        // after its length was taken.
        return LoadDataFromStream(std::move(file), loadData, encrypted, maxBytes);
    } catch (...) {
        return false;
    }
}

bool Persist::LoadDataFromStream(std::unique_ptr<std::istream> stream, const LoadDataHandler& loadData,
                                 bool encrypted, std::size_t maxBytes) {
    if (!stream) return false;
    try {
        if (!encrypted) {
            BoundedInBuf bounded(stream->rdbuf(), maxBytes);
            std::istream in(&bounded);
            const bool ok = CallReader(in, loadData);
            // Overrides the reader's own answer: it may have accepted the data up to the cut as
            // complete. By then it has already consumed those bytes, so a handler should not treat
            // its input as final until the load answers true.
            if (bounded.exceeded()) {
                LogTooLarge("a stream", maxBytes);
                return false;
            }
            return ok;
        }
        Bytes image;
        char chunk[16384];
        // read() fails on a short last block although it delivered bytes, so gcount() decides as
        // well. A 20000-byte stream comes as 16384 bytes, then 3616 with the stream failed, which
        // ends the loop after they are added.
        while (stream->read(chunk, sizeof chunk) || stream->gcount() > 0) {
            // Tested before the insert, so `image` never grows past the limit.
            if (image.size() + static_cast<std::size_t>(stream->gcount()) > maxBytes) {
                LogTooLarge("an encrypted stream", maxBytes);
                return false;
            }
            image.insert(image.end(), chunk, chunk + stream->gcount());
            if (!*stream) break;
        }
        // Reaching the end sets only eof and fail; bad means a real read error, after which the
        // image may be incomplete.
        if (stream->bad()) return false;
        stream.reset();  // close before the reader runs
        return LoadFromMemory(image, loadData, true);
    } catch (...) {
        return false;
    }
}

bool Persist::LoadDataFromBytes(std::span<const std::uint8_t> bytes, const LoadDataHandler& loadData, bool encrypted) {
    try {
        return LoadFromMemory(bytes, loadData, encrypted);
    } catch (...) {
        return false;
    }
}

std::optional<Persist::Bytes> Persist::EncryptBytes(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, kVectorSize> vector{};
    // Each image gets a fresh vector, so equal contents do not produce equal files. If no random
    // bytes can be had, nothing is encrypted rather than using the zero-filled array.
    if (!crypto::RandomBytes(vector)) return std::nullopt;
    const auto key = GetCryptoKey();
    auto cipher = crypto::Aes256CbcEncrypt(key, vector, bytes);
    if (!cipher) return std::nullopt;
    Bytes image(vector.begin(), vector.end());
    image.insert(image.end(), cipher->begin(), cipher->end());
    return image;
}

std::array<std::uint8_t, 32> Persist::GetCryptoKey() {
    std::array<std::uint8_t, 32> key{};
    // Worked out on every call from the two arrays; no unmasked copy is kept between calls.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = maskedKey[i] ^ keyMask[i];
    return key;
}

// ---- Rotation ----------------------------------------------------------------------------------

bool Persist::SaveDataWithBackupSync(const std::string& filePath, const std::string& tempPath,
                                     const std::string& backupPath, const SaveDataHandler& saveData, bool encrypted) {
    // Blocks until a background write of the same path is done; otherwise both could write the
    // temporary file at once, or the older data could land last.
    TakeOverFromBackground(filePath);  // any held-back snapshot is older than this save
    return SaveWithBackupNow(filePath, tempPath, backupPath, saveData, encrypted);
}

bool Persist::SaveDataWithBackup(const std::string& filePath, const std::string& tempPath,
                                 const std::string& backupPath, const SaveDataHandler& saveData, bool encrypted) {
    // The writer runs here, on the calling thread, so it may read live state that the worker must
    // not touch. A true answer means the save was queued; whether it reached the disk shows later
    // in LastWriteFailure.
    auto bytes = Snapshot(saveData);
    if (!bytes) return false;
    return SaveDataWithBackup(filePath, tempPath, backupPath, std::move(*bytes), encrypted);
}

bool Persist::SaveDataWithBackup(const std::string& filePath, const std::string& tempPath,
                                 const std::string& backupPath, Bytes bytes, bool encrypted) {
    try {
        Background& bg = TheBackground();
        std::lock_guard lock(bg.mutex);
        PathState& state = bg.paths[filePath];
        HeldSnapshot snapshot{tempPath, backupPath, std::move(bytes), encrypted};
        if (state.inFlight) {
            // If A is being written while B and then C are saved, B waits, C replaces it, and the
            // disk gets A followed by C.
            state.heldBack = std::move(snapshot);  // an older held-back snapshot is never written
            return true;
        }
        if (StartWrite(bg, filePath, state, std::move(snapshot))) return true;
        bg.paths.erase(filePath);
        return false;
    } catch (...) {
        return false;
    }
}

bool Persist::LoadDataOrBackup(const std::string& filePath, const std::string& tempPath,
                               const std::string& backupPath, const LoadDataHandler& loadData, bool encrypted,
                               std::size_t maxBytes) {
    // The temporary file comes before the backup because it is left over when a save was written
    // but not rotated, and is then the newest data. `loadData` can run up to three times in one
    // call, so it must cope with starting again after a failed attempt.
    if (LoadDataFromPath(filePath, loadData, encrypted, maxBytes)) return true;
    if (LoadDataFromPath(tempPath, loadData, encrypted, maxBytes)) {
        // The data was read and is valid: a failed promotion still answers true, and the
        // temporary file stays where it is for the next load.
        Rotate(filePath, tempPath, backupPath);
        return true;
    }
    return LoadDataFromPath(backupPath, loadData, encrypted, maxBytes);
}

std::optional<std::string> Persist::LastWriteFailure(const std::string& filePath) {
    Failures& f = TheFailures();
    std::lock_guard lock(f.mutex);
    auto it = f.byPath.find(filePath);
    // No entry covers both a path whose newest write succeeded and one that was never saved with
    // rotation in this process.
    if (it == f.byPath.end()) return std::nullopt;
    return it->second;
}

bool Persist::KeepAside(const std::string& filePath) {
    const std::string aside = filePath + ".bad";
    // On success `filePath` no longer exists, so the next rotating save takes the first-save
    // branch and leaves the backup alone. An earlier ".bad" file of the same name is replaced.
    if (::rename(filePath.c_str(), aside.c_str()) != 0) return false;
    SyncFolderOf(filePath);
    platform::Log("Persist: " + filePath + " could not be read; kept as " + aside + ".");
    return true;
}

// ---- Background work ---------------------------------------------------------------------------

void Persist::FinishPendingWrites() {
    for (;;) {
        std::string filePath;
        {
            Background& bg = TheBackground();
            std::lock_guard lock(bg.mutex);
            if (bg.paths.empty()) return;
            // Copied, since the takeover erases the entry that owns the key. The lock ends with
            // this block because TakeOverFromBackground locks the same non-recursive mutex.
            filePath = bg.paths.begin()->first;
        }
        // With nothing held back, the wait inside the takeover was all this path needed; otherwise
        // the newest snapshot is written on the calling thread.
        if (auto held = TakeOverFromBackground(filePath))
            SaveWithBackupNow(filePath, held->tempPath, held->backupPath, BytesWriter(held->bytes), held->encrypted);
    }
}

bool Persist::IsWriteInFlight(const std::string& filePath) {
    Background& bg = TheBackground();
    std::lock_guard lock(bg.mutex);
    auto it = bg.paths.find(filePath);
    // Stays true for a while after the file work is done, until the hand-back or a takeover clears
    // the entry.
    return it != bg.paths.end() && it->second.inFlight;
}

// The pool is borrowed and must outlive its use here; null goes back to the shared one. Work
// already queued stays where it was submitted.
void Persist::UseWorkerPool(platform::WorkerPool* pool) { TheBackground().pool = pool; }

void Persist::UseWaiters(Waiters* waiters) { TheBackground().waiters = waiters; }

// ---- Whole files -------------------------------------------------------------------------------

std::optional<Persist::Bytes> Persist::ReadAllBytes(const std::string& filePath, bool encrypted, std::size_t maxBytes) {
    Bytes payload;
    const bool ok = LoadDataFromPath(
        filePath,
        [&payload](std::istream& in) {
            payload.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return !in.bad();
        },
        encrypted, maxBytes);
    // A failed load may have filled `payload` partly, for instance up to the size limit, so it is
    // dropped rather than returned.
    if (!ok) return std::nullopt;
    return payload;
}

bool Persist::WriteAllBytes(const std::string& filePath, std::span<const std::uint8_t> bytes, bool encrypted) {
    return SaveDataToPath(filePath, BytesWriter(bytes), encrypted);
}

std::optional<std::string> Persist::ReadAllText(const std::string& filePath, bool encrypted, std::size_t maxBytes) {
    auto bytes = ReadAllBytes(filePath, encrypted, maxBytes);
    if (!bytes) return std::nullopt;
    return QuibixIO::DecodeText(*bytes);
}

bool Persist::WriteAllText(const std::string& filePath, std::string_view text, bool encrypted) {
    return WriteAllBytes(filePath, crypto::AsBytes(text), encrypted);
}

// ---- Asynchronous reads ------------------------------------------------------------------------

WaiterHandle Persist::ReadAllBytesAsync(const std::string& filePath, std::function<void(std::optional<Bytes>)> callback,
                                        bool encrypted, std::size_t maxBytes) {
    // The path is captured by value because the read runs on a worker after this call has
    // returned.
    return RunAsync<Bytes>([filePath, encrypted, maxBytes] { return ReadAllBytes(filePath, encrypted, maxBytes); },
                           std::move(callback));
}

WaiterHandle Persist::ReadAllTextAsync(const std::string& filePath,
                                       std::function<void(std::optional<std::string>)> callback, bool encrypted,
                                       std::size_t maxBytes) {
    return RunAsync<std::string>([filePath, encrypted, maxBytes] { return ReadAllText(filePath, encrypted, maxBytes); },
                                 std::move(callback));
}

WaiterHandle Persist::ReadByteRangeAsync(const std::string& filePath, std::int32_t offset, std::int32_t length,
                                         std::function<void(std::optional<Bytes>)> callback) {
    // Ranges are raw file bytes with no decryption step, so a range of an encrypted file is a
    // piece of its stored image.
    return RunAsync<Bytes>([filePath, offset, length] { return ReadRange(filePath, offset, length); },
                           std::move(callback));
}
