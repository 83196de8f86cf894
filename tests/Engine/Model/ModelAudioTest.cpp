// The model's audio through a recording audio port: the emitter and its
// placement, scripts, mute flags down a link tree, parameters held back while
// a script is not ready, and the animation and transform logs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelAudioLog.h"
#include "tests/Engine/Model/ModelSceneLog.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

class ModelAudioTest : public ModelSceneTest {
protected:
    void SetUp() override {
        ModelSceneTest::SetUp();
        ModelSetAudioPort(&m_audio);
    }
    void TearDown() override {
        for (CModel* model : m_models)
            model->Release();
        ModelSetAudioPort(nullptr);
        ModelSceneTest::TearDown();
    }
    CModel* LoadBox(const char16_t* name = u"box.tmdl2") {
        m_models.push_back(
            Load([](CModelFileBuilder& b, ModelFileContent& content) {
                DropEffects(content);
                Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL)->soundScript = b.Wide(u"Hum");
            }, 0, name));
        return m_models.back();
    }
    static ModelAudioEmitter* Emitter(CModel* model) {
        ModelAudioEmitter* emitter = model->GetAudioEmitter();
        emitter->refs--;  // the caller's reference, given back at once
        return emitter;
    }

    CAudioLog m_audio;
    std::vector<CModel*> m_models;
};

TEST_F(ModelAudioTest, MutingAParentMutesItsChildrenWithoutTheirOwnFlags) {
    CModel* parent = LoadBox();
    CModel* child = LoadBox();
    ModelAudioEmitter* parentEmitter = Emitter(parent);
    ModelAudioEmitter* childEmitter = Emitter(child);
    parent->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);

    struct Step {
        const char* name;
        CModel* model;
        bool muted;
        bool parentEmitterMuted, childEmitterMuted, childOwnFlag;
    };
    const Step steps[] = {
        {"parent mutes", parent, true, true, true, false},
        {"parent unmutes", parent, false, false, false, false},
        {"child mutes itself", child, true, false, true, true},
        {"parent mutes again", parent, true, true, true, true},
        {"parent unmutes: the child stays muted", parent, false, false, true, true},
        {"parent mutes once more", parent, true, true, true, true},
        {"child unmutes itself under a muted parent", child, false, true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.model->SetAudioMuted(s.muted);
        EXPECT_EQ(parentEmitter->muted, s.parentEmitterMuted);
        EXPECT_EQ(childEmitter->muted, s.childEmitterMuted);
        EXPECT_EQ(child->IsAudioMuted(), s.childOwnFlag);
    }
    // A child linked under a muted parent is muted by the link, and
    // unmuted by the unlink.
    child->Unlink();
    EXPECT_FALSE(childEmitter->muted);
    parent->LinkModel(ModelTestToken("head"), child, 0, 0, nullptr);
    EXPECT_TRUE(childEmitter->muted);
    EXPECT_TRUE(child->m_flags & MODEL_FLAG_AUDIO_MUTED_INHERITED);
    child->Unlink();
    EXPECT_FALSE(childEmitter->muted);
}

// A model loaded muted stays quiet until its load has run: an emitter asked
// for before then is made muted, and the load lifts the mute from the model
// and its emitter as it starts the file's script.
TEST_F(ModelAudioTest, AModelLoadedMutedSoundsOnceItsLoadHasRun) {
    m_models.push_back(Load(
        [](CModelFileBuilder& b, ModelFileContent& content) {
            DropEffects(content);
            Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL)->soundScript = b.Wide(u"Hum");
        },
        0, u"box.tmdl2", MODEL_LOAD_AUDIO_MUTED));
    CModel* model = m_models.back();
    EXPECT_TRUE(model->IsAudioMuted());
    ModelAudioEmitter* emitter = Emitter(model);
    EXPECT_TRUE(emitter->muted);
    ASSERT_TRUE(TestWaitUntil([&] {
        CModelTestFiles::FinishReads();
        ModelUpdate(8, 0.0f, 0.0f);
        return model->IsLoadFinalized();
    }));
    EXPECT_FALSE(model->IsAudioMuted());
    EXPECT_FALSE(emitter->muted);
    EXPECT_EQ(m_audio.Lines("script"), (std::vector<std::string>{"script start e0 Hum flags 0", "script play Hum"}));
}

TEST_F(ModelAudioTest, ScriptsPlayOnTheEmitterAndAreStoppedOnReplaceAndRelease) {
    CModel* model = LoadBox();  // the load plays the file's script
    model->SetAudioMuted(true);
    model->PlayDefaultAudio();  // unmutes; the script plays already
    EXPECT_FALSE(model->IsAudioMuted());
    model->PlayAudioScript(u"Roar");
    EXPECT_EQ(m_audio.Lines("script"),
              (std::vector<std::string>{"script start e0 Hum flags 0", "script play Hum", "script stop Hum",
                                        "script start e0 Roar flags 0", "script play Roar"}));
    EXPECT_EQ(m_audio.scripts[0]->refs, 0);
    ModelAudioScript* script = model->GetAudioScript();
    ASSERT_EQ(script, m_audio.scripts[1].get());
    EXPECT_EQ(script->refs, 2);
    script->refs--;
    // A model that has a script keeps it when asked for its default.
    model->PlayDefaultAudio();
    EXPECT_EQ(m_audio.scripts.size(), 2u);
    model->SetAudioMuted(true);
    model->PlayAudioScript(u"Hush");
    EXPECT_EQ(m_audio.Lines("script").back(), "script play Hush");
    EXPECT_EQ(m_audio.Lines("script start").back(), "script start e0 Hush flags 1");
    model->ReleaseAudio();
    EXPECT_EQ(m_audio.emitters[0]->refs, 0);
    EXPECT_EQ(m_audio.scripts[2]->refs, 0);
    EXPECT_EQ(m_audio.Lines("emitter shutdown").size(), 1u);
    EXPECT_EQ(model->GetAudioScript(), nullptr);

    // Without an emitter from the audio engine the model stays silent.
    m_audio.emittersAvailable = false;
    CModel* silent = LoadBox();
    silent->PlayAudioScript(u"Roar");
    EXPECT_EQ(silent->GetAudioEmitter(), nullptr);
    EXPECT_EQ(silent->GetAudioScript(), nullptr);
}

// The emitter moves with each new transform, with no animation advance in
// between (a model without running controls gets none): a character's steps
// follow it across the map.
TEST_F(ModelAudioTest, EmitterFollowsTheTransformAndStaysOnANonFiniteOne) {
    CModel* model = LoadBox();
    Emitter(model);
    const float moved[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    model->SetTransform(moved);
    EXPECT_EQ(m_audio.Lines("emitter position").back(), "emitter position e0 5 6 7");
    const float further[12] = {1, 0, 0, -40, 0, 1, 0, 6, 0, 0, 1, 7};
    model->SetTransform(further);
    EXPECT_EQ(m_audio.Lines("emitter position").back(), "emitter position e0 -40 6 7");
    // A non-finite one is logged at each update and the emitter stays.
    const float bad[12] = {1, 0, 0, std::numeric_limits<float>::infinity(), 0, 1, 0, 0, 0, 0, 1, 0};
    CLogCapture capture;
    const size_t before = m_audio.Lines("emitter position").size();
    model->SetTransform(bad);
    model->UpdateAudioTransform();
    model->UpdateAudioTransform();
    EXPECT_EQ(m_audio.Lines("emitter position").size(), before);
    EXPECT_EQ(m_audio.Lines("emitter position").back(), "emitter position e0 -40 6 7");
    unsigned logged = 0;
    for (const std::string& line : CLogCapture::Take())
        logged += line.find("The audio transform's translation is NaN or Inf") != std::string::npos;
    EXPECT_EQ(logged, 3u);
    // The emitter asks the model for its bones.
    float position[3];
    EXPECT_TRUE(m_audio.emitters[0]->transform->GetBonePosition(uint32_t(ModelTestToken("head")),
                                                                uint32_t(ModelTestToken("head") >> 32), position));
    EXPECT_FALSE(m_audio.emitters[0]->transform->GetBonePosition(1, 2, position));
    EXPECT_EQ(position[0], 0.0f);
}

TEST_F(ModelAudioTest, ParametersWaitForTheScriptInEightWindows) {
    CModel* model = LoadBox();
    m_audio.scriptsReady = false;
    model->PlayAudioScript(u"Hum");
    m_audio.log.clear();
    // Nine keys: the ninth is lost.
    std::vector<ModelAudioParam> params;
    for (uint64_t key = 1; key <= 9; ++key)
        params.push_back({key, 10.0f, 20.0f, 1.0f, false});  // window 9 to 19
    model->SetAudioParameters(uint32_t(params.size()), params.data());
    const ModelAudioParam updates[] = {
        {1, 5.0f, 5.0f, 0.0f, false},    // an empty window changes nothing
        {2, 5.0f, 15.0f, 0.0f, false},   // holds the stored start: unbounded
        {2, 30.0f, 40.0f, 0.0f, false},  // unbounded stays
        {3, 30.0f, 40.0f, 0.0f, false},  // elsewhere: replaced
        {4, 0.0f, 50.0f, 10.0f, true},   // the flag starts at c: 10 to 40, replaced
    };
    model->SetAudioParameters(5, updates);
    EXPECT_TRUE(m_audio.log.empty());
    m_audio.scripts.back()->ready = true;
    const ModelAudioParam now{7, 1.0f, 2.0f, 3.0f, true};
    model->SetAudioParameters(1, &now);
    const std::vector<std::string> expected = {
        "param 1 19 9 0",        "param 2 3.40282e+38 -3.40282e+38 0", "param 3 40 30 0", "param 4 40 10 0",
        "param 5 19 9 0",        "param 6 19 9 0",  "param 7 19 9 0", "param 8 19 9 0",
        "begin",                 "param 7 2 3 3",   "end"};
    EXPECT_EQ(m_audio.log, expected);
    m_audio.log.clear();
    model->SetAudioParameters(1, &now);
    EXPECT_EQ(m_audio.log, (std::vector<std::string>{"begin", "param 7 2 3 3", "end"}));
}

TEST_F(ModelAudioTest, AnAdvanceHandsEachWeightedControlsWindowToAPlayingScriptOnly) {
    m_audio.emittersAvailable = false;
    CModel* quiet = LoadBox(u"quiet.tmdl2");  // no script: nothing is gathered
    m_audio.emittersAvailable = true;
    CModel* model = LoadBox();
    ModelAnimPlayDesc play;
    play.Init(ModelTestToken("idle"));
    model->PlayAnimation(0, play);
    quiet->PlayAnimation(0, play);
    m_audio.log.clear();
    ModelUpdate(0, 0.25f, 0.25f);
    ModelUpdate(0, 0.25f, 0.25f);
    char second[96];
    std::snprintf(second, sizeof(second), "param %llu 0.5 0.25 0",
                  static_cast<unsigned long long>(ModelTestToken("idle")));
    std::vector<std::string> params;
    for (const std::string& line : m_audio.log)
        if (line.rfind("param", 0) == 0 || line == "begin" || line == "end")
            params.push_back(line);
    ASSERT_EQ(params.size(), 6u);
    EXPECT_EQ(params[3], "begin");
    EXPECT_EQ(params[4], second);
    EXPECT_EQ(params[5], "end");
}

TEST_F(ModelAudioTest, AnimationLogListsLayersAndControlsAndTransformLogNamesThePosition) {
    CModel* model = LoadBox();
    CLogCapture capture;
    CModel* still = LoadBox(u"still.tmdl2");
    ModelAnimDestroyComponent(still);
    still->LogAnimations();  // never played: nothing at all
    EXPECT_TRUE(CLogCapture::Take().empty());

    model->SetLayerWeight(5, 0.5f);  // a layer without controls
    model->LogAnimations();
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_NE(lines[0].find("Animation Log:"), std::string::npos);
    bool layerFive = false, noControls = false, control = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(" Layer: id(5) weight(0.500000) ") != std::string::npos) {
            layerFive = true;
            noControls = i + 1 < lines.size() && lines[i + 1].find("   (no controls)") != std::string::npos;
        }
        control = control || lines[i].find("   Control(") != std::string::npos;
    }
    EXPECT_TRUE(layerFive);
    EXPECT_TRUE(noControls);
    EXPECT_EQ(control, model->GetControlCount() > 0);

    const float moved[12] = {1, 0, 0, 1.5f, 0, 1, 0, -2, 0, 0, 1, 3};
    model->SetTransform(moved);
    model->LogTransform();
    const std::vector<std::string> transform = CLogCapture::Take();
    ASSERT_EQ(transform.size(), 1u);
    EXPECT_NE(transform[0].find("m_transform.posiiton = (1.500, -2.000, 3.000)"), std::string::npos);
}

}  // namespace
