// The graphics chunk's older schemas and its upgrade steps.

#include "Vara/Pref/PrGraphics.h"

// The fields before and after "flags" are the same in the four older versions, so only "flags" and
// the fields at the end are spelled out in each table. Their order must match the structs in the
// header.
#define VL_FIELDS_HEAD                                                                                    \
    PackField(PACK_FIELD_BYTE, "mode"), PackField(PACK_FIELD_BYTE, "preset"),                               \
        PackField(PACK_FIELD_BYTE, "animations"), PackField(PACK_FIELD_BYTE, "antialiasing"),               \
        PackField(PACK_FIELD_BYTE, "cinema"), PackField(PACK_FIELD_BYTE, "environment")
#define VL_FIELDS_TAIL                                                                                          \
    PackFieldRef(PACK_FIELD_INLINE, "fullscreenSize", PREF_PACK_GRAPHICS_COORD2U),                               \
        PackField(PACK_FIELD_BYTE, "gamma"), PackField(PACK_FIELD_BYTE, "postProc"),                             \
        PackField(PACK_FIELD_BYTE, "reflection"), PackField(PACK_FIELD_BYTE, "refresh"),                         \
        PackField(PACK_FIELD_BYTE, "sampling"), PackField(PACK_FIELD_BYTE, "screenMode"),                        \
        PackField(PACK_FIELD_BYTE, "shader"), PackField(PACK_FIELD_BYTE, "shadow"),                              \
        PackField(PACK_FIELD_BYTE, "terrain"), PackFieldRef(PACK_FIELD_INLINE, "windowPos", PREF_PACK_GRAPHICS_COORD2U), \
        PackFieldRef(PACK_FIELD_INLINE, "windowSize", PREF_PACK_GRAPHICS_COORD2U)

// The closing number is the packed size: 6 bytes of head, 1 of flags, and a tail of 9 bytes plus
// three 4-byte coordinates, 28 in all.
constexpr PackFieldDef PREF_PACK_GRAPHICS_V0[] = {VL_FIELDS_HEAD, PackField(PACK_FIELD_BYTE, "flags"),
                                                  VL_FIELDS_TAIL, PackFieldEnd("PrefPackGraphics", 28)};
// Two bytes are appended: 28 + 2 = 30.
constexpr PackFieldDef PREF_PACK_GRAPHICS_V1[] = {
    VL_FIELDS_HEAD, PackField(PACK_FIELD_BYTE, "flags"), VL_FIELDS_TAIL, PackField(PACK_FIELD_BYTE, "frameLimit"),
    PackField(PACK_FIELD_BYTE, "lodDistance"), PackFieldEnd("PrefPackGraphics", 30)};
// Two more bytes are appended: 30 + 2 = 32.
constexpr PackFieldDef PREF_PACK_GRAPHICS_V2[] = {
    VL_FIELDS_HEAD, PackField(PACK_FIELD_BYTE, "flags"), VL_FIELDS_TAIL, PackField(PACK_FIELD_BYTE, "frameLimit"),
    PackField(PACK_FIELD_BYTE, "lodDistance"), PackField(PACK_FIELD_BYTE, "charLimit"),
    PackField(PACK_FIELD_BYTE, "charQuality"), PackFieldEnd("PrefPackGraphics", 32)};
// Widening the flags from one byte to four adds 3 bytes: 32 + 3 = 35.
constexpr PackFieldDef PREF_PACK_GRAPHICS_V3[] = {
    VL_FIELDS_HEAD, PackField(PACK_FIELD_DWORD, "flags"), VL_FIELDS_TAIL, PackField(PACK_FIELD_BYTE, "frameLimit"),
    PackField(PACK_FIELD_BYTE, "lodDistance"), PackField(PACK_FIELD_BYTE, "charLimit"),
    PackField(PACK_FIELD_BYTE, "charQuality"), PackFieldEnd("PrefPackGraphics", 35)};
#undef VL_FIELDS_HEAD
#undef VL_FIELDS_TAIL
// Each struct is paired with its table here, so a layout change has to be made in both.
PACK_SCHEMA_CHECK(PrefPackGraphicsV0, PREF_PACK_GRAPHICS_V0);
PACK_SCHEMA_CHECK(PrefPackGraphicsV1, PREF_PACK_GRAPHICS_V1);
PACK_SCHEMA_CHECK(PrefPackGraphicsV2, PREF_PACK_GRAPHICS_V2);
PACK_SCHEMA_CHECK(PrefPackGraphicsV3, PREF_PACK_GRAPHICS_V3);

// The old flags byte has kept its name and kind, so it is already in the new record, and the step
// only adds bits: 0x10 becomes 0x17. The other two fields are new in version 1 and get their
// starting values here.
void PrefGraphicsUpgrade1(void*, const void*, void* newData, CTempHeap*) {
    auto* data = static_cast<PrefPackGraphicsV1*>(newData);
    data->frameLimit = 0;
    data->lodDistance = 1;
    data->flags |= 7;
}

// Only the two fields new in version 2 need values; the rest has been copied by name before this
// step runs.
void PrefGraphicsUpgrade2(void*, const void*, void* newData, CTempHeap*) {
    auto* data = static_cast<PrefPackGraphicsV2*>(newData);
    data->charLimit = 1;
    data->charQuality = 2;
}

// The flags widened to 32 bits arrive as 0: taken from the old byte.
void PrefGraphicsUpgrade3(void*, const void* oldData, void* newData, CTempHeap*) {
    // The old byte is at most 0xFF, so the addition cannot carry and works like setting bit 8:
    // 0x17 becomes 0x117.
    static_cast<PrefPackGraphicsV3*>(newData)->flags = static_cast<const PrefPackGraphicsV2*>(oldData)->flags + 0x100u;
}

void PrefGraphicsUpgrade4(void*, const void* oldData, void* newData, CTempHeap*) {
    // The layout does not change in this step, only the bit. A record that came through the
    // previous step already has it and stays as it is, while a stored version 3 record with 0x17
    // becomes 0x117.
    static_cast<PrefPackGraphics*>(newData)->flags = static_cast<const PrefPackGraphicsV3*>(oldData)->flags | 0x100u;
}
