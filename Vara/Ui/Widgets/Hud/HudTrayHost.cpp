// The HUD's host of the quick-launch tray.

#include "Vara/Ui/Widgets/Hud/HudTrayHost.h"

#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBang.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"

namespace Ui {

// Hosts the quick-launch tray as a single child: creation makes it, measuring takes its size, and
// arranging and drawing put it over a fixed-size backdrop.
void CHudTrayHost::OnCreate(void*) { FrameCreate(m_frameId, 48, HUD_TRAY_HOST_CHILD_TRAY, QlTrayProc, nullptr); }

void CHudTrayHost::OnDestroy() { CtlArtForget(m_frameId); }

// The host has no size of its own; with no tray child the record's size is left as it came.
void CHudTrayHost::OnMeasure(FrameMeasureRecord* record) {
    if (const uint32_t tray = FrameGetChild(m_frameId, HUD_TRAY_HOST_CHILD_TRAY))
        *record->nativeSize = FrameGetNativeSizeOrZero(tray);
}

void CHudTrayHost::OnArrange(FrameArrangeRecord* record) {
    // A local copy, since FrameSetMargins takes the area by non-const pointer.
    Rect2f rect = record->content;
    if (const uint32_t tray = FrameGetChild(m_frameId, HUD_TRAY_HOST_CHILD_TRAY))
        FrameSetMargins(tray, 0x94, &rect, nullptr);
}

void CHudTrayHost::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_CONTENT)
        return;
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    CtlArtBeginContent(m_frameId);
    const float height = r.y1 - r.y0;
    // y grows upward, so the backdrop hangs from the top edge: with y0 = 0 and y1 = 100 it covers
    // 60 to 100, whatever the tray's height.
    AgentStatus::AsDrawArtWhole(m_frameId, 0,
                                Rect2f{r.x0, r.y0 + height - HUD_TRAY_BACKDROP_HEIGHT, r.x0 + HUD_TRAY_BACKDROP_WIDTH,
                                       r.y0 + height},
                                0xFFFFFFFF, QL_ART_TRAY_BACKDROP,
                                Coord2f{HUD_TRAY_BACKDROP_WIDTH, HUD_TRAY_BACKDROP_HEIGHT});
}

void HudTrayHostProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudTrayHost>::Proc(hdr, in, out); }

}  // namespace Ui
