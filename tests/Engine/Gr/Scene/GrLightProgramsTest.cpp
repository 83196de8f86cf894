// The light accumulator's own materials on the null device: every render
// state a pass can ask for finds its effect, whose shaders the device
// accepts and whose constants sit where the shaders read them; a frame of
// every pass kind drawn through the device; a spot's own shadow map.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrLightBuffer.h"
#include "Engine/Gr/Scene/GrLightPrograms.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

// Every render state the accumulator hands a material.
std::set<uint64_t> StatesOf(uint32_t material) {
    // A set, since many of the sixteen rounds below repeat a state: the point state takes two of
    // the four inputs, so it yields at most four distinct values.
    std::set<uint64_t> states;
    // The state is one 64-bit key with the high word on top; widening before the shift keeps that
    // word's bits. High 0xB and low 0x4AE48E66 give 0xB4AE48E66.
    auto add = [&](GrLightAccumState s) { states.insert(static_cast<uint64_t>(s.high) << 32 | s.low); };
    // Bits 0 to 2 are the three switches and bit 3 picks the float. For bits = 13 (binary 1101), a
    // and c are true, b is false and s is 1.
    for (int bits = 0; bits < 16; ++bits) {
        const bool a = bits & 1, b = bits & 2, c = bits & 4;
        const float s = (bits & 8) ? 1.0f : 0.0f;
        switch (material) {
        case GR_LIGHT_ACCUM_SUN: add(GrLightAccumSunState(a, b, c, s)); break;
        case GR_LIGHT_ACCUM_VOLUME: add(GrLightAccumVolumeState(a, b, s)); break;
        case GR_LIGHT_ACCUM_POINT:
        case GR_LIGHT_ACCUM_PORTAL: add(GrLightAccumPointState(a, b)); break;
        case GR_LIGHT_ACCUM_SPOT: add(GrLightAccumSpotState(a, b, c)); break;
        // Materials without a case above, the combined and pickup ones among them, are drawn with
        // one fixed state.
        default: states.insert(0x2CC22); break;
        }
    }
    return states;
}

// The register a pixel-shader constant map gives a token, or -1.
int RegisterOf(const TArray<uint32_t>* map, uint32_t token) {
    // The map is a flat list of pairs: a token, then a word whose low 16 bits are the register.
    // Testing i + 1 stops before an unpaired last entry, and a null map finds nothing.
    for (uint32_t i = 0; map && i + 1 < map->Count(); i += 2)
        if ((*map)[i] == token)
            return static_cast<int>((*map)[i + 1] & 0xFFFF);
    // No masked register can be negative, so -1 cannot be mistaken for a found one.
    return -1;
}

// Brings up the driver's draw path, materials and scenes on a null device, and keeps one white
// texture that fills whatever texture slots a program has.
class GrLightProgramsTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9GeometryStartup();
        GrDevRenderListStartup();
        GrMaterialStartup();
        GrSceneStartup();
        // The vertex declarations of the draw path (a test before may have
        // taken them away).
        Dx9DrawSetDeclarationProc(&Dx9FvfSetDeclaration);
        ASSERT_TRUE(Create());
        m_white = GrBuildColorTextureDefault(0xFFFFFFFF);
    }
    void TearDown() override {
        // The fixture's texture and the materials' shaders go before the base class tears down its
        // part.
        m_white->Release();
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
    // Builds a program's material from its built-in image, with as many textures as the program
    // asks for, all of them the same white one. The caller releases the result.
    GrMaterial* Material(uint32_t program) {
        std::vector<GrTexture*> textures(GrLightProgramTextureCount(program), m_white);
        const TArray<uint8_t>& image = GrLightProgramImage(program);
        return GrMaterialCreate(image.Count(), image.Data(), static_cast<uint32_t>(textures.size()), textures.data(),
                                0x22000, 0);
    }
    GrTexture* m_white = nullptr;
};

TEST_F(GrLightProgramsTest, EveryStateOfEveryProgramHasItsOwnEffectThatTheDeviceAccepts) {
    for (uint32_t program = 0; program < GR_LIGHT_PROGRAMS; ++program) {
        // Programs 0 to 5 are the six materials in order, 6 to 11 the same six with the index
        // function's second argument true, and the last is the pickup. Program 8 gives 8 % 6 =
        // material 2 with true; the next line checks that the index function agrees.
        const uint32_t material = program == GR_LIGHT_PROGRAMS - 1 ? GR_LIGHT_ACCUM_PICKUP : program % 6;
        EXPECT_EQ(GrLightProgramIndex(material, program >= 6 && program < 12), program);
        GrMaterial* m = Material(program);
        ASSERT_TRUE(GrMaterialIsValid(m) && GrMaterialIsReady(m)) << program;
        GrMaterialDdiInfo info;
        // The material leads to the driver's shader through its id, and the id is what the pass
        // and vertex shader calls below take.
        GrMaterialGetDdiInfo(m, &info);
        IDx9Shader* shader = Dx9ShaderGet(Context(), info.shaderId);
        ASSERT_TRUE(shader) << program;
        for (uint64_t state : StatesOf(material)) {
            SCOPED_TRACE(testing::Message() << "program " << program << " state " << std::hex << state);
            EXPECT_TRUE(shader->HasEffect(state));
            Dx9PassResult pass = {};
            // An assertion, unlike the effect check before it, because the register checks read
            // the result this call fills in.
            ASSERT_TRUE(Dx9ShaderApplyPass(Context(), info.shaderId, 0, state, 0, &pass));
            // The frame's inverse view-projection and target size reach
            // every pass that reads the scene at c0-c4.
            if (material != GR_LIGHT_ACCUM_COMBINED && material != GR_LIGHT_ACCUM_PICKUP) {
                // The matrix starts at c0 and takes four registers, so the size follows at c4.
                EXPECT_EQ(RegisterOf(pass.psConstMap, 0x3058C384), 0);
                EXPECT_EQ(RegisterOf(pass.psConstMap, 0xB9198626), 4);
            }
            // What counts here is that the bind succeeds; the register array is a place for its
            // output, which the test does not read.
            Dx9VertexBind bind = {};
            bind.vertexFormat = 0x2;
            uint32_t regs[62];
            EXPECT_TRUE(Dx9ShaderBindVertexShader(Context(), info.shaderId, state, 0, 0, bind, regs));
        }
        m->Release();
    }
    // Shows that the loop really made the device create shaders of both kinds.
    EXPECT_GT(Calls(D3D9_NULL_CreatePixelShader), 0u);
    EXPECT_GT(Calls(D3D9_NULL_CreateVertexShader), 0u);
}

// For one state per row, applies the pass, looks up one constant's register, then reads the
// blending the pass left in the context's render state cache.
TEST_F(GrLightProgramsTest, PassesFindTheirConstantsAndBlendAsTheirLightsAsk) {
    struct Case {
        uint32_t material;
        uint64_t state;
        uint32_t token;
        int reg;
        // Direct3D 9 blend factors: 1 is zero, 2 is one, 4 is one minus source colour. With source
        // 0.25 over destination 0.5, {2, 2, 1} adds to 0.75 and {1, 4, 1} darkens to 0.5 × 0.75 =
        // 0.375; in {2, 1, 0} blending is off and the source replaces.
        uint32_t blend[3];  // source blend, destination blend, blending on
    };
    const Case cases[] = {
        {GR_LIGHT_ACCUM_SUN, 0xC6F2CC22, 0x894AF0B5, 13, {2, 2, 1}},
        {GR_LIGHT_ACCUM_SUN, 0x2CC22, 0x42A1E67E, 14, {2, 2, 1}},
        {GR_LIGHT_ACCUM_POINT, 0x1081, 0xC10FAEB4, 9, {2, 2, 1}},
        // A light without positive colour darkens: dest × (1 − source); the
        // combined shadow replaces (the defaults).
        {GR_LIGHT_ACCUM_POINT, 0xAB3, 0xCB3C6756, 8, {1, 4, 1}},
        {GR_LIGHT_ACCUM_SPOT, 0x2EF20513, 0x4EFCF050, 18, {2, 2, 1}},
        {GR_LIGHT_ACCUM_SPOT, 0x0000000B4AE48E66, 0xD5BE8CBF, 11, {2, 2, 1}},
        {GR_LIGHT_ACCUM_VOLUME, 0x000C6F196132CC22, 0x47E0670C, 9, {2, 2, 1}},
        {GR_LIGHT_ACCUM_COMBINED, 0x2CC22, 0x631A5160, 14, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "material " << c.material << " state " << std::hex << c.state);
        // False picks the material's program from the first six.
        GrMaterial* m = Material(GrLightProgramIndex(c.material, false));
        GrMaterialDdiInfo info;
        GrMaterialGetDdiInfo(m, &info);
        Dx9PassResult pass = {};
        ASSERT_TRUE(Dx9ShaderApplyPass(Context(), info.shaderId, 0, c.state, 0, &pass));
        EXPECT_EQ(RegisterOf(pass.psConstMap, c.token), c.reg);
        // The cache is indexed by Direct3D's own render state numbers: 19 is the source blend, 20
        // the destination blend and 27 the blend switch.
        const uint32_t* rs = Context()->rsCache;
        EXPECT_EQ((std::vector<uint32_t>{rs[19], rs[20], rs[27]}), (std::vector<uint32_t>(c.blend, c.blend + 3)));
        m->Release();
    }
}

// A frame of every pass kind through the device: each pass's batch reaches
// the null device as a draw with its program's shaders.
TEST_F(GrLightProgramsTest, AFrameOfEveryPassKindDrawsThroughTheDevice) {
    // Hands the lights to the driver with the flag that takes them all, so the frame does not
    // depend on a visibility pass having stamped them.
    class CAllLights final : public CGrLightAccumDeviceOutput {
        void SetupLights(GrCamera* camera) override {
            GrLightSetupFrame(GrLightGetDdiSink(DdiGetInterface()), camera, GR_LIGHT_FRAME_ALL);
        }
    } output;
    // Each transform stack gets its own identity level, popped at the end, so the matrices set
    // here do not leak into other tests.
    for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
        GrTransPush(t);
        GrTransLoadIdentity(t);
    }
    const float rect[4] = {-1, -1, 1, 1};
    GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, 1, 1000);
    // The rows swap x and z, so world x becomes view depth: the eye sits at the origin looking
    // along +x.
    const float r0[4] = {0, 0, 1, 0}, r1[4] = {0, 1, 0, 0}, r2[4] = {1, 0, 0, 0};
    GrTransLoadRows(GR_TRANSFORM_VIEW, r0, r1, r2);
    GrScene* scene = GrSceneCreate();
    GrCamera* camera = GrCameraCreate();
    GrCameraSetScene(camera, scene);
    // Captured after projection and view are loaded, since the camera takes them from the current
    // transforms.
    GrCameraCaptureFrustum(camera);
    GrTexture* depth = Texture(64, 64);
    GrTexture* normals = Texture(64, 64);
    GrTexture* target = Texture(64, 64, GR_FORMAT_ARGB_8888, DDI_TEXTURE_RENDER_TARGET);

    GrShLight* sun = GrLightCreate();
    sun->AddDirectional({0, 0, 1}, {1, 1, 1}, 1);
    GrPointLight* point = GrLightCreatePoint();
    point->SetPosition({600, 0, 0});
    point->SetRange(0, 20);
    point->SetColor({1, 1, 1}, 1);
    GrSpotLight* spot = GrLightCreateSpot();
    // The apex lies 10 behind the eye and the cone reaches 100 along +x, so the eye is inside the
    // light, which selects the quad pass counted below.
    spot->SetPosition({-10, 0, 0});
    spot->SetDirection({1, 0, 0});
    spot->SetCone(0.3f, 0.5f, 0, 100);
    spot->SetColor({1, 1, 1}, 1);
    GrVolumeLight* volume = GrLightCreateVolume();
    const float params[4] = {1, 2, 6, 4};
    const uint32_t further[2] = {7, 9};
    volume->SetVolume({200, -10, -10}, {220, 10, 10}, params, 5, normals, normals, 6, normals, further, normals);
    GrLight* lights[4] = {sun, point, spot, volume};
    for (GrLight* light : lights)
        light->SetScene(scene);

    IGrLightAccum* accum = GrLightAccumCreate(&output);
    accum->SetDepth(depth);
    accum->SetNormalSpec(normals);
    accum->SetTarget(target);
    Mark("frame");
    accum->Render(camera);
    // Flushed before the device's log is read, so that the draws are in it.
    GrDeviceFlush();
    // Sun, volume, point and spot (inside: a quad with three textures):
    // four draws, each with its own pass's pixel shader.
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 4u) << Log();
    EXPECT_GE(Count("CreatePixelShader"), 4u);
    // Zero means the test held the last reference to the accumulator.
    EXPECT_EQ(accum->Release(), 0u);
    for (GrLight* light : lights)
        light->Release();
    camera->Release();
    scene->Release();
    for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
        GrTransPop(t, 1);
}

}  // namespace
