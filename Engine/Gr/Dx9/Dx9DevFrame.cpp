// The per-frame commands of the device: scene, clears, render targets,
// viewport, scissor, clip planes, depth bias, copies, the occlusion-test
// triangles, stored parameters, queries, read-back and present. They run on
// the thread that executes commands; while the device is lost they skip
// their Direct3D work and answer 2.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

// The shader time runs over 8 hours of 100-ns ticks.
constexpr uint64_t SHADER_TIME_PERIOD = 288000000000ull;

// Owns one reference to its surface and drops it when it leaves scope, so the early returns in the
// commands below need no clean-up. Whatever is stored in it must bring a reference of its own, and
// a copy of the struct would release the same reference twice.
struct Surface {
    IDirect3DSurface9* surface = nullptr;
    uint32_t format = GR_FORMATS;
    uint32_t dims[2] = {};
    ~Surface() {
        if (surface)
            surface->Release();
    }
};

// SetRenderState takes its value as a 32-bit integer, so a float state is passed by its bit
// pattern: 1.0f goes in as 0x3F800000, not as 1.
uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool Lost(const DxContext* context) { return context->devLost; }

// The back buffer as a surface of GR format 4 ("XRGB 8888").
uint32_t BackBuffer(DxContext* context, Surface* out) {
    // GetBackBuffer adds a reference, which the Surface releases. The size comes from the stored
    // description and not from the surface itself.
    if (D3d9Failed(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &out->surface)))
        return DDI_RESULT_FAILED;
    out->format = GR_FORMAT_XRGB_8888;
    out->dims[0] = context->backBufferDesc.width;
    out->dims[1] = context->backBufferDesc.height;
    return DDI_RESULT_OK;
}

// A null texture stands for the back buffer. On success the caller's Surface owns the reference in
// either case.
uint32_t TextureOrBackBuffer(DxContext* context, CDxTexture* texture, Surface* out) {
    if (!texture)
        return BackBuffer(context, out);
    return Dx9TexGetSurface(context, texture, false, false, &out->format, out->dims, &out->surface);
}

// Sends the matrix to the four vertex shader registers from c0, unless the copy in the context
// shows that they hold it already. DxCmdCopyDepth writes the first of these registers through the
// same copy, so code that sets c0 to c3 must keep context->vsConst in step or a needed upload is
// skipped.
void SetVertexConstants(DxContext* context, const float* matrix) {
    if (context->vsConstSet && std::memcmp(context->vsConst, matrix, sizeof(context->vsConst)) == 0)
        return;
    std::memcpy(context->vsConst, matrix, sizeof(context->vsConst));
    context->vsConstSet = true;
    context->device->SetVertexShaderConstantF(0, matrix, 4);
}

// The device is called only on a change, so the cached value must be kept true by whatever else
// sets the vertex format.
void SetFvf(DxContext* context, uint32_t fvf) {
    if (context->fvf == fvf)
        return;
    context->device->SetFVF(fvf);
    context->fvf = fvf;
}

// Gives the read-back callback the GR format of the display's pixels. The X and A variants of a
// layout share one result because their colour bits lie in the same places; only the meaning of
// the top bits differs. An unlisted format asserts and yields GR_FORMATS.
uint32_t DisplayGrFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_R8G8B8:
            return GR_FORMAT_RGB_888;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return GR_FORMAT_ARGB_8888;
        case D3DFMT_R5G6B5:
            return GR_FORMAT_RGB_565;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            return GR_FORMAT_ARGB_1555;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            return GR_FORMAT_ARGB_4444;
        default:
            ErrorAssertFailed("No valid case for switch variable 'mode.Format'", __FILE__, __LINE__);
            return GR_FORMATS;
    }
}

// GetRenderTargetData refuses a multisampled source, so the back buffer is first copied into a
// plain target of the same size and format. Failure is not an error to the caller: *temporary is
// then null, the result is still DDI_RESULT_OK, and DxCmdReadFrame reads from the back buffer
// itself. A surface that is returned belongs to the caller.
uint32_t Resolve(DxContext* context, IDirect3DSurface9* backBuffer, IDirect3DSurface9** temporary) {
    IDirect3DDevice9* device = context->device;
    const D3DSURFACE_DESC& desc = context->backBufferDesc;
    D3d9Result result = device->CreateRenderTarget(desc.width, desc.height, desc.format, D3DMULTISAMPLE_NONE, 0, 0,
                                                   temporary);
    if (D3d9Failed(result)) {
        // Managed resources keep a copy in system memory, so evicting them frees video memory for
        // a single second attempt without losing their contents.
        device->EvictManagedResources();
        result = device->CreateRenderTarget(desc.width, desc.height, desc.format, D3DMULTISAMPLE_NONE, 0, 0, temporary);
    }
    if (D3d9Failed(result)) {
        LogPrintfA(LOG_ERROR, "Unable to create temp resolving surface for anti-aliased back buffer. (%u, %u) %u 0x%08x",
                   desc.width, desc.height, static_cast<uint32_t>(desc.format), static_cast<uint32_t>(result));
        *temporary = nullptr;
        return DDI_RESULT_OK;
    }
    result = device->StretchRect(backBuffer, nullptr, *temporary, nullptr, D3DTEXF_POINT);
    if (D3d9Failed(result)) {
        LogPrintfA(LOG_ERROR, "StretchRect to resolve surface failed. (%u, %u) %u 0x%08x", desc.width, desc.height,
                   static_cast<uint32_t>(desc.format), static_cast<uint32_t>(result));
        (*temporary)->Release();
        *temporary = nullptr;
    }
    return DDI_RESULT_OK;
}

}  // namespace

// ---- Scene ----------------------------------------------------------------------------

uint32_t DxBeginScene(DxContext* context, bool capture) {
    // Clears and draws can each ask for the scene; only the first request after an end opens it.
    // The capture argument counts only for that one: if DxCmdDrawTriangles has opened the scene
    // without capture, a later DxCmdClear does not capture.
    if (context->inScene)
        return DDI_RESULT_OK;
    ASSERTMSG(context->device, "context->device");
    if (D3d9Failed(context->device->BeginScene()))
        return DDI_RESULT_DEVICE_LOST;
    context->inScene = true;
    if (capture) {
        context->stateCaptured = true;
        // The state block is made once and kept for later scenes. Direct3D 9 wants state blocks
        // released before a device reset.
        if (!context->stateBlock)
            context->device->CreateStateBlock(D3DSBT_ALL, &context->stateBlock);
        // Applying straight after capturing sets the values that were just read, so the device's
        // state stays as it was.
        if (context->stateBlock) {
            context->stateBlock->Capture();
            context->stateBlock->Apply();
        }
    }
    return DDI_RESULT_OK;
}

void DxEndScene(DxContext* context) {
    // The copies, read-back and present call this without knowing whether a scene is open. The
    // flag is set only after a successful BeginScene, so the device exists past this test.
    if (!context->inScene)
        return;
    context->stateCaptured = false;
    context->inScene = false;
    context->device->EndScene();
}

// ---- Clears, targets, viewport, scissor, planes -----------------------------------------

uint32_t DxCmdClear(DxContext* context, const DdiCmdClear& cmd) {
    ASSERTMSG(context->device, "context->device");
    if (Lost(context))
        return DDI_RESULT_DEVICE_LOST;
    if (DxBeginScene(context, true) != DDI_RESULT_OK)
        return DDI_RESULT_DEVICE_LOST;
    uint32_t flags = 0;
    // Colour is cleared on request, and on adapters with DX_COMPAT_CLEAR_COLOR also without one,
    // but there only while the back buffer is the target.
    if ((cmd.flags & 1) || (!context->firstTarget && (context->desc.compatFlags & DX_COMPAT_CLEAR_COLOR)))
        flags |= D3DCLEAR_TARGET;
    if (cmd.flags & 2)
        flags |= D3DCLEAR_ZBUFFER;
    // Direct3D fails the whole Clear when stencil is asked for and the depth format has none. With
    // cmd.flags 7 and no stencil, colour and depth are still cleared.
    if ((cmd.flags & 4) && context->depthHasStencil)
        flags |= D3DCLEAR_STENCIL;
    // Without rectangles the clear covers the current viewport, not the whole target. Depth goes
    // to 1.0, the far end of the range that DxApplyViewport sets.
    if (flags)
        context->device->Clear(0, nullptr, flags, cmd.color, 1.0f, 0);
    return DDI_RESULT_OK;
}

uint32_t DxCmdSetRenderTargets(DxContext* context, const DdiCmdSetRenderTargets& cmd) {
    ASSERTMSG(context->device, "context->device");
    if (Lost(context))
        return DDI_RESULT_DEVICE_LOST;
    IDirect3DDevice9* device = context->device;
    // GetDepthStencilSurface returns whatever is bound at the moment, so both references are taken
    // before this command changes anything. DxCmdPresent binds the depth surface again and then
    // drops both, so the next frame finds the same starting point.
    if (!context->defaultBackBuffer)
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &context->defaultBackBuffer);
    if (!context->defaultDepth)
        device->GetDepthStencilSurface(&context->defaultDepth);
    ASSERT(cmd.count <= 4);
    // The viewport, clear and read-back code go by this pointer, and null means the back buffer.
    // It is set before the checks below, so it names the new target even when the command fails.
    context->firstTarget = cmd.count ? cmd.texture[0] : nullptr;
    Surface depth;
    if (cmd.depth) {
        const uint32_t result = Dx9TexGetSurface(context, cmd.depth, false, false, &depth.format, depth.dims,
                                                 &depth.surface);
        if (result != DDI_RESULT_OK)
            return result;
    }
    context->noDepthBuffer = !cmd.useDepth;

    // The same texture given as the single colour target and as depth asks for a depth-only pass.
    // This test must come before the general path, which would bind the depth texture as a colour
    // target.
    if (cmd.depth && cmd.count == 1 && cmd.texture[0] == cmd.depth) {
        // Depth only: colour goes to a dummy target in the format that stores nothing.
        ASSERTMSG(context->desc.devCaps & GR_DEVCAP_SHADOWMAP, "context->desc.devCaps & GR_DEVCAP_SHADOWMAP");
        // The dummy is kept between passes and remade only when the depth size changes, so passes
        // that alternate between two sizes create a target each time.
        if (context->dummyTarget && (context->dummyWidth != depth.dims[0] || context->dummyHeight != depth.dims[1])) {
            context->dummyTarget->Release();
            context->dummyTarget = nullptr;
        }
        if (!context->dummyTarget) {
            const D3d9Result result = device->CreateRenderTarget(depth.dims[0], depth.dims[1], D3DFMT_NULL,
                                                                 D3DMULTISAMPLE_NONE, 0, 0, &context->dummyTarget);
            // These returns come before any binding, so the previous targets stay set on the
            // device.
            if (result == D3DERR_OUTOFVIDEOMEMORY || result == D3D9_E_OUTOFMEMORY)
                return DDI_RESULT_OUT_OF_VIDEO_MEMORY;
            if (result == D3DERR_DEVICELOST)
                return DDI_RESULT_DEVICE_LOST;
            DX9_CHECK_RESULT(result);
            context->dummyWidth = depth.dims[0];
            context->dummyHeight = depth.dims[1];
        }
        context->noDepthBuffer = false;
        device->SetRenderTarget(0, context->dummyTarget);
        device->SetDepthStencilSurface(depth.surface);
        DxApplyViewport(context);
        return DDI_RESULT_OK;
    }

    // No targets, or a single null one, selects the back buffer. Depth is always bound on this
    // path, whatever cmd.useDepth says, which is why noDepthBuffer is cleared again.
    if (!cmd.count || (cmd.count == 1 && !cmd.texture[0])) {
        device->SetRenderTarget(0, context->defaultBackBuffer);
        context->noDepthBuffer = false;
        device->SetDepthStencilSurface(depth.surface ? depth.surface : context->defaultDepth);
        DxApplyViewport(context);
        return DDI_RESULT_OK;
    }

    uint32_t error = DDI_RESULT_OK;
    // Only slots below cmd.count are touched. A higher slot that an earlier command filled is
    // unbound by passing a larger count with null in its entry.
    for (uint32_t i = 0; i < cmd.count && error == DDI_RESULT_OK; ++i) {
        if (!cmd.texture[i]) {
            device->SetRenderTarget(i, nullptr);
            continue;
        }
        Surface target;
        error = Dx9TexGetSurface(context, cmd.texture[i], false, false, &target.format, target.dims, &target.surface);
        if (error != DDI_RESULT_OK)
            break;
        // A depth texture must match each target exactly, while the device's own depth buffer,
        // checked next, only has to be large enough.
        if (cmd.depth && (target.dims[0] != depth.dims[0] || target.dims[1] != depth.dims[1])) {
            LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Depth texture dims must match render target dims");
            error = DDI_RESULT_FAILED;
            break;
        }
        // Equal sizes pass: with a 1280 x 720 back buffer, a 1280 x 720 target is accepted and a
        // 1024 x 1024 one is refused for its height. With cmd.useDepth off the size does not
        // matter, since no depth surface is bound.
        if (!cmd.depth && cmd.useDepth &&
            (target.dims[0] > context->backBufferDesc.width || target.dims[1] > context->backBufferDesc.height)) {
            LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Render target dims must be less than depth buffer dims");
            error = DDI_RESULT_FAILED;
            break;
        }
        // Direct3D 9 needs colour and depth surfaces of one multisample type, so on a multisampled
        // device a texture without the multisample flag is turned down before it is bound.
        if (context->multiSampleType != D3DMULTISAMPLE_NONE &&
            !(Dx9TexGetFlags(cmd.texture[i]) & DDI_TEXTURE_MULTISAMPLE)) {
            LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__,
                         "Render target multisample mode must match depth buffer multisample mode");
            error = DDI_RESULT_FAILED;
            break;
        }
        // This error is taken as a sign of lost resources and recorded in the context. The loop
        // stops, but error stays DDI_RESULT_OK, so depth is still bound below and the caller sees
        // success.
        if (device->SetRenderTarget(i, target.surface) == D3DERR_DRIVERINTERNALERROR) {
            context->resourcesLost = true;
            break;
        }
    }
    // After an error the depth surface is unbound, because it may not fit the targets that were
    // set before the loop stopped.
    if (cmd.useDepth && error == DDI_RESULT_OK)
        device->SetDepthStencilSurface(depth.surface ? depth.surface : context->defaultDepth);
    else
        device->SetDepthStencilSurface(nullptr);
    // Setting target 0 makes Direct3D reset its viewport to the whole surface, so the stored
    // fractions must be applied again, now against the new target's size.
    DxApplyViewport(context);
    return error;
}

uint32_t DxApplyViewport(DxContext* context) {
    if (!context->device)
        return DDI_RESULT_OK;
    uint32_t width = context->backBufferDesc.width;
    uint32_t height = context->backBufferDesc.height;
    if (context->firstTarget) {
        uint32_t dims[2] = {};
        DdiTextureGetDims(context->firstTarget, &dims[0], &dims[1]);
        width = dims[0];
        height = dims[1];
    }
    // A size with its top bit set would become a huge float and a meaningless viewport, so both
    // sizes are logged before the asserts stop on it.
    if (static_cast<int32_t>(width) < 0 || static_cast<int32_t>(height) < 0) {
        LogPrintfA(LOG_ERROR, "rt %p, width %u, height %u, bb width %u, bb height %u",
                   static_cast<const void*>(context->firstTarget), width, height, context->backBufferDesc.width,
                   context->backBufferDesc.height);
        ASSERT(static_cast<int>(width) >= 0);
        ASSERT(static_cast<int>(height) >= 0);
    }
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The stored viewport is x0, y0, x1, y1 as fractions of the target with y pointing up, while
    // Direct3D counts rows downwards. On 1280 x 720, {0, 0.5, 0.5, 1} gives left 0, right 640, top
    // (1 - 1) * 720 = 0 and bottom (1 - 0.5) * 720 = 360, the upper left quarter. Edges are
    // rounded, not sizes, so viewports that share a fraction meet without a gap or overlap.
    const long left = MathRoundHalfAwayToLong(context->viewport[0] * w);
    const long right = MathRoundHalfAwayToLong(context->viewport[2] * w);
    const long top = MathRoundHalfAwayToLong((1.0f - context->viewport[3]) * h);
    const long bottom = MathRoundHalfAwayToLong((1.0f - context->viewport[1]) * h);
    // An area without pixels is not sent to the device, which keeps its former viewport. The flag
    // makes DxCmdDrawTriangles and DxCmdCopyDepth skip their draws instead; other draws must test
    // it too, or they land in the old area.
    if (right - left <= 0 || bottom - top <= 0) {
        context->emptyViewport = true;
        return DDI_RESULT_OK;
    }
    context->emptyViewport = false;
    const D3DVIEWPORT9 viewport = {static_cast<uint32_t>(left), static_cast<uint32_t>(top),
                                   static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top), 0.0f, 1.0f};
    return D3d9Failed(context->device->SetViewport(&viewport)) ? DDI_RESULT_FAILED : DDI_RESULT_OK;
}

// The fractions are stored even when they are not applied or the device is lost. The next
// DxCmdSetRenderTargets that reaches DxApplyViewport then uses them.
uint32_t DxCmdViewport(DxContext* context, const DdiCmdViewport& cmd) {
    context->viewport[0] = cmd.x0;
    context->viewport[1] = cmd.y0;
    context->viewport[2] = cmd.x1;
    context->viewport[3] = cmd.y1;
    if (cmd.apply && !Lost(context))
        return DxApplyViewport(context);
    return DDI_RESULT_OK;
}

uint32_t DxCmdScissor(DxContext* context, const DdiCmdScissor& cmd) {
    ASSERTMSG(context->device, "context->device");
    if (Lost(context))
        return DDI_RESULT_DEVICE_LOST;
    IDirect3DDevice9* device = context->device;
    // Four times -1 turns the scissor test off; the rectangle on the device is left as it is. Any
    // other rectangle is set first and the test enabled after it, so the test never starts with an
    // old rectangle.
    if (cmd.left == -1 && cmd.top == -1 && cmd.right == -1 && cmd.bottom == -1)
        return D3d9Failed(device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0)) ? DDI_RESULT_FAILED : DDI_RESULT_OK;
    const D3d9Rect rect = {cmd.left, cmd.top, cmd.right, cmd.bottom};
    device->SetScissorRect(&rect);
    return D3d9Failed(device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1)) ? DDI_RESULT_FAILED : DDI_RESULT_OK;
}

uint32_t DxApplyClipPlanes(DxContext* context, const float* matrix) {
    if (!context->device || (context->desc.compatFlags & DX_COMPAT_NO_CLIP_PLANES))
        return DDI_RESULT_OK;
    // Without a matrix the planes go in as stored, so they no longer belong to a frustum and the
    // id is reset to -1.
    if (!matrix)
        context->frustumId = -1;
    bool failed = false;
    for (uint32_t i = 0; i < context->clipPlaneCount; ++i) {
        float plane[4];
        const float* source = context->clipPlanes[i];
        if (matrix) {
            // The plane is a row vector multiplied by a matrix stored row by row. With the
            // identity except for matrix[11] = 2, the plane (0, 0, 1, -5) becomes (0, 0, 1, -3),
            // as its last component is 1 * 2 + -5 * 1.
            for (unsigned column = 0; column < 4; ++column) {
                plane[column] = source[0] * matrix[column] + source[1] * matrix[4 + column] +
                                source[2] * matrix[8 + column] + source[3] * matrix[12 + column];
            }
        } else {
            std::memcpy(plane, source, sizeof(plane));
        }
        failed |= D3d9Failed(context->device->SetClipPlane(i, plane));
    }
    // One bit per plane from bit 0: three planes give (1 << 3) - 1 = 7, and none gives 0, which
    // turns clipping off. A plane that fails does not stop the rest; it only changes the result.
    failed |= D3d9Failed(context->device->SetRenderState(D3DRS_CLIPPLANEENABLE, (1u << context->clipPlaneCount) - 1));
    return failed ? DDI_RESULT_FAILED : DDI_RESULT_OK;
}

void DxSetFrustum(DxContext* context, int32_t frustumId, const float* matrix) {
    ASSERTMSG(frustumId == -1 || matrix, "frustumId == DDI_INVALID_ID || matrix");
    // A null matrix is allowed only with the id -1, which is also what DxApplyClipPlanes writes in
    // that case, so the id set here survives the call.
    context->frustumId = frustumId;
    DxApplyClipPlanes(context, matrix);
}

uint32_t DxCmdSetClipPlanes(DxContext* context, const DdiCmdSetClipPlanes& cmd, const float* planes) {
    // The count bounds the copy into the fixed array in the context, so it must not exceed
    // DX_MAX_CLIP_PLANES. The planes are stored even while the device is lost and wait there for a
    // later apply.
    ASSERT(cmd.count <= DX_MAX_CLIP_PLANES);
    context->clipPlaneCount = cmd.count;
    std::memcpy(context->clipPlanes, planes, cmd.count * sizeof(context->clipPlanes[0]));
    if (cmd.apply && !Lost(context))
        return DxApplyClipPlanes(context, nullptr);
    return DDI_RESULT_OK;
}

uint32_t DxCmdSetDepthBias(DxContext* context, float value) {
    if (value != context->depthBias && context->device) {
        // The value goes to the slope-scaled bias, which Direct3D multiplies by the triangle's
        // depth slope; the constant D3DRS_DEPTHBIAS is not touched here. The cached copy saves the
        // call when nothing changes.
        context->device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(value));
        context->depthBias = value;
    }
    return DDI_RESULT_OK;
}

// ---- Copies ------------------------------------------------------------------------------

uint32_t DxCmdCopySurface(DxContext* context, const DdiCmdCopySurface& cmd) {
    ASSERTMSG(context->device, "context->device");
    if (Lost(context))
        return DDI_RESULT_DEVICE_LOST;
    // Direct3D 9 does not allow StretchRect on depth surfaces inside a scene. The next clear or
    // draw opens a new one.
    DxEndScene(context);
    Surface source;
    Surface dest;
    uint32_t result = TextureOrBackBuffer(context, cmd.source, &source);
    if (result != DDI_RESULT_OK)
        return result;
    if (!cmd.dest && source.format == GR_FORMAT_D24) {
        // A depth texture goes into the device's own depth buffer, which
        // must hold the same kind of depth (a D16 buffer takes no copy).
        if (!context->defaultDepth)
            context->device->GetDepthStencilSurface(&context->defaultDepth);
        if (!context->defaultDepth || context->depthFormat != D3DFMT_D24S8)
            return DDI_RESULT_FAILED;
        dest.surface = context->defaultDepth;
        // The context keeps its own reference to the depth buffer; this second one is what the
        // Surface releases on return. Without it the context would be left with a pointer it no
        // longer owns.
        dest.surface->AddRef();
        dest.format = GR_FORMAT_D24;
    } else {
        result = TextureOrBackBuffer(context, cmd.dest, &dest);
        if (result != DDI_RESULT_OK)
            return result;
    }
    if (!dest.surface)
        return DDI_RESULT_FAILED;
    const D3d9Result copied = context->device->StretchRect(source.surface, nullptr, dest.surface, nullptr, D3DTEXF_NONE);
    if (copied == D3DERR_DEVICELOST)
        return DDI_RESULT_DEVICE_LOST;
    if (D3d9Failed(copied)) {
        LogPrintfA(LOG_ERROR, "Failed to copy %S to %S.\n", ImgFmtGetName(source.format), ImgFmtGetName(dest.format));
        DX9_CHECK_RESULT(copied);
    }
    return DDI_RESULT_OK;
}

uint32_t DxCmdCopyDepth(DxContext* context, const DdiCmdCopyDepth& cmd) {
    ASSERTMSG(context->device, "context->device");
    if (Lost(context))
        return DDI_RESULT_DEVICE_LOST;
    IDirect3DDevice9* device = context->device;
    DxEndScene(context);
    Surface depth;
    Surface dest;
    Surface restore;
    uint32_t result;
    if (cmd.depth) {
        // The depth texture is about to be read through a sampler, so it must not stay bound as
        // the depth buffer at the same time.
        device->SetDepthStencilSurface(nullptr);
        result = Dx9TexGetSurface(context, cmd.depth, false, false, &depth.format, depth.dims, &depth.surface);
    } else {
        result = BackBuffer(context, &depth);
    }
    if (result != DDI_RESULT_OK)
        return result;
    if ((result = TextureOrBackBuffer(context, cmd.dest, &dest)) != DDI_RESULT_OK)
        return result;
    if ((result = TextureOrBackBuffer(context, cmd.restore, &restore)) != DDI_RESULT_OK)
        return result;
    // The pass writes one depth value per pixel, so it needs a D24 source and a single-channel
    // float target of exactly the same size.
    const bool sameSize = dest.dims[0] == depth.dims[0] && dest.dims[1] == depth.dims[1];
    const bool floatDest = dest.format == GR_FORMAT_R_16F || dest.format == GR_FORMAT_R_32F;
    if (!sameSize || !dest.surface || depth.format != GR_FORMAT_D24 || !floatDest)
        return DDI_RESULT_FAILED;
    if (context->emptyViewport)
        return DDI_RESULT_OK;
    if (DxBeginScene(context, false) != DDI_RESULT_OK)
        return DDI_RESULT_DEVICE_LOST;
    if (const auto setDepthCopyState = DdiGetModuleHooks().setDepthCopyState)
        setDepthCopyState(context, cmd.range[0] == cmd.range[1]);
    // The first two values are the size of one texel: 1280 x 720 gives 1/1280 and 1/720. The
    // vertex and the pixel shader both get the same four values in their register 0.
    const float constant[4] = {1.0f / static_cast<float>(depth.dims[0]), 1.0f / static_cast<float>(depth.dims[1]),
                               cmd.range[0], cmd.range[1]};
    // Only the first register is compared and written, four floats of the cached matrix.
    // SetVertexConstants then sees a changed first row and uploads its matrix again when that
    // differs.
    if (!context->vsConstSet || std::memcmp(context->vsConst, constant, sizeof(constant)) != 0) {
        std::memcpy(context->vsConst, constant, sizeof(constant));
        context->vsConstSet = true;
        device->SetVertexShaderConstantF(0, constant, 1);
    }
    if (!context->psConstSet || std::memcmp(context->psConst0, constant, sizeof(constant)) != 0) {
        std::memcpy(context->psConst0, constant, sizeof(constant));
        context->psConstSet = true;
        device->SetPixelShaderConstantF(0, constant, 1);
    }
    device->SetDepthStencilSurface(nullptr);
    device->SetTexture(0, cmd.depth ? cmd.depth->m_buffer : nullptr);
    device->SetRenderTarget(0, dest.surface);
    SetFvf(context, D3DFVF_XYZ);
    // The quad must cover the whole target whatever the current viewport is. With both depth
    // limits at 0 its pixels get depth 0; DxApplyViewport below puts the normal range back.
    const D3DVIEWPORT9 viewport = {0, 0, depth.dims[0], depth.dims[1], 0.0f, 0.0f};
    device->SetViewport(&viewport);
    // Two triangles over the unit square, (0,0) (0,1) (1,1) and (0,0) (1,1) (1,0), with z at 0.
    // The 18 floats are six vertices of 12 bytes, the stride given to the draw.
    static constexpr float QUAD[18] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0};
    // The draw from user memory leaves stream 0 without a vertex buffer, so a later draw from
    // buffers has to set it again.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, QUAD, 12);
    DxEndScene(context);
    // The source depth goes back as the depth buffer beside the restored target. DxApplyViewport
    // takes its size from context->firstTarget, which this command does not change.
    device->SetRenderTarget(0, restore.surface);
    device->SetDepthStencilSurface(depth.surface);
    DxApplyViewport(context);
    return DDI_RESULT_OK;
}

// ---- Draws and stored parameters ---------------------------------------------------------

uint32_t DxCmdDrawTriangles(DxContext* context, const DdiCmdDrawTriangles& cmd) {
    ASSERTMSG(context->device, "context->device");
    if (Lost(context))
        return DDI_RESULT_DEVICE_LOST;
    // The hook sets its state before the scene is opened, and it runs even when the empty viewport
    // or a zero count then leaves nothing to draw.
    if (const auto setOcclusionTestState = DdiGetModuleHooks().setOcclusionTestState)
        setOcclusionTestState(context);
    if (DxBeginScene(context, false) != DDI_RESULT_OK)
        return DDI_RESULT_DEVICE_LOST;
    if (context->emptyViewport || !cmd.triangleCount)
        return DDI_RESULT_OK;
    SetVertexConstants(context, cmd.transform);
    SetFvf(context, D3DFVF_XYZ);
    // Vertices are three packed floats, 12 bytes each, and indices are 32-bit; both are read
    // straight from the command's memory, which must stay valid until the call returns. Afterwards
    // Direct3D has dropped stream 0 and the index buffer.
    context->device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, cmd.vertexCount, cmd.triangleCount, cmd.indices,
                                            D3DFMT_INDEX32, cmd.vertices, 12);
    return DDI_RESULT_OK;
}

uint32_t DxCmdMappingParams(DxContext* context, const DdiCmdMappingParams& cmd) {
    for (unsigned i = 0; i < 4; ++i) {
        // The first vector is kept as its difference to the second, so mapB + t * mapD gives b at
        // t = 0 and a at t = 1.
        context->mapD[i] = cmd.a[i] - cmd.b[i];
        context->mapB[i] = cmd.b[i];
        context->mapC[i] = cmd.c[i];
        context->mapScale[i] = cmd.s;
    }
    context->mapSet = cmd.set;
    for (unsigned axis = 0; axis < 3; ++axis) {
        const float low = cmd.range[axis * 2];
        const float high = cmd.range[axis * 2 + 1];
        // Turns each range into a scale and an offset that carry low to 0 and high to 1. For 10 to
        // 30 the scale is 0.05 and the offset -0.5, so 20 gives 0.5. An empty range gets scale 0,
        // which avoids the division and sends every value to 0.
        const float scale = high == low ? 0.0f : 1.0f / (high - low);
        context->mapAxis[axis * 2] = scale;
        context->mapAxis[axis * 2 + 1] = -low * scale;
    }
    context->mapZero[0] = context->mapZero[1] = 0;
    return DDI_RESULT_OK;
}

uint32_t DxCmdGlobalVector(DxContext* context, const DdiCmdGlobalVector& cmd) {
    context->globalVector[0] = cmd.x;
    context->globalVector[1] = cmd.y;
    context->globalVector[2] = cmd.z;
    const float length = std::sqrt(cmd.x * cmd.x + cmd.y * cmd.y + cmd.z * cmd.z);
    context->globalLength = length;
    // Rescales the vector to the length cmd.scale: (3, 0, 4) with scale 10 has length 5 and factor
    // 2, which gives (6, 0, 8). A zero vector has no direction and stays zero instead of dividing
    // by 0.
    const float factor = length == 0.0f ? 0.0f : cmd.scale / length;
    context->globalScaled[0] = cmd.x * factor;
    context->globalScaled[1] = cmd.y * factor;
    context->globalScaled[2] = cmd.z * factor;
    context->globalStrength = cmd.scale;
    return DDI_RESULT_OK;
}

// Every type other than DDI_CMD_SET_DRIVER_SWITCH_A writes switchB. While the device is lost the
// value is not stored, so the caller has to send it again.
uint32_t DxCmdSwitch(DxContext* context, uint32_t type, uint32_t value) {
    ASSERTMSG(context->device, "context->device");
    if (Lost(context))
        return DDI_RESULT_DEVICE_LOST;
    (type == DDI_CMD_SET_DRIVER_SWITCH_A ? context->switchA : context->switchB) = value;
    return DDI_RESULT_OK;
}

uint32_t DxCmdTriple(DxContext* context, const DdiCmdTriple& cmd) {
    // The size of the context's field decides how much is copied, so the command's array must be
    // at least that large.
    std::memcpy(context->fade, cmd.value, sizeof(context->fade));
    return DDI_RESULT_OK;
}

// ---- Queries -----------------------------------------------------------------------------

uint32_t DxCmdQuery(DxContext* context, uint32_t type, const DdiCmdQuery& cmd) {
    ASSERTMSG(cmd.slot, "cmd.query");
    if (Lost(context) || !context->device)
        return DDI_RESULT_DEVICE_LOST;
    // A reference to the caller's slot: the query made at the first begin is kept there for later
    // ones, and a release clears it.
    IDirect3DQuery9*& query = *cmd.slot;
    switch (type) {
        case DDI_CMD_QUERY_BEGIN:
            // When creation fails the slot stays null, so a following end does nothing and
            // DxCmdQueryResult answers DDI_RESULT_QUERY_EMPTY.
            if (!query && (D3d9Failed(context->device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query)) || !query)) {
                query = nullptr;
                return DDI_RESULT_QUERY_NOT_READY;
            }
            query->Issue(D3DISSUE_BEGIN);
            return DDI_RESULT_OK;
        case DDI_CMD_QUERY_END:
            if (query)
                query->Issue(D3DISSUE_END);
            return DDI_RESULT_OK;
        default: {
            if (!query)
                return DDI_RESULT_OK;
            // Release returns the number of references still held. A count above zero is reported
            // as not ready, though the slot is already cleared by then.
            const uint32_t left = query->Release();
            query = nullptr;
            return left ? DDI_RESULT_QUERY_NOT_READY : DDI_RESULT_OK;
        }
    }
}

uint32_t DxCmdQueryResult(DxContext* context, const DdiCmdQueryResult& cmd) {
    ASSERTMSG(cmd.slot, "cmd.query");
    if (Lost(context) || !context->device)
        return DDI_RESULT_DEVICE_LOST;
    IDirect3DQuery9* query = *cmd.slot;
    if (!query)
        return DDI_RESULT_QUERY_EMPTY;
    uint32_t word = 0;
    // The comparison is with D3D_OK because an unfinished query returns S_FALSE, which is a
    // success code and would pass a test for failure. Flags of 0 neither wait nor flush, so the
    // caller polls again later.
    if (query->GetData(&word, sizeof(word), 0) != D3D_OK)
        return DDI_RESULT_QUERY_NOT_READY;
    *cmd.result = word;
    // The time is optional. It is the shader time of the last present, not the moment at which the
    // query finished.
    if (cmd.time)
        *cmd.time = context->shaderTime;
    return DDI_RESULT_OK;
}

// ---- Read-back and present ---------------------------------------------------------------

uint32_t DxCmdReadFrame(DxContext* context, const DdiCmdReadFrame& cmd) {
    ASSERTMSG(context->device, "context->device");
    if (Lost(context))
        return DDI_RESULT_DEVICE_LOST;
    IDirect3DDevice9* device = context->device;
    DxEndScene(context);
    if (const auto graphsDraw = DdiGetModuleHooks().graphsDraw)
        graphsDraw(context);
    uint32_t result = DDI_RESULT_OK;
    Surface target;
    IDirect3DSurface9* locked = nullptr;
    if (context->firstTarget) {
        result = Dx9TexGetSurface(context, context->firstTarget, true, false, &target.format, target.dims,
                                  &target.surface);
        // An error ends the command only when there is no surface. With one, the pixels are still
        // delivered and the error is returned after the callback.
        if (result != DDI_RESULT_OK && !target.surface)
            return result;
        // A target without pixels returns before the callback, so the caller must not count on it
        // being called whenever the result is DDI_RESULT_OK.
        if (!target.dims[0] || !target.dims[1])
            return DDI_RESULT_OK;
        locked = target.surface;
    } else {
        const D3DSURFACE_DESC& desc = context->backBufferDesc;
        if (!desc.width || !desc.height)
            return DDI_RESULT_OK;
        const D3DFORMAT displayFormat = context->deviceMode.format;
        target.format = DisplayGrFormat(displayFormat);
        target.dims[0] = desc.width;
        target.dims[1] = desc.height;
        // GetRenderTargetData needs a system-memory surface of matching size and format. One is
        // kept between read-backs and dropped as soon as the size or the display format changes.
        if (context->readBack && (context->readBackWidth != desc.width || context->readBackHeight != desc.height ||
                                  context->readBackFormat != displayFormat)) {
            context->readBack->Release();
            context->readBack = nullptr;
        }
        if (!context->readBack) {
            const D3d9Result made = device->CreateOffscreenPlainSurface(desc.width, desc.height, displayFormat,
                                                                        D3DPOOL_SYSTEMMEM, &context->readBack);
            if (made == D3DERR_INVALIDCALL)
                LogPrintfA(LOG_ERROR, "(%u, %u, %u)\n", desc.width, desc.height, static_cast<uint32_t>(displayFormat));
            DX9_CHECK_RESULT(made);
            context->readBackWidth = desc.width;
            context->readBackHeight = desc.height;
            context->readBackFormat = displayFormat;
        }
        IDirect3DSurface9* gotBackBuffer = nullptr;
        DX9_CHECK_RESULT(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gotBackBuffer));
        const TRef<IDirect3DSurface9> backBuffer = TRef<IDirect3DSurface9>::Adopt(gotBackBuffer);
        IDirect3DSurface9* resolved = nullptr;
        if (context->multiSampleType != D3DMULTISAMPLE_NONE)
            Resolve(context, backBuffer.Get(), &resolved);
        const TRef<IDirect3DSurface9> temporary = TRef<IDirect3DSurface9>::Adopt(resolved);
        // A null temporary means no multisampling or a failed resolve, and the back buffer is then
        // read directly. The error codes only choose the return value; the callback below still
        // runs.
        const D3d9Result read =
            device->GetRenderTargetData(temporary ? temporary.Get() : backBuffer.Get(), context->readBack);
        if (read == D3DERR_DEVICELOST)
            result = DDI_RESULT_DEVICE_LOST;
        else if (read == D3DERR_NOTAVAILABLE)
            result = DDI_RESULT_FAILED;
        else if (D3d9Failed(read))
            result = DDI_RESULT_NO_HANDLER;
        locked = context->readBack;
    }
    D3DLOCKED_RECT rect = {};
    // The callback runs once on either branch. Null bits with pitch 0 tell it that there are no
    // pixels. The pitch is passed along because rows can be longer than width times pixel size,
    // and the bits are valid only until the unlock.
    if (locked && D3d9Succeeded(locked->LockRect(&rect, nullptr, D3DLOCK_READONLY))) {
        cmd.callback(cmd.bits, cmd.format, cmd.dims, rect.bits, target.format, target.dims, rect.pitch);
        DX9_CHECK_RESULT(locked->UnlockRect());
    } else {
        cmd.callback(cmd.bits, cmd.format, cmd.dims, nullptr, target.format, target.dims, 0);
    }
    return result;
}

uint32_t DxCmdPresent(DxContext* context, uint32_t skip) {
    // Unlike the other frame commands this one goes on while the device is lost: counters, the
    // end-of-frame hook, the frame number and the shader time still advance, and only the drawing
    // of graphs and the present are left out.
    if (!context->devWindow || !context->device)
        return DDI_RESULT_OK;
    IDirect3DDevice9* device = context->device;
    DxEndScene(context);
    const uint32_t pixelBytes = (context->deviceMode.format == D3DFMT_R8G8B8 ||
                                 context->deviceMode.format == D3DFMT_A8R8G8B8 ||
                                 context->deviceMode.format == D3DFMT_X8R8G8B8)
                                    ? 4
                                    : 2;
    // An estimate of the display's own buffer, to which the back buffer and the depth buffer are
    // added: 1920 x 1080 at 4 bytes is 8294400.
    uint32_t frameBytes = pixelBytes * context->deviceMode.width * context->deviceMode.height;
    D3DSURFACE_DESC desc;
    if (context->defaultBackBuffer && D3d9Succeeded(context->defaultBackBuffer->GetDesc(&desc)))
        frameBytes += Dx9SurfaceByteSize(desc);
    if (context->defaultDepth) {
        if (D3d9Succeeded(context->defaultDepth->GetDesc(&desc)))
            frameBytes += Dx9SurfaceByteSize(desc);
        // Binds the device's own depth buffer again before its reference is dropped. The next
        // DxCmdSetRenderTargets asks the device for the bound surface, and would otherwise take a
        // leftover depth texture for the default one.
        device->SetDepthStencilSurface(context->defaultDepth);
    }
    const DdiModuleHooks& hooks = DdiGetModuleHooks();
    GrPerfAddCounter(GR_COUNTER_VIDEO_MEMORY, frameBytes);
    GrPerfAddCounter(GR_COUNTER_DYNAMIC_OCCLUDERS, hooks.occluderCount ? hooks.occluderCount() : 0);
    GrPerfAddCounter(GR_COUNTER_TEXTURE_MEMORY, static_cast<uint32_t>(context->textureBytes));
    GrPerfAddCounter(GR_COUNTER_BOUND_TEXTURE_BYTES, context->boundBytes);
    context->boundBytes = 0;
    // Direct3D refuses a reset while references to the back buffer are held, so both are given up
    // at the end of the frame and fetched again on demand.
    if (context->defaultBackBuffer) {
        context->defaultBackBuffer->Release();
        context->defaultBackBuffer = nullptr;
    }
    if (context->defaultDepth) {
        context->defaultDepth->Release();
        context->defaultDepth = nullptr;
    }
    if (hooks.graphsDraw && !context->devLost)
        hooks.graphsDraw(context);
    if (!skip && !context->devLost) {
        // Only this error sets devLost here; from then on the commands that test it skip their
        // device work. Other failures of Present leave the flag alone.
        if (device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST)
            context->devLost = true;
    }
    if (hooks.buffersEndFrame)
        hooks.buffersEndFrame(context);
    // The number wraps from 0xFFFFFFFF to 1 and skips 0, so a 0 stored elsewhere cannot match a
    // frame counted here.
    context->frame = context->frame == 0xFFFFFFFF ? 1 : context->frame + 1;
    const FileTime now = TimeGetFileTimeUtc();
    // The remainder is taken on the integer ticks before the conversion, which keeps the result
    // from 0 to 28800 seconds, where a float still resolves about 2 ms. The full time in seconds
    // would be near 1.3e10, where neighbouring floats lie 1024 seconds apart. Shaders see the time
    // jump back to 0 at each wrap.
    context->shaderTime = static_cast<float>(static_cast<double>(now % SHADER_TIME_PERIOD) / 10000000.0);
    return DDI_RESULT_OK;
}
