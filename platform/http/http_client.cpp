// The transfer thread: one curl multi handle; new transfers and aborts arrive through a queue
// and a wake-up of the multi handle.
#include "platform/http/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/core/log.h"
#include "platform/settings/settings.h"
#include "platform/http/http_date.h"

namespace platform::http {

// ---------------------------------------------------------------------------------------------
// Headers

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Folds only the letters A to Z, independent of the locale; other bytes must match exactly.
    // "Content-Type" equals "content-type".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Keeps fields of the same name side by side, in the order they were added.
void Headers::Add(std::string name, std::string value) { fields_.push_back({std::move(name), std::move(value)}); }

// Removes every field of that name, whatever its case, and appends the new one at the end, so the
// position of a replaced field is not kept.
void Headers::Set(const std::string& name, std::string value) {
    Remove(name);
    Add(name, std::move(value));
}

void Headers::Remove(std::string_view name) {
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [&](const Field& f) { return EqualsIgnoreCase(f.name, name); }),
                  fields_.end());
}

// With repeated fields the first one added wins.
std::optional<std::string> Headers::Get(std::string_view name) const {
    for (const auto& f : fields_) {
        if (EqualsIgnoreCase(f.name, name)) return f.value;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// CompletionEvent

void CompletionEvent::Set() {
    {
        // The flag changes under the mutex, so a waiter cannot test it, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    cv_.notify_all();
}

bool CompletionEvent::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool CompletionEvent::Wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate makes an event that is already set return at once and ignores spurious
    // wake-ups. False means the timeout passed with the flag still unset.
    return cv_.wait_for(lock, timeout, [this] { return set_; });
}

// ---------------------------------------------------------------------------------------------
// Transfers

struct Client::Transfer {
    // Must stay unchanged while curl runs, because the body is passed to curl by pointer and not
    // copied.
    Request request;
    Done done;
    TlsPolicy tls;
    // Made by Configure and released by Complete or by the shutdown in Run, all on the client
    // thread.
    CURL* easy = nullptr;
    // curl keeps a pointer to this list, so it is freed only after the easy handle is gone.
    curl_slist* headerList = nullptr;
    std::shared_ptr<Response> response = std::make_shared<Response>();
    // curl writes here during the transfer, so the buffer has to live as long as the easy handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    bool loopbackOnly = false;    // the no-network gate holds for every connection of this transfer
    bool refusedByGate = false;   // a connection to an outside address was refused
    // Atomic because Abort sets it on the caller's thread while the client thread reads it.
    std::atomic<bool> abortRequested{false};
    bool completed = false;  // client thread only
};

namespace {

std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

// Answers -1 for a missing, empty, overlong or non-numeric text, so "12a" and "+5" both give -1.
// At most 18 digits are taken, which always fit in 64 bits without overflow.
std::int64_t ParseContentLength(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 18) return -1;
    std::int64_t v = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Returning fewer bytes than were offered makes curl stop with CURLE_WRITE_ERROR. The test comes
// before the append, so the body does not grow past the limit, and tooLarge lets Finish tell this
// case from other write errors.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Client::Transfer*>(user);
    const size_t n = size * count;
    auto& body = t->response->body;
    if (body.size() + n > Client::kMaxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    body.insert(body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
    return n;
}

// curl passes one header line per call, without a terminating zero, so the length is used
// throughout. "HTTP/1.1 404 Not Found" gives status 404 and text "Not Found"; a line with no
// second space, as in "HTTP/2 200", leaves the text empty.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Client::Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new header block (after a redirect or an interim answer) replaces the previous one.
        auto& r = *t->response;
        r.headers.Clear();
        r.body.clear();
        const auto sp = line.find(' ');
        if (sp != std::string_view::npos) {
            const auto sp2 = line.find(' ', sp + 1);
            const std::string code = Trim(line.substr(sp + 1, sp2 == std::string_view::npos ? std::string_view::npos : sp2 - sp - 1));
            r.status = std::atoi(code.c_str());
            r.statusText = sp2 == std::string_view::npos ? std::string() : Trim(line.substr(sp2 + 1));
        }
        return n;
    }
    // Splits at the first colon only, so a value such as "10:30" keeps its own. The blank line
    // that ends a header block has no colon and is passed over.
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        t->response->headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    // Ignored lines are reported as consumed too, since any other count would end the transfer.
    return n;
}

// CURLE_WRITE_ERROR covers OnBody's refusal of an oversized body, which therefore counts as a
// receive failure. Codes not listed, such as too many redirects, become UnknownError.
FailureKind KindOf(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return FailureKind::NameResolutionFailure;
        case CURLE_COULDNT_CONNECT: return FailureKind::ConnectFailure;
        case CURLE_SEND_ERROR: return FailureKind::SendFailure;
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_WRITE_ERROR: return FailureKind::ReceiveFailure;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_CIPHER:
        case CURLE_USE_SSL_FAILED: return FailureKind::SecureChannelFailure;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return FailureKind::TrustFailure;
        case CURLE_OPERATION_TIMEDOUT: return FailureKind::Timeout;
        default: return FailureKind::UnknownError;
    }
}

// ---- The no-network gate

constexpr const char* kGateMessage = "no network: only loopback addresses are reached (setting network_enabled)";

// The address is in network order, so it is converted before its top octet is compared. All
// addresses that begin with 127 count, not just the usual one.
bool IsLoopbackIPv4(const in_addr& a) { return (ntohl(a.s_addr) >> 24) == 127; }

bool IsLoopbackIPv6(const in6_addr& a) {
    if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
    // A mapped address holds an IPv4 address in its last 4 of 16 bytes. It is judged by the IPv4
    // rule, and the copied bytes are still in network order, as that rule expects.
    if (!IN6_IS_ADDR_V4MAPPED(&a)) return false;
    in_addr v4{};
    std::memcpy(&v4, a.s6_addr + 12, sizeof v4);
    return IsLoopbackIPv4(v4);
}

// A host name as curl's URL parser gives it: "localhost" or a loopback address literal.
bool IsLoopbackHost(std::string host) {
    if (EqualsIgnoreCase(host, "localhost")) return true;
    // IPv6 literals come in brackets, which inet_pton does not accept, so they are cut off first.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (host.find('%') != std::string::npos) return false;  // a zone id names an interface
        in6_addr v6{};
        return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IsLoopbackIPv6(v6);
    }
    in_addr v4{};
    // inet_pton takes only the full four-part form, so other names and shortened numbers are
    // answered with false.
    return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 && IsLoopbackIPv4(v4);
}

// Every connection of a gated transfer opens here: one to an address outside the loopback
// ranges (a redirect's, say) is refused before it is made.
curl_socket_t OpenGatedSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<Client::Transfer*>(user);
    // Starts as refused, so an unknown address family or a structure too short for its family is
    // turned away.
    bool loopback = false;
    if (address->family == AF_INET && address->addrlen >= sizeof(sockaddr_in)) {
        loopback = IsLoopbackIPv4(reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr);
    } else if (address->family == AF_INET6 && address->addrlen >= sizeof(sockaddr_in6)) {
        loopback = IsLoopbackIPv6(reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr);
    }
    if (!loopback) {
        // Recorded because curl would report only a failed connection; Finish reads the flag and
        // gives the gate's own message.
        t->refusedByGate = true;
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps programs started by this process from inheriting the socket.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// A gated transfer looks up loopback names only: a redirect to an outside name is refused before
// its lookup starts.
int StartGatedLookup(void*, void*, void* user) {
    // A result of 0 lets the lookup go on, any other stops the transfer. A missing handle or an
    // address that cannot be read is refused as well.
    auto* t = static_cast<Client::Transfer*>(user);
    char* url = nullptr;
    if (t->easy && curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url &&
        Client::IsLoopbackUri(url))
        return 0;
    t->refusedByGate = true;
    return 1;
}

// curl_slist_append returns null on failure and leaves the old list intact. Keeping the old
// pointer means the earlier lines are neither lost nor leaked; only the new line is dropped.
void Append(curl_slist*& list, const std::string& line) {
    if (auto* next = curl_slist_append(list, line.c_str())) list = next;
}

// Fills a new easy handle from the request and fails only if curl gives no handle. The options
// hold pointers into t, so the transfer must not move or die before the handle is cleaned up;
// Run's list of handles sees to that.
bool Configure(Client::Transfer& t) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    t.easy = e;
    const Request& r = t.request;
    // Lets Run get from a finished easy handle back to its transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_URL, r.uri.c_str());
    // Stops curl from using signals for timeouts, which would disturb a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that began with https may be redirected only to https, so a redirect cannot move
    // it to an unencrypted connection.
    const bool secure = r.uri.size() >= 8 && EqualsIgnoreCase(std::string_view(r.uri).substr(0, 8), "https://");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    if (t.loopbackOnly) {
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &OpenGatedSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &t);
        curl_easy_setopt(e, CURLOPT_RESOLVER_START_FUNCTION, &StartGatedLookup);
        curl_easy_setopt(e, CURLOPT_RESOLVER_START_DATA, &t);
        curl_easy_setopt(e, CURLOPT_PROXY, "");  // a proxy on this machine would relay anywhere
    }
    // TLS: 1.2 at least; the server's chain and name are verified.
    curl_easy_setopt(e, CURLOPT_SSLVERSION, t.tls.tls12Minimum ? CURL_SSLVERSION_TLSv1_2 : CURL_SSLVERSION_DEFAULT);
    // Both checks follow the policy that Start copied into the transfer. For the host name, 2 is
    // the value that makes curl compare it with the certificate.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, t.tls.verifyPeer ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, t.tls.verifyHost ? 2L : 0L);
    if (!t.tls.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, t.tls.caFile.c_str());

    // Method names are compared with case, and an empty one means GET. Others, such as PUT, go out
    // by name through CUSTOMREQUEST.
    if (r.method == "GET" || r.method.empty()) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    if (r.body) {
        // Setting POSTFIELDS turns the request into a POST, so the verb GET has to be forced back.
        if (r.method == "GET" || r.method.empty()) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
        // The size is given explicitly because a binary body may contain zero bytes, at which curl
        // would otherwise stop counting.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body->size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body->empty() ? "" : reinterpret_cast<const char*>(r.body->data()));
        Append(t.headerList, "Content-Type: " + (r.contentType.empty() ? std::string("application/binary") : r.contentType));
    } else if (r.method == "POST") {
        // Without a size and data, curl would try to read the body of a POST from its read
        // callback.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    }
    if (!r.referer.empty()) curl_easy_setopt(e, CURLOPT_REFERER, r.referer.c_str());
    for (const auto& f : r.headers.fields()) {
        // A header line never carries a line break (no header injection).
        if (f.name.find_first_of("\r\n:") != std::string::npos || f.value.find_first_of("\r\n") != std::string::npos) continue;
        Append(t.headerList, f.name + ": " + f.value);
    }
    // A start of 100 and an end of 199 give "bytes=100-199"; a negative end leaves it open as
    // "bytes=100-". A negative start sends no range.
    if (r.rangeStart >= 0) {
        Append(t.headerList, "Range: bytes=" + std::to_string(r.rangeStart) + "-" +
                                 (r.rangeEnd >= 0 ? std::to_string(r.rangeEnd) : std::string()));
    }
    if (r.ifModifiedSince) Append(t.headerList, "If-Modified-Since: " + FormatHttpDate(*r.ifModifiedSince));
    if (!r.ifNoneMatch.empty() && r.ifNoneMatch.find_first_of("\r\n") == std::string::npos)
        Append(t.headerList, "If-None-Match: " + r.ifNoneMatch);
    // A header name with nothing after the colon removes curl's own header. Otherwise curl may
    // announce a larger body with "Expect: 100-continue" and wait for an interim answer before
    // sending it.
    Append(t.headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    return true;
}

// Turns curl's outcome into a Result. Must run before Complete, which frees the handle that the
// status and address are read from.
Result Finish(Client::Transfer& t, CURLcode rc) {
    Result result;
    auto& resp = *t.response;
    long code = 0;
    char* effective = nullptr;
    if (t.easy) {
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
    }
    resp.status = static_cast<int>(code);
    // The effective address belongs to the easy handle, so it is copied here. After redirects it
    // is the last address reached.
    resp.uri = effective ? effective : t.request.uri;
    resp.contentType = resp.headers.Get("Content-Type").value_or("");
    resp.contentLength = ParseContentLength(resp.headers.Get("Content-Length"));
    const bool answered = code >= 100;
    // A body shorter than announced is still delivered, only marked: 600 of 1000 bytes under
    // status 200 count as a success with bodyComplete false.
    if (rc == CURLE_PARTIAL_FILE && answered) {
        resp.bodyComplete = false;
        rc = CURLE_OK;
    }
    if (rc == CURLE_OK && answered) {
        if (code >= 200 && code < 300) {
            result.response = t.response;
        } else {
            // Any other status is a failure that still carries the response, so a caller can read
            // a 404 page or recognise a 304.
            result.failure = FailureKind::ProtocolError;
            result.errorMessage = "The remote server returned an error: (" + std::to_string(code) + ") " + resp.statusText + ".";
            result.response = t.response;
        }
        return result;
    }
    // curl reported success but no status line arrived, which is treated as an empty answer and so
    // as a receive failure.
    if (rc == CURLE_OK) rc = CURLE_GOT_NOTHING;
    // Comes before KindOf, so a refusal by the gate gives the same kind and message as one made in
    // Start.
    if (t.refusedByGate) return {FailureKind::NameResolutionFailure, kGateMessage, nullptr};
    // No response is attached from here on, even if headers had already arrived.
    result.failure = KindOf(rc);
    if (t.tooLarge) result.errorMessage = "The response body is too large.";
    else result.errorMessage = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(rc));
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Client

struct Client::Impl {
    // Guards starts, aborts, active, stopping and tls. The running list needs no lock, as only the
    // client thread touches it.
    mutable std::mutex mutex;
    mutable std::condition_variable idleCv;
    std::deque<TransferHandle> starts;
    std::deque<TransferHandle> aborts;
    std::vector<TransferHandle> running;  // client thread only
    std::size_t active = 0;
    bool stopping = false;
    TlsPolicy tls;
    CURLM* multi = nullptr;
    std::thread thread;

    // Ends a transfer exactly once, on the client thread. t must not refer to an element of
    // running, because the erase below would overwrite it; callers pass an element of another
    // queue or a local copy.
    void Complete(const TransferHandle& t, Result result) {
        if (t->completed) return;
        t->completed = true;
        if (t->easy) {
            // The handle leaves the multi handle before it is cleaned up, as curl requires.
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
        }
        if (t->headerList) curl_slist_free_all(t->headerList);
        t->headerList = nullptr;
        running.erase(std::remove(running.begin(), running.end(), t), running.end());
        // Moved out so that the function and whatever it captured are released when Complete
        // returns, not when the last handle goes.
        Done done = std::move(t->done);
        t->done = nullptr;
        if (done) {
            try {
                // Called without the mutex held, so a completion function may itself call Start or
                // Abort. An exception that escaped would end the process, since this runs on the
                // thread's own stack.
                done(std::move(result));
            } catch (...) {
                Log("http: a completion function raised an error; ignored.");
            }
        }
        {
            std::lock_guard lock(mutex);
            // Counted down only after the completion function has returned, so WaitForIdle does
            // not report idle while one is still at work.
            --active;
        }
        idleCv.notify_all();
    }

    void Run() {
        // Kept across the turns of the loop: a new queue would ask the heap each turn.
        std::deque<TransferHandle> newOnes, abortNow;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                // Swapping keeps the lock short and hands the empty queues back for new entries.
                newOnes.swap(starts);
                abortNow.swap(aborts);
            }
            for (auto& t : newOnes) {
                // Listed before Configure, so every path into Complete finds the transfer in the
                // same place.
                running.push_back(t);
                // An abort that arrived before the start was picked up ends the transfer without
                // any connection.
                if (t->abortRequested) {
                    Complete(t, {FailureKind::RequestCanceled, "The request was aborted: The request was canceled.", nullptr});
                    continue;
                }
                if (!Configure(*t) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                    Complete(t, {FailureKind::UnknownError, "The request could not be started.", nullptr});
                }
            }
            for (auto& t : abortNow) {
                // Skips transfers that have already finished and those Start refused, which were
                // not put in the list.
                if (!t->completed && std::find(running.begin(), running.end(), t) != running.end())
                    Complete(t, {FailureKind::RequestCanceled, "The request was aborted: The request was canceled.", nullptr});
            }
            int stillRunning = 0;
            // Does whatever work is possible now and returns without waiting; the waiting is left
            // to the poll below.
            curl_multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* raw = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
                // Copied out because the message is no longer valid once Complete removes the
                // handle.
                const CURLcode rc = msg->data.result;
                auto it = std::find_if(running.begin(), running.end(), [&](const TransferHandle& h) { return h.get() == raw; });
                if (it == running.end()) continue;
                // A copy, not a reference, because Complete erases this entry from running.
                TransferHandle t = *it;
                Complete(t, Finish(*t, rc));
            }
            // Sleeps until a socket is ready, curl_multi_wakeup is called or a second has passed.
            // A wake-up sent while the loop is busy is remembered and ends the next poll at once,
            // so no queued start or abort has to wait.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            // Drops the handles of this turn and leaves both queues empty for the next swap.
            newOnes.clear();
            abortNow.clear();
        }
        // Shutting down: transfers in flight are dropped without completion.
        for (auto& t : running) {
            // No completion function is called and active is not lowered here, so callers must not
            // count on a final call once the client is being destroyed.
            if (t->easy) {
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                t->easy = nullptr;
            }
            if (t->headerList) curl_slist_free_all(t->headerList);
            t->headerList = nullptr;
        }
        running.clear();
    }
};

Client::Client() : impl_(std::make_unique<Impl>()) {
    static std::once_flag once;
    // curl's global setup must come before its other calls and happen once per process, however
    // many clients are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // The multi handle has to exist before the thread starts, as Run uses it in its first turn.
    impl_->multi = curl_multi_init();
    impl_->thread = std::thread([this] { impl_->Run(); });
}

// Sets the flag, wakes the thread out of its poll, waits for it and only then frees the multi
// handle it was using. Must not run inside a completion function, which would make the thread join
// itself.
Client::~Client() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    if (impl_->thread.joinable()) impl_->thread.join();
    curl_multi_cleanup(impl_->multi);
}

Client& Client::Shared() {
    static Client client;
    return client;
}

// Affects transfers started from now on; those already started hold their own copy.
void Client::SetTlsPolicy(const TlsPolicy& policy) {
    std::lock_guard lock(impl_->mutex);
    impl_->tls = policy;
}

TlsPolicy Client::tlsPolicy() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->tls;
}

namespace {

std::atomic<int>& ExternalNetworkFlag() {
    static std::atomic<int> flag{-1};  // -1: not read from the settings yet
    return flag;
}

}  // namespace

// Reads the setting on first use and remembers it, so a later change to the settings has no effect
// here. Several threads may read it at the same time, and the network counts as off when the
// setting is missing.
bool Client::externalNetworkAllowed() {
    auto& flag = ExternalNetworkFlag();
    int value = flag.load();
    if (value < 0) {
        value = Settings::Global().GetBool("network_enabled", false) ? 1 : 0;
        flag.store(value);
    }
    return value == 1;
}

// Overrides the setting. Transfers already started keep the choice made in Start.
void Client::SetExternalNetworkAllowed(bool allowed) { ExternalNetworkFlag().store(allowed ? 1 : 0); }

bool Client::IsLoopbackUri(std::string_view uri) {
    // Read with curl's own parser and the flags a transfer's address is read with, so that the
    // host checked here is the host the transfer would reach.
    CURLU* url = curl_url();
    // Failing to parse, or to get memory for parsing, counts as not loopback, so the gate stays
    // shut in doubt.
    if (!url) return false;
    bool loopback = false;
    char* host = nullptr;
    const std::string text(uri);
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
        loopback = IsLoopbackHost(host);
    }
    curl_free(host);
    curl_url_cleanup(url);
    return loopback;
}

// Returns a handle in every case. The completion function runs on the client thread, except for a
// refused address, where it runs on the caller's thread before Start returns. Callers should
// therefore hold no lock that the function also takes.
Client::TransferHandle Client::Start(Request request, Done done) {
    auto t = std::make_shared<Transfer>();
    t->loopbackOnly = !externalNetworkAllowed();
    if (t->loopbackOnly && !IsLoopbackUri(request.uri)) {  // refused before any name is resolved
        t->request = std::move(request);
        Result result;
        result.failure = FailureKind::NameResolutionFailure;
        result.errorMessage = kGateMessage;
        if (done) done(std::move(result));
        return t;
    }
    t->request = std::move(request);
    t->done = std::move(done);
    {
        std::lock_guard lock(impl_->mutex);
        // Policy, queue entry and count change under one lock, so nobody can see the client idle
        // while a start is already queued.
        t->tls = impl_->tls;
        impl_->starts.push_back(t);
        ++impl_->active;
    }
    curl_multi_wakeup(impl_->multi);
    return t;
}

// Only asks for the abort: the canceled result comes later through the completion function. A
// transfer that finishes first keeps its own result.
void Client::Abort(const TransferHandle& transfer) {
    if (!transfer) return;
    // Set before queueing, so a start and an abort that arrive in the same turn end the transfer
    // before it is configured.
    transfer->abortRequested = true;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->aborts.push_back(transfer);
    }
    curl_multi_wakeup(impl_->multi);
}

std::size_t Client::ActiveCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->active;
}

// Returns true at once if nothing is active and false on timeout. Inside a completion function it
// can only time out, because that transfer still counts as active.
bool Client::WaitForIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->idleCv.wait_for(lock, timeout, [this] { return impl_->active == 0; });
}

}  // namespace platform::http
