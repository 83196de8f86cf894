#pragma once
// The null back end's settings, call log and fault plan.
//
// Settings say what the null adapter reports: its identity, video memory,
// capabilities, display mode and the format answers; the defaults are the
// capability profile every back end shares (shader model 3, 256 vertex
// constants, 8 stages, vendor and device 0; INTZ, NULL and ATI2 yes, RAWZ,
// DF24 and DF16 no).
//
// The call log, off by default, records every method of the Direct3D
// object, its devices and their resources with its arguments and a result
// other than D3D_OK, one line each ("SetRenderState(7, 1)",
// "tex3.LockRect(0, null, 0x8000)", "Present() -> DEVICELOST").
// Objects are named by kind and creation order, so logs compare equal
// between runs. A fault plan makes a method fail: after n calls, for m
// calls, with a chosen result.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/D3d9/D3d9Api.h"

// The methods the log names and the fault plan targets.
#define D3D9_NULL_METHODS(X)                                                                                         \
    X(GetAdapterIdentifier) X(GetAdapterModeCount) X(EnumAdapterModes) X(GetAdapterDisplayMode) X(CheckDeviceFormat) \
    X(CheckDeviceMultiSampleType) X(CheckDepthStencilMatch) X(GetDeviceCaps) X(CreateDevice) X(QueryVideoMemory)     \
    X(TestCooperativeLevel) X(EvictManagedResources) X(GetDisplayMode) X(SetDialogBoxMode) X(Reset) X(Present)       \
    X(GetBackBuffer) X(SetGammaRamp) X(CreateTexture) X(CreateVolumeTexture) X(CreateCubeTexture)                    \
    X(CreateVertexBuffer) X(CreateIndexBuffer) X(CreateRenderTarget) X(CreateDepthStencilSurface)                    \
    X(CreateOffscreenPlainSurface) X(UpdateSurface) X(GetRenderTargetData) X(StretchRect) X(SetRenderTarget)         \
    X(GetRenderTarget) X(SetDepthStencilSurface) X(GetDepthStencilSurface) X(BeginScene) X(EndScene) X(Clear)        \
    X(SetTransform) X(SetViewport) X(SetMaterial) X(SetClipPlane) X(SetScissorRect) X(SetRenderState)                \
    X(SetSamplerState) X(SetTextureStageState) X(SetTexture) X(CreateStateBlock) X(BeginStateBlock)                  \
    X(EndStateBlock) X(CreateVertexDeclaration) X(SetVertexDeclaration) X(SetFVF) X(SetStreamSource)                 \
    X(SetStreamSourceFreq) X(SetIndices) X(DrawPrimitive) X(DrawIndexedPrimitive) X(DrawPrimitiveUP)                 \
    X(DrawIndexedPrimitiveUP) X(CreateVertexShader) X(SetVertexShader) X(SetVertexShaderConstantF)                   \
    X(SetVertexShaderConstantI) X(SetVertexShaderConstantB) X(CreatePixelShader) X(SetPixelShader)                   \
    X(SetPixelShaderConstantF) X(SetPixelShaderConstantI) X(SetPixelShaderConstantB) X(CreateQuery) X(GetSurfaceLevel) \
    X(GetCubeMapSurface) X(LockRect) X(UnlockRect) X(AddDirtyRect) X(LockBox) X(UnlockBox) X(AddDirtyBox) X(Lock)    \
    X(Unlock) X(Issue) X(GetData) X(Capture) X(Apply) X(GenerateMipSubLevels) X(GetTransform) X(GetViewport)     \
    X(GetMaterial) X(GetClipPlane) X(GetScissorRect) X(GetRenderState) X(GetSamplerState) X(GetTextureStageState)    \
    X(GetTexture) X(GetVertexDeclaration) X(GetFVF) X(GetStreamSource) X(GetStreamSourceFreq) X(GetIndices)        \
    X(GetVertexShader) X(GetPixelShader) X(GetVertexShaderConstantF) X(GetPixelShaderConstantF) X(GetGammaRamp)     \
    X(GetAvailableTextureMem) X(GetDirect3D)

enum D3d9NullMethod : uint32_t {
#define D3D9_NULL_METHOD_ENUM(name) D3D9_NULL_##name,
    D3D9_NULL_METHODS(D3D9_NULL_METHOD_ENUM)
#undef D3D9_NULL_METHOD_ENUM
        D3D9_NULL_METHOD_COUNT
};

const char* D3d9NullMethodName(D3d9NullMethod method);
// The symbolic name of a result ("OK", "DEVICELOST", ...) or null.
const char* D3d9ResultName(D3d9Result result);

constexpr unsigned D3D9_NULL_FORMAT_OVERRIDES = 8;
constexpr unsigned D3D9_NULL_DISPLAY_MODES = 64;

struct D3d9NullSettings {
    uint32_t adapterCount;
    uint32_t vendorId;
    uint32_t deviceId;
    uint64_t driverVersion;
    char description[128];
    uint64_t videoMemory;  // bytes; 0 makes QueryVideoMemory answer D3DERR_NOTAVAILABLE
    D3DCAPS9 caps;
    D3DDISPLAYMODE displayMode;
    // The display modes offered; none: a built-in list of common sizes and
    // the display mode.
    uint32_t modeCount;
    D3DDISPLAYMODE modes[D3D9_NULL_DISPLAY_MODES];
    uint32_t maxMultiSample;   // highest sample count offered (0 or 1: none)
    uint32_t occlusionCount;   // samples every occlusion query reports
    // Formats answered "supported" or "not supported" for every usage and
    // resource type, ahead of the built-in table (0 entries are unused).
    uint32_t addedFormats[D3D9_NULL_FORMAT_OVERRIDES];
    uint32_t removedFormats[D3D9_NULL_FORMAT_OVERRIDES];
};

// The shared capability profile with the null identity.
void D3d9NullGetDefaultSettings(D3d9NullSettings* settings);
// The settings that objects created from now on take (the factory's
// D3d9Create of the null back end included).
void D3d9NullSetSettings(const D3d9NullSettings& settings);
void D3d9NullGetSettings(D3d9NullSettings* settings);

// One rule of the fault plan.
struct D3d9NullFault {
    D3d9NullMethod method;
    uint32_t after;   // calls of the method that pass first
    uint32_t count;   // calls that then fail
    D3d9Result result;
};

class CD3d9NullControl {
public:
    virtual void LogEnable(bool on) = 0;
    virtual bool LogIsEnabled() const = 0;
    // A line "-- text" that separates parts of a test.
    virtual void LogMark(const char* text) = 0;
    // The logged calls of a method since the last mark (or the start).
    virtual unsigned LogCount(D3d9NullMethod method) const = 0;
    // Lines that contain text since the last mark.
    virtual unsigned LogCountText(const char* text) const = 0;
    // The whole log, one line per call, each ending in '\n'.
    virtual void LogDump(TString<char>* out) const = 0;
    virtual void LogClear() = 0;

    virtual void FaultAdd(const D3d9NullFault& fault) = 0;
    virtual void FaultClear() = 0;
    // Shaders with more instruction slots than this are refused (0: the profile's limit).
    virtual void SetShaderSlotLimit(uint32_t slots) = 0;
    virtual void SetOcclusionCount(uint32_t samples) = 0;
    // Writes that broke a D3DLOCK_NOOVERWRITE promise: a lock over bytes a
    // draw read since the buffer's last discard, within the last 3 frames.
    virtual unsigned GetOverwriteViolations() const = 0;

protected:
    ~CD3d9NullControl() = default;
};

// The control of a null Direct3D object (or of the one a null device or
// resource belongs to); null for any other back end.
CD3d9NullControl* D3d9NullGetControl(IDirect3D9* d3d);
CD3d9NullControl* D3d9NullGetDeviceControl(IDirect3DDevice9* device);

// The bytes a draw would sample from a managed texture level: the copy that
// dirty rectangles bring up to date when the texture is drawn with. Copies
// the level (tight rows) into out; false for other textures.
bool D3d9NullReadUploadedLevel(IDirect3DTexture9* texture, uint32_t level, TArray<uint8_t>* out);
