// Feeds arbitrary bytes to animation streaming as the content of a streamed
// full-detail animation file: the read completes with them, the update
// checks them as a model file, opens the pack file, brings the ANIM chunk to
// its version and loads its kit blob into the parent animation. Whatever the
// bytes, nothing may crash, assert or read out of bounds; a file that does
// not bind leaves the record failed and the parent untouched.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelAnimLod.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Asset/Asset.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

const uint8_t* s_lodFuzzData = nullptr;
uint32_t s_lodFuzzSize = 0;
CModelFile* s_lodFuzzOwner = nullptr;
volatile float s_lodFuzzSink;

bool LodFuzzInfo(const char16_t*, uint64_t* size, bool* present) {
    if (size)
        *size = s_lodFuzzSize;
    if (present)
        *present = true;
    return true;
}

void LodFuzzLoad(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                 CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load =
        MemNew<CLoadHandleFailable>(MemCategoryGetModelGranny(), destination, offset, length, notify);
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    if (load->Begin()) {
        std::memcpy(destination, s_lodFuzzData, length < s_lodFuzzSize ? length : s_lodFuzzSize);
        load->Complete();
    }
    load->Release();
}

FuzzBytes LodFuzzStreamed(unsigned bitness, float duration) {
    CModelFileBuilder builder(bitness);
    KitAnimation animation = {};
    animation.name = "full";
    animation.duration = duration;
    animation.timeStep = 1.0f / 30.0f;
    auto* chunk = builder.New<ModelFileAnimationV25>();
    builder.Blob(animation, &chunk->anim);
    ModelFileContent content;
    content.Set(MODEL_CHUNK_ANIM, chunk);
    TArray<uint8_t> bytes;
    ModelFileWrite(content, bitness, &bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64})
            seeds.Add(LodFuzzStreamed(bitness, 1.5f));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    TestPlatformStartup();
    PlatformInit();
    AssetSetBackend(&LodFuzzInfo, &LodFuzzLoad, nullptr, nullptr, nullptr);
    // The model file whose animation asks for the stream.
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuild(&builder, &content);
    static TArray<uint8_t> owner;
    ModelFileWrite(content, PACK_BITNESS_32, &owner);
    ModelFileManagerCreate();
    s_lodFuzzOwner = ModelFileManagerGet()->GetModelFile(u"owner.tmdl2", owner.Data(), owner.Count(), 0, 0, 0,
                                                         ModelMemCategoriesDefault(), 1);
    s_lodFuzzOwner->AddRef();
    s_lodFuzzOwner->Advance(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    s_lodFuzzData = data;
    s_lodFuzzSize = static_cast<uint32_t>(size);
    ModelAnimationDataV33 parent = {};
    AnimLod* lod = AnimLodRequest(u"fuzz.tanim", s_lodFuzzOwner, &parent, true);
    AnimLodUpdate(0.0f);
    if (AnimLodGetState(lod) == ANIM_LOD_READY) {
        const auto* animation = reinterpret_cast<const KitAnimation*>(parent.data.animation);
        s_lodFuzzSink = animation->duration + static_cast<float>(animation->trackGroupCount);
    } else if (parent.data.animation || parent.data.animationCount) {
        __builtin_trap();  // a file that did not bind touched the parent
    }
    AnimLodRelease(lod);
    AnimLodShutdown();  // the cached record goes, and with it the binding
    if (parent.data.animation)
        __builtin_trap();
    return 0;
}
