// HTTP transfers on libcurl, behind our own types. One background thread drives every transfer
// (a curl multi handle); a transfer's completion function runs on that thread, once, whatever the
// outcome, and must only store what it is given and signal the main thread (CompletionEvent).
//
// Every connection uses TLS 1.2 or later and verifies the server's certificate chain and name
// (TlsPolicy, set once for the process). Redirects are followed (http and https only; from an
// https address only to https, so a secure request never continues in plain text). Error
// statuses (anything outside 2xx after redirects, 304 included) come back as FailureKind::
// ProtocolError with the response attached. Nothing here enforces a time limit: callers abort.
// Only platform/ includes curl. Depends on: platform/http/http_date.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

using Bytes = std::vector<std::uint8_t>;

enum class FailureKind {
    None = 0,
    NameResolutionFailure,
    ConnectFailure,
    SendFailure,
    ReceiveFailure,
    SecureChannelFailure,  // the TLS handshake failed
    TrustFailure,          // the server's certificate was refused
    Timeout,
    RequestCanceled,       // aborted by the caller
    ProtocolError,         // the server answered with an error status; the response is attached
    UnknownError,
};

// Header fields in arrival order; names compare without regard to ASCII case.
class Headers {
public:
    struct Field {
        std::string name;
        std::string value;
    };
    void Add(std::string name, std::string value);
    // Replaces every field of that name by one.
    void Set(const std::string& name, std::string value);
    void Remove(std::string_view name);
    // The first field of that name.
    std::optional<std::string> Get(std::string_view name) const;
    bool Has(std::string_view name) const { return Get(name).has_value(); }
    const std::vector<Field>& fields() const { return fields_; }
    void Clear() { fields_.clear(); }

private:
    std::vector<Field> fields_;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

struct Request {
    std::string method = "GET";
    std::string uri;
    Headers headers;
    std::string referer;
    // A byte range: bytes rangeStart..rangeEnd, or rangeStart to the end when rangeEnd < 0.
    // No Range header while rangeStart < 0.
    std::int64_t rangeStart = -1;
    std::int64_t rangeEnd = -1;
    // Conditional headers: If-Modified-Since (when set) and If-None-Match (when not empty).
    std::optional<std::int64_t> ifModifiedSince;  // UTC microseconds
    std::string ifNoneMatch;
    // Body to send, with its Content-Type; none for a request without a body.
    std::optional<Bytes> body;
    std::string contentType;

    void SetRange(std::int64_t start, std::int64_t end = -1) {
        rangeStart = start;
        rangeEnd = end;
    }
};

struct Response {
    int status = 0;
    std::string statusText;
    Headers headers;
    std::string uri;          // the final address, after redirects
    std::string contentType;  // the Content-Type field as sent; empty without one
    std::int64_t contentLength = -1;  // the Content-Length field; -1 without a readable one
    Bytes body;
    bool bodyComplete = true;  // false when the connection ended before the declared length
};

struct Result {
    FailureKind failure = FailureKind::None;
    std::string errorMessage;            // empty on success
    std::shared_ptr<Response> response;  // on success and with ProtocolError
};

struct TlsPolicy {
    bool tls12Minimum = true;
    bool verifyPeer = true;
    bool verifyHost = true;
    // A PEM file of the certificate authorities trusted in place of the system's; empty: the
    // system's. It never weakens verification, it only names whom to trust.
    std::string caFile;
};

// A manual-reset event: set once by a worker, tested by the main thread with a zero wait.
class CompletionEvent {
public:
    void Set();
    bool IsSet() const;
    // Blocks until set or the time has passed (tests and blocking tools only).
    bool Wait(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool set_ = false;
};

class Client {
public:
    using Done = std::function<void(Result)>;
    struct Transfer;
    using TransferHandle = std::shared_ptr<Transfer>;

    // Bodies above this size fail the transfer (ReceiveFailure): the network never decides an
    // allocation unchecked.
    static constexpr std::size_t kMaxBodyBytes = 256u * 1024u * 1024u;

    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The process's client, started on first use.
    static Client& Shared();

    // Whether transfers may leave this machine. While not, a transfer whose host (as curl's URL
    // parser reads it) is not "localhost" or a loopback literal (127.0.0.0/8, ::1) fails at once
    // with NameResolutionFailure, before any name is resolved, as on a device without network; and
    // every connection the transfer opens, a redirect's included, is checked: a lookup only starts
    // for a loopback host, a socket only opens to the loopback ranges, no proxy is used; otherwise
    // the transfer fails the same way. The default comes from the setting "network_enabled"
    // (false), read at first use.
    static bool externalNetworkAllowed();
    static void SetExternalNetworkAllowed(bool allowed);
    // True when the address's host, read by curl's URL parser, is "localhost" or a loopback literal.
    static bool IsLoopbackUri(std::string_view uri);

    // Applies to every transfer started afterwards. The default is the required policy; there is
    // no way to weaken it below TLS 1.2 with verification from outside this module's tests.
    void SetTlsPolicy(const TlsPolicy& policy);
    TlsPolicy tlsPolicy() const;

    // Starts the transfer; `done` runs once on the client's thread. Safe from any thread.
    TransferHandle Start(Request request, Done done);
    // Ends the transfer early; its completion arrives with RequestCanceled unless it had already
    // finished. Safe from any thread, any number of times.
    void Abort(const TransferHandle& transfer);

    // Transfers started and not yet completed (their `done` not yet returned).
    std::size_t ActiveCount() const;
    // Blocks until no transfer is active or the time has passed; true when idle.
    bool WaitForIdle(std::chrono::milliseconds timeout) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::http
