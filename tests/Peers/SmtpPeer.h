#pragma once
// A loopback SMTP peer for tests: it listens on 127.0.0.1 (an ephemeral port),
// takes one session at a time and records what the client said. The reply to
// the message itself is a setting, so that tests can refuse mail.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CSmtpPeer {
public:
    struct Session {
        bool serviceByte = false;          // the 0x08 byte came first
        std::vector<std::string> commands;  // every command line, without CR LF
        std::string helo;
        std::string from;
        std::vector<std::string> recipients;
        std::string data;  // the message as sent, up to the closing "\r\n.\r\n"
        bool quit = false;
    };

    // messageReply: the answer to the message ("250 ok" accepts it).
    explicit CSmtpPeer(std::string messageReply = "250 queued", bool multiLineGreeting = false);
    ~CSmtpPeer();
    CSmtpPeer(const CSmtpPeer&) = delete;
    CSmtpPeer& operator=(const CSmtpPeer&) = delete;

    uint16_t Port() const { return m_port; }
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_port); }

    // The next finished session (the client closed the connection); false
    // when none finished within the time.
    bool WaitSession(Session* out, int timeoutMs);
    // Sessions finished so far.
    size_t SessionCount();

private:
    void Serve();
    void Talk(int fd);

    std::string m_messageReply;
    bool m_multiLineGreeting;
    int m_listener = -1;
    uint16_t m_port = 0;
    bool m_stop = false;
    std::mutex m_lock;
    std::condition_variable m_done;
    std::vector<Session> m_sessions;
    size_t m_taken = 0;
    std::thread m_thread;
};
