#pragma once
// The routine tables of the blit registry, one per group, in the order the
// registry adds them. Internal to the image library.

#include "Engine/Gr/Img/ImgBlt.h"

struct ImgBltTable {
    const ImgBltRoutine* routines;
    unsigned count;
};

// Same-format row and block copies (flags 0, and the blend flag where the
// format has no alpha to blend).
ImgBltTable ImgBltGetCopyRoutines();
// Uncompressed formats to and from ARGB 8888 (flags 0).
ImgBltTable ImgBltGetConvertRoutines();
// Block formats to uncompressed ones (flags 0).
ImgBltTable ImgBltGetDecodeRoutines();
// Into block formats, and between them (flags 0).
ImgBltTable ImgBltGetEncodeRoutines();

// Blends into uncompressed formats (flags 1).
ImgBltTable ImgBltGetBlendRoutines();
// Blends and channel writes into block formats (flags 1 to 5); the SSE2 form
// of the DXT5 blend that keeps the destination's alpha is a table of its
// own, registered before the others when the processor has SSE2.
ImgBltTable ImgBltGetBlockBlendRoutines();
ImgBltTable ImgBltGetSse2BlendRoutines();
// The two forms of that DXT5 blend, for tests and benchmarks, and their
// colour step over 16 texels: each colour channel of the source over the
// destination at the source's exact 8-bit alpha. SSE2: round(d * (255 - a)
// / 255) + round(s * a / 255), saturated; plain: floor((s * a + d * (255 -
// a)) / 255). The two differ by one in some channels.
ImgBltProc ImgBltGetDxt5KeepAlphaBlend(bool sse2);
void ImgBltBlendExact(uint32_t* out, const uint32_t* dest, const uint32_t* source, bool sse2);

// The opacity step of an 8-bit alpha, (alpha * 15 + 128) / 255.
uint32_t ImgBlendStep(uint32_t alpha);
// One ARGB 8888 pixel over another: colour through the blend table at the
// source's opacity step, alpha the larger of the two.
uint32_t ImgBlendPixel(uint32_t dest, uint32_t source);
// Two packed 24-bit colours added per channel, saturated at 255.
uint32_t ImgAddColorsSaturated(uint32_t a, uint32_t b);

// Registers the tables above; called by ImgStartup.
void ImgBltStartup();
