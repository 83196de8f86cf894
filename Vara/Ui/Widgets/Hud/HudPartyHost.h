#pragma once
// The HUD's party slot: the gameplay scene's child 33 holds the party
// button (its child 1) at the left edge of the screen, unless the map runs
// a game mode other than the default, activity and PvP ones.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t HUD_PARTY_HOST_CHILD_BUTTON = 1;

void HudPartyHostProc(const FrameMsgHeader* hdr, void* in, void* out);

class CHudPartyHost final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = HudPartyHostProc;
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

}  // namespace Ui
