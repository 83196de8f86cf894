// The settings context: the setters, the flags, the whole set applied at
// once, the defaults and the presets.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Input/Input.h"
#include "Engine/SystemInfo/SysInfo.h"
#include "Vara/GraphicSettings/GsGfe.h"
#include "Vara/GraphicSettings/GsInt.h"
#include "Vara/Param/Param.h"

using namespace GraphicSettings;

namespace {

// The post-processing anti-aliasing mode of each option value.
constexpr uint32_t GRAPHICS_SETTINGS_TO_POST_PROC[] = {0, 1, 2, 3};

// Null until GsStartup or GsReset makes the context, and null again once the exit callback has
// run, so GsContextGet can return null.
CContext* s_context = nullptr;
// Starts with no hooks set. It has to pass through WithDefaults before a setter runs, because
// SetPrefsDirty, GsMachine and AutoDetect call their hooks without a null test.
Hooks s_hooks = {};

bool DefaultChordHeld() {
    return InputIsKeyDownNow(INPUT_KEY_ALT) && InputIsKeyDownNow(INPUT_KEY_CTRL) &&
           InputIsKeyDownNow(INPUT_KEY_SHIFT);
}

void DefaultMachine(Machine* out) {
    SysInfoSummary summary;
    // The initialiser below is positional, so its four values must stay in the order in which
    // Machine declares its fields.
    SysInfoGetSummary(&summary);
    *out = Machine{summary.memoryMiB, SysInfoPerformanceTier(), true, false};
}

// Measures the disk that holds the running module. If the path cannot be had the answer is 0,
// which ChooseAutomatic treats as a slow disk (below 10) and so turns high-resolution characters
// off.
uint32_t DefaultDiskSpeed() {
    char16_t path[1024] = {};
    if (!EnvGetModuleFileName(1024, path))
        return 0;
    return GsDiskReadSpeedMBps(path);
}

void DefaultSetPrefsDirty() {
    if (PrefContextGet())
        PrefContextGet()->SetDirty(PREF_LOCATION_LOCAL, 0);
}

// Fills the gaps and keeps every hook the caller gave, so running it twice changes nothing. That
// lets hooks installed with GsSetHooks before GsStartup survive the second pass there.
Hooks WithDefaults(const Hooks& hooks) {
    Hooks out = hooks;
    if (!out.modifierChordHeld)
        out.modifierChordHeld = DefaultChordHeld;
    if (!out.getMachine)
        out.getMachine = DefaultMachine;
    if (!out.diskReadSpeedMBps)
        out.diskReadSpeedMBps = DefaultDiskSpeed;
    if (!out.setPrefsDirty)
        out.setPrefsDirty = DefaultSetPrefsDirty;
    return out;
}

// The cast comes after the clamp, so low must not be negative: a negative result would turn into a
// huge unsigned option value.
uint32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return static_cast<uint32_t>(value < low ? low : value > high ? high : value);
}

}  // namespace

// ---- Device and engine edges -------------------------------------------------------------------

void GsSetMetric(uint32_t mode, uint32_t metric, int32_t value) {
    // Without a device the value is dropped here, not queued. The setters still keep it in
    // m_options, from which WriteDeviceMetrics later writes the window, size, vsync and shader
    // metrics to a new device.
    if (GrDeviceIsAvailable())
        GrDeviceSetMetric(mode, metric, value);
}

void GsSetMetricFullscreenWindowed(uint32_t metric, int32_t value) {
    GsSetMetric(GR_MODE_FULLSCREEN, metric, value);
    GsSetMetric(GR_MODE_WINDOWED, metric, value);
}

// With no device there are no capabilities, so every capability test fails: ApplyAll clears stereo
// and SetTextureDetail raises 0 to 1.
uint32_t GsDeviceCaps() {
    return GrDeviceIsAvailable() ? GrDeviceGetMetricU32(GR_METRIC_DEV_CAPS, false) : 0;
}

Machine GsMachine() {
    Machine machine = {};
    s_hooks.getMachine(&machine);
    return machine;
}

CContext* GsContextGet() { return s_context; }

void GsSetHooks(const Hooks& hooks) { s_hooks = WithDefaults(hooks); }
const Hooks& GsGetHooks() { return s_hooks; }

void GsStartup() {
    // A second call must not replace a live context or register a second exit callback.
    if (s_context)
        return;
    s_hooks = WithDefaults(s_hooks);
    GsReadGfeSetting();
    s_context = MemNew<CContext>(MemCategoryGetVara());
    // The callback captures nothing and reads s_context when it runs, so it deletes whichever
    // context is current then, including one that GsReset put in place. Clearing the pointer keeps
    // GsContextGet from handing out a deleted object.
    StartupRegisterExit([] {
        MemDelete(s_context);
        s_context = nullptr;
    });
}

// Throws away the context together with its listeners, applied bits and options, and puts the
// default hooks back. Pointers taken earlier from GsContextGet dangle afterwards and must be
// fetched again.
void GsReset() {
    MemDelete(s_context);
    s_hooks = WithDefaults(Hooks{});
    GsEnableGfe(false);
    s_context = MemNew<CContext>(MemCategoryGetVara());
}

namespace GraphicSettings {

// The context owns m_gfe from here until the destructor deletes it.
CContext::CContext() { m_gfe = MemNew<CGfeSettings>(MemCategoryGetVara()); }

CContext::~CContext() {
    // The preference context holds a pointer to this object while attached, so it must be removed
    // before the object goes away.
    if (m_prefsAttached)
        DetachPrefs();
    MemDelete(m_gfe);
}

// Returns without setting the flag when no preference context exists yet, so a later call can
// still attach. The flag also keeps this object from being registered twice.
void CContext::AttachPrefs() {
    if (m_prefsAttached || !PrefContextGet())
        return;
    PrefContextGet()->AddNotify(this);
    m_prefsAttached = true;
}

void CContext::DetachPrefs() {
    if (!m_prefsAttached)
        return;
    // The preference context may already be gone, in which case there is nothing to unregister and
    // just the flag is cleared.
    if (PrefContextGet())
        PrefContextGet()->RemoveNotify(this);
    m_prefsAttached = false;
}

// Pushes the stored options out to the engine. The occlusion metric is written just when the
// parameter equals "gpu" in any letter case; for other values it is left as it was.
void CContext::StartUp() {
    GS_HOOK(mapRefreshQuality);
    const char16_t* umbra = ParamGetString(PARAM_STRING_UMBRA);
    if (StrCmpI(umbra, u"gpu") == 0) {
        GsSetMetricFullscreenWindowed(GR_METRIC_OCCLUSION_CPU, 0);
        LogPrintfA(LOG_DEBUG, "Umbra mode: gpu");
    }
    ApplyAll();
}

// The Mac wrapper's event hook is never registered on this platform.
void CContext::ShutDown() {}

void CContext::AddNotify(IGraphicSettingsNotify* listener) {
    // Without this test a listener added twice would be registered twice.
    if (!m_notify.IsRegistered(listener))
        m_notify.Add(listener);
}

void CContext::RemoveNotify(IGraphicSettingsNotify* listener) { m_notify.Remove(listener); }

void CContext::SetPrefsDirty() { s_hooks.setPrefsDirty(); }

// Delivers the notice that ApplyFlag put off. Several display option changes between two calls
// collapse into one notification.
void CContext::OnEventHook() {
    if (!m_notifyPending)
        return;
    // Cleared before the listeners run, so a change that a listener makes itself stays pending for
    // the next call instead of being wiped.
    m_notifyPending = false;
    m_notify.Notify(&IGraphicSettingsNotify::OnDisplayOptionChanged);
}

// ---- Setters -------------------------------------------------------------------------------------

bool CContext::Store(uint32_t option, uint32_t* field, uint32_t value) {
    // One bit per option, so option must stay below 32 for the shift to be defined.
    const uint32_t bit = 1u << option;
    // True tells the setter to push the value on to the engine. An equal value passes once while
    // its bit is clear, which is how ApplyAll gets loaded options out without marking the
    // preferences dirty. Example: with 2 stored and the bit clear, Store(2) returns true and sets
    // the bit, the next Store(2) returns false, and Store(3) saves, dirties and returns true.
    if (*field == value) {
        if (m_appliedOptions & bit)
            return false;
        m_appliedOptions |= bit;
        return true;
    }
    *field = value;
    SetPrefsDirty();
    return true;
}

void CContext::SetAnimation(uint32_t value) {
    if (!Store(OPTION_ANIMATION, &m_options.animation, value))
        return;
    GsSetMetricFullscreenWindowed(GR_METRIC_ANIMATION_QUALITY, static_cast<int32_t>(value));
    QualityChanged();
}

void CContext::SetAntiAliasing(uint32_t value) {
    ASSERTMSG(value < std::size(GRAPHICS_SETTINGS_TO_POST_PROC),
              "m_antialiasing < arrsize(GRAPHICS_SETTINGS_TO_POST_PROC)");
    // The range test stands before Store, so a value outside the table is neither saved nor used
    // as an index.
    if (value >= std::size(GRAPHICS_SETTINGS_TO_POST_PROC) ||
        !Store(OPTION_ANTIALIASING, &m_options.antiAliasing, value))
        return;
    GS_HOOK(postProcSetAntiAliasing, GRAPHICS_SETTINGS_TO_POST_PROC[value]);
    QualityChanged();
}

void CContext::SetCharModelLimit(uint32_t value) {
    if (!Store(OPTION_CHAR_MODEL_LIMIT, &m_options.charModelLimit, value))
        return;
    GS_HOOK(agentSetCharModelLimit, value);
    QualityChanged();
}

void CContext::SetCharModelQuality(uint32_t value) {
    if (!Store(OPTION_CHAR_MODEL_QUALITY, &m_options.charModelQuality, value))
        return;
    GS_HOOK(agentSetCharModelQuality, value);
    QualityChanged();
}

void CContext::SetCinema(uint32_t value) {
    if (!Store(OPTION_CINEMA, &m_options.cinema, value))
        return;
    GS_HOOK(cinemaSetQuality, value);
    QualityChanged();
}

void CContext::SetEnvironment(uint32_t value) {
    if (!Store(OPTION_ENVIRONMENT, &m_options.environment, value))
        return;
    GS_HOOK(mapSetQuality, MAP_QUALITY_ENVIRONMENT, value);
    // Value 0 shrinks the detail scale to 0.4; 1 and 2 both use the full 1.0 and differ just in
    // the map quality set above.
    GS_HOOK(mapSetEnvironmentDetailScale, value == 0 ? 0.4f : 1.0f);
    QualityChanged();
}

void CContext::SetFrameLimit(uint32_t value) {
    // Nothing is pushed to the device or a hook here, so there is no applied bit to keep and an
    // equal value can return at once.
    if (m_options.frameLimit == value)
        return;
    m_options.frameLimit = value;
    SetPrefsDirty();
}

void CContext::SetFullscreenSize(const Pair& value) {
    // The same rule as Store, written out because the field is a Pair: an equal size goes to the
    // device once, a different one is saved and sent.
    const bool same = m_options.fullscreenSize == value;
    if (same && (m_appliedOptions & 1u << OPTION_FULLSCREEN_SIZE))
        return;
    if (same) {
        m_appliedOptions |= 1u << OPTION_FULLSCREEN_SIZE;
    } else {
        m_options.fullscreenSize = value;
        SetPrefsDirty();
    }
    GsSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, value.x);
    GsSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, value.y);
}

void CContext::SetGamma(float value) {
    value = value < GAMMA_MIN ? GAMMA_MIN : value > GAMMA_MAX ? GAMMA_MAX : value;
    // NaN compares false both ways: it becomes the default.
    if (!(value >= GAMMA_MIN))
        value = 1.0f;
    // Compared after the clamp, so an out-of-range request that lands on the stored limit counts
    // as unchanged.
    const bool same = m_options.gamma == value;
    if (same && (m_appliedOptions & 1u << OPTION_GAMMA))
        return;
    if (same) {
        m_appliedOptions |= 1u << OPTION_GAMMA;
    } else {
        m_options.gamma = value;
        SetPrefsDirty();
    }
    // The metric is an integer in which 65535 stands for gamma 1.0. Rounding rather than
    // truncating keeps the nearest step.
    GsSetMetricFullscreenWindowed(GR_METRIC_GAMMA, static_cast<int32_t>(std::lround(value * 65535.0f)));
}

void CContext::SetLodDistance(uint32_t value) {
    if (!Store(OPTION_LOD_DISTANCE, &m_options.lodDistance, value))
        return;
    GS_HOOK(mapSetQuality, MAP_QUALITY_LOD_DISTANCE, value);
    QualityChanged();
}

void CContext::SetPostProc(uint32_t value) {
    if (!Store(OPTION_POST_PROC, &m_options.postProc, value))
        return;
    GS_HOOK(postProcSetQuality, value);
    QualityChanged();
}

void CContext::SetReflections(uint32_t value) {
    if (!Store(OPTION_REFLECTIONS, &m_options.reflections, value))
        return;
    GS_HOOK(mapSetQuality, MAP_QUALITY_REFLECTIONS, value);
    QualityChanged();
}

void CContext::SetRefreshRate(uint32_t value) {
    if (!Store(OPTION_REFRESH, &m_options.refresh, value))
        return;
    GsSetMetric(GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, static_cast<int32_t>(value));
}

void CContext::SetSampling(uint32_t value) {
    if (!Store(OPTION_SAMPLING, &m_options.sampling, value))
        return;
    GS_HOOK(postProcSetSampling, value);
    QualityChanged();
}

void CContext::SetScreenMode(uint32_t value) {
    // Read before Store overwrites the field, because listeners are told both modes. When a loaded
    // mode is applied for the first time the two are equal.
    const uint32_t old = m_options.screenMode;
    if (!Store(OPTION_SCREEN_MODE, &m_options.screenMode, value))
        return;
    ApplyScreenMode(value, old);
}

void CContext::ApplyScreenMode(uint32_t mode, uint32_t old) {
    // The borderless metric belongs to the windowed mode, so it is set before the switch to that
    // mode and left alone for full screen.
    if (mode != SCREEN_MODE_FULLSCREEN)
        GsSetMetric(GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, mode == SCREEN_MODE_WINDOWED_FULLSCREEN);
    if (GrDeviceIsAvailable())
        GrDeviceSetMode(mode == SCREEN_MODE_FULLSCREEN ? GR_MODE_FULLSCREEN : GR_MODE_WINDOWED);
    // Sent after the device has its new mode, and also when there is no device.
    m_notify.Notify(&IGraphicSettingsNotify::OnScreenModeChanged, mode, old);
}

void CContext::SetShaders(uint32_t value) {
    if (!Store(OPTION_SHADERS, &m_options.shaders, value))
        return;
    GsSetMetricFullscreenWindowed(GR_METRIC_SHADER_QUALITY, static_cast<int32_t>(value));
    // Shader quality decides the cinema option: 0 and 1 give cinema 1, 2 and above give 0. A
    // caller that wants its own cinema value has to call SetCinema after SetShaders, as
    // ApplyPreset and AutoDetect do.
    SetCinema(value < 2 ? 1 : 0);
    QualityChanged();
}

void CContext::SetShadows(uint32_t value) {
    if (!Store(OPTION_SHADOWS, &m_options.shadows, value))
        return;
    GS_HOOK(mapSetQuality, MAP_QUALITY_SHADOWS, value);
    QualityChanged();
}

void CContext::SetTextureDetail(uint32_t value) {
    const Machine machine = GsMachine();
    // Value 0 needs the device capability, a 64-bit machine and at least 2048 MB, all three. The
    // test runs before Store, so the replacement 1 is what gets saved; with 1024 MB a request for
    // 0 is stored as 1 and the 0 is not remembered.
    if (value < 1 && (!(GsDeviceCaps() & DEVCAP_HIGH_TEXTURES) || !machine.is64Bit || machine.memoryMb < 2048)) {
        LogPrintfA(LOG_PERF, "Forcing texture quality to medium.");
        value = 1;
    }
    if (!Store(OPTION_TEXTURE_DETAIL, &m_options.textureDetail, value))
        return;
    GsSetMetricFullscreenWindowed(GR_METRIC_TEXTURE_DETAIL, static_cast<int32_t>(value));
    QualityChanged();
}

void CContext::SetWindowPos(const Pair& value) {
    const bool same = m_options.windowPos == value;
    // As in SetFullscreenSize, an equal position is still sent once, so that a loaded value
    // reaches the device.
    if (same && (m_appliedOptions & 1u << OPTION_WINDOW_POS))
        return;
    if (same) {
        m_appliedOptions |= 1u << OPTION_WINDOW_POS;
    } else {
        m_options.windowPos = value;
        SetPrefsDirty();
    }
    GsSetMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, value.x);
    GsSetMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, value.y);
}

void CContext::SetWindowSize(const Pair& value) {
    ASSERTMSG(value.x || value.y, "size != 0");
    // A 0 x 0 window cannot be shown: the default size stands for it.
    const Pair size = value.x || value.y ? value : Pair{DEFAULT_WIDTH, DEFAULT_HEIGHT};
    // Compares the substituted size, so passing 0 x 0 while the default is stored counts as
    // unchanged.
    const bool same = m_options.windowSize == size;
    if (same && (m_appliedOptions & 1u << OPTION_WINDOW_SIZE))
        return;
    if (same) {
        m_appliedOptions |= 1u << OPTION_WINDOW_SIZE;
    } else {
        m_options.windowSize = size;
        SetPrefsDirty();
    }
    GsSetMetric(GR_MODE_WINDOWED, GR_METRIC_WIDTH, size.x);
    GsSetMetric(GR_MODE_WINDOWED, GR_METRIC_HEIGHT, size.y);
}

// ---- Flags -----------------------------------------------------------------------------------------

void CContext::SetFlag(uint32_t flag, bool on) {
    ASSERT(flag < FLAGS);
    // Keeps an unknown flag out of the shift and out of the stored word.
    if (flag >= FLAGS)
        return;
    const uint32_t bit = 1u << flag;
    // The same once-for-equal rule as Store, with m_appliedFlags as the record: an unchanged flag
    // reaches ApplyFlag the first time and is skipped after that.
    if (GetFlag(flag) == on) {
        const bool applied = m_appliedFlags & bit;
        m_appliedFlags |= bit;
        if (applied)
            return;
    } else {
        m_options.flags = on ? m_options.flags | bit : m_options.flags & ~bit;
    }
    ApplyFlag(flag, on);
}

void CContext::ApplyFlag(uint32_t flag, bool on) {
    switch (flag) {
        case FLAG_BEST_TEXTURE_FILTERING:
            GsSetMetricFullscreenWindowed(GR_METRIC_BEST_FILTERING, on);
            QualityChanged();
            break;
        case FLAG_DEPTH_BLUR:
            GS_HOOK(postProcSetEnabled, POSTPROC_DEPTH_BLUR, on);
            QualityChanged();
            break;
        case FLAG_EFFECT_LOD: GS_HOOK(effectSetLod, on); break;
        // No hook or metric is touched for this flag; the quality change is the whole effect here.
        case FLAG_HIGH_RES_CHARACTER: QualityChanged(); break;
        case FLAG_LIGHT_ADAPTATION:
            GS_HOOK(postProcSetEnabled, POSTPROC_LIGHT_ADAPTATION, on);
            QualityChanged();
            break;
        case FLAG_POST_PROC_400:
            GS_HOOK(postProcSetEnabled, POSTPROC_FEATURE_400, on);
            QualityChanged();
            break;
        case FLAG_SSAO:
            GS_HOOK(postProcSetEnabled, POSTPROC_SSAO, on);
            QualityChanged();
            break;
        case FLAG_STEREO: GsSetMetricFullscreenWindowed(GR_METRIC_STEREO, on); break;
        case FLAG_DISPLAY_OPTION:
            LogPrintfA(LOG_DEBUG, "CContext::SetFlag (%u)", static_cast<unsigned>(on));
            // Listeners are not called from here; OnEventHook sends the notice later.
            m_notifyPending = true;
            break;
        case FLAG_VSYNC: GsSetMetricFullscreenWindowed(GR_METRIC_VSYNC, on); break;
        // Flags without a case, such as FLAG_AUTOMATIC and FLAG_FIRST_RUN, are just stored bits
        // that other code reads.
        default: break;
    }
}

// ---- Whole sets -----------------------------------------------------------------------------------

void CContext::ApplyAll() {
    // A copy, because the setters write to m_options while the set is being walked; SetShaders,
    // for one, can change cinema.
    const Options o = m_options;
    SetAnimation(o.animation);
    // A saved value beyond the table would trip the assertion and be ignored by the setter, so it
    // becomes 0 first.
    SetAntiAliasing(o.antiAliasing < 4 ? o.antiAliasing : 0);
    SetCinema(o.cinema);
    SetEnvironment(o.environment);
    SetFrameLimit(o.frameLimit);
    SetFullscreenSize(o.fullscreenSize);
    SetGamma(o.gamma);
    SetLodDistance(o.lodDistance);
    SetPostProc(o.postProc);
    SetReflections(o.reflections);
    SetRefreshRate(o.refresh);
    SetSampling(o.sampling);
    SetScreenMode(o.screenMode);
    SetShaders(o.shaders);
    SetShadows(o.shadows);
    SetTextureDetail(o.textureDetail);
    SetWindowPos(o.windowPos);
    SetWindowSize(o.windowSize);
    SetCharModelLimit(o.charModelLimit);
    SetCharModelQuality(o.charModelQuality);
    uint32_t flags = m_options.flags;
    // Tested after SetScreenMode has run. Stereo survives just in full screen on a device that
    // reports the capability.
    if (m_options.screenMode != SCREEN_MODE_FULLSCREEN || !(GsDeviceCaps() & DEVCAP_STEREO))
        flags &= ~(1u << FLAG_STEREO);
    const Machine machine = GsMachine();
    // High-resolution characters need 4096 MB and a processor class above 0, the same condition as
    // in the best appearance preset.
    if (machine.memoryMb < 4096 || machine.cpuClass == 0)
        flags &= ~(1u << FLAG_HIGH_RES_CHARACTER);
    // Walks the cleared flags as well, so that features which are off get switched off in the
    // engine and not merely left unset.
    for (uint32_t flag = 0; flag < FLAGS; ++flag)
        SetFlag(flag, flags >> flag & 1);
}

// Replaces the stored values directly: no setter, hook or metric runs, so the engine does not see
// them from this call.
void CContext::ResetDefaults() {
    Options d = {};
    d.animation = 0;
    d.antiAliasing = 0;
    d.charModelLimit = 1;
    d.charModelQuality = 2;
    d.cinema = 1;
    d.environment = 0;
    d.flags = DEFAULT_FLAGS;
    d.frameLimit = 0;
    d.fullscreenSize = {DEFAULT_WIDTH, DEFAULT_HEIGHT};
    d.gamma = 1.0f;
    d.lodDistance = 0;
    d.postProc = 0;
    d.reflections = 0;
    d.refresh = 0;
    d.sampling = 1;
    d.screenMode = SCREEN_MODE_FULLSCREEN;
    d.shaders = 1;
    d.shadows = 1;
    d.textureDetail = 2;
    d.windowPos = {0, 0};
    d.windowSize = {DEFAULT_WIDTH, DEFAULT_HEIGHT};
    // Compared before the assignment, while the old values are still there; resetting a set that
    // already equals the defaults leaves the preferences untouched.
    if (!GsOptionsEqual(m_options, d))
        SetPrefsDirty();
    m_options = d;
}

// Goes through the ordinary setters, so values that are already applied cost nothing. Options a
// preset does not name, such as gamma and the window size, keep their values.
void CContext::ApplyPreset(uint32_t kind) {
    const Machine machine = GsMachine();
    const bool enoughMemory = machine.memoryMb >= 4096;
    switch (kind) {
        case PRESET_BEST_PERFORMANCE:
            SetAnimation(0);
            SetLodDistance(0);
            SetPostProc(0);
            SetReflections(0);
            SetShaders(1);
            SetShadows(1);
            SetEnvironment(0);
            SetSampling(0);
            SetTextureDetail(2);
            SetCinema(1);
            SetAntiAliasing(0);
            SetCharModelLimit(0);
            SetCharModelQuality(0);
            SetFlag(FLAG_BEST_TEXTURE_FILTERING, false);
            SetFlag(FLAG_DEPTH_BLUR, false);
            SetFlag(FLAG_HIGH_RES_CHARACTER, false);
            SetFlag(FLAG_SSAO, false);
            break;
        case PRESET_AUTOMATIC: AutoDetect(); break;
        case PRESET_BEST_APPEARANCE:
            SetAnimation(2);
            SetLodDistance(2);
            SetPostProc(2);
            SetReflections(machine.macWrapper ? 1 : 2);
            SetShaders(machine.macWrapper ? 2 : 3);
            SetAntiAliasing(machine.macWrapper ? 0 : 3);
            SetShadows(3);
            SetEnvironment(2);
            SetSampling(1);
            // Even with enough memory, SetTextureDetail may still raise the 0 to 1 when the device
            // or machine falls short.
            SetTextureDetail(enoughMemory ? 0 : 1);
            SetCinema(0);
            SetCharModelLimit(3);
            SetCharModelQuality(enoughMemory ? 3 : 2);
            SetFlag(FLAG_BEST_TEXTURE_FILTERING, true);
            SetFlag(FLAG_DEPTH_BLUR, true);
            SetFlag(FLAG_SSAO, true);
            SetFlag(FLAG_HIGH_RES_CHARACTER, enoughMemory && machine.cpuClass > 0);
            break;
        default: break;
    }
    // Runs once after the whole batch, whichever preset was chosen.
    GS_HOOK(mapRefreshQuality);
}

void CContext::AutoDetect() {
    const Machine machine = GsMachine();
    AutoInputs in = {};
    // Half a MiB is added before the shift so that bytes round to the nearest MiB, and the sum is
    // done in 64 bits so it cannot wrap: 0xFFFFFFFF gives 4096, where a 32-bit sum would give 0.
    if (GrDeviceIsAvailable()) {
        // Bytes as an unsigned word: 4 GiB less one must not read as -1.
        in.videoMemoryMb = static_cast<uint32_t>((uint64_t{GrDeviceGetMetricU32(GR_METRIC_VIDEO_MEMORY, false)} + 0x80000) >> 20);
        in.gpuRank = GrDeviceGetMetricValue(GR_METRIC_BENCH_B_MS, false);
        in.secondRank = GrDeviceGetMetricValue(GR_METRIC_BENCH_A_MS, false);
    }
    in.cpuClass = machine.cpuClass;
    in.diskMBps = s_hooks.diskReadSpeedMBps();
    in.memoryMb = machine.memoryMb;
    in.macWrapper = machine.macWrapper;
    Options o = {};
    ChooseAutomatic(in, &o);
    SetAnimation(o.animation);
    SetEnvironment(o.environment);
    SetLodDistance(o.lodDistance);
    SetPostProc(o.postProc);
    SetReflections(o.reflections);
    SetSampling(o.sampling);
    SetShaders(o.shaders);
    SetShadows(o.shadows);
    SetCinema(o.cinema);
    SetTextureDetail(o.textureDetail);
    SetAntiAliasing(o.antiAliasing);
    SetCharModelLimit(o.charModelLimit);
    SetCharModelQuality(o.charModelQuality);
    // Just the flags that ChooseAutomatic decides are copied; taking its whole flag word would
    // clear the user's vsync, stereo and other bits.
    for (const uint32_t flag : {FLAG_BEST_TEXTURE_FILTERING, FLAG_DEPTH_BLUR, FLAG_HIGH_RES_CHARACTER, FLAG_SSAO,
                                FLAG_POST_PROC_400, FLAG_LIGHT_ADAPTATION})
        SetFlag(flag, o.flags >> flag & 1);
    // Comes last, so the flag ends up on whatever the setters above did to it.
    SetFlag(FLAG_AUTOMATIC, true);
}

// The tiers of the hardware; each step moves the start values by the
// amounts of the table, and the end clamps every option into its range.
void ChooseAutomatic(const AutoInputs& in, Options* out) {
    // Lower is better, as the inputs are benchmark times. A gpuRank of 10 gives tier 3, 25 gives
    // tier 2, 199 gives tier 1 and 200 gives tier 0.
    const int gpuTier = in.gpuRank <= 10 ? 3 : in.gpuRank <= 30 ? 2 : in.gpuRank < 200 ? 1 : 0;
    const int secondTier = in.secondRank <= 15 ? 2 : in.secondRank < 40 ? 1 : 0;
    // Signed on purpose: the steps below may push a value under zero or past its top, and the
    // clamps at the end sort that out. Weakest graphics with little video memory: shadows 3 - 2 -
    // 1 = 0 becomes 1, shaders 1 - 1 - 3 = -3 becomes 1, and cinema 3 becomes 1.
    int animation = 2, postProc = 2, environment = 2, reflections = 2, lodDistance = 2, shadows = 3;
    int charLimit = 3, charQuality = 3, cinema = 0, textureDetail = 0, shaders = 0;
    bool aa = true, filtering = true, depthBlur = true, highRes = true, ssao = true, feature400 = true;
    if (in.macWrapper) {
        environment = reflections = lodDistance = 1;
        shadows = 2;
    }
    switch (gpuTier) {
        case 0:
            reflections -= 2, postProc = 0, environment -= 1, lodDistance -= 1, shaders = 1, shadows -= 2, cinema = 1;
            aa = filtering = depthBlur = ssao = feature400 = false;
            break;
        case 1:
            reflections -= 1, postProc = 1, shadows -= 1, shaders = 2;
            aa = filtering = ssao = false;
            break;
        case 2: shaders = 3; break;
        // One above the final limit of 3, which leaves room for a penalty: with secondTier 0 the
        // fastest tier still ends at 3, while tier 2 drops to 2.
        default: shaders = 4; break;
    }
    if (secondTier == 0) {
        shaders -= 1, reflections -= 1, shadows -= 1, environment -= 1, lodDistance -= 1, textureDetail = 2,
            cinema += 1;
        aa = depthBlur = ssao = feature400 = false;
        highRes = filtering = false;
    } else if (secondTier == 1) {
        lodDistance -= 1, textureDetail = 1;
        highRes = filtering = false;
    }
    // Must follow the secondTier step, which assigns textureDetail where this one adds to it. With
    // secondTier 1 and 300 MB the sum is 1 + 1 = 2.
    if (in.videoMemoryMb < 256) {
        shaders -= 3, lodDistance -= 2, cinema += 1, environment -= 2, textureDetail += 2;
        highRes = ssao = feature400 = false;
    } else if (in.videoMemoryMb < 512) {
        lodDistance -= 1, environment -= 1, textureDetail += 1;
        highRes = ssao = feature400 = false;
    } else if (in.videoMemoryMb < 1024) {
        highRes = false;
    }
    // Animation and the two character values are assigned outright, since no earlier step changes
    // them; the map options are lowered further from what the graphics steps left.
    if (in.cpuClass == 0) {
        reflections -= 2, animation = 0, lodDistance -= 2, environment -= 1, charLimit = 1, shadows -= 1,
            charQuality = 1;
        highRes = false;
    } else if (in.cpuClass == 1) {
        reflections -= 1, animation = 1, environment -= 1, lodDistance -= 1, charLimit = 2, charQuality = 2;
        highRes = false;
    }
    if (in.diskMBps < 10)
        highRes = false;
    *out = Options{};
    out->animation = Clamp(animation, 0, 2);
    out->environment = Clamp(environment, 0, 2);
    out->lodDistance = Clamp(lodDistance, 0, 3);
    out->postProc = Clamp(postProc, 0, 2);
    out->reflections = Clamp(reflections, 0, 2);
    out->sampling = 1;
    out->shaders = Clamp(shaders, 1, 3);
    out->shadows = Clamp(shadows, 1, 4);
    out->cinema = Clamp(cinema, 0, 1);
    out->textureDetail = Clamp(textureDetail, 0, 2);
    out->antiAliasing = aa ? 1 : 0;
    out->charModelLimit = Clamp(charLimit, 0, 4);
    // Below 4096 MB the ceiling drops to 2, so the starting 3 is cut to 2 even on a fast
    // processor.
    out->charModelQuality = Clamp(charQuality, 0, in.memoryMb < 4096 ? 2 : 4);
    // Light adaptation follows postProc, which stays at 2 just for graphics tiers 2 and 3.
    out->flags = (filtering ? 1u << FLAG_BEST_TEXTURE_FILTERING : 0) | (depthBlur ? 1u << FLAG_DEPTH_BLUR : 0) |
                 (highRes ? 1u << FLAG_HIGH_RES_CHARACTER : 0) | (ssao ? 1u << FLAG_SSAO : 0) |
                 (feature400 ? 1u << FLAG_POST_PROC_400 : 0) | (postProc == 2 ? 1u << FLAG_LIGHT_ADAPTATION : 0);
}

}  // namespace GraphicSettings
