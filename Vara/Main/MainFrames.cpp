// The game's device, its frame summary and its screenshot.

#include "Vara/Main/MainFrames.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Input/Input.h"
#include "Engine/Window/Win.h"
#include "Services/MessageBox/MbDlg.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Main/MainProduct.h"

namespace {

constexpr double MIB = 1024.0 * 1024.0;

// The game's device, made by the view's frame start and released with the play.
constinit CGrDevice* s_device = nullptr;
// The display the OpenGL device's window is on, held open for as long as
// the device lives: the device's own start of the video then finds the
// display's driver running and never falls to a driver that shows nothing.
constinit bool s_displayHeld = false;

// The device through the graphics settings: their screen mode, sizes and
// vertical sync, the display defaults on a first run. Without a render
// thread: the view's frame is the device's frame, read back the same way
// whether it is shown in a window or not. Null with the device's error.
CGrDevice* OpenThroughSettings(uint32_t* error) {
    GraphicSettings::CContext* settings = GsContextGet();
    *error = GR_DEVICE_ERROR_OPEN;
    if (!settings)
        return nullptr;
    CGrDevice* device = nullptr;
    uint32_t made = 0;
    const bool activated = settings->CreateDevice(&made, DDI_OPEN_NO_RENDER_THREAD, &device, error);
    if (activated)
        return device;
    // Made but no mode of it shows: the device goes again.
    if (device) {
        GrDeviceRelease(device);
        *error = GR_DEVICE_ERROR_SETTINGS;
    }
    return nullptr;
}

const char* ModeWords(uint32_t mode) {
    int32_t borderless = 0;
    GrDeviceGetModeMetric(GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, &borderless, false);
    switch (mode) {
        case GR_MODE_FULLSCREEN: return ", full screen";
        case GR_MODE_WINDOWED: return borderless ? ", windowed full screen" : ", in a window";
        default: return "";
    }
}

void TellDevice(D3d9BackEnd backEnd, void (*line)(const char* text)) {
    uint32_t size[2] = {0, 0};
    MainFramesBackBufferSize(size);
    char text[192];
    // The null device draws nowhere a player looks: its mode is no window.
    StrPrintf(text, sizeof text, "Vl2: drawing on the %s graphics device (%ux%u%s)", D3d9GetBackEndName(backEnd),
              size[0], size[1], backEnd == D3D9_BACKEND_NULL ? "" : ModeWords(GrDeviceGetMode()));
    line(text);
}

// What the automatic settings chose on the new device from its benchmark.
void TellAutomaticChoice(void (*line)(const char* text)) {
    const GraphicSettings::CContext* settings = GsContextGet();
    if (!settings || !settings->GetFlag(GraphicSettings::FLAG_AUTOMATIC))
        return;
    char text[192];
    StrPrintf(text, sizeof text,
              "Vl2: the automatic graphics settings read the device's benchmark (%d ms, %d ms): shaders %u, "
              "post-processing %u, shadows %u, anti-aliasing %u, render sampling %u",
              GrDeviceGetMetricValue(GR_METRIC_BENCH_B_MS, false), GrDeviceGetMetricValue(GR_METRIC_BENCH_A_MS, false),
              settings->GetShaders(), settings->GetPostProc(), settings->GetShadows(), settings->GetAntiAliasing(),
              settings->GetSampling());
    line(text);
}

// The view hands the window on to the frame start; a device without one
// (no handle) still draws, so the device stands for its window then.
void* DeviceWindow() {
    const uint32_t window = GrDeviceGetWindow();
    return window ? reinterpret_cast<void*>(static_cast<uintptr_t>(window)) : static_cast<void*>(s_device);
}

// The view's failure kinds: 0 the card is not supported, 1 no 3D output.
uint32_t FailureKind(uint32_t error) { return error == GR_DEVICE_ERROR_CAPS ? 0u : 1u; }

}  // namespace

void* MainFramesCreateDevice(uint32_t* failureKind, void (*line)(const char* text)) {
    char text[192];
    *failureKind = 1;
    if (s_device)
        return DeviceWindow();
    // OpenGL draws for a display; without one the frames go to the null
    // device, which draws nothing but counts and checks everything.
    if (D3d9GetBackEnd() == D3D9_BACKEND_GL && !s_displayHeld) {
        s_displayHeld = WinOpenDisplay();
        if (!s_displayHeld)
            D3d9SelectBackEnd("null");
    }
    const D3d9BackEnd chosen = D3d9GetBackEnd();
    uint32_t error = 0;
    s_device = OpenThroughSettings(&error);
    if (!s_device && chosen != D3D9_BACKEND_NULL) {
        StrPrintf(text, sizeof text,
                  "Vl2: the %s graphics device could not be created (error %u): drawing on the null device instead",
                  D3d9GetBackEndName(chosen), error);
        line(text);
        // The failed device's window went as the last one shown, which asks
        // the loop to end: the game goes on on the null device.
        InputDropQueuedQuit();
        D3d9SelectBackEnd("null");
        s_device = OpenThroughSettings(&error);
    }
    if (D3d9GetBackEnd() != D3D9_BACKEND_GL && s_displayHeld) {
        WinCloseDisplay();
        s_displayHeld = false;
    }
    if (!s_device) {
        StrPrintf(text, sizeof text, "Vl2: the null graphics device could not be opened (error %u)", error);
        line(text);
        *failureKind = FailureKind(error);
        return nullptr;
    }
    TellDevice(D3d9GetBackEnd(), line);
    TellAutomaticChoice(line);
    return DeviceWindow();
}

CGrDevice* MainFramesDevice() { return s_device; }

void MainFramesReleaseDevice() {
    if (!s_device)
        return;
    GrDeviceRelease(s_device);
    s_device = nullptr;
    if (s_displayHeld) {
        WinCloseDisplay();
        s_displayHeld = false;
    }
}

void MainFramesBackBufferSize(uint32_t size[2]) {
    size[0] = size[1] = 0;
    if (!GrDeviceIsAvailable())
        return;
    size[0] = GrDeviceGetMetricU32(GR_METRIC_WIDTH, false);
    size[1] = GrDeviceGetMetricU32(GR_METRIC_HEIGHT, false);
}

void MainFramesMessageBox(uint32_t caption, uint32_t body, uint32_t button, uint32_t kind) {
    const int language = UiLanguageFromSystem();
    TString<char16_t> title, message, label;
    ConstTxtEmbGetWide(caption, language, &title);
    ConstTxtEmbGetWide(body, language, &message);
    ConstTxtEmbGetWide(button, language, &label);
    MbShow(title.Str(), message.Str(), label.Str(), kind, 0);
}

void CMainFrameStats::Add(float milliseconds, uint32_t draws, uint32_t triangles) {
    m_times.Add(milliseconds);
    m_draws += draws;
    m_triangles += triangles;
}

float CMainFrameStats::Percentile(float percent) const {
    const unsigned count = m_times.Count();
    if (!count)
        return 0.0f;
    TArray<float> sorted;
    for (unsigned i = 0; i < count; ++i)
        sorted.Add(m_times[i]);
    std::sort(sorted.Data(), sorted.Data() + count);
    // Nearest rank: the smallest time with at least `percent` of the
    // frames at or below it.
    const double rank = std::ceil(static_cast<double>(percent) / 100.0 * count);
    const unsigned index = rank < 1.0 ? 0u : std::min(count, static_cast<unsigned>(rank)) - 1;
    return sorted[index];
}

void CMainFrameStats::Summary(uint64_t textureBytes, uint64_t modelBytes, char* out, unsigned size) const {
    const unsigned count = m_times.Count();
    const double frames = count ? static_cast<double>(count) : 1.0;
    StrPrintf(out, size,
              "Vl2: frames %u, frame time median %.3f ms, 99th percentile %.3f ms, %.1f draws per frame, %.0f "
              "triangles per frame, textures %.1f MiB, models %.1f MiB",
              count, static_cast<double>(Percentile(50.0f)), static_cast<double>(Percentile(99.0f)),
              static_cast<double>(m_draws) / frames, static_cast<double>(m_triangles) / frames,
              static_cast<double>(textureBytes) / MIB, static_cast<double>(modelBytes) / MIB);
}

void CMainFramePace::Start(double wallSeconds, double cpuSeconds) {
    *this = CMainFramePace();
    m_started = true;
    m_wallStart = m_wall = wallSeconds;
    m_cpuStart = m_cpu = cpuSeconds;
}

void CMainFramePace::Frame(double wallSeconds, double cpuSeconds) {
    if (!m_started)
        return;
    ++m_frames;
    m_wall = wallSeconds;
    m_cpu = cpuSeconds;
}

bool CMainFramePace::Describe(char* out, unsigned size) const {
    const double wall = m_wall - m_wallStart;
    if (!m_frames || wall <= 0)
        return false;
    const double cpu = std::max(0.0, m_cpu - m_cpuStart);
    StrPrintf(out, size,
              "%u frames in %.1f s (%.1f frames a second), %.1f ms of processor time per frame (%.0f%% of one core)",
              m_frames, wall, m_frames / wall, cpu * 1000.0 / m_frames, cpu * 100.0 / wall);
    return true;
}

void MainFramesClocks(double* wallSeconds, double* cpuSeconds) {
    *wallSeconds = static_cast<double>(TimeGetPerfCounter()) / static_cast<double>(TimeGetPerfFrequency());
    uint64_t cpu = 0;
    TimeGetProcessCpuTime(&cpu);
    *cpuSeconds = static_cast<double>(cpu) / 1e9;
}

uint32_t MainFramesEnvNumber(const char16_t* name, uint32_t low, uint32_t high, uint32_t fallback) {
    char16_t value[16];
    const unsigned length = EnvGetVariable(name, 16, value);
    if (!length || length >= 16)
        return fallback;
    uint64_t number = 0;
    for (unsigned i = 0; i < length; ++i) {
        if (value[i] < u'0' || value[i] > u'9')
            return fallback;
        number = number * 10 + static_cast<uint64_t>(value[i] - u'0');
    }
    return number < low || number > high ? fallback : static_cast<uint32_t>(number);
}

bool MainFramesWriteScreenshot(const char16_t* path, uint32_t width, uint32_t height, const char** why) {
    TArray<uint8_t> pixels;
    pixels.SetCount(width * height * 4);
    const uint32_t size[2] = {width, height};
    GrDeviceReadPixels(GR_FORMAT_XRGB_8888, size, pixels.Data());
    const uint8_t* levels[1] = {pixels.Data()};
    TArray<uint8_t> file;
    if (!ImgPngWrite(levels, GR_FORMAT_XRGB_8888, width, height, 1, &file, TARGET_PLATFORM_WIN32, 0)) {
        *why = "the frame could not be coded as PNG";
        return false;
    }
    CFileStream* stream = FileStreamCreate(path);
    if (!stream) {
        *why = "the file could not be created";
        return false;
    }
    const bool written = FileStreamWrite(stream, file.Data(), file.Count()) && FileStreamFlush(stream);
    FileStreamClose(stream);
    if (!written)
        *why = "the file could not be written";
    return written;
}

namespace {

// FILE.png (or FILE) and SUFFIX → FILE SUFFIX in `path`; false when it does not fit.
bool StemWithSuffix(const char16_t* value, const char16_t* suffix, char16_t* path, unsigned chars) {
    const unsigned length = StrLen(value);
    const unsigned suffixChars = StrLen(suffix);
    const unsigned stem = length >= 4 && !StrCmpI(value + length - 4, u".png") ? length - 4 : length;
    if (stem + suffixChars >= chars)
        return false;
    for (unsigned i = 0; i < stem; ++i)
        path[i] = value[i];
    for (unsigned i = 0; i <= suffixChars; ++i)
        path[stem + i] = suffix[i];
    return true;
}

} // namespace

bool MainFramesScreenshotPath(const char16_t* value, MainScreenshot which, char16_t* path, unsigned chars) {
    if (which == MAIN_SCREENSHOT_WORLD) {
        if (StrLen(value) >= chars)
            return false;
        StrCopy(path, value, chars);
        return true;
    }
    return StemWithSuffix(value, which == MAIN_SCREENSHOT_LOAD ? u"-load.png" : u"-select.png", path, chars);
}

bool MainFramesScreenshotWanted() {
    char16_t value[ENV_MAX_PATH];
    return EnvGetVariable(u"VL_RUN_SCREENSHOT", ENV_MAX_PATH, value) != 0;
}

namespace {

// Writes the device's frame to `path` and says so as "the WHOSE screenshot".
void WriteScreenshot(const char16_t* path, const char* whose, void (*line)(const char* text)) {
    char shown[ENV_MAX_PATH * 3];
    char text[ENV_MAX_PATH * 3 + 160];
    StrConvertWideToUtf8(shown, path, sizeof shown);
    const char* why = "there is no graphics device";
    uint32_t size[2] = {0, 0};
    MainFramesBackBufferSize(size);
    if (GrDeviceIsAvailable() && !size[0])
        why = "the frame has no area";
    else if (GrDeviceIsAvailable() && MainFramesWriteScreenshot(path, size[0], size[1], &why))
        StrPrintf(text, sizeof text, "Vl2: the %s screenshot is in %s", whose, shown);
    else
        StrPrintf(text, sizeof text, "Vl2: no screenshot in %s: %s", shown, why);
    line(text);
}

void SayTooLong(const char16_t* value, void (*line)(const char* text)) {
    char shown[ENV_MAX_PATH * 3];
    char text[ENV_MAX_PATH * 3 + 96];
    StrConvertWideToUtf8(shown, value, sizeof shown);
    StrPrintf(text, sizeof text, "Vl2: no screenshot beside %s: the name is too long", shown);
    line(text);
}

// The name of the next frame's screenshot a tour asked for; empty for none.
constexpr unsigned SHOT_NAME_CHARS = 96;
constinit char s_nextShot[SHOT_NAME_CHARS] = {};

}  // namespace

void MainFramesScreenshotAt(MainScreenshot which, void (*line)(const char* text)) {
    char16_t value[ENV_MAX_PATH];
    const unsigned length = EnvGetVariable(u"VL_RUN_SCREENSHOT", ENV_MAX_PATH, value);
    if (!length || length >= ENV_MAX_PATH)
        return;
    char16_t path[ENV_MAX_PATH];
    if (!MainFramesScreenshotPath(value, which, path, ENV_MAX_PATH))
        return SayTooLong(value, line);
    WriteScreenshot(path,
                    which == MAIN_SCREENSHOT_SELECT ? "character-select screen's"
                    : which == MAIN_SCREENSHOT_LOAD ? "loading screen's"
                                                    : "world view's",
                    line);
}

void MainFramesScreenshotNext(const char* name) { StrCopy(s_nextShot, name ? name : "", SHOT_NAME_CHARS); }

bool MainFramesScreenshotPending() { return s_nextShot[0] != 0; }

void MainFramesScreenshotAsked(void (*line)(const char* text)) {
    if (!s_nextShot[0])
        return;
    char name[SHOT_NAME_CHARS];
    StrCopy(name, s_nextShot, SHOT_NAME_CHARS);
    s_nextShot[0] = 0;
    char16_t value[ENV_MAX_PATH];
    const unsigned length = EnvGetVariable(u"VL_RUN_SCREENSHOT", ENV_MAX_PATH, value);
    if (!length || length >= ENV_MAX_PATH)
        return;
    // FILE.png → FILE-NAME.png.
    char16_t suffix[SHOT_NAME_CHARS + 8];
    unsigned at = 0;
    suffix[at++] = u'-';
    for (unsigned i = 0; name[i]; ++i)
        suffix[at++] = static_cast<char16_t>(name[i]);
    for (const char16_t c : {u'.', u'p', u'n', u'g', u'\0'})
        suffix[at++] = c;
    char16_t path[ENV_MAX_PATH];
    if (!StemWithSuffix(value, suffix, path, ENV_MAX_PATH))
        return SayTooLong(value, line);
    char whose[SHOT_NAME_CHARS + 16];
    StrPrintf(whose, sizeof whose, "tour's %s", name);
    WriteScreenshot(path, whose, line);
}

void MainFramesSettingsLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_START)
        return;
    if (GraphicSettings::CContext* settings = GsContextGet())
        settings->StartUp();
}

void MainFramesSettingsTakeScreenMode() {
    GraphicSettings::CContext* settings = GsContextGet();
    if (!settings || !GrDeviceIsAvailable())
        return;
    uint32_t mode = GraphicSettings::SCREEN_MODE_FULLSCREEN;
    switch (GrDeviceGetMode()) {
        case GR_MODE_FULLSCREEN: break;
        case GR_MODE_WINDOWED:
            mode = GrDeviceGetModeMetricValue(GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, false)
                       ? GraphicSettings::SCREEN_MODE_WINDOWED_FULLSCREEN
                       : GraphicSettings::SCREEN_MODE_WINDOWED;
            break;
        default: return;  // a hidden device has no mode of the player's
    }
    if (mode != settings->GetScreenMode())
        settings->SetScreenMode(mode);
}

void MainFramesSettingsTakeWindowPos() {
    GraphicSettings::CContext* settings = GsContextGet();
    if (!settings || !GrDeviceIsAvailable() || GrDeviceGetMode() != GR_MODE_WINDOWED ||
        GrDeviceGetModeMetricValue(GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, false))
        return;
    const GraphicSettings::Pair pos = {GrDeviceGetModeMetricValue(GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, false),
                                       GrDeviceGetModeMetricValue(GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, false)};
    settings->SetWindowPos(pos);
}

uint32_t MainFramesFrameLimit() {
    const GraphicSettings::CContext* settings = GsContextGet();
    return settings ? settings->GetFrameLimit() : 0;
}
