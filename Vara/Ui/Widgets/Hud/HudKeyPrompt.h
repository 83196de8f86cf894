#pragma once
// Two small pieces of the combat HUD (HudRoot's children 14 and 15):
//   - the key prompt: "press <jump key>" over the world when the HUD's
//     character offers its prompt; a click answers it as the key would;
//   - the centre meter: a bar above the HUD that shows the character's meter
//     value, at full strength while the character is busy, dimmed while the
//     value is below full, gone when full.
// Both wipe in and out (0.4 s). The HUD root decides when they show.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

enum : uint32_t {
    HUD_CHILD_KEY_PROMPT = 14,
    HUD_CHILD_METER = 15,
    HUD_KEY_PROMPT_CHILD_TEXT = 0,
};
// The prompt asks for the jump key's action; its words take the key's name.
constexpr uint32_t HUD_KEY_PROMPT_ACTION = 9, HUD_KEY_PROMPT_TEXT = 618285;
constexpr uint32_t HUD_KEY_PROMPT_ART = 0x305BA, HUD_METER_BACK_ART = 0x8FF8D, HUD_METER_FILL_ART = 0x8FF8C;
constexpr float HUD_KEY_PROMPT_WIDTH = 243, HUD_KEY_PROMPT_HEIGHT = 71;
constexpr float HUD_METER_WIDTH = 512, HUD_METER_HEIGHT = 64;
// The dimmed meter's opacity.
constexpr float HUD_METER_DIMMED = 0.4f;

void HudKeyPromptProc(const FrameMsgHeader* hdr, void* in, void* out);
void HudMeterProc(const FrameMsgHeader* hdr, void* in, void* out);

// The text's opacity in a wipe: it fades in over the last 15 % of the
// wipe-in and out over the first 15 % of the wipe-out.
float HudPromptTextOpacity(uint32_t wipeState, float inTween, float outTween);

class CHudKeyPrompt final : public CtlInstanceBase, private IWipeTransitionNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // Wipes in with the key's name read afresh, and arms the click.
    void Show();
    // Disarms and wipes out.
    void Hide();
    bool IsArmed() const { return m_armed; }
    uint32_t GetWipeState() const { return m_wipe.GetWipeState(); }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnWipeStateChanged(uint32_t prevState) override;
    void OnWipeTweensChanged(float, float) override { TextOpacity(); }
    void TextOpacity();
    void Draw(const Rect2f& rect);

    CWipeTransition m_wipe;
    bool m_armed = false;
};

class CHudMeter final : public CtlInstanceBase, private IWipeTransitionNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // A new value of the character's meter, sampled now.
    void Sample(float value);
    void ShowFull();
    void ShowDimmed();
    void Hide();
    // The value drawn: the last sample carried on by the way the last two
    // samples went, by at most 0.02.
    float GetShown() const { return m_shown; }
    uint32_t GetWipeState() const { return m_wipe.GetWipeState(); }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnWipeStateChanged(uint32_t prevState) override;
    void OnWipeTweensChanged(float, float) override;
    void TweenTo(float target);
    void Extrapolate();
    void Draw(const Rect2f& rect);

    CWipeTransition m_wipe;
    // The meter's own clock (milliseconds of updates), the two last samples.
    double m_nowMs = 0;
    double m_previousMs = 0, m_lastMs = 0;
    float m_previous = 1, m_last = 1, m_shown = 1;
};

}  // namespace Ui
