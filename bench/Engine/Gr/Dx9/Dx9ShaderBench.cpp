// Shader state on the null device against what the draw path would do
// without it:
// - render-state blocks through the caches, against every state of every
//   block sent to the device;
// - token constants uploaded only when they change, against uploading every
//   one each draw;
// - global constants found by binary search in the sorted token table,
//   against std::unordered_map;
// - generated vertex shaders found in the cache by key, against generating
//   the key's tokens each time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <unordered_map>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "tests/Engine/Gr/GrNullSmallDevice.h"

namespace {

// A null device of its own and a context around it: the shader state needs
// nothing else of the device front end.
DxContext* Context() {
    static DxContext* context = [] {
        static DxContext made{};
        made.device = GrNullSmallDevice();
        if (!made.device)
            std::abort();
        return &made;
    }();
    return context;
}

// A frame's render-state blocks: eight materials drawn in runs, most states
// shared between neighbours (blending, alpha test, stencil and fog).
std::vector<std::vector<uint32_t>> FrameBlocks() {
    std::vector<std::vector<uint32_t>> blocks;
    for (uint32_t m = 0; m < 8; ++m) {
        const bool blended = m & 1, tested = m & 2, stencil = m & 4;
        std::vector<uint32_t> block = {0, 0};
        auto add = [&](uint32_t state, uint32_t value) {
            block[state / 32] |= 1u << (state % 32);
            block.push_back(value);
        };
        // Values in ascending state order.
        add(7, 1);
        add(8, 3);
        add(14, blended ? 0 : 1);
        add(15, tested ? 1 : 0);
        add(19, blended ? 5 : 2);
        add(20, blended ? 6 : 1);
        add(22, 3);
        add(24, tested ? 128 : 0);
        add(25, tested ? 7 : 8);
        add(27, blended ? 1 : 0);
        add(34, 0x808080);
        add(52, stencil ? 1 : 0);
        add(55, stencil ? 3 : 1);
        add(56, stencil ? 3 : 8);
        add(57, stencil ? m : 0);
        for (int run = 0; run < 4; ++run)
            blocks.push_back(block);
    }
    return blocks;
}

void BM_StateBlocks_Vl(benchmark::State& state) {
    DxContext* context = Context();
    const auto blocks = FrameBlocks();
    for (auto _ : state) {
        for (const auto& block : blocks)
            Dx9ShaderSetRenderStates(context, static_cast<uint32_t>(block.size()), block.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(BM_StateBlocks_Vl)->Name("BM_StateBlocks/Vl");

void BM_StateBlocks_Peer(benchmark::State& state) {
    DxContext* context = Context();
    const auto blocks = FrameBlocks();
    for (auto _ : state) {
        for (const auto& block : blocks) {
            uint32_t word = 2;
            for (uint32_t w = 0; w < 2; ++w) {
                for (uint32_t bits = block[w]; bits; bits &= bits - 1)
                    context->device->SetRenderState(
                        static_cast<D3DRENDERSTATETYPE>(w * 32 + static_cast<uint32_t>(__builtin_ctz(bits))),
                        block[word++]);
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks.size()));
}
BENCHMARK(BM_StateBlocks_Peer)->Name("BM_StateBlocks/Peer");

// ---- Token constants ------------------------------------------------------------------------

// Twelve token constants per draw; one in four changes between draws.
constexpr uint32_t TOKEN_CONSTANTS = 12;
constexpr uint32_t DRAWS = 64;

// The draws of both sides: upload(context, register, value) for every constant.
template <typename Upload>
void ConstUploadDraws(benchmark::State& state, Upload&& upload) {
    DxContext* context = Context();
    float values[TOKEN_CONSTANTS][4] = {};
    uint32_t draw = 0;
    for (auto _ : state) {
        for (uint32_t d = 0; d < DRAWS; ++d, ++draw) {
            values[draw % 4][0] = static_cast<float>(draw);
            for (uint32_t c = 0; c < TOKEN_CONSTANTS; ++c)
                upload(context, 20 + c, values[c]);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * DRAWS * TOKEN_CONSTANTS);
}

void BM_ConstUpload_Vl(benchmark::State& state) {
    ConstUploadDraws(state, [](DxContext* context, uint32_t reg, const float* value) {
        Dx9ShaderUploadTokenConstant(context, reg, value);
    });
}
BENCHMARK(BM_ConstUpload_Vl)->Name("BM_ConstUpload/Vl");

void BM_ConstUpload_Peer(benchmark::State& state) {
    ConstUploadDraws(state, [](DxContext* context, uint32_t reg, const float* value) {
        context->device->SetVertexShaderConstantF(reg, value, 1);
    });
}
BENCHMARK(BM_ConstUpload_Peer)->Name("BM_ConstUpload/Peer");

// ---- Token look-up --------------------------------------------------------------------------

constexpr uint32_t GLOBAL_TOKENS = 256;
constexpr uint32_t LOOKUPS = 1024;

std::vector<uint32_t> Tokens() {
    std::mt19937 random(7);
    std::vector<uint32_t> tokens(GLOBAL_TOKENS);
    for (uint32_t& token : tokens)
        token = random();
    return tokens;
}

std::vector<uint32_t> Queries(const std::vector<uint32_t>& tokens) {
    std::mt19937 random(9);
    std::vector<uint32_t> queries(LOOKUPS);
    for (uint32_t& query : queries)
        query = tokens[random() % tokens.size()];
    return queries;
}

void BM_TokenLookup_Vl(benchmark::State& state) {
    auto tokens = Tokens();
    std::sort(tokens.begin(), tokens.end());
    std::vector<Dx9ShaderConstant> table;
    for (uint32_t token : tokens)
        table.push_back({token, {1, 2, 3, 4}});
    const uint32_t count = static_cast<uint32_t>(table.size());
    const Dx9ShaderConstant* records = table.data();
    const auto queries = Queries(tokens);
    float sum = 0;
    for (auto _ : state) {
        for (uint32_t query : queries)
            sum += Dx9ShaderFindConstant(query, 0, nullptr, nullptr, count, records)[0];
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOKUPS);
}
BENCHMARK(BM_TokenLookup_Vl)->Name("BM_TokenLookup/Vl");

void BM_TokenLookup_Peer(benchmark::State& state) {
    const auto tokens = Tokens();
    std::unordered_map<uint32_t, std::array<float, 4>> map;
    for (uint32_t token : tokens)
        map[token] = {1, 2, 3, 4};
    const auto queries = Queries(tokens);
    float sum = 0;
    for (auto _ : state) {
        for (uint32_t query : queries) {
            const auto found = map.find(query);
            sum += found != map.end() ? found->second[0] : 0.0f;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOKUPS);
}
BENCHMARK(BM_TokenLookup_Peer)->Name("BM_TokenLookup/Peer");

// What a sorted table forces: the same records searched by std::lower_bound.
// Against this floor the lookup's own cost shows apart from the search the
// shader's constant table is built for.
void BM_TokenLookupFloor_Peer(benchmark::State& state) {
    auto tokens = Tokens();
    std::sort(tokens.begin(), tokens.end());
    std::vector<Dx9ShaderConstant> table;
    for (uint32_t token : tokens)
        table.push_back({token, {1, 2, 3, 4}});
    const auto queries = Queries(tokens);
    const auto before = [](const Dx9ShaderConstant& record, uint32_t token) { return record.token < token; };
    float sum = 0;
    for (auto _ : state) {
        for (uint32_t query : queries) {
            const auto found = std::lower_bound(table.begin(), table.end(), query, before);
            sum += found != table.end() && found->token == query ? found->value[0] : 0.0f;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOKUPS);
}
BENCHMARK(BM_TokenLookup_Vl)->Name("BM_TokenLookupFloor/Vl");
BENCHMARK(BM_TokenLookupFloor_Peer)->Name("BM_TokenLookupFloor/Peer");

// ---- Generated vertex shaders -------------------------------------------------------------

struct Key {
    uint32_t params, format;
    std::vector<uint32_t> texGen;
};

const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {0, 0x2, {}},
        {0, 0x6 | 0x80000 | 0x10, {0x6B}},
        {2u << 3 | 1u << 15, 0x12 | 0x100, {0, 0x1B, 0x1A}},
        {VS_GEN_GROUND_COVER | 2, 0x152, {0}},
        {VS_GEN_BILLBOARD, 0x212, {0, 0x6B}},
        {1u << 3 | 1u << 8, 0x12, {0x15, 0x14, 0x13}},
    };
    return keys;
}

void BM_VsKeys_Vl(benchmark::State& state) {
    DxContext* context = Context();
    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    const TArray<uint32_t>* map = nullptr;
    for (auto _ : state) {
        for (const Key& key : Keys())
            benchmark::DoNotOptimize(Dx9VertexShaderCacheFind(cache, context->device, &map, key.params, key.format,
                                                              static_cast<uint32_t>(key.texGen.size()),
                                                              key.texGen.data(), 20, 0, 0x300));
    }
    Dx9VertexShaderCacheDestroy(cache);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Keys().size()));
}
BENCHMARK(BM_VsKeys_Vl)->Name("BM_VsKeys/Vl");

void BM_VsKeys_Peer(benchmark::State& state) {
    TArray<uint32_t> words, map;
    for (auto _ : state) {
        for (const Key& key : Keys()) {
            Dx9VsGenerate(&words, &map, key.params, key.format, static_cast<uint32_t>(key.texGen.size()),
                          key.texGen.data(), 20, 0, 0x300);
            benchmark::DoNotOptimize(words.Data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Keys().size()));
}
BENCHMARK(BM_VsKeys_Peer)->Name("BM_VsKeys/Peer");

}  // namespace
