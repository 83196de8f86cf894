#pragma once
// What frames draw: each frame owns render models in ten content layers
// (0 drawn first). Content is not retained as a description: a dirty frame
// loses its models and is asked again (FRAME_MSG_CONTENT_FILL, then
// FRAME_MSG_CONTENT) in the next FrameUpdate, after which every model is
// stamped with the frame's screen transform. The draw list batches the
// models of all frames into a few draw calls; FrameRender replays it.
//
// Client context thread only. Argument checks are assertions.

#include <cmath>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"

struct GrModel;
class GrMaterial;
class GrTexture;

constexpr uint32_t FRAME_CONTENT_LAYERS = 10;
constexpr uint32_t FRAME_CONTENT_MAX_TEXTURE_COORDINATES = 4;
constexpr float MAX_ARTWORK_SIZE = 1024.0f;
// Render-model tag and layer of the interface's quads.
constexpr uint32_t FRAME_CONTENT_MODEL_TAG = 0x66726D65;  // 'frme'
constexpr int32_t FRAME_CONTENT_MODEL_LAYER = 11;
// Shader-constant token of a quad's inner rectangle.
constexpr uint32_t FRAME_CONTENT_INNER_RECT_TOKEN = 0x8d80fcfc;
// Render flag of every interface draw.
constexpr uint32_t FRAME_RENDER_FLAGS = 0x4000000;

enum FrameContentEntryKind : uint32_t {
    CONTENT_ENTRY_SNAPPED = 0,  // the frame's pixel-rounded transform
    CONTENT_ENTRY_EXACT = 1,    // the frame's exact transform
    CONTENT_ENTRY_POOLED = 2,   // as snapped; the quad goes back to the pool
};
constexpr uint32_t CONTENT_ENTRY_FLAG_CLEAR_DEPTH = 0x1;

// One quad, described by the caller and built by FrameAddContentModel.
// Model rectangles are frame-local UI units (y upward); texture rectangles
// (s0, t0, s1, t1) are given with t upward and flipped into the transform.
struct FrameContentParams {
    uint32_t layer = FRAME_CONTENT_LAYERS;  // not specified
    GrMaterial* material = nullptr;         // not owned; must live until the call returns
    Coord2f materialDims{INFINITY, INFINITY};
    uint32_t color = 0xFFFFFFFF;
    Rect2f modelRect{0, 0, -1, -1};         // not specified
    float rotation = 0;
    Coord2f rotationCenter{INFINITY, INFINITY};  // the middle of the model rectangle
    uint32_t snapToPixels = 1;
    Rect2f innerRect{0, 0, 0, 0};
    float modelParam = -1;
    Coord2f artworkDims[FRAME_CONTENT_MAX_TEXTURE_COORDINATES]{};
    Matrix43 m_textureTransforms[FRAME_CONTENT_MAX_TEXTURE_COORDINATES];

    FrameContentParams();
    bool IsLayerSpecified() const { return layer != FRAME_CONTENT_LAYERS; }
    bool IsMaterialSpecified() const { return material != nullptr; }
    bool IsModelRectSpecified() const { return modelRect.x1 >= modelRect.x0 && modelRect.y1 >= modelRect.y0; }
    void SetLayer(uint32_t value);
    void SetMaterial(GrMaterial* value, Coord2f dims);
    void SetMaterialIntDims(GrMaterial* value, Coord2u dims);
    void SetMaterialDefault(GrMaterial* value);  // dims 4 x 4
    void SetColor(uint32_t argb) { color = argb; }
    void SetModelRect(const Rect2f& rect);
    void SetRotation(float angle);
    void SetRotationAbout(float angle, Coord2f center);
    void SetInnerRect(const Rect2f& rect) { innerRect = rect; }
    void SetSnapToPixels(uint32_t value) { snapToPixels = value; }
    void SetModelParam(float value) { modelParam = value; }
    void SetTextureTransforms(const Matrix43& m);
    void SetTextureRects(const Rect2f& rect);
    void SetTextureTransform(uint32_t textureIndex, const Matrix43& m, Coord2f artwork = {0, 0});
    void SetTextureRect(uint32_t textureIndex, const Rect2f& rect, Coord2f artwork = {0, 0});
};

// The transform that maps the unit square onto a texture rectangle given
// with t upward.
Matrix43 FrameTextureRectTransform(const Rect2f& rect);

// A model the caller built; the entry takes a reference of its own.
struct FrameContentModelParams {
    uint32_t layer = FRAME_CONTENT_LAYERS;
    GrModel* model = nullptr;
    uint8_t alpha = 255;
    uint32_t clearDepth = 0;
    bool IsLayerSpecified() const { return layer != FRAME_CONTENT_LAYERS; }
    bool IsModelSpecified() const { return model != nullptr; }
};

// In-data of FRAME_MSG_CONTENT_FILL.
struct FrameContentFillRecord {
    uint32_t kind;
    uint32_t value;
    Rect2f rect;
    uint32_t layer;
};

// In-data of FRAME_MSG_CONTENT: the frame procedures add their models now.
struct FrameContentRecord {
    Coord2f size;
    Rect2f rect;
    uint32_t clickElement;
    uint32_t trackElement;
};

void FrameAddContentModel(uint32_t frameId, const FrameContentParams& params);
// A quad with its own texture coordinates (origin .. origin + size), snapped
// to pixels; its texture's origin corner lands at the top-left.
void FrameAddContentQuad(uint32_t frameId, const Rect2f& rect, GrMaterial* material, Coord2f textureSize,
                         Coord2f textureOrigin, uint32_t layer);
// A nine-part quad from border art of artDims texels (powers of two, x >= y):
// corners of a third of the art each way, edges stretched between them.
// The rectangle may be mirrored; one smaller than its two borders cuts
// them in proportion. The art's texture is cached by file name until the
// model cache is flushed.
void FrameAddContentBorderArt(uint32_t frameId, const Rect2f& rect, const char16_t* artFilename, Coord2u artDims,
                              uint32_t layer);
uint32_t FrameGetBorderArtCount();
void FrameAddContentUserModel(uint32_t frameId, const FrameContentModelParams& params);
// A mesh of triangles in frame-local units (y upward), each vertex with its
// own colour (0xAARRGGBB) and texture coordinates, drawn in the material
// (one whose colour is the vertex colour, such as the built-in variant
// GR_MAT_VARIANT_VERTEX_BLENDED). Nothing without vertices or indices, or
// when an index names no vertex.
struct FrameContentMeshVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
void FrameAddContentMesh(uint32_t frameId, uint32_t layer, GrMaterial* material, const FrameContentMeshVertex* vertices,
                         uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount);
// A flat rectangle of one colour (nothing for an empty rectangle or without
// a device to make the white material on).
void FrameAddContentSolid(uint32_t frameId, const Rect2f& rect, uint32_t color, uint32_t layer);
void FrameFillContent(uint32_t frameId, uint32_t kind, uint32_t value, const Rect2f& rect, uint32_t layer);
// Sets a 16-byte shader constant (the inner rectangle's token) or the model
// parameter on every model of one layer; a layer the frame never used is
// ignored.
void FrameSetContentLayerConstant(uint32_t frameId, uint32_t layer, const float value[4]);
void FrameSetContentLayerParam(uint32_t frameId, uint32_t layer, float value);
// Queues the frame for rebuilding in the next update (to the tail of the
// queue when already queued).
void FrameInvalidate(uint32_t frameId);
// The models of one layer (tests and tools).
uint32_t FrameGetContentModels(uint32_t frameId, uint32_t layer, GrModel* const** models);

// Opacity: a frame's effective opacity is the product of its own and its
// ancestors' up to the first frame with style 4 or 0x40. Below 1/255 the
// frame is transparent and not drawn.
void FrameSetOpacity(uint32_t frameId, float opacity);
float FrameGetOpacity(uint32_t frameId);
float FrameGetEffectiveOpacity(uint32_t frameId);
// Fades the own opacity to target over seconds. Flags: 4 start from source
// (else from the current opacity), 2 give the frame the keyboard focus at
// the end (when a focus handler is installed), else 1 destroy it at the end.
void FrameTweenOpacity(uint32_t frameId, float sourceOpacity, float targetOpacity, float seconds, uint32_t flags);
// Who takes the keyboard focus at the end of a fade with flag 2; the
// keyboard code installs it.
void FrameSetTweenFocusHandler(void (*handler)(uint32_t frameId));

// Outlines every frame on layer 9: green, red when its parent arranges it,
// blue when its parent measures it, magenta for both; faint unless the
// mouse is over it. With key 2 held, the frame under the mouse logs its
// screen position, size and number of descendants at each rebuild.
void FrameSetDebugOverlay(bool on);

// Releases every pooled quad and the common quad geometry (made again by
// the next quad). The view calls it when a map load begins.
void FrameFlushModelCache();
// Pooled quads and whether the common geometry exists (tests).
uint32_t FrameGetPooledQuadCount();

// ---- draw list ----
enum FrameDrawCommandType : uint32_t {
    FRAME_DRAW_CUSTOM = 0,    // FRAME_MSG_CACHE_RENDER to a frame
    FRAME_DRAW_MODELS = 1,    // count models from index of the model list
    FRAME_DRAW_VIEWPORT = 2,  // the viewport becomes a frame's clip rectangle
};
struct FrameDrawCommand {
    uint32_t type;
    uint32_t index;  // custom and viewport: position in the command frames
    uint32_t count;
    uint32_t value;  // models: the clear-depth flag
};
struct FrameDrawList {
    const FrameDrawCommand* commands;
    uint32_t commandCount;
    GrModel* const* models;  // no references held
    uint32_t modelCount;
    const uint32_t* frames;  // ids of the frames that custom and viewport commands name
    uint32_t frameCount;
};
// Builds what is missing and returns the command list (valid until the next
// content or visibility change).
FrameDrawList FrameDrawListGet();
// The frame's draw-order number (descendants above their ancestors, equal
// for siblings of equal depth).
uint32_t FrameDrawListGetOrder(uint32_t frameId);
// The frames that take part in mouse picking, in draw order.
const uint32_t* FrameDrawListGetMouseFrames(uint32_t* count);
// Every listed frame in draw order (tests and tools).
const uint32_t* FrameDrawListGetFrames(uint32_t* count);
// Counting show (true) and hide (false) requests of the excludable frames.
void FrameSetExcludedVisible(bool show);
bool FrameGetExcludedVisible();

// ---- render ----
// The interface's target (null: the back buffer; a reference is kept), the
// content depth range (null uses (1, 2)) and the value the cursor is drawn
// with.
void FrameSetRenderTarget(GrTexture* target, float nearDist, float farDist, uint32_t cursorValue);
uint32_t FrameGetRenderCursorValue();
// Draws the off-screen frames into their targets, the draw list into the
// render target, then broadcasts FRAME_MSG_REFRESH.
void FrameRender();

// ---- off-screen frames ----
// A frame with a target (a render-target texture; a reference is kept)
// draws its own models into it instead of with the interface: at the start
// of each FrameRender the target is cleared to transparent black and the
// frame's whole rectangle, unclipped, is drawn onto the whole target, its
// layers in order, without depth. Its children draw with the interface as before, and the
// frame takes part in picking and placement as any other. Null gives the
// frame back to the draw list; the frame's destruction does so too.
void FrameSetOffscreenTarget(uint32_t frameId, GrTexture* target);
GrTexture* FrameGetOffscreenTarget(uint32_t frameId);  // null: none
// The part of an off-screen frame's rectangle that its target's readers
// show, in screen units from the frame's lower left corner (y up, as the
// frame's rectangle): the frame's models are drawn
// only into the target's texels under it, with a texel to spare around it;
// the rest of the target stays cleared. Null (the start, and after a new
// target) draws the whole rectangle. Ignored for a frame without a target.
void FrameSetOffscreenShown(uint32_t frameId, const Rect2f* shown);
// The number of off-screen passes the last FrameRender drew (tests).
uint32_t FrameGetOffscreenPassCount();
