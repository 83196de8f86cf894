// Decal frames through the whole render path on the null device: the
// groups' models gathered by a camera over the decals, drawn once per
// material group on the decal layer, the animated decal's texture
// transform reaching the vertex shader, read back from the call log.

#include <string>

#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "tests/Engine/Decal/DecalDeviceTest.h"
#include "tests/Engine/Gr/GrTestMaterial.h"

namespace {

// The vertex registers of texture input 1's transform rows.
constexpr uint32_t TEX_ROW_REGISTER = 20;

class DecalFrameTest : public DecalDeviceTest {
protected:
    void SetUp() override {
        DecalDeviceTest::SetUp();
        m_materials.Reinstall();
        m_camera = GrCameraCreate();
        GrCameraSetScene(m_camera, m_scene);
        const Coord3f eye = {400, 100, 800}, target = {400, 100, 0}, up = {0, 1, 0};
        // The camera's transforms go on top of the stacks and come off with
        // the test: later tests of this process find them as they were.
        GrTransPush(GR_TRANSFORM_VIEW);
        GrTransPush(GR_TRANSFORM_PROJECTION);
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1, 2000, GR_PERSPECTIVE_VERTICAL);
        GrCameraCaptureFrustum(m_camera);
    }
    void TearDown() override {
        m_camera->Release();
        GrTransPop(GR_TRANSFORM_PROJECTION, 1);
        GrTransPop(GR_TRANSFORM_VIEW, 1);
        DecalDeviceTest::TearDown();
    }

    // One pass whose vertex shader reads the second row of texture input
    // 1's transform. That row's token names no built-in constant, so the
    // draw uploads it from the submodel's own constants; the first row's
    // names one whose pair the device would expect to be mapped as well.
    static GrTestMaterial TransformMaterial() {
        GrTestMaterial material;
        GrTestShader vertex = GrTestBuiltinShader(D3D9_BUILTIN_TRANSFORM_VS);
        vertex.registers = {1u << 16 | TEX_ROW_REGISTER};
        vertex.tokens = {Dx9ShaderConstIdToToken(DX_CONST_TEX_TRANSFORM + 2) + 1};
        material.shaders.push_back(vertex);
        GrTestEffect effect;
        effect.vertexShader = 1;
        material.techniques = {GrTestTechnique{}};
        material.techniques[0].passes = {{effect}};
        return material;
    }

    // Every key's material draws with the test material.
    void Install(std::initializer_list<int32_t> keys) {
        for (int32_t key : keys) {
            GrMaterial* material = DecalMaterialGetHandle(key);
            ASSERT_NE(material, nullptr) << key;
            GrMaterialDdiInfo info{};
            GrMaterialGetDdiInfo(material, &info);
            ASSERT_TRUE(m_materials.Set(info.shaderId, TransformMaterial()));
        }
    }

    unsigned Frame(const char* name) {
        Mark(name);
        GrDeviceRenderCamera(m_camera, 0);
        GrDeviceEndFrame();
        return Count("DrawIndexedPrimitive(");
    }

    CGrTestMaterials m_materials;
    GrCamera* m_camera = nullptr;
};

TEST_F(DecalFrameTest, EachMaterialGroupDrawsOnceOnTheDecalLayer) {
    Dynamic(300, 100, 1);
    Dynamic(500, 100, 1);
    Dynamic(400, 150, 2);
    Static(1, 450, 50, 3);
    Updates(12, {400, 100, 0}, 500);
    Install({1, 2, 3});
    CDecalCell* cell = CellAt(400, 100);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->dynamicGroups.Count(), 2u);
    ASSERT_EQ(cell->staticGroups.Count(), 1u);
    // One material per key, each group's model holding its key's.
    const int32_t keys[3] = {1, 2, 3};
    GrModel* models[3] = {cell->dynamicGroups[0].model, cell->dynamicGroups[1].model, cell->staticGroups[0].model};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(models[i], nullptr) << i;
        EXPECT_EQ(models[i]->GetLayer(), DECAL_MODEL_LAYER);
        GrMaterial* material = GrModelGetSubmodelMaterial(models[i], 0);
        EXPECT_EQ(material, DecalMaterialGetHandle(keys[i]));
        material->Release();
    }
    for (int32_t key : keys)
        EXPECT_EQ(DecalMaterialGetRefCount(key), 1u) << "one reference per group of the key";
    EXPECT_EQ(Frame("three groups"), 3u);

    // Out of view: the cell's models are hidden and nothing draws.
    Updates(1, {9000, 9000, 0}, 500);
    EXPECT_EQ(Frame("hidden"), 0u);
}

TEST_F(DecalFrameTest, AnAnimatedDecalsTextureTransformReachesTheVertexShader) {
    DecalArgs args = DecalTestArgs(400, 100, 20, 4);
    args.type = DECAL_TYPE_STATIC;
    args.animated = 1;
    args.scrollRate = {0.5f, 0.25f};
    m_manager->Create(args, 1);
    Updates(10, {400, 100, 0}, 500, 0.1f);
    Install({4});
    // Rebuilt and animated once at the 10th update: v offset 0.025, and the
    // second row (s·scaleU, c·scaleV, 0, offsetV − 0.5·(c·scaleV + s·scaleU)).
    ASSERT_EQ(Frame("animated"), 1u);
    EXPECT_EQ(Count("SetVertexShaderConstantF(20, {0, 1, 0, -0.475}, 1)"), 1u) << Log();
    Updates(1, {400, 100, 0}, 500, 0.1f);
    ASSERT_EQ(Frame("moved on"), 1u);
    EXPECT_EQ(Count("SetVertexShaderConstantF(20, {0, 1, 0, -0.45}, 1)"), 1u) << Log();
}

}  // namespace
