// The screenshot service: the capture's passes, its file name and its file.

#include "Vara/Ui/Services/Screenshot/Screenshot.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/MapPrefs.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/View/ViewContext.h"
#include "Vara/World/Frame/WldChat.h"

namespace Ui {

namespace {

// Captures the game view as a small state machine held in the statics below. ShotStart sizes the
// buffers, marks which passes are due and asks for a render; ShotOnRendered copies each finished
// pass into the output picture. Once no pass is due, ShotFinish codes the picture for a callback
// or writes it to a file, and ShotEnd puts the interface and the preferences back.
// s_waitingForRenders both blocks a second capture and tells expected passes from stray ones, so
// it is set before the render is requested. Hooks other than the player's position go through
// ShotPick, which falls back to a default.
constexpr uint32_t SHOT_MODE_FLAGS = 7;
// Octal: the folder's owner may read, write and enter it, nobody else.
constexpr unsigned SHOT_FOLDER_MODE = 0700;
// The most "-N" forms of a position's name tried.
constexpr unsigned SHOT_MAX_SUFFIX = 999;

enum ShotKind : uint32_t { SHOT_KIND_NORMAL = 0, SHOT_KIND_STEREOSCOPIC = 1, SHOT_KIND_HIGH_RES = 2 };

ScreenshotHooks s_shotHooks = {};
constinit uint32_t s_detailMode = 0;
constinit uint32_t s_filenameMode = 1;
// One bit per pass still due, indexed by the eye number: 1 (bit 0) for an ordinary capture, 6
// (bits 1 and 2) for a stereoscopic pair. Nonzero means a capture is running.
constinit uint32_t s_waitingForRenders = 0;
// The frame's size when the capture started; every pass is read back at this size.
constinit uint32_t s_shotSourceDims[2] = {0, 0};
// The finished picture's size: the frame's, twice its width for a pair, or a multiple of both
// sides in high resolution.
constinit uint32_t s_shotOutputDims[2] = {0, 0};
constinit uint32_t s_shotKind = SHOT_KIND_NORMAL;
constinit bool s_shotCursorWas = true;
// The map preferences detail mode 0 raises for the capture, as they were.
constexpr unsigned SHOT_RAISED_PREFS[2] = {MAP_PREF_REFLECTION, MAP_PREF_TERRAIN_QUALITY};
constexpr uint32_t SHOT_RAISED_LEVEL = 2;
// Parallel to SHOT_RAISED_PREFS, and meaningful only while s_shotRaised is true.
constinit uint32_t s_shotPrefsWere[2] = {0, 0};
constinit bool s_shotRaised = false;
// The whole picture, filled cell by cell as the passes arrive; s_shotSource holds just the latest
// pass and is overwritten by the next.
TArray<uint32_t> s_shotOutput;
TArray<uint32_t> s_shotSource;
// When set, the coded bytes go to this callback and no file is written. It serves one capture and
// is cleared before it is called.
ScreenshotPostCallback s_shotPost = nullptr;
void* s_shotPostUser = nullptr;

// ---- defaults ----

bool ShotDefaultFolder(unsigned chars, char16_t* folder) {
    char16_t data[ENV_MAX_PATH];
    if (!EnvGetStandardFolder(ENV_FOLDER_DATA, ENV_MAX_PATH, data))
        return false;
    // The 1 is for the separator, and >= keeps room for the terminator, so a path that does not
    // fit is refused rather than cut.
    if (StrLen(data) + 1 + StrLen(ENV_PRODUCT_FOLDER) >= chars)
        return false;
    PathJoin(folder, data, ENV_PRODUCT_FOLDER, chars);
    return true;
}

bool ShotDefaultBmp() { return ParamGetFlag(PARAM_FLAG_BMP) != 0; }

void ShotDefaultLine(const char16_t* text) { WldChatAddLiteral(WLD_CHAT_CHANNEL_SYSTEM, 0, text); }

bool ShotDefaultRequest(void (*onRendered)(uint32_t, uint32_t, uint32_t), uint32_t flags) {
    View::CContext* view = ViewContextGet();
    if (!view)
        return false;
    view->SetOnRendered(onRendered, flags);
    return true;
}

bool ShotDefaultFrameSize(uint32_t size[2]) {
    if (!GrDeviceIsAvailable())
        return false;
    size[0] = GrDeviceGetMetricU32(GR_METRIC_WIDTH, false);
    size[1] = GrDeviceGetMetricU32(GR_METRIC_HEIGHT, false);
    // A device with a zero side counts as having no frame, since the buffers and the scaling need
    // both sides.
    return size[0] && size[1];
}

void ShotDefaultRead(const uint32_t size[2], uint32_t* pixels) { GrDeviceReadPixels(GR_FORMAT_XRGB_8888, size, pixels); }

// Without a hook a high-resolution capture has one tile and so comes out at the frame's own size.
float ShotDefaultTileScale() { return 1.0f; }

// Hooks are chosen one by one, so a caller may fill in some members and leave the others null.
template <typename T>
T ShotPick(T hook, T fallback) {
    return hook ? hook : fallback;
}

// Tells the player and the debug log the same thing, so each outcome passed here can also be found
// in the log.
void ShotTell(const char16_t* text) {
    ShotPick(s_shotHooks.line, &ShotDefaultLine)(text);
    char utf8[SCREENSHOT_NAME_CHARS * 3 + 64];
    StrConvertWideToUtf8(utf8, text, sizeof utf8);
    LogPrintfA(LOG_DEBUG, "screenshot: %s", utf8);
}

// ---- the capture ----

// The interface hears of a capture (its compass markers stay out of the
// picture) and, in detail mode 0, the maps draw at full detail until the
// capture ends.
void ShotBegin() {
    // The cursor's state is saved before it is hidden, so a cursor that was already hidden stays
    // hidden after ShotEnd.
    s_shotCursorWas = FrameGetCursorVisible();
    FrameShowCursor(false);
    if (CContext* ui = UiContextGet())
        ui->SetUnsaved(CContext::UNSAVED_COMPASS_MARKER, 1);
    // Remembered separately from the detail mode, so that ShotEnd restores the preferences only if
    // this capture saved them.
    s_shotRaised = s_detailMode == 0;
    if (s_shotRaised) {
        for (unsigned i = 0; i < 2; ++i) {
            s_shotPrefsWere[i] = MapPrefGet(SHOT_RAISED_PREFS[i]);
            MapPrefSet(SHOT_RAISED_PREFS[i], SHOT_RAISED_LEVEL);
        }
        MapRefreshQuality();
    }
}

// Undoes ShotBegin and frees both buffers. It runs on each way out after ShotBegin: a saved
// picture, a failed one, a callback, and a render request that was refused.
void ShotEnd() {
    s_waitingForRenders = 0;
    s_shotOutput.Free();
    s_shotSource.Free();
    FrameShowCursor(s_shotCursorWas);
    if (s_shotRaised) {
        s_shotRaised = false;
        for (unsigned i = 0; i < 2; ++i)
            MapPrefSet(SHOT_RAISED_PREFS[i], s_shotPrefsWere[i]);
        MapRefreshQuality();
    }
    if (CContext* ui = UiContextGet())
        ui->SetUnsaved(CContext::UNSAVED_COMPASS_MARKER, 0);
}

// Runs once the last due pass has been copied. The callback path hands over bytes and says nothing
// to the player; the other path names and writes a file, then reports success or the reason for
// failure.
void ShotFinish() {
    const uint32_t width = s_shotOutputDims[0], height = s_shotOutputDims[1];
    const bool stereoscopic = s_shotKind == SHOT_KIND_STEREOSCOPIC;
    if (s_shotPost) {
        const ImgFileWriter* writer = ImgFileFindWriter(stereoscopic ? "jps" : "jpg");
        TArray<uint8_t> bytes;
        const uint8_t* levels[1] = {reinterpret_cast<const uint8_t*>(s_shotOutput.Data())};
        // A missing writer or a failed coding still reaches the callback, as an empty array, so
        // the callback has to check the count.
        if (!writer || !writer->write(levels, GR_FORMAT_XRGB_8888, width, height, 1, &bytes, TARGET_PLATFORM_WIN32, 0))
            bytes.Free();
        const ScreenshotPostCallback callback = s_shotPost;
        void* user = s_shotPostUser;
        s_shotPost = nullptr;
        s_shotPostUser = nullptr;
        // The raw picture is no longer needed once coded, so it is released before the callback
        // runs. The coded bytes are local to this function: the callback must copy or take them
        // before it returns.
        s_shotOutput.Free();
        callback(&bytes, user);
        ShotEnd();
        return;
    }
    char16_t folder[SCREENSHOT_NAME_CHARS];
    char16_t path[SCREENSHOT_NAME_CHARS];
    const char* why = "the documents folder is unknown";
    float position[3];
    // The position is asked for only when it will name the file. Without a hook, or when the hook
    // returns false, a null position is passed on and the name becomes NO_POSITION.
    const bool located = s_filenameMode == 0 && s_shotHooks.playerPosition && s_shotHooks.playerPosition(position);
    // The steps stop at the first failure and `why` holds that step's reason. Its initial text
    // covers the folder lookup, which cannot set a reason itself.
    bool saved = ShotPick(s_shotHooks.documentsFolder, &ShotDefaultFolder)(SCREENSHOT_NAME_CHARS, folder) &&
                 ScreenshotMakeFileName(folder, s_filenameMode, located ? position : nullptr, path,
                                        SCREENSHOT_NAME_CHARS, &why) &&
                 ScreenshotSaveFile(path, SCREENSHOT_NAME_CHARS, s_shotOutput.Data(), width, height, stereoscopic,
                                    ShotPick(s_shotHooks.bmpFlag, &ShotDefaultBmp)(), &why);
    char16_t text[SCREENSHOT_NAME_CHARS + 128];
    if (saved) {
        // The player reads the path as the system names it.
        char system[SCREENSHOT_NAME_CHARS * 3];
        char16_t shown[SCREENSHOT_NAME_CHARS];
        if (LnxPathToSystem(path, system, sizeof system))
            StrConvertUtf8ToWide(shown, system, SCREENSHOT_NAME_CHARS);
        else
            StrCopy(shown, path, SCREENSHOT_NAME_CHARS);
        StrPrintf(text, sizeof text / sizeof text[0], u"Screenshot saved to %s.", shown);
    } else {
        char16_t reason[96];
        StrConvertUtf8ToWide(reason, why, sizeof reason / sizeof reason[0]);
        StrPrintf(text, sizeof text / sizeof text[0], u"The screenshot could not be saved: %s.", reason);
    }
    ShotTell(text);
    ShotEnd();
}

void ShotCopyInto(uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
    // The source is drawn at the frame's size; a tile of the output is
    // that frame scaled into its cell.
    const uint32_t cellW = x1 - x0, cellH = y1 - y0;
    if (!cellW || !cellH)
        return;
    for (uint32_t y = 0; y < cellH; ++y) {
        // The product is taken in 64 bits so that it cannot overflow before the division; y <
        // cellH keeps the result below the source's height.
        const uint32_t sy = static_cast<uint32_t>(static_cast<uint64_t>(y) * s_shotSourceDims[1] / cellH);
        const uint32_t* from = s_shotSource.Data() + static_cast<size_t>(sy) * s_shotSourceDims[0];
        uint32_t* to = s_shotOutput.Data() + static_cast<size_t>(y0 + y) * s_shotOutputDims[0] + x0;
        // At equal widths, as in an ordinary capture or half of a pair, no column has to be
        // scaled. The top byte of an XRGB pixel carries no colour, so it is set to opaque in both
        // branches.
        if (cellW == s_shotSourceDims[0]) {
            for (uint32_t x = 0; x < cellW; ++x)
                to[x] = from[x] | 0xff000000u;
            continue;
        }
        for (uint32_t x = 0; x < cellW; ++x)
            to[x] = from[static_cast<uint64_t>(x) * s_shotSourceDims[0] / cellW] | 0xff000000u;
    }
}

// Called after each pass with the eye as a bit number. The zero check on tilesPerSide also
// protects the division and remainder below.
void ShotOnRendered(uint32_t eye, uint32_t tile, uint32_t tilesPerSide) {
    if (!(s_waitingForRenders & (1u << eye)) || !tilesPerSide) {
        LogPrintfA(LOG_ERROR, "screenshot: a capture pass (eye %u, tile %u of %u) nobody waits for", eye, tile,
                   tilesPerSide * tilesPerSide);
        return;
    }
    // Only the highest tile index ends an eye's pass, so that tile has to come last. With two
    // tiles a side the bit is cleared at tile 3; an untiled pass is tile 0 of 1 and clears it at
    // once.
    if (tile == tilesPerSide * tilesPerSide - 1)
        s_waitingForRenders &= ~(1u << eye);
    // The frame must be read and copied within this call, because the next pass reuses the same
    // source buffer.
    ShotPick(s_shotHooks.readFrame, &ShotDefaultRead)(s_shotSourceDims, s_shotSource.Data());
    const uint32_t width = s_shotOutputDims[0], height = s_shotOutputDims[1];
    // Eye 1 fills the right half of the pair and eye 2 the left.
    if (eye == 1) {
        ShotCopyInto(width / 2, width, 0, height);
    } else if (eye == 2) {
        ShotCopyInto(0, width / 2, 0, height);
    } else {
        // Tiles run row by row. With two a side and an output 3840 wide, tile 3 is column 1, row 1
        // and covers x from 1920 to 3840. Neighbouring cells compute their shared edge by the same
        // formula, so they leave no gap.
        const uint32_t c = tile % tilesPerSide, r = tile / tilesPerSide;
        const double n = tilesPerSide;
        ShotCopyInto(static_cast<uint32_t>(c * width / n), static_cast<uint32_t>((c + 1) * width / n),
                 static_cast<uint32_t>(r * height / n), static_cast<uint32_t>((r + 1) * height / n));
    }
    if (s_waitingForRenders)
        return;
    ShotFinish();
}

// Returns true once the render is requested, not when the picture is done. A running capture makes
// it return false silently; the other failures are told to the player.
bool ShotStart(uint32_t flags) {
    // A pair and tiles cannot be combined; the pair wins, and the view receives the reduced flags
    // too.
    if ((flags & SCREENSHOT_FLAG_STEREOSCOPIC) && (flags & SCREENSHOT_FLAG_HIGH_RES))
        flags &= ~SCREENSHOT_FLAG_HIGH_RES;
    if (s_waitingForRenders)
        return false;
    uint32_t size[2] = {0, 0};
    if (!ShotPick(s_shotHooks.frameSize, &ShotDefaultFrameSize)(size) || !size[0] || !size[1]) {
        ShotTell(u"The screenshot could not be taken: nothing is drawn.");
        return false;
    }
    s_shotSourceDims[0] = size[0];
    s_shotSourceDims[1] = size[1];
    uint64_t width = size[0], height = size[1];
    if (flags & SCREENSHOT_FLAG_STEREOSCOPIC) {
        // Bits 1 and 2, one for each eye; the passes may arrive in either order.
        s_waitingForRenders = 6;
        s_shotKind = SHOT_KIND_STEREOSCOPIC;
        width *= 2;
    } else {
        s_waitingForRenders = 1;
        s_shotKind = SHOT_KIND_NORMAL;
        if (flags & SCREENSHOT_FLAG_HIGH_RES) {
            // The view renders the tiles the same scale gives it.
            const float scale = ShotPick(s_shotHooks.tileScale, &ShotDefaultTileScale)();
            // The fraction is dropped, so 2.7 gives 2 tiles a side. Anything outside 1 to 16, NaN
            // included, gives 1, which also bounds the output's size.
            const uint64_t n = scale >= 1.0f && scale <= 16.0f ? static_cast<uint64_t>(scale) : 1;
            s_shotKind = SHOT_KIND_HIGH_RES;
            width *= n;
            height *= n;
        }
    }
    s_shotOutputDims[0] = static_cast<uint32_t>(width);
    s_shotOutputDims[1] = static_cast<uint32_t>(height);
    s_shotOutput.SetCount(static_cast<unsigned>(width * height));
    s_shotSource.SetCount(size[0] * size[1]);
    // Comes before the request, so the cursor, the markers and the raised detail are already in
    // place for the first pass.
    ShotBegin();
    if (ShotPick(s_shotHooks.requestRender, &ShotDefaultRequest)(&ShotOnRendered, flags & SHOT_MODE_FLAGS))
        return true;
    // The request was refused and no pass will come, so the state is undone here; otherwise the
    // service would stay busy for good.
    ShotEnd();
    ShotTell(u"The screenshot could not be taken: there is no game view.");
    return false;
}

// ---- the file name ----

class CShotNumbers final : public IFileFindNotify {
public:
    uint32_t largest = 0;
    bool used[SCREENSHOT_MAX_NUMBER + 1] = {};
    void FileFound(unsigned, uint32_t, uint32_t, uint32_t, uint32_t, const char16_t* fullPath) override {
        const char16_t* name = PathGetFileNamePtr(fullPath);
        const char16_t* dot = nullptr;
        for (const char16_t* at = name; *at; ++at)
            if (*at == u'.')
                dot = at;
        // Guards the step back of three characters below against running past the start of the
        // name.
        if (!dot || dot - name < 3)
            return;
        uint32_t number = 0;
        for (const char16_t* at = dot - 3; at < dot; ++at) {
            if (*at < u'0' || *at > u'9')
                return;
            number = number * 10 + static_cast<uint32_t>(*at - u'0');
        }
        if (number > largest)
            largest = number;
        // Three decimal digits give at most 999, which is SCREENSHOT_MAX_NUMBER, so the index
        // stays in range. Changing the number of digits means changing the table.
        used[number] = true;
    }
};

// Rounds to the nearest integer with halves going up: 2.5 gives 3 and -2.5 gives -2. Infinity and
// NaN are refused, and large values are clamped because converting them to int would be undefined.
bool ShotPositionPart(float value, int* out) {
    if (!std::isfinite(value))
        return false;
    const double rounded = std::floor(static_cast<double>(value) + 0.5);
    *out = rounded > 2147483647.0 ? 2147483647 : rounded < -2147483647.0 ? -2147483647 : static_cast<int>(rounded);
    return true;
}

}  // namespace

void ScreenshotSetHooks(const ScreenshotHooks& hooks) { s_shotHooks = hooks; }

// The result is dropped; a failed start has already been told to the player, unless a capture was
// running.
void ScreenshotTake(uint32_t flags) { ShotStart(flags); }

bool ScreenshotTakeWithCallback(uint32_t flags, ScreenshotPostCallback callback, void* user) {
    ASSERTMSG(callback, "screenshotPostCallback");
    // Tested before the callback is stored, so that a refused call cannot replace the callback of
    // the running capture.
    if (s_waitingForRenders)
        return false;
    s_shotPost = callback;
    s_shotPostUser = user;
    if (ShotStart(flags))
        return true;
    // Cleared after a failed start, or the next ordinary capture would go to this callback instead
    // of a file.
    s_shotPost = nullptr;
    s_shotPostUser = nullptr;
    return false;
}

bool ScreenshotIsCapturing() { return s_waitingForRenders != 0; }

uint32_t ScreenshotGetDetailMode() { return s_detailMode; }
void ScreenshotSetDetailMode(uint32_t mode) {
    ASSERTMSG(mode < SCREENSHOT_DETAIL_MODES, "detailMode < SCREENSHOT_DETAIL_MODES");
    // ShotBegin reads the mode once at the start, and the mode is not meant to change under a
    // running capture.
    ASSERTMSG(!s_waitingForRenders, "!s_waitingForRenders.TestBits((unsigned)-1)");
    s_detailMode = mode;
}
uint32_t ScreenshotGetFilenameMode() { return s_filenameMode; }
void ScreenshotSetFilenameMode(uint32_t mode) {
    ASSERTMSG(mode < SCREENSHOT_FILENAME_MODES, "filenameMode < SCREENSHOT_FILENAME_MODES");
    s_filenameMode = mode;
}

bool ScreenshotToggleDetailMode() {
    // Refused here first, because the setter asserts that no capture is running.
    if (s_waitingForRenders)
        return false;
    ScreenshotSetDetailMode((s_detailMode + 1) % SCREENSHOT_DETAIL_MODES);
    ShotTell(s_detailMode == 0 ? u"Screen shots will now use a standard high-detail rendering for each capture."
                               : u"Screen shots will now use raw detail settings. For example: Imposters will be "
                                 u"present in each capture (instead of being replaced with the full model).");
    return true;
}

// Allowed during a capture. The mode is read when the picture is finished, so a running capture is
// named by the new mode.
void ScreenshotToggleFilenameMode() {
    ScreenshotSetFilenameMode((s_filenameMode + 1) % SCREENSHOT_FILENAME_MODES);
    ShotTell(s_filenameMode == 0 ? u"Screen shot names will now use the position of the player as the file name."
                                 : u"Screen shot names will now use the standard sequencing scheme.");
}

// The mode is used directly as flags: 5 is SCREENSHOT_FLAG_HIDE_EXCLUDED plus
// SCREENSHOT_FLAG_HIGH_RES.
void ScreenshotFromBinding(uint32_t mode) { ScreenshotTake(mode); }

bool ScreenshotMakeFileName(const char16_t* folder, uint32_t filenameMode, const float* position, char16_t* path,
                            unsigned chars, const char** why) {
    char16_t screens[SCREENSHOT_NAME_CHARS];
    if (StrLen(folder) + 1 + StrLen(SCREENSHOT_FOLDER) >= SCREENSHOT_NAME_CHARS) {
        *why = "the folder's name is too long";
        return false;
    }
    PathJoin(screens, folder, SCREENSHOT_FOLDER, SCREENSHOT_NAME_CHARS);
    char system[SCREENSHOT_NAME_CHARS * 3];
    const int made = LnxPathToSystem(screens, system, sizeof system)
                         ? LnxCreateDirectoryTree(system, SHOT_FOLDER_MODE, false)
                         : static_cast<int>(FILE_CREATE_DIR_FAILED);
    // Success of the creation alone is not enough: the path must also prove to be a directory.
    if (made != FILE_CREATE_DIR_OK || !FileIsDirectory(screens)) {
        LogPrintfA(LOG_DEBUG, "PathCreateDirectory() failed: %u\n", static_cast<unsigned>(made));
        *why = made == FILE_CREATE_DIR_ACCESS_DENIED ? "the Screens folder may not be made"
                                                       : "the Screens folder could not be made";
        return false;
    }
    char16_t name[64];
    const auto join = [&](const char16_t* file) {
        if (StrLen(screens) + 1 + StrLen(file) >= chars)
            return false;
        PathJoin(path, screens, file, chars);
        return true;
    };
    if (filenameMode == 0) {
        int p[3];
        const bool located = position && ShotPositionPart(position[0], &p[0]) && ShotPositionPart(position[1], &p[1]) &&
                             ShotPositionPart(position[2], &p[2]);
        // Three integers of up to 11 characters and two underscores make 35, which fits here;
        // "-999.jpg" still fits in `name`.
        char16_t stem[48];
        if (located)
            StrPrintf(stem, 48, u"%i_%i_%i", p[0], p[1], p[2]);
        else
            StrCopy(stem, u"NO_POSITION", 48);
        // An earlier picture of the same spot stays.
        for (unsigned suffix = 1; suffix <= SHOT_MAX_SUFFIX; ++suffix) {
            // The first try has no suffix: "10_-4_250.jpg", then "10_-4_250-2.jpg", and so on up
            // to "-999".
            if (suffix == 1)
                StrPrintf(name, 64, u"%s.jpg", stem);
            else
                StrPrintf(name, 64, u"%s-%u.jpg", stem, suffix);
            if (!join(name)) {
                *why = "the file's name is too long";
                return false;
            }
            if (!FileExists(path))
                return true;
        }
        *why = "every name of this spot is taken";
        return false;
    }
    char16_t pattern[SCREENSHOT_NAME_CHARS];
    // 10 is the separator plus the nine characters of the pattern.
    if (StrLen(screens) + 10 >= SCREENSHOT_NAME_CHARS) {
        *why = "the folder's name is too long";
        return false;
    }
    PathJoin(pattern, screens, u"vl???.???", SCREENSHOT_NAME_CHARS);
    CShotNumbers numbers;
    FileFindFiles(pattern, FILE_FIND_FILES, &numbers);
    // Normally one past the largest number, so gaps are left alone and names keep rising; an empty
    // folder gives 1. Once 999 exists, the lowest free number is taken: with 1, 2 and 999 used,
    // next is 3.
    uint32_t next = numbers.largest + 1;
    if (next > SCREENSHOT_MAX_NUMBER) {
        next = 0;
        for (uint32_t n = 1; n <= SCREENSHOT_MAX_NUMBER && !next; ++n)
            if (!numbers.used[n])
                next = n;
    }
    // Zero stands for "none free"; the search starts at 1, so it is never a real number.
    if (!next) {
        *why = "the numbers vl001 to vl999 are all used";
        return false;
    }
    StrPrintf(name, 64, u"vl%03u.jpg", next);
    if (!join(name)) {
        *why = "the file's name is too long";
        return false;
    }
    return true;
}

bool ScreenshotSaveFile(char16_t* path, unsigned chars, const uint32_t* pixels, uint32_t width, uint32_t height,
                        bool stereoscopic, bool bmp, const char** why) {
    const uint8_t* levels[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    // One attempt in one format. It rewrites the extension in the caller's buffer, so `path` names
    // the last format tried. The picture is coded before the file is created, so a coding failure
    // leaves no empty file behind.
    const auto write = [&](const char16_t* extension, const char* writerName) {
        PathSetExtension(path, path, extension, chars);
        const ImgFileWriter* writer = ImgFileFindWriter(writerName);
        TArray<uint8_t> bytes;
        if (!writer || !writer->write(levels, GR_FORMAT_XRGB_8888, width, height, 1, &bytes, TARGET_PLATFORM_WIN32,
                                      0)) {
            *why = "the picture could not be coded";
            return false;
        }
        CFileStream* stream = FileStreamCreate(path);
        if (!stream) {
            *why = "the file could not be created";
            return false;
        }
        // The flush counts as part of the write, so an error that shows up only there is also
        // reported as a failure.
        const bool written = FileStreamWrite(stream, bytes.Data(), bytes.Count()) && FileStreamFlush(stream);
        FileStreamClose(stream);
        if (!written) {
            // A cut file would pass for a picture.
            FileDelete(path);
            *why = "the file could not be written (is the disk full?)";
        }
        return written;
    };
    // Any JPEG failure, in coding, creating or writing, leads to the .bmp attempt below. `why` may
    // then hold the first attempt's reason although the call succeeds, so it is to be read only on
    // false.
    if (!bmp && write(stereoscopic ? u".jps" : u".jpg", stereoscopic ? "jps" : "jpg"))
        return true;
    return write(u".bmp", "bmp");
}

}  // namespace Ui
