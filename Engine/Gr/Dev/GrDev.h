#pragma once
// The graphics device front end: the one door through which game and engine
// code draw. It keeps the one active device, turns every call into command
// records for the driver interface (Dx9Ddi.h), holds what a recorded command
// names until the driver has consumed it, keeps the frame and sub-frame
// protocol and the pending-change mask that makes the driver re-apply
// settings, and runs the end of frame.
//
// Every operation acts on the active device (asserting "s_activeDevice")
// and runs on the thread that created it. Settings and capabilities are
// numbered metrics per device mode.

#include <cstdint>

class CGrDevice;
class GrTexture;
struct GrCamera;
struct GrModel;

// Device modes.
enum GrMode : uint32_t {
    GR_MODE_FULLSCREEN = 0,
    GR_MODE_HIDDEN = 1,  // off-screen frames for capture
    GR_MODE_WINDOWED = 2,
    GR_MODES = 3,  // also "no mode chosen yet"
};

// Metrics (values per mode, each defined once written in that mode).
enum GrMetric : uint32_t {
    GR_METRIC_ANIMATION_QUALITY = 0,
    GR_METRIC_BUFFER_PREALLOC = 1,
    GR_METRIC_COLOR_BITS = 2,
    GR_METRIC_3 = 3,
    GR_METRIC_STAFF = 4,
    GR_METRIC_LOCKABLE_BACKBUFFER = 5,
    GR_METRIC_GAMMA = 6,  // gamma x 0xFFFF
    GR_METRIC_MULTISAMPLE = 7,
    GR_METRIC_OCCLUSION_QUERIES = 8,
    GR_METRIC_OCCLUSION_CPU = 9,
    GR_METRIC_WINDOW_X = 10,
    GR_METRIC_WINDOW_Y = 11,
    GR_METRIC_REFRESH_RATE = 12,
    GR_METRIC_SHADER_QUALITY = 13,
    GR_METRIC_SHADOW_QUALITY = 14,
    GR_METRIC_WIDTH = 15,
    GR_METRIC_HEIGHT = 16,
    GR_METRIC_STEREO = 17,
    GR_METRIC_18 = 18,
    GR_METRIC_BEST_FILTERING = 19,
    GR_METRIC_TEXTURE_LOAD_LIMIT = 20,
    GR_METRIC_TEXTURE_DETAIL = 21,
    GR_METRIC_NO_TEXTURE_STREAMING = 22,
    GR_METRIC_23 = 23,
    GR_METRIC_VSYNC = 24,
    GR_METRIC_BORDERLESS = 25,
    GR_METRIC_DEVICE_ID = 26,
    GR_METRIC_VENDOR_ID = 27,
    GR_METRIC_DEV_CAPS = 28,
    GR_METRIC_DRIVER_VERSION_HIGH = 29,
    GR_METRIC_DRIVER_VERSION_LOW = 30,
    GR_METRIC_31 = 31,
    GR_METRIC_BENCH_B_MS = 32,
    GR_METRIC_BENCH_A_MS = 33,
    GR_METRIC_TEXTURE_MAX_CX = 34,
    GR_METRIC_TEXTURE_MAX_CY = 35,
    // Bytes, unsigned: 4 GiB less one reads as 0xFFFFFFFF, never as -1
    // (GrDeviceGetMetricU32).
    GR_METRIC_VIDEO_MEMORY = 36,
    GR_METRICS = 37,
};

enum GrAccess : uint32_t {
    GR_ACCESS_PREPARE = 0,
    GR_ACCESS_RENDER = 1,
    GR_ACCESS_DESTROYED = 2,
};

// The error word of GrDeviceCreate.
enum GrDeviceError : uint32_t {
    GR_DEVICE_ERROR_CAPS = 0,      // no shader model 3: the user is told
    GR_DEVICE_ERROR_OPEN = 1,      // the driver did not open
    GR_DEVICE_ERROR_SETTINGS = 2,  // the settings did not apply, or no capabilities
};

constexpr uint32_t GR_MAX_CLIP_PLANES = 1;
constexpr uint32_t GR_TEXTURE_STAGES = 8;
constexpr uint32_t GR_VERTEX_TEXTURE_SLOTS = 2;
constexpr uint32_t GR_DEBUGS = 11;

// Clear flags.
constexpr uint32_t GR_CLEAR_COLOR = 0x1;
constexpr uint32_t GR_CLEAR_DEPTH = 0x2;
constexpr uint32_t GR_CLEAR_STENCIL = 0x4;

// Pending-change bits the front end sets for its own causes.
constexpr uint32_t GR_PENDING_CLIP_PLANES = 0x2;
constexpr uint32_t GR_PENDING_TITLE = 0x10000;
constexpr uint32_t GR_PENDING_VIEWPORT = 0x40000;

// Device capability bits the front end checks (metric 28).
constexpr uint32_t GR_DEVCAP_PS30_REQUIRED = 0x10000;
constexpr uint32_t GR_DEVCAP_VS30_REQUIRED = 0x1000000;

// ---- Life cycle and frame ----

// Creates and opens the active device (asserts "!s_activeDevice"). kind 0
// is the default back end (2); windowMode 3 is windowed. flags are the
// driver's open flags. On failure null, with the error word set.
CGrDevice* GrDeviceCreate(uint32_t kind, uint32_t adapter, uint32_t windowMode, uint32_t* error, uint32_t flags,
                          const uint32_t clientSize[2]);
// Drops the caller's reference; the last destroys the device.
void GrDeviceRelease(CGrDevice* device);
bool GrDeviceIsAvailable();
uint32_t GrDeviceGetAccess();
void GrDeviceSetAccess(uint32_t access);
void GrDeviceEndFrame();
// Closes the sub-frame (opening one first), waits for the driver and
// releases what recorded commands held.
void GrDeviceFlush();
// The driver's instancing switch: on, draws of one geoset with one state
// merge into instanced draws where the adapter can instance.
void GrDeviceSetInstancing(bool on);
// Whether the switch is on and the adapter instances: a model's instances
// then draw as one draw.
bool GrDeviceInstances();
bool GrDeviceApplySettings();
uint32_t GrDeviceReset();
uint32_t GrDeviceMinimize();
// The device window's id.
uint32_t GrDeviceGetWindow();
void GrDeviceFlashWindow();
// Brings the device window to the front (restored when minimised).
void GrDeviceRaiseWindow();
void GrDeviceSetTitle(const char16_t* title);
using GrDeviceTimerCallback = void (*)();
void GrDeviceSetTimerCallback(GrDeviceTimerCallback callback);
uint32_t GrDeviceGetResetCount();
float GrDeviceGetStereoFactor();
// The centre display's rectangle (left, top, right, bottom), all 0 when none.
void GrDeviceGetWindowRect(int32_t rect[4]);
const char16_t* GrDeviceGetDescription();
int32_t GrDeviceGetKind();
uint32_t GrDeviceGetDebugMode();
uint32_t GrDeviceGetRenderPass();
// Input-method commands 0 to 6 (asserts "!s_activeDevice->InSubFrame()").
uint32_t GrDeviceImeCommand(uint32_t command, uintptr_t pointer, uint32_t value);
// Leaves full screen so that desktop windows can be seen over the game.
void GrDeviceYieldToDesktop();

// ---- State ----

void GrDeviceSetTexture(GrTexture* texture, uint32_t stage);
void GrDeviceSetVertexTexture(GrTexture* texture, uint32_t slot);
void GrDeviceClear(uint32_t flags, const uint32_t* value);
void GrDeviceSetRenderTarget(GrTexture* texture, bool useDepthBuffer);
void GrDeviceSetRenderTargets(uint32_t count, GrTexture* const* textures);
void GrDeviceSetRenderTargetsDepth(uint32_t count, GrTexture* const* textures, GrTexture* depth);
// Fractions of the target, measured from its bottom edge.
void GrDeviceSetViewport(float x0, float y0, float x1, float y1);
void GrDeviceSetClipPlanes(uint32_t count, const float (*planes)[4]);
// All four -1 turn scissoring off.
void GrDeviceSetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void GrDeviceSetDepthBias(float value);
void GrDeviceSetShaderConstant(uint32_t token, const float value[4]);
void GrDeviceClearMappingParams();
void GrDeviceSetMappingParams(const float a[4], const float b[4], const float c[4], const float p[2],
                              const float q[2], float r);
void GrDeviceSetDriverTriple(uint32_t a, uint32_t b, uint32_t c);
// The origin of the instances' distance fade: the three floats' bits as the
// driver triple.
void GrDeviceCommandCameraPosition(const float position[3]);
void GrDeviceSetGlobalVector(const float vector[3], float scale);
void GrDeviceUseMaterial(uint32_t materialId);
// A material's program (its shader, an id of DDI_ID_MATERIAL) handed to the
// device when a render model applies the material to a submodel: the
// material command above. Nothing without an active device.
void GrDeviceUseProgram(uint32_t programId);
// Null is the back buffer; a depth texture copied to null goes into the
// device's own depth buffer (of the same size, 24-bit depth with stencil).
void GrDeviceCopySurface(GrTexture* source, GrTexture* dest);
void GrDeviceCopyDepth(GrTexture* restore, GrTexture* depth, GrTexture* dest, const float range[2]);
// The frame (or the first render target) in an uncompressed format.
void GrDeviceReadPixels(uint32_t format, const uint32_t size[2], void* bits);
void GrDeviceGetDriverVersion(uint32_t* vendorId, uint64_t* version);
// The shader cache: a load makes the shaders of the image's keys and
// returns how many keys it held, 0xFFFFFFFF when the device refused the
// image (damaged, over its bounds, made for another device or generator:
// the reason is logged); a save appends the device's image to the byte
// array (a TArray<uint8_t>).
uint32_t GrDeviceShaderCacheLoad(const void* data, uint32_t size);
void GrDeviceShaderCacheSave(void* pointer);
// A new mode also switches the performance graph overlay at once: on for
// mode 1, off for every other.
void GrDeviceSetDebugMode(uint32_t mode);
void GrDeviceResetFrameFlags();
uint32_t GrDeviceGetFrameFlags();
// The render target's size, or metrics 15 and 16 of the current mode.
void GrDeviceGetTargetSize(uint32_t size[2]);
// width / height; 1.0 when either is 0.
float GrDeviceGetAspect();
using GrDeviceRenderCallback = void (*)();
void GrDeviceSetRenderCallback(GrDeviceRenderCallback callback);
void GrDeviceSetFeatureFlags(uint32_t flags);
uint32_t GrDeviceGetFeatureFlags();

// ---- Rendering entry points (the render path does the work) ----

uint32_t GrDeviceRenderCamera(GrCamera* camera, uint32_t flags);
uint32_t GrDeviceRenderCameraModels(GrCamera* camera, uint32_t count, GrModel* const* models, uint32_t flags);
// With the pass's four textures: the scene texture for stage 3, the screen
// copy's source (null: the back buffer) and target, and one the render path
// does not read.
uint32_t GrDeviceRenderCameraEx(GrCamera* camera, GrTexture* scene, GrTexture* copySource, GrTexture* copyTarget,
                                GrTexture* extra, uint32_t flags);
void GrDeviceRenderCameraNoLights(GrCamera* camera, uint32_t flags);
// The items outside the opaque sort groups (decals, blended, distortions)
// the renders have drawn since the start: read around a render, whether
// it drew any.
uint64_t GrDeviceNonOpaqueDrawn();
void GrDeviceRenderModelList(uint32_t count, GrModel* const* models, GrCamera* camera, uint32_t flags);
void GrDeviceRenderVisContexts(uint32_t count, void* const* contexts);
void GrDeviceRenderVisContext(void* context);

// ---- Modes and metrics ----

// True with *out set when the metric is defined in the current mode; with
// refresh and no frame open the pending changes are applied first.
bool GrDeviceGetMetric(uint32_t metric, int32_t* out, bool refresh);
bool GrDeviceGetModeMetric(uint32_t mode, uint32_t metric, int32_t* out, bool refresh);
// 0 when undefined.
int32_t GrDeviceGetMetricValue(uint32_t metric, bool refresh);
int32_t GrDeviceGetModeMetricValue(uint32_t mode, uint32_t metric, bool refresh);
// The metric's 32 bits unsigned (video memory), 0 when undefined.
uint32_t GrDeviceGetMetricU32(uint32_t metric, bool refresh);
uint32_t GrDeviceGetMode();
// Asserts the ranges and that the texture-size metrics are not written.
void GrDeviceSetMetric(uint32_t mode, uint32_t metric, int32_t value);
void GrDeviceSetMetricAllModes(uint32_t metric, int32_t value);
// A new mode marks every setting pending.
void GrDeviceSetMode(uint32_t mode);

// Adapter queries: true when the driver answers.
bool GrDeviceEnumDisplayMode(uint32_t adapter, uint32_t index, uint32_t* width, uint32_t* height,
                             uint32_t* colorBits, uint32_t* refreshRate);
bool GrDeviceGetAdapterInfo(uint32_t adapter, uint32_t capacity, char16_t* text, uint32_t* flags, uint32_t* value);
// A driver with known problems: its vendor, current and recommended
// versions; false and three nulls otherwise.
bool GrDeviceCheckDriver(const char** vendorText, const char** currentDriverText,
                         const char** recommendedDriverText);
// The start-up benchmark: samples timed passes of a noise material over a
// 1024 x 1024 target; the medians of two of them (ms, 1000 both when the
// first pass is too slow) go to out (A, B) when given and to metrics 33 (A)
// and 32 (B) of every mode.
void GrDeviceBenchmark(uint32_t samples, float out[2]);

// ---- Performance graph of the frame time ----

// A graph of the frame time: the raw and the smoothed milliseconds.
class IGrFrameGraph {
public:
    virtual void AddSample(float rawMs, float smoothMs) = 0;
    virtual void Release() = 0;

protected:
    ~IGrFrameGraph() = default;
};
// Creates the "Frame Time (ms)" graph (through the graph module's hook)
// and keeps it in the device.
IGrFrameGraph* GrDeviceCreateFrameTimeGraph();

// The smoothing of the frame time: a sample of seconds below 0.25 moves the
// running average by 1/8 and the carry keeps what was not shown; a longer
// frame is shown as it is and clears the carry. Returns seconds to show.
struct GrFrameSmoothing {
    float average;  // starts 0.03
    float carry;    // starts 0
};
float GrDeviceSmoothFrameTime(GrFrameSmoothing* state, float seconds);
