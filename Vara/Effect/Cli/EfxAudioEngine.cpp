#include "Vara/Effect/Cli/EfxAudioEngine.h"

#include <cstring>

#include "Core/Basics/String.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptLink.h"
#include "Vara/AgentView/AvModelPort.h"

namespace EffectClient {

namespace {

// A radius of 0 plays without a range limit; the keyed sources want one.
constexpr float NO_RANGE_LIMIT = 1.0e9f;

CEffectEngineAudio s_engineAudio;

class CEngineEmitter final : public IEffectEmitter {
public:
    explicit CEngineEmitter(Audio::CEmitter* emitter) : m_emitter(emitter) {}
    void SetPosition(const Coord3f& gameUnits) override {
        m_emitter->SetPosition(AuVec3{gameUnits.x, gameUnits.y, gameUnits.z});
    }
    void Release() override {
        m_emitter->Release();
        MemDelete(this);
    }
    Audio::CEmitter* Engine() const { return m_emitter; }

private:
    Audio::CEmitter* m_emitter;
};

Audio::CEmitter* EngineEmitterOf(IEffectEmitter* emitter) {
    return emitter ? static_cast<CEngineEmitter*>(emitter)->Engine() : nullptr;
}

// A script instance as the effects hold it: the engine's link with one
// reference, the effect's references counted here.
class CEngineScript final : public AgentView::IAvAudioScript {
public:
    explicit CEngineScript(IAuScript* link) : m_link(link) {}
    void AddRef() override { ++m_refs; }
    void Release() override {
        if (--m_refs)
            return;
        m_link->Release();
        MemDelete(this);
    }
    void SetFloat(uint64_t name, float value) override {
        if (Audio::CScript* script = Audio::AuScriptLinkGetScript(m_link))
            script->SetScriptPropertyNumber(Token64(name), value);
    }
    void SetToken(uint64_t name, uint64_t value) override {
        if (Audio::CScript* script = Audio::AuScriptLinkGetScript(m_link))
            script->SetScriptPropertyToken(Token64(name), Token64(value));
    }
    uint64_t GetToken(uint64_t name) override {
        Audio::CScript* script = Audio::AuScriptLinkGetScript(m_link);
        return script ? script->GetPropertyToken(Token64(name)).Bits() : 0;
    }
    void Trigger(uint64_t event) override {
        if (Audio::CScript* script = Audio::AuScriptLinkGetScript(m_link))
            script->PlayHandler(Token64(event));
    }
    IAuScript* Link() const { return m_link; }
    // The same script again on another emitter, the old instance stopped.
    void MoveTo(IAuScript* link) {
        m_link->Stop();
        m_link->Release();
        m_link = link;
    }

private:
    IAuScript* m_link;
    unsigned m_refs = 1;
};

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
    return script ? Audio::AuScriptLinkGetScript(static_cast<CEngineScript*>(script)->Link()) : nullptr;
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
    CEngineScript* sound = static_cast<CEngineScript*>(script);
    TString<char16_t> file(sound->Link()->GetFileName());
    if (file.IsEmpty())
        return;
    if (IAuScript* link = StartScript(file.Str(), emitter))
        sound->MoveTo(link);
}

void CEffectEngineAudio::StopScript(AgentView::IAvAudioScript* script) {
    static_cast<CEngineScript*>(script)->Link()->Stop();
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
