/*
 * Puts a TLS client session between a socket's owner and the platform socket. Received bytes go
 * from Receive to the record parser, which calls back through CRecordNotify into the session;
 * outgoing data goes from Send to the record writer, or waits in m_pendingData until the handshake
 * completes. One step value orders the handshake messages of both sides, and the parser is paused
 * while the owner and the extension handlers act before the client's Finished. Incoming work holds
 * m_receiveLock and outgoing records hold m_sendLock, taken in that order when both are needed.
 */
#pragma once
// The client session's object, shared by the session, key-schedule and
// client sources of the module.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Crypt/CptSha256.h"
#include "Services/Timer/Timer.h"
#include "Services/Tls/Tls.h"
#include "Services/TolmSocket/TolmSocket.h"

// Moves the handshake step for a message sent or received; false when the
// message may not follow the step. Types the table does not name keep it.
bool TlsStepForMessage(uint32_t* step, uint32_t type);
// The same for a cipher change, sent or received. It is a record type of its own and not a
// handshake message, so it has its own moves; false leaves the step as it was.
bool TlsStepForChangeCipherSpec(uint32_t* step);

class CTlsSession final : public ITlsSession, public ITolmSocketFilter {
public:
    CTlsSession(ITlsHandshakeNotify* notify, CryptRandomFunc random);

    // ---- ITlsSession ----
    void Release() override;
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() const override { return m_refCount.Count(); }
    // The session is its own filter, and no reference is added for the pointer returned.
    ITolmSocketFilter* GetFilter() override { return this; }
    void SendHandshake(uint32_t type, const void* body, unsigned bytes) override;
    void SetPremasterSecret(const void* premaster, unsigned bytes) override;
    void ReportError(const TlsAlert& alert) override;
    void SendAlert(const TlsAlert& alert) override;
    void Continue() override;
    void NextExtensionEvent() override;
    void SkipExtensionEvents() override;
    void AddCipherSuite(uint32_t cipherSuite, ITlsKeyExchangeFactory* factory, const ITlsCipherComponent* cipher,
                        const ITlsMacComponent* mac) override;
    void AddHelloExtension(uint32_t type, const void* data, unsigned bytes) override;
    void AddExtensionHandler(uint32_t type, ITlsExtensionHandler* handler) override;
    void GetVersion(uint8_t* major, uint8_t* minor) const override;
    void StartHandshake() override;
    void SetSession(const void* sessionId, unsigned sessionIdBytes, const void* masterSecret,
                    unsigned masterSecretBytes) override;
    void KeyExchangeDone() override;
    void AcceptHandshake() override;
    void AcceptSession() override;
    void SupportsCipherSuite() override;
    bool OnHandshakeMessage(uint32_t type, TlsReader* body) override;

    // ---- ITolmSocketFilter (Release and AddRef shared) ----
    void Attach(ITolmSocket* socket, ITolmSocketNotify* notify, ISocket* platformSocket) override;
    bool Send(ISocket* platformSocket, unsigned count, const SocketBuffer* buffers) override;
    bool Receive(ITolmSocketNotify* notify, ITolmSocket* socket, uint32_t bytes, const uint8_t* data,
                 uint32_t* used) override;
    void Closed(ITolmSocketNotify* notify, ITolmSocket* socket) override;

private:
    // The destructor is private so that a session ends only through Release.
    friend struct MemAccess;
    ~CTlsSession();

    struct SuiteEntry {
        uint32_t suite;
        // Referenced while set; null after the handshake completes.
        ITlsKeyExchangeFactory* factory;
        const ITlsCipherComponent* cipher;
        const ITlsMacComponent* mac;
    };
    struct HandlerEntry {
        uint32_t type;
        ITlsExtensionHandler* handler;
    };

    // Keeps the parser's callbacks out of the session's public interface. It is a member of the
    // session it points to, so the pointer cannot outlive its target.
    class CRecordNotify final : public ITlsRecordNotify {
    public:
        explicit CRecordNotify(CTlsSession* session) : m_session(session) {}
        void OnRecordError(uint32_t description) override;
        void OnAlert(uint32_t level, uint32_t description) override;
        void OnChangeCipherSpec() override;
        void OnHandshakeMessage(uint32_t type, TlsReader* body, const uint8_t* header, unsigned headerBytes) override;
        void OnApplicationData(const uint8_t* data, unsigned bytes) override;

    private:
        CTlsSession* m_session;
    };

    class CTimeout final : public ITimerCallback {
    public:
        explicit CTimeout(CTlsSession* session) : m_session(session) {}
        int32_t OnTimer() override;
        // Nothing to free: the callback is a member of the session, not a separate allocation.
        void Release() override {}

    private:
        CTlsSession* m_session;
    };

    // Incoming, from the record parser.
    void ReceivedAlert(uint32_t level, uint32_t description);
    void ReceivedChangeCipherSpec();
    void ReceivedHandshake(uint32_t type, TlsReader* body, const uint8_t* header, unsigned headerBytes);
    void ReceivedApplicationData(const uint8_t* data, unsigned bytes);
    void ReceivedFinished(TlsReader* body);
    bool ReceivedServerHello(TlsReader* body);

    // Key schedule.
    void DeriveKeys();
    TlsSecurity* MakeSecurity(const uint8_t* macKey, unsigned macBytes, const uint8_t* key, unsigned keyBytes);
    void ComputeFinished(const char* label, const CCryptSha256& hash, uint8_t out[TLS_FINISHED_LENGTH]);
    void SendFinished();
    void SendChangeCipherSpec();
    void FinishHandshake();
    void CompleteHandshake();

    // Sending, under m_sendLock.
    bool SendRecordsLocked(uint8_t type, unsigned count, const SocketBuffer* buffers);
    // Takes m_sendLock itself, while SendRecordsLocked expects the caller to hold it.
    bool SendRecords(uint8_t type, const void* data, unsigned bytes);
    // Runs under m_receiveLock instead, and needs m_tolmSocketNotify to be set.
    bool DeliverToOwner(const uint8_t* data, unsigned bytes);
    const SuiteEntry* FindSuite(uint32_t suite) const;
    void ReleaseFactories();

    CRefCount m_refCount{1};
    ITlsHandshakeNotify* m_notify;
    CryptRandomFunc m_random;
    uint32_t m_step = HANDSHAKE_STEP_CLIENT_HELLO;
    uint8_t m_clientRandom[TLS_RANDOM_LENGTH] = {};
    uint8_t m_serverRandom[TLS_RANDOM_LENGTH] = {};
    uint8_t m_masterSecret[TLS_MASTER_SECRET_LENGTH] = {};
    const ITlsCipherComponent* m_cipher = nullptr;
    const ITlsMacComponent* m_mac = nullptr;
    uint32_t m_cipherSuite = 0;
    uint32_t m_compression = 0;
    TlsWriter m_helloExtensions;
    // The extension types the last ClientHello offered for the server to answer.
    TArray<uint16_t> m_offeredExtensions;
    TArray<SuiteEntry> m_cipherSuites;
    TArray<HandlerEntry> m_handlers;
    // True from Continue until the last handler is done or the rest are skipped; it guards against
    // a second Continue in between.
    bool m_extensionEvent = false;
    unsigned m_handlerCursor = 0;

    // Declared before the parser, which is given its address on construction.
    CRecordNotify m_recordNotify{this};
    CTlsRecordParser m_recordParser{&m_recordNotify};
    CTlsRecordWriter m_recordWriter;
    // Owned here until the cipher change of its direction hands it to the parser or the writer.
    TlsSecurity* m_pendingReadSecurity = nullptr;
    TlsSecurity* m_pendingWriteSecurity = nullptr;
    // The transcript including the peer's Finished; m_peerHash leaves that message out.
    CCryptSha256 m_localHash;
    CCryptSha256 m_peerHash;

    ITolmSocket* m_tolmSocket = nullptr;
    ITolmSocketNotify* m_tolmSocketNotify = nullptr;
    // Referenced from Attach to the destructor, so the timeout can still close it.
    ISocket* m_socket = nullptr;
    CTimeout m_timeout{this};
    CTimer* m_timer = nullptr;

    // Sent by the owner before the handshake completed.
    TArray<uint8_t> m_pendingData;
    // Plain text the socket's owner left unread, handed over again first.
    TArray<uint8_t> m_unread;
    // Once set, later application data is dropped and Receive returns false.
    bool m_readRefused = false;
    bool m_complete = false;  // under m_sendLock
    // Atomic because Send reads it under m_sendLock while failures set it under m_receiveLock, so
    // no single lock covers it.
    std::atomic<bool> m_failed{false};

    // Client: the session id stored or offered, the one offered in the last
    // ClientHello, and the key exchange of the negotiated suite.
    TArray<uint8_t> m_sessionId;
    TArray<uint8_t> m_offeredSessionId;
    bool m_haveMasterSecret = false;
    bool m_resumed = false;  // the last ServerHello took the offered session
    // Owned; deleted when the handshake completes or with the session.
    ITlsKeyExchange* m_handshakeNotify = nullptr;

    // Must be re-entrant: Continue holds it while calling NextExtensionEvent, which takes it
    // again. Do not take it while holding m_sendLock.
    CCriticalSection m_receiveLock;
    CCriticalSection m_sendLock;
};
