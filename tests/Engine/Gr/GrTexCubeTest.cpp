// Cube and 3D textures from bits and files, the texture atlas.

#include <cstring>

#include "Engine/Gr/GrTexAtlas.h"
#include "Engine/Gr/GrTexCube.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

// Follows cube maps, volumes and atlas placements from creation to release, on DDS files that
// CTexAssets serves from memory. Unless s_hold is set, a create-from-file call has its bytes
// before it returns, but the texture turns ready only in GrTexUpdate, which decodes the file or
// puts a placeholder in its place. Handles passed through Keep are released in teardown, so a test
// that releases a handle itself must not keep it. A second fixture starts the modules with the
// device and follows one held 2D load until its texture is ready.
class GrTexCubeTest : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        GrTexCubeRegister();
        GrTexStartup();
    }
    // Handles go first, then held loads are delivered so that the backend drops its references,
    // and only then do the modules shut down. Both counts must be zero by the end, so a test that
    // leaks a texture fails here.
    void TearDown() override {
        for (GrTexture* handle : m_handles)
            handle->Release();
        // Cleared because the base teardown walks the same list and would release the handles a
        // second time.
        m_handles.clear();
        CTexAssets::DeliverAll();
        GrTexShutdown();
        GrTexRegisterKind(GR_TEX_KIND_CUBE, {});
        GrTexRegisterKind(GR_TEX_KIND_3D, {});
        EXPECT_EQ(GrTexCubeGetCount(), 0u);
        EXPECT_EQ(GrTex3dGetCount(), 0u);
        GrTexTest::TearDown();
    }
    GrTexture* Cube(const char16_t* name, uint32_t flags = 0) {
        return Keep(GrTexCubeCreateFromFile(name, flags, MemCategoryGetGrTexture(), LOAD_PRIORITY_NORMAL));
    }
    static uint32_t Width(GrTexture* t) {
        uint32_t dims[3];
        t->GetData()->GetDims(dims);
        return dims[0];
    }
};

TEST_F(GrTexCubeTest, CubeFilesAreSharedPerNameAndMipChoiceAndDecodeWithTheUpdate) {
    CTexAssets::s_files[u"env/Sky.dds"] = GrTestDdsKind({8, 8}, true);
    // The in-memory map matches paths exactly, so the first request uses the stored spelling. The
    // second differs only in case and must join the existing texture.
    GrTexture* a = Cube(u"env/Sky.dds");
    GrTexture* b = Cube(u"ENV/sky.dds");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2u);
    GrTexture* flat = Cube(u"env/sky.dds", GR_TEXTURE_DISABLE_MIP_MAPPING);
    EXPECT_NE(flat, a);
    EXPECT_FALSE(GrTextureIsReady(a));
    GrTexUpdate();
    ASSERT_TRUE(GrTextureIsReady(a));
    EXPECT_EQ(IGrTextureGetType(a), static_cast<uint32_t>(DDI_TEXTURE_CUBE));
    EXPECT_EQ(Width(a), 8u);
    EXPECT_EQ(a->GetData()->GetFormat(), static_cast<uint32_t>(GR_FORMAT_ARGB_8888));
    char16_t name[32];
    ASSERT_TRUE(a->GetData()->GetFileName(name, 32));
    EXPECT_EQ(std::u16string(name), u"env/Sky.dds");
    EXPECT_EQ(GrTexCubeGetPendingCount(), 0u);
}

TEST_F(GrTexCubeTest, CubeFilesThatCannotBeUsedBecomeThePlaceholder) {
    CTexAssets::s_files[u"env/tiny.dds"] = GrTestDdsKind({2, 2}, true);
    CTexAssets::s_files[u"env/odd.dds"] = GrTestDdsKind({12, 12}, true);
    // An ordinary 2D file of an acceptable size: it has neither the cube marking in its header nor
    // six faces.
    CTexAssets::s_files[u"env/flat.dds"] = GrTestDds({8, 8}, 1);
    struct Case {
        const char16_t* name;
        const char* message;
    };
    const Case cases[] = {
        {u"env/missing.dds", "Cube texture 'env/missing.dds' file not found"},
        {u"env/tiny.dds", "Cube texture 'env/tiny.dds' dimensions too small"},
        {u"env/odd.dds", "Cube texture 'env/odd.dds' dimensions not a power of two"},
        {u"env/flat.dds", "Cube texture 'env/flat.dds' format unrecognized"},
    };
    for (const Case& c : cases) {
        // Opened afresh before the create call, so that one case's message cannot satisfy another
        // and both load and update are covered.
        CLogCapture log;
        GrTexture* texture = Cube(c.name);
        GrTexUpdate();
        EXPECT_TRUE(GrTestLogged(log.Take(), c.message)) << c.message;
        EXPECT_TRUE(GrTextureIsReady(texture));
        EXPECT_EQ(texture->GetData()->GetFormat(), static_cast<uint32_t>(GR_FORMAT_DXT1));
        // The source files are 2, 12 and 8 wide and hold ARGB 8888, so a DXT1 texture of width 4
        // must be the placeholder.
        EXPECT_EQ(Width(texture), 4u);
    }
}

TEST_F(GrTexCubeTest, AnUpdateTakesOnlyAnImageOfTheTexturesOwnShape) {
    ImgBits* faces = ImgMemAllocCube(GR_FORMAT_ARGB_8888, {8, 8}, 0, MemCategoryGetGrImg());
    GrTexture* cube = Keep(GrTexCubeCreateFromBits(faces, GR_FORMAT_ARGB_8888, {8, 8}, 4, 0, MemCategoryGetGrImg()));
    EXPECT_TRUE(GrTextureIsReady(cube));
    // One owner, the read-only handle; more users share it.
    EXPECT_EQ(cube->GetData()->GetDeviceTexture()->m_levels, 4u);
    EXPECT_TRUE(GrTexCubeUpdateBits(cube, faces, GR_FORMAT_ARGB_8888, {8, 8}, 4));
    EXPECT_FALSE(GrTexCubeUpdateBits(cube, faces, GR_FORMAT_ARGB_8888, {8, 8}, 3));
    ImgBits* other = ImgMemAllocCube(GR_FORMAT_ARGB_8888, {16, 16}, 0, MemCategoryGetGrImg());
    EXPECT_FALSE(GrTexCubeUpdateBits(cube, other, GR_FORMAT_ARGB_8888, {16, 16}, 5));
    ImgMemFree(other);
    // The test still owns the bits and frees them while the cube lives on until teardown.
    ImgMemFree(faces);
}

TEST_F(GrTexCubeTest, EachUpdateDecodesUpTo64KbOfFilesRoundRobin) {
    // One face of 64 by 32 texels at 4 bytes is 8192 bytes; six faces and the 128-byte header make
    // 49280.
    const std::vector<uint8_t> file = GrTestDdsKind({64, 32}, true);  // about 48 KB
    // One file must stay under the budget so that a second is still started, and two must exceed
    // it, here with 98560 bytes, so that the third waits.
    ASSERT_LT(file.size(), 65536u);
    for (const char16_t* name : {u"r/a.dds", u"r/b.dds", u"r/c.dds"})
        CTexAssets::s_files[name] = file;
    GrTexture* a = Cube(u"r/a.dds");
    GrTexture* b = Cube(u"r/b.dds");
    GrTexture* c = Cube(u"r/c.dds");
    GrTexUpdate();
    // The second file takes the update past 64 KB: the third waits.
    EXPECT_TRUE(GrTextureIsReady(a));
    EXPECT_TRUE(GrTextureIsReady(b));
    EXPECT_FALSE(GrTextureIsReady(c));
    GrTexUpdate();
    EXPECT_TRUE(GrTextureIsReady(c));
}

TEST_F(GrTexCubeTest, ReleasingACubeWhileItLoadsParksTheLoadUntilItEnds) {
    CTexAssets::s_files[u"env/late.dds"] = GrTestDdsKind({8, 8}, true);
    CTexAssets::s_hold = true;
    GrTexture* texture = GrTexCubeCreateFromFile(u"env/late.dds", 0, MemCategoryGetGrTexture(), 2);
    ASSERT_EQ(CTexAssets::s_held.size(), 1u);
    // The pointer outlives the release below because the backend holds its own reference until
    // teardown delivers the load.
    CLoadHandle* load = CTexAssets::s_held[0].load;
    texture->Release();
    EXPECT_EQ(GrTexCubeGetCount(), 0u);
    EXPECT_TRUE(load->IsCancelled());
    GrTexUpdate();  // the parked load is idle: its buffer goes
}

TEST_F(GrTexCubeTest, VolumesNeedPowerOfTwoSidesAndMipsCanBeSwitchedOff) {
    // Width and height are fine; the depth of 3 alone breaks the rule.
    CTexAssets::s_files[u"vol/odd.dds"] = GrTestDdsKind({4, 4}, false, 3);
    CTexAssets::s_files[u"vol/good.dds"] = GrTestDdsKind({4, 4}, false, 4);
    CLogCapture log;
    GrTexture* odd = Keep(GrTex3dCreateFromFile(u"vol/odd.dds", 0, MemCategoryGetGrTexture()));
    GrTexture* good = Keep(GrTex3dCreateFromFile(u"vol/good.dds", 0, MemCategoryGetGrTexture()));
    GrTexUpdate();
    EXPECT_TRUE(GrTestLogged(log.Take(), "3d texture 'vol/odd.dds' dimensions not a power of two"));
    EXPECT_EQ(odd->GetData()->GetFormat(), static_cast<uint32_t>(GR_FORMAT_RGB_888));
    EXPECT_EQ(Width(odd), 1u);
    uint32_t dims[3];
    good->GetData()->GetDims(dims);
    EXPECT_EQ(dims[2], 4u);
    // The file holds a single level, so the chain of 4, 2 and 1 was completed on load.
    EXPECT_EQ(good->GetData()->GetDeviceTexture()->m_levels, 3u);

    ImgBits* slices = ImgMemAllocVolume(GR_FORMAT_ARGB_8888, {8, 8, 2}, 0, MemCategoryGetGrImg());
    GrTexture* flat = Keep(GrTex3dCreateFromBits(slices, GR_FORMAT_ARGB_8888, {8, 8, 2}, 4,
                                                 GR_TEXTURE_DISABLE_MIP_MAPPING, MemCategoryGetGrImg()));
    EXPECT_EQ(flat->GetData()->GetDeviceTexture()->m_levels, 1u);
    ImgMemFree(slices);
}

TEST_F(GrTexCubeTest, CubeFilesLoadFromThePlatformFileLayer) {
    const std::vector<uint8_t> cube = GrTestDdsKind({8, 8}, true);
    const std::vector<uint8_t> flat = GrTestDds({8, 8}, 1);
    const std::string cubePath = m_root + "/cube.dds", flatPath = m_root + "/flat.dds";
    for (const auto& [path, bytes] : {std::pair{cubePath, cube}, std::pair{flatPath, flat}}) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ImgBits* faces = nullptr;
    uint32_t format = 0;
    Coord2u dims{};
    unsigned levels = 0;
    const std::u16string wideCube(cubePath.begin(), cubePath.end()), wideFlat(flatPath.begin(), flatPath.end());
    ASSERT_TRUE(GrImageLoadCube(wideCube.c_str(), &faces, &format, &dims, &levels));
    EXPECT_EQ(dims.x, 8u);
    EXPECT_EQ(levels, 1u);
    // GrTestDdsKind repeats one face six times, so the last face must equal the 256 bytes that
    // follow the 128-byte header.
    EXPECT_EQ(std::memcmp(faces[5][0], cube.data() + 128, 8 * 8 * 4), 0);
    GrImageFree(faces);
    // This file exists and holds a 2D image, so it is refused for its kind; the next path does not
    // exist.
    EXPECT_FALSE(GrImageLoadCube(wideFlat.c_str(), &faces, &format, &dims, &levels));
    EXPECT_FALSE(GrImageLoadCube(u"/nonexistent/cube.dds", &faces, &format, &dims, &levels));
}

// --- The atlas ----------------------------------------------------------------------------------

TEST_F(GrTexCubeTest, AtlasPlacementsShareOneSheetAndGiveTheirRectangleBack) {
    CTextureAtlas* atlas = GrTexAtlasCreate({64, 64}, GR_FORMAT_ARGB_8888, GR_TEXTURE_DISABLE_MIP_MAPPING);
    ImgBits glyph = GrTestImage({16, 16}, 1);
    Coord2u first{}, second{};
    // Only 10 by 12 texels of the 16 by 16 image are used. The handles bypass Keep because the
    // test releases them in an order of its own.
    GrTexture* a = GrTexAtlasAlloc(atlas, {10, 12}, glyph, GR_FORMAT_ARGB_8888, {16, 16}, &first,
                                   MemCategoryGetGrTexture());
    GrTexture* b = GrTexAtlasAlloc(atlas, {10, 12}, glyph, GR_FORMAT_ARGB_8888, {16, 16}, &second,
                                   MemCategoryGetGrTexture());
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(GrTex2dSameData(a, b));
    EXPECT_NE(first.x + 64 * first.y, second.x + 64 * second.y);
    // The image's used part landed at its position in the sheet.
    std::vector<uint32_t> sheet(64 * 64);
    void* dest[1] = {sheet.data()};
    ASSERT_TRUE(DdiTextureReadLevels(a->GetData()->GetDeviceTexture(), 1, dest));
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(glyph[0]);
    EXPECT_EQ(sheet[second.y * 64 + second.x], texels[0]);
    // The last used texel, column 9 of row 11, is index 11 * 16 + 9 = 185 in the image, where
    // GrTestImage stored 0xFF0000B9. A copy that stepped source rows by the used width of 10 would
    // miss it.
    EXPECT_EQ(sheet[(second.y + 11) * 64 + second.x + 9], texels[11 * 16 + 9]);
    // Releasing a placement frees its rectangle for the next of its size.
    a->Release();
    Coord2u third{};
    GrTexture* c = GrTexAtlasAlloc(atlas, {10, 12}, glyph, GR_FORMAT_ARGB_8888, {16, 16}, &third,
                                   MemCategoryGetGrTexture());
    EXPECT_EQ(third.x, first.x);
    EXPECT_EQ(third.y, first.y);
    // Too big for what is left: null.
    Coord2u none{};
    // The request needs the whole sheet, while b and c still hold their rectangles in it.
    ImgBits big = GrTestImage({64, 64}, 1);
    EXPECT_EQ(GrTexAtlasAlloc(atlas, {64, 64}, big, GR_FORMAT_ARGB_8888, {64, 64}, &none, MemCategoryGetGrTexture()),
              nullptr);
    ImgMemFree(big);
    // The atlas may go first; its handles stay valid and free alone.
    GrTexAtlasRelease(atlas);
    EXPECT_TRUE(GrTextureIsReady(b));
    b->Release();
    c->Release();
    // The used part is 20 wide but the image only 16, so the x half of the check fails although
    // the height fits.
    EXPECT_ASSERTION(
        {
            CTextureAtlas* other = GrTexAtlasCreate({64, 64}, GR_FORMAT_ARGB_8888, GR_TEXTURE_DISABLE_MIP_MAPPING);
            GrTexAtlasAlloc(other, {20, 4}, glyph, GR_FORMAT_ARGB_8888, {16, 16}, &none, MemCategoryGetGrTexture());
        },
        "dataDims.x <= dims.x && dataDims.y <= dims.y");
    ImgMemFree(glyph);
}

}  // namespace

namespace {

// Derives from the plain device fixture because GrTexTest calls GrTex2dInit itself, while here the
// start has to come with the device.
class GrTexModulesTest : public GrDeviceTest {
protected:
    void TearDown() override {
        for (uint32_t kind = 0; kind < GR_TEX_KINDS; ++kind)
            GrTexRegisterKind(kind, {});
        GrTex2dSetQuality(0);
        CTexAssets::Uninstall();
        GrDeviceTest::TearDown();
    }
};

TEST_F(GrTexModulesTest, TheDeviceStartsAndStopsTheTextureModulesSetsTheirQualityAndCountsPendingLoads) {
    GrTextureModulesStartup();
    CTexAssets::Install();
    // Level count 0 writes the whole chain from 16 down to 1. Quality 1 then skips the top level,
    // which is why the texture ends up 8 wide.
    CTexAssets::s_files[u"m/a.dds"] = GrTestDds({16, 16}, 0);
    ASSERT_TRUE(Create());
    GrDeviceSetMetricAllModes(GR_METRIC_TEXTURE_DETAIL, 1);
    EXPECT_EQ(GrTex2dGetQuality(), 1u);
    CTexAssets::s_hold = true;
    GrTexture* texture = GrTex2dCreateFromFile(u"m/a.dds", 0, MemCategoryGetGrTexture(), 1, LOAD_PRIORITY_NORMAL);
    // Each frame's end adds the files still waiting to the counter.
    ASSERT_EQ(GrTex2dGetPendingLoadCount(), 1u);
    GrDeviceEndFrame();
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_TEXTURE_PENDING_LOADS, GR_PERIOD_LAST_FRAME), 1u);
    GrDeviceSetAccess(GR_ACCESS_PREPARE);
    GrTextureAdvance();
    // The load stayed held through the advance above; delivery hands over the bytes, and the next
    // advance makes the texture ready.
    ASSERT_TRUE(CTexAssets::DeliverOne());
    GrTextureAdvance();
    ASSERT_TRUE(GrTextureIsReady(texture));
    EXPECT_EQ(GrTex2dData(texture)->m_dataDims.x, 8u);
    texture->Release();
    Destroy();
    // Closed: the 2D loader is gone and may start again.
    GrTex2dInit();
    GrTex2dShutdown();
}

}  // namespace
