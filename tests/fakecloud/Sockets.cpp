/*
 * Relays bytes over loopback TCP, plain or through TLS, and runs a threaded acceptor. FdStream and
 * SslStream give both kinds of connection one read and write contract, so Pump can relay between
 * any two of them. TcpAcceptor::Start binds and launches the accept thread, which gives each
 * connection a worker thread. One mutex guards the open descriptors and the worker list, which
 * Stop uses to wake blocked handlers and join them.
 */
#include "fakecloud/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace fakecloud {

long FdStream::Read(char* buffer, size_t size) {
    for (;;) {
        ssize_t n = recv(m_fd, buffer, size, 0);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

bool FdStream::WriteAll(const char* data, size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a vanished peer into a failed send; without it SIGPIPE would by
        // default end the process.
        ssize_t n = send(m_fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

long SslStream::Read(char* buffer, size_t size) {
    int n = SSL_read(m_ssl, buffer, static_cast<int>(size));
    if (n > 0) return n;
    // Only the peer's close_notify counts as end of stream; a connection dropped without one
    // yields -1.
    return SSL_get_error(m_ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

bool SslStream::WriteAll(const char* data, size_t size) {
    while (size > 0) {
        int n = SSL_write(m_ssl, data, static_cast<int>(size));
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void Pump(Stream& a, Stream& b, const std::function<bool(const char*, size_t)>& onAtoB) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        bool aReady = a.HasBuffered(), bReady = b.HasBuffered();
        // TLS may hold decoded bytes left from an earlier read. The socket itself may then have
        // nothing more to offer, so waiting in poll could hang; buffered bytes are served first.
        if (!aReady && !bReady) {
            pollfd fds[2] = {{a.Fd(), POLLIN, 0}, {b.Fd(), POLLIN, 0}};
            int rc = poll(fds, 2, -1);
            if (rc < 0 && errno == EINTR) continue;
            if (rc <= 0) return;
            // Hang-ups and errors count as ready too, so that the Read below meets them and ends
            // the loop.
            aReady = fds[0].revents != 0;
            bReady = fds[1].revents != 0;
        }
        if (aReady) {
            long n = a.Read(buffer.data(), buffer.size());
            if (n <= 0) return;
            if (onAtoB && !onAtoB(buffer.data(), static_cast<size_t>(n))) return;
            if (!b.WriteAll(buffer.data(), static_cast<size_t>(n))) return;
        }
        if (bReady) {
            long n = b.Read(buffer.data(), buffer.size());
            if (n <= 0) return;
            if (!a.WriteAll(buffer.data(), static_cast<size_t>(n))) return;
        }
    }
}

int ConnectLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int LocalPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
    return ntohs(addr.sin_port);
}

bool TcpAcceptor::Start(int port, Handler handler) {
    m_handler = std::move(handler);
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) return false;
    int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listenFd, 64) != 0) {
        close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    m_port = LocalPort(m_listenFd);
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void TcpAcceptor::acceptLoop() {
    while (!m_stopping) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        int remotePort = ntohs(peer.sin_port);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            close(fd);
            return;
        }
        reapFinished();
        m_open.insert(fd);
        m_workers.emplace_back();
        // List elements keep their address through later insertions and the splice in Stop, so the
        // thread may hold this reference.
        Worker& w = m_workers.back();
        w.thread = std::thread([this, &w, fd, remotePort] {
            m_handler(fd, remotePort);
            {
                std::lock_guard<std::mutex> inner(m_mutex);
                // Erase and close share one lock: once closed, the number can be reused by a new
                // connection, and Stop must not shut down a descriptor this worker no longer owns.
                m_open.erase(fd);
                close(fd);
            }
            // Set last, outside the lock: reapFinished joins while its caller holds the mutex, so
            // a finished worker must no longer need it.
            w.done = true;
        });
    }
}

void TcpAcceptor::reapFinished() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void TcpAcceptor::Stop() {
    if (m_listenFd < 0) return;
    m_stopping = true;
    shutdown(m_listenFd, SHUT_RDWR);  // wakes accept()
    // Joining before the close keeps the descriptor number from being reused while the accept
    // thread could still pass it to accept4.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    close(m_listenFd);
    m_listenFd = -1;
    std::list<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_open) shutdown(fd, SHUT_RDWR);  // ends their reads
        // Workers are moved out and joined after unlocking, since each needs the mutex to drop its
        // descriptor; joining under it would deadlock.
        workers.splice(workers.end(), m_workers);
    }
    for (auto& w : workers) w.thread.join();
}

std::string BasicAuthValue(const std::string& userColonPassword) {
    // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
    // NUL. For the 9 bytes of "user:pass" that is 4 * 3 + 1 = 13; the call returns 12, and the
    // resize drops the NUL.
    std::string out(4 * ((userColonPassword.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(userColonPassword.data()),
                            static_cast<int>(userColonPassword.size()));
    out.resize(static_cast<size_t>(n));
    return "Basic " + out;
}

}  // namespace fakecloud
