// Shader state on the null device: state blocks through the caches, the
// start-up's defaults and built-in shaders, global and token constants, the
// rounding of light counts and the device's own pass set-ups.

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

class Dx9ShaderTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        ASSERT_TRUE(Create());
        Mark("test");
    }

    static std::vector<uint32_t> Block(std::initializer_list<uint32_t> words) { return words; }
    static void Render(const std::vector<uint32_t>& block) {
        Dx9ShaderSetRenderStates(Context(), static_cast<uint32_t>(block.size()), block.data());
    }
};

TEST_F(Dx9ShaderTest, StartUpSendsEveryDefaultCreatesTheBuiltInShadersAndSeedsTheGlobalTable) {
    Destroy();
    Create();
    // 9 defaults per sampler on 16 samplers, then the two vertex samplers'
    // five each; 12 per stage on 8 stages.
    for (const char* state : {"(8, 3)", "(19, 2)", "(20, 1)", "(25, 8)", "(27, 0)", "(56, 8)"})
        EXPECT_EQ(Count((std::string("SetRenderState") + state).c_str()), 1u) << state;
    EXPECT_EQ(Count("SetSamplerState("), 16u * 9u + 10u);
    EXPECT_EQ(Count("SetTextureStageState("), 8u * 12u);
    EXPECT_EQ(Count("SetTextureStageState(3, 11, 3)"), 1u);
    EXPECT_EQ(Count("SetSamplerState(260, 7, 1)"), 1u);
    EXPECT_EQ(Count("SetSamplerState(259, 5, 1)"), 1u);
    EXPECT_EQ(Count("SetVertexShaderConstantF(0, "), 1u);
    // The D24S8 depth buffer brings the linear depth and full-screen shaders;
    // the RAWZ variant is left out.
    EXPECT_EQ(Calls(D3D9_NULL_CreatePixelShader), 4u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 3u);
    EXPECT_TRUE(Context()->builtinShaders[D3D9_BUILTIN_LINEAR_DEPTH_PS]);
    EXPECT_FALSE(Context()->builtinShaders[D3D9_BUILTIN_LINEAR_DEPTH_RAWZ_PS]);
    uint32_t count = 0;
    const Dx9ShaderConstant* records = nullptr;
    Dx9ShaderGetGlobalConstants(&count, &records);
    const float* seeded = Dx9ShaderFindConstant(0x614698B9, 0, nullptr, nullptr, count, records);
    EXPECT_EQ(seeded[0], 0.5f);
    EXPECT_EQ(seeded[2], 1.0f);
}

TEST_F(Dx9ShaderTest, RenderBlocksSendOnlyWhatChanges) {
    // Alpha blending with source alpha, inverse source alpha; fill mode 2.
    const auto blend = Block({(1u << 19) | (1u << 20) | (1u << 27), 1u << 8, 5, 6, 1, 2});
    Render(blend);
    EXPECT_EQ(Calls(D3D9_NULL_SetRenderState), 4u);
    Mark("same block");
    Render(blend);
    EXPECT_EQ(Calls(D3D9_NULL_SetRenderState), 0u);

    Mark("drop blending");
    Render(Block({0, 1u << 8, 2}));
    EXPECT_EQ(Count("SetRenderState(19, 2)"), 1u);
    EXPECT_EQ(Count("SetRenderState(20, 1)"), 1u);
    EXPECT_EQ(Count("SetRenderState(27, 0)"), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_SetRenderState), 3u);

    // Blending states already at their defaults are not sent when dropped.
    Render(Block({(1u << 19) | (1u << 20) | (1u << 27), 0, 2, 1, 0}));
    Mark("drop defaults");
    Render(Block({0, 0}));
    EXPECT_EQ(Count("SetRenderState(8, 3)"), 0u);  // fill mode was dropped before
    EXPECT_EQ(Calls(D3D9_NULL_SetRenderState), 0u);

    // A carried state that the previous block did not carry is always sent,
    // so changes made outside the blocks are corrected.
    Context()->device->SetRenderState(D3DRS_ALPHAREF, 9);
    Mark("take over");
    Render(Block({1u << 24, 0, 0}));
    EXPECT_EQ(Count("SetRenderState(24, 0)"), 1u);
}

// Culling and the depth test's enable, write and function, which blocks
// carry and the draw path also sets on its own: whichever path last sent
// one, the other sends its own value again (a culling block dropped to its
// default, then the interface's "cull none", must reach the device; so must
// the terrain's depth writes after a material that writes no depth).
TEST_F(Dx9ShaderTest, BlocksAndTheSingleStateSettersAgreeOnWhatTheDeviceHolds) {
    const struct {
        D3DRENDERSTATETYPE state;
        void (*set)(DxContext*, uint32_t);
        uint32_t single, carried;
    } cases[] = {{D3DRS_CULLMODE, Dx9ShaderSetCullMode, 1, 2},
                 {D3DRS_CULLMODE, Dx9ShaderSetCullMode, 2, 1},
                 {D3DRS_ZENABLE, Dx9ShaderSetDepthEnable, 1, 0},
                 {D3DRS_ZENABLE, Dx9ShaderSetDepthEnable, 0, 1},
                 {D3DRS_ZWRITEENABLE, Dx9ShaderSetDepthWrite, 1, 0},
                 {D3DRS_ZWRITEENABLE, Dx9ShaderSetDepthWrite, 0, 1},
                 // The draw path's depth function: 5 (greater) or 3 (equal) by the draw's flags.
                 {D3DRS_ZFUNC, [](DxContext* context, uint32_t func) {
                      Dx9SetDepthStates(context, 0, 0, func == 5 ? 0x200 : 0x100, 0);
                  }, 5, 3},
                 {D3DRS_ZFUNC, [](DxContext* context, uint32_t func) {
                      Dx9SetDepthStates(context, 0, 0, func == 5 ? 0x200 : 0x100, 0);
                  }, 3, 5}};
    for (const auto& c : cases) {
        const auto held = [&] {
            uint32_t value = 0xDEAD;
            Context()->device->GetRenderState(c.state, &value);
            return value;
        };
        const auto carrying = Block({1u << c.state, 0, c.carried});
        c.set(Context(), c.single);
        Render(carrying);
        c.set(Context(), c.single);
        EXPECT_EQ(held(), c.single) << c.state << ": the setter after a block";
        Render(carrying);
        EXPECT_EQ(held(), c.carried) << c.state << ": the same block after the setter";
        Render(Block({0, 0}));
        c.set(Context(), c.single);
        EXPECT_EQ(held(), c.single) << c.state << ": the setter after the block's state was dropped";
    }
}

TEST_F(Dx9ShaderTest, ADroppedStateWithoutADefaultKeepsItsValueAndIsReportedOnce) {
    CLogCapture log;
    Render(Block({1u << 9, 0, 1}));  // shade mode has no default (nor any other test drops it)
    Mark("drop");
    Render(Block({0, 0}));
    Render(Block({1u << 9, 0, 1}));
    Render(Block({0, 0}));
    EXPECT_EQ(Count("SetRenderState(9,"), 1u);  // only the re-carry
    unsigned reports = 0;
    for (const std::string& line : log.Take())
        reports += line == "Error:index 9";
    EXPECT_EQ(reports, 1u);
}

TEST_F(Dx9ShaderTest, SamplerAndStageBlocksReturnToTheirTargetsDefaults) {
    const uint32_t sampler[] = {(1u << 1) | (1u << 6), 3, 2};
    Dx9ShaderSetSamplerStates(Context(), 4, 3, sampler);
    const uint32_t stage[] = {(1u << 1) | (1u << 11), 7, 0};
    Dx9ShaderSetStageStates(Context(), 3, 3, stage);
    Dx9ShaderSetStageStates(Context(), 0, 3, stage);
    Mark("drop");
    const uint32_t empty[] = {0};
    Dx9ShaderSetSamplerStates(Context(), 4, 1, empty);
    Dx9ShaderSetStageStates(Context(), 3, 1, empty);
    Dx9ShaderSetStageStates(Context(), 0, 1, empty);
    EXPECT_EQ(Count("SetSamplerState(4, 1, 1)"), 1u);
    EXPECT_EQ(Count("SetSamplerState(4, 6, 1)"), 1u);
    // Stage 3 goes back to disabled and to its own coordinate index; stage 0
    // to modulate, and its index 0 was never changed.
    EXPECT_EQ(Count("SetTextureStageState(3, 1, 1)"), 1u);
    EXPECT_EQ(Count("SetTextureStageState(3, 11, 3)"), 1u);
    EXPECT_EQ(Count("SetTextureStageState(0, 1, 4)"), 1u);
    EXPECT_EQ(Count("SetTextureStageState(0, 11,"), 0u);
}

TEST(Dx9ShaderConstants, LightCountsRoundWithinTheRegisterBudget) {
    struct Case {
        uint32_t point, spot, wantPoint, wantSpot;
    };
    const Case cases[] = {
        {3, 2, 4, 2}, {1, 1, 4, 1}, {8, 5, 8, 5}, {0, 0, 0, 0}, {1, 0, 4, 0}, {0, 1, 0, 4}, {5, 0, 8, 0},
        {2, 3, 2, 4},  // (4, 4) and (4, 3) are over 16; (2, 4) costs 16
    };
    for (const Case& c : cases) {
        uint32_t point = c.point, spot = c.spot;
        Dx9ShaderRoundLightCounts(&point, &spot);
        EXPECT_EQ(point, c.wantPoint) << c.point << ", " << c.spot;
        EXPECT_EQ(spot, c.wantSpot) << c.point << ", " << c.spot;
    }
}

TEST(Dx9ShaderConstants, BuiltInTokensMapToTheirIdsAndOthersStayTokens) {
    EXPECT_EQ(Dx9ShaderTokenToConstId(0x300DAF41), 23u);
    EXPECT_EQ(Dx9ShaderTokenToConstId(0xE648F6C0), 4u);
    EXPECT_EQ(Dx9ShaderTokenToConstId(0x56F9E3F4), 0u);
    EXPECT_EQ(Dx9ShaderTokenToConstId(0xC7BEEF0B), DX_CONST_BONES);
    // Ids 30, 32, 34 and 36 leave remainder 7: they stay tokens.
    for (uint32_t token : {0x3674487Eu, 0x3F4721AFu, 0x4819FAE0u, 0x50ECD411u})
        EXPECT_EQ(Dx9ShaderTokenToConstId(token), token);
    EXPECT_EQ(Dx9ShaderTokenToConstId(0x614698B9), 0x614698B9u);
    // Every id the table names maps back through its token.
    for (uint32_t id = 0; id < DX_CONST_COUNT; ++id) {
        const uint32_t token = Dx9ShaderConstIdToToken(id);
        if (token && id != 30 && id != 32 && id != 34 && id != 36) {
            EXPECT_EQ(Dx9ShaderTokenToConstId(token), id) << id;
        }
    }
    EXPECT_EQ(Dx9ShaderConstIdToToken(7), 0u);
    EXPECT_EQ(Dx9ShaderConstRegisterCount(5), 4u);
    EXPECT_EQ(Dx9ShaderConstRegisterCount(3), 3u);
    EXPECT_EQ(Dx9ShaderConstRegisterCount(27), 1u);
}

TEST_F(Dx9ShaderTest, GlobalConstantsComeByCommandAndLocalTokensWin) {
    const float a[4] = {1, 2, 3, 4};
    const float b[4] = {5, 6, 7, 8};
    DdiCmdShaderConstant cmd = {};
    cmd.header = {sizeof(cmd), DDI_CMD_SET_SHADER_CONSTANT};
    uint32_t before = 0;
    const Dx9ShaderConstant* records = nullptr;
    Dx9ShaderGetGlobalConstants(&before, &records);
    for (uint32_t token : {0x90u, 0x10u, 0x50u}) {
        cmd.token = token;
        std::memcpy(cmd.value, a, sizeof(a));
        DdiExecute(sizeof(cmd), &cmd);
    }
    cmd.token = 0x50;
    std::memcpy(cmd.value, b, sizeof(b));
    DdiExecute(sizeof(cmd), &cmd);
    uint32_t count = 0;
    Dx9ShaderGetGlobalConstants(&count, &records);
    ASSERT_EQ(count, before + 3);
    for (uint32_t i = 1; i < count; ++i)
        EXPECT_LT(records[i - 1].token, records[i].token);
    EXPECT_EQ(Dx9ShaderFindConstant(0x50, 0, nullptr, nullptr, count, records)[3], 8.0f);

    const uint32_t localTokens[2] = {0x20, 0x50};
    const float localValues[2][4] = {{9, 9, 9, 9}, {-1, -1, -1, -1}};
    EXPECT_EQ(Dx9ShaderFindConstant(0x50, 2, localTokens, localValues, count, records)[0], -1.0f);
    EXPECT_EQ(Dx9ShaderFindConstant(0x90, 2, localTokens, localValues, count, records)[0], 1.0f);
    const float* missing = Dx9ShaderFindConstant(0x51, 2, localTokens, localValues, count, records);
    EXPECT_EQ(missing[0] + missing[1] + missing[2] + missing[3], 0.0f);
}

// The search over the sorted records at every length from one to past the
// sizes its steps change at: each token is found, and tokens below the
// first, between two and above the last come back as the zero vector.
TEST(Dx9ShaderConstantSearch, FindsEveryTokenAndNoneBetweenAtEveryLength) {
    std::vector<Dx9ShaderConstant> records;
    for (uint32_t count = 1; count <= 70; ++count) {
        records.clear();
        for (uint32_t i = 0; i < count; ++i)
            records.push_back({0x1000u + 4u * i, {static_cast<float>(i + 1), 0, 0, 0}});
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_EQ(Dx9ShaderFindConstant(0x1000u + 4u * i, 0, nullptr, nullptr, count, records.data())[0],
                      static_cast<float>(i + 1))
                << "count " << count << ", record " << i;
            ASSERT_EQ(Dx9ShaderFindConstant(0x1001u + 4u * i, 0, nullptr, nullptr, count, records.data())[0], 0.0f)
                << "count " << count << ", after record " << i;
        }
        EXPECT_EQ(Dx9ShaderFindConstant(0x0FFFu, 0, nullptr, nullptr, count, records.data())[0], 0.0f);
        EXPECT_EQ(Dx9ShaderFindConstant(0xFFFFFFFFu, 0, nullptr, nullptr, count, records.data())[0], 0.0f);
    }
}

TEST_F(Dx9ShaderTest, TokenConstantsAreSentOnlyWhenTheShadowDiffers) {
    const float value[4] = {1, 2, 3, 4};
    Dx9ShaderUploadTokenConstant(Context(), 10, value);
    Dx9ShaderUploadTokenConstant(Context(), 10, value);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShaderConstantF), 1u);
    const float nan[4] = {std::nanf(""), 0, 0, 0};
    Dx9ShaderUploadTokenConstant(Context(), 11, nan);
    Dx9ShaderUploadTokenConstant(Context(), 11, nan);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShaderConstantF), 3u);
    // The shadow survives a reset and is uploaded again by the start-up.
    Dx9ShaderShutdown(Context());
    Dx9ShaderInit(Context());
    Mark("after");
    Dx9ShaderUploadTokenConstant(Context(), 10, value);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShaderConstantF), 0u);
}

TEST_F(Dx9ShaderTest, PassSetUpsBindTheBuiltInShadersAndResetTheBlockStates) {
    Render(Block({1u << 27, 0, 1}));
    Mark("depth only");
    Dx9ShaderBeginDepthOnly(Context());
    EXPECT_EQ(Count("SetRenderState(7, 1)"), 1u);
    EXPECT_EQ(Count("SetRenderState(14, 0)"), 1u);
    EXPECT_EQ(Count("SetRenderState(168, 0)"), 1u);
    EXPECT_EQ(Count("SetRenderState(22, 1)"), 1u);
    EXPECT_EQ(Count("SetRenderState(27, 0)"), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_SetPixelShader), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShader), 1u);
    Mark("again");
    Dx9ShaderBeginDepthOnly(Context());
    EXPECT_EQ(Log().find("SetRenderState", Log().rfind("-- again")), std::string::npos);

    Mark("lines");
    Dx9ShaderBeginLines(Context());
    EXPECT_EQ(Count("SetRenderState(137, 0)"), 1u);
    EXPECT_EQ(Count("SetRenderState(22,"), 0u);  // the cull mode stays

    Mark("overlay");
    Dx9ShaderBeginFixedFunction(Context());
    EXPECT_EQ(Count("SetRenderState(19, 5)"), 1u);
    EXPECT_EQ(Count("SetRenderState(20, 6)"), 1u);
    EXPECT_EQ(Count("SetTextureStageState(0, 3, 0)"), 1u);
    EXPECT_EQ(Count("SetPixelShader(null)"), 1u);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexShader), 0u);
}

TEST_F(Dx9ShaderTest, WithAnUnknownDepthFormatTheLinearDepthCopyBindsNoShader) {
    Dx9ShaderShutdown(Context());
    Context()->depthFormat = D3DFMT_D16;
    Dx9ShaderInit(Context());
    EXPECT_FALSE(Context()->builtinShaders[D3D9_BUILTIN_FULL_SCREEN_VS]);
    Dx9ShaderBeginDepthOnly(Context());
    Mark("copy");
    Dx9ShaderBeginDepthCopy(Context(), true);
    EXPECT_EQ(Count("SetPixelShader(null)"), 1u);
    EXPECT_EQ(Count("SetVertexShader(null)"), 1u);
    // Without linearisation the raw copy is bound.
    Mark("raw");
    Dx9ShaderBeginDepthCopy(Context(), false);
    EXPECT_EQ(Calls(D3D9_NULL_SetPixelShader), 1u);
    EXPECT_EQ(Count("SetPixelShader(null)"), 0u);
}

TEST_F(Dx9ShaderTest, GlobalTexturesBindToTheirSamplersAndSlotFourWinsSamplerFourteen) {
    CDxTexture* first = DdiTextureCreate(4, 4, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D, 0, 0, 1);
    CDxTexture* second = DdiTextureCreate(4, 4, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D, 0, 0, 1);
    Context()->globalTextures[0] = first;
    Context()->globalTextures[4] = second;
    Context()->globalTextures[6] = first;
    Mark("bind");
    Dx9ShaderBindGlobalTextures(Context());
    EXPECT_EQ(Context()->samplers[14], second);
    EXPECT_EQ(Context()->samplers[9], first);
    EXPECT_EQ(Context()->samplerCount, 15u);
    EXPECT_EQ(Count("SetSamplerState(14, 1, 3)"), 1u);  // slot 4 clamps
    EXPECT_EQ(Count("SetSamplerState(9, 7, 2)"), 1u);
    Context()->globalTextures[0] = Context()->globalTextures[4] = Context()->globalTextures[6] = nullptr;
    Dx9TexUnbindAll(Context());
    DdiTextureRelease(first);
    DdiTextureRelease(second);
}

}  // namespace
