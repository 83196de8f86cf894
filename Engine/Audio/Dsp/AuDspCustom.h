#pragma once
// The engine's own effect units, run by the device as custom units:
//   VOICE    (128) follows the activity level of what passes through it
//                  (parameter 0, 0 to 1) and leaves the audio unchanged;
//   ENV_ECHO (129) an echo whose delay may change without a click: two
//                  one-second lines cross-fade every 0.5 s and the line that
//                  fades in was re-synced to the current delay;
//   NOISE    (130) overwrites its output with white (mode 0), pink (1) or
//                  brown (2) noise; any other mode writes nothing.
//
// Parameters are set on the audio thread and read on the device's render
// thread, which never allocates: the echo lines are made when the unit is
// created, sized by the device's output format.

#include <atomic>
#include <cstdint>

#include "Engine/Audio/AuDevice.h"

constexpr unsigned AU_DSP_CUSTOM_PARAMS = 4;

class AuDsp : public IAuDspObject {
public:
    virtual ~AuDsp() = default;
    float GetParam(unsigned index) const { return m_params[index].load(std::memory_order_relaxed); }
    void SetParam(unsigned index, float value) { m_params[index].store(value, std::memory_order_relaxed); }
    virtual int GetType() const = 0;
    virtual unsigned GetParamCount() const = 0;
    // Back to the defaults.
    virtual void Reset() = 0;
    // The stream format, once known (before any Process).
    void SetFormat(unsigned sampleRate, unsigned channels);
    void OnCreate(AuDspUnit* unit) override;
    // The device lets go of the unit some time after Release (audio thread):
    // a unit's own object may go with it.
    void OnRelease(AuDspUnit* unit) override;
    void SetDestroyOnRelease(bool destroy) { m_destroyOnRelease = destroy; }

protected:
    virtual void OnFirstRead() {}
    std::atomic<float> m_params[AU_DSP_CUSTOM_PARAMS] = {};
    unsigned m_rate = 48000;
    unsigned m_channels = 2;
    bool m_firstRead = false;
    bool m_destroyOnRelease = false;
};

class AuDspVoice final : public AuDsp {
public:
    AuDspVoice() { Reset(); }
    int GetType() const override { return AU_DSP_VOICE; }
    unsigned GetParamCount() const override { return 1; }
    void Reset() override;
    void Process(const float* in, float* out, unsigned frames, int inChannels, int outChannels) override;

private:
    float m_level = 0.0f;
    float m_speed = 0.0f;
};

class AuDspEnvEcho final : public AuDsp {
public:
    enum Param : unsigned { DRY = 0, WET = 1, DELAY = 2, FEEDBACK = 3 };
    AuDspEnvEcho() { Reset(); }
    ~AuDspEnvEcho() override;
    int GetType() const override { return AU_DSP_ENV_ECHO; }
    unsigned GetParamCount() const override { return 4; }
    void Reset() override;
    void Process(const float* in, float* out, unsigned frames, int inChannels, int outChannels) override;

private:
    void OnFirstRead() override;
    void FreeLines();

    float* m_lineA = nullptr;
    float* m_lineB = nullptr;
    unsigned m_size = 0;
    unsigned m_cursor = 0;
    unsigned m_writeA = 0;
    unsigned m_writeB = 0;
    bool m_resyncA = true;
    bool m_resyncB = true;
    // The cross-fade: A's share moves between 0 and 1 over 0.5 s.
    float m_fade = 0.0f;
    float m_fadeTarget = 1.0f;
};

class AuDspNoise final : public AuDsp {
public:
    AuDspNoise() { Reset(); }
    int GetType() const override { return AU_DSP_NOISE; }
    unsigned GetParamCount() const override { return 1; }
    void Reset() override;
    void Process(const float* in, float* out, unsigned frames, int inChannels, int outChannels) override;
    float NextWhite();

private:
    uint32_t m_seed = 0;
    uint32_t m_counter = 1;
    float m_rows[5] = {};
    float m_pink = 0.0f;
    float m_brown = 0.0f;
};

// A new unit of kind 128 to 130; null for any other kind.
AuDsp* AuDspCustomCreate(int type);
void AuDspCustomDestroy(AuDsp* dsp);
