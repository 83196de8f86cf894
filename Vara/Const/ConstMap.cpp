// The map redirectors and the map type names. The redirector rows are
// generated at compile time in the table's layout and order: runs of one to
// three entries per map id, the second value another map id, positions on a
// grid.

#include "Vara/Const/ConstMap.h"

#include <algorithm>

#include "Core/Basics/Assert.h"

namespace {

// An array cannot be returned by value, so the struct carries it out of the constexpr function.
struct RedirectorTable {
    ConstMapRedirector rows[CONST_MAP_REDIRECTORS];
};

constexpr RedirectorTable MakeRedirectors() {
    // Zeroes the whole table first; reserved and guid stay zero because the loop never sets them.
    RedirectorTable table = {};
    uint16_t mapId = 15;
    unsigned run = 0;
    for (unsigned i = 0; i < CONST_MAP_REDIRECTORS; ++i) {
        ConstMapRedirector& row = table.rows[i];
        row.mapId = mapId;
        row.value1 = static_cast<uint16_t>(mapId + 1 + i % 5);
        row.value2 = static_cast<uint16_t>(i % 3);
        // Forty rows fill one line of the grid. Row 41 gives x = 512 - 10240 = -9728 and y = 512 -
        // 9216 = -8704.
        const int32_t x = static_cast<int32_t>(i % 40) * 512 - 10240;
        const int32_t y = static_cast<int32_t>(i / 40) * 512 - 9216;
        row.first[0] = x;
        row.first[1] = y;
        row.first[2] = static_cast<int32_t>(i % 7) * 64;
        row.second[0] = x + 128;
        row.second[1] = y - 128;
        row.second[2] = row.first[2];
        // A map id gets mapId % 3 + 1 rows: 15 has one, 19 two, 23 three. The next id is higher
        // each time, which keeps the order that the binary search in ConstMapGetRedirectors
        // depends on.
        if (++run > (mapId % 3)) {
            run = 0;
            mapId = static_cast<uint16_t>(mapId + 1 + mapId % 4);
        }
    }
    return table;
}

constexpr RedirectorTable s_redirectorData = MakeRedirectors();

// The position is the map type, so reordering the names changes what ConstMapTypeName returns:
// type 4 is "Instance", type 18 "Wvw".
constexpr const char* MAP_TYPE_NAMES[] = {
    "AutoRedirect", "CharCreate",  "CompetitivePvp", "GuildBattle",  "Instance",   "Public",      "Tournament",
    "Tutorial",     "UserTourn",   "WorldPvp",       "WvwBlueHome",  "WvwGreenHome", "WvwRedHome", "WvwReward",
    "WvwCenterJp",  "WvwOverflow", "PublicMini",     "BigBattle",    "Wvw",
};

}  // namespace

unsigned ConstMapRedirectorCount() { return CONST_MAP_REDIRECTORS; }

const ConstMapRedirector* ConstMapRedirectors() { return s_redirectorData.rows; }

unsigned ConstMapRedirectorIndex(const ConstMapRedirector* redirector) {
    ASSERTMSG(redirector >= s_redirectorData.rows && (redirector < s_redirectorData.rows + CONST_MAP_REDIRECTORS),
              "redirector >= s_redirectorData && (redirector < s_redirectorData + arrsize(s_redirectorData))");
    return static_cast<unsigned>(redirector - s_redirectorData.rows);
}

const ConstMapRedirector* ConstMapGetRedirectors(uint32_t mapId, unsigned* count) {
    const ConstMapRedirector* end = s_redirectorData.rows + CONST_MAP_REDIRECTORS;
    // Finds the first row whose id is not below mapId. For 16, which has no row, that is the row
    // of 19, so the loop below stops at once and the result is null with count 0. For 19 it is row
    // 1 with count 2.
    const ConstMapRedirector* first =
        std::lower_bound(s_redirectorData.rows, end, mapId,
                         [](const ConstMapRedirector& row, uint32_t id) { return row.mapId < id; });
    const ConstMapRedirector* last = first;
    while (last != end && last->mapId == mapId)
        ++last;
    *count = static_cast<unsigned>(last - first);
    return *count ? first : nullptr;
}

const char* ConstMapTypeName(uint32_t mapType) {
    return mapType < sizeof MAP_TYPE_NAMES / sizeof MAP_TYPE_NAMES[0] ? MAP_TYPE_NAMES[mapType] : nullptr;
}
