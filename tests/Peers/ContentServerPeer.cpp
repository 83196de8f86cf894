/*
 * Runs a small HTTP/1.1 server on a loopback port and answers requests from tables held in memory.
 * The constructor starts one thread that accepts connections, and each accepted connection gets a
 * thread of its own, which cuts request heads out of the byte stream and answers them in order.
 * The setters may change the tables while it runs, because they, the lookups and the list of open
 * sockets share one lock. A fault stored under a path bends the next replies for that path, a set
 * number of times.
 */
#include "tests/Peers/ContentServerPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// One send may take only part of the bytes, so it loops until all are gone. MSG_NOSIGNAL turns a
// connection the client has closed into a false return; without it SIGPIPE would end the process.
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

// Takes the text between the first two spaces: "GET /latest/7 HTTP/1.1" gives "/latest/7".
std::string TargetOf(const std::string& head) {
    const size_t start = head.find(' ');
    if (start == std::string::npos)
        return "";
    const size_t end = head.find(' ', start + 1);
    return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The value of a header line (case-insensitive name), or null when absent.
bool HeaderOf(const std::string& head, const char* name, std::string* value) {
    const size_t nameLength = std::char_traits<char>::length(name);
    // Starting at the first line break skips the request line. When the result is false, *value is
    // left as it was.
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        const size_t line = at + 2;
        const size_t end = head.find("\r\n", line);
        // An empty line ends the headers, so nothing behind it is searched.
        if (end == std::string::npos || end == line)
            return false;
        // The colon must stand right behind the name, so a longer header name that merely begins
        // with this one does not match.
        if (end - line > nameLength && head[line + nameLength] == ':' &&
            strncasecmp(head.c_str() + line, name, nameLength) == 0) {
            size_t from = line + nameLength + 1;
            while (from < end && head[from] == ' ')
                ++from;
            *value = head.substr(from, end - from);
            return true;
        }
        at = end;
    }
    return false;
}

// Empty parts are dropped, so leading, trailing and doubled slashes make no difference:
// "/program/7//9" gives "program", "7", "9".
std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < path.size()) {
        if (path[at] == '/') {
            ++at;
            continue;
        }
        const size_t end = path.find('/', at);
        parts.push_back(path.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? path.size() : end;
    }
    return parts;
}

// Digits only, since strtoull alone would also take signs and spaces. Ten digits are enough for
// 4294967295 and cannot overflow the 64-bit parse, so 4294967296 is caught by the comparison
// below.
bool Number(const std::string& text, uint32_t* value) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
    if (parsed > 0xffffffffull)
        return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

// The Content-Length tells the client where the body ends, which lets the connection stay open for
// the next request.
std::string Simple(unsigned status, const char* reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

}  // namespace

namespace {

// The register is inverted on entry and on exit, so a result passed back as previous carries on
// where it stopped: the checksum of "ab" equals that of "b" continued from that of "a". Start with
// 0.
uint32_t PeerCrc(uint32_t polynomial, const std::vector<uint32_t>& table, uint32_t previous, const void* data,
                 size_t bytes) {
    (void)polynomial;
    uint32_t crc = ~previous;
    const auto* at = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        crc = table[(crc ^ at[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

// Entry i is what eight single-bit steps make of the byte i, lowest bit first, so the polynomial
// must be given bit-reversed. For i = 128, seven shifts leave 1 and the eighth step yields the
// polynomial itself.
std::vector<uint32_t> PeerCrcTable(uint32_t polynomial) {
    std::vector<uint32_t> entries(256);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = value & 1 ? (value >> 1) ^ polynomial : value >> 1;
        entries[i] = value;
    }
    return entries;
}

}  // namespace

uint32_t CContentServerPeer::Crc32(uint32_t previous, const void* data, size_t bytes) {
    static const std::vector<uint32_t> table = PeerCrcTable(0xedb88320u);
    return PeerCrc(0xedb88320u, table, previous, data, bytes);
}

uint32_t CContentServerPeer::Crc32c(uint32_t previous, const void* data, size_t bytes) {
    // Built on the first call. Initialisation of a local static is thread-safe, which matters
    // because several connection threads can arrive here together.
    static const auto table = [] {
        std::vector<uint32_t> entries(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = value & 1 ? (value >> 1) ^ 0x82f63b78u : value >> 1;
            entries[i] = value;
        }
        return entries;
    }();
    uint32_t crc = ~previous;
    const auto* at = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        crc = table[(crc ^ at[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

CContentServerPeer::CContentServerPeer(uint32_t programId, std::string cookieText)
    : m_programId(programId), m_cookie(std::move(cookieText)) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The port stays 0, so the system picks a free one, and getsockname below reads back which.
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || listen(m_fd, 128) != 0) {
        close(m_fd);
        // The destructor takes -1 to mean that no accept thread was started and there is nothing
        // to join.
        m_fd = -1;
        return;
    }
    socklen_t length = sizeof bound;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

CContentServerPeer::~CContentServerPeer() {
    // Set before the shutdown, so that the accept loop reads its failing accept as the end and
    // does not try again.
    m_stopping = true;
    if (m_fd >= 0) {
        // Shutting down wakes the blocked accept. The descriptor is closed only after the join, so
        // its number cannot be reused while the loop still accepts on it.
        shutdown(m_fd, SHUT_RDWR);
        m_acceptThread.join();
        close(m_fd);
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const int fd : m_open)
            shutdown(fd, SHUT_RDWR);
        // The threads are moved out and joined without the lock, because each one takes it to
        // deregister its socket before ending; joining under the lock would deadlock.
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
}

std::string CContentServerPeer::HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }

void CContentServerPeer::SetLatest(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_latest = text;
}

void CContentServerPeer::SetManifest(uint32_t buildId, const std::string& raw) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_manifests[buildId] = raw;
}

void CContentServerPeer::SetFile(uint32_t fileId, const std::string& plain, const std::string& compressed) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_files[fileId] = File{plain, compressed};
}

void CContentServerPeer::SetPatch(uint32_t srcFileId, uint32_t dstFileId, const std::string& patch) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_patches[{srcFileId, dstFileId}] = patch;
}

void CContentServerPeer::SetFault(const std::string& path, const ContentPeerFault& fault) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_faults[path] = fault;
}

void CContentServerPeer::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_faults.clear();
}

void CContentServerPeer::SetOutage(bool out) {
    // The flag goes up before the sockets are shut down, so a connection thread woken by that
    // finds it set and ends. Ending the outage only clears the flag; clients have to connect
    // again.
    m_outage = out;
    if (!out)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    for (const int fd : m_open)
        shutdown(fd, SHUT_RDWR);
}

// Counts only requests that passed the cookie check, and the path must be spelled as in the
// request line.
unsigned CContentServerPeer::RequestsFor(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_pathCounts.find(path);
    return found == m_pathCounts.end() ? 0 : found->second;
}

std::vector<std::string> CContentServerPeer::Heads() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heads;
}

void CContentServerPeer::AcceptLoop() {
    for (;;) {
        const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping)
                return;
            continue;
        }
        // The client's connect still succeeds during an outage; it then sees the connection close
        // without a reply.
        if (m_outage) {
            close(fd);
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
        // Registered before its thread starts and under the lock, so an outage or the destructor
        // can find the socket. Threads that have finished stay in m_threads until the destructor
        // joins them.
        m_open.push_back(fd);
        m_threads.emplace_back([this, fd] { Serve(fd); });
    }
}

void CContentServerPeer::Serve(int fd) {
    // Holds bytes received but not yet answered: a head may come in several pieces, or several
    // heads in one. Request bodies are not expected; whatever follows a blank line is taken as the
    // next head.
    std::string pending;
    bool open = true;
    while (open && !m_stopping && !m_outage) {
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
        pending.erase(0, end + 4);
        open = Answer(fd, head);
    }
    // Deregistering and closing happen under one lock, so a descriptor found in m_open is still
    // this connection's and never a reused number.
    std::lock_guard<std::mutex> lock(m_lock);
    m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
    close(fd);
}

bool CContentServerPeer::Answer(int fd, const std::string& head) {
    if (m_outage)
        return false;
    const std::string path = TargetOf(head);
    ++m_requests;
    std::string cookie;
    // A refused request returns before the lookup, so it leaves no recorded head or path count and
    // uses up no fault.
    if (!HeaderOf(head, "Cookie", &cookie) || cookie != m_cookie) {
        ++m_refused;
        return SendAll(fd, Simple(403, "Forbidden", "bad cookie"));
    }

    ContentPeerFault fault;
    std::string entity;      // what the path names, whole
    std::string plain;       // the plain file the checksums describe
    uint32_t checkedId = 0;  // the file id the extended checksum covers
    bool isFile = false;
    bool found = false;
    {
        // Everything needed is copied out under the lock and sent after its release, so a slow
        // client does not hold up the others.
        std::lock_guard<std::mutex> lock(m_lock);
        m_heads.push_back(head);
        ++m_pathCounts[path];
        const auto faultAt = m_faults.find(path);
        // Each matching request uses up one count, even if its path turns out to name nothing. At
        // zero the entry stays but has no effect.
        if (faultAt != m_faults.end() && faultAt->second.remaining) {
            fault = faultAt->second;
            --faultAt->second.remaining;
        }
        const std::vector<std::string> parts = Split(path);
        uint32_t values[4] = {};
        if (parts.size() == 2 && (parts[0] == "latest" || parts[0] == "latest64") && Number(parts[1], &values[0]) &&
            values[0] == m_programId) {
            entity = m_latest;
            found = true;
        } else if (parts.size() == 4 && parts[0] == "manifest" && parts[1] == "program" &&
                   Number(parts[2], &values[0]) && values[0] == m_programId && Number(parts[3], &values[1])) {
            const auto manifest = m_manifests.find(values[1]);
            if (manifest != m_manifests.end()) {
                entity = manifest->second;
                found = true;
            }
        } else if ((parts.size() == 5 || (parts.size() == 6 && parts[5] == "compressed")) && parts[0] == "program" &&
                   Number(parts[1], &values[0]) && values[0] == m_programId && Number(parts[2], &values[1]) &&
                   Number(parts[3], &values[2]) && Number(parts[4], &values[3])) {
            // A source of 0 asks for the whole file, any other for the patch from that file to
            // dst. The patch also needs dst itself to be stored, as the checksums describe the
            // plain result.
            const uint32_t src = values[2];
            const uint32_t dst = values[3];
            const auto file = m_files.find(dst);
            isFile = true;
            checkedId = dst;
            if (file != m_files.end())
                plain = file->second.plain;
            if (src) {
                const auto patch = m_patches.find({src, dst});
                if (patch != m_patches.end() && file != m_files.end() && parts.size() == 5) {
                    entity = patch->second;
                    found = true;
                }
            } else if (file != m_files.end()) {
                if (parts.size() == 6) {
                    // An empty compressed form means there is none and gives 404, whereas an empty
                    // plain file is found.
                    found = !file->second.compressed.empty();
                    entity = file->second.compressed;
                } else {
                    found = true;
                    entity = file->second.plain;
                }
            }
        }
    }

    // Comes before the found check, so a status can be injected for a path that names nothing.
    if (fault.status)
        return SendAll(fd, Simple(fault.status, "Injected", "injected fault"));
    if (!found)
        return SendAll(fd, Simple(404, "Not Found", "no such file"));

    const size_t total = entity.size();
    size_t start = 0;
    // The last byte's index, inclusive; an empty entity would wrap below zero.
    size_t end = total ? total - 1 : 0;
    bool ranged = false;
    std::string range;
    if (isFile && HeaderOf(head, "Range", &range) && range.compare(0, 6, "bytes=") == 0) {
        const unsigned long long first = std::strtoull(range.c_str() + 6, nullptr, 10);
        const size_t dash = range.find('-');
        unsigned long long last = dash == std::string::npos ? total - 1 : std::strtoull(range.c_str() + dash + 1, nullptr, 10);
        // With 1000 bytes, "bytes=900-5000" is cut to 900-999. For an empty entity the next check
        // refuses every range, so the wrapped last is never used.
        if (last >= total)
            last = total - 1;
        if (first >= total || first > last)
            return SendAll(fd, Simple(416, "Range Not Satisfiable", "bad range"));
        start = first;
        end = last;
        ranged = true;
    }
    std::string body = total ? entity.substr(start, end - start + 1) : std::string();
    // Shortened before Content-Length is computed, so the reply is well formed and only its size
    // disagrees with what was asked for.
    if (fault.wrongSize && !body.empty())
        body.pop_back();

    // With rangeWithout206 the status is 206 whether or not a range was asked for, and the
    // Content-Range is left out unless badRange adds one.
    std::string reply = ranged || fault.rangeWithout206 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    if (ranged && !fault.rangeWithout206) {
        // A range 200-299 of 1000 is announced as 200-306, while the body keeps its 100 bytes.
        // Without a range, badRange announces 1000-1009/1000, wholly past the end.
        const size_t shownEnd = fault.badRange ? end + 7 : end;
        reply += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(shownEnd) + "/" +
                 std::to_string(total) + "\r\n";
    } else if (fault.badRange) {
        reply += "Content-Range: bytes " + std::to_string(total) + "-" + std::to_string(total + 9) + "/" +
                 std::to_string(total) + "\r\n";
    }
    if (isFile && !fault.noChecksums) {
        const auto crc = fault.ieeeChecksums ? &CContentServerPeer::Crc32 : &CContentServerPeer::Crc32c;
        // Covers the whole plain file even when the body is a range, a patch or the compressed
        // form, so it can be checked once the file is put together.
        uint32_t raw = crc(0, plain.data(), plain.size());
        uint8_t idBytes[4] = {static_cast<uint8_t>(checkedId), static_cast<uint8_t>(checkedId >> 8),
                              static_cast<uint8_t>(checkedId >> 16), static_cast<uint8_t>(checkedId >> 24)};
        // Continues the raw checksum over the file id, low byte first: id 0x102 adds 02 01 00 00.
        // It is taken before badChecksum alters raw, so that fault spoils only the raw value.
        const uint32_t ext = checkedId ? crc(raw, idBytes, 4) : 0;
        if (fault.badChecksum)
            ++raw;
        char text[96];
        std::snprintf(text, sizeof text, "X-Tolm-Checksum-Raw: 0x%08x\r\nX-Tolm-Checksum-Ext: 0x%08x\r\n", raw, ext);
        reply += text;
        // The length is that of the entity sent, patch or compressed form included, not of the
        // plain file or the range.
        reply += "X-Tolm-Checksum-Length: " + std::to_string(total + (fault.wrongLength ? 1 : 0)) + "\r\n";
    }
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    reply += body;
    return SendAll(fd, reply);
}
