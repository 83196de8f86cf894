#pragma once
// The SRP-6a client with SHA-256 (RFC 2945, with the multiplier k of RFC
// 5054) over the 1024-bit group of RFC 5054 appendix A, in this system's
// own byte conventions, which are not RFC 5054's:
//  - a number travels as its 32-bit words, least significant first, each
//    little-endian, up to its top nonzero word (zero is empty);
//  - received strings are read little-endian, leading zero words dropped;
//  - a digest becomes a number with its first 4-byte group (read
//    little-endian) as the most significant word;
//  - hashes take numbers in that string form, so a received salt or B is
//    hashed normalised; k hashes g without padding.
// Messages are fields of a 32-bit little-endian length and that many bytes.
//
// It is version 0 of the credential helpers (TlsSrp); the exchange
// operations complete the client side. Secrets are zeroed on destruction.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/BigNum/BigNum.h"
#include "Services/Crypt/CptCbc.h"

constexpr unsigned SRP_DIGEST_BYTES = 32;
constexpr unsigned SRP_SESSION_KEY_BYTES = 64;
constexpr unsigned SRP_SALT_BYTES = 8;
// A password length that means "up to the terminator".
constexpr uint32_t SRP_PASSWORD_TERMINATED = 0xFFFFFFFF;

class CSrpClient {
public:
    enum EState : uint32_t {
        ST_SALT_B = 0,        // credentials set, waiting for salt and B
        ST_SERVER_PROOF = 2,  // proof sent, waiting for the server's
        ST_DONE = 3,          // idle, finished or failed
    };

    explicit CSrpClient(CryptRandomFunc random);
    ~CSrpClient();
    CSrpClient(const CSrpClient&) = delete;
    CSrpClient& operator=(const CSrpClient&) = delete;

    // P = SHA-256(name ‖ ":" ‖ password), the name as given; then
    // SetCredentials.
    void SetPassword(const char* name, const void* password, uint32_t passwordBytes);
    // Starts an exchange; a digest of any length but 32 gives an all-zero P.
    void SetCredentials(const char* name, const void* digest, uint32_t digestBytes);
    void GetPasswordDigest(TArray<uint8_t>* out) const;
    // Need credentials (an assertion otherwise); the state stays.
    void MakeSaltAndVerifier(TArray<uint8_t>* salt, TArray<uint8_t>* verifier);
    void MakeVerifier(TArray<uint8_t>* verifier, const void* salt, uint32_t saltBytes);
    // One step of the exchange: the server's salt and B give the client's A
    // and proof (then *done is false); the server's proof ends it (*done
    // true). False, with *done true and the exchange over, on anything
    // malformed, B = 0 or B >= N, a wrong proof or a step in another state.
    bool Step(bool* done, TArray<uint8_t>* message, uint32_t inBytes, const void* in);
    void GetSessionKey(TArray<uint8_t>* out) const;
    // The first step alone, for a premaster secret: A and S as fields.
    bool ComputePremaster(TArray<uint8_t>* a, TArray<uint8_t>* premaster, uint32_t dataBytes, const void* data);

    EState State() const { return m_state; }

private:
    bool ComputeFirst(const uint8_t* data, uint32_t dataBytes, CBigNum* salt, CBigNum* b, CBigNum* s);
    bool StepProof(TArray<uint8_t>* message, uint32_t inBytes, const uint8_t* in);

    CryptRandomFunc m_random;
    EState m_state = ST_DONE;
    uint8_t m_nameHash[SRP_DIGEST_BYTES] = {};
    uint8_t m_password[SRP_DIGEST_BYTES] = {};
    CBigNum m_a;  // the public A
    uint8_t m_proof[SRP_DIGEST_BYTES] = {};
    uint8_t m_sessionKey[SRP_SESSION_KEY_BYTES] = {};
};

// MemDelete frees it.
CSrpClient* SrpCreate(CryptRandomFunc random);

// The SRP string of a number (words least significant first, little-endian).
void SrpNumberBytes(const CBigNum& number, TArray<uint8_t>* out);
// The session key of a premaster S: RFC 2945's interleaved hash with
// SHA-256, over S's little-endian string with its low-order zero bytes
// dropped.
void SrpInterleave(const CBigNum& s, uint8_t key[SRP_SESSION_KEY_BYTES]);

// The password hash of accounts made under the predecessor game: the
// password's UTF-16 units, then the name's with A-Z folded to lower case,
// hashed with SHA-1 into its five state words, each little-endian.
void LegacyPasswordHash(uint8_t out[20], const char* name, const void* password, uint32_t passwordBytes);
