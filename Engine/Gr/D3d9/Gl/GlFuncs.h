#pragma once
// The OpenGL 3.3 core entry points the layer calls, in a table of its own
// that a context fills through its loader (eglGetProcAddress or
// SDL_GL_GetProcAddress). Nothing links libGL: a table belongs to the
// context that loaded it and is used only while that context is current.
//
// Include only in the OpenGL layer's own files: it brings the Khronos
// prototypes header.

#include <GL/glcorearb.h>

// The core entry points every context must have. glClipControl is apart:
// it comes with ARB_clip_control and may be missing.
#define GL_FUNCS(X)                                                                                              \
    X(PFNGLGETSTRINGPROC, GetString) X(PFNGLGETSTRINGIPROC, GetStringi) X(PFNGLGETINTEGERVPROC, GetIntegerv)       \
    X(PFNGLGETFLOATVPROC, GetFloatv) X(PFNGLGETERRORPROC, GetError) X(PFNGLENABLEPROC, Enable)                     \
    X(PFNGLDISABLEPROC, Disable) X(PFNGLENABLEIPROC, Enablei) X(PFNGLDISABLEIPROC, Disablei)                       \
    X(PFNGLFLUSHPROC, Flush) X(PFNGLFINISHPROC, Finish) X(PFNGLPIXELSTOREIPROC, PixelStorei)                       \
    X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLDEPTHRANGEPROC, DepthRange) X(PFNGLSCISSORPROC, Scissor)                 \
    X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLCLEARDEPTHPROC, ClearDepth) X(PFNGLCLEARSTENCILPROC, ClearStencil)   \
    X(PFNGLCLEARPROC, Clear) X(PFNGLCOLORMASKPROC, ColorMask) X(PFNGLCOLORMASKIPROC, ColorMaski)                   \
    X(PFNGLDEPTHMASKPROC, DepthMask) X(PFNGLDEPTHFUNCPROC, DepthFunc) X(PFNGLSTENCILMASKPROC, StencilMask)         \
    X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate) X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate)          \
    X(PFNGLSTENCILMASKSEPARATEPROC, StencilMaskSeparate) X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)          \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate) X(PFNGLBLENDCOLORPROC, BlendColor)                    \
    X(PFNGLCULLFACEPROC, CullFace) X(PFNGLFRONTFACEPROC, FrontFace) X(PFNGLPOLYGONMODEPROC, PolygonMode)           \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset) X(PFNGLPOINTSIZEPROC, PointSize)                                      \
    X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                \
    X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                  \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D) X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                    \
    X(PFNGLTEXIMAGE3DPROC, TexImage3D) X(PFNGLTEXSUBIMAGE3DPROC, TexSubImage3D)                                    \
    X(PFNGLTEXIMAGE2DMULTISAMPLEPROC, TexImage2DMultisample)                                                      \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)                                                        \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, CompressedTexSubImage2D)                                                  \
    X(PFNGLCOMPRESSEDTEXIMAGE3DPROC, CompressedTexImage3D)                                                        \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC, CompressedTexSubImage3D) X(PFNGLTEXPARAMETERIPROC, TexParameteri)          \
    X(PFNGLTEXPARAMETERIVPROC, TexParameteriv) X(PFNGLTEXPARAMETERFPROC, TexParameterf)                            \
    X(PFNGLTEXPARAMETERFVPROC, TexParameterfv) X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                          \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage) X(PFNGLREADPIXELSPROC, ReadPixels) X(PFNGLREADBUFFERPROC, ReadBuffer)     \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer) X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                        \
    X(PFNGLGENSAMPLERSPROC, GenSamplers) X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                \
    X(PFNGLBINDSAMPLERPROC, BindSampler) X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                          \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf) X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)            \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer) X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)            \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                  \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus) X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)        \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers) X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)            \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer) X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)            \
    X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer) \
    X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                    \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)      \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                                                \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)    \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor) X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                \
    X(PFNGLDRAWARRAYSPROC, DrawArrays) X(PFNGLDRAWELEMENTSPROC, DrawElements)                                      \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)                                                    \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                                                          \
    X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC, DrawElementsInstancedBaseVertex)                                  \
    X(PFNGLCREATESHADERPROC, CreateShader) X(PFNGLDELETESHADERPROC, DeleteShader)                                  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                            \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                              \
    X(PFNGLATTACHSHADERPROC, AttachShader) X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                      \
    X(PFNGLBINDFRAGDATALOCATIONPROC, BindFragDataLocation) X(PFNGLLINKPROGRAMPROC, LinkProgram)                    \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv) X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                        \
    X(PFNGLUSEPROGRAMPROC, UseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                          \
    X(PFNGLUNIFORM1IPROC, Uniform1i) X(PFNGLUNIFORM1IVPROC, Uniform1iv) X(PFNGLUNIFORM4FVPROC, Uniform4fv)         \
    X(PFNGLUNIFORM4IVPROC, Uniform4iv) X(PFNGLUNIFORM1FPROC, Uniform1f) X(PFNGLUNIFORM4FPROC, Uniform4f)           \
    X(PFNGLGENQUERIESPROC, GenQueries) X(PFNGLDELETEQUERIESPROC, DeleteQueries) X(PFNGLBEGINQUERYPROC, BeginQuery) \
    X(PFNGLENDQUERYPROC, EndQuery) X(PFNGLGETQUERYOBJECTUIVPROC, GetQueryObjectuiv)                                \
    X(PFNGLFENCESYNCPROC, FenceSync) X(PFNGLDELETESYNCPROC, DeleteSync) X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)  \
    X(PFNGLGETSYNCIVPROC, GetSynciv)

// Resolves one entry point by name; null when the driver lacks it.
using GlGetProcProc = void* (*)(const char* name);

struct GlFuncs {
#define GL_FUNCS_FIELD(type, name) type name = nullptr;
    GL_FUNCS(GL_FUNCS_FIELD)
#undef GL_FUNCS_FIELD
    // ARB_clip_control (core in 4.5); null without it.
    PFNGLCLIPCONTROLPROC ClipControl = nullptr;
    // KHR_robustness / ARB_robustness; null without it.
    PFNGLGETGRAPHICSRESETSTATUSPROC GetGraphicsResetStatus = nullptr;
    // ARB_copy_image (core in 4.3): texel copies between textures of one
    // format, without the conversions a framebuffer blit may make; null
    // without it.
    PFNGLCOPYIMAGESUBDATAPROC CopyImageSubData = nullptr;
    // ARB_get_program_binary (core in 4.1): linked programs saved and
    // loaded in the driver's own form; null without it.
    PFNGLGETPROGRAMBINARYPROC GetProgramBinary = nullptr;
    PFNGLPROGRAMBINARYPROC ProgramBinary = nullptr;
    PFNGLPROGRAMPARAMETERIPROC ProgramParameteri = nullptr;
};

// Fills the table. False when a core entry point is missing; *missing then
// names the first one (without its "gl" prefix).
bool GlFuncsLoad(GlFuncs* funcs, GlGetProcProc getProc, const char** missing);
