/*
 * Fills the hints dialog: a search box above a list of category rows on the left, and on the right
 * a scrolled pane with the hints of the chosen category. The parts do not call one another but
 * meet in the shared hint context: a clicked row sets the mode there, the search box hands it the
 * search text, and OnModeChanged makes the rows mark themselves anew and the pane rebuild. The
 * dialog, the rows, the pane and its entries register with the context in OnCreate and must take
 * themselves off in OnDestroy. Layout runs with y growing upward, so a rectangle's y1 is its top
 * edge.
 */
#include "Vara/Ui/Widgets/HintsDialog/HintsDialog.h"

#include <algorithm>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Widgets/Common/EntryHighlighter/EntryHighlighter.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Hint/HintImage.h"
#include "Vara/Ui/Widgets/Hint/HintText.h"

namespace Ui {

using HintClient::HintDef;

namespace {

constexpr uint32_t HD_TEXT_STYLES = 0x30, HD_ROW_STYLES = 0x30, HD_SEARCH_STYLES = 0x2030;
constexpr uint32_t HD_LIST_STYLES = 0x10;
constexpr int32_t HD_FONT_NAME = 18, HD_FONT_PERCENT = 6, HD_FONT_TITLE = 18;
constexpr uint32_t HD_MOUSE_ROW = 257;
constexpr uint32_t HD_ART_CHECK = 156994;
constexpr float HD_CHECK_SIZE = 24, HD_PICTURE_SIZE = HINT_IMAGE_SIZE;
constexpr float HD_COLUMN = 250, HD_PANE_GAP = 15, HD_ROW_HEIGHT = 28, HD_ENTRY_HEIGHT = 100;
constexpr uint32_t HD_DIALOG_CORNER_ICON = 10, HD_DIALOG_BACKGROUND = 18, HD_DIALOG_WIPE = 1;
constexpr int32_t HD_TITLE_ICON = 145;
constexpr uint32_t HD_EDIT_CHANGED = 3, HD_EDIT_ENTER = 8;
constexpr float HD_SEARCH_TOP_INSET = 5;

// Indexed by category number, so the order must follow the categories. A category added without
// its name here would get a silent 0, as the language fills missing elements with zero.
constexpr uint32_t HD_CATEGORY_NAMES[HINT_CATEGORIES] = {337276, 77903, 337277, 77803, 26170, 81341,
                                                         29963,  30490, 77929,  98795, 98796};

// The new hints sort first, then the categories in order.
bool CategoryAfter(uint32_t a, uint32_t b) {
    // True when a belongs after b. The rows' child codes are their categories, so comparing codes
    // is enough. For a = 3 and b = the new row it is true, the other way round false, and for two
    // equal codes false, which keeps the order strict.
    const uint32_t ca = FrameGetChildCode(a), cb = FrameGetChildCode(b);
    if (ca == HINT_CATEGORY_NEW || cb == HINT_CATEGORY_NEW)
        return cb == HINT_CATEGORY_NEW && ca != HINT_CATEGORY_NEW;
    return ca > cb;
}

uint32_t MakeText(uint32_t parent, uint32_t code, int32_t font, int depth) {
    const uint32_t text = FrameCreate(parent, HD_TEXT_STYLES, code, CtlTextProc, nullptr);
    CtlTextSetFont(text, font);
    // A negative depth leaves the frame's depth as it was created; the percent text passes -1.
    if (depth >= 0)
        FrameSetDepth(text, depth);
    // The text takes no mouse input, so it does not stand between the pointer and the row that
    // handles the click.
    FrameSetMouseInput(text, 0);
    return text;
}

// The check starts hidden; the Refresh of the row or entry that owns it decides when it shows.
void MakeCheck(uint32_t parent, uint32_t code, int depth) {
    if (SimpleImage* check = CtlInstanceCreateChild<SimpleImage>(parent, HD_TEXT_STYLES, code, nullptr)) {
        const CtlArtName art = CtlArtFileName(HD_ART_CHECK);
        check->SetImageWhole(art.chars, Coord2f{HD_CHECK_SIZE, HD_CHECK_SIZE});
        FrameSetDepth(check->m_frameId, depth);
        FrameSetMouseInput(check->m_frameId, 0);
        FrameShow(check->m_frameId, false);
    }
}

// Without a context no hint counts as new.
bool IsNew(HintClient::CContext* context, const HintDef* hint) { return context && context->IsQueued(hint); }

}  // namespace

// The new row has a text of its own outside the table; a value that is neither in the table nor
// the new row gives 0.
uint32_t HintCategoryNameText(uint32_t category) {
    if (category < HINT_CATEGORIES)
        return HD_CATEGORY_NAMES[category];
    return category == HINT_CATEGORY_NEW ? HINTS_DIALOG_TEXT_NEW_ROW : 0;
}

// Counts the category's hints and how many were seen, then picks the mark at the row's right. 3 of
// 8 seen gives 37 and shows the percent; 8 of 8 shows the check; 0 of 8 shows neither. Without a
// context, or for the two modes that are no real category, the look keeps its defaults.
HintCategoryLook HintCategoryDecide(HintClient::CContext* context, uint32_t category) {
    HintCategoryLook look;
    if (!context || category == HINT_CATEGORY_ANY || category == HINT_CATEGORY_SEARCH)
        return look;
    // Both getters move the cursor on by themselves and return null at the end, so the walk must
    // start from 0 and leave the cursor alone.
    uint32_t cursor = 0;
    for (;;) {
        const HintDef* hint = category == HINT_CATEGORY_NEW ? context->GetNextQueuedHint(&cursor)
                                                            : context->GetNextRegisteredHint(category, &cursor);
        if (!hint)
            break;
        ++look.total;
        look.seen += context->HintHasSeen(hint) ? 1 : 0;
    }
    // An empty category counts as complete, since 0 equals 0, and so gets the check.
    look.complete = look.seen == look.total;
    // The division rounds down, so 1 of 200 gives 0 and the percent stays hidden although a hint
    // was seen. The test of total keeps an empty category from dividing by zero.
    look.percentValue = look.total ? look.seen * 100 / look.total : 0;
    // The row for new hints shows neither check nor percent, whatever its counts.
    look.check = look.complete && category != HINT_CATEGORY_NEW;
    look.percent = !look.complete && look.percentValue != 0 && category != HINT_CATEGORY_NEW;
    return look;
}

// ---- the dialog ----

void HintsDialogProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHintsDialog>::Proc(hdr, in, out); }

uint32_t CHintsDialog::GetCategoryList() const { return FrameGetChild(m_frameId, HINTS_DIALOG_CHILD_CATEGORIES); }

void CHintsDialog::OnCreate(void*) {
    const uint32_t dialog = FrameGetParent(m_frameId);
    // The title and background calls are meant for a CtlDialog, so under a parent of another class
    // they are skipped and the content still works.
    if (dialog && FrameHasClass(dialog, CtlDialogProc)) {
        CtlDialogSetCornerIcon(dialog, HD_DIALOG_CORNER_ICON);
        CtlDialogSetBackgroundBase(dialog, HD_DIALOG_BACKGROUND);
        CtlDialogSetBackgroundWipe(dialog, HD_DIALOG_WIPE);
        CtlDialogSetTitle(dialog, TextEncodeStr(HINTS_DIALOG_TEXT_TITLE), HD_TITLE_ICON);
    }
    if ((m_context = HintClientContext()))
        m_context->AddNotify(this);
    FrameSetDepth(FrameCreate(m_frameId, HD_TEXT_STYLES, HINTS_DIALOG_CHILD_SEARCH, HintSearchBoxProc, nullptr), 1);
    FrameSetDepth(FrameCreate(m_frameId, HD_TEXT_STYLES, HINTS_DIALOG_CHILD_SUMMARY, HintSummaryProc, nullptr), 1);
    const uint32_t list = FrameCreate(m_frameId, HD_LIST_STYLES, HINTS_DIALOG_CHILD_CATEGORIES, CtlFrameListProc, nullptr);
    if (list) {
        const auto add = [&](uint32_t category) {
            // The row is created without a parameter and learns its category only here, so
            // SetCategory has to follow each successful add.
            if (const uint32_t row = CtlFrameListAddItem(list, HD_ROW_STYLES, category, HintCategoryProc, nullptr))
                static_cast<CHintCategory*>(FrameGetInstance(row))->SetCategory(category);
        };
        // The new row is added only if hints are queued at this moment.
        if (m_context && m_context->GetQueuedHintCount() > 0)
            add(HINT_CATEGORY_NEW);
        for (uint32_t category = 0; category < HINT_CATEGORIES; ++category)
            add(category);
        CtlFrameListSetSortHandler(list, CategoryAfter);
        CtlFrameListSort(list);
    }
    // A mode already set is kept. The default is set last, when the rows and the pane are
    // registered and can follow the change.
    if (m_context && m_context->GetMode() == HINT_CATEGORY_ANY)
        m_context->HintSetMode(HINT_CATEGORY_DEFAULT);
}

void CHintsDialog::OnDestroy() {
    if (m_context) {
        // Closing the dialog empties the queue, so these hints are no longer new the next time it
        // opens.
        m_context->ClearQueue();
        m_context->RemoveNotify(this);
    }
    m_context = nullptr;
}

void CHintsDialog::Search(const char16_t* text) {
    const uint32_t search = FrameGetChild(m_frameId, HINTS_DIALOG_CHILD_SEARCH);
    // The class check guards the cast: the instance is taken for a CHintSearchBox only if the
    // frame runs that procedure.
    if (auto* box = search && FrameHasClass(search, HintSearchBoxProc) ? static_cast<CHintSearchBox*>(FrameGetInstance(search))
                                                                       : nullptr)
        box->Search(text);
}

void CHintsDialog::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{950, 700}; }

// The search box is placed first, at the top of the left column, and the list gets what remains
// below it. With content from 0 to 700 and a box 30 high, the box covers 670 to 700 and the list 0
// to 660.
void CHintsDialog::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    float top = r.y1;
    if (const uint32_t search = FrameGetChild(m_frameId, HINTS_DIALOG_CHILD_SEARCH)) {
        const Coord2f size = FrameMeasureOrZero(search, Coord2f{HD_COLUMN, r.y1 - r.y0});
        FrameSetPosSize(search, Coord2f{r.x0, top - size.y}, Coord2f{HD_COLUMN, size.y});
        top -= size.y + 10;
    }
    if (const uint32_t list = GetCategoryList())
        FrameSetPosSize(list, Coord2f{r.x0, r.y0}, Coord2f{HD_COLUMN, std::max(top - r.y0, 0.0f)});
    // The pane takes the full height and the width the column leaves: 950 - 250 - 15 = 685 for a
    // content width of 950.
    if (const uint32_t summary = FrameGetChild(m_frameId, HINTS_DIALOG_CHILD_SUMMARY))
        FrameSetPosSize(summary, Coord2f{r.x0 + HD_COLUMN + HD_PANE_GAP, r.y0},
                        Coord2f{std::max(r.x1 - r.x0 - HD_COLUMN - HD_PANE_GAP, 0.0f), r.y1 - r.y0});
}

// ---- the search box ----

void HintSearchBoxProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CHintSearchBox>::Proc(hdr, in, out);
}

void CHintSearchBox::OnCreate(void*) {
    const uint32_t edit = FrameCreate(m_frameId, HD_SEARCH_STYLES, HINT_SEARCH_BOX_CHILD_EDIT, CtlEditBoxProc, nullptr);
    // The message carries only a pointer to the characters, so the text is held in a member and
    // not in a local that would end with this method.
    TextSetBufferStr(&m_hint, HINT_SEARCH_BOX_TEXT_HINT);
    CtlEditSendValue(edit, CTL_EDIT_MSG_SET_HINT, reinterpret_cast<uintptr_t>(m_hint.Data()));
}

// Sets the text from code and tells the context directly, without relying on the edit to report
// the change. Null counts as an empty text.
void CHintSearchBox::Search(const char16_t* text) {
    if (const uint32_t edit = GetEdit())
        CtlEditSetText(edit, text ? text : u"");
    // Cut to the same length as typed text, with one more place for the terminator, so both ways
    // in search for the same thing.
    char16_t cut[HINT_SEARCH_CHARS + 1] = {};
    StrCopy(cut, text ? text : u"", HINT_SEARCH_CHARS + 1);
    if (HintClient::CContext* context = HintClientContext())
        context->SetModeText(cut);
}

void CHintSearchBox::OnMeasure(FrameMeasureRecord* record) {
    // The inset added to the height here is the one OnArrange leaves free above the edit; the two
    // must stay equal.
    const Coord2f edit = FrameMeasureOrZero(GetEdit(), Coord2f{record->maxWidth, record->maxHeight});
    *record->nativeSize = Coord2f{edit.x, edit.y + HD_SEARCH_TOP_INSET};
}

void CHintSearchBox::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    if (const uint32_t edit = GetEdit()) {
        const float top = r.y1 - HD_SEARCH_TOP_INSET;
        const Coord2f size = FrameMeasureOrZero(edit, Coord2f{r.x1 - r.x0, std::max(top - r.y0, 0.0f)});
        FrameSetPosSize(edit, Coord2f{r.x0, top - size.y}, Coord2f{r.x1 - r.x0, size.y});
    }
}

void CHintSearchBox::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // Each change sends the text, so the results follow the typing; Enter sends it again.
    // Notifications from other children or of other kinds are dropped.
    if (record->childCode != HINT_SEARCH_BOX_CHILD_EDIT ||
        (record->notifyId != HD_EDIT_CHANGED && record->notifyId != HD_EDIT_ENTER))
        return;
    // The first 14 characters are what the search looks for.
    char16_t text[HINT_SEARCH_CHARS + 1] = {};
    CtlEditGetText(GetEdit(), HINT_SEARCH_CHARS + 1, text);
    if (HintClient::CContext* context = HintClientContext())
        context->SetModeText(text);
}

// ---- a category row ----

void HintCategoryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHintCategory>::Proc(hdr, in, out); }

void CHintCategory::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, HD_MOUSE_ROW);
    if ((m_context = HintClientContext()))
        m_context->AddNotify(this);
    if (EntryHighlighter* highlight =
            CtlInstanceCreateChild<EntryHighlighter>(m_frameId, 0x8, HINT_CATEGORY_CHILD_HIGHLIGHT, nullptr)) {
        FrameSetDepth(highlight->m_frameId, 0);
        FrameSetMouseInput(highlight->m_frameId, 0);
    }
    MakeText(m_frameId, HINT_CATEGORY_CHILD_NAME, HD_FONT_NAME, 1);
    MakeCheck(m_frameId, HINT_CATEGORY_CHILD_CHECK, 2);
    FrameShow(MakeText(m_frameId, HINT_CATEGORY_CHILD_PERCENT, HD_FONT_PERCENT, -1), false);
    TellSelected();
}

void CHintCategory::OnDestroy() {
    if (m_context)
        m_context->RemoveNotify(this);
    m_context = nullptr;
}

// Refresh sets the name and the counts. The highlight needs its own call, because OnModeChanged
// reports only later changes and the mode may already be this category.
void CHintCategory::SetCategory(uint32_t category) {
    if (category == m_category)
        return;
    m_category = category;
    Refresh();
    TellSelected();
}

void CHintCategory::TellSelected() {
    const uint32_t child = FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_HIGHLIGHT);
    if (!child)
        return;
    // HINT_CATEGORY_ANY stands for no category here. Without that test a row still lacking one
    // would light up while the context's mode is HINT_CATEGORY_ANY too.
    const bool selected = m_context && m_category != HINT_CATEGORY_ANY && m_context->GetMode() == m_category;
    static_cast<EntryHighlighter*>(FrameGetInstance(child))->SetEntry(selected ? 1 : 0);
}

void CHintCategory::Refresh() {
    if (m_category == HINT_CATEGORY_ANY)
        return;
    if (const uint32_t name = FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_NAME))
        CtlTextSetCodedText(name, TextEncodeStr(HintCategoryNameText(m_category)).words);
    const HintCategoryLook look = HintCategoryDecide(m_context, m_category);
    // Kept for OnArrange, which places either the check or the percent by it.
    m_complete = look.complete;
    FrameShow(FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_CHECK), look.check);
    if (const uint32_t percent = FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_PERCENT)) {
        CtlTextSetCodedText(
            percent, TextEncodeStrWithParams(HINTS_DIALOG_TEXT_PERCENT,
                                             {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, look.percentValue)})
                         .words);
        FrameShow(percent, look.percent);
    }
    // The new name or percent can change the row's size, so it has to be measured again and not
    // only arranged.
    FrameInvalidateMeasure(m_frameId);
}

void CHintCategory::OnModeChanged(uint32_t) {
    // A row with the mouse keeps the highlight the pointer gave it; the mouse-over message settles
    // it when the pointer leaves.
    if (!FrameHasMouseFocus(m_frameId))
        TellSelected();
}

void CHintCategory::OnHintQueued(const HintDef* hint) {
    ASSERTMSG(hint, "hintDef");
    // The new row counts the whole queue, so a hint of any category concerns it; other rows react
    // only to their own.
    if (hint && (hint->category == m_category || m_category == HINT_CATEGORY_NEW))
        Refresh();
}

void CHintCategory::OnMeasure(FrameMeasureRecord* record) {
    // The 5 and 4 are the margins OnArrange uses: 5 at the left, 2 each above and below.
    const Coord2f room{std::max(record->maxWidth - 5, 0.0f), std::max(record->maxHeight - 4, 0.0f)};
    const Coord2f name = FrameMeasureOrZero(FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_NAME), room);
    const Coord2f percent = FrameMeasureOrZero(FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_PERCENT), room);
    // At least the check's width is reserved, even while a narrower percent shows. A name 100 wide
    // with a percent 20 wide asks for 29 + 100 + 5 = 134.
    const float width = std::max(HD_CHECK_SIZE + 5, percent.x) + name.x + 5;
    const float height = std::max({HD_CHECK_SIZE, percent.y, name.y, HD_ROW_HEIGHT}) + 4;
    *record->nativeSize = Coord2f{std::min(width, record->maxWidth), height};
}

void CHintCategory::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r{5, 2, record->width, record->height - 2};
    if (const uint32_t highlight = FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_HIGHLIGHT))
        FrameSetPosSize(highlight, Coord2f{0, 0}, Coord2f{record->width, record->height});
    float right = r.x1;
    // Only the mark that applies is placed, and the name gets the rest. In a complete row 250 wide
    // the check starts at 226, and the name may use 5 to 221.
    const uint32_t side =
        FrameGetChild(m_frameId, m_complete ? HINT_CATEGORY_CHILD_CHECK : HINT_CATEGORY_CHILD_PERCENT);
    if (side) {
        const Coord2f size = m_complete ? Coord2f{HD_CHECK_SIZE, HD_CHECK_SIZE}
                                        : FrameMeasureOrZero(side, Coord2f{r.x1 - r.x0, r.y1 - r.y0});
        FrameSetPosSize(side, Coord2f{right - size.x, (r.y0 + r.y1 - size.y) / 2}, size);
        right -= size.x + 5;
    }
    if (const uint32_t name = FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_NAME)) {
        const Coord2f size = FrameMeasureOrZero(name, Coord2f{std::max(right - r.x0, 0.0f), r.y1 - r.y0});
        FrameSetPosSize(name, Coord2f{r.x0, (r.y0 + r.y1 - size.y) / 2}, size);
    }
}

void CHintCategory::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_MOUSE_DOWN) {
        // The click only sets the mode; the pane's content follows through its OnModeChanged.
        if (m_context && m_category != HINT_CATEGORY_ANY)
            m_context->HintSetMode(m_category);
        return;
    }
    // A non-null in lights the row and null puts it out. The row of the current mode is left out,
    // so its highlight stays when the pointer moves away.
    if (msgId == FRAME_MSG_MOUSE_OVER && m_context && m_context->GetMode() != m_category) {
        if (const uint32_t child = FrameGetChild(m_frameId, HINT_CATEGORY_CHILD_HIGHLIGHT))
            static_cast<EntryHighlighter*>(FrameGetInstance(child))->SetEntry(in ? 1 : 0);
    }
}

// ---- the right pane ----

void HintSummaryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHintSummary>::Proc(hdr, in, out); }

// The list is the page inside the scroll view, not a direct child, and is 0 while there is no
// view.
uint32_t CHintSummary::GetEntryList() const {
    const uint32_t view = FrameGetChild(m_frameId, 0);
    return view ? CtlViewGetPageFrame(view) : 0;
}

void CHintSummary::OnCreate(void*) {
    if ((m_context = HintClientContext()))
        m_context->AddNotify(this);
    const uint32_t view = FrameCreate(m_frameId, HD_LIST_STYLES, 0, CtlGameScrollViewProc, nullptr);
    if (view)
        CtlViewSetPageContent(view, HD_ROW_STYLES, CtlFrameListProc, nullptr);
    // Must come after the page content is set, since Rebuild fills that page. It covers the mode
    // that was set before this pane registered.
    Rebuild();
    ScrollToCurrent();
}

void CHintSummary::OnDestroy() {
    if (m_context)
        m_context->RemoveNotify(this);
    m_context = nullptr;
}

void CHintSummary::Add(const HintDef* hint) {
    const uint32_t list = GetEntryList();
    // The hint's id is the item's code, so a hint already listed is not added twice. That can
    // happen in a search: two rebuilds in a row each ask for the same title, and both answers may
    // arrive after the second clearing.
    if (!list || !hint || CtlFrameListGetItemFrameId(list, hint->id))
        return;
    if (const uint32_t entry = CtlFrameListAddItem(list, HD_ROW_STYLES, hint->id, HintEntryProc, nullptr))
        static_cast<CHintEntry*>(FrameGetInstance(entry))->SetHint(hint);
}

void CHintSummary::Rebuild() {
    const uint32_t list = GetEntryList();
    if (!list)
        return;
    CtlFrameListClear(list);
    // A missing context is treated as no category, so the pane is left empty and the code below
    // the early return can use m_context unchecked.
    const uint32_t category = m_context ? m_context->GetMode() : HINT_CATEGORY_ANY;
    if (category == HINT_CATEGORY_ANY) {
        FrameInvalidateArrange(m_frameId);
        return;
    }
    uint32_t cursor = 0;
    if (category == HINT_CATEGORY_SEARCH) {
        // Each title is decoded and matched as it comes (FRAME_MSG_TEXT_DECODED).
        for (;;) {
            // The cursor from before the step travels with the request as its user value. Stepping
            // once from it in OnFrameMsg finds the same hint again, which holds only while the
            // order of registered hints stays the same.
            const uint32_t at = cursor;
            const HintDef* hint = m_context->GetNextRegisteredHint(HINT_CATEGORY_ANY, &cursor);
            if (!hint)
                break;
            // A hint without a title sends no request and so cannot turn up in a search.
            if (hint->title)
                FrameDecodeText(m_frameId, TextCoded(hint->title), at);
        }
    } else if (category == HINT_CATEGORY_NEW) {
        while (const HintDef* hint = m_context->GetNextQueuedHint(&cursor))
            Add(hint);
    } else {
        while (const HintDef* hint = m_context->GetNextRegisteredHint(category, &cursor))
            Add(hint);
    }
    FrameInvalidateArrange(m_frameId);
}

void CHintSummary::OnModeChanged(uint32_t) {
    Rebuild();
    ScrollToCurrent();
}

// Brings the context's current hint into view, or goes back to the top if there is none or it is
// not in the list. During a search the list is still empty right after a rebuild, so the pane
// starts at the top.
void CHintSummary::ScrollToCurrent() {
    const uint32_t view = FrameGetChild(m_frameId, 0);
    const uint32_t list = GetEntryList();
    if (!view || !list)
        return;
    const HintDef* current = m_context ? m_context->GetCurrentHint() : nullptr;
    const uint32_t entry = current ? CtlFrameListGetItemFrameId(list, current->id) : 0;
    if (!entry) {
        m_scrollPending = false;
        CtlViewSetVScrollPos(view, 0, true);
        return;
    }
    const Rect2f rect = CtlFrameListGetItemRect(list, current->id);
    // A fresh item has no height until the list is arranged. The flag makes each update try again
    // until there is a rectangle to scroll to.
    if (rect.y1 - rect.y0 <= 0) {
        m_scrollPending = true;  // placed in a later frame
        return;
    }
    m_scrollPending = false;
    CtlViewScrollToRect(view, rect);
}

void CHintSummary::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t view = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(view, Coord2f{0, 0}, Coord2f{record->width, record->height});
}

void CHintSummary::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        if (m_scrollPending)
            ScrollToCurrent();
        return;
    }
    if (msgId != FRAME_MSG_TEXT_DECODED || !in || !m_context)
        return;
    const auto* decoded = static_cast<const FrameTextDecodedRecord*>(in);
    // A title that comes after the player left the search is not added.
    if (m_context->GetMode() != HINT_CATEGORY_SEARCH || !decoded->text)
        return;
    uint32_t cursor = decoded->userValue;
    const HintDef* hint = m_context->GetNextRegisteredHint(HINT_CATEGORY_ANY, &cursor);
    // The title is matched against the search text of now, not that of the request, so late
    // answers to an earlier text still give correct results. Case is ignored.
    const char16_t* search = m_context->GetModeText();
    if (hint && StrStrI(decoded->text, search ? search : u""))
        Add(hint);
}

// ---- one hint ----

void HintEntryProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHintEntry>::Proc(hdr, in, out); }

void CHintEntry::OnCreate(void*) {
    if ((m_context = HintClientContext()))
        m_context->AddNotify(this);
    const uint32_t mark = MakeText(m_frameId, HINT_ENTRY_CHILD_NEW, HD_FONT_PERCENT, 0);
    CtlTextSetCodedText(mark, TextEncodeStr(HINTS_DIALOG_TEXT_NEW_MARK).words);
    FrameShow(mark, false);
    MakeText(m_frameId, HINT_ENTRY_CHILD_TITLE, HD_FONT_TITLE, 0);
    MakeText(m_frameId, HINT_ENTRY_CHILD_BODY, 0, 0);
    if (const uint32_t picture = FrameCreate(m_frameId, HD_TEXT_STYLES, HINT_ENTRY_CHILD_PICTURE, HintImageProc, nullptr)) {
        FrameSetDepth(picture, 1);
        FrameShow(picture, false);
    }
    MakeCheck(m_frameId, HINT_ENTRY_CHILD_CHECK, 1);
}

void CHintEntry::OnDestroy() {
    if (m_context)
        m_context->RemoveNotify(this);
    m_context = nullptr;
}

void CHintEntry::SetHint(const HintDef* hint) {
    ASSERTMSG(hint, "hintDef");
    // Setting the same hint again does nothing; a change in its state arrives through
    // OnHintQueued.
    if (!hint || hint == m_hint)
        return;
    m_hint = hint;
    Refresh();
}

void CHintEntry::Refresh() {
    if (!m_hint)
        return;
    CtlTextSetCodedText(FrameGetChild(m_frameId, HINT_ENTRY_CHILD_TITLE), m_hint->title ? m_hint->title : u"");
    FrameShow(FrameGetChild(m_frameId, HINT_ENTRY_CHILD_NEW), IsNew(m_context, m_hint));
    TArray<char16_t> body;
    HintBodyText(m_hint, &body);
    // An empty body is passed as an empty string, as an array without elements need not have data
    // to point at.
    CtlTextSetCodedText(FrameGetChild(m_frameId, HINT_ENTRY_CHILD_BODY), body.Count() ? body.Data() : u"");
    if (const uint32_t picture = FrameGetChild(m_frameId, HINT_ENTRY_CHILD_PICTURE)) {
        // The picture is checked (and a bad one logged) once for the hint
        // and its picture, not at every refresh.
        if (m_hint != m_checkedHint || m_hint->image != m_checkedImage) {
            m_checkedHint = m_hint;
            m_checkedImage = m_hint->image;
            m_pictureUsable = HintPictureUsable(m_hint);
        }
        const bool shown = m_pictureUsable;
        if (shown)
            HintImageSetHint(picture, m_hint);
        FrameShow(picture, shown);
    }
    FrameShow(FrameGetChild(m_frameId, HINT_ENTRY_CHILD_CHECK), m_context && m_context->HintHasSeen(m_hint));
    // Arranging is enough: the entry's height is fixed, so new texts never change its measured
    // size. The arrange is needed because a shown or hidden new mark moves the title.
    FrameInvalidateArrange(m_frameId);
}

void CHintEntry::OnHintQueued(const HintDef* hint) {
    if (hint == m_hint)
        Refresh();
}

// Takes the width offered, or 600 when the offer is not below SIZE_LIMIT. The height does not
// depend on the body's length.
void CHintEntry::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{record->maxWidth < SIZE_LIMIT ? record->maxWidth : 600, HD_ENTRY_HEIGHT};
}

void CHintEntry::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    float left = 10, right = w - 5;
    // The places of the check and the picture are taken off even while these are hidden, so texts
    // line up from entry to entry.
    if (const uint32_t check = FrameGetChild(m_frameId, HINT_ENTRY_CHILD_CHECK)) {
        FrameSetPosSize(check, Coord2f{left, (h - HD_CHECK_SIZE) / 2}, Coord2f{HD_CHECK_SIZE, HD_CHECK_SIZE});
        left += HD_CHECK_SIZE + 25;
    }
    if (const uint32_t picture = FrameGetChild(m_frameId, HINT_ENTRY_CHILD_PICTURE)) {
        FrameSetPosSize(picture, Coord2f{right - HD_PICTURE_SIZE, (h - HD_PICTURE_SIZE) / 2},
                        Coord2f{HD_PICTURE_SIZE, HD_PICTURE_SIZE});
        right -= HD_PICTURE_SIZE + 10;
    }
    const float width = std::max(right - left, 0.0f);
    float top = h - 7, x = left;
    float rowHeight = 0;
    // The new mark comes first and the title follows on the same line. With the text starting at
    // 59, a mark 30 wide puts the title at 94; a hidden mark is skipped and the title starts at
    // 59.
    for (const uint32_t code : {HINT_ENTRY_CHILD_NEW, HINT_ENTRY_CHILD_TITLE}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child || !FrameIsShown(child))
            continue;
        const Coord2f size = FrameMeasureOrZero(child, Coord2f{std::max(left + width - x, 0.0f), h});
        FrameSetPosSize(child, Coord2f{x, top - size.y}, size);
        x += size.x + 5;
        rowHeight = std::max(rowHeight, size.y);
    }
    top -= rowHeight + 7;
    if (const uint32_t body = FrameGetChild(m_frameId, HINT_ENTRY_CHILD_BODY)) {
        const Coord2f size = FrameMeasureOrZero(body, Coord2f{width, std::max(top - 7, 0.0f)});
        // Centres the body between 7 and top. With top at 66, a body 40 high starts at 16.5 and
        // ends at 56.5; one too tall for the space is kept from starting below 0.
        FrameSetPosSize(body, Coord2f{left, std::max((top + 7 - size.y) / 2, 0.0f)}, Coord2f{width, size.y});
    }
}

}  // namespace Ui
