// The PvP browser's filters, favourites and played servers, and their chunk.

#include "Vara/Ui/Services/Pvp/PvpServerFilterManager.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/World/Pvp/PvpCliTeam.h"

namespace Ui {
namespace {

// Server flag bits and the bits they are saved as.
constexpr uint32_t FLAG_PAIRS[][2] = {{0x1, 0x1}, {0x2, 0x2}, {0x80, 0x4}, {0x10, 0x8}, {0x20, 0x10}};

// The single instance, which PvpServerFilterManagerGet hands out by address, so callers get no
// null. It owns its filters; listeners and panels only borrow pointers to them.
CPvpServerFilterManager s_filters;

// Ids are equal when all their bytes are. IsZero builds on this by comparing with a
// value-initialised Guid, which stands for "no server" in this code.
bool SameId(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool IsZero(const Guid& id) { return SameId(id, Guid{}); }

// The chunk's records are packed and its arrays may sit at any address:
// their bytes are copied, never read in place.
Guid IdOf(const void* words) {
    Guid id;
    std::memcpy(&id, words, sizeof id);
    return id;
}

void CopyMaps(TArray<uint32_t>* to, uint32_t count, const void* from) {
    // Cleared before the test, so a null array or a zero count leaves an empty list and not the
    // old one.
    to->Clear();
    if (!from || !count)
        return;
    to->SetCount(count);
    std::memcpy(to->Data(), from, count * sizeof(uint32_t));
}

// At most the field's characters of a stored name, read unit by unit.
void CopyName(char16_t (&to)[PVP_FILTER_NAME_CHARS + 1], const char16_t* from) {
    unsigned i = 0;
    // Stops at the stored terminator or after 16 units, whichever comes first, so a name without a
    // terminator is not read past the field. A null name skips the loop and comes out empty.
    for (; from && i < PVP_FILTER_NAME_CHARS; ++i) {
        char16_t unit;
        // Copied because the stored name may sit at an odd address, where reading a char16_t
        // directly is not allowed.
        std::memcpy(&unit, reinterpret_cast<const uint8_t*>(from) + i * sizeof unit, sizeof unit);
        if (!unit)
            break;
        to[i] = unit;
    }
    // The index is at most 16 here and the array has 17 elements, so the terminator has a place
    // even after a full-length name.
    to[i] = 0;
}

// Copies a map list to the temp heap for the export. An empty list gives null, which CopyMaps
// reads back as empty.
uint32_t* HeapMaps(CTempHeap* heap, const TArray<uint32_t>& maps) {
    if (!maps.Count())
        return nullptr;
    auto* out = static_cast<uint32_t*>(heap->Alloc(maps.Count() * sizeof(uint32_t)));
    std::memcpy(out, maps.Data(), maps.Count() * sizeof(uint32_t));
    return out;
}

}  // namespace

CPvpServerFilterManager* PvpServerFilterManagerGet() { return &s_filters; }

// Translates server bits to the compact saved bits through FLAG_PAIRS. For example 0x90 (0x80 and
// 0x10) is stored as 0x4 | 0x8 = 0xC. A bit without a pair, such as 0x40, is dropped.
uint32_t PvpFilterPackFlags(uint32_t serverFlags) {
    uint32_t stored = 0;
    for (const auto& pair : FLAG_PAIRS)
        if (serverFlags & pair[0])
            stored |= pair[1];
    return stored;
}

// The reverse of PvpFilterPackFlags over the same table: 0xC gives 0x90 again. Changing the second
// value of a pair changes the meaning of chunks already saved.
uint32_t PvpFilterUnpackFlags(uint32_t storedFlags) {
    uint32_t flags = 0;
    for (const auto& pair : FLAG_PAIRS)
        if (storedFlags & pair[1])
            flags |= pair[0];
    return flags;
}

// A bound past the field's width is kept at its largest value rather than
// wrapped round to a small one.
uint32_t PvpFilterPackRange(PvpRange range, unsigned lowBits) {
    // The minimum takes the low bits and the maximum the bits above. With 4 bits the mask is 15,
    // so {2, 20} becomes 2 and 15 and packs to 2 | 15 << 4 = 0xF2. With 16 bits the two ends fill
    // the whole word, the widest this layout can hold.
    const uint32_t lowMask = (1u << lowBits) - 1;
    const uint32_t min = range.min < lowMask ? range.min : lowMask;
    const uint32_t max = range.max < lowMask ? range.max : lowMask;
    return min | max << lowBits;
}

PvpRange PvpFilterUnpackRange(uint32_t packed, unsigned lowBits) {
    const uint32_t lowMask = (1u << lowBits) - 1;
    // The shift binds tighter than the mask, so this takes the upper end first and then cuts it to
    // its width. 0xF2 with 4 bits gives {2, 15}.
    return {packed & lowMask, packed >> lowBits & lowMask};
}

CPvpServerFilterManager::~CPvpServerFilterManager() {
    // The array holds plain pointers, so each filter has to be freed by hand. Listeners are not
    // told here, unlike in RemoveFilter.
    for (CPvpServerFilter* filter : m_filters)
        MemDelete(filter);
    m_filters.Clear();
}

void CPvpServerFilterManager::StartUp() {
    // The flag keeps a second call from registering twice. It is set only once a preferences
    // context was there, so a call that found none can be repeated later.
    if (m_listening)
        return;
    if (CPrefContext* prefs = PrefContextGet()) {
        prefs->AddNotify(this);
        m_listening = true;
    }
}

void CPvpServerFilterManager::ShutDown() {
    if (!m_listening)
        return;
    if (CPrefContext* prefs = PrefContextGet())
        prefs->RemoveNotify(this);
    // Cleared even when the context is already gone, so that StartUp can register again.
    m_listening = false;
}

void CPvpServerFilterManager::AttachTournament() {
    // The pointer doubles as the attached flag. When the thread has no tournament context it stays
    // null, and a later call may try again.
    if (m_tournament)
        return;
    if (TournamentClient::CContext* tournament = TournamentClientContext()) {
        tournament->AddListener(this);
        m_tournament = tournament;
    }
}

void CPvpServerFilterManager::DetachTournament() {
    if (m_tournament)
        m_tournament->RemoveListener(this);
    m_tournament = nullptr;
    // The ids belong to searches of the context just left. Forgetting them keeps a later search's
    // id from being taken for one of them.
    m_favoritesRequest = 0;
    m_recentlyPlayedRequest = 0;
}

// The manager lets the context go before the context goes: should the
// context go first all the same, it is forgotten here rather than called
// later.
void CPvpServerFilterManager::ContextDestroying() {
    DATA_CHECK_OK(false, "pvp server filters: the tournament context went while attached");
    if (m_tournament)
        m_tournament->RemoveListener(this);
    m_tournament = nullptr;
    m_favoritesRequest = 0;
    m_recentlyPlayedRequest = 0;
}

uint32_t CPvpServerFilterManager::RequestInfo(const TArray<Guid>& ids) {
    // An empty list sends no search. The 0 returned here is stored by both callers and means that
    // no request is open.
    if (!m_tournament || !ids.Count())
        return 0;
    return m_tournament->SearchByIds(ids.Data(), ids.Count());
}

uint32_t CPvpServerFilterManager::RequestFavoritesInfo() {
    m_favoritesRequest = RequestInfo(m_favorites);
    return m_favoritesRequest;
}

uint32_t CPvpServerFilterManager::RequestRecentlyPlayedInfo() {
    m_recentlyPlayedRequest = RequestInfo(m_recentlyPlayed);
    return m_recentlyPlayedRequest;
}

// The answer to one of the look-ups: the servers the search did not find
// are gone. An emptied catalog (0) and other searches are not ours.
void CPvpServerFilterManager::CatalogSearchEnded(uint32_t transaction) {
    // Zero has to be refused first: a request member without an open search is also 0 and would
    // match it, and the lists would then be pruned without an answer.
    if (!transaction || !m_tournament ||
        (transaction != m_favoritesRequest && transaction != m_recentlyPlayedRequest))
        return;
    const auto known = [this](const Guid& id) { return m_tournament->FindCatalogEntry(id) != nullptr; };
    if (transaction == m_favoritesRequest) {
        // The unknown ids are gathered first and removed afterwards, because RemoveFavorite shifts
        // the array and calls listeners, neither of which may happen while m_favorites is being
        // walked.
        TArray<Guid> unknown;
        for (const Guid& id : m_favorites)
            if (!known(id))
                unknown.Add(id);
        for (const Guid& id : unknown)
            RemoveFavorite(id);
    }
    if (transaction == m_recentlyPlayedRequest) {
        // Runs from the end so that a removal only shifts entries already checked. The played list
        // has no listener call, so it can be pruned in place.
        for (unsigned i = m_recentlyPlayed.Count(); i-- > 0;)
            if (!known(m_recentlyPlayed[i]))
                m_recentlyPlayed.RemoveAt(i);
    }
    m_favoritesRequest = 0;
    m_recentlyPlayedRequest = 0;
}

void CPvpServerFilterManager::RecordPlayedServer() {
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    // Without a PvP context, or with a zero tournament id, there is no custom server to record and
    // the list stays as it is.
    if (pvp && !IsZero(pvp->GetTournamentId()))
        RecordPlayedServer(pvp->GetTournamentId());
}

void CPvpServerFilterManager::RecordPlayedServer(const Guid& serverId) {
    if (IsZero(serverId))
        return;
    // A server already listed is taken out before it is added at the end, so it moves to newest
    // and is not listed twice. With A, B, C stored, playing on B gives A, C, B.
    for (unsigned i = 0; i < m_recentlyPlayed.Count(); ++i)
        if (SameId(m_recentlyPlayed[i], serverId)) {
            m_recentlyPlayed.RemoveAt(i);
            break;
        }
    m_recentlyPlayed.Add(serverId);
    // One entry is added per call, so dropping one is enough to return to the limit: the 26th
    // entry pushes out index 0, the oldest.
    if (m_recentlyPlayed.Count() > PVP_RECENTLY_PLAYED_MAX)
        m_recentlyPlayed.RemoveAt(0);
}

// Linear search by id. The index is signed so that -1 can say "not found"; IsFavorite,
// AddFavorite, RemoveFavorite and the import's duplicate test rely on that.
int CPvpServerFilterManager::FindFavorite(const Guid& serverId) const {
    for (unsigned i = 0; i < m_favorites.Count(); ++i)
        if (SameId(m_favorites[i], serverId))
            return static_cast<int>(i);
    return -1;
}

bool CPvpServerFilterManager::IsFavorite(const Guid& serverId) const { return FindFavorite(serverId) >= 0; }

void CPvpServerFilterManager::AddFavorite(const Guid& serverId) {
    // A full list or a zero id ends the call without telling the listeners.
    if (m_favorites.Count() >= PVP_SERVER_FAVORITES_MAX || IsZero(serverId))
        return;
    if (FindFavorite(serverId) < 0)
        m_favorites.Add(serverId);
    // Sent also when the server was already a favourite, so listeners must accept a repeated
    // "added" for the same id.
    m_notify.Notify(&IPvpServerFilterManagerNotify::FavoriteChanged, serverId, 1u);
}

void CPvpServerFilterManager::RemoveFavorite(const Guid& serverId) {
    const int at = FindFavorite(serverId);
    if (at >= 0)
        m_favorites.RemoveAt(static_cast<unsigned>(at));
    // Sent even if the id was not listed. It comes after the removal, so a listener that asks
    // IsFavorite already gets false.
    m_notify.Notify(&IPvpServerFilterManagerNotify::FavoriteChanged, serverId, 0u);
}

const Guid* CPvpServerFilterManager::EnumFavorites(unsigned* enumIndex) const {
    ASSERTMSG(enumIndex, "enumIndex");
    if (!enumIndex || *enumIndex >= m_favorites.Count())
        return nullptr;
    // Answers the current element and then advances the caller's index. The pointer leads into the
    // array, so it should not be kept across a change of the favourites.
    return &m_favorites[(*enumIndex)++];
}

const Guid* CPvpServerFilterManager::EnumRecentlyPlayed(unsigned* enumIndex) const {
    ASSERTMSG(enumIndex, "enumIndex");
    if (!enumIndex || *enumIndex >= m_recentlyPlayed.Count())
        return nullptr;
    // The list is stored oldest first, so the index is mirrored to give the newest first. With
    // three entries, index 0 reads element 2 and index 2 reads element 0.
    return &m_recentlyPlayed[m_recentlyPlayed.Count() - 1 - (*enumIndex)++];
}

CPvpServerFilter* CPvpServerFilterManager::EnumFilters(unsigned* enumIndex) const {
    ASSERTMSG(enumIndex, "enumIndex");
    if (!enumIndex || *enumIndex >= m_filters.Count())
        return nullptr;
    return m_filters[(*enumIndex)++];
}

// Adds an empty filter owned by the manager. It neither checks the limit nor tells the listeners:
// AddFilter and ImportPrefs check the limit before the call and send FilterAdded once the fields
// are filled.
CPvpServerFilter* CPvpServerFilterManager::AppendFilter() {
    auto* filter = MemNew<CPvpServerFilter>(MemCategoryGetUI());
    m_filters.Add(filter);
    return filter;
}

// A new filter asks for the default server: its saved flags required and
// each range its default value, held to the range's width. No map is named.
CPvpServerFilter* CPvpServerFilterManager::AddFilter() {
    if (m_filters.Count() >= PVP_SERVER_FILTER_MAX)
        return nullptr;
    CPvpServerFilter* filter = AppendFilter();
    const TournamentClient::Settings& defaults = TournamentClient::CContext::DefaultSettings();
    // Makes a range that accepts one value only. Going through pack and unpack applies the limits
    // the saved form has: 300 in 8 bits becomes {255, 255}, so the filter looks the same before
    // and after a save.
    const auto exactly = [](uint32_t value, unsigned bits) {
        return PvpFilterUnpackRange(PvpFilterPackRange({value, value}, bits), bits);
    };
    // The round trip leaves only bits that can be saved: defaults of 0x41 would give 0x1, as 0x40
    // has no pair.
    filter->flagsRequired = PvpFilterUnpackFlags(PvpFilterPackFlags(defaults.flags));
    filter->minPlayers = exactly(defaults.numbers.minPlayers, 4);
    filter->reservedSlots = exactly(defaults.numbers.reservedSlots, 8);
    filter->respawnTime = exactly(defaults.numbers.respawnTime, 8);
    filter->scoreLimit = exactly(defaults.numbers.scoreLimit, 16);
    filter->teamSize = exactly(defaults.numbers.teamSize, 4);
    filter->timeLimit = exactly(defaults.numbers.timeLimit, 8);
    filter->isDefault = 1;
    // Told last, so that listeners see a complete filter.
    m_notify.Notify(&IPvpServerFilterManagerNotify::FilterAdded, filter);
    return filter;
}

void CPvpServerFilterManager::RemoveFilter(CPvpServerFilter* filter) {
    unsigned index = 0;
    while (index < m_filters.Count() && m_filters[index] != filter)
        ++index;
    ASSERTMSG(index < m_filters.Count(), "index < m_filters.Count()");
    if (index >= m_filters.Count())
        return;
    // Listeners are told while the filter still exists and is still in the list, so they can read
    // it and let go of their pointers. After MemDelete the pointer is dead for everyone.
    m_notify.Notify(&IPvpServerFilterManagerNotify::FilterRemoved, filter);
    MemDelete(filter);
    m_filters.RemoveAt(index);
}

void CPvpServerFilterManager::SetFilterSettings(CPvpServerFilter* filter, const CPvpServerFilter& settings) {
    // A caller may edit the held filter in place and pass it as its own settings. There is nothing
    // to copy then, but the save and the notice below still follow.
    if (filter != &settings) {
        // Copied field by field because the name must stay as it is; assigning the whole object
        // would overwrite it. A field added to the class needs a line here too.
        filter->flagsDisallowed = settings.flagsDisallowed;
        filter->flagsRequired = settings.flagsRequired;
        filter->mapsDisallowed = settings.mapsDisallowed;
        filter->mapsRequired = settings.mapsRequired;
        filter->minPlayers = settings.minPlayers;
        filter->reservedSlots = settings.reservedSlots;
        filter->respawnTime = settings.respawnTime;
        filter->isDefault = settings.isDefault;
        filter->scoreLimit = settings.scoreLimit;
        filter->teamSize = settings.teamSize;
        filter->timeLimit = settings.timeLimit;
    }
    FilterEdited(filter);
}

void CPvpServerFilterManager::SetFilterName(CPvpServerFilter* filter, const char16_t* name) {
    StrCopy(filter->name, name ? name : u"", PVP_FILTER_NAME_CHARS);
    FilterEdited(filter);
}

// The common end of both setters: it marks the local preferences for saving, if there is a
// context, and then tells the listeners.
void CPvpServerFilterManager::FilterEdited(CPvpServerFilter* filter) {
    if (CPrefContext* prefs = PrefContextFind())
        prefs->SetDirty(PREF_LOCATION_LOCAL, 1);
    m_notify.Notify(&IPvpServerFilterManagerNotify::FilterChanged, filter);
}

void CPvpServerFilterManager::RemoveAllFilters() {
    // Goes through RemoveFilter so that listeners hear of each filter before it is freed. Taking
    // the last one each time means no entries have to be shifted.
    while (m_filters.Count())
        RemoveFilter(m_filters[m_filters.Count() - 1]);
}

void CPvpServerFilterManager::AddNotify(IPvpServerFilterManagerNotify* notify) {
    // Adding a listener twice would otherwise make it hear each event twice.
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

// The chunk is the machine's own file, read back as outside data: counts
// are bounded and names are cut to their length.
void CPvpServerFilterManager::ImportPrefs(EPrefLocation location, IPackFile* pack) {
    if (location != PREF_LOCATION_LOCAL)
        return;
    // The import replaces the filters and does not merge them. They go before the chunk is looked
    // at, so no chunk means no filters.
    RemoveAllFilters();
    uint32_t bytes = 0;
    const void* chunk = pack ? pack->LockChunk(PREF_CHUNK_PVP, PREF_PVP_VERSION, &bytes) : nullptr;
    if (!chunk)
        return;
    // The fixed record is copied whole below, so the chunk must hold at least that much. The early
    // return has to give the lock back as well.
    if (!DATA_CHECK_OK(bytes >= sizeof(PrefPackPvp), "pvp chunk: %u bytes", bytes)) {
        pack->UnlockChunk(PREF_CHUNK_PVP);
        return;
    }
    PrefPackPvp record;
    std::memcpy(&record, chunk, sizeof record);
    // A count without an array counts as zero, so the loop never follows a null pointer. The
    // favourites and played servers are treated alike.
    const uint32_t filters = record.filters ? record.filterCount : 0;
    for (uint32_t i = 0; i < filters && m_filters.Count() < PVP_SERVER_FILTER_MAX; ++i) {
        PrefPackPvpFilter stored;
        // Steps through the packed records by byte offset, copying each out before its fields are
        // used.
        std::memcpy(&stored, reinterpret_cast<const uint8_t*>(record.filters) + i * sizeof stored, sizeof stored);
        CPvpServerFilter* filter = AppendFilter();
        CopyName(filter->name, stored.name);
        filter->flagsDisallowed = PvpFilterUnpackFlags(stored.flagsDisallowed);
        filter->flagsRequired = PvpFilterUnpackFlags(stored.flagsRequired);
        CopyMaps(&filter->mapsDisallowed, stored.mapsDisallowedCount, stored.mapsDisallowed);
        CopyMaps(&filter->mapsRequired, stored.mapsRequiredCount, stored.mapsRequired);
        // The widths must match those in ExportPrefs: 16 bits per end for the score limit, 8 for
        // slots and times, 4 for team size and players.
        filter->scoreLimit = PvpFilterUnpackRange(stored.scoreLimitRange, 16);
        filter->reservedSlots = PvpFilterUnpackRange(stored.reservedSlotsRange, 8);
        filter->respawnTime = PvpFilterUnpackRange(stored.respawnTimeRange, 8);
        filter->timeLimit = PvpFilterUnpackRange(stored.timeLimitRange, 8);
        filter->teamSize = PvpFilterUnpackRange(stored.teamSizeRange, 4);
        filter->minPlayers = PvpFilterUnpackRange(stored.minPlayerRange, 4);
        m_notify.Notify(&IPvpServerFilterManagerNotify::FilterAdded, filter);
    }
    // The export writes at most 255 favourites; a file with more keeps the
    // first 255.
    m_favorites.Clear();
    const uint32_t favorites = record.favorites ? record.favoriteCount : 0;
    for (uint32_t i = 0; i < favorites && m_favorites.Count() < PVP_SERVER_FAVORITES_MAX; ++i) {
        const Guid id = IdOf(reinterpret_cast<const uint8_t*>(record.favorites) + i * sizeof(Guid));
        // A zero id names no server.
        static constexpr Guid NONE{};
        // Zero and repeated ids are skipped without using up a place, because the loop's limit
        // looks at the list's own length.
        if (std::memcmp(&id, &NONE, sizeof id) != 0 && FindFavorite(id) < 0)
            m_favorites.Add(id);
    }
    m_recentlyPlayed.Clear();
    const uint32_t played = record.recentlyPlayed ? record.recentlyPlayedCount : 0;
    for (uint32_t i = 0; i < played && i < PVP_RECENTLY_PLAYED_MAX; ++i)
        m_recentlyPlayed.Add(IdOf(reinterpret_cast<const uint8_t*>(record.recentlyPlayed) + i * sizeof(Guid)));
    // Unlocked only now, since the names, map lists and ids were read through the record's
    // pointers up to this point.
    pack->UnlockChunk(PREF_CHUNK_PVP);
}

void CPvpServerFilterManager::ExportPrefs(EPrefLocation location, IPackFile* writer, CTempHeap* heap) {
    if (location != PREF_LOCATION_LOCAL || !writer)
        return;
    ASSERTMSG(m_filters.Count() <= PVP_SERVER_FILTER_MAX, "m_filters.Count() <= PVP_SERVER_FILTER_MAX");
    ASSERTMSG(m_favorites.Count() <= PVP_SERVER_FAVORITES_MAX, "m_favorites.Count() <= PVP_SERVER_FAVORITES_MAX");
    ASSERTMSG(m_recentlyPlayed.Count() <= PVP_RECENTLY_PLAYED_MAX,
              "m_recentlyPlayed.Count() <= PVP_RECENTLY_PLAYED_MAX");
    ASSERTMSG(heap, "tempHeap");
    if (!heap)
        return;
    // Zeroed so that a list without entries is written as count 0 with a null pointer, the form
    // the import takes as empty.
    PrefPackPvp record = {};
    record.filterCount = m_filters.Count();
    // Without filters the pointer stays null, and the loop below does not run, so it is not used.
    if (record.filterCount)
        record.filters = static_cast<PrefPackPvpFilter*>(heap->AllocZero(record.filterCount * sizeof(PrefPackPvpFilter)));
    for (unsigned i = 0; i < m_filters.Count(); ++i) {
        const CPvpServerFilter& filter = *m_filters[i];
        PrefPackPvpFilter& pack = record.filters[i];
        pack.flagsDisallowed = PvpFilterPackFlags(filter.flagsDisallowed);
        pack.flagsRequired = PvpFilterPackFlags(filter.flagsRequired);
        pack.mapsDisallowedCount = filter.mapsDisallowed.Count();
        pack.mapsDisallowed = HeapMaps(heap, filter.mapsDisallowed);
        pack.mapsRequiredCount = filter.mapsRequired.Count();
        pack.mapsRequired = HeapMaps(heap, filter.mapsRequired);
        pack.scoreLimitRange = PvpFilterPackRange(filter.scoreLimit, 16);
        // Counts the terminator too, as it is where CopyName stops reading.
        const unsigned nameChars = StrLen(filter.name) + 1;
        auto* name = static_cast<char16_t*>(heap->Alloc(nameChars * sizeof(char16_t)));
        std::memcpy(name, filter.name, nameChars * sizeof(char16_t));
        pack.name = name;
        // The casts lose nothing, because PvpFilterPackRange holds each end to its width: two
        // 8-bit ends fill 16 bits and two 4-bit ends fill 8.
        pack.reservedSlotsRange = static_cast<uint16_t>(PvpFilterPackRange(filter.reservedSlots, 8));
        pack.respawnTimeRange = static_cast<uint16_t>(PvpFilterPackRange(filter.respawnTime, 8));
        pack.timeLimitRange = static_cast<uint16_t>(PvpFilterPackRange(filter.timeLimit, 8));
        pack.teamSizeRange = static_cast<uint8_t>(PvpFilterPackRange(filter.teamSize, 4));
        pack.minPlayerRange = static_cast<uint8_t>(PvpFilterPackRange(filter.minPlayers, 4));
    }
    // Copies an id list to the temp heap in the record's form, four 32-bit words per id, or gives
    // null for an empty list.
    const auto ids = [heap](const TArray<Guid>& from) -> uint32_t(*)[4] {
        if (!from.Count())
            return nullptr;
        auto* to = static_cast<uint32_t(*)[4]>(heap->Alloc(from.Count() * sizeof(Guid)));
        std::memcpy(to, from.Data(), from.Count() * sizeof(Guid));
        return to;
    };
    record.favoriteCount = m_favorites.Count();
    record.favorites = ids(m_favorites);
    record.recentlyPlayedCount = m_recentlyPlayed.Count();
    record.recentlyPlayed = ids(m_recentlyPlayed);
    // The record only points to the heap blocks filled above, so the heap must not be released
    // before this call.
    writer->WriteChunk(PREF_CHUNK_PVP, PREF_PVP_VERSION, PREF_PACK_PVP_V1, &record);
}

}  // namespace Ui
