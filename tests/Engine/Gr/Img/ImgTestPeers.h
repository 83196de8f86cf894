#pragma once
// The DXT codecs a user would otherwise pick, as oracles: libsquish and
// stb_dxt. Both take RGBA bytes; the library's texels are ARGB words.

#include <cstdint>

// 16 ARGB texels to RGBA bytes and back.
void ImgPeerToRgba(const uint32_t* texels, uint8_t* rgba);
void ImgPeerFromRgba(const uint8_t* rgba, uint32_t* texels);

// format: 1, 3 or 5.
void ImgPeerSquishEncode(const uint32_t* texels, void* block, int format);
void ImgPeerSquishDecode(const void* block, uint32_t* texels, int format);
void ImgPeerStbEncode(const uint32_t* texels, void* block, bool alpha);

// Root mean square error over the R, G, B (and with alpha, A) bytes.
double ImgPeerRmse(const uint32_t* a, const uint32_t* b, unsigned count, bool alpha);
