// The interface's material and texture caches.

#include "Vara/Ui/Controls/CtlMaterialCache.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrMaterialChunks.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Services/File3/FileId.h"
#include "Services/File3/FileId.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Vara/Ui/Controls/CtlShaderData.h"

namespace {

// Textures sampled by each built-in shader.
constexpr uint8_t SHADER_TEXTURES[MATERIAL_SHADERS] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0-9
    2, 2, 1, 1, 3, 1, 1, 4, 4, 4,  // 10-19
    2, 2, 2, 1, 2, 2, 2, 1, 1, 2,  // 20-29
    3, 2, 2, 2, 2, 3, 3, 2, 3, 3,  // 30-39
    3, 3, 3, 3, 1, 2, 1, 1, 1, 1,  // 40-49
    2,                             // 50
};
// Art textures: full resolution, no mip levels (the interface draws them
// at their size).
constexpr uint32_t ART_TEXTURE_FLAGS = GR_TEXTURE_FULL_RESOLUTION | GR_TEXTURE_DISABLE_MIP_MAPPING;
// Opaque magenta, drawn in place of art whose name gives no file id and no existing file.
constexpr uint32_t MISSING_ART_COLOR = 0xFFFF00FF;

using ShaderKind = CtlMaterialShaderKind;
// Holds only while FADE is the last kind: the count sizes both the table below and the image slots
// in Caches.
constexpr uint32_t SHADER_KINDS = static_cast<uint32_t>(ShaderKind::FADE) + 1;

// Each kind's pixel shader and whether it reads the parameters (c0).
struct KindShader {
    uint32_t program;  // UI_SHADER_*
    bool params;
};
// Indexed by the kind's number, so the entries must stay in the order of the enumeration.
constexpr KindShader KIND_SHADERS[SHADER_KINDS] = {
    {UI_SHADER_PLAIN_PS, false},     {UI_SHADER_TINT_PS, true},       {UI_SHADER_FILL_PS, true},
    {UI_SHADER_MASK_PS, false},      {UI_SHADER_MASK_GREY_PS, true},  {UI_SHADER_MASK_WIPE_PS, true},
    {UI_SHADER_OVERLAY_WIPE_PS, true}, {UI_SHADER_MASKS_WIPE_PS, true}, {UI_SHADER_REVEAL_PS, true},
    {UI_SHADER_LEVEL_PS, true},      {UI_SHADER_FADE_PS, true},
};

// The material file's interface look: sorted with the interface, blended by
// the pixel's alpha, the colour output from the model's colour.
constexpr uint8_t ART_SORT_ORDER = 8;
constexpr uint32_t ART_HEADER_FLAGS = 0x940;
constexpr uint32_t TEXGEN_MODEL_COLOR = 16;
// Direct3D 9's own numbers for render states, and below for blend factors. The states are all
// under 32, so each has its bit in the first mask word of a state list.
constexpr uint32_t RS_ZENABLE = 7, RS_ZWRITEENABLE = 14;
constexpr uint32_t RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_ALPHABLENDENABLE = 27;
constexpr uint32_t BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6;

// Clamped addressing (sampler states 1 and 2) with linear filtering (5 and
// 6): a texture laid over part of the quad keeps its edge texels beyond it.
constexpr uint32_t SAMPLER_CLAMP[5] = {1u << 1 | 1u << 2 | 1u << 5 | 1u << 6, 3, 3, 2, 2};
// A mask with no bits set and therefore no values after it: the sampler keeps its defaults.
constexpr uint32_t SAMPLER_DEFAULT[1] = {0};

// The material file of a shader kind sampling `textures` textures; false
// when the pack writer fails. The kinds of two masks and a wipe read each
// texture at the coordinates of its own set, clamped, packed two sets to a
// register; the others read every texture at the first coordinates.
bool WriteShaderImage(ShaderKind kind, uint32_t textures, TArray<uint8_t>* image) {
    const bool ownSets = kind == ShaderKind::MASKS_WIPE;
    const KindShader& shader = KIND_SHADERS[static_cast<uint32_t>(kind)];
    TmatGr header = {};
    header.texArrayRange = static_cast<uint8_t>(textures);
    header.texCount = static_cast<uint8_t>(textures);
    header.sortOrder = ART_SORT_ORDER;
    header.flags = ART_HEADER_FLAGS;

    TmatDx9Sampler samplers[MATERIAL_TEXTURE_COUNT_MAX];
    uint32_t samplerIndex[MATERIAL_TEXTURE_COUNT_MAX];
    // The second field is the list's length in words: 5 for the mask and its four values, 1 for
    // the bare mask. Sampler i reads texture i.
    for (uint32_t i = 0; i < textures; ++i) {
        samplers[i] = ownSets ? TmatDx9Sampler{i, 5, const_cast<uint32_t*>(SAMPLER_CLAMP), 0}
                              : TmatDx9Sampler{i, 1, const_cast<uint32_t*>(SAMPLER_DEFAULT), 0};
        samplerIndex[i] = i;
    }
    // A state list is two mask words followed by one value for each set bit, in rising order of
    // state number: here states 19, 20 and 27 get 5, 6 and 1. A value out of that order would land
    // on another state.
    uint32_t blendStates[5] = {1u << RS_SRCBLEND | 1u << RS_DESTBLEND | 1u << RS_ALPHABLENDENABLE, 0, BLEND_SRCALPHA,
                               BLEND_INVSRCALPHA, 1};
    // The fade kind draws over the ground without testing or writing depth.
    uint32_t overStates[7] = {
        1u << RS_ZENABLE | 1u << RS_ZWRITEENABLE | 1u << RS_SRCBLEND | 1u << RS_DESTBLEND | 1u << RS_ALPHABLENDENABLE,
        0, 0, 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 1};
    const bool over = kind == ShaderKind::FADE;
    uint32_t paramRegister = 1u << 16 | 0;  // c0, one register
    // The fade kind takes c0 from a constant of its own, the other kinds with parameters from the
    // frame content's inner rectangle.
    uint32_t paramToken = over ? MATERIAL_FADE_CONSTANT : FRAME_CONTENT_INNER_RECT_TOKEN;
    const D3d9BuiltinEntry& program = UI_SHADER_TABLE[shader.program];
    TmatDx9Shader pixel = {program.count,
                           const_cast<uint32_t*>(program.words),
                           shader.params ? 1u : 0u,
                           shader.params ? &paramRegister : nullptr,
                           shader.params ? 1u : 0u,
                           shader.params ? &paramToken : nullptr,
                           static_cast<uint16_t>(program.count / 3)};
    // Texture set 0 to the first coordinates (or set i to register i / 2,
    // its low or high half), the model's colour to the first colour output;
    // the device generates the vertex shader.
    uint32_t texGen[MATERIAL_TEXTURE_COUNT_MAX + 1] = {0};
    uint32_t texGenCount = 1;
    // With four textures, set 1 goes to the high half of register 0, set 2 to the low half of
    // register 1 and set 3 to its high half. Set 0 is the zero already in the array.
    if (ownSets)
        for (texGenCount = 1; texGenCount < textures; ++texGenCount)
            texGen[texGenCount] = texGenCount | (texGenCount / 2) << 30 | (texGenCount % 2 ? VS_TEXGEN_HIGH_HALF : 0);
    // The colour follows the last coordinate entry: index 4 of five entries for four own sets,
    // index 1 of two for the other kinds. This is why the array has one place more than the
    // texture limit.
    texGen[texGenCount++] = TEXGEN_MODEL_COLOR | VS_TEXGEN_EXTRA;
    // The 7 and 5 are the lengths of the two state lists above and must change with them.
    TmatDx9Effect effect = {DX9_EFFECT_DEFAULT, over ? 7u : 5u, over ? overStates : blendStates, textures, samplerIndex, 0, 1, texGenCount, texGen,
                            0, 0};
    TmatDx9Effect* effects[1] = {&effect};
    TmatDx9Pass pass = {1, effects};
    TmatDx9Technique technique = {"l", 1, &pass, 0x200, 0x200};
    const TmatDx9Material material = {textures, samplers, 1, &pixel, 1, &technique, 0};
    // The description is a chain of pointers into this function's locals, so the image has to be
    // written before returning.
    return GrMaterialWriteImage(header, material, image);
}

// NaN fails both comparisons and passes through unchanged.
float ClampUnit(float v) { return v < 0 ? 0.0f : v > 1 ? 1.0f : v; }

// Null names are skipped without marking their place, so lists that differ only in where the gap
// lies share a hash and are told apart by Equal. StrHashI has to give names that StrCmpI calls
// equal the same value, or lookups would miss.
uint32_t HashNames(const char16_t* const* names, uint32_t shader) {
    uint32_t h = HASH_SEED;
    for (uint32_t i = 0; i < MATERIAL_TEXTURE_COUNT_MAX; ++i)
        if (names[i]) {
            const uint32_t n = StrHashI(names[i]);
            for (int b = 0; b < 4; ++b)
                h = HashStep(h, static_cast<uint8_t>(n >> (8 * b)));
        }
    // The shader is part of the key because the same textures under another shader make another
    // material.
    for (int b = 0; b < 4; ++b)
        h = HashStep(h, static_cast<uint8_t>(shader >> (8 * b)));
    return h;
}

// Holds bare pointers. A key used for a lookup may point at the caller's names, but a stored one
// must point at text that lives as long as its entry. Places past the last name must be null,
// since Hash and Equal read all of them.
struct FileMaterialKey {
    const char16_t* names[MATERIAL_TEXTURE_COUNT_MAX];
    uint32_t shader;
};
struct FileMaterialTraits {
    static uint32_t Hash(const FileMaterialKey& key) { return HashNames(key.names, key.shader); }
    static bool Equal(const FileMaterialKey& a, const FileMaterialKey& b) {
        if (a.shader != b.shader)
            return false;
        for (uint32_t i = 0; i < MATERIAL_TEXTURE_COUNT_MAX; ++i) {
            // True when exactly one of the two names is missing; past this test both are present
            // or both are null.
            if (!a.names[i] != !b.names[i])
                return false;
            if (a.names[i] && StrCmpI(a.names[i], b.names[i]) != 0)
                return false;
        }
        return true;
    }
};
// Owns the text its dictionary key points at, so the names must not be touched while the entry is
// stored. A null material is a remembered failure.
struct FileMaterial {
    TArray<char16_t> names[MATERIAL_TEXTURE_COUNT_MAX];
    GrMaterial* material = nullptr;
};

// Compares the text, not the pointers, so a caller's own string finds the entry stored under the
// cache's copy.
struct TextTraits {
    static uint32_t Hash(const char16_t* key) { return StrHashI(key); }
    static bool Equal(const char16_t* a, const char16_t* b) { return StrCmpI(a, b) == 0; }
};
// The dictionary key is this name's storage; the entry and its key live and die together.
struct FileTexture {
    TArray<char16_t> name;
    GrTexture* texture = nullptr;
};

// The key of a solid material: the colour in the low half, the shader above.
using SolidKey = uint64_t;

// Each non-null material and texture stored here carries one reference that belongs to the cache
// and is given back in Shutdown. Callers of the Get methods receive a further reference of their
// own, which they must release.
struct Caches {
    // One material file per shader kind and texture count, written once.
    TArray<uint8_t> images[SHADER_KINDS][MATERIAL_TEXTURE_COUNT_MAX];
    TDictionary<FileMaterialKey, FileMaterial*, FileMaterialTraits> fileMaterials;
    // The key is laid out as SolidKey. A null value records a material that could not be made.
    TDictionary<uint64_t, GrMaterial*> solidMaterials;
    TDictionary<const char16_t*, FileTexture*, TextTraits> fileTextures;
    // Keyed by colour alone, so solid materials of different shaders share one texture.
    TDictionary<uint32_t, GrTexture*> solidTextures;
};

// Doubles as the initialised flag: null before Initialize and again after Shutdown.
Caches* s_caches = nullptr;
CMaterialCache s_materialCache;

void CopyName(TArray<char16_t>* to, const char16_t* name) {
    to->Clear();
    for (const char16_t* c = name; *c; ++c)
        to->Add(*c);
    // The terminator is stored with the text, so Data() can be used as an ordinary string and as a
    // dictionary key.
    to->Add(0);
}

// Expects the caches to exist; GetSolidMaterial checks that first. The texture comes back with a
// reference for the caller.
GrTexture* SolidTexture(uint32_t color) {
    if (GrTexture** held = s_caches->solidTextures.Get(color)) {
        (*held)->AddRef();
        return *held;
    }
    GrTexture* texture = GrBuildColorTexture(color, 0, MemCategoryGetUI(), 0);
    // A failure is not stored, so this dictionary holds no null and Shutdown can release its
    // values untested.
    if (!texture)
        return nullptr;
    s_caches->solidTextures.Add(color, texture);
    // The reference from creation stays with the cache; this one is the caller's.
    texture->AddRef();
    return texture;
}

// Writes the image on first use and answers from the cache afterwards. Shaders of the same kind
// and texture count share one slot: shader 21 samples two textures, so it uses the LEVEL row at
// index 1.
const TArray<uint8_t>* ShaderImage(uint32_t shader) {
    if (!s_caches || shader >= MATERIAL_SHADERS)
        return nullptr;
    const uint32_t textures = SHADER_TEXTURES[shader];
    // The table's counts run from 1 to 4, so the index never falls below 0. A 0 in the table would
    // wrap around here.
    TArray<uint8_t>& image = s_caches->images[static_cast<uint32_t>(MaterialShaderKind(shader))][textures - 1];
    if (!image.Count() && !WriteShaderImage(MaterialShaderKind(shader), textures, &image))
        return nullptr;
    return &image;
}

// The shader's material over `count` textures (all present); null when
// the device refuses it.
GrMaterial* MaterialOf(uint32_t shader, GrTexture* const* textures, uint32_t count) {
    // One missing texture is enough to give up, so a material is never created over a partly
    // filled list.
    for (uint32_t i = 0; i < count; ++i)
        if (!textures[i])
            return nullptr;
    const TArray<uint8_t>* image = ShaderImage(shader);
    if (!image)
        return nullptr;
    return GrMaterialCreate(image->Count(), image->Data(), count, textures, CTL_SOLID_MATERIAL_FLAGS, 0);
}

}  // namespace

// An unknown shader answers 0, which MaterialShaderKind then turns into PLAIN.
uint32_t MaterialShaderTextureCount(uint32_t shader) { return shader < MATERIAL_SHADERS ? SHADER_TEXTURES[shader] : 0; }

// The texture count is looked at before the shader number, so a special number works only under
// its own count. Giving shader 24 three textures in SHADER_TEXTURES would turn it from FADE into
// OVERLAY_WIPE without a change here.
CtlMaterialShaderKind MaterialShaderKind(uint32_t shader) {
    switch (MaterialShaderTextureCount(shader)) {
        case 1: return shader == 3 ? ShaderKind::TINT : shader == 16 ? ShaderKind::FILL : ShaderKind::PLAIN;
        case 2:
            return shader == 10   ? ShaderKind::MASK_WIPE
                   : shader == 37 ? ShaderKind::MASK_GREY
                   : shader == 21 ? ShaderKind::LEVEL
                   : shader == 24 ? ShaderKind::FADE
                                  : ShaderKind::MASK;
        case 3: return shader == 40 ? ShaderKind::REVEAL : ShaderKind::OVERLAY_WIPE;
        case 4: return ShaderKind::MASKS_WIPE;
        default: return ShaderKind::PLAIN;
    }
}

CMaterialCache* MaterialCacheGet() { return &s_materialCache; }

bool CMaterialCache::IsInitialized() const { return s_caches != nullptr; }

void CMaterialCache::Initialize() {
    ASSERTMSG(!s_caches, "!m_isInitialized");
    // A second call keeps the existing caches; replacing them would lose the references they hold.
    if (!s_caches)
        s_caches = MemNew<Caches>(MemCategoryGetUI());
}

// Gives back only the cache's own references. Materials and textures still held by callers keep
// theirs, and Initialize may be called again afterwards.
void CMaterialCache::Shutdown() {
    ASSERTMSG(s_caches, "m_isInitialized");
    if (!s_caches)
        return;
    for (auto& entry : s_caches->fileMaterials) {
        // Null for a material that could not be made; the entry itself still has to be deleted.
        if (entry.value->material)
            entry.value->material->Release();
        // This also frees the names the dictionary's keys point at, so no lookup may follow until
        // the caches are gone.
        MemDelete(entry.value);
    }
    for (auto& entry : s_caches->solidMaterials)
        if (entry.value)
            entry.value->Release();
    for (auto& entry : s_caches->fileTextures) {
        if (entry.value->texture)
            entry.value->texture->Release();
        MemDelete(entry.value);
    }
    for (auto& entry : s_caches->solidTextures)
        entry.value->Release();
    MemDelete(s_caches);
    // Must be reset, because all other methods take a non-null pointer for a live cache.
    s_caches = nullptr;
}

// Counts entries, so a remembered failure counts like a material that exists.
uint32_t CMaterialCache::MaterialCount() const {
    return s_caches ? s_caches->fileMaterials.Count() + s_caches->solidMaterials.Count() : 0;
}

uint32_t CMaterialCache::TextureCount() const {
    return s_caches ? s_caches->fileTextures.Count() + s_caches->solidTextures.Count() : 0;
}

// Looks at textures by file name only; solid colours are not counted.
uint32_t CMaterialCache::FailedFileCount() const {
    uint32_t failed = 0;
    if (s_caches)
        for (auto& entry : s_caches->fileTextures)
            failed += entry.value->texture && GrTex2dHasFailed(entry.value->texture) ? 1 : 0;
    return failed;
}

// Writes a list such as "file 12, file 34" and names at most `most` entries. With room for at
// least one character the output is terminated even when nothing failed.
void CMaterialCache::FailedFileNames(char* out, unsigned chars, unsigned most) const {
    if (!chars)
        return;
    out[0] = 0;
    unsigned used = 0, named = 0;
    if (s_caches)
        for (auto& entry : s_caches->fileTextures) {
            // Once the limit is reached the remaining entries are merely passed over; a limit of 0
            // therefore leaves the text empty.
            if (named == most || !entry.value->texture || !GrTex2dHasFailed(entry.value->texture))
                continue;
            const uint32_t id = FileConvertPathToId(entry.value->name.Data(), nullptr);
            char item[128];
            // An id of 0 means the path has none, and the name itself is shown instead, cut to fit
            // its buffer.
            if (id) {
                StrPrintf(item, sizeof item, "%sfile %u", named ? ", " : "", id);
            } else {
                char name[96];
                StrConvertWideToAscii(name, entry.value->name.Data(), sizeof name);
                StrPrintf(item, sizeof item, "%s%s", named ? ", " : "", name);
            }
            used += StrPrintf(out + used, chars - used, "%s", item);
            ++named;
            // Stops when only the terminator still fits, before the remaining space computed from
            // `used` could reach 0 or wrap around.
            if (used + 1 >= chars)
                break;
        }
}

// Asks each file texture anew, so the number can change between calls without any call to the
// cache. Entries without a texture are left out.
uint32_t CMaterialCache::PendingFileCount() const {
    uint32_t pending = 0;
    if (s_caches)
        for (auto& entry : s_caches->fileTextures)
            pending += entry.value->texture && !GrTextureIsReady(entry.value->texture) ? 1 : 0;
    return pending;
}

// Finds the material by comparing pointers through both dictionaries, so the cost grows with their
// size. False with an empty text means the cache does not hold it.
bool CMaterialCache::DescribeMaterial(const GrMaterial* material, char* out, unsigned chars) const {
    if (!out || !chars)
        return false;
    out[0] = 0;
    // The null test also keeps a remembered failure, stored as null, from matching.
    if (!s_caches || !material)
        return false;
    for (auto& entry : s_caches->solidMaterials)
        if (entry.value == material) {
            // The key's halves give shader and colour back: shader 16 with 0xFF00FF00 reads "s16
            // #FF00FF00".
            StrPrintf(out, chars, "s%u #%08X", static_cast<uint32_t>(entry.key >> 32),
                      static_cast<uint32_t>(entry.key));
            return true;
        }
    for (auto& entry : s_caches->fileMaterials) {
        if (entry.value->material != material)
            continue;
        unsigned length = static_cast<unsigned>(StrPrintf(out, chars, "s%u", entry.key.shader));
        // Names fill the key from the front, so the first null ends the list. The length test
        // stops the loop once the buffer is full.
        for (uint32_t i = 0; i < MATERIAL_TEXTURE_COUNT_MAX && entry.key.names[i] && length + 1 < chars; ++i) {
            const uint32_t id = FileConvertPathToId(entry.key.names[i], nullptr);
            char name[96];
            if (id) {
                StrPrintf(name, sizeof name, "%u", id);
            } else {
                StrConvertWideToAscii(name, entry.key.names[i], sizeof name);
            }
            // A space comes before the first name and a plus before the others: shader 10 over
            // files 12 and 34 reads "s10 12+34".
            length += static_cast<unsigned>(StrPrintf(out + length, chars - length, "%c%s", i ? '+' : ' ', name));
        }
        return true;
    }
    return false;
}

// Answers with a reference for the caller, or null. The first request for a name decides its
// texture, and later ones get the same result.
GrTexture* CMaterialCache::GetFileTexture(const char16_t* name) {
    ASSERTMSG(s_caches, "m_isInitialized");
    ASSERTMSG(name, "filename");
    if (!s_caches || !name)
        return nullptr;
    // Redirecting before the lookup lets different names that lead to the same path share one
    // entry.
    name = FileNameTableRedirectPath(name);
    if (FileTexture** held = s_caches->fileTextures.Get(name)) {
        // A stored null is returned as it is, without another attempt.
        if ((*held)->texture)
            (*held)->texture->AddRef();
        return (*held)->texture;
    }
    auto* entry = MemNew<FileTexture>(MemCategoryGetUI());
    CopyName(&entry->name, name);
    if (!GrTexFileManagerExists()) {
        // A device that reads no files (tools and tests that draw without
        // the client's archive) draws the art white.
        entry->texture = GrBuildColorTexture(0xFFFFFFFF, 0, MemCategoryGetUI(), 0);
    } else if (FileConvertPathToId(name, nullptr) || FileExists(name)) {
        // The texture can be handed out before it is ready; PendingFileCount and FailedFileCount
        // ask about its state later.
        entry->texture = GrTex2dCreateFromFile(name, ART_TEXTURE_FLAGS, MemCategoryGetUI(), 1, 0);
    } else {
        entry->texture = GrBuildColorTexture(MISSING_ART_COLOR, 0, MemCategoryGetUI(), 0);
        // The substitute is stored under the name like any other texture, so the message appears
        // once per name and not at each request.
        LogPrintf(LOG_ERROR, u"Failed to find local UI artwork: %s", name);
    }
    // The key must be the entry's own copy, because `name` points at text this cache does not own.
    s_caches->fileTextures.Add(entry->name.Data(), entry);
    if (entry->texture)
        entry->texture->AddRef();
    return entry->texture;
}

// Looks up the redirected names with the shader and builds the material on a miss. The caller gets
// a reference of its own, or null on bad input or failure.
GrMaterial* CMaterialCache::GetFileMaterial(const char16_t* const* names, uint32_t count, uint32_t shader) {
    ASSERTMSG(s_caches, "m_isInitialized");
    ASSERTMSG(names, "filenames");
    ASSERTMSG(count, "filenameCount");
    ASSERTMSG(count <= MATERIAL_TEXTURE_COUNT_MAX, "filenameCount <= TEXTURE_COUNT_MAX");
    ASSERTMSG(shader < MATERIAL_SHADERS, "shader < MATERIAL_SHADERS");
    if (!s_caches || !names || !count || count > MATERIAL_TEXTURE_COUNT_MAX || shader >= MATERIAL_SHADERS)
        return nullptr;
    // The empty braces null the places past `count`, which Hash and Equal also read.
    FileMaterialKey key = {{}, shader};
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(names[i], "filenames[index]");
        if (!names[i])
            return nullptr;
        // Redirected as in GetFileTexture, so names leading to the same paths find the same
        // material.
        key.names[i] = FileNameTableRedirectPath(names[i]);
    }
    if (FileMaterial** held = s_caches->fileMaterials.Get(key)) {
        // A failed material was stored as null and is answered as null again, without a new
        // attempt.
        if ((*held)->material)
            (*held)->material->AddRef();
        return (*held)->material;
    }
    ASSERTMSG(count == SHADER_TEXTURES[shader], "textureCount == shaderTextureCount");
    auto* entry = MemNew<FileMaterial>(MemCategoryGetUI());
    // A second key for storing: `key` still points at text from outside, this one at the entry's
    // copies.
    FileMaterialKey owned = {{}, shader};
    GrTexture* textures[MATERIAL_TEXTURE_COUNT_MAX] = {};
    for (uint32_t i = 0; i < count; ++i) {
        CopyName(&entry->names[i], key.names[i]);
        // Taken after the copy is complete, since adding characters may move the array's storage.
        owned.names[i] = entry->names[i].Data();
        textures[i] = GetFileTexture(key.names[i]);
    }
    entry->material = MaterialOf(shader, textures, count);
    // Gives back the references GetFileTexture took for this call; the texture cache keeps its
    // own. Places past `count` are null and skipped.
    for (GrTexture* texture : textures)
        if (texture)
            texture->Release();
    // Stored even when the material is null, so a failing combination is not built again at every
    // request.
    s_caches->fileMaterials.Add(owned, entry);
    if (entry->material)
        entry->material->AddRef();
    return entry->material;
}

// Like GetFileMaterial, but over one texture of a single colour in place of art files.
GrMaterial* CMaterialCache::GetSolidMaterial(uint32_t color, uint32_t shader) {
    ASSERTMSG(s_caches, "m_isInitialized");
    ASSERTMSG(shader < MATERIAL_SHADERS, "");
    if (!s_caches || shader >= MATERIAL_SHADERS)
        return nullptr;
    // The shader is widened before the shift, or its bits would be lost: shader 16 with colour
    // 0xFF00FF00 gives 0x10FF00FF00.
    const SolidKey key = SolidKey{shader} << 32 | color;
    if (GrMaterial** held = s_caches->solidMaterials.Get(key)) {
        if (*held)
            (*held)->AddRef();
        return *held;
    }
    ASSERTMSG(SHADER_TEXTURES[shader] == 1, "shaderTextureCount == 1");
    GrTexture* texture = SolidTexture(color);
    GrMaterial* material = texture ? MaterialOf(shader, &texture, 1) : nullptr;
    // Only this call's reference; the cache keeps the texture for other shaders of the same
    // colour.
    if (texture)
        texture->Release();
    // A null result is stored too, and later calls return it from the lookup above.
    s_caches->solidMaterials.Add(key, material);
    if (material)
        material->AddRef();
    return material;
}

// The data stays the cache's property and is usable until Shutdown. All three output pointers must
// be valid, as they are written on failure too, with null and zeros.
bool CMaterialCache::GetShaderData(uint32_t shader, const void** data, uint32_t* bytes, uint32_t* textureCount) const {
    ASSERTMSG(shader < MATERIAL_SHADERS, "");
    const TArray<uint8_t>* image = ShaderImage(shader);
    *data = image ? image->Data() : nullptr;
    *bytes = image ? image->Count() : 0;
    *textureCount = image ? SHADER_TEXTURES[shader] : 0;
    return image != nullptr;
}

// The same values as MakeTintParams, so a change there changes both.
MaterialParams CMaterialCache::MakeStateParams(float highlight, float press, float disable, float base) {
    return MakeTintParams(highlight, press, disable, base);
}

// Each state is blended over the one before it, so at full strength disable overrides press and
// press overrides highlight. With base 1, x goes to 1.15 for full highlight, 0.85 for full press
// and 0.75 for full disable; base 0 starts it at 0.6.
MaterialParams CMaterialCache::MakeTintParams(float highlight, float press, float disable, float base) {
    const float b = base * 0.39999998f + 0.6f;
    float x = b + (1.15f - b) * highlight;
    x = x + (0.85f - x) * press;
    x = x + (0.75f - x) * disable;
    // The second value follows the same order: highlight raises it to 0.15, press takes it back to
    // 0 and disable brings it to 0.15 whatever came before. Half highlight alone gives 0.075.
    float y = 0.15f * highlight;
    y = y - y * press;
    y = y + (0.15f - y) * disable;
    return {x, y, 0.8f * disable, 0};
}

// Both ends become distances from the origin: a = 10, origin = 4 and b = 7 give 6 and 3. Nothing
// is clamped, so an end before the origin comes out negative.
MaterialParams CMaterialCache::MakeSpanParams(float a, float origin, float b, float value) {
    return {a - origin, b - origin, value, 0};
}

// Neither side of `total` may be 0, as both divide. A size of 50 by 20 in 200 by 80 gives 0.25 and
// 0.25.
MaterialParams CMaterialCache::MakeRatioParams(Coord2f size, Coord2f total) {
    return {size.x / total.x, size.y / total.y, 0, 0};
}

// Only u and v are held between 0 and 1; `value` passes through as given.
MaterialParams CMaterialCache::MakeFillParams(float u, float v, float value) {
    return {ClampUnit(u), ClampUnit(v), value, 0};
}
MaterialParams CMaterialCache::MakeValueParamsA(float value) { return {value, 0, 0, 0}; }
MaterialParams CMaterialCache::MakeValueParamsB(float value) { return {value, 0, 0, 0}; }

// Fills all four components: the clamped pair first, then the two unclamped distances from the
// origin.
MaterialParams CMaterialCache::MakeFillSpanParams(float u, float v, float a, float origin, float b) {
    return {ClampUnit(u), ClampUnit(v), a - origin, b - origin};
}

// Yields the same components as MakeTripleParams, reached through MakePairParamsB, so a change to
// that pair also shows here.
MaterialParams CMaterialCache::MakeFillClampParams(float u, float v, float t) {
    MaterialParams params = MakePairParamsB(u, v);
    params.z = ClampUnit(t);
    return params;
}

MaterialParams CMaterialCache::MakeValueParamsC(float value) { return {value, 0, 0, 0}; }
MaterialParams CMaterialCache::MakeValueParamsD(float value) { return {value, 0, 0, 0}; }

// The clamped value comes first and moves the two distances to the second and third components,
// unlike in MakeSpanParams.
MaterialParams CMaterialCache::MakeClampSpanParams(float u, float a, float origin, float b) {
    return {ClampUnit(u), a - origin, b - origin, 0};
}

MaterialParams CMaterialCache::MakeValueParamsE(float value) { return {value, 0, 0, 0}; }
MaterialParams CMaterialCache::MakeValueParamsF(float value) { return {value, 0, 0, 0}; }
MaterialParams CMaterialCache::MakePairParamsA(float u, float v) { return {ClampUnit(u), ClampUnit(v), 0, 0}; }
MaterialParams CMaterialCache::MakeTripleParams(float u, float v, float t) {
    return {ClampUnit(u), ClampUnit(v), ClampUnit(t), 0};
}
MaterialParams CMaterialCache::MakePairParamsB(float u, float v) { return {ClampUnit(u), ClampUnit(v), 0, 0}; }
MaterialParams CMaterialCache::MakeUnitParams(float t) { return {ClampUnit(t), 0, 0, 0}; }

uint32_t ConfidenceGetColor(uint32_t level) {
    static constexpr uint32_t COLORS[CONFIDENCE_LEVELS] = {
        0xFF909090, 0xFF909090, 0xFF909090, 0xFF50E050, 0xFF96E596, 0xFFCAEACA, 0xFFF0F0F0,
        0xFFECB8B8, 0xFFECA5A5, 0xFFEB8888, 0xFFE96868, 0xFFE94040, 0xFFD900D9,
    };
    // A level past the table gets the colour of level 0, which levels 1 and 2 share.
    return level < CONFIDENCE_LEVELS ? COLORS[level] : COLORS[0];
}
