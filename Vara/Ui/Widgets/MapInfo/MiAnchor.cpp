// The map info anchor.

#include "Vara/Ui/Widgets/MapInfo/MiAnchor.h"

#include <algorithm>

#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"

namespace Ui::MapInfo {

// Turns pointer and click messages into hover and open flags, and the flags into what the anchor
// shows. Each flag change ends in Refresh, which picks the image's art and opacity, creates the
// map info frame when it is first wanted and sets the fade's target and rate; reward notifications
// lead there too. Advance then moves the fade on each update message and hides the frame at zero.
// The frame stays a child once made, so a later opening fades the same one in again.
void CMiAnchor::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    FrameCreate(m_frameId, FRAME_STYLE_PARENT_ARRANGES | CTL_BTN_ICON_STYLE_NO_BINDING, MI_ANCHOR_CHILD_IMAGE,
                CtlBtnIconProc, nullptr);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_MOUSE_FOCUS_MOVED);
    if ((m_rewards = RewClient::RewClientContext()) != nullptr)
        m_rewards->AddNotify(this);
    Refresh();
}

void CMiAnchor::OnDestroy() {
    if (m_rewards)
        m_rewards->RemoveNotify(this);
    m_rewards = nullptr;
}

void CMiAnchor::SetAlternatePlacement(bool on) {
    m_flags = on ? m_flags | FLAG_ALTERNATE : m_flags & ~FLAG_ALTERNATE;
    Refresh();
    // Refresh asks for a new layout only when it creates the frame, so a change of edge has to ask
    // for its own.
    FrameInvalidateArrange(m_frameId);
}

void CMiAnchor::SetOpen(bool open) {
    m_flags = open ? m_flags | FLAG_OPEN : m_flags & ~FLAG_OPEN;
    Refresh();
}

void CMiAnchor::Refresh() {
    const uint32_t image = FrameGetChild(m_frameId, MI_ANCHOR_CHILD_IMAGE);
    const bool available = MiInfoAvailable();
    FrameShow(image, available);
    if (available && image) {
        // Open wins over hover, so an open anchor keeps its open art while the pointer is on it.
        m_art = IsOpen() ? MI_ANCHOR_ART_OPEN : IsHovered() ? MI_ANCHOR_ART_HOVER : MI_ANCHOR_ART;
        // Every state of the button shows the chosen art whole.
        const CtlArtName name = CtlArtFileName(m_art);
        CtlBtnIconSetIcons(image, CtlBtnIconSet{64, 64, 0, 0, 64, 64, name.chars, name.chars, name.chars, name.chars});
        FrameSetOpacity(image, IsOpen() || IsHovered() ? 1.0f : MI_ANCHOR_DIM);
    }
    uint32_t frame = FrameGetChild(m_frameId, MI_ANCHOR_CHILD_FRAME);
    if (IsOpen() || IsHovered()) {
        if (!frame) {
            frame = FrameCreate(m_frameId, MI_ANCHOR_FRAME_STYLE | FRAME_STYLE_PARENT_ARRANGES, MI_ANCHOR_CHILD_FRAME,
                                MiFrameProc, nullptr);
            m_fade = 0;
            FrameSetOpacity(frame, 0);
            FrameInvalidateArrange(m_frameId);
        }
        FrameShow(frame, true);
        // A fade already all but done is not started again.
        if (m_fade <= 0.99f && m_fadeTarget != 1.0f) {
            m_fadeTarget = 1.0f;
            // Opacity per second: 1 / 0.15 is about 6.67, so a fade in that starts from 0.5 takes
            // only about 0.075 s.
            m_fadeRate = 1.0f / MI_ANCHOR_FADE_IN;
            ++m_fadeStarts;
        }
    } else if (frame && m_fadeTarget != 0.0f) {
        m_fadeTarget = 0.0f;
        m_fadeRate = 1.0f / MI_ANCHOR_FADE_OUT;
        ++m_fadeStarts;
    }
}

void CMiAnchor::Advance(float seconds) {
    // The negated test also turns away a NaN time. Comparing floats for equality works because the
    // step below is clamped to land exactly on the target.
    if (m_fade == m_fadeTarget || !(seconds > 0))
        return;
    const float step = m_fadeRate * seconds;
    // Fading in from 0.9 with a 0.05 s update, the step is about 0.33 and the sum of 1.23 is held
    // to 1.
    m_fade = m_fade < m_fadeTarget ? std::min(m_fadeTarget, m_fade + step) : std::max(m_fadeTarget, m_fade - step);
    if (const uint32_t frame = FrameGetChild(m_frameId, MI_ANCHOR_CHILD_FRAME)) {
        FrameSetOpacity(frame, m_fade);
        // Faded out it takes the pointer no more.
        if (m_fade == 0 && m_fadeTarget == 0)
            FrameShow(frame, false);
    }
}

void CMiAnchor::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = {MI_ANCHOR_SIZE, MI_ANCHOR_SIZE}; }

void CMiAnchor::OnArrange(FrameArrangeRecord* record) {
    // The image right-aligned and centred on the anchor's bottom edge (its
    // top edge in the alternate placement), 5 units in from the right; the
    // frame from the same edge.
    const bool top = (m_flags & FLAG_ALTERNATE) != 0;
    // y grows upwards. On a 64 x 64 anchor the image sits at x = 64 - 5 - 35 = 24 and y = -17.5,
    // or 46.5 in the alternate placement, so half of it hangs outside.
    const float edge = top ? record->height : 0;
    if (const uint32_t image = FrameGetChild(m_frameId, MI_ANCHOR_CHILD_IMAGE))
        FrameSetPosSize(image, {record->width - MI_ANCHOR_IMAGE_INSET - MI_ANCHOR_IMAGE, edge - MI_ANCHOR_IMAGE / 2},
                        {MI_ANCHOR_IMAGE, MI_ANCHOR_IMAGE});
    // The frame stands off the image's far half, so that the image keeps
    // the pointer under it.
    if (const uint32_t frame = FrameGetChild(m_frameId, MI_ANCHOR_CHILD_FRAME)) {
        const Coord2f size = FrameGetNativeSizeOrZero(frame);
        const float off = MI_ANCHOR_IMAGE / 2;
        // The right edges are flush, so a frame 250 wide starts at x = -186. It grows up from
        // 17.5, or down from 46.5 in the alternate placement.
        FrameSetPosSize(frame, {record->width - size.x, top ? record->height - off - size.y : off}, size);
    }
}

void CMiAnchor::OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) {
    if (hdr->msgId == FRAME_MSG_EX && in)
        SetAlternatePlacement(*static_cast<const uint32_t*>(in) != 0);
}

void CMiAnchor::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: Advance(*static_cast<const float*>(in)); break;
    case FRAME_MSG_MOUSE_FOCUS_MOVED: {
        // The pointer over the anchor, its image or its open frame.
        const bool over = in && FrameIsAncestor(m_frameId, static_cast<const FrameFocusMovedRecord*>(in)->newId);
        // Moves within the anchor leave the flag as it is and cost no refresh.
        if (over != IsHovered()) {
            m_flags = over ? m_flags | FLAG_HOVER : m_flags & ~FLAG_HOVER;
            Refresh();
        }
        break;
    }
    case FRAME_MSG_MOUSE_OVER: {
        const bool over = FrameHasMouseFocus(m_frameId) || reinterpret_cast<uintptr_t>(in) != 0;
        m_flags = over ? m_flags | FLAG_HOVER : m_flags & ~FLAG_HOVER;
        Refresh();
        break;
    }
    case FRAME_MSG_NOTIFY: {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (!record || record->notifyId != 3)
            break;
        if (record->childCode == MI_ANCHOR_CHILD_IMAGE) {
            SetOpen(!IsOpen());
        } else if (record->childCode == MI_ANCHOR_CHILD_FRAME) {
            // Hover goes too: the pointer is still on the close button, and that flag alone would
            // keep the frame shown.
            m_flags &= ~(FLAG_OPEN | FLAG_HOVER);
            Refresh();
        }
        break;
    }
    default: break;
    }
}

void MiAnchorProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CMiAnchor>::Proc(hdr, in, out); }

}  // namespace Ui::MapInfo
