// Draw batches on the null device: the execution order of formats and runs,
// multi-pass materials, a device lost in mid-batch, the choice of lights and
// winds with their constants, texture transforms and automatic instancing.
// Geometry comes from a small output of the test's own: each draw's vertex
// count names it in the draw calls, and each geometry id has a format.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "tests/Engine/Gr/GrTestDrawGeometry.h"
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestRenderItems.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Instances per model id: transforms, colours, visibility.
struct TestInstances {
    std::vector<float> transforms;
    std::vector<uint32_t> colors;
    std::vector<uint32_t> visibility;
    uint32_t visible;
};
std::map<uint32_t, TestInstances> s_instances;

void GetInstances(uint32_t modelId, uint32_t, uint32_t* count, const float** transforms, const uint32_t** colors,
                  uint32_t* visible, const uint32_t** visibility) {
    const auto found = s_instances.find(modelId);
    if (found == s_instances.end())
        return;
    const TestInstances& instances = found->second;
    *count = static_cast<uint32_t>(instances.transforms.size() / 12);
    *transforms = instances.transforms.data();
    *colors = instances.colors.empty() ? nullptr : instances.colors.data();
    *visible = instances.visible;
    *visibility = instances.visibility.data();
}

// A batch written record by record.
class CBatchBytes {
public:
    CBatchBytes() { Put(DdiCmdBatch{{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, 0}); }

    void Material(uint32_t shaderId, uint32_t submodelFlags = 0) {
        Put(DdiCmdSetMaterial{{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, shaderId, submodelFlags});
    }

    // A geoset draw of a geometry id in a run.
    DdiCmdDraw& Draw(uint32_t geometry, uint32_t run = 0, uint32_t modelId = 1) {
        DdiCmdDraw draw{};
        draw.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_GEOSET};
        draw.modelId = modelId;
        draw.geometryId = geometry;
        draw.matrixId = 1;
        draw.run = run;
        draw.technique[0] = static_cast<uint32_t>(DX9_EFFECT_DEFAULT);
        draw.passEnd = 0xFFFFFFFFu;
        const size_t at = m_bytes.size();
        Put(draw);
        return *reinterpret_cast<DdiCmdDraw*>(m_bytes.data() + at);
    }

    // The three occlusion-query records that come before a draw.
    void Query(IDirect3DQuery9** slot, uint32_t* result) {
        Put(DdiCmdQuery{{sizeof(DdiCmdQuery), DDI_CMD_QUERY_BEGIN}, slot});
        Put(DdiCmdQuery{{sizeof(DdiCmdQuery), DDI_CMD_QUERY_END}, slot});
        Put(DdiCmdQueryResult{{sizeof(DdiCmdQueryResult), DDI_CMD_QUERY_RESULT}, slot, nullptr, result});
    }

    const DdiCmdBatch* Done() {
        reinterpret_cast<DdiCmdBatch*>(m_bytes.data())->total = static_cast<uint32_t>(m_bytes.size());
        return reinterpret_cast<const DdiCmdBatch*>(m_bytes.data());
    }

private:
    template <class T>
    void Put(const T& record) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(T));
    }
    std::vector<uint8_t> m_bytes;
};

GrTestMaterial Material(unsigned passes) {
    GrTestMaterial material;
    GrTestTechnique technique;
    for (unsigned pass = 0; pass < passes; ++pass) {
        GrTestEffect effect;
        // The alpha reference tells the passes apart in the log.
        effect.renderStates = {1u << 24, 0, 10 + pass};
        technique.passes.push_back({effect});
    }
    material.techniques = {technique};
    return material;
}

class Dx9DrawTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9DrawSetGeometryOutput(&GrTestOutputGeometry, &GrTestOutputGeometry);
        Dx9DrawSetDeclarationProc(&GrTestSetDeclaration);
        Dx9SceneAccess access{};
        access.getInstances = &GetInstances;
        Dx9DrawSetSceneAccess(access);
        s_grTestGeometry.clear();
        s_instances.clear();
        ASSERT_TRUE(Create());
        ASSERT_TRUE(m_materials.Set(1, Material(1)));
        ASSERT_TRUE(m_materials.Set(2, Material(2)));
        DdiExecute(0, nullptr);
        Context()->inScene = false;
        Mark("test");
    }

    void TearDown() override {
        for (auto& entry : s_grTestDeclarations) {
            if (entry.second)
                entry.second->Release();
        }
        s_grTestDeclarations.clear();
        Dx9DrawSetGeometryOutput(nullptr, nullptr);
        Dx9DrawSetDeclarationProc(nullptr);
        Dx9DrawSetSceneAccess(Dx9SceneAccess{});
        DdiSetCommandHandler(DDI_CMD_BATCH, nullptr);
        GrDeviceTest::TearDown();
    }

    uint32_t Run(CBatchBytes& batch) { return Dx9DrawBatch(Context(), batch.Done()); }

    // The vertex counts of the draws in the log since the mark: which items drew.
    static std::vector<uint32_t> Drawn() {
        std::vector<uint32_t> counts;
        const std::string log = Log();
        const std::string mark = "-- test";
        size_t at = log.rfind("\n-- ");
        at = at == std::string::npos ? 0 : at;
        for (size_t found = log.find("DrawIndexedPrimitive(", at); found != std::string::npos;
             found = log.find("DrawIndexedPrimitive(", found + 1)) {
            unsigned type = 0, minIndex = 0, vertices = 0;
            int base = 0;
            if (std::sscanf(log.c_str() + found, "DrawIndexedPrimitive(%u, %d, %u, %u", &type, &base, &minIndex,
                            &vertices) == 4)
                counts.push_back(vertices);
        }
        return counts;
    }

    CGrTestMaterials m_materials;
};

TEST_F(Dx9DrawTest, DrawsGroupByFormatWithinARunAndRunsKeepTheirOrder) {
    // Formats A, B, A, C, D, E: the fourth group takes D and E in their order.
    const uint32_t formats[6] = {GR_TEST_FVF_A, GR_TEST_FVF_B, GR_TEST_FVF_A, GR_TEST_FVF_C, GR_TEST_FVF_D, GR_TEST_FVF_E};
    CBatchBytes batch;
    batch.Material(1);
    for (uint32_t i = 0; i < 6; ++i) {
        s_grTestGeometry[10 + i] = {formats[i], 3 + i};
        batch.Draw(10 + i);
    }
    // A second run of format A stays behind the first run.
    s_grTestGeometry[20] = {GR_TEST_FVF_A, 20};
    batch.Draw(20, 1);
    EXPECT_EQ(Run(batch), 0u);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{3, 5, 4, 6, 7, 8, 20}));
    // The clean-up leaves nothing bound.
    EXPECT_EQ(Count("SetStreamSource(1, null, 0, 0)"), 1u);
    EXPECT_EQ(Count("SetIndices(null)"), 1u);
    EXPECT_FALSE(Context()->drawInBatch);
}

TEST_F(Dx9DrawTest, ABatchWhoseGeometryAllFailedDrawsNothing) {
    CBatchBytes batch;
    batch.Material(1);
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 0};
    batch.Draw(10);
    batch.Draw(10);
    EXPECT_EQ(Run(batch), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 0u);
}

TEST_F(Dx9DrawTest, AMaterialOfTwoPassesDrawsEachItemWithBothBeforeTheNext) {
    CBatchBytes batch;
    batch.Material(2);
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    s_grTestGeometry[11] = {GR_TEST_FVF_A, 4};
    batch.Draw(10);
    batch.Draw(11);
    EXPECT_EQ(Run(batch), 0u);
    std::vector<std::string> sequence;
    const std::string log = Log();
    for (size_t at = log.find("-- test"); (at = log.find('\n', at)) != std::string::npos;) {
        ++at;
        if (log.compare(at, 18, "SetRenderState(24,") == 0)
            sequence.push_back(log.substr(at + 19, 2));
        else if (log.compare(at, 21, "DrawIndexedPrimitive(") == 0)
            sequence.push_back("draw");
    }
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{3, 3, 4, 4}));
    EXPECT_EQ(sequence, (std::vector<std::string>{"10", "draw", "11", "draw", "10", "draw", "11", "draw"}));
}

TEST_F(Dx9DrawTest, ADeviceLostInADrawLeavesTheRestUndrawnAndStillCleansUp) {
    CBatchBytes batch;
    batch.Material(1);
    for (uint32_t i = 0; i < 4; ++i) {
        s_grTestGeometry[10 + i] = {GR_TEST_FVF_A, 3 + i};
        batch.Draw(10 + i);
    }
    Control()->FaultAdd({D3D9_NULL_DrawIndexedPrimitive, 1, 1, D3DERR_DEVICELOST});
    EXPECT_EQ(Run(batch), uint32_t{DDI_RESULT_RESOURCES_LOST});
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 2u);
    const std::string log = Log();
    const size_t lost = log.find("-> DEVICELOST");
    ASSERT_NE(lost, std::string::npos);
    EXPECT_NE(log.find("SetStreamSource(0, null, 0, 0)", lost), std::string::npos);
    EXPECT_NE(log.find("SetIndices(null)", lost), std::string::npos);
    EXPECT_NE(log.find("SetVertexShader(null)", lost), std::string::npos);
    // Later batches are skipped until the device is reset.
    Mark("later");
    EXPECT_EQ(Run(batch), uint32_t{DDI_RESULT_RESOURCES_LOST});
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 0u);
}

TEST_F(Dx9DrawTest, LightsAreChosenWithinTheShadersRegisters) {
    DxDrawState& state = Context()->draw;
    struct Case {
        const char* what;
        std::vector<uint32_t> types;  // light types at indices 0, 1, ...
        uint32_t points;
        uint32_t spots;
        std::vector<int32_t> chosen;  // point lights, then spot lights
    };
    const Case cases[] = {
        // Eight point lights fill the 16 registers exactly (2 x (7 + 1) = 16).
        {"nine points: eight fit", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"three spots, then three of four points", {3, 3, 3, 0, 0, 0, 0}, 3, 3, {3, 4, 5, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        uint64_t mask = 0;
        for (uint32_t i = 0; i < c.types.size(); ++i) {
            state.lights[i] = DxLight{c.types[i], {}};
            mask |= 1ull << i;
        }
        Dx9SelectLights(Context(), mask, nullptr);
        EXPECT_EQ(state.pointLightCount, c.points) << c.what;
        EXPECT_EQ(state.spotLightCount, c.spots) << c.what;
        std::vector<int32_t> chosen(state.pointLights, state.pointLights + state.pointLightCount);
        chosen.insert(chosen.end(), state.spotLights, state.spotLights + state.spotLightCount);
        EXPECT_EQ(chosen, c.chosen) << c.what;
    }
    // Two ambient lights: both add up, the stronger sun (the first) stays.
    DxLight first{DX_LIGHT_AMBIENT, {}}, second{DX_LIGHT_AMBIENT, {}};
    first.data[0] = second.data[0] = 1.0f;
    first.data[16] = 5.0f;
    first.data[22] = 2.0f;
    second.data[16] = 9.0f;
    second.data[22] = 1.0f;
    state.lights[0] = first;
    state.lights[1] = second;
    // The draw's own ambient record adds in through bit 63.
    DdiCmdAmbient ambient{{sizeof(DdiCmdAmbient), DDI_CMD_AMBIENT}, {0.5f}};
    Dx9SelectLights(Context(), 0x3 | DX_LIGHT_MASK_AMBIENT, &ambient);
    EXPECT_EQ(state.ambient[0], 2.5f);
    EXPECT_EQ(state.ambient[16], 5.0f);
    EXPECT_EQ(state.ambient[22], 2.0f);
}

TEST_F(Dx9DrawTest, OneWindWritesFourSlotsThreeOfThemNeutral) {
    DxDrawState& state = Context()->draw;
    for (uint32_t& word : state.vsConstants)
        word = 0xFFFFFFFFu;
    for (uint32_t k = 0; k < 4; ++k) {
        state.vsConstants[DX_CONST_POINT_WIND + k] = 1u << 16 | (40 + k);
        state.vsConstants[DX_CONST_POINT_WIND_PARAMS + k] = 1u << 16 | (50 + k);
    }
    state.effectWinds[5] = DxEffectWind{0, {1, 2, 3, 0, 4, 0.5f}};
    Dx9SelectWinds(Context(), 1ull << 5);
    ASSERT_EQ(state.windCount, 1u);
    // Registers whose shadow is unknown are sent whatever they hold.
    for (uint32_t reg = 40; reg < 54; ++reg) {
        for (float& component : Context()->vsShadow[reg])
            component = __builtin_nanf("");
    }
    Mark("winds");
    Dx9SetWindConstants(Context());
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShaderConstantF), 8u);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[40], (const float[4]){1, 2, 3, -1}, 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[50], (const float[4]){4, 0.25f, 100, -1}, 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[41], (const float[4]){0, 0, 0, 0}, 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[53], (const float[4]){0, 1, 0, 0}, 16), 0);
    // Unchanged values are not sent again.
    Mark("again");
    Dx9SetWindConstants(Context());
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShaderConstantF), 0u);
}

TEST_F(Dx9DrawTest, ATextureTransformWithoutItsSecondRowLogsAndUsesTheIdentity) {
    DxDrawState& state = Context()->draw;
    for (uint32_t& word : state.vsConstants)
        word = 0xFFFFFFFFu;
    state.vsConstants[DX_CONST_TEX_TRANSFORM] = 1u << 16 | 20;
    state.vsConstants[DX_CONST_TEX_TRANSFORM + 1] = 1u << 16 | 21;
    const uint32_t token = Dx9ShaderConstIdToToken(DX_CONST_TEX_TRANSFORM);
    ASSERT_NE(token, 0u);
    CBatchBytes batch;
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    DdiCmdDraw& draw = batch.Draw(10);
    const uint32_t tokens[2] = {token, token + 2};
    const float values[2][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}};
    draw.extraCount = 2;
    draw.extraTokens = tokens;
    draw.extraValues = values;
    Dx9BatchItem item{};
    item.draw = &draw;
    item.output.fvf = GR_TEST_FVF_A;
    CLogCapture log;
    Dx9SetTransformConstants(Context(), item, 0x51);
    bool logged = false;
    for (const std::string& line : log.Take())
        logged = logged || line.find("File '0x51': Invalid texture transform") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[20], (const float[4]){1, 0, 0, 0}, 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[21], (const float[4]){0, 1, 0, 0}, 16), 0);
    // With both rows the values are the rows.
    const uint32_t both[2] = {token, token + 1};
    draw.extraTokens = both;
    Dx9SetTransformConstants(Context(), item, 0x51);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[20], values[0], 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[21], values[1], 16), 0);
}

class Dx9InstanceTest : public Dx9DrawTest {
protected:
    void SetUp() override {
        Dx9DrawTest::SetUp();
        Context()->switchA = 1;
        ASSERT_TRUE(Context()->desc.devCaps & 0x1000);
    }

    static void Model(uint32_t modelId, uint32_t count, const std::vector<uint32_t>& visibleIndices) {
        TestInstances& instances = s_instances[modelId];
        instances.transforms.assign(12 * count, 0.0f);
        for (uint32_t i = 0; i < count; ++i)
            instances.transforms[12 * i] = static_cast<float>(i);
        instances.visibility.assign((count + 31) / 32, 0);
        for (uint32_t i : visibleIndices)
            instances.visibility[i / 32] |= 1u << (i % 32);
        instances.visible = static_cast<uint32_t>(visibleIndices.size());
    }

    // The instanced draws' instance counts, in order.
    static std::vector<uint32_t> Instanced() {
        std::vector<uint32_t> counts;
        const std::string log = Log();
        const std::string call = "SetStreamSourceFreq(0, ";
        const size_t mark = log.rfind("\n-- ");
        for (size_t at = log.find(call, mark == std::string::npos ? 0 : mark); at != std::string::npos; at = log.find(call, at + 1)) {
            const unsigned long value = std::stoul(log.substr(at + call.size()), nullptr, 0);
            if (value & D3DSTREAMSOURCE_INDEXEDDATA)
                counts.push_back(static_cast<uint32_t>(value & 0x3FFFFFFF));
        }
        return counts;
    }
};

TEST_F(Dx9InstanceTest, EqualDrawsOfOneGeosetBecomeOneInstancedDraw) {
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    CBatchBytes batch;
    batch.Material(1);
    for (uint32_t model = 1; model <= 3; ++model)
        batch.Draw(10, 0, model);
    EXPECT_EQ(Run(batch), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
    EXPECT_EQ(Instanced(), std::vector<uint32_t>{3});
    EXPECT_EQ(Count(", 0, 48)"), 1u);  // stream 1 at the block's offset with stride 48

    // A different matrix id is not merged: two plain draws.
    Mark("matrix");
    CBatchBytes apart;
    apart.Material(1);
    apart.Draw(10, 0, 1);
    apart.Draw(10, 0, 2).matrixId = 2;
    EXPECT_EQ(Run(apart), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 2u);
    EXPECT_TRUE(Instanced().empty());
}

TEST_F(Dx9InstanceTest, OnlyVisibleInstancesAreWrittenAndDrawsStopAt400) {
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    Model(7, 10, {1, 4, 6, 9});
    CBatchBytes batch;
    batch.Material(1);
    batch.Draw(10, 0, 7);
    EXPECT_EQ(Run(batch), 0u);
    EXPECT_EQ(Instanced(), std::vector<uint32_t>{4});
    // The block holds the visible instances in index order.
    IDirect3DVertexBuffer9* buffer = Context()->instanceBuffer->GetBuffer();
    void* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(0, 4 * 48, &bytes, D3DLOCK_READONLY), D3D_OK);
    std::vector<float> firsts;
    for (uint32_t i = 0; i < 4; ++i)
        firsts.push_back(static_cast<const float*>(bytes)[12 * i]);
    buffer->Unlock();
    EXPECT_EQ(firsts, (std::vector<float>{1, 4, 6, 9}));

    // 300 then 150 visible instances: 450 is past 400, so two instanced draws.
    Mark("split");
    std::vector<uint32_t> all300(300), all150(150);
    for (uint32_t i = 0; i < 300; ++i)
        all300[i] = i;
    for (uint32_t i = 0; i < 150; ++i)
        all150[i] = i;
    Model(8, 300, all300);
    Model(9, 150, all150);
    CBatchBytes split;
    split.Material(1);
    split.Draw(10, 0, 8);
    split.Draw(10, 0, 9);
    EXPECT_EQ(Run(split), 0u);
    EXPECT_EQ(Instanced(), (std::vector<uint32_t>{300, 150}));
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 2u);
}

TEST_F(Dx9DrawTest, RenderItemsQueuedThroughTheFrontEndReachTheDevice) {
    auto items = std::make_unique<CGrTestItems>();
    const uint32_t material = items->Id(DDI_ID_MATERIAL);
    ASSERT_TRUE(m_materials.Set(material, Material(1)));
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    IGrDeviceSetPassTextures(nullptr, nullptr, nullptr);
    // Opaque groups 5 and 2, then a non-opaque group: two batches, the
    // opaque one starting at group 2.
    const uint32_t groups[3] = {8, 5, 2};
    for (uint32_t i = 0; i < 3; ++i) {
        GrRenderItem* item = items->Queue(groups[i], material, DDI_INVALID_ID);
        s_grTestGeometry[item->geometryId] = {GR_TEST_FVF_A, 10 + groups[i]};
    }
    IGrDeviceRenderGroups(m_device, 0);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{12, 15, 18}));
    m_device->SubmitCommands();
    IGrDeviceReleaseDeferred();
    items.reset();
}

TEST_F(Dx9DrawTest, PixelConstantsOfThePassAreComputedAndSentOnlyWhenChanged) {
    const uint32_t colorToken = Dx9ShaderConstIdToToken(DX_CONST_TEXGEN_VALUE);
    ASSERT_NE(colorToken, 0u);
    GrTestMaterial material = Material(1);
    material.shaders[0].registers = {1u << 16 | 3};
    material.shaders[0].tokens = {colorToken};
    ASSERT_TRUE(m_materials.Set(3, material));
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    for (int frame = 0; frame < 2; ++frame) {
        Mark("frame");
        CBatchBytes batch;
        batch.Material(3);
        batch.Draw(10).stateValue = 0xFF336699;
        EXPECT_EQ(Run(batch), 0u);
        EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
        EXPECT_EQ(Count("SetPixelShaderConstantF(3, "), frame == 0 ? 1u : 0u);
    }
    const float expected[4] = {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f};
    EXPECT_EQ(std::memcmp(Context()->psShadow[3], expected, 16), 0);
}

TEST_F(Dx9DrawTest, AnItemsOcclusionQueryBracketsItsDrawUnlessItsResultIsPending) {
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    IDirect3DQuery9* query = nullptr;
    for (const uint32_t status : {0u, 9u}) {
        Mark("query");
        uint32_t result = status;
        CBatchBytes batch;
        batch.Material(1);
        batch.Query(&query, &result);
        batch.Draw(10);
        EXPECT_EQ(Run(batch), 0u);
        std::vector<std::string> calls;
        const std::string log = Log();
        size_t at = log.rfind("\n-- ");
        while ((at = log.find('\n', at)) != std::string::npos) {
            const std::string line = log.substr(at + 1, log.find('\n', at + 1) - at - 1);
            ++at;
            if (line.find(".Issue(BEGIN") != std::string::npos)
                calls.push_back("begin");
            else if (line.find(".Issue(END") != std::string::npos)
                calls.push_back("end");
            else if (line.rfind("DrawIndexedPrimitive(", 0) == 0)
                calls.push_back("draw");
        }
        const std::vector<std::string> expected =
            status == 9 ? std::vector<std::string>{"draw"} : std::vector<std::string>{"begin", "draw", "end"};
        EXPECT_EQ(calls, expected) << status;
    }
    if (query)
        query->Release();
}

}  // namespace
