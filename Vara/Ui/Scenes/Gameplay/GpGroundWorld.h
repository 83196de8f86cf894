#pragma once
// Ground targeting over the world's own layers: the pointer's pick, the
// rim and reach rays and the footprint through the map's collision scene,
// and the area decal, the preview and the rotate handle as models of the
// world's render scene. The game tells it each
// frame where the controlled character, the camera and the pointer ray are;
// what the world layers do not know (selection, highlights, the skill bar)
// keeps the neutral answers until the game overrides them.

#include <cstdint>

#include "Vara/Ui/Scenes/Gameplay/GpGroundModels.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"

class CCollideScene;

// The collision layers (bit per layer) the footprint must be clear of:
// models, obstacles and props; the terrain it stands on does not count.
constexpr uint32_t GP_GROUND_FOOTPRINT_MASK = 1u << 4 | 1u << 5 | 1u << 11 | 1u << 14;

class CGpGroundWorldEnv : public CGpNeutralGroundEnv {
public:
    // Without collision (null) nothing is ever hit.
    explicit CGpGroundWorldEnv(CCollideScene* scene) : m_scene(scene) {}
    CGpGroundWorldEnv(const CGpGroundWorldEnv&) = delete;
    CGpGroundWorldEnv& operator=(const CGpGroundWorldEnv&) = delete;

    // ---- what the game tells each frame (game units) ----
    // The collision scene changes with the map.
    void SetLayers(CCollideScene* scene) { m_scene = scene; }
    void SetCaster(const GpGroundCaster* caster);  // null: no controlled character
    void SetCamera(const Coord3f& eye, const Coord3f& lookAt);
    void SetPointerRay(const Coord3f& from, const Coord3f& to);
    // The render scene the decal, the preview and the rotate handle join.
    void SetModelScene(GrScene* scene) { m_models.SetScene(scene); }
    // The scene the decal joins instead (null: the others').
    void SetDecalScene(GrScene* scene) { m_models.SetDecalScene(scene); }
    // The pointer points at nothing in the world (no frame drawn yet).
    void ClearPointerRay() { m_hasRay = false; }
    // How far above its feet the caster looks from (game units): sight rays
    // start there, and a blocked one is tried again to the point raised as
    // far.
    void SetSightHeight(float height) { m_sightHeight = height > 0 ? height : 0; }

    // ---- the world's answers ----
    bool Caster(GpGroundCaster* caster) override;
    void Camera(Coord3f* eye, Coord3f* lookAt) override;
    bool PickGround(Coord3f* point, Coord3f* normal) override;
    bool SearchGround(const Coord3f& at, float distance, Coord3f* point) override;
    bool LineOfSight(const Coord3f& from, const Coord3f& to, bool withBlocking, Coord3f* blocking) override;
    bool CastRay(const Coord3f& from, const Coord3f& to, uint32_t mask, Coord3f* hit) override;
    bool CylinderCollides(float height, float radius, const Coord3f& at) override;

    void ModelsPreview(const char16_t* file) override { m_previewFile = file; }
    void ModelsDecalTextures(const char16_t* const textures[2]) override {
        m_decalTextures[0] = textures[0];
        m_decalTextures[1] = textures[1];
    }
    void ModelsBegin(bool preview, bool decal, bool rotate) override;
    void ModelsPlace(const GpGroundPose& pose) override { m_models.Place(pose); }
    void ModelsHide() override { m_models.Hide(); }
    void ModelsEnd() override { m_models.End(); }
    // The kept decal goes (the game leaves while the environment stays).
    void ReleaseModels() { m_models.ReleaseDecal(); }
    bool PreviewExtent(Coord3f* extent) override { return m_models.PreviewExtent(extent); }
    const CGpGroundModels& Models() const { return m_models; }
    void DecalFade(float value) override {
        m_fade = value;
        m_models.SetDecalFade(value);
    }
    float Fade() const { return m_fade; }

private:
    CCollideScene* m_scene;
    bool m_hasCaster = false;
    GpGroundCaster m_caster;
    Coord3f m_eye{0, 0, 0}, m_lookAt{0, 0, 0};
    Coord3f m_rayFrom{0, 0, 0}, m_rayTo{0, 0, 0};
    bool m_hasRay = false;
    float m_sightHeight = 0;
    float m_fade = 1;
    const char16_t* m_previewFile = nullptr;
    const char16_t* m_decalTextures[2] = {};
    CGpGroundModels m_models{nullptr};
};
