// The picture widget.

#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

namespace {

// The count includes the terminator, so anything up to 1 is no name.
const char16_t* NameOrNull(const TArray<char16_t>& name) { return name.Count() > 1 ? name.Data() : nullptr; }

// A rectangle of zero width or height passes; only reversed edges fail.
bool ValidRect(const Rect2f& r) { return r.x1 >= r.x0 && r.y1 >= r.y0; }
float RectWidth(const Rect2f& r) { return r.x1 - r.x0; }
float RectHeight(const Rect2f& r) { return r.y1 - r.y0; }

}  // namespace

// ComputeQuad uses this matrix even if SetTextureRect is never called, so it needs a value from
// the start.
SimpleImage::SimpleImage() { m_textureTransform.SetIdentity(); }

// The content rectangle goes last, so it replaces any that SetArtworkDims fills in by itself.
void SimpleImage::SetImageShaded(uint32_t shader, const char16_t* texture, const char16_t* secondTexture,
                                 Coord2f dims, const Rect2f& contentRect) {
    SetShader(shader);
    SetTexture(texture);
    SetSecondTexture(secondTexture);
    SetArtworkDims(dims);
    SetArtworkContentRect(contentRect);
}

void SimpleImage::SetImageShadedWhole(uint32_t shader, const char16_t* texture, const char16_t* secondTexture,
                                      Coord2f dims) {
    SetImageShaded(shader, texture, secondTexture, dims, Rect2f{0, 0, dims.x, dims.y});
}

// Leaves the shader and second texture as they were; use SetImageShaded to replace those too.
void SimpleImage::SetImage(const char16_t* texture, Coord2f dims, const Rect2f& contentRect) {
    SetTexture(texture);
    SetArtworkDims(dims);
    SetArtworkContentRect(contentRect);
}

void SimpleImage::SetImageWhole(const char16_t* texture, Coord2f dims) {
    SetImage(texture, dims, Rect2f{0, 0, dims.x, dims.y});
}

// The flag must be set after SetTexture, which clears it. The empty content rectangle makes
// Measure return 0 x 0, so the frame's size has to come from its owner.
void SimpleImage::SetFill() {
    SetTexture(nullptr);
    SetArtworkDims(Coord2f{0, 0});
    SetArtworkContentRect(Rect2f{0, 0, 0, 0});
    m_flags |= SIMPLE_IMAGE_FLAG_FILL;
    FrameInvalidate(m_frameId);
}

void SimpleImage::SetArtworkDims(Coord2f dims) {
    m_artworkDims = dims;
    const Rect2f& r = m_artworkContentRect;
    // All zeros counts as not set. After dims of 64 x 64 fill it in, later dims of 128 x 128 leave
    // the content at 64 x 64.
    if (r.x0 == 0 && r.y0 == 0 && r.x1 == 0 && r.y1 == 0)
        m_artworkContentRect = Rect2f{0, 0, dims.x, dims.y};
    FrameInvalidate(m_frameId);
}

void SimpleImage::SetArtworkContentRect(const Rect2f& rect) {
    m_artworkContentRect = rect;
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

// Any call ends fill mode, even one with a null name.
void SimpleImage::SetTexture(const char16_t* name) {
    CtlCopyText(&m_texture, name);
    m_flags &= ~SIMPLE_IMAGE_FLAG_FILL;
    FrameInvalidate(m_frameId);
}

void SimpleImage::SetSecondTexture(const char16_t* name) {
    CtlCopyText(&m_secondTexture, name);
    m_flags &= ~SIMPLE_IMAGE_FLAG_FILL;
    FrameInvalidate(m_frameId);
}

// Replaces the whole set, fill bit included, so a filled image needs SIMPLE_IMAGE_FLAG_FILL passed
// again. Opposite trims on one axis are refused because ComputeQuad applies only one per axis.
void SimpleImage::SetFlags(uint32_t flags) {
    ASSERTMSG((flags & (SIMPLE_IMAGE_FLAG_TRIM_LEFT | SIMPLE_IMAGE_FLAG_TRIM_RIGHT)) !=
                  (SIMPLE_IMAGE_FLAG_TRIM_LEFT | SIMPLE_IMAGE_FLAG_TRIM_RIGHT),
              "!(flags & SIMPLE_IMAGE_FLAG_TRIM_LEFT) || !(flags & SIMPLE_IMAGE_FLAG_TRIM_RIGHT)");
    ASSERTMSG((flags & (SIMPLE_IMAGE_FLAG_TRIM_BOTTOM | SIMPLE_IMAGE_FLAG_TRIM_TOP)) !=
                  (SIMPLE_IMAGE_FLAG_TRIM_BOTTOM | SIMPLE_IMAGE_FLAG_TRIM_TOP),
              "!(flags & SIMPLE_IMAGE_FLAG_TRIM_BOTTOM) || !(flags & SIMPLE_IMAGE_FLAG_TRIM_TOP)");
    m_flags = flags;
    FrameInvalidate(m_frameId);
}

void SimpleImage::SetColor(uint32_t color) {
    m_color = color;
    FrameInvalidate(m_frameId);
}

void SimpleImage::SetRotation(float radians) {
    m_rotation = radians;
    FrameInvalidate(m_frameId);
}

void SimpleImage::SetShader(uint32_t shader) {
    ASSERTMSG(shader < MATERIAL_SHADERS, "shader < MATERIAL_SHADERS");
    m_shader = shader;
    FrameInvalidate(m_frameId);
}

void SimpleImage::SetShaderParams(const Rect2f& params) {
    m_shaderParams = params;
    FrameInvalidate(m_frameId);
}

// The rectangle feeds Measure and the matrix feeds drawing, so both must change together.
void SimpleImage::SetTextureRect(const Rect2f& rect) {
    m_textureRect = rect;
    m_textureTransform = FrameTextureRectTransform(rect);
    FrameInvalidate(m_frameId);
}

void SimpleImage::SetTooltip(const char16_t* text) {
    CtlCopyText(&m_tooltip, text);
    FrameSetMouseInput(m_frameId, m_tooltip.Count() > 1 ? uint32_t{FRAME_MOUSE_HOVER} : 0u);
    FrameInvalidate(m_frameId);
}

const char16_t* SimpleImage::GetTexture() const { return NameOrNull(m_texture); }
const char16_t* SimpleImage::GetSecondTexture() const { return NameOrNull(m_secondTexture); }

// Works out the quad without drawing it. With no texture the quad is just the frame, drawn only in
// fill mode.
SimpleImageQuad SimpleImage::ComputeQuad(const Rect2f& frameRect) const {
    SimpleImageQuad quad{};
    quad.textureTransform.SetIdentity();
    if (m_texture.Count() <= 1) {
        quad.drawn = (m_flags & SIMPLE_IMAGE_FLAG_FILL) != 0;
        quad.modelRect = frameRect;
        quad.rotationCenter = Coord2f{INFINITY, INFINITY};
        return quad;
    }
    // Both dims divide in the rotation centre below, so neither may be zero.
    ASSERTMSG(m_artworkDims.x != 0 && m_artworkDims.y != 0, "m_artworkDims.x && m_artworkDims.y");
    ASSERTMSG(ValidRect(m_artworkContentRect), "m_artworkContentRect.IsValid()");
    quad.textured = true;
    quad.drawn = true;
    // The content fills the frame and the model rectangle grows by the artwork's margin: artwork
    // 128 wide with content from 16 to 112, in a frame 192 wide, gives a model 256 wide.
    UiMathRectMapSize(&quad.modelRect, frameRect, m_artworkDims, m_artworkContentRect);

    quad.textureTransform = m_textureTransform;
    if (m_flags & SIMPLE_IMAGE_TRIM_FLAGS) {
        const float contentW = RectWidth(m_artworkContentRect), contentH = RectHeight(m_artworkContentRect);
        // The share of the content the frame can show. A frame 60 wide over content 100 wide gives
        // 0.6: trimming the right keeps u from 0 to 0.6, trimming the left keeps 0.4 to 1. Empty
        // content gives 1, which leaves that axis whole.
        const float su = contentW > 0 ? RectWidth(frameRect) / contentW : 1;
        const float sv = contentH > 0 ? RectHeight(frameRect) / contentH : 1;
        Rect2f window{0, 0, 1, 1};
        if (m_flags & SIMPLE_IMAGE_FLAG_TRIM_LEFT)
            window.x0 = 1 - su;
        else if (m_flags & SIMPLE_IMAGE_FLAG_TRIM_RIGHT)
            window.x1 = su;
        // V runs upward, so raising y0 cuts the bottom: a frame 30 high over content 40 high gives
        // 0.75, and v from 0.25 to 1 stays.
        if (m_flags & SIMPLE_IMAGE_FLAG_TRIM_BOTTOM)
            window.y0 = 1 - sv;
        else if (m_flags & SIMPLE_IMAGE_FLAG_TRIM_TOP)
            window.y1 = sv;
        // Cropping happens inside the texture rectangle: the window first,
        // the stored transform after it.
        MathMatrixMultiply(&quad.textureTransform, FrameTextureRectTransform(window), m_textureTransform);
    }
    const Rect2f& c = m_artworkContentRect;
    // The middle of the content, scaled from artwork to model units. Content from 0 to 96 in
    // artwork 128 wide, with a model 256 wide, turns about x = 96, not the model's middle at 128.
    quad.rotationCenter = Coord2f{(c.x0 + c.x1) / 2 * RectWidth(quad.modelRect) / m_artworkDims.x,
                                  (c.y0 + c.y1) / 2 * RectHeight(quad.modelRect) / m_artworkDims.y};
    return quad;
}

// The natural size is the content scaled by the part of the texture shown: half the u range of
// content 200 wide is 100. The absolute value lets a mirrored texture rectangle measure the same.
Coord2f SimpleImage::Measure(Coord2f limits) const {
    ASSERTMSG(ValidRect(m_artworkContentRect), "m_artworkContentRect.IsValid()");
    const float w = std::fabs(m_textureRect.x1 - m_textureRect.x0) * RectWidth(m_artworkContentRect);
    const float h = std::fabs(m_textureRect.y1 - m_textureRect.y0) * RectHeight(m_artworkContentRect);
    // Each axis is cut on its own: 200 x 100 within 100 x 100 gives 100 x 100. Without these flags
    // one scale serves both and the result is 100 x 50.
    if (m_flags & (SIMPLE_IMAGE_TRIM_FLAGS | SIMPLE_IMAGE_FLAG_CLAMP_SIZE))
        return Coord2f{std::min(limits.x, w), std::min(limits.y, h)};
    // Starts at 1, so a picture shrinks to fit but is never enlarged. An axis of zero size is
    // skipped to avoid dividing by it.
    float s = 1;
    if (w > 0)
        s = std::min(s, limits.x / w);
    if (h > 0)
        s = std::min(s, limits.y / h);
    return Coord2f{s * w, s * h};
}

void SimpleImage::OnCreate(void* createParam) { (void)createParam; }

void SimpleImage::OnDestroy() { CtlArtForget(m_frameId); }

void SimpleImage::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Measure(Coord2f{record->maxWidth, record->maxHeight});
}

void SimpleImage::OnArrange(FrameArrangeRecord* record) { m_layout.Arrange(record->content); }

void SimpleImage::Draw(const Rect2f& frameRect) {
    CtlArtBeginContent(m_frameId);
    const SimpleImageQuad quad = ComputeQuad(frameRect);
    if (!quad.drawn)
        return;
    FrameContentParams params;
    params.SetLayer(0);
    params.SetColor(m_color);
    params.SetModelRect(quad.modelRect);
    params.SetInnerRect(m_shaderParams);
    // This branch returns before the rotation and texture transform are set, so a plain quad
    // ignores both.
    if (!quad.textured) {
        // Plain colour: the white material tinted by the colour.
        CMaterialCache* cache = MaterialCacheGet();
        // The material comes with a reference, released once the quad has been added. If the cache
        // is not ready or gives none, a quad without files is added instead.
        GrMaterial* material = cache->IsInitialized() ? cache->GetSolidMaterial(0xFFFFFFFF, m_shader) : nullptr;
        if (material) {
            CtlArtAddMaterialQuad(m_frameId, &params, m_shader, 0, material);
            material->Release();
        } else {
            CtlArtAddQuad(m_frameId, &params, m_shader, nullptr, 0);
        }
        return;
    }
    params.materialDims = m_artworkDims;
    params.SetRotationAbout(m_rotation, quad.rotationCenter);
    params.SetTextureTransforms(quad.textureTransform);
    // The first name cannot be empty here, since ComputeQuad marks a quad as textured only when
    // there is one.
    const char16_t* names[2] = {m_texture.Data(), NameOrNull(m_secondTexture)};
    WidgetArtAddQuad(m_frameId, &params, m_shader, names, names[1] ? 2 : 1);
}

void SimpleImage::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_MOUSE_OVER:
        // A nonzero value means the mouse has come over the frame; zero makes no tooltip.
        if (CtlMsgUnsigned(in) && m_tooltip.Count() > 1)
            CtlTooltipCreateText(m_frameId, 0, CtlTooltipText{m_tooltip.Data(), 0});
        break;
    default:
        break;
    }
}

void SimpleImageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<SimpleImage>::Proc(hdr, in, out); }

}  // namespace Ui
