// The Delvanes' form of vl2-ui-dump (--delvanes): each state of
// UiDumpDelvanesScene.h in turn, let run until its animations and timers
// settle, then its frame tree, its draw list and the words it shows.

#include "tools/UiDump/UiDumpDelvanes.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/Ui/Widgets/Delvanes/Results/ResPR.h"
#include "Vara/Ui/Widgets/Ladder/LdrWidgets.h"
#include "Vara/Ui/Widgets/Dialog/DlgGemPurchaseConfirmation.h"
#include "tools/UiDump/UiDumpDelvanesScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// Plays the scenes of UiDumpDelvanesScene.h one after another and prints what each holds.
// UiDumpDelvanesRun sets up a property context and one text table, then for each state builds the
// scene, runs its frames, prints and destroys it before the next begins. PrintTexts walks the
// frames for words, while PrintState asks the panels for figures that their words may not show.
// The property context must be set before the first build, which saves and replaces slots in it,
// and must last until the final destroy puts them back.
constexpr TextEntry TEXTS[] = {{UI_TEXT_LITERAL_LINE, u"%str1%"}, {49780, u"%num1%"}};

// Goes depth first, so a frame's own text comes before its children's. Hidden texts are printed
// too, with a mark. A text that is empty or starts with the terminator is skipped.
void PrintTexts(uint32_t frameId) {
    if (FrameHasClass(frameId, CtlTextProc)) {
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

// A scene's frame may be the dialog around a panel, while the state getters want the panel itself.
// A frame of another class passes through unchanged.
uint32_t Page(uint32_t frame) { return FrameHasClass(frame, CtlDialogProc) ? CtlDialogGetPageFrame(frame) : frame; }

// The summary's season page.
void PrintSeasonPage(uint32_t page) {
    using namespace Ui::Delvanes;
    // A lookup that fails hands 0 to the next one, and UiDumpDelvanesPrintRank prints nothing for
    // 0, so a summary without a season page needs no case of its own.
    const uint32_t results = page ? FrameGetChild(page, SS_SUMMARY_RESULTS) : 0;
    const uint32_t choice = results ? FrameGetChild(results, SS_RESULTS_CHOICE) : 0;
    UiDumpDelvanesPrintRank(choice ? FrameGetChild(choice, SS_CHOICE_SEASON) : 0);
}

// What the panels hold beyond their words.
void PrintState(const UiDelvanesScene& scene) {
    using namespace Ui::Delvanes;
    if (scene.state == UI_DELVANES_HUD_STATUS) {
        // Starts zeroed: if the read fails and leaves it untouched, markers is 0 and the loop
        // below does not run.
        SsScoreBarState bar{};
        if (SsScoreBarGetState(FrameGetChild(scene.frame, DELVANE_HUD_BAR), &bar))
            std::printf("score bar: %d of %d, fill %.3f, next marker %u of %u\n", bar.current, bar.maximum,
                        bar.percent, bar.nextMarker, bar.markers);
        // The markers' child codes under the bar start at 1, so three markers are children 1 to 3.
        for (uint32_t m = 1; m <= bar.markers; ++m) {
            SsMarkerState marker{};
            if (SsThresholdMarkerGetState(FrameGetChild(FrameGetChild(scene.frame, DELVANE_HUD_BAR), m), &marker))
                std::printf("marker %u: value %d, %u pips in state %u\n", m, marker.value, marker.pips,
                            marker.pipState);
        }
    } else if (scene.state == UI_DELVANES_SUMMARY || scene.state == UI_DELVANES_SUMMARY_ROWS) {
        SsSummaryState summary{};
        if (SsSummaryGetState(Page(scene.frame), &summary))
            std::printf("summary: total %d shown %d, choice state %u, bar %.2f\n", summary.total, summary.shown,
                        summary.choiceState, summary.progress);
        PrintSeasonPage(Page(scene.frame));
    } else if (scene.state == UI_DELVANES_GEM || scene.state == UI_DELVANES_GEM_RED) {
        DlgGemPurchaseState gem{};
        if (DlgGemPurchaseGetState(Page(scene.frame), &gem))
            std::printf("gem price %u%s, confirm %s\n", gem.price, gem.red ? " in red" : "",
                        gem.confirmEnabled ? "enabled" : "disabled");
    }
}

}  // namespace

void UiDumpDelvanesRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    static CTextTable texts;
    std::vector<TextEntry> entries(std::begin(TEXTS), std::end(TEXTS));
    const UiDelvanesText* ladder = nullptr;
    for (uint32_t i = 0, n = UiDelvanesTexts(&ladder); i < n; ++i)
        entries.push_back(TextEntry{ladder[i].id, ladder[i].text});
    // The season ladder's texts are joined in first, so one table serves both kinds. Both it and
    // entries outlive the last scene.
    texts.Publish(entries.data(), entries.size());
    for (uint32_t s = 0; s < UI_DELVANES_STATES; ++s) {
        const auto state = static_cast<UiDelvanesState>(s);
        UiDelvanesScene scene = UiDelvanesSceneBuild(state);
        // The tween clock counts in milliseconds and FrameUpdate in seconds, so both move by the
        // same 50 ms. The lambda captures nothing, as it must to become the plain function pointer
        // that the scene's loop takes.
        UiDelvanesSceneRun([] {
            g_tweenNow += 50;
            TextAdvance(1);
            FrameUpdate(0.05f, 0, 0);
        });
        std::printf("==== %s: %s\n", UiDelvanesStateName(state), UiDelvanesStateCaption(state));
        Step(UiDelvanesStateCaption(state));
        if (scene.frame) {
            PrintTexts(scene.frame);
            PrintState(scene);
        } else {
            std::printf("nothing opened\n");
        }
        // Must come before the next build, which overwrites the single pointer to the live scene.
        UiDelvanesSceneDestroy(&scene);
    }
    // Unset before it is destroyed, so the current context never points at freed memory.
    PropContextSet(nullptr);
    PropContextDestroy(props);
}

void UiDumpDelvanesPrintRank(uint32_t season) {
    using namespace Ui::Delvanes;
    // The class is checked before the cast because the frame's instance comes back untyped.
    const auto* rank = season && FrameHasClass(season, TCtlInstance<ResPR>::Proc)
                           ? static_cast<const ResPR*>(FrameGetInstance(season))
                           : nullptr;
    if (!rank || !rank->GetLadder())
        return;
    const uint32_t bar = FrameGetChild(season, RESPR_BAR);
    const auto* segment = bar ? static_cast<Ui::Ladder::LdrBar*>(FrameGetInstance(bar))->Segment() : nullptr;
    const LadderDivisionDef* division = segment ? segment->GetDivision() : nullptr;
    if (!division)
        return;
    std::printf("season page: division %d at %u of %u points, pips", LadderDivisionIndex(rank->GetLadder(), division),
                segment->ShownPoints(), segment->TargetPoints());
    // A tier whose frame is missing is left out, so fewer numbers than tierCount can appear. The
    // line is ended by the emblem's print below.
    for (uint32_t i = 0; i < division->tierCount; ++i)
        if (const uint32_t tier = FrameGetChild(segment->m_frameId, Ui::Ladder::LDR_SEGMENT_TIERS + i))
            std::printf(" %u", static_cast<Ui::Ladder::LdrTier*>(FrameGetInstance(tier))->FilledPips());
    const uint32_t icon = FrameGetChild(season, RESPR_ICON);
    std::printf(", emblem %08x\n",
                icon ? static_cast<Ui::Ladder::LdrDivisionIcon*>(FrameGetInstance(icon))->GetDisplay() : 0u);
}
