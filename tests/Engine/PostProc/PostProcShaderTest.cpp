// The passes' pixel shaders computed on the CPU by the shader interpreter,
// one pixel at a time, over small synthetic images: what each pass is to
// compute, with its constants in the order the passes pass them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Engine/PostProc/PostProcShaderData.h"
#include "tests/Support/TestShaderInterp.h"

namespace {

using Image = std::function<void(float u, float v, float out[4])>;

Image Flat(float r, float g, float b, float a) {
    return [=](float, float, float out[4]) { out[0] = r, out[1] = g, out[2] = b, out[3] = a; };
}

// An 8 x 8 image whose texel (x, y) is bright (1) when lit(x, y) says so,
// dark (0) otherwise; alpha follows too.
Image Texels(std::function<bool(int, int)> lit) {
    return [lit](float u, float v, float out[4]) {
        const int x = static_cast<int>(std::floor(u * 8)), y = static_cast<int>(std::floor(v * 8));
        const float value = lit(x, y) ? 1.0f : 0.0f;
        out[0] = out[1] = out[2] = out[3] = value;
    };
}

struct Pixel {
    float constants[6][4] = {};
    Image images[3];
    float u = 0.5f, v = 0.5f;
};

// Runs a pass shader at one pixel; its colour outputs.
TestShaderRegs RunPass(unsigned shader, const Pixel& p) {
    TestShaderRegs regs;
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            regs.c[i][k] = p.constants[i][k];
    regs.t[0][0] = p.u;
    regs.t[0][1] = p.v;
    regs.sample = [&p](unsigned sampler, const float* coord, float* out) {
        if (sampler < 3 && p.images[sampler])
            p.images[sampler](coord[0], coord[1], out);
        else
            out[0] = out[1] = out[2] = out[3] = 0;
    };
    std::string error;
    const D3d9BuiltinEntry& entry = POSTPROC_SHADER_TABLE[shader];
    EXPECT_TRUE(TestShaderRunWords(entry.words, entry.count, &regs, &error)) << entry.name << ": " << error;
    return regs;
}

void SetConstant(Pixel* p, int n, float x, float y, float z, float w) {
    p->constants[n][0] = x, p->constants[n][1] = y, p->constants[n][2] = z, p->constants[n][3] = w;
}

constexpr float TEXEL = 1.0f / 8.0f;

TEST(PostProcShaders, CopyDownSampleAndBlurKeepFlatImages) {
    Pixel p;
    p.images[0] = Flat(0.8f, 0.6f, 0.4f, 1.0f);
    SetConstant(&p, 0, TEXEL, TEXEL, 0, 0);
    EXPECT_FLOAT_EQ(RunPass(POSTPROC_SHADER_COPY, p).oC[0][1], 0.6f);
    // The bright pass: what passes the threshold, never below 0.
    SetConstant(&p, 1, 0.5f, 0.5f, 0.5f, 0.0f);
    const TestShaderRegs down = RunPass(POSTPROC_SHADER_DOWN_SAMPLE, p);
    EXPECT_NEAR(down.oC[0][0], 0.3f, 1e-6f);
    EXPECT_NEAR(down.oC[0][1], 0.1f, 1e-6f);
    EXPECT_EQ(down.oC[0][2], 0.0f);
    // A blur's weights sum to one.
    SetConstant(&p, 1, TEXEL, 0, 0, 0);
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_BLUR, p).oC[0][0], 0.8f, 1e-6f);
}

TEST(PostProcShaders, CombineAddsBloomAndAppliesContrast) {
    Pixel p;
    p.images[0] = Flat(0.2f, 0.2f, 0.2f, 1);
    p.images[1] = Flat(0.5f, 0.5f, 0.5f, 1);
    p.images[2] = Flat(0, 0, 0, 0);  // no overlay
    SetConstant(&p, 1, 0.4f, 0.4f, 0.4f, 0);  // bloom colour
    SetConstant(&p, 2, 1, 1, 1, 1);           // contrast
    SetConstant(&p, 4, 1, 1, 1, 1);           // colour level
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_COMBINE, p).oC[0][0], 0.4f, 1e-6f);
    SetConstant(&p, 2, 2, 2, 2, 2);
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_COMBINE, p).oC[0][0], 0.3f, 1e-6f);  // about mid-grey
    // An opaque overlay at full fade replaces the image.
    SetConstant(&p, 2, 1, 1, 1, 1);
    p.images[2] = Flat(0.9f, 0.1f, 0.1f, 1);
    SetConstant(&p, 3, 1, 0, 0, 0);
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_COMBINE, p).oC[0][0], 0.9f, 1e-6f);
}

TEST(PostProcShaders, ToneMapAndLuminance) {
    Pixel p;
    p.images[0] = Flat(1, 1, 1, 1);
    p.images[1] = Flat(1, 1, 1, 1);  // adapted luminance 1
    SetConstant(&p, 1, 1, 1, 1, 1);  // key
    SetConstant(&p, 2, 1, 1, 1, 1);  // fully mapped
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_TONE_MAP, p).oC[0][0], 0.5f, 1e-6f);
    SetConstant(&p, 2, 0, 0, 0, 0);
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_TONE_MAP, p).oC[0][0], 1.0f, 1e-6f);

    // At a rate of 1 the adapted value is the scene's, within the clamp,
    // then weighted.
    Pixel l;
    l.images[0] = Flat(0.2f, 0.2f, 0.2f, 1);
    l.images[1] = Flat(0.9f, 0.9f, 0.9f, 1);
    SetConstant(&l, 1, 1000000, 1000000, 0, 0);
    SetConstant(&l, 2, 0.0f, 1.0f, 0.0f, 1.0f);
    SetConstant(&l, 3, 1, 0, 1, 0);
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_LUMINANCE, l).oC[0][0], 0.2f, 1e-5f);
    SetConstant(&l, 1, 0.1f, 0.1f, 0, 0);  // a tenth of the way
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_LUMINANCE, l).oC[0][0], 0.83f, 1e-5f);
}

TEST(PostProcShaders, AntiAliasingFindsEdges) {
    // A vertical edge: the left half bright.
    Pixel p;
    p.images[0] = Texels([](int x, int) { return x < 4; });
    SetConstant(&p, 0, TEXEL, TEXEL, 0, 0);
    SetConstant(&p, 1, 0.1f, 0, 0, 0);
    p.u = 4.5f * TEXEL;  // the first dark column
    const TestShaderRegs edges = RunPass(POSTPROC_SHADER_SMAA_EDGES, p);
    EXPECT_EQ(edges.oC[0][0], 1.0f);  // an edge on the left
    EXPECT_EQ(edges.oC[0][1], 0.0f);  // none on top
    p.u = 6.5f * TEXEL;
    EXPECT_EQ(RunPass(POSTPROC_SHADER_SMAA_EDGES, p).oC[0][0], 0.0f);

    // The weights of an edge come from the area texture's short U pattern.
    Pixel w;
    w.images[0] = Flat(1, 0, 0, 0);  // a left edge
    w.images[1] = [](float u, float v, float out[4]) {
        const bool tile = std::fabs(u * 160 - 48.5f) < 0.5f && std::fabs(v * 560 - 48.5f) < 0.5f;
        out[0] = out[1] = out[2] = tile ? 0.49f : 0.0f;
        out[3] = 0;
    };
    const TestShaderRegs weights = RunPass(POSTPROC_SHADER_SMAA_WEIGHTS, w);
    EXPECT_FLOAT_EQ(weights.oC[0][0], 0.49f);
    EXPECT_EQ(weights.oC[0][1], 0.0f);

    // FXAA leaves flat areas and softens the edge.
    p.u = 6.5f * TEXEL;
    EXPECT_EQ(RunPass(POSTPROC_SHADER_FXAA, p).oC[0][0], 0.0f);
    p.u = 4.5f * TEXEL;
    const float softened = RunPass(POSTPROC_SHADER_FXAA, p).oC[0][0];
    EXPECT_GT(softened, 0.0f);
    EXPECT_LT(softened, 1.0f);
}

TEST(PostProcShaders, SelectionOutlinesTheMask) {
    // The selected object is the one texel (4, 4).
    Pixel p;
    p.images[0] = Texels([](int x, int y) { return x == 4 && y == 4; });
    SetConstant(&p, 0, TEXEL, TEXEL, 0, 0);
    SetConstant(&p, 1, 0.7f, 0, 0, 1);
    p.u = 3.5f * TEXEL, p.v = 4.5f * TEXEL;  // beside it
    const TestShaderRegs beside = RunPass(POSTPROC_SHADER_SELECTION, p);
    EXPECT_FLOAT_EQ(beside.oC[0][0], 0.7f);
    EXPECT_GT(beside.oC[0][3], 0.0f);
    p.u = 1.5f * TEXEL, p.v = 1.5f * TEXEL;  // far away
    EXPECT_EQ(RunPass(POSTPROC_SHADER_SELECTION, p).oC[0][3], 0.0f);
    // Into a fresh surface the scene is copied with the outline over it.
    EXPECT_EQ(RunPass(POSTPROC_SHADER_SELECTION_COPY, p).oC[0][0], 0.0f);
    p.u = 4.5f * TEXEL, p.v = 4.5f * TEXEL;  // the object itself
    SetConstant(&p, 1, 0.7f, 0, 0, 0);  // outline strength 0
    EXPECT_EQ(RunPass(POSTPROC_SHADER_SELECTION_COPY, p).oC[0][0], 1.0f);
    p.u = 3.5f * TEXEL;
    SetConstant(&p, 1, 0.7f, 0, 0, 4);
    EXPECT_FLOAT_EQ(RunPass(POSTPROC_SHADER_SELECTION_COPY, p).oC[0][0], 0.7f);
}

TEST(PostProcShaders, DepthOfFieldWritesBothTargets) {
    Pixel p;
    p.images[0] = Flat(0.5f, 0.5f, 0.5f, 1);
    p.images[1] = Flat(0.7f, 0, 0, 0);  // linear depth
    SetConstant(&p, 2, 1.0f / 500.0f, -2.0f, 5, 0);
    SetConstant(&p, 3, 0, TEXEL, TEXEL, -TEXEL);
    const TestShaderRegs split = RunPass(POSTPROC_SHADER_DOF_SPLIT, p);
    EXPECT_NEAR(split.oC[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(split.oC[1][0], 0.5f, 1e-6f);
    Pixel m;
    m.images[0] = Flat(0.5f, 0.5f, 0.5f, 1);
    m.images[1] = Flat(0.5f, 0.5f, 0.5f, 1);
    EXPECT_NEAR(RunPass(POSTPROC_SHADER_DOF_MERGE, m).oC[0][0], 0.5f, 1e-6f);
}

TEST(PostProcShaders, PassesWithNothingToAddKeepTheImage) {
    // A centre texel unlike its neighbours shows whether a pass mixed them in.
    const Image spot = Texels([](int x, int y) { return x == 4 && y == 4; });
    const struct {
        const char* what;
        unsigned shader;
        float constants[4][4];
        Image second;
    } cases[] = {
        {"a blend at scale 1", POSTPROC_SHADER_BLEND_SCALED, {{TEXEL, TEXEL, 0, 0}, {0, 1, 0, 1}}, nullptr},
        {"light rays of no weight", POSTPROC_SHADER_LIGHT_RAYS,
         {{TEXEL, TEXEL, 0, 0}, {0.1f, 0.1f, 0, 0}, {0.8f, 0.9f, 0, 1}}, Flat(1, 1, 1, 1)},
        {"SMAA blending without weights", POSTPROC_SHADER_SMAA_BLEND, {{TEXEL, TEXEL, 0, 0}}, Flat(0, 0, 0, 0)},
        {"depth blur in front of the near distance", POSTPROC_SHADER_DEPTH_BLUR,
         {{TEXEL, TEXEL, 0, 1}, {6000, 4000, 0, 0}}, Flat(100, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        Pixel p;
        p.images[0] = spot;
        p.images[1] = c.second;
        for (int i = 0; i < 4; ++i)
            SetConstant(&p, i, c.constants[i][0], c.constants[i][1], c.constants[i][2], c.constants[i][3]);
        p.u = p.v = 4.5f * TEXEL;
        EXPECT_NEAR(RunPass(c.shader, p).oC[0][0], 1.0f, 1e-6f) << c.what;
    }
}

}  // namespace
