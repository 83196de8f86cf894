// Texture files: any bytes served by the asset layer in chunks of a size
// the input picks, decoded while they stream into a CPU-side texture, and
// the same bytes through the cube and volume decoders.

#include <cstdint>
#include <vector>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Services/Asset/Asset.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

namespace {

const uint8_t* s_data = nullptr;
uint32_t s_size = 0;
uint32_t s_chunk = 1;

bool Info(const char16_t*, uint64_t* size, bool* present) {
    if (size)
        *size = s_size;
    if (present)
        *present = false;
    return true;
}

void Load(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
          CLoadHandle** handle, unsigned, FileDataCallback decode, void* param) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetGrTexture(), destination, offset, length, notify);
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    for (uint32_t at = 0; at < s_size;) {
        const uint32_t n = s_size - at < s_chunk ? s_size - at : s_chunk;
        const unsigned mode = (at == 0 ? FILE_DATA_FIRST : 0) | (at + n == s_size ? FILE_DATA_LAST : 0);
        if (decode(s_data + at, n, at, s_size, mode, param))
            break;
        at += n;
    }
    load->Complete();
    load->Release();
}

void Start() {
    static bool started = false;
    if (started)
        return;
    ImgStartup();
    GrIdStartup();
    AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
    GrTex2dInit();
    started = true;
}

}  // namespace

// Seeds: DDS and TTEX files of the image targets' samples, whole and in
// small chunks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgStartup();
        for (const ImgFuzzSample& sample : IMG_FUZZ_SAMPLES) {
            for (const bool ttex : {false, true}) {
                const FuzzBytes file = ImgFuzzFile(sample, ttex);
                if (file.empty())
                    continue;
                seeds.Add(FuzzJoin({0, 0}, file));
                seeds.Add(FuzzJoin({7, 1}, file));
            }
        }
        // The world's bad art: a DXT1 ground texture with its mip chain,
        // cut short after its header and a little of its first level, and
        // cut inside its first block.
        ImgBits bits = ImgMemAllocEx(GR_FORMAT_DXT1, {64, 64}, 5, MemCategoryGetGrTexture(), 1, true);
        TArray<uint8_t> dds;
        if (bits && ImgDdsWrite(bits, GR_FORMAT_DXT1, 64, 64, 5, &dds, TARGET_PLATFORM_WIN32, 0)) {
            const FuzzBytes whole(dds.begin(), dds.end());
            seeds.Add(FuzzJoin({0, 0}, FuzzBytes(whole.begin(), whole.begin() + 200)));
            seeds.Add(FuzzJoin({16, 0}, FuzzBytes(whole.begin(), whole.begin() + 129)));
        }
        ImgMemFree(bits);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Start();
    if (size < 2 || size > (1u << 20))
        return 0;
    s_chunk = data[0] ? data[0] : 0xFFFFFFFF;
    const uint32_t flags = GR_TEXTURE_BLIT_SOURCE | ((data[1] & 1) ? GR_TEXTURE_DISABLE_MIP_MAPPING : 0);
    s_data = data + 2;
    s_size = static_cast<uint32_t>(size - 2);
    GrTexture* texture = GrTex2dCreateFromFile(u"fuzz.dds", flags, MemCategoryGetGrTexture(), 1, 0);
    if (!GrTextureIsReady(texture))
        __builtin_trap();
    CIGrTexture2dData* texData = GrTex2dData(texture);
    if (ImgBits bits = texData->GetBits()) {
        // Every level the texture claims is there and readable.
        volatile uint8_t sum = 0;
        for (unsigned level = 0; level < texData->m_levels; ++level)
            sum = static_cast<uint8_t>(sum + bits[level][ImgCalcFormatLevelSize(texData->m_format,
                                                                               texData->m_dataDims, level) - 1]);
    }
    texture->Release();

    ImgBits* faces = nullptr;
    uint32_t format = 0;
    unsigned levels = 0;
    Coord2u dims{};
    if (GrImageDecodeCube(s_size, s_data, &faces, &format, &dims, &levels, -1))
        GrImageFree(faces);
    ImgDims3 volumeDims{};
    if (GrImageDecodeVolume(s_size, s_data, &faces, &format, &volumeDims, &levels, -1))
        GrImageFree(faces);
    return 0;
}
