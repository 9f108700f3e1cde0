#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "fakecloud/Sockets.h"

namespace fakecloud {

// An HTTP proxy that only tunnels (CONNECT), every tunnel to one local port,
// whatever host the client asks for.
class ConnectProxy {
public:
    struct Tunnel {
        std::string authority;           // "host:port" of the CONNECT line
        std::string proxyAuthorization;  // the header's value, empty when absent
        bool accepted = false;
    };

    explicit ConnectProxy(int upstreamPort) : m_upstreamPort(upstreamPort) {}
    ~ConnectProxy() { Stop(); }

    // Empty: no credentials asked; otherwise "user:password" for Basic.
    void RequireCredentials(const std::string& userColonPassword) { m_credentials = userColonPassword; }
    bool Start() {
        return m_acceptor.Start(0, [this](int fd, int) { serve(fd); });
    }
    void Stop() { m_acceptor.Stop(); }
    int Port() const { return m_acceptor.Port(); }
    std::vector<Tunnel> Tunnels() const;

private:
    void serve(int fd);

    int m_upstreamPort;
    std::string m_credentials;
    TcpAcceptor m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<Tunnel> m_tunnels;
};

}  // namespace fakecloud
