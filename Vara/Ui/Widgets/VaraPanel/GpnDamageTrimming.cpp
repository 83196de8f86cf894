// The damage trim: the screen edges' flash, hit direction and status glow.

#include <algorithm>
#include <numbers>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/VaraPanel/GpnTrimming.h"

namespace Ui {

namespace {

// Turns a handful of animation values into at most twelve tinted quads along the four screen edges
// and draws them afresh. Each update message invalidates the frame, and the content message that
// follows runs Draw. Draw fetches the values from the installed source or from AnimValues, lets
// GpnDamageTrimQuads pick edges, strengths, art and colours, and then places the quads. Picking
// the quads touches no frame, so it can run on made-up values.
constexpr float TRIM_ON = 1e-6f;
constexpr uint32_t TRIM_SHADER = 11;
constexpr uint32_t TRIM_MASK_FLASH = 16975917, TRIM_MASK = 16975921;
constexpr uint32_t TRIM_FLASH_ART[TRIMMING_TYPES] = {16975916, 16976762};
constexpr uint32_t TRIM_HIT_ART[TRIMMING_TYPES] = {16975918, 16976766};
constexpr uint32_t TRIM_STATUS_ART[TRIMMING_TYPES] = {16975915, 16976767};
constexpr uint32_t TRIM_STATUS_C_ART = 16975920, TRIM_STATUS_F_ART = 16975919;
constexpr uint32_t RED = 0xFF990000, GREEN = 0xFF00E024, PURPLE = 0xFFCA47E8, WHITE = 0xFFFFFFFF, BLACK = 0xFF000000;
// The thickness and material width of each model.
constexpr float MODEL_THICKNESS[3] = {128, 128, 512};
constexpr float MODEL_MATERIAL_WIDTH = 1024;
constexpr float MODEL_MATERIAL_HEIGHT[3] = {128, 128, 512};
// The animation values the trim reads (0: none): no flash value of its own
// (a hit lights the edges through the hit direction), the downed state
// (7) for state C, the state of kind 4 (26) and the defeat (13) for state F.
constexpr uint32_t TRIM_ANIM_VALUES[6] = {0, 0, 7, 26, 0, 13};

bool AnimValues(GpnTrimValues* out) {
    // The server gives the local character after the scene exists: until
    // then there is nothing to flash for.
    AcController* anim = AnimControllerGet();
    if (!anim || !anim->GetCharacter())
        return false;
    // Slots mapped to 0 stay at 0, so with this source t[0], t[1] and t[4] never light anything:
    // model 0 draws no quads, hits are red, and white is never picked.
    for (int i = 0; i < 6; ++i)
        out->t[i] = TRIM_ANIM_VALUES[i] ? anim->GetValue(TRIM_ANIM_VALUES[i]) : 0.0f;
    const float* hit = anim->GetDamageTrim();
    for (int i = 0; i < 4; ++i)
        out->hit[i] = hit[i];
    return true;
}

// Null selects AnimValues at the next Draw.
GpnTrimValueSource s_valueSource = nullptr;

// Writes its quads packed from out[0] and returns how many. Callers pass out + n, so the three
// calls append to one array: 3 models of 4 edges give the limit of 12.
uint32_t AddModel(uint32_t model, uint32_t art, uint32_t color, const float intensity[4], GpnTrimQuad* out) {
    uint32_t n = 0;
    for (uint32_t edge = 0; edge < 4; ++edge)
        if (intensity[edge] != 0)
            out[n++] = GpnTrimQuad{model, edge, intensity[edge], art, color};
    return n;
}

}  // namespace

uint32_t GpnDamageTrimQuads(uint32_t trimType, const GpnTrimValues& v, GpnTrimQuad out[12]) {
    ASSERTMSG(trimType < TRIMMING_TYPES, "trimType < TRIMMING_TYPES");
    const uint32_t type = trimType < TRIMMING_TYPES ? trimType : 0;
    const float* t = v.t;
    // A heal's flash (T2) wins over a hit's however strong the hit is.
    const uint32_t flashColor = t[1] > TRIM_ON ? GREEN : RED;
    uint32_t n = 0;
    const float flash = std::max({0.0f, t[0], t[1]});
    const float all[4] = {flash, flash, flash, flash};
    n += AddModel(0, TRIM_FLASH_ART[type], flashColor, all, out + n);
    float hit[4];
    // The gain of 8 saturates early: a hit value of 0.05 gives 0.4, and anything from 0.125 up
    // gives full strength.
    for (int i = 0; i < 4; ++i)
        hit[i] = std::clamp(8.0f * v.hit[i], 0.0f, 1.0f);
    n += AddModel(1, TRIM_HIT_ART[type], flashColor, hit, out + n);
    const float s = std::max({0.0f, t[2], t[3], t[4], t[5]});
    const float status[4] = {s, s, s, s};
    // One status look wins, in the order t[4], t[2], t[5]; with only t[3] lit the type's own art
    // stays purple. The strength is still the largest of the four, whichever look wins.
    uint32_t art = TRIM_STATUS_ART[type], color = PURPLE;
    if (t[4] > TRIM_ON)
        color = WHITE;
    else if (t[2] > TRIM_ON)
        art = TRIM_STATUS_C_ART;
    else if (t[5] > TRIM_ON)
        art = TRIM_STATUS_F_ART, color = BLACK;
    n += AddModel(2, art, color, status, out + n);
    return n;
}

void GpnDamageTrimSetValueSource(GpnTrimValueSource source) { s_valueSource = source; }

void CGpnDamageTrimming::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
}

void CGpnDamageTrimming::OnDestroy() { CtlArtForget(m_frameId); }

void CGpnDamageTrimming::SetTrimType(uint32_t trimType) {
    ASSERTMSG(trimType < TRIMMING_TYPES, "trimType < TRIMMING_TYPES");
    // No invalidation is needed here, because every update message already redraws the trim.
    if (trimType < TRIMMING_TYPES)
        m_trimType = trimType;
}

void CGpnDamageTrimming::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    // Cleared before the values are asked for, so a frame without a character reports 0 quads.
    m_drawnQuads = 0;
    GpnTrimValues values;
    if (!(s_valueSource ? s_valueSource : AnimValues)(&values))
        return;
    GpnTrimQuad quads[12];
    const uint32_t count = GpnDamageTrimQuads(m_trimType, values, quads);
    const float W = rect.x1 - rect.x0, H = rect.y1 - rect.y0;
    for (uint32_t i = 0; i < count; ++i) {
        const GpnTrimQuad& q = quads[i];
        const float thickness = MODEL_THICKNESS[q.model];
        // Flash and status strengths arrive without an upper bound, so the clamp keeps the alpha
        // within 8 bits before the shift. Strength 0.5 on alpha 255 gives 127.5, which rounds to
        // 128.
        const float a = std::clamp(q.intensity, 0.0f, 1.0f) * static_cast<float>(q.color >> 24);
        FrameContentParams params;
        params.SetLayer(q.model);
        params.SetColor(static_cast<uint32_t>(a + 0.5f) << 24 | (q.color & 0xFFFFFF));
        params.materialDims = Coord2f{MODEL_MATERIAL_WIDTH, MODEL_MATERIAL_HEIGHT[q.model]};
        const float pi = std::numbers::pi_v<float>;
        switch (q.edge) {
        case 0:
            params.SetModelRect(Rect2f{rect.x0, rect.y0, rect.x1, rect.y0 + thickness});
            params.SetTextureRects(Rect2f{0, 0, W / MODEL_MATERIAL_WIDTH, 1});
            break;
        case 1:
        case 2: {
            // The side bands are laid out flat, H long around the band's centre, and then turned a
            // quarter. In a 1920 by 1080 view with thickness 128, edge 1 has its centre at (64,
            // 540) and a flat rectangle from (-476, 476) to (604, 604), which turns into x 0 to
            // 128 and y 0 to 1080.
            const Coord2f c{q.edge == 1 ? rect.x0 + thickness / 2 : rect.x1 - thickness / 2, rect.y0 + H / 2};
            params.SetModelRect(Rect2f{c.x - H / 2, c.y - thickness / 2, c.x + H / 2, c.y + thickness / 2});
            params.SetTextureRects(Rect2f{0, 0, H / MODEL_MATERIAL_WIDTH, 1});
            params.SetRotation(q.edge == 1 ? -pi / 2 : pi / 2);
            break;
        }
        default:
            params.SetModelRect(Rect2f{rect.x0, rect.y1 - thickness, rect.x1, rect.y1});
            params.SetTextureRects(Rect2f{0, 0, W / MODEL_MATERIAL_WIDTH, 1});
            params.SetRotation(pi);
            break;
        }
        const uint32_t files[2] = {q.art, q.model == 0 ? TRIM_MASK_FLASH : TRIM_MASK};
        CtlArtAddQuad(m_frameId, &params, TRIM_SHADER, files, 2);
        ++m_drawnQuads;
    }
}

void CGpnDamageTrimming::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    (void)out;
    if (hdr->msgId == GPN_TRIM_MSG_SET_TRIM_TYPE && in)
        SetTrimType(*static_cast<const uint32_t*>(in));
}

void CGpnDamageTrimming::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_UPDATE: FrameInvalidate(m_frameId); break;
    default: break;
    }
}

void GpnDamageTrimmingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CGpnDamageTrimming>::Proc(hdr, in, out);
}

}  // namespace Ui
