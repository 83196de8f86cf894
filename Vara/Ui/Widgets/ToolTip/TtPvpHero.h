#pragma once
// The PvP hero tooltip (TtPvpHeroProc): the hero's name over its status as
// the controlled player's hero collection tells it (unlocked, or locked and
// how to unlock it, a group member's note). Made through the tooltip
// control with a TtPvpHeroData record, read at creation only:
//
//   TtPvpHeroData data{heroRecord};
//   CtlTooltipCreate(parent, code, CtlTooltipContent{0, TtPvpHeroProc, &data});
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace Ui {

struct TtPvpHeroData {
    const void* pvpHeroDef = nullptr;  // the hero's content record
};

enum TtPvpHeroChild : uint32_t {
    TT_PVP_HERO_CHILD_NAME = 0,
    TT_PVP_HERO_CHILD_DESCRIPTION = 1,
};

void TtPvpHeroProc(const FrameMsgHeader* hdr, void* in, void* out);

}  // namespace Ui
