#pragma once
// Screenshots of the game view. A capture asks the view for a capture render
// (one picture, the two eyes of a stereoscopic pair side by side, or the
// tiles of a picture at a multiple of the screen's size), reads each pass
// back from the device into one picture, and when the last pass is in either
// writes it into the "Screens" folder of the player's documents folder
// (vl001.jpg, vl002.jpg, ...; ".jps" for a pair, ".bmp" with the flag "bmp"
// or when the JPEG cannot be written) with a system chat line naming the
// file, or hands the coded bytes to a caller (the bug report). Client
// context thread only; one capture at a time.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace Ui {

constexpr uint32_t SCREENSHOT_FLAG_HIDE_EXCLUDED = 1;
constexpr uint32_t SCREENSHOT_FLAG_STEREOSCOPIC = 2;
constexpr uint32_t SCREENSHOT_FLAG_HIGH_RES = 4;
constexpr unsigned SCREENSHOT_DETAIL_MODES = 2;    // 0 full detail for the capture, 1 as set
constexpr unsigned SCREENSHOT_FILENAME_MODES = 2;  // 0 the player's position, 1 numbered
constexpr unsigned SCREENSHOT_NAME_CHARS = 260;
constexpr const char16_t* SCREENSHOT_FOLDER = u"Screens";
constexpr unsigned SCREENSHOT_MAX_NUMBER = 999;

// What the service needs of the program; empty members take the defaults
// (the view's capture render, the device's frame, the system chat line, the
// product folder under the user's data folder, the parameter "bmp").
struct ScreenshotHooks {
    // The product folder in the user's documents folder.
    bool (*documentsFolder)(unsigned chars, char16_t* folder);
    // The command-line flag "bmp".
    bool (*bmpFlag)();
    // The controlled character's position; false without one.
    bool (*playerPosition)(float position[3]);
    // The line the player reads about the capture (system chat).
    void (*line)(const char16_t* text);
    // Asks the view to render a capture; `onRendered` is called after each
    // pass. False when there is no view to ask.
    bool (*requestRender)(void (*onRendered)(uint32_t pass, uint32_t tile, uint32_t tilesPerSide), uint32_t flags);
    // The rendered frame's size; false without a device.
    bool (*frameSize)(uint32_t size[2]);
    // The frame's pixels as XRGB 8888, size[0] * size[1] values.
    void (*readFrame)(const uint32_t size[2], uint32_t* pixels);
    // The tiles along a side of a high-resolution picture (the camera's
    // screenshot scale).
    float (*tileScale)();
};
void ScreenshotSetHooks(const ScreenshotHooks& hooks);

using ScreenshotPostCallback = void (*)(TArray<uint8_t>* bytes, void* user);

// Starts a capture (nothing while one runs).
void ScreenshotTake(uint32_t flags);
// The same, the coded picture going to the callback; false while a capture runs.
bool ScreenshotTakeWithCallback(uint32_t flags, ScreenshotPostCallback callback, void* user);
bool ScreenshotIsCapturing();

uint32_t ScreenshotGetDetailMode();
void ScreenshotSetDetailMode(uint32_t mode);
uint32_t ScreenshotGetFilenameMode();
void ScreenshotSetFilenameMode(uint32_t mode);

// The developer toggles of the two modes: each flips its mode and tells the
// player what captures do now (the system chat line). The detail mode does
// not change while a capture runs (false, nothing said).
bool ScreenshotToggleDetailMode();
void ScreenshotToggleFilenameMode();

// The key bindings' capture modes (0 normal, 2 stereoscopic, 5 high
// resolution), for the interface's screenshot hook.
void ScreenshotFromBinding(uint32_t mode);

// The file of the next picture in `folder`, made when missing: the numbered
// name (mode 1) or the position's (mode 0; a taken name gets "-2", "-3", ...).
// False with the reason when there is none.
bool ScreenshotMakeFileName(const char16_t* folder, uint32_t filenameMode, const float* position, char16_t* path,
                            unsigned chars, const char** why);
// Writes an XRGB picture to `path` in the format of its extension, falling
// back to ".bmp" beside it (always with `bmp`); `path` ends as the file
// written. False with the reason when nothing could be written.
bool ScreenshotSaveFile(char16_t* path, unsigned chars, const uint32_t* pixels, uint32_t width, uint32_t height,
                        bool stereoscopic, bool bmp, const char** why);

}  // namespace Ui
