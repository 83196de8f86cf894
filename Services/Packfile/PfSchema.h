#pragma once
// Chunk schemas: how the program describes the struct of a pack-file chunk.
//
// A schema is a constexpr array of PackFieldDef records, one per field in
// order, closed by a record of type PACK_FIELD_END that carries the struct's
// name and its size in the 32-bit file layout. Structs are packed: each field
// follows the previous one without padding. In memory a chunk runs in the
// 64-bit layout, where every pointer is 8 bytes; the C++ struct that reads
// a chunk is therefore declared inside #pragma pack(push, 1) with native
// pointers, and PACK_SCHEMA_CHECK proves at compile time that the schema's
// 64-bit size is the struct's size and its 32-bit size the declared one:
//
//   #pragma pack(push, 1)
//   struct ShopItem {               // 32-bit layout: 4 + 4 + 4 = 12 bytes
//       uint32_t price;
//       const char16_t* name;       // UTF-16, not aligned in the chunk
//       float weight;
//   };
//   struct ShopData {
//       uint32_t itemCount;         // a counted array: the count, then the pointer
//       ShopItem* items;
//   };
//   #pragma pack(pop)
//
//   inline constexpr PackFieldDef SHOP_ITEM_V1[] = {
//       PackField(PACK_FIELD_DWORD, "price"),
//       PackField(PACK_FIELD_WSTRING, "name"),
//       PackField(PACK_FIELD_FLOAT, "weight"),
//       PackFieldEnd("ShopItem", 12),
//   };
//   inline constexpr PackFieldDef SHOP_DATA_V1[] = {
//       PackFieldRef(PACK_FIELD_ARRAY, "items", SHOP_ITEM_V1),
//       PackFieldEnd("ShopData", 8),
//   };
//   PACK_SCHEMA_CHECK(ShopData, SHOP_DATA_V1);
//
// A chunk type lists every version ever written in a version table (see
// PackVersion in Packfile.h); the owner reads the newest.
//
// Fields are matched between versions by name, type code and the presence
// of a child schema, so a renamed field or a field whose code changed
// arrives as zeros in the newer version.

#include <cstdint>
#include <type_traits>

// The low 16 bits of a field's type word.
enum PackFieldType : uint32_t {
    PACK_FIELD_END = 0,                  // closes a schema
    PACK_FIELD_FIXED_ARRAY = 1,          // arrayCount elements of the child, inline
    PACK_FIELD_ARRAY = 2,                // u32 count, pointer to count elements of the child
    PACK_FIELD_PTR_ARRAY = 3,            // u32 count, pointer to count pointers to one child each
    PACK_FIELD_VARIANT_ARRAY = 4,        // u32 count, pointer to a layout list, pointer to the records
    PACK_FIELD_BYTE = 5,
    PACK_FIELD_BYTE4 = 6,                // four bytes (colours)
    PACK_FIELD_DOUBLE = 7,
    PACK_FIELD_DOUBLE2 = 8,
    PACK_FIELD_DOUBLE3 = 9,
    PACK_FIELD_DWORD = 10,
    PACK_FIELD_FILENAME = 11,            // pointer to a UTF-16 file name
    PACK_FIELD_FLOAT = 12,
    PACK_FIELD_FLOAT2 = 13,
    PACK_FIELD_FLOAT3 = 14,
    PACK_FIELD_FLOAT4 = 15,
    PACK_FIELD_PTR = 16,                 // pointer to one child struct, or null
    PACK_FIELD_QWORD = 17,
    PACK_FIELD_WSTRING = 18,             // pointer to a UTF-16 string
    PACK_FIELD_STRING = 19,              // pointer to a narrow string
    PACK_FIELD_INLINE = 20,              // the child struct, inline
    PACK_FIELD_WORD = 21,
    PACK_FIELD_GUID = 22,                // sixteen opaque bytes
    PACK_FIELD_BYTE3 = 23,
    PACK_FIELD_DWORD2 = 24,
    PACK_FIELD_DWORD4 = 25,
    PACK_FIELD_WORD3 = 26,
    PACK_FIELD_FILEREF = 27,             // pointer to a UTF-16 file reference
    PACK_FIELD_REFERENCE = 28,           // u32 index into the alternatives, pointer to one struct of it
    PACK_FIELD_CUSTOM = 29,              // inline struct whose owner byte-swaps its opaque contents
    PACK_FIELD_ARRAY_WORD = 30,          // as PACK_FIELD_ARRAY with a u16 count
    PACK_FIELD_PTR_ARRAY_WORD = 31,
    PACK_FIELD_VARIANT_ARRAY_WORD = 32,
    PACK_FIELD_ARRAY_BYTE = 33,          // as PACK_FIELD_ARRAY with an 8-bit count
    PACK_FIELD_PTR_ARRAY_BYTE = 34,
    PACK_FIELD_VARIANT_ARRAY_BYTE = 35,
    PACK_FIELD_TYPES = 36,
};

constexpr uint32_t PACK_DEF_TYPE(uint32_t type) { return type & 0xFFFF; }

// Counts stay below these (a count of 0 goes with a null pointer).
constexpr uint32_t PACK_MAX_COUNT_DWORD = 0x20000000;
constexpr uint32_t PACK_MAX_COUNT_WORD = 0xFFFF;
constexpr uint32_t PACK_MAX_COUNT_BYTE = 0xFF;

// Byte-swaps the opaque contents of a custom struct for a big-endian platform.
using PackSwapProc = void (*)(void* data, unsigned platform);

struct PackFieldDef {
    uint32_t type;                             // PackFieldType in the low 16 bits; a tools hint above
    const char* name;                          // field name; the struct's name on the closing record
    const PackFieldDef* referenceType;         // child schema, or null
    const PackFieldDef* const* alternatives;   // PACK_FIELD_REFERENCE: arrayCount schemas
    PackSwapProc swapProc;                     // closing record of a custom struct
    uint32_t arrayCount;  // fixed-array length; alternatives; on the closing record the 32-bit size
};

constexpr PackFieldDef PackField(uint32_t type, const char* name) {
    return PackFieldDef{type, name, nullptr, nullptr, nullptr, 0};
}
// A field with a child schema: arrays, pointers, inline structs; count for fixed arrays.
constexpr PackFieldDef PackFieldRef(uint32_t type, const char* name, const PackFieldDef* child, uint32_t count = 0) {
    return PackFieldDef{type, name, child, nullptr, nullptr, count};
}
constexpr PackFieldDef PackFieldReference(const char* name, const PackFieldDef* const* alternatives, uint32_t count) {
    return PackFieldDef{PACK_FIELD_REFERENCE, name, nullptr, alternatives, nullptr, count};
}
constexpr PackFieldDef PackFieldEnd(const char* structName, uint32_t size32, PackSwapProc swap = nullptr) {
    return PackFieldDef{PACK_FIELD_END, structName, nullptr, nullptr, swap, size32};
}

// Fixed sizes of codes 5 to 26 (0 for every other code).
inline constexpr uint8_t PACK_TYPE_SIZE[PACK_FIELD_TYPES] = {
    0, 0, 0, 0, 0, 1, 4, 8, 16, 24, 4, 0, 4, 8, 12, 16, 0, 8, 0, 0, 0, 2, 16, 3, 8, 16, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Bytes of a count for the array codes (0 for other codes).
constexpr uint32_t PackCountBytes(uint32_t code) {
    switch (code) {
    case PACK_FIELD_ARRAY:
    case PACK_FIELD_PTR_ARRAY:
    case PACK_FIELD_VARIANT_ARRAY:
        return 4;
    case PACK_FIELD_ARRAY_WORD:
    case PACK_FIELD_PTR_ARRAY_WORD:
    case PACK_FIELD_VARIANT_ARRAY_WORD:
        return 2;
    case PACK_FIELD_ARRAY_BYTE:
    case PACK_FIELD_PTR_ARRAY_BYTE:
    case PACK_FIELD_VARIANT_ARRAY_BYTE:
        return 1;
    default:
        return 0;
    }
}

constexpr bool PackIsVariantArray(uint32_t code) {
    return code == PACK_FIELD_VARIANT_ARRAY || code == PACK_FIELD_VARIANT_ARRAY_WORD ||
           code == PACK_FIELD_VARIANT_ARRAY_BYTE;
}
constexpr bool PackIsPtrArray(uint32_t code) {
    return code == PACK_FIELD_PTR_ARRAY || code == PACK_FIELD_PTR_ARRAY_WORD || code == PACK_FIELD_PTR_ARRAY_BYTE;
}
constexpr bool PackIsArray(uint32_t code) {
    return code == PACK_FIELD_ARRAY || code == PACK_FIELD_ARRAY_WORD || code == PACK_FIELD_ARRAY_BYTE;
}
// Fields that hold exactly one pointer and nothing else.
constexpr bool PackIsPointer(uint32_t code) {
    return code == PACK_FIELD_PTR || code == PACK_FIELD_WSTRING || code == PACK_FIELD_STRING ||
           code == PACK_FIELD_FILENAME || code == PACK_FIELD_FILEREF;
}

constexpr uint32_t PackStructSize(const PackFieldDef* schema, uint32_t pointerSize);

// Whether a field has its child schema. Compile-time checks do not ask: a
// missing child fails them anyway, and builds that keep null checks (the
// null sanitizer) cannot compare the address of an inline table with null in
// a constant expression.
constexpr bool PackHasChild(const PackFieldDef& def) {
    return std::is_constant_evaluated() || def.referenceType != nullptr;
}

// A field's size in the layout whose pointers are pointerSize (4 or 8) bytes.
constexpr uint32_t PackFieldSize(const PackFieldDef& def, uint32_t pointerSize) {
    const uint32_t code = PACK_DEF_TYPE(def.type);
    if (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code])
        return PACK_TYPE_SIZE[code];
    switch (code) {
    case PACK_FIELD_FIXED_ARRAY:
        return PackHasChild(def) ? PackStructSize(def.referenceType, pointerSize) * def.arrayCount : 0;
    case PACK_FIELD_INLINE:
    case PACK_FIELD_CUSTOM:
        return PackHasChild(def) ? PackStructSize(def.referenceType, pointerSize) : 0;
    case PACK_FIELD_FILENAME:
    case PACK_FIELD_PTR:
    case PACK_FIELD_WSTRING:
    case PACK_FIELD_STRING:
    case PACK_FIELD_FILEREF:
        return pointerSize;
    case PACK_FIELD_REFERENCE:
        return 4 + pointerSize;
    default:
        if (PackIsVariantArray(code))
            return PackCountBytes(code) + 2 * pointerSize;
        if (PackIsArray(code) || PackIsPtrArray(code))
            return PackCountBytes(code) + pointerSize;
        return 0;
    }
}

// The sum of the field sizes up to the closing record.
constexpr uint32_t PackStructSize(const PackFieldDef* schema, uint32_t pointerSize) {
    uint32_t size = 0;
    for (; PACK_DEF_TYPE(schema->type) != PACK_FIELD_END; ++schema)
        size += PackFieldSize(*schema, pointerSize);
    return size;
}

// The closing record of a schema.
constexpr const PackFieldDef& PackSchemaEnd(const PackFieldDef* schema) {
    while (PACK_DEF_TYPE(schema->type) != PACK_FIELD_END)
        ++schema;
    return *schema;
}

// Where a field named so lies in the layout whose pointers are pointerSize
// bytes, for code that reads records of several versions by field name.
inline constexpr uint32_t PACK_FIELD_ABSENT = 0xFFFFFFFFu;
constexpr bool PackNamesEqual(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}
constexpr uint32_t PackFieldOffset(const PackFieldDef* schema, const char* name, uint32_t pointerSize = 8) {
    uint32_t offset = 0;
    for (; PACK_DEF_TYPE(schema->type) != PACK_FIELD_END; ++schema) {
        if (PackNamesEqual(schema->name, name))
            return offset;
        offset += PackFieldSize(*schema, pointerSize);
    }
    return PACK_FIELD_ABSENT;
}

// Proves that Type is the 64-bit layout of the schema and that the schema's
// 32-bit size is the one its closing record declares.
#define PACK_SCHEMA_CHECK(Type, schema)                                                             \
    static_assert(PackStructSize(schema, 8) == sizeof(Type), #Type ": struct and schema differ");   \
    static_assert(PackStructSize(schema, 4) == PackSchemaEnd(schema).arrayCount,                    \
                  #Type ": the schema's 32-bit size is not the declared one")

// Built-in primitive schemas: the element schema of arrays of primitives.
#define VL_PACK_PRIMITIVE_SCHEMA(id, code, text) \
    inline constexpr PackFieldDef id[] = {PackField(code, ""), PackFieldEnd(text, PACK_TYPE_SIZE[code])};
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_BYTE, PACK_FIELD_BYTE, "byte")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_BYTE3, PACK_FIELD_BYTE3, "byte3")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_BYTE4, PACK_FIELD_BYTE4, "byte4")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_DOUBLE, PACK_FIELD_DOUBLE, "double")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_DWORD, PACK_FIELD_DWORD, "dword")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_DWORD4, PACK_FIELD_DWORD4, "dword4")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_FLOAT, PACK_FIELD_FLOAT, "float")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_FLOAT2, PACK_FIELD_FLOAT2, "float2")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_FLOAT3, PACK_FIELD_FLOAT3, "float3")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_FLOAT4, PACK_FIELD_FLOAT4, "float4")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_QWORD, PACK_FIELD_QWORD, "qword")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_WORD, PACK_FIELD_WORD, "word")
VL_PACK_PRIMITIVE_SCHEMA(PACK_SCHEMA_WORD3, PACK_FIELD_WORD3, "word3")
#undef VL_PACK_PRIMITIVE_SCHEMA
inline constexpr PackFieldDef PACK_SCHEMA_FILENAME[] = {PackField(PACK_FIELD_FILENAME, ""),
                                                       PackFieldEnd("filename", 4)};
inline constexpr PackFieldDef PACK_SCHEMA_FILEREF[] = {PackField(PACK_FIELD_FILEREF, ""), PackFieldEnd("fileref", 4)};
inline constexpr PackFieldDef PACK_SCHEMA_WSTRING[] = {PackField(PACK_FIELD_WSTRING, ""), PackFieldEnd("wchar *", 4)};
inline constexpr PackFieldDef PACK_SCHEMA_STRING[] = {PackField(PACK_FIELD_STRING, ""), PackFieldEnd("char *", 4)};

// A four-character code as the 32-bit value whose little-endian bytes are the text.
constexpr uint32_t PackFourCC(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}
