#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// Loopback TCP plumbing shared by the fake cloud's TLS front and the test proxy.
namespace fakecloud {

// One end of a byte pipe.
class Stream {
public:
    virtual ~Stream() = default;
    virtual int Fd() const = 0;
    // > 0 bytes read, 0 at end of stream, < 0 on error.
    virtual long Read(char* buffer, size_t size) = 0;
    virtual bool WriteAll(const char* data, size_t size) = 0;
    // Bytes already decoded and waiting, which poll() cannot see.
    virtual bool HasBuffered() const { return false; }
};

class FdStream : public Stream {
public:
    explicit FdStream(int fd) : m_fd(fd) {}
    int Fd() const override { return m_fd; }
    long Read(char* buffer, size_t size) override;
    bool WriteAll(const char* data, size_t size) override;

private:
    int m_fd;
};

class SslStream : public Stream {
public:
    explicit SslStream(SSL* ssl) : m_ssl(ssl) {}
    int Fd() const override { return SSL_get_fd(m_ssl); }
    long Read(char* buffer, size_t size) override;
    bool WriteAll(const char* data, size_t size) override;
    bool HasBuffered() const override { return SSL_pending(m_ssl) > 0; }

private:
    SSL* m_ssl;
};

// Copies bytes both ways until either side ends; onAtoB sees what a sends
// before it reaches b, and ends the copying by answering false.
void Pump(Stream& a, Stream& b, const std::function<bool(const char*, size_t)>& onAtoB = {});

// A connected socket to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);
// Local port of a socket, or -1.
int LocalPort(int fd);

// Accepts on 127.0.0.1 and runs the handler for each connection on a thread
// of its own; the socket is closed when the handler returns.
class TcpAcceptor {
public:
    using Handler = std::function<void(int fd, int remotePort)>;

    TcpAcceptor() = default;
    ~TcpAcceptor() { Stop(); }
    TcpAcceptor(const TcpAcceptor&) = delete;
    TcpAcceptor& operator=(const TcpAcceptor&) = delete;

    // Port 0 takes any free port.
    bool Start(int port, Handler handler);
    int Port() const { return m_port; }
    // Ends the accept loop and every open connection, then joins.
    void Stop();

private:
    void acceptLoop();
    void reapFinished();

    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    Handler m_handler;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::set<int> m_open;
    std::list<Worker> m_workers;
};

// "user:password" as a Basic authorization value ("Basic dXNlcjpwYXNz").
std::string BasicAuthValue(const std::string& userColonPassword);

}  // namespace fakecloud
