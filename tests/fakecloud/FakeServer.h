#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakecloud/Sockets.h"
#include "fakecloud/TestCA.h"

namespace httplib {
class Server;
}

namespace fakecloud {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string target;   // request target exactly as sent: path and query, undecoded
    std::string path;     // target up to "?"
    std::string query;    // after "?", empty when none
    std::string version;  // "HTTP/1.1"
    HeaderList headers;   // in the order received, names as sent
    std::string body;
    std::string raw;         // the request's bytes on the wire: request line, headers, body
    int connection = -1;     // index of the TLS connection that carried it, from 0
    int remotePort = -1;     // client's port of that connection
    std::string serverName;  // TLS server name (SNI) the client asked for

    // First value of the header, names compared without case; empty when absent.
    std::string Header(const std::string& name) const;
    size_t HeaderCount(const std::string& name) const;
    bool HasHeader(const std::string& name) const { return HeaderCount(name) > 0; }
};

struct Reply {
    int status = 200;
    HeaderList headers;
    std::string body;
    std::string contentType = "application/json";  // empty: no Content-Type line
    bool closeConnection = false;
    // > 0: the body goes out chunked (no Content-Length), chunkSize bytes at
    // a time, each after a pause of dripMs milliseconds.
    size_t chunkSize = 0;
    int dripMs = 0;
    // The head goes out, then nothing more until the client goes away.
    bool silenceAfterHead = false;
    // The head announces the whole body, but only this many bytes of it go
    // out before the connection is closed.
    size_t truncateAt = std::string::npos;

    static Reply Json(int status, std::string body) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    Reply& Header(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

// Capture groups of a pattern route (element 0 is the whole path); for a
// prefix route only the path.
using Captures = std::vector<std::string>;
using Handler = std::function<Reply(const RecordedRequest&, const Captures&)>;

// HTTPS server on 127.0.0.1 with scripted answers. TLS is ended by a front of
// our own, which keeps the raw bytes and counts connections, and the HTTP is
// served by cpp-httplib behind it. Thread-safe.
class FakeServer {
public:
    explicit FakeServer(const TestCA& ca);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    // Port 0 takes any free port. False when a port cannot be bound.
    bool Start(int port = 0);
    void Stop();
    int Port() const { return m_front.Port(); }

    // The route added last wins among those that match. method "*" matches
    // any method; paths are matched undecoded, without the query.
    void Route(const std::string& method, const std::string& pathPrefix, Handler handler);
    void Route(const std::string& method, const std::regex& pathPattern, Handler handler);
    // Answers once, before any route, the first later request that matches.
    void Enqueue(Reply reply, const std::string& method = "*", const std::string& pathPrefix = "");
    // The next `times` requests whose request line begins with
    // requestLinePrefix ("PUT /n/") have their connections closed, unanswered,
    // once more than afterBytes of each have arrived. (A client may send a
    // request again on a new connection when a reused one closes so.)
    void CloseDuringRequest(const std::string& requestLinePrefix, size_t afterBytes, int times = 1);

    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    void ClearRequests();
    // TLS connections whose handshake completed.
    int AcceptedTlsConnections() const { return m_tlsConnections; }
    // Answer given when nothing matches: 404 with a JSON error body.
    static Reply NotFound();

private:
    struct RouteEntry {
        std::string method;
        bool isPattern;
        std::string prefix;
        std::regex pattern;
        Handler handler;
    };
    struct Queued {
        std::string method, prefix;
        Reply reply;
    };
    struct Connection {
        int index = 0;
        int remotePort = 0;
        std::string serverName;
        std::string raw;      // everything the client sent
        size_t consumed = 0;  // bytes already matched to recorded requests
        std::atomic<bool> closed{false};
    };
    struct Cut {
        std::string requestLinePrefix;
        size_t afterBytes = 0;
        int times = 1;
    };

    void serveTls(int fd, int remotePort);
    // False when the bytes the connection has received end a pending cut.
    bool keepReceiving(Connection& conn, const char* data, size_t n);
    // Whether the client of the request that came over this upstream port
    // has gone, or the server is stopping.
    bool clientGone(int upstreamPort);
    Reply answer(const RecordedRequest& request);
    RecordedRequest record(const std::string& method, const std::string& target, const std::string& version,
                           const std::string& body, int upstreamPort, const HeaderList& parsedHeaders);

    SSL_CTX* m_ctx = nullptr;
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_httpThread;
    std::atomic<bool> m_httpListenEnded{false};
    int m_httpPort = 0;
    TcpAcceptor m_front;
    std::atomic<int> m_tlsConnections{0};

    mutable std::mutex m_mutex;
    std::vector<RouteEntry> m_routes;
    std::deque<Queued> m_queue;
    std::deque<Cut> m_cuts;
    std::atomic<bool> m_stopping{false};
    std::vector<RecordedRequest> m_requests;
    std::map<int, std::shared_ptr<Connection>> m_byUpstreamPort;
};

}  // namespace fakecloud
