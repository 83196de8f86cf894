// Capture mode: a replayed event recording that finds a "Capture" folder in
// the current folder draws at 640 x 480 and writes every rendered frame
// there as a numbered bitmap, so that a replay can be turned into a film.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

constexpr const char16_t* CAPTURE_FOLDER = u"Capture";
constexpr uint32_t CAPTURE_MODE = 1;
constexpr uint32_t CAPTURE_WIDTH = 640;
constexpr uint32_t CAPTURE_HEIGHT = 480;

ImgBits s_captureBits;  // the back buffer as read, ARGB 8888
ImgBits s_bufferBits;   // what is written, RGB 888
uint32_t s_captureCounter;

class CFolderFound final : public IFileFindNotify {
public:
    void FileFound(unsigned kindFlags, uint32_t, uint32_t, uint32_t, uint32_t, const char16_t*) override {
        found = found || (kindFlags & FILE_KIND_FOLDER);
    }
    bool found = false;
};

}  // namespace

bool FrameCaptureFolderExists() {
    CFolderFound notify;
    FileFindFiles(CAPTURE_FOLDER, FILE_FIND_FOLDERS, &notify);
    return notify.found;
}

void FrameCaptureBegin() {
    GrDeviceSetMetric(CAPTURE_MODE, GR_METRIC_WIDTH, CAPTURE_WIDTH);
    GrDeviceSetMetric(CAPTURE_MODE, GR_METRIC_HEIGHT, CAPTURE_HEIGHT);
    GrDeviceSetMode(CAPTURE_MODE);
    ASSERTMSG(!s_captureBits, "!s_captureBits");
    ASSERTMSG(!s_bufferBits, "!s_bufferBits");
    const Coord2u dims{CAPTURE_WIDTH, CAPTURE_HEIGHT};
    s_captureBits = GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, -1, 0);
    s_bufferBits = GrImageAlloc(GR_FORMAT_RGB_888, dims, 1, -1, 0);
    s_captureCounter = 0;
}

bool FrameCaptureActive() { return s_bufferBits != nullptr; }

// A file that cannot be written is lost; the next frame is tried all the same.
void FrameCaptureWriteFrame() {
    if (!s_bufferBits)
        return;
    char16_t name[PATH_MAX_CHARS];
    StrPrintf(name, PATH_MAX_CHARS, u"%08u.bmp", s_captureCounter++);
    char16_t path[PATH_MAX_CHARS];
    PathJoin(path, CAPTURE_FOLDER, name, PATH_MAX_CHARS);
    const uint32_t size[2] = {CAPTURE_WIDTH, CAPTURE_HEIGHT};
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, s_captureBits[0]);
    ASSERTMSG(s_bufferBits, "s_bufferBits");
    const Coord2u dims{CAPTURE_WIDTH, CAPTURE_HEIGHT};
    GrImageBlt(s_bufferBits, GR_FORMAT_RGB_888, s_captureBits, GR_FORMAT_ARGB_8888, dims, 1, 0);
    GrImageSave(path, s_bufferBits, GR_FORMAT_RGB_888, dims, 1, 0, 0);
}

void FrameCaptureEnd() {
    if (!s_captureBits && !s_bufferBits)
        return;
    ASSERTMSG(s_bufferBits, "s_bufferBits");
    GrImageFree(s_captureBits);
    GrImageFree(s_bufferBits);
    s_captureBits = nullptr;
    s_bufferBits = nullptr;
    s_captureCounter = 0;
}
