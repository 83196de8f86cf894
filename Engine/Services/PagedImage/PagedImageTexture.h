#pragma once
// A paged image whose pages are textures made from the pages' image files on
// demand, within the image's memory budget: each load that takes the
// resident memory past the budget unloads the least recently used page (one
// at most per load). Solid pages load no file: all solid pages of one colour
// share one 4 x 4 texture. Pixels are never exposed.

#include <cstdint>

#include "Engine/Services/PagedImage/PagedImageBase.h"

// Texture flags of page textures, and of every texture of a stripped image.
inline constexpr uint32_t PAGED_IMAGE_TEXTURE_FLAGS = 0x10;
inline constexpr uint32_t PAGED_IMAGE_TEXTURE_FLAGS_STRIPPED = 0x30;

class CPagedImageTexture final : public PagedImageBase {
public:
    // The page's texture (no new reference), or null when the table has no
    // such page or it is not loaded; marks it used.
    GrTexture* GetPageTexture(unsigned layer, Coord2u coord);
    // The page must exist (assertion). True when its texture is ready, or it is solid.
    bool IsPageReady(unsigned layer, Coord2u coord, bool touch);
    void RequestPage(PagedImagePage* page) override;
    const uint8_t* const* GetPageBits(unsigned layer, Coord2u coord) override;
    uint32_t TextureFlags() const;

private:
    friend struct MemAccess;
    friend CPagedImageTexture* PagedImageTextureCreate(const char16_t* name, unsigned loadPriority,
                                                       unsigned texturePriority);
    explicit CPagedImageTexture(unsigned texturePriority);
    ~CPagedImageTexture() override = default;
    void LoadPage(PagedImagePage* page);
    void Touch(PagedImagePage* page);

    unsigned m_texturePriority;
};

// One reference for the caller; the table loads through PagedImagePollLoads.
// texturePriority is the load priority of every page texture.
CPagedImageTexture* PagedImageTextureCreate(const char16_t* name, unsigned loadPriority, unsigned texturePriority);
