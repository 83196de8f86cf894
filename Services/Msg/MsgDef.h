#pragma once
// Message definitions: the field lists that describe every binary message of
// the login and game protocols.
//
// A definition is an array of MsgFieldDef records ending with a record of
// type MP_END (or MP_SRV_END). Record 0 of a message has type MP_MSGID and
// carries the 16-bit message id in `param`; once computed, its defSize and
// maxSize hold the sizes of the whole message. Element definitions (the
// targets of refTypeDef) are ordinary arrays without an MP_MSGID record.
//
// Two sizes describe a definition:
// - defSize: the size of the record that senders fill and receivers get, a
//   byte-packed structure with one slot per field in definition order and no
//   padding. Slots holding pointers are native pointers (8 bytes).
// - maxSize: the largest wire form. It keeps the protocol's own formula, in
//   which every pointer slot counts 4 bytes; the protocol's limits
//   (MSG_MAX_BUFFER_SIZE) are stated in it.
//
// Sizes are cached in the records the first time they are computed, so
// definitions live in writable static storage (constinit); a definition may
// also be declared with its sizes filled in, and a non-zero cached value is
// never recomputed.

#include <cstdint>

enum MsgFieldType : uint32_t {
    MP_END = 0,
    MP_MSGID = 1,             // 16-bit message id
    MP_BYTE = 2,
    MP_WORD = 3,
    MP_DWORD_PACKED = 4,      // 32-bit value, 1 to 5 bytes on the wire
    MP_QWORD = 5,
    MP_DWORD = 6,
    MP_DWORD2 = 7,
    MP_DWORD3 = 8,
    MP_DWORD4 = 9,
    MP_DWORD3_PACKED = 10,    // four words: three plain, the fourth packed
    MP_BYTE16 = 11,
    MP_BYTE28 = 12,
    MP_STRING = 13,           // const char16_t*; param: characters with the terminator
    MP_CSTRING = 14,          // const char*; param: bytes with the terminator
    MP_OPTIONAL = 15,         // pointer to one element, or null
    MP_ARRAY_FIXED = 16,      // pointer to param elements
    MP_ARRAY_VAR_SMALL = 17,  // 8-bit count, then the pointer; count <= param
    MP_ARRAY_VAR_LARGE = 18,  // 16-bit count, then the pointer; count <= param
    MP_BUFFER_FIXED = 19,     // pointer to param bytes
    MP_BUFFER_VAR_SMALL = 20, // 8-bit length, then the pointer
    MP_BUFFER_VAR_LARGE = 21, // 16-bit length, then the pointer
    MP_SRV_ALIGN = 22,        // server-side marker; invalid in the client's definitions
    MP_DWORD_RAW = 23,
    MP_SRV_END = 24,          // ends a definition like MP_END
    MP_FIELD_TYPES = 25,
};

// For MP_BUFFER_VAR_SMALL and MP_BUFFER_VAR_LARGE: the buffer's first byte is
// a sub-message id reported to the message counters. Only the low 16 bits of
// param are the length limit.
constexpr uint32_t MSG_PARAM_REPORT_FIRST_BYTE = 0x10000;
constexpr uint32_t MSG_PARAM_LENGTH_MASK = 0xFFFF;

// The largest defSize and maxSize of a registered message.
constexpr uint32_t MAX_WORD = 65535;
// The largest maxSize of a registered message; receive buffers are sized from it.
constexpr uint32_t MSG_MAX_BUFFER_SIZE = 8192;

struct MsgFieldDef {
    uint32_t fieldType;
    // The message id for MP_MSGID; a count or length limit for strings,
    // arrays and buffers; 0 otherwise.
    uint32_t param;
    // The element definition of MP_OPTIONAL and the array types.
    MsgFieldDef* refTypeDef;
    // Cached sizes, 0 until computed: on record 0 the message's; on an
    // optional or array record defSize is the element's record size; on a
    // variable-size record maxSize is its own contribution.
    uint32_t defSize;
    uint32_t maxSize;
};

// The record slot of each field type: pointer slots are native pointers.
inline constexpr uint32_t MSG_PTR = sizeof(void*);
inline constexpr uint32_t MSG_SLOT_SIZES[MP_FIELD_TYPES] = {
    0,            // MP_END
    2,            // MP_MSGID
    1,            // MP_BYTE
    2,            // MP_WORD
    4,            // MP_DWORD_PACKED
    8,            // MP_QWORD
    4,            // MP_DWORD
    8,            // MP_DWORD2
    12,           // MP_DWORD3
    16,           // MP_DWORD4
    16,           // MP_DWORD3_PACKED
    16,           // MP_BYTE16
    28,           // MP_BYTE28
    MSG_PTR,      // MP_STRING
    MSG_PTR,      // MP_CSTRING
    MSG_PTR,      // MP_OPTIONAL
    MSG_PTR,      // MP_ARRAY_FIXED
    1 + MSG_PTR,  // MP_ARRAY_VAR_SMALL
    2 + MSG_PTR,  // MP_ARRAY_VAR_LARGE
    MSG_PTR,      // MP_BUFFER_FIXED
    1 + MSG_PTR,  // MP_BUFFER_VAR_SMALL
    2 + MSG_PTR,  // MP_BUFFER_VAR_LARGE
    0,            // MP_SRV_ALIGN
    4,            // MP_DWORD_RAW
    0,            // MP_SRV_END
};

// The record slot of a field type (0 for MP_END and the server markers).
uint32_t MsgFieldGetSlotSize(uint32_t fieldType);

// The record size of a definition; fills the cached element sizes of its
// optional and array records on the way (recursively, where still 0).
uint32_t MsgDefGetSize(MsgFieldDef* def);
// The largest wire size of a definition; fills the cached maxSize of its
// variable-size records where still 0. A string, array or buffer with param 0
// and an optional or array without element definition are assertions.
uint32_t MsgDefGetMaxSize(MsgFieldDef* def);
// Computes and caches record 0's defSize and maxSize where still 0.
void MsgDefCacheSizes(MsgFieldDef* def);

// One-field element definitions for arrays of plain values, with their sizes
// filled in; the string ones have param 128.
extern MsgFieldDef g_msgElemByte[2];
extern MsgFieldDef g_msgElemWord[2];
extern MsgFieldDef g_msgElemDwordPacked[2];
extern MsgFieldDef g_msgElemQword[2];
extern MsgFieldDef g_msgElemDword[2];
extern MsgFieldDef g_msgElemDword2[2];
extern MsgFieldDef g_msgElemDword3[2];
extern MsgFieldDef g_msgElemDword4[2];
extern MsgFieldDef g_msgElemDword3Packed[2];
extern MsgFieldDef g_msgElemByte16[2];
extern MsgFieldDef g_msgElemDwordRaw[2];
extern MsgFieldDef g_msgElemString[2];
extern MsgFieldDef g_msgElemCString[2];

// Shorthands for writing definition tables.
constexpr MsgFieldDef MsgId(uint32_t id) { return {MP_MSGID, id, nullptr, 0, 0}; }
constexpr MsgFieldDef MsgField(uint32_t type, uint32_t param = 0, MsgFieldDef* ref = nullptr) {
    return {type, param, ref, 0, 0};
}
constexpr MsgFieldDef MsgEnd() { return {MP_END, 0, nullptr, 0, 0}; }
