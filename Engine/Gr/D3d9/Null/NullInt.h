#pragma once
// The null back end's objects. Resources live in host memory: a surface or
// texture level is its bytes, a managed texture level also keeps the copy a
// draw samples, which dirty rectangles bring up to date. Draws check what
// they are given and draw nothing; clears and copies move real bytes.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/D3d9/Null/NullRaster.h"
#include "Engine/Gr/D3d9/Tok/TokValidate.h"

class CNullDevice;
class CNullD3d9;

// --- formats ---------------------------------------------------------------

struct NullFormatInfo {
    uint32_t blockBytes;  // bytes of one pixel, or of one 4 x 4 block
    uint32_t blockDim;    // 1, or 4 for block-compressed formats
    bool depth;
};
// False for a format the null device cannot hold.
bool NullGetFormatInfo(D3DFORMAT format, NullFormatInfo* info);
bool NullFormatSupported(const D3d9NullSettings& settings, uint32_t usage, D3DRESOURCETYPE type, D3DFORMAT format);

// Pixel storage: new bytes are zeroed as one block. An image is megabytes,
// which an element-wise fill would write one byte at a time in an
// unoptimised or instrumented build (a stall each time render targets are
// made again).
struct NullPixelAllocator : TAllocatorArrayBasic<uint8_t> {
    static void Construct(uint8_t* at, unsigned count) {
        if (count)
            std::memset(at, 0, count);
    }
};
using NullPixels = TArray<uint8_t, NullPixelAllocator>;

// One level of one face, or a whole surface: its bytes.
struct NullImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t width = 0, height = 0, depth = 1;
    uint32_t pitch = 0, slicePitch = 0;
    NullPixels bytes;
    NullPixels uploaded;  // managed textures: what draws sample
    bool locked = false;
    // With a rasteriser (NullRaster.h): the host wrote since the GPU copy
    // was made, or the GPU drew since the host bytes were brought up to date.
    bool gpuStale = true;
    bool hostStale = false;
    // The low byte every pixel of a 32-bit depth image holds (its stencil,
    // or the unused byte of D24X8) when they all hold the same, else -1: a
    // depth-only clear then writes whole pixels instead of reading each to
    // keep that byte. Only clears and whole copies write these images here
    // (depth surfaces cannot be locked); what writes them otherwise sets -1.
    int32_t uniformLowByte = -1;

    bool Allocate(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth);
    // Byte offset of pixel (x, y, z); x and y on block boundaries.
    uint32_t Offset(uint32_t x, uint32_t y, uint32_t z) const;
};

// --- objects ---------------------------------------------------------------

class CNullObject {
public:
    CNullObject(CNullDevice* device, const char* kind);
    virtual ~CNullObject();
    CNullObject(const CNullObject&) = delete;
    CNullObject& operator=(const CNullObject&) = delete;

    uint32_t DoAddRef() { return m_refs.AddRef(); }
    uint32_t DoRelease();
    D3d9Result DoGetDevice(IDirect3DDevice9** device);
    const char* Name() const { return m_name; }

    CNullDevice* m_device;
    char m_name[40];
    CRefCount m_refs{1};
    D3DPOOL m_pool = D3DPOOL_DEFAULT;
    uint32_t m_usage = 0;
    bool m_implicit = false;  // the device's own back buffer and depth buffer
    void* m_rasterData = nullptr;  // the rasteriser's GPU copy, when there is one
};

#define NULL_COUNTED                                               \
    uint32_t AddRef() override { return DoAddRef(); }              \
    uint32_t Release() override { return DoRelease(); }
#define NULL_RESOURCE(resourceType)                                                              \
    NULL_COUNTED                                                                                 \
    D3d9Result GetDevice(IDirect3DDevice9** device) override { return DoGetDevice(device); }     \
    D3DRESOURCETYPE GetType() override { return resourceType; }

class CNullTextureBase;

class CNullSurface final : public IDirect3DSurface9, public CNullObject {
public:
    // A standalone surface owns its image; a texture level points into its container.
    CNullSurface(CNullDevice* device, CNullTextureBase* container, NullImage* image, uint32_t level, uint32_t face);
    uint32_t AddRef() override;
    uint32_t Release() override;
    D3d9Result GetDevice(IDirect3DDevice9** device) override { return DoGetDevice(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    D3d9Result GetDesc(D3DSURFACE_DESC* desc) override;
    D3d9Result LockRect(D3DLOCKED_RECT* locked, const D3d9Rect* rect, uint32_t flags) override;
    D3d9Result UnlockRect() override;

    NullImage& Image() { return *m_image; }
    bool IsRenderTarget() const { return m_usage & D3DUSAGE_RENDERTARGET; }
    bool IsDepth() const { return m_usage & D3DUSAGE_DEPTHSTENCIL; }

    CNullTextureBase* m_container;
    NullImage m_ownImage;
    NullImage* m_image;
    uint32_t m_level, m_face;
    D3DMULTISAMPLE_TYPE m_multiSample = D3DMULTISAMPLE_NONE;
    uint32_t m_multiSampleQuality = 0;
    bool m_lockable = true;
};

// What the three texture kinds share: levels of images per face, and for the
// managed pool the dirty region of level 0.
class CNullTextureBase : public CNullObject {
public:
    CNullTextureBase(CNullDevice* device, const char* kind, D3DRESOURCETYPE type);
    ~CNullTextureBase() override;
    bool Build(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t faces, D3DFORMAT format);
    NullImage* Level(uint32_t face, uint32_t level);
    void MarkDirty(uint32_t face, const D3DBOX& levelZeroBox);
    void MarkAllDirty();
    // Copies the dirty region of every level to what draws sample.
    void Upload();
    D3d9Result LockLevel(uint32_t face, uint32_t level, const D3DBOX* box, uint32_t flags,
                         void** bits, uint32_t* pitch, uint32_t* slicePitch);
    D3d9Result UnlockLevel(uint32_t face, uint32_t level);

    D3DRESOURCETYPE m_type;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    uint32_t m_levels = 0, m_faces = 1;
    TArray<NullImage> m_images;          // face-major
    TArray<CNullSurface*> m_surfaces;    // one per face and level (2D and cube)
    TArray<D3DBOX> m_dirty[6];           // level-0 boxes per face, managed pool
    unsigned m_lockedLevels = 0;
};

class CNullTexture final : public IDirect3DTexture9, public CNullTextureBase {
public:
    explicit CNullTexture(CNullDevice* device) : CNullTextureBase(device, "tex", D3DRTYPE_TEXTURE) {}
    NULL_RESOURCE(D3DRTYPE_TEXTURE)
    uint32_t GetLevelCount() override { return m_levels; }
    void GenerateMipSubLevels() override;
    D3d9Result GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    D3d9Result GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) override;
    D3d9Result LockRect(uint32_t level, D3DLOCKED_RECT* locked, const D3d9Rect* rect, uint32_t flags) override;
    D3d9Result UnlockRect(uint32_t level) override;
    D3d9Result AddDirtyRect(const D3d9Rect* rect) override;
};

class CNullCubeTexture final : public IDirect3DCubeTexture9, public CNullTextureBase {
public:
    explicit CNullCubeTexture(CNullDevice* device) : CNullTextureBase(device, "cube", D3DRTYPE_CUBETEXTURE) {}
    NULL_RESOURCE(D3DRTYPE_CUBETEXTURE)
    uint32_t GetLevelCount() override { return m_levels; }
    void GenerateMipSubLevels() override;
    D3d9Result GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) override;
    D3d9Result GetCubeMapSurface(D3DCUBEMAP_FACES face, uint32_t level, IDirect3DSurface9** surface) override;
    D3d9Result LockRect(D3DCUBEMAP_FACES face, uint32_t level, D3DLOCKED_RECT* locked, const D3d9Rect* rect,
                        uint32_t flags) override;
    D3d9Result UnlockRect(D3DCUBEMAP_FACES face, uint32_t level) override;
    D3d9Result AddDirtyRect(D3DCUBEMAP_FACES face, const D3d9Rect* rect) override;
};

class CNullVolumeTexture final : public IDirect3DVolumeTexture9, public CNullTextureBase {
public:
    explicit CNullVolumeTexture(CNullDevice* device) : CNullTextureBase(device, "vol", D3DRTYPE_VOLUMETEXTURE) {}
    NULL_RESOURCE(D3DRTYPE_VOLUMETEXTURE)
    uint32_t GetLevelCount() override { return m_levels; }
    void GenerateMipSubLevels() override;
    D3d9Result GetLevelDesc(uint32_t level, D3DVOLUME_DESC* desc) override;
    D3d9Result LockBox(uint32_t level, D3DLOCKED_BOX* locked, const D3DBOX* box, uint32_t flags) override;
    D3d9Result UnlockBox(uint32_t level) override;
    D3d9Result AddDirtyBox(const D3DBOX* box) override;
};

// A byte range that a draw read, and the frame it was drawn in. A
// no-overwrite lock is checked against the ranges of the last this many
// frames (the frames a driver may still be reading).
constexpr uint32_t NULL_DRAWN_FRAMES = 3;
struct NullDrawnRange {
    uint32_t begin, end, frame;
};

// What vertex and index buffers share.
class CNullBufferBase : public CNullObject {
public:
    CNullBufferBase(CNullDevice* device, const char* kind) : CNullObject(device, kind) {}
    D3d9Result LockBytes(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    D3d9Result UnlockBytes();
    // A draw read [begin, end).
    void NoteDrawn(uint32_t begin, uint32_t end);

    TArray<uint8_t> m_bytes;
    uint32_t m_length = 0;
    bool m_locked = false;
    // The bytes written since the rasteriser last uploaded ([begin, end),
    // empty when begin >= end), and whether a discard started them afresh.
    uint32_t m_dirtyBegin = 0;
    uint32_t m_dirtyEnd = 0;
    bool m_discarded = false;
    // The bytes locks reached since a discard last filled the buffer
    // (everything until the first fill).
    uint32_t m_unfilledBegin = 0;
    uint32_t m_unfilledEnd = UINT32_MAX;
    TArray<NullDrawnRange> m_drawn;  // since the last discard
};

class CNullVertexBuffer final : public IDirect3DVertexBuffer9, public CNullBufferBase {
public:
    explicit CNullVertexBuffer(CNullDevice* device) : CNullBufferBase(device, "vb") {}
    NULL_RESOURCE(D3DRTYPE_VERTEXBUFFER)
    D3d9Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    D3d9Result Unlock() override;
    D3d9Result GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    uint32_t m_fvf = 0;
};

class CNullIndexBuffer final : public IDirect3DIndexBuffer9, public CNullBufferBase {
public:
    explicit CNullIndexBuffer(CNullDevice* device) : CNullBufferBase(device, "ib") {}
    NULL_RESOURCE(D3DRTYPE_INDEXBUFFER)
    D3d9Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    D3d9Result Unlock() override;
    D3d9Result GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    D3DFORMAT m_format = D3DFMT_INDEX16;
};

class CNullShaderBase : public CNullObject {
public:
    CNullShaderBase(CNullDevice* device, const char* kind) : CNullObject(device, kind) {}
    D3d9Result Function(void* data, uint32_t* size) const;
    TArray<uint32_t> m_words;
    D3d9TokInfo m_info;
    // Vertex shaders: the (usage, usage index) of each declared input, as
    // usage << 4 | index; the vertex declaration must feed every one.
    TArray<uint8_t> m_inputs;
};

class CNullVertexShader final : public IDirect3DVertexShader9, public CNullShaderBase {
public:
    explicit CNullVertexShader(CNullDevice* device) : CNullShaderBase(device, "vs") {}
    NULL_COUNTED
    D3d9Result GetFunction(void* data, uint32_t* size) override { return Function(data, size); }
};

class CNullPixelShader final : public IDirect3DPixelShader9, public CNullShaderBase {
public:
    explicit CNullPixelShader(CNullDevice* device) : CNullShaderBase(device, "ps") {}
    NULL_COUNTED
    D3d9Result GetFunction(void* data, uint32_t* size) override { return Function(data, size); }
};

class CNullVertexDecl final : public IDirect3DVertexDeclaration9, public CNullObject {
public:
    explicit CNullVertexDecl(CNullDevice* device) : CNullObject(device, "decl") {}
    NULL_COUNTED
    D3d9Result GetDeclaration(D3DVERTEXELEMENT9* elements, uint32_t* count) override;
    TArray<D3DVERTEXELEMENT9> m_elements;  // with the end marker
    uint32_t m_streamStride[D3D9_MAX_STREAMS] = {};  // bytes the elements need per stream
    uint16_t m_streams = 0;                          // bit per stream used
};

class CNullQuery final : public IDirect3DQuery9, public CNullObject {
public:
    CNullQuery(CNullDevice* device, D3DQUERYTYPE type) : CNullObject(device, "query"), m_type(type) {}
    NULL_COUNTED
    D3DQUERYTYPE GetType() override { return m_type; }
    uint32_t GetDataSize() override;
    D3d9Result Issue(uint32_t issueFlags) override;
    D3d9Result GetData(void* data, uint32_t size, uint32_t getDataFlags) override;
    D3DQUERYTYPE m_type;
    bool m_begun = false;
    bool m_ended = false;
};

// The null object behind an interface pointer, or null when the pointer is
// null or another device's object. Every null class is final, so its exact
// class is asked of the object (one read through its table of virtual
// functions and a compare), where a cross cast walks every base of it.
template <class Null, class Interface>
Null* NullExact(Interface* object) {
    static_assert(std::is_final_v<Null>, "an exact class");
    if (!object || typeid(*object) != typeid(Null))
        return nullptr;
    return static_cast<Null*>(object);
}

inline CNullBufferBase* NullBufferOf(IDirect3DUnknown9* object) {
    if (CNullVertexBuffer* vertices = NullExact<CNullVertexBuffer>(object))
        return vertices;
    return NullExact<CNullIndexBuffer>(object);
}

inline CNullTextureBase* NullTextureOf(IDirect3DUnknown9* object) {
    if (!object)
        return nullptr;
    const std::type_info& type = typeid(*object);
    if (type == typeid(CNullTexture))
        return static_cast<CNullTexture*>(object);
    if (type == typeid(CNullCubeTexture))
        return static_cast<CNullCubeTexture*>(object);
    if (type == typeid(CNullVolumeTexture))
        return static_cast<CNullVolumeTexture*>(object);
    return nullptr;
}

// --- device state ------------------------------------------------------------

constexpr unsigned NULL_SAMPLER_SLOTS = D3D9_MAX_SAMPLERS + 1 + D3D9_MAX_VERTEX_SAMPLERS;  // pixel, dmap, vertex
constexpr unsigned NULL_TRANSFORMS = 512;
// The slot of a sampler number, or NULL_SAMPLER_SLOTS for none.
unsigned NullSamplerSlot(uint32_t sampler);

struct NullStream {
    IDirect3DVertexBuffer9* buffer = nullptr;
    uint32_t offset = 0, stride = 0, frequency = 1;
};

// Everything a state block can capture.
struct NullState {
    uint32_t renderStates[D3D9_RENDER_STATES];
    uint32_t samplerStates[NULL_SAMPLER_SLOTS][D3D9_SAMPLER_STATES];
    uint32_t stageStates[D3D9_MAX_STAGES][D3D9_STAGE_STATES];
    IDirect3DBaseTexture9* textures[NULL_SAMPLER_SLOTS];
    NullStream streams[D3D9_MAX_STREAMS];
    IDirect3DIndexBuffer9* indices;
    IDirect3DVertexDeclaration9* declaration;
    uint32_t fvf;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
    float vsConstF[D3D9_VS_CONST_F][4];
    int32_t vsConstI[D3D9_CONST_I][4];
    int32_t vsConstB[D3D9_CONST_B];
    float psConstF[D3D9_PS_CONST_F][4];
    int32_t psConstI[D3D9_CONST_I][4];
    int32_t psConstB[D3D9_CONST_B];
    D3DVIEWPORT9 viewport;
    D3d9Rect scissor;
    float clipPlanes[D3D9_MAX_CLIP_PLANES][4];
    D3DMATRIX transforms[NULL_TRANSFORMS];
    D3DMATERIAL9 material;
};

// Which parts of a NullState a state block holds.
struct NullStateMask {
    uint64_t renderStates[4];
    uint16_t samplerStates[NULL_SAMPLER_SLOTS];
    uint64_t stageStates[D3D9_MAX_STAGES];
    uint32_t textures;
    uint16_t streams;
    uint16_t frequencies;
    bool indices, declaration, fvf, vertexShader, pixelShader, viewport, scissor, material;
    uint64_t vsConstF[4];
    uint16_t vsConstI, vsConstB;
    uint64_t psConstF[4];
    uint16_t psConstI, psConstB;
    uint8_t clipPlanes;
    uint64_t transforms[NULL_TRANSFORMS / 64];
};

// Copies the masked parts of from into to, taking references for objects.
void NullStateCopy(NullState* to, const NullState& from, const NullStateMask& mask);
// Drops every object reference the state holds.
void NullStateRelease(NullState* state);
void NullStateMaskFor(D3DSTATEBLOCKTYPE type, NullStateMask* mask);

class CNullStateBlock final : public IDirect3DStateBlock9, public CNullObject {
public:
    explicit CNullStateBlock(CNullDevice* device);
    ~CNullStateBlock() override;
    NULL_COUNTED
    D3d9Result Capture() override;
    D3d9Result Apply() override;
    NullState m_state;
    NullStateMask m_mask;
};

// --- the control ---------------------------------------------------------------

class CNullControl final : public CD3d9NullControl {
public:
    void LogEnable(bool on) override { m_logOn.store(on, std::memory_order_relaxed); }
    bool LogIsEnabled() const override { return m_logOn.load(std::memory_order_relaxed); }
    void LogMark(const char* text) override;
    unsigned LogCount(D3d9NullMethod method) const override;
    unsigned LogCountText(const char* text) const override;
    void LogDump(TString<char>* out) const override;
    void LogClear() override;
    void FaultAdd(const D3d9NullFault& fault) override;
    void FaultClear() override;
    void SetShaderSlotLimit(uint32_t slots) override { m_slotLimit.store(slots, std::memory_order_relaxed); }
    void SetOcclusionCount(uint32_t samples) override { m_occlusion.store(samples, std::memory_order_relaxed); }
    unsigned GetOverwriteViolations() const override { return m_violations.load(std::memory_order_relaxed); }

    // The result a fault rule gives this call, or D3D_OK.
    D3d9Result Fault(D3d9NullMethod method);
    void LogLineV(D3d9NullMethod method, const char* object, D3d9Result result, const char* format, FmtArgs args);
    void LogNote(const char* text);
    void NoteViolation() { m_violations.fetch_add(1, std::memory_order_relaxed); }

    std::atomic<bool> m_logOn{false};
    std::atomic<uint32_t> m_faultCount{0};
    std::atomic<uint32_t> m_slotLimit{0};
    std::atomic<uint32_t> m_occlusion{0};
    std::atomic<uint32_t> m_violations{0};

private:
    struct Rule {
        D3d9NullFault fault;
        uint32_t seen;
    };
    mutable CCriticalSection m_lock;
    // Every line followed by '\n', in one text; the lines after the last
    // mark start at m_markOffset.
    TString<char> m_text;
    unsigned m_markOffset = 0;
    TArray<Rule> m_rules;
};

const char* NullName(IDirect3DUnknown9* object);

// An object named in a logged call, looked up only when the line is written.
struct NullNameOf {
    IDirect3DUnknown9* object;
};
template <class A>
const A& NullLogArg(const A& arg) {
    return arg;
}
inline const char* NullLogArg(const NullNameOf& name) { return NullName(name.object); }

// One call of a logged method: takes the device's lock when the device is
// multithreaded, consults the fault plan, and logs the call when it ends.
class CNullCall {
public:
    CNullCall(CNullControl* control, CCriticalSection* lock, D3d9NullMethod method, const char* object = nullptr);
    ~CNullCall();
    CNullCall(const CNullCall&) = delete;
    CNullCall& operator=(const CNullCall&) = delete;

    // The injected result, or D3D_OK.
    D3d9Result Fault() const { return m_fault; }
    // Arguments are formatted only when the log is on; a NullNameOf
    // argument becomes its object's name then.
    template <class... A>
    D3d9Result Done(D3d9Result result, const char* format, const A&... args) {
        if (m_control->m_logOn.load(std::memory_order_relaxed))
            DoneV(result, format, TFmtPack<std::decay_t<decltype(NullLogArg(args))>...>(NullLogArg(args)...));
        return result;
    }
    D3d9Result Done(D3d9Result result) { return Done(result, ""); }

private:
    void DoneV(D3d9Result result, const char* format, FmtArgs args);
    CNullControl* m_control;
    CCriticalSection* m_lock;
    D3d9NullMethod m_method;
    const char* m_object;
    D3d9Result m_fault = D3D_OK;
};

// --- the Direct3D object and the device ----------------------------------------

class CNullD3d9 final : public IDirect3D9 {
public:
    // A back end that draws gives a rasteriser maker: its devices draw
    // through it (and are always multithreaded).
    explicit CNullD3d9(const D3d9NullSettings& settings, NullRasterCreateProc rasterCreate = nullptr);
    uint32_t AddRef() override { return m_refs.AddRef(); }
    uint32_t Release() override;
    uint32_t GetAdapterCount() override { return m_settings.adapterCount; }
    D3d9Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override;
    D3d9Result EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) override;
    D3d9Result GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override;
    D3d9Result CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, uint32_t usage,
                                 D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    D3d9Result CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                          int32_t windowed, D3DMULTISAMPLE_TYPE type, uint32_t* qualityLevels) override;
    D3d9Result CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                      D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    D3d9Result GetDeviceCaps(uint32_t adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    D3d9Result CreateDevice(uint32_t adapter, D3DDEVTYPE deviceType, void* focusWindow, uint32_t behaviorFlags,
                            D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;
    D3d9Result QueryVideoMemory(uint32_t adapter, uint64_t* bytes) override;

    D3d9Result CheckMultiSample(D3DMULTISAMPLE_TYPE type, uint32_t quality) const;
    // The display modes offered: the settings' list, else the built-in one.
    uint32_t ModeCount() const;

    D3d9NullSettings m_settings;
    CNullControl m_control;
    NullRasterCreateProc m_rasterCreate;

private:
    CRefCount m_refs{1};
};
