#pragma once
// The panels the combat HUD hosts but other parts of the interface build:
// each slot holds the frame procedure the HUD root creates at that child
// code (an empty slot leaves the child out), set by the program at start-up
// once the panel exists. The HUD hands each hosted panel its character
// through HUD_PANEL_MSG_BIND: the character's agent id for the bars, the
// character itself for the pet panel; the buff bar also hears the hint
// context's buff hints.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui {

enum HudPanel : uint32_t {
    HUD_PANEL_PROFESSION_BAR,      // child 5
    HUD_PANEL_BREAK_BAR,           // child 8, shown while the combatant has a break bar
    HUD_PANEL_BROKEN_EQUIPMENT,    // child 9
    HUD_PANEL_RANGER_PET,          // child 13, a profession-4 character's only
    HUD_PANEL_BUFF_BAR,            // child 16
    // The mode HUD's own: its status meters (children 3 and 4) and lives
    // displays (children 8 and 9).
    HUD_PANEL_MODE_ENDURANCE,      // child 3
    HUD_PANEL_MODE_HEALTH,         // child 4
    HUD_PANEL_MODE_LIVES,          // child 8
    HUD_PANEL_MODE_ORBS,           // child 9
    HUD_PANELS,
};

enum : uint32_t {
    // in: const uint32_t* agent id (0: none); the pet panel's in is the
    // CharClient::CCharacter* (null: none).
    HUD_PANEL_MSG_BIND = 0x48550001,
    // in: the hint context's buff hint record.
    HUD_PANEL_MSG_BUFF_HINT = 0x48550002,
};

// A hosted bar's message hook: true for HUD_PANEL_MSG_BIND, with the agent
// id it carries (0 when it carries none) in *agent.
inline bool HudPanelBindAgent(const FrameMsgHeader* hdr, const void* in, uint32_t* agent) {
    if (hdr->msgId != HUD_PANEL_MSG_BIND)
        return false;
    *agent = in ? *static_cast<const uint32_t*>(in) : 0;
    return true;
}

// Null clears the slot.
void HudPanelSet(HudPanel panel, FrameProc proc);
FrameProc HudPanelGet(HudPanel panel);

}  // namespace Ui
