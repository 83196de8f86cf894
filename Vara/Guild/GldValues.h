#pragma once
// The text formats of guild app data values and history event texts: a
// version number first, then ';'-separated fields. A text that does not read
// (a missing ';', a Guid that does not parse, a field that does not end where
// it should) leaves the record at its defaults, with a data-check line.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

namespace Guild {

constexpr unsigned MOTD_TEXT_MAX = 1000;

// "version;text"; version 0 gives the empty tag.
void GldParseTag(const char* value, TString<char16_t>* outTag);

// "1;author;text" (text of at most 1,000 characters); any other version
// gives an empty record. The raw value is kept.
struct MotdRecord {
    Guid author = {};
    TString<char16_t> text;
    TString<char> raw;
};
void GldParseMotd(const char* value, MotdRecord* out);

// Merge states and their names.
enum EMergeState : uint32_t {
    MERGE_STATE_INVALID = 0,
    MERGE_STATE_CHAPTER_PREPARE = 1,
    MERGE_STATE_CHAPTER_ABSORB = 2,
    MERGE_STATE_CHAPTER_COMPLETE = 3,
    MERGE_STATE_KEYCOMP_COMPLETE = 4,
    MERGE_STATES = 5,
};
EMergeState GldMergeStateFromName(const char* name);  // 0 for an unknown name
const char* GldMergeStateName(uint32_t state);        // "invalid" past the table

// "1;state name;u32;Guid"; the kept text is rewritten "%u;%s;%u;%s;" (or
// empty for state 0).
struct MergeStateRecord {
    TString<char> text;
    EMergeState state = MERGE_STATE_INVALID;
    uint32_t value = 0;
    Guid id = {};
};
void GldParseMergeState(const char* value, MergeStateRecord* out);

// "1;upgrade id": the id, 0 for none or another version.
uint32_t GldParseUpgradeReference(const char* value);
// "version;Guid": version 0 gives the zero Guid.
Guid GldParseGuidReference(const char* value);

// Six comma-separated signed numbers (any base) stored as first, third,
// second, fourth, fifth, sixth; empty gives all 0.
struct EmblemValue {
    int32_t fields[6] = {};
};
void GldParseEmblem(const char* value, EmblemValue* out);

// "2;Guid;u32 x5": the user, pool type, pool id, resource type, resource id
// and count (defaults 3, 0, 3, 0, 0).
struct EscrowEventRecord {
    Guid user = {};
    uint32_t poolType = 3;
    uint32_t poolId = 0;
    uint32_t resourceType = 3;
    uint32_t resourceId = 0;
    uint32_t count = 0;
};
void GldParseEscrowEvent(const char* value, EscrowEventRecord* out);

// "1;upgrade id;event type;cost;Guid[;sign;items]": the items are kept as
// their text.
struct UpgradeEventRecord {
    uint32_t upgradeId = 0;
    uint32_t eventType = 5;
    int64_t influenceCost = 0;
    Guid user = {};
    int32_t collectiblesSign = 0;
    TString<char> items;
};
void GldParseUpgradeEvent(const char* value, UpgradeEventRecord* out);

// Influence texts: one signed 64-bit decimal; the event list "1;" and
// {kind;amount;value;} entries (kind above 11 skipped); the versioned id list
// "version;kind;a;b;c;" and 24-character Base64 ids each followed by ';'.
bool GldParseInfluenceValue(const char* value, int64_t* out);
struct InfluenceEntry {
    uint32_t kind;
    uint32_t amount;
    int32_t value;
};
void GldParseInfluenceEventList(const char* value, TArray<InfluenceEntry>* out);
struct InfluenceIdList {
    uint32_t version = 0;
    uint32_t kind = 11;
    uint32_t values[3] = {};
    TArray<Guid> ids;
};
void GldParseInfluenceIdList(const char* value, InfluenceIdList* out);

}  // namespace Guild
