/*
 * Follows HTTP requests from start to callback against a loopback server, or a raw one where the
 * reply must be incomplete or missing. The transfer runs outside the frame loop and its result
 * reaches onResponse on a later frame, which is why tests may set the callback after starting the
 * request and then pump frames. The outcome is read from the request object: text or bytes for a
 * body, errorMessage and webException for a failure, response for the status.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/app/application.h"
#include "platform/http_test_support.h"
#include "services/online_test_support.h"
#include "services/quibix_http.h"

using platform::http::FailureKind;
using http_test::HttpReply;
using http_test::HttpRequest;

namespace {

struct QuibixHttpTest : OnlineTest {
    http_test::LoopbackServer server;

    // Starts a GET and pumps frames until its callback ran; the object as the callback saw it.
    QuibixHttp::Ptr Fetch(const std::string& path, const std::map<std::string, std::string>& headers = {}) {
        auto http = QuibixHttp::Request("GET", server.url(path), headers);
        bool called = false;
        // Setting the callback after Request has returned is early enough, because delivery waits
        // for a frame and none has run yet.
        http->onResponse = [&](QuibixHttp&) { called = true; };
        EXPECT_TRUE(PumpUntil([&] { return called; })) << path;
        return http;
    }
};

}  // namespace

TEST_F(QuibixHttpTest, TheContentTypeDecidesBetweenTextBytesAndNothing) {
    server.On("/json", [](const HttpRequest&) { return HttpReply::Text("{\"a\":1}", "application/json"); });
    server.On("/json-charset", [](const HttpRequest&) { return HttpReply::Text("{\"a\":1}", "application/json; charset=utf-8"); });
    // The body is the three bytes of the UTF-8 byte-order mark followed by hi. The last escape
    // ends before the h, which is not a hexadecimal digit.
    server.On("/html", [](const HttpRequest&) { return HttpReply::Text("\xEF\xBB\xBFhi", "text/html; charset=utf-8"); });
    server.On("/png", [](const HttpRequest&) { return HttpReply::Text("PNGDATA", "image/png"); });
    server.Start();

    auto json = Fetch("/json");
    EXPECT_EQ(json->text, "{\"a\":1}");
    EXPECT_FALSE(json->bytes);
    auto charset = Fetch("/json-charset");
    // The application/json type is matched as a whole, so the charset turns the same body into
    // bytes, whereas text/html below stays text with its charset.
    EXPECT_FALSE(charset->text) << "a parameter makes application/json non-textual";
    ASSERT_TRUE(charset->bytes);
    EXPECT_EQ(std::string(charset->bytes->begin(), charset->bytes->end()), "{\"a\":1}");
    EXPECT_EQ(Fetch("/html")->text, "hi") << "the byte-order mark is honoured";
    auto png = Fetch("/png");
    EXPECT_EQ(png->bytes->size(), 7u);
    EXPECT_FALSE(png->errorMessage);
    EXPECT_EQ(png->response->status, 200);
}

TEST_F(QuibixHttpTest, ABinaryBodyWithoutLengthArrivesAsNothingAndWithoutError) {
    // The reply gives no Content-Length, so only the closing of the connection marks the end of
    // its body.
    http_test::RawServer raw("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\nPNGDATA");
    auto http = QuibixHttp::Request("GET", raw.url());
    bool called = false;
    http->onResponse = [&](QuibixHttp&) { called = true; };
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    // The caller gets neither a body nor an error here, so code that expects bytes has to test for
    // them and can't rely on errorMessage alone.
    EXPECT_FALSE(http->bytes);
    EXPECT_FALSE(http->text);
    EXPECT_FALSE(http->errorMessage);
}

TEST_F(QuibixHttpTest, ABodyShorterThanDeclaredIsStreamTooShort) {
    // The header announces 50 bytes but only 3 follow.
    http_test::RawServer raw("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 50\r\n\r\nPNG");
    auto http = QuibixHttp::Request("GET", raw.url());
    bool called = false;
    http->onResponse = [&](QuibixHttp&) { called = true; };
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_EQ(http->errorMessage, "stream too short");
    // The 3 bytes that did arrive are discarded and not passed on as a partial body.
    EXPECT_FALSE(http->bytes);
}

TEST_F(QuibixHttpTest, ErrorStatusesKeepTheResponseButNoBody) {
    server.On("/304", [](const HttpRequest&) {
        HttpReply r;
        r.status = 304;
        return r.With("ETag", "\"e1\"");
    });
    server.On("/500", [](const HttpRequest&) {
        auto r = HttpReply::Text("boom");
        r.status = 500;
        return r;
    });
    server.Start();
    // The path /none has no handler, so the server answers it with 404 on its own. A 304 is
    // reported as a ProtocolError just like 404 and 500, so a caller making conditional requests
    // must look at the response status to recognise an unchanged resource.
    for (const auto& [path, status] : std::vector<std::pair<std::string, int>>{{"/304", 304}, {"/500", 500}, {"/none", 404}}) {
        auto http = Fetch(path, {{"If-None-Match", "\"e1\""}});
        EXPECT_TRUE(http->errorMessage) << path;
        EXPECT_EQ(http->webException, FailureKind::ProtocolError) << path;
        ASSERT_TRUE(http->response) << path;
        EXPECT_EQ(http->response->status, status);
        EXPECT_FALSE(http->text);
        EXPECT_FALSE(http->bytes);
    }
    // Headers given to the request reach the server unchanged, quotation marks included.
    EXPECT_EQ(server.Received("/304").at(0).Header("If-None-Match"), "\"e1\"");
}

TEST_F(QuibixHttpTest, EveryRequestCarriesTheUserAgentAndTheLanguage) {
    t->Service<platform::AppInfo>().SetProductName("Tumbo Boostling");
    t->Service<platform::AppInfo>().SetVersion("1.2.3");
    t->Service<platform::AppInfo>().SetPlatform("Android");
    // The language comes from a static function, replaced here before the request that is to carry
    // its value.
    QuibixHttp::language = [] { return std::string("de"); };
    server.On("/", [](const HttpRequest&) { return HttpReply::Text("ok"); });
    server.Start();
    // The space in the product name is removed, so Tumbo Boostling becomes TumboBoostling; version
    // and platform follow.
    EXPECT_EQ(QuibixHttp::userAgent(), "TumboBoostling/1.2.3 (Android)");
    Fetch("/");
    const auto seen = server.Received("/").at(0);
    EXPECT_EQ(seen.Header("User-Agent"), "TumboBoostling/1.2.3 (Android)");
    EXPECT_EQ(seen.Header("Accept-Language"), "de");
}

TEST_F(QuibixHttpTest, TheCallbackRunsOnALaterFrameNeverInsideRequest) {
    server.On("/", [](const HttpRequest&) { return HttpReply::Text("ok"); });
    server.Start();
    int calls = 0;
    auto http = QuibixHttp::Request("GET", server.url("/"));
    Settle();  // the transfer has finished before the callback is even set
    http->onResponse = [&](QuibixHttp& r) {
        ++calls;
        throw std::runtime_error("a failing callback");
    };
    // The transfer has already finished, yet the callback has not run: only a frame delivers it.
    EXPECT_EQ(calls, 0);
    t.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(http->completeEvent) << "dropped after delivery";
    t.Step(3);
    EXPECT_EQ(calls, 1) << "delivered once";
    // The failing callback disturbs nothing: a later request is delivered as well.
    auto next = Fetch("/");
    EXPECT_EQ(next->text, "ok");
}

TEST_F(QuibixHttpTest, ARequestThatNeverAnswersIsAbortedAfterTwentySecondsOfRealTime) {
    // Built without a reply, this server leaves the request waiting, so only the time limit can
    // end it.
    http_test::RawServer silent;
    auto http = QuibixHttp::Request("GET", silent.url());
    bool called = false;
    http->onResponse = [&](QuibixHttp&) { called = true; };
    EXPECT_EQ(http->timeout, QuibixHttp::DEFAULT_TIMEOUT);
    t.Step();
    // The limit is measured on a clock the test moves by hand, so nothing really waits 20 seconds:
    // 19.9 is still within the limit, and 19.9 + 0.2 = 20.1 is past it.
    t.AdvanceReal(19.9);
    t.Step();
    EXPECT_FALSE(called);
    EXPECT_EQ(platform::http::Client::Shared().ActiveCount(), 1u) << "still waiting at 20 s";
    t.AdvanceReal(0.2);
    t.Step();  // past the limit: aborted
    // The step above only aborts the transfer; the callback still arrives through the usual
    // delivery on a frame.
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_TRUE(http->errorMessage);
    // An abort is told apart from an error status by its kind, RequestCanceled in place of
    // ProtocolError, and by the absence of a response.
    EXPECT_EQ(http->webException, FailureKind::RequestCanceled);
    EXPECT_FALSE(http->response);
    EXPECT_FALSE(http->text);
}

TEST_F(QuibixHttpTest, ADescriptorSetsMethodRangeHeadersBodyAndTimeout) {
    server.On("/d", [](const HttpRequest&) { return HttpReply::Text("ok"); });
    server.Start();
    // The descriptor names no method, and its body makes the request a POST. The object body is
    // sent as compact JSON with the matching content type, and the number 3 in the headers becomes
    // the text 3.
    nlohmann::ordered_json descriptor = {{"uri", server.url("/d")},
                                         {"headers", {{"X-Count", 3}, {"X-Name", "n"}}},
                                         {"range", 10},
                                         {"rangeEnd", 20},
                                         {"body", {{"k", 1}}},
                                         {"timeout", 5}};
    auto http = QuibixHttp::RequestJson(descriptor);
    EXPECT_EQ(http->timeout, 5);
    bool called = false;
    http->onResponse = [&](QuibixHttp&) { called = true; };
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    auto seen = server.Received("/d").at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "{\"k\":1}");
    EXPECT_EQ(seen.Header("Content-Type"), "application/json");
    EXPECT_EQ(seen.Header("X-Count"), "3");
    EXPECT_EQ(seen.Header("X-Name"), "n");
    // Both ends of an HTTP byte range are inclusive, so 10-20 asks for 11 bytes.
    EXPECT_EQ(seen.Header("Range"), "bytes=10-20");

    auto get = QuibixHttp::RequestJson({{"uri", server.url("/d")}, {"method", "GET"}, {"body", "dropped"}});
    // The flag can be reused because the earlier request has already been delivered and won't set
    // it again.
    called = false;
    get->onResponse = [&](QuibixHttp&) { called = true; };
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    // Requests are kept per path in the order they arrive, so index 1 is the second one sent to
    // /d.
    seen = server.Received("/d").at(1);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.body, "") << "a GET sends no body";

    // This form takes the address and the body separately; a plain string body is sent as
    // text/plain, not as JSON.
    auto text = QuibixHttp::RequestJson(server.url("/d"), "plain");
    called = false;
    text->onResponse = [&](QuibixHttp&) { called = true; };
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    seen = server.Received("/d").at(2);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.Header("Content-Type"), "text/plain");

    // An argument of the wrong kind is refused by an exception from the call itself, not through
    // errorMessage and the callback.
    EXPECT_THROW(QuibixHttp::RequestJson(42), std::logic_error);
    EXPECT_THROW(QuibixHttp::RequestJson(nlohmann::ordered_json::array()), std::logic_error);
}

TEST_F(QuibixHttpTest, DatesAreRfc1123InUtc) {
    // Times are counted in microseconds since 1970: 1,735,689,600 seconds times 1,000,000.
    constexpr std::int64_t kNewYear2025 = 1'735'689'600'000'000LL;
    EXPECT_EQ(QuibixHttp::DateString(kNewYear2025), "Wed, 01 Jan 2025 00:00:00 GMT");
    std::int64_t parsed = 0;
    EXPECT_TRUE(QuibixHttp::TryParseDate("Wed, 01 Jan 2025 00:00:00 GMT", parsed));
    EXPECT_EQ(parsed, kNewYear2025);
    // A failed parse overwrites the output with kMinDateTime, so the date parsed before it is
    // lost.
    EXPECT_FALSE(QuibixHttp::TryParseDate("0", parsed));
    EXPECT_EQ(parsed, QuibixHttp::kMinDateTime);
}

TEST_F(QuibixHttpTest, TheTlsSetUpRequiresTls12AndVerifiedServers) {
    // The flag is cleared and the whole policy switched off first, so the strict values seen
    // afterwards can only come from Init.
    QuibixHttpCert::bInited = false;
    platform::http::Client::Shared().SetTlsPolicy({false, false, false});
    QuibixHttpCert::Init();
    EXPECT_TRUE(QuibixHttpCert::bInited);
    const auto policy = platform::http::Client::Shared().tlsPolicy();
    EXPECT_TRUE(policy.tls12Minimum);
    EXPECT_TRUE(policy.verifyPeer);
    EXPECT_TRUE(policy.verifyHost);

    // Validation succeeds only when both flags are true and no error bit is set; either flag being
    // false is enough to refuse.
    EXPECT_TRUE(QuibixHttpCert::Validate(true, true, QuibixHttpCert::None));
    EXPECT_FALSE(QuibixHttpCert::Validate(false, true, QuibixHttpCert::None));
    EXPECT_FALSE(QuibixHttpCert::Validate(true, false, QuibixHttpCert::None));
    // The value 6 is 2 and 4 combined, so errors are refused together as well as singly.
    for (unsigned e : {1u, 2u, 4u, 6u}) EXPECT_FALSE(QuibixHttpCert::Validate(true, true, e)) << e;

    std::vector<std::uint8_t> buffer(300);
    // The cast keeps the low byte of the product: for i = 37, 259 becomes 3.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * 7);
    const auto masked = QuibixHttpCert::Munge(buffer);
    EXPECT_NE(masked, buffer);
    // Munge is its own inverse, so the same call both masks a buffer and restores it.
    EXPECT_EQ(QuibixHttpCert::Munge(masked), buffer);
    // Bytes are written as two uppercase hexadecimal digits, so 1 appears as 0x01, and there is no
    // comma after the last one.
    EXPECT_EQ(QuibixHttpCert::BufferToString("b", {0xAB, 0x01}), "static byte[] b = {\n    0xAB, 0x01\n};\n");
}
