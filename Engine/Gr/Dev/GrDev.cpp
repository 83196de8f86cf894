// The device object: construction with the graphics modules it starts,
// creation and opening of the driver, destruction, and the small getters.

#include "Engine/Gr/Dev/GrDev.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrDebug.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9DdiCmd.h"
#include "Engine/Gr/GrTex.h"
#include "Services/Random/RandomGenerators.h"

// The one active device. It is still null while the constructor runs, is set before the driver is
// opened, and stays set in the destructor until the driver has been closed.
CGrDevice* s_activeDevice = nullptr;

namespace {

// Kept outside the device so that GR_ACCESS_DESTROYED can still be read after the object is gone.
uint32_t s_access = GR_ACCESS_PREPARE;
char16_t s_description[128] = {};
// The constructor already calls the startup hooks, so a table installed after GrDeviceCreate
// misses them.
GrSceneHooks s_sceneHooks = {};
GrRenderHooks s_renderHooks = {};

// Shader constants every frame's shaders read, set once the device is up.
struct GlobalConstant {
    uint32_t token;
    float value[4];
};
// An entry with {} sets all four components to zero.
constexpr GlobalConstant GLOBAL_CONSTANTS[] = {
    {0xBE40D849, {0.0f, 0.5f, 1.0f, 0.0f}}, {0xCF2BCCA0, {}}, {0x8D43A284, {}}, {0xC04DF0F8, {1.0f, 0.0f, 0.0f, 0.0f}},
    {0x3482C79B, {}}, {0x3D55A0CC, {}}, {0x462879FD, {}}, {0x368BB955, {}}, {0x60DCCD5E, {}},
};

void Discard(CGrDevice* device) {
    // The device has no reference yet: one taken and dropped destroys it.
    device->AddRef();
    device->Release();
    s_activeDevice = nullptr;
}

// True only when the capabilities are known and lack either required bit: 0x10000 alone, without
// 0x1000000, counts as missing. With the metric undefined it returns false, so GrDeviceCreate
// tests for that case separately.
bool MissesShaderModel3() {
    constexpr uint32_t REQUIRED = GR_DEVCAP_PS30_REQUIRED | GR_DEVCAP_VS30_REQUIRED;
    int32_t caps = 0;
    return IGrDeviceTryGetMetric(GR_METRIC_DEV_CAPS, &caps) && (static_cast<uint32_t>(caps) & REQUIRED) != REQUIRED;
}

// Takes the pointer by reference so that the caller's slot is cleared along with the release.
void ReleaseTexture(GrTexture*& texture) {
    if (texture)
        texture->Release();
    texture = nullptr;
}

}  // namespace

// Replaces the whole table; a hook left null in the new one does not keep its earlier value.
void GrDeviceSetSceneHooks(const GrSceneHooks& hooks) { s_sceneHooks = hooks; }
const GrSceneHooks& GrDeviceGetSceneHooks() { return s_sceneHooks; }
void GrDeviceSetRenderHooks(const GrRenderHooks& hooks) { s_renderHooks = hooks; }
const GrRenderHooks& GrDeviceGetRenderHooks() { return s_renderHooks; }

// For callers that need a device. Functions that may run without one test s_activeDevice
// themselves.
CGrDevice* IGrDeviceGet() {
    ASSERTMSG(s_activeDevice, "s_activeDevice");
    return s_activeDevice;
}

// ---- Construction and destruction -------------------------------------------------

CGrDevice::CGrDevice() : GrIdObject(DDI_ID_DEVICE) {
    constexpr uint32_t DEFAULTS[][2] = {{GR_METRIC_ANIMATION_QUALITY, 2},
                                        {GR_METRIC_OCCLUSION_QUERIES, 1},
                                        {GR_METRIC_OCCLUSION_CPU, 1},
                                        {GR_METRIC_SHADER_QUALITY, 3}};
    // Each mode has its own values, so the defaults are written to all of them and a later mode
    // change still finds them defined.
    for (uint32_t mode = 0; mode < GR_MODES; ++mode) {
        for (const auto& entry : DEFAULTS) {
            m_metrics[mode][entry[0]].store(static_cast<int32_t>(entry[1]), std::memory_order_relaxed);
            // One bit per metric marks it as defined; the four defaults give 0x2301. The shift is
            // 64 bits wide because metric numbers go up to 36.
            m_defined[mode].fetch_or(uint64_t{1} << entry[0], std::memory_order_relaxed);
        }
    }
    // The modules the device needs, in this order: transform stacks, render
    // models (deferred from now on), the cloud job group, then the calling
    // thread's random generator.
    GR_HOOK(s_sceneHooks, transStartup);
    GR_HOOK(s_sceneHooks, modelStartup);
    GR_HOOK(s_sceneHooks, cloudStartup);
    ThreadRandomSeed(0);
    ThreadRandomSeed(0);
}

// Tears down in stages: what the device holds is released while the driver is still open, then the
// driver is flushed and closed, and the modules that remain are shut down after that.
CGrDevice::~CGrDevice() {
    for (GrDebugLayer* layer : m_debugLayers)
        GrDebugLayerRelease(layer);
    GR_HOOK(s_sceneHooks, cloudStop);
    GR_HOOK(s_sceneHooks, modelShutdown);
    GR_HOOK(s_renderHooks, occlusionUnloadTome);
    GR_HOOK(s_sceneHooks, buildReleaseCache);
    GR_HOOK(s_renderHooks, fontFrame);
    // Pairs with umbraAddRef in GrDeviceCreate. That call comes before the device is made, so a
    // creation that fails and is discarded balances too.
    GR_HOOK(s_renderHooks, umbraRelease);

    ReleaseTexture(m_whiteTexture);
    ReleaseTexture(m_luminanceTexture);
    if (m_title)
        MEM_FREE(m_title);
    m_title = nullptr;
    if (m_frameGraph)
        m_frameGraph->Release();
    m_frameGraph = nullptr;
    for (GrTexture*& stage : m_stages)
        ReleaseTexture(stage);

    // The flush comes before the deferred releases because recorded commands may still name those
    // objects.
    DdiFlush();
    IGrDeviceReleaseDeferred();
    GR_HOOK(s_renderHooks, textureModulesShutdown);
    GrTexShutdown();
    GR_HOOK(s_renderHooks, materialPurgeShaders, true);
    // Built on the stack and executed directly, not through AllocCommand and ExecuteCommand.
    DdiCmd close = {sizeof(DdiCmd), DDI_CMD_CLOSE};
    DdiExecute(sizeof(close), &close);
    IGrIdFreeDdiMarks();

    ASSERTMSG(s_activeDevice == this || !s_activeDevice, "s_activeDevice == this || !s_activeDevice");
    s_activeDevice = nullptr;
    s_access = GR_ACCESS_DESTROYED;
    GR_HOOK(s_renderHooks, fontRampPurgeAll);
    // The transform stacks were started first and are stopped after the other modules.
    GR_HOOK(s_sceneHooks, transShutdown);
    m_commands.Clear();
    m_commands.SetAlloc(0);
}

CGrDevice* GrDeviceCreate(uint32_t kind, uint32_t adapter, uint32_t windowMode, uint32_t* error, uint32_t flags,
                          const uint32_t clientSize[2]) {
    // Makes the device active first and opens the driver second, since the steps in between and
    // after reach it through s_activeDevice. Every failure goes through Discard, so the destructor
    // undoes whatever had been started.
    ASSERTMSG(!s_activeDevice, "!s_activeDevice");
    GR_HOOK(s_renderHooks, umbraAddRef);
    CGrDevice* device = MemNew<CGrDevice>(MemCategoryGetGrDevice());
    s_access = GR_ACCESS_PREPARE;
    s_activeDevice = device;

    device->m_kind = kind ? static_cast<int32_t>(kind) : 2;
    // The command carries a pointer to this local array, which is valid because ExecuteCommand
    // runs before the function returns.
    void* results[3] = {};
    DdiCmdOpen* open = static_cast<DdiCmdOpen*>(device->AllocCommand(sizeof(DdiCmdOpen)));
    open->header.type = DDI_CMD_OPEN;
    open->adapter = adapter;
    // Mode 3 is turned into GR_MODE_WINDOWED; other values go to the driver as given.
    open->mode = windowMode == 3 ? GR_MODE_WINDOWED : windowMode;
    open->flags = flags;
    open->width = clientSize ? clientSize[0] : 0;
    open->height = clientSize ? clientSize[1] : 0;
    open->results = results;
    if (device->ExecuteCommand() != DDI_RESULT_OK) {
        Discard(device);
        *error = GR_DEVICE_ERROR_OPEN;
        return nullptr;
    }
    GR_HOOK(s_renderHooks, visDeviceStart, device);
    // The driver hands out no swap-chain surfaces of its own (the result
    // words stay clear), so there are none to wrap as textures.
    GR_HOOK(s_renderHooks, texCubeStartup);
    GrTexStartup();

    GrDeviceFlush();
    if (!device->ApplyPendingChanges()) {
        // The capabilities were published before the device was tried: a
        // device without shader model 3 is the user's to be told about.
        *error = MissesShaderModel3() ? GR_DEVICE_ERROR_CAPS : GR_DEVICE_ERROR_SETTINGS;
        Discard(device);
        return nullptr;
    }
    int32_t caps = 0;
    // Undefined capabilities are reported as a settings error; MissesShaderModel3 would let them
    // pass as sufficient.
    if (!IGrDeviceTryGetMetric(GR_METRIC_DEV_CAPS, &caps)) {
        Discard(device);
        *error = GR_DEVICE_ERROR_SETTINGS;
        return nullptr;
    }
    if (MissesShaderModel3()) {
        Discard(device);
        *error = GR_DEVICE_ERROR_CAPS;
        return nullptr;
    }
    for (const GlobalConstant& constant : GLOBAL_CONSTANTS)
        GrDeviceSetShaderConstant(constant.token, constant.value);
    GrDeviceApplySettings();
    // The caller's reference, which GrDeviceRelease drops.
    device->AddRef();
    return device;
}

void GrDeviceRelease(CGrDevice* device) {
    if (device)
        device->Release();
}

// ---- Small operations ----------------------------------------------------------------

bool GrDeviceIsAvailable() { return s_activeDevice != nullptr; }
uint32_t GrDeviceGetAccess() { return s_access; }
void GrDeviceSetAccess(uint32_t access) { s_access = access; }

// Keeps its own copy, freed by the next call or the destructor. The new title is only marked
// pending here and is not sent to the driver.
void GrDeviceSetTitle(const char16_t* title) {
    CGrDevice* device = IGrDeviceGet();
    ASSERT(title);
    if (device->m_title)
        MEM_FREE(device->m_title);
    device->m_title = StrDup(title);
    device->m_pendingChanges |= GR_PENDING_TITLE;
}

void GrDeviceSetTimerCallback(GrDeviceTimerCallback callback) { IGrDeviceGet()->m_timerCallback = callback; }

// Does nothing without a device or a callback, so it can be called at any time.
void IGrDeviceRunTimerCallback() {
    if (s_activeDevice && s_activeDevice->m_timerCallback)
        s_activeDevice->m_timerCallback();
}

uint32_t GrDeviceGetResetCount() { return IGrDeviceGet()->m_resetCount; }
float GrDeviceGetStereoFactor() { return IGrDeviceGet()->m_stereoFactor; }

void GrDeviceGetWindowRect(int32_t rect[4]) { std::memcpy(rect, IGrDeviceGet()->m_windowRect, 4 * sizeof(int32_t)); }

const char16_t* GrDeviceGetDescription() {
    // Called for its assertion alone; the text itself is not stored in the device.
    IGrDeviceGet();
    return s_description;
}

int32_t GrDeviceGetKind() { return IGrDeviceGet()->m_kind; }
uint32_t GrDeviceGetDebugMode() { return IGrDeviceGet()->m_debugMode; }
uint32_t IGrDeviceGetDebugMode() { return GrDeviceGetDebugMode(); }
// Gives the first of the two layers, or null without a device.
GrDebugLayer* IGrDeviceDebugLayer() { return s_activeDevice ? s_activeDevice->m_debugLayers[0] : nullptr; }
uint32_t GrDeviceGetRenderPass() { return IGrDeviceGet()->m_renderPass; }

void GrDeviceSetDebugMode(uint32_t mode) {
    ASSERTMSG(mode < GR_DEBUGS, "debugMode < GR_DEBUGS");
    CGrDevice* device = IGrDeviceGet();
    if (device->m_debugMode == mode)
        return;
    // Mode 1 shows the performance graphs; every other mode hides them.
    for (GrDebugLayer*& layer : device->m_debugLayers) {
        GrDebugLayerRelease(layer);
        // Cleared so that a slot the new mode does not fill cannot keep a released layer.
        layer = nullptr;
    }
    GrDebugCreateLayers(mode, &device->m_debugLayers[0], &device->m_debugLayers[1]);
    auto* cmd = static_cast<DdiCmdPerfGraphs*>(device->AllocCommand(sizeof(DdiCmdPerfGraphs)));
    cmd->header.type = DDI_CMD_PERF_GRAPHS;
    cmd->on = mode == 1 ? 1 : 0;
    device->ExecuteCommand();
    // Stored last: until here GrDeviceGetDebugMode still reports the old mode, which is why the
    // new one is passed to GrDebugCreateLayers.
    device->m_debugMode = mode;
}

void GrDeviceResetFrameFlags() { IGrDeviceGet()->m_frameFlags = 0; }
uint32_t GrDeviceGetFrameFlags() { return IGrDeviceGet()->m_frameFlags; }
// Flags add up until GrDeviceResetFrameFlags clears them.
void IGrDeviceAddFrameFlags(uint32_t flags) { IGrDeviceGet()->m_frameFlags |= flags; }

// The count only grows, so code that remembers an earlier value can tell that a reset has happened
// since.
void IGrDeviceNoteReset() {
    CGrDevice* device = IGrDeviceGet();
    ++device->m_resetCount;
    device->m_resetPending = true;
}

void IGrDeviceSetStereoFactor(float factor) { IGrDeviceGet()->m_stereoFactor = factor; }

void IGrDeviceSetWindowRect(const int32_t rect[4]) {
    std::memcpy(IGrDeviceGet()->m_windowRect, rect, 4 * sizeof(int32_t));
}

// 128 is the size of s_description in characters; the two must change together.
void IGrDeviceSetDescription(const char* text) { StrConvertAsciiToWide(s_description, text, 128); }

// The pointer belongs to the device and is good until the next GrDeviceSetTitle or the device's
// end.
const char16_t* IGrDeviceGetTitle() { return s_activeDevice ? s_activeDevice->m_title : nullptr; }
uint32_t IGrDeviceGetParentWindow() { return s_activeDevice ? s_activeDevice->m_parentWindow : 0; }

// Made on the first call and returned again afterwards; the destructor releases it. Without the
// hook the result is null, and a later call tries again.
IGrFrameGraph* GrDeviceCreateFrameTimeGraph() {
    CGrDevice* device = IGrDeviceGet();
    if (!device->m_frameGraph && s_renderHooks.createFrameTimeGraph)
        device->m_frameGraph = s_renderHooks.createFrameTimeGraph();
    return device->m_frameGraph;
}

// No time is lost: what has been shown plus the carry equals the time passed in, apart from
// rounding. From average 0.03 and carry 0, a frame of 0.046 moves the average to 0.032, shows
// 0.032 and leaves 0.014 in the carry.
float GrDeviceSmoothFrameTime(GrFrameSmoothing* state, float seconds) {
    if (seconds >= 0.25f) {
        // A long frame pays out the whole carry and leaves the average alone: 0.25 with a carry of
        // 0.014 shows 0.264.
        const float shown = state->carry + seconds;
        state->carry = 0.0f;
        return shown;
    }
    state->average += (seconds - state->average) * 0.125f;
    // An eighth of the carry is paid out each time. After the example above, a frame of 0.032
    // shows 0.03375 and the carry falls to 0.01225.
    const float shown = state->carry * 0.125f + state->average;
    state->carry += seconds - shown;
    return shown;
}
