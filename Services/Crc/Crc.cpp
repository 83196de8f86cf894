#include "Services/Crc/Crc.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Startup.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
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

constexpr CrcShiftTable s_crc32LaneShift = CrcMakeShift(s_crc32, CRC_LANE);
constexpr CrcShiftTable s_crc32cLaneShift = CrcMakeShift(s_crc32c, CRC_LANE);

// Long inputs run longer lanes first, so that joining them costs little
// beside the bytes each lane takes; the middle length takes a 4 KiB block
// (the archive's common read) in one step of three lanes.
constexpr size_t CRC_LONG_LANE = 4096;
constexpr size_t CRC_MIDDLE_LANE = 1360;
constexpr CrcShiftTable s_crc32LongShift = CrcMakeShift(s_crc32, CRC_LONG_LANE);
constexpr CrcShiftTable s_crc32cLongShift = CrcMakeShift(s_crc32c, CRC_LONG_LANE);
constexpr CrcShiftTable s_crc32cMiddleShift = CrcMakeShift(s_crc32c, CRC_MIDDLE_LANE);

inline uint32_t CrcShiftLane(const CrcShiftTable& shift, uint32_t r) {
    return shift.t[0][r & 0xff] ^ shift.t[1][(r >> 8) & 0xff] ^ shift.t[2][(r >> 16) & 0xff] ^ shift.t[3][r >> 24];
}

// From this length CRC-32C folds with the wide carry-less multiply; shorter
// inputs run faster through the CRC32 instruction's lanes.
constexpr size_t CRC_C_CLMUL_FROM = 512;

// Set by CrcStartup from the processor's features; the table paths are always correct.
bool s_cpuHasCrc32;
bool s_cpuHasClmul;
bool s_cpuHasWideClmul;

[[gnu::always_inline]] inline uint32_t CrcTableStep(const CrcTables& tab, uint32_t crc, const uint8_t* p) {
    const uint64_t v = BytesLoadLe64(p) ^ crc;
    return tab.t[7][v & 0xff] ^ tab.t[6][(v >> 8) & 0xff] ^ tab.t[5][(v >> 16) & 0xff] ^
           tab.t[4][(v >> 24) & 0xff] ^ tab.t[3][(v >> 32) & 0xff] ^ tab.t[2][(v >> 40) & 0xff] ^
           tab.t[1][(v >> 48) & 0xff] ^ tab.t[0][v >> 56];
}

// Three lanes of `lane` bytes side by side while the input lasts.
[[gnu::always_inline]] inline uint32_t CrcTableLanes(const CrcTables& tab, const CrcShiftTable& shift, size_t lane,
                                                     uint32_t crc, const uint8_t*& p, size_t& bytes) {
    while (bytes >= 3 * lane) {
        uint32_t c1 = 0;
        uint32_t c2 = 0;
        for (size_t i = 0; i < lane; i += 8) {
            crc = CrcTableStep(tab, crc, p + i);
            c1 = CrcTableStep(tab, c1, p + lane + i);
            c2 = CrcTableStep(tab, c2, p + 2 * lane + i);
        }
        crc = CrcShiftLane(shift, CrcShiftLane(shift, crc) ^ c1) ^ c2;
        p += 3 * lane;
        bytes -= 3 * lane;
    }
    return crc;
}

// Eight bytes per step; long inputs run three lanes side by side, as the
// hardware path does, since one lane waits on its own table loads.
uint32_t CrcTableUpdate(const CrcTables& tab, const CrcShiftTable& longShift, const CrcShiftTable& shift,
                        uint32_t crc, const uint8_t* p, size_t bytes) {
    crc = CrcTableLanes(tab, longShift, CRC_LONG_LANE, crc, p, bytes);
    crc = CrcTableLanes(tab, shift, CRC_LANE, crc, p, bytes);
    while (bytes >= 8) {
        crc = CrcTableStep(tab, crc, p);
        p += 8;
        bytes -= 8;
    }
    while (bytes--)
        crc = (crc >> 8) ^ tab.t[0][(crc ^ *p++) & 0xff];
    return crc;
}

uint32_t CrcTableCompute(const CrcTables& tab, const CrcShiftTable& longShift, const CrcShiftTable& shift,
                         uint32_t previous, const void* data, size_t bytes) {
    ASSERT(data || !bytes);
    if (!bytes)
        return previous;
    return ~CrcTableUpdate(tab, longShift, shift, ~previous, static_cast<const uint8_t*>(data), bytes);
}

}  // namespace

uint32_t CrcComputeTable(uint32_t previous, const void* data, size_t bytes) {
    return CrcTableCompute(s_crc32, s_crc32LongShift, s_crc32LaneShift, previous, data, bytes);
}

uint32_t CrcComputeCTable(uint32_t previous, const void* data, size_t bytes) {
    return CrcTableCompute(s_crc32c, s_crc32cLongShift, s_crc32cLaneShift, previous, data, bytes);
}

uint32_t CrcCompute(uint32_t previous, const void* data, size_t bytes) {
    if (s_cpuHasClmul)
        return CrcComputeClmul(previous, data, bytes);
    return CrcComputeTable(previous, data, bytes);
}

#if defined(__x86_64__)
namespace {

// Three lanes of `lane` bytes side by side while the input lasts: the
// instruction's latency is three times its issue rate.
[[gnu::always_inline]] inline __attribute__((target("sse4.2"))) uint64_t
CrcHardwareLanes(const CrcShiftTable& shift, size_t lane, uint64_t crc, const uint8_t*& p, size_t& bytes) {
    while (bytes >= 3 * lane) {
        uint64_t c1 = 0;
        uint64_t c2 = 0;
        for (size_t i = 0; i < lane; i += 8) {
            crc = _mm_crc32_u64(crc, BytesLoadLe64(p + i));
            c1 = _mm_crc32_u64(c1, BytesLoadLe64(p + lane + i));
            c2 = _mm_crc32_u64(c2, BytesLoadLe64(p + 2 * lane + i));
        }
        crc = CrcShiftLane(shift, CrcShiftLane(shift, static_cast<uint32_t>(crc)) ^ static_cast<uint32_t>(c1)) ^
              static_cast<uint32_t>(c2);
        p += 3 * lane;
        bytes -= 3 * lane;
    }
    return crc;
}

}  // namespace

__attribute__((target("sse4.2"))) uint32_t CrcComputeCHardware(uint32_t previous, const void* data,
                                                                size_t bytes) {
    ASSERT(data || !bytes);
    if (!bytes)
        return previous;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t crc = ~previous;
    crc = CrcHardwareLanes(s_crc32cLongShift, CRC_LONG_LANE, crc, p, bytes);
    crc = CrcHardwareLanes(s_crc32cMiddleShift, CRC_MIDDLE_LANE, crc, p, bytes);
    crc = CrcHardwareLanes(s_crc32cLaneShift, CRC_LANE, crc, p, bytes);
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
    if (s_cpuHasWideClmul && bytes >= CRC_C_CLMUL_FROM)
        return CrcComputeCClmul(previous, data, bytes);
    if (s_cpuHasCrc32)
        return CrcComputeCHardware(previous, data, bytes);
    return CrcComputeCTable(previous, data, bytes);
}

void CrcStartup() {
    s_cpuHasCrc32 = CrcHasHardware();
    s_cpuHasClmul = CrcHasClmul();
    s_cpuHasWideClmul = CrcHasWideClmul();
    StartupRegisterExit([] {
        s_cpuHasCrc32 = false;
        s_cpuHasClmul = false;
        s_cpuHasWideClmul = false;
    });
}
