// The credits roll and its entries.

#include "Vara/Ui/Widgets/Credits/Credits.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"

namespace Ui {

namespace {


// Turns a credits definition in the content into a column of headings and name lists, and scrolls
// it up until it has passed. SetCredits makes a child for each entry type it knows; the child
// reads its own record, makes its text frames and builds a layout that refers to them by code.
// Arranging places the column and works out how far it must travel, and the update step scrolls
// towards that end and destroys the frame beyond it. Records are reached by offsets into the
// content arena, where 0 means absent.
constexpr int32_t CREDITS_NAME_FONT = 5;
constexpr uintptr_t CREDITS_TEXT_DRAW_FLAGS = 64;
constexpr uint32_t CREDITS_ENTRY_STYLES = 0x30;

// A zero offset and a range outside the content both read as 0, so callers treat a damaged field
// like an absent one.
uint32_t CreditsArenaU32(uint32_t offset) {
    const uint8_t* field = offset ? ContentArenaRange(offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

// An array's count from the content, kept only when the whole array lies in
// the content: a damaged count neither loops past it nor sizes the frames.
uint32_t CreditsArrayCount(uint32_t start, uint32_t countOffset, uint32_t entryBytes) {
    const uint32_t count = start ? CreditsArenaU32(countOffset) : 0;
    if (!count)
        return 0;
    // The division comes first because the product could wrap: with 16-byte entries, a count of
    // 0x10000001 would multiply to just 16 and pass the range check.
    const bool fits = count <= 0xFFFFFFFFu / entryBytes && ContentArenaRange(start, count * entryBytes);
    return DATA_CHECK_OK(fits, "credits: an array of %u entries does not lie in the content", count) ? count : 0;
}

// A text child showing the coded text (none for an empty one).
uint32_t CreditsTextChild(uint32_t parent, uint32_t code, const char16_t* coded, int32_t font) {
    const uint32_t text = FrameCreate(parent, CREDITS_ENTRY_STYLES, code, CtlTextProc, nullptr);
    if (!text)
        return 0;
    CtlTextSetFont(text, font);
    CtlTextSetDrawFlags(text, CREDITS_TEXT_DRAW_FLAGS);
    if (coded)
        CtlTextSetCodedText(text, coded);
    return text;
}

}  // namespace

// ---- the roll ----

void Credits::OnCreate(void*) { FrameSetMouseInput(m_frameId, 0); }

// Adds nothing when no entry was made, which leaves the layout without nodes; OnMeasure and
// OnArrange test for that.
void Credits::BuildLayout(CtlWidgetLayout* layout) {
    if (!m_codes.Count())
        return;
    layout->BeginColumn(96);
    for (uint32_t code : m_codes)
        layout->AddFrame(code, 0x112);
    layout->End();
}

// A null definition is refused before anything is torn down, so the entries already showing stay.
void Credits::SetCredits(const void* creditsDef, bool hold) {
    if (!DATA_CHECK_OK(creditsDef, "creditsDef"))
        return;
    m_hold = hold;
    FrameDestroyChildren(m_frameId);
    m_codes.Clear();
    const uint32_t record = ContentArenaOffsetOf(creditsDef);
    const uint32_t entries = CreditsArenaU32(record + CreditsSchema::CREDITS_ENTRIES);
    const uint32_t count =
        CreditsArrayCount(entries, record + CreditsSchema::CREDITS_ENTRY_COUNT, CreditsSchema::ENTRY_BYTES);
    // The entry's index is also its child code, and m_codes keeps just those whose child was made.
    // A heading, an unknown type and a name list give codes 0 and 2, so the layout never names a
    // missing frame.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = entries + i * CreditsSchema::ENTRY_BYTES;
        const uint32_t data = CreditsArenaU32(entry + CreditsSchema::ENTRY_DATA);
        switch (CreditsArenaU32(entry + CreditsSchema::ENTRY_TYPE)) {
            case CreditsSchema::ENTRY_TYPE_HEADING:
                if (auto* heading = CtlInstanceCreateChild<CreditsHeading>(m_frameId, CREDITS_ENTRY_STYLES, i, this)) {
                    heading->SetEntry(data);
                    m_codes.Add(i);
                }
                break;
            case CreditsSchema::ENTRY_TYPE_NAME_LIST:
                if (auto* list = CtlInstanceCreateChild<CreditsNameList>(m_frameId, CREDITS_ENTRY_STYLES, i, this)) {
                    list->SetEntry(data);
                    m_codes.Add(i);
                }
                break;
            default:
                break;
        }
    }
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
    // Arranging must run again as well, since the scroll end is computed there.
    FrameInvalidateArrange(m_frameId);
}

void Credits::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = m_layout.NodeCount() ? m_layout.Measure(Coord2f{record->maxWidth, 0}) : Coord2f{0, 0};
}

// Unheld, the column starts just below the frame, from where the growing
// scroll position carries it up across; the roll's end never shrinks, so
// a resize only lengthens it.
void Credits::OnArrange(FrameArrangeRecord* record) {
    if (!m_layout.NodeCount()) {
        // An empty roll still gets an end one frame height away, so Step runs it out and destroys
        // it.
        if (!m_hold)
            m_scrollEnd = std::max(m_scrollEnd, record->height);
        return;
    }
    if (m_hold) {
        m_layout.Arrange(record->content);
        return;
    }
    // The height is taken at the width actually given, which may differ from the maximum width
    // used in OnMeasure.
    const float height = m_layout.Measure(Coord2f{record->width, 0}).y;
    m_layout.Arrange(Rect2f{0, -height, record->width, 0});
    // The column has to cross the frame and its own length: a frame 600 high with a column of 2000
    // ends at 2600.
    m_scrollEnd = std::max(m_scrollEnd, record->height + height);
}

void Credits::Step(float dt) {
    // An end of 0 means no arrange has set it yet; without this test the first step forward would
    // already pass the end and destroy the roll.
    if (m_hold || m_scrollEnd == 0)
        return;
    m_offset += CREDITS_SCROLL_SPEED * dt;
    if (m_scrollEnd < m_offset) {
        // Return at once after this, as the frame the scroll call below needs is being destroyed.
        FrameDestroy(m_frameId);
        return;
    }
    FrameSetScrollPos(m_frameId, Coord2f{0, m_offset});
}

// The message carries a 64-bit id, of which the low 32 bits select the credits. An id that finds
// nothing passes null on to SetCredits, which then keeps the current entries.
void Credits::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (hdr->msgId != FRAME_MSG_EX || !in)
        return;
    const uint64_t id = *static_cast<const uint64_t*>(in);
    const Content::CContext* content = ContentContext();
    SetCredits(content ? content->FindByDataId(CreditsSchema::CONTENT_TYPE_CREDITS, static_cast<uint32_t>(id)) : nullptr,
               false);
}

void Credits::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && in)
        Step(static_cast<const FrameUpdateRecord*>(in)->elapsed);
}

// ---- a heading ----

void CreditsHeading::OnCreate(void*) { FrameSetMouseInput(m_frameId, 0); }

void CreditsHeading::SetEntry(uint32_t heading) {
    struct Style {
        int32_t font;
        float gap, width;
    };
    // Any style other than 1, 2 or 3 takes the last set of values. A width of 0 means the column
    // is not given a fixed width.
    const uint32_t style = CreditsArenaU32(heading + CreditsSchema::HEADING_STYLE);
    const Style s = style == 1 ? Style{9, 1.0f, 0} : style == 2 ? Style{11, 1.0f, 0}
                  : style == 3 ? Style{3, 1.0f, CREDITS_WIDE_HEADING} : Style{7, 3.0f, 0};
    m_font = s.font;
    m_width = s.width;
    // The gap above the heading follows its font and is rounded to whole units: a font height of
    // 15 with a factor of 3 gives 45.
    m_gap = std::round(FrameGetFontHeight(m_font) * s.gap);
    TArray<char16_t> text;
    if (const uint32_t id = CreditsArenaU32(heading + CreditsSchema::HEADING_TEXT))
        TextSetBufferStr(&text, id);
    FrameDestroyChildren(m_frameId);
    CreditsTextChild(m_frameId, 0, text.Count() ? text.Data() : nullptr, m_font);
    // Must be set before BuildLayout, which adds nothing for a heading that has had no entry.
    m_set = true;
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
}

void CreditsHeading::BuildLayout(CtlWidgetLayout* layout) {
    if (!m_set)
        return;
    if (m_width > 0)
        layout->BeginColumnSized(0, Coord2f{m_width, 0}, CTL_DIMS_FIXED);
    else
        layout->BeginColumn(0);
    layout->AddSpace(m_gap, 16);
    layout->AddFrame(0, 0x112);
    layout->End();
}

// ---- a name list ----

void CreditsNameList::OnCreate(void*) { FrameSetMouseInput(m_frameId, 0); }

void CreditsNameList::SetEntry(uint32_t list) {
    FrameDestroyChildren(m_frameId);
    TArray<char16_t> title;
    if (const uint32_t id = CreditsArenaU32(list + CreditsSchema::NAMES_TITLE))
        TextSetBufferStr(&title, id);
    // A buffer holding just a terminator counts as no title, so both the count and the first
    // character are tested.
    m_hasTitle = title.Count() > 1 || (title.Count() == 1 && title[0] != 0);
    if (m_hasTitle)
        CreditsTextChild(m_frameId, 0, title.Data(), CREDITS_NAME_FONT);
    const uint32_t names = CreditsArenaU32(list + CreditsSchema::NAMES_LIST);
    m_count = CreditsArrayCount(names, list + CreditsSchema::NAMES_COUNT, CreditsSchema::NAME_BYTES);
    // Names take codes from 1 up because code 0 belongs to the title.
    for (uint32_t n = 1; n <= m_count; ++n) {
        const uint32_t text = FrameCreate(m_frameId, CREDITS_ENTRY_STYLES, n, CtlTextProc, nullptr);
        if (!text)
            continue;
        CtlTextSetFont(text, CREDITS_NAME_FONT);
        CtlTextSetDrawFlags(text, CREDITS_TEXT_DRAW_FLAGS);
        // A name without its string leaves its line empty.
        const uint32_t name = CreditsArenaU32(names + (n - 1) * CreditsSchema::NAME_BYTES + CreditsSchema::NAME_TEXT);
        if (const char16_t* raw = name ? ContentArenaText(name) : nullptr)
            CtlTextSetRawText(text, raw);
    }
    const uint32_t columns = CreditsArenaU32(list + CreditsSchema::NAMES_COLUMNS);
    // A stored column count of 0 becomes 1, and a large one is capped. A single column with a
    // title is then raised to 2, which selects the side-by-side form below; three columns with a
    // title stay a grid unless the flag is set.
    m_columns = std::min(std::max(columns, 1u), CREDITS_COLUMNS_MAX);
    if (m_columns == 1 && m_hasTitle)
        m_columns = 2;
    m_sideBySide = (CreditsArenaU32(list + CreditsSchema::NAMES_FLAGS) & CreditsSchema::NAMES_FLAG_BESIDE) != 0 || (m_columns == 2 && m_hasTitle);
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
}

void CreditsNameList::BuildLayout(CtlWidgetLayout* layout) {
    if (!m_count && !m_hasTitle)
        return;
    layout->BeginColumn(0);
    layout->AddSpace(12, 16);
    if (m_sideBySide) {
        layout->BeginRow(0x130);
        // The left column is opened even without a title, so its minimum width keeps the names in
        // the right half.
        layout->BeginColumnSized(0x94, Coord2f{CREDITS_SIDE_WIDTH, 0}, CTL_DIMS_MIN);
        if (m_hasTitle)
            layout->AddFrame(0, 0x118);
        layout->End();
        layout->AddSpace(12, 4);
        layout->BeginColumnSized(0x94, Coord2f{CREDITS_SIDE_WIDTH, 0}, CTL_DIMS_MIN);
        for (uint32_t n = 1; n <= m_count; ++n) {
            layout->AddFrame(n, 0x114);
            if (n < m_count)
                layout->AddSpace(6, 16);
        }
        layout->End();
        layout->End();
    } else {
        // The grid places only the names: a title is made but not placed.
        for (uint32_t first = 1; first <= m_count; first += m_columns) {
            layout->BeginRow(0x130);
            for (uint32_t n = first; n < first + m_columns && n <= m_count; ++n) {
                layout->BeginColumnSized(0x94, Coord2f{CREDITS_GRID_WIDTH, 0}, CTL_DIMS_MIN);
                layout->AddFrame(n, 0x112);
                // The space sits inside the name's own cell, below the text, and is left out for
                // the very last name.
                if (n < m_count)
                    layout->AddSpace(6, 16);
                layout->End();
            }
            layout->End();
        }
    }
    layout->End();
}

// With an empty layout the record's size is left as the caller set it. Otherwise fractions round
// up, so a width of 101.2 asks for 102 and the text is not squeezed.
void CreditsNameList::OnMeasure(FrameMeasureRecord* record) {
    if (!m_layout.NodeCount())
        return;
    const Coord2f size = m_layout.Measure(Coord2f{record->maxWidth, record->maxHeight});
    *record->nativeSize = Coord2f{std::ceil(size.x), std::ceil(size.y)};
}

void CreditsProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<Credits>::Proc(hdr, in, out); }
void CreditsHeadingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CreditsHeading>::Proc(hdr, in, out);
}
void CreditsNameListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CreditsNameList>::Proc(hdr, in, out);
}

}  // namespace Ui
