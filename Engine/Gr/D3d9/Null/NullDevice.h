/*
 * Declares a Direct3D 9 device whose state, surfaces and buffers are host-side objects, with an
 * optional rasteriser behind it that does real drawing. Bindings, render states, viewport and
 * scissor meet in m_state and the target pointers, and the clear, copy and draw calls read them
 * from there. Init has to succeed before the device is used, and draws are accepted only between
 * BeginScene and EndScene. Objects made by the device reach back through the inline accessors for
 * the lock, the settings, their number and the rasteriser. While m_lost is set, clears and draws
 * still check arguments but do no work.
 */
#pragma once
// The null device: Direct3D 9 device state in host memory.

#include "Core/Platform/Common/RefCount.h"
#include "Engine/Gr/D3d9/Null/NullInt.h"

class CNullDevice final : public IDirect3DDevice9 {
public:
    // callerFlags: the behaviour flags the caller asked for (behaviorFlags
    // may add D3DCREATE_MULTITHREADED for a rasteriser of its own).
    CNullDevice(CNullD3d9* d3d, uint32_t adapter, uint32_t behaviorFlags, uint32_t callerFlags);
    ~CNullDevice();
    // Builds the swap chain (and the rasteriser, for a back end that
    // draws); a failure result leaves the device unusable.
    D3d9Result Init(D3DPRESENT_PARAMETERS* params, void* focusWindow = nullptr);

    // Counts without opening a CNullCall, so unlike the scene, clear and draw calls it has no
    // fault result to honour.
    uint32_t AddRef() override { return m_refs.AddRef(); }
    uint32_t Release() override;

    D3d9Result TestCooperativeLevel() override;
    uint32_t GetAvailableTextureMem() override;
    D3d9Result EvictManagedResources() override;
    D3d9Result GetDirect3D(IDirect3D9** d3d) override;
    D3d9Result GetDeviceCaps(D3DCAPS9* caps) override;
    D3d9Result GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) override;
    D3d9Result SetDialogBoxMode(int32_t enable) override;
    D3d9Result Reset(D3DPRESENT_PARAMETERS* params) override;
    D3d9Result Present(const D3d9Rect* source, const D3d9Rect* dest, void* destWindow,
                       const void* dirtyRegion) override;
    D3d9Result GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                             IDirect3DSurface9** surface) override;
    void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) override;

    D3d9Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                             D3DPOOL pool, IDirect3DTexture9** texture) override;
    D3d9Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                   D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture) override;
    D3d9Result CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DCubeTexture9** texture) override;
    D3d9Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                  IDirect3DVertexBuffer9** buffer) override;
    D3d9Result CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DIndexBuffer9** buffer) override;
    D3d9Result CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                  uint32_t multisampleQuality, int32_t lockable, IDirect3DSurface9** surface) override;
    D3d9Result CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                         D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality,
                                         int32_t discard, IDirect3DSurface9** surface) override;
    // A surface made here in D3DPOOL_SYSTEMMEM can be the source of UpdateSurface and the
    // destination of GetRenderTargetData; both refuse other pools in that role.
    D3d9Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DSurface9** surface) override;
    // Goes from system memory to the default pool, in one format and without scaling; a null point
    // means the top left corner.
    D3d9Result UpdateSurface(IDirect3DSurface9* source, const D3d9Rect* sourceRect, IDirect3DSurface9* dest,
                             const D3d9Point* destPoint) override;
    // Copies the whole surface, so format, width and height must match. This call reports
    // D3DERR_DEVICELOST while the device is lost, where draws return success.
    D3d9Result GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override;
    // A null rectangle stands for the whole surface. Depth and block-compressed formats accept
    // only two null rectangles, equal sizes and a moment outside a scene.
    D3d9Result StretchRect(IDirect3DSurface9* source, const D3d9Rect* sourceRect, IDirect3DSurface9* dest,
                           const D3d9Rect* destRect, D3DTEXTUREFILTERTYPE filter) override;
    D3d9Result SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override;
    D3d9Result GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override;
    D3d9Result SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    D3d9Result GetDepthStencilSurface(IDirect3DSurface9** surface) override;

    // Scenes do not nest: a second BeginScene, or an EndScene without an open scene, fails and
    // leaves m_inScene as it was.
    D3d9Result BeginScene() override;
    D3d9Result EndScene() override;
    // count and rects must be both zero or both set. The area cleared is also cut by the viewport,
    // and by the scissor when that test is on.
    D3d9Result Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                     uint32_t stencil) override;
    D3d9Result SetTransform(uint32_t state, const D3DMATRIX* matrix) override;
    D3d9Result GetTransform(uint32_t state, D3DMATRIX* matrix) override;
    D3d9Result SetViewport(const D3DVIEWPORT9* viewport) override;
    D3d9Result GetViewport(D3DVIEWPORT9* viewport) override;
    D3d9Result SetMaterial(const D3DMATERIAL9* material) override;
    D3d9Result GetMaterial(D3DMATERIAL9* material) override;
    D3d9Result SetClipPlane(uint32_t index, const float* plane) override;
    D3d9Result GetClipPlane(uint32_t index, float* plane) override;
    D3d9Result SetScissorRect(const D3d9Rect* rect) override;
    D3d9Result GetScissorRect(D3d9Rect* rect) override;

    D3d9Result SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override;
    D3d9Result GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override;
    D3d9Result SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override;
    D3d9Result GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) override;
    D3d9Result SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override;
    D3d9Result GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) override;
    D3d9Result SetTexture(uint32_t sampler, IDirect3DBaseTexture9* texture) override;
    D3d9Result GetTexture(uint32_t sampler, IDirect3DBaseTexture9** texture) override;
    D3d9Result CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
    D3d9Result BeginStateBlock() override;
    D3d9Result EndStateBlock(IDirect3DStateBlock9** block) override;

    D3d9Result CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                       IDirect3DVertexDeclaration9** declaration) override;
    // The declaration decides which streams a draw reads and the smallest stride each may have.
    D3d9Result SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    D3d9Result GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    // Draw checks fall back to this format only when no declaration is bound; it then describes
    // stream 0 alone.
    D3d9Result SetFVF(uint32_t fvf) override;
    D3d9Result GetFVF(uint32_t* fvf) override;
    D3d9Result SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                               uint32_t stride) override;
    D3d9Result GetStreamSource(uint32_t stream, IDirect3DVertexBuffer9** buffer, uint32_t* offset,
                               uint32_t* stride) override;
    // One word carries flag bits and a count: draws read the low 30 bits of stream 0 as the
    // instance count when D3DSTREAMSOURCE_INDEXEDDATA is set.
    D3d9Result SetStreamSourceFreq(uint32_t stream, uint32_t setting) override;
    D3d9Result GetStreamSourceFreq(uint32_t stream, uint32_t* setting) override;
    D3d9Result SetIndices(IDirect3DIndexBuffer9* buffer) override;
    D3d9Result GetIndices(IDirect3DIndexBuffer9** buffer) override;
    D3d9Result DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override;
    // minIndex and numVertices state the vertex range before baseVertexIndex is added. The draw
    // check tests that range against the buffers and does not read the indices themselves.
    D3d9Result DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                    uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) override;
    // On success stream 0 is unbound, so a later buffer draw needs SetStreamSource again.
    D3d9Result DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertexData,
                               uint32_t vertexStride) override;
    // Unbinds the index buffer as well as stream 0 on success. Indices are read one by one here,
    // because they lie in the caller's memory.
    D3d9Result DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                      const void* vertexData, uint32_t vertexStride) override;

    D3d9Result CreateVertexShader(const uint32_t* function, uint32_t wordCount,
                                  IDirect3DVertexShader9** shader) override;
    D3d9Result SetVertexShader(IDirect3DVertexShader9* shader) override;
    D3d9Result GetVertexShader(IDirect3DVertexShader9** shader) override;
    D3d9Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    D3d9Result GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) override;
    D3d9Result SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
    D3d9Result SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override;
    D3d9Result CreatePixelShader(const uint32_t* function, uint32_t wordCount, IDirect3DPixelShader9** shader) override;
    D3d9Result SetPixelShader(IDirect3DPixelShader9* shader) override;
    D3d9Result GetPixelShader(IDirect3DPixelShader9** shader) override;
    D3d9Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override;
    D3d9Result GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) override;
    D3d9Result SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override;
    D3d9Result SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override;

    D3d9Result CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    // For the objects.
    CNullControl* Control() { return &m_d3d->m_control; }
    // Null tells CNullCall that there is nothing to lock, so a device without m_multithreaded
    // skips the critical section on each call.
    CCriticalSection* Lock() { return m_multithreaded ? &m_lock : nullptr; }
    // Whether the caller asked for a device it calls from one thread only
    // (no D3DCREATE_MULTITHREADED): a rasteriser may then run on that thread.
    bool OneCallingThread() const { return m_oneCallingThread; }
    const D3d9NullSettings& Settings() const { return m_d3d->m_settings; }
    // fetch_add returns the old value, so adding 1 makes the first number 1. The atomic step keeps
    // numbers distinct without the lock; relaxed order is enough because no other data is
    // published with them.
    uint32_t NextObjectNumber() { return m_objectCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Frame() const { return m_frame; }
    void AddObject(CNullObject* object);
    void RemoveObject(CNullObject* object);
    // Objects can ask this before doing work; clears and draws treat a lost device as success with
    // nothing done.
    bool IsLost() const { return m_lost; }
    // Hands out the live state, not a copy: a write through it is seen by the next draw.
    NullState& State() { return m_state; }
    bool Recording() const { return m_recording != nullptr; }
    // The rasteriser, or null for the null device alone.
    INullRaster* Raster() const { return m_raster; }
    // The bound render targets and depth-stencil surface (null where none).
    IDirect3DSurface9* const* RenderTargets() const { return m_renderTargets; }
    IDirect3DSurface9* DepthStencil() const { return m_depthStencil; }
    // Adds no reference, and neither do the accessors around it; a caller that keeps the pointer
    // has to take its own.
    CNullSurface* BackBuffer() const { return m_backBuffer; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_params; }
    void Record(const NullStateMask& mask);

private:
    D3d9Result CreateSwapChain(const D3DPRESENT_PARAMETERS& params);
    D3d9Result CheckPresentParameters(D3DPRESENT_PARAMETERS* params);
    void SetDefaultState();
    void ReleaseState();
    void CloseRaster();
    // Tests the current bindings against the vertex range and returns the first failure. With
    // userPointer set, the range and the streams are not looked at.
    D3d9Result CheckDraw(uint32_t vertexStart, uint32_t vertexCount, bool userPointer);
    // Call only after the checks have passed: with a nonzero indexCount it uses the bound index
    // buffer without testing it for null.
    void NoteDraw(uint32_t vertexStart, uint32_t vertexCount, uint32_t indexStart, uint32_t indexCount);
    void UploadBoundTextures();
    // At least 1, even when the count stored in stream 0 is zero.
    uint32_t Instances() const;
    D3d9Result CreateShader(const uint32_t* function, uint32_t wordCount, bool vertex, CNullShaderBase* shader);
    // The bound surfaces as the null surfaces they are: the swap chain,
    // SetRenderTarget and SetDepthStencilSurface bind nothing else.
    CNullSurface* TargetSurface(uint32_t index) const { return static_cast<CNullSurface*>(m_renderTargets[index]); }
    // The cast does no run-time check and keeps null as null, so callers must still test for a
    // missing depth surface.
    CNullSurface* DepthSurface() const { return static_cast<CNullSurface*>(m_depthStencil); }
    // Works on host bytes only; Clear takes this path when there is no rasteriser.
    void ClearSurface(CNullSurface* surface, uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color,
                      float z, uint32_t stencil);

    // The inline accessors dereference this without a test, so it must stay valid for the device's
    // whole life.
    CNullD3d9* m_d3d;
    uint32_t m_adapter;
    // Decides what Lock returns. It is separate from m_oneCallingThread because a device can need
    // the lock for its rasteriser although the caller uses one thread.
    bool m_multithreaded;
    bool m_oneCallingThread;
    CCriticalSection m_lock;
    // Starts at 1: the creator holds the first reference.
    CRefCount m_refs{1};
    std::atomic<uint32_t> m_objectCount{0};
    bool m_releasing = false;

    D3DPRESENT_PARAMETERS m_params = {};
    CNullSurface* m_backBuffer = nullptr;
    CNullSurface* m_autoDepth = nullptr;
    // Slots may be null. Clear skips empty ones, while a draw needs slot 0.
    IDirect3DSurface9* m_renderTargets[D3D9_MAX_RENDER_TARGETS] = {};
    IDirect3DSurface9* m_depthStencil = nullptr;
    NullState m_state;
    CNullStateBlock* m_recording = nullptr;
    D3DGAMMARAMP m_gamma = {};
    int32_t m_dialogBoxMode = 0;
    // Draws need this true; depth and compressed StretchRect copies need it false.
    bool m_inScene = false;
    bool m_lost = false;
    uint32_t m_frame = 0;
    uint32_t m_swapGeneration = 0;
    TArray<CNullObject*> m_objects;
    // When null, clears and copies work on the surfaces' host bytes and draws end after their
    // checks and bookkeeping.
    INullRaster* m_raster = nullptr;
    friend class CNullObject;
};
