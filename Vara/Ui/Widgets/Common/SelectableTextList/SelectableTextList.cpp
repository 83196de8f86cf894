// The selectable text list and its entry buttons.

#include "Vara/Ui/Widgets/Common/SelectableTextList/SelectableTextList.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "Vara/Ui/Widgets/Common/EntryHighlighter/EntryHighlighter.h"

namespace Ui {

// ---- button ----

void SelectableTextListButton::OnCreate(void* createParam) {
    (void)createParam;
    // The title is child 0, which is why SetTitle, the layout and the enable message all look up
    // code 0.
    const uint32_t title = FrameCreate(m_frameId, 0x30, 0, CtlTextProc, nullptr);
    CtlTextSetFont(title, 5);
    CtlTextSetDrawFlags(title, 16);
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER | FRAME_MOUSE_BUTTON0);
}

void SelectableTextListButton::OnDestroy() { CtlArtForget(m_frameId); }

// Title row first, then the drop lists one below another, in the order they were created rather
// than by index.
void SelectableTextListButton::BuildLayout(CtlWidgetLayout* layout) {
    layout->BeginColumn(0);
    layout->AddSpace(10, 16);
    layout->BeginRow(0x130);
    layout->AddSpace(4, 4);
    layout->AddFrameSized(0, 0x86, Coord2f{230, 0});
    layout->End();
    for (uint32_t code : m_dropListCodes)
        layout->AddFrame(code, 0x114);
    layout->AddSpace(10, 16);
    layout->End();
}

// BuildLayout only appends, so the old layout has to be emptied first or each call would add the
// title and drop lists again.
void SelectableTextListButton::Rebuild() {
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void SelectableTextListButton::SetTitle(const char16_t* title, uint32_t value) {
    ASSERTMSG(title, "title");
    CtlTextSetCodedText(FrameGetChild(m_frameId, 0), title);
    // A click reports this value; the list passes the entry's code here.
    m_value = value;
}

void SelectableTextListButton::SetSelected(bool selected) {
    if (!FrameIsEnabled(m_frameId))
        return;
    m_flags = selected ? m_flags | SELECTED : m_flags & ~SELECTED;
    EvaluateHighlight();
    // Visibility changes before Rebuild, so the new measure and arrange are requested with the
    // drop lists already shown or hidden.
    for (uint32_t code : m_dropListCodes)
        FrameShow(FrameGetChild(m_frameId, code), selected);
    Rebuild();
    FrameInvalidate(m_frameId);
}

// Derives the highlight from the enabled state, the selection and the mouse. It stops when the
// result is unchanged, so moving the mouse onto a row that is already selected does not restart
// the sweep.
void SelectableTextListButton::EvaluateHighlight() {
    const bool highlighted =
        FrameIsEnabled(m_frameId) && ((m_flags & SELECTED) || FrameHasMouseFocus(m_frameId));
    if (highlighted == IsHighlighted())
        return;
    if (highlighted) {
        m_flags |= HIGHLIGHTED;
        m_sweep.velocity = 0;
        // Picks up from a fade still in progress: with the fade at 0.3 the sweep starts at 0.7,
        // and with no fade left it starts at 0.
        m_sweep.current = m_fade.current > 0 ? 1 - m_fade.current : 0;
        m_sweep.target = 1;
        m_fade = WidgetChannel{m_fade.smooth, 0, 0, 0};
    } else {
        m_flags &= ~HIGHLIGHTED;
        // The sweep drops to zero at once and keeps only its smoothing; the fade channel takes
        // over from here.
        m_sweep = WidgetChannel{m_sweep.smooth, 0, 0, 0};
        m_fade = WidgetChannel{m_fade.smooth, 1, 1, 0};
    }
}

void SelectableTextListButton::AddDropListText(TextCoded text, uint32_t dropListIndex, int32_t value) {
    // Shifted past the title's child code: index 0 is child 2, index 1 is child 3.
    const uint32_t code = dropListIndex + SELECTABLE_LIST_DROP_LIST_FIRST;
    uint32_t dropList = FrameGetChild(m_frameId, code);
    // The drop list is made on the first text for its index; later texts find the child and are
    // simply added. Its code must be recorded before Rebuild, because BuildLayout, SetSelected and
    // the notify case all go by m_dropListCodes.
    if (!dropList) {
        dropList = FrameCreate(m_frameId, 0x10, code, CtlDropListStdProc, nullptr);
        CtlDropListSetSortHandler(dropList, CtlDropListCompareText);
        FrameShow(dropList, IsSelected());
        m_dropListCodes.Add(code);
        Rebuild();
    }
    CtlDropListAddText(dropList, value, text);
}

// Has no effect until AddDropListText has made that drop list; the colour is not remembered for
// later.
void SelectableTextListButton::SetDropListHoverColor(uint32_t dropListIndex, uint32_t color) {
    if (const uint32_t dropList = FrameGetChild(m_frameId, dropListIndex + SELECTABLE_LIST_DROP_LIST_FIRST))
        CtlTextBtnSetHoverColor(dropList, color);
}

void SelectableTextListButton::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_UPDATE: {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        // Both channels advance before the test. Written inside the ||, the second call would be
        // skipped whenever the first returned true.
        const bool a = m_sweep.Advance(dt);
        const bool b = m_fade.Advance(dt);
        if (a || b)
            FrameInvalidate(m_frameId);
        break;
    }
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        const Rect2f rect = static_cast<const FrameContentRecord*>(in)->rect;
        // Stripes follow the entry's code, not its position: code 4 is striped and code 5 is not.
        // Codes must alternate between even and odd down the list for the rows to alternate.
        if (FrameGetChildCode(m_frameId) % 2 == 0)
            CtlArtAddFiles(m_frameId, 0, rect, 0xFFFFFFFF, 2, {SELECTABLE_LIST_STRIPE_FILE}, Coord2f{256, 32});
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(rect);
        params.materialDims = Coord2f{256, 32};
        // The shader gets the sweep in x0 and the fade in y0, both held to 0..1 whatever the
        // channels reach.
        params.SetInnerRect(Rect2f{std::clamp(m_sweep.current, 0.0f, 1.0f), std::clamp(m_fade.current, 0.0f, 1.0f), 0, 0});
        CtlArtAddQuad(m_frameId, &params, ENTRY_HIGHLIGHTER_SHADER, ENTRY_HIGHLIGHTER_FILES, 2);
        break;
    }
    case FRAME_MSG_ENABLE:
        CtlTextSetColor(FrameGetChild(m_frameId, 0), CtlMsgUnsigned(in) ? 0 : SELECTABLE_LIST_DISABLED_COLOR);
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_MOUSE_DOWN:
        // The button does not select itself. It reports the click, and the list answers by calling
        // SetSelected on its buttons.
        if (static_cast<const FrameMouseRecord*>(in)->button == 0 && FrameIsEnabled(m_frameId))
            if (auto* notify = static_cast<ISelectableTextListButtonNotify*>(m_notifyTarget))
                notify->OnClicked(m_value);
        break;
    case FRAME_MSG_MOUSE_OVER:
        EvaluateHighlight();
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_NOTIFY: {
        const auto* notice = static_cast<const FrameNotifyRecord*>(in);
        if (notice->notifyId != FRAME_NOTIFY_EX)
            break;
        const uint32_t code = notice->childCode;
        // Only the button's own drop lists pass; a notice from another child, such as the title,
        // is dropped.
        if (std::find(m_dropListCodes.begin(), m_dropListCodes.end(), code) == m_dropListCodes.end())
            break;
        const int32_t value = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, code));
        // Turns the child code back into the caller's index, so child 3 reports index 1. The
        // notice says which drop list changed but not which entry it belongs to.
        if (auto* notify = static_cast<ISelectableTextListButtonNotify*>(m_notifyTarget))
            notify->OnDropListSelected(code - SELECTABLE_LIST_DROP_LIST_FIRST, value);
        break;
    }
    default:
        break;
    }
}

void SelectableTextListButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<SelectableTextListButton>::Proc(hdr, in, out);
}

// ---- list ----

SelectableTextListButton* SelectableTextList::GetButton(uint32_t code) const {
    // Looks through the entries before touching the frame, so a code that was never added gives
    // null.
    for (const Entry& entry : m_entries)
        if (entry.code == code)
            return static_cast<SelectableTextListButton*>(FrameGetInstance(FrameGetChild(m_frameId, code)));
    return nullptr;
}

void SelectableTextList::AddDropListText(TextCoded text, uint32_t entryCode, uint32_t dropListIndex, int32_t value) {
    if (text.IsEmpty())
        return;
    if (SelectableTextListButton* button = GetButton(entryCode))
        button->AddDropListText(text, dropListIndex, value);
}

void SelectableTextList::SetDropListHoverColor(uint32_t entryCode, uint32_t dropListIndex, uint32_t color) {
    SelectableTextListButton* button = GetButton(entryCode);
    ASSERTMSG(button, "frameId");
    if (button)
        button->SetDropListHoverColor(dropListIndex, color);
}

void SelectableTextList::AddEntry(const char16_t* title, uint32_t code) {
    // The first entry becomes the selection without a call to the owner.
    if (!m_entries.Count())
        m_selectedCode = code;
    m_entries.Add(Entry{title, code});
    // The target must be passed as this exact interface: the button casts the stored pointer
    // straight back to it, and the list's other base may lie at a different address.
    SelectableTextListButton* button = CtlInstanceCreateChild<SelectableTextListButton>(
        m_frameId, 0x30, code, static_cast<ISelectableTextListButtonNotify*>(this));
    if (button)
        button->SetTitle(title, code);
    // The entry is already in m_entries here, so the rebuilt column includes it and
    // RefreshSelection can give the new button its state.
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    RefreshSelection();
}

// A code that no entry has is kept as it is, and every button is then told it is not selected.
void SelectableTextList::SetSelected(uint32_t code) {
    m_selectedCode = code;
    RefreshSelection();
}

void SelectableTextList::BuildLayout(CtlWidgetLayout* layout) {
    if (!m_entries.Count())
        return;
    layout->BeginColumn(0);
    for (const Entry& entry : m_entries)
        layout->AddFrame(entry.code, 0x114);
    layout->End();
}

void SelectableTextList::RefreshSelection() {
    for (const Entry& entry : m_entries)
        if (SelectableTextListButton* button = GetButton(entry.code))
            button->SetSelected(entry.code == m_selectedCode);
}

void SelectableTextList::OnClicked(uint32_t value) {
    if (value == m_selectedCode)
        return;
    // Stored before the owner is told, so GetSelected already returns the new code inside
    // OnSelected.
    m_selectedCode = value;
    RefreshSelection();
    if (auto* notify = static_cast<ISelectableTextListNotify*>(m_notifyTarget))
        notify->OnSelected(value);
}

void SelectableTextList::OnDropListSelected(uint32_t dropListIndex, int32_t value) {
    if (auto* notify = static_cast<ISelectableTextListNotify*>(m_notifyTarget))
        notify->OnDropListSelected(dropListIndex, value);
}

void SelectableTextListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<SelectableTextList>::Proc(hdr, in, out);
}

}  // namespace Ui
