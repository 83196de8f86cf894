/*
 * Describes the stored layouts of the scene chunk as constant field lists, built from the leaves
 * up: keys, properties and tracks, track groups, sequences, resources, then the roots. A parent
 * points at the lists of its children, so ROOTS, indexed by chunk version, leads to every nested
 * layout of that version. The order of the entries is the byte order in the file, without padding,
 * and the number in PackFieldEnd is the stored size, where a string takes 4 bytes and an array 8
 * (count and offset). A suffix such as _V12 names the first version with that layout. Existing
 * files depend on these lists, so a new layout needs a new list.
 */
#pragma once
// The schemas of every layout the scene chunk has had. A struct keeps its
// layout until the version that changes it; versions whose layouts are all
// the same share one root schema.

#include "Engine/Cinema/CinSceneFormat.h"

namespace cinschema {

// A name: a 64-bit token, hinted as one for tools.
inline constexpr uint32_t TOKEN = PACK_FIELD_QWORD | (3u << 16);

// Four floats and no pointers, so a key takes the same 16 bytes in the file and in
// CinCurveKeyData. Both track layouts refer to this one list.
inline constexpr PackFieldDef CURVE_KEY[] = {
    PackField(PACK_FIELD_FLOAT, "time"),
    PackField(PACK_FIELD_FLOAT, "value"),
    PackField(PACK_FIELD_FLOAT, "inTangent"),
    PackField(PACK_FIELD_FLOAT, "outTangent"),
    PackFieldEnd("CurveKeyData", 16),
};
// 2 * 4 = 8 bytes. Like the curve key it has kept one layout through all versions, hence no
// version suffix.
inline constexpr PackFieldDef FLAG_KEY[] = {
    PackField(PACK_FIELD_FLOAT, "time"),
    PackField(PACK_FIELD_FLOAT, "value"),
    PackFieldEnd("FlagKeyData", 8),
};
// 4 + 4 * 1 + 2 * 8 + 4 * 4 = 40 bytes. The four flag bytes fill offsets 4 to 7, so token1 starts
// at 8 and value1 at 24, as in CinTriggerKeyData.
inline constexpr PackFieldDef TRIGGER_KEY[] = {
    PackField(PACK_FIELD_FLOAT, "time"),    PackField(PACK_FIELD_BYTE, "flags1"),
    PackField(PACK_FIELD_BYTE, "flags2"),   PackField(PACK_FIELD_BYTE, "flags3"),
    PackField(PACK_FIELD_BYTE, "flags4"),   PackField(PACK_FIELD_QWORD, "token1"),
    PackField(PACK_FIELD_QWORD, "token2"),  PackField(PACK_FIELD_FLOAT, "value1"),
    PackField(PACK_FIELD_FLOAT, "value2"),  PackField(PACK_FIELD_FLOAT, "value3"),
    PackField(PACK_FIELD_FLOAT, "value4"),  PackFieldEnd("TriggerKeyData", 40),
};
// 4 + 1 = 5 bytes, so entries follow each other at odd distances and the text field of the second
// one is not aligned. In memory the text is a full pointer and an entry takes 9 bytes.
inline constexpr PackFieldDef TEXT_ENTRY[] = {
    PackField(PACK_FIELD_WSTRING, "text"),
    PackField(PACK_FIELD_BYTE, "language"),
    PackFieldEnd("TextEntryData", 5),
};

// Property, track and track group: the type byte moved last in version 12.
inline constexpr PackFieldDef PROPERTY_V0[] = {
    PackField(PACK_FIELD_BYTE, "type"),
    PackField(PACK_FIELD_QWORD, "value"),
    PackField(PACK_FIELD_FILENAME, "pathVal"),
    PackFieldEnd("PropertyDataV0", 13),
};
// The same 13 bytes as PROPERTY_V0, so the size does not tell the two apart; only the chunk
// version does. The value moves from offset 1 to 0 and the type from 0 to 12.
inline constexpr PackFieldDef PROPERTY_V12[] = {
    PackField(PACK_FIELD_QWORD, "value"),
    PackField(PACK_FIELD_FILENAME, "pathVal"),
    PackField(PACK_FIELD_BYTE, "type"),
    PackFieldEnd("PropertyDataV12", 13),
};
// 8 + 1 + 3 * 8 = 33 bytes. All three key arrays have their place in the record whatever the type
// is; keys that are not used just have a count of 0.
inline constexpr PackFieldDef TRACK_V0[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_BYTE, "type"),
    PackFieldRef(PACK_FIELD_ARRAY, "curveKey", CURVE_KEY),
    PackFieldRef(PACK_FIELD_ARRAY, "flagKey", FLAG_KEY),
    PackFieldRef(PACK_FIELD_ARRAY, "triggerKey", TRIGGER_KEY),
    PackFieldEnd("TrackDataV0", 33),
};
// The type goes from offset 8 to 32, and the three arrays each move up one byte, curveKey from 9
// to 8. The size stays 33.
inline constexpr PackFieldDef TRACK_V12[] = {
    PackField(TOKEN, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "curveKey", CURVE_KEY),
    PackFieldRef(PACK_FIELD_ARRAY, "flagKey", FLAG_KEY),
    PackFieldRef(PACK_FIELD_ARRAY, "triggerKey", TRIGGER_KEY),
    PackField(PACK_FIELD_BYTE, "type"),
    PackFieldEnd("TrackDataV12", 33),
};
// 8 + 1 + 4 + 2 * 8 = 29 bytes. A group must name the property and track lists of its own time,
// since the type byte moved in all three records at once.
inline constexpr PackFieldDef GROUP_V0[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_BYTE, "type"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "prop", PROPERTY_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "track", TRACK_V0),
    PackFieldEnd("TrackGroupDataV0", 29),
};
// The type is now at offset 28. Besides the sequences from version 12 on, the roots from version
// 21 on use this list directly for the scene's own track group.
inline constexpr PackFieldDef GROUP_V12[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "prop", PROPERTY_V12),
    PackFieldRef(PACK_FIELD_ARRAY, "track", TRACK_V12),
    PackField(PACK_FIELD_BYTE, "type"),
    PackFieldEnd("TrackGroupDataV12", 29),
};

// Sequences.
inline constexpr PackFieldDef SEQUENCE_V0[] = {
    PackField(PACK_FIELD_WSTRING, "environmentMap"),
    PackField(PACK_FIELD_WSTRING, "map"),
    PackField(PACK_FIELD_WSTRING, "clientMap"),
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_FLOAT, "length"),
    PackFieldRef(PACK_FIELD_ARRAY, "trackGroup", GROUP_V0),
    PackFieldEnd("SequenceDataV0", 32),
};
// The fields of SEQUENCE_V0 in another order, with name and length ahead of the strings, and
// environmentMap stored as a file name instead of plain text. The groups are still the old ones.
// Serves versions 6 to 11.
inline constexpr PackFieldDef SEQUENCE_V6[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_FLOAT, "length"),
    PackField(PACK_FIELD_FILENAME, "environmentMap"),
    PackField(PACK_FIELD_WSTRING, "map"),
    PackField(PACK_FIELD_WSTRING, "clientMap"),
    PackFieldRef(PACK_FIELD_ARRAY, "trackGroup", GROUP_V0),
    PackFieldEnd("SequenceDataV6", 32),
};
// Used by version 12 alone. The length moves behind the strings, to offset 8 + 3 * 4 = 20, and the
// groups switch to the layout with the type last.
inline constexpr PackFieldDef SEQUENCE_V12[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_FILEREF, "environmentMap"),  // the one file id of the format
    PackField(PACK_FIELD_WSTRING, "map"),
    PackField(PACK_FIELD_WSTRING, "clientMap"),
    PackField(PACK_FIELD_FLOAT, "length"),
    PackFieldRef(PACK_FIELD_ARRAY, "trackGroup", GROUP_V12),
    PackFieldEnd("SequenceDataV12", 32),
};
// Every offset is that of SEQUENCE_V12; only the kind of the 4 bytes at offset 8 differs, a file
// name again. That alone needs a separate list, because the field code decides how those bytes are
// read. Serves versions 13 and 14.
inline constexpr PackFieldDef SEQUENCE_V13[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_FILENAME, "environmentMap"),
    PackField(PACK_FIELD_WSTRING, "map"),
    PackField(PACK_FIELD_WSTRING, "clientMap"),
    PackField(PACK_FIELD_FLOAT, "length"),
    PackFieldRef(PACK_FIELD_ARRAY, "trackGroup", GROUP_V12),
    PackFieldEnd("SequenceDataV13", 32),
};
// The updateScript token goes in at offset 20, between the strings and the length, which moves to
// 28: 32 + 8 = 40 bytes. Serves versions 15 to 22.
inline constexpr PackFieldDef SEQUENCE_V15[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_FILENAME, "environmentMap"),
    PackField(PACK_FIELD_WSTRING, "map"),
    PackField(PACK_FIELD_WSTRING, "clientMap"),
    PackField(TOKEN, "updateScript"),
    PackField(PACK_FIELD_FLOAT, "length"),
    PackFieldRef(PACK_FIELD_ARRAY, "trackGroup", GROUP_V12),
    PackFieldEnd("SequenceDataV15", 40),
};
// Used by version 23 alone. The updateScript moves up to offset 8, right behind the name, and the
// new flags add 4 bytes: 40 + 4 = 44.
inline constexpr PackFieldDef SEQUENCE_V23[] = {
    PackField(TOKEN, "name"),
    PackField(TOKEN, "updateScript"),
    PackField(PACK_FIELD_FILENAME, "environmentMap"),
    PackField(PACK_FIELD_WSTRING, "map"),
    PackField(PACK_FIELD_WSTRING, "clientMap"),
    PackField(PACK_FIELD_FLOAT, "length"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "trackGroup", GROUP_V12),
    PackFieldEnd("SequenceDataV23", 44),
};
// The playScript goes in ahead of updateScript: 44 + 8 = 52 bytes. This is the layout from version
// 24 to the current one, and CinSequenceData has the same fields in the same order, so the two
// must change together.
inline constexpr PackFieldDef SEQUENCE_V24[] = {
    PackField(TOKEN, "name"),
    PackField(TOKEN, "playScript"),
    PackField(TOKEN, "updateScript"),
    PackField(PACK_FIELD_FILENAME, "environmentMap"),
    PackField(PACK_FIELD_WSTRING, "map"),
    PackField(PACK_FIELD_WSTRING, "clientMap"),
    PackField(PACK_FIELD_FLOAT, "length"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "trackGroup", GROUP_V12),
    PackFieldEnd("SequenceDataV24", 52),
};

// Resources.
inline constexpr PackFieldDef COLOR_V0[] = {
    PackField(PACK_FIELD_BYTE3, "color"),
    PackField(PACK_FIELD_FLOAT, "intensity"),
    PackFieldEnd("ColorDefDataV0", 7),
};
// Still 7 bytes; the color moves from offset 0 to 4, behind the intensity.
inline constexpr PackFieldDef COLOR_V12[] = {
    PackField(PACK_FIELD_FLOAT, "intensity"),
    PackField(PACK_FIELD_BYTE3, "color"),
    PackFieldEnd("ColorDefDataV12", 7),
};
// The ambient light itself never changed its field order; only the color record inside it did, so
// COLOR is the one layout parameter. The colors lie in the record itself, not behind offsets: 4 *
// 7 + 8 = 36 bytes, with the name at offset 28.
#define CIN_AMBIENT_SCHEMA(NAME, COLOR, STRUCT)                                                       \
    inline constexpr PackFieldDef NAME[] = {                                                          \
        PackFieldRef(PACK_FIELD_INLINE, "ambientGroundColor", COLOR),                                 \
        PackFieldRef(PACK_FIELD_INLINE, "ambientSkyColor", COLOR),                                    \
        PackFieldRef(PACK_FIELD_INLINE, "fillColor", COLOR),                                          \
        PackFieldRef(PACK_FIELD_INLINE, "hemisphericalColor", COLOR),                                 \
        PackField(TOKEN, "name"),                                                                     \
        PackFieldEnd(STRUCT, 36),                                                                     \
    };
// The first serves versions 0 to 11, the second all later ones. Both take 36 bytes, so the version
// has to choose between them.
CIN_AMBIENT_SCHEMA(AMBIENT_V0, COLOR_V0, "AmbientLightDataV0")
CIN_AMBIENT_SCHEMA(AMBIENT_V12, COLOR_V12, "AmbientLightDataV12")
#undef CIN_AMBIENT_SCHEMA

inline constexpr PackFieldDef FILE_NAME_REF[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_FILENAME, "fileName"),
    PackFieldEnd("FileNameRefData", 12),
};
// The count of byteCode is a count of bytes, as its elements are single bytes. The record, 8 + 8 =
// 16 bytes, has been the same since scripts came in with version 1.
inline constexpr PackFieldDef SCRIPT[] = {
    PackField(TOKEN, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "byteCode", PACK_SCHEMA_BYTE),
    PackFieldEnd("ScriptData", 16),
};
// Serves versions 0 to 3: a name and its entries, one per language, without any number.
inline constexpr PackFieldDef TEXT_V0[] = {
    PackField(TOKEN, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "textEntry", TEXT_ENTRY),
    PackFieldEnd("TextResourceDataV0", 16),
};
// The id goes in at offset 8 and pushes the entries to 12: 16 + 4 = 20 bytes. Serves versions 4 to
// 13.
inline constexpr PackFieldDef TEXT_V4[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_DWORD, "id"),
    PackFieldRef(PACK_FIELD_ARRAY, "textEntry", TEXT_ENTRY),
    PackFieldEnd("TextResourceDataV4", 20),
};
// The voiceId goes in at offset 12 and pushes the entries to 16: 20 + 4 = 24 bytes. Serves
// versions 14 to 28.
inline constexpr PackFieldDef TEXT_V14[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_DWORD, "id"),
    PackField(PACK_FIELD_DWORD, "voiceId"),
    PackFieldRef(PACK_FIELD_ARRAY, "textEntry", TEXT_ENTRY),
    PackFieldEnd("TextResourceDataV14", 24),
};
// Used by version 29 alone. The GUID stands in front and shifts every other field by 16, so the
// name is at 16 here and not at 0: 24 + 16 = 40 bytes.
inline constexpr PackFieldDef TEXT_V29[] = {
    PackField(PACK_FIELD_GUID, "guid"),
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_DWORD, "id"),
    PackField(PACK_FIELD_DWORD, "voiceId"),
    PackFieldRef(PACK_FIELD_ARRAY, "textEntry", TEXT_ENTRY),
    PackFieldEnd("TextResourceDataV29", 40),
};
// The offsets are those of TEXT_V14 again, but the number at offset 8 is called index instead of
// id. Fields are paired by name, so the names matter here: an older id does not match index by
// itself.
inline constexpr PackFieldDef TEXT_V30[] = {
    PackField(TOKEN, "name"),
    PackField(PACK_FIELD_DWORD, "index"),
    PackField(PACK_FIELD_DWORD, "voiceId"),
    PackFieldRef(PACK_FIELD_ARRAY, "textEntry", TEXT_ENTRY),
    PackFieldEnd("TextResourceDataV30", 24),
};
// Used by version 34 alone: 16 + 2 * 8 = 32 bytes, with no name to look the record up by.
inline constexpr PackFieldDef SPECIES_V34[] = {
    PackField(PACK_FIELD_GUID, "speciesId"),
    PackField(TOKEN, "modelId"),
    PackField(TOKEN, "modelVariant"),
    PackFieldEnd("SpeciesResourceDataV34", 32),
};
// The name goes in at offset 16, which moves modelId to 24 and modelVariant to 32, 40 bytes in
// all. CinSpeciesResourceData has this order.
inline constexpr PackFieldDef SPECIES_V35[] = {
    PackField(PACK_FIELD_GUID, "speciesId"),
    PackField(TOKEN, "name"),
    PackField(TOKEN, "modelId"),
    PackField(TOKEN, "modelVariant"),
    PackFieldEnd("SpeciesResourceDataV35", 40),
};

// Used by version 0 alone, which has neither scripts nor file name references. The resources lie
// inside the root record, so a change of size here changes the root too: 8 for the sequences + 16
// = 24.
inline constexpr PackFieldDef RESOURCE_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "ambientLightResource", AMBIENT_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "textResource", TEXT_V0),
    PackFieldEnd("ResourceDataV0", 16),
};
// Three arrays of 8 bytes give 24 whichever TEXT is passed, since the text records lie behind the
// array's offset and not in this record.
#define CIN_RESOURCE_V1(NAME, TEXT, STRUCT)                                                           \
    inline constexpr PackFieldDef NAME[] = {                                                          \
        PackFieldRef(PACK_FIELD_ARRAY, "ambientLightResource", AMBIENT_V0),                          \
        PackFieldRef(PACK_FIELD_ARRAY, "script", SCRIPT),                                            \
        PackFieldRef(PACK_FIELD_ARRAY, "textResource", TEXT),                                        \
        PackFieldEnd(STRUCT, 24),                                                                     \
    };
// The first serves versions 1 to 3, the second 4 to 7. As both take 24 bytes, the roots of
// versions 2 and 4 are both 40 bytes and differ only in the lists they lead to.
CIN_RESOURCE_V1(RESOURCE_V1, TEXT_V0, "ResourceDataV1")
CIN_RESOURCE_V1(RESOURCE_V4, TEXT_V4, "ResourceDataV4")
#undef CIN_RESOURCE_V1
inline constexpr PackFieldDef RESOURCE_V8[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "ambientLightResource", AMBIENT_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "fileNameRef", FILE_NAME_REF),
    PackFieldRef(PACK_FIELD_ARRAY, "script", SCRIPT),
    PackFieldRef(PACK_FIELD_ARRAY, "textResource", TEXT_V4),
    PackFieldEnd("ResourceDataV8", 32),
};
// The crc comes first and moves every array by 4: 4 + 4 * 8 = 36 bytes. CinResourceData has no
// such field, and the layouts from version 34 on no longer store it.
#define CIN_RESOURCE_V9(NAME, AMBIENT, TEXT, STRUCT)                                                  \
    inline constexpr PackFieldDef NAME[] = {                                                          \
        PackField(PACK_FIELD_DWORD, "crc"),                                                           \
        PackFieldRef(PACK_FIELD_ARRAY, "ambientLightResource", AMBIENT),                             \
        PackFieldRef(PACK_FIELD_ARRAY, "fileNameRef", FILE_NAME_REF),                                \
        PackFieldRef(PACK_FIELD_ARRAY, "script", SCRIPT),                                            \
        PackFieldRef(PACK_FIELD_ARRAY, "textResource", TEXT),                                        \
        PackFieldEnd(STRUCT, 36),                                                                     \
    };
// All five take 36 bytes. The ambient lights change at version 12 and the texts at 14, 29 and 30;
// RESOURCE_V30 then serves up to version 33.
CIN_RESOURCE_V9(RESOURCE_V9, AMBIENT_V0, TEXT_V4, "ResourceDataV9")
CIN_RESOURCE_V9(RESOURCE_V12, AMBIENT_V12, TEXT_V4, "ResourceDataV12")
CIN_RESOURCE_V9(RESOURCE_V14, AMBIENT_V12, TEXT_V14, "ResourceDataV14")
CIN_RESOURCE_V9(RESOURCE_V29, AMBIENT_V12, TEXT_V29, "ResourceDataV29")
CIN_RESOURCE_V9(RESOURCE_V30, AMBIENT_V12, TEXT_V30, "ResourceDataV30")
#undef CIN_RESOURCE_V9
#define CIN_RESOURCE_V34(NAME, SPECIES, STRUCT)                                                       \
    inline constexpr PackFieldDef NAME[] = {                                                          \
        PackFieldRef(PACK_FIELD_ARRAY, "ambientLightResource", AMBIENT_V12),                         \
        PackFieldRef(PACK_FIELD_ARRAY, "fileNameRef", FILE_NAME_REF),                                \
        PackFieldRef(PACK_FIELD_ARRAY, "script", SCRIPT),                                            \
        PackFieldRef(PACK_FIELD_ARRAY, "textResource", TEXT_V30),                                    \
        PackFieldRef(PACK_FIELD_ARRAY, "speciesResource", SPECIES),                                  \
        PackFieldEnd(STRUCT, 40),                                                                     \
    };
CIN_RESOURCE_V34(RESOURCE_V34, SPECIES_V34, "ResourceDataV34")
CIN_RESOURCE_V34(RESOURCE_V35, SPECIES_V35, "ResourceDataV35")
#undef CIN_RESOURCE_V34

// Roots: before version 2 without a starting sequence, from version 21 with
// the scene's own track group.
#define CIN_SCENE_V0(NAME, SEQUENCE, RESOURCE, SIZE, STRUCT)                                          \
    inline constexpr PackFieldDef NAME[] = {                                                          \
        PackFieldRef(PACK_FIELD_ARRAY, "sequence", SEQUENCE),                                        \
        PackFieldRef(PACK_FIELD_INLINE, "resources", RESOURCE),                                      \
        PackFieldEnd(STRUCT, SIZE),                                                                   \
    };
#define CIN_SCENE_V2(NAME, SEQUENCE, RESOURCE, SIZE, STRUCT)                                          \
    inline constexpr PackFieldDef NAME[] = {                                                          \
        PackField(TOKEN, "startingSequence"),                                                         \
        PackFieldRef(PACK_FIELD_ARRAY, "sequence", SEQUENCE),                                        \
        PackFieldRef(PACK_FIELD_INLINE, "resources", RESOURCE),                                      \
        PackFieldEnd(STRUCT, SIZE),                                                                   \
    };
#define CIN_SCENE_V21(NAME, SEQUENCE, RESOURCE, SIZE, STRUCT)                                         \
    inline constexpr PackFieldDef NAME[] = {                                                          \
        PackField(TOKEN, "startingSequence"),                                                         \
        PackFieldRef(PACK_FIELD_ARRAY, "sequence", SEQUENCE),                                        \
        PackFieldRef(PACK_FIELD_INLINE, "resources", RESOURCE),                                      \
        PackFieldRef(PACK_FIELD_PTR, "trackGroup", GROUP_V12),                                       \
        PackFieldEnd(STRUCT, SIZE),                                                                   \
    };
CIN_SCENE_V0(SCENE_V0, SEQUENCE_V0, RESOURCE_V0, 24, "SceneDataV0")
CIN_SCENE_V0(SCENE_V1, SEQUENCE_V0, RESOURCE_V1, 32, "SceneDataV1")
CIN_SCENE_V2(SCENE_V2, SEQUENCE_V0, RESOURCE_V1, 40, "SceneDataV2")
CIN_SCENE_V2(SCENE_V4, SEQUENCE_V0, RESOURCE_V4, 40, "SceneDataV4")
CIN_SCENE_V2(SCENE_V6, SEQUENCE_V6, RESOURCE_V4, 40, "SceneDataV6")
CIN_SCENE_V2(SCENE_V8, SEQUENCE_V6, RESOURCE_V8, 48, "SceneDataV8")
CIN_SCENE_V2(SCENE_V9, SEQUENCE_V6, RESOURCE_V9, 52, "SceneDataV9")
CIN_SCENE_V2(SCENE_V12, SEQUENCE_V12, RESOURCE_V12, 52, "SceneDataV12")
CIN_SCENE_V2(SCENE_V13, SEQUENCE_V13, RESOURCE_V12, 52, "SceneDataV13")
CIN_SCENE_V2(SCENE_V14, SEQUENCE_V13, RESOURCE_V14, 52, "SceneDataV14")
CIN_SCENE_V2(SCENE_V15, SEQUENCE_V15, RESOURCE_V14, 52, "SceneDataV15")
CIN_SCENE_V21(SCENE_V21, SEQUENCE_V15, RESOURCE_V14, 56, "SceneDataV21")
CIN_SCENE_V21(SCENE_V23, SEQUENCE_V23, RESOURCE_V14, 56, "SceneDataV23")
CIN_SCENE_V21(SCENE_V24, SEQUENCE_V24, RESOURCE_V14, 56, "SceneDataV24")
CIN_SCENE_V21(SCENE_V29, SEQUENCE_V24, RESOURCE_V29, 56, "SceneDataV29")
CIN_SCENE_V21(SCENE_V30, SEQUENCE_V24, RESOURCE_V30, 56, "SceneDataV30")
CIN_SCENE_V21(SCENE_V34, SEQUENCE_V24, RESOURCE_V34, 60, "SceneDataV34")
CIN_SCENE_V21(SCENE_V35, SEQUENCE_V24, RESOURCE_V35, 60, "SceneDataV35")
#undef CIN_SCENE_V0
#undef CIN_SCENE_V2
#undef CIN_SCENE_V21

// The root of each version.
inline constexpr const PackFieldDef* ROOTS[CIN_SCENE_VERSIONS] = {
    SCENE_V0,  SCENE_V1,  SCENE_V2,  SCENE_V2,  SCENE_V4,  SCENE_V4,  SCENE_V6,  SCENE_V6,  SCENE_V8,
    SCENE_V9,  SCENE_V9,  SCENE_V9,  SCENE_V12, SCENE_V13, SCENE_V14, SCENE_V15, SCENE_V15, SCENE_V15,
    SCENE_V15, SCENE_V15, SCENE_V15, SCENE_V21, SCENE_V21, SCENE_V23, SCENE_V24, SCENE_V24, SCENE_V24,
    SCENE_V24, SCENE_V24, SCENE_V29, SCENE_V30, SCENE_V30, SCENE_V30, SCENE_V30, SCENE_V34, SCENE_V35,
    SCENE_V35,
};

}  // namespace cinschema
