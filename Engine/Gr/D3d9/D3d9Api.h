/*
 * Declares the abstract objects and plain structures through which a renderer drives a Direct3D 9
 * style back end. Control starts at IDirect3D9, which answers questions about adapters and formats
 * and creates the device. The device then creates buffers, textures, shaders, queries and state
 * blocks, and its setters bind them as current state, which draws read between BeginScene and
 * EndScene until Present shows the frame. Results mostly come back as D3d9Result codes, with
 * objects and values written through pointer arguments. Locks pair with unlocks, and a Reset needs
 * default-pool resources released first.
 */
#pragma once
// The program's own Direct3D 9 interface: the subset of IDirect3D9,
// IDirect3DDevice9 and their resources that the graphics back end calls,
// with Direct3D 9's method meanings, argument orders and results. Back ends
// (the null device, and OpenGL later) implement it; D3d9Factory.h creates
// the top object in place of loading the system's library.
//
// This folder (Engine/Gr/D3d9) is the interface, standing where the
// system's Direct3D 9 would; Engine/Gr/Dx9 is the graphics back end's
// device, which calls it.
//
// Objects are counted: AddRef and Release return the count after the call,
// and the last Release destroys. An object that hands out another (a texture
// its level surfaces, a device its back buffer) adds a reference for the
// caller. Unlike the platform's headers there are no GUIDs, no
// QueryInterface and no window-system types: rectangles are D3d9Rect and a
// window is an opaque pointer that a back end may ignore.

#include <cstdint>

#include "Engine/Gr/D3d9/D3d9Types.h"

// The right and bottom edges are exclusive: {0, 0, 64, 32} covers 64 by 32 pixels.
struct D3d9Rect {
    int32_t left, top, right, bottom;
};
struct D3d9Point {
    int32_t x, y;
};
// Clear rectangles (x1, y1, x2, y2).
struct D3DRECT {
    int32_t x1, y1, x2, y2;
};
// Front and back follow the four edges, so initialisers must keep that order. The far edges are
// exclusive: {0, 0, 8, 8, 0, 4} is 8 by 8 by 4 texels.
struct D3DBOX {
    uint32_t left, top, right, bottom, front, back;
};
struct D3DLOCKED_RECT {
    // Bytes from one row to the next, which can exceed width times pixel size, so step rows by it
    // and not by the width. For block-compressed formats a row is a row of blocks.
    int32_t pitch;
    void* bits;
};
// In an uncompressed format, texel (x, y, z) lies at bits + z * slicePitch + y * rowPitch + x *
// the texel size.
struct D3DLOCKED_BOX {
    int32_t rowPitch;
    int32_t slicePitch;
    void* bits;
};
struct D3DSURFACE_DESC {
    D3DFORMAT format;
    D3DRESOURCETYPE type;
    uint32_t usage;
    D3DPOOL pool;
    D3DMULTISAMPLE_TYPE multiSampleType;
    uint32_t multiSampleQuality;
    // For a texture these are the size of the level asked about: level 2 of a 256 by 64 texture is
    // 64 by 16.
    uint32_t width;
    uint32_t height;
};
struct D3DVOLUME_DESC {
    D3DFORMAT format;
    D3DRESOURCETYPE type;
    uint32_t usage;
    D3DPOOL pool;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
};
struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT format;
    D3DRESOURCETYPE type;
    uint32_t usage;
    D3DPOOL pool;
    uint32_t size;
    // Zero when the buffer was created without a vertex format code.
    uint32_t fvf;
};
struct D3DINDEXBUFFER_DESC {
    D3DFORMAT format;
    D3DRESOURCETYPE type;
    uint32_t usage;
    D3DPOOL pool;
    uint32_t size;
};
struct D3DVIEWPORT9 {
    uint32_t x, y, width, height;
    // The range that normalised depth is mapped into, within 0 to 1.
    float minZ, maxZ;
};
struct D3DDISPLAYMODE {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate;
    D3DFORMAT format;
};
// CreateDevice and Reset take this non-const because Direct3D 9 may write back values it had to
// choose.
struct D3DPRESENT_PARAMETERS {
    uint32_t backBufferWidth;
    uint32_t backBufferHeight;
    D3DFORMAT backBufferFormat;
    uint32_t backBufferCount;
    D3DMULTISAMPLE_TYPE multiSampleType;
    uint32_t multiSampleQuality;
    D3DSWAPEFFECT swapEffect;
    void* deviceWindow;
    int32_t windowed;
    int32_t enableAutoDepthStencil;
    // Read only when enableAutoDepthStencil is nonzero.
    D3DFORMAT autoDepthStencilFormat;
    uint32_t flags;
    // Must be 0 for a windowed device.
    uint32_t fullScreenRefreshRateInHz;
    uint32_t presentationInterval;
};
struct D3DADAPTER_IDENTIFIER9 {
    char driver[512];
    char description[512];
    char deviceName[32];
    uint64_t driverVersion;  // high 32 bits: product and version; low: sub-version and build
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t subSysId;
    uint32_t revision;
    uint32_t whqlLevel;
};
// Eight bytes describing one vertex field. A three-float position at offset 0 takes 12 bytes, so a
// normal packed behind it has offset 12.
struct D3DVERTEXELEMENT9 {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;  // D3DDECLTYPE
    uint8_t method;
    uint8_t usage;  // D3DDECLUSAGE
    uint8_t usageIndex;
};
// CreateVertexDeclaration takes no count, so the array must end with this element; stream 0xFF
// marks it. Without it a reader would run past the array.
constexpr D3DVERTEXELEMENT9 D3DDECL_END = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
// Maps each 8-bit channel level to 16 bits. An identity ramp holds i * 257 at entry i, which takes
// 255 to 65535.
struct D3DGAMMARAMP {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};
struct D3DCOLORVALUE {
    float r, g, b, a;
};
struct D3DMATERIAL9 {
    D3DCOLORVALUE diffuse, ambient, specular, emissive;
    float power;
};
// Rows come first, and Direct3D 9 multiplies row vectors from the left, so a translation sits in
// m[3][0] to m[3][2].
struct D3DMATRIX {
    float m[4][4];
};

// The capability figures of an adapter; the fields the engine reads.
struct D3DCAPS9 {
    D3DDEVTYPE deviceType;
    uint32_t adapterOrdinal;
    // From here to stretchRectFilterCaps the fields are bit masks to test with &, not amounts to
    // compare.
    uint32_t caps2;
    uint32_t devCaps;
    uint32_t textureCaps;
    uint32_t textureFilterCaps;
    uint32_t cubeTextureFilterCaps;
    uint32_t volumeTextureFilterCaps;
    uint32_t vertexTextureFilterCaps;
    uint32_t stretchRectFilterCaps;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t maxVolumeExtent;
    uint32_t maxAnisotropy;
    uint32_t maxTextureBlendStages;
    uint32_t maxSimultaneousTextures;
    uint32_t maxUserClipPlanes;
    uint32_t maxStreams;
    uint32_t maxStreamStride;
    uint32_t maxPrimitiveCount;
    // A value no greater than 0xFFFF means 32-bit indices are not supported.
    uint32_t maxVertexIndex;
    uint32_t numSimultaneousRTs;
    // Packed as a shader kind in the high word, then major and minor bytes: vertex shader 3.0 is
    // 0xFFFE0300. Pixel versions start with 0xFFFF, so compare a version only with others of its
    // kind.
    uint32_t vertexShaderVersion;
    uint32_t maxVertexShaderConst;
    uint32_t pixelShaderVersion;
    uint32_t maxVShaderInstructionsExecuted;
    uint32_t maxPShaderInstructionsExecuted;
    uint32_t maxVertexShader30InstructionSlots;
    uint32_t maxPixelShader30InstructionSlots;
    float maxPointSize;
};

class IDirect3DDevice9;

// The counted base of every object.
class IDirect3DUnknown9 {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    // Protected and not virtual: a holder of an interface pointer cannot delete the object and has
    // to call Release, which destroys it through its real class.
    ~IDirect3DUnknown9() = default;
};

// Base of buffers, surfaces and textures. Shaders, declarations, queries and state blocks derive
// from IDirect3DUnknown9 directly, so they offer no GetDevice.
class IDirect3DResource9 : public IDirect3DUnknown9 {
public:
    virtual D3d9Result GetDevice(IDirect3DDevice9** device) = 0;
    // Tells a holder of a base pointer which derived interface it may cast to, since there is no
    // QueryInterface.
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    ~IDirect3DResource9() = default;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual D3d9Result GetDesc(D3DSURFACE_DESC* desc) = 0;
    // A null rect locks the whole surface. With a rect, bits points at its top left corner, not
    // the surface's, and is valid until UnlockRect.
    virtual D3d9Result LockRect(D3DLOCKED_RECT* locked, const D3d9Rect* rect, uint32_t flags) = 0;
    virtual D3d9Result UnlockRect() = 0;

protected:
    ~IDirect3DSurface9() = default;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual uint32_t GetLevelCount() = 0;
    // Rebuilds the lower levels from level 0, for textures created with automatic mipmap
    // generation.
    virtual void GenerateMipSubLevels() = 0;

protected:
    ~IDirect3DBaseTexture9() = default;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual D3d9Result GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // The surface shares the level's memory, so writes through it change the texture.
    virtual D3d9Result GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) = 0;
    virtual D3d9Result LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3d9Rect* rect, uint32_t flags) = 0;
    virtual D3d9Result UnlockRect(uint32_t level) = 0;
    // Marks a rectangle of level 0 for the next upload (managed pool).
    virtual D3d9Result AddDirtyRect(const D3d9Rect* rect) = 0;

protected:
    ~IDirect3DTexture9() = default;
};

// Six square faces, each with its own chain of levels. GetLevelDesc needs no face because the
// faces have equal sizes.
class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual D3d9Result GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) = 0;
    virtual D3d9Result GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** surface) = 0;
    virtual D3d9Result LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3d9Rect* rect,
                                uint32_t flags) = 0;
    virtual D3d9Result UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) = 0;
    // Dirty regions are kept per face; a null rect marks the whole face.
    virtual D3d9Result AddDirtyRect(D3DCUBEMAP_FACES face, const D3d9Rect* rect) = 0;

protected:
    ~IDirect3DCubeTexture9() = default;
};

// Levels are reached by LockBox alone, as no method here hands out a single level as an object.
class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual D3d9Result GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) = 0;
    virtual D3d9Result LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) = 0;
    virtual D3d9Result UnlockBox(uint32_t level) = 0;
    virtual D3d9Result AddDirtyBox(const D3DBOX* box) = 0;

protected:
    ~IDirect3DVolumeTexture9() = default;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    // size 0 with offset 0 locks the whole buffer.
    virtual D3d9Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual D3d9Result Unlock() = 0;
    virtual D3d9Result GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DVertexBuffer9() = default;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
    // Offset and size are in bytes, not indices: with 16-bit indices, index 100 starts at byte
    // 200.
    virtual D3d9Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual D3d9Result Unlock() = 0;
    virtual D3d9Result GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DIndexBuffer9() = default;
};

class IDirect3DVertexShader9 : public IDirect3DUnknown9 {
public:
    // The token stream; with data null, only its size in bytes.
    virtual D3d9Result GetFunction(void* data, uint32_t* sizeOfData) = 0;

protected:
    ~IDirect3DVertexShader9() = default;
};

class IDirect3DPixelShader9 : public IDirect3DUnknown9 {
public:
    // Call once with null data for the size, then again with a buffer that large. The size is in
    // bytes while CreatePixelShader counts words, so 400 bytes make a wordCount of 100.
    virtual D3d9Result GetFunction(void* data, uint32_t* sizeOfData) = 0;

protected:
    ~IDirect3DPixelShader9() = default;
};

class IDirect3DVertexDeclaration9 : public IDirect3DUnknown9 {
public:
    // The elements with the terminating D3DDECL_END; count in and out.
    virtual D3d9Result GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) = 0;

protected:
    ~IDirect3DVertexDeclaration9() = default;
};

// Issue marks the start or end of the measured commands, then GetData is polled until the result
// is ready. An occlusion query needs both marks, an event query only the end.
class IDirect3DQuery9 : public IDirect3DUnknown9 {
public:
    virtual D3DQUERYTYPE GetType() = 0;
    virtual uint32_t GetDataSize() = 0;
    virtual D3d9Result Issue(uint32_t issueFlags) = 0;
    // D3D_OK with the data, D3D_FALSE while not ready.
    virtual D3d9Result GetData(void* data, uint32_t size, uint32_t getDataFlags) = 0;

protected:
    ~IDirect3DQuery9() = default;
};

class IDirect3DStateBlock9 : public IDirect3DUnknown9 {
public:
    // Refreshes the values of the states the block already holds; it does not add states to it.
    virtual D3d9Result Capture() = 0;
    virtual D3d9Result Apply() = 0;

protected:
    ~IDirect3DStateBlock9() = default;
};

class IDirect3D9;

class IDirect3DDevice9 : public IDirect3DUnknown9 {
public:
    // Device and presentation.
    virtual D3d9Result TestCooperativeLevel() = 0;
    virtual uint32_t GetAvailableTextureMem() = 0;
    // Drops the video memory copies of managed resources. Their system-memory copies remain, so
    // they are uploaded again when next used.
    virtual D3d9Result EvictManagedResources() = 0;
    virtual D3d9Result GetDirect3D(IDirect3D9** d3d) = 0;
    virtual D3d9Result GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual D3d9Result GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) = 0;
    virtual D3d9Result SetDialogBoxMode(int32_t enable) = 0;
    // Default-pool resources, state blocks and any back buffer reference must be released first,
    // or the call fails. Device states return to their defaults, so callers must set them again
    // afterwards.
    virtual D3d9Result Reset(D3DPRESENT_PARAMETERS* params) = 0;
    virtual D3d9Result Present(const D3d9Rect* source, const D3d9Rect* dest, void* destWindow,
                               const void* dirtyRegion) = 0;
    virtual D3d9Result GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                                     IDirect3DSurface9** surface) = 0;
    virtual void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) = 0;

    // Resources. The last argument of the platform's creators (a shared
    // handle, always null here) is left out.
    virtual D3d9Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                     D3DPOOL pool, IDirect3DTexture9** texture) = 0;
    // As with the other texture creators, levels 0 asks for the full chain down to a single texel:
    // 32 by 16 by 8 gives 6 levels, each side halving but stopping at 1.
    virtual D3d9Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                           uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DVolumeTexture9** texture) = 0;
    virtual D3d9Result CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                         D3DPOOL pool, IDirect3DCubeTexture9** texture) = 0;
    virtual D3d9Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                          IDirect3DVertexBuffer9** buffer) = 0;
    // The length is in bytes: 300 indices of 16 bits need 600.
    virtual D3d9Result CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                         IDirect3DIndexBuffer9** buffer) = 0;
    virtual D3d9Result CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                          D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality,
                                          int32_t lockable, IDirect3DSurface9** surface) = 0;
    // With discard nonzero, the contents may be lost once another depth surface is bound, so clear
    // it before using it again.
    virtual D3d9Result CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                 D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality,
                                                 int32_t discard, IDirect3DSurface9** surface) = 0;
    // In system memory such a surface can be the source of UpdateSurface or the destination of
    // GetRenderTargetData.
    virtual D3d9Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                   IDirect3DSurface9** surface) = 0;
    // Copies a system-memory surface into a default-pool one.
    virtual D3d9Result UpdateSurface(IDirect3DSurface9* source, const D3d9Rect* sourceRect,
                                     IDirect3DSurface9* dest, const D3d9Point* destPoint) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual D3d9Result GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) = 0;
    // Null rectangles mean the whole surface. Copying a multisampled target to a plain one
    // resolves its samples.
    virtual D3d9Result StretchRect(IDirect3DSurface9* source, const D3d9Rect* sourceRect, IDirect3DSurface9* dest,
                                   const D3d9Rect* destRect, D3DTEXTUREFILTERTYPE filter) = 0;
    // Setting index 0 also resets the viewport and scissor rectangle to the full target, so set
    // those afterwards. Index 0 cannot be null; higher indices take null to unbind.
    virtual D3d9Result SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) = 0;
    virtual D3d9Result GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) = 0;
    // Null unbinds the depth buffer.
    virtual D3d9Result SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual D3d9Result GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;

    // Scene and frame.
    virtual D3d9Result BeginScene() = 0;
    virtual D3d9Result EndScene() = 0;
    // Count 0 with null rects clears the whole viewport. The flags choose among colour, depth and
    // stencil, and the values of unchosen parts are ignored.
    virtual D3d9Result Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                             uint32_t stencil) = 0;
    // The state is a plain integer because world matrices are numbered from 256: the one with
    // index 3 is state 259.
    virtual D3d9Result SetTransform(uint32_t state, const D3DMATRIX* matrix) = 0;
    virtual D3d9Result GetTransform(uint32_t state, D3DMATRIX* matrix) = 0;
    virtual D3d9Result SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual D3d9Result GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual D3d9Result SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual D3d9Result GetMaterial(D3DMATERIAL9* material) = 0;
    // Takes four floats. The plane has no effect until its bit is set in the clip plane enable
    // render state.
    virtual D3d9Result SetClipPlane(uint32_t index, const float* plane) = 0;
    virtual D3d9Result GetClipPlane(uint32_t index, float* plane) = 0;
    // Applies only while the scissor test render state is on.
    virtual D3d9Result SetScissorRect(const D3d9Rect* rect) = 0;
    virtual D3d9Result GetScissorRect(D3d9Rect* rect) = 0;

    // States.
    virtual D3d9Result SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
    // Float-valued states travel as their bit pattern: 1.0f reads back as 0x3F800000.
    virtual D3d9Result GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) = 0;
    virtual D3d9Result SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) = 0;
    virtual D3d9Result GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) = 0;
    virtual D3d9Result SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) = 0;
    virtual D3d9Result GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) = 0;
    // Null unbinds the sampler.
    virtual D3d9Result SetTexture(uint32_t sampler, IDirect3DBaseTexture9* texture) = 0;
    virtual D3d9Result GetTexture(uint32_t sampler, IDirect3DBaseTexture9** texture) = 0;
    virtual D3d9Result CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) = 0;
    // Until EndStateBlock, state setters are recorded into the new block and not applied to the
    // device.
    virtual D3d9Result BeginStateBlock() = 0;
    virtual D3d9Result EndStateBlock(IDirect3DStateBlock9** block) = 0;

    // Geometry and draws.
    virtual D3d9Result CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                               IDirect3DVertexDeclaration9** declaration) = 0;
    // This and SetFVF replace each other's vertex layout, so the later call wins.
    virtual D3d9Result SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual D3d9Result GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) = 0;
    virtual D3d9Result SetFVF(uint32_t fvf) = 0;
    virtual D3d9Result GetFVF(uint32_t* fvf) = 0;
    virtual D3d9Result SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                                       uint32_t stride) = 0;
    virtual D3d9Result GetStreamSource(uint32_t stream, IDirect3DVertexBuffer9** buffer, uint32_t* offset,
                                       uint32_t* stride) = 0;
    // Used for instancing, with flag bits combined with a count or divider. The setting persists,
    // so put it back to 1 before ordinary draws.
    virtual D3d9Result SetStreamSourceFreq(uint32_t stream, uint32_t setting) = 0;
    virtual D3d9Result GetStreamSourceFreq(uint32_t stream, uint32_t* setting) = 0;
    virtual D3d9Result SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual D3d9Result GetIndices(IDirect3DIndexBuffer9** buffer) = 0;
    // Counts primitives, not vertices: 10 triangles read 30 vertices as a list but 12 as a strip.
    virtual D3d9Result DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    // The base is added to each index read, so index 5 with base 100 fetches vertex 105. minIndex
    // and numVertices bound the index values before that addition, and startIndex counts indices,
    // not bytes.
    virtual D3d9Result DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                            uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Reads vertices straight from the caller's memory and leaves stream 0 unbound, so
    // SetStreamSource must be called again before a buffer draw.
    virtual D3d9Result DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertexData,
                                       uint32_t vertexStride) = 0;
    // Clears the bound index buffer as well as stream 0.
    virtual D3d9Result DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex, uint32_t numVertices,
                                              uint32_t primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                              const void* vertexData, uint32_t vertexStride) = 0;

    // Shaders and their constants. Unlike the platform's creators these take
    // the stream's word count: a stream from a file is read no further than
    // the words present, and one that breaks its profile is refused with
    // D3DERR_INVALIDCALL.
    virtual D3d9Result CreateVertexShader(const uint32_t* function, uint32_t wordCount,
                                          IDirect3DVertexShader9** shader) = 0;
    // Null returns vertex work to the fixed-function pipeline.
    virtual D3d9Result SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual D3d9Result GetVertexShader(IDirect3DVertexShader9** shader) = 0;
    // Start and count are in registers of four floats: start 10 with count 4 fills registers 10 to
    // 13 from 16 floats.
    virtual D3d9Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t vector4fCount) = 0;
    virtual D3d9Result GetVertexShaderConstantF(uint32_t start, float* data, uint32_t vector4fCount) = 0;
    virtual D3d9Result SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t vector4iCount) = 0;
    // Each boolean is one 32-bit integer, so count 3 reads three integers, not twelve.
    virtual D3d9Result SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t boolCount) = 0;
    virtual D3d9Result CreatePixelShader(const uint32_t* function, uint32_t wordCount,
                                         IDirect3DPixelShader9** shader) = 0;
    virtual D3d9Result SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual D3d9Result GetPixelShader(IDirect3DPixelShader9** shader) = 0;
    // Pixel constants are a separate bank: setting register 0 here leaves vertex register 0
    // unchanged.
    virtual D3d9Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t vector4fCount) = 0;
    virtual D3d9Result GetPixelShaderConstantF(uint32_t start, float* data, uint32_t vector4fCount) = 0;
    virtual D3d9Result SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t vector4iCount) = 0;
    virtual D3d9Result SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t boolCount) = 0;

    // Queries.
    virtual D3d9Result CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) = 0;

protected:
    ~IDirect3DDevice9() = default;
};

// Adapter arguments run from 0 to GetAdapterCount() - 1. The checks need no device, so settings
// can be tested before CreateDevice.
class IDirect3D9 : public IDirect3DUnknown9 {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual D3d9Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) = 0;
    // The mode runs from 0 to GetAdapterModeCount - 1 for the same adapter and format.
    virtual D3d9Result EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) = 0;
    virtual D3d9Result GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) = 0;
    // The answer is a result code, not a truth value: D3D_OK, which is zero, means supported.
    virtual D3d9Result CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                         uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    // Writes how many quality levels exist, so the highest usable multiSampleQuality is one less:
    // 4 levels allow 0 to 3.
    virtual D3d9Result CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                                  int32_t windowed, D3DMULTISAMPLE_TYPE type,
                                                  uint32_t* qualityLevels) = 0;
    // A depth format can be supported on its own yet not pair with a given target format, so check
    // the pair too.
    virtual D3d9Result CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                              D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual D3d9Result GetDeviceCaps(uint32_t adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) = 0;
    virtual D3d9Result CreateDevice(uint32_t adapter, D3DDEVTYPE deviceType, void* focusWindow,
                                    uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params,
                                    IDirect3DDevice9** device) = 0;
    // Not in the platform's interface: the adapter's dedicated video memory
    // in bytes, the one answer that stands in for the vendor, diagnostics and
    // DirectDraw queries. D3DERR_NOTAVAILABLE when the back end cannot tell.
    virtual D3d9Result QueryVideoMemory(uint32_t adapter, uint64_t* bytes) = 0;

protected:
    ~IDirect3D9() = default;
};
