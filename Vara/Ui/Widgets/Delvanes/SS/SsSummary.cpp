// The Delvane score summary: the run's total counted up, and the results
// that turn, after a timed bar, to the player's season progress.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/Ui/Widgets/Delvanes/Results/ResPR.h"
#include "Vara/Ui/Widgets/Delvanes/Results/ResultsRowList.h"
#include "Vara/World/Instance/InsCliContext.h"

namespace Ui::Delvanes {

namespace SummaryFile {

// Shows a run's total and its detailed results side by side in a dialog, and turns the results by
// itself from the score rows to the season page. The total panel and the row list each listen for
// the breakdown on their own; no panel hands it to another. Timers start each phase and update
// messages carry it along: the total's count-up, and the choice panel's steps through states 0 to
// 3. Both panels wait the same first delay, so the total and the rows start together. The close
// button's notification goes from the results panel through IOwner to the dialog, which closes its
// own frame.
constexpr uint32_t STYLES = 0x30, CHILD_STYLES = 0x30;
constexpr uint32_t MOUSE_INPUT = 0x11F;
constexpr uint32_t ROW = 0x112, ROW_CHILD = 0x94, LEFT_SPACE = 0x4;
constexpr uint32_t TOTAL_COLOR = 0xFFFFD700, NEGATIVE_COLOR = 0xFFFF4040;
constexpr uint32_t HIGHLIGHT = 0xFFFFEAB8, PLAIN = 0xFFB4B4B4;
constexpr uint32_t PANEL_COLOR = 0xC0182028;
constexpr uint32_t TIMER_TOTAL = 1, TIMER_CHOICE = 2;
constexpr float FIRST_DELAY = 0.3f;
constexpr int32_t TOTAL_FONT = 8;

// Returns 0 when the text cannot be created, so a caller that sets more on it tests the result
// first.
uint32_t Text(uint32_t parent, uint32_t styles, uint32_t code, int32_t font, const char16_t* words) {
    const uint32_t text = FrameCreate(parent, styles, code, CtlTextProc, nullptr);
    if (!text)
        return 0;
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, font);
    UiSetLiteralText(text, words);
    return text;
}

void Backdrop(uint32_t parent, uint32_t code) {
    if (auto* image = CtlInstanceCreateChild<SimpleImage>(parent, CHILD_STYLES, code, nullptr)) {
        image->SetFill();
        image->SetColor(PANEL_COLOR);
        // Depth -1 puts the plain colour behind the siblings that share the panel.
        FrameSetDepth(FrameGetChild(parent, code), -1);
    }
}

// The children down the panel from its top (y grows upward).
void StackDown(uint32_t frame, const FrameArrangeRecord& r, std::initializer_list<uint32_t> codes, float line) {
    // At height 110 with lines of 36, the first child covers 70 to 106 and the second 30 to 66,
    // which leaves 4 between them.
    float top = r.height - 4;
    for (uint32_t code : codes) {
        const uint32_t child = FrameGetChild(frame, code);
        // A missing child is skipped before top moves, so the next one takes its place and no gap
        // shows.
        if (!child)
            continue;
        FrameSetPosSize(child, Coord2f{8, top - line}, Coord2f{r.width - 16, line});
        top -= line + 4;
    }
}

// ---- the total ----

class CTotalPanel final : public CCtlController, private InstanceClient::IInfiniteDungeonNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void*) override {
        if ((m_instance = InstanceClientContext()))
            m_instance->AddListener(static_cast<InstanceClient::IInfiniteDungeonNotify*>(this));
        Backdrop(m_frameId, SS_TOTAL_IMAGE);
        // The score line starts transparent; its reveal fades it in.
        if (const uint32_t line = Text(m_frameId, CHILD_STYLES, SS_TOTAL_LINE, TOTAL_FONT, u"")) {
            FrameSetOpacity(line, 0);
            CtlTextSetColor(line, TOTAL_COLOR);
        }
        Text(m_frameId, CHILD_STYLES, SS_TOTAL_TEXT, 0, u"Run total");
        FrameSetTimer(m_frameId, TIMER_TOTAL, SS_TOTAL_DELAY_SECONDS);
    }
    void OnDestroy() override {
        // The panel has to leave the context's listeners before it goes, or a later breakdown
        // would call a destroyed object.
        if (m_instance)
            m_instance->RemoveListener(static_cast<InstanceClient::IInfiniteDungeonNotify*>(this));
        m_instance = nullptr;
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{140, 110}; }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(FrameGetChild(m_frameId, SS_TOTAL_IMAGE), Coord2f{0, 0}, Coord2f{record->width, record->height});
        StackDown(m_frameId, *record, {SS_TOTAL_TEXT, SS_TOTAL_LINE}, 36);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // The id is checked so that only this panel's own timer starts the count.
        if (msgId == FRAME_MSG_TIMER && static_cast<const FrameTimerRecord*>(in)->id == TIMER_TOTAL) {
            // The reveal: the line fades in while the counter counts up.
            FrameTweenOpacity(FrameGetChild(m_frameId, SS_TOTAL_LINE), 0, 1, SS_REVEAL_SECONDS, 0);
            m_counting = true;
            // The clock restarts before Show, so the first text of the count is 0 whatever the
            // total is.
            m_countTime = 0;
            Show();
        } else if (msgId == FRAME_MSG_UPDATE && in && m_counting) {
            m_countTime += static_cast<const FrameUpdateRecord*>(in)->elapsed;
            Show();
        }
    }

    int32_t m_total = 0, m_shown = 0;

private:
    void OnBreakdown(const InstanceClient::InstanceBreakdown& breakdown) override {
        m_total = static_cast<int32_t>(breakdown.totals[4]);
        // The colour follows the final total and not the number shown, so a negative run is red
        // from the start of its count, even while the line still reads 0.
        if (const uint32_t line = FrameGetChild(m_frameId, SS_TOTAL_LINE))
            CtlTextSetColor(line, m_total < 0 ? NEGATIVE_COLOR : TOTAL_COLOR);
        Show();
    }
    void Show() {
        // Until the timer starts the count, f is 0, so a breakdown that arrives early stores the
        // total without giving it away.
        const float f = m_counting ? std::clamp(m_countTime / SS_REVEAL_SECONDS, 0.0f, 1.0f) : 0.0f;
        // The product is taken in double, which holds any 32-bit total exactly; a float would lose
        // the low digits of large ones. Halfway through 1001 gives 500.5 and shows 501, and at the
        // end f is 1 and the total itself stands.
        m_shown = static_cast<int32_t>(std::lround(static_cast<double>(m_total) * f));
        if (f >= 1.0f)
            m_counting = false;
        char16_t text[32];
        DelvaneSignedText(m_shown, text, 32);
        UiSetLiteralText(FrameGetChild(m_frameId, SS_TOTAL_LINE), text);
    }

    InstanceClient::CContext* m_instance = nullptr;
    float m_countTime = 0;
    bool m_counting = false;
};

// ---- the results and their choice panel ----

class CChoicePanel final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void OnCreate(void*) override {
        Backdrop(m_frameId, SS_CHOICE_IMAGE);
        if (const uint32_t label = Text(m_frameId, 0x1830, SS_CHOICE_LABEL_1, 0, u"Results"))
            FrameSetDepth(label, 1);
        Text(m_frameId, 0x1830, SS_CHOICE_LABEL_2, 0, u"Season");
        // The run's score rows, filled by the breakdown that opened the
        // summary and revealed when the first panel starts.
        CtlCreateParam rows{this, 0};
        if (const uint32_t list = FrameCreate(m_frameId, CHILD_STYLES | FRAME_STYLE_INSTANCE_PRESET, SS_CHOICE_FIRST,
                                              TCtlInstance<ResultsRowList>::Proc, &rows))
            FrameSetOpacity(list, 0);
        // The player's season progress, faded in when the panel turns.
        CtlCreateParam season{this, 0};
        if (const uint32_t page = FrameCreate(m_frameId, CHILD_STYLES | FRAME_STYLE_INSTANCE_PRESET, SS_CHOICE_SEASON,
                                              TCtlInstance<ResPR>::Proc, &season))
            FrameSetOpacity(page, 0);
        if (const uint32_t bar = FrameCreate(m_frameId, STYLES, SS_CHOICE_PROGRESS, CtlProgressProc, nullptr)) {
            CtlProgressSetSmoothTime(bar, 0.1f);
            CtlProgressSetRatio(bar, 0);
            // The bar stays hidden until Timer enters state 2, as there is nothing to time while
            // the rows are still coming in.
            DelvaneShow(bar, false);
        }
        Highlight(1);
        // This timer moves the panel out of state 0; Timer decides from m_state what each later
        // firing means.
        FrameSetTimer(m_frameId, TIMER_CHOICE, SS_TOTAL_DELAY_SECONDS);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // The labels, the rows (or the season's line) and the bar.
        const Coord2f rows = Rows();
        *record->nativeSize = Coord2f{std::max(250.0f, rows.x + 16), 28 + 4 + rows.y + 34};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(FrameGetChild(m_frameId, SS_CHOICE_IMAGE), Coord2f{0, 0}, Coord2f{record->width, record->height});
        const float half = record->width / 2;
        // The labels along the top, the panels under them, the bar at the
        // bottom (y grows upward).
        const float top = record->height - 28;
        FrameSetPosSize(FrameGetChild(m_frameId, SS_CHOICE_LABEL_1), Coord2f{8, top}, Coord2f{half - 8, 24});
        FrameSetPosSize(FrameGetChild(m_frameId, SS_CHOICE_LABEL_2), Coord2f{half, top}, Coord2f{half - 8, 24});
        // The pages get their native height or what is left above the bar, whichever is less. At a
        // height of 126, top is 98 and the pages keep their 60; at 100, top is 72 and they shrink
        // to 36.
        const float rows = std::min(Rows().y, std::max(0.0f, top - 4 - 32));
        // Both pages take the same rectangle; the turn between them is made with opacity alone,
        // without a new arrange.
        for (uint32_t code : {SS_CHOICE_FIRST, SS_CHOICE_SEASON})
            FrameSetPosSize(FrameGetChild(m_frameId, code), Coord2f{8, top - 4 - rows}, Coord2f{record->width - 16, rows});
        FrameSetPosSize(FrameGetChild(m_frameId, SS_CHOICE_PROGRESS), Coord2f{8, 8}, Coord2f{record->width - 16, 16});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER && static_cast<const FrameTimerRecord*>(in)->id == TIMER_CHOICE) {
            Timer();
        } else if (msgId == FRAME_MSG_UPDATE && in && m_state == 2) {
            m_countTime += static_cast<const FrameUpdateRecord*>(in)->elapsed;
            const uint32_t bar = FrameGetChild(m_frameId, SS_CHOICE_PROGRESS);
            // Once the bar is full this branch is closed, so the timer that turns the page is set
            // once and not on each update.
            if (m_progress < 1.0f) {
                m_progress = std::clamp(m_countTime / SS_COUNT_SECONDS, 0.0f, 1.0f);
                CtlProgressSetRatio(bar, m_progress);
                if (m_progress >= 1.0f)
                    FrameSetTimer(m_frameId, TIMER_CHOICE, 0);
            }
        }
    }

    // Turns to the rows (1) or to the season page (2); other kinds change nothing. The fades start
    // from the present opacities, so a turn made in the middle of another goes on from what is on
    // screen.
    void Select(uint32_t kind) {
        const uint32_t first = FrameGetChild(m_frameId, SS_CHOICE_FIRST);
        const uint32_t season = FrameGetChild(m_frameId, SS_CHOICE_SEASON);
        // A missing list counts as transparent. The clamp keeps the fade times below, which are
        // scaled by a, from going negative.
        const float a = std::clamp(first ? FrameGetOpacity(first) : 0.0f, 0.0f, 1.0f);
        const float b = season ? FrameGetOpacity(season) : 0.0f;
        if (kind == 1) {
            // The time is the share of the fade still to go: with the rows at 0.25 it is 0.225 s,
            // and with the rows fully shown it is 0. Both pages use the same time, so they finish
            // together.
            FrameTweenOpacity(first, a, 1, (1 - a) * FIRST_DELAY, 0);
            FrameTweenOpacity(season, b, 0, (1 - a) * FIRST_DELAY, 0);
            Highlight(1);
        } else if (kind == 2) {
            // State 3 is the last one. It stops the bar's clock, and Timer ignores a timer still
            // pending, so the automatic turn does not follow one already made. Kind 1 leaves the
            // state alone, so going back to the rows from here does not start the bar again.
            m_state = 3;
            DelvaneShow(FrameGetChild(m_frameId, SS_CHOICE_PROGRESS), false);
            FrameTweenOpacity(first, a, 0, a * FIRST_DELAY, 0);
            FrameTweenOpacity(season, b, 1, a * FIRST_DELAY, 0);
            Highlight(2);
        }
    }

    uint32_t m_state = 0;
    float m_countTime = 0, m_progress = 0;

private:
    // Carries the automatic sequence: 0 starts the rows, 1 shows the bar, 2 turns to the season
    // page, and 3 does nothing.
    void Timer() {
        switch (m_state) {
        case 0:
            // The first panel starts (it fades in over 0.3 s) and its rows
            // are revealed one by one over the same time.
            FrameTweenOpacity(FrameGetChild(m_frameId, SS_CHOICE_FIRST), 0, 1, FIRST_DELAY, 0);
            if (const uint32_t list = FrameGetChild(m_frameId, SS_CHOICE_FIRST))
                if (FrameHasClass(list, TCtlInstance<ResultsRowList>::Proc))
                    static_cast<ResultsRowList*>(FrameGetInstance(list))->StartReveal(FIRST_DELAY);
            m_state = 1;
            // The next step waits for the same 0.3 s as the fade and the reveal, so the bar
            // appears when the rows are in.
            FrameSetTimer(m_frameId, TIMER_CHOICE, FIRST_DELAY);
            break;
        case 1:
            DelvaneShow(FrameGetChild(m_frameId, SS_CHOICE_PROGRESS), true);
            m_countTime = 0;
            // No timer is set here. The updates fill the bar over SS_COUNT_SECONDS, and OnFrameMsg
            // sets the timer once it is full.
            m_state = 2;
            break;
        // Select moves the state on to 3, so the automatic turn and a turn from outside end in the
        // same way.
        case 2: Select(2); break;
        default: break;
        }
    }
    // The larger of the rows and the season page, at least 60 high.
    Coord2f Rows() const {
        const uint32_t list = FrameGetChild(m_frameId, SS_CHOICE_FIRST);
        const uint32_t season = FrameGetChild(m_frameId, SS_CHOICE_SEASON);
        const Coord2f n = list ? FrameGetNativeSizeOrZero(list) : Coord2f{0, 0};
        const Coord2f p = season ? FrameGetNativeSizeOrZero(season) : Coord2f{0, 0};
        // The hidden page is measured as well, so the panel has room for both and need not change
        // its size at the turn.
        return Coord2f{std::max(n.x, p.x), std::max({60.0f, n.y, p.y})};
    }
    void Highlight(uint32_t which) {
        CtlTextSetColor(FrameGetChild(m_frameId, SS_CHOICE_LABEL_1), which == 1 ? HIGHLIGHT : PLAIN);
        CtlTextSetColor(FrameGetChild(m_frameId, SS_CHOICE_LABEL_2), which == 2 ? HIGHLIGHT : PLAIN);
    }
};

class IOwner {
public:
    virtual void CloseSummary() = 0;

protected:
    // Protected and not virtual: the results panel can call its owner through this interface but
    // cannot delete it.
    ~IOwner() = default;
};

class CResultsPanel final : public CtlInstanceBase {
public:
    void OnCreate(void*) override {
        Backdrop(m_frameId, SS_RESULTS_IMAGE);
        CtlCreateParam param{this, 0};
        FrameCreate(m_frameId, CHILD_STYLES | FRAME_STYLE_INSTANCE_PRESET, SS_RESULTS_CHOICE,
                    TCtlInstance<CChoicePanel>::Proc, &param);
        // The coded label sits in a local so that its pointer is still valid while the button is
        // created from it.
        TArray<char16_t> label;
        UiLiteral(&label, u"Continue");
        if (const uint32_t close = FrameCreate(m_frameId, STYLES, SS_RESULTS_CLOSE, CtlBtnNormalProc, label.Data()))
            FrameSetMouseInput(close, MOUSE_INPUT);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        const uint32_t choice = FrameGetChild(m_frameId, SS_RESULTS_CHOICE);
        const Coord2f n = choice ? FrameGetNativeSizeOrZero(choice) : Coord2f{250, 140};
        *record->nativeSize = Coord2f{std::max(270.0f, n.x + 20), std::max(200.0f, n.y + 60)};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        FrameSetPosSize(FrameGetChild(m_frameId, SS_RESULTS_IMAGE), Coord2f{0, 0}, Coord2f{record->width, record->height});
        // The choice panel above, the close button in the bottom right.
        FrameSetPosSize(FrameGetChild(m_frameId, SS_RESULTS_CHOICE), Coord2f{10, 50},
                        Coord2f{record->width - 20, record->height - 60});
        if (const uint32_t close = FrameGetChild(m_frameId, SS_RESULTS_CLOSE)) {
            const Coord2f n = FrameGetNativeSizeOrZero(close);
            // The button keeps its native size, and its right edge stays 10 from the panel's at
            // any width.
            FrameSetPosSize(close, Coord2f{record->width - n.x - 10, 10}, n);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // Without an owner the notification is left unhandled. The test also keeps the cast and
        // the call below off a null pointer.
        if (record->childCode == SS_RESULTS_CLOSE && record->notifyId == 3 && m_notifyTarget) {
            // The record is marked before CloseSummary, so nothing here is touched after the
            // dialog has been told to close.
            record->handled = 1;
            static_cast<IOwner*>(m_notifyTarget)->CloseSummary();
        }
    }
};

// ---- the dialog ----

class CSummaryDialog final : public CCtlController, private IOwner {
public:
    void OnCreate(void*) override {
        Ui::DialogManagerGet()->HoldDialog(DELVANE_SUMMARY_ID);
        // Remembers the hold, so that OnDestroy releases exactly what was taken here and does so
        // once.
        m_held = true;
        const uint32_t dialog = FrameGetParent(m_frameId);
        // The background calls are meant for a dialog frame, so a page placed under another kind
        // of parent skips them and still builds its children.
        if (dialog && FrameHasClass(dialog, CtlDialogProc)) {
            CtlDialogSetBackgroundBase(dialog, 31);
            CtlDialogSetBackgroundMask(dialog, 2);
            CtlDialogSetBackgroundMask2(dialog, 2);
        }
        FrameCreate(m_frameId, CHILD_STYLES, SS_SUMMARY_TOTAL, TCtlInstance<CTotalPanel>::Proc, nullptr);
        // The cast matters: the pointer travels untyped and CResultsPanel reads it back as an
        // IOwner*. This class has two bases, so a plain this could carry a different address.
        CtlCreateParam param{static_cast<IOwner*>(this), 0};
        FrameCreate(m_frameId, CHILD_STYLES | FRAME_STYLE_INSTANCE_PRESET, SS_SUMMARY_RESULTS,
                    TCtlInstance<CResultsPanel>::Proc, &param);
        FrameSetMouseInput(m_frameId, MOUSE_INPUT);
    }
    void OnDestroy() override {
        if (m_held)
            Ui::DialogManagerGet()->ReleaseDialog(DELVANE_SUMMARY_ID);
        m_held = false;
    }
    void BuildLayout(CtlWidgetLayout* layout) override {
        // Only the two panels and a space of 10 between them are laid out here; each panel
        // arranges its own children.
        layout->BeginRow(ROW);
        layout->AddFrame(SS_SUMMARY_TOTAL, ROW_CHILD);
        layout->AddSpace(10, LEFT_SPACE);
        layout->AddFrame(SS_SUMMARY_RESULTS, ROW_CHILD);
        layout->End();
    }

private:
    void CloseSummary() override { FrameClose(m_frameId); }
    bool m_held = false;
};

// Walks from the page through the results panel to the choice panel, and gives null if either is
// missing. The casts rest on the child codes, so callers first check that the page is a summary
// dialog.
CChoicePanel* Choice(uint32_t page) {
    const uint32_t results = page ? FrameGetChild(page, SS_SUMMARY_RESULTS) : 0;
    const uint32_t choice = results ? FrameGetChild(results, SS_RESULTS_CHOICE) : 0;
    return choice ? static_cast<CChoicePanel*>(FrameGetInstance(choice)) : nullptr;
}

}  // namespace SummaryFile
using namespace SummaryFile;

// The two functions below recognise a summary page by this proc, so the dialog has to be created
// with it and not with the template's own proc.
void SsSummaryDialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSummaryDialog>::Proc(hdr, in, out);
}

bool SsSummaryGetState(uint32_t page, SsSummaryState* out) {
    if (!page || !FrameHasClass(page, SsSummaryDialogProc) || !out)
        return false;
    const uint32_t total = FrameGetChild(page, SS_SUMMARY_TOTAL);
    const auto* panel = total ? static_cast<const CTotalPanel*>(FrameGetInstance(total)) : nullptr;
    const CChoicePanel* choice = Choice(page);
    // Both panels are needed, so a summary only partly built gives false and out is not written.
    if (!panel || !choice)
        return false;
    *out = SsSummaryState{panel->m_total, panel->m_shown, panel->m_total < 0, choice->m_state, choice->m_progress};
    return true;
}

// Does nothing for a frame of another class or a page without its choice panel. Kind 2 ends the
// automatic sequence at once, while kind 1 lets a running bar go on and turn the page when it is
// full.
void SsChoiceSelect(uint32_t page, uint32_t kind) {
    if (page && FrameHasClass(page, SsSummaryDialogProc))
        if (CChoicePanel* choice = Choice(page))
            choice->Select(kind);
}

}  // namespace Ui::Delvanes
