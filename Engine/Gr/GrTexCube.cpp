// Cube and 3D texture data objects and their shared file loader form.

#include "Engine/Gr/GrTexCube.h"

#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMip.h"
#include "Services/Asset/Asset.h"

namespace {

// Budget of file bytes decoded in one update, tested after each step. With three finished files of
// 40000 bytes the count goes to 40000, then to 80000, which passes 65536, so the third waits for
// the next update. A single file above the budget is still decoded whole.
constexpr uint32_t LOADER_BUDGET_BYTES = 0x10000;
constexpr unsigned REQUEST_NAME_CHARS = 260;

// Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, while 6 & 5 is 4. Zero
// is refused first because it would pass that test.
bool IsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

}  // namespace

class CGrTexRequest;

// A cube or volume texture: the device texture is the only lasting copy.
class CIGrTextureVolData final : public IGrTextureData {
public:
    CIGrTextureVolData(uint32_t kind, uint32_t flags);
    ~CIGrTextureVolData() override;

    void AddOwner(GrTexture* handle, bool readOnly) override;
    void RemoveOwner(GrTexture* handle) override;
    void GetDims(uint32_t dims[3]) override {
        dims[0] = m_dims.x;
        dims[1] = m_dims.y;
        // A cube stores a depth of 1 but reports 0.
        dims[2] = m_kind == DDI_TEXTURE_3D ? m_dims.z : 0;
    }
    bool GetFileName(char16_t* buffer, uint32_t capacity) override;
    uint32_t GetFlags() override { return m_flags; }
    uint32_t GetFormat() override { return m_format; }
    uint32_t GetKind() override { return m_kind; }
    bool IsReady() override { return m_ready; }
    bool IsLocked() override { return false; }
    void* Lock(int32_t*, GrTextureUnlockRequest, void*) override { return nullptr; }
    bool Save(const char16_t*) override { return false; }
    void RequestUnlock() override {}
    void Unlock(uint32_t, uint32_t) override {}
    CDxTexture* GetDeviceTexture() override { return m_deviceTexture; }

    // Uploads an image (owned: freed after the upload).
    void SetBits(void* bits, uint32_t format, ImgDims3 dims, unsigned supplied, unsigned wanted, bool owned,
                 int category);
    void SetPlaceholder();

    uint32_t m_kind;
    CDxTexture* m_deviceTexture = nullptr;
    ImgDims3 m_dims{0, 0, 0};
    // Owned, and deleted with the texture. Null for textures made from bits, after a file that was
    // not found, and once the loader is destroyed.
    CGrTexRequest* m_file = nullptr;
    uint32_t m_flags;
    uint32_t m_format = GR_FORMATS;
    unsigned m_levels = 0;
    uint32_t m_ownerCount = 0;
    GrTexture* m_readOnlyTexture = nullptr;
    bool m_ready = false;
};

namespace {

uint32_t s_cubeCount = 0;
uint32_t s_volumeCount = 0;

// What differs between the kinds' loaders.
struct LoaderKind {
    uint32_t kind;
    const char16_t* notFound;
    const char16_t* cancelled;
    const char16_t* unrecognized;
    const char16_t* tooSmall;
    const char16_t* notPow2;
    uint32_t minSide;
};

constexpr LoaderKind CUBE_KIND = {DDI_TEXTURE_CUBE,
                                  u"Cube texture '%s' file not found",
                                  u"Cube texture '%s' file cancelled",
                                  u"Cube texture '%s' format unrecognized",
                                  u"Cube texture '%s' dimensions too small",
                                  u"Cube texture '%s' dimensions not a power of two",
                                  4};
constexpr LoaderKind VOLUME_KIND = {DDI_TEXTURE_3D,
                                    u"3d texture '%s' file not found",
                                    u"3d texture '%s' file cancelled",
                                    u"3d texture '%s' format unrecognized",
                                    u"3d texture '%s' dimensions too small",
                                    u"3d texture '%s' dimensions not a power of two",
                                    1};

// The same file opened with and without mips gives two textures, hence mipKey. Names are compared
// without case, so the hash has to ignore case too, or equal keys would get different hashes.
struct RequestKey {
    const char16_t* name;
    uint32_t mipKey;
};
struct RequestKeyTraits {
    static uint32_t Hash(const RequestKey& key) { return StrHashI(key.name) ^ key.mipKey; }
    static bool Equal(const RequestKey& a, const RequestKey& b) {
        return a.mipKey == b.mipKey && StrCmpI(a.name, b.name) == 0;
    }
};

// A load that was still running when its request was deleted, with the buffer it may yet write to.
// ParkedPass releases both once the handle is idle.
struct ParkedLoad {
    CLoadHandle* handle;
    void* buffer;
};

}  // namespace

// One file load for one texture. The request outlives the load: it stays in the loader's hash as
// the texture's m_file, so a second request for the same name finds the live texture. It leaves
// the pending list when the load succeeds or fails.
class CGrTexRequest {
public:
    CGrTexRequest(const char16_t* name, uint32_t mipKey, CIGrTextureVolData* texture, uint32_t loadWord)
        : m_name(StrDup(name)), m_mipKey(mipKey), m_texture(texture), m_loadWord(loadWord) {}
    ~CGrTexRequest();
    RequestKey GetKey() const { return {m_name, m_mipKey}; }
    bool Step(uint32_t* bytes, int category);
    void ReportFailure(const char16_t* format);

    char16_t* m_name;
    uint32_t m_mipKey;
    uint32_t m_frame = 0;
    // Not owned and no reference held: the texture deletes its request in its own destructor, so
    // the pointer stays valid for the request's whole life.
    CIGrTextureVolData* m_texture;
    CLoadHandle* m_handle = nullptr;
    uint8_t* m_buffer = nullptr;
    uint32_t m_size = 0;
    uint32_t m_loadWord;
    THashLink<CGrTexRequest> m_hashLink;
    TLink<CGrTexRequest> m_pendingLink;
};

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t REQUEST_HASH_LINK = offsetof(CGrTexRequest, m_hashLink);
constexpr size_t REQUEST_PENDING_LINK = offsetof(CGrTexRequest, m_pendingLink);
#pragma GCC diagnostic pop

struct Loader {
    const LoaderKind* kind;
    THash<CGrTexRequest, RequestKey, RequestKeyTraits> hash;
    TListDeclare<CGrTexRequest, REQUEST_PENDING_LINK> pending;
    TArray<ParkedLoad> parked{32};
    uint32_t frame = 0;
};

Loader* s_cubeLoader = nullptr;
Loader* s_volumeLoader = nullptr;

Loader* LoaderOf(uint32_t kind) { return kind == DDI_TEXTURE_CUBE ? s_cubeLoader : s_volumeLoader; }

// Frees parked loads that have become idle. With stop set, a busy load is cancelled first, and
// CancelOrWait follows if Cancel returns false.
void ParkedPass(Loader* loader, bool stop) {
    for (unsigned i = 0; i < loader->parked.Count();) {
        ParkedLoad& load = loader->parked[i];
        if (stop && !load.handle->IsIdle() && !load.handle->Cancel())
            load.handle->CancelOrWait(false);
        if (!load.handle->IsIdle()) {
            ++i;
            continue;
        }
        load.handle->Release();
        MEM_FREE(load.buffer);
        // The last entry fills the gap, and i stays where it is so that the moved entry is
        // examined next.
        load = loader->parked[loader->parked.Count() - 1];
        loader->parked.SetCount(loader->parked.Count() - 1);
    }
}

// Steps a pending request at most once per call. A stepped request gets the current frame number
// and goes to the tail, so a head that already carries that number means the round is complete. If
// the budget ends the round early, the requests not yet reached are at the front for the next
// call.
void PendingPass(Loader* loader) {
    ++loader->frame;
    uint32_t bytes = 0;
    while (CGrTexRequest* request = loader->pending.Head()) {
        if (request->m_frame == loader->frame)
            break;
        request->m_frame = loader->frame;
        request->m_pendingLink.Unlink();
        loader->pending.InsertTail(request);
        const bool result = request->Step(&bytes, MemCategoryGetGrImg());
        // Step returns false only for a file it cannot find, and that check belongs to the first
        // step, made by RequestFromFile. Requests met here already have a load handle.
        ASSERTMSG(result, "result");
        if (bytes >= LOADER_BUDGET_BYTES)
            break;
    }
}

Loader* MakeLoader(const LoaderKind* kind) {
    Loader* loader = MemNew<Loader>(MemCategoryGetGrTexture());
    loader->kind = kind;
    loader->hash.Setup(64, static_cast<int>(REQUEST_HASH_LINK));
    return loader;
}

// The loader pointer must stay set until the end, because the request destructor looks it up to
// park a busy load and to leave the hash. The second ParkedPass deals with the loads parked by
// those deletions.
void DestroyLoader(Loader*& loader) {
    if (!loader)
        return;
    ParkedPass(loader, true);
    while (CGrTexRequest* request = loader->pending.Head())
        request->m_pendingLink.Unlink();
    // Textures that outlive the loader keep their pixels and lose their file.
    while (CGrTexRequest* request = loader->hash.Head()) {
        // Cleared first, or the texture would later delete the same request again.
        request->m_texture->m_file = nullptr;
        MemDelete(request);
    }
    ParkedPass(loader, true);
    MemDelete(loader);
    loader = nullptr;
}

void CubeStartup() {
    ASSERTMSG(!s_cubeLoader, "!s_fileManager");
    s_cubeLoader = MakeLoader(&CUBE_KIND);
}
void CubeUpdate() {
    if (s_cubeLoader) {
        PendingPass(s_cubeLoader);
        ParkedPass(s_cubeLoader, false);
    }
}
void CubeShutdown() { DestroyLoader(s_cubeLoader); }
void VolumeStartup() {
    ASSERTMSG(!s_volumeLoader, "!s_fileManager");
    s_volumeLoader = MakeLoader(&VOLUME_KIND);
}
void VolumeUpdate() {
    if (s_volumeLoader) {
        PendingPass(s_volumeLoader);
        ParkedPass(s_volumeLoader, false);
    }
}
void VolumeShutdown() { DestroyLoader(s_volumeLoader); }

}  // namespace

// Runs from the texture's destructor, from DestroyLoader, or after a failed first step. The
// texture must still be alive, since the loader is found through its kind.
CGrTexRequest::~CGrTexRequest() {
    Loader* loader = LoaderOf(m_texture->m_kind);
    if (m_handle) {
        if (!m_handle->IsIdle() && loader) {
            // The buffer must outlive the load: it is parked until idle.
            m_handle->AddRef();
            m_handle->Cancel();
            loader->parked.Add({m_handle, m_buffer});
            m_buffer = nullptr;
        }
        m_handle->Release();
        m_handle = nullptr;
    }
    if (m_buffer)
        MEM_FREE(m_buffer);
    if (loader)
        loader->hash.Remove(this);
    m_pendingLink.Unlink();
    MEM_FREE(m_name);
}

// After logging, the texture receives placeholder pixels and becomes ready, so code that waits for
// IsReady is not held up by a bad file.
void CGrTexRequest::ReportFailure(const char16_t* format) {
    char16_t display[REQUEST_NAME_CHARS];
    GrFileNameInit(m_name, display, REQUEST_NAME_CHARS);
    LogPrintfAt(LOG_ERROR, __FILE__, __LINE__, format, display);
    m_texture->SetPlaceholder();
}

// Moves a request on by one stage. The first call looks up the file and starts the load, later
// calls return at once until the load is ready, and the last one decodes, checks and uploads.
// False means only that the file was not found; cancelled or unusable files get a placeholder and
// return true. The byte count grows only when a loaded file reaches decoding.
bool CGrTexRequest::Step(uint32_t* bytes, int category) {
    const LoaderKind* kind = LoaderOf(m_texture->m_kind)->kind;
    if (!m_pendingLink.IsLinked())
        return true;
    if (!m_handle) {
        uint64_t size = 0;
        // A size that does not fit the 32-bit m_size is reported like a missing file.
        if (!AssetGetInfo(m_name, &size, nullptr) || size > 0xFFFFFFFFu) {
            m_pendingLink.Unlink();
            ReportFailure(kind->notFound);
            return false;
        }
        ASSERTMSG(m_buffer == nullptr, "m_buffer == NULL");
        m_size = static_cast<uint32_t>(size);
        m_buffer = static_cast<uint8_t*>(MEM_ALLOC(m_size ? m_size : 1, category));
        AssetLoad(m_name, m_size, m_buffer, nullptr, &m_handle,
                  m_loadWord < LOAD_PRIORITIES ? m_loadWord : LOAD_PRIORITY_NORMAL, nullptr, nullptr);
        ASSERTMSG(m_handle, "m_handle");
        Loader* loader = LoaderOf(m_texture->m_kind);
        m_pendingLink.Unlink();
        loader->pending.InsertTail(this);
        return true;
    }
    // Tested before IsReady, so a cancelled load is not decoded. The handle and buffer stay until
    // the request is deleted.
    if (m_handle->IsCancelled()) {
        m_pendingLink.Unlink();
        ReportFailure(kind->cancelled);
        return true;
    }
    if (!m_handle->IsReady())
        return true;
    *bytes += m_size;
    void* bits = nullptr;
    uint32_t format = GR_FORMATS;
    unsigned levels = 0;
    ImgDims3 dims{0, 0, 0};
    bool decoded;
    if (kind->kind == DDI_TEXTURE_CUBE) {
        Coord2u faceDims{};
        ImgBits* faces = nullptr;
        decoded = GrImageDecodeCube(m_size, m_buffer, &faces, &format, &faceDims, &levels, category);
        bits = faces;
        dims = {faceDims.x, faceDims.y, 1};
    } else {
        ImgBits* slices = nullptr;
        decoded = GrImageDecodeVolume(m_size, m_buffer, &slices, &format, &dims, &levels, category);
        bits = slices;
    }
    ASSERTMSG(decoded == (bits != nullptr), "result == (bits != NULL)");
    // The decoded bits must not point into the file buffer, which is freed here before they are
    // checked and uploaded.
    m_handle->Release();
    m_handle = nullptr;
    MEM_FREE(m_buffer);
    m_buffer = nullptr;
    m_size = 0;
    m_pendingLink.Unlink();
    // The first test that applies picks the message: a 2x2 cube is too small although 2 is a power
    // of two, and a 12x16 cube is large enough but fails on the 12. A volume may be as small as
    // 1x1x1.
    const char16_t* failure = nullptr;
    if (!bits)
        failure = kind->unrecognized;
    else if (dims.x < kind->minSide || dims.y < kind->minSide || dims.z < 1)
        failure = kind->tooSmall;
    else if (!IsPowerOfTwo(dims.x) || !IsPowerOfTwo(dims.y) || (kind->kind == DDI_TEXTURE_3D && !IsPowerOfTwo(dims.z)))
        failure = kind->notPow2;
    if (failure) {
        GrImageFree(bits);
        ReportFailure(failure);
        return true;
    }
    m_texture->SetBits(bits, format, dims, levels, levels, true, category);
    return true;
}

// --- Data objects --------------------------------------------------------------------------

CIGrTextureVolData::CIGrTextureVolData(uint32_t kind, uint32_t flags) : m_kind(kind) {
    // Transfer of ownership concerns the bits of a single call, not the texture, so the flag is
    // not stored.
    flags &= ~GR_TEXTURE_TRANSFER_OWNERSHIP;
    // The order of these two tests matters: a cursor or render target loses its mips, and a
    // texture without mips then counts as full resolution.
    if (flags & (GR_TEXTURE_CURSOR | DDI_TEXTURE_RENDER_TARGET))
        flags |= GR_TEXTURE_DISABLE_MIP_MAPPING;
    if (flags & GR_TEXTURE_DISABLE_MIP_MAPPING)
        flags |= GR_TEXTURE_FULL_RESOLUTION;
    m_flags = flags;
    ++(kind == DDI_TEXTURE_CUBE ? s_cubeCount : s_volumeCount);
}

CIGrTextureVolData::~CIGrTextureVolData() {
    if (m_deviceTexture) {
        IGrIdUnmarkDdiObject(DDI_ID_TEXTURE, GetId());
        DdiTextureRelease(m_deviceTexture);
        m_deviceTexture = nullptr;
    }
    // Has to happen while m_kind can still be read, because the request's destructor finds its
    // loader through this texture.
    if (m_file)
        MemDelete(m_file);
    uint32_t& count = m_kind == DDI_TEXTURE_CUBE ? s_cubeCount : s_volumeCount;
    ASSERTMSG(count, "s_textureCubeCount");
    --count;
}

void CIGrTextureVolData::AddOwner(GrTexture* handle, bool readOnly) {
    // Only CPU_ONLY data may have several owners at once; others take one at a time.
    if (!(m_flags & GR_TEXTURE_CPU_ONLY))
        ASSERTMSG(!m_ownerCount, "!m_ownerCount");
    AddRef();
    ++m_ownerCount;
    if (readOnly) {
        ASSERTMSG(!m_readOnlyTexture, "!m_readOnlyTexture");
        m_readOnlyTexture = handle;
    }
}

void CIGrTextureVolData::RemoveOwner(GrTexture* handle) {
    if (m_readOnlyTexture == handle)
        m_readOnlyTexture = nullptr;
    ASSERTMSG(m_ownerCount, "m_ownerCount");
    --m_ownerCount;
    // Comes last, because dropping this reference may destroy the object.
    Release();
}

bool CIGrTextureVolData::GetFileName(char16_t* buffer, uint32_t capacity) {
    if (!m_file)
        return false;
    StrCopy(buffer, m_file->m_name, capacity);
    return true;
}

// Also replaces an earlier device texture. The supplied count says how many levels the bits hold;
// wanted is the number asked for, with 0 for no preference. Without GR_TEXTURE_FORCE_MIP_LEVELS a
// volume ignores wanted and takes the full chain, or one level if mips are disabled.
void CIGrTextureVolData::SetBits(void* bits, uint32_t format, ImgDims3 dims, unsigned supplied, unsigned wanted,
                                 bool owned, int category) {
    ASSERTMSG(bits, "bits");
    const Coord2u face{dims.x, dims.y};
    // Counted from width and height alone; depth does not lengthen a volume's chain.
    const unsigned chain = ImgCalcFormatLevelCount(format, face);
    unsigned levels;
    if (m_kind == DDI_TEXTURE_CUBE) {
        // With a chain of 9, wanted 3 gives 3 levels, while 0 or 12 gives 9.
        levels = wanted && wanted < chain ? wanted : chain;
        if (!(m_flags & GR_TEXTURE_FORCE_MIP_LEVELS) && (m_flags & GR_TEXTURE_DISABLE_MIP_MAPPING))
            levels = 1;
    } else if (wanted && (m_flags & GR_TEXTURE_FORCE_MIP_LEVELS)) {
        levels = wanted;
    } else {
        levels = (m_flags & GR_TEXTURE_DISABLE_MIP_MAPPING) ? 1 : chain;
    }
    m_format = format;
    m_dims = dims;
    m_levels = levels;
    const unsigned parts = m_kind == DDI_TEXTURE_CUBE ? 6 : dims.z;
    ImgBits* image = static_cast<ImgBits*>(bits);
    // For example, a volume with 3 supplied levels and a chain of 7 gets a 7-level copy: levels 0
    // to 2 are copied from the source and 3 to 6 generated.
    if (supplied && supplied < levels) {
        // Complete each face or slice from its last supplied level.
        ImgBits* full = m_kind == DDI_TEXTURE_CUBE ? ImgMemAllocCube(format, face, levels, category)
                                                   : ImgMemAllocVolume(format, dims, levels, category);
        for (unsigned part = 0; part < parts; ++part) {
            ImgBltImage(full[part], format, nullptr, image[part], format, nullptr, face, supplied, 0, nullptr);
            GrImageGenerateMips(full[part], format, face, supplied, levels);
        }
        // The source is freed only if the caller handed it over. The completed copy belongs to
        // this function, so owned becomes true and the copy is freed after the upload.
        if (owned)
            GrImageFree(bits);
        image = full;
        owned = true;
    }
    if (m_deviceTexture) {
        // The id is unmarked before the old device texture goes, and marked again once the new one
        // has been filled.
        IGrIdUnmarkDdiObject(DDI_ID_TEXTURE, GetId());
        DdiTextureRelease(m_deviceTexture);
    }
    m_deviceTexture = DdiTextureCreate(dims.x, dims.y, m_kind == DDI_TEXTURE_3D ? dims.z : 1, levels, format, m_kind,
                                       m_flags, category, 1);
    ASSERTMSG(m_deviceTexture, "deviceTexture");
    // A volume level fewer than its slices uploads what the image holds.
    const unsigned upload = levels < ImgMemCountLevels(image[0]) ? levels : ImgMemCountLevels(image[0]);
    if (m_kind == DDI_TEXTURE_CUBE) {
        const bool success = DdiTextureWriteCube(m_deviceTexture, upload, format,
                                                 reinterpret_cast<const void* const*>(image));
        ASSERTMSG(success, "success");
    } else {
        DdiTextureWrite3d(m_deviceTexture, upload, format, reinterpret_cast<const void* const*>(image));
    }
    if (owned)
        GrImageFree(image);
    if (!DdiTextureIsPlaceholder(m_deviceTexture))
        DdiTextureSetOwner(m_deviceTexture, GetId());
    IGrIdMarkDdiObject(DDI_ID_TEXTURE, GetId());
    m_ready = true;
}

// Gives a failed file a tiny image of its kind: one 4x4 DXT1 block of 8 bytes for each cube face,
// or a single white RGB pixel of 3 bytes for a volume. Format and dimensions change to match, so
// GetDims then reports 4x4 or 1x1x1 rather than anything from the file.
void CIGrTextureVolData::SetPlaceholder() {
    if (m_kind == DDI_TEXTURE_CUBE) {
        ImgBits* faces = ImgMemAllocCube(GR_FORMAT_DXT1, {4, 4}, 1, MemCategoryGetGrImg());
        for (unsigned face = 0; face < 6; ++face)
            std::memset(faces[face][0], 0xFF, 8);
        SetBits(faces, GR_FORMAT_DXT1, {4, 4, 1}, 1, 1, true, MemCategoryGetGrImg());
        return;
    }
    ImgBits* slices = ImgMemAllocVolume(GR_FORMAT_RGB_888, {1, 1, 1}, 1, MemCategoryGetGrTexture());
    std::memset(slices[0][0], 0xFF, 3);
    SetBits(slices, GR_FORMAT_RGB_888, {1, 1, 1}, 1, 0, true, MemCategoryGetGrTexture());
}

// --- Public operations ------------------------------------------------------------------------

namespace {

void CheckCubeBits(const void* bits, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags) {
    ASSERTMSG(bits, "bits");
    ASSERTMSG(format < GR_FORMATS, "(format >= 0) && (format < GR_FORMATS)");
    ASSERTMSG(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    ASSERTMSG(dims.x >= 4 && dims.y >= 4 && IsPowerOfTwo(dims.x) && IsPowerOfTwo(dims.y),
              "!CIGrTextureCubeData::CheckDimsError(dims)");
    ASSERTMSG(levels, "levels");
    ASSERTMSG(!(flags & GR_TEXTURE_CPU_ONLY), "!(flags & GR_TEXTURE_CPU_ONLY)");
}

GrTexture* ReferencedVol(CIGrTextureVolData* data) {
    GrTexture* handle = GrTextureCreateHandle(data, true);
    handle->AddRef();
    return handle;
}

// Shares the live texture if the same name and mip choice were requested before, adding a
// reference to its handle. Otherwise it creates a texture and a request and takes the first step
// at once. The caller gets a handle even if the file is missing; for a file that is found, the
// pixels arrive in a later update.
GrTexture* RequestFromFile(uint32_t kind, const char16_t* name, uint32_t flags, int category, uint32_t loadWord) {
    ASSERTMSG(name, "filename");
    ASSERTMSG(!(flags & GR_TEXTURE_CURSOR), "!(flags & GR_TEXTURE_CURSOR)");
    ASSERTMSG(!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP), "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)");
    ASSERTMSG(!(flags & GR_TEXTURE_CPU_ONLY), "!(flags & GR_TEXTURE_CPU_ONLY)");
    Loader* loader = LoaderOf(kind);
    ASSERTMSG(loader, "s_fileManager");
    const uint32_t mipKey = (flags & GR_TEXTURE_DISABLE_MIP_MAPPING) ? 0 : 1;
    if (CGrTexRequest* found = loader->hash.Find({name, mipKey})) {
        CIGrTextureVolData* data = found->m_texture;
        // A shared texture must be asked for with the flags it was created with. The constructor
        // adds GR_TEXTURE_FULL_RESOLUTION when mips are disabled, so that bit is added here before
        // comparing.
        ASSERTMSG(data->GetFlags() == (flags | (mipKey ? 0u : GR_TEXTURE_FULL_RESOLUTION)), "data->GetFlags() == flags");
        data->m_readOnlyTexture->AddRef();
        return data->m_readOnlyTexture;
    }
    CIGrTextureVolData* data = MemNew<CIGrTextureVolData>(category >= 0 ? category : MemCategoryGetGrTexture(), kind,
                                                          flags);
    CGrTexRequest* request = MemNew<CGrTexRequest>(category >= 0 ? category : MemCategoryGetGrTexture(), name,
                                                   mipKey, data, loadWord);
    loader->hash.Add(request);
    // Must be linked before Step, which returns at once for an unlinked request.
    loader->pending.InsertTail(request);
    GrTexture* handle = ReferencedVol(data);
    uint32_t bytes = 0;
    if (request->Step(&bytes, MemCategoryGetGrImg())) {
        ASSERTMSG(!data->m_file, "!m_file");
        data->m_file = request;
    } else {
        // The texture already holds its placeholder. Deleting the request takes the name out of
        // the hash, so the next call for this file looks it up again instead of sharing the failed
        // texture.
        MemDelete(request);
    }
    return handle;
}

}  // namespace

GrTexture* GrTexCubeCreateFromBits(ImgBits* faces, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags,
                                   int category) {
    CheckCubeBits(faces, format, dims, levels, flags);
    CIGrTextureVolData* data = MemNew<CIGrTextureVolData>(MemCategoryGetGrTexture(), DDI_TEXTURE_CUBE, flags);
    data->SetBits(faces, format, {dims.x, dims.y, 1}, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0,
                  category);
    return ReferencedVol(data);
}

GrTexture* GrTexCubeCreateFromFile(const char16_t* name, uint32_t flags, int category, uint32_t loadWord) {
    return RequestFromFile(DDI_TEXTURE_CUBE, name, flags, category, loadWord);
}

// Overwrites the pixels in place, without creating a new device texture. Format, size and level
// count must match the existing texture exactly; on a mismatch it returns false and writes
// nothing.
bool GrTexCubeUpdateBits(GrTexture* texture, ImgBits* faces, uint32_t format, Coord2u dims, unsigned levels) {
    ASSERTMSG(faces, "sourceBits");
    CheckCubeBits(faces, format, dims, levels, 0);
    ASSERTMSG(texture, "destTex");
    CIGrTextureVolData* data = static_cast<CIGrTextureVolData*>(texture->GetData());
    ASSERTMSG(data && data->GetKind() == DDI_TEXTURE_CUBE, "destData");
    if (format != data->m_format || dims.x != data->m_dims.x || dims.y != data->m_dims.y || levels != data->m_levels ||
        !ImgMemIsValidCube(faces, format, dims, levels))
        return false;
    ASSERTMSG(data->m_deviceTexture, "m_deviceTexture");
    DdiTextureWriteCube(data->m_deviceTexture, levels, format, reinterpret_cast<const void* const*>(faces));
    data->m_ready = true;
    return true;
}

uint32_t GrTexCubeGetCount() { return s_cubeCount; }

// Unlike the cube version, this accepts sides that are not powers of two, as long as none is zero,
// but it refuses compressed formats as well as paletted ones.
GrTexture* GrTex3dCreateFromBits(ImgBits* slices, uint32_t format, ImgDims3 dims, unsigned levels, uint32_t flags,
                                 int category) {
    ASSERTMSG(slices, "bits");
    ASSERTMSG(format < GR_FORMATS, "(format >= 0) && (format < GR_FORMATS)");
    ASSERTMSG(!(ImgFmtClassify(format) & (IMG_FMT_PALETTED | IMG_FMT_COMPRESSED)), "volume format");
    ASSERTMSG(dims.x && dims.y && dims.z, "dims");
    CIGrTextureVolData* data = MemNew<CIGrTextureVolData>(MemCategoryGetGrTexture(), DDI_TEXTURE_3D, flags);
    data->SetBits(slices, format, dims, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0, category);
    return ReferencedVol(data);
}

GrTexture* GrTex3dCreateFromFile(const char16_t* name, uint32_t flags, int category) {
    return RequestFromFile(DDI_TEXTURE_3D, name, flags, category, LOAD_PRIORITY_NORMAL);
}

uint32_t GrTex3dGetCount() { return s_volumeCount; }

// Walks the list, so the cost grows with the number of requests. It includes files still loading
// and files waiting to be decoded, and gives 0 when there is no loader.
uint32_t GrTexCubeGetPendingCount() {
    uint32_t count = 0;
    if (s_cubeLoader)
        for (CGrTexRequest* r = s_cubeLoader->pending.Head(); r; r = s_cubeLoader->pending.Next(r))
            ++count;
    return count;
}

uint32_t GrTex3dGetPendingCount() {
    uint32_t count = 0;
    if (s_volumeLoader)
        for (CGrTexRequest* r = s_volumeLoader->pending.Head(); r; r = s_volumeLoader->pending.Next(r))
            ++count;
    return count;
}

// The loaders exist only between the startup and shutdown functions registered here, and
// RequestFromFile asserts that its loader is present.
void GrTexCubeRegister() {
    GrTexRegisterKind(GR_TEX_KIND_CUBE, {&CubeStartup, &CubeUpdate, &CubeShutdown});
    GrTexRegisterKind(GR_TEX_KIND_3D, {&VolumeStartup, &VolumeUpdate, &VolumeShutdown});
}

namespace {

void Tex2dUpdate() {
    // 2D textures advance only while the device access is GR_ACCESS_PREPARE; the cube and volume
    // updates have no such condition.
    if (GrDeviceGetAccess() == GR_ACCESS_PREPARE)
        GrTex2dAdvance();
}
// Negative settings become 0; a plain cast would turn -1 into 4294967295.
void Tex2dQuality(int32_t value) { GrTex2dSetQuality(value < 0 ? 0u : static_cast<uint32_t>(value)); }
void Tex2dLoadLimit(int32_t value) { GrTex2dSetLoadBufferLimit(value < 0 ? 0u : static_cast<uint32_t>(value)); }
void Tex2dPendingCounter() { GrPerfAddCounter(GR_COUNTER_TEXTURE_PENDING_LOADS, GrTex2dGetPendingLoadCount()); }

}  // namespace

void GrTextureModulesStartup() {
    GrTexRegisterKind(GR_TEX_KIND_2D, {&GrTex2dInit, &Tex2dUpdate, &GrTex2dShutdown});
    GrTexCubeRegister();
    // The current hooks are read first and written back whole, so the ones not assigned here keep
    // their values.
    GrRenderHooks hooks = GrDeviceGetRenderHooks();
    hooks.tex2dSetQuality = &Tex2dQuality;
    hooks.tex2dSetLoadBufferLimit = &Tex2dLoadLimit;
    hooks.tex2dSetStreamingEnabled = &GrTex2dSetStreamingEnabled;
    hooks.texturePendingCounter = &Tex2dPendingCounter;
    GrDeviceSetRenderHooks(hooks);
}
