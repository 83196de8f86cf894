#pragma once
// A rasteriser behind the null device: the half of a drawing back end that
// keeps GPU copies of the device's host-memory resources and draws into
// them. The null device stays the front end (validation, state, state
// blocks, host shadows, call log, fault plan); a back end that draws (the
// OpenGL layer) gives each device a rasteriser, and the device calls it
// where the null device alone would move host bytes or draw nothing.
//
// The device calls every method with its lock held (a device with a
// rasteriser is always multithreaded), so one device's calls never overlap.
//
// Host shadows and GPU copies: a NullImage says which side is newer
// (gpuStale: the host wrote; hostStale: the GPU drew). Managed textures
// send their dirty boxes instead; buffers their dirty byte ranges.

#include <cstdint>

#include "Engine/Gr/D3d9/D3d9Api.h"

class CNullDevice;
class CNullObject;
class CNullSurface;
class CNullTextureBase;
class CNullBufferBase;
class CNullQuery;
struct D3d9ProgramBinaries;

// One validated draw.
struct NullDrawDesc {
    D3DPRIMITIVETYPE type;
    uint32_t primitiveCount;
    uint32_t elementCount;  // vertices (non-indexed) or indices (indexed) the primitives use
    bool indexed;
    // Non-indexed: the first vertex. Indexed: the base vertex, the first
    // index and the vertex range the indices reach.
    uint32_t startVertex;
    int32_t baseVertex;
    uint32_t startIndex;
    uint32_t minIndex;
    uint32_t numVertices;
    // Draws from user memory: the vertices (numVertices of them from
    // minIndex for indexed ones, elementCount otherwise) and indices.
    const void* userVertices;
    uint32_t userStride;
    const void* userIndices;
    D3DFORMAT userIndexFormat;
    uint32_t instances;  // 1 without instancing
};

class INullRaster {
public:
    virtual ~INullRaster() = default;

    // The swap chain was built (creation and Reset): the back buffer and the
    // automatic depth buffer are new. A failure makes creation fail or the
    // device lost.
    virtual D3d9Result SwapChainBuilt(const D3DPRESENT_PARAMETERS& params) = 0;
    // An object is being destroyed: its GPU copy goes.
    virtual void ObjectGone(CNullObject* object) = 0;
    // Brings a surface's host bytes up to date with its GPU copy.
    virtual void Pull(CNullSurface* surface) = 0;
    // A dirty box of a managed texture reached one level (level coordinates).
    virtual void UploadBox(CNullTextureBase* texture, uint32_t face, uint32_t level, const D3DBOX& box) = 0;
    virtual void GenerateMips(CNullTextureBase* texture) = 0;
    // Clears the bound targets within the viewport (and scissor).
    virtual void Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil) = 0;
    // A checked copy between default-pool surfaces.
    virtual void StretchRect(CNullSurface* from, const D3d9Rect& sourceRect, CNullSurface* to,
                             const D3d9Rect& destRect, D3DTEXTUREFILTERTYPE filter) = 0;
    virtual D3d9Result Draw(const NullDrawDesc& draw) = 0;
    // Shows the back buffer; D3DERR_DEVICELOST after a driver reset.
    virtual D3d9Result Present() = 0;
    // Vsync and full screen of the present parameters (creation and Reset).
    virtual void ApplyPresentation(const D3DPRESENT_PARAMETERS& params) = 0;
    // Queries: Issue as given; Result is D3D_OK with *value, or D3D_FALSE
    // while the GPU has not got there (flush: push the work on first).
    virtual void QueryIssue(CNullQuery* query, uint32_t issueFlags) = 0;
    virtual D3d9Result QueryResult(CNullQuery* query, uint64_t* value, bool flush) = 0;
    // A shader the device accepted: false when the back end cannot run it
    // (the device then refuses it with D3DERR_INVALIDCALL).
    virtual bool AcceptShader(CNullObject* shader) = 0;
    // True after the driver reported a reset: the device is lost for good.
    virtual bool IsReset() = 0;
    // The program binaries of D3d9Programs.h; a back end without them keeps none.
    virtual bool GetProgramBinaries(D3d9ProgramBinaries* out) {
        (void)out;
        return false;
    }
    virtual uint32_t TakeProgramBinaries(const D3d9ProgramBinaries& binaries) {
        (void)binaries;
        return 0;
    }
};

// Makes a device's rasteriser; null when it cannot start (the device is
// then not created, D3DERR_NOTAVAILABLE).
using NullRasterCreateProc = INullRaster* (*)(CNullDevice* device, void* focusWindow,
                                              const D3DPRESENT_PARAMETERS& params);
