#pragma once
// The TLS client as its owner uses it, for the tests and benchmarks: a
// notifying socket connected to a peer on loopback, a client session with
// the RSA suites as its filter, the handshake started on connect, alerts
// sent and the handshake continued by the ready-made notify bodies; what
// the server sends back is gathered.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "Core/Platform/Common/Address.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Tls/Tls.h"
#include "Services/TlsRsa/TrClient.h"
#include "Services/TolmSocket/TolmSocket.h"
#include "tests/Support/TestPlatform.h"

class CTlsTestClient final : public ITolmSocketNotify, public ITlsHandshakeNotify, public ITlsExtensionHandler {
public:
    explicit CTlsTestClient(const char* host = "portal.test", CryptRandomFunc random = CryptRandomSecure,
                            bool installRsa = true)
        : m_session(TlsClientCreate(this, random)) {
        if (installRsa)
            TrClientInstall(m_session, random, host);
        // Sees the server's session id and the master secret, for a later
        // resumption.
        m_session->AddExtensionHandler(0, this);
    }
    ~CTlsTestClient() {
        if (m_socket) {
            m_socket->Close();
            TestWaitUntil([&] { return disconnected.load(); });
            m_socket->Release();
        }
        m_session->Release();
    }
    CTlsTestClient(const CTlsTestClient&) = delete;
    CTlsTestClient& operator=(const CTlsTestClient&) = delete;

    ITlsSession* Session() const { return m_session; }

    bool Connect(uint16_t port) {
        NetAddress address;
        AddressMakeIPv4(&address, 0x7F000001, port);
        uint32_t id = 0;
        return TolmSocketConnect(&id, address, this, 0, nullptr, nullptr, 0, 0, 0, 0) &&
               TestWaitUntil([&] { return connected.load() || connectFailed.load(); }) && connected.load();
    }
    bool WaitComplete() { return TestWaitUntil([&] { return complete.load() || failed(); }) && complete.load(); }
    bool WaitError() { return TestWaitUntil([&] { return failed(); }); }
    bool failed() const { return error.load() >= 0 || peerAlert.load() >= 0 || disconnected.load(); }

    bool Send(const std::string& bytes) {
        return m_socket->Send(static_cast<uint32_t>(bytes.size()), bytes.data());
    }
    // Waits until that many bytes came back.
    std::string Received(size_t bytes) {
        TestWaitUntil([&] {
            std::lock_guard<std::mutex> scope(m_lock);
            return m_received.size() >= bytes || disconnected.load();
        });
        std::lock_guard<std::mutex> scope(m_lock);
        return m_received;
    }

    // ---- ITolmSocketNotify ----
    bool OnConnect(ITolmSocket* socket, const TolmConnectInfo&) override {
        socket->AddRef();
        m_socket = socket;
        socket->SetFilter(m_session->GetFilter());
        if (beforeHandshake.size())
            Send(beforeHandshake);
        m_session->StartHandshake();
        connected = true;
        return true;
    }
    void OnConnectFailed(const TolmConnectInfo&) override { connectFailed = true; }
    bool OnAccept(ITolmSocket*, const TolmAcceptInfo&) override { return false; }
    void OnDisconnect(ITolmSocket*) override { disconnected = true; }
    bool OnRead(ITolmSocket*, uint32_t bytes, const uint8_t* data, uint32_t* used) override {
        std::lock_guard<std::mutex> scope(m_lock);
        // A line reader takes whole lines only: a line's start waits, unread,
        // for the bytes that end it.
        uint32_t take = bytes;
        if (wholeLines) {
            while (take && data[take - 1] != '\n')
                --take;
        }
        m_received.append(reinterpret_cast<const char*>(data), take);
        *used = take;
        return true;
    }
    void OnSendQueue(ITolmSocket*, uint32_t) override {}

    // ---- ITlsHandshakeNotify ----
    void OnPeerAlert(ITlsSession*, uint32_t, uint32_t description) override {
        peerAlert = static_cast<int>(description);
    }
    void OnError(ITlsSession* session, const TlsAlert& alert) override {
        error = static_cast<int>(alert.description);
        TlsNotifySendAlert(session, alert);
    }
    void OnKeyExchangeDone(ITlsSession* session) override {
        keyExchangeDone = true;
        if (!manualContinue)
            TlsNotifyContinue(session);
    }
    void OnHandshakeComplete(ITlsSession*, uint32_t cipherSuite) override {
        suite = cipherSuite;
        complete = true;
    }
    void OnClosed(ITlsSession*) override { closed = true; }
    void OnSessionData(ITlsSession*, const uint8_t* id, unsigned idBytes, const uint8_t* secret, unsigned secretBytes,
                       bool wasResumed) override {
        dataSessionId.assign(reinterpret_cast<const char*>(id), idBytes);
        dataMasterSecret.assign(reinterpret_cast<const char*>(secret), secretBytes);
        resumed = wasResumed ? 1 : 0;
    }

    // ---- ITlsExtensionHandler ----
    bool OnHandshakeMessage(ITlsSession*, uint32_t type, TlsReader* body) override {
        if (type == TLS_HANDSHAKE_SERVER_HELLO) {
            body->ReadBytes(34);
            TlsReader id = body->ReadVector(32);
            const unsigned bytes = id.Remaining();
            sessionId.assign(reinterpret_cast<const char*>(id.ReadBytes(bytes)), bytes);
        }
        return false;
    }
    void OnClientHello(ITlsSession*) override {}
    void OnSessionNegotiated(ITlsSession* session, uint32_t, uint32_t, const uint8_t* secret,
                             unsigned bytes) override {
        masterSecret.assign(reinterpret_cast<const char*>(secret), bytes);
        session->NextExtensionEvent();
    }

    std::atomic<bool> connected{false};
    std::atomic<bool> connectFailed{false};
    std::atomic<bool> complete{false};
    std::atomic<bool> keyExchangeDone{false};
    bool manualContinue = false;  // the test calls Continue itself
    std::atomic<bool> closed{false};
    std::atomic<bool> disconnected{false};
    std::atomic<int> error{-1};
    std::atomic<int> peerAlert{-1};
    std::atomic<uint32_t> suite{0};
    std::string sessionId;
    std::string masterSecret;
    // What the session handed out for a later resume (-1: nothing).
    std::string dataSessionId;
    std::string dataMasterSecret;
    std::atomic<int> resumed{-1};
    std::string beforeHandshake;  // sent through the socket before the handshake starts
    bool wholeLines = false;      // the reader takes whole lines only

private:
    ITlsSession* m_session;
    ITolmSocket* m_socket = nullptr;
    std::mutex m_lock;
    std::string m_received;
};
