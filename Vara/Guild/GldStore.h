#pragma once
// The guild app data store: the latest value of every app data entry of
// every guild group, so that a guild made later still hears all of them and
// entries that a full refresh no longer names are reported emptied. Each new
// or changed value goes to the group's guild, when there is one.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Guild/GldFormat.h"

namespace GuildClient {

// What the store and the guild's own parts reach a guild through.
class IGuildInternal {
public:
    virtual const Guid& GetGroupId() const = 0;
    virtual uint16_t GetShardId() const = 0;
    virtual void OnRangeAppData(uint32_t key, uint32_t first, uint32_t second, const char* value) = 0;
    virtual void OnIndexedAppData(uint32_t key, uint32_t index, const char* value) = 0;
    virtual void OnGuidAppData(uint32_t key, const Guid& index, const char* value) = 0;
    virtual void OnAppData(uint32_t key, const char* value) = 0;
    virtual void OnAppDataComplete() = 0;

protected:
    ~IGuildInternal() = default;
};

// The store's way to the guild of a group (null while there is none).
class IGuildFinder {
public:
    virtual IGuildInternal* FindGuildInternal(const Guid& groupId) = 0;

protected:
    ~IGuildFinder() = default;
};

}  // namespace GuildClient

namespace Guild {

class CAppDataStore {
public:
    explicit CAppDataStore(GuildClient::IGuildFinder* finder);
    ~CAppDataStore();
    CAppDataStore(const CAppDataStore&) = delete;
    CAppDataStore& operator=(const CAppDataStore&) = delete;

    // Packed entry bytes of the group: stored, and delivered when new or
    // changed. False (with a data-check line) for bytes that do not unpack.
    bool StoreEntry(const Guid& groupId, const uint8_t* bytes, uint32_t count);
    // A full refresh of the group's app data begins: every value it holds is
    // stale until named again. Each group has its own refresh.
    void BeginRefresh(const Guid& groupId);
    // The refresh ends: stale values are emptied and delivered; the guild is
    // told its app data is complete either way.
    void EndRefresh(const Guid& groupId);
    // Every entry of the guild's group (types 1, 2, 3, then 0), then the
    // completion.
    void DeliverAll(GuildClient::IGuildInternal* guild);
    void RemoveGroup(const Guid& groupId);

    bool HasGroup(const Guid& groupId) const;
    // The value of a plain entry, null when the store has none.
    const char* FindPlainValue(const Guid& groupId, uint8_t key, uint16_t shard) const;

    struct EntryKey {
        uint8_t key = 0;
        uint16_t shard = 0;
        Guid guid = {};
        uint32_t first = 0;
        uint32_t second = 0;
    };
    struct EntryKeyTraits {
        static uint32_t Hash(const EntryKey& key);
        static bool Equal(const EntryKey& a, const EntryKey& b);
    };
    struct GroupKeyTraits {
        static uint32_t Hash(const Guid& id);
        static bool Equal(const Guid& a, const Guid& b);
    };
    struct Value {
        bool stale = false;
        TString<char> text;
    };
    using ValueTable = TDictionary<EntryKey, Value, EntryKeyTraits>;
    struct GroupRecord {
        ValueTable tables[APP_DATA_ENTRY_TYPES];
        bool refreshing = false;
    };

private:
    GroupRecord* FindRecord(const Guid& groupId) const;
    GuildClient::IGuildInternal* FindGuild(const Guid& groupId) const;
    void Deliver(GuildClient::IGuildInternal* guild, EAppDataEntryType type, const EntryKey& key, const char* text);

    GuildClient::IGuildFinder* m_finder;
    TDictionary<Guid, GroupRecord*, GroupKeyTraits> m_groups{8};
    mutable Guid m_lastGroup = {};
    mutable GroupRecord* m_lastRecord = nullptr;
    TArray<uint8_t> m_unpackBuffer;
};

}  // namespace Guild
