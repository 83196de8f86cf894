/*
 * Offers blocking TCP calls with a time limit and a cancel flag on top of non-blocking sockets and
 * poll. Connect, SendAll and Receive do their waiting in WaitFor, which checks one absolute
 * deadline, so a limit from SetTimeLimit is shared by the calls after it, not restarted for each.
 * ReceiveLine reads ahead into m_buffer, and Receive hands out what is left there before it goes
 * to the socket, so lines and raw bytes can be mixed on one connection.
 */
#include "Core/Platform/Common/SocketBlocking.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"

namespace {

// How often a wait looks at the cancel flag.
constexpr int SOCKET_BLOCKING_POLL_MS = 100;

uint64_t NowMs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// The end of the connect: 0 when it connected, else the error.
int ConnectResult(int fd) {
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

}  // namespace

void CSocketBlocking::SetTimeLimit(uint32_t milliseconds) {
    // UINT64_MAX marks "no limit". Otherwise a limit of 5000 set when the clock reads 20000 gives
    // the deadline 25000.
    m_deadline = milliseconds == SOCKET_BLOCKING_NO_LIMIT ? UINT64_MAX : NowMs() + milliseconds;
}

bool CSocketBlocking::Stopped() const {
    return (m_cancel && m_cancel->load(std::memory_order_relaxed)) || NowMs() >= m_deadline;
}

// True means that poll reported something, which may be an error or a hang-up; the caller's next
// socket call tells which.
bool CSocketBlocking::WaitFor(short events) {
    for (;;) {
        if (m_cancel && m_cancel->load(std::memory_order_relaxed))
            return false;
        const uint64_t now = NowMs();
        if (now >= m_deadline)
            return false;
        int slice = -1;
        if (m_cancel)
            slice = SOCKET_BLOCKING_POLL_MS;
        if (m_deadline != UINT64_MAX) {
            const uint64_t left = m_deadline - now;
            // With a cancel flag and 250 ms left the slices are 100, 100 and 50. Without a flag a
            // long wait is capped to fit poll's int, and the loop goes round for the rest.
            if (slice < 0 || left < static_cast<uint64_t>(slice))
                slice = left > 1000000 ? 1000000 : static_cast<int>(left);
        }
        pollfd entry = {m_fd.Get(), events, 0};
        const int ready = poll(&entry, 1, slice);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool CSocketBlocking::Connect(const char* host, unsigned port) {
    Close();
    if (!host || !host[0] || port == 0 || port > 65535)
        return false;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    char service[8];
    StrPrintf(service, sizeof(service), "%u", port);
    addrinfo* addresses = nullptr;
    if (getaddrinfo(host, service, &hints, &addresses) != 0)
        return false;
    for (const addrinfo* address = addresses; address && !Stopped(); address = address->ai_next) {
        m_fd.Reset(socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address->ai_protocol));
        // No socket at all: another address will not get one either.
        if (!m_fd)
            break;
        // A connect in progress makes the socket writable when it ends, whether it succeeded or
        // failed, so ConnectResult must decide.
        if (connect(m_fd.Get(), address->ai_addr, address->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && WaitFor(POLLOUT) && ConnectResult(m_fd.Get()) == 0))
            break;
        m_fd.Reset();
    }
    freeaddrinfo(addresses);
    return m_fd.IsValid();
}

// After false, part of the data may already have gone out.
bool CSocketBlocking::SendAll(const void* data, size_t bytes) {
    const char* at = static_cast<const char*>(data);
    while (bytes) {
        if (!m_fd || !WaitFor(POLLOUT))
            return false;
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. MSG_DONTWAIT keeps
        // the waiting in WaitFor even if the descriptor itself is in blocking mode.
        const ssize_t sent = send(m_fd.Get(), at, bytes, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        bytes -= static_cast<size_t>(sent);
    }
    return true;
}

// Returns 0 when the peer has closed or no bytes were asked for, and -1 on an error, a passed
// deadline or a cancel.
long CSocketBlocking::Receive(void* buffer, size_t bytes) {
    if (!bytes)
        return 0;
    if (m_used) {
        const unsigned taken = bytes < m_used ? static_cast<unsigned>(bytes) : m_used;
        MemCopy(buffer, m_buffer, taken);
        MemCopy(m_buffer, m_buffer + taken, m_used - taken);
        m_used -= taken;
        return static_cast<long>(taken);
    }
    for (;;) {
        if (!m_fd || !WaitFor(POLLIN))
            return -1;
        const ssize_t got = recv(m_fd.Get(), buffer, bytes, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        return got < 0 ? -1 : static_cast<long>(got);
    }
}

long CSocketBlocking::Fill() {
    // ReceiveLine calls this only with m_used at 0; with bytes left over, Receive would serve the
    // request from m_buffer itself.
    const long got = Receive(m_buffer + m_used, sizeof(m_buffer) - m_used);
    if (got > 0)
        m_used += static_cast<unsigned>(got);
    return got;
}

// An overlong line is cut but still consumed up to its newline: "abcdef" read into 4 bytes gives
// "abc". On false, line holds the text received so far.
bool CSocketBlocking::ReceiveLine(char* line, unsigned bytes) {
    unsigned length = 0;
    for (;;) {
        unsigned scanned = 0;
        bool ended = false;
        while (scanned < m_used && !ended) {
            const char ch = m_buffer[scanned++];
            if (ch == '\n')
                ended = true;
            else if (length + 1 < bytes)
                line[length++] = ch;
        }
        MemCopy(m_buffer, m_buffer + scanned, m_used - scanned);
        m_used -= scanned;
        if (ended) {
            if (length && line[length - 1] == '\r')
                --length;
            if (bytes)
                line[length] = 0;
            return true;
        }
        if (Fill() <= 0) {
            if (bytes)
                line[length] = 0;
            return false;
        }
    }
}

void CSocketBlocking::Close() {
    m_fd.Reset();
    m_used = 0;
}

bool SocketBlockingCreatePair(CFd* first, CFd* second) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    first->Reset(ends[0]);
    second->Reset(ends[1]);
    return true;
}
