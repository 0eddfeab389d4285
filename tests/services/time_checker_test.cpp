/*
 * Runs TimeChecker against a loopback server whose Date header is the device clock plus a chosen
 * offset. A test sets the offset, the status and whether a date is sent, then moves the device
 * clock until a check is due and runs frames so that the answer can arrive. The results are read
 * from the cached difference, the static getter and the stored file, which have to agree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/persist.h"
#include "platform/http/http_date.h"
#include "platform/settings/settings.h"
#include "services/online_test_support.h"
#include "services/time_checker.h"
#include "support/test_server.h"

namespace {

using Span = TimeChecker::TimeSpan;
// In microseconds, the unit of utcMicros, to which serverAhead is added.
constexpr std::int64_t kSecond = 1'000'000;

double Seconds(Span s) { return std::chrono::duration<double>(s).count(); }

struct TimeCheckerTest : OnlineTest {
    test_support::TestServer server;
    std::string saved;
    std::int64_t serverAhead = 0;  // microseconds the server's clock is ahead of the device
    bool sendDate = true;
    int status = 200;

    void SetUp() override {
        OnlineTest::SetUp();
        // The setting is process-wide, so its value is kept here and put back in TearDown.
        saved = platform::Settings::Global().GetString(TimeChecker::kServerSetting);
        platform::Settings::Global().Set(TimeChecker::kServerSetting, server.url("/"));
        // The handler reads the fixture's fields at each request, so a test changes the next
        // answer by assigning to them, without registering a new handler.
        server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            if (sendDate) res.set_header("Date", platform::http::FormatHttpDate(t.utcMicros() + serverAhead));
            res.set_content("<html></html>", "text/html");
        });
        server.Start();
    }
    void TearDown() override {
        // Stopped first: the handler uses this fixture's fields, and none may run once they are
        // being torn down.
        server.Stop();
        OnlineTest::TearDown();
        // A static pointer would otherwise still name this test's checker in the next test.
        TimeChecker::instance = nullptr;
        platform::Settings::Global().Set(TimeChecker::kServerSetting, saved);
    }
    void WriteFile(const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(Persist::WriteAllBytes(TimeChecker::FilePath(), bytes, false));
    }
    // Empty both when the bytes cannot be read and when Decode refuses them.
    std::optional<Span> FileValue() {
        auto bytes = Persist::ReadAllBytes(TimeChecker::FilePath(), false);
        return bytes ? TimeChecker::Decode(*bytes) : std::nullopt;
    }
};

}  // namespace

TEST_F(TimeCheckerTest, TheOffsetCountsFromTwoMinutesOn) {
    // Ninety seconds count as no difference. 121 seconds come through whole, not as the one second
    // above two minutes, and a server that is behind gives a negative span.
    struct Case {
        std::int64_t ahead;
        Span expected;
    } cases[] = {
        {90 * kSecond, Span{0}},
        {121 * kSecond, std::chrono::seconds(121)},
        {-180 * kSecond, -std::chrono::minutes(3)},
    };
    TimeChecker* checker = TimeChecker::Create();
    ASSERT_NE(checker, nullptr);
    // One checker runs through all the cases, so a later result must replace the earlier one, in
    // memory and in the file.
    for (const auto& c : cases) {
        serverAhead = c.ahead;
        int before = server.Hits("/");
        // Just over an hour, so that a new check is due in each case; hits are counted from before
        // it.
        t.AdvanceUtc(3601);
        t.Step();  // the check starts
        Frame();
        Frame();
        EXPECT_EQ(server.Hits("/"), before + 1);
        // The device clock moves on by a few frames between the server's answer and its reading.
        EXPECT_NEAR(Seconds(checker->cachedDifference), Seconds(c.expected), 0.5);
        EXPECT_EQ(TimeChecker::GetDifference(), checker->cachedDifference);
        EXPECT_EQ(FileValue(), checker->cachedDifference) << "kept in time.dat";
    }
}

TEST_F(TimeCheckerTest, ChecksHourlyFromTheFirstFrame) {
    serverAhead = 600 * kSecond;
    TimeChecker::Create();
    t.AdvanceUtc(0.001);
    Frame();
    Frame();
    EXPECT_EQ(server.Hits("/"), 1) << "the first frame checks";
    // Half an hour after the first check nothing is due; the 1801 seconds added below bring the
    // total to 3601, just past the hour.
    t.AdvanceUtc(1800);
    Frame();
    Frame();
    EXPECT_EQ(server.Hits("/"), 1) << "not again within the hour";
    t.AdvanceUtc(1801);
    Frame();
    Frame();
    EXPECT_EQ(server.Hits("/"), 2);
    EXPECT_NEAR(Seconds(TimeChecker::GetDifference()), 600, 0.5);
}

TEST_F(TimeCheckerTest, AStoredOffsetIsInEffectBeforeTheFirstCheck) {
    EXPECT_EQ(TimeChecker::GetDifference(), Span{0}) << "no running checker";
    Span stored = std::chrono::seconds(-4321);
    std::vector<std::uint8_t> bytes(8);
    auto v = static_cast<std::uint64_t>(stored.count());
    // The file format is eight bytes, lowest first: byte i holds the bits from 8 * i up. The cast
    // to unsigned keeps the bit pattern of the negative count, so its sign survives.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    WriteFile(bytes);
    TimeChecker::Create();
    // No frame has run since Create, so the value can only have come from the file.
    EXPECT_EQ(TimeChecker::GetDifference(), stored);
}

TEST_F(TimeCheckerTest, AShortOrDamagedFileIsRefused) {
    // Lengths 0, 3, 7 and 9: anything but exactly eight bytes is refused, one too many as well as
    // one too few.
    const std::vector<std::vector<std::uint8_t>> bad = {{}, {1, 2, 3}, {1, 2, 3, 4, 5, 6, 7}, std::vector<std::uint8_t>(9, 1)};
    for (const auto& bytes : bad) {
        WriteFile(bytes);
        TimeChecker checker;
        // A marker value, to show that a refused load does not reset the difference to zero.
        checker.cachedDifference = std::chrono::seconds(5);
        EXPECT_FALSE(checker.LoadData()) << bytes.size() << " bytes";
        EXPECT_EQ(checker.cachedDifference, std::chrono::seconds(5)) << "left as it was";
    }
    std::filesystem::remove(TimeChecker::FilePath());
    TimeChecker checker;
    EXPECT_FALSE(checker.LoadData()) << "no file";
}

TEST_F(TimeCheckerTest, AFailedCheckChangesNothing) {
    Span stored = std::chrono::seconds(500);
    std::vector<std::uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(stored.count()) >> (8 * i));
    // The first pass answers 200 without a date, the second 503 with one. The server is an hour
    // ahead in both, so a date wrongly taken from the 503 would show as 3600 seconds instead of
    // 500.
    for (int attempt = 0; attempt < 2; ++attempt) {
        WriteFile(bytes);
        sendDate = attempt != 0;
        status = attempt == 0 ? 200 : 503;
        serverAhead = 3600 * kSecond;
        TimeChecker* checker = TimeChecker::Create();
        t.AdvanceUtc(0.001);
        Frame();
        Frame();
        Frame();
        // The server counts over both passes. The hit also proves that a check was made, so the
        // unchanged value is not just a check that never ran.
        EXPECT_EQ(server.Hits("/"), attempt + 1);
        EXPECT_EQ(checker->cachedDifference, stored);
        EXPECT_EQ(FileValue(), stored) << "the file untouched";
        t->Destroy(checker);
        t.Step();
    }
}
