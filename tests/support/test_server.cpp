/*
 * Runs an httplib server on a free loopback port, with or without TLS, and records the requests it
 * receives. The port is bound during construction, so addresses are known before Start moves the
 * accept loop to its own thread. Requests are stored under a mutex before routing, and the query
 * methods read them under the same mutex from the test's thread. Stop, which the destructor also
 * calls, ends the loop and joins the thread.
 */
#include "support/test_server.h"

#include <openssl/ssl.h>

#include <stdexcept>

namespace test_support {
namespace {

// ASCII letters only, whatever the locale. Header names pass through here when stored and when
// looked up, which makes the lookup ignore case.
std::string Lower(std::string s) {
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

}  // namespace

std::string ReceivedRequest::Header(const std::string& name) const {
    auto it = headers.find(Lower(name));
    // The marker tells a header that was not sent from one sent with an empty value.
    return it == headers.end() ? std::string("<none>") : it->second;
}

bool ReceivedRequest::Has(const std::string& name) const { return headers.count(Lower(name)) != 0; }

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) { Bind(); }

TestServer::TestServer(TlsOptions tls) : tls_(true) {
    // Returning false from here leaves the server invalid, which the check after construction
    // turns into an exception.
    auto setup = [tls](SSL_CTX& ctx) {
        if (SSL_CTX_use_certificate(&ctx, tls.certificate.cert.get()) != 1) return false;
        if (SSL_CTX_use_PrivateKey(&ctx, tls.certificate.key.get()) != 1) return false;
        if (tls.maxVersion != 0) {
            // Old protocol versions need the lowest security level to be offered at all.
            SSL_CTX_set_security_level(&ctx, 0);
            SSL_CTX_set_min_proto_version(&ctx, TLS1_VERSION);
            SSL_CTX_set_max_proto_version(&ctx, tls.maxVersion);
        } else {
            // With maxVersion 0 the server offers TLS 1.2 and later.
            SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        }
        return true;
    };
    server_ = std::make_unique<httplib::SSLServer>(setup);
    if (!server_->is_valid()) throw std::runtime_error("TestServer: the TLS set-up failed");
    Bind();
}

void TestServer::Bind() {
    // One request per connection unless a test asks for keep-alive: the shared client keeps idle
    // connections, and the server's workers would otherwise wait for them when it stops.
    server_->set_keep_alive_max_count(1);
    server_->set_keep_alive_timeout(1);
    // Short limits, so that a silent client cannot hold a worker for long while the server is
    // stopping.
    server_->set_read_timeout(2, 0);
    server_->set_write_timeout(2, 0);
    // Runs before a route is chosen, so requests that end in a 404 are recorded too. By the time a
    // client has its answer, its request is already in the list.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        ReceivedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        r.remotePort = req.remote_port;
        // The names are keys of a map, so of a header sent twice one value remains.
        for (const auto& [name, value] : req.headers) r.headers[Lower(name)] = value;
        {
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(r));
        }
        arrived_.notify_all();
        // Lets the normal routing go on to answer the request.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("TestServer: no free loopback port");
}

TestServer::~TestServer() { Stop(); }

void TestServer::Get(const std::string& path, Handler handler) { server_->Get(path, std::move(handler)); }

void TestServer::EnableKeepAlive() { server_->set_keep_alive_max_count(100); }

void TestServer::Start() {
    // A second call does nothing while the thread exists, which lets Stop call Start without
    // checking.
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void TestServer::Stop() {
    if (stopped_) return;
    // The listening socket closes only once the accept loop runs: a server never started (or
    // stopped at once) starts first.
    Start();
    // stop() acts on a running loop, so Stop waits for it to come up, for at most five seconds.
    // The join then makes sure that no handler is still running when Stop returns.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    stopped_ = true;
}

std::string TestServer::base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

// Compares the path without its query, which is kept in target, and returns copies, so later
// requests do not alter the result.
std::vector<ReceivedRequest> TestServer::Received(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedRequest> out;
    for (const auto& r : received_) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

std::vector<ReceivedRequest> TestServer::All() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool TestServer::WaitForHits(const std::string& path, int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Counts the whole history, not just arrivals during the wait: with one earlier hit, a count
    // of 2 waits for one more. Returns false if the time runs out first.
    return arrived_.wait_for(lock, timeout, [&] {
        int n = 0;
        for (const auto& r : received_) n += r.path == path ? 1 : 0;
        return n >= count;
    });
}

TestServer::Handler TestServer::Text(std::string body, std::string type, std::vector<std::pair<std::string, std::string>> headers) {
    // The handler outlives this call, so it owns the body, type and headers, and can give the same
    // answer many times.
    return [body = std::move(body), type = std::move(type), headers = std::move(headers)](const httplib::Request&, httplib::Response& res) {
        for (const auto& [name, value] : headers) res.set_header(name, value);
        res.set_content(body, type);
    };
}

}  // namespace test_support
