/*
 * Hosts the party button as a child frame and sizes itself around it. Creation leaves the button
 * out on maps of another mode, so measuring and arranging look it up again each time. An open
 * popup widens the measured size but is not positioned here.
 */
#include "Vara/Ui/Widgets/Hud/HudPartyHost.h"

#include <algorithm>

#include "Vara/Ui/Widgets/QuickLaunch/QlButtonParty.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

namespace {
constexpr uint32_t PARTY_BUTTON_STYLES = 0x30;
}  // namespace

void CHudPartyHost::OnCreate(void*) {
    if (MissionIsCurrentMapOtherMode())
        return;
    if (const uint32_t button =
            FrameCreate(m_frameId, PARTY_BUTTON_STYLES, HUD_PARTY_HOST_CHILD_BUTTON, QlButtonPartyProc, nullptr))
        FrameSetDepth(button, 0);
}

// The button and, while it is open, the popup to its right.
void CHudPartyHost::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t button = FrameGetChild(m_frameId, HUD_PARTY_HOST_CHILD_BUTTON);
    const Coord2f size = FrameGetNativeSizeOrZero(button);
    Coord2f popup{0, 0};
    if (const CQlButtonParty* party = QlButtonPartyGet(button))
        if (const uint32_t open = party->GetPopup())
            popup = FrameGetNativeSizeOrZero(open);
    *record->nativeSize = Coord2f{size.x + popup.x, std::max(size.y, popup.y)};
}

void CHudPartyHost::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t button = FrameGetChild(m_frameId, HUD_PARTY_HOST_CHILD_BUTTON)) {
        const Coord2f size = FrameGetNativeSizeOrZero(button);
        // The button sits at x 0 and ends exactly at the host's height: 300 high with a 40 high
        // button gives y 260.
        FrameSetPosSize(button, Coord2f{0, record->height - size.y}, size);
    }
}

void HudPartyHostProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHudPartyHost>::Proc(hdr, in, out); }

}  // namespace Ui
