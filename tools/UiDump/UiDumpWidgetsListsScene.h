#pragma once
// The lists page of the common widgets (480 x 320 UI units), or a page for
// each of its widgets: a selectable
// text list of three places with the first selected; a spotlight on the
// list that dims it but for the selected entry, and an attention arrow
// pointing at that entry; under the list a queue of notices with room for
// three at a time, each leaving after five seconds; and at the right an
// open grid picker of five pictures with the third selected. vl2-ui-dump --widgets prints it and
// drives it; the interface's GL golden draws it. The texts it shows are
// UI_WIDGETS_LISTS_TEXTS.

#include <cstddef>
#include <cstdint>

#include "Vara/Ui/Widgets/Common/AttentionArrow/AttentionArrow.h"
#include "Vara/Ui/Widgets/Common/FrameQueue/FrameQueue.h"
#include "Vara/Ui/Widgets/Common/GridSelect/GridSelect.h"
#include "Vara/Ui/Widgets/Common/SelectableTextList/SelectableTextList.h"

struct UiWidgetsListsText {
    uint32_t id;
    const char16_t* text;
};
extern const UiWidgetsListsText UI_WIDGETS_LISTS_TEXTS[];
extern const size_t UI_WIDGETS_LISTS_TEXT_COUNT;

constexpr uint32_t UI_WIDGETS_LISTS_PLACES = 3, UI_WIDGETS_LISTS_PLACE_FIRST = 10;
constexpr uint32_t UI_WIDGETS_LISTS_PICTURES = 5;
constexpr uint32_t UI_WIDGETS_LISTS_CHILD_ARROW = 5, UI_WIDGETS_LISTS_CHILD_DIMMER = 6;

struct UiWidgetsListsScene {
    uint32_t page = 0;
    Ui::SelectableTextList* list = nullptr;
    Ui::GridSelect* grid = nullptr;
    Ui::FrameQueue* queue = nullptr;
    Ui::SpotlightDimmer dimmer;
    uint32_t nextNotice = 0;
};

// The page of one of its widgets alone (the others' pointers stay null):
// the list comes with the spotlight and the arrow on it.
enum class UiWidgetsListsPage : uint32_t { All, List, Grid, Queue };
inline constexpr UiWidgetsListsPage UI_WIDGETS_LISTS_PAGES[] = {UiWidgetsListsPage::List, UiWidgetsListsPage::Grid,
                                                                  UiWidgetsListsPage::Queue};

// Makes the page under the root (every widget, or one); the list, the grid
// and the queue tell the listeners (or nobody).
void UiWidgetsListsSceneBuild(UiWidgetsListsScene* scene, Ui::ISelectableTextListNotify* list,
                              Ui::IGridSelectNotify* grid, Ui::IFrameQueueNotify* queue,
                              UiWidgetsListsPage which = UiWidgetsListsPage::All);
// One more notice at the queue's end (a picture); its child code.
uint32_t UiWidgetsListsSceneAddNotice(UiWidgetsListsScene* scene);
// Points the spotlight and the arrow at the list's selected entry.
void UiWidgetsListsSceneSpotSelected(UiWidgetsListsScene* scene);
// Moves the page's own animations (the spotlight's fade) on.
void UiWidgetsListsSceneStep(UiWidgetsListsScene* scene, float elapsed);
void UiWidgetsListsSceneDestroy(UiWidgetsListsScene* scene);
