// The conversation's line panel, portraits, name plate and the answer given.

#include "Vara/Ui/Widgets/Conversation/ConvLine.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Services/Portraits/PortraitManager.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"
#include "Vara/Ui/Widgets/Conversation/ConvInt.h"
#include "Vara/Ui/Widgets/Conversation/ConvResponse.h"

namespace Ui {

namespace {

// Draws who speaks in a conversation and what was said, as five frame controls that are driven by
// messages. A SET message stores or forwards the new values and asks for a repaint or a new
// layout, and the content message later draws from what was stored. The line panel also passes its
// line on to a text child and a speaker's portrait child, and fades both with the wipe that its
// own quads read. The two portraits keep a token from the portrait manager, fetched at the first
// paint that needs it and released when the agent changes or the frame goes.
constexpr uint32_t LINE_SHADER = 10;
constexpr Coord2f LINE_MATERIAL{1024, 512};
// Black at alpha 0xF0 behind the answer given.
constexpr uint32_t CONV_PREV_BACKGROUND = 0xF0000000;

// The wipe of a line quad: the shader reads wipe-in and wipe-out.
void LineQuad(uint32_t frameId, uint32_t layer, uint32_t art, const Rect2f& rect, uint32_t color, float in, float out) {
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    params.materialDims = LINE_MATERIAL;
    params.color = color;
    // The inner rectangle is no geometry here: its first two floats carry the wipe values to the
    // shader.
    params.SetInnerRect(Rect2f{in, out, 0, 0});
    // The mask is the second texture of each line quad, so background, overlay and strip wipe with
    // the same shape.
    const uint32_t files[2] = {art, CONV_LINE_MASK_ART};
    CtlArtAddQuad(frameId, &params, LINE_SHADER, files, 2);
}

// A rendered portrait drawn through a portrait shader (with the mask as
// its second texture when the shader takes two).
void PortraitQuad(uint32_t frameId, const Rect2f& rect, const CPortrait* token, uint32_t shader, uint32_t mask) {
    // Draws nothing unless the token, the manager, the shader's data and the textures are all
    // there, so callers may pass a null token.
    CMaterialCache* cache = MaterialCacheGet();
    CPortraitManager* portraits = PortraitManagerGet();
    if (!token || !portraits || !cache->IsInitialized())
        return;
    const void* data = nullptr;
    uint32_t bytes = 0, count = 0;
    // The count is the number of textures the shader takes. The array below has two slots, so
    // other counts are turned away before it is filled.
    if (!cache->GetShaderData(shader, &data, &bytes, &count) || count < 1 || count > 2)
        return;
    // The texture comes with a reference that this function must give back, which the last line
    // does on the paths that get past the next check.
    PortraitTexture portrait = portraits->GetPortraitTexture(token);
    if (!portrait.texture)
        return;
    GrTexture* textures[2] = {portrait.texture, nullptr};
    if (count == 2) {
        const CtlArtName name = CtlArtFileName(mask);
        textures[1] = cache->GetFileTexture(name.chars);
    }
    // With a two-texture shader whose mask did not load, nothing is drawn rather than a portrait
    // without its mask.
    if (count == 1 || textures[1]) {
        if (GrMaterial* material = GrMaterialCreate(bytes, data, count, textures, CTL_SOLID_MATERIAL_FLAGS, 0)) {
            FrameContentParams params;
            params.SetLayer(0);
            params.SetModelRect(rect);
            // The portrait may fill just a part of its texture, so the quad samples the rectangle
            // that the manager returned with it.
            params.SetTextureRects(portrait.rect);
            CtlArtAddMaterialQuad(frameId, &params, shader, 0, material);
            // Gives up this function's own reference to the material once the quad has been added.
            material->Release();
        }
    }
    if (textures[1])
        textures[1]->Release();
    portrait.texture->Release();
}

// False for agent 0, without a client context, or when the context has no character for the id.
// Both portraits ask this before they request a token.
bool KnownCharacter(uint32_t agentId) {
    CharClient::CContext* context = CharClientContext();
    return agentId && context && context->CharacterGet(agentId);
}

// Clears the pointer even when the manager is already gone, so no stale token is drawn or released
// twice. The next paint then requests a new one.
void ReleaseToken(CPortrait** token) {
    if (*token && PortraitManagerGet())
        PortraitManagerGet()->ReleaseToken(token);
    *token = nullptr;
}

// The setup shared by the line's text, the name plate and the answer given: white text that takes
// no mouse input. The caller picks the depth, which must lie above whatever the text is drawn
// over.
uint32_t MakeText(uint32_t parent, uint32_t styles, uint32_t code, int depth, int32_t font) {
    const uint32_t text = FrameCreate(parent, styles, code, CtlTextProc, nullptr);
    FrameSetDepth(text, depth);
    FrameSetMouseInput(text, 0);
    CtlTextSetFont(text, font);
    CtlTextSetDrawFlags(text, 16);
    CtlTextSetColor(text, 0xFFFFFFFF);
    return text;
}

}  // namespace

// Kind 9 and kinds above it both land in the default case, as ConvKindAspect gives 3 for them.
// Kind 9 then yields 0 and no overlay is drawn, while kind 12, say, yields the background's own
// art.
uint32_t ConvLineOverlayArt(uint32_t kind) {
    switch (ConvKindAspect(kind)) {
    case 0:
        return 197429;
    case 1:
        return 197430;
    case 2:
        return 197431;
    default:
        return kind == CONV_KIND_NONE ? 0 : CONV_LINE_BACKGROUND_ART;
    }
}

// Keeps the text hidden for the first half of the wipe-in and gone from the middle of the
// wipe-out. With in 0.75 and out 0 the smaller value is 0.75, less 0.5 is 0.25, doubled is 0.5; in
// 1 and out 0.25 give 0.5 as well.
float ConvWipeOpacity(float in, float out) { return std::clamp(std::min(in, 1 - out) - 0.5f, 0.0f, 1.0f) * 2; }

// ---- line panel ----

void ConvLine::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    const uint32_t text = MakeText(m_frameId, 0x10, CONV_LINE_CHILD_TEXT, 1, 0);
    // Text and portrait start invisible, in step with the wipe values of 0. The first
    // CONV_LINE_MSG_WIPE with a high enough wipe-in brings them up.
    ConvSetOpacity(text, 0);
    const uint32_t portrait = FrameCreate(m_frameId, 0x10, CONV_LINE_CHILD_PORTRAIT, ConvPortraitProc, nullptr);
    FrameSetDepth(portrait, 0);
    ConvSetOpacity(portrait, 0);
}

void ConvLine::OnDestroy() { CtlArtForget(m_frameId); }

void ConvLine::OnMeasure(FrameMeasureRecord* record) {
    (void)record;
    *record->nativeSize = LINE_MATERIAL;
}

void ConvLine::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    area.x1 -= 100;
    // The portrait goes first, because ConvSetMargins takes its share out of the area and the text
    // must be laid out in what is left.
    ConvSetMargins(FrameGetChild(m_frameId, CONV_LINE_CHILD_PORTRAIT), 0x98, &area);
    area.x0 += 150;
    area.y1 -= 80;
    const uint32_t text = FrameGetChild(m_frameId, CONV_LINE_CHILD_TEXT);
    // The text is measured against the width left beside the portrait, as its height depends on
    // where it wraps. The bounds stop at 0 when the panel is smaller than the insets.
    const Coord2f size = FrameMeasure(text, Coord2f{std::max(0.0f, area.x1 - area.x0), std::max(0.0f, area.y1 - area.y0)});
    // Moves the y1 edge in by half of what the text leaves of 100 units: a text 40 high moves it
    // by 30, one of 100 not at all, and one of 140 moves it out by 20.
    area.y1 -= (100 - size.y) * 0.5f;
    ConvSetMargins(text, 0x14, &area);
}

void ConvLine::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_LINE_MSG_OVERLAY:
        if (const auto* overlay = static_cast<const ConvLineOverlay*>(in)) {
            // The kind is stored unchecked, since ConvLineOverlayArt has an answer for values out
            // of range. The opacity is clamped because it is turned into an 8-bit alpha when
            // painting.
            m_overlayKind = overlay->kind;
            m_overlayOpacity = std::clamp(overlay->opacity, 0.0f, 1.0f);
        }
        FrameInvalidate(m_frameId);
        break;
    case CONV_LINE_MSG_SET:
        if (const auto* line = static_cast<const ConvLineText*>(in)) {
            ConvSetServerText(FrameGetChild(m_frameId, CONV_LINE_CHILD_TEXT), line->text);
            // This record lives only for the send below. ConvPortrait copies the art name in its
            // handler and keeps no pointer to the record.
            const ConvPortraitValue portrait{line->portrait, line->agentId};
            ConvSend(FrameGetChild(m_frameId, CONV_LINE_CHILD_PORTRAIT), CONV_PORTRAIT_MSG_SET,
                         const_cast<ConvPortraitValue*>(&portrait), nullptr);
            // The text's place depends on its measured height, so a new text needs a new layout
            // and not just a repaint.
            FrameInvalidateArrange(m_frameId);
        }
        break;
    case CONV_LINE_MSG_WIPE:
        if (const auto* wipe = static_cast<const float*>(in)) {
            m_wipeIn = std::clamp(wipe[0], 0.0f, 1.0f);
            m_wipeOut = std::clamp(wipe[1], 0.0f, 1.0f);
            // The children cannot read the wipe shader's values, so the wipe reaches them as one
            // opacity, while the panel's quads get the raw values at the next paint.
            m_textOpacity = ConvWipeOpacity(m_wipeIn, m_wipeOut);
            ConvSetOpacity(FrameGetChild(m_frameId, CONV_LINE_CHILD_TEXT), m_textOpacity);
            ConvSetOpacity(FrameGetChild(m_frameId, CONV_LINE_CHILD_PORTRAIT), m_textOpacity);
        }
        FrameInvalidate(m_frameId);
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvLine::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    LineQuad(m_frameId, 0, CONV_LINE_BACKGROUND_ART, r, 0xFFFFFFFF, m_wipeIn, m_wipeOut);
    if (const uint32_t overlay = ConvLineOverlayArt(m_overlayKind)) {
        // An opacity of 0.5 gives 127, so the overlay's colour becomes 0x7FFFFFFF: white with only
        // the alpha changed.
        const uint32_t alpha = static_cast<uint32_t>(m_overlayOpacity * 255);
        LineQuad(m_frameId, 1, overlay, r, alpha << 24 | 0xFFFFFF, m_wipeIn, m_wipeOut);
    }
    // The strip is 700 by 16 units, measured from the x0 and y1 edges, so it keeps its size and
    // its distance to them when the panel's size changes.
    LineQuad(m_frameId, 2, CONV_LINE_STRIP_ART, Rect2f{r.x0 + 100, r.y1 - 76, r.x0 + 800, r.y1 - 60}, 0xFFFFFFFF,
             m_wipeIn, m_wipeOut);
}

void ConvLineProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ConvLine>::Proc(hdr, in, out); }

// ---- speaker's portrait ----

void ConvPortrait::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void ConvPortrait::OnDestroy() {
    // The token belongs to this control and must go back to the manager before the frame is gone.
    ReleaseToken(&m_token);
    CtlArtForget(m_frameId);
}

uint32_t ConvPortrait::GetArtFile() const { return HasArt() ? CtlArtFileId(m_art.Data()) : 0; }

void ConvPortrait::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{256, 256}; }

void ConvPortrait::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_PORTRAIT_MSG_SET:
        if (const auto* value = static_cast<const ConvPortraitValue*>(in)) {
            // The name is copied because painting happens later, when the sender's text may no
            // longer exist.
            CtlCopyText(&m_art, value->portrait);
            // The token shows the previous agent, so it is dropped before the new id is stored. A
            // further line by the same speaker keeps its portrait.
            if (value->agentId != m_agentId)
                ReleaseToken(&m_token);
            m_agentId = value->agentId;
        }
        FrameInvalidate(m_frameId);
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvPortrait::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    const Rect2f& r = static_cast<const FrameContentRecord*>(in)->rect;
    if (HasArt()) {
        // The art named by the line comes before the speaker's agent.
        if (const uint32_t file = GetArtFile())
            CtlArtAddFiles(m_frameId, 0, r, 0xFFFFFFFF, 2, {file}, Coord2f{256, 256});
        // A line that names art never falls back to the agent, even when the name gives no file
        // id; the portrait then stays empty.
        return;
    }
    if (!KnownCharacter(m_agentId))
        return;
    // Requested once and kept for later paints. If there was no manager or no token came back, the
    // next paint tries again.
    if (!m_token && PortraitManagerGet())
        m_token = PortraitManagerGet()->GetPortrait(m_agentId, 256, 256, 1, 0);
    PortraitQuad(m_frameId, r, m_token, CONV_PORTRAIT_SHADER, CONV_PORTRAIT_MASK_ART);
}

void ConvPortraitProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<ConvPortrait>::Proc(hdr, in, out); }

// ---- the responder's portrait ----

void ConvResponderPortrait::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void ConvResponderPortrait::OnDestroy() {
    ReleaseToken(&m_token);
    CtlArtForget(m_frameId);
}

void ConvResponderPortrait::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{CONV_RESPONDER_SIZE, CONV_RESPONDER_SIZE};
}

void ConvResponderPortrait::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_PORTRAIT_MSG_SET: {
        // The agent id is the message's in value itself, not a pointer to a record as for
        // ConvPortrait.
        const uint32_t agent = CtlMsgUnsigned(in);
        if (agent != m_agentId)
            ReleaseToken(&m_token);
        m_agentId = agent;
        FrameInvalidate(m_frameId);
        break;
    }
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvResponderPortrait::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    if (!KnownCharacter(m_agentId))
        return;
    if (!m_token && PortraitManagerGet())
        m_token = PortraitManagerGet()->GetPortrait(m_agentId, 64, 64, 0, 0);
    // The mask of 0 is looked up only if the shader takes two textures.
    PortraitQuad(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, m_token, CONV_RESPONDER_SHADER, 0);
}

void ConvResponderPortraitProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvResponderPortrait>::Proc(hdr, in, out);
}

// ---- the speaker's name ----

void ConvSpeakerName::OnCreate(void* createParam) {
    (void)createParam;
    MakeText(m_frameId, 0x10, 0, 1, 5);
}

void ConvSpeakerName::OnDestroy() { CtlArtForget(m_frameId); }

void ConvSpeakerName::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{256, 64}; }

void ConvSpeakerName::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    area.x0 += 20;
    area.x1 -= 45;
    // The insets keep the name off the plate's ends: of a content 256 wide, 191 remain for the
    // text.
    ConvSetMargins(FrameGetChild(m_frameId, 0), 6, &area);
}

void ConvSpeakerName::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_SPEAKER_MSG_SET:
        ConvSetServerText(FrameGetChild(m_frameId, 0), static_cast<const char16_t*>(in));
        // The plate's own size is fixed, so a new name changes the layout inside it but not its
        // measure.
        FrameInvalidateArrange(m_frameId);
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvSpeakerName::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    CtlArtAddFiles(m_frameId, 0, static_cast<const FrameContentRecord*>(in)->rect, 0xFFFFFFFF, 2, {CONV_SPEAKER_ART},
                   Coord2f{256, 64});
}

void ConvSpeakerNameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvSpeakerName>::Proc(hdr, in, out);
}

// ---- the answer given ----

void ConvPrevResponse::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t icon = FrameCreate(m_frameId, 0x10, CONV_PREV_CHILD_ICON, ConvResponseIconProc, nullptr);
    FrameSetDepth(icon, 1);
    MakeText(m_frameId, 0x1830, CONV_PREV_CHILD_TEXT, 2, 4);
}

void ConvPrevResponse::OnDestroy() { CtlArtForget(m_frameId); }

void ConvPrevResponse::OnMeasure(FrameMeasureRecord* record) {
    // The icon takes its width first and the text wraps in the rest. With 550 allowed and an icon
    // 48 wide the text may use 502; a text 300 wide makes the control 348 wide, and the taller
    // child sets the height.
    const Coord2f limits{std::min(record->maxWidth, CONV_PREV_WIDTH_MAX), record->maxHeight};
    const Coord2f icon = FrameMeasureOrZero(FrameGetChild(m_frameId, CONV_PREV_CHILD_ICON), limits);
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, CONV_PREV_CHILD_TEXT),
                                            Coord2f{std::max(0.0f, limits.x - icon.x), limits.y});
    *record->nativeSize = Coord2f{std::min(icon.x + text.x, CONV_PREV_WIDTH_MAX), std::max(icon.y, text.y)};
}

void ConvPrevResponse::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    // The icon must be placed before the text, which fills the area that the icon leaves.
    ConvSetMargins(FrameGetChild(m_frameId, CONV_PREV_CHILD_ICON), 0x86, &area);
    ConvSetMargins(FrameGetChild(m_frameId, CONV_PREV_CHILD_TEXT), 6, &area);
}

void ConvPrevResponse::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    switch (hdr->msgId) {
    case CONV_PREV_MSG_SET:
        if (const auto* value = static_cast<const ConvPrevValue*>(in)) {
            // The icon travels as the value itself; the icon control turns one out of range into
            // none.
            ConvSend(FrameGetChild(m_frameId, CONV_PREV_CHILD_ICON), CONV_ICON_MSG_SET,
                         reinterpret_cast<void*>(uintptr_t{value->icon}), nullptr);
            ConvSetServerText(FrameGetChild(m_frameId, CONV_PREV_CHILD_TEXT), value->text);
            // Unlike the name plate, this control is sized by its children, so a new answer has to
            // be measured again.
            FrameInvalidateMeasure(m_frameId);
        }
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'hdr.msgId'");
    }
}

void ConvPrevResponse::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_CONTENT)
        return;
    CtlArtBeginContent(m_frameId);
    WidgetArtAddSolid(m_frameId, 0, static_cast<const FrameContentRecord*>(in)->rect, CONV_PREV_BACKGROUND);
}

void ConvPrevResponseProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ConvPrevResponse>::Proc(hdr, in, out);
}

}  // namespace Ui
