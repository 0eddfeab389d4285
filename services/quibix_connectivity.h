// QuibixConnectivity: the device's reachability and the connectivity test (a download of the
// test file on the configuration host whose text must equal the expected text exactly).
// QuibixCSV: downloads a sheet of the online spreadsheet service as CSV and hands each data row
// to a callback; blocking, for tools and host games (nothing in the game calls it).
// Settings: "config_host", "connectivity_test_text" (the expected text, "47" when unset),
// "spreadsheet_base_url".
// Depends on: services/quibix_http, platform/http, platform/app, platform/settings.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/application.h"

class QuibixConnectivity {
public:
    static constexpr const char* TEST_FILE_PATH = "/quibix-config/common/Test.json";

    static platform::NetworkReachability Reachability();
    // True unless the device reports no reachability.
    static bool Reachable();
    // A GET of the test file; `onResult(true)` on the main thread, in a later frame, when it
    // succeeded and its text equals the expected text exactly; false on anything else.
    static void PingTest(std::function<void(bool)> onResult);

    static std::string TestFileUri();
    static std::string ExpectedText();
};

class QuibixCSV {
public:
    using RowParseAction = std::function<void(const std::vector<std::string>&)>;
    static constexpr const char* GOOGLE_SHEET_URL_FORMAT = "/spreadsheets/d/{0}";
    static constexpr const char* GOOGLE_SHEET_EDIT_FORMAT = "/spreadsheets/d/{0}/edit";
    static constexpr const char* GOOGLE_SHEET_EXPORT_FORMAT = "/spreadsheets/d/{0}/export?format=csv&id={0}&gid={1}";
    // Blocking requests give up after this long.
    static constexpr int kBlockingTimeoutSeconds = 60;

    // Blocking GET: the body text (also of an error status), or none when nothing answered.
    static std::optional<std::string> HttpRequest(const std::string& url);
    // Blocking GET: the body text; raises std::runtime_error with the error text when nothing
    // usable answered.
    static std::string WWWRequest(const std::string& url);
    static void Sync(const std::string& documentID, const std::string& pageID, const RowParseAction& rowParseAction);
    // Opens the sheet's edit page in the system browser.
    static void Open(const std::string& documentID, const std::string& pageID);

    // The rows of a CSV text (the header line skipped; no quoting; "\n" line breaks).
    static std::vector<std::vector<std::string>> ParseRows(const std::string& text);
    static std::string ExportUri(const std::string& documentID, const std::string& pageID);
};
