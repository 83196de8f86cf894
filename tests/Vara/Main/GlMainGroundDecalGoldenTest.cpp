// Ground targeting's area decal on vl2-mapgen's terrain, drawn through the
// world's frame on the OpenGL back end (Mesa's software rasteriser), read
// back and compared with small PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again): the generated decal model in the
// world's render scene, in the material the interface's material cache
// makes of the two generated default textures, faded to the valid look
// and then to the refused one.
//
// What the goldens show, 160 x 120: the camera 260 units above the ground
// and 320 behind the area's centre, looking down at it (grass and ground,
// the sky's edge at the top), and the area, radius 90, in the middle: a
// round soft-edged disc, wider than deep, with a brighter rim, the ground
// seen through it; blue when valid, red when refused.

#include <cmath>
#include <memory>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Model/Model.h"
#include "Vara/Main/MainPick.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundModels.h"
#include "tests/Vara/Main/GlMainWorldFixture.h"

namespace {

constexpr uint32_t AREA_FRAME_WIDTH = 160, AREA_FRAME_HEIGHT = 120;

void CaptureAreaPick(GrCamera* camera) { MainPickCapture(camera); }

class GlMainGroundDecalGolden : public GlMainWorldFixture {
protected:
    void SetUp() override {
        if (!StartWorld(AREA_FRAME_WIDTH, AREA_FRAME_HEIGHT))
            return;
        ASSERT_NE(LoadMap(), nullptr);
        MaterialCacheGet()->Initialize();
        m_models = std::make_unique<CGpGroundModels>(MainWorldRenderScene());
        m_models->SetDecalScene(MainWorldArtScene(MAIN_KIND_GROUND_COVER));
        MainWorldRenderSetDecalDraw(CaptureAreaPick);
    }
    void TearDown() override {
        if (m_started) {
            MainWorldRenderSetDecalDraw(nullptr);
            MainPickForget();
            m_models.reset();
            MaterialCacheGet()->Shutdown();
        }
        StopWorld();
    }
    // Frames of the play's camera: what loads comes in, the models update,
    // the world draws.
    void Frames(const WvCameraPose& pose, int count) {
        IWvFrameLink* link = WvFrameLinkGet();
        for (int i = 0; i < count; ++i) {
            m_assets.Finish();
            GrTex2dAdvance();
            GrMaterialAdvanceLoads();
            ModelUpdate(2, 1.0f / 60.0f, 1.0f / 60.0f);
            GrModelUpdatePendingMaterials();
            link->MapUpdateView(pose, 1.0f / 60.0f, nullptr);
            link->MapRender(GR_PERSPECTIVE_VERTICAL, pose.fov, link->MapFarDistance());
            GrDeviceEndFrame();
        }
    }
    // The frame once the world stands still: what streams in the background
    // (the ground cover's population, textures) can take more than a few
    // frames on a loaded machine, and the ground is the reference of the
    // hidden area at the end.
    TestImage SettledFrame(const WvCameraPose& pose) {
        Frames(pose, 4);
        TestImage last = FrameGlReadBack(AREA_FRAME_WIDTH, AREA_FRAME_HEIGHT);
        for (int i = 0, same = 0; i < 600 && same < 3; ++i) {
            Frames(pose, 1);
            TestImage next = FrameGlReadBack(AREA_FRAME_WIDTH, AREA_FRAME_HEIGHT);
            same = TestImageDifference(next, last, 0) == 0.0 ? same + 1 : 0;
            last = std::move(next);
        }
        return last;
    }
    std::unique_ptr<CGpGroundModels> m_models;
};

// The ground under a point of the map (game units, z down).
bool AreaGround(float x, float y, Coord3f* at) {
    auto* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
    CollideHit hit;
    if (!scene || !CollideCastRayFirst(scene, CollideToPhysics(Coord3f{x, y, -5000}),
                                       CollideToPhysics(Coord3f{x, y, 5000}), 0, &hit))
        return false;
    *at = Coord3f{hit.position.x, hit.position.y, hit.position.z};
    return true;
}

TEST_F(GlMainGroundDecalGolden, TheAreaLiesRoundOnTheTerrainAndItsFadeTurnsItFromValidToRefused) {
    Coord3f centre;
    ASSERT_TRUE(AreaGround(60, 257.3f, &centre));
    // The play's camera above and behind the caster, looking down at the area.
    const WvCameraPose pose = {{centre.x - 320, centre.y, centre.z - 260}, centre, {0, 0, -1}, 0.87266463f};
    const TestImage ground = SettledFrame(pose);

    m_models->Begin(nullptr, false);
    m_models->BeginDecal(nullptr);  // the default textures
    IModel* decal = m_models->Decal();
    ASSERT_TRUE(decal) << "the generated decal model";
    const float turn = 0.5235988f;
    GpGroundPose pose30{};
    pose30.centre = centre;
    pose30.orientation = MathQuaternionFromAxisAngle(Coord3f{0, 0, -1}, turn);
    pose30.decalScale = 90;
    pose30.valid = true;
    m_models->Place(pose30);
    m_models->SetDecalFade(0);
    for (int i = 0; i < 200 && !decal->IsLoaded(); ++i)
        Frames(pose, 1);
    ASSERT_TRUE(decal->IsLoaded());
    EXPECT_FALSE(m_models->WaitsForDecal());
    Frames(pose, 30);
    const TestImage valid = FrameGlReadBack(AREA_FRAME_WIDTH, AREA_FRAME_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(valid, std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-area-valid.png",
                                  2, 0.0, "/tmp/vl-gl-world-area-valid-seen.png"));

    m_models->SetDecalFade(1);
    Frames(pose, 2);
    const TestImage refused = FrameGlReadBack(AREA_FRAME_WIDTH, AREA_FRAME_HEIGHT);
    EXPECT_TRUE(TestMatchesGolden(refused,
                                  std::string(VL_SOURCE_DIR) + "/tests/Vara/Main/Golden/gl-world-area-refused.png", 2,
                                  0.0, "/tmp/vl-gl-world-area-refused-seen.png"));

    // At the centre: blue over the ground when valid, red when refused, the
    // ground still seen through it; at the corner of the square the model
    // spans (outside the round area) the ground is untouched.
    const auto pixelAt = [](const Coord3f& point, int* x, int* y) {
        Coord2f screen;
        if (!MainPickScreenPoint(point, &screen))
            return false;
        *x = static_cast<int>((screen.x + 1) / 2 * AREA_FRAME_WIDTH);
        *y = static_cast<int>((1 - screen.y) / 2 * AREA_FRAME_HEIGHT);
        return *x >= 0 && *y >= 0 && *x < static_cast<int>(AREA_FRAME_WIDTH) &&
               *y < static_cast<int>(AREA_FRAME_HEIGHT);
    };
    int x = 0, y = 0;
    ASSERT_TRUE(pixelAt(centre, &x, &y));
    const uint8_t *v = valid.At(x, y), *r = refused.At(x, y), *g = ground.At(x, y);
    EXPECT_GT(v[2], g[2] + 20) << "bluer at (" << x << ", " << y << ")";
    EXPECT_GT(r[0], g[0] + 20) << "redder at (" << x << ", " << y << ")";
    EXPECT_GT(r[0], r[2]);
    EXPECT_GT(v[2], v[0]);
    Coord3f corner;
    const float c = std::cos(turn), s = std::sin(turn);
    ASSERT_TRUE(AreaGround(centre.x + 85 * (c - s), centre.y + 85 * (s + c), &corner));
    ASSERT_TRUE(pixelAt(corner, &x, &y));
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(refused.At(x, y)[ch], ground.At(x, y)[ch], 3)
            << "the ground untouched at the square's corner (" << x << ", " << y << ")";

    // Hidden, the frame is the ground's again.
    m_models->Hide();
    Frames(pose, 2);
    const TestImage hidden = FrameGlReadBack(AREA_FRAME_WIDTH, AREA_FRAME_HEIGHT);
    EXPECT_EQ(TestImageDifference(hidden, ground, 2), 0.0);
}

}  // namespace
