// Blending blits into uncompressed formats: the source laid over the
// destination at 16 steps of opacity through the shared blend table, so that
// a colour blended over itself comes back exactly; the destination's alpha
// becomes the larger of the two.

#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgBltPixel.h"
#include "Engine/Gr/Img/ImgFmt.h"

using namespace ImgPix;

namespace {

// The opacity step of each 8-bit alpha: (a * 15 + 128) / 255.
constexpr auto BuildSteps() {
    struct {
        uint8_t v[256];
    } steps{};
    for (unsigned a = 0; a < 256; ++a)
        steps.v[a] = static_cast<uint8_t>((a * 15 + 128) / 255);
    return steps;
}
constexpr auto s_steps = BuildSteps();
static_assert(s_steps.v[128] == 8 && s_steps.v[8] == 0 && s_steps.v[9] == 1 && s_steps.v[255] == 15);

}  // namespace

uint32_t ImgBlendStep(uint32_t alpha) { return s_steps.v[alpha & 0xff]; }

uint32_t ImgBlendPixel(uint32_t dest, uint32_t source) {
    const uint32_t a = s_steps.v[A(source)];
    const auto& over = g_alphaBlendTable[a];
    const auto& under = g_alphaBlendTable[15 - a];
    const uint32_t alpha = A(dest) > A(source) ? A(dest) : A(source);
    return Argb(alpha, static_cast<uint32_t>(over[R(source)] + under[R(dest)]),
                static_cast<uint32_t>(over[G(source)] + under[G(dest)]),
                static_cast<uint32_t>(over[B(source)] + under[B(dest)]));
}

namespace {

// Both sides widened by their read rules, the result narrowed by the
// destination's write rule.
template <class Dst, class Src>
void BltBlend(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch, Coord2u dims) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* d = dest + size_t{y} * destPitch;
        const uint8_t* s = source + size_t{y} * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x, d += Dst::BYTES, s += Src::BYTES)
            Dst::Write(d, ImgBlendPixel(Dst::Read(d), Src::Read(s)));
    }
}

// XRGB 8888 sources in this blend read their top byte as alpha: one routine
// serves ARGB over ARGB, XRGB over XRGB and XRGB under ARGB.
using Word = Argb8888;

#define BLEND(dest, source, dt, st) {GR_FORMAT_##dest, GR_FORMAT_##source, GR_BLT_BLEND, BltBlend<dt, st>}

constexpr ImgBltRoutine s_blends[] = {
    BLEND(ARGB_8888, ARGB_8888, Word, Word), BLEND(XRGB_8888, XRGB_8888, Word, Word),
    BLEND(ARGB_4444, ARGB_4444, Argb4444, Argb4444), BLEND(ARGB_1555, ARGB_1555, Argb1555, Argb1555),
    BLEND(AL_88, AL_88, Al88, Al88), BLEND(AL_44, AL_44, Al44, Al44),
    BLEND(AL_8, AL_8, Al8, Al8), BLEND(A_8, A_8, A8, A8),
    BLEND(XRGB_8888, ARGB_8888, Word, Word), BLEND(ARGB_4444, ARGB_8888, Argb4444, Word),
    BLEND(ARGB_1555, ARGB_8888, Argb1555, Word), BLEND(RGB_555, ARGB_8888, Rgb555, Word),
    BLEND(RGB_565, ARGB_8888, Rgb565, Word), BLEND(RGB_888, ARGB_8888, Rgb888, Word),
    BLEND(AL_88, ARGB_8888, Al88, Word), BLEND(AL_44, ARGB_8888, Al44, Word),
    BLEND(AL_8, ARGB_8888, Al8, Word), BLEND(L_8, ARGB_8888, L8, Word),
    BLEND(A_8, ARGB_8888, A8, Word),
};

#undef BLEND

}  // namespace

ImgBltTable ImgBltGetBlendRoutines() { return {s_blends, sizeof s_blends / sizeof s_blends[0]}; }
