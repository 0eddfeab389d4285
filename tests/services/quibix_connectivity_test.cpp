/*
 * Runs the connectivity ping and the CSV sheet download against a loopback server. The config host
 * and the spreadsheet address are process-wide settings, which the fixture points at that server
 * and writes back afterwards. A ping answers on a later frame, so its tests pump frames, while the
 * CSV calls have finished their work when they return.
 */
#include <gtest/gtest.h>

#include "platform/app/application.h"
#include "platform/http_test_support.h"
#include "platform/settings/settings.h"
#include "services/online_test_support.h"
#include "services/quibix_connectivity.h"

using http_test::HttpReply;
using http_test::HttpRequest;

namespace {

struct ConnectivityTest : OnlineTest {
    http_test::LoopbackServer server;
    std::string savedHost, savedText, savedSheet;
    void SetUp() override {
        OnlineTest::SetUp();
        auto& s = platform::Settings::Global();
        savedHost = s.Find("config_host").value_or("");
        // A setting that is not found is remembered as the fallback given here, and TearDown then
        // writes that fallback.
        savedText = s.Find("connectivity_test_text").value_or("42");
        savedSheet = s.Find("spreadsheet_base_url").value_or("https://docs.google.com");
        s.Set("config_host", server.base());
        s.Set("connectivity_test_text", "42");
        s.Set("spreadsheet_base_url", server.base());
    }
    void TearDown() override {
        // Some tests have already stopped the server themselves, so Stop has to accept a second
        // call.
        server.Stop();
        OnlineTest::TearDown();
        auto& s = platform::Settings::Global();
        s.Set("config_host", savedHost);
        s.Set("connectivity_test_text", savedText);
        s.Set("spreadsheet_base_url", savedSheet);
    }
    // The optional keeps "no answer yet" apart from an answer of false, which is what lets the
    // wait below end on either result.
    std::optional<bool> Ping() {
        std::optional<bool> got;
        QuibixConnectivity::PingTest([&](bool ok) { got = ok; });
        EXPECT_FALSE(got) << "never inside the call";
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
        return got;
    }
};

}  // namespace

TEST_F(ConnectivityTest, ThePingTestNeedsExactlyTheExpectedText) {
    std::string body = "42", type = "application/json";
    int status = 200;
    // The handler captures body, type and status by reference, so each assignment below changes
    // the next reply without registering the path again.
    server.On(QuibixConnectivity::TEST_FILE_PATH, [&](const HttpRequest&) {
        auto r = HttpReply::Text(body, type);
        r.status = status;
        return r;
    });
    server.Start();
    EXPECT_EQ(Ping(), true);
    body = "42\n";
    EXPECT_EQ(Ping(), false) << "exact comparison";
    // The body is put right again so that the content type alone can cause the failure.
    body = "42", type = "application/octet-stream";
    EXPECT_EQ(Ping(), false) << "a non-textual type leaves no text";
    // Body and type are both acceptable here, which leaves the status 500 as the only reason to
    // fail.
    type = "text/plain", status = 500;
    EXPECT_EQ(Ping(), false);
    status = 200;
    platform::Settings::Global().Set("connectivity_test_text", "17");
    EXPECT_EQ(Ping(), false) << "the expected text is a setting";
    server.Stop();
    // The expected text matches the body again, so the last failure comes from the stopped server
    // and not from the comparison.
    platform::Settings::Global().Set("connectivity_test_text", "42");
    EXPECT_EQ(Ping(), false) << "offline";
}

TEST_F(ConnectivityTest, ReachabilityIsTheDevicesOwn) {
    // The server is never started here: reachability is read from the device state and needs no
    // request.
    auto& app = t->Service<platform::AppInfo>();
    app.SetInternetReachability(platform::NetworkReachability::NotReachable);
    EXPECT_FALSE(QuibixConnectivity::Reachable());
    app.SetInternetReachability(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(QuibixConnectivity::Reachable());
    app.SetInternetReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(QuibixConnectivity::Reachable());
}

TEST_F(ConnectivityTest, CsvRowsSplitAtLineFeedsAndCommasWithoutQuoting) {
    using Rows = std::vector<std::vector<std::string>>;
    // The first line is dropped as the header. The text ends with a line feed, and the empty piece
    // after it still counts as a row with one empty cell.
    EXPECT_EQ(QuibixCSV::ParseRows("a,b\n1,2\n3,4\n"), (Rows{{"1", "2"}, {"3", "4"}, {""}}));
    // Only the line feed separates rows, so a carriage return stays attached to the last cell of
    // its row.
    EXPECT_EQ(QuibixCSV::ParseRows("a,b\r\n1,2\r\n3,4\r\n"), (Rows{{"1", "2\r"}, {"3", "4\r"}, {""}}));
    EXPECT_EQ(QuibixCSV::ParseRows("h\n\"x,y\",z"), (Rows{{"\"x", "y\"", "z"}}));
    EXPECT_EQ(QuibixCSV::ParseRows("header only"), Rows{});
}

TEST_F(ConnectivityTest, SheetAddressesInsertTheIdsOnce) {
    // An id holding a placeholder is inserted as it is, never expanded again.
    EXPECT_EQ(QuibixCSV::ExportUri("a{0}b", "{1}"), server.base() + "/spreadsheets/d/a{0}b/export?format=csv&id=a{0}b&gid={1}");
    // Filling in one placeholder after the other would turn the id {1} into p; the expected
    // address keeps it as given.
    EXPECT_EQ(QuibixCSV::ExportUri("{1}", "p"), server.base() + "/spreadsheets/d/{1}/export?format=csv&id={1}&gid=p");
}

TEST_F(ConnectivityTest, SyncDownloadsTheSheetExportAndDeliversEachRow) {
    server.On("/spreadsheets/d/doc1/export", [](const HttpRequest&) { return HttpReply::Text("a,b\n1,2\n3,4\n", "text/csv"); });
    server.Start();
    std::vector<std::vector<std::string>> rows;
    QuibixCSV::Sync("doc1", "7", [&](const std::vector<std::string>& row) { rows.push_back(row); });
    // No frame is pumped before this check, since Sync delivers its rows before it returns.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "2"}, {"3", "4"}, {""}}));
    EXPECT_EQ(server.Received("/spreadsheets/d/doc1/export").at(0).target, "/spreadsheets/d/doc1/export?format=csv&id=doc1&gid=7");

    // The empty string means that a reply came with an empty body; nullopt, further down, means
    // that no reply came at all. WWWRequest throws for the same error status.
    EXPECT_EQ(QuibixCSV::HttpRequest(server.url("/missing")), "") << "an error status still gives its body";
    EXPECT_THROW(QuibixCSV::WWWRequest(server.url("/missing")), std::runtime_error);
    server.Stop();
    EXPECT_EQ(QuibixCSV::HttpRequest(server.url("/spreadsheets/d/doc1/export")), std::nullopt);
    // The rows are cleared so that the check below shows a failed download delivering none, not
    // even an empty one, and throwing nothing.
    rows.clear();
    QuibixCSV::Sync("doc1", "7", [&](const std::vector<std::string>& row) { rows.push_back(row); });
    EXPECT_TRUE(rows.empty());

    // Opening only hands the edit address to the application, so it works although the server has
    // stopped.
    QuibixCSV::Open("doc1", "7");
    EXPECT_EQ(t->Service<platform::AppInfo>().openedUrls().back(), server.base() + "/spreadsheets/d/doc1/edit");
}
