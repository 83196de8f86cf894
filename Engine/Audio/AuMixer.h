#pragma once
// The mixer: the busses of the audio settings and the mixer snapshots.
//
// Busses form a tree that ends in the master buss (output TOKEN64_INVALID);
// each owns a sub-mix of the device whose volume follows a fader. Snapshots
// are named sets of buss volumes and category levels. Any number may be
// requested at once; requests are ordered by snapshot priority (lower wins;
// equal priorities in request order) and exactly one snapshot applies: the
// head request's, or the settings' default without requests. A change blends
// over min(new blendInTime, old blendOutTime); the first one is immediate.
//
// Audio thread only; one mixer per process.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuSettingsData.h"
#include "Engine/Audio/AuUtil.h"

struct AuChannelGroup;
class AuMessagePort;

// A mixing stage: a device sub-mix with its own volume and an ordered chain
// of effects. The game side changes the chain by effect name through a
// command queue that the buss applies at the start of its next update.
class CBuss {
public:
    explicit CBuss(const BussData* data);
    ~CBuss();
    CBuss(const CBuss&) = delete;
    CBuss& operator=(const CBuss&) = delete;

    // Creates the sub-mix named after the buss and, when the engine allows
    // buss effects, its normaliser (flags bit 0) and compressor (bit 1).
    // Again after Release (a new device), the effects the buss had return
    // with their parameters, and the volume stays where it was.
    void Initialize();
    // Routes into the output buss, or the device's master when null.
    void Connect(CBuss* output);
    // 0 seconds sets the volume at once.
    void SetVolumeTarget(float volume, float seconds);
    // Once per audio frame: the queued commands, the fader, the effects.
    void Advance();
    // Releases the effects' units and the sub-mix (the device goes away);
    // the effects themselves are kept for the next Initialize.
    void Release();
    AuChannelGroup* GetChannelGroup() const { return m_group; }
    const BussData* GetData() const { return m_data; }
    float GetVolume() const { return m_fader.current; }

    // Commands (any thread); false, queuing nothing, for an unknown effect or
    // parameter name.
    // Sets every parameter of the effect, adding it (at once) when missing.
    bool SetDsp(const char16_t* dspName, const float* values, unsigned count, float seconds);
    bool RemoveDsp(const char16_t* dspName);
    bool SetDspParam(const char16_t* dspName, const char16_t* paramName, float value, float seconds);
    bool RemoveAllDsp();

    unsigned GetEffectCount() const { return m_effects.Count(); }
    int GetEffectType(unsigned index) const;
    float GetEffectParam(unsigned index, unsigned param) const;

private:
    struct Effect;
    bool Post(uint32_t kind, int type, int index, float seconds, const float* values, unsigned count);
    void ApplyCommands();
    Effect* FindEffect(int type);
    Effect* AddEffect(int type);
    void RemoveEffect(int type);
    void ClearEffects();
    void ReleaseUnit(Effect* effect);
    void AddOwnEffects();

    const BussData* m_data;
    AuChannelGroup* m_group = nullptr;
    AuFade m_fader;
    TArray<Effect*> m_effects;
    AuMessagePort* m_commands = nullptr;
    bool m_reportedBadCommand = false;
};

void MixerInitialize(const AudioSettingsData* settings);
void MixerShutdown();
void MixerUpdate();
void MixerInsertTracker(MixerSnapshotTracker* tracker);
void MixerRemoveTracker(MixerSnapshotTracker* tracker);
Token64 MixerGetCurrentSnapshot();
void MixerGetBussNames(TArray<Token64>* out);
AuChannelGroup* MixerGetBussChannelGroup(Token64 name);
CBuss* MixerFindBuss(Token64 name);
void MixerResetBusses();
void MixerReleaseBusses();
// The DSP preset manager's way to a buss: 0 when the buss, the effect type or
// the parameter is unknown, else 1 (the command is queued).
int MixerBussEnableDsp(Token64 buss, const char16_t* dspName, float seconds, const float* values, unsigned count);
int MixerBussDisableDsp(Token64 buss, const char16_t* dspName);
int MixerBussSetDspParam(Token64 buss, const char16_t* dspName, const char16_t* paramName, float value, float seconds);
