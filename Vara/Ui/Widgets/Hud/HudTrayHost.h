#pragma once
// The HUD's host of the quick-launch tray: a plain frame the gameplay scene
// makes beside the HUD root (its child 24). It makes the tray as its child
// 0, draws the tray's backdrop (360 x 40) along its top-left edge and
// places the tray over it; its size is the tray's.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace Ui {

constexpr uint32_t HUD_TRAY_HOST_CHILD_TRAY = 0;
constexpr float HUD_TRAY_BACKDROP_WIDTH = 360, HUD_TRAY_BACKDROP_HEIGHT = 40;

void HudTrayHostProc(const FrameMsgHeader* hdr, void* in, void* out);

class CHudTrayHost final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = HudTrayHostProc;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

}  // namespace Ui
