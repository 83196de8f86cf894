#pragma once
// Format codes and vertex declarations. The back end turns a vertex format
// word (GrFvf.h) into a format code: position, normal, diffuse and the
// texture count are Direct3D's own FVF bits, and the bits below add tangents,
// packed tangent frames, packed weights, half-float texture sets and the
// per-instance data of stream 1. The code never goes to SetFVF: it selects a
// declaration (one per code for the device's life), keys the buffer
// allocations and sorts draws.

#include <cstdint>

struct DxContext;
class IDirect3DVertexDeclaration9;

constexpr uint32_t D3DFVF_TANGENT = 0x10000;
constexpr uint32_t D3DFVF_BITANGENT = 0x20000;
// Normal, tangent and bitangent as three colours; never with the float
// normal, tangent or bitangent.
constexpr uint32_t D3DFVF_TANGENT_FRAME = 0x40000;
constexpr uint32_t D3DFVF_BLENDWEIGHT_COLOR = 0x80000;
// Three float4 rows in stream 1, and a colour after them.
constexpr uint32_t D3DFVF_INSTANCE_TRANSFORM = 0x200000;
constexpr uint32_t D3DFVF_INSTANCE_COLOR = 0x400000;
// The half-float texture set count sits in bits 24 to 27.
constexpr uint32_t D3DFVF_TEXCOUNT_F16_SHIFT = 24;

// The code of a vertex format. A format with a frame and a float normal,
// tangent or bitangent, or with both kinds of texture sets, or with a bit
// that has no code (compressed forms, reserved components) is an assertion.
uint32_t Dx9FvfFromGrFvf(uint32_t grFvf);
// A new declaration for the code, or null when Direct3D refuses it.
IDirect3DVertexDeclaration9* Dx9FvfCreateDeclaration(DxContext* context, uint32_t fvf);
// Finds or creates the code's declaration and sets it. A refused one sets
// nothing and is not kept, so the next call tries again.
void Dx9FvfSetDeclaration(DxContext* context, uint32_t fvf);
// Forgets the current code, so the next line or screen pass sets its own.
void Dx9FvfResetCurrent(DxContext* context);
// Releases every kept declaration (the device's reset and destruction).
void Dx9FvfClearDeclarations(DxContext* context);
void Dx9FvfDestroyDeclarationCache(DxContext* context);
// Declarations kept (tests).
uint32_t Dx9FvfGetDeclarationCount(DxContext* context);
