// The cursor in use handed to the platform on the null device: art files
// loaded once by name, the platform cursor set only when the cursor in use
// changed, and cleared while hidden.

#include "tests/Engine/Frame/FrameInputTestSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

class FrameCursorImageTest : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        CTexAssets::s_files[u"art/arrow.dds"] = GrTestDds({32, 32}, 1);
        CTexAssets::s_files[u"art/hand.dds"] = GrTestDds({32, 32}, 1);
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
    EXPECT_EQ(GrTex2dGetCount(), 2u) << "two art files, two images";
    FrameShowCursor(false);
    FrameShowCursor(true);
    Render();
    EXPECT_EQ(Context()->hotspotX, 1) << "hiding let go of the hovered frame";
    FrameUpdate(0, 0, 0);
    Render();
    EXPECT_EQ(Context()->hotspotX, 5) << "the re-pick finds it again";
}

}  // namespace
