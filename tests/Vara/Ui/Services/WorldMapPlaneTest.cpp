// The world map's zoom planes and its floor renderer: which chunks a view
// wants, their fades in and out with the coverage between levels, a page
// at half resolution, images off the 512 grid, rebuilding dirty chunks;
// the floor fade, the revealed-maps mask and a continent without floors.

#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapItemImagePaged.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace WorldMapPlaneTests {
namespace {

using namespace Ui::WorldMap;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataFloor;

// Textures are only compared here, never used.
GrTexture* FakeTexture(uint32_t file, Coord2u page) {
    // The address packs file, row and column, so two textures are equal just when file and page
    // are, as long as rows and columns stay under 256. File 1, page (1, 2) gives 0x10010201 times
    // 16. The pointer leads nowhere and must not be followed.
    return reinterpret_cast<GrTexture*>(uintptr_t(0x10000000u + file * 0x10000u + page.y * 0x100u + page.x) * 16u);
}

// Every page of the image exists (unless listed missing); a page loads on
// the frame after it is asked for.
class CFakeImage final : public IWmPlaneImage {
public:
    explicit CFakeImage(uint32_t file) : m_file(file) {}
    bool IsReady() override { return ready; }
    bool HasPage(uint32_t, Coord2u page) override {
        // The bounds are inclusive at both ends, so first equal to last is an image of one page.
        // The missing set still applies inside them.
        if (bounded && (page.x < first.x || page.y < first.y || page.x > last.x || page.y > last.y))
            return false;
        return !missing.count({page.x, page.y});
    }
    // False means the image has no bounds of its own, and the two outputs are left untouched.
    bool GetPageBounds(uint32_t, Coord2u* from, Coord2u* to) override {
        if (!bounded)
            return false;
        *from = first, *to = last;
        return true;
    }
    // The insert succeeds only the first time, so the first request answers false and later ones
    // true. The level is ignored and pages are not forgotten, so a page asked for once stays
    // loaded for the life of the image.
    bool RequestPage(uint32_t, Coord2u page) override { return !asked.insert({page.x, page.y}).second; }
    GrTexture* GetPage(uint32_t, Coord2u page) override { return FakeTexture(m_file, page); }
    // The image deletes itself, so it has to come from new, and a pointer kept elsewhere is dead
    // after this call.
    void Release() override { delete this; }

    bool ready = true;
    std::set<std::pair<uint32_t, uint32_t>> missing, asked;
    // An image of only these pages (an interior's).
    bool bounded = false;
    Coord2u first{0, 0}, last{0, 0};

private:
    uint32_t m_file;
};

// The latest image opened for each file number, so that a test can reach into an image its plane
// has opened. Entries are not removed on release: use one only while the plane that opened it
// still holds it.
std::map<uint32_t, CFakeImage*> s_opened;
IWmPlaneImage* OpenFake(uint32_t file) {
    // The one file number that fails to open, for the tests of a failed load.
    if (file == 0xBAD)
        return nullptr;
    return s_opened[file] = new CFakeImage(file);
}

constexpr float FRAME = 1.0f / 30.0f;

// Steps the plane in whole frames, so the time run can pass the given length by part of a frame.
// The same rectangle serves as both of the views that Advance takes.
void Frames(CWorldMapPlane& plane, float seconds, const ViewRect& view, bool active) {
    for (float t = 0; t < seconds; t += FRAME)
        plane.Advance(FRAME, view, view, active);
}

// A plane of 4 x 4 chunks of 512 floor pixels.
struct PlaneFixture {
    // Declared before the plane, which keeps a pointer to it: the coverage is then built first and
    // destroyed last. The tests also write to it directly, to play the part of other levels.
    WorldMapCoverage coverage;
    CWorldMapPlane plane;
    // The default limit of 64 is well above the 16 chunks of this floor, so it holds nothing back
    // unless a test passes a smaller one.
    explicit PlaneFixture(int32_t level, uint32_t limit = 64) : plane(level, &coverage) {
        coverage.Reset({2048, 2048}, 512);
        const WmPlaneImageDesc desc{1, 0, {2048u >> level, 2048u >> level}};
        // Every level's image is on the grid here: give the reference at full size.
        const WmPlaneImageDesc full{1, 0, {2048, 2048}};
        EXPECT_TRUE(plane.SetImages(level == 0 ? &desc : &full, 1, {2048, 2048}, OpenFake));
        plane.SetChunkLimit(limit);
    }
};

TEST(WorldMapPlane, AViewInsideOneChunkWantsTheThreeByThreeAroundItAndALimitOfZeroStillBuildsOne) {
    struct {
        ViewRect view;
        // First column, first row, end column, end row, with the ends exclusive. A view from 600
        // to 700 lies in chunk 1 (600 / 512); one chunk of margin on each side makes 0 to 2,
        // written 0 and 3.
        int32_t range[4];
    } cases[] = {
        {{600, 600, 700, 700}, {0, 0, 3, 3}},          // chunk (1, 1): 0 to 2 each way
        {{1100, 1100, 1200, 1200}, {1, 1, 4, 4}},      // chunk (2, 2)
        {{10, 10, 20, 20}, {0, 0, 2, 2}},              // the corner: fewer at the border
        {{-1e30f, -5, 1e30f, 5}, {0, 0, 4, 2}},        // far off the floor: limited
    };
    for (const auto& c : cases) {
        // A new plane for each case, since chunks made for an earlier view would linger and spoil
        // the total.
        PlaneFixture f(0);
        Frames(f.plane, 0.1f, c.view, true);
        const int32_t* r = f.plane.GetWantedRange();
        EXPECT_EQ(std::vector<int32_t>(r, r + 4), std::vector<int32_t>(c.range, c.range + 4)) << c.view.x0;
        // Every wanted chunk is made within the 0.1 s: 3 x 3 = 9 in the first case, 2 x 2 = 4 in
        // the corner.
        EXPECT_EQ(f.plane.GetChunkTotal(), unsigned((c.range[2] - c.range[0]) * (c.range[3] - c.range[1])));
    }
    PlaneFixture limited(0, 0);
    Frames(limited.plane, 0.1f, {600, 600, 700, 700}, true);
    EXPECT_EQ(limited.plane.GetChunkTotal(), 1u);
    // An inactive plane makes none.
    PlaneFixture idle(0);
    Frames(idle.plane, 0.1f, {600, 600, 700, 700}, false);
    EXPECT_EQ(idle.plane.GetChunkTotal(), 0u);
}

TEST(WorldMapPlane, AChunkCoveredByALessDetailedLevelStartsOpaqueAndOthersFadeInFromZero) {
    const ViewRect view{600, 600, 700, 700};  // inside chunk (1, 1)
    for (const bool covered : {true, false}) {
        // Built inside the loop so that both runs start with no chunks and no coverage from the
        // other.
        PlaneFixture f(0);
        // Level 1's chunk (0, 0) of 1024 pixels holds chunk (1, 1)'s area.
        f.coverage.SetCovered(1, {0, 0}, covered);
        f.plane.Advance(FRAME, view, view, true);  // made; its pages asked for
        f.plane.Advance(FRAME, view, view, true);  // loaded: fading in
        CWorldMapPlane::ChunkState state;
        float opacity = -1;
        ASSERT_TRUE(f.plane.GetChunk({1, 1}, &state, &opacity));
        if (covered) {
            // The area is already painted by level 1, so a fade from zero would have nothing to
            // reveal; the chunk is opaque as soon as its page is there and counts as shown a frame
            // later.
            EXPECT_GT(opacity, 0.99f);
            f.plane.Advance(FRAME, view, view, true);
            ASSERT_TRUE(f.plane.GetChunk({1, 1}, &state, &opacity));
            EXPECT_EQ(state, CWorldMapPlane::CHUNK_SHOWN);
            continue;
        }
        EXPECT_EQ(state, CWorldMapPlane::CHUNK_FADING_IN);
        EXPECT_LT(opacity, 0.5f);
        EXPECT_TRUE(f.plane.IsBusy());
        Frames(f.plane, 2.0f, view, true);
        ASSERT_TRUE(f.plane.GetChunk({1, 1}, &state, &opacity));
        EXPECT_EQ(state, CWorldMapPlane::CHUNK_SHOWN);
        // A chunk that is fully shown sets its own bit in the shared coverage, which is how the
        // planes of other levels learn that this area is taken care of.
        EXPECT_TRUE(f.coverage.IsCovered(0, {1, 1}));
        EXPECT_FALSE(f.plane.IsBusy());
    }
}

TEST(WorldMapPlane, AChunkOutOfRangeFadesTwoSecondsLaterAndComesBackWhenWantedAgain) {
    PlaneFixture f(0);
    // The left view wants columns 0 and 1, the right one (1900 / 512 = 3) columns 2 and 3. The two
    // share no column, so moving right puts chunk (0, 1) out of range.
    const ViewRect left{10, 600, 20, 700}, right{1900, 600, 2000, 700};
    Frames(f.plane, 2.0f, left, true);
    CWorldMapPlane::ChunkState state;
    ASSERT_TRUE(f.plane.GetChunk({0, 1}, &state, nullptr));
    EXPECT_EQ(state, CWorldMapPlane::CHUNK_SHOWN);
    // Just under the two seconds an unwanted chunk is kept; the 0.2 s that follow take it past
    // them.
    Frames(f.plane, 1.9f, right, true);
    ASSERT_TRUE(f.plane.GetChunk({0, 1}, &state, nullptr));
    EXPECT_EQ(state, CWorldMapPlane::CHUNK_SHOWN) << "still lingering";
    Frames(f.plane, 0.2f, right, true);
    ASSERT_TRUE(f.plane.GetChunk({0, 1}, &state, nullptr));
    EXPECT_EQ(state, CWorldMapPlane::CHUNK_FADING_OUT);
    // The bit goes when the fade out begins, not when it ends, so other levels stop relying on
    // this chunk while it is still partly visible.
    EXPECT_FALSE(f.coverage.IsCovered(0, {0, 1}));
    // Wanted again while it fades: it fades back in.
    f.plane.Advance(FRAME, left, left, true);
    ASSERT_TRUE(f.plane.GetChunk({0, 1}, &state, nullptr));
    EXPECT_EQ(state, CWorldMapPlane::CHUNK_FADING_IN);
    // Left for good, it goes.
    Frames(f.plane, 4.0f, right, true);
    // Both outputs may be null when only the chunk's existence is in question.
    EXPECT_FALSE(f.plane.GetChunk({0, 1}, nullptr, nullptr));
}

TEST(WorldMapPlane, AnInactivePlaneKeepsItsChunksUntilAnotherLevelCoversThem) {
    PlaneFixture f(1);
    const ViewRect view{600, 600, 700, 700};
    Frames(f.plane, 2.0f, view, true);
    // Far longer than the two seconds after which an active plane lets go of a chunk out of range.
    // Being inactive is therefore not enough to drop chunks: until another level covers the area,
    // they are what there is to see.
    Frames(f.plane, 5.0f, view, false);
    CWorldMapPlane::ChunkState state;
    ASSERT_TRUE(f.plane.GetChunk({1, 1}, &state, nullptr));
    EXPECT_EQ(state, CWorldMapPlane::CHUNK_SHOWN);
    // No level 0 plane exists here; its bits are set by hand for all 4 x 4 chunks of the 2048
    // floor, so nothing of level 1 is needed any more.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            f.coverage.SetCovered(0, {x, y}, true);
    Frames(f.plane, 2.0f, view, false);
    EXPECT_EQ(f.plane.GetChunkTotal(), 0u);
}

TEST(WorldMapPlane, ImagesOffTheGridAreRefusedAndAHalfSizePageShowsItsHalfForTheChunk) {
    WorldMapCoverage coverage;
    CWorldMapPlane plane(0, &coverage);
    // 1000 is no multiple of 512, though 1024 is: one side off the grid is enough for a refusal.
    const WmPlaneImageDesc off{1, 0, {1000, 1024}};
    EXPECT_FALSE(plane.SetImages(&off, 1, {1000, 1024}, OpenFake));
    EXPECT_FALSE(plane.HasLayers());
    // The first image opens and the second does not. The set is taken whole or not at all, so the
    // plane ends without layers instead of keeping the first.
    const WmPlaneImageDesc missing[2] = {{1, 0, {1024, 1024}}, {0xBAD, 0, {512, 512}}};
    EXPECT_FALSE(plane.SetImages(missing, 2, {1024, 1024}, OpenFake));
    EXPECT_FALSE(plane.HasLayers());
    // A 1024 image gives 2 x 2 chunks; its half-size second image has one
    // page, whose halves the chunks share.
    coverage.Reset({1024, 1024}, 512);
    const WmPlaneImageDesc two[2] = {{1, 0, {1024, 1024}}, {2, 0, {512, 512}}};
    ASSERT_TRUE(plane.SetImages(two, 2, {1024, 1024}, OpenFake));
    EXPECT_EQ(plane.GetChunkCount().x, 2);
    EXPECT_EQ(plane.GetChunkCount().y, 2);
    Frames(plane, 2.0f, {100, 100, 900, 900}, true);
    TArray<WmChunkDraw> draws;
    plane.GetDraws(&draws);
    ASSERT_EQ(draws.Count(), 4u);
    for (const WmChunkDraw& d : draws) {
        // Chunk rows count upward and page rows downward: of two rows, chunk row 0 shows page row
        // 1 and chunk row 1 shows page row 0.
        const uint32_t row = 2 - d.chunk.y - 1;  // from the image's top
        EXPECT_EQ(d.texture, FakeTexture(1, {uint32_t(d.chunk.x), row}));
        EXPECT_EQ(d.secondTexture, FakeTexture(2, {0, 0}));
        // Chunk column 1 takes the page from 0.5 to 1, column 0 from 0 to 0.5.
        EXPECT_FLOAT_EQ(d.secondRect.x0, d.chunk.x == 1 ? 0.5f : 0.0f) << d.chunk.x;
        EXPECT_FLOAT_EQ(d.secondRect.x1 - d.secondRect.x0, 0.5f);
        // t runs upward: the top row shows the page's top half.
        EXPECT_FLOAT_EQ(d.secondRect.y0, row == 0 ? 0.5f : 0.0f) << row;
        EXPECT_FLOAT_EQ(d.opacity, 1.0f);
    }
}

TEST(WorldMapPlane, MarkingAnAreaDirtyRemakesExactlyTheChunksItTouchesAndCrossFadesThem) {
    PlaneFixture f(0);
    // 600 to 1400 touches chunks 1 and 2 each way; the margin of one adds 0 and 3, hence 4 x 4.
    const ViewRect view{600, 600, 1400, 1400};  // wants all 16
    Frames(f.plane, 2.0f, view, true);
    const unsigned built = f.plane.GetBuildCount();
    EXPECT_EQ(built, 16u);
    // No margin is added to a dirty area: 520 / 512 and 1000 / 512 both fall in column 1, and 520
    // and 900 both in row 1.
    f.plane.MarkDirty({520, 520, 1000, 900});  // chunk (1, 1) only
    f.plane.Advance(FRAME, view, view, true);
    EXPECT_EQ(f.plane.GetBuildCount(), built + 1);
    // The remade chunk is still fading over the old one, which counts as work in progress; without
    // dirt or fades the plane is idle again.
    EXPECT_TRUE(f.plane.IsBusy());
    Frames(f.plane, 2.0f, view, true);
    EXPECT_FALSE(f.plane.IsBusy());
    f.plane.MarkDirty({0, 0, 2048, 2048});
    f.plane.Advance(FRAME, view, view, true);
    // The build count runs on over the plane's life: 16 at first, 1 for the small area and 16 for
    // the whole floor make 33.
    EXPECT_EQ(f.plane.GetBuildCount(), built + 17);
}

TEST(WorldMapPlane, AnInteriorRemakesExactlyTheChunksUnderItsPagesOnceItsImageIsReady) {
    PlaneFixture f(0);
    const ViewRect view{600, 600, 1400, 1400};  // wants all 16
    Frames(f.plane, 2.0f, view, true);
    const unsigned built = f.plane.GetBuildCount();
    // Page (1, 1) counted from the top: chunk (1, 2) of the plane.
    auto* interior = new CFakeImage(77);
    // One page only. Pages count from the top and chunks from the bottom, so page row 1 of four
    // becomes chunk row 4 - 1 - 1 = 2, and the area below spans 2 x 512 to 3 x 512 in y.
    interior->bounded = true, interior->first = interior->last = {1, 1};
    interior->ready = false;
    const uint32_t id = f.plane.AddOverlay(interior, 0, 1.0f);
    // Zero is the answer for a refused overlay, so it can't be a valid id.
    ASSERT_NE(id, 0u);
    Frames(f.plane, 0.2f, view, true);
    EXPECT_EQ(f.plane.GetBuildCount(), built) << "not before its image is ready";
    interior->ready = true;
    f.plane.Advance(FRAME, view, view, true);
    // The chunk is remade on the very frame that finds the image ready, and the other 15 are left
    // as they are.
    EXPECT_EQ(f.plane.GetBuildCount(), built + 1);
    const ViewRect area = f.plane.GetOverlayArea(id);
    EXPECT_EQ((std::vector<float>{area.x0, area.y0, area.x1, area.y1}), (std::vector<float>{512, 1024, 1024, 1536}));
    Frames(f.plane, 2.0f, view, true);
    // Lists the chunks drawn with an overlay, in drawing order. Call it once the cross-fade is
    // over, as the tests do by running two seconds first; the expected list holds the chunk just
    // once.
    auto overlays = [&] {
        std::vector<std::pair<int32_t, int32_t>> under;
        TArray<WmChunkDraw> draws;
        f.plane.GetDraws(&draws);
        for (const WmChunkDraw& d : draws)
            if (d.overlayTexture) {
                EXPECT_EQ(d.overlayTexture, FakeTexture(77, {1, 1}));
                under.push_back({d.chunk.x, d.chunk.y});
            }
        return under;
    };
    EXPECT_EQ(overlays(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    // Taken away: the same chunk is made again, without it.
    f.plane.RemoveOverlay(id);
    // The overlay itself goes at once; the chunk that showed it is remade by the next Advance.
    EXPECT_EQ(f.plane.GetOverlayCount(), 0u);
    f.plane.Advance(FRAME, view, view, true);
    EXPECT_EQ(f.plane.GetBuildCount(), built + 2);
    Frames(f.plane, 2.0f, view, true);
    EXPECT_TRUE(overlays().empty());
    // A scale of no size is refused (and its image released).
    EXPECT_EQ(f.plane.AddOverlay(new CFakeImage(78), 0, 0.0f), 0u);
    EXPECT_EQ(f.plane.GetOverlayCount(), 0u);
}

TEST(WorldMapPlane, APlaneWaitsForItsImagesToBeReady) {
    PlaneFixture f(0);
    // The fixture's constructor has just opened file 1, and the flag is cleared before the first
    // frame, so the plane has not yet had a chance to build.
    s_opened[1]->ready = false;
    Frames(f.plane, 0.5f, {600, 600, 700, 700}, true);
    EXPECT_EQ(f.plane.GetChunkTotal(), 0u);
    // Waiting for an image counts as busy even with no chunk made, so an empty plane is not taken
    // for a finished one.
    EXPECT_TRUE(f.plane.IsBusy());
    s_opened[1]->ready = true;
    Frames(f.plane, 0.1f, {600, 600, 700, 700}, true);
    EXPECT_EQ(f.plane.GetChunkTotal(), 9u);
}

TEST(WorldMapPlane, AFrameOfNoFiniteLengthSettlesTheFadesAndAnInvertedViewWantsNothing) {
    PlaneFixture f(0);
    const ViewRect view{600, 600, 700, 700};
    Frames(f.plane, 0.1f, view, true);
    // The chunks are still fading in after 0.1 s, so these lengths reach the fade arithmetic. The
    // checks below also fail for an opacity that is not a number, since both comparisons are then
    // false.
    f.plane.Advance(1e30f, view, view, true);
    f.plane.Advance(INFINITY, view, view, true);
    TArray<WmChunkDraw> draws;
    f.plane.GetDraws(&draws);
    ASSERT_GT(draws.Count(), 0u);
    for (const WmChunkDraw& d : draws)
        EXPECT_TRUE(d.opacity >= 0.0f && d.opacity <= 1.0f) << d.opacity;
    int32_t range[4];
    // The rows run from 2000 down to 10. The range has to come out empty: an end below its start
    // would give a negative count to whoever loops over it.
    f.plane.ChunkRange({10, 2000, 20, 10}, range);
    EXPECT_LE(range[1], range[3]);
    EXPECT_EQ(range[3] - range[1], 0) << "no rows";
}

// ---- the renderer ----

struct FloorsFixture {
    WorldMapData maps[3]{};
    WorldMapDataFloor floors[2]{};
    FloorsFixture() {
        // Counted from the top, map 0 has the upper left quarter of the 2048 floor, map 1 the
        // upper right and map 2 the lower half. Their ids are 10, 11 and 12; the revealed bits use
        // the indices 0 to 2.
        maps[0] = {{-1000, -1000, 1000, 1000}, {0, 0, 1024, 1024}, nullptr, 0, 10};
        maps[1] = {{-1000, -1000, 1000, 1000}, {1024, 0, 2048, 1024}, nullptr, 0, 11};
        maps[2] = {{-1000, -1000, 1000, 1000}, {0, 1024, 2048, 2048}, nullptr, 0, 12};
        for (uint32_t f = 0; f < 2; ++f) {
            WorldMapDataFloor& floor = floors[f];
            floor.width = floor.height = 2048;
            floor.maps = maps;
            floor.mapCount = 3;
            floor.floorId = f + 1;
            // Two images for each of four levels: i / 2 is the level and halves the size each
            // time, and i == 1 halves once more. The sizes are 2048, 1024, 1024, 1024, 512, 512,
            // 256, 256, and the files 100 to 107 for floor 1, 200 to 207 for floor 2.
            for (uint32_t i = 0; i < 8; ++i)
                floor.zoom[i] = {100 * (f + 1) + i, 2048u >> (i / 2 + (i == 1)), 2048u >> (i / 2 + (i == 1))};
        }
    }
};

TEST(WorldMapRenderer, AFloorChangeFadesOutSwapsAtTheBottomAndFadesBackIn) {
    FloorsFixture data;
    CWorldMapRenderer renderer(OpenFake);
    ASSERT_TRUE(renderer.Initialize(data.floors, 2, 1));
    EXPECT_EQ(renderer.GetFloor(), 1);
    EXPECT_TRUE(renderer.HasImages());
    const ViewRect view{600, 600, 1400, 1400};
    renderer.SetFloor(1, false);
    renderer.Advance(FRAME, view, view, 0.0f);
    EXPECT_EQ(renderer.GetCoverOpacity(), 0u) << "the floor shown: nothing";
    // This only notes the wish: GetFloor keeps answering 1 until the cover has closed, and the
    // swap happens inside a later Advance.
    renderer.SetFloor(2, false);
    EXPECT_EQ(renderer.GetPendingFloor(), 2);
    EXPECT_EQ(renderer.GetPreviousFloor(), 1);
    bool sawCovered = false;
    // Stops on the swap, or after two seconds so that a fade that gets stuck fails the test
    // instead of hanging it.
    for (int i = 0; i < 60 && renderer.GetFloor() == 1; ++i) {
        renderer.Advance(FRAME, view, view, 0.0f);
        sawCovered |= renderer.GetCoverOpacity() > 200;
    }
    EXPECT_TRUE(sawCovered);
    EXPECT_EQ(renderer.GetFloor(), 2);
    EXPECT_GT(renderer.GetCoverOpacity(), 200u) << "swapped at the bottom";
    for (int i = 0; i < 60; ++i)
        renderer.Advance(FRAME, view, view, 0.0f);
    EXPECT_EQ(renderer.GetCoverOpacity(), 0u);
    // The planes now show floor 2's images.
    TArray<WmChunkDraw> draws;
    renderer.GetDraws(&draws);
    ASSERT_GT(draws.Count(), 0u);
    // File 200 is floor 2's first image. With four rows, chunk row y shows page row 3 - y.
    EXPECT_EQ(draws[0].texture, FakeTexture(200, {uint32_t(draws[0].chunk.x), uint32_t(3 - draws[0].chunk.y)}));
    // Immediate: at once.
    renderer.SetFloor(1, true);
    EXPECT_EQ(renderer.GetFloor(), 1);
    EXPECT_EQ(renderer.GetCoverOpacity(), 0u);
}

TEST(WorldMapRenderer, AnAddedMapDrawsOnlyItselfIntoTheMaskAndARemovedOneRedrawsAll) {
    FloorsFixture data;
    CWorldMapRenderer renderer(OpenFake);
    ASSERT_TRUE(renderer.Initialize(data.floors, 2, 1));
    EXPECT_TRUE(renderer.IsMapRevealed(2)) << "without a record every map shows";
    TBitArray bits;
    bits.Set(0);
    renderer.SetRevealedMaps(bits);
    EXPECT_EQ(renderer.GetLastMaskFills(), 1u);
    EXPECT_FALSE(renderer.IsMapRevealed(1));
    bits.Set(2);
    renderer.SetRevealedMaps(bits);
    // A second fill here would mean that map 0, already in the mask, had been drawn again.
    EXPECT_EQ(renderer.GetLastMaskFills(), 1u) << "only the added map";
    EXPECT_TRUE(renderer.IsMapRevealed(2));
    // Mask pixels: y upward over the floor; map 2 is the continent's lower half.
    EXPECT_EQ(renderer.GetMask().At(512, 256), 255u);
    // One mask pixel stands for two floor pixels: (768, 768) is floor x 1536 and 1536 up, which is
    // 512 from the top and so inside map 1.
    EXPECT_EQ(renderer.GetMask().At(768, 768), 0u) << "map 1 hidden";
    EXPECT_EQ(renderer.GetMask().At(256, 768), 255u);
    bits.Clear(0);
    renderer.SetRevealedMaps(bits);
    // A map can't be taken out of the mask on its own, so the mask is cleared and what is still
    // revealed drawn again, here one map.
    EXPECT_EQ(renderer.GetLastMaskFills(), 1u) << "map 2 redrawn alone over a cleared mask";
    EXPECT_EQ(renderer.GetMask().At(256, 768), 0u);
    EXPECT_EQ(renderer.GetMask().At(512, 256), 255u);
}

TEST(WorldMapRenderer, TheActivePlaneFollowsTheRoundedLevelAndAContinentWithoutFloorsDrawsNothing) {
    FloorsFixture data;
    CWorldMapRenderer renderer(OpenFake);
    ASSERT_TRUE(renderer.Initialize(data.floors, 2, 7));
    EXPECT_EQ(renderer.GetFloor(), 1) << "an unknown floor: the first";
    const ViewRect view{600, 600, 1400, 1400};
    renderer.Advance(FRAME, view, view, 1.4f);
    EXPECT_EQ(renderer.GetActivePlane(), 1u);
    // The level is rounded to the nearest plane: 1.4 gives 1, and the half at 1.5 goes up to 2.
    renderer.Advance(FRAME, view, view, 1.5f);
    EXPECT_EQ(renderer.GetActivePlane(), 2u);
    // 0xB has bits 0, 1 and 3 set, so plane 2 is shut out and level 1.5, which rounds to it, falls
    // back to plane 1.
    renderer.SetPlaneMask(0xB);
    renderer.Advance(FRAME, view, view, 1.5f);
    EXPECT_EQ(renderer.GetActivePlane(), 1u);
    renderer.SetCloudsFollowZoom(true);
    renderer.Advance(FRAME, view, view, 3.0f);
    EXPECT_EQ(renderer.GetCloudOpacity(), 255u);

    // The same renderer is initialized again, so the floors and images of the first call must be
    // gone, and the calls that follow have to cope with no floor at all.
    EXPECT_FALSE(renderer.Initialize(nullptr, 0, 1));
    EXPECT_EQ(renderer.GetDataFloor(), nullptr);
    renderer.Advance(FRAME, view, view, 0.0f);
    renderer.SetFloor(2, false);
    TArray<WmChunkDraw> draws;
    renderer.GetDraws(&draws);
    EXPECT_EQ(draws.Count(), 0u);
    EXPECT_FALSE(renderer.HasImages());
}

// The cloud layer's two default textures scroll sideways at their speeds
// (a hundredth and a fiftieth of a width a second, leftward), always within
// one width; the full map's clouds follow the zoom, a compass has none.
TEST(WorldMapRenderer, TheCloudLayersScrollAtTheirSpeedsWithinOneWidth) {
    FloorsFixture data;
    CWorldMapRenderer renderer(OpenFake);
    ASSERT_TRUE(renderer.Initialize(data.floors, 2, 1));
    EXPECT_EQ(renderer.GetCloudImage(0), 198649u);
    EXPECT_EQ(renderer.GetCloudImage(1), 198650u);
    EXPECT_EQ(renderer.GetCloudImage(2), 0u);
    const ViewRect view{600, 600, 1400, 1400};
    struct {
        float seconds, scroll0, scroll1;
    } steps[] = {{25.0f, 0.75f, 0.5f}, {25.0f, 0.5f, 0.0f}, {60.0f, 0.9f, 0.8f}};
    // The steps add up on one renderer, each as a single long frame. Layer 0 ends at 0.5 - 0.6 =
    // -0.1, wrapped to 0.9; layer 1 moves 1.2 widths in the last step, which takes more than one
    // wrap to reach 0.8.
    for (const auto& step : steps) {
        renderer.Advance(step.seconds, view, view, 0.0f);
        EXPECT_NEAR(renderer.GetCloudScroll(0), step.scroll0, 1e-4f);
        EXPECT_NEAR(renderer.GetCloudScroll(1), step.scroll1, 1e-4f);
        EXPECT_LT(renderer.GetCloudScroll(1), 1.0f);
    }
}

// The render manager's floor follows its source: the floor the map starts
// on at once, a floor step through the fade, the source's revealed maps.
class CFloorsSource final : public Ui::WorldMapManagers::IWmRenderSource {
public:
    const Ui::WorldMapManagers::WorldMapDataContinent* GetContinent() override { return &continent; }
    // Map 11 is the upper right one, and the player's position below lies within it.
    uint32_t GetCurrentMapId() override { return 11; }
    bool GetPlayerPosition(Coord2f* at) override { return *at = {1500, 500}, true; }
    void GetItems(int32_t, TArray<Ui::WorldMapManagers::WmDrawItem>*) override {}
    // Floor 1 reveals its map of index 1; for another floor the answer is the same but no bit is
    // set, which hides every map there.
    bool GetRevealedMaps(int32_t floorId, TBitArray* out) override {
        if (floorId == 1)
            out->Set(1);
        return reveal;
    }
    bool GetInterior(Coord2i* at, uint32_t* word) override {
        *at = key, *word = state;
        return inside;
    }
    bool inside = false;
    Coord2i key{0, 0};
    uint32_t state = 0;
    // The continent points at the floors in here, so the source must not be copied and is declared
    // before the manager that reads it.
    FloorsFixture data;
    Ui::WorldMapManagers::WorldMapDataContinent continent{2, data.floors};
    bool reveal = true;
};

TEST(WorldMapRenderer, TheRenderManagersFloorStepFadesAndItsSourceRevealsTheMaps) {
    CFloorsSource source;
    Ui::WorldMapManagers::CWmRenderManager manager(&source, OpenFake);
    manager.Init({1500, 500}, 0.0f, {400, 300});
    const CWorldMapRenderer& renderer = manager.GetRenderer();
    ASSERT_NE(renderer.GetDataFloor(), nullptr);
    EXPECT_EQ(renderer.GetFloor(), 1);
    EXPECT_EQ(renderer.GetCoverOpacity(), 0u) << "the first floor comes at once";
    manager.Advance(FRAME);
    EXPECT_TRUE(renderer.IsMapRevealed(1));
    EXPECT_FALSE(renderer.IsMapRevealed(0));
    ASSERT_TRUE(manager.StepFloor(1));
    // The manager names the new floor at once, while the renderer still shows the old one until
    // its fade swaps them.
    EXPECT_EQ(manager.GetShownFloor(), 2);
    unsigned covered = 0;
    for (int i = 0; i < 90; ++i) {
        manager.Advance(FRAME);
        // Counts the frames where the cover is more than half closed; a step that skipped the fade
        // would leave this at zero.
        covered += renderer.GetCoverOpacity() > 128;
    }
    EXPECT_GT(covered, 2u);
    EXPECT_EQ(renderer.GetFloor(), 2);
    EXPECT_EQ(renderer.GetCoverOpacity(), 0u);
    // The active plane's chunks about the view are made on the new floor.
    EXPECT_GT(renderer.GetPlane(0).GetChunkTotal(), 0u);
    // The full map's clouds follow its zoom (at level 0 a twentieth, but
    // on floor 2 never under half); a compass shows none.
    EXPECT_EQ(renderer.GetCloudOpacity(), 128u);
    // The new host takes effect on the clouds with the next Advance.
    manager.SetHost(Ui::WorldMapManagers::CWmRenderManager::HOST_KIND_COMPASS, {32, 32});
    manager.Advance(FRAME);
    EXPECT_EQ(renderer.GetCloudOpacity(), 0u);
}

// The interior the map layout names: shown over the most detailed level of
// its map with the planes dimmed by its state, replaced by another, taken
// away on leaving; one of another map, or one whose image cannot be
// opened, is not shown.
TEST(WorldMapRenderer, TheInteriorTheSourceNamesLiesOverTheMapUntilThePlayerLeavesIt) {
    CFloorsSource source;
    // Each entry begins with its image file and ends with its map id; the third and fourth values
    // are its key. Files 900 and 902 share the key (3, 4), but 902 belongs to map 12, so on map 11
    // the key must lead to 900.
    const Ui::WorldMapManagers::WorldMapDataInterior interiors[] = {
        {900, 0, 3, 4, 0, 11}, {901, 0, 5, 6, 0, 11}, {902, 0, 3, 4, 0, 12}, {0xBAD, 0, 7, 7, 0, 11}};
    source.data.floors[0].interiors = interiors;
    source.data.floors[0].interiorCount = 4;
    Ui::WorldMapManagers::CWmRenderManager manager(&source, OpenFake);
    manager.Init({1500, 500}, 0.0f, {400, 300});
    const CWorldMapRenderer& renderer = manager.GetRenderer();
    EXPECT_EQ(renderer.GetInterior().GetShown(), nullptr) << "outside: none";

    // In this table 0x10 dims the planes, 0x80 gives the interior look and 0x90 does both. The
    // state counts only while an interior is shown: with an unknown key or an unopened image
    // neither effect remains.
    struct Case {
        const char* what;
        bool inside;
        Coord2i key;
        uint32_t state;
        uint32_t file;  // 0: none shown
        bool dimmed, look;
    } cases[] = {
        {"inside (3, 4), dimmed", true, {3, 4}, 0x10, 900, true, false},
        {"another interior, the interior look", true, {5, 6}, 0x80, 901, false, true},
        {"a key of no interior of this map", true, {9, 9}, 0x10, 0, false, false},
        {"an image that cannot be opened", true, {7, 7}, 0x90, 0, false, false},
        {"back in (3, 4), both", true, {3, 4}, 0x90, 900, true, true},
        {"left", false, {3, 4}, 0, 0, false, false},
    };
    // The cases run on one manager, so each begins with what the one before left behind; their
    // order tests replacing, removing and coming back.
    for (const Case& c : cases) {
        source.inside = c.inside, source.key = c.key, source.state = c.state;
        // One second, enough for the dimming to pass 0.9 or fall back below it.
        for (int i = 0; i < 30; ++i)
            manager.Advance(FRAME);
        const auto* shown = renderer.GetInterior().GetShown();
        EXPECT_EQ(shown ? shown->fileId : 0u, c.file) << c.what;
        // At most one overlay at a time: a new interior replaces the old one instead of lying on
        // top of it.
        EXPECT_EQ(renderer.GetPlane(0).GetOverlayCount(), c.file ? 1u : 0u) << c.what;
        EXPECT_EQ(renderer.GetPlane(2).GetDim() > 0.9f, c.dimmed) << c.what;
        EXPECT_EQ(renderer.GetPlane(2).GetInteriorFlag(), c.look) << c.what;
    }
}

}  // namespace
}  // namespace WorldMapPlaneTests
