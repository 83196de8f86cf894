// The key schedule: master secret, key expansion, Finished.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptHmac.h"
#include "Services/Tls/TlsSessionInt.h"

namespace {

// Turns a premaster secret into the master secret, expands that into keys for each direction, and
// makes and checks the Finished values that close the handshake. SetPremasterSecret runs the first
// two steps in one call, so both randoms, the cipher and the MAC must be set before it. The
// results wait in the pending read and write security members. Both Finished directions use the
// stored master secret with a running message hash: the local hash for sending, the peer hash for
// checking.
constexpr unsigned TLS_MAX_KEY_BLOCK = 2 * 64 + 2 * 32;

}  // namespace

void CTlsSession::SetPremasterSecret(const void* premaster, unsigned bytes) {
    TlsPrfCompute(m_masterSecret, TLS_MASTER_SECRET_LENGTH, premaster, bytes, "master secret", m_clientRandom,
                  TLS_RANDOM_LENGTH, m_serverRandom, TLS_RANDOM_LENGTH);
    m_haveMasterSecret = true;
    DeriveKeys();
}

TlsSecurity* CTlsSession::MakeSecurity(const uint8_t* macKey, unsigned macBytes, const uint8_t* key,
                                       unsigned keyBytes) {
    TlsSecurity* security = MemNew<TlsSecurity>(MemCategoryGetNetworking());
    security->macKey.Assign(macKey, macBytes);
    security->cipher = m_cipher->Create(key, keyBytes);
    security->mac = m_mac->Create();
    return security;
}

void CTlsSession::DeriveKeys() {
    ASSERTMSG(!m_pendingReadSecurity && !m_pendingWriteSecurity, "!m_pendingReadSecurity && !m_pendingWriteSecurity");
    ASSERT(m_cipher && m_mac);
    // This HMAC is made just to learn its digest size, which sets how the key block is cut up.
    CCryptHmac* probe = m_mac->Create();
    const unsigned macBytes = probe->DigestSize();
    MemDelete(probe);
    const unsigned keyBytes = m_cipher->GetKeyLength();
    const unsigned total = 2 * macBytes + 2 * keyBytes;
    ASSERT(total <= TLS_MAX_KEY_BLOCK);
    uint8_t block[TLS_MAX_KEY_BLOCK];
    // The server random comes first here, the reverse of the master secret's seed; both ends must
    // agree on each order or their keys differ.
    TlsPrfCompute(block, total, m_masterSecret, TLS_MASTER_SECRET_LENGTH, "key expansion", m_serverRandom,
                  TLS_RANDOM_LENGTH, m_clientRandom, TLS_RANDOM_LENGTH);
    // Both MAC keys come first, then both cipher keys. With a 32-byte MAC and a 16-byte key the
    // offsets are 0, 32, 64 and 80, for a total of 96 bytes.
    const uint8_t* clientMac = block;
    const uint8_t* serverMac = block + macBytes;
    const uint8_t* clientKey = block + 2 * macBytes;
    const uint8_t* serverKey = clientKey + keyBytes;
    // A client writes with the client's keys and reads with the server's.
    m_pendingWriteSecurity = MakeSecurity(clientMac, macBytes, clientKey, keyBytes);
    m_pendingReadSecurity = MakeSecurity(serverMac, macBytes, serverKey, keyBytes);
    CryptWipe(block, sizeof block);
}

void CTlsSession::ComputeFinished(const char* label, const CCryptSha256& hash, uint8_t out[TLS_FINISHED_LENGTH]) {
    // The digest of the messages so far, leaving the running hash as it is.
    CCryptSha256 copy = hash;
    const uint8_t* digest = copy.Final();
    TlsPrfCompute(out, TLS_FINISHED_LENGTH, m_masterSecret, TLS_MASTER_SECRET_LENGTH, label, digest,
                  CRYPT_SHA256_DIGEST_BYTES, nullptr, 0);
}

void CTlsSession::SendFinished() {
    uint8_t verify[TLS_FINISHED_LENGTH];
    ComputeFinished("client finished", m_localHash, verify);
    SendHandshake(TLS_HANDSHAKE_FINISHED, verify, sizeof verify);
}

void CTlsSession::ReceivedFinished(TlsReader* body) {
    // Exactly the verify data: a longer message is as malformed as a shorter.
    if (body->Remaining() != TLS_FINISHED_LENGTH) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_DECODE_ERROR));
        return;
    }
    // The length check above ensures these bytes are there, so the read takes the whole body.
    const uint8_t* received = body->ReadBytes(TLS_FINISHED_LENGTH);
    uint8_t expected[TLS_FINISHED_LENGTH];
    ComputeFinished("server finished", m_peerHash, expected);
    const int equal = CryptEqual(expected, received, TLS_FINISHED_LENGTH);
    CryptWipe(expected, sizeof expected);
    if (!equal) {
        ReportError(TLS_FATAL_ALERT(TLS_ALERT_BAD_RECORD_MAC));
        return;
    }
    if (m_step == HANDSHAKE_STEP_COMPLETE)
        CompleteHandshake();
    else
        KeyExchangeDone();
}
