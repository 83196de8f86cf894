#pragma once
// The models of ground targeting over the model runtime: the preview of
// what the skill places, standing at the area's centre in its turn and
// tinted by whether the place is valid, and the rotate handle of rotatable
// skills, at the point the drag aims at while a rotate drag is on. Both
// are loaded hidden into the world's render scene when aiming begins and
// released when it ends. Client context thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundTargeting.h"

class GrScene;
class IModel;

// The rotate handle's file.
constexpr uint32_t GP_GROUND_ROTATE_MODEL_FILE = 781399;
// The models' load flags and render layer (the world's models).
constexpr uint32_t GP_GROUND_MODEL_LOAD_FLAGS = 0x80040;
constexpr uint32_t GP_GROUND_MODEL_LAYER = 0;
// The material constant that tints the preview, and its two colours.
constexpr uint32_t GP_GROUND_PREVIEW_TINT_CONSTANT = 0x54504750;  // 'PGPT'
constexpr float GP_GROUND_PREVIEW_VALID[4] = {0.4f, 0.4f, 0.9f, 0.39f};
constexpr float GP_GROUND_PREVIEW_INVALID[4] = {1.0f, 0.0f, 0.0f, 0.39f};

class CGpGroundModels {
public:
    // scene: where the models join (null: they load but are drawn nowhere).
    explicit CGpGroundModels(GrScene* scene) : m_scene(scene) {}
    ~CGpGroundModels() { End(); }
    CGpGroundModels(const CGpGroundModels&) = delete;
    CGpGroundModels& operator=(const CGpGroundModels&) = delete;

    void SetScene(GrScene* scene);
    // Aiming begins: the preview (none without a file) and, for rotatable
    // skills, the rotate handle, both hidden. What an earlier aim left goes.
    void Begin(const char16_t* previewFile, bool rotate);
    // This frame's place: the preview at the centre in the pose's
    // orientation, tinted valid or not; the handle at the drag's point,
    // turned about the up axis towards it from the centre, shown only while
    // the pose has it.
    void Place(const GpGroundPose& pose);
    void Hide();
    void End();
    // The size of the box the loaded preview takes in the world as it
    // stands when first asked (ground targeting asks from the first update
    // on); false while it loads or without one.
    bool PreviewExtent(Coord3f* extent);

    IModel* Preview() const { return m_preview; }
    IModel* Handle() const { return m_handle; }
    // The turn of the handle placed last (radians about the up axis).
    float HandleTurn() const { return m_handleTurn; }

private:
    IModel* Load(const char16_t* file);
    static void Release(IModel** model);

    GrScene* m_scene;
    IModel* m_preview = nullptr;
    IModel* m_handle = nullptr;
    bool m_hasExtent = false;
    Coord3f m_extent{0, 0, 0};
    float m_handleTurn = 0;
};
