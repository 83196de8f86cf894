// Listing fields, member counting and the room test.

#include "Vara/Lfg/Cli/LfgCliGroupData.h"

#include <algorithm>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace LfgClient {

namespace {

// Keeps the data of one advertised listing and answers what a search asks of it: its size, whether
// it can take another member, whether it is the player's own and where it sorts. Counts, relations
// and order are worked out on call from the member entries, the reason's group type rule and the
// hooks in s_services, which all listings share. Set the hooks with LfgSetServices first: an unset
// hook yields a neutral answer, not an error. Compare and MakeSortKey rank by the same inputs in
// the same order, so a change to one needs the same change in the other.
constinit LfgServices s_services{};
// Also handed out by reference from GetMemberId, so it has to live as long as the program.
constexpr Guid ZERO_GUID{};
// GetMemberName returns this by reference for a bad index; a local string would dangle.
const TString<char16_t> s_emptyName;

struct GroupTypeRule {
    uint32_t capacity;
    uint32_t kind;
};
// Indexed by group type, so the order of the rows is part of the data: type 1 gives 50 places and
// the squad kind.
constexpr GroupTypeRule GROUP_TYPE_RULES[LFG_GROUP_TYPES] = {
    {5, LFG_GROUP_KIND_PARTY}, {50, LFG_GROUP_KIND_SQUAD}, {10, LFG_GROUP_KIND_SQUAD}};

bool IsZero(const Guid& guid) { return std::memcmp(&guid, &ZERO_GUID, sizeof guid) == 0; }

}  // namespace

// Replaces the whole table: a hook left null in the new one is switched off even if it was set
// before.
void LfgSetServices(const LfgServices& services) { s_services = services; }

uint32_t LfgCurrentWorld() { return s_services.currentWorld ? s_services.currentWorld() : 0; }

// On false neither output is written, so callers must test the result before they use them.
bool LfgGetGroupTypeRule(uint32_t groupType, uint32_t* capacity, uint32_t* kind) {
    // Reasons come from the content files: an unknown type is bad data.
    DATA_CHECK(groupType < LFG_GROUP_TYPES, false, "group-finding reason group type: %u", groupType);
    *capacity = GROUP_TYPE_RULES[groupType].capacity;
    *kind = GROUP_TYPE_RULES[groupType].kind;
    return true;
}

void CLfgGroupData::SetEncodedDescription(const TString<char16_t>& text) {
    const unsigned count = text.Count();
    // The length test runs first so that index 36 is inside the text. A count of 37 still fails,
    // since index 36 is then the terminator; the shortest text taken is 38 (GUID, ';', terminator)
    // with an empty description. The longest is 132, which leaves 94 description characters.
    if (count < LFG_GUID_CHARS + 1 || count >= LFG_ENCODED_DESCRIPTION_MAX_COUNT || text.Str()[LFG_GUID_CHARS] != u';')
        return;
    // The GUID part has no terminator of its own inside the text, so it is copied out and ended
    // before parsing.
    char16_t guidText[LFG_GUID_CHARS + 1];
    std::memcpy(guidText, text.Str(), LFG_GUID_CHARS * sizeof(char16_t));
    guidText[LFG_GUID_CHARS] = 0;
    // A GUID text that does not parse leaves the GUID zero; the description
    // is taken all the same.
    GuidFromStr(guidText, &m_listingGuid);
    // Starts at character 37, just past the ';'.
    m_description.Assign(text.Str(), LFG_GUID_CHARS + 1);
}

// Takes all five entries, though ids and relations are read back for the first four only.
bool CLfgGroupData::SetMember(unsigned index, const Guid& id, uint32_t word, const TString<char16_t>& name) {
    DATA_CHECK(index < LFG_GROUP_MAX_SIZE, false, "group-finding member index: %u", index);
    Member& member = m_members[index];
    member.id = id;
    member.word = word;
    member.name = name;
    return true;
}

uint32_t CLfgGroupData::GetMemberWord(unsigned index) const {
    return index < LFG_GROUP_MAX_SIZE ? m_members[index].word : 0;
}

const Guid& CLfgGroupData::GetMemberId(unsigned index) const {
    return index < LFG_GROUP_RELATION_ENTRIES ? m_members[index].id : ZERO_GUID;
}

const TString<char16_t>& CLfgGroupData::GetMemberName(unsigned index) const {
    ASSERTMSG(index < LFG_GROUP_MAX_SIZE, "index < LFG_GROUP_MAX_SIZE");
    return index < LFG_GROUP_MAX_SIZE ? m_members[index].name : s_emptyName;
}

// The order of the tests matters: an empty entry gives 1 and the local user gives 3 before
// relationOf is asked, so that hook sees neither a zero id nor the player.
int CLfgGroupData::GetMemberRelation(unsigned index) const {
    if (index >= LFG_GROUP_RELATION_ENTRIES)
        return LFG_RELATION_EMPTY;
    const Guid& id = m_members[index].id;
    if (IsZero(id))
        return LFG_RELATION_EMPTY;
    const Guid* self = s_services.localUser ? s_services.localUser() : nullptr;
    if (self && std::memcmp(self, &id, sizeof id) == 0)
        return LFG_RELATION_SELF;
    return s_services.relationOf ? s_services.relationOf(id) : LFG_RELATION_EMPTY;
}

// Empty entries (1) and the player (3) fall below the limit and are not counted.
unsigned CLfgGroupData::CountMembersRelationAtLeast4() const {
    unsigned count = 0;
    for (unsigned i = 0; i < LFG_GROUP_RELATION_ENTRIES; ++i)
        count += GetMemberRelation(i) >= 4;
    return count;
}

unsigned CLfgGroupData::CountMembersRelation2() const {
    unsigned count = 0;
    for (unsigned i = 0; i < LFG_GROUP_RELATION_ENTRIES; ++i)
        count += GetMemberRelation(i) == 2;
    return count;
}

// Unfilled entries have relation 1, so a short group does not trip this; only a filled entry whose
// relation is 0 or less does.
bool CLfgGroupData::HasZeroRelationMember() const {
    for (unsigned i = 0; i < LFG_GROUP_RELATION_ENTRIES; ++i) {
        if (GetMemberRelation(i) <= 0)
            return true;
    }
    return false;
}

unsigned CLfgGroupData::GetMemberCount() const {
    uint32_t capacity = 0;
    uint32_t kind = 0;
    if (m_reason && LfgGetGroupTypeRule(LfgConstGetGroupType(m_reason), &capacity, &kind) && kind == LFG_GROUP_KIND_SQUAD)
        return static_cast<unsigned>(m_storedMemberCount);
    // Entry 0 counts without a look at its word. With words set in entries 1 and 3 but not 2 the
    // loop stops at 2 and the result is 2; the highest possible is 4.
    unsigned count = 1;
    for (unsigned i = 1; i < LFG_GROUP_RELATION_ENTRIES && m_members[i].word; ++i)
        ++count;
    return count;
}

bool CLfgGroupData::HasRoom() const {
    uint32_t capacity = 0;
    uint32_t kind = 0;
    if (!m_reason || !LfgGetGroupTypeRule(LfgConstGetGroupType(m_reason), &capacity, &kind))
        return false;
    // The advertised capacity wins over the rule: type 1 with m_capacity 20 is full at 20 members,
    // and at 50 when m_capacity is 0.
    if (m_capacity)
        capacity = static_cast<uint32_t>(m_capacity);
    return m_open && GetMemberCount() < capacity;
}

// The kind from the reason picks which of the player's groups to compare with, so a listing
// without a valid reason is not recognised as the player's own.
bool CLfgGroupData::IsOwnGroup() const {
    uint32_t capacity = 0;
    uint32_t kind = 0;
    if (!m_reason || !s_services.ownGroupName || !LfgGetGroupTypeRule(LfgConstGetGroupType(m_reason), &capacity, &kind))
        return false;
    const char16_t* name = nullptr;
    if (!s_services.ownGroupName(kind, &name))
        return false;
    // A name never set equals only a null name.
    if (!m_groupName.Count())
        return name == nullptr;
    return name && StrCmp(m_groupName.Str(), name) == 0;
}

int CLfgGroupData::Compare(const CLfgGroupData& other) const {
    // The player's current group: the squad, else the party.
    const char16_t* current = nullptr;
    if (s_services.ownGroupName) {
        const char16_t* name = nullptr;
        if (s_services.ownGroupName(LFG_GROUP_KIND_SQUAD, &name) && name)
            current = name;
        else if (s_services.ownGroupName(LFG_GROUP_KIND_PARTY, &name) && name)
            current = name;
    }
    if (current) {
        if (other.m_groupName.Count() && StrCmp(other.m_groupName.Str(), current) == 0)
            return 1;
        if (m_groupName.Count() && StrCmp(m_groupName.Str(), current) == 0)
            return -1;
    }
    // Negative puts this listing first, so the larger number returns -1.
    const auto more = [](unsigned mine, unsigned theirs) { return mine > theirs ? -1 : mine < theirs ? 1 : 0; };
    if (const int c = more(CountMembersRelationAtLeast4(), other.CountMembersRelationAtLeast4()))
        return c;
    if (const int c = more(CountMembersRelation2(), other.CountMembersRelation2()))
        return c;
    if (const int c = more(GetMemberCount(), other.GetMemberCount()))
        return c;
    const bool described = m_description.Count() && m_description.Str()[0];
    const bool otherDescribed = other.m_description.Count() && other.m_description.Str()[0];
    if (described != otherDescribed)
        return described ? -1 : 1;
    const uint32_t world = LfgCurrentWorld();
    if ((m_worldId == world) != (other.m_worldId == world))
        return m_worldId == world ? -1 : 1;
    // The tie-break: the listing's name hashed, mixed with the local user.
    const Guid* self = s_services.localUser ? s_services.localUser() : nullptr;
    // The same user hash goes into both keys; it changes the order of ties between players but
    // keeps it fixed for one player.
    const uint32_t h = self ? PortalClient::PlGuidKey::Hash(*self) : 0;
    const uint32_t mine = h ^ (m_groupName.Count() ? StrHash(m_groupName.Str()) : 0);
    const uint32_t theirs = h ^ (other.m_groupName.Count() ? StrHash(other.m_groupName.Str()) : 0);
    return mine < theirs ? -1 : mine > theirs ? 1 : 0;
}

CLfgGroupData::SortKey CLfgGroupData::MakeSortKey() const {
    const char16_t* current = nullptr;
    if (s_services.ownGroupName) {
        const char16_t* name = nullptr;
        if (s_services.ownGroupName(LFG_GROUP_KIND_SQUAD, &name) && name)
            current = name;
        else if (s_services.ownGroupName(LFG_GROUP_KIND_PARTY, &name) && name)
            current = name;
    }
    const bool isCurrent = current && m_groupName.Count() && StrCmp(m_groupName.Str(), current) == 0;
    const uint32_t world = s_services.currentWorld ? s_services.currentWorld() : 0;
    const Guid* self = s_services.localUser ? s_services.localUser() : nullptr;
    const uint32_t h = self ? PortalClient::PlGuidKey::Hash(*self) : 0;
    SortKey key;
    key.words[0] = isCurrent ? 0 : 1;
    // Larger counts first.
    key.words[1] = ~CountMembersRelationAtLeast4();
    // The complement turns larger counts into smaller words: 3 gives 0xFFFFFFFC, which sorts
    // before 0xFFFFFFFE for 1.
    key.words[2] = ~CountMembersRelation2();
    key.words[3] = ~GetMemberCount();
    // The description weighs 2 and the world 1, so a described listing of another world (1) still
    // comes before an undescribed one of the player's world (2).
    key.words[4] = (m_description.Count() && m_description.Str()[0] ? 0 : 2) | (m_worldId == world ? 0 : 1);
    key.words[5] = h ^ (m_groupName.Count() ? StrHash(m_groupName.Str()) : 0);
    return key;
}

// Equal keys give false, as std::sort requires of a strict order.
bool CLfgGroupData::SortKey::operator<(const SortKey& other) const {
    for (unsigned i = 0; i < 6; ++i)
        if (words[i] != other.words[i])
            return words[i] < other.words[i];
    return false;
}

void LfgSortListings(const CLfgGroupData** listings, unsigned count) {
    struct Keyed {
        CLfgGroupData::SortKey key;
        const CLfgGroupData* listing;
    };
    // Keys are built once per listing, so the hooks are not called again for each comparison and
    // cannot change their answers in the middle of the sort.
    TArray<Keyed> keyed(count);
    for (unsigned i = 0; i < count; ++i)
        keyed.Add(Keyed{listings[i]->MakeSortKey(), listings[i]});
    std::sort(keyed.Data(), keyed.Data() + keyed.Count(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (unsigned i = 0; i < count; ++i)
        listings[i] = keyed[i].listing;
}

void CLfgGroupData::SetFirstTag(const uint8_t (&value)[16]) { std::memcpy(m_firstTag, value, sizeof m_firstTag); }
void CLfgGroupData::SetSecondTag(const uint8_t (&value)[16]) { std::memcpy(m_secondTag, value, sizeof m_secondTag); }

void CLfgGroupData::SetStoredMemberCount(int32_t count) {
    // A stored -1 would come out of GetMemberCount as 4294967295 members.
    if (count != -1)
        m_storedMemberCount = count;
}

void CLfgGroupData::SetCapacity(int32_t capacity) {
    // A stored -1 would become 4294967295 in HasRoom and make the listing look endless.
    if (capacity != -1)
        m_capacity = capacity;
}

}  // namespace LfgClient
