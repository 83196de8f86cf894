// Render models on the null device: the chunk store and slot reclamation,
// creation from geometry records, submodel state, world transforms and
// instances with their checks, the bounds pass with marks made while it
// runs, the unions of model bounds, and the submodels' render data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Gr/BoundsCalc/Common/BoundsCalc.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrOcclusionQuery.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

// A geometry record built by the test: group boxes, their transform slots
// and whether the boxes are in world space.
class CTestGeometry final : public GrIdObject {
public:
    // Objects start with one reference, taken in the constructor. That reference belongs to the
    // maker, here the fixture's geometry list, which gives it up in TearDown.
    static CTestGeometry* Make(uint32_t kind) { return MemNew<CTestGeometry>(MemCategoryGetGr(), kind); }

    // A group: centre, half extent and transform slot.
    void AddGroup(Coord3f centre, Coord3f extent, uint32_t slot) {
        // The order matters: GetGroupBounds hands this array out as it is and PickBoxes indexes it
        // by six, so group k has its centre at k * 6 and its half extent at k * 6 + 3. Small whole
        // numbers such as 10 or 30 pass through half floats unchanged, so the tests can compare
        // bounds closely.
        const float f[6] = {centre.x, centre.y, centre.z, extent.x, extent.y, extent.z};
        for (float v : f)
            m_boxes.push_back(BoundsFloatToHalf(v));
        m_slots.push_back(slot);
        // The slot count is the highest slot plus one, not the number of groups. A single group on
        // slot 2 therefore asks for three transforms.
        m_slotCount = std::max(m_slotCount, slot + 1);
    }

    // Parallel to m_slots: six half floats here for each slot there. A test that changes the boxes
    // of a live geometry has to clear both.
    std::vector<uint16_t> m_boxes;
    std::vector<uint32_t> m_slots;
    uint32_t m_slotCount = 0;
    // Stays false in these tests. The dynaset test gives world-space boxes through the listener's
    // last argument instead.
    bool m_worldSpace = false;
    uint32_t m_vertices = 3, m_indices = 3;
    // The bounds listener a model installed, as a dynaset keeps it.
    void (*m_listener)(uint32_t, void*, bool) = nullptr;
    // The object and value are handed back unchanged as the listener's arguments, so a test can
    // call the listener just as a dynaset would. The model passes itself and the submodel's index.
    void* m_listenerObject = nullptr;
    uint32_t m_listenerValue = 0;

private:
    // The constructor and destructor are private, so objects come from Make and end through
    // Release. The allocator needs this friendship to reach them.
    friend struct ::MemAccess;
    // Reference counts in the tests build on this first reference. A geoset used by one submodel
    // reads 3: this one, the base pointer and the active pointer.
    explicit CTestGeometry(uint32_t kind) : GrIdObject(kind) { AddRef(); }
    ~CTestGeometry() override = default;
};

// An unchecked cast, valid because the operations below are only handed geometries that the tests
// made as CTestGeometry.
CTestGeometry* Geo(GrIdObject* object) { return static_cast<CTestGeometry*>(object); }

// The stream id is offset by 1000 so that a test can tell it from the geometry id. A model that
// stored one in place of the other would fail the creation test.
void GetIds(GrIdObject* geometry, uint32_t* id, uint32_t* stream) {
    *id = geometry->GetId();
    *stream = 1000 + geometry->GetId();
}

// Only records what the model installs and calls nothing. A null listener is stored too, which is
// how a test sees that a replaced dynaset was detached.
void SetBoundsListener(GrIdObject* geometry, void (*listener)(uint32_t, void*, bool), void* object, uint32_t value) {
    Geo(geometry)->m_listener = listener;
    Geo(geometry)->m_listenerObject = object;
    Geo(geometry)->m_listenerValue = value;
}

// Every vertex at the origin of its group's frame: the group's translation.
void WriteVertices(GrIdObject* geometry, void* dest, uint32_t, uint32_t fvf, const uint32_t* groupMap,
                   uint32_t groupCount, const Matrix43* transforms, uint32_t) {
    // Only bare positions are supported, three floats or twelve bytes a vertex. A failed assertion
    // here returns from this helper only; the calling test carries on and is reported as failed.
    ASSERT_EQ(fvf, uint32_t{GR_FVF_POSITION});
    ASSERT_GE(groupCount, 1u);
    float* out = static_cast<float*>(dest);
    for (uint32_t v = 0; v < Geo(geometry)->m_vertices; ++v) {
        // All vertices use the submodel's first group. The map leads from the group's place in the
        // submodel to its slot in the model's transforms, so the position written shows whether
        // the right transform was chosen.
        const Matrix43& m = transforms[groupMap[0]];
        // Matrices hold three rows of four with the translation in the last column, so x, y and z
        // come from column 3 of the rows.
        out[v * 3] = m.m[0][3], out[v * 3 + 1] = m.m[1][3], out[v * 3 + 2] = m.m[2][3];
    }
}

// The count is in groups, not in half floats. The pointer leads into the vector itself and stays
// valid only until the next AddGroup or clear.
const uint16_t* GetGroupBounds(GrIdObject* geometry, uint32_t* count) {
    *count = static_cast<uint32_t>(Geo(geometry)->m_slots.size());
    return Geo(geometry)->m_boxes.data();
}

// Gives two different counts: the groups, which is the length of the returned array, and the
// transform slots those groups reach into. Groups on slots 2 and 0 give 2 and 3.
const uint32_t* GetTransforms(GrIdObject* geometry, uint32_t* count, uint32_t* slots) {
    *count = static_cast<uint32_t>(Geo(geometry)->m_slots.size());
    *slots = Geo(geometry)->m_slotCount;
    return Geo(geometry)->m_slots.data();
}

bool IsWorldSpace(GrIdObject* geometry) { return Geo(geometry)->m_worldSpace; }

std::vector<GrMaterial*> s_loading;  // materials that say they are not ready

// Answers true for ready: a material counts as loaded once it is absent from s_loading. Tests
// finish a load by taking the material out of that list.
bool LoadingAware(GrMaterial* material) {
    return std::find(s_loading.begin(), s_loading.end(), material) == s_loading.end();
}

// What the test's materials read as (GrModelMaterialInfo's fields in order).
GrModelMaterialInfo s_info = {};

// Ignores which material is asked about, so with this installed every material reads as s_info.
// Changing one field there acts as if the same material had changed underneath the model.
void TestInfo(GrMaterial*, GrModelMaterialInfo* info) { *info = s_info; }

// A ray against each group box (placed by the transform when given).
bool PickBoxes(GrIdObject* geometry, const Matrix43* transform, const Coord3f* origin, const Coord3f* dir, float,
               bool, float* distance) {
    const CTestGeometry* g = Geo(geometry);
    bool hit = false;
    // Each axis narrows the stretch t0 to t1 of the ray that lies inside the box; the box is hit
    // when something is left. For a box at z 10 ± 1 and a ray from the origin along +z, x and y
    // change nothing and z gives 9 to 11, so the distance is 9.
    for (size_t k = 0; k < g->m_slots.size(); ++k) {
        float c[3], h[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = MathHalfToFloat(g->m_boxes[k * 6 + i]);
            h[i] = MathHalfToFloat(g->m_boxes[k * 6 + 3 + i]);
        }
        // Only the centre is moved and the half extents stay as they are. That is exact for
        // translations, which is what the picking test uses for its instances.
        if (transform) {
            const Coord3f placed = MathTransformPoint(*transform, {c[0], c[1], c[2]});
            c[0] = placed.x, c[1] = placed.y, c[2] = placed.z;
        }
        const float o[3] = {origin->x, origin->y, origin->z}, d[3] = {dir->x, dir->y, dir->z};
        // Starting at 0 keeps the part behind the origin out. A box wholly behind the ray ends
        // with t1 below 0 and so below t0.
        float t0 = 0, t1 = INFINITY;
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this pair of faces would divide by zero. It is either between
            // them, which narrows nothing, or outside, where an infinite entry makes the final
            // test fail for any finite distance.
            if (d[i] == 0) {
                if (o[i] < c[i] - h[i] || o[i] > c[i] + h[i])
                    t0 = INFINITY;
                continue;
            }
            float a = (c[i] - h[i] - o[i]) / d[i], b = (c[i] + h[i] - o[i]) / d[i];
            // With a negative direction the far face comes first, so the two are swapped to keep a
            // as the entry.
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        // The distance is both limit and result: a hit must be strictly nearer than what the
        // caller already has, and it then becomes the new limit. This lets one value run through
        // all groups and submodels and end as the nearest, and a limit of 0 can never be beaten.
        if (t0 <= t1 && t0 < *distance) {
            *distance = t0;
            hit = true;
        }
    }
    return hit;
}

void GetCounts(GrIdObject* geometry, uint32_t* vertices, uint32_t* indices) {
    *vertices = Geo(geometry)->m_vertices;
    *indices = Geo(geometry)->m_indices;
}

class GrModelTest : public GrDeviceTest {
protected:
    // The geometry operations go in before the device is created and before a model can exist,
    // because models read their geometry only through them.
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        const GrModelGeometryOps ops = {&GetIds,    &GetGroupBounds, &GetTransforms,     &IsWorldSpace,
                                        &GetCounts, &PickBoxes,      &SetBoundsListener, &WriteVertices};
        // Geosets and dynasets share one set of operations here and differ only by the kind of
        // their id. Other kinds get none, which the creation test relies on when it expects a
        // vertex buffer to be refused.
        GrModelSetGeometryOps(DDI_ID_GEOSET, ops);
        GrModelSetGeometryOps(DDI_ID_DYNASET, ops);
        ASSERT_TRUE(Create());
        m_material = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    }
    void TearDown() override {
        // Releases one reference for each list entry. A test that releases a listed model itself
        // must also take it out of the list, or it would be released twice.
        for (GrModel* model : m_models)
            model->Release();
        for (CTestGeometry* geometry : m_geometries)
            geometry->Release();
        m_material->Release();
        GrModelBoundsPassBegin();  // reclaims the slots
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }

    // The fixture keeps the reference, so tests pass the pointer on without releasing it, even
    // after a model has replaced the geometry by another.
    CTestGeometry* Geometry(uint32_t kind = DDI_ID_GEOSET) {
        m_geometries.push_back(CTestGeometry::Make(kind));
        return m_geometries.back();
    }

    GrModel* Model(std::vector<GrIdObject*> geometries, const uint32_t* visibility = nullptr,
                   uint32_t minTransforms = 0) {
        // Every submodel gets the same material, so submodels start out equal in program, draw
        // bucket and the rest. Tests that need a difference set it afterwards or call
        // GrModelCreate themselves.
        std::vector<GrMaterial*> materials(geometries.size(), m_material);
        GrModel* model = GrModelCreate(static_cast<uint32_t>(geometries.size()), geometries.data(), materials.data(),
                                       minTransforms, visibility, nullptr, 0, nullptr);
        // The list now owns the creator's reference, and TearDown releases it.
        m_models.push_back(model);
        return model;
    }

    // A model of two submodels, one group each: (0, 0, 0) ± 1 on slot 0
    // and (10, 0, 0) ± 2 on slot 1.
    GrModel* TwoPartModel() {
        // With identity transforms the world bounds run from (-1, -2, -2) to (12, 2, 2): x from 0
        // - 1 to 10 + 2, while y and z come from the larger second box. Many expected values below
        // start from these numbers.
        CTestGeometry* a = Geometry();
        a->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
        CTestGeometry* b = Geometry();
        b->AddGroup({10, 0, 0}, {2, 2, 2}, 1);
        return Model({a, b});
    }

    // Goes through the world matrix stack, as the model takes its transform from the top of it.
    // Loading the identity first makes the offset absolute rather than relative to what is on the
    // stack, and the pop leaves the stack as it was. A second call for the same index replaces the
    // first.
    static void Place(GrModel* model, uint32_t index, Coord3f offset) {
        GrTransPush(GR_TRANSFORM_WORLD);
        GrTransLoadIdentity(GR_TRANSFORM_WORLD);
        GrTransTranslate(GR_TRANSFORM_WORLD, &offset);
        GrModelResetTransform(model, index);
        GrTransPop(GR_TRANSFORM_WORLD, 1);
    }

    // One complete bounds pass with nothing happening between its two halves. The test of marks
    // made during a pass calls the halves itself.
    static void Frame() {
        GrModelBoundsPassBegin();
        GrModelBoundsPassEnd();
    }

    GrMaterial* m_material = nullptr;
    std::vector<GrModel*> m_models;
    std::vector<CTestGeometry*> m_geometries;
};

// Tests call this straight after moving a transform, with no bounds pass between, so it also
// checks that reading the bounds brings them up to date first.
void ExpectBounds(GrModel* model, Coord3f min, Coord3f max) {
    Coord3f lo, hi;
    GrModelGetWorldBounds(model, &lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, min.x);
    EXPECT_FLOAT_EQ(lo.y, min.y);
    EXPECT_FLOAT_EQ(lo.z, min.z);
    EXPECT_FLOAT_EQ(hi.x, max.x);
    EXPECT_FLOAT_EQ(hi.y, max.y);
    EXPECT_FLOAT_EQ(hi.z, max.z);
}

}  // namespace

// A chunk holds 1024 models, so number 1025 lands in slot 0 of a second one.
TEST_F(GrModelTest, The1025thModelOpensASecondChunkAndTheLastReleaseFreesIt) {
    CTestGeometry* g = Geometry();
    g->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    const uint32_t before = GrModelGetChunkCount();
    // Starting from zero shows that the teardown of earlier tests left no chunk behind. The counts
    // below would be off otherwise.
    EXPECT_EQ(before, 0u);
    for (int i = 0; i < 1025; ++i)
        Model({g});
    EXPECT_EQ(GrModelGetChunkCount(), 2u);
    EXPECT_EQ(m_models[1024]->GetSlot(), 0u);
    // Read before the releases, since the model may not be touched after them.
    const uint32_t lastId = m_models.back()->GetId();
    for (GrModel* model : m_models)
        model->Release();
    // The references are already gone, so the list is emptied to keep TearDown from releasing the
    // models again.
    m_models.clear();
    // The device defers reclamation: the slots wait for the next pass, the
    // ids are free at once.
    EXPECT_EQ(GrModelGetChunkCount(), 2u);
    // Releasing alone moves nothing out of the chunks: the slots queue up until a bounds pass
    // begins.
    EXPECT_EQ(GrModelGetPendingFreeCount(), 1025u);
    EXPECT_ASSERTION(IGrIdDeref(DDI_ID_MODEL, lastId), "table.refs[index]");
    // The beginning of the pass is enough to reclaim the slots; no matching end is needed for the
    // counts to fall.
    GrModelBoundsPassBegin();
    EXPECT_EQ(GrModelGetPendingFreeCount(), 0u);
    EXPECT_EQ(GrModelGetChunkCount(), 0u);
}

TEST_F(GrModelTest, CreationSetsUpEverySubmodel) {
    CTestGeometry* geoset = Geometry(DDI_ID_GEOSET);
    CTestGeometry* dynaset = Geometry(DDI_ID_DYNASET);
    // The highest slot is 2, so the groups need three transforms, while the model below asks for
    // at least five. The two counts are checked separately further down.
    geoset->AddGroup({0, 0, 0}, {1, 1, 1}, 2);
    dynaset->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    const uint32_t visibility[2] = {1, 0};
    GrModel* model = Model({geoset, dynaset}, visibility, 5);
    ASSERT_EQ(GrModelGetSubmodelCount(model), 2u);
    const GrSubmodel& a = model->m_submodel[0];
    const GrSubmodel& b = model->m_submodel[1];
    // The low byte holds the pass flags and the byte above it the light flags, as the state test
    // shows with 0x80005A03. A submodel created hidden starts with the whole word at zero, pass
    // flags included, not merely without its top bit.
    EXPECT_EQ(a.state, 0x800000FFu);
    EXPECT_EQ(b.state, 0u);
    EXPECT_EQ(a.type, DDI_ID_GEOSET);
    EXPECT_EQ(a.streamId, 1000 + geoset->GetId());
    EXPECT_EQ(a.pointer.active, geoset);
    // A geoset is held twice by its submodel and a dynaset once. With the fixture's own reference
    // that makes 3 and 2.
    EXPECT_EQ(geoset->GetRefCount(), 3u) << "base and active each hold one";
    EXPECT_EQ(dynaset->GetRefCount(), 2u);
    EXPECT_EQ(a.frustumId, DDI_INVALID_ID);
    EXPECT_EQ(a.modelId, model->GetId());
    EXPECT_EQ(b.submodelIndex, 1u);
    GrMaterialDdiInfo info;
    GrMaterialGetDdiInfo(m_material, &info);
    EXPECT_EQ(a.programId, info.shaderId);
    EXPECT_EQ(GrSubmodelWinGetDrawBucket(a.renderData), info.sortOrder);
    uint32_t lights[2];
    GrSubmodelWinGetAssignedLights(a.renderData, lights);
    EXPECT_EQ(lights[0], 0x0002CC22u);
    Matrix43* transforms;
    EXPECT_EQ(GrModelGetWorldTransforms(model, &transforms), 5u) << "at least the minimum";
    // The minimum enlarges the transform array but not this count, which stays at what the groups
    // use. The spare entries are still set to identity, as entry 4 shows.
    EXPECT_EQ(GrModelGetTransformCount(model), 3u);
    EXPECT_EQ(transforms[4].m[1][1], 1.0f) << "identity";

    // This kind has no operations installed, so creation has to stop on it. The second call leaves
    // out the geometry array altogether.
    GrIdObject* bad = Geometry(DDI_ID_VERTEX_BUFFER);
    GrMaterial* materials[1] = {m_material};
    EXPECT_ASSERTION(GrModelCreate(1, &bad, materials, 0, nullptr, nullptr, 0, nullptr), "Unhandled geometry type!");
    EXPECT_ASSERTION(GrModelCreate(1, nullptr, materials, 0, nullptr, nullptr, 0, nullptr), "geoset");
}

TEST_F(GrModelTest, SubmodelStateOperations) {
    GrModel* model = TwoPartModel();
    const uint8_t colour[4] = {10, 20, 30, 40};
    GrModelSetColor(model, colour);
    // Set after the colour, so 99 takes the place of the 40 given there while the other three
    // bytes stay.
    GrModelSetAlpha(model, 99);
    uint8_t out[4];
    GrSubmodelWinGetColor(model->m_submodel[1].renderData, out);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[2], 30);
    EXPECT_EQ(out[3], 99);

    // Turning the feature on leaves two traces that have to agree: one shader constant in the
    // render data and one bit in the submodel's draw flags.
    GrModelSetFeatureConstant(model, 0);
    uint32_t count;
    const uint32_t* tokens;
    const GrConstantValue* values;
    GrSubmodelWinGetShaderConstants(model->m_submodel[0].renderData, &count, &tokens, &values);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(values[0].v[3], 36.0f);
    EXPECT_TRUE(model->m_submodel[0].drawFlags & 0x4000000);

    const float rows[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    GrModelSetTextureTransform(model, 3, rows);
    // The count is the highest index used plus one: index 3 gives 4, even though 0 to 2 were not
    // set. Index 4 is already out of range.
    EXPECT_EQ(GrSubmodelWinGetTexTransformCount(model->m_submodel[0].renderData), 4u);
    EXPECT_ASSERTION(GrModelSetTextureTransform(model, 4, rows), "texInputIndex < GR_MODEL_MAX_TEXTURE_TRANSFORMS");

    GrModelSetLightFlags(model, 0x5A);
    GrModelSetPassFlags(model, 0x03);
    // Both setters change only their own byte: 0x5A goes into bits 8 to 15 and 0x03 into bits 0 to
    // 7, with the top bit kept.
    EXPECT_EQ(model->m_submodel[1].state, 0x80005A03u);
    // 256 is the first value that no longer fits the eight light bits. Shifted into place it would
    // spill into the next byte of the state.
    EXPECT_ASSERTION(GrModelSetLightFlags(model, 256), "!(bits & ~GrSubmodel::LIGHT_FLAG_MASK)");
    GrModelSetSubmodelVisible(model, 1, false);
    EXPECT_FALSE(GrModelIsSubmodelVisible(model, 1));
    EXPECT_TRUE(GrModelIsSubmodelVisible(model, 0));
    GrModelSetDrawBits(model, 0xF0);
    GrModelClearDrawBits(model, 0x30);
    GrModelAddDrawBits(model, 0x1);
    // Set, clear and add in turn: 0xF0 without 0x30 is 0xC0, and adding 0x1 gives 0xC1.
    EXPECT_EQ(model->m_submodel[0].drawBits, 0xC1u);
    GrModelSetUserValue(model, 7);
    // Follows the call for the whole model, so submodel 0 keeps 7 and only submodel 1 changes to
    // 9.
    GrModelSetSubmodelUserValue(model, 1, 9);
    EXPECT_EQ(model->m_submodel[0].userValueA, 7u);
    EXPECT_EQ(model->m_submodel[1].userValueA, 9u);
    EXPECT_ASSERTION(GrModelSetSubmodelUserValue(model, 2, 1), "submodelIndex < m_submodel.Count()");
    GrModelSetLayer(model, -3);
    EXPECT_EQ(model->GetLayer(), -3);
    // The lower sixteen bits of the index are the slot within the chunk.
    EXPECT_EQ(model->GetSlot(), model->m_index & 0xFFFF);

    // One submodel's transform, lights and light flags leave the other's.
    GrModelSetSubmodelTextureTransform(model, 1, 1, rows);
    // Index 1 alone would need a count of 2, but the 4 reached earlier stays.
    EXPECT_EQ(GrSubmodelWinGetTexTransformCount(model->m_submodel[1].renderData), 4u);
    GrModelSetTextureTransform(model, 0, rows);  // the counts stay as high as they were
    EXPECT_EQ(GrSubmodelWinGetTexTransformCount(model->m_submodel[1].renderData), 4u);
    const uint32_t lights[2] = {0x11, 0x22};
    // Submodel 0 still has the default set below, which shows that the lights are held by each
    // submodel and not by the model.
    GrModelSetSubmodelLights(model, 1, lights);
    uint32_t got[2];
    GrSubmodelWinGetAssignedLights(model->m_submodel[0].renderData, got);
    EXPECT_EQ(got[0], GR_DEFAULT_LIGHT_SET[0]);
    GrSubmodelWinGetAssignedLights(model->m_submodel[1].renderData, got);
    EXPECT_EQ(got[0], 0x11u);
    EXPECT_EQ(got[1], 0x22u);
    GrModelSetSubmodelLightFlags(model, 0, 0x01);
    // Reads the light byte out of the state word. Submodel 1 still has the 0x5A that was given to
    // the whole model.
    EXPECT_EQ((model->m_submodel[0].state >> 8) & 0xFF, 0x01u);
    EXPECT_EQ((model->m_submodel[1].state >> 8) & 0xFF, 0x5Au);
    EXPECT_ASSERTION(GrModelSetSubmodelLights(model, 2, lights), "index < m_submodel.Count()");
}

// The path under test goes from a submodel and a group offset, through the group's slot, to the
// model's world transform.
TEST_F(GrModelTest, GroupReadersGiveEachGroupsWorldTransform) {
    CTestGeometry* a = Geometry();
    // The slots are deliberately out of order, so a reader that used the group's position in place
    // of its slot would return the wrong matrix.
    a->AddGroup({0, 0, 0}, {1, 1, 1}, 2);
    a->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    CTestGeometry* b = Geometry();
    b->AddGroup({0, 0, 0}, {1, 1, 1}, 1);
    GrModel* model = Model({a, b});
    // Each slot moves along an axis of its own and by a distance of its own, so any matrix read
    // below shows which slot it came from.
    Place(model, 0, {1, 0, 0});
    Place(model, 1, {0, 2, 0});
    Place(model, 2, {0, 0, 3});

    const uint32_t* indices;
    uint32_t transformCount;
    Matrix43* transforms;
    // The indices are those of this submodel alone, but the transform count and array belong to
    // the whole model. Index 2 would make no sense against the submodel's two groups.
    ASSERT_EQ(GrModelGetSubmodelGroups(model, 0, &indices, &transformCount, &transforms), 2u);
    EXPECT_EQ(indices[0], 2u);
    EXPECT_EQ(indices[1], 0u);
    EXPECT_EQ(transformCount, 3u);
    Matrix43 m;
    // Submodel 0, group 0 leads to slot 2, hence z = 3. Submodel 1, group 0 leads to slot 1, hence
    // y = 2.
    GrModelGetGroupTransform(model, 0, 0, &m);
    EXPECT_EQ(m.m[2][3], 3.0f);
    GrModelGetGroupTransform(model, 1, 0, &m);
    EXPECT_EQ(m.m[1][3], 2.0f);
    float m44[16];
    // Group 1 of submodel 0 leads to slot 0, hence x = 1. The 4 × 4 form is transposed against
    // Matrix43: the translation is in elements 12 to 14 and element 3 is zero.
    GrModelGetGroupTransform4x4(model, 0, 1, m44);
    EXPECT_EQ(m44[12], 1.0f) << "the translation in the last row";
    EXPECT_EQ(m44[15], 1.0f);
    EXPECT_EQ(m44[3], 0.0f);
    // The offset counts from the submodel's own first group. Submodel 1 has one group, so 1 is out
    // of range although the model has three groups.
    EXPECT_ASSERTION(GrModelGetGroupTransform(model, 1, 1, &m), "groupOffset < ic.count");
    EXPECT_ASSERTION(GrModelGetSubmodelGroups(model, 2, &indices, &transformCount, &transforms),
                     "submodel < blob->counts.submodelCount");

    // The device's bone palette: the same transforms in group order, twelve
    // floats each; a submodel the model lacks has none.
    const float* palette = nullptr;
    ASSERT_EQ(GrModelGetBonePaletteById(model->GetId(), 0, &palette), 2u);
    // Element 11 is row 2, column 3 of the first matrix, the z of slot 2. Twelve floats on,
    // element 3 is the x of slot 0.
    EXPECT_EQ(palette[11], 3.0f);
    EXPECT_EQ(palette[12 + 3], 1.0f);
    EXPECT_EQ(palette[0] * palette[12 + 5], 1.0f) << "rotation rows kept";
    ASSERT_EQ(GrModelGetBonePaletteById(model->GetId(), 1, &palette), 1u);
    EXPECT_EQ(palette[7], 2.0f);
    // Reading by id answers a bad submodel with a count of 0 and a null pointer, where
    // GrModelGetSubmodelGroups asserts.
    EXPECT_EQ(GrModelGetBonePaletteById(model->GetId(), 2, &palette), 0u);
    EXPECT_EQ(palette, nullptr);
}

TEST_F(GrModelTest, SubmodelVerticesComeInWorldSpaceIntoAnArrayThatNeverShrinks) {
    GrModel* model = TwoPartModel();
    Place(model, 1, {0, 0, 9});
    TArray<uint8_t> bytes;
    GrModelGetSubmodelVertices(model, 1, GR_FVF_POSITION, &bytes);
    // A fresh array grows to what is needed, 3 × 12 = 36 bytes.
    ASSERT_EQ(bytes.Count(), 3u * 12) << "three vertices of twelve bytes";
    const float* p = reinterpret_cast<const float*>(bytes.Data());
    // Elements 2 and 8 are the z of the first and last vertex. Both show the transform of slot 1,
    // so the result is in world space.
    EXPECT_EQ(p[2], 9.0f);
    EXPECT_EQ(p[8], 9.0f);
    TArray<uint8_t> larger;
    // More than the 36 bytes needed. The array keeps its 100, so after reuse its count does not
    // tell how many vertices were written.
    larger.SetCount(100);
    GrModelGetSubmodelVertices(model, 0, GR_FVF_POSITION, &larger);
    EXPECT_EQ(larger.Count(), 100u);
    EXPECT_ASSERTION(GrModelGetSubmodelVertices(model, 2, GR_FVF_POSITION, &bytes),
                     "submodel < blob->counts.submodelCount");
}

TEST_F(GrModelTest, ComputeBoundsGoThroughTheModelsCompute) {
    GrModel* model = TwoPartModel();
    const Coord3f lo = {-1, -2, -3}, hi = {5, 6, 7};
    Coord3f outLo = {}, outHi = {};
    // Without a compute there is nowhere to keep the box. The call does nothing, and it has to be
    // made again once a compute is attached.
    GrModelSetComputeBounds(model, &lo, &hi);
    EXPECT_FALSE(GrModelGetComputeBounds(model, &outLo, &outHi)) << "no compute";
    GrCompute* compute = GrComputeCreate([](void*) {}, nullptr, 0);
    GrModelSetCompute(model, compute);
    GrModelSetComputeBounds(model, &lo, &hi);
    ASSERT_TRUE(GrModelGetComputeBounds(model, &outLo, &outHi));
    EXPECT_FLOAT_EQ(outLo.y, -2);
    EXPECT_FLOAT_EQ(outHi.z, 7);
    // Taken off the model first, so that the release below gives up the test's own reference with
    // the model no longer using the compute.
    GrModelSetCompute(model, nullptr);
    compute->Release();
}

TEST_F(GrModelTest, ADynasetsNewBoundsBecomeItsSubmodelsGroupBounds) {
    CTestGeometry* geoset = Geometry();
    geoset->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    CTestGeometry* dynaset = Geometry(DDI_ID_DYNASET);
    dynaset->AddGroup({0, 0, 0}, {1, 1, 1}, 1);
    GrModel* model = Model({geoset, dynaset});
    Place(model, 1, {0, 0, 10});
    ASSERT_NE(dynaset->m_listener, nullptr);
    EXPECT_EQ(dynaset->m_listenerObject, model);
    // The value is the submodel's index. The model needs it to know whose group bounds to replace
    // when the dynaset reports.
    EXPECT_EQ(dynaset->m_listenerValue, 1u);
    // The geoset covers z -1 to 1 and the dynaset, moved by 10, covers 9 to 11. The union
    // therefore ends at 11.
    ExpectBounds(model, {-1, -1, -1}, {1, 1, 11});

    // The dynaset grows in its own frame, then reports a box in world space
    // (where the group transform no longer applies).
    dynaset->m_boxes.clear(), dynaset->m_slots.clear();
    // The half extent in z grows to 3. Placed at z = 10 the box covers 7 to 13, so the union ends
    // at 13.
    dynaset->AddGroup({0, 0, 0}, {1, 1, 3}, 1);
    dynaset->m_listener(dynaset->m_listenerValue, dynaset->m_listenerObject, false);
    ExpectBounds(model, {-1, -1, -1}, {1, 1, 13});
    // The same box with the world-space flag: the placement at z = 10 is left out, the box covers
    // z -3 to 3 and takes in the geoset's.
    dynaset->m_listener(dynaset->m_listenerValue, dynaset->m_listenerObject, true);
    ExpectBounds(model, {-1, -1, -3}, {1, 1, 3});

    // The old dynaset may outlive the model, as it does here in the fixture's list. Had it kept
    // the listener, it could call into a model that is gone.
    GrModelSetSubmodelGeometry(model, 1, Geometry(DDI_ID_DYNASET));
    EXPECT_EQ(dynaset->m_listener, nullptr) << "a replaced dynaset no longer reports to the model";
    EXPECT_ASSERTION(IGrModelSetGroupBounds(model, 2, 0, nullptr, false), "submodelIndex < blob->counts.submodelCount");
}

TEST_F(GrModelTest, AnIdentityTransformReplacesOneWorldTransformAndMarksTheInstances) {
    GrModel* model = TwoPartModel();
    Place(model, 1, {0, 0, 10});
    Matrix43 at[1];
    at[0].SetIdentity();
    GrModelSetInstances(model, 1, at, nullptr);
    // Creating the instances may have set the mark already. Clearing it here means that the 1 read
    // below can only come from the identity call.
    GrModelGetInstanceData(model)->changed = 0;
    IGrModelSetIdentityTransform(model, 1);
    Matrix43* transforms;
    GrModelGetWorldTransforms(model, &transforms);
    EXPECT_EQ(transforms[1].m[2][3], 0.0f);
    EXPECT_EQ(GrModelGetInstanceData(model)->changed, 1u);
    EXPECT_ASSERTION(IGrModelSetIdentityTransform(model, 2), "index < blob->counts.transformCount");
}

TEST_F(GrModelTest, OneMovedTransformChangesOneSubmodel) {
    GrModel* model = TwoPartModel();
    // Reading the bounds first makes everything current, so that the marks checked below come from
    // the one move that follows.
    ExpectBounds(model, {-1, -2, -2}, {12, 2, 2});
    Place(model, 1, {0, 5, 0});
    GrModelComputeBounds(model);
    // One bit for each submodel: 0x2 is submodel 1 alone. Submodel 0 uses slot 0, which did not
    // move, and so is not recomputed.
    EXPECT_EQ(GrModelGetLayout(model).changed[0], 0x2u);
    // Computing and publishing are two steps. The first leaves the marks standing, and the second
    // copies the marked bounds into the submodels and clears them.
    GrModelPublishBounds(model);
    EXPECT_FLOAT_EQ(model->m_submodel[1].worldBound.m_center.y, 5);
    EXPECT_FLOAT_EQ(model->m_submodel[0].worldBound.m_center.y, 0);
    EXPECT_EQ(GrModelGetLayout(model).changed[0], 0u) << "publishing clears the marks";
}

TEST_F(GrModelTest, TheBoundsPassMakesEveryMarkCurrentIncludingMarksMadeDuringIt) {
    GrModel* a = TwoPartModel();
    GrModel* b = TwoPartModel();
    // New models count as marked. One pass settles them, so that the counts below start from zero.
    Frame();
    EXPECT_EQ(GrModelGetDirtyCount(), 0u);

    GrModelMarkBoundsDirty(a);
    GrModelMarkBoundsDirty(a);
    EXPECT_EQ(GrModelGetDirtyCount(), 1u) << "marking twice counts once";

    Place(a, 0, {0, 0, 50});
    GrModelBoundsPassBegin();
    // Model b was current when the pass began, so this mark arrives after the work was laid out.
    // The end of the pass must still pick it up, or b would show its old bounds for a frame.
    Place(b, 0, {0, 0, -50});  // while the pass runs
    GrModelBoundsPassEnd();
    EXPECT_EQ(GrModelGetDirtyCount(), 0u);
    EXPECT_FLOAT_EQ(a->m_submodel[0].worldBound.m_center.z, 50);
    EXPECT_FLOAT_EQ(b->m_submodel[0].worldBound.m_center.z, -50);
}

TEST_F(GrModelTest, DamagedTransformsBecomeIdentity) {
    GrModel* model = TwoPartModel();
    // The log of bad transforms is for the first 8 in a process: counted
    // in a fresh one.
    EXPECT_EXIT(
        {
            CLogCapture log;
            Matrix43 bad[2];
            bad[0].SetIdentity();
            bad[1].SetIdentity();
            bad[1].m[0][3] = 2e6f;
            for (int i = 0; i < 9; ++i)
                GrModelSetTransforms(model, 2, bad);
            size_t lines = 0;
            for (const std::string& line : CLogCapture::Take())
                lines += line.find("Bad transform") != std::string::npos;
            std::_Exit(lines == 8 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    // One bad element is enough to spoil a matrix. It sits on the diagonal here, while the
    // translation is sound.
    Matrix43 nan;
    nan.SetIdentity();
    nan.m[1][1] = std::nanf("");
    // Copied from the bad matrix with the bad element put back to 1, which leaves an identity
    // moved by x = 3.
    Matrix43 moved = nan;
    moved.m[1][1] = 1;
    moved.m[0][3] = 3;
    const Matrix43 both[2] = {moved, nan};
    GrModelSetTransforms(model, 2, both);
    // Slot 0 moves its box to x 2 to 4, and slot 1 falls back to identity and keeps 8 to 12. The
    // good matrix is thus used although its neighbour was replaced. Without the check the NaN
    // would run through to the union.
    ExpectBounds(model, {2, -2, -2}, {12, 2, 2});

    // Instances from map data get the same check.
    const Matrix43 instances[2] = {nan, moved};
    GrModelSetInstances(model, 2, instances, nullptr);
    // Checks all eight raw floats, because a NaN in a single instance would otherwise spread over
    // the whole model's bounds.
    const float* b = GrModelGetWorldBoundsRaw(model);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(std::isfinite(b[i])) << i;
}

TEST_F(GrModelTest, InstancesCoverEveryPlacementAndKeepTheirValuesOnResize) {
    CTestGeometry* g = Geometry();
    g->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    GrModel* model = Model({g});
    Matrix43 at[3];
    for (int i = 0; i < 3; ++i) {
        at[i].SetIdentity();
        at[i].m[0][3] = 10.0f * static_cast<float>(i);
    }
    const uint32_t values[3] = {7, 8, 9};
    GrModelSetInstances(model, 3, at, values);
    // Instances at x = 0, 10 and 20 with a box of ± 1 give -1 to 21.
    ExpectBounds(model, {-1, -1, -1}, {21, 1, 1});
    GrModelInstanceData* data = GrModelGetInstanceData(model);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->capacity, 3u);

    EXPECT_EQ(data->values[2], 9u);

    // 40 instances: two words of instance bits; no values given frees them.
    std::vector<Matrix43> many(40, at[1]);
    // All forty stand at x = 10, and only the last is also moved in y. If the last one were
    // missed, the lower y would read -1 and not -31.
    many[39].m[1][3] = -30;
    GrModelSetInstances(model, 40, many.data(), nullptr);
    // Fetched again because going from 3 to 40 instances needs a larger store, and the earlier
    // pointer may no longer lead to it.
    data = GrModelGetInstanceData(model);
    EXPECT_EQ(data->capacity, 40u);
    EXPECT_EQ(data->values, nullptr);
    const GrModelLayout layout = GrModelGetLayout(model);
    // Forty bits need two words of 32, or 8 bytes, before the next array of the block begins. One
    // word would let the bits of instances 32 to 39 run into the bounds lookup.
    EXPECT_GE(reinterpret_cast<const uint8_t*>(layout.boundsLookup) - reinterpret_cast<const uint8_t*>(data->bits), 8);
    ExpectBounds(model, {9, -31, -1}, {11, 1, 1});
}

TEST_F(GrModelTest, UnionsReadPublishedModelBoundsAndSkipModelsWithoutGeometry) {
    GrModel* a = TwoPartModel();
    // A geometry without groups has no box at all. Taken as a box at the origin it would draw the
    // union towards it.
    GrModel* empty = Model({Geometry()});
    Place(a, 1, {0, 0, 4});
    GrModel* models[2] = {empty, a};
    float u[8];
    // The result is laid out as the centre in 0 to 2, a flag in 3 that is 1 when something was
    // found, and the half extent from 4. For x from -1 to 12 that is 5.5 and 6.5.
    GrBoundUnionModels(2, models, u);
    EXPECT_FLOAT_EQ(u[0], 5.5f);
    EXPECT_FLOAT_EQ(u[2], 2.5f) << "z from -1 to 6";
    EXPECT_FLOAT_EQ(u[3], 1.0f);
    EXPECT_FLOAT_EQ(u[4], 6.5f);
    GrModel* none[1] = {empty};
    // With nothing to unite the result is all zeros, the flag included, so a caller can tell it
    // from a box of no size.
    GrBoundUnionModels(1, none, u);
    for (float f : u)
        EXPECT_EQ(f, 0.0f);
}

TEST_F(GrModelTest, ShaderConstantsStaySortedByToken) {
    // Render data can stand alone, without a model. The test then has to destroy it itself.
    GrSubmodelWin* data = GrSubmodelWinCreate();
    uint8_t colour[4];
    GrSubmodelWinGetColor(data, colour);
    EXPECT_EQ(colour[3], 0xFF);
    EXPECT_EQ(GrSubmodelWinGetConstantCount(data), 0u);
    const float v5[4] = {5}, v1[4] = {1}, v3[4] = {3}, v3b[4] = {33};
    // Added in the order 5, 1, 3 to make the store insert at the end, at the front and in the
    // middle. The second value for 3 replaces the first, so the count stays at 3.
    GrSubmodelWinSetShaderConstant(data, 5, v5);
    GrSubmodelWinSetShaderConstant(data, 1, v1);
    GrSubmodelWinSetShaderConstant(data, 3, v3);
    GrSubmodelWinSetShaderConstant(data, 3, v3b);
    uint32_t count;
    const uint32_t* tokens;
    const GrConstantValue* values;
    GrSubmodelWinGetShaderConstants(data, &count, &tokens, &values);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(tokens[0], 1u);
    EXPECT_EQ(tokens[1], 3u);
    EXPECT_EQ(tokens[2], 5u);
    EXPECT_EQ(values[1].v[0], 33.0f);
    EXPECT_EQ(values[2].v[0], 5.0f);
    // A pair of rows (token and token + 1) beside the others, whether one,
    // both or neither row was there.
    const float p6[4] = {6}, p7[4] = {7}, p4[4] = {4};
    GrSubmodelWinSetShaderConstantPair(data, 6, p6, p7);  // neither: after 5
    GrSubmodelWinSetShaderConstantPair(data, 2, p4, p6);  // the second (3) was there
    GrSubmodelWinSetShaderConstantPair(data, 5, p7, p4);  // both: 5 and 6 replaced
    // Asked for again, since the calls above add constants and may have moved the arrays that the
    // earlier pointers lead to.
    GrSubmodelWinGetShaderConstants(data, &count, &tokens, &values);
    ASSERT_EQ(count, 6u);
    const uint32_t sorted[6] = {1, 2, 3, 5, 6, 7};
    // Follows the three pairs. 6 and 7 are appended after 5; then 2 is put in and 3 becomes 6;
    // then 5 becomes 7 and 6 becomes 4. Token 7 keeps its 7 and token 1 is untouched.
    const float held[6] = {1, 4, 6, 7, 4, 7};
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(tokens[i], sorted[i]) << i;
        EXPECT_EQ(values[i].v[0], held[i]) << i;
    }
    GrSubmodelWinDestroy(data);
    EXPECT_ASSERTION(GrSubmodelWinSetColor(nullptr, colour), "renderData");
    EXPECT_ASSERTION(GrSubmodelSetDrawFlags(nullptr, 1), "submodel");
}

// An animation job sets constants (growing the arrays) while the frame
// queues the submodel: each copy the draw takes is whole and in order.
TEST_F(GrModelTest, AConstantsCopyTakenWhileAJobAddsConstantsIsWhole) {
    // The render data is shared by the two threads without a lock in the test, so any protection
    // has to come from the setter and the copying call.
    GrSubmodelWin* data = GrSubmodelWinCreate();
    constexpr uint32_t TOKENS = 400;
    std::thread job([data] {
        // Counts down from 399 to 0, so each new token belongs at the front and shifts all that
        // are there. The copy thus has the greatest chance to meet an array half moved. Testing
        // before the decrement keeps the unsigned counter from wrapping.
        for (uint32_t token = TOKENS; token-- > 0;) {
            const float value[4] = {static_cast<float>(token)};
            GrSubmodelWinSetShaderConstant(data, token, value);
        }
    });
    TArray<uint32_t> tokens;
    TArray<GrConstantValue> values;
    // Goes on until a copy holds all 400. Copies may be empty at first; they pass the checks and
    // the loop simply tries again.
    for (unsigned count = 0; count < TOKENS;) {
        GrSubmodelWinCopyShaderConstants(data, &tokens, &values);
        ASSERT_EQ(tokens.Count(), values.Count());
        for (unsigned i = 0; i < tokens.Count(); ++i) {
            // After n additions the tokens held are the n highest in rising order. With n = 3 that
            // is 397, 398 and 399, so a missing, doubled or misplaced entry shows at once.
            ASSERT_EQ(tokens[i], TOKENS - tokens.Count() + i);
            ASSERT_EQ(values[i].v[0], static_cast<float>(tokens[i]));
        }
        count = tokens.Count();
    }
    // The job still uses the render data until it ends, so it must be joined before the data is
    // destroyed.
    job.join();
    GrSubmodelWinDestroy(data);
}

namespace {

// Passes through a 90° frustum along +z (near 1, far 100) and one model of
// two submodels placed 50 ahead.
class GrModelGatherTest : public GrModelTest {
protected:
    void SetUp() override {
        GrModelTest::SetUp();
        // Pushes and resets each transform stack, so what the tests load does not reach later
        // ones. TearDown pops the same number.
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        Project(1, 100);
        m_model = TwoPartModel();
        // Each submodel has its own slot, so both have to be moved. The second box then sits at x
        // = 10, z = 50, well inside a frustum that is 50 wide to each side there.
        Place(m_model, 0, {0, 0, 50});
        Place(m_model, 1, {0, 0, 50});
    }
    void TearDown() override {
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPop(t, 1);
        GrModelTest::TearDown();
    }

    static void Project(float nearDist, float farDist) {
        // The half size of the rectangle equals the far distance. That makes 45° to each side and
        // so the frustum of 90°.
        const float rect[4] = {-farDist, -farDist, farDist, farDist};
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, nearDist, farDist);
    }

    // The lists of one pass: sizes by sort order.
    std::vector<unsigned> Gather(uint32_t frame, uint32_t flags = 0) {
        // Fresh lists for each call, so the sizes are those of one pass. Comparing all of them
        // also catches a submodel that turned up in a list where it does not belong.
        GrSortLists lists;
        IGrModelGather(m_model, GrTransGetFrustum(), frame, flags, 0xFF, &lists);
        std::vector<unsigned> sizes;
        for (const auto& list : lists.lists)
            sizes.push_back(list.Count());
        return sizes;
    }

    static std::vector<unsigned> Sizes(std::initializer_list<std::pair<unsigned, unsigned>> at) {
        // Orders that are not named expect zero, so an empty list of pairs means that nothing at
        // all was gathered.
        std::vector<unsigned> sizes(GR_MODEL_SORTS, 0);
        for (const auto& [sort, count] : at)
            sizes[sort] = count;
        return sizes;
    }

    void Bucket(uint32_t submodel, uint32_t bucket) {
        GrSubmodelWinSetDrawBucket(m_model->m_submodel[submodel].renderData, bucket);
    }

    GrModel* m_model = nullptr;
};

}  // namespace

TEST_F(GrModelGatherTest, EachSubmodelIsAddedOncePerFrameNumber) {
    Bucket(0, 1);
    Bucket(1, 1);
    EXPECT_EQ(Gather(1), Sizes({{1, 2}}));
    EXPECT_EQ(Gather(1), Sizes({})) << "the same frame number";
    EXPECT_EQ(Gather(2), Sizes({{1, 2}}));
    const GrSubmodel& sub = m_model->m_submodel[0];
    // The stamp is what suppresses the second gather with the same number. Passing a new number is
    // all it takes to have the submodel added again.
    EXPECT_EQ(sub.frameStamp, 2u);
    EXPECT_EQ(sub.frustumId, GrTransGetFrustum()->GetId());
    // The depth runs from 0 at the near plane to 1 at the far plane and is taken at the front of
    // the bounding sphere. A box of half extent 1 has radius √3, so (50 - 1 - 1.732) / 99 is about
    // 0.477.
    EXPECT_NEAR(sub.sortDepth, (50.0f - 1 - std::sqrt(3.0f)) / 99, 1e-5f);
}

TEST_F(GrModelGatherTest, SortOrdersAndPassFlags) {
    struct Case {
        const char* what;
        uint32_t bucket;
        uint32_t flags;
        uint32_t state;  // ORed into the first submodel's state
        std::vector<unsigned> sizes;
    } cases[] = {
        {"order 10 goes to lists 11 and 12", 10, 0, 0, Sizes({{11, 1}, {12, 1}})},
        {"forced to 12", 14, GR_RENDER_FORCE_SORT_12, 0, Sizes({{12, 1}})},
        {"opaque only", 4, GR_RENDER_OPAQUE_ONLY, 0, Sizes({})},
        {"lit opaque skips 3", 3, GR_RENDER_LIT_OPAQUE, 0, Sizes({})},
        {"no late sorts", 7, GR_RENDER_NO_LATE_SORTS, 0, Sizes({})},
        {"no early sorts", 5, GR_RENDER_NO_EARLY_SORTS, 0, Sizes({})},
        {"bit 8 excluded", 2, GR_RENDER_WITHOUT_BIT8, 0x100, Sizes({})},
        {"bit 8 required", 2, GR_RENDER_WITH_BIT8, 0x100, Sizes({{2, 1}})},
        {"bit 8 free when both", 2, GR_RENDER_WITH_BIT8 | GR_RENDER_WITHOUT_BIT8, 0, Sizes({{2, 1}})},
    };
    uint32_t frame = 10;
    // With the second submodel hidden, the sizes below speak of submodel 0 alone. An order that
    // goes to two lists would otherwise be hard to tell from two submodels.
    GrModelSetSubmodelVisible(m_model, 1, false);
    for (const Case& c : cases) {
        GrSubmodel& sub = m_model->m_submodel[0];
        // Bits are ORed into the live state, so the old word is put back after each case to keep
        // bit 8 from reaching the next one.
        const uint32_t saved = sub.state;
        sub.state |= c.state;
        Bucket(0, c.bucket);
        // Every gather needs a number not used before. With a repeated one the submodel would be
        // skipped as already added, and the cases that expect nothing would pass for the wrong
        // reason.
        EXPECT_EQ(Gather(++frame, c.flags), c.sizes) << c.what;
        sub.state = saved;
    }
    // The fixed light set draws in 12.
    const uint32_t fixed[2] = {0x61370654, 0x0051C590};
    GrModelSetLights(m_model, fixed);
    Bucket(0, 3);
    EXPECT_EQ(Gather(++frame), Sizes({{12, 1}}));
    // The same submodel with the same lights is left out altogether by the lit opaque pass, not
    // moved to another list.
    EXPECT_EQ(Gather(++frame, GR_RENDER_LIT_OPAQUE), Sizes({}));
}

TEST_F(GrModelGatherTest, CullingDepthOnlyAndBadFrustums) {
    Bucket(0, 1);
    Bucket(1, 1);
    // Only submodel 0 moves behind the eye, so culling leaves exactly one.
    Place(m_model, 0, {0, 0, -50});  // behind the eye
    EXPECT_EQ(Gather(1), Sizes({{1, 1}}));
    EXPECT_EQ(Gather(2, GR_RENDER_DEPTH_ONLY), Sizes({{1, 2}})) << "no culling";
    // A draw flag of the submodel itself turns culling off for it, even in an ordinary pass.
    m_model->m_submodel[0].drawFlags |= 0x8000000;
    EXPECT_EQ(Gather(3), Sizes({{1, 2}})) << "never culled";

    CLogCapture log;
    // Near and far are equal, so the depth range is 0, and the sort depth would have to be divided
    // by it.
    Project(1, 1);
    EXPECT_EQ(Gather(4), Sizes({}));
    // The other end of the check: a range of a million is refused too. Both cases gather nothing
    // and write a line to the log.
    Project(0, 1e6f);
    EXPECT_EQ(Gather(5), Sizes({}));
    bool zero = false, tooDeep = false;
    for (const std::string& line : CLogCapture::Take()) {
        zero |= line.find("Invalid frustum length 0.000000") != std::string::npos;
        tooDeep |= line.find("Invalid frustum length 1000000.000000") != std::string::npos;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(tooDeep);
}

TEST_F(GrModelGatherTest, GeosetsWithoutIndicesAndModelsAwaitingMaterialsAreLeftOut) {
    Bucket(0, 1);
    Bucket(1, 1);
    // The model's two geometries are the last ones made, so the one before last is that of
    // submodel 0.
    m_geometries[m_geometries.size() - 2]->m_indices = 0;
    EXPECT_EQ(Gather(1), Sizes({{1, 1}}));
    // Set by hand here in place of a real load. The flag holds back the whole model, even a
    // submodel that could be drawn.
    m_model->m_flags |= GR_MODEL_FLAG_MATERIALS_PENDING;
    EXPECT_EQ(Gather(2), Sizes({}));
    m_model->m_flags &= ~GR_MODEL_FLAG_MATERIALS_PENDING;

    // A reference is a pair: the model's id and the submodel's index. The address checked below
    // shows that the list holds the model's own submodel and not a copy.
    const uint32_t ref[2] = {m_model->GetId(), 1};
    GrSortLists lists;
    IGrModelGatherById(ref, GrTransGetFrustum(), 3, 0, &lists);
    EXPECT_EQ(lists.lists[1].Count(), 1u);
    EXPECT_EQ(lists.lists[1][0], &m_model->m_submodel[1]);
    EXPECT_ASSERTION(IGrModelGather(m_model, nullptr, 4, 0, 0xFF, &lists), "m_frustum");
}

TEST_F(GrModelTest, PicksNameTheNearestSubmodelAndInstance) {
    // Both boxes lie on the ray, the first covering z 9 to 11 and the second 19 to 21, so the
    // order in which they are tried must not decide the result.
    CTestGeometry* near = Geometry();
    near->AddGroup({0, 0, 10}, {1, 1, 1}, 0);
    CTestGeometry* far = Geometry();
    far->AddGroup({0, 0, 20}, {1, 1, 1}, 0);
    GrModel* model = Model({near, far});
    const Coord3f origin = {0, 0, 0}, dir = {0, 0, 1};
    uint32_t submodel = 99;
    int32_t instance = 99;
    // A limit of 0 leaves no room for a hit. The call returns false and must not write to the
    // outputs, which is why they were set to 99.
    float distance = 0;
    EXPECT_FALSE(GrModelPickPerspective(model, &origin, &dir, 0, &distance, &submodel, &instance, 0));
    EXPECT_EQ(submodel, 99u) << "untouched";
    distance = 1000;
    // The far submodel is tried first; the near one still wins.
    EXPECT_TRUE(GrModelPickPerspective(model, &origin, &dir, 0, &distance, &submodel, &instance, 0));
    EXPECT_EQ(submodel, 0u);
    // Minus one says that the model has no instances. Otherwise it is the index of the instance
    // that was hit.
    EXPECT_EQ(instance, -1);
    EXPECT_FLOAT_EQ(distance, 9);
    GrModelSetSubmodelVisible(model, 0, false);
    // The distance is set back before each pick, because the last hit is still in it and would
    // limit the next one to anything nearer than 9.
    distance = 1000;
    EXPECT_TRUE(GrModelPickOrthographic(model, &origin, &dir, 0, &distance, &submodel, &instance, 0));
    EXPECT_EQ(submodel, 1u) << "hidden submodels are never picked";

    // Instances along x: a ray at x = 10 meets the second.
    GrModelSetSubmodelVisible(model, 0, true);
    Matrix43 at[3];
    for (int i = 0; i < 3; ++i) {
        at[i].SetIdentity();
        at[i].m[0][3] = 10.0f * static_cast<float>(i);
    }
    GrModelSetInstances(model, 3, at, nullptr);
    const Coord3f shifted = {10, 0, 0};
    distance = 1000;
    EXPECT_TRUE(GrModelPickPerspective(model, &shifted, &dir, 0, &distance, &submodel, &instance, 0));
    EXPECT_EQ(submodel, 0u);
    // The instances stand at x = 0, 10 and 20. The ray at x = 10 misses the boxes of the first and
    // third, which reach only 1 to each side.
    EXPECT_EQ(instance, 1);

    GrScene* scene = GrSceneCreate();
    distance = 1000;
    // The scene has no models yet, so the limit must come back unchanged.
    EXPECT_FALSE(GrSceneIntersectModels(scene, &shifted, &dir, 0, &distance, 0));
    EXPECT_EQ(distance, 1000.0f);
    GrSceneAddModel(scene, model);
    EXPECT_TRUE(GrSceneIntersectModels(scene, &shifted, &dir, 0, &distance, 0));
    EXPECT_FLOAT_EQ(distance, 9);
    scene->Release();

    // Distances are measured in lengths of the direction, so a vector of length 2 would halve
    // them. It is refused rather than normalised.
    const Coord3f longDir = {0, 0, 2};
    EXPECT_ASSERTION(GrModelPickPerspective(model, &origin, &longDir, 0, &distance, nullptr, nullptr, 0),
                     "Invalid unit vector");
}

TEST_F(GrModelTest, MaterialsThatAreNotReadyWaitAndReplacementsSwapTogether) {
    GrModelSetMaterialOps({&LoadingAware, nullptr});
    GrMaterial* b = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    GrMaterial* c = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    GrMaterial* d = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    ASSERT_NE(b, c);
    s_loading = {b};
    CTestGeometry* g = Geometry();
    g->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    // One geometry may serve several submodels. Only the materials differ here, and the model
    // waits as long as one of them is loading.
    GrIdObject* geometries[2] = {g, g};
    GrMaterial* materials[2] = {m_material, b};
    GrModel* model = GrModelCreate(2, geometries, materials, 0, nullptr, nullptr, GR_MODEL_CREATE_MATERIALS_LOADING,
                                   nullptr);
    m_models.push_back(model);
    EXPECT_FALSE(GrModelIsReady(model));
    GrModelUpdatePendingMaterials();
    EXPECT_TRUE(model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING) << "b still loads";
    s_loading.clear();
    GrModelUpdatePendingMaterials();
    EXPECT_FALSE(model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING);
    EXPECT_TRUE(GrModelIsReady(model));

    // Replacements wait until every one of the model's is ready.
    s_loading = {c, d};
    // Taken before c is handed to the model, to show that a replacement which never gets applied
    // leaves no reference behind.
    const uint32_t cRefs = c->GetRefCount();
    GrModelSetSubmodelMaterialAt(model, 0, c, false);
    // A second replacement for the same submodel takes the place of the first, so d waits and c is
    // dropped.
    GrModelSetSubmodelMaterialAt(model, 0, d, false);
    EXPECT_EQ(c->GetRefCount(), cRefs) << "the first waiting material is let go";
    GrModelSetSubmodelMaterialAt(model, 1, c, false);
    EXPECT_EQ(model->m_submodel[0].pendingMaterial, d);
    // Now d is ready but c, waiting for submodel 1, is not. Applying d alone would show the model
    // half changed.
    s_loading = {c};
    GrModelUpdatePendingReplacements();
    EXPECT_EQ(model->m_submodel[0].material, m_material) << "d alone is not enough";
    s_loading.clear();
    GrModelUpdatePendingReplacements();
    EXPECT_EQ(model->m_submodel[0].material, d);
    EXPECT_EQ(model->m_submodel[1].material, c);
    EXPECT_FALSE(model->m_flags & GR_MODEL_FLAG_REPLACEMENTS_PENDING);
    GrMaterial* got = GrModelGetSubmodelMaterial(model, 1);
    EXPECT_EQ(got, c);
    // The getter adds a reference for its caller, which has to give it back.
    got->Release();
    GrModelSetSubmodelMaterialAt(model, 1, b, true);
    EXPECT_EQ(model->m_submodel[1].material, b) << "forced at once";
    for (GrMaterial* material : {b, c, d})
        material->Release();
    // The operations are global to the process, so they are put back before the next test creates
    // its materials.
    GrModelSetMaterialOps({nullptr, nullptr});
}

// Setting the material a submodel already draws with keeps it as it is, unless
// what the material reads as changed since it was applied (a shader or
// texture set that finished meanwhile) or it is no longer ready.
TEST_F(GrModelTest, SettingTheSameMaterialAgainAppliesOnlyWhatChanged) {
    // Programs are the device ids of real materials.
    GrMaterial* other = GrMaterialCreateBuiltin(Texture(4, 4), 1, 0);  // the image variant
    GrMaterialDdiInfo ddi[2];
    GrMaterialGetDdiInfo(m_material, &ddi[0]);
    GrMaterialGetDdiInfo(other, &ddi[1]);
    // The change of program can only be seen if the two materials differ in it.
    ASSERT_NE(ddi[0].shaderId, ddi[1].shaderId);
    GrModelSetMaterialOps({&LoadingAware, &TestInfo});
    s_info = {ddi[0].shaderId, 0x10, 3, 4, 0, 2};
    GrModel* model = TwoPartModel();
    GrSubmodel& sub = model->m_submodel[0];
    ASSERT_EQ(sub.programId, ddi[0].shaderId);
    // Taken after the model has its own references. Setting the same material any number of times
    // must bring the count back to this.
    const uint32_t refs = m_material->GetRefCount();
    // The middle round forces the change and the others do not. Neither way may take a reference
    // or leave a replacement waiting.
    for (int i = 0; i < 3; ++i)
        GrModelSetSubmodelMaterialAt(model, 0, m_material, i == 1);
    EXPECT_EQ(m_material->GetRefCount(), refs);
    EXPECT_FALSE(model->m_flags & GR_MODEL_FLAG_REPLACEMENTS_PENDING);

    struct Change {
        const char* what;
        std::function<void(GrModelMaterialInfo*)> change;
    };
    const Change changes[] = {
        {"program", [&](GrModelMaterialInfo* i) { i->programId = ddi[1].shaderId; }},
        {"material flags", [](GrModelMaterialInfo* i) { i->materialFlags = 0x20; }},
        {"texture set", [](GrModelMaterialInfo* i) { i->value1 = 5; }},
        {"shader flags", [](GrModelMaterialInfo* i) { i->value2 = 6; }},
        {"draw flags", [](GrModelMaterialInfo* i) { i->drawFlags = 1; }},
        {"draw bucket", [](GrModelMaterialInfo* i) { i->drawBucket = 9; }},
    };
    // The changes add up, since s_info is not reset between them. Each round brings one new
    // difference, and the checks compare all fields, so the earlier ones must still hold.
    for (const Change& c : changes) {
        c.change(&s_info);
        GrModelSetSubmodelMaterialAt(model, 0, m_material, false);
        EXPECT_EQ(sub.programId, s_info.programId) << c.what;
        EXPECT_EQ(GrSubmodelWinGetMaterialFlags(sub.renderData), s_info.materialFlags) << c.what;
        EXPECT_EQ(sub.materialValue1, s_info.value1) << c.what;
        EXPECT_EQ(sub.materialValue2, s_info.value2) << c.what;
        EXPECT_EQ(GrSubmodelGetDrawFlags(&sub), s_info.drawFlags) << c.what;
        EXPECT_EQ(GrSubmodelWinGetDrawBucket(sub.renderData), s_info.drawBucket) << c.what;
    }
    EXPECT_EQ(m_material->GetRefCount(), refs);

    // Not ready any more: it waits as its own replacement, as any other would.
    s_loading = {m_material};
    // Goes back to the first program, so that the wait below has something to apply and its end
    // can be seen in the program id.
    s_info.programId = ddi[0].shaderId;
    GrModelSetSubmodelMaterialAt(model, 0, m_material, false);
    EXPECT_EQ(sub.pendingMaterial, m_material);
    s_loading.clear();
    GrModelUpdatePendingReplacements();
    EXPECT_EQ(sub.pendingMaterial, nullptr);
    EXPECT_EQ(sub.programId, ddi[0].shaderId);
    // The waiting place held a reference of its own while the material was pending. It has to be
    // given up when the replacement is applied.
    EXPECT_EQ(m_material->GetRefCount(), refs);
    GrModelSetMaterialOps({nullptr, nullptr});
    other->Release();
}

// A submodel whose material finishes loading keeps what was set on it
// meanwhile: its layer (layers 1 and 5 never occlude), its visibility and
// its assigned lights.
TEST_F(GrModelTest, AFinishedPendingSubmodelKeepsItsLayerVisibilityAndLights) {
    GrModelSetMaterialOps({&LoadingAware, nullptr});
    GrMaterial* loading = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    s_loading = {loading};
    CTestGeometry* g = Geometry();
    g->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    GrIdObject* geometries[2] = {g, g};
    GrMaterial* materials[2] = {loading, loading};
    GrModel* model = GrModelCreate(2, geometries, materials, 0, nullptr, nullptr, GR_MODEL_CREATE_MATERIALS_LOADING,
                                   nullptr);
    m_models.push_back(model);
    // Everything from here until the load ends is set on submodels that are still waiting.
    // Finishing them must not put the creation defaults back over it.
    GrModelSetLayer(model, 5);
    GrModelSetSubmodelVisible(model, 1, false);
    const uint32_t lights[2] = {0x1234, 0x5678};
    GrSubmodelWinSetAssignedLights(model->m_submodel[0].renderData, lights);
    s_loading.clear();
    GrModelUpdatePendingMaterials();
    ASSERT_FALSE(model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING);
    for (uint32_t i = 0; i < 2; ++i) {
        const GrSubmodel& sub = model->m_submodel[i];
        ASSERT_NE(sub.occlusion, nullptr);
        EXPECT_FALSE(sub.occlusion->flags & GrOcclusionObject::FLAG_OCCLUDER) << "layer 5, submodel " << i;
        // Submodel 1 was hidden while it waited. Its occlusion object and its state word both have
        // to say so, as they are kept separately.
        EXPECT_EQ((sub.occlusion->flags & GrOcclusionObject::FLAG_VISIBLE) != 0, i == 0) << "submodel " << i;
        EXPECT_EQ((sub.state & GrSubmodel::STATE_VISIBLE) != 0, i == 0) << "submodel " << i;
    }
    uint32_t kept[2];
    GrSubmodelWinGetAssignedLights(model->m_submodel[0].renderData, kept);
    EXPECT_EQ(kept[0], lights[0]);
    EXPECT_EQ(kept[1], lights[1]);
    loading->Release();
    GrModelSetMaterialOps({nullptr, nullptr});
}

TEST_F(GrModelTest, NewGeometryReLaysOutTheModel) {
    GrModel* model = TwoPartModel();
    CTestGeometry* wide = Geometry();
    wide->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    // Slot 2 is new to the model, whose slots were 0 and 1. The transform array has to grow, and
    // the entry for slot 2 has to start as identity.
    wide->AddGroup({0, 30, 0}, {1, 1, 1}, 2);
    GrModelSetSubmodelGeometry(model, 0, wide);
    // Two groups of the new geometry and one of the submodel that stays.
    EXPECT_EQ(GrModelGetBlob(model).groupCount, 3u);
    EXPECT_EQ(GrModelGetTransformCount(model), 3u);
    // The new group at y = 30 raises the top to 31. The lower y and the far x still come from the
    // second submodel, whose transform must survive the new layout.
    ExpectBounds(model, {-1, -2, -2}, {12, 31, 2});
    EXPECT_EQ(model->m_submodel[0].pointer.active, wide);
    EXPECT_EQ(model->m_submodel[0].geometryId, wide->GetId());
}

TEST_F(GrModelTest, OcclusionResultsOlderThanThreeSecondsReadZeroAcrossTheClocksCycle) {
    GrModel* model = TwoPartModel();
    Mark("query");
    GrModelCreateOcclusionQuery(model, 1, 7);
    EXPECT_EQ(Count("CreateQuery"), 1u);
    // A submodel has at most one query, so a second request is refused while the first is there.
    EXPECT_ASSERTION(GrModelCreateOcclusionQuery(model, 1, 7), "submodel.occlusionQuery == NULL");
    EXPECT_EQ(GrModelGetOcclusionQueryResult(model, 1), -1) << "nothing delivered yet";

    // A cycle starting at a whole multiple of 8 hours; the device delivers.
    const FileTime cycleStart = 288000000000ull * 500000;
    // Ten seconds into a cycle. At ten million ticks a second the cycle of 288000000000 ticks is
    // 28800 seconds, and the query times count seconds within it.
    CFakeClock clock(0, cycleStart + 10 * TIME_TICKS_PER_SECOND);
    int32_t id;
    int32_t* result;
    float* time;
    // Hands out the places the device writes to. The test writes there in its stead: a result of
    // 42, delivered at second 9.
    IGrOcclusionQueryGetTargets(model->m_submodel[1].occlusionQuery, &id, &result, &time);
    EXPECT_NE(id, -1);
    *result = 42;
    *time = GrOcclusionQueryNow() - 1;
    EXPECT_EQ(GrModelGetOcclusionQueryResult(model, 1), 42);
    // Now at 13.5 seconds, which makes the result 4.5 seconds old.
    CFakeClock::SetFileTime(cycleStart + 13 * TIME_TICKS_PER_SECOND + TIME_TICKS_PER_SECOND / 2);
    EXPECT_EQ(GrModelGetOcclusionQueryResult(model, 1), 0);
    // The clock goes back to where 42 was still fresh. The answer remains 0, so the stale read
    // overwrote the stored result and did not merely hide it.
    CFakeClock::SetFileTime(cycleStart + 10 * TIME_TICKS_PER_SECOND);
    EXPECT_EQ(GrModelGetOcclusionQueryResult(model, 1), 0) << "stays 0 until the next delivery";

    // Delivered a second before the wrap, read 5 seconds later: stale.
    *result = 42;
    *time = 28799;
    // Delivered at 28799 and read at second 4 of the next cycle. The plain difference is -28795;
    // with a cycle of 28800 added it is 5, which is over the limit.
    CFakeClock::SetFileTime(cycleStart + 288000000000ull + 4 * TIME_TICKS_PER_SECOND);
    EXPECT_EQ(GrModelGetOcclusionQueryResult(model, 1), 0);
    *result = 42;
    // Only the result was written again, so the delivery time is still 28799. Read at second 1 it
    // is 2 seconds old and counts.
    CFakeClock::SetFileTime(cycleStart + 288000000000ull + 1 * TIME_TICKS_PER_SECOND);
    EXPECT_EQ(GrModelGetOcclusionQueryResult(model, 1), 42) << "2 seconds across the wrap";
}

TEST_F(GrModelTest, OcclusionObjectsFollowPassFlagsLayersVisibilityAndTheScene) {
    GrModel* model = TwoPartModel();
    Place(model, 0, {0, 0, -5});
    const GrSubmodel& sub = model->m_submodel[0];
    ASSERT_NE(sub.occlusion, nullptr);
    // The object leads back to its submodel through this address. The reflection's adds 2 to it,
    // which fits in the low bits that alignment leaves free and tells the two apart.
    EXPECT_EQ(sub.occlusion->user, reinterpret_cast<uintptr_t>(&sub));
    EXPECT_EQ(sub.occlusion->flags, GrOcclusionObject::FLAG_VISIBLE | GrOcclusionObject::FLAG_OCCLUDER)
        << "draw bucket 2 occludes";
    EXPECT_EQ(sub.reflection, nullptr);

    // The reflection object comes and goes with the pass flags: none exists before this call, 0x01
    // makes one, and 0x00 further down removes it.
    GrModelSetPassFlags(model, 0x01);
    ASSERT_NE(sub.reflection, nullptr);
    EXPECT_EQ(sub.reflection->user, reinterpret_cast<uintptr_t>(&sub) + 2);
    EXPECT_EQ(sub.reflection->parameter, 1u);
    GrModelUpdateBounds(model);
    EXPECT_TRUE(sub.reflection->flags & GrOcclusionObject::FLAG_VISIBLE) << "below z = 0";
    // The box now covers z 4 to 6. Its mirror image covers -6 to -4, so the reflected minimum is
    // -6 while the plain maximum is 6.
    Place(model, 0, {0, 0, 5});
    GrModelUpdateBounds(model);
    EXPECT_FALSE(sub.reflection->flags & GrOcclusionObject::FLAG_VISIBLE);
    EXPECT_FLOAT_EQ(sub.reflection->min[2], -6) << "mirrored in z";
    EXPECT_FLOAT_EQ(sub.occlusion->max[2], 6);

    GrModelSetSubmodelVisible(model, 0, false);
    EXPECT_FALSE(sub.occlusion->flags & GrOcclusionObject::FLAG_VISIBLE);
    // Visibility and occluding are separate flags. The layer takes away only the second, and does
    // so on both objects.
    GrModelSetLayer(model, 5);
    EXPECT_FALSE(sub.occlusion->flags & GrOcclusionObject::FLAG_OCCLUDER);
    EXPECT_FALSE(sub.reflection->flags & GrOcclusionObject::FLAG_OCCLUDER);
    GrModelSetPassFlags(model, 0x00);
    EXPECT_EQ(sub.reflection, nullptr);

    GrScene* scene = GrSceneCreate();
    // Area 0 is the scene's first. The occlusion object moves into that cell together with the
    // model.
    GrModelSetScene(model, scene, 0);
    EXPECT_EQ(sub.occlusion->cell, scene->m_areas[0]);
    TArray<GrModel*> listed;
    GrSceneCollectModels(scene, &listed);
    ASSERT_EQ(listed.Count(), 1u);
    GrModelSetScene(model, nullptr, 0);
    EXPECT_EQ(sub.occlusion->cell, nullptr);
    // Emptied first, so that the count below is that of the second collection alone.
    listed.SetCount(0);
    GrSceneCollectModels(scene, &listed);
    EXPECT_EQ(listed.Count(), 0u);
    scene->Release();
}

namespace {

// A recording stand-in of the texture streaming: the ids of each material,
// whether it is busy, and what it was handed last.
struct FakeStreaming {
    // The streaming operations are plain functions without an object, so their state has to be
    // static. The fixture resets the ids and the busy flag in SetUp.
    static inline std::map<GrMaterial*, std::vector<uint32_t>> ids;
    static inline bool busy = false;
    static inline std::vector<uint32_t> submittedIds;
    static inline std::vector<float> submittedDistances;

    static bool Enabled() { return true; }
    static bool Busy() { return busy; }
    static void Prepare() {}
    static void Submit(uint32_t count, const uint32_t* in, const float* distances) {
        // Copied, so that tests can look at the last submission after the call has returned,
        // whatever becomes of the caller's arrays.
        submittedIds.assign(in, in + count);
        submittedDistances.assign(distances, distances + count);
    }
    static uint32_t Collect(uint32_t count, GrMaterial* const* materials, uint32_t* out, uint32_t capacity) {
        // Each id is taken once, in the order first met. A material without an entry in the map
        // adds none.
        std::vector<uint32_t> found;
        for (uint32_t m = 0; m < count; ++m)
            for (uint32_t id : ids[materials[m]])
                if (std::find(found.begin(), found.end(), id) == found.end())
                    found.push_back(id);
        // Writes no more than fits but returns the full number below. The caller can thus see that
        // ids were left out and how many there were.
        for (uint32_t i = 0; i < found.size() && i < capacity; ++i)
            out[i] = found[i];
        return static_cast<uint32_t>(found.size());
    }
};

class GrModelTexLodTest : public GrModelTest {
protected:
    void SetUp() override {
        GrModelTest::SetUp();
        GrModelSetTexLodOps({&FakeStreaming::Enabled, &FakeStreaming::Busy, &FakeStreaming::Prepare,
                             &FakeStreaming::Submit, &FakeStreaming::Collect});
        FakeStreaming::busy = false;
        FakeStreaming::ids.clear();
        m_one = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
        m_two = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
        // The counts matter: m_material and m_two have two ids each and m_one has one. Exchanging
        // the first two keeps a range's size, and going from m_one to m_two makes it grow.
        FakeStreaming::ids[m_material] = {1, 2};
        FakeStreaming::ids[m_one] = {7};
        FakeStreaming::ids[m_two] = {8, 9};
        m_box = Geometry();
        m_box->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    }
    void TearDown() override {
        // The models go while the recording functions are still installed, and the list is emptied
        // so that the base fixture does not release them again.
        for (GrModel* model : m_models)
            model->Release();
        m_models.clear();
        m_one->Release();
        m_two->Release();
        // Plain functions that do nothing take the place of the recording ones, so later tests see
        // a streaming that is switched off.
        GrModelSetTexLodOps({&Off, &Off, &Nothing, &NoSubmit, &NoIds});
        GrModelTest::TearDown();
    }

    GrModel* With(GrMaterial* material) {
        GrIdObject* g = m_box;
        GrModel* model = GrModelCreate(1, &g, &material, 0, nullptr, nullptr, 0, nullptr);
        m_models.push_back(model);
        return model;
    }

    // Hides the base fixture's Frame and adds the texture step after the bounds pass, since the
    // distances are measured from current bounds. The viewpoint is the origin.
    static void Frame() {
        const Coord3f view = {0, 0, 0};
        GrModelBoundsPassBegin();
        GrModelBoundsPassEnd();
        GrModelUpdateTextureLod(&view);
    }

    static bool Off() { return false; }
    static void Nothing() {}
    static void NoSubmit(uint32_t, const uint32_t*, const float*) {}
    static uint32_t NoIds(uint32_t, GrMaterial* const*, uint32_t*, uint32_t) { return 0; }

    GrMaterial* m_one = nullptr;
    GrMaterial* m_two = nullptr;
    CTestGeometry* m_box = nullptr;
};

}  // namespace

TEST_F(GrModelTexLodTest, RangesAreRewrittenInPlaceAndFreedOnlyWhenTheStreamingIsIdle) {
    GrModel* a = With(m_material);
    GrModel* b = With(m_one);
    Place(b, 0, {0, 0, 10});
    Frame();
    EXPECT_EQ(FakeStreaming::submittedIds, (std::vector<uint32_t>{1, 2, 7}));
    // Measured to the surface of the bounding sphere: 10 less the radius √3 of a box of half
    // extent 1, about 8.27. For the model around the viewpoint the same sum is negative.
    EXPECT_FLOAT_EQ(FakeStreaming::submittedDistances[2], 10 - std::sqrt(3.0f));
    EXPECT_LT(FakeStreaming::submittedDistances[0], 0) << "inside its own bounds";

    // The same number of ids: the range is rewritten where it is.
    GrModelSetSubmodelMaterialAt(a, 0, m_two, false);
    // The new material has two ids like the old one, so the range keeps its place and size and
    // only its contents change.
    EXPECT_EQ(a->m_texLodOffset, 0u);
    EXPECT_EQ(IGrModelTexLod().changedChunks[0], 0u) << "the chunk is not marked";
    Frame();
    EXPECT_EQ(FakeStreaming::submittedIds, (std::vector<uint32_t>{8, 9, 7}));

    // While busy, a released model's ids stay until the next flush.
    FakeStreaming::busy = true;
    a->Release();
    // Taken out of the list because the reference was given up above.
    m_models.erase(m_models.begin());
    Frame();
    // The streaming may still be working with the ids it was given, so the range must not be freed
    // under it.
    EXPECT_EQ(IGrModelTexLod().ids[0], 8u);
    FakeStreaming::busy = false;
    Frame();
    EXPECT_EQ(FakeStreaming::submittedIds[0], 0xFFFFFFFFu) << "freed, not yet compacted";
    // The freed entries are overwritten with an invalid id but stay in the array, so the range of
    // the other model keeps its offset.
    EXPECT_EQ(FakeStreaming::submittedIds.size(), 3u);
}

TEST_F(GrModelTexLodTest, FragmentedRangesAreCompactedInChunkAndSlotOrder) {
    // Six more than one chunk holds, so that compaction has to carry its offsets over from one
    // chunk to the next.
    for (int i = 0; i < 1030; ++i)
        With(m_one);
    ASSERT_EQ(GrModelGetChunkCount(), 2u);
    // Every second model among the first 120, sixty in all. Each leaves a gap of one id where it
    // was, which is what breaks up the chunk.
    for (int i = 0; i < 120; i += 2)
        GrModelSetSubmodelMaterialAt(m_models[i], 0, m_two, false);  // 2 ids: moved to the end
    Frame();  // counts the breaks of chunk 0
    EXPECT_GT(IGrModelTexLod().fragmentation, 40u);
    Frame();  // compacts
    uint32_t expected = 0;
    // The models were created in chunk and slot order, so each must start where the one before it
    // ends. With 1030 models and sixty of them holding two ids, the total is 1090.
    for (GrModel* model : m_models) {
        EXPECT_EQ(model->m_texLodOffset, expected);
        expected += model->m_texLodCount;
    }
    EXPECT_EQ(FakeStreaming::submittedIds.size(), expected);
}

TEST_F(GrModelTexLodTest, AModelKeepsAtMostAHundredIds) {
    std::vector<uint32_t> many(150);
    for (uint32_t i = 0; i < many.size(); ++i)
        many[i] = 100 + i;
    FakeStreaming::ids[m_two] = many;
    // Opened before the model is made, because the message is written during creation.
    CLogCapture log;
    GrModel* model = With(m_two);
    // The limit cuts the range, while the log names the full 150.
    EXPECT_EQ(model->m_texLodCount, 100u);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("150 texture LOD ids") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(GrModelTest, DeviceAccessByIdInstanceArraysAndGlobalConstants) {
    GrModel* model = TwoPartModel();
    GrModelSetDebugToken(model, 0x1234, 1);
    EXPECT_EQ(GrModelGetDebugTokenById(model->GetId()), 0x1234u);
    // Lock and unlock come as a pair; the test only shows that both find the model by its id.
    GrModelLockById(model->GetId());
    GrModelUnlockById(model->GetId());

    uint32_t capacity, active, *values, *bits;
    Matrix43* transforms;
    // Without instances the call still succeeds and reports no room and no arrays, so callers have
    // to test the capacity or the pointer.
    GrModelGetInstanceArrays(model, &capacity, &transforms, &values, &active, &bits);
    EXPECT_EQ(capacity, 0u);
    EXPECT_EQ(transforms, nullptr);
    Matrix43 at[2];
    at[0].SetIdentity();
    at[1].SetIdentity();
    at[1].m[2][3] = 8;
    GrModelSetInstances(model, 2, at, nullptr);
    GrModelInstanceData* data = GrModelEditInstances(model);
    ASSERT_NE(data, nullptr);
    data->transforms[0].m[2][3] = -8;
    // The model counts once, however many of the calls above marked it.
    EXPECT_EQ(GrModelGetDirtyCount(), 1u);
    float* packed;
    uint32_t count;
    EXPECT_EQ(GrTransGetInstanceMatrices(model->GetId(), &count, &packed), 2u);
    // Twelve floats an instance, so element 11 is the z of the first and 12 + 11 that of the
    // second. The -8 was written straight into the instance data and must show here.
    EXPECT_EQ(packed[11], -8.0f);
    EXPECT_EQ(packed[12 + 11], 8.0f);

    const float value[4] = {1, 2, 3, 4};
    float out[4];
    // A token that was never set reads as zeros and does not assert.
    GrModelGetGlobalShaderConstant(0x77, out);
    EXPECT_EQ(out[3], 0.0f) << "never set";
    GrModelSetGlobalShaderConstant(0x77, value);
    GrModelGetGlobalShaderConstant(0x77, out);
    EXPECT_EQ(out[3], 4.0f);

    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrModel* models[2] = {model, TwoPartModel()};
    GrModelsCaptureFrustum(2, models);
    // Both models captured under the same matrices, so they share one frustum and do not get a
    // copy each.
    EXPECT_EQ(models[0]->m_frustum, models[1]->m_frustum);
    EXPECT_EQ(models[0]->m_frustum->GetRefCount(), 3u) << "the cache and each model";
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
}

TEST_F(GrModelGatherTest, DepthRowsGiveEachActiveInstanceItsClipDepthInItsOwnFrame) {
    const Coord3f eye = {3, -2, -10}, target = {4, 1, 20}, up = {0, 1, 0};
    GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    // Taken after the view was changed, so that it holds the tilted view used in the expected
    // values.
    GrFrustum* frustum = GrTransGetFrustum();
    Matrix43 at[3];
    for (Matrix43& m : at)
        m.SetIdentity();
    at[1].m[0][3] = 5, at[1].m[2][3] = 40;
    // A scale and an offset show that the whole instance matrix goes into the row. With
    // translations alone a missing rotation part would not be noticed.
    at[2].m[0][0] = at[2].m[1][1] = at[2].m[2][2] = 2;  // scaled
    at[2].m[1][3] = -7;
    GrModelSetInstances(m_model, 3, at, nullptr);

    float* rows;
    ASSERT_EQ(GrTransGetInstanceDepthRows(frustum->GetId(), m_model->GetId(), 0, &rows), 3u);
    const Coord3f local[2] = {{0, 0, 0}, {1.5f, -4, 2}};
    for (uint32_t i = 0; i < 3; ++i) {
        for (const Coord3f& p : local) {
            // Clip w of the world point: projection row 2 · (view × world).
            const Coord3f view = MathTransformPoint(frustum->m_view, MathTransformPoint(at[i], p));
            const float* w = frustum->m_projection.m[2];
            const float expected = w[0] * view.x + w[1] * view.y + w[2] * view.z + w[3];
            const float* r = &rows[i * 4];
            // The row does in one step what the expected value does in three: applied to a point
            // in the instance's own frame it gives the clip depth directly.
            EXPECT_NEAR(r[0] * p.x + r[1] * p.y + r[2] * p.z + r[3], expected, 1e-5f) << "instance " << i;
        }
    }
    GrModelInstanceData* data = GrModelEditInstances(m_model);
    // Lowers the active count but leaves the three placements stored. The rows must follow the
    // count and not the capacity.
    data->activeCount = 1;
    EXPECT_EQ(GrTransGetInstanceDepthRows(frustum->GetId(), m_model->GetId(), 0, &rows), 1u)
        << "only the active instances";
    GrModel* plain = TwoPartModel();
    EXPECT_EQ(GrTransGetInstanceDepthRows(frustum->GetId(), plain->GetId(), 0, &rows), 0u);
}

TEST_F(GrModelGatherTest, AGatheredModelsComputeRunsAndJoinsTheDevicesListWhenItAsks) {
    GrScene* scene = GrSceneCreate();
    GrModelSetScene(m_model, scene, 1);
    GrCompute* listed = GrComputeCreate([](void*) {}, nullptr, GR_COMPUTE_LIST_FOR_DEVICE);
    GrModelSetCompute(m_model, listed);
    EXPECT_EQ(listed->m_scene, scene) << "the compute follows the model's scene";
    // The device's list and the compute frame are shared by all tests, so both are moved on before
    // their effect is checked.
    IGrDeviceClearGatheredComputes();
    GrComputeAdvanceFrame();
    Gather(1);
    EXPECT_EQ(listed->m_lastRun, GrComputeGetFrame());
    EXPECT_EQ(IGrDeviceGatheredComputesHead(), listed);
    // A new gather number but the same compute frame. The model is gathered again, while its
    // compute must not join the list a second time.
    Gather(2);
    EXPECT_EQ(IGrDeviceGatheredComputesNext(listed), nullptr) << "listed once";

    // Made without the flag, this compute still runs when its model is gathered but stays off the
    // device's list. Running and listing are thus separate.
    GrCompute* unlisted = GrComputeCreate([](void*) {}, nullptr, 0);
    GrModelSetCompute(m_model, unlisted);
    IGrDeviceClearGatheredComputes();
    GrComputeAdvanceFrame();
    Gather(3);
    EXPECT_EQ(unlisted->m_lastRun, GrComputeGetFrame());
    EXPECT_EQ(IGrDeviceGatheredComputesHead(), nullptr);

    // The model lets go of the compute and the scene before the test releases its own references
    // to them.
    GrModelSetCompute(m_model, nullptr);
    GrModelSetScene(m_model, nullptr, 0);
    listed->Release();
    unlisted->Release();
    scene->Release();
}

TEST_F(GrModelTest, OccluderRegistrationsJoinTheSceneAndTerrainTakesOneSubmodel) {
    GrScene* scene = GrSceneCreate();
    // One submodel, which is what a terrain occluder needs. That its geometry is empty does not
    // matter to the registration.
    GrModel* tile = Model({Geometry()});
    GrModel* two = TwoPartModel();
    const uint32_t triple[3] = {4, 5, 6};
    CLogCapture log;
    GrModelSetSceneTerrainOccluder(tile, scene, triple);
    GrModelSetSceneTerrainOccluder(two, scene, triple);
    std::vector<std::string> lines = CLogCapture::Take();
    // The tile passes without a word, so the one line must belong to the second model.
    ASSERT_EQ(lines.size(), 1u) << "only the model of two submodels is refused";
    EXPECT_NE(lines[0].find("more than one Terrain submodel"), std::string::npos);
    EXPECT_EQ(tile->m_scene, scene);
    // Without occlusion data every id stays unregistered.
    EXPECT_EQ(tile->m_submodel[0].occlusionId, 0xFFFFFFFFu);

    // Both ways of registering, the single id and the list of added ids, leave nothing behind when
    // no occlusion data is there.
    GrModelSetSceneOccluder(two, scene, 77);
    GrModelSetSceneAddOccluder(two, scene, 78);
    EXPECT_EQ(two->m_occlusionId, 0xFFFFFFFFu);
    EXPECT_EQ(two->m_occlusionIds.Count(), 0u);
    GrModelSetScene(two, nullptr, 0);
    EXPECT_EQ(two->m_scene, nullptr);
    GrModelRegisterOccluder(two, 79);  // no scene: releases only
    GrModelSetScene(tile, nullptr, 0);
    scene->Release();
}

// Frames through the device's frame end with the scene library's own hooks:
// waiting materials are applied at a frame's end, the compute frame moves
// once per frame, and a submodel's device query is made once.
TEST_F(GrModelTest, FramesThroughTheDeviceFinishWaitingMaterialsAndRunComputesOncePerFrame) {
    GrModelSetMaterialOps({&LoadingAware, nullptr});
    GrMaterial* loading = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    s_loading = {loading};
    CTestGeometry* g = Geometry();
    g->AddGroup({0, 0, 0}, {1, 1, 1}, 0);
    GrIdObject* geometries[1] = {g};
    GrMaterial* materials[1] = {loading};
    GrModel* model = GrModelCreate(1, geometries, materials, 0, nullptr, nullptr, GR_MODEL_CREATE_MATERIALS_LOADING,
                                   nullptr);
    // Static because the callback is a lambda without captures, as the compute takes a plain
    // function. It is therefore set back to zero by hand.
    static unsigned runs;
    runs = 0;
    GrCompute* compute = GrComputeCreate([](void*) { ++runs; }, nullptr, 0);
    GrModelSetCompute(model, compute);
    Mark("frames");
    GrModelCreateOcclusionQuery(model, 0, 1);

    // The material still loads through frame 0 and is ready in frame 1.
    for (unsigned frame = 0; frame < 3; ++frame) {
        // Triggered twice in each frame to show that the second call finds the compute already
        // run. Only the end of the frame lets it run again.
        GrModelTriggerCompute(model, 0);
        GrModelTriggerCompute(model, 0);
        EXPECT_EQ(runs, frame + 1) << "once in frame " << frame;
        if (frame == 1)
            s_loading.clear();
        GrDeviceEndFrame();
        // The list is emptied before the end of frame 1, and that same frame end must apply the
        // material. Only frame 0 therefore still ends with the model waiting.
        const bool pending = model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING;
        EXPECT_EQ(pending, frame == 0) << "after frame " << frame;
    }
    EXPECT_EQ(Count("CreateQuery"), 1u) << "one device query, made once";
    GrModelSetCompute(model, nullptr);
    compute->Release();
    // This model was not put in the fixture's list, so the test gives up the creator's reference
    // itself.
    model->Release();
    // One more frame after the release shows that the device no longer works on the model's query:
    // the number of queries made stays at 1.
    GrDeviceEndFrame();
    EXPECT_EQ(Count("CreateQuery"), 1u);
    loading->Release();
    GrModelSetMaterialOps({nullptr, nullptr});
}
