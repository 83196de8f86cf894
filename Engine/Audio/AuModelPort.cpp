// The model's audio port over the audio engine's emitters and scripts (the
// game thread's side of both). A model emitter wraps an engine emitter and is
// the bone notify the engine asks for the model's bone positions; the model's
// scripts are the engine's root script instances, handed out as they are.

#include "Engine/Audio/AuModelPort.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Model/Model.h"

struct ModelAudioEmitter final : IAuBoneNotify {
    explicit ModelAudioEmitter(IModelAudioTransform* provider) : transform(provider) {}
    bool GetBonePosition(uint32_t a, uint32_t b, float out[3]) override {
        if (transform)
            return transform->GetBonePosition(a, b, out);
        out[0] = out[1] = out[2] = 0.0f;
        return false;
    }

    CRefCount refs{1};
    Audio::CEmitter* emitter = nullptr;  // referenced
    // The model's provider; cleared by the shut-down, which also ends the
    // engine's bone reports.
    IModelAudioTransform* transform;
};

namespace {

Audio::CScript* AuModelScript(ModelAudioScript* script) { return reinterpret_cast<Audio::CScript*>(script); }

class CAuModelPort final : public IModelAudioPort {
public:
    ModelAudioEmitter* EmitterCreate(bool muted, IModelAudioTransform* transform) override {
        // Only the audio thread drives and frees the emitters it lists: one
        // made while the engine is down would stay listed for good. The
        // model stays silent and asks again when it next plays.
        if (!AudioIsRunning())
            return nullptr;
        ModelAudioEmitter* model = MemNew<ModelAudioEmitter>(MemCategoryGetAudio(), transform);
        model->emitter = Audio::AudioCreateEmitter(model, !muted);
        return model;
    }
    void EmitterAddRef(ModelAudioEmitter* emitter) override { emitter->refs.AddRef(); }
    void EmitterRelease(ModelAudioEmitter* emitter) override {
        if (!emitter->refs.Release())
            return;
        if (emitter->transform)
            EmitterShutdown(emitter);
        emitter->emitter->Release();
        MemDelete(emitter);
    }
    void EmitterShutdown(ModelAudioEmitter* emitter) override {
        if (!emitter->transform)
            return;
        emitter->emitter->Detach();
        emitter->transform = nullptr;
    }
    void EmitterSetMuted(ModelAudioEmitter* emitter, bool muted) override { emitter->emitter->SetActive(!muted); }
    void EmitterSetImportant(ModelAudioEmitter* emitter, bool important) override {
        emitter->emitter->SetImportant(important);
    }
    // The engine keeps the axis as three opaque words.
    void EmitterSetOrientation(ModelAudioEmitter* emitter, const float axis[3]) override {
        uint32_t words[3];
        std::memcpy(words, axis, sizeof(words));
        emitter->emitter->SetVector(words);
    }
    void EmitterSetPosition(ModelAudioEmitter* emitter, const float position[3]) override {
        emitter->emitter->SetPosition(AuVec3{position[0], position[1], position[2]});
    }
    // Bit 0 (a muted model) also lets the script past the live-script limit,
    // as the engine's own start does; bit 1 skips its metasounds' range tests.
    ModelAudioScript* ScriptStart(ModelAudioEmitter* emitter, const char16_t* name, uint32_t flags) override {
        if (!(flags & 1) && Audio::CScript::GetLiveCount() >= Audio::SCRIPT_LIVE_LIMIT)
            return nullptr;
        Audio::CScript* script = Audio::CScript::Create();
        if (!script)
            return nullptr;
        script->InitFromFile(name, emitter->emitter, nullptr, (flags & 2) ? Audio::SCRIPT_INIT_NO_RANGE_TESTS : 0u);
        return reinterpret_cast<ModelAudioScript*>(script);
    }
    void ScriptAddRef(ModelAudioScript* script) override { AuModelScript(script)->AddRef(); }
    void ScriptRelease(ModelAudioScript* script) override { AuModelScript(script)->Release(); }
    void ScriptStop(ModelAudioScript* script) override { AuModelScript(script)->Stop(); }
    void ScriptSetScale(ModelAudioScript* script, float scale) override { AuModelScript(script)->SetScale(scale); }
    void ScriptPlay(ModelAudioScript* script) override { AuModelScript(script)->Play(); }
    bool ScriptIsReady(ModelAudioScript* script) override { return AuModelScript(script)->IsReady(); }
    // The engine posts each property as its own message, in order: an update
    // needs no bracket of its own.
    void ScriptBeginUpdate(ModelAudioScript*) override {}
    void ScriptEndUpdate(ModelAudioScript*) override {}
    // A parameter is an animation's window of local time: the script's number
    // property under the animation's token takes the window's end (the time
    // the animation has reached).
    void ScriptSetParam(ModelAudioScript* script, uint64_t key, float a, float, float) override {
        AuModelScript(script)->SetScriptPropertyNumber(Token64(key), a);
    }
};

CAuModelPort s_modelPort;

}  // namespace

IModelAudioPort* AuModelPortGet() { return &s_modelPort; }

Audio::CScript* AuModelPortScript(ModelAudioScript* script) { return AuModelScript(script); }

Audio::CEmitter* AuModelPortEmitter(ModelAudioEmitter* emitter) { return emitter ? emitter->emitter : nullptr; }

void AuModelPortInstall(bool install) { ModelSetAudioPort(install ? &s_modelPort : nullptr); }
