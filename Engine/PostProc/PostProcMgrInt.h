#pragma once
// The manager's module-level state, shared by its parameter and frame
// files.

#include <cstdint>

#include "Engine/PostProc/PostProc.h"

enum : uint32_t {
    POST_GROUP_BLOOM = 0,
    POST_GROUP_FADE = 1,
    POST_GROUP_COLOUR = 2,
    POST_GROUPS = 3,
};

// A group of faded parameters: its values move to their targets; what the
// passes read (out) is the neutral value moved towards them by the
// environment weight.
struct PostProcFadeGroup {
    uint32_t count = 0;
    float value[9] = {};
    float target[9] = {};
    float velocity[9] = {};
    float neutral[9] = {};
    float out[9] = {};
    float time = 0.0f;
};

struct PostProcManager {
    uint32_t supported = 0;
    uint32_t enabled = 0;
    uint32_t suppressed = 0;
    uint32_t active = 0;
    uint32_t surfaceMask = 0;
    bool dirty = true;
    bool capsRead = false;
    bool initialized = false;
    uint32_t quality = 2;
    uint32_t antiAliasing = 0;
    uint32_t sampling = 1;
    uint32_t sceneSurface = 26;
    bool ssaoPrepared = false;
    bool adaptationPrepared = false;
    bool ssaoRan = false;
    uint32_t adaptFlip = 0;
    int64_t lastAdaptation = -1;
    PostProcLightingFactory lightingFactory = nullptr;
    IGrLightAccum* lighting = nullptr;
    GrTexture* overlay = nullptr;

    float depthScale = 1.0f;
    float depthBlur[2] = {6000.0f, 4000.0f};
    float dof[2] = {1000.0f, 500.0f};
    uint32_t dofBlurCount = 5;
    float lightRaySource[2] = {-1.0f, -1.0f};
    float lightRayMargin = 0.135f;
    float lightRays[4] = {0.819767f, 0.91f, 0.3f, 1.0f};
    float adaptation[8] = {5.0f, 2.5f, 1.2f, 0.8f, 0.1f, 0.3f, 0.3f, 0.5f};
    float adaptationWeights[2] = {1.0f, 1.0f};
    float brightPass[4] = {};
    float blurWidth = 0.0f;
    bool combineWithBloom = true;
    bool intensityDownsample = true;
    float selection[4][4] = {{0.7f, 0, 0, 1}, {1.5f, 0, 0, 1}, {0, 0, 0.7f, 1}, {0, 0, 1.5f, 1}};
    float fadeVector[2] = {};
    float fadeSecond = 0.0f;
    float lightBufferParam[4] = {};
    float ssao[4] = {3.0f, 0.2f, 1.0f, 0.5f};

    float weight = 0.0f;
    float weightTarget = 0.0f;
    float weightVelocity = 0.0f;
    float weightTime = 0.0f;
    uint32_t groupMask = 0;
    // Groups whose target is their neutral value: they leave the group
    // mask once their values are there.
    uint32_t releaseMask = 0;
    // The effect overrides: which values were given (bit 0 the bloom
    // colour, bit 1 the fade value, bit 2 the colour group), the values, and
    // the weight they are laid over the faded outputs with, moving linearly
    // to its target at its rate (per second).
    uint32_t overrideMask = 0;
    float overrideBloom = 0.0f;
    float overrideFade = 0.0f;
    float overrideColour[9] = {};
    float overrideWeight = 0.0f;
    float overrideTarget = 0.0f;
    float overrideRate = 0.0f;
    // The tint's colour-group values (PostProcTintSet).
    float tint[9] = {1, 1, 1, 1, 1, 1, 0, 0, 1};
    // Neutral colour adjustment: both levels white, contrast-like 1.
    PostProcFadeGroup groups[POST_GROUPS] = {
        {4},
        {1},
        {9, {}, {}, {}, {1, 1, 1, 1, 1, 1, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 0, 0, 1}},
    };
};

PostProcManager& IPostProcManager();
// Releases the shadow renders' camera.
void IPostProcShadowShutdown();
