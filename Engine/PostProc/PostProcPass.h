#pragma once
// The image passes of the post-processing: each draws one quad through the
// 2D renderer into a surface with its built-in material (shaders of the
// program's own assembly), the source surfaces as textures and its shader
// constants. Materials are made once per pass kind and texture set. Every
// pass can be traced (name, source and destination) for tools and tests.
// Render thread only, between PostProcBeginFrame and PostProcEndFrame.

#include <cstdint>

class GrTexture;
class GrMaterial;

// The pass kinds: one material cache slot each.
enum PostPassKind : uint32_t {
    POST_PASS_COPY = 0,
    POST_PASS_COPY_SCALED,
    POST_PASS_DOWN_SAMPLE,
    POST_PASS_DOWN_SAMPLE_INTENSITY,
    POST_PASS_BLUR_HORIZONTAL,
    POST_PASS_BLUR_VERTICAL,
    POST_PASS_BLEND_SCALED,
    POST_PASS_BLEND_SCALED_ADD,
    POST_PASS_DEPTH_BLUR,
    POST_PASS_DOF_SPLIT,
    POST_PASS_DOF_MERGE,
    POST_PASS_LIGHT_RAYS_PREPARE,
    POST_PASS_LIGHT_RAYS,
    POST_PASS_LUMINANCE,
    POST_PASS_TONE_MAP,
    POST_PASS_SELECTION,
    POST_PASS_SELECTION_FRESH,
    POST_PASS_COMBINE,
    POST_PASS_FXAA,
    POST_PASS_SMAA_EDGES,
    POST_PASS_SMAA_EDGES_HIGH,
    POST_PASS_SMAA_WEIGHTS,
    POST_PASS_SMAA_BLEND,
    POST_PASS_SSAO_DEPTH,
    POST_PASS_SSAO,
    POST_PASS_SSAO_BLUR,
    POST_PASS_SSAO_COMPOSITE,
    POST_PASS_FILL,
    POST_PASS_KINDS,
};

// The built-in material image (a TMAT file in memory) of a pass kind, made
// on first use. Exposed so that the tests can validate every one.
const uint8_t* PostProcPassMaterialImage(uint32_t kind, uint32_t* bytes);
uint32_t PostProcPassTextureCount(uint32_t kind);
const char* PostProcPassKindName(uint32_t kind);
// Drops every cached material (on surface re-creation and shutdown).
void PostProcReleasePassMaterials();
// Cached materials in all slots.
uint32_t PostProcPassMaterialCount();

// ---- Trace -----------------------------------------------------------------------

struct PostProcTraceEntry {
    const char* name;
    uint32_t source;  // 26: none
    uint32_t dest;
};
void PostProcTraceEnable(bool on);
void PostProcTraceClear();
uint32_t PostProcTraceCount();
const PostProcTraceEntry& PostProcTraceGet(uint32_t index);

// ---- Passes ------------------------------------------------------------------------

// A copy; nothing when both are the same texture. From the back buffer a
// device copy (render scale 1 and equal sizes asserted).
void PostProcCopy(uint32_t source, uint32_t dest, float scale);
void PostProcDownSample(uint32_t source, uint32_t dest, const float threshold[4], bool intensity);
void PostProcBlur(uint32_t source, uint32_t dest, bool horizontal, float radiusScale, float width);
void PostProcBlendScaled(uint32_t source, uint32_t dest, float weight, float scale, bool add);
void PostProcDepthBlur(uint32_t source, uint32_t dest, float depthScale, const float distances[2]);
// The distances are already divided by the depth scale. A second distance
// of 0, or a distance that is not finite (a depth scale of 0), has no
// circle of confusion: the pass is skipped and false returned, the image
// stays where it is.
bool PostProcDepthOfField(uint32_t source, uint32_t temp1, uint32_t temp2, uint32_t dest, const float distances[2],
                          uint32_t blurCount);
void PostProcLightRaysPrepare(uint32_t scene, uint32_t dest);
void PostProcLightRays(uint32_t source, uint32_t dest, const float position[2], const float params[4]);
// dt: seconds since the last run (negative: the first run).
void PostProcLuminosityAverage(uint32_t source, uint32_t previous, uint32_t dest, const float params[8],
                               const float weights[2], float dt);
void PostProcToneMap(uint32_t source, uint32_t luminance, uint32_t dest, float key, float mix);
// fresh: the destination holds no image yet (the variant that copies the
// scene first, technique 35058).
void PostProcSelection(uint32_t scene, uint32_t dest, bool fresh, const float colour[4]);
struct PostProcCombineArgs {
    uint32_t option;  // the combine word
    float renderScale;
    float bloomColour[4];
    float contrast;
    float saturation;
    float third;
    float colourLevel1[4];
    float colourLevel2[4];
    float selection[4][4];
    float fade[2];
    float fadeVector[2];
    GrTexture* overlay;
};
void PostProcCombine(uint32_t source, uint32_t bloom, uint32_t dest, const PostProcCombineArgs& args);
void PostProcFxaa(uint32_t source, uint32_t dest);
// Edge detection, weights and neighbourhood blending; weights is the third
// surface the weights go to.
void PostProcSmaa(uint32_t source, uint32_t dest, uint32_t weights, bool high);
// The SMAA lookup textures (created on first use of SMAA).
GrTexture* PostProcGetSmaaArea();
GrTexture* PostProcGetSmaaSearch();
void PostProcReleaseSmaaTextures();
// The occlusion chain 16 -> 19 -> 5 -> 6 -> 5 -> 7; copyDepth first copies
// the scene depth into 16. rows: three camera projection rows.
void PostProcSsao(bool copyDepth, const float rows[3][4], const float params[4]);
void PostProcCopyDepth();
void PostProcFill(uint32_t dest, const float colour[4]);
