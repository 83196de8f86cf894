#pragma once
// Walks scene chunk data of any version through its schema: field offsets
// in the 64-bit layout, arrays and inline structs by field name, and the
// renumbering of the stored types that many version steps make.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

class CTempHeap;

inline constexpr uint32_t CIN_WALK_ABSENT = PACK_FIELD_ABSENT;

// The field's offset in the 64-bit layout, or CIN_WALK_ABSENT.
uint32_t CinWalkOffset(const PackFieldDef* schema, const char* name);
// The field's child schema, or null.
const PackFieldDef* CinWalkChild(const PackFieldDef* schema, const char* name);

// A counted array of records (count 0 when the field is absent).
struct CinWalkArray {
    const PackFieldDef* schema = nullptr;  // of one element
    uint8_t* data = nullptr;
    uint32_t count = 0;
    uint32_t stride = 0;
    uint8_t* Element(uint32_t i) const { return data + size_t{i} * stride; }
};
CinWalkArray CinWalkArrayOf(const PackFieldDef* schema, const void* record, const char* name);
// An inline struct field: its address, with its schema; null when absent.
uint8_t* CinWalkInline(const PackFieldDef* schema, const void* record, const char* name,
                       const PackFieldDef** childSchema);
// Copies a string field (any string kind) by name from one record to
// another, into the heap; nothing when either lacks it.
void CinWalkCopyString(const PackFieldDef* fromSchema, const void* from, const PackFieldDef* toSchema, void* to,
                       const char* name, CTempHeap* heap);

// The kinds of stored types that version steps renumber.
enum CinTypeKind : uint8_t {
    CIN_TYPE_GROUP = 0,
    CIN_TYPE_TRACK = 1,
    CIN_TYPE_PROPERTY = 2,
};
// Values of the kind in [low, high] move by delta.
struct CinTypeRule {
    uint8_t kind;
    uint8_t low, high;
    int8_t delta;
};
struct CinTypeRules {
    const CinTypeRule* rules = nullptr;
    uint32_t count = 0;
};
// The rules of the step into the version (none for most).
CinTypeRules CinSceneRulesInto(unsigned version);
// A value after the step, or (inverse) the value before the step that
// becomes it; false when no value before the step becomes it.
bool CinSceneMapType(const CinTypeRules& rules, uint8_t kind, uint8_t value, bool inverse, uint8_t* out);
// Renumbers the group, track and property types every sequence reaches
// (the scene's own group and the resources are left as they are). Inverse
// takes the values back to the version before the step; false when a value
// has none (it is then left as it was).
bool CinSceneRenumber(const PackFieldDef* root, void* data, const CinTypeRules& rules, bool inverse);
// The steps after the version up to the current one in one walk: they only
// change type values, which the conversions between them carry unchanged,
// so their composition is applied to the current layout at once.
void CinSceneRenumberSince(void* data, unsigned fromVersion);
