// Render models over real geosets and dynasets: the group boxes and slots
// they report, their vertices in world space, triangle picks and a
// dynaset's new bounds reaching its model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

// Two local points on slot 0, written through the group transform it is
// given, as the app dynasets do.
class CPointDynaset final : public GrDynaset {
public:
    static CPointDynaset* Make() {
        CPointDynaset* dynaset = MemNew<CPointDynaset>(MemCategoryGetGrDynaset());
        dynaset->AddRef();
        return dynaset;
    }

    uint32_t GetFvf() override { return GR_FVF_POSITION; }
    bool LosesInformation(uint32_t) override { return false; }
    // Two points, or three from read growFrom on (a dynaset that grew
    // between two reads).
    uint32_t GetVertexCount() override { return ++m_reads >= m_growFrom ? 3 : 2; }
    uint32_t Output(const GrDynasetOutputArgs& args) override {
        const Coord3f local[2] = {{1, 0, 0}, {0, 2, 0}};
        float* out = static_cast<float*>(args.vertices);
        for (uint32_t v = 0; v < args.vertexCount; ++v) {
            const Coord3f p = MathTransformPoint(args.groupMatrices[args.groupMap[0]], local[v % 2]);
            out[v * 3] = p.x, out[v * 3 + 1] = p.y, out[v * 3 + 2] = p.z;
        }
        *args.transformed = 1;
        return args.vertexCount;
    }

    uint32_t m_reads = 0;
    uint32_t m_growFrom = 0xFFFFFFFF;

private:
    friend struct ::MemAccess;
    CPointDynaset() : GrDynaset(0, GR_DYNASET_APP) {}
    ~CPointDynaset() override = default;
};

class GrModelGeometryTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        m_material = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    }
    void TearDown() override {
        for (GrModel* model : m_models)
            model->Release();
        for (GrIdObject* geometry : m_geometry)
            geometry->Release();
        m_material->Release();
        GrModelBoundsPassBegin();
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }

    // One triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) without a group component.
    GrIdObject* Triangle() {
        const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const uint16_t indices[3] = {0, 1, 2};
        GrGeoSet* geoset = GrGeoCreate(3, GR_FVF_POSITION, vertices, 3, indices, MemCategoryGetGr(), 0);
        EXPECT_NE(geoset, nullptr);
        m_geometry.push_back(GrGeoAsIdObject(geoset));
        return m_geometry.back();
    }

    GrModel* Model(GrIdObject* geometry) {
        m_models.push_back(GrModelCreate(1, &geometry, &m_material, 0, nullptr, nullptr, 0, nullptr));
        return m_models.back();
    }

    static void Place(GrModel* model, Coord3f offset) {
        GrTransPush(GR_TRANSFORM_WORLD);
        GrTransLoadIdentity(GR_TRANSFORM_WORLD);
        GrTransTranslate(GR_TRANSFORM_WORLD, &offset);
        GrModelResetTransform(model, 0);
        GrTransPop(GR_TRANSFORM_WORLD, 1);
    }

    static std::vector<float> Vertices(GrModel* model) {
        TArray<uint8_t> bytes;
        GrModelGetSubmodelVertices(model, 0, GR_FVF_POSITION, &bytes);
        const float* p = reinterpret_cast<const float*>(bytes.Data());
        return std::vector<float>(p, p + bytes.Count() / 4);
    }

    GrMaterial* m_material = nullptr;
    std::vector<GrModel*> m_models;
    std::vector<GrIdObject*> m_geometry;
};

TEST_F(GrModelGeometryTest, AGeosetsVerticesAndBoundsArePlacedByItsModel) {
    GrModel* model = Model(Triangle());
    Place(model, {10, 0, 0});
    // No group component in the geoset: its one group still takes the
    // model's transform.
    EXPECT_EQ(Vertices(model), (std::vector<float>{10, 0, 0, 11, 0, 0, 10, 1, 0}));
    // The group box of the three points, its half extents raised to 1.
    Coord3f lo, hi;
    GrModelGetWorldBounds(model, &lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 9.5f);
    EXPECT_FLOAT_EQ(hi.x, 11.5f);
    EXPECT_FLOAT_EQ(lo.z, -1.0f);
    EXPECT_FLOAT_EQ(hi.z, 1.0f);
}

TEST_F(GrModelGeometryTest, PicksMeetTheGeosetsTrianglesAndFollowInstanceTransforms) {
    const Coord3f origin = {0.25f, 0.25f, 5}, down = {0, 0, -1};
    struct Case {
        const char* name;
        float x;       // where the ray passes
        float shiftZ;  // the one instance's offset (0: no instances)
        bool hit;
        float distance;
        int32_t instance;
    } cases[] = {
        {"through the triangle", 0.25f, 0, true, 5, -1},
        {"beside it", 0.9f, 0, false, 100, -1},
        {"through an instance moved down", 0.25f, -2, true, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrModel* model = Model(Triangle());
        if (c.shiftZ != 0) {
            Matrix43 moved;
            moved.SetIdentity();
            moved.m[2][3] = c.shiftZ;
            GrModelSetInstances(model, 1, &moved, nullptr);
        }
        const Coord3f from = {c.x, origin.y, origin.z};
        float distance = 100;
        uint32_t submodel = 9;
        int32_t instance = 9;
        EXPECT_EQ(GrModelPickPerspective(model, &from, &down, 0, &distance, &submodel, &instance, 0), c.hit);
        EXPECT_FLOAT_EQ(distance, c.distance);
        if (c.hit) {
            EXPECT_EQ(submodel, 0u);
            EXPECT_EQ(instance, c.instance);
        }
    }
}

TEST_F(GrModelGeometryTest, ADynasetsBoundsAndVerticesReachItsModel) {
    CPointDynaset* dynaset = CPointDynaset::Make();
    m_geometry.push_back(dynaset);
    GrModel* model = Model(dynaset);
    Place(model, {0, 0, 100});
    // Model-space bounds are placed by the model; world-space ones are not.
    for (const bool world : {false, true}) {
        SCOPED_TRACE(world);
        const float centre[4] = {5, 0, 0, 0}, half[4] = {2, 2, 2, 0};
        GrDynasetSetBounds(dynaset, centre, half, world);
        Coord3f lo, hi;
        GrModelGetWorldBounds(model, &lo, &hi);
        EXPECT_FLOAT_EQ(lo.x, 3.0f);
        EXPECT_FLOAT_EQ(hi.x, 7.0f);
        EXPECT_FLOAT_EQ(lo.z, world ? -2.0f : 98.0f);
    }
    EXPECT_EQ(Vertices(model), (std::vector<float>{1, 0, 100, 0, 2, 100}));
    // Grown after the array was sized for two points: nothing is written
    // rather than three points into the room of two.
    dynaset->m_growFrom = dynaset->m_reads + 2;
    TArray<uint8_t> bytes;
    bytes.SetCount(2 * 12);
    std::memset(bytes.Data(), 0x7F, bytes.Count());
    GrModelGetSubmodelVertices(model, 0, GR_FVF_POSITION, &bytes);
    EXPECT_EQ(bytes.Count(), 24u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0x7F; }));
    dynaset->m_growFrom = 0xFFFFFFFF;
    // Released, the model no longer listens: new bounds reach nothing.
    m_models.back()->Release();
    m_models.pop_back();
    const float centre[4] = {}, half[4] = {1, 1, 1, 0};
    GrDynasetSetBounds(dynaset, centre, half, false);
}

}  // namespace
