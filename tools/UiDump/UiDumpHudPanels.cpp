// The other panels' pages of vl2-ui-dump --hud: each state of
// UiDumpHudPanelsScene.h let run for a second, then its frame tree and
// draw list, and what its part holds: the score rows in their order with
// their values and tooltips, the rank page's ladder, the mastery tab's count, each credits entry's
// layout and names, the message editor's box and button.

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Adventure/Adventure.h"
#include "Vara/Ui/Widgets/Credits/Credits.h"
#include "Vara/Ui/Widgets/Delvanes/Results/ResultsRowList.h"
#include "Vara/Ui/Widgets/Dialog/DlgGuildMotd.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"
#include "tools/UiDump/UiDumpDelvanes.h"
#include "tools/UiDump/UiDumpHud.h"
#include "tools/UiDump/UiDumpHudPanelsScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// Decodes the text a frame shows and narrows it for printf. A zero id or a frame of another class
// gives an empty string, so callers pass FrameGetChild's result straight in.
std::string Words(uint32_t frameId) {
    TArray<char16_t> text;
    if (frameId && FrameHasClass(frameId, CtlTextProc))
        CtlTextGetDecodedText(frameId, &text);
    // The array stays empty when nothing was decoded, so the count is tested before its data is
    // read as a string.
    return text.Count() ? Narrow(text.Data()) : std::string();
}

void PrintRows(uint32_t list) {
    auto* rows = list ? static_cast<Ui::Delvanes::ResultsRowList*>(FrameGetInstance(list)) : nullptr;
    if (!rows)
        return;
    uint32_t children = 0;
    // The frames are counted apart from the rows because the scene feeds the list two breakdowns:
    // the count can be set against RowCount to see whether frames of the first one stayed behind.
    for (uint32_t c = FrameGetRelated(list, FRAME_REL_FIRST_CHILD, 0); c; c = FrameGetRelated(list, FRAME_REL_NEXT_CHILD, c))
        ++children;
    std::printf("-- rows: %u of %u revealed, %u frames under the list\n", rows->RevealedCount(), rows->RowCount(),
                children);
    // A row's code is also the code of its frame under the list, so one index reaches both. A code
    // without a row is skipped and leaves a gap in the printed numbers.
    for (uint32_t code = 0; code < rows->RowCount(); ++code) {
        const Ui::Delvanes::ResultsRow* row = rows->Row(code);
        if (!row)
            continue;
        const uint32_t frame = FrameGetChild(list, code);
        std::string tooltip = Narrow(row->Tooltip());
        // Line breaks become bars in this copy of the tooltip, which keeps each row on one line of
        // the dump.
        for (char& c : tooltip)
            if (c == '\n')
                c = '|';
        std::printf("-- row %u: \"%s\" %s at %s, tooltip \"%s\"\n", code, Narrow(row->Label()).c_str(),
                    Words(FrameGetChild(frame, Ui::Delvanes::RESULTS_ROW_VALUE)).c_str(),
                    Rect(FrameGetScreenRect(frame)).c_str(), tooltip.c_str());
    }
}

// Searches the frame tree depth first, since the tab lies somewhere below the prompt. A tab is not
// searched further, but the return ends only this call, so the callers go on through their
// remaining children.
void PrintTab(uint32_t frameId) {
    if (FrameHasClass(frameId, Ui::AdvLeaderboardTabProc)) {
        const auto* tab = static_cast<const Ui::AdvLeaderboardTab*>(FrameGetInstance(frameId));
        std::printf("-- mastery tab: \"%s\" %s at %s\n", Words(FrameGetChild(frameId, Ui::ADV_TAB_CHILD_NAME)).c_str(),
                    Words(FrameGetChild(frameId, Ui::ADV_TAB_CHILD_COUNT)).c_str(),
                    Rect(FrameGetScreenRect(frameId)).c_str());
        // The numbers the tab holds are printed beside the words it shows, so a wrong label can be
        // told from a wrong count.
        std::printf("-- mastery count: %u of %u\n", tab->GetCount().done, tab->GetCount().count);
        return;
    }
    for (uint32_t c = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); c;
         c = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, c))
        PrintTab(c);
}

// Probes the child codes 0 to 7 of the roll and skips the empty ones. The scene's record has four
// entries; one with more than eight would need a higher bound here and in the caption of what is
// dumped.
void PrintCredits(uint32_t roll) {
    for (uint32_t code = 0; code < 8; ++code) {
        const uint32_t entry = FrameGetChild(roll, code);
        if (!entry)
            continue;
        // The class decides whether the instance may be cast to a name list; any other entry is
        // printed as a line.
        if (FrameHasClass(entry, TCtlInstance<Ui::CreditsNameList>::Proc)) {
            const auto* list = static_cast<const Ui::CreditsNameList*>(FrameGetInstance(entry));
            std::printf("-- entry %u: names %s, %u columns at %s:", code, list->SideBySide() ? "beside" : "in a grid",
                        list->Columns(), Rect(FrameGetScreenRect(entry)).c_str());
        } else {
            std::printf("-- entry %u: a line at %s:", code, Rect(FrameGetScreenRect(entry)).c_str());
        }
        // The child's code is printed with its text, so a gap in the codes shows a child that has
        // no frame.
        for (uint32_t child = 0; child < 8; ++child)
            if (const uint32_t text = FrameGetChild(entry, child))
                std::printf(" [%u \"%s\" %s]", child, Words(text).c_str(), Rect(FrameGetScreenRect(text)).c_str());
        std::printf("\n");
    }
}

// Follows the dialog to its page, then to the overview on it. The message editor is looked up as a
// child of that overview, not of the dialog.
void PrintEditor(uint32_t dialog) {
    const uint32_t main = FrameGetChild(CtlDialogGetPageFrame(dialog), Ui::GUILD_CHILD_PAGE);
    std::printf("-- overview: \"%s\" \"%s\", message \"%s\"\n", Words(FrameGetChild(main, Ui::GDM_CHILD_NAME)).c_str(),
                Words(FrameGetChild(main, Ui::GDM_CHILD_TAG)).c_str(),
                Words(FrameGetChild(main, Ui::GDM_CHILD_MOTD)).c_str());
    const uint32_t editor = FrameGetChild(main, Ui::GDM_CHILD_MOTD_EDITOR);
    // The editor exists only if the scene's click opened it, so its page is asked for only with a
    // real id; zero leads to the message below.
    const uint32_t page = editor ? CtlDialogGetPageFrame(editor) : 0;
    if (!page) {
        std::printf("-- no message editor\n");
        return;
    }
    // The size the content asks for is printed beside the rectangle the page got, which makes the
    // effect of the wide save label visible.
    const Coord2f measured = FrameGetNativeSizeOrZero(page);
    std::printf("-- editor at %s, its content %s measured %.0f x %.0f; box %s, save %s\n",
                Rect(FrameGetScreenRect(editor)).c_str(), Rect(FrameGetScreenRect(page)).c_str(), measured.x,
                measured.y, Rect(FrameGetScreenRect(FrameGetChild(page, DLG_GUILD_MOTD_CHILD_EDIT))).c_str(),
                Rect(FrameGetScreenRect(FrameGetChild(page, DLG_GUILD_MOTD_CHILD_SAVE))).c_str());
}

}  // namespace

// Runs the states one after another in a property context of its own. The startups come before
// that context is made, and the caller's context is put back before this one is destroyed, so the
// current context is not a destroyed one.
void UiDumpHudPanelsRun() {
    TextStartup();
    UiHudPanelsStartup();
    PropContext* props = PropContextCreate(0);
    PropContext* previous = PropContextGet();
    PropContextSet(props);
    static CTextTable texts;
    for (uint32_t s = 0; s < UI_HUD_PANELS_STATES; ++s) {
        const auto state = static_cast<UiHudPanelsState>(s);
        size_t count = 0;
        const UiHudPanelsText* entries = UiHudPanelsTexts(state, &count);
        std::vector<TextEntry> table;
        for (size_t i = 0; i < count; ++i)
            table.push_back(TextEntry{entries[i].id, entries[i].text});
        // Published again for each state, before its frames are built, because the save label
        // differs. The vector lives to the end of the pass, past the scene's destruction.
        texts.Publish(table.data(), table.size());
        UiHudPanelsScene scene = UiHudPanelsSceneBuild(state);
        UiHudPanelsRun(1.0f);
        std::printf("==== %s: %s\n", UiHudPanelsStateName(state), UiHudPanelsStateCaption(state));
        Step(UiHudPanelsStateCaption(state));
        switch (state) {
            case UI_HUD_PANELS_RESULT_ROWS: PrintRows(scene.frame); break;
            case UI_HUD_PANELS_RESULT_RANK: UiDumpDelvanesPrintRank(scene.frame); break;
            case UI_HUD_PANELS_MASTERY_TAB: PrintTab(scene.frame); break;
            case UI_HUD_PANELS_CREDITS: PrintCredits(scene.frame); break;
            case UI_HUD_PANELS_MOTD:
            case UI_HUD_PANELS_MOTD_WIDE: PrintEditor(scene.frame); break;
            // The enum's last value is the number of states; the loop stops short of it, and the
            // case only completes the switch.
            case UI_HUD_PANELS_STATES: break;
        }
        // Must come before the next build, which overwrites the scene's shared state and its
        // clock.
        UiHudPanelsSceneDestroy(&scene);
    }
    PropContextSet(previous);
    PropContextDestroy(props);
}
