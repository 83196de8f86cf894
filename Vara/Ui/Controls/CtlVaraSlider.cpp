// The game slider.

#include "Vara/Ui/Controls/CtlVaraSlider.h"

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace {

// Gives the engine slider its textured look. The frame procedure answers track and thumb fills,
// metrics and the tooltip text itself, and passes the rest to the instance wrapper. Updates steer
// three springs for disabled, hover and press, and invalidate the frame while one still moves; the
// next fill then turns their values into shading for the quads. The fill code relies on the
// instance existing, so earlier messages take the wrapper's path.
constexpr float SLIDER_BAND = 16, SLIDER_CAP = 16, SLIDER_INSET = 4, SLIDER_TRACK_TEXTURE = 512;
constexpr float SLIDER_THUMB = 16, SLIDER_THUMB_TEXTURE = 32;
constexpr float SLIDER_SPRING_EPSILON = 0.001f;

}  // namespace

void CtlVaraSlider::OnDestroy() {
    m_tooltip.Free();
    CtlArtForget(m_frameId);
}

void CtlVaraSlider::SetTooltip(const char16_t* codedText) { CtlCopyText(&m_tooltip, codedText); }

void CtlVaraSlider::Quad(uint32_t layer, const Rect2f& rect, uint32_t file, const Rect2f& shading, const Matrix43* uv,
                         Coord2f dims) {
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    params.materialDims = dims;
    params.SetInnerRect(shading);
    // Without a transform the params keep their default mapping, which the right-hand cap relies
    // on.
    if (uv)
        params.SetTextureTransforms(*uv);
    CtlArtAddQuad(m_frameId, &params, 3, &file, 1);
}

void CtlVaraSlider::Fill(const FrameContentFillRecord& fill) {
    if (!m_drawn) {
        // A slider made disabled looks disabled from its first frame.
        m_drawn = true;
        m_disabled.target = FrameIsEnabled(m_frameId) ? 0.0f : 1.0f;
        // Starting at the target leaves no glide from 0 to 1 on the first frame. Later changes of
        // the enabled state do glide, through the update message.
        m_disabled.Snap();
        CtlArtBeginContent(m_frameId);
    }
    const Rect2f& r = fill.rect;
    // Thumb, band and caps have fixed thickness and sit on this centre; a larger fill rect
    // lengthens the track but thickens nothing.
    const float cx = (r.x0 + r.x1) * 0.5f, cy = (r.y0 + r.y1) * 0.5f;
    // Hover and press are passed as 0, so the track reacts to the disabled amount and the
    // highlights stay on the thumb.
    const Rect2f trackShading = CtlButtonShading(0, 0, m_disabled.value);
    if (fill.kind == CTL_SLIDER_FILL_THUMB) {
        // The middle of the texture, 8/32 = 0.25 to 24/32 = 0.75, covers 16 of its 32 units and
        // fills a 16-unit quad, so the thumb is not scaled.
        const Matrix43 uv = FrameTextureRectTransform(Rect2f{8 / SLIDER_THUMB_TEXTURE, 8 / SLIDER_THUMB_TEXTURE,
                                                              24 / SLIDER_THUMB_TEXTURE, 24 / SLIDER_THUMB_TEXTURE});
        Quad(fill.layer,
             Rect2f{cx - SLIDER_THUMB / 2, cy - SLIDER_THUMB / 2, cx + SLIDER_THUMB / 2, cy + SLIDER_THUMB / 2},
             CTL_VARA_SLIDER_THUMB_ART, CtlButtonShading(m_hover.value, m_press.value, m_disabled.value), &uv,
             Coord2f{SLIDER_THUMB_TEXTURE, SLIDER_THUMB_TEXTURE});
        return;
    }
    const Coord2f capDims{SLIDER_CAP, SLIDER_CAP};
    if (FrameTestStyles(m_frameId, CTL_SLIDER_STYLE_VERTICAL)) {
        // A 16-unit strip around the texture's middle, 248/512 to 264/512, matches the 16-unit
        // band width.
        const Matrix43 band =
            FrameTextureRectTransform(Rect2f{248 / SLIDER_TRACK_TEXTURE, 0, 264 / SLIDER_TRACK_TEXTURE, 1});
        // Here the caps lie inside the rect: for y from 0 to 100 the band covers 16 to 84 and the
        // caps 0 to 16 and 84 to 100.
        Quad(fill.layer, Rect2f{cx - SLIDER_BAND / 2, r.y0 + SLIDER_CAP, cx + SLIDER_BAND / 2, r.y1 - SLIDER_CAP},
             CTL_VARA_SLIDER_TRACK_VERTICAL_ART, trackShading, &band, Coord2f{SLIDER_TRACK_TEXTURE, SLIDER_TRACK_TEXTURE});
        // One cap texture serves both ends; the arguments differ by two quarter turns, so the caps
        // face opposite ways.
        const Matrix43 bottom = CtlUvRotate90(3), top = CtlUvRotate90(1);
        Quad(fill.layer, Rect2f{cx - SLIDER_CAP / 2, r.y0, cx + SLIDER_CAP / 2, r.y0 + SLIDER_CAP},
             CTL_VARA_SLIDER_CAP_ART, trackShading, &bottom, capDims);
        Quad(fill.layer, Rect2f{cx - SLIDER_CAP / 2, r.y1 - SLIDER_CAP, cx + SLIDER_CAP / 2, r.y1},
             CTL_VARA_SLIDER_CAP_ART, trackShading, &top, capDims);
        return;
    }
    // Unlike the vertical track, the caps reach outside the rect. For x from 0 to 200 the band
    // covers 4 to 196 and the caps -12 to 4 and 196 to 212.
    const float x0 = r.x0 + SLIDER_INSET, x1 = r.x1 - SLIDER_INSET;
    // The band shows the stretch of the texture under it when the texture
    // is centred on the track.
    const float u0 = (x0 - (cx - SLIDER_TRACK_TEXTURE / 2)) / SLIDER_TRACK_TEXTURE;
    // For x from 0 to 200 the centred texture starts at 100 - 256 = -156, so u runs from 160/512 =
    // 0.3125 to 352/512 = 0.6875. A longer track uncovers more of the texture instead of
    // stretching it.
    const float u1 = (x1 - (cx - SLIDER_TRACK_TEXTURE / 2)) / SLIDER_TRACK_TEXTURE;
    const Matrix43 band = FrameTextureRectTransform(Rect2f{u0, 0, u1, 1});
    Quad(fill.layer, Rect2f{x0, cy - SLIDER_BAND / 2, x1, cy + SLIDER_BAND / 2}, CTL_VARA_SLIDER_TRACK_ART,
         trackShading, &band, Coord2f{SLIDER_TRACK_TEXTURE, SLIDER_BAND});
    // Swapped x edges make u run from 1 to 0, which flips the cap for the left end.
    const Matrix43 mirrored = FrameTextureRectTransform(Rect2f{1, 0, 0, 1});
    Quad(fill.layer, Rect2f{x0 - SLIDER_CAP, cy - SLIDER_CAP / 2, x0, cy + SLIDER_CAP / 2}, CTL_VARA_SLIDER_CAP_ART,
         trackShading, &mirrored, capDims);
    Quad(fill.layer, Rect2f{x1, cy - SLIDER_CAP / 2, x1 + SLIDER_CAP, cy + SLIDER_CAP / 2}, CTL_VARA_SLIDER_CAP_ART,
         trackShading, nullptr, capDims);
}

void CtlVaraSlider::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: CtlArtBeginContent(m_frameId); break;
    case FRAME_MSG_MOUSE_OVER:
        if (CtlMsgUnsigned(in) && m_tooltip.Count())
            CtlTooltipCreate(m_frameId, 0,
                             CtlTooltipContent{FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                               CtlDialogTextProc, m_tooltip.begin()});
        break;
    // Press follows the engine slider's notifications and only sets a target here; the spring
    // moves on the next update.
    case FRAME_MSG_NOTIFY_SELF: {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId == CTL_SLIDER_NOTIFY_PRESSED)
            m_press.target = 1;
        else if (record->notifyId == CTL_SLIDER_NOTIFY_RELEASED)
            m_press.target = 0;
        break;
    }
    case FRAME_MSG_UPDATE: {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        // Enabled state and mouse focus are read afresh on each update, so these two targets need
        // no message of their own.
        m_disabled.target = FrameIsEnabled(m_frameId) ? 0.0f : 1.0f;
        m_hover.target = FrameHasMouseFocus(m_frameId) ? 1.0f : 0.0f;
        bool moving = m_disabled.Advance(dt, SLIDER_SPRING_EPSILON);
        // Advance stands before the || so that it always runs. With the operands swapped, a moving
        // disabled spring would short-circuit and hold the hover spring still.
        moving = m_hover.Advance(dt, SLIDER_SPRING_EPSILON) || moving;
        moving = m_press.Advance(dt, SLIDER_SPRING_EPSILON) || moving;
        if (moving)
            FrameInvalidate(m_frameId);
        break;
    }
    default: break;
    }
}

void CtlVaraSliderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The track and thumb art and the metrics are this class's answers: the
    // engine slider below would draw and answer its own.
    if (hdr->param && *hdr->param) {
        // The slot behind hdr->param holds the instance; while it is empty, messages go straight
        // to the wrapper below.
        auto* slider = static_cast<CtlVaraSlider*>(*hdr->param);
        if (hdr->msgId == FRAME_MSG_CONTENT_FILL) {
            const auto* fill = static_cast<const FrameContentFillRecord*>(in);
            if (fill->kind == CTL_SLIDER_FILL_TRACK || fill->kind == CTL_SLIDER_FILL_THUMB) {
                slider->Fill(*fill);
                return;
            }
        } else if (hdr->msgId == CTL_SLIDER_MSG_GET_METRICS) {
            *static_cast<CtlSliderMetrics*>(in) =
                CtlSliderMetrics{CTL_VARA_SLIDER_METRIC, CTL_VARA_SLIDER_METRIC, CTL_VARA_SLIDER_METRIC};
            // The record to fill arrives through in, not out.
            return;
        } else if (hdr->msgId == CTL_VARA_SLIDER_MSG_SET_TOOLTIP) {
            slider->SetTooltip(static_cast<const char16_t*>(in));
            return;
        }
    }
    TCtlInstance<CtlVaraSlider>::Proc(hdr, in, out);
}

// The cast is there because messages carry a plain void pointer; the handler reads the text as
// const.
void CtlVaraSliderSetTooltip(uint32_t frameId, const char16_t* codedText) {
    FrameSendMsg(frameId, CTL_VARA_SLIDER_MSG_SET_TOOLTIP, const_cast<char16_t*>(codedText), nullptr);
}
