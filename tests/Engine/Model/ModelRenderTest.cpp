// Render models of model instances: submodels by mesh level of detail and
// effect piece, shared materials, blit textures, the instance's settings,
// texture animation starts, the debug token, rebuilds that keep the compute
// object, and the tree's compute object.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Basics/MathTypes.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/File3/FileId.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"
#include "tests/Support/LogCapture.h"

namespace {

using ModelRenderTest = ModelSceneTest;

// Builds four meshes that cover the ways a mesh can stand for a level of detail, then checks the
// flat submodel list made from them. Submodels come in mesh order and, within a mesh, in level
// order.
TEST_F(ModelRenderTest, MeshesBecomeOneSubmodelPerLevelOfDetailSharingTheirMaterial) {
    CModel* model = Load([](CModelFileBuilder& b, ModelFileContent& content) {
        DropEffects(content);
        auto* geom = Mutable<ModelFileGeometryV1>(content, MODEL_CHUNK_GEOM);
        const ModelMeshDataV66 sample = *geom->meshes[0];
        auto mesh = [&](uint32_t flags, uint32_t material, uint32_t lodEntries) {
            auto* m = b.New<ModelMeshDataV66>();
            *m = sample;
            m->flags = flags;
            m->materialIndex = material;
            // A mesh with morph targets gets a geometry copy of its own, and GetSubmodelGeometry
            // would then answer null for it. Without targets all the submodels use the geometry of
            // the file, as the check below expects.
            m->morphTargetsCount = 0;
            // The mesh copy still points at the sample's geometry. Each mesh needs a geometry
            // object of its own, or setting the level entries of one would change them for all.
            auto* g = b.New<ModelMeshGeometryV1>();
            *g = *sample.geometry;
            g->lods = b.New<ModelMeshIndexDataV1>(lodEntries);
            g->lodsCount = lodEntries;
            for (uint32_t i = 0; i < lodEntries; ++i)
                g->lods[i] = sample.geometry->lods[0];
            m->geometry = g;
            return m;
        };
        geom->meshes = b.New<ModelMeshDataV66*>(4);
        geom->meshesCount = 4;
        geom->meshes[0] = mesh(0, 0, 2);  // full detail with two lower levels
        geom->meshes[1] = mesh(4, 0, 0);  // itself the first lower level
        geom->meshes[2] = mesh(0, 1, 1);  // its material slot is empty
        geom->meshes[3] = mesh(1, 0, 0);  // itself the second lower level
    });
    ASSERT_TRUE(model->IsLoadFinalized());
    struct Expect {
        uint32_t lod, flags, mesh;
    };
    // Mesh 0 gives levels 0, 1 and 2 from its full detail and two entries. Mesh 1 (flag 4) is
    // level 1 and mesh 3 (flag 1) is level 2, with one submodel each, marked 0x20. Mesh 2 gives
    // none, not even for its level entry, because it has no material. The create line lists 0 as
    // the geometry level of the last two, as they have no lower entries of their own.
    const Expect expected[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0x20, 1}, {2, 0x20, 3}};
    ASSERT_EQ(model->GetSubmodelCount(), 5u);
    ASSERT_EQ(model->m_submodelData.Count(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model->m_submodelData[i].lod, expected[i].lod);
        EXPECT_EQ(model->m_submodelData[i].flags & 0x28, expected[i].flags);
        EXPECT_EQ(model->m_submodelData[i].meshIndex, expected[i].mesh);
        EXPECT_NE(model->GetSubmodelGeometry(i), nullptr);
    }
    EXPECT_EQ(model->m_lodFlags & 0x3000u, 0x3000u);
    // One material per mesh, given to each of its submodels; every
    // submodel's visibility group is the mesh's bone.
    EXPECT_EQ(m_scene.Lines("create"),
              (std::vector<std::string>{"create submodels=5 lods=0,1,2,0,0 materials=m0,m0,m0,m1,m2 bones=3 flags=0"}));
    ModelMaterial* shared = m_scene.models[0]->materials[0];
    EXPECT_EQ(shared->refs, 3);  // the render model's, one a submodel
    EXPECT_EQ(model->m_submodelGroups.Count(), 5u);
    EXPECT_EQ(model->m_submodelGroups[0], model->GetBoneIndexByToken(ModelTestToken("root")));
    // Each submodel's material constant and the instance's settings reach it.
    EXPECT_EQ(m_scene.Lines("constant").size(), 5u);
    EXPECT_EQ(m_scene.Lines("color"), (std::vector<std::string>{"color 4294967295"}));
    model->Release();
    // The material is read after its last reference is gone, which works because the scene fake
    // keeps the object. A count above 0 here would mean that a submodel or the render model kept
    // its reference.
    EXPECT_EQ(shared->refs, 0);
}

// Checks that the two geometry getters exclude each other: a submodel with its own copy answers
// null for the shared geometry, and one that shares answers null for the own copy. Callers have to
// try both.
TEST_F(ModelRenderTest, AMorphedMeshGetsItsOwnGeometryCopy) {
    CModel* model = Load([](CModelFileBuilder&, ModelFileContent& content) { DropEffects(content); });
    ASSERT_EQ(model->GetSubmodelCount(), 2u);
    EXPECT_EQ(model->m_submodelData[0].flags & MODEL_SUBMODEL_OWN_GEOMETRY, MODEL_SUBMODEL_OWN_GEOMETRY);
    EXPECT_EQ(model->GetSubmodelGeometry(0), nullptr);
    ModelGeoset* own = model->GetSubmodelOwnGeometry(0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(model->m_submodelData[0].morphTargetCount, 1u);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_OWN_GEOMETRY);
    // The lower level has no morph data and shares the file's geoset.
    EXPECT_NE(model->GetSubmodelGeometry(1), nullptr);
    EXPECT_EQ(model->GetSubmodelOwnGeometry(1), nullptr);
    model->Release();
    EXPECT_EQ(own->refs, 0);
}

// Gives the model 33 cloth pieces, one more than the limit. The load still succeeds, with 32
// effect submodels behind the 2 of the mesh, which makes 34 in all.
TEST_F(ModelRenderTest, EffectPiecesBeyondThirtyTwoOfAKindAreLeftOutAndLogged) {
    CLogCapture log;
    CModel* model = Load([](CModelFileBuilder& b, ModelFileContent& content) {
        DropEffects(content);
        auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
        // A second sample supplies the cloth piece to copy, since DropEffects has already run on
        // the content under test. This builder and its memory end with the callback, so nothing in
        // the final content may point into it.
        CModelFileBuilder sampleBuilder(PACK_BITNESS_32);
        ModelFileContent sample;
        ModelSampleBuild(&sampleBuilder, &sample);
        const ModelClothDataV65& cloth = Mutable<ModelFileDataV65>(sample, MODEL_CHUNK_MODL)->clothData[0];
        modl->clothData = b.New<ModelClothDataV65>(33);
        modl->clothDataCount = 33;
        for (uint32_t i = 0; i < 33; ++i) {
            // This copies the pointers of the piece as well. The ones that are followed later have
            // to be replaced by arrays from the outer builder, as the next lines do.
            std::memcpy(&modl->clothData[i], &cloth, sizeof(cloth));
            // Copies of the sample's arrays, so that they outlive its builder.
            modl->clothData[i].mesh.vertices = b.New<uint8_t>(cloth.mesh.verticesCount);
            modl->clothData[i].indices = b.New<uint16_t>(cloth.indicesCount);
            modl->clothData[i].groupBindings = b.New<ModelClothGroupBindingV65>(1);
            modl->clothData[i].groupBindings[0].boneName = b.Text("Box:Spine");
            modl->clothData[i].groups = b.New<ModelClothMeshGroupV65>(1);
            modl->clothData[i].groups[0].weights = b.New<ModelClothBoneWeightV65>(1);
            modl->clothData[i].softLocks = b.New<ModelClothSoftLockV65>(1);
            modl->clothData[i].lod0Constraints = b.New<ModelClothConstraintV65>(1);
            modl->clothData[i].indices[2] = 2;
        }
    });
    ASSERT_TRUE(model->IsLoadFinalized());
    EXPECT_EQ(model->m_effectSubmodelCount, 32u);
    EXPECT_EQ(model->GetSubmodelCount(), 2u + 32u);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("33 cloth pieces; only the first 32 are shown") != std::string::npos;
    EXPECT_TRUE(logged);
    model->Release();
}

// Loads the same content twice: first with a texture supplied for the blit id, then without one.
// Either way the model ends up with one blit entry for the id, and they differ in whose texture it
// holds.
TEST_F(ModelRenderTest, ATextureInputWithABlitIdUsesTheBlitTargetOrRegistersItsOwnTexture) {
    auto change = [](CModelFileBuilder&, ModelFileContent& content) {
        DropEffects(content);
        auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
        modl->permutations[0].materials[0]->textures[0].blitId = ModelTestToken("face");
    };
    // With a blit entry of that id, its target stands in for the file.
    ModelTexture target{"face target"};
    ModelTexture* targets[] = {&target};
    const uint64_t ids[] = {ModelTestToken("face")};
    CModelTestFiles::s_files[u"blit.tmdl2"] = ModelTestImage(PACK_BITNESS_32, change);
    // The create call is made by hand here, because the blit lists travel in the descriptor. The
    // arrays belong to the test and stay alive through the synchronous load.
    ModelCreateDesc desc{u"blit.tmdl2", MODEL_LOAD_SYNCHRONOUS};
    desc.blitCount = 1;
    desc.blitIds = ids;
    desc.blitTextures = targets;
    CModel* withTarget = static_cast<CModel*>(ModelCreateFromFile(desc));
    EXPECT_EQ(withTarget->m_blitTextures.Count(), 1u);
    ModelMaterial* material = m_scene.models.back()->materials[0];
    EXPECT_EQ(material->textures[0], &target);
    withTarget->Release();
    // The target lives on the stack with a first reference of its own, so the count has to return
    // to exactly 1: the blit entry and the materials have given back what they took.
    EXPECT_EQ(target.refs, 1);

    // Without one, the file's texture is made and kept under the id.
    CModel* own = Load(change, 0, u"own.tmdl2");
    ASSERT_EQ(own->m_blitTextures.Count(), 1u);
    EXPECT_EQ(own->m_blitTextures[0].id, ModelTestToken("face"));
    EXPECT_EQ(own->m_blitTextures[0].target->name, "Textures/box_red.ttex");
    ModelTexture* answered = own->GetBlitTexture(ModelTestToken("face"));
    EXPECT_EQ(answered, own->m_blitTextures[0].target);
    m_filePort.TextureRelease(answered);  // the answer holds a reference
    own->Release();
}

// The token tells which file a render model came from. A name that encodes an archive id yields
// the id itself, reported as kind 2; another name yields its hash, reported as kind 3.
TEST_F(ModelRenderTest, TheDebugTokenIsTheArchiveIdOrAHashOfTheName) {
    CModel* named = Load([](CModelFileBuilder&, ModelFileContent&) {});
    EXPECT_EQ(named->m_debugToken, StrHash(u"box.tmdl2"));
    EXPECT_EQ(m_scene.Lines("debug token"), (std::vector<std::string>{"debug token kind 3"}));
    named->Release();
    char16_t archived[FILE_ID_PATH_CHARS];
    // The path is made from the id, so the load has to turn it back into 0x12345 to pass. It also
    // serves as the key under which the test file is stored.
    FileConvertIdToPath(0x12345, 0, archived);
    CModel* byId = Load([](CModelFileBuilder&, ModelFileContent&) {}, 0, archived);
    EXPECT_EQ(byId->m_debugToken, 0x12345u);
    EXPECT_EQ(m_scene.debugToken, 0x12345u);
    // The log still holds the line of the first model, so the last entry is the one to compare.
    EXPECT_EQ(m_scene.Lines("debug token").back(), "debug token kind 2");
    byId->Release();
}

// The start cell comes from the model's random seed, so the test can work it out instead of
// accepting any cell.
TEST_F(ModelRenderTest, AFlipbookAnimationStartsAtARandomCell) {
    struct Case {
        const char* name;
        uint8_t columns, rows;
    };
    // A flipbook without columns or rows has no cell to show (and no cell
    // arithmetic to divide by zero).
    const Case cases[] = {{"two by two", 2, 2}, {"no grid", 0, 0}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scene.log.clear();
        // A file of its own for each case: a released model's file may stay cached.
        const std::u16string name = u"box" + std::u16string(1, static_cast<char16_t>(u'a' + index++)) + u".tmdl2";
        CModel* model = Load([&](CModelFileBuilder&, ModelFileContent& content) {
            DropEffects(content);
            auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
            ModelMaterialTexTransformV65& flipbook = modl->permutations[0].materials[0]->texTransforms[0];
            flipbook.flags = 1;
            flipbook.count = 4;
            flipbook.columns = c.columns;
            flipbook.rows = c.rows;
        }, 0, c.columns ? u"grid.tmdl2" : u"nogrid.tmdl2");
        // Repeats the draw the model made: the first number from its seed, modulo the 4 cells.
        // Another draw placed before it in the model's load would shift the sequence and break
        // this check.
        CRandom random(model->GetRandomSeed());
        const uint32_t cell = random.Next() % 4;
        // Both submodels of the mesh animate; a cell other than the first is
        // shown at once.
        ASSERT_EQ(model->m_uvAnims.Count(), 2u);
        // The start frame is drawn even when the flipbook has no grid. What the missing grid
        // prevents is the offset, checked below.
        EXPECT_EQ(model->m_uvAnims[0].startFrame, cell);
        const std::vector<std::string> offsets = m_scene.Lines("texture offset");
        // The cell is split into a column and a row of the 2 by 2 grid. Cell 3 has column 3 % 2 =
        // 1 and row 3 / 2 = 1, so its offset is 0.5 and 0.5. Cell 0 needs no offset, and the log
        // stays empty for it.
        if (cell && c.columns) {
            ASSERT_EQ(offsets.size(), 2u);
            EXPECT_EQ(offsets[0], "texture offset 0/0 " + std::to_string((cell % 2) / 2.0f) + " " +
                                      std::to_string((cell / 2) / 2.0f));
        } else {
            EXPECT_TRUE(offsets.empty());
        }
        model->Release();
    }
}

// A rebuild replaces the render model, but the compute object is moved and not made anew. It
// therefore has to leave the old render model before it is put on the new one.
TEST_F(ModelRenderTest, ARebuildKeepsTheComputeObjectOnTheNewRenderModel) {
    CModel* model = Load([](CModelFileBuilder&, ModelFileContent& content) { DropEffects(content); });
    // A compute object as the tree update gives an animated model.
    GrModel* first = model->GetRenderModel();
    GrCompute* compute = m_scene.ComputeCreate([](void*) {}, model, 16);
    m_scene.ModelSetCompute(first, compute);
    // The flag says that the model owns the creator's reference. It is set by hand to match the
    // object made above; the model then carries that object over in the rebuild and gives the
    // reference back on release.
    model->m_flags |= MODEL_FLAG_HAS_COMPUTE;
    ASSERT_TRUE(model->BuildRenderModel());
    GrModel* second = model->GetRenderModel();
    ASSERT_NE(second, first);
    EXPECT_TRUE(SceneFake(first)->released);
    EXPECT_EQ(SceneFake(first)->compute, nullptr);
    EXPECT_EQ(SceneFake(second)->compute, SceneFake(compute));
    // Still 2: the model's reference and that of the new render model, while the old render model
    // has dropped its own.
    EXPECT_EQ(m_scene.ComputeRefCount(compute), 2u);
    model->Release();
    EXPECT_EQ(m_scene.ComputeRefCount(compute), 0u);
}

// Changes the permutation of a loaded model and checks that the work is done once, and not at all
// when the same permutation is set again.
TEST_F(ModelRenderTest, ANewPermutationRebuildsTheSubmodelsOnce) {
    CModel* model = Load([](CModelFileBuilder&, ModelFileContent& content) { DropEffects(content); });
    uint64_t permutation = 0;
    model->GetPermutation(&permutation);
    EXPECT_EQ(permutation, ModelTestToken("red"));  // the first, taken silently
    struct Notifier final : IModelNotifier {
        void OnModelLoaded(IModel*) override { ++calls; }
        int calls = 0;
    } notifier;
    // The notifier joins after the load, and the expected single call covers joining and
    // rebuilding together. It lives on the stack, so the model has to be released before the test
    // returns.
    model->RegisterNotifier(&notifier);
    model->SetPermutation(ModelTestToken("blue"), true, false);
    EXPECT_TRUE(model->IsLoadFinalized());
    // The rebuild finalizes the model again without counting it a second time.
    EXPECT_EQ(ModelGetFinalizedCount(), 1u);
    EXPECT_EQ(notifier.calls, 1);
    EXPECT_EQ(m_scene.models.back()->materials[0]->textures[0]->name, "Textures/box_blue.ttex");
    // Setting it again does nothing, whatever the quiet flag.
    const size_t builds = m_scene.Lines("create").size();
    model->SetPermutation(ModelTestToken("blue"), true, true);
    EXPECT_EQ(m_scene.Lines("create").size(), builds);
    // The quiet argument was true in the last call, yet the flag is not set: a call with the
    // current permutation returns before it touches any state.
    EXPECT_FALSE(model->m_flags & MODEL_FLAG_QUIET_PERMUTATION);
    model->Release();
}

// Asks for a permutation the file lacks. The model goes on reporting the requested "green" while
// it draws with the materials of the first, "red", so GetPermutation tells what was asked for and
// not what is shown.
TEST_F(ModelRenderTest, AnUnknownPermutationShowsTheFirstAndIsLoggedUnlessQuiet) {
    struct Case {
        const char* name;
        uint64_t loadFlags;
        bool logged;
    };
    const Case cases[] = {{"loud", 0, true}, {"quiet", 0x8000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        CModelTestFiles::s_files[u"p.tmdl2"] = ModelTestImage();
        ModelCreateDesc desc{u"p.tmdl2", MODEL_LOAD_SYNCHRONOUS | static_cast<uint32_t>(c.loadFlags)};
        desc.permutation = ModelTestToken("green");
        CModel* model = static_cast<CModel*>(ModelCreateFromFile(desc));
        uint64_t permutation = 0;
        model->GetPermutation(&permutation);
        EXPECT_EQ(permutation, ModelTestToken("green"));
        EXPECT_EQ(m_scene.models.back()->materials[0]->textures[0]->name, "Textures/box_red.ttex");
        bool logged = false;
        for (const std::string& line : CLogCapture::Take())
            logged |= line.find("Permutation 'green' not found, auto selecting permutation") != std::string::npos;
        EXPECT_EQ(logged, c.logged);
        model->Release();
    }
}

// No test file is registered under this name. The load is finalized all the same, so code that
// waits for it does not hang, but the model has no render model and callers must expect null from
// GetRenderModel.
TEST_F(ModelRenderTest, AFailedGeometryFileGetsNoSubmodelsAndNoRenderModel) {
    CLogCapture log;
    ModelCreateDesc desc{u"missing.tmdl2", MODEL_LOAD_SYNCHRONOUS};
    CModel* model = static_cast<CModel*>(ModelCreateFromFile(desc));
    EXPECT_TRUE(model->IsLoadFinalized());
    EXPECT_EQ(model->GetSubmodelCount(), 0u);
    EXPECT_EQ(model->GetRenderModel(), nullptr);
    EXPECT_TRUE(m_scene.Lines("create").empty());
    model->Release();
}

// First checks that a model with nothing to animate gets no compute object, then gives it one by
// hand to see suppression remove it.
TEST_F(ModelRenderTest, AStaticModelHasNoComputeAndSuppressionStripsAnExistingOne) {
    CModel* model = Load([](CModelFileBuilder&, ModelFileContent& content) {
        DropEffects(content);
        DropAnimations(content);
        DropTextureAnimations(content);
    });
    EXPECT_FALSE(model->m_flags & MODEL_FLAG_HAS_COMPUTE);
    EXPECT_FALSE(ModelIsOnAnimateList(model));
    EXPECT_TRUE(m_scene.Lines("compute priority").empty());
    // A compute object on the root, as an animated tree has.
    GrCompute* compute = m_scene.ComputeCreate([](void*) {}, model, 16);
    m_scene.ModelSetCompute(model->GetRenderModel(), compute);
    // The flag and the list entry complete the state that an animated tree would be in.
    // Suppression has to undo all three: flag, list entry and object.
    model->m_flags |= MODEL_FLAG_HAS_COMPUTE;
    ModelAddToAnimateList(model);
    model->SetSuppressed(true, false);
    EXPECT_FALSE(model->m_flags & MODEL_FLAG_HAS_COMPUTE);
    EXPECT_FALSE(ModelIsOnAnimateList(model));
    EXPECT_EQ(SceneFake(model->GetRenderModel())->compute, nullptr);
    // Creation and the render model account for one reference each, so 0 means that suppression
    // released both.
    EXPECT_EQ(m_scene.ComputeRefCount(compute), 0u);
    EXPECT_TRUE(ModelIsMarkedForUpdate(model));
    EXPECT_TRUE(model->IsSuppressed());
    model->Release();
}


// Follows the compute object of an animated model through its life: made during the load, kept
// over updates, released on suppression and made again when the model is shown. The priority line
// is logged once for each object made, so the number of these lines counts the objects.
TEST_F(ModelRenderTest, AnAnimatedModelPutsAComputeObjectOnItsRenderModelAndSuppressionTakesItAway) {
    CModel* model = Load([](CModelFileBuilder&, ModelFileContent& content) { DropEffects(content); });
    ASSERT_TRUE(model->IsLoadFinalized());
    ASSERT_TRUE(model->AnimateIsNeeded(0, false));
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_HAS_COMPUTE);
    EXPECT_TRUE(ModelIsOnAnimateList(model));
    EXPECT_EQ(m_scene.Lines("compute priority"), (std::vector<std::string>{"compute priority 16"}));
    SceneFakeCompute* compute = SceneFake(model->GetRenderModel())->compute;
    ASSERT_NE(compute, nullptr);
    EXPECT_EQ(compute->user, model);
    EXPECT_EQ(compute->refs, 2);  // the model's and the render model's
    // A later update keeps the one object.
    const float moved[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
    model->SetTransform(moved);
    EXPECT_EQ(m_scene.Lines("compute priority").size(), 1u);
    EXPECT_EQ(compute->refs, 2);

    model->SetSuppressed(true, false);
    EXPECT_FALSE(model->m_flags & MODEL_FLAG_HAS_COMPUTE);
    EXPECT_FALSE(ModelIsOnAnimateList(model));
    EXPECT_EQ(SceneFake(model->GetRenderModel())->compute, nullptr);
    // The pointer is still readable because the fake keeps released objects. The second object is
    // therefore checked through the render model and not through this pointer.
    EXPECT_EQ(compute->refs, 0);
    // Shown again, the model gets a new one.
    model->SetSuppressed(false, false);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_HAS_COMPUTE);
    EXPECT_TRUE(ModelIsOnAnimateList(model));
    EXPECT_EQ(m_scene.Lines("compute priority").size(), 2u);
    EXPECT_NE(SceneFake(model->GetRenderModel())->compute, nullptr);
    model->Release();
}

// The bounds are the box around a sphere. The centre of the sphere goes through the whole
// transform and its radius through the scale: with scale 2 the centre (1, 2, 3) becomes (2 + 10, 4
// + 20, 6 + 30) = (12, 24, 36) and radius 26 becomes 52, so x runs from -40 to 64. Without a
// usable sphere, a radius of 984.25 about the model's origin takes its place.
TEST_F(ModelRenderTest, TheRenderModelsBoundsComeFromTheFileSphereOrADefaultRadiusScaledByTheTransform) {
    enum class FileSphere { None, ZeroRadius, Radius26 };
    struct Case {
        const char* name;
        FileSphere sphere;
        float scale;
        uint32_t loadFlags;
        Coord3f center;
        float radius;
        const char* priority;
    };
    // Translation (10, 20, 30); the file sphere is centred on (1, 2, 3).
    const Case cases[] = {
        {"no file sphere, scale 2", FileSphere::None, 2.0f, 0, {10, 20, 30}, 1968.5f, "compute priority 16"},
        {"no file sphere, scale 1", FileSphere::None, 1.0f, 0, {10, 20, 30}, 984.25f, "compute priority 16"},
        {"a zero radius is no sphere", FileSphere::ZeroRadius, 1.0f, 0, {10, 20, 30}, 984.25f, "compute priority 16"},
        {"file sphere, scale 1", FileSphere::Radius26, 1.0f, 0, {11, 22, 33}, 26.0f, "compute priority 16"},
        {"file sphere, scale 2", FileSphere::Radius26, 2.0f, 0, {12, 24, 36}, 52.0f, "compute priority 16"},
        {"high priority load", FileSphere::Radius26, 1.0f, 0x100000, {11, 22, 33}, 26.0f, "compute priority 20"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scene.log.clear();
        // A file of its own for each case: a released model's file may stay cached.
        const std::u16string name = u"box" + std::u16string(1, static_cast<char16_t>(u'a' + index++)) + u".tmdl2";
        CModel* model = Load(
            [&](CModelFileBuilder&, ModelFileContent& content) {
                DropEffects(content);
                auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
                if (c.sphere == FileSphere::None) {
                    modl->boundingSphere = nullptr;
                } else {
                    // The centre is filled in for the zero radius too. The expected centre for
                    // that case is the bare translation, which shows that such a sphere is dropped
                    // whole and not just given the default radius.
                    modl->boundingSphere->radius = c.sphere == FileSphere::ZeroRadius ? 0.0f : 26.0f;
                    modl->boundingSphere->center[0] = 1;
                    modl->boundingSphere->center[1] = 2;
                    modl->boundingSphere->center[2] = 3;
                }
            },
            0, name.c_str(), MODEL_LOAD_SYNCHRONOUS | c.loadFlags);
        ASSERT_TRUE(model->m_flags & MODEL_FLAG_HAS_COMPUTE);
        // The priority is settled when the object is made during the load. The log is cleared for
        // each case, so the comparison sees the one line of this model.
        EXPECT_EQ(m_scene.Lines("compute priority"), (std::vector<std::string>{c.priority}));
        const float s = c.scale;
        const float transform[12] = {s, 0, 0, 10, 0, s, 0, 20, 0, 0, s, 30};
        model->SetTransform(transform);
        const SceneFakeModel* fake = SceneFake(model->GetRenderModel());
        EXPECT_FLOAT_EQ(fake->boundsMin.x, c.center.x - c.radius);
        EXPECT_FLOAT_EQ(fake->boundsMin.y, c.center.y - c.radius);
        EXPECT_FLOAT_EQ(fake->boundsMin.z, c.center.z - c.radius);
        EXPECT_FLOAT_EQ(fake->boundsMax.x, c.center.x + c.radius);
        EXPECT_FLOAT_EQ(fake->boundsMax.y, c.center.y + c.radius);
        EXPECT_FLOAT_EQ(fake->boundsMax.z, c.center.z + c.radius);
        model->Release();
    }
}

// Layers are applied in order, each pulling the sphere towards its own by its weight. At half
// weight z = 4 + (8 - 4) * 0.5 = 6 and the radius is 40 + (60 - 40) * 0.5 = 50; at full weight the
// second layer replaces the first, and at 0 it changes nothing.
TEST_F(ModelRenderTest, PlayingAnimationsGiveTheBoundsTheirSpheresBlendedByLayerWeight) {
    struct Case {
        const char* name;
        bool second;        // spin plays on layer 1 too
        float secondWeight;
        Coord3f center;     // before the translation (10, 20, 30)
        float radius;
    };
    // idle's sphere: (0, 0, 4) r 40; spin's: (0, 0, 8) r 60.
    const Case cases[] = {
        {"one layer", false, 1.0f, {0, 0, 4}, 40.0f},
        {"a second layer at half weight", true, 0.5f, {0, 0, 6}, 50.0f},
        {"a second layer at full weight", true, 1.0f, {0, 0, 8}, 60.0f},
        {"a second layer at no weight", true, 0.0f, {0, 0, 4}, 40.0f},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name = u"box" + std::u16string(1, static_cast<char16_t>(u'a' + index++)) + u".tmdl2";
        CModel* model = Load(
            [](CModelFileBuilder&, ModelFileContent& content) {
                DropEffects(content);
                auto* anim = Mutable<ModelFileAnimationV25>(content, MODEL_CHUNK_ANIM);
                ModelAnimationDataV33* idle = anim->bank->animations[0];
                ModelAnimationDataV33* spin = anim->bank->animations[1];
                idle->center[2] = 4.0f;
                idle->radius = 40.0f;
                spin->center[2] = 8.0f;
                spin->radius = 60.0f;
            },
            0, name.c_str());
        const float transform[12] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30};
        model->SetTransform(transform);
        // Nothing plays yet: the file's sphere.
        EXPECT_FLOAT_EQ(SceneFake(model->GetRenderModel())->boundsMax.x, 10.0f + 26.0f);
        ModelAnimPlayDesc request;
        request.Init(ModelTestToken("idle"));
        model->PlayAnimation(0, request);
        if (c.second) {
            model->SetLayerWeight(1, c.secondWeight);
            request.Init(ModelTestToken("spin"));
            model->PlayAnimation(1, request);
        }
        // The animations have to go through an update before their spheres count. The same
        // transform is then set again, and the bounds are read after that. For the half weight
        // case z runs from 30 + 6 - 50 = -14 to 86.
        ModelUpdate(0, 0.1f, 0.1f);
        model->SetTransform(transform);
        const SceneFakeModel* fake = SceneFake(model->GetRenderModel());
        EXPECT_FLOAT_EQ(fake->boundsMin.x, 10.0f - c.radius);
        EXPECT_FLOAT_EQ(fake->boundsMax.y, 20.0f + c.radius);
        EXPECT_FLOAT_EQ(fake->boundsMin.z, 30.0f + c.center.z - c.radius);
        EXPECT_FLOAT_EQ(fake->boundsMax.z, 30.0f + c.center.z + c.radius);
        model->Release();
    }
}

// The fourth component of the value is the radius of the animation's sphere, so radii of 10 and 30
// make the share of each control visible in one number.
TEST_F(ModelRenderTest, ALayersWeightedValueAveragesItsControlsByEffectiveWeight) {
    CModel* model = Load([](CModelFileBuilder&, ModelFileContent& content) {
        DropEffects(content);
        auto* anim = Mutable<ModelFileAnimationV25>(content, MODEL_CHUNK_ANIM);
        anim->bank->animations[0]->radius = 10.0f;
        anim->bank->animations[1]->radius = 30.0f;
    });
    // A free-standing layer that no control has joined. The values start at 1 so that the check
    // can tell a written zero from an output left alone.
    ModelAnimLayer layer(7, model);
    float value[4] = {1, 1, 1, 1};
    layer.GetWeightedValue(value);  // no controls
    EXPECT_EQ(value[3], 0.0f);
    EXPECT_FALSE(layer.HasPendingWork());

    IModelAnimControl* idle = nullptr;
    IModelAnimControl* spin = nullptr;
    ModelAnimPlayDesc request;
    request.Init(ModelTestToken("idle"));
    request.flags |= ANIM_PLAY_NO_FADE;  // stays when spin starts
    model->PlayAnimation(7, request, &idle);
    request.Init(ModelTestToken("spin"));
    model->PlayAnimation(7, request, &spin);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(spin, nullptr);
    ModelAnimLayer* played = ModelAnimFindLayer(model->m_animc, 7, false, model);
    ASSERT_NE(played, nullptr);
    idle->SetWeight(1.0f);
    spin->SetWeight(0.25f);
    // The weights set above reach the controls' effective weights through the update, which is why
    // they are read back after it instead of being assumed to be 1 and 0.25.
    ModelUpdate(0, 0.1f, 0.1f);
    played->GetWeightedValue(value);
    const float wi = idle->GetEffectiveWeight(), ws = spin->GetEffectiveWeight();
    ASSERT_GT(wi + ws, 0.0f);
    // The sum is divided by the total weight, so weights need not add up to 1. With 1 and 0.25 the
    // result would be (10 + 7.5) / 1.25 = 14. The next check keeps the weights unequal, as equal
    // ones would give the plain mean of 20 and prove less.
    EXPECT_NEAR(value[3], (10.0f * wi + 30.0f * ws) / (wi + ws), 1e-4f);
    EXPECT_NE(wi, ws);
    idle->SetWeight(0.0f);
    spin->SetWeight(0.0f);
    ModelUpdate(0, 0.1f, 0.1f);
    played->GetWeightedValue(value);
    // With a total weight of 0 the division is skipped and the value is zero, so callers have to
    // treat a radius of 0 as having no sphere.
    EXPECT_EQ(value[3], 0.0f);  // nothing weighs
    model->Release();
}

// A material constant with the position key has to be refreshed as the model moves, so it keeps a
// model on the animate list that has nothing else to animate. The second name is the control: the
// same file with another constant stays off the list.
TEST_F(ModelRenderTest, AStaticModelWithAPositionConstantStillAnimatesEveryFrame) {
    for (const uint32_t name : {MODEL_POSITION_CONSTANT_KEY, 0x1234u}) {
        SCOPED_TRACE(name);
        const std::u16string file = name == 0x1234u ? u"other.tmdl2" : u"posconst.tmdl2";
        CModel* model = Load(
            [&](CModelFileBuilder&, ModelFileContent& content) {
                DropEffects(content);
                DropAnimations(content);
                DropTextureAnimations(content);
                auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
                modl->permutations[0].materials[0]->constants[0].name = name;
            },
            0, file.c_str());
        ASSERT_TRUE(model->IsLoadFinalized());
        // This answer is false for both names, so the list entry checked below comes from the
        // position constant and not from an animation.
        ASSERT_FALSE(model->AnimateIsNeeded(0, false));
        const bool expected = name == MODEL_POSITION_CONSTANT_KEY;
        EXPECT_EQ((model->m_flags & MODEL_FLAG_POSITION_CONSTANT) != 0, expected);
        EXPECT_EQ(ModelNeedsAnimate(model, true), expected);
        EXPECT_EQ(ModelIsOnAnimateList(model), expected);
        // The passes give the submodel the world position (w 0; the
        // material's own value has w 1).
        const float transform[12] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30};
        model->SetTransform(transform);
        // Cleared after the transform is set, so that a line found below was written by the update
        // pass.
        m_scene.log.clear();
        ModelUpdate(0, 0.1f, 0.1f);
        EXPECT_EQ(!m_scene.Lines("constant 0 w=0").empty(), expected);
        model->Release();
    }
}

}  // namespace
