#pragma once
// The post-processing's render surfaces, numbered 0 to 25 (26 is none):
// the screen pool, reduced-size, depth, luminance and shadow-map targets,
// their render size and scale, the bound (colour, depth) pair and the frame
// the passes draw in. Render thread only; one module-level state.

#include <cstdint>

class GrTexture;

enum PostSurface : uint32_t {
    POST_SURFACE_BACK_BUFFER = 0,
    POST_SURFACE_FINAL = 1,
    POST_SURFACE_RT_SCREEN_A = 2,  // also the normal/specular/depth buffer
    POST_SURFACE_RT_SCREEN_B = 3,  // also the light buffer
    POST_SURFACE_RT_SCREEN_C = 4,
    POST_SURFACE_SSAO_A = 5,
    POST_SURFACE_SSAO_B = 6,
    POST_SURFACE_SSAO = 7,
    POST_SURFACE_HALF_A = 8,
    POST_SURFACE_HALF_B = 9,
    POST_SURFACE_QUARTER_A = 10,
    POST_SURFACE_QUARTER_B = 11,
    POST_SURFACE_LUMINANCE_A = 12,
    POST_SURFACE_LUMINANCE_B = 13,
    POST_SURFACE_ADAPTED_A = 14,
    POST_SURFACE_ADAPTED_B = 15,
    POST_SURFACE_LINEAR_DEPTH = 16,
    POST_SURFACE_DEPTH = 17,
    POST_SURFACE_QUARTER_DEPTH = 18,
    POST_SURFACE_HALF_DEPTH = 19,
    POST_SURFACE_SHADOW_A = 20,
    POST_SURFACE_SHADOW_B = 21,
    POST_SURFACE_SHADOW_BACKLIGHT = 22,
    POST_SURFACE_LIGHT_LOOKUP = 23,
    POST_SURFACE_SHADOW_DEPTH = 24,
    POST_SURFACE_OBJECT_ID = 25,
    POST_SURFACES = 26,  // also "none"
};

// The effective render size for a device of w x h at scale s (0.7, 1.0 or
// 1.5), an aspect (0 free) and the sub- and super-sampling limits: no
// sub-sampling below the lower limit's width, none above the upper's; each
// side under 5 becomes 4.
void PostProcCalcRenderSize(uint32_t w, uint32_t h, float scale, float aspect, float limitLow, float limitHigh,
                            uint32_t out[2]);

// Sizes of surface n for a render size: created is what the texture is
// made with, reported what PostProcGetSurfaceSize answers (they differ for
// 12, 13 and 24). shadow: sizes A, B, C and D (side each).
struct PostProcSurfaceSizes {
    uint32_t created[2];
    uint32_t reported[2];
};
PostProcSurfaceSizes PostProcCalcSurfaceSize(uint32_t n, const uint32_t render[2], const uint32_t shadow[4]);
// The surface's texture format (GrFormat), GR_FORMATS for 0 and 25.
uint32_t PostProcSurfaceFormat(uint32_t n);

// ---- Life cycle --------------------------------------------------------------

// Makes the 2D renderer and the pass meshes, records the mask and creates
// the surfaces at the next frame. compute: the MLAA compute module is wanted
// (its text is not part of this program: the compute layer is started and
// shut down again, and the module stays unloaded).
bool PostProcCreateSurfaces(uint32_t mask, bool compute);
// Adds surfaces to the mask; they are made at the next frame.
void PostProcAddSurfaces(uint32_t mask);
void PostProcReleaseSurfaces();
bool PostProcSurfacesCreated();
uint32_t PostProcGetSurfaceMask();

// ---- Surfaces and targets ------------------------------------------------------

// The texture of surface n, null when it does not exist.
GrTexture* PostProcGetTarget(uint32_t n);
void PostProcGetSurfaceSize(uint32_t n, uint32_t size[2]);
void PostProcGetRenderSize(uint32_t size[2]);
// Colour n (none for 26) with 17 as depth when asked. A pair already bound
// sends nothing.
void PostProcBindTarget(uint32_t n, bool depth);
void PostProcBindTargets(uint32_t colour, uint32_t depth);
// flags: 1 colour, 2 depth (and binds the depth surface), 4 stencil.
void PostProcClearTarget(uint32_t n, uint32_t flags, uint32_t value);
// Releases the active target and forgets the bound pair.
void PostProcUnbind();

// ---- Frame and scaling -----------------------------------------------------------

// Brings the surfaces up to date and begins the 2D frame; false when there
// are none (a minimised window: no post-processing this frame).
bool PostProcBeginFrame();
void PostProcEndFrame();
bool PostProcInFrame();
// limits null: 0 and 1000000.
void PostProcSetScaling(float scale, float aspect, const float limits[2]);
float PostProcGetRenderScale();
// Whether the render size differs from the device's size at the scaling
// set now (also before the next frame makes the surfaces at it): false
// without surfaces or a device size.
bool PostProcIsRenderScaled();
void PostProcSetShadowSize(uint32_t size);
void PostProcSetShadowSizeB(uint32_t size);
void PostProcSetBacklightShadowSize(uint32_t size);

// The surfaces' creation count (every re-creation adds one): tests and
// tools see when the set was rebuilt.
uint32_t PostProcGetSurfaceGeneration();
