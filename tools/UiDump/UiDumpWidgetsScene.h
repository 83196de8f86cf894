#pragma once
// The common widgets on one page (480 x 320 UI units): pictures (a
// plain fill, a whole piece of art, the same art cropped on its right),
// item slots (empty, a definition without an icon under the overlay
// border), a slot highlight round a picture, the task icon at 0, 50 and
// 100, the entry highlight, the standard and the nine-slice borders and a
// steady attention burst. vl2-ui-dump --widgets prints it; the interface's
// GL golden draws it.

#include <cstdint>

#include "Vara/Ui/Widgets/Common/ItemImage/ItemDefImage.h"

struct UiWidgetsScene {
    uint32_t page = 0;
    uint32_t fill = 0, picture = 0, cropped = 0;
    uint32_t emptySlot = 0, markedSlot = 0;
    uint32_t highlighted = 0, slotHighlight = 0;
    uint32_t taskIcons[3] = {};
    uint32_t entryHighlight = 0, standardBorder = 0, scalableBorder = 0;
    uint32_t burst = 0;
};

// Makes the page under the root; the listener hears the marked slot's clicks.
UiWidgetsScene UiWidgetsSceneBuild(Ui::IItemDefImageNotify* slotListener);
void UiWidgetsSceneDestroy(UiWidgetsScene* scene);
