// The STS loopback peer: one thread polls the listener, a wake pipe and
// every connection.

#include "tests/Peers/StsLoopbackPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

// The serving thread starts last, once the pipe, the socket and m_port are set, since Serve uses
// the descriptors without a lock. A failing pipe or bind returns early with port 0 and no thread,
// which the destructor allows for.
CStsLoopbackPeer::CStsLoopbackPeer(const std::string& address, Mode mode) : m_address(address), m_mode(mode) {
    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // A refusing peer still reserves a port: bound, but never listening.
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves port 0, so the system picks a free port, and getsockname reads it
    // back for m_port.
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &bound.sin_addr);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0)
        return;
    socklen_t length = sizeof bound;
    getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.sin_port);
    if (mode != Mode::Refuse)
        listen(m_listenFd, 64);
    m_thread = std::thread([this] { Serve(); });
}

CStsLoopbackPeer::~CStsLoopbackPeer() {
    // The flag is set before the wake, so the loop finds it as soon as poll returns. After the
    // join the serving thread is gone and the descriptors are closed without the lock.
    m_stop.store(true);
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_connections)
        close(fd);
    if (m_listenFd >= 0)
        close(m_listenFd);
    for (int fd : m_wakePipe) {
        if (fd >= 0)
            close(fd);
    }
}

void CStsLoopbackPeer::Wake() {
    // The byte's value does not matter. The pipe does not block: when it is full, a wake is
    // already waiting and a failed write loses nothing.
    const char byte = 0;
    (void)!write(m_wakePipe[1], &byte, 1);
}

unsigned CStsLoopbackPeer::Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<unsigned>(m_connections.size());
}

std::string CStsLoopbackPeer::Received() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

void CStsLoopbackPeer::DropAll() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Closing is left to the serving thread, which may be polling these descriptors. The call
        // returns before they are closed; WaitOpen(0) waits for that.
        m_toDrop = m_connections;
    }
    Wake();
}

void CStsLoopbackPeer::SendAll(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (int fd : m_connections)
        (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

bool CStsLoopbackPeer::WaitAccepted(unsigned count, int limitMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    // m_accepted is raised under m_lock, so a rise cannot slip in between the test and the wait.
    return m_changed.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return m_accepted.load() >= count; });
}

bool CStsLoopbackPeer::WaitOpen(unsigned count, int limitMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(limitMs),
                              [&] { return m_connections.size() == count; });
}

void CStsLoopbackPeer::Serve() {
    std::vector<pollfd> fds;
    while (!m_stop.load()) {
        fds.clear();
        fds.push_back({m_wakePipe[0], POLLIN, 0});
        // poll skips a negative descriptor. The entry is kept anyway, so that connections start at
        // index 2 in either case.
        fds.push_back({m_mode.load() == Mode::Refuse ? -1 : m_listenFd, POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (int fd : m_connections)
                fds.push_back({fd, POLLIN, 0});
        }
        // A timeout or an interrupted poll goes round again, which also looks at m_stop at least
        // once a second.
        if (poll(fds.data(), fds.size(), 1000) <= 0)
            continue;
        if (fds[0].revents) {
            char drain[64];
            while (read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
            std::lock_guard<std::mutex> lock(m_lock);
            for (int fd : m_toDrop) {
                // A connection may have ended since DropAll copied the list. Closing its number
                // unchecked could hit a descriptor that has since been reused.
                auto at = std::find(m_connections.begin(), m_connections.end(), fd);
                if (at != m_connections.end()) {
                    m_connections.erase(at);
                    close(fd);
                }
            }
            m_toDrop.clear();
            m_changed.notify_all();
            // The polled list may now name closed descriptors, so it is built anew. Pending input
            // is not lost: poll reports it again.
            continue;
        }
        if (fds[1].revents & POLLIN) {
            const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                std::lock_guard<std::mutex> lock(m_lock);
                if (m_mode.load() == Mode::Close)
                    close(fd);
                else
                    m_connections.push_back(fd);
                // Connections closed at once under Mode::Close count as accepted too.
                m_accepted.fetch_add(1);
                m_changed.notify_all();
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            char buffer[65536];
            const ssize_t got = recv(fds[i].fd, buffer, sizeof buffer, 0);
            std::lock_guard<std::mutex> lock(m_lock);
            if (got <= 0) {
                // The find succeeds, because this thread alone removes connections and a round
                // that drops some never gets here.
                m_connections.erase(std::find(m_connections.begin(), m_connections.end(), fds[i].fd));
                close(fds[i].fd);
            } else {
                m_received.append(buffer, static_cast<size_t>(got));
                if (m_mode.load() == Mode::Echo)
                    (void)!send(fds[i].fd, buffer, static_cast<size_t>(got), MSG_NOSIGNAL);
            }
            m_changed.notify_all();
        }
    }
}
