// The collapsible section.

#include "Vara/Ui/Controls/CtlCollapsible.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Services/Common/Common.h"

namespace {

// All three springs (arrow turn, flash and open amount) pass this same tolerance to Advance.
constexpr float SPRING_EPSILON = 0.01f;
// Horizontal gap before the icon, and again between the icon and the header contents.
constexpr float LEAD = 5;
constexpr float PI = 3.14159265358979f;
constexpr uint32_t ART_FLASH = 0x0109A790, ART_ARROW = 0x01030670;
constexpr CtlArtFileRecord DEFAULT_BACKGROUND{0x0109A792, 0}, DEFAULT_HOVERED{0x0109A791, 0};
// OnCreate makes at most one of these two children, so a header has either custom content or a
// title.
constexpr uint32_t HEADER_CHILD_CUSTOM = 0, HEADER_CHILD_TITLE = 2;
// Private messages from the section to its header. The public CTL_COLLAPSIBLE messages are
// translated into these in CtlCollapsibleCtl::OnMsgEx.
constexpr uint32_t HEADER_MSG_STATE = 77, HEADER_MSG_CUSTOM = 78, HEADER_MSG_TEXT = 79, HEADER_MSG_SET = 80,
                   HEADER_MSG_LOCK = 81;

// ---- header ----

class CtlCollapsibleHeaderCtl final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // The turn uses the same smooth time as the section's m_open, so the arrow and the content
    // move at the same pace. The flash is slower.
    CtlCollapsibleHeaderCtl() {
        m_turn.smoothTime = 0.1f;
        m_flash.smoothTime = 0.5f;
    }

    // Receives the same CtlCollapsibleParams block the section was created with. headerProc and
    // title exclude each other; with neither set, the header has no child and shows just its art.
    void OnCreate(void* createParam) override {
        const auto* p = static_cast<const CtlCollapsibleParams*>(createParam);
        ASSERTMSG(p, "msg.createParam");
        ASSERTMSG(!(p->headerProc && p->title), "!createParam.codedText");
        // The icon, background and hover art are kept as pointers and read again on each draw, so
        // those records must outlive the header.
        m_iconArt = p->iconArt;
        m_iconSize = p->iconSize;
        m_iconOffset = p->iconOffset;
        m_arrowLeft = p->arrowLeft != 0;
        m_arrowSize = p->arrowSize;
        m_background = p->backgroundArt;
        m_hovered = p->hoveredArt;
        m_offset = p->headerOffset;
        if (p->headerProc) {
            const uint32_t custom = FrameCreate(m_frameId, 16, HEADER_CHILD_CUSTOM, p->headerProc, nullptr);
            FrameSetDepth(custom, 1);
        } else if (p->title) {
            const uint32_t title =
                FrameCreate(m_frameId, 0x810, HEADER_CHILD_TITLE, CtlTextProc, const_cast<char16_t*>(p->title));
            // Tests the header's own styles, not the section's. The section hands the choice down
            // by creating the header with 0x430 instead of 0x30.
            if (!FrameTestStyles(m_frameId, CTL_COLLAPSIBLE_STYLE_ALT_HEADER))
                CtlTextSetFont(title, 5);
            FrameSetDepth(title, 1);
        }
    }
    void OnDestroy() override { CtlArtForget(m_frameId); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
        case FRAME_MSG_MOUSE_DOWN:
            if (static_cast<const FrameMouseRecord*>(in)->button == 0) {
                // Links press and release: a release toggles the section only if the press was
                // seen here too. While it is set, Draw also withholds the hover art.
                m_pressed = true;
                FrameInvalidate(m_frameId);
            }
            break;
        case FRAME_MSG_MOUSE_UP:
            if (m_pressed && static_cast<const FrameMouseRecord*>(in)->button == 0) {
                m_pressed = false;
                FrameInvalidate(m_frameId);
                // Must stay the last step, because the notification sent by SetState can destroy
                // this frame.
                SetState(!Expanded(), true, true);
            }
            break;
        // Draw picks the background from the mouse focus, so a change of focus needs a redraw.
        case FRAME_MSG_MOUSE_OVER: FrameInvalidate(m_frameId); break;
        case FRAME_MSG_NOTIFY: {
            const auto* r = static_cast<const FrameNotifyRecord*>(in);
            // The title's decoded text goes up as notification 4, which the section passes on as
            // CTL_COLLAPSIBLE_NOTIFY_TITLE.
            if (r->childCode == HEADER_CHILD_TITLE && r->notifyId == CTL_TEXT_NOTIFY_DECODED)
                FrameNotify(m_frameId, 4, r->value, nullptr);
            break;
        }
        case FRAME_MSG_UPDATE: {
            const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
            // Both springs are advanced before the test. Calling Advance inside the || would leave
            // the flash standing still while the arrow turns.
            const bool turned = m_turn.Advance(dt, SPRING_EPSILON);
            const bool flashed = m_flash.Advance(dt, SPRING_EPSILON);
            if (turned || flashed)
                FrameInvalidate(m_frameId);
            break;
        }
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        switch (hdr->msgId) {
        case HEADER_MSG_STATE: *static_cast<uint32_t*>(out) = Expanded() ? 1 : 0; break;
        case HEADER_MSG_CUSTOM:
            ASSERTMSG(out, "frameId");
            *static_cast<uint32_t*>(out) = FrameGetChild(m_frameId, HEADER_CHILD_CUSTOM);
            break;
        case HEADER_MSG_TEXT: {
            auto* text = static_cast<TArray<char16_t>*>(out);
            // Cleared first, so a header with custom content, which has no title child, returns an
            // empty text.
            text->Clear();
            if (const uint32_t title = FrameGetChild(m_frameId, HEADER_CHILD_TITLE))
                CtlTextGetDecodedText(title, text);
            break;
        }
        case HEADER_MSG_SET: {
            const auto* e = static_cast<const CtlCollapsibleExpand*>(in);
            // Passes user as false, so listeners can tell a change made by the program from a
            // click.
            SetState(e->expanded != 0, e->animate != 0, false);
            break;
        }
        case HEADER_MSG_LOCK:
            ASSERTMSG(in, "data");
            m_locked = *static_cast<const uint32_t*>(in) != 0;
            break;
        default: break;
        }
    }

    // The contents are offered what the icon part and the arrow leave over. With a maximum width
    // of 200, a 16 wide icon and a 32 wide arrow, that is 200 - (16 + 5) - 32 = 147. The result is
    // clamped at 0 for very narrow headers.
    void OnMeasure(FrameMeasureRecord* record) override {
        const float iconPart = IconPart();
        Coord2f title{0, 0};
        const uint32_t child = Contents();
        if (child)
            title = FrameMeasure(child, Coord2f{std::max(0.0f, record->maxWidth - iconPart - m_arrowSize.x),
                                                record->maxHeight});
        // The tallest of the standard header height, arrow, contents and icon wins, and is then
        // capped at the height on offer.
        const float h = std::max({CTL_COLLAPSIBLE_HEADER_HEIGHT, m_arrowSize.y, title.y, m_iconArt ? m_iconSize.y : 0});
        *record->nativeSize = Coord2f{title.x + iconPart + m_arrowSize.x, std::min(h, record->maxHeight)};
    }
    // Places the contents beside the icon and arrow. For a header from 0 to 200 without icon or
    // offset and with a 32 wide arrow, they span 5 to 168 with the arrow on the right, or 37 to
    // 200 with it on the left.
    void OnArrange(FrameArrangeRecord* record) override {
        FrameInvalidate(m_frameId);
        Rect2f r{record->content.x0 + m_offset.x, record->content.y0 + m_offset.y, record->content.x1 + m_offset.x,
                 record->content.y1 + m_offset.y};
        r.x0 += LEAD + (m_iconArt ? m_iconSize.x + m_iconOffset.x : 0);
        if (m_arrowLeft)
            r.x0 += m_arrowSize.x;
        else
            r.x1 -= m_arrowSize.x;
        // A header too narrow for its art gives the contents zero width instead of an inverted
        // rectangle.
        if (r.x1 < r.x0)
            r.x1 = r.x0;
        for (uint32_t code : {HEADER_CHILD_CUSTOM, HEADER_CHILD_TITLE})
            if (const uint32_t child = FrameGetChild(m_frameId, code)) {
                Rect2f m = r;
                FrameMarginsParams params{};
                FrameSetMargins(child, 0x86, &m, &params);
            }
    }

    // The state is the spring's target, not its current value: 0 is expanded, 1 is collapsed. It
    // therefore flips as soon as a turn starts, and a click in mid-turn reverses the movement.
    bool Expanded() const { return m_turn.target == 0; }
    // Public because CtlCollapsibleGetTurn and CtlCollapsibleGetFlash read the values directly.
    CtlSpring m_turn, m_flash;

private:
    uint32_t Contents() const {
        const uint32_t custom = FrameGetChild(m_frameId, HEADER_CHILD_CUSTOM);
        return custom ? custom : FrameGetChild(m_frameId, HEADER_CHILD_TITLE);
    }
    float IconPart() const { return m_iconArt ? m_iconSize.x + LEAD : 0; }

    // The one place where the expanded state changes, for clicks and messages alike. The header
    // owns the state; the section learns of a change through notification 3 and then moves its own
    // m_open.
    void SetState(bool expanded, bool animate, bool user) {
        // A locked header ignores clicks as well as HEADER_MSG_SET, and does not flash either.
        if (m_locked)
            return;
        // Copied to a local because the members may be gone once FrameNotify returns.
        const uint32_t id = m_frameId;
        if (expanded != Expanded()) {
            // Set before the notification, since the section answers it by asking for the state
            // with HEADER_MSG_STATE, which reads this target.
            m_turn.target = expanded ? 0.0f : 1.0f;
            FrameNotify(id, 3, user ? 1 : 0, nullptr);
            // A listener may have destroyed the section in response. No member may be touched
            // after that.
            if (!FrameIsValid(id))
                return;
        } else if (animate) {
            // An animated request for the state the header already has changes nothing, so it
            // flashes the header to draw the eye instead.
            m_flash.value = 1;
            m_flash.velocity = 0;
        }
        // Without animation the arrow jumps to its end position. The section snaps m_open itself
        // in its SET_EXPANDED case.
        if (!animate)
            m_turn.Snap();
        FrameInvalidate(id);
    }

    void Draw(const Rect2f& rect) {
        CtlArtBeginContent(m_frameId);
        const Rect2f r{rect.x0 + m_offset.x, rect.y0 + m_offset.y, rect.x1 + m_offset.x, rect.y1 + m_offset.y};
        // The pointer over a custom content that takes hover is over the header.
        const uint32_t custom = FrameGetChild(m_frameId, HEADER_CHILD_CUSTOM);
        const bool hovered = (FrameHasMouseFocus(m_frameId) || (custom && FrameHasMouseFocus(custom))) && !m_pressed;
        // Art from the create params takes precedence; a null pointer falls back to the default
        // record.
        const CtlArtFileRecord* art = hovered ? (m_hovered ? m_hovered : &DEFAULT_HOVERED)
                                              : (m_background ? m_background : &DEFAULT_BACKGROUND);
        // Only the left 414 of the material's 512 pixels are mapped onto the header, about 0.81 of
        // its width.
        const Rect2f tex{0, 0, 414.0f / 512, 1};
        FrameContentParams bg;
        bg.SetLayer(0);
        bg.SetModelRect(r);
        bg.SetTextureRects(tex);
        bg.materialDims = Coord2f{512, 32};
        CtlArtAddQuad(m_frameId, &bg, 2, &art->fileId, 1);
        // The border style is read from the parent section, unlike the alternate header style,
        // which is read from the header itself.
        if (FrameTestStyles(FrameGetParent(m_frameId), CTL_COLLAPSIBLE_STYLE_BORDER))
            Ui::UiCommonAddTiledBorder(m_frameId, r, 0xFF000000, 1);
        if (m_flash.value > 0) {
            // Copying the background's params gives the flash the same rectangle and texture area;
            // only layer and colour differ.
            FrameContentParams flash = bg;
            flash.SetLayer(2);
            // The spring value becomes the alpha of a white tint: 0.5 gives 127, so the colour is
            // 0x7FFFFFFF.
            flash.SetColor(static_cast<uint32_t>(m_flash.value * 255) << 24 | 0xFFFFFF);
            CtlArtAddQuad(m_frameId, &flash, 2, &ART_FLASH, 1);
        }
        // Icon and arrow are centred on this line. In a header from 0 to 32 it is 16, so a 16 high
        // icon without offset spans 8 to 24.
        const float cy = (r.y0 + r.y1) / 2;
        if (m_iconArt) {
            const float x = r.x0 + LEAD + m_iconOffset.x;
            const float y = cy - m_iconSize.y / 2 + m_iconOffset.y;
            CtlArtAddFiles(m_frameId, 3, Rect2f{x, y, x + m_iconSize.x, y + m_iconSize.y}, 0xFFFFFFFF, 2,
                           {m_iconArt->fileId}, m_iconSize);
        }
        const float ax = m_arrowLeft ? r.x0 : r.x1 - m_arrowSize.x;
        FrameContentParams arrow;
        arrow.SetLayer(3);
        arrow.SetModelRect(Rect2f{ax, cy - m_arrowSize.y / 2, ax + m_arrowSize.x, cy + m_arrowSize.y / 2});
        arrow.materialDims = Coord2f{32, 32};
        // Collapsed (1) is a quarter turn, halfway is 45 degrees, and fully expanded (0) needs no
        // rotation.
        if (m_turn.value != 0)
            arrow.SetRotation(m_turn.value * PI / 2);
        CtlArtAddQuad(m_frameId, &arrow, 2, &ART_ARROW, 1);
    }

    const CtlArtFileRecord* m_iconArt = nullptr;
    const CtlArtFileRecord* m_background = nullptr;
    const CtlArtFileRecord* m_hovered = nullptr;
    Coord2f m_iconSize{0, 0}, m_iconOffset{0, 0}, m_arrowSize{32, 32}, m_offset{0, 0};
    // m_locked is the header's own copy of the section's lock, kept in step by HEADER_MSG_LOCK.
    bool m_arrowLeft = false, m_pressed = false, m_locked = false;
};

// ---- collapsible ----

class CtlCollapsibleCtl final : public CCtlController {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // A new section starts fully open, with value and target equal, so it does not animate on
    // creation.
    CtlCollapsibleCtl() {
        m_open.smoothTime = 0.1f;
        m_open.value = m_open.target = 1;
    }

    // Builds the header, then a scroll view whose page is the caller's content. The content is
    // thus a grandchild of the section, and Content() is the way to reach it.
    void OnCreate(void* createParam) override {
        const auto* p = static_cast<const CtlCollapsibleParams*>(createParam);
        ASSERTMSG(p, "msg.createParam");
        const uint32_t headerStyles = FrameTestStyles(m_frameId, CTL_COLLAPSIBLE_STYLE_ALT_HEADER) ? 0x430 : 0x30;
        const uint32_t header = FrameCreate(m_frameId, headerStyles, CTL_COLLAPSIBLE_CHILD_HEADER,
                                            CtlCollapsibleHeaderProc, const_cast<CtlCollapsibleParams*>(p));
        // Without a header no content is created either, which is why later code tests both
        // children before using them.
        if (!header)
            return;
        FrameSetMouseInput(header, 0x11F);
        const uint32_t view =
            FrameCreate(m_frameId, 0x40030, CTL_COLLAPSIBLE_CHILD_CONTENT, CtlGameScrollViewProc, nullptr);
        FrameSetDepth(view, 1);
        CtlViewSetPageContent(view, p->contentStyles | 0x30, p->contentProc, p->contentParam);
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_NOTIFY: ChildNotify(static_cast<const FrameNotifyRecord*>(in)); break;
        case FRAME_MSG_UPDATE:
            // While the spring moves, each update lays the section out again at the new open
            // amount.
            if (m_open.Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed, SPRING_EPSILON))
                OpenChanged();
            break;
        default: break;
        }
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override {
        const uint32_t header = FrameGetChild(m_frameId, CTL_COLLAPSIBLE_CHILD_HEADER);
        switch (hdr->msgId) {
        // The section keeps no expanded flag of its own; the header answers.
        case CTL_COLLAPSIBLE_MSG_GET_STATE: FrameSendMsg(header, HEADER_MSG_STATE, nullptr, out); break;
        case CTL_COLLAPSIBLE_MSG_GET_HEADER_CONTENT: FrameSendMsg(header, HEADER_MSG_CUSTOM, nullptr, out); break;
        case CTL_COLLAPSIBLE_MSG_GET_CONTENT:
            ASSERTMSG(out, "frameId");
            *static_cast<uint32_t*>(out) = Content();
            break;
        case CTL_COLLAPSIBLE_MSG_GET_HEADER_TEXT:
            ASSERTMSG(header, "frameId");
            FrameSendMsg(header, HEADER_MSG_TEXT, nullptr, out);
            break;
        case CTL_COLLAPSIBLE_MSG_SET_EXPANDED: {
            // The header would refuse the change as well, but stopping here also keeps a locked
            // section from snapping an animation still under way.
            if (m_locked)
                break;
            const auto* e = static_cast<const CtlCollapsibleExpand*>(in);
            // If the state changes, the header's notification reaches ChildNotify during this call
            // and sets m_open.target, so the Snap below already has the new target.
            FrameSendMsg(header, HEADER_MSG_SET, in, nullptr);
            // The frame may have been destroyed by a listener. For an animated change the update
            // broadcast does the rest.
            if (!FrameIsValid(m_frameId) || e->animate)
                break;
            m_open.Snap();
            OpenChanged();
            break;
        }
        case CTL_COLLAPSIBLE_MSG_SET_MARGIN: {
            ASSERTMSG(in, "data");
            const auto* m = static_cast<const CtlCollapsibleMargin*>(in);
            // Only the edges named in the mask change; the others keep their margins. Y grows
            // upwards, so y0 is the bottom margin and y1 the top one.
            if (m->edges & CTL_COLLAPSIBLE_EDGE_LEFT)
                m_margins.x0 = m->value;
            if (m->edges & CTL_COLLAPSIBLE_EDGE_BOTTOM)
                m_margins.y0 = m->value;
            if (m->edges & CTL_COLLAPSIBLE_EDGE_RIGHT)
                m_margins.x1 = m->value;
            if (m->edges & CTL_COLLAPSIBLE_EDGE_TOP)
                m_margins.y1 = m->value;
            FrameInvalidateMeasure(m_frameId);
            FrameInvalidateArrange(m_frameId);
            break;
        }
        case CTL_COLLAPSIBLE_MSG_SET_LOCKED: {
            ASSERTMSG(in, "data");
            // The lock is held twice: here it stops SET_EXPANDED messages, in the header it stops
            // clicks.
            m_locked = *static_cast<const uint32_t*>(in) != 0;
            FrameSendMsg(header, HEADER_MSG_LOCK, in, nullptr);
            break;
        }
        default:
            // Messages the section does not know go to the content frame, so callers can address
            // the content through the section's id.
            if (const uint32_t content = Content())
                FrameSendMsg(content, hdr->msgId, in, out);
            break;
        }
    }

    // Measures the header first, because the view gets the height that remains. In 200 by 300 with
    // a 32 high header and margins of 4 all round, the view is offered 192 by 260. Measuring and
    // arranging both call this, as the space granted can differ from the space offered.
    void Sizes(float maxWidth, float maxHeight) {
        const uint32_t header = FrameGetChild(m_frameId, CTL_COLLAPSIBLE_CHILD_HEADER);
        const uint32_t view = FrameGetChild(m_frameId, CTL_COLLAPSIBLE_CHILD_CONTENT);
        m_header = header ? FrameMeasure(header, Coord2f{maxWidth, maxHeight}) : Coord2f{0, 0};
        m_content = view ? FrameMeasure(view, Coord2f{std::max(0.0f, maxWidth - m_margins.x0 - m_margins.x1),
                                                      std::max(0.0f, maxHeight - m_header.y - m_margins.y1 -
                                                                         m_margins.y0)})
                         : Coord2f{0, 0};
    }

    // The height is the header plus the open share of the content: a 32 high header, 100 high
    // content and m_open at 0.25 give 57. The width is the larger of the two and ignores the open
    // amount, so it stays steady while the section moves.
    void OnMeasure(FrameMeasureRecord* record) override {
        Sizes(record->maxWidth, record->maxHeight);
        const Coord2f h = m_header, c = m_content;
        // With this style a section whose content has no height hides itself, header included, and
        // takes no space.
        if (FrameTestStyles(m_frameId, CTL_COLLAPSIBLE_STYLE_HIDE_EMPTY) && c.y == 0) {
            FrameShow(m_frameId, false);
            *record->nativeSize = Coord2f{0, 0};
            return;
        }
        // Shows the section again once its content has height. Without the style, visibility is
        // left to the caller.
        if (FrameTestStyles(m_frameId, CTL_COLLAPSIBLE_STYLE_HIDE_EMPTY) && !FrameIsShown(m_frameId))
            FrameShow(m_frameId, true);
        *record->nativeSize = Coord2f{std::max(h.x, c.x), h.y + m_open.value * c.y};
    }

    // The header sits at the top edge and the view hangs below it. In a height of 232 with a 32
    // high header, 100 high content, no margins and m_open at 0.5, the view spans 150 to 200.
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t header = FrameGetChild(m_frameId, CTL_COLLAPSIBLE_CHILD_HEADER);
        const uint32_t view = FrameGetChild(m_frameId, CTL_COLLAPSIBLE_CHILD_CONTENT);
        const float top = record->height;
        Sizes(record->width, record->height);
        if (header)
            FrameSetRect(header, Rect2f{0, std::max(0.0f, top - m_header.y), record->width, top});
        if (view) {
            const float y1 = std::max(0.0f, top - m_header.y - m_margins.y1);
            // Capped at y1 so the view's lower edge cannot fall below the section's bottom.
            const float h = std::min(y1, m_open.value * m_content.y);
            FrameSetRect(view, Rect2f{m_margins.x0, y1 - h, m_margins.x0 + m_content.x, y1});
        }
    }

    CtlSpring m_open;

private:
    // Returns 0 if there is no view. The view frame itself is never returned, only its page.
    uint32_t Content() const {
        const uint32_t view = FrameGetChild(m_frameId, CTL_COLLAPSIBLE_CHILD_CONTENT);
        return view ? CtlViewGetPageFrame(view) : 0;
    }

    void OpenChanged() {
        // A fully closed view is hidden rather than left at zero height, and shown again as soon
        // as it opens at all.
        if (const uint32_t view = FrameGetChild(m_frameId, CTL_COLLAPSIBLE_CHILD_CONTENT))
            FrameShow(view, m_open.value != 0);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    // Turns the header's private notifications into the section's public ones and relays those of
    // the content. Other header notifications are dropped.
    void ChildNotify(const FrameNotifyRecord* r) {
        if (r->childCode == CTL_COLLAPSIBLE_CHILD_HEADER) {
            if (r->notifyId == 3) {
                uint32_t expanded = 0;
                // The state has to be asked for, because the notification's value only says
                // whether the user caused the change (1) or the program (0).
                FrameSendMsg(r->frameId, HEADER_MSG_STATE, nullptr, &expanded);
                // Only the target moves here; the update broadcast, or the Snap in SET_EXPANDED,
                // brings the value after it.
                m_open.target = expanded ? 1.0f : 0.0f;
                FrameNotify(m_frameId, CTL_COLLAPSIBLE_NOTIFY_STATE, r->value, nullptr);
            } else if (r->notifyId == 4) {
                FrameNotify(m_frameId, CTL_COLLAPSIBLE_NOTIFY_TITLE, r->value, nullptr);
            }
            return;
        }
        if (r->childCode != CTL_COLLAPSIBLE_CHILD_CONTENT)
            return;
        if (r->notifyId == FRAME_NOTIFY_DESTROYING) {
            // When the content view goes, the section goes with it. The test prevents a second
            // destroy when the view is going because the section already is.
            if (!FrameIsDestroying(m_frameId))
                FrameDestroy(m_frameId);
        } else if (r->notifyId >= FRAME_NOTIFY_EX) {
            // Passed on with id, value and data unchanged, so the owner receives the content's
            // notifications from the section.
            FrameNotify(m_frameId, r->notifyId, r->value, r->data);
        }
    }

    Rect2f m_margins{0, 0, 0, 0};
    // Results of the latest Sizes call, valid only right after it.
    Coord2f m_header{0, 0}, m_content{0, 0};
    bool m_locked = false;
};

}  // namespace

// Overwrites the whole struct, so call it before filling in any field. It also supplies the arrow
// size, which the header takes from the params as it is.
void CtlCollapsibleParamInit(CtlCollapsibleParams* params) {
    *params = CtlCollapsibleParams{};
    params->arrowSize = Coord2f{32, 32};
}

void CtlCollapsibleProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlCollapsibleCtl>::Proc(hdr, in, out);
}
void CtlCollapsibleHeaderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlCollapsibleHeaderCtl>::Proc(hdr, in, out);
}

uint32_t CtlCollapsibleCreateEx(uint32_t parentId, uint32_t styles, uint32_t childCode,
                                const CtlCollapsibleParams& params) {
    return FrameCreate(parentId, styles, childCode, CtlCollapsibleProc, const_cast<CtlCollapsibleParams*>(&params));
}
// Shorthand for a header with custom content; title stays unset, as the header requires when
// headerProc is given.
uint32_t CtlCollapsibleCreateWithProc(uint32_t parentId, uint32_t styles, uint32_t childCode, uint32_t contentStyles,
                                      FrameProc contentProc, void* contentParam, FrameProc headerProc) {
    CtlCollapsibleParams p;
    CtlCollapsibleParamInit(&p);
    p.contentStyles = contentStyles, p.contentProc = contentProc, p.contentParam = contentParam;
    p.headerProc = headerProc;
    return CtlCollapsibleCreateEx(parentId, styles, childCode, p);
}
// Shorthand for a header with a text title, passed on as coded text.
uint32_t CtlCollapsibleCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, uint32_t contentStyles,
                              FrameProc contentProc, void* contentParam, const char16_t* codedTitle) {
    CtlCollapsibleParams p;
    CtlCollapsibleParamInit(&p);
    p.contentStyles = contentStyles, p.contentProc = contentProc, p.contentParam = contentParam;
    p.title = codedTitle;
    return CtlCollapsibleCreateEx(parentId, styles, childCode, p);
}
// True as soon as the section starts to expand, not when it has finished.
bool CtlCollapsibleGetHeaderState(uint32_t frameId) {
    uint32_t state = 0;
    FrameSendMsg(frameId, CTL_COLLAPSIBLE_MSG_GET_STATE, nullptr, &state);
    return state != 0;
}
// Returns 0 for a header that shows a title instead of custom content.
uint32_t CtlCollapsibleGetHeaderContent(uint32_t frameId) {
    uint32_t id = 0;
    FrameSendMsg(frameId, CTL_COLLAPSIBLE_MSG_GET_HEADER_CONTENT, nullptr, &id);
    return id;
}
uint32_t CtlCollapsibleGetContentFrame(uint32_t frameId) {
    uint32_t id = 0;
    FrameSendMsg(frameId, CTL_COLLAPSIBLE_MSG_GET_CONTENT, nullptr, &id);
    return id;
}
void CtlCollapsibleGetHeaderText(uint32_t frameId, TArray<char16_t>* text) {
    FrameSendMsg(frameId, CTL_COLLAPSIBLE_MSG_GET_HEADER_TEXT, nullptr, text);
}
// Ignored while locked. With animate set, asking for the current state flashes the header; without
// it, arrow and content jump to their end positions.
void CtlCollapsibleSetExpanded(uint32_t frameId, bool expanded, bool animate) {
    CtlCollapsibleExpand e{expanded ? 1u : 0u, animate ? 1u : 0u};
    FrameSendMsg(frameId, CTL_COLLAPSIBLE_MSG_SET_EXPANDED, &e, nullptr);
}
void CtlCollapsibleSetMargin(uint32_t frameId, uint32_t edges, float value) {
    // The struct holds the value first and the edges second, the reverse of this function's
    // parameters.
    CtlCollapsibleMargin m{value, edges};
    FrameSendMsg(frameId, CTL_COLLAPSIBLE_MSG_SET_MARGIN, &m, nullptr);
}
void CtlCollapsibleSetLocked(uint32_t frameId, bool locked) {
    uint32_t flag = locked ? 1 : 0;
    FrameSendMsg(frameId, CTL_COLLAPSIBLE_MSG_SET_LOCKED, &flag, nullptr);
}
// The frame must be a live collapsible section, as the instance is cast without a check. 1 is
// fully open, 0 closed.
float CtlCollapsibleGetOpenAmount(uint32_t frameId) {
    return static_cast<CtlCollapsibleCtl*>(FrameGetInstance(frameId))->m_open.value;
}
// Runs opposite to the open amount: 0 when expanded, 1 when collapsed. The section must have its
// header.
float CtlCollapsibleGetTurn(uint32_t frameId) {
    const uint32_t header = FrameGetChild(frameId, CTL_COLLAPSIBLE_CHILD_HEADER);
    return static_cast<CtlCollapsibleHeaderCtl*>(FrameGetInstance(header))->m_turn.value;
}
float CtlCollapsibleGetFlash(uint32_t frameId) {
    const uint32_t header = FrameGetChild(frameId, CTL_COLLAPSIBLE_CHILD_HEADER);
    return static_cast<CtlCollapsibleHeaderCtl*>(FrameGetInstance(header))->m_flash.value;
}

// Creates a titled section with no extra styles and places it at a fixed rectangle.
uint32_t CtlCollapsibleBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect,
                                   const char16_t* codedTitle, FrameProc contentProc, void* contentParam) {
    const uint32_t c = CtlCollapsibleCreate(parentId, 0, childCode, 0, contentProc, contentParam, codedTitle);
    FrameSetRect(c, rect);
    return c;
}
