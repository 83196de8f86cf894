#pragma once
// A content server of the tests' own on 127.0.0.1: HTTP/1.1 with keep-alive,
// one thread per connection. It answers GET requests for one program:
//   /latest/<program> and /latest64/<program>      the build information text
//   /manifest/program/<program>/<build>              a raw manifest
//   /program/<program>/<path>/0/<file>               a whole plain file
//   /program/<program>/<path>/0/<file>/compressed    a whole compressed file
//   /program/<program>/<path>/<src>/<dst>            a delta patch
// Every request must carry the cookie text it was given ("Cookie: <text>");
// others get 403. File answers honour "Range: bytes=a-b" with 206 and a
// Content-Range, and carry the checksum headers of the plain file (CRC-32C
// of its bytes, and that CRC continued over the file id's four
// little-endian bytes) with its length. Faults are injected per path.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ContentPeerFault {
    unsigned status = 0;          // answer with this status (for example 404 or 500) and a short body
    bool badChecksum = false;     // the raw checksum header is off by one
    bool wrongLength = false;     // the checksum-length header is one more than the file's length
    bool badRange = false;        // a Content-Range that does not match the body sent
    bool rangeWithout206 = false; // 206 without a Content-Range
    bool noChecksums = false;     // no checksum headers
    bool wrongSize = false;       // the body is one byte short of the file (with a matching length)
    bool ieeeChecksums = false;   // checksums computed with CRC-32 (IEEE) in place of CRC-32C
    unsigned remaining = ~0u;     // how many answers the fault applies to, then it goes
};

class CContentServerPeer {
public:
    CContentServerPeer(uint32_t programId, std::string cookieText);
    ~CContentServerPeer();
    CContentServerPeer(const CContentServerPeer&) = delete;
    CContentServerPeer& operator=(const CContentServerPeer&) = delete;

    bool Valid() const { return m_fd >= 0; }
    uint16_t Port() const { return m_port; }
    std::string HostPort() const;  // "127.0.0.1:port"

    void SetLatest(const std::string& text);
    void SetManifest(uint32_t buildId, const std::string& raw);
    // The plain file and, when given, its compressed form.
    void SetFile(uint32_t fileId, const std::string& plain, const std::string& compressed = std::string());
    void SetPatch(uint32_t srcFileId, uint32_t dstFileId, const std::string& patch);
    void SetFault(const std::string& path, const ContentPeerFault& fault);
    void ClearFaults();
    // While out, every connection is accepted and closed without an answer.
    void SetOutage(bool out);

    unsigned Requests() const { return m_requests.load(); }
    unsigned Refused() const { return m_refused.load(); }  // requests without the right cookie
    unsigned Connections() const { return m_connections.load(); }
    unsigned RequestsFor(const std::string& path) const;
    std::vector<std::string> Heads() const;

    // The checksums the peer sends for a plain file (also for tests that
    // build their own answers).
    static uint32_t Crc32c(uint32_t previous, const void* data, size_t bytes);
    static uint32_t Crc32(uint32_t previous, const void* data, size_t bytes);

private:
    void AcceptLoop();
    void Serve(int fd);
    bool Answer(int fd, const std::string& head);

    uint32_t m_programId;
    std::string m_cookie;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::thread m_acceptThread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_outage{false};
    std::atomic<unsigned> m_requests{0};
    std::atomic<unsigned> m_refused{0};
    std::atomic<unsigned> m_connections{0};
    mutable std::mutex m_lock;
    std::string m_latest;
    std::map<uint32_t, std::string> m_manifests;
    struct File {
        std::string plain;
        std::string compressed;
    };
    std::map<uint32_t, File> m_files;
    std::map<std::pair<uint32_t, uint32_t>, std::string> m_patches;
    std::map<std::string, ContentPeerFault> m_faults;
    std::map<std::string, unsigned> m_pathCounts;
    std::vector<std::string> m_heads;
    std::vector<std::thread> m_threads;
    std::vector<int> m_open;
};
