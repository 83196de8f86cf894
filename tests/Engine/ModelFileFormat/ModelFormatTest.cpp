// Model files as the writer makes them: the round trip through the pack
// format in both layouts, the records that come back, and validation, which
// turns each kind of damaged record into a dropped record or a failed file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/Token/Token.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Adds nothing to the shared platform fixture; it gives the tests of this file their own suite
// name.
class ModelFormatTest : public TestPlatformFixture {};

}  // namespace

TEST_F(ModelFormatTest, WriteReadWriteIsByteIdenticalInBothLayouts) {
    // Both layouts go through the same steps, so a field whose width or padding is right in one
    // layout and wrong in the other shows up here.
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        const std::vector<uint8_t> image = ModelTestImage(bitness);
        TArray<uint8_t> again;
        // The rewrite reads the image into records and writes those out again. A field that the
        // reader and the writer treat differently therefore changes the bytes, even if no other
        // test looks at that field.
        ASSERT_TRUE(ModelFileRewrite(static_cast<uint32_t>(image.size()), image.data(), &again));
        // The sizes must match before the bytes are compared, because memcmp reads image.size()
        // bytes from both blocks and would run past the end of a shorter result.
        ASSERT_EQ(again.Count(), image.size()) << "bitness " << bitness;
        EXPECT_EQ(std::memcmp(again.Data(), image.data(), image.size()), 0) << "bitness " << bitness;
    }
}

TEST_F(ModelFormatTest, RecordsReadBackThroughEveryChunk) {
    const std::vector<uint8_t> image = ModelTestImage(PACK_BITNESS_32);
    EXPECT_EQ(PackFileGetType(static_cast<uint32_t>(image.size()), image.data()), MODEL_FILE_TYPE);
    CModelTestRead read(image);
    ASSERT_TRUE(read.Ok());
    const ModelFileChunks& c = read.chunks;
    // The lines below follow these eight pointers without further checks, so a missing chunk has
    // to stop the test here.
    ASSERT_TRUE(c.modl && c.anim && c.coll && c.prps && c.skel && c.tool && c.geom && c.expa);
    ASSERT_EQ(TestValue(c.modl->permutationsCount), 2u);
    EXPECT_EQ(TestValue(c.modl->permutations[1].token), ModelTestToken("blue"));
    EXPECT_EQ(TestValue(c.modl->permutations[0].materials[1]), nullptr);
    EXPECT_EQ(TestValue(c.modl->permutations[0].materials[0]->sortOrder), 10u);
    // 6 is a shape that validation accepts, as the clean run at the end of this test shows. The
    // damage table further down uses 7 as the first value past the end.
    EXPECT_EQ(TestValue(c.modl->cloudData->emitters[0].spawnShape), 6);
    EXPECT_EQ(TestValue(c.modl->boundingSphere->radius), 26.0f);
    const ModelGrannySkeletonV1* skeleton = c.skel->skeletonData->grannyModel->Skeleton;
    ASSERT_EQ(TestValue(skeleton->BonesCount), 3u);
    EXPECT_STREQ(skeleton->Bones[2].Name, "Box:Head");
    // Validation wants each parent to come before its child, so the first bone can have no parent.
    // All bits set is how that is stored.
    EXPECT_EQ(TestValue(skeleton->Bones[0].ParentIndex), 0xFFFFFFFFu);
    const ModelMeshGeometryV1* geometry = c.geom->meshes[0]->geometry;
    // verticesCount counts bytes, not vertices: 8 vertices of 28 bytes make 224. The number of
    // vertices is kept apart in verts.vertexCount, and the two have to agree.
    EXPECT_EQ(TestValue(geometry->verts.mesh.verticesCount), 8 * 28u);
    EXPECT_EQ(TestValue(geometry->indices.indicesCount), 36u);
    EXPECT_EQ(PackTextLength(c.prps->properties[0].strVal), 13u);
    EXPECT_STREQ(c.tool->region, "test");
    // Durations come from the kit blobs of the file's own width.
    TArray<uint64_t> tokens;
    TArray<float> durations;
    TArray<uint32_t> compound;
    // The output arrays run in parallel, so row i of each describes the same animation. Outputs
    // that are not wanted are passed as null.
    ModelFileListAnimations(*c.anim->bank, read.KitPointerSize(), &tokens, &durations, nullptr, nullptr, &compound);
    ASSERT_EQ(tokens.Count(), 3u);
    EXPECT_EQ(tokens[2], ModelTestToken("idlespin"));
    EXPECT_EQ(durations[0], 2.0f);
    // The bank holds two animations, of 2.0 and 1.5 seconds, so the third row is not a bank entry
    // of its own. It is a compound one, and its 3.5 is the sum of the two.
    EXPECT_EQ(durations[2], 3.5f);
    EXPECT_EQ(compound[2], 1u);
    // Starts at a value other than the expected one, so that a validation which does not write the
    // count fails the check for 0.
    unsigned dropped = 99;
    // Validation clears pointers in the struct it is given, so it gets a copy and read.chunks
    // keeps its own.
    ModelFileChunks chunks = c;
    EXPECT_TRUE(ModelFileValidate(&chunks, read.KitPointerSize(), &dropped));
    EXPECT_EQ(dropped, 0u);
}

TEST_F(ModelFormatTest, FourAndEightByteBlobsLoadToEqualAnimations) {
    CModelTestRead narrow(ModelTestImage(PACK_BITNESS_32));
    CModelTestRead wide(ModelTestImage(PACK_BITNESS_64));
    ASSERT_TRUE(narrow.Ok() && wide.Ok());
    ASSERT_EQ(wide.KitPointerSize(), 8u);
    for (uint32_t i = 0; i < 2; ++i) {
        void* ownedNarrow = nullptr;
        void* ownedWide = nullptr;
        // The pointer size passed must be that of the file the blob came from, not that of the
        // running program. The last argument receives a block if the loader had to allocate one,
        // and the caller then owns it.
        const KitAnimation* a = KitAnimationLoad(&narrow.chunks.anim->bank->animations[i]->data, 4, &ownedNarrow);
        const KitAnimation* b = KitAnimationLoad(&wide.chunks.anim->bank->animations[i]->data, 8, &ownedWide);
        ASSERT_TRUE(a && b);
        EXPECT_NE(ownedNarrow, nullptr);
        EXPECT_EQ(ownedWide, nullptr);  // rebased in place
        EXPECT_TRUE(KitAnimationEqual(*a, *b));
        EXPECT_STREQ(KitTrackGroupAt(*a, 0)->transformTracks[2].boneName, "Box:Head");
        EXPECT_EQ(TestValue(b->duration), i ? 1.5f : 2.0f);
        // Just the narrow load made a block of its own. The wide animation lies inside the image
        // held by wide, so there is nothing to free for it, and b is valid no longer than that
        // image.
        MEM_FREE(ownedNarrow);
    }
}

namespace {

// One row of the validation table: a change made to the sample's records, whether the file should
// still be usable, and what the chunks must look like afterwards.
struct ValidateCase {
    const char* name;
    // Runs before the sample is written, so the damage passes through the writer and the reader
    // like that of a real file.
    std::function<void(CModelFileBuilder&, ModelFileContent&)> change;
    bool fileOk;
    // Left empty for files that fail as a whole, where there is no surviving state to describe.
    std::function<bool(const ModelFileChunks&)> after;
};

// The content hands its records out as const. The cast is needed here because this helper returns
// the top record itself; the helpers below step through a pointer member first, and constness does
// not carry across that step.
ModelFileDataV65* Modl(ModelFileContent& c) {
    return const_cast<ModelFileDataV65*>(static_cast<const ModelFileDataV65*>(c.Get(MODEL_CHUNK_MODL)));
}
ModelMeshGeometryV1* Geometry(ModelFileContent& c) {
    return static_cast<const ModelFileGeometryV1*>(c.Get(MODEL_CHUNK_GEOM))->meshes[0]->geometry;
}
ModelAnimationDataV33* Animation(ModelFileContent& c, uint32_t i) {
    return static_cast<const ModelFileAnimationV25*>(c.Get(MODEL_CHUNK_ANIM))->bank->animations[i];
}
ModelBoneData* Bones(ModelFileContent& c) {
    return static_cast<const ModelFileSkeletonV1*>(c.Get(MODEL_CHUNK_SKEL))->skeletonData->grannyModel->Skeleton->Bones;
}

}  // namespace

TEST_F(ModelFormatTest, ValidationDropsBadRecordsAndFailsUnusableFiles) {
    // Most rows use the first value past a limit. The mesh has 8 vertices, so index 8 is the first
    // bad one; a count of 9 would need 252 bytes where 224 are stored; and byte 28 * 3 + 16 + 1 is
    // the second bone index of vertex 3. The checks also look at a neighbouring record where that
    // matters, to show that a drop does not spread further than it should.
    const ValidateCase cases[] = {
        {"sort order past the table drops the material",
         [](auto&, auto& c) { Modl(c)->permutations[1].materials[0]->sortOrder = 17; }, true,
         [](const ModelFileChunks& k) { return !k.modl->permutations[1].materials[0] && k.modl->permutations[0].materials[0]; }},
        {"spawn shape past its table drops the clouds",
         [](auto&, auto& c) { Modl(c)->cloudData->emitters[0].spawnShape = 7; }, true,
         [](const ModelFileChunks& k) { return !k.modl->cloudData; }},
        {"curve type past its table drops the clouds",
         [](auto&, auto& c) { Modl(c)->cloudData->emitters[0].opacityCurve->curveType = 3; }, true,
         [](const ModelFileChunks& k) { return !k.modl->cloudData; }},
        {"obstacle type past its table drops obstacles and what names them",
         [](auto&, auto& c) { Modl(c)->obstacles[0].type = 4; }, true,
         [](const ModelFileChunks& k) { return !k.modl->obstaclesCount && !k.modl->cloudData && k.modl->clothDataCount; }},
        {"an emitter index past the emitters drops the clouds",
         [](auto&, auto& c) { Modl(c)->cloudData->clouds[0].emitterIndices[0] = 1; }, true,
         [](const ModelFileChunks& k) { return !k.modl->cloudData; }},
        {"a lightning child past the nodes drops the lightning",
         [](auto&, auto& c) { Modl(c)->lightningData->nodes[0].childrenIndices[0] = 2; }, true,
         [](const ModelFileChunks& k) { return !k.modl->lightningData && k.modl->streakData; }},
        {"soft-body bytes that are not whole vertices drop the soft bodies",
         [](auto&, auto& c) { Modl(c)->softBodyData[0].vertBytesCount = 35; }, true,
         [](const ModelFileChunks& k) { return !k.modl->softBodyDataCount; }},
        {"a mesh index past its vertices drops the mesh",
         [](auto&, auto& c) { Geometry(c)->indices.indices[5] = 8; }, true,
         [](const ModelFileChunks& k) { return !k.geom->meshesCount; }},
        {"vertex bytes that disagree with the count drop the mesh",
         [](auto&, auto& c) { Geometry(c)->verts.vertexCount = 9; }, true,
         [](const ModelFileChunks& k) { return !k.geom->meshesCount; }},
        {"a format with both kinds of texture coordinates drops the mesh",
         [](auto&, auto& c) { Geometry(c)->verts.mesh.fvf |= 0x10000; }, true,
         [](const ModelFileChunks& k) { return !k.geom->meshesCount; }},
        {"a mesh material past every permutation drops the mesh",
         [](auto&, auto& c) { static_cast<const ModelFileGeometryV1*>(c.Get(MODEL_CHUNK_GEOM))->meshes[0]->materialIndex = 2; },
         true, [](const ModelFileChunks& k) { return !k.geom->meshesCount; }},
        {"a vertex bone index past the bindings drops the mesh",
         [](auto&, auto& c) { Geometry(c)->verts.mesh.vertices[28 * 3 + 16 + 1] = 3; }, true,
         [](const ModelFileChunks& k) { return !k.geom->meshesCount; }},
        {"a cloth material past every permutation drops the cloth",
         [](auto&, auto& c) { Modl(c)->clothData[0].materialIndex = 5; }, true,
         [](const ModelFileChunks& k) { return !k.modl->clothDataCount && k.modl->cloudData; }},
        {"trigger counts that differ clear the triggers",
         [](auto&, auto& c) { Animation(c, 1)->triggerTokensCount = 0; }, true,
         [](const ModelFileChunks& k) {
             // Times and tokens are pairs by position, so when their counts differ neither list
             // can be trusted and both are emptied. The animation itself stays in the bank.
             const ModelAnimationDataV33* a = k.anim->bank->animations[1];
             return !a->triggerTimesCount && !a->triggerTokensCount;
         }},
        {"a non-finite trigger time clears the triggers",
         [](auto&, auto& c) { Animation(c, 1)->triggerTimes[0] = NAN; }, true,
         [](const ModelFileChunks& k) { return !k.anim->bank->animations[1]->triggerTimesCount; }},
        {"more than three variants clear the variants",
         [](auto&, auto& c) { Animation(c, 0)->variantCount = 4; }, true,
         [](const ModelFileChunks& k) { return !k.anim->bank->animations[0]->variantCount; }},
        {"a variant index past the bank clears the variants",
         [](auto&, auto& c) {
             // The bank has two animations, so index 2 is the first one past it. The count of 1 is
             // legal, which leaves the index as the sole reason for clearing.
             Animation(c, 0)->variantCount = 1;
             Animation(c, 0)->variantIndices[0] = 2;
         },
         true, [](const ModelFileChunks& k) { return !k.anim->bank->animations[0]->variantCount; }},
        {"a valid variant stays",
         [](auto&, auto& c) {
             // The counterpart of the row above: the same count with an index inside the bank must
             // survive, so validation is not simply clearing every variant.
             Animation(c, 0)->variantCount = 1;
             Animation(c, 0)->variantIndices[0] = 1;
         },
         true, [](const ModelFileChunks& k) { return k.anim->bank->animations[0]->variantCount == 1; }},
        {"a kit pointer table out of order drops the animation",
         [](auto&, auto& c) { std::swap(Animation(c, 0)->data.pointers[0], Animation(c, 0)->data.pointers[1]); }, true,
         [](const ModelFileChunks& k) { return !k.anim->bank->animations[0] && k.anim->bank->animations[1]; }},
        {"a collision index past its vertices drops the collision",
         [](auto&, auto& c) {
             // One bad index costs the whole collision chunk, not just the mesh that holds it,
             // which is why the check looks at the chunk pointer.
             const_cast<ModelFileCollisionV10*>(static_cast<const ModelFileCollisionV10*>(c.Get(MODEL_CHUNK_COLL)))
                 ->meshes[0].indices[0] = 3;
         },
         true, [](const ModelFileChunks& k) { return !k.coll; }},
        {"a bone whose parent comes later fails the file", [](auto&, auto& c) { Bones(c)[1].ParentIndex = 2; }, false, {}},
        {"a bone that is its own parent fails the file", [](auto&, auto& c) { Bones(c)[0].ParentIndex = 0; }, false, {}},
        {"a bone without a name fails the file", [](auto&, auto& c) { Bones(c)[0].Name = nullptr; }, false, {}},
    };
    for (const ValidateCase& test : cases) {
        // Each row builds its own image, so damage does not carry over to the next. The read
        // itself must succeed: these records are well formed as far as the pack format goes, and
        // validation is what has to object.
        CModelTestRead read(ModelTestImage(PACK_BITNESS_32, test.change));
        ASSERT_TRUE(read.Ok()) << test.name;
        // The counter keeps growing from row to row, so each row compares with the value it
        // started from.
        const unsigned failures = DataCheckGetFailures();
        ModelFileChunks chunks = read.chunks;
        // The pointer size 4 belongs to the 32-bit layout written above, and the two must be
        // changed together.
        EXPECT_EQ(ModelFileValidate(&chunks, 4), test.fileOk) << test.name;
        // The first seven characters of the name mark a row without damage. A new row that should
        // log nothing has to begin with the same words, or it will be expected to raise the
        // failure count.
        if (std::strncmp(test.name, "a valid", 7) != 0) {
            EXPECT_GT(DataCheckGetFailures(), failures) << test.name << ": logged";
        }
        // Calling an empty std::function throws, so rows without a check are skipped.
        if (test.after) {
            EXPECT_TRUE(test.after(chunks)) << test.name;
        }
    }
}
