#pragma once
// The client computation of TLS-SRP as RFC 5054 defines it: SRP-6a with
// SHA-1 and big-endian numbers, k = SHA1(N ‖ PAD(g)), u = SHA1(PAD(A) ‖
// PAD(B)), x = SHA1(s ‖ SHA1(I ‖ ":" ‖ P)), over the 1024-bit group of RFC
// 5054 appendix A only. Two departures: the user name is folded to lower
// case (A to Z) before it is hashed, and a salt is hashed in its minimal
// big-endian form (without leading zero bytes).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Crypt/CptCbc.h"

class CBigNum;

constexpr unsigned SRP2_DIGEST_BYTES = 20;

class CSrp2Client {
public:
    explicit CSrp2Client(CryptRandomFunc random);
    ~CSrp2Client();
    CSrp2Client(const CSrp2Client&) = delete;
    CSrp2Client& operator=(const CSrp2Client&) = delete;

    // P = SHA1(lower-case name ‖ ":" ‖ password); passwordBytes of
    // 0xFFFFFFFF means up to the terminator.
    void SetPassword(const char* name, const void* password, uint32_t passwordBytes);
    void SetPasswordDigest(const void* digest, uint32_t bytes);
    void GetPasswordDigest(TArray<uint8_t>* out) const;
    // Both need a password digest (an assertion otherwise).
    void MakeSaltAndVerifier(TArray<uint8_t>* salt, TArray<uint8_t>* verifier);
    void MakeVerifier(TArray<uint8_t>* verifier, const void* salt, uint32_t saltBytes);
    // From the server's SRP parameters (srp_N, srp_g, srp_s, srp_B as its
    // ServerKeyExchange carries them): the client's key exchange body (a
    // 16-bit length and A) and the premaster secret S. False, with both
    // arrays untouched, for malformed parameters, a foreign group, B = 0 or
    // B >= N. Keeps nothing of the exchange.
    bool ComputeClientKeyExchange(TArray<uint8_t>* keyExchange, TArray<uint8_t>* premaster, uint32_t inBytes,
                                  const void* in);

private:
    CryptRandomFunc m_random;
    TArray<uint8_t> m_hash;  // the password digest P
};

// MemDelete frees it.
CSrp2Client* Srp2Create(CryptRandomFunc random);

// A number's minimal big-endian string (zero is empty).
void Srp2NumberBytes(const CBigNum& number, TArray<uint8_t>* out);
