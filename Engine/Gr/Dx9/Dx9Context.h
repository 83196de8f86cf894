#pragma once
// The Direct3D 9 device context that every module of the back end shares:
// one per opened device, zero-filled at creation, destroyed at close. The
// device and frame state is touched by the thread that executes commands;
// the window, settings and cursor by the main thread after a flush.

#include <cstdint>

#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"

class CDxTexture;
class CDxBufferAllocator;
class CDxInstanceBuffer;
struct DxGeometryTables;
struct SDL_Window;
struct SDL_Cursor;

// The user clip planes the context keeps.
constexpr uint32_t DX_MAX_CLIP_PLANES = 6;
// Pixel samplers the draw path may use, and vertex samplers.
constexpr uint32_t SHADER_MAX_SAMPLERS = 16;
constexpr uint32_t DX_MAX_VERTEX_SAMPLERS = 4;
// One global texture per texture stage of the front end.
constexpr uint32_t DX_GLOBAL_TEXTURES = 8;
// The device's own shaders (depth copies, lines, depth-only, full screen).
constexpr uint32_t DX_BUILTIN_SHADERS = 8;

class IDirect3DUnknown9;
class IDirect3DPixelShader9;
class IDirect3DVertexShader9;
struct DxShaderSet;
struct Dx9FvfDeclarationCache;
struct Dx9PerfGraphs;

struct DxRect {
    int32_t left, top, right, bottom;
};

struct DxContext {
    // Clip planes and depth.
    uint32_t clipPlaneCount;
    float clipPlanes[DX_MAX_CLIP_PLANES][4];
    int32_t frustumId;  // -1: planes in world space
    bool noDepthBuffer;
    float depthBias;

    DxAdapterDesc desc;
    IDirect3DDevice9* device;
    bool devLost;
    int32_t dialogBoxMode;
    // A resource operation met a lost device or a driver internal error;
    // the frame pump turns it into the message 0x8000.
    bool resourcesLost;
    // A surface request met a driver internal error.
    bool lostDeviceMet;
    uint32_t frame;  // 1 after the open, wraps from 0xFFFFFFFF to 1
    uint32_t videoMemory;
    bool inScene;
    bool stateCaptured;
    uint32_t maxInstances;
    D3DMULTISAMPLE_TYPE multiSampleType;
    uint32_t multiSampleQuality;
    IDirect3DStateBlock9* stateBlock;
    uint32_t shaderQuality;
    bool softwareVertexProcessing;
    bool depthHasStencil;
    float shaderTime;  // seconds, the time of day modulo 8 hours
    uint32_t metric23;  // a copy of metric 23 that nothing reads
    bool emptyViewport;

    // Held within a frame: fetched by the first render-target command,
    // released by the present.
    IDirect3DSurface9* defaultBackBuffer;
    IDirect3DSurface9* defaultDepth;
    D3DSURFACE_DESC backBufferDesc;

    // Cursor.
    SDL_Cursor* cursor;
    int32_t hotspotX;
    int32_t hotspotY;

    uint32_t initialWidth;
    uint32_t initialHeight;
    D3DFORMAT depthFormat;
    D3DDISPLAYMODE adapterMode;
    DxRect workArea;
    D3DDISPLAYMODE deviceMode;
    uint32_t openFlags;
    uint32_t devMode;
    DxRect backBufferRect;
    DxRect frameBorders;  // left, top, right, bottom border widths
    float viewport[4];    // x0, y0, x1, y1
    uint32_t devWindow;   // the window's id; 0 when none
    SDL_Window* window;
    bool windowMinimized;
    // Another client destroyed the window: SDL is not asked about it again.
    bool windowGone;
    // The driver failed beyond a reset (told to the client runtime once).
    bool driverFailed;
    D3DPRESENT_PARAMETERS presentParams;

    // Frame commands.
    CDxTexture* firstTarget;
    IDirect3DSurface9* dummyTarget;
    uint32_t dummyWidth;
    uint32_t dummyHeight;
    float vsConst[16];  // c0..c3 as last set
    bool vsConstSet;
    float psConst0[4];
    bool psConstSet;
    uint32_t fvf;  // the fixed vertex format as last set
    Dx9FvfDeclarationCache* declarations;  // one vertex declaration per format code
    float mapD[4];
    float mapB[4];
    float mapC[4];
    float mapScale[4];
    uint32_t mapSet;
    float mapAxis[6];  // scale and offset for x, y, z
    uint32_t mapZero[2];
    float globalVector[3];
    float globalLength;
    float globalScaled[3];
    float globalStrength;
    uint32_t switchA;  // instancing
    uint32_t switchB;  // vertex animation
    float fade[3];  // the instance fade's origin (command 19 carries the floats' bits)
    IDirect3DSurface9* readBack;
    uint32_t readBackWidth;
    uint32_t readBackHeight;
    D3DFORMAT readBackFormat;

    // Textures.
    CDxTexture* textureHead;  // textures with an owner, oldest first
    CDxTexture* textureTail;
    uint32_t boundBytes;      // this frame's bytes of textures bound
    uint64_t textureBytes;    // bytes of Direct3D textures
    // Bit f for GR format f: GR_FORMATS is past 32.
    uint64_t texSupportedTextures;
    uint64_t texSupportedRenderTargets;
    uint64_t texSupportedVertexTextures;
    uint32_t samplerCount;
    CDxTexture* samplers[SHADER_MAX_SAMPLERS];
    uint32_t vertexSamplerCount;
    CDxTexture* vertexSamplers[DX_MAX_VERTEX_SAMPLERS];
    CDxTexture* globalTextures[DX_GLOBAL_TEXTURES];
    D3DFORMAT depthTextureFormat;  // GR format 31's; 0 until probed
    bool drawInBatch;

    // Shader state (Dx9Shader). The state caches: the last value sent per
    // state and the mask words of the last block applied to each target.
    uint32_t rsCache[64];
    uint32_t rsMask[2];
    uint32_t samplerMask[SHADER_MAX_SAMPLERS];
    uint32_t samplerCache[SHADER_MAX_SAMPLERS][32];
    uint32_t stageMask[8];
    uint32_t stageCache[8][32];
    // Single-state caches shared with the draw path; 0xFFFFFFFF: unknown.
    uint32_t depthEnable;
    uint32_t depthWrite;
    uint32_t colorWrite;
    uint32_t cullMode;
    IDirect3DPixelShader9* pixelShader;
    IDirect3DVertexShader9* vertexShader;
    uint32_t vertexFormat;  // the GR vertex format whose declaration is set
    // Constant shadows: c0-c60 of the vertex shader (c61 up is the bone
    // palette), c0-c31 of the pixel shader.
    float vsShadow[61][4];
    float psShadow[32][4];
    IDirect3DUnknown9* builtinShaders[DX_BUILTIN_SHADERS];
    uint32_t hazeMode;  // 0-3, stored with the haze parameters
    // The haze parameters as the shaders read them (vertex and pixel
    // constants 55 to 60).
    float haze[6][4];
    // Shader objects and the shader caches; null outside Dx9ShaderInit and
    // Dx9ShaderShutdown.
    DxShaderSet* shaders;

    // Geometry buffers (Dx9Buffer): the pool, made on first use, and the
    // per-instance buffer; the geometry output's tables are dropped through
    // geometryRelease when the pool goes.
    CDxBufferAllocator* bufferAllocator;
    CDxInstanceBuffer* instanceBuffer;
    DxGeometryTables* geometry;  // the geometry output's per-id tables
    void (*geometryRelease)(DxContext* context);
    DxStreamState streams;
    // Set: draw batches are built (their geometry output) but not drawn.
    bool suppressDraws;
    // Draw batches (Dx9Draw): the selected-draw state with the light and
    // point-wind tables.
    DxDrawState draw;
    // The performance graph overlay: made by the first switch-on, gone at close.
    Dx9PerfGraphs* perfGraphs;
};
