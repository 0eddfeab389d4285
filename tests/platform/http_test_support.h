// Loopback servers for HTTP tests, on 127.0.0.1 with an ephemeral port: a small HTTP/1.1 server
// (one request per connection, handlers by path) and a raw socket server that answers with
// canned bytes or never answers at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace http_test {

// Changes only ASCII letters, whatever the locale. Header names pass through it both when stored
// and when looked up, which makes the lookups ignore case.
inline std::string Lower(std::string s) {
    for (auto& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

struct HttpRequest {
    std::string method;
    std::string target;  // path and query
    std::string path;    // without the query
    // A header sent twice keeps only its last value, because Read assigns by name.
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    // The header's value, or "<none>".
    std::string Header(const std::string& name) const {
        auto it = headers.find(Lower(name));
        return it == headers.end() ? std::string("<none>") : it->second;
    }
    bool Has(const std::string& name) const { return headers.count(Lower(name)) != 0; }
};

struct HttpReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When false, Content-Length is left out and the client learns where the body ends only from
    // the closing of the connection.
    bool sendLength = true;

    static HttpReply Text(std::string body, std::string type = "text/plain") {
        HttpReply r;
        r.headers.push_back({"Content-Type", std::move(type)});
        r.body = std::move(body);
        return r;
    }
    // Appends without looking for an earlier header of that name, so using a name twice sends it
    // twice. It returns the object itself so that calls can be chained.
    HttpReply& With(std::string name, std::string value) {
        headers.push_back({std::move(name), std::move(value)});
        return *this;
    }
};

// Binds to port 0, so the kernel picks a free port, and passes that port back through the
// parameter. The caller owns the returned descriptor and has to close it.
inline int ListenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 16);
    // The port is known only after bind, so it is read back from the socket; ntohs turns it into
    // host byte order.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// One send may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would end
// the test process. On an error the rest is dropped silently, as a client may hang up early.
inline void SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Handlers may be added at any time; a path without a handler answers 404. The socket listens
// from construction on, so requests wait in its backlog until Start.
class LoopbackServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    // The port is fixed here, so url() and port() can be used before Start, for example to build a
    // redirect that points back to this server.
    LoopbackServer() { fd_ = ListenLoopback(port_); }
    ~LoopbackServer() { Stop(); }

    void On(const std::string& path, Handler handler) {
        // The serving thread searches this map under the same lock. Adding a path again replaces
        // its handler.
        std::lock_guard lock(mutex_);
        handlers_[path] = std::move(handler);
    }
    // Call it once per server: assigning to a std::thread that is still joinable terminates the
    // process.
    void Start() {
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting down the current connection wakes a thread blocked in recv or send, and shutting
    // down the listening socket wakes one blocked in accept. Only then can the join finish. A
    // second call, such as the destructor's after an explicit Stop, finds nothing left to do.
    void Stop() {
        if (const int c = connection_; c >= 0) ::shutdown(c, SHUT_RDWR);
        if (fd_ >= 0) {
            ::shutdown(fd_, SHUT_RDWR);
            ::close(fd_);
            fd_ = -1;
        }
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }
    // Requests received for the path, in order.
    std::vector<HttpRequest> Received(const std::string& path) const {
        // Copies are returned, so the caller can read them while the serving thread goes on
        // recording. Paths are compared without the query: a request for "/a?x=1" counts for "/a".
        std::lock_guard lock(mutex_);
        std::vector<HttpRequest> out;
        for (const auto& r : received_) {
            if (r.path == path) out.push_back(r);
        }
        return out;
    }
    int Hits(const std::string& path) const { return static_cast<int>(Received(path).size()); }

private:
    // Connections are served one after another on a single thread, so a handler that blocks also
    // holds up the requests behind it. The loop ends when accept fails, which is how Stop ends it.
    void Serve() {
        for (;;) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            connection_ = c;
            HttpRequest request;
            if (Read(c, request)) {
                Handler handler;
                {
                    // The request is recorded before its handler runs, so Hits counts it already.
                    // The handler is copied out and called after the lock is released; called
                    // under the lock, it would deadlock as soon as it used On or Received on this
                    // server.
                    std::lock_guard lock(mutex_);
                    received_.push_back(request);
                    auto it = handlers_.find(request.path);
                    if (it != handlers_.end()) handler = it->second;
                }
                HttpReply reply;
                if (handler) reply = handler(request);
                else reply.status = 404;
                std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\n";
                for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
                if (reply.sendLength && reply.status != 304 && reply.status != 204)
                    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
                out += "Connection: close\r\n\r\n";
                // A reply to HEAD still announces the length of the body but does not send it.
                if (request.method != "HEAD" && reply.status != 304) out += reply.body;
                SendAll(c, out);
            }
            // Cleared before the close, because the system may reuse the descriptor number at once
            // and Stop would then shut down some other socket.
            connection_ = -1;
            ::shutdown(c, SHUT_RDWR);
            ::close(c);
        }
    }
    // Returns false when the peer closes before the request is complete. Serve then drops the
    // connection without recording or answering it.
    static bool Read(int c, HttpRequest& request) {
        std::string data;
        char buf[4096];
        std::size_t headEnd;
        // The blank line that ends the head may be split between two reads, so all the data
        // gathered so far is searched each time.
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const auto n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            data.append(buf, static_cast<std::size_t>(n));
            // A TLS handshake (record type 22) is not HTTP: hang up at once.
            if (static_cast<unsigned char>(data[0]) == 0x16) return false;
        }
        const std::string head = data.substr(0, headEnd);
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from 4, "/a?b=1", and the path is "/a". Without a question mark, find returns npos and
        // the path is the whole target.
        const auto sp1 = first.find(' ');
        const auto sp2 = first.find(' ', sp1 + 1);
        request.method = first.substr(0, sp1);
        request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        request.path = request.target.substr(0, request.target.find('?'));
        // A head made of the request line alone contains no line break; starting at its end skips
        // the header loop.
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            auto end = head.find("\r\n", pos);
            if (end == std::string::npos) end = head.size();
            const std::string line = head.substr(pos, end - pos);
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                request.headers[Lower(line.substr(0, colon))] = value;
            }
            pos = end + 2;
        }
        // The last read may have brought the start of the body along. Those bytes are kept, and
        // the loop below fetches only what Content-Length still lacks; without that header no more
        // is read.
        request.body = data.substr(headEnd + 4);
        const auto length = request.headers.find("content-length");
        const std::size_t want = length == request.headers.end() ? 0 : std::stoul(length->second);
        while (request.body.size() < want) {
            const auto n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            request.body.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

    int fd_ = -1;
    int port_ = 0;
    // Written by the serving thread and read by Stop on another, hence atomic; -1 means that no
    // connection is being served.
    std::atomic<int> connection_{-1};
    std::thread thread_;
    // Guards handlers_ and received_. It is mutable so that the const function Received can lock
    // it.
    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
    std::vector<HttpRequest> received_;
};

// With no reply, connections are never accepted (the kernel completes them, nobody answers).
// With a reply, each accepted connection gets it after the request head and is closed.
class RawServer {
public:
    explicit RawServer(std::string reply = {}, int connections = 1) : reply_(std::move(reply)) {
        fd_ = ListenLoopback(port_);
        if (!reply_.empty()) {
            // Started in the constructor's body, when every member the thread uses has been
            // initialised. After the given number of connections it ends, and later ones stay
            // unanswered in the backlog.
            thread_ = std::thread([this, connections] {
                for (int i = 0; i < connections; ++i) {
                    const int c = ::accept(fd_, nullptr, nullptr);
                    if (c < 0) return;
                    std::string head;
                    char buf[1024];
                    // Waits for the end of the request head so that the reply does not overtake
                    // the request. If the client closes early, the loop just ends and the reply is
                    // still attempted.
                    while (head.find("\r\n\r\n") == std::string::npos) {
                        const auto n = ::recv(c, buf, sizeof buf, 0);
                        if (n <= 0) break;
                        head.append(buf, static_cast<std::size_t>(n));
                    }
                    SendAll(c, reply_);
                    ::shutdown(c, SHUT_RDWR);
                    ::close(c);
                }
            });
        }
    }
    ~RawServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A loopback address where nothing listens (a port that was free a moment ago).
inline std::string ClosedUrl(const std::string& path = "/") {
    int port = 0;
    // Binding makes the kernel name a port that nobody is using; once the socket is closed, a
    // connection to that port is refused.
    const int fd = ListenLoopback(port);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace http_test
