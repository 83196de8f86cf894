/*
 * Implements the map's cube texture hooks over the graphics layer, and MainWorldCubeFill installs
 * them in the hook table. Textures travel through the table as untyped pointers, which Texture
 * casts back. Binding also records the pointer, and releasing that texture clears the record.
 */
#include "Vara/Main/MainWorldCube.h"

#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Map/MapHooks.h"

namespace {

// Holds no reference; it is only compared and handed out, not dereferenced.
constinit const void* s_bound = nullptr;

GrTexture* Texture(void* handle) { return static_cast<GrTexture*>(handle); }

// The graphics layer's smallest cube: 4 x 4 texels a face.
constexpr unsigned SOLID_SIDE = 4;

// The module's faces are 32-bit texels; the graphics layer takes ARGB 8888.
void* CubeCreate(uint8_t** const* faces, uint32_t format, unsigned size, unsigned levels) {
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4 and is
    // refused.
    if (!faces || format != GR_FORMAT_ARGB_8888 || size < SOLID_SIDE || (size & (size - 1)) || !levels)
        return nullptr;
    return GrTexCubeCreateFromBits(const_cast<ImgBits*>(faces), format, {size, size}, levels, 0,
                                   MemCategoryGetGr());
}

void CubeUpdate(void* texture, uint8_t** const* faces, uint32_t format, unsigned size, unsigned levels,
                uint32_t faceMask) {
    // The graphics layer writes the cube whole; a blend that changed no face skips it.
    if (texture && faces && faceMask)
        GrTexCubeUpdateBits(Texture(texture), const_cast<ImgBits*>(faces), format, {size, size}, levels);
}

void* CubeSolid(uint32_t colour) {
    ImgBits* faces = ImgMemAllocCube(GR_FORMAT_ARGB_8888, {SOLID_SIDE, SOLID_SIDE}, 1, MemCategoryGetGr());
    if (!faces)
        return nullptr;
    // Each face is 16 tightly packed texels of 4 bytes, 64 bytes in all.
    for (unsigned face = 0; face < 6; ++face)
        for (unsigned texel = 0; texel < SOLID_SIDE * SOLID_SIDE; ++texel)
            std::memcpy(faces[face][0] + 4 * texel, &colour, sizeof colour);
    void* texture = CubeCreate(faces, GR_FORMAT_ARGB_8888, SOLID_SIDE, 1);
    // The image is freed whether or not the texture was made; a failure reaches the caller as
    // null.
    ImgMemFree(faces);
    return texture;
}

void CubeBind(unsigned stage, void* texture) {
    // Recorded even while the device is unavailable, when no stage is set.
    s_bound = texture;
    if (GrDeviceIsAvailable())
        GrDeviceSetTexture(Texture(texture), stage);
}

void CubeAddRef(void* texture) {
    if (texture)
        Texture(texture)->AddRef();
}

void CubeRelease(void* texture) {
    // Cleared before the release, which may destroy the texture, and even if other references
    // remain.
    if (texture == s_bound)
        s_bound = nullptr;
    if (texture)
        Texture(texture)->Release();
}

}  // namespace

void MainWorldCubeFill(MapHooks* hooks) {
    hooks->cubeTextureSolid = CubeSolid;
    hooks->cubeTextureCreate = CubeCreate;
    hooks->cubeTextureUpdate = CubeUpdate;
    hooks->cubeTextureBind = CubeBind;
    hooks->cubeTextureAddRef = CubeAddRef;
    hooks->cubeTextureRelease = CubeRelease;
}

const void* MainWorldCubeBound() { return s_bound; }
