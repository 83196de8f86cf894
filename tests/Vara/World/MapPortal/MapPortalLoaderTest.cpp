// The portal loader's map description over real content packs, and the river
// defaults it hands the river module.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Map/River/RiRiver.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/MapPortal/MapPortalLoader.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

class MapPortalLoaderTest : public ContentArchiveTest {
protected:
    static Guid MapGuid(uint8_t first) {
        Guid guid = {};
        reinterpret_cast<uint8_t*>(&guid)[0] = first;
        return guid;
    }
    static PoGuid& Bytes(Guid& guid) { return *reinterpret_cast<PoGuid*>(&guid); }

    // Map definitions in content order: (GUID byte, map id, manifest name or null).
    struct MapDef {
        uint8_t guid;
        uint32_t mapId;
        const char16_t* manifest;
    };
    void LoadMaps(std::initializer_list<MapDef> maps) {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(8);
        for (const MapDef& map : maps) {
            const Guid guid = MapGuid(map.guid);
            const uint32_t offset = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_MAP, global, &guid, 0, map.mapId, u"Maps.Map", nullptr,
                MapLayoutSchema::MAP_DEF_BYTES));
            if (map.manifest)
                pack.SetTextSlot(offset + MapLayoutSchema::MAP_DEF_MANIFEST_NAME, map.manifest);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    static std::u16string Manifest(uint8_t guidByte) {
        Guid guid = MapGuid(guidByte);
        const char16_t* name = MapPortalDescription()->GetManifestName(Bytes(guid));
        return name ? std::u16string(name) : u"(none)";
    }
};

// A map's GUID by its id, the first definition in content order winning, and
// 16 zero bytes for an id no definition has; its manifest is "Map" right
// before the definition's manifest name. A GUID the engine read from a
// manifest that no definition has, and a definition without a manifest name,
// answer null: the manager then reads no manifest.
TEST_F(MapPortalLoaderTest, MapsAreFoundByGuidOrIdAndTheirManifestIsMapAndTheName) {
    LoadMaps({{33, 33, u"Gate"}, {34, 34, nullptr}, {35, 33, u"Other"}, {36, 36, u""}});
    IPoMapDescription* description = MapPortalDescription();

    PoGuid guid;
    description->GetMapGuid(33, &guid);
    EXPECT_EQ(guid[0], 33);
    description->GetMapGuid(34, &guid);
    EXPECT_EQ(guid[0], 34);
    std::memset(guid, 0xAB, sizeof guid);
    description->GetMapGuid(99, &guid);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(guid), sizeof guid), std::string(16, '\0'));

    EXPECT_EQ(Manifest(33), u"MapGate");
    EXPECT_EQ(Manifest(35), u"MapOther");
    EXPECT_EQ(Manifest(34), u"(none)");
    EXPECT_EQ(Manifest(36), u"(none)");
    EXPECT_EQ(Manifest(77), u"(none)");
}

// The river module's defaults are the archive's two materials and three
// textures, by file id.
TEST_F(MapPortalLoaderTest, TheRiverDefaultsAreTheArchivesMaterialsAndTexturesByFileId) {
    MapPortalLoaderSetRiverDefaults();
    const uint32_t materials[] = {17375335, 17378013};
    const uint32_t textures[] = {17030596, 17030598, 17375336};
    for (unsigned i = 0; i < RIVER_DEFAULT_MATERIALS; ++i)
        EXPECT_EQ(FileConvertPathToId(RiverGetDefaultMaterial(i), nullptr), materials[i]) << i;
    for (unsigned i = 0; i < RIVER_DEFAULT_TEXTURES; ++i)
        EXPECT_EQ(FileConvertPathToId(RiverGetDefaultTexture(i), nullptr), textures[i]) << i;
}

}  // namespace
