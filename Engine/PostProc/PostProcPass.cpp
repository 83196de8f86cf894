// The passes: built-in material files written at first use from the
// assembled pixel shaders (GRMT and DX9S chunks of their current versions),
// a cache of the materials made from them, and the draws.

#include "Engine/PostProc/PostProcPass.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/PostProc/PostProcInt.h"
#include "Engine/PostProc/PostProcShaderData.h"
#include "Engine/PostProc/PostProcSmaa.h"
#include "Engine/PostProc/PostProcSmaaData.h"
#include "Engine/PostProc/PostProcSurface.h"

namespace {

constexpr uint32_t MAX_TEXTURES = 3;
constexpr uint32_t MAX_CONSTANTS = 6;
// Stands for "no surface": Target turns it into null, and a Draw with it as depth asks for no
// depth target.
constexpr uint32_t PASS_NONE = POST_SURFACES;
// The material flags of every pass.
constexpr uint32_t PASS_MATERIAL_FLAGS = 0x2f000;
// The selection's variant that copies the scene into a fresh surface.
constexpr uint64_t TECHNIQUE_SELECTION_FRESH = 35058;

// The vertex-shader index that asks for a generated vertex shader.
constexpr uint32_t GENERATED_VERTEX_SHADER = 0xFFFFFFFF;
// The token of constant register c<n> of every pass shader.
constexpr uint32_t ConstantToken(uint32_t n) { return GrFourCc('P', 'P', 'C', static_cast<char>('0' + n)); }

// How a pass's output meets what its target holds.
enum PassBlend : uint8_t {
    BLEND_NONE = 0,
    BLEND_ALPHA,  // source alpha over its inverse
    BLEND_ADD,
};

struct KindInfo {
    const char* name;
    uint32_t shader;
    // Each pass function has to add this many textures to its Draw, because WriteMaterial declares
    // exactly that many samplers.
    uint8_t textures;
    PassBlend blend = BLEND_NONE;
};
// Indexed by pass kind, so the rows must keep the order of the POST_PASS values. Kinds may share a
// shader, as the two blurs do; each still has its own trace name, its own image and its own cache
// list.
constexpr KindInfo KINDS[POST_PASS_KINDS] = {
    {"PostProcCopy", POSTPROC_SHADER_COPY, 1},
    {"PostProcCopy scaled", POSTPROC_SHADER_COPY, 1},
    {"PostProcDownSample", POSTPROC_SHADER_DOWN_SAMPLE, 1},
    {"PostProcDownSampleIntensity", POSTPROC_SHADER_DOWN_SAMPLE_INTENSITY, 1},
    {"PostProcBlurHorizontal", POSTPROC_SHADER_BLUR, 1},
    {"PostProcBlurVertical", POSTPROC_SHADER_BLUR, 1},
    {"PostProcBlendScaled", POSTPROC_SHADER_BLEND_SCALED, 1, BLEND_ALPHA},
    {"PostProcBlendScaled add", POSTPROC_SHADER_BLEND_SCALED, 1, BLEND_ADD},
    {"PostProcDepthBlur", POSTPROC_SHADER_DEPTH_BLUR, 2},
    {"PostProcDepthOfField split", POSTPROC_SHADER_DOF_SPLIT, 2},
    {"PostProcDepthOfField merge", POSTPROC_SHADER_DOF_MERGE, 2},
    {"PostProcLightRaysPrepare", POSTPROC_SHADER_LIGHT_RAYS_PREPARE, 1},
    {"PostProcLightRays", POSTPROC_SHADER_LIGHT_RAYS, 2},
    {"PostLuminosityAverage", POSTPROC_SHADER_LUMINANCE, 2},
    {"PostLightAdaptationToneMap", POSTPROC_SHADER_TONE_MAP, 2},
    {"PostProcSelection", POSTPROC_SHADER_SELECTION, 1, BLEND_ALPHA},
    {"PostProcSelection fresh", POSTPROC_SHADER_SELECTION_COPY, 1},
    {"PostProcCombine", POSTPROC_SHADER_COMBINE, 3},
    {"FXAA", POSTPROC_SHADER_FXAA, 1},
    {"SMAA edges", POSTPROC_SHADER_SMAA_EDGES, 3},
    {"SMAA edges high", POSTPROC_SHADER_SMAA_EDGES, 3},
    {"SMAA weights", POSTPROC_SHADER_SMAA_WEIGHTS, 3},
    {"SMAA blend", POSTPROC_SHADER_SMAA_BLEND, 3},
    {"PostProcSsao depth", POSTPROC_SHADER_COPY, 1},
    {"PostProcSsao", POSTPROC_SHADER_SSAO, 2},
    {"PostProcSsao blur", POSTPROC_SHADER_BLUR, 1},
    {"PostProcSsao composite", POSTPROC_SHADER_SSAO_COMPOSITE, 2},
    {"clear pass", POSTPROC_SHADER_FILL, 0},
};

// A pass material file: the kind's pixel shader with constants c0-c5 named
// by their tokens, its textures on samplers 0-2, a generated vertex shader
// passing texture set 0; a GRMT chunk of the current version and a DX9S
// chunk of the current version, as the material tool writes them.
void WriteMaterial(const KindInfo& kind, TArray<uint8_t>* image) {
    // The structures below are locals that point at each other, so GrMaterialWriteImage has to
    // turn them into bytes before this function returns.
    TmatGr header = {};
    header.texArrayRange = kind.textures;
    header.texCount = kind.textures;
    uint32_t samplerState[1] = {0};
    uint32_t samplerIndex[MAX_TEXTURES] = {0, 1, 2};
    TmatDx9Sampler samplers[MAX_TEXTURES];
    for (uint32_t i = 0; i < kind.textures; ++i)
        samplers[i] = {i, 1, samplerState, 0};
    // Texture set 0 to the first coordinates; the quads carry no colour.
    uint32_t texGen[1] = {0};
    uint32_t registers[MAX_CONSTANTS], tokens[MAX_CONSTANTS];
    for (uint32_t i = 0; i < MAX_CONSTANTS; ++i) {
        // The low half is the register number and the high half is 1: register 3 becomes 0x10003.
        registers[i] = i | 1u << 16;
        tokens[i] = ConstantToken(i);
    }
    // A render-state block: the mask of the Direct3D render states it sets
    // (depth test 7, depth writes 14, source blend 19, destination blend 20,
    // cull mode 22, blending on 27), then their values in state order. A
    // pass tests and writes no depth and draws both windings (the quad's
    // depends on the pass view).
    constexpr uint32_t BASE = 1u << 7 | 1u << 14 | 1u << 22;
    uint32_t states[8] = {BASE, 0, 0, 0, 1};
    uint32_t stateCount = 5;
    if (kind.blend != BLEND_NONE) {
        const uint32_t add = kind.blend == BLEND_ADD;
        // Blending adds three states and so three words, 5 + 3 = 8. In Direct3D's numbering 5 and
        // 6 are source alpha and its inverse, while 2 is one, which gives a plain sum. A further
        // state needs its mask bit, its value at the right place in state order and a higher
        // count.
        const uint32_t block[8] = {BASE | 1u << 19 | 1u << 20 | 1u << 27, 0, 0, 0, add ? 2u : 5u, add ? 2u : 6u, 1, 1};
        std::copy(block, block + 8, states);
        stateCount = 8;
    }
    const D3d9BuiltinEntry& code = POSTPROC_SHADER_TABLE[kind.shader];
    TmatDx9Shader shader = {code.count, const_cast<uint32_t*>(code.words), MAX_CONSTANTS, registers,
                            MAX_CONSTANTS, tokens, 16};
    TmatDx9Effect effect = {DX9_EFFECT_DEFAULT, stateCount, states, kind.textures, samplerIndex, 0,
                            GENERATED_VERTEX_SHADER, 1, texGen, 0, 0};
    TmatDx9Effect* effects[1] = {&effect};
    TmatDx9Pass pass = {1, effects};
    // The first letter names the lowest quality the technique serves: all.
    TmatDx9Technique technique = {"l", 1, &pass, 0x200, 0x200};
    const TmatDx9Material material = {kind.textures, samplers, 1, &shader, 1, &technique, 0};
    GrMaterialWriteImage(header, material, image);
}

// The textures, their count and the technique form the key. Textures are compared by address, and
// an address can be used again, so entries must go when their textures are freed. The entry holds
// its material until PostProcReleasePassMaterials releases it.
struct CacheEntry {
    GrTexture* textures[MAX_TEXTURES];
    uint32_t count;
    uint64_t technique;
    GrMaterial* material;
};

struct PassState {
    // Written once per kind and kept when the materials are released, so new materials don't need
    // the image built again.
    TArray<uint8_t> images[POST_PASS_KINDS];
    TArray<CacheEntry> cache[POST_PASS_KINDS];
    TArray<PostProcTraceEntry> trace;
    bool tracing = false;
    GrTexture* smaaArea = nullptr;
    GrTexture* smaaSearch = nullptr;
};
PassState* s_passes = nullptr;

// Creates the state on first use. Functions that merely count or release test s_passes instead, so
// that they don't create it by asking.
PassState& Passes() {
    if (!s_passes)
        s_passes = MemNew<PassState>(MemCategoryGetGrPostproc());
    return *s_passes;
}

// Searches this kind's list and creates the material on a miss, so a pass repeated on the same
// surfaces makes its material once.
GrMaterial* LookupMaterial(uint32_t kind, uint32_t count, GrTexture* const* textures, uint64_t technique) {
    ASSERTMSG(count <= MAX_TEXTURES, "texCount <= arrsize(model.texture)");
    PassState& p = Passes();
    for (const CacheEntry& entry : p.cache[kind]) {
        if (entry.count == count && entry.technique == technique &&
            std::equal(textures, textures + count, entry.textures))
            return entry.material;
    }
    uint32_t bytes = 0;
    const uint8_t* image = PostProcPassMaterialImage(kind, &bytes);
    GrMaterial* material = GrMaterialCreate(bytes, image, count, textures, PASS_MATERIAL_FLAGS, 0);
    ASSERTMSG(material, "material != NULL");
    CacheEntry entry = {{}, count, technique, material};
    std::copy(textures, textures + count, entry.textures);
    p.cache[kind].Add(entry);
    return material;
}

void Trace(const char* name, uint32_t source, uint32_t dest) {
    PassState& p = Passes();
    if (p.tracing)
        p.trace.Add({name, source, dest});
}

GrTexture* Target(uint32_t n) { return n == PASS_NONE ? nullptr : PostProcGetTarget(n); }

// The size of one texel as a fraction of the surface: 1280 by 720 gives 0.00078125 and about
// 0.00139. A size of 0 gives 1 instead of a division by zero.
void Recip(uint32_t n, float out[4]) {
    uint32_t size[2];
    PostProcGetSurfaceSize(n, size);
    out[0] = size[0] ? 1.0f / static_cast<float>(size[0]) : 1.0f;
    out[1] = size[1] ? 1.0f / static_cast<float>(size[1]) : 1.0f;
    out[2] = 0;
    out[3] = 0;
}

// Collects one pass before Submit draws it. The order of the calls is the binding: the first Tex
// goes to sampler 0, the first Const to c0. At most three textures and six constants fit.
struct Draw {
    uint32_t kind;
    uint32_t dest;
    uint32_t depth = PASS_NONE;
    uint32_t textureCount = 0;
    GrTexture* textures[MAX_TEXTURES] = {};
    uint32_t constantCount = 0;
    GrRender2dConstant constants[MAX_CONSTANTS] = {};
    uint64_t technique = GR_RENDER2D_DEFAULT_TECHNIQUE;

    Draw(uint32_t k, uint32_t d) : kind(k), dest(d) {}
    Draw& Tex(GrTexture* texture) {
        textures[textureCount++] = texture;
        return *this;
    }
    Draw& Const(float x, float y, float z, float w) {
        ASSERT(constantCount < MAX_CONSTANTS);
        // A register that a pass has no value for still needs a Const call, or the later values
        // slide down by one register.
        constants[constantCount] = {ConstantToken(constantCount), {x, y, z, w}};
        ++constantCount;
        return *this;
    }
    Draw& Const(const float v[4]) { return Const(v[0], v[1], v[2], v[3]); }
};

void Submit(const Draw& draw, uint32_t source) {
    Trace(KINDS[draw.kind].name, source, draw.dest);
    IGrRender2d* r = IPostProcRenderer();
    ASSERTMSG(r, "s_render2d");
    GrMaterial* material = LookupMaterial(draw.kind, draw.textureCount, draw.textures, draw.technique);
    // Comes before SetViewport, since Direct3D 9 resets the viewport when its first render target
    // is set.
    PostProcBindTargets(draw.dest, draw.depth);
    // Only the back buffer gets the centred fixed-aspect area; other surfaces are filled from edge
    // to edge.
    r->SetViewport(draw.dest == POST_SURFACE_BACK_BUFFER ? IPostProcLetterbox() : GrRender2dRect{0, 0, 1, 1});
    r->SetMaterial(material);
    r->SetTechniqueToken(draw.technique);
    r->SetTextures(draw.textureCount, draw.textures, nullptr);
    r->SetShaderConstants(draw.constantCount, draw.constants);
    Matrix43 identity;
    identity.SetIdentity();
    r->AddQuad({0, 0, 1, 1}, identity, 0, nullptr);
    // Draws the quad now, before the next pass binds other targets or textures.
    r->Flush();
}

// Passes sample their source as a texture. The back buffer can be read through PostProcCopy, which
// uses a device copy for it.
void CheckSource(uint32_t source) { ASSERTMSG(source != POST_SURFACE_BACK_BUFFER, "source != POST_SURFACE_BACK_BUFFER"); }

}  // namespace

// The returned bytes belong to the pass state and stay valid until IPostProcPassesFree. An empty
// array marks an image not yet made, which is then written on this first request.
const uint8_t* PostProcPassMaterialImage(uint32_t kind, uint32_t* bytes) {
    ASSERT(kind < POST_PASS_KINDS);
    PassState& p = Passes();
    if (!p.images[kind].Count())
        WriteMaterial(KINDS[kind], &p.images[kind]);
    *bytes = p.images[kind].Count();
    return p.images[kind].Data();
}

uint32_t PostProcPassTextureCount(uint32_t kind) { return kind < POST_PASS_KINDS ? KINDS[kind].textures : 0; }
const char* PostProcPassKindName(uint32_t kind) { return kind < POST_PASS_KINDS ? KINDS[kind].name : ""; }

void PostProcReleasePassMaterials() {
    if (!s_passes)
        return;
    for (TArray<CacheEntry>& slot : s_passes->cache) {
        for (CacheEntry& entry : slot)
            entry.material->Release();
        slot.Clear();
    }
}

uint32_t PostProcPassMaterialCount() {
    uint32_t count = 0;
    if (s_passes)
        for (const TArray<CacheEntry>& slot : s_passes->cache)
            count += slot.Count();
    return count;
}

void PostProcTraceEnable(bool on) { Passes().tracing = on; }
void PostProcTraceClear() { Passes().trace.Clear(); }
uint32_t PostProcTraceCount() { return s_passes ? s_passes->trace.Count() : 0; }
const PostProcTraceEntry& PostProcTraceGet(uint32_t index) { return Passes().trace[index]; }

void PostProcCopy(uint32_t source, uint32_t dest, float scale) {
    GrTexture* from = Target(source);
    GrTexture* to = Target(dest);
    // Testing from as well keeps two null targets from counting as the same texture.
    if (source == dest || (from && from == to))
        return;
    // The device copy, with null for the back buffer, is used without scaling, so both surfaces
    // must have the same size and scale must be 1. It doesn't go through Submit and so records its
    // own trace entry.
    if (source == POST_SURFACE_BACK_BUFFER) {
        uint32_t a[2], b[2];
        PostProcGetSurfaceSize(source, a);
        PostProcGetSurfaceSize(dest, b);
        ASSERTMSG(scale == 1.0f, "renderScale == 1.0f");
        ASSERTMSG(a[0] == b[0] && a[1] == b[1], "s_renderTargets.GetDims(source) == s_renderTargets.GetDims(dest)");
        Trace("PostProcCopy", source, dest);
        GrDeviceCopySurface(nullptr, to);
        return;
    }
    float recip[4];
    Recip(source, recip);
    // The scale just picks the kind, by whether it is 1. The number isn't sent to the shader; the
    // size of dest decides the real scaling.
    Draw draw(scale == 1.0f ? POST_PASS_COPY : POST_PASS_COPY_SCALED, dest);
    draw.Tex(from).Const(recip);
    Submit(draw, source);
}

void PostProcDownSample(uint32_t source, uint32_t dest, const float threshold[4], bool intensity) {
    CheckSource(source);
    float recip[4];
    Recip(source, recip);
    Draw draw(intensity ? POST_PASS_DOWN_SAMPLE_INTENSITY : POST_PASS_DOWN_SAMPLE, dest);
    draw.Tex(Target(source)).Const(recip).Const(threshold);
    Submit(draw, source);
}

void PostProcBlur(uint32_t source, uint32_t dest, bool horizontal, float radiusScale, float width) {
    CheckSource(source);
    float recip[4];
    Recip(source, recip);
    Draw draw(horizontal ? POST_PASS_BLUR_HORIZONTAL : POST_PASS_BLUR_VERTICAL, dest);
    // The step in texels: radius scale 1 with width 1 gives 1, and with width 0 it gives half a
    // texel. It is applied along one axis, so a full blur takes a horizontal and a vertical call.
    const float step = radiusScale * (width + 1.0f) * 0.5f;
    draw.Tex(Target(source))
        .Const(recip[0], recip[1], radiusScale, width + 1.0f)
        .Const(horizontal ? recip[0] * step : 0.0f, horizontal ? 0.0f : recip[1] * step, 0, 0);
    Submit(draw, source);
}

void PostProcBlendScaled(uint32_t source, uint32_t dest, float weight, float scale, bool add) {
    CheckSource(source);
    float recip[4];
    Recip(dest, recip);
    Draw draw(add ? POST_PASS_BLEND_SCALED_ADD : POST_PASS_BLEND_SCALED, dest);
    // Scale 1 gives 0 and 1, the whole image. Scale 1.2 gives 0.1 and 0.8, a window of 0.8 with
    // 0.1 left on either side.
    draw.Tex(Target(source)).Const(recip).Const((scale - 1.0f) * 0.5f, 1.0f - (scale - 1.0f), 0, weight);
    Submit(draw, source);
}

// Reads the linear depth surface, so PostProcCopyDepth has to run earlier in the frame.
void PostProcDepthBlur(uint32_t source, uint32_t dest, float depthScale, const float distances[2]) {
    CheckSource(source);
    float recip[4];
    Recip(source, recip);
    Draw draw(POST_PASS_DEPTH_BLUR, dest);
    draw.Tex(Target(source))
        .Tex(Target(POST_SURFACE_LINEAR_DEPTH))
        .Const(recip[0], recip[1], 0, depthScale)
        .Const(distances[0], distances[1], 0, 0);
    Submit(draw, source);
}

bool PostProcDepthOfField(uint32_t source, uint32_t temp1, uint32_t temp2, uint32_t dest, const float distances[2],
                          uint32_t blurCount) {
    CheckSource(source);
    // The circle of confusion is depth / second - first / second: without
    // a second distance there is none to blur by.
    if (!(distances[1] != 0.0f) || !std::isfinite(distances[1]) || !std::isfinite(distances[0]))
        return false;
    float recip[4];
    Recip(source, recip);
    const float w = recip[0], h = recip[1];
    // About 0.866, the sine of 60 degrees. In texels, the offsets (0, 1), (0.866, -0.5) and
    // (-0.866, -0.5) point 120 degrees apart. The split pass gets the first two, the merge pass
    // the last two.
    const float s3 = std::sqrt(3.0f) / 2.0f;
    // With distances 1000 and 500 this holds 0.002 and -2: a depth of 1000 gives a circle of 0,
    // and 1500 gives 1.
    const float coc[4] = {1.0f / distances[1], -distances[0] / distances[1], static_cast<float>(blurCount), 0};
    Draw split(POST_PASS_DOF_SPLIT, temp1);
    split.Tex(Target(source)).Tex(Target(POST_SURFACE_LINEAR_DEPTH)).Const(recip);
    // The zero constant holds the place of c1, so that coc arrives in c2.
    split.Const(0, 0, 0, 0).Const(coc).Const(0, h, s3 * w, -0.5f * h);
    // Submit can't serve here, as it binds a single colour target. The block below repeats its
    // steps with two, and the trace entry is made by hand.
    Trace(KINDS[POST_PASS_DOF_SPLIT].name, source, temp1);
    {
        // Both temporary surfaces at once.
        IGrRender2d* r = IPostProcRenderer();
        GrMaterial* material = LookupMaterial(split.kind, split.textureCount, split.textures, split.technique);
        GrTexture* both[2] = {Target(temp1), Target(temp2)};
        PostProcUnbind();
        GrDeviceSetRenderTargets(2, both);
        r->SetViewport({0, 0, 1, 1});
        r->SetMaterial(material);
        r->SetTechniqueToken(split.technique);
        r->SetTextures(split.textureCount, split.textures, nullptr);
        r->SetShaderConstants(split.constantCount, split.constants);
        Matrix43 identity;
        identity.SetIdentity();
        r->AddQuad({0, 0, 1, 1}, identity, 0, nullptr);
        r->Flush();
        // Takes both surfaces off the device again, because the merge pass samples them as
        // textures.
        GrDeviceSetRenderTarget(nullptr, true);
    }
    Draw merge(POST_PASS_DOF_MERGE, dest);
    merge.Tex(Target(temp1)).Tex(Target(temp2)).Const(recip);
    merge.Const(0, 0, 0, 0).Const(coc).Const(-s3 * w, -0.5f * h, s3 * w, -0.5f * h);
    Submit(merge, temp1);
    return true;
}

void PostProcLightRaysPrepare(uint32_t scene, uint32_t dest) {
    CheckSource(scene);
    float recip[4];
    Recip(scene, recip);
    Draw draw(POST_PASS_LIGHT_RAYS_PREPARE, dest);
    draw.Tex(Target(scene)).Const(recip);
    Submit(draw, scene);
}

void PostProcLightRays(uint32_t source, uint32_t dest, const float position[2], const float params[4]) {
    CheckSource(source);
    float recip[4];
    Recip(source, recip);
    Draw draw(POST_PASS_LIGHT_RAYS, dest);
    // The quarter surface must still hold the output of PostProcLightRaysPrepare; a bloom
    // down-sample in between would overwrite it.
    draw.Tex(Target(source)).Tex(Target(POST_SURFACE_QUARTER_A)).Const(recip);
    draw.Const(position[0], position[1], 0, 0).Const(params);
    Submit(draw, source);
}

void PostProcLuminosityAverage(uint32_t source, uint32_t previous, uint32_t dest, const float params[8],
                               const float weights[2], float dt) {
    // A long pause or the first run adapts at once.
    const bool immediate = dt < 0 || dt > 10.0f;
    const auto rate = [&](float time) {
        const float t = immediate ? 0.0f : time;
        // With time 5 and dt 0.02 the rate is 0.5 / 5 * 0.02 = 0.002. A time of 0 takes the huge
        // rate, which also avoids dividing by zero.
        return t > 0 ? 0.5f / t * dt : 1000000.0f;
    };
    float recip[4];
    Recip(dest, recip);
    Draw draw(POST_PASS_LUMINANCE, dest);
    draw.Tex(Target(source)).Tex(Target(previous)).Const(recip);
    // params[2] and params[3] aren't used here: LightAdjustment gives them to PostProcToneMap as
    // key and mix.
    draw.Const(rate(params[0]), rate(params[1]), 0, 0)
        .Const(params[4], params[5], params[4], params[5])
        .Const(params[6], params[7], params[6], params[7])
        .Const(weights[0], weights[1], weights[0], weights[1]);
    Submit(draw, source);
}

void PostProcToneMap(uint32_t source, uint32_t luminance, uint32_t dest, float key, float mix) {
    CheckSource(source);
    float recip[4];
    Recip(source, recip);
    Draw draw(POST_PASS_TONE_MAP, dest);
    draw.Tex(Target(source)).Tex(Target(luminance)).Const(recip);
    draw.Const(key, key, key, key).Const(mix, mix, mix, mix);
    Submit(draw, source);
}

void PostProcSelection(uint32_t scene, uint32_t dest, bool fresh, const float colour[4]) {
    CheckSource(scene);
    float recip[4];
    Recip(scene, recip);
    Draw draw(fresh ? POST_PASS_SELECTION_FRESH : POST_PASS_SELECTION, dest);
    draw.Tex(Target(scene)).Const(recip).Const(colour);
    if (fresh)
        draw.technique = TECHNIQUE_SELECTION_FRESH;
    Submit(draw, scene);
}

// All six registers are taken: c0 texel size and render scale, c1 bloom, c2 contrast, c3 fade, c4
// the second colour level, c5 the selection colour or the first level. Both branches for c4 must
// add a constant, or c5 would shift.
void PostProcCombine(uint32_t source, uint32_t bloom, uint32_t dest, const PostProcCombineArgs& a) {
    CheckSource(source);
    float recip[4];
    Recip(source, recip);
    Draw draw(POST_PASS_COMBINE, dest);
    // Without an overlay the image stands in for it, so that laying it
    // over changes nothing.
    GrTexture* overlay = (a.option & 0x20) && a.overlay ? a.overlay : Target(source);
    draw.Tex(Target(source)).Tex(Target(bloom)).Tex(overlay);
    draw.Const(recip[0], recip[1], a.renderScale, 0).Const(a.bloomColour);
    // A contrast of 0.5 becomes 0.498. The formula would turn 1 into 0.988, so neutral contrast
    // goes around it and is sent as exactly 1.
    const float contrast = (a.option & 0x10) ? a.contrast * 0.98f + 0.008f : 1.0f;
    draw.Const(contrast, contrast, contrast, contrast);
    draw.Const((a.option & 0x1) ? a.fade[0] : 1.0f, a.fade[1], a.fadeVector[0], a.fadeVector[1]);
    if (a.option & 0x8) {
        // The second level normalised by the mean of its channels.
        float level[3];
        // The floor of 0.004 keeps the mean above zero. Levels 0.9, 0.6 and 0.3 have the mean 0.6
        // and give 1.5, 1 and 0.5; black gives 1, 1, 1.
        for (int i = 0; i < 3; ++i)
            level[i] = std::max(a.colourLevel2[i], 0.004f);
        const float mean = (level[0] + level[1] + level[2]) / 3.0f;
        draw.Const(level[0] / mean, level[1] / mean, level[2] / mean, std::clamp(a.third, 0.0f, 1.0f));
    } else {
        draw.Const(1, 1, 1, 0);
    }
    draw.Const((a.option & 0x2) ? a.selection[0] : a.colourLevel1);
    Submit(draw, source);
}

void PostProcFxaa(uint32_t source, uint32_t dest) {
    CheckSource(source);
    float recip[4];
    Recip(source, recip);
    Draw draw(POST_PASS_FXAA, dest);
    draw.Tex(Target(source)).Const(recip);
    Submit(draw, source);
}

GrTexture* PostProcGetSmaaArea() { return s_passes ? s_passes->smaaArea : nullptr; }
GrTexture* PostProcGetSmaaSearch() { return s_passes ? s_passes->smaaSearch : nullptr; }

void PostProcReleaseSmaaTextures() {
    if (!s_passes)
        return;
    // Each pointer is set to null after the release, so MakeSmaaTextures builds the texture again
    // when it is next needed.
    for (GrTexture** texture : {&s_passes->smaaArea, &s_passes->smaaSearch}) {
        if (*texture)
            (*texture)->Release();
        *texture = nullptr;
    }
}

namespace {

void MakeSmaaTextures() {
    // The area table holds two bytes per texel for GR_FORMAT_AL_88, the search table one for
    // GR_FORMAT_L_8. A table of the wrong size stops the build.
    static_assert(sizeof(SMAA_AREA_BITS) == SMAA_AREA_WIDTH * SMAA_AREA_HEIGHT * 2);
    static_assert(sizeof(SMAA_SEARCH_BITS) == SMAA_SEARCH_WIDTH * SMAA_SEARCH_HEIGHT);
    PassState& p = Passes();
    const int category = MemCategoryGetGrPostproc();
    if (!p.smaaArea) {
        uint8_t* levels[1] = {const_cast<uint8_t*>(SMAA_AREA_BITS)};
        p.smaaArea = GrTex2dCreateFromBits(levels, GR_FORMAT_AL_88, {SMAA_AREA_WIDTH, SMAA_AREA_HEIGHT}, 1, 0,
                                           category, 1);
    }
    if (!p.smaaSearch) {
        uint8_t* levels[1] = {const_cast<uint8_t*>(SMAA_SEARCH_BITS)};
        p.smaaSearch = GrTex2dCreateFromBits(levels, GR_FORMAT_L_8, {SMAA_SEARCH_WIDTH, SMAA_SEARCH_HEIGHT}, 1, 0,
                                             category, 1);
    }
}

}  // namespace

// Three draws over three different surfaces: edges from source into dest, weights from dest into
// weights, then source and weights into dest. dest holds the edges for a while, and source must
// stay untouched until the last draw.
void PostProcSmaa(uint32_t source, uint32_t dest, uint32_t weights, bool high) {
    CheckSource(source);
    MakeSmaaTextures();
    PassState& p = Passes();
    float recip[4];
    Recip(source, recip);
    const uint32_t zero = 0;
    PostProcBindTarget(dest, true);
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_STENCIL, &zero);
    Draw edges(high ? POST_PASS_SMAA_EDGES_HIGH : POST_PASS_SMAA_EDGES, dest);
    edges.depth = POST_SURFACE_DEPTH;
    // The high setting halves the edge threshold from 0.1 to 0.05, so fainter edges are smoothed
    // too.
    edges.Tex(Target(source)).Tex(p.smaaArea).Tex(p.smaaSearch).Const(recip).Const(high ? 0.05f : 0.1f, 0, 0, 0);
    if (high)
        edges.technique = GR_RENDER2D_DEFAULT_TECHNIQUE | 1ull << 32;
    Submit(edges, source);

    PostProcBindTarget(weights, true);
    GrDeviceClear(GR_CLEAR_COLOR, &zero);
    Draw blend(POST_PASS_SMAA_WEIGHTS, weights);
    blend.depth = POST_SURFACE_DEPTH;
    blend.Tex(Target(dest)).Tex(p.smaaArea).Tex(p.smaaSearch).Const(recip);
    Submit(blend, dest);

    Draw neighbourhood(POST_PASS_SMAA_BLEND, dest);
    neighbourhood.depth = POST_SURFACE_DEPTH;
    // The weights are given twice to fill the three samplers that this kind declares.
    neighbourhood.Tex(Target(source)).Tex(Target(weights)).Tex(Target(weights)).Const(recip);
    Submit(neighbourhood, source);
}

void PostProcCopyDepth() {
    GrTexture* depth = Target(POST_SURFACE_DEPTH);
    GrTexture* linear = Target(POST_SURFACE_LINEAR_DEPTH);
    // Traced before the null test, so the entry appears even if no copy follows.
    Trace("PostProcCopyDepth", POST_SURFACE_DEPTH, POST_SURFACE_LINEAR_DEPTH);
    if (!depth || !linear)
        return;
    PostProcUnbind();
    const float range[2] = {1.0f, 100000.0f};
    GrDeviceCopyDepth(nullptr, depth, linear, range);
}

// Works at half size, blurs the result and composites it with the full linear depth. Screen
// surface A must hold the normals, so this runs after they are drawn and before the image chain
// writes there. copyDepth can be false if the linear depth is already up to date.
void PostProcSsao(bool copyDepth, const float rows[3][4], const float params[4]) {
    if (copyDepth)
        PostProcCopyDepth();
    PostProcCopy(POST_SURFACE_LINEAR_DEPTH, POST_SURFACE_HALF_DEPTH, 0.5f);
    float recip[4];
    Recip(POST_SURFACE_HALF_DEPTH, recip);
    Draw ao(POST_PASS_SSAO, POST_SURFACE_SSAO_A);
    ao.Tex(Target(POST_SURFACE_HALF_DEPTH)).Tex(Target(POST_SURFACE_RT_SCREEN_A)).Const(recip);
    ao.Const(rows[0]).Const(rows[1]).Const(rows[2]).Const(params);
    Submit(ao, POST_SURFACE_HALF_DEPTH);
    // Radius scale 1 and width 1 make a step of exactly one texel. The result ends up back in A,
    // where the composite reads it.
    PostProcBlur(POST_SURFACE_SSAO_A, POST_SURFACE_SSAO_B, true, 1.0f, 1.0f);
    PostProcBlur(POST_SURFACE_SSAO_B, POST_SURFACE_SSAO_A, false, 1.0f, 1.0f);
    Recip(POST_SURFACE_SSAO, recip);
    Draw composite(POST_PASS_SSAO_COMPOSITE, POST_SURFACE_SSAO);
    composite.Tex(Target(POST_SURFACE_LINEAR_DEPTH)).Tex(Target(POST_SURFACE_SSAO_A)).Const(recip);
    Submit(composite, POST_SURFACE_SSAO_A);
}

void PostProcFill(uint32_t dest, const float colour[4]) {
    Draw draw(POST_PASS_FILL, dest);
    // The zeros take c0, so that the colour arrives in c1.
    draw.Const(0, 0, 0, 0).Const(colour);
    Submit(draw, PASS_NONE);
}

void IPostProcPassesFree() {
    if (!s_passes)
        return;
    // Materials go first, while the SMAA textures some of them were made with still exist. A later
    // pass would start again from an empty state.
    PostProcReleasePassMaterials();
    PostProcReleaseSmaaTextures();
    MemDelete(s_passes);
    s_passes = nullptr;
}
