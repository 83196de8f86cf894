// Frame content: the models of each frame's ten layers, the rebuild queue,
// the interface quads (pooled, over one shared unit-square geometry) and
// opacity with its fades.

#include "Engine/Frame/FrameContent.h"

#include <cmath>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Services/Asset/Asset.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Input/InputEvtOs.h"

namespace {

// Draws a frame anew only after something has queued it. FrameContentQueue puts the frame into
// s_dirty, and FrameContentAdvance empties that list through RebuildOne, which drops the old
// models and asks the frame by messages for new ones. Handlers answer with the FrameAddContent
// functions, which feed AddModels, and FrameContentSetTransforms then captures each model under
// the frame's transform. Opacity takes a shorter path: FrameSetOpacity writes new alphas into the
// models already there. The quad pool, its geometry and the depth range are shared by all frames.
constexpr float MIN_VISIBLE_OPACITY = 1.0f / 255.0f;
// Position and one texture-coordinate pair.
constexpr uint32_t QUAD_FVF = 0x101;
struct QuadVertex {
    float x, y, z, u, v;
};
// A mesh vertex: position, colour and one texture-coordinate pair.
constexpr uint32_t MESH_FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET;
// GrGeoCreate reads the vertices as raw memory laid out by MESH_FVF, so the struct may have no
// padding: 12 bytes of position, 4 of colour and 8 of texture coordinates.
static_assert(sizeof(FrameContentMeshVertex) == 24);
// The pooled quad: position and four copies of its texture coordinates, one
// for each texture transform of the content's parameters, so that a
// material may lay each of its textures by a transform of its own.
constexpr uint32_t POOLED_QUAD_FVF = GR_FVF_POSITION | 0xF * GR_FVF_TEXCOORD_SET;
// Must match POOLED_QUAD_FVF member for member: the four bits of 0xF there stand for the four
// coordinate pairs here. A change to one needs the same change to the other and to the vertices in
// QuadGeometry.
struct PooledQuadVertex {
    float x, y, z;
    float uv[FRAME_CONTENT_MAX_TEXTURE_COORDINATES][2];
};

// A frame is in this list at most once, as it has a single link for it. The order is the order of
// rebuilding.
TList<Frame> s_dirty(offsetof(Frame, dirtyLink));
float s_near = 1.0f, s_far = 2.0f;
// Starting at 0 makes them differ from s_near and s_far, so the first FrameContentAdvance queues
// the whole tree.
float s_lastNear = 0.0f, s_lastFar = 0.0f;
// Quads not in use by any frame. The pool owns one reference to each, and a quad keeps its last
// material and settings until TakeQuad hands it out again.
TArray<GrModel*> s_quadPool;
GrGeoSet* s_quadGeometry;
void (*s_focusHandler)(uint32_t frameId);
bool s_textDebug;

// Modal backdrops: the common material while any exists, and the ones
// still fading in.
constexpr float BACKDROP_FADE_SECONDS = 0.25f;
// Full strength gives an alpha of 51 out of 255.
constexpr float BACKDROP_ALPHA = 0.2f;
GrMaterial* s_backdropMaterial;
// The material is created when this leaves 0 and released when it returns to 0.
uint32_t s_backdropCount;
TList<FrameModalBackdrop> s_fading(offsetof(FrameModalBackdrop, fadeLink));

void BackdropReleaseModel(FrameModalBackdrop* backdrop);
void BackdropRebuild(Frame* frame);
void AddDebugOutline(Frame* frame, float w, float h);

// The debug overlay outlines every frame in a colour that tells how its
// parent places it.
bool s_debugOverlay;
// Held from its first use until FrameContentShutdown; FrameFlushModelCache leaves it alone.
GrMaterial* s_solidMaterial;
constexpr uint32_t DEBUG_KEY = 2;

// Border-art textures by file name (case-folded).
struct BorderArt {
    // A quick first test; on equal hashes the name decides. An entry owns its copy of the name and
    // one reference to the texture, and FreeBorderArt gives both back.
    uint32_t hash;
    char16_t* name;
    GrTexture* texture;
};
TArray<BorderArt> s_borderArt;
constexpr uint32_t BORDER_ART_MATERIAL_FLAGS = 0x2f000;
// Entry flag of a caller's model (a figure in a frame): it tests and writes
// depth. Every other entry is flat at the near plane, where the depth test
// would pass it anyway, and draws without touching the depth buffer.
constexpr uint32_t CONTENT_ENTRY_FLAG_OWN_DEPTH = 0x2;

// The built-in material's image mode: texture times the model's colour,
// blended by its alpha. Border art is an image; the backdrop's black and
// the outline's white textures take their colour and alpha from the model
// (the geometry carries no vertex colour), so they draw in it too.
constexpr uint32_t CONTENT_IMAGE_MODE = 1;

float RectWidth(const Rect2f& r) { return r.x1 - r.x0; }
float RectHeight(const Rect2f& r) { return r.y1 - r.y0; }
// A NaN fails both comparisons and so counts as out of range.
bool InContentRange(float v) { return v >= -SIZE_LIMIT && v <= SIZE_LIMIT; }

// One unit square serves all pooled quads; FrameAddContentModel stretches it to its rectangle by
// the model's transform. It is built on first use and again after FrameFlushModelCache.
GrIdObject* QuadGeometry() {
    if (!s_quadGeometry) {
        // Texture t runs downward while y runs upward.
        static constexpr PooledQuadVertex vertices[4] = {
            {0, 0, 0, {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
            {1, 0, 0, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
            {0, 1, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
            {1, 1, 0, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}}};
        static constexpr uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        s_quadGeometry = GrGeoCreate(4, POOLED_QUAD_FVF, vertices, 6, indices, MemCategoryGetUI(), 0);
        ASSERT(s_quadGeometry);
    }
    return GrGeoAsIdObject(s_quadGeometry);
}

// A reused quad gets only its new material here and brings the rest from its last use. That is why
// FrameAddContentModel writes colour, texture transforms, place and inner rectangle each time. The
// debug token and layer are set once, when the model is made.
GrModel* TakeQuad(GrMaterial* material) {
    if (s_quadPool.Count()) {
        GrModel* model = s_quadPool.Pop();
        GrModelSetSubmodelMaterialAt(model, 0, material, true);
        return model;
    }
    GrIdObject* geometry = QuadGeometry();
    GrModel* model = GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr);
    ASSERTMSG(model, "model");
    GrModelSetDebugToken(model, FRAME_CONTENT_MODEL_TAG, 0);
    GrModelSetLayer(model, FRAME_CONTENT_MODEL_LAYER);
    return model;
}

// Snapped and exact entries give up their reference, while pooled quads stay alive and wait in
// s_quadPool. The caller must clear the layer afterwards, or the entry would be released twice.
void ReleaseEntry(const FrameContentEntry& entry) {
    switch (entry.kind) {
    case CONTENT_ENTRY_SNAPPED:
    case CONTENT_ENTRY_EXACT: entry.model->Release(); break;
    case CONTENT_ENTRY_POOLED: s_quadPool.Add(entry.model); break;
    default: ASSERT_NO_VALID_CASE(entry.kind);
    }
}

void ReleaseModels(Frame* frame) {
    bool any = false;
    for (TArray<FrameContentEntry>& layer : frame->layers) {
        for (const FrameContentEntry& entry : layer)
            ReleaseEntry(entry);
        // Remembers whether a model was dropped at all, so that releasing an empty frame does not
        // throw away the cached commands.
        any = any || layer.Count();
        layer.Clear();
    }
    frame->layerMask = 0;
    if (any)
        FrCacheResetCommands();
}

bool StopsOpacity(const Frame* frame) { return (frame->styles & FRAME_STYLES_TOP) != 0; }

// Multiplies the opacities upward and stops at the first top-style frame, whose own value still
// counts. A frame of 0.5 in a parent of 0.8 gives 0.4, but 0.5 if it is of top style itself.
float EffectiveOpacity(const Frame* frame) {
    float product = 1.0f;
    for (; frame; frame = frame->parent) {
        product *= frame->opacity;
        if (StopsOpacity(frame))
            break;
    }
    return FrameClamp01(product);
}

uint8_t ScaledAlpha(uint8_t alpha, float opacity) {
    // The limit comes before the narrowing, which would otherwise wrap a value above 255 round to
    // a small one. An alpha of 200 at opacity 0.5 gives 100.
    return static_cast<uint8_t>(std::fmin(MathRoundToUnsigned(alpha * opacity), 255u));
}

// Scales from the alpha stored in the entry, not from the model's present one, so the steps of a
// fade do not build up on each other.
void SetModelAlphas(Frame* frame, float opacity) {
    for (TArray<FrameContentEntry>& layer : frame->layers)
        for (const FrameContentEntry& entry : layer)
            GrModelSetAlpha(entry.model, ScaledAlpha(entry.alpha, opacity));
}

// x is the effective opacity, with the parents already multiplied in. Each child gets its own
// value times x, the same product EffectiveOpacity would find by walking up.
void ApplyOpacity(Frame* frame, float x) {
    // Below 1/255 not even a full alpha gives a whole step, so the frame counts as transparent:
    // 0.003 is below the limit of about 0.0039. The bit is toggled only when it differs from this
    // result.
    const bool transparent = x < MIN_VISIBLE_OPACITY;
    if (transparent != ((frame->state & FRAME_STATE_TRANSPARENT) != 0)) {
        FrameStateChange(frame, 0, 0, FRAME_STATE_TRANSPARENT);
        if (!FrameMsgAlive(frame))
            return;
    }
    // Such a frame applies the opacity itself when it gets the message, so its models' alphas are
    // left alone here and in AddModels.
    if (frame->state & FRAME_STATE_OWN_OPACITY) {
        FrameMsgSend(frame, FRAME_MSG_OPACITY, &x, nullptr);
        if (!FrameMsgAlive(frame))
            return;
    } else {
        SetModelAlphas(frame, x);
    }
    for (Frame* child = frame->childList.Head(); child; child = frame->childList.Next(child))
        if (!StopsOpacity(child))
            ApplyOpacity(child, child->opacity * x);
}

// Takes over one reference to each model, which ReleaseEntry later drops or hands to the pool. A
// caller that wants to keep its own reference must add one first, as FrameAddContentUserModel
// does.
void AddModels(Frame* frame, uint32_t count, GrModel* const* models, uint32_t kind, uint8_t alpha, uint32_t layer,
               uint32_t flags) {
    ASSERTMSG(count, "modelCount");
    ASSERTMSG(models, "models");
    ASSERTMSG(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    // Grows the array only as far as needed: layer 3 on an empty frame makes four layers. Code
    // that reads a layer must therefore compare it with layers.Count() first.
    while (frame->layers.Count() <= layer)
        frame->layers.Add(TArray<FrameContentEntry>(16));
    TArray<FrameContentEntry>& entries = frame->layers[layer];
    frame->layerMask |= 1u << layer;
    const float opacity = EffectiveOpacity(frame);
    for (uint32_t i = 0; i < count; ++i) {
        entries.Add(FrameContentEntry{models[i], kind, alpha, flags});
        if (!(flags & CONTENT_ENTRY_FLAG_OWN_DEPTH))
            GrModelAddDrawFlags(models[i], GR_DRAW_NO_DEPTH_TEST | GR_DRAW_NO_DEPTH_WRITE);
        if (!(frame->state & FRAME_STATE_OWN_OPACITY))
            GrModelSetAlpha(models[i], ScaledAlpha(alpha, opacity));
    }
    FrCacheResetCommands();
}

// Queues a frame ahead of its children, so in the rebuild parents come before them.
void QueueSubtree(Frame* frame) {
    FrameContentQueue(frame);
    for (Frame* child = frame->childList.Head(); child; child = frame->childList.Next(child))
        QueueSubtree(child);
}

// Loads the frame's transform for one entry kind: the pixel-rounded origin
// for snapped and pooled models, the exact one otherwise.
void LoadFrameTransform(Frame* frame, uint32_t kind) {
    FrameDrawSetup(frame, s_near, s_far, false);
    // Replaces the view loaded by FrameDrawSetup with one at the unrounded origin, the scroll
    // added, so that exact models can move by less than a pixel.
    if (kind == CONTENT_ENTRY_EXACT) {
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        const Coord3f offset{frame->screen.x0 + static_cast<float>(frame->scroll[0]),
                             frame->screen.y0 + static_cast<float>(frame->scroll[1]), s_near};
        GrTransTranslate(GR_TRANSFORM_VIEW, &offset);
    }
}

// The frame's handlers run in here and may destroy it, hence the checks after both messages. The
// two text calls enclose the messages, and the transforms come last because they need all the
// models in place.
void RebuildOne(Frame* frame) {
    const Rect2f rect = frame->screen;
    ASSERTMSG(rect.x0 <= rect.x1 && rect.y0 <= rect.y1, "MathRectIsValid(rect)");
    const float w = RectWidth(rect), h = RectHeight(rect);
    // An invisible or empty frame gives up its models and kept texts at once and gets no message.
    // When it becomes visible again, FrameContentOnStateChange queues it.
    if (!FrameStateIsVisible(frame) || w <= 0 || h <= 0) {
        ReleaseModels(frame);
        FrameTextKeptRelease(frame);
        if (frame->backdrop)
            BackdropReleaseModel(frame->backdrop);
        return;
    }
    // Released before the messages go out, so that the frame's own quads are back in the pool for
    // its handlers to take.
    ReleaseModels(frame);
    FrameTextRebuildBegin(frame);
    // ReleaseModels resets the commands only when it dropped something; a frame that had no models
    // before needs it as well.
    FrCacheResetCommands();
    if (s_debugOverlay)
        AddDebugOutline(frame, w, h);
    if (frame->backdrop)
        BackdropRebuild(frame);
    // Sent ahead of the content message. Entries are appended in order, so in a shared layer the
    // fill comes before the content.
    FrameContentFillRecord fill{0, 0, Rect2f{0, 0, w, h}, 0};
    FrameMsgSend(frame, FRAME_MSG_CONTENT_FILL, &fill, nullptr);
    if (!FrameMsgAlive(frame))
        return;
    // The dialog-element tracker's click and track elements are 0 until
    // frames can be moved and resized by their elements.
    FrameContentRecord content{Coord2f{w, h}, Rect2f{0, 0, w, h}, 0, 0};
    FrameMsgSend(frame, FRAME_MSG_CONTENT, &content, nullptr);
    if (!FrameMsgAlive(frame))
        return;
    FrameTextRebuildEnd(frame);
    FrameContentSetTransforms(frame);
}

// Row 0 makes the s coordinate and row 1 the t coordinate; the fourth column is the offset, which
// FrameTextureRectTransform fills in the same way.
void SetTextureTransforms(GrModel* model, const FrameContentParams& params) {
    for (uint32_t i = 0; i < FRAME_CONTENT_MAX_TEXTURE_COORDINATES; ++i) {
        const Matrix43& m = params.m_textureTransforms[i];
        float rows[2][4] = {{m.m[0][0], m.m[0][1], m.m[0][2], m.m[0][3]},
                            {m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]}};
        if (FrameGetHalfTexelOffset()) {
            // The artwork's size counts only when both sides are set; otherwise the material's
            // does, and that must not be 0 because it is divided by. For a size of 4 by 4 the
            // shift is 0.5 / 4 = 0.125.
            const Coord2f art = params.artworkDims[i];
            const Coord2f dims = (art.x != 0 && art.y != 0) ? art : params.materialDims;
            rows[0][3] += 0.5f / dims.x;
            rows[1][3] += 0.5f / dims.y;
        }
        GrModelSetTextureTransform(model, i, rows);
    }
}

// A quad of its own geometry with explicit texture coordinates: the
// texture's (s0, t0) corner lands at the rectangle's top-left.
GrModel* TexturedQuad(const Rect2f& r, GrMaterial* material, float s0, float t0, float s1, float t1) {
    // y runs upward and t downward, so the corners at y0 get t1 and those at y1 get t0.
    const QuadVertex vertices[4] = {
        {r.x0, r.y0, 0, s0, t1}, {r.x1, r.y0, 0, s1, t1}, {r.x0, r.y1, 0, s0, t0}, {r.x1, r.y1, 0, s1, t0}};
    static constexpr uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    GrGeoSet* geoset = GrGeoCreate(4, QUAD_FVF, vertices, 6, indices, MemCategoryGetUI(), 0);
    ASSERT(geoset);
    GrIdObject* geometry = GrGeoAsIdObject(geoset);
    GrModel* model = GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr);
    GrGeoRelease(geoset);  // the model holds it
    ASSERTMSG(model, "model");
    GrModelSetDebugToken(model, FRAME_CONTENT_MODEL_TAG, 0);
    GrModelSetLayer(model, FRAME_CONTENT_MODEL_LAYER);
    // The vertices are already in the frame's space, so the model must take over an identity
    // transform. The world transform is left at identity for the caller.
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelResetTransform(model, 0);
    return model;
}

// Eases out along a parabola. At 0 seconds d is 1 and the alpha 0; at 0.125 d is 0.5 and the alpha
// 0.2 * 0.75 * 255, about 38; from 0.25 on d is 0 and the alpha 51. The factor 4 is one over
// BACKDROP_FADE_SECONDS and must change with it.
uint8_t BackdropAlpha(float elapsed) {
    const float d = std::fmax(0.0f, (BACKDROP_FADE_SECONDS - elapsed) * 4.0f);
    return static_cast<uint8_t>(MathRoundToUnsigned(BACKDROP_ALPHA * (1.0f - d * d) * 255.0f));
}

void BackdropCreate(Frame* frame) {
    // The first backdrop makes the material that all later ones share; BackdropDestroy counts down
    // and releases it with the last.
    if (!s_backdropCount++) {
        ASSERTMSG(!s_backdropMaterial, "!s_material");
        GrTexture* black = GrBuildColorTextureDefault(0xFF000000);
        s_backdropMaterial = GrMaterialCreateFromTexture(black, CONTENT_IMAGE_MODE, 0, 0);
        if (black)
            black->Release();
    }
    frame->backdrop = MemNew<FrameModalBackdrop>(MemCategoryGetUI());
    s_fading.InsertTail(frame->backdrop);
}

void BackdropReleaseModel(FrameModalBackdrop* backdrop) {
    if (backdrop->model)
        backdrop->model->Release();
    backdrop->model = nullptr;
}

void BackdropDestroy(Frame* frame) {
    // The model uses the shared material, so it goes before the count can reach 0 and the material
    // is released.
    BackdropReleaseModel(frame->backdrop);
    MemDelete(frame->backdrop);
    frame->backdrop = nullptr;
    if (!--s_backdropCount) {
        ASSERTMSG(s_backdropMaterial, "s_material");
        s_backdropMaterial->Release();
        s_backdropMaterial = nullptr;
    }
}

void BackdropRebuild(Frame* frame) {
    FrameModalBackdrop* backdrop = frame->backdrop;
    BackdropReleaseModel(backdrop);
    if (!s_backdropMaterial)
        return;
    // The quad is as large as the root, not as the modal frame, so that it covers everything
    // behind.
    const Rect2f screen = FrameGetRoot()->screen;
    backdrop->model = TexturedQuad(Rect2f{0, 0, RectWidth(screen), RectHeight(screen)}, s_backdropMaterial, 0, 0, 1, 1);
    // Taken from the time already elapsed, so a rebuild in the middle of the fade goes on from
    // there. The backdrop is in no layer, so AddModels does not reach it, and its alpha and draw
    // flags are set here.
    backdrop->alpha = BackdropAlpha(backdrop->elapsed);
    GrModelSetAlpha(backdrop->model, backdrop->alpha);
    GrModelAddDrawFlags(backdrop->model, GR_DRAW_NO_DEPTH_TEST | GR_DRAW_NO_DEPTH_WRITE);
}

void BackdropsAdvance(float elapsed) {
    for (FrameModalBackdrop* backdrop = s_fading.Head(); backdrop;) {
        // Fetched before the backdrop may be unlinked below, since an unlinked element no longer
        // leads to the next.
        FrameModalBackdrop* next = s_fading.Next(backdrop);
        // Time runs also without a model, so a frame shown late may find its backdrop already at
        // full strength. The last step sets the final alpha before the backdrop leaves the list.
        backdrop->elapsed += elapsed;
        backdrop->alpha = BackdropAlpha(backdrop->elapsed);
        if (backdrop->model)
            GrModelSetAlpha(backdrop->model, backdrop->alpha);
        if (backdrop->elapsed >= BACKDROP_FADE_SECONDS)
            backdrop->fadeLink.Unlink();
        backdrop = next;
    }
}

// The texture returned belongs to the cache, and callers do not release it. A file that fails to
// load is not remembered, so the next call tries it again.
GrTexture* BorderArtTexture(const char16_t* name) {
    const uint32_t hash = StrHashI(name);
    for (const BorderArt& art : s_borderArt)
        if (art.hash == hash && !StrCmpI(art.name, name))
            return art.texture;
    GrTexture* texture = GrTex2dCreateFromFile(name, 0, MemCategoryGetUI(), 0, LOAD_PRIORITY_NORMAL);
    if (!texture)
        return nullptr;
    s_borderArt.Add(BorderArt{hash, StrDup(name), texture});
    return texture;
}

void FreeBorderArt() {
    for (const BorderArt& art : s_borderArt) {
        art.texture->Release();
        MEM_FREE(art.name);
    }
    s_borderArt.Free();
}

// The four grid lines of one axis from a..b (possibly mirrored) with border
// widths lo and hi, and their texture coordinates inset by half a texel
// into [0, 1] over an art side of `side` texels.
void BorderAxis(float a, float b, float lo, float hi, float side, float pos[4], float tex[4]) {
    // From 0 to 100 with borders of 16 and a side of 64, the lines lie at 0, 16, 84 and 100. The
    // raw coordinates are 0, 0.25, 0.75 and 1; the inset of 0.5 / 64 squeezes them to about 0.008,
    // 0.254, 0.746 and 0.992.
    const float span = std::fabs(b - a);
    // For a mirrored axis, where b is less than a, the borders must still step inward from both
    // ends.
    const float dir = b >= a ? 1.0f : -1.0f;
    float first = lo, second = hi;
    // With a span of 20 and borders of 16 both become 10, so the two inner lines meet and the
    // middle has no width. The art is cropped, not squeezed, as the coordinates come from the cut
    // widths. The sum is above 0 here, because the span is not negative.
    if (span < lo + hi) {
        // Too small for both borders: cut them where their shares meet.
        first = lo / (lo + hi) * span;
        second = span - first;
    }
    pos[0] = a;
    pos[1] = a + dir * first;
    pos[2] = b - dir * second;
    pos[3] = b;
    // Keeps the outermost samples on texel centres, so that filtering does not reach over the edge
    // of the art.
    const float inset = 0.5f / side;
    const float raw[4] = {0, first / side, 1 - second / side, 1};
    for (int i = 0; i < 4; ++i)
        tex[i] = inset + raw[i] * (1 - 2 * inset);
}

uint32_t CountDescendants(const Frame* frame) {
    uint32_t count = 0;
    for (const Frame* child = frame->childList.Head(); child; child = frame->childList.Next(child))
        count += 1 + CountDescendants(child);
    return count;
}

bool Whole(float v) { return v == std::floor(v); }

void LogFrameMetrics(const Frame* frame) {
    const Rect2f& s = frame->screen;
    const float w = RectWidth(s), h = RectHeight(s);
    const uint32_t descendants = CountDescendants(frame);
    // Whole numbers are logged without decimals; one fractional value switches all four to two
    // decimals.
    if (Whole(s.x0) && Whole(s.y0) && Whole(w) && Whole(h))
        LogPrintfA(LOG_DEBUG, "ScreenPos:(%01.0f, %01.0f)   Size:(%01.0f, %01.0f)   DescendantCount:(%u)", s.x0, s.y0, w,
                   h, descendants);
    else
        LogPrintfA(LOG_DEBUG, "ScreenPos:(%01.2f, %01.2f)   Size:(%01.2f, %01.2f)   DescendantCount:(%u)", s.x0, s.y0, w,
                   h, descendants);
}

// The white material of outlines and flat fills, made on first use.
GrMaterial* SolidMaterial() {
    if (!s_solidMaterial) {
        GrTexture* white = GrBuildColorTextureDefault(0xFFFFFFFF);
        s_solidMaterial = GrMaterialCreateFromTexture(white, CONTENT_IMAGE_MODE, 0, 0);
        if (white)
            white->Release();
    }
    return s_solidMaterial;
}

// A content model of one geometry set and one material, in the frame's own
// space; the set goes to the model (released here either way). Null when
// the set or the model could not be made.
GrModel* GeoSetModel(GrGeoSet* geoset, GrMaterial* material) {
    GrIdObject* geometry = geoset ? GrGeoAsIdObject(geoset) : nullptr;
    GrModel* model = geometry ? GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr) : nullptr;
    if (geoset)
        GrGeoRelease(geoset);
    if (!model)
        return nullptr;
    GrModelSetDebugToken(model, FRAME_CONTENT_MODEL_TAG, 0);
    GrModelSetLayer(model, FRAME_CONTENT_MODEL_LAYER);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelResetTransform(model, 0);
    return model;
}

// A one-pixel ring around (0, 0, w, h): eight vertices, eight triangles.
void AddDebugOutline(Frame* frame, float w, float h) {
    // Called also for its effect: it makes s_solidMaterial, which is passed on below.
    if (!SolidMaterial())
        return;
    const float p = FrameGetPixelSize();
    // The ring is at most half the frame wide, so that in a tiny frame the inner corners meet but
    // do not cross: a width of 1 with a pixel size of 1 gives 0.5.
    const float ix = std::fmin(p, w / 2), iy = std::fmin(p, h / 2);
    const QuadVertex vertices[8] = {{0, 0, 0, 0, 0},       {w, 0, 0, 1, 0},           {w, h, 0, 1, 1},
                                    {0, h, 0, 0, 1},       {ix, iy, 0, 0, 0},         {w - ix, iy, 0, 1, 0},
                                    {w - ix, h - iy, 0, 1, 1}, {ix, h - iy, 0, 0, 1}};
    static constexpr uint16_t indices[24] = {0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    GrModel* model =
        GeoSetModel(GrGeoCreate(8, QUAD_FVF, vertices, 24, indices, MemCategoryGetUI(), 0), s_solidMaterial);
    if (!model)
        return;
    const bool parentArranges = frame->styles & FRAME_STYLE_PARENT_ARRANGES;
    const bool parentMeasures = frame->styles & FRAME_STYLE_PARENT_MEASURES;
    const bool hovered = frame->state & FRAME_STATE_MOUSE_FOCUS;
    const uint8_t alpha = hovered ? 255 : 47;
    // The order is blue, green, red, alpha. A frame its parent arranges is blue, one it measures
    // red, one with both magenta, and one with neither green.
    const uint8_t color[4] = {static_cast<uint8_t>(parentArranges ? 255 : 0),
                              static_cast<uint8_t>(parentArranges || parentMeasures ? 0 : 255),
                              static_cast<uint8_t>(parentMeasures ? 255 : 0), alpha};
    GrModelSetColor(model, color);
    // Goes into the highest layer, and its alpha of 255 or 47 is scaled by the frame's opacity
    // like that of other content.
    AddModels(frame, 1, &model, CONTENT_ENTRY_SNAPPED, alpha, FRAME_CONTENT_LAYERS - 1, 0);
    if (hovered && EvtOsIsKeyDown(DEBUG_KEY))
        LogFrameMetrics(frame);
}

Matrix43 Identity() {
    Matrix43 m;
    m.SetIdentity();
    return m;
}

}  // namespace

// ---- parameters ----

FrameContentParams::FrameContentParams() {
    // A texture index the caller leaves alone thus shows its whole texture.
    for (Matrix43& m : m_textureTransforms)
        m.SetIdentity();
}

void FrameContentParams::SetLayer(uint32_t value) {
    ASSERTMSG(value < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    layer = value;
}

void FrameContentParams::SetMaterial(GrMaterial* value, Coord2f dims) {
    ASSERTMSG(value, "material");
    material = value;
    materialDims = dims;
}

void FrameContentParams::SetMaterialIntDims(GrMaterial* value, Coord2u dims) {
    SetMaterial(value, Coord2f{static_cast<float>(dims.x), static_cast<float>(dims.y)});
}

// The size only feeds the half-texel shift, which makes no visible difference on a texture of one
// flat colour such as FrameAddContentSolid uses.
void FrameContentParams::SetMaterialDefault(GrMaterial* value) { SetMaterial(value, Coord2f{4.0f, 4.0f}); }

void FrameContentParams::SetModelRect(const Rect2f& rect) {
    ASSERTMSG(rect.x0 <= rect.x1 && rect.y0 <= rect.y1, "MathRectIsValid(modelRect)");
    ASSERTMSG(InContentRange(rect.x0) && InContentRange(rect.y0) && InContentRange(rect.x1) && InContentRange(rect.y1),
              "MathInRangeFirstLast(modelRect, -SIZE_LIMIT, SIZE_LIMIT)");
    modelRect = rect;
}

void FrameContentParams::SetRotation(float angle) {
    rotation = angle;
    // Infinity stands for the middle of the rectangle. FrameAddContentModel works it out, because
    // the rectangle may be set later and may change when it is snapped.
    rotationCenter = Coord2f{INFINITY, INFINITY};
}

void FrameContentParams::SetRotationAbout(float angle, Coord2f center) {
    rotation = angle;
    // Measured from the rectangle's x0, y0 corner, not from the frame's origin.
    rotationCenter = center;
}

void FrameContentParams::SetTextureTransforms(const Matrix43& m) {
    for (uint32_t i = 0; i < FRAME_CONTENT_MAX_TEXTURE_COORDINATES; ++i) {
        m_textureTransforms[i] = m;
        // Zero sends SetTextureTransforms back to the material's size, also for an index that had
        // an artwork size before.
        artworkDims[i] = Coord2f{0, 0};
    }
}

void FrameContentParams::SetTextureRects(const Rect2f& rect) { SetTextureTransforms(FrameTextureRectTransform(rect)); }

void FrameContentParams::SetTextureTransform(uint32_t textureIndex, const Matrix43& m, Coord2f artwork) {
    ASSERTMSG(textureIndex < FRAME_CONTENT_MAX_TEXTURE_COORDINATES, "textureIndex < arrsize(m_textureTransforms)");
    ASSERTMSG(artwork.x >= artwork.y, "artworkDims.x >= artworkDims.y");
    ASSERTMSG(artwork.x <= MAX_ARTWORK_SIZE && artwork.y <= MAX_ARTWORK_SIZE, "artworkDims <= MAX_ARTWORK_SIZE");
    m_textureTransforms[textureIndex] = m;
    artworkDims[textureIndex] = artwork;
}

void FrameContentParams::SetTextureRect(uint32_t textureIndex, const Rect2f& rect, Coord2f artwork) {
    SetTextureTransform(textureIndex, FrameTextureRectTransform(rect), artwork);
}

Matrix43 FrameTextureRectTransform(const Rect2f& r) {
    Matrix43 m = Identity();
    m.m[0][0] = r.x1 - r.x0;
    m.m[0][3] = r.x0;
    m.m[1][1] = r.y1 - r.y0;
    // The rectangle's y runs upward while t runs downward, so it is turned over here. The bottom
    // quarter, y from 0 to 0.25, gets an offset of 0.75 and a scale of 0.25, which is t from 0.75
    // to 1.
    m.m[1][3] = 1.0f - r.y1;
    return m;
}

// ---- adding content ----

void FrameAddContentModel(uint32_t frameId, const FrameContentParams& params) {
    ASSERTMSG(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(params.IsLayerSpecified(), "params.IsLayerSpecified()");
    ASSERTMSG(params.IsMaterialSpecified(), "params.IsMaterialSpecified()");
    ASSERTMSG(params.IsModelRectSpecified(), "params.IsModelRectSpecified()");
    Rect2f r = params.modelRect;
    // Snapped before the test below, so a rectangle that rounds to nothing is dropped, and dropped
    // before a quad is taken from the pool.
    if (params.snapToPixels)
        r = Rect2f{FrameSnapToPixels(r.x0), FrameSnapToPixels(r.y0), FrameSnapToPixels(r.x1), FrameSnapToPixels(r.y1)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1)
        return;
    const float w = RectWidth(r), h = RectHeight(r);
    // One infinite coordinate is enough to mean the middle.
    const bool centred = std::isinf(params.rotationCenter.x) || std::isinf(params.rotationCenter.y);
    const Coord2f centre = centred ? Coord2f{w / 2, h / 2} : params.rotationCenter;

    GrModel* model = TakeQuad(params.material);
    // Blue, green, red and alpha, as the device's colours lie in memory.
    const uint8_t color[4] = {static_cast<uint8_t>(params.color), static_cast<uint8_t>(params.color >> 8),
                              static_cast<uint8_t>(params.color >> 16), static_cast<uint8_t>(params.color >> 24)};
    GrModelSetColor(model, color);
    SetTextureTransforms(model, params);

    // The quad's place goes through the world transform, which the models
    // made after it read as their own (GrModelResetTransform): it is left
    // as it was.
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    if (params.rotation != 0) {
        // The pivot in the frame's space. Shifting it to the origin and back keeps it in place
        // while the quad turns: for x from 10 to 30 and y from 0 to 10, turned about the middle,
        // it is (20, 5).
        const Coord3f to{r.x0 + centre.x, r.y0 + centre.y, 0};
        const Coord3f back{-to.x, -to.y, 0};
        const Coord3f axis{0, 0, -1};
        GrTransTranslate(GR_TRANSFORM_WORLD, &to);
        GrTransRotate(GR_TRANSFORM_WORLD, &axis, params.rotation);
        GrTransTranslate(GR_TRANSFORM_WORLD, &back);
    }
    // Maps the unit square onto the rectangle: its corner (0, 0) lands on x0, y0 and its corner
    // (1, 1) on x1, y1.
    const Coord3f scale{w, h, 1};
    const Coord3f offset{r.x0, r.y0, 0};
    GrTransScaleTranslate(GR_TRANSFORM_WORLD, &scale, &offset);
    GrModelResetTransform(model, 0);
    GrTransPop(GR_TRANSFORM_WORLD, 1);

    // FrameSetContentLayerConstant can later overwrite this constant for a whole layer without a
    // rebuild.
    const float inner[4] = {params.innerRect.x0, params.innerRect.y0, params.innerRect.x1, params.innerRect.y1};
    GrModelSetShaderConstant(model, FRAME_CONTENT_INNER_RECT_TOKEN, inner);
    // A negative value means that the caller gave none.
    if (params.modelParam >= 0)
        GrModelSetFeatureConstant(model, params.modelParam);
    AddModels(frame, 1, &model, CONTENT_ENTRY_POOLED, static_cast<uint8_t>(params.color >> 24), params.layer, 0);
}

void FrameAddContentUserModel(uint32_t frameId, const FrameContentModelParams& params) {
    ASSERTMSG(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(params.IsLayerSpecified(), "params.IsLayerSpecified()");
    ASSERTMSG(params.IsModelSpecified(), "params.IsModelSpecified()");
    // The entry needs a reference of its own, as ReleaseEntry drops one at the next rebuild while
    // the caller still holds the model.
    params.model->AddRef();
    AddModels(frame, 1, &params.model, CONTENT_ENTRY_EXACT, params.alpha, params.layer,
              CONTENT_ENTRY_FLAG_OWN_DEPTH | (params.clearDepth ? CONTENT_ENTRY_FLAG_CLEAR_DEPTH : 0));
}

void FrameAddContentMesh(uint32_t frameId, uint32_t layer, GrMaterial* material, const FrameContentMeshVertex* vertices,
                         uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) {
    ASSERTMSG(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    ASSERTMSG(material, "material");
    // An unusable mesh is dropped without a model. The indices must form whole triangles, and
    // 0x10000 is the number of vertices a 16-bit index can tell apart.
    if (!vertexCount || !indexCount || indexCount % 3 || vertexCount > 0x10000)
        return;
    // One index past the vertices rejects the whole mesh, as drawing it would read beyond the
    // buffer.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return;
    GrModel* model = GeoSetModel(
        GrGeoCreate(vertexCount, MESH_FVF, vertices, indexCount, indices, MemCategoryGetUI(), 0), material);
    if (!model)
        return;
    AddModels(frame, 1, &model, CONTENT_ENTRY_EXACT, 255, layer, 0);
}

void FrameAddContentQuad(uint32_t frameId, const Rect2f& rect, GrMaterial* material, Coord2f textureSize,
                         Coord2f textureOrigin, uint32_t layer) {
    ASSERTMSG(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    ASSERTMSG(material, "model");
    const Rect2f r{FrameSnapToPixels(rect.x0), FrameSnapToPixels(rect.y0), FrameSnapToPixels(rect.x1),
                   FrameSnapToPixels(rect.y1)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1)
        return;
    // The origin is the top-left corner in texture coordinates, with t downward: origin (0.5, 0)
    // and size (0.5, 1) show the right half.
    GrModel* model = TexturedQuad(r, material, textureOrigin.x, textureOrigin.y, textureOrigin.x + textureSize.x,
                                  textureOrigin.y + textureSize.y);
    AddModels(frame, 1, &model, CONTENT_ENTRY_SNAPPED, 255, layer, 0);
}

void FrameAddContentBorderArt(uint32_t frameId, const Rect2f& rect, const char16_t* artFilename, Coord2u artDims,
                              uint32_t layer) {
    ASSERTMSG(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    // Subtracting 1 flips the lowest set bit and those below it, so only a power of two leaves
    // nothing: 64 & 63 is 0, but 96 & 95 is 64. Zero needs the test of its own.
    ASSERTMSG(artDims.x && !(artDims.x & (artDims.x - 1)), "MathIsPow2(artDims.x)");
    ASSERTMSG(artDims.y && !(artDims.y & (artDims.y - 1)), "MathIsPow2(artDims.y)");
    ASSERTMSG(artDims.x >= artDims.y, "artDims.x >= artDims.y");
    ASSERTMSG(artFilename, "artFilename");
    ASSERTMSG(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    const float w = static_cast<float>(artDims.x), h = static_cast<float>(artDims.y);
    float xs[4], us[4], ys[4], ts[4];
    // Each border takes a third of the art, at one unit per texel, unless the rectangle is too
    // small for both.
    BorderAxis(rect.x0, rect.x1, w / 3, w / 3, w, xs, us);
    BorderAxis(rect.y0, rect.y1, h / 3, h / 3, h, ys, ts);
    // Rows run upward from y0 while t runs downward from the art's top.
    QuadVertex vertices[16];
    // Lays out a grid of 4 by 4 points, with row r and column c at index r * 4 + c.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            vertices[r * 4 + c] = QuadVertex{xs[c], ys[r], 0, us[c], ts[3 - r]};
    uint16_t indices[54];
    int n = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const uint16_t i = static_cast<uint16_t>(r * 4 + c);
            // Two triangles for each of the nine cells, 54 indices in all. The cell at r = 1, c =
            // 2 starts at 6 and gives 6, 7, 10 and 10, 7, 11.
            const uint16_t quad[6] = {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 4),
                                      static_cast<uint16_t>(i + 4), static_cast<uint16_t>(i + 1),
                                      static_cast<uint16_t>(i + 5)};
            for (uint16_t q : quad)
                indices[n++] = q;
        }
    }
    GrTexture* texture = BorderArtTexture(artFilename);
    GrMaterial* material =
        texture ? GrMaterialCreateFromTexture(texture, CONTENT_IMAGE_MODE, BORDER_ART_MATERIAL_FLAGS, 0) : nullptr;
    if (!material)
        return;
    GrModel* model = GeoSetModel(GrGeoCreate(16, QUAD_FVF, vertices, 54, indices, MemCategoryGetUI(), 0), material);
    // The model holds the material from here on; without a model this was the last use of it. The
    // texture is not released, as it belongs to the cache.
    material->Release();
    if (!model)
        return;
    AddModels(frame, 1, &model, CONTENT_ENTRY_SNAPPED, 255, layer, 0);
}

uint32_t FrameGetBorderArtCount() { return s_borderArt.Count(); }

GrMaterial* FrameContentGetBackdropMaterial() { return s_backdropMaterial; }

uint8_t FrameContentGetBackdropAlpha(uint32_t frameId) {
    const Frame* frame = FrameFromId(frameId);
    return frame->backdrop ? frame->backdrop->alpha : 0;
}

// No reference is added, so the caller hands its own over to the frame and must not release the
// models itself.
void FrameContentAddSnapped(uint32_t frameId, uint32_t count, GrModel* const* models, uint32_t layer) {
    ASSERTMSG(frameId, "frameId");
    AddModels(FrameFromId(frameId), count, models, CONTENT_ENTRY_SNAPPED, 255, layer, 0);
}

void FrameAddContentSolid(uint32_t frameId, const Rect2f& rect, uint32_t color, uint32_t layer) {
    GrMaterial* material = SolidMaterial();
    // Written as a negated comparison so that NaN is turned away too, before SetModelRect could
    // assert on it.
    if (!material || !(rect.x1 > rect.x0 && rect.y1 > rect.y0))
        return;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetMaterialDefault(material);
    params.SetModelRect(rect);
    params.SetColor(color);
    FrameAddContentModel(frameId, params);
}

void FrameFillContent(uint32_t frameId, uint32_t kind, uint32_t value, const Rect2f& rect, uint32_t layer) {
    ASSERTMSG(frameId, "frameId");
    FrameContentFillRecord record{kind, value, rect, layer};
    FrameMsgSend(FrameFromId(frameId), FRAME_MSG_CONTENT_FILL, &record, nullptr);
}

void FrameSetContentLayerConstant(uint32_t frameId, uint32_t layer, const float value[4]) {
    Frame* frame = FrameFromId(frameId);
    // The layer exists only once something has been added to it or to a higher one. The value
    // lasts until the next rebuild, which replaces the models.
    if (layer >= frame->layers.Count())
        return;
    for (const FrameContentEntry& entry : frame->layers[layer])
        GrModelSetShaderConstant(entry.model, FRAME_CONTENT_INNER_RECT_TOKEN, value);
}

void FrameSetContentLayerParam(uint32_t frameId, uint32_t layer, float value) {
    Frame* frame = FrameFromId(frameId);
    if (layer >= frame->layers.Count())
        return;
    for (const FrameContentEntry& entry : frame->layers[layer])
        GrModelSetFeatureConstant(entry.model, value);
}

// All calls share one static array, so the pointer handed out holds only until the next call, for
// whatever frame that is. No references are added.
uint32_t FrameGetContentModels(uint32_t frameId, uint32_t layer, GrModel* const** models) {
    Frame* frame = FrameFromId(frameId);
    static TArray<GrModel*> s_out;
    s_out.Clear();
    if (layer < frame->layers.Count())
        for (const FrameContentEntry& entry : frame->layers[layer])
            s_out.Add(entry.model);
    *models = s_out.Data();
    return s_out.Count();
}

void FrameInvalidate(uint32_t frameId) { FrameContentQueue(FrameFromId(frameId)); }

// ---- opacity ----

void FrameSetOpacity(uint32_t frameId, float opacity) {
    Frame* frame = FrameFromId(frameId);
    opacity = FrameClamp01(opacity);
    if (opacity == frame->opacity)
        return;
    frame->opacity = opacity;
    // Starts from the product over the parents, as ApplyOpacity only works downward. It may send
    // messages, so the frame can be gone afterwards.
    ApplyOpacity(frame, EffectiveOpacity(frame));
}

float FrameGetOpacity(uint32_t frameId) { return FrameFromId(frameId)->opacity; }
float FrameGetEffectiveOpacity(uint32_t frameId) { return EffectiveOpacity(FrameFromId(frameId)); }

void FrameSetTweenFocusHandler(void (*handler)(uint32_t frameId)) { s_focusHandler = handler; }

namespace {

void FocusAtEnd(uint32_t ownerFrameId, float*, void*) {
    if (s_focusHandler)
        s_focusHandler(ownerFrameId);
}

}  // namespace

void FrameTweenOpacity(uint32_t frameId, float source, float target, float seconds, uint32_t flags) {
    ASSERTMSG(seconds >= 0.0f, "seconds >= 0.0f");
    ASSERTMSG(source >= 0.0f, "sourceOpacity >= 0.0f");
    ASSERTMSG(source <= 1.0f, "sourceOpacity <= 1.0f");
    ASSERTMSG(target >= 0.0f, "targetOpacity >= 0.0f");
    ASSERTMSG(target <= 1.0f, "targetOpacity <= 1.0f");
    Frame* frame = FrameFromId(frameId);
    // With no duration the opacity jumps to the target, yet the tween is still started below with
    // its end callback. Otherwise source is used only when flag 4 is set; without it the fade
    // begins at the present opacity.
    if (seconds == 0)
        FrameSetOpacity(frameId, target);
    else if (flags & 4)
        FrameSetOpacity(frameId, source);
    if (!FrameMsgAlive(frame))
        return;
    // The tween runs on a copy. If it wrote into opacity directly, FrameSetOpacity would find the
    // value unchanged and return without passing it to the models.
    frame->tweenOpacity = frame->opacity;
    // Flag 2 wins over flag 1: with both set the focus handler runs and the frame is not
    // destroyed.
    const FrameTweenCallback done = (flags & 2) ? FocusAtEnd : (flags & 1) ? FrameTweenDestroyOwner : nullptr;
    FrameTweenStart(frameId, &frame->tweenOpacity, seconds, target, FRAME_TWEEN_LINEAR, FRAME_TWEEN_FLAG_OPACITY, done,
                    nullptr);
}

void FrameTweenSetOwnerOpacity(uint32_t ownerFrameId, const float* value) {
    Frame* frame = FrameFromIdOrNull(ownerFrameId);
    // Other tweens may have the same owner; only the one that runs on this frame's tweenOpacity
    // changes its opacity.
    if (frame && value == &frame->tweenOpacity)
        FrameSetOpacity(ownerFrameId, *value);
}

// ---- life, rebuild and transforms ----

void FrameContentInit(Frame* frame) {
    if (frame->styles & FRAME_STYLE_MODAL)
        BackdropCreate(frame);
    // A new frame is drawn for the first time by the next FrameContentAdvance, when its classes
    // can answer the content messages.
    FrameContentQueue(frame);
    FrCacheOnFrameCreated();
}

void FrameContentRelease(Frame* frame) {
    ReleaseModels(frame);
    FrameTextKeptRelease(frame);
    if (frame->backdrop)
        BackdropDestroy(frame);
    frame->layers.Free();
    frame->layerMask = 0;
    // Leaves the queue, so that FrameContentAdvance does not rebuild a frame whose record is
    // waiting for the pool.
    frame->dirtyLink.Unlink();
    FrCacheForgetOffscreen(frame);
    FrCacheOnFrameDestroyed();
}

void FrameContentQueue(Frame* frame) {
    // Queued last already (a frame redrawn many times before an update,
    // such as an edit box typed into): nothing moves.
    if (s_dirty.Tail() == frame)
        return;
    // A frame already queued moves to the end instead of being entered twice.
    frame->dirtyLink.Unlink();
    s_dirty.InsertTail(frame);
}

void FrameContentOnStateChange(Frame* frame, uint32_t oldState) {
    const uint32_t changed = oldState ^ frame->state;
    const bool wasHidden = (oldState & FRAME_HIDDEN_MASK) != 0;
    const bool hidden = (frame->state & FRAME_HIDDEN_MASK) != 0;
    FrCacheOnStateChange(frame->state, changed);
    // FrameStateChange calls this before it passes the change on to the children. Queuing them is
    // enough, as the rebuild looks at their state later, when it is final.
    if (wasHidden != hidden)
        QueueSubtree(frame);
    else if ((s_textDebug && (changed & FRAME_STATE_TEXT_TRACKED)) ||
             (s_debugOverlay && (changed & FRAME_STATE_MOUSE_FOCUS)))
        FrameContentQueue(frame);
}

void FrameContentQueueAll() {
    if (FrameRootExists())
        QueueSubtree(FrameGetRoot());
}

void FrameSetDebugOverlay(bool on) {
    if (on == s_debugOverlay)
        return;
    s_debugOverlay = on;
    FrameContentQueueAll();
}

void FrameSetTextDebug(bool on) {
    if (on == s_textDebug)
        return;
    s_textDebug = on;
    if (FrameRootExists()) {
        // The texts may take another size in this mode, so all frames are placed anew before they
        // are redrawn.
        FramePlaceAll();
        FrameContentQueueAll();
    }
}

// Takes effect at the next FrameContentAdvance, which compares the values with those last used and
// queues every frame under the root when they differ.
void FrameContentSetDepthRange(float nearDist, float farDist) {
    s_near = nearDist;
    s_far = farDist;
}

void FrameContentSetTransforms(Frame* frame) {
    // Matches no entry kind, so the first entry loads its transform in any case, even after the
    // backdrop has changed the view.
    uint32_t loaded = ~0u;
    if (frame->backdrop && frame->backdrop->model) {
        // The backdrop covers the screen wherever its frame stands: the
        // frame's projection with the screen's own origin.
        LoadFrameTransform(frame, CONTENT_ENTRY_SNAPPED);
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        const Coord3f origin{0, 0, s_near};
        GrTransTranslate(GR_TRANSFORM_VIEW, &origin);
        GrModelCaptureFrustum(frame->backdrop->model);
    }
    for (uint32_t layer = frame->layers.Count(); layer-- > 0;) {
        for (const FrameContentEntry& entry : frame->layers[layer]) {
            // Pooled quads share the rounded origin with snapped models. The transform is loaded
            // again only when the form changes from one entry to the next.
            const uint32_t form = entry.kind == CONTENT_ENTRY_EXACT ? CONTENT_ENTRY_EXACT : CONTENT_ENTRY_SNAPPED;
            if (form != loaded) {
                LoadFrameTransform(frame, form);
                loaded = form;
            }
            GrModelCaptureFrustum(entry.model);
        }
    }
}

void FrameContentLoadTransform(Frame* frame) { LoadFrameTransform(frame, CONTENT_ENTRY_SNAPPED); }

void FrameContentAdvance(float elapsed) {
    BackdropsAdvance(elapsed);
    if (s_near != s_lastNear || s_far != s_lastFar) {
        s_lastNear = s_near;
        s_lastFar = s_far;
        if (FrameRootExists())
            QueueSubtree(FrameGetRoot());
    }
    // The head is read anew each time, because handlers may queue, move or destroy other frames.
    // Unlinking first lets a frame queued during its own rebuild come round again in this loop, so
    // a handler that queues its frame on each rebuild would keep it from ending.
    while (Frame* frame = s_dirty.Head()) {
        frame->dirtyLink.Unlink();
        RebuildOne(frame);
    }
}

// Frees only what is idle: quads in frames are not in the pool and go on living. The geometry, the
// border-art textures and new quads are made again on demand.
void FrameFlushModelCache() {
    FreeBorderArt();
    for (GrModel* model : s_quadPool)
        model->Release();
    s_quadPool.Free();
    if (s_quadGeometry)
        GrGeoRelease(s_quadGeometry);
    s_quadGeometry = nullptr;
}

uint32_t FrameGetPooledQuadCount() { return s_quadPool.Count(); }

// Does not release the models still in frames; that is the work of FrameContentRelease, so the
// frames should be destroyed first, as they also need the pool list for their quads.
void FrameContentShutdown() {
    s_dirty.UnlinkAll();
    FrameFlushModelCache();
    s_near = 1.0f;
    s_far = 2.0f;
    // Back to 0, so that a new start again finds the depth range changed and queues the whole
    // tree.
    s_lastNear = s_lastFar = 0.0f;
    s_textDebug = false;
    s_debugOverlay = false;
    if (s_solidMaterial)
        s_solidMaterial->Release();
    s_solidMaterial = nullptr;
}
