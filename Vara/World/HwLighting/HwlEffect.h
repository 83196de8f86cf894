#pragma once
// The effects of the hardware lighting: each frame the effect manager resets
// its frame light set to the machine's enumerated lights and lets every
// effect, from the last to the first, paint into it.

#include <cstdint>
#include <memory>
#include <vector>

#include "Services/HwLighting/HwlAlienFX.h"

namespace HwLighting {

constexpr unsigned HWL_EFFECTS = 19;  // slot 0 holds nothing

// Red, green, blue, brightness in 0-1.
struct HwlColorF {
    float r, g, b, a;
};

class HwlEffect {
public:
    virtual ~HwlEffect() = default;
    virtual void Start() {
        m_active = true;
        OnStart();
    }
    virtual void Stop() {
        OnStop();
        m_active = false;
    }
    void Toggle() { m_active ? Stop() : Start(); }
    bool IsActive() const { return m_active; }
    // Called once, with the set the manager paints each frame.
    virtual void Bind(HwlDeviceTable* frame) { m_frame = frame; }
    // Paints into the frame set; whether the effect lit anything.
    virtual bool Update(float seconds, HwlDeviceTable* frame) {
        (void)seconds, (void)frame;
        return false;
    }

protected:
    virtual void OnStart() {}
    virtual void OnStop() {}
    bool m_active = false;
    HwlDeviceTable* m_frame = nullptr;
};

class HwlPulseEffect final : public HwlEffect {
public:
    void Bind(HwlDeviceTable* frame) override;
    bool Update(float seconds, HwlDeviceTable* frame) override;

private:
    void OnStart() override { m_phase = 0.0f; }
    void OnStop() override;
    float m_phase = 0.0f;
    std::vector<HwlLight> m_bound;
};

class HwlFadeEffect final : public HwlEffect {
public:
    HwlFadeEffect(HwlColorF a, HwlColorF b, float duration, float autoStop = 0.0f)
        : m_a(a), m_b(b), m_duration(duration), m_autoStop(autoStop) {}
    void Start() override;
    void Stop() override;
    void Bind(HwlDeviceTable* frame) override;
    bool Update(float seconds, HwlDeviceTable* frame) override;
    int State() const { return m_state; }
    float FadeOutRemaining() const { return m_fadeOut; }

private:
    HwlColorF m_a, m_b;
    float m_duration;
    float m_autoStop;
    int m_state = 0;  // 0 idle, 1 running, 2 fading out
    float m_elapsed = 0.0f;
    float m_fadeOut = 0.0f;
};

class HwlFlashEffect final : public HwlEffect {
public:
    explicit HwlFlashEffect(std::vector<const char*> lights) : m_lights(std::move(lights)) {}
    bool Update(float seconds, HwlDeviceTable* frame) override;
    float Remaining() const { return m_remaining; }

private:
    void OnStart() override { m_remaining = 1.0f; }
    void OnStop() override;
    std::vector<const char*> m_lights;
    float m_remaining = 0.0f;
};

class HwlRandomEffect final : public HwlEffect {
public:
    bool Update(float seconds, HwlDeviceTable* frame) override;

private:
    void OnStart() override;
    HwlDeviceTable m_own{};
    float m_phase = 0.0f;
    uint32_t m_seed = 0x2545F491u;
};

class HwlFadeToBlackEffect final : public HwlEffect {
public:
    bool Update(float seconds, HwlDeviceTable* frame) override;

private:
    void OnStart() override { m_elapsed = 0.0f; }
    void OnStop() override;
    float m_elapsed = 0.0f;
};

// The three colours of the map's current lighting; false without the map's
// environment.
using HwlEnvironmentSource = bool (*)(HwlColorF colors[3]);
void HwlSetEnvironmentSource(HwlEnvironmentSource source);

class HwlEnvironmentEffect final : public HwlEffect {
public:
    bool Update(float seconds, HwlDeviceTable* frame) override;
};

class HwlConstantEffect final : public HwlEffect {
public:
    bool Update(float seconds, HwlDeviceTable* frame) override;
};

// The eighteen effects in their slots (slot 0 empty).
void HwlCreateEffects(std::unique_ptr<HwlEffect> effects[HWL_EFFECTS]);

}  // namespace HwLighting
