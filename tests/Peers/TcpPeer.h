/*
 * Opens, accepts and drives TCP connections over loopback with plain blocking calls on the
 * caller's own thread. A listener hands out connection objects from Accept, and TcpPeerConnect
 * makes them from the other side. Each connection object owns its descriptor and closes it when
 * destroyed; ownership passes on by move, and -1 marks an object that holds none. Failure to
 * connect or accept shows as an object whose Valid is false, so callers test that before they send
 * or receive. The calls here set no time limit: a receive lasts until data, the end of the stream
 * or an error.
 */
#pragma once
// A plain blocking TCP peer on loopback for socket tests: the other end of
// the connections the platform layer makes and accepts.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

class CTcpPeerConn {
public:
    explicit CTcpPeerConn(int fd = -1) : m_fd(fd) {}
    CTcpPeerConn(CTcpPeerConn&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    // The two descriptors change places, so the one held before is closed when the source object
    // is destroyed, not at the assignment.
    CTcpPeerConn& operator=(CTcpPeerConn&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~CTcpPeerConn() { Close(); }

    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    bool Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            // send may take fewer bytes than asked, so the loop sends the rest. A false result can
            // follow a part that did go out.
            const ssize_t sent = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return true;
    }
    // Reads exactly count bytes, or what came before the stream ended.
    std::string Receive(size_t count) {
        std::string bytes;
        while (bytes.size() < count) {
            char chunk[65536];
            // Never asks for more than is still missing, so later bytes stay in the socket for the
            // next call.
            const size_t want = count - bytes.size() < sizeof chunk ? count - bytes.size() : sizeof chunk;
            const ssize_t got = recv(m_fd, chunk, want, 0);
            if (got <= 0)
                break;
            bytes.append(chunk, static_cast<size_t>(got));
        }
        return bytes;
    }
    // Reads until the stream ends; *error gets the errno that ended it (0
    // for an orderly end).
    std::string ReceiveAll(int* error) {
        std::string bytes;
        for (;;) {
            char chunk[65536];
            const ssize_t got = recv(m_fd, chunk, sizeof chunk, 0);
            if (got > 0) {
                bytes.append(chunk, static_cast<size_t>(got));
                continue;
            }
            *error = got == 0 ? 0 : errno;
            return bytes;
        }
    }
    // The other end reads an end of stream, while this side can still receive what it sends.
    void ShutdownWrite() { shutdown(m_fd, SHUT_WR); }
    void Close() {
        if (m_fd >= 0)
            close(m_fd);
        // Forgetting the number lets Close run again, as the destructor does after an explicit
        // call, without closing a descriptor that was reused meanwhile.
        m_fd = -1;
    }

private:
    int m_fd;
};

class CTcpPeerListener {
public:
    // Listens on 127.0.0.1 at a port the system picks.
    explicit CTcpPeerListener(int backlog = 16) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 from the zeroed address lets the system choose; getsockname then tells which port
        // it took.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, backlog);
        socklen_t length = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~CTcpPeerListener() { close(m_fd); }
    CTcpPeerListener(const CTcpPeerListener&) = delete;
    CTcpPeerListener& operator=(const CTcpPeerListener&) = delete;

    uint16_t Port() const { return m_port; }
    // Waits for a client. If accept4 fails, its -1 goes into the object and Valid returns false.
    CTcpPeerConn Accept() { return CTcpPeerConn(accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)); }

private:
    int m_fd;
    uint16_t m_port;
};

// A blocking connection to 127.0.0.1 (or ::1) at the port.
inline CTcpPeerConn TcpPeerConnect(uint16_t port, bool ipv6 = false) {
    const int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int result;
    if (ipv6) {
        sockaddr_in6 address = {};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(port);
        result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    // No object owns the socket yet, so it is closed here before an empty connection is returned.
    if (result != 0) {
        close(fd);
        return CTcpPeerConn();
    }
    return CTcpPeerConn(fd);
}
