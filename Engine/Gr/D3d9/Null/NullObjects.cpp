/*
 * Implements the resource objects of the null back end: lifetime, locking, dirty tracking and
 * query answers. A logged method opens a CNullCall, takes its injected fault or does its own
 * checks, then passes the work to a shared base (LockLevel, LockBytes, UnlockLevel) and ends with
 * Done. Writes through a lock land in host bytes; managed textures note dirty boxes at lock time,
 * and Upload later moves them to the copy that draws sample or to the rasteriser. Buffers keep
 * byte ranges instead: what was written, what draws read, and what a discard must fill again. A
 * texture's pool and usage have to be set before Build, because its level surfaces copy them.
 */
#include <algorithm>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/Null/NullDevice.h"

namespace {

// The level-0 box of a locked region of a level.
D3DBOX ToLevelZero(const D3DBOX& box, uint32_t level) {
    // Shifting gives the level-0 pixels a level's pixels cover: at level 2, columns 1 to 2 become
    // 4 to 8. Depth is scaled too, so a 2D texture's back of 1 becomes 4 here and is clipped in
    // MarkDirty.
    return D3DBOX{box.left << level, box.top << level, box.right << level, box.bottom << level, box.front << level,
                  box.back << level};
}

// True for a non-empty box within the image. The bounds are half-open, so right may equal the
// width.
bool BoxInside(const D3DBOX& box, const NullImage& image, uint32_t blockDim) {
    if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back || box.right > image.width ||
        box.bottom > image.height || box.back > image.depth)
        return false;
    // With 4 x 4 blocks, left and top must be on a block boundary, while right and bottom may also
    // end at the image edge. In an image 10 wide, a right of 8 or 10 passes and 6 is refused.
    // Depth has no such rule, as blocks are flat.
    if (blockDim == 1)
        return true;
    // Compressed formats lock whole blocks.
    return box.left % blockDim == 0 && box.top % blockDim == 0 &&
           (box.right % blockDim == 0 || box.right == image.width) &&
           (box.bottom % blockDim == 0 || box.bottom == image.height);
}

// Equal boxes hold each other, so marking the same region twice adds nothing.
bool BoxHolds(const D3DBOX& outer, const D3DBOX& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.front <= inner.front &&
           outer.right >= inner.right && outer.bottom >= inner.bottom && outer.back >= inner.back;
}

// The image matters only for a null rect, which means the whole of it; a given rect becomes depth
// slice 0 to 1. Negative coordinates wrap to huge unsigned values in the casts, so callers use the
// box of a given rect only once ValidRect has passed.
D3DBOX BoxOf(const D3d9Rect* rect, const NullImage& image) {
    if (!rect)
        return D3DBOX{0, 0, image.width, image.height, 0, image.depth};
    return D3DBOX{static_cast<uint32_t>(rect->left), static_cast<uint32_t>(rect->top),
                  static_cast<uint32_t>(rect->right), static_cast<uint32_t>(rect->bottom), 0, 1};
}

// Null passes, since it stands for the whole image. Only sign and order are checked here, as the
// rect comes without its image; the upper bounds are left to the caller.
bool ValidRect(const D3d9Rect* rect) {
    return !rect || (rect->left >= 0 && rect->top >= 0 && rect->right > rect->left && rect->bottom > rect->top);
}

}  // namespace

// --- objects -----------------------------------------------------------------------

CNullObject::CNullObject(CNullDevice* device, const char* kind) : m_device(device) {
    // The name is the kind plus a number from the device, such as "vb12". Level surfaces pass a
    // null kind: they take no number and build their name from their container's. The device
    // pointer is stored without a reference, so the device has to outlive the object.
    m_name[0] = 0;
    if (kind)
        StrPrintf(m_name, sizeof(m_name), "%s%u", kind, device->NextObjectNumber());
    device->AddObject(this);
}

// By now the derived parts are already destroyed, so ObjectGone can rely only on the CNullObject
// fields. It is called only for an object that has a GPU copy.
CNullObject::~CNullObject() {
    if (m_rasterData && m_device->Raster())
        m_device->Raster()->ObjectGone(this);
    m_device->RemoveObject(this);
}

uint32_t CNullObject::DoRelease() {
    // The count is kept in a local because the object may be gone when it is returned. The delete
    // goes through the virtual destructor, so the whole derived object is destroyed.
    unsigned left;
    if (m_refs.Release(&left))
        MemDelete(this);
    return left;
}

// The caller receives its own reference to the device and has to release it.
D3d9Result CNullObject::DoGetDevice(IDirect3DDevice9** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

// --- surfaces ------------------------------------------------------------------------

CNullSurface::CNullSurface(CNullDevice* device, CNullTextureBase* container, NullImage* image, uint32_t level,
                           uint32_t face)
    : CNullObject(device, container ? nullptr : "surf"), m_container(container),
      m_image(image ? image : &m_ownImage), m_level(level), m_face(face) {
    // Pool and usage are copied once, so they must be final on the texture before Build makes its
    // surfaces. Names follow the container, such as "tex3.L2" or "cube4.F5L0".
    if (container) {
        m_pool = container->m_pool;
        m_usage = container->m_usage;
        if (container->m_type == D3DRTYPE_CUBETEXTURE)
            StrPrintf(m_name, sizeof(m_name), "%s.F%uL%u", container->Name(), face, level);
        else
            StrPrintf(m_name, sizeof(m_name), "%s.L%u", container->Name(), level);
    }
}

// A level surface has no life of its own: its references count on the texture. Holding one level
// therefore keeps the whole texture alive, and the surface's own count is left alone until the
// texture deletes it.
uint32_t CNullSurface::AddRef() { return m_container ? m_container->DoAddRef() : DoAddRef(); }
uint32_t CNullSurface::Release() { return m_container ? m_container->DoRelease() : DoRelease(); }

D3d9Result CNullSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{m_image->format, D3DRTYPE_SURFACE, m_usage,         m_pool, m_multiSample,
                            m_multiSampleQuality, m_image->width, m_image->height};
    return D3D_OK;
}

D3d9Result CNullSurface::LockRect(D3DLOCKED_RECT* locked, const D3d9Rect* rect, uint32_t flags) {
    // A texture level goes through LockLevel, so that locking by surface or by texture obeys the
    // same pool and usage rules and marks the same dirty region. The checks further down serve
    // standalone surfaces only.
    if (m_container) {
        CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_LockRect, Name());
        D3d9Result result = call.Fault();
        void* bits = nullptr;
        uint32_t pitch = 0, slice = 0;
        D3DBOX box = BoxOf(rect, *m_image);
        if (result == D3D_OK && (!locked || !ValidRect(rect)))
            result = D3DERR_INVALIDCALL;
        // Null is passed on as null, not as a box of full size, because LockLevel refuses a
        // discard that comes with a box.
        if (result == D3D_OK)
            result = m_container->LockLevel(m_face, m_level, rect ? &box : nullptr, flags, &bits,
                                            &pitch, &slice);
        // Written on failure too: the caller then gets a null pointer and a pitch of 0, not stale
        // values.
        if (locked)
            *locked = D3DLOCKED_RECT{static_cast<int32_t>(pitch), bits};
        return call.Done(result, "%s, 0x%x", rect ? "rect" : "null", flags);
    }
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_LockRect, Name());
    D3d9Result result = call.Fault();
    NullFormatInfo info;
    // info is filled only for a known format, so the condition below tests known before it reads
    // any field of info.
    const bool known = NullGetFormatInfo(m_image->format, &info);
    const D3DBOX box = BoxOf(rect, *m_image);
    const bool lockableDepth = m_image->format == D3DFMT_D16_LOCKABLE;
    // Besides bad arguments and a second lock, this refuses multisampled surfaces, render targets
    // not made lockable, and depth surfaces in any format but D3DFMT_D16_LOCKABLE.
    if (result == D3D_OK &&
        (!locked || !known || !info.blockBytes || m_image->locked || !ValidRect(rect) ||
         !BoxInside(box, *m_image, info.blockDim) || m_multiSample != D3DMULTISAMPLE_NONE ||
         (IsRenderTarget() && !m_lockable) || (IsDepth() && !lockableDepth)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        // The GPU has drawn since the host bytes were current. They are fetched before the pointer
        // is handed out, or the caller would read old pixels, and a partial write would be mixed
        // with them.
        if (m_image->hostStale && m_device->Raster())
            m_device->Raster()->Pull(this);
        // Writes through the pointer cannot be seen, so any lock that is not read-only counts as a
        // write. It is noted now, as the unlock has no flags to tell the two apart.
        if (!(flags & D3DLOCK_READONLY))
            m_image->gpuStale = true;
        // The pointer is to the box's first pixel or block, but the pitch is still that of a full
        // image row.
        m_image->locked = true;
        *locked = D3DLOCKED_RECT{static_cast<int32_t>(m_image->pitch),
                                 m_image->bytes.Data() + m_image->Offset(box.left, box.top, 0)};
    } else if (locked) {
        *locked = D3DLOCKED_RECT{0, nullptr};
    }
    return call.Done(result, "%s, 0x%x", rect ? "rect" : "null", flags);
}

D3d9Result CNullSurface::UnlockRect() {
    if (m_container) {
        CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_UnlockRect, Name());
        return call.Done(m_container->UnlockLevel(m_face, m_level));
    }
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_UnlockRect, Name());
    // The result is taken before the flag is cleared; unlocking a surface that is not locked is an
    // error.
    const D3d9Result result = m_image->locked ? D3D_OK : D3DERR_INVALIDCALL;
    m_image->locked = false;
    return call.Done(result);
}

// --- textures ------------------------------------------------------------------------

CNullTextureBase::CNullTextureBase(CNullDevice* device, const char* kind, D3DRESOURCETYPE type)
    : CNullObject(device, kind), m_type(type) {}

// The texture owns its level surfaces. They are deleted directly because their Release would only
// count down the texture that is already being destroyed. The images they point into are members,
// so they are still there while this body runs.
CNullTextureBase::~CNullTextureBase() {
    for (CNullSurface* surface : m_surfaces)
        MemDelete(static_cast<CNullObject*>(surface));
}

// Needs m_pool and m_usage set beforehand. On false, some images may be allocated and no surface
// has been made.
bool CNullTextureBase::Build(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t faces,
                             D3DFORMAT format) {
    m_format = format;
    m_levels = levels;
    m_faces = faces;
    // Sized once, before any surface is made: the surfaces keep pointers into this array, so
    // resizing it later could leave them dangling.
    m_images.SetCount(levels * faces);
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t level = 0; level < levels; ++level) {
            // Each level halves the size and stops at 1: a 16 x 4 texture has a level 3 of 2 x 1.
            const uint32_t w = width >> level ? width >> level : 1;
            const uint32_t h = height >> level ? height >> level : 1;
            const uint32_t d = depth >> level ? depth >> level : 1;
            if (!m_images[face * levels + level].Allocate(format, w, h, d))
                return false;
        }
    }
    // Volume levels have no surface objects; they are described and locked through their images.
    // Surfaces are added in the same face-major order as the images, so one index serves both
    // arrays.
    if (m_type != D3DRTYPE_VOLUMETEXTURE) {
        for (uint32_t face = 0; face < faces; ++face) {
            for (uint32_t level = 0; level < levels; ++level) {
                CNullSurface* surface = MemNew<CNullSurface>(MemCategoryGetDDI(), m_device, this,
                                                             &m_images[face * levels + level], level, face);
                m_surfaces.Add(surface);
            }
        }
    }
    // Makes the first Upload send the whole texture, including texels that were never locked.
    if (m_pool == D3DPOOL_MANAGED)
        MarkAllDirty();
    return true;
}

// Returns null for a face or level out of range, which is the bounds check LockLevel and
// UnlockLevel rely on.
NullImage* CNullTextureBase::Level(uint32_t face, uint32_t level) {
    return face < m_faces && level < m_levels ? &m_images[face * m_levels + level] : nullptr;
}

// The dirty region is a union, and each of its boxes sends its share of
// every level at the next upload: a box inside one already held adds
// nothing, and the boxes inside a new one go (a new texture is all dirty,
// and its loader's lock of each level would otherwise send every level
// once more per lock).
void CNullTextureBase::MarkDirty(uint32_t face, const D3DBOX& levelZeroBox) {
    if (face >= 6 || !m_images.Count())
        return;
    // A lower level's box scaled up may reach past the texture (a 2D
    // texture's depth too); the upload clips it there the same.
    const NullImage& top = m_images[0];
    D3DBOX box = levelZeroBox;
    box.right = std::min(box.right, top.width);
    box.bottom = std::min(box.bottom, top.height);
    box.back = std::min(box.back, top.depth);
    TArray<D3DBOX>& dirty = m_dirty[face];
    for (const D3DBOX& held : dirty) {
        if (BoxHolds(held, box))
            return;
    }
    // The last box fills the hole. Going from the end down, that box has already been tested, so
    // none is skipped.
    for (uint32_t i = dirty.Count(); i-- > 0;) {
        if (BoxHolds(box, dirty[i])) {
            dirty[i] = dirty.Top();
            dirty.SetCount(dirty.Count() - 1);
        }
    }
    dirty.Add(box);
}

// One full box per face replaces whatever was held, as it would contain it anyway. Level 0 is read
// without a check, so the texture must have been built.
void CNullTextureBase::MarkAllDirty() {
    const NullImage& top = m_images[0];
    for (uint32_t face = 0; face < m_faces; ++face) {
        m_dirty[face].Clear();
        m_dirty[face].Add(D3DBOX{0, 0, top.width, top.height, 0, top.depth});
    }
}

// Without a rasteriser the dirty bytes are copied into each image's uploaded array; with one, the
// same boxes are handed to it. Writes made after this stay invisible to draws until the next call.
void CNullTextureBase::Upload() {
    if (m_pool != D3DPOOL_MANAGED)
        return;
    // Every draw asks each bound texture; most have nothing new.
    bool dirty = false;
    for (uint32_t face = 0; face < m_faces && !dirty; ++face)
        dirty = m_dirty[face].Count() != 0;
    if (!dirty)
        return;
    NullFormatInfo info;
    NullGetFormatInfo(m_format, &info);
    for (uint32_t face = 0; face < m_faces; ++face) {
        for (const D3DBOX& box : m_dirty[face]) {
            for (uint32_t level = 0; level < m_levels; ++level) {
                NullImage& image = m_images[face * m_levels + level];
                // The sampled copy is made at the first upload, and never when a rasteriser holds
                // the texture, which saves a second set of host bytes.
                if (!m_device->Raster() && image.uploaded.Count() != image.bytes.Count())
                    image.uploaded.SetCount(image.bytes.Count());
                // The level's share of the box, widened to whole blocks.
                const uint32_t dim = info.blockDim;
                // Left and top round down, right and bottom round up, so a partly covered texel is
                // included. Columns 5 to 9 at level 2 give 5 >> 2 = 1 and (9 + 3) >> 2 = 3. With 4
                // x 4 blocks the left of 1 then drops to 0.
                const uint32_t left = (box.left >> level) / dim * dim;
                const uint32_t top = (box.top >> level) / dim * dim;
                uint32_t right = ((box.right + (1u << level) - 1) >> level);
                uint32_t bottom = ((box.bottom + (1u << level) - 1) >> level);
                // Rounding up can pass the edge when sizes are odd: a width of 5 gives level 1 a
                // width of 2, but (5 + 1) >> 1 is 3.
                right = right < image.width ? right : image.width;
                bottom = bottom < image.height ? bottom : image.height;
                const uint32_t front = box.front >> level;
                uint32_t back = (box.back + (1u << level) - 1) >> level;
                back = back < image.depth ? back : image.depth;
                // A box may have no share of a lower level. In a width of 5, columns 4 to 5 at
                // level 1 give a left of 2 and a right clipped to 2. Without this test the row
                // size below would be computed from an empty span.
                if (left >= right || top >= bottom)
                    continue;
                if (INullRaster* raster = m_device->Raster()) {
                    raster->UploadBox(this, face, level, D3DBOX{left, top, right, bottom, front, back});
                    continue;
                }
                // Counts whole blocks, rounding up: columns 0 to 3 of a compressed level are one
                // block, so one block's bytes are copied per row.
                const uint32_t rowBytes = ((right - left + dim - 1) / dim) * info.blockBytes;
                for (uint32_t z = front; z < back; ++z) {
                    // Steps one row of blocks at a time. top was rounded down to a block boundary,
                    // as Offset requires.
                    for (uint32_t y = top; y < bottom; y += dim) {
                        const uint32_t at = image.Offset(left, y, z);
                        std::memcpy(image.uploaded.Data() + at, image.bytes.Data() + at, rowBytes);
                    }
                }
            }
        }
        // Emptied only after every level has had its share of every box.
        m_dirty[face].Clear();
    }
}

// The three outputs are cleared first, so a refused lock leaves a null pointer and zero pitches.
// They are written without a check, so callers pass the addresses of their own locals.
D3d9Result CNullTextureBase::LockLevel(uint32_t face, uint32_t level, const D3DBOX* box,
                                       uint32_t flags, void** bits, uint32_t* pitch, uint32_t* slicePitch) {
    *bits = nullptr;
    *pitch = 0;
    *slicePitch = 0;
    NullImage* image = Level(face, level);
    NullFormatInfo info;
    if (!image || image->locked || !NullGetFormatInfo(m_format, &info) || !info.blockBytes)
        return D3DERR_INVALIDCALL;
    const bool dynamic = (m_usage & D3DUSAGE_DYNAMIC) != 0;
    // Default-pool textures can be locked only when dynamic, and render targets and depth textures
    // not at all.
    if ((m_pool == D3DPOOL_DEFAULT && !dynamic) || (m_usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    // A discard gives up the old contents of the whole level, so it needs a dynamic texture and no
    // box.
    if ((flags & D3DLOCK_DISCARD) && (!dynamic || box))
        return D3DERR_INVALIDCALL;
    const D3DBOX whole{0, 0, image->width, image->height, 0, image->depth};
    const D3DBOX region = box ? *box : whole;
    if (!BoxInside(region, *image, info.blockDim))
        return D3DERR_INVALIDCALL;
    // The region is kept in level-0 pixels, so one list serves all levels; a lock of a lower level
    // therefore also sends the matching part of the others. With D3DLOCK_NO_DIRTY_UPDATE the
    // caller reports its changes through the AddDirty calls. Other pools keep no boxes here and
    // only flag the image as newer than its GPU copy.
    if (m_pool == D3DPOOL_MANAGED && !(flags & (D3DLOCK_NO_DIRTY_UPDATE | D3DLOCK_READONLY)))
        MarkDirty(face, ToLevelZero(region, level));
    else if (m_pool != D3DPOOL_MANAGED && !(flags & D3DLOCK_READONLY))
        image->gpuStale = true;
    image->locked = true;
    // Counts the locked levels of all faces. It has to change together with image->locked, here
    // and in UnlockLevel.
    ++m_lockedLevels;
    *bits = image->bytes.Data() + image->Offset(region.left, region.top, region.front);
    *pitch = image->pitch;
    *slicePitch = image->slicePitch;
    return D3D_OK;
}

// Moves no bytes: the dirty region was recorded by the lock, and the copy waits for Upload.
D3d9Result CNullTextureBase::UnlockLevel(uint32_t face, uint32_t level) {
    NullImage* image = Level(face, level);
    if (!image || !image->locked)
        return D3DERR_INVALIDCALL;
    image->locked = false;
    --m_lockedLevels;
    return D3D_OK;
}

// Without a rasteriser the call is only logged, and the lower levels keep the bytes they had.
void CNullTexture::GenerateMipSubLevels() {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_GenerateMipSubLevels, Name());
    if (m_device->Raster())
        m_device->Raster()->GenerateMips(this);
    call.Done(D3D_OK);
}

D3d9Result CNullTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
    if (level >= m_levels || !desc)
        return D3DERR_INVALIDCALL;
    // The first m_levels surfaces are those of face 0, so the level alone is the index.
    return m_surfaces[level]->GetDesc(desc);
}

D3d9Result CNullTexture::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_GetSurfaceLevel, Name());
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (level >= m_levels || !surface))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        // The reference is taken on the texture, which is also where the surface's Release gives
        // it back.
        DoAddRef();
        *surface = m_surfaces[level];
    } else if (surface) {
        *surface = nullptr;
    }
    return call.Done(result, "%u", level);
}

D3d9Result CNullTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3d9Rect* rect, uint32_t flags) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_LockRect, Name());
    D3d9Result result = call.Fault();
    void* bits = nullptr;
    uint32_t pitch = 0, slice = 0;
    if (result == D3D_OK && (!locked || !ValidRect(rect)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        // Reached only after ValidRect has passed, so the casts in BoxOf cannot wrap. Level 0 is
        // passed whatever the level, as its size would matter only for a null rect, and then the
        // box is not used.
        const D3DBOX box = BoxOf(rect, m_images[0]);
        result = LockLevel(0, level, rect ? &box : nullptr, flags, &bits, &pitch, &slice);
    }
    if (locked)
        *locked = D3DLOCKED_RECT{static_cast<int32_t>(pitch), bits};
    // Two log forms, because the rect's fields can be read only when there is one.
    if (rect)
        return call.Done(result, "%u, {%i, %i, %i, %i}, 0x%x", level, rect->left, rect->top, rect->right,
                         rect->bottom, flags);
    return call.Done(result, "%u, null, 0x%x", level, flags);
}

D3d9Result CNullTexture::UnlockRect(uint32_t level) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_UnlockRect, Name());
    return call.Done(UnlockLevel(0, level), "%u", level);
}

D3d9Result CNullTexture::AddDirtyRect(const D3d9Rect* rect) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_AddDirtyRect, Name());
    if (!rect) {
        MarkAllDirty();
        return call.Done(D3D_OK, "null");
    }
    const D3DBOX box = BoxOf(rect, m_images[0]);
    // The rect is in level-0 pixels. One that reaches past the texture is refused, not clipped.
    D3d9Result result = ValidRect(rect) && box.right <= m_images[0].width && box.bottom <= m_images[0].height
                            ? D3D_OK
                            : D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        MarkDirty(0, box);
    return call.Done(result, "{%i, %i, %i, %i}", rect->left, rect->top, rect->right, rect->bottom);
}

void CNullCubeTexture::GenerateMipSubLevels() {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_GenerateMipSubLevels, Name());
    if (m_device->Raster())
        m_device->Raster()->GenerateMips(this);
    call.Done(D3D_OK);
}

D3d9Result CNullCubeTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
    if (level >= m_levels || !desc)
        return D3DERR_INVALIDCALL;
    // Describes face 0, which serves for the others because Build gives every face the same sizes.
    return m_surfaces[level]->GetDesc(desc);
}

D3d9Result CNullCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** surface) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_GetCubeMapSurface, Name());
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (face >= 6 || level >= m_levels || !surface))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        // As with a 2D texture, the reference goes to the container. The index is face-major: with
        // 5 levels, face 2 level 1 is surface 11.
        DoAddRef();
        *surface = m_surfaces[face * m_levels + level];
    } else if (surface) {
        *surface = nullptr;
    }
    return call.Done(result, "%u, %u", face, level);
}

D3d9Result CNullCubeTexture::LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked,
                                      const D3d9Rect* rect, uint32_t flags) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_LockRect, Name());
    D3d9Result result = call.Fault();
    void* bits = nullptr;
    uint32_t pitch = 0, slice = 0;
    if (result == D3D_OK && (!locked || !ValidRect(rect)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        const D3DBOX box = BoxOf(rect, m_images[0]);
        result = LockLevel(face, level, rect ? &box : nullptr, flags, &bits, &pitch, &slice);
    }
    if (locked)
        *locked = D3DLOCKED_RECT{static_cast<int32_t>(pitch), bits};
    return call.Done(result, "%u, %u, %s, 0x%x", face, level, rect ? "rect" : "null", flags);
}

D3d9Result CNullCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_UnlockRect, Name());
    return call.Done(UnlockLevel(face, level), "%u, %u", face, level);
}

D3d9Result CNullCubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, const D3d9Rect* rect) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_AddDirtyRect, Name());
    D3d9Result result = face < 6 && ValidRect(rect) ? D3D_OK : D3DERR_INVALIDCALL;
    // A null rect marks the whole of this face and leaves the other five as they are. A rect past
    // the edge is clipped by MarkDirty.
    if (result == D3D_OK)
        MarkDirty(face, BoxOf(rect, m_images[0]));
    return call.Done(result, "%u, %s", face, rect ? "rect" : "null");
}

void CNullVolumeTexture::GenerateMipSubLevels() {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_GenerateMipSubLevels, Name());
    call.Done(D3D_OK);
}

D3d9Result CNullVolumeTexture::GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) {
    if (level >= m_levels || !desc)
        return D3DERR_INVALIDCALL;
    // Read from the image, since volume textures have no level surfaces to ask.
    const NullImage& image = m_images[level];
    *desc = D3DVOLUME_DESC{m_format, D3DRTYPE_VOLUME, m_usage, m_pool, image.width, image.height, image.depth};
    return D3D_OK;
}

D3d9Result CNullVolumeTexture::LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_LockBox, Name());
    D3d9Result result = call.Fault();
    void* bits = nullptr;
    uint32_t pitch = 0, slice = 0;
    if (result == D3D_OK && !locked)
        result = D3DERR_INVALIDCALL;
    // The box goes through as given; LockLevel checks its order, bounds and block alignment.
    if (result == D3D_OK)
        result = LockLevel(0, level, box, flags, &bits, &pitch, &slice);
    if (locked)
        *locked = D3DLOCKED_BOX{static_cast<int32_t>(pitch), static_cast<int32_t>(slice), bits};
    return call.Done(result, "%u, %s, 0x%x", level, box ? "box" : "null", flags);
}

D3d9Result CNullVolumeTexture::UnlockBox(uint32_t level) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_UnlockBox, Name());
    return call.Done(UnlockLevel(0, level), "%u", level);
}

D3d9Result CNullVolumeTexture::AddDirtyBox(const D3DBOX* box) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_AddDirtyBox, Name());
    if (box)
        MarkDirty(0, *box);
    else
        MarkAllDirty();
    return call.Done(D3D_OK, "%s", box ? "box" : "null");
}

// --- buffers ------------------------------------------------------------------------

D3d9Result CNullBufferBase::LockBytes(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (data)
        *data = nullptr;
    // The offset is tested first, so the subtraction cannot wrap, and offset + size is never
    // formed from unchecked values. With a length of 100 and an offset of 90, a size of 20 is
    // refused because 20 > 10.
    if (!data || m_locked || offset > m_length || size > m_length - offset)
        return D3DERR_INVALIDCALL;
    const bool dynamic = (m_usage & D3DUSAGE_DYNAMIC) != 0;
    if ((flags & D3DLOCK_DISCARD) && !dynamic)
        return D3DERR_INVALIDCALL;
    // A size of 0 means up to the end of the buffer.
    const uint32_t end = size ? offset + size : m_length;
    if (!(flags & D3DLOCK_READONLY)) {
        if (flags & D3DLOCK_DISCARD)
            m_discarded = true;
        // One range stands for everything written, so separate writes also cover the gap between
        // them: [0, 16) and [64, 80) become [0, 80). An empty range is replaced, not merged, or
        // its old bounds would widen the new one.
        if (m_dirtyBegin >= m_dirtyEnd) {
            m_dirtyBegin = offset;
            m_dirtyEnd = end;
        } else {
            m_dirtyBegin = offset < m_dirtyBegin ? offset : m_dirtyBegin;
            m_dirtyEnd = end > m_dirtyEnd ? end : m_dirtyEnd;
        }
    }
    if (flags & D3DLOCK_DISCARD) {
        // A fresh buffer: what was there is gone, so a reader of old bytes sees this fill.
        // Bytes no lock reached since the last fill hold it already.
        // With a rasteriser the GPU copy is renamed instead and the fill is not needed.
        if (!m_device->Raster() && m_unfilledBegin < m_unfilledEnd) {
            // The end starts at UINT32_MAX, meaning everything, and has to be cut to the buffer
            // before the fill.
            const uint32_t fillEnd = m_unfilledEnd < m_length ? m_unfilledEnd : m_length;
            std::memset(m_bytes.Data() + m_unfilledBegin, 0xCD, fillEnd - m_unfilledBegin);
            // Left empty here; the bytes of this very lock are added again at the end of the
            // method.
            m_unfilledBegin = m_unfilledEnd = 0;
        }
        // Draws made before the discard read the old contents, which later writes no longer touch,
        // so their ranges must not count as violations.
        m_drawn.Clear();
    } else if ((flags & D3DLOCK_NOOVERWRITE) && !(flags & D3DLOCK_READONLY)) {
        const uint32_t frame = m_device->Frame();
        for (unsigned i = 0; i < m_drawn.Count();) {
            const NullDrawnRange& range = m_drawn[i];
            // Unsigned subtraction keeps the age right even when the frame counter wraps. In frame
            // 10, ranges of frames 8 to 10 are checked and one of frame 7 is dropped.
            if (frame - range.frame >= NULL_DRAWN_FRAMES) {
                m_drawn.RemoveAt(i);
                // No step forward after a removal: the next range now has this index.
                continue;
            }
            // Both ranges are half-open, so a lock of [16, 32) does not clash with a draw of [0,
            // 16).
            if (range.begin < end && offset < range.end) {
                m_device->Control()->NoteViolation();
                char note[128];
                StrPrintf(note, sizeof(note), "%s: NOOVERWRITE lock of [%u, %u) over bytes drawn from [%u, %u)", Name(),
                          offset, end, range.begin, range.end);
                m_device->Control()->LogNote(note);
                // One lock counts as one violation, however many ranges it overlaps. The lock
                // itself still succeeds.
                break;
            }
            ++i;
        }
    }
    // Any lock may write its bytes (a read-only one too, against its word).
    if (m_unfilledBegin >= m_unfilledEnd) {
        m_unfilledBegin = offset;
        m_unfilledEnd = end;
    } else {
        m_unfilledBegin = offset < m_unfilledBegin ? offset : m_unfilledBegin;
        m_unfilledEnd = end > m_unfilledEnd ? end : m_unfilledEnd;
    }
    m_locked = true;
    *data = m_bytes.Data() + offset;
    return D3D_OK;
}

D3d9Result CNullBufferBase::UnlockBytes() {
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

// Records what a draw read, for the check in LockBytes. Draws of one frame that touch or overlap
// share a range, which keeps the list short.
void CNullBufferBase::NoteDrawn(uint32_t begin, uint32_t end) {
    const uint32_t frame = m_device->Frame();
    for (unsigned i = 0; i < m_drawn.Count();) {
        NullDrawnRange& range = m_drawn[i];
        // Ranges older than a no-overwrite lock looks back go here too: a
        // buffer drawn every frame and never locked again (static geometry)
        // keeps a few ranges, not one for every frame it was ever drawn in.
        if (frame - range.frame >= NULL_DRAWN_FRAMES) {
            m_drawn.RemoveAt(i);
            continue;
        }
        // Grow a range of this frame that touches the new one.
        if (range.frame == frame && begin <= range.end && range.begin <= end) {
            // Touching is enough: [0, 12) followed by [12, 24) becomes [0, 24). Ranges from
            // different frames stay apart because they expire at different times.
            range.begin = begin < range.begin ? begin : range.begin;
            range.end = end > range.end ? end : range.end;
            return;
        }
        ++i;
    }
    m_drawn.Add(NullDrawnRange{begin, end, frame});
}

// LockBytes clears the caller's pointer itself; an injected fault skips it, so the pointer is
// cleared here instead.
D3d9Result CNullVertexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_Lock, Name());
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = LockBytes(offset, size, data, flags);
    else if (data)
        *data = nullptr;
    return call.Done(result, "%u, %u, 0x%x", offset, size, flags);
}

D3d9Result CNullVertexBuffer::Unlock() {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_Unlock, Name());
    // An injected failure leaves the buffer locked, so further locks are refused until an Unlock
    // succeeds.
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = UnlockBytes();
    return call.Done(result);
}

D3d9Result CNullVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, m_length, m_fvf};
    return D3D_OK;
}

D3d9Result CNullIndexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_Lock, Name());
    // Same course as the vertex buffer's Lock, including the null pointer on an injected fault.
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = LockBytes(offset, size, data, flags);
    else if (data)
        *data = nullptr;
    return call.Done(result, "%u, %u, 0x%x", offset, size, flags);
}

D3d9Result CNullIndexBuffer::Unlock() {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_Unlock, Name());
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = UnlockBytes();
    return call.Done(result);
}

D3d9Result CNullIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DINDEXBUFFER_DESC{m_format, D3DRTYPE_INDEXBUFFER, m_usage, m_pool, m_length};
    return D3D_OK;
}

// --- shaders, declarations, queries ----------------------------------------------------

D3d9Result CNullShaderBase::Function(void* data, uint32_t* size) const {
    if (!size)
        return D3DERR_INVALIDCALL;
    const uint32_t bytes = m_words.Count() * 4;
    // Null data asks only for the size, so a caller can call once to learn it and again to copy.
    // If the given size is too small, nothing is copied and *size keeps the caller's value.
    if (data) {
        if (*size < bytes)
            return D3DERR_INVALIDCALL;
        std::memcpy(data, m_words.Data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
}

D3d9Result CNullVertexDecl::GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) {
    if (!count)
        return D3DERR_INVALIDCALL;
    // Works like Function, but counts elements, not bytes, and the end marker is one of them: a
    // declaration of 3 elements reports 4.
    if (elements) {
        if (*count < m_elements.Count())
            return D3DERR_INVALIDCALL;
        std::memcpy(elements, m_elements.Data(), m_elements.Count() * sizeof(D3DVERTEXELEMENT9));
    }
    *count = m_elements.Count();
    return D3D_OK;
}

// GetData copies this many bytes of its 64-bit value, so the sizes here must match what callers
// expect of each query type.
uint32_t CNullQuery::GetDataSize() {
    switch (m_type) {
    case D3DQUERYTYPE_TIMESTAMP:
    case D3DQUERYTYPE_TIMESTAMPFREQ:
        return 8;
    default:
        return 4;
    }
}

D3d9Result CNullQuery::Issue(uint32_t issueFlags) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_Issue, Name());
    D3d9Result result = call.Fault();
    // Only these two types measure a span; the others take just an END.
    const bool canBegin = m_type == D3DQUERYTYPE_OCCLUSION || m_type == D3DQUERYTYPE_TIMESTAMPDISJOINT;
    // Refuses a call with neither flag, with unknown bits, or with BEGIN on a type that has no
    // span.
    if (result == D3D_OK && (issueFlags == 0 || (issueFlags & ~(D3DISSUE_BEGIN | D3DISSUE_END)) ||
                             ((issueFlags & D3DISSUE_BEGIN) && !canBegin)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        // BEGIN also withdraws an earlier END, so an occlusion count reads as 0 until the new span
        // is ended. When both flags come together, BEGIN is handled first and the query finishes
        // ended.
        if (issueFlags & D3DISSUE_BEGIN) {
            m_begun = true;
            m_ended = false;
        }
        if (issueFlags & D3DISSUE_END)
            m_ended = true;
        // The rasteriser is told only of the two types that GetData later asks it about.
        if (m_device->Raster() && (m_type == D3DQUERYTYPE_OCCLUSION || m_type == D3DQUERYTYPE_EVENT))
            m_device->Raster()->QueryIssue(this, issueFlags);
    }
    return call.Done(result, "%s", issueFlags == D3DISSUE_BEGIN ? "BEGIN" : issueFlags == D3DISSUE_END ? "END" : "?");
}

D3d9Result CNullQuery::GetData(void* data, uint32_t size, uint32_t getDataFlags) {
    CNullCall call(m_device->Control(), m_device->Lock(), D3D9_NULL_GetData, Name());
    D3d9Result result = call.Fault();
    // Null data is allowed and only polls the query, so the size is checked only when there is
    // somewhere to write.
    if (result == D3D_OK && data && size < GetDataSize())
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && m_device->IsLost())
        result = D3DERR_DEVICELOST;
    INullRaster* raster = m_device->Raster();
    if (result == D3D_OK && raster && (m_type == D3DQUERYTYPE_OCCLUSION || m_type == D3DQUERYTYPE_EVENT)) {
        uint64_t value = 0;
        // The rasteriser's result is returned as it is, and data is written only on D3D_OK.
        result = raster->QueryResult(this, &value, (getDataFlags & D3DGETDATA_FLUSH) != 0);
        if (result == D3D_OK && data)
            std::memcpy(data, &value, GetDataSize());
    } else if (result == D3D_OK && data) {
        uint64_t value = 0;
        switch (m_type) {
        case D3DQUERYTYPE_OCCLUSION:
            // The count comes from the control, set through SetOcclusionCount, and not from
            // anything drawn.
            value = m_ended ? m_device->Control()->m_occlusion.load(std::memory_order_relaxed) : 0;
            break;
        case D3DQUERYTYPE_EVENT:
            value = 1;  // the null device has no work in flight
            break;
        case D3DQUERYTYPE_TIMESTAMP:
            // The frame number serves as the clock, so two timestamps taken in the same frame are
            // equal.
            value = m_device->Frame();
            break;
        case D3DQUERYTYPE_TIMESTAMPFREQ:
            value = 1000000000;
            break;
        // The remaining types report 0; for a disjoint query that means the timestamps can be
        // compared.
        default:
            break;
        }
        // Copies the first 4 or 8 bytes of the value; taking 4 relies on the low half being stored
        // first.
        std::memcpy(data, &value, GetDataSize());
    }
    return call.Done(result, "%u, 0x%x", size, getDataFlags);
}
