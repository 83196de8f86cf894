// Capture mode: every rendered frame written as a numbered bitmap in the
// current folder's "Capture" folder, read back here with the image library's
// own BMP reader.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Platform.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

// Renders frames over the null graphics device in capture mode, then reads the bitmaps back from
// disk to check their names, sizes and pixels. The fixture moves the process into a temporary
// folder, because capture works relative to the current directory, and moves it back afterwards.
// ReadBmp reports a failed read as a Bitmap of zeros, so a test looks at the format or width
// before it indexes the pixels.
struct Bitmap {
    uint32_t format = 0, width = 0, height = 0;
    std::vector<uint8_t> bits;
};

// The file decoded as the image library reads it; empty when it is missing or not a BMP.
Bitmap ReadBmp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Bitmap bmp;
    uint32_t levels = 0;
    if (bytes.empty() || !ImgBmpRecognise(bytes.data(), static_cast<uint32_t>(bytes.size()), &bmp.format, &bmp.width,
                                          &bmp.height, &levels))
        return Bitmap{};
    // Four bytes a pixel is more than the three-byte format needs: 640 x 480 takes 921,600 bytes
    // of the 1,228,800 here. The decoded pixels are packed from the start, so callers step by 3,
    // not 4.
    bmp.bits.resize(static_cast<size_t>(bmp.width) * bmp.height * 4);
    uint8_t* level[1] = {bmp.bits.data()};
    if (!ImgBmpDecode(bytes.data(), static_cast<uint32_t>(bytes.size()), bmp.format, bmp.width, bmp.height, 1,
                      TARGET_PLATFORM_WIN32,
                      level))
        return Bitmap{};
    return bmp;
}

class FrameCaptureTest : public FrameInputTest {
protected:
    void SetUp() override {
        // Capture files are written through the platform's file threads.
        TestPlatformStartup();
        PlatformInit();
        FrameInputTest::SetUp();
        char16_t here[4096];
        ASSERT_GT(EnvGetCurrentDirectory(4096, here), 0u);
        // Saved before the directory changes, since TearDown has no other way to find the way
        // back.
        m_home = here;
        ASSERT_TRUE(EnvSetCurrentDirectory(TestWide(m_folder.Path()).c_str()));
    }
    void TearDown() override {
        FrameInputTest::TearDown();  // shutdown frees the capture images
        // The process leaves the temporary folder here, before m_folder is destroyed along with
        // the fixture.
        EnvSetCurrentDirectory(m_home.c_str());
    }
    std::string Capture(const char* name) const { return m_folder.Path() + "/Capture/" + name; }

    CTestTempFolder m_folder;
    std::u16string m_home;
};

TEST_F(FrameCaptureTest, AReplayFilmsItselfOnlyWhenTheFolderIsThere) {
    EXPECT_FALSE(FrameCaptureFolderExists());
    // The unnamed stream is destroyed at the end of this statement, so the file is closed and on
    // disk before the next check.
    std::ofstream(m_folder.Path() + "/Capture") << "a file of that name is no folder";
    EXPECT_FALSE(FrameCaptureFolderExists());
    std::filesystem::remove(m_folder.Path() + "/Capture");
    std::filesystem::create_directory(m_folder.Path() + "/Capture");
    EXPECT_TRUE(FrameCaptureFolderExists());
}

TEST_F(FrameCaptureTest, EveryRenderedFrameIsWrittenAsTheNextNumberedBitmap) {
    std::filesystem::create_directory(m_folder.Path() + "/Capture");
    FrameCaptureBegin();
    EXPECT_TRUE(FrameCaptureActive());
    EXPECT_EQ(GrDeviceGetMode(), 1u);
    EXPECT_EQ(GrDeviceGetModeMetricValue(1, GR_METRIC_WIDTH, false), 640);
    EXPECT_EQ(GrDeviceGetModeMetricValue(1, GR_METRIC_HEIGHT, false), 480);
    // The null device reads back its last clear colour: each frame its own.
    const uint32_t colours[3] = {0xFF102030, 0xFFC08040, 0xFF00FF7F};
    for (const uint32_t colour : colours) {
        // The clear has to come before FrameRender, which captures whatever colour the device then
        // reads back.
        GrDeviceClear(GR_CLEAR_COLOR, &colour);
        FrameRender();
    }
    const char* names[3] = {"00000000.bmp", "00000001.bmp", "00000002.bmp"};
    // Nothing waits between rendering and reading, so this relies on the writes being finished
    // once FrameRender has returned.
    for (unsigned i = 0; i < 3; ++i) {
        const Bitmap bmp = ReadBmp(Capture(names[i]));
        ASSERT_EQ(bmp.format, GR_FORMAT_RGB_888) << names[i];
        ASSERT_EQ(bmp.width, 640u);
        ASSERT_EQ(bmp.height, 480u);
        // RGB 888 is stored blue, green, red.
        const uint8_t b = colours[i] & 0xFF, g = (colours[i] >> 8) & 0xFF, r = (colours[i] >> 16) & 0xFF;
        // The first, centre and last pixels: the last is number 307,199, so a short or shifted
        // image shows up there.
        for (const size_t pixel : {size_t{0}, size_t{640 * 240 + 320}, size_t{640 * 480 - 1}}) {
            EXPECT_EQ(bmp.bits[pixel * 3], b) << names[i] << " pixel " << pixel;
            EXPECT_EQ(bmp.bits[pixel * 3 + 1], g) << names[i] << " pixel " << pixel;
            EXPECT_EQ(bmp.bits[pixel * 3 + 2], r) << names[i] << " pixel " << pixel;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Capture("00000003.bmp")));
}

TEST_F(FrameCaptureTest, AFrameThatCannotBeWrittenIsLostAndTheNextGoesOn) {
    std::filesystem::create_directory(m_folder.Path() + "/Capture");
    FrameCaptureBegin();
    // Capture has already begun, so taking the folder away makes the write itself fail. The lost
    // frame still uses up number 0, and the next one is written as 1.
    std::filesystem::remove(m_folder.Path() + "/Capture");
    FrameRender();
    std::filesystem::create_directory(m_folder.Path() + "/Capture");
    FrameRender();
    EXPECT_FALSE(std::filesystem::exists(Capture("00000000.bmp")));
    EXPECT_EQ(ReadBmp(Capture("00000001.bmp")).width, 640u);
    FrameShutdown();
    EXPECT_FALSE(FrameCaptureActive());
    // Rendering outside capture mode writes nothing.
    FrameStartForClient(1024, 768);
    FrameRender();
    // Number 2 is the name the next frame would get if capture had carried on through the restart.
    EXPECT_FALSE(std::filesystem::exists(Capture("00000002.bmp")));
}

}  // namespace
