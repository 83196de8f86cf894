#pragma once
// The light accumulator: draws the frame's lights into the light
// accumulation target from the depth buffer and the normal-and-specular
// buffer the scene pass wrote: one full-screen pass for the sun, a box pass
// per light volume, a sphere pass per point light and a cone pass per spot
// light, fed through global shader constants. Main thread only.
//
// The post-processing chain drives it through GrLightBufferCreate with this
// map of its inputs: depth -> SetDepth, target -> SetTarget, normals ->
// SetNormalSpec, ambient occlusion -> SetSunShadow, light buffer ->
// SetCombinedShadow and SetCombinedShadowSource.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/Scene/GrLight.h"

class GrGeoSet;
class IGrRender2d;
class GrMaterial;
class GrTexture;
struct GrCamera;

// The materials of the passes, in the order the accumulator keeps them.
enum : uint32_t {
    GR_LIGHT_ACCUM_POINT = 0,
    GR_LIGHT_ACCUM_PORTAL,
    GR_LIGHT_ACCUM_SUN,
    GR_LIGHT_ACCUM_SPOT,
    GR_LIGHT_ACCUM_VOLUME,
    GR_LIGHT_ACCUM_COMBINED,
    GR_LIGHT_ACCUM_PICKUP,
    GR_LIGHT_ACCUM_MATERIALS,
};
// CreateMaterial's word: the material, with GR_LIGHT_ACCUM_RAWZ when the
// device's depth textures are RAWZ (capability 0x20) and the second program
// set decodes them.
constexpr uint32_t GR_LIGHT_ACCUM_MATERIAL_MASK = 0xFF;
constexpr uint32_t GR_LIGHT_ACCUM_RAWZ = 0x100;

// Where the accumulator's work goes: the device, the 2D renderer and the
// light frame, or a test's recorder.
class IGrLightAccumOutput {
public:
    virtual GrMaterial* CreateMaterial(uint32_t which, uint32_t count, GrTexture* const* textures, uint32_t flags) = 0;
    virtual void SetConstant(uint32_t token, const float value[4]) = 0;
    virtual void Begin(const char* task) = 0;
    virtual void SetMaterial(GrMaterial* material) = 0;
    virtual void SetState(uint32_t low, uint32_t high) = 0;
    virtual void SetTextures(uint32_t count, GrTexture* const* textures) = 0;
    virtual void DrawQuad(uint32_t texCoordSets) = 0;
    virtual void DrawGeo(GrGeoSet* geoset) = 0;
    virtual void End() = 0;
    virtual void SetRenderTarget(GrTexture* target, GrTexture* depth) = 0;
    virtual void SetViewport(float x0, float y0, float x1, float y1) = 0;
    virtual void ClearDepth() = 0;
    virtual void SetDepthBias(float bias) = 0;
    virtual void RenderCasters(GrCamera* shadowCamera, uint32_t flags) = 0;
    // A spot's static shadow texture (in the pickup material) drawn with
    // the full-screen triangle into the current target.
    virtual void DrawStaticShadow(GrMaterial* pickup, GrGeoSet* triangle, GrCamera* shadowCamera) = 0;
    virtual void BindTexture(GrTexture* texture, uint32_t stage) = 0;
    virtual void GetTargetSize(uint32_t size[2]) = 0;
    virtual int32_t GetMetric(uint32_t metric) = 0;
    virtual void SetupLights(GrCamera* camera) = 0;

protected:
    ~IGrLightAccumOutput() = default;
};

// The device, the 2D renderer and the driver's light sink; the frame takes
// the lights the visibility pass saw.
class CGrLightAccumDeviceOutput : public IGrLightAccumOutput {
public:
    CGrLightAccumDeviceOutput();
    virtual ~CGrLightAccumDeviceOutput();
    GrMaterial* CreateMaterial(uint32_t which, uint32_t count, GrTexture* const* textures, uint32_t flags) override;
    void SetConstant(uint32_t token, const float value[4]) override;
    void Begin(const char* task) override;
    void SetMaterial(GrMaterial* material) override;
    void SetState(uint32_t low, uint32_t high) override;
    void SetTextures(uint32_t count, GrTexture* const* textures) override;
    void DrawQuad(uint32_t texCoordSets) override;
    void DrawGeo(GrGeoSet* geoset) override;
    void End() override;
    void SetRenderTarget(GrTexture* target, GrTexture* depth) override;
    void SetViewport(float x0, float y0, float x1, float y1) override;
    void ClearDepth() override;
    void SetDepthBias(float bias) override;
    void RenderCasters(GrCamera* shadowCamera, uint32_t flags) override;
    void DrawStaticShadow(GrMaterial* pickup, GrGeoSet* triangle, GrCamera* shadowCamera) override;
    void BindTexture(GrTexture* texture, uint32_t stage) override;
    void GetTargetSize(uint32_t size[2]) override;
    int32_t GetMetric(uint32_t metric) override;
    void SetupLights(GrCamera* camera) override;

private:
    IGrRender2d* m_renderer;
};

class IGrLightAccum {
public:
    virtual uint32_t Release() = 0;
    virtual void AddRef() = 0;
    virtual uint32_t GetRefCount() = 0;
    virtual void SetDepth(GrTexture* texture) = 0;
    virtual void SetLargeShadowMaps(bool large) = 0;
    virtual void SetSunAmbient(GrTexture* texture) = 0;
    virtual void SetSpotShadowTarget(GrTexture* texture) = 0;
    virtual void SetNormalSpec(GrTexture* texture) = 0;
    virtual void SetSunShadow(GrTexture* texture, float s, float p, float q) = 0;
    virtual void SetSunOptions(bool selector1, bool selector2, bool combinedShadow) = 0;
    virtual void SetCombinedShadow(GrTexture* target, int32_t size, const float parameters[4]) = 0;
    virtual void SetCombinedShadowSource(GrTexture* texture) = 0;
    virtual void SetTarget(GrTexture* texture) = 0;
    virtual void SetLightParameters(float a, float b) = 0;
    virtual void Render(GrCamera* camera) = 0;

protected:
    virtual ~IGrLightAccum() = default;
};

// One reference for the caller; output null: the device.
IGrLightAccum* GrLightAccumCreate(IGrLightAccumOutput* output = nullptr);
IGrLightAccum* GrLightBufferCreate();

// The render effect (low word, high word) of each pass.
struct GrLightAccumState {
    uint32_t low, high;
    bool operator==(const GrLightAccumState&) const = default;
};
GrLightAccumState GrLightAccumSunState(bool selector1, bool selector2, bool combinedShadow, float s);
GrLightAccumState GrLightAccumVolumeState(bool inside, bool volumeFlag, float s);
GrLightAccumState GrLightAccumPointState(bool inside, bool positiveColour);
GrLightAccumState GrLightAccumSpotState(bool inside, bool alternative, bool shadowed);

// The margin a volume's box grows by: the largest edge over (third
// parameter - 2), rounded. False (no pass) unless the parameter is above 2:
// at 2 the division has no result and below it the margin turns negative.
bool GrLightAccumVolumeMargin(const GrVolumeLightData& volume, float* margin);

// The combined-shadow filter's constants: (-t, 0, t, FLT_MAX), then the nine
// samples (x + i t, y + j t) two per constant, row by row, the last padded
// with FLT_MAX.
void GrLightAccumCombinedSamples(float centreX, float centreY, int32_t size, float out[6][4]);

// A spot's shadow map in the lower left 512 texels of target (target and
// depth alike), drawn from shadowCamera over camera's scene with every
// caster (render flags 0x2280); the shadow-map matrix at texel scale 1
// goes to its own four constants. A spot without a cone or range draws
// nothing. Output null: the device.
void GrLightSpotRenderShadowMap(const GrSpotLight* light, GrCamera* camera, GrCamera* shadowCamera, GrTexture* target,
                                IGrLightAccumOutput* output);
