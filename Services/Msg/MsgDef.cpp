// Record and wire sizes of message definitions.

#include "Services/Msg/MsgDef.h"

#include "Core/Basics/Assert.h"

namespace {

// The protocol counts every pointer slot as 4 bytes in its maxima.
constexpr uint32_t WIRE_PTR = 4;

bool IsEnd(uint32_t type) { return type == MP_END || type == MP_SRV_END; }

// For a field that refers to another definition, defSize caches the size of one referenced record,
// with 0 meaning not computed yet. The cache is written only after the recursion returns, so
// definitions must not refer back to themselves.
uint32_t ElementRecordSize(MsgFieldDef* def) {
    ASSERT(def->refTypeDef);
    if (!def->defSize)
        def->defSize = MsgDefGetSize(def->refTypeDef);
    return def->defSize;
}

// The wire maximum of a variable-size field, by the protocol's formula.
uint32_t VariableContribution(MsgFieldDef* def) {
    // For example, a string of 128 gives 2 * 128 + 4 = 260, and a small variable array of up to 10
    // words gives 2 * 10 + 4 + 1 = 25. Small kinds add one byte and large kinds two.
    const uint32_t p = def->param;
    switch (def->fieldType) {
        case MP_STRING:
            return 2 * p + WIRE_PTR;
        case MP_CSTRING:
            return p + WIRE_PTR;
        case MP_OPTIONAL:
            return MsgDefGetMaxSize(def->refTypeDef) + WIRE_PTR;
        case MP_ARRAY_FIXED:
            return MsgDefGetMaxSize(def->refTypeDef) * p + WIRE_PTR;
        case MP_ARRAY_VAR_SMALL:
            return MsgDefGetMaxSize(def->refTypeDef) * p + WIRE_PTR + 1;
        case MP_ARRAY_VAR_LARGE:
            return MsgDefGetMaxSize(def->refTypeDef) * p + WIRE_PTR + 2;
        case MP_BUFFER_FIXED:
            return p + WIRE_PTR;
        case MP_BUFFER_VAR_SMALL:
            // Only the length bits of the parameter count here; the bits outside the mask would
            // inflate the maximum.
            return (p & MSG_PARAM_LENGTH_MASK) + WIRE_PTR + 1;
        case MP_BUFFER_VAR_LARGE:
            return (p & MSG_PARAM_LENGTH_MASK) + WIRE_PTR + 2;
        default:
            ASSERT_NO_VALID_CASE(def->fieldType);
            return 0;
    }
}

}  // namespace

uint32_t MsgFieldGetSlotSize(uint32_t fieldType) {
    ASSERT(fieldType < MP_FIELD_TYPES);
    // With asserts off, an unknown type counts as 0 instead of reading past the table.
    return fieldType < MP_FIELD_TYPES ? MSG_SLOT_SIZES[fieldType] : 0;
}

uint32_t MsgDefGetSize(MsgFieldDef* def) {
    ASSERT(def);
    uint32_t size = 0;
    for (; !IsEnd(def->fieldType); ++def) {
        switch (def->fieldType) {
            case MP_OPTIONAL:
            case MP_ARRAY_FIXED:
            case MP_ARRAY_VAR_SMALL:
            case MP_ARRAY_VAR_LARGE:
                // Called only to fill the cache, nested definitions included; the field itself
                // takes just its slot in the record.
                ElementRecordSize(def);
                break;
            default:
                break;
        }
        size += MsgFieldGetSlotSize(def->fieldType);
    }
    return size;
}

uint32_t MsgDefGetMaxSize(MsgFieldDef* def) {
    ASSERT(def);
    uint32_t size = 0;
    for (; !IsEnd(def->fieldType); ++def) {
        const uint32_t type = def->fieldType;
        ASSERT(type != MP_SRV_ALIGN && type < MP_FIELD_TYPES);
        // These comparisons rely on the order of the field type values: fixed-size types lie below
        // MP_STRING, except MP_DWORD_RAW.
        if (type < MP_STRING || type == MP_DWORD_RAW) {
            // Packed types can take one byte more on the wire than in the record: 5 against 4, and
            // 17 against 16.
            size += type == MP_DWORD_PACKED ? 5 : type == MP_DWORD3_PACKED ? 17 : MsgFieldGetSlotSize(type);
            continue;
        }
        // Types past the buffers add nothing to the wire maximum.
        if (type > MP_BUFFER_VAR_LARGE)
            continue;
        ASSERT(def->fieldType == MP_OPTIONAL || def->param > 0);
        if (type >= MP_OPTIONAL && type <= MP_ARRAY_VAR_LARGE)
            ASSERT(def->refTypeDef);
        if (!def->maxSize)
            def->maxSize = VariableContribution(def);
        size += def->maxSize;
    }
    return size;
}

// The totals go into the first entry, where the dispatcher reads the record size to allocate and
// the most bytes a message may need.
void MsgDefCacheSizes(MsgFieldDef* def) {
    ASSERT(def);
    if (!def->defSize)
        def->defSize = MsgDefGetSize(def);
    if (!def->maxSize)
        def->maxSize = MsgDefGetMaxSize(def);
}

// The end entry stops the size walks after one field. A preset maximum is used as it stands, so it
// has to agree with VariableContribution, as 260 does for a string of 128.
#define VL_MSG_ELEM(name, type, param, slot, max) \
    constinit MsgFieldDef name[2] = {{type, param, nullptr, slot, max}, {MP_END, 0, nullptr, 0, 0}};

VL_MSG_ELEM(g_msgElemByte, MP_BYTE, 0, 1, 1)
VL_MSG_ELEM(g_msgElemWord, MP_WORD, 0, 2, 2)
VL_MSG_ELEM(g_msgElemDwordPacked, MP_DWORD_PACKED, 0, 4, 5)
VL_MSG_ELEM(g_msgElemQword, MP_QWORD, 0, 8, 8)
VL_MSG_ELEM(g_msgElemDword, MP_DWORD, 0, 4, 4)
VL_MSG_ELEM(g_msgElemDword2, MP_DWORD2, 0, 8, 8)
VL_MSG_ELEM(g_msgElemDword3, MP_DWORD3, 0, 12, 12)
VL_MSG_ELEM(g_msgElemDword4, MP_DWORD4, 0, 16, 16)
VL_MSG_ELEM(g_msgElemDword3Packed, MP_DWORD3_PACKED, 0, 16, 17)
VL_MSG_ELEM(g_msgElemByte16, MP_BYTE16, 0, 16, 16)
VL_MSG_ELEM(g_msgElemDwordRaw, MP_DWORD_RAW, 0, 4, 4)
VL_MSG_ELEM(g_msgElemString, MP_STRING, 128, sizeof(void*), 260)
VL_MSG_ELEM(g_msgElemCString, MP_CSTRING, 128, sizeof(void*), 132)

#undef VL_MSG_ELEM
