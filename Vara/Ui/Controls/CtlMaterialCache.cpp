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
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Services/File3/FileId.h"
#include "Services/FileNameTable/FileNameTable.h"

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
constexpr uint32_t MISSING_ART_COLOR = 0xFFFF00FF;
// The image variant: texture times the model's colour, blended by alpha.
constexpr uint32_t IMAGE_VARIANT = 1;

uint32_t HashNames(const char16_t* const* names, uint32_t shader) {
    uint32_t h = HASH_SEED;
    for (uint32_t i = 0; i < MATERIAL_TEXTURE_COUNT_MAX; ++i)
        if (names[i]) {
            const uint32_t n = StrHashI(names[i]);
            for (int b = 0; b < 4; ++b)
                h = HashStep(h, static_cast<uint8_t>(n >> (8 * b)));
        }
    for (int b = 0; b < 4; ++b)
        h = HashStep(h, static_cast<uint8_t>(shader >> (8 * b)));
    return h;
}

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
            if (!a.names[i] != !b.names[i])
                return false;
            if (a.names[i] && StrCmpI(a.names[i], b.names[i]) != 0)
                return false;
        }
        return true;
    }
};
struct FileMaterial {
    TArray<char16_t> names[MATERIAL_TEXTURE_COUNT_MAX];
    GrMaterial* material = nullptr;
};

struct TextTraits {
    static uint32_t Hash(const char16_t* key) { return StrHashI(key); }
    static bool Equal(const char16_t* a, const char16_t* b) { return StrCmpI(a, b) == 0; }
};
struct FileTexture {
    TArray<char16_t> name;
    GrTexture* texture = nullptr;
};

// The key of a solid material: the colour in the low half, the shader above.
using SolidKey = uint64_t;

struct Caches {
    TDictionary<FileMaterialKey, FileMaterial*, FileMaterialTraits> fileMaterials;
    TDictionary<uint64_t, GrMaterial*> solidMaterials;
    TDictionary<const char16_t*, FileTexture*, TextTraits> fileTextures;
    TDictionary<uint32_t, GrTexture*> solidTextures;
};

Caches* s_caches = nullptr;
CMaterialCache s_materialCache;

void CopyName(TArray<char16_t>* to, const char16_t* name) {
    to->Clear();
    for (const char16_t* c = name; *c; ++c)
        to->Add(*c);
    to->Add(0);
}

GrTexture* SolidTexture(uint32_t color) {
    if (GrTexture** held = s_caches->solidTextures.Get(color)) {
        (*held)->AddRef();
        return *held;
    }
    GrTexture* texture = GrBuildColorTexture(color, 0, MemCategoryGetUI(), 0);
    if (!texture)
        return nullptr;
    s_caches->solidTextures.Add(color, texture);
    texture->AddRef();
    return texture;
}

GrMaterial* MaterialOf(GrTexture* texture) {
    return texture ? GrMaterialCreateFromTexture(texture, IMAGE_VARIANT, CTL_SOLID_MATERIAL_FLAGS, 0) : nullptr;
}

}  // namespace

uint32_t MaterialShaderTextureCount(uint32_t shader) { return shader < MATERIAL_SHADERS ? SHADER_TEXTURES[shader] : 0; }

CMaterialCache* MaterialCacheGet() { return &s_materialCache; }

bool CMaterialCache::IsInitialized() const { return s_caches != nullptr; }

void CMaterialCache::Initialize() {
    ASSERTMSG(!s_caches, "!m_isInitialized");
    if (!s_caches)
        s_caches = MemNew<Caches>(MemCategoryGetUI());
}

void CMaterialCache::Shutdown() {
    ASSERTMSG(s_caches, "m_isInitialized");
    if (!s_caches)
        return;
    for (auto& entry : s_caches->fileMaterials) {
        if (entry.value->material)
            entry.value->material->Release();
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
    s_caches = nullptr;
}

uint32_t CMaterialCache::MaterialCount() const {
    return s_caches ? s_caches->fileMaterials.Count() + s_caches->solidMaterials.Count() : 0;
}

uint32_t CMaterialCache::TextureCount() const {
    return s_caches ? s_caches->fileTextures.Count() + s_caches->solidTextures.Count() : 0;
}

uint32_t CMaterialCache::FailedFileCount() const {
    uint32_t failed = 0;
    if (s_caches)
        for (auto& entry : s_caches->fileTextures)
            failed += entry.value->texture && GrTex2dHasFailed(entry.value->texture) ? 1 : 0;
    return failed;
}

uint32_t CMaterialCache::PendingFileCount() const {
    uint32_t pending = 0;
    if (s_caches)
        for (auto& entry : s_caches->fileTextures)
            pending += entry.value->texture && !GrTextureIsReady(entry.value->texture) ? 1 : 0;
    return pending;
}

GrTexture* CMaterialCache::GetFileTexture(const char16_t* name) {
    ASSERTMSG(s_caches, "m_isInitialized");
    ASSERTMSG(name, "filename");
    if (!s_caches || !name)
        return nullptr;
    name = FileNameTableRedirectPath(name);
    if (FileTexture** held = s_caches->fileTextures.Get(name)) {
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
        entry->texture = GrTex2dCreateFromFile(name, ART_TEXTURE_FLAGS, MemCategoryGetUI(), 1, 0);
    } else {
        entry->texture = GrBuildColorTexture(MISSING_ART_COLOR, 0, MemCategoryGetUI(), 0);
        LogPrintf(LOG_ERROR, u"Failed to find local UI artwork: %s", name);
    }
    s_caches->fileTextures.Add(entry->name.Data(), entry);
    if (entry->texture)
        entry->texture->AddRef();
    return entry->texture;
}

GrMaterial* CMaterialCache::GetFileMaterial(const char16_t* const* names, uint32_t count, uint32_t shader) {
    ASSERTMSG(s_caches, "m_isInitialized");
    ASSERTMSG(names, "filenames");
    ASSERTMSG(count, "filenameCount");
    ASSERTMSG(count <= MATERIAL_TEXTURE_COUNT_MAX, "filenameCount <= TEXTURE_COUNT_MAX");
    ASSERTMSG(shader < MATERIAL_SHADERS, "shader < MATERIAL_SHADERS");
    if (!s_caches || !names || !count || count > MATERIAL_TEXTURE_COUNT_MAX || shader >= MATERIAL_SHADERS)
        return nullptr;
    FileMaterialKey key = {{}, shader};
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(names[i], "filenames[index]");
        if (!names[i])
            return nullptr;
        key.names[i] = FileNameTableRedirectPath(names[i]);
    }
    if (FileMaterial** held = s_caches->fileMaterials.Get(key)) {
        if ((*held)->material)
            (*held)->material->AddRef();
        return (*held)->material;
    }
    ASSERTMSG(count == SHADER_TEXTURES[shader], "textureCount == shaderTextureCount");
    auto* entry = MemNew<FileMaterial>(MemCategoryGetUI());
    FileMaterialKey owned = {{}, shader};
    GrTexture* textures[MATERIAL_TEXTURE_COUNT_MAX] = {};
    for (uint32_t i = 0; i < count; ++i) {
        CopyName(&entry->names[i], key.names[i]);
        owned.names[i] = entry->names[i].Data();
        textures[i] = GetFileTexture(key.names[i]);
    }
    entry->material = MaterialOf(textures[0]);
    for (GrTexture* texture : textures)
        if (texture)
            texture->Release();
    s_caches->fileMaterials.Add(owned, entry);
    if (entry->material)
        entry->material->AddRef();
    return entry->material;
}

GrMaterial* CMaterialCache::GetSolidMaterial(uint32_t color, uint32_t shader) {
    ASSERTMSG(s_caches, "m_isInitialized");
    ASSERTMSG(shader < MATERIAL_SHADERS, "");
    if (!s_caches || shader >= MATERIAL_SHADERS)
        return nullptr;
    const SolidKey key = SolidKey{shader} << 32 | color;
    if (GrMaterial** held = s_caches->solidMaterials.Get(key)) {
        if (*held)
            (*held)->AddRef();
        return *held;
    }
    ASSERTMSG(SHADER_TEXTURES[shader] == 1, "shaderTextureCount == 1");
    GrTexture* texture = SolidTexture(color);
    GrMaterial* material = MaterialOf(texture);
    if (texture)
        texture->Release();
    s_caches->solidMaterials.Add(key, material);
    if (material)
        material->AddRef();
    return material;
}
