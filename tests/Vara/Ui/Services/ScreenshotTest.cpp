// The screenshot service: the numbering of the Screens folder, a position's
// names, the files written and read back (a pair, the tiles of a large
// picture, the bmp fallback), and the player's line when the folder cannot
// be made or the disk is full.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Map/MapPrefs.h"
#include "Vara/Ui/Services/Screenshot/Screenshot.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/View/ViewRender.h"
#include "tests/Engine/Gr/Img/ImgDecodeTestSupport.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is written and closed by the end of the statement and is
// visible to the next directory scan.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Reduces the outcome to one comparable string: the last path component on success, or "fails: "
// and the reason. Asking for a name doesn't create the picture, so a test has to Touch the name
// before the next call can return a different one.
std::string NextName(const CTestTempFolder& home, const float* position = nullptr, uint32_t mode = 1) {
    char16_t path[Ui::SCREENSHOT_NAME_CHARS];
    const char* why = "";
    if (!Ui::ScreenshotMakeFileName(TestWide(home.Path()).c_str(), mode, position, path, Ui::SCREENSHOT_NAME_CHARS,
                                    &why))
        return std::string("fails: ") + why;
    const std::string full = TestNarrow(path);
    // Either separator ends the folder part. With no separator, npos + 1 wraps to 0 and the whole
    // string is returned.
    return full.substr(full.find_last_of("/\\") + 1);
}

// Numbering goes one past the largest number present, so 7 and 123 give 124 and the gap at 8
// stays. Only when 999 is taken is the lowest free number used: 1, 2 and 999 give 3. The extension
// doesn't matter, since vl002.bmp uses up number 2 for a jpg as well.
TEST(ScreenshotNameTest, NumberedNamesFollowTheLargestAndFillGapsAfterTheLast) {
    struct Case {
        std::vector<std::string> present;
        std::string next;
    };
    std::vector<std::string> all;
    for (unsigned n = 1; n <= 999; ++n) {
        char name[16];
        snprintf(name, sizeof name, "vl%03u.jpg", n);
        all.push_back(name);
    }
    const Case cases[] = {
        {{}, "vl001.jpg"},
        {{"vl007.jpg", "vl123.png"}, "vl124.jpg"},
        {{"vl001.jpg", "vl002.bmp", "vl999.jpg"}, "vl003.jpg"},
        // Names of another pattern are not counted.
        {{"vl5000.jpg", "vlabc.jpg", "shot-900.jpg"}, "vl001.jpg"},
        {all, "fails: the numbers vl001 to vl999 are all used"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the files of one case from counting in the next.
        CTestTempFolder home;
        fs::create_directory(home.Path() + "/Screens");
        for (const std::string& name : c.present)
            Touch(home.Path() + "/Screens/" + name);
        EXPECT_EQ(NextName(home), c.next) << c.present.size() << " files";
    }
}

TEST(ScreenshotNameTest, TheFolderIsMadePrivateAndAPositionNeverOverwritesAnEarlierPicture) {
    CTestTempFolder home;
    // The Screens folder doesn't exist yet; this call makes it, which is what the permission check
    // below relies on.
    EXPECT_EQ(NextName(home), "vl001.jpg");
    struct stat info = {};
    ASSERT_EQ(stat((home.Path() + "/Screens").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode, leaving only the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The three values pin down the rounding. 2.6 becoming 3 rules out truncation, and -3.5
    // becoming -3 means that halves go up, where std::round would give -4.
    const float spot[3] = {10.4f, -3.5f, 2.6f};
    EXPECT_EQ(NextName(home, spot, 0), "10_-3_3.jpg");
    Touch(home.Path() + "/Screens/10_-3_3.jpg");
    EXPECT_EQ(NextName(home, spot, 0), "10_-3_3-2.jpg");
    Touch(home.Path() + "/Screens/10_-3_3-2.jpg");
    EXPECT_EQ(NextName(home, spot, 0), "10_-3_3-3.jpg");

    // One coordinate that is not a number discards the whole position, with the same result as
    // passing no position at all.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float odd[3] = {1.0f, nan, 2.0f};
    EXPECT_EQ(NextName(home, odd, 0), "NO_POSITION.jpg");
    EXPECT_EQ(NextName(home, nullptr, 0), "NO_POSITION.jpg");
    // Coordinates beyond the integer range are clamped before they are printed. The lower limit is
    // -2147483647, the mirror of the upper one, and not the smallest 32-bit integer.
    const float huge[3] = {3e38f, -3e38f, 0.0f};
    EXPECT_EQ(NextName(home, huge, 0), "2147483647_-2147483647_0.jpg");
}

// ---- captures through the view's capture render ----

struct CaptureRig {
    // The hooks are lambdas without captures, so they find the rig through this pointer. Only one
    // rig may exist at a time, because the constructor overwrites the pointer and the destructor
    // clears it.
    static inline CaptureRig* current = nullptr;
    std::string home;
    uint32_t size[2] = {64, 36};
    float scale = 1.0f;
    bool bmp = false;
    std::vector<std::string> lines;
    // Counts the frames read so far. The count goes into each pass's colour, so a test that
    // predicts pixels must know its value or reset it.
    uint32_t reads = 0;
    // Settings and marker as they stood during the latest readFrame. They are sampled there
    // because a capture may change them only for its own duration, which a check after the frame
    // would miss.
    uint32_t prefsSeen[2] = {};
    uint32_t markerSeen = 0;
    View::ViewServices services = {};
    class CWorld final : public View::IViewWorldView {
    public:
        void SelectCinemaRenderer() override {}
        void InstallVaraRenderer() override {}
        void ReleaseRenderer() override {}
        void DisableWorldRender() override {}
        void EnableWorldRender() override {}
        void SetCameraOverrides(float, float, float, float, float) override {}
        // Nothing is drawn; the eye of the pass is kept so that readFrame can encode it in the
        // green channel.
        void Render(float, uint32_t e) override { eye = e; }
        void GetDepthRange(float* n, float* f) const override { *n = 1.0f, *f = 2.0f; }
        void SetViewport(float, float, float, float) override {}
        bool GetRenderCameraEye(uint32_t, float (&)[3]) const override { return false; }
        uint32_t eye = 0;
    } world;
    View::IViewWorldView* worldPtr = &world;
    // Members are initialised in declaration order, so services, world and worldPtr have to stay
    // above this line.
    View::CViewRender render{services, worldPtr};

    // Each pass draws its own colour: red grows with the pass, green is
    // the eye, blue a gradient along x.
    static uint32_t Pixel(uint32_t read, uint32_t eye, uint32_t x) {
        // Read 1, eye 2, x 7 gives red 60, green 200, blue 21, or 0x3cc815. Blue wraps at 256, so
        // x 86 gives 2. Red fits its byte up to read 5; from read 6 it would spill into the top
        // byte.
        return (read * 40u + 20u) << 16 | (eye * 100u) << 8 | (x * 3u & 0xffu);
    }

    CaptureRig() {
        current = this;
        services.screenshotTileFactor = [] { return current->scale; };
        Ui::ScreenshotHooks hooks = {};
        hooks.documentsFolder = [](unsigned chars, char16_t* folder) {
            const std::u16string wide = TestWide(current->home);
            // The capacity has to hold the terminating zero too, so a path of exactly that many
            // characters is refused.
            if (wide.size() >= chars)
                return false;
            std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, folder);
            return true;
        };
        hooks.bmpFlag = [] { return current->bmp; };
        hooks.line = [](const char16_t* text) { current->lines.push_back(TestNarrow(text)); };
        // Only registers the callback with the view. The capture itself happens in the next
        // Frame(), which lets tests look at the state between the request and the picture.
        hooks.requestRender = [](void (*onRendered)(uint32_t, uint32_t, uint32_t), uint32_t flags) {
            current->render.SetOnRendered(onRendered, flags);
            return true;
        };
        hooks.frameSize = [](uint32_t out[2]) {
            out[0] = current->size[0];
            out[1] = current->size[1];
            return true;
        };
        hooks.readFrame = [](const uint32_t dims[2], uint32_t* pixels) {
            const uint32_t read = current->reads++;
            current->prefsSeen[0] = MapPrefGet(MAP_PREF_REFLECTION);
            current->prefsSeen[1] = MapPrefGet(MAP_PREF_TERRAIN_QUALITY);
            // 9 marks a missing interface context, distinct from the 0 and 1 that the tests expect
            // of the marker.
            current->markerSeen = UiContextGet() ? UiContextGet()->GetUnsaved(Ui::CContext::UNSAVED_COMPASS_MARKER) : 9;
            for (uint32_t y = 0; y < dims[1]; ++y)
                for (uint32_t x = 0; x < dims[0]; ++x)
                    pixels[y * dims[0] + x] = Pixel(read, current->world.eye, x);
        };
        hooks.tileScale = [] { return current->scale; };
        Ui::ScreenshotSetHooks(hooks);
    }
    // The hooks are removed before the pointer is cleared, so no installed hook is left that would
    // follow a null rig.
    ~CaptureRig() {
        Ui::ScreenshotSetHooks({});
        current = nullptr;
    }
    // One frame of the view: the capture replaces it.
    void Frame() {
        render.Prepare(0.016f);
        render.Draw();
    }
};

// Decodes a written picture to 32-bit ARGB whatever its file format. A picture that can't be
// decoded gives an empty vector and a zero size, so callers assert the size before they index the
// pixels.
std::vector<uint32_t> ReadBack(const std::string& path, uint32_t* width, uint32_t* height) {
    ImgStartup();
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImgDecoded decoded = ImgDecodeBytes(bytes);
    *width = decoded.width;
    *height = decoded.height;
    if (!decoded.width || !decoded.height)
        return {};
    // Widening the first factor makes the product a size_t, so it can't overflow in 32 bits.
    std::vector<uint32_t> out(size_t{decoded.width} * decoded.height);
    uint8_t* d[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const uint8_t* s[1] = {decoded.Bits()[0]};
    ImgBltImage(d, GR_FORMAT_ARGB_8888, nullptr, s, decoded.format, nullptr, {decoded.width, decoded.height}, 1, 0,
                nullptr);
    return out;
}

// Peak signal to noise ratio over R, G and B.
double Psnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    // The length comes from the first picture alone, so the second must have at least as many
    // pixels.
    for (size_t i = 0; i < a.size(); ++i)
        for (unsigned shift = 0; shift < 24; shift += 8) {
            // The cast makes the subtraction floating point; in unsigned arithmetic a brighter
            // second pixel would wrap to a huge value.
            const double d = static_cast<double>((a[i] >> shift) & 0xff) - ((b[i] >> shift) & 0xff);
            sum += d * d;
        }
    const double mse = sum / (3.0 * static_cast<double>(a.size()));
    // Equal pictures have no error to divide by and get 99. The limit of 30 used below corresponds
    // to a mean squared error of about 65, or roughly 8 levels per channel.
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

TEST(ScreenshotCaptureTest, ThePictureOfTheKeyIsTheFrameAndTheLineNamesTheFile) {
    CTestTempFolder home;
    CaptureRig rig;
    rig.home = home.Path();
    Ui::ScreenshotFromBinding(0);
    EXPECT_TRUE(Ui::ScreenshotIsCapturing());
    Ui::ScreenshotFromBinding(0);  // a second press while the first runs is dropped
    rig.Frame();
    EXPECT_FALSE(Ui::ScreenshotIsCapturing());
    const std::string file = home.Path() + "/Screens/vl001.jpg";
    ASSERT_EQ(rig.lines.size(), 1u);
    // The single line also shows that the second press neither ran nor was queued.
    EXPECT_EQ(rig.lines[0], "Screenshot saved to " + file + ".");
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> pixels = ReadBack(file, &w, &h);
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 36u);
    std::vector<uint32_t> frame(64 * 36);
    // The picture comes from read 0 with eye 0, and i % 64 is the column. JPEG is lossy, hence a
    // noise limit instead of an exact comparison.
    for (uint32_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xff000000u | CaptureRig::Pixel(0, 0, i % 64);
    EXPECT_GT(Psnr(pixels, frame), 30.0);

    Ui::ScreenshotFromBinding(0);
    rig.Frame();
    EXPECT_TRUE(fs::exists(home.Path() + "/Screens/vl002.jpg"));
}

TEST(ScreenshotCaptureTest, APairSitsSideBySideAndTilesFillTheirCellsRowByRow) {
    CTestTempFolder home;
    CaptureRig rig;
    rig.home = home.Path();
    rig.bmp = true;  // lossless, for an exact comparison

    Ui::ScreenshotFromBinding(2);
    rig.Frame();
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0], "Screenshot saved to " + home.Path() + "/Screens/vl001.bmp.");
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pair = ReadBack(home.Path() + "/Screens/vl001.bmp", &w, &h);
    ASSERT_EQ(w, 128u);
    ASSERT_EQ(h, 36u);
    // Eye 1 (the first read) is the right half, eye 2 the left.
    EXPECT_EQ(pair[5 * 128 + 64 + 7] & 0xffffff, CaptureRig::Pixel(0, 1, 7));
    // Row 5, column 7 of a picture 128 wide, which is why the width is asserted first. The mask
    // leaves out the top byte, which Pixel doesn't set.
    EXPECT_EQ(pair[5 * 128 + 7] & 0xffffff, CaptureRig::Pixel(1, 2, 7));

    // The pair used reads 0 and 1. Starting again at 0 makes the read number equal the tile number
    // in the loop below.
    rig.reads = 0;
    rig.scale = 2.0f;
    rig.size[0] = 1920;
    rig.size[1] = 1080;
    Ui::ScreenshotFromBinding(5);
    rig.Frame();
    EXPECT_EQ(rig.reads, 4u);
    std::vector<uint32_t> big = ReadBack(home.Path() + "/Screens/vl002.bmp", &w, &h);
    ASSERT_EQ(w, 3840u);
    ASSERT_EQ(h, 2160u);
    for (uint32_t tile = 0; tile < 4; ++tile) {
        // Tile 3, for example, starts at 1920,1080, the lower right quarter. The sampled columns
        // and rows include the first and last of each tile, where a shift by one pixel would show.
        const uint32_t x0 = tile % 2 * 1920, y0 = tile / 2 * 1080;
        for (const uint32_t x : {0u, 1u, 1000u, 1919u})
            for (const uint32_t y : {0u, 539u, 1079u})
                ASSERT_EQ(big[(y0 + y) * 3840 + x0 + x] & 0xffffff, CaptureRig::Pixel(tile, 0, x))
                    << "tile " << tile << " at " << x << "," << y;
    }
}

TEST(ScreenshotCaptureTest, DetailModeZeroDrawsTheCaptureAtFullDetailAndTheInterfaceHearsOfIt) {
    CTestTempFolder home;
    CaptureRig rig;
    rig.home = home.Path();
    UiReset();
    // Both start below the value 2 expected during the capture, so raising and restoring them can
    // each be observed.
    MapPrefSet(MAP_PREF_REFLECTION, 0);
    MapPrefSet(MAP_PREF_TERRAIN_QUALITY, 1);
    ASSERT_EQ(Ui::ScreenshotGetDetailMode(), 0u);
    Ui::ScreenshotFromBinding(0);
    EXPECT_EQ(UiContextGet()->GetUnsaved(Ui::CContext::UNSAVED_COMPASS_MARKER), 1u) << "told at the start";
    rig.Frame();
    EXPECT_EQ(rig.prefsSeen[0], 2u) << "reflections raised for the pass";
    EXPECT_EQ(rig.prefsSeen[1], 2u) << "terrain quality raised";
    EXPECT_EQ(rig.markerSeen, 1u);
    EXPECT_EQ(MapPrefGet(MAP_PREF_REFLECTION), 0u) << "restored after";
    EXPECT_EQ(MapPrefGet(MAP_PREF_TERRAIN_QUALITY), 1u);
    EXPECT_EQ(UiContextGet()->GetUnsaved(Ui::CContext::UNSAVED_COMPASS_MARKER), 0u) << "told at the end";

    // Mode 1 draws with the settings as they are.
    Ui::ScreenshotSetDetailMode(1);
    Ui::ScreenshotFromBinding(0);
    rig.Frame();
    EXPECT_EQ(rig.prefsSeen[0], 0u);
    EXPECT_EQ(rig.prefsSeen[1], 1u);
    // The detail mode lives outside the rig and would carry over into later tests, one of which
    // asserts that it starts at 0.
    Ui::ScreenshotSetDetailMode(0);
    MapPrefReset();
    UiReset();
}

// The developer toggles flip their mode and say so; the file-name toggle
// names the next picture by the position (none here), and the detail mode
// stays while a capture runs.
TEST(ScreenshotCaptureTest, TheModeTogglesFlipTheirModeAndTellThePlayer) {
    CTestTempFolder home;
    CaptureRig rig;
    rig.home = home.Path();
    ASSERT_EQ(Ui::ScreenshotGetDetailMode(), 0u);
    ASSERT_EQ(Ui::ScreenshotGetFilenameMode(), 1u);
    EXPECT_TRUE(Ui::ScreenshotToggleDetailMode());
    EXPECT_EQ(Ui::ScreenshotGetDetailMode(), 1u);
    EXPECT_TRUE(Ui::ScreenshotToggleDetailMode());
    EXPECT_EQ(Ui::ScreenshotGetDetailMode(), 0u);
    Ui::ScreenshotToggleFilenameMode();
    EXPECT_EQ(Ui::ScreenshotGetFilenameMode(), 0u);
    const std::vector<std::string> said{
        "Screen shots will now use raw detail settings. For example: Imposters will be present in each capture "
        "(instead of being replaced with the full model).",
        "Screen shots will now use a standard high-detail rendering for each capture.",
        "Screen shot names will now use the position of the player as the file name."};
    EXPECT_EQ(rig.lines, said);

    rig.lines.clear();
    Ui::ScreenshotFromBinding(0);
    EXPECT_FALSE(Ui::ScreenshotToggleDetailMode()) << "refused while capturing";
    EXPECT_EQ(Ui::ScreenshotGetDetailMode(), 0u);
    EXPECT_TRUE(rig.lines.empty());
    // Completes the pending capture; until then the service counts as capturing.
    rig.Frame();
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0], "Screenshot saved to " + home.Path() + "/Screens/NO_POSITION.jpg.");
    // Back to numbered names, since this mode also outlives the rig and other tests expect vl001.
    Ui::ScreenshotToggleFilenameMode();
    EXPECT_EQ(Ui::ScreenshotGetFilenameMode(), 1u);
    EXPECT_EQ(rig.lines.back(), "Screen shot names will now use the standard sequencing scheme.");
}

TEST(ScreenshotCaptureTest, WithoutTheFlagAPairIsAJpsFile) {
    CTestTempFolder home;
    CaptureRig rig;
    rig.home = home.Path();
    Ui::ScreenshotFromBinding(2);
    rig.Frame();
    EXPECT_TRUE(fs::exists(home.Path() + "/Screens/vl001.jps"));
    uint32_t w = 0, h = 0;
    // Only the size matters here: 128 is two frames of 64 side by side in one picture.
    ReadBack(home.Path() + "/Screens/vl001.jps", &w, &h);
    EXPECT_EQ(w, 128u);
}

TEST(ScreenshotCaptureTest, AFolderThatCannotBeMadeOrAFullDiskIsToldAndTheNextCaptureRuns) {
    CTestTempFolder home;
    CaptureRig rig;
    // The documents folder is a file: no Screens folder can be made in it.
    rig.home = home.Path() + "/documents";
    Touch(rig.home);
    Ui::ScreenshotFromBinding(0);
    rig.Frame();
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0], "The screenshot could not be saved: the Screens folder could not be made.");
    EXPECT_FALSE(Ui::ScreenshotIsCapturing());

    // Both the picture and its bitmap fallback land on a full device.
    rig.home = home.Path();
    fs::create_directory(home.Path() + "/Screens");
    // On Linux, /dev/full can be opened but every write to it fails for lack of space, which
    // simulates a full disk without filling one.
    fs::create_symlink("/dev/full", home.Path() + "/Screens/vl001.jpg");
    fs::create_symlink("/dev/full", home.Path() + "/Screens/vl001.bmp");
    Ui::ScreenshotFromBinding(0);
    rig.Frame();
    ASSERT_EQ(rig.lines.size(), 2u);
    EXPECT_EQ(rig.lines[1], "The screenshot could not be saved: the file could not be written (is the disk full?).");

    // With room again the numbering goes on.
    Ui::ScreenshotFromBinding(0);
    // The failed attempt uses up no number: the expected name is vl001.jpg again, this time
    // written successfully.
    rig.Frame();
    ASSERT_EQ(rig.lines.size(), 3u);
    EXPECT_EQ(rig.lines[2], "Screenshot saved to " + home.Path() + "/Screens/vl001.jpg.");
}

TEST(ScreenshotCaptureTest, ACallerGetsTheCodedPictureAndNoFileIsWritten) {
    CTestTempFolder home;
    CaptureRig rig;
    rig.home = home.Path();
    // Static, so that the lambda below can use it without a capture and still convert to a plain
    // function pointer. It is cleared because it keeps its contents if the test runs again in the
    // same process.
    static std::vector<uint8_t> got;
    got.clear();
    const auto post = [](TArray<uint8_t>* bytes, void*) { got.assign(bytes->begin(), bytes->end()); };
    ASSERT_TRUE(Ui::ScreenshotTakeWithCallback(0, post, nullptr));
    // A second request is refused while the first still waits for its frame.
    EXPECT_FALSE(Ui::ScreenshotTakeWithCallback(0, post, nullptr));
    rig.Frame();
    ASSERT_GT(got.size(), 2u);
    EXPECT_EQ(got[0], 0xff);  // a JPEG
    EXPECT_EQ(got[1], 0xd8);
    EXPECT_TRUE(rig.lines.empty());
    // Not even the folder is made when the bytes go to a caller.
    EXPECT_FALSE(fs::exists(home.Path() + "/Screens"));
}

}  // namespace
