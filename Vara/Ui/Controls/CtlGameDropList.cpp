// The game's drop lists.

#include "Vara/Ui/Controls/CtlGameDropList.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace {

constexpr CtlDropListMargins LABEL_BORDER{2, 2, 20, 2};
// Space kept around an entry's label. OnMeasure adds it, OnArrange takes it off and Hover leaves
// it out of the room for text, so the three must use the same values or labels would scroll too
// early or too late.
constexpr float TEXT_MARGIN_X = 4, TEXT_MARGIN_Y = 1;
constexpr float FADE_SECONDS = 0.15f;
constexpr uint32_t BORDER_COLOR = 0x32FFFFFF;
constexpr uint32_t ART_ARROW = 0x010306E9, ART_ARROW_LIT = 0x010306EA;
constexpr uint32_t ART_BOX = 0x010306EB, ART_FOCUS = 0x010306EC, ART_POPUP = 0x010306EE, ART_SELECTED = 0x010306ED;
constexpr uint32_t ART_FADE_BOX = 0x010306F1, ART_FADE_HIGHLIGHT = 0x010306F2;
constexpr uint32_t CHILD_LABEL = 0, CHILD_TOOLTIP = 1;
constexpr uint32_t TIMER_SCROLL = 0;

// No focus at all (0) counts as not focused. Focus on a descendant counts for the box, so it stays
// lit while one of its children holds the focus.
bool HasFocusWithin(uint32_t frameId) {
    const uint32_t focus = FrameGetFocus();
    return focus && (focus == frameId || FrameIsAncestor(frameId, focus));
}

void Border(uint32_t frameId, uint32_t layer, const Rect2f& r, uint32_t color) {
    Ui::UiCommonAddTiledBorder(frameId, r, color, layer);
}

// Centres the 16 by 16 arrow in a square at the right end whose side is the height of r. For r =
// {0, 0, 120, 20} the centre is (110, 10) and the art covers 102 to 118 across and 2 to 18 in
// height.
void Arrow(uint32_t frameId, uint32_t layer, const Rect2f& r, bool lit, uint32_t color) {
    const float side = r.y1 - r.y0;
    const float cx = r.x1 - side / 2, cy = (r.y0 + r.y1) / 2;
    CtlArtAddFiles(frameId, layer, Rect2f{cx - 8, cy - 8, cx + 8, cy + 8}, color, 2, {lit ? ART_ARROW_LIT : ART_ARROW},
                   Coord2f{16, 16});
}

// Answers the engine drop list's queries; false for other messages.
bool AnswerQuery(const FrameMsgHeader* hdr, void* in, void* out, FrameProc entryProc) {
    switch (hdr->msgId) {
    case CTL_DROP_LIST_MSG_QUERY_ENTRY_PROC:
        ASSERTMSG(out, "basicEntryFrameProc");
        *static_cast<FrameProc*>(out) = entryProc;
        return true;
    case CTL_DROP_LIST_MSG_QUERY_LIST_PROC:
        ASSERTMSG(out, "listFrameProc");
        *static_cast<FrameProc*>(out) = CtlFrameListProc;
        return true;
    case CTL_DROP_LIST_MSG_QUERY_POPUP_PROC:
        ASSERTMSG(out, "viewFrameProc");
        *static_cast<FrameProc*>(out) = CtlDropListViewProc;
        return true;
    case CTL_DROP_LIST_MSG_QUERY_MARGINS:
        ASSERTMSG(out, "selectionLabelBorder");
        *static_cast<CtlDropListMargins*>(out) = LABEL_BORDER;
        return true;
    // The popup is placed in the box's own coordinates, but whether it fits depends on the screen,
    // so the y0 edge, from which the popup would hang, is also converted to a screen position.
    case CTL_DROP_LIST_MSG_QUERY_POPUP_RECT: {
        auto* q = static_cast<CtlDropListPopupRect*>(in);
        const float bottom = FrameLocalToScreen(hdr->frameId, Coord2f{q->box.x0, q->box.y0}).y;
        q->result = CtlDropListPopupPlace(q->box, q->popupSize, bottom);
        return true;
    }
    // False tells the caller to go on with its own handling; true means the answer is already
    // written.
    default: return false;
    }
}

// ---- the boxes ----

class CtlDropListStdCtl final : public CCtlController {
public:
    static constexpr FrameProc BASE_PROC = CtlDropListProc;

    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_CONTENT)
            Draw(static_cast<const FrameContentRecord*>(in)->rect);
        else if (msgId == FRAME_MSG_MOUSE_OVER || msgId == FRAME_MSG_FOCUS)
            FrameInvalidate(m_frameId);
    }
    // The engine drop list measures and places its label.
    void OnMeasure(FrameMeasureRecord*) override {}
    void OnArrange(FrameArrangeRecord*) override {}

    // Reached from CtlDropListStdProc when the popup opens or closes. The flag keeps the arrow lit
    // while the popup is open, even if the focus is outside the box.
    void SetOpen(bool open) {
        m_open = open;
        FrameInvalidate(m_frameId);
    }

private:
    // Focus is read afresh at each draw instead of being stored, which is why OnFrameMsg only has
    // to invalidate on a focus change. Layer 0 holds the box and its focus art, the border and the
    // arrow go on layers 1 and 2.
    void Draw(const Rect2f& r) {
        CtlArtBeginContent(m_frameId);
        const bool focused = HasFocusWithin(m_frameId);
        CtlArtAddFiles(m_frameId, 0, r, 0xFFFFFFFF, 2, {ART_BOX}, Coord2f{16, 16});
        if (focused)
            CtlArtAddFiles(m_frameId, 0, r, 0xFFFFFFFF, 2, {ART_FOCUS}, Coord2f{16, 16});
        Border(m_frameId, 1, r, BORDER_COLOR);
        Arrow(m_frameId, 2, r, focused || m_open, 0xFFFFFFFF);
    }

    bool m_open = false;
};

// The box rests at a quarter of full opacity and rises to full while hovered or open. Retarget
// picks the goal and starts the updates, each update moves the spring, and Draw turns its value
// into alpha.
class CtlDropListFadeCtl final : public CCtlController {
public:
    // Built on the standard box and not on the engine's list directly, so what this class leaves
    // unanswered can be answered there.
    static constexpr FrameProc BASE_PROC = CtlDropListStdProc;

    CtlDropListFadeCtl() { m_fade.smoothTime = FADE_SECONDS; }
    void OnDestroy() override { CtlArtForget(m_frameId); }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
        case FRAME_MSG_MOUSE_OVER:
            m_hovered = CtlMsgUnsigned(in) != 0;
            Retarget();
            break;
        case FRAME_MSG_UPDATE:
            if (m_fade.Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed, 0.001f))
                FrameInvalidate(m_frameId);
            // A settled box gives up its updates, so it costs nothing per frame at rest. Retarget
            // subscribes again at the next change.
            if (m_fade.Settled())
                FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            break;
        default: break;
        }
    }
    void OnMeasure(FrameMeasureRecord*) override {}
    void OnArrange(FrameArrangeRecord*) override {}

    void SetOpen(bool open) {
        m_open = open;
        Retarget();
    }
    float Fade() const { return m_fade.value; }

private:
    // Both flags feed one target, so the box stays bright when the mouse leaves while the popup is
    // open. It redraws at once, without waiting for the spring, because the highlight and the
    // arrow follow the flags directly.
    void Retarget() {
        m_fade.target = m_hovered || m_open ? 1.0f : 0.0f;
        FrameInvalidate(m_frameId);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }

    void Draw(const Rect2f& r) {
        CtlArtBeginContent(m_frameId);
        const float f = m_fade.value;
        // Maps the fade 0..1 to alpha 63..255: at 0, 0.25 * 255 = 63.75 is cut to 63; at 0.5 it is
        // 159; at 1 it is 255. The box therefore never fades out completely at rest.
        const uint32_t alpha = static_cast<uint32_t>((0.75f * f + 0.25f) * 255);
        const uint32_t white = alpha << 24 | 0xFFFFFF;
        // Focus adds the highlight and lights the arrow but does not move the fade, so a focused
        // box that is neither hovered nor open shows both at the resting alpha.
        const bool focused = HasFocusWithin(m_frameId);
        CtlArtAddFiles(m_frameId, 0, r, white, 2, {ART_FADE_BOX}, Coord2f{16, 16});
        if (focused || m_hovered)
            CtlArtAddFiles(m_frameId, 1, r, white, 2, {ART_FADE_HIGHLIGHT}, Coord2f{16, 16});
        // The border fades from nothing, unlike the art: its own alpha of 0x32 (50) is scaled by
        // the fade, giving 0 at rest, 25 halfway and 50 at full.
        const uint32_t borderAlpha = static_cast<uint32_t>(static_cast<float>(BORDER_COLOR >> 24) * f);
        Border(m_frameId, 2, r, borderAlpha << 24 | (BORDER_COLOR & 0xFFFFFF));
        Arrow(m_frameId, 3, r, focused || m_hovered || m_open, white);
    }

    bool m_hovered = false, m_open = false;
    CtlSpring m_fade;
};

// ---- entries ----

enum class EntryKind { TEXT, FADE, TIP };

// One list entry around a single text label. The kinds share selection, layout and scrolling; they
// differ in the create parameter, in the font of a fixed FADE entry and in what a hover does
// first.
template <EntryKind KIND>
class CtlDropListEntryCtl final : public CCtlController {
public:
    void OnCreate(void* createParam) override {
        ASSERTMSG(createParam, "createParam");
        // Declared outside the branch because coded points into it for a TIP entry, and the text
        // must still exist when the label is created from it below.
        TArray<char16_t> label;
        const char16_t* coded = nullptr;
        if constexpr (KIND == EntryKind::TIP) {
            const auto* ids = static_cast<const uint32_t*>(createParam);
            TextSetBufferStr(&label, ids[0]);
            // The ids come with the second tooltip text before the first, so ids[1] fills m_tip2
            // and ids[2] fills m_tip1. Hover hands them on in that same order.
            TextSetBufferStr(&m_tip2, ids[1]);
            TextSetBufferStr(&m_tip1, ids[2]);
            coded = label.begin();
        } else {
            coded = static_cast<const char16_t*>(createParam);
        }
        // For TEXT and FADE the create parameter is the coded text itself, so only the pointer is
        // checked; an array of ids passed to these kinds would be read as characters.
        ASSERTMSG(coded, "codedText");
        const bool alt = FrameTestStyles(m_frameId, CTL_DROP_LIST_ENTRY_STYLE_ALT_TEXT) != 0;
        const uint32_t text = FrameCreate(m_frameId, alt ? 0x1A20 : 0x1820, CHILD_LABEL, CtlTextProc,
                                          const_cast<char16_t*>(coded));
        // The label takes no mouse input, so hovering and pressing over the text count for the
        // entry.
        FrameSetMouseInput(text, 0);
        CtlTextSetDrawFlags(text, 0x10);
        CtlTextSetColor(text, CTL_DROP_LIST_ENTRY_COLOR);
        if (KIND == EntryKind::FADE && Fixed())
            CtlTextSetFont(text, 5);
        FrameSetMouseInput(m_frameId, Fixed() ? 0x100 : 0x101);
    }
    void OnDestroy() override {
        m_tip1.Free();
        m_tip2.Free();
        CtlArtForget(m_frameId);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_CONTENT:
            CtlArtBeginContent(m_frameId);
            if (m_selected) {
                const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
                CtlArtAddFiles(m_frameId, 0, Rect2f{r.x0 + 1, r.y0, r.x1 - 1, r.y1}, 0xFFFFFFFF, 2, {ART_SELECTED},
                               Coord2f{16, 16});
            }
            break;
        // A press only notifies the owner. The entry does not mark itself selected; m_selected
        // changes when CTL_DROP_LIST_ENTRY_MSG_SELECTED comes back.
        case FRAME_MSG_MOUSE_DOWN:
            if (static_cast<const FrameMouseRecord*>(in)->button == 0)
                FrameNotify(m_frameId, 3, 0, nullptr);
            break;
        case FRAME_MSG_MOUSE_OVER: Hover(CtlMsgUnsigned(in) != 0); break;
        case FRAME_MSG_NOTIFY: {
            const auto* r = static_cast<const FrameNotifyRecord*>(in);
            if (r->childCode == CHILD_LABEL && r->notifyId == CTL_TEXT_NOTIFY_DECODED && r->value == 0)
                FrameNotify(m_frameId, 5, 0, nullptr);
            break;
        }
        // The delay set in Hover is over: from here the updates move the label.
        case FRAME_MSG_TIMER:
            if (static_cast<const FrameTimerRecord*>(in)->id == TIMER_SCROLL)
                FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            break;
        case FRAME_MSG_UPDATE: {
            // Advances by elapsed time, so the speed does not depend on the frame rate, and stops
            // exactly at the limit. A label 80 too wide takes 80 / 50 = 1.6 seconds, then rests at
            // its end until the next hover change.
            m_scroll = std::min(m_limit, m_scroll + CTL_DROP_LIST_SCROLL_SPEED *
                                                        static_cast<const FrameUpdateRecord*>(in)->elapsed);
            if (m_scroll >= m_limit)
                FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
            FrameInvalidateArrange(m_frameId);
            break;
        }
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        switch (hdr->msgId) {
        case CTL_DROP_LIST_ENTRY_MSG_SELECTED: {
            const bool selected = CtlMsgUnsigned(in) != 0;
            // A repeated flag changes nothing, so the label's colour and the entry's drawing are
            // left alone.
            if (selected == m_selected)
                break;
            m_selected = selected;
            if (const uint32_t label = FrameGetChild(m_frameId, CHILD_LABEL))
                CtlTextSetColor(label, selected ? CTL_DROP_LIST_ENTRY_SELECTED_COLOR : CTL_DROP_LIST_ENTRY_COLOR);
            FrameInvalidate(m_frameId);
            break;
        }
        case CTL_DROP_LIST_ENTRY_MSG_GET_TEXT:
            // Without a label the output is not written, so a caller that reuses its array must
            // clear it first, as CtlDropListCompareText does.
            if (const uint32_t label = FrameGetChild(m_frameId, CHILD_LABEL))
                CtlTextGetDecodedText(label, static_cast<TArray<char16_t>*>(out));
            break;
        default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
        }
    }

    // The label is measured in what the margins leave, clamped at 0 so that a tiny limit does not
    // go negative, and the margins are added back. A limit of 100 offers the label 92; an entry
    // without a label asks for 8 by 2.
    void OnMeasure(FrameMeasureRecord* record) override {
        Coord2f size{0, 0};
        if (const uint32_t label = FrameGetChild(m_frameId, CHILD_LABEL))
            size = FrameMeasure(label, Coord2f{std::max(0.0f, record->maxWidth - 2 * TEXT_MARGIN_X),
                                               std::max(0.0f, record->maxHeight - 2 * TEXT_MARGIN_Y)});
        *record->nativeSize = Coord2f{size.x + 2 * TEXT_MARGIN_X, size.y + 2 * TEXT_MARGIN_Y};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t label = FrameGetChild(m_frameId, CHILD_LABEL);
        if (!label)
            return;
        // Both edges move left by the scroll, so the label slides without changing its width.
        Rect2f r{TEXT_MARGIN_X - m_scroll, TEXT_MARGIN_Y, record->width - TEXT_MARGIN_X - m_scroll,
                 record->height - TEXT_MARGIN_Y};
        // An entry smaller than its margins would give an inverted rectangle. It becomes a 1 by 1
        // square about the same centre instead: with a width of 6 the edges 4 and 2 become 2.5 and
        // 3.5.
        if (r.x1 < r.x0 || r.y1 < r.y0) {
            const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
            r = Rect2f{cx - 0.5f, cy - 0.5f, cx + 0.5f, cy + 0.5f};
        }
        // A long label keeps its own width and slides under the entry.
        const float native = FrameGetNativeSizeOrZero(label).x;
        // Applies only while m_limit is set by a hover. With an entry 108 wide and a label 180
        // wide the room is 100 and the limit 80; fully scrolled, the label spans -76 to 104, so
        // its end meets the right margin.
        if (m_limit > 0)
            r.x1 = std::max(r.x1, r.x0 + native);
        FrameSetRect(label, r);
    }

    float m_scroll = 0;

private:
    bool Fixed() const { return FrameTestStyles(m_frameId, CTL_DROP_LIST_ENTRY_STYLE_FIXED) != 0; }

    // Runs when the mouse enters and when it leaves. The owner is told first, and since it may
    // destroy the entry in answer, the frame is checked after each notice before a member is
    // touched. Then the scroll is reset, and armed again only for an entry whose text does not
    // fit.
    void Hover(bool hovered) {
        if constexpr (KIND == EntryKind::TIP) {
            // The tooltip needs both of its texts; with either one missing none is created.
            if (hovered && m_tip1.Count() > 1 && m_tip2.Count() > 1)
                CtlTooltipCreateCustom(m_frameId, CHILD_TOOLTIP, m_tip2.begin(), m_tip1.begin(), 0);
        } else if (hovered) {
            FrameNotify(m_frameId, 6, 1, nullptr);
            if (!FrameIsValid(m_frameId))
                return;
        }
        FrameNotify(m_frameId, 4, hovered ? 1 : 0, nullptr);
        if (!FrameIsValid(m_frameId))
            return;
        // Everything from the previous hover is undone first, both the waiting timer and the
        // running updates. A quick leave and return thus starts from the beginning of the text
        // with a full delay.
        m_scroll = 0;
        m_limit = 0;
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        FrameKillTimer(m_frameId, TIMER_SCROLL);
        if (hovered && !Fixed())
            if (const uint32_t label = FrameGetChild(m_frameId, CHILD_LABEL)) {
                const float room = FrameGetSize(m_frameId).x - 2 * TEXT_MARGIN_X;
                // Measured with practically unlimited width, because a measure bound to the
                // entry's width could not show how much the text overflows.
                const float native = FrameMeasure(label, Coord2f{SIZE_LIMIT, FrameGetSize(m_frameId).y}).x;
                if (native > room) {
                    m_limit = native - room;
                    FrameSetTimer(m_frameId, TIMER_SCROLL, CTL_DROP_LIST_SCROLL_DELAY);
                }
            }
        // Needed on leaving too: it puts a scrolled label back at its start.
        FrameInvalidateArrange(m_frameId);
    }

    bool m_selected = false;
    // How far the label may slide. It is 0 when the entry is not hovered, is fixed or has room for
    // its text, and OnArrange takes 0 to mean the ordinary width.
    float m_limit = 0;
    TArray<char16_t> m_tip1, m_tip2;
};

using EntryText = CtlDropListEntryCtl<EntryKind::TEXT>;
using EntryFade = CtlDropListEntryCtl<EntryKind::FADE>;
using EntryTip = CtlDropListEntryCtl<EntryKind::TIP>;

// ---- the popup view ----

constexpr uint32_t VIEW_CHILD = 0;

void ViewContent(uint32_t frameId, const Rect2f& r) {
    CtlArtBeginContent(frameId);
    CtlArtAddFiles(frameId, 0, r, 0xFFFFFFFF, 2, {ART_POPUP}, Coord2f{16, 16});
    Border(frameId, 1, r, BORDER_COLOR);
}

// ---- natural order ----

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Text buffers for CtlDropListCompareText, made at the first comparison and kept, so a sort does
// not create two arrays for each pair.
TArray<char16_t>* s_scratch[2] = {};
bool s_scratchInUse = false;

}  // namespace

// Prefers the y0 side of the box and takes the y1 side when the popup would pass screen position
// 0. For the box {10, 100, 110, 120} and a popup of 150 by 80, a screen edge of 100 leaves 20 and
// gives {10, 20, 160, 100}; an edge of 60 gives {10, 120, 160, 200}. The popup is never narrower
// than the box.
Rect2f CtlDropListPopupPlace(const Rect2f& box, Coord2f popup, float boxBottomOnScreen) {
    const float right = std::max(box.x1, box.x0 + popup.x);
    if (boxBottomOnScreen - popup.y >= 0)
        return Rect2f{box.x0, box.y0 - popup.y, right, box.y0};
    return Rect2f{box.x0, box.y1, right, box.y1 + popup.y};
}

void CtlDropListStdProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The queries are answered before the instance is involved, since their answers do not depend
    // on its state.
    if (AnswerQuery(hdr, in, out, CtlDropListEntryProc))
        return;
    if (hdr->msgId == CTL_DROP_LIST_MSG_POPUP_STATE) {
        // The message goes straight to the controller, whose pointer the header's param leads to,
        // so it must arrive while the instance exists.
        static_cast<CtlDropListStdCtl*>(*hdr->param)->SetOpen(CtlMsgUnsigned(in) != 0);
        return;
    }
    TCtlInstance<CtlDropListStdCtl>::Proc(hdr, in, out);
}

// Differs from the standard box in the entry class it names and in its own open state. Both are
// handled here and returned, so the standard box's answers do not replace them.
void CtlDropListFadeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == CTL_DROP_LIST_MSG_QUERY_ENTRY_PROC) {
        ASSERTMSG(out, "basicEntryFrameProc");
        *static_cast<FrameProc*>(out) = CtlDropListEntryFadeProc;
        return;
    }
    if (hdr->msgId == CTL_DROP_LIST_MSG_POPUP_STATE) {
        static_cast<CtlDropListFadeCtl*>(*hdr->param)->SetOpen(CtlMsgUnsigned(in) != 0);
        return;
    }
    // The list, popup and margin queries skip the controller and take the default route. The test
    // is a range, so it relies on the order of these message ids in their enum.
    if (hdr->msgId >= CTL_DROP_LIST_MSG_QUERY_LIST_PROC && hdr->msgId <= CTL_DROP_LIST_MSG_QUERY_MARGINS) {
        FrameDefaultProc(hdr, in, out);
        return;
    }
    TCtlInstance<CtlDropListFadeCtl>::Proc(hdr, in, out);
}

void CtlDropListEntryProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<EntryText>::Proc(hdr, in, out);
}
void CtlDropListEntryFadeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<EntryFade>::Proc(hdr, in, out);
}
void CtlDropListEntryTipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<EntryTip>::Proc(hdr, in, out);
}

// A plain procedure without an instance: its only state is the scroll view at child 0. It passes
// control messages down to that child and the child's control notices up, which lets the owner
// treat the popup as if it were the list inside.
void CtlDropListViewProc(const FrameMsgHeader* hdr, void* in, void* out) {
    const uint32_t id = hdr->frameId;
    if (hdr->msgId >= FRAME_MSG_EX) {
        if (const uint32_t child = FrameGetChild(id, VIEW_CHILD))
            FrameSendMsg(child, hdr->msgId, in, out);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // On creation, in points to the create parameter and not to its content, so it is read
        // once before being handed to the scroll view.
        FrameCreate(id, 0x42020, VIEW_CHILD, CtlGameScrollViewProc, in ? *static_cast<void**>(in) : nullptr);
        return;
    case FRAME_MSG_DESTROY: CtlArtForget(id); return;
    case FRAME_MSG_CONTENT: ViewContent(id, static_cast<const FrameContentRecord*>(in)->rect); return;
    case FRAME_MSG_NOTIFY: {
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        // Only control notices travel up, with value and data unchanged. The frame's own lower ids
        // concern this view alone and end here.
        if (r->notifyId >= FRAME_NOTIFY_EX)
            FrameNotify(id, r->notifyId, r->value, r->data);
        return;
    }
    // The width follows the list; the height is capped before the margin is added. A list 450 high
    // gives 302, one 120 high gives 122.
    case FRAME_MSG_MEASURE: {
        auto* record = static_cast<FrameMeasureRecord*>(in);
        Coord2f size{0, 0};
        if (const uint32_t child = FrameGetChild(id, VIEW_CHILD))
            size = FrameMeasure(child, Coord2f{record->maxWidth, record->maxHeight});
        *record->nativeSize =
            Coord2f{size.x, std::min(size.y, CTL_DROP_LIST_POPUP_MAX_HEIGHT) + CTL_DROP_LIST_POPUP_TOP_MARGIN};
        return;
    }
    case FRAME_MSG_ARRANGE: {
        const auto* record = static_cast<const FrameArrangeRecord*>(in);
        // The reverse of the measure: the margin is taken off again, so a popup 302 high gives the
        // list 300. The clamp keeps a very low popup from producing a negative height.
        if (const uint32_t child = FrameGetChild(id, VIEW_CHILD))
            FrameSetRect(child, Rect2f{0, 0, record->width,
                                       std::max(0.0f, record->height - CTL_DROP_LIST_POPUP_TOP_MARGIN)});
        // The backdrop and border are drawn to the view's size, so a new size needs a new drawing.
        FrameInvalidate(id);
        return;
    }
    case FRAME_MSG_GET_CLASS_NAME: *static_cast<const char16_t**>(out) = u"TCtlInstance"; return;
    default: FrameDefaultProc(hdr, in, out); return;
    }
}

// Walks both texts together. Where both stand at a digit the whole runs are compared as numbers,
// otherwise single units decide. "a2" against "a10" passes the equal "a", then finds runs of 1 and
// 2 digits and returns -1.
int TextNaturalCompare(const char16_t* a, const char16_t* b) {
    while (*a && *b) {
        if (IsDigit(*a) && IsDigit(*b)) {
            // By value: skip leading zeros, then the longer run is larger,
            // then the first differing digit decides.
            while (*a == u'0')
                ++a;
            while (*b == u'0')
                ++b;
            const char16_t* ea = a;
            const char16_t* eb = b;
            while (IsDigit(*ea))
                ++ea;
            while (IsDigit(*eb))
                ++eb;
            // With leading zeros gone, more digits means a larger number. No value is ever
            // computed, so a run of any length compares without overflow.
            if (ea - a != eb - b)
                return ea - a < eb - b ? -1 : 1;
            // The runs are equally long here, so one bound serves both. Equal numbers fall through
            // with both pointers past their runs: "07" and "7" count as the same, as do "0" and
            // "00".
            for (; a < ea; ++a, ++b)
                if (*a != *b)
                    return *a < *b ? -1 : 1;
            // Skips the single step below, which would jump over the unit after the number, or
            // past the terminator when the text ends with it.
            continue;
        }
        if (*a != *b)
            return *a < *b ? -1 : 1;
        ++a;
        ++b;
    }
    // At least one text has ended. If both have, they are equal; otherwise the one with text left
    // comes later, so "ab" precedes "abc".
    return *a == *b ? 0 : *a ? 1 : -1;
}

bool CtlDropListCompareText(uint32_t entryA, uint32_t entryB) {
    // The two buffers are shared, so a comparison started while another is fetching its texts
    // would overwrite them. The flag catches that.
    ASSERTMSG(!s_scratchInUse, "!s_scratchInUse");
    s_scratchInUse = true;
    for (TArray<char16_t>*& scratch : s_scratch)
        if (!scratch)
            scratch = MemNew<TArray<char16_t>>(MemCategoryGetUI());
    s_scratch[0]->Clear();
    s_scratch[1]->Clear();
    FrameSendMsg(entryA, CTL_DROP_LIST_ENTRY_MSG_GET_TEXT, nullptr, s_scratch[0]);
    FrameSendMsg(entryB, CTL_DROP_LIST_ENTRY_MSG_GET_TEXT, nullptr, s_scratch[1]);
    // An entry may leave its buffer without a single element, not even a terminator, so an empty
    // literal stands in for the comparison.
    const char16_t* a = s_scratch[0]->Count() ? s_scratch[0]->begin() : u"";
    const char16_t* b = s_scratch[1]->Count() ? s_scratch[1]->begin() : u"";
    // Strictly greater: equal texts give false in both directions, so neither is reported as
    // coming after the other.
    const bool after = TextNaturalCompare(a, b) > 0;
    s_scratchInUse = false;
    return after;
}

// The cast is unchecked, so the frame must be a live box of CtlDropListFadeProc.
float CtlDropListFadeGetValue(uint32_t frameId) {
    return static_cast<CtlDropListFadeCtl*>(FrameGetInstance(frameId))->Fade();
}

float CtlDropListEntryGetScroll(uint32_t entryId) {
    return static_cast<EntryText*>(FrameGetInstance(entryId))->m_scroll;
}

uint32_t CtlDropListBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect,
                                const char16_t* const* codedTexts, uint32_t count) {
    const uint32_t box = FrameCreate(parentId, 0, childCode, CtlDropListStdProc, nullptr);
    FrameSetRect(box, rect);
    // The sort handler is in place before the first text is added. Each text is added together
    // with its index in codedTexts.
    CtlDropListSetSortHandler(box, CtlDropListCompareText);
    for (uint32_t i = 0; i < count; ++i)
        CtlDropListAddText(box, static_cast<int32_t>(i), TextCoded(codedTexts[i]));
    return box;
}
