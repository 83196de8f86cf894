#pragma once
// The 2D renderer: screen-space drawing (textured quads, prepared text and
// transformed geosets) recorded between Begin and End, grouped into tasks
// that share one set of draw state, and submitted as one draw batch per
// task. State changes split the current task; draws under the same state
// merge into one. Game thread. Everything a submitted batch names is held
// until the device has consumed it.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/Fnt/FntBand.h"
#include "Engine/Gr/Fnt/FntColor.h"

class CGrFont;
class GrGeoSet;
class GrMaterial;
class GrTexture;

// A vertex of a quad: position and four texture-coordinate pairs.
struct GrRender2dQuadVertex {
    static constexpr uint32_t TexCoords = 4;
    float x, y, z;
    float tex[TexCoords][2];
};
static_assert(sizeof(GrRender2dQuadVertex) == 44);

// One shader constant: a token and four floats (20 bytes).
struct GrRender2dConstant {
    uint32_t token;
    float value[4];
};
static_assert(sizeof(GrRender2dConstant) == 20);

// A text to register: its font, characters (copied), flags, colour, height
// and layout rectangle.
struct GrRender2dTextDesc {
    CGrFont* font;
    const char16_t* text;
    uint32_t charCount;
    uint32_t flags;
    FntColorValue colour;
    float height;
    FntRectF rect;
};

// A viewport as fractions of the render target: x0, y0, x1, y1.
struct GrRender2dRect {
    float x0, y0, x1, y1;
    bool operator==(const GrRender2dRect&) const = default;
};

// The technique a new task draws with.
constexpr uint64_t GR_RENDER2D_DEFAULT_TECHNIQUE = 0x2CC22;
// Vertex formats of the batches: quads and text pages.
constexpr uint32_t GR_RENDER2D_QUAD_FVF = 0xF01;
constexpr uint32_t GR_RENDER2D_TEXT_FVF = 0x101;

class IGrRender2d {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual uint32_t GetRefCount() = 0;
    virtual ~IGrRender2d() = default;
    virtual void Begin() = 0;
    virtual void Flush() = 0;
    virtual void End() = 0;
    virtual bool IsInBegin() = 0;
    virtual void AddText(uint32_t textId, float x, float y) = 0;
    // texTransforms: texCoordCount transforms of the texture coordinates.
    virtual void AddQuad(const GrRender2dRect& rect, const Matrix43& transform, uint32_t texCoordCount,
                         const Matrix43* texTransforms) = 0;
    virtual void AddGeoset(GrGeoSet* geoset) = 0;
    virtual void AddGeosetTransformed(GrGeoSet* geoset, const Matrix43& transform) = 0;
    virtual void SetViewport(const GrRender2dRect& viewport) = 0;
    virtual void PushViewport() = 0;
    virtual void PopViewport() = 0;
    virtual void SetShaderConstants(uint32_t count, const GrRender2dConstant* constants) = 0;
    virtual void SetImages(uint32_t count, const uint32_t* imageIds) = 0;
    virtual void SetMaterial(GrMaterial* material) = 0;
    virtual void SetTechniqueToken(uint64_t token) = 0;
    // rects (count of them, u0, v0, u1, v1) or null.
    virtual void SetTextures(uint32_t count, GrTexture* const* textures, const GrRender2dRect* rects) = 0;
    virtual uint32_t CreateText(const GrRender2dTextDesc& desc) = 0;
    virtual void DestroyText(uint32_t textId) = 0;
    virtual uint32_t CreateImage(GrTexture* texture, const GrRender2dRect& rect) = 0;
    virtual void DestroyImage(uint32_t imageId) = 0;
};

// A renderer with one reference.
IGrRender2d* GrRender2dCreate();

// The draw record of one task as the batch carries it (after the batch
// header, the material-shader and texture-set records): the driver's draw
// record, field for field, with the world transform right after it, which
// the draw path reads there for the world-transform draw types.
#pragma pack(push, 4)
struct GrRender2dDrawRecord {
    uint32_t size;  // 160
    uint32_t type;  // 33 dynaset, 34 geoset
    int32_t modelId;
    uint32_t submodel;
    uint32_t geometryId;
    uint32_t vertexBufferId;
    uint32_t matrixId;
    uint32_t renderFlags;
    uint32_t passFlags;
    int32_t state;
    uint32_t groupChanges;
    uint32_t unused0;
    uint64_t values[2];
    uint64_t technique;
    uint32_t four;
    uint32_t itemFlags;
    int32_t passPair[2];
    const void* tailPointers[2];  // none: the record carries no parameters
    uint32_t tailCount;
    uint32_t unused1;
    float transform[12];
};
#pragma pack(pop)
static_assert(sizeof(GrRender2dDrawRecord) == 160);
static_assert(offsetof(GrRender2dDrawRecord, transform) == 112);

// Batch record sizes.
constexpr uint32_t GR_RENDER2D_BATCH_BYTES = 200;
