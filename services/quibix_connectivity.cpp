/*
 * Checks whether the network really works and downloads spreadsheet pages as rows of text. The
 * connectivity test is asynchronous and reports through a callback, while the spreadsheet calls
 * block the calling thread in BlockingGet. Sync builds the export address, fetches it, splits the
 * text with ParseRows and hands over the rows one by one.
 */
#include "services/quibix_connectivity.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include "foundation/quibix_io.h"
#include "platform/http/http_client.h"
#include "platform/settings/settings.h"
#include "services/quibix_http.h"

namespace {

// One pass over the pattern: the inserted texts are never read again, so an id holding "{0}"
// stays as it is.
std::string Format(std::string_view pattern, const std::string& a, const std::string& b) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 3, "{0}") == 0) {
            out += a;
            // Together with the loop's own step this skips the three characters of the
            // placeholder. "a={0}&b={1}" with X and Y gives "a=X&b=Y". Near the end of the pattern
            // the comparison sees fewer than three characters and simply does not match.
            i += 2;
        } else if (pattern.compare(i, 3, "{1}") == 0) {
            out += b;
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string SheetBase() { return platform::Settings::Global().GetString("spreadsheet_base_url", "https://docs.google.com"); }

// A blocking GET on the platform client with the standard headers.
platform::http::Result BlockingGet(const std::string& url) {
    platform::http::Request request;
    request.uri = url;
    QuibixHttpCert::Init();
    QuibixHttp::AttachHeaders(request);
    // The event and the result are shared with the completion callback, so a completion that
    // arrives after this function has given up still writes to live objects.
    auto event = std::make_shared<platform::http::CompletionEvent>();
    auto result = std::make_shared<platform::http::Result>();
    auto& client = platform::http::Client::Shared();
    auto transfer = client.Start(std::move(request), [event, result](platform::http::Result r) {
        *result = std::move(r);
        // Set after the result is stored, since the waiting thread reads the result as soon as it
        // wakes.
        event->Set();
    });
    if (!event->Wait(std::chrono::seconds(QuibixCSV::kBlockingTimeoutSeconds))) {
        client.Abort(transfer);
        // After the abort, the transfer gets up to five more seconds to complete. If it does, its
        // own result is returned; otherwise a timeout result is made here. The caller can
        // therefore be blocked for kBlockingTimeoutSeconds plus five.
        event->Wait(std::chrono::seconds(5));
        if (!event->IsSet()) return {platform::http::FailureKind::Timeout, "The operation has timed out.", nullptr};
    }
    return *result;
}

}  // namespace

platform::NetworkReachability QuibixConnectivity::Reachability() { return platform::Application::internetReachability(); }

bool QuibixConnectivity::Reachable() { return Reachability() != platform::NetworkReachability::NotReachable; }

std::string QuibixConnectivity::TestFileUri() { return platform::Settings::Global().GetString("config_host") + TEST_FILE_PATH; }

std::string QuibixConnectivity::ExpectedText() {
    return platform::Settings::Global().GetString("connectivity_test_text", "47");
}

void QuibixConnectivity::PingTest(std::function<void(bool)> onResult) {
    auto http = QuibixHttp::Request("GET", TestFileUri());
    const std::string expected = ExpectedText();
    http->onResponse = [onResult, expected](QuibixHttp& r) {
        // The body must match exactly, so a network's login page answering in place of the test
        // file counts as no connection, and so would an extra trailing newline.
        const bool ok = !r.errorMessage && r.text && *r.text == expected;
        if (onResult) onResult(ok);
    };
}

std::optional<std::string> QuibixCSV::HttpRequest(const std::string& url) {
    const auto result = BlockingGet(url);
    // Only a missing response gives an empty optional; the failure field is not consulted, unlike
    // in WWWRequest.
    if (!result.response) return std::nullopt;
    return QuibixIO::DecodeText(result.response->body);
}

std::string QuibixCSV::WWWRequest(const std::string& url) {
    const auto result = BlockingGet(url);
    // Failures reach the caller as an exception here, so an empty string means an empty body or a
    // result with neither failure nor response.
    if (result.failure != platform::http::FailureKind::None) throw std::runtime_error(result.errorMessage);
    return result.response ? QuibixIO::DecodeText(result.response->body) : std::string();
}

std::string QuibixCSV::ExportUri(const std::string& documentID, const std::string& pageID) {
    return SheetBase() + Format(GOOGLE_SHEET_EXPORT_FORMAT, documentID, pageID);
}

// The first line is dropped as the header, so "h1,h2\n1,2\n3," gives {1, 2} and {3, ""}. Empty
// text gives no rows. A final newline adds a last row holding one empty field, so row handlers
// must check the field count.
std::vector<std::vector<std::string>> QuibixCSV::ParseRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    bool header = true;
    for (;;) {
        const auto end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!header) {
            std::vector<std::string> fields;
            std::size_t f = 0;
            for (;;) {
                const auto comma = line.find(',', f);
                fields.push_back(line.substr(f, comma == std::string::npos ? std::string::npos : comma - f));
                if (comma == std::string::npos) break;
                f = comma + 1;
            }
            rows.push_back(std::move(fields));
        }
        header = false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

void QuibixCSV::Sync(const std::string& documentID, const std::string& pageID, const RowParseAction& rowParseAction) {
    const auto text = HttpRequest(ExportUri(documentID, pageID));
    // Without a response the row action is never called, which looks the same to the caller as a
    // sheet holding just its header.
    if (!text) return;
    for (const auto& row : ParseRows(*text)) {
        if (rowParseAction) rowParseAction(row);
    }
}

void QuibixCSV::Open(const std::string& documentID, const std::string& pageID) {
    platform::Application::OpenURL(SheetBase() + Format(GOOGLE_SHEET_EDIT_FORMAT, documentID, pageID));
}
