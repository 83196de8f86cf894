// Level of detail, fades, opacity and tints of model instances, and their
// blit textures: what reaches the render model through the scene log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Engine/Model/ModelTestWorld.h"

namespace {

std::string TintLine(uint32_t submodel, uint64_t name, float r, float g, float b, float a) {
    char text[160];
    std::snprintf(text, sizeof(text), "tint %u %016llx %08x %g %g %g %g", submodel,
                  static_cast<unsigned long long>(name), MODEL_TINT_KEY, r, g, b, a);
    return text;
}

class ModelLodTest : public ModelSceneTest {
protected:
    // A static box whose mesh has a level-1 mesh: submodel 0 shows level 0,
    // submodel 1 level 1.
    CModel* LoadTwoLevels(const char16_t* name = u"lod.tmdl2") {
        CModel* model = Load(
            [](CModelFileBuilder& b, ModelFileContent& content) {
                DropEffects(content);
                DropAnimations(content);
                DropTextureAnimations(content);
                auto* geom = Mutable<ModelFileGeometryV1>(content, MODEL_CHUNK_GEOM);
                ModelMeshGeometryV1* geometry = geom->meshes[0]->geometry;
                const ModelMeshIndexDataV1 lod = geometry->lods[0];
                geometry->lods = b.New<ModelMeshIndexDataV1>(1);
                geometry->lods[0] = lod;
                geom->meshes[0]->morphTargetsCount = 0;
            },
            0, name);
        EXPECT_EQ(model->GetSubmodelCount(), 2u);
        model->SetLodDistances(3500.0f, 7500.0f);
        model->SetLod(0);  // the first request takes the snap set at construction
        m_scene.log.clear();
        return model;
    }
};

TEST_F(ModelLodTest, DistancesChooseLevelsWithHysteresisAndSizesTooInSizeMode) {
    CModel* model = LoadTwoLevels();
    model->SetLodFadeEnabled(false);
    struct Step {
        float nearValue, farValue, distance;
        uint32_t level;
    };
    // Distance mode: 75 units of hysteresis past each switch. Size mode
    // (far at most 1): a sphere of radius 10 seen from the distance.
    const Step steps[] = {{3500, 7500, 3550, 0}, {3500, 7500, 3600, 1}, {3500, 7500, 7560, 1},
                          {3500, 7500, 7600, 2}, {3500, 7500, 3499, 0}, {0.5f, 0.1f, 10, 0},
                          {0.5f, 0.1f, 100, 1},  {0.5f, 0.1f, 1000, 2}, {0.5f, 0.1f, 10, 0}};
    m_scene.sphereRadius = 10.0f;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.distance);
        model->SetLodDistances(step.nearValue, step.farValue);
        model->UpdateLod({step.distance, 0, 0}, 1.0f);
        model->UpdateLodFade(0.0f);
        EXPECT_EQ(model->GetLod(nullptr), step.level);
    }
    model->Release();
}

TEST_F(ModelLodTest, ASwitchCrossFadesBothLevelsAndRefusesNewLevelsUntilItEnds) {
    CModel* model = LoadTwoLevels();
    ASSERT_TRUE(model->SetLod(1));
    EXPECT_TRUE(model->UpdateLodFade(0.25f));
    EXPECT_FLOAT_EQ(model->m_looks.lodCurrent, 0.5f);
    EXPECT_EQ(m_scene.Lines("tint"), (std::vector<std::string>{TintLine(0, MODEL_TINT_FADE_A, 1, 1, 1, 0.5f),
                                                              TintLine(1, MODEL_TINT_FADE_A, 0, 1, 1, 0.5f)}));
    EXPECT_FALSE(model->SetLod(0));
    m_scene.log.clear();
    EXPECT_FALSE(model->UpdateLodFade(0.25f));
    // Level 0 is gone; level 1 is back to its own (default) tint.
    EXPECT_EQ(m_scene.Lines("hide"), (std::vector<std::string>{"hide 0"}));
    EXPECT_EQ(m_scene.Lines("tint"), (std::vector<std::string>{TintLine(1, MODEL_TINT_DEFAULT, 0, 0, 0, 0)}));
    EXPECT_TRUE(model->SetLod(0));
    model->Release();
}

TEST_F(ModelLodTest, ATintedModelSwitchesWithoutFadingAndItsTintReachesTheRenderModelAfterAFade) {
    CModel* model = LoadTwoLevels();
    const float red[4] = {1, 0, 0, 1};
    const uint64_t tint = ModelTestToken("red");
    // A base tint set while a fade runs shows when the fade has ended.
    ASSERT_TRUE(model->SetLod(1));
    model->UpdateLodFade(0.25f);
    ASSERT_TRUE(model->SetSubmodelTint(0, tint, red, false));
    m_scene.log.clear();
    model->UpdateLodFade(0.25f);
    EXPECT_EQ(m_scene.Lines("tint"), (std::vector<std::string>{TintLine(1, tint, 1, 0, 0, 1)}));
    // Now tinted: the next switch jumps.
    ASSERT_TRUE(model->SetLod(0));
    EXPECT_EQ(model->m_looks.lodCurrent, 0.0f);
    EXPECT_FALSE(model->UpdateLodFade(0.1f));
    model->Release();
}

TEST_F(ModelLodTest, DisablingLevelOfDetailSnapsToLevelZero) {
    CModel* model = LoadTwoLevels();
    model->SetLodFadeEnabled(false);
    model->SetLod(2);
    model->UpdateLodFade(0.0f);
    ASSERT_EQ(model->m_looks.lodCurrent, 2.0f);
    model->SetLodEnabled(false);
    model->UpdateLodFade(0.0f);
    EXPECT_EQ(model->m_looks.lodCurrent, 0.0f);
    // Only level 0 is asked for, and level 0 is what shows.
    m_scene.log.clear();
    model->UpdateLod({9000, 0, 0}, 1.0f);
    model->UpdateLodFade(0.0f);
    EXPECT_EQ(model->m_looks.lodCurrent, 0.0f);
    EXPECT_EQ(m_scene.Lines("show"), (std::vector<std::string>{"show 0"}));
    ModelSetLodEnabled(false);
    model->SetLodEnabled(true);
    model->UpdateLodFade(0.0f);
    EXPECT_EQ(model->m_looks.lodCurrent, 0.0f);
    ModelSetLodEnabled(true);
    model->Release();
}

TEST_F(ModelLodTest, OpacityHidesOrTintsTheShownSubmodels) {
    CModel* model = LoadTwoLevels();
    struct Case {
        float alpha;
        int32_t mode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0.0f, 0, {"hide all"}},
        {0.5f, 1, {"show 0", TintLine(0, MODEL_TINT_FADE_A, 0, 0, 0, 0.5f), "hide 1"}},
        {0.5f, 0, {"show 0", TintLine(0, MODEL_TINT_FADE_B, 1, 1, 1, 0.5f), "hide 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        m_scene.log.clear();
        model->SetAlpha(c.alpha, c.mode, false);
        EXPECT_TRUE(ModelIsMarkedForUpdate(model));
        model->UpdateLodFade(0.0f);
        std::vector<std::string> lines;
        for (const std::string& line : m_scene.log)
            if (line.rfind("show", 0) == 0 || line.rfind("hide", 0) == 0 || line.rfind("tint", 0) == 0)
                lines.push_back(line);
        EXPECT_EQ(lines, c.expected);
    }
    model->Release();
}

TEST_F(ModelLodTest, ASnappingSubmodelRoundsItsFade) {
    CModel* model = LoadTwoLevels();
    model->m_submodelData[0].flags |= 0x1;
    // A fade from 0 to 1 with h = 0.6 and h = 0.4: level 0 fades 0.4 and 0.6.
    struct Case {
        float remaining;
        bool shown;
    };
    for (const Case& c : {Case{0.2f, false}, Case{0.3f, true}}) {
        SCOPED_TRACE(c.remaining);
        m_scene.log.clear();
        model->m_looks.lodFrom = 0.0f;
        model->m_looks.lodTarget = 1.0f;
        model->m_looks.lodCurrent = 0.5f;
        model->m_looks.lodFadeRemaining = c.remaining;
        model->UpdateLodFade(0.0f);
        EXPECT_EQ(m_scene.Lines(c.shown ? "show 0" : "hide 0").size(), 1u);
        if (c.shown) {
            EXPECT_EQ(m_scene.Lines("tint 0").size(), 0u);  // whole: no fade tint
        }
    }
    model->Release();
}

TEST_F(ModelLodTest, PerInstanceDistancesReplaceTheDefaultsWithinTheClamp) {
    CModel* model = LoadTwoLevels();
    struct Case {
        float user, far;
        bool isDefault;
    };
    for (const Case& c : {Case{0.0f, 7500.0f, true}, Case{-5.0f, 7500.0f, true}, Case{200000.0f, 100000.0f, false},
                          Case{9000.0f, 9000.0f, false}}) {
        SCOPED_TRACE(c.user);
        model->m_lodFarUser = c.user;
        model->ApplyLodDistances();
        float nearValue, farValue;
        model->GetLodDistances(&nearValue, &farValue);
        EXPECT_EQ(farValue, c.far);
        EXPECT_EQ((model->m_lodFlags & MODEL_LOD_FAR_DEFAULT) != 0, c.isDefault);
    }
    model->Release();
}

TEST_F(ModelLodTest, TintsChangeOnlyWhenNewAndTheDefaultTintTouchesNothingWhenInPlace) {
    CModel* model = LoadTwoLevels();
    const float blue[4] = {0, 0, 1, 1};
    const uint64_t tint = ModelTestToken("blue");
    model->SetTint(tint, blue, false);
    EXPECT_TRUE(ModelIsMarkedForUpdate(model));
    model->UpdateLodFade(0.0f);
    ModelUpdate(0, 0.0f, 0.1f);  // the update list lets go of a model at rest
    ASSERT_FALSE(ModelIsMarkedForUpdate(model));
    model->SetTint(tint, blue, false);
    EXPECT_FALSE(ModelIsMarkedForUpdate(model));
    uint64_t name;
    float value[4];
    model->GetTint(&name, value);
    EXPECT_EQ(name, tint);
    EXPECT_EQ(value[2], 1.0f);
    // By material token: another token changes nothing, the submodels' own
    // changes both.
    const float green[4] = {0, 1, 0, 1};
    const uint64_t greenName = ModelTestToken("green");
    EXPECT_TRUE(model->SetSubmodelTint(ModelTestToken("elsewhere"), greenName, green, false));
    EXPECT_FALSE(ModelIsMarkedForUpdate(model));
    EXPECT_TRUE(model->SetSubmodelTint(model->m_submodelData[1].material->token, greenName, green, false));
    EXPECT_EQ(model->m_submodelData[0].baseTintName, greenName);
    EXPECT_EQ(model->m_submodelData[1].baseTintName, greenName);
    // The default tint on a submodel that shows its (default) base tint.
    const float none[4] = {};
    model->SetTint(MODEL_TINT_DEFAULT, none, false);
    model->UpdateLodFade(0.0f);
    m_scene.log.clear();
    model->ApplySubmodelTint(0, MODEL_TINT_DEFAULT, none);
    EXPECT_TRUE(m_scene.Lines("tint").empty());
    model->Release();
}

TEST_F(ModelLodTest, BlitTargetsRefreshMaterialsOnlyWhenAnExistingIdChanges) {
    CModel* model = Load([](CModelFileBuilder&, ModelFileContent& content) {
        DropEffects(content);
        auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
        modl->permutations[0].materials[0]->textures[0].blitId = ModelTestToken("face");
    });
    ASSERT_EQ(model->m_blitTextures.Count(), 1u);
    ModelTexture* own = model->m_blitTextures[0].target;
    const int ownRefs = own->refs;
    ModelTexture other{"other"}, fresh{"fresh"}, source{"source"};
    const uint64_t face = ModelTestToken("face"), cape = ModelTestToken("cape");
    struct Step {
        uint64_t id;
        ModelTexture* texture;
        bool changed;
        size_t refreshes;
    };
    const Step steps[] = {{face, own, false, 0}, {cape, &fresh, false, 0}, {face, &other, true, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.texture->name);
        m_scene.log.clear();
        EXPECT_EQ(model->SetBlitTargets(1, &step.id, &step.texture, false), step.changed);
        EXPECT_EQ(m_scene.Lines("material").size(), step.refreshes);  // one per submodel
    }
    EXPECT_EQ(model->m_blitTextures[0].target, &other);
    EXPECT_EQ(other.refs, 1 + 1 + 2);  // the test's, the entry's, each submodel's material
    EXPECT_LT(own->refs, ownRefs);  // the entry let go of it
    // The new material of each submodel draws the new target.
    EXPECT_EQ(m_scene.models.back()->materials[0]->textures[0], &other);
    ModelTexture* sources[] = {&source};
    model->SetBlitPending();
    EXPECT_FALSE(model->BlitTexturesReady());
    model->SetBlitSources(1, &cape, sources);
    EXPECT_EQ(model->m_blitTextures[0].source, nullptr);
    EXPECT_EQ(model->m_blitTextures[1].source, &source);
    source.ready = false;
    EXPECT_FALSE(model->BlitTexturesReady());
    // Back to the file manager's default texture; the answer holds a reference.
    EXPECT_TRUE(model->ResetBlitTargets(1, &face, false));
    ModelTexture* reset = model->GetBlitTexture(face);
    EXPECT_EQ(reset->name, "bits");
    m_filePort.TextureRelease(reset);
    EXPECT_EQ(model->GetBlitTexture(ModelTestToken("none")), nullptr);
    model->ClearBlitTextures();
    EXPECT_EQ(model->m_blitTextures.Count(), 0u);
    EXPECT_EQ(source.refs, 1);
    EXPECT_EQ(fresh.refs, 1);
    model->Release();
    EXPECT_EQ(other.refs, 1);
}

}  // namespace

// A main model loads hidden until its first pose is sampled: the load leaves
// it on the per-frame list, so the pass after the pose shows its submodels
// (a model nothing moves afterwards, a doll's, stayed hidden before).
TEST_F(ModelLodTest, AModelWaitingForItsFirstPoseIsShownByTheFramePassOnceItHasOne) {
    constexpr uint32_t MAIN_MODEL_LOAD = 0x400;  // no reference pose for a main model
    CModel* model = Load(
        [](CModelFileBuilder&, ModelFileContent& content) {
            DropEffects(content);
            DropTextureAnimations(content);
        },
        0, u"main.tmdl2", MODEL_LOAD_SYNCHRONOUS | MAIN_MODEL_LOAD);
    ASSERT_TRUE(model->IsLoaded());
    EXPECT_EQ(m_scene.Lines("hide all").size(), 1u);
    EXPECT_TRUE(m_scene.Lines("show ").empty());
    EXPECT_TRUE(ModelIsMarkedForUpdate(model));
    // Still without a pose the pass hides it again and keeps it.
    ModelUpdate(0, 0.0f, 0.1f);
    EXPECT_TRUE(m_scene.Lines("show ").empty());
    EXPECT_TRUE(ModelIsMarkedForUpdate(model));
    m_scene.log.clear();
    model->m_flags |= MODEL_FLAG_SAMPLED_POSE;
    ModelUpdate(0, 0.0f, 0.1f);
    EXPECT_FALSE(m_scene.Lines("show 0").empty());
    EXPECT_TRUE(m_scene.Lines("hide all").empty());
    model->Release();
}
