// Draw batches on the null device: the execution order of formats and runs,
// multi-pass materials, a device lost in mid-batch, the choice of lights and
// winds with their constants, texture transforms and automatic instancing.
// Geometry comes from a small output of the test's own: each draw's vertex
// count names it in the draw calls, and each geometry id has a format.

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "tests/Engine/Gr/GrTestDrawGeometry.h"
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestRenderItems.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Instances per model id: transforms, colours, visibility.
struct TestInstances {
    // Twelve floats for each instance, three rows of four; the instance count is worked out from
    // this length.
    std::vector<float> transforms;
    // Left empty for a model without colours, which the reader then sees as a null pointer.
    std::vector<uint32_t> colors;
    // One bit for each instance, 32 to a word, lowest bit first.
    std::vector<uint32_t> visibility;
    // Must equal the number of bits set in visibility; nothing here derives one from the other.
    uint32_t visible;
};
// A model id without an entry is one that has no instance data, and a lookup leaves the outputs as
// the caller set them.
std::map<uint32_t, TestInstances> s_instances;
// Lock depth per model, and whether instance data was read unlocked.
std::map<uint32_t, int> s_locks;
// Once set it stays set until the next SetUp, so one unlocked read anywhere in a test is enough to
// be seen.
bool s_readUnlocked = false;

// A depth is kept instead of a flag so that a missing unlock leaves a value above 0 and an extra
// one a value below 0.
void LockModel(uint32_t modelId) { ++s_locks[modelId]; }
void UnlockModel(uint32_t modelId) { --s_locks[modelId]; }

// Stands in for the scene's instance lookup. The pointers it gives out lead into s_instances, so a
// model must not be changed while a batch that uses it runs.
void GetInstances(uint32_t modelId, uint32_t, uint32_t* count, const float** transforms, const uint32_t** colors,
                  uint32_t* visible, const uint32_t** visibility) {
    // Noted before the lookup, so a read of a model without instance data must hold the lock as
    // well.
    s_readUnlocked = s_readUnlocked || s_locks[modelId] <= 0;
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
    // The batch header must be the first record. Its total is unknown yet and stays 0 until Done
    // fills it in.
    CBatchBytes() { Put(DdiCmdBatch{{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, 0}); }

    void Material(uint32_t shaderId, uint32_t submodelFlags = 0) {
        Put(DdiCmdSetMaterial{{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, shaderId, submodelFlags});
    }

    void TextureSet(uint32_t textureSetId) {
        Put(DdiCmdSetTextureSet{{sizeof(DdiCmdSetTextureSet), DDI_CMD_SET_TEXTURE_SET}, textureSetId});
    }

    // A geoset draw of a geometry id in a run.
    DdiCmdDraw& Draw(uint32_t geometry, uint32_t run = 0, uint32_t modelId = 1) {
        // Fields not set here stay zero; a test changes the ones it needs through the returned
        // reference.
        DdiCmdDraw draw{};
        draw.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_GEOSET};
        draw.modelId = modelId;
        draw.geometryId = geometry;
        draw.matrixId = 1;
        draw.run = run;
        draw.technique[0] = static_cast<uint32_t>(DX9_EFFECT_DEFAULT);
        // All ones sets no practical end to the passes, so a material of two passes draws both.
        draw.passEnd = 0xFFFFFFFFu;
        // The offset is kept rather than a pointer, because adding the record may move the bytes.
        const size_t at = m_bytes.size();
        Put(draw);
        // The reference points into the byte vector, so it must be used before the next record is
        // added, which may move the storage.
        return *reinterpret_cast<DdiCmdDraw*>(m_bytes.data() + at);
    }

    // The three occlusion-query records that come before a draw.
    void Query(IDirect3DQuery9** slot, uint32_t* result, float* time = nullptr) {
        // The records keep the addresses of the query slot, the result and the time, so these must
        // outlive the run. Time may be null; the result record follows begin and end.
        Put(DdiCmdQuery{{sizeof(DdiCmdQuery), DDI_CMD_QUERY_BEGIN}, slot});
        Put(DdiCmdQuery{{sizeof(DdiCmdQuery), DDI_CMD_QUERY_END}, slot});
        Put(DdiCmdQueryResult{{sizeof(DdiCmdQueryResult), DDI_CMD_QUERY_RESULT}, slot, time, result});
    }

    const DdiCmdBatch* Done() {
        // The total counts the header too. It is worked out afresh on each call, so one batch can
        // be run more than once, as the lost-device test does.
        reinterpret_cast<DdiCmdBatch*>(m_bytes.data())->total = static_cast<uint32_t>(m_bytes.size());
        return reinterpret_cast<const DdiCmdBatch*>(m_bytes.data());
    }

private:
    // Records are copied as raw bytes and placed end to end with nothing between them, so T must
    // be a plain structure whose header gives its exact size.
    template <class T>
    void Put(const T& record) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(T));
    }
    std::vector<uint8_t> m_bytes;
};

// Builds one technique with the given number of passes, each of one effect that sets a single
// render state, number 24, to 10 plus the pass index. The log then shows 10 for the first pass and
// 11 for the second.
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

// Runs batches through the draw module itself, with the test's geometry, declarations and scene
// call-backs in place of the real ones. The vertex count given to each geometry id is what the
// tests read back from the log.
class Dx9DrawTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9DrawSetGeometryOutput(&GrTestOutputGeometry, &GrTestOutputGeometry);
        Dx9DrawSetDeclarationProc(&GrTestSetDeclaration);
        // Call-backs not named here stay null; a test that needs a camera, a palette or a
        // transform count installs its own set, which replaces this one.
        Dx9SceneAccess access{};
        access.getInstances = &GetInstances;
        access.lockModel = &LockModel;
        access.unlockModel = &UnlockModel;
        Dx9DrawSetSceneAccess(access);
        // These containers are shared by the tests of the process, so they are emptied here rather
        // than trusted to be empty.
        s_grTestGeometry.clear();
        s_instances.clear();
        s_locks.clear();
        s_readUnlocked = false;
        ASSERT_TRUE(Create());
        // Material 1 has one pass and material 2 has two. Tests that need another material
        // register it under an id of their own.
        ASSERT_TRUE(m_materials.Set(1, Material(1)));
        ASSERT_TRUE(m_materials.Set(2, Material(2)));
        DdiExecute(0, nullptr);
        Context()->inScene = false;
        // The mark separates the device's creation from the test, so the counts and the log
        // searches begin with the test's own calls.
        Mark("test");
    }

    void TearDown() override {
        // The declarations are released before the base class's tear-down, which comes last.
        for (auto& entry : s_grTestDeclarations) {
            if (entry.second)
                entry.second->Release();
        }
        s_grTestDeclarations.clear();
        Dx9DrawSetGeometryOutput(nullptr, nullptr);
        // The draw module's own declarations, as a later test finds them.
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        // The module would otherwise keep pointers to this file's call-backs and call them in the
        // next test.
        Dx9DrawSetSceneAccess(Dx9SceneAccess{});
        DdiSetCommandHandler(DDI_CMD_BATCH, nullptr);
        GrDeviceTest::TearDown();
    }

    // Calls the batch executor directly, so the value returned is its own result, with 0 for
    // success.
    uint32_t Run(CBatchBytes& batch) { return Dx9DrawBatch(Context(), batch.Done()); }

    // The vertex counts of the draws in the log since the mark: which items drew.
    static std::vector<uint32_t> Drawn() {
        std::vector<uint32_t> counts;
        const std::string log = Log();
        const std::string mark = "-- test";
        // Starts at the last mark in the log, or at its beginning when there is none, so draws of
        // an earlier step are not reported again.
        size_t at = log.rfind("\n-- ");
        at = at == std::string::npos ? 0 : at;
        for (size_t found = log.find("DrawIndexedPrimitive(", at); found != std::string::npos;
             found = log.find("DrawIndexedPrimitive(", found + 1)) {
            // The logged arguments follow Direct3D's order: primitive type, base vertex, lowest
            // index, number of vertices. The fourth is the one that names the item, and a line
            // that does not give all four is passed over.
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
    // The vertex counts are 3 to 8 in the order queued. A takes counts 3 and 5, so B with count 4
    // is drawn after both of them.
    CBatchBytes batch;
    batch.Material(1);
    for (uint32_t i = 0; i < 6; ++i) {
        s_grTestGeometry[10 + i] = {formats[i], 3 + i};
        batch.Draw(10 + i);
    }
    // A second run of format A stays behind the first run.
    s_grTestGeometry[20] = {GR_TEST_FVF_A, 20};
    // The format equals that of the first items, but the run is 1, so it may not join them: count
    // 20 comes last.
    batch.Draw(20, 1);
    EXPECT_EQ(Run(batch), 0u);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{3, 5, 4, 6, 7, 8, 20}));
    // The clean-up leaves nothing bound.
    EXPECT_EQ(Count("SetStreamSource(1, null, 0, 0)"), 1u);
    // One call that unbinds the indices shows the clean-up runs once for the batch and not after
    // each draw.
    EXPECT_EQ(Count("SetIndices(null)"), 1u);
    EXPECT_FALSE(Context()->drawInBatch);
}

TEST_F(Dx9DrawTest, ABatchWhoseGeometryAllFailedDrawsNothing) {
    CBatchBytes batch;
    batch.Material(1);
    // A vertex count of 0 stands for geometry that could not be produced. The batch skips such
    // items and still reports success.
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
    // Walks the log line by line from the mark, noting the value of render state 24 and each draw,
    // so that the order of states and draws can be compared and not just their number.
    for (size_t at = log.find("-- test"); (at = log.find('\n', at)) != std::string::npos;) {
        ++at;
        if (log.compare(at, 18, "SetRenderState(24,") == 0)
            sequence.push_back(log.substr(at + 19, 2));
        else if (log.compare(at, 21, "DrawIndexedPrimitive(") == 0)
            sequence.push_back("draw");
    }
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{3, 3, 4, 4}));
    // The value goes back to 10 for the second item. Drawing pass by pass would give 10, draw,
    // draw, 11, draw, draw instead.
    EXPECT_EQ(sequence, (std::vector<std::string>{"10", "draw", "11", "draw", "10", "draw", "11", "draw"}));
}

TEST_F(Dx9DrawTest, ADeviceLostInADrawLeavesTheRestUndrawnAndStillCleansUp) {
    CBatchBytes batch;
    batch.Material(1);
    for (uint32_t i = 0; i < 4; ++i) {
        s_grTestGeometry[10 + i] = {GR_TEST_FVF_A, 3 + i};
        batch.Draw(10 + i);
    }
    // The first draw passes and the second loses the device; the two items behind it must not
    // reach the device, so the call count stays at 2.
    Control()->FaultAdd({D3D9_NULL_DrawIndexedPrimitive, 1, 1, D3DERR_DEVICELOST});
    EXPECT_EQ(Run(batch), uint32_t{DDI_RESULT_RESOURCES_LOST});
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 2u);
    const std::string log = Log();
    // The clean-up calls are searched for from this point on, as the same lines earlier in the log
    // would prove nothing about what follows the loss.
    const size_t lost = log.find("-> DEVICELOST");
    ASSERT_NE(lost, std::string::npos);
    EXPECT_NE(log.find("SetStreamSource(0, null, 0, 0)", lost), std::string::npos);
    EXPECT_NE(log.find("SetIndices(null)", lost), std::string::npos);
    EXPECT_NE(log.find("SetVertexShader(null)", lost), std::string::npos);
    // Later batches are skipped until the device is reset.
    Mark("later");
    // The one fault is used up by now, so the refusal comes from the remembered loss and not from
    // a new failing call.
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
    // In the second case the spots keep their places and the last point light, index 6, is the one
    // left out. Of the nine points in the first case, index 8 is dropped.
    const Case cases[] = {
        // Eight point lights fill the 16 registers exactly (2 x (7 + 1) = 16).
        {"nine points: eight fit", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"three spots, then three of four points", {3, 3, 3, 0, 0, 0, 0}, 3, 3, {3, 4, 5, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        uint64_t mask = 0;
        for (uint32_t i = 0; i < c.types.size(); ++i) {
            state.lights[i] = DxLight{c.types[i], {}};
            // Bit i of the mask offers the light at index i; lights outside the mask are not
            // considered.
            mask |= 1ull << i;
        }
        Dx9SelectLights(Context(), mask, nullptr);
        EXPECT_EQ(state.pointLightCount, c.points) << c.what;
        EXPECT_EQ(state.spotLightCount, c.spots) << c.what;
        // Both lists are joined, points first, to match the way the expected indices are written.
        // They are indices into the light table, not copies of the lights.
        std::vector<int32_t> chosen(state.pointLights, state.pointLights + state.pointLightCount);
        chosen.insert(chosen.end(), state.spotLights, state.spotLights + state.spotLightCount);
        EXPECT_EQ(chosen, c.chosen) << c.what;
    }
    // Two ambient lights: both add up, the stronger sun (the first) stays.
    DxLight first{DX_LIGHT_AMBIENT, {}}, second{DX_LIGHT_AMBIENT, {}};
    // Element 0 is a colour that adds up. Elements 16 and 22 belong to the sun and are taken from
    // one light as a whole, the one with the larger value in 22.
    first.data[0] = second.data[0] = 1.0f;
    first.data[16] = 5.0f;
    first.data[22] = 2.0f;
    second.data[16] = 9.0f;
    second.data[22] = 1.0f;
    state.lights[0] = first;
    state.lights[1] = second;
    // The draw's own ambient record adds in through bit 63.
    DdiCmdAmbient ambient{{sizeof(DdiCmdAmbient), DDI_CMD_AMBIENT}, {0.5f}};
    // The colour becomes 1 + 1 + 0.5 = 2.5. The sun stays at 5 although the second light has 9
    // there, because 2 in element 22 beats 1.
    Dx9SelectLights(Context(), 0x3 | DX_LIGHT_MASK_AMBIENT, &ambient);
    EXPECT_EQ(state.ambient[0], 2.5f);
    EXPECT_EQ(state.ambient[16], 5.0f);
    EXPECT_EQ(state.ambient[22], 2.0f);
}

TEST_F(Dx9DrawTest, OneWindWritesFourSlotsThreeOfThemNeutral) {
    DxDrawState& state = Context()->draw;
    // All ones marks a constant the shader does not use, so only the ids filled in below can cause
    // a register to be written.
    for (uint32_t& word : state.vsConstants)
        word = 0xFFFFFFFFu;
    for (uint32_t k = 0; k < 4; ++k) {
        // An entry holds the register number in its low half, beside a 1 in the upper half. The
        // winds use registers 40 to 43 and their parameters 50 to 53.
        state.vsConstants[DX_CONST_POINT_WIND + k] = 1u << 16 | (40 + k);
        state.vsConstants[DX_CONST_POINT_WIND_PARAMS + k] = 1u << 16 | (50 + k);
    }
    state.effectWinds[5] = DxEffectWind{0, {1, 2, 3, 0, 4, 0.5f}};
    // Bit 5 selects the wind at index 5, which must still land in the first slot.
    Dx9SelectWinds(Context(), 1ull << 5);
    ASSERT_EQ(state.windCount, 1u);
    // Registers whose shadow is unknown are sent whatever they hold.
    for (uint32_t reg = 40; reg < 54; ++reg) {
        // A NaN compares unequal to whatever is written, so the check that skips unchanged
        // registers cannot skip these.
        for (float& component : Context()->vsShadow[reg])
            component = __builtin_nanf("");
    }
    Mark("winds");
    Dx9SetWindConstants(Context());
    // Four slots with two registers each make 8 calls, although there is one wind: the shader
    // reads all four slots, so the unused ones must be made harmless.
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShaderConstantF), 8u);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[40], (const float[4]){1, 2, 3, -1}, 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[50], (const float[4]){4, 0.25f, 100, -1}, 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[41], (const float[4]){0, 0, 0, 0}, 16), 0);
    // A neutral slot is not all zeros: its parameter register has 1 as the second component.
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
    // The second token is two past the first, so the token of the second row, one past it, is
    // absent from the draw.
    const uint32_t tokens[2] = {token, token + 2};
    const float values[2][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}};
    draw.extraCount = 2;
    // The draw stores only the addresses of the tokens and values, so the arrays must live until
    // the last call that reads them.
    draw.extraTokens = tokens;
    draw.extraValues = values;
    // The item is put together by hand so that the transform step can be called alone, without
    // running a batch.
    Dx9BatchItem item{};
    item.draw = &draw;
    item.output.fvf = GR_TEST_FVF_A;
    CLogCapture log;
    // The last argument identifies the shader file in the message, which is how the log line below
    // comes to name 0x51.
    Dx9SetTransformConstants(Context(), item, 0x51);
    bool logged = false;
    for (const std::string& line : log.Take())
        logged = logged || line.find("File '0x51': Invalid texture transform") != std::string::npos;
    EXPECT_TRUE(logged);
    // A row alone would give half a transform, so the row that was found is dropped as well and
    // both registers get the identity.
    EXPECT_EQ(std::memcmp(Context()->vsShadow[20], (const float[4]){1, 0, 0, 0}, 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[21], (const float[4]){0, 1, 0, 0}, 16), 0);
    // With both rows the values are the rows.
    const uint32_t both[2] = {token, token + 1};
    draw.extraTokens = both;
    Dx9SetTransformConstants(Context(), item, 0x51);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[20], values[0], 16), 0);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[21], values[1], 16), 0);
    // A shader that names the transform by its tokens registers only the first
    // row (the second row's token never maps to an id): the first row is
    // written and the second register is left to the token constant.
    state.vsConstants[DX_CONST_TEX_TRANSFORM + 1] = 0xFFFFFFFFu;
    const float other[2][4] = {{3, 0, 0, 0}, {0, 3, 0, 0}};
    // The values change from 2 to 3, which tells a register written now from one left over from
    // the call before.
    draw.extraValues = other;
    Dx9SetTransformConstants(Context(), item, 0x51);
    EXPECT_EQ(std::memcmp(Context()->vsShadow[20], other[0], 16), 0);
    // Still the 2 written by the previous call: the second register was not touched.
    EXPECT_EQ(std::memcmp(Context()->vsShadow[21], values[1], 16), 0);
}

// A camera at the origin looking down +z: near 1, far 100.
bool PerspectiveCamera(uint32_t, float view[16], float projection[16], float eye[4], float values[2]) {
    // The depth scale far / (far - near). For a point at depth z the clip depth is z * q - q and w
    // is z: z = 1 gives 0, and z = 100 gives 100 / 100 = 1.
    const float q = 100.0f / 99.0f;
    const float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    // Every fifth element of a 4x4 matrix lies on the diagonal, so the view is the identity and
    // world and view space are the same.
    for (int i = 0; i < 16; ++i)
        view[i] = i % 5 == 0 ? 1.0f : 0.0f;
    std::memcpy(projection, p, sizeof(p));
    eye[0] = eye[1] = eye[2] = eye[3] = 0.0f;
    values[0] = values[1] = 0.0f;
    return true;
}

// A row point times a row-major matrix.
void PointTimes(const float point[4], const float m[16], float out[4]) {
    // The point is on the left, so each result component comes from a column of the matrix, and
    // the translation sits in elements 12 to 14.
    for (int c = 0; c < 4; ++c)
        out[c] = point[0] * m[c] + point[1] * m[4 + c] + point[2] * m[8 + c] + point[3] * m[12 + c];
}

TEST_F(Dx9DrawTest, OneClipPlaneBecomesTheNearPlaneWhereUserClipPlanesFailAndFollowsTheCameraElsewhere) {
    // Only the camera is supplied. The draw below carries an invalid model id, so no model
    // transform enters the result.
    Dx9SceneAccess access{};
    access.getCamera = &PerspectiveCamera;
    Dx9DrawSetSceneAccess(access);
    DxContext* context = Context();
    for (uint32_t& word : context->draw.vsConstants)
        word = 0xFFFFFFFFu;
    const float plane[4] = {0, 0, 1, -5};  // z = 5, the far side kept
    context->clipPlaneCount = 1;
    std::memcpy(context->clipPlanes[0], plane, sizeof(plane));
    CBatchBytes batch;
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    DdiCmdDraw& draw = batch.Draw(10, 0, DDI_INVALID_ID);
    Dx9BatchItem item{};
    item.draw = &draw;

    // Oblique: points on the plane land on the near plane, points before it
    // are clipped, points behind it keep a depth inside 0..1.
    context->desc.compatFlags |= DX_COMPAT_NO_CLIP_PLANES;
    // Clears the remembered matrix id so that the matrices are worked out for this call and not
    // kept from an earlier one. The same line comes before the later calls for the same reason.
    context->draw.matrixId = 0xFFFFFFFFu;
    Mark("oblique");
    Dx9SetTransformConstants(context, item, 0);
    struct Case {
        float z;
        int depthSign;  // of clip z
    } cases[] = {{5.0f, 0}, {3.0f, -1}, {50.0f, 1}};
    // On the plane at z = 5 the clip depth is 0, at z = 3 it is negative and so clipped, and at z
    // = 50 it lies between 0 and w.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const float point[4] = {0.5f, -0.5f, c.z, 1.0f};
        float clip[4];
        PointTimes(point, context->draw.viewProjection, clip);
        if (c.depthSign == 0)
            EXPECT_NEAR(clip[2], 0.0f, 1e-4f);
        else if (c.depthSign < 0)
            EXPECT_LT(clip[2], 0.0f);
        else
            EXPECT_TRUE(clip[2] > 0.0f && clip[2] <= clip[3]);
    }
    // The projection already does the clipping here, so the device's own planes must stay
    // untouched.
    EXPECT_EQ(Calls(D3D9_NULL_SetClipPlane), 0u);

    // With working clip planes the projection stays and the device's plane
    // is the world plane in this camera's clip space, set once per camera.
    context->desc.compatFlags &= ~DX_COMPAT_NO_CLIP_PLANES;
    context->draw.matrixId = 0xFFFFFFFFu;
    Mark("planes");
    Dx9SetTransformConstants(context, item, 0);
    EXPECT_EQ(context->frustumId, 1);
    EXPECT_EQ(Calls(D3D9_NULL_SetClipPlane), 1u);
    float devicePlane[4];
    ASSERT_EQ(context->device->GetClipPlane(0, devicePlane), D3D_OK);
    // The plane in clip space applied to the clip point gives the same distance as the world plane
    // applied to the world point: 0 at z = 5 and 2 at z = 7.
    for (const float z : {5.0f, 7.0f}) {
        const float point[4] = {1.0f, 2.0f, z, 1.0f};
        float clip[4];
        PointTimes(point, context->draw.viewProjection, clip);
        const float side = clip[0] * devicePlane[0] + clip[1] * devicePlane[1] + clip[2] * devicePlane[2] +
                           clip[3] * devicePlane[3];
        EXPECT_NEAR(side, z - 5.0f, 1e-3f);
    }
    context->draw.matrixId = 0xFFFFFFFFu;
    Dx9SetTransformConstants(context, item, 0);
    // The matrices are worked out again for the same camera, but the plane was already set for it,
    // so the count since the mark stays at 1.
    EXPECT_EQ(Calls(D3D9_NULL_SetClipPlane), 1u);
    context->clipPlaneCount = 0;
}

// A model 100 units along x: its palette's one transform.
uint32_t ShiftedPalette(uint32_t, uint32_t, const float** palette) {
    // Three rows of four with the translation in the last column. The array is static because the
    // caller receives its address and reads it after the return.
    static const float rows[12] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0};
    *palette = rows;
    // The number of transforms in the palette.
    return 1;
}

// A draw of a model's geometry takes the model's transform as its world;
// vertices already in the world (CPU-skinned, or a dynaset such as a streak
// or a particle cloud that placed them itself) are drawn where they are.
TEST_F(Dx9DrawTest, VerticesAlreadyInTheWorldTakeNoModelTransform) {
    Dx9SceneAccess access{};
    access.getCamera = &PerspectiveCamera;
    access.getBonePalette = &ShiftedPalette;
    Dx9DrawSetSceneAccess(access);
    DxContext* context = Context();
    CBatchBytes batch;
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    // Model 5 has no special meaning; a valid id is needed so that the palette is asked for at
    // all.
    DdiCmdDraw& draw = batch.Draw(10, 0, 5);
    // The second case is the one to watch: lacking bone indices is not enough to drop the
    // transform. Only CPU skinning or vertices marked as world vertices do that.
    const struct {
        uint32_t outputFlags;
        bool shifted;
    } cases[] = {{0, true},
                 {DX9_OUTPUT_NO_BONE_INDICES, true},
                 {DX9_OUTPUT_CPU_SKINNED | DX9_OUTPUT_NO_BONE_INDICES, false},
                 {DX9_OUTPUT_WORLD_VERTICES | DX9_OUTPUT_NO_BONE_INDICES, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputFlags);
        Dx9BatchItem item{};
        item.draw = &draw;
        item.output.flags = c.outputFlags;
        // Each case uses the same draw, so without this the matrices of the case before could be
        // kept.
        context->draw.matrixId = 0xFFFFFFFFu;
        Dx9SetTransformConstants(context, item, 0);
        const float point[4] = {1, 2, 3, 1};
        float world[4];
        PointTimes(point, context->draw.world, world);
        // The point at x = 1 moves to 101 with the model's 100 added and stays at 1 without; y and
        // z are the same either way.
        EXPECT_NEAR(world[0], c.shifted ? 101.0f : 1.0f, 1e-4f);
        EXPECT_NEAR(world[1], 2.0f, 1e-4f);
        EXPECT_NEAR(world[2], 3.0f, 1e-4f);
    }
}

TEST_F(Dx9DrawTest, HazeFadeOriginAndTheDrawsOwnValuesReachTheirConstants) {
    DxContext* context = Context();
    DxDrawState& state = context->draw;
    for (uint32_t& word : state.vsConstants)
        word = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < 6; ++i) {
        // The haze takes registers 10 to 15, and each component gets a value of its own, so a
        // swapped row or component would show.
        state.vsConstants[DX_CONST_HAZE + i] = 1u << 16 | (10 + i);
        for (uint32_t c = 0; c < 4; ++c)
            context->haze[i][c] = static_cast<float>(10 * i + c);
    }
    state.vsConstants[DX_CONST_INSTANCE_FADE] = 1u << 16 | 20;
    state.vsConstants[DX_CONST_INSTANCE_FADE_ORIGIN] = 1u << 16 | 21;
    state.vsConstants[DX_CONST_ANIM_PARAMS] = 1u << 16 | 22;
    // The fade's origin is a world position: the command carries the
    // floats' bits, a coordinate below 0 included.
    const float origin[3] = {-1200.5f, 4, 5};
    DdiCmdTriple triple{};
    triple.header = {sizeof(triple), DDI_CMD_SET_DRIVER_TRIPLE};
    std::memcpy(triple.value, origin, sizeof(origin));
    // The handler is called directly with the record, in place of a trip through the dispatcher.
    DxCmdTriple(context, triple);
    // The instance fade comes from the draw's parameters; the animation
    // parameters, which the draw lacks, from the global constants.
    const float fade[4] = {0.25f, 0.5f, 0, 1};
    const float anim[4] = {7, 8, 9, 10};
    Dx9ShaderSetGlobalConstant(Dx9ShaderConstIdToToken(DX_CONST_ANIM_PARAMS), anim);
    CBatchBytes batch;
    DdiCmdDraw& draw = batch.Draw(10);
    // Only the fade is given with the draw. The animation parameters are left out on purpose, so
    // their value has to come from the global constants.
    const uint32_t tokens[1] = {Dx9ShaderConstIdToToken(DX_CONST_INSTANCE_FADE)};
    ASSERT_NE(tokens[0], 0u);
    const float values[1][4] = {{fade[0], fade[1], fade[2], fade[3]}};
    draw.extraCount = 1;
    draw.extraTokens = tokens;
    draw.extraValues = values;
    Dx9SetHazeConstants(context);
    Dx9SetTimeConstants(context, draw);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::memcmp(context->vsShadow[10 + i], context->haze[i], 16), 0) << i;
    EXPECT_EQ(std::memcmp(context->vsShadow[20], fade, 16), 0);
    // Three values arrive and the fourth component is filled with 0.
    EXPECT_EQ(std::memcmp(context->vsShadow[21], (const float[4]){-1200.5f, 4, 5, 0}, 16), 0);
    EXPECT_EQ(std::memcmp(context->vsShadow[22], anim, 16), 0);
    // Global constants are not part of the device context, so the value is set back to zero for
    // the tests that follow.
    Dx9ShaderSetGlobalConstant(Dx9ShaderConstIdToToken(DX_CONST_ANIM_PARAMS), (const float[4]){});
}

TEST_F(Dx9DrawTest, TheEyeFadeAndHazeConstantsAreNotTakenForTextureTransforms) {
    // Their ids follow the texture transforms' (29 + 2i): a shader that
    // reads them must get their values, not identity rows.
    DxContext* context = Context();
    DxDrawState& state = context->draw;
    for (uint32_t& word : state.vsConstants)
        word = 0xFFFFFFFFu;
    state.vsConstants[DX_CONST_EYE_POS] = 1u << 16 | 20;
    state.vsConstants[DX_CONST_INSTANCE_FADE] = 1u << 16 | 21;
    for (uint32_t i = 0; i < 6; ++i) {
        // The values start at 2, so none can be mistaken for a row of the identity, which holds
        // just 0 and 1.
        state.vsConstants[DX_CONST_HAZE + i] = 1u << 16 | (30 + i);
        for (uint32_t c = 0; c < 4; ++c)
            context->haze[i][c] = static_cast<float>(10 * i + c + 2);
    }
    context->draw.matrixId = 0xFFFFFFFFu;
    CBatchBytes batch;
    DdiCmdDraw& draw = batch.Draw(10, 0, DDI_INVALID_ID);
    Dx9BatchItem item{};
    item.draw = &draw;
    // The draw path's order: haze, then the transforms.
    Dx9SetHazeConstants(context);
    // Running the transforms after the haze is what makes the test sharp: if they took the haze
    // ids for their own, they would overwrite the registers just written.
    Dx9SetTransformConstants(context, item, 0);
    // With no camera supplied the eye is at the origin. An identity row would have a 1 in it.
    EXPECT_EQ(std::memcmp(context->vsShadow[20], (const float[4]){0, 0, 0, 0}, 16), 0);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::memcmp(context->vsShadow[30 + i], context->haze[i], 16), 0) << i;
}

// Model 2 has two texture transforms, any other model none.
uint32_t TexTransformsOfModel(uint32_t modelId, uint32_t) { return modelId == 2 ? 2 : 0; }

TEST_F(Dx9DrawTest, TheModelsTextureTransformCountChoosesTheVertexShader) {
    Dx9SceneAccess access{};
    access.getTexTransformCount = &TexTransformsOfModel;
    Dx9DrawSetSceneAccess(access);
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    s_grTestGeometry[11] = {GR_TEST_FVF_A, 4};
    // The second draw uses either the same model as the first or one with another transform count,
    // and the number of vertex shaders made must follow.
    struct Case {
        uint32_t secondModel;
        unsigned shaders;
    } cases[] = {{1, 1}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondModel);
        // Restarting the shader module drops the shaders made so far. Without it the second case
        // would find one ready and count too few.
        Dx9ShaderShutdown(Context());
        Dx9ShaderInit(Context());
        Mark("batch");
        CBatchBytes batch;
        batch.Material(1);
        batch.Draw(10, 0, 1);
        batch.Draw(11, 0, c.secondModel);
        EXPECT_EQ(Run(batch), 0u);
        EXPECT_EQ(Drawn(), (std::vector<uint32_t>{3, 4}));
        // Two draws of model 1 share one shader; models 1 and 2 need one each, though material and
        // vertex format are the same.
        EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), c.shaders);
    }
}

TEST_F(Dx9DrawTest, PixelConstantsTakeTheStencilFlagsHazeAndTokenValues) {
    const uint32_t localToken = 0x12345678, globalToken = 0x12345679;
    // A token that maps to itself belongs to no built-in constant, so its value can come only from
    // the draw or from the global table. Both checks guard the rest of the test.
    ASSERT_EQ(Dx9ShaderTokenToConstId(localToken), localToken);
    ASSERT_EQ(Dx9ShaderTokenToConstId(globalToken), globalToken);
    const float global[4] = {1, 2, 3, 4};
    Dx9ShaderSetGlobalConstant(globalToken, global);
    GrTestMaterial material = Material(1);
    // Registers and tokens are matched by position: the first token is written to register 3, the
    // last to register 7.
    material.shaders[0].registers = {1u << 16 | 3, 1u << 16 | 4, 1u << 16 | 5, 1u << 16 | 6, 1u << 16 | 7};
    material.shaders[0].tokens = {Dx9ShaderConstIdToToken(42), Dx9ShaderConstIdToToken(DX_CONST_HAZE),
                                  Dx9ShaderConstIdToToken(DX_CONST_HAZE + 5), localToken, globalToken};
    ASSERT_TRUE(m_materials.Set(3, material));
    for (uint32_t c = 0; c < 4; ++c) {
        Context()->haze[0][c] = 0.5f + c;
        Context()->haze[5][c] = 5.5f + c;
    }
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    CBatchBytes batch;
    batch.Material(3);
    DdiCmdDraw& draw = batch.Draw(10);
    // The flags reach the shader divided by 255, in all four components: 51 / 255 = 0.2.
    draw.itemFlags = 51;
    const uint32_t tokens[1] = {localToken};
    const float values[1][4] = {{9, 8, 7, 6}};
    // The local token is given with the draw and the global one is not, so each of the two sources
    // is used once.
    draw.extraCount = 1;
    draw.extraTokens = tokens;
    draw.extraValues = values;
    EXPECT_EQ(Run(batch), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
    // The shadow holds what was last sent to each pixel shader register, which spares the test
    // from reading numbers out of the log.
    const float* ps[5] = {Context()->psShadow[3], Context()->psShadow[4], Context()->psShadow[5],
                          Context()->psShadow[6], Context()->psShadow[7]};
    EXPECT_EQ(std::memcmp(ps[0], (const float[4]){0.2f, 0.2f, 0.2f, 0.2f}, 16), 0);
    EXPECT_EQ(std::memcmp(ps[1], Context()->haze[0], 16), 0);
    EXPECT_EQ(std::memcmp(ps[2], Context()->haze[5], 16), 0);
    EXPECT_EQ(std::memcmp(ps[3], values[0], 16), 0);
    EXPECT_EQ(std::memcmp(ps[4], global, 16), 0);
}

// Adds instance data and a reader for instanced draws to the batch fixture. A model's transforms
// carry their own index, so a test can tell which instances were written.
class Dx9InstanceTest : public Dx9DrawTest {
protected:
    void SetUp() override {
        Dx9DrawTest::SetUp();
        Context()->switchA = 1;
        // Stops the test here when the device lacks the capability, instead of letting it fail
        // later on missing instanced draws.
        ASSERT_TRUE(Context()->desc.devCaps & 0x1000);
    }

    static void Model(uint32_t modelId, uint32_t count, const std::vector<uint32_t>& visibleIndices) {
        TestInstances& instances = s_instances[modelId];
        // All floats are zero except the first of each instance, which is set to the instance's
        // index.
        instances.transforms.assign(12 * count, 0.0f);
        for (uint32_t i = 0; i < count; ++i)
            instances.transforms[12 * i] = static_cast<float>(i);
        // Rounded up to whole words: 10 instances need 1 word, 150 need 5 and 300 need 10.
        instances.visibility.assign((count + 31) / 32, 0);
        // Instance 9 is bit 9 of word 0; instance 40 would be bit 8 of word 1.
        for (uint32_t i : visibleIndices)
            instances.visibility[i / 32] |= 1u << (i % 32);
        // The indices must not repeat, since a repeated one would be counted twice but set a
        // single bit.
        instances.visible = static_cast<uint32_t>(visibleIndices.size());
    }

    // The instanced draws' instance counts, in order.
    static std::vector<uint32_t> Instanced() {
        std::vector<uint32_t> counts;
        const std::string log = Log();
        const std::string call = "SetStreamSourceFreq(0, ";
        const size_t mark = log.rfind("\n-- ");
        for (size_t at = log.find(call, mark == std::string::npos ? 0 : mark); at != std::string::npos; at = log.find(call, at + 1)) {
            // Base 0 reads the number whether it is logged in decimal or with 0x, and parsing
            // stops at the comma behind it.
            const unsigned long value = std::stoul(log.substr(at + call.size()), nullptr, 0);
            // An instanced draw sets the indexed-data flag together with its count. The call that
            // restores the frequency lacks the flag and is passed over; the mask removes the two
            // top flag bits.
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
    // Three models without instance data of their own, each counting as one instance.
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
    // The change is made through the reference at once, while no later record can have moved the
    // bytes.
    apart.Draw(10, 0, 2).matrixId = 2;
    EXPECT_EQ(Run(apart), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 2u);
    EXPECT_TRUE(Instanced().empty());
}

TEST_F(Dx9InstanceTest, OnlyVisibleInstancesAreWrittenAndDrawsStopAt400) {
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    // Four of ten instances are visible, with gaps between them, so copying the first four would
    // be noticed.
    Model(7, 10, {1, 4, 6, 9});
    CBatchBytes batch;
    batch.Material(1);
    batch.Draw(10, 0, 7);
    EXPECT_EQ(Run(batch), 0u);
    EXPECT_EQ(Instanced(), std::vector<uint32_t>{4});
    // The block holds the visible instances in index order.
    IDirect3DVertexBuffer9* buffer = Context()->instanceBuffer->GetBuffer();
    void* bytes = nullptr;
    // Four instances of 48 bytes, 12 floats each, from the start of the buffer, where this first
    // block was written.
    ASSERT_EQ(buffer->Lock(0, 4 * 48, &bytes, D3DLOCK_READONLY), D3D_OK);
    std::vector<float> firsts;
    for (uint32_t i = 0; i < 4; ++i)
        firsts.push_back(static_cast<const float*>(bytes)[12 * i]);
    buffer->Unlock();
    EXPECT_EQ(firsts, (std::vector<float>{1, 4, 6, 9}));

    // 300 then 150 visible instances: 450 is past 400, so two instanced draws.
    Mark("split");
    // The visible counts stay below the limit one by one and pass it only together, so the split
    // falls between the models and neither is cut in two.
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

TEST_F(Dx9InstanceTest, ModelsAreLockedWhileTheirInstancesAreReadAndUnlockedOnEveryWayOut) {
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    std::vector<uint32_t> all300(300), all150(150);
    for (uint32_t i = 0; i < 300; ++i)
        all300[i] = i;
    Model(8, 300, all300);
    Model(9, 150, std::vector<uint32_t>(all300.begin(), all300.begin() + 150));
    Model(11, 2, {0, 1});
    // Two colours for two instances. Having colours at all sets this model apart from model 8,
    // which has none.
    s_instances[11].colors = {0xFF0000FF, 0xFF00FF00};
    // Each case leaves the merging by another way: merged to the end, stopped by the limit,
    // nothing to merge with, and a neighbour that does not fit. In the last case 2 + 300 is below
    // 400, so the limit is not what splits it.
    struct Case {
        const char* name;
        std::vector<uint32_t> models;
        std::vector<uint32_t> instanced;
    } cases[] = {
        {"merged", {1, 2, 3}, {3}},
        {"past 400", {8, 9}, {300, 150}},
        {"alone", {1}, {}},
        {"other bits", {11, 8}, {2, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mark(c.name);
        CBatchBytes batch;
        batch.Material(1);
        for (const uint32_t model : c.models)
            batch.Draw(10, 0, model);
        EXPECT_EQ(Run(batch), 0u);
        EXPECT_EQ(Instanced(), c.instanced);
        EXPECT_FALSE(s_readUnlocked);
        // Checked for each model touched so far, so a lock left behind by an earlier case is found
        // as well.
        for (const auto& [model, depth] : s_locks)
            EXPECT_EQ(depth, 0) << "model " << model;
    }
}

TEST_F(Dx9DrawTest, SuppressedBatchesDrawNothing) {
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    // The same batch runs again without suppression, which proves that it would have drawn.
    for (const bool suppress : {true, false}) {
        SCOPED_TRACE(suppress);
        Context()->suppressDraws = suppress;
        Mark("batch");
        CBatchBytes batch;
        batch.Material(1);
        batch.Draw(10);
        // A suppressed batch still reports success, so the caller cannot tell it from one that
        // drew.
        EXPECT_EQ(Run(batch), 0u);
        EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), suppress ? 0u : 1u);
        EXPECT_FALSE(Context()->drawInBatch);
    }
}

TEST_F(Dx9DrawTest, RenderItemsQueuedThroughTheFrontEndReachTheDevice) {
    auto items = std::make_unique<CGrTestItems>();
    const uint32_t material = items->Id(DDI_ID_MATERIAL);
    ASSERT_TRUE(m_materials.Set(material, Material(1)));
    // Empties the sort groups first, so that items queued before do not appear among the draws.
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    IGrDeviceSetPassTextures(nullptr, nullptr, nullptr);
    // Opaque groups 5 and 2, then a non-opaque group: two batches, the
    // opaque one starting at group 2.
    const uint32_t groups[3] = {8, 5, 2};
    // Queued from the highest group to the lowest. The vertex count is 10 plus the group, so the
    // ascending 12, 15, 18 below shows the order of the groups and not that of queueing.
    for (uint32_t i = 0; i < 3; ++i) {
        GrRenderItem* item = items->Queue(groups[i], material, DDI_INVALID_ID);
        s_grTestGeometry[item->geometryId] = {GR_TEST_FVF_A, 10 + groups[i]};
    }
    IGrDeviceRenderGroups(m_device, 0);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{12, 15, 18}));
    m_device->SubmitCommands();
    IGrDeviceReleaseDeferred();
    // The items are freed last, after the commands are submitted and the deferred releases done.
    items.reset();
}

// The scene's side of the render paths: each "model" (a test item in
// disguise) queues its item, and a camera's scene holds a fixed list.
struct SceneSide {
    GrCamera* camera = nullptr;  // what the queueing saw
    // One stamp for each model queued, so its length also tells how often the hook was called.
    std::vector<uint32_t> stamps;
    // What the scene hook returns for a camera; the scene-list path gets its models as an argument
    // instead.
    std::vector<GrModel*> sceneModels;
};
SceneSide s_side;

// The model pointer is really a render item and is cast back before use. Nothing may read it as a
// model.
void QueueTestModel(GrModel* model, GrCamera* camera, uint32_t stamp, uint32_t) {
    s_side.camera = camera;
    s_side.stamps.push_back(stamp);
    IGrDeviceQueueItem(reinterpret_cast<GrRenderItem*>(model));
}

bool TestSceneModels(GrCamera*, TArray<GrModel*>* out) {
    for (GrModel* model : s_side.sceneModels)
        out->Add(model);
    return true;
}

TEST_F(Dx9DrawTest, ScenesAndCamerasQueueTheirModelsAndCountTheirWork) {
    auto items = std::make_unique<CGrTestItems>();
    const uint32_t material = items->Id(DDI_ID_MATERIAL);
    // Two real texture sets: the draw reads their device textures.
    GrMaterialStartup();
    // The test materials were installed in SetUp, before the material module was started here, so
    // they are put in place once more.
    m_materials.Reinstall();
    GrTexture* textures[2] = {CGrTestTextureData::Create(4, 4, GR_FORMAT_ARGB_8888),
                              CGrTestTextureData::Create(4, 4, GR_FORMAT_ARGB_8888)};
    CGrTextureSet* sets[2] = {GrTextureSetAcquire(1, &textures[0]), GrTextureSetAcquire(1, &textures[1])};
    const uint32_t textureSets[2] = {sets[0]->GetId(), sets[1]->GetId()};
    ASSERT_TRUE(m_materials.Set(material, Material(1)));
    IGrDeviceSetPassTextures(nullptr, nullptr, nullptr);
    std::vector<GrModel*> models;
    for (uint32_t i = 0; i < 3; ++i) {
        // Dividing the index by 2 gives items 0 and 1 the first texture set and item 2 the second,
        // which is where the counter of two sets comes from.
        GrRenderItem* item = items->Item(2, material, textureSets[i / 2], static_cast<float>(i));
        s_grTestGeometry[item->geometryId] = {GR_TEST_FVF_A, 10 + i};
        models.push_back(reinterpret_cast<GrModel*>(item));
    }
    // The hooks are shared by the whole process, so they are saved here and put back once the
    // camera path has run.
    const GrSceneHooks saved = GrDeviceGetSceneHooks();
    GrSceneHooks hooks = saved;
    hooks.modelQueue = &QueueTestModel;
    hooks.cameraSceneModels = &TestSceneModels;
    GrDeviceSetSceneHooks(hooks);
    s_side = SceneSide{};
    // The camera is a mere tag: an address that the hooks store and compare but do not read.
    GrCamera* camera = reinterpret_cast<GrCamera*>(&s_side);

    // The scene-list path: one sub-frame, one list of three models, three
    // draws of one material and two texture sets.
    GrPerfEndFrame();
    const uint32_t stamp = m_device->m_frameStamp;
    IGrDeviceRenderSceneList(m_device, 3, models.data(), camera, 0);
    EXPECT_EQ(Drawn(), (std::vector<uint32_t>{10, 11, 12}));
    EXPECT_FALSE(m_device->InSubFrame());
    EXPECT_EQ(s_side.camera, camera);
    // Each of the three models gets the same stamp, one more than before the call, so the whole
    // list was queued in one sub-frame.
    EXPECT_EQ(s_side.stamps, (std::vector<uint32_t>(3, stamp + 1)));
    struct Counter {
        unsigned counter;
        uint32_t value;
    } counters[] = {{GR_COUNTER_MODEL_LIST_RENDERS, 1}, {GR_COUNTER_MODEL_LIST_MODELS, 3},
                    {GR_COUNTER_DRAW_CALLS, 3},         {GR_COUNTER_MATERIALS, 1},
                    {GR_COUNTER_TEXTURE_SETS, 2}};
    for (const Counter& c : counters)
        EXPECT_EQ(GrPerfGetCounter(c.counter, GR_PERIOD_CURRENT), c.value) << c.counter;

    // A camera draws its scene's models, unless its pass keeps the scene out.
    s_side.sceneModels = {models[1]};
    // The second pass has the same camera and scene but carries the flag, so the missing draw is
    // due to the flag alone.
    for (const uint32_t passFlags : {0u, GR_PASS_NO_SCENE}) {
        SCOPED_TRACE(passFlags);
        Mark("camera");
        IGrDeviceRenderCameraPath(m_device, camera, passFlags, nullptr, nullptr, nullptr);
        EXPECT_EQ(Drawn(), passFlags ? std::vector<uint32_t>{} : std::vector<uint32_t>{11});
    }
    GrDeviceSetSceneHooks(saved);
    m_device->SubmitCommands();
    IGrDeviceReleaseDeferred();
    items.reset();
    // Each set is released before the texture it was made from.
    for (int i = 0; i < 2; ++i) {
        GrTextureSetRelease(sets[i]);
        textures[i]->Release();
    }
}

TEST_F(Dx9DrawTest, MaterialsOfTheOlderBindingRuleGetTheirSamplerStatesAgainWithEachTextureBinding) {
    GrMaterialStartup();
    m_materials.Reinstall();
    GrTexture* textures[2] = {CGrTestTextureData::Create(4, 4, GR_FORMAT_ARGB_8888),
                              CGrTestTextureData::Create(4, 4, GR_FORMAT_ARGB_8888)};
    CGrTextureSet* sets[2] = {GrTextureSetAcquire(1, &textures[0]), GrTextureSetAcquire(1, &textures[1])};
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    s_grTestGeometry[11] = {GR_TEST_FVF_A, 3};
    // Two items of one material, each with its own texture set: the pass
    // sets the sampler's linear minification once; the older rule sends it
    // again after each binding of the textures.
    for (const uint32_t legacy : {0u, 1u}) {
        SCOPED_TRACE(legacy);
        GrTestMaterial material = Material(1);
        // The mask has the bit of the minification filter and the single value 2, linear, belongs
        // to it. It appears in the log as sampler 0, state 6, value 2.
        material.samplers = {GrTestSampler{0, {1u << D3DSAMP_MINFILTER, 2}, 0}};
        material.techniques[0].passes[0][0].samplerIndex = {0};
        material.useLegacyBindTextures = legacy;
        // The two rules get ids of their own, 3 and 4, so the second material is not mistaken for
        // the first.
        ASSERT_TRUE(m_materials.Set(3 + legacy, material));
        Mark("legacy");
        CBatchBytes batch;
        batch.Material(3 + legacy);
        batch.TextureSet(sets[0]->GetId());
        batch.Draw(10);
        batch.TextureSet(sets[1]->GetId());
        batch.Draw(11);
        EXPECT_EQ(Run(batch), 0u);
        EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 2u);
        // Both draws happen either way. What differs is whether the change from the first texture
        // set to the second sends the state again.
        EXPECT_EQ(Count("SetSamplerState(0, 6, 2)"), legacy ? 2u : 1u);
    }
    for (int i = 0; i < 2; ++i) {
        GrTextureSetRelease(sets[i]);
        textures[i]->Release();
    }
}

TEST_F(Dx9DrawTest, PixelConstantsOfThePassAreComputedAndSentOnlyWhenChanged) {
    const uint32_t colorToken = Dx9ShaderConstIdToToken(DX_CONST_TEXGEN_VALUE);
    ASSERT_NE(colorToken, 0u);
    GrTestMaterial material = Material(1);
    material.shaders[0].registers = {1u << 16 | 3};
    material.shaders[0].tokens = {colorToken};
    ASSERT_TRUE(m_materials.Set(3, material));
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    // The second frame is a new batch with the same value, so what prevents the second call is the
    // value kept for the register and not anything in the batch.
    for (int frame = 0; frame < 2; ++frame) {
        Mark("frame");
        CBatchBytes batch;
        batch.Material(3);
        batch.Draw(10).stateValue = 0xFF336699;
        EXPECT_EQ(Run(batch), 0u);
        EXPECT_EQ(Calls(D3D9_NULL_DrawIndexedPrimitive), 1u);
        EXPECT_EQ(Count("SetPixelShaderConstantF(3, "), frame == 0 ? 1u : 0u);
    }
    // The colour is split as ARGB and each part divided by 255: 0x33, 0x66 and 0x99 become red,
    // green and blue, and the alpha of 0xFF becomes 1.
    const float expected[4] = {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f};
    EXPECT_EQ(std::memcmp(Context()->psShadow[3], expected, 16), 0);
}

// The status record reads the last query's result before the draw: the
// pixel count and its time arrive, and the query is begun again around the
// draw; while the last one is still running the draw goes unbracketed and
// the count stays as it was.
TEST_F(Dx9DrawTest, AnItemsOcclusionQueryIsReadBackAndBegunAgainUnlessItIsStillRunning) {
    s_grTestGeometry[10] = {GR_TEST_FVF_A, 3};
    // Starts out null and is made by the first frame. The same slot goes into each batch, so each
    // frame finds the query of the one before.
    IDirect3DQuery9* query = nullptr;
    struct Frame {
        const char* what;
        uint32_t samples;
        bool running;
        uint32_t resultAfter;
        std::vector<std::string> calls;
    };
    // The third frame is the interesting one: the device has 12 to report, but the query is still
    // running, so the result stays at 37 and the draw stands alone. The 12 arrives a frame later.
    const Frame frames[] = {
        {"no query yet: made and begun", 5, false, 0xEEEE, {"begin", "draw", "end"}},
        {"the first one's count read back", 37, false, 37, {"begin", "draw", "end"}},
        {"still running: left to finish", 12, true, 37, {"draw"}},
        {"finished: read back again", 12, false, 12, {"begin", "draw", "end"}},
    };
    // A value no frame reports, which shows in the first frame that nothing was written.
    uint32_t result = 0xEEEE;
    float time = -1;
    for (const Frame& frame : frames) {
        Mark(frame.what);
        Control()->SetOcclusionCount(frame.samples);
        // This answer means not ready yet rather than failed, and it is given once.
        if (frame.running)
            Control()->FaultAdd({D3D9_NULL_GetData, 0, 1, D3D_FALSE});
        CBatchBytes batch;
        batch.Material(1);
        batch.Query(&query, &result, &time);
        batch.Draw(10);
        EXPECT_EQ(Run(batch), 0u);
        // Removes a fault that was not used up, so it cannot reach the next frame.
        Control()->FaultClear();
        std::vector<std::string> calls;
        const std::string log = Log();
        // Only the lines behind this frame's mark are read; from each the test keeps whether it
        // begins the query, ends it or draws.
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
        EXPECT_EQ(calls, frame.calls) << frame.what;
        EXPECT_EQ(result, frame.resultAfter) << frame.what;
    }
    EXPECT_GE(time, 0.0f) << "the arrival time is written with the count";
    // The test owns the query left in the slot and gives it back here, before the device is torn
    // down.
    if (query)
        query->Release();
}

}  // namespace
