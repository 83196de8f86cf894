// The appearance form of vl2-ui-dump (--appearance): the character client
// of the tool's own over a local game connection, fed the game server's
// messages that announce the hero and give it its look; each state of
// UiDumpAppearanceScene.h in turn, let run until its springs and fades
// settle, then its frame tree, its draw list, the words it shows and what
// its editor, doll grid, paper doll and name entry hold.

#include "tools/UiDump/UiDumpAppearance.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/Ui/Widgets/ChangeAppearance/AppearanceDialogs.h"
#include "Vara/Ui/Widgets/ChangeAppearance/CaPaperDoll.h"
#include "Vara/Ui/Widgets/ChangeAppearance/NameChangeDialog.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/UiDump/UiDumpAppearanceScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// The number the pack is written under in the archive and loaded back by; the two calls in
// UiDumpAppearanceRun have to agree on it.
constexpr uint32_t APPEARANCE_PACK_FILE = 7000;

// Goes depth first through the frame and its descendants, a parent before its children. The walk
// does not stop at a hidden frame: its text is still printed and marked, so the dump shows what a
// page holds back as well as what it displays.
void PrintTexts(uint32_t frameId) {
    if (FrameHasClass(frameId, CtlTextProc)) {
        TArray<char16_t> text;
        CtlTextGetDecodedText(frameId, &text);
        // The count is tested before the first character, so an array with nothing in it is not
        // indexed.
        if (text.Count() && text[0])
            std::printf("  text %u: \"%s\"%s\n", frameId, Narrow(text.Data()).c_str(),
                        FrameIsShown(frameId) ? "" : " (hidden)");
    }
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        PrintTexts(child);
}

// Two hex digits a byte with no separators, so byte i stands at characters 2i and 2i + 1; a height
// of 9 reads 09. The buffer must hold CHAR_APPEARANCES bytes.
std::string Look(const uint8_t* bytes) {
    std::string hex;
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        hex += two;
    }
    return hex;
}

// The controls the editor's settings panel holds, one line each.
void PrintSettings(const CCharAppearance* editor) {
    // Null while the editor has no settings panel; the dump then has no option lines.
    const CCharAppearanceSettings* settings = editor->Settings();
    if (!settings)
        return;
    for (uint32_t i = 0; i < settings->OptionCount(); ++i) {
        // The options have consecutive child codes from CHAR_APPEARANCE_FIRST_OPTION, and each
        // holds its control one level further down.
        const uint32_t option = FrameGetChild(settings->m_frameId, CHAR_APPEARANCE_FIRST_OPTION + i);
        // Cast to the common base first, so that the dynamic casts below can tell the kinds apart.
        // A null control, or one of another kind, matches none of them and prints no line.
        auto* control = static_cast<CtlInstanceBase*>(FrameGetInstance(FrameGetChild(option, CHAR_APPEARANCE_OPTION_CONTROL)));
        if (const auto* grid = dynamic_cast<const CCharAppearanceDollButtons*>(control)) {
            std::printf("  option %u: dolls %u in %u x %u, selected %d, scroll %.2f;", i, grid->ButtonCount(),
                        grid->Columns(), grid->Rows(), grid->SelectedButton(),
                        static_cast<double>(grid->ScrollPosition()));
            for (uint32_t b = 0; b < grid->ButtonCount(); ++b) {
                // The call also hands back a second value, which the dump leaves out.
                uint8_t second = 0;
                std::printf(" %u", grid->ButtonValue(b, &second));
            }
            std::printf("\n");
        } else if (const auto* color = dynamic_cast<const CCharAppearanceColor*>(control)) {
            std::printf("  option %u: colours %u, title %u, selected %d;", i, color->CellCount(), color->TitleId(),
                        color->SelectedCell());
            for (uint32_t c = 0; c < color->CellCount(); ++c)
                std::printf(" %u", color->CellIndex(c));
            std::printf("\n");
        } else if (dynamic_cast<const CCharAppearanceSlider*>(control)) {
            std::printf("  option %u: slider\n", i);
        }
    }
}

// The editor and the doll are printed when the scene has them, whichever state it is; only the
// name check goes by the state, since its scene sets neither of the two.
void PrintState(const UiAppearanceScene& scene) {
    if (const auto* editor = scene.editor ? static_cast<const CCharAppearance*>(FrameGetInstance(scene.editor)) : nullptr) {
        // The chosen group and the group the settings panel shows are read separately and printed
        // side by side, so a panel that has not followed the choice can be seen. A 0 stands for no
        // group.
        const CharCreateGroup* group = editor->GetActiveGroup();
        const CharCreateGroup* shown = editor->Settings() ? editor->Settings()->ShownGroup() : nullptr;
        std::printf("editor: mode %u, group %u, settings of %u, close-up %s\n", editor->GetMode(),
                    group ? group->title : 0, shown ? shown->title : 0, editor->IsCloseUp() ? "on" : "off");
        if (const CCharAppearanceDye* dye = editor->DyePanel())
            std::printf("  dye: %s, %u buttons, target %llx\n", dye->IsExpanded() ? "expanded" : "collapsed",
                        dye->ButtonCount(), static_cast<unsigned long long>(dye->GetSelectedToken()));
        PrintSettings(editor);
    }
    if (const CaPaperDoll* doll = CaPaperDollGet(scene.doll)) {
        uint8_t look[CHAR_APPEARANCES];
        doll->GetAppearanceData(look);
        std::printf("doll: %s, %s, race token %llx, scale %.3f, look %s\n", doll->HasModel() ? "built" : "none",
                    doll->IsCloseUp() ? "close up" : "full", static_cast<unsigned long long>(doll->Desc().raceToken.Bits()),
                    static_cast<double>(doll->DisplayScaleTarget()), Look(look).c_str());
    }
    // The rename is read off the confirm button itself, so the line tells what the player could
    // press.
    if (scene.state == UI_APPEARANCE_NAME_CHANGE) {
        const uint32_t page = CtlDialogGetPageFrame(scene.frame);
        std::printf("name check: state %u, rename %s\n", NameChangeDialogState(),
                    FrameIsEnabled(FrameGetChild(page, NAME_CHANGE_CHILD_CONFIRM)) ? "enabled" : "disabled");
    }
}

}  // namespace

// Brings up text, content, the local client and the figures in that order, then takes the states
// one by one: build, wait for the figures, run the page, print, destroy. One hero serves all the
// states. Failing to get the folder or the connection ends the run; a later failure is printed and
// the run goes on with what it has.
void UiDumpAppearanceRun() {
    TextStartup();
    ContentStartup();
    // A writable array and not a pointer to a literal, because mkdtemp puts the folder's real name
    // over the six X's.
    char folder[] = "/tmp/vl2-ui-dump-appearance-XXXXXX";
    if (!mkdtemp(folder)) {
        std::printf("no folder for the content\n");
        return;
    }
    // The client's contexts, the items' with them: the ticket lies in the bags.
    CLocalCharClient client;
    if (!client.Start(true)) {
        std::printf("the local game connection did not start\n");
        return;
    }
    // The hero's bags hold their items in the item context.
    ItemCliInstallForInventory();
    CTestContentArchive archive;
    CContentPackBuilder pack(0);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    (void)pack.AddBytes(8);  // a slot at offset 0 reads as none
    UiAppearanceSceneFillContent(&pack, global);
    // Open, write and load run in that order and the first to fail skips the rest.
    if (!archive.Open(std::string(folder) + "/Appearance.dat") || !archive.Write(APPEARANCE_PACK_FILE, pack) ||
        !CTestContentArchive::Load(APPEARANCE_PACK_FILE))
        std::printf("the appearance pages' content did not load\n");
    unsigned count = 0;
    const UiAppearanceText* entries = UiAppearanceSceneTexts(&count);
    // Static, as is the table object below, so both last beyond this function.
    static std::vector<TextEntry> table;
    for (unsigned i = 0; i < count; ++i)
        table.push_back({entries[i].id, entries[i].text});
    static CTextTable texts;
    texts.Publish(table.data(), table.size());
    // Has to come before the first state is built: the editor's configuration, the dyes and the
    // dialogs' senders come from here. The call with false after the loop takes them back.
    UiAppearanceSceneInstall(true);
    // The dolls' figures: the game's composited characters, their files
    // served from memory.
    CTexAssets::Install();
    GrTex2dInit();
    if (!UiAppearanceSceneCharactersStart(
            [](uint32_t fileId, const std::string& bytes) {
                CTexAssets::s_files[GrTestIdPath(fileId)].assign(bytes.begin(), bytes.end());
            }))
        std::printf("the composited characters' files were not made\n");
    UiAppearanceSceneAgents();
    if (!client.Feed(UiAppearanceSceneMessages()))
        std::printf("the client refused the hero's announcement\n");
    // Found only after the messages were fed, and by the same agent id that
    // UiAppearanceSceneAgents created and the messages name.
    CharClient::CCharacter* hero = CharClientContext()->CharacterGet(UiAppearanceSceneHeroAgent());
    for (uint32_t s = 0; s < UI_APPEARANCE_STATES; ++s) {
        const auto state = static_cast<UiAppearanceState>(s);
        UiAppearanceScene scene = UiAppearanceSceneBuild(state, hero, FrameGetScreenSize());
        if (!UiAppearanceSceneCharactersSettle(scene, [] { CTexAssets::DeliverAll(); }, 20000))
            std::printf("the dolls' figures did not load\n");
        // Forty rounds of 50 ms make two seconds. The tween clock counts milliseconds and the
        // frames seconds, so 50 and 0.05 are the same step and must be changed together.
        for (int i = 0; i < 40; ++i) {
            g_tweenNow += 50;
            TextAdvance(1);
            FrameUpdate(0.05f, 0, 0);
        }
        std::printf("==== %s: %s\n", UiAppearanceStateName(state), UiAppearanceStateCaption(state));
        Step(UiAppearanceStateCaption(state));
        if (scene.frame && FrameIsValid(scene.frame)) {
            PrintTexts(scene.frame);
            PrintState(scene);
        } else {
            std::printf("nothing opened\n");
        }
        // The page goes before the next state is built, and one update of no length runs in
        // between.
        UiAppearanceSceneDestroy(&scene);
        FrameUpdate(0, 0, 0);
    }
    // The figures stop before the textures they are drawn with, and the texture system before its
    // served files are taken away.
    UiAppearanceSceneCharactersStop();
    GrTex2dShutdown();
    CTexAssets::Uninstall();
    UiAppearanceSceneInstall(false);
    ContentReleaseCommon();
    client.Stop();
    archive.Close();
    std::error_code error;
    // The overload with an error code, so a folder that cannot be removed does not throw.
    std::filesystem::remove_all(folder, error);
}
