/*
 * Tests how Persist saves and loads files, plain and encrypted, including rotation through a
 * temporary and a backup file, background work, size bounds and failure reports. Records carry a
 * counter and a digest, so a load shows both which save it got and whether the bytes are whole.
 * The fixture lends Persist a one-thread pool and a set of waiters. Pool jobs run by themselves,
 * but their completions reach Persist and the callbacks through Frame, so tests usually wait for
 * the pool to be idle and then call Frame. One test forks a child and kills it in the middle of
 * saving.
 */
#include "foundation/persist.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "foundation/quibix_io.h"
#include "platform/core/log.h"
#include "platform/crypto/crypto.h"
#include "platform/threads/semaphore.h"
#include "platform/threads/worker_pool.h"
#include "temp_folder.h"

using File = QuibixIO::File;
using Bytes = Persist::Bytes;

namespace {

// A test record: a counter and filler, followed by the SHA-256 of both, so a reader can tell a
// complete record from a damaged one.
struct Record {
    std::uint64_t counter = 0;
    std::string filler;
};

// The layout is 8 counter bytes in the machine's own order, the filler, then 32 digest bytes.
// MakeRecord(3) has 23 filler bytes and so encodes to 8 + 23 + 32 = 63 bytes.
Bytes Encode(const Record& r) {
    Bytes out(8);
    std::memcpy(out.data(), &r.counter, 8);
    out.insert(out.end(), r.filler.begin(), r.filler.end());
    const auto digest = platform::crypto::Sha256(out);
    out.insert(out.end(), digest.begin(), digest.end());
    return out;
}

// The record is encoded when the writer is created and the lambda owns the bytes, so the writer
// stays valid after r is gone and can run on another thread.
Persist::SaveDataHandler Writer(const Record& r) {
    return [bytes = Encode(r)](std::ostream& out) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
}

bool ReadRecord(std::istream& in, Record& r) {
    const Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 8 counter bytes and 32 digest bytes are the least a record can have, with an empty filler.
    // The check also keeps the size subtraction below from wrapping around.
    if (all.size() < 40) return false;
    const std::span<const std::uint8_t> body(all.data(), all.size() - 32);
    const auto digest = platform::crypto::Sha256(body);
    // The output record is filled only after the digest matches, so a refused input leaves r as it
    // was.
    if (!std::equal(digest.begin(), digest.end(), all.end() - 32)) return false;
    std::memcpy(&r.counter, all.data(), 8);
    r.filler.assign(all.begin() + 8, all.end() - 32);
    return true;
}

// Length and letter both follow from the counter, so a loaded filler can be checked against the
// counter alone. Counter 3 gives 23 times 'd', counter 45 gives 65 times 't'.
Record MakeRecord(std::uint64_t counter) { return {counter, std::string(20 + counter % 50, char('a' + counter % 26))}; }

// The counter of the record in `path`, or 0 when it does not load.
std::uint64_t CounterIn(const std::string& path, bool encrypted) {
    Record r;
    const bool ok = Persist::LoadDataFromPath(path, [&](std::istream& in) { return ReadRecord(in, r); }, encrypted);
    // Zero doubles as the mark for failure, which is why the records written here have counters
    // from 1 up.
    return ok ? r.counter : 0;
}

class PersistTest : public ::testing::Test {
protected:
    void SetUp() override {
        Persist::UseWorkerPool(&pool_);
        Persist::UseWaiters(&waiters_);
        dat_ = dir_ / "save.dat";
        tmp_ = dir_ / "save.tmp";
        old_ = dir_ / "save.old";
    }
    void TearDown() override {
        // The order matters: held-back snapshots still need the pool to be written, and remaining
        // jobs have to end before the pointers are cleared. Clearing them keeps Persist from
        // pointing at members that are destroyed right after.
        Persist::FinishPendingWrites();
        pool_.WaitForIdle();
        Persist::UseWorkerPool(nullptr);
        Persist::UseWaiters(nullptr);
    }

    std::optional<Record> Load(bool encrypted) {
        return Persist::LoadRecordOrBackup<Record>(dat_, tmp_, old_, ReadRecord, encrypted);
    }
    void Write(const std::string& path, std::uint64_t counter, bool encrypted) {
        // A failed ASSERT returns from this helper only; the calling test records the failure and
        // carries on.
        ASSERT_TRUE(Persist::SaveDataToPath(path, Writer(MakeRecord(counter)), encrypted));
    }
    // A frame: the waiters hand finished background work back.
    void Frame() { waiters_.Poll(); }

    TempFolder dir_;
    // With one worker, jobs run one after another, so a job waiting on a semaphore holds back all
    // that are submitted after it. Being declared after dir_, the pool is destroyed before the
    // folder it writes into.
    platform::WorkerPool pool_{1};
    Waiters waiters_;
    std::string dat_, tmp_, old_;
};

class PersistBothModes : public PersistTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// ---- One file ----------------------------------------------------------------------------------

TEST_F(PersistTest, EncryptedFileLayout) {
    ASSERT_TRUE(Persist::WriteAllBytes(dat_, {}, true));
    EXPECT_EQ(File::ReadAllBytes(dat_).size(), 32u) << "vector and one padding block";

    const Bytes payload = Encode(MakeRecord(3));
    ASSERT_TRUE(Persist::WriteAllBytes(dat_, payload, true));
    ASSERT_TRUE(Persist::WriteAllBytes(tmp_, payload, true));
    const Bytes a = File::ReadAllBytes(dat_), b = File::ReadAllBytes(tmp_);
    // The first 16 bytes are the vector. Padding adds 1 to 16 bytes, so a payload that already
    // fills its blocks gains a whole one. Here 63 / 16 + 1 = 4 blocks, giving 16 + 64 = 80 bytes.
    EXPECT_EQ(a.size(), 16 + (payload.size() / 16 + 1) * 16);
    EXPECT_NE(a, b) << "a fresh vector per write";
    EXPECT_NE(Bytes(a.begin(), a.begin() + 16), Bytes(b.begin(), b.begin() + 16));
    EXPECT_EQ(Persist::ReadAllBytes(dat_, true), payload);
    EXPECT_EQ(Persist::ReadAllBytes(tmp_, true), payload);

    // The image is the vector then AES-256-CBC of the payload under GetCryptoKey.
    const auto key = Persist::GetCryptoKey();
    // Decrypting with the crypto library directly pins the file format itself. A round trip
    // through Persist alone would still pass if writer and reader changed together.
    auto plain = platform::crypto::Aes256CbcDecrypt(key, std::span(a).first(16), std::span(a).subspan(16));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, payload);
    auto image = Persist::EncryptBytes(payload);
    ASSERT_TRUE(image);
    EXPECT_TRUE(Persist::LoadDataFromBytes(*image, [&](std::istream& in) {
        Record r;
        return ReadRecord(in, r) && r.counter == 3;
    }, true));

    // The plain file is the payload exactly.
    ASSERT_TRUE(Persist::WriteAllBytes(old_, payload, false));
    EXPECT_EQ(File::ReadAllBytes(old_), payload);
}

TEST_F(PersistTest, KeyIsTheXorOfTheTwoConstants) {
    const auto key = Persist::GetCryptoKey();
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(key[i], Persist::maskedKey[i] ^ Persist::keyMask[i]);
}

TEST_F(PersistTest, WholeFileHelpers) {
    for (bool encrypted : {false, true}) {
        ASSERT_TRUE(Persist::WriteAllText(dat_, "caf\xC3\xA9 \xF0\x9F\x9A\x80", encrypted));
        EXPECT_EQ(Persist::ReadAllText(dat_, encrypted), "caf\xC3\xA9 \xF0\x9F\x9A\x80");
        const Bytes withMark = {0xEF, 0xBB, 0xBF, 'o', 'k'};
        ASSERT_TRUE(Persist::WriteAllBytes(dat_, withMark, encrypted));
        EXPECT_EQ(Persist::ReadAllText(dat_, encrypted), "ok") << "the mark is dropped";
        // Only the text reader strips the three mark bytes; the byte reader returns all five, in
        // both modes.
        EXPECT_EQ(Persist::ReadAllBytes(dat_, encrypted), withMark);
        EXPECT_FALSE(Persist::ReadAllBytes(dir_ / "missing", encrypted));
        EXPECT_FALSE(Persist::ReadAllText(dir_ / "missing", encrypted));
    }
    ASSERT_TRUE(Persist::WriteAllText(dat_, "plain", false));
    EXPECT_FALSE(Persist::ReadAllText(dat_, true)) << "a plain file of 5 bytes cannot be decrypted";
    EXPECT_FALSE(Persist::WriteAllText(dir_ / "no/such/folder/f", "x", false));
}

TEST_F(PersistTest, FailuresAreResults) {
    EXPECT_FALSE(Persist::LoadDataFromPath(dir_ / "missing", [](std::istream&) { return true; }, false));
    Write(dat_, 1, false);
    // A reader that says no, one that throws, a null reader and a null stream all end in a false
    // result, and the exception does not reach the caller.
    EXPECT_FALSE(Persist::LoadDataFromPath(dat_, [](std::istream&) { return false; }, false));
    EXPECT_FALSE(Persist::LoadDataFromPath(dat_, [](std::istream&) -> bool { throw std::runtime_error("bad"); }, false));
    EXPECT_FALSE(Persist::LoadDataFromPath(dat_, nullptr, false));
    EXPECT_FALSE(Persist::LoadDataFromStream(nullptr, [](std::istream&) { return true; }, false));

    const auto throwing = [](std::ostream& out) {
        out << "partial";
        throw std::runtime_error("writer failed");
    };
    EXPECT_FALSE(Persist::SaveDataToPath(dat_, throwing, false));
    EXPECT_TRUE(File::Exists(dat_)) << "a partly written file stays";
    EXPECT_FALSE(Persist::SaveDataToPath(dat_, nullptr, true));
    EXPECT_FALSE(Persist::SaveDataToPath(dir_.path(), Writer(MakeRecord(1)), false)) << "a folder";
    if (std::filesystem::exists("/dev/full")) {
        // A device that refuses every byte: the write is not complete, so it is not a success.
        EXPECT_FALSE(Persist::WriteAllBytes("/dev/full", Bytes(100000, 1), false));
        // Ten bytes become a 32-byte image, little enough for a buffered writer to meet the
        // refusal only when it flushes or closes. Success therefore cannot be judged from the
        // write call alone.
        EXPECT_FALSE(Persist::WriteAllBytes("/dev/full", Bytes(10, 1), true));
    }
}

// ---- Rotation ----------------------------------------------------------------------------------

TEST_P(PersistBothModes, RotatingSaveKeepsThePreviousAsBackup) {
    const bool enc = GetParam();
    ASSERT_TRUE(Persist::SaveDataWithBackupSync(dat_, tmp_, old_, Writer(MakeRecord(1)), enc));
    EXPECT_EQ(CounterIn(dat_, enc), 1u);
    EXPECT_FALSE(File::Exists(old_)) << "no current file yet: a plain move";
    ASSERT_TRUE(Persist::SaveDataWithBackupSync(dat_, tmp_, old_, Writer(MakeRecord(2)), enc));
    // Each save moves the current file to the backup and the temporary file to current. After the
    // third save record 1 is gone, 2 is the backup and 3 is current.
    ASSERT_TRUE(Persist::SaveDataWithBackupSync(dat_, tmp_, old_, Writer(MakeRecord(3)), enc));
    EXPECT_EQ(CounterIn(dat_, enc), 3u);
    EXPECT_EQ(CounterIn(old_, enc), 2u);
    EXPECT_FALSE(File::Exists(tmp_));

    EXPECT_FALSE(Persist::SaveDataWithBackupSync(dat_, tmp_, old_, [](std::ostream&) { throw std::runtime_error("x"); }, enc));
    EXPECT_EQ(CounterIn(dat_, enc), 3u) << "a failed writer leaves current and backup untouched";
    EXPECT_EQ(CounterIn(old_, enc), 2u);
}

// Every moment at which a save can be interrupted leaves files from which the load gets a record:
// the newest one whose rotation had begun, else the previous one.
TEST_P(PersistBothModes, InterruptedRotationStatesLoad) {
    const bool enc = GetParam();
    struct Case {
        const char* moment;
        int dat, tmp, old;        // counter written into each file; 0 none, -1 a partial file
        std::uint64_t loads;      // expected record, 0 for none
        int datAfter, tmpAfter, oldAfter;
    };
    // A row gives the files before, the counter loaded and the files after. A current file that
    // loads wins even over a newer temporary one: 2, 3, 1 loads 2 and moves nothing. When current
    // is missing or corrupt, a complete temporary file is loaded and its rotation finished: -1, 3,
    // 1 becomes 3, 0, -1, with the corrupt file now in the backup's place. Loading from the backup
    // leaves every file where it is.
    const Case cases[] = {
        {"while writing the temporary file", 2, -1, 1, 2, 2, -1, 1},
        {"temporary complete, before the rotation", 2, 3, 1, 2, 2, 3, 1},
        {"during the rotation: current became the backup", 0, 3, 2, 3, 3, 0, 2},
        {"after the rotation", 3, 0, 2, 3, 3, 0, 2},
        {"only the backup", 0, 0, 2, 2, 0, 0, 2},
        {"only a partial temporary and the backup", 0, -1, 2, 2, 0, -1, 2},
        {"current corrupt, temporary complete", -1, 3, 1, 3, 3, 0, -1},
        {"current corrupt, no temporary", -1, 0, 1, 1, -1, 0, 1},
        {"nothing loads", -1, -1, -1, 0, -1, -1, -1},
        {"no files", 0, 0, 0, 0, 0, 0, 0},
    };
    auto place = [&](const std::string& path, int what) {
        // Each case starts from a clean path, so that 0 really means no file and nothing remains
        // from the row before.
        File::Delete(path);
        if (what > 0) Write(path, static_cast<std::uint64_t>(what), enc);
        if (what < 0) {
            // No row expects counter 99, so a partial file that was wrongly accepted would show up
            // in the comparison.
            Write(path, 99, enc);
            Bytes bytes = File::ReadAllBytes(path);
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), bytes.end());  // cut short
            // The cut image is written raw. Going through Persist would encrypt it again and
            // produce a complete file around damaged content.
            File::WriteAllBytes(path, bytes);
        }
    };
    auto state = [&](const std::string& path) -> int {
        // Separates a missing file (0) from one that exists but does not load (-1), which
        // CounterIn alone reports alike.
        if (!File::Exists(path)) return 0;
        const auto c = CounterIn(path, enc);
        return c == 0 ? -1 : static_cast<int>(c);
    };
    for (const Case& c : cases) {
        place(dat_, c.dat);
        place(tmp_, c.tmp);
        place(old_, c.old);
        const auto loaded = Load(enc);
        EXPECT_EQ(loaded ? loaded->counter : 0, c.loads) << c.moment;
        EXPECT_EQ(state(dat_), c.datAfter) << c.moment;
        EXPECT_EQ(state(tmp_), c.tmpAfter) << c.moment;
        EXPECT_EQ(state(old_), c.oldAfter) << c.moment;
        if (loaded) {
            EXPECT_EQ(loaded->filler, MakeRecord(c.loads).filler) << c.moment;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, PersistBothModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Encrypted" : "Plain"; });

TEST_F(PersistTest, DamagedCurrentFileFallsBackToTheBackup) {
    Write(old_, 1, true);
    Write(dat_, 2, true);
    const Bytes good = File::ReadAllBytes(dat_);

    // Every flipped byte of the encrypted current file (vector or ciphertext) is caught.
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes bad = good;
        // CBC does not authenticate its data. A flip in the vector changes just the same bit of
        // the first plaintext block and leaves the padding valid, so decryption succeeds and the
        // digest inside the record has to refuse it.
        bad[i] ^= 0x40;
        File::WriteAllBytes(dat_, bad);
        const auto loaded = Load(true);
        ASSERT_TRUE(loaded) << "byte " << i;
        EXPECT_EQ(loaded->counter, 1u) << "byte " << i;
    }
    // Every truncation, down to an empty file.
    for (std::size_t size = 0; size < good.size(); size += 7) {
        // Record 2 makes an 80-byte image, so the sizes tried are 0, 7, 14 and so on up to 77.
        // Except for 0, none of them ends on a block border.
        File::WriteAllBytes(dat_, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        const auto loaded = Load(true);
        ASSERT_TRUE(loaded) << size;
        EXPECT_EQ(loaded->counter, 1u) << size;
    }
    // A file written under another key.
    const auto savedKey = Persist::maskedKey;
    // The key is the XOR of maskedKey and keyMask, so one flipped bit here flips one bit of the
    // key. The saved value is put back before loading; otherwise record 5 would decrypt normally.
    Persist::maskedKey[0] ^= 1;
    Write(dat_, 5, true);
    Persist::maskedKey = savedKey;
    ASSERT_TRUE(Load(true));
    EXPECT_EQ(Load(true)->counter, 1u);
    // A plain file read as encrypted, and an encrypted one read as plain.
    Write(dat_, 6, false);
    EXPECT_EQ(Load(true)->counter, 1u);
    Write(dat_, 7, true);
    Write(old_, 8, false);
    // The encrypted current file, taken as plain bytes, fails the digest check, and the backup has
    // just been rewritten as a plain file, so record 8 loads.
    EXPECT_EQ(Load(false)->counter, 8u);
}

TEST_F(PersistTest, EveryLoadAttemptReadsIntoAFreshRecord) {
    // A current file that the reader half-reads before rejecting it must not leak into the
    // backup's record.
    File::WriteAllText(dat_, "AAAA!");
    File::WriteAllText(old_, "BB");
    const auto loaded = Persist::LoadRecordOrBackup<std::string>(
        dat_, tmp_, old_,
        [](std::istream& in, std::string& record) {
            for (char c; in.get(c);) {
                if (c == '!') return false;
                record += c;
            }
            return true;
        },
        false);
    ASSERT_TRUE(loaded);
    // If both attempts shared one record, the four letters taken before the '!' would stay in it
    // and the result would be "AAAABB".
    EXPECT_EQ(*loaded, "BB");
}

// ---- Background writes -------------------------------------------------------------------------

TEST_F(PersistTest, QuickBackgroundSavesWriteTheFirstAndTheNewest) {
    platform::Semaphore gate(0, 1);
    pool_.Submit([&] { gate.Wait(); });  // hold the worker so the three saves meet an in-flight write
    ASSERT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(1)), true));
    EXPECT_TRUE(Persist::IsWriteInFlight(dat_));
    // While the first write is in flight, a later save of the same file is only held back, and a
    // newer one takes its place. Record 2 waits here until record 3 replaces it.
    ASSERT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(2)), true));
    // This overload takes finished bytes instead of a writer, and follows the same rule as the
    // other two saves.
    ASSERT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Encode(MakeRecord(3)), true));
    gate.Release();
    pool_.WaitForIdle();
    EXPECT_EQ(CounterIn(dat_, true), 1u) << "the first is written";
    EXPECT_TRUE(Persist::IsWriteInFlight(dat_)) << "until its completion reaches the main thread";

    Frame();  // the hand-back starts the held-back snapshot
    pool_.WaitForIdle();
    EXPECT_EQ(CounterIn(dat_, true), 3u) << "the newest is written";
    EXPECT_EQ(CounterIn(old_, true), 1u) << "the second was never written";
    // The second write needs its own hand-back; until then the file still counts as being written
    // even though the pool is idle.
    Frame();
    EXPECT_FALSE(Persist::IsWriteInFlight(dat_));
    EXPECT_EQ(waiters_.PendingCount(), 0u);
}

TEST_F(PersistTest, BackgroundSaveTakesItsSnapshotAtOnce) {
    Record live = MakeRecord(10);
    // The writer refers to live instead of copying it, so it must run before this call returns.
    // Run later on the worker, it would write counter 11.
    ASSERT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, [&](std::ostream& out) { Writer(live)(out); }, false));
    live.counter = 11;  // changing the caller's data after the call does not change the write
    pool_.WaitForIdle();
    Frame();
    EXPECT_EQ(CounterIn(dat_, false), 10u);
    EXPECT_FALSE(Persist::SaveDataWithBackup(dat_, tmp_, old_, [](std::ostream&) { throw std::runtime_error("x"); }, false));
    EXPECT_FALSE(Persist::IsWriteInFlight(dat_)) << "a failed snapshot writes nothing";
}

TEST_F(PersistTest, SyncSaveWaitsForTheWriteInFlight) {
    platform::Semaphore gate(0, 1);
    pool_.Submit([&] { gate.Wait(); });
    ASSERT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(1)), false));
    ASSERT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(2)), false));  // held back
    // The synchronous save blocks this thread until the first write ends, and that write sits
    // behind the gate. The release must come from another thread, or the test would wait forever.
    std::thread opener([&] { gate.Release(); });
    ASSERT_TRUE(Persist::SaveDataWithBackupSync(dat_, tmp_, old_, Writer(MakeRecord(3)), false));
    opener.join();
    EXPECT_EQ(CounterIn(dat_, false), 3u);
    // Record 1 was written and then rotated out by record 3. Had record 2 been written in between,
    // the backup would hold 2.
    EXPECT_EQ(CounterIn(old_, false), 1u) << "the held-back snapshot is dropped: the sync save is newer";
    EXPECT_FALSE(Persist::IsWriteInFlight(dat_));
    Frame();  // the late hand-back of the first write changes nothing
    pool_.WaitForIdle();
    EXPECT_EQ(CounterIn(dat_, false), 3u);
    EXPECT_EQ(waiters_.PendingCount(), 0u);
}

TEST_F(PersistTest, FinishPendingWritesWritesTheHeldBackSnapshots) {
    platform::Semaphore gate(0, 1);
    pool_.Submit([&] { gate.Wait(); });
    const std::string otherDat = dir_ / "other.dat";
    ASSERT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(1)), true));
    ASSERT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(2)), true));
    // A different file has its own write in flight, so this save neither replaces record 2 nor
    // waits for a hand-back. It is merely queued in the pool behind the first job.
    ASSERT_TRUE(Persist::SaveDataWithBackup(otherDat, dir_ / "other.tmp", dir_ / "other.old", Writer(MakeRecord(7)), true));
    std::thread opener([&] { gate.Release(); });
    Persist::FinishPendingWrites();  // no frame passes: nothing is handed back
    opener.join();
    // The first write has to finish before the held-back one can start, so the call itself does
    // what a Frame would otherwise trigger, and record 2 ends up as current.
    EXPECT_EQ(CounterIn(dat_, true), 2u);
    EXPECT_EQ(CounterIn(otherDat, true), 7u);
    EXPECT_FALSE(Persist::IsWriteInFlight(dat_));
    EXPECT_FALSE(Persist::IsWriteInFlight(otherDat));
}

TEST_F(PersistTest, WritesOfDifferentFilesRunSideBySide) {
    for (int i = 1; i <= 5; ++i) {
        const std::string base = dir_ / ("f" + std::to_string(i));
        ASSERT_TRUE(Persist::SaveDataWithBackup(base + ".dat", base + ".tmp", base + ".old", Writer(MakeRecord(i)), false));
    }
    // The pool has a single thread, so the point is not parallel writing but that no file is held
    // back for another. A held-back save would need a Frame to start and would still be missing
    // after this one wait.
    pool_.WaitForIdle();
    Frame();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(CounterIn(dir_ / ("f" + std::to_string(i) + ".dat"), false), std::uint64_t(i));
}

// ---- Asynchronous reads ------------------------------------------------------------------------

TEST_F(PersistTest, AsyncReadsAnswerOnTheMainThreadInALaterFrame) {
    ASSERT_TRUE(Persist::WriteAllText(dat_, "\xEF\xBB\xBFsecret text", true));
    std::optional<Bytes> bytes;
    std::optional<std::string> text;
    // The value starts out set, so finding it empty at the end proves that the callback ran and
    // delivered the failure.
    std::optional<std::string> missing = "unset";
    int calls = 0;
    WaiterHandle h1 = Persist::ReadAllBytesAsync(dat_, [&](std::optional<Bytes> b) { bytes = std::move(b), ++calls; }, true);
    WaiterHandle h2 = Persist::ReadAllTextAsync(dat_, [&](std::optional<std::string> t) { text = std::move(t), ++calls; }, true);
    WaiterHandle h3 = Persist::ReadAllTextAsync(dir_ / "missing", [&](std::optional<std::string> t) { missing = std::move(t), ++calls; }, false);
    pool_.WaitForIdle();
    EXPECT_EQ(calls, 0) << "callbacks wait for the frame";
    EXPECT_TRUE(h1.IsRunning());
    Frame();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(h1.IsRunning() || h2.IsRunning() || h3.IsRunning());
    ASSERT_TRUE(bytes);
    // The byte read keeps the 3 mark bytes before the 11 letters and space of the text, 14 in all,
    // while the text read drops the mark.
    EXPECT_EQ(bytes->size(), 14u);
    EXPECT_EQ(text, "secret text");
    EXPECT_FALSE(missing);
}

TEST_F(PersistTest, ByteRangeReads) {
    Bytes file(100);
    for (int i = 0; i < 100; ++i) file[i] = static_cast<std::uint8_t>(i);
    File::WriteAllBytes(dat_, file);
    struct Case {
        std::int32_t offset, length;
        std::optional<std::pair<int, int>> range;  // [first, end) of the bytes delivered
    };
    // Length 0 means up to the end, and a length past the end is cut: 10 and 500 deliver the 90
    // bytes from 10 on. An offset equal to the size gives an empty result, not a failure, while
    // 101 or a negative offset or length gives none.
    const Case cases[] = {
        {10, 0, std::pair{10, 100}}, {10, 500, std::pair{10, 100}}, {10, 5, std::pair{10, 15}},
        {0, 0, std::pair{0, 100}},   {100, 0, std::pair{100, 100}}, {101, 0, std::nullopt},
        {-1, 0, std::nullopt},       {0, -5, std::nullopt},
    };
    std::vector<std::optional<Bytes>> results(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        Persist::ReadByteRangeAsync(dat_, cases[i].offset, cases[i].length, [&, i](std::optional<Bytes> b) { results[i] = std::move(b); });
    std::optional<Bytes> missing = Bytes{1};
    Persist::ReadByteRangeAsync(dir_ / "missing", 0, 0, [&](std::optional<Bytes> b) { missing = std::move(b); });
    pool_.WaitForIdle();
    Frame();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (!c.range) {
            EXPECT_FALSE(results[i]) << c.offset << "," << c.length;
            continue;
        }
        ASSERT_TRUE(results[i]) << c.offset << "," << c.length;
        EXPECT_EQ(*results[i], Bytes(file.begin() + c.range->first, file.begin() + c.range->second)) << c.offset << "," << c.length;
    }
    EXPECT_FALSE(missing);

    // Encrypted files are read raw.
    ASSERT_TRUE(Persist::WriteAllText(tmp_, "x", true));
    std::optional<Bytes> raw;
    Persist::ReadByteRangeAsync(tmp_, 0, 0, [&](std::optional<Bytes> b) { raw = std::move(b); });
    pool_.WaitForIdle();
    Frame();
    // One encrypted character occupies 32 bytes on disk, the vector and one block, and the range
    // read returns those bytes undecrypted.
    EXPECT_EQ(raw, File::ReadAllBytes(tmp_));
}

TEST_F(PersistTest, AsyncReadWithAStoppedPoolAnswersNull) {
    platform::WorkerPool stopped(1);
    stopped.Shutdown();
    Persist::UseWorkerPool(&stopped);
    File::WriteAllText(dat_, "x");
    std::optional<Bytes> result = Bytes{1};
    bool called = false;
    // The pool takes no more work, yet the caller still gets its callback, with an empty result,
    // by the time a frame has passed. The save below reports the refusal directly and must not
    // leave its file marked as in flight.
    Persist::ReadAllBytesAsync(dat_, [&](std::optional<Bytes> b) { result = std::move(b), called = true; }, false);
    EXPECT_FALSE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(1)), false));
    EXPECT_FALSE(Persist::IsWriteInFlight(dat_));
    Frame();
    EXPECT_TRUE(called);
    EXPECT_FALSE(result);
    // The stopped pool is local and dies at the end of this body, before TearDown uses the pool
    // again.
    Persist::UseWorkerPool(&pool_);
}

// ---- Crashes -----------------------------------------------------------------------------------

// A child process saves records with rising counters in a loop and reports each completed save;
// it is killed at random moments. After every kill the load must give the last reported record or
// the one after it (completed but not yet reported): never a damaged or an older one.
TEST_F(PersistTest, KilledWhileSavingNeverLosesACompletedRecord) {
    // The fixed seed repeats the same report counts and delays in every run; the exact point of
    // each kill still depends on scheduling.
    std::mt19937 random(20261226);
    std::uint64_t next = 1;
    for (int kill = 0; kill < 24; ++kill) {
        const bool enc = kill % 2 == 0;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Only the forking thread exists in the child, so the pool's worker is not there, and the
        // child uses the synchronous save.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (std::uint64_t counter = next;; ++counter) {
                // _exit skips the cleanup of the test and its framework in the child. The codes
                // tell a failed save (3) from a failed report (4), and the parent prints them if
                // the child ends by itself.
                if (!Persist::SaveDataWithBackupSync(dat_, tmp_, old_, Writer(MakeRecord(counter)), enc)) ::_exit(3);
                if (::write(fds[1], &counter, sizeof counter) != sizeof counter) ::_exit(4);
            }
        }
        ::close(fds[1]);
        // At least one report is awaited, so this round's mode has a complete record on disk.
        // Files left by the round before are in the other mode and would not load.
        const int reportsBeforeKill = std::uniform_int_distribution<int>(1, 12)(random);
        std::uint64_t last = next - 1;
        for (int i = 0; i < reportsBeforeKill; ++i) {
            std::uint64_t reported;
            ASSERT_EQ(::read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
            last = reported;
        }
        // A random moment within the next save or two.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random));
        // Spinning hits a moment within 0 to 3000 microseconds more exactly than a sleep, which
        // may overrun by more than a save takes.
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);
        // Collects reports sent between the last read and the kill, since those saves count as
        // completed too. The loop ends because the child is dead and the parent has closed its own
        // write end; with that end open, the read would block.
        for (std::uint64_t reported; ::read(fds[0], &reported, sizeof reported) == sizeof reported;) last = reported;
        ::close(fds[0]);

        const auto loaded = Load(enc);
        ASSERT_TRUE(loaded) << "after kill " << kill;
        EXPECT_GE(loaded->counter, last) << "a completed record was lost, kill " << kill;
        // If 8 was the last report, 8 or 9 may load: 9 when the kill came after its save but
        // before its report. A 7 would be a lost record.
        EXPECT_LE(loaded->counter, last + 1) << "kill " << kill;
        EXPECT_EQ(loaded->filler, MakeRecord(loaded->counter).filler);
        // The next child continues above the loaded record, so counters keep rising across rounds
        // and an old file cannot pass for a new one.
        next = loaded->counter + 1;
    }
}

// ---- Read bounds -------------------------------------------------------------------------------

TEST_P(PersistBothModes, AFileLargerThanItsBoundIsRefusedLikeADamagedOne) {
    const bool enc = GetParam();
    Write(old_, 7, enc);
    // A sparse 1 GiB current file: refused before a byte of it is read, and the backup loads.
    const int fd = ::open(dat_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // This sets the length without writing data, so the file takes almost no disk space while its
    // reported size is far over the 64 KiB bound used below.
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    platform::LogCapture log;
    auto loaded = Persist::LoadRecordOrBackup<Record>(dat_, tmp_, old_, ReadRecord, enc, 64 * 1024);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->counter, 7u);
    EXPECT_TRUE(log.Contains(dat_)) << "the refusal names the file";

    // The bound is the file's size: a file of exactly that size loads, one byte less refuses it.
    Write(dat_, 45, enc);  // a longer record than the backup's, by more than a cipher block
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(dat_));
    EXPECT_EQ(Persist::LoadRecordOrBackup<Record>(dat_, tmp_, old_, ReadRecord, enc, size)->counter, 45u);
    // The same bound applies to the backup, which must be the smaller file for this to work.
    // Encrypted, record 45 takes 128 bytes and record 7 takes 96, so a bound of 127 refuses the
    // first and admits the second. Plain, the sizes are 105 and 67.
    EXPECT_EQ(Persist::LoadRecordOrBackup<Record>(dat_, tmp_, old_, ReadRecord, enc, size - 1)->counter, 7u);
    EXPECT_TRUE(Persist::ReadAllBytes(dat_, enc, size));
    EXPECT_FALSE(Persist::ReadAllBytes(dat_, enc, size - 1));
}

TEST_P(PersistBothModes, AStreamLongerThanItsBoundFailsWhateverTheReaderSays) {
    const bool enc = GetParam();
    Bytes image = Encode(MakeRecord(3));
    // The bound counts bytes of the stream as stored, so for the encrypted case it is compared
    // with the 80-byte image and not with the 63-byte payload.
    if (enc) image = *Persist::EncryptBytes(image);
    const std::string text(image.begin(), image.end());
    const auto read = [&](std::size_t bound) {
        Record r;
        return Persist::LoadDataFromStream(std::make_unique<std::istringstream>(text),
                                           [&](std::istream& in) { return ReadRecord(in, r); }, enc, bound);
    };
    EXPECT_TRUE(read(text.size()));
    EXPECT_FALSE(read(text.size() - 1));
    // A plain reader that stops inside the bound passes; one that reads on past it fails.
    EXPECT_FALSE(Persist::LoadDataFromStream(std::make_unique<std::istringstream>(std::string(100, 'x')),
                                             [](std::istream& in) { return in.ignore(1000).gcount() > 0; }, false, 99));
    // The stream is longer than the bound here as well, but the reader takes just 50 bytes. For
    // plain data it is the bytes read that count, not the length of the stream.
    EXPECT_TRUE(Persist::LoadDataFromStream(std::make_unique<std::istringstream>(std::string(100, 'x')),
                                            [](std::istream& in) { return in.ignore(50).gcount() == 50; }, false, 99));
}

// ---- Write failures ----------------------------------------------------------------------------

TEST_F(PersistTest, AFailedSaveIsLoggedOnceAndReportedUntilASaveSucceeds) {
    ASSERT_TRUE(Persist::SaveDataWithBackupSync(dat_, tmp_, old_, Writer(MakeRecord(1)), true));
    EXPECT_FALSE(Persist::LastWriteFailure(dat_));
    std::filesystem::create_directory(tmp_);  // the temporary file cannot be created
    platform::LogCapture log;

    EXPECT_FALSE(Persist::SaveDataWithBackupSync(dat_, tmp_, old_, Writer(MakeRecord(2)), true));
    const auto failure = Persist::LastWriteFailure(dat_);
    ASSERT_TRUE(failure);
    // The failure is looked up by the current file's path, but its text names the temporary file,
    // the one that could not be created.
    EXPECT_NE(failure->find(tmp_), std::string::npos) << *failure;
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("folder " + dir_.path()), std::string::npos) << log.lines()[0];
    // The log line carries the system's reason, here that a directory stands where a file was to
    // be opened.
    EXPECT_NE(log.lines()[0].find(std::strerror(EISDIR)), std::string::npos) << log.lines()[0];

    // A background save fails silently for its caller; the failure stays known, logged once.
    EXPECT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(3)), true));
    // The background save was accepted, as its snapshot succeeded, so its failure appears only
    // once the write has been tried. This call waits for that.
    Persist::FinishPendingWrites();
    EXPECT_TRUE(Persist::LastWriteFailure(dat_));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(CounterIn(dat_, true), 1u) << "the disk keeps the previous save";

    // The next save tries again and, once the folder takes it, clears the failure.
    std::filesystem::remove(tmp_);
    EXPECT_TRUE(Persist::SaveDataWithBackup(dat_, tmp_, old_, Writer(MakeRecord(4)), true));
    Persist::FinishPendingWrites();
    EXPECT_FALSE(Persist::LastWriteFailure(dat_));
    EXPECT_EQ(CounterIn(dat_, true), 4u);
    EXPECT_FALSE(Persist::LastWriteFailure(dir_ / "never-saved.dat"));
}

TEST_F(PersistTest, KeepAsideMovesTheFileOutOfTheRotation) {
    Write(dat_, 5, false);
    EXPECT_TRUE(Persist::KeepAside(dat_));
    EXPECT_FALSE(File::Exists(dat_));
    // The file is renamed by adding ".bad" to its path, and its content still loads. Neither the
    // load nor the rotation looks at that name, so later saves leave it alone.
    EXPECT_EQ(CounterIn(dat_ + ".bad", false), 5u);
    EXPECT_FALSE(Persist::KeepAside(dat_)) << "nothing left to move";
}
