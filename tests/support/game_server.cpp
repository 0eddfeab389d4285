/*
 * Serves a table of documents, keyed by path, through one catch-all handler. The setters end in
 * Serve, which replaces a table entry, and Answer copies the entry out under the same mutex, so a
 * document can change while the server runs. The constructor fills in a complete default world,
 * with the master configuration signed on its way into the table. A test then changes what it
 * needs and calls Start.
 */
#include "support/game_server.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "platform/crypto/crypto.h"

namespace test_support {
namespace {

// Escapes quotes and backslashes and passes everything else through, which is enough for the URLs
// quoted here: a"b becomes "a\"b".
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// TestServer binds its port while it is constructed, so url() already gives full addresses for the
// default documents, before Start.
GameServer::GameServer(std::optional<TlsOptions> tls)
    : server_(tls ? std::make_unique<TestServer>(std::move(*tls)) : std::make_unique<TestServer>()) {
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    SetMaster(DefaultMaster());
    SetVersionDocument("false");
    Serve(kTestFilePath, {kConnectivityText, "application/json", "max-age=60"});
    Serve(kPatchListPath, {"{\"Tables\": [" + JsonString(url(kPatchTablesPath)) + "]}"});
    SetPatchTable("{}");
}

std::string GameServer::DefaultMaster() const {
    return "{\"updateRequired\": " + JsonString(url(kVersionPath)) + ", \"translationPatchConfig\": " +
           JsonString(url(kPatchListPath)) + "}";
}

std::string GameServer::SignWithDevelopmentKey(const std::string& body) {
    // Read once, on the first call, and kept for the rest of the process.
    static const std::string pem = [] {
        std::ifstream in(std::string(TR_SOURCE_DIR) + "/tools/dev-keys/dev_private.pem", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // The signature covers the exact bytes of the body and stands on its own line ahead of it.
    // Even a changed space in the body after signing would break the match.
    const auto signature = platform::crypto::RsaSha256Sign(pem, platform::crypto::AsBytes(body));
    if (!signature) throw std::runtime_error("GameServer: cannot sign with tools/dev-keys/dev_private.pem");
    return "//sig-0:" + platform::crypto::Base64Encode(*signature) + "\n" + body;
}

void GameServer::SetMaster(const std::string& json, std::string cacheControl) {
    Serve(kMasterPath, {SignWithDevelopmentKey(json), "application/json", std::move(cacheControl)});
}

void GameServer::SetVersionDocument(const std::string& text) { Serve(kVersionPath, {text}); }

void GameServer::SetPatchTable(const std::string& json) { Serve(std::string(kPatchTablesPath) + "/en.json", {json}); }

// Replaces the whole document, not just its text: a status, chunked flag or cache header set
// earlier falls back to its default unless it is passed again.
void GameServer::Serve(const std::string& path, Document document) {
    std::lock_guard lock(mutex_);
    documents_[path] = std::move(document);
}

// Derived from the body alone, cut to 32 bits and put in quotes. The same text therefore keeps its
// tag when the status or cache header changes. An unknown path gives an empty string.
std::string GameServer::ETagOf(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = documents_.find(path);
    if (it == documents_.end()) return {};
    return "\"" + std::to_string(std::hash<std::string>{}(it->second.body) & 0xffffffffu) + "\"";
}

void GameServer::Answer(const httplib::Request& req, httplib::Response& res) {
    Document doc;
    {
        std::lock_guard lock(mutex_);
        auto it = documents_.find(req.path);
        if (it == documents_.end()) {
            res.status = 404;
            return;
        }
        doc = it->second;
    }
    const std::string etag = ETagOf(req.path);
    // Left unset for 200, so that httplib answers a Range request with 206.
    if (doc.status != 200) res.status = doc.status;
    if (!doc.cacheControl.empty()) res.set_header("Cache-Control", doc.cacheControl);
    res.set_header("ETag", etag);
    // Tested before any form of body, so a match gives 304 even for a document with its own
    // status, and the two headers above still go out.
    if (req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
    }
    if (doc.vanishAfter >= 0) {
        const std::size_t cut = static_cast<std::size_t>(doc.vanishAfter);
        // The provider runs after this method has returned and doc is gone, so it shares ownership
        // of a copy. With a body of 100 bytes and vanishAfter 40, 100 is declared, the first call
        // sends 40, and the next, at offset 40, returns false and ends the connection.
        auto body = std::make_shared<std::string>(doc.body);
        res.set_content_provider(body->size(), doc.type, [body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            if (offset >= cut) return false;  // hang up: the declared length is never reached
            const std::size_t n = std::min(length, cut - offset);
            sink.write(body->data() + offset, n);
            return true;
        });
        return;
    }
    if (doc.chunked) {
        auto body = std::make_shared<std::string>(doc.body);
        res.set_chunked_content_provider(doc.type, [body](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            // Pieces of at most seven bytes: a body of 16 goes out as 7, 7 and 2, and the call at
            // offset 16 ends the stream.
            sink.write(body->data() + offset, std::min<std::size_t>(7, body->size() - offset));
            return true;
        });
        return;
    }
    res.set_content(doc.body, doc.type);
}

}  // namespace test_support
