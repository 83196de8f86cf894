// Material shader objects on the null device: the technique a device gets,
// effect tokens and their fall-backs, the default record of pass 0, cull
// modes, the anisotropy override per sampler slot, refused chunks, preload,
// release, and the vertex side of a draw.

#include <string>
#include <vector>

#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"
#include "Core/Basics/DataCheck.h"
#include "tests/Engine/Gr/GrTestMaterial.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// A render block that sets only the alpha reference: tells effects apart.
std::vector<uint32_t> AlphaRef(uint32_t value) { return {1u << 24, 0, value}; }

// Makes a technique of one pass with one effect. The version is used for both pixel and vertex
// shaders, and shader is an index into the material's shader list.
GrTestTechnique Technique(const char* name, uint16_t ps, uint16_t instructions, uint32_t shader) {
    GrTestTechnique technique;
    technique.name = name;
    technique.maxPsVersion = technique.maxVsVersion = ps;
    GrTestEffect effect;
    effect.pixelShader = shader;
    technique.passes = {{effect}};
    (void)instructions;
    return technique;
}

// The device is made anew for each test, after the shader startup. The mark at the end of SetUp
// keeps the calls of device creation out of the counts that tests take.
class Dx9ShaderBinaryTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        ASSERT_TRUE(Create());
        Mark("test");
    }
    CGrTestMaterials m_materials;
};

TEST_F(Dx9ShaderBinaryTest, TheTechniqueFollowsTheDeviceVersionsAndTheQuality) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, uint16_t>> techniques;  // name, version
        uint32_t deviceVersion;
        uint32_t quality;
        int want;  // technique index, -1 for none
    };
    // The first technique, in list order, that both the device versions and the quality allow is
    // taken. With u, h, m and l at quality 3, u is passed over because it needs 4, and h at index
    // 1 is the answer although m and l would fit as well.
    const Case cases[] = {
        {"only l fits a 2.0 device", {{"high", 0x300}, {"low", 0x200}}, 0x200, 0, 1},
        {"quality 3 passes u over", {{"u", 0x200}, {"h", 0x200}, {"m", 0x200}, {"l", 0x200}}, 0x300, 3, 1},
        {"quality 4 takes u", {{"u", 0x200}, {"h", 0x200}}, 0x300, 4, 0},
        {"an unknown letter is taken at once", {{"xy", 0x200}, {"h", 0x200}}, 0x300, 3, 0},
        {"none fits", {{"h", 0x300}}, 0x200, 3, -1},
    };
    // A fresh id for each case: an object made for an earlier case keeps the technique it was
    // given then.
    uint32_t id = 1;
    for (const Case& c : cases) {
        GrTestMaterial material;
        // Drops the shader a test material starts with, so that shader t belongs to technique t.
        material.shaders.clear();
        // The instruction count 10 + t serves as a fingerprint: it tells from outside which
        // technique the object took.
        for (size_t t = 0; t < c.techniques.size(); ++t)
            material.shaders.push_back(GrTestBuiltinShader(D3D9_BUILTIN_DEPTH_ONLY_PS, static_cast<uint16_t>(10 + t)));
        for (size_t t = 0; t < c.techniques.size(); ++t)
            material.techniques.push_back(
                Technique(c.techniques[t].first, c.techniques[t].second, 0, static_cast<uint32_t>(t)));
        ASSERT_TRUE(m_materials.Set(id, material)) << c.what;
        // Direct3D 9 marks pixel and vertex shader versions in the high word. The techniques name
        // only the low word, such as 0x300. All three values must be set before Dx9ShaderGet,
        // which makes the choice.
        Context()->desc.pixelShaderVersion = 0xFFFF0000 | c.deviceVersion;
        Context()->desc.vertexShaderVersion = 0xFFFE0000 | c.deviceVersion;
        Context()->shaderQuality = c.quality;
        CLogCapture log;
        IDx9Shader* shader = Dx9ShaderGet(Context(), id);
        if (c.want < 0) {
            EXPECT_FALSE(shader) << c.what;
            // A missing technique shows on both paths: no object is handed out and the validity
            // check fails.
            EXPECT_EQ(Dx9ShaderCheckValid(Context(), id), uint32_t{DDI_RESULT_FAILED}) << c.what;
        } else {
            ASSERT_TRUE(shader) << c.what;
            EXPECT_EQ(shader->GetInstructionCount(), 10u + static_cast<uint32_t>(c.want)) << c.what;
        }
        // Only the case with the name xy gets here. An unknown letter is reported but does not
        // keep the technique from being used.
        if (c.techniques[0].first[0] == 'x') {
            bool told = false;
            for (const std::string& line : log.Take())
                told = told || line == "Perf:Invalid shader technique name 'xy'.";
            EXPECT_TRUE(told);
        }
        ++id;
    }
}

TEST_F(Dx9ShaderBinaryTest, TokensFallBackAndOnlyPassZeroTakesTheDefaultRecord) {
    GrTestMaterial material;
    GrTestTechnique technique;
    GrTestEffect seven, fallback, five;
    // Each effect sets its own alpha reference, so the value in the recorded SetRenderState call
    // names the effect that was applied.
    seven.token = DX9_EFFECT_TOKEN_7;
    seven.renderStates = AlphaRef(7);
    fallback.renderStates = AlphaRef(1);
    five.token = DX9_EFFECT_TOKEN_5;
    five.renderStates = AlphaRef(5);
    // Pass 0 holds the default record and token 7, pass 1 only token 5. A token missing from pass
    // 1 therefore has nothing to fall back on unless its own chain leads to 5.
    technique.passes = {{fallback, seven}, {five}};
    material.techniques = {technique};
    ASSERT_TRUE(m_materials.Set(3, material));
    Dx9PassResult out = {};
    struct Case {
        uint32_t pass;
        uint64_t token;
        bool applies;
        const char* state;
    };
    const Case cases[] = {
        {0, DX9_EFFECT_TOKEN_2, true, "SetRenderState(24, 7)"},  // 2 falls back to 7
        {0, DX9_EFFECT_TOKEN_6, true, "SetRenderState(24, 1)"},  // then the default
        {1, DX9_EFFECT_TOKEN_3, true, "SetRenderState(24, 5)"},  // 3 falls back to 5
        {1, DX9_EFFECT_TOKEN_1, false, nullptr},                 // pass 1 has no default
        {2, DX9_EFFECT_DEFAULT, false, nullptr},                 // past the passes
    };
    for (const Case& c : cases) {
        // Counting starts anew for each row. The expected values 7, 1 and 5 differ from row to
        // row, so each successful row needs a call of its own.
        Mark("apply");
        EXPECT_EQ(Dx9ShaderApplyPass(Context(), 3, c.pass, c.token, 0, &out), c.applies) << std::hex << c.token;
        if (c.state) {
            EXPECT_EQ(Count(c.state), 1u) << c.state;
        }
    }
    EXPECT_TRUE(Dx9ShaderApplyPass(Context(), 3, 1, DX9_EFFECT_TOKEN_5, 0, &out));
    // Pass 1 is the second of two, so a caller that loops over the passes can stop here.
    EXPECT_TRUE(out.isLastPass);
    IDx9Shader* shader = Dx9ShaderGet(Context(), 3);
    EXPECT_TRUE(shader->HasEffect(DX9_EFFECT_TOKEN_7));
    EXPECT_FALSE(shader->HasEffect(DX9_EFFECT_TOKEN_5));  // pass 0 only
}

TEST_F(Dx9ShaderBinaryTest, CullModesComeFromTheShaderFlagsThenThePassAndDrawsMayTurnThemOff) {
    struct Case {
        uint32_t shaderFlags, passFlags, drawFlags, want;
    };
    // The wanted values are Direct3D's: 1 none, 2 clockwise, 3 counter-clockwise. A shader flag
    // wins over the pass: CULL_CCW with pass flag 2 gives 3, not 2. With no shader flag, pass flag
    // 1 gives 3, 2 gives 2 and 0 gives 1. Draw flag 0x4000 turns the last row's 3 into 1.
    const Case cases[] = {
        {DX9_SHADER_CULL_CCW, 2, 0, 3}, {DX9_SHADER_CULL_CW, 1, 0, 2}, {DX9_SHADER_CULL_NONE, 1, 0, 1},
        {0, 1, 0, 3},                   {0, 2, 0, 2},                  {0, 0, 0, 1},
        {0, 1, 0x4000, 1},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        GrTestMaterial material;
        GrTestTechnique technique;
        GrTestEffect effect;
        effect.passFlags = c.passFlags;
        technique.passes = {{effect}};
        material.techniques = {technique};
        ASSERT_TRUE(m_materials.Set(id, material, c.shaderFlags));
        // None of the rows wants 0, so a mode left over from the row before cannot pass for the
        // result.
        Dx9ShaderSetCullMode(Context(), 0);
        Dx9PassResult out = {};
        ASSERT_TRUE(Dx9ShaderApplyPass(Context(), id, 0, DX9_EFFECT_DEFAULT, c.drawFlags, &out));
        EXPECT_EQ(Context()->cullMode, c.want) << id;
        ++id;
    }
}

TEST_F(Dx9ShaderBinaryTest, AnisotropyOverridesEachSlotByItsOwnBlock) {
    GrDeviceSetMetricAllModes(GR_METRIC_BEST_FILTERING, 1);
    // Best filtering alone is not enough; the device must also offer anisotropy. With 8 and 4 both
    // present the higher one is used, hence the 8 expected below.
    IGrDeviceSetMetricAllModes(GR_METRIC_DEV_CAPS, GR_DEVCAP_ANISO_8 | GR_DEVCAP_ANISO_4, false);
    GrTestMaterial material;
    // Slot 0 linear: overridden; slot 1 point: kept; slot 2 linear again.
    material.samplers = {{0, {(1u << 6) | (1u << 7), 2, 2}, 0}, {1, {1u << 6, 1}, 1}};
    GrTestTechnique technique;
    GrTestEffect effect;
    // Slots 0 and 2 share the linear sampler with the point sampler between them, so an override
    // decided once for all slots, or carried over from the slot before, would show. The last entry
    // means no sampler.
    effect.samplerIndex = {0, 1, 0, 0xFFFFFFFF};
    technique.passes = {{effect}};
    material.techniques = {technique};
    ASSERT_TRUE(m_materials.Set(20, material));
    Dx9PassResult out = {};
    ASSERT_TRUE(Dx9ShaderApplyPass(Context(), 20, 0, DX9_EFFECT_DEFAULT, 0, &out));
    // A sampler block is a mask of state numbers followed by one value for each set bit. Slot 0
    // asks for 2 in states 6 and 7; the override raises state 6 to 3, leaves 7 at 2 and adds state
    // 10 with 8.
    for (const char* call : {"SetSamplerState(0, 6, 3)", "SetSamplerState(0, 7, 2)", "SetSamplerState(0, 10, 8)",
                             "SetSamplerState(1, 6, 1)", "SetSamplerState(2, 10, 8)"})
        EXPECT_EQ(Count(call), 1u) << call;
    // A point-filtered slot must not get an anisotropy value, and a slot without a sampler is not
    // touched at all.
    EXPECT_EQ(Count("SetSamplerState(1, 10,"), 0u);
    EXPECT_EQ(Count("SetSamplerState(3,"), 0u);
    // One binding for each slot that has a sampler. The empty fourth slot adds none.
    ASSERT_EQ(out.bindingCount, 3u);
    EXPECT_EQ(out.bindings[1].sampler, 1u);
    EXPECT_EQ(out.bindings[1].textureIndex, 1u);
    EXPECT_EQ(out.bindings[1].usesBindTexture, 1u);
    // A pass that asks for none keeps its blocks: the anisotropy the last
    // pass added returns to its default.
    material.techniques[0].passes[0][0].passFlags = 0x10000;
    // Stored under a new id, since the object of material 20 has already been made from the old
    // chunk.
    ASSERT_TRUE(m_materials.Set(21, material));
    Mark("no override");
    ASSERT_TRUE(Dx9ShaderApplyPass(Context(), 21, 0, DX9_EFFECT_DEFAULT, 0, &out));
    EXPECT_EQ(Count("SetSamplerState(0, 6, 2)"), 1u);
    // No block of this pass names state 10. The call comes from putting back what the override had
    // left on the slot, 8 to the default 1.
    EXPECT_EQ(Count("SetSamplerState(0, 10, 1)"), 1u);
}

TEST_F(Dx9ShaderBinaryTest, AChunkThatDoesNotHoldTogetherIsRefused) {
    struct Case {
        const char* what;
        void (*spoil)(GrTestMaterial*);
    };
    // Each row breaks one thing. A render block, for example, is two mask words and then one value
    // for each set bit: {1 << 7, 0} announces a state and ends before its value.
    const Case cases[] = {
        {"render block too short", [](GrTestMaterial* m) { m->techniques[0].passes[0][0].renderStates = {1u << 7, 0}; }},
        {"sampler index past the samplers", [](GrTestMaterial* m) { m->techniques[0].passes[0][0].samplerIndex = {4}; }},
        {"sampler without a texture",
         [](GrTestMaterial* m) {
             m->samplers = {{~0u, {0}, 0}};
             m->techniques[0].passes[0][0].samplerIndex = {0};
         }},
        {"sampler block too long",
         [](GrTestMaterial* m) {
             // One bit set in the mask but two values behind it: a block that is too long is
             // refused just as one that is too short.
             m->samplers = {{0, {1u << 5, 1, 1}, 0}};
             m->techniques[0].passes[0][0].samplerIndex = {0};
         }},
        {"pixel shader past the shaders", [](GrTestMaterial* m) { m->techniques[0].passes[0][0].pixelShader = 3; }},
        {"a vertex shader as the pixel shader",
         [](GrTestMaterial* m) { m->shaders[0] = GrTestBuiltinShader(D3D9_BUILTIN_TRANSFORM_VS); }},
        {"a pixel shader as the vertex shader", [](GrTestMaterial* m) { m->techniques[0].passes[0][0].vertexShader = 0; }},
        {"a register count of 0",
         [](GrTestMaterial* m) {
             m->shaders[0].registers = {0};
             m->shaders[0].tokens = {0x1234};
         }},
        {"fifteen texGen words", [](GrTestMaterial* m) { m->techniques[0].passes[0][0].texGen.assign(15, 0); }},
    };
    uint32_t id = 30;
    for (const Case& c : cases) {
        GrTestMaterial material;
        GrTestTechnique technique;
        // The smallest material that holds together: one pass with a default effect. Whatever is
        // refused afterwards is due to the row's spoil function.
        technique.passes = {{GrTestEffect{}}};
        material.techniques = {technique};
        c.spoil(&material);
        // Storing the chunk succeeds even when it is spoilt. The refusal has to come from making
        // the shader object out of it.
        ASSERT_TRUE(m_materials.Set(id, material)) << c.what;
        // Taken before the first use, so that the count at the end of the row shows this chunk was
        // reported as bad data.
        const unsigned failures = DataCheckGetFailures();
        EXPECT_FALSE(Dx9ShaderGet(Context(), id)) << c.what;
        EXPECT_EQ(Dx9ShaderCheckValid(Context(), id), uint32_t{DDI_RESULT_FAILED}) << c.what;
        Dx9PassResult out = {};
        // Applying a pass of a refused material reports failure as well, so a draw can be skipped
        // by the return value alone.
        EXPECT_FALSE(Dx9ShaderApplyPass(Context(), id, 0, DX9_EFFECT_DEFAULT, 0, &out)) << c.what;
        EXPECT_GT(DataCheckGetFailures(), failures) << c.what;
        ++id;
    }
    // Without a material file the object is invalid too; through the command.
    DdiCmdWord validate = {{sizeof(DdiCmdWord), DDI_CMD_SHADER_VALIDATE}, 99};
    uint32_t consumed = 0;
    // Nothing was ever stored under id 99. Dispatching the command directly gives its result at
    // once.
    EXPECT_EQ(DdiDispatch(&validate, sizeof(validate), &consumed), uint32_t{DDI_RESULT_FAILED});
}

TEST_F(Dx9ShaderBinaryTest, PreloadMakesThePixelShadersOnceAndReleaseFreesThem) {
    GrTestMaterial material;
    // The list now holds three shaders: index 0 that a test material starts with, the line pixel
    // shader at 1 and the vertex shader at 2. The effects below refer to them by these indices.
    material.shaders.push_back(GrTestBuiltinShader(D3D9_BUILTIN_LINE_PS, 7));
    material.shaders.push_back(GrTestBuiltinShader(D3D9_BUILTIN_TRANSFORM_VS));
    GrTestTechnique technique;
    GrTestEffect a, b;
    a.vertexShader = 2;
    b.token = DX9_EFFECT_TOKEN_6;
    b.pixelShader = 1;
    technique.passes = {{a, b}};
    material.techniques = {technique};
    ASSERT_TRUE(m_materials.Set(40, material));
    DdiCmdWord op = {{sizeof(DdiCmdWord), DDI_CMD_SHADER_OP}, 40};
    uint32_t consumed = 0;
    DdiDispatch(&op, sizeof(op), &consumed);
    // The second preload must find everything made: two pixel shaders and one vertex shader in
    // total, not four and two.
    DdiDispatch(&op, sizeof(op), &consumed);
    EXPECT_EQ(Calls(D3D9_NULL_CreatePixelShader), 2u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 1u);
    // 7 is the count given to the line pixel shader, which belongs to the token 6 effect and not
    // to the first one.
    EXPECT_EQ(Dx9ShaderGetInstructionCount(Context(), 40), 7u);
    Mark("release");
    DdiCmdReleaseObject release = {{sizeof(DdiCmdReleaseObject), DDI_CMD_RELEASE_OBJECT}, DDI_ID_MATERIAL, 40};
    DdiDispatch(&release, sizeof(release), &consumed);
    // The release empties the material's slot in the array, which is what lets a later use make
    // the object again from the chunk.
    EXPECT_EQ(Context()->shaders->shaderArray[40], nullptr);
    // Made again on the next use.
    EXPECT_TRUE(Dx9ShaderGet(Context(), 40));
}

// Packs what a draw needs from its vertex shader into one word: winds from bit 0, point lights
// from 3, spot lights from 8, texture transforms from 11, haze in bits 15 and 16, flags from 17.
// The first row gives 4 + 32 + 512 + 4096 = 0x1224, and haze mode 2 makes it 0x11224. It needs no
// device, only a context filled by hand.
TEST(Dx9ShaderKeyWord, DrawFlagsBecomeGeneratorFlags) {
    DxContext context = {};
    context.switchB = 1;
    context.hazeMode = 2;
    context.desc.devCaps = 0x2000000;
    Dx9VertexBind bind = {};
    bind.pointLights = 3;
    bind.spotLights = 2;
    bind.pointWinds = 1;
    bind.texTransCount = 2;
    struct Case {
        uint32_t drawFlags;
        uint32_t vsVersion;
        uint32_t flags;  // flag bits of the word
        uint32_t haze;
    };
    // Some draw flags depend on each other. 0x4 with 0x2 gives only 0x100, 0x2 turns the result of
    // 0x80000000 from 0x4000 into 0x80, and 0x20 turns that of 0x10 from 0x1000 into 0x800. The
    // last row's 0x8000 sets no flag but clears the haze bits.
    const Case cases[] = {
        {0, 0x300, 0, 2},
        {0x100000 | 0x400000, 0x300, 0x2 | 0x40, 2},
        {0x4 | 0x2, 0x300, 0x100, 2},
        {0x2 | 0x80000000u, 0x300, 0x80, 2},
        {0x80000000u, 0x300, 0x4000, 2},
        {0x80000000u, 0x200, 0, 2},  // vs_2_0 drops the wave form
        {0x10000000, 0x300, 0x400, 2},
        {0x20 | 0x10, 0x300, 0x800, 2},
        {0x10, 0x300, 0x1000, 2},
        {0x40000000 | 0x20000000, 0x300, 0x200 | 0x2000, 2},
        {0x8000, 0x300, 0, 0},
    };
    for (const Case& c : cases) {
        // The low 15 bits come from the bind alone and stay the same in all rows; a draw flag that
        // spilled into them would change the shader key.
        const uint32_t word = Dx9ShaderDrawKeyWord(&context, 0, c.drawFlags, bind, c.vsVersion);
        EXPECT_EQ(word >> 17, c.flags) << std::hex << c.drawFlags;
        EXPECT_EQ((word >> 15) & 3, c.haze) << std::hex << c.drawFlags;
        // Winds 1 -> 4 (at most 7), lights (3, 2) -> (4, 2), transforms as given.
        EXPECT_EQ(word & 0x7FFF, 4u | 4u << 3 | 2u << 8 | 2u << 11) << std::hex << c.drawFlags;
    }
    context.switchB = 0;
    // With the switch off, the draw flags that gave 0x100 and 0x400 above add nothing. The 0x8
    // handed in as the second argument still comes through.
    EXPECT_EQ(Dx9ShaderDrawKeyWord(&context, 0x8, 0x4 | 0x10000000, bind, 0x300) >> 17, 0x8u);
}

TEST_F(Dx9ShaderBinaryTest, TheVertexSideGeneratesFromThePassAndUploadsTokenConstants) {
    GrTestMaterial material;
    GrTestTechnique technique;
    GrTestEffect effect;
    effect.texGen = {0x19 | 3u << 5 | 0x100};  // vertex colour, four components
    effect.vsGenFlags = 0;
    technique.passes = {{effect}};
    technique.maxPsVersion = technique.maxVsVersion = 0x300;
    material.techniques = {technique};
    ASSERT_TRUE(m_materials.Set(50, material));
    Dx9VertexBind bind = {};
    bind.vertexFormat = 0x2 | 0x40;
    bind.pointLights = 0;
    // Filled by the bind with one entry for each constant: register count in the high half, first
    // register in the low half, all ones when the shader does not use it.
    uint32_t regs[62];
    Mark("bind");
    ASSERT_TRUE(Dx9ShaderBindVertexShader(Context(), 50, DX9_EFFECT_DEFAULT, 0, 0, bind, regs));
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShader), 1u);
    // Four registers starting at 0, so the next free one is 4, where the fixed w constant is
    // expected further down.
    EXPECT_EQ(regs[DX_CONST_WORLD_VIEW_PROJ], 4u << 16 | 0);
    EXPECT_EQ(regs[DX_CONST_WORLD], 0xFFFFFFFFu);
    Mark("again");
    // The same key again: the shader is found rather than generated, and as it is already set on
    // the device no call is made.
    ASSERT_TRUE(Dx9ShaderBindVertexShader(Context(), 50, DX9_EFFECT_DEFAULT, 0, 0, bind, regs));
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 0u);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShader), 0u);

    // Fixed w takes a token constant: its value comes from the draw's own
    // tokens and is sent once.
    GrDeviceSetMetricAllModes(GR_METRIC_STEREO, 1);
    // The stereo metric and the device capability are both set before the draws that ask for fixed
    // w.
    Context()->desc.devCaps |= GR_DEVCAP_STEREO;
    const uint32_t tokens[1] = {DX_CONST_POSITION_W};
    const float values[1][4] = {{0, 0, 0, 5}};
    // The bind only points at the token and value arrays, so these must live as long as it is
    // used.
    bind.localCount = 1;
    bind.localTokens = tokens;
    bind.localValues = values;
    Mark("fixed w");
    ASSERT_TRUE(Dx9ShaderBindVertexShader(Context(), 50, DX9_EFFECT_DEFAULT, 0x4000000, 0, bind, regs));
    EXPECT_EQ(Count("SetVertexShaderConstantF(4, "), 1u);
    ASSERT_TRUE(Dx9ShaderBindVertexShader(Context(), 50, DX9_EFFECT_DEFAULT, 0x4000000, 0, bind, regs));
    // No new mark in between, so the count covers both binds: the second, with an unchanged value,
    // sent nothing.
    EXPECT_EQ(Count("SetVertexShaderConstantF(4, "), 1u);

    // A key no shader serves skips the pass with one line.
    Control()->SetShaderSlotLimit(2);
    CLogCapture log;
    // One more format bit makes a key that has not been generated yet. The shaders already made
    // would still be found, so only a new key runs into the slot limit.
    bind.vertexFormat = 0x2 | 0x40 | 0x10;
    EXPECT_FALSE(Dx9ShaderBindVertexShader(Context(), 50, DX9_EFFECT_DEFAULT, 0, 0, bind, regs));
    // Both attempts fail, but the message appears once, so a pass skipped in frame after frame
    // does not flood the log.
    EXPECT_FALSE(Dx9ShaderBindVertexShader(Context(), 50, DX9_EFFECT_DEFAULT, 0, 0, bind, regs));
    unsigned lines = 0;
    for (const std::string& line : log.Take())
        lines += line.find("pass skipped") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    // Takes the limit off the null device again.
    Control()->SetShaderSlotLimit(0);
}

}  // namespace
