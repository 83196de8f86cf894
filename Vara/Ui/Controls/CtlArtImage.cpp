// The simple image.

#include "Vara/Ui/Controls/CtlArtImage.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"

// Keeps the state of one art quad and draws it at the next content message. Each setter stores its
// value and invalidates the frame, so nothing is drawn from a setter itself. OnMeasure takes its
// size from the texel rectangle, and OnFrameMsg divides the same rectangle by the size to get
// texture coordinates. SetSize overwrites the texel rectangle, so a crop has to be set after it.
void CtlArtImage::SetFile(uint32_t fileId) {
    m_file = fileId;
    FrameInvalidate(m_frameId);
}

void CtlArtImage::SetMaterialName(const char16_t* name) { SetFile(CtlArtFileId(name)); }

void CtlArtImage::SetSize(Coord2f size) {
    m_size = size;
    m_texels = Rect2f{0, 0, size.x, size.y};
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

void CtlArtImage::SetImageRect(const Rect2f& texels) {
    m_texels = texels;
    FrameInvalidate(m_frameId);
}

void CtlArtImage::SetRotation(float radians) {
    m_rotation = radians;
    FrameInvalidate(m_frameId);
}

void CtlArtImage::SetColor(uint32_t color) {
    m_color = color;
    FrameInvalidate(m_frameId);
}

void CtlArtImage::SetShader(uint32_t shader) {
    // One texture: the image draws its file through a shader of one.
    ASSERTMSG(MaterialShaderTextureCount(shader) == 1, "shader < MATERIAL_SHADERS");
    // A shader that does not take exactly one texture is replaced by 2, the plain art shader.
    m_shader = MaterialShaderTextureCount(shader) == 1 ? shader : 2;
    FrameInvalidate(m_frameId);
}

void CtlArtImage::SetShaderParams(const Rect2f& params) {
    m_shaderParams = params;
    FrameInvalidate(m_frameId);
}

void CtlArtImage::OnDestroy() { CtlArtForget(m_frameId); }

void CtlArtImage::OnMeasure(FrameMeasureRecord* record) {
    // Shrunk to the limits keeping its aspect, never grown.
    const float w = std::fmax(0.0f, m_texels.x1 - m_texels.x0), h = std::fmax(0.0f, m_texels.y1 - m_texels.y0);
    float scale = 1;
    // The height test uses the width's scale, so the tighter limit wins: 200 x 100 within 100 x 25
    // gets 0.5 from the width, then 0.25 from the height, and measures 50 x 25.
    if (w > record->maxWidth)
        scale = record->maxWidth / w;
    if (h * scale > record->maxHeight)
        scale = record->maxHeight / h;
    *record->nativeSize = Coord2f{w * scale, h * scale};
}

void CtlArtImage::OnArrange(FrameArrangeRecord* record) {
    (void)record;
    FrameInvalidate(m_frameId);
}

void CtlArtImage::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    // The record is already cleared, so an image without a file leaves no pieces.
    if (!m_file)
        return;
    const auto* record = static_cast<const FrameContentRecord*>(in);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(record->rect);
    params.SetColor(m_color);
    params.materialDims = Coord2f{m_size.x > 0 ? m_size.x : 4, m_size.y > 0 ? m_size.y : 4};
    // Texel y is flipped: at 64 x 64, texels (0, 0)-(64, 16) become y 0.75 to 1. A zero size skips
    // the division.
    if (m_size.x > 0 && m_size.y > 0)
        params.SetTextureRect(0, Rect2f{m_texels.x0 / m_size.x, 1 - m_texels.y1 / m_size.y, m_texels.x1 / m_size.x,
                                        1 - m_texels.y0 / m_size.y});
    if (m_rotation != 0)
        params.SetRotation(m_rotation);
    params.SetInnerRect(m_shaderParams);
    CtlArtAddQuad(m_frameId, &params, m_shader, &m_file, 1);
}

void CtlArtImageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CtlArtImage>::Proc(hdr, in, out); }
