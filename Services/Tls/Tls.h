#pragma once
// The TLS 1.2 client session (RFC 5246) that protects a notifying socket
// from its filter slot: the socket's owner reads and writes plain bytes
// through the socket, and the session turns them into records on the raw
// socket beneath. The only version is 3.3; the key exchange and the cipher
// suites are registered per session (TrClientInstall adds the RSA ones).
//
// Use: TlsClientCreate, suites added, the session's filter set on a
// connected TolmSocket (which starts a 60-second handshake time-out),
// StartHandshake. Data the owner sends before the handshake completes goes
// out right after it, in order.
//
// Threads: records are processed on the thread that delivers the socket's
// bytes, and the owner's notify (and the socket owner's OnRead) are called
// there, under the session's receive lock; Continue takes that lock too, so
// an owner that continues from another thread must not hold a lock there
// that its notify takes. Sends may come from any thread: they take only the
// session's send lock, which is never held while anything is called out.

#include <cstdint>

#include "Services/Crypt/CptCbc.h"
#include "Services/Tls/TlsPrf.h"
#include "Services/Tls/TlsRecord.h"

class CCryptCbc;
class CCryptHmac;
class ITlsSession;
class ITolmSocketFilter;

constexpr uint8_t TLS_VERSION_MAJOR = 3;
constexpr uint8_t TLS_VERSION_MINOR = 3;
constexpr unsigned TLS_RANDOM_LENGTH = 32;
constexpr unsigned TLS_SESSION_ID_LENGTH = 32;
// A handshake that has not completed this long after the filter was set
// ends with the raw socket closed.
constexpr uint32_t TLS_HANDSHAKE_TIMEOUT_MS = 60000;

enum ETlsHandshakeType : uint8_t {
    TLS_HANDSHAKE_HELLO_REQUEST = 0,
    TLS_HANDSHAKE_CLIENT_HELLO = 1,
    TLS_HANDSHAKE_SERVER_HELLO = 2,
    TLS_HANDSHAKE_CERTIFICATE = 11,
    TLS_HANDSHAKE_SERVER_KEY_EXCHANGE = 12,
    TLS_HANDSHAKE_CERTIFICATE_REQUEST = 13,
    TLS_HANDSHAKE_SERVER_HELLO_DONE = 14,
    TLS_HANDSHAKE_CERTIFICATE_VERIFY = 15,
    TLS_HANDSHAKE_CLIENT_KEY_EXCHANGE = 16,
    TLS_HANDSHAKE_FINISHED = 20,
};

// The last message processed; the steps between mark the road taken.
enum ETlsHandshakeStep : uint32_t {
    HANDSHAKE_STEP_CLIENT_HELLO = 0,
    HANDSHAKE_STEP_COMPLETE = 17,
};

// An alert with the place that raised it.
struct TlsAlert {
    uint32_t level;        // ETlsAlertLevel
    uint32_t description;  // ETlsAlertDescription
    const char* file;
    uint32_t line;
};
#define TLS_FATAL_ALERT(description) (TlsAlert{TLS_ALERT_LEVEL_FATAL, (description), __FILE__, __LINE__})

// What the session tells its owner (its creator).
class ITlsHandshakeNotify {
public:
    virtual void OnPeerAlert(ITlsSession* session, uint32_t level, uint32_t description) = 0;
    // A fault of this side; TlsNotifySendAlert sends it to the peer.
    virtual void OnError(ITlsSession* session, const TlsAlert& alert) = 0;
    // The keys are agreed: the handshake goes on when the owner calls
    // Continue (TlsNotifyContinue does so at once).
    virtual void OnKeyExchangeDone(ITlsSession* session) = 0;
    virtual void OnHandshakeComplete(ITlsSession* session, uint32_t cipherSuite) = 0;
    virtual void OnReserved(ITlsSession*) {}
    // Just before OnHandshakeComplete, when the server gave the session an
    // id: the id and the 48-byte master secret that SetSession takes to
    // resume it on a later link. resumed: this handshake resumed the session
    // offered in ClientHello. The bytes are valid during the call only; the
    // owner keeps them as the secret they are.
    virtual void OnSessionData(ITlsSession* session, const uint8_t* sessionId, unsigned sessionIdBytes,
                               const uint8_t* masterSecret, unsigned masterSecretBytes, bool resumed) {
        (void)session, (void)sessionId, (void)sessionIdBytes, (void)masterSecret, (void)masterSecretBytes,
            (void)resumed;
    }
    // The socket closed; the session calls its owner no more.
    virtual void OnClosed(ITlsSession* session) = 0;

protected:
    ~ITlsHandshakeNotify() = default;
};

// Ready-made notify bodies.
void TlsNotifySendAlert(ITlsSession* session, const TlsAlert& alert);
void TlsNotifyContinue(ITlsSession* session);

// The parts a cipher suite is made of: static objects, never freed.
class ITlsCipherComponent {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() const = 0;
    // A new CBC object keyed with the key (MemDelete frees it).
    virtual CCryptCbc* Create(const void* key, unsigned bytes) const = 0;
    virtual unsigned GetKeyLength() const = 0;

protected:
    ~ITlsCipherComponent() = default;
};

class ITlsMacComponent {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() const = 0;
    // A new, unkeyed HMAC object (MemDelete frees it); its MAC key length is
    // its digest length.
    virtual CCryptHmac* Create() const = 0;

protected:
    ~ITlsMacComponent() = default;
};

const ITlsCipherComponent* TlsGetAes128Cbc();
const ITlsCipherComponent* TlsGetAes256Cbc();
const ITlsMacComponent* TlsGetHmacSha1();
const ITlsMacComponent* TlsGetHmacSha256();

// The key exchange of one handshake, made by the suite's factory once the
// server has chosen the suite. Each operation returns whether it handled
// the message; the session destroys it (MemDelete) when the handshake ends.
class ITlsKeyExchange {
public:
    virtual void Reserved0() {}
    virtual bool OnServerKeyExchange(ITlsSession* session, TlsReader* body) = 0;
    virtual bool OnServerHelloDone(ITlsSession* session, TlsReader* body) = 0;
    // Any other server message (the certificate chain).
    virtual bool OnKeyExchangeMessage(ITlsSession* session, uint32_t type, TlsReader* body) = 0;
    virtual ~ITlsKeyExchange() = default;
};

class ITlsKeyExchangeFactory {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() const = 0;
    virtual ITlsKeyExchange* Create(ITlsSession* session) = 0;

protected:
    ~ITlsKeyExchangeFactory() = default;
};

// Takes part in the handshake beside the key exchange; owned by whoever
// added it, and must outlive the session's handshake.
class ITlsExtensionHandler {
public:
    // Every handshake message from the server, after the session's own
    // handling; true when this handler handled it.
    virtual bool OnHandshakeMessage(ITlsSession* session, uint32_t type, TlsReader* body) = 0;
    // Before ClientHello is built: may add hello extensions.
    virtual void OnClientHello(ITlsSession* session) = 0;
    // After the key exchange; the handler calls NextExtensionEvent when it is
    // done (at once or later).
    virtual void OnSessionNegotiated(ITlsSession* session, uint32_t cipherSuite, uint32_t compression,
                                     const uint8_t* masterSecret, unsigned masterSecretBytes) = 0;

protected:
    ~ITlsExtensionHandler() = default;
};

class ITlsSession {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() const = 0;
    // The filter to set on the socket.
    virtual ITolmSocketFilter* GetFilter() = 0;
    // Sends a handshake message (type, 24-bit length, body); asserts that
    // the message may follow the current step.
    virtual void SendHandshake(uint32_t type, const void* body, unsigned bytes) = 0;
    virtual void SetPremasterSecret(const void* premaster, unsigned bytes) = 0;
    // A fault of this side: a fatal one ends processing; the owner's OnError
    // hears it (once: later faults of the same session are not reported).
    virtual void ReportError(const TlsAlert& alert) = 0;
    virtual void SendAlert(const TlsAlert& alert) = 0;
    // After OnKeyExchangeDone: runs the extension handlers, then sends
    // ChangeCipherSpec and Finished.
    virtual void Continue() = 0;
    virtual void NextExtensionEvent() = 0;
    virtual void SkipExtensionEvents() = 0;
    // Asserts that the suite is new. The session holds the factory until the
    // handshake ends.
    virtual void AddCipherSuite(uint32_t cipherSuite, ITlsKeyExchangeFactory* factory,
                                const ITlsCipherComponent* cipher, const ITlsMacComponent* mac) = 0;
    virtual void AddHelloExtension(uint32_t type, const void* data, unsigned bytes) = 0;
    virtual void AddExtensionHandler(uint32_t type, ITlsExtensionHandler* handler) = 0;
    virtual void GetVersion(uint8_t* major, uint8_t* minor) const = 0;
    virtual void StartHandshake() = 0;
    // A session to resume: its id (at most 32 bytes) and 48-byte master
    // secret, offered in the next ClientHello.
    virtual void SetSession(const void* sessionId, unsigned sessionIdBytes, const void* masterSecret,
                            unsigned masterSecretBytes) = 0;
    virtual void KeyExchangeDone() = 0;
    // Server-role operations: the system has no server role; assertions.
    virtual void AcceptHandshake() = 0;
    virtual void AcceptSession() = 0;
    virtual void SupportsCipherSuite() = 0;
    virtual bool OnHandshakeMessage(uint32_t type, TlsReader* body) = 0;

protected:
    ~ITlsSession() = default;
};

// A client session (one reference, the caller's). notify may be null.
ITlsSession* TlsClientCreate(ITlsHandshakeNotify* notify, CryptRandomFunc random);
