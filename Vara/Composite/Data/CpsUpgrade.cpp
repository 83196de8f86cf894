// The composite chunk's layouts 0 to 17, its version table and the upgrade
// steps that carry what the generic conversion cannot.

#include "Vara/Composite/Data/CpsUpgrade.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Services/File3/FileId.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Composite/Data/CpsData.h"

namespace {

// A layout built at compile time: the fields, then the closing record with
// the 32-bit size the fields add up to. Entries after it are never read.
constexpr unsigned MAX_FIELDS = 28;
using Layout = std::array<PackFieldDef, MAX_FIELDS>;
// Collects the fields of one layout in the order they lie in the file, so the order of the Add
// calls is the byte order. The end record takes a slot too, which leaves room for MAX_FIELDS - 1,
// or 27, real fields; going past that in a constexpr layout is a compile error.
struct Fields {
    Layout fields{};
    unsigned count = 0;
    constexpr void Add(PackFieldDef field) { fields[count++] = field; }
    // The end record goes in with size 0 first, because PackStructSize is given no count and needs
    // it to find the end of the list. The size is then measured with 4-byte pointers, the width in
    // the file, and written into that same record.
    constexpr Layout Close(const char* name) {
        fields[count] = PackFieldEnd(name, 0);
        fields[count].arrayCount = PackStructSize(fields.data(), 4);
        return fields;
    }
};

// Adjacent string literals join, so each table holds the base name with V0 to V17 appended and is
// indexed directly by the version number. Version 18 has no entry, since its schema is
// PACK_COMPOSITE_V18 and is not built here.
#define VL_CPS_NAMES(base)                                                                                        \
    {base "V0",  base "V1",  base "V2",  base "V3",  base "V4",  base "V5",  base "V6",  base "V7",  base "V8",  \
     base "V9",  base "V10", base "V11", base "V12", base "V13", base "V14", base "V15", base "V16", base "V17"}
constexpr const char* ROOT_NAMES[] = VL_CPS_NAMES("PackComposite");
constexpr const char* BLIT_NAMES[] = VL_CPS_NAMES("PackCompositeBlitRectSet");
constexpr const char* REGION_NAMES[] = VL_CPS_NAMES("PackCompositeBoneScaleRegion");
constexpr const char* BONE_SCALE_NAMES[] = VL_CPS_NAMES("PackCompositeBoneScale");
constexpr const char* FILE_DATA_NAMES[] = VL_CPS_NAMES("PackCompositeFileData");
constexpr const char* SKIN_PATTERN_NAMES[] = VL_CPS_NAMES("PackCompositeSkinPattern");
constexpr const char* COMPONENT_NAMES[] = VL_CPS_NAMES("PackCompositeVariantComponent");
constexpr const char* VARIANT_NAMES[] = VL_CPS_NAMES("PackCompositeVariant");
constexpr const char* ANIM_OVERRIDE_NAMES[] = VL_CPS_NAMES("PackCompositeAnimOverride");
constexpr const char* RACE_NAMES[] = VL_CPS_NAMES("PackCompositeRaceData");
#undef VL_CPS_NAMES

// Records no version after their first changed.
inline constexpr PackFieldDef RECT[] = {PackField(PACK_FIELD_DWORD4, "rect"), PackFieldEnd("PackCompositeRect", 16)};
// The end records of these shared schemas carry sizes written by hand, which have to equal the
// packed sum of the fields. Here five bytes give 5, an odd size that leaves whatever follows an
// inline colour unaligned.
inline constexpr PackFieldDef COLOR[] = {
    PackField(PACK_FIELD_BYTE, "brightness"), PackField(PACK_FIELD_BYTE, "contrast"),
    PackField(PACK_FIELD_BYTE, "hue"),        PackField(PACK_FIELD_BYTE, "saturation"),
    PackField(PACK_FIELD_BYTE, "lightness"),  PackFieldEnd("PackCompositeColor", 5),
};
// The sum has no padding: 8 for the name, 1 for the flags, 2 * 4 for the limits and 3 * 12 for the
// vectors make 53. The floats therefore start at byte 9.
inline constexpr PackFieldDef BONE_PARAM[] = {
    PackField(PACK_FIELD_QWORD, "name"),       PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_FLOAT, "max"),        PackField(PACK_FIELD_FLOAT, "min"),
    PackField(PACK_FIELD_FLOAT3, "rotate"),    PackField(PACK_FIELD_FLOAT3, "scale"),
    PackField(PACK_FIELD_FLOAT3, "translate"), PackFieldEnd("PackCompositeBoneScaleParam", 53),
};
inline constexpr PackFieldDef MORPH_WEIGHT[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_FLOAT, "value"),
    PackFieldEnd("PackCompositeMorphWeight", 12),
};
// The size of 4 is that of a text pointer in the file; in memory the same field takes 8 bytes,
// which is why Find and Element measure with a pointer size of 8 and do not use this number.
inline constexpr PackFieldDef BONE_SCALE_FILE[] = {
    PackField(PACK_FIELD_WSTRING, "fileName"),
    PackFieldEnd("PackCompositeBoneScaleFile", 4),
};
inline constexpr PackFieldDef SKIN_STYLE[] = {
    PackField(PACK_FIELD_QWORD, "chest"), PackField(PACK_FIELD_QWORD, "feet"),
    PackField(PACK_FIELD_QWORD, "hands"), PackField(PACK_FIELD_QWORD, "legs"),
    PackFieldEnd("PackCompositeSkinStyle", 32),
};

// Files were named by path texts up to version 15 and by file references after.
constexpr uint32_t FileCode(unsigned v) { return v < 16 ? PACK_FIELD_FILENAME : PACK_FIELD_FILEREF; }

// The rect index elements narrow from 32-bit words to bytes at version 4 while the field keeps its
// name. PackCompositeFilterV4 fills in the narrowed values.
template <unsigned V>
inline constexpr Layout BLIT = [] {
    Fields s;
    s.Add(PackField(PACK_FIELD_WSTRING, "name"));
    s.Add(PackField(PACK_FIELD_DWORD2, "size"));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "rectIndex", V < 4 ? PACK_SCHEMA_DWORD : PACK_SCHEMA_BYTE));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "rectArray", RECT));
    return s.Close(BLIT_NAMES[V]);
}();

// From version 12 a region starts with its name, which moves value and Bone 8 bytes further on.
// Records of two versions can thus not be copied as one block.
template <unsigned V>
inline constexpr Layout REGION = [] {
    Fields s;
    if (V >= 12)
        s.Add(PackField(PACK_FIELD_QWORD, "name"));
    s.Add(PackField(PACK_FIELD_FLOAT, "value"));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "Bone", BONE_PARAM));
    return s.Close(REGION_NAMES[V]);
}();

template <unsigned V>
inline constexpr Layout BONE_SCALE = [] {
    Fields s;
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "BodyRegion", REGION<V>.data()));
    if (V >= 12)
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "MorphWeight", MORPH_WEIGHT));
    return s.Close(BONE_SCALE_NAMES[V]);
}();

// The type and blitRectIndex fields narrow to bytes at version 13, which PackCompositeFilterV13
// handles, and the file fields change code at 16, which PackCompositeFilterV16 handles. A change
// to a width or code here needs its matching step in VERSIONS.
template <unsigned V>
inline constexpr Layout FILE_DATA = [] {
    Fields s;
    const uint32_t file = FileCode(V);
    s.Add(PackField(PACK_FIELD_QWORD, "name"));
    if (V < 13) {
        s.Add(PackField(PACK_FIELD_DWORD, "type"));
    } else {
        s.Add(PackField(PACK_FIELD_BYTE, "type"));
        s.Add(PackField(PACK_FIELD_BYTE, "flags"));
    }
    s.Add(PackField(file, "meshBase"));
    s.Add(PackField(file, "meshOverlap"));
    // Version 0 has four masks under names no later version uses, so a conversion by field name
    // finds no partner for them. The five names that follow stay the same up to version 17.
    if (V == 0) {
        for (const char* mask : {"maskClothSkin", "maskLeather", "maskMetal", "maskGlow"})
            s.Add(PackField(file, mask));
    } else {
        for (const char* mask : {"maskDye1", "maskDye2", "maskDye3", "maskDye4", "maskCut"})
            s.Add(PackField(file, mask));
    }
    s.Add(PackField(file, "textureBase"));
    s.Add(PackField(file, "textureNormal"));
    // The field is in version 1, absent from 2 and 3, and present again from 4, so the test is not
    // a plain lower bound. Changing it would shift hideFlags and everything after it in those
    // versions.
    if (V == 1 || V >= 4)
        s.Add(PackField(PACK_FIELD_DWORD, "dyeFlags"));
    s.Add(PackField(PACK_FIELD_DWORD, "hideFlags"));
    s.Add(PackField(PACK_FIELD_DWORD, "skinFlags"));
    s.Add(PackField(V < 13 ? PACK_FIELD_DWORD : PACK_FIELD_BYTE, "blitRectIndex"));
    return s.Close(FILE_DATA_NAMES[V]);
}();

// The ears file joins in version 6 as the last field, so the offsets of the other five parts are
// the same in versions 0 to 5 as in 6 to 15.
template <unsigned V>
inline constexpr Layout SKIN_PATTERN = [] {
    Fields s;
    for (const char* part : {"chest", "face", "feet", "hands", "legs", "ears"}) {
        if (V >= 6 || !PackNamesEqual(part, "ears"))
            s.Add(PackField(FileCode(V), part));
    }
    return s.Close(SKIN_PATTERN_NAMES[V]);
}();

// From version 5 the named colours become one fixed array, which has no count or pointer: its four
// 5-byte colours lie inside the record and take 20 bytes.
template <unsigned V>
inline constexpr Layout COMPONENT = [] {
    Fields s;
    s.Add(PackField(PACK_FIELD_QWORD, "nameToken"));
    if (V < 5) {
        for (const char* colour : {"clothColor", "leatherColor", "metalColor"})
            s.Add(PackFieldRef(PACK_FIELD_INLINE, colour, COLOR));
    } else {
        s.Add(PackFieldRef(PACK_FIELD_FIXED_ARRAY, "color", COLOR, 4));
    }
    return s.Close(COMPONENT_NAMES[V]);
}();

template <unsigned V>
inline constexpr Layout VARIANT = [] {
    Fields s;
    if (V >= 5)
        s.Add(PackField(PACK_FIELD_QWORD, "token"));
    if (V >= 11)
        s.Add(PackField(PACK_FIELD_DWORD, "boneScaleIndex"));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "components", COMPONENT<V>.data()));
    if (V >= 14)
        s.Add(PackFieldRef(PACK_FIELD_INLINE, "eyeColor", COLOR));
    s.Add(PackFieldRef(PACK_FIELD_INLINE, "hairColor", COLOR));
    if (V >= 5)
        s.Add(PackFieldRef(PACK_FIELD_INLINE, "hairColor2", COLOR));
    s.Add(PackFieldRef(PACK_FIELD_INLINE, "patternColor", COLOR));
    s.Add(PackFieldRef(PACK_FIELD_INLINE, "skinColor", COLOR));
    s.Add(PackField(PACK_FIELD_DWORD, "skinIndex"));
    return s.Close(VARIANT_NAMES[V]);
}();

template <unsigned V>
inline constexpr Layout ANIM_OVERRIDE = [] {
    Fields s;
    s.Add(PackField(PACK_FIELD_QWORD, "animRole"));
    s.Add(PackField(FileCode(V), "filepath"));
    return s.Close(ANIM_OVERRIDE_NAMES[V]);
}();

// New fields are inserted between old ones, so a field's place depends on the version. In memory,
// ears lies at byte 16 in version 0, at 28 once beard exists (3), at 36 with baseHeadToken (8) and
// at 60 with the two bone-scale arrays (12). This is why the upgrade steps look fields up by name.
template <unsigned V>
inline constexpr Layout RACE = [] {
    Fields s;
    s.Add(PackField(PACK_FIELD_WSTRING, "name"));
    s.Add(PackField(PACK_FIELD_QWORD, "nameToken"));
    if (V >= 8)
        s.Add(PackField(PACK_FIELD_QWORD, "baseHeadToken"));
    if (V >= 3)
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "beard", PACK_SCHEMA_QWORD));
    if (V >= 12) {
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "bodyBoneScales", BONE_SCALE<V>.data()));
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "bodyBoneScaleFiles", BONE_SCALE_FILE));
    }
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "ears", PACK_SCHEMA_QWORD));
    if (V >= 14)
        s.Add(PackField(PACK_FIELD_WSTRING, "eyeColorPalette"));
    if (V >= 12)
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "faceBoneScales", BONE_SCALE<V>.data()));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "faces", PACK_SCHEMA_QWORD));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "fileData", FILE_DATA<V>.data()));
    if (V >= 10)
        s.Add(PackField(PACK_FIELD_DWORD, "flags"));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "hairStyles", PACK_SCHEMA_QWORD));
    if (V >= 1)
        s.Add(PackField(PACK_FIELD_WSTRING, "hairColorPalette"));
    s.Add(PackField(FileCode(V), "skeletonFile"));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "skinPatterns", SKIN_PATTERN<V>.data()));
    if (V >= 1)
        s.Add(PackField(PACK_FIELD_WSTRING, "skinColorPalette"));
    if (V >= 7)
        s.Add(PackField(PACK_FIELD_WSTRING, "skinPatternPalette"));
    // The count exists only in versions 12 to 16. PackCompositeFilterV17 reads it from the version
    // 16 record to size the skinStyles array that takes its place, so the two conditions must keep
    // meeting at 17.
    if (V >= 12 && V < 17)
        s.Add(PackField(PACK_FIELD_BYTE, "skinStyleCount"));
    if (V >= 17)
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "skinStyles", SKIN_STYLE));
    s.Add(PackField(PACK_FIELD_DWORD, "type"));
    s.Add(PackField(PACK_FIELD_QWORD, "variantRefRace"));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "variants", VARIANT<V>.data()));
    if (V >= 15)
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "animOverrides", ANIM_OVERRIDE<V>.data()));
    return s.Close(RACE_NAMES[V]);
}();

// Each root refers to child layouts of its own V, so walking down from a version's root through
// referenceType stays within that version. Only the shared records, such as RECT and COLOR, are
// the same for all.
template <unsigned V>
inline constexpr Layout ROOT = [] {
    Fields s;
    if (V >= 4)
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "armorColorIds", PACK_SCHEMA_DWORD));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "blitRects", BLIT<V>.data()));
    if (V >= 11)
        s.Add(PackFieldRef(PACK_FIELD_ARRAY, "boneScales", BONE_SCALE<V>.data()));
    s.Add(PackFieldRef(PACK_FIELD_ARRAY, "raceSexData", RACE<V>.data()));
    if (V >= 9)
        s.Add(PackField(PACK_FIELD_WORD, "configVersion"));
    return s.Close(ROOT_NAMES[V]);
}();

// The sizes the first layout was written with.
static_assert(PackSchemaEnd(ROOT<0>.data()).arrayCount == 16);
// In file form a text or file pointer takes 4 bytes and an array 8, a count and a pointer. Version
// 0 has two pointers (8), six arrays (48), two tokens (16) and one 32-bit word (4), together 76.
static_assert(PackSchemaEnd(RACE<0>.data()).arrayCount == 76);
static_assert(PackSchemaEnd(FILE_DATA<0>.data()).arrayCount == 56);
// The last old layouts end where the current one begins.
static_assert(PackSchemaEnd(VARIANT<17>.data()).arrayCount == 49);
static_assert(PackSchemaEnd(RACE<17>.data()).arrayCount == 152);
// A token (8), two bytes, nine file references (36), three 32-bit words (12) and the one-byte
// blitRectIndex add up to 59.
static_assert(PackSchemaEnd(FILE_DATA<17>.data()).arrayCount == 59);

// The index is the version, so the order is fixed. The filter in entry N takes data of version N -
// 1 to version N, as PackCompositeFilterV4 shows by reading layout 3 and writing layout 4; null
// means the step has nothing to add to the generic conversion. A new version needs an entry at the
// end and a higher COMPOSITE_CHUNK_VERSIONS.
constexpr PackVersion VERSIONS[COMPOSITE_CHUNK_VERSIONS] = {
    {ROOT<0>.data(), nullptr, 0},
    {ROOT<1>.data(), nullptr, 0},
    {ROOT<2>.data(), nullptr, 0},
    {ROOT<3>.data(), nullptr, 0},
    {ROOT<4>.data(), &PackCompositeFilterV4, 0},
    {ROOT<5>.data(), nullptr, 0},
    {ROOT<6>.data(), nullptr, 0},
    {ROOT<7>.data(), nullptr, 0},
    {ROOT<8>.data(), nullptr, 0},
    {ROOT<9>.data(), nullptr, 0},
    {ROOT<10>.data(), nullptr, 0},
    {ROOT<11>.data(), &PackCompositeFilterV11, 0},
    {ROOT<12>.data(), nullptr, 0},
    {ROOT<13>.data(), &PackCompositeFilterV13, 0},
    {ROOT<14>.data(), nullptr, 0},
    {ROOT<15>.data(), nullptr, 0},
    {ROOT<16>.data(), &PackCompositeFilterV16, 0},
    {ROOT<17>.data(), &PackCompositeFilterV17, 0},
    {PACK_COMPOSITE_V18, &PackCompositeFilterV18, 0},
};

// Walks the schema up to its end record and adds up the in-memory sizes of the fields passed, with
// 8-byte pointers and no padding. In a version 0 race, nameToken is thus at byte 8, after the name
// pointer, and not at 4 as in the file. A schema entry without a name is compared as an empty
// text. When nothing matches, the offset is left untouched.
const PackFieldDef* Find(const PackFieldDef* schema, const char* name, uint32_t* offset) {
    uint32_t at = 0;
    for (; PACK_DEF_TYPE(schema->type) != PACK_FIELD_END; ++schema) {
        if (PackNamesEqual(schema->name ? schema->name : "", name)) {
            *offset = at;
            return schema;
        }
        at += PackFieldSize(*schema, 8);
    }
    return nullptr;
}

// Copying the bytes is needed because records are packed: the max of a bone parameter lies at byte
// 9, where reading through a float pointer would be undefined behaviour.
template <class T>
T Load(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <class T>
void Store(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// The old and the new root's race records, pair by pair (the generic
// conversion kept their number and order).
template <class Step>
void EachRace(unsigned newVersion, const void* oldData, void* newData, Step step) {
    // The version must be 1 or higher: for 0 the subtraction wraps round and CompositeLayout
    // returns null, which the field lookup cannot walk. Both pointers must be root records in the
    // 64-bit in-memory form.
    const CCpsRecord from(CompositeLayout(newVersion - 1), oldData), to(CompositeLayout(newVersion), newData);
    const uint32_t count = std::min(from.Count("raceSexData"), to.Count("raceSexData"));
    for (uint32_t r = 0; r < count; ++r)
        step(from.Element("raceSexData", r), to.Element("raceSexData", r));
}
// The same for the elements of an array both records have.
template <class Step>
void EachPair(const CCpsRecord& from, const CCpsRecord& to, const char* array, Step step) {
    // Both records must have the array, since Count looks the field up and asserts without it.
    // Taking the smaller count keeps the index valid on both sides if the numbers differ.
    const uint32_t count = std::min(from.Count(array), to.Count(array));
    for (uint32_t i = 0; i < count; ++i)
        step(from.Element(array, i), to.Element(array, i));
}

// The copy includes the terminator, hence the + 1, and belongs to the heap, so the heap must
// outlive the use of the new record. A null text stays null.
const char16_t* CopyText(const void* text, CTempHeap* heap) {
    if (!text)
        return nullptr;
    const auto* source = static_cast<const char16_t*>(text);
    const size_t chars = PackTextLength(source) + 1;
    auto* copy = static_cast<char16_t*>(heap->Alloc(chars * sizeof(char16_t)));
    std::memcpy(copy, source, chars * sizeof(char16_t));
    return copy;
}

// Every file reference of the new record takes a copy of the old record's
// file name of the same field.
void CopyFileTexts(const CCpsRecord& from, const CCpsRecord& to, CTempHeap* heap) {
    // Only the record's own fields are visited, not the elements of its arrays, so the caller has
    // to descend into those. Has comes before Def because Def asserts on a missing field, and a
    // field that already was a file reference in the old layout is left as it is.
    for (const PackFieldDef* field = to.Schema(); PACK_DEF_TYPE(field->type) != PACK_FIELD_END; ++field) {
        if (PACK_DEF_TYPE(field->type) != PACK_FIELD_FILEREF || !from.Has(field->name))
            continue;
        if (PACK_DEF_TYPE(from.Def(field->name).type) == PACK_FIELD_FILENAME)
            to.SetPointer(field->name, CopyText(from.Pointer(field->name), heap));
    }
}

// The archive file id a file reference names; 0 for none or a reference
// that names no id.
uint32_t FileId(const void* reference) {
    // The reference is copied into a fixed buffer first; a null reference, or one PackTextCopy
    // reports as failed, gives FILE_ID_UNUSED without a conversion being tried.
    char16_t text[FILE_ID_PATH_CHARS];
    const auto* source = static_cast<const char16_t*>(reference);
    if (!source || !PackTextCopy(source, text, FILE_ID_PATH_CHARS))
        return FILE_ID_UNUSED;
    return FileConvertPathToId(text, nullptr);
}

// Caps the value, where a plain cast would wrap: 256 becomes 255 and not 0. A number that was out
// of range thus stays large and does not turn into a valid low type or index.
uint32_t Byte(uint32_t value) { return std::min<uint32_t>(value, 0xFF); }

}  // namespace

const PackFilter COMPOSITE_FILTER = {COMPOSITE_CHUNK, COMPOSITE_CHUNK_VERSIONS, VERSIONS};

// Gives the root schema only; the layouts of nested records are reached through the referenceType
// of its fields, as CCpsRecord::Element does.
const PackFieldDef* CompositeLayout(unsigned version) {
    return version < COMPOSITE_CHUNK_VERSIONS ? VERSIONS[version].rootType : nullptr;
}

bool CompositeChunkUpgrade(IPackFile* packFile) {
    // A chunk newer than the table is logged ("The executable version is
    // behind the data version") and deleted by the filter, so that the load fails.
    return packFile && packFile->Filter(1, &COMPOSITE_FILTER, nullptr);
}

// ---- CCpsRecord ----

uint8_t* CCpsRecord::Field(const char* name) const {
    // The offset is worked out from the schema alone, so the schema must be the one the data was
    // laid out with. The address returned may be unaligned and is meant for Load and Store.
    uint32_t offset = 0;
    const PackFieldDef* field = Find(m_schema, name, &offset);
    ASSERTMSG(field, "field");
    return m_data + offset;
}

bool CCpsRecord::Has(const char* name) const {
    uint32_t offset;
    return Find(m_schema, name, &offset) != nullptr;
}

const PackFieldDef& CCpsRecord::Def(const char* name) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(m_schema, name, &offset);
    ASSERTMSG(field, "field");
    return *field;
}

// The width comes from the schema, so a caller reads type the same way whether it is a 32-bit word
// (version 12) or a byte (version 13). Any size other than 1 or 2 reads four bytes, so tokens need
// Get64.
uint32_t CCpsRecord::Get32(const char* name) const {
    const uint8_t* at = Field(name);
    switch (PackFieldSize(Def(name), 8)) {
    case 1:
        return *at;
    case 2:
        return Load<uint16_t>(at);
    default:
        return Load<uint32_t>(at);
    }
}

// Narrow fields keep only the low bits of the value: 300 written to a byte field becomes 44. The
// upgrade steps pass such values through Byte first.
void CCpsRecord::Set32(const char* name, uint32_t value) const {
    uint8_t* at = Field(name);
    switch (PackFieldSize(Def(name), 8)) {
    case 1:
        *at = static_cast<uint8_t>(value);
        break;
    case 2:
        Store(at, static_cast<uint16_t>(value));
        break;
    default:
        Store(at, value);
        break;
    }
}

uint64_t CCpsRecord::Get64(const char* name) const { return Load<uint64_t>(Field(name)); }
void CCpsRecord::Set64(const char* name, uint64_t value) const { Store(Field(name), value); }

// An array field starts with its count and the pointer follows it, so the count's bytes are
// skipped. This lets one function serve both arrays and plain pointer fields.
const void* CCpsRecord::Pointer(const char* name) const {
    const uint8_t* at = Field(name);
    const uint32_t count = PackCountBytes(PACK_DEF_TYPE(Def(name).type));
    return Load<const void*>(at + count);
}
// Changes the pointer alone and leaves an array's count as it was; SetArray keeps the two in step.
void CCpsRecord::SetPointer(const char* name, const void* target) const {
    uint8_t* at = Field(name);
    Store(at + PackCountBytes(PACK_DEF_TYPE(Def(name).type)), target);
}

uint32_t CCpsRecord::Count(const char* name) const {
    ASSERTMSG(PackIsArray(PACK_DEF_TYPE(Def(name).type)), "array");
    return Load<uint32_t>(Field(name));
}

// The step between elements is the packed in-memory size: a version 17 fileData record takes 95
// bytes, so element 2 starts 190 bytes in. The index is widened to size_t so that the product
// cannot overflow 32 bits. The record returned refers to the element in place, so writes through
// it change the array.
CCpsRecord CCpsRecord::Element(const char* name, uint32_t index) const {
    const PackFieldDef& field = Def(name);
    ASSERTMSG(index < Count(name), "index < count");
    const auto* elements = static_cast<const uint8_t*>(Pointer(name));
    return CCpsRecord(field.referenceType, elements + size_t{index} * PackStructSize(field.referenceType, 8));
}

// The elements are not copied, so they must live as long as the record is used. An empty array
// gets a null pointer whatever the caller passed.
void CCpsRecord::SetArray(const char* name, uint32_t count, const void* elements) const {
    ASSERTMSG(PackIsArray(PACK_DEF_TYPE(Def(name).type)), "array");
    Store(Field(name), count);
    SetPointer(name, count ? elements : nullptr);
}

// The heap owns the zeroed elements. With a count of 0 nothing is allocated, and the field and the
// return value are both null.
void* CCpsRecord::NewArray(const char* name, uint32_t count, CTempHeap* heap) const {
    const PackFieldDef& field = Def(name);
    void* elements = count ? heap->AllocZero(size_t{count} * PackStructSize(field.referenceType, 8)) : nullptr;
    SetArray(name, count, elements);
    return elements;
}

// ---- The upgrade steps ----

void PackCompositeFilterV4(void*, const void* oldData, void* newData, CTempHeap*) {
    // Blit rect sets hang off the root and not off a race, so this step pairs them directly. It
    // writes into the index arrays already present in the new data and allocates none itself.
    const CCpsRecord from(CompositeLayout(3), oldData), to(CompositeLayout(4), newData);
    EachPair(from, to, "blitRects", [](const CCpsRecord& oldSet, const CCpsRecord& newSet) {
        EachPair(oldSet, newSet, "rectIndex", [](const CCpsRecord& oldIndex, const CCpsRecord& newIndex) {
            newIndex.Set32("", Byte(oldIndex.Get32("")));
        });
    });
}

void PackCompositeFilterV11(void*, const void* oldData, void* newData, CTempHeap*) {
    // The old record is not needed, as version 10 has no such field to read. Walking the new
    // variants alone gives each of them the explicit none value.
    EachRace(11, oldData, newData, [](const CCpsRecord&, const CCpsRecord& race) {
        for (uint32_t v = 0; v < race.Count("variants"); ++v)
            race.Element("variants", v).Set32("boneScaleIndex", COMPOSITE_NO_BONE_SCALE);
    });
}

void PackCompositeFilterV13(void*, const void* oldData, void* newData, CTempHeap*) {
    EachRace(13, oldData, newData, [](const CCpsRecord& from, const CCpsRecord& to) {
        EachPair(from, to, "fileData", [](const CCpsRecord& oldFile, const CCpsRecord& newFile) {
            newFile.Set32("type", Byte(oldFile.Get32("type")));
            newFile.Set32("blitRectIndex", Byte(oldFile.Get32("blitRectIndex")));
        });
    });
}

void PackCompositeFilterV16(void*, const void* oldData, void* newData, CTempHeap* heap) {
    EachRace(16, oldData, newData, [heap](const CCpsRecord& from, const CCpsRecord& to) {
        // The three arrays below are those of a race whose elements hold file fields; since
        // CopyFileTexts does not descend, each is walked here. All three exist in version 15 as
        // well as 16, which EachPair requires. The bodyBoneScaleFiles texts are plain strings in
        // both versions and need no step.
        CopyFileTexts(from, to, heap);  // the skeleton
        for (const char* array : {"animOverrides", "fileData", "skinPatterns"}) {
            EachPair(from, to, array, [heap](const CCpsRecord& oldRecord, const CCpsRecord& newRecord) {
                CopyFileTexts(oldRecord, newRecord, heap);
            });
        }
    });
}

void PackCompositeFilterV17(void*, const void* oldData, void* newData, CTempHeap* heap) {
    EachRace(17, oldData, newData, [heap](const CCpsRecord& from, const CCpsRecord& to) {
        // The old count is a byte, so at most 255 styles are made. A count of 3 gives three
        // records of four zero tokens, 96 bytes; a count of 0 gives a null array.
        to.NewArray("skinStyles", from.Get32("skinStyleCount"), heap);
    });
}

void PackCompositeFilterV18(void*, const void* oldData, void* newData, CTempHeap*) {
    EachRace(18, oldData, newData, [](const CCpsRecord& from, const CCpsRecord& to) {
        // The field keeps its name but changes from a pointer to a 32-bit id, so the old side is
        // read with Pointer and the new side written with Set32. An absent file becomes
        // FILE_ID_UNUSED.
        to.Set32("skeletonFile", FileId(from.Pointer("skeletonFile")));
        EachPair(from, to, "fileData", [](const CCpsRecord& oldFile, const CCpsRecord& newFile) {
            for (const char* file : {"meshBase", "meshOverlap", "maskCut", "textureBase", "textureNormal"})
                newFile.Set32(file, FileId(oldFile.Pointer(file)));
            // The order of the names decides the slot: mask d is stored 4 * d bytes into maskDye,
            // so maskDye3 lands at byte 8. The slots are written through the field's address
            // because Set32 reaches only a whole field, not one element in it.
            static constexpr const char* DYE_MASKS[] = {"maskDye1", "maskDye2", "maskDye3", "maskDye4"};
            uint8_t* masks = newFile.Field("maskDye");
            for (unsigned d = 0; d < 4; ++d)
                Store(masks + 4 * d, FileId(oldFile.Pointer(DYE_MASKS[d])));
        });
        EachPair(from, to, "skinPatterns", [](const CCpsRecord& oldPattern, const CCpsRecord& newPattern) {
            for (const char* part : {"chest", "face", "feet", "hands", "legs", "ears"})
                newPattern.Set32(part, FileId(oldPattern.Pointer(part)));
        });
        EachPair(from, to, "animOverrides", [](const CCpsRecord& oldOverride, const CCpsRecord& newOverride) {
            newOverride.Set32("filepath", FileId(oldOverride.Pointer("filepath")));
        });
    });
}
