// Morph targets: the kernel over hand-made vertices, the load's fill of the
// own vertex buffer, rebuilds from named weights and the animated weights'
// dirty threshold.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "tests/Engine/Model/ModelEffectLog.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

// This has to describe MorphVertex exactly, because the kernel receives both vertex arrays as raw
// bytes and finds the fields through the format alone. A field added to the struct needs its bit
// here too.
constexpr uint32_t MORPH_TEST_FVF = GR_FVF_POSITION | GR_FVF_NORMAL;
// SetUp hands this format to the effect port and derives the port's vertex stride from it, so the
// two agree. VertexZ steps through the locked buffer with that stride.
constexpr uint32_t MORPH_TEST_SAMPLE_FVF = GR_FVF_POSITION | 0x2 | GR_FVF_GROUP | 0x100;

struct MorphVertex {
    float position[3];
    float normal[3];
};

// Calls the kernel directly, without a model. The targets are sparse: an entry names a vertex and
// its delta, the entries need not be in vertex order (the second target lists 2 before 0), and
// positions and normals have separate lists, of which the second target has no normals.
TEST(ModelMorphKernelTest, TargetsAddWeightedDeltasAndGrowTheBox) {
    const MorphVertex base[3] = {{{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}}};
    ModelMeshMorphVertV66 upPositions[1] = {{1, {0, 0, 2}}};
    ModelMeshMorphVertV66 upNormals[1] = {{1, {1, 0, 0}}};
    ModelMeshMorphVertV66 outPositions[2] = {{2, {0, 4, 0}}, {0, {-3, 0, 0}}};
    ModelMeshMorphTargetV66 targets[2] = {};
    targets[0].positions = upPositions;
    targets[0].positionsCount = 1;
    targets[0].normals = upNormals;
    targets[0].normalsCount = 1;
    targets[1].positions = outPositions;
    targets[1].positionsCount = 2;
    struct Case {
        const char* what;
        float weights[2];
        float z1, y2, x0, normalX1;
        Coord3f lo, hi;
    };
    // In the last case vertex 1 gets z = 0 - 1 * 2 = -2, vertex 2 gets y = 1 + 0.5 * 4 = 3 and
    // vertex 0 gets x = 0.5 * -3 = -1.5. The box starts as the base box and only grows, so its top
    // stays at z = 0 there. In the third case a weight of 5e-7 that was applied would move y to
    // about 1.000002, which the exact comparison would catch.
    const Case cases[] = {
        {"all zero: the base mesh and its box", {0, 0}, 0, 1, 0, 0, {0, 0, 0}, {1, 1, 0}},
        {"first only", {1, 0}, 2, 1, 0, 1, {0, 0, 0}, {1, 1, 2}},
        {"a weight below 1e-6 skips its target", {0.5f, 5e-7f}, 1, 1, 0, 0.5f, {0, 0, 0}, {1, 1, 1}},
        {"negative and both", {-1, 0.5f}, -2, 3, -1.5f, -1, {-1.5f, 0, -2}, {1, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MorphVertex out[3];
        std::memset(out, 0x7F, sizeof(out));  // every vertex is written
        // The box is read as well as written: it goes in as the box of the base mesh and comes
        // back widened by the moved vertices, so it is set afresh for each case.
        Coord3f lo{0, 0, 0}, hi{1, 1, 0};
        MorphApplyTargets(2, targets, c.weights, reinterpret_cast<const uint8_t*>(base), MORPH_TEST_FVF,
                          reinterpret_cast<uint8_t*>(out), MORPH_TEST_FVF, 3, &lo, &hi);
        EXPECT_EQ(out[1].position[2], c.z1);
        EXPECT_EQ(out[2].position[1], c.y2);
        EXPECT_EQ(out[0].position[0], c.x0);
        EXPECT_EQ(out[1].normal[0], c.normalX1);
        EXPECT_EQ(out[1].normal[2], 1.0f) << "normals are not renormalised";
        EXPECT_EQ(out[2].normal[2], 1.0f);
        EXPECT_EQ(lo.x, c.lo.x);
        EXPECT_EQ(lo.y, c.lo.y);
        EXPECT_EQ(lo.z, c.lo.z);
        EXPECT_EQ(hi.x, c.hi.x);
        EXPECT_EQ(hi.y, c.hi.y);
        EXPECT_EQ(hi.z, c.hi.z);
    }
}

// Adds an effect port that keeps the vertex buffers in memory, so that tests can read back what a
// rebuild wrote. The engine is given the address of a member of the fixture, so TearDown has to
// take the port out again, and does so last, when the models and the light and wind managers are
// gone.
class ModelMorphTest : public ModelSceneTest {
protected:
    void SetUp() override {
        ModelSceneTest::SetUp();
        m_effects.vertexFvf = MORPH_TEST_SAMPLE_FVF;
        m_effects.vertexStride = ModelVertexStride(MORPH_TEST_SAMPLE_FVF);
        ModelSetEffectPort(&m_effects);
    }
    void TearDown() override {
        ModelSceneTest::TearDown();
        EffectLightManagerDestroy();
        EffectWindManagerDestroy();
        ModelSetEffectPort(nullptr);
    }
    // The z of a vertex of the morphing submodel's buffer.
    float VertexZ(CModel* model, uint32_t vertex) {
        // Offset 8 is the third float of a position at the start of the vertex. The lookup throws
        // when submodel 0 has no own buffer, so a test asserts that first or relies on the morph
        // target being there.
        const CEffectLog::Buffer& buffer = m_effects.buffers.at(model->GetSubmodelOwnGeometry(0));
        float z;
        std::memcpy(&z, buffer.bytes.data() + vertex * m_effects.vertexStride + 8, sizeof(z));
        return z;
    }
    // Without extra targets the sample's single one stays. Otherwise the array is replaced by 1 +
    // extraTargets copies of it, which share its vertex lists. The new array comes from the
    // builder, since it is read after this callback has returned.
    CModel* LoadStatic(uint32_t extraTargets = 0) {
        return Load([extraTargets](CModelFileBuilder& b, ModelFileContent& content) {
            DropAnimations(content);
            DropEffects(content);
            if (!extraTargets)
                return;
            auto* geom = Mutable<ModelFileGeometryV1>(content, MODEL_CHUNK_GEOM);
            ModelMeshDataV66* mesh = geom->meshes[0];
            auto* targets = b.New<ModelMeshMorphTargetV66>(1 + extraTargets);
            for (uint32_t t = 0; t <= extraTargets; ++t)
                targets[t] = mesh->morphTargets[0];
            mesh->morphTargets = targets;
            mesh->morphTargetsCount = 1 + extraTargets;
        });
    }
    CEffectLog m_effects;
};

TEST_F(ModelMorphTest, TheLoadFillsTheOwnBufferAndNamedWeightsMoveItsVertices) {
    CModel* model = LoadStatic();
    ASSERT_NE(model->GetSubmodelOwnGeometry(0), nullptr);
    EXPECT_EQ(m_effects.log, (std::vector<std::string>{"lock 8", "unlock -15 15"}));
    EXPECT_EQ(VertexZ(model, 7), 15.0f);
    struct Step {
        const char* what;
        uint64_t key;
        float weight;
        float z;
        const char* unlock;
    };
    // The target moves vertex 7 by 2 in z, so the results are 15 + 0.5 * 2 = 16 and 15 - 1 * 2 =
    // 13. The second step shows that a call replaces the earlier weights: naming just "dent" takes
    // "bulge" back to 0. In the third the upper bound remains 15 although the vertex sank, as the
    // box never shrinks below that of the mesh.
    const Step steps[] = {
        {"half the bulge", ModelTestToken("bulge"), 0.5f, 16.0f, "unlock -15 16"},
        {"a name no target has: weight 0", ModelTestToken("dent"), 1.0f, 15.0f, "unlock -15 15"},
        {"a negative weight stays inside the mesh box", ModelTestToken("bulge"), -1.0f, 13.0f, "unlock -15 15"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        m_effects.log.clear();
        const ModelMorphWeight weight{step.key, step.weight, 0};
        model->SetMorphWeights(1, &weight);
        model->Animate(false);
        EXPECT_EQ(m_effects.log, (std::vector<std::string>{"lock 8", step.unlock}));
        EXPECT_EQ(VertexZ(model, 7), step.z);
        m_effects.log.clear();
        model->Animate(false);
        EXPECT_TRUE(m_effects.log.empty()) << "unchanged weights rebuild nothing";
    }
    model->Release();
}

TEST_F(ModelMorphTest, SixtyFiveTargetsMoveToHeapMemoryWithOneLogLine) {
    CModel* model = LoadStatic(64);
    CLogCapture log;
    const ModelMorphWeight weight{ModelTestToken("bulge"), 0.25f, 0};
    model->SetMorphWeights(1, &weight);
    model->Animate(false);
    // Every one of the 65 copies of the target takes the weight.
    EXPECT_FLOAT_EQ(VertexZ(model, 7), 15.0f + 65 * 0.5f);
    int switches = 0;
    for (const std::string& line : CLogCapture::Take())
        switches += line.find("Model: Local array switched to heap memory") != std::string::npos;
    EXPECT_EQ(switches, 1);
    model->Release();
}

TEST_F(ModelMorphTest, AnimatedWeightsMarkTheirSubmodelOnlyForAChangeOfAThousandthOrMore) {
    CModel* model = LoadStatic();
    ModelAnimSampleSetup setup{};
    setup.layerCount = 1;
    setup.boneCount = 1;
    setup.sampleBoneCount = 1;
    CAnimSampleStateControl state;
    // The state is built at an address rounded up to 16 bytes, which can skip up to 15 bytes of
    // the vector. The 16 spare bytes leave room for that, and Build is told the size without them.
    std::vector<uint8_t> block(state.Setup(setup) + 16);
    state.Build(block.size() - 16, reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t{15}));
    const uint64_t bulge = ModelTestToken("bulge");
    ModelAnimMorphEntry* entry = state.FindOrAddMorphWeight({{static_cast<uint32_t>(bulge), static_cast<uint32_t>(bulge >> 32)}});
    struct Step {
        float value;
        bool dirty;
        float stored;
    };
    for (const Step step : {Step{0.5f, true, 0.5f}, Step{0.5005f, false, 0.5f}, Step{0.502f, true, 0.502f}}) {
        SCOPED_TRACE(step.value);
        // The entry holds a weighted sum and the sum of its weights, and the applied value is
        // their quotient: 1.0 / 2.0 = 0.5 in the first step. The second step is 0.0005 away from
        // the stored 0.5 and leaves it alone; the third is 0.002 away and replaces it.
        entry->value = step.value * 2.0f;
        entry->weight = 2.0f;
        ModelMorphApplyAnimated(model, &state);
        ModelMorphState& morph = model->m_effectc->m_morphs[0];
        EXPECT_EQ(morph.dirty, step.dirty);
        EXPECT_EQ(morph.weights[0], step.stored);
        // No rebuild runs here to clear the mark, so it is cleared by hand. Left set, it would
        // make the second step look dirty.
        morph.dirty = false;
    }
    state.Destroy();
    model->Release();
}

}  // namespace
