// Lights, winds and the per-draw constants and states of the draw loop:
// the light and wind commands, the choice of lights and winds that fit a
// vertex shader, and every constant written through the shadows so that an
// unchanged value is never sent again.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

namespace {

// Scene callbacks, all null until Dx9DrawSetSceneAccess copies a set in. Each use below tests its
// pointer first, so without them the camera and model matrices stay identity, and file ids and
// transform counts are 0.
Dx9SceneAccess s_scene = {};

// Register word of a constant the current shader does not take. It must be tested before
// unpacking, since its upper half would read as a count of 65535 registers.
constexpr uint32_t UNUSED = 0xFFFFFFFFu;
// Light slots take ids from 7 up, two per point slot and three per spot slot. The ambient vectors
// begin at 23, so the lights have 16 ids before they would run into them.
constexpr uint32_t ID_LIGHT_FIRST = 7;
constexpr uint32_t ID_AMBIENT_FIRST = 23;
constexpr uint32_t ID_SUN_COLOR = 28;
constexpr uint32_t ID_PROJECTION = 0;
// The texture-transform ids run in pairs from 29 up to the eye position
// (37): the ids past it name other constants (eye, fade, winds, haze),
// which must never be taken for transform rows.
constexpr uint32_t TEX_TRANSFORMS = (DX_CONST_EYE_POS - DX_CONST_TEX_TRANSFORM) / 2;
// Shader time is wrapped with fmod to stay below this value, which limits the loss of float
// precision as it grows: 100012.5 is sent as 12.5.
constexpr float TIME_PERIOD = 100000.0f;
// Depth bias of a draw pulled forward, as the 32-bit pattern of +/-1/65536.
constexpr uint32_t DEPTH_BIAS_TOWARD = 0x37800080u;
constexpr uint32_t DEPTH_BIAS_AWAY = 0xb7800080u;

// Pixel-shader ids the draw path computes besides the vertex shader's.
constexpr uint32_t PS_WORLD_VIEW_PROJ_BIASED = 6;
constexpr uint32_t PS_TARGET_SIZE = 41;
constexpr uint32_t PS_STENCIL = 42;
constexpr uint32_t HAZE_VECTORS = 6;
constexpr float PS_DEPTH_PULL = 1.52590219e-05f;
// Render flag that turns multisampling off, and the bit added while no
// mapping parameters are set.
constexpr uint32_t MULTISAMPLE_OFF = 0x20000;
constexpr uint32_t MULTISAMPLE_UNMAPPED = 0x8000;

constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-vector order: in a * b the transform a applies first, so world times view maps model points
// to view space. The sum is built in a local array, which lets out be the same array as a or b.
void Multiply(const float a[16], const float b[16], float out[16]) {
    float m[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            m[r * 4 + c] = sum;
        }
    }
    std::memcpy(out, m, sizeof(m));
}

// Writes straight into out, so in and out must be different arrays. In place, the entries above
// the diagonal would be lost before they were read.
void Transpose(const float in[16], float out[16]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = in[r * 4 + c];
    }
}

// A 3 x 4 transform (three rows of four, the translation in the fourth
// column) as a row-major 4 x 4 with the rows as columns, completed with
// (0, 0, 0, 1).
void Widen(const float* rows, float out[16]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            out[c * 4 + r] = rows[r * 4 + c];
    }
    // The loops fill columns 0 to 2 only, which leaves indices 3, 7, 11 and 15 for this last
    // column. The translation lands in the last row: rows[3] goes to out[12].
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

float InverseOrOne(float a, float b) { return a == b ? 1.0f : 1.0f / (a - b); }

// The word packs the register count in its upper 16 bits and the first register in its lower 16.
// For example, 0x00040010 means four registers starting at 16.
uint32_t RegWord(const DxContext* context, uint32_t id) { return context->draw.vsConstants[id]; }

// Values must hold four floats for every register the word counts, because the count comes from
// the shader and not from the caller. A constant the shader does not use is skipped.
void SetId(DxContext* context, uint32_t id, const float* values) {
    const uint32_t word = RegWord(context, id);
    if (word != UNUSED)
        Dx9SetVsConstants(context, word, values);
}

// Fits only ids whose word counts one register; a larger count would read past the four floats.
void SetId4(DxContext* context, uint32_t id, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    SetId(context, id, v);
}

// Each register receives one column of the row-vector matrix, so a shader gets each output
// component with one dot product. If the word counts three registers, the fourth column is simply
// not sent.
void SetMatrix(DxContext* context, uint32_t id, const float m[16]) {
    float t[16];
    Transpose(m, t);
    SetId(context, id, t);
}

// The cache must match the device. Code that sets the same state by another route has to update it
// too, or a later call here may return early with the wrong state still active.
void SetState(DxContext* context, uint32_t* cache, D3DRENDERSTATETYPE state, uint32_t value) {
    if (*cache == value)
        return;
    *cache = value;
    DX9_CHECK_RESULT(context->device->SetRenderState(state, value));
    // Material blocks carry the depth function too: their cache learns
    // what the device now holds.
    if (state == D3DRS_ZFUNC)
        context->rsCache[state] = value;
}

// ---- Commands ----

uint32_t CmdLightsReset(DxContext* context, const void*, uint32_t) {
    // A cleared slot has type 0, the same type CmdLight0 stores, with all its values zero.
    DdiAssertRenderThread();
    std::memset(static_cast<void*>(context->draw.lights), 0, sizeof(context->draw.lights));
    return DDI_RESULT_OK;
}

// The light's floats follow the DdiCmdLight header directly in the command record, so the record
// must be at least that header plus 4 * floats bytes long. CmdLight0, for instance, needs 32 bytes
// after the header.
uint32_t SetLight(DxContext* context, const void* record, uint32_t type, uint32_t floats) {
    DdiAssertRenderThread();
    const DdiCmdLight& cmd = *static_cast<const DdiCmdLight*>(record);
    ASSERTMSG(cmd.index < DX_LIGHTS, "cmd.index < arrsize(context->lights)");
    DxLight& light = context->draw.lights[cmd.index];
    light.type = type;
    // Types differ in length, so the slot is cleared first. Otherwise a light of 8 floats written
    // over one of 24 would keep 16 stale values.
    std::memset(light.data, 0, sizeof(light.data));
    std::memcpy(light.data, reinterpret_cast<const uint8_t*>(record) + sizeof(DdiCmdLight), 4 * floats);
    return DDI_RESULT_OK;
}

uint32_t CmdLight0(DxContext* context, const void* record, uint32_t) { return SetLight(context, record, 0, 8); }
uint32_t CmdLight2(DxContext* context, const void* record, uint32_t) { return SetLight(context, record, 2, 24); }
uint32_t CmdLight3(DxContext* context, const void* record, uint32_t) { return SetLight(context, record, 3, 17); }

uint32_t CmdWind(DxContext* context, const void* record, uint32_t) {
    DdiAssertRenderThread();
    const DdiCmdWind& cmd = *static_cast<const DdiCmdWind*>(record);
    ASSERTMSG(cmd.index < DX_EFFECT_WINDS, "cmd.index < arrsize(context->effectWind)");
    DxEffectWind& wind = context->draw.effectWinds[cmd.index];
    wind.type = 0;
    // Dx9SetWindConstants relies on this layout: data[0..2] go out as a vector, data[3] and
    // data[4] are the two ends of a ramp, and data[5] is scaled by 200.
    std::memcpy(wind.data, cmd.vector, 4 * sizeof(float));
    wind.data[4] = cmd.a;
    wind.data[5] = cmd.b;
    return DDI_RESULT_OK;
}

// Sends each texture transform as two rows. The values come from the draw's extra parameters when
// both row tokens are there, and otherwise stay the identity rows set below.
void TextureTransforms(DxContext* context, const DdiCmdDraw& draw, uint32_t fileId) {
    for (uint32_t slot = 0; slot < TEX_TRANSFORMS; ++slot) {
        const uint32_t id = DX_CONST_TEX_TRANSFORM + 2 * slot;
        if (id + 1 >= DX_CONST_COUNT || RegWord(context, id) == UNUSED)
            continue;
        // The second row's token never maps to its id, so a shader that names
        // the transform by its tokens registers only the first row here and
        // takes the second as a token constant of the draw.
        const bool secondRowRegistered = RegWord(context, id + 1) != UNUSED;
        float rows[8] = {1, 0, 0, 0, 0, 1, 0, 0};
        const uint32_t token = Dx9ShaderConstIdToToken(id);
        const uint32_t* tokens = draw.extraTokens;
        const uint32_t* end = tokens + draw.extraCount;
        // Lower-bound search, which needs draw.extraTokens in ascending order. It ends at the
        // first token not less than the wanted one, or at end. With tokens 10, 20, 30 and a search
        // for 20, count goes 3, 1, 0 and found stops at index 1.
        const uint32_t* found = tokens;
        for (uint32_t count = draw.extraCount; count;) {
            const uint32_t half = count / 2;
            if (found[half] < token) {
                found += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        // A token of 0 means the id has no token, so the identity rows go out. The test against
        // end must come before the read, because the search may stop past the last token.
        if (token && found != end && *found == token) {
            const uint32_t at = static_cast<uint32_t>(found - tokens);
            // The second row must be the very next entry with the next token. A lone first row is
            // logged and ignored, so half a transform is never sent.
            if (found + 1 != end && found[1] == token + 1) {
                std::memcpy(rows, draw.extraValues[at], 16);
                std::memcpy(rows + 4, draw.extraValues[at + 1], 16);
            } else {
                LogPrintfA(LOG_ERROR, "File '0x%x': Invalid texture transform (\"0x%x\" and \"0x%x\")", fileId,
                           token, token + 1);
            }
        }
        SetId(context, id, rows);
        if (secondRowRegistered)
            SetId(context, id + 1, rows + 4);
    }
}

// Returns false for a singular matrix, yet out is still overwritten with whatever the inversion
// left. Working through locals allows in and out to be the same array.
bool Invert(const float in[16], float out[16]) {
    Matrix44 source, inverse;
    std::memcpy(source.m, in, sizeof(source.m));
    const bool regular = MathMatrixInvert(&inverse, source);
    std::memcpy(out, inverse.m, sizeof(inverse.m));
    return regular;
}

// A row plane p times a matrix: the plane in the space the matrix maps to
// when the matrix is the transposed inverse of the point transform.
void PlaneTimes(const float plane[4], const float m[16], float out[4]) {
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = plane[0] * m[c] + plane[1] * m[4 + c] + plane[2] * m[8 + c] + plane[3] * m[12 + c];
    std::memcpy(out, r, sizeof(r));
}

float Sign(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

// Makes the projection oblique: its near plane becomes the world-space
// plane (the far plane turns to pass through the frustum's far corner).
// Clip depth is the third column of a row-vector projection.
void MakeOblique(const float view[16], float projection[16], const float worldPlane[4]) {
    float inverse[16], inverseTransposed[16];
    // Each early return leaves the projection as it was, so a singular matrix or a zero divisor
    // falls back to the ordinary near plane.
    if (!Invert(view, inverse))
        return;
    Transpose(inverse, inverseTransposed);
    // The world plane is moved into view space, because the projection's third column is applied
    // to view-space points.
    float plane[4];
    PlaneTimes(worldPlane, inverseTransposed, plane);
    float projectionInverse[16];
    if (!Invert(projection, projectionInverse))
        return;
    // The clip-space far corner on the plane's side, with depth 1 and w 1. The inverse projection
    // carries it back to view space in the loop below.
    const float corner[4] = {Sign(plane[0]), Sign(plane[1]), 1.0f, 1.0f};
    float far[4];
    for (int c = 0; c < 4; ++c) {
        far[c] = corner[0] * projectionInverse[c] + corner[1] * projectionInverse[4 + c] +
                 corner[2] * projectionInverse[8 + c] + corner[3] * projectionInverse[12 + c];
    }
    const float dot = plane[0] * far[0] + plane[1] * far[1] + plane[2] * far[2] + plane[3] * far[3];
    if (dot == 0.0f)
        return;
    // After this, clip depth is plane . p / dot. A point on the plane gets 0, the near limit, and
    // the far corner gets dot / dot = 1, the far limit.
    for (int r = 0; r < 4; ++r)
        projection[r * 4 + 2] = plane[r] / dot;
}

// Loads the camera's matrices into the draw state once per run of draws that share a matrixId. A
// camera whose values change under the same id is not read again until state.matrixId has changed.
void Camera(DxContext* context, uint32_t matrixId) {
    DxDrawState& state = context->draw;
    if (state.matrixId == matrixId)
        return;
    state.matrixId = matrixId;
    // Identity matrices and a zero eye are the defaults when no getCamera callback is set.
    std::memcpy(state.view, IDENTITY, sizeof(IDENTITY));
    std::memcpy(state.projection, IDENTITY, sizeof(IDENTITY));
    std::memset(state.eye, 0, sizeof(state.eye));
    if (s_scene.getCamera)
        s_scene.getCamera(matrixId, state.view, state.projection, state.eye, state.cameraValues);
    // Adapters whose user clip planes fail clip with the near plane instead.
    const bool oblique = (context->desc.compatFlags & DX_COMPAT_NO_CLIP_PLANES) != 0;
    // This has to come before the multiplication below, so that viewProjection and everything
    // derived from it carry the oblique depth. One projection can hold only one such plane, hence
    // the assertion.
    if (context->clipPlaneCount && oblique) {
        ASSERTMSG(context->clipPlaneCount == 1, "context->clipPlanes == 1");
        MakeOblique(state.view, state.projection, context->clipPlanes[0]);
    }
    Multiply(state.view, state.projection, state.viewProjection);
    // Direct3D 9 takes user clip planes in clip space when a vertex shader is active, so they
    // depend on the camera. frustumId names the camera they were last set for and avoids repeating
    // the work.
    if (context->clipPlaneCount && !oblique && context->frustumId != static_cast<int32_t>(matrixId)) {
        // The device's planes follow this camera: world planes into its clip space.
        float inverse[16], clip[16];
        Invert(state.viewProjection, inverse);
        Transpose(inverse, clip);
        DxSetFrustum(context, static_cast<int32_t>(matrixId), clip);
    }
}

// The value of a constant's token: the draw's own parameters, then the
// global constants, else zero.
const float* TokenValue(uint32_t token, const DdiCmdDraw& draw) {
    uint32_t globalCount = 0;
    const Dx9ShaderConstant* globals = nullptr;
    Dx9ShaderGetGlobalConstants(&globalCount, &globals);
    return Dx9ShaderFindConstant(token, draw.extraCount, draw.extraTokens, draw.extraValues, globalCount, globals);
}

}  // namespace

void Dx9DrawSetSceneAccess(const Dx9SceneAccess& access) { s_scene = access; }
const Dx9SceneAccess& Dx9DrawGetSceneAccess() { return s_scene; }

// Sends one register at a time, and only those whose 16 bytes differ from the shadow. Registers at
// or above SHADER_VS_SHADOW_REGS have no shadow and go out on every call.
void Dx9SetVsConstants(DxContext* context, uint32_t regWord, const float* values) {
    const uint32_t first = regWord & 0xFFFF, count = regWord >> 16;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t reg = first + i;
        const float* value = values + 4 * i;
        if (reg < SHADER_VS_SHADOW_REGS) {
            if (std::memcmp(context->vsShadow[reg], value, 16) == 0)
                continue;
            std::memcpy(context->vsShadow[reg], value, 16);
            // A changed value in registers 0 to 3 clears vsConstSet, so code that tests the flag
            // does not take those registers as still holding its own values.
            if (reg < 4)
                context->vsConstSet = false;
        }
        context->device->SetVertexShaderConstantF(reg, value, 1);
    }
}

// Turns a light mask into the slot lists and the summed ambient term that Dx9SetLightConstants
// reads. Lights are visited from the lowest bit up, so low indices win when the registers run out,
// and those that do not fit are dropped silently.
void Dx9SelectLights(DxContext* context, uint64_t mask, const DdiCmdAmbient* ambient) {
    DxDrawState& state = context->draw;
    state.pointLightCount = state.spotLightCount = 0;
    for (int32_t& index : state.pointLights)
        index = -1;
    for (int32_t& index : state.spotLights)
        index = -1;
    std::memset(state.ambient, 0, sizeof(state.ambient));
    if (mask & DX_LIGHT_MASK_AMBIENT) {
        // This bit stands for the draw's own ambient block, not for a light index, so it must
        // leave the mask before the loop.
        mask &= ~DX_LIGHT_MASK_AMBIENT;
        ASSERTMSG(ambient, "item->sh");
        // The block holds only 12 floats. The fourth ambient vector stays zero unless an ambient
        // light adds to it below.
        for (uint32_t i = 0; i < 12; ++i)
            state.ambient[i] += ambient->ambient[i];
    }
    float sun = 0.0f;
    // mask & (mask - 1) clears the lowest set bit: 1100 becomes 1000. The loop test also keeps
    // zero away from __builtin_ctzll, whose result is undefined for it.
    for (; mask; mask &= mask - 1) {
        const uint32_t index = static_cast<uint32_t>(__builtin_ctzll(mask));
        const DxLight& light = state.lights[index];
        const uint32_t points = state.pointLightCount, spots = state.spotLightCount;
        switch (light.type) {
            case DX_LIGHT_POINT:
                // Point and spot lights share one register budget, at two registers per point and
                // three per spot. One spot and two points use 3 + 4 = 7, so a third point is
                // accepted only if the budget is at least 9.
                if (points < DX_MAX_LIGHT_COUNT_POINT && 3 * spots + 2 * (points + 1) <= DX_LIGHT_REGISTER_BUDGET)
                    state.pointLights[state.pointLightCount++] = static_cast<int32_t>(index);
                break;
            case DX_LIGHT_AMBIENT:
                for (uint32_t i = 0; i < 16; ++i)
                    state.ambient[i] += light.data[i];
                // Ambient terms add up, but only one sun is kept: the one with the largest
                // data[22]. The strict comparison from 0 skips a sun of zero strength and keeps
                // the earlier light on a tie.
                if (light.data[16 + 6] > sun) {
                    sun = light.data[16 + 6];
                    std::memcpy(state.ambient + 16, light.data + 16, 8 * sizeof(float));
                }
                break;
            case DX_LIGHT_SPOT:
                if (spots < DX_MAX_LIGHT_COUNT_SPOT && 3 * (spots + 1) + 2 * points <= DX_LIGHT_REGISTER_BUDGET)
                    state.spotLights[state.spotLightCount++] = static_cast<int32_t>(index);
                break;
            default:
                ErrorAssertFailed("No valid case for switch variable 'light.type'", __FILE__, __LINE__);
        }
    }
}

void Dx9SelectWinds(DxContext* context, uint64_t mask) {
    DxDrawState& state = context->draw;
    state.windCount = 0;
    for (int32_t& index : state.winds)
        index = -1;
    // Only the first DX_MAX_POINT_WINDS set bits are taken, lowest first; further winds are
    // ignored.
    for (; mask && state.windCount < DX_MAX_POINT_WINDS; mask &= mask - 1) {
        const uint32_t index = static_cast<uint32_t>(__builtin_ctzll(mask));
        if (state.effectWinds[index].type != 0)
            ErrorAssertFailed("No valid case for switch variable 'wind.type'", __FILE__, __LINE__);
        state.winds[state.windCount++] = static_cast<int32_t>(index);
    }
}

// Packs the lights chosen by Dx9SelectLights, which must have run for this draw.
void Dx9SetLightConstants(DxContext* context) {
    DxDrawState& state = context->draw;
    uint32_t id = ID_LIGHT_FIRST;
    // The slots the shader has: as many point slots as it was made for, then the spots.
    uint32_t points = state.pointLightCount, spots = state.spotLightCount;
    // Rounding may give more slots than there are lights. The spare ones are sent as zeros, and
    // they still advance the id: if one point light rounds to two slots, the spots start at id 11
    // and not at 9.
    Dx9ShaderRoundLightCounts(&points, &spots);
    for (uint32_t slot = 0; slot < points; ++slot, id += 2) {
        float first[4] = {}, second[4] = {};
        if (slot < state.pointLightCount) {
            const uint32_t index = static_cast<uint32_t>(state.pointLights[slot]);
            ASSERTMSG(index < DX_LIGHTS, "lightIndex < arrsize(context->lights)");
            const float* d = state.lights[index].data;
            const float f[4] = {d[0], d[1], d[2], d[7]};
            const float s[4] = {d[3], d[4], d[5], InverseOrOne(d[7], d[6])};
            std::memcpy(first, f, 16);
            std::memcpy(second, s, 16);
        }
        SetId(context, id, first);
        SetId(context, id + 1, second);
    }
    for (uint32_t slot = 0; slot < spots; ++slot, id += 3) {
        float rows[12] = {};
        if (slot < state.spotLightCount) {
            const uint32_t index = static_cast<uint32_t>(state.spotLights[slot]);
            ASSERTMSG(index < DX_LIGHTS, "lightIndex < arrsize(context->lights)");
            const float* d = state.lights[index].data;
            const float spread = d[11] - d[12];
            // The floor of 0.001 limits the scale to 1000 and covers equal or reversed cone
            // limits, so h stays positive.
            const float h = 1.0f / (spread > 0.001f ? spread : 0.001f);
            // The second row makes a cone ramp out of a single dot product: (c - d[12]) * h, where
            // c is the dot with the negated direction. With limits 0.9 and 0.8, h is 10 and the
            // last term -8, so c = 0.85 gives 8.5 - 8 = 0.5.
            const float r[12] = {d[0],      d[1],      d[2],      d[14],      -d[3] * h, -d[4] * h,
                                 -d[5] * h, -d[12] * h, d[6],      d[7],       d[8],      InverseOrOne(d[14], d[13])};
            std::memcpy(rows, r, sizeof(r));
        }
        SetId(context, id, rows);
        SetId(context, id + 1, rows + 4);
        SetId(context, id + 2, rows + 8);
    }
    for (uint32_t i = 0; i < 4; ++i)
        SetId(context, ID_AMBIENT_FIRST + i, state.ambient + 4 * i);
    const float* s = state.ambient + 16;
    // The eight sun floats are regrouped here: the direction takes s[7] as its fourth component
    // and the color takes s[6], the strength that decided the choice in Dx9SelectLights.
    // Dx9SetPixelConstants uses the same grouping.
    SetId4(context, DX_CONST_SUN_DIR, s[0], s[1], s[2], s[7]);
    SetId4(context, ID_SUN_COLOR, s[3], s[4], s[5], s[6]);
}

void Dx9SetWindConstants(DxContext* context) {
    const DxDrawState& state = context->draw;
    // With no wind selected nothing is written and the registers keep their old values. With at
    // least one, every slot is written, so no wind of an earlier draw remains in the spare slots.
    const uint32_t slots = state.windCount ? DX_MAX_POINT_WINDS : 0;
    for (uint32_t k = 0; k < slots; ++k) {
        if (k < state.windCount) {
            const uint32_t index = static_cast<uint32_t>(state.winds[k]);
            ASSERTMSG(index < DX_EFFECT_WINDS, "windIndex < arrsize(context->effectWind)");
            const float* d = state.effectWinds[index].data;
            SetId4(context, DX_CONST_POINT_WIND + k, d[0], d[1], d[2], -1.0f);
            SetId4(context, DX_CONST_POINT_WIND_PARAMS + k, d[4], InverseOrOne(d[4], d[3]), d[5] * 200.0f, -1.0f);
        } else {
            SetId4(context, DX_CONST_POINT_WIND + k, 0, 0, 0, 0);
            // The 1 is what InverseOrOne gives for two equal ends, so a spare slot looks like a
            // wind of zero extent.
            SetId4(context, DX_CONST_POINT_WIND_PARAMS + k, 0, 1, 0, 0);
        }
    }
}

// Builds a Direct3D color-write mask, in which red, green and blue are 1, 2 and 4 and alpha is 8.
// Pass flag 4 blocks all channels. Asking for alpha only and for no alpha together also gives 0.
void Dx9SetColorWrite(DxContext* context, uint32_t passFlags, uint32_t submodelFlags) {
    uint32_t mask = 0;
    if (!(passFlags & 4)) {
        const bool alphaOnly = (passFlags & 8) || (submodelFlags & 0x800);
        const bool noAlpha = (passFlags & 0x4000) || (submodelFlags & 0x400);
        mask = alphaOnly ? (noAlpha ? 0 : 8) : (noAlpha ? 7 : 15);
    }
    Dx9ShaderSetColorWrite(context, mask);
}

void Dx9SetMaterialColor(DxContext* context, const DdiCmdDraw& draw) {
    // The color is packed as ARGB, so 0x80FF0000 becomes (1, 0, 0, 0.502). Dx9SetPixelConstants
    // unpacks the same value for the pixel shader, and the two must stay in step.
    const uint32_t c = draw.stateValue;
    SetId4(context, DX_CONST_TEXGEN_VALUE, static_cast<float>(c >> 16 & 0xFF) / 255.0f,
           static_cast<float>(c >> 8 & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
           static_cast<float>(c >> 24) / 255.0f);
}

void Dx9SetDepthStates(DxContext* context, uint32_t pass, uint32_t passFlags, uint32_t renderFlags,
                       uint32_t submodelFlags) {
    DxDrawState& state = context->draw;
    // Direct3D comparison codes: 3 is equal, 4 less or equal, 5 greater, 8 always. Passes after
    // the first normally use equal, so they touch only pixels whose depth the first pass laid
    // down.
    uint32_t func;
    if (renderFlags & 0x200)
        func = 5;
    else if (renderFlags & 0x100)
        func = 3;
    else if (context->noDepthBuffer)
        func = 8;
    else
        func = pass == 0 || (passFlags & 0x10) || (renderFlags & 0x2000) ? 4 : 3;
    SetState(context, &state.depthFunc, D3DRS_ZFUNC, func);
    bool write = !context->noDepthBuffer;
    // Submodel flag 0x4000 turns depth writes off unless 0x2000 is set as well and no render flag
    // in 0x3800000 is. Flags 0x6000 with render flags 0 keep writing; the same flags with 0x800000
    // do not.
    if (write && (submodelFlags & 0x4000) && (!(submodelFlags & 0x2000) || (renderFlags & 0x3800000)))
        write = false;
    if ((passFlags & 0x40) || (renderFlags & 0x2000))
        write = false;
    Dx9ShaderSetDepthWrite(context, write);
    Dx9ShaderSetDepthEnable(context, !((passFlags & 0x20) || (renderFlags & 0x1000)));
    uint32_t bias = 0;
    // The technique is stored as two halves, the upper one in technique[1]. It must already be set
    // for this draw, and a match here takes precedence over the bias flags below.
    const uint64_t token = uint64_t{state.technique[1]} << 32 | state.technique[0];
    if (token == DX9_EFFECT_TOKEN_3 || token == DX9_EFFECT_TOKEN_5)
        bias = DEPTH_BIAS_TOWARD;
    else if ((passFlags & 0x8000) || (renderFlags & 0x80))
        bias = DEPTH_BIAS_AWAY;
    SetState(context, &state.depthBias, D3DRS_DEPTHBIAS, bias);
}

void Dx9SetTransformConstants(DxContext* context, const Dx9BatchItem& item, uint32_t fileId) {
    DxDrawState& state = context->draw;
    const DdiCmdDraw& draw = *item.draw;
    // Must come first, since every matrix below is built from the camera state it loads.
    Camera(context, draw.matrixId);
    SetMatrix(context, ID_PROJECTION, state.projection);
    SetMatrix(context, DX_CONST_VIEW, state.view);
    SetMatrix(context, DX_CONST_VIEW_PROJ, state.viewProjection);
    SetId(context, DX_CONST_EYE_POS, state.eye);
    float world[16];
    std::memcpy(world, IDENTITY, sizeof(world));
    // Vertices already in the world take no model transform.
    const bool own = (item.output.flags & (DX9_OUTPUT_CPU_SKINNED | DX9_OUTPUT_WORLD_VERTICES)) ||
                     draw.modelId == DDI_INVALID_ID;
    if (own) {
        if (!(item.output.flags & DX9_OUTPUT_WORLD_VERTICES) &&
            (draw.header.type == DDI_CMD_DRAW_DYNASET_WORLD || draw.header.type == DDI_CMD_DRAW_GEOSET_WORLD)) {
            // World draws carry a 3 x 4 transform after their extra parameters, so its place
            // depends on extraCount. It is copied out, not read in place, because the tail may not
            // be aligned for floats.
            const uint8_t* tail = reinterpret_cast<const uint8_t*>(&draw) + sizeof(DdiCmdDraw) +
                                  DDI_DRAW_EXTRA_BYTES * draw.extraCount;
            float rows[12];
            std::memcpy(rows, tail, sizeof(rows));
            Widen(rows, world);
        }
    } else if (s_scene.getBonePalette) {
        const float* palette = nullptr;
        const uint32_t bones = s_scene.getBonePalette(draw.modelId, draw.submodel, &palette);
        ASSERTMSG(bones, "groupCount");
        // The first bone of the palette doubles as the model's world matrix. Later bones reach the
        // shader only through the palette itself, at three registers each.
        Widen(palette, world);
        const uint32_t word = RegWord(context, DX_CONST_BONES);
        if (word != UNUSED) {
            // The palette goes out whole, never through the shadow.
            context->device->SetVertexShaderConstantF(word & 0xFFFF, palette, 3 * bones);
        }
    }
    // Kept for Dx9SetPixelConstants, which builds the pixel shader's matrices from it and so must
    // run after this function.
    std::memcpy(state.world, world, sizeof(world));
    float worldView[16], worldViewProj[16];
    Multiply(world, state.view, worldView);
    Multiply(world, state.viewProjection, worldViewProj);
    SetMatrix(context, DX_CONST_WORLD, world);
    SetMatrix(context, DX_CONST_WORLD_VIEW, worldView);
    SetMatrix(context, DX_CONST_WORLD_VIEW_PROJ, worldViewProj);
    TextureTransforms(context, draw, fileId);
}

// The pixel-shader twin of Dx9SetVsConstants, with its own shadow. Here only register 0 clears the
// set flag.
void Dx9SetPsConstants(DxContext* context, uint32_t regWord, const float* values) {
    const uint32_t first = regWord & 0xFFFF, count = regWord >> 16;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t reg = first + i;
        const float* value = values + 4 * i;
        if (reg < SHADER_PS_SHADOW_REGS) {
            if (std::memcmp(context->psShadow[reg], value, 16) == 0)
                continue;
            std::memcpy(context->psShadow[reg], value, 16);
            if (reg == 0)
                context->psConstSet = false;
        }
        context->device->SetPixelShaderConstantF(reg, value, 1);
    }
}

// The map is a flat list of pairs, a constant id and then its register; a trailing unpaired entry
// is ignored. Camera, world matrix and ambient values come from the draw state, so the transform
// and light selection steps must have run for this item.
void Dx9SetPixelConstants(DxContext* context, const Dx9BatchItem& item, const TArray<uint32_t>* map) {
    if (!map)
        return;
    const DxDrawState& state = context->draw;
    const DdiCmdDraw& draw = *item.draw;
    for (uint32_t i = 0; i + 1 < map->Count(); i += 2) {
        const uint32_t id = (*map)[i];
        // The register count is the one the shader module gives for the id.
        const uint32_t word = Dx9ShaderConstRegisterCount(id) << 16 | ((*map)[i + 1] & 0xFFFF);
        float m[16];
        float v[4] = {};
        switch (id) {
            case DX_CONST_VIEW:
                Transpose(state.view, m);
                Dx9SetPsConstants(context, word, m);
                continue;
            case DX_CONST_VIEW_PROJ:
                Transpose(state.viewProjection, m);
                Dx9SetPsConstants(context, word, m);
                continue;
            case DX_CONST_WORLD:
                Transpose((item.output.flags & (DX9_OUTPUT_CPU_SKINNED | DX9_OUTPUT_WORLD_VERTICES)) ? IDENTITY
                                                                                                   : state.world,
                          m);
                Dx9SetPsConstants(context, word, m);
                continue;
            case PS_WORLD_VIEW_PROJ_BIASED: {
                float wvp[16];
                Multiply(state.world, state.viewProjection, wvp);
                // The depth row pulled forward by the smallest depth-bias step.
                for (int c = 0; c < 4; ++c)
                    wvp[c * 4 + 3] -= PS_DEPTH_PULL * wvp[c * 4 + 2];
                Transpose(wvp, m);
                Dx9SetPsConstants(context, word, m);
                continue;
            }
            case DX_CONST_EYE_POS:
                Dx9SetPsConstants(context, word, state.eye);
                continue;
            case DX_CONST_TEXGEN_VALUE: {
                const uint32_t c = draw.stateValue;
                const float color[4] = {static_cast<float>(c >> 16 & 0xFF) / 255.0f,
                                        static_cast<float>(c >> 8 & 0xFF) / 255.0f,
                                        static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
                Dx9SetPsConstants(context, word, color);
                continue;
            }
            case PS_TARGET_SIZE: {
                const D3DSURFACE_DESC& target = context->backBufferDesc;
                // One texel's size in texture coordinates: a 1280 x 720 surface gives 0.00078125
                // and about 0.00139. A zero dimension gives 0 instead of a division by zero.
                v[0] = target.width ? 1.0f / static_cast<float>(target.width) : 0.0f;
                v[1] = target.height ? 1.0f / static_cast<float>(target.height) : 0.0f;
                v[2] = state.cameraValues[0];
                v[3] = state.cameraValues[1];
                Dx9SetPsConstants(context, word, v);
                continue;
            }
            case DX_CONST_ANIM_TIME: {
                const float t = std::fmod(context->shaderTime, TIME_PERIOD);
                const float pi2 = 6.28318530718f;
                // The pixel shader gets the time and three sine waves with periods of 1, 3 and 10
                // time units, whereas Dx9SetTimeConstants gives the vertex shader the plain time
                // in all four components.
                const float time[4] = {t, std::sin(pi2 * t), std::sin(pi2 * t / 3.0f), std::sin(pi2 * t / 10.0f)};
                Dx9SetPsConstants(context, word, time);
                continue;
            }
            case PS_STENCIL: {
                ASSERTMSG(draw.itemFlags <= 255, "selected->item->stencilFlags <= 255");
                // The item's value is scaled to 0..1 and repeated in all components: 51 becomes
                // 0.2. The assertion keeps it within a byte.
                const float stencil = static_cast<float>(draw.itemFlags) / 255.0f;
                const float value[4] = {stencil, stencil, stencil, stencil};
                Dx9SetPsConstants(context, word, value);
                continue;
            }
            default:
                // Ids from DX_CONST_COUNT up are tokens themselves and are looked up directly. An
                // id that matches none of these ranges leaves its register as it was.
                if (id >= DX_CONST_HAZE && id < DX_CONST_HAZE + HAZE_VECTORS) {
                    Dx9SetPsConstants(context, word, context->haze[id - DX_CONST_HAZE]);
                } else if (id >= DX_CONST_COUNT) {
                    Dx9SetPsConstants(context, word, TokenValue(id, draw));
                } else if (id >= ID_AMBIENT_FIRST && id <= ID_SUN_COLOR) {
                    const float* s = state.ambient + 16;
                    const float sunDir[4] = {s[0], s[1], s[2], s[7]}, sunColor[4] = {s[3], s[4], s[5], s[6]};
                    Dx9SetPsConstants(context, word,
                                      id == DX_CONST_SUN_DIR ? sunDir
                                      : id == ID_SUN_COLOR   ? sunColor
                                                             : state.ambient + 4 * (id - ID_AMBIENT_FIRST));
                }
                continue;
        }
    }
}

void Dx9SetMultisample(DxContext* context, uint32_t renderFlags) {
    DxDrawState& state = context->draw;
    const uint32_t word = renderFlags | (context->mapSet == 0 ? MULTISAMPLE_UNMAPPED : 0);
    // XOR leaves the bits that differ from the last call, so the render state is set only when the
    // off bit flips. Going from 0 to 0x20000 turns multisampling off, and repeating 0x20000 sends
    // nothing.
    const uint32_t changed = word ^ state.multisampleWord;
    state.multisampleWord = word;
    if ((changed & MULTISAMPLE_OFF) && context->multiSampleType != D3DMULTISAMPLE_NONE)
        DX9_CHECK_RESULT(context->device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, (word & MULTISAMPLE_OFF) ? 0 : 1));
}

void Dx9SetHazeConstants(DxContext* context) {
    for (uint32_t i = 0; i < HAZE_VECTORS; ++i)
        SetId(context, DX_CONST_HAZE + i, context->haze[i]);
}

// Returns 0 for draws without a model. TextureTransforms uses the id to name the file in its error
// message.
uint32_t Dx9DrawFileId(const DdiCmdDraw& draw) {
    return draw.modelId != DDI_INVALID_ID && s_scene.getFileId ? s_scene.getFileId(draw.modelId) : 0;
}

uint32_t Dx9DrawTexTransformCount(const DdiCmdDraw& draw) {
    return draw.modelId != DDI_INVALID_ID && s_scene.getTexTransformCount
               ? s_scene.getTexTransformCount(draw.modelId, draw.submodel)
               : 0;
}

void Dx9SetTimeConstants(DxContext* context, const DdiCmdDraw& draw) {
    SetId4(context, DX_CONST_INSTANCE_FADE_ORIGIN, context->fade[0], context->fade[1], context->fade[2], 0.0f);
    for (const uint32_t id : {DX_CONST_ANIM_PARAMS, DX_CONST_INSTANCE_FADE}) {
        // SetId would skip an unused constant anyway; testing here also saves the token lookup.
        if (RegWord(context, id) != UNUSED)
            SetId(context, id, TokenValue(Dx9ShaderConstIdToToken(id), draw));
    }
    const float t = std::fmod(context->shaderTime, TIME_PERIOD);
    SetId4(context, DX_CONST_ANIM_TIME, t, t, t, t);
    SetId4(context, DX_CONST_WIND_BASE, context->globalVector[0], context->globalVector[1], context->globalVector[2],
           context->globalLength);
    SetId4(context, DX_CONST_WIND_GUST, context->globalScaled[0], context->globalScaled[1], context->globalScaled[2],
           context->globalStrength);
}

// Must run before light or wind commands are dispatched, because these handlers are what fills the
// slots the selection functions read.
void Dx9DrawLightStartup() {
    DdiSetCommandHandler(DDI_CMD_LIGHTS_RESET, &CmdLightsReset);
    DdiSetCommandHandler(DDI_CMD_LIGHT_0, &CmdLight0);
    DdiSetCommandHandler(DDI_CMD_LIGHT_2, &CmdLight2);
    DdiSetCommandHandler(DDI_CMD_LIGHT_3, &CmdLight3);
    DdiSetCommandHandler(DDI_CMD_EFFECT_WIND, &CmdWind);
}
