// Texture files: a 256 x 256 ARGB 8888 file with its whole chain loaded as a
// texture (asset layer in 64 KB chunks, decoded as they arrive, the texture
// made and released), against the image library decoding the same bytes
// into memory it allocates (the floor of any texture file load).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/Asset/Asset.h"

namespace {

constexpr uint32_t SIDE = 256;
// The file holds 349,524 bytes of texels (256 x 256 x 4 for the top level, then a quarter as much
// for each one down to 1 x 1) and a header, so Load hands it over in six calls, the last one
// short.
constexpr uint32_t CHUNK = 65536;

// Filled once by Up and only read afterwards. Load passes pointers straight into it, so it must
// not be resized while a load runs.
std::vector<uint8_t> s_file;

// Ignores the name and reports s_file for any path. Either output may be null.
bool Info(const char16_t*, uint64_t* size, bool* present) {
    if (size)
        *size = s_file.size();
    if (present)
        *present = false;
    return true;
}

// Runs the whole load before it returns, which lets BM_TexFileLoad_Vl test for readiness without
// waiting. The offset and length go into the load handle alone; the loop feeds the whole file
// regardless.
void Load(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
          CLoadHandle** handle, unsigned, FileDataCallback decode, void* param) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetGrTexture(), destination, offset, length, notify);
    // This function's own reference keeps the handle alive through Complete, whatever the caller
    // does with its own.
    load->AddRef();
    if (handle) {
        // A second reference that belongs to the caller, who gets the pointer through handle.
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    const uint32_t total = static_cast<uint32_t>(s_file.size());
    for (uint32_t at = 0; at < total;) {
        const uint32_t n = total - at < CHUNK ? total - at : CHUNK;
        // A file of one chunk or less would carry both flags in a single call.
        const unsigned mode = (at == 0 ? FILE_DATA_FIRST : 0) | (at + n == total ? FILE_DATA_LAST : 0);
        // A nonzero result from the decoder ends the feeding early, but the handle is still
        // completed and released below.
        if (decode(s_file.data() + at, n, at, total, mode, param))
            break;
        at += n;
    }
    load->Complete();
    load->Release();
}

// Both benchmarks call this ahead of their timed loops. The libraries start before the image calls
// that build the file, and the backend is in place before any texture is created.
void Up() {
    static bool up = false;
    if (up)
        return;
    up = true;
    ExeThreadStartup();
    ExePlatformStartup();
    ImgStartup();
    GrIdStartup();
    AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
    GrTex2dInit();
    ImgBits bits = ImgMemAlloc(GR_FORMAT_ARGB_8888, {SIDE, SIDE}, 0, MemCategoryGetGrImg());
    for (unsigned level = 0; level < ImgMemCountLevels(bits); ++level) {
        const uint64_t bytes = ImgCalcFormatLevelSize(GR_FORMAT_ARGB_8888, {SIDE, SIDE}, level);
        // The product is cut to its low byte, so level 0 starts 0, 131, 6, 137. As 131 is odd, 256
        // bytes in a row take 256 different values, and adding the level shifts the pattern
        // between levels.
        for (uint64_t i = 0; i < bytes; ++i)
            bits[level][i] = static_cast<uint8_t>(i * 131 + level);
    }
    TArray<uint8_t> out;
    if (!ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, SIDE, SIDE, ImgMemCountLevels(bits), &out, TARGET_PLATFORM_WIN32, 0))
        std::abort();
    s_file.assign(out.begin(), out.end());
    ImgMemFree(bits);
}

void BM_TexFileLoad_Vl(benchmark::State& state) {
    Up();
    for (auto _ : state) {
        GrTexture* texture = GrTex2dCreateFromFile(u"bench.dds", GR_TEXTURE_BLIT_SOURCE, MemCategoryGetGrTexture(), 1,
                                                   0);
        if (!GrTextureIsReady(texture) || GrTex2dHasFailed(texture))
            state.SkipWithError("texture not loaded");
        benchmark::DoNotOptimize(GrTex2dData(texture)->GetBits());
        // Released inside the loop, so the time includes taking the texture down.
        texture->Release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s_file.size()));
}
BENCHMARK(BM_TexFileLoad_Vl)->Name("BM_TexFileLoad/Vl");

void BM_TexFileLoad_Peer(benchmark::State& state) {
    Up();
    for (auto _ : state) {
        ImgDecoder d;
        ImgDecodeInit(&d);
        d.in = s_file.data();
        // The whole file is offered at once, with no chunks to resume between.
        d.inAvail = static_cast<uint32_t>(s_file.size());
        d.fileSize = d.inAvail;
        d.platform = TARGET_PLATFORM_WIN32;
        ImgBits bits = nullptr;
        for (uint32_t r = ImgDecode(&d); r != IMG_DECODE_DONE; r = ImgDecode(&d)) {
            if (r == IMG_DECODE_HEADER) {
                // The format and size are known once the header is read, and the decoder needs its
                // destination before the next call.
                bits = ImgMemAlloc(d.format, {d.width, d.height}, 0, MemCategoryGetGrImg());
                d.bits = bits;
            } else if (r != IMG_DECODE_PROGRESS) {
                state.SkipWithError("decode failed");
                break;
            }
        }
        ImgDecodeFree(&d);
        benchmark::DoNotOptimize(bits);
        ImgMemFree(bits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s_file.size()));
}
BENCHMARK(BM_TexFileLoad_Peer)->Name("BM_TexFileLoad/Peer");

}  // namespace
