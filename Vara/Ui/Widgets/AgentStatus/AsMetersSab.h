#pragma once
// The retro game mode's self meters: health as a row of up to six hearts
// (one heart is 20 health, halves shown), endurance as a flat bar. The
// mode HUD makes the hearts as its child 4 and the bar as its child 3 and
// hands both the shown character's agent (HUD_PANEL_MSG_BIND); they read
// the same values as the health orb and endurance arc.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui::AgentStatus {

enum : uint32_t {
    AS_SAB_HEART_CONTAINER = 198499,
    AS_SAB_HEART_FULL = 198500,
    AS_SAB_HEART_HALF = 198501,
    AS_SAB_HEART_MISSING = 198502,
    AS_SAB_BAR_FILL = 197754,
    AS_SAB_BAR_FRAME = 198537,
};
constexpr uint32_t AS_SAB_HEARTS = 6;
constexpr float AS_SAB_HEART_HEALTH = 20, AS_SAB_HEART_CELL = 48;
constexpr float AS_SAB_WIDTH = 288, AS_SAB_HEARTS_HEIGHT = 48, AS_SAB_BAR_HEIGHT = 16;
constexpr uint32_t AS_SAB_BAR_COLOR = 0xFFF0F000;

// What the hearts show of a health and its maximum: the containers, the
// full hearts and whether a half heart follows; the cells past the
// containers show missing hearts.
struct AsSabHearts {
    uint32_t containers = 0, full = 0;
    bool half = false;
};
AsSabHearts AsSabHeartsOf(float current, float maximum);

void AsMetersSabHealthProc(const FrameMsgHeader* hdr, void* in, void* out);
void AsMetersSabEnduranceProc(const FrameMsgHeader* hdr, void* in, void* out);

}  // namespace Ui::AgentStatus
