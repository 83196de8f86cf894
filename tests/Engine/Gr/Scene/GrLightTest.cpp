// Lights and winds on the null device: the spherical-harmonics sums, the
// frame's choice of at most 63 sources ordered by kind and camera axis, the
// per-object masks, scene membership, and outside values that are logged
// and ignored instead of reaching the bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// What the sink was handed, one line per call ("P3 (x, y, z)", "S0", ...).
class CRecordingSink final : public IGrLightSink {
public:
    // One line per call in call order, so a test compares a whole frame with a single vector.
    std::vector<std::string> calls;
    void BeginLights() override { calls.push_back("begin"); }
    void PointLight(uint32_t index, const GrPointLightRecord& r) override { Add('P', index, r.position); }
    // This record is logged without a position, so its line ends in 0, as in "H0 0".
    void ShLight(uint32_t index, const GrShLightRecord&) override { Add('H', index, {}); }
    void SpotLight(uint32_t index, const GrSpotLightRecord& r) override { Add('S', index, r.position); }
    void Wind(uint32_t index, const GrWindRecord& r) override { Add('W', index, r.position); }

private:
    void Add(char kind, uint32_t index, const Coord3f& p) {
        char line[64];
        // Of the position only x is written, which is enough as the tests place their sources
        // along the x axis: kind P, index 3 and x 300 give "P3 300".
        std::snprintf(line, sizeof line, "%c%u %g", kind, index, static_cast<double>(p.x));
        calls.push_back(line);
    }
};

// Gives each test an empty scene and a camera at the origin looking along +x, with helpers that
// add sources on that axis and run a frame against a fresh recording sink.
class GrLightTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        // The half width is 100 at distance 1, so the view is very wide and sources on the axis
        // ahead lie well within it.
        const float rect[4] = {-100, -100, 100, 100};
        GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, 1, 1000);
        m_scene = GrSceneCreate();
        m_camera = GrCameraCreate();
        GrCameraSetScene(m_camera, m_scene);
        Look(1);
    }
    void TearDown() override {
        // The frame's table hands out pointers to its lights, so it is emptied before they are
        // released.
        GrLightClearFrame();
        for (GrLightSource* source : m_sources)
            source->Release();
        m_camera->Release();
        m_scene->Release();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPop(t, 1);
        GrDeviceTest::TearDown();
    }
    // The eye at the origin looking along +x (sign 1) or -x (sign -1).
    void Look(float sign) {
        // Depth is sign times world x: with sign -1 a point at x = -10 has depth 10. Flipping y as
        // well keeps the handedness the same for both directions.
        const float r0[4] = {0, 0, 1, 0}, r1[4] = {0, sign, 0, 0}, r2[4] = {sign, 0, 0, 0};
        GrTransLoadRows(GR_TRANSFORM_VIEW, r0, r1, r2);
        GrCameraCaptureFrustum(m_camera);
    }
    template <class T>
    T* Keep(T* source) {
        // The list takes over the caller's reference and TearDown releases it, so a test must not
        // release a kept source itself.
        m_sources.push_back(source);
        return source;
    }
    // A null scene means the fixture's own, so a light outside any scene has to be built by hand.
    GrPointLight* Point(float x, float far = 50, GrScene* scene = nullptr) {
        GrPointLight* light = Keep(GrLightCreatePoint());
        light->SetPosition({x, 0, 0});
        light->SetRange(0, far);
        light->SetColor({1, 1, 1}, 1);
        light->SetScene(scene ? scene : m_scene);
        return light;
    }
    // The direction stays at its default, +x, so the cone covers x to x + 40.
    GrSpotLight* Spot(float x) {
        GrSpotLight* light = Keep(GrLightCreateSpot());
        light->SetPosition({x, 0, 0});
        light->SetCone(0.3f, 0.5f, 0, 40);
        light->SetScene(m_scene);
        return light;
    }
    GrShLight* Sh() {
        GrShLight* light = Keep(GrLightCreate());
        light->AddDirectional({0, 0, 1}, {1, 1, 1}, 1);
        light->SetScene(m_scene);
        return light;
    }
    std::vector<std::string> Frame(uint32_t flags = GR_LIGHT_FRAME_ALL) {
        // A new sink for every frame, so the result holds that frame's calls alone.
        CRecordingSink sink;
        GrLightSetupFrame(&sink, m_camera, flags);
        return sink.calls;
    }

    GrScene* m_scene = nullptr;
    GrCamera* m_camera = nullptr;
    // Held by their common base, so lights and winds are released by the same loop.
    std::vector<GrLightSource*> m_sources;
};

TEST_F(GrLightTest, FirstDirectionalDefinesTheMainLightAndLaterOnesAddToTheCoefficients) {
    GrShLight* light = Keep(GrLightCreate());
    light->AddDirectional({0, 0, 1}, {1, 0.5f, 0}, 2);
    // A reference to the live record: the checks further down see later changes through it.
    const GrShLightRecord& r = light->Record();
    EXPECT_EQ(r.mainDirection.z, 1);
    EXPECT_EQ(r.mainColor.y, 1);
    EXPECT_EQ(r.mainIntensity, 2);
    EXPECT_EQ((std::vector<float>(r.mainVector, r.mainVector + 4)), (std::vector<float>{0, 0, 1, 0}));
    // The first directional light went into the main fields, leaving the coefficients at zero.
    EXPECT_EQ(r.red[2], 0);
    light->AddDirectional({0, 0, 1}, {1, 0.5f, 0}, 2);
    // 0.488603 and 0.282095 are the linear and constant spherical-harmonics basis factors.
    // Intensity 2 with red 1 gives 0.977206 in the z term; green at 0.5 gives 2 × 0.282095 × 0.5 =
    // 0.282095 in the constant term.
    EXPECT_FLOAT_EQ(r.red[2], 2 * 0.488603f);
    EXPECT_FLOAT_EQ(r.green[3], 2 * 0.282095f * 0.5f);
    EXPECT_EQ(r.blue[3], 0);
    const Coord3f up = light->Evaluate({0, 0, 1});
    // Along +z the linear and constant red terms add up: 0.977206 + 0.564190 = 1.541396. The main
    // light takes no part in the sum.
    EXPECT_FLOAT_EQ(up.x, 2 * 0.488603f + 2 * 0.282095f);
    EXPECT_FLOAT_EQ(light->GetIntensity(true), 1);
    EXPECT_GT(light->GetIntensity(false), 0);
    // Without the split the main direction goes through AddDirectional with
    // the main colour; with it, into the main vector.
    light->Clear();
    light->SetSplitMain(true);
    light->AddDirectional({1, 0, 0}, {1, 1, 1}, 1);
    EXPECT_FLOAT_EQ(r.mainVector[0], 0.488603f);
    EXPECT_FLOAT_EQ(r.mainVector[3], 0.282095f);
    // Main directions accumulate in the vector, here to 0.977206, while the red coefficient
    // checked below stays zero.
    light->AddMainDirection({1, 0, 0}, 1);
    EXPECT_FLOAT_EQ(r.mainVector[0], 2 * 0.488603f);
    EXPECT_EQ(r.red[0], 0);
}

TEST_F(GrLightTest, FrameOrdersByKindThenAlongTheCameraAxis) {
    // Created out of order, so that creation order cannot pass for sorting.
    Point(300);
    Spot(100);
    Point(200);
    GrVolumeLight* volume = Keep(GrLightCreateVolume());
    volume->SetScene(m_scene);
    Sh();
    Sh();
    const std::vector<std::string> looking = Frame();
    // SH first, volume next (it hands the sink nothing), then points and
    // spots along x: the far plane's normal faces the eye (-x), so the
    // larger coordinates come first.
    EXPECT_EQ(looking, (std::vector<std::string>{"begin", "H0 0", "H1 0", "P3 300", "P4 200", "S5 100"}));
    // Six entries though the sink got five lights: the volume holds index 2, hence the step from
    // H1 to P3.
    EXPECT_EQ(GrLightGetCount(DDI_LIGHTS), 6u);
    EXPECT_EQ(GrLightGetCount(DDI_LIGHT_POINT), 2u);
    EXPECT_EQ(GrLightGetFirstIndex(DDI_LIGHT_POINT), 3u);
    EXPECT_EQ(GrLightGetFirstIndex(DDI_LIGHT_SPOT), 5u);
    EXPECT_EQ(GrLightGetFirstIndex(DDI_LIGHT_VOLUME), 2u);
    EXPECT_EQ(GrLightGetTableLight(2), volume);
    EXPECT_EQ(GrLightGetTableWeight(5), 1.0f);
    // Bits 0 and 1, the indices of the two spherical-harmonics lights.
    EXPECT_EQ(GrLightGetShMask(), 3u);
    // Looking back along -x, the far plane faces the other way.
    Look(-1);
    // Points and spots are sorted as one run, not kind by kind: the spot at 100 now comes before
    // both points and takes index 3.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"begin", "H0 0", "H1 0", "S3 100", "P4 200", "P5 300"}));
    GrLightClearFrame();
    EXPECT_EQ(GrLightGetCount(DDI_LIGHTS), 0u);
    EXPECT_EQ(GrLightGetShMask(), 0u);
}

TEST_F(GrLightTest, AtMostSixtyThreeOfTheNearestReachTheFrame) {
    // The farthest are created first, so keeping the first 63 lights instead of the nearest would
    // fail.
    for (int i = 0; i < 100; ++i)
        Point(static_cast<float>(1000 - 10 * i));  // 1000 down to 10: the last ones are nearest
    const std::vector<std::string> calls = Frame();
    // "begin" and 63 lights. The 37 from 1000 down to 640 are dropped, so the first one left
    // stands at 630.
    ASSERT_EQ(calls.size(), 64u);
    EXPECT_EQ(GrLightGetCount(DDI_LIGHTS), 63u);
    EXPECT_EQ(calls[1], "P0 630");
    EXPECT_EQ(calls[63], "P62 10");
}

TEST_F(GrLightTest, AffectMasksFollowEachEntrysKind) {
    Sh();
    GrVolumeLight* volume = Keep(GrLightCreateVolume());
    volume->SetScene(m_scene);
    Point(100, 10);                           // index 4 (larger x first)
    Spot(150);                                // 3: the cone along +x from 150 to 190
    GrPointLight* offline = Point(300, 500);  // 2: reaches everything but is baked
    // It still takes index 2 in the frame, yet its bit is missing from every mask below, although
    // its range covers all the objects.
    offline->SetFlags(GR_LIGHT_FLAG_OFFLINE);
    Frame();
    auto boundAt = [](float x) {
        GrBound bound = {};
        bound.m_center = {x, 0, 0};
        bound.m_boxExtent = {1, 1, 1};
        // Just over the square root of 3 (about 1.732), so the sphere encloses the box of half
        // size 1.
        bound.m_sphereRadius = 1.8f;
        return bound;
    };
    struct Case {
        float x;
        uint64_t mask;
    };
    // Bit 0, the SH light, is in every mask. At 105 the point's reach, 90 to 110, adds bit 4; at
    // 170 the cone adds bit 3. At 112 the box starts at 111 and the sphere at 110.2, both just
    // past the point's reach.
    for (const Case& c : {Case{105, 0b10001}, Case{170, 0b1001}, Case{50, 0b1}, Case{112, 0b1}}) {
        const GrBound object = boundAt(c.x);
        EXPECT_EQ(GrLightGetAffectMask(&object), c.mask) << c.x;
    }
}

TEST_F(GrLightTest, OutsideValuesAreLoggedAndIgnored) {
    CLogCapture log;
    GrPointLight* point = Point(10, 20);
    GrSpotLight* spot = Spot(10);
    const float nan = std::nanf(""), inf = INFINITY;
    // Nine calls, each with a value that is not finite, out of range or without direction, and
    // each logged once. A call is refused as a whole: the range (-1, 5) does not leave 5 as the
    // far distance.
    point->SetPosition({nan, 0, 0});
    point->SetPosition({2e6f, 0, 0});
    point->SetRange(0, inf);
    point->SetRange(-1, 5);
    spot->SetPosition({0, -inf, 0});
    spot->SetDirection({0, 0, 0});
    spot->SetDirection({nan, 1, 0});
    spot->SetCone(nan, 0.5f, 0, 10);
    spot->SetCone(0.1f, 0.5f, 0, 1e7f);
    EXPECT_EQ(CLogCapture::Take().size(), 9u);
    EXPECT_EQ(point->Record().position.x, 10);
    EXPECT_EQ(point->Record().farDist, 20);
    // The default direction and the far distance of 40 set by the helper are still in place.
    EXPECT_EQ(spot->Record().direction.x, 1);
    EXPECT_EQ(spot->Record().farDist, 40);
    // Directions are made unit length.
    spot->SetDirection({0, 3, 4});
    // The length is 5, so the components become 3/5 and 4/5.
    EXPECT_FLOAT_EQ(spot->Record().direction.y, 0.6f);
    EXPECT_FLOAT_EQ(spot->Record().direction.z, 0.8f);
}

TEST_F(GrLightTest, AWideConeKeepsAFiniteBoundAroundItsApex) {
    // A new spot's outer half angle is pi/2, whose tangent in floats is a
    // large negative number: the cone is held just below 90 degrees.
    GrSpotLight* spot = Keep(GrLightCreateSpot());
    spot->SetPosition({5, 0, 0});
    spot->SetCone(0.7853982f, 1.5707964f, 0, 10);
    // The half width of the bound at the far end: tan(89.9°) is about 573, times the range 10 and
    // the square root of 2, about 8103. The tolerance is relative because the tangent is very
    // steep here.
    const float r = std::tan(89.9f * 3.14159265f / 180) * 10 * 1.4142135f;
    EXPECT_NEAR(spot->m_bound.m_boxExtent.y, r, r * 1e-3f);
    // Halfway along the range from the apex: 5 + 10 / 2.
    EXPECT_NEAR(spot->m_bound.m_center.x, 10, 1e-3f);
    EXPECT_GT(spot->TanOuter(), 0);
}

TEST_F(GrLightTest, SceneMembershipDecidesWhatAFrameSees) {
    GrPointLight* light = Point(10);
    light->SetEnabled(false);
    // One call is the "begin" that opens even an empty frame; every light in it adds one more.
    EXPECT_EQ(Frame().size(), 1u);
    light->SetEnabled(true);
    light->SetScene(m_scene);  // the same scene: nothing changes
    EXPECT_EQ(Frame().size(), 2u);
    // Enabled and with a range, but in no scene, so the count stays at two.
    GrPointLight* loose = Keep(GrLightCreatePoint());
    loose->SetRange(0, 5);
    EXPECT_EQ(Frame().size(), 2u);
    light->SetScene(nullptr);
    EXPECT_EQ(Frame().size(), 1u);
}

TEST_F(GrLightTest, WithoutTheAllFlagOnlyLightsTheComputePassSawAndOnlineOnesCount) {
    GrPointLight* seen = Point(10);
    GrPointLight* unseen = Point(20);
    GrPointLight* offline = Point(30);
    offline->SetFlags(GR_LIGHT_FLAG_OFFLINE);
    GrComputeAdvanceFrame();
    // Stamps set by hand in place of a compute pass: two lights carry the current frame's number,
    // one the number before.
    seen->m_stamp = offline->m_stamp = GrComputeGetFrame();
    unseen->m_stamp = GrComputeGetFrame() - 1;
    // The unseen light fails by its stamp and the offline one by its flag, though its stamp is
    // current. With the flag for all, the three of them follow "begin".
    EXPECT_EQ(Frame(0), (std::vector<std::string>{"begin", "P0 10"}));
    EXPECT_EQ(Frame(GR_LIGHT_FRAME_ALL).size(), 4u);
}

// No visibility pass serves this camera: the frame itself finds which of
// the scene's lights its view holds.
TEST_F(GrLightTest, WithoutAVisibilityPassTheLightsTheViewHoldsReachTheFrame) {
    // Replaces the fixture's very wide view with a one-radian perspective, then captures it, so
    // that what lies behind the eye is clearly outside.
    const auto look = [&](float sign) {
        const Coord3f eye = {0, 0, 0}, target = {sign, 0, 0}, up = {0, 0, 1};
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1, 1000, GR_PERSPECTIVE_VERTICAL);
        GrCameraCaptureFrustum(m_camera);
    };
    look(1);
    Point(100, 20);
    Point(-100, 20);  // behind the eye
    GrComputeAdvanceFrame();
    EXPECT_EQ(Frame(0), (std::vector<std::string>{"begin", "P0 100"}));
    // The frame number moves on before the view turns, and the light found by the first frame is
    // not carried over into the second.
    GrComputeAdvanceFrame();
    look(-1);
    EXPECT_EQ(Frame(0), (std::vector<std::string>{"begin", "P0 -100"}));
}

TEST_F(GrLightTest, WindsReachTheFrameOnlyFromAScene) {
    GrWind* wind = Keep(GrWindCreate());
    wind->SetPosition({20, 0, 0});
    wind->SetRange(0, 10);
    wind->SetStrength(3);
    CRecordingSink sink;
    GrWindSetupFrame(&sink, m_camera);
    // Unlike a light frame, a wind frame has no opening call, so without winds the sink stays
    // empty.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{}));
    GrBound object = {};
    object.m_center = {25, 0, 0};
    EXPECT_EQ(GrWindGetAffectMask(&object), 0u);
    wind->SetScene(m_scene);
    GrWindSetupFrame(&sink, m_camera);
    // Winds are numbered from 0 in a table of their own.
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"W0 20"}));
    EXPECT_EQ(GrWindGetCount(), 1u);
    EXPECT_EQ(GrWindGetAffectMask(&object), 1u);
    // The wind reaches from 10 to 30 along x: the object at 25 was inside, at 45 it is out of
    // reach.
    object.m_center = {45, 0, 0};
    EXPECT_EQ(GrWindGetAffectMask(&object), 0u);
}

}  // namespace

namespace {

TEST_F(GrLightTest, TheDriverTakesTheFramesLightsAndWinds) {
    Sh();
    Point(10);
    Spot(20);
    GrWind* wind = Keep(GrWindCreate());
    wind->SetScene(m_scene);
    // The same setup with the driver's sink in place of the recording one; the result is the
    // number of lights in the frame.
    EXPECT_EQ(GrLightSetupFrame(GrLightGetDdiSink(DdiGetInterface()), m_camera, GR_LIGHT_FRAME_ALL), 3u);
    EXPECT_EQ(GrWindSetupFrame(GrLightGetDdiSink(DdiGetInterface()), m_camera), 1u);
    // Setting up the winds leaves the light count as it was.
    EXPECT_EQ(GrLightGetCount(DDI_LIGHTS), 3u);
}

}  // namespace
