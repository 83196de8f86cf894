#pragma once
// The VIP skill tooltip (TtVipSkillProc): a title with, while the skill's
// timer is asked for, an icon and the time its cool-down has left at the
// right; under them the skill's text and a red note. Each line shows only
// when given. Made through the tooltip control with a TtVipSkillData record,
// which it reads at creation only:
//
//   TtVipSkillData data{skill, 1, title, text, nullptr};
//   CtlTooltipCreate(parent, code, CtlTooltipContent{0, TtVipSkillProc, &data});
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui {

struct TtVipSkillData {
    uint32_t skill = 0;
    uint32_t showTimer = 0;  // non-zero: the icon and the time left
    const char16_t* title = nullptr;  // coded texts, or null
    const char16_t* text = nullptr;
    const char16_t* note = nullptr;
};

enum TtVipSkillChild : uint32_t {
    TT_VIP_SKILL_CHILD_TITLE = 0,
    TT_VIP_SKILL_CHILD_ICON = 1,
    TT_VIP_SKILL_CHILD_TIMER = 2,
    TT_VIP_SKILL_CHILD_TEXT = 3,
    TT_VIP_SKILL_CHILD_NOTE = 4,
};
constexpr uint32_t TT_VIP_SKILL_ICON_FILE = 0x30538;
constexpr uint32_t TT_VIP_SKILL_NOTE_COLOR = 0xFFFF0000;
constexpr float TT_VIP_SKILL_GAP = 8;

// The cool-down seconds left of an account's VIP skill; null: the
// controlled player's account (0 without a player).
void TtVipSkillSetCooldownSource(uint32_t (*secondsLeft)(uint32_t skill));

void TtVipSkillProc(const FrameMsgHeader* hdr, void* in, void* out);

}  // namespace Ui
