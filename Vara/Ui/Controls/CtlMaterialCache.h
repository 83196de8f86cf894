#pragma once
// The interface's material cache: every material the game controls draw
// with, made of one to four art files and one of the interface's built-in
// shaders (or of a solid colour and a shader), built once and kept until the
// interface stops. Behind it a texture cache loads each art file once; a
// name that is neither an archive file id nor a loose file gets an opaque
// magenta texture and one error line.
//
// The built-in shaders draw their first texture times the model's colour,
// blended by its alpha, each in its own way (see CtlMaterialShaderKind):
// plainly, tinted by state, filled up to a value, cut by a mask, wiped in
// and out along a wipe texture's order. A material is asked for with
// exactly as many files as its shader samples; the shader reads its four
// parameters from the content model's inner rectangle, made by the
// parameter builders below.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Frame/Frame.h"

class GrMaterial;
class GrTexture;

constexpr uint32_t MATERIAL_TEXTURE_COUNT_MAX = 4;
constexpr uint32_t MATERIAL_SHADERS = 51;

// The number of textures the shader samples (1 to 4); 0 past the table.
uint32_t MaterialShaderTextureCount(uint32_t shader);

// What a built-in shader draws (t0 to t3: its textures in order; the
// colour is the model's; p: its parameters).
enum class CtlMaterialShaderKind : uint8_t {
    PLAIN,         // t0
    TINT,          // t0 scaled by p.x, lifted by p.y, greyed by p.z (shader 3)
    FILL,          // t0 where its u is at most p.x (shader 16)
    MASK,          // t0, alpha times t1's
    MASK_GREY,     // t0 greyed by p.x, alpha times t1's (shader 37)
    MASK_WIPE,     // t0 through t1's alpha, wiped in by p.x and out by p.y in the order of t1's red (shader 10)
    OVERLAY_WIPE,  // t0 through t1's alpha, wiped in by p.x and out by p.y in the order of t2's red
    // t0 through t1's and t2's alpha, wiped in by p.x and out by p.y in
    // the order of t3's red; each texture at the coordinates of its own set
    // (the frame content's transform of the same index).
    MASKS_WIPE,
    // t0 through t1's alpha where its u is at most p.x and its v at least
    // 1 - p.y: the list background's reveal of the shares of its picture
    // that its list covers (shader 40)
    REVEAL,
    // t0 through t1's alpha, whole up to the height p.x from its bottom and
    // faint above it: an icon filled to its progress (shader 21)
    LEVEL,
    // t0 drawn toward t1 by the fade constant's x (shader 24), blended by
    // its alpha over what is drawn already, without depth: an area laid on
    // the ground shows wherever the ground under it is drawn.
    FADE,
};
// The constant the fade kind reads (a model sets it under this key).
constexpr uint32_t MATERIAL_FADE_CONSTANT = 0x45444146;  // 'FADE'
// A wipe reaches the texels of its order texture white first and black
// last: a texel of red r shows once the wipe's in value passes 1 - r and
// until its out value reaches 1 - r.
CtlMaterialShaderKind MaterialShaderKind(uint32_t shader);

// The four parameters a shader reads; a panel hands them to its content
// model as the inner rectangle (FrameContentParams::SetInnerRect).
struct MaterialParams {
    float x = 0, y = 0, z = 0, w = 0;
    Rect2f AsRect() const { return Rect2f{x, y, z, w}; }
};

class CMaterialCache {
public:
    // One new reference for the caller; null without a graphics device.
    GrMaterial* GetFileMaterial(const char16_t* const* names, uint32_t count, uint32_t shader);
    GrMaterial* GetFileMaterial(const char16_t* name, uint32_t shader) { return GetFileMaterial(&name, 1, shader); }
    GrMaterial* GetSolidMaterial(uint32_t color, uint32_t shader);
    // The built-in material file of a shader (a TMAT pack image) and the
    // number of textures it samples, for panels that make a material of
    // their own textures; false (nothing, 0, 0) past the table or before
    // Initialize.
    bool GetShaderData(uint32_t shader, const void** data, uint32_t* bytes, uint32_t* textureCount) const;

    // The parameter builders, one per parameter layout (clamped values are
    // clamped to [0, 1]).
    static MaterialParams MakeStateParams(float highlight, float press, float disable, float base);
    static MaterialParams MakeTintParams(float highlight, float press, float disable, float base);
    static MaterialParams MakeSpanParams(float a, float origin, float b, float value);
    static MaterialParams MakeRatioParams(Coord2f size, Coord2f total);
    static MaterialParams MakeFillParams(float u, float v, float value);
    static MaterialParams MakeValueParamsA(float value);
    static MaterialParams MakeValueParamsB(float value);
    static MaterialParams MakeFillSpanParams(float u, float v, float a, float origin, float b);
    static MaterialParams MakeFillClampParams(float u, float v, float t);
    static MaterialParams MakeValueParamsC(float value);
    static MaterialParams MakeValueParamsD(float value);
    static MaterialParams MakeClampSpanParams(float u, float a, float origin, float b);
    static MaterialParams MakeValueParamsE(float value);
    static MaterialParams MakeValueParamsF(float value);
    static MaterialParams MakePairParamsA(float u, float v);
    static MaterialParams MakeTripleParams(float u, float v, float t);
    static MaterialParams MakePairParamsB(float u, float v);
    static MaterialParams MakeUnitParams(float t);
    // The art file's texture (redirected by the file-name table); one new
    // reference for the caller.
    GrTexture* GetFileTexture(const char16_t* name);

    void Initialize();
    void Shutdown();
    bool IsInitialized() const;
    // Distinct materials and textures held (tests and statistics).
    uint32_t MaterialCount() const;
    uint32_t TextureCount() const;
    // Art files whose texture failed to load, and those not loaded yet.
    uint32_t FailedFileCount() const;
    uint32_t PendingFileCount() const;
    // The first `most` art files that failed, as "file ID" (or the name, in
    // ASCII, where it names no id), joined by ", " ("" for none).
    void FailedFileNames(char* out, unsigned chars, unsigned most) const;
    // What a material of the cache is, for frame dumps: "s<shader>" and its
    // art files' ids (a name where it has no id) joined by '+', or
    // "s<shader> #AARRGGBB" for a solid one; false (out empty) for a
    // material the cache did not make. A scan of the cache: not for frames.
    bool DescribeMaterial(const GrMaterial* material, char* out, unsigned chars) const;
};

CMaterialCache* MaterialCacheGet();

// The opaque colour (0xAARRGGBB) agent names and map labels take for a
// confidence level 0 to 12; any other level (server data) is grey, as the
// lowest levels are.
constexpr uint32_t CONFIDENCE_LEVELS = 13;
uint32_t ConfidenceGetColor(uint32_t level);
