// Model data chunks written at old versions and read at the current one:
// effect values that changed form, records that moved inside the chunk and
// out of it, distances, cloth constraints, morph targets and the kit meshes
// that became the geometry chunk.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatRecord.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeKit.h"
#include "Services/TempHeap/TempHeap.h"
#include "Services/Token/Token.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"

namespace model_data_upgrade_test {

// Builds model data chunks in memory as an old version laid them out, writes them into a pack file
// image and checks what the current reader makes of them. A COldModel owns the heap and the root
// record; a test fills the records by the field names of that version's schema, calls Image once
// they are complete, and hands the bytes to CModelTestRead, whose chunks member gives the upgraded
// records. The starting version decides which upgrade entries run: a chunk written at 43 goes
// through entry 44 and later ones. Data may leave the model chunk on the way, so results are also
// looked up in the skeleton, geometry, property, animation and collision chunks.
class ModelDataUpgradeTest : public TestPlatformFixture {};

// A model data record at an old version, alone in its file.
class COldModel {
public:
    // The version picks the schema that root is laid out by, and Image writes the chunk under the
    // same number. The two have to agree, or the reader would take the bytes for another layout.
    explicit COldModel(unsigned version)
        : m_version(version), root(CModelRecord::New(&heap, ModelFileChunkSchema(MODEL_CHUNK_MODL, version))) {}

    // Copies the text with its terminator into the heap, so a string stays valid as long as this
    // object, even when the caller's buffer does not. The length is strlen + 1: "root" takes 5
    // bytes.
    const char* Text(const char* text) {
        auto* copy = static_cast<char*>(heap.Alloc(std::strlen(text) + 1));
        std::memcpy(copy, text, std::strlen(text) + 1);
        return copy;
    }
    // An array member of plain values.
    template <class T>
    void Values(const CModelRecord& record, const char* name, std::initializer_list<T> values) {
        // The values are copied as raw bytes over the new array, and nothing here checks T against
        // the schema. T therefore has to have the size and layout of the member's element at this
        // version, such as uint16_t for morph indices but uint32_t for seam indices.
        const CModelRecord made = record.Make(&heap, name, static_cast<uint32_t>(values.size()));
        std::memcpy(made.Data(), values.begin(), sizeof(T) * values.size());
    }
    // A kit skeleton of the named bones in the model member.
    CModelRecord Model(std::initializer_list<const char*> bones) {
        // The returned record refers to the data inside root rather than to a copy, so what a test
        // sets on it afterwards, such as the sphere's center and radius, is still written with the
        // chunk.
        const CModelRecord model = root.Make(&heap, "model");
        model.Set<const char*>("Name", Text("model"));
        const CModelRecord skeleton = model.Make(&heap, "Skeleton");
        skeleton.Set<const char*>("Name", Text("skeleton"));
        skeleton.Make(&heap, "Bones", static_cast<uint32_t>(bones.size()));
        uint32_t i = 0;
        for (const char* bone : bones) {
            skeleton.Element("Bones", i).Set<const char*>("Name", Text(bone));
            // The first bone has no parent, marked by 0xFFFFFFFF, and every later bone hangs from
            // bone 0. With {"root", "B:arm"} the parents are 0xFFFFFFFF and 0.
            skeleton.Element("Bones", i).Set<uint32_t>("ParentIndex", i ? 0 : 0xFFFFFFFF);
            ++i;
        }
        return model;
    }
    // Writes the records as they stand at the call, so anything set later is not in the image. The
    // bitness sets the pointer width of the file; kit mesh blobs placed in the records have to be
    // written for the same width.
    std::vector<uint8_t> Image(unsigned bitness = PACK_BITNESS_32) const {
        IPackFile* pack = PackFileCreateEmpty(MODEL_FILE_TYPE);
        ModelFileWriteChunkAt(pack, MODEL_CHUNK_MODL, m_version, root.Data());
        TArray<uint8_t> bytes;
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be
        // used in a function that returns one. A failed write is reported and the test goes on
        // with whatever bytes there are.
        EXPECT_TRUE(pack->WriteToBuffer(&bytes, bitness));
        pack->Release();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // Has to stay declared before root: members are constructed in declaration order, and the
    // constructor allocates root from this heap.
    CTempHeap heap{4096};

private:
    unsigned m_version;

public:
    // The top record of the chunk. Records made below it take their memory from heap, so neither
    // they nor root may be used after this object is gone.
    CModelRecord root;
};

// Lets expected tokens be written as names. The text is passed on with any prefix it has, so
// comparing with Tok("B:arm") or Tok("arm") tells whether a field kept the bone's full name or the
// stripped one.
uint64_t Tok(const char* name) { return Token64(name).Bits(); }

// Effects, bone constraints, properties, materials, animations and
// collision of a version-5 file, each through every step that changed it.
TEST_F(ModelDataUpgradeTest, AVersion5FileReachesTheCurrentLayoutsOfEveryChunk) {
    COldModel old(5);
    const CModelRecord model = old.Model({"root", "B:arm"});
    model.Set<std::array<float, 3>>("center", {1, 2, 3});
    model.Set<float>("radius", 9);

    const CModelRecord clouds = old.root.Make(&old.heap, "cloudData");
    const CModelRecord cloud = clouds.Make(&old.heap, "clouds");
    // Ties the cloud to emitter 0, made a few lines below. The opacity keys and the flipbook are
    // set on the cloud here and are looked for on that emitter after the upgrade.
    old.Values<uint32_t>(cloud, "emitterIndices", {0});
    cloud.Set<uint8_t>("opacityCurveType", 2);
    old.Values<ModelFloat2>(cloud, "opacityKeys", {{{0, 1}}, {{1, 0}}});
    cloud.Set<uint32_t>("flags", 0x4);
    const CModelRecord flipbook = cloud.Make(&old.heap, "flipbooks");
    flipbook.Set<uint8_t>("columns", 4);
    flipbook.Set<uint32_t>("fps", 12);
    const CModelRecord emitter = clouds.Make(&old.heap, "emitters");
    emitter.Set<uint32_t>("flags", 0x4000 | 0x100 | 0x40 | 0x8 | 0x1);
    emitter.Set<std::array<float, 2>>("colorPeriod", {3, 9});
    const CModelRecord cloudObstacle = clouds.Make(&old.heap, "obstacles");
    cloudObstacle.Set<uint8_t>("type", 2);
    cloudObstacle.Set<uint8_t>("response", 1);
    cloudObstacle.Set<uint32_t>("flags", 0x4);
    cloudObstacle.Set<float>("dragCoef", 0.5f);
    // One array holds the whole shape at this version. It is expected back as length 3, width 4
    // and height 5, with the radius also 3, taken from the first value.
    cloudObstacle.Set<std::array<float, 3>>("geoData", {3, 4, 5});

    const CModelRecord cloth = old.root.Make(&old.heap, "clothData");
    const CModelRecord weight = cloth.Make(&old.heap, "groups").Make(&old.heap, "weights");
    // A position in the skeleton's bone list, so 1 means "B:arm". The upgraded weight holds a
    // token instead, which can be worked out only while the bone names are at hand.
    weight.Set<uint32_t>("index", 1);
    weight.Set<uint8_t>("weight", 200);
    const CModelRecord clothObstacle = cloth.Make(&old.heap, "obstacles");
    clothObstacle.Set<uint64_t>("bone", 7);
    clothObstacle.Set<uint8_t>("type", 1);

    const CModelRecord streaks = old.root.Make(&old.heap, "streakData");
    const CModelRecord streak = streaks.Make(&old.heap, "streaks");
    streak.Set<std::array<float, 3>>("acceleration", {1, 2, 3});
    streak.Set<float>("noise", 0.75f);
    streaks.Make(&old.heap, "anchors").Set<uint32_t>("color", 0xFF00FF00);

    const CModelRecord lightning = old.root.Make(&old.heap, "lightningData");
    lightning.Make(&old.heap, "systems");
    const CModelRecord bolt = lightning.Make(&old.heap, "bolts");
    bolt.Set<uint32_t>("colorBegin", 0x11);
    bolt.Set<uint32_t>("colorEnd", 0x22);
    bolt.Set<float>("thickness", 2.5f);
    // The reciprocal would be 1 / 0.0005 = 2000, but the bolt is expected to have a frequency of
    // 1000. The value is thus past the limit of the conversion and tests the limit rather than the
    // plain division.
    bolt.Set<float>("period", 0.0005f);
    lightning.Make(&old.heap, "nodes").Set<float>("radius", 4);

    const CModelRecord constraint = old.root.Make(&old.heap, "boneConstraints");
    constraint.Set<uint8_t>("drag", 255);
    constraint.Set<uint8_t>("twistStrength", 51);
    constraint.Set<uint8_t>("animBlend", 255);
    const CModelRecord properties = old.root.Make(&old.heap, "properties");
    // The bool has token 9 and the float below has token 4, so joining the two lists without
    // sorting would leave them in the wrong order for the checks.
    old.Values<uint64_t>(properties, "boolTokens", {9});
    const CModelRecord value = properties.Make(&old.heap, "floatValues");
    value.Set<uint64_t>("token", 4);
    value.Set<float>("value", 0.5f);
    old.root.Make(&old.heap, "boneOffsetData").Set<uint64_t>("bone", 7);

    const CModelRecord material = old.root.Make(&old.heap, "materials");
    material.Set<uint64_t>("token", 77);
    // Above 127, so a widening that treated the old byte as signed would not give 200 in the wider
    // field of the current layout.
    material.Make(&old.heap, "textures").Set<uint8_t>("uvAnimId", 200);
    material.Make(&old.heap, "texTransforms").Set<uint8_t>("random", 3);

    const CModelRecord animation = old.root.Make(&old.heap, "animations");
    animation.Set<uint64_t>("token", Tok("walk"));
    animation.Set<float>("moveSpeed", 2.5f);
    old.Values<uint64_t>(old.root, "animationFallbacks", {Tok("idle")});
    const CModelRecord collision = old.root.Make(&old.heap, "collisionData");
    const CModelRecord cube = collision.Make(&old.heap, "cubes");
    // Three rows of four values: the scales 2, 3 and 4 lie on the diagonal and the translation 5,
    // 6, 7 in the last column. The box should then have dimensions[1] = 3 and position[2] = 7. The
    // copy goes to the start of the cube's record, so it relies on the transform being the first
    // field there.
    std::array<float, 12> transform = {2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7};
    std::memcpy(cube.Data(), transform.data(), sizeof(transform));

    CModelTestRead read(old.Image());
    ASSERT_TRUE(read.Ok());
    const ModelFileDataV65* modl = read.chunks.modl;
    ASSERT_TRUE(modl && modl->cloudData);

    // Clouds and emitters: curves and flipbooks moved (11), colour period and
    // alignment (21), flags (11, 21, 23, 24), fps as a float (25),
    // formats (40), affinity (61).
    ASSERT_EQ(TestValue(modl->cloudData->emittersCount), 1u);
    const ModelParticleEmitterV65& e = modl->cloudData->emitters[0];
    ASSERT_TRUE(e.opacityCurve && e.flipbook);
    EXPECT_EQ(TestValue(e.opacityCurve->curveType), 2);
    ASSERT_EQ(TestValue(e.opacityCurve->keysCount), 2u);
    // The second key was written as the pair {1, 0}, so its first value is 1. A reader that took
    // the four floats with a wrong stride would be likely to find one of the zeros.
    EXPECT_EQ(TestValue(e.opacityCurve->keys[1].v[0]), 1.0f);
    EXPECT_EQ(TestValue(e.flipbook->columns), 4);
    EXPECT_EQ(TestValue(e.flipbook->fps), 12.0f);
    // The old field was the pair {3, 9}; the single value that replaces it is the first of the
    // two.
    EXPECT_EQ(TestValue(e.colorPeriod), 3.0f);
    // The test sets no colour falloff, wind emission or texture rectangle, so the ones expected
    // here and in the next two checks are defaults that the upgrade has to supply. Zero-filled new
    // fields would fail.
    EXPECT_EQ(TestValue(e.colorFalloff[1]), 1.0f);
    EXPECT_EQ(TestValue(e.spawnWindEmit[0]), 1.0f);
    EXPECT_EQ(TestValue(e.texCoordRect[3]), 1.0f);
    EXPECT_EQ(TestValue(e.windInfluence), 255);
    EXPECT_EQ(TestValue(e.alignmentType), 4);
    // The emitter went in with 0x4149 and its cloud with 0x4. Bits are moved, dropped and turned
    // into fields of their own on the way, so the new value shares only 0x100 with the emitter's
    // old one and cannot be compared with it directly.
    EXPECT_EQ(TestValue(e.flags), 0x10100u);
    EXPECT_EQ(TestValue(e.emitterFlags), 2u);
    EXPECT_EQ(TestValue(e.affinity), 16u);
    EXPECT_EQ(TestValue(modl->cloudData->clouds[0].fvf), 0x119u);

    // One obstacle list: the cloud's (23, flag bit 0) then the cloth's (53).
    ASSERT_EQ(TestValue(modl->obstaclesCount), 2u);
    const ModelObstacleDataV65& first = modl->obstacles[0];
    EXPECT_EQ(TestValue(first.flags), 0x5u);
    EXPECT_EQ(TestValue(first.response), 1);
    EXPECT_EQ(TestValue(first.length), 3.0f);
    EXPECT_EQ(TestValue(first.width), 4.0f);
    EXPECT_EQ(TestValue(first.height), 5.0f);
    EXPECT_EQ(TestValue(first.radius), 3.0f);
    EXPECT_EQ(TestValue(first.affinity), 16u);
    const ModelObstacleDataV65& second = modl->obstacles[1];
    EXPECT_EQ(TestValue(second.bone), 7u);
    // The test gave the cloth obstacle no response and no size, so the 3 and the length of 1 are
    // filled in by the upgrade. The cloud's obstacle, which had both, keeps its response of 1.
    EXPECT_EQ(TestValue(second.response), 3);
    EXPECT_EQ(TestValue(second.length), 1.0f);
    ASSERT_EQ(TestValue(modl->clothDataCount), 1u);
    const ModelClothDataV65& c = modl->clothData[0];
    ASSERT_EQ(TestValue(c.obstacleIndicesCount), 1u);
    // The cloth's obstacle was number 0 in its own list. In the shared list it comes after the one
    // cloud obstacle, so the cloth has to refer to it as 1.
    EXPECT_EQ(TestValue(c.obstacleIndices[0]), 1u);
    // Weight index 1 resolved to a bone name. The token is that of the full name, prefix included,
    // unlike the geometry's bone bindings, where the prefix is gone.
    EXPECT_EQ(TestValue(c.groups[0].weights[0].token), Tok("B:arm"));

    // Streaks (25, 34, 39) and lightning (35, 50, 51, 58, 59).
    ASSERT_TRUE(modl->streakData && modl->lightningData);
    const ModelStreakV65& s = modl->streakData->streaks[0];
    EXPECT_EQ(TestValue(s.jitter), 0.75f);
    // What the old layout called acceleration arrives as velocity, and the new acceleration starts
    // at zero. Copying the field by its name would put the 3 in the wrong one.
    EXPECT_EQ(TestValue(s.velocity[2]), 3.0f);
    EXPECT_EQ(TestValue(s.acceleration[2]), 0.0f);
    EXPECT_EQ(TestValue(modl->streakData->anchors[0].colorEnd), 0xFF00FF00u);
    const ModelLightningBoltV65& b = modl->lightningData->bolts[0];
    // One packed colour fills the whole array of the new layout. The last element of one end and
    // the first of the other are checked, so a conversion that set a single element of both would
    // fail.
    EXPECT_EQ(TestValue(b.colorBegin[2]), 0x11u);
    EXPECT_EQ(TestValue(b.colorEnd[0]), 0x22u);
    EXPECT_EQ(TestValue(b.opacity[1]), 1.0f);
    EXPECT_EQ(TestValue(b.thicknessRange[1]), 2.5f);
    EXPECT_FLOAT_EQ(TestValue(b.frequency), 1000.0f);
    EXPECT_EQ(TestValue(b.groupMax), 1u);
    EXPECT_EQ(TestValue(b.texRange[1]), 1.0f);
    EXPECT_EQ(TestValue(modl->lightningData->systems[0].fvf), 0x111u);
    EXPECT_EQ(TestValue(modl->lightningData->nodes[0].radius[1]), 4.0f);
    EXPECT_EQ(TestValue(modl->lightningData->nodes[0].updatePos), 1.0f);

    // Materials in one permutation (29, 51, 63); bone offsets (55); the
    // bounding sphere from the model (62).
    ASSERT_EQ(TestValue(modl->permutationsCount), 1u);
    ASSERT_EQ(TestValue(modl->permutations[0].materialsCount), 1u);
    const ModelMaterialDataV65& m = *modl->permutations[0].materials[0];
    EXPECT_EQ(TestValue(m.token), 77u);
    EXPECT_EQ(TestValue(m.textures[0].uvAnimId), 200u);
    EXPECT_EQ(TestValue(m.texTransforms[0].flags), 1u);
    // The old record named just its bone. One diagonal element of 1 and one element of 0 beside
    // the diagonal are what an identity matrix has, which leaves the bone's offset without effect.
    EXPECT_EQ(TestValue(modl->boneOffsetData[0].boneInverseOffset[2][2]), 1.0f);
    EXPECT_EQ(TestValue(modl->boneOffsetData[0].boneInverseOffset[0][1]), 0.0f);
    ASSERT_TRUE(TestValue(modl->boundingSphere));
    EXPECT_EQ(TestValue(modl->boundingSphere->center[2]), 3.0f);
    EXPECT_EQ(TestValue(modl->boundingSphere->radius), 9.0f);

    // Skeleton and properties left at 62; constraint bytes became floats (36),
    // bool tokens and float values one sorted list (26).
    ASSERT_TRUE(read.chunks.skel && read.chunks.skel->skeletonData && read.chunks.prps);
    const ModelSkeletonDataV63& skeleton = *read.chunks.skel->skeletonData;
    ASSERT_TRUE(skeleton.grannyModel && skeleton.grannyModel->Skeleton);
    EXPECT_EQ(TestValue(skeleton.grannyModel->Skeleton->BonesCount), 2u);
    ASSERT_EQ(TestValue(skeleton.boneConstraintsCount), 1u);
    // The bytes are read as fractions of 255 and then scaled: drag 255 / 255 * 20 = 20,
    // twistStrength 51 / 255 * 10 = 2, animBlend 255 / 255 = 1. The division may round, hence the
    // comparison within a few units in the last place.
    EXPECT_FLOAT_EQ(TestValue(skeleton.boneConstraints[0].drag), 20.0f);
    EXPECT_FLOAT_EQ(TestValue(skeleton.boneConstraints[0].twistStrength), 2.0f);
    EXPECT_FLOAT_EQ(TestValue(skeleton.boneConstraints[0].animBlend), 1.0f);
    const ModelFileProperties& prps = *read.chunks.prps;
    ASSERT_EQ(TestValue(prps.propertiesCount), 2u);
    EXPECT_EQ(TestValue(prps.properties[0].id), 4u);
    EXPECT_EQ(TestValue(prps.properties[0].type), 1u);
    const float half = 0.5f;
    uint32_t halfBits;
    // A property keeps its value in 32 bits whatever its type, so a float is stored as its bit
    // pattern: 0.5 is 0x3F000000, not a number rounded to an integer. The bool at token 9 is
    // stored as 1.
    std::memcpy(&halfBits, &half, 4);
    EXPECT_EQ(TestValue(prps.properties[0].val), halfBits);
    EXPECT_EQ(TestValue(prps.properties[1].id), 9u);
    EXPECT_EQ(TestValue(prps.properties[1].type), 0u);
    EXPECT_EQ(TestValue(prps.properties[1].val), 1u);

    // Animations and collision left at 8 and went through their own chains.
    ASSERT_TRUE(read.chunks.anim && read.chunks.anim->bank && read.chunks.coll);
    const ModelFileAnimationBankV25& bank = *read.chunks.anim->bank;
    ASSERT_EQ(TestValue(bank.animationsCount), 1u);
    EXPECT_EQ(TestValue(bank.animations[0]->token), Tok("walk"));
    EXPECT_EQ(TestValue(bank.animations[0]->moveSpeed), 2.5f);
    ASSERT_EQ(TestValue(bank.fallbacksCount), 1u);
    EXPECT_EQ(TestValue(bank.fallbacks[0]), Tok("idle"));
    ASSERT_EQ(TestValue(read.chunks.coll->boxesCount), 1u);
    EXPECT_NEAR(TestValue(read.chunks.coll->boxes[0].dimensions[1]), 3.0f, 1e-5f);
    EXPECT_NEAR(TestValue(read.chunks.coll->boxes[0].position[2]), 7.0f, 1e-5f);
}

// Entries 6 and 34: a mesh's vis token becomes a bone index, then the
// stripped token of that bone; entry 62 with a skeleton in another file
// keeps only the reference.
TEST_F(ModelDataUpgradeTest, VisBonesGoThroughIndicesAndAReferencedSkeletonStaysAReference) {
    COldModel old(5);
    old.Model({"root", "B:arm"});
    // A reference is set although the file also holds a skeleton of its own. The local bones are
    // still needed to resolve the vis tokens, but the skeleton chunk is expected to carry the
    // reference and no skeleton data.
    old.root.Set<const char16_t*>("modelReference", u"Rigs/shared.tmdl2");
    old.root.Make(&old.heap, "meshes", 2);
    // Both tokens are on mesh 0, whose single visBone takes the first. Mesh 1 has none and has to
    // end with 0, which also shows that the second token does not spill over to the next mesh.
    old.Values<uint64_t>(old.root.Element("meshes", 0), "visTokens", {Tok("B:arm"), Tok("root")});
    CModelTestRead read(old.Image());
    ASSERT_TRUE(read.Ok() && read.chunks.geom && read.chunks.skel);
    ASSERT_EQ(TestValue(read.chunks.geom->meshesCount), 2u);
    EXPECT_EQ(TestValue(read.chunks.geom->meshes[0]->visBone), Tok("arm"));
    EXPECT_EQ(TestValue(read.chunks.geom->meshes[1]->visBone), 0u);
    EXPECT_FALSE(TestValue(read.chunks.skel->skeletonData));
    ASSERT_TRUE(TestValue(read.chunks.skel->fileReference));
    EXPECT_EQ(TestValue(read.chunks.skel->fileReference[0]), u'R');
}

// Entry 44: levels at 1 or below get distances from the meshes' box.
TEST_F(ModelDataUpgradeTest, DefaultDistancesComeFromTheMeshBox) {
    struct Case {
        float lods[2];
        bool meshes;
        bool seams;
        float expected[2];
    };
    const float r = 2.0f;  // half the diagonal of the box below
    // With r = 2 the first case gives about 37.24 with seams, the second about 16.29 and 28.96
    // without. The second also covers the limit, as exactly 1 still counts as unset. Without
    // meshes there is no box to measure, so fixed distances stand in; levels above 1, such as 500
    // or 1.5, stay as written.
    const Case cases[] = {
        {{0, 500}, true, true, {r / (0.07f * 0.767327f), 500}},
        {{1, 0.5f}, true, false, {r / (0.16f * 0.767327f), r / (0.09f * 0.767327f)}},
        {{0, 0}, false, false, {800, 1800}},
        {{1.5f, 2}, true, true, {1.5f, 2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.lods[0] << " " << test.lods[1] << " meshes " << test.meshes);
        COldModel old(43);
        old.root.Set<std::array<float, 2>>("lodOverride", {test.lods[0], test.lods[1]});
        if (test.meshes) {
            // Two meshes whose boxes make one of diagonal 4.
            old.root.Make(&old.heap, "meshes", 2);
            // The side of a cube whose diagonal is 4, about 2.309. Mesh 0 sets just the upper
            // corner and mesh 1 just the lower one, the other corners being left at zero, so
            // either box alone has a diagonal of 2. The expected r comes out only when the two are
            // joined.
            const float third = 4.0f / std::sqrt(3.0f);
            old.root.Element("meshes", 0).Set<std::array<float, 3>>("maxBound", {third / 2, third / 2, third / 2});
            old.root.Element("meshes", 1).Set<std::array<float, 3>>("minBound", {-third / 2, -third / 2, -third / 2});
            // Seams on one of the two meshes are enough to change the divisor for the whole model:
            // 0.07 instead of 0.16 at the first level.
            if (test.seams)
                old.Values<uint32_t>(old.root.Element("meshes", 1), "seamVertIndices", {3});
        }
        CModelTestRead read(old.Image());
        ASSERT_TRUE(read.Ok() && read.chunks.modl);
        EXPECT_NEAR(TestValue(read.chunks.modl->lodOverride[0]), test.expected[0], 1e-3f);
        EXPECT_NEAR(TestValue(read.chunks.modl->lodOverride[1]), test.expected[1], 1e-3f);
    }
}

// Entry 52: distances as halves, ascending pairs, anchored constraints
// first; entry 53 then 60 leave the rest of the cloth as it is.
TEST_F(ModelDataUpgradeTest, ClothConstraintsBecomeHalvesOrderedByRelationship) {
    struct Constraint {
        uint16_t a, b;
        float distance;
    };
    struct Expected {
        uint16_t a, b, relationship, half;
    };
    const Constraint constraints[] = {
        {7, 3, 1.5f},       // neither locked: relationship 1
        {2, 9, 0.1f},       // anchored on locked vertex 2: relationship 0
        {1, 2, 1.0f},       // two locked vertices: left out
        {8, 6, 200000.0f},  // past the largest half (131008): saturates
        {4, 9, 1e-6f},      // below 2^-14: a denormal half
    };
    // The halves worked out: 1.5 is 0x3E00; 0.1 is 1.6 * 2^-4, which gives 0x2E66; 1e-6 is 16.8
    // steps of 2^-24 and rounds to 0x11. The top exponent is used for ordinary numbers here, so
    // 0x7FFF means 131008 and not a NaN as in the standard format.
    const Expected expected[] = {
        {2, 9, 0, 0x2E66},
        {4, 9, 0, 0x0011},
        {3, 7, 1, 0x3E00},
        {6, 8, 1, 0x7FFF},
    };
    COldModel old(51);
    const CModelRecord cloth = old.root.Make(&old.heap, "clothData");
    cloth.Set<uint16_t>("lockCount", 5);
    cloth.Set<uint8_t>("flags", 0x21);
    cloth.Make(&old.heap, "lod0Constraints", 5);
    for (uint32_t i = 0; i < 5; ++i) {
        const CModelRecord c = cloth.Element("lod0Constraints", i);
        c.Set<uint16_t>("vertIndexA", constraints[i].a);
        c.Set<uint16_t>("vertIndexB", constraints[i].b);
        c.Set<float>("distance", constraints[i].distance);
    }
    // Plain weights whose vertex follows from their position, counted from lockCount. The new
    // records name the vertex: the second entry has weight 20 and vertex 5 + 1 = 6.
    old.Values<uint8_t>(cloth, "softLocks", {10, 20});

    CModelTestRead read(old.Image());
    ASSERT_TRUE(read.Ok() && read.chunks.modl);
    ASSERT_EQ(TestValue(read.chunks.modl->clothDataCount), 1u);
    const ModelClothDataV65& c = read.chunks.modl->clothData[0];
    // One constraint of the five is dropped. As the four expected ones differ from each other,
    // this count and a match for each of them also rule out duplicates and extra entries.
    ASSERT_EQ(TestValue(c.lod0ConstraintsCount), 4u);
    // Equal relationships keep no particular order: compare as sets per relationship.
    for (const Expected& want : expected) {
        bool found = false;
        for (uint32_t i = 0; i < c.lod0ConstraintsCount; ++i) {
            const ModelClothConstraintV65& got = c.lod0Constraints[i];
            found = found || (got.vertIndexA == want.a && got.vertIndexB == want.b &&
                              got.relationship == want.relationship && got.distance == want.half);
        }
        EXPECT_TRUE(found) << want.a << "-" << want.b;
    }
    for (uint32_t i = 1; i < c.lod0ConstraintsCount; ++i)
        EXPECT_LE(TestValue(c.lod0Constraints[i - 1].relationship), TestValue(c.lod0Constraints[i].relationship));
    ASSERT_EQ(TestValue(c.softLocksCount), 2u);
    EXPECT_EQ(TestValue(c.softLocks[1].weight), 20);
    EXPECT_EQ(TestValue(c.softLocks[1].vertIndex), 6);
    // Of the old 0x21 the bit 0x20 is gone and bit 0 is left.
    EXPECT_EQ(TestValue(c.flags), 0x01);
}

// Entry 47: morph vertices joined, each morph naming its mesh.
TEST_F(ModelDataUpgradeTest, MorphTargetsJoinTheirVerticesAndNameTheirMesh) {
    struct Case {
        const char* name;
        const char* mesh;
    };
    // The mesh name is what follows the colon, less a trailing "shape" in either letter case. The
    // suffix stays when nothing would be left, as in "body:shape", and the rest keeps its case, so
    // "LEGSHAPE" gives "LEG". A name with neither part is used whole.
    const Case cases[] = {
        {"body:armShape", "arm"},
        {"body:LEGSHAPE", "LEG"},
        {"body:shape", "shape"},
        {"head", "head"},
    };
    COldModel old(46);
    const CModelRecord mesh = old.root.Make(&old.heap, "meshes");
    mesh.Make(&old.heap, "morphTargets", 4);
    for (uint32_t i = 0; i < 4; ++i) {
        const CModelRecord morph = mesh.Element("morphTargets", i);
        morph.Set<const char*>("name", old.Text(cases[i].name));
        old.Values<uint16_t>(morph, "positionIndices", {5, 9});
        old.Values<ModelFloat3>(morph, "positions", {{{1, 2, 3}}, {{4, 5, 6}}});
        old.Values<uint16_t>(morph, "normalIndices", {2});
        // The joined list can be no longer than the shorter of the two arrays: one index and two
        // vectors give one normal, and the second vector is dropped.
        old.Values<ModelFloat3>(morph, "normals", {{{0, 0, 1}}, {{0, 1, 0}}});  // one vector too many
    }
    CModelTestRead read(old.Image());
    ASSERT_TRUE(read.Ok() && read.chunks.geom);
    ASSERT_EQ(TestValue(read.chunks.geom->meshesCount), 1u);
    const ModelMeshDataV66& got = *read.chunks.geom->meshes[0];
    ASSERT_EQ(TestValue(got.morphTargetsCount), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        const ModelMeshMorphTargetV66& morph = got.morphTargets[i];
        EXPECT_EQ(TestValue(morph.mesh), Tok(cases[i].mesh));
        ASSERT_EQ(TestValue(morph.positionsCount), 2u);
        EXPECT_EQ(TestValue(morph.positions[1].index), 9);
        EXPECT_EQ(TestValue(morph.positions[1].vector[2]), 6.0f);
        EXPECT_EQ(TestValue(morph.normalsCount), 1u);
    }
}

// Kit meshes of version 37: bounds per binding (48), the material index
// and name of the first material binding (51), the skeleton's hashed name
// (46) and sorted track masks (38), then the geometry chunk (65) bound to
// the skeleton chunk's bones (the geometry chain).
TEST_F(ModelDataUpgradeTest, KitMeshesBecomeTheGeometryChunkInBothLayouts) {
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        SCOPED_TRACE(bitness);
        // The blob holds pointers of its own, so it has to be written for the same width as the
        // pack file it goes into.
        const unsigned pointerSize = bitness == PACK_BITNESS_64 ? 8 : 4;
        COldModel old(37);
        const CModelRecord model = old.Model({"root", "B:arm"});
        model.Make(&old.heap, "trackMasks", 2);
        // Written in descending order, 9 before 3, so the check for 3 in first place fails unless
        // the masks are sorted.
        model.Element("trackMasks", 0).Set<uint64_t>("token", 9);
        model.Element("trackMasks", 1).Set<uint64_t>("token", 3);

        // Position, four weights and four bone bytes: format 0x7.
        static const KitMemberDef vertexType[] = {
            {KIT_MEMBER_REAL32, "Position", nullptr, 3},
            {KIT_MEMBER_UINT8, "BoneWeights", nullptr, 4},
            {KIT_MEMBER_UINT8, "BoneIndices", nullptr, 4},
            {},
        };
#pragma pack(push, 1)
        // Has to match vertexType member for member: 12 bytes of position, 4 of weights and 4 of
        // bone indices make 20. The four vertices are then 80 bytes, which is what verticesCount
        // is compared with, as that field counts bytes and not vertices.
        struct Vertex {
            float p[3];
            uint8_t w[4];
            uint8_t i[4];
        };
#pragma pack(pop)
        // The third vertex is shared by both bindings, so it belongs to both bounds. Binding 0 has
        // x from 0 to 1 and y from 0 to 5: extent 0.5 and centre 2.5. Binding 1 has the last two
        // vertices, y from 0 to 5 and z from -2 to 0: extent 2.5 and centre -1.
        Vertex vertices[4] = {
            {{0, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}},
            {{1, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}},
            {{0, 5, 0}, {128, 127, 0, 0}, {1, 0, 0, 0}},
            {{0, 0, -2}, {255, 0, 0, 0}, {1, 0, 0, 0}},
        };
        KitVertexData vertexData = {vertexType, 4, reinterpret_cast<uint8_t*>(vertices)};
        uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        KitMeshTopology topology = {6, indices};
        int32_t materialIndex = 7;
        // The index is no field of the material itself but an integer in its extended data,
        // described by the type given beside it. A material without that data, like the one of the
        // second mesh, has no index to read.
        KitMaterial stone = {"stone", KIT_INT32_TYPE, reinterpret_cast<uint8_t*>(&materialIndex)};
        KitMaterialBinding binding = {&stone};
        KitBoneBinding bones[2] = {{"root"}, {"B:arm"}};
        const KitStoredMesh kitMesh = {"box", &vertexData, &topology, 1, &binding, 2, bones};

        TArray<uint8_t> blob;
        TArray<uint32_t> pointers;
        ModelKitMeshWrite(kitMesh, pointerSize, &blob, &pointers);
        old.root.Make(&old.heap, "meshes", 2);
        // Both meshes get the box first; the second one's blob and pointers are replaced further
        // down by those of the mesh without vertices.
        for (uint32_t m = 0; m < 2; ++m) {
            const CModelRecord mesh = old.root.Element("meshes", m);
            const CModelRecord kit = mesh.Child("grannyMesh");
            kit.SetArray("animation", blob.Count(), blob.Data());
            kit.SetArray("pointers", pointers.Count(), pointers.Data());
        }
        // The second mesh's only material has no index: -1.
        KitMaterial plain = {"plain", nullptr, nullptr};
        KitMaterialBinding plainBinding = {&plain};
        const KitStoredMesh plainMesh = {"plain", nullptr, nullptr, 1, &plainBinding, 0, nullptr};
        TArray<uint8_t> plainBlob;
        TArray<uint32_t> plainPointers;
        ModelKitMeshWrite(plainMesh, pointerSize, &plainBlob, &plainPointers);
        const CModelRecord second = old.root.Element("meshes", 1).Child("grannyMesh");
        second.SetArray("animation", plainBlob.Count(), plainBlob.Data());
        second.SetArray("pointers", plainPointers.Count(), plainPointers.Data());

        CModelTestRead read(old.Image(bitness));
        ASSERT_TRUE(read.Ok() && read.chunks.geom && read.chunks.skel && read.chunks.skel->skeletonData);
        ASSERT_EQ(TestValue(read.chunks.geom->meshesCount), 2u);
        const ModelMeshDataV66& mesh = *read.chunks.geom->meshes[0];
        ASSERT_EQ(TestValue(mesh.boundsCount), 2u);
        EXPECT_EQ(TestValue(mesh.bounds[0].center[1]), 2.5f);
        EXPECT_EQ(TestValue(mesh.bounds[0].boxExtent[0]), 0.5f);
        EXPECT_EQ(TestValue(mesh.bounds[1].center[2]), -1.0f);
        EXPECT_EQ(TestValue(mesh.bounds[1].boxExtent[1]), 2.5f);
        EXPECT_EQ(TestValue(mesh.materialIndex), 7u);
        EXPECT_STREQ(mesh.materialName, "stone");
        EXPECT_EQ(TestValue(read.chunks.geom->meshes[1]->materialIndex), 0xFFFFFFFFu);
        // A mesh without bone bindings still gets one bound, although it has no vertices to fill
        // it.
        EXPECT_EQ(TestValue(read.chunks.geom->meshes[1]->boundsCount), 1u);
        ASSERT_TRUE(TestValue(mesh.geometry));
        const ModelMeshGeometryV1& geometry = *mesh.geometry;
        EXPECT_EQ(TestValue(geometry.verts.vertexCount), 4u);
        EXPECT_EQ(TestValue(geometry.verts.mesh.fvf), 0x7u);
        ASSERT_EQ(TestValue(geometry.verts.mesh.verticesCount), 80u);
        EXPECT_EQ(std::memcmp(geometry.verts.mesh.vertices, vertices, 80), 0);
        ASSERT_EQ(TestValue(geometry.indices.indicesCount), 6u);
        EXPECT_EQ(TestValue(geometry.indices.indices[5]), 3);
        ASSERT_EQ(TestValue(mesh.boneBindingsCount), 2u);
        // The binding was stored as the name "B:arm". It is checked in two forms: here as the
        // token of the name without its prefix, and in transforms as the bone's place in the
        // skeleton, 1.
        EXPECT_EQ(TestValue(mesh.boneBindings[1]), Tok("arm"));
        ASSERT_EQ(TestValue(geometry.transformsCount), 2u);
        EXPECT_EQ(TestValue(geometry.transforms[1]), 1u);

        const ModelSkeletonDataV63& skeleton = *read.chunks.skel->skeletonData;
        ASSERT_TRUE(skeleton.grannyModel && skeleton.grannyModel->Skeleton);
        const ModelGrannySkeletonV1& kitSkeleton = *skeleton.grannyModel->Skeleton;
        // The name "skeleton" has been replaced by the hash in decimal digits. The hash is taken
        // here from the skeleton that already bears the new name, so the check holds only while
        // the name is no part of what is hashed.
        EXPECT_EQ(std::string(kitSkeleton.Name), std::to_string(ModelSkeletonNameHash(kitSkeleton)));
        ASSERT_EQ(TestValue(skeleton.trackMasksCount), 2u);
        EXPECT_EQ(TestValue(skeleton.trackMasks[0].token), 3u);
    }
}

// Entry 48 without weights: each vertex counts for its first bone, and the
// bindings take the vertices in order; without bone bytes one bound holds
// every vertex.
TEST_F(ModelDataUpgradeTest, BoundsOfMeshesWithoutWeights) {
    static const KitMemberDef indexed[] = {
        {KIT_MEMBER_REAL32, "Position", nullptr, 3}, {KIT_MEMBER_UINT8, "BoneIndices", nullptr, 4}, {}};
    static const KitMemberDef plain[] = {{KIT_MEMBER_REAL32, "Position", nullptr, 3}, {}};
#pragma pack(push, 1)
    struct IndexedVertex {
        float p[3];
        uint8_t i[4];
    };
#pragma pack(pop)
    // Two vertices name bone 0 and one names bone 1, so the bindings get 2 and 1 vertices, handed
    // out in file order and not by bone. Binding 0 covers x = 0 and 2, centre 1 and radius 1;
    // binding 1 covers x = 4 alone. Grouping by bone would give binding 0 the centre 2.
    IndexedVertex indexedVertices[3] = {{{0, 0, 0}, {0}}, {{2, 0, 0}, {1}}, {{4, 0, 0}, {0}}};
    float plainVertices[2][3] = {{0, 0, 0}, {0, 6, 0}};
    KitVertexData indexedData = {indexed, 3, reinterpret_cast<uint8_t*>(indexedVertices)};
    KitVertexData plainData = {plain, 2, reinterpret_cast<uint8_t*>(plainVertices)};
    KitBoneBinding bones[2] = {{"root"}, {"B:arm"}};
    const KitStoredMesh meshes[2] = {{"indexed", &indexedData, nullptr, 0, nullptr, 2, bones},
                                     {"plain", &plainData, nullptr, 0, nullptr, 2, bones}};
    COldModel old(47);
    old.root.Make(&old.heap, "meshes", 2);
    // Declared outside the loop so that the written meshes stay alive until Image has run,
    // whichever way the records keep them.
    TArray<uint8_t> blobs[2];
    TArray<uint32_t> pointers[2];
    for (uint32_t m = 0; m < 2; ++m) {
        // Pointers of 4 bytes, to match the 32-bit image that Image writes by default.
        ModelKitMeshWrite(meshes[m], 4, &blobs[m], &pointers[m]);
        const CModelRecord kit = old.root.Element("meshes", m).Child("grannyMesh");
        kit.SetArray("animation", blobs[m].Count(), blobs[m].Data());
        kit.SetArray("pointers", pointers[m].Count(), pointers[m].Data());
    }
    CModelTestRead read(old.Image());
    ASSERT_TRUE(read.Ok() && read.chunks.geom);
    ASSERT_EQ(TestValue(read.chunks.geom->meshesCount), 2u);
    const ModelMeshDataV66& first = *read.chunks.geom->meshes[0];
    ASSERT_EQ(TestValue(first.boundsCount), 2u);
    EXPECT_EQ(TestValue(first.bounds[0].center[0]), 1.0f);  // the first two vertices
    EXPECT_EQ(TestValue(first.bounds[0].sphereRadius), 1.0f);
    EXPECT_EQ(TestValue(first.bounds[1].center[0]), 4.0f);
    EXPECT_EQ(TestValue(first.bounds[1].boxExtent[0]), 0.0f);
    const ModelMeshDataV66& second = *read.chunks.geom->meshes[1];
    ASSERT_EQ(TestValue(second.boundsCount), 2u);
    EXPECT_EQ(TestValue(second.bounds[0].center[1]), 3.0f);
    EXPECT_EQ(TestValue(second.bounds[0].sphereRadius), 3.0f);
    // The vertices lie at y = 0 and 6 and both go to the first bound, centre 3 and radius 3. The
    // second binding still has a bound, so the counts agree, but an empty one with radius 0.
    EXPECT_EQ(TestValue(second.bounds[1].sphereRadius), 0.0f);
}

// A damaged kit mesh loses its geometry, not the file.
TEST_F(ModelDataUpgradeTest, ADamagedKitMeshGivesAnEmptyGeometry) {
    // The last version before the kit mesh is turned into the geometry chunk, so the damaged blob
    // meets that step without the earlier ones.
    COldModel old(64);
    const CModelRecord mesh = old.root.Make(&old.heap, "meshes");
    uint8_t junk[24] = {1, 2, 3, 4, 5, 6, 7, 8, 200, 0, 0, 0};
    uint32_t pointers[1] = {20};
    mesh.Child("grannyMesh").SetArray("animation", sizeof(junk), junk);
    mesh.Child("grannyMesh").SetArray("pointers", 1, pointers);
    // A field beside the damaged blob. Finding it again shows that the mesh record itself was
    // carried over.
    mesh.Set<uint64_t>("meshName", 5);
    CModelTestRead read(old.Image());
    ASSERT_TRUE(read.Ok() && read.chunks.geom);
    ASSERT_EQ(TestValue(read.chunks.geom->meshesCount), 1u);
    EXPECT_EQ(TestValue(read.chunks.geom->meshes[0]->meshName), 5u);
    // The geometry is an empty record and not null, so code that goes through it to the vertex
    // count finds 0 there.
    ASSERT_TRUE(TestValue(read.chunks.geom->meshes[0]->geometry));
    EXPECT_EQ(TestValue(read.chunks.geom->meshes[0]->geometry->verts.vertexCount), 0u);
}

}  // namespace model_data_upgrade_test
