#include "Services/Crc/Crc.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Startup.h"

#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

// Eight tables of the reflected algorithm: table 0 is the usual byte table and
// table k advances a byte through k further zero bytes, so eight bytes fold into
// the register with eight independent lookups per step.
struct CrcTables {
    uint32_t t[8][256];
};

constexpr CrcTables CrcMakeTables(uint32_t poly) {
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ poly : c >> 1;
        tables.t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (int k = 1; k < 8; ++k)
            tables.t[k][i] = (tables.t[k - 1][i] >> 8) ^ tables.t[0][tables.t[k - 1][i] & 0xff];
    }
    return tables;
}

constexpr CrcTables s_crc32 = CrcMakeTables(0xEDB88320u);
constexpr CrcTables s_crc32c = CrcMakeTables(0x82F63B78u);

// The hardware path runs three independent lanes of CRC_LANE bytes and joins
// them: a register followed by n zero bytes is a linear function of the
// register, tabulated here per register byte for n = CRC_LANE.
constexpr size_t CRC_LANE = 256;

struct CrcShiftTable {
    uint32_t t[4][256];
};

constexpr CrcShiftTable CrcMakeShift(const CrcTables& tab, size_t zeros) {
    uint32_t basis[32] = {};
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t r = 1u << bit;
        for (size_t i = 0; i < zeros; ++i)
            r = (r >> 8) ^ tab.t[0][r & 0xff];
        basis[bit] = r;
    }
    CrcShiftTable shift{};
    for (int b = 0; b < 4; ++b) {
        for (uint32_t v = 0; v < 256; ++v) {
            uint32_t r = 0;
            for (int k = 0; k < 8; ++k) {
                if (v & (1u << k))
                    r ^= basis[8 * b + k];
            }
            shift.t[b][v] = r;
        }
    }
    return shift;
}

constexpr CrcShiftTable s_crc32cLaneShift = CrcMakeShift(s_crc32c, CRC_LANE);

inline uint32_t CrcShiftLane(uint32_t r) {
    return s_crc32cLaneShift.t[0][r & 0xff] ^ s_crc32cLaneShift.t[1][(r >> 8) & 0xff] ^
           s_crc32cLaneShift.t[2][(r >> 16) & 0xff] ^ s_crc32cLaneShift.t[3][r >> 24];
}

// Set by CrcStartup from the processor's features; the table path is always correct.
bool s_cpuHasCrc32;


uint32_t CrcTableUpdate(const CrcTables& tab, uint32_t crc, const uint8_t* p, size_t bytes) {
    while (bytes >= 8) {
        const uint64_t v = BytesLoadLe64(p) ^ crc;
        crc = tab.t[7][v & 0xff] ^ tab.t[6][(v >> 8) & 0xff] ^ tab.t[5][(v >> 16) & 0xff] ^
              tab.t[4][(v >> 24) & 0xff] ^ tab.t[3][(v >> 32) & 0xff] ^ tab.t[2][(v >> 40) & 0xff] ^
              tab.t[1][(v >> 48) & 0xff] ^ tab.t[0][v >> 56];
        p += 8;
        bytes -= 8;
    }
    while (bytes--)
        crc = (crc >> 8) ^ tab.t[0][(crc ^ *p++) & 0xff];
    return crc;
}

uint32_t CrcTableCompute(const CrcTables& tab, uint32_t previous, const void* data, size_t bytes) {
    ASSERT(data || !bytes);
    if (!bytes)
        return previous;
    return ~CrcTableUpdate(tab, ~previous, static_cast<const uint8_t*>(data), bytes);
}

}  // namespace

uint32_t CrcCompute(uint32_t previous, const void* data, size_t bytes) {
    return CrcTableCompute(s_crc32, previous, data, bytes);
}

uint32_t CrcComputeCTable(uint32_t previous, const void* data, size_t bytes) {
    return CrcTableCompute(s_crc32c, previous, data, bytes);
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t CrcComputeCHardware(uint32_t previous, const void* data,
                                                                size_t bytes) {
    ASSERT(data || !bytes);
    if (!bytes)
        return previous;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t crc = ~previous;
    // The instruction's latency is three times its issue rate: three lanes keep it busy.
    while (bytes >= 3 * CRC_LANE) {
        uint64_t c1 = 0;
        uint64_t c2 = 0;
        for (size_t i = 0; i < CRC_LANE; i += 8) {
            crc = _mm_crc32_u64(crc, BytesLoadLe64(p + i));
            c1 = _mm_crc32_u64(c1, BytesLoadLe64(p + CRC_LANE + i));
            c2 = _mm_crc32_u64(c2, BytesLoadLe64(p + 2 * CRC_LANE + i));
        }
        crc = CrcShiftLane(CrcShiftLane(static_cast<uint32_t>(crc)) ^ static_cast<uint32_t>(c1)) ^
              static_cast<uint32_t>(c2);
        p += 3 * CRC_LANE;
        bytes -= 3 * CRC_LANE;
    }
    while (bytes >= 8) {
        crc = _mm_crc32_u64(crc, BytesLoadLe64(p));
        p += 8;
        bytes -= 8;
    }
    uint32_t c = static_cast<uint32_t>(crc);
    while (bytes--)
        c = _mm_crc32_u8(c, *p++);
    return ~c;
}

bool CrcHasHardware() { return __builtin_cpu_supports("sse4.2"); }
#else
uint32_t CrcComputeCHardware(uint32_t previous, const void* data, size_t bytes) {
    return CrcComputeCTable(previous, data, bytes);
}
bool CrcHasHardware() { return false; }
#endif

uint32_t CrcComputeC(uint32_t previous, const void* data, size_t bytes) {
    if (s_cpuHasCrc32)
        return CrcComputeCHardware(previous, data, bytes);
    return CrcComputeCTable(previous, data, bytes);
}

void CrcStartup() {
    s_cpuHasCrc32 = CrcHasHardware();
    StartupRegisterExit([] { s_cpuHasCrc32 = false; });
}
