#pragma once
// Collision byte code blocks in pack files: the field "moppData" of the
// custom type "PackMoppType". The block is a 20-byte header (the code's
// origin as three floats, a fourth float, the signed byte-code length), the
// byte code, and one closing byte, all little-endian; the byte code itself
// is the physics code's and passes unchanged.

#include <cstdint>

#pragma pack(push, 1)
struct MoppHeader {
    float offset[3];
    float w;
    int32_t byteCodeSize;
};
#pragma pack(pop)
static_assert(sizeof(MoppHeader) == 20);

constexpr int32_t MOPP_BYTE_CODE_MAX = 10000000;
constexpr float MOPP_OFFSET_LIMIT = 1e9f;

struct PackMoppType {
    uint32_t moppCodeBytes;
    uint8_t* moppData;
};

// Whether the block's header is sound: each origin value strictly inside
// ±1e9, a byte-code length from 0 below 10,000,000, and a byte count of
// 20 + length + 1. A failed check is logged as damaged data.
bool MoppCodeCheckBlock(const uint8_t* block, uint32_t bytes);

// The type's callback: for the big-endian platforms 5 and 6 and a non-empty
// field, checks the header and turns its five words to the other byte order.
// False (the field untouched) when the header fails its checks.
bool MoppCodeTypeCallback(unsigned platform, PackMoppType* field);
