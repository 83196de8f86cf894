#pragma once
// The right-click menus and the small pieces beside them on one page (480 x
// 320 UI units): an entry list with a greyed entry, the user menu on a
// stranger, the commander's, the pet's, the crafting and an item's menus; an
// icon meter (small and large), a number badge and a row of three tabs
// (selected, unselected, disabled). vl2-ui-dump --menus prints it; the
// interface's GL golden draws it.

#include <cstdint>

#include "Vara/Ui/Widgets/Common/Tabs/TabButton.h"

struct UiMenusScene {
    uint32_t page = 0;
    uint32_t list = 0, user = 0, commander = 0, pet = 0, crafting = 0, item = 0;
    uint32_t meter = 0, largeMeter = 0, badge = 0;
    uint32_t tabs[3] = {};
};

// Makes the page under the root; the tabs report to the listener (or none).
UiMenusScene UiMenusSceneBuild(Ui::ITabButtonNotify* tabs);
void UiMenusSceneDestroy(UiMenusScene* scene);
