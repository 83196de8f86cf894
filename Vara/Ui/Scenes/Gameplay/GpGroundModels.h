#pragma once
// The models of ground targeting over the model runtime: the area decal,
// lying at the area's centre in its turn and scaled to its radius, drawn
// in the material the interface's material cache makes of the skill's two
// decal textures and faded from the first (a valid place) to the second (a
// refused one); the preview of what the skill places, standing at the
// centre and tinted by whether the place is valid; and the rotate handle
// of rotatable skills, at the point the drag aims at while a rotate drag is
// on. The decal is loaded once and kept from one aim to the next; the
// preview and the handle are loaded hidden into the world's render scene
// when aiming begins and released when it ends. Client context thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Model/Model.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundTargeting.h"


// The rotate handle's and the area decal's files.
constexpr uint32_t GP_GROUND_ROTATE_MODEL_FILE = 781399;
constexpr uint32_t GP_GROUND_DECAL_MODEL_FILE = 198742;
// The decal's textures when the ability names none: the valid look, then
// the refused one; and the material cache's shader that fades between them.
constexpr uint32_t GP_GROUND_DECAL_TEXTURE_FILES[2] = {82845, 82844};
constexpr uint32_t GP_GROUND_DECAL_SHADER = 24;
// The models' load flags and render layer (the world's models).
constexpr uint32_t GP_GROUND_MODEL_LOAD_FLAGS = 0x80040;
constexpr uint32_t GP_GROUND_MODEL_LAYER = 0;
// The material constant that tints the preview, and its two colours.
constexpr uint32_t GP_GROUND_PREVIEW_TINT_CONSTANT = 0x54504750;  // 'PGPT'
constexpr float GP_GROUND_PREVIEW_VALID[4] = {0.4f, 0.4f, 0.9f, 0.39f};
constexpr float GP_GROUND_PREVIEW_INVALID[4] = {1.0f, 0.0f, 0.0f, 0.39f};

class CGpGroundModels final : private IModelNotifier {
public:
    // scene: where the models join (null: they load but are drawn nowhere).
    explicit CGpGroundModels(GrScene* scene) : m_scene(scene) {}
    ~CGpGroundModels();
    CGpGroundModels(const CGpGroundModels&) = delete;
    CGpGroundModels& operator=(const CGpGroundModels&) = delete;

    void SetScene(GrScene* scene);
    // The scene the decal joins, when not the others' (null: theirs): one
    // that is drawn after the solid world and casts no shadow.
    void SetDecalScene(GrScene* scene);
    // Aiming begins: the preview (none without a file) and, for rotatable
    // skills, the rotate handle, both hidden. What an earlier aim left goes.
    void Begin(const char16_t* previewFile, bool rotate);
    // Aiming begins with a decal: the decal model (loaded the first time),
    // hidden, in the material of the two textures (null or empty names:
    // the default files), faded to the refused look.
    void BeginDecal(const char16_t* const textures[2]);
    // The decal's fade (0 the valid look, 1 the refused one), written to
    // its material at once when it has loaded, else when it loads.
    void SetDecalFade(float fade);
    // This frame's place: the decal (when aiming began with one) at the
    // centre in the pose's orientation, scaled to the pose's decal scale;
    // the preview at the centre in that orientation, tinted valid or not; the handle at the drag's point,
    // turned about the up axis towards it from the centre, shown only while
    // the pose has it.
    void Place(const GpGroundPose& pose);
    void Hide();
    void End();
    // Lets go of the kept decal too (before the model runtime stops).
    void ReleaseDecal();
    // The size of the box the loaded preview takes in the world as it
    // stands when first asked (ground targeting asks from the first update
    // on); false while it loads or without one.
    bool PreviewExtent(Coord3f* extent);

    IModel* Preview() const { return m_preview; }
    IModel* Decal() const { return m_decal; }
    // Whether the models hear the decal's load (its fade is still to write).
    bool WaitsForDecal() const { return m_decalRegistered; }
    IModel* Handle() const { return m_handle; }
    // The turn of the handle placed last (radians about the up axis).
    float HandleTurn() const { return m_handleTurn; }

private:
    void OnModelLoaded(IModel* model) override;
    void WriteDecalFade();
    void ForgetDecalLoad();
    IModel* Load(const char16_t* file);
    static void Release(IModel** model);

    GrScene* DecalScene() const { return m_decalScene ? m_decalScene : m_scene; }

    GrScene* m_scene;
    GrScene* m_decalScene = nullptr;
    IModel* m_preview = nullptr;
    IModel* m_handle = nullptr;
    IModel* m_decal = nullptr;
    bool m_decalShown = false;  // aiming began with the decal
    bool m_decalRegistered = false;
    float m_decalFade = 1.0f;
    bool m_hasExtent = false;
    Coord3f m_extent{0, 0, 0};
    float m_handleTurn = 0;
};
