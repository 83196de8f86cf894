#pragma once
// Ground targeting over the world's own layers: the pointer's pick, the
// rim and reach rays and the footprint through the map's collision scene,
// and the area decal through the decal manager. The game tells it each
// frame where the controlled character, the camera and the pointer ray are;
// what the world layers do not know (selection, highlights, the skill bar)
// keeps the neutral answers until the game overrides them.

#include <cstdint>

#include "Engine/Decal/Decal.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundModels.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"

class CCollideScene;
class CDecalManager;

// The collision layers (bit per layer) the footprint must be clear of:
// models, obstacles and props; the terrain it stands on does not count.
constexpr uint32_t GP_GROUND_FOOTPRINT_MASK = 1u << 4 | 1u << 5 | 1u << 11 | 1u << 14;
// The area decal's material keys, valid and refused.
constexpr int32_t GP_GROUND_DECAL_KEY_VALID = 0x47540001;
constexpr int32_t GP_GROUND_DECAL_KEY_INVALID = 0x47540002;

class CGpGroundWorldEnv : public CGpNeutralGroundEnv {
public:
    // Either layer may be null: no collision answers nothing was hit, no
    // decal manager shows no decal.
    CGpGroundWorldEnv(CCollideScene* scene, CDecalManager* decals) : m_scene(scene), m_decals(decals) {}
    ~CGpGroundWorldEnv() override { RemoveDecal(); }
    CGpGroundWorldEnv(const CGpGroundWorldEnv&) = delete;
    CGpGroundWorldEnv& operator=(const CGpGroundWorldEnv&) = delete;

    // ---- what the game tells each frame (game units) ----
    // The layers change with the map: a decal of the last manager goes
    // with it.
    void SetLayers(CCollideScene* scene, CDecalManager* decals);
    void SetCaster(const GpGroundCaster* caster);  // null: no controlled character
    void SetCamera(const Coord3f& eye, const Coord3f& lookAt);
    void SetPointerRay(const Coord3f& from, const Coord3f& to);
    // The render scene the preview and the rotate handle join.
    void SetModelScene(GrScene* scene) { m_models.SetScene(scene); }
    // The decal manager works in a frame with z turned over (a render
    // scene's): the area's decal is placed there.
    void SetDecalFrameTurned(bool turned) { m_decalFrameTurned = turned; }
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
    void ModelsBegin(bool preview, bool decal, bool rotate) override;
    void ModelsPlace(const GpGroundPose& pose) override;
    void ModelsHide() override {
        RemoveDecal();
        m_models.Hide();
    }
    void ModelsEnd() override;
    bool PreviewExtent(Coord3f* extent) override { return m_models.PreviewExtent(extent); }
    const CGpGroundModels& Models() const { return m_models; }
    void DecalFade(float value) override { m_fade = value; }

    DecalId Decal() const { return m_decal; }
    float Fade() const { return m_fade; }

private:
    void RemoveDecal();

    CCollideScene* m_scene;
    CDecalManager* m_decals;
    bool m_hasCaster = false;
    GpGroundCaster m_caster;
    Coord3f m_eye{0, 0, 0}, m_lookAt{0, 0, 0};
    Coord3f m_rayFrom{0, 0, 0}, m_rayTo{0, 0, 0};
    bool m_hasRay = false;
    bool m_wantsDecal = false;
    bool m_decalFrameTurned = false;
    float m_sightHeight = 0;
    DecalId m_decal = DECAL_ID_INVALID;
    float m_fade = 1;
    const char16_t* m_previewFile = nullptr;
    CGpGroundModels m_models{nullptr};
};
