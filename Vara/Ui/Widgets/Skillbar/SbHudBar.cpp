// The skill bar's place at the bottom of the game screen.

#include "Vara/Ui/Widgets/Skillbar/SbHudBar.h"

#include <algorithm>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/Skillbar/SbCombatStance.h"
#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbWeaponSwap.h"

namespace Ui {

// Builds the two halves of the skill bar with a swap and a stance button, keeps all four on the
// controlled character and lays them out around the panel's middle. Creation is all or nothing:
// without an initialized material cache no child is made, and the other methods take a missing
// weapons child as the sign to do nothing. Follow runs at the end of creation and again on every
// update message, so a change of character is found by polling. It must come after the children
// exist, since it sends them the character by message.
void CSbHudBar::OnCreate(void* createParam) {
    (void)createParam;
    // Before the interface runs (a scene of a program without a graphics
    // device) there is no art to draw the bar with: the panel stays empty.
    if (!MaterialCacheGet()->IsInitialized())
        return;
    for (uint32_t code : {SB_HUD_BAR_CHILD_WEAPONS, SB_HUD_BAR_CHILD_UTILITIES}) {
        const uint32_t style = code == SB_HUD_BAR_CHILD_WEAPONS ? SKILLBAR_ROOT_STYLE_WEAPONS
                                                                 : SKILLBAR_ROOT_STYLE_UTILITIES;
        const uint32_t root = FrameCreate(m_frameId, style | FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                          code, SkillbarRootProc, nullptr);
        FrameSetDepth(root, 4);
    }
    FrameSetDepth(FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, SB_HUD_BAR_CHILD_SWAP, SbWeaponSwapProc, nullptr),
                  9);
    FrameSetDepth(
        FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES, SB_HUD_BAR_CHILD_STANCE, SbCombatStanceProc, nullptr), 10);
    Follow();
}

void CSbHudBar::Follow() {
    if (!FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_WEAPONS))
        return;
    CharClient::CContext* context = CharClientContext();
    // No context counts as no character; when one was held before, the children are sent null and
    // so let go of it.
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    if (character == m_character)
        return;
    // Stored first, so the messages below go out once per change and not on every update.
    m_character = character;
    for (uint32_t code : {SB_HUD_BAR_CHILD_WEAPONS, SB_HUD_BAR_CHILD_UTILITIES})
        FrameSendMsg(FrameGetChild(m_frameId, code), SKILLBAR_ROOT_MSG_SET_CHARACTER, m_character, nullptr);
    FrameSendMsg(FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_SWAP), SB_WEAPON_SWAP_MSG_SET_CHARACTER, m_character,
                 nullptr);
    FrameSendMsg(FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_STANCE), SB_COMBAT_STANCE_MSG_SET_CHARACTER, m_character,
                 nullptr);
}

void CSbHudBar::OnMeasure(FrameMeasureRecord* record) {
    if (!FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_WEAPONS))
        return;
    const Coord2f limits{record->maxWidth, record->maxHeight};
    const Coord2f a = FrameMeasureOrZero(FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_WEAPONS), limits);
    // The halves stand side by side, so widths add up and the taller one sets the height. The two
    // buttons on the left add nothing to the size.
    const Coord2f b = FrameMeasureOrZero(FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_UTILITIES), limits);
    *record->nativeSize = Coord2f{a.x + SB_HUD_BAR_GAP + b.x, std::max(a.y, b.y) + SB_HUD_BAR_BOTTOM};
}

void CSbHudBar::OnArrange(FrameArrangeRecord* record) {
    if (!FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_WEAPONS))
        return;
    const Rect2f& R = record->content;
    // The margin added to the height in OnMeasure is taken off here at the y0 side.
    const float middle = (R.x0 + R.x1) / 2, y = R.y0 + SB_HUD_BAR_BOTTOM;
    const uint32_t weapons = FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_WEAPONS);
    const uint32_t utilities = FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_UTILITIES);
    const Coord2f limits{R.x1 - R.x0, R.y1 - R.y0};
    // Measured again against the rect actually given, which can differ from the limits seen in
    // OnMeasure.
    const Coord2f a = FrameMeasureOrZero(weapons, limits), b = FrameMeasureOrZero(utilities, limits);
    // The gap is centred on the middle, not the pair: with halves of unequal width the bar reaches
    // further out on the wider side.
    FrameSetPosSize(weapons, Coord2f{middle - SB_HUD_BAR_GAP / 2 - a.x, y}, a);
    FrameSetPosSize(utilities, Coord2f{middle + SB_HUD_BAR_GAP / 2, y}, b);
    // The buttons stand on the slots' line, left of the weapon half.
    const float left = middle - SB_HUD_BAR_GAP / 2 - a.x, by = y + 22 + (52 - SB_HUD_BAR_BUTTON) / 2;
    FrameSetPosSize(FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_SWAP), Coord2f{left - 6 - SB_HUD_BAR_BUTTON, by},
                    Coord2f{SB_HUD_BAR_BUTTON, SB_HUD_BAR_BUTTON});
    // Counting leftwards from the weapon half: 6 of space, the swap button, 6 more, then this one,
    // hence 12 and two button widths.
    FrameSetPosSize(FrameGetChild(m_frameId, SB_HUD_BAR_CHILD_STANCE), Coord2f{left - 12 - 2 * SB_HUD_BAR_BUTTON, by},
                    Coord2f{SB_HUD_BAR_BUTTON, SB_HUD_BAR_BUTTON});
}

void CSbHudBar::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    if (msgId == FRAME_MSG_UPDATE)
        Follow();
}

void SbHudBarProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSbHudBar>::Proc(hdr, in, out); }

}  // namespace Ui
