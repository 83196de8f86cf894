#pragma once
// The graphics settings: the player's display and quality options, kept in
// the local preferences as the chunk 'grfx', chosen from the hardware on
// first run or on request, and pushed to the parts of the engine that use
// them (device metrics, post-processing, map quality, agent views,
// cinematics, effects). They also exchange the options with the vendor's
// game-settings file (GsGfe.h).
//
// One context for the process (GsContextGet), used on the client context
// thread only. The engine parts above the device are reached through the
// hooks of GsSetHooks (the client main fills them; a null hook is skipped).

#include <cstdint>

#include "Services/TagList/TagList.h"
#include "Vara/Pref/Pref.h"

class CGfeSettings;
class CGrDevice;

// Listeners of the options dialog and the view.
struct IGraphicSettingsNotify {
    // From SetScreenMode, even when unchanged on its first call.
    virtual void OnScreenModeChanged(const uint32_t& newMode, const uint32_t& oldMode) = 0;
    // From the event hook after the display option (flag 10) changed.
    virtual void OnDisplayOptionChanged() = 0;

protected:
    ~IGraphicSettingsNotify() = default;
};

namespace GraphicSettings {

// The options in slot order; bit n of the applied mask is option n.
enum EOption : uint32_t {
    OPTION_ANIMATION = 0,
    OPTION_ANTIALIASING = 1,
    OPTION_CHAR_MODEL_LIMIT = 2,
    OPTION_CHAR_MODEL_QUALITY = 3,
    OPTION_CINEMA = 4,
    OPTION_ENVIRONMENT = 5,
    OPTION_FULLSCREEN_SIZE = 6,
    OPTION_GAMMA = 7,
    OPTION_LOD_DISTANCE = 8,
    OPTION_POST_PROC = 9,
    OPTION_REFLECTIONS = 10,
    OPTION_REFRESH = 11,
    OPTION_SAMPLING = 12,
    OPTION_SCREEN_MODE = 13,
    OPTION_SHADERS = 14,
    OPTION_SHADOWS = 15,
    OPTION_TEXTURE_DETAIL = 16,
    OPTION_WINDOW_POS = 17,
    OPTION_WINDOW_SIZE = 18,
    OPTIONS = 19,
};

// Bits of the flag word.
enum EFlag : uint32_t {
    FLAG_AUTOMATIC = 0,               // the options are AutoDetect's
    FLAG_BEST_TEXTURE_FILTERING = 1,
    FLAG_DEPTH_BLUR = 2,
    FLAG_EFFECT_LOD = 3,
    FLAG_HIGH_RES_CHARACTER = 4,
    FLAG_LIGHT_ADAPTATION = 5,
    FLAG_POST_PROC_400 = 6,            // post-processing feature 0x400
    FLAG_FIRST_RUN = 7,                // display defaults at the next device creation
    FLAG_SSAO = 8,
    FLAG_STEREO = 9,                   // device metric 17
    FLAG_DISPLAY_OPTION = 10,          // the Mac wrapper's display option
    FLAG_VSYNC = 11,
    FLAGS = 12,
};

enum EScreenMode : uint32_t {
    SCREEN_MODE_WINDOWED = 0,
    SCREEN_MODE_FULLSCREEN = 1,
    SCREEN_MODE_WINDOWED_FULLSCREEN = 2,
};

enum EPreset : uint32_t {
    PRESET_BEST_APPEARANCE = 0,
    PRESET_AUTOMATIC = 1,
    PRESET_BEST_PERFORMANCE = 2,
};

constexpr uint32_t DEFAULT_WIDTH = 1024;
constexpr uint32_t DEFAULT_HEIGHT = 768;
constexpr uint32_t DEFAULT_FLAGS = 0x89;  // automatic, effectLod, first run
constexpr float GAMMA_MIN = 0.5f;
constexpr float GAMMA_MAX = 3.5f;
// Local preferences of older builds are replaced by the defaults.
constexpr uint32_t OLDEST_GRAPHICS_BUILD = 15223;

// Post-processing enable bits the flags drive.
constexpr uint32_t POSTPROC_DEPTH_BLUR = 0x4;
constexpr uint32_t POSTPROC_LIGHT_ADAPTATION = 0x80;
constexpr uint32_t POSTPROC_DEFERRED = 0x100;
constexpr uint32_t POSTPROC_FEATURE_400 = 0x400;
constexpr uint32_t POSTPROC_SSAO = 0x8000;

// Device capability bits (metric 28) the settings compare.
constexpr uint32_t DEVCAP_STEREO = 0x400000;
constexpr uint32_t DEVCAP_HIGH_TEXTURES = 0x800000;

// Map quality categories.
enum EMapQuality : uint32_t {
    MAP_QUALITY_ENVIRONMENT = 0,
    MAP_QUALITY_LOD_DISTANCE = 1,
    MAP_QUALITY_REFLECTIONS = 3,
    MAP_QUALITY_SHADOWS = 4,
};

struct Pair {
    int32_t x;
    int32_t y;
    bool operator==(const Pair&) const = default;
};

// What the automatic choice and a few setters ask of the machine.
struct Machine {
    uint32_t memoryMb;    // physical memory
    uint32_t cpuClass;    // 0, 1 or 2
    bool is64Bit;         // always on this platform's builds
    bool macWrapper;      // the Mac wrapper is absent on this platform
};

// The engine parts above the device, and the machine; null hooks are skipped.
struct Hooks {
    void (*postProcSetAntiAliasing)(uint32_t mode);
    void (*postProcSetQuality)(uint32_t quality);
    void (*postProcSetSampling)(uint32_t sampling);
    void (*postProcSetEnabled)(uint32_t bits, bool on);
    void (*postProcReadCaps)();
    void (*mapSetQuality)(uint32_t category, uint32_t value);
    void (*mapSetEnvironmentDetailScale)(float scale);
    void (*mapRefreshQuality)();
    void (*agentSetCharModelLimit)(uint32_t value);
    void (*agentSetCharModelQuality)(uint32_t value);
    void (*cinemaSetQuality)(uint32_t value);
    void (*effectSetLod)(bool on);
    // Alt, Ctrl and Shift all held now (default: the input layer's key state).
    bool (*modifierChordHeld)();
    // Default: the system information module.
    void (*getMachine)(Machine* out);
    // Default: GsDiskReadSpeedMBps of the running program.
    uint32_t (*diskReadSpeedMBps)();
    // Default: the preference context's export of the local location.
    void (*setPrefsDirty)();
};

// The stored values, read and written directly by the preference chunk and
// the vendor file (no setter runs).
struct Options {
    uint32_t animation;
    uint32_t antiAliasing;
    uint32_t charModelLimit;
    uint32_t charModelQuality;
    uint32_t cinema;
    uint32_t environment;
    uint32_t flags;
    uint32_t frameLimit;
    Pair fullscreenSize;
    float gamma;
    uint32_t lodDistance;
    uint32_t postProc;
    uint32_t reflections;
    uint32_t refresh;
    uint32_t sampling;
    uint32_t screenMode;
    uint32_t shaders;
    uint32_t shadows;
    uint32_t textureDetail;
    Pair windowPos;
    Pair windowSize;
};

// The inputs of the automatic choice.
struct AutoInputs {
    uint32_t videoMemoryMb;
    int32_t gpuRank;        // device metric 32, smaller is better
    int32_t secondRank;     // device metric 33
    uint32_t cpuClass;
    uint32_t diskMBps;
    uint32_t memoryMb;
    bool macWrapper;
};
// The choice: the option values (flags: bits 1, 2, 4, 5, 6, 8 only).
void ChooseAutomatic(const AutoInputs& in, Options* out);

class CContext final : public IPrefNotify {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void AttachPrefs();
    void DetachPrefs();
    void StartUp();
    void ShutDown();
    // Creates the graphics device from the settings; *result is the
    // creation's result (non-zero on success). Returns whether a device
    // mode could be activated. The made device (the caller releases it, also
    // when no mode could be activated) and the device's error code when it
    // could not be made go to `device` and `error` when given.
    bool CreateDevice(uint32_t* result, uint32_t window, CGrDevice** device = nullptr, uint32_t* error = nullptr);
    void ApplyPreset(uint32_t kind);
    void AddNotify(IGraphicSettingsNotify* listener);
    void RemoveNotify(IGraphicSettingsNotify* listener);

    uint32_t GetAnimation() const { return m_options.animation; }
    void SetAnimation(uint32_t value);
    uint32_t GetAntiAliasing() const { return m_options.antiAliasing; }
    void SetAntiAliasing(uint32_t value);
    uint32_t GetCharModelLimit() const { return m_options.charModelLimit; }
    void SetCharModelLimit(uint32_t value);
    uint32_t GetCharModelQuality() const { return m_options.charModelQuality; }
    void SetCharModelQuality(uint32_t value);
    uint32_t GetCinema() const { return m_options.cinema; }
    void SetCinema(uint32_t value);
    uint32_t GetEnvironment() const { return m_options.environment; }
    void SetEnvironment(uint32_t value);
    bool GetFlag(uint32_t flag) const { return flag < FLAGS && (m_options.flags >> flag & 1); }
    void SetFlag(uint32_t flag, bool on);
    uint32_t GetFrameLimit() const { return m_options.frameLimit; }
    void SetFrameLimit(uint32_t value);
    void GetFullscreenSize(Pair* out) const { *out = m_options.fullscreenSize; }
    void SetFullscreenSize(const Pair& value);
    float GetGamma() const { return m_options.gamma; }
    void SetGamma(float value);
    uint32_t GetLodDistance() const { return m_options.lodDistance; }
    void SetLodDistance(uint32_t value);
    uint32_t GetPostProc() const { return m_options.postProc; }
    void SetPostProc(uint32_t value);
    uint32_t GetReflections() const { return m_options.reflections; }
    void SetReflections(uint32_t value);
    uint32_t GetRefreshRate() const { return m_options.refresh; }
    void SetRefreshRate(uint32_t value);
    uint32_t GetSampling() const { return m_options.sampling; }
    void SetSampling(uint32_t value);
    uint32_t GetScreenMode() const { return m_options.screenMode; }
    void SetScreenMode(uint32_t value);
    uint32_t GetShaders() const { return m_options.shaders; }
    void SetShaders(uint32_t value);
    uint32_t GetShadows() const { return m_options.shadows; }
    void SetShadows(uint32_t value);
    uint32_t GetTextureDetail() const { return m_options.textureDetail; }
    void SetTextureDetail(uint32_t value);
    void GetWindowPos(Pair* out) const { *out = m_options.windowPos; }
    void SetWindowPos(const Pair& value);
    void GetWindowSize(Pair* out) const { *out = m_options.windowSize; }
    void SetWindowSize(const Pair& value);

    // Every option setter with its own value, then the flags.
    void ApplyAll();
    // The defaults, stored without applying (dirty for each change).
    void ResetDefaults();
    void AutoDetect();
    void ApplyDisplayDefaults();

    // The stored values (the chunk and the vendor file change them directly).
    const Options& GetOptions() const { return m_options; }
    Options& EditOptions() { return m_options; }
    uint32_t GetAppliedOptions() const { return m_appliedOptions; }
    uint32_t GetAppliedFlags() const { return m_appliedFlags; }
    void SetPrefsDirty();
    CGfeSettings* GetGfe() { return m_gfe; }
    // The vendor file's options registered with the current values (once).
    void InitGfe();
    // After every export: the vendor file written with the current values.
    void OnPrefExportGfeOverride();
    // After every import: the vendor file read back into the options.
    void ImportGfe();
    // The event hook: tells the listeners when the display option changed.
    void OnEventHook();

    // IPrefNotify: the 'grfx' chunk of the local location (GsPref.cpp).
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation location, uint32_t build) override;
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override;
    void OnPrefCharacterData(const void*, uint32_t) override {}

private:
    // The setter pattern: false when the value is stored and applied already.
    bool Store(uint32_t option, uint32_t* field, uint32_t value);
    void ApplyFlag(uint32_t flag, bool on);
    void QualityChanged() { SetFlag(FLAG_AUTOMATIC, false); }
    void ApplyScreenMode(uint32_t mode, uint32_t old);
    bool ActivateMode();
    void CheckFullscreenMode();
    void WriteDeviceMetrics();

    CGfeSettings* m_gfe = nullptr;
    bool m_gfeRegistered = false;
    bool m_notifyPending = false;
    bool m_prefsAttached = false;
    TTagList<IGraphicSettingsNotify> m_notify;
    Options m_options = {};
    uint32_t m_appliedOptions = 0;
    uint32_t m_appliedFlags = 0;
};

}  // namespace GraphicSettings

GraphicSettings::CContext* GsContextGet();
void GsSetHooks(const GraphicSettings::Hooks& hooks);
const GraphicSettings::Hooks& GsGetHooks();
// The options dialog's gamma slider (0..1).
inline float GsGammaFromSlider(float x) { return x * 3.0f + 0.5f; }
inline float GsSliderFromGamma(float g) { return (g - 0.5f) / 3.0f; }
// Bytes per second of unbuffered reads of the file, in MB/s, over at most
// 10 ms, at least 1 once a read succeeded; 0 when it cannot be read or no
// time passed.
uint32_t GsDiskReadSpeedMBps(const char16_t* path);
// The vendor's settings file is written and read only when enabled: by the
// setting VL_GFE_SETTINGS=1 (read by GsStartup) or by tests.
void GsEnableGfe(bool on);
bool GsIsGfeEnabled();
void GsReadGfeSetting();
// Makes the context; its teardown destroys it.
void GsStartup();
// A fresh context and default hooks, for the module's tests.
void GsReset();
