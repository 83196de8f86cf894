#pragma once
// The four downed skills of a downed character: skill-bar slots of the
// downed palette's keys in a row, made by the gameplay scene's downed
// manager with the character's agent id as the create parameter (0 or
// none: slots without a character). Faded out by the manager, the slots
// are hidden, so that the bar takes no clicks meant for what lies under
// it; shown again (FRAME_MSG_EX) it fades back in. Client context thread
// only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t DWN_SKILLBAR_SLOTS = 4;
// The skill-bar slot of each downed key.
constexpr uint32_t DWN_SKILLBAR_FIRST_SLOT = 5;
constexpr float DWN_SKILLBAR_WIDTH = 300, DWN_SKILLBAR_HEIGHT = 75;
// The slot styles: downed (or, in profession state 5, the spirit walk's),
// without anchors, arranged by the bar.
constexpr uint32_t DWN_SKILLBAR_SLOT_STYLE = 0x1210, DWN_SKILLBAR_SLOT_STYLE_SPIRIT = 0x1810;

// Slot i's rectangle in a bar of w × h: squares of min(w/4, h) on the
// bar's bottom, spread with equal gaps.
Rect2f DwnSkillbarSlotRect(uint32_t i, float w, float h);

void DwnSkillbarProc(const FrameMsgHeader* hdr, void* in, void* out);

class CDwnSkillbar final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = DwnSkillbarProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    uint32_t GetCharacter() const { return m_character; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_character = 0;
    bool m_slotsShown = true;
};

}  // namespace Ui
