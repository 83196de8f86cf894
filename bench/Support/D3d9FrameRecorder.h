/*
 * Wraps a device so that the calls that make up a frame's drawing are forwarded and, between Start
 * and Stop, also stored as closures that Replay runs on the real device. Each closure owns copies
 * of the plain data it needs and keeps resource pointers raw, backed by references in a separate
 * list. Getters and creation calls are only forwarded, so a replay reuses the resources that
 * already exist. The caller gets the real device's result either way. Nothing is locked, so
 * recording, replaying and clearing must not overlap across threads.
 */
#pragma once
// A device in front of a real one that records one frame's drawing calls
// while it passes every call on: the states, shaders and their constants,
// streams, textures, targets, clears, draws and the present, with the
// values and user memory they were given. Replaying the recording sends the
// same calls to the real device again, over the same resources, so the
// device does the frame's work (its validation, its rasteriser's shading)
// without the engine that made the calls. Buffer and texture writes go to
// the resources themselves, not the device: a replay draws what they hold,
// which is the recorded frame's data as long as nothing writes them between.
// The recording holds a reference on every resource its calls name, so a
// resource the engine frees after the frame stays alive for the replays.

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Api.h"

// The creation methods and getters hand out the real device's own objects, not wrappers, so a
// pointer that comes back in a later call can be recorded and replayed into m_device as it stands.
class CD3d9FrameRecorder final : public IDirect3DDevice9 {
public:
    // Takes no reference on the device, so the device must stay alive for as long as the recorder
    // is used.
    explicit CD3d9FrameRecorder(IDirect3DDevice9* device) : m_device(device) {}
    // Gives back the references held for the recording; the device's own count is left as it was.
    ~CD3d9FrameRecorder() { Clear(); }
    // A copy would hold the same resource pointers without references of its own, and both
    // destructors would then release them.
    CD3d9FrameRecorder(const CD3d9FrameRecorder&) = delete;
    CD3d9FrameRecorder& operator=(const CD3d9FrameRecorder&) = delete;

    // Calls from now on are recorded, in place of an earlier recording.
    void Start() {
        // State set before this point is not captured. A replay starts from whatever state the
        // device has at that time and repeats only the sets made while recording, so what the
        // frame needs should be set after Start or still be in force at the replay.
        Clear();
        m_recording = true;
    }
    // The calls and their references stay, so the recording can be replayed any number of times
    // until the next Start or the destructor drops it.
    void Stop() { m_recording = false; }
    // Counts what a replay will send, not what was received: a draw from user memory or a state
    // set whose data pointer is null is forwarded but not stored, and so is not counted.
    size_t CallCount() const { return m_calls.size(); }
    IDirect3DDevice9* Device() const { return m_device; }
    // Sends the recorded calls to the real device, in their order.
    void Replay() const {
        // The calls go to m_device and not through this object, so a replay adds nothing to the
        // list it is walking, even while recording is on. Their results are dropped, so a call
        // that fails does not stop the ones after it.
        for (const auto& call : m_calls)
            call(m_device);
    }

    // The count belongs to the real device. Releasing through the recorder can end the device but
    // never deletes the recorder, whose owner has to destroy it separately.
    uint32_t AddRef() override { return m_device->AddRef(); }
    uint32_t Release() override { return m_device->Release(); }

    D3d9Result TestCooperativeLevel() override { return m_device->TestCooperativeLevel(); }
    uint32_t GetAvailableTextureMem() override { return m_device->GetAvailableTextureMem(); }
    D3d9Result EvictManagedResources() override { return m_device->EvictManagedResources(); }
    D3d9Result GetDirect3D(IDirect3D9** d3d) override { return m_device->GetDirect3D(d3d); }
    D3d9Result GetDeviceCaps(D3DCAPS9* caps) override { return m_device->GetDeviceCaps(caps); }
    D3d9Result GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) override {
        return m_device->GetDisplayMode(swapChain, mode);
    }
    D3d9Result SetDialogBoxMode(int32_t enable) override { return m_device->SetDialogBoxMode(enable); }
    D3d9Result Reset(D3DPRESENT_PARAMETERS* params) override { return m_device->Reset(params); }
    D3d9Result Present(const D3d9Rect* source, const D3d9Rect* dest, void* destWindow,
                       const void* dirtyRegion) override {
        // The replayed present is the plain one, with no rectangles, window or dirty region; the
        // arguments given here reach only the live call.
        Record([](IDirect3DDevice9* d) { d->Present(nullptr, nullptr, nullptr, nullptr); });
        return m_device->Present(source, dest, destWindow, dirtyRegion);
    }
    D3d9Result GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                             IDirect3DSurface9** surface) override {
        return m_device->GetBackBuffer(swapChain, index, type, surface);
    }
    // Passed on but kept out of the recording, so a replay leaves the gamma ramp as it finds it.
    void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) override {
        m_device->SetGammaRamp(swapChain, flags, ramp);
    }
    void GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) override { m_device->GetGammaRamp(swapChain, ramp); }

    // Creation is not recorded, here or in the other Create methods: each replay would make one
    // more object that nobody owns, while the recorded calls would still name the first one.
    D3d9Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                             D3DPOOL pool, IDirect3DTexture9** texture) override {
        return m_device->CreateTexture(width, height, levels, usage, format, pool, texture);
    }
    D3d9Result CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t usage,
                                   D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture) override {
        return m_device->CreateVolumeTexture(width, height, depth, levels, usage, format, pool, texture);
    }
    D3d9Result CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DCubeTexture9** texture) override {
        return m_device->CreateCubeTexture(edgeLength, levels, usage, format, pool, texture);
    }
    D3d9Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                  IDirect3DVertexBuffer9** buffer) override {
        return m_device->CreateVertexBuffer(length, usage, fvf, pool, buffer);
    }
    D3d9Result CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                 IDirect3DIndexBuffer9** buffer) override {
        return m_device->CreateIndexBuffer(length, usage, format, pool, buffer);
    }
    D3d9Result CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                  uint32_t multisampleQuality, int32_t lockable, IDirect3DSurface9** surface) override {
        return m_device->CreateRenderTarget(width, height, format, multiSample, multisampleQuality, lockable, surface);
    }
    D3d9Result CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                         D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality, int32_t discard,
                                         IDirect3DSurface9** surface) override {
        return m_device->CreateDepthStencilSurface(width, height, format, multiSample, multisampleQuality, discard,
                                                   surface);
    }
    D3d9Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DSurface9** surface) override {
        return m_device->CreateOffscreenPlainSurface(width, height, format, pool, surface);
    }
    D3d9Result UpdateSurface(IDirect3DSurface9* source, const D3d9Rect* sourceRect, IDirect3DSurface9* dest,
                             const D3d9Point* destPoint) override {
        // The rectangle and point may be gone by the time of a replay, so they are copied by
        // value. Null has a meaning of its own (the whole surface, or the top left corner), so a
        // flag remembers it and the replay passes null again rather than the zeroed copy.
        const bool hasRect = sourceRect, hasPoint = destPoint;
        const D3d9Rect rect = hasRect ? *sourceRect : D3d9Rect{};
        const D3d9Point point = hasPoint ? *destPoint : D3d9Point{};
        Record({source, dest}, [=](IDirect3DDevice9* d) {
            d->UpdateSurface(source, hasRect ? &rect : nullptr, dest, hasPoint ? &point : nullptr);
        });
        return m_device->UpdateSurface(source, sourceRect, dest, destPoint);
    }
    // Recorded although it is named like a getter: it copies the target's pixels into dest, which
    // is work for the device and changes a surface. The real getters, which only report state, are
    // not recorded.
    D3d9Result GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) override {
        Record({renderTarget, dest}, [=](IDirect3DDevice9* d) { d->GetRenderTargetData(renderTarget, dest); });
        return m_device->GetRenderTargetData(renderTarget, dest);
    }
    D3d9Result StretchRect(IDirect3DSurface9* source, const D3d9Rect* sourceRect, IDirect3DSurface9* dest,
                           const D3d9Rect* destRect, D3DTEXTUREFILTERTYPE filter) override {
        // The same scheme as in UpdateSurface, with one flag for each rectangle, since either can
        // be null without the other.
        const bool hasSource = sourceRect, hasDest = destRect;
        const D3d9Rect from = hasSource ? *sourceRect : D3d9Rect{}, to = hasDest ? *destRect : D3d9Rect{};
        Record({source, dest}, [=](IDirect3DDevice9* d) {
            d->StretchRect(source, hasSource ? &from : nullptr, dest, hasDest ? &to : nullptr, filter);
        });
        return m_device->StretchRect(source, sourceRect, dest, destRect, filter);
    }
    // A null surface, which D3D9 takes to switch off an additional target, is recorded as null and
    // replayed as null; it just adds nothing to the held references.
    D3d9Result SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) override {
        Record({surface}, [=](IDirect3DDevice9* d) { d->SetRenderTarget(index, surface); });
        return m_device->SetRenderTarget(index, surface);
    }
    D3d9Result GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) override {
        return m_device->GetRenderTarget(index, surface);
    }
    D3d9Result SetDepthStencilSurface(IDirect3DSurface9* surface) override {
        Record({surface}, [=](IDirect3DDevice9* d) { d->SetDepthStencilSurface(surface); });
        return m_device->SetDepthStencilSurface(surface);
    }
    D3d9Result GetDepthStencilSurface(IDirect3DSurface9** surface) override {
        return m_device->GetDepthStencilSurface(surface);
    }

    // D3D9 wants draws between BeginScene and EndScene, so both are recorded. Start and Stop
    // belong outside a scene; otherwise the recording holds one half of the pair and its replay
    // opens or closes a scene on its own.
    D3d9Result BeginScene() override {
        Record([](IDirect3DDevice9* d) { d->BeginScene(); });
        return m_device->BeginScene();
    }
    D3d9Result EndScene() override {
        Record([](IDirect3DDevice9* d) { d->EndScene(); });
        return m_device->EndScene();
    }
    D3d9Result Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                     uint32_t stencil) override {
        // With rects null both ends of the range are null and the list is empty, which the replay
        // turns back into a null pointer, meaning the whole viewport. With rects given and count
        // 2, rects[0] and rects[1] are copied and the replay passes the copy.
        std::vector<D3DRECT> list(rects ? rects : nullptr, rects ? rects + count : nullptr);
        Record([=, list = std::move(list)](IDirect3DDevice9* d) {
            d->Clear(count, list.empty() ? nullptr : list.data(), flags, color, z, stencil);
        });
        return m_device->Clear(count, rects, flags, color, z, stencil);
    }
    D3d9Result SetTransform(uint32_t state, const D3DMATRIX* matrix) override {
        // A null matrix gives nothing to copy, so the call is left out of the recording but still
        // forwarded, and the real device decides its result. The other setters that take a struct
        // or a plane by pointer do the same.
        if (matrix) {
            const D3DMATRIX copy = *matrix;
            // The address is taken when the closure runs, so it points at the closure's own copy
            // wherever m_calls has moved it since.
            Record([=](IDirect3DDevice9* d) { d->SetTransform(state, &copy); });
        }
        return m_device->SetTransform(state, matrix);
    }
    D3d9Result GetTransform(uint32_t state, D3DMATRIX* matrix) override { return m_device->GetTransform(state, matrix); }
    D3d9Result SetViewport(const D3DVIEWPORT9* viewport) override {
        if (viewport) {
            const D3DVIEWPORT9 copy = *viewport;
            Record([=](IDirect3DDevice9* d) { d->SetViewport(&copy); });
        }
        return m_device->SetViewport(viewport);
    }
    D3d9Result GetViewport(D3DVIEWPORT9* viewport) override { return m_device->GetViewport(viewport); }
    D3d9Result SetMaterial(const D3DMATERIAL9* material) override {
        if (material) {
            const D3DMATERIAL9 copy = *material;
            Record([=](IDirect3DDevice9* d) { d->SetMaterial(&copy); });
        }
        return m_device->SetMaterial(material);
    }
    D3d9Result GetMaterial(D3DMATERIAL9* material) override { return m_device->GetMaterial(material); }
    D3d9Result SetClipPlane(uint32_t index, const float* plane) override {
        if (plane) {
            // A clip plane is four floats, the coefficients of its equation. Capturing the pointer
            // alone would leave the replay reading the caller's memory.
            const std::vector<float> copy(plane, plane + 4);
            Record([=](IDirect3DDevice9* d) { d->SetClipPlane(index, copy.data()); });
        }
        return m_device->SetClipPlane(index, plane);
    }
    D3d9Result GetClipPlane(uint32_t index, float* plane) override { return m_device->GetClipPlane(index, plane); }
    D3d9Result SetScissorRect(const D3d9Rect* rect) override {
        if (rect) {
            const D3d9Rect copy = *rect;
            Record([=](IDirect3DDevice9* d) { d->SetScissorRect(&copy); });
        }
        return m_device->SetScissorRect(rect);
    }
    D3d9Result GetScissorRect(D3d9Rect* rect) override { return m_device->GetScissorRect(rect); }

    D3d9Result SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) override {
        // Every set is stored, also one that repeats the value already in force, so the replay
        // puts the same load on the device as the live frame did.
        Record([=](IDirect3DDevice9* d) { d->SetRenderState(state, value); });
        return m_device->SetRenderState(state, value);
    }
    D3d9Result GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) override {
        return m_device->GetRenderState(state, value);
    }
    D3d9Result SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) override {
        Record([=](IDirect3DDevice9* d) { d->SetSamplerState(sampler, type, value); });
        return m_device->SetSamplerState(sampler, type, value);
    }
    D3d9Result GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) override {
        return m_device->GetSamplerState(sampler, type, value);
    }
    D3d9Result SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) override {
        Record([=](IDirect3DDevice9* d) { d->SetTextureStageState(stage, type, value); });
        return m_device->SetTextureStageState(stage, type, value);
    }
    D3d9Result GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) override {
        return m_device->GetTextureStageState(stage, type, value);
    }
    D3d9Result SetTexture(uint32_t sampler, IDirect3DBaseTexture9* texture) override {
        // The closure keeps the bare pointer and Record takes the reference that keeps it valid.
        // Null, which unbinds the sampler, has to be recorded too, or the replay would go on
        // drawing with the earlier texture.
        Record({texture}, [=](IDirect3DDevice9* d) { d->SetTexture(sampler, texture); });
        return m_device->SetTexture(sampler, texture);
    }
    D3d9Result GetTexture(uint32_t sampler, IDirect3DBaseTexture9** texture) override {
        return m_device->GetTexture(sampler, texture);
    }
    D3d9Result CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override {
        return m_device->CreateStateBlock(type, block);
    }
    D3d9Result BeginStateBlock() override { return m_device->BeginStateBlock(); }
    D3d9Result EndStateBlock(IDirect3DStateBlock9** block) override { return m_device->EndStateBlock(block); }

    D3d9Result CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                       IDirect3DVertexDeclaration9** declaration) override {
        return m_device->CreateVertexDeclaration(elements, declaration);
    }
    D3d9Result SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override {
        // Declarations and shaders are held like textures and buffers, since the engine may
        // release them while a recorded call still names them.
        Record({declaration}, [=](IDirect3DDevice9* d) { d->SetVertexDeclaration(declaration); });
        return m_device->SetVertexDeclaration(declaration);
    }
    D3d9Result GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override {
        return m_device->GetVertexDeclaration(declaration);
    }
    D3d9Result SetFVF(uint32_t fvf) override {
        Record([=](IDirect3DDevice9* d) { d->SetFVF(fvf); });
        return m_device->SetFVF(fvf);
    }
    D3d9Result GetFVF(uint32_t* fvf) override { return m_device->GetFVF(fvf); }
    D3d9Result SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                               uint32_t stride) override {
        Record({buffer}, [=](IDirect3DDevice9* d) { d->SetStreamSource(stream, buffer, offset, stride); });
        return m_device->SetStreamSource(stream, buffer, offset, stride);
    }
    D3d9Result GetStreamSource(uint32_t stream, IDirect3DVertexBuffer9** buffer, uint32_t* offset,
                               uint32_t* stride) override {
        return m_device->GetStreamSource(stream, buffer, offset, stride);
    }
    D3d9Result SetStreamSourceFreq(uint32_t stream, uint32_t setting) override {
        Record([=](IDirect3DDevice9* d) { d->SetStreamSourceFreq(stream, setting); });
        return m_device->SetStreamSourceFreq(stream, setting);
    }
    D3d9Result GetStreamSourceFreq(uint32_t stream, uint32_t* setting) override {
        return m_device->GetStreamSourceFreq(stream, setting);
    }
    D3d9Result SetIndices(IDirect3DIndexBuffer9* buffer) override {
        Record({buffer}, [=](IDirect3DDevice9* d) { d->SetIndices(buffer); });
        return m_device->SetIndices(buffer);
    }
    D3d9Result GetIndices(IDirect3DIndexBuffer9** buffer) override { return m_device->GetIndices(buffer); }
    D3d9Result DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override {
        // A draw stores only its numbers and holds nothing. The buffers, textures and shaders it
        // uses come from the binding calls before it, and it is those calls, if recorded, that
        // keep them alive.
        Record([=](IDirect3DDevice9* d) { d->DrawPrimitive(type, startVertex, primitiveCount); });
        return m_device->DrawPrimitive(type, startVertex, primitiveCount);
    }
    D3d9Result DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                    uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) override {
        Record([=](IDirect3DDevice9* d) {
            d->DrawIndexedPrimitive(type, baseVertexIndex, minIndex, numVertices, startIndex, primitiveCount);
        });
        return m_device->DrawIndexedPrimitive(type, baseVertexIndex, minIndex, numVertices, startIndex,
                                              primitiveCount);
    }
    D3d9Result DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertexData,
                               uint32_t vertexStride) override {
        if (vertexData) {
            // User memory belongs to the caller and may be reused as soon as the call returns, so
            // the vertices are copied now. Two triangles as a list with a stride of 20 take 6 * 20
            // = 120 bytes. The size is multiplied as size_t so that a large draw does not wrap at
            // 32 bits.
            auto bytes = Copy(vertexData, size_t{Elements(type, primitiveCount)} * vertexStride);
            Record([=, bytes = std::move(bytes)](IDirect3DDevice9* d) {
                d->DrawPrimitiveUP(type, primitiveCount, bytes.data(), vertexStride);
            });
        }
        return m_device->DrawPrimitiveUP(type, primitiveCount, vertexData, vertexStride);
    }
    D3d9Result DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                      const void* vertexData, uint32_t vertexStride) override {
        if (indexData && vertexData) {
            // Indices are four bytes wide for D3DFMT_INDEX32 and two otherwise. The number of
            // indices follows from the primitives: two listed triangles need 6, so 12 bytes at the
            // smaller width.
            const size_t indexBytes = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
            auto indices = Copy(indexData, size_t{Elements(type, primitiveCount)} * indexBytes);
            // Indices count from the start of vertexData, not from minVertexIndex, so the copy
            // must include the vertices before the used range. With minVertexIndex 4, numVertices
            // 8 and a stride of 16 it is 12 * 16 = 192 bytes; copying only the 8 used vertices
            // would shift every index.
            auto vertices = Copy(vertexData, (size_t{minVertexIndex} + numVertices) * vertexStride);
            Record([=, indices = std::move(indices), vertices = std::move(vertices)](IDirect3DDevice9* d) {
                d->DrawIndexedPrimitiveUP(type, minVertexIndex, numVertices, primitiveCount, indices.data(),
                                          indexFormat, vertices.data(), vertexStride);
            });
        }
        return m_device->DrawIndexedPrimitiveUP(type, minVertexIndex, numVertices, primitiveCount, indexData,
                                                indexFormat, vertexData, vertexStride);
    }

    D3d9Result CreateVertexShader(const uint32_t* function, uint32_t wordCount,
                                  IDirect3DVertexShader9** shader) override {
        return m_device->CreateVertexShader(function, wordCount, shader);
    }
    D3d9Result SetVertexShader(IDirect3DVertexShader9* shader) override {
        Record({shader}, [=](IDirect3DDevice9* d) { d->SetVertexShader(shader); });
        return m_device->SetVertexShader(shader);
    }
    D3d9Result GetVertexShader(IDirect3DVertexShader9** shader) override { return m_device->GetVertexShader(shader); }
    D3d9Result SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) override {
        // A float register holds four values and count is in registers, so 3 registers copy 12
        // floats. The replay passes count itself, not the number of floats. Integer registers are
        // sized the same way.
        RecordConstants(data, count * 4, [=](IDirect3DDevice9* d, const float* v) {
            d->SetVertexShaderConstantF(start, v, count);
        });
        return m_device->SetVertexShaderConstantF(start, data, count);
    }
    D3d9Result GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) override {
        return m_device->GetVertexShaderConstantF(start, data, count);
    }
    D3d9Result SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override {
        RecordConstants(data, count * 4, [=](IDirect3DDevice9* d, const int32_t* v) {
            d->SetVertexShaderConstantI(start, v, count);
        });
        return m_device->SetVertexShaderConstantI(start, data, count);
    }
    D3d9Result SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override {
        // A boolean register is a single value, so here count is the number of values as well;
        // multiplying by four would read past the caller's array.
        RecordConstants(data, count, [=](IDirect3DDevice9* d, const int32_t* v) {
            d->SetVertexShaderConstantB(start, v, count);
        });
        return m_device->SetVertexShaderConstantB(start, data, count);
    }
    D3d9Result CreatePixelShader(const uint32_t* function, uint32_t wordCount,
                                 IDirect3DPixelShader9** shader) override {
        return m_device->CreatePixelShader(function, wordCount, shader);
    }
    D3d9Result SetPixelShader(IDirect3DPixelShader9* shader) override {
        Record({shader}, [=](IDirect3DDevice9* d) { d->SetPixelShader(shader); });
        return m_device->SetPixelShader(shader);
    }
    D3d9Result GetPixelShader(IDirect3DPixelShader9** shader) override { return m_device->GetPixelShader(shader); }
    D3d9Result SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) override {
        // Pixel shader constants have registers apart from the vertex shader's, so they are
        // replayed through their own setter even where start and count are equal.
        RecordConstants(data, count * 4, [=](IDirect3DDevice9* d, const float* v) {
            d->SetPixelShaderConstantF(start, v, count);
        });
        return m_device->SetPixelShaderConstantF(start, data, count);
    }
    D3d9Result GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) override {
        return m_device->GetPixelShaderConstantF(start, data, count);
    }
    D3d9Result SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) override {
        RecordConstants(data, count * 4, [=](IDirect3DDevice9* d, const int32_t* v) {
            d->SetPixelShaderConstantI(start, v, count);
        });
        return m_device->SetPixelShaderConstantI(start, data, count);
    }
    D3d9Result SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) override {
        RecordConstants(data, count, [=](IDirect3DDevice9* d, const int32_t* v) {
            d->SetPixelShaderConstantB(start, v, count);
        });
        return m_device->SetPixelShaderConstantB(start, data, count);
    }

    // A query is issued and read through its own object, past this class, so a replay contains no
    // query work.
    D3d9Result CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override {
        return m_device->CreateQuery(type, query);
    }

private:
    // For calls that name no resource. A closure must capture by value, since it runs long after
    // the arguments are gone, and what it captures must be copyable, because std::function
    // requires that.
    template <class F>
    void Record(F&& call) {
        if (m_recording)
            m_calls.emplace_back(std::forward<F>(call));
    }
    // A call that names resources: each is held until the recording is cleared.
    template <class F>
    void Record(std::initializer_list<IDirect3DUnknown9*> objects, F&& call) {
        if (!m_recording)
            return;
        // A resource named by several calls is added once for each of them, and Clear releases it
        // as often, so the counts balance without a search for duplicates. Null entries are
        // skipped here, yet the closure still passes the null on.
        for (IDirect3DUnknown9* object : objects) {
            if (object) {
                object->AddRef();
                m_held.push_back(object);
            }
        }
        // Stored after the references are taken, so no closure in the list names a resource that
        // is not held.
        m_calls.emplace_back(std::forward<F>(call));
    }
    // Empties the recording; it shares only its name with the device call that clears targets. It
    // leaves m_recording alone, which Start sets afterwards.
    void Clear() {
        // The closures go first: they contain bare pointers, and a release below may destroy the
        // object one of them names.
        m_calls.clear();
        for (IDirect3DUnknown9* object : m_held)
            object->Release();
        m_held.clear();
    }
    // For the shader constant setters: values is the number of array elements to copy, and call
    // receives the device and a pointer to the copied values.
    template <class T, class F>
    void RecordConstants(const T* data, uint32_t values, F call) {
        // Checked before the copy, so constants cost no allocation while recording is off. Null
        // data is left out of the recording, and the setter still forwards it.
        if (!m_recording || !data)
            return;
        std::vector<T> copy(data, data + values);
        // The closure owns the copy and hands call a pointer into it at each replay, so the
        // pointer lasts for the whole device call and every replay sends the same values.
        m_calls.emplace_back([copy = std::move(copy), call](IDirect3DDevice9* d) { call(d, copy.data()); });
    }
    static std::vector<uint8_t> Copy(const void* data, size_t bytes) {
        const auto* from = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(from, from + bytes);
    }
    // The vertices (or indices) a draw's primitives take.
    static uint32_t Elements(D3DPRIMITIVETYPE type, uint32_t primitives) {
        // Lists use separate vertices for each primitive, while strips and fans share them: 10
        // triangles take 30 vertices as a list but 12 as a strip or fan, and 10 lines take 20 as a
        // list but 11 as a strip. The result sizes the copies of user memory, so a number too
        // small would make the replay read past the copy.
        switch (type) {
        case D3DPT_POINTLIST: return primitives;
        case D3DPT_LINELIST: return primitives * 2;
        case D3DPT_LINESTRIP: return primitives + 1;
        case D3DPT_TRIANGLELIST: return primitives * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return primitives + 2;
        default: return 0;
        }
    }

    // Not owned and not counted. Live calls and replays both end here.
    IDirect3DDevice9* m_device;
    // Off until Start, so a new recorder only forwards.
    bool m_recording = false;
    // In the order the calls arrived, which the replay must keep: a draw depends on the states and
    // bindings set before it.
    std::vector<std::function<void(IDirect3DDevice9*)>> m_calls;
    // One reference for each time a recorded call named a resource, so the same pointer can appear
    // more than once.
    std::vector<IDirect3DUnknown9*> m_held;
};
