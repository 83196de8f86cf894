// Shared model files through the manager: the load stages of a file, the
// ways a file fails into the fallback box, sharing, listeners, keep timers
// and purges, skeleton references, permutations and materials.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelUtilGeometry.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"

namespace {

// Adds nothing to ModelWorldTest; a separate class gives these tests their own suite name in
// gtest.
class ModelFileTest : public ModelWorldTest {};

// Counts its calls and ignores which file made them, so a test that needs to tell cases apart uses
// one listener for each.
struct CountingListener final : IModelFileListener {
    void OnModelFileReady(CModelFile*) override { ++calls; }
    int calls = 0;
};

// Searches for a substring in each captured line, so a test names only the part of the message it
// cares about. With no captured lines the answer is false.
bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The sample box also has 36 indices (12 triangles of 3) at its finest level, so the index count
// alone would not tell the two apart; the single bone named "Load Failure" does. The missing
// animation and collision chunks show that nothing of the failed file was kept. The skeleton is
// read before the stage is checked, so call this only once the pack data has finished loading.
bool ShowsFallbackBox(const CModelFilePackData* pack) {
    const ModelFileGeometryV1* geom = pack->m_chunkGeom;
    const ModelGrannySkeletonV1* skeleton = pack->GetSkeletonData()->grannyModel->Skeleton;
    return pack->Stage() == LOAD_STAGE_FAILED && geom && geom->meshesCount == 1 &&
           geom->meshes[0]->geometry->indices.indicesCount == 36 && skeleton->BonesCount == 1 &&
           !std::strcmp(skeleton->Bones[0].Name, "Load Failure") && !pack->m_chunkAnim && !pack->m_chunkColl;
}

}  // namespace

// Walks one file by hand through each stage, with the test deciding when the read and the
// materials finish. That way every wait can be seen to hold before it is released.
TEST_F(ModelFileTest, AFileGoesThroughItsStagesAndIsShared) {
    AddFile(u"box.tmdl2", ModelTestImage());
    CountingListener listener;
    CModelFile* file = Get(u"box.tmdl2", ModelTestToken("blue"));
    EXPECT_EQ(Get(u"box.tmdl2", ModelTestToken("blue")), file);  // one object per name, token and flags
    file->AddListener(&listener);
    CModelFilePackData* pack = file->GetPackData();
    EXPECT_EQ(pack->Stage(), LOAD_STAGE_START);
    // Before the skeleton is there the lookup gives -1, the same answer as for an unknown bone
    // such as "tail" below. A caller cannot tell the two apart by the result.
    EXPECT_EQ(pack->FindBoneIndex(ModelTestToken("head")), -1);

    m_manager->Update(0);
    EXPECT_EQ(pack->Stage(), LOAD_STAGE_FILE_OPEN);  // the read waits for the loader
    // A second update without FinishReads must change nothing; this shows the stage waits for the
    // read and not for a number of updates.
    m_manager->Update(0);
    EXPECT_EQ(pack->Stage(), LOAD_STAGE_FILE_OPEN);
    CModelTestFiles::FinishReads();
    // How many updates the work after the read takes is not fixed, so the test polls. It stops at
    // the material stage, which cannot pass by itself because no material has been loaded yet.
    ASSERT_TRUE(TestWaitUntil([&] {
        m_manager->Update(0);
        return file->Stage() == MODEL_STAGE_MATERIAL_LOADING;
    }));
    // The pack data is ready while the file that uses it still waits: the two have separate
    // stages, and only the file waits for materials.
    EXPECT_EQ(pack->Stage(), LOAD_STAGE_READY);
    m_manager->Update(0);
    EXPECT_EQ(file->Stage(), MODEL_STAGE_MATERIAL_LOADING);  // materials still loading
    EXPECT_EQ(listener.calls, 0);
    m_port.LoadMaterials();
    m_manager->Update(0);
    EXPECT_EQ(file->Stage(), MODEL_STAGE_READY);
    EXPECT_EQ(listener.calls, 1);
    m_manager->Update(0);
    EXPECT_EQ(listener.calls, 1);  // once

    // The blue permutation's material, its textures (one from a file, one the checker).
    const std::vector<std::string> want = {"texture Textures/box_blue.ttex", "bits 512 levels 10",
                                           "material Materials/box.tmat"};
    // The whole log is compared, so order counts: both textures are made before the material. An
    // entry for the red permutation would also fail the comparison.
    EXPECT_EQ(m_port.log, want);
    ASSERT_EQ(file->MaterialCount(), 1u);
    EXPECT_EQ(file->Materials()[0]->sortOrder, 5u);
    EXPECT_EQ(file->Materials()[0]->flags, 0x4000u | 0x8u);
    EXPECT_EQ(pack->FindBoneIndex(ModelTestToken("head")), 2);
    EXPECT_EQ(pack->FindBoneIndex(ModelTestToken("tail")), -1);
    EXPECT_NE(pack->GetKitAnimation(0), nullptr);
    EXPECT_NE(pack->GetKitAnimation(1), nullptr);
    EXPECT_EQ(TestValue(pack->GetKitAnimation(1)->duration), 1.5f);
    file->RemoveListener(&listener);
}

// Each case breaks one thing and must end the same way: a failed file without materials that still
// has a box to draw. Every case uses the same file name, so the loop has to clear all traces of
// the case before.
TEST_F(ModelFileTest, FailuresEndInTheFallbackBoxWithOneLine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: no such file
        const char* line;            // null: no line of our own
        bool failRead;
    };
    // Half of a valid image keeps a correct start, so the failure has to come from the missing
    // rest and not from the type.
    std::vector<uint8_t> truncated = ModelTestImage();
    truncated.resize(truncated.size() / 2);
    std::vector<uint8_t> otherType = ModelTestImage();
    // Overwrites only the four-byte type code at offset 8; all other bytes stay those of a valid
    // model.
    BytesStoreLe32(otherType.data() + 8, PackFourCC("TMAT"));
    // Bone 0 gets parent 1, which comes after it. A parent has to precede its children, so the
    // file is refused although its chunks can be read.
    const std::vector<uint8_t> badBone = ModelTestImage(PACK_BITNESS_32, [](auto&, ModelFileContent& c) {
        static_cast<const ModelFileSkeletonV1*>(c.Get(MODEL_CHUNK_SKEL))->skeletonData->grannyModel->Skeleton->Bones[0].ParentIndex = 1;
    });
    const Case cases[] = {
        {"missing", {}, "file not found", false},
        {"another type", otherType, "is not a valid model file", false},
        {"truncated", truncated, "is not a valid model file", false},
        {"bone parent after the bone", badBone, "is not a valid model file", false},
        {"read failed", ModelTestImage(), nullptr, true},
    };
    for (const Case& test : cases) {
        const std::u16string name = u"fail.tmdl2";
        // The test files and the read failures are static and outlive an iteration. Without the
        // clearing, the "missing" rule would depend on the order of the cases.
        CModelTestFiles::s_files.clear();
        CModelTestFiles::s_failReads.clear();
        if (!test.bytes.empty())
            AddFile(name.c_str(), test.bytes);
        if (test.failRead)
            CModelTestFiles::s_failReads[name] = true;
        CLogCapture log;
        CModelFile* file = Get(name.c_str());
        ASSERT_TRUE(UpdateUntilReady(file)) << test.name;
        EXPECT_EQ(file->Stage(), MODEL_STAGE_FAILED) << test.name;
        EXPECT_EQ(file->MaterialCount(), 0u) << test.name;
        EXPECT_TRUE(ShowsFallbackBox(file->GetPackData())) << test.name;
        const std::vector<std::string> lines = CLogCapture::Take();
        // The failed read has no expected text, so for that case only the stage, the material
        // count and the box are checked.
        if (test.line) {
            EXPECT_TRUE(Logged(lines, test.line)) << test.name;
        }
        // Dropping the reference and purging with an empty keep list removes both the file and its
        // pack data. Otherwise the next case would get this failed object back under the same name
        // and load nothing.
        Drop(file);
        m_manager->PurgeUnused(nullptr, nullptr, 0);
        EXPECT_EQ(m_manager->FindPackData(name.c_str()), nullptr) << test.name;
    }
}

// The cap of 64 bytes is below the size of the sample image. After one update an accepted file
// would have a read pending, so the empty list shows that the size was checked first.
TEST_F(ModelFileTest, AFileAboveTheSizeCapIsRefusedBeforeItsBuffer) {
    AddFile(u"big.tmdl2", ModelTestImage());
    m_manager->SetMaxFileBytes(64);
    CLogCapture log;
    CModelFile* file = Get(u"big.tmdl2");
    m_manager->Update(0);
    EXPECT_TRUE(CModelTestFiles::s_pending.empty());  // no read started
    ASSERT_TRUE(UpdateUntilReady(file));
    EXPECT_TRUE(ShowsFallbackBox(file->GetPackData()));
    EXPECT_TRUE(Logged(CLogCapture::Take(), "is too large"));
}

// Mixes a 32-bit image, a 64-bit image with a token and flags, and a missing file, so that one
// call must finish successes and failures alike. Nothing may be left pending, the failed file
// included.
TEST_F(ModelFileTest, ABlockingUpdateFinishesEverything) {
    AddFile(u"a.tmdl2", ModelTestImage());
    AddFile(u"b.tmdl2", ModelTestImage(PACK_BITNESS_64));
    CModelFile* a = Get(u"a.tmdl2");
    CModelFile* b = Get(u"b.tmdl2", ModelTestToken("red"), 16);
    CModelFile* missing = Get(u"none.tmdl2");
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    EXPECT_EQ(m_manager->PendingPackCount(), 0u);
    EXPECT_EQ(m_manager->PendingFileCount(), 0u);
    EXPECT_EQ(a->Stage(), MODEL_STAGE_READY);  // blocking does not wait for materials
    EXPECT_EQ(b->Stage(), MODEL_STAGE_READY);
    EXPECT_EQ(missing->Stage(), MODEL_STAGE_FAILED);
    // The trees are compared by content, which shows that both pointer widths of the file format
    // load to the same animation.
    EXPECT_TRUE(KitAnimationEqual(*a->GetPackData()->GetKitAnimation(0), *b->GetPackData()->GetKitAnimation(0)));
}

// Kit data from a 32-bit file has to be widened and cannot stay where it was loaded, while 64-bit
// data can. The test checks both ways of storing it and then that readers of the bank see no
// difference.
TEST_F(ModelFileTest, ANarrowFilesAnimationBankIsCopiedWithItsWidenedTrees) {
    // Animation 0 carries a level of detail: a copy of animation 1's blob.
    AddFile(u"narrow.tmdl2", ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b, ModelFileContent& c) {
        ModelFileAnimationBankV25* bank = static_cast<const ModelFileAnimationV25*>(c.Get(MODEL_CHUNK_ANIM))->bank;
        bank->animations[0]->animLod = b.New<ModelAnimationLodV25>();
        // The level of detail gets animation 1's data while animation 0 keeps its own. The later
        // comparison with tree 1 therefore fails if the level were filled from the animation it
        // belongs to.
        bank->animations[0]->animLod->data = bank->animations[1]->data;
    }));
    AddFile(u"wide.tmdl2", ModelTestImage(PACK_BITNESS_64));
    CModelFile* narrow = Get(u"narrow.tmdl2");
    CModelFile* wide = Get(u"wide.tmdl2");
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    const CModelFilePackData* n = narrow->GetPackData();
    const CModelFilePackData* w = wide->GetPackData();
    ASSERT_EQ(n->Stage(), LOAD_STAGE_READY);
    ASSERT_EQ(w->Stage(), LOAD_STAGE_READY);

    // The narrow file's ANIM chunk is gone; the copy's entries are the trees.
    EXPECT_EQ(n->m_chunkAnim, nullptr);
    const ModelFileAnimationBankV25* bank = n->GetAnimationBank();
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->animationsCount, 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        // After loading, data.animation holds the address of the tree itself, hence the cast. The
        // pointer count is 0 because a finished tree has no stored pointers left to adjust.
        EXPECT_EQ(reinterpret_cast<const KitAnimation*>(bank->animations[i]->data.animation), n->GetKitAnimation(i));
        EXPECT_EQ(bank->animations[i]->data.pointersCount, 0u);
    }
    const auto* lod = reinterpret_cast<const KitAnimation*>(bank->animations[0]->animLod->data.animation);
    ASSERT_NE(lod, nullptr);
    EXPECT_TRUE(KitAnimationEqual(*lod, *n->GetKitAnimation(1)));

    // The wide file's trees were rebased in place: its chunk stays in use.
    ASSERT_NE(w->m_chunkAnim, nullptr);
    EXPECT_EQ(w->GetAnimationBank(), w->m_chunkAnim->bank);

    // Both banks list the same animations, fields and durations.
    TArray<uint64_t> tokens[2];
    TArray<float> durations[2];
    TArray<float> speeds[2];
    TArray<uint32_t> compound[2];
    const CModelFilePackData* packs[2] = {n, w};
    for (int k = 0; k < 2; ++k) {
        // The size is 8 for the narrow file too, since its bank is now the widened copy. Code that
        // walks a bank must take the size from the pack data and not from the bitness of the file.
        EXPECT_EQ(packs[k]->BankPointerSize(), 8u);
        ModelFileListAnimations(*packs[k]->GetAnimationBank(), packs[k]->BankPointerSize(), &tokens[k],
                                &durations[k], &speeds[k], nullptr, &compound[k]);
    }
    ASSERT_EQ(tokens[0].Count(), tokens[1].Count());
    for (unsigned i = 0; i < tokens[0].Count(); ++i) {
        EXPECT_EQ(tokens[0][i], tokens[1][i]);
        EXPECT_EQ(durations[0][i], durations[1][i]);
        EXPECT_EQ(speeds[0][i], speeds[1][i]);
        EXPECT_EQ(compound[0][i], compound[1][i]);
    }
    // Ties the lists to a known value; comparing them only with each other would also pass if both
    // were wrong in the same way.
    EXPECT_EQ(durations[0][1], 1.5f);

    // A file with one animation and no bank: a narrow one gets a copied record.
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        const std::u16string name = bitness == PACK_BITNESS_32 ? u"single32.tmdl2" : u"single64.tmdl2";
        // Moves animation 1's data into the record's own field and clears the bank, leaving a file
        // with a single animation. The const_cast is needed because the record itself is written
        // here, not something it points to.
        AddFile(name.c_str(), ModelTestImage(bitness, [](CModelFileBuilder&, ModelFileContent& c) {
            auto* anim = const_cast<ModelFileAnimationV25*>(static_cast<const ModelFileAnimationV25*>(c.Get(MODEL_CHUNK_ANIM)));
            anim->anim = anim->bank->animations[1]->data;
            anim->bank = nullptr;
        }));
        CModelFile* single = Get(name.c_str());
        m_manager->Update(MODEL_UPDATE_BLOCKING);
        const CModelFilePackData* pack = single->GetPackData();
        ASSERT_EQ(pack->Stage(), LOAD_STAGE_READY);
        ASSERT_NE(pack->GetSingleAnimation(), nullptr);
        EXPECT_TRUE(KitAnimationEqual(*pack->GetSingleAnimation(), *n->GetKitAnimation(1)));
        // Unlike the narrow bank above, the chunk pointer is set for both widths here, so a null
        // m_chunkAnim does not by itself mean a narrow file or a file without animations.
        ASSERT_NE(pack->m_chunkAnim, nullptr);
        EXPECT_EQ(pack->m_chunkAnim->bank, nullptr);
        EXPECT_EQ(reinterpret_cast<const KitAnimation*>(pack->m_chunkAnim->anim.animation), pack->GetSingleAnimation());
    }
}

TEST_F(ModelFileTest, MeshDataAndGeometryOfEachLevel) {
    GrIdStartup();
    AddFile(u"box.tmdl2", ModelTestImage());
    CModelFile* file = Get(u"box.tmdl2");
    CModelFile* missing = Get(u"none.tmdl2");
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    // One row per file: how many levels it has and the index count of each. The sample goes from
    // 36 indices to 6, that is from 12 triangles to 2. The 0 in the fallback row is not compared,
    // because the loop leaves that level early.
    struct Case {
        CModelFile* file;
        uint32_t lodCount;
        uint32_t indexCounts[2];
    };
    // The sample box has one coarser level; the fallback box of a failed file has none.
    const Case cases[] = {{file, 2, {36, 6}}, {missing, 1, {36, 0}}};
    for (const Case& test : cases) {
        const CModelFilePackData* pack = test.file->GetPackData();
        const ModelMeshDataV66& mesh = *pack->m_chunkGeom->meshes[0];
        ModelMeshInfo info;
        ASSERT_TRUE(pack->GetMeshData(0, &info));
        // The records are packed: their fields are compared as copies.
        const uint32_t fvf = mesh.geometry->verts.mesh.fvf, vertexCount = mesh.geometry->verts.vertexCount;
        const uint8_t* const vertices = mesh.geometry->verts.mesh.vertices;
        const uint32_t boneBindings = mesh.boneBindingsCount;
        EXPECT_EQ(info.fvf, fvf);
        EXPECT_EQ(info.vertexCount, vertexCount);
        EXPECT_EQ(info.vertices, vertices);
        EXPECT_EQ(info.lodCount, test.lodCount);
        EXPECT_EQ(info.boneBindingCount, boneBindings);
        EXPECT_EQ(std::memcmp(info.minBound, mesh.minBound, 12), 0);
        // Goes past the last level of both files: level 2 of the sample and levels 1 and 2 of the
        // fallback box must give null and not a repeat of the coarsest level.
        for (uint32_t lod = 0; lod < 3; ++lod) {
            GrGeoSet* geoset = ModelUtilCreateGeometry(mesh, lod, MemCategoryGetGrModel());
            if (lod >= test.lodCount) {
                EXPECT_EQ(geoset, nullptr) << lod;
                continue;
            }
            EXPECT_EQ(info.indexCount[lod], test.indexCounts[lod]);
            ASSERT_NE(geoset, nullptr) << lod;
            // A coarser level keeps the full vertex count and only shortens the index list, so
            // level 1 of the sample still carries all vertices for its 6 indices.
            EXPECT_EQ(GrGeoGetVertexCount(geoset), info.vertexCount);
            EXPECT_EQ(GrGeoGetIndexCount(geoset), test.indexCounts[lod]);
            EXPECT_EQ(GrGeoGetFvf(geoset), info.fvf);
            // The sample's skinned box has a group per bone binding.
            EXPECT_EQ(GrGeoGetGroupCount(geoset), std::max(1u, info.boneBindingCount));
            uint32_t slotCount = 0;
            const uint32_t* slots = nullptr;
            GrGeoGetTransforms(geoset, &slotCount, &slots);
            // The slots are compared only when the counts agree and there is more than one; a mesh
            // with one slot or none has no mapping worth checking. Each slot takes 4 bytes.
            if (mesh.geometry->transformsCount == slotCount && slotCount > 1) {
                EXPECT_EQ(std::memcmp(slots, mesh.geometry->transforms, 4 * slotCount), 0);
            }
            GrGeoRelease(geoset);
        }
    }
}

TEST_F(ModelFileTest, PermutationsMaterialTokensAndVariantFlags) {
    AddFile(u"box.tmdl2", ModelTestImage());
    CModelFile* unknown = Get(u"box.tmdl2", ModelTestToken("green"));
    CModelFile* plain = Get(u"box.tmdl2", ModelTestToken("red"));
    CModelFile* flagged = Get(u"box.tmdl2", ModelTestToken("red"), 16);
    EXPECT_NE(plain, flagged);
    // Flags make a separate file object but not separate pack data, so the image is loaded once
    // for all three files.
    EXPECT_EQ(plain->GetPackData(), flagged->GetPackData());
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    // A token that matches no permutation takes the first (red).
    EXPECT_EQ(m_port.log[0], "texture Textures/box_red.ttex");
    const ModelMaterialDataV65* material = unknown->GetPackData()->m_chunkModl->permutations[0].materials[0];
    EXPECT_EQ(TestValue(material->token), ~uint64_t{0});  // a zero token reads back as all ones
}

// The material is made invalid between its creation and the end of its loading, the window in
// which the file is waiting for it.
TEST_F(ModelFileTest, AFailedMaterialFailsTheFileAndDropsItsMaterials) {
    AddFile(u"box.tmdl2", ModelTestImage());
    CModelFile* file = Get(u"box.tmdl2");
    CModelTestFiles::s_immediate = true;
    ASSERT_TRUE(TestWaitUntil([&] {
        m_manager->Update(0);
        return file->Stage() == MODEL_STAGE_MATERIAL_LOADING;
    }));
    m_port.Materials()[0]->valid = false;
    m_manager->Update(0);
    EXPECT_EQ(file->Stage(), MODEL_STAGE_FAILED);
    EXPECT_EQ(file->MaterialCount(), 0u);
    // The port still lists the material, so the zero shows that the failed file gave back its
    // reference and did not just forget the pointer.
    EXPECT_EQ(m_port.Materials()[0]->refs, 0);
}

// A missing device is not a failure: the file still becomes ready, with neither textures nor
// materials requested from the port.
TEST_F(ModelFileTest, WithoutADeviceNoMaterialsAreMade) {
    AddFile(u"box.tmdl2", ModelTestImage());
    m_port.device = false;
    CModelFile* file = Get(u"box.tmdl2");
    CModelTestFiles::s_immediate = true;
    ASSERT_TRUE(UpdateUntilReady(file));
    EXPECT_EQ(file->Stage(), MODEL_STAGE_READY);
    EXPECT_TRUE(m_port.log.empty());
}

// Covers a listener added early, one added twice, one removed before the file is ready and one
// added afterwards. Adding the same listener twice must not lead to two calls.
TEST_F(ModelFileTest, ListenersAreCalledOnceAndStoredOnce) {
    AddFile(u"box.tmdl2", ModelTestImage());
    CModelFile* file = Get(u"box.tmdl2");
    CountingListener early, twice, removed;
    file->AddListener(&early);
    file->AddListener(&twice);
    file->AddListener(&twice);
    file->AddListener(&removed);
    file->RemoveListener(&removed);
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    EXPECT_EQ(early.calls, 1);
    EXPECT_EQ(twice.calls, 1);
    EXPECT_EQ(removed.calls, 0);
    CountingListener late;
    file->AddListener(&late);  // ready already: called at once
    EXPECT_EQ(late.calls, 1);
}

// Files and pack data are kept separately after their last use. An unused file still holds its
// pack data, so the pack's own wait starts only when the file goes.
TEST_F(ModelFileTest, KeepTimersAndPurges) {
    AddFile(u"a.tmdl2", ModelTestImage());
    AddFile(u"b.tmdl2", ModelTestImage());
    m_manager->SetKeepTime(5.0f);
    CModelFile* a = Get(u"a.tmdl2");
    CModelFile* b = Get(u"b.tmdl2", ModelTestToken("red"));
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    Drop(a);
    Drop(b);
    EXPECT_EQ(m_manager->UnusedFileCount(), 2u);
    EXPECT_EQ(m_manager->UnusedPackCount(), 0u);  // the unused files still hold them
    // A request within the keep time takes the file back without loading.
    const int infos = CModelTestFiles::s_infoCalls;
    EXPECT_EQ(Get(u"a.tmdl2"), a);
    EXPECT_EQ(m_manager->UnusedFileCount(), 1u);
    Drop(a);

    // A step of zero or of negative time must not free anything.
    m_manager->Tick(0.0f);
    m_manager->Tick(-1.0f);
    EXPECT_EQ(m_manager->UnusedFileCount(), 2u);
    // The waiting timers fall from 5 to 2 and stay at 2 when the keep time rises to 9. Two ticks
    // of one second then bring b to 0; with 5 or 9 seconds it would still be waiting.
    m_manager->SetKeepTime(2.0f);  // lowers the waiting timers
    m_manager->SetKeepTime(9.0f);  // never raises them
    m_manager->Tick(1.0f);
    EXPECT_EQ(m_manager->UnusedFileCount(), 2u);
    // The named file with its token survives a purge; the other goes.
    const char16_t* names[] = {u"b.tmdl2"};
    const uint64_t tokens[] = {ModelTestToken("red")};
    // Names and tokens are parallel arrays, and the last argument is their common length. A file
    // is spared when both its name and its token match one entry.
    m_manager->PurgeUnused(names, tokens, 1);
    EXPECT_EQ(m_manager->FindModelFile(u"a.tmdl2", 0, 0), nullptr);
    EXPECT_EQ(m_manager->FindPackData(u"a.tmdl2"), nullptr);  // unused once its file went, then purged
    EXPECT_NE(m_manager->FindModelFile(u"b.tmdl2", ModelTestToken("red"), 0), nullptr);
    m_manager->Tick(1.0f);  // the timer reaches exactly 0
    EXPECT_EQ(m_manager->UnusedFileCount(), 0u);
    EXPECT_EQ(m_manager->FindModelFile(u"b.tmdl2", ModelTestToken("red"), 0), nullptr);
    // The pack data became unused only in this tick, so it starts a full wait of its own and does
    // not go together with its file.
    EXPECT_EQ(m_manager->UnusedPackCount(), 1u);  // its pack data waits with the keep time
    EXPECT_EQ(CModelTestFiles::s_infoCalls, infos);
}

TEST_F(ModelFileTest, PurgesLeaveLoadingAndReferencedFiles) {
    AddFile(u"a.tmdl2", ModelTestImage());
    AddFile(u"b.tmdl2", ModelTestImage());
    CModelFile* loading = Get(u"a.tmdl2");
    CModelFile* held = Get(u"b.tmdl2");
    m_manager->Update(0);
    // The empty keep list spares nothing by name, so only the state of the two files can protect
    // them. One update has started their loads and no read has been finished.
    m_manager->PurgeUnused(nullptr, nullptr, 0);
    EXPECT_EQ(m_manager->FindModelFile(u"a.tmdl2", 0, 0), loading);
    EXPECT_EQ(m_manager->FindModelFile(u"b.tmdl2", 0, 0), held);
}

TEST_F(ModelFileTest, SkeletonReferences) {
    // Builds an image whose skeleton chunk holds only the name of another file, so the skeleton
    // has to come from there.
    auto borrowing = [](const char16_t* from) {
        return ModelTestImage(PACK_BITNESS_32, [from](CModelFileBuilder& b, ModelFileContent& c) {
            auto* skel = b.New<ModelFileSkeletonV1>();
            skel->fileReference = b.Wide(from);
            c.Set(MODEL_CHUNK_SKEL, skel);
        });
    };
    AddFile(u"body.tmdl2", ModelTestImage());
    AddFile(u"armor.tmdl2", borrowing(u"body.tmdl2"));
    AddFile(u"self.tmdl2", borrowing(u"self.tmdl2"));
    AddFile(u"ping.tmdl2", borrowing(u"pong.tmdl2"));
    AddFile(u"pong.tmdl2", borrowing(u"ping.tmdl2"));

    CModelFile* armor = Get(u"armor.tmdl2");
    CModelTestFiles::s_immediate = true;
    // Stops as soon as the armor's own pack data is loaded, when the body may still be on its way.
    // Waiting for the whole file would skip the moment the next checks are about.
    ASSERT_TRUE(TestWaitUntil([&] {
        m_manager->Update(0);
        return armor->GetPackData()->Stage() == LOAD_STAGE_READY || armor->IsReady();
    }));
    // The test never requested the body itself; its pack data exists because the armor's skeleton
    // reference asked for it.
    CModelFilePackData* body = m_manager->FindPackData(u"body.tmdl2");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(armor->GetPackData()->IsReady(), body->IsReady());  // ready only with its reference
    ASSERT_TRUE(UpdateUntilReady(armor));
    // The same pointer, not an equal copy: the armor uses the body's skeleton data directly.
    EXPECT_EQ(armor->GetPackData()->GetSkeletonData(), body->GetSkeletonData());

    CLogCapture log;
    CModelFile* self = Get(u"self.tmdl2");
    CModelFile* ping = Get(u"ping.tmdl2");
    ASSERT_TRUE(UpdateUntilReady(self));
    ASSERT_TRUE(UpdateUntilReady(ping));
    EXPECT_EQ(self->Stage(), MODEL_STAGE_FAILED);
    const std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_TRUE(Logged(lines, "takes its skeleton from itself"));
    EXPECT_TRUE(Logged(lines, "loop of skeleton references"));
    // Pong was requested only through ping. It must finish as well, or a loop would leave pack
    // data waiting forever.
    EXPECT_TRUE(m_manager->FindPackData(u"pong.tmdl2")->IsReady());
}

TEST_F(ModelFileTest, GeosetsByLevelOfDetail) {
    AddFile(u"box.tmdl2", ModelTestImage());
    CModelFile* file = Get(u"box.tmdl2");
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    CModelFilePackData* pack = file->GetPackData();
    ModelGeoset* lod0 = pack->GetGeoset(0, 0);
    ModelGeoset* lod1 = pack->GetGeoset(0, 1);
    EXPECT_NE(lod0, nullptr);
    EXPECT_NE(lod1, nullptr);
    EXPECT_EQ(pack->GetGeoset(0, 2), nullptr);  // only one reduced level
    EXPECT_EQ(pack->GetGeoset(0, 0), lod0);      // built once, kept for all users
    // Three references: one kept by the pack data and one for each of the two GetGeoset calls. The
    // releases below return only the callers' share, two for level 0 and one for level 1.
    EXPECT_EQ(lod0->refs, 3);
    m_port.GeosetRelease(lod0);
    m_port.GeosetRelease(lod0);
    m_port.GeosetRelease(lod1);
    EXPECT_TRUE(pack->AllLodIndicesPresent());
}

TEST_F(ModelFileTest, AnAnimationWhoseKitDataFailsIsDroppedAlone) {
    AddFile(u"box.tmdl2", ModelTestImage(PACK_BITNESS_32, [](CModelFileBuilder& b, ModelFileContent& c) {
        ModelAnimationDataV33* idle =
            static_cast<const ModelFileAnimationV25*>(c.Get(MODEL_CHUNK_ANIM))->bank->animations[0];
        // The duration lies one pointer into the kit data, so the offset comes from the builder's
        // pointer size. The bytes are copied because the position in the blob need not be aligned
        // for a float.
        float zero = 0.0f;
        std::memcpy(idle->data.animation + b.KitPointerSize(), &zero, 4);  // a duration of 0
    }));
    CLogCapture log;
    CModelFile* file = Get(u"box.tmdl2");
    m_manager->Update(MODEL_UPDATE_BLOCKING);
    EXPECT_EQ(file->Stage(), MODEL_STAGE_READY);
    const CModelFilePackData* pack = file->GetPackData();
    // The dropped animation leaves a null entry and the others keep their index: animation 1 is
    // still found at 1. Code that walks the bank must therefore check each entry.
    EXPECT_EQ(pack->GetAnimationBank()->animations[0], nullptr);
    EXPECT_EQ(pack->GetKitAnimation(0), nullptr);
    EXPECT_NE(pack->GetKitAnimation(1), nullptr);
    EXPECT_TRUE(Logged(CLogCapture::Take(), "animation 0 dropped"));
}

TEST_F(ModelFileTest, AnInMemoryImageIsReadyAtOnce) {
    const std::vector<uint8_t> image = ModelTestImage();
    // No file of this name was added and no update runs, so the stage and the zero count of
    // information calls show that the load used only the given bytes.
    CModelFile* file = m_manager->GetModelFile(u"memory.tmdl2", image.data(), static_cast<uint32_t>(image.size()), 0,
                                               0, 0, ModelMemCategoriesDefault(), 1);
    file->AddRef();
    m_held.push_back(file);
    EXPECT_EQ(file->GetPackData()->Stage(), LOAD_STAGE_READY);
    EXPECT_EQ(CModelTestFiles::s_infoCalls, 0);
}

TEST_F(ModelFileTest, TheBudgetSpreadsWorkOverFrames) {
    for (const char16_t* name : {u"a.tmdl2", u"b.tmdl2", u"c.tmdl2", u"d.tmdl2"})
        AddFile(name, ModelTestImage());
    std::vector<CModelFile*> files;
    for (const char16_t* name : {u"a.tmdl2", u"b.tmdl2", u"c.tmdl2", u"d.tmdl2"})
        files.push_back(Get(name));
    // Each clock read costs 0.4 ms: the pack data pass (1 ms) requests two files.
    CModelTestRuntime::s_ticksPerRead = 400;
    // Two requests fit into one pass, so four files need two updates: 2 reads pending after the
    // first, 4 after the second.
    m_manager->Update(0);
    EXPECT_EQ(CModelTestFiles::s_pending.size(), 2u);
    m_manager->Update(0);
    EXPECT_EQ(CModelTestFiles::s_pending.size(), 4u);
    CModelTestRuntime::s_ticksPerRead = 0;
    for (CModelFile* file : files)
        ASSERT_TRUE(UpdateUntilReady(file));
}

namespace {

// Stands in for the model that owns a waiter. The waiter must stay the first member, because
// AsModel turns its address straight into that of the whole struct.
struct FakeModel {
    ModelBankWaiter waiter;
    bool banksReady = false;
    bool cancelled = false;
    int finished = 0;
};
FakeModel* AsModel(ModelBankWaiter* waiter) { return reinterpret_cast<FakeModel*>(waiter); }

}  // namespace

TEST_F(ModelFileTest, BankWaitersFinishWhenTheirBanksAreReady) {
    ModelRuntimeHandlers handlers;
    handlers.isShuttingDown = [] { return CModelTestRuntime::s_shuttingDown; };
    handlers.loadCancelled = [](ModelBankWaiter* w) { return AsModel(w)->cancelled; };
    handlers.animationBanksReady = [](ModelBankWaiter* w) { return AsModel(w)->banksReady; };
    handlers.finishAnimationBanks = [](ModelBankWaiter* w, bool) { ++AsModel(w)->finished; };
    ModelFileSetRuntimeHandlers(handlers);
    FakeModel waiting, ready, cancelled;
    ready.banksReady = true;
    // Its banks are marked ready as well, so only the cancelled flag can keep it from being
    // finished. This fixes the order of the checks: cancelled first, then the banks.
    cancelled.cancelled = true;
    cancelled.banksReady = true;
    m_manager->AppendBankWaiter(&waiting.waiter);
    m_manager->AppendBankWaiter(&ready.waiter);
    m_manager->PrependBankWaiter(&cancelled.waiter);
    m_manager->Update(0);
    EXPECT_EQ(ready.finished, 1);
    EXPECT_FALSE(ready.waiter.link.IsLinked());
    EXPECT_EQ(cancelled.finished, 0);  // a cancelled load is unlinked without its banks
    EXPECT_FALSE(cancelled.waiter.link.IsLinked());
    EXPECT_TRUE(waiting.waiter.link.IsLinked());
    // A second update must not finish the ready model again, since it left the list in the first.
    m_manager->Update(0);
    EXPECT_EQ(ready.finished, 1);
    // The waiter's link is part of a local variable, so it has to leave the manager's list before
    // the test returns; otherwise the list would point into a dead stack frame.
    m_manager->RemoveBankWaiter(&waiting.waiter);
    EXPECT_FALSE(waiting.waiter.link.IsLinked());
}
