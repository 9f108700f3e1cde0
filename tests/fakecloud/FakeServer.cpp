/*
 * Runs an HTTPS endpoint for tests in two stages: a TLS front decrypts each client connection and
 * pumps its bytes over a loopback socket to an httplib server, whose dispatch lambda records the
 * request and then looks up an answer. The stages meet in m_byUpstreamPort, keyed by the local
 * port of the loopback socket, which httplib reports as the request's remote port; through it a
 * parsed request finds its raw bytes, connection index and server name. m_mutex guards that map,
 * the routes, the queue, the cuts and the recorded requests. The plain server must be listening
 * before the front accepts clients, and Stop halts the front first.
 */
#include "fakecloud/FakeServer.h"

#include <httplib.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/TestSecrets.h"

namespace fakecloud {

namespace {

// The sizes are compared first because strncasecmp looks at no more than a.size() bytes: without
// that test "Host" would equal "Host-Id".
bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool methodMatches(const std::string& wanted, const std::string& method) {
    return wanted == "*" || equalsNoCase(wanted, method);
}

// compare() shortens the range to what text holds, so a text shorter than the prefix is unequal
// and does not throw. An empty prefix matches every path, which is how Enqueue's default works.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Header lines of a request head (everything after the request line).
HeaderList parseHeaderLines(const std::string& head) {
    HeaderList headers;
    // pos rests on the line break before the next header, so this first find skips the request
    // line. In "GET / HTTP/1.1\r\nHost: a\r\n" it is 14, then 23, where pos + 2 equals the size of
    // 25 and the loop ends.
    size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos + 2 < head.size()) {
        size_t start = pos + 2, end = head.find("\r\n", start);
        std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos) headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
        pos = end;
    }
    return headers;
}

std::string headerValue(const HeaderList& headers, const std::string& name) {
    for (const auto& h : headers)
        if (equalsNoCase(h.first, name)) return h.second;
    return std::string();
}

// End of a chunked body starting at pos, or npos while incomplete.
size_t chunkedEnd(const std::string& data, size_t pos) {
    // Each turn reads one size line and jumps over its data. For "3\r\nabc\r\n0\r\n\r\n" from 0,
    // pos goes to 3, then 8; the zero size moves it to 11, where the empty line is found, and 13
    // is returned.
    for (;;) {
        size_t lineEnd = data.find("\r\n", pos);
        if (lineEnd == std::string::npos) return std::string::npos;
        // strtoul stops at the first character that is not a hex digit, so a chunk extension after
        // ";" does not disturb the size.
        unsigned long size = strtoul(data.substr(pos, lineEnd - pos).c_str(), nullptr, 16);
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailer lines may follow the last chunk; the body ends at an empty line, seen as a
            // line break found exactly at pos.
            size_t trailerEnd = data.find("\r\n", pos);
            while (trailerEnd != std::string::npos && trailerEnd != pos) {
                pos = trailerEnd + 2;
                trailerEnd = data.find("\r\n", pos);
            }
            return trailerEnd == std::string::npos ? std::string::npos : trailerEnd + 2;
        }
        pos += size + 2;
        if (pos > data.size()) return std::string::npos;
    }
}

// Length of the first complete request in data from `from`; 0 while incomplete.
size_t requestLength(const std::string& data, size_t from) {
    size_t headEnd = data.find("\r\n\r\n", from);
    if (headEnd == std::string::npos) return 0;
    size_t bodyStart = headEnd + 4;
    HeaderList headers = parseHeaderLines(data.substr(from, headEnd + 2 - from));
    size_t end = bodyStart;
    // Chunked framing is tried before Content-Length. With neither header, end stays at bodyStart
    // and the request has no body.
    if (strcasestr(headerValue(headers, "Transfer-Encoding").c_str(), "chunked")) {
        end = chunkedEnd(data, bodyStart);
        if (end == std::string::npos) return 0;
    } else {
        std::string length = headerValue(headers, "Content-Length");
        if (!length.empty()) end += strtoull(length.c_str(), nullptr, 10);
        if (end > data.size()) return 0;
    }
    return end - from;
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const { return headerValue(headers, name); }

size_t RecordedRequest::HeaderCount(const std::string& name) const {
    size_t n = 0;
    for (const auto& h : headers) n += equalsNoCase(h.first, name) ? 1 : 0;
    return n;
}

FakeServer::FakeServer(const TestCA& ca) {
    m_ctx = SSL_CTX_new(TLS_server_method());
    if (!m_ctx || !SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION) ||
        SSL_CTX_use_certificate(m_ctx, ca.ServerCert()) != 1 || SSL_CTX_use_PrivateKey(m_ctx, ca.ServerKey()) != 1 ||
        SSL_CTX_check_private_key(m_ctx) != 1)
        throw std::runtime_error("cannot set up the fake server's TLS context");
}

FakeServer::~FakeServer() {
    // Stop precedes the free because serveTls makes its SSL objects from m_ctx.
    Stop();
    SSL_CTX_free(m_ctx);
}

Reply FakeServer::NotFound() {
    return Reply::Json(404, R"({"code": "NotAuthorizedOrNotFound", "message": "Not found."})");
}

bool FakeServer::Start(int port) {
    std::signal(SIGPIPE, SIG_IGN);  // a peer may go away mid-write
    m_http.reset(new httplib::Server());
    // httplib keeps a pool thread on a connection for as long as it is kept alive, and a silent or
    // dripping reply blocks that thread, so the pool size bounds how many connections are served
    // at once.
    m_http->new_task_queue = [] { return new httplib::ThreadPool(64); };
    m_http->set_keep_alive_max_count(100000);
    m_http->set_keep_alive_timeout(30);
    m_http->set_tcp_nodelay(true);
    m_stopping = false;
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        HeaderList parsed(req.headers.begin(), req.headers.end());
        // The request is recorded before the answer is sought, so a handler that calls Requests()
        // finds its own request there.
        RecordedRequest request = record(req.method, req.target, req.version, req.body, req.remote_port, parsed);
        Reply reply = answer(request);
        res.status = reply.status;
        for (const auto& h : reply.headers) res.set_header(h.first.c_str(), h.second);
        if (reply.closeConnection) res.set_header("Connection", "close");
        const int upstreamPort = req.remote_port;
        // The special replies exclude one another in this order: silence wins over truncation, and
        // truncation over chunking.
        if (reply.silenceAfterHead) {
            // Holds the response open by polling until serveTls marks the connection closed or
            // Stop sets m_stopping; false then ends it as a failed transfer.
            res.set_chunked_content_provider(reply.contentType, [this, upstreamPort](size_t, httplib::DataSink&) {
                while (!clientGone(upstreamPort)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false;
            });
        } else if (reply.truncateAt < reply.body.size()) {
            // The provider runs after dispatch has returned and reply is gone, so it shares
            // ownership of a copy of the body.
            auto body = std::make_shared<std::string>(reply.body);
            const size_t sent = reply.truncateAt;
            // The full size is announced, but the provider gives up early: with a body of 10 bytes
            // and truncateAt 4, Content-Length is 10, 4 bytes are written and false makes httplib
            // drop the connection.
            res.set_content_provider(body->size(), reply.contentType.c_str(),
                                     [body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < sent) sink.write(body->data() + offset, sent - offset);
                                         return false;
                                     });
        } else if (reply.chunkSize > 0) {
            // A slow or endless-looking peer: stops once the client has gone away.
            auto body = std::make_shared<std::string>(reply.body);
            const size_t chunk = reply.chunkSize;
            const std::chrono::milliseconds pause(reply.dripMs);
            // A body of 10 bytes with chunkSize 4 goes out as 4, 4 and 2 bytes, with a pause
            // before each; the call at offset 10 then sends the closing chunk through done().
            res.set_chunked_content_provider(reply.contentType, [body, chunk, pause](size_t offset,
                                                                                     httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(pause);
                return sink.is_writable() && sink.write(body->data() + offset, std::min(chunk, body->size() - offset));
            });
        } else if (reply.contentType.empty())
            res.body = reply.body;
        else
            res.set_content(reply.body, reply.contentType.c_str());
    };
    const char* any = ".*";
    m_http->Get(any, dispatch);
    m_http->Post(any, dispatch);
    m_http->Put(any, dispatch);
    m_http->Patch(any, dispatch);
    m_http->Delete(any, dispatch);
    m_http->Options(any, dispatch);
    // Binding here, not in the thread, lets Start report a failure and fixes the port that
    // serveTls connects to.
    m_httpPort = m_http->bind_to_any_port("127.0.0.1");
    if (m_httpPort <= 0) return false;
    m_httpListenEnded = false;
    m_httpThread = std::thread([this] {
        m_http->listen_after_bind();
        m_httpListenEnded = true;
    });
    // httplib's stop() does nothing until the listen loop has begun, so a Stop
    // that came first would leave the join waiting for ever.
    while (!m_http->is_running() && !m_httpListenEnded) std::this_thread::yield();
    // The front starts last because a client may arrive at once and serveTls then needs the plain
    // server. On failure Stop also joins m_httpThread, since destroying a joinable std::thread
    // would end the process.
    if (!m_front.Start(port, [this](int fd, int remotePort) { serveTls(fd, remotePort); })) {
        Stop();
        return false;
    }
    return true;
}

void FakeServer::Stop() {
    // Set first so that silent replies leave their polling loop; otherwise their pool threads
    // would keep the join below waiting. The tests on m_http and joinable() cover a server that
    // was not started or failed to start.
    m_stopping = true;
    m_front.Stop();
    if (m_http) m_http->stop();
    if (m_httpThread.joinable()) m_httpThread.join();
}

void FakeServer::serveTls(int fd, int remotePort) {
    SSL* ssl = SSL_new(m_ctx);
    if (!ssl) return;
    // SSL_set_fd does not hand over ownership, so SSL_free leaves fd open on each path out of
    // here.
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    auto conn = std::make_shared<Connection>();
    // Numbered after the handshake, so failed handshakes use up no index and the counter equals
    // the completed ones. fetch_add returns the old value, hence the first index is 0.
    conn->index = m_tlsConnections.fetch_add(1);
    conn->remotePort = remotePort;
    if (const char* sni = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name)) conn->serverName = sni;
    int upstream = ConnectLoopback(m_httpPort);
    if (upstream >= 0) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Must be entered before any byte is forwarded, or record could find no connection for
            // the port. When the system reuses a port number, the new connection replaces the old
            // entry.
            m_byUpstreamPort[LocalPort(upstream)] = conn;
        }
        SslStream client(ssl);
        FdStream http(upstream);
        // Kept before forwarding, so a request is complete here once httplib has it.
        Pump(client, http, [this, conn](const char* data, size_t n) { return keepReceiving(*conn, data, n); });
        conn->closed = true;
        close(upstream);
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

bool FakeServer::keepReceiving(Connection& conn, const char* data, size_t n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes are kept even when they trigger a cut. This runs on the connection's own thread while
    // record reads raw on an httplib thread, hence the lock.
    conn.raw.append(data, n);
    if (m_cuts.empty()) return true;
    // Only the oldest cut is considered, so cuts take effect in the order they were added and a
    // waiting one holds back those behind it. With afterBytes 100 a matching request still passes
    // at 100 bytes and is cut at 101 or more.
    const Cut& cut = m_cuts.front();
    // The request in progress starts where the recorded ones end.
    if (conn.raw.compare(conn.consumed, cut.requestLinePrefix.size(), cut.requestLinePrefix) != 0 ||
        conn.raw.size() - conn.consumed <= cut.afterBytes)
        return true;
    if (--m_cuts.front().times == 0) m_cuts.pop_front();
    return false;
}

bool FakeServer::clientGone(int upstreamPort) {
    // m_stopping is atomic and needs no lock. Below, a port without an entry counts as gone, so a
    // silent reply cannot wait for a connection nobody will mark closed.
    if (m_stopping) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_byUpstreamPort.find(upstreamPort);
    return it == m_byUpstreamPort.end() || it->second->closed;
}

RecordedRequest FakeServer::record(const std::string& method, const std::string& target, const std::string& version,
                                   const std::string& body, int upstreamPort, const HeaderList& parsedHeaders) {
    RecordedRequest r;
    r.method = method;
    r.target = target;
    size_t q = target.find('?');
    r.path = target.substr(0, q);
    r.query = q == std::string::npos ? std::string() : target.substr(q + 1);
    r.version = version;
    r.body = body;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_byUpstreamPort.find(upstreamPort);
    if (it != m_byUpstreamPort.end()) {
        Connection& c = *it->second;
        r.connection = c.index;
        r.remotePort = c.remotePort;
        r.serverName = c.serverName;
        // The unconsumed bytes begin with this request, and advancing consumed by its length puts
        // the next one at the front: 200 consumed plus a request of 100 gives 300. A length of 0
        // leaves consumed as it is.
        size_t length = requestLength(c.raw, c.consumed);
        if (length > 0) {
            r.raw = c.raw.substr(c.consumed, length);
            c.consumed += length;
            r.headers = parseHeaderLines(r.raw.substr(0, r.raw.find("\r\n\r\n") + 2));
        }
    }
    // Without raw bytes, httplib's parsed headers stand in; they come from its map, so their order
    // may differ from the wire.
    if (r.raw.empty()) r.headers = parsedHeaders;
    for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie"})
        if (r.HasHeader(name)) ocsdk_test::secrets::NoteCredential(r.Header(name));
    m_requests.push_back(r);
    return r;
}

Reply FakeServer::answer(const RecordedRequest& request) {
    Handler handler;
    Captures captures;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (methodMatches(it->method, request.method) && startsWith(request.path, it->prefix)) {
                // Moved out before the erase, which destroys the entry; this is what makes a
                // queued reply answer only once.
                Reply reply = std::move(it->reply);
                m_queue.erase(it);
                return reply;
            }
        }
        // Walks backwards so that the newest match wins, and stops as soon as a handler is set.
        for (auto it = m_routes.rbegin(); it != m_routes.rend() && !handler; ++it) {
            if (!methodMatches(it->method, request.method)) continue;
            if (it->isPattern) {
                std::smatch m;
                // regex_match needs the whole path to fit, unlike a prefix route. The groups are
                // copied into strings, so handlers do not depend on m.
                if (!std::regex_match(request.path, m, it->pattern)) continue;
                captures.assign(m.begin(), m.end());
            } else {
                if (!startsWith(request.path, it->prefix)) continue;
                captures = {request.path};
            }
            handler = it->handler;
        }
    }
    // Called after the lock is released, so a handler may itself use Route, Enqueue or Requests;
    // m_mutex is not recursive and would deadlock.
    return handler ? handler(request, captures) : NotFound();
}

void FakeServer::Route(const std::string& method, const std::string& pathPrefix, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both overloads append to the same list, so precedence between prefix and pattern routes
    // depends only on when they were added.
    m_routes.push_back(RouteEntry{method, false, pathPrefix, std::regex(), std::move(handler)});
}

void FakeServer::Route(const std::string& method, const std::regex& pathPattern, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.push_back(RouteEntry{method, true, std::string(), pathPattern, std::move(handler)});
}

void FakeServer::Enqueue(Reply reply, const std::string& method, const std::string& pathPrefix) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Queued replies are tried oldest first; one that does not fit a request stays for a later
    // one.
    m_queue.push_back(Queued{method, pathPrefix, std::move(reply)});
}

void FakeServer::CloseDuringRequest(const std::string& requestLinePrefix, size_t afterBytes, int times) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cuts.push_back(Cut{requestLinePrefix, afterBytes, times});
}

std::vector<RecordedRequest> FakeServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

size_t FakeServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

void FakeServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Empties only the log: connection indexes, consumed offsets, queued replies and pending cuts
    // carry on.
    m_requests.clear();
}

}  // namespace fakecloud
