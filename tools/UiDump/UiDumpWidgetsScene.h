#pragma once
// The common widgets on one page (480 x 320 UI units), or each on a page of its own: pictures (a
// plain fill, the whole art, the same art cropped on its right),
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
    uint32_t listBackground = 0;
};

// One widget's page: each holds that widget alone, in the states and at the
// places it has on the whole page.
enum class UiWidgetsPage : uint32_t {
    All,
    SimpleImage,     // the fill, the whole art, the cropped art
    ItemDefImage,    // the empty slot and the marked one
    SlotHighlight,   // the green square and its highlight
    TaskRegionIcon,  // at 0, 50 and 100
    EntryHighlighter,
    StandardBorder,
    ScalableBorder,
    Attention,       // the steady burst
    ListBackground,  // a picture behind a list, revealed at once (its own page only)
};
inline constexpr UiWidgetsPage UI_WIDGETS_PAGES[] = {
    UiWidgetsPage::SimpleImage,      UiWidgetsPage::ItemDefImage,     UiWidgetsPage::SlotHighlight,
    UiWidgetsPage::TaskRegionIcon,   UiWidgetsPage::EntryHighlighter, UiWidgetsPage::StandardBorder,
    UiWidgetsPage::ScalableBorder,   UiWidgetsPage::Attention,        UiWidgetsPage::ListBackground,
};
// The widget's name as its page and golden carry it ("simple-image", ...).
const char* UiWidgetsPageName(UiWidgetsPage which);

// Makes the page under the root (every widget, or one); the listener hears
// the marked slot's clicks. Frames of widgets not on the page stay 0.
UiWidgetsScene UiWidgetsSceneBuild(Ui::IItemDefImageNotify* slotListener,
                                   UiWidgetsPage which = UiWidgetsPage::All);
void UiWidgetsSceneDestroy(UiWidgetsScene* scene);
