// The no-network gate: with "network_enabled" off only loopback hosts are reached, whatever form
// the address takes and wherever a redirect points.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/http/http_client.h"
#include "platform/http_test_support.h"

using namespace platform::http;
using namespace std::chrono_literals;

namespace {

// Makes `path` of the server answer with a redirect to `location`.
void Redirect(http_test::LoopbackServer& server, const std::string& path, std::string location) {
    // The server keeps this handler long after Redirect has returned, so the lambda owns the
    // target string by move; a reference to the parameter would dangle.
    server.On(path, [location = std::move(location)](const http_test::HttpRequest&) {
        http_test::HttpReply r;
        r.status = 302;
        r.headers.push_back({"Location", location});
        return r;
    });
}

// The switch is set through a static function of Client, so its value outlives a test. Closing it
// both before and after each test keeps the one test that opens it from changing what the others
// see.
class HttpGate : public ::testing::Test {
protected:
    void SetUp() override { Client::SetExternalNetworkAllowed(false); }
    void TearDown() override { Client::SetExternalNetworkAllowed(false); }

    // Turns the asynchronous Start into a blocking call: the callback stores the result and sets
    // the event this thread waits on. Both objects are held by shared_ptr in the callback too, so
    // one that runs after the ten seconds have passed still writes to live memory.
    static Result Run(const std::string& uri) {
        auto event = std::make_shared<CompletionEvent>();
        auto result = std::make_shared<Result>();
        Request request;
        request.uri = uri;
        Client::Shared().Start(std::move(request), [event, result](Result r) {
            *result = std::move(r);
            // Set only after the result is stored, since the waiting thread reads it as soon as
            // Wait returns.
            event->Set();
        });
        EXPECT_TRUE(event->Wait(10s)) << "the transfer did not finish";
        return *result;
    }
};

}  // namespace

TEST_F(HttpGate, TheHostIsReadByCurlsOwnParser) {
    struct Case {
        const char* uri;
        bool loopback;
    };
    for (const Case& c : {
             Case{"http://127.0.0.1:8080/x", true},
             Case{"https://127.255.0.9/", true},
             Case{"http://localhost/x", true},
             Case{"http://LocalHost:80/", true},
             Case{"http://[::1]:8080/", true},
             Case{"http://[::ffff:127.0.0.1]/", true},
             Case{"http:/evil.example/x://localhost/", false},
             Case{"http://evil.example/x://localhost/", false},
             Case{"http://localhost@evil.example/", false},
             Case{"http://evil.example#@localhost/", false},
             Case{"http://evil.example?@localhost/", false},
             Case{"http://localhost.evil.example/", false},
             Case{"http://127.0.0.1.evil.example/", false},
             Case{"http://0.0.0.0/", false},
             Case{"http://[::2]/", false},
             Case{"http://[fe80::1%25lo]/", false},
             Case{"http://10.0.0.1/", false},
             Case{"", false},
             Case{"no host at all", false},
         }) {
        EXPECT_EQ(Client::IsLoopbackUri(c.uri), c.loopback) << c.uri;
    }
}

TEST_F(HttpGate, AnOutsideAddressIsRefusedAtOnceWithoutALookup) {
    for (const char* uri : {"http://evil.example/", "http:/evil.example/x://localhost/", "https://192.0.2.1/"}) {
        bool answered = false;
        Result result;
        Request request;
        request.uri = uri;
        // Capturing locals by reference suffices here because the refusal has to arrive before
        // Start returns, which is what the test asserts next.
        Client::Shared().Start(std::move(request), [&](Result r) {
            result = std::move(r);
            answered = true;
        });
        // Answered inside Start: no transfer was queued, so no name was resolved.
        ASSERT_TRUE(answered) << uri;
        EXPECT_EQ(result.failure, FailureKind::NameResolutionFailure) << uri;
        EXPECT_NE(result.errorMessage.find("network_enabled"), std::string::npos);
    }
}

TEST_F(HttpGate, LoopbackHostsAreReachedByAddressAndByName) {
    http_test::LoopbackServer s;
    s.On("/hello", [](const http_test::HttpRequest&) { return http_test::HttpReply::Text("hi"); });
    Redirect(s, "/hop", "http://localhost:" + std::to_string(s.port()) + "/hello");
    s.Start();
    for (const std::string& uri : {s.url("/hello"), "http://localhost:" + std::to_string(s.port()) + "/hello",
                                   s.url("/hop")}) {
        // An assertion that ends the test comes next, because the response is dereferenced after
        // it.
        const Result r = Run(uri);
        ASSERT_EQ(r.failure, FailureKind::None) << uri << ": " << r.errorMessage;
        EXPECT_EQ(std::string(r.response->body.begin(), r.response->body.end()), "hi");
    }
}

TEST_F(HttpGate, ARedirectToAnOutsideAddressIsRefusedAtTheSocket) {
    http_test::LoopbackServer s;
    Redirect(s, "/away", "http://192.0.2.1:9/stolen");  // documentation range: never reached
    s.Start();
    // The first address is loopback, so Start has no ground to refuse. The refusal has to come
    // later, while the redirect is being followed, and still report the same kind and message as
    // one made in Start.
    const Result r = Run(s.url("/away"));
    EXPECT_EQ(r.failure, FailureKind::NameResolutionFailure);
    EXPECT_NE(r.errorMessage.find("network_enabled"), std::string::npos) << r.errorMessage;
    // One hit shows that the first request went through and that only the hop after it was
    // stopped.
    EXPECT_EQ(s.Hits("/away"), 1);
}

TEST_F(HttpGate, ARedirectToAnOutsideNameIsRefusedBeforeItsLookup) {
    http_test::LoopbackServer s;
    Redirect(s, "/away", "http://evil.example/stolen");
    s.Start();
    const Result r = Run(s.url("/away"));
    EXPECT_EQ(r.failure, FailureKind::NameResolutionFailure);
    // A real lookup of this name could fail with the same kind, so only the message proves that
    // the gate refused it.
    EXPECT_NE(r.errorMessage.find("network_enabled"), std::string::npos) << r.errorMessage;
}

TEST_F(HttpGate, AProxyOnThisMachineIsNotUsedToRelayARedirect) {
    // This server has no handlers. If it were used as a proxy it would answer 404 and record the
    // request, so a relay would show both in the result and in the hit counts.
    http_test::LoopbackServer proxy;
    proxy.Start();
    http_test::LoopbackServer s;
    Redirect(s, "/away", "http://192.0.2.1:9/stolen");
    s.Start();
    ::setenv("http_proxy", proxy.base().c_str(), 1);
    ::setenv("no_proxy", "", 1);
    // The variables belong to the whole process, so they are set for this one transfer and removed
    // before the checks.
    const Result r = Run(s.url("/away"));
    ::unsetenv("http_proxy");
    ::unsetenv("no_proxy");
    EXPECT_EQ(r.failure, FailureKind::NameResolutionFailure) << r.errorMessage;
    EXPECT_EQ(s.Hits("/away"), 1);
    // A client sends the absolute URL in the request line when it talks to an HTTP proxy, and the
    // server records that target as the path. The whole URL is therefore the key to count by, not
    // "/stolen".
    EXPECT_EQ(proxy.Hits("http://192.0.2.1:9/stolen"), 0);
    EXPECT_EQ(proxy.Hits(s.url("/away")), 0);
}

TEST_F(HttpGate, WithTheNetworkOnOutsideAddressesAreLeftToCurl) {
    Client::SetExternalNetworkAllowed(true);
    http_test::LoopbackServer s;
    Redirect(s, "/away", "http://0.0.0.0:1/closed");  // no one listens there
    s.Start();
    const Result r = Run(s.url("/away"));
    EXPECT_EQ(r.failure, FailureKind::ConnectFailure) << r.errorMessage;
}
