// The graphics preference chunk's schemas and upgrade steps.

#include "Vara/Services/VaraPrefGraphics.h"

namespace {

// Describes each stored layout of the graphics preferences field by field and ties it to the step
// that brings older data up to it. Entry n of the version table holds the schema of version n and
// the function that fills in what version n - 1 lacked, so old data passes through the steps in
// turn. A schema must keep the order, kinds and total size of its packed struct in the header.
constexpr PackFieldDef COORD2U[] = {
    PackField(PACK_FIELD_WORD, "x"),
    PackField(PACK_FIELD_WORD, "y"),
    PackFieldEnd("PrefPackGraphicsCoord2u", 4),
};
PACK_SCHEMA_CHECK(PrefPackGraphicsCoord2u, COORD2U);

// The head and tail are the same in each version. The flags stay outside both because they grow
// from a byte to 32 bits in V3.
#define VL_FIELDS_HEAD                                                                                    \
    PackField(PACK_FIELD_BYTE, "mode"), PackField(PACK_FIELD_BYTE, "preset"),                               \
        PackField(PACK_FIELD_BYTE, "animations"), PackField(PACK_FIELD_BYTE, "antialiasing"),               \
        PackField(PACK_FIELD_BYTE, "cinema"), PackField(PACK_FIELD_BYTE, "environment")
#define VL_FIELDS_TAIL                                                                                    \
    PackFieldRef(PACK_FIELD_INLINE, "fullscreenSize", COORD2U), PackField(PACK_FIELD_BYTE, "gamma"),        \
        PackField(PACK_FIELD_BYTE, "postProc"), PackField(PACK_FIELD_BYTE, "reflection"),                   \
        PackField(PACK_FIELD_BYTE, "refresh"), PackField(PACK_FIELD_BYTE, "sampling"),                      \
        PackField(PACK_FIELD_BYTE, "screenMode"), PackField(PACK_FIELD_BYTE, "shader"),                     \
        PackField(PACK_FIELD_BYTE, "shadow"), PackField(PACK_FIELD_BYTE, "terrain"),                        \
        PackFieldRef(PACK_FIELD_INLINE, "windowPos", COORD2U), PackFieldRef(PACK_FIELD_INLINE, "windowSize", COORD2U)

// The end size is the packed sum: 6 head bytes, 1 flag byte and 21 tail bytes make 28.
constexpr PackFieldDef V0[] = {VL_FIELDS_HEAD, PackField(PACK_FIELD_BYTE, "flags"), VL_FIELDS_TAIL,
                               PackFieldEnd("PrefPackGraphics", 28)};
constexpr PackFieldDef V1[] = {VL_FIELDS_HEAD, PackField(PACK_FIELD_BYTE, "flags"), VL_FIELDS_TAIL,
                               PackField(PACK_FIELD_BYTE, "frameLimit"), PackField(PACK_FIELD_BYTE, "lodDistance"),
                               PackFieldEnd("PrefPackGraphics", 30)};
constexpr PackFieldDef V2[] = {VL_FIELDS_HEAD, PackField(PACK_FIELD_BYTE, "flags"), VL_FIELDS_TAIL,
                               PackField(PACK_FIELD_BYTE, "frameLimit"), PackField(PACK_FIELD_BYTE, "lodDistance"),
                               PackField(PACK_FIELD_BYTE, "charLimit"), PackField(PACK_FIELD_BYTE, "charQuality"),
                               PackFieldEnd("PrefPackGraphics", 32)};
// Three bytes more than V2, all from the wider flags: 32 + 3 = 35.
constexpr PackFieldDef V3[] = {VL_FIELDS_HEAD, PackField(PACK_FIELD_DWORD, "flags"), VL_FIELDS_TAIL,
                               PackField(PACK_FIELD_BYTE, "frameLimit"), PackField(PACK_FIELD_BYTE, "lodDistance"),
                               PackField(PACK_FIELD_BYTE, "charLimit"), PackField(PACK_FIELD_BYTE, "charQuality"),
                               PackFieldEnd("PrefPackGraphics", 35)};
#undef VL_FIELDS_HEAD
#undef VL_FIELDS_TAIL
PACK_SCHEMA_CHECK(PrefPackGraphicsV0, V0);
PACK_SCHEMA_CHECK(PrefPackGraphicsV1, V1);
PACK_SCHEMA_CHECK(PrefPackGraphicsV2, V2);
PACK_SCHEMA_CHECK(PrefPackGraphicsV3, V3);

// The old flags are already in newData, as their name and kind did not change, so the low three
// bits are added to them: 0x10 becomes 0x17.
void Upgrade1(void*, const void*, void* newData, CTempHeap*) {
    auto* data = static_cast<PrefPackGraphicsV1*>(newData);
    data->frameLimit = 0;
    data->lodDistance = 1;
    data->flags |= 7;
}

// Only the two fields new in V2 need values; the rest has been copied.
void Upgrade2(void*, const void*, void* newData, CTempHeap*) {
    auto* data = static_cast<PrefPackGraphicsV2*>(newData);
    data->charLimit = 1;
    data->charQuality = 2;
}

// The flags widened to 32 bits arrive as 0: taken from the old byte.
void Upgrade3(void*, const void* oldData, void* newData, CTempHeap*) {
    // The old byte is at most 0xFF, so the addition can't carry and simply sets bit 8: 0x17
    // becomes 0x117.
    static_cast<PrefPackGraphicsV3*>(newData)->flags = static_cast<const PrefPackGraphicsV2*>(oldData)->flags + 0x100u;
}

// The layout stays that of V3; only bit 8 is forced on. Data that came through Upgrade3 has the
// bit already, which is why this must be an OR: adding would carry into bit 9.
void Upgrade4(void*, const void* oldData, void* newData, CTempHeap*) {
    static_cast<PrefPackGraphicsV4*>(newData)->flags = static_cast<const PrefPackGraphicsV3*>(oldData)->flags | 0x100u;
}

}  // namespace

// The position is the version number, so entries may only be appended. V3 appears twice because
// version 4 changed a value and not the layout.
const PackVersion PREF_PACK_GRAPHICS_VERSION_TABLE[PREF_PACK_GRAPHICS_VERSIONS] = {
    {V0, nullptr, 0}, {V1, Upgrade1, 0}, {V2, Upgrade2, 0}, {V3, Upgrade3, 0}, {V3, Upgrade4, 0},
};
const PackFilter PREF_PACK_GRAPHICS_FILTER = {PREF_PACK_GRAPHICS_CHUNK, PREF_PACK_GRAPHICS_VERSIONS,
                                              PREF_PACK_GRAPHICS_VERSION_TABLE};
// Must stay in step with the version table, entry for entry.
const PackFieldDef* const PREF_PACK_GRAPHICS_SCHEMAS[PREF_PACK_GRAPHICS_VERSIONS] = {V0, V1, V2, V3, V3};
