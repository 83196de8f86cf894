// A model's audio through the audio engine on the manual null sink: the
// sample model, written with the model file writer, names an audio script
// that the test writes with the pack writer; its load plays the script on an
// engine emitter that follows the model, mutes with it and hears the time
// windows of the model's animations. The test thread is the game and the
// audio thread at once and moves the audio clock itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuMetaSound.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuModelPort.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptLink.h"
#include "Engine/Audio/AuScriptValue.h"
#include "Engine/Audio/AuVolume.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuScriptBuilder.h"
#include "tests/Engine/Audio/AuScriptFixture.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Engine/Audio/AuTestSupport.h"
#include "tests/Support/TestPlatform.h"

namespace {

using namespace Audio;

class AuModelPortTest : public AuTest::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        const unsigned frames = 48000;
        m_assets.Put(u"Sound\\hum.snd",
                     AuTest::WriteSoundFile(AuTest::EncodeVorbis(AuTest::Sine(frames, 2, 441.0, 48000), 2, 48000),
                                            SOURCE_FORMAT_VORBIS, 0, 1.0f));
        // The hum starts with the script and loops for good.
        AuTest::ScriptBuilder b;
        MetaSoundData& hum = b.MetaSound(Token64("hum"), Token64("steps"), {u"Sound\\hum.snd"});
        hum.flags = 0x1 | 0x10;
        hum.loopMode = 1;
        m_assets.Put(u"Script\\hum.amx", b.Write());
        m_assets.Put(u"box.tmdl2", ModelImage(u"Script\\hum.amx"));
        m_assets.Put(u"quiet.tmdl2", ModelImage(nullptr));

        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 1;
        JmStartup(&setup);
        ModelStartup();
        AuModelPortInstall(true);
    }
    void TearDown() override {
        for (IModel* model : m_models)
            model->Release();
        ModelShutdown();
        AuModelPortInstall(false);
        JmShutdown();
        ScriptFixture::TearDown();
    }
    // The sample model whose file names the script (none when null).
    static std::vector<uint8_t> ModelImage(const char16_t* script) {
        CModelFileBuilder b(PACK_BITNESS_32);
        ModelFileContent content;
        ModelSampleBuild(&b, &content);
        auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
        modl->soundScript = script ? b.Wide(script) : nullptr;
        TArray<uint8_t> image;
        ModelFileWrite(content, PACK_BITNESS_32, &image);
        return std::vector<uint8_t>(image.begin(), image.end());
    }
    IModel* Create(const char16_t* name) {
        const float at[12] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30};
        ModelCreateDesc desc{name, MODEL_LOAD_SYNCHRONOUS};
        desc.transform = at;
        m_models.push_back(ModelCreateFromFile(desc));
        return m_models.back();
    }
    static CScript* ScriptOf(IModel* model) {
        ModelAudioScript* script = model->GetAudioScript();
        if (!script)
            return nullptr;
        AuModelPortGet()->ScriptRelease(script);  // the caller's reference, given back at once
        return reinterpret_cast<CScript*>(script);
    }
    // The engine emitter under the model's: the script plays from it.
    static IAuScriptEmitter* EmitterOf(IModel* model) {
        ModelAudioEmitter* emitter = model->GetAudioEmitter();
        AuModelPortGet()->EmitterRelease(emitter);
        CScript* script = ScriptOf(model);
        return script ? script->GetEmitter() : nullptr;
    }
    void Frame(uint32_t ms = 100) {
        m_clock.Frame(ms);
        VolumeGroupsUpdate();
        AuCategoriesUpdate();
        MixerUpdate();
        AuEmittersUpdate();
        AuScriptsUpdate();
        m_last = Render(ms * 48);
    }
    std::vector<IModel*> m_models;
};

TEST_F(AuModelPortTest, TheLoadPlaysTheFilesScriptOnAnEmitterThatFollowsAndMutesWithTheModel) {
    IModel* model = Create(u"box.tmdl2");
    CScript* script = ScriptOf(model);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(std::u16string(script->GetName()), u"Script\\hum.amx");
    auto* emitter = static_cast<CEmitter*>(EmitterOf(model));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(AuEmittersCount(), 1u);
    // The hum is heard once its file has decoded.
    EXPECT_TRUE(TestWaitUntil([&] {
        Frame();
        return Peak() > 0.05f;
    }));
    EXPECT_EQ(script->GetStatus(), SCRIPT_STATUS_ACTIVE) << ScriptReasonText(script->GetReason());
    EXPECT_TRUE(script->IsMetaSoundPlaying(Token64("hum")));
    EXPECT_TRUE(emitter->IsActive());
    const AuVec3 at = emitter->GetAudioPosition();
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    EXPECT_FLOAT_EQ(at.y, 20.0f);
    EXPECT_FLOAT_EQ(at.z, 30.0f);

    // The model moves: the emitter follows on the next advance.
    const float moved[12] = {1, 0, 0, -5, 0, 1, 0, 0, 0, 0, 1, 2};
    model->SetTransform(moved);
    ModelUpdate(0, 0.1f, 0.1f);
    Frame();
    EXPECT_FLOAT_EQ(emitter->GetAudioPosition().x, -5.0f);
    EXPECT_FLOAT_EQ(emitter->GetAudioPosition().z, 2.0f);

    model->SetAudioMuted(true);
    Frame();
    EXPECT_FALSE(emitter->IsActive());
    model->SetAudioMuted(false);
    Frame();
    EXPECT_TRUE(emitter->IsActive());

    // The model's audio mode 1 makes its emitter an important one.
    EXPECT_FALSE(emitter->IsImportant());
    model->SetAudioValue(1);
    Frame();
    EXPECT_TRUE(emitter->IsImportant());
    model->SetAudioValue(0);
    Frame();
    EXPECT_FALSE(emitter->IsImportant());

    // Released, the model's script stops and ends, and only the engine's
    // list holds the emitter.
    model->ReleaseAudio();
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(AuScriptsCount(), 0u);
    EXPECT_EQ(emitter->GetRefCount(), 1u);
    EXPECT_EQ(model->GetAudioScript(), nullptr);

    // A mode given while the model has no emitter reaches the next one.
    model->SetAudioValue(1);
    model->PlayAudioScript(u"Script\\hum.amx");
    auto* next = static_cast<CEmitter*>(EmitterOf(model));
    ASSERT_NE(next, nullptr);
    Frame();
    EXPECT_TRUE(next->IsImportant());
}

TEST_F(AuModelPortTest, AnimationsHandTheirLocalTimeToTheScript) {
    IModel* model = Create(u"box.tmdl2");
    CScript* script = ScriptOf(model);
    ASSERT_NE(script, nullptr);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_TRUE(script->IsReady());
    ModelAnimPlayDesc play;
    play.Init(Token64("idle").Bits());
    model->PlayAnimation(0, play);
    for (int i = 0; i < 5; ++i) {
        ModelUpdate(0, 0.1f, 0.1f);
        Frame();
    }
    EXPECT_NEAR(script->GetPropertyNumber(Token64("idle")), 0.5f, 0.02f);
}

TEST_F(AuModelPortTest, AModelWhoseFileNamesNoScriptStaysSilent) {
    IModel* model = Create(u"quiet.tmdl2");
    EXPECT_EQ(ScriptOf(model), nullptr);
    Frame();
    EXPECT_EQ(AuScriptsCount(), 0u);
    // Its emitter exists once asked for, and a script started by name plays.
    model->PlayAudioScript(u"Script\\hum.amx");
    ASSERT_NE(ScriptOf(model), nullptr);
    Frame();
    EXPECT_EQ(AuScriptsCount(), 1u);
}

// A model that plays while the engine is down (before it starts, after it
// stopped) gets no emitter: none is listed that no audio thread would ever
// drive or free. Asked again with the engine up, it plays.
TEST_F(AuModelPortTest, AModelThatPlaysWhileTheEngineIsDownListsNoEmitter) {
    Audio::ContextGet().m_running.store(false, std::memory_order_release);
    const unsigned live = CEmitter::GetLiveCount();
    IModel* model = Create(u"box.tmdl2");
    EXPECT_EQ(model->GetAudioEmitter(), nullptr);
    EXPECT_EQ(ScriptOf(model), nullptr);
    EXPECT_EQ(AuEmittersCount(), 0u);
    EXPECT_EQ(CEmitter::GetLiveCount(), live);
    Audio::ContextGet().m_running.store(true, std::memory_order_release);
    model->PlayAudioScript(u"Script\\hum.amx");
    EXPECT_NE(ScriptOf(model), nullptr);
    EXPECT_EQ(AuEmittersCount(), 1u);
}

// A model's default audio starts on the game thread while the audio thread
// loads scripts from its queue: the scopes, their ids and the containers'
// handles are made on the audio thread alone (under the thread sanitizer a
// scope made on the game thread is a race on them), and each root still gets
// a scope of its own and becomes active.
TEST_F(AuModelPortTest, AScriptStartedOnTheGameThreadGetsItsScopeOnTheAudioThread) {
    constexpr int COUNT = 8;
    ModelAudioEmitter* emitter = AuModelPortGet()->EmitterCreate(false, nullptr);
    ASSERT_NE(emitter, nullptr);
    std::vector<ModelAudioScript*> started;
    std::thread game([&] {
        for (int i = 0; i < COUNT; ++i)
            started.push_back(AuModelPortGet()->ScriptStart(emitter, u"Script\\hum.amx", 1));
    });
    std::vector<IAuScript*> loaded;
    for (int i = 0; i < COUNT; ++i) {
        IAuScript* link = AuScriptLinkCreate();
        EXPECT_TRUE(link->LoadFromFile(u"Script\\hum.amx", 0, nullptr));
        loaded.push_back(link);
        Frame(10);
    }
    game.join();
    for (ModelAudioScript* script : started) {
        ASSERT_NE(script, nullptr);
        AuModelPortGet()->ScriptPlay(script);
    }
    EXPECT_TRUE(TestWaitUntil([&] {
        Frame();
        return std::all_of(started.begin(), started.end(), [](ModelAudioScript* script) {
            return AuModelPortScript(script)->GetStatus() == SCRIPT_STATUS_ACTIVE;
        });
    }));
    std::set<uint32_t> scopes;
    for (ModelAudioScript* script : started) {
        CScriptScope* scope = AuModelPortScript(script)->GetScope();
        ASSERT_NE(scope, nullptr);
        scopes.insert(scope->GetId());
    }
    for (IAuScript* link : loaded) {
        CScriptScope* scope = AuScriptLinkGetScript(link)->GetScope();
        ASSERT_NE(scope, nullptr);
        scopes.insert(scope->GetId());
    }
    EXPECT_EQ(scopes.size(), 2u * COUNT);

    for (ModelAudioScript* script : started) {
        AuModelPortGet()->ScriptStop(script);
        AuModelPortGet()->ScriptRelease(script);
    }
    for (IAuScript* link : loaded) {
        link->Stop();
        link->Release();
    }
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(AuScriptsCount(), 0u);
    AuModelPortGet()->EmitterRelease(emitter);
}

}  // namespace
