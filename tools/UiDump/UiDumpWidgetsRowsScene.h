#pragma once
// The rows page of the common widgets (480 x 320 UI units), or a page for
// each of its widgets: a row of three
// tabs with the first selected, a paged row of five pictures with a window
// of three between its arrows, and typed meters: karma and gems beside
// their icons, laurels with the icon above, a currency in its own colour
// and one whose record the content lacks (the amount alone).
// vl2-ui-dump --widgets prints it; the interface's GL goldens draw it. The
// texts it shows are UI_WIDGETS_ROWS_TEXTS.

#include <cstddef>
#include <cstdint>

#include "Vara/Ui/Widgets/Common/HorizontalList/HorizontalList.h"
#include "Vara/Ui/Widgets/Common/Meter/Meter.h"
#include "Vara/Ui/Widgets/Common/Tabs/Tabs.h"

struct UiWidgetsRowsText {
    uint32_t id;
    const char16_t* text;
};
extern const UiWidgetsRowsText UI_WIDGETS_ROWS_TEXTS[];
extern const size_t UI_WIDGETS_ROWS_TEXT_COUNT;

constexpr uint32_t UI_WIDGETS_ROWS_ITEMS = 5;
constexpr uint32_t UI_WIDGETS_ROWS_ITEM_FIRST = 100;

struct UiWidgetsRowsScene {
    uint32_t page = 0;
    Ui::Tabs* tabs = nullptr;
    Ui::HorizontalList* list = nullptr;
    Ui::Meter* karma = nullptr;
    Ui::Meter* gems = nullptr;
    Ui::Meter* laurels = nullptr;
    Ui::Meter* currency = nullptr;
    Ui::Meter* unknown = nullptr;
};

// The page of one of its widgets alone (the others' pointers stay null).
enum class UiWidgetsRowsPage : uint32_t { All, Tabs, HorizontalList, Meters };
inline constexpr UiWidgetsRowsPage UI_WIDGETS_ROWS_PAGES[] = {UiWidgetsRowsPage::Tabs,
                                                                UiWidgetsRowsPage::HorizontalList,
                                                                UiWidgetsRowsPage::Meters};

// Makes the page under the root (every widget, or one); the tabs and the
// row tell the listeners (or nobody).
void UiWidgetsRowsSceneBuild(UiWidgetsRowsScene* scene, Ui::ITabsNotify* tabs, Ui::IHorizontalListNotify* list,
                             UiWidgetsRowsPage which = UiWidgetsRowsPage::All);
void UiWidgetsRowsSceneDestroy(UiWidgetsRowsScene* scene);
