// Creating the graphics device from the settings: the display defaults of a
// first run, the check of the full-screen size against the display's modes,
// the metrics of both presentation modes and the activation with its
// fall-backs.

#include "Core/Collections/Array.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Vara/GraphicSettings/GsInt.h"
#include "Vara/Param/Param.h"

using namespace GraphicSettings;

namespace {

constexpr uint32_t COLOR_BITS = 24;
// Display modes are asked for until the device has no more, or this many.
constexpr uint32_t DISPLAY_MODES_MAX = 4096;
// The timed passes of the device's benchmark, whose medians the automatic
// choice reads.
constexpr uint32_t BENCHMARK_SAMPLES = 5;

struct DisplayMode {
    uint32_t width, height, colorBits, refresh;
};

void EnumDisplayModes(TArray<DisplayMode>* out) {
    for (uint32_t index = 0; index < DISPLAY_MODES_MAX; ++index) {
        DisplayMode mode = {};
        if (!GrDeviceEnumDisplayMode(0, index, &mode.width, &mode.height, &mode.colorBits, &mode.refresh) ||
            !mode.width || !mode.height)
            break;
        out->Add(mode);
    }
}

int32_t ClampPos(int32_t value) { return value < 0 ? 0 : value > 100 ? 100 : value; }

}  // namespace

namespace GraphicSettings {

bool CContext::CreateDevice(uint32_t* result, uint32_t openFlags, CGrDevice** made, uint32_t* madeError) {
    *result = 0;
    if (made)
        *made = nullptr;
    if (ParamGetFlag(PARAM_FLAG_WINDOWED) && m_options.screenMode != SCREEN_MODE_WINDOWED) {
        m_options.screenMode = SCREEN_MODE_WINDOWED;
        SetPrefsDirty();
    }
    // The Mac wrapper is absent: the window kind follows the screen mode and
    // the device picks its own initial size.
    const uint32_t windowKind = m_options.screenMode != SCREEN_MODE_FULLSCREEN ? GR_MODE_WINDOWED : GR_MODE_FULLSCREEN;
    uint32_t flags = openFlags;
    if (ParamGetFlag(PARAM_FLAG_DX9_SINGLE))
        flags |= DDI_OPEN_NO_RENDER_THREAD;
    const uint32_t size[2] = {0, 0};
    uint32_t error = 0;
    CGrDevice* device = GrDeviceCreate(0, 0, windowKind, &error, flags, size);
    *result = device != nullptr;
    if (madeError)
        *madeError = error;
    if (!device)
        return false;
    if (made)
        *made = device;
    // Equal draws of a geoset merge into one where the adapter instances.
    GrDeviceSetInstancing(true);
    // Measured on every new device, ahead of the automatic choice that reads it.
    GrDeviceBenchmark(BENCHMARK_SAMPLES, nullptr);
    if (GetFlag(FLAG_FIRST_RUN))
        ApplyDisplayDefaults();
    if (GetFlag(FLAG_AUTOMATIC))
        AutoDetect();
    if (!m_options.windowSize.x && !m_options.windowSize.y) {
        m_options.windowSize = {DEFAULT_WIDTH, DEFAULT_HEIGHT};
        SetPrefsDirty();
    }
    CheckFullscreenMode();
    GS_HOOK(postProcReadCaps);
    if (ParamGetFlag(PARAM_FLAG_FORWARD_RENDERER))
        GS_HOOK(postProcSetEnabled, POSTPROC_DEFERRED, false);
    WriteDeviceMetrics();
    return ActivateMode();
}

// A saved size the display does not offer at 24 bits becomes the default
// with the device's refresh rate; a rate the size does not offer becomes 0.
void CContext::CheckFullscreenMode() {
    TArray<DisplayMode> modes;
    EnumDisplayModes(&modes);
    bool found = false, rateFound = false;
    for (const DisplayMode& mode : modes) {
        if (static_cast<int32_t>(mode.width) != m_options.fullscreenSize.x ||
            static_cast<int32_t>(mode.height) != m_options.fullscreenSize.y || mode.colorBits != COLOR_BITS)
            continue;
        found = true;
        rateFound |= mode.refresh == m_options.refresh;
    }
    if (!found) {
        const Pair fallback = {DEFAULT_WIDTH, DEFAULT_HEIGHT};
        if (!(m_options.fullscreenSize == fallback)) {
            m_options.fullscreenSize = fallback;
            SetPrefsDirty();
        }
        if (m_options.refresh) {
            m_options.refresh = 0;
            SetPrefsDirty();
        }
    } else if (!rateFound && m_options.refresh) {
        m_options.refresh = 0;
        SetPrefsDirty();
    }
}

void CContext::WriteDeviceMetrics() {
    const Options& o = m_options;
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, o.windowPos.x);
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, o.windowPos.y);
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_WIDTH, o.windowSize.x);
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_HEIGHT, o.windowSize.y);
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, o.screenMode == SCREEN_MODE_WINDOWED_FULLSCREEN);
    GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, o.fullscreenSize.x);
    GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, o.fullscreenSize.y);
    if (o.refresh)
        GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, static_cast<int32_t>(o.refresh));
    GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, COLOR_BITS);
    GsSetMetricFullscreenWindowed(GR_METRIC_VSYNC, GetFlag(FLAG_VSYNC));
    GsSetMetricFullscreenWindowed(GR_METRIC_BUFFER_PREALLOC, 1);
    GsSetMetricFullscreenWindowed(GR_METRIC_SHADER_QUALITY, static_cast<int32_t>(o.shaders));
}

// The chosen mode, else full screen at the default size with 32, then 16
// colour bits.
bool CContext::ActivateMode() {
    GrDeviceSetMode(m_options.screenMode == SCREEN_MODE_FULLSCREEN ? GR_MODE_FULLSCREEN : GR_MODE_WINDOWED);
    if (GrDeviceApplySettings())
        return true;
    for (const int32_t bits : {32, 16}) {
        GrDeviceSetMode(GR_MODE_FULLSCREEN);
        GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, DEFAULT_WIDTH);
        GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, DEFAULT_HEIGHT);
        GrDeviceSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, bits);
        if (GrDeviceApplySettings())
            return true;
    }
    return false;
}

void CContext::ApplyDisplayDefaults() {
    const bool automatic = GetFlag(FLAG_AUTOMATIC);
    GrDeviceFlush();
    const Pair desktop = {GrDeviceGetModeMetricValue(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, false),
                          GrDeviceGetModeMetricValue(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, false)};
    const Pair window = {DEFAULT_WIDTH, DEFAULT_HEIGHT};
    SetGamma(1.0f);
    SetFrameLimit(0);
    SetFullscreenSize(desktop);
    SetRefreshRate(0);
    SetWindowSize(window);
    SetScreenMode(ParamGetFlag(PARAM_FLAG_WINDOWED) ? SCREEN_MODE_WINDOWED : SCREEN_MODE_FULLSCREEN);
    SetWindowPos({ClampPos(desktop.x - window.x), ClampPos(desktop.y - window.y)});
    SetFlag(FLAG_EFFECT_LOD, true);
    SetFlag(FLAG_STEREO, false);
    SetFlag(FLAG_VSYNC, false);
    SetFlag(FLAG_FIRST_RUN, false);
    if (automatic)
        SetFlag(FLAG_AUTOMATIC, true);
}

}  // namespace GraphicSettings
