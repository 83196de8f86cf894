// Streaming by distance: streamed file textures load a reduced base image,
// small ones get their full image at once, and the per-frame update requests
// and drops full images by the distances the renderer reports.

#include <cmath>

#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"

#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

class GrTexLodTest : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        GrDeviceSetMetricAllModes(GR_METRIC_WIDTH, 1920);
        GrDeviceSetMetricAllModes(GR_METRIC_HEIGHT, 1080);
    }
    // A streamed texture: an archive id path, full mips.
    GrTexture* Streamed(uint32_t id, Coord2u dims) {
        const std::u16string path = GrTestIdPath(id);
        CTexAssets::s_files[path] = GrTestDds(dims, 0);
        GrTexture* texture = FromFile(path);
        Settle();
        return texture;
    }
    static void Report(std::vector<int32_t> ids, std::vector<float> distances) {
        s_ids = std::move(ids);
        s_distances = std::move(distances);
        GrTex2dSetLodDistances(static_cast<uint32_t>(s_ids.size()), s_ids.data(), s_distances.data());
    }
    static void Frame() {
        GrTex2dUpdateLod();
        Settle();
    }
    static inline std::vector<int32_t> s_ids;
    static inline std::vector<float> s_distances;
};

TEST_F(GrTexLodTest, StreamedTexturesLoadAReducedBaseAndSmallOnesGrowAtOnce) {
    GrTexture* big = Streamed(0x1001, {512, 512});
    EXPECT_EQ(Dims(big).x, 256u);
    EXPECT_EQ(Data(big)->m_lodState, 2u);
    GrTexture* small = Streamed(0x1002, {64, 64});
    // 32 x 32 at first: small enough to hold its full image always.
    EXPECT_EQ(Dims(small).x, 64u);
    EXPECT_EQ(Data(small)->m_lodState, 4u);
    EXPECT_EQ(Data(small)->m_levels, 7u);
    const GrTex2dLodStats stats = GrTex2dGetLodStats();
    EXPECT_EQ(stats.used, 2u);
    EXPECT_EQ(stats.high, 1u);
    EXPECT_EQ(stats.highBytes, 64u * 64u * 4u);
    // A name that encodes no archive id is never streamed.
    CTexAssets::s_files[u"plain.dds"] = GrTestDds({512, 512}, 0);
    GrTexture* plain = FromFile(u"plain.dds", 0, LOAD_PRIORITY_IMMEDIATE);
    EXPECT_EQ(Dims(plain).x, 512u);
    EXPECT_EQ(GrTex2dGetLodId(plain), TEXTURE_INVALID_LOD_ID);

    // A minimum size of 64 for the format (stored as 32) keeps 32 x 32 small,
    // 16 makes it ordinary again.
    const uint32_t format = GR_FORMAT_ARGB_8888;
    const uint32_t size16 = 16;
    GrTex2dSetLodParams(true, 1, 0, &format, &size16);
    Report({GrTex2dGetLodId(small)}, {5000.0f});
    Frame();
    EXPECT_EQ(Dims(small).x, 32u);
    const uint32_t size128 = 128;
    GrTex2dSetLodParams(true, 1, 0, &format, &size128);
    Settle();
    EXPECT_EQ(Dims(small).x, 64u);
}

TEST_F(GrTexLodTest, DistancesRequestAndDropFullImagesAroundTheNearAndFarLimits) {
    GrTexture* a = Streamed(0x2001, {512, 512});
    GrTexture* b = Streamed(0x2002, {512, 512});
    GrTexture* c = Streamed(0x2003, {512, 512});
    const int32_t ia = GrTex2dGetLodId(a), ib = GrTex2dGetLodId(b), ic = GrTex2dGetLodId(c);
    // 1920 x 1080 at quality 0: near about 630.04, far about 756.05.
    Report({ia, ib, ic}, {100, 100, 1000});
    Frame();
    EXPECT_EQ(Dims(a).x, 512u);
    EXPECT_EQ(Dims(b).x, 512u);
    EXPECT_EQ(Dims(c).x, 256u);
    Report({ia, ib, ic, ic}, {700, 800, 900, 600});  // c reported twice: the nearer counts
    Frame();
    EXPECT_EQ(Dims(a).x, 512u);  // between near and far: kept
    EXPECT_EQ(Dims(b).x, 256u);  // past far: dropped
    EXPECT_EQ(Dims(c).x, 512u);  // within near: requested
    EXPECT_EQ(GrTex2dGetLodStats().high, 2u);
    // Unreported entries keep their distance.
    Report({ia}, {10});
    Frame();
    EXPECT_EQ(Dims(b).x, 256u);
    EXPECT_EQ(Dims(c).x, 512u);

    // A smaller mode clamps the factor to 0.5: near 270.
    GrDeviceSetMetricAllModes(GR_METRIC_WIDTH, 640);
    GrDeviceSetMetricAllModes(GR_METRIC_HEIGHT, 480);
    Report({ia, ib, ic}, {300, 260, 330});
    Frame();
    EXPECT_EQ(Dims(a).x, 512u);
    EXPECT_EQ(Dims(b).x, 512u);
    EXPECT_EQ(Dims(c).x, 256u);
    EXPECT_ASSERTION(
        {
            Report({ia}, {1});
            Report({ia}, {1});
        },
        "!m_distResolveGroup");
}

TEST_F(GrTexLodTest, DistancesResolveOnAWorkerAndEntriesFreedMeanwhileWaitForTheUpdate) {
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    JmStartup(&setup);
    GrTexture* kept = Streamed(0x6001, {512, 512});
    CTexAssets::s_files[GrTestIdPath(0x6002)] = GrTestDds({512, 512}, 0);
    GrTexture* gone = GrTex2dCreateFromFile(GrTestIdPath(0x6002).c_str(), 0, MemCategoryGetGrTexture(), 1,
                                            LOAD_PRIORITY_NORMAL);
    Settle();
    Report({GrTex2dGetLodId(kept), GrTex2dGetLodId(gone)}, {10, 10});
    gone->Release();
    EXPECT_EQ(GrTex2dGetLodStats().used, 2u);  // freed after the resolve
    GrTex2dUpdateLod();
    EXPECT_FALSE(GrTex2dIsLodResolving());
    EXPECT_EQ(GrTex2dGetLodStats().used, 1u);
    Settle();
    EXPECT_EQ(Dims(kept).x, 512u);
    JmShutdown();
}

TEST_F(GrTexLodTest, DropsWaitWhileAFullImageStillLoads) {
    GrTexture* t = Streamed(0x3001, {256, 256});
    const int32_t id = GrTex2dGetLodId(t);
    CTexAssets::s_hold = true;
    Report({id}, {0});
    GrTex2dUpdateLod();
    EXPECT_EQ(Data(t)->m_lodState, 3u);
    Report({id}, {5000});
    GrTex2dUpdateLod();
    EXPECT_EQ(GrTex2dGetLodStats().high, 1u);  // still loading: not dropped
    CTexAssets::s_hold = false;
    Settle();
    EXPECT_EQ(Dims(t).x, 256u);
    Report({id}, {5000});
    Frame();
    EXPECT_EQ(Dims(t).x, 128u);
    EXPECT_EQ(GrTex2dGetLodStats().high, 0u);
}

TEST_F(GrTexLodTest, AFullTableLeavesNewTexturesUnstreamed) {
    CTexAssets::s_hold = true;
    GrTex2dSetLoadBufferLimit(0);
    const std::vector<uint8_t> file = GrTestDds({8, 8}, 1);
    for (uint32_t i = 0; i <= 2048; ++i) {
        const std::u16string path = GrTestIdPath(0x10000 + i);
        CTexAssets::s_files[path] = file;
        GrTexture* texture = FromFile(path);
        const int32_t id = GrTex2dGetLodId(texture);
        if (i < 2048)
            ASSERT_EQ(id, static_cast<int32_t>(i));
        else
            EXPECT_EQ(id, TEXTURE_INVALID_LOD_ID);
    }
    // A freed entry is the next one handed out.
    m_handles[5]->Release();
    m_handles.erase(m_handles.begin() + 5);
    CTexAssets::s_files[GrTestIdPath(0x20000)] = file;
    GrTexture* next = FromFile(GrTestIdPath(0x20000));
    EXPECT_EQ(GrTex2dGetLodId(next), 5);
    CTexAssets::ReleaseAll();
}

TEST_F(GrTexLodTest, AFailedUpResolutionKeepsItsPixelsForTheNextRequest) {
    GrTexture* t = Streamed(0x4001, {256, 256});
    const int32_t id = GrTex2dGetLodId(t);
    // The device refuses the larger texture once.
    Control()->FaultAdd({D3D9_NULL_CreateTexture, 0, 1, D3DERR_OUTOFVIDEOMEMORY});
    Report({id}, {0});
    Frame();
    EXPECT_EQ(Dims(t).x, 128u);
    EXPECT_EQ(Data(t)->m_lodState, 2u);
    EXPECT_EQ(GrTex2dGetLodStats().high, 0u);
    ASSERT_TRUE(Data(t)->m_fileHighRes);
    const unsigned loads = CTexAssets::s_started;
    Report({id}, {0});
    Frame();
    EXPECT_EQ(Dims(t).x, 256u);
    EXPECT_EQ(CTexAssets::s_started, loads);  // the kept pixels, not a new load
}

TEST_F(GrTexLodTest, MaterialsCollectTheDistinctStreamingIdsOfTheirTextures) {
    Dx9ShaderStartup();
    GrMaterialStartup();
    GrTexture* a = Streamed(0x5001, {512, 512});
    GrTexture* b = Streamed(0x5002, {512, 512});
    CTexAssets::s_files[u"plain.dds"] = GrTestDds({16, 16}, 0);
    GrTexture* plain = FromFile(u"plain.dds", 0, LOAD_PRIORITY_IMMEDIATE);
    GrMaterial* materials[3] = {GrMaterialCreateBuiltin(a, 0, 0), GrMaterialCreateBuiltin(plain, 0, 0),
                                GrMaterialCreateBuiltin(b, 0, 0)};
    GrMaterial* again = GrMaterialCreateBuiltin(a, 0, 0);
    TArray<int32_t> ids;
    ids.Add(99);
    EXPECT_EQ(GrMaterialCollectTextureLodIds(3, materials, 0, 0, false, &ids), 2);
    ASSERT_EQ(ids.Count(), 3u);
    EXPECT_EQ(ids[1], GrTex2dGetLodId(a));
    EXPECT_EQ(ids[2], GrTex2dGetLodId(b));
    // The same count again overwrites in place; a shared texture counts once.
    GrMaterial* withRepeat[2] = {again, materials[2]};
    ids[1] = ids[2] = -7;
    EXPECT_EQ(GrMaterialCollectTextureLodIds(2, withRepeat, 2, 1, true, &ids), 0);
    EXPECT_EQ(ids.Count(), 3u);
    EXPECT_EQ(ids[1], GrTex2dGetLodId(a));
    // A different count appends.
    EXPECT_EQ(GrMaterialCollectTextureLodIds(2, materials + 1, 2, 0, true, &ids), -1);
    ASSERT_EQ(ids.Count(), 4u);
    EXPECT_EQ(ids[3], GrTex2dGetLodId(b));
    // Materials without streamed textures find nothing and change nothing.
    EXPECT_EQ(GrMaterialCollectTextureLodIds(1, materials + 1, 0, 0, false, &ids), 0);
    EXPECT_EQ(ids.Count(), 4u);
    for (GrMaterial* material : materials)
        material->Release();
    again->Release();
    GrMaterialPurgeShaders(true);
}

}  // namespace
