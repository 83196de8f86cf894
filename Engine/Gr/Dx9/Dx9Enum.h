#pragma once
// Adapter enumeration: one description record per usable adapter, made once
// when the Direct3D binding loads. Device creation copies the record of its
// adapter; the options screens ask for adapter texts and display modes.

#include <cstdint>

class IDirect3D9;

// Capability bits of devCaps that the enumeration sets.
constexpr uint32_t GR_DEVCAP_ALPHA_TO_COVERAGE = 0x2;
constexpr uint32_t GR_DEVCAP_CUBE_MIPMAP = 0x4;
constexpr uint32_t GR_DEVCAP_ANISO_4 = 0x40;
constexpr uint32_t GR_DEVCAP_ANISO_8 = 0x80;
constexpr uint32_t GR_DEVCAP_ANISO_16 = 0x100;
constexpr uint32_t GR_DEVCAP_MIP_LINEAR = 0x200;
constexpr uint32_t GR_DEVCAP_GAMMA = 0x400;
constexpr uint32_t GR_DEVCAP_HAL = 0x800;
constexpr uint32_t GR_DEVCAP_INSTANCING = 0x1000;
constexpr uint32_t GR_DEVCAP_MULTISAMPLE = 0x2000;
constexpr uint32_t GR_DEVCAP_NONPOW2 = 0x4000;
constexpr uint32_t GR_DEVCAP_PS30 = 0x10000;
constexpr uint32_t GR_DEVCAP_REF = 0x20000;
constexpr uint32_t GR_DEVCAP_STEREO = 0x400000;
constexpr uint32_t GR_DEVCAP_VS30 = 0x1000000;
constexpr uint32_t GR_DEVCAP_DX9 = 0x10000000;

// The most adapters the list holds.
constexpr uint32_t DX_MAX_ADAPTERS = 16;

// Video memory bounds: what the adapter reports is clamped into [256 MiB, 0xFFFFFFFF].
constexpr uint32_t DX_VIDEO_MEMORY_MIN = 0x10000000;
constexpr uint32_t DX_VIDEO_MEMORY_MAX = 0xFFFFFFFF;

// The description record of an adapter (fields the enumeration does not
// fill are 0; device creation adds its own).
struct DxAdapterDesc {
    uint32_t adapter;       // Direct3D adapter ordinal
    uint32_t compatFlags;   // rules table bits, plus 0x1 without user clip planes
    uint32_t deviceType;    // 1, hardware
    uint32_t devCaps;       // GR_DEVCAP_* bits
    uint32_t driverVersionLow;
    uint32_t driverVersionHigh;
    uint32_t deviceId;
    uint32_t vendorId;
    uint32_t userClipPlanes;
    uint32_t maxVertexConstants;       // with vs_3_0: at least 256; else 0
    uint32_t vs30InstructionSlots;     // with vs_3_0: at least 512; else 0
    uint32_t nonMaskableMultisample;   // 1 when multisampling is only the non-maskable type
    uint32_t pixelShaderVersion;
    uint32_t textureStages;
    uint32_t vertexShaderVersion;
    // The largest texture the device takes, in texels each way.
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    // Bytes, unsigned: the clamp for 4 GiB and more is 0xFFFFFFFF, which a
    // signed metric would read as -1.
    uint32_t videoMemory;
};

// Empties the list and describes every adapter of d3d as a hardware device.
void DxEnumAdapters(IDirect3D9* d3d);
// The record of list index index; false past the list.
bool DxEnumGetAdapter(uint32_t index, DxAdapterDesc* out);
uint32_t DxEnumGetAdapterCount();
void DxEnumShutdown();

// Command 41: the adapter's description text into text (at most textChars
// characters with the terminator, bytes of 0x80 and above dropped), its
// devCaps and its video memory; nothing without a loaded binding or with an
// index past the list. Null pointers are skipped.
void DxEnumGetAdapterInfo(uint32_t index, char16_t* text, uint32_t textChars, uint32_t* outCaps,
                          uint32_t* outVideoMemory);
// Command 42: mode modeIndex of the adapter in X8R8G8B8; nothing (outs
// untouched) without a binding, past the list or past the modes.
void DxEnumGetDisplayMode(uint32_t index, uint32_t modeIndex, uint32_t* outWidth, uint32_t* outHeight,
                          uint32_t* outColorBits, uint32_t* outRefreshRate);

// The adapter's video memory in bytes, clamped, with the log line of a clamp.
uint32_t DxEnumQueryVideoMemory(IDirect3D9* d3d);
