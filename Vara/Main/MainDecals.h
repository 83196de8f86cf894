#pragma once
// The play's decals in the drawn world: a decal environment whose triangles
// are the terrain of the map's collision scene, and their draw after the
// map's scene through the same camera. The decals live in the frame the
// world's scene draws in, the map's own (the collision scene's and the
// camera's, game units; up is -z), so that their geometry and its bounds
// are where the scene draws the ground they lie on.
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Decal/Decal.h"

class CCollideScene;
class CDecalManager;
struct GrCamera;
class GrMaterial;
struct GrModel;

// How far above its ground a decal is drawn (game units), so that the
// terrain drawn from the map's own heights does not hide it.
constexpr float MAIN_DECAL_LIFT = 1.0f;

class CMainDecalEnv final : public IDecalEnvironment {
public:
    CMainDecalEnv() = default;
    ~CMainDecalEnv() override;
    CMainDecalEnv(const CMainDecalEnv&) = delete;
    CMainDecalEnv& operator=(const CMainDecalEnv&) = delete;

    // Null: decals find nothing to lie on.
    void SetScene(CCollideScene* scene) { m_scene = scene; }
    // Decals of a material key are drawn in this colour (0xAARRGGBB). Keys
    // without one that name no material file but textures are drawn with
    // their first texture blended by its alpha; the others keep the decal
    // system's own material.
    void SetKeyColour(int32_t key, uint32_t argb);
    // Lets go of the colours' and the textures' materials (before the
    // graphics layer stops); the next draw makes them again.
    void ClearColours();

    // The terrain's triangles within the decal's bound, their fronts up
    // (objects listed by a decal are not in the collision scene's queries:
    // a decal that lists only objects and no terrain finds nothing). A
    // decal shows on them when its third axis (axis1 x axis2) points up, -z.
    uint32_t CollectTriangles(const Coord3f& position, float radius, const Matrix43& worldToBox,
                              const TArray<uint64_t>& targetFilter, uint32_t flags,
                              TArray<Coord3f>* triangles) override;
    // The models stay out of the render scene: the world's draw hook draws
    // them through the map's frame (MainDecalsDraw).
    GrScene* GetScene(uint32_t) override { return nullptr; }
    bool AcceptsRefresh(const TArray<uint64_t>&) override { return false; }

    // The models of the visible cells that hold geometry, in their colours.
    void VisibleModels(CDecalManager* manager, TArray<GrModel*>* models);

private:
    struct KeyColour {
        int32_t key;
        uint32_t argb;
        GrMaterial* material;
    };
    struct KeyTexture {
        int32_t key = 0;
        TArray<char16_t> name;  // the texture the material was made from
        GrMaterial* material = nullptr;
    };
    GrMaterial* MaterialOf(int32_t key);
    GrMaterial* TexturedMaterialOf(int32_t key);

    CCollideScene* m_scene = nullptr;
    TArray<KeyColour> m_colours;
    TArray<KeyTexture> m_textured;
};

// The placement decal models are drawn with: lifted off their ground.
Matrix43 MainDecalsPlacement();
// Draws the visible decals of the manager through the camera whose view and
// projection the map's frame has just set; the number of models drawn.
uint32_t MainDecalsDraw(CMainDecalEnv* env, CDecalManager* manager, GrCamera* camera);
