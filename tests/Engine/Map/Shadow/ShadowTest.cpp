/*
 * Tests how compressed shadow tiles become depth pages, how a sliding window of those pages
 * follows the camera, and how a map loads, strips and saves its shadow. The first tests call the
 * tile decoder directly. The window tests then drive moves and uploads against a fake device, and
 * the module tests reach the same window through map frames. Job threads, device hooks and
 * preferences are shared process state, so the fixtures set them up and put them back around each
 * test. The last tests check which preference values reach which module, and when they take
 * effect.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Shadow/Shadow.h"
#include "Engine/Map/TerrainClient/TrnPrefs.h"
#include "Engine/Map/Zones/ZnPrefs.h"
#include "Services/Compress/CmpApi.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Engine/Map/Shadow/ShadowTestChunk.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTempFolder.h"

namespace shadowtest {
namespace {

// Texels in one tile. A decoded tile holds this many floats for plain depths and twice as many for
// a page of (d, d²) pairs.
constexpr unsigned TEXELS = 64 * 64;

// A compressed tile of the given mode from its min, max and 4096 stored values.
std::vector<uint8_t> RawTile(float low, float high, const std::vector<uint16_t>& values) {
    // The raw layout is min at byte 0, max at byte 4, then 4096 16-bit values from byte 8, so 8 +
    // 8192 = 8200 bytes are written here. The values argument must hold at least TEXELS entries,
    // since memcpy reads that many whatever its size.
    std::vector<uint8_t> raw(MAP_SHADOW_TILE_RAW_BYTES);
    std::memcpy(raw.data(), &low, 4);
    std::memcpy(raw.data() + 4, &high, 4);
    std::memcpy(raw.data() + 8, values.data(), 2 * TEXELS);
    std::vector<uint8_t> out(raw.size());
    // The output buffer has the raw tile's size, and the count written back through bytes trims
    // it. That trimmed size is what callers pass on as the tile's byteCount.
    uint32_t bytes = 0;
    CmpCompress(out.data(), &bytes, raw.data(), static_cast<uint32_t>(raw.size()), nullptr, 0, 0);
    out.resize(bytes);
    return out;
}

std::vector<float> Depths(const ShadowTile& tile) {
    // Prefilled with -7, a depth none of the tests encode, so a texel the decoder skipped fails
    // the caller's comparison. The check below is non-fatal, so a failed decode still returns the
    // buffer.
    std::vector<float> depths(TEXELS, -7.0f);
    EXPECT_TRUE(ShadowTileDepths(tile, depths.data()));
    return depths;
}

TEST(ShadowTileTest, ModesZeroToTwoGiveTheirDepths) {
    // Mode 0: one float for the whole tile.
    const float v = 0.625f;
    // The tile points at v itself rather than a copy, and its byteCount of 4 is exactly the size
    // of that float.
    const ShadowTile constant = {0, 4, reinterpret_cast<const uint8_t*>(&v)};
    for (float d : Depths(constant))
        ASSERT_EQ(d, v);

    // Mode 1: value / 65534 of the range above min.
    std::vector<uint16_t> values(TEXELS);
    // The modulo keeps stored values within 0 to 65534, below 0xFFFF. For i = 4095, 4095 * 37 =
    // 151515 leaves 20445, which decodes to 20445 / 65534 * 0.5 + 0.2, about 0.356.
    for (unsigned i = 0; i < TEXELS; ++i)
        values[i] = static_cast<uint16_t>((i * 37) % 65535);
    const std::vector<uint8_t> absolute = RawTile(0.2f, 0.7f, values);
    const std::vector<float> one = Depths({1, static_cast<uint32_t>(absolute.size()), absolute.data()});
    for (unsigned i : {0u, 1u, 100u, 4095u})
        EXPECT_FLOAT_EQ(one[i], values[i] / 65534.0f * 0.5f + 0.2f) << i;

    // Mode 2: a running sum of differences over the whole tile, wrapping at
    // 65536; a sum of 0xFFFF is depth 1.0 whatever min and max are.
    std::vector<uint16_t> steps(TEXELS, 3);
    // The running sum is 1000 at texel 0 and 1189 at texel 63. Texel 64 adds 64346 to reach 65535,
    // texel 65 wraps to 0 and texel 66 gives 3. Because the sum carries on from texel 63 to 64, a
    // decoder that restarted at each row would fail here.
    steps[0] = 1000;
    steps[64] = static_cast<uint16_t>(0xFFFF - (1000 + 3 * 63));  // row 1 starts at 0xFFFF
    steps[65] = 1;                                                 // 0xFFFF + 1 wraps to 0
    // The range of -3 to -2 keeps 1.0 outside what scaling can produce, so the 1.0 expected at
    // texel 64 can only come from the special case for 0xFFFF.
    const std::vector<uint8_t> diffs = RawTile(-3.0f, -2.0f, steps);
    const std::vector<float> two = Depths({2, static_cast<uint32_t>(diffs.size()), diffs.data()});
    EXPECT_FLOAT_EQ(two[0], 1000 / 65534.0f - 3.0f);
    EXPECT_FLOAT_EQ(two[63], (1000 + 3 * 63) / 65534.0f - 3.0f);
    EXPECT_EQ(two[64], 1.0f);
    EXPECT_FLOAT_EQ(two[65], -3.0f);
    EXPECT_FLOAT_EQ(two[66], 3 / 65534.0f - 3.0f);

    // The writer's encoder round-trips within a step of the range.
    ShadowFixture fixture(1, 1, 2);
    const std::vector<float> coded =
        Depths({2, fixture.tiles[0].byteCount, fixture.tiles[0].bytes});
    // Strides of 7 and 5 sample positions spread over the tile without comparing all 4096 texels.
    for (unsigned y = 0; y < 64; y += 7)
        for (unsigned x = 0; x < 64; x += 5)
            EXPECT_NEAR(coded[y * 64 + x], ShadowFixture::DefaultDepth(0, 0, x, y), 1e-4f);
}

TEST(ShadowTileTest, TheTentFilterWeighsCentreEdgesAndCornersAndClampsAtTheEdges) {
    std::vector<float> spikes(TEXELS, 0.0f);
    // A single spike over zeros makes the filter print its own weights around (10, 10): 4/16 at
    // the centre, 2/16 beside it and 1/16 diagonally. Texel (12, 10) is two away, outside the 3 x
    // 3 reach, and stays 0.
    spikes[10 * 64 + 10] = 1.0f;  // inside
    spikes[0] = 0.5f;             // a corner: its outside neighbours are itself
    TArray<uint8_t> payload;
    ASSERT_TRUE(MapShadowEncodeTile(1, spikes.data(), &payload));
    const ShadowTile tile = {1, payload.Count(), payload.begin()};
    // A page interleaves two floats per texel, so one row is 64 * 2 * 4 = 512 bytes, the pitch
    // passed to ShadowDecodeTile.
    std::vector<float> page(TEXELS * 2);
    ASSERT_TRUE(ShadowDecodeTile(tile, true, page.data(), 512));
    auto d = [&](unsigned x, unsigned y) { return page[(y * 64 + x) * 2]; };
    auto d2 = [&](unsigned x, unsigned y) { return page[(y * 64 + x) * 2 + 1]; };
    // Slightly more than one 16-bit step over the range 0 to 1, which is 1 / 65534 or about
    // 1.5e-5.
    constexpr float EPS = 2e-5f;
    EXPECT_NEAR(d(10, 10), 4.0f / 16, EPS);
    EXPECT_NEAR(d(11, 10), 2.0f / 16, EPS);
    EXPECT_NEAR(d(10, 9), 2.0f / 16, EPS);
    EXPECT_NEAR(d(11, 11), 1.0f / 16, EPS);
    EXPECT_NEAR(d(9, 11), 1.0f / 16, EPS);
    EXPECT_NEAR(d(12, 10), 0.0f, EPS);
    // The second channel filters d², not the square of the filtered d.
    EXPECT_NEAR(d2(10, 10), 4.0f / 16, EPS);
    EXPECT_NEAR(d2(11, 11), 1.0f / 16, EPS);
    // At a corner the clamped neighbour repeats the texel itself, so each axis weighs it 1 + 2 = 3
    // out of 4, and both together 9/16. One texel to the right, x contributes only its side weight
    // of 1 while y still gives 3, hence 3/16.
    EXPECT_NEAR(d(0, 0), 0.5f * 9 / 16, EPS);
    EXPECT_NEAR(d2(0, 0), 0.25f * 9 / 16, EPS);
    EXPECT_NEAR(d(1, 0), 0.5f * 3 / 16, EPS);

    // Without the filter (the device draws the map's shadow itself): (d, d²).
    ASSERT_TRUE(ShadowDecodeTile(tile, false, page.data(), 512));
    EXPECT_NEAR(d(10, 10), 1.0f, EPS);
    EXPECT_NEAR(d(11, 10), 0.0f, EPS);
    EXPECT_NEAR(d2(0, 0), 0.25f, EPS);
}

TEST(ShadowTileTest, TilesThatDoNotDecodeReadAsDepthZero) {
    const float v = 0.5f;
    std::vector<uint16_t> values(TEXELS, 9);
    // Starts as a valid stream and loses its second half, so the decoder meets a plausible
    // beginning and then runs out of input.
    std::vector<uint8_t> damaged = RawTile(0, 1, values);
    damaged.resize(damaged.size() / 2);
    const uint8_t garbage[16] = {0xFF, 0x13, 0x77, 0x00, 0x42};
    const ShadowTile cases[] = {
        {0, 3, reinterpret_cast<const uint8_t*>(&v)},              // mode 0 shorter than its float
        {3, 4, reinterpret_cast<const uint8_t*>(&v)},              // no mode 3
        {0xFFFFFFFF, 4, reinterpret_cast<const uint8_t*>(&v)},     //
        {2, static_cast<uint32_t>(damaged.size()), damaged.data()},  // cut short
        {1, sizeof(garbage), garbage},                               // not a coded stream
        {1, 0, nullptr},
    };
    for (const ShadowTile& tile : cases) {
        // Prefilled with 9 so that the zeros checked below must have been written by the failing
        // call. A decoder that returned false and left the page untouched would leave old depths
        // on show.
        std::vector<float> page(TEXELS * 2, 9.0f);
        EXPECT_FALSE(ShadowDecodeTile(tile, true, page.data(), 512)) << tile.mode << " " << tile.byteCount;
        for (float f : page)
            ASSERT_EQ(f, 0.0f);
    }
}

// ---- the page window ----------------------------------------------------------

// Tile (x, y) of mode 0 holds depth x + 100 y.
float TileDepth(unsigned tx, unsigned ty, unsigned, unsigned) { return static_cast<float>(tx + 100 * ty); }

// Gives each test a fake device behind the map hooks. Job threads are started only by tests that
// call StartJobs. The hooks are a member, so the pointer given to MapHooksSet stays valid for the
// whole test.
class ShadowWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        m_hooks = m_device.Hooks();
        MapHooksSet(&m_hooks);
    }
    static void StartJobs(unsigned threads) {
        // A running job manager is shut down first, so a test gets exactly the thread count it
        // asks for.
        if (JmGetThreadCount())
            JmShutdown();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = threads;
        JmStartup(&setup);
    }
    void TearDown() override {
        if (JmGetThreadCount())
            JmShutdown();
    }
    FakeDevice m_device;
    MapHooks m_hooks = {};
};

TEST_F(ShadowWindowTest, AOnePageMoveRequestsOneColumnAndAdvancesTheToroidalOffset) {
    StartJobs(4);
    ShadowFixture fixture(16, 12, 0, 6144.0f, TileDepth);
    CShadowTileSource tiles;
    // 16 x 12 tiles of mode 0, each holding one constant depth, so a single texel tells which tile
    // a slot shows: page (3, 2) reads 203.
    tiles.Load(fixture.shadow, 16, 12);
    const uint32_t dims[2] = {16 * 64, 12 * 64};
    CShadowPageWindow window(dims, 512, &tiles);  // 8 x 8 pages
    // Returns a copy of the texture the window uses at the time of the call, so each check sees
    // the state after the latest Upload.
    auto texture = [&]() { return *m_device.textures.at(window.GetTexture()); };
    // Slot (i, j) shows map page ((i - offset) mod 8 + position.x, ...).
    auto expectPages = [&](int px, int py) {
        const FakeDevice::Texture t = texture();
        for (unsigned j = 0; j < 8; ++j)
            for (unsigned i = 0; i < 8; ++i) {
                // With offset 1 and px = 1, slot 1 gives (8 + 1 - 1) & 7 = 0, so page 1, while
                // slot 0 gives 7, so page 8. Pages 1 to 7 thus stay in their slots, and only the
                // column that held page 0 is filled again. Adding 8 keeps the unsigned difference
                // from going below zero.
                const unsigned pageX = ((8 + i - window.GetOffsetX()) & 7) + px;
                const unsigned pageY = ((8 + j - window.GetOffsetY()) & 7) + py;
                const float want = pageX < 16 && pageY < 12 ? static_cast<float>(pageX + 100 * pageY) : 0.0f;
                // One texel is read inside the page and one on its edge, at column 63 of row 0.
                // Filtering clamps within the tile, so the edge must show the tile's own depth
                // with nothing mixed in from its neighbour.
                ASSERT_EQ(FakeDevice::Texel(t, i * 64 + 17, j * 64 + 40)[0], want) << i << "," << j;
                ASSERT_EQ(FakeDevice::Texel(t, i * 64 + 63, j * 64)[1], want * want) << i << "," << j;
            }
    };

    // The first move has nothing to reuse and requests all 8 x 8 = 64 pages. Upload follows at
    // once without polling, so with true as the last argument the pages must be complete by the
    // time they are compared.
    window.MoveTo(0, 0, true);
    EXPECT_EQ(window.LastRequestCount(), 64u);
    window.Upload();
    EXPECT_TRUE(window.HasPages());
    expectPages(0, 0);

    window.MoveTo(1, 0, true);
    EXPECT_EQ(window.LastRequestCount(), 8u);
    EXPECT_EQ(window.GetOffsetX(), 1u);
    EXPECT_EQ(window.GetOffsetY(), 0u);
    window.Upload();
    expectPages(1, 0);
    tiles.FlipJobs();

    // Down and left at once: a row and a column, sharing one slot.
    window.MoveTo(0, 1, true);
    // The new column and the new row have 8 pages each and meet in one, so 8 + 8 - 1 = 15. The
    // offset follows the position: x goes back from 1 to 0 and y advances from 0 to 1.
    EXPECT_EQ(window.LastRequestCount(), 15u);
    EXPECT_EQ(window.GetOffsetX(), 0u);
    EXPECT_EQ(window.GetOffsetY(), 1u);
    window.Upload();
    expectPages(0, 1);
    tiles.FlipJobs();

    // Past the tile grid the pages read as depth 0.
    window.MoveTo(10, 6, true);
    window.Upload();
    expectPages(10, 6);
    tiles.FlipJobs();
    EXPECT_EQ(tiles.InFlight(), 0u);
    // Pages beyond the grid read as 0 without being counted as failed decodes.
    EXPECT_EQ(tiles.DecodeFailures(), 0u);
}

// ---- the module ------------------------------------------------------------------

std::vector<uint8_t> ShadowMap(const PackMapShadow* shadow, const PackMapShadowExt* ext = nullptr) {
    // Builds a map in memory whose world runs from -6144 to 6144 on both axes. A null shadow or
    // ext leaves that chunk out, which lets tests make maps with the shadow inside, with only a
    // reference to a side file, or with neither.
    CMapWriter writer(1, 0);
    envtest::WriteTestEnvironment(&writer);
    MapParam params = {{-6144, -6144, 6144, 6144}, 0x10, {}};
    writer.WriteParams(params);
    if (shadow)
        writer.WriteShadow(*shadow);
    if (ext)
        writer.WriteShadowExt(*ext);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Gives null for a null map, for a map without the module, and for a module that is not a CShadow,
// so one null check in a test covers all three.
CShadow* ShadowOf(CMap* map) {
    return map && map->HasModule(MAP_MODULE_SHADOW) ? dynamic_cast<CShadow*>(map->GetModule(MAP_MODULE_SHADOW))
                                                    : nullptr;
}

// Runs the shadow module through its registry entry instead of a full map load. Load and Unload
// must alternate: Load overwrites m_map, and TearDown unloads only the map that is still held.
class ShadowModuleTest : public ShadowWindowTest {
protected:
    void SetUp() override {
        ShadowWindowTest::SetUp();
        maptest::RegisterTestModules();
        // Preferences outlive a map, so they are reset both here and in TearDown. Otherwise one
        // test's settings would change the window and near sizes the next one expects.
        MapPrefReset();
        unsigned count = 0;
        const MapModuleInfo* list = MapModulesGet(1, &count);
        for (unsigned i = 0; i < count; ++i)
            if (list[i].id == MAP_MODULE_SHADOW)
                m_shadowInfo = &list[i];
        ASSERT_NE(m_shadowInfo, nullptr);
        EXPECT_EQ(m_shadowInfo->loadProc, &ShadowModuleCreate);
        EXPECT_EQ(m_shadowInfo->copyProc, &ShadowStripChunk);
        EXPECT_EQ(m_shadowInfo->typeMask, 3u);
    }
    void TearDown() override {
        // The module and map go first, while the job threads and the fake device they use still
        // exist. The base class then shuts the threads down.
        if (m_map)
            Unload();
        MapPrefReset();
        ShadowWindowTest::TearDown();
    }
    // A map holding the shadow module made from the bytes (the registry's
    // load callback on the prepared pack).
    CShadow* Load(const std::vector<uint8_t>& bytes) {
        m_map = MapCreate(u"shadow.map", maptest::Identity(), 1, 0);
        m_map->SetModuleCount(MapModulesGetMaxId());
        IPackFile* pack = maptest::OpenTestPack(bytes);
        EXPECT_NE(pack, nullptr);
        IMapModule* module = m_shadowInfo->loadProc(m_map, {}, pack);
        // The test gives up its reference as soon as the module is made, so tiles read later must
        // not depend on the test still holding the pack.
        if (pack)
            pack->Release();
        m_map->SetModule(MAP_MODULE_SHADOW, module);
        return ShadowOf(m_map);
    }
    void Unload() {
        // The module is unloaded and its slot emptied before the map is destroyed, so the map
        // holds no pointer to a module that is gone. Clearing m_map afterwards keeps TearDown from
        // unloading a second time.
        if (m_map->HasModule(MAP_MODULE_SHADOW))
            m_shadowInfo->unloadProc(m_map->GetModule(MAP_MODULE_SHADOW));
        m_map->SetModule(MAP_MODULE_SHADOW, nullptr);
        MapDestroy(m_map);
        m_map = nullptr;
    }
    // Frames until the decoded pages reached the window.
    void Settle(CShadow* shadow, const Coord3f& eye, const Coord3f& target) {
        const Coord3f up = {0, 0, -1};
        // Frames never wait for the workers: give them time between frames.
        for (int i = 0; i < 5000; ++i) {
            if (i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            m_map->Update(0.02f, eye, target, up);
            if (!shadow->GetTiles().InFlight() && shadow->GetWindow() && !shadow->GetWindow()->IsPending() &&
                shadow->GetWindow()->HasPages())
                return;
        }
        ADD_FAILURE() << "the window never received its pages: " << shadow->GetTiles().InFlight() << " in flight, "
                      << (shadow->GetWindow() ? shadow->GetWindow()->IsPending() : false) << " pending";
    }
    CMap* m_map = nullptr;
    const MapModuleInfo* m_shadowInfo = nullptr;
};

TEST_F(ShadowModuleTest, TheWindowFollowsTheCameraAndBindsTheFarAndNearShadows) {
    StartJobs(3);
    ShadowFixture fixture(32, 32, 2);  // 2048 texels over 12288 units: 6 units a texel
    CShadow* shadow = Load(ShadowMap(&fixture.shadow));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetDims()[0], 2048u);
    EXPECT_EQ(shadow->GetWindowSize(), 1024u);  // the starting preference 1
    // The camera at the map's centre looking along +x.
    Settle(shadow, {0, 0, -500}, {100, 0, -500});
    // The rectangle is in map texels, with its left edge at index 0 and its right edge at index 2.
    // The camera at world x = 0 is at texel 1024 of 2048, so the left edge must not lie beyond
    // that.
    const int* rect = shadow->GetFarRect();
    EXPECT_EQ(rect[2] - rect[0], 1024);
    EXPECT_GE(1024, rect[0]);
    EXPECT_EQ(m_device.Bound(SHADOW_STAGE_FAR), m_device.textures.at(shadow->GetWindow()->GetTexture()));
    // Shadow preference 2 on a device with shadow maps: the near map on stage 7.
    EXPECT_EQ(m_device.bound[SHADOW_STAGE_NEAR], reinterpret_cast<void*>(uintptr_t{0xF000} + 20));
    EXPECT_EQ(m_device.constants.count(SHADOW_CONST_NEAR_ROW0), 1u);
    EXPECT_EQ(m_device.constants.count(SHADOW_CONST_SECOND_ROW0), 0u);
    // The window's texels are the tent-filtered tiles.
    const FakeDevice::Texture& t = *m_device.textures.at(shadow->GetWindow()->GetTexture());
    // Picks the page two columns right of and three rows below the window's first page. The slot
    // is the inverse of the toroidal mapping: the distance from the first page plus the offset,
    // modulo the 16 pages of a 1024-texel window.
    const unsigned px = rect[0] / 64 + 2, py = rect[1] / 64 + 3;
    const unsigned slotX = (px - rect[0] / 64 + shadow->GetWindow()->GetOffsetX()) & 15;
    const unsigned slotY = (py - rect[1] / 64 + shadow->GetWindow()->GetOffsetY()) & 15;
    // DefaultDepth is the unfiltered value, so the tolerance is wider than in the round-trip test
    // to leave room for the tent filter.
    EXPECT_NEAR(FakeDevice::Texel(t, slotX * 64 + 30, slotY * 64 + 30)[0], ShadowFixture::DefaultDepth(px, py, 30, 30),
                2e-3f);

    // Far along +x the window moves to hold the camera's view, clamped to the map.
    Settle(shadow, {6000, 5000, -500}, {6100, 5000, -500});
    // The camera's x of 6000 is texel 2024, but a window of 1024 on a map of 2048 can start no
    // further right than 1024.
    EXPECT_EQ(shadow->GetFarRect()[0], 1024);
    EXPECT_EQ(shadow->GetFarRect()[1], 128);  // (0.5 - 5000 / 6144 / 2) * 2048 = 191: page 2
    // The far row constants place world points in the window: row 0 maps
    // the window's left edge to 0.5 - 0.5 + offset.
    const std::vector<float>& row0 = m_device.constants.at(SHADOW_CONST_FAR_ROW0);
    // The left edge is texel 1024 at 6 units each, so world x = 6144 - 6144 = 0 and u comes down
    // to row0[3]. It must equal the toroidal offset as a fraction of the window's 16 pages.
    const float u = row0[0] * (1024 * 6 - 6144) + row0[1] * 0 + row0[2] * 0 + row0[3];
    EXPECT_NEAR(u - static_cast<float>(shadow->GetWindow()->GetOffsetX()) / 16, 0.0f, 1e-3f);
}

TEST_F(ShadowModuleTest, AWindowLargerThanTheMapStaysAtItsFirstPage) {
    ShadowFixture fixture(4, 3, 0);  // 256 x 192 texels, the window 1024
    CShadow* shadow = Load(ShadowMap(&fixture.shadow));
    ASSERT_NE(shadow, nullptr);
    Settle(shadow, {5000, 5000, -500}, {5100, 5000, -500});
    EXPECT_EQ(shadow->GetFarRect()[0], 0);
    EXPECT_EQ(shadow->GetFarRect()[1], 0);
    EXPECT_EQ(shadow->GetWindow()->GetPositionX(), 0);
}

TEST_F(ShadowModuleTest, UnusableShadowDataLeavesTheMapWithoutShadowAndALogLine) {
    CTestTempFolder folder;
    // A side file of another type, and one of the shadow type without 'shad'.
    {
        IPackFile* other = PackFileCreateEmpty(PackFourCC("xxxx"));
        TArray<uint8_t> bytes;
        other->WriteToBuffer(&bytes, PACK_BITNESS_32);
        other->Release();
        std::ofstream(folder.Path() + "/other.tmap2Shadow", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.begin()), bytes.Count());
        IPackFile* empty = PackFileCreateEmpty(MAP_SHADOW_FILE_TYPE);
        bytes.Clear();
        empty->WriteToBuffer(&bytes, PACK_BITNESS_32);
        empty->Release();
        std::ofstream(folder.Path() + "/empty.tmap2Shadow", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.begin()), bytes.Count());
    }
    // These strings are named variables because the cases below keep only the pointers from
    // c_str().
    const std::u16string missing = folder.Wide("missing.tmap2Shadow");
    const std::u16string other = folder.Wide("other.tmap2Shadow");
    const std::u16string empty = folder.Wide("empty.tmap2Shadow");
    ShadowFixture wrongTile(2, 2, 0);
    wrongTile.shadow.tileDims[0] = wrongTile.shadow.tileDims[1] = 32;
    ShadowFixture wrongGrid(2, 2, 0);
    // 200 texels need 4 tiles of 64 once rounded up, and the other side's 128 need 2. That asks
    // for 8 tiles where the fixture has 2 x 2 = 4.
    wrongGrid.shadow.shadowDims[0] = 200;
    ShadowFixture hugeDims(2, 2, 0);
    // The product of the two sides is 2^62, whose low 32 bits are 0, so a size check done in 32
    // bits would not notice it.
    hugeDims.shadow.shadowDims[0] = hugeDims.shadow.shadowDims[1] = 0x80000000u;
    const struct {
        const char* name;
        const PackMapShadow* shadow;
        const char16_t* file;
        const char* log;
    } cases[] = {
        {"tile size", &wrongTile.shadow, nullptr, "32 x 32"},
        {"grid", &wrongGrid.shadow, nullptr, "4 tiles for a grid of 4 x 2"},
        {"dims", &hugeDims.shadow, nullptr, "texels"},
        {"missing file", nullptr, missing.c_str(), ""},
        {"other file", nullptr, other.c_str(), "not a shadow file"},
        {"no shad", nullptr, empty.c_str(), "holds no shadow"},
    };
    for (const auto& c : cases) {
        const PackMapShadowExt ext = {c.file, {128, 128}};
        // Capturing starts before Load, so errors from loading and from the frame after it are
        // both collected.
        CLogCapture log;
        CShadow* shadow = Load(ShadowMap(c.shadow, c.file ? &ext : nullptr));
        ASSERT_NE(shadow, nullptr) << c.name;
        // Bad data does not stop the module from being created. It reports no shadow, and a frame
        // must then bind the white texture to both stages.
        EXPECT_FALSE(shadow->HasShadow()) << c.name;
        m_map->Update(0.02f, {0, 0, -500}, {100, 0, -500}, {0, 0, -1});
        EXPECT_TRUE(m_device.BoundWhite(SHADOW_STAGE_FAR)) << c.name;
        EXPECT_TRUE(m_device.BoundWhite(SHADOW_STAGE_NEAR)) << c.name;
        bool logged = false;
        for (const std::string& line : CLogCapture::Take())
            logged |= line.find("Error:") == 0 && line.find(c.log) != std::string::npos;
        EXPECT_TRUE(logged) << c.name;
        // Frees this case's map before the next Load replaces m_map.
        Unload();
    }
}

TEST_F(ShadowModuleTest, DamagedTilesOnWorkersReadAsDepthZeroAndTheRestDecode) {
    StartJobs(2);
    ShadowFixture fixture(8, 8, 1);
    const uint8_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Tiles are stored row by row, 8 to a row, so index 9 = 1 * 8 + 1 is page (1, 1). Both tiles
    // are changed before ShadowMap writes the fixture out.
    fixture.tiles[9] = {1, sizeof(garbage), const_cast<uint8_t*>(garbage)};   // page (1, 1)
    fixture.tiles[10].compressionMode = 7;                                     // page (2, 1)
    CLogCapture log;
    CShadow* shadow = Load(ShadowMap(&fixture.shadow));
    ASSERT_NE(shadow, nullptr);
    Settle(shadow, {0, 0, -500}, {100, 0, -500});
    EXPECT_EQ(shadow->GetTiles().DecodeFailures(), 2u);
    const FakeDevice::Texture& t = *m_device.textures.at(shadow->GetWindow()->GetTexture());
    // The 512-texel map is smaller than the 1024 window, which therefore stays at its first page,
    // so page (1, 1) starts at texel (64, 64). Page (3, 1) beside the two damaged ones must still
    // hold real depth.
    EXPECT_EQ(FakeDevice::Texel(t, 64 + 5, 64 + 5)[0], 0.0f);
    EXPECT_EQ(FakeDevice::Texel(t, 128 + 5, 64 + 5)[1], 0.0f);
    EXPECT_GT(FakeDevice::Texel(t, 3 * 64 + 5, 64 + 5)[0], 0.2f);
}

TEST_F(ShadowModuleTest, TheStripMovesTheShadowIntoItsSideFileAndTheMapLoadsIt) {
    CTestTempFolder folder;
    ShadowFixture fixture(4, 4, 2);
    const std::vector<uint8_t> source = ShadowMap(&fixture.shadow);
    const std::u16string mapPath = folder.Wide("field.map");
    IPackFile* pack = maptest::OpenTestPack(source);
    ASSERT_NE(pack, nullptr);

    IPackFile* server = PackFileCreateEmpty(MapFileType(2, 0));
    // The callback is handed the address of the mapType member but also needs the map's path, so
    // that member has to belong to a complete MapStripState. For type 2 it returns false and
    // writes no side file.
    MapStripState serverState = {2, mapPath.c_str(), nullptr, 0};
    EXPECT_FALSE(ShadowStripChunk(&serverState.mapType, pack, server));
    EXPECT_FALSE(std::ifstream(folder.Path() + "/field.tmap2Shadow").good());
    server->Release();

    IPackFile* stripped = PackFileCreateEmpty(MapFileType(1, 0));
    MapStripState state = {1, mapPath.c_str(), nullptr, 0};
    EXPECT_TRUE(ShadowStripChunk(&state.mapType, pack, stripped));
    // A negative chunk version means the chunk is absent: the shadow is no longer in the stripped
    // map, and 'shex' names the file that now holds it.
    EXPECT_LT(stripped->GetChunkVersion(MAP_CHUNK_SHAD), 0);
    uint32_t bytes = 0;
    const auto* ext = static_cast<const PackMapShadowExt*>(stripped->LockChunk(MAP_CHUNK_SHEX, 1, &bytes));
    ASSERT_NE(ext, nullptr);
    char16_t name[260];
    // The name is copied out while the chunk is locked, because it is used again for the reference
    // map after this pack has been released.
    PackTextCopy(ext->filename, name, 260);
    EXPECT_EQ(std::u16string(name), folder.Wide("field.tmap2Shadow"));
    EXPECT_EQ(ext->shadowDims[0], 256u);
    EXPECT_EQ(ext->shadowDims[1], 256u);
    stripped->UnlockChunk(MAP_CHUNK_SHEX);
    stripped->Release();

    // A side file that cannot be written leaves neither 'shad' nor 'shex'.
    {
        CLogCapture log;
        const std::u16string nowhere = folder.Wide("no such folder/field.map");
        MapStripState unwritable = {1, nowhere.c_str(), nullptr, 0};
        IPackFile* lost = PackFileCreateEmpty(MapFileType(1, 0));
        // The strip still returns true here, and the resulting map has no shadow rather than a
        // reference to a file that does not exist.
        EXPECT_TRUE(ShadowStripChunk(&unwritable.mapType, pack, lost));
        EXPECT_LT(lost->GetChunkVersion(MAP_CHUNK_SHAD), 0);
        EXPECT_LT(lost->GetChunkVersion(MAP_CHUNK_SHEX), 0);
        lost->Release();
    }
    pack->Release();

    // Without a 'shad' the strip writes nothing and succeeds.
    IPackFile* plain = maptest::OpenTestPack(ShadowMap(nullptr));
    IPackFile* out = PackFileCreateEmpty(MapFileType(1, 0));
    const std::u16string plainPath = folder.Wide("plain.map");
    MapStripState other = {1, plainPath.c_str(), nullptr, 0};
    EXPECT_TRUE(ShadowStripChunk(&other.mapType, plain, out));
    EXPECT_LT(out->GetChunkVersion(MAP_CHUNK_SHEX), 0);
    out->Release();
    plain->Release();

    // The stripped form loads the same tiles from the side file.
    const PackMapShadowExt reference = {name, {256, 256}};
    CShadow* shadow = Load(ShadowMap(nullptr, &reference));
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(shadow->HasShadow());
    ASSERT_EQ(shadow->GetTiles().TileCount(), 16u);
    for (unsigned i = 0; i < 16; ++i) {
        // The size check is fatal so that memcmp does not read past a shorter tile. Equal bytes
        // show that the strip and the load pass the compressed data through without encoding it
        // again.
        ASSERT_EQ(shadow->GetTiles().Tile(i).byteCount, fixture.tiles[i].byteCount);
        EXPECT_EQ(std::memcmp(shadow->GetTiles().Tile(i).bytes, fixture.tiles[i].bytes, fixture.tiles[i].byteCount), 0);
    }
    // And the module writes its shadow back as the chunk it read.
    IPackFile* saved = PackFileCreateEmpty(MapFileType(1, 0));
    // Although this module was loaded from a side file, Save writes the full 'shad' chunk, not a
    // 'shex' reference.
    EXPECT_TRUE(shadow->Save(saved));
    const auto* again = static_cast<const PackMapShadow*>(saved->LockChunk(MAP_CHUNK_SHAD, 1, &bytes));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tileCount, 16u);
    EXPECT_EQ(again->tiles[5].byteCount, fixture.tiles[5].byteCount);
    EXPECT_EQ(again->shadowDir[2], 1.0f);
    saved->UnlockChunk(MAP_CHUNK_SHAD);
    saved->Release();
}

// ---- preferences -------------------------------------------------------------------

TEST_F(ShadowModuleTest, ShadowPreferencesMirrorTheDeviceMetricAndTakeEffectOnTheBroadcast) {
    ShadowFixture fixture(8, 8, 0);
    CShadow* shadow = Load(ShadowMap(&fixture.shadow));
    ASSERT_NE(shadow, nullptr);
    for (uint32_t mode : {0u, 1u, 2u}) {
        m_device.deviceMode = mode;
        // Metric 14 is erased before each call, so its presence shows that this very MapPrefSet
        // wrote it. Device modes 0 and 2 get the metric and mode 1 does not, and mode 2 gets it
        // even though the preference is already 3.
        m_device.metrics.erase(14);
        MapPrefSet(MAP_PREF_SHADOW, 3);
        EXPECT_EQ(m_device.metrics.count(14), mode == 1 ? 0u : 1u) << mode;
    }
    EXPECT_EQ(MapPrefGet(MAP_PREF_SHADOW), 3u);
    // The stored preference changes at once, but the module keeps the 512 of starting setting 2
    // until RefreshGraphics.
    EXPECT_EQ(shadow->GetNearSize(), 512u);  // not yet broadcast
    m_map->RefreshGraphics();
    EXPECT_EQ(shadow->GetNearSize(), 1024u);

    // For settings 0 to 3 the range is half the near map's width in world units: 1024 * 1.5 / 2 =
    // 768 for setting 3. Setting 4 reaches 3072 instead. The window is 512, 1024 or 2048 for
    // detail 0, 1 or 2.
    const struct {
        uint32_t pref, dims;
        unsigned nearSize;
        float texel, range;
        unsigned window;
    } cases[] = {
        {0, 0, 4, 2.0f, 4.0f, 512},          {1, 2, 4, 2.0f, 4.0f, 2048},
        {2, 1, 512, 2.0f, 512.0f, 1024},      {3, 0, 1024, 1.5f, 768.0f, 512},
        {4, 0, 1024, 1.0f, 3072.0f, 2048},  // 4 takes the largest window whatever 5 says
    };
    for (const auto& c : cases) {
        MapPrefSet(MAP_PREF_SHADOW, c.pref);
        MapPrefSet(MAP_PREF_SHADOW_DETAIL, c.dims);
        m_map->RefreshGraphics();
        EXPECT_EQ(shadow->GetNearSize(), c.nearSize) << c.pref;
        EXPECT_FLOAT_EQ(shadow->GetNearTexelSize(), c.texel) << c.pref;
        EXPECT_FLOAT_EQ(m_map->GetShadowValue(), c.range) << c.pref;
        EXPECT_EQ(shadow->GetWindowSize(), c.window) << c.pref;
    }

    // Settings 0 and 1 draw no near shadow but keep the far one.
    MapPrefSet(MAP_PREF_SHADOW, 1);
    MapPrefSet(MAP_PREF_SHADOW_DETAIL, 0);
    m_map->RefreshGraphics();
    Settle(shadow, {0, 0, -500}, {100, 0, -500});
    // One more frame after the pages have arrived, so the bindings checked come from a frame that
    // began with a filled window.
    m_map->Update(0.02f, {0, 0, -500}, {100, 0, -500}, {0, 0, -1});
    EXPECT_TRUE(m_device.BoundWhite(SHADOW_STAGE_NEAR));
    EXPECT_EQ(m_device.Bound(SHADOW_STAGE_FAR), m_device.textures.at(shadow->GetWindow()->GetTexture()));
    // Setting 4 draws two cascades side by side.
    MapPrefSet(MAP_PREF_SHADOW, 4);
    m_map->RefreshGraphics();
    Settle(shadow, {0, 0, -500}, {100, 0, -500});
    m_map->Update(0.02f, {0, 0, -500}, {100, 0, -500}, {0, 0, -1});
    EXPECT_EQ(m_device.constants.count(SHADOW_CONST_SECOND_ROW0), 1u);
}

TEST(MapGraphicsPrefsTest, TheFivePreferencesLiveWithTheirModules) {
    // No map or device is set up here, so the preferences must work by themselves. The reset gives
    // known starting values whatever ran before.
    MapPrefReset();
    EXPECT_EQ(ShadowPrefGet(MAP_PREF_SHADOW), 2u);
    EXPECT_EQ(ShadowPrefGet(MAP_PREF_SHADOW_DETAIL), 1u);
    EXPECT_EQ(TrnPrefGet(MAP_PREF_REFLECTION), 1u);
    EXPECT_EQ(TrnPrefGet(MAP_PREF_TERRAIN_QUALITY), 1u);
    // The map's copy starts at 0 although the terrain client starts at 1, so the two agree only
    // after MapPrefSet has stored the value and passed it on.
    EXPECT_EQ(MapPrefGet(MAP_PREF_REFLECTION), 0u);  // the map's own copy
    MapPrefSet(MAP_PREF_REFLECTION, 2);
    MapPrefSet(MAP_PREF_TERRAIN_QUALITY, 0);
    EXPECT_EQ(TrnPrefGet(MAP_PREF_REFLECTION), 2u);
    EXPECT_EQ(TrnPrefGet(MAP_PREF_TERRAIN_QUALITY), 0u);
    EXPECT_EQ(MapPrefGet(MAP_PREF_REFLECTION), 2u);
    // A module's setter ignores a preference it does not own: the shadow setting stays at its
    // starting 2.
    TrnPrefSet(MAP_PREF_SHADOW, 3);  // not the terrain client's
    EXPECT_EQ(ShadowPrefGet(MAP_PREF_SHADOW), 2u);
    MapPrefSet(MAP_PREF_TERRAIN_DETAIL, 7);
    EXPECT_EQ(ZonePrefGet(), 7u);
    // The reset also reaches the zone module, whose value returns from 7 to its starting 2.
    MapPrefReset();
    EXPECT_EQ(ZonePrefGet(), 2u);
}

}  // namespace
}  // namespace shadowtest
