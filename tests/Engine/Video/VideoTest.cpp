// Video streams over the kit, with the videos written by FFmpeg's encoders
// into a real archive and read back out of it through the asset layer: the
// pictures reach the display planes frame by frame on a clock the test
// steps, and the stream's controls (pause, seek, restart, loop) and its
// ends (finished, damaged files) behave as the client expects.
#include "Engine/Video/Video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Video/Kit/VideoKit.h"
#include "tests/Engine/Video/VideoTestEncode.h"
#include "tests/Services/Asset/AssetTestArchives.h"
#include "Core/Platform/Common/Thread.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestExitMark.h"
#include "tests/Support/TestNullDevice.h"

namespace {

int64_t g_nowUs = 0;
int64_t TestClock() { return g_nowUs; }

std::vector<uint8_t> Encoded(const VideoTestClip& clip, const char* container = "webm") {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vl-video-" + std::to_string(getpid()) + "." + container);
    std::string error;
    VideoTestClip copy = clip;
    copy.container = container;
    EXPECT_TRUE(VideoTestEncode(path.string(), copy, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

// The mean and the largest difference of a plane from what it should hold.
template <class Expected>
void PlaneDifference(GrTexture* plane, uint32_t width, uint32_t height, Expected expected, double* mean,
                     int* largest) {
    int32_t pitch = 0;
    const auto* bits = static_cast<const uint8_t*>(GrTextureLock(plane, &pitch, nullptr, nullptr));
    ASSERT_TRUE(bits);
    double sum = 0;
    *largest = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const int d = std::abs(int{bits[y * static_cast<uint32_t>(pitch) + x]} - int{expected(x, y)});
            sum += d;
            *largest = std::max(*largest, d);
        }
    GrTextureUnlock(plane, 0, 0);
    *mean = sum / (width * height);
}

class VideoStream : public AssetTestArchives {
protected:
    static constexpr uint32_t PLAIN = MAIN_FIRST, ALPHA = MAIN_FIRST + 1, TRUNCATED = MAIN_FIRST + 2,
                              NOT_VIDEO = MAIN_FIRST + 3, HUGE = MAIN_FIRST + 4, NO_RATE = MAIN_FIRST + 5,
                              RESIZED = MAIN_FIRST + 6;
    static constexpr uint32_t FILES = 7;

    void SetUp() override {
        AssetTestArchives::SetUp();
        VideoTestClip plain;
        m_content[PLAIN] = Encoded(plain);
        VideoTestClip alpha;
        alpha.width = 64;
        alpha.height = 48;
        alpha.frames = 6;
        alpha.alpha = true;
        alpha.sound = false;
        m_content[ALPHA] = Encoded(alpha);
        m_content[TRUNCATED] = m_content[PLAIN];
        m_content[TRUNCATED].resize(m_content[PLAIN].size() / 3);
        m_content[NOT_VIDEO] = AssetTestContent(NOT_VIDEO);
        const std::string huge = "YUV4MPEG2 W100000 H100000 F24:1 Ip A1:1 C420jpeg\nFRAME\n";
        m_content[HUGE].assign(huge.begin(), huge.end());
        std::string noRate = "YUV4MPEG2 W16 H16 F0:1 Ip A1:1 C420jpeg\n";
        for (int f = 0; f < 2; ++f)
            noRate += "FRAME\n" + std::string(16 * 16 * 3 / 2, '\x40');
        m_content[NO_RATE].assign(noRate.begin(), noRate.end());
        // Frames of a second, smaller picture after the first's: the pictures
        // change size in the middle of the file.
        VideoTestClip first = plain, second = plain;
        first.sound = second.sound = false;
        second.width = 96;
        second.height = 64;
        std::vector<uint8_t> resized = Encoded(first, "ivf"), tail = Encoded(second, "ivf");
        // Each frame of the tail (a 12-byte header of size and time stamp)
        // comes after the first's frames in time too.
        for (size_t at = 32; at + 12 <= tail.size();) {
            uint32_t size = 0;
            uint64_t pts = 0;
            std::memcpy(&size, &tail[at], 4);
            std::memcpy(&pts, &tail[at + 4], 8);
            pts += first.frames;
            std::memcpy(&tail[at + 4], &pts, 8);
            at += 12 + size;
        }
        resized.insert(resized.end(), tail.begin() + 32, tail.end());
        m_content[RESIZED] = resized;
        Build(FILES, 0);
        // What the device starts is stopped again at the test's end.
        m_exits.Take();
        m_device = TestNullDeviceOpen(320, 240);
        ASSERT_TRUE(m_device);
        g_nowUs = 1000000;
        VideoKitSetClock(&TestClock);
    }
    void TearDown() override {
        VideoKitSetClock(nullptr);
        if (m_device)
            GrDeviceRelease(m_device);
        m_exits.Run();
        AssetTestArchives::TearDown();
    }

    // Opens the file; the planes (released by the caller) in planes.
    CVideo* Open(uint32_t id, uint32_t flags, GrTexture* planes[4]) {
        CVideo* video = VideoCreate();
        const std::u16string path = AssetTestPath(id);
        if (!video->Open(path.c_str(), 0, &planes[0], &planes[1], &planes[2], &planes[3], flags)) {
            video->Release();
            return nullptr;
        }
        return video;
    }
    static void Done(CVideo* video, GrTexture* planes[4]) {
        for (int p = 0; p < 4; ++p)
            if (planes[p])
                planes[p]->Release();
        video->Release();
    }
    // Steps the clock by a frame of a 24-frame-a-second video.
    static void Tick(int frames = 1) { g_nowUs += frames * (1000000 / 24 + 1); }
    // Advances until the due frame's decode has finished and it is shown
    // (the clock stands still meanwhile); false when none comes.
    static bool Show(CVideo* video) {
        for (int attempt = 0; attempt < 2000; ++attempt) {
            if (video->Advance())
                return true;
            ThreadSleep(1);
        }
        return false;
    }

    CGrDevice* m_device = nullptr;
    TestExitMark m_exits;
};

TEST_F(VideoStream, FramesReachTheDisplayPlanesOncePerFrameWithThePicturesOfTheirFrames) {
    GrTexture* planes[4] = {};
    CVideo* video = Open(PLAIN, 0, planes);
    ASSERT_TRUE(video);
    ASSERT_TRUE(planes[0] && planes[1] && planes[2]);
    EXPECT_EQ(planes[3], nullptr);  // no alpha plane
    uint32_t w = 0, h = 0;
    video->GetSize(&w, &h);
    EXPECT_EQ(w, 160u);
    EXPECT_EQ(h, 96u);
    video->GetBufferSize(&w, &h);
    EXPECT_EQ(w, 160u);
    EXPECT_EQ(h, 96u);
    uint32_t dims[2] = {};
    ASSERT_TRUE(GrTextureGetDims(planes[1], dims));
    EXPECT_EQ(dims[0], 80u);
    EXPECT_EQ(dims[1], 48u);

    for (uint32_t frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(Show(video)) << "frame " << frame;
        EXPECT_FALSE(video->Advance()) << "frame " << frame << " reported twice";
        if (frame == 0 || frame == 9) {
            double mean = 0;
            int largest = 0;
            PlaneDifference(planes[0], 160, 96, [&](uint32_t x, uint32_t y) { return VideoTestLuma(x, y, frame); },
                            &mean, &largest);
            EXPECT_LT(mean, 3.0) << "frame " << frame;
            EXPECT_LT(largest, 48) << "frame " << frame;
            PlaneDifference(planes[2], 80, 48, [](uint32_t, uint32_t y) { return uint8_t(96 + (y & 31)); }, &mean,
                            &largest);
            EXPECT_LT(mean, 3.0) << "cB of frame " << frame;
        }
        Tick();
    }
    EXPECT_FALSE(video->IsFinished());
    Done(video, planes);
    EXPECT_EQ(VideoGetOpenCount(), 0u);
}

TEST_F(VideoStream, PauseSeekRestartAndTheLastFrameOfAStreamThatDoesNotLoop) {
    GrTexture* planes[4] = {};
    CVideo* video = Open(PLAIN, 0, planes);
    ASSERT_TRUE(video);
    ASSERT_TRUE(Show(video));
    // Paused, the clock runs on and nothing new comes; twice is once.
    video->Pause(true);
    video->Pause(true);
    Tick(5);
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(video->Advance());
    video->Pause(false);
    Tick();
    EXPECT_TRUE(Show(video));

    // After a seek or a restart the next frame shown is the one sought (the
    // call that seeks reports none: it would show the frame after the last).
    const struct {
        float seconds;
        bool restart;
        uint32_t shown;
    } seeks[] = {{0.5f, false, 12}, {0.0f, false, 1}, {-3.0f, false, 1}, {0.0f, true, 1}, {0.75f, false, 18}};
    for (const auto& s : seeks) {
        if (s.restart)
            video->Restart();
        else
            video->Seek(s.seconds);
        Tick();
        ASSERT_TRUE(Show(video)) << s.seconds;
        double mean = 0;
        int largest = 0;
        PlaneDifference(planes[0], 160, 96, [&](uint32_t x, uint32_t y) { return VideoTestLuma(x, y, s.shown - 1); },
                        &mean, &largest);
        EXPECT_LT(mean, 3.0) << "after a seek to " << s.seconds << " s";
        Tick();
    }

    // On to the end: the stream says it finished and stops there.
    int shown = 0;
    for (int step = 0; step < 40 && !video->IsFinished(); ++step) {
        shown += Show(video);
        Tick();
    }
    EXPECT_TRUE(video->IsFinished());
    EXPECT_EQ(shown, 24 - 18);
    Tick(10);
    EXPECT_FALSE(video->Advance());
    EXPECT_FALSE(video->Advance());
    Done(video, planes);
}

TEST_F(VideoStream, ALoopingStreamComesRoundToItsFirstFrame) {
    GrTexture* planes[4] = {};
    CVideo* video = Open(PLAIN, VIDEO_FLAG_LOOP, planes);
    ASSERT_TRUE(video);
    int shown = 0;
    for (int step = 0; step < 30; ++step) {
        shown += Show(video);
        Tick();
    }
    EXPECT_EQ(shown, 30);
    // Frame 30 of the play is the sixth of the second round.
    double mean = 0;
    int largest = 0;
    PlaneDifference(planes[0], 160, 96, [](uint32_t x, uint32_t y) { return VideoTestLuma(x, y, 5); }, &mean, &largest);
    EXPECT_LT(mean, 3.0);
    Done(video, planes);
}

TEST_F(VideoStream, AVideoWithAlphaHasItsFourthPlane) {
    GrTexture* planes[4] = {};
    CVideo* video = Open(ALPHA, 0, planes);
    ASSERT_TRUE(video);
    ASSERT_TRUE(planes[3]);
    ASSERT_TRUE(Show(video));
    double mean = 0;
    int largest = 0;
    PlaneDifference(planes[3], 64, 48, [](uint32_t x, uint32_t y) { return VideoTestAlpha(x, y); }, &mean, &largest);
    EXPECT_LT(mean, 4.0);
    Done(video, planes);
}

TEST_F(VideoStream, DamagedFilesDoNotOpenOrEndTheirPlayWithNothingLeftBehind) {
    const struct {
        uint32_t id;
        const char* what;
    } refused[] = {{NOT_VIDEO, "not a video"},
                   {HUGE, "a 100000x100000 picture"},
                   {MAIN_FIRST + 40, "not in the archive"}};
    CLogCapture log;
    for (const auto& r : refused) {
        GrTexture* planes[4] = {reinterpret_cast<GrTexture*>(8), nullptr, nullptr, nullptr};
        EXPECT_EQ(Open(r.id, 0, planes), nullptr) << r.what;
        const std::vector<std::string> lines = CLogCapture::Take();
        EXPECT_EQ(lines.size(), 1u) << r.what;
        for (const std::string& line : lines)
            std::printf("  %s: %s\n", r.what, line.c_str());
        EXPECT_EQ(planes[0], nullptr) << r.what;
        EXPECT_EQ(VideoGetOpenCount(), 0u) << r.what;
    }
    // A truncated file, one whose pictures change size and one that says
    // it has no frame rate (the container reader may give it its default)
    // play what they can, then end.
    for (uint32_t id : {TRUNCATED, RESIZED, NO_RATE}) {
        GrTexture* planes[4] = {};
        CVideo* video = Open(id, VIDEO_FLAG_LOOP, planes);
        int shown = 0;
        if (video) {
            for (int step = 0; step < 80 && !video->IsFinished(); ++step) {
                shown += Show(video);
                Tick();
            }
            EXPECT_TRUE(video->IsFinished()) << id;
            EXPECT_GT(shown, 0) << id;
            Done(video, planes);
        }
        const std::vector<std::string> lines = CLogCapture::Take();
        EXPECT_LE(lines.size(), 1u) << id;
        for (const std::string& line : lines)
            std::printf("  file %u: %s (%s, %d frames shown)\n", id, line.c_str(), video ? "opened" : "refused",
                        shown);
    }
    EXPECT_EQ(VideoGetOpenCount(), 0u);
}

TEST_F(VideoStream, TwoStreamsShareTheDecodeThreadsWhichStopWithTheLastOne) {
    GrTexture* a[4] = {};
    GrTexture* b[4] = {};
    CVideo* first = Open(PLAIN, VIDEO_FLAG_LOOP, a);
    ASSERT_TRUE(first);
    EXPECT_TRUE(VideoKitAsyncThreadRunning(0));
    CVideo* second = Open(ALPHA, VIDEO_FLAG_LOOP, b);
    ASSERT_TRUE(second);
    EXPECT_EQ(VideoGetOpenCount(), 2u);
    for (int step = 0; step < 12; ++step) {
        EXPECT_TRUE(Show(first));
        EXPECT_TRUE(Show(second));
        Tick();
    }
    Done(first, a);
    EXPECT_TRUE(VideoKitAsyncThreadRunning(0));
    EXPECT_TRUE(Show(second));
    Done(second, b);
    EXPECT_FALSE(VideoKitAsyncThreadRunning(0));
    EXPECT_FALSE(VideoKitAsyncThreadRunning(1));
}

}  // namespace
