// The chunk types of material files that this program reads: GRMT, whose
// older versions the pack reader carries over field by field, and DX9S,
// read in its current version only.

#include "Engine/Gr/GrMatInt.h"
#include "Services/Packfile/Packfile.h"

namespace {

// GRMT versions 0 to 5. Fields keep their names across versions, so the
// generic conversion of the pack reader brings each to version 6; the
// fields version 6 dropped (texTransformRange, texType, textureMasks) are
// left behind.
constexpr PackFieldDef GRMT_V0[] = {
    PackField(PACK_FIELD_BYTE, "texArrayRange"), PackField(PACK_FIELD_BYTE, "texCount"),
    PackField(PACK_FIELD_BYTE, "texTransformRange"), PackField(PACK_FIELD_BYTE, "sortOrder"),
    PackField(PACK_FIELD_DWORD, "flags"), PackFieldRef(PACK_FIELD_FIXED_ARRAY, "textureMasks", PACK_SCHEMA_DWORD, 4),
    PackFieldEnd("TmatGrV0", 24),
};
// Version 1 inserts texType between flags and the masks. Four bytes, two dwords and four mask
// dwords add up to the 28 bytes declared at the end.
constexpr PackFieldDef GRMT_V1[] = {
    PackField(PACK_FIELD_BYTE, "texArrayRange"), PackField(PACK_FIELD_BYTE, "texCount"),
    PackField(PACK_FIELD_BYTE, "texTransformRange"), PackField(PACK_FIELD_BYTE, "sortOrder"),
    PackField(PACK_FIELD_DWORD, "flags"), PackField(PACK_FIELD_DWORD, "texType"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "textureMasks", PACK_SCHEMA_DWORD, 4),
    PackFieldEnd("TmatGrV1", 28),
};
// sortTri is a single byte with no padding after it, so flags starts at offset 5 and the size is
// the odd 29. Fields are listed in file order, and moving one shifts all that follow.
constexpr PackFieldDef GRMT_V2[] = {
    PackField(PACK_FIELD_BYTE, "texArrayRange"), PackField(PACK_FIELD_BYTE, "texCount"),
    PackField(PACK_FIELD_BYTE, "texTransformRange"), PackField(PACK_FIELD_BYTE, "sortOrder"),
    PackField(PACK_FIELD_BYTE, "sortTri"), PackField(PACK_FIELD_DWORD, "flags"), PackField(PACK_FIELD_DWORD, "texType"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "textureMasks", PACK_SCHEMA_DWORD, 4),
    PackFieldEnd("TmatGrV2", 29),
};
// debugFlags comes before flags, so flags moves from offset 5 to offset 9.
constexpr PackFieldDef GRMT_V3[] = {
    PackField(PACK_FIELD_BYTE, "texArrayRange"), PackField(PACK_FIELD_BYTE, "texCount"),
    PackField(PACK_FIELD_BYTE, "texTransformRange"), PackField(PACK_FIELD_BYTE, "sortOrder"),
    PackField(PACK_FIELD_BYTE, "sortTri"), PackField(PACK_FIELD_DWORD, "debugFlags"),
    PackField(PACK_FIELD_DWORD, "flags"), PackField(PACK_FIELD_DWORD, "texType"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "textureMasks", PACK_SCHEMA_DWORD, 4),
    PackFieldEnd("TmatGrV3", 33),
};
constexpr PackFieldDef GRMT_V4[] = {
    PackField(PACK_FIELD_BYTE, "texArrayRange"), PackField(PACK_FIELD_BYTE, "texCount"),
    PackField(PACK_FIELD_BYTE, "texTransformRange"), PackField(PACK_FIELD_BYTE, "sortOrder"),
    PackField(PACK_FIELD_BYTE, "sortTri"), PackField(PACK_FIELD_BYTE, "procAnim"),
    PackField(PACK_FIELD_DWORD, "debugFlags"), PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "texType"), PackFieldRef(PACK_FIELD_FIXED_ARRAY, "textureMasks", PACK_SCHEMA_DWORD, 4),
    PackFieldEnd("TmatGr", 34),
};
// An array field counts as 8 bytes in the declared size, a dword count and a 4-byte pointer, which
// takes 34 to 42.
constexpr PackFieldDef GRMT_V5[] = {
    PackField(PACK_FIELD_BYTE, "texArrayRange"), PackField(PACK_FIELD_BYTE, "texCount"),
    PackField(PACK_FIELD_BYTE, "texTransformRange"), PackField(PACK_FIELD_BYTE, "sortOrder"),
    PackField(PACK_FIELD_BYTE, "sortTri"), PackField(PACK_FIELD_BYTE, "procAnim"),
    PackField(PACK_FIELD_DWORD, "debugFlags"), PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "texType"), PackFieldRef(PACK_FIELD_FIXED_ARRAY, "textureMasks", PACK_SCHEMA_DWORD, 4),
    PackFieldRef(PACK_FIELD_ARRAY, "texTokens", PACK_SCHEMA_QWORD),
    PackFieldEnd("TmatGr", 42),
};
// Five bytes, two dwords and one array at 8 bytes give 21.
constexpr PackFieldDef GRMT_V6[] = {
    PackField(PACK_FIELD_BYTE, "texArrayRange"), PackField(PACK_FIELD_BYTE, "texCount"),
    PackField(PACK_FIELD_BYTE, "sortOrder"), PackField(PACK_FIELD_BYTE, "sortTri"),
    PackField(PACK_FIELD_BYTE, "procAnim"), PackField(PACK_FIELD_DWORD, "debugFlags"),
    PackField(PACK_FIELD_DWORD, "flags"), PackFieldRef(PACK_FIELD_ARRAY, "texTokens", PACK_SCHEMA_QWORD),
    PackFieldEnd("TmatGr", 21),
};
// TmatGr is the struct that code uses directly on version 6 data, so its fields and this schema
// have to change together, in the same order.
PACK_SCHEMA_CHECK(TmatGr, GRMT_V6);

// Indexed by version number, so the row order matters. The null steps mean that matching fields by
// name is all the conversion these versions get.
constexpr PackVersion GRMT_VERSIONS[] = {
    {GRMT_V0, nullptr, 0}, {GRMT_V1, nullptr, 0}, {GRMT_V2, nullptr, 0}, {GRMT_V3, nullptr, 0},
    {GRMT_V4, nullptr, 0}, {GRMT_V5, nullptr, 0}, {GRMT_V6, nullptr, 0},
};

}  // namespace

// TOOL is converted only for a reader that asks for it (GrMaterialToolFilter):
// drawing never does.
const PackFilter* GrMaterialChunkFilters(unsigned* count) {
    // Static, because the caller receives a pointer to the table. Each count is the highest
    // version plus one: 7 rows cover GRMT versions 0 to 6. A new version needs its row in the
    // version table as well as the larger count here.
    static const PackFilter FILTERS[] = {
        {TMAT_CHUNK_GRMT, 7, GRMT_VERSIONS},
        {TMAT_CHUNK_DX9S, TMAT_DX9S_VERSION + 1, GrMaterialDx9Versions()},
    };
    *count = sizeof(FILTERS) / sizeof(FILTERS[0]);
    return FILTERS;
}

// Looks the schema up by version: 6 gives GRMT_V6, while 7 and above give null instead of reading
// past the table.
const PackFieldDef* GrMaterialGrmtSchema(uint32_t version) {
    return version <= TMAT_GRMT_VERSION ? GRMT_VERSIONS[version].rootType : nullptr;
}

// Builds a pack file in memory with both chunks in their current versions, then serializes it into
// the caller's array. Success is judged by the array holding bytes at the end.
bool GrMaterialWriteImage(const TmatGr& header, const TmatDx9Material& material, TArray<uint8_t>* image) {
    IPackFile* pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
    if (!pack)
        return false;
    pack->WriteChunk(TMAT_CHUNK_GRMT, TMAT_GRMT_VERSION, GrMaterialGrmtSchema(TMAT_GRMT_VERSION), &header);
    // The schema is named outright here, while GRMT looks its own up by version. Raising
    // TMAT_DX9S_VERSION therefore means changing this argument too.
    pack->WriteChunk(TMAT_CHUNK_DX9S, TMAT_DX9S_VERSION, TMAT_DX9_MATERIAL_V11, &material);
    pack->WriteToBuffer(image, PACK_BITNESS_DEFAULT);
    // The pack is released only after its bytes have been written to the image, which belongs to
    // the caller.
    pack->Release();
    return image->Count() != 0;
}
