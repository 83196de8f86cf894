// The portrait of a target.

#include "Vara/Ui/Widgets/AgentStatus/AsPortrait.h"

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

namespace Ui::AgentStatus {

namespace {

// Draws one agent's head as a single textured quad, with the picture taken from the shared
// portrait manager. The agent arrives by message; the first draw that needs its portrait fetches a
// handle, which is kept until the agent changes or the frame is destroyed. Style bits choose the
// render size and the shader mode. When the manager reports a render for the bound agent, the
// frame is invalidated and the next content message draws it.
constexpr uint32_t AS_PORTRAIT_MODE_PLAIN = 2, AS_PORTRAIT_MODE_MASKED = 31, AS_PORTRAIT_MODE_SHADED = 16;
// The sharp bit counts only while the no-reuse bit is clear: 0x400 alone gives camera kind 1,
// 0x600 gives 0.
constexpr uint32_t AS_PORTRAIT_NO_REUSE = 0x200, AS_PORTRAIT_SHARP = 0x400;

// The mask bit is tested first, so a style of 0xC000 gets mode 31, not 16.
uint32_t PortraitMode(uint32_t style) {
    if (style & AS_PORTRAIT_STYLE_MASK)
        return AS_PORTRAIT_MODE_MASKED;
    if (style & AS_PORTRAIT_STYLE_SHADED)
        return AS_PORTRAIT_MODE_SHADED;
    return AS_PORTRAIT_MODE_PLAIN;
}

}  // namespace

// Tests small, then medium, then large: 0x1800 (medium and large) gives 64, as does a style with
// none of the three bits.
uint32_t AsPortraitSize(uint32_t style) {
    if (style & AS_PORTRAIT_STYLE_SMALL)
        return 32;
    if (style & AS_PORTRAIT_STYLE_MEDIUM)
        return 64;
    if (style & AS_PORTRAIT_STYLE_LARGE)
        return 128;
    return 64;
}

void CAsPortrait::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    // The manager may be missing here, so m_registered records whether OnDestroy has a
    // registration to undo.
    if (CPortraitManager* portraits = PortraitManagerGet()) {
        portraits->Register(this);
        m_registered = true;
    }
}

void CAsPortrait::OnDestroy() {
    Release();
    if (m_registered)
        if (CPortraitManager* portraits = PortraitManagerGet())
            portraits->Unregister(this);
    m_registered = false;
    m_agent = 0;
    CtlArtForget(m_frameId);
}

// The handle is cleared even when the manager is gone; a null m_handle is what makes the next Draw
// fetch a portrait.
void CAsPortrait::Release() {
    if (m_handle && PortraitManagerGet())
        PortraitManagerGet()->ReleaseToken(&m_handle);
    m_handle = nullptr;
}

void CAsPortrait::OnMeasure(FrameMeasureRecord* record) {
    const float size = static_cast<float>(AsPortraitSize(FrameTestStyles(m_frameId, 0xFFFFFFFF)));
    *record->nativeSize = Coord2f{size, size};
}

void CAsPortrait::OnPortraitRendered(CPortrait* portrait) {
    if (portrait && m_agent && portrait->GetAgentId() == m_agent)
        FrameInvalidate(m_frameId);
}

void CAsPortrait::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    AsAgentFacts facts;
    if (!m_agent || !AsEnv().Facts(m_agent, &facts) || facts.type != AS_AGENT_CHAR || !facts.hasCharacter)
        return;
    CPortraitManager* portraits = PortraitManagerGet();
    CMaterialCache* cache = MaterialCacheGet();
    if (!portraits || !cache || !cache->IsInitialized())
        return;
    const uint32_t style = FrameTestStyles(m_frameId, 0xFFFFFFFF);
    const uint32_t mode = PortraitMode(style);
    const void* data = nullptr;
    uint32_t bytes = 0, shaderTextures = 0;
    if (!cache->GetShaderData(mode, &data, &bytes, &shaderTextures))
        return;
    const bool force = m_refresh;
    m_refresh = false;
    // A held handle is reused, so size and camera kind are settled by the style at the time of the
    // fetch.
    if (!m_handle) {
        const uint32_t size = AsPortraitSize(style);
        const bool sharp = (style & AS_PORTRAIT_SHARP) && !(style & AS_PORTRAIT_NO_REUSE);
        // The manager renders camera kinds 0 and 1: the sharp one is 1.
        m_handle = portraits->GetPortrait(m_agent, size, size, sharp ? 1 : 0,
                                          force ? CPortraitManager::FLAG_FORCE : 0);
    }
    if (!m_handle)
        return;
    PortraitTexture portrait = portraits->GetPortraitTexture(m_handle);
    if (!portrait.texture)
        return;
    GrTexture* textures[2] = {portrait.texture, nullptr};
    uint32_t count = 1;
    // The mask goes in as the second texture, and count becomes 2 even when its lookup gives null;
    // the completeness test below catches that case.
    if (style & AS_PORTRAIT_STYLE_MASK) {
        const CtlArtName name = CtlArtFileName(AS_PORTRAIT_MASK_ART);
        textures[count++] = cache->GetFileTexture(name.chars);
    }
    // A shader that takes another number of textures than the list holds
    // draws nothing (the material would read a texture it lacks).
    const bool complete = count == shaderTextures && (count == 1 || textures[1]);
    if (complete)
        if (GrMaterial* material = GrMaterialCreate(bytes, data, count, textures, CTL_SOLID_MATERIAL_FLAGS, 0)) {
            FrameContentParams params;
            params.SetLayer(0);
            params.SetModelRect(rect);
            params.SetTextureRects(portrait.rect);
            // The shader learns the state through the rectangle's first value: 1 while alive, 0
            // otherwise.
            if (style & AS_PORTRAIT_STYLE_SHADED)
                params.SetInnerRect(Rect2f{facts.alive ? 1.0f : 0.0f, 0, 0, 0});
            CtlArtAddMaterialQuad(m_frameId, &params, mode, 0, material);
            material->Release();
        }
    // The texture references are given back whether or not a quad was added; the second entry is
    // null without a mask.
    for (GrTexture* texture : textures)
        if (texture)
            texture->Release();
}

void CAsPortrait::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case AS_PORTRAIT_MSG_REFRESH:
        m_refresh = true;
        FrameInvalidate(m_frameId);
        break;
    case AS_PORTRAIT_MSG_SET_AGENT: {
        // The id travels in the pointer value itself, so it must not be dereferenced, and null
        // means no agent.
        const auto agent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        if (agent == m_agent)
            return;
        m_agent = agent;
        // The held portrait shows the previous agent; without this the next Draw would reuse it.
        Release();
        FrameInvalidate(m_frameId);
        break;
    }
    default: ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'"); break;
    }
}

void CAsPortrait::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
}

void AsPortraitProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAsPortrait>::Proc(hdr, in, out); }

}  // namespace Ui::AgentStatus
