#pragma once
// Text models: a laid-out text rasterised band by band, each band coloured
// through the font's ramp into a 16-bit ARGB 4444 image and packed into a
// 256 x 256 glyph page (a texture atlas in device memory) shared by all
// fonts, with one quad per band whose
// texture coordinates point into its page. The 2D renderer draws the pages.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Fnt/FntBand.h"
#include "Engine/Gr/Fnt/FntColor.h"
#include "Engine/Gr/Img/ImgMem.h"

class CGrFont;
class GrTexture;
struct GrModel;

constexpr uint32_t GR_FONT_PAGE_SIDE = 256;
// A text built this often per frame, over frames, is reported.
constexpr uint32_t GR_FONT_BUSY_BUILDS = 50;
constexpr uint32_t GR_FONT_FREQUENT_BUILDS = 800;

// A band's place on a glyph page; counted, given back at the frame step
// after its last reference goes.
struct GrFontGlyphAlloc;
void GrFontGlyphAllocAddRef(GrFontGlyphAlloc* alloc);
void GrFontGlyphAllocRelease(GrFontGlyphAlloc* alloc);
uint32_t GrFontGlyphAllocGetPage(const GrFontGlyphAlloc* alloc);
// The placement's texture: a handle of its page's texture (no reference
// added).
GrTexture* GrFontGlyphAllocGetTexture(const GrFontGlyphAlloc* alloc);
// x, y, width and height on the page, in texels.
void GrFontGlyphAllocGetRect(const GrFontGlyphAlloc* alloc, uint32_t rect[4]);

// One band of a text: its quad and the page it samples.
struct GrFontPage {
    GrFontPage() : indices(128), vertices(12) {}
    GrFontPage(GrFontPage&& other) noexcept;
    GrFontPage& operator=(GrFontPage&& other) noexcept;
    GrFontPage(const GrFontPage&) = delete;
    GrFontPage& operator=(const GrFontPage&) = delete;
    ~GrFontPage();

    TArray<uint16_t> indices;
    TArray<FntVertex> vertices;
    GrFontGlyphAlloc* alloc = nullptr;
};

// Fills pages, one per band of the text (surplus pages freed, missing ones
// added). Asserts "fontPtr", "text" and "height > 0".
void GrFontBuildModel(CGrFont* fontPtr, const char16_t* text, uint32_t count, float height, float originX,
                      float originY, const FntRectF& rect, FntColorValue colour, uint32_t flags,
                      TArray<GrFontPage>* pages);

// What a text model's bands are made with.
constexpr uint32_t GR_FONT_MODEL_FVF = 0x101;  // position and one texture-coordinate pair
constexpr uint32_t GR_FONT_MODEL_MATERIAL_FLAGS = 0x12F000;

// A render model of the text, one geoset and material per band, with one
// reference for the caller; the model holds the geosets, materials and the
// bands' page space. Without material data each band draws with the
// standard material of its page texture; with it, the material file's.
// Null when a geoset, a material or the model cannot be made. Band images
// come from eight reused scratch images of exact sizes. Asserts "fontPtr",
// "text" and "height > 0".
GrModel* GrFontCreateModel(CGrFont* fontPtr, const char16_t* text, uint32_t count, float height, float originX,
                           float originY, const FntRectF& rect, FntColorValue colour, uint32_t flags,
                           uint32_t materialBytes = 0, const void* materialData = nullptr);
// Scratch images holding an image, and those of them free now (tests).
void GrFontGetScratchCounts(uint32_t* withImage, uint32_t* free);

// The end-of-frame step: the frequent-build check, then the allocations
// whose last reference went are given back.
void GrFontFrame();

// Hands the frame step and the colour ramps' ageing to the device's end of
// frame.
void GrFontStartup();

// The glyph pages: their count, each one's texels (ARGB 4444, one level,
// read back from its texture at the call) and its texture (null before the
// first placement).
uint32_t GrFontGetPageCount();
ImgBits GrFontGetPageBits(uint32_t page);
GrTexture* GrFontGetPageTexture(uint32_t page);
// Builds counted towards the frequent-build report.
uint32_t GrFontGetAccumulatedBuilds();
