#include "Services/WorldState/WorldState.h"

#include "Services/Clipboard/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WorldStateTest : public testing::Test {
protected:
    void SetUp() override { WorldStateClear(); }
    // The process's clipboard is emptied again, as later tests find it.
    void TearDown() override { ClipboardSetText(u""); }
};

std::u16string Str(const char16_t* text) { return text; }

}  // namespace

TEST_F(WorldStateTest, NothingSetWritesAnEmptyElement) {
    EXPECT_EQ(Str(WorldStateToXml(WORLDSTATE_ALL)), u"<WorldState />");
    WorldStateSetCameraPos({1, 2, 3});
    EXPECT_EQ(Str(WorldStateToXml(WORLDSTATE_ALL)), u"<WorldState CameraPos=\"1, 2, 3\" />");
    EXPECT_EQ(Str(WorldStateToXml(WORLDSTATE_FPS)), u"<WorldState />");
}

TEST_F(WorldStateTest, NameSetters) {
    const std::u16string longName(200, u'n');
    WorldStateSetMapName(longName.c_str());
    EXPECT_EQ(Str(WorldStateGet()->mapName), longName.substr(0, 127));
    WorldStateSetMapNamespace(u"ns");
    WorldStateSetMapType(u"pvp");
    WorldStateSetMapType(u"");
    EXPECT_EQ(WorldStateGet()->setMask & WORLDSTATE_MAP_TYPE, 0u);
    EXPECT_EQ(Str(WorldStateGet()->mapType), u"");
    EXPECT_EQ(Str(WorldStateGet()->mapNamespace), u"ns");
    WorldStateSetMapNamespace(nullptr);
    EXPECT_EQ(WorldStateGet()->setMask, uint32_t{WORLDSTATE_MAP_NAME});
}

TEST_F(WorldStateTest, AFullRecordReadsBack) {
    WorldStateSetCameraFwd({0, -1, 0.5f});
    WorldStateSetCameraPos({100.25f, -2, 3});
    WorldStateSetBufferCapacity(1);
    WorldStateSetBufferUsed(2);
    WorldStateSetDrawCalls(3);
    WorldStateSetFps(60);
    WorldStateSetEffectLights(5);
    WorldStateSetLights(6);
    WorldStateSetMaterials(7);
    WorldStateGet()->occlusionDynamicObjects = 8;
    WorldStateGet()->setMask |= WORLDSTATE_OCCLUSION_DYNAMIC_OBJECTS;
    WorldStateSetParticles(9);
    WorldStateSetSubmodels(10);
    WorldStateSetTextureLoadsPending(11);
    WorldStateSetTextureMemory(-12);
    WorldStateSetTriangles(13);
    WorldStateSetVerticesSoftwareTransformed(14);
    WorldStateSetVideoMemoryTotal(2147483647);
    StrCopy(WorldStateGet()->map, u"maps/harrows-reach.map", WORLDSTATE_MAP_CHARS);
    WorldStateGet()->setMask |= WORLDSTATE_MAP;
    WorldStateSetMapName(u"Harrow's Reach \"Harbor\" & <Docks>");
    WorldStateSetMapNamespace(u"core");
    WorldStateSetMapSector(u"Lantern Square");
    WorldStateSetMapType(u"Public");
    WorldStateSetMapFloor(-2);
    WorldStateSetMapId(50);
    WorldStateSetMapGuid(Guid{0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}});
    WorldStateSetMapTimeOfDay(0.3333333f);
    WorldStateSetPlayerFacing({1, 0, 0});
    WorldStateSetPlayerPos({-1234.5f, 17, 0.125f});
    WorldStateSetPlayerVelocity({0, 0, -9.5f});

    const std::u16string text = WorldStateToXml(WORLDSTATE_ALL);
    EXPECT_NE(text.find(u"MapName=\"Harrow&apos;s Reach &quot;Harbor&quot; &amp; &lt;Docks&gt;\""), std::u16string::npos);
    WorldState read;
    WorldStateFromText(&read, text.c_str());
    const WorldState& set = *WorldStateGet();
    EXPECT_EQ(read.setMask, set.setMask);
    EXPECT_EQ(read.videoMemoryTotal, 2147483647);
    EXPECT_EQ(read.textureMemory, -12);
    EXPECT_EQ(read.occlusionDynamicObjects, 8);
    EXPECT_EQ(read.mapFloor, -2);
    EXPECT_EQ(read.mapId, 50);
    EXPECT_EQ(Str(read.map), u"maps/harrows-reach.map");
    EXPECT_EQ(Str(read.mapName), u"Harrow's Reach \"Harbor\" & <Docks>");
    EXPECT_EQ(Str(read.mapSector), u"Lantern Square");
    EXPECT_EQ(Str(read.mapGuid), u"01234567-89AB-CDEF-0102-030405060708");
    EXPECT_FLOAT_EQ(read.mapTimeOfDay, 0.333333f);
    EXPECT_EQ(read.cameraPos.x, 100.25f);
    EXPECT_EQ(read.cameraFwd.y, -1.0f);
    EXPECT_EQ(read.playerPos.x, -1234.5f);
    EXPECT_EQ(read.playerPos.z, 0.125f);
    EXPECT_EQ(read.playerVelocity.z, -9.5f);
}

TEST_F(WorldStateTest, ReadingOddTexts) {
    WorldState read;
    WorldStateFromText(&read, u"<Anything MapFloor='0x10' MapId='010' Fps='x' Unknown='1' CameraPos='1,2'/>");
    EXPECT_EQ(read.mapFloor, 16);
    EXPECT_EQ(read.mapId, 8);
    EXPECT_EQ(read.fps, 0);
    EXPECT_EQ(read.cameraPos.x, 1.0f);
    EXPECT_EQ(read.cameraPos.z, 0.0f);
    EXPECT_EQ(read.setMask, uint32_t{WORLDSTATE_MAP_FLOOR | WORLDSTATE_MAP_ID | WORLDSTATE_FPS | WORLDSTATE_CAMERA_POS});
    WorldStateFromText(&read, u"not xml");
    EXPECT_EQ(read.setMask, 0u);
    WorldStateFromText(&read, u"<w MapName='caf\u00e9'/>");
    EXPECT_EQ(Str(read.mapName), u"caf?");
}

TEST_F(WorldStateTest, ThroughTheClipboard) {
    WorldStateSetFps(30);
    WorldStateSetMapName(u"Town");
    ASSERT_TRUE(WorldStateCopyToClipboard(WORLDSTATE_ALL));
    WorldState read;
    WorldStateFromClipboard(&read);
    EXPECT_EQ(read.fps, 30);
    EXPECT_EQ(Str(read.mapName), u"Town");
}
