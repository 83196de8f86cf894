#pragma once
// An HTTP/1.1 server of the tests' own on a loopback address (any of
// 127.0.0.x): it answers GET requests by path from a table of routes, with
// bodies by length or in chunks (with chunk extensions and trailers),
// keep-alive or "Connection: close", any status, a slow drip of one piece at
// a time, or silence until the test lets it go. It records the requests it
// read. Each accepted connection is served by a thread of its own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpPeerRoute {
    unsigned status = 200;
    std::string reason = "OK";
    std::string body;
    // Chunk sizes to cut the body into (the rest goes in one more chunk);
    // empty with chunked set: one chunk.
    bool chunked = false;
    std::vector<size_t> chunks;
    std::string chunkExtension;          // e.g. ";name=value", after every size
    std::vector<std::string> trailers;  // "Name: value" lines after the last chunk
    bool close = false;                 // "Connection: close", then the link ends
    bool noLength = false;              // neither a length nor chunks: the body runs to the close
    std::vector<std::string> headers;   // extra "Name: value" lines
    // Interim replies sent as they stand before the answer (e.g.
    // "HTTP/1.1 100 Continue\r\n\r\n").
    std::string interim;
    // Declared in place of the body's own length (-1: the body's).
    long long declaredLength = -1;
    // Sent in pieces of dripBytes with dripMs between them (0: all at once).
    size_t dripBytes = 0;
    unsigned dripMs = 0;
    // Reads the request and answers nothing until Release or the end.
    bool silent = false;
    // Called before the answer, and before each piece of a drip after the
    // first (with its index), on the peer's thread.
    std::function<void()> before;
    std::function<void(size_t)> beforePiece;
};

// Makes the answer to one request from its head and body.
using HttpPeerAnswerProc = std::function<HttpPeerRoute(const std::string& head, const std::string& body)>;

class CHttpPeer {
public:
    // Listens on the address ("127.0.0.1" when null) at a port the system
    // picks (or the one given).
    explicit CHttpPeer(const char* address = nullptr, uint16_t port = 0);
    ~CHttpPeer();
    CHttpPeer(const CHttpPeer&) = delete;
    CHttpPeer& operator=(const CHttpPeer&) = delete;

    bool Valid() const { return m_fd >= 0; }
    uint16_t Port() const { return m_port; }
    // "address:port".
    std::string HostPort() const;

    void SetRoute(const std::string& path, const HttpPeerRoute& route);
    // A path without a route gets 404 with a short body.
    // Every request is answered by the procedure instead of the routes.
    void SetAnswerProc(HttpPeerAnswerProc proc);

    // Ends every silence.
    void Release();
    unsigned Requests() const { return m_requests.load(); }
    unsigned Connections() const { return m_connections.load(); }
    // The request heads read, in order.
    std::vector<std::string> Heads() const;
    // The bodies read (empty for a request without one), in order.
    std::vector<std::string> Bodies() const;

private:
    void AcceptLoop();
    void Serve(int fd);
    struct Entry {
        HttpPeerRoute route;
        std::string bytes;  // the whole answer, encoded once
    };
    bool Answer(int fd, const std::string& head, const std::string& body);
    bool SendSlowly(int fd, const std::string& bytes, const HttpPeerRoute& route);

    int m_fd = -1;
    uint16_t m_port = 0;
    std::string m_address;
    std::thread m_acceptThread;
    std::atomic<bool> m_stopping{false};
    std::atomic<unsigned> m_requests{0};
    std::atomic<unsigned> m_connections{0};
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_isReleased = false;
    std::map<std::string, std::shared_ptr<const Entry>> m_routes;
    std::vector<std::string> m_heads;
    std::vector<std::string> m_bodies;
    HttpPeerAnswerProc m_answerProc;
    std::vector<std::thread> m_threads;
    std::vector<int> m_open;
};
