// The play's decal environment over the map's collision scene and the draw
// of its decals after the map's scene.

#include "Vara/Main/MainDecals.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Decal/DecalGrid.h"
#include "Engine/Decal/DecalManager.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoTypes.h"
#include "Services/Asset/Asset.h"

namespace {

// The built-in material's image variant.
constexpr uint32_t DECAL_COLOUR_VARIANT = 1;

}  // namespace

CMainDecalEnv::~CMainDecalEnv() { ClearColours(); }

void CMainDecalEnv::ClearColours() {
    for (KeyColour& entry : m_colours)
        if (entry.material) {
            entry.material->Release();
            entry.material = nullptr;
        }
    for (KeyTexture& entry : m_textured)
        if (entry.material)
            entry.material->Release();
    m_textured.Clear();
}

void CMainDecalEnv::SetKeyColour(int32_t key, uint32_t argb) {
    for (KeyColour& entry : m_colours)
        if (entry.key == key) {
            if (entry.material)
                entry.material->Release();
            entry.material = nullptr;
            entry.argb = argb;
            return;
        }
    m_colours.Add(KeyColour{key, argb, nullptr});
}

GrMaterial* CMainDecalEnv::MaterialOf(int32_t key) {
    for (KeyColour& entry : m_colours) {
        if (entry.key != key)
            continue;
        // Made at the first draw, once the graphics layer runs. Decal
        // vertices carry no colour: the image variant draws the texture
        // times the model's colour, blended by its alpha.
        if (!entry.material) {
            GrTexture* texture = GrBuildColorTexture(entry.argb, 0, MemCategoryGetDecalsTex(), 0);
            entry.material = texture ? GrMaterialCreateFromTexture(texture, DECAL_COLOUR_VARIANT, 0, 0) : nullptr;
            if (texture)
                texture->Release();
        }
        return entry.material;
    }
    return TexturedMaterialOf(key);
}

GrMaterial* CMainDecalEnv::TexturedMaterialOf(int32_t key) {
    // Decals that name a material file, or no texture, keep the decal
    // system's material.
    const char16_t* name = DecalMaterialNamesFile(key) ? nullptr : DecalMaterialTextureName(key, 0);
    if (!name)
        return nullptr;
    KeyTexture* entry = nullptr;
    for (KeyTexture& known : m_textured)
        if (known.key == key)
            entry = &known;
    // The table of decal materials empties with the last grid; a key
    // registered again may name another texture.
    if (entry && StrCmp(entry->name.Data(), name) == 0)
        return entry->material;
    if (!entry) {
        entry = &m_textured.New();
        entry->key = key;
    } else if (entry->material) {
        entry->material->Release();
    }
    entry->name.Clear();
    for (const char16_t* c = name; *c; ++c)
        entry->name.Add(*c);
    entry->name.Add(0);
    // The decal's first texture, times the model's colour, blended by its
    // alpha: a scorch mark's soft edges fade into the ground under it.
    GrTexture* texture = GrTex2dCreateFromFile(name, 0, MemCategoryGetDecalsTex(), 0, LOAD_PRIORITY_NORMAL);
    entry->material = texture ? GrMaterialCreateFromTexture(texture, DECAL_COLOUR_VARIANT, 0, 0) : nullptr;
    if (texture)
        texture->Release();
    return entry->material;
}

uint32_t CMainDecalEnv::CollectTriangles(const Coord3f& position, float radius, const Matrix43&,
                                         const TArray<uint64_t>&, uint32_t flags, TArray<Coord3f>* triangles) {
    if (!m_scene || (flags & DECAL_FLAG_NO_TERRAIN) || !(radius > 0))
        return 0;
    return CollideCollectTriangles(m_scene, position, Coord3f{radius, radius, radius},
                                   CollideLayerBit(COLLIDE_LAYER_TERRAIN), triangles);
}

void CMainDecalEnv::VisibleModels(CDecalManager* manager, TArray<GrModel*>* models) {
    auto take = [&](GrModel* model, int32_t key) {
        if (GrMaterial* material = MaterialOf(key)) {
            GrMaterial* current = GrModelGetSubmodelMaterial(model, 0);
            if (current != material)
                GrModelSetSubmodelMaterialAt(model, 0, material, true);
            if (current)
                current->Release();
        }
        models->Add(model);
    };
    for (CDecalCell* cell : manager->Grid()->VisibleCells()) {
        for (const CDecalDynamicGroup& group : cell->dynamicGroups)
            if (group.model && group.totalIndices)
                take(group.model, group.materialKey);
        for (const CDecalStaticGroup& group : cell->staticGroups)
            if (group.model)
                take(group.model, group.materialKey);
    }
}

Matrix43 MainDecalsPlacement() {
    Matrix43 placement;
    placement.SetIdentity();
    placement.m[2][3] = -MAIN_DECAL_LIFT;
    return placement;
}

uint32_t MainDecalsDraw(CMainDecalEnv* env, CDecalManager* manager, GrCamera* camera) {
    if (!env || !manager || !camera)
        return 0;
    TArray<GrModel*> models;
    env->VisibleModels(manager, &models);
    if (!models.Count())
        return 0;
    const Matrix43 placement = MainDecalsPlacement();

    for (GrModel* model : models)
        GrModelSetTransforms(model, 1, &placement);
    GrDeviceRenderCameraModels(camera, models.Count(), models.Data(), 0);
    return models.Count();
}
