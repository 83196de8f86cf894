#pragma once
// A pool of 2D textures of one description. A pooled texture whose only
// reference is the pool's is free: the next acquire hands it out again,
// re-initialised. Used from one thread; it takes no lock.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class GrTexture;

class GrTexturePool {
public:
    // At most limit + 1 textures are made.
    GrTexturePool(uint32_t limit, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags, int category,
                  uint32_t option);
    ~GrTexturePool();
    GrTexturePool(const GrTexturePool&) = delete;
    GrTexturePool& operator=(const GrTexturePool&) = delete;

    unsigned Count() const { return m_textures.Count(); }

private:
    friend GrTexture* GrTexturePoolAcquire(GrTexturePool* pool);
    friend void GrTexturePoolClear(GrTexturePool* pool);

    TArray<GrTexture*> m_textures{64};
    uint32_t m_format;
    Coord2u m_dims;
    unsigned m_levels;
    uint32_t m_flags;
    int m_category;
    [[maybe_unused]] uint32_t m_option;  // kept as given; nothing reads it yet
    uint32_t m_limit;
};

// A texture with one reference for the caller, or null when the pool is
// full or the texture cannot be made.
GrTexture* GrTexturePoolAcquire(GrTexturePool* pool);
// Releases the pool's references; textures callers still hold live on.
void GrTexturePoolClear(GrTexturePool* pool);
