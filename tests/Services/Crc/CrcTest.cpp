/*
 * Compares the CRC-32 and CRC-32C routines with known values and with independent implementations:
 * zlib for the first, a bitwise loop written here for the second. The routines share one
 * signature, taking a previous CRC, data and a length, so the equality tests put them in a list of
 * function pointers and run the same loops over each. Paths that need processor instructions join
 * the list when the matching CrcHas function says so. Test data comes from a fixed generator, so a
 * failure at some offset and length repeats on the next run.
 */
#include "Services/Crc/Crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

// A linear congruential generator with a fixed start, wrapping at 32 bits. The top byte is taken
// because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> CrcTestBytes(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 0x12345678;
    for (auto& b : v) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return v;
}

// CRC-32C check values of the published test vectors (RFC 3720, B.4).
struct CrcVector {
    const char* text;
    uint32_t crc32;
    uint32_t crc32c;
};

}  // namespace

TEST(Crc, KnownValues) {
    const CrcVector vectors[] = {
        {"", 0, 0},
        {"a", 0xE8B7BE43u, 0xC1D04330u},
        {"abc", 0x352441C2u, 0x364B3FB7u},
        {"123456789", 0xCBF43926u, 0xE3069283u},
    };
    CrcStartup();
    for (const auto& v : vectors) {
        const size_t n = strlen(v.text);
        EXPECT_EQ(CrcCompute(0, v.text, n), v.crc32) << v.text;
        EXPECT_EQ(CrcComputeC(0, v.text, n), v.crc32c) << v.text;
        EXPECT_EQ(CrcComputeCTable(0, v.text, n), v.crc32c) << v.text;
    }
    // A run of zeros still changes the CRC because the register starts as all ones; a register
    // starting at zero would not notice how many zeros went by.
    uint8_t zeros[32] = {};
    EXPECT_EQ(CrcComputeCTable(0, zeros, 32), 0x8A9136AAu);
}

// With no bytes to read the pointer may be null, and the previous CRC comes back unchanged.
TEST(Crc, ZeroLengthKeepsPrevious) {
    EXPECT_EQ(CrcCompute(0xDEADBEEF, nullptr, 0), 0xDEADBEEFu);
    EXPECT_EQ(CrcComputeC(0xDEADBEEF, nullptr, 0), 0xDEADBEEFu);
}

TEST(Crc, ContinuesOverSplitInput) {
    // The previous argument is a finished CRC, not a raw register, so a result can be passed
    // straight in to continue with the next piece.
    EXPECT_EQ(CrcCompute(CrcCompute(0, "a", 1), "bc", 2), CrcCompute(0, "abc", 3));
    EXPECT_EQ(CrcComputeC(CrcComputeC(0, "a", 1), "bc", 2), CrcComputeC(0, "abc", 3));
    const auto data = CrcTestBytes(1000);
    // The cuts include an empty first piece, both sides of eight bytes, and a last piece of one
    // byte.
    for (size_t cut : {0u, 1u, 7u, 8u, 9u, 500u, 999u}) {
        EXPECT_EQ(CrcCompute(CrcCompute(0, data.data(), cut), data.data() + cut, data.size() - cut),
                  CrcCompute(0, data.data(), data.size()));
        EXPECT_EQ(CrcComputeC(CrcComputeC(0, data.data(), cut), data.data() + cut, data.size() - cut),
                  CrcComputeC(0, data.data(), data.size()));
    }
}

// Both CRC-32 paths against zlib: every short length at every alignment, and
// lengths around the table's three-lane steps and the folding's 64-byte steps.
TEST(Crc, Crc32EqualsZlibOnAllLengthsAndAlignments) {
    using Crc = uint32_t (*)(uint32_t, const void*, size_t);
    std::vector<Crc> paths = {CrcCompute, CrcComputeTable};
    if (CrcHasClmul())
        paths.push_back(CrcComputeClmul);
    // The longest run below starts at offset 1 and takes 69999 bytes, which uses the buffer
    // exactly to its end. A longer length needs a larger buffer.
    const auto data = CrcTestBytes(70000);
    for (const Crc crc : paths) {
        for (size_t off = 0; off < 16; ++off) {
            for (size_t len = 0; len <= 300; ++len) {
                ASSERT_EQ(crc(0, data.data() + off, len), crc32(0, data.data() + off, len)) << off << " " << len;
                // A start value other than 0 checks that a path folds the previous CRC in
                // correctly at each length, including 0, where it must come back as it was.
                ASSERT_EQ(crc(0x1234, data.data() + off, len), crc32(0x1234, data.data() + off, len));
            }
        }
        for (size_t len : {767u, 768u, 769u, 2303u, 2304u, 4096u, 12287u, 12288u, 13057u, 65536u, 69999u})
            EXPECT_EQ(crc(0xFFFFFFFF, data.data() + 1, len), crc32(0xFFFFFFFF, data.data() + 1, len)) << len;
    }
}

namespace {

// CRC-32C a bit at a time, as the polynomial defines it.
uint32_t CrcBitwiseC(uint32_t previous, const uint8_t* p, size_t bytes) {
    // The register is the inverse of the CRC on the way in and again on the way out. With no bytes
    // the two inversions cancel, and the previous value is returned.
    uint32_t crc = ~previous;
    while (bytes--) {
        // The byte enters at the low end, and eight right shifts take its bits lowest first, which
        // is why the polynomial is written in reflected form.
        crc ^= *p++;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
    }
    return ~crc;
}

}  // namespace

// Every CRC-32C path against the bitwise form: every short length at every
// alignment, and lengths around the three-lane steps of the table and the
// instruction (256, 1360 and 4096 bytes a lane) and the folding's 256-byte steps.
TEST(Crc, Crc32cEqualsBitwiseOnAllLengthsAndAlignments) {
    using Crc = uint32_t (*)(uint32_t, const void*, size_t);
    CrcStartup();
    std::vector<Crc> paths = {CrcComputeC, CrcComputeCTable};
    if (CrcHasHardware())
        paths.push_back(CrcComputeCHardware);
    if (CrcHasWideClmul())
        paths.push_back(CrcComputeCClmul);
    const auto data = CrcTestBytes(70000);
    for (size_t path = 0; path < paths.size(); ++path) {
        const Crc crc = paths[path];
        for (size_t off = 0; off < 16; ++off) {
            for (size_t len = 0; len <= 300; ++len)
                ASSERT_EQ(crc(7, data.data() + off, len), CrcBitwiseC(7, data.data() + off, len))
                    << "path " << path << " offset " << off << " length " << len;
        }
        // Three lanes of 256, 1360 and 4096 bytes make 768, 4080 and 12288, so the list holds
        // those totals and near neighbours, where the code passes from lanes to the remainder.
        for (size_t len : {511u, 512u, 513u, 527u, 528u, 767u, 768u, 769u, 2304u, 4079u, 4080u, 4095u, 4096u,
                           4097u, 12287u, 12288u, 13057u, 65536u, 69999u})
            EXPECT_EQ(crc(0, data.data() + 1, len), CrcBitwiseC(0, data.data() + 1, len))
                << "path " << path << " length " << len;
    }
}
