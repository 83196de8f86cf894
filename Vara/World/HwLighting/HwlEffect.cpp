/*
 * Holds the paint routines that write colours into a table of devices and lights, and the list
 * that gives each effect its slot. Pulse, random, fade to black, environment and constant replace
 * the colours they find, while fade and flash blend with them, so their result depends on what was
 * painted earlier in the frame. Bind comes first, since it stores the table that stopping blackens
 * and that the random effect copies. Update then advances an effect by the elapsed seconds and
 * reports whether it painted.
 */
#include "Vara/World/HwLighting/HwlEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace HwLighting {

namespace {

constexpr float PI = 3.14159265358979f;

HwlEnvironmentSource s_environment = nullptr;

// Clamps first, then cuts off the fraction: 0.5 gives 127, and anything from 1 up gives 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }
// HwlColor is laid out blue, green, red, brightness, the reverse of HwlColorF for the colours. A
// literal {0, 0, 255, 255} in this file is therefore full red.
HwlColor ToBytes(const HwlColorF& c) { return {Byte(c.b), Byte(c.g), Byte(c.r), Byte(c.a)}; }
HwlColorF ToFloat(const HwlColor& c) { return {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.brightness / 255.0f}; }
// Linear blend in which s = 0 gives a and s = 1 gives b. Brightness is blended like the colours,
// not used as opacity.
HwlColorF Mix(const HwlColorF& a, const HwlColorF& b, float s) {
    return {a.r * (1 - s) + b.r * s, a.g * (1 - s) + b.g * s, a.b * (1 - s) + b.b * s, a.a * (1 - s) + b.a * s};
}

template <class F>
void ForEachLight(HwlDeviceTable* set, F&& f) {
    // The counts in the table are capped by the array sizes, so a larger reported count cannot run
    // past the arrays.
    for (uint32_t d = 0; d < set->deviceCount && d < HWL_DEVICES_MAX; ++d)
        for (uint32_t l = 0; l < set->devices[d].lightCount && l < HWL_LIGHTS_MAX; ++l)
            f(set->devices[d].lights[l]);
}

void Blacken(HwlLight& light) { light.color = {0, 0, 0, 0}; }

}  // namespace

void HwlSetEnvironmentSource(HwlEnvironmentSource source) { s_environment = source; }

void HwlPulseEffect::Bind(HwlDeviceTable* frame) {
    HwlEffect::Bind(frame);
    m_bound.clear();
    const char* names[3][2] = {{"Left Speaker", "Left Tron"}, {"Right Speaker", "Right Tron"}, {"Logo", nullptr}};
    for (auto& pair : names) {
        HwlLight light{};
        // The second name is tried only when the first is not found, so a pair yields at most one
        // light. The table must already list the machine's lights at this point, or nothing is
        // bound.
        if (HwlFindLight(*frame, nullptr, pair[0], &light) || (pair[1] && HwlFindLight(*frame, nullptr, pair[1], &light)))
            m_bound.push_back(light);
    }
}

bool HwlPulseEffect::Update(float seconds, HwlDeviceTable* frame) {
    if (!m_active)
        return false;
    // The phase is in seconds, so the colour goes from white to red in about 1.57 s and back in
    // the same time. At s = 0.5 green and blue are 127. The phase moves on after use, which makes
    // the first frame pure white.
    const float s = std::fabs(std::sin(m_phase));
    m_phase += seconds;
    const HwlColor c = ToBytes(Mix({1, 1, 1, 1}, {1, 0, 0, 1}, s));
    ForEachLight(frame, [&](HwlLight& light) { light.color = c; });
    // The bound lights stay solid red on top of the pulse. Their stored indices are checked
    // against the current table before use.
    for (const HwlLight& bound : m_bound)
        if (bound.device < frame->deviceCount && bound.light < frame->devices[bound.device].lightCount)
            frame->devices[bound.device].lights[bound.light].color = {0, 0, 255, 255};
    return true;
}

void HwlPulseEffect::OnStop() {
    if (m_frame)
        ForEachLight(m_frame, Blacken);
}

void HwlFadeEffect::Bind(HwlDeviceTable* frame) {
    HwlEffect::Bind(frame);
    // The keyboard's four zones are looked up as the lighting library
    // names them; nothing paints them apart.
    for (const char* zone : {"Keyboard Left", "Keyboard Middle Left", "Keyboard Middle Right", "Keyboard Right"}) {
        HwlLight light{};
        HwlFindLight(*frame, nullptr, zone, &light);
    }
}

// Starting again during a fade-out returns to full strength at the beginning of the colour swing.
void HwlFadeEffect::Start() {
    m_active = true;
    m_state = 1;
    m_elapsed = 0.0f;
}

// A running effect stays active and fades for one more second; Update clears the flag at the end.
// A second Stop during the fade-out does nothing, so repeated calls cannot prolong it.
void HwlFadeEffect::Stop() {
    if (m_state == 1) {
        m_state = 2;
        m_fadeOut = 1.0f;
    } else if (m_state == 0) {
        m_active = false;
    }
}

bool HwlFadeEffect::Update(float seconds, HwlDeviceTable* frame) {
    if (!m_active)
        return false;
    m_elapsed += seconds;
    if (m_state == 2) {
        m_fadeOut -= seconds;
        // With steps of 0.25 s the fade-out paints at 0.75, 0.5 and 0.25, then ends on the fourth
        // update without painting.
        if (m_fadeOut <= 0.0f) {
            m_state = 0;
            m_active = false;
            return false;
        }
    }
    const float strength = m_state == 1 ? 1.0f : m_fadeOut;
    // Swings from m_a to m_b and back once per m_duration. With 0.5 s, m_b is reached at 0.25 s
    // and m_a again at 0.5 s. m_elapsed keeps running during the fade-out, so the swing goes on
    // while it weakens.
    const HwlColorF c = Mix(m_a, m_b, std::fabs(std::sin(m_elapsed / m_duration * PI)));
    ForEachLight(frame, [&](HwlLight& light) { light.color = ToBytes(Mix(ToFloat(light.color), c, strength)); });
    // Zero means the effect runs until someone stops it. The test stays true during the fade-out,
    // where Stop has no effect.
    if (m_autoStop > 0.0f && m_elapsed >= m_autoStop)
        Stop();
    return true;
}

bool HwlFlashEffect::Update(float seconds, HwlDeviceTable* frame) {
    if (!m_active)
        return false;
    m_remaining -= seconds;
    // Stop runs OnStop, so the named lights are blackened in the bound table during this same
    // update.
    if (m_remaining <= 0.0f) {
        Stop();
        return false;
    }
    // Over the one second f rises from 0 to about 0.71, so the red's opacity falls from 1 to about
    // 0.29 and then cuts off.
    const float f = std::sin((1.0f - m_remaining / 1.0f) * PI / 4.0f);
    const HwlColorF c = Mix({1, 0, 0, 1}, {1, 0, 0, 0}, f);
    // Lays the red over the light with brightness as opacity. Halfway through, the opacity is
    // about 0.62; over full white that leaves red at 1 and green and blue at about 0.38.
    auto over = [&](HwlLight& light) {
        const HwlColorF l = ToFloat(light.color);
        const float alpha = (1 - c.a) * l.a + c.a;
        HwlColorF out{0, 0, 0, alpha};
        if (alpha != 0.0f) {
            out.r = (l.r * l.a * (1 - c.a) + c.r * c.a) / alpha;
            out.g = (l.g * l.a * (1 - c.a) + c.g * c.a) / alpha;
            out.b = (l.b * l.a * (1 - c.a) + c.b * c.a) / alpha;
        }
        light.color = ToBytes(out);
    };
    bool any = false;
    ForEachLight(frame, [&](HwlLight& light) {
        for (const char* name : m_lights)
            if (!std::strcmp(light.description, name)) {
                over(light);
                any = true;
                break;
            }
    });
    // A machine with none of the named lights flashes all of its lights instead.
    if (!any)
        ForEachLight(frame, over);
    return true;
}

void HwlFlashEffect::OnStop() {
    if (!m_frame)
        return;
    ForEachLight(m_frame, [&](HwlLight& light) {
        for (const char* name : m_lights)
            if (!std::strcmp(light.description, name))
                Blacken(light);
    });
}

void HwlRandomEffect::OnStart() {
    m_phase = 0.0f;
    // Copying the bound table gives m_own the device and light counts. The seed is not reset, so
    // each start continues the sequence.
    if (m_frame)
        m_own = *m_frame;
}

bool HwlRandomEffect::Update(float seconds, HwlDeviceTable* frame) {
    if (!m_active)
        return false;
    // New colours come when the phase crosses a quarter second: going from 0.2 to 0.3 crosses 0.25
    // and redraws, 0.3 to 0.4 does not. In between, the stored table is shown again, replacing
    // whatever was in the frame.
    if (std::floor(m_phase * 4.0f) != std::floor((m_phase + seconds) * 4.0f))
        ForEachLight(&m_own, [&](HwlLight& light) {
            // A linear congruential step that relies on unsigned wraparound. The lowest byte is
            // left out because the low bits of such a generator repeat quickly.
            m_seed = m_seed * 1664525u + 1013904223u;
            light.color = {static_cast<uint8_t>(m_seed >> 8), static_cast<uint8_t>(m_seed >> 16),
                           static_cast<uint8_t>(m_seed >> 24), 255};
        });
    m_phase += seconds;
    *frame = m_own;
    return true;
}

bool HwlFadeToBlackEffect::Update(float seconds, HwlDeviceTable* frame) {
    if (!m_active)
        return false;
    // The cap holds brightness at 0 after two seconds; at one second it is 127. The effect goes on
    // painting dark lights until it is stopped.
    m_elapsed = std::min(m_elapsed + seconds, 2.0f);
    const uint8_t brightness = Byte(1.0f - m_elapsed * 0.5f);
    ForEachLight(frame, [&](HwlLight& light) { light.color = {0, 0, 255, brightness}; });
    return true;
}

void HwlFadeToBlackEffect::OnStop() {
    if (m_frame)
        ForEachLight(m_frame, Blacken);
}

bool HwlEnvironmentEffect::Update(float, HwlDeviceTable* frame) {
    HwlColorF c[3];
    if (!s_environment || !s_environment(c))
        return false;
    // A weighted mean with weights 0.5, 0 and 1, divided by their sum. Reds of 0.3 and 0.6 in the
    // first and third colours give 0.5.
    float rgb[3] = {(c[0].r * 0.5f + c[1].r * 0.0f + c[2].r * 1.0f) / 1.5f,
                    (c[0].g * 0.5f + c[1].g * 0.0f + c[2].g * 1.0f) / 1.5f,
                    (c[0].b * 0.5f + c[1].b * 0.0f + c[2].b * 1.0f) / 1.5f};
    // Colours above 1 are scaled down together, which keeps their hue: (2, 1, 0.5) becomes (1,
    // 0.5, 0.25). The floor of 1 leaves darker colours as they are.
    const float largest = std::max({1.0f, rgb[0], rgb[1], rgb[2]});
    const HwlColor color{Byte(rgb[2] / largest), Byte(rgb[1] / largest), Byte(rgb[0] / largest), 255};
    ForEachLight(frame, [&](HwlLight& light) { light.color = color; });
    return true;
}

bool HwlConstantEffect::Update(float, HwlDeviceTable* frame) {
    // Paints without looking at m_active. From the last slot it runs first in a frame, so it is
    // the white base for the blending effects.
    ForEachLight(frame, [](HwlLight& light) { light.color = {255, 255, 255, 255}; });
    return true;
}

// The slot number is also the layer: the manager paints from the highest down, so a lower slot
// covers a higher one. Among the fades only slots 2 and 15 are given a stop time and end by
// themselves.
void HwlCreateEffects(std::unique_ptr<HwlEffect> effects[HWL_EFFECTS]) {
    effects[0].reset();
    effects[1] = std::make_unique<HwlPulseEffect>();
    effects[2] = std::make_unique<HwlFadeEffect>(HwlColorF{1, 1, 1, 0.5f}, HwlColorF{1, 1, 0, 0.5f}, 0.5f, 1.0f);
    effects[3] = std::make_unique<HwlFadeToBlackEffect>();
    effects[4] = std::make_unique<HwlFlashEffect>(std::vector<const char*>{"Keyboard Left"});
    effects[5] = std::make_unique<HwlFlashEffect>(std::vector<const char*>{"Keyboard Middle Right"});
    effects[6] = std::make_unique<HwlFlashEffect>(std::vector<const char*>{"Keyboard Middle Left"});
    effects[7] = std::make_unique<HwlFlashEffect>(std::vector<const char*>{"Touchpad"});
    effects[8] = std::make_unique<HwlFlashEffect>(
        std::vector<const char*>{"Keyboard Left", "Keyboard Middle Left", "Keyboard Middle Right"});
    effects[9] = std::make_unique<HwlFadeEffect>(HwlColorF{1, 1, 1, 1}, HwlColorF{1, 0.8824f, 0.7843f, 0.2f}, 0.8f);
    effects[10] = std::make_unique<HwlFadeEffect>(HwlColorF{1, 0, 0, 1}, HwlColorF{1, 0.4157f, 0, 1}, 0.5f);
    // Same colours as slot 10 at half the speed.
    effects[11] = std::make_unique<HwlFadeEffect>(HwlColorF{1, 0, 0, 1}, HwlColorF{1, 0.4157f, 0, 1}, 1.0f);
    // The base class paints nothing, so slot 12 can be started and stopped without showing.
    effects[12] = std::make_unique<HwlEffect>();
    effects[13] = std::make_unique<HwlFadeEffect>(HwlColorF{1, 0.2824f, 0, 1}, HwlColorF{1, 0.6275f, 0, 0.6f}, 1.3f);
    effects[14] = std::make_unique<HwlRandomEffect>();
    effects[15] = std::make_unique<HwlFadeEffect>(HwlColorF{0, 0, 0, 0}, HwlColorF{0, 1, 1, 1}, 0.5f, 0.5f);
    effects[16] = std::make_unique<HwlFadeEffect>(HwlColorF{0.0392f, 0.0392f, 0.1961f, 1},
                                                  HwlColorF{0.502f, 0.502f, 0.7843f, 1}, 4.0f);
    effects[17] = std::make_unique<HwlEnvironmentEffect>();
    effects[18] = std::make_unique<HwlConstantEffect>();
}

}  // namespace HwLighting
