// Vertex-shader precache images: whatever the bytes, loading logs and skips
// what it cannot use (or refuses the image whole), creates the shaders of
// the keys it can (through the generator and the null device's validation),
// reads the program binaries it holds, and leaves a cache whose stamped
// image, with those binaries, loads again on the same device with the same
// binaries.

#include <cstddef>
#include <cstdint>

#include <cstring>

#include "Core/Basics/Str.h"
#include "Engine/Gr/D3d9/D3d9Programs.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Services/Packfile/Packfile.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Gr/GrNullSmallDevice.h"

namespace {

IDirect3DDevice9* Device() { return GrNullSmallDevice(); }

// The stamp of the device the inputs are loaded for.
const Dx9ShaderCacheStamp& Stamp() {
    static const uint32_t words[] = {0x1002, 0x6719, 8, 17, 0x300};
    static const Dx9ShaderCacheStamp stamp = Dx9ShaderCacheMakeStamp(words, 5, 20);
    return stamp;
}

}  // namespace

// Seeds: images the cache writes for a few keys, and one of the first version.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
        const TArray<uint32_t>* map = nullptr;
        const uint32_t texGen[2] = {0x6B, 0x1B};
        Dx9VertexShaderCacheFind(cache, Device(), &map, 0, 0x2, 0, nullptr, 20, 0, 0x200);
        Dx9VertexShaderCacheFind(cache, Device(), &map, 2u << 3 | 1u << 15, 0x12, 2, texGen, 20, 0, 0x300);
        Dx9VertexShaderCacheFind(cache, Device(), &map, VS_GEN_GROUND_COVER | 2, 0x152, 1, texGen, 20, 0, 0x300);
        TArray<uint8_t> image;
        Dx9VertexShaderCacheSave(cache, &image);
        seeds.Add(FuzzBytes(image.begin(), image.end()));
        TArray<uint8_t> stamped;
        Dx9VertexShaderCacheSave(cache, &stamped, &Stamp());
        seeds.Add(FuzzBytes(stamped.begin(), stamped.end()));
        // With two program binaries, as an OpenGL device saves them.
        D3d9ProgramBinaries programs;
        programs.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
        programs.version = "4.5 (Core Profile) Mesa 22.3.6";
        for (uint8_t n = 1; n <= 2; ++n) {
            D3d9ProgramBinary& program = programs.programs.New();
            std::memset(program.key, n, sizeof(program.key));
            program.format = 0x8740;
            for (unsigned i = 0; i < 40u * n; ++i)
                program.bytes.Add(static_cast<uint8_t>(i * n));
        }
        TArray<uint8_t> withPrograms;
        Dx9VertexShaderCacheSave(cache, &withPrograms, &Stamp(), &programs);
        seeds.Add(FuzzBytes(withPrograms.begin(), withPrograms.end()));
        Dx9VertexShaderCacheDestroy(cache);
        PackVertexShaderKeyV0 old[1] = {};
        old[0].params = 0xC109;
        old[0].vertexFormat = 0x112;
        old[0].texGenCount = 1;
        old[0].vsVersion = 0x300;
        const PackShaderCacheV0 root = {1, old};
        IPackFile* pack = PackFileCreateEmpty(DX9_SHADER_CACHE_CDHS);
        pack->WriteChunk(DX9_SHADER_CACHE_CDHS, 0, Dx9ShaderCacheSchema(0), &root);
        TArray<uint8_t> v0;
        pack->WriteToBuffer(&v0, PACK_BITNESS_DEFAULT);
        pack->Release();
        seeds.Add(FuzzBytes(v0.begin(), v0.end()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1u << 16)
        return 0;
    CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
    D3d9ProgramBinaries programs;
    const uint32_t keys =
        Dx9VertexShaderCacheLoad(cache, Device(), data, static_cast<uint32_t>(size), 20, &Stamp(), &programs);
    if (Dx9VertexShaderCacheIsLoading(cache))
        __builtin_trap();
    // A refused image makes nothing and hands over no binary.
    if (keys == DX9_SHADER_CACHE_REFUSED && (Dx9VertexShaderCacheCount(cache) || programs.programs.Count()))
        __builtin_trap();
    for (const D3d9ProgramBinary& program : programs.programs) {
        if (!program.bytes.Count() || program.bytes.Count() > size)
            __builtin_trap();
    }
    TArray<uint8_t> image;
    Dx9VertexShaderCacheSave(cache, &image, &Stamp(), &programs);
    CDx9VertexShaderCache* again = Dx9VertexShaderCacheCreate();
    D3d9ProgramBinaries read;
    if (Dx9VertexShaderCacheLoad(again, Device(), image.Data(), image.Count(), 20, &Stamp(), &read) ==
        DX9_SHADER_CACHE_REFUSED)
        __builtin_trap();
    if (Dx9VertexShaderCacheCount(again) > Dx9VertexShaderCacheCount(cache))
        __builtin_trap();
    // The binaries come back as they were written.
    if (read.programs.Count() != programs.programs.Count() ||
        StrCmp(read.renderer.Str(), programs.renderer.Str()) != 0 ||
        StrCmp(read.version.Str(), programs.version.Str()) != 0)
        __builtin_trap();
    for (unsigned i = 0; i < read.programs.Count(); ++i) {
        const D3d9ProgramBinary& a = read.programs[i];
        const D3d9ProgramBinary& b = programs.programs[i];
        if (a.format != b.format || std::memcmp(a.key, b.key, sizeof(a.key)) != 0 ||
            a.bytes.Count() != b.bytes.Count() || std::memcmp(a.bytes.Data(), b.bytes.Data(), a.bytes.Count()) != 0)
            __builtin_trap();
    }
    Dx9VertexShaderCacheDestroy(again);
    Dx9VertexShaderCacheDestroy(cache);
    return 0;
}
