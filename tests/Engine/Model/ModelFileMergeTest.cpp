// Merged model files through the manager: shared merges, private merges
// freed with their last reference, synchronous merges, names, the chunks
// the merged pack data holds, and several merges on the asynchronous-call
// thread at once.

#include <gtest/gtest.h>

#include "Engine/ModelFileFormat/ModelMergeInt.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestText.h"

namespace {

class ModelFileMergeTest : public ModelWorldTest {
protected:
    void SetUp() override {
        ModelWorldTest::SetUp();
        AddFile(u"body.tmdl2", ModelTestImage());
        AddFile(u"arms.tmdl2", ModelTestImage(PACK_BITNESS_64));
        AddFile(u"cape.tmdl2", ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder&, ModelFileContent& c) {
                    c.Set(MODEL_CHUNK_TOOL, nullptr);
                }));
        m_body = Get(u"body.tmdl2");
        m_arms = Get(u"arms.tmdl2");
        m_cape = Get(u"cape.tmdl2");
        for (CModelFile* file : {m_body, m_arms, m_cape})
            EXPECT_TRUE(UpdateUntilReady(file));
    }
    // A held reference to the merge of the parts onto the body's skeleton.
    CModelFile* Merge(std::vector<CModelFile*> parts, uint32_t flags = 0, bool synchronous = false, uint64_t token = 0,
                      std::vector<ModelMergeMorphWeight> weights = {}) {
        CModelFile* file = m_manager->GetMergedModelFile(
            m_body, static_cast<uint32_t>(parts.size()), parts.data(), static_cast<uint32_t>(weights.size()),
            weights.data(), 0, flags, synchronous, token, 0, ModelMemCategoriesDefault(), 1);
        file->AddRef();
        m_held.push_back(file);
        return file;
    }

    CModelFile* m_body = nullptr;
    CModelFile* m_arms = nullptr;
    CModelFile* m_cape = nullptr;
};

}  // namespace

TEST_F(ModelFileMergeTest, TheSamePartsTwiceMergeOnce) {
    CModelFile* merged = Merge({m_body, m_arms});
    EXPECT_EQ(merged->Stage(), MODEL_STAGE_MERGING);
    EXPECT_EQ(Merge({m_body, m_arms}), merged);
    CModelFilePackData* pack = merged->GetPackData();
    EXPECT_EQ(TestNarrow(pack->Name()), "body.tmdl2_arms.tmdl2_");  // token 0: nothing after the last '_'
    EXPECT_EQ(pack->Stage(), LOAD_STAGE_MERGING);
    ASSERT_TRUE(UpdateUntilReady(merged));
    EXPECT_EQ(merged->Stage(), MODEL_STAGE_READY);
    EXPECT_EQ(pack->Stage(), LOAD_STAGE_READY);
    const ModelFileDataV65* modl = pack->m_chunkModl;
    EXPECT_EQ(Merge({m_body, m_arms}), merged);
    EXPECT_EQ(pack->m_chunkModl, modl);  // not merged again
    // One permutation with the sample's material once; both boxes in one mesh.
    ASSERT_TRUE(modl);
    EXPECT_EQ(TestValue(modl->permutationsCount), 1u);
    EXPECT_EQ(TestValue(modl->permutations[0].materialsCount), 1u);
    ASSERT_EQ(TestValue(pack->m_chunkGeom->meshesCount), 1u);
    EXPECT_EQ(TestValue(pack->m_chunkGeom->meshes[0]->geometry->verts.vertexCount), 16u);
    EXPECT_TRUE(pack->m_chunkTool);
    EXPECT_TRUE(pack->m_chunkPrps);
    EXPECT_EQ(TestValue(pack->m_chunkPrps->propertiesCount), 2u);
    EXPECT_EQ(TestNarrow(pack->m_chunkSkel->fileReference), "body.tmdl2");
    EXPECT_EQ(pack->GetSkeletonData(), m_body->GetPackData()->GetSkeletonData());
    // The materials are the parts', each with a reference of the merged file.
    EXPECT_EQ(merged->MaterialCount(), m_body->MaterialCount() + m_arms->MaterialCount());
    EXPECT_EQ(merged->Materials()[0], m_body->Materials()[0]);
}

TEST_F(ModelFileMergeTest, APrivateMergeIsMadeAnewAndFreedWithItsLastReference) {
    const int before = m_port.LiveReferences();
    const std::vector<ModelMergeMorphWeight> weights = {{ModelTestToken("bulge"), 1.0f, 0}};
    CModelFile* one = Merge({m_arms, m_body}, MODEL_MERGE_BAKE_MORPHS, false, 0, weights);
    CModelFile* two = Merge({m_arms, m_body}, MODEL_MERGE_BAKE_MORPHS, false, 0, weights);
    EXPECT_NE(one, two);
    EXPECT_EQ(m_manager->FindPackData(u"arms.tmdl2_body.tmdl2_"), nullptr);
    ASSERT_TRUE(UpdateUntilReady(one));
    ASSERT_TRUE(UpdateUntilReady(two));
    EXPECT_EQ(TestValue(one->GetPackData()->m_chunkGeom->meshes[0]->morphTargetsCount), 0u);  // baked
    EXPECT_GT(m_port.LiveReferences(), before);
    Drop(one);
    Drop(two);
    m_manager->Update(0);
    EXPECT_EQ(m_port.LiveReferences(), before);  // the merged files and their material references are gone
    EXPECT_EQ(m_manager->UnusedFileCount(), 0u);
}

TEST_F(ModelFileMergeTest, ASynchronousMergeIsDoneOnReturnAndToolDataOnlyComesFromParts) {
    CModelFile* merged = Merge({m_cape}, 0, true, ModelTestToken("blue"));
    CModelFilePackData* pack = merged->GetPackData();
    EXPECT_EQ(TestNarrow(pack->Name()), "cape.tmdl2_blue");
    ASSERT_TRUE(pack->m_chunkModl);
    EXPECT_EQ(pack->m_chunkTool, nullptr);  // no part has tool data
    m_manager->Update(0);
    EXPECT_EQ(merged->Stage(), MODEL_STAGE_READY);
    EXPECT_EQ(TestNarrow(pack->m_chunkModl->permutations[0].materials[0]->textures[0].filename),
              "Textures/box_blue.ttex");
}

TEST_F(ModelFileMergeTest, SeveralMergesRunAtOnceOnTheAsynchronousCallThread) {
    std::vector<CModelFile*> merged;
    const std::vector<std::vector<CModelFile*>> sets = {{m_body, m_arms},         {m_arms, m_body},
                                                        {m_body, m_arms, m_cape}, {m_cape, m_arms},
                                                        {m_cape, m_body},         {m_arms, m_cape, m_body}};
    for (const auto& parts : sets)
        for (uint64_t token : {uint64_t{0}, ModelTestToken("red")})
            merged.push_back(Merge(parts, 0, false, token));
    // Synchronous merges on this thread meanwhile share the binding pools.
    for (const auto& parts : sets)
        EXPECT_TRUE(Merge(parts, 0, true, ModelTestToken("blue"))->GetPackData()->m_chunkGeom);
    for (CModelFile* file : merged)
        ASSERT_TRUE(UpdateUntilReady(file));
    for (size_t i = 0; i < merged.size(); ++i) {
        const ModelFileGeometryV1* geom = merged[i]->GetPackData()->m_chunkGeom;
        const uint32_t parts = static_cast<uint32_t>(sets[i / 2].size());
        ASSERT_EQ(TestValue(geom->meshesCount), 1u) << i;
        EXPECT_EQ(TestValue(geom->meshes[0]->geometry->verts.vertexCount), 8u * parts) << i;
    }
    EXPECT_GT(ModelMergePooledNodeCount(), 0u);  // binding nodes came back for the next merges
}
