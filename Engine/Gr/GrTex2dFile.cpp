// Texture files: one file object per (name, key flags) loads a texture's
// pixels through the asset layer, decoding each chunk as it arrives.

#include <atomic>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/ArtCatalog/ArtCatalog.h"
#include "Services/Asset/Asset.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/File3/FileId.h"

namespace {

// The key flags form half of a file's identity in the hash, so a name can own several files, such
// as a low-res and a high-res one. The values 0x8 and 0x10 are also copied straight out of the
// request flags by Plan, so they must keep matching the request bits they are masked from.
constexpr uint32_t TEXTURE_KEY_HIGH_RES = 0x1;
constexpr uint32_t TEXTURE_KEY_LOW_RES = 0x2;
constexpr uint32_t TEXTURE_KEY_GEN_MIPS = 0x4;
constexpr uint32_t TEXTURE_KEY_CURSOR = 0x8;
constexpr uint32_t TEXTURE_KEY_FULL_RES = 0x10;
constexpr uint32_t TEXTURE_KEY_NO_MIPS = 0x20;

// The scale is one bit within 0xF00, and each step to the right drops one more top level: 0x800
// drops none, 0x400 one, 0x200 two and 0x100 three.
constexpr uint32_t LOAD_SCALE_MASK = 0xF00;
constexpr uint32_t LOAD_SCALE_FULL = 0x800;
constexpr uint32_t LOAD_AS_NAME = 0x40;
constexpr uint32_t LOAD_REMAPPED = 0x80;
// This is run-time state kept in the descriptor, not part of the request. It is set while the file
// owns a load buffer slot, and Restart masks it off before comparing descriptors.
constexpr uint32_t LOAD_HOLDS_BUFFER = 0x1000;

constexpr unsigned LOAD_BUFFER_CLASSES = 3;
constexpr unsigned NAME_CHARS = 260;

enum DecodeReturn : unsigned {
    DECODE_CONTINUE = 0,
    DECODE_FAILED = 1,
    DECODE_NOT_2D = 2,
};

// The name is borrowed, not copied. A key from GetKey is valid just as long as the file that owns
// the string.
struct FileKey {
    const char16_t* name;
    uint32_t keyFlags;
};

// Hash and Equal must agree on case: both ignore it for the name, so two spellings of one path
// find the same file. Mixing in the key flags separates the files of one name.
struct FileKeyTraits {
    static uint32_t Hash(const FileKey& key) { return StrHashI(key.name) ^ key.keyFlags; }
    static bool Equal(const FileKey& a, const FileKey& b) {
        return a.keyFlags == b.keyFlags && StrCmpI(a.name, b.name) == 0;
    }
};

// Zero is the best quality, and each step above it shifts the load scale one level smaller.
// GrTex2dInit puts it back to 0, so a value set before that call does not last.
uint32_t s_textureQuality = 0;
bool s_streamingAllowed = true;
// The limit applies to each buffer class separately. Zero turns the gate off in state 1 of
// Advance.
uint32_t s_loadBufferLimit = 32;
std::atomic<int32_t> s_texLoadBuffCount[LOAD_BUFFER_CLASSES];
// Follows the length of the pending list through LinkPending and UnlinkPending, so the length can
// be read without walking the list.
std::atomic<int32_t> s_pendingLoadCount{0};
GrTex2dRemapFunc s_remap = nullptr;

uint32_t DefaultRemap(uint32_t fileId) { return MultiArchiveRemapId(fileId, 1); }

// A result of 0 means there is no remapped file. Names without a file id take this path too, so
// callers can test the result without checking the id first.
uint32_t Remapped(uint32_t fileId) {
    if (!fileId)
        return 0;
    GrTex2dRemapFunc remap = s_remap ? s_remap : &DefaultRemap;
    return remap(fileId);
}

}  // namespace

// One load of one texture file, driven by m_loadState: 0 is new or failed, 1 resolves the path and
// takes a buffer slot, 2 starts the asset load, 3 waits for it, 5 handles failure, 6 hands over
// the pixels and 7 is loaded. Advance moves between the states, while Decode fills m_bits from the
// asset layer's callback during states 2 and 3. The file is in the pending list while it has work
// left, and leaves it in state 5 or 6.
class CGrTexFile final : public ILoadNotify {
public:
    CGrTexFile(const char16_t* name, uint32_t keyFlags, uint32_t descriptor, CIGrTexture2dData* texture,
               unsigned priority, int category, uint8_t tag);
    ~CGrTexFile();
    CGrTexFile(const CGrTexFile&) = delete;
    CGrTexFile& operator=(const CGrTexFile&) = delete;

    FileKey GetKey() const { return {m_name, m_keyFlags}; }
    // The release store pairs with the acquire load in GrTex2dAdvance, so the pass that sees the
    // request also sees what was written before it.
    void OnLoaded(void*, uint32_t) override { m_advanceRequest.store(1, std::memory_order_release); }

    // The state machine; runs for a file in the pending list. False when the
    // file is gone (a pooled texture drops its files once loaded).
    bool Advance(bool force);
    void RunToEnd();
    void Cancel();
    void Restart(uint32_t textureFlags);
    void ReleaseLoadBuffer();
    void Fail(const char16_t* format);
    bool Apply();
    // Frees decoded memory unless it is the texture's own (pooled).
    void FreeBits() {
        if (m_bits && m_bits != m_texture->m_bits)
            GrImageFree(m_bits);
        m_bits = nullptr;
    }
    // Apply clears m_bits once the texture has accepted the pixels, so state 7 with bits still
    // present means they have not been handed over and can be applied later.
    bool HasLoadedBits() const { return m_loadState == 7 && m_bits; }
    // State 0 alone is not enough: a file that is queued but not yet advanced is also in state 0,
    // and its pending link tells it from a failed or unstarted one.
    bool IsIdle() const { return m_loadState == 7 || (m_loadState == 0 && !m_pendingLink.IsLinked()); }

    // The decode callback's steps (any thread).
    unsigned Decode(const void* data, uint32_t size, uint32_t total, unsigned mode);
    unsigned DecodeFail();
    bool PrepareOutput();
    void Finish();

    // Owned copy, freed in the destructor. The hash key points at it, so it must not change or go
    // away while the file is in the hash.
    char16_t* m_name;
    uint32_t m_keyFlags;
    CLoadHandle* m_asset = nullptr;
    // A plain pointer without a reference. Advance takes its own reference for the length of a
    // walk.
    CIGrTexture2dData* m_texture;
    uint32_t m_fileId;
    uint32_t m_loadState = 0;
    // Starts at 1 so that the first GrTex2dAdvance pass picks the file up. State 1 clears it for
    // files with an id, and OnLoaded or Restart sets it again.
    std::atomic<uint32_t> m_advanceRequest{1};
    // Exists from the first chunk until Finish, DecodeFail or Cancel. Decode reads null as "this
    // image is over", and state 0 asserts that it is gone.
    ImgDecoder* m_decoder = nullptr;
    // Set by Finish alone. State 3 reads it after the load is idle to tell a finished image from a
    // failed or broken-off one.
    bool m_decodeComplete = false;
    bool m_extraDataLogged = false;
    // Memory being decoded into or waiting for Apply. It belongs to the file unless it equals the
    // texture's own m_bits, which is the pooled case.
    ImgBits m_bits = nullptr;
    uint32_t m_decFormat = GR_FORMATS;
    unsigned m_decLevels = 0;
    Coord2u m_decDims{0, 0};
    bool m_assetFound = false;
    bool m_assetClassNull = false;
    unsigned m_priority;
    int m_category;
    uint8_t m_tag;
    uint32_t m_descriptor;
    bool m_upResFailed = false;
    // The presized or pooled memory's layout, when the file decodes into it.
    bool m_ownMemory = false;
    THashLink<CGrTexFile> m_hashLink;
    TLink<CGrTexFile> m_pendingLink;
    char16_t m_display[NAME_CHARS];
};

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The intrusive containers find their link inside the object by this byte offset, so the link
// members must stay direct members of the class.
constexpr size_t FILE_PENDING_LINK = offsetof(CGrTexFile, m_pendingLink);
constexpr size_t FILE_HASH_LINK = offsetof(CGrTexFile, m_hashLink);
#pragma GCC diagnostic pop

// The lists link objects through members of the objects themselves and do not own them.
// GrTex2dShutdown therefore unlinks or deletes what is left before the manager is freed.
struct FileManager {
    THash<CGrTexFile, FileKey, FileKeyTraits> hash;
    TListDeclare<CGrTexFile, FILE_PENDING_LINK> pending;
    TListDeclare<CIGrTexture2dData, GR_TEX_IN_FLIGHT_LINK> inFlight;
    TListDeclare<CIGrTexture2dData, GR_TEX_RELOAD_LINK> reload;
};

FileManager* s_fileManager = nullptr;

// Taking and returning a slot must reach the same counter. That holds because m_assetClassNull is
// written in state 1 before the slot is taken, and the priority stays as constructed.
unsigned BufferClass(const CGrTexFile* file) {
    if (file->m_assetClassNull)
        return 2;
    return file->m_priority <= 1 ? 0 : 1;
}

// Linking twice is harmless: the early return keeps the list and the counter in step, so callers
// need not know whether the file is already queued.
void LinkPending(CGrTexFile* file) {
    if (file->m_pendingLink.IsLinked())
        return;
    s_fileManager->pending.InsertTail(file);
    s_pendingLoadCount.fetch_add(1, std::memory_order_relaxed);
}

void UnlinkPending(CGrTexFile* file) {
    if (!file->m_pendingLink.IsLinked())
        return;
    file->m_pendingLink.Unlink();
    s_pendingLoadCount.fetch_sub(1, std::memory_order_relaxed);
}

// Finds the highest scale bit and turns its position into a level count. For 0x200 that is bit 9,
// giving 11 - 9 = 2, so 1024 x 1024 becomes 256 x 256. A descriptor without a scale bit drops
// nothing.
unsigned DroppedLevels(uint32_t descriptor) {
    const uint32_t scale = descriptor & LOAD_SCALE_MASK;
    for (unsigned bit = 11; bit >= 8; --bit) {
        if (scale & (1u << bit))
            return 11 - bit;
    }
    return 0;
}

// Key flags, load descriptor and the up-resolution request of a request.
struct LoadPlan {
    uint32_t key;
    uint32_t descriptor;
    bool upRes;
};

// Turns request flags, quality and the presence of a remapped file into the hash key and the load
// descriptor. It reads the global settings at call time, so Restart calls it again to pick up a
// changed quality.
LoadPlan Plan(const char16_t* name, uint32_t flags) {
    ASSERTMSG(s_textureQuality < GR_TEXTURE_QUALITIES, "s_textureQuality < GR_TEXTURE_QUALITIES");
    LoadPlan plan{};
    if (flags & GR_TEXTURE_DISABLE_MIP_MAPPING)
        plan.key = TEXTURE_KEY_NO_MIPS;
    else if (!(flags & GR_TEXTURE_FORCE_MIP_LEVELS))
        plan.key = TEXTURE_KEY_GEN_MIPS;
    const bool remapped = Remapped(FileConvertPathToId(name, nullptr)) != 0;
    const uint32_t q = (flags & GR_TEXTURE_FULL_RESOLUTION) ? 0 : s_textureQuality;
    bool direct = (flags & GR_TEXTURE_INT_NO_LOD) && !(flags & GR_TEXTURE_LOW_RES_KEY);
    bool asName;
    // With a remapped file available, a direct request first loads the named file under the
    // low-res key, and upRes asks for a second, high-res file if streaming is allowed. CPU-only,
    // cursor and mip-less requests skip this and load in one step.
    if (remapped && direct && !(flags & (GR_TEXTURE_CPU_ONLY | GR_TEXTURE_CURSOR | GR_TEXTURE_DISABLE_MIP_MAPPING))) {
        plan.upRes = s_streamingAllowed;
        direct = false;
        asName = true;
    } else {
        // The remapped id is loaded directly only at quality 0. At lower quality, or without a
        // remapped file, the named file is used and scaled.
        asName = !(direct && q == 0 && remapped);
    }
    plan.key |= direct ? TEXTURE_KEY_HIGH_RES : TEXTURE_KEY_LOW_RES;
    plan.key |= flags & (TEXTURE_KEY_CURSOR | TEXTURE_KEY_FULL_RES);
    // A low-res file without a remapped partner starts one level down. At quality 1 that is 0x400
    // >> 1 = 0x200, two levels dropped, while a remapped one gets 0x800 >> 1 = 0x400, one level.
    // The shifted bit must stay within 0xF00, or it would land in the load flags below.
    uint32_t scale = (asName && !direct) ? (remapped ? 0x800u : 0x400u) : 0x800u;
    scale >>= q;
    plan.descriptor = scale | (asName ? LOAD_AS_NAME : LOAD_REMAPPED);
    return plan;
}

// Each texture has one slot per resolution. The low-res file must be attached first: it sets the
// state to 2, and the high-res file raises that to 3, so the reverse order would end at 2.
void Attach(CIGrTexture2dData* texture, CGrTexFile* file) {
    if (file->m_keyFlags & TEXTURE_KEY_HIGH_RES) {
        ASSERTMSG(!texture->m_fileHighRes, "!m_fileHighRes");
        texture->m_fileHighRes = file;
        if (texture->m_lodState == 2)
            texture->m_lodState = 3;
    } else {
        ASSERTMSG(!texture->m_fileLowRes, "!m_fileLowRes");
        texture->m_fileLowRes = file;
        texture->m_lodState = 2;
    }
}

unsigned DecodeCallback(const void* data, uint32_t size, uint32_t, uint32_t total, unsigned mode, void* user) {
    ASSERTMSG(user, "file");
    return static_cast<CGrTexFile*>(user)->Decode(data, size, total, mode);
}

// The path the asset layer loads: the catalog's redirection of the name, or
// of the (remapped) id.
void ResolvePath(const CGrTexFile* file, char16_t* path) {
    IArtCatalog* catalog = ArtCatalogGet();
    if (file->m_fileId) {
        uint32_t id = catalog->FileIdToFileId(file->m_fileId);
        if (file->m_descriptor & LOAD_REMAPPED) {
            const uint32_t remapped = Remapped(id);
            // The catalog's id is kept when it has no remapped counterpart, so the path is never
            // built from a zero remap result.
            id = remapped ? remapped : id;
        }
        FileConvertIdToPath(id, 0, path);
        return;
    }
    StrCopy(path, catalog->NameToName(file->m_name), NAME_CHARS);
}

}  // namespace

CGrTexFile::CGrTexFile(const char16_t* name, uint32_t keyFlags, uint32_t descriptor, CIGrTexture2dData* texture,
                       unsigned priority, int category, uint8_t tag)
    : m_name(StrDup(name)),
      m_keyFlags(keyFlags),
      m_texture(texture),
      m_fileId(FileConvertPathToId(name, nullptr)),
      m_priority(priority),
      m_category(category),
      m_tag(tag),
      m_descriptor(descriptor) {
    GrFileNameInit(name, m_display, NAME_CHARS);
    // Added last, because the hash reads the key from m_name and m_keyFlags. The manager must
    // exist before any file is constructed.
    s_fileManager->hash.Add(this);
}

CGrTexFile::~CGrTexFile() {
    // Cancel comes first, since a running load still holds this object as its callback argument.
    // The hash removal must precede freeing the name, which the key points to.
    Cancel();
    s_fileManager->hash.Remove(this);
    MEM_FREE(m_name);
}

// Returns the slot if one is held and forgets the pixels without freeing them. Callers must first
// have handed m_bits over or called FreeBits, otherwise the memory is lost.
void CGrTexFile::ReleaseLoadBuffer() {
    if (m_descriptor & LOAD_HOLDS_BUFFER) {
        const unsigned idx = BufferClass(this);
        const int32_t before = s_texLoadBuffCount[idx].fetch_sub(1, std::memory_order_relaxed);
        ASSERTMSG(before > 0, "s_texLoadBuffCount[idx] > 0");
        m_descriptor &= ~LOAD_HOLDS_BUFFER;
    }
    m_bits = nullptr;
}

// Brings the file back to having no load, decoder, pixels or slot, from whatever state it is in.
// It leaves m_loadState alone, so Restart resets that itself.
void CGrTexFile::Cancel() {
    // The asset load goes first because Decode may run on another thread and uses the decoder and
    // m_bits, which are freed below.
    if (m_asset) {
        // A load still streaming is stopped before its owner goes.
        if (!m_asset->IsIdle() && !m_asset->Cancel())
            m_asset->CancelOrWait(false);
        m_asset->Release();
        m_asset = nullptr;
    }
    UnlinkPending(this);
    if (m_decoder) {
        ImgDecodeFree(m_decoder);
        MemDelete(m_decoder);
        m_decoder = nullptr;
    }
    // FreeBits must run before ReleaseLoadBuffer, which sets m_bits to null.
    FreeBits();
    ReleaseLoadBuffer();
}

// The format must take one string, the display name. The texture gets the default image in place
// of its pixels, and a blit source also has its dependents processed, so that they do not keep
// waiting for this load.
void CGrTexFile::Fail(const char16_t* format) {
    LogPrintfAt(LOG_ERROR, __FILE__, __LINE__, format, m_display);
    FreeBits();
    ReleaseLoadBuffer();
    CIGrTexture2dData* texture = m_texture;
    texture->InstallDefault();
    if (texture->GetFlags() & GR_TEXTURE_BLIT_SOURCE)
        GrTexOpsProcessDependents(texture);
}

// Hands the decoded pixels to the texture. On success the file drops its pointer without freeing,
// as the memory is now the texture's. On failure the file keeps both pixels and slot, so
// GrTexFileRequestHighRes can call this again.
bool CGrTexFile::Apply() {
    bool rejected = false;
    ImgBits bits = m_bits;
    const bool high = (m_keyFlags & TEXTURE_KEY_HIGH_RES) != 0;
    if (m_ownMemory && bits == m_texture->m_bits) {
        // A pooled texture was decoded in place.
        m_texture->m_flags |= GR_TEXTURE_INT_READY;
        m_bits = nullptr;
        ReleaseLoadBuffer();
        GrTexOpsProcessDependents(m_texture);
        return true;
    }
    // A presized texture keeps the layout its caller gave.
    const uint32_t format = m_ownMemory ? m_texture->m_format : m_decFormat;
    const Coord2u dims = m_ownMemory ? m_texture->m_dataDims : m_decDims;
    const unsigned levels = m_ownMemory ? m_texture->m_levels : m_decLevels;
    const bool ok = m_texture->SetData(bits, format, dims.x, dims.y, levels, levels, true, high, &rejected,
                                       m_category, m_tag);
    ASSERTMSG(!rejected || !m_texture->IsDeviceTexture(), "!transferRejected");
    if (ok) {
        ReleaseLoadBuffer();
        GrTexOpsProcessDependents(m_texture);
        return true;
    }
    // Only a high-res file may be turned down, as the texture then still has its low-res pixels to
    // show.
    ASSERTMSG(m_keyFlags & TEXTURE_KEY_HIGH_RES, "m_keyFlags & TEXTURE_KEY_HIGH_RES");
    return false;
}

// Runs as many states as it can in one call and stops when a state does not change, which means it
// is waiting. With force it ignores the buffer limit and waits for the asset load, so a call goes
// on until the file is loaded or has failed.
bool CGrTexFile::Advance(bool force) {
    // A file that is partway through but not in the pending list is not advanced. States 0 and 7
    // pass, since they start a new load and link the file themselves.
    if (!m_pendingLink.IsLinked() && m_loadState != 0 && m_loadState != 7)
        return true;
    // Held for the walk: a pooled texture's last step deletes this file.
    const TRef<CIGrTexture2dData> texture(m_texture);
    for (;;) {
        const uint32_t before = m_loadState;
        switch (m_loadState) {
            case 0:
            case 7:
                ASSERTMSG(!m_decoder, "!m_decoder");
                ASSERTMSG(!m_asset, "!m_asset");
                LinkPending(this);
                m_loadState = 1;
                break;
            case 1: {
                char16_t path[NAME_CHARS];
                ResolvePath(this, path);
                uint64_t size = 0;
                bool present = false;
                // Looked up before the slot is taken, because the result decides the buffer class.
                m_assetFound = AssetGetInfo(path, &size, &present);
                m_assetClassNull = present;
                // The gate limits how many device textures load at once. A file that already holds
                // a slot does not take a second one, and forced loads pass without one, so a
                // blocking caller cannot get stuck behind the limit.
                if (s_loadBufferLimit && !force && texture->IsDeviceTexture() &&
                    !(m_descriptor & LOAD_HOLDS_BUFFER)) {
                    const unsigned idx = BufferClass(this);
                    if (s_texLoadBuffCount[idx].load(std::memory_order_relaxed) >=
                        static_cast<int32_t>(s_loadBufferLimit))
                        break;
                    s_texLoadBuffCount[idx].fetch_add(1, std::memory_order_relaxed);
                    m_descriptor |= LOAD_HOLDS_BUFFER;
                }
                // The request is cleared before the load starts in state 2; clearing it afterwards
                // could wipe out a completion that had already arrived. Files without an id keep
                // the request set and are polled on each pass.
                if (m_fileId)
                    m_advanceRequest.store(0, std::memory_order_relaxed);
                m_loadState = 2;
                break;
            }
            case 2: {
                ASSERTMSG(!m_asset, "!m_asset");
                char16_t path[NAME_CHARS];
                ResolvePath(this, path);
                if (m_assetFound)
                    AssetLoadDecoded(path, &DecodeCallback, this, this, &m_asset,
                                     force ? LOAD_PRIORITY_IMMEDIATE : m_priority);
                if (m_asset) {
                    m_loadState = 3;
                } else {
                    LogPrintfAt(LOG_ERROR, __FILE__, __LINE__, u"Texture '%s' could not be found.", m_display);
                    m_loadState = 5;
                }
                break;
            }
            case 3: {
                if (!force && !m_asset->IsIdle())
                    break;
                // A forced walk gives up its time slice until the load is idle. After that the
                // decode results can be read here, since no more chunks are being decoded.
                while (!m_asset->IsIdle())
                    ThreadSleep(0);
                m_asset->Release();
                m_asset = nullptr;
                const char16_t* failure = nullptr;
                if (!m_decodeComplete)
                    failure = u"Texture decode failed.";
                else if (m_bits && m_decDims.x > 3 && m_decDims.y > 3)
                    failure = nullptr;
                else if (m_bits)
                    failure = u"Texture '%s' dimensions too small";
                else
                    failure = u"Texture '%s' format unrecognized.";
                if (failure)
                    LogPrintfAt(LOG_ERROR, __FILE__, __LINE__, failure, m_display);
                m_loadState = failure ? 5 : 6;
                break;
            }
            case 5:
                // The pixels are freed while m_bits still points to them; the slot release on the
                // next line clears the pointer.
                FreeBits();
                ReleaseLoadBuffer();
                ASSERTMSG(m_pendingLink.IsLinked(), "m_pendingLoadList.IsLinked(file)");
                UnlinkPending(this);
                Fail(u"Loading '%s' texture failed");
                m_loadState = 0;
                break;
            case 6:
                // The file leaves the list and counts as loaded before Apply runs, so code reached
                // from there sees it as idle.
                UnlinkPending(this);
                m_loadState = 7;
                Apply();
                if (texture->GetFlags() & GR_TEXTURE_POOLED) {
                    // One of these two files is this object. From here on only the local texture
                    // reference may be used, and the false result tells callers not to touch the
                    // file again.
                    GrTexFileDelete(texture->m_fileLowRes);
                    GrTexFileDelete(texture->m_fileHighRes);
                    texture->m_fileLowRes = texture->m_fileHighRes = nullptr;
                    return false;
                }
                break;
            default:
                ErrorAssertFailed("No valid case for switch variable 'm_loadState'", __FILE__, __LINE__);
                m_loadState = 5;
                break;
        }
        // The last test stops after a failure. Without it state 0 would start the load again at
        // once, and a missing file would be retried without end.
        if (m_loadState == before || m_loadState == 7 || (m_loadState == 0 && before == 5))
            break;
    }
    return true;
}

// Blocks until the file leaves the pending list by loading or failing. The early return matters
// because the loop condition reads a member, and the file is gone once Advance returns false.
void CGrTexFile::RunToEnd() {
    while (m_pendingLink.IsLinked()) {
        if (!Advance(true))
            return;
    }
}

// m_decodeComplete stays false here, and that is how state 3 learns of the failure once the load
// is idle. With the decoder gone, Decode rejects the remaining chunks.
unsigned CGrTexFile::DecodeFail() {
    if (m_decoder) {
        ImgDecodeFree(m_decoder);
        MemDelete(m_decoder);
        m_decoder = nullptr;
    }
    FreeBits();
    return DECODE_FAILED;
}

// Called once the header is known. It gives the decoder its output memory and level limit, where a
// limit of 0 means no limit was asked for.
bool CGrTexFile::PrepareOutput() {
    ImgDecoder* d = m_decoder;
    const Coord2u dims{d->width, d->height};
    // A mip-less texture normally needs just the top level. If top levels are to be dropped, the
    // smaller ones are needed to take their place, so all are decoded.
    const bool levelZeroOnly = (m_keyFlags & TEXTURE_KEY_NO_MIPS) && !DroppedLevels(m_descriptor);
    if (m_ownMemory) {
        // The file's image must fit the memory its texture was given.
        const Coord2u have = m_texture->m_dataDims;
        // The areas are compared, not the sides: a 512 x 128 file fits memory made for 256 x 256,
        // as both have 65536 pixels. The 64-bit product keeps large header values from wrapping.
        // The formats must be equal, as the memory is sized for the texture's.
        if (!DATA_CHECK_OK(uint64_t{dims.x} * dims.y <= uint64_t{have.x} * have.y,
                           "texture file %u x %u larger than its texture's %u x %u", dims.x, dims.y, have.x,
                           have.y) ||
            !DATA_CHECK_OK(d->format == m_texture->m_format, "texture file format %u, texture format %u",
                           d->format, m_texture->m_format))
            return false;
        d->bits = m_bits;
        d->levels = levelZeroOnly ? 1 : 0;
        return true;
    }
    const unsigned levels = levelZeroOnly ? 1 : 0;
    ImgBits bits = nullptr;
    if (m_texture->IsDeviceTexture())
        bits = GrImageAlloc(d->format, dims, levels, m_category, 3);
    if (!bits)
        bits = GrImageAlloc(d->format, dims, levels, m_category, m_tag);
    m_bits = bits;
    d->bits = bits;
    d->levels = levels;
    return bits != nullptr;
}

// Settles the final format, size and level count, fills in missing mips, drops the top levels the
// descriptor asks for and retires the decoder. Decode calls it when the image is complete or the
// level limit is reached.
void CGrTexFile::Finish() {
    ImgDecoder* d = m_decoder;
    uint32_t format = d->format;
    Coord2u dims{d->width, d->height};
    const unsigned held = m_bits ? ImgMemCountLevels(m_bits) : 0;
    // Takes the requested level count, or the number decoded if none was requested, and caps it by
    // what the memory holds. A count of 0 also becomes the held count.
    unsigned levels = d->levels ? d->levels : d->level;
    levels = levels && levels < held ? levels : held;
    const unsigned chain = ImgCalcFormatLevelCount(format, dims);
    // Mips are made only when the memory has room for the full chain; a shorter allocation keeps
    // the levels it has.
    if ((m_keyFlags & TEXTURE_KEY_GEN_MIPS) && levels < chain && held >= chain) {
        LogPrintfAt(LOG_ERROR, __FILE__, __LINE__, u"Texture missing mip chain: %s", m_display);
        GrImageGenerateMips(m_bits, format, dims, levels ? levels : 1, chain);
        levels = chain;
    }
    const unsigned n = DroppedLevels(m_descriptor);
    // Memory that a pooled or presized texture provided keeps its layout, so no levels are dropped
    // from it.
    if (n && m_bits && !m_ownMemory) {
        // Dropping n levels needs level n to exist. With n = 2 and one decoded level, three are
        // generated first, if the memory holds that many.
        if (levels < n + 1 && held >= n + 1) {
            GrImageGenerateMips(m_bits, format, dims, levels ? levels : 1, n + 1);
            levels = n + 1;
        }
        const Coord2u block = ImgFmtGetBlockSize(format);
        // At least one level must remain. With n = 3 but just two levels, drop becomes 1 and the
        // smaller level is kept.
        unsigned drop = n < levels ? n : (levels ? levels - 1 : 0);
        Coord2u reduced{dims.x >> drop, dims.y >> drop};
        // A side never goes below one block: with 4 x 4 blocks, 16 x 8 reduced by two levels gives
        // 4 x 2, which is raised to 4 x 4.
        reduced.x = reduced.x > block.x ? reduced.x : block.x;
        reduced.y = reduced.y > block.y ? reduced.y : block.y;
        const unsigned reducedChain = ImgCalcFormatLevelCount(format, reduced);
        const unsigned keep = levels - drop < reducedChain ? levels - drop : reducedChain;
        if (drop) {
            // The memory keeps its chain below the dropped levels, of which
            // the first keep hold the image.
            m_bits = GrImageDropTopLevels(m_bits, format, reduced, drop);
            dims = reduced;
            levels = keep;
        }
    }
    m_decFormat = format;
    m_decDims = dims;
    m_decLevels = levels;
    ImgDecodeFree(d);
    MemDelete(d);
    m_decoder = nullptr;
    m_decodeComplete = true;
}

// Takes one chunk of the file. The decoder keeps its position between chunks, so this feeds it the
// new bytes and returns when it wants more, has finished or has failed.
unsigned CGrTexFile::Decode(const void* data, uint32_t size, uint32_t total, unsigned mode) {
    if (mode & (FILE_DATA_ABORTED | FILE_DATA_CLOSED)) {
        // An abort or close after a finished image must leave m_bits alone, because the pixels
        // still wait for Apply.
        if (!m_decodeComplete)
            DecodeFail();
        return DECODE_CONTINUE;
    }
    const bool last = (mode & FILE_DATA_LAST) != 0;
    // The first chunk resets the results of an earlier load. m_bits is not reset, as it may
    // already point to presized or pooled memory.
    if (mode & FILE_DATA_FIRST) {
        ASSERTMSG(!m_decoder, "!m_decoder");
        m_decoder = MemNew<ImgDecoder>(MemCategoryGetGrImg());
        ImgDecodeInit(m_decoder);
        m_decoder->fileSize = total;
        m_decoder->platform = TARGET_PLATFORM_WIN32;
        m_decodeComplete = false;
        m_extraDataLogged = false;
        m_decFormat = GR_FORMATS;
        m_decLevels = 0;
        m_decDims = {0, 0};
    }
    if (!m_decoder)  // bytes after the image, or after a failure
        return m_decodeComplete ? DECODE_CONTINUE : DECODE_FAILED;
    ImgDecoder* d = m_decoder;
    d->in = static_cast<const uint8_t*>(data);
    d->inAvail = size;
    for (;;) {
        switch (ImgDecode(d)) {
            case IMG_DECODE_NEED_DATA:
                // Running out of input is normal between chunks and an error only on the last one,
                // where the file is shorter than its header promises.
                if (!last)
                    return DECODE_CONTINUE;
                LogPrintfAt(LOG_ERROR, __FILE__, __LINE__, u"File length too short to decode texture (%s).",
                            m_display);
                return DecodeFail();
            case IMG_DECODE_DONE:
                Finish();
                // The image is complete, so bytes after it are logged but do not fail the load.
                // With the decoder gone, later chunks are ignored.
                if (!last) {
                    m_extraDataLogged = true;
                    LogPrintfAt(LOG_ERROR, __FILE__, __LINE__,
                                u"Extra data was given to the image decoder. There is probably corrupt data at the "
                                u"end of the file. (%s)",
                                m_display);
                }
                return DECODE_CONTINUE;
            case IMG_DECODE_HEADER:
                if (d->type != IMG_TYPE_2D) {
                    LogPrintfAt(LOG_ERROR, __FILE__, __LINE__,
                                u"File '%s' loaded as a 2D texture but is not a 2D texture", m_display);
                    // The clean-up's own result is dropped so that the asset layer receives the
                    // more specific code.
                    DecodeFail();
                    return DECODE_NOT_2D;
                }
                // The format is checked before PrepareOutput sizes any memory from the header's
                // values.
                if (!DATA_CHECK_OK(!(ImgFmtClassify(d->format) & IMG_FMT_PALETTED),
                                   "paletted texture file, format %u", d->format) ||
                    !PrepareOutput())
                    return DecodeFail();
                break;
            case IMG_DECODE_PROGRESS:
                // Stops at the requested level count or at the last level the memory can hold,
                // whichever comes first. Going on past the second would write beyond the
                // allocation.
                if ((d->levels && d->level >= d->levels) || d->level >= ImgMemCountLevels(m_bits)) {
                    // The level limit: the rest of the file is not needed.
                    Finish();
                    m_extraDataLogged = true;
                    return DECODE_CONTINUE;
                }
                break;
            case IMG_DECODE_ERROR:
                LogPrintfAt(LOG_ERROR, __FILE__, __LINE__, u"Failed to load texture '%s': %S.", m_display,
                            d->message ? d->message : "");
                return DecodeFail();
            default:
                ErrorAssertFailed("No valid case for switch variable 'result'", __FILE__, __LINE__);
                return DecodeFail();
        }
    }
}

// Loads the file again under the current settings. A load that is still running with the same
// descriptor is left to go on; otherwise it is cancelled and starts from state 0. The hash key is
// not recomputed, so the file keeps its identity.
void CGrTexFile::Restart(uint32_t textureFlags) {
    const LoadPlan plan = Plan(m_name, textureFlags);
    if (plan.descriptor != (m_descriptor & ~LOAD_HOLDS_BUFFER) || m_loadState == 7 || m_loadState == 0) {
        Cancel();
        m_loadState = 0;
        // The previous load may have left the request cleared. Without this store GrTex2dAdvance
        // would skip the file.
        m_advanceRequest.store(1, std::memory_order_relaxed);
        m_decodeComplete = false;
        m_decDims = {0, 0};
        m_decLevels = 0;
        m_descriptor = plan.descriptor;
    }
    LinkPending(this);
    if (plan.upRes)
        GrTexFileRequestHighRes(m_texture);
}

// --- Seams for the data object and the streaming -------------------------------------

void GrTexFileDelete(CGrTexFile* file) {
    if (file)
        MemDelete(file);
}

bool GrTexFileIsIdle(const CGrTexFile* file) { return file->IsIdle(); }

bool GrTexFileGetName(const CGrTexFile* file, char16_t* buffer, unsigned chars) {
    StrCopy(buffer, file->m_name, chars);
    return true;
}

// Returns null, with dims untouched, unless the file is loaded and still holds its pixels. The
// memory stays with the file, so the pointer ends with the next Apply, Restart or delete.
ImgBits GrTexFileLoadedBits(CGrTexFile* file, Coord2u* dims) {
    if (!file->HasLoadedBits())
        return nullptr;
    *dims = file->m_decDims;
    return file->m_bits;
}

void GrTexFileReleaseLoadBuffer(CGrTexFile* file) { file->ReleaseLoadBuffer(); }
void GrTexFileSetUpResFailed(CGrTexFile* file) { file->m_upResFailed = true; }
Coord2u GrTexFileDecodedDims(const CGrTexFile* file) { return file->m_decDims; }
uint32_t GrTexFileDecodedFormat(const CGrTexFile* file) { return file->m_decFormat; }
unsigned GrTexFileDecodedLevels(const CGrTexFile* file) { return file->m_decLevels; }
bool GrTexFileManagerExists() { return s_fileManager != nullptr; }

// An existing high-res file must have been marked with GrTexFileSetUpResFailed; its kept pixels
// are applied again without reading the file. Otherwise a new file is created and queued, and
// GrTex2dAdvance starts it.
void GrTexFileRequestHighRes(CIGrTexture2dData* texture) {
    if (CGrTexFile* high = texture->m_fileHighRes) {
        ASSERTMSG(high->HasLoadedBits(), "highResFile->HasLoadedBits()");
        ASSERTMSG(high->m_upResFailed, "highResFile->m_upResFailed");
        high->m_upResFailed = false;
        high->Apply();
        return;
    }
    CGrTexFile* low = texture->m_fileLowRes;
    ASSERTMSG(low, "lowResFile");
    const bool remapped = Remapped(low->m_fileId) != 0;
    const uint32_t q = (low->m_keyFlags & TEXTURE_KEY_FULL_RES) ? 0 : s_textureQuality;
    // The result is one step better than Plan's low-res file. At quality 1 without remapping, the
    // low file has 0x200 and this gives 0x400, one level more. At quality 0 it is the full image:
    // the remapped file (0x880) if there is one, else the named one (0x840).
    const uint32_t descriptor = q ? ((0x800u >> (remapped ? q - 1 : q)) | LOAD_AS_NAME)
                                  : (remapped ? 0x880u : 0x840u);
    CGrTexFile* high = MemNew<CGrTexFile>(MemCategoryGetGrTexture(), low->m_name, TEXTURE_KEY_HIGH_RES |
                                          TEXTURE_KEY_NO_MIPS, descriptor, texture, low->m_priority, low->m_category,
                                          low->m_tag);
    LinkPending(high);
    Attach(texture, high);
}

void GrTexFileLinkReload(CIGrTexture2dData* texture) {
    if (!texture->m_reloadLink.IsLinked())
        s_fileManager->reload.InsertTail(texture);
}

void GrTexFileUnlinkReload(CIGrTexture2dData* texture) { texture->m_reloadLink.Unlink(); }

// The hash is walked live and the next file is read after the visit, so visit must not delete the
// file it is given.
void GrTexFileForEachLowFile(void (*visit)(CIGrTexture2dData* texture, CGrTexFile* low)) {
    if (!s_fileManager)
        return;
    for (CGrTexFile* file = s_fileManager->hash.Head(); file; file = s_fileManager->hash.Next(file)) {
        if (file->m_texture->m_fileLowRes == file && file->m_texture->m_lodId != TEXTURE_INVALID_LOD_ID)
            visit(file->m_texture, file);
    }
}

void GrTexOpsAddInFlight(CIGrTexture2dData* texture) {
    // The texture is linked on the first operation and unlinked when the last one ends, so several
    // operations at once share one list entry.
    if (texture->m_inFlightCount++ == 0 && s_fileManager)
        s_fileManager->inFlight.InsertTail(texture);
}

void GrTexOpsRemoveInFlight(CIGrTexture2dData* texture) {
    ASSERTMSG(texture->m_inFlightCount, "remainingCount != MAX_UNSIGNED");
    if (--texture->m_inFlightCount == 0)
        texture->m_inFlightLink.Unlink();
}

bool GrTexOpsAdvanceInFlight() {
    if (!s_fileManager || s_fileManager->inFlight.IsEmpty())
        return false;
    CIGrTexture2dData* next = nullptr;
    for (CIGrTexture2dData* texture = s_fileManager->inFlight.Head(); texture; texture = next) {
        // Processing may drop the last outside reference. The extra one keeps the texture's link
        // readable until the next entry has been chosen.
        texture->AddRef();
        GrTexOpsProcess(texture);
        // A texture that finished has left the list and no longer knows its neighbour, so the walk
        // starts again from the head.
        next = texture->m_inFlightLink.IsLinked() ? s_fileManager->inFlight.Next(texture)
                                                  : s_fileManager->inFlight.Head();
        if (next == texture)
            next = s_fileManager->inFlight.Next(texture);
        texture->Release();
    }
    return true;
}

// --- Reload ----------------------------------------------------------------------------

void CIGrTexture2dData::Reload(bool block) {
    ASSERTMSG(IsLoadedFromDisk(), "IsLoadedFromDisk()");
    if (!AreFilesIdle()) {
        if (!block) {
            GrTexFileLinkReload(this);
            return;
        }
        if (m_fileLowRes)
            m_fileLowRes->RunToEnd();
        if (m_fileHighRes)
            m_fileHighRes->RunToEnd();
    }
    // The device texture stays until the new pixels replace it.
    m_flags &= ~(GR_TEXTURE_INT_READY | GR_TEXTURE_INT_FAILED);
    GrImageFree(m_bits);
    m_bits = nullptr;
    if (m_fileLowRes) {
        // The high-res file belongs to the old pixels. Restart or the streaming asks for a new one
        // if it is still wanted.
        GrTexFileDelete(m_fileHighRes);
        m_fileHighRes = nullptr;
        if (m_lodId != TEXTURE_INVALID_LOD_ID) {
            m_lodState = 5;
            GrTexLodMarkReloading(this);
        }
        m_fileLowRes->Restart(m_flags);
    } else if (m_fileHighRes) {
        m_fileHighRes->Restart(m_flags);
    }
    if (block) {
        // The pointers are read again because Restart may have created a high-res file, and the
        // end of a pooled load clears both.
        if (m_fileLowRes)
            m_fileLowRes->RunToEnd();
        if (m_fileHighRes)
            m_fileHighRes->RunToEnd();
    }
}

// --- Public operations -------------------------------------------------------------------

void GrFileNameInit(const char16_t* name, char16_t* buffer, unsigned chars) {
    const uint32_t id = FileConvertPathToId(name, nullptr);
    if (id)
        StrPrintf(buffer, chars, u"%#08x", id);
    else
        StrCopy(buffer, name, chars);
}

namespace {

// A presized request must give both sides, and other requests must give neither. A level count is
// accepted with forced mip levels, or as exactly 1 when mip mapping is off.
void CheckCreateArgs(const char16_t* name, uint32_t flags, Coord2u dims, unsigned levels) {
    ASSERTMSG(name, "filename");
    ASSERTMSG(!(flags & (GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_CPU_ONLY | GR_TEXTURE_NOT_READY_ON_CREATE)),
              "!(flags & (GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_CPU_ONLY | GR_TEXTURE_NOT_READY_ON_CREATE))");
    if (flags & GR_TEXTURE_PRESIZED)
        ASSERTMSG(dims.x != 0 && dims.y != 0, "(textureDims.x != 0) && (textureDims.y != 0)");
    else
        ASSERTMSG(dims.x == 0 && dims.y == 0, "(textureDims.x == 0) && (textureDims.y == 0)");
    ASSERTMSG(!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS) ||
                  (levels == 1 && (flags & GR_TEXTURE_DISABLE_MIP_MAPPING)),
              "levels rule");
}

uint32_t StepOneFlags(const char16_t* name, uint32_t flags) {
    // This must come first, as the next test turns the CPU-only flag into "no LOD".
    if (flags & GR_TEXTURE_BLIT_SOURCE)
        flags |= GR_TEXTURE_CPU_ONLY;
    if ((flags & (GR_TEXTURE_CPU_ONLY | GR_TEXTURE_FULL_RESOLUTION)) || !s_streamingAllowed ||
        !FileConvertPathToId(name, nullptr))
        flags |= GR_TEXTURE_INT_NO_LOD;
    return flags;
}

void StartNewFile(CGrTexFile* file, const LoadPlan& plan) {
    CIGrTexture2dData* texture = file->m_texture;
    Attach(texture, file);
    // Priority 0 means the caller wants the pixels on return. It is read before Advance, which may
    // delete a pooled texture's file; the && then keeps RunToEnd off the deleted object.
    const bool immediate = file->m_priority == 0;
    if (file->Advance(false) && immediate)
        file->RunToEnd();
    if (plan.upRes && !texture->m_fileHighRes && texture->m_fileLowRes)
        GrTexFileRequestHighRes(texture);
}

}  // namespace

GrTexture* GrTex2dCreateFromFile(const char16_t* name, uint32_t flags, int category, uint8_t tag, unsigned priority) {
    return GrTex2dCreateFromFileEx(name, flags, {category, GR_FORMATS, {0, 0}, 0, tag, priority});
}

// Requests with the same name and key share one texture. A later caller gets the existing one, and
// its own size, priority, category and tag have no effect.
GrTexture* GrTex2dCreateFromFileEx(const char16_t* name, uint32_t flags, const GrTex2dFileArgs& args) {
    ASSERTMSG(s_fileManager, "s_fileManager");
    CheckCreateArgs(name, flags, args.dims, args.levels);
    flags = StepOneFlags(name, flags);
    const LoadPlan plan = Plan(name, flags);
    CGrTexFile* file = s_fileManager->hash.Find({name, plan.key});
    CIGrTexture2dData* texture;
    CGrTexFile* created = nullptr;
    if (file) {
        texture = file->m_texture;
        ASSERTMSG((texture->GetFlags() & GR_TEXTURE_INT_PUBLIC_FLAGS) ==
                      (CIGrTexture2dData::ConvertTo2dDataFlags(flags) & GR_TEXTURE_INT_PUBLIC_FLAGS),
                  "public flags of a shared texture");
    } else {
        texture = CIGrTexture2dData::Create(flags, MemCategoryGetGrTexture(), args.tag);
        unsigned priority = args.priority;
        // Full-resolution device textures move up one priority step, from 3 to 2 or from 2 to 1.
        // Reaching 1 also puts them in buffer class 0.
        if ((plan.key & TEXTURE_KEY_FULL_RES) && texture->IsDeviceTexture() && (priority == 2 || priority == 3))
            --priority;
        created = MemNew<CGrTexFile>(MemCategoryGetGrTexture(), name, plan.key, plan.descriptor, texture, priority,
                                     args.category, args.tag);
        LinkPending(created);
        if (flags & GR_TEXTURE_PRESIZED) {
            ImgBits memory = GrImageAlloc(args.format, args.dims, args.levels, args.category, args.tag);
            if (!memory) {
                MemDelete(created);
                // Nothing refers to the new texture yet, so taking and dropping one reference is
                // what destroys it.
                texture->AddRef();
                texture->Release();
                return nullptr;
            }
            // The layout goes to the texture, but the memory stays with the file until Apply
            // passes it on.
            texture->m_format = args.format;
            texture->m_dataDims = args.dims;
            texture->m_levels = args.levels ? args.levels : GrImageCalcLevels(args.format, args.dims);
            created->m_bits = memory;
            created->m_ownMemory = true;
        }
    }
    GrTexture* handle;
    if ((texture->GetFlags() & GR_TEXTURE_CPU_ONLY) || !texture->m_readOnlyTexture)
        handle = GrTextureCreateHandle(texture, !(texture->GetFlags() & GR_TEXTURE_CPU_ONLY));
    else
        handle = texture->m_readOnlyTexture;
    // The handle is referenced before the load starts. Advance takes and drops a texture reference
    // of its own, which must not be the last one.
    handle->AddRef();
    if (created)
        StartNewFile(created, plan);
    return handle;
}

// Loads into a texture that the creator supplies, decoding straight into its memory. The files go
// once the load succeeds, so an entry is found in the hash just while a load is under way or after
// it has failed.
GrTexture* GrTex2dCreateFromFilePooled(const char16_t* name, uint32_t flags, int category, void* creatorArg,
                                       Coord2u dims, unsigned levels, GrTex2dPoolCreator creator, uint8_t tag,
                                       unsigned priority, void* extra) {
    ASSERTMSG(s_fileManager, "s_fileManager");
    ASSERTMSG(name, "filename");
    flags = StepOneFlags(name, flags | GR_TEXTURE_POOLED);
    const LoadPlan plan = Plan(name, flags);
    if (CGrTexFile* file = s_fileManager->hash.Find({name, plan.key})) {
        CIGrTexture2dData* texture = file->m_texture;
        ASSERTMSG((texture->GetFlags() & GR_TEXTURE_INT_PUBLIC_FLAGS) ==
                      (CIGrTexture2dData::ConvertTo2dDataFlags(flags) & GR_TEXTURE_INT_PUBLIC_FLAGS),
                  "public flags of a shared texture");
        GrTexture* handle = GrTextureCreateHandle(texture, false);
        handle->AddRef();
        return handle;
    }
    GrTexture* handle = creator(creatorArg, flags, dims.x, dims.y, levels, extra);
    if (!handle)
        return nullptr;
    CIGrTexture2dData* texture = GrTex2dData(handle);
    ASSERTMSG(texture, "data");
    // The creator's memory holds no image yet. Apply sets the flag again when the decode is
    // complete.
    texture->m_flags &= ~GR_TEXTURE_INT_READY;
    texture->m_flags |= GR_TEXTURE_POOLED;
    CGrTexFile* file = MemNew<CGrTexFile>(MemCategoryGetGrTexture(), name, plan.key, plan.descriptor, texture,
                                          priority, category, tag);
    ASSERTMSG(!texture->IsDeviceTexture(), "!m_data->IsDeviceTexture()");
    // Sharing the pointer makes the decode happen in place, and it is also how FreeBits recognises
    // memory it must not free.
    file->m_bits = texture->m_bits;
    file->m_ownMemory = true;
    LinkPending(file);
    StartNewFile(file, plan);
    return handle;
}

void GrTex2dInit() {
    ASSERTMSG(!s_fileManager, "!s_fileManager");
    s_fileManager = MemNew<FileManager>(MemCategoryGetGrTexture());
    s_fileManager->hash.Setup(1024, static_cast<int>(FILE_HASH_LINK));
    GrTexLodInitMinSizes();
    GrTexLodStartup();
    s_streamingAllowed = true;
    s_textureQuality = 0;
    for (std::atomic<int32_t>& count : s_texLoadBuffCount)
        count.store(0, std::memory_order_relaxed);
}

void GrTex2dShutdown() {
    if (!s_fileManager)
        return;
    // Finishing a file takes it off the list, and may delete it or queue a high-res one, so the
    // head is read afresh each time.
    while (CGrTexFile* file = s_fileManager->pending.Head())
        file->RunToEnd();
    GrTexOpsFlushAll();
    // Textures that outlive the manager keep their pixels; their files go.
    while (CGrTexFile* file = s_fileManager->hash.Head()) {
        // The texture's pointers are cleared before the delete so that they do not dangle. The
        // manager must still exist here, since the file's destructor removes itself from the hash.
        CIGrTexture2dData* texture = file->m_texture;
        if (texture->m_fileLowRes == file)
            texture->m_fileLowRes = nullptr;
        if (texture->m_fileHighRes == file)
            texture->m_fileHighRes = nullptr;
        MemDelete(file);
    }
    while (CIGrTexture2dData* texture = s_fileManager->reload.Head())
        texture->m_reloadLink.Unlink();
    while (CIGrTexture2dData* texture = s_fileManager->inFlight.Head())
        texture->m_inFlightLink.Unlink();
    MemDelete(s_fileManager);
    s_fileManager = nullptr;
    GrTexLodShutdown();
}

void GrTex2dAdvance() {
    ASSERTMSG(GrDeviceGetAccess() == GR_ACCESS_PREPARE, "GrDeviceGetAccess() == GR_ACCESS_PREPARE");
    if (!s_fileManager)
        return;
    const bool inFlight = GrTexOpsAdvanceInFlight();
    const bool pending = !s_fileManager->pending.IsEmpty();
    CGrTexFile* next = nullptr;
    for (CGrTexFile* file = s_fileManager->pending.Head(); file; file = next) {
        // Read before advancing, because Advance can unlink or delete the current file.
        next = s_fileManager->pending.Next(file);
        if (file->m_advanceRequest.load(std::memory_order_acquire))
            file->Advance(false);
    }
    CIGrTexture2dData* nextTexture = nullptr;
    for (CIGrTexture2dData* texture = s_fileManager->reload.Head(); texture; texture = nextTexture) {
        nextTexture = s_fileManager->reload.Next(texture);
        // This loop runs after the pending files, so a texture whose load ended in this pass can
        // start its reload at once.
        if (texture->AreFilesIdle()) {
            texture->m_reloadLink.Unlink();
            texture->Reload(false);
        }
    }
    // If no operation and no load was outstanding, no texture may still be waiting as an operation
    // target, as nothing would ever finish it.
    if (!inFlight && !pending)
        ASSERTMSG(!GrTexOpsHasTargets(), "advancedSomething || !s_textureOpTargets.Head()");
}

void GrTex2dSetQuality(uint32_t quality) {
    if (quality >= GR_TEXTURE_QUALITIES) {
        ErrorAssertFailed("No valid case for switch variable 'quality'", __FILE__, __LINE__);
        return;
    }
    if (quality == s_textureQuality)
        return;
    // Stored before the reloads, since Plan reads it to work out the new descriptors.
    s_textureQuality = quality;
    if (!s_fileManager)
        return;
    // Reloads change the files of the hash: the textures are gathered first.
    TArray<CIGrTexture2dData*> textures;
    for (CGrTexFile* file = s_fileManager->hash.Head(); file; file = s_fileManager->hash.Next(file)) {
        CIGrTexture2dData* texture = file->m_texture;
        // Plan uses quality 0 for these whatever the setting, so a reload would give the same
        // pixels.
        if (texture->GetFlags() & GR_TEXTURE_FULL_RESOLUTION)
            continue;
        // A texture with two files is gathered through its low-res file, which keeps it from being
        // reloaded twice.
        if (texture->m_fileHighRes == file && texture->m_fileLowRes)
            continue;
        // Keeps each gathered texture alive until its turn, even if an earlier reload drops other
        // references.
        texture->AddRef();
        textures.Add(texture);
    }
    for (CIGrTexture2dData* texture : textures) {
        texture->Reload(false);
        texture->Release();
    }
}

uint32_t GrTex2dGetQuality() { return s_textureQuality; }
// A lower limit holds back new loads; files that already own a slot keep it until they finish.
void GrTex2dSetLoadBufferLimit(uint32_t count) { s_loadBufferLimit = count; }

// Affects requests planned after the call. Textures already loaded are not reloaded.
void GrTex2dSetStreamingEnabled(bool on) {
    GrTexLodInitMinSizes();
    s_streamingAllowed = on;
}

bool GrTex2dIsStreamingAllowed() { return s_streamingAllowed; }
void GrTex2dSetRemapFunc(GrTex2dRemapFunc func) { s_remap = func; }

// Both pointers are read when needed, not in advance: the end of a pooled load deletes both files
// and clears them.
void GrTex2dFinishLoading(GrTexture* texture) {
    CIGrTexture2dData* data = GrTex2dData(texture);
    if (data->m_fileLowRes)
        data->m_fileLowRes->RunToEnd();
    if (data->m_fileHighRes)
        data->m_fileHighRes->RunToEnd();
}

void GrTex2dReload(GrTexture* texture, bool block) { GrTex2dData(texture)->Reload(block); }
bool GrTex2dHasFailed(GrTexture* texture) { return (GrTex2dData(texture)->GetFlags() & GR_TEXTURE_INT_FAILED) != 0; }

bool GrTex2dGetFileName(GrTexture* texture, char16_t* buffer, unsigned chars) {
    return GrTex2dData(texture)->GetFileName(buffer, chars);
}

uint32_t GrTex2dGetPendingLoadCount() {
    return static_cast<uint32_t>(s_pendingLoadCount.load(std::memory_order_relaxed));
}
