// The scale list tab: one row per scale the content defines, in its order.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Core/Platform/Common/Log.h"

namespace Ui::Delvanes {

namespace ScaleListFile {

// Builds a scrolling list with one row for each Delvane scale that passes its content checks.
// CScaleList creates the scroll view and its list page in OnCreate, reads the scale table and the
// shared sources, and hands each accepted scale to CSclListEntry::SetScale. A row creates its
// fixed children in its own OnCreate, so SetScale finds them by code and gives them content. Rows
// are filled once, while the tab is being created; a later change in completion does not reach
// them.
constexpr uint32_t VIEW_STYLES = 0x52030, LIST_STYLES = 0x30, ROW_STYLES = 0x30, CHILD_STYLES = 0x30;
constexpr uint32_t MOUSE_INPUT = 0x11F;
constexpr uint32_t ROW_LEFT = 0x114, ROW_CHILD = 0x94, LEFT_SPACE = 0x4;
constexpr float ICON = 32;
constexpr uint32_t DONE_COLOR = 0xFF6FD06F, OPEN_COLOR = 0xFF606060, GAMBIT_COLOR = 0xFFB08CF0;

class CSclListEntry final : public CCtlController {
public:
    void OnCreate(void*) override {
        if (auto* mark = CtlInstanceCreateChild<SimpleImage>(m_frameId, CHILD_STYLES, SCL_ENTRY_MARK, nullptr))
            (void)mark;
        for (uint32_t code : {SCL_ENTRY_SCALE, SCL_ENTRY_ISLAND})
            if (const uint32_t text = FrameCreate(m_frameId, CHILD_STYLES, code, CtlTextProc, nullptr))
                FrameSetMouseInput(text, 0);
        if (const uint32_t figure = FrameCreate(m_frameId, 0x30, SCL_ENTRY_FIGURE, CtlTextProc, nullptr))
            FrameSetMouseInput(figure, 0);
    }

    // Every gambit slot is placed by code whatever the scale's count, so the layout does not need
    // to know how many icons SetScale made. The codes must stay in step with those used there.
    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->Clear();
        layout->BeginRow(ROW_LEFT);
        layout->AddFrameSized(SCL_ENTRY_MARK, ROW_CHILD, Coord2f{ICON - 8, ICON - 8}, CTL_DIMS_FIXED);
        layout->AddSpace(4, LEFT_SPACE);
        // A child that could not be created is skipped together with the gap after it, so the
        // remaining texts close up.
        for (uint32_t code : {SCL_ENTRY_SCALE, SCL_ENTRY_ISLAND, SCL_ENTRY_FIGURE})
            if (FrameGetChild(m_frameId, code)) {
                layout->AddFrame(code, ROW_CHILD);
                layout->AddSpace(8, LEFT_SPACE);
            }
        for (uint32_t g = 0; g < DELVANE_GAMBITS_MAX; ++g) {
            layout->AddSpace(2, LEFT_SPACE);
            layout->AddFrameSized(SCL_ENTRY_GAMBIT_FIRST + g, ROW_CHILD, Coord2f{ICON - 4, ICON - 4}, CTL_DIMS_FIXED);
        }
        layout->End();
    }

    // A row is as wide as the list.
    void OnMeasure(FrameMeasureRecord* record) override {
        CCtlController::OnMeasure(record);
        // Only a real bound is taken over: a maximum of 420 makes the row 420 wide, while zero, or
        // 100000 and above, keeps the width from the base measure.
        if (record->maxWidth > 0 && record->maxWidth < 100000)
            record->nativeSize->x = record->maxWidth;
    }

    // Meant to run once on a fresh row. It adds gambit icons and removes none, so a second call
    // for another scale would leave the earlier icons standing.
    void SetScale(bool completed, const DelvaneScale& scale) {
        if (auto* mark = SimpleImageGet(FrameGetChild(m_frameId, SCL_ENTRY_MARK))) {
            // The archive holds no art for the marks: each is a square in
            // its colour, the open one smaller.
            mark->SetFill();
            mark->SetColor(completed ? DONE_COLOR : OPEN_COLOR);
            mark->SetArtworkDims(completed ? Coord2f{24, 24} : Coord2f{15, 15});
        }
        char16_t text[96];
        StrPrintf(text, 96, u"Scale %u", scale.scale);
        UiSetLiteralText(FrameGetChild(m_frameId, SCL_ENTRY_SCALE), text);
        const uint32_t figure = FrameGetChild(m_frameId, SCL_ENTRY_FIGURE);
        if (!completed) {
            UiSetLiteralText(FrameGetChild(m_frameId, SCL_ENTRY_ISLAND), u"Not completed");
            // An open scale shows neither figure nor gambits; only its name, the open mark and the
            // note remain.
            DelvaneShow(figure, false);
        } else {
            UiSetLiteralText(FrameGetChild(m_frameId, SCL_ENTRY_ISLAND), scale.island ? scale.island : u"");
            const int32_t value = DelvaneScalingFigure(scale.scale);
            StrPrintf(text, 96, u"Scaling damage %d", value);
            UiSetLiteralText(figure, text);
            // A figure of zero is hidden rather than printed as "Scaling damage 0".
            DelvaneShow(figure, value != 0);
            const DelvaneSources& sources = DelvaneGetSources();
            uint32_t gambits = sources.gambitCount ? sources.gambitCount(scale.scale) : 0;
            // Slot codes run from SCL_ENTRY_GAMBIT_FIRST for DELVANE_GAMBITS_MAX places, the same
            // range BuildLayout lays out. CScaleList already leaves out scales above it, so the
            // limit matters if a row is ever filled from elsewhere.
            if (gambits > DELVANE_GAMBITS_MAX)
                gambits = DELVANE_GAMBITS_MAX;
            for (uint32_t g = 0; g < gambits; ++g)
                if (auto* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, CHILD_STYLES, SCL_ENTRY_GAMBIT_FIRST + g,
                                                                     nullptr)) {
                    icon->SetFill();
                    icon->SetColor(GAMBIT_COLOR);
                }
        }
        // The gambit icons did not exist when the row was created and the texts have changed, so
        // the layout is rebuilt before a new measure and arrange are asked for.
        BuildLayout(&m_layout);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
};

class CScaleList final : public CCtlController {
public:
    void OnCreate(void*) override {
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLES, 0, CtlGameScrollViewProc, nullptr);
        if (!view)
            return;
        CtlViewSetPageContent(view, LIST_STYLES, CtlFrameListProc, nullptr);
        const uint32_t list = CtlViewGetPageFrame(view);
        const DelvaneScale* scales = nullptr;
        const uint32_t count = DelvaneScales(&scales);
        const DelvaneSources& sources = DelvaneGetSources();
        // A missing list page or scale table ends the loop at once and leaves the tab empty.
        for (uint32_t i = 0; list && scales && i < count; ++i) {
            // A scale whose definition is missing, or with more gambits than
            // a row has slots, is a content fault: the row is left out and
            // said.
            if (sources.scaleRecord && !sources.scaleRecord(scales[i].scale)) {
                LogPrintfA(LOG_ERROR, "scale list: scale %u has no definition, its row is left out", scales[i].scale);
                continue;
            }
            const uint32_t gambits = sources.gambitCount ? sources.gambitCount(scales[i].scale) : 0;
            if (gambits > DELVANE_GAMBITS_MAX) {
                LogPrintfA(LOG_ERROR, "scale list: scale %u has %u gambits (at most %u), its row is left out",
                           scales[i].scale, gambits, DELVANE_GAMBITS_MAX);
                continue;
            }
            // The row's code is the index in the scale table, not a running count of rows. If the
            // second of three scales is left out, the rows carry codes 0 and 2.
            const uint32_t row = CtlFrameListAddItem(list, ROW_STYLES, i, SclListEntryProc, nullptr);
            if (!row)
                continue;
            // Without a scaleCompleted hook every scale counts as open.
            const bool completed = sources.scaleCompleted && sources.scaleCompleted(scales[i].scale);
            // The cast holds because the row was created with SclListEntryProc, which makes a
            // CSclListEntry.
            static_cast<CSclListEntry*>(FrameGetInstance(row))->SetScale(completed, scales[i]);
        }
        FrameSetMouseInput(m_frameId, MOUSE_INPUT);
    }
    void OnArrange(FrameArrangeRecord* record) override {
        if (const uint32_t view = FrameGetChild(m_frameId, 0))
            FrameSetPosSize(view, Coord2f{0, 0}, Coord2f{record->width, record->height});
    }
};

}  // namespace ScaleListFile
using namespace ScaleListFile;

void ScaleListProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CScaleList>::Proc(hdr, in, out); }
void SclListEntryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSclListEntry>::Proc(hdr, in, out); }

// Finds the list page by the path OnCreate built: the view is the tab's child 0, and the rows live
// in the view's page frame. The result is 0 when the tab or the view is missing.
uint32_t ScaleListRows(uint32_t tab) {
    const uint32_t view = tab ? FrameGetChild(tab, 0) : 0;
    return view ? CtlViewGetPageFrame(view) : 0;
}

}  // namespace Ui::Delvanes
