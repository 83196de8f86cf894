#pragma once
// A star file's bytes, written with the pack writer: the stars, their scale
// and the texture name.

#include <cstdint>
#include <vector>

#include "Engine/Map/Sky/SkyStars.h"

namespace skytest {

inline std::vector<uint8_t> StarFileBytes(const std::vector<PackSkyStarV0>& stars, float scale,
                                          const char16_t* texture) {
    PackSkyStarsV0 chunk = {scale, static_cast<uint32_t>(stars.size()),
                            const_cast<PackSkyStarV0*>(stars.empty() ? nullptr : stars.data()), texture};
    IPackFile* writer = PackFileCreateEmpty(PackFourCC("STRF"));
    writer->WriteChunk(SKY_CHUNK_STAR, SKY_STAR_VERSION, PACK_SKY_STARS_V0, &chunk);
    TArray<uint8_t> bytes;
    writer->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    writer->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace skytest
