/*
 * Reaches into scene records by schema and field name instead of by C++ struct, so that one piece
 * of code handles the layouts of different versions. On top of that it renumbers the type bytes of
 * track groups, properties and tracks: each version step has a small rule list, the rules are
 * turned into tables of 256 entries, and a walk over the sequences applies the tables in place.
 * The steps can run forward one at a time, forward all at once, or backward one at a time for
 * writing an older version. The data must already have the layout of the schema that is passed.
 */
#include "Engine/Cinema/CinSceneWalk.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// Gives both the definition and the offset of a field; when the name is absent it returns null and
// the offset is PACK_FIELD_ABSENT.
const PackFieldDef* Find(const PackFieldDef* schema, const char* name, uint32_t* offset) {
    *offset = PackFieldOffset(schema, name);
    if (*offset == PACK_FIELD_ABSENT)
        return nullptr;
    // The loop needs no check for the end of the list, because the offset found above proves that
    // the name is there.
    while (std::strcmp(schema->name, name) != 0)
        ++schema;
    return schema;
}

// The three codes count as one kind because environmentMap changed between them over the versions,
// while the record in memory holds a text pointer each time.
bool IsString(uint32_t code) {
    return code == PACK_FIELD_WSTRING || code == PACK_FIELD_FILENAME || code == PACK_FIELD_FILEREF;
}

// Version step rules, in the order the format took them.
constexpr CinTypeRule RULES_1[] = {{CIN_TYPE_GROUP, 12, 255, 1},
                                   {CIN_TYPE_TRACK, 33, 255, 4},
                                   {CIN_TYPE_TRACK, 32, 32, 1},
                                   {CIN_TYPE_PROPERTY, 25, 255, 3},
                                   {CIN_TYPE_PROPERTY, 24, 24, 2}};
// In each list the first matching row applies. Here 12 becomes 14, 27 becomes 29 and 28 becomes
// 31, so no old type maps to 12, 13 or 30.
constexpr CinTypeRule RULES_3[] = {{CIN_TYPE_PROPERTY, 28, 255, 3}, {CIN_TYPE_PROPERTY, 12, 27, 2}};
constexpr CinTypeRule RULES_4[] = {{CIN_TYPE_PROPERTY, 27, 255, 1}};
constexpr CinTypeRule RULES_5[] = {{CIN_TYPE_PROPERTY, 11, 255, 1}};
constexpr CinTypeRule RULES_7[] = {{CIN_TYPE_TRACK, 41, 255, 1}, {CIN_TYPE_PROPERTY, 18, 255, 1}};
// A step down merges two types: group 9 becomes 8 while 8 stays 8, so going back cannot tell them
// apart.
constexpr CinTypeRule RULES_9[] = {{CIN_TYPE_GROUP, 9, 255, -1}, {CIN_TYPE_TRACK, 11, 255, 1}};
constexpr CinTypeRule RULES_10[] = {{CIN_TYPE_GROUP, 41, 255, 3}};
constexpr CinTypeRule RULES_11[] = {{CIN_TYPE_PROPERTY, 24, 255, -1}};
constexpr CinTypeRule RULES_12[] = {{CIN_TYPE_PROPERTY, 34, 255, 4},
                                    {CIN_TYPE_PROPERTY, 24, 33, 3},
                                    {CIN_TYPE_PROPERTY, 11, 23, 1},
                                    {CIN_TYPE_TRACK, 10, 255, 1}};
constexpr CinTypeRule RULES_16[] = {{CIN_TYPE_PROPERTY, 35, 255, 3}};
constexpr CinTypeRule RULES_17[] = {{CIN_TYPE_PROPERTY, 34, 255, 1}};
// Applied by two steps in a row: property 36 becomes 37 in version 18 and 38 in version 19.
constexpr CinTypeRule RULES_18[] = {{CIN_TYPE_PROPERTY, 36, 255, 1}};
constexpr CinTypeRule RULES_20[] = {{CIN_TYPE_PROPERTY, 33, 255, 1}};
constexpr CinTypeRule RULES_22[] = {{CIN_TYPE_PROPERTY, 25, 255, 1}};
constexpr CinTypeRule RULES_24[] = {{CIN_TYPE_PROPERTY, 50, 255, 1}};
constexpr CinTypeRule RULES_25[] = {{CIN_TYPE_PROPERTY, 11, 255, 2}};
constexpr CinTypeRule RULES_26[] = {{CIN_TYPE_PROPERTY, 21, 255, 1}};
constexpr CinTypeRule RULES_27[] = {{CIN_TYPE_PROPERTY, 39, 255, 9}, {CIN_TYPE_PROPERTY, 11, 38, 4}};
constexpr CinTypeRule RULES_28[] = {{CIN_TYPE_PROPERTY, 52, 255, 1}};
constexpr CinTypeRule RULES_31[] = {{CIN_TYPE_PROPERTY, 40, 255, 1}};
constexpr CinTypeRule RULES_32[] = {{CIN_TYPE_TRACK, 36, 255, 1}};
constexpr CinTypeRule RULES_33[] = {{CIN_TYPE_PROPERTY, 6, 255, 1}};
constexpr CinTypeRule RULES_34[] = {{CIN_TYPE_PROPERTY, 51, 255, 1}};
constexpr CinTypeRule RULES_36[] = {{CIN_TYPE_GROUP, 14, 255, 1}, {CIN_TYPE_PROPERTY, 68, 255, 1}};

// Versions 0 to 36.
constexpr unsigned CIN_RULE_VERSIONS = 37;

// Takes the count from the array's type, so a list can grow without a second number to update. The
// pointer stays valid because the lists are constants at namespace scope.
template <size_t N>
constexpr CinTypeRules Rules(const CinTypeRule (&rules)[N]) {
    return {rules, N};
}

}  // namespace

uint32_t CinWalkOffset(const PackFieldDef* schema, const char* name) { return PackFieldOffset(schema, name); }

const PackFieldDef* CinWalkChild(const PackFieldDef* schema, const char* name) {
    uint32_t offset;
    const PackFieldDef* def = Find(schema, name, &offset);
    return def ? def->referenceType : nullptr;
}

// An absent field, a field that is not an array or a null record gives a default CinWalkArray, so
// callers can ask for fields a version lacks.
CinWalkArray CinWalkArrayOf(const PackFieldDef* schema, const void* record, const char* name) {
    CinWalkArray out;
    uint32_t offset;
    const PackFieldDef* def = Find(schema, name, &offset);
    if (!def || PACK_DEF_TYPE(def->type) != PACK_FIELD_ARRAY || !record)
        return out;
    const uint8_t* field = static_cast<const uint8_t*>(record) + offset;
    // Copied with memcpy because the records are packed and the fields may be unaligned. The
    // pointer follows the 4-byte count directly.
    std::memcpy(&out.count, field, 4);
    std::memcpy(&out.data, field + 4, sizeof out.data);
    out.schema = def->referenceType;
    // The stride is that of records in memory with 8-byte pointers, not the stored size: a version
    // 12 track takes 45 bytes here and 33 in the file.
    out.stride = PackStructSize(out.schema, 8);
    if (!out.data)
        out.count = 0;
    return out;
}

// Returns an address inside the record itself, so writing through it changes the record. The
// record must not be null, and childSchema is set only on success.
uint8_t* CinWalkInline(const PackFieldDef* schema, const void* record, const char* name,
                       const PackFieldDef** childSchema) {
    uint32_t offset;
    const PackFieldDef* def = Find(schema, name, &offset);
    if (!def || PACK_DEF_TYPE(def->type) != PACK_FIELD_INLINE)
        return nullptr;
    *childSchema = def->referenceType;
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(record)) + offset;
}

// Copies one text field between records of two layouts. If either side lacks the field or it is no
// string there, the target keeps what it held. The new text belongs to the heap, which must
// outlive the target's use of it.
void CinWalkCopyString(const PackFieldDef* fromSchema, const void* from, const PackFieldDef* toSchema, void* to,
                       const char* name, CTempHeap* heap) {
    uint32_t fromOffset, toOffset;
    const PackFieldDef* fromDef = Find(fromSchema, name, &fromOffset);
    const PackFieldDef* toDef = Find(toSchema, name, &toOffset);
    if (!fromDef || !toDef || !IsString(PACK_DEF_TYPE(fromDef->type)) || !IsString(PACK_DEF_TYPE(toDef->type)))
        return;
    const char16_t* text;
    std::memcpy(&text, static_cast<const uint8_t*>(from) + fromOffset, sizeof text);
    char16_t* copy = nullptr;
    if (text) {
        // Counts the terminator too, so an empty text still gets one unit, while a null text stays
        // null.
        const size_t units = PackTextLength(text) + 1;
        copy = static_cast<char16_t*>(heap->Alloc(units * sizeof(char16_t)));
        for (size_t i = 0; i < units; ++i)
            copy[i] = PackTextUnit(text, i);
    }
    std::memcpy(static_cast<uint8_t*>(to) + toOffset, &copy, sizeof copy);
}

// The version is the one a step leads to: 9 gives the rules from version 8 to 9. Versions without
// renumbering give an empty list.
CinTypeRules CinSceneRulesInto(unsigned version) {
    switch (version) {
    case 1: return Rules(RULES_1);
    case 3: return Rules(RULES_3);
    case 4: return Rules(RULES_4);
    case 5: return Rules(RULES_5);
    case 7: return Rules(RULES_7);
    case 9: return Rules(RULES_9);
    case 10: return Rules(RULES_10);
    case 11: return Rules(RULES_11);
    case 12: return Rules(RULES_12);
    case 16: return Rules(RULES_16);
    case 17: return Rules(RULES_17);
    case 18:
    case 19: return Rules(RULES_18);  // the same step, twice
    case 20: return Rules(RULES_20);
    case 22: return Rules(RULES_22);
    case 24: return Rules(RULES_24);
    case 25: return Rules(RULES_25);
    case 26: return Rules(RULES_26);
    case 27: return Rules(RULES_27);
    case 28: return Rules(RULES_28);
    case 31: return Rules(RULES_31);
    case 32: return Rules(RULES_32);
    case 33: return Rules(RULES_33);
    case 34: return Rules(RULES_34);
    case 36: return Rules(RULES_36);
    default: return {};
    }
}

namespace {

// Stops at the first match, so a value is shifted at most once per step even if its result falls
// into another row's range.
uint8_t Forward(const CinTypeRules& rules, uint8_t kind, uint8_t value) {
    for (uint32_t i = 0; i < rules.count; ++i) {
        const CinTypeRule& rule = rules.rules[i];
        if (rule.kind == kind && value >= rule.low && value <= rule.high)
            return static_cast<uint8_t>(value + rule.delta);
    }
    return value;
}

// Where the types lie in one version's records, looked up once a walk.
struct CTypeLayout {
    uint32_t trackGroup, groupType, prop, track, propType, trackType;
    uint32_t groupStride, propStride, trackStride;
    // Every sequence layout must have trackGroup, and every group prop, track and type, as the
    // schemas here do; the results are not checked for null.
    explicit CTypeLayout(const PackFieldDef* sequence) {
        const PackFieldDef* group = CinWalkChild(sequence, "trackGroup");
        const PackFieldDef* prop = CinWalkChild(group, "prop");
        const PackFieldDef* track = CinWalkChild(group, "track");
        trackGroup = CinWalkOffset(sequence, "trackGroup");
        groupType = CinWalkOffset(group, "type");
        // The local schema pointer hides the member of the same name, hence this->.
        this->prop = CinWalkOffset(group, "prop");
        this->track = CinWalkOffset(group, "track");
        propType = CinWalkOffset(prop, "type");
        trackType = CinWalkOffset(track, "type");
        groupStride = PackStructSize(group, 8);
        propStride = PackStructSize(prop, 8);
        trackStride = PackStructSize(track, 8);
    }
};

// The step's value for each old value (or, inverse, the old value for each
// new one); false where there is none.
struct CTypeTable {
    uint8_t to[256];
    bool defined[256];
    bool identity = true;
    // The composition of the steps after the version up to the current one.
    CTypeTable(uint8_t kind, unsigned fromVersion) {
        for (unsigned v = 0; v < 256; ++v) {
            defined[v] = true;
            to[v] = uint8_t(v);
        }
        // Each step works on the result of the one before, so the order counts: group 14 of
        // version 0 becomes 15 in step 1, 14 in step 9 and 15 again in step 36.
        for (unsigned step = fromVersion + 1; step < CIN_RULE_VERSIONS; ++step) {
            const CinTypeRules rules = CinSceneRulesInto(step);
            for (uint32_t i = 0; i < rules.count; ++i)
                identity = identity && rules.rules[i].kind != kind;
            for (unsigned v = 0; v < 256 && rules.count; ++v)
                to[v] = Forward(rules, kind, to[v]);
        }
    }
    // The table of a single step. Building it once keeps the inverse search, up to 256 tries per
    // value, out of the walk over the records.
    CTypeTable(const CinTypeRules& rules, uint8_t kind, bool inverse) {
        for (uint32_t i = 0; i < rules.count; ++i)
            identity = identity && rules.rules[i].kind != kind;
        // Leaves to and defined unset, so identity must be tested before either is read.
        if (identity)
            return;
        for (unsigned v = 0; v < 256; ++v) {
            defined[v] = inverse ? CinSceneMapType(rules, kind, uint8_t(v), true, &to[v]) : true;
            if (!inverse)
                to[v] = Forward(rules, kind, uint8_t(v));
        }
    }
};

uint8_t* ArrayAt(uint8_t* record, uint32_t offset, uint32_t* count) {
    uint8_t* data;
    std::memcpy(count, record + offset, 4);
    std::memcpy(&data, record + offset + 4, sizeof data);
    if (!data)
        *count = 0;
    return data;
}

// A type without a counterpart keeps its value and makes the result false, but the other records
// are still renumbered; after false the data is a mixture of old and new numbers.
bool RenumberRecords(uint8_t* records, uint32_t count, uint32_t stride, uint32_t typeAt, const CTypeTable& table) {
    bool all = true;
    for (uint32_t i = 0; !table.identity && i < count; ++i) {
        uint8_t& type = records[size_t{i} * stride + typeAt];
        all = table.defined[type] && all;
        if (table.defined[type])
            type = table.to[type];
    }
    return all;
}

}  // namespace

// Inverse gives the lowest old value that maps to the new one: for group 8 in step 9 that is 8,
// not 9. Group 12 in step 1 has none, as 11 stays and 12 becomes 13, so the result is false and
// out is untouched.
bool CinSceneMapType(const CinTypeRules& rules, uint8_t kind, uint8_t value, bool inverse, uint8_t* out) {
    if (!inverse) {
        *out = Forward(rules, kind, value);
        return true;
    }
    for (unsigned before = 0; before < 256; ++before) {
        if (Forward(rules, kind, static_cast<uint8_t>(before)) == value) {
            *out = static_cast<uint8_t>(before);
            return true;
        }
    }
    return false;
}

namespace {

// Applies the three tables to the sequences' track groups and to the properties and tracks in
// them. The root must describe the layout the data has now, as all offsets and strides come from
// it.
bool RenumberWith(const PackFieldDef* root, void* data, const CTypeTable& groups, const CTypeTable& props,
                  const CTypeTable& tracks) {
    const CinWalkArray sequences = CinWalkArrayOf(root, data, "sequence");
    if (!sequences.count || (groups.identity && props.identity && tracks.identity))
        return true;
    const CTypeLayout at(sequences.schema);
    bool all = true;
    for (uint32_t s = 0; s < sequences.count; ++s) {
        uint32_t groupCount;
        uint8_t* group = ArrayAt(sequences.Element(s), at.trackGroup, &groupCount);
        // The call stands before && all, so it still runs after an earlier failure.
        all = RenumberRecords(group, groupCount, at.groupStride, at.groupType, groups) && all;
        for (uint32_t g = 0; g < groupCount && !(props.identity && tracks.identity); ++g, group += at.groupStride) {
            uint32_t count;
            uint8_t* records = ArrayAt(group, at.prop, &count);
            all = RenumberRecords(records, count, at.propStride, at.propType, props) && all;
            records = ArrayAt(group, at.track, &count);
            all = RenumberRecords(records, count, at.trackStride, at.trackType, tracks) && all;
        }
    }
    return all;
}

}  // namespace

// Covers one step, so several steps have to be undone from the newest to the oldest.
bool CinSceneRenumber(const PackFieldDef* root, void* data, const CinTypeRules& rules, bool inverse) {
    if (!rules.count)
        return true;
    return RenumberWith(root, data, CTypeTable(rules, CIN_TYPE_GROUP, inverse), CTypeTable(rules, CIN_TYPE_PROPERTY, inverse),
                        CTypeTable(rules, CIN_TYPE_TRACK, inverse));
}

// For data already in the current layout that still has the type numbers of fromVersion. The
// result can be dropped because a forward table defines all 256 values. A second call would shift
// the types again; from version 36 nothing changes.
void CinSceneRenumberSince(void* data, unsigned fromVersion) {
    (void)RenumberWith(CinSceneSchema(CIN_RULE_VERSIONS - 1), data, CTypeTable(CIN_TYPE_GROUP, fromVersion),
                       CTypeTable(CIN_TYPE_PROPERTY, fromVersion), CTypeTable(CIN_TYPE_TRACK, fromVersion));
}
