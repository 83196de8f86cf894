// Feeds arbitrary bytes as the machine's local preference pack, which holds
// the PvP game browser's saved lists ("pvpl"): checked and filtered as the
// preference context takes a local pack, then read by the filter manager.
// After every import the lists keep their limits, no favourite is the zero
// id, every range fits its field, and what the manager writes it reads back
// to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Ui/Services/Pvp/PvpServerFilterManager.h"
#include "fuzz/FuzzSeeds.h"

namespace {

std::vector<uint8_t> Written(Ui::CPvpServerFilterManager* manager) {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_LOCAL));
    CTempHeap heap(1024);
    const PackPrefCore core = {62094};
    writer->WriteChunk(PREF_CHUNK_CORE, PREF_CORE_VERSION, PACK_PREF_CORE_V0, &core);
    manager->ExportPrefs(PREF_LOCATION_LOCAL, writer, &heap);
    TArray<uint8_t> bytes;
    if (!writer->WriteToBuffer(&bytes, PACK_BITNESS_32))
        abort();
    writer->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The local pack as the preference context takes it: validated, opened and
// filtered by the location's registrations; null when it would be refused.
IPackFile* Opened(const uint8_t* data, uint32_t size) {
    if (PrefValidatePack(PREF_LOCATION_LOCAL, size, data) != PREF_PACK_ERROR_NONE)
        return nullptr;
    IPackFile* pack = PackFileCreate(0, size, data);
    if (!pack)
        return nullptr;
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(PREF_LOCATION_LOCAL, &count);
    if (!pack->CanFilter(count, registrations)) {
        pack->Release();
        return nullptr;
    }
    for (unsigned i = 0; i < count; ++i) {
        const int version = pack->GetChunkVersion(registrations[i].code);
        if (version >= 0 && !PrefCanUpgrade(registrations[i], static_cast<unsigned>(version)))
            pack->DeleteChunk(registrations[i].code);
    }
    pack->Filter(count, registrations, nullptr);
    return pack;
}

bool Fits(Ui::PvpRange range, unsigned bits) {
    const uint32_t most = (1u << bits) - 1;
    return range.min <= most && range.max <= most;
}

void Check(Ui::CPvpServerFilterManager* manager) {
    unsigned index = 0, count = 0;
    while (const Ui::CPvpServerFilter* filter = manager->EnumFilters(&index)) {
        ++count;
        if (!Fits(filter->minPlayers, 4) || !Fits(filter->teamSize, 4) || !Fits(filter->reservedSlots, 8) ||
            !Fits(filter->respawnTime, 8) || !Fits(filter->timeLimit, 8) || !Fits(filter->scoreLimit, 16))
            abort();
        if (filter->name[Ui::PVP_FILTER_NAME_CHARS] != 0)
            abort();
    }
    if (count > Ui::PVP_SERVER_FILTER_MAX)
        abort();
    index = count = 0;
    static constexpr Guid NONE{};
    while (const Guid* id = manager->EnumFavorites(&index)) {
        ++count;
        if (std::memcmp(id, &NONE, sizeof NONE) == 0)
            abort();
    }
    if (count > Ui::PVP_SERVER_FAVORITES_MAX)
        abort();
    index = count = 0;
    while (manager->EnumRecentlyPlayed(&index))
        ++count;
    if (count > Ui::PVP_RECENTLY_PLAYED_MAX)
        abort();
}

FuzzBytes Seed(Ui::CPvpServerFilterManager* manager) {
    const std::vector<uint8_t> bytes = Written(manager);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PackfileStartup();
    PrefReset();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Two filters with maps and wide ranges, favourites and played
        // servers; and the empty lists.
        Ui::CPvpServerFilterManager manager;
        seeds.Add(Seed(&manager));
        for (int i = 0; i < 2; ++i) {
            Ui::CPvpServerFilter* filter = manager.AddFilter();
            filter->name[0] = u'A' + i;
            filter->mapsRequired.Add(7 + i);
            filter->mapsDisallowed.Add(9);
            filter->scoreLimit = {10, 65535};
            filter->teamSize = {1, 15};
            filter->flagsRequired = 0x11;
        }
        for (uint32_t i = 1; i <= 3; ++i) {
            manager.AddFavorite(Guid{i, 0, 0, {}});
            manager.RecordPlayedServer(Guid{i + 10, 0, 0, {}});
        }
        seeds.Add(Seed(&manager));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    Ui::CPvpServerFilterManager manager;
    IPackFile* pack = Opened(data, static_cast<uint32_t>(size));
    manager.ImportPrefs(PREF_LOCATION_LOCAL, pack);
    if (pack)
        pack->Release();
    Check(&manager);
    // Written, read back and written again: the same bytes.
    const std::vector<uint8_t> first = Written(&manager);
    IPackFile* again = Opened(first.data(), static_cast<uint32_t>(first.size()));
    if (!again)
        abort();
    manager.ImportPrefs(PREF_LOCATION_LOCAL, again);
    again->Release();
    if (Written(&manager) != first)
        abort();
    return 0;
}
