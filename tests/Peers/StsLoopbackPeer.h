#pragma once
// A TCP peer for the STS connection tests: it listens on one loopback
// address (127.0.0.1, 127.0.0.2, ...) at a port the system picks and serves
// every connection on one thread. What it does with a connection is a
// setting: echo what arrives, keep it open silently, or close it at once.
// It counts connections and bytes, and can drop every connection it holds.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CStsLoopbackPeer {
public:
    enum class Mode {
        Echo,     // sends back what it receives
        Hold,     // reads and keeps the connection open
        Close,    // closes each connection as soon as it is accepted
        Refuse,   // listens on nothing: connects to it fail
    };

    // address: dotted IPv4 text of a loopback address.
    explicit CStsLoopbackPeer(const std::string& address = "127.0.0.1", Mode mode = Mode::Echo);
    ~CStsLoopbackPeer();
    CStsLoopbackPeer(const CStsLoopbackPeer&) = delete;
    CStsLoopbackPeer& operator=(const CStsLoopbackPeer&) = delete;

    uint16_t Port() const { return m_port; }
    const std::string& Address() const { return m_address; }
    // "127.0.0.x:port"
    std::string Text() const { return m_address + ":" + std::to_string(m_port); }

    void SetMode(Mode mode) { m_mode.store(mode); }
    // Connections accepted so far.
    unsigned Accepted() const { return m_accepted.load(); }
    // Connections open now.
    unsigned Open();
    // Everything received, all connections together.
    std::string Received();
    // Closes every connection it holds (an orderly close).
    void DropAll();
    // Sends bytes on every connection it holds.
    void SendAll(const std::string& bytes);
    // Waits until the condition on the peer holds; false after the limit.
    bool WaitAccepted(unsigned count, int limitMs = 20000);
    bool WaitOpen(unsigned count, int limitMs = 20000);

private:
    void Serve();
    void Wake();

    std::string m_address;
    uint16_t m_port = 0;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    std::atomic<Mode> m_mode;
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned> m_accepted{0};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_connections;
    std::vector<int> m_toDrop;
    std::string m_received;
    std::thread m_thread;
};
