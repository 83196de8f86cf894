#pragma once
// 2D textures: made from pixels the program holds, from image files loaded
// through the asset layer (decoded while they stream in, shared between
// identical requests), empty to be filled later, CPU-side for blits and
// composites, render and depth targets, or around a device texture the
// device made. Each is a data object behind GrTexture handles; pixels live
// in memory (CPU-side textures) or in a device texture. Deferred operations
// (uploads, blits, composites, mip generation) queue on a texture and run
// once their inputs are ready; streamed file textures get their
// full-resolution top level when the renderer reports them near.
//
// Everything here runs on the device's main thread; immediate uploads only
// in the prepare phase (GR_ACCESS_PREPARE).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgMem.h"

// The rest of the texture flag space (GrTex.h and Dx9Tex.h hold the others).
constexpr uint32_t GR_TEXTURE_FULL_RESOLUTION = 0x10;
constexpr uint32_t GR_TEXTURE_LOW_RES_KEY = 0x80;
constexpr uint32_t GR_TEXTURE_PRESIZED = 0x1000;
constexpr uint32_t GR_TEXTURE_POOLED = 0x2000;
constexpr uint32_t GR_TEXTURE_INT_FAILED = 0x10000;
constexpr uint32_t GR_TEXTURE_INT_LOCKED = 0x40000;

constexpr int32_t TEXTURE_INVALID_LOD_ID = -1;
constexpr uint32_t GR_TEXTURE_QUALITIES = 3;

// Registers the 2D, 3D and cube loaders with the texture kinds (the device
// starts them when it opens and stops them when it closes) and the device's
// texture settings hooks (quality, load buffers, streaming). Once.
void GrTextureModulesStartup();

// --- Creation from bits ------------------------------------------------------

struct GrTex2dCreateArgs {
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    int category;
    uint8_t tag;
};
// The common maker: no reference added (the public makers add one).
GrTexture* IGrTextureCreate(ImgBits bits, uint32_t format, const GrTex2dCreateArgs& args);
GrTexture* GrTex2dCreateFromBits(ImgBits bits, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags,
                                 int category, uint8_t tag);
GrTexture* GrTex2dCreateChecked(ImgBits bits, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags,
                                int category, uint8_t tag);
GrTexture* GrTex2dCreate(uint32_t format, Coord2u dims, unsigned levels, uint32_t flags, int category, uint8_t tag);
// CPU-side with memory; null when the memory cannot be had.
GrTexture* GrTex2dCreateCpu(uint32_t format, Coord2u dims, unsigned levels, uint32_t flags, int category,
                            uint8_t tag);
GrTexture* GrTex2dCreateDepth(uint32_t format, Coord2u dims, int category);
GrTexture* GrTex2dCreateRenderTarget(Coord2u dims, bool alpha);
GrTexture* GrTex2dCreateRenderTargetEx(Coord2u dims, int category, uint32_t format, uint32_t flags,
                                       bool multisample);
void GrTex2dResizeRenderTarget(GrTexture* texture, Coord2u dims, uint32_t format, int category);
// A handle without a reference around a device texture.
GrTexture* GrTex2dWrapDeviceTexture(CDxTexture* deviceTexture, uint32_t flags);
bool GrTex2dSameData(GrTexture* a, GrTexture* b);
// Null clears the cursor. A texture not ready yet becomes the cursor once
// its pixels arrive.
void GrTex2dSetCursor(GrTexture* texture, Coord2i hotSpot);
// Live 2D data objects.
uint32_t GrTex2dGetCount();

// --- Files --------------------------------------------------------------------

struct GrTex2dFileArgs {
    int category;
    uint32_t format;  // GR_FORMATS unless presized
    Coord2u dims;
    unsigned levels;
    uint8_t tag;
    unsigned priority;  // 0 loads at once (blocking)
};
GrTexture* GrTex2dCreateFromFile(const char16_t* name, uint32_t flags, int category, uint8_t tag, unsigned priority);
GrTexture* GrTex2dCreateFromFileEx(const char16_t* name, uint32_t flags, const GrTex2dFileArgs& args);
// The creator returns a referenced handle of a CPU-side texture with memory
// (or null); the file decodes into that memory.
using GrTex2dPoolCreator = GrTexture* (*)(void* creatorArg, uint32_t flags, uint32_t width, uint32_t height,
                                          unsigned levels, void* extra);
GrTexture* GrTex2dCreateFromFilePooled(const char16_t* name, uint32_t flags, int category, void* creatorArg,
                                       Coord2u dims, unsigned levels, GrTex2dPoolCreator creator, uint8_t tag,
                                       unsigned priority, void* extra);
// The display name: an encoded archive id as "%#08x", else the name.
void GrFileNameInit(const char16_t* name, char16_t* buffer, unsigned chars);
void GrTex2dInit();
// Whether file textures can be made (between GrTex2dInit and its shutdown).
bool GrTexFileManagerExists();
void GrTex2dShutdown();
// Per frame in the prepare phase: queued operations, loads, reloads.
void GrTex2dAdvance();
// 0 full quality, 1 and 2 drop that many top levels; a change reloads.
void GrTex2dSetQuality(uint32_t quality);
uint32_t GrTex2dGetQuality();
// Loads that may hold a load buffer per class (0: no limit).
void GrTex2dSetLoadBufferLimit(uint32_t count);
void GrTex2dSetStreamingEnabled(bool on);
// Whether the archive has a higher-resolution file for an id (0: none).
using GrTex2dRemapFunc = uint32_t (*)(uint32_t fileId);
void GrTex2dSetRemapFunc(GrTex2dRemapFunc func);
void GrTex2dFinishLoading(GrTexture* texture);
void GrTex2dReload(GrTexture* texture, bool block);
bool GrTex2dHasFailed(GrTexture* texture);
bool GrTex2dGetFileName(GrTexture* texture, char16_t* buffer, unsigned chars);
// File objects waiting to load.
uint32_t GrTex2dGetPendingLoadCount();

// --- Deferred operations -------------------------------------------------------

struct GrTex2dBltArgs {
    GrTexture* source;
    ImgRect sourceRect;
    uint32_t bltFlags;
    bool wait;
    int category;
};
void GrTex2dBlt(GrTexture* dest, Coord2u destPoint, const GrTex2dBltArgs& args);
void GrTex2dBltAll(GrTexture* dest, GrTexture* source, bool wait, int category);

constexpr uint32_t GR_COMPOSITE_PASS_ACTIVE_MASKLESS = 0x40;
constexpr uint32_t GR_COMPOSITE_PASS_COLOR_SHIFT = 0x80;
struct GrCompositeColorShift {
    float brightness, contrast, hue, saturation, lightness;
};
struct GrTex2dCompositePass {
    GrTexture* mask;
    const GrCompositeColorShift* colorShift;
    uint32_t flags;  // the low byte is the pass operation
};
void GrTex2dComposite(GrTexture* dest, Coord2u destPoint, GrTexture* source, const ImgRect& sourceRect,
                      unsigned passCount, const GrTex2dCompositePass* passes, int category);
void GrTex2dGenerateMipsAsync(GrTexture* texture);
void GrTex2dBltCpuToDevice(GrTexture* dest, GrTexture* source);
struct GrTex2dDeviceBlitArgs {
    Coord2u destPoint;
    ImgRect sourceRect;
    int32_t sourceLevelOffset;
    uint32_t bltFlags;
};
void GrTex2dBlitDevice(GrTexture* dest, GrTexture* source, const GrTex2dDeviceBlitArgs& args);
// Copies the top level of a texture whose pixels have arrived (on the device
// or, like a cursor image, in memory) into the top level of a device texture
// at its corner, converting the format and clipping to both; false while the
// source is not ready.
bool GrTex2dCopy(GrTexture* dest, GrTexture* source);
struct GrTex2dUpdateArgs {
    Coord2u destPoint;
    uint32_t format;
    ImgRect sourceRect;
    Coord2u dims;
    unsigned levels;
};
void GrTex2dUpdate(GrTexture* dest, ImgBits bits, const GrTex2dUpdateArgs& args);
// A device texture's pixels into a CPU texture; false outside the prepare phase.
// One level of a ready one-level device texture from bits at a point.
void GrTex2dUpdateRect(GrTexture* dest, ImgBits bits, uint32_t format, Coord2u bitsDims, Coord2u destPoint,
                       const ImgRect& sourceRect);
bool GrTex2dReadback(GrTexture* dest, GrTexture* source);
void GrTextureAdjustColors(GrTexture* texture, float brightness, float contrast, float hue, float saturation,
                           float lightness);
void GrTex2dFlip(GrTexture* texture, uint32_t flags);
void GrTextureAdvance();
// Textures with queued operations (tests and diagnostics).
uint32_t GrTex2dGetOpTargetCount();

// --- Streaming by distance -------------------------------------------------------

int32_t GrTex2dGetLodId(GrTexture* texture);
// The arrays must stay valid until the resolve has finished (the next update).
void GrTex2dSetLodDistances(uint32_t count, const int32_t* ids, const float* distances);
bool GrTex2dIsLodResolving();
void GrTex2dUpdateLod();
void GrTex2dSetLodParams(bool distanceStreaming, uint32_t count, float baseDistance, const uint32_t* formats,
                         const uint32_t* minSizes);
bool GrTex2dIsDistanceStreaming();
bool GrTex2dIsStreamingAllowed();
// Counts for tests and the statistics page.
struct GrTex2dLodStats {
    uint32_t used, high, low;
    uint64_t highBytes;
};
GrTex2dLodStats GrTex2dGetLodStats();
// Drops every full-resolution image at the next update.
void GrTex2dRequestDropAll();
