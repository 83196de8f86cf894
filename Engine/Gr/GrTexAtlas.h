#pragma once
// Texture atlas: many small images (glyph images) placed in one shared,
// one-level device texture. Each placement returns a handle of the whole
// sheet texture with the image's position; releasing that handle gives its
// rectangle back. Handles outlive their atlas safely.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/Img/ImgMem.h"

class GrTexture;
class CTextureAtlas;

// The sheet's size; format and flags of its texture.
CTextureAtlas* GrTexAtlasCreate(Coord2u sheetDims, uint32_t format, uint32_t flags);
void GrTexAtlasAddRef(CTextureAtlas* atlas);
void GrTexAtlasRelease(CTextureAtlas* atlas);
// Places dataDims of an image whose buffer is bitsDims: a handle with one
// reference and the position, or null when the sheet is full.
GrTexture* GrTexAtlasAlloc(CTextureAtlas* atlas, Coord2u dataDims, ImgBits bits, uint32_t format, Coord2u bitsDims,
                           Coord2u* position, int category);
// The sheet texture, null before the first placement (no reference added).
GrTexture* GrTexAtlasGetSheet(const CTextureAtlas* atlas);
// The release every placed handle carries (the font code calls it too).
void GrTexAtlasReleaseRect(GrTexture* handle, void* node);
