// The nine-slice and the standard borders.

#include "Vara/Ui/Widgets/Common/ScalableBorder/ScalableBorder.h"

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

// Draws two kinds of frame border: a nine-slice cut from a caller's texture, and a standard tiled
// one that takes only a colour. The setters store a value and invalidate the frame, and the
// drawing happens later, when the content message arrives. For the nine-slice, artwork dimensions
// must be set by the time a texture is drawn; SetBorder supplies both together with the thickness.
void ScalableBorder::SetBorder(const char16_t* texture, Coord2f dims, float thickness) {
    SetTexture(texture);
    SetArtworkDims(dims);
    SetThickness(thickness);
}

void ScalableBorder::SetArtworkDims(Coord2f dims) {
    m_artworkDims = dims;
    FrameInvalidate(m_frameId);
}

void ScalableBorder::SetTexture(const char16_t* name) {
    CtlCopyText(&m_texture, name);
    FrameInvalidate(m_frameId);
}

void ScalableBorder::SetColor(uint32_t color) {
    m_color = color;
    FrameInvalidate(m_frameId);
}

// The shader must be below MATERIAL_SHADERS; it is used both to get the material and to record the
// named quad.
void ScalableBorder::SetShader(uint32_t shader) {
    ASSERTMSG(shader < MATERIAL_SHADERS, "shader < MATERIAL_SHADERS");
    m_shader = shader;
    FrameInvalidate(m_frameId);
}

// Reaches the draw as the inner rect of the content parameters.
void ScalableBorder::SetShaderParams(const Rect2f& params) {
    m_shaderParams = params;
    FrameInvalidate(m_frameId);
}

void ScalableBorder::SetThickness(float thickness) {
    ASSERTMSG(thickness > 0, "thickness > 0");
    m_thickness = thickness;
    FrameInvalidate(m_frameId);
}

void ScalableBorder::OnDestroy() { CtlArtForget(m_frameId); }

void ScalableBorder::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    // Starts the content before the texture test, so a border whose texture was removed also
    // passes through here and then adds nothing.
    CtlArtBeginContent(m_frameId);
    const char16_t* texture = GetTexture();
    if (!texture)
        return;
    // Checked only once there is a texture, so a border may exist without dimensions until it gets
    // one.
    ASSERTMSG(m_artworkDims.x != 0.0f && m_artworkDims.y != 0.0f,
              "artworkDims.x != 0.0f && artworkDims.y != 0.0f");
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(static_cast<const FrameContentRecord*>(in)->rect);
    params.materialDims = m_artworkDims;
    params.SetInnerRect(m_shaderParams);
    params.SetColor(m_color);
    // This function holds a reference to the material and gives it back with Release at the end.
    // The early return on null has nothing to release.
    GrMaterial* material = WidgetArtMaterial(&texture, 1, m_shader);
    // Named for tools and tests; the nine models follow.
    CtlArtAddMaterialQuad(m_frameId, &params, m_shader, WidgetArtFileId(texture), nullptr);
    if (!material)
        return;
    params.material = material;
    // One thickness serves both directions, so the corners are square.
    UiCommonAddNineSlice(m_frameId, params, m_thickness, m_thickness);
    // The parameters only borrow the pointer, so it is cleared before the reference goes.
    params.material = nullptr;
    material->Release();
}

void ScalableBorderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ScalableBorder>::Proc(hdr, in, out);
}

void StandardBorder::SetColor(uint32_t color) {
    m_color = color;
    FrameInvalidate(m_frameId);
}

void StandardBorder::OnDestroy() { CtlArtForget(m_frameId); }

// Needs no texture or size from the caller: the tiled border is rebuilt from the frame's rect and
// the colour on each content message.
void StandardBorder::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    UiCommonAddTiledBorder(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, m_color, 0);
}

void StandardBorderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<StandardBorder>::Proc(hdr, in, out);
}

}  // namespace Ui
