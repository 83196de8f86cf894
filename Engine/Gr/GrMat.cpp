// Materials: texture sets, material files from memory, material shaders
// with their deferred destruction, the material cache and the resolution
// against the file's GRMT header.

#include "Engine/Gr/GrMat.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrMaterialChunks.h"
#include "Engine/Gr/GrTex.h"
#include "Services/Crc/Crc.h"
#include "Services/Packfile/Packfile.h"

namespace {

// The file's sort order byte to a sort order; 15 and above give 2.
constexpr uint32_t FILE_SORT_ORDERS[15] = {1, 2, 3, 6, 9, 8, 8, 5, 12, 13, 14, 9, 4, 10, 7};

// One translation between two flag words: if a from bit is set, the whole of to is added.
struct BitMap {
    uint32_t from, to;
};
// Targets may overlap: 0x8 and 0x40 both give 0x800, so a shader's flags cannot be mapped back to
// the file's.
constexpr BitMap FILE_TO_SHADER[] = {{0x1, 0x80},    {0x2, 0x200},  {0x4, 0x400},   {0x8, 0x1800},
                                     {0x10, 0x8000}, {0x40, 0x800}, {0x80, 0x4000}, {0x4000, 0x10000}};
constexpr BitMap FILE_TO_MATERIAL[] = {
    {0x200, 0x10000}, {0x800, 0x40000}, {0x100, 0x80000}, {0x10000, 0x200}, {0x40000, 0x400000},
    {GR_MATERIAL_FILE_TAKES_LIGHTS, GR_MATERIAL_TAKES_LIGHTS}};
// Used twice: on the caller's flags when a shader is looked up, and on the final material flags in
// GrMaterialResolve to see whether that shader still fits.
constexpr BitMap MATERIAL_TO_SHADER[] = {
    {0x4000, 0x10}, {0x200000, 0x10000}, {0x1, 0x2}, {0x1000, 0x20}, {0x2000, 0x40}};
// Indexed by the header's sortTri. The three values together make up 0x03800000, the bits that
// FindMaterial strips from the caller's flags.
constexpr uint32_t SORT_TRI_FLAGS[4] = {0, 0x800000, 0x1000000, 0x2000000};
constexpr uint32_t PROC_ANIM_FLAGS[6] = {0, 0x4, 0x2, 0x10, 0x20, 0x80000000};
// None of the material flags map to this bit. It reaches a shader through file bit 0x80, once a
// material using that shader has been resolved.
constexpr uint32_t SHADER_TRANSLUCENT = 0x4000;
// Textures with this flag are left out when a material's textures are compared with the header's
// count, and the driver gets them as a bit mask.
constexpr uint32_t TEXTURE_NOT_COUNTED = 0x800;

// Results are ORed together and bits without an entry are dropped. With FILE_TO_SHADER, 0x9 gives
// 0x80 | 0x1800 = 0x1880.
template <size_t N>
uint32_t MapBits(uint32_t value, const BitMap (&table)[N]) {
    uint32_t out = 0;
    for (const BitMap& entry : table) {
        if (value & entry.from)
            out |= entry.to;
    }
    return out;
}

// Feeds each word in as eight bytes, lowest first, so the result does not depend on the machine's
// byte order. A hash of zero is swapped for HASH_ZERO_REPLACEMENT, as in the other key hashes
// here.
uint32_t HashWords(std::initializer_list<uint64_t> words) {
    uint32_t h = HASH_SEED;
    for (uint64_t word : words) {
        for (unsigned b = 0; b < 8; ++b)
            h = HashStep(h, static_cast<uint8_t>(word >> (8 * b)));
    }
    return h ? h : HASH_ZERO_REPLACEMENT;
}

// The address stands for the object, so a key built from it is meaningful only while that object
// lives.
uint64_t Bits(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------

struct GrTextureSetKeyTraits {
    static uint32_t Hash(const GrTextureSetKey& key) { return key.hash; }
    // Compares texture pointers in order, so the same textures in another order form another set.
    // An empty set skips memcmp, since its pointer may be null.
    static bool Equal(const GrTextureSetKey& a, const GrTextureSetKey& b) {
        return a.hash == b.hash && a.count == b.count &&
               (!a.count || std::memcmp(a.textures, b.textures, a.count * sizeof(GrTexture*)) == 0);
    }
};

// Set and shader are compared by address. That is enough because both come from caches that return
// the same object for the same content.
struct GrMaterialKey {
    uint32_t hash;
    const void* textureSet;
    uint32_t flags;
    const void* shader;
};
struct GrMaterialKeyTraits {
    static uint32_t Hash(const GrMaterialKey& key) { return key.hash; }
    static bool Equal(const GrMaterialKey& a, const GrMaterialKey& b) {
        return a.hash == b.hash && a.textureSet == b.textureSet && a.flags == b.flags && a.shader == b.shader;
    }
};

// A shader is found by its whole key, not by the key's hash alone: two
// materials whose keys share a hash must not share a shader.
struct GrShaderKeyTraits {
    static uint32_t Hash(const GrShaderKey& key) { return key.hash; }
    static bool Equal(const GrShaderKey& a, const GrShaderKey& b) {
        return a.hash == b.hash && a.file == b.file && a.derivedFlags == b.derivedFlags && a.sortOrder == b.sortOrder;
    }
};

// Memory files by their CRC-32 and size; equal bytes are confirmed.
struct GrFileKey {
    // The data pointer refers to the caller's bytes during a lookup and to the file's own copy
    // once stored.
    uint32_t crc;
    uint32_t bytes;
    const uint8_t* data;
};
struct GrFileKeyTraits {
    static uint32_t Hash(const GrFileKey& key) { return key.crc ? key.crc : HASH_ZERO_REPLACEMENT; }
    static bool Equal(const GrFileKey& a, const GrFileKey& b) {
        // The bytes are compared last, when CRC and size already agree; the size check also keeps
        // memcmp within both buffers.
        return a.crc == b.crc && a.bytes == b.bytes && std::memcmp(a.data, b.data, a.bytes) == 0;
    }
};

namespace {

// The dictionaries hold plain pointers and no references, so an entry does not keep its object
// alive. A lookup can return an object whose last reference is gone, and the caller has to take a
// new one.
struct Caches {
    TDictionary<GrTextureSetKey, CGrTextureSet*, GrTextureSetKeyTraits> textureSets;
    TDictionary<GrMaterialKey, GrMaterial*, GrMaterialKeyTraits> materials;
    TDictionary<GrShaderKey, CGrMaterialShader*, GrShaderKeyTraits> shaders;
    TDictionary<GrFileKey, CGrMaterialFile*, GrFileKeyTraits> files;
    TArray<CGrMaterialShader*> pendingShaders;
};
// Null before start-up and after teardown. Destructors and the purge test it, so they can still
// run when the caches are gone.
Caches* s_caches = nullptr;

Caches& Cache() {
    ASSERTMSG(s_caches, "s_caches");
    return *s_caches;
}

}  // namespace

// ---- Texture sets -----------------------------------------------------------------------------

CGrTextureSet::~CGrTextureSet() {
    // Must come before the textures are released: the key points into m_textures, and the lookup
    // compares its contents.
    if (s_caches)
        Cache().textureSets.Remove(Key());
    for (GrTexture* texture : m_textures)
        texture->Release();
}

// Points into the set's own array. The array is filled before the set is cached and is not changed
// afterwards, which keeps the stored key valid.
GrTextureSetKey CGrTextureSet::Key() const { return {m_keyHash, m_textures.Count(), m_textures.Data()}; }

// Returns the set without adding a reference; that is up to the caller. The textures pointer may
// be null when count is 0, as it is then never read.
static CGrTextureSet* FindTextureSet(uint32_t count, GrTexture* const* textures) {
    const uint32_t hash = count ? HashBytes(textures, count * sizeof(GrTexture*)) : HASH_SEED;
    const GrTextureSetKey key = {hash ? hash : HASH_ZERO_REPLACEMENT, count, textures};
    if (CGrTextureSet** found = Cache().textureSets.Get(key))
        return *found;
    CGrTextureSet* set = MemNew<CGrTextureSet>(MemCategoryGetGrMaterial());
    set->m_keyHash = key.hash;
    for (uint32_t i = 0; i < count; ++i) {
        // The reference also protects the key: while the set lives, no other texture can take over
        // one of these addresses.
        textures[i]->AddRef();
        set->m_textures.Add(textures[i]);
        IGrTextureData* data = textures[i]->GetData();
        set->m_ids.Add(data->GetId());
        set->m_deviceTextures.Add(data->GetDeviceTexture());
    }
    IGrIdRegister(set, DDI_ID_TEXTURE_SET);
    // Stored under the set's own key, not the local one, whose pointer leads to the caller's array
    // and may soon be invalid.
    Cache().textureSets.Add(set->Key(), set);
    return set;
}

// A positive answer is remembered, so later calls skip the loop. An empty set is ready at once.
static bool TexturesReady(CGrTextureSet* set) {
    if (set->m_allReady)
        return true;
    for (GrTexture* texture : set->m_textures) {
        if (!texture->GetData()->IsReady())
            return false;
    }
    set->m_allReady = true;
    return true;
}

CGrTextureSet* GrTextureSetAcquire(uint32_t textureCount, GrTexture* const* textures) {
    CGrTextureSet* set = FindTextureSet(textureCount, textures);
    set->AddRef();
    return set;
}

void GrTextureSetRelease(CGrTextureSet* set) { set->Release(); }

void GrMaterialTextureSetAssign(CGrTextureSet** holder, uint32_t textureCount, GrTexture* const* textures) {
    CGrTextureSet* set = FindTextureSet(textureCount, textures);
    // The new set is referenced before the old one is released. If both are the same set, its
    // count cannot touch zero in between.
    set->AddRef();
    if (*holder)
        (*holder)->Release();
    *holder = set;
}

// ---- Material files --------------------------------------------------------------------------

CGrMaterialFile::~CGrMaterialFile() {
    // Only files made from memory are in this cache. The removal compares bytes, so it needs
    // m_image still intact.
    if (m_fromMemory && s_caches)
        Cache().files.Remove({m_crc, m_image.Count(), m_image.Data()});
    if (m_pack)
        m_pack->Release();
    if (m_loader)
        GrMaterialLoaderRelease(m_loader);
}

// Opens the image with the material chunk types and reads its header.
void GrMaterialParseFile(CGrMaterialFile* file, uint32_t bytes, const void* data) {
    // Each early return below leaves m_loaded unset, and GrMaterialResolve later turns that into
    // an invalid material.
    if (PackFileGetType(bytes, data) != TMAT_FILE_TYPE) {
        ErrorAssertFailed("Invalid shader data encountered", __FILE__, __LINE__);
        return;
    }
    unsigned filterCount = 0;
    const PackFilter* filters = GrMaterialChunkFilters(&filterCount);
    // Chunks whose pointers the schemas do not account for are refused
    // before anything reads them.
    if (PackFileValidateImage(bytes, data, filters, filterCount) >= PACK_VALIDATE_BAD_DESCRIPTOR) {
        LogPrintfA(LOG_ERROR, "Material file of %u bytes is damaged", bytes);
        return;
    }
    file->m_pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes, data);
    if (!file->m_pack) {
        LogPrintfA(LOG_ERROR, "Material file of %u bytes is damaged", bytes);
        return;
    }
    file->m_pack->Filter(filterCount, filters, file->m_pack);
    // Another header version ends quietly. The pack is kept, so its chunks can still be fetched
    // through GrMaterialDdiGetFileChunk.
    if (file->m_pack->GetChunkVersion(TMAT_CHUNK_GRMT) != static_cast<int>(TMAT_GRMT_VERSION))
        return;
    uint32_t size = 0;
    const void* header = file->m_pack->LockChunk(TMAT_CHUNK_GRMT, TMAT_GRMT_VERSION, &size);
    // A chunk shorter than the struct would make the copy read past its end. The header is copied
    // out so that it can be used after the unlock.
    if (header && size >= sizeof(TmatGr)) {
        std::memcpy(&file->m_header, header, sizeof(TmatGr));
        file->m_loaded = true;
    }
    file->m_pack->UnlockChunk(TMAT_CHUNK_GRMT);
}

// Equal bytes give the same file object wherever they are stored. As with the other lookups, no
// reference is added for the caller.
static CGrMaterialFile* FindMemoryFile(uint32_t bytes, const void* data) {
    const uint32_t crc = CrcCompute(0, data, bytes);
    const GrFileKey key = {crc, bytes, static_cast<const uint8_t*>(data)};
    if (CGrMaterialFile** found = Cache().files.Get(key))
        return *found;
    CGrMaterialFile* file = MemNew<CGrMaterialFile>(MemCategoryGetGrMaterial());
    file->m_crc = crc;
    file->m_fromMemory = true;
    file->m_image.Assign(static_cast<const uint8_t*>(data), bytes);
    IGrIdRegister(file, DDI_ID_MATERIAL_FILE);
    GrMaterialParseFile(file, bytes, data);
    // The key uses the file's own copy, since the caller may free its bytes. A file that failed to
    // parse is cached too, so offering the same bytes again does not parse them again.
    Cache().files.Add({crc, bytes, file->m_image.Data()}, file);
    return file;
}

// ---- Material shaders ----------------------------------------------------------------------

CGrMaterialShader::~CGrMaterialShader() {
    // Removal uses the key kept from creation, because m_flags gains file bits in
    // GrMaterialResolve and would no longer match.
    if (s_caches)
        Cache().shaders.Remove(m_key);
    if (m_file)
        m_file->Release();
}

// The last reference: the shader waits in the purge list, still cached.
void CGrMaterialShader::Destroy() {
    m_timeStamp = TimeGetMs();
    // A shader can be taken back and dropped again before the next purge. The flag keeps it from
    // being listed twice, while the time stamp above is renewed each time.
    if (!m_pending) {
        m_pending = true;
        Cache().pendingShaders.Add(this);
    }
}

static CGrMaterialShader* FindShader(CGrMaterialFile* file, uint32_t flags, uint32_t sortOrder) {
    // Narrowing the flags first lets materials share a shader when they differ only in bits it
    // does not use: 0x1 and 0x3 both derive 0x2.
    const uint32_t derived = MapBits(flags, MATERIAL_TO_SHADER);
    const GrShaderKey key = {HashWords({Bits(file), derived, sortOrder}), file, derived, sortOrder};
    // The shader found may be waiting in the purge list. A new reference is enough to save it, as
    // the purge checks the count.
    if (CGrMaterialShader** found = Cache().shaders.Get(key))
        return *found;
    CGrMaterialShader* shader = MemNew<CGrMaterialShader>(MemCategoryGetGrMaterial());
    shader->m_key = key;
    shader->m_file = file;
    // Keeps the file alive as long as the shader, so the file address in the key stays unique.
    file->AddRef();
    shader->m_sortOrder = sortOrder;
    shader->m_flags = derived;
    IGrIdRegister(shader, DDI_ID_MATERIAL);
    Cache().shaders.Add(key, shader);
    return shader;
}

void GrMaterialPurgeShaders(bool all) {
    if (!s_caches)
        return;
    TArray<CGrMaterialShader*>& pending = Cache().pendingShaders;
    const uint32_t now = TimeGetMs();
    // Goes backwards because a removed entry is replaced by the last one. Going down, that last
    // entry has already been examined, so none is skipped.
    for (unsigned i = pending.Count(); i-- > 0;) {
        CGrMaterialShader* shader = pending[i];
        const bool taken = shader->GetRefCount() != 0;
        // The unsigned difference stays right when the millisecond clock wraps: now = 5 with a
        // stamp of 0xFFFFFFFB gives 10.
        if (!taken && !all && now - shader->m_timeStamp < GR_MATERIAL_SHADER_KEEP_MS)
            continue;
        pending[i] = pending.Top();
        pending.Pop();
        // Cleared for shaders that were taken back too, so that their next last release can list
        // them again.
        shader->m_pending = false;
        if (!taken)
            MemDelete(shader);
    }
}

// Includes shaders that were taken back since the last purge; they leave the list when it next
// runs.
uint32_t GrMaterialPendingShaderCount() { return s_caches ? Cache().pendingShaders.Count() : 0; }

// ---- Materials ----------------------------------------------------------------------------

GrMaterial::~GrMaterial() {
    if (s_caches)
        Cache().materials.Remove({m_keyHash, m_textureSet, m_callerFlags, m_shader});
    if (m_shader)
        m_shader->Release();
    if (m_textureSet)
        m_textureSet->Release();
}

static GrMaterial* FindMaterial(CGrTextureSet* set, CGrMaterialShader* shader, uint32_t flags) {
    const GrMaterialKey key = {HashWords({Bits(set), flags, Bits(shader)}), set, flags, shader};
    if (GrMaterial** found = Cache().materials.Get(key))
        return *found;
    GrMaterial* material = MemNew<GrMaterial>(MemCategoryGetGrMaterial());
    material->m_keyHash = key.hash;
    material->m_callerFlags = flags;
    // A provisional order, replaced when GrMaterialResolve succeeds. A material that fails to
    // resolve keeps it.
    material->m_sortOrder = 2;
    if (shader->m_flags & SHADER_TRANSLUCENT) {
        LogPrintfA(LOG_ERROR, "Sort order %u not valid for translucent material", 2u);
        material->m_sortOrder = 12;
    }
    // These three bits are set from the file's header on resolving, so the caller's values are
    // dropped. The key keeps the flags as they were passed.
    material->m_flags = flags & ~0x03800000u;
    material->m_textureSet = set;
    set->AddRef();
    material->m_shader = shader;
    shader->AddRef();
    Cache().materials.Add(key, material);
    return material;
}

// Marks the material resolved as well as invalid, so a failure is final and is not tried again on
// each query.
static void Fail(GrMaterial* material) {
    material->m_valid = false;
    material->m_resolved = true;
}

// Merges the file's header into the material and its shader, and ends with the material marked
// resolved whether this worked or not. It may swap m_shader, so callers must read that pointer
// again afterwards.
void GrMaterialResolve(GrMaterial* material) {
    CGrMaterialShader* shader = material->m_shader;
    CGrMaterialFile* file = shader->m_file;
    if (file->m_loader)
        GrMaterialLoaderAdvance(file->m_loader, true);
    if (!file->m_loaded || file->m_header.texArrayRange > 8) {
        if (file->m_loader)
            LogPrintfA(LOG_ERROR, "Failed to load material from file '%S'", GrMaterialLoaderName(file->m_loader));
        else
            LogPrintfA(LOG_ERROR, "Failed to load material from data");
        Fail(material);
        return;
    }
    const TmatGr& header = file->m_header;
    const uint32_t fileShaderFlags = MapBits(header.flags, FILE_TO_SHADER);
    // Added to the flags but not to the cache key, so the shader is still found under the caller's
    // derived flags.
    shader->m_flags |= fileShaderFlags;
    shader->m_texArrayRange = header.texArrayRange;
    // A nonzero order from the caller wins over the file's. Otherwise the header byte goes through
    // the table: 4 gives 9, and 20 is out of range and gives 2.
    const uint32_t sortOrder =
        shader->m_sortOrder ? shader->m_sortOrder : header.sortOrder < 15 ? FILE_SORT_ORDERS[header.sortOrder] : 2;
    uint32_t counted = 0;
    for (GrTexture* texture : material->m_textureSet->m_textures)
        counted += !(texture->GetData()->GetFlags() & TEXTURE_NOT_COUNTED);
    if (counted != header.texCount) {
        // A material created without textures is expected to fall short here, so it fails without
        // a log line.
        if (material->m_untextured) {
            Fail(material);
            return;
        }
        LogPrintfAtA(LOG_DEBUG, __FILE__, __LINE__, "Material expected %u textures but got %u.",
                     static_cast<uint32_t>(header.texCount), counted);
        // Too few textures fail the material; too many are only logged and resolving goes on.
        if (counted < header.texCount) {
            if (file->m_loader)
                LogPrintfA(LOG_ERROR, "Material '%S' is missing textures.", GrMaterialLoaderName(file->m_loader));
            Fail(material);
            return;
        }
    }
    material->m_sortOrder = sortOrder;
    // Values outside either table use entry 0, which adds no bits.
    material->m_flags |= SORT_TRI_FLAGS[header.sortTri < 4 ? header.sortTri : 0];
    material->m_flags |= PROC_ANIM_FLAGS[header.procAnim < 6 ? header.procAnim : 0];
    material->m_flags |= MapBits(header.flags, FILE_TO_MATERIAL);
    if (header.flags & 0x8000)
        material->m_auxFlags |= 1;
    material->m_debugFlags = header.debugFlags & 0xF;
    // The bits this material needs now that the file's flags are in. If they differ from what the
    // shader carries, the material moves to a shader looked up with the final flags and sort
    // order.
    const uint32_t expected = fileShaderFlags | MapBits(material->m_flags, MATERIAL_TO_SHADER);
    if (expected != shader->m_flags) {
        CGrMaterialShader* replacement = FindShader(file, material->m_flags, sortOrder);
        // The file's bits belong to every shader of the file.
        replacement->m_flags |= fileShaderFlags;
        replacement->m_texArrayRange = header.texArrayRange;
        replacement->AddRef();
        material->m_shader = replacement;
        // Released last: the replacement already holds the file by now, so the file survives even
        // if this was the old shader's last reference.
        shader->Release();
    }
    material->m_resolved = true;
}

// Resolves at once, since the bytes are at hand. A bad file does not give null: the caller gets a
// material that GrMaterialIsValid reports as false.
GrMaterial* GrMaterialCreate(uint32_t bytes, const void* data, uint32_t textureCount, GrTexture* const* textures,
                             uint32_t flags, uint32_t sortOrder) {
    ASSERTMSG(bytes && data, "bytes && data");
    ASSERTMSG(!textureCount || textures, "!textureCount || texturePtr");
    ASSERTMSG(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
    for (uint32_t i = 0; i < textureCount; ++i)
        ASSERTMSG(textures[i], "texturePtr[index]");
    CGrTextureSet* set = FindTextureSet(textureCount, textures);
    CGrMaterialFile* file = FindMemoryFile(bytes, data);
    CGrMaterialShader* shader = FindShader(file, flags, sortOrder);
    GrMaterial* material = FindMaterial(set, shader, flags);
    if (!material->m_resolved)
        GrMaterialResolve(material);
    // The lookups above add no reference for the caller; this is the one the caller must release.
    material->AddRef();
    // A lookup may have taken back a set, file or shader that had no
    // reference left: the material now holds them.
    return material;
}

// With anyState the question is whether the outcome is settled, good or bad, and textures do not
// matter. Without it the material must be valid and its textures ready.
bool GrMaterialIsReadyEx(GrMaterial* material, bool anyState) {
    ASSERTMSG(material, "ptr");
    const bool textures = TexturesReady(material->m_textureSet);
    if (!anyState && (!material->m_valid || !textures))
        return false;
    if (material->m_resolved)
        return true;
    const CGrMaterialFile* file = material->m_shader->m_file;
    // A file still loading answers false here, so that polling does not enter GrMaterialResolve
    // and push the load along.
    if (file->m_loader && GrMaterialLoaderIsPending(file->m_loader))
        return false;
    GrMaterialResolve(material);
    return material->m_resolved && (anyState || material->m_valid);
}

bool GrMaterialIsReady(GrMaterial* material) { return GrMaterialIsReadyEx(material, false); }

static GrMaterial* CreateFromFile(const char16_t* fileName, uint32_t textureCount, GrTexture* const* textures,
                                  uint32_t flags, uint32_t sortOrder, uint32_t priority, bool untextured) {
    ASSERTMSG(fileName, "filename");
    ASSERTMSG(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
    CGrMaterialFile* file = nullptr;
    // A loader already known for this name is reused, so materials from the same file share one
    // file object.
    if (CGrMaterialFileLoader* loader = GrMaterialLoaderFind(fileName)) {
        file = GrMaterialLoaderFile(loader);
    } else {
        file = MemNew<CGrMaterialFile>(MemCategoryGetGrMaterial());
        IGrIdRegister(file, DDI_ID_MATERIAL_FILE);
        loader = GrMaterialLoaderCreate(fileName, file, priority);
        // If the load cannot get going, the loader is destroyed and the file keeps none. A
        // material is still created on that file, and its state shows once it is resolved.
        if (!GrMaterialLoaderAdvance(loader, false)) {
            GrMaterialLoaderDestroy(loader);
        } else {
            ASSERTMSG(!file->m_loader, "!m_file");
            file->m_loader = loader;
            // The file's own reference to the loader, given back in its destructor.
            GrMaterialLoaderAddRef(loader);
        }
    }
    ASSERTMSG(!textureCount || textures, "!textureCount || texture");
    for (uint32_t i = 0; i < textureCount; ++i)
        ASSERTMSG(textures[i], "texturePtr[index]");
    CGrTextureSet* set = FindTextureSet(textureCount, textures);
    CGrMaterialShader* shader = FindShader(file, flags, sortOrder);
    // Not resolved here, unlike a material from memory: the file may still be loading. The
    // readiness check or the first getter that needs the header does it later.
    GrMaterial* material = FindMaterial(set, shader, flags);
    // The material may be shared through the cache, so the mark is kept once any caller has set
    // it.
    material->m_untextured = material->m_untextured || untextured;
    material->AddRef();
    return material;
}

GrMaterial* GrMaterialCreateFromFile(const char16_t* fileName, uint32_t textureCount, GrTexture* const* textures,
                                     uint32_t flags, uint32_t sortOrder, uint32_t priority) {
    return CreateFromFile(fileName, textureCount, textures, flags, sortOrder, priority, false);
}

GrMaterial* GrMaterialCreateFromFileUntextured(const char16_t* fileName, uint32_t flags, uint32_t sortOrder,
                                               uint32_t priority) {
    return CreateFromFile(fileName, 0, nullptr, flags, sortOrder, priority, true);
}

bool GrMaterialIsValid(GrMaterial* material) {
    ASSERTMSG(material, "ptr");
    // Does not resolve, so for a material from a file the answer is provisional until it is ready.
    return material->m_valid;
}

uint32_t GrMaterialGetAuxFlags(GrMaterial* material) {
    ASSERTMSG(material, "ptr");
    return material->m_auxFlags;
}

void GrMaterialGetDdiInfo(GrMaterial* material, GrMaterialDdiInfo* info) {
    // Comes before any field is read, because resolving may swap the shader and sets the flags and
    // sort order. If the file is still loading, this call drives the load.
    if (!material->m_resolved)
        GrMaterialResolve(material);
    ASSERTMSG(material->m_sortOrder != GR_SORT_DEFAULT, "m_sortOrder != GR_SORT_DEFAULT");
    ASSERTMSG(material->m_shader, "m_shader");
    info->shaderId = material->m_shader->GetId();
    info->shaderFlags = material->m_shader->m_flags;
    info->textureSetId = material->m_textureSet->GetId();
    info->debugFlags = material->m_debugFlags;
    info->flags = material->m_flags;
    info->sortOrder = material->m_sortOrder;
}

void GrMaterialGetTextureTokens(GrMaterial* material, TArray<uint64_t>* tokens) {
    ASSERTMSG(material, "ptr");
    ASSERTMSG(tokens, "tokens");
    TexturesReady(material->m_textureSet);
    if (!material->m_resolved)
        GrMaterialResolve(material);
    const CGrMaterialFile* file = material->m_shader->m_file;
    // Without a loaded header the caller's array is left as it was.
    if (!material->m_resolved || !file->m_loaded)
        return;
    const TmatGr& header = file->m_header;
    tokens->SetCount(header.texTokenCount);
    // Tokens are 8 bytes each and copied bytewise, so the source need not be aligned.
    for (uint32_t i = 0; i < header.texTokenCount; ++i)
        std::memcpy(&(*tokens)[i], reinterpret_cast<const uint8_t*>(header.texTokens) + i * 8, 8);
}

// ---- Driver side ------------------------------------------------------------------------

uint32_t GrMaterialDdiGetTextures(uint32_t textureSetId, uint32_t* count, CDxTexture* const** textures) {
    CGrTextureSet* set = static_cast<CGrTextureSet*>(IGrIdDeref(DDI_ID_TEXTURE_SET, textureSetId));
    uint32_t mask = 0;
    for (uint32_t i = set->m_textures.Count(); i-- > 0;) {
        IGrTextureData* data = set->m_textures[i]->GetData();
        // Read again on each call, because a texture's device object may have changed since the
        // set was made.
        set->m_deviceTextures[i] = data->GetDeviceTexture();
        // One bit per uncounted texture: index 3 gives 0x8. The index is taken modulo 32 to keep
        // the shift defined, so index 33 shares bit 1.
        if (data->GetFlags() & TEXTURE_NOT_COUNTED)
            mask |= 1u << (i & 31);
    }
    *count = set->m_textures.Count();
    *textures = set->m_deviceTextures.Data();
    return mask;
}

const void* GrMaterialDdiGetFileChunk(uint32_t fileId, uint32_t code, uint32_t version, uint32_t* bytes) {
    CGrMaterialFile* file = static_cast<CGrMaterialFile*>(IGrIdDeref(DDI_ID_MATERIAL_FILE, fileId));
    uint32_t size = 0;
    const void* chunk = nullptr;
    // The version must match exactly. Otherwise the result is null with a size of 0.
    if (file->m_pack && file->m_pack->GetChunkVersion(code) == static_cast<int>(version)) {
        // The chunk stays where it is while the file lives: nothing changes it.
        chunk = file->m_pack->LockChunk(code, version, &size);
        file->m_pack->UnlockChunk(code);
    }
    if (bytes)
        *bytes = size;
    return chunk;
}

const void* GrMaterialDdiGetShaderChunk(uint32_t shaderId, uint32_t code, uint32_t version, uint32_t* shaderFlags,
                                        uint32_t* bytes) {
    CGrMaterialShader* shader = static_cast<CGrMaterialShader*>(IGrIdDeref(DDI_ID_MATERIAL, shaderId));
    *shaderFlags = shader->m_flags;
    // The shader's flags are written even when the chunk is not found, so a null result does not
    // mean they are unset.
    return GrMaterialDdiGetFileChunk(shader->m_file->GetId(), code, version, bytes);
}

// ---- Start-up ----------------------------------------------------------------------------

static bool ProvideShaderChunk(uint32_t shaderId, const TmatDx9Material** chunk, uint32_t* bytes,
                               uint32_t* shaderFlags) {
    *chunk = static_cast<const TmatDx9Material*>(
        GrMaterialDdiGetShaderChunk(shaderId, TMAT_CHUNK_DX9S, TMAT_DX9S_VERSION, shaderFlags, bytes));
    return *chunk != nullptr;
}

static void GrMaterialTeardown() {
    GrRenderHooks hooks = GrDeviceGetRenderHooks();
    // The hooks are cleared only if they still point here, so one installed by somebody else since
    // start-up survives.
    if (hooks.materialPurgeShaders == &GrMaterialPurgeShaders)
        hooks.materialPurgeShaders = nullptr;
    if (hooks.materialAdvanceLoads == &GrMaterialAdvanceLoads)
        hooks.materialAdvanceLoads = nullptr;
    GrDeviceSetRenderHooks(hooks);
    // Cut off first, so that no chunk is requested while the objects behind the ids are being
    // destroyed.
    Dx9ShaderSetChunkProvider(nullptr);
    GrMaterialBuiltinsDestroy();
    // Follows the built-ins, so that a shader they let go of is already in the list. Passing true
    // ignores the waiting time.
    GrMaterialPurgeShaders(true);
    GrMaterialLoadersShutdown();
    // Last, because the destructors run by the steps above still remove their entries from the
    // caches.
    MemDelete(s_caches);
    s_caches = nullptr;
}

void GrMaterialStartup() {
    // A second call does nothing, so the hooks and the exit function are not registered twice.
    if (s_caches)
        return;
    // The caches come first: the lookups go through Cache(), which asserts that they exist.
    s_caches = MemNew<Caches>(MemCategoryGetGrMaterial());
    GrMaterialBuiltinsCreate();
    Dx9ShaderSetChunkProvider(&ProvideShaderChunk);
    // The device purges the shaders after each frame, and all of them when it goes.
    GrRenderHooks hooks = GrDeviceGetRenderHooks();
    // The current hooks are read, two are changed and the whole set is written back, which
    // preserves those of other modules.
    hooks.materialPurgeShaders = &GrMaterialPurgeShaders;
    hooks.materialAdvanceLoads = &GrMaterialAdvanceLoads;
    GrDeviceSetRenderHooks(hooks);
    StartupRegisterExit(&GrMaterialTeardown);
}
