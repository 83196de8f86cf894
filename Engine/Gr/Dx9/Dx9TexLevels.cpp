// Device textures: locks, uploads, level reads, volume and cube writes, and
// the one-level shrink and growth of texture streaming.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/Dx9/Dx9TexInt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

// Moves texel data between caller memory and the levels of managed textures, one locked level at a
// time, with Convert handing the pixel work to the image blitter. Reads, uploads and outside locks
// of 2D textures go through Dx9TexLockLevel and Dx9TexUnlockLevel, which share the
// DDI_TEXTURE_LOCKED flag and leave the dirty region to the caller. Volume and cube writes lock
// their own objects directly. Shrinking and growing build a second texture, copy the levels both
// have in common, and hand it to Swap as the last step, so a failure before that leaves the
// texture's object and fields as they were.
constexpr uint32_t NO_TARGET_FLAGS = DDI_TEXTURE_MULTISAMPLE | DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH;

// Size of a dimension at a mip level, at least 1: 4 at level 3 shifts to 0 and gives 1. The test
// on the shift is needed because shifting a 32-bit value by 32 or more is undefined in C++.
uint32_t Half(uint32_t value, uint32_t shift) {
    const uint32_t shifted = shift < 32 ? value >> shift : 0;
    return shifted ? shifted : 1;
}

// Rows of a level's lock: one row of 4 x 4 blocks for the two-channel
// block format, whose lock pitch the driver reports per block row.
uint32_t LockPitch(uint32_t format, uint32_t width, uint32_t level, int32_t lockPitch) {
    // The pitch is computed from the width, not taken from the driver: a width of 256 at level 0
    // gives 1024, and a width of 8 at level 2 is raised from 2 to 4 and gives 16. Other formats
    // keep the driver's pitch.
    if (format == GR_FORMAT_3DC)
        return ((width >> level) > 4 ? width >> level : 4) * 4;
    return static_cast<uint32_t>(lockPitch);
}

// Blits a single image by wrapping each pointer and pitch in a one-element array. A pitch of 0 on
// either side is passed on as a null pitch array, which is how callers say that they have no pitch
// to give.
void Convert(void* dest, uint32_t destFormat, uint32_t destPitch, const void* source, uint32_t sourceFormat,
             uint32_t sourcePitch, uint32_t width, uint32_t height) {
    uint8_t* destLevels[1] = {static_cast<uint8_t*>(dest)};
    const uint8_t* sourceLevels[1] = {static_cast<const uint8_t*>(source)};
    const uint32_t destPitches[1] = {destPitch};
    const uint32_t sourcePitches[1] = {sourcePitch};
    ImgBltImage(destLevels, destFormat, destPitch ? destPitches : nullptr, sourceLevels, sourceFormat,
                sourcePitch ? sourcePitches : nullptr, Coord2u{width, height}, 1, 0, nullptr);
}

// Makes the new object the texture's, releasing the old one (which must go).
void Swap(CDxTexture* texture, IDirect3DTexture9* replacement, uint32_t width, uint32_t height, uint32_t levels) {
    // The free must be tracked first, while m_buffer and m_byteSize still describe the old object;
    // both are overwritten below.
    MemTrackExternalFree(texture->m_buffer, MEM_EXTERNAL_KIND_VIDEO, texture->m_byteSize, texture->m_category);
    const uint32_t refCount = texture->m_buffer->Release();
    // The texture has to hold the last reference. If something else, such as a surface taken from
    // it, still kept the old object alive, its memory would stay in use although it was just
    // tracked as freed.
    ASSERT(!refCount);
    texture->m_buffer = replacement;
    texture->m_dims[0] = width;
    texture->m_dims[1] = height;
    texture->m_dims[2] = 1;
    texture->m_levels = levels;
    // Needs the new dims and level count set above. Format and bit depth carry over, so a
    // replacement must have been created in the texture's present format.
    texture->m_byteSize = Dx9TexByteSize(texture->m_type, texture->m_dims, levels, texture->m_bitDepth,
                                         texture->m_format);
    MemTrackExternalAlloc(replacement, MEM_EXTERNAL_KIND_VIDEO, texture->m_byteSize, 0, 0, texture->m_category);
}

// Locks a level of a texture that is still being filled. With no flags, Direct3D records the
// locked region as dirty by itself, so these copies need no AddDirtyRect, unlike those made
// through Dx9TexLockLevel.
bool LockNew(IDirect3DTexture9* texture, uint32_t level, D3DLOCKED_RECT* out) {
    return D3d9Succeeded(texture->LockRect(level, out, nullptr, 0)) && out->bits;
}

}  // namespace

void* Dx9TexLockLevel(CDxTexture* texture, uint32_t level, int32_t* pitch, uint32_t* format, bool readOnly) {
    ASSERTMSG(texture->m_buffer && texture->m_type == DDI_TEXTURE_2D, "m_buffer && m_type == DDI_TEXTURE_2D");
    ASSERTMSG(texture->m_devicePool == D3DPOOL_MANAGED, "m_devicePool == D3DPOOL_MANAGED");
    ASSERTMSG(level < texture->m_levels, "level < m_levels");
    // One flag covers the whole texture, so a second level cannot be locked until the first is
    // unlocked.
    ASSERTMSG(!(texture->m_flags & DDI_TEXTURE_LOCKED), "!(m_flags & DDI_TEXTURE_LOCKED)");
    *pitch = 0;
    *format = GR_FORMATS;
    IDirect3DTexture9* object = static_cast<IDirect3DTexture9*>(texture->m_buffer);
    D3DLOCKED_RECT locked = {};
    // Without the automatic dirty region, Direct3D does not learn from the lock what changed. A
    // writer has to name the rectangles at unlock, and a reader can name none and so avoid a
    // needless upload to video memory.
    const uint32_t flags = D3DLOCK_NO_DIRTY_UPDATE | (readOnly ? D3DLOCK_READONLY : 0);
    if (D3d9Failed(object->LockRect(level, &locked, nullptr, flags)))
        return nullptr;
    if (!locked.bits) {
        object->UnlockRect(level);
        return nullptr;
    }
    *format = texture->m_format;
    *pitch = static_cast<int32_t>(LockPitch(texture->m_format, texture->m_dims[0], level, locked.pitch));
    // Set only once the lock has succeeded. After a null return the level is not locked, and the
    // caller must not call the unlock.
    texture->m_flags |= DDI_TEXTURE_LOCKED;
    return locked.bits;
}

void Dx9TexUnlockLevel(CDxTexture* texture, uint32_t level, uint32_t rectCount, const int32_t (*rects)[4]) {
    ASSERTMSG(texture->m_buffer && texture->m_type == DDI_TEXTURE_2D, "m_buffer && m_type == DDI_TEXTURE_2D");
    ASSERTMSG(texture->m_devicePool == D3DPOOL_MANAGED, "m_devicePool == D3DPOOL_MANAGED");
    ASSERTMSG(texture->m_flags & DDI_TEXTURE_LOCKED, "m_flags & DDI_TEXTURE_LOCKED");
    // AddDirtyRect takes level-0 coordinates and has no level parameter, so rectangles are
    // accepted only with level 0.
    ASSERT(!rectCount || !level);
    IDirect3DTexture9* object = static_cast<IDirect3DTexture9*>(texture->m_buffer);
    for (uint32_t i = 0; i < rectCount; ++i) {
        const D3d9Rect rect = {rects[i][0], rects[i][1], rects[i][2], rects[i][3]};
        DX9_CHECK_RESULT(object->AddDirtyRect(&rect));
    }
    DX9_CHECK_RESULT(object->UnlockRect(level));
    texture->m_flags &= ~DDI_TEXTURE_LOCKED;
}

void* Dx9TexLock(CDxTexture* texture, uint32_t level, int32_t* pitch, uint32_t* format) {
    return Dx9TexLockLevel(texture, level, pitch, format, false);
}

void Dx9TexUnlockWhole(CDxTexture* texture, uint32_t level, uint32_t rectCount, const int32_t (*rects)[4]) {
    // A level-0 unlock without rectangles is taken as a change to the whole image, since the lock
    // itself recorded nothing as dirty. Other levels, and calls that bring their own rectangles,
    // pass through unchanged.
    if (!level && !rectCount) {
        const int32_t whole[1][4] = {
            {0, 0, static_cast<int32_t>(texture->m_dims[0]), static_cast<int32_t>(texture->m_dims[1])}};
        Dx9TexUnlockLevel(texture, 0, 1, whole);
        return;
    }
    Dx9TexUnlockLevel(texture, level, rectCount, rects);
}

// Copies levels 0 to levels - 1 into dest, one buffer per level, in the texture's own format and
// without a destination pitch. If a lock fails it returns false, and the buffers of earlier levels
// are already filled.
bool Dx9TexReadLevels(CDxTexture* texture, uint32_t levels, void* const* dest) {
    for (uint32_t level = 0; level < levels; ++level) {
        int32_t pitch = 0;
        uint32_t format = GR_FORMATS;
        const void* bits = Dx9TexLockLevel(texture, level, &pitch, &format, true);
        if (!bits)
            return false;
        Convert(dest[level], texture->m_format, 0, bits, format, static_cast<uint32_t>(pitch),
                Half(texture->m_dims[0], level), Half(texture->m_dims[1], level));
        // Goes straight to Dx9TexUnlockLevel with no rectangles: Dx9TexUnlockWhole would mark all
        // of level 0 dirty after a mere read.
        Dx9TexUnlockLevel(texture, level, 0, nullptr);
    }
    return true;
}

bool Dx9TexUploadBits(CDxTexture* texture, const DdiUploadDesc& desc) {
    const uint32_t width = texture->m_dims[0];
    const uint32_t height = texture->m_dims[1];
    // True only when the full source covers the full texture with no offset. Such an upload can
    // convert entire levels and needs no rectangle arithmetic.
    const bool whole = !desc.destX && !desc.destY && !desc.rect[0] && !desc.rect[1] &&
                       desc.rect[2] == desc.sourceWidth && desc.rect[3] == desc.sourceHeight &&
                       desc.sourceWidth == width && desc.sourceHeight == height;
    // The rectangle is the caller's: it is clipped to the source, and the
    // destination to the level, before anything is written.
    uint32_t left = desc.rect[0] < desc.sourceWidth ? desc.rect[0] : desc.sourceWidth;
    uint32_t top = desc.rect[1] < desc.sourceHeight ? desc.rect[1] : desc.sourceHeight;
    uint32_t right = desc.rect[2] < desc.sourceWidth ? desc.rect[2] : desc.sourceWidth;
    uint32_t bottom = desc.rect[3] < desc.sourceHeight ? desc.rect[3] : desc.sourceHeight;
    // An inverted rectangle collapses to an empty one here, so the unsigned differences right -
    // left and bottom - top below cannot wrap.
    right = right > left ? right : left;
    bottom = bottom > top ? bottom : top;
    uint32_t x = desc.destX;
    uint32_t y = desc.destY;
    // Taken in level-0 units, before the shifts below change x, y and the edges. With a 64-wide
    // source, a rect from 48 to 80 is clipped to 48..64; placed at x = 100 in a 128-wide texture
    // it marks columns 100 to 116.
    const int32_t dirty[1][4] = {{static_cast<int32_t>(x < width ? x : width), static_cast<int32_t>(y < height ? y : height),
                                  static_cast<int32_t>(x + (right - left) < width ? x + (right - left) : width),
                                  static_cast<int32_t>(y + (bottom - top) < height ? y + (bottom - top) : height)}};
    const uint32_t first = desc.firstLevel;
    const uint32_t end = desc.endLevel < texture->m_levels ? desc.endLevel : texture->m_levels;
    // Brings every size and coordinate to the first level to be written: with firstLevel 1, a
    // width of 256 starts at 128. The loop then halves them all together after each level.
    uint32_t levelWidth = width >> first, levelHeight = height >> first;
    uint32_t sourceWidth = desc.sourceWidth >> first, sourceHeight = desc.sourceHeight >> first;
    left >>= first, top >>= first, right >>= first, bottom >>= first, x >>= first, y >>= first;
    for (uint32_t level = first; level < end; ++level) {
        int32_t pitch = 0;
        uint32_t format = GR_FORMATS;
        void* bits = Dx9TexLockLevel(texture, level, &pitch, &format, false);
        if (!bits)
            return false;
        // The clamped sizes are separate variables, so the running values can go on to 0 while a
        // level still counts as at least one texel wide and high.
        const uint32_t levelW = levelWidth ? levelWidth : 1, levelH = levelHeight ? levelHeight : 1;
        // Source pitches and bits are indexed by the absolute level, not by the distance from
        // firstLevel, so entry 2 belongs to level 2 even when the upload starts there.
        const uint32_t sourcePitch = desc.sourcePitches ? desc.sourcePitches[level] : 0;
        if (whole) {
            Convert(bits, format, static_cast<uint32_t>(pitch), desc.sourceBits[level], desc.sourceFormat, sourcePitch,
                    levelW, levelH);
        } else if (x < levelW && y < levelH && right > left && bottom > top) {
            uint8_t* destLevels[1] = {static_cast<uint8_t*>(bits)};
            const uint32_t destPitches[1] = {static_cast<uint32_t>(pitch)};
            const uint8_t* sourceLevels[1] = {static_cast<const uint8_t*>(desc.sourceBits[level])};
            const uint32_t sourcePitches[1] = {sourcePitch};
            const uint32_t srcW = sourceWidth ? sourceWidth : 1, srcH = sourceHeight ? sourceHeight : 1;
            // The shifted edges can meet on small levels: a rect from 0 to 2 becomes 0 to 0 at
            // level 2, and the test above then skips the blit. The right and bottom edges are
            // limited to the source level's size.
            ImgBltRect(destLevels, format, Coord2u{x, y}, Coord2u{levelW, levelH}, destPitches, sourceLevels,
                       desc.sourceFormat, ImgRect{left, top, right < srcW ? right : srcW, bottom < srcH ? bottom : srcH},
                       Coord2u{srcW, srcH}, sourcePitch ? sourcePitches : nullptr, 1, 0, nullptr);
        }
        const bool marked = level == 0 && dirty[0][2] > dirty[0][0] && dirty[0][3] > dirty[0][1];
        // The dirty rectangle goes with level 0 alone and only if it is not empty; the other
        // levels are unlocked without one.
        Dx9TexUnlockLevel(texture, level, marked ? 1 : 0, marked ? dirty : nullptr);
        levelWidth >>= 1, levelHeight >>= 1, sourceWidth >>= 1, sourceHeight >>= 1;
        left >>= 1, top >>= 1, right >>= 1, bottom >>= 1, x >>= 1, y >>= 1;
    }
    return true;
}

void Dx9TexWrite3d(CDxTexture* texture, uint32_t levels, uint32_t format, const void* const* slices) {
    // One default texel (RGB 888, black) for a slice the source lacks.
    static constexpr uint8_t DEFAULT_TEXEL[4] = {0, 0, 0, 0};
    IDirect3DVolumeTexture9* object = static_cast<IDirect3DVolumeTexture9*>(texture->m_buffer);
    // Each entry of slices points to an array of level pointers. A 16-deep volume has 4 slices at
    // level 2, which are read from slices[0] to slices[3], entry 2 of each.
    for (uint32_t level = 0; level < levels; ++level) {
        ASSERTMSG(texture->m_buffer && texture->m_type == DDI_TEXTURE_3D, "m_buffer && m_type == DDI_TEXTURE_3D");
        ASSERTMSG(level < texture->m_levels, "level < m_levels");
        ASSERTMSG(texture->m_devicePool == D3DPOOL_MANAGED, "m_devicePool == D3DPOOL_MANAGED");
        ASSERTMSG(texture->m_format != GR_FORMAT_3DC, "m_format != GR_FORMAT_3DC");
        D3DLOCKED_BOX box = {};
        const D3d9Result locked = object->LockBox(level, &box, nullptr, 0);
        DX9_CHECK_RESULT(locked);
        if (D3d9Failed(locked) || !box.bits)
            return;
        const uint32_t width = Half(texture->m_dims[0], level);
        const uint32_t height = Half(texture->m_dims[1], level);
        const uint32_t depth = Half(texture->m_dims[2], level);
        uint8_t* dest = static_cast<uint8_t*>(box.bits);
        for (uint32_t slice = 0; slice < depth; ++slice) {
            const void* const* sliceLevels = static_cast<const void* const*>(slices ? slices[slice] : nullptr);
            const void* source = sliceLevels ? sliceLevels[level] : nullptr;
            if (source)
                Convert(dest, texture->m_format, static_cast<uint32_t>(box.rowPitch), source, format, 0, width, height);
            else
                Convert(dest, texture->m_format, static_cast<uint32_t>(box.rowPitch), DEFAULT_TEXEL, GR_FORMAT_RGB_888,
                        0, 1, 1);
            // Slices lie slicePitch bytes apart in the locked box, a distance the driver chooses
            // and which may exceed rowPitch times the height.
            dest += box.slicePitch;
        }
        DX9_CHECK_RESULT(object->UnlockBox(level));
    }
}

bool Dx9TexWriteCube(CDxTexture* texture, uint32_t levels, uint32_t format, const void* const* faces) {
    // A placeholder keeps its own image, and the caller is told that the write succeeded.
    if (texture->m_flags & DDI_TEXTURE_PLACEHOLDER)
        return true;
    IDirect3DCubeTexture9* object = static_cast<IDirect3DCubeTexture9*>(texture->m_buffer);
    for (uint32_t face = 0; face < 6; ++face) {
        const void* const* faceLevels = static_cast<const void* const*>(faces[face]);
        for (uint32_t level = 0; level < levels; ++level) {
            ASSERTMSG(texture->m_buffer && texture->m_type == DDI_TEXTURE_CUBE, "m_buffer && m_type == DDI_TEXTURE_CUBE");
            ASSERTMSG(texture->m_devicePool == D3DPOOL_MANAGED, "m_devicePool == D3DPOOL_MANAGED");
            // The index is used directly as the Direct3D face, so faces must be ordered +X, -X,
            // +Y, -Y, +Z, -Z.
            const D3DCUBEMAP_FACES cubeFace = static_cast<D3DCUBEMAP_FACES>(face);
            D3DLOCKED_RECT locked = {};
            if (D3d9Failed(object->LockRect(cubeFace, level, &locked, nullptr, 0)) || !locked.bits) {
                object->UnlockRect(cubeFace, level);
                return false;
            }
            Convert(locked.bits, texture->m_format, static_cast<uint32_t>(locked.pitch), faceLevels[level], format, 0,
                    Half(texture->m_dims[0], level), Half(texture->m_dims[1], level));
            DX9_CHECK_RESULT(object->UnlockRect(cubeFace, level));
        }
    }
    return true;
}

// Drops the top level: 512 x 256 with 10 levels becomes 256 x 128 with 9. False means that a
// creation or lock failed. True also covers the cases left unchanged: a substitute, a side of 4 or
// less, a single level, or dims that are not exactly half.
bool Dx9TexDownres(CDxTexture* texture, uint32_t lowWidth, uint32_t lowHeight) {
    ASSERTMSG(texture->m_buffer && texture->m_type == DDI_TEXTURE_2D, "m_buffer && (m_type == DDI_TEXTURE_2D)");
    ASSERTMSG(texture->m_devicePool == D3DPOOL_MANAGED, "m_devicePool == D3DPOOL_MANAGED");
    if (texture->m_flags & DDI_TEXTURE_SUBSTITUTE)
        return true;
    ASSERT(!(texture->m_flags & NO_TARGET_FLAGS));
    const uint32_t width = texture->m_dims[0];
    const uint32_t height = texture->m_dims[1];
    if (width <= 4 || height <= 4 || texture->m_levels <= 1)
        return true;
    if (width != 2 * lowWidth || height != 2 * lowHeight) {
        LogPrintfA(LOG_ERROR, "error during downres:  bad dimensions");
        LogPrintfA(LOG_ERROR, "m_dims.x:%u lowResDims.x:%u m_dims.y:%u lowResDims.y:%u", width, lowWidth, height,
                   lowHeight);
        LogPrintfA(LOG_ERROR, "m_levels%u", texture->m_levels);
        return true;
    }
    IDirect3DTexture9* made = nullptr;
    const D3DFORMAT format = Dx9TexGetD3dFormat(texture->m_format);
    if (D3d9Failed(texture->m_context->device->CreateTexture(lowWidth, lowHeight, texture->m_levels - 1, 0, format,
                                                             texture->m_devicePool, &made)) ||
        !made)
        return false;
    // Holds the new texture until Detach hands it to Swap, so the early returns below need not
    // release it.
    TRef<IDirect3DTexture9> low = TRef<IDirect3DTexture9>::Adopt(made);
    IDirect3DTexture9* old = static_cast<IDirect3DTexture9*>(texture->m_buffer);
    for (uint32_t level = 0; level + 1 < texture->m_levels; ++level) {
        D3DLOCKED_RECT dest = {};
        D3DLOCKED_RECT source = {};
        if (!LockNew(low.Get(), level, &dest))
            return false;
        // New level n is old level n + 1, which has the same size, so the copy changes no texels
        // and only bridges differing pitches.
        if (D3d9Failed(old->LockRect(level + 1, &source, nullptr, D3DLOCK_READONLY)) || !source.bits) {
            low->UnlockRect(level);
            return false;
        }
        Convert(dest.bits, texture->m_format, LockPitch(texture->m_format, lowWidth, level, dest.pitch), source.bits,
                texture->m_format, LockPitch(texture->m_format, width, level + 1, source.pitch),
                Half(lowWidth, level), Half(lowHeight, level));
        DX9_CHECK_RESULT(low->UnlockRect(level));
        DX9_CHECK_RESULT(old->UnlockRect(level + 1));
    }
    Swap(texture, low.Detach(), lowWidth, lowHeight, texture->m_levels - 1);
    return true;
}

bool Dx9TexUpres(CDxTexture* texture, uint32_t format, const void* bits, uint32_t highWidth, uint32_t highHeight) {
    ASSERTMSG(texture->m_buffer && texture->m_type == DDI_TEXTURE_2D, "m_buffer && m_type == DDI_TEXTURE_2D");
    ASSERTMSG(texture->m_devicePool == D3DPOOL_MANAGED, "m_devicePool == D3DPOOL_MANAGED");
    if (texture->m_flags & DDI_TEXTURE_SUBSTITUTE)
        return true;
    const uint32_t width = texture->m_dims[0];
    const uint32_t height = texture->m_dims[1];
    // The high dims and format come from the texture's file: a mismatch is
    // reported and the low image kept.
    if (width != highWidth / 2 || height != highHeight / 2) {
        LogPrintfA(LOG_ERROR, "m_dims.x:%u m_dims.y:%u highResDims.x:%u highResDims.y%u", width, height, highWidth,
                   highHeight);
        // A file image no larger than the texture in either direction has nothing to add, so 256 x
        // 256 over 256 x 256 counts as done. A 512 x 512 image for a 128 x 128 texture skips a
        // level and fails.
        if (highWidth <= width && highHeight <= height)
            return true;
        LogPrintfA(LOG_ERROR, "error in CDxTexture::Upres bad dimensions");
        return false;
    }
    uint32_t bitDepth = 0;
    // The file's format must resolve, for this adapter and these flags, to the format the texture
    // already has, because the old levels are copied across and m_format and m_bitDepth stay as
    // they are.
    if (texture->m_format != Dx9TexGetCompatibleFormat(texture->m_context, format, texture->m_flags, &bitDepth)) {
        LogPrintfA(LOG_ERROR, "error in CDxTexture::Upres format %u for a texture of format %u", format,
                   texture->m_format);
        return false;
    }
    ASSERT(!(texture->m_flags & NO_TARGET_FLAGS));
    IDirect3DTexture9* made = nullptr;
    if (D3d9Failed(texture->m_context->device->CreateTexture(highWidth, highHeight, texture->m_levels + 1, 0,
                                                             Dx9TexGetD3dFormat(texture->m_format),
                                                             texture->m_devicePool, &made)) ||
        !made)
        return false;
    TRef<IDirect3DTexture9> high = TRef<IDirect3DTexture9>::Adopt(made);
    D3DLOCKED_RECT top = {};
    if (!LockNew(high.Get(), 0, &top))
        return false;
    // Only the new top level comes from the caller's bits, converted from the file's format if
    // that differs.
    Convert(top.bits, texture->m_format, LockPitch(texture->m_format, highWidth, 0, top.pitch), bits, format, 0,
            highWidth, highHeight);
    DX9_CHECK_RESULT(high->UnlockRect(0));
    IDirect3DTexture9* old = static_cast<IDirect3DTexture9*>(texture->m_buffer);
    // The bound is inclusive because the new texture has one level more: old levels 0 to m_levels
    // - 1 become new levels 1 to m_levels.
    for (uint32_t level = 1; level <= texture->m_levels; ++level) {
        D3DLOCKED_RECT dest = {};
        D3DLOCKED_RECT source = {};
        if (!LockNew(high.Get(), level, &dest))
            return false;
        if (D3d9Failed(old->LockRect(level - 1, &source, nullptr, D3DLOCK_READONLY)) || !source.bits) {
            high->UnlockRect(level);
            return false;
        }
        Convert(dest.bits, texture->m_format, LockPitch(texture->m_format, highWidth, level, dest.pitch), source.bits,
                texture->m_format, LockPitch(texture->m_format, width, level - 1, source.pitch),
                Half(highWidth, level), Half(highHeight, level));
        DX9_CHECK_RESULT(high->UnlockRect(level));
        DX9_CHECK_RESULT(old->UnlockRect(level - 1));
    }
    Swap(texture, high.Detach(), highWidth, highHeight, texture->m_levels + 1);
    return true;
}
