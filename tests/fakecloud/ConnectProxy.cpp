/*
 * Serves one proxy connection: reads the request head, records the attempt, then refuses it with
 * 407 or joins the client to the fixed upstream port. The authority asked for is recorded but does
 * not choose the destination. Attempts are kept under a mutex, so Tunnels can be called while
 * connections are served.
 */
#include "fakecloud/ConnectProxy.h"

#include <strings.h>
#include <unistd.h>

#include "support/TestSecrets.h"

namespace fakecloud {

namespace {

// Starts after the first line end, so the request line is not searched. Names match without regard
// to case, and an absent header and an empty one both give an empty string.
std::string headerValue(const std::string& head, const std::string& name) {
    size_t pos = head.find("\r\n");
    while (pos != std::string::npos) {
        size_t start = pos + 2, end = head.find("\r\n", start);
        std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t v = line.find_first_not_of(" \t", name.size() + 1);
            return v == std::string::npos ? std::string() : line.substr(v);
        }
        pos = end;
    }
    return std::string();
}

}  // namespace

std::vector<ConnectProxy::Tunnel> ConnectProxy::Tunnels() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tunnels;
}

void ConnectProxy::serve(int fd) {
    FdStream client(fd);
    std::string head;
    char c;
    // Byte by byte: nothing of the tunnel may be read past the head.
    while (head.size() < 16384 && (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0)) {
        // A client that hangs up before its head is complete leaves no record.
        if (client.Read(&c, 1) != 1) return;
        head += c;
    }
    Tunnel t;
    std::string requestLine = head.substr(0, head.find("\r\n"));
    // "CONNECT host:443 HTTP/1.1" gives "host:443". Any other method leaves the authority empty
    // and is refused below.
    if (requestLine.compare(0, 8, "CONNECT ") == 0) t.authority = requestLine.substr(8, requestLine.find(' ', 8) - 8);
    t.proxyAuthorization = headerValue(head, "Proxy-Authorization");
    ocsdk_test::secrets::NoteCredential(t.proxyAuthorization);
    t.accepted =
        !t.authority.empty() && (m_credentials.empty() || t.proxyAuthorization == BasicAuthValue(m_credentials));
    {
        // Recorded before any reply, so a client that has its answer can count on the entry being
        // there.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tunnels.push_back(t);
    }
    if (!t.accepted) {
        static const char kRefused[] =
            "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"fake\"\r\n"
            "Content-Length: 0\r\nConnection: close\r\n\r\n";
        client.WriteAll(kRefused, sizeof kRefused - 1);
        return;
    }
    int upstream = ConnectLoopback(m_upstreamPort);
    if (upstream < 0) return;
    static const char kEstablished[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (client.WriteAll(kEstablished, sizeof kEstablished - 1)) {
        FdStream server(upstream);
        Pump(client, server);
    }
    // Reached whether or not the reply could be written, so the upstream socket is closed either
    // way.
    close(upstream);
}

}  // namespace fakecloud
