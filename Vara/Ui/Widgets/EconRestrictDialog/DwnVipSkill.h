#pragma once
// The VIP skill badge on the downed HUD: while the controlled character is
// downed or defeated, a button that uses the account's VIP skill 5 (the
// account manager sends request 22 {5}), grey while it cannot be used, with
// a cool-down clock and, under the pointer, the skill's tooltip. The
// gameplay scene's downed manager makes it at its child 6. Client context
// thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DWN_VIP_SKILL = 5;
enum DwnVipSkillChild : uint32_t {
    DWN_VIP_SKILL_CHILD_BADGE = 0,
    DWN_VIP_SKILL_CHILD_HOVER = 1,
    DWN_VIP_SKILL_CHILD_PRESSED = 2,
    DWN_VIP_SKILL_CHILD_CLOCK_FRAME = 3,
    DWN_VIP_SKILL_CHILD_CLOCK = 4,
    DWN_VIP_SKILL_CHILD_TOOLTIP = 5,
};
constexpr uint32_t DWN_VIP_SKILL_TEXT_TITLE = 288089, DWN_VIP_SKILL_TEXT_DEFEATED = 288110,
                   DWN_VIP_SKILL_TEXT_DOWNED = 288114;
constexpr uint32_t DWN_VIP_SKILL_ART_BADGE = 0x5539C, DWN_VIP_SKILL_ART_HOVER = 0x30715,
                   DWN_VIP_SKILL_ART_PRESSED = 0x3071B, DWN_VIP_SKILL_ART_CLOCK = 0x67048;
constexpr uint32_t DWN_VIP_SKILL_USABLE_COLOR = 0xFFFFFFFF, DWN_VIP_SKILL_GREY_COLOR = 0x80404040;
constexpr float DWN_VIP_SKILL_SIZE = 78;

// What the badge reads and does; the defaults use the controlled player.
struct DwnVipSkillSources {
    bool (*hasPlayer)() = nullptr;
    uint32_t (*cooldownSeconds)() = nullptr;
    // The controlled character's life: 0 alive, 1 defeated, 2 downed; 3 none.
    uint32_t (*characterState)() = nullptr;
    bool (*use)() = nullptr;
};
void DwnVipSkillSetSources(const DwnVipSkillSources& sources);

void DwnVipSkillProc(const FrameMsgHeader* hdr, void* in, void* out);
bool DwnVipSkillIsUsable();
// The badge's colour and what it shows (for its owner and tests).
uint32_t DwnVipSkillBadgeColor(uint32_t frameId);
// Tells the badge that the player's cool-downs changed.
void DwnVipSkillUpdate(uint32_t frameId);
