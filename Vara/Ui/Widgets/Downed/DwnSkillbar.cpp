// The downed skills.

#include "Vara/Ui/Widgets/Downed/DwnSkillbar.h"

#include <algorithm>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/Downed/DwnEnv.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"

namespace Ui {

namespace {

// Below this opacity the bar counts as faded out; its fade back in.
constexpr float DWN_SKILLBAR_CLEAR = 0.01f, DWN_SKILLBAR_FADE_SECONDS = 0.5f;

}  // namespace

Rect2f DwnSkillbarSlotRect(uint32_t i, float w, float h) {
    // Squares are limited by the height or by a quarter of the width, whichever is less, and do
    // not go below 0.
    const float c = std::max(std::min(w / DWN_SKILLBAR_SLOTS, h), 0.0f);
    // The width left over is shared among the three gaps. A bar of 400 × 75 has squares of 75 and
    // gaps of 33.33, so they start at 0, 108.33, 216.67 and 325, and the last ends at 400. At 300
    // × 75 the gaps are 0. The division needs at least two slots.
    const float x = static_cast<float>(i) * ((w - DWN_SKILLBAR_SLOTS * c) / (DWN_SKILLBAR_SLOTS - 1) + c);
    return Rect2f{x, 0, x + c, c};
}

void CDwnSkillbar::OnCreate(void* createParam) {
    m_character = createParam ? *static_cast<const uint32_t*>(createParam) : 0;
    DwnCharacterFacts facts;
    // The facts are read only once Facts has returned true.
    const bool spirit = m_character && DwnEnv().Facts(m_character, &facts) && facts.professionState == 5;
    CharClient::CCharacter* character = DwnEnv().Character(m_character);
    for (uint32_t i = 0; i < DWN_SKILLBAR_SLOTS; ++i) {
        // The child code is the index i, by which OnArrange and the update find the slot again.
        const uint32_t slot = FrameCreate(m_frameId, spirit ? DWN_SKILLBAR_SLOT_STYLE_SPIRIT : DWN_SKILLBAR_SLOT_STYLE,
                                          i, SkillbarSlotProc, nullptr);
        // The four children stand for the bar's slots 5 to 8.
        uint32_t barSlot = DWN_SKILLBAR_FIRST_SLOT + i;
        FrameSendMsg(slot, SKILLBAR_SLOT_MSG_SET_SLOT, &barSlot, nullptr);
        if (character)
            FrameSendMsg(slot, SKILLBAR_SLOT_MSG_SET_CHARACTER, character, nullptr);
    }
}

void CDwnSkillbar::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{DWN_SKILLBAR_WIDTH, DWN_SKILLBAR_HEIGHT};
}

void CDwnSkillbar::OnArrange(FrameArrangeRecord* record) {
    for (uint32_t i = 0; i < DWN_SKILLBAR_SLOTS; ++i)
        if (const uint32_t slot = FrameGetChild(m_frameId, i)) {
            const Rect2f r = DwnSkillbarSlotRect(i, record->width, record->height);
            FrameSetPosSize(slot, Coord2f{r.x0, r.y0}, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
        }
}

void CDwnSkillbar::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)in, (void)out;
    // Starting from the present opacity avoids a jump when the bar is shown again halfway through
    // a fade.
    if (hdr->msgId == FRAME_MSG_EX)
        FrameTweenOpacity(m_frameId, FrameGetOpacity(m_frameId), 1.0f, DWN_SKILLBAR_FADE_SECONDS, 0);
}

void CDwnSkillbar::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    if (msgId != FRAME_MSG_UPDATE)
        return;
    // The slots are touched only when the opacity crosses the limit. m_slotsShown starts true, so
    // a bar already faded out at its first update hides them then.
    const bool shown = FrameGetOpacity(m_frameId) > DWN_SKILLBAR_CLEAR;
    if (shown == m_slotsShown)
        return;
    m_slotsShown = shown;
    for (uint32_t i = 0; i < DWN_SKILLBAR_SLOTS; ++i)
        if (const uint32_t slot = FrameGetChild(m_frameId, i))
            FrameShow(slot, shown);
}

void DwnSkillbarProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CDwnSkillbar>::Proc(hdr, in, out); }

}  // namespace Ui
