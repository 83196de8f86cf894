#pragma once
// One advertised group-finding listing as the client keeps it: the reason it
// recruits for, its members, its world, whether it is open and how many it
// may hold.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"

namespace LfgClient {

constexpr unsigned LFG_GROUP_MAX_SIZE = 5;
// Member ids and relations are only kept for the first four entries.
constexpr unsigned LFG_GROUP_RELATION_ENTRIES = 4;
// "<36-character GUID>;<description>", counted with the terminator.
constexpr unsigned LFG_GUID_CHARS = 36;
constexpr unsigned LFG_ENCODED_DESCRIPTION_MAX_COUNT = 133;

// Group kinds of the portal's groups: a party and a larger squad.
constexpr uint32_t LFG_GROUP_KIND_PARTY = 4;
constexpr uint32_t LFG_GROUP_KIND_SQUAD = 7;
constexpr uint32_t LFG_GROUP_TYPES = 3;

// A reason record of the content (type 206; null: none). A listing reads
// its group type: 0 party (5), 1 large squad (50), 2 squad (10).
using LfgReasonRecord = void;
uint32_t LfgConstGetGroupType(const LfgReasonRecord* reason);

// Relation values of a member id to the local user.
constexpr int LFG_RELATION_EMPTY = 1;
constexpr int LFG_RELATION_SELF = 3;

// What a listing asks of the portal and guild modules. Null hooks answer
// "nothing known" (relation 1, no own group).
struct LfgServices {
    // The relation the group-finding constants compute for a non-empty,
    // non-own member id: 0, 2 or 4, or 1 when nothing is known.
    int (*relationOf)(const Guid& member);
    const Guid* (*localUser)();
    // The local player's group name of that kind; false when there is none
    // (the name may then be null).
    bool (*ownGroupName)(uint32_t kind, const char16_t** name);
    // The world (shard) the player plays on; 0 when none is known.
    uint32_t (*currentWorld)();
};
void LfgSetServices(const LfgServices& services);
// The world the player plays on, by the services (0 without).
uint32_t LfgCurrentWorld();

class CLfgGroupData;
// Sorts the listings into Compare's order (unstable), each listing's
// inputs read once.
void LfgSortListings(const CLfgGroupData** listings, unsigned count);

// The default capacity and group kind of a reason's group type; false (and
// a log line) for a type the constants do not know.
bool LfgGetGroupTypeRule(uint32_t groupType, uint32_t* capacity, uint32_t* kind);

class CLfgGroupData {
public:
    CLfgGroupData() = default;
    virtual ~CLfgGroupData() = default;

    void SetGroupName(const TString<char16_t>& text) { m_groupName = text; }
    const TString<char16_t>& GetGroupName() const { return m_groupName; }
    // Takes the GUID and description from "<GUID>;<description>"; any other
    // text (wrong length, no ';' at 36) changes nothing. A GUID text that
    // does not parse leaves the listing GUID zero.
    void SetEncodedDescription(const TString<char16_t>& text);
    const TString<char16_t>& GetDescription() const { return m_description; }
    void SetListingWord(uint32_t word) { m_listingWord = word; }
    uint32_t GetListingWord() const { return m_listingWord; }
    void SetReason(const LfgReasonRecord* reason) { m_reason = reason; }
    const LfgReasonRecord* GetReason() const { return m_reason; }

    // Index from the server: an index past the listing's size is refused
    // (false, logged) and nothing changes.
    bool SetMember(unsigned index, const Guid& id, uint32_t word, const TString<char16_t>& name);
    uint32_t GetMemberWord(unsigned index) const;
    // Entries 0 to 3; the shared zero GUID for any other index.
    const Guid& GetMemberId(unsigned index) const;
    const TString<char16_t>& GetMemberName(unsigned index) const;
    // Entries 0 to 3; 1 (empty) for any other index.
    int GetMemberRelation(unsigned index) const;
    unsigned CountMembersRelationAtLeast4() const;
    unsigned CountMembersRelation2() const;
    bool HasZeroRelationMember() const;
    // Squad kinds: the stored count; otherwise 1 plus the filled entries
    // from entry 1 on, stopping at the first empty one (entries 1 to 3).
    unsigned GetMemberCount() const;
    bool HasRoom() const;
    bool IsOwnGroup() const;

    // The order of the listings a search shows: the player's own group
    // first, then more friends, more guild mates, more members, a
    // description, the player's world; ties go by a key of the listing's
    // name mixed with the local user, so each player sees a stable order of
    // their own. Negative: this listing first.
    int Compare(const CLfgGroupData& other) const;
    // Compare's inputs of this listing, taken once: keys order as Compare
    // does (lexicographically, smaller first).
    struct SortKey {
        uint32_t words[6];
        bool operator<(const SortKey& other) const;
    };
    SortKey MakeSortKey() const;
    bool After(const CLfgGroupData& other) const { return Compare(other) > 0; }
    bool Same(const CLfgGroupData& other) const { return Compare(other) == 0; }
    bool Different(const CLfgGroupData& other) const { return Compare(other) != 0; }

    void SetWorldId(uint32_t id) { m_worldId = id; }
    uint32_t GetWorldId() const { return m_worldId; }
    void SetFirstTag(const uint8_t (&value)[16]);
    const uint8_t* GetFirstTag() const { return m_firstTag; }
    const Guid& GetListingGuid() const { return m_listingGuid; }
    void SetOpen(uint32_t flag) { m_open = flag; }
    uint32_t IsOpen() const { return m_open; }
    // -1 leaves the value as it is.
    void SetStoredMemberCount(int32_t count);
    int32_t GetStoredMemberCount() const { return m_storedMemberCount; }
    // 0 takes the reason's default; -1 leaves the value as it is.
    void SetCapacity(int32_t capacity);
    int32_t GetCapacity() const { return m_capacity; }
    // The squad leader: the id (second tag, zero without a leader), the
    // name (second text) and the profession.
    void SetSecondTag(const uint8_t (&value)[16]);
    const uint8_t* GetSecondTag() const { return m_secondTag; }
    void SetSecondText(const char16_t* text) { m_secondText = text; }
    const TString<char16_t>& GetSecondText() const { return m_secondText; }
    void SetLeaderProfession(int32_t profession) { m_leaderProfession = profession; }
    int32_t GetLeaderProfession() const { return m_leaderProfession; }

private:
    struct Member {
        Guid id{};
        TString<char16_t> name;
        uint32_t word = 0;  // non-zero: the entry is filled
    };

    TString<char16_t> m_description;
    uint32_t m_listingWord = 0;
    Member m_members[LFG_GROUP_MAX_SIZE];
    uint32_t m_worldId = 0;
    uint8_t m_firstTag[16] = {};
    Guid m_listingGuid{};
    uint32_t m_open = 0;
    TString<char16_t> m_groupName;
    const LfgReasonRecord* m_reason = nullptr;
    int32_t m_storedMemberCount = 0;
    int32_t m_capacity = 0;
    TString<char16_t> m_secondText;
    uint8_t m_secondTag[16] = {};
    int32_t m_leaderProfession = 0;
};

}  // namespace LfgClient
