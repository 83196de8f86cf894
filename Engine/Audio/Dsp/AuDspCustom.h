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

#include "Engine/Audio/Dsp/AuDsp.h"

class AuDspVoice final : public AuDsp {
public:
    AuDspVoice() : AuDsp(AU_DSP_VOICE) { Reset(); }
    void Reset() override;

protected:
    void ProcessBlock(const float* in, float* out, unsigned frames, unsigned channels) override;

private:
    float m_level = 0.0f;
    float m_speed = 0.0f;
};

class AuDspEnvEcho final : public AuDsp {
public:
    enum Param : unsigned { DRY = 0, WET = 1, DELAY = 2, FEEDBACK = 3 };
    AuDspEnvEcho() : AuDsp(AU_DSP_ENV_ECHO) { Reset(); }
    ~AuDspEnvEcho() override;
    void Reset() override;

protected:
    void ProcessBlock(const float* in, float* out, unsigned frames, unsigned channels) override;

private:
    void AfterInit() override;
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
    AuDspNoise() : AuDsp(AU_DSP_NOISE) { Reset(); }
    void Reset() override;
    float NextWhite();

protected:
    void ProcessBlock(const float* in, float* out, unsigned frames, unsigned channels) override;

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
