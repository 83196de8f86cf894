#pragma once
// OpenSSL's TLS 1.2 server on 127.0.0.1 (a port the system picks), in a
// thread of its own: it serves one connection after another with the chain
// and key it was given, echoes what each client sends until the client
// closes, and counts handshakes and resumed sessions (its session cache is
// on). The real peer of the TLS client tests and benchmarks.

#include <openssl/ssl.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TlsServerPeerOptions {
    std::string cipherList = "AES128-SHA:AES256-SHA:AES128-SHA256:AES256-SHA256";
    bool requestClientCertificate = false;
    // Not empty: the link starts in plain text, as a STARTTLS-like upgrade
    // does. The server reads up to and with the first '\n' (kept in
    // PlainReceived), writes this reply, then runs SSL_accept on the same
    // connection.
    std::string plainReply;
};

class CTlsServerPeer {
public:
    // chain: the leaf first, then the certificates sent after it.
    CTlsServerPeer(EVP_PKEY* key, const std::vector<X509*>& chain, const TlsServerPeerOptions& options = {});
    ~CTlsServerPeer();
    CTlsServerPeer(const CTlsServerPeer&) = delete;
    CTlsServerPeer& operator=(const CTlsServerPeer&) = delete;

    uint16_t Port() const { return m_port; }
    int Handshakes() const { return m_handshakes.load(); }
    int Resumed() const { return m_resumed.load(); }
    int Failures() const { return m_failures.load(); }
    // The cipher suite of the last handshake (IANA number).
    uint16_t LastSuite() const { return m_lastSuite.load(); }
    // The description of the last alert a client sent (-1: none yet).
    int LastAlert() const { return m_lastAlert.load(); }
    // What the server read from the last client (before its echo).
    std::string LastReceived();
    // The plain text the last client sent before the handshake.
    std::string PlainReceived();

private:
    void Run();
    void Serve(int fd);

    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_handshakes{0};
    std::atomic<int> m_resumed{0};
    std::atomic<int> m_failures{0};
    std::atomic<uint16_t> m_lastSuite{0};
    std::atomic<int> m_lastAlert{-1};
    std::mutex m_lock;
    std::string m_received;
    std::string m_plainReceived;
    std::string m_plainReply;
    std::thread m_thread;
};
