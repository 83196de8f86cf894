#pragma once
// The audio effect (EFFECT_DEF_TYPE_AUDIO): plays the sound a record names,
// in one of three modes: a one-shot on the host's own sound object (0), an
// audio script on an emitter that follows the host or the effect (1), or a
// positional play on an emitter the engine keys by the record (2). Game
// units become metres by division by 39.37.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/AgentView/AvCharSound.h"
#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

class CEffectDefTable;

constexpr float EFFECT_UNITS_PER_METRE = 39.37f;

enum : uint32_t {
    EFFECT_AUDIO_MODE_HOST = 0,
    EFFECT_AUDIO_MODE_SCRIPT = 1,
    EFFECT_AUDIO_MODE_KEYED = 2,
};

// The character's variables an attached script takes from its host's
// script, and the variable that gets how many sounds the host's plays.
inline constexpr Token64 EFFECT_AUDIO_HOST_VARIABLES[9] = {
    AgentView::AvSoundVar::BODY, AgentView::AvSoundVar::KIND,  AgentView::AvSoundVar::PROFESSION,
    AgentView::AvSoundVar::RACE, AgentView::AvSoundVar::SEX,   AgentView::AvSoundVar::OWNER,
    AgentView::AvSoundVar::ARMOR, AgentView::AvSoundVar::SIZE, AgentView::AvSoundVar::LEVEL,
};
inline constexpr Token64 EFFECT_AUDIO_HOST_SOUNDS{"hostsounds"};

struct EffectAudioProperty {
    uint64_t name;
    float value;
};

// The audio record.
struct EffectAudioData {
    uint64_t name = 0;              // parameter operations must match it
    float defaultDuration = 0.0f;   // seconds, 0: none
    const char16_t* fileScript = nullptr;
    TArray<EffectAudioProperty> properties;
    uint32_t mode = EFFECT_AUDIO_MODE_HOST;
    float radius = 0.0f;            // metres, 0: no limit
    uint32_t keyedValue = 0;        // handed to the engine in mode 2
};
// Its layout in the record's type data.
constexpr uint32_t EFFECT_AUDIO_NAME = 0;         // 2 u32, low first
constexpr uint32_t EFFECT_AUDIO_DURATION = 8;     // f32 seconds
constexpr uint32_t EFFECT_AUDIO_SCRIPT = 12;      // slot: text
constexpr uint32_t EFFECT_AUDIO_PROPERTIES = 16;  // slot: entries of 2 u32 name, f32 value
constexpr uint32_t EFFECT_AUDIO_PROPERTY_COUNT = 20;
constexpr uint32_t EFFECT_AUDIO_MODE = 24;
constexpr uint32_t EFFECT_AUDIO_RADIUS = 28;      // f32 metres
constexpr uint32_t EFFECT_AUDIO_VALUE = 32;
constexpr uint32_t EFFECT_AUDIO_BYTES = 36;
constexpr uint32_t EFFECT_AUDIO_PROPERTY_BYTES = 12;

// An emitter of the audio engine as effects use it.
class IEffectEmitter {
public:
    virtual void SetPosition(const Coord3f& gameUnits) = 0;
    virtual void Release() = 0;

protected:
    ~IEffectEmitter() = default;
};

// The audio engine's game-thread operations the effects call.
class IEffectAudio {
public:
    // A new emitter with the caller's reference; null when none can be made.
    virtual IEffectEmitter* CreateEmitter() { return nullptr; }
    // An instance of the script on the emitter (the caller's reference);
    // null at the engine's limit.
    virtual AgentView::IAvAudioScript* CreateScript(const char16_t* file, IEffectEmitter* emitter) {
        (void)file, (void)emitter;
        return nullptr;
    }
    // Moves a script instance to another emitter.
    virtual void AttachScript(AgentView::IAvAudioScript* script, IEffectEmitter* emitter) {
        (void)script, (void)emitter;
    }
    virtual void StopScript(AgentView::IAvAudioScript* script) { (void)script; }
    // The emitter a model's sounds play on, following the model (the
    // caller's reference); null when the model has none.
    virtual IEffectEmitter* GetModelEmitter(AgentView::IAvModel* model) {
        (void)model;
        return nullptr;
    }
    // The script the model plays (the caller's reference), or null.
    virtual AgentView::IAvAudioScript* GetModelSound(AgentView::IAvModel* model) {
        (void)model;
        return nullptr;
    }
    virtual uint32_t NextPlayHandle() { return ++m_handle; }
    // The listener in metres.
    virtual Coord3f GetListenerPosition() { return {0.0f, 0.0f, 0.0f}; }
    virtual void PlayKeyed(uint32_t key, uint32_t handle, const char16_t* file, const Coord3f& metres,
                           uint32_t value, float radius) {
        (void)key, (void)handle, (void)file, (void)metres, (void)value, (void)radius;
    }
    virtual void StopKeyed(uint32_t key, uint32_t handle) { (void)key, (void)handle; }
    virtual void SetKeyedProperty(uint32_t key, uint64_t name, float value) { (void)key, (void)name, (void)value; }

protected:
    ~IEffectAudio() = default;

private:
    uint32_t m_handle = 0;
};
void EffectSetAudio(IEffectAudio* audio);
IEffectAudio* EffectAudio();

class CEffectAudio final : public CEffect {
public:
    explicit CEffectAudio(const EffectCreate& create);
    ~CEffectAudio() override;

    float GetDuration() const { return m_duration; }
    uint32_t GetPlayHandle() const { return m_handle; }
    AgentView::IAvAudioScript* GetSound() const { return m_sound; }
    IEffectEmitter* GetEmitter() const { return m_emitter; }

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float, const Coord3f&) override { return true; }
    void OnStop() override { Release(); }
    void OnDestroy() override { Release(); }
    void OnSetTokenParam3(uint64_t name, uint64_t property, uint64_t, float value) override;
    void OnSetTokenParam2Float(uint64_t name, uint64_t a, uint64_t b, float value) override;
    void OnTransformChanged() override;
    bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) override;
    void OnDetach() override;

private:
    const EffectAudioData* Data() const { return m_def->Data<EffectAudioData>(); }
    void ModeStep();
    bool InRange();
    void ApplyProperties();
    void ReemitAtOwnPosition();
    void Release();
    Coord3f WorldMetres() const;

    uint32_t m_handle = 0;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    IEffectEmitter* m_emitter = nullptr;
    bool m_ownEmitter = false;
    AgentView::IAvAudioScript* m_sound = nullptr;
    bool m_released = false;
};

void EfxAudioRegister();

}  // namespace EffectClient
