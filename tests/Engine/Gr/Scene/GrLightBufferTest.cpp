// The light accumulator on the null device: a frame's passes (sun, volumes,
// points, spots) read back from a recording output as one line per call,
// with the constants, states and geometry each pass hands on; material
// caching; spot shadow maps; transform stacks left as found.

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrLightBuffer.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

// Checks the light accumulator's passes by giving it an output that writes the calls down instead
// of drawing. The fixture loads a known projection and view, captures them in a camera and puts
// lights into that camera's scene. A render asks the output to set up the lights, with a sink that
// drops the records, and then to run the passes, whose calls and constants the tests compare with
// expected values. The state, margin and sample tests call plain functions and need no device. Two
// later tests use the device output and draw a spot's shadow map without a full accumulator frame.
class CNullSink final : public IGrLightSink {
public:
    void BeginLights() override {}
    void PointLight(uint32_t, const GrPointLightRecord&) override {}
    void ShLight(uint32_t, const GrShLightRecord&) override {}
    void SpotLight(uint32_t, const GrSpotLightRecord&) override {}
    void Wind(uint32_t, const GrWindRecord&) override {}
};

// One line per pass call; constants are kept by token (the last value).
class CRecorder final : public IGrLightAccumOutput {
public:
    std::vector<std::string> calls;
    // Not cleared between frames: a token that the latest frame did not set still holds the value
    // of an earlier one.
    std::map<uint32_t, std::vector<float>> constants;
    // Runs on across frames, so a test compares totals, such as 7 after the first build and 14
    // after the second.
    uint32_t materialsMade = 0;
    // The answer to metric 14; other metrics read 0. The spot shadow test sets 2 to have casters
    // drawn and 0 to show that a static shadow does not depend on it.
    int32_t metric14 = 0;
    GrTexture* white = nullptr;

    // Returns null, so frames here run without real materials and a rebuild shows only in the
    // counter.
    GrMaterial* CreateMaterial(uint32_t, uint32_t, GrTexture* const*, uint32_t) override {
        ++materialsMade;
        return nullptr;
    }
    void SetConstant(uint32_t token, const float v[4]) override { constants[token] = {v[0], v[1], v[2], v[3]}; }
    void Begin(const char* task) override { calls.push_back(std::string("begin ") + task); }
    void SetMaterial(GrMaterial*) override {}
    void SetState(uint32_t low, uint32_t high) override { Add("state %x %x", low, high); }
    void SetTextures(uint32_t count, GrTexture* const*) override { Add("textures %u", count); }
    void DrawQuad(uint32_t sets) override { Add("quad %u", sets); }
    void DrawGeo(GrGeoSet*) override { calls.push_back("geo"); }
    void End() override { calls.push_back("end"); }
    // Notes only whether a depth texture came along; which colour target was bound is not
    // recorded.
    void SetRenderTarget(GrTexture*, GrTexture* depth) override { Add("target depth=%u", depth ? 1u : 0u); }
    void SetViewport(float x0, float y0, float x1, float y1) override {
        char line[96];
        std::snprintf(line, sizeof line, "viewport %g %g %g %g", double(x0), double(y0), double(x1), double(y1));
        calls.push_back(line);
    }
    void ClearDepth() override { calls.push_back("clear"); }
    // The cast drops the fraction, so "bias 3" stands for a value from 3 up to just under 4.
    void SetDepthBias(float bias) override { Add("bias %u", static_cast<uint32_t>(bias)); }
    void RenderCasters(GrCamera*, uint32_t flags) override { Add("casters %x", flags); }
    void DrawStaticShadow(GrMaterial*, GrGeoSet*, GrCamera*) override { calls.push_back("static shadow"); }
    void BindTexture(GrTexture*, uint32_t stage) override { Add("bind %u", stage); }
    // A fixed size, so the reciprocals 1/1024 and 1/768 can be expected in the constants whatever
    // the null device reports.
    void GetTargetSize(uint32_t size[2]) override {
        size[0] = 1024;
        size[1] = 768;
    }
    int32_t GetMetric(uint32_t metric) override { return metric == 14 ? metric14 : 0; }
    // Gathers the scene's lights as seen by the camera; the passes work from what this gathers,
    // not from the sink, which ignores its records.
    void SetupLights(GrCamera* camera) override {
        CNullSink sink;
        GrLightSetupFrame(&sink, camera, GR_LIGHT_FRAME_ALL);
    }
    // A token never set gives an empty vector, which lets a test check that a constant was left
    // alone. Indexing the result needs the token to have been set.
    std::vector<float> Get(uint32_t token) const {
        auto it = constants.find(token);
        return it == constants.end() ? std::vector<float>{} : it->second;
    }

private:
    // Formats with a single conversion simply leave b unused, as printf functions ignore surplus
    // arguments. Both values are unsigned, so formats may use only conversions such as %u and %x.
    void Add(const char* format, uint32_t a, uint32_t b = 0) {
        char line[64];
        std::snprintf(line, sizeof line, format, a, b);
        calls.push_back(line);
    }
};

// Owns one scene, one camera and one accumulator per test. The output is a member and the
// accumulator is released in TearDown, so the pointer handed to GrLightAccumCreate stays valid for
// the accumulator's use.
class GrLightBufferTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        // Each stack gets an entry of its own, so the matrices loaded below never overwrite those
        // found; TearDown pops the same number.
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        const float rect[4] = {-1, -1, 1, 1};
        // Near 1 and far 1000 with a rectangle from -1 to 1: the view opens 45 degrees to each
        // side, so at depth 200 it reaches 200 units sideways. The same 1 and 1000 come back in a
        // constant checked below.
        GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, 1, 1000);
        // The eye at the origin looking along +x.
        const float r0[4] = {0, 0, 1, 0}, r1[4] = {0, 1, 0, 0}, r2[4] = {1, 0, 0, 0};
        // The third row takes world x as depth, so a light's x is its distance along the view
        // axis: a point at x = 600 lies between the near and far planes.
        GrTransLoadRows(GR_TRANSFORM_VIEW, r0, r1, r2);
        m_scene = GrSceneCreate();
        m_camera = GrCameraCreate();
        GrCameraSetScene(m_camera, m_scene);
        // Has to follow the two loads above, since the call is passed no matrices of its own.
        GrCameraCaptureFrustum(m_camera);
        m_depth = GrBuildColorTextureDefault(0xFF000000);
        m_normals = GrBuildColorTextureDefault(0xFF808080);
        m_accum = GrLightAccumCreate(&m_out);
        m_accum->SetDepth(m_depth);
        m_accum->SetNormalSpec(m_normals);
    }
    // Gives back the fixture's references, the accumulator first and the lights before the scene
    // they were put in. The stacks are popped before the base class takes the device down.
    void TearDown() override {
        m_accum->Release();
        for (GrLightSource* source : m_sources)
            source->Release();
        m_depth->Release();
        m_normals->Release();
        m_camera->Release();
        m_scene->Release();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPop(t, 1);
        GrDeviceTest::TearDown();
    }
    template <class T>
    T* Keep(T* source) {
        // The list holds the reference that TearDown gives back. A test that releases a light
        // early must also take it off the list, or it would be released twice.
        m_sources.push_back(source);
        source->SetScene(m_scene);
        return source;
    }
    // Places the light on the view axis, so the eye is within reach when x is less than far: 5
    // against 50 is inside, 600 against 20 is not.
    GrPointLight* Point(float x, float far, const Coord3f& colour) {
        GrPointLight* light = Keep(GrLightCreatePoint());
        light->SetPosition({x, 0, 0});
        light->SetRange(0, far);
        light->SetColor(colour, 1);
        return light;
    }
    // Inner angle 0.3 and outer 0.5 in radians, range 0 to 100; the expected falloff and cone axes
    // below are computed from these numbers.
    GrSpotLight* Spot(const Coord3f& position, const Coord3f& direction) {
        GrSpotLight* light = Keep(GrLightCreateSpot());
        light->SetPosition(position);
        light->SetDirection(direction);
        light->SetCone(0.3f, 0.5f, 0, 100);
        light->SetColor({1, 1, 1}, 1);
        return light;
    }
    // The third parameter decides the margin and must be above 2 for the volume to be drawn. The
    // other numbers differ from one another, so a value landing in the wrong constant slot shows
    // up.
    GrVolumeLight* Volume(const Coord3f& mins, const Coord3f& maxs, float third) {
        GrVolumeLight* light = Keep(GrLightCreateVolume());
        const float params[4] = {1, 2, third, 4};
        const uint32_t further[2] = {7, 9};
        light->SetVolume(mins, maxs, params, 5, m_normals, m_normals, 6, m_normals, further, m_normals);
        return light;
    }
    // Clears the calls but not the constants, then returns a copy, so a result kept by a test
    // survives the next frame.
    std::vector<std::string> Render() {
        m_out.calls.clear();
        m_accum->Render(m_camera);
        return m_out.calls;
    }

    CRecorder m_out;
    IGrLightAccum* m_accum = nullptr;
    GrTexture* m_depth = nullptr;
    GrTexture* m_normals = nullptr;
    GrScene* m_scene = nullptr;
    GrCamera* m_camera = nullptr;
    std::vector<GrLightSource*> m_sources;
};

using Lines = std::vector<std::string>;

TEST(GrLightAccumStates, EveryRowOfThePassTables) {
    struct Case {
        GrLightAccumState got, want;
    };
    // Each row pairs a computed state with its expected low and high words. Some inputs touch one
    // word only: the two rows that expect C23904AE differ in the last argument and so only in the
    // high word.
    const Case cases[] = {
        {GrLightAccumSunState(false, true, true, 1), {0xC6F2CC22, 0}},
        {GrLightAccumSunState(false, false, false, 0), {0x0002CC22, 0}},
        {GrLightAccumSunState(true, true, true, 1), {0xC23904AE, 0x0794811C}},
        {GrLightAccumSunState(true, true, true, 0), {0xC23904AE, 0x0014811C}},
        {GrLightAccumSunState(true, false, true, 1), {0x826904AE, 0x637C}},
        {GrLightAccumSunState(true, false, true, 0), {0x826904AE, 4}},
        {GrLightAccumSunState(true, true, false, 1), {0xC6F904AE, 0}},
        {GrLightAccumSunState(true, false, false, 0), {0x000904AE, 0}},
        {GrLightAccumVolumeState(false, false, 1), {0xC6F2CC22, 0}},
        {GrLightAccumVolumeState(false, true, 1), {0x6132CC22, 0x000C6F19}},
        {GrLightAccumVolumeState(false, true, 0), {0x6132CC22, 0x19}},
        {GrLightAccumVolumeState(true, false, 1), {0x0031BE66, 0}},
        {GrLightAccumVolumeState(true, false, 0), {0x266, 0}},
        {GrLightAccumVolumeState(true, true, 1), {0xC6584E66, 0x31B}},
        {GrLightAccumVolumeState(true, true, 0), {0x06584E66, 0}},
        {GrLightAccumPointState(true, true), {0x01331081, 0}},
        {GrLightAccumPointState(true, false), {0x01330AB3, 0}},
        {GrLightAccumPointState(false, true), {0x1081, 0}},
        {GrLightAccumPointState(false, false), {0xAB3, 0}},
        {GrLightAccumSpotState(true, true, true), {0x4AE48E66, 0xB}},
        {GrLightAccumSpotState(true, false, true), {0xC8144E66, 0xBB}},
        {GrLightAccumSpotState(true, false, false), {0x266, 0}},
        {GrLightAccumSpotState(false, true, false), {0x9232CC22, 0x2D2B}},
        {GrLightAccumSpotState(false, false, true), {0x2EF20513, 0}},
        {GrLightAccumSpotState(false, false, false), {0x2CC22, 0}},
    };
    // The row number is printed on failure, as the rows carry no names; the two words are compared
    // apart to show which one is off.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].got.low, cases[i].want.low) << i;
        EXPECT_EQ(cases[i].got.high, cases[i].want.high) << i;
    }
}

TEST(GrLightAccumVolume, MarginOnlyAboveTwo) {
    GrVolumeLightData v = {};
    v.maxs = {10, 30, 20};
    float margin = -1;
    // Exactly 2 is refused, which also keeps third - 2 from being a zero divisor. NAN fails every
    // ordered comparison, so it is refused only if the function accepts what is above 2 rather
    // than rejecting what is not.
    for (float third : {2.0f, 1.0f, 0.0f, -3.0f, NAN}) {
        v.params[2] = third;
        EXPECT_FALSE(GrLightAccumVolumeMargin(v, &margin)) << third;
    }
    // The margin is the longest side over third - 2. The sides are 10, 30 and 20, so y decides: 30
    // / (6 - 2).
    v.params[2] = 6;  // 30 / 4 = 7.5 rounds away from zero
    ASSERT_TRUE(GrLightAccumVolumeMargin(v, &margin));
    EXPECT_EQ(margin, 8.0f);
}

TEST(GrLightAccumCombined, NineSamplesTwoPerConstant) {
    float out[6][4];
    // Centre (0.5, 0.25) and a map of 4 texels, so one step is 1 / 4.
    GrLightAccumCombinedSamples(0.5f, 0.25f, 4, out);
    const float t = 0.25f;
    // The first row holds the step itself. The nine positions follow as x, y pairs, row by row
    // around the centre: x runs 0.25, 0.5, 0.75 and y runs 0, 0.25, 0.5. Nine pairs leave half of
    // the fifth constant over, filled with FLT_MAX.
    const float want[6][4] = {{-t, 0, t, FLT_MAX},
                              {0.25f, 0, 0.5f, 0},
                              {0.75f, 0, 0.25f, 0.25f},
                              {0.5f, 0.25f, 0.75f, 0.25f},
                              {0.25f, 0.5f, 0.5f, 0.5f},
                              {0.75f, 0.5f, FLT_MAX, FLT_MAX}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(out[i][j], want[i][j]) << i << "," << j;
}

TEST_F(GrLightBufferTest, FramePassesInTableOrderWithTheirStatesAndConstants) {
    // Added first, but the passes follow the accumulator's own order; the lights below are
    // likewise added in another order than they are drawn.
    GrShLight* sun = Keep(GrLightCreate());
    sun->AddDirectional({0, 0, 1}, {1, 1, 1}, 4);
    Volume({200, -10, -10}, {220, 10, 10}, 6);   // outside: the box
    Volume({-10, -10, -10}, {10, 10, 10}, 6);    // around the eye: a quad
    Volume({300, -10, -10}, {320, 10, 10}, 2);   // no margin: skipped
    Point(5, 50, {1, 0.5f, 0});                  // the eye is within its reach
    Point(600, 20, {-1, -1, -1});                // far, negative colour
    m_accum->SetSunShadow(nullptr, 0.5f, 2, 3);

    // Volumes and points run far to near along the view axis.
    const std::vector<std::string> calls = Render();
    // Being outside a light draws its geometry, being inside draws a quad over the screen. The
    // volume at 200 comes before the one around the eye, and the point at 600 before the one at 5.
    // The two kinds use different states, and the far point's negative colour selects its own as
    // well.
    const Lines want = {
        "begin AccumLightSunSh", "state c6f2cc22 0", "textures 4", "geo", "end",
        "begin AccumLightVolume", "state c6f2cc22 0", "textures 7", "geo", "end",
        "begin AccumLightVolume", "state 31be66 0", "textures 7", "quad 0", "end",
        "begin AccumLightPoint", "state ab3 0", "textures 2", "geo", "end",
        "begin AccumLightPoint", "state 1331081 0", "textures 2", "quad 0", "end",
    };
    EXPECT_EQ(calls, want);
    // The last point drawn: the nearer one (the table runs far to near).
    EXPECT_EQ(m_out.Get(0xCB3C6756), (std::vector<float>{5, 0, 0, 50}));
    // The colour is followed by the reciprocal of the range, 1 / 50.
    EXPECT_EQ(m_out.Get(0xC10FAEB4), (std::vector<float>{1, 0.5f, 0, 1.0f / 50}));
    // Luminance scaled by 1 / main intensity.
    const float intensity = sun->Record().mainIntensity;
    // The expected value below divides by this intensity, so the test stops here if the sun
    // contributed next to nothing.
    ASSERT_GT(intensity, 0.001f);
    // Blue is 0 in the nearer point's colour, so only the red and green weights count: 0.2125 +
    // 0.3577 = 0.5702 before the scale.
    EXPECT_FLOAT_EQ(m_out.Get(0x30257303)[0], (0.2125f + 0.7154f * 0.5f) / intensity);
    EXPECT_EQ(m_out.Get(0x42A1E67E), (std::vector<float>{0.5f, 1.0f, 3, 0}));
    EXPECT_EQ(m_out.Get(0x31F2C092), (std::vector<float>{0.25f, 4, 0.0078125f, 128}));
    EXPECT_EQ(m_out.Get(0x368078C3), (std::vector<float>{1, 1000, 0, 0}));
    // The width reported by the recorder's GetTargetSize.
    EXPECT_FLOAT_EQ(m_out.Get(0xB9198626)[0], 1.0f / 1024);
    // The last volume drawn (the nearer of the two): expanded by 20 / 4 = 5.
    EXPECT_EQ(m_out.Get(0xEE4ECF46), (std::vector<float>{-15, -15, -15, 30}));
    EXPECT_EQ(m_out.Get(0x47E0670C), (std::vector<float>{1, 1, 1, 5}));
    EXPECT_EQ(m_out.Get(0x36B611A0), (std::vector<float>{5, 6, 9, 1}));
    EXPECT_EQ(m_out.Get(0x337C8E42), (std::vector<float>{1, 2, 6, 4}));
    // Lights gathered for one frame must not remain, or the next frame would draw them again.
    EXPECT_EQ(GrLightGetCount(DDI_LIGHTS), 0u);  // the frame is cleared
}

TEST_F(GrLightBufferTest, WithoutSunPointsUseUnitScale) {
    Point(5, 50, {1, 0, 0});
    const std::vector<std::string> calls = Render();
    // Five calls are exactly one point pass (begin, state, textures, draw, end), so no sun pass
    // was drawn.
    ASSERT_EQ(calls.size(), 5u);
    // Pure red leaves only the red weight, and with no main intensity to divide by the scale is 1.
    EXPECT_FLOAT_EQ(m_out.Get(0x30257303)[0], 0.2125f);
}

TEST_F(GrLightBufferTest, SpotInsideAndOutside) {
    // The eye is 10 units down the cone's axis and within its range of 100, so it is inside and
    // the spot is drawn as a quad.
    Spot({-10, 0, 0}, {1, 0, 0});  // behind the eye, shining past it
    Lines calls = Render();
    EXPECT_EQ(calls, (Lines{"begin AccumLightSpot", "state 266 0", "textures 3", "quad 0", "end"}));
    // Released and taken off the list together, so that the next frame holds only the new spot and
    // TearDown does not release this one again.
    m_sources.back()->Release();
    m_sources.pop_back();
    Spot({500, 0, 0}, {0, 0, 1});  // ahead, shining across
    calls = Render();
    EXPECT_EQ(calls, (Lines{"begin AccumLightSpot", "state 2cc22 0", "textures 3", "geo", "end"}));
    const std::vector<float> falloff = m_out.Get(0xD5BE8CBF);
    // Scales the cosine between the two cone angles to a range of 1: cos 0.3 - cos 0.5 is about
    // 0.0778, so the factor is about 12.86.
    EXPECT_FLOAT_EQ(falloff[0], 1.0f / (std::cos(0.3f) - std::cos(0.5f)));
    // With the 1 in the last slot this is a linear fade over distance: 1 - d / 100 gives 1 at the
    // spot and 0 at its range.
    EXPECT_FLOAT_EQ(falloff[2], -1.0f / 100);
    EXPECT_FLOAT_EQ(falloff[3], 1.0f);
    // u = normalise((0, 1, 0) x (0, 0, 1)) = (1, 0, 0), scaled by tan(0.5) * 100.
    const std::vector<float> u = m_out.Get(0xD168573B);
    // The cone's radius at full range, about 54.63. The tolerance is absolute, as the value has
    // passed through a tangent and a normalisation.
    EXPECT_NEAR(u[0], std::tan(0.5f) * 100, 1e-3);
    EXPECT_NEAR(u[1], 0, 1e-5);
}

TEST_F(GrLightBufferTest, ShadowedSpotRendersCastersWithBiasThenClears) {
    GrTexture* shadowTarget = GrBuildColorTextureDefault(0xFFFFFFFF);
    m_accum->SetSpotShadowTarget(shadowTarget);
    // Together with the 0x2 flag and the shadow target this makes the spot draw its casters.
    m_out.metric14 = 2;
    GrSpotLight* spot = Spot({500, 0, 0}, {0, 0, 1});
    spot->SetFlags(0x2);
    const float* before = GrTransGetMatrix(GR_TRANSFORM_VIEW)->m[0];
    // A copy, because the pointer refers to the live matrix and would show any change the frame
    // makes to it.
    const std::vector<float> viewBefore(before, before + 12);
    const Lines calls = Render();
    // The map is drawn in full before the light pass begins. The bias goes back to 0, and the
    // viewport and target are restored, or the light pass would draw into a corner of the shadow
    // map. The pass then takes 4 textures, against 3 for an unshadowed spot.
    const Lines want = {"target depth=1",   "viewport 0 0.5 0.5 1", "clear",       "bias 3",
                        "casters 2180",     "bias 0",               "viewport 0 0 1 1", "target depth=1",
                        "begin AccumLightSpot", "state 2ef20513 0", "textures 4", "geo", "end"};
    EXPECT_EQ(calls, want);
    EXPECT_FALSE(m_out.Get(0x348464BD).empty());
    // The last two values come from the 1024 by 768 that the recorder reports.
    EXPECT_EQ(m_out.Get(0x368C09EC), (std::vector<float>{0.000030518044f, 0, 1.0f / 1024, 1.0f / 768}));
    const float* after = GrTransGetMatrix(GR_TRANSFORM_VIEW)->m[0];
    EXPECT_EQ(std::vector<float>(after, after + 12), viewBefore);

    // Without shadow flags the spot draws no shadow map.
    spot->SetFlags(0);
    // The first call is enough to tell: a shadowed spot would start with a render target.
    EXPECT_EQ(Render().front(), "begin AccumLightSpot");

    // A static shadow texture shadows the spot on any device; without the
    // shadow flag no casters are drawn, the texture is.
    spot->SetFlags(0x4);
    spot->SetShadowTexture(shadowTarget);
    m_out.metric14 = 0;
    const Lines stat = Render();
    // No bias and no casters between the clear and the restored viewport: the static texture is
    // drawn in their place.
    EXPECT_EQ(Lines(stat.begin(), stat.begin() + 5),
              (Lines{"target depth=1", "viewport 0 0.5 0.5 1", "clear", "static shadow", "viewport 0 0 1 1"}));

    // A cone without width or range has no frustum to shadow from: the spot
    // is drawn unshadowed instead of building a degenerate projection.
    const float cones[2][2] = {{0, 0}, {1e-30f, 100}};  // (outer angle, range)
    for (const auto& cone : cones) {
        spot->SetCone(0, cone[0], 0, cone[1]);
        EXPECT_EQ(Render().front(), "begin AccumLightSpot") << cone[0];
    }
    shadowTarget->Release();
}

TEST_F(GrLightBufferTest, MaterialsRebuiltOnlyWhenATextureChanges) {
    // The scene has no lights, yet the materials are made: building them does not depend on which
    // passes run.
    Render();
    EXPECT_EQ(m_out.materialsMade, 7u);
    // Setting the same texture again, or new numbers beside an unchanged null texture, must not
    // trigger a rebuild.
    m_accum->SetDepth(m_depth);
    m_accum->SetSunShadow(nullptr, 1, 1, 1);
    m_accum->SetCombinedShadow(nullptr, 64, std::array<float, 4>{}.data());
    Render();
    EXPECT_EQ(m_out.materialsMade, 7u);
    m_accum->SetSunAmbient(m_normals);
    Render();
    // One changed texture rebuilds the whole set of seven, not just the materials that use it.
    EXPECT_EQ(m_out.materialsMade, 14u);
}

TEST_F(GrLightBufferTest, CombinedShadowBeforeTheSunWhenOnAndSupported) {
    GrShLight* sun = Keep(GrLightCreate());
    sun->AddDirectional({0, 0, 1}, {1, 1, 1}, 1);
    GrTexture* combined = GrBuildColorTextureDefault(0xFFFFFFFF);
    const float params[4] = {0.5f, 0.5f, 7, 8};
    m_accum->SetCombinedShadow(combined, 256, params);
    m_accum->SetSunOptions(true, false, true);
    // Kept so that the device gets its own flags back right after the frames that need bit 0
    // cleared or set.
    const uint32_t features = GrDeviceGetFeatureFlags();
    GrDeviceSetFeatureFlags(features & ~1u);
    EXPECT_EQ(Render().front(), "begin AccumLightSunSh");  // unsupported: no filter
    GrDeviceSetFeatureFlags(features | 1u);
    const Lines calls = Render();
    GrDeviceSetFeatureFlags(features);
    // The filter pass draws its quad without a depth texture. Only after it ends and the former
    // target is back is the result bound to stage 5, where the sun pass that follows can read it.
    const Lines want = {"begin UpdateCombinedShadow", "target depth=0", "quad 1", "end", "target depth=1", "bind 5",
                        "begin AccumLightSunSh", "state 826904ae 4", "textures 4", "geo", "end"};
    EXPECT_EQ(calls, want);
    EXPECT_EQ(m_out.Get(0xD0A5ADA3), (std::vector<float>{0.5f, 0.5f, 7, 8}));
    // The size passed to SetCombinedShadow sets the step, and the first two parameters, 0.5 and
    // 0.5, are the centre of the samples.
    const float t = 1.0f / 256;
    EXPECT_EQ(m_out.Get(0x36FC136B), (std::vector<float>{-t, 0, t, FLT_MAX}));
    // The ninth sample, one step beyond the centre on both axes, with the unused half filled.
    EXPECT_EQ(m_out.Get(0x631A5160), (std::vector<float>{0.5f + t, 0.5f + t, FLT_MAX, FLT_MAX}));
    combined->Release();
}

// The device output on the null device: every pass reaches the renderer
// and the device without a fault, and the stacks come back as they were.
TEST_F(GrLightBufferTest, DeviceOutputDrawsAFrame) {
    // Replaces only the light setup; the remaining calls go to the real device output.
    class CAllLights final : public CGrLightAccumDeviceOutput {
        void SetupLights(GrCamera* camera) override {
            CNullSink sink;
            GrLightSetupFrame(&sink, camera, GR_LIGHT_FRAME_ALL);
        }
    } output;
    GrShLight* sun = Keep(GrLightCreate());
    sun->AddDirectional({0, 0, 1}, {1, 1, 1}, 1);
    // The lights cover both ways of drawing a volume, a point and a spot, from inside and from
    // outside, plus a shadow with casters and a static one.
    Volume({-10, -10, -10}, {10, 10, 10}, 6);
    Volume({200, -10, -10}, {220, 10, 10}, 6);
    Point(5, 50, {1, 1, 1});
    Point(600, 20, {1, 1, 1});
    Spot({500, 0, 0}, {0, 0, 1})->SetFlags(0x2);
    GrSpotLight* staticSpot = Spot({-10, 0, 0}, {1, 0, 0});
    staticSpot->SetFlags(0x4);
    GrTexture* shadowTarget = GrBuildColorTextureDefault(0xFFFFFFFF);
    IGrLightAccum* accum = GrLightAccumCreate(&output);
    accum->SetDepth(m_depth);
    accum->SetNormalSpec(m_normals);
    accum->SetSpotShadowTarget(shadowTarget);
    staticSpot->SetShadowTexture(shadowTarget);
    const float* before = GrTransGetMatrix(GR_TRANSFORM_PROJECTION)->m[0];
    const std::vector<float> projectionBefore(before, before + 12);
    accum->Render(m_camera);
    accum->SetLargeShadowMaps(true);
    // A second frame on the same accumulator runs the large shadow map setting over the state the
    // first one left.
    accum->Render(m_camera);
    const float* after = GrTransGetMatrix(GR_TRANSFORM_PROJECTION)->m[0];
    EXPECT_EQ(std::vector<float>(after, after + 12), projectionBefore);
    EXPECT_EQ(GrLightGetCount(DDI_LIGHTS), 0u);
    // A count of 0 means nothing else kept a reference. It is released here because the output it
    // points to is a local of this test.
    EXPECT_EQ(accum->Release(), 0u);
    shadowTarget->Release();
}

}  // namespace

// Calls the shadow map function directly, so neither the accumulator's Render nor the spot's
// shadow flags take part.
TEST_F(GrLightBufferTest, ASpotsOwnShadowMapDrawsEveryCasterAt512TexelsWithTexelScaleOne) {
    GrTexture* target = Texture(1024, 1024);
    GrCamera* shadowCamera = GrCameraCreate();
    GrSpotLight* spot = Spot({500, 0, 0}, {0, 0, 1});  // far distance 100; no shadow flags
    const float* before = GrTransGetMatrix(GR_TRANSFORM_PROJECTION)->m[0];
    const std::vector<float> projectionBefore(before, before + 12);
    m_out.calls.clear();
    GrLightSpotRenderShadowMap(spot, m_camera, shadowCamera, target, &m_out);
    // Unlike the accumulator's frame, this ends with the viewport and binds no further target, so
    // a caller that goes on drawing has to set its own. The caster flags differ too: 2280 here,
    // 2180 there.
    EXPECT_EQ(m_out.calls, (Lines{"target depth=1", "viewport 0 0.5 0.5 1", "clear", "bias 3", "casters 2280", "bias 0",
                                  "viewport 0 0 1 1"}));
    // The new camera was given no scene; the call gives it that of the viewing camera.
    EXPECT_EQ(shadowCamera->m_scene, m_scene);
    EXPECT_EQ(m_out.Get(0x368C09EC), (std::vector<float>{0.000030518044f, 0, 1.0f / 1024, 1.0f / 1024}));
    // The end of the spot's axis lands in the middle of the whole map (texel
    // scale 1), not of the 512-texel region.
    const float p[4] = {500, 0, 100, 1};
    float clip[4] = {};
    const uint32_t rows[4] = {0x30356CF0, 0x3097A2E7, 0x30F9D8DE, 0x315C0ED5};
    for (int r = 0; r < 4; ++r) {
        const std::vector<float> row = m_out.Get(rows[r]);
        ASSERT_EQ(row.size(), 4u);
        // Each constant is one row of the matrix; its dot product with the point gives one clip
        // component.
        clip[r] = row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + row[3] * p[3];
    }
    // After the divide the point lies at 0.5. Scaled to the 512-texel region, which covers 0 to
    // 0.5 across the map, it would lie at 0.25.
    EXPECT_NEAR(clip[0] / clip[3], 0.5f, 1e-4);
    EXPECT_NEAR(clip[1] / clip[3], 0.5f, 1e-4);
    // The accumulator's own spot rows are left alone; the stacks as found.
    EXPECT_TRUE(m_out.Get(0x348464BD).empty());
    const float* after = GrTransGetMatrix(GR_TRANSFORM_PROJECTION)->m[0];
    EXPECT_EQ(std::vector<float>(after, after + 12), projectionBefore);

    // A spot without range has no frustum: nothing is drawn.
    spot->SetCone(0.3f, 0.5f, 0, 0);
    // Cleared by hand, as this test does not go through the fixture's Render.
    m_out.calls.clear();
    GrLightSpotRenderShadowMap(spot, m_camera, shadowCamera, target, &m_out);
    EXPECT_TRUE(m_out.calls.empty());
    shadowCamera->Release();
}
