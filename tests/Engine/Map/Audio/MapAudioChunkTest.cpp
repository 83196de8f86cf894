/*
 * Checks the audio chunk of a map file on its two ways: copied from one pack into another, and
 * loaded into the audio module. The copy tests write a chunk, run it through Copied and read the
 * result back from a newly opened pack. The loading tests put a chunk into the test map, load that
 * and ask the module what it took over. Those register the test modules first, and destroy the map
 * before they reset the registry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/MapPackedValue.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Engine/Map/Audio/AudioFakeSink.h"
#include "tests/Support/LogCapture.h"

namespace mapaudiotest {
namespace {

std::vector<uint8_t> Bytes(CMapWriter* writer) {
    TArray<uint8_t> bytes;
    writer->WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// What the copy writes into an empty pack of the map's kind, read back.
std::vector<uint8_t> Copied(const std::vector<uint8_t>& file, uint32_t mapType, bool* result) {
    IPackFile* source = maptest::OpenTestPack(file);
    // The destination starts without chunks, so whatever is read back later was put there by the
    // copy.
    IPackFile* destination = PackFileCreateEmpty(MapFileType(1, 0));
    // The copy is told the map's type through this one-value record; the tests use 1 for a map
    // whose audio is copied and 2 for one whose audio is not.
    const uint32_t record[1] = {mapType};
    *result = MapAudioModuleCopy(record, source, destination);
    TArray<uint8_t> bytes;
    // The pack is written out before it is released, so the returned bytes depend on neither pack.
    destination->WriteToBuffer(&bytes, PACK_BITNESS_32);
    destination->Release();
    source->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST(MapAudioChunkTest, TheCopyKeepsEverythingButTheAnnotations) {
    float points[2][3] = {{1, 2, 3}, {4, 5, 6}};
    PackMapAudioRegion region = {};
    region.regionType = MAP_AUDIO_CYLINDER_AMBIENT;
    region.filenameAmbientDay = u"day.scr";
    region.filenameInterior = u"in.scr";
    region.pointCount = 2;
    region.points = points;
    region.guid = 77;
    region.flags = 2;
    // The one part of the chunk that the copy must leave out; every other value set here is meant
    // to arrive.
    PackMapAudioRegionTool tool = {u"editor note"};
    PackMapAudioDep dep = {u"dep.scr", 5};
    // Each count stands directly before its array: one region, one annotation, one dependency.
    const MapAudio audio = {u"ds", u"du", u"ns", u"nu", 1, &region, 1, &tool, 1, &dep};
    CMapWriter writer(1, 0);
    writer.WriteAudio(audio);
    bool result = false;
    const std::vector<uint8_t> copy = Copied(Bytes(&writer), 1, &result);
    EXPECT_TRUE(result);

    IPackFile* pack = maptest::OpenTestPack(copy);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->GetChunkVersion(MAP_CHUNK_AUDI), static_cast<int>(MAP_AUDI_VERSION));
    // The pointer leads into the locked chunk, so everything is read and compared before the
    // unlock.
    const auto* read =
        static_cast<const MapAudio*>(MapLockChunk(pack, MAP_CHUNK_AUDI, MAP_AUDI_VERSION, sizeof(MapAudio)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(PackedName(read->filenameAmbientDaySurface), "ds");
    EXPECT_EQ(PackedName(read->filenameAmbientNightUnderwater), "nu");
    // The count must drop to 0 along with the annotation, while the region and dependency counts
    // stay at 1.
    EXPECT_EQ(Val(read->audioRegionToolCount), 0u);
    ASSERT_EQ(Val(read->audioRegionCount), 1u);
    const PackMapAudioRegion& r = read->audioRegions[0];
    EXPECT_EQ(Val(r.regionType), uint32_t{MAP_AUDIO_CYLINDER_AMBIENT});
    EXPECT_EQ(PackedName(r.filenameInterior), "in.scr");
    EXPECT_EQ(Val(r.guid), 77u);
    ASSERT_EQ(Val(r.pointCount), 2u);
    ASSERT_EQ(Val(read->audioDepCount), 1u);
    EXPECT_EQ(PackedName(read->audioDepArray[0].dependency), "dep.scr");
    pack->UnlockChunk(MAP_CHUNK_AUDI);
    pack->Release();
}

TEST(MapAudioChunkTest, OldChunksArriveUpgradedAndOtherCasesCopyNothing) {
    // A version-2 chunk comes out at the current version, its regions numbered.
    PackMapAudioRegionV1 regions[2] = {};
    regions[0].filenameSource = u"a.scr";
    regions[1].filenameAmbient = u"b.scr";
    // The old chunk has four names and no split into day and night. The first and third must
    // arrive as the day's surface and underwater scripts, and the night must not inherit them.
    const MapAudioV2 old = {u"amb", u"mus", u"uw", u"muw", 2, regions};
    CMapWriter writer(1, 0);
    writer.WriteChunk(MAP_CHUNK_AUDI, 2, MAP_AUDIO_V2, &old);
    const std::vector<uint8_t> file = Bytes(&writer);
    bool result = false;
    IPackFile* pack = maptest::OpenTestPack(Copied(file, 1, &result));
    EXPECT_TRUE(result);
    const auto* read =
        static_cast<const MapAudio*>(MapLockChunk(pack, MAP_CHUNK_AUDI, MAP_AUDI_VERSION, sizeof(MapAudio)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(PackedName(read->filenameAmbientDaySurface), "amb");
    EXPECT_EQ(PackedName(read->filenameAmbientDayUnderwater), "uw");
    EXPECT_EQ(PackedName(read->filenameAmbientNightSurface), "-");
    ASSERT_EQ(Val(read->audioRegionCount), 2u);
    // The old records set no number, so the 2 of the second region comes from its place, counted
    // from 1.
    EXPECT_EQ(Val(read->audioRegions[1].guid), 2u);
    EXPECT_EQ(PackedName(read->audioRegions[0].filenameSourceDay), "a.scr");
    EXPECT_EQ(Val(read->audioRegions[1].flags), 0u);
    EXPECT_EQ(Val(read->audioDepCount), 0u);
    pack->UnlockChunk(MAP_CHUNK_AUDI);
    pack->Release();

    // Map type 2 copies nothing and says so; a map without the chunk copies nothing.
    pack = maptest::OpenTestPack(Copied(file, 2, &result));
    // The result tells the two empty outcomes apart: false for a map type whose audio is not
    // copied, true for a map that had no chunk to copy. In both the version reads -1, which stands
    // for a missing chunk.
    EXPECT_FALSE(result);
    EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_AUDI), -1);
    pack->Release();
    CMapWriter empty(1, 0);
    pack = maptest::OpenTestPack(Copied(Bytes(&empty), 1, &result));
    EXPECT_TRUE(result);
    EXPECT_EQ(pack->GetChunkVersion(MAP_CHUNK_AUDI), -1);
    pack->Release();
}

TEST(MapAudioChunkTest, MapsLoadWithAnEmptyAudioModule) {
    // Loading builds a map's modules from the registry, so they have to be registered before the
    // map is loaded.
    maptest::RegisterTestModules();
    CMap* map = maptest::LoadTestMap(maptest::WriteTestMap());
    ASSERT_NE(map, nullptr);
    auto* audio = dynamic_cast<MapAudioManager*>(map->GetModule(MAP_MODULE_AUDIO));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->RegionCount(), 0u);
    map->Update(0.1f, {0, 0, -100}, {100, 0, 0}, {0, 0, -1});  // the map's frame advances it
    // One frame makes one query even though the module holds no region.
    EXPECT_EQ(audio->BoxQueries(), 1u);
    // The map goes first, while the registry that its modules came from is still filled.
    MapDestroy(map);
    MapRegistryReset();
}

// The file's ambience by day reaches the module as it loads: the surface
// and the underwater scripts of the chunk, a name longer than a player
// holds cut to its size, and a chunk without names (or no chunk) leaving
// both without a script. Night names and regions stay the game's.
TEST(MapAudioChunkTest, TheFilesDayAmbienceIsTheLoadedModulesAmbience) {
    maptest::RegisterTestModules();
    // The length must stay above NAME_CHARS - 1, or nothing would be cut. The table below keeps
    // only a pointer to the text, so the string has to outlive it.
    const std::u16string longName(400, u'a');
    const struct {
        const char* what;
        const char16_t* surface;
        const char16_t* underwater;
        bool chunk;
        std::string wantSurface, wantUnderwater;
    } cases[] = {
        {"both", u"wind.scr", u"deep.scr", true, "wind.scr", "deep.scr"},
        {"long", longName.c_str(), nullptr, true, std::string(MapAudioPlayer::NAME_CHARS - 1, 'a'), ""},
        {"no names", nullptr, nullptr, true, "", ""},
        {"no chunk", nullptr, nullptr, false, "", ""},
    };
    // The test map with the case's audio chunk written into it.
    const std::vector<uint8_t> plain = maptest::WriteTestMap();
    for (const auto& c : cases) {
        // Every case starts from the plain map again, so the chunk of one case cannot leak into
        // the next; the case without a chunk relies on that.
        std::vector<uint8_t> file = plain;
        if (c.chunk) {
            // Each chunk also carries a night name that no case expects, which would show up if
            // the module took the wrong one.
            const MapAudio audio = {c.surface, c.underwater, u"night.scr", nullptr, 0, nullptr, 0, nullptr, 0, nullptr};
            IPackFile* pack = maptest::OpenTestPack(plain);
            ASSERT_NE(pack, nullptr);
            pack->WriteChunk(MAP_CHUNK_AUDI, MAP_AUDI_VERSION, MAP_AUDIO, &audio);
            TArray<uint8_t> bytes;
            pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
            pack->Release();
            file.assign(bytes.begin(), bytes.end());
        }
        CMap* map = maptest::LoadTestMap(file);
        ASSERT_NE(map, nullptr) << c.what;
        auto* audio = dynamic_cast<MapAudioManager*>(map->GetModule(MAP_MODULE_AUDIO));
        ASSERT_NE(audio, nullptr) << c.what;
        // Narrow makes an empty text of null as well, so a module without a script passes
        // whichever of the two it returns.
        EXPECT_EQ(Narrow(audio->GetSurfaceAmbient()), c.wantSurface) << c.what;
        EXPECT_EQ(Narrow(audio->GetUnderwaterAmbient()), c.wantUnderwater) << c.what;
        MapDestroy(map);
    }
    MapRegistryReset();
}

// The file's regions come with the loaded module, kept for the game layer:
// none plays until it describes them (day names, the ids the file gives),
// and a record the module could not play is left out with a line: a type
// past the last, a polygon of two points, a place that is no number.
TEST(MapAudioChunkTest, TheFilesRegionsAreKeptForTheGameToDescribe) {
    maptest::RegisterTestModules();
    float triangle[3][3] = {{0, 0, 0}, {500, 0, 0}, {0, 500, 0}};
    // Records 0 and 1 can be played. The other three are copies of them with one thing spoiled in
    // each, so that each is refused for that reason alone, and the ids 11 to 15 tell them apart in
    // the log.
    PackMapAudioRegion regions[5] = {};
    regions[0].regionType = MAP_AUDIO_POINT;
    regions[0].filenameSourceDay = u"fountain.scr";
    regions[0].filenameSourceNight = u"night.scr";
    regions[0].position[0] = 150;
    regions[0].fadeBand = 1;
    regions[0].guid = 11;
    regions[0].flags = MAP_AUDIO_REGION_UNDERWATER;
    regions[1].regionType = MAP_AUDIO_POLYGON_AMBIENT;
    regions[1].filenameAmbientDay = u"meadow.scr";
    regions[1].pointCount = 3;
    regions[1].points = triangle;
    regions[1].fadeBand = 50;
    regions[1].height = 300;
    regions[1].guid = 12;
    regions[2] = regions[1];
    regions[2].pointCount = 2;
    regions[2].guid = 13;
    regions[3] = regions[0];
    regions[3].regionType = MAP_AUDIO_NONE;
    regions[3].guid = 14;
    regions[4] = regions[0];
    // One coordinate that is no number is enough to make the whole place unusable; the other two
    // stay valid.
    regions[4].position[1] = std::nanf("");
    regions[4].guid = 15;
    const MapAudio audio = {u"wind.scr", nullptr, nullptr, nullptr, 5, regions, 0, nullptr, 0, nullptr};
    IPackFile* pack = maptest::OpenTestPack(maptest::WriteTestMap());
    ASSERT_NE(pack, nullptr);
    pack->WriteChunk(MAP_CHUNK_AUDI, MAP_AUDI_VERSION, MAP_AUDIO, &audio);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();

    // The capture has to begin before the load, because that is when the refused regions are
    // reported.
    CLogCapture log;
    CMap* map = maptest::LoadTestMap(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(map, nullptr);
    std::vector<std::string> dropped;
    // Only lines about regions are kept, so other messages of the load do not matter. The
    // comparison below still fixes their number, text and order, which is that of the file.
    for (const std::string& line : CLogCapture::Take())
        if (line.find("map audio region") != std::string::npos)
            dropped.push_back(line);
    EXPECT_EQ(dropped, (std::vector<std::string>{
                           "Error:Data check failed: map audio region 13: no region the audio module can play, left out",
                           "Error:Data check failed: map audio region 14: no region the audio module can play, left out",
                           "Error:Data check failed: map audio region 15: no region the audio module can play, left out"}));
    auto* module = dynamic_cast<MapAudioManager*>(map->GetModule(MAP_MODULE_AUDIO));
    ASSERT_NE(module, nullptr);
    // Five records less the three refused leave two, which wait apart from the playing regions:
    // RegionCount stays 0 until they are described.
    EXPECT_EQ(module->FileRegionCount(), 2u);
    EXPECT_EQ(module->RegionCount(), 0u);
    EXPECT_FALSE(module->FileRegionsDescribed());
    module->DescribeFileRegions();
    EXPECT_TRUE(module->FileRegionsDescribed());
    module->DescribeFileRegions();  // once more: the same regions under their ids
    // Regions are held by id, so describing 11 and 12 again replaces them; otherwise the count
    // would be 4.
    ASSERT_EQ(module->RegionCount(), 2u);
    MapAudioRegionDesc point, meadow;
    ASSERT_TRUE(module->GetRegionDesc(11, &point));
    EXPECT_EQ(point.type, uint32_t{MAP_AUDIO_POINT});
    // The record also named a night script; the description takes the day's.
    EXPECT_EQ(Narrow(point.sourceScript), "fountain.scr");
    EXPECT_EQ(point.position.x, 150.0f);
    ASSERT_TRUE(module->GetRegionDesc(12, &meadow));
    EXPECT_EQ(Narrow(meadow.ambientScript), "meadow.scr");
    EXPECT_EQ(meadow.pointCount, 3u);
    MapDestroy(map);
    MapRegistryReset();
}

}  // namespace
}  // namespace mapaudiotest
