// The guild crest: the emblem context's texture of an emblem description in
// a square, over a black backing; the placeholder icon until the texture is
// there.

#include "Vara/Ui/Widgets/GuildDialog/GdCrest.h"

#include <algorithm>

#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace Ui {

namespace {

// Opaque black, drawn on layer 0 so that it shows through wherever the emblem texture on layer 1
// is transparent.
constexpr uint32_t GD_CREST_BACKING = 0xFF000000;
constexpr uint32_t GD_CREST_IMAGE_SHADER = 5;  // one texture, its alpha over the quad
constexpr uint32_t GD_CREST_ICON_KIND = 2;
constexpr uint32_t GD_CREST_HOVER_INPUT = 0x100;
constexpr uint32_t GD_CREST_CHILD_TOOLTIP = 1;
constexpr Coord2f GD_CREST_MATERIAL_SIZE{256, 256};

}  // namespace

// A new crest has no tooltip, so it takes no mouse input until SetTooltip gives it a text.
void CGdCrest::OnCreate(void*) { FrameSetMouseInput(m_frameId, 0); }

void CGdCrest::OnDestroy() {
    ReleaseTexture();
    CtlArtForget(m_frameId);
}

// Clearing the pointer lets SetEmblemData and OnDestroy both call this in any order without
// releasing the same reference twice.
void CGdCrest::ReleaseTexture() {
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
}

// The old texture goes first, so a description that fails a check below leaves m_texture null and
// Draw falls back to the placeholder instead of showing the previous emblem.
void CGdCrest::SetEmblemData(const EmblemRecord& emblem) {
    ReleaseTexture();
    // The context's texture is the one its build paints into over the next
    // frames: no word of the build is needed to draw it.
    if (CEmblemContext* emblems = EmblemContextGet()) {
        const EmblemPart* background = emblems->FindBackground(emblem.background);
        const EmblemColor* colors[EMBLEM_COLOR_SLOTS];
        for (unsigned i = 0; i < EMBLEM_COLOR_SLOTS; ++i)
            colors[i] = emblems->FindColor(emblem.colors[i]);
        // Only the background part and its colour decide whether a texture is asked for; the
        // foreground and the other colours are handed on as the lookups returned them.
        if (background && colors[EMBLEM_COLOR_SLOT_BACKGROUND])
            m_texture = emblems->GetEmblemTexture(background, emblems->FindForeground(emblem.foreground), colors,
                                                  emblem.flags, nullptr);
    }
    // Needed on both outcomes: a failed lookup must also replace the emblem drawn before.
    FrameInvalidate(m_frameId);
}

// Null counts as empty. The text's length decides the mouse input here and is tested again when
// the mouse enters, so both follow the same rule.
void CGdCrest::SetTooltip(const char16_t* text) {
    m_tooltip = text ? text : u"";
    FrameSetMouseInput(m_frameId, m_tooltip.Length() ? GD_CREST_HOVER_INPUT : 0);
}

// The side is the smallest of the three limits: 200 by 60 available gives 60 by 60, 200 by 100
// gives 75 by 75.
void CGdCrest::OnMeasure(FrameMeasureRecord* record) {
    const float side = std::min({record->maxWidth, record->maxHeight, GD_CREST_SIZE_MAX});
    *record->nativeSize = Coord2f{side, side};
}

void CGdCrest::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    CMaterialCache* cache = MaterialCacheGet();
    // The placeholder stands alone: it returns before the backing and the emblem quad are added.
    if (!m_texture) {
        CtlArtAddFiles(m_frameId, 0, rect, 0xFFFFFFFF, GD_CREST_ICON_KIND, {GD_CREST_PLACEHOLDER_FILE},
                       GD_CREST_MATERIAL_SIZE);
        return;
    }
    if (!FrameTestStyles(m_frameId, GD_CREST_STYLE_NO_BACKING))
        CtlArtAddFiles(m_frameId, 0, rect, GD_CREST_BACKING, GD_CREST_ICON_KIND, {}, GD_CREST_MATERIAL_SIZE);
    const void* data = nullptr;
    uint32_t bytes = 0, shaderTextures = 0;
    // If the material cache or the shader data is not there, the crest shows just its backing. The
    // shader must take exactly one texture, because one is all that is passed to GrMaterialCreate
    // below.
    if (!cache || !cache->IsInitialized() ||
        !cache->GetShaderData(GD_CREST_IMAGE_SHADER, &data, &bytes, &shaderTextures) || shaderTextures != 1)
        return;
    GrTexture* texture = m_texture;
    if (GrMaterial* material = GrMaterialCreate(bytes, data, 1, &texture, CTL_SOLID_MATERIAL_FLAGS, 0)) {
        FrameContentParams params;
        params.SetLayer(1);
        params.SetModelRect(rect);
        // Texture coordinates from 0 to 1 spread the whole emblem over the square, whatever its
        // size in pixels.
        params.SetTextureRects(Rect2f{0, 0, 1, 1});
        params.materialDims = GD_CREST_MATERIAL_SIZE;
        CtlArtAddMaterialQuad(m_frameId, &params, GD_CREST_IMAGE_SHADER, 0, material);
        // Ends the reference that GrMaterialCreate returned; the crest's own reference to the
        // texture stays in m_texture for the next draw.
        material->Release();
    }
}

void CGdCrest::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_MOUSE_OVER:
        if (m_tooltip.Length() && in)  // 1 on entering, null on leaving
            CtlTooltipCreateText(m_frameId, GD_CREST_CHILD_TOOLTIP, CtlTooltipText{m_tooltip.Str(), 0});
        break;
    default: break;
    }
}

void GdCrestProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGdCrest>::Proc(hdr, in, out); }

}  // namespace Ui
