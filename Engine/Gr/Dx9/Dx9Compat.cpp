/*
 * Classifies a graphics adapter through constant tables and derives a mask of compatibility flags
 * from the outcome. A vendor and device id become a family and subfamily, a Windows version word
 * becomes a small OS id, and these numbers together with the driver version are matched against
 * the rules. The functions share no mutable state and do not call each other, so the caller
 * carries the results from one to the next. Zero means "not recognised" in a lookup result but
 * "matches anything" in a rule.
 */
#include "Engine/Gr/Dx9/Dx9Compat.h"

namespace {

// Both ends of the range are inclusive. A row from 0xFFFF down to 0x0000 can hold no id, since
// none is at once that high and that low.
struct FamilyRow {
    uint16_t vendor;
    uint16_t lowest;
    uint16_t highest;
    uint8_t family;
    uint8_t subfamily;
};

// Rows of the subfamilies that the rules name, in search order, and one row
// per remaining vendor whose empty range only gives the family. Earlier rows
// win where ranges overlap (0x5148-0x5155 before 0x514D-0x516D, 0x0310-0x031F
// before 0x031A-0x031B, 0x0321-0x0324 before 0x0324-0x032C).
constexpr FamilyRow FAMILY_ROWS[] = {
    {0x121A, 0xFFFF, 0x0000, 1, 0},
    {0x3D3D, 0xFFFF, 0x0000, 2, 0},
    {0x1002, 0x4742, 0x4750, 3, 8},
    {0x1002, 0x4C47, 0x4C54, 3, 8},
    {0x1002, 0x5041, 0x5058, 3, 9},
    {0x1002, 0x5245, 0x534E, 3, 9},
    {0x1002, 0x4C46, 0x4C46, 3, 9},
    {0x1002, 0x4237, 0x4237, 3, 13},
    {0x1002, 0x4437, 0x4437, 3, 13},
    {0x1002, 0x5159, 0x515A, 3, 13},
    {0x1002, 0xCAB3, 0xCAB3, 3, 13},
    {0x1002, 0x5144, 0x5144, 3, 14},
    {0x1002, 0x5157, 0x5157, 3, 15},
    {0x1002, 0x4242, 0x4242, 3, 16},
    {0x1002, 0x5148, 0x5155, 3, 16},
    {0x1002, 0x4966, 0x496F, 3, 17},
    {0x1002, 0x4C64, 0x4C64, 3, 17},
    {0x1002, 0x4C66, 0x4C66, 3, 17},
    {0x1002, 0x4C67, 0x4C6F, 3, 17},
    {0x1002, 0x514D, 0x516D, 3, 18},
    {0x1002, 0x5833, 0x5838, 3, 18},
    {0x1002, 0x7834, 0x7834, 3, 18},
    {0x1002, 0x5960, 0x5964, 3, 19},
    {0x1002, 0x5940, 0x5942, 3, 19},
    {0x1002, 0x5D44, 0x5D44, 3, 19},
    {0x1002, 0x5C41, 0x5C41, 3, 19},
    {0x1002, 0x5C43, 0x5C43, 3, 19},
    {0x1002, 0x5C61, 0x5C63, 3, 19},
    {0x8086, 0x7120, 0x712A, 4, 27},
    {0x8086, 0x29A2, 0x29A3, 4, 32},
    {0x8086, 0x2A02, 0x2A03, 4, 32},
    {0x8086, 0x2992, 0x2993, 4, 32},
    {0x8086, 0x2E22, 0x2E22, 4, 33},
    {0x8086, 0x2E32, 0x2E32, 4, 34},
    {0x8086, 0x0046, 0x0046, 4, 35},
    {0x8086, 0x2A42, 0x2A42, 4, 36},
    {0x102B, 0xFFFF, 0x0000, 5, 0},
    {0x12D2, 0x0018, 0x0019, 6, 42},
    {0x10DE, 0x0020, 0x0020, 6, 43},
    {0x10DE, 0x0028, 0x002D, 6, 44},
    {0x10DE, 0x00A0, 0x00A0, 6, 44},
    {0x10DE, 0x002E, 0x002F, 6, 44},
    {0x10DE, 0x0100, 0x010F, 6, 45},
    {0x10DE, 0x0110, 0x011F, 6, 46},
    {0x10DE, 0x0150, 0x015F, 6, 46},
    {0x10DE, 0x0170, 0x0173, 6, 46},
    {0x10DE, 0x0180, 0x018F, 6, 46},
    {0x10DE, 0x0200, 0x020F, 6, 47},
    {0x10DE, 0x0250, 0x025F, 6, 48},
    {0x10DE, 0x0280, 0x028F, 6, 48},
    {0x10DE, 0x0300, 0x030F, 6, 50},
    {0x10DE, 0x0310, 0x031F, 6, 50},
    {0x10DE, 0x0330, 0x0338, 6, 50},
    {0x10DE, 0x0341, 0x0343, 6, 50},
    {0x10DE, 0x0321, 0x0324, 6, 51},
    {0x10DE, 0x031A, 0x031B, 6, 52},
    {0x10DE, 0x0324, 0x032C, 6, 52},
    {0x5333, 0xFFFF, 0x0000, 7, 0},
    {0x1039, 0xFFFF, 0x0000, 8, 0},
    {0x1023, 0xFFFF, 0x0000, 9, 0},
};

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// Version(0x0004000E, 0x000A1620) gives 0x0004000E000A1620, so plain integer comparison orders
// versions by their high half first.
constexpr uint64_t Version(uint32_t high, uint32_t low) { return uint64_t{high} << 32 | low; }
constexpr uint64_t ALL_LOW = 0;
constexpr uint64_t ALL_BOUND = ~uint64_t{0};  // never reached

// Because 0 is the wildcard, a rule cannot single out an unrecognised subfamily or OS; such
// adapters get just the rules that leave that field open.
struct Rule {
    uint8_t family;
    uint8_t subfamily;  // 0: any
    uint8_t osId;       // 0: any
    uint64_t lowest;
    uint64_t bound;  // exclusive
    uint32_t flags;
};

// Read as four 16-bit words this is 4.14.10.5664; with the exclusive bound the range ends at
// 4.14.10.5672. The second pair covers the same last two words under 6.14.
constexpr uint64_t NV_4_14_LOW = Version(0x0004000E, 0x000A1620);
constexpr uint64_t NV_4_14_BOUND = Version(0x0004000E, 0x000A1629);
constexpr uint64_t NV_6_14_LOW = Version(0x0006000E, 0x000A1620);
constexpr uint64_t NV_6_14_BOUND = Version(0x0006000E, 0x000A1629);

// Row order has no effect here, since matching flags are combined, unlike in the family table. A
// bound one above the lowest version, as in the 0x80 rows, selects a single driver version.
constexpr Rule RULES[] = {
    {3, 8, 0, ALL_LOW, ALL_BOUND, 0x4000},
    {3, 9, 0, ALL_LOW, ALL_BOUND, 0x4000},
    {3, 13, 0, ALL_LOW, ALL_BOUND, 0x10},
    {3, 14, 0, ALL_LOW, ALL_BOUND, 0x10},
    {3, 15, 0, ALL_LOW, ALL_BOUND, 0x10},
    {3, 16, 0, ALL_LOW, ALL_BOUND, 0x8000},
    {3, 17, 0, ALL_LOW, ALL_BOUND, 0x8000},
    {3, 18, 0, ALL_LOW, ALL_BOUND, 0x8000},
    {3, 19, 0, ALL_LOW, ALL_BOUND, 0x8000},
    {4, 0, 0, ALL_LOW, ALL_BOUND, 0x40},
    {4, 27, 0, ALL_LOW, ALL_BOUND, 0x400},
    {4, 32, 0, ALL_LOW, ALL_BOUND, 0x1000},
    {4, 33, 0, ALL_LOW, ALL_BOUND, 0x1000},
    {4, 34, 0, ALL_LOW, ALL_BOUND, 0x1000},
    {4, 35, 0, ALL_LOW, ALL_BOUND, 0x1000},
    {4, 36, 0, ALL_LOW, ALL_BOUND, 0x1000},
    {6, 42, 0, ALL_LOW, ALL_BOUND, 0x20},
    {6, 0, 0, 0, Version(0x00060000, 0), 0x2000},
    {6, 0, 0, Version(0x0004000D, 0x000104D8), Version(0x0004000D, 0x000104D9), 0x80},
    {6, 0, 0, Version(0x0005000D, 0x000104D8), Version(0x0005000D, 0x000104D9), 0x80},
    {6, 45, 0, ALL_LOW, ALL_BOUND, 0x80000},
    {6, 46, 0, ALL_LOW, ALL_BOUND, 0x80000},
    {6, 47, 0, ALL_LOW, ALL_BOUND, 0x80000},
    {6, 47, 0, ALL_LOW, ALL_BOUND, 0x200},
    {6, 45, 0, ALL_LOW, ALL_BOUND, 0x1},
    {6, 46, 0, ALL_LOW, ALL_BOUND, 0x1},
    {6, 47, 0, ALL_LOW, ALL_BOUND, 0x1},
    {6, 48, 0, ALL_LOW, ALL_BOUND, 0x1},
    {6, 0, 0, ALL_LOW, ALL_BOUND, 0x100000},
    {6, 50, 0, NV_4_14_LOW, NV_4_14_BOUND, 0x8},
    {6, 50, 0, NV_6_14_LOW, NV_6_14_BOUND, 0x8},
    {6, 51, 0, NV_4_14_LOW, NV_4_14_BOUND, 0x8},
    {6, 51, 0, NV_6_14_LOW, NV_6_14_BOUND, 0x8},
    {6, 52, 0, NV_4_14_LOW, NV_4_14_BOUND, 0x8},
    {6, 52, 0, NV_6_14_LOW, NV_6_14_BOUND, 0x8},
    {6, 43, 0, ALL_LOW, ALL_BOUND, 0x400},
    {6, 44, 0, ALL_LOW, ALL_BOUND, 0x400},
    {6, 0, 0, NV_4_14_LOW, NV_4_14_BOUND, 0x100},
    {6, 0, 0, NV_6_14_LOW, NV_6_14_BOUND, 0x100},
    {6, 0, 2, ALL_LOW, ALL_BOUND, 0x2},
    {6, 0, 3, ALL_LOW, ALL_BOUND, 0x2},
    {6, 0, 6, ALL_LOW, ALL_BOUND, 0x800},
    {6, 0, 7, ALL_LOW, ALL_BOUND, 0x800},
};
// Adding or removing a rule must change this count too, or the build stops.
static_assert(sizeof(RULES) / sizeof(RULES[0]) == 43, "the rules table has 43 rules");

struct OsRow {
    uint16_t version;
    uint8_t id;
};
// The minor version sits in the high byte, so 4.10 is 0x0A04 (id 2) and 6.1 is 0x0106 (id 7).
constexpr OsRow OS_ROWS[] = {{0x0004, 1}, {0x0A04, 2}, {0x5A04, 3}, {0x0005, 4},
                             {0x0105, 5}, {0x0006, 6}, {0x0106, 7}};

}  // namespace

DxGpuFamily Dx9CompatFindFamily(uint32_t vendorId, uint32_t deviceId) {
    DxGpuFamily found{0, 0};
    for (const FamilyRow& row : FAMILY_ROWS) {
        if (row.vendor != vendorId)
            continue;
        // Set before the range test, so a listed vendor with an unknown device still returns its
        // family with subfamily 0. Rows of one vendor agree on the family, which makes the
        // repeated store harmless.
        found.family = row.family;
        if (deviceId >= row.lowest && deviceId <= row.highest) {
            found.subfamily = row.subfamily;
            // Stopping here is what gives earlier rows priority: device 0x0324 of vendor 0x10DE
            // gets subfamily 51, and without the break the later row would turn it into 52.
            break;
        }
    }
    return found;
}

uint32_t Dx9CompatOsId(uint16_t versionWord) {
    for (const OsRow& row : OS_ROWS) {
        if (row.version == versionWord)
            return row.id;
    }
    return 0;
}

uint32_t Dx9CompatGetOsId() { return 0; }

// For family 6, subfamily 50, OS id 0 and version 0x0006000E000A1625, the rules for 0x100000, 0x8
// and 0x100 match, giving 0x100108. Family 0 yields 0, because every rule in the table names a
// family.
uint32_t Dx9CompatFlags(uint32_t family, uint32_t subfamily, uint32_t osId, uint64_t driverVersion) {
    uint32_t flags = 0;
    for (const Rule& rule : RULES) {
        if ((rule.family && rule.family != family) || (rule.subfamily && rule.subfamily != subfamily) ||
            (rule.osId && rule.osId != osId))
            continue;
        // A driver version of 0 counts as a very old driver, so for family 6 it also falls in the
        // range below 0x00060000 and sets 0x2000.
        if (driverVersion >= rule.lowest && driverVersion < rule.bound)
            flags |= rule.flags;
    }
    return flags;
}
