// The client's world-map data manager over the thread's map layout (the
// continent's floors, regions and layout maps, with the layout map's
// sectors), the mission's current map and the sector context, whose
// discoveries it follows once it has been asked for data.
//
// A floor layout of the content carries its id, its size, the part of it
// that may be viewed and its map images (a size of 0 × 0: none).

#include <bit>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/WorldMapManagers/WmDataManager.h"
#include "Vara/World/Layout/MlCache.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Sector/SctCliContext.h"

namespace Ui::WorldMapManagers {
namespace {

namespace MS = MapLayoutSchema;
namespace CS = CharMapLayoutSchema;
constexpr uint32_t CONTENT_TYPE_SECTOR = 46;

const void* Floor(const void* continent, unsigned index) {
    return MapLayoutClient::MapLayoutListRecord(continent, MS::CONTINENT_FLOORS, index, MS::FLOOR_BYTES);
}

// Calls f(layoutMap) for the floor's layout maps, region by region.
template <class F>
void ForEachMap(const void* floor, F f) {
    const unsigned regions = MapLayoutClient::MapLayoutListCount(floor, MS::FLOOR_REGION_COUNT);
    for (unsigned r = 0; r < regions; ++r) {
        const void* region = MapLayoutClient::MapLayoutListRecord(floor, MS::FLOOR_REGIONS, r, MS::REGION_BYTES);
        const unsigned maps = MapLayoutClient::MapLayoutListCount(region, MS::REGION_MAP_COUNT);
        for (unsigned m = 0; m < maps; ++m)
            if (const void* layoutMap =
                    MapLayoutClient::MapLayoutListRecord(region, MS::REGION_MAPS, m, MS::LAYOUT_MAP_BYTES))
                f(layoutMap);
    }
}

class CLayoutSource final : public IWorldMapLayoutSource, private SectorClient::ISectorNotify {
public:
    // Until this is set, the sector notifications below do nothing.
    void SetManager(CWorldMapDataManager* manager) { m_manager = manager; }

    const void* GetCurrentContinent() override {
        // The manager's getters reach this through Rebuild, so asking for data is what starts the
        // listening. If there is no sector context yet, the next question tries again.
        Listen(true);
        MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return layout ? layout->GetCurrentContinent() : nullptr;
    }
    unsigned GetFloorCount(const void* continent) override {
        return MapLayoutClient::MapLayoutListCount(continent, MS::CONTINENT_FLOOR_COUNT);
    }
    bool GetFloor(const void* continent, unsigned index, WorldMapFloorLayout* out) override {
        const void* floor = Floor(continent, index);
        if (!floor)
            return false;
        *out = {};
        out->floorId = CharClient::ProgressContentU32(floor, MS::FLOOR_ID);
        out->width = CharClient::ProgressContentU32(floor, MS::FLOOR_WIDTH);
        out->height = CharClient::ProgressContentU32(floor, MS::FLOOR_HEIGHT);
        // The view's four floats are read as raw 32-bit words, 4 bytes apart, and reinterpreted
        // bit for bit; a numeric conversion would give other values.
        for (unsigned i = 0; i < 4; ++i)
            out->view[i] = std::bit_cast<float>(CharClient::ProgressContentU32(floor, MS::FLOOR_VIEW + 4 * i));
        for (unsigned i = 0; i < MS::FLOOR_IMAGE_COUNT; ++i)
            out->images[i] = CharClient::ProgressContentU32(floor, MS::FLOOR_IMAGES + 4 * i);
        return true;
    }
    unsigned GetMapCount(const void* continent, unsigned floor) override {
        // Counted with the same walk that GetMap uses, so each index below the count finds its map
        // there.
        unsigned count = 0;
        ForEachMap(Floor(continent, floor), [&](const void*) { ++count; });
        return count;
    }
    bool GetMap(const void* continent, unsigned floor, unsigned index, WorldMapData* out,
                TArray<WorldMapDataSector>* sectors) override {
        const void* found = nullptr;
        // The index runs across the regions: with 2 maps in the first and 3 in the second, index 3
        // is the second region's second map. The walk has no early exit, hence the counter moves
        // on for every map.
        unsigned at = 0;
        ForEachMap(Floor(continent, floor), [&](const void* layoutMap) {
            if (at++ == index)
                found = layoutMap;
        });
        const void* mapDef = found ? MapLayoutClient::MapLayoutMapGetMapDef(found) : nullptr;
        // A layout map without a map definition has no id to be found by and is left out; the
        // builder then simply goes on to the next index.
        if (!mapDef)
            return false;
        // Unusable rectangles (a negative continent corner among them) were
        // logged where the layout read them: the map is left out.
        const MapLayoutRects rects = MapLayoutReadRects(found);
        if (!rects.valid)
            return false;
        *out = {rects.map, rects.continent, nullptr, 0,
                CharClient::ProgressContentU32(mapDef, ContentSchema::RECORD_DATA_ID)};
        const unsigned count = MapLayoutClient::MapLayoutListCount(found, CS::MAP_SECTOR_COUNT);
        for (unsigned s = 0; s < count; ++s) {
            const void* sector = MapLayoutClient::MapLayoutListRecord(found, CS::MAP_SECTORS, s, CS::SECTOR_BYTES);
            const void* record = sector ? CharClient::ProgressContentSlot(sector, CS::SECTOR_RECORD,
                                                                         ContentSchema::RECORD_HEADER_BYTES)
                                        : nullptr;
            // A sector without a content record is skipped, so the list may be shorter than the
            // layout's count. The name text is left at 0.
            if (record)
                sectors->Add({CharClient::ProgressContentU32(record, ContentSchema::RECORD_DATA_ID), 0});
        }
        return true;
    }
    uint32_t GetCurrentMapId() override {
        const MissionClient::CContext* mission = MissionClientContext();
        // Outside a mission the id is 0.
        return mission ? mission->GetMapId() : 0;
    }
    bool IsSectorId(uint32_t sectorId) override {
        const Content::CContext* content = ContentContext();
        // The range is tested first: it bounds how far the manager's bit array can grow, whatever
        // ids the content holds.
        return sectorId < SectorClient::CContext::REVEAL_WORDS_MAX * 32 && content &&
               content->FindByDataId(CONTENT_TYPE_SECTOR, sectorId);
    }
    bool GetDiscovered(TArray<uint32_t>* bits) override {
        const SectorClient::CContext* sectors = SectorClientContext();
        // Without a context the caller's array stays as it was and the false says so.
        if (!sectors)
            return false;
        bits->Clear();
        sectors->GetRevealBits(bits);
        return true;
    }

private:
    // m_sectors doubles as the state: it is set exactly while this object is registered. A call
    // that asks for the present state returns at once, so the object is not registered twice.
    void Listen(bool on) {
        SectorClient::CContext* sectors = SectorClientContext();
        if (on == (m_sectors != nullptr) || (on && !sectors))
            return;
        if (on) {
            m_sectors = sectors;
            sectors->AddListener(this);
        } else {
            // The context remembered at registration is the one to leave; the thread's current one
            // may be another or none by now.
            m_sectors->RemoveListener(this);
            m_sectors = nullptr;
        }
    }
    void OnRevealedChanged() override {
        if (m_manager)
            m_manager->RefreshSectors();
    }
    void OnSectorRevealed(const void* sectorDef, bool revealed) override {
        if (!m_manager || !sectorDef)
            return;
        // The manager can add single bits but not take one away, so a sector hidden again means
        // reading the whole set anew.
        if (!revealed) {
            m_manager->RefreshSectors();
            return;
        }
        // A newly revealed sector is passed on alone, which saves copying the set.
        const uint32_t id = SectorClient::SctCliGetDataId(sectorDef);
        m_manager->AddDiscoveredSectors(&id, 1);
    }
    // Forgetting the dying context lets the next GetCurrentContinent register with its successor.
    void OnContextDestroyed() override { Listen(false); }

    CWorldMapDataManager* m_manager = nullptr;
    SectorClient::CContext* m_sectors = nullptr;
};

// The source stands before the manager that keeps its address: within one file, statics are built
// in this order and destroyed in reverse.
CLayoutSource s_source;
CWorldMapDataManager s_manager(&s_source);

}  // namespace

CWorldMapDataManager* WorldMapDataManagerGet() {
    // The link back to the manager is made here, on each call with the same value; the source
    // cannot get it at construction, as the manager does not exist then.
    s_source.SetManager(&s_manager);
    return &s_manager;
}

}  // namespace Ui::WorldMapManagers
