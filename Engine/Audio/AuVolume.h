#pragma once
// Volume groups: the user-facing volume controls. Each group multiplies the
// volume of the sound categories that name it; every group also follows the
// master group. A control is a ramp in [0, 1] with a counted lifetime; a
// group's volume is the master's times the product of its controls.
//
// Groups are shared with the game thread under the volume lock; the audio
// thread recomputes them once per frame.

#include <atomic>
#include <cstdint>

#include "Core/Platform/Common/RefCount.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuUtil.h"
#include "Services/Token/Token.h"

struct VolumeGroup;

// The master group's name.
constexpr Token64 AU_VOLUME_MASTER{"master"};

class VolumeControl final : public IAuVolumeControl {
public:
    void AddRef() { m_refCount.AddRef(); }
    void Release() override;
    // level × scale, ramped at once.
    void SetValues(float level, float scale) override;
    float GetValue() const { return m_fade.current; }

private:
    friend struct VolumeAccess;
    friend struct MemAccess;
    VolumeControl() = default;
    ~VolumeControl() = default;
    CRefCount m_refCount{1};
    AuFade m_fade;
    VolumeGroup* m_group = nullptr;
};

void VolumeGroupsInitialize();
void VolumeGroupsShutdown();
// An empty name gives the master group; null when absent and not created.
VolumeGroup* VolumeGroupFind(bool create, Token64 name);
// A control of volume 1 with one reference, in the named group.
VolumeControl* VolumeControlCreate(Token64 groupName);
// Ramps to the value clamped to [0, 1] over seconds.
void VolumeControlSet(VolumeControl* control, float value, float seconds);
// Once per audio frame, by the frame time.
void VolumeGroupsUpdate();
// The group's volume; the master's for null. Any thread.
float VolumeGroupGetVolume(const VolumeGroup* group);
