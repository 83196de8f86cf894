// Arbitrary star files: the 'STAR' chunk is read and its stars turned into
// sprite quads. Seeds hold star files of a few stars, one with a value that
// is not finite and one without stars. Whatever the bytes, nothing may
// crash, assert or read out of bounds; a chunk that breaks the rules is
// refused and stars past the cap are left out.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Engine/Map/Sky/SkyStars.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Sky/SkyStarFile.h"

namespace {

volatile float s_sink;

void AddSeeds(CFuzzSeeds& seeds) {
    seeds.Add(skytest::StarFileBytes({{0, 0, 0, 0.01f, 0, 0.02f}, {1, 0.5f, 0.5f, 0.51f, 0.5f, 0.51f}}, 0.5f,
                                     u"stars.tex"));
    seeds.Add(skytest::StarFileBytes({{NAN, 0, 0, 1, 0, 1}, {0, 0, 0, 2, 0, 2}}, 3, nullptr));
    seeds.Add(skytest::StarFileBytes({}, 1, u"none.tex"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(AddSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x400000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    SkyStarFile file;
    float sum = 0;
    if (SkyStarsRead(pack, &file)) {
        TArray<SkyStarVertex> vertices;
        TArray<uint16_t> indices;
        SkyStarsBuild(file, 6000, &vertices, &indices);
        for (const SkyStarVertex& v : vertices)
            sum += v.position[0] + static_cast<float>(v.bgra[3]);
        sum += static_cast<float>(indices.Count()) + static_cast<float>(file.texture[0]);
    }
    pack->Release();
    s_sink = sum;
    return 0;
}
