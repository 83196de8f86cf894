/*
 * Builds small map layout packs in memory and supplies the fakes that layout tests run against.
 * The pack writer hands back an offset for what it adds, and outer parts take the offsets of inner
 * ones, so a test builds from layout maps up through regions and floors to the continent. The
 * fixture then writes the pack to the archive and loads it. The fake world and the floor recorder
 * stand on either side of the layout context: one feeds it positions and surfaces, the other notes
 * the floor changes it reports.
 */
#pragma once
// The map layout under test: a content pack the test writes with the
// project's content writer (map definitions, continents with their floors,
// regions and layout maps, navigation nodes and links), loaded into the
// world contexts' fixture, and a fake world that answers the controlled
// character's position and the map's surfaces.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

struct MlPoiSpec {
    uint32_t id;
    // x and y must stay next to each other in this order, because AddLayoutMap copies both
    // starting from the address of x.
    float x, y;
};

struct MlLayoutMapDesc {
    uint32_t mapId;
    // Written as four consecutive floats starting at x0, so the order of the fields in
    // MapLayoutRect is the order in the pack.
    MapLayoutRect rect;
    MapLayoutRect continentRect;  // written as floats, as content keeps it
    uint32_t nameText = 0;
    std::vector<MlPoiSpec> pois = {};
};

// Offsets are meaningful only within the writer that returned them, since they are positions in
// its own pack.
class CMlPackWriter {
public:
    CMlPackWriter() : m_pack(0) {
        m_pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
        m_pack.SetStandardTypeInfo(MapLayoutSchema::CONTENT_TYPE_CONTINENT);
        m_pack.SetStandardTypeInfo(MapLayoutSchema::CONTENT_TYPE_NAV_LINK);
        m_pack.SetStandardTypeInfo(MapLayoutSchema::CONTENT_TYPE_NAV_NODE);
        // Records are added under this namespace, so it has to exist before the first of them.
        m_global = m_pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // A slot of 0 is the null slot: no record may start at offset 0.
        m_pack.AddBytes(8);
    }
    // The writer keeps ownership. Load passes on the address of this builder, so the writer must
    // still be alive then.
    CContentPackBuilder& Pack() { return m_pack; }

    // A map definition; its record offset.
    uint32_t AddMap(uint32_t mapId, int32_t defaultFloor, uint32_t mapType = 5, uint32_t nameText = 0) {
        Guid guid = {};
        // The id fills the first four bytes of the guid, so different map ids get different guids.
        std::memcpy(&guid, &mapId, 4);
        reinterpret_cast<uint8_t*>(&guid)[14] = 0x4C;
        const uint32_t offset = m_pack.RecordOffset(m_pack.AddStandardRecord(
            Content::CONTENT_TYPE_MAP, m_global, &guid, 0, mapId, u"Maps.Map", nullptr, MapLayoutSchema::MAP_DEF_BYTES));
        m_pack.SetU32(offset + MissionMap::MAP_DEF_TYPE, mapType);
        // The floor is signed and the field is stored as raw bits: -1 becomes 0xFFFFFFFF.
        m_pack.SetU32(offset + MapLayoutSchema::MAP_DEF_DEFAULT_FLOOR, static_cast<uint32_t>(defaultFloor));
        m_pack.SetU32(offset + MapLayoutSchema::MAP_DEF_NAME_TEXT, nameText);
        // Remembered so that layout maps and their points of interest can link to the definition
        // by id. Adding the same id again makes later links use the newer record.
        m_maps[mapId] = offset;
        return offset;
    }
    // Throws std::out_of_range for an id that was not added.
    uint32_t MapOffset(uint32_t mapId) const { return m_maps.at(mapId); }

    // An array of slots naming the offsets; its offset (0 for none).
    uint32_t AddSlots(const std::vector<uint32_t>& targets) {
        if (targets.empty())
            return 0;
        // Four bytes for each slot: three targets take 12 bytes, with slots at 0, 4 and 8 from the
        // start of the array.
        const uint32_t array = m_pack.AddBytes(4 * static_cast<uint32_t>(targets.size()));
        for (unsigned i = 0; i < targets.size(); ++i)
            m_pack.SetLocalSlot(array + 4 * i, targets[i]);
        return array;
    }
    uint32_t AddLayoutMap(const MlLayoutMapDesc& desc) {
        namespace MS = MapLayoutSchema;
        const uint32_t map = m_pack.AddBytes(MS::LAYOUT_MAP_BYTES);
        // Without an earlier AddMap for this id the definition slot is simply not set, so a test
        // can also build a layout map that has no definition.
        if (m_maps.count(desc.mapId))
            m_pack.SetLocalSlot(map + MS::MAP_DEF, m_maps[desc.mapId]);
        m_pack.SetU32(map + MS::MAP_NAME_TEXT, desc.nameText);
        SetFloats(map + MS::MAP_RECT, &desc.rect.x0, 4);
        SetFloats(map + MS::MAP_CONTINENT_RECT, &desc.continentRect.x0, 4);
        // With no points of interest neither the slot nor the count is written.
        if (!desc.pois.empty()) {
            // One block holds all the entries, so entry i starts at pois + POI_BYTES * i.
            const uint32_t pois = m_pack.AddBytes(MS::POI_BYTES * static_cast<uint32_t>(desc.pois.size()));
            for (unsigned i = 0; i < desc.pois.size(); ++i) {
                const uint32_t poi = pois + MS::POI_BYTES * i;
                m_pack.SetU32(poi + MS::POI_ID, desc.pois[i].id);
                SetFloats(poi + MS::POI_POSITION, &desc.pois[i].x, 2);
                if (m_maps.count(desc.mapId))
                    m_pack.SetLocalSlot(poi + MS::POI_MAP_DEF, m_maps[desc.mapId]);
            }
            m_pack.SetLocalSlot(map + MS::MAP_POIS, pois);
            m_pack.SetU32(map + MS::MAP_POI_COUNT, static_cast<uint32_t>(desc.pois.size()));
        }
        return map;
    }
    // A list of count zeroed entries of the given size under the layout
    // map's slot and count fields; the offset of the first entry.
    uint32_t AddLayoutList(uint32_t layoutMap, uint32_t slotOffset, uint32_t countOffset, uint32_t entryBytes,
                           uint32_t count) {
        // The caller fills in the entries through the returned offset, as only it knows their
        // fields.
        const uint32_t entries = m_pack.AddBytes(entryBytes * count);
        m_pack.SetLocalSlot(layoutMap + slotOffset, entries);
        m_pack.SetU32(layoutMap + countOffset, count);
        return entries;
    }
    uint32_t AddRegion(const std::vector<uint32_t>& layoutMaps) {
        return AddList(MapLayoutSchema::REGION_BYTES, MapLayoutSchema::REGION_MAPS, layoutMaps);
    }
    uint32_t AddFloor(uint32_t floorId, const std::vector<uint32_t>& regions) {
        // AddList writes just the slot and the count, so the floor's id is set afterwards.
        const uint32_t floor = AddList(MapLayoutSchema::FLOOR_BYTES, MapLayoutSchema::FLOOR_REGIONS, regions);
        m_pack.SetU32(floor + MapLayoutSchema::FLOOR_ID, floorId);
        return floor;
    }
    uint32_t AddContinent(const std::vector<uint32_t>& floors) {
        // The continent is a typed content record, while floors, regions and layout maps are plain
        // bytes reached from it through slots.
        const uint32_t continent = m_pack.RecordOffset(m_pack.AddRecord(MapLayoutSchema::CONTENT_TYPE_CONTINENT,
                                                                        MapLayoutSchema::CONTINENT_BYTES, m_global));
        m_pack.SetLocalSlot(continent + MapLayoutSchema::CONTINENT_FLOORS, AddSlots(floors));
        m_pack.SetU32(continent + MapLayoutSchema::CONTINENT_FLOOR_COUNT, static_cast<uint32_t>(floors.size()));
        return continent;
    }

    uint32_t AddNode(uint32_t id, const Coord3f& position, uint32_t type) {
        namespace MS = MapLayoutSchema;
        const uint32_t node =
            m_pack.RecordOffset(m_pack.AddRecord(MS::CONTENT_TYPE_NAV_NODE, MS::NODE_BYTES, m_global));
        m_pack.SetU32(node + MS::NODE_ID, id);
        // Copies x, y and z in one go, relying on their being adjacent in Coord3f.
        SetFloats(node + MS::NODE_POSITION, &position.x, 3);
        m_pack.SetU32(node + MS::NODE_TYPE, type);
        return node;
    }
    uint32_t AddLink(uint32_t node1, uint32_t node2, uint32_t direction, const std::vector<Coord3f>& points = {}) {
        namespace MS = MapLayoutSchema;
        const uint32_t link =
            m_pack.RecordOffset(m_pack.AddRecord(MS::CONTENT_TYPE_NAV_LINK, MS::LINK_BYTES, m_global));
        // An offset of 0 stands for no node at this end, and its slot is left unset. Tests can
        // build links with one or both ends open that way.
        if (node1)
            m_pack.SetLocalSlot(link + MS::LINK_NODE_1, node1);
        if (node2)
            m_pack.SetLocalSlot(link + MS::LINK_NODE_2, node2);
        m_pack.SetU32(link + MS::LINK_DIRECTION, direction);
        if (!points.empty()) {
            // The points hang two steps away: the link's slot names a small record, whose own slot
            // and count describe the array of points.
            const uint32_t record = m_pack.AddBytes(MS::POINTS_BYTES);
            const uint32_t data = m_pack.AddBytes(MS::POINT_BYTES * static_cast<uint32_t>(points.size()));
            for (unsigned i = 0; i < points.size(); ++i)
                SetFloats(data + MS::POINT_BYTES * i, &points[i].x, 3);
            m_pack.SetLocalSlot(record + MS::POINTS_ENTRIES, data);
            m_pack.SetU32(record + MS::POINTS_COUNT, static_cast<uint32_t>(points.size()));
            m_pack.SetLocalSlot(link + MS::LINK_POINTS, record);
        }
        return link;
    }

    void SetFloats(uint32_t offset, const float* values, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            uint32_t bits;
            // Copies the bit pattern instead of converting the number: 1.0f is stored as
            // 0x3F800000, not as 1.
            std::memcpy(&bits, &values[i], 4);
            m_pack.SetU32(offset + 4 * i, bits);
        }
    }

private:
    uint32_t AddList(uint32_t bytes, uint32_t slotOffset, const std::vector<uint32_t>& targets) {
        const uint32_t record = m_pack.AddBytes(bytes);
        m_pack.SetLocalSlot(record + slotOffset, AddSlots(targets));
        // The count is assumed to sit directly after the four-byte slot. A record with its count
        // elsewhere, such as one using separate offsets, can't be built through this helper.
        m_pack.SetU32(record + slotOffset + 4, static_cast<uint32_t>(targets.size()));
        return record;
    }

    CContentPackBuilder m_pack;
    uint32_t m_global = 0;
    // Map id to the offset of its definition record.
    std::map<uint32_t, uint32_t> m_maps;
};

// The controlled character's agent and the map's surfaces: a surface per
// cell of a grid of cells (surface = 1 + the cell's column), floors and
// flags by surface.
class CMlFakeWorld final : public MapLayoutClient::IWorld {
public:
    // Position and mode are filled in even when hasAgent is false; the return value alone says
    // whether there is a character.
    bool GetCharacterPosition(const void*, Coord3f* p, uint32_t* mode) override {
        *p = position;
        *mode = movementMode;
        return hasAgent;
    }
    bool HasFloorQuery() override { return floorQuery; }
    uint64_t FindSurface(const Coord3f& p, uint64_t, uint32_t kind) override {
        ++queries;
        lastKind = kind;
        // With cells of 1000, x = 999 gives surface 1 and x = 2500 gives 2 + 1 = 3. A negative x
        // has no surface, and y and z play no part.
        return p.x < 0.0f ? MapLayoutClient::SURFACE_NONE : static_cast<uint64_t>(p.x / cell) + 1;
    }
    bool DescribeSurface(uint64_t surfaceId, uint32_t* flags, int32_t* floor) override {
        // A surface the test has not entered in the map returns false and leaves both outputs as
        // they were. The stored pair is floor then flags, the reverse of the parameters.
        const auto found = surfaces.find(surfaceId);
        if (found == surfaces.end())
            return false;
        *flags = found->second.second;
        *floor = found->second.first;
        return true;
    }

    Coord3f position = {};
    uint32_t movementMode = 0;
    bool hasAgent = true;
    bool floorQuery = true;
    // Must stay above zero, because FindSurface divides by it.
    float cell = 1000.0f;
    // Counts the calls to FindSurface, so a test can tell whether a lookup happened at all.
    unsigned queries = 0;
    uint32_t lastKind = 0;
    std::map<uint64_t, std::pair<int32_t, uint32_t>> surfaces;  // floor, flags
};

class CMlFloorRecorder final : public MapLayoutClient::IContextNotify {
public:
    void OnFloorChanged(int32_t oldFloor, uint64_t oldSurface, uint32_t oldFlags) override {
        // A line reads like "1/-/0 -> 2": old floor, old surface ("-" for none), old flags, new
        // floor. The new floor is not passed in but read from the context during the call, so the
        // context must have stored it before notifying.
        lines.push_back(std::to_string(oldFloor) + "/" +
                        (oldSurface == MapLayoutClient::SURFACE_NONE ? std::string("-") : std::to_string(oldSurface)) +
                        "/" + std::to_string(oldFlags) + " -> " +
                        std::to_string(MapLayoutClientContext()->GetFloor()));
    }
    // Hands over the lines and empties the recorder, so the next check sees only later changes.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

class MapLayoutTest : public WorldContextTest {
protected:
    void TearDown() override {
        // The fake world is detached before the layout leaves its map and before the base fixture
        // tears down, so the context no longer points at an object owned by the test.
        MapLayoutClient::MapLayoutCliSetWorld(nullptr);
        if (MapLayoutClient::CContext* layout = MapLayoutClientContext())
            layout->OnMapLeave();
        WorldContextTest::TearDown();
    }
    void Load(CMlPackWriter& writer) {
        // The pack has to be written before the archive is loaded. The call below is qualified
        // because this Load hides the base fixture's one.
        WritePacks({&writer.Pack()});
        ASSERT_TRUE(ContentArchiveTest::Load());
    }
    static MapLayoutClient::CContext* Layout() { return MapLayoutClientContext(); }
    // Goes through the mission context, the way a map is entered in the client, instead of calling
    // the layout context directly.
    static void EnterMap(uint32_t mapId) { MissionClientContext()->EnterMap(1, mapId, 1, 0, false, false); }
};
