// Colour adjustment: the matrix builder, its fixed-point form and the
// per-format adjusters (a registry keyed by format).

#include "Engine/Gr/Img/ImgAdj.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBltPixel.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgRegistry.h"

using namespace ImgPix;

// --- The matrix -------------------------------------------------------------------

void CImgAdjMatrix::Init(float brightness, float contrast, float hue, float saturation, float lightness) {
    // The pivot is mid-grey for channels of 0 to 255. Contrast 2 with brightness 0 gives an offset
    // of -128, so 128 maps to itself.
    Build(brightness, contrast, hue, saturation, lightness, 128.0f);
}

void CImgAdjMatrix::InitUnit(float brightness, float contrast, float hue, float saturation, float lightness) {
    // Only the offset differs from Init: this pivot suits channels of 0 to 1. ImgAdjust feeds its
    // matrix bytes, so it needs the form that Init builds.
    Build(brightness, contrast, hue, saturation, lightness, 0.5f);
}

// Starts from the identity and multiplies later steps in from the left, so brightness and contrast
// act on a colour before hue, saturation and lightness do.
void CImgAdjMatrix::Build(float brightness, float contrast, float hue, float saturation, float lightness,
                          float pivot) {
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
    if (brightness != 0.0f || contrast != 1.0f) {
        // Brightness 1 at contrast 1 adds twice the pivot, enough to lift black to full white;
        // brightness -1 takes white to black.
        const float offset = (2.0f * brightness + 1.0f - contrast) * pivot;
        for (unsigned r = 0; r < 3; ++r) {
            m[r][r] = contrast;
            m[r][3] = offset;
        }
    }
    // Neutral settings leave here, which keeps the matrix exact; the rounded basis below would
    // otherwise add small errors.
    if (hue == 0.0f && saturation == 1.0f && lightness == 1.0f)
        return;
    // B: an orthonormal basis whose third axis is grey; the turn, the
    // saturation and the lightness act in it, and B's transpose returns.
    const float basis[3][3] = {{0.707107f, 0.0f, -0.707107f},
                               {-0.408248f, 0.816497f, -0.408248f},
                               {0.57735f, 0.57735f, 0.57735f}};
    // The hue is an angle in radians.
    const float cosH = std::cos(hue), sinH = std::sin(hue);
    // The first two axes are at right angles to grey, so hue and saturation leave greys alone, and
    // saturation 0 drops every colour onto the grey axis. Lightness scales the grey axis only.
    const float turn[3][3] = {{saturation * cosH, saturation * sinH, 0.0f},
                              {-saturation * sinH, saturation * cosH, 0.0f},
                              {0.0f, 0.0f, lightness}};
    float turned[3][3];
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            turned[i][j] = turn[i][0] * basis[0][j] + turn[i][1] * basis[1][j] + turn[i][2] * basis[2][j];
    float t[3][3];
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            t[i][j] = basis[0][i] * turned[0][j] + basis[1][i] * turned[1][j] + basis[2][i] * turned[2][j];
    // A separate array is needed because each result row reads all three old rows of m. The fourth
    // column goes through the same product, so the brightness offset is turned and scaled too.
    float product[3][4];
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 4; ++j)
            product[i][j] = t[i][0] * m[0][j] + t[i][1] * m[1][j] + t[i][2] * m[2][j];
    std::memcpy(m, product, sizeof m);
}

// The result is not clamped. The arrays must not overlap, since each row reads all of in after
// earlier rows have written out.
void CImgAdjMatrix::Apply(const float in[3], float out[3]) const {
    for (unsigned r = 0; r < 3; ++r)
        out[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2] + m[r][3];
}

ImgAdjFixed ImgAdjToFixed(const CImgAdjMatrix& matrix) {
    // With coefficients held to 2^40 and byte inputs, the sum in ImgAdjApplyFixed stays below
    // 2^50, well inside 64 bits.
    constexpr double LIMIT = 1099511627776.0;  // 2^40
    ImgAdjFixed fixed;
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            // 16 fraction bits, cut towards zero: 0.5 becomes 32768.
            double v = std::trunc(static_cast<double>(matrix.m[r][c]) * 65536.0);
            // Only NaN differs from itself, and it becomes 0. The limits must come before the
            // cast, as converting an out-of-range double to an integer is undefined.
            v = v != v ? 0.0 : v > LIMIT ? LIMIT : v < -LIMIT ? -LIMIT : v;
            fixed.m[r][c] = static_cast<int64_t>(v);
        }
    }
    return fixed;
}

void ImgAdjApplyFixed(const ImgAdjFixed& fixed, const uint32_t in[3], uint32_t out[3]) {
    for (unsigned r = 0; r < 3; ++r) {
        // The offset already carries the 16 fraction bits and is added as it is. Contrast 1.5 has
        // the offset -64, so an input of 200 gives 300 - 64 = 236.
        int64_t sum = fixed.m[r][0] * in[0] + fixed.m[r][1] * in[1] + fixed.m[r][2] * in[2] + fixed.m[r][3];
        // The upper limit is 255 plus the largest fraction, so the shift yields at most 255: with
        // the same matrix an input of 250 reaches 311 and ends as 255.
        sum = sum < 0 ? 0 : sum > 0xffffff ? 0xffffff : sum;
        out[r] = static_cast<uint32_t>(sum >> 16);
    }
}

namespace {

using AdjustProc = void (*)(uint8_t* level, Coord2u dims, const ImgAdjFixed& fixed);

struct CImgAdjuster {
    uint32_t format;
    AdjustProc adjust;
};

uint32_t AdjusterKey(const CImgAdjuster& a) { return a.format; }

// Constant-initialised, so it exists before any start-up code runs. It holds nothing until
// ImgAdjStartup fills it.
constinit TImgRegistry<CImgAdjuster, AdjusterKey> s_adjusters;

// (c0, c1, c2) of an ARGB word's colour bytes, and back.
uint32_t AdjustWord(const ImgAdjFixed& fixed, uint32_t argb) {
    // Row and column 0 of the matrix belong to blue and 2 to red, the order of the bytes in memory
    // on a little-endian machine.
    const uint32_t in[3] = {B(argb), G(argb), R(argb)};
    uint32_t out[3];
    ImgAdjApplyFixed(fixed, in, out);
    return (argb & 0xff000000u) | out[2] << 16 | out[1] << 8 | out[0];
}

// The luminance of the matrix's result for a grey input.
uint32_t AdjustGrey(const ImgAdjFixed& fixed, uint32_t v) {
    const uint32_t in[3] = {v, v, v};
    uint32_t out[3];
    ImgAdjApplyFixed(fixed, in, out);
    // The weights add up to 65793, just above 65536, so a grey result comes back unchanged: 255 *
    // 65793 is 0xffffff, which shifts down to 255.
    return (out[2] * 14443 + out[1] * 46649 + out[0] * 4701) >> 16;
}

// Packed formats: each pixel's colour widened to 8 bits by the read rule,
// adjusted and written back by the write rule; the alpha bits stay.
template <class Fmt>
void AdjustPacked(uint8_t* level, Coord2u dims, const ImgAdjFixed& fixed) {
    const size_t count = size_t{dims.x} * dims.y;
    for (size_t i = 0; i < count; ++i, level += Fmt::BYTES)
        Fmt::Write(level, AdjustWord(fixed, Fmt::Read(level)));
}

// ARGB 4444 and 1555 keep their stored alpha bits exactly.
template <class Fmt, uint16_t AlphaMask>
void AdjustPacked16(uint8_t* level, Coord2u dims, const ImgAdjFixed& fixed) {
    const size_t count = size_t{dims.x} * dims.y;
    for (size_t i = 0; i < count; ++i, level += 2) {
        // Taken before the write replaces the pixel. The alpha given to Write is a placeholder,
        // and the saved bits are put back over it.
        const uint16_t alpha = Load16(level) & AlphaMask;
        Fmt::Write(level, AdjustWord(fixed, Fmt::Read(level) | 0xff000000u));
        Store16(level, static_cast<uint16_t>((Load16(level) & ~AlphaMask) | alpha));
    }
}

void AdjustLuminance8(uint8_t* level, Coord2u dims, const ImgAdjFixed& fixed) {
    const size_t count = size_t{dims.x} * dims.y;
    for (size_t i = 0; i < count; ++i)
        level[i] = static_cast<uint8_t>(AdjustGrey(fixed, level[i]));
}

void AdjustAl88(uint8_t* level, Coord2u dims, const ImgAdjFixed& fixed) {
    const size_t count = size_t{dims.x} * dims.y;
    // Luminance is the even byte of each pair; the alpha byte after it is not touched.
    for (size_t i = 0; i < count; ++i)
        level[2 * i] = static_cast<uint8_t>(AdjustGrey(fixed, level[2 * i]));
}

void AdjustAl44(uint8_t* level, Coord2u dims, const ImgAdjFixed& fixed) {
    const size_t count = size_t{dims.x} * dims.y;
    for (size_t i = 0; i < count; ++i) {
        // The low nibble is widened to 8 bits for the matrix and reduced again, while the alpha in
        // the high nibble stays.
        const uint32_t l = ImgReduce4(AdjustGrey(fixed, ImgExpand4(level[i] & 15u)));
        level[i] = static_cast<uint8_t>((level[i] & 0xf0) | l);
    }
}

// --- Block endpoints ----------------------------------------------------------------

uint16_t Narrow565(uint32_t argb) {
    return static_cast<uint16_t>(ImgReduce5(R(argb)) << 11 | ImgReduce6(G(argb)) << 5 | ImgReduce5(B(argb)));
}

// Swaps indices 0 and 1 and keeps 2 and 3.
uint32_t SwapFirstTwo(uint32_t indices) { return indices ^ (~(indices >> 1) & 0x55555555u); }

// DXT1 keeps its mode: four colours larger endpoint first, three colours
// (index 3 transparent) smaller first.
void AdjustDxt1Half(uint8_t* half, const ImgAdjFixed& fixed) {
    const uint16_t c0 = ImgDxtLoad16(half), c1 = ImgDxtLoad16(half + 2);
    // In DXT1 the order of the endpoints selects the mode, so it is noted before the matrix can
    // reverse it, as a negative contrast does.
    const bool fourColor = c0 > c1;
    const uint16_t n0 = Narrow565(AdjustWord(fixed, ImgDxtExpand565(c0)));
    const uint16_t n1 = Narrow565(AdjustWord(fixed, ImgDxtExpand565(c1)));
    uint32_t indices = ImgDxtLoad32(half + 4);
    // Equal endpoints need no exchange. In three-colour mode they still select that mode, so
    // transparent texels stay transparent.
    const bool exchange = fourColor ? n0 < n1 : n0 > n1;
    // Exchanging the endpoints also mirrors the blends. In four-colour mode flipping the low bit
    // swaps 0 with 1 and 2 with 3; in three-colour mode index 2 is the midpoint and 3 is
    // transparent, so both must stay.
    if (exchange)
        indices = fourColor ? indices ^ 0x55555555u : SwapFirstTwo(indices);
    // Equal endpoints would be decoded as three colours, and index 3 would turn transparent. Index
    // 0 for every texel gives the same colour without that.
    if (fourColor && n0 == n1)
        indices = 0;
    ImgDxtStore16(half, exchange ? n1 : n0);
    ImgDxtStore16(half + 2, exchange ? n0 : n1);
    ImgDxtStore32(half + 4, indices);
}

// DXT2 to DXT5 colour halves: always four-colour order.
void AdjustFourColorHalf(uint8_t* half, const ImgAdjFixed& fixed) {
    const uint32_t a0 = AdjustWord(fixed, ImgDxtExpand565(ImgDxtLoad16(half)));
    const uint32_t a1 = AdjustWord(fixed, ImgDxtExpand565(ImgDxtLoad16(half + 2)));
    const uint16_t n0 = Narrow565(a0), n1 = Narrow565(a1);
    uint32_t indices = ImgDxtLoad32(half + 4);
    const bool exchange = n0 < n1;
    if (exchange)
        indices ^= 0x55555555u;
    // The test uses the 8-bit colours, not the 565 ones. If different colours narrow to equal
    // endpoints the indices stay, which does no harm, as these halves have no transparent index
    // and every index then gives one colour.
    if ((a0 & 0xffffff) == (a1 & 0xffffff))
        indices = 0;
    ImgDxtStore16(half, exchange ? n1 : n0);
    ImgDxtStore16(half + 2, exchange ? n0 : n1);
    ImgDxtStore32(half + 4, indices);
}

// ColorOffset skips the alpha half of 16-byte blocks, whose bytes stay as they are. DXTL passes 0
// because its handler needs the whole block.
template <unsigned BlockBytes, unsigned ColorOffset, void (*Half)(uint8_t*, const ImgAdjFixed&)>
void AdjustBlocks(uint8_t* level, Coord2u dims, const ImgAdjFixed& fixed) {
    // Partial blocks at the edges count as whole ones: a 5 x 5 level has 4 blocks.
    const size_t count = size_t{(dims.x + 3) / 4} * ((dims.y + 3) / 4);
    for (size_t i = 0; i < count; ++i, level += BlockBytes)
        Half(level + ColorOffset, fixed);
}

// DXTL: every texel through the matrix, the block encoded again.
void AdjustDxtlBlock(uint8_t* block, const ImgAdjFixed& fixed) {
    // The texels need their own storage, since the encoder writes over the block they were decoded
    // from. The matrix leaves alpha alone, but the alpha half is encoded again along with the
    // colour.
    uint32_t texels[DXT_TEXELS];
    ImgDxtDecodeBlock(texels, block, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS);
    for (uint32_t& t : texels)
        t = AdjustWord(fixed, t);
    const unsigned resultCount = ImgDxtEncodeBlock(block, texels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_BRIGHTNESS);
    ASSERT(resultCount == 4);
}

// XRGB shares the ARGB routine, so its unused byte is carried through. A format without a row here
// makes ImgAdjHasAdjuster return false.
constexpr CImgAdjuster s_table[] = {
    {GR_FORMAT_ARGB_8888, AdjustPacked<Argb8888>},
    {GR_FORMAT_XRGB_8888, AdjustPacked<Argb8888>},
    {GR_FORMAT_ARGB_4444, AdjustPacked16<Argb4444, 0xf000>},
    {GR_FORMAT_ARGB_1555, AdjustPacked16<Argb1555, 0x8000>},
    {GR_FORMAT_RGB_888, AdjustPacked<Rgb888>},
    {GR_FORMAT_RGB_565, AdjustPacked<Rgb565>},
    {GR_FORMAT_RGB_555, AdjustPacked<Rgb555>},
    {GR_FORMAT_AL_88, AdjustAl88},
    {GR_FORMAT_AL_44, AdjustAl44},
    {GR_FORMAT_AL_8, AdjustLuminance8},
    {GR_FORMAT_L_8, AdjustLuminance8},
    {GR_FORMAT_DXT1, AdjustBlocks<8, 0, AdjustDxt1Half>},
    {GR_FORMAT_DXT2, AdjustBlocks<16, 8, AdjustFourColorHalf>},
    {GR_FORMAT_DXT3, AdjustBlocks<16, 8, AdjustFourColorHalf>},
    {GR_FORMAT_DXT4, AdjustBlocks<16, 8, AdjustFourColorHalf>},
    {GR_FORMAT_DXT5, AdjustBlocks<16, 8, AdjustFourColorHalf>},
    {GR_FORMAT_DXTL, AdjustBlocks<16, 0, AdjustDxtlBlock>},
};

void ImgAdjExit() { s_adjusters.Clear(); }

}  // namespace

void ImgAdjStartup() {
    // A repeated call ends here, so the exit step is not registered twice.
    if (s_adjusters.IsFilled())
        return;
    s_adjusters.Fill(s_table, sizeof s_table / sizeof s_table[0]);
    StartupRegisterExit(ImgAdjExit);
}

// Lets a caller test a format first, because ImgAdjust asserts that an adjuster exists.
bool ImgAdjHasAdjuster(uint32_t format) { return s_adjusters.Find(format) != nullptr; }

// Changes the levels in place. dims is the size of levels[0], and the levels must follow one
// another without gaps, as each size is derived from the one before.
void ImgAdjust(uint8_t* const* levels, uint32_t format, Coord2u dims, unsigned levelCount,
               const CImgAdjMatrix* matrix) {
    ASSERT(ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE));
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERTMSG(levelCount, "levels");
    ASSERT(matrix);
    const CImgAdjuster* adj = s_adjusters.Find(format);
    ASSERT(adj);
    // Converted once, so all levels share the same rounded coefficients.
    const ImgAdjFixed fixed = ImgAdjToFixed(*matrix);
    for (unsigned i = 0; i < levelCount; ++i) {
        adj->adjust(levels[i], dims, fixed);
        // Each side halves and stops at 1: 64 x 2 is followed by 32 x 1 and 16 x 1.
        dims = {dims.x >> 1 ? dims.x >> 1 : 1, dims.y >> 1 ? dims.y >> 1 : 1};
    }
}
