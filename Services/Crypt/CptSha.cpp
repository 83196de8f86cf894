// SHA-1: the streaming core, the hash object and the one-shot forms.

#include "Services/Crypt/CptSha.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptShaInt.h"

namespace {

constexpr uint32_t INITIAL[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

inline uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

using CompressProc = void (*)(uint32_t* state, const uint8_t* data, size_t blocks);

// Picks the compression function on the first call and keeps it. The static is initialized once,
// even when several threads arrive together, so ShaHwAvailable is asked a single time.
CompressProc Compressor() {
    static const CompressProc proc = ShaHwAvailable() ? &ShaCompressHw : &ShaCompressSoft;
    return proc;
}

// Bytes waiting in the partial block, worked out from the bit count instead of being stored: after
// 100 bytes the count is 800 bits, and 100 & 63 gives 36. The low word is enough, because 2^32
// bits is a whole number of blocks.
unsigned Buffered(const ShaContext* context) { return (context->countLow >> 3) & 63; }

}  // namespace

// Runs the 80 steps over each 64-byte block and adds the result into state, so successive blocks
// chain. Zero blocks leave state as it was.
void ShaCompressSoft(uint32_t* state, const uint8_t* data, size_t blocks) {
    for (; blocks; --blocks, data += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = BytesLoadBe32(data + 4 * i);
        for (int i = 16; i < 80; ++i)
            w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        // t is computed first because it needs the old a and e; the words then move from e down to
        // a, so that each is read before it is overwritten.
        auto step = [&](uint32_t f, uint32_t k, uint32_t wi) {
            const uint32_t t = Rotl(a, 5) + f + e + k + wi;
            e = d;
            d = c;
            c = Rotl(b, 30);
            b = a;
            a = t;
        };
        for (int i = 0; i < 20; ++i)
            step((b & c) | (~b & d), 0x5A827999, w[i]);
        for (int i = 20; i < 40; ++i)
            step(b ^ c ^ d, 0x6ED9EBA1, w[i]);
        for (int i = 40; i < 60; ++i)
            step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[i]);
        for (int i = 60; i < 80; ++i)
            step(b ^ c ^ d, 0xCA62C1D6, w[i]);
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

void ShaInit(ShaContext* context, uint32_t* state) {
    ShaContext* shsInfo = context;
    uint32_t* digest = state;
    ASSERT(shsInfo);
    ASSERT(digest);
    context->countLow = 0;
    context->countHigh = 0;
    std::memcpy(state, INITIAL, sizeof INITIAL);
}

void ShaUpdate(ShaContext* context, uint32_t* state, const void* buffer, size_t bytes) {
    ShaContext* shsInfo = context;
    uint32_t* digest = state;
    ASSERT(shsInfo);
    ASSERT(digest);
    ASSERT(buffer || !bytes);
    if (!bytes)
        return;
    // Must be read before the count moves on, since Buffered works from that count.
    const unsigned buffered = Buffered(context);
    // Joining the halves lets a carry out of the low word reach the high one.
    const uint64_t bits = (uint64_t{context->countHigh} << 32 | context->countLow) + uint64_t{bytes} * 8;
    context->countLow = static_cast<uint32_t>(bits);
    context->countHigh = static_cast<uint32_t>(bits >> 32);
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (buffered) {
        // Tops up the partial block first: with 60 bytes held and 10 arriving, take is 4, the full
        // block is compressed and 6 bytes go on.
        const size_t take = bytes < 64 - buffered ? bytes : 64 - buffered;
        std::memcpy(context->buffer + buffered, in, take);
        in += take;
        bytes -= take;
        if (buffered + take < 64)
            return;
        Compressor()(state, context->buffer, 1);
    }
    const size_t blocks = bytes / 64;
    if (blocks)
        Compressor()(state, in, blocks);
    // The tail is shorter than a block and starts at offset 0, where the next Buffered count
    // expects it.
    std::memcpy(context->buffer, in + blocks * 64, bytes % 64);
}

// Leaves the bit count as it is, so a second call would pad and compress again on top of the
// finished state. ShaInit must come before a new message.
void ShaFinal(ShaContext* context, uint32_t* state) {
    ShaContext* shsInfo = context;
    uint32_t* digest = state;
    ASSERT(shsInfo);
    ASSERT(digest);
    const unsigned buffered = Buffered(context);
    context->buffer[buffered] = 0x80;
    // The bit count needs the last 8 bytes of a block. With 55 bytes held, 0x80 becomes byte 56
    // and all fits; with 56 the padding spills into a second block.
    if (buffered + 1 > 56) {
        std::memset(context->buffer + buffered + 1, 0, 64 - buffered - 1);
        Compressor()(state, context->buffer, 1);
        std::memset(context->buffer, 0, 56);
    } else {
        std::memset(context->buffer + buffered + 1, 0, 56 - buffered - 1);
    }
    BytesStoreBe32(context->buffer + 56, context->countHigh);
    BytesStoreBe32(context->buffer + 60, context->countLow);
    Compressor()(state, context->buffer, 1);
}

void ShaDigestWords(uint8_t out[CRYPT_SHA1_DIGEST_BYTES], const void* data, size_t bytes) {
    ShaContext context;
    uint32_t state[5];
    ShaInit(&context, state);
    ShaUpdate(&context, state, data, bytes);
    ShaFinal(&context, state);
    // A state word 0xA9993E36 is written here as 36 3E 99 A9, where CryptSha1 writes A9 99 3E 36.
    for (unsigned i = 0; i < 5; ++i)
        BytesStoreLe32(out + 4 * i, state[i]);
}

void CryptSha1(uint8_t digest[CRYPT_SHA1_DIGEST_BYTES], const void* data, size_t bytes) {
    ShaContext context;
    uint32_t state[5];
    ShaInit(&context, state);
    ShaUpdate(&context, state, data, bytes);
    ShaFinal(&context, state);
    for (unsigned i = 0; i < 5; ++i)
        BytesStoreBe32(digest + 4 * i, state[i]);
}

void CCryptSha::Reset() {
    ShaInit(&m_context, m_state);
    m_complete = 0;
}

void CCryptSha::Update(const void* data, size_t bytes) {
    ASSERT(!m_complete);
    ShaUpdate(&m_context, m_state, data, bytes);
}

// m_complete keeps ShaFinal from running twice on one message. The pointer refers to m_digest, so
// it lives as long as the object, and its bytes change when a later message is finished.
const uint8_t* CCryptSha::Final() {
    if (!m_complete) {
        ShaFinal(&m_context, m_state);
        for (unsigned i = 0; i < 5; ++i)
            BytesStoreBe32(m_digest + 4 * i, m_state[i]);
        m_complete = 1;
    }
    return m_digest;
}

ICryptHash* CryptShaCreate() { return MemNew<CCryptSha>(MemCategoryGetServices()); }
