// Merging part models: merged meshes as tables (batches of bindings,
// formats, remapped bone indices, reduced levels, bounds), welded seams and
// compacted bindings, shared materials, baked morphs, levels of detail, the
// records carried over, and part meshes the merged model cannot hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Engine/ModelFileFormat/ModelMergeInt.h"
#include "tests/Engine/ModelFileFormat/ModelMergeParts.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestText.h"

namespace {

class ModelMergeTest : public TestPlatformFixture {};

// Looks for a piece of text within a line, so tests can name the telling part of a message and
// leave out the numbers around it.
bool MergeLogged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::vector<uint32_t> BindingCounts(const CMergeTestResult& r) {
    std::vector<uint32_t> counts;
    for (uint32_t i = 0; i < r.geometry->meshesCount; ++i)
        counts.push_back(r.Mesh(i).boneBindingsCount);
    return counts;
}

}  // namespace

TEST_F(ModelMergeTest, MeshesOfOneMaterialCombineInBatchesOf64Bindings) {
    struct Case {
        const char* name;
        std::vector<unsigned> newBones;  // bones each mesh brings that no earlier mesh bound
        std::vector<uint32_t> merged;    // bindings of each merged mesh
    };
    // In the first row 30 + 30 makes 60, and a third 30 would make 90, which is over 64, so a new
    // batch starts and ends at 30 + 10 = 40. The limit decides whether a mesh may join a batch; it
    // does not split a mesh that is over the limit by itself, as the row with 80 shows.
    const Case cases[] = {
        {"30/30/30/10 close the first batch before the third mesh", {30, 30, 30, 10}, {60, 40}},
        {"one mesh with 80 bindings stays whole", {80}, {80}},
        {"small meshes share one mesh", {10, 10, 3}, {23}},
        {"64 exactly fit", {32, 32}, {64}},
    };
    for (const Case& c : cases) {
        CMergeTestPart part;
        unsigned next = 0;
        for (unsigned n : c.newBones) {
            MergeTestMesh mesh;
            // Names are made from the first one up to next + n, and the ones already used are then
            // cut from the front. For the second mesh of 30 that is 60 names less 30, which leaves
            // names 30 to 59.
            mesh.bones = MergeTestBones("Bone", next + n);
            mesh.bones.erase(mesh.bones.begin(), mesh.bones.begin() + next);
            // At least one vertex for each bone, since vertex v weighs on bone v % count. A
            // binding without weight would be dropped by the merge and the counts would come out
            // too small. The floor of 3 gives a small mesh its one triangle.
            mesh.vertices = std::max(3u, n);
            part.Mesh(mesh);
            next += n;
        }
        part.Write();
        CMergeTestResult r;
        r.Merge({&part});
        EXPECT_EQ(BindingCounts(r), c.merged) << c.name;
    }
}

TEST_F(ModelMergeTest, MergedFormatsFollowTheirSources) {
    constexpr uint32_t P = GR_FVF_POSITION, W = GR_FVF_WEIGHTS | GR_FVF_GROUP, T0 = GR_FVF_TEXCOORD_SET;
    // Texture coordinate sets are neighbouring bits, one a set, so multiplying the first bit by 3
    // selects two sets. H2 is two half-float sets and 3 * T0 is two float sets.
    constexpr uint32_t H2 = 3 * GR_FVF_TEXCOORD_F16_SET, NTB = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
    struct Case {
        const char* name;
        std::vector<uint32_t> formats;
        bool bones;
        uint32_t flags;
        uint32_t merged;
        bool upcastLogged;
    };
    // The merged format has to hold whatever any source brings. One float set beside two half sets
    // needs two sets, and they must be floats so that the first source loses no precision. The
    // message about upcasting is expected just where no source is skinned and the bindings alone
    // turn the mesh into a skinned one; a rigid mesh beside a skinned one changes silently.
    const Case cases[] = {
        {"float and half sets give float sets", {P | T0, P | H2}, false, 0, P | 3 * T0, false},
        {"normal, tangent and bitangent become a frame", {P | T0 | NTB, P | T0}, false, 0, P | T0 | GR_FVF_TANGENT_FRAME, false},
        {"rigid beside skinned is skinned", {P | T0, P | W | T0}, true, 0, P | W | T0, false},
        {"rigid with bindings is upcast", {P | T0}, true, 0, P | W | T0, true},
        {"never-upcast keeps rigid meshes rigid", {P | T0}, true, MODEL_MERGE_NEVER_UPCAST, P | T0, false},
        {"rigid without bindings stays rigid", {P | T0}, false, 0, P | T0, false},
    };
    for (const Case& c : cases) {
        CMergeTestPart part;
        for (uint32_t fvf : c.formats) {
            MergeTestMesh mesh;
            mesh.fvf = fvf;
            if (c.bones)
                mesh.bones = {"Root"};
            part.Mesh(mesh);
        }
        part.Write();
        // Has to exist before the merge, so that the messages the merge logs are caught.
        CLogCapture log;
        CMergeTestResult r;
        r.Merge({&part}, c.flags);
        // Different formats do not keep meshes apart as long as they share a material.
        ASSERT_EQ(r.geometry->meshesCount, 1u) << c.name;
        EXPECT_EQ(TestValue(r.Mesh(0).geometry->verts.mesh.fvf), c.merged) << c.name;
        EXPECT_EQ(TestValue(r.Mesh(0).geometry->verts.vertexCount), 3u * c.formats.size()) << c.name;
        EXPECT_EQ(MergeLogged(CLogCapture::Take(), "Upcasting vertices from rigid to skinned during mesh combine."),
                  c.upcastLogged)
            << c.name;
    }
}

TEST_F(ModelMergeTest, BoneIndicesAreRemappedIntoTheMergedBindings) {
    // Part 1 binds Ba..Bc; part 2 binds Bc, Bf and a rigid mesh follows Bf.
    CMergeTestPart one, two;
    MergeTestMesh a;
    a.bones = {"Arm:Ba", "Arm:Bb", "Arm:Bc"};
    one.Mesh(a);
    one.Write();
    MergeTestMesh b;
    b.bones = {"Leg:Bc", "Leg:Bf"};
    // Six vertices alternate between the two bones: 0, 2 and 4 weigh on Bc, and 1, 3 and 5 on Bf.
    b.vertices = 6;
    MergeTestMesh rigid;
    rigid.fvf = MERGE_TEST_RIGID;
    rigid.bones = {"Bf"};
    two.Mesh(b);
    two.Mesh(rigid);
    // A bone index past the mesh's bindings weighs nothing.
    two.Change([](CModelFileBuilder&, ModelFileDataV65&, ModelFileGeometryV1& g) {
        // Byte 16 of vertex 5 is its first bone index. This vertex sits at x = 5 and would
        // otherwise weigh on Bf, which would move the centre of that bone's bound from 1.5 to 2.5.
        g.meshes[0]->geometry->verts.mesh.vertices[5 * 28 + 16] = 255;
    });
    two.Write();
    CMergeTestResult r;
    r.Merge({&one, &two});
    ASSERT_EQ(r.geometry->meshesCount, 1u);
    const ModelMeshDataV66& m = r.Mesh(0);
    // Bindings Ba, Bb, Bc, Bf by token; the names' prefixes do not count.
    ASSERT_EQ(TestValue(m.boneBindingsCount), 4u);
    EXPECT_EQ(TestValue(m.boneBindings[3]), ModelTestToken("Bf"));
    struct Expect {
        uint32_t vertex;
        uint8_t bone;
        uint8_t weight;
    };
    // Merged vertices 0 to 2 come from the first part, 3 to 8 from the skinned mesh of the second
    // and 9 to 11 from the rigid one. Vertex 4 was vertex 1 of its mesh with local bone 1, which
    // is Bf and now has index 3. Vertex 8 is the one with the bad index: it ends with bone 0 and
    // weight 0.
    const Expect expect[] = {{0, 0, 255}, {1, 1, 255}, {2, 2, 255}, {3, 2, 255}, {4, 3, 255},
                             {8, 0, 0},   {9, 3, 255}, {11, 3, 255}};
    for (const Expect& e : expect) {
        EXPECT_EQ(r.Bone(0, e.vertex), e.bone) << "vertex " << e.vertex;
        EXPECT_EQ(r.Weight(0, e.vertex), e.weight) << "vertex " << e.vertex;
    }
    EXPECT_EQ(r.Weight(0, 10, 1), 0u);  // rigid vertices: 255, 0, 0, 0
    // An upcast vertex names its binding in all four bone bytes although just the first carries
    // weight, so none of them points at an unrelated bone.
    EXPECT_EQ(r.Bone(0, 10, 3), 3u);
    // Indices follow the vertex numbering of the merged mesh.
    ASSERT_EQ(TestValue(m.geometry->indices.indicesCount), 12u);
    EXPECT_EQ(TestValue(m.geometry->indices.indices[3]), 3u);
    // The last index shows that earlier vertices were added: the rigid mesh's own index 2 moved up
    // by the 9 vertices before it.
    EXPECT_EQ(TestValue(m.geometry->indices.indices[11]), 11u);
    // Each binding's bound spans the vertices that weigh on it.
    EXPECT_FLOAT_EQ(TestValue(m.bounds[3].center[0]), 1.5f);  // Bf: x 1 and 3 of part 2, 0 to 2 of the rigid mesh
    // Ba has a single vertex, and a box around one point has no extent.
    EXPECT_FLOAT_EQ(TestValue(m.bounds[0].sphereRadius), 0.0f);
}

TEST_F(ModelMergeTest, ReducedLevelsComeFromEachSourcesNearestList) {
    struct Case {
        std::vector<uint32_t> lods;
        std::vector<uint32_t> levelCounts;  // index counts of merged levels 1, 2
    };
    // A source with no list gives its main list (3 indices here, 6 with 6 vertices).
    const Case cases[] = {{{0, 0}, {}}, {{2, 0}, {9, 9}}, {{1, 2}, {6, 6}}, {{1, 0}, {9}}};
    for (const Case& c : cases) {
        CMergeTestPart part;
        for (uint32_t lods : c.lods) {
            MergeTestMesh mesh;
            mesh.lods = lods;
            // A mesh without levels gets six vertices, so falling back to its main list adds 6 to
            // a count where a reduced list would add 3.
            mesh.vertices = lods ? 3 : 6;
            part.Mesh(mesh);
        }
        part.Write();
        CMergeTestResult r;
        r.Merge({&part});
        const ModelMeshGeometryV1& g = *r.Mesh(0).geometry;
        std::vector<uint32_t> counts;
        for (uint32_t l = 0; l < g.lodsCount; ++l)
            counts.push_back(g.lods[l].indicesCount);
        EXPECT_EQ(counts, c.levelCounts) << c.lods[0] << "/" << c.lods[1];
    }
}

// The index check runs eight indices a step and the rest one by one: an
// index at the vertex count is found wherever it sits, the last vertex's
// index is kept.
TEST_F(ModelMergeTest, AnIndexPastTheVerticesIsFoundAnywhereInALongList) {
    struct Case {
        uint32_t count, at;
        uint16_t value;
        bool kept;
    };
    // The mesh has 3 vertices, so 3 is the smallest bad index and 2 the largest good one. Of 24
    // indices, position 9 falls in the second step of eight and 23 at the end of the third; of 27,
    // position 26 is in the rest after three steps. The value 0xFFFF would pass for -1 if the
    // comparison were signed.
    const Case cases[] = {
        {24, 9, 3, false}, {24, 23, 3, false}, {24, 0, 0xFFFF, false}, {27, 26, 3, false},
        {27, 26, 2, true}, {24, 7, 2, true},
    };
    for (const Case& c : cases) {
        CMergeTestPart part;
        MergeTestMesh mesh;
        mesh.bones = {"Root"};
        part.Mesh(mesh);
        // The second copy stays undamaged. It keeps a merged mesh in the result even when the
        // first is left out, and the vertex count of 6 or 3 then tells which happened.
        part.Mesh(mesh);
        part.Change([&](CModelFileBuilder& b, ModelFileDataV65&, ModelFileGeometryV1& g) {
            ModelMeshIndexDataV1& indices = g.meshes[0]->geometry->indices;
            // The list is longer than the mesh needs and repeats 0, 1, 2, so every entry is valid
            // until the one under test is written over it.
            indices.indices = b.New<uint16_t>(c.count);
            indices.indicesCount = c.count;
            for (uint32_t i = 0; i < c.count; ++i)
                indices.indices[i] = static_cast<uint16_t>(i % 3);
            indices.indices[c.at] = c.value;
        });
        part.Write();
        CLogCapture log;
        CMergeTestResult r;
        r.Merge({&part});
        ASSERT_EQ(r.geometry->meshesCount, 1u);  // the two share a batch
        EXPECT_EQ(TestValue(r.Mesh(0).geometry->verts.vertexCount), c.kept ? 6u : 3u)
            << c.count << " " << c.at << " " << c.value;
        EXPECT_EQ(MergeLogged(CLogCapture::Take(), "indices past"), !c.kept) << c.count << " " << c.at;
    }
}

TEST_F(ModelMergeTest, PartMeshesTheMergedModelCannotHoldAreLeftOut) {
    struct Case {
        const char* name;
        std::function<void(CModelFileBuilder&, ModelMeshDataV66&)> damage;
        const char* logged;
    };
    // The mesh has vertices 0 to 2, so index 3 is the first one past them for seams and morphs. A
    // vertex count of 4 would need 4 * 28 = 112 bytes where 84 are stored. Each row also names a
    // piece of the log text, so that a mesh rejected for some other reason does not count as a
    // pass.
    const Case cases[] = {
        {"a third reduced level",
         [](CModelFileBuilder&, ModelMeshDataV66& m) { m.geometry->lodsCount = 3; }, "3 reduced levels"},
        {"a seam vertex past the vertices", [](CModelFileBuilder&, ModelMeshDataV66& m) { m.seamVertIndices[0] = 3; }, "seam vertex"},
        {"an index past the vertices", [](CModelFileBuilder&, ModelMeshDataV66& m) { m.geometry->indices.indices[1] = 7; }, "indices past"},
        {"vertex bytes short of the count", [](CModelFileBuilder&, ModelMeshDataV66& m) { m.geometry->verts.vertexCount = 4; }, "format"},
        {"a morph vertex past the vertices",
         [](CModelFileBuilder&, ModelMeshDataV66& m) { m.morphTargets[0].positions[0].index = 3; }, "morph vertex"},
        {"more bindings than a bone byte names",
         [](CModelFileBuilder& b, ModelMeshDataV66& m) {
             // The array really has 256 entries. The part can then be written and read back, and
             // the count is what the merge objects to.
             m.boneBindingsCount = 256;
             m.boneBindings = b.New<uint64_t>(256);
         },
         "256 bone bindings"},
    };
    for (const Case& c : cases) {
        CMergeTestPart part;
        MergeTestMesh bad;
        bad.bones = {"Root"};
        // The seam and the reduced levels are there for the rows to damage; as they stand they are
        // valid.
        bad.seams = {0};
        bad.lods = 2;
        part.Mesh(bad);
        MergeTestMesh good;
        good.bones = {"Root"};
        part.Mesh(good);
        part.Change([&](CModelFileBuilder& b, ModelFileDataV65&, ModelFileGeometryV1& g) {
            ModelMeshDataV66& m = *g.meshes[0];
            // Every row gets one morph target, so the morph row has a record to damage, and the
            // others show that having a morph target does not change their outcome.
            m.morphTargets = b.New<ModelMeshMorphTargetV66>();
            m.morphTargetsCount = 1;
            m.morphTargets[0].positions = b.New<ModelMeshMorphVertV66>();
            m.morphTargets[0].positionsCount = 1;
            // The row that claims three levels needs an array of three before the count is raised,
            // or the writer would read past the two that exist. The row is found by its name, so
            // renaming it in the table means changing this line too.
            if (m.geometry->lodsCount == 2 && std::string(c.name) == "a third reduced level") {
                auto* lods = b.New<ModelMeshIndexDataV1>(3);
                for (int l = 0; l < 3; ++l)
                    lods[l] = m.geometry->lods[0];
                m.geometry->lods = lods;
            }
            c.damage(b, m);
        });
        part.Write();
        CLogCapture log;
        CMergeTestResult r;
        r.Merge({&part});
        ASSERT_EQ(r.geometry->meshesCount, 1u) << c.name;
        EXPECT_EQ(TestValue(r.Mesh(0).geometry->verts.vertexCount), 3u) << c.name;  // only the good mesh
        EXPECT_TRUE(MergeLogged(CLogCapture::Take(), c.logged)) << c.name;
    }
}

TEST_F(ModelMergeTest, AMeshThatWouldPass16BitIndicesIsLeftOutAndTheRestMerges) {
    CMergeTestPart part;
    // 30000 + 30000 + 6000 is 66000, more than a 16-bit index can address, so the third mesh is
    // refused. The batch stays open after that, and the last mesh still fits: 60000 + 3000 =
    // 63000.
    for (uint32_t vertices : {30000u, 30000u, 6000u, 3000u}) {
        MergeTestMesh mesh;
        mesh.vertices = vertices;
        mesh.bones = {"Root"};
        part.Mesh(mesh);
    }
    part.Write();
    CLogCapture log;
    CMergeTestResult r;
    r.Merge({&part});
    ASSERT_EQ(r.geometry->meshesCount, 1u);
    EXPECT_EQ(TestValue(r.Mesh(0).geometry->verts.vertexCount), 63000u);  // 30000 + 30000 + 3000
    EXPECT_TRUE(MergeLogged(CLogCapture::Take(), "would pass 16-bit indices"));
}

TEST_F(ModelMergeTest, SeamCopiesTakeTheFirstCopysBonesAndUnusedBindingsGo) {
    // Two parts meet at x = 10 (and at a coordinate sum in the next hash
    // bucket); their meshes use different materials, so they stay apart.
    CMergeTestPart body, arm;
    body.Materials({u"Materials/body.tmat"});
    MergeTestMesh b;
    // With three vertices and three bones, the seam vertex 2 is the one that weighs on Neck.
    b.bones = {"Spine", "Chest", "Neck"};
    b.x = 8.009f;  // the seam vertex at 10.009: coordinate sum x 50 rounds to 500
    b.seams = {2};
    body.Mesh(b);
    body.Write();
    arm.Materials({u"Materials/arm.tmat"});
    MergeTestMesh a;
    // The arm's seam vertex 0 starts out on Shoulder, vertex 1 is on Neck and vertex 2 on Elbow.
    a.bones = {"Shoulder", "Neck", "Elbow"};
    a.x = 10.011f;  // 0.002 away, and 500.55 rounds to 501
    a.seams = {0};
    arm.Mesh(a);
    arm.Write();
    CMergeTestResult r;
    // The order matters: the body comes first, so its copy of the seam vertex decides the bones.
    // The two copies round to neighbouring buckets, so a search of a vertex's own bucket alone
    // would not find the match and the arm would keep Shoulder.
    r.Merge({&body, &arm});
    ASSERT_EQ(r.geometry->meshesCount, 2u);
    // The body vertex at the seam weighs fully on Neck; the arm's copy now does too.
    EXPECT_EQ(TestValue(r.Mesh(1).boneBindings[r.Bone(1, 0)]), ModelTestToken("Neck"));
    EXPECT_EQ(r.Weight(1, 0), 255u);
    // Shoulder lost its only vertex: the arm keeps Neck and Elbow.
    ASSERT_EQ(TestValue(r.Mesh(1).boneBindingsCount), 2u);
    EXPECT_EQ(TestValue(r.Mesh(1).boneBindings[0]), ModelTestToken("Neck"));
    // Elbow was local bone 2. With Shoulder gone it moves down to 1, and the vertex that weighs on
    // it has to follow.
    EXPECT_EQ(r.Bone(1, 2), 1u);
}

TEST_F(ModelMergeTest, WeightsAreNormalisedTo255) {
    struct Case {
        uint8_t in[4];
        uint8_t out[4];
    };
    // Each weight is scaled by 255 over the sum and rounded down, and what rounding loses goes to
    // the first. For 100 and 100 that is 127.5 each, so 127 twice and 1 left over: 128 and 127.
    // Four times 50 gives 63 each and 3 left over: 66. Weights that sum to zero stay as they are,
    // since there is nothing to scale by.
    const Case cases[] = {{{100, 100, 0, 0}, {128, 127, 0, 0}},
                          {{0, 0, 0, 0}, {0, 0, 0, 0}},
                          {{255, 0, 0, 0}, {255, 0, 0, 0}},
                          {{50, 50, 50, 50}, {66, 63, 63, 63}},
                          {{0, 1, 0, 0}, {0, 255, 0, 0}}};
    for (const Case& c : cases) {
        // The function works in place, so it gets a copy and the input is still there for the
        // failure message.
        uint8_t w[4];
        std::memcpy(w, c.in, 4);
        ModelMergeNormalizeWeights(w);
        // Compared as vectors, because a plain array would compare as a pointer and could not be
        // printed element by element.
        EXPECT_EQ(std::vector<uint8_t>(w, w + 4), std::vector<uint8_t>(c.out, c.out + 4))
            << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]) << "," << int(c.in[3]);
    }
}

TEST_F(ModelMergeTest, BindingsNoVertexWeighsOnAreDroppedAndIndicesRenumbered) {
    CMergeTestPart part;
    MergeTestMesh mesh;
    mesh.bones = MergeTestBones("Bone", 10);
    mesh.vertices = 12;  // vertex v on bone v % 10
    part.Mesh(mesh);
    // Bones 2 and 7 carry no weight; vertex 11 keeps a zero-weight influence on 7.
    part.Change([](CModelFileBuilder&, ModelFileDataV65&, ModelFileGeometryV1& g) {
        uint8_t* v = g.meshes[0]->geometry->verts.mesh.vertices;
        const uint32_t stride = 28;
        // Bytes 12 to 15 of a vertex are its weights and 16 to 19 its bone indices. These three
        // writes move the full weight of vertex 2 to its second influence and point that one at
        // bone 3, so bone 2 is left without weight.
        v[2 * stride + 12] = 0;
        v[2 * stride + 13] = 255;
        v[2 * stride + 17] = 3;
        // The same for vertex 7, whose weight moves to bone 4.
        v[7 * stride + 12] = 0;
        v[7 * stride + 13] = 255;
        v[7 * stride + 17] = 4;
        // The weight of this influence is 0, so it does not keep bone 7 alive, yet the index is
        // still there and must not point past the shortened list.
        v[11 * stride + 17] = 7;
    });
    part.Write();
    CMergeTestResult r;
    r.Merge({&part});
    const ModelMeshDataV66& m = r.Mesh(0);
    // Ten bindings less the two without weight. Bones 0 and 1 each have two vertices, since
    // vertices 10 and 11 start the round again.
    ASSERT_EQ(TestValue(m.boneBindingsCount), 8u);
    // The bindings that stay close up in their old order: position 2 now holds old bone 3, and
    // position 6 holds old bone 8, which had both dropped ones before it.
    EXPECT_EQ(TestValue(m.boneBindings[2]), ModelTestToken(MergeTestBones("Bone", 10)[3].c_str()));
    EXPECT_EQ(TestValue(m.boneBindings[6]), ModelTestToken(MergeTestBones("Bone", 10)[8].c_str()));
    // A bone's new index is its old one less the number of dropped bones before it: 3 becomes 2, 6
    // becomes 5, and 9 becomes 7.
    const std::pair<uint32_t, uint8_t> bones[] = {{0, 0}, {3, 2}, {6, 5}, {8, 6}, {9, 7}, {1, 1}};
    for (auto [vertex, bone] : bones)
        EXPECT_EQ(r.Bone(0, vertex), bone) << "vertex " << vertex;
    EXPECT_EQ(r.Bone(0, 11, 1), 6u);  // the zero-weight influence on 7 points at 6
    EXPECT_FLOAT_EQ(TestValue(m.bounds[2].center[0]), 2.5f);  // Bone3: vertices 2 and 3
}

TEST_F(ModelMergeTest, EqualMaterialsAreSharedAndEmptySlotsDropTheirMeshes) {
    // Texture animation ids are not part of what makes two materials one.
    auto texture = [](uint32_t uvAnimId) {
        // Captures the id by value, because this inner function runs later, inside Write, when the
        // outer call has long returned.
        return [uvAnimId](CModelFileBuilder& b, ModelFileDataV65& d, ModelFileGeometryV1&) {
            ModelMaterialDataV65* m = d.permutations[0].materials[0];
            m->textures = b.New<ModelTextureDataV65>();
            m->texturesCount = 1;
            m->textures[0].uvAnimId = uvAnimId;
        };
    };
    CMergeTestPart one, two;
    one.Materials({u"Materials/Skin.tmat", nullptr});
    MergeTestMesh mesh;
    one.Mesh(mesh);
    // The part stored a copy of the mesh in the call above, so changing this variable affects just
    // the next one added.
    mesh.material = 1;  // an empty slot
    one.Mesh(mesh);
    one.Change(texture(1));
    one.Write();
    // The same file as the first part's under different letter case. The merge has to take the two
    // as one material.
    two.Materials({u"materials/skin.TMAT", u"Materials/cloth.tmat"});
    mesh.material = 0;
    two.Mesh(mesh);
    mesh.material = 1;
    two.Mesh(mesh);
    two.Change(texture(9));
    two.Write();
    CMergeTestResult r;
    // Four meshes go in. The one on the empty slot is dropped, the two on the skin material join,
    // and the one on the cloth material stays apart.
    r.Merge({&one, &two});
    ASSERT_EQ(TestValue(r.data->permutationsCount), 1u);
    EXPECT_EQ(TestValue(r.data->permutations[0].token), 0u);
    const ModelPermutationDataV65& p = r.data->permutations[0];
    ASSERT_EQ(TestValue(p.materialsCount), 2u);
    EXPECT_EQ(TestNarrow(p.materials[0]->filename), "Materials/Skin.tmat");  // the first one seen
    // The second part used 9. The first material found stands for both, with its own texture
    // animation id.
    EXPECT_EQ(TestValue(p.materials[0]->textures[0].uvAnimId), 1u);
    ASSERT_EQ(r.geometry->meshesCount, 2u);
    EXPECT_EQ(TestValue(r.Mesh(0).geometry->verts.vertexCount), 6u);  // both skin meshes, in part order
    // Merged materials are numbered in the order they turn up: skin is 0 and cloth is 1.
    EXPECT_EQ(TestValue(r.Mesh(1).materialIndex), 1u);
    EXPECT_STREQ(r.Mesh(0).materialName, "skin");
}


// The hash that makes a material's identity, fed one byte after another as
// the format defines it.
uint32_t ReferenceMaterialHash(const ModelMaterialDataV65& m) {
    // The seed and the single step are the shared hash functions; what this copy states on its own
    // is which bytes go in, and in what order.
    uint32_t h = HASH_SEED;
    auto bytes = [&](const void* data, size_t count) {
        for (size_t i = 0; i < count; ++i)
            h = HashStep(h, static_cast<const uint8_t*>(data)[i]);
    };
    auto name = [&](const char16_t* text) {
        for (size_t i = 0;; ++i) {
            // At most 259 units are read, and the next one is taken as the terminator. Longer
            // names that agree in their first 259 units therefore hash alike.
            char16_t unit = i < 259 ? text[i] : 0;
            // Just the letters A to Z are folded, not letters outside ASCII.
            if (unit >= 'A' && unit <= 'Z')
                unit = static_cast<char16_t>(unit + 32);
            // The terminator is hashed as well, before the return, so it separates a name from the
            // values that follow it.
            bytes(&unit, 2);
            if (!unit)
                return;
        }
    };
    // A missing name adds nothing at all, not even a terminator, which keeps it distinct from an
    // empty name.
    if (m.filename)
        name(m.filename);
    bytes(&m.materialFlags, 4);
    bytes(&m.sortOrder, 4);
    // The number of textures is not hashed, just what each of them holds. The texture animation id
    // is left out on purpose: materials that differ in nothing else are to be shared.
    for (uint32_t i = 0; i < m.texturesCount; ++i) {
        if (m.textures[i].filename)
            name(m.textures[i].filename);
        bytes(&m.textures[i].textureFlags, 4);
        bytes(&m.textures[i].token, 8);
        bytes(&m.textures[i].blitId, 8);
    }
    for (uint32_t i = 0; i < m.constantsCount; ++i) {
        bytes(&m.constants[i].name, 4);
        bytes(m.constants[i].value, 16);
    }
    return h;
}

TEST_F(ModelMergeTest, MaterialIdentityIsTheByteHashOfItsNamesAndValues) {
    // 10 + 300 + 5 units, so the cut at 259 falls inside the run of letters, and neither the
    // ending nor anything else past the cut can tell the two long names apart.
    const std::u16string longName = u"Materials/" + std::u16string(300, u'X') + u".tmat";
    const std::u16string longNameOtherEnd = u"Materials/" + std::u16string(300, u'x') + u".tmax";
    // The materials below share these arrays and take as many entries as their counts say.
    ModelTextureDataV65 textures[2] = {};
    textures[0].filename = u"Textures/Skin_D.ttex";
    textures[0].token = 0x0102030405060708ull;
    textures[1].blitId = 77;
    textures[1].uvAnimId = 5;  // not part of the identity
    ModelConstantDataV65 constants[1] = {};
    constants[0].name = 9;
    constants[0].value[3] = 0.25f;
    auto material = [&](const char16_t* file, uint32_t flags, uint32_t textureCount, uint32_t constantCount) {
        ModelMaterialDataV65 m = {};
        m.filename = file;
        m.materialFlags = flags;
        m.sortOrder = 3;
        m.texturesCount = textureCount;
        m.textures = textureCount ? textures : nullptr;
        m.constantsCount = constantCount;
        m.constants = constantCount ? constants : nullptr;
        return m;
    };
    const ModelMaterialDataV65 materials[] = {
        material(u"Materials/Skin.tmat", 0, 2, 1),
        material(u"materials/SKIN.TMAT", 0, 2, 1),  // the same: case folded
        material(nullptr, 0, 0, 0),
        material(u"Materials/Skin.tmat", 1, 2, 1),  // flags differ
        material(longName.c_str(), 0, 0, 0),
        material(longNameOtherEnd.c_str(), 0, 0, 0),  // the same: past the 259th unit
        material(u"Materials/Skin.tmat", 0, 1, 0),
    };
    // The index each material should get: a new one the first time its identity is seen, the
    // earlier one afterwards. The seven materials have five identities.
    const uint32_t expected[] = {0, 0, 1, 2, 3, 3, 4};
    CTempHeap heap(4096, 1, 0);
    ModelMergeContext context(&heap);
    for (size_t i = 0; i < std::size(materials); ++i) {
        SCOPED_TRACE(i);
        // Checks the hash by itself first. A wrong hash could still give the right indices below,
        // as long as it kept the same materials apart.
        EXPECT_EQ(ModelMergeMaterialHash(materials[i]), ReferenceMaterialHash(materials[i]));
        EXPECT_EQ(ModelMergeMaterialCacheAdd(&context, materials[i]), expected[i]);
    }
    // Seen again, in another order, each gives the index it gave.
    for (size_t i = std::size(materials); i-- > 0;)
        EXPECT_EQ(ModelMergeMaterialCacheAdd(&context, materials[i]), expected[i]);
    // Fourteen calls were made by now, and the second round added nothing.
    ASSERT_EQ(context.materialCache.Count(), 5u);
    EXPECT_EQ(context.materialCache[0].hash, ReferenceMaterialHash(materials[0]));
    // The entry keeps the material that came first, with its own spelling, and not the one that
    // matched it later.
    EXPECT_EQ(TestNarrow(context.materialCache[0].material->filename), "Materials/Skin.tmat");
}

TEST_F(ModelMergeTest, MorphTargetsAreCopiedOrBakedWithTheirWeights) {
    CMergeTestPart one, two;
    MergeTestMesh mesh;
    one.Mesh(mesh);
    one.Write();
    two.Mesh(mesh);
    two.Change([](CModelFileBuilder& b, ModelFileDataV65&, ModelFileGeometryV1& g) {
        ModelMeshDataV66& m = *g.meshes[0];
        // Both targets move vertex 1 by 4 in y, so a baked result shows by its size which weights
        // went into it.
        m.morphTargetsCount = 2;
        m.morphTargets = b.New<ModelMeshMorphTargetV66>(2);
        const char* names[] = {"smile", "frown"};
        for (int t = 0; t < 2; ++t) {
            m.morphTargets[t].mesh = ModelTestToken(names[t]);
            m.morphTargets[t].positionsCount = 1;
            m.morphTargets[t].positions = b.New<ModelMeshMorphVertV66>();
            m.morphTargets[t].positions[0].index = 1;
            m.morphTargets[t].positions[0].vector[1] = 4.0f;
        }
    });
    two.Write();
    CMergeTestResult copied;
    // Without the bake flag the targets stay targets, and the first part needs none of its own for
    // the merged mesh to have them.
    copied.Merge({&one, &two});
    const ModelMeshDataV66& m = copied.Mesh(0);
    ASSERT_EQ(TestValue(m.morphTargetsCount), 2u);
    EXPECT_EQ(TestValue(m.morphTargets[1].mesh), ModelTestToken("frown"));
    EXPECT_EQ(TestValue(m.morphTargets[0].positions[0].index), 4u);  // shifted past part one's 3 vertices

    CMergeTestResult baked;
    // Just "smile" is given a weight. "frown" is missing from the list and must count as zero.
    baked.Merge({&one, &two}, MODEL_MERGE_BAKE_MORPHS, nullptr, {{ModelTestToken("smile"), 0.5f, 0}});
    EXPECT_EQ(TestValue(baked.Mesh(0).morphTargetsCount), 0u);
    const uint8_t* v = baked.Mesh(0).geometry->verts.mesh.vertices;
    auto y = [&](uint32_t vertex) {
        float p[3];
        std::memcpy(p, v + vertex * 28, 12);
        return p[1];
    };
    EXPECT_FLOAT_EQ(y(4), 2.0f);  // half of smile; frown had no weight
    // Vertex 1 of the first part has the same local index as the morphed one. It must not move,
    // which shows that the offset of 3 was applied.
    EXPECT_FLOAT_EQ(y(1), 0.0f);
    EXPECT_FLOAT_EQ(y(3), 0.0f);
}

TEST_F(ModelMergeTest, LevelOfDetailOverridesAndPermutations) {
    struct Case {
        const char* name;
        float a[2], b[2];
        float expect[2];
    };
    // Both parts' spheres: radius 10 at the origin and 10 at x = 30 span 50 / 2.
    const float r = 25.0f / (0.25f * 0.767327f);
    // Zero means that a part gives no value for that level. Each level is decided by itself: in
    // the first row 350 comes from one part and 120 from the other. A fraction becomes a distance
    // through the radius of the joined sphere, here 25 / (0.25 * 0.767327), about 130.3, and the
    // smallest fraction gives the farthest distance.
    const Case cases[] = {
        {"distances: the largest", {200, 120}, {350, 100}, {350, 120}},
        {"fractions: the smallest, over the merged sphere", {0.5f, 0}, {0.25f, 0}, {r, 0}},
        {"a fraction where the other level has no distance", {0.25f, 200}, {0, 0}, {r, 200}},
    };
    for (const Case& c : cases) {
        CMergeTestPart one, two;
        // Taking the arrays through a tuple turns them into pointers into the table, which lives
        // until the loop ends and so outlasts Write.
        for (auto [part, lod, x] : {std::tuple{&one, c.a, 0.0f}, std::tuple{&two, c.b, 30.0f}}) {
            part->Mesh(MergeTestMesh{});
            // The names are captured through new variables, because C++17 does not let a lambda
            // capture structured bindings directly.
            part->Change([lod = lod, x = x](CModelFileBuilder& b, ModelFileDataV65& d, ModelFileGeometryV1&) {
                d.lodOverride[0] = lod[0];
                d.lodOverride[1] = lod[1];
                d.boundingSphere = b.New<ModelBoundingSphereV65>();
                d.boundingSphere->center[0] = x;
                d.boundingSphere->radius = 10.0f;
            });
            part->Write();
        }
        CMergeTestResult m;
        m.Merge({&one, &two});
        EXPECT_FLOAT_EQ(TestValue(m.data->lodOverride[0]), c.expect[0]) << c.name;
        EXPECT_FLOAT_EQ(TestValue(m.data->lodOverride[1]), c.expect[1]) << c.name;
        // The joined sphere serves to work out the distance and is not stored: the merged record's
        // own radius stays 0.
        EXPECT_FLOAT_EQ(TestValue(m.data->boundingSphere->radius), 0.0f) << c.name;
    }

    // Permutations are chosen by token, else the first; the merged model has one.
    CMergeTestPart part;
    part.Mesh(MergeTestMesh{});
    part.Change([](CModelFileBuilder& b, ModelFileDataV65& d, ModelFileGeometryV1&) {
        ModelMaterialDataV65* skin = d.permutations[0].materials[0];
        auto* permutations = b.New<ModelPermutationDataV65>(2);
        // The first row keeps the part's skin material and just gets a token, so the part has two
        // permutations, 5 and 9, with different files.
        permutations[0] = d.permutations[0];
        permutations[0].token = 5;
        permutations[1].token = 9;
        permutations[1].materialsCount = 1;
        permutations[1].materials = b.New<ModelMaterialDataV65*>(1);
        permutations[1].materials[0] = b.New<ModelMaterialDataV65>();
        *permutations[1].materials[0] = *skin;
        // The copy shares everything else with skin. The file name alone makes it another
        // material.
        permutations[1].materials[0]->filename = b.Wide(u"Materials/gold.tmat");
        d.permutations = permutations;
        d.permutationsCount = 2;
    });
    part.Write();
    // Token 9 exists and selects the gold material. Token 7 matches no permutation, so the first
    // one is used.
    for (auto [token, file] : {std::pair<uint64_t, const char*>{9, "Materials/gold.tmat"}, {7, "Materials/skin.tmat"}}) {
        CMergeTestResult m;
        m.Merge({&part}, 0, nullptr, {}, token);
        ASSERT_EQ(TestValue(m.data->permutationsCount), 1u);
        EXPECT_EQ(TestNarrow(m.data->permutations[0].materials[0]->filename), file) << token;
    }
}

TEST_F(ModelMergeTest, BindingTransformsNameSkeletonBonesByToken) {
    CModelFileBuilder b(PACK_BITNESS_64);
    ModelFileContent content;
    ModelSampleBuild(&b, &content);  // bones Box:Root, Box:Spine, Box:Head
    const auto* skeleton = static_cast<const ModelFileSkeletonV1*>(content.Get(MODEL_CHUNK_SKEL))->skeletonData;
    CMergeTestPart part;
    MergeTestMesh mesh;
    // The names come without the skeleton's prefix and in another order, so neither spelling nor
    // position can give the right answer by accident.
    mesh.bones = {"Head", "Tail", "Root"};
    part.Mesh(mesh);
    part.Write();
    CMergeTestResult m;
    m.Merge({&part}, 0, skeleton);
    const ModelMeshGeometryV1& g = *m.Mesh(0).geometry;
    ASSERT_EQ(TestValue(g.transformsCount), 3u);
    // Head is the third bone of the sample skeleton, so its index is 2.
    EXPECT_EQ(TestValue(g.transforms[0]), 2u);
    // Zero is also the index of the root, so this value alone does not say whether a bone was
    // found.
    EXPECT_EQ(TestValue(g.transforms[1]), 0u);  // no such bone
    EXPECT_EQ(TestValue(g.transforms[2]), 0u);
}

TEST_F(ModelMergeTest, ObstaclesCloudsAndOffsetsAreCarriedOverPartByPart) {
    // Parts with 2, 0 and 3 obstacles; the third has a cloud that names its obstacle 1.
    CMergeTestPart parts[3];
    const uint32_t obstacles[] = {2, 0, 3};
    for (int p = 0; p < 3; ++p) {
        parts[p].Mesh(MergeTestMesh{});
        // The count is captured by value together with the part's number, since the change runs
        // when the part is written.
        parts[p].Change([p, n = obstacles[p]](CModelFileBuilder& b, ModelFileDataV65& d, ModelFileGeometryV1&) {
            d.obstaclesCount = n;
            d.obstacles = b.New<ModelObstacleDataV65>(n);
            for (uint32_t i = 0; i < n; ++i)
                d.obstacles[i].radius = static_cast<float>(10 * p + i);
            // One obstacle gets a transform of its own, so that the test can tell a copied record
            // from one that still points into the part.
            if (n)
                d.obstacles[0].transform = b.New<ModelMatrix43V65>();
            d.actionOffsetNamesCount = d.actionOffsetsCount = 1;
            d.actionOffsetNames = b.New<uint64_t>(1);
            d.actionOffsetNames[0] = 100 + p;
            d.actionOffsets = b.New<ModelFloat3>(1);
            d.boneOffsetDataCount = 1;
            d.boneOffsetData = b.New<ModelBoneOffsetDataV65>(1);
            // The first and the third part both move Head and so compete. The second moves Tail,
            // which nobody else does.
            d.boneOffsetData[0].bone = ModelTestToken(p == 1 ? "Tail" : "Head");
            d.boneOffsetData[0].rotation[3] = 1.0f;
            d.boneOffsetData[0].translation[2] = p == 0 ? 1.0f : -12.0f;  // -12 puts Head (z -10) farther away
            // The cloud and the missing permutation belong to the third part alone.
            if (p != 2)
                return;
            // Without a permutation the part gives no mesh, and its cloud no material.
            d.permutationsCount = 0;
            auto* clouds = b.New<ModelCloudDataV65>();
            clouds->cloudsCount = 1;
            clouds->clouds = b.New<ModelParticleCloudV65>();
            clouds->clouds[0].obstacleIndicesCount = 1;
            clouds->clouds[0].obstacleIndices = b.New<uint32_t>(1);
            clouds->clouds[0].obstacleIndices[0] = 1;
            clouds->clouds[0].emitterIndicesCount = 1;
            clouds->clouds[0].emitterIndices = b.New<uint32_t>(1);
            clouds->emittersCount = 1;
            clouds->emitters = b.New<ModelParticleEmitterV65>();
            clouds->emitters[0].opacityCurve = b.New<ModelParticleCurveV65>();
            // The curve lies two pointers below the cloud data. Its second key is read back after
            // the merge, to show that the nested arrays came along.
            clouds->emitters[0].opacityCurve->keysCount = 2;
            clouds->emitters[0].opacityCurve->keys = b.New<ModelFloat2>(2);
            clouds->emitters[0].opacityCurve->keys[1].v[0] = 3.0f;
            d.cloudData = clouds;
        });
        parts[p].Write();
    }
    CModelFileBuilder b(PACK_BITNESS_64);
    ModelFileContent content;
    ModelSampleBuild(&b, &content);
    const auto* skeleton = static_cast<const ModelFileSkeletonV1*>(content.Get(MODEL_CHUNK_SKEL))->skeletonData;
    CLogCapture log;
    CMergeTestResult m;
    // The skeleton is needed for the bone offsets: without the bone's own position the merge could
    // not compare how far two offsets move it.
    m.Merge({&parts[0], &parts[1], &parts[2]}, 0, skeleton);
    const ModelFileDataV65& d = *m.data;
    ASSERT_EQ(TestValue(d.obstaclesCount), 5u);
    // The empty second part adds nothing, so the third part's first obstacle follows directly at
    // index 2.
    EXPECT_FLOAT_EQ(TestValue(d.obstacles[2].radius), 20.0f);
    EXPECT_NE(TestValue(d.obstacles[0].transform), TestValue(parts[0].Data()->obstacles[0].transform));  // copied
    ASSERT_TRUE(TestValue(d.cloudData));
    EXPECT_EQ(TestValue(d.cloudData->clouds[0].obstacleIndices[0]), 3u);  // base 2, index 1
    EXPECT_EQ(TestValue(d.cloudData->clouds[0].materialIndex), MODEL_MERGE_NO_MATERIAL);
    // Three vertices each from the first two parts. The third has a mesh but no permutation to
    // give it a material, so it adds none.
    EXPECT_EQ(TestValue(m.Mesh(0).geometry->verts.vertexCount), 6u);
    EXPECT_FLOAT_EQ(TestValue(d.cloudData->emitters[0].opacityCurve->keys[1].v[0]), 3.0f);
    ASSERT_EQ(TestValue(d.actionOffsetNamesCount), 3u);
    EXPECT_EQ(TestValue(d.actionOffsetNames[2]), 102u);
    // Head: the offset that puts the bone farther from its parent wins; Tail
    // is not in the skeleton but came alone, so it is kept as it is.
    ASSERT_EQ(TestValue(d.boneOffsetDataCount), 2u);
    // Head starts at z = -10. An offset of 1 puts it at -9 and one of -12 at -22, so the third
    // part's offset wins although the first came earlier. The loop looks for the bone by token,
    // because the order of the merged offsets is not part of what is tested.
    for (uint32_t i = 0; i < 2; ++i) {
        if (d.boneOffsetData[i].bone == ModelTestToken("Head")) {
            EXPECT_FLOAT_EQ(TestValue(d.boneOffsetData[i].translation[2]), -12.0f);
        }
    }
}

TEST_F(ModelMergeTest, ABoneOffsetOnABoneTheSkeletonLacksIsSkippedWhenTwoPartsDisagree) {
    CMergeTestPart parts[2];
    for (int p = 0; p < 2; ++p) {
        parts[p].Mesh(MergeTestMesh{});
        parts[p].Change([p](CModelFileBuilder& b, ModelFileDataV65& d, ModelFileGeometryV1&) {
            d.boneOffsetDataCount = 2;
            d.boneOffsetData = b.New<ModelBoneOffsetDataV65>(2);
            d.boneOffsetData[0].bone = ModelTestToken("Tail");
            d.boneOffsetData[0].rotation[3] = 1.0f;
            // The two parts ask for different moves of Tail, 1 and 2.
            d.boneOffsetData[0].translation[0] = 1.0f + p;
            d.boneOffsetData[1].bone = ModelTestToken("Head");
            d.boneOffsetData[1].rotation[3] = 1.0f;  // no rotation, no move: never stored
        });
        parts[p].Write();
    }
    CLogCapture log;
    CMergeTestResult m;
    // No skeleton is passed, so no bone can be looked up and the two offsets cannot be compared.
    // The first stays as it is, and the second is skipped with a message.
    m.Merge({&parts[0], &parts[1]});
    // One entry for Tail. The Head records change nothing, so neither part's is kept.
    ASSERT_EQ(TestValue(m.data->boneOffsetDataCount), 1u);
    EXPECT_FLOAT_EQ(TestValue(m.data->boneOffsetData[0].translation[0]), 1.0f);
    EXPECT_TRUE(MergeLogged(CLogCapture::Take(), "a bone the skeleton lacks"));
}

TEST_F(ModelMergeTest, PropertiesToolDataAndBoneConstraintsMergeInPartOrder) {
    CModelFileBuilder b(PACK_BITNESS_64);
    auto properties = [&](std::initializer_list<uint64_t> ids) {
        auto* prps = b.New<ModelFileProperties>();
        prps->propertiesCount = static_cast<uint32_t>(ids.size());
        prps->properties = b.New<ModelPropertyData>(prps->propertiesCount);
        uint32_t i = 0;
        for (uint64_t id : ids) {
            prps->properties[i].id = id;
            prps->properties[i++].strVal = b.Wide(u"Data/value.txt");
        }
        return prps;
    };
    // A part without properties is a null entry. It must be passed over without ending the merge,
    // so it stands in the middle, with a real one after it.
    const ModelFileProperties* prps[] = {properties({1, 2}), nullptr, properties({3})};
    CTempHeap heap(4096, 1, 0);
    const ModelFileProperties* merged = ModelFileMergeProperties(&heap, 3, prps);
    ASSERT_EQ(TestValue(merged->propertiesCount), 3u);
    EXPECT_EQ(TestValue(merged->properties[2].id), 3u);
    EXPECT_NE(TestValue(merged->properties[0].strVal), TestValue(prps[0]->properties[0].strVal));  // a copy of its own
    EXPECT_EQ(TestNarrow(merged->properties[0].strVal), "Data/value.txt");
    EXPECT_EQ(TestValue(merged->fixedOffsetDataCount), 0u);

    auto tool = [&](std::initializer_list<uint64_t> tokens, std::initializer_list<const char*> names) {
        auto* t = b.New<ModelFileToolV16>();
        t->permutationTokensCount = static_cast<uint32_t>(tokens.size());
        t->permutationTokens = b.New<uint64_t>(t->permutationTokensCount);
        std::copy(tokens.begin(), tokens.end(), t->permutationTokens);
        t->materialNamesCount = static_cast<uint32_t>(names.size());
        t->materialNames = b.New<const char*>(t->materialNamesCount);
        uint32_t i = 0;
        for (const char* n : names)
            t->materialNames[i++] = b.Text(n);
        // One texture a file under the same name, so the merged count shows whether equal ones are
        // folded together.
        t->blitTexturesCount = 1;
        t->blitTextures = b.New<ModelToolBlitTextureV16>();
        t->blitTextures[0].filename = b.Wide(u"Textures/blit.ttex");
        // Set to something other than 0, so that the check below can tell a value that was dropped
        // from one that was never there.
        t->modelType = 7;
        return t;
    };
    const ModelFileToolV16* tools[] = {tool({5, 9}, {"a", "b"}), tool({2, 5}, {"b"})};
    const ModelFileToolV16* t = ModelFileMergeTool(&heap, 2, tools);
    // The tokens {5, 9} and {2, 5} come out sorted and with the shared 5 listed once.
    EXPECT_EQ(std::vector<uint64_t>(t->permutationTokens, t->permutationTokens + t->permutationTokensCount),
              (std::vector<uint64_t>{2, 5, 9}));
    // Material names are put one after another instead: "b" is in both files and appears twice.
    // Blit textures are treated the same way.
    ASSERT_EQ(TestValue(t->materialNamesCount), 3u);
    EXPECT_STREQ(t->materialNames[2], "b");
    EXPECT_EQ(TestValue(t->blitTexturesCount), 2u);
    EXPECT_EQ(TestValue(t->modelType), 0u);

    auto constraints = [&](std::initializer_list<std::pair<uint64_t, float>> records) {
        auto* o = b.New<ModelSkeletonOverridesV1>();
        o->boneConstraintsCount = static_cast<uint32_t>(records.size());
        o->boneConstraints = b.New<ModelBoneConstraintV63>(o->boneConstraintsCount);
        uint32_t i = 0;
        for (auto [token, drag] : records) {
            o->boneConstraints[i].token = token;
            o->boneConstraints[i].drag = drag;
            o->boneConstraints[i].linksCount = 1;
            // The increment belongs in the last use of i, after the other fields of the record are
            // set.
            o->boneConstraints[i++].links = b.New<ModelBoneConstraintLinkV63>(1);
        }
        return o;
    };
    // A missing record and an empty one both count as no constraints, and the merge then gives
    // null instead of an empty record.
    const ModelSkeletonOverridesV1* none[] = {nullptr, constraints({})};
    EXPECT_EQ(ModelFileMergeBoneConstraints(&heap, 2, none), nullptr);
    // Token 2 is in both sets with different drags. The merge keeps the first and passes over the
    // second, so the result holds 1, 2 and 3.
    const ModelSkeletonOverridesV1* sets[] = {constraints({{1, 0.5f}, {2, 0.5f}}), constraints({{2, 0.9f}, {3, 0.9f}})};
    const ModelSkeletonOverridesV1* c = ModelFileMergeBoneConstraints(&heap, 2, sets);
    ASSERT_EQ(TestValue(c->boneConstraintsCount), 3u);
    EXPECT_FLOAT_EQ(TestValue(c->boneConstraints[1].drag), 0.5f);  // the first part's values
    EXPECT_EQ(TestValue(c->boneConstraints[2].token), 3u);
    // The links have to be copies too. A shared pointer would tie the merged record to the part's
    // memory.
    EXPECT_NE(TestValue(c->boneConstraints[0].links), TestValue(sets[0]->boneConstraints[0].links));
}

namespace {

// A part with one mesh and one flat cloth of 100 vertices and 50 triangles,
// each vertex weighing fully on Spine; two obstacles come before it.
void ClothPart(CMergeTestPart& part, uint8_t clothFlags, uint32_t materialFlags,
               const std::function<void(CModelFileBuilder&, ModelClothDataV65&)>& change = {}) {
    part.Materials({u"Materials/cape.tmat"});
    part.Mesh(MergeTestMesh{});
    part.Change([=](CModelFileBuilder& b, ModelFileDataV65& d, ModelFileGeometryV1&) {
        d.permutations[0].materials[0]->materialFlags = materialFlags;
        // The cloth names obstacle 1, so the part needs two for that index to be valid.
        d.obstaclesCount = 2;
        d.obstacles = b.New<ModelObstacleDataV65>(2);
        d.clothDataCount = 1;
        d.clothData = b.New<ModelClothDataV65>();
        ModelClothDataV65& cloth = d.clothData[0];
        cloth.flags = clothFlags;
        cloth.mesh.fvf = MERGE_TEST_RIGID;
        // 100 vertices of 20 bytes, in a grid of ten by ten.
        cloth.mesh.verticesCount = 100 * 20;
        cloth.mesh.vertices = b.New<uint8_t>(100 * 20);
        for (uint32_t v = 0; v < 100; ++v) {
            // Column and row give x and y from 0 to 9, and divided by 9 they give texture
            // coordinates from 0 to 1. With z at 0 the cloth is flat, and each face normal lies
            // along z.
            const float values[5] = {static_cast<float>(v % 10), static_cast<float>(v / 10), 0.0f, (v % 10) / 9.0f,
                                     (v / 10) / 9.0f};
            std::memcpy(cloth.mesh.vertices + v * 20, values, 20);
        }
        cloth.indicesCount = 150;
        cloth.indices = b.New<uint16_t>(150);
        // Triangle t uses vertices 2t and 2t + 1, so the 50 triangles touch each of the 100
        // vertices and none is left without a face to take its normal from. The third corner wraps
        // at 100: t = 45 gives 90, 91 and 1.
        for (uint16_t t = 0; t < 50; ++t) {
            cloth.indices[3 * t] = static_cast<uint16_t>(2 * t);
            cloth.indices[3 * t + 1] = static_cast<uint16_t>(2 * t + 1);
            cloth.indices[3 * t + 2] = static_cast<uint16_t>((2 * t + 11) % 100);
        }
        cloth.groupsCount = 100;
        cloth.groups = b.New<ModelClothMeshGroupV65>(100);
        for (uint32_t v = 0; v < 100; ++v) {
            cloth.groups[v].weightsCount = 1;
            cloth.groups[v].weights = b.New<ModelClothBoneWeightV65>(1);
            // One weight a vertex, on a bone that the group bindings below also list. A row that
            // breaks this match keeps the cloth from becoming a mesh.
            cloth.groups[v].weights[0] = {ModelTestToken("Spine"), 255};
        }
        cloth.groupBindingsCount = 1;
        cloth.groupBindings = b.New<ModelClothGroupBindingV65>();
        cloth.groupBindings[0].strippedToken = ModelTestToken("Spine");
        cloth.groupBindings[0].boneName = b.Text("Box:Spine");
        cloth.groupBindings[0].OBBMax[0] = 9.0f;
        cloth.obstacleIndicesCount = 1;
        cloth.obstacleIndices = b.New<uint32_t>(1);
        cloth.obstacleIndices[0] = 1;
        // Runs last, on a finished cloth. Callers pass their change in here, because a call to
        // Change on the part would replace the one that builds the cloth.
        if (change)
            change(b, cloth);
    });
    // The part is ready to merge when this returns.
    part.Write();
}

}  // namespace

TEST_F(ModelMergeTest, ATwoSidedClothBecomesAMeshWithReversedBackFaces) {
    CMergeTestPart part;
    ClothPart(part, 0x20, 0x100 | 0x8);
    CMergeTestResult m;
    m.Merge({&part}, MODEL_MERGE_CLOTH_TO_MESH);
    EXPECT_EQ(TestValue(m.data->clothDataCount), 0u);
    ASSERT_EQ(m.geometry->meshesCount, 1u);  // the part mesh and the cloth share the cape material
    const ModelMeshDataV66& mesh = m.Mesh(0);
    const ModelMeshGeometryV1& g = *mesh.geometry;
    // The part mesh's 3 vertices come first, then the cloth's 100 and another 100 for the back.
    // The back needs its own vertices because its normals point the other way.
    ASSERT_EQ(TestValue(g.verts.vertexCount), 3u + 200u);
    ASSERT_EQ(TestValue(g.indices.indicesCount), 3u + 300u);
    const uint32_t fvf = g.verts.mesh.fvf;
    EXPECT_TRUE(fvf & GR_FVF_NORMAL);
    const uint32_t stride = GrFvfCalcStride(fvf), normalAt = ModelVertexElementOffset(fvf, GR_FVF_NORMAL);
    // The first triangle, one from the middle, and the last, whose third corner wraps around the
    // grid.
    for (uint16_t t : {0, 17, 49}) {
        const uint16_t* front = g.indices.indices + 3 + 3 * t;
        // The front's indices start after the 3 of the part mesh, and the back's follow 150 later,
        // triangle by triangle in the same order.
        const uint16_t* back = g.indices.indices + 3 + 150 + 3 * t;
        // The corners run backwards, which turns the face around, and each is shifted by the 100
        // front vertices: front 3, 4, 14 has the back 114, 104, 103.
        EXPECT_EQ(back[0], front[2] + 100);
        EXPECT_EQ(back[1], front[1] + 100);
        EXPECT_EQ(back[2], front[0] + 100);
        float n0[3], n1[3];
        std::memcpy(n0, g.verts.mesh.vertices + front[0] * stride + normalAt, 12);
        std::memcpy(n1, g.verts.mesh.vertices + back[2] * stride + normalAt, 12);
        // Compared without its sign, because the triangles whose third corner wraps face the
        // opposite way to the rest.
        EXPECT_FLOAT_EQ(std::fabs(n0[2]), 1.0f);
        // The back's last corner is the copy of the front's first, so these two normals belong to
        // the same cloth vertex.
        EXPECT_FLOAT_EQ(n1[2], -n0[2]);
    }
    // The part mesh has no bindings of its own, so the one binding comes from the cloth's weights.
    ASSERT_EQ(TestValue(mesh.boneBindingsCount), 1u);
    EXPECT_EQ(TestValue(mesh.boneBindings[0]), ModelTestToken("Spine"));
}

TEST_F(ModelMergeTest, ClothThatCannotBecomeAMeshIsCopiedAsCloth) {
    struct Case {
        const char* name;
        uint8_t clothFlags;
        uint32_t mergeFlags;
        std::function<void(CModelFileBuilder&, ModelClothDataV65&)> change;
    };
    // The first two rows show that both flags are needed, the merge's and the cloth's own. The
    // others set both and break one condition each. In each case the cloth must survive as cloth;
    // it may not vanish or turn up half converted.
    const Case cases[] = {
        {"without the merge flag", 0x20, 0, {}},
        {"without the cloth's flag", 0, MODEL_MERGE_CLOTH_TO_MESH, {}},
        {"a weight on a bone the bindings lack", 0x20, MODEL_MERGE_CLOTH_TO_MESH,
         [](CModelFileBuilder&, ModelClothDataV65& c) { c.groups[5].weights[0].token = ModelTestToken("Tail"); }},
        {"a weld after another constraint", 0x20, MODEL_MERGE_CLOTH_TO_MESH,
         [](CModelFileBuilder& b, ModelClothDataV65& c) {
             c.lod0ConstraintsCount = 2;
             c.lod0Constraints = b.New<ModelClothConstraintV65>(2);
             c.lod0Constraints[0].relationship = 2;
             c.lod0Constraints[1].relationship = 1;
         }},
        {"more locked normals than vertices", 0x20, MODEL_MERGE_CLOTH_TO_MESH,
         [](CModelFileBuilder& b, ModelClothDataV65& c) {
             // The array holds all 101 entries, so the part reads back whole and just the
             // comparison with the 100 vertices fails.
             c.lockedNormalsCount = 101;
             c.lockedNormals = b.New<uint32_t>(101);
         }},
        {"a group count other than the vertex count", 0x20, MODEL_MERGE_CLOTH_TO_MESH,
         [](CModelFileBuilder&, ModelClothDataV65& c) { c.groupsCount = 99; }},
    };
    for (const Case& c : cases) {
        CMergeTestPart part;
        ClothPart(part, c.clothFlags, 0x8, c.change);
        // Kept for comparison with the merged name: the text must be equal and the address
        // different.
        const char* partBoneName = part.Data()->clothData[0].groupBindings[0].boneName;
        CLogCapture log;
        CMergeTestResult m;
        m.Merge({&part}, c.mergeFlags);
        ASSERT_EQ(TestValue(m.data->clothDataCount), 1u) << c.name;
        const ModelClothDataV65& cloth = m.data->clothData[0];
        // Just the part mesh's vertices: a cloth that is refused must leave nothing behind in the
        // merged mesh.
        EXPECT_EQ(TestValue(m.Mesh(0).geometry->verts.vertexCount), 3u) << c.name;
        EXPECT_EQ(TestValue(cloth.obstacleIndices[0]), 1u) << c.name;  // the only part: base 0
        EXPECT_EQ(TestValue(cloth.materialIndex), 0u) << c.name;
        // The bindings live in the merged heap: the part may go.
        ASSERT_EQ(TestValue(cloth.groupBindingsCount), 1u) << c.name;
        EXPECT_NE(TestValue(cloth.groupBindings), TestValue(part.Data()->clothData[0].groupBindings)) << c.name;
        EXPECT_NE(TestValue(cloth.groupBindings[0].boneName), partBoneName) << c.name;
        EXPECT_STREQ(cloth.groupBindings[0].boneName, "Box:Spine") << c.name;
        // Group 98 is the last one present in every row, since one of them shortens the groups to
        // 99.
        EXPECT_EQ(TestValue(cloth.groups[98].weights[0].weight), 255u) << c.name;
    }
}

TEST_F(ModelMergeTest, ClothObstacleIndicesMoveByTheirPartsObstacleBase) {
    CMergeTestPart first, cape;
    first.Mesh(MergeTestMesh{});
    first.Change([](CModelFileBuilder& b, ModelFileDataV65& d, ModelFileGeometryV1&) {
        d.obstaclesCount = 2;
        d.obstacles = b.New<ModelObstacleDataV65>(2);
    });
    first.Write();
    // With neither the cloth flag nor the merge flag set, this cloth is copied as cloth and keeps
    // its obstacle list.
    ClothPart(cape, 0, 0);
    CMergeTestResult m;
    m.Merge({&first, &cape});
    ASSERT_EQ(TestValue(m.data->clothDataCount), 1u);
    // The first part's two obstacles come before, so the cape's index 1 becomes 2 + 1 = 3.
    EXPECT_EQ(TestValue(m.data->clothData[0].obstacleIndices[0]), 3u);
    EXPECT_EQ(TestValue(m.data->clothData[0].materialIndex), 1u);  // the cape material after part one's skin
}

TEST_F(ModelMergeTest, APartWithoutModelDataOrGeometryContributesNothing) {
    CMergeTestPart part;
    part.Mesh(MergeTestMesh{});
    part.Change([](CModelFileBuilder& b, ModelFileDataV65& d, ModelFileGeometryV1&) {
        d.actionOffsetNamesCount = d.actionOffsetsCount = 1;
        d.actionOffsetNames = b.New<uint64_t>(1);
        d.actionOffsets = b.New<ModelFloat3>(1);
    });
    part.Write();
    // Read together with the array below, the parts are geometry without data, a complete part,
    // and nothing at all.
    const ModelFileDataV65* data[] = {nullptr, part.Data(), nullptr};
    const ModelFileGeometryV1* geometry[] = {part.Geometry(), part.Geometry(), nullptr};
    CMergeTestResult r;
    // Called directly, because the helper takes both pointers from a written part and could not
    // pass null for one of them.
    ModelFileMergeData(&r.heap, 3, data, geometry, nullptr, 0, 0, nullptr, 0, &r.data, &r.geometry, 0);
    ASSERT_EQ(r.geometry->meshesCount, 1u);
    EXPECT_EQ(TestValue(r.Mesh(0).geometry->verts.vertexCount), 3u);  // part 0's mesh has no material row
    // The middle part's single offset comes through, so the null entries around it neither stop
    // the merge nor add to it.
    EXPECT_EQ(TestValue(r.data->actionOffsetsCount), 1u);
}

TEST_F(ModelMergeTest, ClothNormalsTakeLockedNormalsAndWeldsAsTheyAre) {
    CMergeTestPart part;
    ClothPart(part, 0x20, 0x8, [](CModelFileBuilder& b, ModelClothDataV65& c) {
        // Vertex 0's normal is locked to +x; vertices 1 and 55 are welded.
        c.lockedNormalsCount = 1;
        c.lockedNormals = b.New<uint32_t>(1);
        c.lockedNormals[0] = 0xFF7F7F;
        c.lod0ConstraintsCount = 2;
        c.lod0Constraints = b.New<ModelClothConstraintV65>(2);
        c.lod0Constraints[0] = {0, 1, 3, 4};  // not a weld: before the welds, it is passed over
        c.lod0Constraints[1] = {0, 2, 1, 55};
        // Vertex 55 out of the plane, so that its normal differs before the weld.
        const float z = 5.0f;
        // Vertices are 20 bytes and z is the third float, so this is the height of vertex 55.
        std::memcpy(c.mesh.vertices + 55 * 20 + 8, &z, 4);
    });
    CMergeTestResult m;
    m.Merge({&part}, MODEL_MERGE_CLOTH_TO_MESH);
    ASSERT_EQ(TestValue(m.data->clothDataCount), 0u);
    const ModelMeshGeometryV1& g = *m.Mesh(0).geometry;
    const uint32_t fvf = g.verts.mesh.fvf, stride = GrFvfCalcStride(fvf);
    // Takes a cloth vertex number and skips the 3 vertices of the part mesh, which come first in
    // the merged mesh.
    auto normal = [&](uint32_t clothVertex) {
        std::vector<float> n(3);
        std::memcpy(n.data(),
                    g.verts.mesh.vertices + (3 + clothVertex) * stride + ModelVertexElementOffset(fvf, GR_FVF_NORMAL), 12);
        return n;
    };
    EXPECT_NEAR(normal(0)[0], 1.0f, 1e-4f);
    // The tolerance is wider than for x, since a packed normal need not unpack to an exact zero.
    EXPECT_NEAR(normal(0)[2], 0.0f, 1e-2f);
    // Compared exactly: a weld gives both vertices one and the same normal, not two that are
    // merely close.
    EXPECT_EQ(normal(1), normal(55));
    // A vertex outside the weld must differ, or the equality above would also hold on a flat cloth
    // without any welding.
    EXPECT_NE(normal(1), normal(2));
    const std::vector<float> n1 = normal(1);
    // The squared length is 1, so the shared normal has been brought back to unit length.
    EXPECT_NEAR(n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2], 1.0f, 1e-5f);
}

TEST_F(ModelMergeTest, ABindingWithoutABoundKeepsAnEmptyBound) {
    CMergeTestPart part;
    MergeTestMesh mesh;
    mesh.bones = {"Root", "Spine"};
    mesh.vertices = 3;
    part.Mesh(mesh);
    // Two bindings but just one bound, so the merge must not read a bound for the second binding.
    part.Change([](CModelFileBuilder&, ModelFileDataV65&, ModelFileGeometryV1& g) { g.meshes[0]->boundsCount = 1; });
    part.Write();
    CMergeTestResult r;
    r.Merge({&part});
    ASSERT_EQ(r.geometry->meshesCount, 1u);
    // Both bindings carry weight, so the compaction gives each its vertex box.
    ASSERT_EQ(TestValue(r.Mesh(0).boneBindingsCount), 2u);
    // Spine carries vertex 1 alone, which sits at x = 1.
    EXPECT_FLOAT_EQ(TestValue(r.Mesh(0).bounds[1].center[0]), 1.0f);
}
