#pragma once
// The OpenGL rasteriser of a device (see NullRaster.h): GPU copies of the
// device's resources, its clears, copies, draws and presents, all run on
// the device's GL thread (or, for a device one thread calls, on that
// thread, with no GL thread at all). Every target is a framebuffer object whose rows
// are in Direct3D order (row 0 at the top, first in memory); the clip
// control (upper-left origin, depth zero to one) makes GL draw them that
// way, and only Present turns the picture over onto the window (on a
// software rasteriser it reads the rows into the window's own pixels, top
// row first as they are, rather than blit them into the default
// framebuffer, which such a driver does the slow way).

#include <atomic>
#include <cstdint>
#include <utility>

#include "Engine/Gr/D3d9/D3d9Programs.h"
#include "Engine/Gr/D3d9/Gl/GlContext.h"
#include "Engine/Gr/D3d9/Gl/GlFormat.h"
#include "Engine/Gr/D3d9/Gl/GlFuncs.h"
#include "Engine/Gr/D3d9/Gl/GlThread.h"
#include "Engine/Gr/D3d9/Gl/GlTranslate.h"
#include "Engine/Gr/D3d9/Null/NullInt.h"

struct NullImage;

// The GPU side of one object (CNullObject::m_rasterData).
struct GlObjectData {
    enum Kind : uint8_t { TEXTURE, BUFFER, QUERY, SHADER } kind;
    GLuint name = 0;
    GLenum target = 0;              // textures: GL_TEXTURE_2D, _CUBE_MAP or _3D
    const GlFormat* format = nullptr;
    uint32_t size = 0;              // buffers: bytes allocated
    uint32_t samples = 0;           // multisampled targets: samples a pixel
    bool decoded = false;           // compressed, held decoded as B, G, R, A bytes (volumes; software rasterisers)
    // Depth-stencil surfaces: what their stencil holds over the whole surface.
    enum Stencil : uint8_t { STENCIL_UNDEFINED, STENCIL_ONE_VALUE, STENCIL_DRAWN } stencil = STENCIL_UNDEFINED;
    uint8_t stencilValue = 0;       // STENCIL_ONE_VALUE: the value
    GLsync sync = nullptr;          // event queries
    bool begun = false;             // occlusion queries
    bool issued = false;
    GlShader* shader = nullptr;     // shaders: the stream read for translation
};

// A linked program of translated shaders, cached by its key.
struct GlProgram {
    GlProgramKey key;
    uint32_t hash = 0;
    GLuint program = 0;  // 0: it did not build (the draw is skipped)
    GLint vsFloat = -1, vsInt = -1, vsBool = -1, psFloat = -1, psInt = -1, psBool = -1;
    GLint posFixup = -1, clipPlanes = -1, alphaRef = -1;
    // The float constants the program holds (uniforms are per program):
    // a draw sends the range of registers that changed since.
    TArray<float> vsSent, psSent;
    // Whether the arrays' element locations follow one another, so that a
    // range can start past register 0 (drivers do so; GL does not promise it).
    bool vsConsecutive = false, psConsecutive = false;
    // The elements of each float array the linked program holds: a driver
    // drops those past the last register the code really reads, and the
    // location after the last one held is another uniform's.
    uint32_t vsLength = 0, psLength = 0;
};

// A linked program's binary in the driver's form, under the key of the two
// texts it was built from.
struct GlStoredBinary {
    uint8_t key[D3D9_PROGRAM_KEY_BYTES] = {};
    GLenum format = 0;
    TArray<uint8_t> bytes;
    bool used = false;  // this run made a program from it, or it from a program
};

// The program that draws pre-transformed (XYZRHW) vertices without shaders.
struct GlOverlayProgram {
    GLuint program = 0;
    GLint viewport = -1, depthRange = -1, shift = -1, colorOp = -1, alphaOp = -1, factor = -1, alphaTest = -1, texture = -1;
};

class CGlRaster final : public INullRaster {
public:
    // Starts the GL thread and its context: a window context on focusWindow
    // (an SDL window made for OpenGL), else a surfaceless one. Null when no
    // context can be made.
    static CGlRaster* Create(CNullDevice* device, void* focusWindow, const D3DPRESENT_PARAMETERS& params);
    explicit CGlRaster(CNullDevice* device) : m_device(device) {}
    ~CGlRaster() override;

    D3d9Result SwapChainBuilt(const D3DPRESENT_PARAMETERS& params) override;
    void ObjectGone(CNullObject* object) override;
    void Pull(CNullSurface* surface) override;
    void UploadBox(CNullTextureBase* texture, uint32_t face, uint32_t level, const D3DBOX& box) override;
    void GenerateMips(CNullTextureBase* texture) override;
    void Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
               uint32_t stencil) override;
    void StretchRect(CNullSurface* from, const D3d9Rect& sourceRect, CNullSurface* to, const D3d9Rect& destRect,
                     D3DTEXTUREFILTERTYPE filter) override;
    D3d9Result Draw(const NullDrawDesc& draw) override;
    D3d9Result Present() override;
    void ApplyPresentation(const D3DPRESENT_PARAMETERS& params) override;
    void QueryIssue(CNullQuery* query, uint32_t issueFlags) override;
    D3d9Result QueryResult(CNullQuery* query, uint64_t* value, bool flush) override;
    bool AcceptShader(CNullObject* shader) override;
    bool IsReset() override;
    bool GetProgramBinaries(D3d9ProgramBinaries* out) override;
    uint32_t TakeProgramBinaries(const D3d9ProgramBinaries& binaries) override;

    // Facts of the context, for tests and the adapter's description.
    const CGlContext* Context() const { return m_context; }

private:
    // Runs f with the context: on the GL thread, or on the caller (a device
    // one thread calls) with the context current there.
    template <class F>
    void OnGl(F&& f) {
        EnterOnCaller();
        m_thread.Run(std::forward<F>(f));
    }
    template <class F>
    void PostGl(F&& f) {
        EnterOnCaller();
        m_thread.Post(std::forward<F>(f));
    }
    void EnterOnCaller();
    bool StartOnThread(void* focusWindow, GlContextFailure* failure);
    void StopOnThread();

    // Everything below runs on the GL thread.
    GlObjectData* Data(CNullObject* object, GlObjectData::Kind kind);
    GlObjectData* TextureOf(CNullTextureBase* texture);
    GlObjectData* SurfaceTexture(CNullSurface* surface);
    void UploadImage(GlObjectData* data, GLenum faceTarget, uint32_t level, const NullImage& image,
                     const D3DBOX& box);
    void SyncTextureToGpu(CNullTextureBase* texture);
    void SyncSurfaceToGpu(CNullSurface* surface);
    void ReadSurface(CNullSurface* surface);
    // Present's two ways onto the window (on the GL thread).
    bool PresentIntoWindowPixels(CNullSurface* back, uint32_t width, uint32_t height);
    void PresentByBlit(CNullSurface* back, uint32_t width, uint32_t height);
    void PresentOnThread(CNullSurface* back);
    bool AttachSurface(GLenum fboTarget, GLenum attachment, CNullSurface* surface);
    // A clear of whole targets not made yet (mask 0: none). A clear that
    // covers its targets whole waits for the next call that uses the GPU
    // and is made first there, so that one call after another the GPU work
    // is the same; a copy that then replaces a target whole drops that
    // target's part (character select clears the frame and at once copies
    // its stage over the colour and the depth).
    struct PendingClear {
        GLbitfield mask = 0;
        GLuint colorName = 0, depthName = 0;
        GLenum colorTarget = 0, depthTarget = 0;
        GLint colorLevel = 0, depthLevel = 0;
        bool depthStencil = false;  // the depth surface holds a stencil
        uint32_t width = 0, height = 0;
        uint32_t color = 0;
        float z = 0;
        uint8_t stencil = 0;
    };
    void MakePendingClear();
    // Which parts of the pending clear (its mask bits) are on the surface.
    GLbitfield PendingClearOn(const GlObjectData* data, const CNullSurface* surface) const;
    // A same-size copy between surfaces of one format as a texel copy;
    // false when it is not one (the blit then).
    bool CopyTexels(CNullSurface* from, const GlObjectData* source, const D3d9Rect& a, CNullSurface* to,
                    const GlObjectData* dest, const D3d9Rect& b);
    GLuint ResolveReadSource(GLenum attachment, const GlFormat& format, uint32_t width, uint32_t height,
                             GLbitfield mask);
    // Binds the device's targets to the draw framebuffer; false when
    // target 0 is not there. Targets the framebuffer holds already are not
    // attached again: on Mesa's software rasteriser attaching the same
    // targets at every draw doubled the time of a frame of small draws.
    bool BindTargets();
    // What the draw framebuffer has attached, as BindTargets left it.
    struct DrawAttachment {
        GLuint name = 0;
        GLenum target = 0;
        GLint level = 0;
        bool operator==(const DrawAttachment&) const = default;
    };
    struct DrawTargets {
        DrawAttachment color[D3D9_MAX_RENDER_TARGETS];
        DrawAttachment depth;
        bool complete = false;
        bool operator==(const DrawTargets& o) const {
            for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i) {
                if (!(color[i] == o.color[i]))
                    return false;
            }
            return depth == o.depth;
        }
    };
    DrawAttachment AttachmentOf(CNullSurface* surface);
    // The draw framebuffer's attachments were changed elsewhere, or a
    // texture they may name was deleted: the next BindTargets attaches all.
    void ForgetDrawTargets() { m_drawTargetsKnown = false; }
    void MarkTargetsDrawn();
    GlObjectData* BufferOf(CNullBufferBase* buffer);
    void ApplyStates();
    // Binds the textures and sampler states of the pixel samplers in
    // pixelMask and the vertex samplers in vertexMask; shadowMask: pixel
    // samplers read with a comparison.
    void ApplySamplers(uint32_t pixelMask, uint32_t vertexMask, uint32_t shadowMask);
    // False when the fixed-function overlay has no position to draw.
    bool SetupVertexInput(const NullDrawDesc& draw, const uint8_t* locations, bool fixedFunction);
    bool BuildOverlayProgram();
    void SetOverlayUniforms();
    GlProgram* ProgramFor(const GlProgramKey& key);
    // Links the program of the two texts: from the stored binary of their
    // key when the driver takes it, else compiled and linked, its binary
    // then stored. 0 when it did not build (logged, what names it).
    GLuint LinkProgram(const char* vsText, const char* psText, const char* what);
    GLuint LinkFromBinary(const uint8_t* key);
    void KeepBinary(const uint8_t* key, GLuint program);
    void SetProgramUniforms(GlProgram& program);
    void ForgetPrograms(const GlShader* shader);
    D3d9Result DrawOnThread(const NullDrawDesc& draw);

    CNullDevice* m_device;
    CGlThread m_thread;
    CGlContext* m_context = nullptr;
    const GlFuncs* m_gl = nullptr;
    GLuint m_vao = 0;
    GLuint m_drawFbo = 0;
    GLuint m_readFbo = 0;
    GLuint m_samplers[D3D9_MAX_SAMPLERS + D3D9_MAX_VERTEX_SAMPLERS] = {};
    GLuint m_streamBuffer = 0;  // vertices of draws from user memory
    GLuint m_indexStream = 0;   // their indices
    GlOverlayProgram m_overlay;
    TArray<GlProgram> m_programs;
    // The binary formats the driver offers (none: no binaries are kept) and
    // the binaries taken or made.
    TArray<GLint> m_binaryFormats;
    TArray<GlStoredBinary> m_binaries;
    PendingClear m_pendingClear;
    DrawTargets m_drawTargets;
    bool m_drawTargetsKnown = false;
    std::atomic<bool> m_reset{false};  // written on the GL thread, read by the device's callers
    bool m_clipControl = false;  // GL draws in Direct3D's clip space (else the epilogues flip)
    bool m_loggedNoProgram = false;
    bool m_loggedNoTransform = false;
    bool m_loggedNotCurrent = false;
    bool m_loggedRefusedBinary = false;
    bool m_loggedNoOverlay = false;
};

// The maker the GL back end's Direct3D object gives the null front end.
INullRaster* GlRasterCreate(CNullDevice* device, void* focusWindow, const D3DPRESENT_PARAMETERS& params);
