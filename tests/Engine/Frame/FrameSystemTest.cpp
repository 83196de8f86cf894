// The UI size that follows the window, the update's order, language changes
// and the window's activation.

#include "Engine/Event/Evt.h"
#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

// The window size that the client size source reports. Tests change it to imitate a resize; SetUp
// puts it back, since it outlives each test.
Coord2u g_client{1024, 768};

// A window below 1024 x 768 is scaled up until both sides reach that minimum. 640 x 1200 is
// multiplied by 1.6 to give 1024 x 1920, and 4000 x 500 by 1.536 to give 6144 x 768. A large
// enough window is divided by the scale: 2560 / 1.25 = 2048.
TEST(FrameUiSizeTest, WindowSizesGiveUiSizes) {
    struct Case {
        const char* name;
        uint32_t w, h;
        float scale;
        // The size in force before the call. It decides the result for a 0 x 0 window, unless it
        // is zero itself; then the minimum is used.
        FrameUiSize current;
        float uiWidth, uiHeight;
    } const cases[] = {
        {"small window is laid out at 1024 x 768", 800, 600, 1.0f, {0, 0, 1}, 1024, 768},
        {"wide window at 1.25", 2560, 1080, 1.25f, {0, 0, 1}, 2048, 864},
        {"narrow tall window keeps its aspect", 640, 1200, 1.0f, {0, 0, 1}, 1024, 1920},
        {"very wide short window keeps its aspect", 4000, 500, 1.0f, {0, 0, 1}, 6144, 768},
        {"minimised keeps the current size", 0, 0, 1.0f, {1500, 900, 1}, 1500, 900},
        {"minimised before any size", 0, 0, 1.0f, {0, 0, 1}, 1024, 768},
        {"absurdly thin window is capped", 1, 100000, 1.0f, {0, 0, 1}, 1024, 76800},
    };
    for (const Case& c : cases) {
        const FrameUiSize ui = FrameCalcUiSize(c.w, c.h, c.scale, c.current);
        EXPECT_FLOAT_EQ(ui.width, c.uiWidth) << c.name;
        EXPECT_FLOAT_EQ(ui.height, c.uiHeight) << c.name;
    }
    // The pixel size is UI units per window pixel: 2048 / 2560 = 0.8.
    EXPECT_FLOAT_EQ(FrameCalcUiSize(2560, 1080, 1.25f, {0, 0, 1}).pixelSize, 0.8f);
}

class FrameSystemTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_client = Coord2u{1024, 768};
        FrameSetClientSizeSource([] { return g_client; });
    }
    // The source and the scale outlast a test, so both are put back before the base class shuts
    // the frame system down.
    void TearDown() override {
        FrameSetClientSizeSource(nullptr);
        FrameSetUiScale(1.0f);
        FrameTest::TearDown();
    }
};

TEST_F(FrameSystemTest, AWindowSizeChangeReplacesEverythingAtTheNextUpdateOnly) {
    const uint32_t panel = Make(0);
    FrameUpdate(0, 0, 0);
    g_client = Coord2u{1600, 900};
    EvtArgs args{};
    // The handler just notes the change; the old size stays readable until the next update.
    FrameOnScreenChange(args, nullptr);
    EXPECT_EQ(FrameGetScreenSize().x, 1024);
    g_frameLog.clear();
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(FrameGetScreenSize().x, 1600);
    // The panel has no size of its own and fills the screen, so its right edge shows that the new
    // width reached the layout.
    EXPECT_EQ(FrameGetScreenRect(panel).x1, 1600);
    EXPECT_EQ(Got(FRAME_MSG_ARRANGE).size(), 1u);
    g_frameLog.clear();
    FrameUpdate(0, 0, 0);  // once only
    EXPECT_TRUE(Got(FRAME_MSG_ARRANGE).empty());
}

TEST_F(FrameSystemTest, LanguageChangesReplaceUnlessAskedNotAndTellSubscribers) {
    const uint32_t label = Make(0);
    FrameSubscribeMsg(label, FRAME_MSG_LANGUAGE_CHANGED);
    std::vector<FrameLanguageRecord> heard;
    // The record is copied because the hook gets it through a pointer meant for the duration of
    // the message.
    g_frameHook = [&](const FrameMsgHeader* hdr, void* in, void*, int) {
        if (hdr->msgId == FRAME_MSG_LANGUAGE_CHANGED)
            heard.push_back(*static_cast<FrameLanguageRecord*>(in));
        return false;
    };
    FrameUpdate(0, 0, 0);
    g_frameLog.clear();
    // With 1 as the second argument subscribers are told, but the update moves no frame and
    // redecode is 0. With 2, below, frames are placed again and redecode is 1.
    FrameSetLanguage(3, 1);
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(Got(FRAME_MSG_MOVED).empty());
    FrameSetLanguage(4, 2);
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(Got(FRAME_MSG_MOVED).size(), 1u);
    // No update follows, yet a third record is expected: subscribers hear of a refresh during the
    // call itself.
    FrameRefreshLanguage();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].language, 3);
    EXPECT_EQ(heard[0].redecode, 0u);
    EXPECT_EQ(heard[1].language, 4);
    EXPECT_EQ(heard[1].redecode, 1u);
    EXPECT_EQ(heard[2].language, 4);
    EXPECT_EQ(heard[2].redecode, 1u);
}

TEST_F(FrameSystemTest, InterfaceScaleAndWindowActivation) {
    FrameSetUiScale(1.25f);
    g_client = Coord2u{2560, 1080};
    // Here the new scale and client size take effect without a FrameUpdate.
    FrameSetInterfaceSize(1);
    EXPECT_FLOAT_EQ(FrameGetScreenSize().x, 2048);
    EXPECT_FLOAT_EQ(FrameGetPixelSize(), 0.8f);
    EXPECT_TRUE(FrameIsWindowActive());
    EvtArgs args{};
    FrameOnWindowDeactivate(args, nullptr);
    EXPECT_FALSE(FrameIsWindowActive());
    FrameOnWindowActivate(args, nullptr);
    EXPECT_TRUE(FrameIsWindowActive());
    EXPECT_TRUE(FrameGetHalfTexelOffset());
    FrameShutdown();
    EXPECT_FALSE(FrameIsInitialized());
    FrameShutdown();  // nothing when not started
    // Started again so that TearDown finds the system running, as SetUp left it.
    FrameStartForClient(1024, 768);
}

TEST_F(FrameSystemTest, StartingTwiceOrWithoutADeviceStops) {
    EXPECT_ASSERTION(FrameInit(nullptr, -1), "!(s_flags & FLAG_INITIALIZED)");
    // SetUp has already started the system, so it must be shut down inside the block; otherwise
    // the check for a second start would stop FrameInit before it looks at the device.
    EXPECT_ASSERTION(
        {
            FrameShutdown();
            FrameInit(nullptr, -1);
        },
        "device");
}

}  // namespace
