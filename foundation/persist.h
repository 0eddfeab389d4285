// Save-file engine: writes and reads files through caller callbacks, optionally encrypted
// (16-byte random vector, then AES-256-CBC with PKCS#7), keeps a crash-safe rotation of three
// files (".tmp" written and flushed to disk, then rotated into ".dat" with the old ".dat" kept as
// ".old"), and runs background writes and asynchronous reads on the shared worker pool, handing
// results back to the main thread through the application object's waiters.
// Every operation reports failure as a result (false or nullopt); none raises. Every read has a
// size bound: a file larger than it is refused like a damaged one, before anything is read.
// A rotating save that fails logs once, with the folder and the reason, until one succeeds again;
// LastWriteFailure tells a caller whether the newest write of its file reached the disk.
// Depends on foundation/quibix_io, foundation/waiters, platform/crypto and platform/threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/waiters.h"

namespace platform {
class WorkerPool;
}

class Persist {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Writes the whole payload into the stream; raising an error aborts the write.
    using SaveDataHandler = std::function<void(std::ostream&)>;
    // Reads the payload; answers true when it was valid. False or a raised error fails the read.
    using LoadDataHandler = std::function<bool(std::istream&)>;

    // The bound of a read that names none: the HTTP body cap, so any cached download fits.
    static constexpr std::size_t kMaxReadBytes = 256u * 1024u * 1024u;

    // ---- One file
    // True when the file was written completely. On failure a partly written file stays.
    static bool SaveDataToPath(const std::string& filePath, const SaveDataHandler& saveData, bool encrypted);
    // True when the file exists, was opened and `loadData` answered true.
    // A file larger than `maxBytes` is refused (one log line) without being read.
    static bool LoadDataFromPath(const std::string& filePath, const LoadDataHandler& loadData, bool encrypted,
                                 std::size_t maxBytes = kMaxReadBytes);
    // Reads from `stream` (then closes it by destroying it). A reader that reads past `maxBytes`
    // bytes of a longer stream fails the read, whatever it answered; an encrypted stream longer
    // than `maxBytes` is refused before it is decrypted.
    static bool LoadDataFromStream(std::unique_ptr<std::istream> stream, const LoadDataHandler& loadData,
                                   bool encrypted, std::size_t maxBytes = kMaxReadBytes);
    // The bytes read as if they were a file.
    static bool LoadDataFromBytes(std::span<const std::uint8_t> bytes, const LoadDataHandler& loadData, bool encrypted);

    // ---- Rotation of file, temp and backup (base + ".dat", ".tmp", ".old")
    // Writes the temporary file, flushes it to disk, then rotates it into place. Called on the main
    // thread while a background write of the same file is in flight, it first waits for that write
    // and drops the file's held-back snapshot (this save is newer).
    static bool SaveDataWithBackupSync(const std::string& filePath, const std::string& tempPath,
                                       const std::string& backupPath, const SaveDataHandler& saveData, bool encrypted);
    // Main thread. Takes a snapshot at once (calling `saveData` into memory) and writes it in the
    // background; one write per file is in flight, and while it is, only the newest snapshot is
    // held back and written after it. True when the snapshot was taken and accepted.
    static bool SaveDataWithBackup(const std::string& filePath, const std::string& tempPath,
                                   const std::string& backupPath, const SaveDataHandler& saveData, bool encrypted);
    static bool SaveDataWithBackup(const std::string& filePath, const std::string& tempPath,
                                   const std::string& backupPath, Bytes bytes, bool encrypted);
    // Tries the file, then the temporary file (promoted into place when it loads), then the backup
    // (left where it is). The same `loadData` runs for every attempt, so it must let a later
    // attempt overwrite what an earlier, failed one read; LoadRecordOrBackup does that for you.
    static bool LoadDataOrBackup(const std::string& filePath, const std::string& tempPath,
                                 const std::string& backupPath, const LoadDataHandler& loadData, bool encrypted,
                                 std::size_t maxBytes = kMaxReadBytes);
    // LoadDataOrBackup where every attempt reads into a fresh, value-initialised record; answers the
    // record of the attempt that loaded.
    template <typename Record>
    static std::optional<Record> LoadRecordOrBackup(const std::string& filePath, const std::string& tempPath,
                                                    const std::string& backupPath,
                                                    const std::function<bool(std::istream&, Record&)>& read,
                                                    bool encrypted, std::size_t maxBytes = kMaxReadBytes) {
        std::optional<Record> loaded;
        const bool ok = LoadDataOrBackup(filePath, tempPath, backupPath,
                                         [&](std::istream& in) {
                                             Record attempt{};
                                             if (!read(in, attempt)) return false;
                                             loaded = std::move(attempt);
                                             return true;
                                         },
                                         encrypted, maxBytes);
        if (!ok) return std::nullopt;
        return loaded;
    }

    // ---- Whole files
    // The encrypted file image (vector then ciphertext) of the bytes.
    static std::optional<Bytes> EncryptBytes(std::span<const std::uint8_t> bytes);
    static std::optional<Bytes> ReadAllBytes(const std::string& filePath, bool encrypted,
                                             std::size_t maxBytes = kMaxReadBytes);
    static bool WriteAllBytes(const std::string& filePath, std::span<const std::uint8_t> bytes, bool encrypted);
    // UTF-8 unless a byte-order mark names another Unicode encoding (the mark is dropped).
    static std::optional<std::string> ReadAllText(const std::string& filePath, bool encrypted,
                                                  std::size_t maxBytes = kMaxReadBytes);
    // UTF-8 without a byte-order mark.
    static bool WriteAllText(const std::string& filePath, std::string_view text, bool encrypted);

    // ---- Asynchronous reads (main thread); the callback runs on the main thread in the first
    // Poll of the waiters after the read finished. The handle runs until the callback has run.
    static WaiterHandle ReadAllBytesAsync(const std::string& filePath,
                                          std::function<void(std::optional<Bytes>)> callback, bool encrypted,
                                          std::size_t maxBytes = kMaxReadBytes);
    static WaiterHandle ReadAllTextAsync(const std::string& filePath,
                                         std::function<void(std::optional<std::string>)> callback, bool encrypted,
                                         std::size_t maxBytes = kMaxReadBytes);
    // Raw bytes from `offset`: `length` of them, or to the end of the file when `length` is 0 or
    // the file ends sooner; never decrypts. Null for a missing file, a negative argument, an
    // offset past the end or a range longer than kMaxReadBytes.
    static WaiterHandle ReadByteRangeAsync(const std::string& filePath, std::int32_t offset, std::int32_t length,
                                           std::function<void(std::optional<Bytes>)> callback);

    // ---- Key
    // The 32-byte key: maskedKey xor keyMask.
    static std::array<std::uint8_t, 32> GetCryptoKey();
    // The key setting (see persist.cpp for its development default). Never logged.
    static std::array<std::uint8_t, 32> maskedKey;
    static std::array<std::uint8_t, 32> keyMask;

    // ---- Write failures
    // The reason the newest rotating save of `filePath` (synchronous or background) did not reach
    // the disk, naming the file and the cause; none after a save that succeeded or before any.
    static std::optional<std::string> LastWriteFailure(const std::string& filePath);
    // Moves an unreadable `filePath` aside to `filePath` + ".bad" (an older one is replaced), so
    // that later saves cannot rotate it away; one log line. False when nothing was moved.
    static bool KeepAside(const std::string& filePath);

    // ---- Background work
    // Blocks until every background write has finished and writes every held-back snapshot at
    // once; call before the process quits (main thread).
    static void FinishPendingWrites();
    // True while a background write of `filePath` is in flight (until its completion was handed
    // back to the main thread).
    static bool IsWriteInFlight(const std::string& filePath);
    // Redirects the background work (tests); nullptr restores the shared pool / Waiters::Main().
    static void UseWorkerPool(platform::WorkerPool* pool);
    static void UseWaiters(Waiters* waiters);
};
