#pragma once
// The cinematic element that sets the loudness of one audio volume group
// while it runs: a volume handle on the group from Start to Stop, its
// volume set from a property on every update.

#include "Engine/Cinema/CinContent.h"

constexpr uint32_t CIN_PROPERTY_VOLUME = 50;
constexpr uint32_t CIN_PROPERTY_VOLUME_GROUP = 69;

// A counted handle on an audio volume group.
class ICinVolumeHandle {
public:
    // volume 0..1, rampSeconds 0 for at once.
    virtual void SetVolume(float volume, float rampSeconds) = 0;
    virtual void Release() = 0;

protected:
    virtual ~ICinVolumeHandle() = default;
};

// The audio context's handle source: a handle with one reference for the
// caller, or null. The audio engine installs it at start-up.
using CinVolumeHandleSource = ICinVolumeHandle* (*)(uint64_t groupName);
void CinVolumeSetHandleSource(CinVolumeHandleSource source);

class CinVolume : public CinContent {
public:
    ~CinVolume() override;
    bool Start() override;
    void Stop() override;
    void Update(float time, float delta) override;

    bool HoldsHandle() const { return m_handle != nullptr; }

private:
    ICinVolumeHandle* m_handle = nullptr;
};
