// Model chunks written at old versions and read at the current ones: every
// version of every table, and the steps that carry what matching by name
// cannot (vis tracks to bone tokens, import sequences, root motions and
// properties leaving the tool chunk, mirror data, mesh bone bindings).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Services/Token/Token.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

namespace {

class ModelUpgradeTest : public TestPlatformFixture {};

// The record pointer carries no type, so the caller must pair each version with a struct that has
// that version's layout.
struct OldChunk {
    uint32_t code;
    unsigned version;
    const void* record;
};

// The sample file with the given chunks left out and the old chunks written
// at their versions; then read back through the readers' upgrade.
std::vector<uint8_t> OldImage(CModelFileBuilder& builder, const std::vector<uint32_t>& dropped,
                              const std::vector<OldChunk>& old) {
    ModelFileContent content;
    ModelSampleBuild(&builder, &content);
    for (uint32_t code : dropped)
        content.Set(code, nullptr);
    // The sample's own record for the code is cleared first, so the file ends up with the old
    // chunk alone and not with a current one beside it.
    for (const OldChunk& chunk : old)
        content.Set(chunk.code, nullptr);
    IPackFile* pack = PackFileCreateEmpty(MODEL_FILE_TYPE);
    // The content's records and MODEL_CHUNKS share one index. Chunks that were not replaced go out
    // at their newest version, versionCount - 1.
    for (unsigned i = 0; i < MODEL_CHUNK_TYPE_COUNT; ++i)
        if (content.records[i])
            pack->WriteChunk(MODEL_CHUNKS[i].code, MODEL_CHUNKS[i].versionCount - 1, MODEL_CHUNKS[i].schema,
                             content.records[i]);
    for (const OldChunk& chunk : old)
        ModelFileWriteChunkAt(pack, chunk.code, chunk.version, chunk.record);
    TArray<uint8_t> bytes;
    // The builder decides the pointer width of the file, so a test covers the 64-bit layout simply
    // by making its builder with that bitness.
    EXPECT_TRUE(pack->WriteToBuffer(&bytes, builder.Bitness()));
    pack->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

const ModelFileAnimationV25* SampleAnimations(CModelFileBuilder& builder) {
    // The content object is gone when this returns while the record is still in use, so callers
    // keep the builder alive for as long as they read from it.
    ModelFileContent content;
    ModelSampleBuild(&builder, &content);
    return static_cast<const ModelFileAnimationV25*>(content.Get(MODEL_CHUNK_ANIM));
}

// Reads a chunk at its current version from an upgraded image.
class CUpgraded {
public:
    explicit CUpgraded(const std::vector<uint8_t>& image) {
        m_pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
        // The steps run in this order and stop at the first that fails, which leaves ok false.
        // Tests assert ok before calling Get, which uses the pack without a check.
        ok = m_pack && ModelFileApplyChunkFilters(m_pack) && ModelFileFilterStoredFiles(m_pack);
    }
    ~CUpgraded() {
        for (uint32_t code : m_locked)
            m_pack->UnlockChunk(code);
        if (m_pack)
            m_pack->Release();
    }
    template <class T>
    const T* Get(uint32_t code) {
        const PackFilter* filter = ModelFileChunkFilter(code);
        // A chunk still at another version gives null instead of a record with the wrong layout,
        // so a non-null result also proves that the upgrade reached the newest version.
        if (m_pack->GetChunkVersion(code) != static_cast<int>(filter->versionCount - 1))
            return nullptr;
        uint32_t bytes = 0;
        void* data = m_pack->LockChunk(code, filter->versionCount - 1, &bytes);
        // One entry is kept per successful lock, so asking for the same code twice is matched by
        // two unlocks.
        if (data)
            m_locked.push_back(code);
        return static_cast<const T*>(data);
    }
    bool ok = false;

private:
    IPackFile* m_pack = nullptr;
    std::vector<uint32_t> m_locked;
};

ModelGrannyModelV1* Skeleton(CModelFileBuilder& b, std::initializer_list<const char*> names) {
    auto* skeleton = b.New<ModelGrannySkeletonV1>();
    skeleton->Name = b.Text("s");
    skeleton->BonesCount = static_cast<uint32_t>(names.size());
    // BonesCount is set just above and used here as the array's length, so the two cannot
    // disagree.
    skeleton->Bones = b.New<ModelBoneData>(skeleton->BonesCount);
    uint32_t i = 0;
    for (const char* name : names) {
        skeleton->Bones[i].Name = b.Text(name);
        // The first bone is the root, marked by 0xFFFFFFFF, and the rest hang directly from it.
        // The order of the names is the bone index the tests later expect.
        skeleton->Bones[i].ParentIndex = i ? 0 : 0xFFFFFFFF;
        ++i;
    }
    auto* model = b.New<ModelGrannyModelV1>();
    model->Name = b.Text("s");
    model->Skeleton = skeleton;
    return model;
}

}  // namespace

TEST_F(ModelUpgradeTest, EveryVersionOfEveryTableReadsAtTheCurrentVersion) {
    for (const ModelChunkInfo& info : MODEL_CHUNKS) {
        const PackFilter* filter = ModelFileChunkFilter(info.code);
        ASSERT_TRUE(filter);
        ASSERT_EQ(TestValue(filter->versionCount), info.versionCount);
        // The newest entry of the filter must be the very schema the writer uses, otherwise
        // freshly written files would be read by another layout than their own.
        EXPECT_EQ(TestValue(filter->versions[info.versionCount - 1].rootType), info.schema);
        // Version 0 has no earlier version to be converted from, so a step function there would
        // have nothing to work on.
        EXPECT_FALSE(filter->versions[0].filterFunc);
        for (unsigned v = 0; v < filter->versionCount; ++v) {
            const PackVersion& entry = filter->versions[v];
            if (entry.skip && v + 1 != filter->versionCount) {
                EXPECT_FALSE(entry.filterFunc) << info.code << " " << v;
            }
            // An entry without a root type has no layout that a record could be written with.
            if (!entry.rootType)
                continue;
            // A zeroed record at that version, alone in its file.
            std::vector<uint8_t> record(PackStructSize(entry.rootType, 8));
            // The record was sized for 8-byte pointers, the width in memory, although the file
            // below is written with 32-bit ones. Being all zero, it gives each step empty arrays
            // and null pointers to deal with.
            IPackFile* pack = PackFileCreateEmpty(MODEL_FILE_TYPE);
            ModelFileWriteChunkAt(pack, info.code, v, record.data());
            TArray<uint8_t> bytes;
            ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
            pack->Release();
            CUpgraded read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            ASSERT_TRUE(read.ok);
            // Only whether a record comes back matters, so the type asked for is a placeholder and
            // nothing is read through it.
            EXPECT_TRUE(read.Get<uint8_t>(info.code))
                << std::string(reinterpret_cast<const char*>(&info.code), 4) << " version " << v;
        }
    }
}

// In both layouts: the pointer tables the upgrade gives the blobs have the
// file's pointer width.
TEST_F(ModelUpgradeTest, AnimationsFromVersion11ReachTheCurrentLayout) {
    enum SkeletonCase { SKELETON_CURRENT, SKELETON_NONE, SKELETON_OLD };
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        for (SkeletonCase skeletonCase : {SKELETON_CURRENT, SKELETON_NONE, SKELETON_OLD}) {
            SCOPED_TRACE(testing::Message() << "bitness " << bitness << ", skeleton case " << skeletonCase);
            CModelFileBuilder b(bitness);
            // The blob of a real animation is borrowed from the sample, so the pointer table the
            // upgrade makes can be compared with the one the writer made for the same bytes.
            const ModelAnimationDataV33& sample = *SampleAnimations(b)->bank->animations[0];

            float keys[3][2] = {{0, 1}, {2, 3}, {4, 5}};
            // Each track starts with a bone index and a key count. Index 7 lies outside the sample
            // skeleton and sits in the middle, so dropping it must also close the gap between the
            // other two.
            ModelVisTrackDataV0 vis[3] = {{0, 2, keys[0]}, {7, 2, keys[1]}, {1, 2, keys[2]}};
            ModelUVAnimationV0 uv{};
            uv.uvAnimId = 200;
            ModelMatConstAnimV0 matConst{};
            matConst.matIndex = 3;
            // The ids 9 and 2 are out of order on purpose; the result is expected as 2 and 9.
            ModelAnimPropertyDataV25 properties[2] = {};
            properties[0].id = 9;
            properties[1].id = 2;
            ModelAnimationDataV0 animation{};
            animation.token = ModelTestToken("walk");
            // The old form holds just a count and the bytes, with no pointer table.
            animation.data = {sample.data.animationCount, sample.data.animation};
            animation.moveSpeed = 2.5f;
            animation.visTrackDataCount = 3;
            animation.visTrackData = vis;
            animation.uvAnimDataCount = 1;
            animation.uvAnimData = &uv;
            animation.matConstAnimCount = 1;
            animation.matConstAnim = &matConst;
            animation.propertiesCount = 2;
            animation.properties = properties;
            ModelAnimationDataV0* animations[1] = {&animation};
            uint64_t tokens[3] = {9, 2, 5};
            ModelAnimationImportDataV0 import{u"other.tmdl2", 3, tokens};
            ModelFileAnimationBankV0 bank{};
            bank.animationsCount = 1;
            bank.animations = animations;
            bank.importsCount = 1;
            bank.imports = &import;

            // At version 11 the animation bank itself is the chunk's root, while the current
            // record reaches it through a bank pointer.
            std::vector<OldChunk> old = {{MODEL_CHUNK_ANIM, 11, &bank}};
            ModelFileSkeletonV0 oldSkeleton{};
            std::vector<uint32_t> dropped;
            if (skeletonCase == SKELETON_NONE)
                dropped.push_back(MODEL_CHUNK_SKEL);
            // An empty skeleton at version 0 replaces the sample's, so a skeleton chunk is present
            // but not at the version the track conversion needs.
            if (skeletonCase == SKELETON_OLD)
                old.push_back({MODEL_CHUNK_SKEL, 0, &oldSkeleton});
            CUpgraded read(OldImage(b, dropped, old));
            ASSERT_TRUE(read.ok);
            const auto* anim = read.Get<ModelFileAnimationV25>(MODEL_CHUNK_ANIM);
            ASSERT_TRUE(anim && anim->bank);
            ASSERT_EQ(TestValue(anim->bank->animationsCount), 1u);
            const ModelAnimationDataV33& got = *anim->bank->animations[0];
            EXPECT_EQ(TestValue(got.token), TestValue(animation.token));
            EXPECT_EQ(TestValue(got.moveSpeed), 2.5f);
            EXPECT_EQ(TestValue(got.animLod), nullptr);
            ASSERT_EQ(TestValue(got.uvAnimDataCount), 1u);
            EXPECT_EQ(TestValue(got.uvAnimData[0].uvAnimId), 200u);
            ASSERT_EQ(TestValue(got.matConstAnimCount), 1u);
            // The old material index is carried over unchanged as the id, so 3 stays 3.
            EXPECT_EQ(TestValue(got.matConstAnim[0].materialId), 3u);
            ASSERT_EQ(TestValue(got.propertiesCount), 2u);
            EXPECT_EQ(TestValue(got.properties[0].id), 2u);
            EXPECT_EQ(TestValue(got.properties[1].id), 9u);
            ASSERT_EQ(TestValue(anim->bank->importsCount), 1u);
            ASSERT_EQ(TestValue(anim->bank->imports[0].sequencesCount), 3u);
            // The import listed bare tokens in the order 9, 2, 5. They come back sorted as
            // sequence entries, with duration 0 because the old form held none.
            const uint64_t sorted[3] = {2, 5, 9};
            for (uint32_t i = 0; i < 3; ++i) {
                EXPECT_EQ(TestValue(anim->bank->imports[0].sequences[i].name), sorted[i]);  // packed: by value
                EXPECT_EQ(TestValue(anim->bank->imports[0].sequences[i].duration), 0.0f);
            }
            // The blob gains the pointer table the writer made for it.
            ASSERT_EQ(TestValue(got.data.animationCount), TestValue(sample.data.animationCount));
            ASSERT_EQ(TestValue(got.data.pointersCount), TestValue(sample.data.pointersCount));
            // The table has four bytes per entry in both bitnesses, hence the factor 4 for the
            // length compared.
            EXPECT_EQ(std::memcmp(got.data.pointers, sample.data.pointers, 4 * size_t{sample.data.pointersCount}), 0);

            // Tracks of bones 0 and 1 keep their keys; bone 7 is past the skeleton.
            // Without a skeleton at version 1 every track goes.
            if (skeletonCase != SKELETON_CURRENT) {
                EXPECT_EQ(TestValue(got.visTrackDataCount), 0u);
                continue;
            }
            const auto* skel = read.Get<ModelFileSkeletonV1>(MODEL_CHUNK_SKEL);
            const ModelGrannySkeletonV1& bones = *skel->skeletonData->grannyModel->Skeleton;
            ASSERT_EQ(TestValue(got.visTrackDataCount), 2u);
            // The old track named its bone by index; the new one holds the token of that bone's
            // name, taken from the skeleton in the same file.
            EXPECT_EQ(TestValue(got.visTrackData[0].boneToken), ModelUtilNameToken(bones.Bones[0].Name));
            EXPECT_EQ(TestValue(got.visTrackData[1].boneToken), ModelUtilNameToken(bones.Bones[1].Name));
            ASSERT_EQ(TestValue(got.visTrackData[1].keysCount), 2u);
            // The track of bone 1 was third in the input and is now second. Its first key value is
            // 4, from keys[2], which shows that the keys moved along with their track.
            EXPECT_EQ(TestValue(got.visTrackData[1].keys[0]), 4.0f);
        }
    }
}

TEST_F(ModelUpgradeTest, ToolChunkHandsMotionsAndPropertiesToTheirOwnChunks) {
    for (bool withProperties : {true, false}) {
        SCOPED_TRACE(withProperties);
        CModelFileBuilder b(PACK_BITNESS_32);
        const ModelAnimationDataV33& sample = *SampleAnimations(b)->bank->animations[0];
        const char* obstacles[1] = {"wall"};
        ModelToolCloudV0 cloud{};
        cloud.obstacleNamesCount = 1;
        cloud.obstacleNames = obstacles;
        float keys[2] = {0, 1};
        ModelFloat3 values[2] = {{{1, 2, 3}}, {{4, 5, 6}}};
        // Sequence 7 with two key times and two positions; this layout has no rotations.
        ModelRootMotionV0 motion{7, 2, keys, 2, values};
        ModelPropertyData property{};
        property.id = 4;
        ModelToolBlitTextureV16 blit{3, u"tex.dds"};
        ModelToolAnimationV0 highLod{ModelTestToken("run"), u"run.gr2", {sample.data.animationCount, sample.data.animation}};
        ModelFileToolV0 tool{};
        tool.cloudData = &cloud;
        tool.motionsCount = 1;
        tool.motions = &motion;
        tool.propertiesCount = 1;
        tool.properties = &property;
        tool.blitTexturesCount = 1;
        tool.blitTextures = &blit;
        tool.highLodAnimationsCount = 1;
        tool.highLodAnimations = &highLod;

        // The sample's own root motion chunk is left out, so whatever is read from that chunk
        // later can only have come from the tool chunk.
        std::vector<uint32_t> dropped = {MODEL_CHUNK_ROOT};
        if (!withProperties)
            dropped.push_back(MODEL_CHUNK_PRPS);
        // The sample is built once more just to learn which properties it holds, since those must
        // still be there after the merge.
        ModelFileContent sampleContent;
        ModelSampleBuild(&b, &sampleContent);
        const auto* sampleProperties = static_cast<const ModelFileProperties*>(sampleContent.Get(MODEL_CHUNK_PRPS));
        CUpgraded read(OldImage(b, dropped, {{MODEL_CHUNK_TOOL, 0, &tool}}));
        ASSERT_TRUE(read.ok);

        const auto* got = read.Get<ModelFileToolV16>(MODEL_CHUNK_TOOL);
        ASSERT_TRUE(got);
        ASSERT_EQ(TestValue(got->obstacleNamesCount), 1u);
        EXPECT_STREQ(got->obstacleNames[0], "wall");
        ASSERT_EQ(TestValue(got->blitTexturesCount), 1u);
        EXPECT_EQ(std::u16string(got->blitTextures[0].filename), u"tex.dds");
        ASSERT_EQ(TestValue(got->highLodAnimationsCount), 1u);
        // The animation in the tool chunk was given without a pointer table as well, and must gain
        // one with as many entries as the sample's.
        EXPECT_EQ(TestValue(got->highLodAnimations[0].data.pointersCount), TestValue(sample.data.pointersCount));

        const auto* root = read.Get<ModelFileRootMotionV1>(MODEL_CHUNK_ROOT);
        ASSERT_TRUE(root);
        ASSERT_EQ(TestValue(root->rootMotionsCount), 1u);
        EXPECT_EQ(TestValue(root->rootMotions[0].sequence), 7u);
        ASSERT_EQ(TestValue(root->rootMotions[0].keysCount), 2u);
        ASSERT_EQ(TestValue(root->rootMotions[0].posValuesCount), 2u);
        // The last component of the second position, {4, 5, 6}, shows that the array was carried
        // whole and not only its first element.
        EXPECT_EQ(TestValue(root->rootMotions[0].posValues[1].v[2]), 6.0f);
        EXPECT_EQ(TestValue(root->rootMotions[0].quatValuesCount), 0u);

        const auto* prps = read.Get<ModelFileProperties>(MODEL_CHUNK_PRPS);
        ASSERT_TRUE(prps);
        // The tool's property is added after those already present. With three in the sample it
        // would land at index 3 and make the count 4; without a properties chunk it is the only
        // one, at index 0.
        const uint32_t kept = withProperties ? sampleProperties->propertiesCount : 0;
        EXPECT_EQ(TestValue(prps->fixedOffsetDataCount),
                  withProperties ? TestValue(sampleProperties->fixedOffsetDataCount) : 0u);
        ASSERT_EQ(TestValue(prps->propertiesCount), kept + 1);
        for (uint32_t i = 0; i < kept; ++i)
            EXPECT_EQ(TestValue(prps->properties[i].id), TestValue(sampleProperties->properties[i].id));
        EXPECT_EQ(TestValue(prps->properties[kept].id), 4u);
    }
}

TEST_F(ModelUpgradeTest, SkeletonGainsMirrorDataAndMeshesBindBonesByName) {
    CModelFileBuilder b(PACK_BITNESS_32);
    // The pair is given by the tokens of "left" and "right", while the bones are called "b:left"
    // and "b:right". The match therefore rests on the name without its prefix.
    ModelBoneSymmetryV0 symmetry{ModelTestToken("left"), ModelTestToken("right")};
    ModelSkeletonDataV0 data{};
    data.grannyModel = Skeleton(b, {"b:left", "b:right", "b:mid", "plain"});
    data.boneSymmetriesCount = 1;
    data.boneSymmetries = &symmetry;
    ModelFileSkeletonV0 skeleton{&data, nullptr, nullptr};

    // One name exists in the skeleton and one does not, so both outcomes of the lookup are checked
    // in the same mesh.
    const char* names[2] = {"b:right", "b:none"};
    ModelMeshGeometryV0 geometry{};
    ModelMeshDataV0 mesh{};
    mesh.boneNamesCount = 2;
    mesh.boneNames = names;
    mesh.geometry = &geometry;
    ModelMeshDataV0* meshes[1] = {&mesh};
    ModelFileGeometryV0 geom{1, meshes};

    CUpgraded read(OldImage(b, {}, {{MODEL_CHUNK_SKEL, 0, &skeleton}, {MODEL_CHUNK_GEOM, 0, &geom}}));
    ASSERT_TRUE(read.ok);
    const auto* skel = read.Get<ModelFileSkeletonV1>(MODEL_CHUNK_SKEL);
    ASSERT_TRUE(skel && skel->skeletonData);
    const ModelMirrorSpec& mirrors = skel->skeletonData->mirrorSpec;
    // Sixteen bytes of header, then a 2-byte mirror index and one further byte for each of the
    // four bones: 16 + 3 * 4 = 28.
    ASSERT_EQ(TestValue(mirrors.mirrorSpecCount), 16u + 3 * 4);
    uint32_t header[4];
    std::memcpy(header, mirrors.mirrorSpec, 16);
    EXPECT_EQ(header[0], 0u);
    // The second header word is the number of bones. The third and fourth are byte offsets from
    // the start of the block to the two tables that follow.
    EXPECT_EQ(header[1], 4u);
    uint16_t mirror[4];
    // Four 16-bit indices make 8 bytes. They are copied out because the block is plain bytes with
    // no promise of alignment.
    std::memcpy(mirror, mirrors.mirrorSpec + header[2], 8);
    EXPECT_EQ(mirror[0], 1);  // left and right swap
    EXPECT_EQ(mirror[1], 0);
    EXPECT_EQ(mirror[2], 2);  // no partner: its own name
    EXPECT_EQ(mirror[3], 3);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(TestValue(mirrors.mirrorSpec[header[3] + i]), 0);

    const auto* got = read.Get<ModelFileGeometryV1>(MODEL_CHUNK_GEOM);
    ASSERT_TRUE(got);
    ASSERT_EQ(TestValue(got->meshesCount), 1u);
    const ModelMeshDataV66& m = *got->meshes[0];
    ASSERT_EQ(TestValue(m.boneBindingsCount), 2u);
    // The binding holds the token of "right", not of the full name "b:right".
    EXPECT_EQ(TestValue(m.boneBindings[0]), ModelTestToken("right"));
    EXPECT_EQ(TestValue(m.boneBindings[1]), 0u);
    ASSERT_TRUE(m.geometry);
    ASSERT_EQ(TestValue(m.geometry->transformsCount), 2u);
    // "b:right" is the second bone, so its index is 1.
    EXPECT_EQ(TestValue(m.geometry->transforms[0]), 1u);
    // An unknown bone also gets index 0, which is a real bone's index too. It is the zero token in
    // the bindings that tells the two apart.
    EXPECT_EQ(TestValue(m.geometry->transforms[1]), 0u);
}

TEST_F(ModelUpgradeTest, SkeletonThatRefersToAFileKeepsOnlyTheReference) {
    CModelFileBuilder b(PACK_BITNESS_32);
    ModelSkeletonDataV0 data{};
    data.grannyModel = Skeleton(b, {"a"});
    // The chunk holds both its own skeleton and a reference to a file, and the reference must win.
    ModelFileSkeletonV0 skeleton{&data, u"body.tmdl2", nullptr};
    const char* names[1] = {"a"};
    ModelMeshGeometryV0 geometry{};
    ModelMeshDataV0 mesh{};
    mesh.boneNamesCount = 1;
    mesh.boneNames = names;
    mesh.geometry = &geometry;
    ModelMeshDataV0* meshes[1] = {&mesh};
    ModelFileGeometryV0 geom{1, meshes};
    CUpgraded read(OldImage(b, {}, {{MODEL_CHUNK_SKEL, 0, &skeleton}, {MODEL_CHUNK_GEOM, 0, &geom}}));
    ASSERT_TRUE(read.ok);
    const auto* skel = read.Get<ModelFileSkeletonV1>(MODEL_CHUNK_SKEL);
    ASSERT_TRUE(skel);
    EXPECT_EQ(TestValue(skel->skeletonData), nullptr);
    EXPECT_EQ(std::u16string(skel->fileReference), u"body.tmdl2");
    // The referenced file cannot be opened: no skeleton, token and index 0.
    const auto* got = read.Get<ModelFileGeometryV1>(MODEL_CHUNK_GEOM);
    ASSERT_TRUE(got && got->meshes[0]->boneBindingsCount == 1);
    // The dropped skeleton did have a bone "a", so a zero token shows that the meshes no longer
    // bind to it once a reference is given.
    EXPECT_EQ(TestValue(got->meshes[0]->boneBindings[0]), 0u);
    EXPECT_EQ(TestValue(got->meshes[0]->geometry->transforms[0]), 0u);
}

TEST_F(ModelUpgradeTest, CollisionCubesBecomeBoxesAndAnimationsGetCollisionObjects) {
    CModelFileBuilder b(PACK_BITNESS_32);
    const uint64_t door = ModelTestToken("door"), open = ModelTestToken("open"), idle = ModelTestToken("idle"),
                   close = ModelTestToken("close");
    // Same name as the compound but with the number 2, so it has an animation here without being
    // the compound itself.
    const uint64_t doorVariant = Token64(door).WithNumber(2).Bits();
    struct Part {
        uint64_t token;
        float seconds;
    };
    const Part parts[] = {{open, 0.5f}, {idle, 2.0f}, {close, 0.5f}, {doorVariant, 1.0f}};
    auto* bank = b.New<ModelFileAnimationBankV25>();
    bank->animationsCount = 4;
    bank->animations = b.New<ModelAnimationDataV33*>(4);
    for (uint32_t i = 0; i < 4; ++i) {
        auto* animation = b.New<ModelAnimationDataV33>();
        animation->token = parts[i].token;
        // The parts differ only in token and duration, since the duration is what the expected
        // collision times are worked out from.
        KitAnimation kit{"a", parts[i].seconds, 1.0f / 30, 0, nullptr};
        b.Blob(kit, &animation->data);
        bank->animations[i] = animation;
    }
    // The compound consists of open, idle and close, so door should last 0.5 + 2.0 + 0.5 = 3.0
    // seconds.
    ModelCompoundAnimationDataV25 compound{door, open, idle, close};
    bank->compoundAnimationsCount = 1;
    bank->compoundAnimations = &compound;
    ModelFileAnimationV25 anim{bank, {}};

    uint64_t sequences[1] = {idle};
    // The first mesh is bound to the idle sequence and the second to none, which makes it count
    // for all the animations.
    ModelCollisionMeshV0 meshes[2] = {};
    meshes[0].animationSequencesCount = 1;
    meshes[0].animationSequences = sequences;
    // Three rows of four numbers. The lengths along the axes are 2, 3 and 4, which become the
    // box's dimensions, and the last column 1, 2, 3 becomes its position.
    ModelCollisionCubeV0 cube{{{2, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 4, 3}}, 5};
    ModelCollisionSphereV10 sphere{1.0f, {0, 0, 0}, 0};
    ModelFileCollisionV0 coll{};
    coll.meshesCount = 2;
    coll.meshes = meshes;
    coll.cubesCount = 1;
    coll.cubes = &cube;
    coll.spheresCount = 1;
    coll.spheres = &sphere;

    // The animation chunk is written at its current version, so only the collision chunk needs
    // upgrading, and it takes its sequences and durations from the other one.
    CUpgraded read(OldImage(b, {}, {{MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM, &anim}, {MODEL_CHUNK_COLL, 0, &coll}}));
    ASSERT_TRUE(read.ok);
    const auto* got = read.Get<ModelFileCollisionV10>(MODEL_CHUNK_COLL);
    ASSERT_TRUE(got);
    ASSERT_EQ(TestValue(got->boxesCount), 1u);
    const ModelCollisionBoxV10& box = got->boxes[0];
    EXPECT_NEAR(box.dimensions[0], 2, 1e-5);
    EXPECT_NEAR(box.dimensions[1], 3, 1e-5);
    EXPECT_NEAR(box.dimensions[2], 4, 1e-5);
    EXPECT_NEAR(box.position[2], 3, 1e-5);
    // The cube is not rotated. The sign is dropped because a quaternion and its negative stand for
    // the same rotation.
    EXPECT_NEAR(std::fabs(box.rotation[3]), 1, 1e-5);
    EXPECT_EQ(TestValue(box.surface), 5);
    EXPECT_EQ(TestValue(got->spheresCount), 1u);

    // The compound sums its parts; the numbered variant of the compound has
    // no animation of its own.
    std::vector<std::pair<uint64_t, float>> expected = {{door, 3.0f}, {open, 0.5f}, {idle, 2.0f}, {close, 0.5f}};
    // The collision animations are expected in order of token. Tokens come from names, so that
    // order is not the one written above and the list has to be sorted the same way.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(TestValue(got->animationsCount), expected.size());
    for (uint32_t a = 0; a < got->animationsCount; ++a) {
        const ModelCollisionAnimationV10& collision = got->animations[a];
        SCOPED_TRACE(a);
        EXPECT_EQ(TestValue(collision.animation), expected[a].first);
        ASSERT_EQ(TestValue(collision.objectsCount), 1u);
        const ModelCollisionAnimatedObjectV10& object = collision.objects[0];
        // Two frames are enough for an object that does not move: one at time 0 and one at the end
        // of the animation.
        ASSERT_EQ(TestValue(object.keyFramesCount), 2u);
        EXPECT_EQ(TestValue(object.keyFrames[0].time), 0.0f);
        EXPECT_NEAR(object.keyFrames[1].time, expected[a].second, 1e-6);
        EXPECT_EQ(TestValue(object.keyFrames[1].orientation[3]), 1.0f);
        // The mesh bound to idle belongs to idle alone; then the unbound
        // mesh, the box and the sphere.
        std::vector<uint32_t> shapes(object.shapeIndices, object.shapeIndices + object.shapeIndicesCount);
        // Indices count through the shapes by kind: meshes 0 and 1, then the box as 2 and the
        // sphere as 3. Door leaves out mesh 0 although idle is one of its parts.
        if (collision.animation == idle)
            EXPECT_EQ(shapes, (std::vector<uint32_t>{0, 1, 2, 3}));
        else
            EXPECT_EQ(shapes, (std::vector<uint32_t>{1, 2, 3}));
    }
}

// A skeleton in another file is followed one reference deep: the meshes bind
// to its bones; a file whose skeleton refers onwards (here to itself) gives
// no skeleton instead of following the chain.
TEST_F(ModelUpgradeTest, MeshesBindToTheSkeletonOfAReferencedFileOneReferenceDeep) {
    CTestTempFolder folder;
    const std::string bodyPath = folder.Path() + "/body.tmdl2";
    const std::string loopPath = folder.Path() + "/loop.tmdl2";
    // Widened one char at a time, which is right only for a path of plain ASCII characters.
    const std::u16string body(bodyPath.begin(), bodyPath.end());
    const std::u16string loop(loopPath.begin(), loopPath.end());
    // The ASSERT macros return from the function they stand in, here the lambda, which therefore
    // must return void. A failed save is recorded, but the test itself goes on.
    auto save = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    };
    for (const bool cycle : {false, true}) {
        SCOPED_TRACE(cycle);
        CModelFileBuilder b(PACK_BITNESS_32);
        const char* names[1] = {"b:hand"};
        ModelMeshGeometryV0 geometry{};
        ModelMeshDataV0 mesh{};
        mesh.boneNamesCount = 1;
        mesh.boneNames = names;
        mesh.geometry = &geometry;
        ModelMeshDataV0* meshes[1] = {&mesh};
        ModelFileGeometryV0 geom{1, meshes};
        // body.tmdl2 holds bones; loop.tmdl2 only refers to itself, and its
        // own meshes look that reference up while it is read.
        ModelSkeletonDataV0 data{};
        // The bone the mesh names comes second, so a correct binding gives index 1 and cannot be
        // confused with the 0 of a failed lookup.
        data.grannyModel = Skeleton(b, {"root", "b:hand"});
        ModelFileSkeletonV0 bodySkeleton{&data, nullptr, nullptr};
        // The referenced files are saved before the image that names them is opened, because the
        // upgrade looks them up by path while it reads that image.
        save(bodyPath, OldImage(b, {}, {{MODEL_CHUNK_SKEL, 0, &bodySkeleton}}));
        ModelFileSkeletonV0 loopSkeleton{nullptr, b.Wide(loop.c_str()), nullptr};
        save(loopPath, OldImage(b, {}, {{MODEL_CHUNK_SKEL, 0, &loopSkeleton}, {MODEL_CHUNK_GEOM, 0, &geom}}));

        ModelFileSkeletonV0 reference{nullptr, b.Wide((cycle ? loop : body).c_str()), nullptr};
        // This image has no skeleton of its own, so a nonzero binding can only come from the
        // referenced file.
        CUpgraded read(OldImage(b, {}, {{MODEL_CHUNK_SKEL, 0, &reference}, {MODEL_CHUNK_GEOM, 0, &geom}}));
        ASSERT_TRUE(read.ok);
        const auto* got = read.Get<ModelFileGeometryV1>(MODEL_CHUNK_GEOM);
        ASSERT_TRUE(got && got->meshes[0]->boneBindingsCount == 1);
        // In the plain pass "b:hand" is found as the token of "hand" at index 1. In the cyclic
        // pass both are 0, and the test ending at all shows that the chain is not followed
        // forever.
        EXPECT_EQ(TestValue(got->meshes[0]->boneBindings[0]), cycle ? 0u : ModelTestToken("hand"));
        EXPECT_EQ(TestValue(got->meshes[0]->geometry->transforms[0]), cycle ? 0u : 1u);
    }
}

// The tool chunk's properties join a properties chunk that has not had its
// own turn yet: one whose text field holds a number instead of a pointer is
// checked and dropped first, and the tool's properties stand alone.
TEST_F(ModelUpgradeTest, PropertiesThatDoNotFitTheirLayoutAreDroppedBeforeTheToolJoinsThem) {
    // Laid out like a property except that the text field at the end is a plain number. In the
    // file both forms take four bytes there, so the difference is in the field's kind and not in
    // the size.
    struct BadProperty {
        uint64_t id;
        uint32_t type, mergeIndex;
        float time;
        uint64_t val;
        uint32_t strVal;
    } __attribute__((packed));
    // In memory the pointers take 8 bytes. The sizes given in the tables below are for the file,
    // with 4-byte pointers: 4 + 4 + 4 + 4 = 16 for this record, and 8 + 4 + 4 + 4 + 8 + 4 = 32 for
    // a property.
    struct BadProperties {
        uint32_t fixedOffsetDataCount;
        void* fixedOffsetData;
        uint32_t propertiesCount;
        BadProperty* properties;
    } __attribute__((packed));
    static constexpr PackFieldDef BAD_PROPERTY[] = {
        PackField(PACK_FIELD_QWORD, "id"),   PackField(PACK_FIELD_DWORD, "type"), PackField(PACK_FIELD_DWORD, "mergeIndex"),
        PackField(PACK_FIELD_FLOAT, "time"), PackField(PACK_FIELD_QWORD, "val"),  PackField(PACK_FIELD_DWORD, "strVal"),
        PackFieldEnd("ModelPropertyData", 32)};
    // The end entries carry the names of the real records, so the chunk passes under their names
    // while its fields differ.
    static constexpr PackFieldDef BAD_PROPERTIES[] = {
        PackFieldRef(PACK_FIELD_ARRAY, "fixedOffsetData", PACK_SCHEMA_QWORD),
        PackFieldRef(PACK_FIELD_ARRAY, "properties", BAD_PROPERTY), PackFieldEnd("ModelFileProperties", 16)};
    // The value in the text field would be taken for a pointer by a reader that went by the
    // expected layout alone.
    BadProperty bad{1, 0, 0, 0, 0, 0xDEADBEEF};
    BadProperties badChunk{0, nullptr, 1, &bad};

    ModelPropertyData property{};
    property.id = 4;
    ModelFileToolV0 tool{};
    tool.propertiesCount = 1;
    tool.properties = &property;

    CModelFileBuilder b(PACK_BITNESS_32);
    // The sample's properties chunk is left out so that the bad one can take its place below.
    // OldImage writes old chunks with the known layouts, so this one has to be added by hand with
    // a table of its own.
    std::vector<uint8_t> image = OldImage(b, {MODEL_CHUNK_PRPS}, {{MODEL_CHUNK_TOOL, 0, &tool}});
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
    ASSERT_TRUE(pack);
    // Added to the reopened pack under version 0, next to the tool chunk that is still waiting for
    // its upgrade.
    pack->WriteChunk(MODEL_CHUNK_PRPS, 0, BAD_PROPERTIES, &badChunk);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
    pack->Release();

    CUpgraded read(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(read.ok);
    const auto* prps = read.Get<ModelFileProperties>(MODEL_CHUNK_PRPS);
    ASSERT_TRUE(prps);
    // One property is left, not two: the bad one with id 1 is gone, and the tool's with id 4 was
    // not lost along with it.
    ASSERT_EQ(TestValue(prps->propertiesCount), 1u);
    EXPECT_EQ(TestValue(prps->properties[0].id), 4u);
}
