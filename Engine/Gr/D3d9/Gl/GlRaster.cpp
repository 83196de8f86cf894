// The GL rasteriser's context, resources, clears, copies, presents and
// queries. The draw path is in GlRasterDraw.cpp.

#include "Engine/Gr/D3d9/Gl/GlRaster.h"

#include "Engine/Gr/D3d9/Gl/GlD3d9.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/Null/NullDevice.h"

namespace {

std::atomic<bool> s_useClipControl{true};

GLenum FaceTarget(const GlObjectData* data, uint32_t face) {
    return data->target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : data->target;
}

}  // namespace

// --- start and stop ------------------------------------------------------------------------

void GlRasterUseClipControl(bool use) { s_useClipControl.store(use, std::memory_order_relaxed); }

INullRaster* GlRasterCreate(CNullDevice* device, void* focusWindow, const D3DPRESENT_PARAMETERS& params) {
    return CGlRaster::Create(device, focusWindow, params);
}

CGlRaster* CGlRaster::Create(CNullDevice* device, void* focusWindow, const D3DPRESENT_PARAMETERS& params) {
    CGlRaster* raster = MemNew<CGlRaster>(MemCategoryGetDDI(), device);
    // A device its caller calls from one thread draws on that thread: no
    // call waits for another to run it.
    if (device->OneCallingThread())
        raster->m_thread.StartOnCaller();
    else if (!raster->m_thread.Start(u"GL")) {
        LogPrintfA(LOG_ERROR, "OpenGL: the GL thread did not start");
        MemDelete(raster);
        return nullptr;
    }
    void* window = params.deviceWindow ? params.deviceWindow : focusWindow;
    GlContextFailure failure;
    bool started = false;
    raster->OnGl([&] { started = raster->StartOnThread(window, &failure); });
    if (!started) {
        LogPrintfA(LOG_ERROR, "OpenGL: %s", failure.reason);
        MemDelete(raster);
        return nullptr;
    }
    return raster;
}

void CGlRaster::EnterOnCaller() {
    // Another context may have been made current on the caller since.
    if (m_thread.OnCaller() && m_context && !m_context->IsCurrent() && !m_context->MakeCurrent() && !m_loggedNotCurrent) {
        LogPrintfA(LOG_ERROR, "OpenGL: the device's context did not become current on its calling thread");
        m_loggedNotCurrent = true;
    }
}

CGlRaster::~CGlRaster() {
    OnGl([&] { StopOnThread(); });
    m_thread.Stop();
}

bool CGlRaster::StartOnThread(void* focusWindow, GlContextFailure* failure) {
    SDL_Window* window = static_cast<SDL_Window*>(focusWindow);
    if (window)
        m_context = GlContextCreateForWindow(window, failure);
    if (!m_context) {
        if (window)
            LogPrintfA(LOG_ERROR, "OpenGL: no context on the device window (%s); drawing off screen", failure->reason);
        m_context = GlContextCreateSurfaceless(failure);
    }
    if (!m_context || !m_context->MakeCurrent()) {
        if (m_context) {
            GlContextDestroy(m_context);
            m_context = nullptr;
        }
        return false;
    }
    m_gl = &m_context->Funcs();
    const GlFuncs& gl = *m_gl;
    m_clipControl = gl.ClipControl && s_useClipControl.load(std::memory_order_relaxed);
    if (m_clipControl)
        gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    gl.GenVertexArrays(1, &m_vao);
    gl.BindVertexArray(m_vao);
    gl.GenFramebuffers(1, &m_drawFbo);
    gl.GenFramebuffers(1, &m_readFbo);
    ForgetDrawTargets();
    gl.GenSamplers(sizeof(m_samplers) / sizeof(m_samplers[0]), m_samplers);
    gl.GenBuffers(1, &m_streamBuffer);
    gl.GenBuffers(1, &m_indexStream);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gl.GetError() != GL_NO_ERROR) {
        StopOnThread();
        failure->error = GlContextError::NoContext;
        StrCopy(failure->reason, "no GL: the context's first objects could not be made", sizeof(failure->reason));
        return false;
    }
    // Programs are kept in the driver's binary form where it offers one.
    // The built-in overlay program is made at its first draw, so that it
    // too can come from a binary a cache handed over after creation.
    GLint formats = 0;
    if (m_context->Has(GlExt::ProgramBinary))
        gl.GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats > 0 && formats < 64) {
        m_binaryFormats.SetCount(static_cast<unsigned>(formats));
        gl.GetIntegerv(GL_PROGRAM_BINARY_FORMATS, m_binaryFormats.Data());
    }
    LogPrintfA(LOG_DEBUG, "OpenGL: %s, %s%s", m_context->Renderer(), m_context->Version(),
               m_clipControl ? "" : " (no clip control)");
    return true;
}

void CGlRaster::StopOnThread() {
    if (!m_context)
        return;
    const GlFuncs& gl = *m_gl;
    for (const GlProgram& program : m_programs)
        gl.DeleteProgram(program.program);
    m_programs.Clear();
    gl.DeleteProgram(m_overlay.program);
    gl.DeleteBuffers(1, &m_streamBuffer);
    gl.DeleteBuffers(1, &m_indexStream);
    gl.DeleteSamplers(sizeof(m_samplers) / sizeof(m_samplers[0]), m_samplers);
    gl.DeleteFramebuffers(1, &m_drawFbo);
    gl.DeleteFramebuffers(1, &m_readFbo);
    gl.DeleteVertexArrays(1, &m_vao);
    m_context->ReleaseCurrent();
    GlContextDestroy(m_context);
    m_context = nullptr;
    m_gl = nullptr;
}

// The new back buffer and depth buffer get their textures (and so the
// resized framebuffer) at their first use; the old ones went with their objects.
D3d9Result CGlRaster::SwapChainBuilt(const D3DPRESENT_PARAMETERS&) { return D3D_OK; }

void CGlRaster::ApplyPresentation(const D3DPRESENT_PARAMETERS& params) {
    // D3DPRESENT_INTERVAL_IMMEDIATE is 0x80000000; the others wait for the blank.
    const int interval = params.presentationInterval == 0x80000000u ? 0 : 1;
    OnGl([&] {
        if (m_context)
            m_context->SetSwapInterval(interval);
    });
}

bool CGlRaster::IsReset() { return m_reset.load(std::memory_order_acquire); }

// Reads the stream for translation on the caller's thread (no GL is
// needed); a stream the translator cannot take is refused at creation.
bool CGlRaster::AcceptShader(CNullObject* object) {
    CNullShaderBase* shader = dynamic_cast<CNullShaderBase*>(object);
    if (!shader)
        return false;
    GlShader* read = MemNew<GlShader>(MemCategoryGetDDI());
    D3d9TokError error;
    if (!GlTranslateRead(shader->m_words.Data(), shader->m_words.Count(), read, &error)) {
        LogPrintfA(LOG_ERROR, "OpenGL: shader refused: %s", error.text);
        MemDelete(read);
        return false;
    }
    GlObjectData* data = Data(object, GlObjectData::SHADER);
    data->shader = read;
    return true;
}

// --- objects --------------------------------------------------------------------------------

GlObjectData* CGlRaster::Data(CNullObject* object, GlObjectData::Kind kind) {
    if (!object->m_rasterData) {
        GlObjectData* data = MemNew<GlObjectData>(MemCategoryGetDDI());
        data->kind = kind;
        object->m_rasterData = data;
    }
    return static_cast<GlObjectData*>(object->m_rasterData);
}

void CGlRaster::ObjectGone(CNullObject* object) {
    GlObjectData* data = static_cast<GlObjectData*>(object->m_rasterData);
    object->m_rasterData = nullptr;
    if (!data)
        return;
    OnGl([&] {
        // The pending clear may name this object's texture.
        MakePendingClear();
        const GlFuncs& gl = *m_gl;
        switch (data->kind) {
        case GlObjectData::TEXTURE:
            // Its name may come back for another texture while the draw
            // framebuffer still holds this one.
            ForgetDrawTargets();
            gl.DeleteTextures(1, &data->name);
            break;
        case GlObjectData::BUFFER:
            gl.DeleteBuffers(1, &data->name);
            break;
        case GlObjectData::QUERY:
            if (data->name)
                gl.DeleteQueries(1, &data->name);
            if (data->sync)
                gl.DeleteSync(data->sync);
            break;
        case GlObjectData::SHADER:
            ForgetPrograms(data->shader);
            break;
        }
    });
    if (data->shader)
        MemDelete(data->shader);
    MemDelete(data);
}

// Creates the texture with every level; its content is undefined until an
// upload or a draw.
GlObjectData* CGlRaster::TextureOf(CNullTextureBase* texture) {
    GlObjectData* data = Data(texture, GlObjectData::TEXTURE);
    if (data->name)
        return data;
    const GlFuncs& gl = *m_gl;
    data->format = GlFindFormat(texture->m_format);
    if (!data->format)
        return data;
    data->target = texture->m_type == D3DRTYPE_CUBETEXTURE     ? GL_TEXTURE_CUBE_MAP
                   : texture->m_type == D3DRTYPE_VOLUMETEXTURE ? GL_TEXTURE_3D
                                                               : GL_TEXTURE_2D;
    gl.GenTextures(1, &data->name);
    gl.BindTexture(data->target, data->name);
    const GlFormat& f = *data->format;
    // GL has no compressed volume textures. A software rasteriser decodes a
    // DXT block for every texel it samples, several times a pixel (the
    // character-select stage's backdrop and floor cost it 10-12 ms a frame
    // each at 1280x800): it is handed the decoded texels instead.
    const bool dxt = f.format == D3DFMT_DXT1 || f.format == D3DFMT_DXT2 || f.format == D3DFMT_DXT3 ||
                     f.format == D3DFMT_DXT4 || f.format == D3DFMT_DXT5;
    data->decoded = f.compressed && (data->target == GL_TEXTURE_3D || (dxt && m_context->IsSoftware()));
    const GLint decodedInternal = f.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    for (uint32_t face = 0; face < texture->m_faces; ++face) {
        for (uint32_t level = 0; level < texture->m_levels; ++level) {
            const NullImage& image = *texture->Level(face, level);
            const GLenum target = FaceTarget(data, face);
            if (data->decoded && data->target == GL_TEXTURE_3D)
                gl.TexImage3D(target, static_cast<GLint>(level), decodedInternal, image.width, image.height,
                              image.depth, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            else if (data->decoded)
                gl.TexImage2D(target, static_cast<GLint>(level), decodedInternal, image.width, image.height, 0,
                              GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            else if (data->target == GL_TEXTURE_3D)
                gl.TexImage3D(target, static_cast<GLint>(level), static_cast<GLint>(f.internal), image.width,
                              image.height, image.depth, 0, f.clientFormat, f.clientType, nullptr);
            else if (f.compressed)
                gl.CompressedTexImage2D(target, static_cast<GLint>(level), f.internal, image.width, image.height, 0,
                                        static_cast<GLsizei>(image.bytes.Count()), nullptr);
            else
                gl.TexImage2D(target, static_cast<GLint>(level), static_cast<GLint>(f.internal), image.width,
                              image.height, 0, f.clientFormat, f.clientType, nullptr);
        }
    }
    gl.TexParameteri(data->target, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(data->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->m_levels - 1));
    gl.TexParameteriv(data->target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    return data;
}

GlObjectData* CGlRaster::SurfaceTexture(CNullSurface* surface) {
    if (surface->m_container)
        return TextureOf(surface->m_container);
    GlObjectData* data = Data(surface, GlObjectData::TEXTURE);
    if (data->name)
        return data;
    NullImage& image = surface->Image();
    data->format = GlFindFormat(image.format);
    if (!data->format || data->format->compressed)
        return data;
    const GlFuncs& gl = *m_gl;
    gl.GenTextures(1, &data->name);
    if (surface->m_multiSample != D3DMULTISAMPLE_NONE) {
        // Multisampled targets are drawn and resolved, never locked or
        // uploaded: their host bytes are not used.
        data->target = GL_TEXTURE_2D_MULTISAMPLE;
        data->samples = surface->m_multiSample == D3DMULTISAMPLE_NONMASKABLE ? 4u : static_cast<uint32_t>(surface->m_multiSample);
        gl.BindTexture(GL_TEXTURE_2D_MULTISAMPLE, data->name);
        gl.TexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLsizei>(data->samples),
                                 data->format->internal, image.width, image.height, GL_TRUE);
        image.gpuStale = false;
        return data;
    }
    data->target = GL_TEXTURE_2D;
    gl.BindTexture(GL_TEXTURE_2D, data->name);
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(data->format->internal), image.width, image.height, 0,
                  data->format->clientFormat, data->format->clientType, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return data;
}

namespace {

// What host bytes put in a depth-stencil surface's stencil: one value when
// they cover it whole with one (the stencil is the low byte of each packed
// pixel).
GlObjectData::Stencil HostStencil(const NullImage& image, const D3DBOX& box, uint8_t* value) {
    if (image.format != D3DFMT_D24S8 && image.format != D3DFMT_INTZ)
        return GlObjectData::STENCIL_DRAWN;
    if (box.left || box.top || box.right < image.width || box.bottom < image.height || !image.width || !image.height)
        return GlObjectData::STENCIL_DRAWN;
    const uint8_t first = image.bytes[image.Offset(0, 0, 0)];
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.bytes.Data() + image.Offset(0, y, 0);
        for (uint32_t x = 0; x < image.width; ++x) {
            if (row[x * 4] != first)
                return GlObjectData::STENCIL_DRAWN;
        }
    }
    *value = first;
    return GlObjectData::STENCIL_ONE_VALUE;
}

}  // namespace

// Uploads one box of a level (level coordinates, whole blocks).
void CGlRaster::UploadImage(GlObjectData* data, GLenum faceTarget, uint32_t level, const NullImage& image,
                            const D3DBOX& box) {
    const GlFuncs& gl = *m_gl;
    const GlFormat& f = *data->format;
    NullFormatInfo info;
    NullGetFormatInfo(image.format, &info);
    const uint32_t w = box.right - box.left, h = box.bottom - box.top, d = box.back - box.front;
    gl.BindTexture(data->target, data->name);
    if (f.stencil)
        data->stencil = HostStencil(image, box, &data->stencilValue);
    if (data->decoded) {
        TArray<uint8_t> texels;
        texels.SetCount(w * h * d * 4);
        uint8_t block[16][4];
        for (uint32_t z = 0; z < d; ++z) {
            for (uint32_t by = 0; by < h; by += 4) {
                for (uint32_t bx = 0; bx < w; bx += 4) {
                    GlDecodeDxtBlock(image.format,
                                     image.bytes.Data() + image.Offset(box.left + bx, box.top + by, box.front + z),
                                     block);
                    for (uint32_t i = 0; i < 16; ++i) {
                        const uint32_t x = bx + i % 4, y = by + i / 4;
                        if (x < w && y < h)
                            std::memcpy(texels.Data() + ((z * h + y) * w + x) * 4, block[i], 4);
                    }
                }
            }
        }
        if (data->target == GL_TEXTURE_3D)
            gl.TexSubImage3D(faceTarget, static_cast<GLint>(level), box.left, box.top, box.front, w, h, d, GL_BGRA,
                             GL_UNSIGNED_BYTE, texels.Data());
        else
            gl.TexSubImage2D(faceTarget, static_cast<GLint>(level), box.left, box.top, w, h, GL_BGRA,
                             GL_UNSIGNED_BYTE, texels.Data());
        return;
    }
    if (f.compressed) {
        // Compressed boxes go as tight rows of blocks.
        const uint32_t rowBytes = (w + 3) / 4 * f.hostBytes;
        const uint32_t rows = (h + 3) / 4;
        TArray<uint8_t> packed;
        packed.SetCount(rowBytes * rows * d);
        for (uint32_t z = 0; z < d; ++z) {
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(packed.Data() + (z * rows + r) * rowBytes,
                            image.bytes.Data() + image.Offset(box.left, box.top + 4 * r, box.front + z), rowBytes);
        }
        gl.CompressedTexSubImage2D(faceTarget, static_cast<GLint>(level), box.left, box.top, w, h, f.internal,
                                   static_cast<GLsizei>(packed.Count()), packed.Data());
        return;
    }
    if (f.convert != GlConvert::None) {
        TArray<uint8_t> converted;
        converted.SetCount(w * h * d * f.glBytes);
        for (uint32_t z = 0; z < d; ++z) {
            for (uint32_t y = 0; y < h; ++y)
                GlConvertRow(f, image.bytes.Data() + image.Offset(box.left, box.top + y, box.front + z),
                             converted.Data() + ((z * h) + y) * w * f.glBytes, w);
        }
        if (data->target == GL_TEXTURE_3D)
            gl.TexSubImage3D(faceTarget, static_cast<GLint>(level), box.left, box.top, box.front, w, h, d,
                             f.clientFormat, f.clientType, converted.Data());
        else
            gl.TexSubImage2D(faceTarget, static_cast<GLint>(level), box.left, box.top, w, h, f.clientFormat,
                             f.clientType, converted.Data());
        return;
    }
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(image.width));
    gl.PixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(image.height));
    const uint8_t* first = image.bytes.Data() + image.Offset(box.left, box.top, box.front);
    if (data->target == GL_TEXTURE_3D)
        gl.TexSubImage3D(faceTarget, static_cast<GLint>(level), box.left, box.top, box.front, w, h, d,
                         f.clientFormat, f.clientType, first);
    else
        gl.TexSubImage2D(faceTarget, static_cast<GLint>(level), box.left, box.top, w, h, f.clientFormat,
                         f.clientType, first);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.PixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
}

void CGlRaster::UploadBox(CNullTextureBase* texture, uint32_t face, uint32_t level, const D3DBOX& box) {
    OnGl([&] {
        MakePendingClear();
        GlObjectData* data = TextureOf(texture);
        if (data->name)
            UploadImage(data, FaceTarget(data, face), level, *texture->Level(face, level), box);
    });
}

// Sends the levels the host wrote (default and system-memory textures; a
// new texture's first time included). Managed textures send dirty boxes.
void CGlRaster::SyncTextureToGpu(CNullTextureBase* texture) {
    GlObjectData* data = TextureOf(texture);
    if (!data->name || texture->m_pool == D3DPOOL_MANAGED)
        return;
    for (uint32_t face = 0; face < texture->m_faces; ++face) {
        for (uint32_t level = 0; level < texture->m_levels; ++level) {
            NullImage& image = *texture->Level(face, level);
            if (!image.gpuStale)
                continue;
            image.gpuStale = false;
            UploadImage(data, FaceTarget(data, face), level, image,
                        D3DBOX{0, 0, image.width, image.height, 0, image.depth});
        }
    }
}

void CGlRaster::SyncSurfaceToGpu(CNullSurface* surface) {
    if (surface->m_container) {
        SyncTextureToGpu(surface->m_container);
        return;
    }
    GlObjectData* data = SurfaceTexture(surface);
    NullImage& image = surface->Image();
    if (!data->name || !image.gpuStale || data->samples)
        return;
    image.gpuStale = false;
    UploadImage(data, GL_TEXTURE_2D, 0, image, D3DBOX{0, 0, image.width, image.height, 0, 1});
}

bool CGlRaster::AttachSurface(GLenum fboTarget, GLenum attachment, CNullSurface* surface) {
    const GlFuncs& gl = *m_gl;
    GlObjectData* data = surface ? SurfaceTexture(surface) : nullptr;
    if (!data || !data->name) {
        gl.FramebufferTexture2D(fboTarget, attachment, GL_TEXTURE_2D, 0, 0);
        return false;
    }
    const GLenum faceTarget = FaceTarget(data, surface->m_face);
    const GLint level = static_cast<GLint>(surface->m_level);
    if (attachment == GL_DEPTH_ATTACHMENT && GlFormatAttachesStencil(*data->format)) {
        gl.FramebufferTexture2D(fboTarget, GL_DEPTH_STENCIL_ATTACHMENT, faceTarget, data->name, level);
    } else if (attachment == GL_DEPTH_ATTACHMENT) {
        gl.FramebufferTexture2D(fboTarget, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferTexture2D(fboTarget, GL_DEPTH_ATTACHMENT, faceTarget, data->name, level);
    } else {
        gl.FramebufferTexture2D(fboTarget, attachment, faceTarget, data->name, level);
    }
    return true;
}

// The host copy of a target after the GPU drew into it.
void CGlRaster::ReadSurface(CNullSurface* surface) {
    NullImage& image = surface->Image();
    GlObjectData* data = SurfaceTexture(surface);
    image.hostStale = false;
    image.uniformLowByte = -1;
    if (!data->name || data->samples || data->format->compressed || data->format->convert != GlConvert::None ||
        !image.bytes.Count())
        return;
    const GlFuncs& gl = *m_gl;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    const GLenum attachment = data->format->depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    if (data->format->depth)
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    else
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    AttachSurface(GL_READ_FRAMEBUFFER, attachment, surface);
    gl.ReadBuffer(data->format->depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    gl.ReadPixels(0, 0, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height),
                  data->format->clientFormat, data->format->clientType, image.bytes.Data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void CGlRaster::Pull(CNullSurface* surface) {
    OnGl([&] {
        MakePendingClear();
        ReadSurface(surface);
    });
}

void CGlRaster::GenerateMips(CNullTextureBase* texture) {
    OnGl([&] {
        MakePendingClear();
        GlObjectData* data = TextureOf(texture);
        if (!data->name || data->format->compressed)
            return;
        SyncTextureToGpu(texture);
        m_gl->BindTexture(data->target, data->name);
        m_gl->GenerateMipmap(data->target);
        for (uint32_t face = 0; face < texture->m_faces; ++face) {
            for (uint32_t level = 1; level < texture->m_levels; ++level)
                texture->Level(face, level)->hostStale = true;
        }
    });
}

// --- targets ------------------------------------------------------------------------------

CGlRaster::DrawAttachment CGlRaster::AttachmentOf(CNullSurface* surface) {
    GlObjectData* data = surface ? SurfaceTexture(surface) : nullptr;
    if (!data || !data->name)
        return {};
    return {data->name, FaceTarget(data, surface->m_face), static_cast<GLint>(surface->m_level)};
}

bool CGlRaster::BindTargets() {
    const GlFuncs& gl = *m_gl;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
    CNullSurface* colors[D3D9_MAX_RENDER_TARGETS];
    DrawTargets wanted;
    for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i) {
        colors[i] = dynamic_cast<CNullSurface*>(m_device->RenderTargets()[i]);
        if (colors[i])
            SyncSurfaceToGpu(colors[i]);
        wanted.color[i] = AttachmentOf(colors[i]);
    }
    CNullSurface* depth = dynamic_cast<CNullSurface*>(m_device->DepthStencil());
    if (depth)
        SyncSurfaceToGpu(depth);
    wanted.depth = AttachmentOf(depth);
    if (m_drawTargetsKnown && wanted == m_drawTargets)
        return m_drawTargets.complete;
    GLenum buffers[D3D9_MAX_RENDER_TARGETS];
    for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i) {
        const bool attached = AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, colors[i]);
        buffers[i] = attached ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    gl.DrawBuffers(D3D9_MAX_RENDER_TARGETS, buffers);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    AttachSurface(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depth);
    wanted.complete = gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    m_drawTargets = wanted;
    m_drawTargetsKnown = true;
    return wanted.complete;
}

void CGlRaster::MarkTargetsDrawn() {
    for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i) {
        if (CNullSurface* surface = dynamic_cast<CNullSurface*>(m_device->RenderTargets()[i]))
            surface->Image().hostStale = true;
    }
    if (CNullSurface* depth = dynamic_cast<CNullSurface*>(m_device->DepthStencil()))
        depth->Image().hostStale = true;
}

void CGlRaster::MakePendingClear() {
    const PendingClear pending = m_pendingClear;
    if (!pending.mask)
        return;
    m_pendingClear.mask = 0;
    const GlFuncs& gl = *m_gl;
    ForgetDrawTargets();
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
    for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i)
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    const bool colour = (pending.mask & GL_COLOR_BUFFER_BIT) != 0;
    if (colour)
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, pending.colorTarget, pending.colorName,
                                pending.colorLevel);
    const GLenum drawBuffer = colour ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    gl.DrawBuffers(1, &drawBuffer);
    if (pending.mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER,
                                pending.depthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                pending.depthTarget, pending.depthName, pending.depthLevel);
    gl.Disable(GL_FRAMEBUFFER_SRGB);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, static_cast<GLsizei>(pending.width), static_cast<GLsizei>(pending.height));
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    gl.StencilMask(0xFF);
    const uint32_t c = pending.color;
    gl.ClearColor(static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f);
    gl.ClearDepth(pending.z);
    gl.ClearStencil(pending.stencil);
    gl.Clear(pending.mask);
}

GLbitfield CGlRaster::PendingClearOn(const GlObjectData* data, const CNullSurface* surface) const {
    const PendingClear& pending = m_pendingClear;
    if (!pending.mask || !data || !data->name)
        return 0;
    const GLenum target = FaceTarget(data, surface->m_face);
    const GLint level = static_cast<GLint>(surface->m_level);
    GLbitfield on = 0;
    if ((pending.mask & GL_COLOR_BUFFER_BIT) && data->name == pending.colorName && target == pending.colorTarget &&
        level == pending.colorLevel)
        on |= GL_COLOR_BUFFER_BIT;
    if ((pending.mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) && data->name == pending.depthName &&
        target == pending.depthTarget && level == pending.depthLevel)
        on |= pending.mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return on;
}

void CGlRaster::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                      uint32_t stencil) {
    OnGl([&] {
        const GlFuncs& gl = *m_gl;
        MakePendingClear();
        if (!BindTargets())
            return;
        const NullState& state = m_device->State();
        const D3DVIEWPORT9& vp = state.viewport;
        int32_t left = static_cast<int32_t>(vp.x), top = static_cast<int32_t>(vp.y);
        int32_t right = static_cast<int32_t>(vp.x + vp.width), bottom = static_cast<int32_t>(vp.y + vp.height);
        if (state.renderStates[D3DRS_SCISSORTESTENABLE]) {
            const D3d9Rect& s = state.scissor;
            left = left > s.left ? left : s.left;
            top = top > s.top ? top : s.top;
            right = right < s.right ? right : s.right;
            bottom = bottom < s.bottom ? bottom : s.bottom;
        }
        gl.Disable(GL_FRAMEBUFFER_SRGB);
        gl.Enable(GL_SCISSOR_TEST);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.DepthMask(GL_TRUE);
        gl.StencilMask(0xFF);
        gl.ClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
        gl.ClearDepth(z);
        uint8_t stencilValue = static_cast<uint8_t>(stencil & 0xFF);
        gl.ClearStencil(stencilValue);
        GLbitfield mask = 0;
        mask |= (flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0;
        mask |= (flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0;
        mask |= (flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0;
        // A depth clear that keeps the stencil reads and writes every pixel
        // of a packed depth-stencil buffer (on a software rasteriser twice a
        // character-select frame, the most of any fill); one that sets both
        // is a plain fill. Where the stencil holds one value over the whole
        // surface (set by a whole clear and written by no draw since, or
        // never set at all: undefined, 0 then), a whole depth clear sets it
        // to that value again: the same bytes, the cheaper fill. A depth
        // format without a stencil always clears the whole word.
        CNullSurface* depthSurface = dynamic_cast<CNullSurface*>(m_device->DepthStencil());
        GlObjectData* depth = depthSurface && (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
                                  ? SurfaceTexture(depthSurface)
                                  : nullptr;
        if (depth && depth->format && GlFormatHasSpareStencil(*depth->format) && (mask & GL_DEPTH_BUFFER_BIT))
            mask |= GL_STENCIL_BUFFER_BIT;
        if (depth && (!depth->format || !depth->format->stencil))
            depth = nullptr;
        // Whole: the clear's rectangle and the colour target (GL clears no
        // further than the smallest attachment) cover the depth surface.
        const NullImage* depthImage = depth ? &depthSurface->Image() : nullptr;
        CNullSurface* target = dynamic_cast<CNullSurface*>(m_device->RenderTargets()[0]);
        const bool whole = depthImage && !count && left <= 0 && top <= 0 &&
                           right >= static_cast<int32_t>(depthImage->width) &&
                           bottom >= static_cast<int32_t>(depthImage->height) &&
                           (!target || (target->Image().width >= depthImage->width &&
                                        target->Image().height >= depthImage->height));
        if (depth && (flags & D3DCLEAR_STENCIL)) {
            depth->stencil = whole ? GlObjectData::STENCIL_ONE_VALUE : GlObjectData::STENCIL_DRAWN;
            depth->stencilValue = static_cast<uint8_t>(stencil);
        } else if (depth && whole && depth->stencil != GlObjectData::STENCIL_DRAWN) {
            if (depth->stencil == GlObjectData::STENCIL_UNDEFINED)
                depth->stencilValue = 0;
            depth->stencil = GlObjectData::STENCIL_ONE_VALUE;
            stencilValue = depth->stencilValue;
            gl.ClearStencil(stencilValue);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        // A clear over its targets whole waits (see PendingClear): the one
        // colour target and, where the clear reaches them, the depth and
        // stencil of a depth surface of the same size.
        bool defer = !count && left <= 0 && top <= 0 && target;
        for (uint32_t i = 1; defer && i < D3D9_MAX_RENDER_TARGETS; ++i)
            defer = m_device->RenderTargets()[i] == nullptr;
        GlObjectData* targetData = defer ? SurfaceTexture(target) : nullptr;
        defer = defer && targetData->name && right >= static_cast<int32_t>(target->Image().width) &&
                bottom >= static_cast<int32_t>(target->Image().height);
        GlObjectData* depthData = nullptr;
        if (defer && (mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))) {
            depthData = depthSurface ? SurfaceTexture(depthSurface) : nullptr;
            defer = depthData && depthData->name && depthData->format &&
                    depthSurface->Image().width == target->Image().width &&
                    depthSurface->Image().height == target->Image().height;
        }
        if (defer) {
            PendingClear& pending = m_pendingClear;
            pending = PendingClear{};
            pending.mask = mask;
            pending.colorName = targetData->name;
            pending.colorTarget = FaceTarget(targetData, target->m_face);
            pending.colorLevel = static_cast<GLint>(target->m_level);
            if (depthData) {
                pending.depthName = depthData->name;
                pending.depthTarget = FaceTarget(depthData, depthSurface->m_face);
                pending.depthLevel = static_cast<GLint>(depthSurface->m_level);
                pending.depthStencil = GlFormatAttachesStencil(*depthData->format);
            }
            pending.width = target->Image().width;
            pending.height = target->Image().height;
            pending.color = color;
            pending.z = z;
            pending.stencil = stencilValue;
        } else {
            for (uint32_t r = 0; r < (count ? count : 1); ++r) {
                int32_t l = left, t = top, rr = right, b = bottom;
                if (count) {
                    l = l > rects[r].x1 ? l : rects[r].x1;
                    t = t > rects[r].y1 ? t : rects[r].y1;
                    rr = rr < rects[r].x2 ? rr : rects[r].x2;
                    b = b < rects[r].y2 ? b : rects[r].y2;
                }
                if (l >= rr || t >= b)
                    continue;
                gl.Scissor(l, t, rr - l, b - t);
                gl.Clear(mask);
            }
        }
        if (flags & D3DCLEAR_TARGET) {
            for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i) {
                if (CNullSurface* surface = dynamic_cast<CNullSurface*>(m_device->RenderTargets()[i]))
                    surface->Image().hostStale = true;
            }
        }
        if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
            if (CNullSurface* depth = dynamic_cast<CNullSurface*>(m_device->DepthStencil()))
                depth->Image().hostStale = true;
        }
    });
}

// With a multisampled source attached to the read framebuffer: resolves it
// into a new single-sample texture and reads from that instead (GL blits out
// of a multisampled buffer only to the same rectangle). The caller deletes it.
GLuint CGlRaster::ResolveReadSource(GLenum attachment, const GlFormat& format, uint32_t width, uint32_t height,
                                    GLbitfield mask) {
    const GlFuncs& gl = *m_gl;
    GLuint resolved = 0, fbo = 0;
    gl.GenTextures(1, &resolved);
    gl.BindTexture(GL_TEXTURE_2D, resolved);
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.internal), static_cast<GLsizei>(width),
                  static_cast<GLsizei>(height), 0, format.clientFormat, format.clientType, nullptr);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    const GLenum target = attachment == GL_DEPTH_ATTACHMENT && format.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : attachment;
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, target, GL_TEXTURE_2D, resolved, 0);
    const GLenum drawBuffer = attachment == GL_COLOR_ATTACHMENT0 ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    gl.DrawBuffers(1, &drawBuffer);
    gl.BlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0, static_cast<GLint>(width),
                       static_cast<GLint>(height), mask, GL_NEAREST);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &fbo);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, target, GL_TEXTURE_2D, resolved, 0);
    return resolved;
}

// A copy of one size between surfaces of one format, neither multisampled,
// needs no framebuffer: the texels go across as they are, the same bytes a
// blit of that kind writes. A software rasteriser makes it a memory copy,
// where its blit of an sRGB colour target decodes and encodes every texel
// (character select copies its stage into the back buffer every frame: on
// one core about 4 ms of a 1280x800 frame that way, a tenth of that so).
// False when the copy is not of that kind or the driver has no such copy.
bool CGlRaster::CopyTexels(CNullSurface* from, const GlObjectData* source, const D3d9Rect& a, CNullSurface* to,
                           const GlObjectData* dest, const D3d9Rect& b) {
    const GlFuncs& gl = *m_gl;
    if (!gl.CopyImageSubData || !source->format || !dest->format || source->format->internal != dest->format->internal ||
        source->format->compressed || source->samples || dest->samples || source->decoded || dest->decoded)
        return false;
    const auto placed = [](const GlObjectData* data, CNullSurface* surface, GLint* z) {
        *z = data->target == GL_TEXTURE_CUBE_MAP ? static_cast<GLint>(surface->m_face) : 0;
        return data->target == GL_TEXTURE_2D || data->target == GL_TEXTURE_CUBE_MAP;
    };
    const auto inside = [](const D3d9Rect& r, const NullImage& image) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= static_cast<int32_t>(image.width) && r.bottom <= static_cast<int32_t>(image.height);
    };
    GLint fromZ = 0, toZ = 0;
    if (!placed(source, from, &fromZ) || !placed(dest, to, &toZ) || !inside(a, from->Image()) ||
        !inside(b, to->Image()) || a.right - a.left != b.right - b.left || a.bottom - a.top != b.bottom - b.top)
        return false;
    gl.CopyImageSubData(source->name, source->target, static_cast<GLint>(from->m_level), a.left, a.top, fromZ,
                        dest->name, dest->target, static_cast<GLint>(to->m_level), b.left, b.top, toZ,
                        a.right - a.left, a.bottom - a.top, 1);
    // A driver may refuse a texture it takes as incomplete: the blit then.
    return gl.GetError() == GL_NO_ERROR;
}

void CGlRaster::StretchRect(CNullSurface* from, const D3d9Rect& a, CNullSurface* to, const D3d9Rect& b,
                            D3DTEXTUREFILTERTYPE filter) {
    OnGl([&] {
        const GlFuncs& gl = *m_gl;
        // The pending clear goes first where the copy reads it, or writes
        // only a part of a target it clears.
        const NullImage& toImage = to->Image();
        const bool destWhole = b.left <= 0 && b.top <= 0 && b.right >= static_cast<int32_t>(toImage.width) &&
                               b.bottom >= static_cast<int32_t>(toImage.height);
        if (PendingClearOn(SurfaceTexture(from), from) || (!destWhole && PendingClearOn(SurfaceTexture(to), to)))
            MakePendingClear();
        SyncSurfaceToGpu(from);
        SyncSurfaceToGpu(to);
        GlObjectData* source = SurfaceTexture(from);
        GlObjectData* dest = SurfaceTexture(to);
        if (!source->name || !dest->name)
            return;
        // A copy over the whole target of a stencil that holds one value
        // leaves that value (the world's depth texture copied into the
        // device's depth buffer every frame); any other may leave several.
        if (source->format && dest->format && source->format->stencil && dest->format->stencil && destWhole &&
            source->stencil == GlObjectData::STENCIL_ONE_VALUE) {
            dest->stencil = GlObjectData::STENCIL_ONE_VALUE;
            dest->stencilValue = source->stencilValue;
        } else {
            dest->stencil = GlObjectData::STENCIL_DRAWN;
        }
        const GLbitfield replaced = PendingClearOn(dest, to);
        if (CopyTexels(from, source, a, to, dest, b)) {
            // Every texel of the cleared target is the copy's now.
            m_pendingClear.mask &= ~replaced;
            to->Image().hostStale = true;
            return;
        }
        MakePendingClear();
        const bool depth = source->format->depth;
        const GLenum attachment = depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0;
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, depth ? GL_COLOR_ATTACHMENT0 : GL_DEPTH_STENCIL_ATTACHMENT,
                                GL_TEXTURE_2D, 0, 0);
        AttachSurface(GL_READ_FRAMEBUFFER, attachment, from);
        gl.ReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_FRAMEBUFFER_SRGB);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        GLbitfield mask = GL_COLOR_BUFFER_BIT;
        if (depth)
            mask = GL_DEPTH_BUFFER_BIT | (source->format->stencil && dest->format->stencil ? GL_STENCIL_BUFFER_BIT : 0);
        const bool sameRect = a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        const GLuint resolved = source->samples && (!sameRect || dest->samples)
                                    ? ResolveReadSource(attachment, *source->format, from->Image().width,
                                                        from->Image().height, mask)
                                    : 0;
        ForgetDrawTargets();
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i)
            gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        AttachSurface(GL_DRAW_FRAMEBUFFER, attachment, to);
        const GLenum drawBuffer = depth ? GL_NONE : GL_COLOR_ATTACHMENT0;
        gl.DrawBuffers(1, &drawBuffer);
        gl.BlitFramebuffer(a.left, a.top, a.right, a.bottom, b.left, b.top, b.right, b.bottom, mask,
                           !depth && filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.DeleteTextures(1, &resolved);
        to->Image().hostStale = true;
    });
}

// A software rasteriser blits the back buffer into the default framebuffer
// through a full-screen shader pass and then copies that framebuffer into
// the window again at the swap: it reads the back buffer's rows straight
// into the window's pixels instead, in the order the window takes them.
// False (the blit then) when the window has no such pixels, the sizes
// differ or the back buffer is no plain 32-bit colour.
bool CGlRaster::PresentIntoWindowPixels(CNullSurface* back, uint32_t width, uint32_t height) {
    GlObjectData* data = SurfaceTexture(back);
    const NullImage& image = back->Image();
    if (!m_context->IsSoftware() || data->samples || image.width != width || image.height != height ||
        data->format->clientFormat != GL_BGRA || data->format->clientType != GL_UNSIGNED_BYTE ||
        data->format->hostBytes != 4)
        return false;
    uint32_t pitch = 0;
    uint32_t* pixels = m_context->LockWindowPixels(width, height, &pitch);
    if (!pixels)
        return false;
    const GlFuncs& gl = *m_gl;
    gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    gl.ReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return m_context->ShowWindowPixels();
}

void CGlRaster::PresentByBlit(CNullSurface* back, uint32_t width, uint32_t height) {
    const GlFuncs& gl = *m_gl;
    GlObjectData* data = SurfaceTexture(back);
    const NullImage& image = back->Image();
    const GLuint resolved = data->samples ? ResolveReadSource(GL_COLOR_ATTACHMENT0, *data->format, image.width,
                                                              image.height, GL_COLOR_BUFFER_BIT)
                                          : 0;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The one place rows turn over: the window's row 0 is at the bottom.
    gl.BlitFramebuffer(0, 0, static_cast<GLint>(image.width), static_cast<GLint>(image.height), 0,
                       static_cast<GLint>(height), static_cast<GLint>(width), 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.DeleteTextures(1, &resolved);
    m_context->SwapBuffers();
}

// The present reads nothing of the caller's but the back buffer's GPU copy
// (the surface stays until its removal, which waits for this), so the
// caller goes on to its next frame while the read-back or the swap runs.
// It waits only when the host wrote the back buffer since (those bytes go
// up first, read while the caller cannot change them) or the context was
// already reset. A reset found by a posted present is told by the next one
// and by IsReset. (On a device one thread calls, a posted call runs at once.)
D3d9Result CGlRaster::Present() {
    CNullSurface* back = m_device->BackBuffer();
    const bool post = !m_reset.load(std::memory_order_acquire) &&
                      (m_context->Kind() != GlContextKind::Window || !back ||
                       (back->m_rasterData && !back->Image().gpuStale));
    if (post) {
        PostGl([this, back] { PresentOnThread(back); });
        return D3D_OK;
    }
    OnGl([&] {
        if (back && m_context->Kind() == GlContextKind::Window)
            SyncSurfaceToGpu(back);
        PresentOnThread(back);
    });
    return m_reset.load(std::memory_order_acquire) ? D3DERR_DEVICELOST : D3D_OK;
}

void CGlRaster::PresentOnThread(CNullSurface* back) {
    MakePendingClear();
    const GlFuncs& gl = *m_gl;
    if (m_context->Kind() == GlContextKind::Window && back) {
        uint32_t width = 0, height = 0;
        m_context->GetDrawableSize(&width, &height);
        GlObjectData* data = SurfaceTexture(back);
        if (data->name && width && height) {
            gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
            gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, back);
            gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
            gl.Disable(GL_SCISSOR_TEST);
            gl.Disable(GL_FRAMEBUFFER_SRGB);
            gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            if (!PresentIntoWindowPixels(back, width, height))
                PresentByBlit(back, width, height);
        } else {
            m_context->SwapBuffers();
        }
    } else {
        gl.Flush();
    }
    if (gl.GetGraphicsResetStatus && gl.GetGraphicsResetStatus() != GL_NO_ERROR)
        m_reset.store(true, std::memory_order_release);
}

// --- queries --------------------------------------------------------------------------------

void CGlRaster::QueryIssue(CNullQuery* query, uint32_t issueFlags) {
    OnGl([&] {
        // A fence or a count begun after the clear comes after its work.
        MakePendingClear();
        const GlFuncs& gl = *m_gl;
        GlObjectData* data = Data(query, GlObjectData::QUERY);
        if (query->m_type == D3DQUERYTYPE_OCCLUSION) {
            if (!data->name)
                gl.GenQueries(1, &data->name);
            if ((issueFlags & D3DISSUE_BEGIN) && !data->begun) {
                gl.BeginQuery(GL_SAMPLES_PASSED, data->name);
                data->begun = true;
                data->issued = false;
            }
            if ((issueFlags & D3DISSUE_END) && data->begun) {
                gl.EndQuery(GL_SAMPLES_PASSED);
                data->begun = false;
                data->issued = true;
            }
            return;
        }
        if (issueFlags & D3DISSUE_END) {
            if (data->sync)
                gl.DeleteSync(data->sync);
            data->sync = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            data->issued = true;
        }
    });
}

D3d9Result CGlRaster::QueryResult(CNullQuery* query, uint64_t* value, bool flush) {
    D3d9Result result = D3D_OK;
    OnGl([&] {
        const GlFuncs& gl = *m_gl;
        GlObjectData* data = Data(query, GlObjectData::QUERY);
        *value = 0;
        if (!data->issued) {
            // Never ended: Direct3D 9 answers at once, with nothing counted.
            *value = query->m_type == D3DQUERYTYPE_EVENT ? 1 : 0;
            return;
        }
        if (query->m_type == D3DQUERYTYPE_OCCLUSION) {
            GLuint available = 0;
            gl.GetQueryObjectuiv(data->name, GL_QUERY_RESULT_AVAILABLE, &available);
            if (!available) {
                if (flush)
                    gl.Flush();
                result = D3D_FALSE;
                return;
            }
            GLuint samples = 0;
            gl.GetQueryObjectuiv(data->name, GL_QUERY_RESULT, &samples);
            *value = samples;
            return;
        }
        const GLenum status = gl.ClientWaitSync(data->sync, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (status == GL_TIMEOUT_EXPIRED) {
            result = D3D_FALSE;
            return;
        }
        *value = 1;
    });
    return result;
}
