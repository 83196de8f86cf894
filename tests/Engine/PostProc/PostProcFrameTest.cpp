// The post-processing on the null device: the chain of passes per active
// feature set and anti-aliasing mode, the cached target binds, the SMAA
// textures' life, the light accumulator's inputs and the pass materials'
// shaders as the device takes them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Compute/Compute.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLightBuffer.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcPass.h"
#include "Engine/PostProc/PostProcSurface.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Surfaces are told apart by pointer, and the lowest matching number wins. Null is answered first,
// so that it can't match a surface that has no texture. A texture outside the numbered surfaces
// reads "other", so it can't pass for a number in an expected list.
std::string SurfaceName(GrTexture* texture) {
    if (!texture)
        return "none";
    for (uint32_t n = 0; n < POST_SURFACES; ++n)
        if (PostProcGetTarget(n) == texture)
            return std::to_string(n);
    return "other";
}

// A light accumulator that writes its calls down, textures by surface.
class CRecordingLight final : public IGrLightAccum {
public:
    // Static because a test never holds the accumulator: the manager makes it through the factory.
    // The list also outlives the object, so SetUp has to empty it before each test.
    static std::vector<std::string> s_calls;
    static IGrLightAccum* Make() { return new CRecordingLight; }

    // The count is a dummy: AddRef does nothing and the first Release deletes the object. This
    // fits one owner that releases once; a second holder would be left with a dangling pointer.
    uint32_t Release() override {
        delete this;
        return 0;
    }
    void AddRef() override {}
    uint32_t GetRefCount() override { return 1; }
    void SetDepth(GrTexture* t) override { Add("SetDepth(" + SurfaceName(t) + ")"); }
    // std::to_string turns a bool into "1" or "0", which is how the expected lists write it.
    void SetLargeShadowMaps(bool large) override { Add("SetLargeShadowMaps(" + std::to_string(large) + ")"); }
    void SetSunAmbient(GrTexture* t) override { Add("SetSunAmbient(" + SurfaceName(t) + ")"); }
    void SetSpotShadowTarget(GrTexture* t) override { Add("SetSpotShadowTarget(" + SurfaceName(t) + ")"); }
    void SetNormalSpec(GrTexture* t) override { Add("SetNormalSpec(" + SurfaceName(t) + ")"); }
    void SetSunShadow(GrTexture* t, float s, float p, float q) override {
        Add("SetSunShadow(" + SurfaceName(t) + ", " + Num(s) + ", " + Num(p) + ", " + Num(q) + ")");
    }
    void SetSunOptions(bool a, bool b, bool c) override {
        Add("SetSunOptions(" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) + ")");
    }
    // Just the first of the four floats is written down, so a change in the other three goes
    // unnoticed by the comparison.
    void SetCombinedShadow(GrTexture* t, int32_t size, const float p[4]) override {
        Add("SetCombinedShadow(" + SurfaceName(t) + ", " + std::to_string(size) + ", " + Num(p[0]) + ")");
    }
    void SetCombinedShadowSource(GrTexture* t) override { Add("SetCombinedShadowSource(" + SurfaceName(t) + ")"); }
    void SetTarget(GrTexture* t) override { Add("SetTarget(" + SurfaceName(t) + ")"); }
    // The values are dropped but the call is still logged. A test that compares the whole list
    // fails if this call turns up where it wasn't expected.
    void SetLightParameters(float, float) override { Add("SetLightParameters"); }
    void Render(GrCamera*) override { Add("Render"); }

private:
    static void Add(const std::string& call) { s_calls.push_back(call); }
    // %g keeps six significant digits and drops trailing zeros, so 3.0f gives "3" and 0.2f gives
    // "0.2". std::to_string would give "3.000000".
    static std::string Num(float v) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", v);
        return text;
    }
};
std::vector<std::string> CRecordingLight::s_calls;

// Starts the device layers and the manager with fixed settings, then offers helpers that run one
// frame and return its passes as text. Tests change the manager's global settings freely, since
// SetUp puts them back.
class PostProcFrameTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        Dx9GeometryStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        CRecordingLight::s_calls.clear();
        // Installed before PostProcInit, so whenever the manager makes its accumulator it gets the
        // recording one.
        PostProcSetLightingFactory(&CRecordingLight::Make);
        // The manager keeps its settings across a shutdown: each test starts
        // from the same ones.
        PostProcSetQuality(2, false);
        PostProcSetAntiAliasing(POST_AA_NONE);
        PostProcSetRenderScale(1);
        PostProcResetParams();
        PostProcSetDepthScale(1);
        PostProcSetDepthBlur(6000, 4000);
        PostProcSetDepthOfField(5, 1000, 500);
        // Four different values, so that the light accumulator test can tell which parameter
        // reached which argument. They also lie within the clamping ranges, so they are stored as
        // given.
        const float ssao[4] = {3.0f, 0.2f, 1.0f, 0.5f};
        for (uint32_t i = 0; i < 4; ++i)
            PostProcSetSsaoParam(i, ssao[i]);
        PostProcInit(false);
        ASSERT_TRUE(PostProcSurfacesCreated());
        // Passes() reads this trace.
        PostProcTraceEnable(true);
        PostProcSetSceneSurface(POST_SURFACE_RT_SCREEN_A);
        m_scene = GrSceneCreate();
        m_camera = GrCameraCreate();
        GrCameraSetScene(m_camera, m_scene);
        GrCameraCaptureFrustum(m_camera);
    }

    // The camera and scene go first, then the manager, and the device last, the reverse of SetUp.
    // The factory pointer is global and is cleared so that later tests don't get the recording
    // accumulator.
    void TearDown() override {
        m_camera->Release();
        m_scene->Release();
        PostProcShutdown();
        PostProcSetLightingFactory(nullptr);
        GrDeviceTest::TearDown();
    }

    // Clears before setting, so bits left from an earlier case don't stay on. PostProcSetFlags
    // drops unsupported bits, so the result can be less than `bits`.
    static void Only(uint32_t bits) {
        PostProcClearFlags(POST_FEATURE_ALL);
        PostProcSetFlags(bits);
    }

    // One scene on surface `scene`, ended with the full chain; the passes.
    std::string Frame(uint32_t scene, uint32_t stages = 0) {
        // The trace grows over frames; emptied here, it holds just the passes of this frame.
        PostProcTraceClear();
        // A refused scene gets its own text, because an empty string is a valid result: a frame
        // that ran no pass.
        if (!PostProcBeginScene(scene))
            return "no scene";
        if (stages)
            PostProcRenderScene(m_camera, nullptr, stages);
        PostProcEndScene(true);
        GrDeviceEndFrame();
        return Passes();
    }

    // Joins the entries as "name source->dest" in the order they ran, for example "FXAA 2->3,
    // PostProcCopy 3->1". An empty trace gives an empty string.
    static std::string Passes() {
        std::string out;
        for (uint32_t i = 0; i < PostProcTraceCount(); ++i) {
            const PostProcTraceEntry& e = PostProcTraceGet(i);
            out += std::string(out.empty() ? "" : ", ") + e.name + " " + std::to_string(e.source) + "->" +
                   std::to_string(e.dest);
        }
        return out;
    }

    GrScene* m_scene = nullptr;
    GrCamera* m_camera = nullptr;
};

// Each expected string is a path through surface numbers. A pass reads one surface and writes
// another, the next takes over from there, and a copy brings the image to surface 1. With SMAA
// from scene 2, edges go to 3 and weights to 4, then the blend reads the untouched image on 2 and
// may overwrite 3.
TEST_F(PostProcFrameTest, ChainOrderPerActiveFeatures) {
    const float bloom[4] = {0.5f, 0.5f, 0.5f, 1};
    const float threshold[4] = {0.5f, 0.5f, 0.5f, 0};
    // `scene` is the surface the scene is drawn to, and `passes` the exact trace. The first row
    // asks for FXAA with no feature enabled and expects nothing: anti-aliasing alone doesn't start
    // the chain.
    struct Case {
        const char* what;
        uint32_t enabled;
        uint32_t mode;
        bool bloomOn;
        uint32_t scene;
        const char* passes;
    } cases[] = {
        {"nothing active", 0, POST_AA_FXAA, false, 2, ""},
        {"deferred only, no anti-aliasing", POST_FEATURE_DEFERRED, POST_AA_NONE, false, 2, "PostProcCopy 2->1"},
        {"deferred only, FXAA", POST_FEATURE_DEFERRED, POST_AA_FXAA, false, 2,
         "FXAA 2->3, PostProcCopy 3->1"},
        {"deferred only, SMAA", POST_FEATURE_DEFERRED, POST_AA_SMAA_LOW, false, 2,
         "SMAA edges 2->3, SMAA weights 3->4, SMAA blend 2->3, PostProcCopy 3->1"},
        {"SMAA high from scene 3", POST_FEATURE_DEFERRED, POST_AA_SMAA_HIGH, false, 3,
         "SMAA edges high 3->2, SMAA weights 2->4, SMAA blend 3->2, PostProcCopy 2->1"},
        {"bloom", POST_FEATURE_DEFERRED | POST_FEATURE_BLOOM, POST_AA_NONE, true, 2,
         "PostProcDownSampleIntensity 2->10, PostProcBlurHorizontal 10->11, PostProcBlurVertical 11->10, "
         "PostProcBlurHorizontal 10->11, PostProcBlurVertical 11->10, PostProcCombine 2->3, PostProcCopy 3->1"},
        {"selection into a fresh surface, then combine", POST_FEATURE_SELECTION, POST_AA_FXAA, false, 2,
         "PostProcSelection fresh 2->3, PostProcDownSampleIntensity 2->10, PostProcBlurHorizontal 10->11, "
         "PostProcBlurVertical 11->10, PostProcBlurHorizontal 10->11, PostProcBlurVertical 11->10, "
         "PostProcCombine 3->4, FXAA 4->3, PostProcCopy 3->1"},
        {"depth blur", POST_FEATURE_DEPTH | POST_FEATURE_DEPTH_BLUR, POST_AA_NONE, false, 2,
         "PostProcDepthBlur 2->3, PostProcCopy 3->1"},
        {"depth of field from the final surface", POST_FEATURE_DEPTH | POST_FEATURE_DEPTH_OF_FIELD, POST_AA_NONE,
         false, 1, "PostProcDepthOfField split 1->3, PostProcDepthOfField merge 3->2, PostProcCopy 2->1"},
        {"depth of field skipped on a pool surface", POST_FEATURE_DEPTH | POST_FEATURE_DEPTH_OF_FIELD,
         POST_AA_NONE, false, 2, "PostProcCopy 2->1"},
    };
    for (const Case& c : cases) {
        Only(c.enabled);
        PostProcSetAntiAliasing(c.mode);
        const float zero[4] = {0, 0, 0, 0};
        // Set in every round, with zeros where bloom is off, because the colour would otherwise
        // carry over from the row before.
        PostProcSetBloom(c.bloomOn ? bloom : zero, threshold, 1.0f, true, true);
        EXPECT_EQ(Frame(c.scene), c.passes) << c.what;
    }
}

TEST_F(PostProcFrameTest, QualityAndLightRaySource) {
    Only(POST_FEATURE_DEFERRED);
    PostProcSetAntiAliasing(POST_AA_NONE);
    // Has to follow Only(), which cleared the feature bits. The light rays seen below are switched
    // on by this call.
    PostProcSetQuality(2, true);
    EXPECT_EQ(Frame(2), "PostProcCopy 2->1");  // the source is off screen
    PostProcSetLightRaySource(0.5f, 0.5f);
    EXPECT_EQ(Frame(2), "PostProcLightRaysPrepare 2->10, PostProcLightRays 2->3, PostProcCopy 3->1");
    // The second argument and the on-screen source are the same as before, so it is the lower
    // quality that removes the light rays.
    PostProcSetQuality(1, true);
    EXPECT_EQ(Frame(2), "PostProcCopy 2->1");
    EXPECT_FALSE(PostProcIsEnabled(POST_FEATURE_LIGHT_RAYS));
}

// Each row has a zero second distance or a zero depth scale. The features stay enabled throughout,
// so a missing pass comes from these values.
TEST_F(PostProcFrameTest, DepthOfFieldWithoutFiniteDistancesIsSkipped) {
    Only(POST_FEATURE_DEPTH | POST_FEATURE_DEPTH_OF_FIELD);
    PostProcSetAntiAliasing(POST_AA_NONE);
    const struct {
        float first, second, depthScale;
    } cases[] = {{1000, 0, 1}, {1000, 500, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        PostProcSetDepthOfField(5, c.first, c.second);
        PostProcSetDepthScale(c.depthScale);
        // The image stays on surface 1, which is also the final surface.
        EXPECT_EQ(Frame(1), "") << c.first << " " << c.second << " " << c.depthScale;
    }
    // The counter-check: with usable distances and a non-zero scale both passes return, so the
    // empty results above weren't caused by the flags.
    PostProcSetDepthOfField(5, 1000, 500);
    PostProcSetDepthScale(2);
    EXPECT_EQ(Frame(1), "PostProcDepthOfField split 1->3, PostProcDepthOfField merge 3->2, PostProcCopy 2->1");
}

TEST_F(PostProcFrameTest, FlagsRestoreAndSceneSurfaceStays) {
    // Taken while the features are as the start left them; the end of the test compares against it
    // again.
    const uint32_t enabled = PostProcGetEnabled();
    PostProcClearFlags(0x5000);
    EXPECT_FALSE(PostProcIsEnabled(0x5000));
    PostProcSetFlags(0x5000);
    // The two bits come back only as far as the device supports them, hence the mask.
    EXPECT_EQ(PostProcGetEnabled(), enabled | (0x5000 & PostProcGetSupported()));
    PostProcSetFlags(POST_FEATURE_GRAPHICS_FLAG_6);  // never supported
    EXPECT_FALSE(PostProcIsEnabled(POST_FEATURE_GRAPHICS_FLAG_6));

    Only(0);
    // Differs from the surface SetUp chose, so the check below can't pass on the old value.
    PostProcSetSceneSurface(3);
    // POST_SURFACES is one past the last surface number. The scene still begins, as a refusal
    // would read "no scene", and the remembered surface isn't replaced.
    EXPECT_EQ(Frame(POST_SURFACES), "");
    EXPECT_EQ(PostProcGetSceneSurface(), 3u);

    // A shutdown forgets what the device gave and keeps the settings.
    PostProcSetQuality(1, false);
    PostProcShutdown();
    EXPECT_FALSE(PostProcIsInitialized());
    // Joined with OR, so one comparison with 0 shows that both sets are empty.
    EXPECT_EQ(PostProcGetSupported() | PostProcGetEnabled(), 0u);
    // Asked for the MLAA compute module, the start leaves the compute layer
    // stopped: this platform's driver has no interop with the device.
    PostProcInit(true);
    EXPECT_FALSE(ComputeIsStarted());
    EXPECT_EQ(PostProcGetQuality(), 1u);
    // Only(0) had switched the features off and the shutdown emptied the set, so equality with the
    // first value shows that the start enables them anew.
    EXPECT_EQ(PostProcGetEnabled(), enabled);
}

TEST_F(PostProcFrameTest, RepeatedBindsSendNothing) {
    ASSERT_TRUE(PostProcBeginFrame());
    PostProcBindTarget(POST_SURFACE_RT_SCREEN_B, true);
    // Device calls are queued. Without this flush the first bind would be counted after the mark
    // and the check for zero calls would fail.
    GrDeviceFlush();
    Mark("same pair");
    PostProcBindTarget(POST_SURFACE_RT_SCREEN_B, true);
    // Names the same pair in the other form: BindTarget with true means the colour surface
    // together with the depth surface. Both entry points must share one cache for this to send
    // nothing.
    PostProcBindTargets(POST_SURFACE_RT_SCREEN_B, POST_SURFACE_DEPTH);
    GrDeviceFlush();
    EXPECT_EQ(Calls(D3D9_NULL_SetRenderTarget) + Calls(D3D9_NULL_SetDepthStencilSurface), 0u) << Log();
    Mark("other pair");
    // A different colour surface must reach the device; without this a bind that never sends
    // anything would pass.
    PostProcBindTarget(POST_SURFACE_RT_SCREEN_C, true);
    GrDeviceFlush();
    EXPECT_GT(Calls(D3D9_NULL_SetRenderTarget), 0u);
    PostProcEndFrame();
}

TEST_F(PostProcFrameTest, SmaaTexturesLiveWhileSmaaIsChosen) {
    Only(POST_FEATURE_DEFERRED);
    PostProcSetAntiAliasing(POST_AA_SMAA_LOW);
    // The look-up textures are asked for after a frame has run with the mode chosen.
    Frame(2);
    GrTexture* area = PostProcGetSmaaArea();
    ASSERT_TRUE(area && PostProcGetSmaaSearch());
    uint32_t dims[2];
    // `dims` has no values yet, so a failed query has to end the test before they are read.
    ASSERT_TRUE(GrTextureGetDims(area, dims));
    EXPECT_EQ(dims[0], 160u);
    EXPECT_EQ(dims[1], 560u);
    ASSERT_TRUE(GrTextureGetDims(PostProcGetSmaaSearch(), dims));
    EXPECT_EQ(dims[0], 66u);
    EXPECT_EQ(dims[1], 33u);
    PostProcSetAntiAliasing(POST_AA_SMAA_HIGH);
    // No frame runs between the change of mode and this check, so moving from one SMAA mode to the
    // other leaves no gap without the texture.
    EXPECT_TRUE(PostProcGetSmaaArea());
    PostProcSetAntiAliasing(POST_AA_FXAA);
    // Again without a frame in between: leaving SMAA drops both textures at once.
    EXPECT_FALSE(PostProcGetSmaaArea());
    EXPECT_FALSE(PostProcGetSmaaSearch());
    PostProcSetAntiAliasing(POST_AA_SMAA_LOW);
    Frame(2);
    EXPECT_TRUE(PostProcGetSmaaArea());
}

TEST_F(PostProcFrameTest, LightBufferStageFeedsTheAccumulatorsSlots) {
    Only(POST_FEATURE_DEFERRED | POST_FEATURE_DEPTH | POST_FEATURE_SSAO | POST_FEATURE_SHADOW_MAPS |
         POST_FEATURE_SHADOW_FILTER);
    PostProcSetAntiAliasing(POST_AA_NONE);
    // The first value is the one the recorder prints, and it returns as the 0.25 in
    // SetCombinedShadow.
    const float param[4] = {0.25f, 0, 0, 0};
    PostProcSetLightBufferParam(param);
    Frame(2, POST_STAGE_LIGHTING);
    const std::vector<std::string> expected = {
        "SetSunShadow(7, 3, 0.5, 0.2)",     // SSAO: first, fourth and second parameters
        "SetDepth(17)",                     //
        "SetTarget(3)",                     //
        "SetNormalSpec(2)",                 //
        "SetCombinedShadow(23, 1024, 0.25)",  // the light buffer lookup at its size
        "SetCombinedShadowSource(24)",      //
        "SetSunOptions(1, 0, 1)",           // shadow maps with the filter option
        "SetSpotShadowTarget(20)",          //
        "Render",                           //
        "SetSunShadow(7, 0, 0, 0)",         // reset after the SSAO frame
    };
    // The whole list is compared, so order counts, and an extra call such as SetSunAmbient fails
    // the test as a missing one does.
    EXPECT_EQ(CRecordingLight::s_calls, expected);
    EXPECT_NE(Passes().find("PostProcSsao 19->5"), std::string::npos) << Passes();
}

TEST_F(PostProcFrameTest, PassShadersAreTakenByTheDevice) {
    Only(PostProcGetSupported());
    PostProcSetQuality(2, true);
    PostProcSetLightRaySource(0.5f, 0.5f);
    const float bloom[4] = {0.5f, 0.5f, 0.5f, 1};
    PostProcSetBloom(bloom, bloom, 1.0f, true, false);
    PostProcSetColorNeutral(0xFF8040, 0x4080FF, 0.3f, 0.5f, 1.2f);
    Mark("frame");
    for (const uint32_t mode : {POST_AA_FXAA, POST_AA_SMAA_HIGH}) {
        PostProcSetAntiAliasing(mode);
        Frame(2, POST_STAGE_LIGHTING | POST_STAGE_SURFACE);
    }
    // Both selection variants: blended over an image, and into a fresh one.
    Only(POST_FEATURE_SELECTION | POST_FEATURE_DEPTH | POST_FEATURE_DEPTH_BLUR);
    // The rest of the chain doesn't matter here, so a substring is enough. This text doesn't occur
    // in "PostProcSelection fresh 2->3", so neither check can be met by the other variant.
    EXPECT_NE(Frame(2).find("PostProcSelection 2->3"), std::string::npos);
    Only(POST_FEATURE_SELECTION);
    EXPECT_NE(Frame(2).find("PostProcSelection fresh 2->3"), std::string::npos);
    GrDeviceFlush();
    EXPECT_GT(Calls(D3D9_NULL_CreatePixelShader), 0u);
    // Every call of the frames succeeded: the shaders were valid for their
    // profile, every target was made and bound at its size.
    const std::string log = Log();
    // Cuts off the calls made before the mark. If the mark were missing, find would give npos and
    // substr would throw, so the check can't quietly run on the wrong text.
    const std::string frames = log.substr(log.find("-- frame"));
    size_t failed = 0;
    // The searched text is five characters long, so `at + 5` is the first character of a call's
    // result. A capital letter there counts as a failure: "D3DERR_INVALIDCALL" adds one, a result
    // starting with a digit adds none.
    for (size_t at = frames.find(") -> "); at != std::string::npos; at = frames.find(") -> ", at + 1))
        failed += frames[at + 5] >= 'A' && frames[at + 5] <= 'Z';
    EXPECT_EQ(failed, 0u) << frames;
    // Guards the check above, which would also hold for frames that drew nothing.
    EXPECT_GT(Calls(D3D9_NULL_DrawIndexedPrimitive), 20u);
    EXPECT_GT(PostProcPassMaterialCount(), 10u);
}

TEST_F(PostProcFrameTest, RenderSizesFollowTheDeviceAndTheScale) {
    // The 3 x 3 row has to stay last, because the 1 x 1 checks after the loop look at the surfaces
    // it leaves. In the first row the height follows the width: 768 * 800 / 1024 = 600.
    const struct {
        uint32_t width, height, sampling, renderWidth, renderHeight;
    } cases[] = {
        {1024, 768, 0, 800, 600},  // sub-sampling stops at 800 pixels
        {640, 480, 0, 640, 480},   // none below 800
        {3, 3, 1, 4, 4},           // at least 4 x 4
    };
    for (const auto& c : cases) {
        // The manager is shut down before its device is destroyed, and started again on the new
        // one. The render scale is set before the start, the feature flag after it, since a
        // shutdown empties the enabled set.
        PostProcShutdown();
        Destroy();
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, c.width, c.height));
        PostProcSetRenderScale(c.sampling);
        PostProcInit(false);
        PostProcSetFlags(POST_FEATURE_LIGHT_ADAPTATION);
        ASSERT_TRUE(PostProcBeginScene(2));
        PostProcEndScene(false);
        uint32_t size[2], dims[2] = {};
        PostProcGetRenderSize(size);
        EXPECT_EQ(size[0], c.renderWidth) << c.width;
        EXPECT_EQ(size[1], c.renderHeight) << c.width;
        ASSERT_TRUE(GrTextureGetDims(PostProcGetTarget(POST_SURFACE_RT_SCREEN_C), dims));
        EXPECT_EQ(dims[0], c.renderWidth) << c.width;
    }
    // At 4 x 4 the reduced and luminance surfaces are made 1 x 1.
    for (const uint32_t n : {10u, 11u, 12u, 14u, 15u}) {
        uint32_t dims[2] = {};
        ASSERT_TRUE(PostProcGetTarget(n)) << n;
        EXPECT_TRUE(GrTextureGetDims(PostProcGetTarget(n), dims)) << n;
        EXPECT_EQ(dims[0], 1u) << n;
        EXPECT_EQ(dims[1], 1u) << n;
    }
}

TEST_F(PostProcFrameTest, SurfacesRebuildOnlyWhenTheirSizesChange) {
    Only(POST_FEATURE_DEFERRED);
    PostProcSetAntiAliasing(POST_AA_NONE);
    Frame(2);
    // The generation counts rebuilds, and the pointer below shows that it is still the same
    // texture. Both are taken after a frame has brought the surfaces to size.
    const uint32_t generation = PostProcGetSurfaceGeneration();
    GrTexture* scene = PostProcGetTarget(POST_SURFACE_RT_SCREEN_A);
    GrDeviceFlush();
    Mark("a frame");
    Frame(2);
    GrDeviceFlush();
    // The number of binds in a settled frame. After the reset the same frame must send more than
    // this, since the cached binds no longer hold.
    const unsigned binds = Calls(D3D9_NULL_SetRenderTarget);
    // After a device reset the surfaces stay and are bound once again.
    IGrDeviceNoteReset();
    Mark("after a reset");
    Frame(2);
    GrDeviceFlush();
    EXPECT_GT(Calls(D3D9_NULL_SetRenderTarget), binds);
    EXPECT_EQ(Calls(D3D9_NULL_CreateTexture), 0u);
    EXPECT_EQ(PostProcGetSurfaceGeneration(), generation);
    EXPECT_EQ(PostProcGetTarget(POST_SURFACE_RT_SCREEN_A), scene);
    // A new render scale makes them again at the new size, once.
    PostProcSetRenderScale(2);
    Frame(2);
    // Exactly one more: a rebuild that ran twice would show here.
    EXPECT_EQ(PostProcGetSurfaceGeneration(), generation + 1);
    uint32_t size[2];
    PostProcGetRenderSize(size);
    // 480 x 360 is one and a half times the 320 x 240 window in each direction.
    EXPECT_EQ(size[0], 480u);
    EXPECT_EQ(size[1], 360u);
    // Setting the value it already has must not count as a change.
    PostProcSetRenderScale(2);
    Frame(2);
    EXPECT_EQ(PostProcGetSurfaceGeneration(), generation + 1);
}

TEST_F(PostProcFrameTest, FixedAspectIsLetterboxedInTheBackBuffer) {
    Only(POST_FEATURE_DEFERRED);
    PostProcSetAntiAliasing(POST_AA_NONE);
    PostProcSetScaling(1.0f, 2.0f, nullptr);
    Frame(2);
    uint32_t size[2];
    PostProcGetRenderSize(size);
    // A 2:1 picture across the full width of 320 is 160 rows high.
    EXPECT_EQ(size[0], 320u);
    EXPECT_EQ(size[1], 160u);
    // 320 x 240 shows the 2:1 picture in the middle 160 rows.
    Mark("present");
    PostProcPresent();
    GrDeviceFlush();
    // The 240 - 160 = 80 rows left over are split evenly, so the viewport starts at row 40.
    EXPECT_GT(Count("SetViewport(0, 40, 320, 160, 0, 1)"), 0u) << Log();
}

TEST_F(PostProcFrameTest, FadingWithoutSmoothingTimeJumps) {
    PostProcFadeIn(0);
    EXPECT_EQ(PostProcGetEnvironmentWeight(), 1.0f);
    PostProcSetFadeTarget(0.6f, 0.0f);
    // A smoothing time of 0 takes effect at the next update, however short: 16 ms are enough to
    // reach 0.6.
    PostProcUpdateParams(0.016f);
    EXPECT_FLOAT_EQ(PostProcGetFadeValue(), 0.6f);
    EXPECT_TRUE(PostProcGetActive() & POST_FEATURE_FADE);
    // With a time the value moves part of the way; fading out returns the
    // neutral values and forgets the groups.
    PostProcSetColorTarget(0xFFFFFF, 0xFFFFFF, 0.0f, 0.0f, 2.0f, 1.0f);
    PostProcUpdateParams(0.5f);
    // Half a second into a time of one second, the value is only bounded between start and target,
    // so the test doesn't depend on the shape of the curve.
    EXPECT_GT(PostProcGetContrast(), 1.0f);
    EXPECT_LT(PostProcGetContrast(), 2.0f);
    // Other renderers see the levels only while the adjustment is enabled.
    float contrast = 0;
    uint8_t first[4], second[4];
    PostProcClearFlags(POST_FEATURE_COLOR_ADJUST);
    EXPECT_FALSE(PostProcGetColorContrast(&contrast));
    PostProcSetFlags(POST_FEATURE_COLOR_ADJUST);
    EXPECT_TRUE(PostProcGetColorContrast(&contrast));
    EXPECT_EQ(contrast, PostProcGetContrast());
    ASSERT_TRUE(PostProcGetColorLevels(first, second));
    EXPECT_EQ(first[3], 255);
    EXPECT_EQ(second[3], 0);
    PostProcFadeOut(0);
    PostProcUpdateParams(0.016f);
    EXPECT_EQ(PostProcGetContrast(), 1.0f);
    EXPECT_EQ(PostProcGetFadeValue(), 0.0f);
    EXPECT_FALSE(PostProcGetActive() & (POST_FEATURE_FADE | POST_FEATURE_COLOR_ADJUST));
}

TEST_F(PostProcFrameTest, ATintFadesInAndItsStopBringsTheColourGroupBackToNeutral) {
    PostProcFadeIn(0);
    PostProcSetColorNeutral(0xFFFFFF, 0xFFFFFF, 0.0f, 0.0f, 1.0f);
    // A deep red tint, as the downed screen uses: both levels red.
    PostProcTintSet(0xFFC00000, 0xFFC00000, 0.25f, 0.0f, 0.75f);
    PostProcTintStart(0.5f);
    EXPECT_TRUE(PostProcColorIsFaded());
    // 120 steps of 1/60 s make two seconds, four times the fade time, so the values have settled
    // to within the tolerance.
    for (int i = 0; i < 120; ++i)
        PostProcUpdateParams(1.0f / 60.0f);
    EXPECT_NEAR(PostProcGetContrast(), 0.75f, 1e-3);
    EXPECT_NEAR(PostProcGetSaturation(), 0.25f, 1e-3);
    EXPECT_TRUE(PostProcGetActive() & POST_FEATURE_COLOR_ADJUST);
    uint8_t first[4], second[4];
    ASSERT_TRUE(PostProcGetColorLevels(first, second));
    // Index 0 is red: 0xFFC00000 has 0xC0 there and 0 in green. The margin of 2 leaves room for
    // rounding and the last bit of the fade.
    EXPECT_NEAR(second[0], 0xC0, 2);
    EXPECT_LE(second[1], 2);

    // Stopping over a second passes back through the values on the way and
    // ends on neutral, out of the faded groups.
    PostProcTintStop(1.0f);
    PostProcUpdateParams(0.25f);
    EXPECT_GT(PostProcGetContrast(), 0.75f);
    EXPECT_LT(PostProcGetContrast(), 1.0f);
    EXPECT_TRUE(PostProcColorIsFaded());
    // The limit of 600 steps is ten seconds; a return that never ends then fails the next check
    // instead of hanging the test.
    for (int i = 0; i < 600 && PostProcColorIsFaded(); ++i)
        PostProcUpdateParams(1.0f / 60.0f);
    EXPECT_FALSE(PostProcColorIsFaded());
    // Compared exactly, unlike the tint above: the group must land on neutral, not just come near
    // it.
    EXPECT_EQ(PostProcGetContrast(), 1.0f);
    EXPECT_EQ(PostProcGetSaturation(), 0.0f);
    EXPECT_FALSE(PostProcGetActive() & POST_FEATURE_COLOR_ADJUST);
    // Back home the group follows a neutral that changes later.
    PostProcSetColorNeutral(0xFFFFFF, 0xFFFFFF, 0.0f, 0.0f, 1.2f);
    // No update runs after the new neutral is set, so outside a fade it shows at once.
    EXPECT_FLOAT_EQ(PostProcGetContrast(), 1.2f);

    // Without fade times both ends are at once, and a neutral that moves
    // while the group heads back is where it ends.
    PostProcTintStart(0.0f);
    // The tint values given once with PostProcTintSet are still held, so starting again needs no
    // second call.
    EXPECT_FLOAT_EQ(PostProcGetContrast(), 0.75f);
    PostProcTintStop(0.0f);
    EXPECT_FALSE(PostProcColorIsFaded());
    EXPECT_FLOAT_EQ(PostProcGetContrast(), 1.2f);
    PostProcTintStart(0.0f);
    PostProcTintStop(0.5f);
    // Changed during the return, which was heading for 1.2; it has to finish on 1.1.
    PostProcSetColorNeutral(0xFFFFFF, 0xFFFFFF, 0.0f, 0.0f, 1.1f);
    for (int i = 0; i < 600 && PostProcColorIsFaded(); ++i)
        PostProcUpdateParams(1.0f / 60.0f);
    EXPECT_FALSE(PostProcColorIsFaded());
    EXPECT_FLOAT_EQ(PostProcGetContrast(), 1.1f);
    // A target set on the way back wins over the return.
    PostProcTintStart(0.0f);
    PostProcTintStop(0.5f);
    // Started again before any update, so the return is still pending. If it won, the contrast
    // would go to neutral instead of 0.75.
    PostProcTintStart(0.5f);
    for (int i = 0; i < 120; ++i)
        PostProcUpdateParams(1.0f / 60.0f);
    EXPECT_NEAR(PostProcGetContrast(), 0.75f, 1e-3);
}

// The rows show parameter 0 held to 0..5, parameter 1 to at most 1 and parameter 2 to 0.5..1.5,
// while 0.25 for parameter 3 is stored unchanged. The values outlive the test, which is why SetUp
// writes all four again.
TEST_F(PostProcFrameTest, SsaoParametersClampToTheirRanges) {
    const struct {
        uint32_t index;
        float value, stored;
    } cases[] = {{0, 9, 5}, {0, -1, 0}, {1, 2, 1}, {2, 0.1f, 0.5f}, {2, 1.6f, 1.5f}, {3, 0.25f, 0.25f}};
    for (const auto& c : cases) {
        PostProcSetSsaoParam(c.index, c.value);
        EXPECT_EQ(PostProcGetSsaoParam(c.index), c.stored) << c.index << " " << c.value;
    }
}

}  // namespace

namespace {

// Clip coordinates of a point under a row-vector light matrix.
void Project(const float m[16], const Coord3f& p, float out[4]) {
    // Multiplies (x, y, z, 1) by the matrix, with the translation in elements 12 to 15. There is
    // no division by w; a caller that wants depth does it itself.
    for (int c = 0; c < 4; ++c)
        out[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + m[12 + c];
}

// Plain calculation, so no device fixture is needed. The distance is the radius divided by the
// scale, but at least 0.1: 10 / 4 gives 2.5, while 0.01 / 1 is raised to 0.1.
TEST(PostProcShadowView, UpDirectionAndDistance) {
    const struct {
        Coord3f d;
        float radius, scale;
        Coord3f up;
        float distance;
    } cases[] = {
        {{0, 0, 1}, 10, 1, {0, 1, 0}, 10},
        {{0, 0, 1}, 10, 4, {0, 1, 0}, 2.5f},
        {{0, -1, 0}, 10, 1, {0, 0, -1}, 10},  // straight down: up is -z
        {{0, 0, 1}, 0.01f, 1, {0, 1, 0}, 0.1f},  // at least 0.1 away
    };
    for (const auto& c : cases) {
        const Coord3f centre = {5, 6, 7};
        const PostProcShadowView view = PostProcCalcShadowView(c.d, centre, c.radius, c.scale);
        EXPECT_NEAR(view.up.x, c.up.x, 1e-6f);
        EXPECT_NEAR(view.up.y, c.up.y, 1e-6f);
        EXPECT_NEAR(view.up.z, c.up.z, 1e-6f);
        EXPECT_FLOAT_EQ(view.radius, c.distance);
        // The eye stands back from the centre against the light direction. In the first row its z
        // is 7 - 1 * 10 = -3.
        EXPECT_FLOAT_EQ(view.eye.x, centre.x - c.d.x * c.distance);
        EXPECT_FLOAT_EQ(view.eye.z, centre.z - c.d.z * c.distance);
    }
}

TEST_F(PostProcFrameTest, ShadowLightMatrixFramesTheSphere) {
    const Coord3f d = {0, 0, 1}, centre = {10, 20, 30};
    float m[16], clip[4];
    // With radius 5 and scale 1 the eye is at z = 25. The sphere spans z 25 to 35, so its near
    // side gets depth 0 and its centre 0.5.
    PostProcCalcLightMatrix(d, centre, 5, 1, m);
    Project(m, centre, clip);  // the middle of the map, half way in depth
    EXPECT_NEAR(clip[0], 0, 1e-5f);
    EXPECT_NEAR(clip[1], 0, 1e-5f);
    EXPECT_NEAR(clip[2] / clip[3], 0.5f, 1e-5f);
    Project(m, {10, 25, 30}, clip);  // the top of the sphere, the top edge
    // Either sign is accepted: the check is that the sphere reaches the edge of the map, not which
    // edge.
    EXPECT_NEAR(std::fabs(clip[1]), 1, 1e-5f);
    Project(m, {10, 20, 25}, clip);  // the near side at depth 0
    EXPECT_NEAR(clip[2], 0, 1e-5f);

    // No casters draw nothing; casters need a list.
    Mark("no casters");
    // With a count of 0 the null list is allowed; the call returns false and doesn't even clear
    // the shadow map.
    EXPECT_FALSE(PostProcRenderShadows(d, 0, 1, nullptr, m));
    GrDeviceFlush();
    EXPECT_EQ(Calls(D3D9_NULL_Clear), 0u);
    // The same null list with a count of 2 has to stop in an assertion that names "models".
    EXPECT_ASSERTION(PostProcRenderShadows(d, 2, 1, nullptr, m), "models");
}

}  // namespace
