#pragma once
// An STS/1.0 server for the transport's tests, with a parser of its own: it
// listens on one loopback address at a port the system picks, reads the
// connect message and every message after it (putting fragmented requests
// together again), records them, and answers requests of the service
// "Test" by their command:
//   Echo      one final reply with the request's body (in fragments, last
//             piece first, when it is larger than 64 KiB)
//   Many      replies with sequences 2, 3 (final) and 1, in that order
//   Twice     two replies with sequence 2
//   Fail      a 400 reply whose body is the error record code 7, server 3,
//             module 12, line 5, text "boom"
//   NotFound  a 404 reply without body
//   Addressed one final reply with the request's body, addressed "To" the
//             request's "Reply-To" (its whole value, parameters included)
//   Misaddressed  the same, addressed "To" the request's body
//   Silent    nothing
// A "Stopping" request of the service "Sts" gets an empty final reply.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct StsPeerMessage {
    std::string startLine;
    std::string service;
    std::string command;
    // Header values by name as written (compact letters stay letters).
    std::map<std::string, std::string> headers;
    std::string body;
    unsigned fragments = 0;  // pieces it was put together from (0: sent whole)
    std::vector<std::string> ranges;  // the pieces' "n" values in arrival order
};

// A layer a connection's bytes go through from some point on (TLS). Its
// calls are serialised by the peer.
class IStsPeerLayer {
public:
    virtual ~IStsPeerLayer() = default;
    // recv's contract: bytes read, 0 at the end, below 0 on an error.
    virtual long Read(char* data, size_t bytes) = 0;
    // Bytes the layer holds already, readable without waiting on the socket.
    virtual bool Pending() = 0;
    virtual bool Write(const std::string& bytes) = 0;
};

class CStsPeer {
public:
    explicit CStsPeer(const std::string& address = "127.0.0.1");
    ~CStsPeer();
    // Drops every connection and waits for their threads (the destructor's
    // first step): an owner ends what those threads use after this.
    void Stop();
    CStsPeer(const CStsPeer&) = delete;
    CStsPeer& operator=(const CStsPeer&) = delete;

    uint16_t Port() const { return m_port; }
    // Waits for the n-th (from 0) message with this command; false after the limit.
    bool WaitFor(const std::string& command, StsPeerMessage* out, unsigned nth = 0, int limitMs = 20000);
    // Bytes received before the first message of each connection (the
    // connection-type prefix), all connections together.
    std::string Prefixes();
    unsigned Connections();
    // Waits until this many connections have ended.
    bool WaitClosed(unsigned count, int limitMs = 20000);
    // Sends the bytes on every open connection.
    void SendAll(const std::string& bytes);
    // Answers requests of services other than "Test" and "Sts" (set before
    // the first connection); it may send on the connection with Send.
    using Handler = std::function<void(int fd, const StsPeerMessage& message)>;
    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    // One whole message on the connection.
    bool Send(int fd, const std::string& bytes);
    // Closes every open connection (a drop).
    void DropAll();
    // From a handler, on the connection's serving thread: later reads and
    // sends of the connection go through the layer. Bytes already read stay
    // plain (a client sends nothing layered before the answer that starts
    // the layer).
    void SetLayer(int fd, std::shared_ptr<IStsPeerLayer> layer);
    // Runs the work while no layer is read, written or freed: what the
    // layers share (a TLS context's session cache) is touched from one
    // thread at a time.
    void WithLayersHeld(const std::function<void()>& work);

    // "STS/1.0 <status> <reason>" with "s:<id>R|r<sequence>", the body's
    // length and the body.
    static std::string Reply(uint32_t id, bool final, uint32_t sequence, const std::string& body,
                             unsigned status = 200, const std::string& extraHeaders = "");
    static std::string Request(const std::string& service, const std::string& command, uint32_t id,
                               const std::string& body, const std::string& extraHeaders = "");

private:
    void AcceptLoop();
    void Serve(int fd);
    long Read(int fd, char* data, size_t bytes);
    void Handle(int fd, StsPeerMessage& message);

    std::string m_address;
    uint16_t m_port = 0;
    int m_listenFd = -1;
    std::mutex m_lock;
    // Whole messages go out one at a time, from the serving threads and
    // from SendAll alike.
    std::mutex m_sendLock;
    std::condition_variable m_changed;
    std::vector<StsPeerMessage> m_messages;
    std::string m_prefixes;
    std::vector<int> m_open;
    unsigned m_connections = 0;
    unsigned m_closed = 0;
    bool m_stopping = false;
    Handler m_handler;
    // By connection, under m_sendLock.
    std::map<int, std::shared_ptr<IStsPeerLayer>> m_layers;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};
