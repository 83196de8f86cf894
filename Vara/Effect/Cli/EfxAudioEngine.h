#pragma once
// The audio effects' sounds through the game's audio engine: own emitters
// are the engine's emitters (placed in game units), scripts are the
// engine's script instances, and keyed plays are points of the engine's
// multi-point sources (the record's emitter key is the source id, the play
// handle the point's key, the record's value the interpolation and its radius
// the radial limit). Game thread only; install it while the engine runs.

#include <cstdint>

#include "Vara/Effect/Cli/EfxAudio.h"

namespace Audio {
class CScript;
}

namespace EffectClient {

// What the game's sounds did, for the run's summary.
struct EffectAudioEngineCounts {
    uint32_t keyedPlays = 0;     // points given to a keyed source
    uint32_t scripts = 0;        // script instances started
    uint32_t emitters = 0;       // own emitters made
    uint32_t refused = 0;        // plays the engine refused
};

class CEffectEngineAudio final : public IEffectAudio {
public:
    IEffectEmitter* CreateEmitter() override;
    AgentView::IAvAudioScript* CreateScript(const char16_t* file, IEffectEmitter* emitter) override;
    void AttachScript(AgentView::IAvAudioScript* script, IEffectEmitter* emitter) override;
    void StopScript(AgentView::IAvAudioScript* script) override;
    IEffectEmitter* GetModelEmitter(AgentView::IAvModel* model) override;
    AgentView::IAvAudioScript* GetModelSound(AgentView::IAvModel* model) override;
    Coord3f GetListenerPosition() override;
    void PlayKeyed(uint32_t key, uint32_t handle, const char16_t* file, const Coord3f& metres, uint32_t value,
                   float radius) override;
    void StopKeyed(uint32_t key, uint32_t handle) override;
    void SetKeyedProperty(uint32_t key, uint64_t name, float value) override;

    const EffectAudioEngineCounts& GetCounts() const { return m_counts; }

private:
    EffectAudioEngineCounts m_counts;
};

// The engine's instance behind a script this adapter made (null once it
// has none); only for scripts of this adapter.
Audio::CScript* EffectEngineScriptOf(AgentView::IAvAudioScript* script);

// The one Vl2 installs (EffectSetAudio) while its sound runs.
CEffectEngineAudio* EffectEngineAudio();

}  // namespace EffectClient
