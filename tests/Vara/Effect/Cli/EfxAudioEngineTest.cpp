// The audio effects' sounds through the real audio engine on the manual null
// sink: keyed plays become points of the engine's multi-point source for the
// record's key, a script effect at a place plays an instance of its script
// on an emitter of its own, and stopping takes each back.

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuModules.h"
#include "Engine/Audio/AuMultiPoint.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptLink.h"
#include "Engine/Audio/AuModelPort.h"
#include "Engine/Model/Model.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/AgentView/AvCharSound.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvEngineModel.h"
#include "Vara/Effect/Cli/EfxAudioEngine.h"
#include "Vara/Effect/Cli/EfxBridge.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxKinds.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "tests/Engine/Audio/AuFakes.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuScriptBuilder.h"
#include "tests/Engine/Audio/AuSettingsBuilder.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Vara/AgentView/AvFixture.h"

namespace {

using namespace EffectClient;

constexpr uint32_t HUM_KEY = 7;

class EfxAudioEngineTest : public AuTest::EngineFixture {
protected:
    void SetUp() override {
        AuTest::EngineFixture::SetUp();
        if (!PropDefaultContextGet()->slots[PROP_SLOT_RANDOM])
            RandomStartup();
        AuTest::ScriptBuilder hum;
        hum.Handler(Token64("idle"), AuTest::Code().Bytes());
        m_assets.Put(u"Script\\hum.amx", hum.Write());
        AuTest::SettingsBuilder builder;
        builder.AddBuss("master", nullptr);
        builder.AddSnapshot({Token64("normal"), 0, 0.0f, 0.0f, {AuTest::BussEntry("master", 1.0f)}, {}});
        const std::vector<uint8_t> bytes = AuTest::WriteSettings(*builder.Build("normal"));
        TArray<uint8_t> copy;
        copy.Assign(bytes.data(), static_cast<unsigned>(bytes.size()));
        AuModulesInstall();
        AudioContext().SetSettingsBytes(copy);
        Start(nullptr, u"settings");
        EffectKindsRegister();
        EffectSetAudio(EffectEngineAudio());
    }
    void TearDown() override {
        m_context.Clear();
        EffectSetAudio(nullptr);
        AudioContext().ClearSettingsBytes();
        Audio::AudioSetUnitScale(1.0f);
        AuTest::EngineFixture::TearDown();
    }
    // The character's script and the sample model, hero.tmdl2, whose file
    // names it.
    void PutCharacterModel() {
        AuTest::ScriptBuilder character;
        character.Handler(Token64("idle"), AuTest::Code().Bytes());
        m_assets.Put(u"Script\\character.amx", character.Write());
        CModelFileBuilder b(PACK_BITNESS_32);
        ModelFileContent content;
        ModelSampleBuild(&b, &content);
        auto* modl = static_cast<ModelFileDataV65*>(const_cast<void*>(content.Get(MODEL_CHUNK_MODL)));
        modl->soundScript = b.Wide(u"Script\\character.amx");
        TArray<uint8_t> image;
        ModelFileWrite(content, PACK_BITNESS_32, &image);
        m_assets.Put(u"hero.tmdl2", std::vector<uint8_t>(image.begin(), image.end()));
    }
    const EffectDef* SoundDef(uint32_t mode, float radius) {
        EffectAudioData* data = m_context.Defs().Make<EffectAudioData>();
        data->name = 0x51;
        data->mode = mode;
        data->radius = radius;
        data->fileScript = u"Script\\hum.amx";
        EffectDef def;
        def.name = u"Hum";
        def.type = EFFECT_DEF_TYPE_AUDIO;
        def.emitterKey = HUM_KEY;
        def.typeData = data;
        return m_context.Defs().Add(def);
    }
    CEffect* PlayAt(const EffectDef* def, float x, float y) {
        CEffect* effect = m_context.CreateEffect(def, 0, 0, 0, 0, 0, 1.0f, 0);
        EXPECT_TRUE(effect);
        Matrix43 at;
        at.SetIdentity();
        at.m[0][3] = x;
        at.m[1][3] = y;
        effect->SetTransform(at, 0);
        return effect;
    }
    template <class F>
    bool Until(F condition) {
        return TestWaitUntil([&] {
            AuTest::FakeClockAdvance(25);
            AudioContext().Wake();
            AudioContext().Update();
            m_context.Update(0.025f);
            return condition();
        });
    }

    AuTest::MemoryAssets m_assets;
    CContext m_context;
};

unsigned Points() {
    const Audio::CMultiPointSource* source = Audio::MultiPointSourceFind(HUM_KEY);
    return source ? source->GetPointCount() : 0;
}

TEST_F(EfxAudioEngineTest, KeyedPlaysArePointsOfTheRecordsSourceAndStoppingRemovesThem) {
    const EffectDef* def = SoundDef(EFFECT_AUDIO_MODE_KEYED, 0.0f);  // radius 0: no range limit
    const uint32_t before = EffectEngineAudio()->GetCounts().keyedPlays;
    CEffect* near = PlayAt(def, 393.7f, 0.0f);  // 10 m out
    CEffect* far = PlayAt(def, 0.0f, 39370.0f);  // 1 km out
    m_context.Update(0.025f);
    ASSERT_TRUE(Audio::MultiPointSourceExists(HUM_KEY));
    EXPECT_EQ(Points(), 2u);  // one source for the record, a point for each play
    EXPECT_EQ(EffectEngineAudio()->GetCounts().keyedPlays - before, 2u);
    // Heard from the origin the source stands on the near point, in the
    // engine's units.
    const float scale = 39.37f * Audio::AudioUnitScale();
    ASSERT_TRUE(Until([&] {
        const Audio::CMultiPointSource* source = Audio::MultiPointSourceFind(HUM_KEY);
        return source && std::fabs(source->GetTarget().x - 10.0f * scale) < 1e-3f;
    }));
    const Audio::CMultiPointSource* source = Audio::MultiPointSourceFind(HUM_KEY);
    ASSERT_TRUE(source->GetScript());
    EXPECT_STREQ(reinterpret_cast<const char*>(source->GetScript()->GetName()),
                 reinterpret_cast<const char*>(u"Script\\hum.amx"));
    m_context.StopEffect(near, false);
    EXPECT_EQ(Points(), 1u);
    m_context.StopEffect(far, false);
    EXPECT_EQ(Points(), 0u);
}

TEST_F(EfxAudioEngineTest, AScriptAtAPlacePlaysOnAnEmitterOfItsOwnUntilItStops) {
    const uint32_t scripts = EffectEngineAudio()->GetCounts().scripts;
    const uint32_t emitters = EffectEngineAudio()->GetCounts().emitters;
    CEffect* effect = PlayAt(SoundDef(EFFECT_AUDIO_MODE_SCRIPT, 0.0f), 393.7f, 0.0f);
    ASSERT_EQ(EffectEngineAudio()->GetCounts().scripts - scripts, 1u);
    EXPECT_EQ(EffectEngineAudio()->GetCounts().emitters - emitters, 1u);
    auto* audio = static_cast<CEffectAudio*>(effect);
    ASSERT_TRUE(audio->GetSound() && audio->GetEmitter());
    const Audio::CScript* script = EffectEngineScriptOf(audio->GetSound());
    ASSERT_TRUE(script);
    EXPECT_STREQ(reinterpret_cast<const char*>(script->GetName()), reinterpret_cast<const char*>(u"Script\\hum.amx"));
    EXPECT_TRUE(script->GetEmitter());  // its own, not the listener's
    ASSERT_TRUE(Until([&] { return script->IsPlaying(); }));
    m_context.Update(0.025f);
    EXPECT_FALSE(effect->IsStopping());  // no duration: it plays on
    const unsigned live = Audio::CScript::GetLiveCount();
    m_context.StopEffect(effect, false);
    EXPECT_FALSE(audio->GetSound());
    // The instance ends and the engine lets it go.
    EXPECT_TRUE(Until([&] { return Audio::CScript::GetLiveCount() < live; }));
}

// Out of the record's range (modes 0 and 1 test it against the listener),
// the effect ends before it plays.
TEST_F(EfxAudioEngineTest, AScriptOutOfRangeOfTheListenerEndsUnheard) {
    const uint32_t scripts = EffectEngineAudio()->GetCounts().scripts;
    CEffect* effect = PlayAt(SoundDef(EFFECT_AUDIO_MODE_SCRIPT, 5.0f), 393.7f, 0.0f);  // 10 m, range 5 m
    EXPECT_TRUE(effect->IsStopping());
    EXPECT_EQ(EffectEngineAudio()->GetCounts().scripts, scripts);
}


// A character's model as its agent view hands it to the effects: the
// sample model whose file names the character's script.
class EfxAudioHostTest : public EfxAudioEngineTest {
protected:
    void SetUp() override {
        EfxAudioEngineTest::SetUp();
        PutCharacterModel();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 1;
        JmStartup(&setup);
        ModelStartup();
        const float at[12] = {1, 0, 0, 393.7f, 0, 1, 0, 0, 0, 0, 1, 0};
        ModelCreateDesc desc{u"hero.tmdl2", MODEL_LOAD_SYNCHRONOUS};
        desc.transform = at;
        m_model = MemNew<AgentView::CAvEngineModel>(MemCategoryGetEffects(), ModelCreateFromFile(desc));
        EfxBridgeInstall(&m_context);
    }
    void TearDown() override {
        m_context.Clear();
        EfxBridgeInstall(nullptr);
        m_model->Release();
        ModelShutdown();
        JmShutdown();
        EfxAudioEngineTest::TearDown();
    }
    Audio::CScript* HostScript() {
        ModelAudioScript* script = m_model->GetInstance()->GetAudioScript();
        if (!script)
            return nullptr;
        Audio::CScript* engine = AuModelPortScript(script);
        engine->Release();  // the model keeps its own
        return engine;
    }
    // The effect as an agent view plays it on its model.
    CEffectAudio* PlayOnHero(const EffectDef* def) {
        CEffect* effect = m_context.CreateEffect(def, 0, 0, 0, 0, 0, 1.0f, 0);
        if (!effect)
            return nullptr;
        AgentView::AvEffects()->Play(effect->GetSerial(), nullptr, m_model, nullptr, 0, 0);
        return static_cast<CEffectAudio*>(effect);
    }

    AgentView::CAvEngineModel* m_model = nullptr;
};

// An attached script plays on the character's own emitter and sounds as the
// character does: it takes the character's variables from the model's
// script. A one-shot's properties go onto the model's script itself.
TEST_F(EfxAudioHostTest, SoundsOnACharacterPlayOnItsModelAndTakeItsVariables) {
    Audio::CScript* host = HostScript();
    ASSERT_TRUE(host);
    host->SetScriptPropertyToken(AgentView::AvSoundVar::RACE, Token64("elf"));
    host->SetScriptPropertyNumber(AgentView::AvSoundVar::LEVEL, 7.0f);

    const uint32_t scripts = EffectEngineAudio()->GetCounts().scripts;
    const uint32_t emitters = EffectEngineAudio()->GetCounts().emitters;
    CEffectAudio* attached = PlayOnHero(SoundDef(EFFECT_AUDIO_MODE_SCRIPT, 0.0f));
    ASSERT_TRUE(attached);
    EXPECT_FALSE(attached->IsStopping());
    ASSERT_TRUE(attached->GetSound());
    EXPECT_EQ(EffectEngineAudio()->GetCounts().scripts - scripts, 1u);
    EXPECT_EQ(EffectEngineAudio()->GetCounts().emitters, emitters);  // none of its own
    Audio::CScript* sound = EffectEngineScriptOf(attached->GetSound());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetEmitter(), host->GetEmitter());
    EXPECT_EQ(sound->GetPropertyToken(AgentView::AvSoundVar::RACE), Token64("elf"));
    EXPECT_EQ(sound->GetPropertyNumber(AgentView::AvSoundVar::LEVEL), 7.0f);
    EXPECT_EQ(sound->GetPropertyNumber(EFFECT_AUDIO_HOST_SOUNDS), static_cast<float>(host->GetPlayingCount()));
    m_context.StopEffect(attached, false);

    const EffectDef* oneShot = SoundDef(EFFECT_AUDIO_MODE_HOST, 0.0f);
    const_cast<EffectAudioData*>(oneShot->Data<EffectAudioData>())->properties.Add({Token64("pitch").Bits(), 0.5f});
    CEffectAudio* shot = PlayOnHero(oneShot);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->IsStopping());  // it ends in the frame it plays
    EXPECT_FALSE(shot->GetSound());   // the character's script given back
    EXPECT_EQ(host->GetPropertyNumber(Token64("pitch")), 0.5f);
}


// Model files through the engine model maker; no quads (the views'
// selection marks, which want the graphics layer's textures).
class CFileModels final : public AgentView::IAvModelMaker {
public:
    AgentView::IAvModel* CreateFromFile(const char16_t* file, uint32_t flags) override {
        return m_engine.CreateFromFile(file, flags);
    }
    AgentView::IAvModel* CreateQuad(uint32_t, uint32_t) override { return nullptr; }

private:
    AgentView::CAvEngineModelMaker m_engine;
};

// A character's view in the agent world, its model the sample whose file
// names the character's script, loaded by the engine model maker: the
// views and the sounds are the real ones.
class EfxModelSoundViewTest : public EfxAudioEngineTest {
protected:
    void SetUp() override {
        EfxAudioEngineTest::SetUp();
        PutCharacterModel();
        CModelFileBuilder plain(PACK_BITNESS_32);
        ModelFileContent quiet;
        ModelSampleBuild(&plain, &quiet);
        static_cast<ModelFileDataV65*>(const_cast<void*>(quiet.Get(MODEL_CHUNK_MODL)))->soundScript = nullptr;
        TArray<uint8_t> image;
        ModelFileWrite(quiet, PACK_BITNESS_32, &image);
        m_assets.Put(u"spark.tmdl2", std::vector<uint8_t>(image.begin(), image.end()));
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 1;
        JmStartup(&setup);
        ModelStartup();

        AgentStartup();
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
        if (!m_prop->slots[PROP_SLOT_RANDOM])
            RandomStartup();
        m_world = AgentWorldGet();
        m_world->Start(AgentContextGet(), &m_scene);
        m_factory.Register();
        AgentCharSetControllerMaker(&m_controllers);
        AgentView::AvSetHooks(&m_hooks);
        AgentView::AvSetModelMaker(&m_maker);
        m_hooks.baseModels.push_back({u"hero.tmdl2", {~0u, ~0u, ~0u}});
        m_views = AgentView::AgentViewContextGet();
        m_views->Connect();
    }
    void TearDown() override {
        m_context.Clear();
        m_views->Disconnect();
        m_world->Stop();
        AgentCharSetControllerMaker(nullptr);
        m_factory.Unregister();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
        AgentView::AvSetModelMaker(nullptr);
        AgentView::AvSetHooks(nullptr);
        ModelShutdown();
        JmShutdown();
        EfxAudioEngineTest::TearDown();
    }
    void MakeCharacter(uint32_t id, uint32_t race, uint32_t owner = 0) {
        AgentView::AvCharFacts facts;
        facts.race = race;
        facts.ownerAgentId = owner;
        AgentCharCreate create;
        create.agentId = id;
        create.radius = 13.2f;
        create.height = 132.0f;
        create.size = 1.0f;
        create.position.absent = false;
        create.createData = &facts;
        ASSERT_TRUE(CAgentChar::Create(m_world, create));
    }
    // A frame of the game: the models, the views, the sounds and the effects.
    void Frame() {
        ModelUpdate(0, 0.025f, 0.025f);
        ModelAnimFrameSync();
        m_views->Advance(0.025f);
        AuTest::FakeClockAdvance(25);
        AudioContext().Wake();
        AudioContext().Update();
        m_context.Update(0.025f);
    }
    template <class F>
    bool Run(F condition) {
        return TestWaitUntil([&] {
            Frame();
            return condition();
        });
    }
    const EffectDef* SparkDef() {
        EffectModelData* data = m_context.Defs().Make<EffectModelData>();
        data->file = u"spark.tmdl2";
        data->sound = u"Script\\hum.amx";
        EffectDef def;
        def.name = u"Spark";
        def.type = EFFECT_DEF_TYPE_MODEL;
        def.typeData = data;
        return m_context.Defs().Add(def);
    }
    static bool HasScript(AgentView::IAvModel* model) {
        AgentView::IAvSoundScript* script = model ? model->GetSoundScript() : nullptr;
        if (script)
            script->Release();
        return script != nullptr;
    }
    static uint64_t RaceOf(AgentView::IAvModel* model) {
        AgentView::IAvSoundScript* script = model ? model->GetSoundScript() : nullptr;
        if (!script)
            return 0;
        const uint64_t race = script->GetToken(AgentView::AvSoundVar::RACE).Bits();
        script->Release();
        return race;
    }

    PropContext* m_prop = nullptr;
    CAgentWorld* m_world = nullptr;
    CAgentsNullScene m_scene;
    CAgentsControllerMaker m_controllers;
    AgentView::CAvCharFactory m_factory;
    avtest::FakeHooks m_hooks;
    CFileModels m_maker;
    AgentView::CContext* m_views = nullptr;
};

// A model effect's sound is its source agent's: the model plays the record's
// script and the agent's view gives it the character's identity, read
// back from the engine's script. Without a source agent it plays as it is.
TEST_F(EfxModelSoundViewTest, AModelsSoundTakesItsSourceCharactersIdentityFromTheView) {
    MakeCharacter(2, 3);
    AgentView::IAvAgent* view = m_views->GetManager().GetById(2);
    ASSERT_TRUE(view);
    uint64_t own = 0;
    ASSERT_TRUE(Run([&] {
        AgentView::IAvModel* model = view->GetModel();
        own = RaceOf(model);
        if (model)
            model->Release();
        return own != 0;
    })) << "the character's script sets its race";

    const uint32_t handed = EffectModelCountsGet().soundsToViews;
    CEffect* cast = m_context.CreateEffect(SparkDef(), 60000, 0, 0, 2, 0, 1.0f, 0);
    CEffect* loose = m_context.CreateEffect(SparkDef(), 60000, 0, 0, 0, 0, 1.0f, 0);
    ASSERT_TRUE(cast && loose);
    ASSERT_TRUE(Run([&] { return RaceOf(cast->GetModel()) != 0 && HasScript(loose->GetModel()); }));
    EXPECT_EQ(RaceOf(cast->GetModel()), own);
    EXPECT_EQ(EffectModelCountsGet().soundsToViews, handed + 1);
    AgentView::IAvSoundScript* plain = loose->GetModel()->GetSoundScript();
    EXPECT_EQ(plain->GetToken(AgentView::AvSoundVar::RACE).Bits(), 0u);
    plain->Release();
}

// The controlled character's view reports the sound priority its sound gives
// it; another character's view does not. The effect model the controlled
// character sets off loads muted (the load flag reaches the model runtime,
// which lifts it once the load has run) and then sounds with the priority;
// the other character's loads and sounds as before.
TEST_F(EfxModelSoundViewTest, TheControlledCharactersEffectModelsLoadQuietAndSoundWithItsPriority) {
    m_world->SetControlledAgent(2);
    MakeCharacter(2, 3);
    MakeCharacter(3, 4);
    AgentView::IAvAgent* own = m_views->GetManager().GetById(2);
    AgentView::IAvAgent* other = m_views->GetManager().GetById(3);
    ASSERT_TRUE(own && other);
    auto scripted = [](AgentView::IAvAgent* view) {
        AgentView::IAvModel* model = view->GetModel();
        const bool has = RaceOf(model) != 0;
        if (model)
            model->Release();
        return has;
    };
    ASSERT_TRUE(Run([&] { return scripted(own) && scripted(other); }));
    EXPECT_TRUE(own->HasSoundPriority());
    EXPECT_FALSE(other->HasSoundPriority());

    const uint32_t before = EffectModelCountsGet().prioritySounds;
    const uint32_t emblems = EffectModelCountsGet().emblems;
    CEffect* ownCast = m_context.CreateEffect(SparkDef(), 60000, 0, 0, 2, 0, 1.0f, 0);
    CEffect* otherCast = m_context.CreateEffect(SparkDef(), 60000, 0, 0, 3, 0, 1.0f, 0);
    ASSERT_TRUE(ownCast && otherCast);
    auto instance = [](CEffect* effect) {
        auto* model = static_cast<AgentView::CAvEngineModel*>(effect->GetModel());
        return model ? model->GetInstance() : nullptr;
    };
    // The budget's turn, then the models are made; their files are not in.
    m_context.Update(0.025f);
    m_context.Update(0.025f);
    ASSERT_TRUE(instance(ownCast) && instance(otherCast));
    ASSERT_FALSE(instance(ownCast)->IsLoadFinalized());
    EXPECT_TRUE(instance(ownCast)->IsAudioMuted());
    EXPECT_FALSE(instance(otherCast)->IsAudioMuted());

    ASSERT_TRUE(Run([&] { return HasScript(ownCast->GetModel()) && HasScript(otherCast->GetModel()); }));
    EXPECT_FALSE(instance(ownCast)->IsAudioMuted());
    EXPECT_EQ(ownCast->GetModel()->GetAudioMode(), 1u);
    EXPECT_EQ(otherCast->GetModel()->GetAudioMode(), 0u);
    // The modes reach the engine: the controlled character's model and what
    // it set off sound from important emitters, the other character's not.
    auto important = [](AgentView::IAvModel* model) {
        ModelAudioEmitter* emitter = static_cast<AgentView::CAvEngineModel*>(model)->GetInstance()->GetAudioEmitter();
        const bool is = emitter && AuModelPortEmitter(emitter)->IsImportant();
        if (emitter)
            AuModelPortGet()->EmitterRelease(emitter);
        return is;
    };
    AgentView::IAvModel* ownModel = own->GetModel();
    ASSERT_TRUE(ownModel);
    EXPECT_EQ(ownModel->GetAudioMode(), 1u);
    EXPECT_TRUE(Run([&] { return important(ownModel) && important(ownCast->GetModel()); }));
    EXPECT_FALSE(important(otherCast->GetModel()));
    ownModel->Release();
    EXPECT_EQ(EffectModelCountsGet().prioritySounds, before + 1);
    // Characters without a guild show the default emblem, and so do the
    // models they set off.
    Guid guild{1, 0, 0, {}};
    EXPECT_TRUE(own->GetEmblem(&guild));
    EXPECT_EQ(guild.data1, 0u);
    EXPECT_EQ(EffectModelCountsGet().emblems, emblems + 2);
}

}  // namespace

// The selection's target sounds with priority: its model's audio mode is 1
// and its emitter important from the frame the selection changes, and both
// drop back two seconds after the selection moved on. A pet whose owner
// sounds with priority (the controlled character) sounds with it.
TEST_F(EfxModelSoundViewTest, TheTargetAndTheControlledCharactersPetSoundWithPriority) {
    m_world->SetControlledAgent(2);
    MakeCharacter(2, 3);
    MakeCharacter(3, 4);
    MakeCharacter(4, 4, 2);
    MakeCharacter(5, 4, 3);
    AgentView::IAvAgent* target = m_views->GetManager().GetById(3);
    AgentView::IAvAgent* pet = m_views->GetManager().GetById(4);
    AgentView::IAvAgent* stray = m_views->GetManager().GetById(5);
    ASSERT_TRUE(target && pet && stray);
    auto mode = [](AgentView::IAvAgent* view) {
        AgentView::IAvModel* model = view->GetModel();
        const uint32_t value = model ? model->GetAudioMode() : ~0u;
        if (model)
            model->Release();
        return value;
    };
    auto important = [](AgentView::IAvAgent* view) {
        AgentView::IAvModel* model = view->GetModel();
        ModelAudioEmitter* emitter =
            model ? static_cast<AgentView::CAvEngineModel*>(model)->GetInstance()->GetAudioEmitter() : nullptr;
        const bool is = emitter && AuModelPortEmitter(emitter)->IsImportant();
        if (emitter)
            AuModelPortGet()->EmitterRelease(emitter);
        if (model)
            model->Release();
        return is;
    };
    auto scripted = [](AgentView::IAvAgent* view) {
        AgentView::IAvModel* model = view->GetModel();
        const bool has = RaceOf(model) != 0;
        if (model)
            model->Release();
        return has;
    };
    ASSERT_TRUE(Run([&] { return scripted(target) && scripted(pet) && scripted(stray); }));
    // The owner kind names whose pet it is; a character without an owner has none.
    auto ownerToken = [](AgentView::IAvAgent* view) {
        AgentView::IAvModel* model = view->GetModel();
        AgentView::IAvSoundScript* script = model ? model->GetSoundScript() : nullptr;
        const uint64_t token = script ? script->GetToken(AgentView::AvSoundVar::OWNER).Bits() : 0;
        if (script)
            script->Release();
        if (model)
            model->Release();
        return token;
    };
    EXPECT_EQ(ownerToken(pet), Token64{"ownlocal"}.Bits());
    EXPECT_EQ(ownerToken(stray), Token64{"ownother"}.Bits()) << "its owner is a creature";
    EXPECT_EQ(ownerToken(target), 0u);
    EXPECT_TRUE(Run([&] { return important(pet); }));
    EXPECT_EQ(mode(pet), 1u);
    EXPECT_TRUE(pet->HasSoundPriority());
    EXPECT_EQ(mode(target), 0u);
    EXPECT_FALSE(target->HasSoundPriority());
    EXPECT_EQ(mode(stray), 0u);

    const uint32_t taken = AgentView::AvCharSoundTargetPriorityCount();
    m_hooks.selected = 3;
    m_views->OnSelectionChanged(0);
    Frame();
    EXPECT_EQ(mode(target), 1u);
    EXPECT_EQ(AgentView::AvCharSoundTargetPriorityCount(), taken + 1);
    EXPECT_TRUE(target->HasSoundPriority());
    EXPECT_TRUE(Run([&] { return important(target); }));

    // The selection moves on; the hold keeps the priority for two seconds.
    m_hooks.selected = 0;
    m_views->OnSelectionChanged(3);
    for (int frame = 0; frame < 60; ++frame)
        Frame();
    EXPECT_EQ(mode(target), 1u) << "held for two seconds";
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_EQ(mode(target), 0u);
    EXPECT_FALSE(target->HasSoundPriority());
    EXPECT_TRUE(Run([&] { return !important(target); }));
    EXPECT_EQ(mode(pet), 1u);
}
