/*
 * Keeps a 2D texture's pixels, either as an image in memory or in a device texture, together with
 * the flags that say whether they can be used. SetData sends memory textures to SetDataCpu, which
 * adopts or copies the block, and device textures through SetDataDevice and CreateDeviceTexture to
 * UploadBits, which uploads at once in the prepare phase or queues an operation. Bits passed with
 * transfer set are consumed along these paths, so the caller must not touch them afterwards. A
 * cursor texture that is not ready is remembered in file-level state until SetDataCpu delivers its
 * pixels.
 */
#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

uint32_t s_textureCount = 0;
// Holds no reference; the destructor clears it so that it cannot outlive the texture.
CIGrTexture2dData* s_pendingCursorTexture = nullptr;
Coord2i s_pendingCursorHotSpot{0, 0};

constexpr uint32_t CURSOR_SIDE = 32;

// Data without an image, such as a cursor refused for its size, passes a null image on. With no
// device interface the request is dropped, not kept for later.
void ApplyCursor(CIGrTexture2dData* data, Coord2i hotSpot) {
    ASSERTMSG(data->m_flags & GR_TEXTURE_CURSOR, "m_flags & GR_TEXTURE_CURSOR");
    IDx9* ddi = DdiGetInterface();
    if (!ddi)
        return;
    ddi->CursorSetImage(data->m_bits ? data->m_bits[0] : nullptr, data->m_format, data->m_dataDims.x,
                        data->m_dataDims.y);
    ddi->CursorSetHotspot(hotSpot.x, hotSpot.y);
}

// GR_FORMATS stands for a format not known yet, for which no chain can be worked out, so it counts
// as one level.
unsigned FullChain(uint32_t format, Coord2u dims) {
    return format < GR_FORMATS ? GrImageCalcLevels(format, dims) : 1;
}

}  // namespace

uint32_t GrTex2dGetCount() { return s_textureCount; }

uint32_t CIGrTexture2dData::ConvertTo2dDataFlags(uint32_t flags) {
    // Transfer describes one block of bits handed over, not the texture, so it is not stored. The
    // two tests below build on each other and must keep their order: 0x408 (transfer and cursor)
    // becomes 0x8, then 0x28 with mip mapping disabled, then 0x38 with full resolution.
    flags &= ~GR_TEXTURE_TRANSFER_OWNERSHIP;
    if (flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH | GR_TEXTURE_CURSOR))
        flags |= GR_TEXTURE_DISABLE_MIP_MAPPING;
    if (flags & GR_TEXTURE_DISABLE_MIP_MAPPING)
        flags |= GR_TEXTURE_FULL_RESOLUTION;
    return flags;
}

CIGrTexture2dData* CIGrTexture2dData::Create(uint32_t flags, int category, uint8_t tag) {
    (void)tag;
    return MemNew<CIGrTexture2dData>(category >= 0 ? category : MemCategoryGetGrTexture(), flags);
}

CIGrTexture2dData::CIGrTexture2dData(uint32_t flags) : m_flags(ConvertTo2dDataFlags(flags)) {
    // Operations are linked through a field inside themselves, so the list must know its offset
    // before the first one is queued.
    m_opList.SetLinkOffset(static_cast<int>(GR_TEX_OP_LINK));
    ++s_textureCount;
}

CIGrTexture2dData::~CIGrTexture2dData() {
    // The lock's owner is told first, while the pixels and the device texture still exist.
    FireLockCallback();
    GrTexLodRelease(this);
    GrTexFileUnlinkReload(this);
    DiscardAll();
    ReleaseDeviceTexture();
    GrImageFree(m_bits);
    m_bits = nullptr;
    GrTexFileDelete(m_fileLowRes);
    GrTexFileDelete(m_fileHighRes);
    m_fileLowRes = m_fileHighRes = nullptr;
    ASSERT(s_textureCount);
    --s_textureCount;
    if (s_pendingCursorTexture == this)
        s_pendingCursorTexture = nullptr;
    m_inFlightLink.Unlink();
    m_opTargetLink.Unlink();
}

void CIGrTexture2dData::DiscardAll() {
    GrTexOpsDiscard(this);
    m_opTargetLink.Unlink();
}

void CIGrTexture2dData::AddOwner(GrTexture* handle, bool readOnly) {
    AddRef();
    ++m_ownerCount;
    if (readOnly) {
        // One read-only handle at most may be registered at a time; each owner of either sort
        // holds one reference.
        ASSERTMSG(!m_readOnlyTexture, "!m_readOnlyTexture");
        m_readOnlyTexture = handle;
    }
}

void CIGrTexture2dData::RemoveOwner(GrTexture* handle) {
    if (m_readOnlyTexture == handle)
        m_readOnlyTexture = nullptr;
    ASSERTMSG(m_ownerCount, "m_ownerCount");
    --m_ownerCount;
    // Must stay last: it may destroy this object, after which no member can be touched.
    Release();
}

void CIGrTexture2dData::GetDims(uint32_t dims[3]) {
    dims[0] = m_dataDims.x;
    dims[1] = m_dataDims.y;
    dims[2] = 0;
}

bool CIGrTexture2dData::GetFileName(char16_t* buffer, uint32_t capacity) {
    if (m_fileHighRes)
        return GrTexFileGetName(m_fileHighRes, buffer, capacity);
    if (m_fileLowRes)
        return GrTexFileGetName(m_fileLowRes, buffer, capacity);
    return false;
}

bool CIGrTexture2dData::AreFilesIdle() const {
    // A file that is not there counts as idle, so a texture made from bits passes.
    return (!m_fileLowRes || GrTexFileIsIdle(m_fileLowRes)) && (!m_fileHighRes || GrTexFileIsIdle(m_fileHighRes));
}

void CIGrTexture2dData::FireLockCallback() {
    // The request is copied and cleared before the call, so a callback that unlocks or locks again
    // cannot make it fire twice or lose a new request. The handle passed is the read-only one,
    // null when none is registered.
    GrTextureUnlockRequest callback = m_lockCallback;
    void* context = m_lockContext;
    m_lockCallback = nullptr;
    m_lockContext = nullptr;
    if (callback)
        callback(m_readOnlyTexture, context);
}

void* CIGrTexture2dData::Lock(int32_t* pitch, GrTextureUnlockRequest request, void* userData) {
    m_flags |= GR_TEXTURE_INT_LOCKED;
    m_lockCallback = request;
    m_lockContext = userData;
    // Memory textures hand out the top level directly, with the pitch worked out from format and
    // width; a null pitch pointer is accepted on this path.
    if (!IsDeviceTexture()) {
        ASSERTMSG(m_bits, "m_bits");
        if (pitch)
            *pitch = static_cast<int32_t>(ImgCalcPitch(m_format, m_dataDims.x, 0));
        return m_bits[0];
    }
    uint32_t format = 0;
    void* bits = m_deviceTexture ? DdiTextureLock(m_deviceTexture, 0, pitch, &format) : nullptr;
    // A failed device lock forgets the request, so the owner is not asked later to give up pixels
    // it never received.
    if (!bits) {
        m_lockCallback = nullptr;
        m_lockContext = nullptr;
    }
    return bits;
}

void CIGrTexture2dData::Unlock(uint32_t word1, uint32_t word2) {
    // Cleared first: an owner that unlocks unasked must not be called for this lock afterwards.
    m_lockCallback = nullptr;
    m_lockContext = nullptr;
    (void)word2;
    if (IsDeviceTexture() && m_deviceTexture)
        DdiTextureUnlock(m_deviceTexture, 0, word1 ? 0u : 0u, nullptr);
    m_flags &= ~GR_TEXTURE_INT_LOCKED;
}

bool CIGrTexture2dData::Save(const char16_t* path) {
    // Saving reads the image in memory, so a texture whose pixels are only on the device trips the
    // assert.
    ASSERTMSG(m_bits, "m_bits");
    return GrImageSave(path, m_bits, m_format, m_dataDims, m_levels, 1, 0);
}

void CIGrTexture2dData::ReleaseDeviceTexture() {
    // The early return also leaves the ready flag as it was, which is why Reset clears that flag
    // itself.
    if (!m_deviceTexture)
        return;
    IGrIdUnmarkDdiObject(DDI_ID_TEXTURE, GetId());
    DdiTextureRelease(m_deviceTexture);
    m_deviceTexture = nullptr;
    // Whoever installs the next device texture must set the flag again, after this call and not
    // before.
    m_flags &= ~GR_TEXTURE_INT_READY;
}

void CIGrTexture2dData::AdoptDeviceTexture(CDxTexture* deviceTexture) {
    // Nothing is released here; a caller replacing a texture calls ReleaseDeviceTexture first, as
    // InstallDefault does.
    ASSERTMSG(!m_deviceTexture, "!m_deviceTexture");
    m_deviceTexture = deviceTexture;
    if (!DdiTextureIsPlaceholder(deviceTexture))
        DdiTextureSetOwner(deviceTexture, GetId());
    IGrIdMarkDdiObject(DDI_ID_TEXTURE, GetId());
    m_flags |= GR_TEXTURE_INT_READY;
    m_format = DdiTextureGetFormat(deviceTexture);
    DdiTextureGetDims(deviceTexture, &m_dataDims.x, &m_dataDims.y);
    m_levels = DdiTextureGetLevels(deviceTexture);
}

void CIGrTexture2dData::InstallDefault() {
    ReleaseDeviceTexture();
    // Without a device (tools, shutdown) there is no default texture to show.
    if (CDxTexture* fallback = DdiGetContext() ? DdiTextureGetDefault() : nullptr)
        AdoptDeviceTexture(fallback);
    // Set after the release, which clears the ready flag. A failed texture counts as ready so that
    // nothing waits for it forever; without a device it is ready with a null device texture.
    m_flags |= GR_TEXTURE_INT_READY | GR_TEXTURE_INT_FAILED;
}

void CIGrTexture2dData::Reset(uint32_t format, uint32_t width, uint32_t height, unsigned levels) {
    m_format = format;
    m_dataDims = {width, height};
    m_flags &= ~GR_TEXTURE_INT_READY;
    // Format and size must already be the new ones, since a count of 0 takes the full chain from
    // them.
    m_levels = levels ? levels : FullChain(format, m_dataDims);
    FireLockCallback();
    GrTexLodRelease(this);
    GrTexFileUnlinkReload(this);
    DiscardAll();
    ReleaseDeviceTexture();
    GrTexFileDelete(m_fileLowRes);
    GrTexFileDelete(m_fileHighRes);
    m_fileLowRes = m_fileHighRes = nullptr;
    // A cursor still waiting for its pixels must not be reset.
    ASSERTMSG(this != s_pendingCursorTexture, "this != s_pendingCursorTexture");
}

bool CIGrTexture2dData::SetData(ImgBits bits, uint32_t format, uint32_t width, uint32_t height,
                                unsigned sourceLevels, unsigned levels, bool transfer, bool fromHighResFile,
                                bool* transferRejected, int category, uint8_t tag) {
    // Memory is filled once: a texture that already has an image may not be given another this
    // way.
    ASSERTMSG(!m_bits, "!m_bits");
    if (transferRejected)
        *transferRejected = false;
    m_format = format;
    m_dataDims = {width, height};
    m_levels = levels;
    if (!IsDeviceTexture()) {
        SetDataCpu(bits, sourceLevels, transfer, transferRejected, category, tag);
        return true;
    }
    // Bits from the high-resolution file of a texture that also has a low-resolution one are an
    // addition to it, not a replacement, so UpResolution decides the result.
    if (fromHighResFile && m_fileLowRes)
        return UpResolution(bits, transfer);
    SetDataDevice(bits, sourceLevels, transfer, fromHighResFile, category, tag);
    return true;
}

void CIGrTexture2dData::SetDataCpu(ImgBits bits, unsigned sourceLevels, bool transfer, bool* transferRejected,
                                   int category, uint8_t tag) {
    ASSERT(m_flags & (GR_TEXTURE_CPU_ONLY | GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_CURSOR));
    ASSERT(!(m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH)));
    // A cursor of the wrong size gets no image but is still marked ready, so nobody keeps waiting
    // for it; a transferred block is freed here because no one else will.
    if ((m_flags & GR_TEXTURE_CURSOR) && (m_dataDims.x != CURSOR_SIDE || m_dataDims.y != CURSOR_SIDE)) {
        LogPrintfA(LOG_ERROR, "Cursor dimensions must be %ux%u", CURSOR_SIDE, CURSOR_SIDE);
        if (bits && transfer)
            GrImageFree(bits);
        m_flags |= GR_TEXTURE_INT_READY;
        return;
    }
    if (bits) {
        bool adopted = false;
        if (transfer) {
            // The block must have this texture's layout exactly.
            adopted = ImgMemIsValid(bits, m_format, m_dataDims, m_levels, (m_flags & GR_TEXTURE_PRESIZED) != 0) &&
                      ImgMemCountLevels(bits) >= m_levels;
            // An adopted block belongs to this texture and is freed by the destructor.
            if (adopted)
                m_bits = bits;
            if (transferRejected)
                *transferRejected = !adopted;
        }
        if (!adopted) {
            m_bits = GrImageAlloc(m_format, m_dataDims, m_levels, category, tag);
            // Copies no more levels than both sides have: with 5 wanted, a source of 1 copies 1, a
            // source of 9 copies 5, and a source count of 0 means all 5.
            const unsigned copy = sourceLevels && sourceLevels < m_levels ? sourceLevels : m_levels;
            GrImageBlt(m_bits, m_format, bits, m_format, m_dataDims, copy, 0);
            if (transfer)
                GrImageFree(bits);
        }
        // Fills the levels the source lacked, as 1 to 4 when one of 5 was given. An adopted block
        // takes this path too, since it was checked to have room for them.
        if (sourceLevels && sourceLevels < m_levels)
            GrImageGenerateMips(m_bits, m_format, m_dataDims, sourceLevels, m_levels);
    }
    // The pixels are in place by now, so the waiting cursor can be shown. Queued operations would
    // still change the image after it was handed over, hence the assert.
    if (s_pendingCursorTexture == this) {
        ASSERTMSG(!m_opList.Head(), "!m_opList.Head()");
        ApplyCursor(this, s_pendingCursorHotSpot);
        s_pendingCursorTexture = nullptr;
    }
    m_flags |= GR_TEXTURE_INT_READY;
}

void CIGrTexture2dData::SetDataDevice(ImgBits bits, unsigned sourceLevels, bool transfer, bool fromHighResFile,
                                      int category, uint8_t tag) {
    ImgBits highResBits = nullptr;
    // The bits given are the lower levels. If the high-resolution file is already loaded, its
    // image goes on top: 128x128 with 8 levels becomes 256x256 with 9, and the old top becomes
    // level 1.
    if (!fromHighResFile && m_fileHighRes) {
        Coord2u highDims{};
        highResBits = GrTexFileLoadedBits(m_fileHighRes, &highDims);
        if (highResBits) {
            m_dataDims = {m_dataDims.x * 2, m_dataDims.y * 2};
            m_lodState = 4;
            ++m_levels;
        }
    }
    CreateDeviceTexture(highResBits, bits, sourceLevels, transfer, category, tag);
    if (highResBits) {
        // Only now may the buffer go: UploadBits has either uploaded the high-resolution bits or
        // copied them for a queued operation.
        GrTexFileReleaseLoadBuffer(m_fileHighRes);
    } else if (m_lodState == 5) {
        m_lodState = 2;
        GrTexLodClearReloading(this);
    }
    if (!(m_flags & GR_TEXTURE_INT_NO_LOD) && IsLoadedFromDisk())
        GrTexLodNoteSetData(this);
}

void CIGrTexture2dData::CreateDeviceTexture(ImgBits highResBits, ImgBits bits, unsigned sourceLevels, bool transfer,
                                            int category, uint8_t tag) {
    const unsigned chain = FullChain(m_format, m_dataDims);
    // A count of 0 or one beyond the chain falls back to the full chain; a smaller one is kept.
    const unsigned levels = m_levels && m_levels < chain ? m_levels : chain;
    CDxTexture* created = DdiTextureCreate(m_dataDims.x, m_dataDims.y, 1, levels, m_format, DDI_TEXTURE_2D, m_flags,
                                           category, tag);
    ASSERTMSG(created, "deviceTexture");
    // The new texture is created before the old one is released. The release clears the ready
    // flag, so the flag can only be set below it.
    ReleaseDeviceTexture();
    ASSERTMSG(!m_deviceTexture, "!m_deviceTexture");
    m_deviceTexture = created;
    if (!DdiTextureIsPlaceholder(created))
        DdiTextureSetOwner(created, GetId());
    IGrIdMarkDdiObject(DDI_ID_TEXTURE, GetId());
    // With bits to come, readiness is left to the upload.
    if (!bits && !(m_flags & GR_TEXTURE_NOT_READY_ON_CREATE))
        m_flags |= GR_TEXTURE_INT_READY;
    // The device's own count replaces the requested one, and UploadBits limits its levels by it.
    m_levels = DdiTextureGetLevels(created);
    // A placeholder means there is no real texture to fill, so transferred bits are freed unused
    // and the texture is marked failed but ready.
    if (DdiTextureIsPlaceholder(created)) {
        if (transfer) {
            GrImageFree(bits);
            GrImageFree(highResBits);
        }
        m_flags |= GR_TEXTURE_INT_READY | GR_TEXTURE_INT_FAILED;
        return;
    }
    if (!bits)
        return;
    GrTexUploadRecord record{};
    record.bits = bits;
    record.highResBits = highResBits;
    record.format = m_format;
    record.sourceLevels = sourceLevels;
    record.sourceRect = {0, 0, m_dataDims.x, m_dataDims.y};
    record.transfer = transfer;
    record.dims = m_dataDims;
    UploadBits(record);
}

void CIGrTexture2dData::UploadBits(const GrTexUploadRecord& r) {
    // A source texture lends its own bits, so these can be neither transferred nor combined with a
    // high-resolution level. The source levels, plus one for that level, must cover the whole
    // texture.
    ASSERTMSG(r.bits, "bits");
    ASSERTMSG(!r.source || (r.source->GetBits() == r.bits && !r.transfer && !r.highResBits),
              "!srcTex || ((srcTex->GetBits() == bits) && !transferOwnership && !highResBits)");
    ASSERTMSG(r.sourceLevels + (r.highResBits ? 1u : 0u) >= m_levels,
              "(srcLevels + IS_TRUE(highResBits)) >= m_levels");
    if (!m_deviceTexture || DdiTextureIsPlaceholder(m_deviceTexture)) {
        if (r.transfer) {
            GrImageFree(r.bits);
            GrImageFree(r.highResBits);
        }
        return;
    }
    uint8_t* levelBits[MAX_MIP_LEVEL_COUNT] = {};
    unsigned count = 0;
    // The high-resolution image takes level 0 and pushes the others down by one; source levels
    // beyond what the device texture has are dropped below.
    if (r.highResBits)
        levelBits[count++] = r.highResBits[0];
    for (unsigned i = 0; i < r.sourceLevels && count < MAX_MIP_LEVEL_COUNT - 1; ++i)
        levelBits[count++] = r.bits[i];
    if (count > m_levels)
        count = m_levels;
    uint32_t pitches[MAX_MIP_LEVEL_COUNT] = {};
    ImgCalcPitches(r.format, r.dims.x, count, pitches);
    bool done = false;
    // Outside the prepare phase nothing is uploaded here, and done stays false, as it does when
    // the device refuses the upload. Both cases go to the queue, where the ready flag is not set
    // yet.
    if (GrDeviceGetAccess() == GR_ACCESS_PREPARE) {
        DdiUploadDesc desc{};
        desc.firstLevel = 0;
        desc.endLevel = count;
        desc.sourceFormat = r.format;
        desc.sourceBits = reinterpret_cast<const void* const*>(levelBits);
        desc.sourcePitches = pitches;
        desc.sourceWidth = r.dims.x;
        desc.sourceHeight = r.dims.y;
        desc.destX = r.dest.x;
        desc.destY = r.dest.y;
        desc.rect[0] = r.sourceRect.x0;
        desc.rect[1] = r.sourceRect.y0;
        desc.rect[2] = r.sourceRect.x1;
        desc.rect[3] = r.sourceRect.y1;
        done = DdiTextureUploadBits(m_deviceTexture, desc);
        if (done)
            m_flags |= GR_TEXTURE_INT_READY;
    }
    if (!done) {
        // The pixels wait in an upload operation: the caller's block when the
        // operation may keep it, else a copy.
        ImgBits kept = nullptr;
        // A source texture's bits or a transferred block can be kept as they are. With a
        // high-resolution level the levels lie in two blocks and must be gathered into one, even
        // when both were transferred.
        if (r.source || (r.transfer && !r.highResBits)) {
            kept = r.bits;
        } else {
            kept = GrImageAlloc(r.format, r.dims, count, MemCategoryGetGrTexture(), 1);
            for (unsigned i = 0; i < count; ++i) {
                // Each level halves the size but never goes below 1: level 2 of an 8x2 image is
                // 2x1, since 2 >> 2 is 0.
                const Coord2u levelDims{r.dims.x >> i ? r.dims.x >> i : 1, r.dims.y >> i ? r.dims.y >> i : 1};
                std::memcpy(kept[i], levelBits[i], ImgCalcFormatLevelSize(r.format, levelDims, 0));
            }
        }
        GrTexOpsQueueUpload(this, r.source, kept, count, r.format, r.dims, r.dest, r.sourceRect);
        // The operation now uses the caller's block; going on would free a transferred one before
        // it is uploaded.
        if (kept == r.bits)
            return;
    }
    if (r.transfer) {
        GrImageFree(r.bits);
        GrImageFree(r.highResBits);
    }
}

bool CIGrTexture2dData::InitCpuMemory(uint32_t format, Coord2u dims, unsigned levels, int category, uint8_t tag,
                                      bool presized) {
    ASSERTMSG(m_flags & (GR_TEXTURE_CPU_ONLY | GR_TEXTURE_BLIT_SOURCE),
              "m_flags & (GR_TEXTURE_CPU_ONLY | GR_TEXTURE_BLIT_SOURCE)");
    ASSERTMSG(format < GR_FORMATS, "(format >= 0) && (format < GR_FORMATS)");
    ASSERTMSG(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    ASSERTMSG(!CheckDimsError(dims), "!CIGrTexture2dData::CheckDimsError(dims)");
    if (!levels)
        levels = FullChain(format, dims);
    // Calling again with the same layout is allowed and keeps the image and its pixels; another
    // size, format or level count is an error.
    if (m_bits) {
        ASSERTMSG(dims.x == m_dataDims.x && dims.y == m_dataDims.y, "dims == m_dataDims");
        ASSERTMSG(format == m_format, "format == m_format");
        ASSERTMSG(levels == m_levels, "levels == m_levels");
        return true;
    }
    (void)presized;
    m_bits = GrImageAlloc(format, dims, levels, category, tag);
    // The description is written only once the memory is there, so a failure leaves the data as it
    // was. The ready flag is the caller's business.
    if (!m_bits)
        return false;
    m_format = format;
    m_dataDims = dims;
    m_levels = levels;
    return true;
}

CIGrTexture2dData* GrTex2dData(GrTexture* handle) {
    ASSERTMSG(handle, "texturePtr");
    // This check is what makes the cast below valid; 3D and cube handles have other data classes.
    ASSERTMSG(handle->GetData()->GetKind() == DDI_TEXTURE_2D, "IGrTextureGetType(*texturePtr) == DDI_TEXTURE_2D");
    return static_cast<CIGrTexture2dData*>(handle->GetData());
}

void GrTex2dSetCursor(GrTexture* texture, Coord2i hotSpot) {
    if (!texture) {
        if (IDx9* ddi = DdiGetInterface()) {
            ddi->CursorSetImage(nullptr, GR_FORMATS, 0, 0);
            ddi->CursorSetHotspot(0, 0);
        }
        return;
    }
    CIGrTexture2dData* data = GrTex2dData(texture);
    if (data->IsReady()) {
        ApplyCursor(data, hotSpot);
        return;
    }
    // Only one cursor can wait, so a later request replaces an earlier one. No reference is taken,
    // and the hot spot is kept beside it for SetDataCpu to apply.
    s_pendingCursorTexture = data;
    s_pendingCursorHotSpot = hotSpot;
}
