// Arbitrary bytes as a video file: the kit opens it (or refuses it) and
// decodes its first frames into planes of the sizes it asked for, without
// an assertion, a read past the file or a write past a plane.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "Engine/Video/Kit/VideoKit.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Video/VideoMemoryIo.h"
#include "tests/Engine/Video/VideoTestEncode.h"

namespace {

// Runs each input through the whole life of a kit stream: open, ask for the frame buffer layout,
// allocate and register the planes, decode a few frames, close. The input reaches the kit through
// the global g_videoMemoryFile, which is set before each open, while the open hook is installed
// once at startup. In a seed run, small clips are encoded to a temporary file and read back as
// bytes instead.
FuzzBytes Encoded(VideoTestClip clip, const char* container) {
    clip.container = container;
    // The process id in the name keeps fuzz targets running side by side from overwriting each
    // other's clip.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vl-kitfuzz-" + std::to_string(getpid()))).string();
    std::string error;
    FuzzBytes bytes;
    if (VideoTestEncode(path, clip, &error)) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        VideoTestClip small;
        small.width = 32;
        small.height = 16;
        small.frames = 3;
        small.keyInterval = 2;
        seeds.Add(Encoded(small, "webm"));
        small.alpha = true;
        small.sound = false;
        seeds.Add(Encoded(small, "webm"));
        small.alpha = false;
        seeds.Add(Encoded(small, "ivf"));
        // One 8x8 frame in 4:2:0 takes 64 luma bytes and two 4x4 chroma planes of 16, hence the 96
        // bytes.
        const std::string y4m = "YUV4MPEG2 W8 H8 F24:1 Ip A1:1 C420jpeg\nFRAME\n" + std::string(96, '\x50');
        seeds.Add(FuzzBytes(y4m.begin(), y4m.end()));
    });
    VideoKitSetIo(&VideoMemoryOpen);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    g_videoMemoryFile = {data, static_cast<uint32_t>(size), 0};
    VideoKitStream* stream = VideoKitOpen(u"fuzz", 0);
    if (!stream)
        return 0;
    VideoKitFrameBuffers buffers;
    VideoKitGetFrameBuffersInfo(stream, &buffers);
    // Checked before the counts are used to index frames and to size allocations.
    if (buffers.frameCount > VIDEO_KIT_MAX_DECODE_FRAMES || buffers.yaWidth > VIDEO_KIT_MAX_SIDE ||
        buffers.yaHeight > VIDEO_KIT_MAX_SIDE)
        std::abort();
    // Growing the outer vector moves the inner ones without moving their heap storage, so plane
    // pointers already handed out stay valid. It must outlive the stream.
    std::vector<std::vector<uint8_t>> planes;
    for (uint32_t f = 0; f < buffers.frameCount; ++f) {
        VideoKitFramePlanes& frame = buffers.frames[f];
        VideoKitPlane* list[4] = {&frame.y, &frame.cr, &frame.cb, &frame.a};
        for (unsigned p = 0; p < 4; ++p) {
            if (!list[p]->allocate)
                continue;
            // In list order, 0 is luma and 3 is alpha, both full size; 1 and 2 are chroma.
            const bool full = p == 0 || p == 3;
            const uint32_t w = full ? buffers.yaWidth : buffers.crcbWidth, h = full ? buffers.yaHeight : buffers.crcbHeight;
            planes.emplace_back(static_cast<size_t>(w) * h);
            list[p]->buffer = planes.back().data();
            // With no padding between rows, a write past the last row leaves the allocation.
            list[p]->pitch = w;
        }
    }
    VideoKitRegisterFrameBuffers(stream, &buffers);
    // Six rounds bound the cost of one input; a failed stream ends the loop sooner.
    for (int frame = 0; frame < 6 && !VideoKitIsFailed(stream); ++frame) {
        VideoKitDoFrameAsync(stream, 0, 0);
        VideoKitDoFrameAsyncWait(stream, -1);
        VideoKitNextFrame(stream);
    }
    VideoKitClose(stream);
    return 0;
}
