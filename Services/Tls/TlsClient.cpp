// What only a client does: ClientHello, ServerHello, resumption of a stored
// session, and the server's key-exchange messages handed to the key
// exchange of the negotiated suite.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Tls/TlsSessionInt.h"

namespace {

constexpr uint16_t TLS_EXTENSION_SIGNATURE_ALGORITHMS = 13;
// What the chain check verifies: RSA PKCS #1 v1.5 with SHA-256, SHA-384 and
// SHA-512, RSASSA-PSS with those (RFC 8446 section 4.2.3, which TLS 1.2
// shares), then PKCS #1 v1.5 with SHA-1.
constexpr uint16_t TLS_SIGNATURE_SCHEMES[] = {0x0401, 0x0501, 0x0601, 0x0804, 0x0805, 0x0806, 0x0201};

// The server's extensions (RFC 5246 section 7.4.1.4): each of a type the
// ClientHello offered, once. The alert that ends the handshake, or
// TLS_ALERT_CLOSE_NOTIFY when they pass.
uint32_t TlsCheckServerExtensions(TlsReader* extensions, const TArray<uint16_t>& offered) {
    TArray<uint16_t> seen;
    while (extensions->Remaining()) {
        const uint16_t type = extensions->ReadU16();
        extensions->ReadVector(0xFFFF);
        if (extensions->HasError())
            return TLS_ALERT_DECODE_ERROR;
        bool wasOffered = false;
        for (const uint16_t o : offered)
            wasOffered |= o == type;
        if (!wasOffered)
            return TLS_ALERT_UNSUPPORTED_EXTENSION;
        for (const uint16_t s : seen) {
            if (s == type)
                return TLS_ALERT_ILLEGAL_PARAMETER;
        }
        seen.Add(type);
    }
    return TLS_ALERT_CLOSE_NOTIFY;
}

}  // namespace

void CTlsSession::StartHandshake() {
    CCriticalSectionScope scope(m_receiveLock);
    for (unsigned i = 0; i < m_handlers.Count(); ++i)
        m_handlers[i].handler->OnClientHello(this);

    BytesStoreBe32(m_clientRandom, TimeToUnixSeconds(TimeGetRealFileTimeUtc()));
    m_random(TLS_RANDOM_LENGTH - 4, m_clientRandom + 4);

    TlsWriter body;
    body.WriteU8(TLS_VERSION_MAJOR);
    body.WriteU8(TLS_VERSION_MINOR);
    body.WriteBytes(m_clientRandom, TLS_RANDOM_LENGTH);
    m_offeredSessionId = m_sessionId;
    body.OpenVector(TLS_SESSION_ID_LENGTH);
    body.WriteBytes(m_offeredSessionId.Data(), m_offeredSessionId.Count());
    body.CloseVector();
    body.OpenVector(0xFFFE);
    for (const SuiteEntry& entry : m_cipherSuites)
        body.WriteU16(static_cast<uint16_t>(entry.suite));
    body.CloseVector();
    body.OpenVector(0xFF);
    body.WriteU8(0);  // no compression
    body.CloseVector();
    // signature_algorithms (RFC 5246 7.4.1.4.1) comes first, then what the
    // handlers added. Without it a TLS 1.2 server assumes SHA-1 and one at
    // a current security level refuses the handshake; the list names what
    // the chain check verifies, RSA with SHA-256, then SHA-1.
    body.OpenVector(0xFFFF);
    body.WriteU16(TLS_EXTENSION_SIGNATURE_ALGORITHMS);
    body.OpenVector(0xFFFF);
    body.OpenVector(0xFFFE);
    for (const uint16_t scheme : TLS_SIGNATURE_SCHEMES)
        body.WriteU16(scheme);
    body.CloseVector();
    body.CloseVector();
    body.WriteBytes(m_helloExtensions.Data(), m_helloExtensions.Count());
    body.CloseVector();
    // The server may answer what the handlers offered; signature_algorithms
    // it must not send back.
    m_offeredExtensions.Clear();
    TlsReader offered(m_helloExtensions.Data(), m_helloExtensions.Count());
    while (offered.Remaining()) {
        m_offeredExtensions.Add(offered.ReadU16());
        offered.ReadVector(0xFFFF);
    }
    m_helloExtensions.Clear();
    SendHandshake(TLS_HANDSHAKE_CLIENT_HELLO, body.Data(), body.Count());
}

void CTlsSession::SetSession(const void* sessionId, unsigned sessionIdBytes, const void* masterSecret,
                             unsigned masterSecretBytes) {
    ASSERTMSG(m_step == HANDSHAKE_STEP_CLIENT_HELLO || m_step == HANDSHAKE_STEP_COMPLETE,
              "m_handshakeStep == HANDSHAKE_STEP_CLIENT_HELLO || m_handshakeStep == HANDSHAKE_STEP_COMPLETE");
    ASSERTMSG(sessionIdBytes <= TLS_SESSION_ID_LENGTH, "sessionIdBytes <= TLS_SESSION_ID_LENGTH");
    ASSERTMSG(masterSecretBytes == TLS_MASTER_SECRET_LENGTH, "masterSecretBytes == TLS_MASTER_SECRET_LENGTH");
    m_sessionId.Assign(static_cast<const uint8_t*>(sessionId), sessionIdBytes);
    std::memcpy(m_masterSecret, masterSecret, TLS_MASTER_SECRET_LENGTH);
    m_haveMasterSecret = true;
}

bool CTlsSession::OnHandshakeMessage(uint32_t type, TlsReader* body) {
    switch (type) {
        case TLS_HANDSHAKE_SERVER_HELLO:
            return ReceivedServerHello(body);
        // Without a key exchange (before ServerHello, or in a resumed
        // handshake) nobody handles these: the step table lets them through
        // in a resumed handshake, and a server must not end the program.
        case TLS_HANDSHAKE_SERVER_KEY_EXCHANGE:
            return m_handshakeNotify && m_handshakeNotify->OnServerKeyExchange(this, body);
        case TLS_HANDSHAKE_SERVER_HELLO_DONE:
            return m_handshakeNotify && m_handshakeNotify->OnServerHelloDone(this, body);
        default:
            return m_handshakeNotify && m_handshakeNotify->OnKeyExchangeMessage(this, type, body);
    }
}

bool CTlsSession::ReceivedServerHello(TlsReader* body) {
    const uint8_t major = body->ReadU8();
    const uint8_t minor = body->ReadU8();
    const uint8_t* random = body->ReadBytes(TLS_RANDOM_LENGTH);
    TlsReader sessionId = body->ReadVector(TLS_SESSION_ID_LENGTH);
    const uint32_t suite = body->ReadU16();
    const uint32_t compression = body->ReadU8();
    TlsReader extensions;
    if (body->Remaining())
        extensions = body->ReadVector(0xFFFF);
    // The id's length byte may say up to 255; a session id is at most 32.
    if (body->HasError() || body->Remaining() || sessionId.Remaining() > TLS_SESSION_ID_LENGTH) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_DECODE_ERROR));
        return true;
    }
    if (major != TLS_VERSION_MAJOR || minor != TLS_VERSION_MINOR) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_PROTOCOL_VERSION));
        return true;
    }
    const SuiteEntry* entry = FindSuite(suite);
    if (!entry) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_HANDSHAKE_FAILURE));
        return true;
    }
    // Only "none" was offered.
    if (compression != 0) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_ILLEGAL_PARAMETER));
        return true;
    }
    if (const uint32_t alert = TlsCheckServerExtensions(&extensions, m_offeredExtensions)) {
        ReportError(TLS_FATAL_ALERT(alert));
        return true;
    }
    std::memcpy(m_serverRandom, random, TLS_RANDOM_LENGTH);
    m_cipherSuite = suite;
    m_compression = compression;
    m_cipher = entry->cipher;
    m_mac = entry->mac;
    m_recordParser.SetExpectedVersion(TLS_VERSION_MAJOR, TLS_VERSION_MINOR);

    const unsigned idBytes = sessionId.Remaining();
    const uint8_t* id = sessionId.ReadBytes(idBytes);
    if (m_offeredSessionId.Count() && m_haveMasterSecret && idBytes == m_offeredSessionId.Count() &&
        !std::memcmp(id, m_offeredSessionId.Data(), idBytes)) {
        // Resumed: the server's ChangeCipherSpec and Finished come first.
        m_resumed = true;
        DeriveKeys();
        return true;
    }
    m_resumed = false;
    m_sessionId.Assign(id, idBytes);
    if (!entry->factory) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_HANDSHAKE_FAILURE));
        return true;
    }
    MemDelete(m_handshakeNotify);
    m_handshakeNotify = entry->factory->Create(this);
    return true;
}
