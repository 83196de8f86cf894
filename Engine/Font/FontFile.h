#pragma once
// The font definition file: a pack file of type and chunk 'TFNT' holding one
// array of definitions, each naming the glyph files of one font at one
// language and text-scale level.

#include <cstdint>

#include "Engine/Font/FontRange.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t FONT_FILE_TYPE = PackFourCC("TFNT");

#pragma pack(push, 1)
struct FontFileName {
    const char16_t* name;  // null or empty: no file for the slot
};
struct FontFileEntry {  // 68 bytes in the file
    uint8_t language;
    uint8_t scale;
    uint64_t name;  // Token64
    uint32_t flags;
    uint8_t extentX;
    uint8_t extentY;  // the height; 0 is refused
    FontFileName filenames[FONT_FILE_SLOTS];
};
struct FontFileData {
    uint32_t entryCount;
    FontFileEntry* entries;
};
#pragma pack(pop)

inline constexpr PackFieldDef FONT_FILE_NAME_V0[] = {
    PackField(PACK_FIELD_FILENAME, "name"),
    PackFieldEnd("FontFileName", 4),
};
inline constexpr PackFieldDef FONT_FILE_ENTRY_V0[] = {
    PackField(PACK_FIELD_BYTE, "language"),
    PackField(PACK_FIELD_BYTE, "scale"),
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_BYTE, "extentX"),
    PackField(PACK_FIELD_BYTE, "extentY"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "filenames", FONT_FILE_NAME_V0, FONT_FILE_SLOTS),
    PackFieldEnd("FontFileEntry", 68),
};
inline constexpr PackFieldDef FONT_FILE_DATA_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "entries", FONT_FILE_ENTRY_V0),
    PackFieldEnd("FontFileData", 8),
};
PACK_SCHEMA_CHECK(FontFileData, FONT_FILE_DATA_V0);
PACK_SCHEMA_CHECK(FontFileEntry, FONT_FILE_ENTRY_V0);

inline constexpr PackVersion FONT_FILE_VERSIONS[] = {{FONT_FILE_DATA_V0, nullptr, 0}};
inline constexpr PackFilter FONT_FILE_FILTERS[] = {{FONT_FILE_TYPE, 1, FONT_FILE_VERSIONS}};
