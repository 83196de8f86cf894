#include "Vara/Main/MainWorldShadow.h"

#include <cmath>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Shadow/Shadow.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Main/MainWorldHooks.h"

namespace {

GrTexture* ShTexture(void* handle) { return static_cast<GrTexture*>(static_cast<CGrHandle*>(handle)); }
void* ShHandle(GrTexture* texture) { return texture ? static_cast<CGrHandle*>(texture) : nullptr; }

struct ShShadowState {
    // The near shadow map (the module's target 20): a depth texture the
    // casters draw into and the ground reads with a comparison.
    GrTexture* nearMap = nullptr;
    unsigned nearSize[2] = {0, 0};
    // The far window while the module writes its pages.
    GrTexture* locked = nullptr;
    const void* nearBound = nullptr;
    // The solid textures whose red (the channel a shadow read takes) is
    // full: lit wherever they are read.
    TArray<const void*> litSolids;
    bool nearLit = false;  // the near stage holds one of them
    MainWorldShadowCounts frame = {};
};

ShShadowState& ShState() {
    static ShShadowState state;
    return state;
}

// ---- Textures ------------------------------------------------------------------------

void* ShFarCreate(unsigned size) {
    GrTexture* texture = GrTex2dCreate(GR_FORMAT_RG_3232F, {size, size}, 1, GR_TEXTURE_DISABLE_MIP_MAPPING, MemCategoryGetGr(), 0);
    return ShHandle(texture);
}

void* ShSolid(uint32_t colour) {
    void* handle = ShHandle(GrBuildColorTexture(colour, 0, MemCategoryGetGr(), 0));
    if (handle && (colour >> 16 & 0xFF) == 0xFF)
        ShState().litSolids.Add(handle);
    return handle;
}

// The near stage's texture: the ground cover reads it only while it is not
// known to be lit everywhere.
void ShSetNearBound(const void* texture) {
    ShShadowState& s = ShState();
    s.nearBound = texture;
    bool lit = false;
    for (const void* solid : s.litSolids)
        lit = lit || (texture && solid == texture);
    if (lit != s.nearLit) {
        s.nearLit = lit;
        MainWorldCoverSetShadowLit(lit);
    }
}

void* ShFarLock(void* texture, unsigned* pitch) {
    int32_t bytes = 0;
    void* bits = texture ? GrTextureLock(ShTexture(texture), &bytes, nullptr, nullptr) : nullptr;
    if (!bits || bytes <= 0)
        return nullptr;
    ShState().locked = ShTexture(texture);
    *pitch = static_cast<unsigned>(bytes);
    return bits;
}

void ShFarUnlock(void* texture, const uint32_t (*)[4], unsigned) {
    if (texture && ShState().locked == ShTexture(texture)) {
        GrTextureUnlock(ShTexture(texture), 0, 0);
        ShState().locked = nullptr;
    }
}

void ShBind(unsigned stage, void* texture) {
    if (stage == SHADOW_STAGE_NEAR)
        ShSetNearBound(texture);
    if (GrDeviceIsAvailable())
        GrDeviceSetTexture(texture ? ShTexture(texture) : nullptr, stage);
}

void ShBindTarget(unsigned stage, unsigned target) {
    ShShadowState& s = ShState();
    if (target != SHADOW_POST_TARGET_NEAR || !s.nearMap)
        return;
    ShSetNearBound(ShHandle(s.nearMap));
    if (GrDeviceIsAvailable())
        GrDeviceSetTexture(s.nearMap, stage);
}

void ShRelease(void* handle) {
    TArray<const void*>& lit = ShState().litSolids;
    for (unsigned i = 0; i < lit.Count(); ++i)
        if (lit[i] == handle) {
            lit[i] = lit[lit.Count() - 1];
            lit.SetCount(lit.Count() - 1);
            break;
        }
    if (ShState().nearBound == handle)
        ShSetNearBound(nullptr);
    if (handle)
        static_cast<CGrHandle*>(handle)->Release();
}

// ---- The device ----------------------------------------------------------------------

uint32_t ShZero() { return 0; }
bool ShNoPass() { return false; }

void ShSetMetric(unsigned index, uint32_t value) {
    if (GrDeviceIsAvailable())
        GrDeviceSetMetric(GrDeviceGetMode(), index, static_cast<int32_t>(value));
}

// The module's bias is in its device's own shadow-depth units; here the
// casters' depth is a share of the cascade's 20000-unit depth, and a bias
// of 0.0005 of it (10 units) keeps the ground under a caster's foot from
// shadowing itself where the two meet.
void ShSetBias(float bias) {
    if (GrDeviceIsAvailable())
        GrDeviceSetDepthBias(bias > 0 ? 0.0005f : 0.0f);
}

void ShCasterRegion(const float*, const float*, float) {}

// ---- Targets -------------------------------------------------------------------------

void ShTargetSize(unsigned target, unsigned* width, unsigned* height) {
    const ShShadowState& s = ShState();
    const bool near = target == SHADOW_POST_TARGET_NEAR && s.nearMap;
    *width = near ? s.nearSize[0] : 0;
    *height = near ? s.nearSize[1] : 0;
}

void ShReleaseNear(ShShadowState& s) {
    if (s.nearMap)
        s.nearMap->Release();
    s.nearMap = nullptr;
    s.nearSize[0] = s.nearSize[1] = 0;
}

// One near map of the size asked for (two cascades share it side by side);
// the lowest qualities' few texels draw none.
constexpr unsigned SHADOW_SMALLEST_NEAR = 16;

void ShSizeTargets(unsigned, unsigned, unsigned nearWidth, unsigned nearHeight) {
    ShShadowState& s = ShState();
    const bool none = nearWidth < SHADOW_SMALLEST_NEAR || nearHeight < SHADOW_SMALLEST_NEAR;
    if (none ? !s.nearMap : s.nearMap && s.nearSize[0] == nearWidth && s.nearSize[1] == nearHeight)
        return;
    ShReleaseNear(s);
    if (none || !GrDeviceIsAvailable())
        return;
    s.nearMap = GrTex2dCreateDepth(GR_FORMAT_SHADOWMAP, {nearWidth, nearHeight}, MemCategoryGetGr());
    if (s.nearMap) {
        s.nearSize[0] = nearWidth;
        s.nearSize[1] = nearHeight;
    }
}

void ShSizeSwitch(unsigned) {}

void ShPostBegin() {}

// Back to the device's own target over the whole of it: the world's frame
// binds its scene surface when it draws.
void ShPostEnd() {
    if (!GrDeviceIsAvailable())
        return;
    GrDeviceSetRenderTarget(nullptr, true);
    GrDeviceSetViewport(0, 0, 1, 1);
}

void ShSetTargets(unsigned colour, unsigned) {
    ShShadowState& s = ShState();
    if (colour != SHADOW_POST_TARGET_NEAR || !s.nearMap || !GrDeviceIsAvailable())
        return;
    s.frame = {s.nearSize[0], 0, 0};
    GrDeviceSetRenderTargetsDepth(1, &s.nearMap, s.nearMap);  // depth only
}

void ShClear(bool colour, uint32_t value, bool depth) {
    if (!GrDeviceIsAvailable())
        return;
    const uint32_t values[2] = {value, 0};
    const uint32_t flags = (colour ? GR_CLEAR_COLOR : 0) | (depth ? GR_CLEAR_DEPTH : 0);
    if (flags)
        GrDeviceClear(flags, values);
}

void ShSetViewport(const float rect[4]) {
    if (GrDeviceIsAvailable())
        GrDeviceSetViewport(rect[0], rect[1], rect[2], rect[3]);
}

// The casters seen from the sun: the props and the characters, drawn
// through the module's camera over the view-projection it made, an
// orthographic one (rows r = axis * scale, w offset): the view turns the
// world onto the sun's axes, its depth starting at the near plane, and the
// projection is the box of those rows, so that the camera's frustum and
// depth range are the graphics layer's own. The module's frame is the
// world scene's.
bool ShOrthoParts(const float vp[16], GrMatrix* view, float box[4], float* depth) {
    float scale[3];
    for (int r = 0; r < 3; ++r) {
        scale[r] = std::sqrt(vp[r * 4] * vp[r * 4] + vp[r * 4 + 1] * vp[r * 4 + 1] + vp[r * 4 + 2] * vp[r * 4 + 2]);
        if (!(scale[r] > 0) || !std::isfinite(scale[r]))
            return false;
    }
    float rows[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            rows[r][k] = vp[r * 4 + k] / scale[r];
        rows[r][3] = 0;
    }
    rows[2][3] = vp[11] / scale[2];
    GrMatrixSetRows(view, rows[0], rows[1], rows[2]);
    box[0] = (-vp[3] - 1) / scale[0];
    box[2] = (1 - vp[3]) / scale[0];
    box[1] = (-vp[7] - 1) / scale[1];
    box[3] = (1 - vp[7]) / scale[1];
    *depth = 1 / scale[2];
    return true;
}

void ShRenderCasters(void* camera, const float viewProjection[16], uint32_t flags) {
    if (!camera || !GrDeviceIsAvailable())
        return;
    ShShadowState& s = ShState();
    GrMatrix view;
    float box[4], depth;
    if (!ShOrthoParts(viewProjection, &view, box, &depth))
        return;
    GrCamera* render = static_cast<GrCamera*>(camera);
    GrTransPush(GR_TRANSFORM_VIEW);
    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrTransLoadMatrix(GR_TRANSFORM_VIEW, &view);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransOrtho(GR_TRANSFORM_PROJECTION, box, 0.0f, depth);
    ++s.frame.renders;
    s.frame.draws += MainWorldArtDrawShadowCasters(render, flags);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
}

// The shadow module's constants reach the device; the others go where
// they went before (nowhere when nothing took them).
void (*s_shadowNextConstant)(uint32_t token, const float value[4]) = nullptr;

bool ShIsShadowConstant(uint32_t token) {
    switch (token) {
    case SHADOW_CONST_FAR_ROW0:
    case SHADOW_CONST_FAR_ROW1:
    case SHADOW_CONST_FAR_ROW2:
    case SHADOW_CONST_FAR_FADE:
    case SHADOW_CONST_NEAR_ROW0:
    case SHADOW_CONST_NEAR_ROW1:
    case SHADOW_CONST_NEAR_ROW2:
    case SHADOW_CONST_NEAR_TEXEL:
    case SHADOW_CONST_NEAR_FILTER:
    case SHADOW_CONST_SECOND_ROW0:
    case SHADOW_CONST_SECOND_ROW1:
    case SHADOW_CONST_SECOND_ROW2: return true;
    default: return false;
    }
}

void ShSetConstant(uint32_t token, const float value[4]) {
    if (!ShIsShadowConstant(token)) {
        if (s_shadowNextConstant)
            s_shadowNextConstant(token, value);
        return;
    }
    if (GrDeviceIsAvailable())
        GrDeviceSetShaderConstant(token, value);
}

uint32_t ShDeviceCaps() {
    return GrDeviceIsAvailable() ? static_cast<uint32_t>(GrDeviceGetMetricValue(GR_METRIC_DEV_CAPS, false)) : 0;
}

}  // namespace

void MainWorldShadowFill(MapHooks* hooks) {
    hooks->shadowTextureCreate = ShFarCreate;
    hooks->shadowTextureSolid = ShSolid;
    hooks->shadowTextureLock = ShFarLock;
    hooks->shadowTextureUnlock = ShFarUnlock;
    hooks->shadowBindTexture = ShBind;
    hooks->shadowBindPostTarget = ShBindTarget;
    hooks->shadowRelease = ShRelease;
    hooks->shadowMapMode = ShZero;
    hooks->shadowPassFlag = ShNoPass;
    hooks->shadowDeviceMode = ShZero;
    hooks->shadowSetDeviceMetric = ShSetMetric;
    hooks->shadowSetBias = ShSetBias;
    hooks->shadowSetCasterRegion = ShCasterRegion;
    hooks->shadowPostTargetSize = ShTargetSize;
    hooks->shadowPostSizeTargets = ShSizeTargets;
    hooks->shadowPostSizeSwitch = ShSizeSwitch;
    hooks->shadowPostBegin = ShPostBegin;
    hooks->shadowPostEnd = ShPostEnd;
    hooks->shadowSetRenderTargets = ShSetTargets;
    hooks->shadowClear = ShClear;
    hooks->shadowSetViewport = ShSetViewport;
    hooks->shadowRenderCamera = ShRenderCasters;
    if (hooks->setShaderConstant != ShSetConstant) {
        s_shadowNextConstant = hooks->setShaderConstant;
        hooks->setShaderConstant = ShSetConstant;
    }
    if (!hooks->deviceCaps)
        hooks->deviceCaps = ShDeviceCaps;
}

void MainWorldShadowRelease() {
    ShShadowState& s = ShState();
    ShReleaseNear(s);
    ShSetNearBound(nullptr);
    s.frame = {};
}

MainWorldShadowCounts MainWorldShadowLastFrame() { return ShState().frame; }

const void* MainWorldShadowNearBound() { return ShState().nearBound; }
