#pragma once
// Map constants: the redirector table that the travel code chooses among by
// distance, and the names of the map types.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

#pragma pack(push, 1)
struct ConstMapRedirector {
    uint16_t mapId;  // the sort key
    uint16_t value1;
    uint16_t value2;
    uint16_t reserved;
    Guid guid;
    int32_t first[3];
    int32_t second[3];
};
#pragma pack(pop)
static_assert(sizeof(ConstMapRedirector) == 48);

constexpr unsigned CONST_MAP_REDIRECTORS = 1421;

unsigned ConstMapRedirectorCount();
// The whole table, sorted by map id.
const ConstMapRedirector* ConstMapRedirectors();
// The index of an entry of the table (asserts that it is one).
unsigned ConstMapRedirectorIndex(const ConstMapRedirector* redirector);
// The first entry of the map id and how many follow it with that id; null and 0 when none.
const ConstMapRedirector* ConstMapGetRedirectors(uint32_t mapId, unsigned* count);

// The name of a map type below 19, or null.
const char* ConstMapTypeName(uint32_t mapType);
