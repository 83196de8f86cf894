// The guild app data store.
#include "Vara/Guild/GldStore.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Vara/World/Frame/WldContext.h"

namespace Guild {

namespace {


// The order in which DeliverAll hands the types out.
constexpr EAppDataEntryType s_deliverOrder[APP_DATA_ENTRY_TYPES] = {APP_DATA_ENTRY_PLAIN, APP_DATA_ENTRY_INT,
                                                                    APP_DATA_ENTRY_RANGE, APP_DATA_ENTRY_GUID};

}  // namespace

// Stores see thousands of entries per refresh: the key's words are folded
// with two multiplies rather than hashed byte by byte.
uint32_t CAppDataStore::EntryKeyTraits::Hash(const EntryKey& key) {
    // The id is copied into two 64-bit words, as reading it through a cast pointer would break the
    // aliasing and alignment rules.
    uint64_t g[2];
    std::memcpy(g, &key.guid, sizeof g);
    // The three fields do not overlap: key 1, shard 2, first 3 give 0x0001000200000003 before the
    // multiply.
    uint64_t x = (uint64_t{key.key} << 48 | uint64_t{key.shard} << 32 | key.first) * 0x9E3779B97F4A7C15ull;
    x ^= (uint64_t{key.second} ^ g[0] ^ (g[1] * 0xC2B2AE3D27D4EB4Full)) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    const uint32_t hash = static_cast<uint32_t>(x ^ (x >> 32));
    // The result is never 0; a hash that comes out as 0 becomes 1.
    return hash ? hash : 1;
}

uint32_t CAppDataStore::GroupKeyTraits::Hash(const Guid& id) {
    uint64_t g[2];
    std::memcpy(g, &id, sizeof g);
    uint64_t x = g[0] * 0x9E3779B97F4A7C15ull ^ g[1];
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    const uint32_t hash = static_cast<uint32_t>(x ^ (x >> 32));
    return hash ? hash : 1;
}

bool CAppDataStore::GroupKeyTraits::Equal(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compared field by field, since the byte of padding between key and shard has no defined value
// and would spoil a memcmp of the whole struct.
bool CAppDataStore::EntryKeyTraits::Equal(const EntryKey& a, const EntryKey& b) {
    return a.key == b.key && a.shard == b.shard && a.first == b.first && a.second == b.second &&
           std::memcmp(&a.guid, &b.guid, sizeof a.guid) == 0;
}

CAppDataStore::CAppDataStore(GuildClient::IGuildFinder* finder) : m_finder(finder) {}

CAppDataStore::~CAppDataStore() {
    for (auto& entry : m_groups)
        MemDelete(entry.value);
}

// Only hits are remembered, so a group added after a miss is found by the next lookup. The records
// are separate allocations, so the remembered pointer stays good when the dictionary grows;
// RemoveGroup has to drop it.
CAppDataStore::GroupRecord* CAppDataStore::FindRecord(const Guid& groupId) const {
    // Entries come group by group: the last group found is asked first.
    if (m_lastRecord && GroupKeyTraits::Equal(m_lastGroup, groupId))
        return m_lastRecord;
    GroupRecord* const* record = m_groups.Get(groupId);
    if (!record)
        return nullptr;
    m_lastGroup = groupId;
    m_lastRecord = *record;
    return m_lastRecord;
}

bool CAppDataStore::HasGroup(const Guid& groupId) const { return FindRecord(groupId) != nullptr; }

// Matches the shard exactly: an entry stored for shard 0 is not found under another shard. An
// entry that a refresh emptied still exists and gives an empty text, not null. The pointer refers
// to the stored text and lasts only until that changes or the group goes.
const char* CAppDataStore::FindPlainValue(const Guid& groupId, uint8_t key, uint16_t shard) const {
    GroupRecord* record = FindRecord(groupId);
    if (!record)
        return nullptr;
    EntryKey entryKey;
    entryKey.key = key;
    entryKey.shard = shard;
    const Value* value = record->tables[APP_DATA_ENTRY_PLAIN].Get(entryKey);
    return value ? value->text.Str() : nullptr;
}

bool CAppDataStore::StoreEntry(const Guid& groupId, const uint8_t* bytes, uint32_t count) {
    DATA_CHECK(!GuidIsZero(groupId), false, "guild app data for the zero group");
    AppDataEntry entry;
    if (!GldUnpackAppDataEntry(bytes, count, &m_unpackBuffer, &entry))
        return false;
    GroupRecord* record = FindRecord(groupId);
    // The record is made only after the bytes have unpacked, so bad data leaves no empty group
    // behind.
    if (!record)
        record = m_groups.Add(groupId, MemNew<GroupRecord>(WldMemCategory()));
    EntryKey key;
    key.key = entry.key;
    key.shard = entry.shard;
    key.guid = entry.guidIndex;
    key.first = entry.index;
    key.second = entry.second;
    bool existed = false;
    ValueTable& table = record->tables[entry.type];
    Value& value = table.At(table.FindOrAdd(key, &existed)).value;
    if (existed) {
        // Must come before the comparison: an unchanged value returns early, and if it were still
        // stale, EndRefresh would empty it.
        value.stale = false;
        if (value.text == entry.value)
            return true;
    }
    value.text = entry.value;
    // The text is stored whether or not the group has a guild yet; DeliverAll brings it to a guild
    // made later. A new entry is delivered even when its text is empty.
    Deliver(FindGuild(groupId), entry.type, key, value.text.Str());
    return true;
}

GuildClient::IGuildInternal* CAppDataStore::FindGuild(const Guid& groupId) const {
    return m_finder ? m_finder->FindGuildInternal(groupId) : nullptr;
}

// An entry with shard 0 concerns the guild on any shard; one for shard 3 is not passed to a guild
// on shard 5, though it stays in the store.
void CAppDataStore::Deliver(GuildClient::IGuildInternal* guild, EAppDataEntryType type, const EntryKey& key,
                            const char* text) {
    if (!guild || (key.shard && key.shard != guild->GetShardId()))
        return;
    switch (type) {
        case APP_DATA_ENTRY_RANGE:
            guild->OnRangeAppData(key.key, key.first, key.second, text);
            break;
        case APP_DATA_ENTRY_INT:
            guild->OnIndexedAppData(key.key, key.first, text);
            break;
        case APP_DATA_ENTRY_GUID:
            guild->OnGuidAppData(key.key, key.guid, text);
            break;
        case APP_DATA_ENTRY_PLAIN:
        case APP_DATA_ENTRY_TYPES:
            guild->OnAppData(key.key, text);
            break;
    }
}

// A group without a record has nothing to mark, and its refresh flag is not set. Entries first
// stored during the refresh start out not stale.
void CAppDataStore::BeginRefresh(const Guid& groupId) {
    DATA_CHECK_VOID(!GuidIsZero(groupId), "guild app data of the zero group");
    GroupRecord* record = FindRecord(groupId);
    if (!record)
        return;
    record->refreshing = true;
    for (ValueTable& table : record->tables)
        for (auto& entry : table)
            entry.value.stale = true;
}

// Works only after BeginRefresh for the clearing part; the completion goes to the guild in every
// case. Entries not named again keep their place in the table with an empty text.
void CAppDataStore::EndRefresh(const Guid& groupId) {
    GuildClient::IGuildInternal* guild = FindGuild(groupId);
    if (GroupRecord* record = FindRecord(groupId); record && record->refreshing) {
        record->refreshing = false;
        for (unsigned type = 0; type < APP_DATA_ENTRY_TYPES; ++type) {
            for (auto& entry : record->tables[type]) {
                if (!entry.value.stale)
                    continue;
                entry.value.stale = false;
                entry.value.text.Clear();
                // The guild gets references into this copy of the key, not into the table's entry.
                const EntryKey key = entry.key;
                Deliver(guild, static_cast<EAppDataEntryType>(type), key, "");
            }
        }
    }
    if (guild)
        guild->OnAppDataComplete();
}

// Meant for a guild that was made after its data had arrived. Emptied entries are delivered as
// well, and the completion comes even for a group the store does not know.
void CAppDataStore::DeliverAll(GuildClient::IGuildInternal* guild) {
    ASSERTMSG(guild, "guild");
    if (!guild)
        return;
    if (GroupRecord* record = FindRecord(guild->GetGroupId())) {
        for (EAppDataEntryType type : s_deliverOrder) {
            for (auto& entry : record->tables[type]) {
                const EntryKey key = entry.key;
                Deliver(guild, type, key, entry.value.text.Str());
            }
        }
    }
    guild->OnAppDataComplete();
}

void CAppDataStore::RemoveGroup(const Guid& groupId) {
    DATA_CHECK_VOID(!GuidIsZero(groupId), "guild app data of the zero group");
    GroupRecord* record = FindRecord(groupId);
    if (!record)
        return;
    m_groups.Remove(groupId);
    // FindRecord has just remembered this record, so without this the next lookup of the same
    // group would return freed memory.
    if (m_lastRecord == record)
        m_lastRecord = nullptr;
    MemDelete(record);
}

}  // namespace Guild
