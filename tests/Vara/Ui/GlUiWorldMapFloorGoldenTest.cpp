// The world map's floor drawn from its zoom planes on GL: level 0's
// chunks close over the player, level 2's far out, the floor fade half way
// to the floor above, and the maps the player has not revealed dimmed. The
// floor changer after a step to the upper floor, and the map a third of
// the way through its opening, zooming in from far out.
// Each page is one colour (a checker of two tones per level, the levels in
// different tones), so the picture shows which plane draws where.

#include <gtest/gtest.h>

#include <map>

#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrTex.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapItemImagePaged.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiWorldMapFloorTests {

using namespace Ui::WorldMap;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

namespace {

constexpr uint32_t FLOOR_SIDE = 16384;
// Floor f's level n image.
constexpr uint32_t ImageId(uint32_t floor, uint32_t level) { return 880000 + floor * 10 + level; }

// Every page of the image exists and is one colour.
class CSolidImage final : public IWmPlaneImage {
public:
    explicit CSolidImage(uint32_t fileId) : m_floor((fileId - 880000) / 10), m_level((fileId - 880000) % 10) {}
    ~CSolidImage() {
        for (auto& [key, texture] : m_pages)
            texture->Release();
    }
    bool IsReady() override { return true; }
    bool HasPage(uint32_t, Coord2u) override { return true; }
    bool RequestPage(uint32_t, Coord2u) override { return true; }
    GrTexture* GetPage(uint32_t, Coord2u page) override {
        GrTexture*& texture = m_pages[{page.x, page.y}];
        if (!texture) {
            // Level 0 warm, 2 green, others grey; floor 2 in blues.
            static constexpr uint32_t TONES[4][2] = {
                {0xFFD8C8A0, 0xFFC0AE84}, {0xFFB0B0B0, 0xFF989898}, {0xFF98C088, 0xFF80A870}, {0xFF909090, 0xFF787878}};
            const uint32_t color = m_floor == 2 ? ((page.x + page.y) & 1 ? 0xFF7880A8 : 0xFF8890B8)
                                                : TONES[m_level & 3][(page.x + page.y) & 1];
            texture = GrBuildColorTextureDefault(color);
        }
        return texture;
    }
    void Release() override { delete this; }

private:
    uint32_t m_floor, m_level;
    std::map<std::pair<uint32_t, uint32_t>, GrTexture*> m_pages;
};

// An interior's image: one red page, level 0's page (16, 16) counted from
// the top, the chunk up and left of the view's corner below.
constexpr uint32_t INTERIOR_FILE = 889000;
class CInteriorImage final : public IWmPlaneImage {
public:
    ~CInteriorImage() {
        if (m_page)
            m_page->Release();
    }
    bool IsReady() override { return true; }
    bool HasPage(uint32_t, Coord2u page) override { return page.x == 16 && page.y == 16; }
    bool RequestPage(uint32_t, Coord2u) override { return true; }
    GrTexture* GetPage(uint32_t level, Coord2u page) override {
        if (!HasPage(level, page))
            return nullptr;
        if (!m_page)
            m_page = GrBuildColorTextureDefault(0xFFD04038);
        return m_page;
    }
    bool GetPageBounds(uint32_t, Coord2u* first, Coord2u* last) override {
        *first = *last = Coord2u{16, 16};
        return true;
    }
    void Release() override { delete this; }

private:
    GrTexture* m_page = nullptr;
};

IWmPlaneImage* OpenSolid(uint32_t fileId) {
    if (fileId == INTERIOR_FILE)
        return new CInteriorImage;
    return new CSolidImage(fileId);
}

// The generated continent's three maps on two floors with images; the
// player on the coast (map 10), which with the Fens (12) is revealed.
class CFloorEnv final : public IWorldMapEnv {
public:
    CFloorEnv() {
        maps[0] = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        maps[1] = WorldMapData{{-1000, -1000, 1000, 1000}, {6400, 8448, 8128, 9984}, nullptr, 0, 12};
        maps[2] = WorldMapData{{-1000, -1000, 1000, 1000}, {9792, 6912, 11072, 8704}, nullptr, 0, 14};
        for (uint32_t f = 0; f < 2; ++f) {
            floors[f].maps = maps;
            floors[f].mapCount = 3;
            floors[f].floorId = f + 1;
            floors[f].width = floors[f].height = FLOOR_SIDE;
            floors[f].clampedView = {0, 0, float(FLOOR_SIDE), float(FLOOR_SIDE)};
            for (uint32_t level = 0; level < 4; ++level)
                floors[f].zoom[level * 2] = {ImageId(f + 1, level), FLOOR_SIDE >> level, FLOOR_SIDE >> level};
        }
        floors[0].interiors = interiors;
        floors[0].interiorCount = 1;
        continent = {2, floors};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override { return *at = {8960, 8960}, true; }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    bool GetRevealedMaps(int32_t, TBitArray* out) override {
        out->Set(0);
        out->Set(1);
        return true;
    }
    bool GetInterior(Coord2i* key, uint32_t* state) override {
        *key = {3, 4}, *state = interiorState;
        return inside;
    }
    bool HasPlayer() override { return true; }
    bool IsKeyDown(uint32_t) override { return false; }
    bool PanelsAllowed() override { return false; }
    bool GetControlledWorldPosition(Coord3f* out) override { return *out = {0, 0, 0}, true; }
    int32_t GetPlayerFloor() override { return playerFloor; }

    int32_t playerFloor = WM_FLOOR_NONE;
    bool inside = false;
    uint32_t interiorState = 0;
    const Ui::WorldMapManagers::WorldMapDataInterior interiors[1] = {{INTERIOR_FILE, 0, 3, 4, 0, 10}};
    WorldMapData maps[3]{};
    WorldMapDataFloor floors[2]{};
    WorldMapDataContinent continent{};
};

class GlUiWorldMapFloorGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        WorldMapPlaneSetOpener(OpenSolid);
        WorldMapSetEnv(&m_env);
        m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
        FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
        Frames(40);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_map);
        FrameUpdate(0, 0, 0);
        WorldMapSetEnv(nullptr);
        WorldMapPlaneSetOpener(nullptr);
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i)
            FrameUpdate(0.05f, 0, 0);
    }
    Ui::WorldMapManagers::CWmRenderManager* Manager() const { return WorldMapGetManager(m_map); }
    // The map made again (its art already loaded), after a number of frames.
    void Reopen(int frames) {
        FrameDestroyIfValid(m_map);
        FrameUpdate(0, 0, 0);
        m_map = FrameCreate(FrameGetRootId(), 0, 46, WorldMapProc, nullptr);
        FrameSetPosSize(m_map, {0, 0}, {float(WIDTH), float(HEIGHT)});
        Frames(frames);
    }
    CWmFloorChanger* Changer() const {
        const uint32_t changer = FrameGetChild(m_map, WORLD_MAP_CHILD_FLOOR_CHANGER);
        return changer ? static_cast<CWmFloorChanger*>(FrameGetInstance(changer)) : nullptr;
    }

    CFloorEnv m_env;
    uint32_t m_map = 0;
};

TEST_F(GlUiWorldMapFloorGolden, LevelZerosChunksMeetInACheckerOnAChunkCorner) {
    if (!m_started)
        GTEST_SKIP();
    ASSERT_NE(Manager(), nullptr);
    // On a corner of four chunks (17 x 512 units each way), the checker shows.
    Manager()->FocusContinent({8704, 8704}, 4);
    Frames(30);
    EXPECT_EQ(Manager()->GetRenderer().GetActivePlane(), 0u);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-world-map-floor-level0"));
}

// Inside an interior of the coast whose state dims the map: its red page
// lies over the chunk up and left of the corner, undimmed, while the
// checker around it shows at half brightness.
TEST_F(GlUiWorldMapFloorGolden, AnInteriorLiesOverItsChunkWithTheMapDimmedAroundIt) {
    if (!m_started)
        GTEST_SKIP();
    ASSERT_NE(Manager(), nullptr);
    m_env.inside = true, m_env.interiorState = 0x10;
    Manager()->FocusContinent({8704, 8704}, 4);
    Frames(40);
    ASSERT_NE(Manager()->GetRenderer().GetInterior().GetShown(), nullptr);
    EXPECT_GT(Manager()->GetRenderer().GetPlane(0).GetDim(), 0.99f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-world-map-floor-interior"));
}

TEST_F(GlUiWorldMapFloorGolden, LevelTwosChunksFarOutOverTheThreeMaps) {
    if (!m_started)
        GTEST_SKIP();
    ASSERT_NE(Manager(), nullptr);
    Manager()->ZoomToLevel(2.0f, {9300, 8600}, true);
    Frames(60);
    EXPECT_EQ(Manager()->GetRenderer().GetActivePlane(), 2u);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-world-map-floor-level2"));
}

TEST_F(GlUiWorldMapFloorGolden, AFloorStepPartWayThroughItsFadeOut) {
    if (!m_started)
        GTEST_SKIP();
    ASSERT_NE(Manager(), nullptr);
    // The art first: settling runs frames, which would end the fade.
    GlUiGeneratedArt::Settle();
    ASSERT_TRUE(Manager()->StepFloor(1));
    // A frame of 50 ms takes the fade part of the way down.
    Frames(1);
    const uint32_t cover = Manager()->GetRenderer().GetCoverOpacity();
    EXPECT_GT(cover, 40u);
    EXPECT_LT(cover, 215u);
    EXPECT_EQ(Manager()->GetRenderer().GetFloor(), 1) << "the floor swaps at the bottom of the fade";
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-world-map-floor-fade"));
}

// The player stands on the lower floor; a step up shows the upper floor
// (blue) and moves the changer's highlight to its upper diamond, while the
// player's marker stays beside the lower one.
TEST_F(GlUiWorldMapFloorGolden, TheFloorChangerAfterAStepToTheUpperFloor) {
    if (!m_started)
        GTEST_SKIP();
    m_env.playerFloor = 1;
    GlUiGeneratedArt::Settle();
    Reopen(40);
    CWmFloorChanger* changer = Changer();
    ASSERT_NE(changer, nullptr);
    EXPECT_EQ(changer->GetSelectedFloor(), 1);
    ASSERT_TRUE(Manager()->StepFloor(1));
    Frames(40);
    EXPECT_EQ(Manager()->GetRenderer().GetFloor(), 2);
    EXPECT_EQ(changer->GetSelectedFloor(), 2);
    EXPECT_EQ(changer->GetPlayerFloor(), 1);
    EXPECT_FALSE(static_cast<CWmFloorIcon*>(FrameGetInstance(changer->GetIcon(0)))->IsHighlighted());
    EXPECT_TRUE(static_cast<CWmFloorIcon*>(FrameGetInstance(changer->GetIcon(1)))->IsHighlighted());
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-world-map-floor-changer"));
}

// Four frames of 50 ms into the 0.6 s opening: the view is still far out
// (between levels 0 and the farthest) over the player, zooming in.
TEST_F(GlUiWorldMapFloorGolden, TheOpeningPartWayZoomsInFromFarOut) {
    if (!m_started)
        GTEST_SKIP();
    GlUiGeneratedArt::Settle();
    Reopen(4);
    auto* map = static_cast<CWorldMap*>(FrameGetInstance(m_map));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTransition().GetState(), WM_TRANSITION_OPENING);
    const float level = Manager()->GetZoomLevel();
    EXPECT_GT(level, 0.5f);
    EXPECT_LT(level, float(Ui::WorldMapManagers::CWmRenderManager::LEVEL_MAX));
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-world-map-opening"));
}

}  // namespace
}  // namespace GlUiWorldMapFloorTests
