#pragma once
// The device object and the front end's operations for the driver and the
// render path (prefix IGrDevice).

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrId.h"

class CDxTexture;
class CGrHandle;
class GrMaterial;
class IGrRender2d;

class GrDebugLayer;
class CGrDevice final : public GrIdObject {
public:
    bool InFrame() const { return m_inFrame; }
    bool InSubFrame() const { return m_inSubFrame; }

    // A record of size bytes at the end of the command buffer, its size
    // word written; the caller writes type and payload.
    void* AllocCommand(uint32_t size);
    // Hands the command buffer to the driver and empties it.
    void SubmitCommands();
    // Hands one whole record (size word written) to the driver as
    // AllocCommand and SubmitCommands would: straight from the caller's copy
    // when the command buffer holds nothing, behind what it holds otherwise.
    void SubmitRecord(const void* record, uint32_t size) {
        if (m_commands.Count()) [[unlikely]]
            SubmitBehindCommands(record, size);
        else
            DdiSubmit(record, size);
    }
    // Executes the one record in the command buffer at once; its result.
    uint32_t ExecuteCommand();

    // Opens the frame and a sub-frame (applying pending changes first).
    void BeginSubFrame();
    void EndSubFrame();
    bool ApplyPendingChanges();
    void RecordClear(uint32_t flags, uint32_t value);
    void SetTextureStage(GrTexture* texture, uint32_t stage);
    void RecordCopySurface(GrTexture* source, GrTexture* dest);
    void SetClipPlanes(uint32_t count, const float (*planes)[4]);
    void SetRenderTargets(uint32_t count, GrTexture* const* textures, GrTexture* depth, bool useDepth);
    void BindWhiteTexture();
    void BindLuminanceTexture();
    void SetDriverSwitchA(uint32_t value);
    void SetDriverSwitchB(uint32_t value);
    void SetMetric(uint32_t mode, uint32_t metric, int32_t value, bool notify);

    void SubmitBehindCommands(const void* record, uint32_t size);

    // Fields (the front end's modules share them).
    uint32_t m_clipPlaneCount = 0;
    float m_clipPlanes[GR_MAX_CLIP_PLANES][4] = {};
    uint32_t m_debugMode = 0;
    // The debug mode's layers A and B (GrDebug.h); one layer may fill both.
    GrDebugLayer* m_debugLayers[2] = {};
    GrTexture* m_whiteTexture = nullptr;
    bool m_resetPending = false;
    bool m_inFrame = false;
    bool m_inSubFrame = false;
    int32_t m_kind = -1;
    // The driver writes metrics too; each value and mask is one word,
    // read and written whole, and no order between metrics is needed.
    std::atomic<int32_t> m_metrics[GR_MODES][GR_METRICS] = {};
    std::atomic<uint64_t> m_defined[GR_MODES] = {};
    uint32_t m_mode = GR_MODES;
    GrTexture* m_luminanceTexture = nullptr;
    int32_t m_windowRect[4] = {};
    uint32_t m_parentWindow = 0;
    TArray<uint8_t> m_commands{32};
    GrTexture* m_stages[GR_TEXTURE_STAGES] = {};
    int32_t m_vertexSlots[GR_VERTEX_TEXTURE_SLOTS] = {-2, -2};
    uint32_t m_renderPass = 0;
    uint32_t m_frameStamp = 0;  // the render path's, one per model list or camera
    uint32_t m_targetSize[2] = {};
    uint32_t m_resetCount = 0;
    uint32_t m_frameFlags = 0;
    float m_stereoFactor = 1.0f;
    char16_t* m_title = nullptr;
    uint32_t m_pendingChanges = 0xFFFFFFFF;
    GrDeviceTimerCallback m_timerCallback = nullptr;
    IGrFrameGraph* m_frameGraph = nullptr;
    uint64_t m_lastFrameTime = 0;
    GrFrameSmoothing m_smoothing = {0.03f, 0.0f};
    uint32_t m_lastFrameMs = 0;
    // References held until the driver has consumed the commands that name them.
    TArray<CGrHandle*> m_deferred{32};
    bool m_releasing = false;
    bool m_instancing = false;  // the driver's instancing switch as last set

private:
    friend struct MemAccess;
    friend CGrDevice* GrDeviceCreate(uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t, const uint32_t*);
    CGrDevice();
    ~CGrDevice() override;
};

extern CGrDevice* s_activeDevice;

// The device, asserting "s_activeDevice".
CGrDevice* IGrDeviceGet();
// One measured pass of the start-up benchmark: per result, a tiny quad and
// then a full one with the material under the render state, each waited
// for; the result is the full quad's seconds.
void IGrDeviceBenchmarkPass(IGrRender2d* renderer, GrMaterial* material, uint64_t state, TArray<float>* results);
// The clock the benchmark's passes read, in the performance counter's units:
// the counter itself unless a test gives its own (null gives the counter back).
void IGrDeviceBenchmarkSetClock(int64_t (*clock)());

// Recording for the driver and the other graphics modules.
void* IGrDeviceAllocCommand(uint32_t size);
void IGrDeviceSubmitCommands();
uint32_t IGrDeviceExecuteCommand();
// Adds a reference and keeps the object until the driver has drained.
void IGrDeviceHoldReference(CGrHandle* object);
// Drops the held references (not while the occlusion resolve runs, nor
// within a release already under way).
void IGrDeviceReleaseDeferred();
// The release-object command for a driver object, submitted at once; nothing
// without a device.
void IGrDeviceReleaseDdiObject(uint32_t kind, uint32_t id);
void IGrDeviceKickCompute();
void IGrDeviceKickComputeModels();

// For the driver.
void IGrDeviceNoteReset();
void IGrDeviceSetStereoFactor(float factor);
void IGrDeviceSetWindowRect(const int32_t rect[4]);
void IGrDeviceSetDescription(const char* text);
const char16_t* IGrDeviceGetTitle();
uint32_t IGrDeviceGetParentWindow();
uint32_t IGrDeviceGetDebugMode();
// The active device's debug layer A, or null.
GrDebugLayer* IGrDeviceDebugLayer();
void IGrDeviceAddFrameFlags(uint32_t flags);
void IGrDeviceRunTimerCallback();
bool IGrDeviceTryGetMetric(uint32_t metric, int32_t* out);
bool IGrDeviceGetModeIndex(uint32_t* out);
bool IGrDeviceGetModeDefined(uint32_t mode, uint32_t metric, int32_t* out);
void IGrDeviceSetModeMetric(uint32_t mode, uint32_t metric, int32_t value, bool notify);
void IGrDeviceSetMetricAllModes(uint32_t metric, int32_t value, bool notify);
void IGrDeviceSetModeIndex(uint32_t mode, bool mark);

// The read-back callback of GrDeviceReadPixels.
void IGrDeviceReadPixelsCallback(void* callerBits, uint32_t format, const uint32_t* dims, const void* surfaceBits,
                                 uint32_t surfaceFormat, const uint32_t* surfaceDims, int32_t surfacePitch);

// The flash of the device window's task-bar entry (the driver's window).
void DxFlashWindow(uint32_t window);
// Shows the window, restored, in front of the others.
void DxRaiseWindow(uint32_t window);
