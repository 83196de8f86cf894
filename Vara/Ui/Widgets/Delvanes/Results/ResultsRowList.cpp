// The Delvane run's score rows and the list that reveals them.

#include "Vara/Ui/Widgets/Delvanes/Results/ResultsRowList.h"

#include <algorithm>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"

namespace Ui::Delvanes {

namespace ResultsFile {

// Turns a run's breakdown into rows of label, value and tooltip, and brings them in one after
// another. A breakdown from the instance context rebuilds the list with its rows hidden;
// StartReveal then starts a clock that the update messages advance until each row has been shown.
// A row's child code is also its index, so building, layout, lookup and reveal agree through
// m_rowCount. The breakdown has to come before StartReveal, which does nothing on an empty list,
// and a later breakdown stops a reveal that is still running.
constexpr uint32_t TEXT_STYLES = 0x30;
constexpr int32_t LABEL_FONT = 4, VALUE_FONT = 8;
constexpr uint32_t LABEL_COLOR = 0xFFE8E0C8, VALUE_COLOR = 0xFFFFD700, NEGATIVE_COLOR = 0xFFFF4040;
constexpr float ROW_INSET = 12;

// The words go through "%s", so a percent sign in them is copied and not read as a conversion.
// They must not point into out itself, which is emptied first.
void SetCopy(TArray<char16_t>* out, const char16_t* words) {
    out->Clear();
    out->AppendPrintf(u"%s", words);
}

}  // namespace ResultsFile
using namespace ResultsFile;

int32_t ResultsEventValue(const TArray<uint32_t>& values) {
    // The server's values are signed; their sum is taken wide and held
    // within the range a row shows, so a large run cannot wrap to a
    // score of the other sign.
    int64_t sum = 0;
    // The cast comes before the widening: 0xFFFFFFFD counts as -3, so 5 and 0xFFFFFFFD give 2.
    // Widened as unsigned it would add 4294967293.
    for (uint32_t v : values)
        sum += static_cast<int32_t>(v);
    // 2147483647 and 1 sum to 2147483648 and are held at 2147483647; an empty array gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// ---- a row ----

void ResultsRow::OnCreate(void*) {
    for (uint32_t code : {RESULTS_ROW_LABEL, RESULTS_ROW_VALUE}) {
        const uint32_t text = FrameCreate(m_frameId, TEXT_STYLES, code, CtlTextProc, nullptr);
        if (!text)
            continue;
        // The texts take no mouse input, which leaves the pointer to the row and its OnFrameMsg.
        FrameSetMouseInput(text, 0);
        CtlTextSetFont(text, code == RESULTS_ROW_LABEL ? LABEL_FONT : VALUE_FONT);
        CtlTextSetColor(text, code == RESULTS_ROW_LABEL ? LABEL_COLOR : VALUE_COLOR);
    }
    // The pointer over the row shows its tooltip.
    FrameSetMouseInput(m_frameId, 0x100);
}

void ResultsRow::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    if (const uint32_t label = FrameGetChild(m_frameId, RESULTS_ROW_LABEL)) {
        const Coord2f n = FrameGetNativeSizeOrZero(label);
        // In a row 600 wide the label starts at 12 and is 288 wide, so it ends at the middle. The
        // max keeps the width from going negative in a row narrower than 24.
        FrameSetPosSize(label, Coord2f{ROW_INSET, (h - n.y) / 2}, Coord2f{std::max(0.0f, w / 2 - ROW_INSET), n.y});
    }
    if (const uint32_t value = FrameGetChild(m_frameId, RESULTS_ROW_VALUE)) {
        const Coord2f n = FrameGetNativeSizeOrZero(value);
        // The value keeps its native width and ends 12 from the right edge. Its position depends
        // on its text, which is why ShowValue asks for a new arrange.
        FrameSetPosSize(value, Coord2f{w - ROW_INSET - n.x, (h - n.y) / 2}, n);
    }
}

void ResultsRow::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    // The old tooltip goes on either kind of message, so leaving the row closes it and a repeated
    // enter never makes a second child with the same code.
    if (const uint32_t old = FrameGetChild(m_frameId, RESULTS_ROW_TOOLTIP))
        FrameDestroy(old);
    if (!CtlMsgUnsigned(in) || !m_tooltip.Count())
        return;
    // A local holds the coded text so that its pointer stays valid through the create call.
    const TArray<char16_t> coded = UiLiteral(m_tooltip.Data());
    CtlTooltipCreateText(m_frameId, RESULTS_ROW_TOOLTIP, CtlTooltipText{coded.Data(), 0});
}

void ResultsRow::SetLabel(const char16_t* words) {
    if (!words)
        return;
    SetCopy(&m_label, words);
    UiSetLiteralText(FrameGetChild(m_frameId, RESULTS_ROW_LABEL), words);
    FrameInvalidateArrange(m_frameId);
}

// Before the reveal the value is only stored; Reveal puts it on screen through ShowValue.
void ResultsRow::SetValue(int32_t value) {
    m_value = value;
    if (m_revealed)
        ShowValue();
}

void ResultsRow::SetTooltip(const char16_t* words) { SetCopy(&m_tooltip, words ? words : u""); }

void ResultsRow::Reveal(float fadeSeconds) {
    m_revealed = true;
    // The list passes its countdown as the fade, and that is negative after a long frame; the row
    // then appears with no fade.
    FrameTweenOpacity(m_frameId, 0, 1, std::max(0.0f, fadeSeconds), 0);
    ShowValue();
}

void ResultsRow::ShowValue() {
    char16_t text[32];
    DelvaneSignedText(m_value, text, 32);
    const uint32_t value = FrameGetChild(m_frameId, RESULTS_ROW_VALUE);
    UiSetLiteralText(value, text);
    // The colour is set on each call, so a value that changes sign changes colour in both
    // directions.
    if (value)
        CtlTextSetColor(value, m_value < 0 ? NEGATIVE_COLOR : VALUE_COLOR);
    FrameInvalidateArrange(m_frameId);
}

// ---- the list ----

void ResultsRowList::OnCreate(void*) {
    if ((m_instance = InstanceClientContext()))
        m_instance->AddListener(static_cast<InstanceClient::IInfiniteDungeonNotify*>(this));
    FrameSetMouseInput(m_frameId, 0x100);
}

void ResultsRowList::OnDestroy() {
    // The same base pointer as in OnCreate is given, so the registration matches. Left registered,
    // the list would be called after its destruction.
    if (m_instance)
        m_instance->RemoveListener(static_cast<InstanceClient::IInfiniteDungeonNotify*>(this));
    m_instance = nullptr;
}

void ResultsRowList::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumnPlaced(0, 0, true);
    for (uint32_t code = 0; code < m_rowCount; ++code) {
        CtlLayoutNode* node = layout->AddFramePlaced(code, 0, 0, true);
        node->SetDims(RESULTS_ROW_SIZE, CTL_DIMS_MIN);
        node->SetInsets(32, 1, 32, 1);
        // A row still hidden keeps its place, so the revealed ones stay put.
        node->SetKeepHidden(true);
    }
    layout->End();
}

void ResultsRowList::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && in)
        Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
}

// A second call restarts the clock but keeps the rows already shown. With 0 seconds the next
// update shows all that are left.
void ResultsRowList::StartReveal(float seconds) {
    if (m_revealedCount >= m_rowCount)
        return;
    m_elapsed = 0;
    m_countdown = 0;
    m_revealDuration = seconds;
    m_revealing = true;
}

ResultsRow* ResultsRowList::Row(uint32_t code) const {
    const uint32_t row = code < m_rowCount ? FrameGetChild(m_frameId, code) : 0;
    return row && FrameHasClass(row, TCtlInstance<ResultsRow>::Proc) ? static_cast<ResultsRow*>(FrameGetInstance(row))
                                                                    : nullptr;
}

ResultsRow* ResultsRowList::AddRow() {
    CtlCreateParam param{static_cast<CtlInstanceBase*>(this), 0};
    const uint32_t frame =
        FrameCreate(m_frameId, RESULTS_ROW_STYLES, m_rowCount, TCtlInstance<ResultsRow>::Proc, &param);
    if (!frame)
        return nullptr;
    FrameShow(frame, false);
    // The count rises only once the frame exists. After a failed creation the next row takes the
    // same code, so the codes have no gap.
    ++m_rowCount;
    auto* row = static_cast<ResultsRow*>(FrameGetInstance(frame));
    ASSERTMSG(row, "ptr");
    return row;
}

void ResultsRowList::OnBreakdown(const InstanceClient::InstanceBreakdown& breakdown) {
    // A later breakdown replaces the rows of the one before: the codes
    // start at 0 again, and two rows may not share one.
    for (uint32_t code = 0; code < m_rowCount; ++code)
        if (const uint32_t old = FrameGetChild(m_frameId, code))
            FrameDestroy(old);
    // AddRow takes m_rowCount as the new row's code, so the counts go back to 0 before the first
    // row is added.
    m_revealedCount = 0;
    m_rowCount = 0;
    m_elapsed = m_countdown = m_revealDuration = 0;
    m_revealing = false;
    const auto total = [&](unsigned i) { return static_cast<int32_t>(breakdown.totals[i]); };
    if (ResultsRow* row = AddRow()) {
        row->SetLabel(u"Scale score");
        row->SetValue(total(0));
        TArray<char16_t> tooltip;
        tooltip.AppendPrintf(u"Scale score: %d\nBefore the scale's bonus: %d", total(0), total(1));
        row->SetTooltip(tooltip.Data());
    }
    for (const InstanceClient::InstanceEventScore& event : breakdown.eventScores) {
        ResultsRow* row = AddRow();
        if (!row)
            continue;
        TArray<char16_t> name, tooltip;
        name.AppendPrintf(u"Event %u", event.first);
        row->SetLabel(name.Data());
        row->SetValue(ResultsEventValue(event.values));
        tooltip.AppendPrintf(u"%s", name.Data());
        for (unsigned j = 0; j < event.values.Count(); ++j)
            tooltip.AppendPrintf(u"\n%u. %d \u00d7 %u", j + 1, static_cast<int32_t>(event.values[j]), event.second);
        row->SetTooltip(tooltip.Data());
    }
    if (ResultsRow* row = AddRow()) {
        row->SetLabel(u"Bonus");
        row->SetValue(total(2));
        row->SetTooltip(u"Points the run earned beyond its events");
    }
    if (ResultsRow* row = AddRow()) {
        row->SetLabel(u"Penalty");
        row->SetValue(total(3));
        row->SetTooltip(u"Points the run lost");
    }
    // BuildLayout walks m_rowCount, so the layout is rebuilt only after the last row has been
    // added.
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void ResultsRowList::Update(float dt) {
    if (!m_revealing || m_revealedCount >= m_rowCount)
        return;
    m_elapsed += dt;
    m_countdown -= dt;
    // m_rowCount is not 0 here, as an empty list has already returned. Five rows over 0.3 s give
    // an interval of 0.06 s.
    const float interval = m_revealDuration / static_cast<float>(m_rowCount);
    if (m_countdown <= 0) {
        // Adding the interval, not setting it, carries lateness over. With 0.06 s and a first
        // update of 0.02 s the countdown goes from -0.02 to 0.04: the first row fades over 0.04 s,
        // just until the second is due.
        m_countdown += interval;
        RevealNext(m_countdown);
    }
    // One row an update: on frames longer than the interval the time runs
    // out first, and the rows still hidden then come in together.
    if (m_elapsed >= m_revealDuration) {
        while (m_revealedCount < m_rowCount)
            RevealNext(interval);
        m_revealing = false;
    }
}

void ResultsRowList::RevealNext(float fadeSeconds) {
    if (m_revealedCount >= m_rowCount)
        return;
    const uint32_t frame = FrameGetChild(m_frameId, m_revealedCount);
    if (frame)
        FrameShow(frame, true);
    if (ResultsRow* row = Row(m_revealedCount))
        row->Reveal(fadeSeconds);
    // The count moves on even when the row's frame is missing; otherwise the closing loop in
    // Update would not end.
    ++m_revealedCount;
}

}  // namespace Ui::Delvanes
