#pragma once
// A scripted TLS server of the tests' own on 127.0.0.1: it accepts one
// client, reads its records and sends whatever the test scripts, from raw
// bytes (malformed records, handshake messages out of order) to records it
// protects itself. Its record protection is written independently of the
// client's (OpenSSL's AES-CBC, HMAC and TLS PRF under this file's own
// framing), so that a test that resumes a session whose master secret it
// chose can run a full abbreviated handshake and exchange application data,
// or corrupt exactly the padding, the MAC or the Finished it wants.

#include <cstdint>
#include <string>

#include "tests/Peers/TcpPeer.h"

struct TlsRawRecord {
    uint8_t type = 0;
    uint8_t major = 0;
    uint8_t minor = 0;
    std::string fragment;  // the plain text once read protection is on
    bool macOk = true;     // for protected records
};

// A handshake message: type, 24-bit length, body.
std::string TlsRawHandshake(uint8_t type, const std::string& body);
// A ServerHello body; extras are appended as they stand (extensions or junk).
std::string TlsRawServerHello(uint8_t major, uint8_t minor, const std::string& random, const std::string& sessionId,
                              uint16_t suite, uint8_t compression, const std::string& extras = "");
// A record header and fragment as they stand.
std::string TlsRawRecordBytes(uint8_t type, const std::string& fragment, uint8_t major = 3, uint8_t minor = 3);

class CTlsRawPeer {
public:
    CTlsRawPeer() = default;
    uint16_t Port() const { return m_listener.Port(); }

    bool Accept();
    // The client's next record; false when the link ended or nothing came
    // within the limit.
    bool ReadRecord(TlsRawRecord* record, int limitMs = 20000);
    // The next record as one handshake message of that type, added to the
    // transcript; false otherwise.
    bool ReadHandshake(uint8_t type, std::string* body, int limitMs = 20000);
    // Reads records until an alert comes; its description, or -1 when the
    // link ended first.
    int ReadAlert(int limitMs = 20000);
    // True once the client has ended the link.
    bool WaitClosed(int limitMs = 20000);

    void SendRaw(const std::string& bytes);
    // Protected once write protection is on.
    void SendRecord(uint8_t type, const std::string& fragment);
    // A handshake message in a record of its own, added to the transcript.
    void SendHandshake(uint8_t type, const std::string& body);

    // The suite's keys from the master secret and both randoms; protection
    // starts with the Start calls.
    void DeriveKeys(uint16_t suite, const std::string& masterSecret);
    void StartWriteProtection() { m_writeOn = true; }
    void StartReadProtection() { m_readOn = true; }
    // A protected record with about the given padding length (the least, or
    // at most padLength where the blocks come out whole),
    // optionally with one padding byte or one MAC byte changed.
    std::string Protect(uint8_t type, const std::string& plain, int padLength = -1, bool badPadding = false,
                        bool badMac = false);
    // Whole blocks encrypted as they stand (no MAC, no padding added).
    std::string EncryptRaw(uint8_t type, const std::string& blocks);
    // 12 bytes of PRF (master, label, SHA-256 of the transcript so far).
    std::string FinishedVerify(const char* label) const;
    // The abbreviated handshake of a resumed session, to the client's
    // Finished (checked); false when the client did not follow.
    bool ResumeSession(uint16_t suite, const std::string& masterSecret);

    std::string clientRandom;
    std::string offeredSessionId;
    std::string serverRandom = std::string(32, '\x5A');
    std::string transcript;

private:
    bool ReadExact(size_t count, std::string* out, int limitMs);

    CTcpPeerListener m_listener;
    CTcpPeerConn m_conn;
    std::string m_master;
    uint16_t m_suite = 0;
    std::string m_clientMacKey, m_serverMacKey, m_clientKey, m_serverKey;
    bool m_writeOn = false;
    bool m_readOn = false;
    uint64_t m_writeSequence = 0;
    uint64_t m_readSequence = 0;
};

// PRF (secret, label, seed) of TLS 1.2 with SHA-256, by OpenSSL.
std::string TlsRawPrf(const std::string& secret, const std::string& label, const std::string& seed, size_t bytes);
