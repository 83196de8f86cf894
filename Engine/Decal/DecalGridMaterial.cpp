/*
 * Keeps one table from material key to a copied description, and holds a built material only while
 * somebody has a reference to it. DecalMaterialRegister has to come before DecalMaterialAddRef for
 * the same key; the first reference builds the textures and the material from the description, and
 * the last release drops the material but leaves the description, so the key can be used again.
 * The descriptions themselves live until the last user detaches from the table, and by then every
 * reference must have been given back.
 */
#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Decal/DecalGrid.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Services/Asset/Asset.h"

namespace {

constexpr unsigned MATERIAL_NAME_CHARS = 260;
constexpr uint32_t MATERIAL_FLAGS = 128;
constexpr uint32_t MATERIAL_FLAG_ANIMATED = 8;
constexpr uint32_t MISSING_TEXTURE_COLOR = 0xFFFF00FF;
// Marks a null name in nameStarts. Zero can't do this, as it is the real start of the first name.
constexpr uint32_t NO_NAME = 0xFFFFFFFF;

struct CDecalMaterialInfo {
    int32_t key = DECAL_MATERIAL_KEY_NONE;
    char16_t materialName[MATERIAL_NAME_CHARS] = {};
    // The texture names, each ending in 0, and where each starts (NO_NAME
    // for a null name).
    TArray<char16_t> names{64};
    // Offsets stay right even if names moves its characters while it grows; pointers would not.
    TArray<uint32_t> nameStarts{4};
    uint32_t materialFlags = MATERIAL_FLAGS;
    // Set when the count leaves 0 and cleared when it returns to 0.
    GrMaterial* materialHandle = nullptr;
    uint32_t materialRefCount = 0;
};

struct MaterialTable {
    TDictionary<int32_t, CDecalMaterialInfo*> entries;
    unsigned users = 0;
};
// The local static is constructed on the first call, so the table is ready however early that call
// comes.
MaterialTable& GetMaterialTable() {
    static MaterialTable table;
    return table;
}

CDecalMaterialInfo* Find(int32_t key) {
    CDecalMaterialInfo** info = GetMaterialTable().entries.Get(key);
    return info ? *info : nullptr;
}

// A null name and a load that returns null both end in the flat colour texture, so later textures
// keep their slots.
GrTexture* CreateTexture(const char16_t* name) {
    if (name) {
        if (GrTexture* texture = GrTex2dCreateFromFile(name, 0, MemCategoryGetDecalsTex(), 0, LOAD_PRIORITY_NORMAL))
            return texture;
    }
    return GrBuildColorTextureDefault(MISSING_TEXTURE_COLOR);
}

GrMaterial* CreateMaterial(const CDecalMaterialInfo& info) {
    const unsigned count = info.nameStarts.Count();
    TArray<GrTexture*> textures{4};
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t start = info.nameStarts[i];
        // Taking a pointer into names is fine here, because names no longer grows once the key is
        // registered.
        textures.Add(CreateTexture(start == NO_NAME ? nullptr : info.names.Data() + start));
    }
    GrMaterial* material;
    // Without a file name the material is a plain colour one that takes the flags only.
    if (info.materialName[0])
        material = GrMaterialCreateFromFile(info.materialName, count, textures.Data(), info.materialFlags, 0,
                                            LOAD_PRIORITY_NORMAL);
    else
        material = GrBuildColorMaterial(0, info.materialFlags, 0, MemCategoryGetUncategorizedTex(), 0);
    // Gives back the references from CreateTexture; the array is local, so nothing could release
    // them later.
    for (GrTexture* texture : textures)
        texture->Release();
    return material;
}

}  // namespace

void DecalMaterialRegister(const DecalArgs& args) {
    // The first registration of a key wins: the same key with other names or flags changes
    // nothing.
    if (args.materialKey == DECAL_MATERIAL_KEY_NONE || Find(args.materialKey))
        return;
    CDecalMaterialInfo* info = MemNew<CDecalMaterialInfo>(MemCategoryGetDecals());
    info->key = args.materialKey;
    if (args.materialName)
        StrCopy(info->materialName, args.materialName, MATERIAL_NAME_CHARS);
    // The names "ab", null, "c" give the characters a b 0 c 0 and the starts 0, NO_NAME, 3.
    for (uint32_t i = 0; i < args.textureCount; ++i) {
        // A null textureNames still yields textureCount slots, each without a name.
        const char16_t* name = args.textureNames ? args.textureNames[i] : nullptr;
        if (!name) {
            info->nameStarts.Add(NO_NAME);
            continue;
        }
        info->nameStarts.Add(info->names.Count());
        for (const char16_t* c = name; *c; ++c)
            info->names.Add(*c);
        info->names.Add(0);
    }
    if (args.animated)
        info->materialFlags |= MATERIAL_FLAG_ANIMATED;
    GetMaterialTable().entries.Add(args.materialKey, info);
}

bool DecalMaterialIsRegistered(int32_t key) { return Find(key) != nullptr; }

GrMaterial* DecalMaterialAddRef(int32_t key) {
    CDecalMaterialInfo* info = Find(key);
    ASSERTMSG(info, "matInfo");
    // Also reached again after the count has dropped to 0, which rebuilds the material from the
    // stored description.
    if (!info->materialHandle) {
        ASSERTMSG(info->materialRefCount == 0, "matInfo->materialRefCount == 0");
        info->materialHandle = CreateMaterial(*info);
    }
    ++info->materialRefCount;
    return info->materialHandle;
}

void DecalMaterialRelease(int32_t key) {
    CDecalMaterialInfo* info = Find(key);
    ASSERTMSG(info, "matInfo");
    ASSERTMSG(info->materialRefCount > 0, "matInfo->materialRefCount > 0");
    if (--info->materialRefCount == 0) {
        info->materialHandle->Release();
        info->materialHandle = nullptr;
    }
}

GrMaterial* DecalMaterialGetHandle(int32_t key) {
    CDecalMaterialInfo* info = Find(key);
    return info ? info->materialHandle : nullptr;
}

uint32_t DecalMaterialGetRefCount(int32_t key) {
    CDecalMaterialInfo* info = Find(key);
    return info ? info->materialRefCount : 0;
}

bool DecalMaterialNamesFile(int32_t key) {
    CDecalMaterialInfo* info = Find(key);
    return info && info->materialName[0];
}

// The pointer leads into the table's entry and is good only until the last
// DecalMaterialTableDetach.
const char16_t* DecalMaterialTextureName(int32_t key, unsigned index) {
    CDecalMaterialInfo* info = Find(key);
    if (!info || index >= info->nameStarts.Count() || info->nameStarts[index] == NO_NAME)
        return nullptr;
    return info->names.Data() + info->nameStarts[index];
}

unsigned DecalMaterialCount() { return GetMaterialTable().entries.Count(); }

void DecalMaterialTableAttach() { ++GetMaterialTable().users; }

void DecalMaterialTableDetach() {
    MaterialTable& table = GetMaterialTable();
    ASSERT(table.users > 0);
    if (--table.users > 0)
        return;
    // The table holds plain pointers, so each description is deleted by hand before Free drops the
    // entries.
    for (auto& entry : table.entries) {
        ASSERTMSG(entry.value->materialRefCount == 0, "materialRefCount == 0");
        MemDelete(entry.value);
    }
    table.entries.Free();
}
