// Lights and winds fed arbitrary float bits through every setter that map
// data reaches (positions, ranges, colours, directions, cone angles, volume
// boxes and parameters, SH sums), then a frame's choice with the driver
// sink, the per-object masks, a wind frame and a light accumulation frame
// (sun, volumes, points, spots with shadow maps) on the null device. No
// assertion may fire and every bound a light keeps must stay finite.
//
// Input: raw floats, zero when the bytes run out; the first byte also
// picks which lights take part.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrLightBuffer.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/Timer/Timer.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestNullDevice.h"

namespace {

// Reads floats from the byte after the mask. F advances even when fewer than four bytes remain, so
// after the first short read everything later is zero. With 7 bytes, the first float uses bytes 1
// to 4 and the second is already zero.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    float F() {
        float value = 0;
        if (m_at + 4 <= m_size)
            std::memcpy(&value, m_data + m_at, 4);
        m_at += 4;
        return value;
    }
    // The braces fix the order as x, y, z.
    Coord3f V() { return {F(), F(), F()}; }
    // Reinterprets the four bytes instead of converting the number: 1.0f comes out as 0x3F800000,
    // not 1. This lets any integer bit pattern through.
    int32_t I() {
        const float f = F();
        int32_t value;
        std::memcpy(&value, &f, 4);
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 1;
};

// The accumulation frame takes every light of the scene.
class CAllLightsOutput final : public CGrLightAccumDeviceOutput {
    void SetupLights(GrCamera* camera) override {
        // The test clears its own choice of lights before it renders, so the accumulation frame
        // has to make the choice again here.
        GrLightSetupFrame(GrLightGetDdiSink(DdiGetInterface()), camera, GR_LIGHT_FRAME_ALL);
    }
};

// A plain new leaves these pointers unset, so the initialiser must fill all five before the first
// input runs.
struct Setup {
    GrScene* scene;
    GrCamera* camera;
    GrTexture* texture;
    CAllLightsOutput* output;
    IGrLightAccum* accum;
};
Setup* s_setup;

void CheckBound(const GrBound& b) {
    // Walks six floats from the box extent, past its own three into what follows it in GrBound.
    // Reordering the members of GrBound changes what is checked here.
    const float* f = &b.m_boxExtent.x;
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(f[i]))
            __builtin_trap();
    if (!std::isfinite(b.m_sphereRadius))
        __builtin_trap();
}

// Writes the layout the reader expects: the mask in byte 0, then the floats in native byte order.
FuzzBytes Seed(uint8_t mask, std::initializer_list<float> floats) {
    FuzzBytes out = {mask};
    for (float f : floats) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // 0x1F puts all five sources in the scene. The first nine floats go to the point light,
        // the next fourteen to the spot, and the rest read as zero.
        seeds.Add(Seed(0x1F, {10, 0, 0, 0, 50, 1, 1, 1, 2, 20, 5, 0, 0.3f, 0.6f, 0, 40, 0, 1, 0, 1, 1, 1, 1}));
        // The point light gets a NaN and an infinite coordinate and the range pair 1e30 and -1e30.
        seeds.Add(Seed(0x1F, {NAN, INFINITY, -0.0f, 1e30f, -1e30f, 2e6f, 1.5707964f, 3.1415927f, 0, 0, 0, 2, 2.5f}));
    });
    // Turns a reported error into a trap, so the fuzzer records it as a crash.
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    // The last argument of 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!TestNullDeviceStart(320, 240))
        std::abort();
    const float rect[4] = {-100, -100, 100, 100};
    GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, 1, 5000);
    // These rows swap x and z, so world x becomes view depth. The first seed's lights at x = 10
    // and x = 20 thus lie between the planes at 1 and 5000.
    const float r0[4] = {0, 0, 1, 0}, r1[4] = {0, 1, 0, 0}, r2[4] = {1, 0, 0, 0};
    GrTransLoadRows(GR_TRANSFORM_VIEW, r0, r1, r2);
    s_setup = new Setup;
    s_setup->scene = GrSceneCreate();
    s_setup->camera = GrCameraCreate();
    GrCameraSetScene(s_setup->camera, s_setup->scene);
    // Must follow the projection and view loads above, since the capture takes its frustum from
    // them.
    GrCameraCaptureFrustum(s_setup->camera);
    s_setup->texture = GrBuildColorTextureDefault(0xFFFFFFFF);
    s_setup->output = new CAllLightsOutput;
    s_setup->accum = GrLightAccumCreate(s_setup->output);
    s_setup->accum->SetDepth(s_setup->texture);
    s_setup->accum->SetNormalSpec(s_setup->texture);
    s_setup->accum->SetSpotShadowTarget(s_setup->texture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 is read as the mask, so an empty input has to stop here. A full run takes 75 floats,
    // so bytes past the first 301 change nothing.
    if (!size || size > 4096)
        return 0;
    CReader in(data, size);
    const uint8_t mask = data[0];
    GrScene* scene = s_setup->scene;

    // Each source is created and run through its setters whatever the mask says. The mask bit only
    // decides whether it joins the scene.
    GrPointLight* point = GrLightCreatePoint();
    point->SetPosition(in.V());
    point->SetRange(in.F(), in.F());
    point->SetColor(in.V(), in.F());
    point->SetFlags(mask & GR_LIGHT_FLAG_OFFLINE);
    point->SetScene(mask & 0x01 ? scene : nullptr);

    GrSpotLight* spot = GrLightCreateSpot();
    spot->SetPosition(in.V());
    spot->SetCone(in.F(), in.F(), in.F(), in.F());
    spot->SetDirection(in.V());
    spot->SetColor(in.V(), in.F());
    // Bits are shared between choices: 0x02 is also the spot's scene bit and 0x04 the SH light's.
    // A mask of 0x1F gives flags 0x06.
    spot->SetFlags(mask & 0x26);
    spot->SetShadowTexture(mask & 0x08 ? s_setup->texture : nullptr);
    spot->SetScene(mask & 0x02 ? scene : nullptr);

    GrShLight* sh = GrLightCreate();
    sh->SetSplitMain(mask & 0x40);
    sh->AddDirectional(in.V(), in.V(), in.F());
    sh->AddDirectional(in.V(), in.V(), in.F());
    sh->AddMainDirection(in.V(), in.F());
    sh->SetMainParameter(in.F());
    (void)sh->Evaluate(in.V());
    (void)sh->GetIntensity(mask & 0x80);
    sh->SetScene(mask & 0x04 ? scene : nullptr);

    GrVolumeLight* volume = GrLightCreateVolume();
    // The corners are not sorted, so boxes with a minimum above the maximum reach SetVolume too.
    const Coord3f mins = in.V(), maxs = in.V();
    const float params[4] = {in.F(), in.F(), in.F(), in.F()};
    const uint32_t further[2] = {1, 2};
    GrTexture* t = s_setup->texture;
    volume->SetVolume(mins, maxs, params, 3, t, t, 4, t, further, t);
    volume->SetScalar(in.F());
    volume->SetVolumeFlags(mask & 0x10);
    volume->SetScene(mask & 0x08 ? scene : nullptr);

    GrWind* wind = GrWindCreate();
    wind->SetPosition(in.V());
    wind->SetRange(in.F(), in.F());
    wind->SetStrength(in.F());
    wind->SetScene(mask & 0x10 ? scene : nullptr);

    // The casts give the list one element type. Bounds are checked right after the setters, before
    // a frame uses them.
    for (const GrLightSource* s : {static_cast<const GrLightSource*>(point), static_cast<const GrLightSource*>(spot),
                                   static_cast<const GrLightSource*>(volume), static_cast<const GrLightSource*>(wind)})
        CheckBound(s->m_bound);

    GrLightSetupFrame(GrLightGetDdiSink(DdiGetInterface()), s_setup->camera, GR_LIGHT_FRAME_ALL);
    GrWindSetupFrame(GrLightGetDdiSink(DdiGetInterface()), s_setup->camera);
    // Only the centre comes from the input. The radius of 2 encloses the unit extents, whose
    // corner lies about 1.73 away.
    GrBound object = {};
    object.m_center = in.V();
    object.m_boxExtent = {1, 1, 1};
    object.m_sphereRadius = 2;
    (void)GrLightGetAffectMask(&object);
    (void)GrWindGetAffectMask(&object);
    // Comes after the two mask queries, which need the frame's choice still in place.
    GrLightClearFrame();

    IGrLightAccum* accum = s_setup->accum;
    // The accumulator outlives the input, so these settings are written on each run. Otherwise a
    // result would depend on the inputs before it.
    accum->SetLargeShadowMaps(mask & 0x80);
    accum->SetSunShadow(mask & 0x20 ? s_setup->texture : nullptr, in.F(), in.F(), in.F());
    accum->SetSunOptions(mask & 0x40, mask & 0x20, mask & 0x10);
    const float combined[4] = {in.F(), in.F(), in.F(), in.F()};
    accum->SetCombinedShadow(s_setup->texture, in.I(), combined);
    accum->SetLightParameters(in.F(), in.F());
    // Comes last, once the shadow, sun and light settings of this input are in place.
    accum->Render(s_setup->camera);

    point->Release();
    spot->Release();
    sh->Release();
    volume->Release();
    wind->Release();
    return 0;
}
