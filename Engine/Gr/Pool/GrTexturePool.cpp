#include "Engine/Gr/Pool/GrTexturePool.h"

#include "Core/Basics/Assert.h"
#include "Engine/Gr/GrTex2dInt.h"

namespace {

constexpr uint8_t POOL_ALLOC_TAG = 1;

// Free when the pool's reference is the only one, on the handle and on its data.
bool IsFree(GrTexture* texture) {
    ASSERTMSG(texture, "texturePtr");
    IGrTextureData* data = texture->GetData();
    ASSERTMSG(data, "data");
    return texture->GetRefCount() == 1 && data->GetRefCount() == 1;
}

}  // namespace

GrTexturePool::GrTexturePool(uint32_t limit, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags,
                             int category, uint32_t option)
    : m_format(format),
      m_dims(dims),
      m_levels(levels),
      m_flags(flags),
      m_category(category),
      m_option(option),
      m_limit(limit) {}

GrTexturePool::~GrTexturePool() {
    GrTexturePoolClear(this);
}

GrTexture* GrTexturePoolAcquire(GrTexturePool* pool) {
    for (GrTexture* texture : pool->m_textures) {
        if (!IsFree(texture))
            continue;
        auto* data = static_cast<CIGrTexture2dData*>(texture->GetData());
        data->Reset(pool->m_format, pool->m_dims.x, pool->m_dims.y, pool->m_levels);
        // A memory texture starts over empty and ready, as a new one does
        // (its memory comes with the first write); without this a reused one
        // would never be ready again.
        if (data->m_flags & GR_TEXTURE_CPU_ONLY)
            data->m_flags |= GR_TEXTURE_INT_READY;
        texture->AddRef();
        return texture;
    }
    // The count is tested before the append: a pool reaches limit + 1.
    if (pool->m_textures.Count() > pool->m_limit)
        return nullptr;
    uint32_t flags = pool->m_flags | GR_TEXTURE_POOLED;
    if (flags & GR_TEXTURE_BLIT_SOURCE)
        flags |= GR_TEXTURE_CPU_ONLY;
    GrTexture* texture = GrTex2dCreate(pool->m_format, pool->m_dims, pool->m_levels, flags, pool->m_category,
                                       POOL_ALLOC_TAG);
    if (!texture)
        return nullptr;
    pool->m_textures.Add(texture);
    texture->AddRef();
    return texture;
}

void GrTexturePoolClear(GrTexturePool* pool) {
    for (GrTexture* texture : pool->m_textures)
        texture->Release();
    pool->m_textures.Free();
}
