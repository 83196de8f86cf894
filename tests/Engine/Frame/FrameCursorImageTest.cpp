// The cursor in use handed to the platform on the null device: art files
// loaded once by name, the platform cursor set only when the cursor in use
// changed, and cleared while hidden.

#include <cstring>
#include <vector>

#include "Engine/Gr/Model/GrModel.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestText.h"

namespace {

// The test image with full red in every texel, as a DDS file.
std::vector<uint8_t> RedDds() {
    ImgBits bits = GrTestImage({32, 32}, 1);
    uint32_t* texels = reinterpret_cast<uint32_t*>(bits[0]);
    for (uint32_t i = 0; i < 32 * 32; ++i)
        texels[i] |= 0x00FF0000u;
    TArray<uint8_t> out;
    EXPECT_TRUE(ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, 32, 32, 1, &out, TARGET_PLATFORM_WIN32, 0));
    ImgMemFree(bits);
    return std::vector<uint8_t>(out.begin(), out.end());
}

class FrameCursorImageTest : public GrTexTest {
protected:
    void SetUp() override {
        // The texture fixture's start, with the material and scene modules
        // the software cursor's quad needs up before the device.
        TestPlatformStartup();
        PlatformInit();
        GrDeviceTest::SetUp();
        JobManagerStartup();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CTexAssets::s_files[u"art/arrow.dds"] = GrTestDds({32, 32}, 1);
        CTexAssets::s_files[u"art/hand.dds"] = GrTestDds({32, 32}, 1);
        CTexAssets::s_files[u"art/red.dds"] = RedDds();
        FrameStartForClient(1024, 768);
        FrameCursorUseHardware(true);
    }
    void TearDown() override {
        FrameShutdown();
        GrTexTest::TearDown();
    }
    void Render() {
        Settle();
        FrameCursorRender();
        Settle();
    }
    static void MoveTo(float x, float y) {
        FrameMouseEvent e{20, 0, x / 1024.0f, y / 768.0f, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_MOVE, &e, sizeof(e));
    }
    static uint32_t Box(float x) {
        const uint32_t id = FrameCreate(FrameGetRootId(), 0, 0, TestFrameProc<0>, nullptr);
        FrameSetPosSize(id, Coord2f{x, 0}, Coord2f{100, 100});
        FrameSetMouseInput(id, FRAME_MOUSE_ALL);
        return id;
    }
};

TEST_F(FrameCursorImageTest, TheCursorInUseReachesThePlatformWhenItChanges) {
    FrameSetSystemCursorArt(0, u"art/arrow.dds", Coord2u{1, 2});
    FrameSetSystemCursorArt(2, u"art/hand.dds", Coord2u{16, 16});
    const uint32_t plain = Box(0);
    const uint32_t hand = Box(200);
    FrameSetCursor(hand, 2);
    FrameUpdate(0, 0, 0);
    Render();
    EXPECT_EQ(Context()->hotspotX, 1);
    EXPECT_EQ(Context()->hotspotY, 2);
    MoveTo(250, 50);
    Render();
    EXPECT_EQ(Context()->hotspotX, 16);
    MoveTo(50, 50);
    Render();
    EXPECT_EQ(Context()->hotspotX, 1) << "a frame without its own cursor shows system cursor 0";
    FrameSetCursorArt(plain, u"ART/HAND.DDS", Coord2u{5, 6});  // the cached image, by name without case
    Render();
    EXPECT_EQ(Context()->hotspotX, 5);
    EXPECT_EQ(GrTex2dGetCount(), 3u) << "two art files, two images, and the system cursors' placeholder";
    FrameShowCursor(false);
    FrameShowCursor(true);
    Render();
    EXPECT_EQ(Context()->hotspotX, 1) << "hiding let go of the hovered frame";
    FrameUpdate(0, 0, 0);
    Render();
    EXPECT_EQ(Context()->hotspotX, 5) << "the re-pick finds it again";
}

TEST_F(FrameCursorImageTest, TheAdapterFlagsChooseTheSoftwareCursor) {
    struct Case {
        uint32_t flags;
        bool software;
    } const cases[] = {
        {0, true},                    // no hardware acceleration
        {0x800, false},               // accelerated: the platform's cursor
        {0x800 | 0x400000, true},     // accelerated, but stereoscopic output
        {0xFFFFFFFF & ~0x800u, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameCursorWantsSoftware(c.flags), c.software) << std::hex << c.flags;
}

TEST_F(FrameCursorImageTest, TheSoftwareCursorPutsItsHotSpotOnThePointer) {
    FrameSetSystemCursorArt(0, u"art/arrow.dds", Coord2u{16, 8});
    FrameCursorUseSoftware(true);
    ASSERT_NE(FrameCursorSoftwareModel(), nullptr);
    MoveTo(512, 384);
    FrameUpdate(0, 0, 0);
    Render();
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(Context()->hotspotX, 0) << "no platform cursor";
    // The arrived image is copied into the quad's 32 x 32 texture.
    ASSERT_NE(FrameCursorSoftwareTexture(), nullptr);
    EXPECT_EQ(Dims(FrameCursorSoftwareTexture()).x, 32u);
    std::vector<uint32_t> read(32 * 32);
    void* dest[1] = {read.data()};
    ASSERT_TRUE(DdiTextureReadLevels(Data(FrameCursorSoftwareTexture())->m_deviceTexture, 1, dest));
    ImgBits expected = GrTestImage({32, 32}, 1);
    EXPECT_EQ(std::memcmp(read.data(), expected[0], read.size() * 4), 0);
    ImgMemFree(expected);
    Matrix43* m = nullptr;
    ASSERT_GE(GrModelGetWorldTransforms(FrameCursorSoftwareModel(), &m), 1u);
    // 32 units square at scale 1; the hot spot plus half a texel on the pointer.
    EXPECT_FLOAT_EQ(m->m[0][0], 32.0f);
    EXPECT_FLOAT_EQ(m->m[0][3], 512 - (16.0f / 32 + 1.0f / 64) * 32);
    EXPECT_FLOAT_EQ(m->m[1][3], 384 - (1 - 8.0f / 32 - 1.0f / 64) * 32);
    // A screen change makes the quad again; the platform cursor stays unused.
    GrModel* before = FrameCursorSoftwareModel();
    EvtArgs args{};
    FrameOnScreenChange(args, nullptr);
    FrameUpdate(0, 0, 0);
    EXPECT_NE(FrameCursorSoftwareModel(), nullptr);
    EXPECT_NE(FrameCursorSoftwareModel(), before);
    FrameCursorUseSoftware(false);
    EXPECT_EQ(FrameCursorSoftwareModel(), nullptr);
}

TEST_F(FrameCursorImageTest, EachCursorKeepsItsOwnSoftwareTextureAndTheQuadTakesTheHoveredOnes) {
    // Texel (0, 1) of the quad's texture: the test images name their
    // texels, so the test image gives 32 there, and the red one 32 with full red.
    const auto SecondRowTexel = []() -> uint32_t {
        GrTexture* texture = FrameCursorSoftwareTexture();
        if (!texture)
            return 0xDEAD;
        std::vector<uint32_t> read(32 * 32);
        void* dest[1] = {read.data()};
        if (!DdiTextureReadLevels(Data(texture)->m_deviceTexture, 1, dest))
            return 0xDEAD;
        return read[32];
    };
    FrameCursorUseSoftware(true);
    // Before any art, system cursor 0 shows the empty placeholder.
    EXPECT_EQ(SecondRowTexel(), 0u);
    GrTexture* system = FrameCursorSoftwareTexture();
    FrameSetSystemCursorArt(0, u"art/arrow.dds", Coord2u{0, 0});
    const uint32_t plain = Box(0);
    const uint32_t own = Box(200);
    FrameSetCursorArt(own, u"art/red.dds", Coord2u{0, 0});
    FrameUpdate(0, 0, 0);
    Render();
    EXPECT_EQ(SecondRowTexel(), 0xFF000020u) << "the arrived image is copied into the record's texture";
    EXPECT_EQ(FrameCursorSoftwareTexture(), system);
    MoveTo(250, 50);
    Render();
    GrTexture* mine = FrameCursorSoftwareTexture();
    EXPECT_NE(mine, system);
    EXPECT_EQ(SecondRowTexel(), 0xFFFF0020u);
    MoveTo(50, 50);
    Render();
    EXPECT_EQ(FrameCursorSoftwareTexture(), system) << "back to system cursor 0's own texture, nothing copied again";
    EXPECT_EQ(SecondRowTexel(), 0xFF000020u);
    (void)plain;
}

TEST_F(FrameCursorImageTest, ACursorImageThatIsNot32By32ShowsAsAnEmptyCursor) {
    // Cursor images are 32 x 32: the texture layer refuses others, logging
    // why, and they load without pixels. The software cursor then shows
    // nothing, not the image before (red here), and takes the next image
    // that comes.
    CTexAssets::s_files[u"art/small.dds"] = GrTestDds({16, 16}, 1);
    CTexAssets::s_files[u"art/large.dds"] = GrTestDds({48, 48}, 1);
    const auto Texels = []() {
        std::vector<uint32_t> read(32 * 32, 0xDEAD);
        void* dest[1] = {read.data()};
        if (GrTexture* texture = FrameCursorSoftwareTexture()) {
            EXPECT_TRUE(DdiTextureReadLevels(Data(texture)->m_deviceTexture, 1, dest));
        }
        return read;
    };
    const auto Show = [this](const char16_t* file) {
        FrameSetSystemCursorArt(0, file, Coord2u{2, 3});
        FrameUpdate(0, 0, 0);
        Render();
        FrameUpdate(0, 0, 0);
    };
    const std::vector<uint32_t> transparent(32 * 32, 0);
    FrameCursorUseSoftware(true);
    MoveTo(512, 384);
    for (const char16_t* file : {u"art/small.dds", u"art/large.dds"}) {
        Show(u"art/red.dds");
        ASSERT_EQ(Texels()[32], 0xFFFF0020u);
        CLogCapture log;
        Show(file);
        EXPECT_EQ(Texels(), transparent) << TestNarrow(file);
        bool logged = false;
        for (const std::string& line : log.Take())
            logged |= line.find("Cursor dimensions must be 32x32") != std::string::npos;
        EXPECT_TRUE(logged) << TestNarrow(file);
    }
    Show(u"art/arrow.dds");
    EXPECT_EQ(Texels()[32], 0xFF000020u) << "the next image is taken";
}

}  // namespace
