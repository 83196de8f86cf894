// The group-finding form of vl2-ui-dump (UiDumpLfgScene.h). After each step
// it prints the frame tree and the draw list, then the requests the
// stand-in portal got: the tab with the first reason chosen and its four
// listings revealed (the own party first), the advertisement dialog, and
// the report menu of the stranger's row, and the tooltips of that row and
// of a reason above the group's level.

#include "tools/UiDump/UiDumpLfg.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "Core/Common/Prop.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "Vara/Ui/Widgets/Lfg/LfgPanels.h"
#include "tools/UiDump/UiDumpLfgScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// Walks the group-finding tab through a fixed series of states and prints each one. A temporary
// content pack and a published text table feed the scene, which must be built after both are in
// place. From then on each state follows the same path: a scene call acts on the tab, Settle lets
// time pass, and Step prints the result. The context slot is registered before the property
// context is created, and teardown runs whether or not the content loaded.
constexpr uint32_t PACK_FILE = 7000;

// Moves three clocks together by 50 ms a round: the tweens', the group-finding context's and the
// frames'. Two seconds is about 40 rounds, well past the 0.9 s or so that four listings need to
// appear.
void Settle(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f) {
        g_tweenNow += 50;
        UiLfgSceneAdvance(0.05f);
        FrameUpdate(0.05f, 0, 0);
    }
}

void PrintRequests() {
    // Printing does not empty the list, so the second call repeats the first call's lines before
    // the newer ones.
    for (const std::string& request : UiLfgSceneRequests())
        std::printf("portal: %s\n", request.c_str());
}

}  // namespace

void UiDumpLfgRun() {
    TextStartup();
    ContentStartup();
    UiLfgSceneStartup();
    // mkdtemp writes the generated name over the X's, so this must be a writable array.
    char folder[] = "/tmp/vl2-ui-dump-lfg-XXXXXX";
    if (!mkdtemp(folder)) {
        std::printf("no folder for the content\n");
        return;
    }
    const std::string path = std::string(folder) + "/Lfg.dat";
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    static CTextTable texts;
    static std::vector<TextEntry> entries;
    for (size_t i = 0; i < UI_LFG_TEXT_COUNT; ++i)
        entries.push_back(TextEntry{UI_LFG_TEXTS[i].id, UI_LFG_TEXTS[i].text});
    texts.Publish(entries.data(), entries.size());
    CTestContentArchive archive;
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    (void)pack.AddBytes(8);
    UiLfgFillContent(&pack, global);
    UiLfgScene scene;
    // The order matters: each part runs only if the one before succeeded, and UiLfgSceneBuild
    // needs the reasons that Load brings in.
    if (!archive.Open(path) || !archive.Write(PACK_FILE, pack) || !CTestContentArchive::Load(PACK_FILE) ||
        !UiLfgSceneBuild(&scene)) {
        std::printf("the group-finding content did not load\n");
    } else {
        Settle(2.0f);
        Step("the tab: the reasons by category (Coast patrol chosen, The old mine above the level), the four "
             "listings of Coast patrol with the own party first, then the friends', the guild mate's and the "
             "stranger's");
        PrintRequests();
        UiLfgSceneOpenPost(scene);
        Settle(0.2f);
        Step("the advertise button's dialog: the reason's name, the text box and its Advertise button");
        FrameDestroyIfValid(FrameGetChild(FrameGetChild(scene.tab, 1), 8));
        UiLfgSceneOpenRowMenu(scene, 4);
        Settle(0.1f);
        Step("a right click on the stranger's row: its report menu");
        FrameDestroyIfValid(FrameGetChild(Ui::LfgPlayerListRow(FrameGetChild(scene.tab, 1), 4), 4));
        UiLfgSceneHoverRow(scene, 4);
        Settle(0.2f);
        Step("the pointer over the stranger's row: its members' tooltip (the advertisement, a line per member with "
             "the profession's icon, the one without a name, and the language)");
        // Reason 1 needs level 30 while the scene reports a group level of 20, hence the level
        // line in its tooltip.
        UiLfgSceneHoverReason(scene, 1);
        Settle(0.2f);
        Step("the pointer over The old mine: its description, and the player named as below its level");
        UiLfgSceneHoverCategory(scene, LfgClient::LFG_REASON_KIND_SCALED_DUNGEON);
        Settle(0.2f);
        Step("the pointer over the Dungeons band: the category's tooltip");
        UiLfgSceneClickCategory(scene, LfgClient::LFG_REASON_KIND_SCALED_DUNGEON);
        Settle(0.5f);
        Step("a click on the Dungeons band: the section closed over the chosen Coast patrol, its band marked");
        UiLfgSceneDestroy(&scene);
        PrintRequests();
    }
    FrameUpdate(0.05f, 0, 0);
    archive.Close();
    // The context stops being the current one before it is destroyed.
    PropContextSet(nullptr);
    PropContextDestroy(props);
    unlink(path.c_str());
    rmdir(folder);
}
