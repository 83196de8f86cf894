// The darkening over a button while a swap recharges.

#include "Vara/Ui/Widgets/Skillbar/SbSwapCooldown.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "Vara/Ui/Widgets/Skillbar/SbFormat.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"

namespace Ui {

// Darkens a button and counts down on it while one of three recharges runs. OnCreate fixes the
// kind; after that an update message runs Refresh, which invalidates the frame and sets the
// seconds text, and a content message runs Draw, which adds the sweep. Both ask GetState for fresh
// numbers, so no recharge state is kept between messages. GetState can return without writing (no
// character, no skill bar for weapons, no kennel for pets), so callers must preset the ready
// values, ratio 1 and 0 ms.
void CSwapCooldown::GetState(float* ratio, uint32_t* remainingMs) const {
    ASSERTMSG(ratio, "ratio");
    ASSERTMSG(remainingMs, "remainingMs");
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    if (!character)
        return;
    CharClient::CSkillbar* bar = character->GetSkillbar();
    switch (m_kind) {
    case SB_SWAP_COOLDOWN_WEAPONS:
        if (!bar)
            return;
        *remainingMs = bar->GetServerTimerRemaining();
        *ratio = bar->GetServerTimerProgress();
        break;
    case SB_SWAP_COOLDOWN_PET:
        if (CharClient::CKennel* kennel = character->GetKennel()) {
            *remainingMs = kennel->GetSwapCountdownRemaining();
            *ratio = kennel->GetSwapCountdownProgress();
        }
        break;
    // The seconds come from the scaled time, while the ratio takes remaining and total both
    // unscaled, so that its two parts share one scale. Without a bar or recharge info this case
    // writes the ready values itself.
    case SB_SWAP_COOLDOWN_SLOT_12: {
        SkillbarRechargeInfo info{};
        if (!bar || !bar->GetSlotRecharge(12, 0, &info)) {
            *remainingMs = 0;
            *ratio = 1;
            break;
        }
        *remainingMs = info.remainingScaledMs;
        *ratio = SbRatio(info.remainingUnscaledMs, info.totalUnscaledMs);
        break;
    }
    default:
        break;
    }
}

void CSwapCooldown::OnCreate(void* createParam) {
    const uint32_t* kind = FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET)
                               ? reinterpret_cast<const uint32_t*>(m_createValue)
                               : static_cast<const uint32_t*>(createParam);
    ASSERTMSG(kind, "msg.createParam");
    ASSERTMSG(!kind || *kind < SB_SWAP_COOLDOWN_KINDS, "m_type < SKILLBAR_SWAP_COOLDOWN_FRAME_TYPES");
    // A bad parameter also falls back to weapons here, so m_kind stays below
    // SB_SWAP_COOLDOWN_KINDS: null and 3 both give 0. The value is copied, so the caller's
    // variable is not needed afterwards.
    m_kind = kind && *kind < SB_SWAP_COOLDOWN_KINDS ? *kind : SB_SWAP_COOLDOWN_WEAPONS;
    const uint32_t text =
        FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, SB_SWAP_COOLDOWN_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetFont(text, 11);
    CtlTextSetDrawFlags(text, 16);
    FrameSetMouseInput(text, 0);
    FrameShow(text, false);
    // Neither the overlay nor its text takes the mouse, so that presses go to the button it lies
    // over.
    FrameSetMouseInput(m_frameId, 0);
}

void CSwapCooldown::OnDestroy() { CtlArtForget(m_frameId); }

void CSwapCooldown::Refresh() {
    FrameInvalidate(m_frameId);
    float ratio = 1;
    uint32_t remaining = 0;
    GetState(&ratio, &remaining);
    const uint32_t text = FrameGetChild(m_frameId, SB_SWAP_COOLDOWN_CHILD_TEXT);
    const bool shown = remaining != 0 && CtlUiIsFlagSet(SKILLBAR_SLOT_UI_FLAG_SECONDS);
    FrameShow(text, shown);
    if (shown) {
        // 2500 ms is handed on as 2.5. The text is measured anew each time because its width
        // changes with the digits; in a frame 64 wide, a text 20 wide starts at 22.
        CtlTextSetCodedText(text, SbFormatSeconds(static_cast<float>(remaining) / 1000).words);
        const Coord2f size = FrameGetSize(m_frameId);
        const Coord2f n = FrameMeasureOrZero(text, size);
        FrameSetPosSize(text, Coord2f{size.x / 2 - n.x / 2, size.y / 2 - n.y / 2}, n);
    }
}

void CSwapCooldown::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    CharClient::CContext* context = CharClientContext();
    if (!FrameIsShown(m_frameId) || !context || !context->GetControlledCharacter())
        return;
    float ratio = 1;
    uint32_t remaining = 0;
    GetState(&ratio, &remaining);
    // A total of 0 from the server reads as ready: nothing to darken.
    if (std::isnan(ratio) || ratio >= 1)
        return;
    Rect2f model;
    UiMathRectMapSize(&model, rect, Coord2f{128, 128}, Rect2f{16, 16, 112, 112});
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(model);
    params.materialDims = Coord2f{128, 128};
    params.SetColor(SB_SWAP_COOLDOWN_COLOR);
    // NaN had to be turned away above, as clamp would let it through. A ratio of 0.25 gives {1,
    // 0.25, 0, 0}, and the second value nears 1 as the recharge ends.
    params.SetInnerRect(Rect2f{1, std::clamp(ratio, 0.0f, 1.0f), 0, 0});
    const uint32_t files[2] = {SkillImageArt::SWEEP, SkillImageArt::SWEEP_ORDER};
    CtlArtAddQuad(m_frameId, &params, 10, files, 2);
}

void CSwapCooldown::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_UPDATE)
        Refresh();
    else if (msgId == FRAME_MSG_CONTENT)
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
}

void SbSwapCooldownProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSwapCooldown>::Proc(hdr, in, out);
}

}  // namespace Ui
