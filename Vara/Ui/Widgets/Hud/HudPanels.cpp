// The combat HUD's hosted panels.

#include "Vara/Ui/Widgets/Hud/HudPanels.h"

#include "Core/Basics/Assert.h"

namespace Ui {

namespace {

FrameProc s_panels[HUD_PANELS] = {};

}  // namespace

void HudPanelSet(HudPanel panel, FrameProc proc) {
    ASSERTMSG(panel < HUD_PANELS, "panel < HUD_PANELS");
    s_panels[panel] = proc;
}

FrameProc HudPanelGet(HudPanel panel) { return panel < HUD_PANELS ? s_panels[panel] : nullptr; }

}  // namespace Ui
