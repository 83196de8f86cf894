// Ready-made examples of the game controls.

#include "Vara/Ui/Controls/CtlSamples.h"

#include <cstdio>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlContentButton.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlDyeSwatch.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Controls/CtlPie.h"
#include "Vara/Ui/Controls/CtlQuantityInput.h"
#include "Vara/Ui/Controls/CtlSelectionGrid.h"
#include "Vara/Ui/Controls/CtlStripedList.h"
#include "Vara/Ui/Controls/CtlVaraSlider.h"

namespace {

// Builds filled-in controls with made-up contents and returns the frame id of each. The functions
// share one pattern: create the frame under the caller's parent and child code, fetch the control
// behind it, then feed it through its public setters. The grid view example does the most:
// SampleCell gives its cells a text to show and a number to sort by, and SampleByKey compares
// those numbers through CtlSampleCellKey. Apart from what callers pass in, the contents are fixed,
// so equal arguments give equal contents.
constexpr uint32_t SAMPLE_TEXT_PLAIN = 49787;
constexpr uint32_t SAMPLE_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;

// Plain text where a coded text is asked for.
void SampleText(TArray<char16_t>* coded, const char* text) {
    // Zero-filled, and the loop below writes at most 63 characters, so the last element stays 0
    // and ends the string even when a longer text is cut.
    char16_t wide[64]{};
    // Each byte is widened on its own with no decoding, so the text has to be plain ASCII.
    for (unsigned i = 0; text[i] && i + 1 < 64; ++i)
        wide[i] = static_cast<char16_t>(text[i]);
    TextSetBufferStrWithParams(coded, SAMPLE_TEXT_PLAIN, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{wide})});
}

// Strict comparison: equal keys give false whichever way round they are asked, so cells with the
// same key count as ties.
bool SampleByKey(uint32_t a, uint32_t b) { return CtlSampleCellKey(a) > CtlSampleCellKey(b); }

// Key and text are kept apart so that sorting is numeric: compared as text, "10" would come before
// "9".
uint32_t SampleCell(CtlGridView* grid, uint32_t row, uint32_t col, uint32_t key, const char* text) {
    const uint32_t cell = grid->CreateCell(row, col, CtlGridViewTextCellProc);
    // The number itself is stored in the pointer, so there is nothing to free and the pointer must
    // not be dereferenced. CtlSampleCellKey reverses the cast.
    FrameSetUserData(cell, reinterpret_cast<void*>(uintptr_t{key}));
    TArray<char16_t> coded;
    SampleText(&coded, text);
    static_cast<CtlGridViewTextCell*>(FrameGetInstance(cell))->SetText(coded.begin());
    return cell;
}

// Stands in for a real item: it reports a fixed native size of 40 by 24 and leaves all other
// messages to the default procedure.
void SampleItemProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{40, 24};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

}  // namespace

// Frame id 0 gives key 0, which is also a valid key (row 0, for one), so the result can't tell a
// missing cell from a zero.
uint32_t CtlSampleCellKey(uint32_t cellFrameId) {
    return cellFrameId ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FrameGetUserData(cellFrameId))) : 0;
}

uint32_t CtlSampleGridView(uint32_t parentId, uint32_t childCode, uint32_t rows, ICtlGridViewNotify* owner) {
    const uint32_t frame = CtlGridViewCreate(parentId, 0, childCode, owner);
    CtlGridView* grid = CtlGridViewGet(frame);
    grid->AddColumnNoContent(0, nullptr, CTL_GRID_VIEW_COLUMN_STRETCH);
    // Only the group and number columns get a comparison; the label column is added with none.
    grid->AddColumnNoContent(1, SampleByKey, CTL_GRID_VIEW_COLUMN_CENTER);
    grid->AddColumnNoContent(2, SampleByKey, CTL_GRID_VIEW_COLUMN_RIGHT);
    // A fixed start value makes the rows the same on every run, which tests can rely on.
    uint32_t x = 2024;
    for (uint32_t row = 0; row < rows; ++row) {
        // Unsigned arithmetic wraps modulo 2^32, as this kind of generator needs.
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so they are shifted away first. For row
        // 0, x becomes 131874305, which gives group 515134 % 10 = 4 and number 32195 % 1000 = 195.
        const uint32_t group = (x >> 8) % 10, number = (x >> 12) % 1000;
        char text[32];
        std::snprintf(text, sizeof text, "Row %u", row);
        SampleCell(grid, row, 0, row, text);
        std::snprintf(text, sizeof text, "%u", group);
        SampleCell(grid, row, 1, group, text);
        std::snprintf(text, sizeof text, "%u", number);
        SampleCell(grid, row, 2, number, text);
    }
    // The less important column goes first. Swapped, the rows would end up ordered by number, with
    // the group only breaking ties.
    grid->SortByColumn(2, false);
    grid->SortByColumn(1, false);
    return frame;
}

uint32_t CtlSampleSelectionGrid(uint32_t parentId, uint32_t childCode, uint32_t items) {
    const uint32_t frame = CtlSelectionGridCreate(parentId, 0, childCode, nullptr);
    CtlSelectionGrid* grid = CtlSelectionGridGet(frame);
    grid->SetCellSize(Coord2f{64, 64});
    // Fixed at six cells a page, whatever the parent's size. Seven items fill four columns of two,
    // so the view can then move on by one column.
    grid->SetGridSize(3, 2);
    for (uint32_t i = 0; i < items; ++i)
        grid->AddItem(0, SampleItemProc);
    return frame;
}

uint32_t CtlSamplePie(uint32_t parentId, uint32_t childCode) {
    const uint32_t frame = FrameCreate(parentId, 0, childCode, CtlPieProc, nullptr);
    CtlPie* pie = CtlPieGet(frame);
    const struct {
        uint32_t key;
        float value;
        uint32_t color;
        const char16_t* label;
    } slices[] = {{1, 1, 0xFFC03030, u"Red"}, {2, 3, 0xFF3060C0, u"Blue"}, {3, 6, 0xFF30A040, u"Green"}};
    for (const auto& s : slices) {
        pie->SetSliceColor(s.key, s.color);
        pie->SetSliceLabel(s.key, s.label);
        pie->SetSliceValue(s.key, s.value, true);
    }
    pie->SetTooltipMode(CTL_PIE_TOOLTIP_VALUE_PERCENT);
    pie->ShowLabels(true);
    return frame;
}

uint32_t CtlSampleStripedList(uint32_t parentId, uint32_t childCode, uint32_t items) {
    const uint32_t frame = FrameCreate(parentId, 0, childCode, CtlStripedFrameListProc, nullptr);
    for (uint32_t i = 0; i < items; ++i)
        CtlFrameListAddItem(frame, 0, i, SampleItemProc, nullptr);
    return frame;
}

uint32_t CtlSampleDyeSwatches(uint32_t parentId, uint32_t childCode, const uint8_t (*colors)[3], uint32_t count) {
    const uint32_t row = FrameCreate(parentId, 0, childCode, FrameDefaultProc, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t swatch = CtlDyeSwatchCreate(row, 0, i, nullptr);
        // A step of 36 for swatches 32 wide leaves gaps of 4; the third one starts at x = 72.
        FrameSetPosSize(swatch, Coord2f{static_cast<float>(i) * 36, 0}, Coord2f{32, 32});
        auto* ctl = static_cast<CtlDyeSwatch*>(FrameGetInstance(swatch));
        // With a count of 0 the loop body never runs, so count - 1 is not evaluated. Otherwise
        // colors must hold count entries.
        ctl->SetDye(nullptr, colors[i], static_cast<int32_t>(i), i == count - 1, 1.0f);
        ctl->SetSelected(i == 0);
    }
    return row;
}

uint32_t CtlSampleSlider(uint32_t parentId, uint32_t childCode, int32_t minimum, int32_t maximum, int32_t value) {
    const uint32_t frame = FrameCreate(parentId, 0, childCode, CtlVaraSliderProc, nullptr);
    const CtlSliderRange range{minimum, maximum};
    // The range goes in ahead of the value, so that the value is set against the caller's limits.
    CtlSliderSetRange(frame, &range);
    CtlSliderSetValue(frame, value);
    return frame;
}

uint32_t CtlSampleQuantityInput(uint32_t parentId, uint32_t childCode, uint32_t minimum, uint32_t maximum,
                                uint32_t value) {
    const uint32_t frame = CtlQuantityInputCreate(parentId, 0, childCode, nullptr);
    CtlQuantityInput* input = CtlQuantityInputGet(frame);
    input->SetRange(minimum, maximum);
    input->SetValue(value);
    TArray<char16_t> label;
    SampleText(&label, "Count");
    input->SetLabelText(label.begin());
    return frame;
}

uint32_t CtlSampleContentButton(uint32_t parentId, uint32_t childCode, const char16_t* codedText) {
    const uint32_t frame = CtlContentButtonCreate(parentId, 0, childCode, nullptr);
    // The text must already be coded; it is not run through SampleText as the quantity input's
    // label is.
    static_cast<CtlContentButton*>(FrameGetInstance(frame))->SetContentText(codedText);
    return frame;
}

uint32_t CtlSampleIconTextButton(uint32_t parentId, uint32_t childCode, uint32_t imageFile, const char16_t* codedText) {
    const uint32_t frame = CtlIconTextButtonCreate(parentId, 0, childCode, nullptr);
    auto* button = static_cast<CtlIconTextButton*>(FrameGetInstance(frame));
    // A button without an image part still gets its text.
    if (CtlArtImage* image = button->GetImage()) {
        image->SetFile(imageFile);
        image->SetSize(Coord2f{32, 32});
    }
    // A null or empty text leaves the button's own text untouched.
    if (codedText && codedText[0])
        CtlTextSetCodedText(button->GetText(), codedText);
    return frame;
}
