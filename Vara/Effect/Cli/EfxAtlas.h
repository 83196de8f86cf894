#pragma once
// The render-target atlas of the effects: one 512 x 512 render-target
// texture cut into ten slots, into which model effects render a model (a
// portrait of their source, say) that another material then shows. The
// effect context opens the atlas's pass for the frame's effect update and
// closes it after; a model rendered while the pass is open takes the
// smallest free slot it fits (the first free one when it fits none) and
// keeps it until released.
//
// Slots, in order (texels): three of 256 at (0, 0), (256, 0), (0, 256);
// three of 128 at (256, 256), (384, 256), (256, 384); three of 64 at
// (384, 384), (448, 384), (384, 448); one of 64 at (448, 448).
//
// On the effect context's thread, with the play's device.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class GrTexture;
struct GrCamera;
struct GrModel;
class GrScene;
namespace AgentView {
class IAvModel;
}

namespace EffectClient {

constexpr uint32_t EFFECT_ATLAS_SIZE = 512;
constexpr uint32_t EFFECT_ATLAS_SMALLEST = 64;
constexpr uint32_t EFFECT_ATLAS_SLOTS = 10;
// The draw flags of the atlas's renders.
constexpr uint32_t EFFECT_ATLAS_DRAW_FLAGS = 0x3000;

// A slot rectangle in texture units: x0, y0 (top left), x1, y1.
struct EffectAtlasRect {
    float x0, y0, x1, y1;
};

// How a model is seen in the atlas: the box of its render objects from the
// game camera's side.
struct EffectAtlasFraming {
    Coord3f centre;
    Coord3f eye;
    Coord3f up;
    float box[4];  // the orthographic rectangle: left, bottom, right, top
    float nearDist, farDist;
    float pixels[2];  // the slot size it wants (texels)
};

// The framing of render objects seen from the camera at cameraEye, the
// game's back buffer of backWidth x backHeight pixels; levelled: the view
// is horizontal. False for no objects, an empty box or a camera at the
// box's centre.
bool EffectAtlasFrame(GrModel* const* models, uint32_t count, const Coord3f& cameraEye, bool levelled,
                      float backWidth, float backHeight, EffectAtlasFraming* out);

class CRenderTargetAtlas {
public:
    CRenderTargetAtlas();
    ~CRenderTargetAtlas();
    CRenderTargetAtlas(const CRenderTargetAtlas&) = delete;
    CRenderTargetAtlas& operator=(const CRenderTargetAtlas&) = delete;

    // Makes the texture and the camera (once a device is available): false
    // without a device.
    bool CreateTarget();
    // Opens the pass over the scene (null: the world view's render scene);
    // nothing without a scene or a texture.
    void BeginPass(GrScene* scene = nullptr);
    void EndPass();
    bool IsPassActive() const { return m_passActive; }

    // Takes a slot for the wanted size (texels): the first free slot, then
    // each later free one while it is still at least as large, up to the
    // first free one that is too small. False when every slot is taken.
    bool TakeSlot(float wantWidth, float wantHeight, uint32_t* slot, EffectAtlasRect* rect);
    // Renders the objects, seen from the game camera at cameraEye, into a
    // newly taken slot: false (nothing taken) while the pass is closed, no
    // slot is free or the framing fails; the caller then shows the model
    // without the atlas.
    bool RenderModel(GrModel* const* models, uint32_t count, const Coord3f& cameraEye, bool levelled,
                     uint32_t* slot, EffectAtlasRect* rect);
    void ReleaseSlot(uint32_t slot);
    // Shows the slot on the model: the atlas's texture where its materials
    // take the texture named textureName, through the slot's transform.
    // False for a slot outside the table, no texture or a model that takes
    // none.
    bool BindSlot(uint32_t slot, AgentView::IAvModel* model, uint64_t textureName) const;
    // The texture transform that maps a model's 0-1 coordinates into the
    // slot: scale (w, h, 1), offset (x, y) (texture rows from the top), as
    // three rows of four.
    // False for a slot outside the table.
    bool GetSlotTransform(uint32_t slot, float rows[12]) const;
    bool IsSlotTaken(uint32_t slot) const { return slot < EFFECT_ATLAS_SLOTS && (m_used & (1u << slot)); }
    EffectAtlasRect GetSlotRect(uint32_t slot) const;
    uint32_t GetSlotCount() const { return m_offsets.Count(); }
    GrTexture* GetTexture() const { return m_texture; }
    // The number of renders made (for the frame summary).
    uint32_t GetRenderCount() const { return m_renders; }

private:
    struct Pair {
        float x, y;
    };
    void BuildSlots();

    GrCamera* m_camera = nullptr;
    uint32_t m_savedFlags = 0;
    bool m_passActive = false;
    TArray<Pair> m_offsets{32};
    TArray<Pair> m_sizes{32};
    uint32_t m_used = 0;
    GrTexture* m_texture = nullptr;
    // The atlas's own depth buffer, of its size: the back buffer's may be
    // smaller (a small window), and would clip the slots beyond it.
    GrTexture* m_depth = nullptr;
    float m_width = static_cast<float>(EFFECT_ATLAS_SIZE);
    float m_height = static_cast<float>(EFFECT_ATLAS_SIZE);
    uint32_t m_renders = 0;
};

}  // namespace EffectClient
