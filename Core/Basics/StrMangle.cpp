// Mangled name parts: stored names of a content set may be kept only as
// these digests, so the lookup side must produce exactly the same text.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Services/Base64/Base64.h"
#include "Services/Crypt/CptSha256.h"

namespace {

constexpr uint64_t FNV_OFFSET_BASIS = 0xCBF29CE484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001B3ull;
constexpr unsigned DIGEST_WORDS = CRYPT_SHA256_DIGEST_BYTES / 4;

}  // namespace

uint64_t StrDigestFold64(const char16_t* text, unsigned chars) {
    CCryptSha256 sha;
    // UTF-16LE whatever the host's order: hashed unit by unit.
    for (unsigned i = 0; i < chars; ++i) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(text[i]), static_cast<uint8_t>(text[i] >> 8)};
        sha.Update(bytes, 2);
    }
    const uint8_t* digest = sha.Final();
    uint64_t value = FNV_OFFSET_BASIS;
    for (unsigned w = 0; w < DIGEST_WORDS; ++w) {
        uint32_t word = BytesLoadLe32(digest + w * 4);
        for (unsigned step = 0; step < 4; ++step) {
            value ^= word;
            value *= FNV_PRIME;
            word >>= 8;
        }
    }
    return value;
}

void MangleNamePart(const char16_t* part, char16_t* out, unsigned outChars) {
    ASSERT(outChars >= STR_MANGLE_PART_CHARS);
    const uint64_t value = StrDigestFold64(part, StrLen(part));
    uint8_t folded[8];
    for (unsigned i = 0; i < 8; ++i)
        folded[i] = static_cast<uint8_t>(value >> (i * 8));
    char16_t encoded[Base64EncodeSize(8)];
    Base64Encode(8, folded, Base64EncodeSize(8), encoded);
    for (unsigned i = 0; i < STR_MANGLE_PART_CHARS - 1; ++i)
        out[i] = encoded[i];
    out[STR_MANGLE_PART_CHARS - 1] = 0;
}
