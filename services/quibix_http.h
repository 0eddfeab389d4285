// QuibixHttp: one asynchronous HTTP(S) request and, once finished, its response, body and error.
// The transfer runs on the platform client's thread, which only fills this object and sets
// `completeEvent`; a routine on the application object tests the event once per frame (zero
// wait), runs `onResponse` on the main thread and aborts the request once `timeout` seconds of
// real time have passed. Every request carries the User-Agent and the Accept-Language.
// QuibixHttpCert fixes TLS 1.2 and peer verification for the process before the first request,
// trusting the authorities of the PEM file named by the setting "http_ca_file" when it is set.
// Depends on: platform/http, foundation/global (routines), foundation/quibix_io (text decoding).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/routine.h"
#include "platform/http/http_client.h"
#include "platform/http/http_date.h"

class QuibixHttp {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Ptr = std::shared_ptr<QuibixHttp>;
    static constexpr int DEFAULT_TIMEOUT = 20;
    static constexpr std::int64_t kMinDateTime = platform::http::kMinDateTime;

    platform::http::Request request;
    std::optional<Bytes> data;
    std::shared_ptr<const platform::http::Response> response;
    platform::http::FailureKind webException = platform::http::FailureKind::None;
    std::optional<std::string> errorMessage;
    std::optional<Bytes> bytes;
    std::optional<std::string> text;
    std::shared_ptr<platform::http::CompletionEvent> completeEvent;
    // Set right after Request returns; runs once on the main thread, never inside Request.
    std::function<void(QuibixHttp&)> onResponse;
    int timeout = DEFAULT_TIMEOUT;

    // ---- Starting a request (main thread). Nothing is thrown; every outcome reaches onResponse.
    // The core: TLS set-up, standard headers, then the transfer. With data, the body is sent with
    // `contentType` ("application/binary" when empty).
    static Ptr Request(platform::http::Request request, std::optional<Bytes> data = std::nullopt,
                       const std::string& contentType = {});
    // The text as UTF-8, "text/plain" when no type is given.
    static Ptr Request(const std::string& method, const std::string& uri, const std::string& content,
                       const std::string& contentType);
    static Ptr Request(const std::string& method, const std::string& uri, Bytes content, const std::string& contentType);
    static Ptr Request(const std::string& method, const std::string& uri,
                       const std::map<std::string, std::string>& headers = {});
    // `json` is a URI text (POST with content, else GET) or a descriptor object with "uri" and
    // optionally "headers", "referer", "range", "rangeEnd", "contentType", "body", "method",
    // "timeout". Any other kind of value raises std::logic_error (invalid operation).
    static Ptr RequestJson(const nlohmann::ordered_json& json, const nlohmann::ordered_json& content = nullptr,
                           const std::string& contentType = {});

    // Aborts the transfer; the completion still arrives, with an error.
    void Abort();
    bool finished() const { return completeEvent && completeEvent->IsSet(); }
    // False once the per-frame check has ended (delivered, or stopped with the application
    // object): no callback will run any more.
    bool delivering() const { return check_.IsRunning(); }

    // ---- Headers and dates
    static void AttachHeaders(platform::http::Request& request);
    // "{product name without blanks}/{version} ({platform})", built once per process.
    static const std::string& userAgent();
    // The language code sent as Accept-Language (the localisation's current language). Unset, the
    // setting "language" or "en".
    static std::function<std::string()> language;
    static std::string DateString(std::int64_t utcMicros);
    // Exact RFC 1123 parse; on failure `dateTime` becomes the minimum date-time and false.
    static bool TryParseDate(std::string_view text, std::int64_t& dateTime);

    // Whether a content type is read as text: it begins "text/" or is exactly "application/json".
    static bool IsTextual(std::string_view contentType);

    // Drops the cached User-Agent and the language source (tests).
    static void ResetForTests();

    // Fills this object from a finished transfer (client thread); the caller then sets the event.
    void Fill(platform::http::Result result);

private:
    platform::http::Client::TransferHandle transfer_;
    platform::RoutineHandle check_;
};

class QuibixHttpCert {
public:
    // SSL policy errors as the platform reports them.
    enum PolicyErrors : unsigned {
        None = 0,
        RemoteCertificateNotAvailable = 1,
        RemoteCertificateNameMismatch = 2,
        RemoteCertificateChainErrors = 4,
    };

    static bool bInited;
    // Built-in certificates, stored masked (none are shipped), and the certificates unmasked.
    static std::vector<std::vector<std::uint8_t>> cl;
    static std::vector<std::vector<std::uint8_t>> trusted;
    static const std::array<std::uint8_t, 128> cm;

    // One-time set-up: TLS 1.2 at least and verified peers for every connection of the process.
    static void Init();
    // Accepts a server only with a certificate, a chain and no policy error.
    static bool Validate(bool hasCertificate, bool hasChain, unsigned policyErrors);
    // byte i ^= cm[64 + i % 64] ^ cm[(i / 64) % 64]; its own inverse.
    static std::vector<std::uint8_t> Munge(std::vector<std::uint8_t> buffer);
    // A developer tool: the buffer as a source-code array named `label`, 16 bytes a line.
    static std::string BufferToString(const std::string& label, const std::vector<std::uint8_t>& buffer);
};
