// HTTPS against real TLS listeners on loopback, with a certificate authority made by the test.
#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <chrono>
#include <memory>

#include "platform/http/http_client.h"
#include "platform/testing/temp_folder.h"
#include "support/test_ca.h"
#include "support/test_server.h"

using namespace platform::http;
using namespace std::chrono_literals;
using test_support::TestCa;
using test_support::TestServer;
using test_support::TlsOptions;

namespace {

// The folder and the authority are shared by all tests of the suite, while each test makes its own
// clients and servers.
struct HttpTlsTest : ::testing::Test {
    static void SetUpTestSuite() {
        folder_ = new platform::testing::TempFolder();
        ca_ = new TestCa(folder_->path());
    }
    static void TearDownTestSuite() {
        // The authority was given the folder's path, so it goes first and the folder last, the
        // reverse of their creation.
        delete ca_;
        delete folder_;
        ca_ = nullptr;
        folder_ = nullptr;
    }
    // A client that trusts the test authority (or the system's, without it).
    static std::unique_ptr<Client> MakeClient(bool trustTestCa = true) {
        // A client of its own rather than the shared one: the trust policy is set per client, so a
        // trusting and an untrusting client can exist side by side.
        auto client = std::make_unique<Client>();
        TlsPolicy policy;
        if (trustTestCa) policy.caFile = ca_->caFile();
        client->SetTlsPolicy(policy);
        return client;
    }
    // Blocks until the callback has stored the result and set the event. The client is only
    // borrowed and has to live until this returns.
    static Result Run(Client& client, const std::string& uri) {
        auto event = std::make_shared<CompletionEvent>();
        auto result = std::make_shared<Result>();
        Request request;
        request.uri = uri;
        client.Start(std::move(request), [event, result](Result r) {
            *result = std::move(r);
            event->Set();
        });
        EXPECT_TRUE(event->Wait(10s)) << "the transfer did not finish";
        return *result;
    }
    // The second member is where the version cases below put an OpenSSL protocol constant; with a
    // plain certificate it stays 0.
    static TlsOptions Valid() { return {ca_->Issue(TestCa::LoopbackNames()), 0}; }

    static inline platform::testing::TempFolder* folder_ = nullptr;
    static inline TestCa* ca_ = nullptr;
};

}  // namespace

TEST_F(HttpTlsTest, AServerCertifiedByTheTrustedAuthorityAnswers) {
    TestServer server(Valid());
    server.Get("/hello", TestServer::Text("secure", "text/plain"));
    server.Start();
    auto client = MakeClient();
    const Result r = Run(*client, server.url("/hello"));
    ASSERT_EQ(r.failure, FailureKind::None) << r.errorMessage;
    ASSERT_TRUE(r.response);
    EXPECT_EQ(std::string(r.response->body.begin(), r.response->body.end()), "secure");
    EXPECT_EQ(server.Hits("/hello"), 1);

    // A second client is needed because the first already holds the test authority in its policy.
    // The same server and the same certificate must now fail, so the CA file alone makes the
    // difference.
    auto untrusting = MakeClient(false);
    EXPECT_EQ(Run(*untrusting, server.url("/hello")).failure, FailureKind::TrustFailure)
        << "without the CA file the test authority is nobody's";
    // Still one hit, from the trusting client: the handshake failed before a request could be
    // sent.
    EXPECT_EQ(server.Hits("/hello"), 1);
}

TEST_F(HttpTlsTest, ServersThatCannotBeTrustedAreRefused) {
    struct Case {
        const char* label;
        TlsOptions tls;
        FailureKind failure;
    };
    // Each row breaks one thing only. The version rows carry a valid certificate, so their failure
    // can come only from the protocol, which is why their kind differs. Validity is given in
    // seconds from now: the expired certificate ran from seven days ago (-604800) until one day
    // ago, and the one not yet valid starts in a day.
    const Case cases[] = {
        {"self-signed", {TestCa::SelfSigned(TestCa::LoopbackNames()), 0}, FailureKind::TrustFailure},
        {"expired", {ca_->Issue(TestCa::LoopbackNames(), -7 * 86400, -86400), 0}, FailureKind::TrustFailure},
        {"not yet valid", {ca_->Issue(TestCa::LoopbackNames(), 86400, 7 * 86400), 0}, FailureKind::TrustFailure},
        {"another name", {ca_->Issue({"config.tumborocket.invalid"}), 0}, FailureKind::TrustFailure},
        {"TLS 1.1 only", {ca_->Issue(TestCa::LoopbackNames()), TLS1_1_VERSION}, FailureKind::SecureChannelFailure},
        {"TLS 1.0 only", {ca_->Issue(TestCa::LoopbackNames()), TLS1_VERSION}, FailureKind::SecureChannelFailure},
    };
    auto client = MakeClient();
    for (const Case& c : cases) {
        // The certificate is handed over at construction, so each case gets its own server, while
        // one client that trusts the test authority serves them all.
        TestServer server(c.tls);
        server.Get("/", TestServer::Text("must not arrive", "text/plain"));
        server.Start();
        const Result r = Run(*client, server.url("/"));
        EXPECT_EQ(r.failure, c.failure) << c.label << ": " << r.errorMessage;
        // A refused server must leave no response at all, not even an empty one with the failure
        // beside it.
        EXPECT_FALSE(r.response) << c.label;
        EXPECT_EQ(server.Hits("/"), 0) << c.label << ": no request was sent";
    }
}

TEST_F(HttpTlsTest, RedirectsFromHttpsNeverLeadToPlainHttp) {
    TestServer plain;
    plain.Get("/target", TestServer::Text("plain", "text/plain"));
    plain.Start();
    TestServer secure(Valid());
    const std::string plainTarget = plain.url("/target");
    // The address is captured by value, so the handler needs neither the plain server nor the
    // local string when it runs.
    secure.Get("/down", [plainTarget](const httplib::Request&, httplib::Response& res) { res.set_redirect(plainTarget); });
    // A relative target is resolved against the address that redirects, so this hop stays on https
    // and on the same port.
    secure.Get("/across", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
    secure.Get("/target", TestServer::Text("secure", "text/plain"));
    secure.Start();
    auto client = MakeClient();

    const Result down = Run(*client, secure.url("/down"));
    // The exact failure kind is left open; it must only be neither a success nor a protocol error.
    // The hit count after it is the stronger check, since it shows that nothing went out in plain
    // text.
    EXPECT_NE(down.failure, FailureKind::None);
    EXPECT_NE(down.failure, FailureKind::ProtocolError);
    EXPECT_EQ(plain.Hits("/target"), 0) << "the plain server was never asked";

    const Result across = Run(*client, secure.url("/across"));
    ASSERT_EQ(across.failure, FailureKind::None) << across.errorMessage;
    // The response carries the address that finally answered, not "/across", which was asked for.
    EXPECT_EQ(across.response->uri, secure.url("/target"));

    // From plain http a redirect may go either way.
    plain.Stop();
    TestServer plainAgain;
    const std::string secureTarget = secure.url("/target");
    plainAgain.Get("/up", [secureTarget](const httplib::Request&, httplib::Response& res) { res.set_redirect(secureTarget); });
    plainAgain.Start();
    // The same client that refused the step down from https follows this step up, and the TLS body
    // proves that it arrived at the secure server.
    const Result up = Run(*client, plainAgain.url("/up"));
    ASSERT_EQ(up.failure, FailureKind::None) << up.errorMessage;
    EXPECT_EQ(std::string(up.response->body.begin(), up.response->body.end()), "secure");
}

TEST_F(HttpTlsTest, ConnectionsAreKeptAliveBetweenRequests) {
    auto client = MakeClient();  // ended before the server, which waits for idle connections
    TestServer server(Valid());
    server.EnableKeepAlive();
    server.Get("/a", TestServer::Text("a", "text/plain"));
    server.Get("/b", TestServer::Text("b", "text/plain"));
    server.Start();
    // Run waits for each answer, so the first connection is idle when the second request starts
    // and can be taken again. Started together, the two could need a connection each.
    ASSERT_EQ(Run(*client, server.url("/a")).failure, FailureKind::None);
    ASSERT_EQ(Run(*client, server.url("/b")).failure, FailureKind::None);
    const auto all = server.All();
    ASSERT_EQ(all.size(), 2u);
    // The remote port is the client's end of the connection, so equal ports mean that both
    // requests came over the same socket.
    EXPECT_EQ(all[0].remotePort, all[1].remotePort) << "one connection, one handshake";
    // Locals are destroyed in reverse order, which would end the server first. Resetting the
    // client here closes its idle connection, so that the server has nothing to wait for.
    client.reset();
}
