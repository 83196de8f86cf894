// The manager's and the surfaces' arithmetic: capability masks, the active
// mask per quality, render and surface sizes, parameter smoothing, and the
// SMAA lookup tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcSmaa.h"
#include "Engine/PostProc/PostProcSmaaData.h"
#include "Engine/PostProc/PostProcSurface.h"

namespace {

// Every capability bit the manager reads, and 256 MiB.
constexpr uint32_t ALL_CAPS = 0x10 | 0x4000 | 0x40000 | 0x100000 | 0x2000000 | 0x20000000;
constexpr uint32_t MIB_256 = 0x10000000;

TEST(PostProcCaps, SupportedEnabledAndSurfacesFollowTheCapabilityWord) {
    struct Case {
        uint32_t caps, memory, supported;
    } cases[] = {
        {ALL_CAPS, MIB_256, 0x1FBFF},                     // everything but graphics flag 6
        {ALL_CAPS, MIB_256 - 1, 0},                       // too little video memory
        {ALL_CAPS, 0xFFFFFFFF, 0x1FBFF},                  // 4 GiB less one is memory, not -1
        {ALL_CAPS & ~0x4000u, MIB_256, 0},                // no non-power-of-two textures
        {ALL_CAPS & ~0x40000u, MIB_256, 0},               // no render textures
        {ALL_CAPS & ~0x10u, MIB_256, 0x1FBFF & ~0x811Cu},  // no depth textures
        {ALL_CAPS | 0x8, MIB_256, 0x1FBFF & ~0x100u},
        {ALL_CAPS & ~0x100000u, MIB_256, 0x1FBFF & ~0x1000u},
        {ALL_CAPS | 0x400000, MIB_256, 0x1FBFF & ~0x200u},
        {ALL_CAPS & ~0x2000000u, MIB_256, 0x1FBFF & ~0x8000u},
        {ALL_CAPS & ~0x20000000u, MIB_256, 0x1FBFF & ~0x80u},
    };
    for (const Case& c : cases) {
        const PostProcCaps caps = PostProcCalcCaps(c.caps, c.memory);
        EXPECT_EQ(caps.supported, c.supported) << std::hex << c.caps << " " << c.memory;
        EXPECT_EQ(caps.enabled, c.supported & ~0x8CCu) << std::hex << c.caps;
        if (!c.supported) {
            EXPECT_EQ(caps.surfaceMask, 0u);
        }
    }
    // Depth, shadow maps and SSAO add their surfaces; light adaptation and
    // flag 6 are not enabled by default and add none.
    EXPECT_EQ(PostProcCalcCaps(ALL_CAPS, MIB_256).surfaceMask, 0x10C1Eu | 0x20000 | 0x1F00000 | 0x800E0);
    EXPECT_EQ(PostProcCalcCaps(ALL_CAPS & ~0x2000000u, MIB_256).surfaceMask, 0x10C1Eu | 0x20000 | 0x1F00000);
}

PostProcActiveInputs AllOn(uint32_t quality) {
    PostProcActiveInputs in = {};
    in.enabled = 0x1FBFF;
    in.quality = quality;
    in.bloomColour[0] = 0.5f;
    in.saturation = 0.5f;
    in.contrast = 1.0f;
    in.fade = 1.0f;
    in.lightRaySource[0] = in.lightRaySource[1] = 0.5f;
    in.lightRayMargin = 0.135f;
    in.noMultisample = true;
    return in;
}

TEST(PostProcActive, QualityTurnsGroupsOff) {
    // Quality 0: bloom, overlay, depth of field, fade, light adaptation,
    // selection, light rays and colour adjustment off; quality 1 only
    // light rays and colour adjustment.
    EXPECT_EQ(PostProcCalcActive(AllOn(2)), 0x1FBFFu);
    EXPECT_EQ(PostProcCalcActive(AllOn(1)), 0x1FBFFu & ~0x10200u);
    EXPECT_EQ(PostProcCalcActive(AllOn(0)), 0x1FBFFu & ~0x10200u & ~0x8ABu);
    const uint32_t q0 = PostProcCalcActive(AllOn(0));
    for (const uint32_t kept : {0x4u, 0x10u, 0x100u, 0x1000u, 0x8000u})
        EXPECT_TRUE(q0 & kept) << std::hex << kept;
}

TEST(PostProcActive, ParametersSwitchTheirFeatures) {
    PostProcActiveInputs in = AllOn(2);
    in.enabled = 0;
    in.bloomColour[0] = 1.0f / 512.0f;  // not above the threshold
    in.saturation = 0;
    in.contrast = 1.02f;
    in.fade = 0;
    in.lightRaySource[0] = in.lightRaySource[1] = -1.0f;
    EXPECT_EQ(PostProcCalcActive(in), 0u);
    in.contrast = 1.021f;
    EXPECT_EQ(PostProcCalcActive(in), uint32_t{POST_FEATURE_COLOR_ADJUST});
    in.contrast = 1.0f;
    in.lightRaySource[0] = 1.135f;
    in.lightRaySource[1] = -0.135f;
    EXPECT_EQ(PostProcCalcActive(in), uint32_t{POST_FEATURE_LIGHT_RAYS});
    in.lightRaySource[0] = 1.14f;
    EXPECT_EQ(PostProcCalcActive(in), 0u);

    // Depth needs a device without multisampling; suppressed bits go.
    in.enabled = POST_FEATURE_DEPTH | POST_FEATURE_SHADOW_MAPS | POST_FEATURE_SHADOW_OPTION;
    EXPECT_EQ(PostProcCalcActive(in), in.enabled);
    in.noMultisample = false;
    EXPECT_EQ(PostProcCalcActive(in), 0x5000u);
    in.suppressed = 0x5000;
    EXPECT_EQ(PostProcCalcActive(in), 0u);
}

TEST(PostProcRenderSize, ScaleLimitsAspectAndMinimum) {
    struct Case {
        uint32_t w, h;
        float scale, aspect;
        uint32_t width, height;
    } cases[] = {
        {1024, 768, 0.7f, 0, 800, 600},     // raised to 800 / 1024, not 716
        {640, 480, 0.7f, 0, 640, 480},      // no sub-sampling below 800
        {1920, 1080, 1.5f, 0, 2880, 1620},  //
        {2560, 1440, 1.5f, 0, 2880, 1620},  // scale 1.125
        {3840, 2160, 1.5f, 0, 3840, 2160},  // no super-sampling above 2880
        {1000, 1000, 1.0f, 2.0f, 1000, 500},
        {1000, 1000, 1.0f, 0.5f, 500, 1000},
        {3, 100, 1.0f, 0, 4, 100},  // a side under 5 becomes 4
        {0, 0, 1.0f, 0, 4, 4},
    };
    for (const Case& c : cases) {
        uint32_t size[2];
        PostProcCalcRenderSize(c.w, c.h, c.scale, c.aspect, 800, 2880, size);
        EXPECT_EQ(size[0], c.width) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(size[1], c.height) << c.w << "x" << c.h << " at " << c.scale;
    }
}

TEST(PostProcSurfaceSizes, ReducedSurfacesAtTheSmallestRenderSize) {
    const uint32_t render[2] = {4, 4};
    const uint32_t shadow[4] = {256, 512, 1024, 1024};
    struct Case {
        uint32_t n, created[2], reported[2];
    } cases[] = {
        {2, {4, 4}, {4, 4}},     {5, {2, 2}, {2, 2}},       {10, {1, 1}, {1, 1}},   {11, {1, 1}, {1, 1}},
        {12, {1, 1}, {0, 0}},    {13, {1, 1}, {0, 0}},      {14, {1, 1}, {1, 1}},   {19, {2, 2}, {2, 2}},
        {20, {256, 256}, {256, 256}}, {21, {512, 512}, {512, 512}}, {24, {512, 512}, {512, 512}},
    };
    for (const Case& c : cases) {
        const PostProcSurfaceSizes s = PostProcCalcSurfaceSize(c.n, render, shadow);
        EXPECT_EQ(s.created[0], c.created[0]) << c.n;
        EXPECT_EQ(s.created[1], c.created[1]) << c.n;
        EXPECT_EQ(s.reported[0], c.reported[0]) << c.n;
        EXPECT_EQ(s.reported[1], c.reported[1]) << c.n;
    }
    // The luminance surfaces are square, a sixteenth of the width.
    const uint32_t wide[2] = {1600, 900};
    const PostProcSurfaceSizes lum = PostProcCalcSurfaceSize(12, wide, shadow);
    EXPECT_EQ(lum.created[0], 100u);
    EXPECT_EQ(lum.created[1], 100u);
    EXPECT_EQ(lum.reported[1], 56u);
}

TEST(PostProcSmooth, ZeroSmoothingTimeJumpsToTheTarget) {
    for (const float time : {0.0f, -1.0f}) {
        float value = 0.25f, velocity = 3.0f;
        PostProcSmooth(&value, 0.75f, &velocity, time, 0.016f);
        EXPECT_EQ(value, 0.75f);
        EXPECT_EQ(velocity, 0.0f);
    }
    // With a time the spring approaches without overshooting.
    float value = 0.0f, velocity = 0.0f, last = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        PostProcSmooth(&value, 1.0f, &velocity, 0.5f, 1.0f / 60.0f);
        ASSERT_TRUE(std::isfinite(value));
        EXPECT_GE(value, last);
        EXPECT_LE(value, 1.0f);
        last = value;
    }
    EXPECT_NEAR(value, 1.0f, 0.01f);
}

TEST(SmaaTables, SearchDeltasFromTheBilinearFetches) {
    std::vector<uint8_t> search(SMAA_SEARCH_WIDTH * SMAA_SEARCH_HEIGHT);
    SmaaBuildSearchTexture(search.data());
    const std::set<uint8_t> values(search.begin(), search.end());
    EXPECT_EQ(values, (std::set<uint8_t>{0, 127, 254}));
    // Fetch value x / 32 with edge weights 1, 3, 7, 21: left edges in the
    // column, top edges in the row.
    struct Case {
        uint32_t left, top;
        uint8_t deltaLeft, deltaRight;
    } cases[] = {
        {0, 0, 0, 0},     // no edges
        {0, 21, 127, 127},  // the current pixel's top edge only
        {0, 28, 254, 254},  // both bottom edges: one more step
        {3, 28, 127, 0},    // a crossing edge stops the right search
        {1, 28, 254, 127},  // a crossing edge on the other side
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search[c.top * SMAA_SEARCH_WIDTH + c.left], c.deltaLeft) << c.left << "," << c.top;
        EXPECT_EQ(search[c.top * SMAA_SEARCH_WIDTH + 33 + c.left], c.deltaRight) << c.left << "," << c.top;
    }
}

TEST(SmaaTables, OrthogonalAreasAreGeometric) {
    float a[2], b[2];
    // An L from half a pixel below to the middle of a one-pixel line: the
    // triangle in the pixel is 0.5 x 0.5 / 2, below the edge.
    SmaaAreaOrtho(1, 0, 0, 0, a);
    EXPECT_FLOAT_EQ(a[0], 0.125f);
    EXPECT_FLOAT_EQ(a[1], 0.0f);
    // Patterns without a crossing, or crossing through both sides, blend
    // nothing; mirrored patterns give mirrored areas.
    for (const uint32_t pattern : {0u, 5u, 10u, 15u}) {
        for (float d = 0; d < 16; d += 3) {
            SmaaAreaOrtho(pattern, d, 15 - d, 0.25f, a);
            EXPECT_EQ(a[0] + a[1], 0.0f) << pattern;
        }
    }
    for (const float left : {0.0f, 1.0f, 4.0f, 9.0f}) {
        for (const float right : {0.0f, 2.0f, 9.0f, 16.0f}) {
            SmaaAreaOrtho(2, left, right, 0, a);
            SmaaAreaOrtho(1, right, left, 0, b);
            EXPECT_NEAR(a[0], b[0], 1e-6f) << left << "," << right;
            EXPECT_NEAR(a[1], b[1], 1e-6f) << left << "," << right;
        }
    }
}

TEST(SmaaTables, AreaTextureLayout) {
    std::vector<uint8_t> area(SMAA_AREA_WIDTH * SMAA_AREA_HEIGHT * 2);
    SmaaBuildAreaTexture(area.data());
    const auto texel = [&](uint32_t x, uint32_t y, uint32_t c) { return area[(y * SMAA_AREA_WIDTH + x) * 2 + c]; };
    // Pattern 1 (tile (3, 0)) at distances 0 and 0, first offset.
    EXPECT_EQ(texel(48, 0, 0), 32);
    // Pattern 0 is the tile at the origin: nothing, at every offset.
    for (uint32_t o = 0; o < SMAA_AREA_OFFSETS_ORTHO; ++o)
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                ASSERT_EQ(texel(x, o * 80 + y, 0) + texel(x, o * 80 + y, 1), 0);
    // The diagonal half has five offsets; the rows below them stay empty,
    // the rows of the offsets do not.
    uint32_t below = 0, diagonal = 0;
    for (uint32_t y = 0; y < SMAA_AREA_HEIGHT; ++y)
        for (uint32_t x = 80; x < SMAA_AREA_WIDTH; ++x)
            (y >= 400 ? below : diagonal) += texel(x, y, 0) + texel(x, y, 1);
    EXPECT_EQ(below, 0u);
    EXPECT_GT(diagonal, 0u);
    // The program carries what the generator computes.
    EXPECT_TRUE(std::equal(area.begin(), area.end(), SMAA_AREA_BITS));
    std::vector<uint8_t> search(SMAA_SEARCH_WIDTH * SMAA_SEARCH_HEIGHT);
    SmaaBuildSearchTexture(search.data());
    EXPECT_TRUE(std::equal(search.begin(), search.end(), SMAA_SEARCH_BITS));
}

}  // namespace
