// The game's online world on one test server: the configuration host with the master
// configuration (signed with the development key of tools/dev-keys), the version document, the
// connectivity test file, the translation patch list and its table, and any other document a
// test adds. Every document carries an ETag and answers a matching If-None-Match with 304;
// httplib answers Range requests with 206. A document may be sent chunked, or cut off after some
// bytes with the connection closed (a server that vanishes mid-answer). Documents may be changed
// while the server runs.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "support/test_server.h"

namespace test_support {

struct Document {
    std::string body;
    std::string type = "application/json";
    std::string cacheControl = "max-age=600";
    bool chunked = false;
    long vanishAfter = -1;  // >= 0: send this many bytes of the declared length, then hang up
    int status = 200;
};

class GameServer {
public:
    static constexpr const char* kMasterPath = "/quibix-config/tumbo-rocket/master.json";
    static constexpr const char* kTestFilePath = "/quibix-config/common/Test.json";
    static constexpr const char* kVersionPath = "/quibix-config/tumbo-rocket/versions.json";
    static constexpr const char* kPatchListPath = "/quibix-config/tumbo-rocket/translations.json";
    static constexpr const char* kPatchTablesPath = "/quibix-config/tumbo-rocket/translations";
    static constexpr const char* kConnectivityText = "47";

    // Plain HTTP, or HTTPS with the certificate.
    explicit GameServer(std::optional<TlsOptions> tls = std::nullopt);

    TestServer& server() { return *server_; }
    // The configuration host (scheme, address and port).
    std::string host() const { return server_->base(); }
    std::string url(const std::string& path) const { return server_->url(path); }

    // The master configuration's JSON object, signed on the way out. By default it names the
    // version document and the translation patch list of this server.
    void SetMaster(const std::string& json, std::string cacheControl = "max-age=600");
    std::string DefaultMaster() const;
    void SetVersionDocument(const std::string& text);
    // The English patch table; the patch list names this server's table folder.
    void SetPatchTable(const std::string& json);
    void Serve(const std::string& path, Document document);
    // The document's ETag as sent.
    std::string ETagOf(const std::string& path) const;

    void Start() { server_->Start(); }
    void Stop() { server_->Stop(); }

    // The text signed with the development key, as the signed-text check reads it.
    static std::string SignWithDevelopmentKey(const std::string& body);

private:
    void Answer(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<TestServer> server_;
    mutable std::mutex mutex_;
    std::map<std::string, Document> documents_;
};

}  // namespace test_support
