// Same-format copies: one routine per storage size.

#include "Core/Platform/Common/Mem.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

// Rows of `bytesPerUnit`-byte units; block formats count 4 x 4 blocks.
template <unsigned BytesPerUnit, unsigned UnitSide>
void BltCopy(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    // Rounds up so that a partly covered block is copied whole: 5 texels across make 2 blocks.
    // With UnitSide 1 the count is unchanged.
    const size_t units = (dims.x + UnitSide - 1) / UnitSide;
    // For block formats a row is a row of blocks, so both pitches are bytes per block row, not per
    // texel row.
    const size_t rows = (dims.y + UnitSide - 1) / UnitSide;
    const size_t rowBytes = units * BytesPerUnit;
    // Both pitches must equal the row size, since a gap on either side would shift every later
    // row. A 6 x 6 image in 8-byte blocks has 2 rows of 16 bytes and goes as one copy of 32.
    if (destPitch == rowBytes && sourcePitch == rowBytes) {
        MemCopy(dest, source, rowBytes * rows);
        return;
    }
    // Copies only the used bytes of each row, leaving the destination's padding as it was.
    for (size_t row = 0; row < rows; ++row)
        MemCopy(dest + row * destPitch, source + row * sourcePitch, rowBytes);
}

// The format is pasted onto a prefix, so a name that starts with a digit, such as 3DC, still forms
// a valid identifier.
#define SAME(format, flags, proc) {GR_FORMAT_##format, GR_FORMAT_##format, flags, proc}

constexpr ImgBltProc COPY_8 = BltCopy<1, 1>;
constexpr ImgBltProc COPY_16 = BltCopy<2, 1>;
constexpr ImgBltProc COPY_24 = BltCopy<3, 1>;
constexpr ImgBltProc COPY_32 = BltCopy<4, 1>;
constexpr ImgBltProc COPY_64 = BltCopy<8, 1>;
// Eight or sixteen bytes for each 4 x 4 block; the proc must match the format's block size, or the
// row size and the offsets come out wrong.
constexpr ImgBltProc COPY_BLOCK_8 = BltCopy<8, 4>;
constexpr ImgBltProc COPY_BLOCK_16 = BltCopy<16, 4>;

constexpr ImgBltRoutine s_copies[] = {
    SAME(ARGB_16161616F, 0, COPY_64), SAME(ARGB_2101010, 0, COPY_32), SAME(ARGB_8888, 0, COPY_32),
    SAME(XRGB_8888, 0, COPY_32),      SAME(ARGB_4444, 0, COPY_16),    SAME(ARGB_1555, 0, COPY_16),
    SAME(RGB_888, 0, COPY_24),        SAME(RGB_565, 0, COPY_16),      SAME(RGB_555, 0, COPY_16),
    SAME(RG_1616, 0, COPY_32),        SAME(RG_3232F, 0, COPY_64),     SAME(R_16F, 0, COPY_16),
    SAME(R_32F, 0, COPY_32),          SAME(AL_88, 0, COPY_16),        SAME(AL_44, 0, COPY_8),
    SAME(AL_8, 0, COPY_8),            SAME(L_8, 0, COPY_8),           SAME(A_8, 0, COPY_8),
    SAME(P_8, 0, COPY_8),             SAME(VU_88, 0, COPY_16),        SAME(DXT1, 0, COPY_BLOCK_8),
    SAME(DXT2, 0, COPY_BLOCK_16),     SAME(DXT3, 0, COPY_BLOCK_16),   SAME(DXT4, 0, COPY_BLOCK_16),
    SAME(DXT5, 0, COPY_BLOCK_16),     SAME(DXTA, 0, COPY_BLOCK_8),    SAME(DXTL, 0, COPY_BLOCK_16),
    SAME(DXTN, 0, COPY_BLOCK_16),     SAME(3DC, 0, COPY_BLOCK_16),
    // Formats without alpha to blend take the copy for the blend flag too.
    SAME(RGB_888, GR_BLT_BLEND, COPY_24), SAME(RGB_565, GR_BLT_BLEND, COPY_16),
    SAME(RGB_555, GR_BLT_BLEND, COPY_16), SAME(L_8, GR_BLT_BLEND, COPY_8), SAME(VU_88, GR_BLT_BLEND, COPY_16),
    SAME(DXTA, GR_BLT_BLEND, COPY_BLOCK_8), SAME(DXTL, GR_BLT_BLEND, COPY_BLOCK_16),
};

#undef SAME

}  // namespace

ImgBltTable ImgBltGetCopyRoutines() { return {s_copies, sizeof s_copies / sizeof s_copies[0]}; }
