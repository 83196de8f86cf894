#pragma once
// The render data of one submodel of a render model, made by the front end
// for the render-model code and read by the render path: the submodel's
// shader constants (tokens with their 16-byte values), its render state and
// colour.

#include <cstdint>

#include "Core/Collections/Array.h"

// The program's default render state.
constexpr uint64_t GR_DEFAULT_RENDER_STATE = 0x000000000002CC22ull;

struct GrSubmodelRenderData {
    TArray<uint32_t> constantTokens{16};
    TArray<float> constantValues{64};  // four floats a token
    uint64_t word;
    uint64_t renderState;
    uint32_t color;
    uint32_t extra[2];
};

// Zero-filled in the driver's category, with the default state and white.
GrSubmodelRenderData* GrSubmodelRenderDataCreate();
void GrSubmodelRenderDataDestroy(GrSubmodelRenderData* data);
