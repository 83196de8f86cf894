// The byte-order routines of the model chunks' custom records over arbitrary
// bytes: the first byte picks the routine and the conversion code, the next
// four the vertex format; the rest is the record's data.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const uint32_t fvf = GR_FVF_POSITION | 0x10 | 0x100;
        FuzzBytes vertex = {0x05, static_cast<uint8_t>(fvf), static_cast<uint8_t>(fvf >> 8), 0, 0};
        vertex.resize(5 + 2 * ModelVertexStride(fvf), 7);
        seeds.Add(vertex);
        seeds.Add(FuzzJoin({0x16, 0, 0, 0, 0}, FuzzBytes{0, 0, 0, 0, 2, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > (1u << 16))
        return 0;
    const unsigned code = data[0] & 0x0F;
    uint32_t fvf;
    std::memcpy(&fvf, data + 1, 4);
    std::vector<uint8_t> bytes(data + 5, data + size);
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    uint8_t* body = bytes.empty() ? nullptr : bytes.data();
    switch (data[0] >> 4) {
    case 0: {
        ModelVertexBlock block = {fvf, count, body};
        PackVertexType(&block, code);
        break;
    }
    case 1: {
        ModelMirrorSpec mirror = {count, body};
        PackGrannyMirrorSpecType(&mirror, code);
        break;
    }
    default: {
        ModelKitBlob blob = {0, nullptr, count / 4, reinterpret_cast<uint32_t*>(body)};
        PackGrannyAnimationTypeV1(&blob, code);
        break;
    }
    }
    return 0;
}
