/*
 * Sends requests through the HTTP client to small servers on the loopback address and compares
 * what the server received with what the client reports. Completions arrive on the client's own
 * thread, so a helper turns a transfer into a blocking call that returns its result. A result
 * holds a failure kind and, if the server answered, a response; an error status fills in both,
 * while a network failure leaves the response out. The tests therefore assert that there is a
 * response before they read its fields.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/http/http_client.h"
#include "platform/http/http_date.h"
#include "platform/http_test_support.h"

using namespace platform::http;
using namespace std::chrono_literals;

namespace {

// Runs one transfer to its end (the completion arrives on the client's thread).
Result RunTransfer(Request request) {
    // Shared ownership lets the callback outlive this call: if the wait below times out and the
    // function returns, a late completion still finds both objects alive.
    auto event = std::make_shared<CompletionEvent>();
    auto result = std::make_shared<Result>();
    Client::Shared().Start(std::move(request), [event, result](Result r) {
        *result = std::move(r);
        // Signalled after the result is stored, because the waiting thread reads it as soon as the
        // wait returns.
        event->Set();
    });
    // A fatal ASSERT would need a function that returns void, so a timeout is recorded here and a
    // still empty result goes back to the caller.
    EXPECT_TRUE(event->Wait(10s)) << "the transfer did not finish";
    return *result;
}

Request Get(const std::string& uri) {
    Request r;
    r.uri = uri;
    return r;
}

}  // namespace

TEST(HttpDate, FormatsAndParsesRfc1123Exactly) {
    // Times are counted in microseconds from the start of 1970: 1,735,689,600 s times 1,000,000.
    constexpr std::int64_t kNewYear2025 = 1'735'689'600'000'000LL;
    EXPECT_EQ(FormatHttpDate(kNewYear2025), "Wed, 01 Jan 2025 00:00:00 GMT");
    EXPECT_EQ(ParseHttpDate("Wed, 01 Jan 2025 00:00:00 GMT"), kNewYear2025);
    EXPECT_EQ(FormatHttpDate(kMinDateTime), "Mon, 01 Jan 0001 00:00:00 GMT");
    EXPECT_EQ(ParseHttpDate(FormatHttpDate(kMinDateTime)), kMinDateTime);
    // One microsecond before 1970 belongs to the second before it, so the division has to round
    // down and not towards zero.
    EXPECT_EQ(FormatHttpDate(-1), "Wed, 31 Dec 1969 23:59:59 GMT");
    // Besides text that is no date, the list has a weekday that does not fit the date, another
    // zone name, a one-digit day, a lower-case month, 30 February, hour 24 and the older long form
    // with a two-digit year.
    for (const char* bad : {"0", "", "Thu, 01 Jan 2025 00:00:00 GMT", "Wed, 01 Jan 2025 00:00:00 UTC",
                            "Wed, 1 Jan 2025 00:00:00 GMT", "Wed, 01 jan 2025 00:00:00 GMT", "Sat, 30 Feb 2025 00:00:00 GMT",
                            "Wed, 01 Jan 2025 24:00:00 GMT", "Wednesday, 01-Jan-25 00:00:00 GMT"}) {
        EXPECT_FALSE(ParseHttpDate(bad)) << bad;
    }
}

TEST(HttpClient, SendsTheRequestFieldsAndReturnsTheResponse) {
    http_test::LoopbackServer s;
    // The quotes are part of an ETag's value, so they must come through unchanged in both
    // directions.
    s.On("/echo", [](const http_test::HttpRequest&) { return http_test::HttpReply::Text("hello").With("ETag", "\"v1\""); });
    s.Start();

    Request r = Get(s.url("/echo"));
    r.method = "POST";
    r.body = Bytes{'a', 'b', 'c'};
    r.contentType = "application/x-test";
    r.headers.Set("X-Custom", "1");
    r.referer = "http://referer.test/";
    // Both ends are included, as in the header itself, so this asks for 100 bytes.
    r.SetRange(100, 199);
    r.ifModifiedSince = 1'735'689'600'000'000LL;
    r.ifNoneMatch = "\"v0\"";
    const Result result = RunTransfer(r);

    // Fatal on purpose, with the error text as the message: the checks that follow read through
    // the response.
    ASSERT_EQ(result.failure, FailureKind::None) << result.errorMessage;
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->status, 200);
    EXPECT_EQ(std::string(result.response->body.begin(), result.response->body.end()), "hello");
    EXPECT_EQ(result.response->contentType, "text/plain");
    EXPECT_EQ(result.response->contentLength, 5);
    EXPECT_EQ(result.response->headers.Get("etag"), "\"v1\"") << "names compare without case";
    EXPECT_EQ(result.response->uri, s.url("/echo"));
    // The at() call throws if the server saw no request, where an index would read past the end.
    const auto seen = s.Received("/echo").at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "abc");
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-test");
    EXPECT_EQ(seen.Header("X-Custom"), "1");
    EXPECT_EQ(seen.Header("Referer"), "http://referer.test/");
    EXPECT_EQ(seen.Header("Range"), "bytes=100-199");
    EXPECT_EQ(seen.Header("If-Modified-Since"), "Wed, 01 Jan 2025 00:00:00 GMT");
    EXPECT_EQ(seen.Header("If-None-Match"), "\"v0\"");
}

TEST(HttpClient, AnOpenRangeAndAHeaderWithALineBreakAreSentSafely) {
    http_test::LoopbackServer s;
    s.On("/r", [](const http_test::HttpRequest&) { return http_test::HttpReply::Text("x"); });
    s.Start();
    Request r = Get(s.url("/r"));
    // Without a second argument the range runs to the end of the resource and the header ends in a
    // dash.
    r.SetRange(5);
    // Written out as it is, the line break would end this header and start a second one. The
    // client leaves the whole header out, not just the part after the break, and still sends the
    // request.
    r.headers.Set("X-Evil", "a\r\nX-Injected: 1");
    ASSERT_EQ(RunTransfer(r).failure, FailureKind::None);
    const auto seen = s.Received("/r").at(0);
    EXPECT_EQ(seen.Header("Range"), "bytes=5-");
    EXPECT_FALSE(seen.Has("X-Injected"));
    EXPECT_FALSE(seen.Has("X-Evil"));
}

TEST(HttpClient, ErrorStatusesComeBackAsProtocolErrorsWithTheirResponse) {
    http_test::LoopbackServer s;
    s.On("/missing", [](const http_test::HttpRequest&) {
        auto r = http_test::HttpReply::Text("nope");
        r.status = 404;
        return r;
    });
    s.On("/same", [](const http_test::HttpRequest&) {
        http_test::HttpReply r;
        r.status = 304;
        return r.With("ETag", "\"v1\"");
    });
    s.On("/moved", [](const http_test::HttpRequest&) {
        http_test::HttpReply r;
        r.status = 302;
        // The location is a bare path, so the client has to resolve it against the address it
        // asked for.
        return r.With("Location", "/same");
    });
    s.Start();
    for (const char* path : {"/missing", "/same"}) {
        const Result r = RunTransfer(Get(s.url(path)));
        // A 304 is reported in the same way as a 404, so a caller making conditional requests has
        // to look at the status in the response.
        EXPECT_EQ(r.failure, FailureKind::ProtocolError) << path;
        ASSERT_TRUE(r.response) << path;
        EXPECT_FALSE(r.errorMessage.empty());
    }
    const Result moved = RunTransfer(Get(s.url("/moved")));
    ASSERT_TRUE(moved.response);
    EXPECT_EQ(moved.response->status, 304) << "redirects are followed";
    EXPECT_EQ(moved.response->headers.Get("ETag"), "\"v1\"");
    // The address reported is the one that finally answered, not the one first asked for.
    EXPECT_EQ(moved.response->uri, s.url("/same"));
}

TEST(HttpClient, NetworkFailuresCarryAKindAndNoResponse) {
    const Result refused = RunTransfer(Get(http_test::ClosedUrl()));
    EXPECT_EQ(refused.failure, FailureKind::ConnectFailure);
    EXPECT_FALSE(refused.response);
    EXPECT_FALSE(refused.errorMessage.empty());
    // The scheme is refused, but which kind of failure that gives is left open here.
    EXPECT_NE(RunTransfer(Get("ftp://127.0.0.1/")).failure, FailureKind::None) << "only http and https";
}

TEST(HttpClient, AnHttpsAddressNeverFallsBackToPlainHttp) {
    http_test::LoopbackServer s;
    s.On("/", [](const http_test::HttpRequest&) { return http_test::HttpReply::Text("plain"); });
    s.Start();
    // An https address pointing at a port where the server speaks plain HTTP, so no TLS connection
    // can come about.
    const std::string address = "https://127.0.0.1:" + std::to_string(s.port()) + "/";
    const Result r = RunTransfer(Get(address));
    EXPECT_NE(r.failure, FailureKind::None);
    EXPECT_FALSE(r.response);
    // No request reached the handler, which shows that the client did not try again without TLS.
    EXPECT_EQ(s.Hits("/"), 0);
}

TEST(HttpClient, TheDefaultTlsPolicyIsTls12WithVerifiedPeers) {
    // A newly built client and not the shared one, so the policy read here is the one a client
    // starts with.
    Client client;
    const TlsPolicy policy = client.tlsPolicy();
    EXPECT_TRUE(policy.tls12Minimum);
    EXPECT_TRUE(policy.verifyPeer);
    EXPECT_TRUE(policy.verifyHost);
}

TEST(HttpClient, ABodyShorterThanItsLengthIsMarkedIncomplete) {
    // Announces 100 bytes but sends 10.
    http_test::RawServer raw("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 100\r\n\r\n0123456789");
    const Result r = RunTransfer(Get(raw.url()));
    ASSERT_TRUE(r.response);
    // The shortfall is not a failure: a caller that needs the whole body must check bodyComplete
    // as well. contentLength repeats the announced 100, while the body holds the 10 bytes that
    // came.
    EXPECT_EQ(r.failure, FailureKind::None);
    EXPECT_FALSE(r.response->bodyComplete);
    EXPECT_EQ(r.response->contentLength, 100);
    EXPECT_EQ(r.response->body.size(), 10u);
}

TEST(HttpClient, AbortEndsATransferThatNeverAnswers) {
    http_test::RawServer silent;  // never accepts
    auto event = std::make_shared<CompletionEvent>();
    auto result = std::make_shared<Result>();
    auto& client = Client::Shared();
    auto transfer = client.Start(Get(silent.url()), [event, result](Result r) {
        *result = std::move(r);
        event->Set();
    });
    // Shows that the transfer is still open, so the completion seen later is due to the abort.
    EXPECT_FALSE(event->Wait(50ms)) << "nobody answers";
    client.Abort(transfer);
    client.Abort(transfer);  // repeated aborts are harmless
    // An aborted transfer still completes through its callback, and that may happen after Abort
    // has returned, so the result is read only after this wait.
    ASSERT_TRUE(event->Wait(10s));
    EXPECT_EQ(result->failure, FailureKind::RequestCanceled);
    EXPECT_FALSE(result->response);
    // Once the aborted transfer is done, the shared client must have no work left.
    EXPECT_TRUE(client.WaitForIdle(10s));
}
