// The image control.

#include "Engine/Controls/CtlImg.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"

namespace {

// Shows one material on a frame. The procedure keeps the material, its texture region and its
// native size in a per-frame object; a content build turns these and the style bits into a quad
// and stores where the whole picture lies. The two point conversions read that stored rectangle,
// so they answer for the last placement that drew, not for the frame's size at the time of the
// call. Placing and measuring are plain functions without state.
constexpr uint32_t IMAGE_LAYER = 5;

struct CtlImgObj {
    Coord2f nativeSize{0, 0};
    // Covers the whole picture, so with a fill style it can reach beyond the frame. A content
    // build that draws nothing leaves the old value.
    Rect2f drawRect{0, 0, 0, 0};
    // Holds one reference while not null, given up in SetProp or on the destroy message.
    GrMaterial* material = nullptr;
    Coord2f textureSize{0, 0};
    Coord2f textureOrigin{0, 0};
};

void SetProp(uint32_t frameId, CtlImgObj* obj, const CtlImgProp* prop) {
    ASSERTMSG(prop, "prop");
    // The new reference is taken before the old one is released: if both are the same material,
    // releasing first could free it.
    if (prop->material)
        prop->material->AddRef();
    if (obj->material)
        obj->material->Release();
    obj->material = prop->material;
    obj->textureSize = prop->textureSize;
    obj->textureOrigin = prop->textureOrigin;
    obj->nativeSize = prop->nativeSize;
    FrameInvalidate(frameId);
    FrameInvalidateMeasure(frameId);
}

// Equal edges pass, so an empty rectangle is valid here and the division in message 78 needs its
// own test.
void CheckRect(const Rect2f& r) { ASSERTMSG(r.x1 >= r.x0 && r.y1 >= r.y0, "MathRectIsValid(rect)"); }

}  // namespace

CtlImgPlacement CtlImgPlace(uint32_t styles, Coord2f frameSize, Coord2f nativeSize, Coord2f textureSize,
                            Coord2f textureOrigin) {
    const float W = frameSize.x, H = frameSize.y;
    CtlImgPlacement p{true, Rect2f{0, 0, W, H}, Rect2f{0, 0, W, H}, textureSize, textureOrigin};
    // Either fill bit outranks the fit bit, and the anchored bit outranks the centred one.
    const bool fill = styles & (CTL_IMG_STYLE_FILL | CTL_IMG_STYLE_FILL_ANCHORED);
    const bool fit = !fill && (styles & CTL_IMG_STYLE_FIT);
    // Stretching needs no aspect ratio, so it draws even with a native size of zero.
    if (!fill && !fit)
        return p;
    // A zero height (or width) on either side has no aspect ratio: nothing
    // can be placed, and nothing is drawn.
    if (!(W > 0 && H > 0 && nativeSize.x > 0 && nativeSize.y > 0)) {
        p.draw = false;
        return p;
    }
    const float af = W / H, ai = nativeSize.x / nativeSize.y;
    float sx = 1, sy = 1;
    if (fill) {
        // sx and sy are the visible shares of the picture. A 200x100 frame with a 100x100 picture
        // gives af 2, ai 1 and sy 0.5: the full picture is 200x200 and half its height shows.
        if (af > ai)
            sy = ai / af;
        else
            sx = af / ai;
        const float fullW = W / sx, fullH = H / sy;
        if (styles & CTL_IMG_STYLE_FILL_ANCHORED) {
            p.drawRect = Rect2f{0, 0, fullW, fullH};
        } else {
            // Centred, that example gives drawRect (0, -50, 200, 150), and the texture origin
            // moves by a quarter of the region's height.
            const float x0 = -(fullW - W) / 2, y0 = -(fullH - H) / 2;
            p.drawRect = Rect2f{x0, y0, x0 + fullW, y0 + fullH};
            p.textureOrigin = Coord2f{textureOrigin.x + (1 - sx) * textureSize.x / 2,
                                      textureOrigin.y + (1 - sy) * textureSize.y / 2};
        }
        p.quad = Rect2f{0, 0, W, H};
        p.textureSize = Coord2f{textureSize.x * sx, textureSize.y * sy};
        return p;
    }
    // Here sx and sy are shares of the frame: the same sizes give sx 0.5 and the rectangle (50, 0,
    // 150, 100), with the texture region left whole.
    if (af > ai)
        sx = ai / af;
    else
        sy = af / ai;
    const float x0 = (1 - sx) * W / 2, y0 = (1 - sy) * H / 2;
    p.drawRect = Rect2f{x0, y0, x0 + W * sx, y0 + H * sy};
    p.quad = p.drawRect;
    return p;
}

Coord2f CtlImgMeasure(Coord2f nativeSize, Coord2f limits) {
    float w = nativeSize.x, h = nativeSize.y;
    if (!(w > 0 && h > 0))
        return Coord2f{0, 0};
    if (w > limits.x) {
        h = h * limits.x / w;
        w = limits.x;
    }
    // Tests the height already scaled by the width step. 200x400 within 100x100 becomes 100x200,
    // then 50x100; this step only shrinks, so the width limit still holds.
    if (h > limits.y) {
        w = w * limits.y / h;
        h = limits.y;
    }
    return Coord2f{w, h};
}

void CtlImgProc(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    if (!hdr->param)
        return;  // the class messages 4, 5 and 6
    const uint32_t id = hdr->frameId;
    auto* obj = static_cast<CtlImgObj*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        obj = CtlMsgCreateObject<CtlImgObj>(hdr);
        FrameSetMouseInput(id, 0);
        const void* param = in ? *static_cast<void* const*>(in) : nullptr;
        if (param)
            SetProp(id, obj, static_cast<const CtlImgProp*>(param));
        return;
    }
    case FRAME_MSG_DESTROY:
        // CtlImgObj has no destructor that releases the material, so it must happen before the
        // object goes.
        if (obj && obj->material)
            obj->material->Release();
        CtlMsgDestroyObject<CtlImgObj>(hdr);
        return;
    case FRAME_MSG_CONTENT: {
        if (!obj->material)
            return;
        FrameInvalidateMeasure(id);
        const CtlImgPlacement p = CtlImgPlace(FrameTestStyles(id, 0xE00), static_cast<const FrameContentRecord*>(in)->size,
                                              obj->nativeSize, obj->textureSize, obj->textureOrigin);
        if (!p.draw)
            return;
        obj->drawRect = p.drawRect;
        FrameAddContentQuad(id, p.quad, obj->material, p.textureSize, p.textureOrigin, IMAGE_LAYER);
        return;
    }
    case FRAME_MSG_MEASURE: {
        auto* r = static_cast<FrameMeasureRecord*>(in);
        *r->nativeSize = CtlImgMeasure(obj->nativeSize, Coord2f{r->maxWidth, r->maxHeight});
        return;
    }
    case FRAME_MSG_MOUSE_DOWN: FrameNotify(id, CTL_IMG_NOTIFY_MOUSE_DOWN, 0, in); return;
    case FRAME_MSG_MOUSE_OVER: FrameNotify(id, CTL_IMG_NOTIFY_MOUSE_OVER, CtlMsgUnsigned(in), nullptr); return;
    case FRAME_MSG_DRAG_FINISHED: FrameNotify(id, CTL_IMG_NOTIFY_DRAG_FINISHED, 0, in); return;
    case CTL_IMG_MSG_IMAGE_TO_FRAME: {
        const auto* r = static_cast<const CtlImgPointRecord*>(in);
        const Rect2f& d = obj->drawRect;
        // The vertical axis is flipped: with drawRect (50, 0, 150, 100), image point (0.25, 0.25)
        // becomes frame point (75, 75). Message 78 reverses this, and neither clamps points
        // outside the picture.
        CheckRect(d);
        *r->out = Coord2f{r->a * (d.x1 - d.x0) + d.x0, (1 - r->b) * (d.y1 - d.y0) + d.y0};
        return;
    }
    case CTL_IMG_MSG_FRAME_TO_IMAGE: {
        const auto* r = static_cast<const CtlImgPointRecord*>(in);
        const Rect2f& d = obj->drawRect;
        CheckRect(d);
        if (d.x1 == d.x0 || d.y1 == d.y0)
            *r->out = Coord2f{0, 0};
        else
            *r->out = Coord2f{(r->a - d.x0) / (d.x1 - d.x0), 1 - (r->b - d.y0) / (d.y1 - d.y0)};
        return;
    }
    case CTL_IMG_MSG_SET_PROP: SetProp(id, obj, static_cast<const CtlImgProp*>(in)); return;
    default: return;
    }
}
