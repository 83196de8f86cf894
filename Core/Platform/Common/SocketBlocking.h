#pragma once
// A blocking stream socket for short dialogues where the asynchronous socket
// layer cannot run: a crash handler handing its report to the reporter
// process, and the reporter's mail. Every call gives up at the socket's time
// limit, or as soon as its cancel flag is set, so no peer can hold the caller.
// Nothing allocates but the name look-up of Connect.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Core/Platform/Common/Handle.h"

constexpr uint32_t SOCKET_BLOCKING_NO_LIMIT = 0xFFFFFFFF;
// Received bytes kept between ReceiveLine calls.
constexpr unsigned SOCKET_BLOCKING_BUFFER_BYTES = 512;

class CSocketBlocking {
public:
    CSocketBlocking() = default;
    // Takes over a connected stream socket (an end of SocketBlockingCreatePair,
    // or one a parent process handed down).
    explicit CSocketBlocking(CFd fd) : m_fd(std::move(fd)) {}
    CSocketBlocking(const CSocketBlocking&) = delete;
    // Closes what is held and takes over the socket.
    void Adopt(CFd fd) {
        Close();
        m_fd = std::move(fd);
    }
    CSocketBlocking& operator=(const CSocketBlocking&) = delete;

    // Every later call fails once this many milliseconds from now have passed
    // (SOCKET_BLOCKING_NO_LIMIT: never).
    void SetTimeLimit(uint32_t milliseconds);
    // Every later call fails soon after *cancel turns true (polled every
    // 100 ms); null removes the flag.
    void SetCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    // Connects to the port of the host (a name or a dotted IPv4 address) over
    // IPv4, trying the addresses the resolver gives in its order until one
    // connects. False, holding no socket, when none did in time.
    bool Connect(const char* host, unsigned port);
    // Sends every byte; false when the peer is gone or the time ran out.
    bool SendAll(const void* data, size_t bytes);
    // Waits for bytes and takes what arrived, at most `bytes`: their count,
    // 0 when the peer closed the connection, -1 on an error, the time limit
    // or cancel. Bytes ReceiveLine has buffered come first.
    long Receive(void* buffer, size_t bytes);
    // Receives one line ending in LF and gives it without its CR LF,
    // terminated, cut to bytes - 1 characters (the rest of a longer line is
    // dropped). Bytes after the line stay buffered for the next call. False
    // when the connection ends before a whole line, on an error, the time
    // limit or cancel.
    bool ReceiveLine(char* line, unsigned bytes);

    bool IsOpen() const { return m_fd.IsValid(); }
    int Get() const { return m_fd.Get(); }
    void Close();

private:
    // Waits until the socket is ready for the events; false at the time limit,
    // on cancel or an error.
    bool WaitFor(short events);
    bool Stopped() const;
    long Fill();

    CFd m_fd;
    uint64_t m_deadline = UINT64_MAX;
    const std::atomic<bool>* m_cancel = nullptr;
    char m_buffer[SOCKET_BLOCKING_BUFFER_BYTES];
    unsigned m_used = 0;
};

// A connected pair of local stream sockets, both close-on-exec (a child keeps
// one only when ProcessSpawn is told to). False, holding nothing, on failure.
bool SocketBlockingCreatePair(CFd* first, CFd* second);
