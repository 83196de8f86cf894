// The sky objects' shared textures, kept by the environment context.

#include "Core/Basics/Assert.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Sky/SkyCommon.h"

namespace {

// What a missing texture shows: opaque magenta, to stand out.
constexpr uint32_t INVALID_TEXTURE_COLOUR = 0xFFFF00FF;
constexpr uint32_t TRANSPARENT_TEXTURE_COLOUR = 0x00000000;

}  // namespace

void EnvContext::AcquireSharedTextures(void** invalid, void** transparent) {
    if (m_texRefCount++ == 0)
        if (const auto solid = MapHooksGet().skyTextureCreateSolid) {
            m_invalidTexture = solid(INVALID_TEXTURE_COLOUR);
            m_transparentTexture = solid(TRANSPARENT_TEXTURE_COLOUR);
        }
    if (invalid)
        *invalid = m_invalidTexture;
    if (transparent)
        *transparent = m_transparentTexture;
}

void EnvContext::ReleaseSharedTextures() {
    ASSERTMSG(m_texRefCount, "m_texRefCount");
    if (m_texRefCount && --m_texRefCount == 0) {
        SkyRelease(&m_invalidTexture);
        SkyRelease(&m_transparentTexture);
    }
}
