// The menus form of vl2-ui-dump: the page of the right-click menus and the
// small pieces (UiDumpMenusScene.h). After each step it prints the frame
// tree, the draw list and the pieces of art each frame drew: the page as
// built; the list's first entry hovered (its bullet lit, its bar wiping
// in); the list's third entry chosen (the list goes); the second tab
// clicked (the tabs' listener told).

#include "tools/UiDump/UiDumpMenus.h"

#include <cstdio>

#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "tools/UiDump/UiDumpMenusScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

struct TabsListener final : Ui::ITabButtonNotify {
    void OnTabClicked(uint32_t childCode) override { std::printf("tabs: tab %u clicked\n", childCode); }
};

constexpr TextEntry TEXTS[] = {
    {19097, u"Whisper"},      {19110, u"Send Mail"},       {47850, u"Block"},    {19096, u"Add Friend"},
    {29863, u"Join Squad"},   {690583, u"Squad is full"},  {46311, u"Kennel"},   {48217, u"Remove"},
    {222892, u"Craft"},              {101928, u"Preview"},        {49780, u"%num1%"},   {49266, u"Roster"},
    {49267, u"Ranks"},        {49268, u"Log"},
};

Coord2f Centre(uint32_t frameId) {
    const Rect2f r = FrameGetScreenRect(frameId);
    return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

void Click(Coord2f at) {
    MoveTo(at);
    Mouse(EVENT_MOUSE_DOWN, 0, at);
    Mouse(EVENT_MOUSE_UP, 0, at);
}

}  // namespace

void UiDumpMenusRun() {
    TextStartup();
    static CTextTable texts;
    texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]);
    TabsListener tabs;
    UiMenusScene scene = UiMenusSceneBuild(&tabs);
    FrameUpdate(0.05f, 0, 0);
    Step("the menus' page: a list, the user, commander, pet and crafting menus, meters, a badge, tabs");
    PrintArt(scene.page);
    MoveTo(Centre(FrameGetChild(scene.list, 0)));
    Step("the list's first entry hovered");
    PrintArt(scene.list);
    Click(Centre(FrameGetChild(scene.list, 2)));
    Step("the list's third entry chosen: the list goes");
    Click(Centre(scene.tabs[1]));
    Step("the second tab clicked");
    UiMenusSceneDestroy(&scene);
}
