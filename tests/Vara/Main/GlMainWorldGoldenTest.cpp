// The world view's frame of vl2-mapgen's map drawn through the OpenGL back
// end (Mesa's software rasteriser), read back through GrDeviceReadPixels
// and compared with a small PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again).
//
// What the golden shows, 160 x 120: the camera of the play's walk, 51
// units above the ground and looking east along it, after a second of
// frames. The sky's clear colour (pale blue) fills the upper half; the
// map's ground, its 2 x 2 terrain chunks in the terrain's fallback colour
// (pink: the map's terrain materials are not served), fills the lower half
// up to a horizon that the hills bend, lower in the middle and rising
// towards the right.

#include "tests/Vara/Main/GlMainWorldFixture.h"

namespace {

constexpr uint32_t WIDTH = 160, HEIGHT = 120;

class GlMainWorldGolden : public GlMainWorldFixture {
protected:
    void SetUp() override { StartWorld(WIDTH, HEIGHT); }
};

TEST_F(GlMainWorldGolden, TheGeneratedMapsGroundUnderTheSkyFromThePlaysCamera) {
    ASSERT_NE(LoadMap(), nullptr);
    const WvCameraPose pose = {{-344.7f, 257.3f, 5.9f}, {5.2f, 257.3f, 5.9f}, {0, 0, -1}, 0.87266463f};
    IWvFrameLink* link = WvFrameLinkGet();
    for (int i = 0; i < 60; ++i) {
        link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
        link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
        GrDeviceEndFrame();
    }
    EXPECT_EQ(MainWorldRenderLive().models, 4u) << "the map's four terrain chunks";
    const TestImage frame = FrameGlReadBack(WIDTH, HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(frame, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-frame.png", 2,
                                  0.0, "/tmp/vl-gl-world-frame-seen.png"));
}

}  // namespace
