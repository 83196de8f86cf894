#pragma once
// Cube and 3D textures: made from pixels in memory or loaded from image
// files. Each kind has a loader of the same form: one request per (file
// name, mip choice), a pending list served round-robin a few files a frame
// (at most 64 KB of finished files an update), loads parked past their
// request's end, and a placeholder image when a file cannot be used.
//
// A cube image is six face pointers, each face an image of its levels; a
// volume image one pointer per depth slice, each slice an image of its
// levels (the image library's layouts).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/Img/ImgMem.h"

class GrTexture;

GrTexture* GrTexCubeCreateFromBits(ImgBits* faces, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags,
                                   int category);
GrTexture* GrTexCubeCreateFromFile(const char16_t* name, uint32_t flags, int category, uint32_t loadWord);
// New pixels of the texture's own format, dims and levels; false (nothing
// changed) for any other image.
bool GrTexCubeUpdateBits(GrTexture* texture, ImgBits* faces, uint32_t format, Coord2u dims, unsigned levels);
uint32_t GrTexCubeGetCount();

GrTexture* GrTex3dCreateFromBits(ImgBits* slices, uint32_t format, ImgDims3 dims, unsigned levels, uint32_t flags,
                                 int category);
GrTexture* GrTex3dCreateFromFile(const char16_t* name, uint32_t flags, int category);
uint32_t GrTex3dGetCount();

// Registers both loaders with the texture kinds (GrTexStartup starts them).
void GrTexCubeRegister();
// Requests waiting to load, of each kind.
uint32_t GrTexCubeGetPendingCount();
uint32_t GrTex3dGetPendingCount();
