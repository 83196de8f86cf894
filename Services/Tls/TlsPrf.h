#pragma once
// The TLS 1.2 PRF with SHA-256 (RFC 5246 section 5): P_SHA256 over a secret
// and the seed label ‖ seeds, read as one stream in any pieces.

#include <cstdint>

#include "Core/Collections/Array.h"

class CCryptHmac;

constexpr unsigned TLS_MASTER_SECRET_LENGTH = 48;
constexpr unsigned TLS_FINISHED_LENGTH = 12;

class CTlsPrf {
public:
    CTlsPrf();
    ~CTlsPrf();
    CTlsPrf(const CTlsPrf&) = delete;
    CTlsPrf& operator=(const CTlsPrf&) = delete;

    // Starts a new stream over the secret with an empty seed.
    void Init(const void* secret, unsigned bytes);
    // Label (without its terminator) and seeds go in before the first read.
    void AddLabel(const char* text);
    void AddSeed(const void* bytes, unsigned count);
    // Continues the stream where the last read stopped.
    void Read(void* out, unsigned count);

private:
    void NextBlock();

    CCryptHmac* m_hmac;
    uint32_t m_initialized = 0;
    uint32_t m_complete = 0;
    TArray<uint8_t> m_a;       // A(i)
    TArray<uint8_t> m_block;   // the current output block
    unsigned m_blockRead = 0;
    TArray<uint8_t> m_secret;
    TArray<uint8_t> m_seed;
};

// count bytes of PRF (secret, label, seed1 ‖ seed2); seed2 may be empty.
void TlsPrfCompute(void* out, unsigned count, const void* secret, unsigned secretBytes, const char* label,
                   const void* seed1, unsigned seed1Bytes, const void* seed2, unsigned seed2Bytes);
