#pragma once
// The game's graphics device and what it reports of its frames: the device
// the view draws through (the OpenGL back end on a display, the null device
// without one or when the OpenGL one does not open), made as the graphics
// settings say (screen mode, sizes, vertical sync) on its window, the frame
// summary after a number of frames and the screenshots.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/View/ViewSlots.h"

class CGrDevice;

// Frames before the summary when VL_RUN_FRAMES does not say.
constexpr uint32_t MAIN_SUMMARY_FRAMES = 300;

// The view's device creation: the chosen back end when it can draw here
// (OpenGL needs a display), else the null device, made through the graphics
// settings; a device that does not open is replaced by the null device with
// one line saying so. Returns the device window (a non-null stand-in for a
// device without one), or null with the view's failure kind (0 the card is
// not supported, 1 no 3D output) when not even the null device opens.
// `line` prints the program's lines.
void* MainFramesCreateDevice(uint32_t* failureKind, void (*line)(const char* text));
// The device MainFramesCreateDevice made (null before and after it).
CGrDevice* MainFramesDevice();
void MainFramesReleaseDevice();
// The back buffer's size in pixels (the window's client area); 0 x 0
// without a device.
void MainFramesBackBufferSize(uint32_t size[2]);
// The view's message box: the embedded texts in the system's language.
void MainFramesMessageBox(uint32_t caption, uint32_t body, uint32_t button, uint32_t kind);

// The frames of a play: each frame's time and the device's counters for
// it, and the summary line of them.
class CMainFrameStats {
public:
    // One ended frame: its time in milliseconds and what it drew.
    void Add(float milliseconds, uint32_t draws, uint32_t triangles);
    uint32_t Count() const { return m_times.Count(); }
    // The value below which `percent` of the frame times lie (nearest rank).
    float Percentile(float percent) const;
    // "frames F, frame time median M ms, 99th percentile P ms, D draws per
    // frame, T triangles per frame, textures X MiB, models Y MiB".
    void Summary(uint64_t textureBytes, uint64_t modelBytes, char* out, unsigned size) const;

private:
    TArray<float> m_times;
    uint64_t m_draws = 0;
    uint64_t m_triangles = 0;
};

// The pace of a stretch of frames (a screen while it shows, the frames of
// the summary): the frames presented, the wall time and the processor time
// of the whole process over them (every thread's: the software
// rasteriser's and the sound's too), as the clocks stood at each present.
class CMainFramePace {
public:
    // The stretch begins at a present; the frames presented after it count.
    void Start(double wallSeconds, double cpuSeconds);
    void Frame(double wallSeconds, double cpuSeconds);
    bool Started() const { return m_started; }
    uint32_t Frames() const { return m_frames; }
    void Reset() { *this = CMainFramePace(); }
    // "F frames in S s (R frames a second), C ms of processor time per
    // frame (P% of one core)"; false before a frame has counted.
    bool Describe(char* out, unsigned size) const;

private:
    bool m_started = false;
    uint32_t m_frames = 0;
    double m_wallStart = 0, m_cpuStart = 0, m_wall = 0, m_cpu = 0;
};

// The clocks CMainFramePace takes: the monotonic clock and the process's
// processor time, in seconds.
void MainFramesClocks(double* wallSeconds, double* cpuSeconds);

// A whole number from the environment within [low, high], else `fallback`.
uint32_t MainFramesEnvNumber(const char16_t* name, uint32_t low, uint32_t high, uint32_t fallback);

// Writes the device's frame as a PNG file; false (with the reason in
// `why`) when the frame could not be read or the file not written.
bool MainFramesWriteScreenshot(const char16_t* path, uint32_t width, uint32_t height, const char** why);

// The graphics settings in the view: started (their options applied to the
// engine) with the view's contexts, and told the window's mode after a
// change of its size (Alt+Enter, the maximise box) and a plain window's
// position after a move.
void MainFramesSettingsLife(void* self, View::ViewLifecycle op);
void MainFramesSettingsTakeScreenMode();
void MainFramesSettingsTakeWindowPos();

// The graphics settings' frame limit, which caps the frame rate in the
// game (1 is 60, 2 is 30 frames a second, anything else no cap); 0 before
// the settings exist. Elsewhere -fps sets the rate (60 without it).
uint32_t MainFramesFrameLimit();

// The play's screenshots for VL_RUN_SCREENSHOT=FILE.png, of the back
// buffer's size: the world view's frame in FILE.png, the character-select
// screen's in FILE-select.png (the name without ".png" gets "-select.png")
// and the loading screen's last frame, its map loaded, in FILE-load.png.
enum MainScreenshot : uint32_t {
    MAIN_SCREENSHOT_WORLD,
    MAIN_SCREENSHOT_SELECT,
    MAIN_SCREENSHOT_LOAD,
};
// The file of the screenshot for the variable's value; false when the
// name does not fit in `chars`.
bool MainFramesScreenshotPath(const char16_t* value, MainScreenshot which, char16_t* path, unsigned chars);
// Whether VL_RUN_SCREENSHOT asks for the screenshots.
bool MainFramesScreenshotWanted();
// A named screenshot of the next frame presented (a tour's), in FILE-NAME.png
// beside VL_RUN_SCREENSHOT's FILE.png: asked for, and written by the
// frame's present (before the device ends the frame), which says where (or
// why not) through `line`. A second ask before the frame replaces the first.
void MainFramesScreenshotNext(const char* name);
// Whether a screenshot asked for with MainFramesScreenshotNext waits for its frame.
bool MainFramesScreenshotPending();
void MainFramesScreenshotAsked(void (*line)(const char* text));
// Writes the screenshot of the device's frame when VL_RUN_SCREENSHOT asks
// for one, and says where (or why not) through `line`.
void MainFramesScreenshotAt(MainScreenshot which, void (*line)(const char* text));
