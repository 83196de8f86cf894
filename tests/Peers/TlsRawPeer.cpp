/*
 * Plays the server side of TLS 1.2 by hand, down to single records, so that a test decides each
 * byte the client gets. Free functions build handshake messages and records; CTlsRawPeer sends and
 * reads them over a TCP connection. ReadHandshake and SendHandshake add each message to the
 * transcript, which the Finished values are computed from. DeriveKeys needs both randoms and so
 * comes after the client's hello. From then on, each direction is protected once it has been
 * switched on, with its own keys and a sequence number that enters each MAC.
 */
#include "tests/Peers/TlsRawPeer.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <poll.h>

#include <chrono>
#include <cstring>

namespace {

// Big-endian, as TLS writes its numbers: Be(258, 3) gives the bytes 0, 1, 2. Higher bytes that do
// not fit are cut off.
std::string Be(uint64_t value, unsigned bytes) {
    std::string out(bytes, '\0');
    for (unsigned i = 0; i < bytes; ++i)
        out[bytes - 1 - i] = static_cast<char>(value >> (8 * i));
    return out;
}

// Picks the record MAC: HMAC-SHA256 with 32 bytes for these two, HMAC-SHA1 with 20 bytes for any
// other suite.
bool Sha256Suite(uint16_t suite) { return suite == 0x3C || suite == 0x3D; }
// Independent of the MAC choice: 0x35 has a 32-byte key with the SHA-1 MAC, 0x3D has one with
// SHA-256.
size_t KeyBytes(uint16_t suite) { return suite == 0x35 || suite == 0x3D ? 32 : 16; }

std::string Hmac(uint16_t suite, const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    HMAC(Sha256Suite(suite) ? EVP_sha256() : EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
    return std::string(reinterpret_cast<char*>(out), length);
}

// The key's length selects AES-256 or AES-128. The input must be whole 16-byte blocks.
std::string Cbc(bool encrypt, const std::string& key, const std::string& iv, const std::string& in) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, key.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc(), nullptr,
                      reinterpret_cast<const unsigned char*>(key.data()),
                      reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0);
    // TLS has its own padding, which Protect adds and ReadRecord checks. With OpenSSL's switched
    // off, the output is as long as the input and no final call is needed.
    EVP_CIPHER_CTX_set_padding(context, 0);
    std::string out(in.size(), '\0');
    int length = 0;
    EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                     reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    EVP_CIPHER_CTX_free(context);
    return out;
}

}  // namespace

std::string TlsRawPrf(const std::string& secret, const std::string& label, const std::string& seed, size_t bytes) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "TLS1-PRF", nullptr);
    EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
    // The TLS PRF takes label and seed as one string. SHA-256 is its hash whichever suite is used,
    // unlike the record MAC.
    const std::string fullSeed = label + seed;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SECRET, const_cast<char*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SEED, const_cast<char*>(fullSeed.data()), fullSeed.size()),
        OSSL_PARAM_construct_end()};
    std::string out(bytes, '\0');
    EVP_KDF_derive(context, reinterpret_cast<unsigned char*>(out.data()), bytes, params);
    EVP_KDF_CTX_free(context);
    EVP_KDF_free(kdf);
    return out;
}

std::string TlsRawHandshake(uint8_t type, const std::string& body) {
    // Type, three bytes of length, body: a 12-byte Finished body gives a message of 16 bytes
    // starting 20, 0, 0, 12.
    return std::string(1, static_cast<char>(type)) + Be(body.size(), 3) + body;
}

// Nothing is checked, so a test can pass odd values. The random is written without a length and
// needs its 32 bytes for the fields behind it to line up; extras follow the compression byte as
// they are.
std::string TlsRawServerHello(uint8_t major, uint8_t minor, const std::string& random, const std::string& sessionId,
                              uint16_t suite, uint8_t compression, const std::string& extras) {
    std::string body{static_cast<char>(major), static_cast<char>(minor)};
    body += random;
    body += static_cast<char>(sessionId.size());
    body += sessionId;
    body += Be(suite, 2);
    body += static_cast<char>(compression);
    return body + extras;
}

std::string TlsRawRecordBytes(uint8_t type, const std::string& fragment, uint8_t major, uint8_t minor) {
    return std::string{static_cast<char>(type), static_cast<char>(major), static_cast<char>(minor)} +
           Be(fragment.size(), 2) + fragment;
}

bool CTlsRawPeer::Accept() {
    m_conn = m_listener.Accept();
    return m_conn.Valid();
}

bool CTlsRawPeer::ReadExact(size_t count, std::string* out, int limitMs) {
    // The limit covers the whole read: each round waits only for what is left of it, so bytes that
    // trickle in do not extend it. On false, *out keeps what had arrived.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    out->clear();
    while (out->size() < count) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        pollfd wait = {m_conn.Fd(), POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, left) != 1)
            return false;
        char chunk[65536];
        const size_t want = count - out->size() < sizeof chunk ? count - out->size() : sizeof chunk;
        const ssize_t got = recv(m_conn.Fd(), chunk, want, 0);
        if (got <= 0)
            return false;
        out->append(chunk, static_cast<size_t>(got));
    }
    return true;
}

// False means that no whole record came; a record whose protection is wrong returns true with
// macOk false. The limit applies to header and fragment separately, so a call may take up to twice
// as long.
bool CTlsRawPeer::ReadRecord(TlsRawRecord* record, int limitMs) {
    std::string header;
    if (!ReadExact(5, &header, limitMs))
        return false;
    record->type = static_cast<uint8_t>(header[0]);
    record->major = static_cast<uint8_t>(header[1]);
    record->minor = static_cast<uint8_t>(header[2]);
    const size_t length = (static_cast<uint8_t>(header[3]) << 8) | static_cast<uint8_t>(header[4]);
    if (!ReadExact(length, &record->fragment, limitMs))
        return false;
    record->macOk = true;
    if (!m_readOn)
        return true;
    // IV, then the cipher text of content, MAC and padding.
    const std::string& fragment = record->fragment;
    const size_t macBytes = Sha256Suite(m_suite) ? 32 : 20;
    // The least is the 16-byte IV and one cipher block, and CBC needs whole blocks. A record
    // refused here keeps its encrypted fragment and does not advance the read sequence.
    if (fragment.size() < 32 || fragment.size() % 16) {
        record->macOk = false;
        return true;
    }
    const std::string plain = Cbc(false, m_clientKey, fragment.substr(0, 16), fragment.substr(16));
    const size_t pad = static_cast<uint8_t>(plain.back());
    // The 1 is the padding length byte. Without this test a large pad would make the subtraction
    // below wrap around.
    if (pad + 1 + macBytes > plain.size()) {
        record->macOk = false;
        return true;
    }
    // With a 20-byte MAC, 48 bytes of plain text and pad 11 leave 48 - 11 - 1 - 20 = 16 bytes of
    // content.
    const std::string content = plain.substr(0, plain.size() - pad - 1 - macBytes);
    const std::string mac = plain.substr(content.size(), macBytes);
    // The MAC covers the sequence number, type and version, and the length of the content alone,
    // not the length in the record header.
    const std::string input = Be(m_readSequence++, 8) + header.substr(0, 3) + Be(content.size(), 2) + content;
    record->macOk = Hmac(m_suite, m_clientMacKey, input) == mac;
    // The length byte and the pad bytes before it must all hold the value pad.
    for (size_t i = 0; i <= pad; ++i)
        record->macOk = record->macOk && static_cast<uint8_t>(plain[plain.size() - 1 - i]) == pad;
    record->fragment = content;
    return true;
}

bool CTlsRawPeer::ReadHandshake(uint8_t type, std::string* body, int limitMs) {
    // Expects exactly one whole message in one record. A message split over records, or two
    // sharing one, gives false.
    TlsRawRecord record;
    if (!ReadRecord(&record, limitMs) || record.type != 22 || !record.macOk || record.fragment.size() < 4 ||
        static_cast<uint8_t>(record.fragment[0]) != type)
        return false;
    const std::string& message = record.fragment;
    const size_t length = (static_cast<uint8_t>(message[1]) << 16) | (static_cast<uint8_t>(message[2]) << 8) |
                          static_cast<uint8_t>(message[3]);
    if (message.size() != 4 + length)
        return false;
    // Added with its 4-byte header, and only once it has passed the checks, since both sides hash
    // the same bytes for Finished.
    transcript += message;
    if (body)
        *body = message.substr(4);
    // A client hello has 4 header bytes, 2 of version, the random from 6, the session id's length
    // at 38 and the id from 39. The 35 is 2 + 32 + 1, so that byte 38 exists.
    if (type == 1 && length >= 35) {
        clientRandom = message.substr(6, 32);
        const size_t idBytes = static_cast<uint8_t>(message[38]);
        offeredSessionId = message.substr(39, idBytes);
    }
    return true;
}

int CTlsRawPeer::ReadAlert(int limitMs) {
    TlsRawRecord record;
    // Records before the alert are skipped, and each gets the full limit again. The result is the
    // alert's second byte, its description; -1 means that none came.
    while (ReadRecord(&record, limitMs)) {
        if (record.type == 21 && record.fragment.size() == 2)
            return static_cast<uint8_t>(record.fragment[1]);
    }
    return -1;
}

bool CTlsRawPeer::WaitClosed(int limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        pollfd wait = {m_conn.Fd(), POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, left) != 1)
            return false;
        char chunk[4096];
        // Data still arriving is read and thrown away. A reset counts as closed just like an
        // orderly end.
        if (recv(m_conn.Fd(), chunk, sizeof chunk, 0) <= 0)
            return true;
    }
}

void CTlsRawPeer::SendRaw(const std::string& bytes) { m_conn.Send(bytes); }

void CTlsRawPeer::SendRecord(uint8_t type, const std::string& fragment) {
    SendRaw(m_writeOn ? Protect(type, fragment) : TlsRawRecordBytes(type, fragment));
}

void CTlsRawPeer::SendHandshake(uint8_t type, const std::string& body) {
    const std::string message = TlsRawHandshake(type, body);
    // The message is recorded in plain form, even when the record that carries it is encrypted.
    transcript += message;
    SendRecord(22, message);
}

// Cuts one block of PRF output into four keys. For 0x3C it is 96 bytes: client MAC key 0-31,
// server MAC key 32-63, client key 64-79, server key 80-95. No IVs are taken, as each record
// carries its own. The randoms go in with the server's first.
void CTlsRawPeer::DeriveKeys(uint16_t suite, const std::string& masterSecret) {
    m_suite = suite;
    m_master = masterSecret;
    const size_t macBytes = Sha256Suite(suite) ? 32 : 20;
    const size_t keyBytes = KeyBytes(suite);
    const std::string block = TlsRawPrf(masterSecret, "key expansion", serverRandom + clientRandom,
                                        2 * macBytes + 2 * keyBytes);
    m_clientMacKey = block.substr(0, macBytes);
    m_serverMacKey = block.substr(macBytes, macBytes);
    m_clientKey = block.substr(2 * macBytes, keyBytes);
    m_serverKey = block.substr(2 * macBytes + keyBytes, keyBytes);
}

std::string CTlsRawPeer::Protect(uint8_t type, const std::string& plain, int padLength, bool badPadding,
                                 bool badMac) {
    const std::string header{static_cast<char>(type), 3, 3};
    std::string mac = Hmac(m_suite, m_serverMacKey, Be(m_writeSequence++, 8) + header + Be(plain.size(), 2) + plain);
    // Changed after the MAC is computed, so content and padding stay right and just the MAC check
    // can fail.
    if (badMac)
        mac[0] = static_cast<char>(mac[0] ^ 1);
    std::string data = plain + mac;
    // With 36 bytes of data, least is 15 - 4 = 11, and 36 + 11 + 1 fills 48. Asking for 100 gives
    // 11 + 89 / 16 * 16 = 91, and 36 + 92 fills 128. The length is written as one byte, so it must
    // not exceed 255.
    const size_t least = 15 - data.size() % 16;
    // A length asked for is taken down to one that fills whole blocks.
    const size_t pad = padLength < static_cast<int>(least) ? least : least + (padLength - least) / 16 * 16;
    data += std::string(pad + 1, static_cast<char>(pad));
    // Changes the first padding byte and leaves the length byte intact, so the MAC is still found
    // in its place. With pad 0 the length byte is the only one there is, and it is changed itself.
    if (badPadding)
        data[data.size() - 1 - (pad ? pad : 0)] = static_cast<char>(pad ? pad ^ 0x40 : 0x7F);
    std::string iv(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 16);
    return TlsRawRecordBytes(type, iv + Cbc(true, m_serverKey, iv, data));
}

// Encrypts the blocks as given, without adding a MAC or padding, so their size must be a multiple
// of 16. The record still uses up a sequence number, like one from Protect.
std::string CTlsRawPeer::EncryptRaw(uint8_t type, const std::string& blocks) {
    std::string iv(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), 16);
    ++m_writeSequence;
    return TlsRawRecordBytes(type, iv + Cbc(true, m_serverKey, iv, blocks));
}

std::string CTlsRawPeer::FinishedVerify(const char* label) const {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    // Hashes the transcript as it stands, so the moment of the call decides which messages the
    // 12-byte result covers.
    SHA256(reinterpret_cast<const unsigned char*>(transcript.data()), transcript.size(), digest);
    return TlsRawPrf(m_master, label, std::string(reinterpret_cast<char*>(digest), sizeof digest), 12);
}

bool CTlsRawPeer::ResumeSession(uint16_t suite, const std::string& masterSecret) {
    if (!Accept() || !ReadHandshake(1, nullptr))
        return false;
    // Sending back the id the client offered tells it that the session is resumed: no certificate
    // or key exchange follows, and the server sends its Finished first.
    SendHandshake(2, TlsRawServerHello(3, 3, serverRandom, offeredSessionId, suite, 0));
    DeriveKeys(suite, masterSecret);
    // This change-cipher-spec record goes out in the clear, and protection starts right behind it.
    // It is no handshake message, so it stays out of the transcript.
    SendRecord(20, "\x01");
    StartWriteProtection();
    // The value is computed before SendHandshake adds this message, so the server's Finished does
    // not cover itself.
    SendHandshake(20, FinishedVerify("server finished"));
    TlsRawRecord record;
    if (!ReadRecord(&record) || record.type != 20 || record.fragment != "\x01")
        return false;
    StartReadProtection();
    // Must be computed before ReadHandshake, which adds the client's Finished to the transcript.
    // By now the server's Finished is in it, as the client's value requires.
    const std::string expected = FinishedVerify("client finished");
    std::string body;
    return ReadHandshake(20, &body) && body == expected;
}
