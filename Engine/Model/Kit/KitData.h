#pragma once
// Kit data: the skeletal animation layer's own data trees, stored in model
// files as blobs (an animation blob and its pointer table, ModelKitBlob).
//
// A kit type is a constexpr array of KitMemberDef closed by KIT_MEMBER_END.
// Members are packed. A blob is one tree laid out from its root at offset 0;
// every pointer field holds the byte offset of its target from the blob's
// start (0: null) and is pointerSize bytes wide (4 in the 32-bit layout, 8 in
// the 64-bit one, high word 0). The blob's pointer table lists the position
// of every pointer field, ascending.
//
// In memory a tree runs in the 8-byte layout with real addresses: the loader
// checks the table against the tree's own pointers, widens a 4-byte blob into
// a new block or rebases an 8-byte one in place, and then checks the values.

#include <cstdint>

#include "Core/Collections/Array.h"

enum KitMemberKind : uint32_t {
    KIT_MEMBER_END = 0,
    KIT_MEMBER_INLINE = 1,              // the child type inline (arrayWidth copies, at least one)
    KIT_MEMBER_REFERENCE = 2,           // pointer to one child, or null
    KIT_MEMBER_REFERENCE_TO_ARRAY = 3,  // u32 count, pointer to count children
    KIT_MEMBER_ARRAY_OF_REFERENCES = 4, // u32 count, pointer to count pointers to one child each
    KIT_MEMBER_STRING = 5,              // pointer to a zero-terminated narrow string
    KIT_MEMBER_INT32 = 6,
    KIT_MEMBER_UINT32 = 7,
    KIT_MEMBER_REAL32 = 8,
    KIT_MEMBER_UINT8 = 9,
    KIT_MEMBER_VARIANT_REFERENCE = 10,            // pointer to a type, pointer to one child of it, or null
    KIT_MEMBER_REFERENCE_TO_VARIANT_ARRAY = 11,   // pointer to a type, u32 count, pointer to count children
    KIT_MEMBER_KINDS = 12,
};

// Packed, so that a type stored inside a blob (the type of a variant member:
// an array of these closed by an end record, each 8 + 3 pointer widths
// bytes) becomes this array once the blob is rebased.
#pragma pack(push, 1)
struct KitMemberDef {
    uint32_t kind;
    const char* name;
    const KitMemberDef* type;  // child type of the pointer and inline kinds
    uint32_t arrayWidth;       // scalars and inline members: copies (0 counts as 1)
    const void* extra = nullptr;  // kept for the kit's own use; never followed
};
#pragma pack(pop)
constexpr uint32_t KitStoredMemberSize(unsigned pointerSize) { return 8 + 3 * pointerSize; }
static_assert(sizeof(KitMemberDef) == KitStoredMemberSize(sizeof(void*)));

// A member's bytes in the layout whose pointers are pointerSize (4 or 8) wide.
uint32_t KitMemberSize(const KitMemberDef& member, unsigned pointerSize);
uint32_t KitTypeSize(const KitMemberDef* type, unsigned pointerSize);

// Walks the blob (offsets, not addresses) as the type describes it from its
// root at offset 0 and lists the position of every pointer field once,
// ascending: the tree's, and those of every type stored in the blob for a
// variant member (its records' name, type and extra fields). A stored type
// must have known kinds, child types where its kinds need them, and no
// inline member of a type that contains it. False when a field, a target, an array or a string reaches past
// the blob or the walk grows past a bound of the blob's size.
bool KitDataCollectPointers(const KitMemberDef* type, const uint8_t* blob, uint32_t size, unsigned pointerSize,
                            TArray<uint32_t>* positions);

// A change of pointer width of an offset blob: the pointer fields at the
// listed positions (ascending) become toByteSize wide, the bytes between them
// stay, and every offset moves by the fields widened or narrowed before its
// target. Narrowing keeps the low word of each field.
struct KitConvertRequest {
    const uint8_t* data;
    uint32_t size;
    const uint32_t* positions;
    uint32_t positionCount;
    unsigned fromByteSize;  // 4 or 8
    unsigned toByteSize;    // 8 or 4
    TArray<uint8_t>* out;   // the converted blob
    TArray<uint32_t>* outPositions;
};
// False when there are no pointers (nothing converted) or the request is
// malformed (positions out of order or outside the blob).
bool KitDataConvertPointerWidth(const KitConvertRequest& request);

// Writes a native tree (8-byte layout, addresses; the types of its variant
// members included) as an offset blob of the pointer width (4 or 8) and its
// pointer table. An array whose count is set but whose address is null is
// written empty.
void KitDataWrite(const KitMemberDef* type, const void* tree, unsigned pointerSize, TArray<uint8_t>* bytes,
                  TArray<uint32_t>* pointers);

// Whether the pointer table is sorted, aligned to 4 and inside the blob, and
// every stored offset inside it.
bool KitDataCheckPointerTable(const uint8_t* blob, uint32_t size, const uint32_t* positions, uint32_t count,
                              unsigned pointerSize);
// Turns the offsets of an 8-byte blob into addresses, in place.
void KitDataRebase(uint8_t* blob, const uint32_t* positions, uint32_t count);

// A record list: kit records in one block behind a header. Offsets are from
// the header's start; each entry names its record's 8-byte blob and the blob's
// pointer table (ascending positions, 4 bytes each).
struct KitRecordEntry {
    uint64_t data;        // the record's blob
    uint32_t size;        // its bytes
    uint32_t tableCount;  // its pointer fields
    uint64_t table;       // their positions
};
struct KitRecordListHeader {
    uint32_t count;
    uint32_t reserved;
    uint64_t entries;  // the entry array; an address once rebased
    uint64_t records;  // the first record's bytes; an address once rebased
};
static_assert(sizeof(KitRecordEntry) == 24 && sizeof(KitRecordListHeader) == 24);

// Rebases every record of the list in place (strings included) and turns the
// header's two offsets into addresses. The whole list is checked first: an
// entry, record or table outside the block, or a record whose table does not
// match it, refuses the list (logged) and leaves every byte as it was.
bool KitDataRebaseList(uint8_t* list, uint32_t size);
