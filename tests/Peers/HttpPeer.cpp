#include "tests/Peers/HttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

std::string Hex(size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%zx", value);
    return text;
}

// The request target of a head: the second word of its first line.
std::string TargetOf(const std::string& head) {
    const size_t start = head.find(' ');
    if (start == std::string::npos)
        return "";
    const size_t end = head.find(' ', start + 1);
    return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The Content-Length a request head declares; 0 without one.
size_t DeclaredLength(const std::string& head) {
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoull(head.c_str() + at + 17, nullptr, 10);
}

std::string Encode(const HttpPeerRoute& route) {
    std::string bytes = route.interim + "HTTP/1.1 " + std::to_string(route.status) + " " + route.reason + "\r\n";
    for (const std::string& header : route.headers)
        bytes += header + "\r\n";
    if (route.close || route.noLength)
        bytes += "Connection: close\r\n";
    if (route.chunked) {
        bytes += "Transfer-Encoding: chunked\r\n\r\n";
        size_t at = 0;
        std::vector<size_t> sizes = route.chunks;
        size_t planned = 0;
        for (const size_t size : sizes)
            planned += size;
        if (planned < route.body.size())
            sizes.push_back(route.body.size() - planned);
        for (const size_t size : sizes) {
            const size_t take = std::min(size, route.body.size() - at);
            if (!take)
                continue;
            bytes += Hex(take) + route.chunkExtension + "\r\n" + route.body.substr(at, take) + "\r\n";
            at += take;
        }
        bytes += "0" + route.chunkExtension + "\r\n";
        for (const std::string& trailer : route.trailers)
            bytes += trailer + "\r\n";
        bytes += "\r\n";
        return bytes;
    }
    if (!route.noLength)
        bytes += "Content-Length: " +
                 std::to_string(route.declaredLength >= 0 ? static_cast<size_t>(route.declaredLength)
                                                          : route.body.size()) +
                 "\r\n";
    return bytes + "\r\n" + route.body;
}

}  // namespace

CHttpPeer::CHttpPeer(const char* address, uint16_t port) : m_address(address ? address : "127.0.0.1") {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(port);
    inet_pton(AF_INET, m_address.c_str(), &bound.sin_addr);
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || listen(m_fd, 64) != 0) {
        close(m_fd);
        m_fd = -1;
        return;
    }
    socklen_t length = sizeof bound;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

CHttpPeer::~CHttpPeer() {
    m_stopping = true;
    Release();
    if (m_fd >= 0) {
        shutdown(m_fd, SHUT_RDWR);
        m_acceptThread.join();
        close(m_fd);
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const int fd : m_open)
            shutdown(fd, SHUT_RDWR);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::string CHttpPeer::HostPort() const { return m_address + ":" + std::to_string(m_port); }

void CHttpPeer::SetRoute(const std::string& path, const HttpPeerRoute& route) {
    auto entry = std::make_shared<const Entry>(Entry{route, Encode(route)});
    std::lock_guard<std::mutex> lock(m_lock);
    m_routes[path] = std::move(entry);
}

void CHttpPeer::Release() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_isReleased = true;
    m_released.notify_all();
}

std::vector<std::string> CHttpPeer::Heads() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heads;
}

std::vector<std::string> CHttpPeer::Bodies() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bodies;
}

void CHttpPeer::SetAnswerProc(HttpPeerAnswerProc proc) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_answerProc = std::move(proc);
}

void CHttpPeer::AcceptLoop() {
    for (;;) {
        const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping)
                return;
            continue;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ++m_connections;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_stopping) {
            close(fd);
            return;
        }
        m_open.push_back(fd);
        m_threads.emplace_back([this, fd] { Serve(fd); });
    }
}

void CHttpPeer::Serve(int fd) {
    std::string pending;
    bool open = true;
    while (open && !m_stopping) {
        const size_t end = pending.find("\r\n\r\n");
        if (end == std::string::npos) {
            char chunk[4096];
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            pending.append(chunk, static_cast<size_t>(got));
            continue;
        }
        const std::string head = pending.substr(0, end + 4);
        const size_t length = DeclaredLength(head);
        while (pending.size() < end + 4 + length) {
            char chunk[4096];
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            pending.append(chunk, static_cast<size_t>(got));
        }
        if (pending.size() < end + 4 + length)
            break;
        const std::string body = pending.substr(end + 4, length);
        pending.erase(0, end + 4 + length);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_heads.push_back(head);
            m_bodies.push_back(body);
        }
        ++m_requests;
        open = Answer(fd, head, body);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
    close(fd);
}

bool CHttpPeer::Answer(int fd, const std::string& head, const std::string& body) {
    std::shared_ptr<const Entry> entry;
    HttpPeerAnswerProc proc;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        proc = m_answerProc;
        const auto found = m_routes.find(TargetOf(head));
        if (!proc && found != m_routes.end())
            entry = found->second;
    }
    if (proc) {
        HttpPeerRoute made = proc(head, body);
        std::string bytes = Encode(made);
        entry = std::make_shared<const Entry>(Entry{std::move(made), std::move(bytes)});
    }
    if (!entry) {
        HttpPeerRoute missing;
        missing.status = 404;
        missing.reason = "Not Found";
        missing.body = "no such file";
        entry = std::make_shared<const Entry>(Entry{missing, Encode(missing)});
    }
    const HttpPeerRoute& route = entry->route;
    if (route.before)
        route.before();
    if (route.silent) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_released.wait(lock, [this] { return m_isReleased || m_stopping.load(); });
        return false;
    }
    const bool sent = route.dripBytes ? SendSlowly(fd, entry->bytes, route) : SendAll(fd, entry->bytes);
    return sent && !route.close && !route.noLength;
}

bool CHttpPeer::SendSlowly(int fd, const std::string& bytes, const HttpPeerRoute& route) {
    for (size_t at = 0; at < bytes.size(); at += route.dripBytes) {
        if (at && route.beforePiece)
            route.beforePiece(at / route.dripBytes);
        if (at) {
            std::unique_lock<std::mutex> lock(m_lock);
            // The wait ends early only when the peer stops.
            if (m_released.wait_for(lock, std::chrono::milliseconds(route.dripMs), [this] { return m_stopping.load(); }))
                return false;
        }
        if (!SendAll(fd, bytes.substr(at, route.dripBytes)))
            return false;
    }
    return true;
}
