#pragma once
// The post-processing manager: which screen-space effects run, in which
// order, on which surfaces and with which parameters. Three masks over the
// same feature bits (supported by the device, enabled by the game, active
// this frame), the map environment's faded parameters, the anti-aliasing
// mode, the quality and the render scale. The scene renderer begins a
// scene, renders the deferred-lighting stages, and ends the scene, which
// runs the chain of image passes. Free functions over module-level state;
// the thread that renders only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class GrTexture;
struct GrModel;
class IGrLightAccum;
struct GrCamera;

// Feature bits.
enum : uint32_t {
    POST_FEATURE_BLOOM = 0x1,
    POST_FEATURE_OVERLAY = 0x2,
    POST_FEATURE_DEPTH_BLUR = 0x4,
    POST_FEATURE_DEPTH_OF_FIELD = 0x8,
    POST_FEATURE_DEPTH = 0x10,
    POST_FEATURE_FADE = 0x20,
    POST_FEATURE_OPTION_40 = 0x40,
    POST_FEATURE_LIGHT_ADAPTATION = 0x80,
    POST_FEATURE_DEFERRED = 0x100,
    POST_FEATURE_LIGHT_RAYS = 0x200,
    POST_FEATURE_GRAPHICS_FLAG_6 = 0x400,
    POST_FEATURE_SELECTION = 0x800,
    POST_FEATURE_SHADOW_MAPS = 0x1000,
    POST_FEATURE_SHADOW_FILTER = 0x2000,
    POST_FEATURE_SHADOW_OPTION = 0x4000,
    POST_FEATURE_SSAO = 0x8000,
    POST_FEATURE_COLOR_ADJUST = 0x10000,
    POST_FEATURE_ALL = 0x1FFFF,
};

enum PostAntiAliasing : uint32_t {
    POST_AA_NONE = 0,
    POST_AA_FXAA = 1,
    POST_AA_SMAA_LOW = 2,
    POST_AA_SMAA_HIGH = 3,
};

// Render-scene stages.
enum : uint32_t {
    POST_STAGE_LIGHTING = 0x1,
    POST_STAGE_SURFACE = 0x2,
    POST_STAGE_OBJECT_IDS = 0x4,
};

// What the device capabilities give: the supported and default enabled
// masks and the surfaces to create. devCaps is metric 28, videoMemory
// metric 36 (bytes, unsigned).
struct PostProcCaps {
    uint32_t supported;
    uint32_t enabled;
    uint32_t surfaceMask;
};
PostProcCaps PostProcCalcCaps(uint32_t devCaps, uint32_t videoMemory);

// The active mask of a frame, from the enabled bits, the suppressed ones,
// the quality, the parameters that switch bloom, colour adjustment, fade
// and light rays on, and whether device metric 7 (multisampling) is 0.
struct PostProcActiveInputs {
    uint32_t enabled;
    uint32_t suppressed;
    uint32_t quality;
    float bloomColour[3];
    float saturation;
    float contrast;
    float fade;
    float lightRaySource[2];
    float lightRayMargin;
    bool noMultisample;
};
uint32_t PostProcCalcActive(const PostProcActiveInputs& in);

// One step of the critically damped spring that fades a parameter towards
// its target over smoothTime seconds. A smoothing time of 0 (or below)
// jumps to the target and stops.
void PostProcSmooth(float* current, float target, float* velocity, float smoothTime, float dt);

// ---- Life cycle and features --------------------------------------------------

void PostProcReadCaps();
bool PostProcCapsRead();
// compute: load the GPU compute module (absent on this platform).
void PostProcInit(bool compute);
void PostProcShutdown();
bool PostProcIsInitialized();
// The lighting object's maker (null: GrLightBufferCreate). Tests give a
// recorder.
using PostProcLightingFactory = IGrLightAccum* (*)();
void PostProcSetLightingFactory(PostProcLightingFactory factory);
IGrLightAccum* PostProcGetLighting();

void PostProcSetFlags(uint32_t bits);
void PostProcClearFlags(uint32_t bits);
void PostProcSuppress(uint32_t bits, bool on);
uint32_t PostProcGetSuppressed();
bool PostProcIsEnabled(uint32_t bits);
uint32_t PostProcGetSupported();
uint32_t PostProcGetEnabled();
// Recomputes the active mask when dirty.
uint32_t PostProcGetActive();
void PostProcSetQuality(uint32_t quality, bool apply);
uint32_t PostProcGetQuality();
void PostProcSetAntiAliasing(uint32_t mode);
uint32_t PostProcGetAntiAliasing();
// sampling 0, 1 or 2: scale 0.7, 1.0 or 1.5 within 800 and 2880 pixels.
void PostProcSetRenderScale(uint32_t sampling);
uint32_t PostProcGetSampling();

// ---- Frame -------------------------------------------------------------------------

bool PostProcBeginScene(uint32_t surface);
// The result of the last scene render; -1 when the surface stage was not
// asked for.
int32_t PostProcRenderScene(GrCamera* camera, GrCamera* reflectionCamera, uint32_t stages);
void PostProcEndScene(bool full);
void PostProcCopyTo(uint32_t surface);
void PostProcPresent();
void PostProcSetSceneSurface(uint32_t surface);
uint32_t PostProcGetSceneSurface();
// For other renderers, only while colour adjustment is enabled and active
// (false otherwise): the contrast-like value, and the two colour levels as
// bytes (red, green, blue from the values x 255; alpha 255 for the first
// and the saturation-like value x 255 for the second).
bool PostProcGetColorContrast(float* contrast);
bool PostProcGetColorLevels(uint8_t first[4], uint8_t second[4]);
bool PostProcIsSsaoActive();
void PostProcResetLightingSsao();
void PostProcClearScene(bool colour, uint32_t value);

// The shadow renders. Each binds its shadow map, looks along the light
// direction d at the bounding sphere of the models from radius / scale
// (at least 0.1) away, draws the models depth-only and returns the light
// matrix (row-vector: clip = (p, 1) x M). Nothing for no models.
struct PostProcShadowView {
    Coord3f eye;
    Coord3f up;
    float radius;
};
// The view of a shadow render for a sphere: up (0, 1, 0) unless d is
// nearly vertical (|d.y| >= 0.95: (0, 0, -1)), orthogonalised against d.
PostProcShadowView PostProcCalcShadowView(const Coord3f& d, const Coord3f& centre, float radius, float scale);
// The light matrix of a shadow render of that sphere.
void PostProcCalcLightMatrix(const Coord3f& d, const Coord3f& centre, float radius, float scale,
                             float lightMatrix[16]);
// Surface 20, cleared, the whole viewport; four shader constants for the
// receivers (the first two light rows mapped to texture space, the third,
// and (0, -1, 1/size, 1/size)).
bool PostProcRenderShadows(const Coord3f& d, uint32_t count, float scale, GrModel* const* models,
                           float lightMatrix[16]);
// Surface 22 at scale 1 into a rectangle of it (x0, y0, x1, y1 in 0-1); each
// model gets the four constants that map it into that rectangle.
bool PostProcBacklightShadows(const Coord3f& d, uint32_t count, const float rect[4], bool clear,
                              GrModel* const* models, float lightMatrix[16]);
// The light rows as the constants carry them (tokens of these names).
constexpr uint32_t PostProcShadowToken(uint32_t row) { return 0x53484D30u + row; }  // 'SHM0' + row

// ---- Parameters ----------------------------------------------------------------------

void PostProcSetBloom(const float colour[4], const float threshold[4], float blurWidth, bool combineWithBloom,
                      bool intensityDownsample);
// The target setters fade over smoothTime seconds.
void PostProcSetBloomTarget(float value, float smoothTime);
void PostProcSetFade(const float vector[2], float neutral, float second);
void PostProcSetFadeTarget(float value, float smoothTime);
// Colours as 0x00RRGGBB; stored as byte / 255.
void PostProcSetColorTarget(uint32_t colourA, uint32_t colourB, float saturation, float third, float contrast,
                            float smoothTime);
void PostProcSetColorNeutral(uint32_t colourA, uint32_t colourB, float saturation, float third, float contrast);
// The colour group back to its neutral values over smoothTime seconds (0:
// at once). Once there it leaves the faded groups: its outputs follow the
// neutral values again, as before any target was set.
void PostProcSetColorTargetNeutral(float smoothTime);
// The screen tint, a target of the colour group: both levels from the
// colours (0xAARRGGBB; the alpha is not used), the saturation-like, third
// and contrast-like values. Start fades the group to the tint, Stop back to
// neutral, each over the seconds given (0: at once). The tint shows in
// proportion to the environment weight, like every faded group.
void PostProcTintSet(uint32_t colourA, uint32_t colourB, float saturation, float third, float contrast);
void PostProcTintStart(float seconds);
void PostProcTintStop(float seconds);
// Whether the colour group is faded towards a target or on its way back.
bool PostProcColorIsFaded();
// The effect overrides, laid over the faded outputs above (bloom colour,
// fade value, colour group) while they are on: Begin fades them in over the
// seconds given, End out (0: at once); once out, the values given are
// forgotten. Each setter gives its value for the following frames.
void PostProcSetOverrideA(float value);  // all four bloom components
void PostProcSetOverrideB(float value);  // the fade value
// Both colour levels (0-1 per channel), the saturation-like, third and
// contrast-like values.
void PostProcSetOverrideTint(const float colour1[3], const float colour2[3], float saturation, float third,
                             float contrast);
void PostProcOverrideBegin(float seconds);
void PostProcOverrideEnd(float seconds);
// The weight the overrides show with (0-1).
float PostProcGetOverrideWeight();
void PostProcSetLightBufferParam(const float value[4]);
void PostProcGetLightBufferParam(float value[4]);
// One reference held while set.
void PostProcSetOverlay(GrTexture* texture);
void PostProcSetDepthScale(float scale);
void PostProcSetDepthBlur(float first, float second);
void PostProcSetDepthOfField(uint32_t blurCount, float first, float second);
void PostProcSetLightAdaptation(const float values[8]);
void PostProcSetLightAdaptationWeights(float a, float b);
void PostProcSetLightRaySource(float x, float y);
void PostProcSetSelectionColors(uint32_t pair, const float a[4], const float b[4]);
void PostProcGetSelectionColors(uint32_t pair, float a[4], float b[4]);
// SSAO parameters 0-3, each clamped to its range.
void PostProcSetSsaoParam(uint32_t index, float value);
float PostProcGetSsaoParam(uint32_t index);

void PostProcFadeIn(float time);
void PostProcFadeOut(float time);
float PostProcGetEnvironmentWeight();
void PostProcUpdateParams(float dt);
void PostProcResetParams();
// The faded outputs the passes read.
void PostProcGetBloomColour(float out[4]);
float PostProcGetFadeValue();
float PostProcGetContrast();
float PostProcGetSaturation();
