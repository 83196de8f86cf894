// The combat HUD's key prompt and centre meter.

#include "Vara/Ui/Widgets/Hud/HudKeyPrompt.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/Hud/HudRoot.h"
#include "Vara/Ui/UiConst.h"

namespace Ui {

namespace {

constexpr float WIPE_SECONDS = 0.4f;
// A literal line, and the parameter kinds of a literal and a coded string.
constexpr uint32_t TEXT_PLAIN_LINE = 49787, TEXT_PARAM_LITERAL = 7, TEXT_PARAM_CODED = 13;
// The prompt's art is 256 x 128; the prompt is the part {0, 29, 243, 100}.
constexpr Rect2f PROMPT_NATIVE{0, 29, 243, 100};
constexpr Coord2f PROMPT_ART{256, 128};
constexpr Coord2f METER_BACK_ART{256, 32}, METER_FILL_ART{256, 16};
// The fill strip within the meter's 512 x 64: x 123 to 379, 14 high at 28.
constexpr float FILL_X0 = 123, FILL_WIDTH = 256, FILL_Y = 28, FILL_HEIGHT = 14;
// A share of the full meter: 0.02 is about 5 of the strip's 256 units.
constexpr float METER_STEP_LIMIT = 0.02f;

// White with the opacity in the top byte: 0.5 gives 127.5, rounded to 128, so 0x80FFFFFF.
uint32_t Alpha(float a) { return static_cast<uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)) << 24 | 0xFFFFFF; }

// How far the art shows in the wipe: rises with the wipe-in, falls with the wipe-out.
float WipeShown(const CWipeTransition& wipe) { return wipe.InTween() * (1 - wipe.OutTween()); }

}  // namespace

// Both ramps are 0.15 wide and the smaller one counts: inTween 0.925 with outTween 0 gives
// min(0.5, 1) = 0.5, and inTween 1 with outTween 0.15 or more gives 0.
float HudPromptTextOpacity(uint32_t wipeState, float inTween, float outTween) {
    const float i = std::clamp((inTween - 0.85f) / 0.15f, 0.0f, 1.0f);
    const float u = std::clamp((0.15f - outTween) / 0.15f, 0.0f, 1.0f);
    switch (wipeState) {
    case WIPE_STATE_IN:
    case WIPE_STATE_OUT: return std::min(i, u);
    case WIPE_STATE_SHOWN: return 1;
    case WIPE_STATE_HIDDEN: return 0;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'm_wipeTransition.GetWipeState()'");
        return 0;
    }
}

// ---- the key prompt ----

void CHudKeyPrompt::OnCreate(void*) {
    m_wipe.Init(WIPE_SECONDS, WIPE_SECONDS, this);
    m_wipe.SetState(WIPE_STATE_HIDDEN);
    const uint32_t text = FrameCreate(m_frameId, 48, HUD_KEY_PROMPT_CHILD_TEXT, CtlDialogTextProc, nullptr);
    CtlTextSetFont(text, 0);
    CtlTextSetDrawFlags(text, 64);
    // The text did not exist when the state was set above, so its opacity is brought to the hidden
    // state's 0 here.
    TextOpacity();
}

void CHudKeyPrompt::OnDestroy() { CtlArtForget(m_frameId); }

void CHudKeyPrompt::Show() {
    const uint32_t text = FrameGetChild(m_frameId, HUD_KEY_PROMPT_CHILD_TEXT);
    char16_t key[64];
    UiActionKeyName(HUD_KEY_PROMPT_ACTION, key, 64);
    TArray<char16_t> keyWords;
    // The prompt's text takes a coded string, so the plain key name is first wrapped in a literal
    // line. keyWords has to live until the outer encode has read it.
    TextSetBufferStrWithParams(&keyWords, TEXT_PLAIN_LINE, {TextParam::Literal(TEXT_PARAM_LITERAL, TextLiteral{key})});
    if (text)
        CtlTextSetCodedText(
            text, TextEncodeStrWithParams(HUD_KEY_PROMPT_TEXT, {TextParam::Coded(TEXT_PARAM_CODED, TextCoded{keyWords.Data()})})
                      .words);
    m_wipe.SetState(WIPE_STATE_IN);
    FrameShow(m_frameId, true);
    FrameSetMouseInput(m_frameId, 0x101);
    m_armed = true;
    FrameInvalidate(m_frameId);
}

// The frame stays visible while it wipes out; OnWipeStateChanged hides it once the state is
// hidden. Disarming comes first, so a press during the wipe-out answers nothing.
void CHudKeyPrompt::Hide() {
    m_armed = false;
    FrameSetMouseInput(m_frameId, 0);
    m_wipe.SetState(WIPE_STATE_OUT);
}

void CHudKeyPrompt::TextOpacity() {
    const uint32_t text = FrameGetChild(m_frameId, HUD_KEY_PROMPT_CHILD_TEXT);
    ASSERTMSG(text != 0, "textFrameId != 0");
    if (text)
        FrameSetOpacity(text, HudPromptTextOpacity(m_wipe.GetWipeState(), m_wipe.InTween(), m_wipe.OutTween()));
}

void CHudKeyPrompt::OnWipeStateChanged(uint32_t) {
    TextOpacity();
    if (m_wipe.GetWipeState() == WIPE_STATE_HIDDEN)
        FrameShow(m_frameId, false);
    FrameInvalidate(m_frameId);
}

void CHudKeyPrompt::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{HUD_KEY_PROMPT_WIDTH, HUD_KEY_PROMPT_HEIGHT};
}

void CHudKeyPrompt::OnArrange(FrameArrangeRecord*) {
    const uint32_t text = FrameGetChild(m_frameId, HUD_KEY_PROMPT_CHILD_TEXT);
    const Coord2f size = FrameMeasureOrZero(text, Coord2f{194, 22});
    // Centres the text in the 22-high band that starts at y 29: a height of 16 gives (22 - 16) / 2
    // + 29 = 32.
    FrameSetPosSize(text, Coord2f{53, (22 - size.y) / 2 + 29}, size);
}

void CHudKeyPrompt::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    if (m_wipe.GetWipeState() == WIPE_STATE_HIDDEN)
        return;
    Rect2f model;
    // PROMPT_NATIVE is 243 by 100 - 29 = 71, the frame's native size. The model rectangle is for
    // the whole 256 x 128 art, since that is what gets drawn, not just this part.
    UiMathRectMapSize(&model, rect, PROMPT_ART, PROMPT_NATIVE);
    AgentStatus::AsDrawArtWhole(m_frameId, 0, model, Alpha(WipeShown(m_wipe)), HUD_KEY_PROMPT_ART, PROMPT_ART);
}

void CHudKeyPrompt::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_DOWN:
        // A click answers the prompt as the key would, once.
        if (static_cast<const FrameMouseRecord*>(in)->button == 0 && m_armed) {
            // Cleared before the action runs, so a second press cannot answer again until Show
            // arms the prompt. It is used up even when there is no character.
            m_armed = false;
            if (CharClient::CCharacter* character = HudGetCharacter())
                character->PromptAction(0);
        }
        break;
    // The press answers, but the wipe-out starts with the release.
    case FRAME_MSG_MOUSE_UP: Hide(); break;
    case FRAME_MSG_UPDATE:
        m_wipe.Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        TextOpacity();
        FrameInvalidate(m_frameId);
        break;
    default: break;
    }
}

void HudKeyPromptProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudKeyPrompt>::Proc(hdr, in, out); }

// ---- the centre meter ----

void CHudMeter::OnCreate(void*) {
    m_wipe.Init(WIPE_SECONDS, WIPE_SECONDS, this);
    m_wipe.SetState(WIPE_STATE_HIDDEN);
    FrameSetMouseInput(m_frameId, 0x101);
}

void CHudMeter::OnDestroy() { CtlArtForget(m_frameId); }

// Time comes from m_nowMs, which moves only with updates. Two samples between the same updates
// therefore get equal times, and Extrapolate then leaves the new sample as it is.
void CHudMeter::Sample(float value) {
    m_previousMs = m_lastMs;
    m_previous = m_last;
    m_lastMs = m_nowMs;
    m_last = m_shown = std::clamp(value, 0.0f, 1.0f);
    FrameInvalidate(m_frameId);
}

// Starts at the present opacity, so a change of target midway does not jump. The time follows the
// distance: 1 to 0.4 takes 0.6 * 0.4 = 0.24 s.
void CHudMeter::TweenTo(float target) {
    const float o = FrameGetOpacity(m_frameId);
    FrameTweenOpacity(m_frameId, o, target, std::fabs(target - o) * WIPE_SECONDS, 0);
}

// The wipe drives the art's alpha and the tween the frame's opacity, and the two work together.
// ShowDimmed differs only in the opacity it aims for.
void CHudMeter::ShowFull() {
    m_wipe.SetState(WIPE_STATE_IN);
    FrameShow(m_frameId, true);
    TweenTo(1);
}

void CHudMeter::ShowDimmed() {
    m_wipe.SetState(WIPE_STATE_IN);
    FrameShow(m_frameId, true);
    TweenTo(HUD_METER_DIMMED);
}

// The frame must stay shown until the wipe-out ends, so hiding it is left to OnWipeStateChanged.
void CHudMeter::Hide() {
    m_wipe.SetState(WIPE_STATE_OUT);
    TweenTo(0);
}

void CHudMeter::OnWipeStateChanged(uint32_t) {
    if (m_wipe.GetWipeState() == WIPE_STATE_HIDDEN)
        FrameShow(m_frameId, false);
    FrameInvalidate(m_frameId);
}

void CHudMeter::OnWipeTweensChanged(float, float) { FrameInvalidate(m_frameId); }

// Samples of 0.5 at 1000 ms and 0.4 at 1200 ms give -0.0005 per ms: 20 ms later 0.39 is shown, and
// from 40 ms on the limit holds it at 0.38 until the next sample.
void CHudMeter::Extrapolate() {
    const double d = m_lastMs - m_previousMs;
    // Without two samples at different times there is no rate, and the division below would be by
    // zero.
    if (!(d > 0))
        return;
    const double rate = (m_last - m_previous) / d;
    const float step = std::clamp(static_cast<float>(rate * (m_nowMs - m_lastMs)), -METER_STEP_LIMIT, METER_STEP_LIMIT);
    // Counted from the last sample and not from m_shown, so the steps of successive updates do not
    // add up past the limit.
    m_shown = std::clamp(m_last + step, 0.0f, 1.0f);
}

void CHudMeter::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{HUD_METER_WIDTH, HUD_METER_HEIGHT}; }

void CHudMeter::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    if (m_wipe.GetWipeState() == WIPE_STATE_HIDDEN)
        return;
    const uint32_t color = Alpha(WipeShown(m_wipe));
    AgentStatus::AsDrawArtWhole(m_frameId, 0, rect, color, HUD_METER_BACK_ART, METER_BACK_ART);
    // The fill shrinks towards its middle as the value falls.
    const float sx = (rect.x1 - rect.x0) / HUD_METER_WIDTH, sy = (rect.y1 - rect.y0) / HUD_METER_HEIGHT;
    // The part cut from each end: at 0.5 it is 64, so the fill runs from x 187 to 315 of 512. At 0
    // it is 128 and nothing is left to draw.
    const float c = FILL_WIDTH * (1 - m_shown) / 2;
    if (!(FILL_WIDTH - 2 * c > 0))
        return;
    const Rect2f model{rect.x0 + (FILL_X0 + c) * sx, rect.y0 + FILL_Y * sy, rect.x0 + (FILL_X0 + FILL_WIDTH - c) * sx,
                       rect.y0 + (FILL_Y + FILL_HEIGHT) * sy};
    // The texture loses the same share as the model, so the art is cropped and not squeezed: a cut
    // of 64 shows 0.25 to 0.75 of its width.
    const float cut = c / FILL_WIDTH;
    // Rows 1 to 15 of the 16 are used, 14 in all, which matches FILL_HEIGHT.
    const Rect2f texture{cut, 1 / METER_FILL_ART.y, 1 - cut, 15 / METER_FILL_ART.y};
    AgentStatus::AsDrawArt(m_frameId, 1, model, texture, color, HUD_METER_FILL_ART, METER_FILL_ART);
}

void CHudMeter::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        // The clock has to move before Extrapolate, which measures the time since the last sample
        // with it. Elapsed time comes in seconds and is kept in milliseconds.
        m_nowMs += static_cast<double>(dt) * 1000;
        m_wipe.Advance(dt);
        Extrapolate();
        FrameInvalidate(m_frameId);
        break;
    }
    default: break;
    }
}

void HudMeterProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudMeter>::Proc(hdr, in, out); }

}  // namespace Ui
