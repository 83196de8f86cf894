// The driver interface's texture entry points: the main thread's door to
// the texture module.

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"

// Forwards texture requests to the Dx9Tex functions. The calls that create, change, read back,
// lock or release a texture first check that they run on the main thread, then pass their
// arguments on and hand back the result unchanged. Creation also fetches the current context,
// which must already exist, and masks a flag out of the caller's set. The getters at the end skip
// the thread check: most read the texture's own fields, and the last asks the module for its
// default texture.
CDxTexture* DdiTextureCreate(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t format,
                             uint32_t type, uint32_t flags, int category, uint32_t reserved) {
    DdiAssertMainThread();
    DxContext* context = DdiGetContext();
    ASSERTMSG(context, "s_dxContext");
    // The placeholder flag is the module's own.
    return Dx9TexCreate(context, width, height, depth, levels, format, type, flags & ~DDI_TEXTURE_PLACEHOLDER,
                        category, reserved);
}

void DdiTextureRelease(CDxTexture* texture) {
    DdiAssertMainThread();
    Dx9TexRelease(texture);
}

void DdiTextureWrite3d(CDxTexture* texture, uint32_t levels, uint32_t format, const void* const* slices) {
    DdiAssertMainThread();
    Dx9TexWrite3d(texture, levels, format, slices);
}

bool DdiTextureWriteCube(CDxTexture* texture, uint32_t levels, uint32_t format, const void* const* faces) {
    DdiAssertMainThread();
    return Dx9TexWriteCube(texture, levels, format, faces);
}

bool DdiTextureDownres(CDxTexture* texture, uint32_t lowWidth, uint32_t lowHeight) {
    DdiAssertMainThread();
    return Dx9TexDownres(texture, lowWidth, lowHeight);
}

bool DdiTextureUpres(CDxTexture* texture, uint32_t format, const void* bits, uint32_t highWidth,
                     uint32_t highHeight) {
    DdiAssertMainThread();
    return Dx9TexUpres(texture, format, bits, highWidth, highHeight);
}

bool DdiTextureReadLevels(CDxTexture* texture, uint32_t levels, void* const* dest) {
    DdiAssertMainThread();
    return Dx9TexReadLevels(texture, levels, dest);
}

bool DdiTextureUploadBits(CDxTexture* texture, const DdiUploadDesc& desc) {
    DdiAssertMainThread();
    return Dx9TexUploadBits(texture, desc);
}

void* DdiTextureLock(CDxTexture* texture, uint32_t level, int32_t* pitch, uint32_t* format) {
    DdiAssertMainThread();
    return Dx9TexLock(texture, level, pitch, format);
}

void DdiTextureUnlock(CDxTexture* texture, uint32_t level, uint32_t rectCount, const int32_t (*rects)[4]) {
    DdiAssertMainThread();
    Dx9TexUnlockWhole(texture, level, rectCount, rects);
}

void DdiTextureSetOwner(CDxTexture* texture, uint32_t ownerId) {
    DdiAssertMainThread();
    Dx9TexSetOwner(texture, ownerId);
}

// Both results are written without a test, so neither pointer may be null, and the texture must be
// a real one.
void DdiTextureGetDims(const CDxTexture* texture, uint32_t* width, uint32_t* height) {
    *width = texture->m_dims[0];
    *height = texture->m_dims[1];
}

uint32_t DdiTextureGetFormat(const CDxTexture* texture) { return texture->m_format; }
uint32_t DdiTextureGetLevels(const CDxTexture* texture) { return texture->m_levels; }
// A caller cannot set this flag through DdiTextureCreate, which masks it out, so a true result
// means that the bit was put in m_flags elsewhere.
bool DdiTextureIsPlaceholder(const CDxTexture* texture) { return (texture->m_flags & DDI_TEXTURE_PLACEHOLDER) != 0; }
CDxTexture* DdiTextureGetDefault() { return Dx9TexGetDefaultTexture(); }
