#pragma once
// The device's debug modes (0 .. GR_DEBUGS - 1) and the screen projection of
// debug labels.
//
// Mode 1 shows the performance graphs; modes 2 to 10 put debug layers in
// the device: each layer holds one, two or four materials that replace the
// materials of draws (GrDebugLayerGetMaterial, asked by the render path for
// each queued draw), and the two-material layers also make every clear
// that is not depth-only clear the colour to 0x00000080. A layer's
// materials are the built-in single-texture material over a colour of the
// mode's (the four-material layers: white, green, blue and magenta).
// Main thread.

#include <cstdint>

class GrMaterial;
class GrDebugLayer;

constexpr uint32_t GR_DEBUG_LAYER_ENTRIES = 4;

// Makes the layers of a mode, each with one reference (a layer in both
// slots has two); null for none (modes 0 and 1).
void GrDebugCreateLayers(uint32_t mode, GrDebugLayer** layerA, GrDebugLayer** layerB);
void GrDebugLayerAddRef(GrDebugLayer* layer);
void GrDebugLayerRelease(GrDebugLayer* layer);
uint32_t GrDebugLayerGetEntryCount(const GrDebugLayer* layer);
GrMaterial* GrDebugLayerGetEntry(const GrDebugLayer* layer, uint32_t entry);

// The material a draw takes from the layer: the entry (four materials: 3
// when extra has any of 0x3800000, else 2 when flags have 0x4000, else 1
// for draw kind 1, else 0; two: bit 14 of extra; one: 0) gives its shader
// id, flags, texture-set id and extra word in place of the draw's.
void GrDebugLayerGetMaterial(const GrDebugLayer* layer, uint32_t drawKind, uint32_t* shaderId, uint32_t* flags,
                             uint32_t* textureSetId, uint32_t* extra);

// A layer that adjusts clears makes a clear that is not depth-only (flags
// other than 2) clear the colour too, to 0x00000080.
void GrDebugAdjustClear(const GrDebugLayer* layerA, uint32_t* flags, uint32_t* value);

// The back-buffer pixel (and the depth after the world transform) of a
// world point through the current transform stacks; false behind the eye
// or outside the view.
bool GrDebugProjectToScreen(const float position[3], uint32_t pixel[2], float* depth);
