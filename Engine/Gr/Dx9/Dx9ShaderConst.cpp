// Shader constants: the global constant table that game code sets by token,
// the tokens of the built-in constants, token look-up for a draw, the
// rounding of light counts and the upload of token constants.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"

namespace {

struct TokenId {
    uint32_t token;
    uint32_t id;
};

// The tokens that compiled shaders give the built-in constants, sorted.
constexpr TokenId TOKEN_IDS[] = {
    {0x300DAF41, 23}, {0x3025FDF8, 51}, {0x3036E864, 26}, {0x303EBB81, 5},  {0x303F9CBE, 47}, {0x308833EF, 52},
    {0x30A1D2B5, 48}, {0x30EA69E6, 53}, {0x310408AC, 49}, {0x311E2790, 55}, {0x314C9FDD, 54}, {0x315B8673, 45},
    {0x31663EA3, 50}, {0x31B97327, 43}, {0x31DBD758, 25}, {0x33506B39, 6},  {0x357970D9, 44}, {0x35B8AF24, 59},
    {0x3674487D, 29}, {0x3674487E, 30}, {0x37BEE87D, 1},  {0x39F100C1, 56}, {0x3E8B8855, 60}, {0x3F4721AE, 31},
    {0x3F4721AF, 32}, {0x42C3D9F2, 57}, {0x42E868B3, 58}, {0x4819FADF, 33}, {0x4819FAE0, 34}, {0x4DB5681E, 42},
    {0x4E958DEE, 3},  {0x4F57E8DC, 41}, {0x50ECD410, 35}, {0x50ECD411, 36}, {0x56F9E3F4, 0},  {0x664C9D99, 46},
    {0x77F453D1, 27}, {0x85CCA0F8, 2},  {0x8937D03C, 28}, {0x894BCB5B, 38}, {0x9B7F2034, 24}, {0xBEE568EF, 37},
    {0xC10CDFBE, 39}, {0xC7BEEF0B, 61}, {0xCB3AEB44, 40}, {0xE648F6C0, 4},
};
constexpr unsigned TOKEN_ID_COUNT = sizeof(TOKEN_IDS) / sizeof(TOKEN_IDS[0]);
static_assert(TOKEN_ID_COUNT == 46);
constexpr bool TokensSorted() {
    for (unsigned i = 1; i < TOKEN_ID_COUNT; ++i) {
        if (TOKEN_IDS[i - 1].token >= TOKEN_IDS[i].token)
            return false;
    }
    return true;
}
static_assert(TokensSorted());

constexpr uint32_t SEEDED_TOKEN = 0x614698B9;
constexpr float ZERO_VECTOR[4] = {};

// Render thread only: written by command 25 in command order.
TArray<Dx9ShaderConstant>* s_globals = nullptr;

// The first index whose token is not below token.
unsigned LowerBound(const uint32_t* tokens, unsigned count, uint32_t token) {
    return static_cast<unsigned>(std::lower_bound(tokens, tokens + count, token) - tokens);
}

// The last record whose token is not above token (or the first record):
// a search without branches on the comparisons, which a table of tokens
// hashed from names makes unpredictable. While the range is long it is cut
// in four a step: the three pivots load together and the base moves past
// those not above token, which halves the steps that wait on each other.
// The range keeps the last quarter's length, at least that of the others,
// so it still holds the answer wherever the base lands.
const Dx9ShaderConstant* GlobalFloor(const Dx9ShaderConstant* records, unsigned count, uint32_t token) {
    const Dx9ShaderConstant* base = records;
    while (count >= 4) {
        const unsigned quarter = count / 4;
        const Dx9ShaderConstant* first = base + quarter;
        const Dx9ShaderConstant* second = first + quarter;
        const Dx9ShaderConstant* third = second + quarter;
        const bool pastFirst = first->token <= token;
        const bool pastSecond = second->token <= token;
        const bool pastThird = third->token <= token;
        base = pastFirst ? first : base;
        base = pastSecond ? second : base;
        base = pastThird ? third : base;
        count -= 3 * quarter;
    }
    while (count > 1) {
        const unsigned half = count / 2;
        base = base[half].token <= token ? base + half : base;
        count -= half;
    }
    return base;
}

unsigned GlobalLowerBound(const Dx9ShaderConstant* records, unsigned count, uint32_t token) {
    const auto below = [](const Dx9ShaderConstant& record, uint32_t value) { return record.token < value; };
    return static_cast<unsigned>(std::lower_bound(records, records + count, token, below) - records);
}

uint32_t CmdSetShaderConstant(DxContext*, const void* record, uint32_t) {
    const DdiCmdShaderConstant& cmd = *static_cast<const DdiCmdShaderConstant*>(record);
    Dx9ShaderSetGlobalConstant(cmd.token, cmd.value);
    return DDI_RESULT_OK;
}

void Dx9ShaderTeardown() {
    Dx9ShaderUnregisterHooks();
    Dx9ShaderSetRegisterCommands(false);
    DdiSetCommandHandler(DDI_CMD_SET_SHADER_CONSTANT, nullptr);
    MemDelete(s_globals);
    s_globals = nullptr;
}

}  // namespace

void Dx9ShaderSetGlobalConstant(uint32_t token, const float value[4]) {
    ASSERTMSG(s_globals, "s_globals");
    const unsigned at = GlobalLowerBound(s_globals->Data(), s_globals->Count(), token);
    if (at == s_globals->Count() || (*s_globals)[at].token != token)
        s_globals->InsertAt(at).token = token;
    std::memcpy((*s_globals)[at].value, value, sizeof(float) * 4);
}

void Dx9ShaderGetGlobalConstants(uint32_t* count, const Dx9ShaderConstant** first) {
    DdiAssertRenderThread();
    ASSERTMSG(s_globals, "s_globals");
    *count = s_globals->Count();
    *first = s_globals->Data();
}

void Dx9ShaderSeedGlobalConstants() {
    const unsigned at = GlobalLowerBound(s_globals->Data(), s_globals->Count(), SEEDED_TOKEN);
    if (at < s_globals->Count() && (*s_globals)[at].token == SEEDED_TOKEN)
        return;
    const float value[4] = {0.5f, 0.0f, 1.0f, 0.0f};
    Dx9ShaderSetGlobalConstant(SEEDED_TOKEN, value);
}

const float* Dx9ShaderFindConstant(uint32_t token, uint32_t localCount, const uint32_t* localTokens,
                                   const float (*localValues)[4], uint32_t globalCount,
                                   const Dx9ShaderConstant* globalRecords) {
    if (localCount) {
        const unsigned local = LowerBound(localTokens, localCount, token);
        if (local < localCount && localTokens[local] == token)
            return localValues[local];
    }
    if (globalCount) {
        const Dx9ShaderConstant* found = GlobalFloor(globalRecords, globalCount, token);
        if (found->token == token)
            return found->value;
    }
    return ZERO_VECTOR;
}

uint32_t Dx9ShaderTokenToConstId(uint32_t token) {
    // Every token of the table leaves remainder 6 or 17, which turns most
    // tokens away before the search.
    const uint32_t remainder = (token - 0x30000000u) % 23u;
    if (remainder != 6 && remainder != 17)
        return token;
    unsigned low = 0;
    unsigned count = TOKEN_ID_COUNT;
    while (count) {
        const unsigned half = count / 2;
        if (TOKEN_IDS[low + half].token < token) {
            low += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return low < TOKEN_ID_COUNT && TOKEN_IDS[low].token == token ? TOKEN_IDS[low].id : token;
}

uint32_t Dx9ShaderConstIdToToken(uint32_t id) {
    for (const TokenId& entry : TOKEN_IDS) {
        if (entry.id == id)
            return entry.token;
    }
    return 0;
}

uint32_t Dx9ShaderConstRegisterCount(uint32_t id) {
    switch (id) {
    case 0:
    case 2:
    case 5:
    case 6: return 4;
    case 1:
    case 3:
    case 4: return 3;
    default: return 1;
    }
}

void Dx9ShaderRoundLightCounts(uint32_t* pointCount, uint32_t* spotCount) {
    const uint32_t p = *pointCount;
    const uint32_t s = *spotCount;
    const uint32_t roundedP = ((p + 3) & ~3u) < 31 ? ((p + 3) & ~3u) : 31;
    const uint32_t roundedS = ((s + 3) & ~3u) < 7 ? ((s + 3) & ~3u) : 7;
    if (2 * roundedP + 3 * roundedS <= 16) {
        *pointCount = roundedP;
        *spotCount = roundedS;
    } else if (2 * roundedP + 3 * s <= 16) {
        *pointCount = roundedP;
    } else if (3 * roundedS + 2 * p <= 16) {
        *spotCount = roundedS;
    }
}

void Dx9ShaderUploadTokenConstant(DxContext* context, uint32_t reg, const float value[4]) {
    ASSERT(reg < SHADER_MAX_VS_CONST);
    if (reg < SHADER_VS_SHADOW_REGS) {
        float* shadow = context->vsShadow[reg];
        // Compared as values: a NaN never equals, so it is always sent.
        if (shadow[0] == value[0] && shadow[1] == value[1] && shadow[2] == value[2] && shadow[3] == value[3])
            return;
        std::memcpy(shadow, value, sizeof(float) * 4);
    }
    // The frame commands keep a copy of c0-c3 of their own.
    if (reg < 4)
        context->vsConstSet = false;
    context->device->SetVertexShaderConstantF(reg, value, 1);
}

void Dx9ShaderStartup() {
    // Once a process, as the other graphics modules start: a second start
    // would drop the first one's constants and register its end twice.
    if (s_globals)
        return;
    s_globals = MemNew<TArray<Dx9ShaderConstant>>(MemCategoryGetGr());
    DdiSetCommandHandler(DDI_CMD_SET_SHADER_CONSTANT, &CmdSetShaderConstant);
    Dx9ShaderSetRegisterCommands(true);
    Dx9ShaderRegisterHooks();
    StartupRegisterExit(&Dx9ShaderTeardown);
}
