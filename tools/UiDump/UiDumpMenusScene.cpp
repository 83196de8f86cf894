// The page of the menus and the small pieces (UiDumpMenusScene.h).

#include "tools/UiDump/UiDumpMenusScene.h"

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/Common/Meter/IconMeter.h"
#include "Vara/Ui/Widgets/Common/Meter/MoneyMeter.h"
#include "Vara/Ui/Widgets/ContextMenu/CmSmall.h"
#include "Vara/Ui/Widgets/ContextMenu/CmUser.h"

namespace {

using namespace Ui;

// Laid out on the page: a list that lives inside it, not a popup.
constexpr uint32_t ON_PAGE = CONTEXT_MENU_STYLE_EMBEDDED;

// Frames are placed by their lower left corner with y upwards, so the height comes off the top:
// top 310 and a native height of 60 give y = 250. The size is read at the call, so a frame needs
// its contents before it is placed.
void PlaceTopLeft(uint32_t frameId, float x, float top) {
    const Coord2f size = FrameGetNativeSize(frameId);
    FrameSetPosSize(frameId, Coord2f{x, top - size.y}, size);
}

// The next call writes the same buffer again, so the words hold only until then.
const char16_t* Coded(TArray<char16_t>* buffer, uint32_t id) { return TextSetBufferStr(buffer, id).words; }

}  // namespace

// Children of the page carry the codes 1 to 12, the tabs taking 10 to 12; a new piece needs a code
// of its own. The frame ids go back by value, and the caller ends the scene with
// UiMenusSceneDestroy.
UiMenusScene UiMenusSceneBuild(ITabButtonNotify* tabs) {
    UiMenusScene s;
    s.page = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetRect(s.page, Rect2f{0, 0, 480, 320});
    TArray<char16_t> text;

    s.list = ContextMenuCreateEmbedded(s.page, 1);
    ContextMenuAddEntry(s.list, 0, Coded(&text, 19097), 0);
    ContextMenuAddEntry(s.list, 1, Coded(&text, 19110), CM_ENTRY_FLAG_DISABLED);
    ContextMenuAddEntry(s.list, 2, Coded(&text, 47850), 0);
    PlaceTopLeft(s.list, 10, 310);

    // A stranger the portal does not know: block and add-friend.
    CtlCreateParam param{nullptr, 0};
    s.user = FrameCreate(s.page, ON_PAGE | FRAME_STYLE_INSTANCE_PRESET, 2, CmUserProc, &param);
    Guid stranger{0x70000000u, 0, 0, {0, 0, 0, 0, 0, 0, 0, 9}};
    // The user is set before the menu is placed, so the size is read with the stranger's entries
    // in it.
    CmUserGet(s.user)->SetUser(stranger);
    PlaceTopLeft(s.user, 170, 310);

    s.commander = FrameCreate(s.page, ON_PAGE, 3, CmCommanderProc, nullptr);
    CmCommanderGet(s.commander)->SetCommander(51);
    PlaceTopLeft(s.commander, 330, 310);

    uint32_t petWord = CM_PET_SHOW | CM_PET_DISABLED;
    s.pet = FrameCreate(s.page, ON_PAGE, 4, CmRangerPetProc, &petWord);
    PlaceTopLeft(s.pet, 330, 270);

    CmCraftingFacts facts{true, true, true, true};
    s.crafting = FrameCreate(s.page, ON_PAGE, 5, CmCraftingProc, &facts);
    PlaceTopLeft(s.crafting, 10, 200);

    // An item definition's menu, as the vendor's entries open it.
    static const uint32_t definition = 5001;
    // The definition is static, so its address stays good after this function returns. This menu
    // takes its position at the opening and is not placed afterwards.
    s.item = CmItemDefOpen(s.page, 9, Coord2f{330, 230}, &definition, CM_ITEM_DEF_TYPE_ITEM);

    s.meter = FrameCreate(s.page, 0x30, 6, IconMeterProc, nullptr);
    FrameSendMsg(s.meter, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(1234), nullptr);
    PlaceTopLeft(s.meter, 170, 200);
    s.largeMeter = FrameCreate(s.page, 0x30 | ICON_NUMBER_STYLE_LARGE, 7, IconMeterProc, nullptr);
    FrameSendMsg(s.largeMeter, MONEY_METER_MSG_SET_AMOUNT, CtlMsgValue(56), nullptr);
    PlaceTopLeft(s.largeMeter, 170, 170);
    s.badge = FrameCreate(s.page, 0x30 | ICON_NUMBER_STYLE_LARGE, 8, NumberBadgeProc, nullptr);
    NumberBadge* badge = NumberBadgeGet(s.badge);
    badge->SetNumber(300);
    badge->SetColor(0xFFFFD040);
    PlaceTopLeft(s.badge, 260, 170);

    // The tabs stand 110 units apart and are 100 wide: x is 10, 120 and 230, with a gap of 10.
    // Their labels are the consecutive text ids 49266 to 49268.
    for (uint32_t i = 0; i < 3; ++i) {
        CtlCreateParam tabParam{tabs, 0};
        s.tabs[i] = FrameCreate(s.page, 0x130 | TAB_BUTTON_STYLE_SPAN, 10 + i, TabButtonProc, &tabParam);
        TabButton* tab = TabButtonGet(s.tabs[i]);
        const uint32_t color = 0xFFE0C080;
        tab->SetColor(&color);
        const uint32_t label = tab->SetText(Coord2f{100, 30}, 0);
        CtlTextSetCodedText(label, Coded(&text, 49266 + i));
        FrameSetPosSize(s.tabs[i], Coord2f{10 + 110.0f * static_cast<float>(i), 20}, Coord2f{100, 30});
    }
    // The states are set once all three tabs exist, which leaves the middle one enabled and
    // unselected, ready for a click.
    TabButtonGet(s.tabs[0])->SetSelected(true);
    FrameEnable(s.tabs[2], false);
    return s;
}

void UiMenusSceneDestroy(UiMenusScene* scene) {
    // The pieces are children of the page and go with it. The ids are cleared below, so a second
    // call finds no page and destroys nothing.
    if (scene->page)
        FrameDestroy(scene->page);
    *scene = UiMenusScene{};
}
