// The tooltips' form of vl2-ui-dump (--tooltips): the generated content's
// items loaded as the common set, then each page of UiDumpTooltipsScene.h
// in turn, let run until its fades settle: its frame tree, its draw list
// and the words it shows.

#include "tools/UiDump/UiDumpTooltips.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "tests/Peers/VaraGameProfessions.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/UiDump/UiDumpShared.h"
#include "tools/UiDump/UiDumpTooltipsScene.h"

using namespace uidump;

namespace {

constexpr uint32_t PACK_FILE = 7000;
constexpr uint32_t RANGER = 4;
constexpr uint32_t PLAYER_KEY = 3u << 28;  // a player character's agent key

void PrintTexts(uint32_t frameId) {
    if (FrameHasClass(frameId, CtlTextProc) || FrameHasClass(frameId, CtlDialogTextProc)) {
        TArray<char16_t> text;
        CtlTextGetDecodedText(frameId, &text);
        if (text.Count() && text[0])
            std::printf("  text %u: \"%s\"%s\n", frameId, Narrow(text.Data()).c_str(),
                        FrameIsShown(frameId) ? "" : " (hidden)");
    }
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        PrintTexts(child);
}

}  // namespace

void UiDumpTooltipsRun() {
    TextStartup();
    ContentStartup();
    char folder[] = "/tmp/vl2-ui-dump-tooltips-XXXXXX";
    if (!mkdtemp(folder)) {
        std::printf("no folder for the content\n");
        return;
    }
    const std::string archivePath = std::string(folder) + "/Tooltips.dat";
    // The client's contexts: the thread's content context and the items'.
    CLocalCharClient client;
    if (!client.Start(true)) {
        std::printf("the local game connection did not start\n");
        return;
    }
    CTestContentArchive archive;
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    (void)pack.AddBytes(8);  // a slot at offset 0 reads as none
    UiTooltipsSceneFillContent(&pack, global);
    const bool loaded = archive.Open(archivePath) && archive.Write(PACK_FILE, pack) && CTestContentArchive::Load(PACK_FILE);
    if (!loaded) {
        std::printf("the tooltips' content did not load\n");
    } else {
        unsigned count = 0;
        const UiTooltipsText* entries = UiTooltipsSceneTexts(&count);
        static std::vector<TextEntry> table;
        for (unsigned i = 0; i < count; ++i)
            table.push_back({entries[i].id, entries[i].text});
        static CTextTable texts;
        texts.Publish(table.data(), table.size());
        // The ranger of level 80 the game server announces, under the
        // player's control: the trait pages read it.
        const GamePeerProfessionCharacter& ranger = GamePlayPeerProfessionCharacter(RANGER);
        chartest::CreateChar(ranger.agentId, PLAYER_KEY | ranger.playerId);
        if (!client.Feed(GamePlayPeerProfessionMessages(ranger, true, 0)))
            std::printf("the ranger's messages did not apply\n");
        for (uint32_t s = 0; s < UI_TOOLTIPS_STATES; ++s) {
            const auto state = static_cast<UiTooltipsState>(s);
            UiTooltipsScene scene = UiTooltipsSceneBuild(state);
            for (int i = 0; i < 20; ++i) {
                g_tweenNow += 50;
                TextAdvance(1);
                FrameUpdate(0.05f, 0, 0);
                UiTooltipsSceneSettle(scene);
            }
            std::printf("==== %s: %s\n", UiTooltipsStateName(state), UiTooltipsStateCaption(state));
            Step(UiTooltipsStateCaption(state));
            if (scene.tooltip && FrameIsValid(scene.tooltip))
                PrintTexts(scene.tooltip);
            else
                std::printf("nothing opened\n");
            UiTooltipsSceneDestroy(&scene);
            FrameUpdate(0, 0, 0);
        }
        ContentReleaseCommon();
    }
    client.Stop();
    archive.Close();
    unlink(archivePath.c_str());
    rmdir(folder);
}
