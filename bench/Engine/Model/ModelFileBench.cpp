// Model file loading and bone lookup.
//
// ModelFileLoad: what the loader does with a file's bytes before the
// manager's stages take over (open the pack file, bring the chunks to their
// versions, fetch them, validate them in one pass, widen every kit blob)
// against a memcpy of the same bytes, the floor of any load that touches
// them once. The file is the sample box with 32 animations, in the 32-bit
// layout that the writer produces.
//
// BoneLookup: the pack data's sorted bone lookup (binary search on 64-bit
// tokens) against std::unordered_map of the same tokens, for a skeleton of
// 160 bones, looking up every bone in a shuffled order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Token/Token.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t BENCH_ANIMATIONS = 32;
constexpr uint32_t BENCH_BONES = 160;

std::vector<uint8_t> BenchImage() {
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuild(&builder, &content);
    auto* bank = static_cast<const ModelFileAnimationV25*>(content.Get(MODEL_CHUNK_ANIM))->bank;
    ModelAnimationDataV33** animations = builder.New<ModelAnimationDataV33*>(BENCH_ANIMATIONS);
    for (uint32_t i = 0; i < BENCH_ANIMATIONS; ++i)
        animations[i] = bank->animations[i % 2];
    bank->animations = animations;
    bank->animationsCount = BENCH_ANIMATIONS;
    // A skeleton of many bones, each a child of the one before.
    auto* skeleton = static_cast<const ModelFileSkeletonV1*>(content.Get(MODEL_CHUNK_SKEL))->skeletonData->grannyModel->Skeleton;
    ModelBoneData* bones = builder.New<ModelBoneData>(BENCH_BONES);
    for (uint32_t i = 0; i < BENCH_BONES; ++i) {
        bones[i] = skeleton->Bones[0];
        char name[32];
        std::snprintf(name, sizeof name, "Rig:bone%c%c%c", 'a' + i % 26, 'a' + (i / 26) % 26, 'a' + i / 676);
        bones[i].Name = builder.Text(name);
        bones[i].ParentIndex = i ? i - 1 : 0xFFFFFFFF;
    }
    skeleton->Bones = bones;
    skeleton->BonesCount = BENCH_BONES;
    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

const std::vector<uint8_t>& Image() {
    static const std::vector<uint8_t> image = BenchImage();
    return image;
}

template <class T>
T* Lock(IPackFile* pack, uint32_t code, unsigned version) {
    uint32_t size;
    return static_cast<T*>(pack->LockChunk(code, version, &size));
}

void LoadVl(benchmark::State& state) {
    BenchPlatformStartup();
    const std::vector<uint8_t>& image = Image();
    for (auto _ : state) {
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
        ModelFileApplyChunkFilters(pack);
        ModelFileChunks chunks;
        chunks.modl = Lock<ModelFileDataV65>(pack, MODEL_CHUNK_MODL, MODEL_VERSION_MODL);
        chunks.anim = Lock<ModelFileAnimationV25>(pack, MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM);
        chunks.coll = Lock<ModelFileCollisionV10>(pack, MODEL_CHUNK_COLL, MODEL_VERSION_COLL);
        chunks.prps = Lock<ModelFileProperties>(pack, MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS);
        chunks.skel = Lock<ModelFileSkeletonV1>(pack, MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL);
        chunks.tool = Lock<ModelFileToolV16>(pack, MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL);
        chunks.geom = Lock<ModelFileGeometryV1>(pack, MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM);
        chunks.expa = Lock<ModelFileExpansionV3>(pack, MODEL_CHUNK_EXPA, MODEL_VERSION_EXPA);
        const bool ok = ModelFileValidate(&chunks, 4);
        ModelFileAnimationBankV25* bank = chunks.anim->bank;
        for (uint32_t i = 0; i < bank->animationsCount; ++i) {
            void* owned = nullptr;
            benchmark::DoNotOptimize(KitAnimationLoad(&bank->animations[i]->data, 4, &owned));
            MEM_FREE(owned);
        }
        benchmark::DoNotOptimize(ok);
        pack->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

void LoadPeer(benchmark::State& state) {
    const std::vector<uint8_t>& image = Image();
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}

struct Lookup {
    CModelFilePackData* pack = nullptr;
    std::vector<uint64_t> queries;
    std::unordered_map<uint64_t, int> map;
};

Lookup& Bones() {
    static Lookup lookup = [] {
        BenchPlatformStartup();
        Lookup made;
        BenchStartOnce<ModelStartup>();  // the model module, with its file manager
        const std::vector<uint8_t>& image = Image();
        CModelFile* file = ModelFileManagerGet()->GetModelFile(u"bench.tmdl2", image.data(),
                                                               static_cast<uint32_t>(image.size()), 0, 0, 0,
                                                               ModelMemCategoriesDefault(), 1);
        file->AddRef();
        made.pack = file->GetPackData();
        const ModelGrannySkeletonV1* skeleton = made.pack->GetSkeletonData()->grannyModel->Skeleton;
        for (uint32_t i = 0; i < skeleton->BonesCount; ++i) {
            const uint64_t token = ModelBoneToken(skeleton->Bones[i].Name);
            made.queries.push_back(token);
            made.map.emplace(token, static_cast<int>(i));
        }
        std::shuffle(made.queries.begin(), made.queries.end(), std::mt19937(7));
        return made;
    }();
    return lookup;
}

void BoneVl(benchmark::State& state) {
    Lookup& lookup = Bones();
    for (auto _ : state)
        for (uint64_t token : lookup.queries)
            benchmark::DoNotOptimize(lookup.pack->FindBoneIndex(token));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lookup.queries.size()));
}

void BonePeer(benchmark::State& state) {
    Lookup& lookup = Bones();
    for (auto _ : state)
        for (uint64_t token : lookup.queries) {
            const auto found = lookup.map.find(token);
            benchmark::DoNotOptimize(found == lookup.map.end() ? -1 : found->second);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lookup.queries.size()));
}

}  // namespace

BENCHMARK(LoadVl)->Name("ModelFileLoad/Vl");
BENCHMARK(LoadPeer)->Name("ModelFileLoad/Peer");
BENCHMARK(BoneVl)->Name("BoneLookup/Vl");
BENCHMARK(BonePeer)->Name("BoneLookup/Peer");
