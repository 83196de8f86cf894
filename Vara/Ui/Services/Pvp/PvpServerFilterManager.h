#pragma once
// The PvP game browser's saved lists: search filters for custom servers (at
// most 25), favourite servers (at most 255) and the servers played last (at
// most 25, oldest first), kept in the machine's "pvpl" chunk. Listeners hear
// every change. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Tournament/TournCliContext.h"

struct PrefPackPvpFilter;

namespace Ui {

constexpr unsigned PVP_SERVER_FILTER_MAX = 25;
constexpr unsigned PVP_SERVER_FAVORITES_MAX = 255;
constexpr unsigned PVP_RECENTLY_PLAYED_MAX = 25;
constexpr unsigned PVP_FILTER_NAME_CHARS = 16;

// A range of a filter: both ends fit the field's width (4, 8 or 16 bits).
struct PvpRange {
    uint32_t min, max;
};

// A saved search filter. Flag masks use the server's flag bits 0x1, 0x2,
// 0x10, 0x20 and 0x80; other bits are not saved.
class CPvpServerFilter {
public:
    char16_t name[PVP_FILTER_NAME_CHARS + 1] = {};
    uint32_t flagsDisallowed = 0;
    uint32_t flagsRequired = 0;
    TArray<uint32_t> mapsDisallowed;
    TArray<uint32_t> mapsRequired;
    PvpRange minPlayers = {};      // 0 to 15
    PvpRange reservedSlots = {};   // 0 to 255
    PvpRange respawnTime = {};     // 0 to 255
    uint32_t isDefault = 0;        // made from the defaults; not saved
    PvpRange scoreLimit = {};      // 0 to 65535
    PvpRange teamSize = {};        // 0 to 15
    PvpRange timeLimit = {};       // 0 to 255
};

class IPvpServerFilterManagerNotify {
public:
    virtual void FavoriteChanged(const Guid& serverId, uint32_t added) { (void)serverId, (void)added; }
    virtual void FilterAdded(CPvpServerFilter* filter) { (void)filter; }
    virtual void FilterRemoved(CPvpServerFilter* filter) { (void)filter; }
    virtual void FilterChanged(CPvpServerFilter* filter) { (void)filter; }

protected:
    ~IPvpServerFilterManagerNotify() = default;
};

// The server flag bits a filter saves, and back.
uint32_t PvpFilterPackFlags(uint32_t serverFlags);
uint32_t PvpFilterUnpackFlags(uint32_t storedFlags);
// A range in a field of lowBits bits per end (4, 8 or 16).
uint32_t PvpFilterPackRange(PvpRange range, unsigned lowBits);
PvpRange PvpFilterUnpackRange(uint32_t packed, unsigned lowBits);

class CPvpServerFilterManager final : private IPrefNotify, private TournamentClient::ITournamentContextNotify {
public:
    CPvpServerFilterManager() = default;
    ~CPvpServerFilterManager();
    CPvpServerFilterManager(const CPvpServerFilterManager&) = delete;
    CPvpServerFilterManager& operator=(const CPvpServerFilterManager&) = delete;

    // With the UI context: listens to the preferences.
    void StartUp();
    void ShutDown();
    // With the interface: listens to the thread's tournament context, which
    // answers the server look-ups below.
    void AttachTournament();
    void DetachTournament();
    // As the interface enters the world: the custom server the PvP game runs
    // on, when it runs on one, becomes the newest played server.
    void RecordPlayedServer();
    void RecordPlayedServer(const Guid& serverId);

    void RemoveFavorite(const Guid& serverId);
    void RemoveFilter(CPvpServerFilter* filter);
    // Iterators: each call answers the next element (null at the end) and
    // advances *enumIndex, which starts at 0. The played servers come newest
    // first.
    const Guid* EnumFavorites(unsigned* enumIndex) const;
    const Guid* EnumRecentlyPlayed(unsigned* enumIndex) const;
    CPvpServerFilter* EnumFilters(unsigned* enumIndex) const;
    bool IsFavorite(const Guid& serverId) const;
    void AddFavorite(const Guid& serverId);
    // Look the favourites or the played servers up with the tournament
    // context; its answer drops the listed servers it does not know. The
    // search's id (kept until an answer comes), 0 when none went.
    uint32_t RequestFavoritesInfo();
    uint32_t RequestRecentlyPlayedInfo();
    uint32_t GetFavoritesRequest() const { return m_favoritesRequest; }
    uint32_t GetRecentlyPlayedRequest() const { return m_recentlyPlayedRequest; }
    // A new filter from the tournament context's default settings, or null
    // with 25 filters.
    CPvpServerFilter* AddFilter();
    // The PvP panels' edits of a held filter: the settings (every field but
    // the name) or the name (at most PVP_FILTER_NAME_CHARS - 1 characters;
    // null names none). Each call asks for a save of the machine's
    // preferences and tells the listeners, also when nothing changed.
    void SetFilterSettings(CPvpServerFilter* filter, const CPvpServerFilter& settings);
    void SetFilterName(CPvpServerFilter* filter, const char16_t* name);
    void AddNotify(IPvpServerFilterManagerNotify* notify);
    void RemoveNotify(IPvpServerFilterManagerNotify* notify) { m_notify.Remove(notify); }

    // The local chunk, as the preferences context asks for it.
    void ImportPrefs(EPrefLocation location, IPackFile* pack);
    void ExportPrefs(EPrefLocation location, IPackFile* writer, CTempHeap* heap);

private:
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override { ImportPrefs(location, pack); }
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override {
        ExportPrefs(location, writer, heap);
    }
    void OnPrefCharacterData(const void*, uint32_t) override {}
    void CatalogSearchEnded(uint32_t transaction) override;
    void ContextDestroying() override;

    int FindFavorite(const Guid& serverId) const;
    void RemoveAllFilters();
    CPvpServerFilter* AppendFilter();
    void FilterEdited(CPvpServerFilter* filter);
    uint32_t RequestInfo(const TArray<Guid>& ids);

    TTagList<IPvpServerFilterManagerNotify> m_notify;
    TArray<Guid> m_favorites;
    TArray<CPvpServerFilter*> m_filters;
    TArray<Guid> m_recentlyPlayed;
    bool m_listening = false;
    TournamentClient::CContext* m_tournament = nullptr;
    uint32_t m_favoritesRequest = 0;
    uint32_t m_recentlyPlayedRequest = 0;
};

CPvpServerFilterManager* PvpServerFilterManagerGet();

}  // namespace Ui
