/*
 * Starts HTTP requests on the shared platform client and brings each result back to the main
 * thread. The Request overloads and RequestJson all end in the core Request, which sets the TLS
 * policy, adds the standard headers, starts the transfer and launches WaitForCompletion on the
 * global object. The client's completion calls Fill and then sets the event, and the routine polls
 * that event before it touches the result. This order is what keeps the two threads apart, so Fill
 * must be finished before the event is set.
 */
#include "services/quibix_http.h"

#include <cstdio>
#include <stdexcept>

#include "foundation/global.h"
#include "foundation/quibix_io.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/settings/settings.h"

namespace {

std::optional<std::string> g_userAgent;

// Without an engine the clock stands at 0, so the elapsed time stays 0 and a positive time limit
// is not reached.
double RealNow() {
    auto* engine = platform::Engine::CurrentOrNull();
    return engine ? engine->realtimeSinceStartup() : 0.0;
}

// The per-frame check: delivery on the main thread, abort after the time limit. Delivery waits
// for the frame after the start, so `onResponse` set right after Request is always seen.
platform::Routine WaitForCompletion(QuibixHttp::Ptr http) {
    const double start = RealNow();
    for (;;) {
        co_await platform::NextFrame{};
        // The event is tested before the time limit, so a response that arrives in the same frame
        // as the limit is still delivered as it came.
        if (http->completeEvent && http->completeEvent->IsSet()) {
            http->completeEvent.reset();
            // The callback is moved out and the member emptied before the call. It can then run
            // once at most, and whatever it captured, perhaps this very request, is released when
            // the routine ends.
            auto callback = std::move(http->onResponse);
            http->onResponse = nullptr;
            if (callback) {
                // An error raised by a callback is logged here and goes no further, so the routine
                // still ends normally.
                try {
                    callback(*http);
                } catch (const std::exception& e) {
                    platform::Log(std::string("QuibixHttp: a response callback raised an error: ") + e.what());
                } catch (...) {
                    platform::Log("QuibixHttp: a response callback raised an error.");
                }
            }
            co_return;
        }
        // The loop goes on after an abort, because the completion still has to arrive and be
        // delivered. The limit is read afresh in each frame and must be exceeded: with a start at
        // 5.0 and a timeout of 20, the first abort comes in a frame later than 25.0.
        if (RealNow() - start > http->timeout) http->Abort();
    }
}

}  // namespace

std::function<std::string()> QuibixHttp::language;

// ---------------------------------------------------------------------------------------------
// Headers and dates

const std::string& QuibixHttp::userAgent() {
    if (!g_userAgent) {
        std::string product;
        // Product "My Game", version 1.2, on "IPhonePlayer" gives "MyGame/1.2 (iOS)"; other
        // platform names are used as they are.
        for (char c : platform::Application::productName()) {
            if (c != ' ') product += c;
        }
        const std::string platformName = platform::Application::platform();
        const std::string device = platformName == "IPhonePlayer" ? std::string("iOS") : platformName;
        g_userAgent = product + "/" + platform::Application::version() + " (" + device + ")";
    }
    return *g_userAgent;
}

void QuibixHttp::AttachHeaders(platform::http::Request& request) {
    request.headers.Set("User-Agent", userAgent());
    const std::string lang = language ? language() : platform::Settings::Global().GetString("language", "en");
    request.headers.Set("Accept-Language", lang);
}

std::string QuibixHttp::DateString(std::int64_t utcMicros) { return platform::http::FormatHttpDate(utcMicros); }

bool QuibixHttp::TryParseDate(std::string_view text, std::int64_t& dateTime) {
    if (auto parsed = platform::http::ParseHttpDate(text)) {
        dateTime = *parsed;
        return true;
    }
    dateTime = kMinDateTime;
    return false;
}

// The comparison is exact and respects case. "text/html; charset=utf-8" matches by its beginning,
// while "application/json; charset=utf-8" does not match and is handled as binary.
bool QuibixHttp::IsTextual(std::string_view contentType) {
    return contentType.rfind("text/", 0) == 0 || contentType == "application/json";
}

void QuibixHttp::ResetForTests() {
    g_userAgent.reset();
    language = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Requests

QuibixHttp::Ptr QuibixHttp::Request(platform::http::Request request, std::optional<Bytes> data,
                                    const std::string& contentType) {
    // The TLS policy has to be in place before the transfer starts further down.
    QuibixHttpCert::Init();
    AttachHeaders(request);
    auto http = std::make_shared<QuibixHttp>();
    http->timeout = DEFAULT_TIMEOUT;
    http->completeEvent = std::make_shared<platform::http::CompletionEvent>();
    // A present but empty body still gets a content type; without data neither body nor type is
    // set.
    if (data) {
        request.body = std::move(*data);
        request.contentType = contentType.empty() ? std::string("application/binary") : contentType;
    }
    // The copy must be taken before the request is moved into the transfer below.
    http->request = request;
    // The body goes to the transfer whole; nothing is kept here once it is handed over.
    http->data.reset();
    // The completion holds the object weakly, so a transfer does not keep it alive. It shares the
    // event separately, so the event can be set even when the object is gone.
    std::weak_ptr<QuibixHttp> weak = http;
    auto event = http->completeEvent;
    http->transfer_ = platform::http::Client::Shared().Start(std::move(request), [weak, event](platform::http::Result r) {
        if (auto self = weak.lock()) self->Fill(std::move(r));
        event->Set();
    });
    // The routine owns a reference to the request until delivery, so the caller may drop its own.
    // Without the global object nothing polls the event, and the time limit is not applied either.
    if (Global* g = Global::instance.get()) {
        http->check_ = platform::StartRoutine(*g, WaitForCompletion(http));
    } else {
        platform::Log("QuibixHttp: no application object exists; the response will not be delivered.");
    }
    return http;
}

QuibixHttp::Ptr QuibixHttp::Request(const std::string& method, const std::string& uri, const std::string& content,
                                    const std::string& contentType) {
    return Request(method, uri, Bytes(content.begin(), content.end()), contentType.empty() ? "text/plain" : contentType);
}

QuibixHttp::Ptr QuibixHttp::Request(const std::string& method, const std::string& uri, Bytes content,
                                    const std::string& contentType) {
    platform::http::Request r;
    r.method = method;
    r.uri = uri;
    return Request(std::move(r), std::move(content), contentType);
}

QuibixHttp::Ptr QuibixHttp::Request(const std::string& method, const std::string& uri,
                                    const std::map<std::string, std::string>& headers) {
    platform::http::Request r;
    r.method = method;
    r.uri = uri;
    for (const auto& [name, value] : headers) r.headers.Set(name, value);
    return Request(std::move(r));
}

QuibixHttp::Ptr QuibixHttp::RequestJson(const nlohmann::ordered_json& json, const nlohmann::ordered_json& content,
                                        const std::string& contentType) {
    // A text is taken without its JSON quotes and other values in their JSON form, so a header
    // value of 5 is sent as "5".
    auto textOf = [](const nlohmann::ordered_json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); };
    if (json.is_string()) {
        if (content.is_null()) return Request("GET", json.get<std::string>());
        if (content.is_string()) return Request("POST", json.get<std::string>(), content.get<std::string>(), contentType);
        return Request("POST", json.get<std::string>(), content.dump(), contentType.empty() ? "application/json" : contentType);
    }
    if (!json.is_object()) throw std::logic_error("QuibixHttp.Request: the request must be a URI text or a descriptor object.");
    platform::http::Request r;
    if (auto it = json.find("uri"); it != json.end()) r.uri = textOf(*it);
    if (auto it = json.find("headers"); it != json.end() && it->is_object()) {
        for (auto h = it->begin(); h != it->end(); ++h) r.headers.Set(h.key(), textOf(h.value()));
    }
    if (auto it = json.find("referer"); it != json.end()) r.referer = textOf(*it);
    if (auto it = json.find("range"); it != json.end() && it->is_number_integer()) {
        const auto start = it->get<std::int64_t>();
        auto end = json.find("rangeEnd");
        r.SetRange(start, end != json.end() && end->is_number_integer() ? end->get<std::int64_t>() : -1);
    }
    // A "body" key in the descriptor replaces the content argument, even when its value is null;
    // the request then has no body.
    nlohmann::ordered_json body = content;
    if (auto it = json.find("body"); it != json.end()) body = *it;
    std::optional<Bytes> data;
    std::string type = contentType;
    if (!body.is_null()) {
        const std::string text = body.is_string() ? body.get<std::string>() : body.dump();
        data = Bytes(text.begin(), text.end());
        if (type.empty()) type = body.is_string() ? "text/plain" : "application/json";
    }
    // This comes after the default type has been chosen, so an explicit "contentType" wins over
    // both the argument and the default.
    if (auto it = json.find("contentType"); it != json.end() && it->is_string()) type = it->get<std::string>();
    if (auto it = json.find("method"); it != json.end() && it->is_string()) r.method = it->get<std::string>();
    else r.method = data ? "POST" : "GET";
    // A GET carries no body, even if one was given. The comparison is exact, so "get" in small
    // letters keeps it.
    if (r.method == "GET") data.reset();
    int limit = DEFAULT_TIMEOUT;
    if (auto it = json.find("timeout"); it != json.end() && it->is_number_integer()) {
        const auto t = it->get<std::int64_t>();
        // The value is clamped to 0 to 86400 seconds while still 64 bits wide, so the cast cannot
        // overflow: -5 becomes 0 and 100000 becomes 86400.
        limit = t < 0 ? 0 : (t > 86400 ? 86400 : static_cast<int>(t));
    }
    auto http = Request(std::move(r), std::move(data), type);
    // Setting the limit after the start is early enough, because the routine first reads it in a
    // later frame.
    http->timeout = limit;
    return http;
}

void QuibixHttp::Abort() { platform::http::Client::Shared().Abort(transfer_); }

void QuibixHttp::Fill(platform::http::Result result) {
    using platform::http::FailureKind;
    webException = result.failure;
    // A protocol error keeps the response next to the error message, but text and bytes stay
    // unset. Other failures keep the message alone.
    if (result.failure == FailureKind::ProtocolError) {
        response = result.response;
        errorMessage = result.errorMessage;
    } else if (result.failure != FailureKind::None) {
        errorMessage = result.errorMessage;
    } else if (result.response) {
        response = result.response;
        const auto& r = *result.response;
        if (!r.bodyComplete) {
            errorMessage = "stream too short";
        } else if (IsTextual(r.contentType)) {
            text = QuibixIO::DecodeText(r.body);
        } else if (r.contentLength > 0) {
            // With a declared length of 8, a body of 10 bytes is cut to its first 8; with a
            // declared length of 12 it is an error and bytes stays unset.
            if (static_cast<std::int64_t>(r.body.size()) < r.contentLength) errorMessage = "stream too short";
            else bytes = Bytes(r.body.begin(), r.body.begin() + r.contentLength);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// QuibixHttpCert

bool QuibixHttpCert::bInited = false;
std::vector<std::vector<std::uint8_t>> QuibixHttpCert::cl;
std::vector<std::vector<std::uint8_t>> QuibixHttpCert::trusted;
// The table is computed by xorshift steps from a fixed seed, so it is the same in every run. Data
// masked with it can be unmasked only while the seed and the shifts stay unchanged.
const std::array<std::uint8_t, 128> QuibixHttpCert::cm = [] {
    std::array<std::uint8_t, 128> table{};
    std::uint32_t x = 0x9E3779B9u;
    for (auto& b : table) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return table;
}();

// The flag is set last, so a set-up that raises an error is tried again by the next request. After
// a success, later changes of the setting have no effect.
void QuibixHttpCert::Init() {
    if (bInited) return;
    trusted.clear();
    for (const auto& c : cl) trusted.push_back(Munge(c));
    platform::http::TlsPolicy policy;
    policy.tls12Minimum = true;
    policy.verifyPeer = true;
    policy.verifyHost = true;
    // The authorities to trust, when the deployment names its own (test servers do).
    policy.caFile = platform::Settings::Global().GetString("http_ca_file");
    platform::http::Client::Shared().SetTlsPolicy(policy);
    bInited = true;
}

bool QuibixHttpCert::Validate(bool hasCertificate, bool hasChain, unsigned policyErrors) {
    return hasCertificate && hasChain && policyErrors == None;
}

std::vector<std::uint8_t> QuibixHttpCert::Munge(std::vector<std::uint8_t> buffer) {
    // The upper half of the table follows the position within a block of 64 and the lower half the
    // block number. Byte 70 is masked with cm[70] ^ cm[1], and the pattern repeats after 4096
    // bytes.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] ^= cm[64 + i % 64] ^ cm[(i / 64) % 64];
    return buffer;
}

std::string QuibixHttpCert::BufferToString(const std::string& label, const std::vector<std::uint8_t>& buffer) {
    std::string out = "static byte[] " + label + " = {\n";
    // For 18 bytes this writes a line of 16 and a line of 2, with no comma after the last. An
    // empty buffer gives just the opening and closing lines.
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (i % 16 == 0) out += "    ";
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", buffer[i]);
        out += hex;
        if (i + 1 < buffer.size()) out += ",";
        out += (i % 16 == 15 || i + 1 == buffer.size()) ? "\n" : " ";
    }
    out += "};\n";
    return out;
}
