#pragma once
// A submodel's per-draw values for the device: its shader constants sorted
// by token (so a draw emits them in token order), the assigned light set,
// the colour, the material's flags and draw bucket, the number of texture
// inputs with transforms, and what the device writes per draw (the draw
// light set and the wind values).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"

struct GrSubmodel;

// The device's default light set, every new block's assigned one.
constexpr uint32_t GR_DEFAULT_LIGHT_SET[2] = {0x0002CC22, 0};

struct GrConstantValue {
    float v[4];
};

struct GrSubmodelWin {
    TArray<GrConstantValue> values{16};
    TArray<uint32_t> tokens{64};  // ascending, no duplicates
    uint32_t constantCount = 0;   // tokens.Count(), read without the constants' lock
    uint32_t drawLights[2] = {0, 0};
    uint32_t assignedLights[2] = {GR_DEFAULT_LIGHT_SET[0], GR_DEFAULT_LIGHT_SET[1]};
    uint8_t color[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t materialFlags = 0;
    uint32_t texTransformCount = 0;
    uint32_t wind[2] = {0, 0};
    uint32_t drawBucket = 0;
    // What the device's render path reads, rebuilt each time the submodel
    // is queued: one item per sort list it joined for a frame stamp (a
    // submodel of bucket 10 joins lists 11 and 12).
    // The shader constants are copied in too: an animation job may set one
    // (and grow the arrays above) while the device reads the draw.
    struct Draw {
        GrRenderItem item;
        GrRenderSubmodel submodel;
        TArray<uint32_t> tokens;
        TArray<GrConstantValue> values;
    } draws[2] = {};
    GrRenderLightWind lightWind = {};
    GrRenderQuery query = {};
    uint32_t queuedStamp = 0;
};

GrSubmodelWin* GrSubmodelWinCreate();
void GrSubmodelWinDestroy(GrSubmodelWin* renderData);
void GrSubmodelWinSetColor(GrSubmodelWin* renderData, const uint8_t value[4]);
void GrSubmodelWinGetColor(const GrSubmodelWin* renderData, uint8_t value[4]);
void GrSubmodelWinSetAssignedLights(GrSubmodelWin* renderData, const uint32_t lights[2]);
void GrSubmodelWinGetAssignedLights(const GrSubmodelWin* renderData, uint32_t lights[2]);
void GrSubmodelWinSetDrawLights(GrSubmodelWin* renderData, const uint32_t lights[2]);
void GrSubmodelWinGetDrawLights(const GrSubmodelWin* renderData, uint32_t lights[2]);
void GrSubmodelWinSetWind(GrSubmodelWin* renderData, uint64_t wind);
uint64_t GrSubmodelWinGetWind(const GrSubmodelWin* renderData);
void GrSubmodelWinSetMaterialFlags(GrSubmodelWin* renderData, uint32_t flags);
uint32_t GrSubmodelWinGetMaterialFlags(const GrSubmodelWin* renderData);
void GrSubmodelWinSetDrawBucket(GrSubmodelWin* renderData, uint32_t bucket);
uint32_t GrSubmodelWinGetDrawBucket(const GrSubmodelWin* renderData);
void GrSubmodelWinSetTexTransformCount(GrSubmodelWin* renderData, uint32_t count);
uint32_t GrSubmodelWinGetTexTransformCount(const GrSubmodelWin* renderData);
// Inserts or replaces; every block's table shares one lock for writers.
void GrSubmodelWinSetShaderConstant(GrSubmodelWin* renderData, uint32_t token, const float value[4]);
// Tokens token and token + 1 under one taking of the lock (the two rows of
// a texture transform).
void GrSubmodelWinSetShaderConstantPair(GrSubmodelWin* renderData, uint32_t token, const float first[4],
                                        const float second[4]);
// A copy of the constants, taken under the lock they are set under.
void GrSubmodelWinCopyShaderConstants(const GrSubmodelWin* renderData, TArray<uint32_t>* tokens,
                                      TArray<GrConstantValue>* values);
void GrSubmodelWinGetShaderConstants(const GrSubmodelWin* renderData, uint32_t* count, const uint32_t** tokens,
                                     const GrConstantValue** values);
uint32_t GrSubmodelWinGetConstantCount(const GrSubmodelWin* renderData);
// Check the block only: the back end keeps neither visibility nor bounds.
void GrSubmodelWinSetVisible(GrSubmodelWin* renderData, bool visible);
void GrSubmodelWinBoundsChanged(GrSubmodelWin* renderData);
void GrSubmodelSetDrawFlags(GrSubmodel* submodel, uint32_t flags);
uint32_t GrSubmodelGetDrawFlags(const GrSubmodel* submodel);
