// A test HTTP(S) server of our own on cpp-httplib: listens on 127.0.0.1 at a free port from
// construction on (requests wait in the backlog until Start), records every request before its
// handler runs, and stops by itself when destroyed. HTTPS listeners take a certificate made by
// the test CA (support/test_ca.h) and, for refusal tests, the highest TLS version to offer.
// Handlers run on the server's threads; the record is guarded.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_ca.h"

namespace test_support {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string target;  // path and query
    std::map<std::string, std::string> headers;  // names in lower case
    int remotePort = 0;  // the client's port: equal for requests over one connection
    // The header's value, or "<none>".
    std::string Header(const std::string& name) const;
    bool Has(const std::string& name) const;
};

struct TlsOptions {
    Certificate certificate;
    // 0: TLS 1.2 and later; TLS1_1_VERSION (0x0302) or TLS1_VERSION (0x0301) for a server that
    // offers nothing newer.
    int maxVersion = 0;
};

class TestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Plain HTTP.
    TestServer();
    // HTTPS with the certificate.
    explicit TestServer(TlsOptions tls);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Handlers are added before Start.
    void Get(const std::string& path, Handler handler);
    void Start();
    // Serves many requests per connection (idle ones are closed after a second). Stopping then
    // waits for the idle connections: a keep-alive test uses a client of its own, ended first.
    void EnableKeepAlive();
    // Stops listening and closes every connection; idempotent.
    void Stop();

    int port() const { return port_; }
    std::string base() const;
    std::string url(const std::string& path) const { return base() + path; }

    std::vector<ReceivedRequest> Received(const std::string& path) const;
    std::vector<ReceivedRequest> All() const;
    int Hits(const std::string& path) const { return static_cast<int>(Received(path).size()); }
    // Blocks until `count` requests for the path have arrived or the time has passed.
    bool WaitForHits(const std::string& path, int count, std::chrono::milliseconds timeout) const;

    // Answers with the text, its type and the caching headers given.
    static Handler Text(std::string body, std::string type, std::vector<std::pair<std::string, std::string>> headers = {});

private:
    void Bind();

    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    bool stopped_ = false;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<ReceivedRequest> received_;
};

}  // namespace test_support
