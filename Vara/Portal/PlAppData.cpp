// App-data key sets, the user app-data packer and the watch counters.
#include "Vara/Portal/PlAppData.h"

#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"

// ---- Key sets ----

namespace {

// Holds the app-data key definitions per channel and group type, packs a user's app-data element,
// and counts watch bits for several holders. PlAppDataStartup fills the key sets and then checks
// the user table, so it must run before code that looks keys up. The packer is driven by
// s_userAppData: FindEntry picks a row, ConvertValue parses the text into a PlUserAppData, and the
// finished record goes through s_userAppDataDef into the caller's buffer. The key sets share one
// flat array, in which each enumerator below is the first slot of a block and users have a single
// slot at the end.
enum : unsigned {
    KEY_SET_CHANNEL = 0,
    KEY_SET_CHANNEL_MEMBER = KEY_SET_CHANNEL + PORTAL_CHANNEL_TYPES,
    KEY_SET_GROUP = KEY_SET_CHANNEL_MEMBER + PORTAL_CHANNEL_TYPES,
    KEY_SET_GROUP_MEMBER = KEY_SET_GROUP + PORTAL_GROUP_TYPES,
    KEY_SET_USER = KEY_SET_GROUP_MEMBER + PORTAL_GROUP_TYPES,
    KEY_SETS,
};
// Two blocks of channel types, two of group types and the user slot: 2 * 13 + 1 = 27. A new
// channel or group type therefore adds two slots, and this number has to follow.
static_assert(KEY_SETS == 27);

// Built on first use, on the client context thread.
CRadKeyDefs* KeySets() {
    // A local static is constructed on the first call, so the sets exist for their first caller
    // whatever order the program's globals are initialised in.
    static CRadKeyDefs s_keySets[KEY_SETS];
    return s_keySets;
}

// The slot is base plus type. Where the assert lets execution go on, a type out of range falls
// back to slot 0 of the same block, so the index cannot run into the next block or past the array.
CRadKeyDefs* ChannelSet(unsigned base, uint32_t channelType) {
    ASSERT(channelType < PORTAL_CHANNEL_TYPES);
    return &KeySets()[base + (channelType < PORTAL_CHANNEL_TYPES ? channelType : 0)];
}

// Works as ChannelSet does, but for the two group blocks; base must be KEY_SET_GROUP or
// KEY_SET_GROUP_MEMBER.
CRadKeyDefs* GroupSet(unsigned base, uint32_t groupType) {
    ASSERT(groupType < PORTAL_GROUP_TYPES);
    return &KeySets()[base + (groupType < PORTAL_GROUP_TYPES ? groupType : 0)];
}

}  // namespace

// This and the three other adders pass the keys on to Build of the one set that the matching
// getter returns, so a pointer obtained before the call sees the result.
void PlIntAddChannelKeys(uint32_t channelType, const RadKeyDef* keys, unsigned count) {
    ChannelSet(KEY_SET_CHANNEL, channelType)->Build(keys, count);
}
const CRadKeyDefs* PlIntGetChannelKeys(uint32_t channelType) { return ChannelSet(KEY_SET_CHANNEL, channelType); }
void PlIntAddChannelMemberKeys(uint32_t channelType, const RadKeyDef* keys, unsigned count) {
    ChannelSet(KEY_SET_CHANNEL_MEMBER, channelType)->Build(keys, count);
}
const CRadKeyDefs* PlIntGetChannelMemberKeys(uint32_t channelType) {
    return ChannelSet(KEY_SET_CHANNEL_MEMBER, channelType);
}
void PlIntAddGroupKeys(uint32_t groupType, const RadKeyDef* keys, unsigned count) {
    GroupSet(KEY_SET_GROUP, groupType)->Build(keys, count);
}
const CRadKeyDefs* PlIntGetGroupKeys(uint32_t groupType) { return GroupSet(KEY_SET_GROUP, groupType); }
void PlIntAddGroupMemberKeys(uint32_t groupType, const RadKeyDef* keys, unsigned count) {
    GroupSet(KEY_SET_GROUP_MEMBER, groupType)->Build(keys, count);
}
const CRadKeyDefs* PlIntGetGroupMemberKeys(uint32_t groupType) { return GroupSet(KEY_SET_GROUP_MEMBER, groupType); }
// Nothing in PlAppDataStartup adds keys to this set.
const CRadKeyDefs* PlIntGetUserKeys() { return &KeySets()[KEY_SET_USER]; }

void PlAppDataStartup() {
    // Later calls return at once, so the sets are not built from the same tables twice. The flag
    // has no lock, which ties the call to a single thread.
    static bool s_started = false;
    if (s_started)
        return;
    s_started = true;
    // Each pair gives a key's number and its name, and the order within a table is free. The
    // counts in the calls below are written by hand and must change together with these tables.
    static constexpr RadKeyDef s_game[] = {{0, "VaraType"}};
    static constexpr RadKeyDef s_match[] = {{0, "Id"},    {6, "Type"}, {7, "Owner"}, {1, "Build"},
                                            {2, "State"}, {3, "Vote"}, {4, "Map"},   {5, "Session"}};
    static constexpr RadKeyDef s_party[] = {{100, "CrCnt"}, {101, "MxCnt"}, {102, "Dscpt"}, {103, "Lng"}, {104, "Ldr"}};
    static constexpr RadKeyDef s_roster[] = {{0, "Tolm"}, {1, "Build"}, {2, "Creator"}, {3, "Id"},   {4, "Mode"},
                                             {5, "Party"}, {6, "Vote"},  {7, "State"},   {8, "Team"}, {9, "Type"}};
    static constexpr RadKeyDef s_squad2[] = {{0, "LockedGroups"}};
    static constexpr RadKeyDef s_squad2Member[] = {{1, "Ready"}, {0, "Subgroup"}, {2, "Leech"}};
    static constexpr RadKeyDef s_guild[] = {{1001, "TeamType"}, {1002, "TeamName"}, {1003, "TeamState"},
                                            {1004, "_TeamTransaction"}, {2002, "TeamFMS"}, {0, "build_id"}};
    static constexpr RadKeyDef s_guildMember[] = {{1001, "TeamRole"}};
    PlIntAddChannelKeys(PORTAL_CHANNEL_TYPE_VARA, s_game, 1);
    PlIntAddChannelKeys(PORTAL_CHANNEL_TYPE_MATCH, s_match, 8);
    // Parties, squads and SQUAD2 share the same five keys. SQUAD2 then gets a second call of its
    // own for s_squad2.
    for (uint32_t type : {PORTAL_CHANNEL_TYPE_PARTY, PORTAL_CHANNEL_TYPE_SQUAD, PORTAL_CHANNEL_TYPE_SQUAD2})
        PlIntAddChannelKeys(type, s_party, 5);
    PlIntAddChannelKeys(PORTAL_CHANNEL_TYPE_ROSTER, s_roster, 10);
    PlIntAddChannelKeys(PORTAL_CHANNEL_TYPE_SQUAD2, s_squad2, 1);
    PlIntAddChannelMemberKeys(PORTAL_CHANNEL_TYPE_SQUAD2, s_squad2Member, 3);
    PlIntAddGroupKeys(PORTAL_GROUP_TYPE_GUILD, s_guild, 6);
    PlIntAddGroupMemberKeys(PORTAL_GROUP_TYPE_GUILD, s_guildMember, 1);
    // Checks the constant table once at start-up, so an entry that makes it too large is reported
    // before a user's data is packed.
    PlPackCheckDefinition();
}

// ---- User app data ----

namespace {

// Selects both the parsing in ConvertValue and the length estimate in PlPackCheckDefinition. A new
// type needs a case in each switch, or it ends in their error reports.
enum FieldType : uint32_t {
    FIELD_U8 = 0,
    FIELD_FLAG = 1,
    FIELD_I32 = 2,
    FIELD_I32_PAIR = 3,
    FIELD_GUID = 4,
    FIELD_WIDE = 5,
    FIELD_U16 = 6,
};

// One row per known key: how to parse its text, where the result goes and which change bit reports
// it.
struct AppDataEntry {
    const char* key;
    uint32_t fieldType;
    uint32_t offset;  // in PlUserAppData
    uint32_t changeBit;
    // The meaning depends on fieldType. For numbers it is the value whose digits the size check
    // counts, while parsing is bounded by the integer type instead; for FIELD_WIDE it is the
    // buffer size in characters; for FIELD_FLAG it is the bit in flagValues. GUID rows leave it 0.
    uint32_t parameter;
};

// The four flag rows share change bit 0x4 because they all land in flagValues; flagsPresent then
// tells which of them was read. The other rows have a bit each. The row order does not matter,
// since rows are found by key and written by offset.
constexpr AppDataEntry s_userAppData[] = {
    {"x_B", FIELD_I32, offsetof(PlUserAppData, xB), 0x2000, 0x40000000},
    {"x_IE", FIELD_U16, offsetof(PlUserAppData, xIE), 0x40, 9999},
    {"_IM", FIELD_U16, offsetof(PlUserAppData, iM), 0x100, 9999},
    {"_IG", FIELD_GUID, offsetof(PlUserAppData, iG), 0x80, 0},
    {"x_IGG", FIELD_GUID, offsetof(PlUserAppData, xIGG), 0x4000, 0},
    {"x_IS", FIELD_U16, offsetof(PlUserAppData, xIS), 0x200, 999},
    {"x_ISD", FIELD_U8, offsetof(PlUserAppData, xISD), 0x8000, 99},
    {"x_TRN", FIELD_GUID, offsetof(PlUserAppData, xTRN), 0x800, 0},
    {"x_GG", FIELD_WIDE, offsetof(PlUserAppData, xGG), 0x1, 25},
    {"x_CS", FIELD_WIDE, offsetof(PlUserAppData, xCS), 0x2, 47},
    {"GM", FIELD_FLAG, offsetof(PlUserAppData, flagValues), 0x4, PL_USER_FLAG_GM},
    {"x_M", FIELD_U16, offsetof(PlUserAppData, xM), 0x8, 9999},
    {"x_S", FIELD_I32, offsetof(PlUserAppData, xS), 0x20, 0xFFFFFFFF},
    {"x_P", FIELD_I32_PAIR, offsetof(PlUserAppData, xP), 0x10, 9999990},
    {"LFG", FIELD_FLAG, offsetof(PlUserAppData, flagValues), 0x4, PL_USER_FLAG_LFG},
    {"HS", FIELD_I32_PAIR, offsetof(PlUserAppData, hs), 0x1000, 99999},
    {"FGU", FIELD_FLAG, offsetof(PlUserAppData, flagValues), 0x4, PL_USER_FLAG_FGU},
    {"Silenced", FIELD_FLAG, offsetof(PlUserAppData, flagValues), 0x4, PL_USER_FLAG_SILENCED},
};
constexpr unsigned USER_APP_DATA_ENTRIES = sizeof s_userAppData / sizeof s_userAppData[0];
static_assert(USER_APP_DATA_ENTRIES == 18);

// Describes one element of otherKeys. The limit of 128 goes with the length test in
// PlPackUserAppData.
constinit MsgFieldDef s_otherKeyDef[] = {MsgField(MP_CSTRING, 128), MsgEnd()};
// The fields must follow the member order of PlUserAppData, not the order of the table above,
// because the packer walks the record by this list. The string limits of 25 and 48 are no smaller
// than the 25 and 47 characters that ConvertValue allocates.
constinit MsgFieldDef s_userAppDataDef[] = {
    MsgId(0xFFFFFFFF),
    MsgField(MP_DWORD_PACKED),  // change bits
    MsgField(MP_DWORD_PACKED),  // x_B
    MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),  // HS
    MsgField(MP_WORD),     // x_IE
    MsgField(MP_BYTE16),   // _IG
    MsgField(MP_BYTE16),   // x_IGG
    MsgField(MP_WORD),     // _IM
    MsgField(MP_WORD),     // x_IS
    MsgField(MP_BYTE),     // x_ISD
    MsgField(MP_BYTE16),   // x_TRN
    MsgField(MP_STRING, 25),  // x_GG
    MsgField(MP_STRING, 48),  // x_CS
    MsgField(MP_WORD),     // x_M
    MsgField(MP_DWORD_PACKED),  // x_S
    MsgField(MP_DWORD_PACKED), MsgField(MP_DWORD_PACKED),  // x_P
    MsgField(MP_BYTE),     // flag values
    MsgField(MP_BYTE),     // flags present
    MsgField(MP_ARRAY_VAR_SMALL, 255, s_otherKeyDef),
    MsgEnd(),
};

// The largest count that the uint8_t otherKeyCount can hold, and the limit of the array in
// s_userAppDataDef.
constexpr unsigned OTHER_KEYS_MAX = 255;
// The texts of one record must fit the portal's app-data allocation.
constexpr unsigned APP_DATA_ALLOCATION_BYTES = 512;

// A whole-text decimal within [low, high].
bool ParseDecimal(const char* text, int64_t low, int64_t high, int64_t* out) {
    if (!*text)
        return false;
    const char* end = nullptr;
    const int64_t value = StrToInt64(text, &end, 10);
    // Refuses text without digits, trailing characters and values out of range: "12x" stops at the
    // x, and 70000 fails against a high of 65535. *out is written only on success.
    if (end == text || *end || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// Copies bytes because the record is packed to 1 byte and its fields can be misaligned; xGG, for
// instance, starts at offset 73. T decides how many bytes are written, so it must be exactly the
// field's type, which is why the callers cast.
template <class T>
void Store(PlUserAppData* record, uint32_t offset, T value) {
    std::memcpy(reinterpret_cast<uint8_t*>(record) + offset, &value, sizeof value);
}

// Returns false without having touched the record, and the caller then leaves the change bit
// unset. Empty text fails for the number types but converts for GUIDs, wide texts and flags, where
// it means a zero id, an empty text and a cleared flag.
bool ConvertValue(const AppDataEntry& entry, const char* text, PlUserAppData* record, CTempHeap* tempHeap) {
    int64_t value = 0;
    switch (entry.fieldType) {
        case FIELD_U8:
            if (!ParseDecimal(text, 0, 255, &value))
                return false;
            Store(record, entry.offset, static_cast<uint8_t>(value));
            return true;
        case FIELD_U16:
            if (!ParseDecimal(text, 0, 65535, &value))
                return false;
            Store(record, entry.offset, static_cast<uint16_t>(value));
            return true;
        case FIELD_I32:
            if (!ParseDecimal(text, INT32_MIN, INT32_MAX, &value))
                return false;
            Store(record, entry.offset, static_cast<int32_t>(value));
            return true;
        case FIELD_I32_PAIR: {
            const char* comma = StrChr(text, ',');
            if (!comma)
                return false;
            char first[24];
            const unsigned firstChars = static_cast<unsigned>(comma - text);
            // Leaves one place in the buffer for the terminator, so at most 23 characters may
            // precede the comma.
            if (firstChars >= sizeof first)
                return false;
            StrCopy(first, text, firstChars + 1);
            int64_t second = 0;
            // Both halves must parse completely before either is stored. "12,34" gives 12 and 34,
            // while "1,2,3" fails because its second half is "2,3".
            if (!ParseDecimal(first, INT32_MIN, INT32_MAX, &value) ||
                !ParseDecimal(comma + 1, INT32_MIN, INT32_MAX, &second))
                return false;
            const int32_t pair[2] = {static_cast<int32_t>(value), static_cast<int32_t>(second)};
            std::memcpy(reinterpret_cast<uint8_t*>(record) + entry.offset, pair, sizeof pair);
            return true;
        }
        case FIELD_GUID: {
            Guid id = {};
            if (*text && !GuidFromStr(text, &id))
                return false;
            Store(record, entry.offset, id);
            return true;
        }
        case FIELD_WIDE: {
            ASSERTMSG(entry.parameter, "entry->parameter");
            // The record keeps only the pointer, so the heap must not be reset before the record
            // has been packed.
            auto* wide = static_cast<char16_t*>(tempHeap->Alloc(entry.parameter * sizeof(char16_t)));
            StrConvertUtf8ToWide(wide, text, entry.parameter);
            Store(record, entry.offset, static_cast<const char16_t*>(wide));
            return true;
        }
        case FIELD_FLAG:
            ASSERTMSG(entry.parameter, "entry->parameter");
            ASSERTMSG(entry.parameter < 255, "entry->parameter < MAX_BYTE");
            // Presence of text is what counts, so even "0" sets the flag.
            if (*text)
                record->flagValues = static_cast<uint8_t>(record->flagValues | entry.parameter);
            else
                record->flagValues = static_cast<uint8_t>(record->flagValues & ~entry.parameter);
            // Marked for set and cleared flags alike, so a reader can tell a cleared flag from one
            // that was not mentioned. With LFG "1" and GM empty, flagValues is 0x1 and
            // flagsPresent is 0x5.
            record->flagsPresent = static_cast<uint8_t>(record->flagsPresent | entry.parameter);
            return true;
        default:
            ErrorAssertFailed("No valid case for switch variable 'entry->fieldType'", __FILE__, __LINE__);
            return false;
    }
}

const AppDataEntry* FindEntry(const char* name) {
    for (const AppDataEntry& entry : s_userAppData) {
        if (StrCmp(entry.key, name) == 0)
            return &entry;
    }
    return nullptr;
}

// Zero counts as one digit; 9999 gives 4 and 0x40000000, which is 1073741824, gives 10.
unsigned DecimalDigits(uint32_t value) {
    unsigned digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

// Hands out the definition itself, so packed bytes can be read back with the same layout.
MsgFieldDef* PlUserAppDataDef() { return s_userAppDataDef; }

// Walks the children once, sorting them into table fields and names of other keys, and packs at
// the end. Until then the record only points at the XML's names and at texts in tempHeap, so both
// must outlive the loop. When a key repeats, the last text that converts wins.
void PlPackUserAppData(uint32_t changeId, const IXmlNode* appData, TArray<uint8_t>* msgBuffer, CTempHeap* tempHeap,
                       const uint8_t** outBytes, uint32_t* outCount) {
    ASSERTMSG(!changeId, "!changeId");
    ASSERTMSG(appData, "xappData");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(tempHeap, "tempHeap");
    PlUserAppData record = {};
    // A body without these keys then packs empty texts instead of null pointers.
    record.xGG = u"";
    record.xCS = u"";
    const char* otherKeys[OTHER_KEYS_MAX];
    unsigned otherCount = 0;
    for (const IXmlNode* child = appData->FindChild(nullptr); child; child = child->NextSibling(nullptr)) {
        // An entry without a scope is kept; one whose scope is not a known namespace is skipped
        // entirely.
        const char* scope = child->AttributeValue("scope");
        if (scope && !PlUtilIsKnownNamespace(scope))
            continue;
        const char* name = child->Name();
        const char* text = child->Value();
        const AppDataEntry* entry = FindEntry(name);
        // A zero GUID counts as an entry the table does not know.
        if (entry && entry->fieldType == FIELD_GUID && *text) {
            Guid id = {};
            // Only text that parses to a zero id is moved to the other keys. Unparseable text
            // stays with its row and fails in ConvertValue, and empty text stores a zero id with
            // its change bit.
            if (GuidFromStr(text, &id) && GuidIsZero(id))
                entry = nullptr;
        }
        if (entry) {
            // A known key whose text does not convert leaves no trace: no change bit, and no place
            // among the other keys either.
            if (ConvertValue(*entry, text, &record, tempHeap))
                record.changeBits |= entry->changeBit;
            continue;
        }
        // Names longer than the record allows are dropped rather than failing the record.
        if (*text && otherCount < OTHER_KEYS_MAX && StrLen(name) < 128)
            otherKeys[otherCount++] = name;
    }
    // The cast cannot lose anything, since the loop stops collecting at 255.
    record.otherKeyCount = static_cast<uint8_t>(otherCount);
    record.otherKeys = otherKeys;
    *outBytes = MsgPackToBuffer(msgBuffer, s_userAppDataDef, sizeof record, &record, outCount);
}

void PlPackCheckDefinition() {
    unsigned total = 5;
    for (const AppDataEntry& entry : s_userAppData) {
        unsigned valueLength = 0;
        switch (entry.fieldType) {
            case FIELD_U8:
            case FIELD_I32:
            case FIELD_U16: valueLength = DecimalDigits(entry.parameter); break;
            case FIELD_I32_PAIR: valueLength = 2 * DecimalDigits(entry.parameter); break;
            case FIELD_GUID: valueLength = 36; break;
            case FIELD_FLAG:
            case FIELD_WIDE: valueLength = entry.parameter; break;
            default: ErrorAssertFailed("No valid case for switch variable 'entry->fieldType'", __FILE__, __LINE__);
        }
        // Key, 3 characters and the longest value: x_IE costs 4 + 3 + 4 = 11. With the starting 5,
        // the present table comes to 382.
        total += StrLen(entry.key) + 3 + valueLength;
    }
    // The total must stay below the allocation, so 511 is the most that passes and 129 characters
    // are still free.
    if (total >= APP_DATA_ALLOCATION_BYTES)
        ErrorAssertFailed("AppData definition maximum exceeds current AppData allocation.", __FILE__, __LINE__);
}

// ---- Watch counters ----

void PlWatch::Add(uint32_t flags) {
    // Zero or a bit above 9 is a caller's mistake. Where the asserts let it through, the loop
    // simply ignores such bits.
    ASSERTMSG(flags != 0, "flags.Get() != 0");
    ASSERTMSG(flags < (1u << MAX_BIT), "MathHighBitPos(flags.Get()) < MAX_BIT");
    for (unsigned bit = 0; bit < MAX_BIT; ++bit) {
        // Each set bit counts separately. After Add(0x5) twice and Remove(0x4) once, bit 0 stands
        // at 2 and bit 2 at 1, so GetFlags still gives 0x5.
        if (flags & (1u << bit))
            ++m_counts[bit];
    }
}

void PlWatch::Remove(uint32_t flags) {
    ASSERTMSG(flags != 0, "flags.Get() != 0");
    ASSERTMSG(flags < (1u << MAX_BIT), "MathHighBitPos(flags.Get()) < MAX_BIT");
    for (unsigned bit = 0; bit < MAX_BIT; ++bit) {
        // The test for zero keeps the unsigned counter from wrapping to its maximum, which would
        // make the bit look watched.
        if ((flags & (1u << bit)) && m_counts[bit])
            --m_counts[bit];
    }
}

// Derived from the counters on each call, so a change is seen by comparing the result before and
// after Add or Remove.
uint32_t PlWatch::GetFlags() const {
    uint32_t flags = 0;
    for (unsigned bit = 0; bit < MAX_BIT; ++bit) {
        if (m_counts[bit])
            flags |= 1u << bit;
    }
    return flags;
}

// Drops the counts of every holder at once. A holder from before must not call Remove later, as
// that would take away a count added since.
void PlWatch::Clear() {
    for (uint32_t& count : m_counts)
        count = 0;
}
