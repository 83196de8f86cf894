#include "Vara/Effect/Cli/EfxAudioEngine.h"

#include <cstring>

#include "Core/Basics/String.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuModelPort.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptLink.h"
#include "Engine/Model/Model.h"
#include "Vara/AgentView/AvEngineModel.h"
#include "Vara/AgentView/AvModelPort.h"

namespace EffectClient {

namespace {

// A radius of 0 plays without a range limit; the keyed sources want one.
constexpr float NO_RANGE_LIMIT = 1.0e9f;

CEffectEngineAudio s_engineAudio;

// An emitter as the effects hold it, over the engine's.
class CEmitterBase : public IEffectEmitter {
public:
    explicit CEmitterBase(Audio::CEmitter* emitter) : m_emitter(emitter) {}
    void SetPosition(const Coord3f& gameUnits) override {
        m_emitter->SetPosition(AuVec3{gameUnits.x, gameUnits.y, gameUnits.z});
    }
    Audio::CEmitter* Engine() const { return m_emitter; }

protected:
    ~CEmitterBase() = default;
    Audio::CEmitter* m_emitter;
};

// One of the effect's own.
class CEngineEmitter final : public CEmitterBase {
public:
    using CEmitterBase::CEmitterBase;
    void Release() override {
        m_emitter->Release();
        MemDelete(this);
    }
};

// A model's: it follows the model's bones; the model's reference is held.
class CModelEmitter final : public CEmitterBase {
public:
    CModelEmitter(ModelAudioEmitter* model, Audio::CEmitter* emitter) : CEmitterBase(emitter), m_model(model) {}
    void Release() override {
        AuModelPortGet()->EmitterRelease(m_model);
        MemDelete(this);
    }

private:
    ModelAudioEmitter* m_model;
};

Audio::CEmitter* EngineEmitterOf(IEffectEmitter* emitter) {
    return emitter ? static_cast<CEmitterBase*>(emitter)->Engine() : nullptr;
}

class CEngineScript;

// A script as the effects hold it: the engine's instance under it, the
// effect's references counted here.
class CScriptBase : public AgentView::IAvAudioScript {
public:
    void AddRef() override { ++m_refs; }
    void Release() override {
        if (--m_refs)
            return;
        Drop();
        MemDelete(this);
    }
    void SetFloat(uint64_t name, float value) override {
        if (Audio::CScript* script = Script())
            script->SetScriptPropertyNumber(Token64(name), value);
    }
    void SetToken(uint64_t name, uint64_t value) override {
        if (Audio::CScript* script = Script())
            script->SetScriptPropertyToken(Token64(name), Token64(value));
    }
    uint64_t GetToken(uint64_t name) override {
        Audio::CScript* script = Script();
        return script ? script->GetPropertyToken(Token64(name)).Bits() : 0;
    }
    void Trigger(uint64_t event) override {
        if (Audio::CScript* script = Script())
            script->PlayHandler(Token64(event));
    }
    bool CopyTo(uint64_t name, AgentView::IAvAudioScript* to) override {
        Audio::CScript* from = Script();
        Audio::CScript* into = to ? static_cast<CScriptBase*>(to)->Script() : nullptr;
        return from && into && from->CopyScriptProperty(Token64(name), into);
    }
    uint32_t GetPlayingCount() override {
        Audio::CScript* script = Script();
        return script ? script->GetPlayingCount() : 0;
    }
    virtual Audio::CScript* Script() = 0;
    // The instance this adapter started (null for a model's own script).
    virtual CEngineScript* Started() { return nullptr; }
    virtual ~CScriptBase() = default;

protected:
    virtual void Drop() = 0;

private:
    unsigned m_refs = 1;
};

// An instance this adapter started: the engine's link with one reference.
class CEngineScript final : public CScriptBase {
public:
    explicit CEngineScript(IAuScript* link) : m_link(link) {}
    Audio::CScript* Script() override { return Audio::AuScriptLinkGetScript(m_link); }
    CEngineScript* Started() override { return this; }
    IAuScript* Link() const { return m_link; }
    // The same script again on another emitter, the old instance stopped.
    void MoveTo(IAuScript* link) {
        m_link->Stop();
        m_link->Release();
        m_link = link;
    }

private:
    void Drop() override { m_link->Release(); }
    IAuScript* m_link;
};

// The script a model plays, with one reference of the engine's instance.
class CModelSound final : public CScriptBase {
public:
    explicit CModelSound(Audio::CScript* script) : m_script(script) {}
    Audio::CScript* Script() override { return m_script; }

private:
    void Drop() override { m_script->Release(); }
    Audio::CScript* m_script;
};

IModel* EngineModelOf(AgentView::IAvModel* model) {
    auto* engine = dynamic_cast<AgentView::CAvEngineModel*>(model);
    return engine ? engine->GetInstance() : nullptr;
}

IAuScript* StartScript(const char16_t* file, IEffectEmitter* emitter) {
    IAuScript* link = AudioContext().CreateScriptFromFile(file, EngineEmitterOf(emitter), 0);
    if (!link)
        return nullptr;
    link->Start();
    return link;
}

void AudioUnits(const Coord3f& metres, float out[3]) {
    const float scale = EFFECT_UNITS_PER_METRE * Audio::AudioUnitScale();
    out[0] = metres.x * scale;
    out[1] = metres.y * scale;
    out[2] = metres.z * scale;
}

}  // namespace

CEffectEngineAudio* EffectEngineAudio() { return &s_engineAudio; }

Audio::CScript* EffectEngineScriptOf(AgentView::IAvAudioScript* script) {
    return script ? static_cast<CScriptBase*>(script)->Script() : nullptr;
}

IEffectEmitter* CEffectEngineAudio::CreateEmitter() {
    Audio::CEmitter* emitter = Audio::AudioCreateEmitter(nullptr, true);
    if (!emitter)
        return nullptr;
    ++m_counts.emitters;
    return MemNew<CEngineEmitter>(MemCategoryGetEffects(), emitter);
}

AgentView::IAvAudioScript* CEffectEngineAudio::CreateScript(const char16_t* file, IEffectEmitter* emitter) {
    IAuScript* link = StartScript(file, emitter);
    if (!link) {
        ++m_counts.refused;
        return nullptr;
    }
    ++m_counts.scripts;
    return MemNew<CEngineScript>(MemCategoryGetEffects(), link);
}

void CEffectEngineAudio::AttachScript(AgentView::IAvAudioScript* script, IEffectEmitter* emitter) {
    // An instance stays on the emitter it was made on: the script starts
    // again from the new one.
    CEngineScript* sound = static_cast<CScriptBase*>(script)->Started();
    if (!sound)
        return;  // a model's own script stays on the model
    // Already there: a restart would lose what was set on it.
    Audio::CScript* engine = sound->Script();
    Audio::CEmitter* to = EngineEmitterOf(emitter);
    if (engine && to && engine->GetEmitter() == to->GetScriptEmitter())
        return;
    TString<char16_t> file(sound->Link()->GetFileName());
    if (file.IsEmpty())
        return;
    if (IAuScript* link = StartScript(file.Str(), emitter))
        sound->MoveTo(link);
}

void CEffectEngineAudio::StopScript(AgentView::IAvAudioScript* script) {
    if (CEngineScript* sound = static_cast<CScriptBase*>(script)->Started())
        sound->Link()->Stop();
}

IEffectEmitter* CEffectEngineAudio::GetModelEmitter(AgentView::IAvModel* model) {
    IModel* engine = EngineModelOf(model);
    ModelAudioEmitter* emitter = engine ? engine->GetAudioEmitter() : nullptr;
    if (!emitter)
        return nullptr;
    return MemNew<CModelEmitter>(MemCategoryGetEffects(), emitter, AuModelPortEmitter(emitter));
}

AgentView::IAvAudioScript* CEffectEngineAudio::GetModelSound(AgentView::IAvModel* model) {
    IModel* engine = EngineModelOf(model);
    ModelAudioScript* script = engine ? engine->GetAudioScript() : nullptr;
    if (!script)
        return nullptr;
    // The model's reference becomes the wrapper's.
    return MemNew<CModelSound>(MemCategoryGetEffects(), AuModelPortScript(script));
}

Coord3f CEffectEngineAudio::GetListenerPosition() {
    float heard[3];
    AudioContext().GetListenerPosition(heard);
    const float scale = EFFECT_UNITS_PER_METRE * Audio::AudioUnitScale();
    return {heard[0] / scale, heard[1] / scale, heard[2] / scale};
}

void CEffectEngineAudio::PlayKeyed(uint32_t key, uint32_t handle, const char16_t* file, const Coord3f& metres,
                                   uint32_t value, float radius) {
    float at[3];
    AudioUnits(metres, at);
    const float limit = radius > 0.0f ? radius : NO_RANGE_LIMIT;
    uint32_t limitBits;
    std::memcpy(&limitBits, &limit, 4);
    if (AudioContext().PlayMultiPointSource(file, key, handle, at, value, limitBits))
        ++m_counts.keyedPlays;
    else
        ++m_counts.refused;
}

void CEffectEngineAudio::StopKeyed(uint32_t key, uint32_t handle) { AudioContext().RemoveSourcePoint(key, handle); }

// A keyed source's property is a handler of its script, given the value.
void CEffectEngineAudio::SetKeyedProperty(uint32_t key, uint64_t name, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    AudioContext().SendSourceEvent(key, static_cast<uint32_t>(name), static_cast<uint32_t>(name >> 32), bits);
}

}  // namespace EffectClient
