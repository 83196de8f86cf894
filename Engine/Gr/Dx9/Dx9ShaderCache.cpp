// The shader data registry and the generated vertex-shader cache.

#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/D3d9Programs.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrMaterialChunks.h"
#include "Services/Packfile/Packfile.h"

// ---- Keys and entries --------------------------------------------------------------------

struct Dx9VsKey {
    // Bits 0-2 count point winds, bits 3-7 point lights, bits 8-10 spot lights, and bits 15-16
    // hold the haze mode. ShrinkParams and LightsFit work on these bits directly, so a change of
    // layout must reach both of them. A precompiled shader's key has 0 here.
    uint32_t vsGenParams;
    uint32_t vertexFormat;
    uint32_t dataId;  // DX9_SHADER_DATA_NONE for generated shaders
    // At most VS_TEXGEN_MAX. Words of texGen past this count stay zero, because MakeKey clears the
    // key first, and a save writes the full array to the image.
    uint32_t texGenCount;
    uint32_t texGen[VS_TEXGEN_MAX];
    uint32_t vsVersion;
};

namespace {

// Feeds the word low byte first, so 0x11223344 goes in as 44, 33, 22, 11 and the result does not
// depend on the machine's byte order.
uint32_t HashWord(uint32_t h, uint32_t word) {
    for (unsigned b = 0; b < 4; ++b)
        h = HashStep(h, static_cast<uint8_t>(word >> (8 * b)));
    return h;
}

}  // namespace

// Only the used texGen words take part.
struct Dx9VsKeyTraits {
    // The texGen count is not hashed itself. Keys that differ just in it may land on the same
    // hash, and Equal then tells them apart.
    static uint32_t Hash(const Dx9VsKey& key) {
        uint32_t h = HASH_SEED;
        h = HashWord(h, key.vsGenParams);
        h = HashWord(h, key.vertexFormat);
        h = HashWord(h, key.dataId);
        h = HashWord(h, key.vsVersion);
        for (uint32_t i = 0; i < key.texGenCount; ++i)
            h = HashWord(h, key.texGen[i]);
        return h;
    }
    // The counts are compared before the memcmp, so a's count bounds the used words of both keys.
    static bool Equal(const Dx9VsKey& a, const Dx9VsKey& b) {
        return a.vsGenParams == b.vsGenParams && a.vertexFormat == b.vertexFormat && a.dataId == b.dataId &&
               a.texGenCount == b.texGenCount && a.vsVersion == b.vsVersion &&
               std::memcmp(a.texGen, b.texGen, a.texGenCount * sizeof(uint32_t)) == 0;
    }
};

namespace {

// A vertex shader with the key it is stored under. The table holds just a pointer to it, so the
// entry and its constant map keep their address while the table grows, and callers can be handed a
// pointer to the map.
struct VsEntry {
    Dx9VsKey key;
    // What the generator returned on its last run for this entry. An entry with a count other than
    // 0 still serves draws but is left out of a saved image.
    uint32_t problemCount = 0;
    // Pairs of constant id and register word.
    TArray<uint32_t> constMap{64};
    // Null when the device refused the bytecode. The entry stays in its table even so, and later
    // lookups get the null back without another try.
    IDirect3DVertexShader9* shader = nullptr;
    uint32_t bytes = 0;
};

using VsTable = TDictionary<Dx9VsKey, VsEntry*, Dx9VsKeyTraits>;

// The caller must take the entry out of its table or drop the whole table afterwards, as the table
// keeps the bare pointer. The tracked size must be the one given at creation, hence the bytes
// field. The assert expects the entry to hold the last reference.
void DestroyEntry(VsEntry* entry) {
    if (entry->shader) {
        MemTrackExternalFree(entry->shader, MEM_EXTERNAL_KIND_VIDEO, entry->bytes, MemCategoryGetDDIShader());
        const uint32_t count = entry->shader->Release();
        ASSERTMSG(count == 0, "count == 0");
    }
    MemDelete(entry);
}

// Takes the length in 32-bit words and reports it in bytes, so 50 words give 200. Empty bytecode
// is turned away before the device sees it. On failure the result is null, bytes is left as it was
// and nothing is tracked.
IDirect3DVertexShader9* CreateVertexShader(IDirect3DDevice9* device, const uint32_t* words, uint32_t count,
                                           uint32_t* bytes) {
    IDirect3DVertexShader9* shader = nullptr;
    if (!count || !D3d9Succeeded(device->CreateVertexShader(words, count, &shader)))
        return nullptr;
    *bytes = count * 4;
    MemTrackExternalAlloc(shader, MEM_EXTERNAL_KIND_VIDEO, *bytes, 0, 0, MemCategoryGetDDIShader());
    return shader;
}

// The caller must keep texGenCount within VS_TEXGEN_MAX, since the copy does not check it. texGen
// may be null when the count is 0, which is how the registry calls this for precompiled shaders.
Dx9VsKey MakeKey(uint32_t params, uint32_t format, uint32_t dataId, uint32_t texGenCount, const uint32_t* texGen,
                 uint32_t vsVersion) {
    Dx9VsKey key = {};
    key.vsGenParams = params;
    key.vertexFormat = format;
    key.dataId = dataId;
    key.texGenCount = texGenCount;
    if (texGenCount)
        std::memcpy(key.texGen, texGen, texGenCount * sizeof(uint32_t));
    key.vsVersion = vsVersion;
    return key;
}

}  // namespace

// ---- Shader data records ---------------------------------------------------------------------

namespace {

// A compiled shader's words: register words, token words, bytecode.
struct DataContent {
    uint32_t hash;
    // The number of register words and also of token words: the two run in parallel, one token for
    // each register word.
    uint32_t constCount;
    // The length of the bytecode in 32-bit words. It does not count the constant token words,
    // which constCount covers.
    uint32_t tokenCount;
    // Not owned. It points into a record's buffer, or during a lookup into the candidate's, and
    // must stay valid as long as the key is in a dictionary.
    const uint32_t* words;
};

struct DataContentTraits {
    static uint32_t Hash(const DataContent& key) { return key.hash; }
    // Compares the full words, so two shaders with the same hash are still kept apart. With 3
    // constants and 40 bytecode words, 2 * 3 + 40 = 46 words are compared.
    static bool Equal(const DataContent& a, const DataContent& b) {
        return a.constCount == b.constCount && a.tokenCount == b.tokenCount &&
               std::memcmp(a.words, b.words, (2 * a.constCount + a.tokenCount) * sizeof(uint32_t)) == 0;
    }
};

struct DataRecord {
    // One for each Dx9ShaderDataRegister call that returned this id; Dx9ShaderDataRelease takes
    // one away and frees the record at 0.
    uint32_t refs = 0;
    uint32_t id = 0;
    bool isPixelShader = false;
    DataContent content = {};
    // Three runs back to back: register words, token words, bytecode. With constCount 3 the tokens
    // start at word 3 and the bytecode at word 6.
    TArray<uint32_t> buffer;
    IDirect3DPixelShader9* pixelShader = nullptr;
    // Filled for pixel shaders, together with the shader object. A vertex shader's map lives in
    // its VsEntry.
    TArray<uint32_t> constMap{64};
    // The same pointers sit in the registry's m_entries. They are listed here so that a release
    // can find and remove them without a search of the table.
    TArray<VsEntry*> entries;  // precompiled vertex-shader entries made from this record

    const uint32_t* Registers() const { return buffer.Data(); }
    const uint32_t* Tokens() const { return buffer.Data() + content.constCount; }
    const uint32_t* Bytecode() const { return buffer.Data() + 2 * content.constCount; }
};

// Bytecode first, then the register words, then the token words.
uint32_t HashContent(const uint32_t* registers, const uint32_t* tokens, const uint32_t* bytecode, uint32_t constCount,
                     uint32_t tokenCount) {
    uint32_t h = HASH_SEED;
    for (uint32_t i = 0; i < tokenCount; ++i)
        h = HashWord(h, bytecode[i]);
    for (uint32_t i = 0; i < constCount; ++i)
        h = HashWord(h, registers[i]);
    for (uint32_t i = 0; i < constCount; ++i)
        h = HashWord(h, tokens[i]);
    return h ? h : HASH_ZERO_REPLACEMENT;
}

}  // namespace

class CDx9ShaderDataRegistry {
public:
    // Indexed by shader data id. A released id leaves a null slot, so the ids of other records
    // never shift.
    TArray<DataRecord*> m_shaderData{64};
    TArray<uint32_t> m_freeIds{64};
    // Finds a record by its content, so that equal shaders from different materials share one id.
    // Its keys point into the records' own buffers.
    TDictionary<DataContent, DataRecord*, DataContentTraits> m_records;
    // Precompiled vertex shaders, keyed by data id with the other key fields 0.
    VsTable m_entries;
};

class CDx9VertexShaderCache {
public:
    VsTable m_entries;
    // True while Dx9VertexShaderCacheLoad runs; each of its return paths must clear it.
    bool m_loading = false;
    // Counts runs of the generator, not entries: a key that had to be shrunk twice adds 3.
    uint32_t m_generations = 0;
};

CDx9ShaderDataRegistry* Dx9ShaderDataRegistryCreate() {
    return MemNew<CDx9ShaderDataRegistry>(MemCategoryGetGrMaterial());
}

// Frees the record and its pixel shader but not the vertex-shader entries, which the caller must
// have destroyed already.
static void DestroyRecord(DataRecord* record) {
    if (record->pixelShader) {
        MemTrackExternalFree(record->pixelShader, MEM_EXTERNAL_KIND_VIDEO, record->content.tokenCount * 4,
                             MemCategoryGetDDIShader());
        const uint32_t count = record->pixelShader->Release();
        ASSERTMSG(count == 0, "count == 0");
    }
    MemDelete(record);
}

// Frees everything whatever the reference counts say. Entries go through m_entries and records
// through m_shaderData, where the slots of released ids are null and are skipped.
void Dx9ShaderDataRegistryDestroy(CDx9ShaderDataRegistry* registry) {
    if (!registry)
        return;
    for (auto& slot : registry->m_entries)
        DestroyEntry(slot.value);
    for (DataRecord* record : registry->m_shaderData) {
        if (record)
            DestroyRecord(record);
    }
    MemDelete(registry);
}

// Returns the id of the record with this content, making one if there is none. Each call takes a
// reference that needs its own Dx9ShaderDataRelease. No device object is made here; that waits for
// the first Get call.
uint32_t Dx9ShaderDataRegister(CDx9ShaderDataRegistry* registry, const TmatDx9Shader& shader) {
    ASSERTMSG(shader.shaderCount && shader.shader, "shader && shader->tokenCount");
    ASSERT(shader.constRegisterCount == shader.constTokenCount);
    const uint32_t constCount = shader.constRegisterCount;
    const uint32_t tokenCount = shader.shaderCount;
    // The words are first gathered in a candidate on the stack, because the hash and the
    // comparison need them in one block. On a hit the candidate is simply dropped.
    DataRecord candidate;
    candidate.buffer.SetCount(2 * constCount + tokenCount);
    uint32_t* words = candidate.buffer.Data();
    for (uint32_t i = 0; i < constCount; ++i) {
        words[i] = TmatWord(shader.constRegisters, i);
        words[constCount + i] = TmatWord(shader.constTokens, i);
    }
    for (uint32_t i = 0; i < tokenCount; ++i)
        words[2 * constCount + i] = TmatWord(shader.shader, i);
    const uint32_t hash = HashContent(words, words + constCount, words + 2 * constCount, constCount, tokenCount);
    const DataContent content = {hash, constCount, tokenCount, words};
    if (DataRecord** found = registry->m_records.Get(content)) {
        ++(*found)->refs;
        return (*found)->id;
    }
    DataRecord* record = MemNew<DataRecord>(MemCategoryGetGrMaterial());
    // The buffer moves into the record and the content is then built anew from the record's own
    // pointer. The key stored in m_records must point at memory that lives as long as the record,
    // not at the candidate.
    record->buffer = static_cast<TArray<uint32_t>&&>(candidate.buffer);
    record->content = {hash, constCount, tokenCount, record->buffer.Data()};
    // Direct3D 9 bytecode opens with a version word whose high half is 0xFFFF for pixel shaders
    // and 0xFFFE for vertex shaders: 0xFFFF0300 is ps_3_0.
    record->isPixelShader = (record->Bytecode()[0] >> 16) == 0xFFFF;
    // Released ids are used again, the latest first, which keeps m_shaderData from growing as
    // materials come and go. Otherwise a slot is added at the end and its index becomes the id.
    if (registry->m_freeIds.Count()) {
        record->id = registry->m_freeIds.Pop();
    } else {
        record->id = registry->m_shaderData.Count();
        registry->m_shaderData.Add(nullptr);
    }
    registry->m_shaderData[record->id] = record;
    registry->m_records.Add(record->content, record);
    record->refs = 1;
    return record->id;
}

// The id must come from Dx9ShaderDataRegister and still hold a reference. An id out of range or a
// slot emptied by a release trips an assert.
static DataRecord* RecordOf(CDx9ShaderDataRegistry* registry, uint32_t id) {
    ASSERTMSG(id < registry->m_shaderData.Count(), "pixelShaderId < m_shaderData.Count()");
    DataRecord* record = registry->m_shaderData[id];
    ASSERTMSG(record, "ptr");
    ASSERTMSG(record->id == id, "ptr->id == pixelShaderId");
    return record;
}

// Drops one reference. The last one frees the id for reuse, the vertex-shader entries, the device
// objects and the record, after which constant maps handed out for this id are no longer valid.
void Dx9ShaderDataRelease(CDx9ShaderDataRegistry* registry, uint32_t id) {
    DataRecord* record = RecordOf(registry, id);
    if (--record->refs)
        return;
    registry->m_shaderData[id] = nullptr;
    registry->m_freeIds.Push(id);
    for (VsEntry* entry : record->entries) {
        // The key is read from the entry itself, so the removal has to come before the entry is
        // destroyed.
        registry->m_entries.Remove(entry->key);
        DestroyEntry(entry);
    }
    // This must come before DestroyRecord: the dictionary's key and the content passed here both
    // point into the record's buffer.
    registry->m_records.Remove(record->content);
    DestroyRecord(record);
}

bool Dx9ShaderDataIsPixelShader(CDx9ShaderDataRegistry* registry, uint32_t id) {
    return RecordOf(registry, id)->isPixelShader;
}

// Counts distinct contents, however many references each one has.
uint32_t Dx9ShaderDataCount(CDx9ShaderDataRegistry* registry) { return registry->m_records.Count(); }

// Turns parallel register and token words into pairs of constant id and register word, sorted by
// id. The high half of a register word is the constant's size in registers, 4 for 0x00040010.
// Sizes run from 1 to 4, except for the bones, which may take more. The map's old contents are
// dropped.
void Dx9ShaderCacheBuildConstMap(uint32_t count, const uint32_t* registers, const uint32_t* tokens,
                                 TArray<uint32_t>* map) {
    map->Clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = Dx9ShaderTokenToConstId(tokens[i]);
        const uint32_t size = registers[i] >> 16;
        ASSERTMSG((size > 0 && size <= 4) || id == DX_CONST_BONES,
                  "(count > 0 && count <= 4) || id == DX_CONST_BONES");
        map->Add(id);
        map->Add(registers[i]);
    }
    // Insertion sort of the pairs by their first word: maps are short.
    uint32_t* pairs = map->Data();
    // Each pair moves as a unit, so a register word stays with its id: ids 7, 3, 5 become 3, 7, 5
    // and then 3, 5, 7. The strict comparison keeps pairs with equal ids in their original order.
    for (uint32_t i = 1; i < count; ++i) {
        const uint32_t id = pairs[2 * i], word = pairs[2 * i + 1];
        uint32_t j = i;
        for (; j > 0 && pairs[2 * (j - 1)] > id; --j) {
            pairs[2 * j] = pairs[2 * (j - 1)];
            pairs[2 * j + 1] = pairs[2 * (j - 1) + 1];
        }
        pairs[2 * j] = id;
        pairs[2 * j + 1] = word;
    }
}

// Makes the device object and the constant map on first use. If creation fails the result is null,
// the map is still filled in, and the next call tries again because pixelShader is still null. The
// map belongs to the record and lasts until its final release.
IDirect3DPixelShader9* Dx9ShaderDataGetPixelShader(CDx9ShaderDataRegistry* registry, IDirect3DDevice9* device,
                                                   uint32_t id, const TArray<uint32_t>** constMap) {
    DataRecord* record = RecordOf(registry, id);
    ASSERTMSG(record->isPixelShader, "ptr->isPixelShader");
    if (!record->pixelShader) {
        IDirect3DPixelShader9* shader = nullptr;
        if (D3d9Succeeded(device->CreatePixelShader(record->Bytecode(), record->content.tokenCount, &shader))) {
            record->pixelShader = shader;
            MemTrackExternalAlloc(shader, MEM_EXTERNAL_KIND_VIDEO, record->content.tokenCount * 4, 0, 0,
                                  MemCategoryGetDDIShader());
        }
        Dx9ShaderCacheBuildConstMap(record->content.constCount, record->Registers(), record->Tokens(),
                                    &record->constMap);
    }
    *constMap = &record->constMap;
    return record->pixelShader;
}

// Unlike the pixel-shader side, a failed creation is remembered: the entry is in the table by
// then, so later calls find it and return null without asking the device again.
IDirect3DVertexShader9* Dx9ShaderDataGetVertexShader(CDx9ShaderDataRegistry* registry, IDirect3DDevice9* device,
                                                     uint32_t id, const TArray<uint32_t>** constMap) {
    // The data id alone tells precompiled shaders apart, so a record gets at most one entry.
    const Dx9VsKey key = MakeKey(0, 0, id, 0, nullptr, 0);
    if (VsEntry** found = registry->m_entries.Get(key)) {
        *constMap = &(*found)->constMap;
        return (*found)->shader;
    }
    DataRecord* record = RecordOf(registry, id);
    ASSERTMSG(!record->isPixelShader, "!vsData->isPixelShader");
    VsEntry* entry = MemNew<VsEntry>(MemCategoryGetGrMaterial());
    entry->key = key;
    registry->m_entries.Add(key, entry);
    // Both containers must learn of the entry: the table for lookups, the record so that its
    // release can take the entry out again.
    record->entries.Add(entry);
    Dx9ShaderCacheBuildConstMap(record->content.constCount, record->Registers(), record->Tokens(), &entry->constMap);
    entry->shader = CreateVertexShader(device, record->Bytecode(), record->content.tokenCount, &entry->bytes);
    *constMap = &entry->constMap;
    return entry->shader;
}

// ---- The generated vertex-shader cache ----------------------------------------------------

CDx9VertexShaderCache* Dx9VertexShaderCacheCreate() { return MemNew<CDx9VertexShaderCache>(MemCategoryGetGrMaterial()); }

// The table holds bare pointers, so the entries are destroyed one by one before it is emptied.
// Shaders and constant maps handed out earlier are invalid afterwards.
static void ClearEntries(CDx9VertexShaderCache* cache) {
    for (auto& slot : cache->m_entries)
        DestroyEntry(slot.value);
    cache->m_entries.Clear();
}

void Dx9VertexShaderCacheDestroy(CDx9VertexShaderCache* cache) {
    if (!cache)
        return;
    ClearEntries(cache);
    MemDelete(cache);
}

uint32_t Dx9VertexShaderCacheCount(CDx9VertexShaderCache* cache) { return cache->m_entries.Count(); }
bool Dx9VertexShaderCacheIsLoading(CDx9VertexShaderCache* cache) { return cache->m_loading; }
uint32_t Dx9VertexShaderCacheGenerations(CDx9VertexShaderCache* cache) { return cache->m_generations; }

// Sums the generator runs of all caches in the process. Relaxed order is enough, as the number is
// a plain count and no other data is published through it.
static constinit std::atomic<uint64_t> s_generationsAll{0};
uint64_t Dx9VertexShaderCacheGenerationsAll() { return s_generationsAll.load(std::memory_order_relaxed); }

// The next smaller parameter word: point winds first, then spot lights,
// point lights and haze; 0 when nothing is left to take away.
static bool ShrinkParams(uint32_t* params) {
    // Takes away one wind or light at a time, but clears both haze bits at once. From 0x810A (haze
    // 1, one spot light, one point light, two winds) the steps are 0x8109, 0x8108, 0x8008, 0x8000
    // and 0. Bits outside these four fields are left alone, so the caller's loop ends after a
    // bounded number of steps.
    if (*params & 0x7)
        *params -= 1;
    else if (*params & 0x700)
        *params -= 0x100;
    else if (*params & 0xF8)
        *params -= 0x8;
    else if (*params & 0x18000)
        *params &= ~0x18000u;
    else
        return false;
    return true;
}

// Returns the shader for a key, generating it on a miss. boneCount and fileId reach the generator
// but are not part of the key, so a hit ignores them. The constant map belongs to the entry and is
// valid until the cache is cleared or destroyed.
IDirect3DVertexShader9* Dx9VertexShaderCacheFind(CDx9VertexShaderCache* cache, IDirect3DDevice9* device,
                                                 const TArray<uint32_t>** constMap, uint32_t vsGenParams,
                                                 uint32_t vertexFormat, uint32_t texGenCount, const uint32_t* texGen,
                                                 uint32_t boneCount, uint32_t fileId, uint32_t vsVersion) {
    ASSERTMSG(texGenCount <= VS_TEXGEN_MAX, "texGenCount <= arrsize(key.texGen)");
    const Dx9VsKey key = MakeKey(vsGenParams, vertexFormat, DX9_SHADER_DATA_NONE, texGenCount, texGen, vsVersion);
    if (VsEntry** found = cache->m_entries.Get(key)) {
        *constMap = &(*found)->constMap;
        return (*found)->shader;
    }
    VsEntry* entry = MemNew<VsEntry>(MemCategoryGetGrMaterial());
    entry->key = key;
    cache->m_entries.Add(key, entry);
    TArray<uint32_t> bytecode(64);
    // The entry keeps the key with the full parameters while this copy shrinks. The next draw with
    // the same key then hits at once and does not go through the failed tries again.
    uint32_t params = vsGenParams;
    // Generates with ever fewer winds, lights and haze until the device accepts the bytecode or
    // nothing is left to remove. For 0x109 the tries are 0x109, 0x108, 0x008 and 0. The constant
    // map and problem count are those of the last try, so they match the shader that is returned.
    for (;;) {
        ++cache->m_generations;
        s_generationsAll.fetch_add(1, std::memory_order_relaxed);
        entry->problemCount = Dx9VsGenerate(&bytecode, &entry->constMap, params, vertexFormat, texGenCount, texGen,
                                            boneCount, fileId, vsVersion);
        entry->shader = CreateVertexShader(device, bytecode.Data(), bytecode.Count(), &entry->bytes);
        if (entry->shader || !ShrinkParams(&params))
            break;
    }
    *constMap = &entry->constMap;
    return entry->shader;
}

// ---- The precache image ------------------------------------------------------------------

namespace {



// Five bytes and one 16-bit word make the 7 bytes given at the end.
constexpr PackFieldDef PACK_VS_GEN_PARAMS[] = {
    PackField(PACK_FIELD_BYTE, "pointWindCount"), PackField(PACK_FIELD_BYTE, "lightPointCount"),
    PackField(PACK_FIELD_BYTE, "lightSpotCount"), PackField(PACK_FIELD_BYTE, "texTransCount"),
    PackField(PACK_FIELD_BYTE, "hazeMode"),       PackField(PACK_FIELD_WORD, "flags"),
    PackFieldEnd("PackVsGenParams", 7),
};
// The sizes add up to 7 + 4 + 4 + 56 + 4 = 75 bytes, the 56 being the texGen array. As 75 is no
// multiple of 4, the dwords of most records in the array are unaligned and have to be copied out.
constexpr PackFieldDef PACK_VERTEX_SHADER_KEY[] = {
    PackFieldRef(PACK_FIELD_INLINE, "vsGenParams", PACK_VS_GEN_PARAMS),
    PackField(PACK_FIELD_DWORD, "vertexFormat"),
    PackField(PACK_FIELD_DWORD, "texGenCount"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "texGen", PACK_SCHEMA_DWORD, VS_TEXGEN_MAX),
    PackField(PACK_FIELD_DWORD, "vsVersion"),
    PackFieldEnd("PackVertexShaderKey", 75),
};
constexpr PackFieldDef PACK_SHADER_CACHE[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "data", PACK_VERTEX_SHADER_KEY),
    PackFieldEnd("PackShaderCache", 8),
};
// The earlier layout, 72 bytes: one 4-byte parameter word stands where the current key has its 7
// bytes of separate fields. It must stay as it is for old images to be readable.
constexpr PackFieldDef PACK_VERTEX_SHADER_KEY_V0[] = {
    PackField(PACK_FIELD_DWORD, "params"),
    PackField(PACK_FIELD_DWORD, "vertexFormat"),
    PackField(PACK_FIELD_DWORD, "texGenCount"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "texGen", PACK_SCHEMA_DWORD, VS_TEXGEN_MAX),
    PackField(PACK_FIELD_DWORD, "vsVersion"),
    PackFieldEnd("PackVertexShaderKeyV0", 72),
};
constexpr PackFieldDef PACK_SHADER_CACHE_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "data", PACK_VERTEX_SHADER_KEY_V0),
    PackFieldEnd("PackShaderCacheV0", 8),
};
PACK_SCHEMA_CHECK(PackVsGenParams, PACK_VS_GEN_PARAMS);
PACK_SCHEMA_CHECK(PackVertexShaderKey, PACK_VERTEX_SHADER_KEY);
PACK_SCHEMA_CHECK(PackShaderCache, PACK_SHADER_CACHE);
PACK_SCHEMA_CHECK(PackVertexShaderKeyV0, PACK_VERTEX_SHADER_KEY_V0);
PACK_SCHEMA_CHECK(PackShaderCacheV0, PACK_SHADER_CACHE_V0);

// The old parameter word splits into the new fields; the rest carries over.
void CdhsUpgradeV1(void*, const void* oldData, void* newData, CTempHeap*) {
    // The roots are copied to locals, but their data pointers still lead to the chunks' arrays, so
    // the writes below change the new chunk in place.
    PackShaderCacheV0 from;
    std::memcpy(&from, oldData, sizeof(from));
    PackShaderCache to;
    std::memcpy(&to, newData, sizeof(to));
    // The smaller count keeps the loop inside both arrays.
    const uint32_t count = from.dataCount < to.dataCount ? from.dataCount : to.dataCount;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t params;
        std::memcpy(&params, &from.data[i].params, sizeof(params));
        PackVsGenParams upgraded;
        VsGenParamsFromWordV0(params, &upgraded);
        std::memcpy(&to.data[i].vsGenParams, &upgraded, sizeof(upgraded));
    }
}

// The position in this table is the version number: version 0 has no upgrade, and version 1 is
// reached from it through CdhsUpgradeV1. A new layout goes at the end, and the filter's count, the
// version written by a save and the one expected by a load must follow.
constexpr PackVersion CDHS_VERSIONS[] = {
    {PACK_SHADER_CACHE_V0, nullptr, 0},
    {PACK_SHADER_CACHE, CdhsUpgradeV1, 0},
};
constexpr PackFilter CDHS_FILTER = {DX9_SHADER_CACHE_CDHS, 2, CDHS_VERSIONS};

constexpr PackFieldDef PACK_SHADER_CACHE_STAMP[] = {
    PackField(PACK_FIELD_DWORD, "generator"),
    PackField(PACK_FIELD_DWORD, "device"),
    PackFieldEnd("PackShaderCacheStamp", 8),
};
PACK_SCHEMA_CHECK(PackShaderCacheStamp, PACK_SHADER_CACHE_STAMP);
constexpr PackVersion CDHV_VERSIONS[] = {{PACK_SHADER_CACHE_STAMP, nullptr, 0}};
// The size 28 is 16 bytes for the key, 4 for the format and 8 for the array's count and pointer.
constexpr PackFieldDef PACK_DEVICE_PROGRAM[] = {
    PackField(PACK_FIELD_GUID, "key"),
    PackField(PACK_FIELD_DWORD, "format"),
    PackFieldRef(PACK_FIELD_ARRAY, "binary", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackDeviceProgram", 28),
};
constexpr PackFieldDef PACK_DEVICE_PROGRAMS[] = {
    PackField(PACK_FIELD_STRING, "renderer"),
    PackField(PACK_FIELD_STRING, "version"),
    PackFieldRef(PACK_FIELD_ARRAY, "programs", PACK_DEVICE_PROGRAM),
    PackFieldEnd("PackDevicePrograms", 16),
};
PACK_SCHEMA_CHECK(PackDeviceProgram, PACK_DEVICE_PROGRAM);
PACK_SCHEMA_CHECK(PackDevicePrograms, PACK_DEVICE_PROGRAMS);
constexpr PackVersion CDHG_VERSIONS[] = {{PACK_DEVICE_PROGRAMS, nullptr, 0}};
// What a load reads: the keys and, when present, the stamp and the
// program binaries.
constexpr PackFilter IMAGE_FILTERS[] = {
    CDHS_FILTER, {DX9_SHADER_CACHE_CDHV, 1, CDHV_VERSIONS}, {DX9_SHADER_CACHE_CDHG, 1, CDHG_VERSIONS}};
// Must equal the number of elements in IMAGE_FILTERS, since the two are passed together to the
// validation and to the filter calls.
constexpr unsigned IMAGE_FILTER_COUNT = 3;
// The driver's names are short; longer ones are not the driver's.
constexpr uint32_t DRIVER_TEXT_MAX = 256;

// The probe keys whose output stands for the generator: a plain position,
// lights with haze and two texGen words, ground cover, on both versions.
struct ProbeKey {
    uint32_t params;
    uint32_t vertexFormat;
    uint32_t texGenCount;
    // Holds two words, so a probe's texGenCount may not be above 2.
    uint32_t texGen[2];
    uint32_t vsVersion;
};
// A stamp's generator half changes when the output for one of these keys changes. Editing a probe
// changes it as well, so images saved before that are refused by a load that compares stamps.
constexpr ProbeKey PROBE_KEYS[] = {
    {0, 0x2, 0, {0, 0}, 0x200},
    {2u << 3 | 1u << 15, 0x12, 2, {0x6B, 0x1B}, 0x300},
    {VS_GEN_GROUND_COVER | 2, 0x152, 1, {0x6B, 0}, 0x300},
};

// The light registers a saved key may claim: within the budget the draw
// path rounds to, so that the lights stay clear of the other constant ids.
bool LightsFit(uint32_t params) {
    // A count above the maximum of its kind is tested as that maximum. A point light costs 2 and a
    // spot light 3 of the 16 units: two point lights and one spot light take 2 * 2 + 3 = 7 and
    // fit.
    const uint32_t points = ((params >> 3) & 31) < DX_MAX_LIGHT_COUNT_POINT ? (params >> 3) & 31 : DX_MAX_LIGHT_COUNT_POINT;
    const uint32_t spots = ((params >> 8) & 7) < DX_MAX_LIGHT_COUNT_SPOT ? (params >> 8) & 7 : DX_MAX_LIGHT_COUNT_SPOT;
    return 2 * points + 3 * spots <= 16;
}

}  // namespace

const PackFilter& Dx9ShaderCacheFilter() { return CDHS_FILTER; }
// Version 0 selects the old layout, any other number the current one.
const PackFieldDef* Dx9ShaderCacheSchema(uint32_t version) { return version ? PACK_SHADER_CACHE : PACK_SHADER_CACHE_V0; }

// Makes two separate hashes, one of the device's words and bone count and one of the generator's
// output for the probe keys. A load wants both to match the saved stamp.
Dx9ShaderCacheStamp Dx9ShaderCacheMakeStamp(const uint32_t* deviceWords, uint32_t wordCount, uint32_t boneCount) {
    Dx9ShaderCacheStamp stamp;
    uint32_t h = HASH_SEED;
    for (uint32_t i = 0; i < wordCount; ++i)
        h = HashWord(h, deviceWords[i]);
    stamp.device = HashWord(h, boneCount);
    // The hash starts again from the seed, so the device words do not run into the generator's
    // half.
    h = HASH_SEED;
    TArray<uint32_t> bytecode(64);
    TArray<uint32_t> map(64);
    for (const ProbeKey& probe : PROBE_KEYS) {
        // Both arrays are reused across probes and emptied first, so that each probe adds just its
        // own output to the hash.
        bytecode.Clear();
        map.Clear();
        h = HashWord(h, Dx9VsGenerate(&bytecode, &map, probe.params, probe.vertexFormat, probe.texGenCount,
                                      probe.texGen, boneCount, 0, probe.vsVersion));
        for (uint32_t word : bytecode)
            h = HashWord(h, word);
        for (uint32_t word : map)
            h = HashWord(h, word);
    }
    stamp.generator = h;
    return stamp;
}

namespace {

// Reads the program binaries of a taken image's CDHG chunk into out.
void ReadPrograms(IPackFile* pack, D3d9ProgramBinaries* out) {
    // The chunk is optional. When it is not there in version 0, out is left untouched and the load
    // goes on without program binaries.
    if (pack->GetChunkVersion(DX9_SHADER_CACHE_CDHG) != 0)
        return;
    uint32_t size = 0;
    const auto* root = static_cast<const PackDevicePrograms*>(pack->LockChunk(DX9_SHADER_CACHE_CDHG, 0, &size));
    if (!root)
        return;
    PackDevicePrograms programs;
    std::memcpy(&programs, root, sizeof(programs));
    // A null string counts as empty, so the length test below has something to read.
    const char* renderer = programs.renderer ? programs.renderer : "";
    const char* version = programs.version ? programs.version : "";
    // If either name is too long, the whole chunk is passed over, binaries included, but it is
    // still unlocked below.
    if (StrLen(renderer) < DRIVER_TEXT_MAX && StrLen(version) < DRIVER_TEXT_MAX) {
        out->renderer = renderer;
        out->version = version;
        for (uint32_t i = 0; i < programs.programCount; ++i) {
            PackDeviceProgram record;
            std::memcpy(&record, &programs.programs[i], sizeof(record));
            if (!record.binaryCount) {
                LogPrintfA(LOG_ERROR, "Program binary record %u of the shader precache skipped: it is empty", i);
                continue;
            }
            D3d9ProgramBinary& program = out->programs.New();
            std::memcpy(program.key, record.key, sizeof(program.key));
            program.format = record.format;
            program.bytes.Assign(record.binary, record.binaryCount);
        }
    }
    pack->UnlockChunk(DX9_SHADER_CACHE_CDHG);
}

}  // namespace

// Writes the keys of the generated shaders, not their bytecode; a load generates the shaders
// again. The stamp and the program binaries are optional and go into chunks of their own.
void Dx9VertexShaderCacheSave(CDx9VertexShaderCache* cache, TArray<uint8_t>* out, const Dx9ShaderCacheStamp* stamp,
                              const D3d9ProgramBinaries* programs) {
    TArray<PackVertexShaderKey> keys;
    for (auto& slot : cache->m_entries) {
        const VsEntry& entry = *slot.value;
        // Keys whose generation reported problems are not saved, so the next run does not prepare
        // them in advance.
        if (entry.key.dataId != DX9_SHADER_DATA_NONE || entry.problemCount)
            continue;
        PackVertexShaderKey& key = keys.New();
        std::memset(&key, 0, sizeof(key));
        VsGenParamsFromWord(entry.key.vsGenParams, &key.vsGenParams);
        key.vertexFormat = entry.key.vertexFormat;
        key.texGenCount = entry.key.texGenCount;
        std::memcpy(key.texGen, entry.key.texGen, sizeof(key.texGen));
        key.vsVersion = entry.key.vsVersion;
    }
    const PackShaderCache root = {keys.Count(), keys.Data()};
    IPackFile* pack = PackFileCreateEmpty(DX9_SHADER_CACHE_CDHS);
    pack->WriteChunk(DX9_SHADER_CACHE_CDHS, 1, PACK_SHADER_CACHE, &root);
    if (stamp) {
        const PackShaderCacheStamp packed = {stamp->generator, stamp->device};
        pack->WriteChunk(DX9_SHADER_CACHE_CDHV, 0, PACK_SHADER_CACHE_STAMP, &packed);
    }
    if (programs) {
        // As many binaries as keep the image within what a load takes,
        // with room for the keys and the pack's own records.
        const uint64_t reserve = uint64_t{keys.Count()} * sizeof(PackVertexShaderKey) + (64u << 10);
        // Room for the keys comes first: 1000 keys reserve 1000 * 75 + 65536 = 140536 bytes. When
        // the reserve alone reaches the limit the budget is 0, since the unsigned subtraction
        // would otherwise wrap to a huge number.
        const uint64_t budget = reserve < DX9_SHADER_CACHE_MAX_BYTES ? DX9_SHADER_CACHE_MAX_BYTES - reserve : 0;
        uint64_t used = 0;
        TArray<PackDeviceProgram> records;
        for (const D3d9ProgramBinary& program : programs->programs) {
            const uint64_t bytes = uint64_t{program.bytes.Count()} + sizeof(PackDeviceProgram) + 8;
            // A binary that does not fit is passed over without ending the loop, so smaller ones
            // after it can still use the remaining room. Empty ones are dropped because a load
            // would skip them with an error.
            if (!program.bytes.Count() || used + bytes > budget)
                continue;
            used += bytes;
            PackDeviceProgram& record = records.New();
            std::memcpy(record.key, program.key, sizeof(record.key));
            record.format = program.format;
            record.binaryCount = program.bytes.Count();
            // The record points at the caller's bytes and makes no copy of them. The const_cast is
            // there because the packed struct's pointer is not const.
            record.binary = const_cast<uint8_t*>(program.bytes.Data());
        }
        const PackDevicePrograms root = {const_cast<char*>(programs->renderer.Str()),
                                         const_cast<char*>(programs->version.Str()), records.Count(), records.Data()};
        pack->WriteChunk(DX9_SHADER_CACHE_CDHG, 0, PACK_DEVICE_PROGRAMS, &root);
    }
    pack->WriteToBuffer(out, PACK_BITNESS_DEFAULT);
    pack->Release();
}

// Returns the number of keys taken, or DX9_SHADER_CACHE_REFUSED when the image as a whole is
// turned down. Existing entries stay, and keys already present are found again without being
// generated. A null image empties the cache and returns 0.
uint32_t Dx9VertexShaderCacheLoad(CDx9VertexShaderCache* cache, IDirect3DDevice9* device, const void* image,
                                  uint32_t bytes, uint32_t boneCount, const Dx9ShaderCacheStamp* stamp,
                                  D3d9ProgramBinaries* programs) {
    const uint32_t start = TimeGetMs();
    cache->m_loading = true;
    if (!image) {
        ClearEntries(cache);
        cache->m_loading = false;
        return 0;
    }
    // The image comes from the previous run's files: its size is bounded
    // and its pointers are checked against the chunks' schemas before
    // anything reads them.
    if (bytes > DX9_SHADER_CACHE_MAX_BYTES) {
        LogPrintfA(LOG_ERROR, "Vertex shader precache of %u bytes is over the limit of %u bytes; ignored.", bytes,
                   DX9_SHADER_CACHE_MAX_BYTES);
        cache->m_loading = false;
        return DX9_SHADER_CACHE_REFUSED;
    }
    // The validation needs a recognised pack type first, and the pack object is made just for an
    // image that passes both. Otherwise pack stays null and the default refusal text is logged.
    const bool sound = PackFileGetType(bytes, image) &&
                       PackFileValidateImage(bytes, image, IMAGE_FILTERS, IMAGE_FILTER_COUNT) < PACK_VALIDATE_BAD_DESCRIPTOR;
    IPackFile* pack = sound ? PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes, image) : nullptr;
    const PackShaderCache* root = nullptr;
    uint32_t size = 0;
    const char* refusal = "it is damaged or cut short";
    if (pack && pack->CanFilter(IMAGE_FILTER_COUNT, IMAGE_FILTERS)) {
        // Brings a version 0 key chunk up to version 1, which is why the code below accepts
        // version 1 alone.
        pack->Filter(IMAGE_FILTER_COUNT, IMAGE_FILTERS, nullptr);
        // Stays true when the caller passes no stamp or the image has none in version 0, so the
        // comparison takes place when both sides have one.
        bool stampMatches = true;
        if (stamp && pack->GetChunkVersion(DX9_SHADER_CACHE_CDHV) == 0) {
            uint32_t stampSize = 0;
            if (const void* found = pack->LockChunk(DX9_SHADER_CACHE_CDHV, 0, &stampSize)) {
                PackShaderCacheStamp saved;
                std::memcpy(&saved, found, sizeof(saved));
                stampMatches = saved.generator == stamp->generator && saved.device == stamp->device;
                pack->UnlockChunk(DX9_SHADER_CACHE_CDHV);
            }
        }
        if (!stampMatches) {
            refusal = "it was made for another device or vertex shader generator";
        } else if (pack->GetChunkVersion(DX9_SHADER_CACHE_CDHS) == 1) {
            root = static_cast<const PackShaderCache*>(pack->LockChunk(DX9_SHADER_CACHE_CDHS, 1, &size));
            // Each key can cost a shader generation, so the count is checked before the loop.
            // Setting root back to null sends the load down the refusal path, and the chunk must
            // be unlocked here because that path does not do it.
            if (root && root->dataCount > DX9_SHADER_CACHE_MAX_KEYS) {
                refusal = "it holds more keys than a cache can";
                pack->UnlockChunk(DX9_SHADER_CACHE_CDHS);
                root = nullptr;
            }
        }
    }
    uint32_t loaded = DX9_SHADER_CACHE_REFUSED;
    if (!root) {
        LogPrintfA(LOG_ERROR, "Vertex shader precache of %u bytes ignored: %s.", bytes, refusal);
    } else {
        loaded = 0;
        for (uint32_t i = 0; i < root->dataCount; ++i) {
            PackVertexShaderKey key;
            std::memcpy(&key, &root->data[i], sizeof(key));
            const uint32_t params = VsGenParamsToWord(key.vsGenParams);
            const uint32_t texGenCount = key.texGenCount;
            // This has to come before the lookup, which asserts the texGen limit and copies that
            // many words into a fixed array. A bad record is skipped by itself and the others
            // still load.
            if (texGenCount > VS_TEXGEN_MAX || !LightsFit(params)) {
                LogPrintfA(LOG_ERROR, "Vertex shader precache record %u skipped (texGen %u, params 0x%x)", i,
                           texGenCount, params);
                continue;
            }
            // The packed record's words are not aligned.
            uint32_t texGen[VS_TEXGEN_MAX];
            std::memcpy(texGen, key.texGen, sizeof(texGen));
            const TArray<uint32_t>* map = nullptr;
            // Called to fill the cache; the shader and the map are not used here. A key counts as
            // loaded even if the device refused its shader.
            Dx9VertexShaderCacheFind(cache, device, &map, params, key.vertexFormat, texGenCount, texGen, boneCount, 0,
                                     key.vsVersion);
            ++loaded;
        }
        LogPrintfA(LOG_DEBUG, "Loaded %d precached vertex shaders in %u ms.", static_cast<int>(loaded),
                   TimeGetMs() - start);
        // root points into the locked chunk, so the unlock has to wait until the loop over its
        // records is done.
        pack->UnlockChunk(DX9_SHADER_CACHE_CDHS);
        // Reached when the keys were accepted, so a refused image yields no program binaries
        // either.
        if (programs)
            ReadPrograms(pack, programs);
    }
    if (pack)
        pack->Release();
    cache->m_loading = false;
    return loaded;
}
