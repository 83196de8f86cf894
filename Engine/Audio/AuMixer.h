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

class CBuss {
public:
    explicit CBuss(const BussData* data);
    ~CBuss();
    CBuss(const CBuss&) = delete;
    CBuss& operator=(const CBuss&) = delete;

    // Creates the sub-mix named after the buss.
    void Initialize();
    // Routes into the output buss, or the device's master when null.
    void Connect(CBuss* output);
    // 0 seconds sets the volume at once.
    void SetVolumeTarget(float volume, float seconds);
    void Advance();
    void Release();
    AuChannelGroup* GetChannelGroup() const { return m_group; }
    const BussData* GetData() const { return m_data; }
    float GetVolume() const { return m_fader.current; }

private:
    const BussData* m_data;
    AuChannelGroup* m_group = nullptr;
    AuFade m_fader;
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
