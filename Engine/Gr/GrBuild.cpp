/*
 * Makes small solid-colour textures by encoding one DXT block and copying it into each level of an
 * image. Opaque white and all-zero are kept in two static slots, each holding its own reference
 * until GrBuildReleaseCache; other colours are built anew on each request.
 */
#include "Engine/Gr/GrBuild.h"

#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"

namespace {

constexpr uint32_t COLOR_WHITE = 0xFFFFFFFF;
constexpr uint32_t COLOR_ZERO = 0;
constexpr unsigned COLOR_TEXTURE_SIDE = 4;

// Device-thread state, like the textures themselves.
GrTexture* s_whiteTexture;
GrTexture* s_zeroTexture;

// Returns the slot's address, so the caller can fill it as well as read it.
GrTexture** CacheFor(uint32_t argb) {
    if (argb == COLOR_WHITE)
        return &s_whiteTexture;
    if (argb == COLOR_ZERO)
        return &s_zeroTexture;
    return nullptr;
}

GrTexture* MakeColorTexture(uint32_t argb, uint32_t textureFlags, int category, uint8_t tag) {
    uint8_t block[16];
    uint32_t format;
    const size_t blockBytes = GrBuildColorBlock(argb, block, &format);
    // Every level of a block texture of one block's size is that block. The
    // image library ends block-format chains at the block, so the texture's
    // chain is the one 4 x 4 level.
    const Coord2u dims = {COLOR_TEXTURE_SIDE, COLOR_TEXTURE_SIDE};
    ImgBits image = ImgMemAlloc(format, dims, 0, category);
    const unsigned levels = ImgMemCountLevels(image);
    for (unsigned level = 0; level < levels; ++level)
        std::memcpy(image[level], block, blockBytes);
    GrTexture* texture = GrTex2dCreateFromBits(image, format, dims, levels, textureFlags, category, tag);
    ImgMemFree(image);
    return texture;
}

}  // namespace

unsigned GrBuildColorBlock(uint32_t argb, uint8_t block[16], uint32_t* format) {
    const unsigned alpha = argb >> 24;
    if (alpha == 0) {
        // Equal end colours select DXT1's three-colour mode, in which index 3 is transparent
        // black. The RGB of a colour with alpha 0 is therefore lost.
        std::memset(block, 0xFF, 8);
        *format = GR_FORMAT_DXT1;
        return 8;
    }
    if (alpha == 0xFF) {
        ImgDxtEncodeSolidColorBlock(block, argb, true);
        *format = GR_FORMAT_DXT1;
        return 8;
    }
    // A DXT5 block holds its alpha half in the first 8 bytes and its colour half in the last 8.
    ImgDxtSetSolidAlphaBlock(block, alpha);
    ImgDxtEncodeSolidColorBlock(block + 8, argb, false);
    *format = GR_FORMAT_DXT5;
    return 16;
}

GrTexture* GrBuildColorTexture(uint32_t argb, uint32_t textureFlags, int category, uint8_t tag) {
    GrTexture** cache = CacheFor(argb);
    // On a hit the flags, category and tag passed in are ignored: those of the first request
    // stand.
    if (cache && *cache) {
        (*cache)->AddRef();
        return *cache;
    }
    GrTexture* texture = MakeColorTexture(argb, textureFlags, category, tag);
    // The extra reference belongs to the cache, the original one to the caller. A failed creation
    // is not cached, so the next request tries again.
    if (cache && texture) {
        texture->AddRef();
        *cache = texture;
    }
    return texture;
}

GrTexture* GrBuildColorTextureDefault(uint32_t argb) {
    return GrBuildColorTexture(argb, 0, MemCategoryGetGrTexture(), 1);
}

void GrBuildReleaseCache() {
    // Clearing the slot makes the next request build a new texture; references held by callers are
    // not touched.
    for (GrTexture** cache : {&s_whiteTexture, &s_zeroTexture}) {
        if (*cache)
            (*cache)->Release();
        *cache = nullptr;
    }
}
