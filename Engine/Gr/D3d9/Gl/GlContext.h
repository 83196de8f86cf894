#pragma once
// An OpenGL 3.3 core context and its entry points.
//
// Two kinds: an EGL surfaceless context (Mesa's surfaceless platform, no
// window and no display server) for tests and off-screen work, and an SDL2
// GL context on a player's window. Either one loads the entry points into
// a GlFuncs table of its own and checks the extensions the layer uses by
// glGetStringi. When no context can be made, creation answers null with a
// "no GL" reason the caller can log or show.
//
// A context is current on at most one thread at a time: the thread that
// drives it calls MakeCurrent first and ReleaseCurrent before another
// thread may take it.

#include <cstdint>

struct GlFuncs;
struct SDL_Window;

// The optional extensions the layer looks for.
enum class GlExt : uint32_t {
    ClipControl,      // ARB_clip_control: D3D's upper-left, zero-to-one clip space
    S3tc,             // EXT_texture_compression_s3tc: DXT1-5
    SrgbDecode,       // EXT_texture_sRGB_decode: sRGB per sampler
    Anisotropic,      // EXT_texture_filter_anisotropic (or ARB_)
    Robustness,       // KHR_robustness (or ARB_): resets are reported
    CopyImage,        // ARB_copy_image: raw texel copies between textures
    ProgramBinary,    // ARB_get_program_binary: linked programs kept in the driver's form
    Count
};

enum class GlContextKind : uint32_t { Surfaceless, Window };

// Why a context could not be made.
enum class GlContextError : uint32_t {
    None,
    NoDisplay,     // no EGL, no surfaceless platform, or no window
    NoContext,     // the driver offers no 3.3 core context
    NoEntryPoint,  // a core entry point is missing
};

constexpr unsigned GL_CONTEXT_REASON_CHARS = 160;

struct GlContextFailure {
    GlContextError error = GlContextError::None;
    char reason[GL_CONTEXT_REASON_CHARS] = {};  // "no GL: ..." in words
};

class CGlContext {
public:
    virtual ~CGlContext() = default;

    // Makes the context current on the calling thread (and releases it).
    virtual bool MakeCurrent() = 0;
    virtual void ReleaseCurrent() = 0;
    // Whether it is the calling thread's current context.
    virtual bool IsCurrent() const = 0;
    // Shows the window's default framebuffer; nothing for a surfaceless context.
    virtual void SwapBuffers() = 0;
    // 0 presents at once, 1 waits for the vertical blank. False when refused.
    virtual bool SetSwapInterval(int interval) = 0;
    // The window's drawable in pixels; 0 x 0 for a surfaceless context.
    virtual void GetDrawableSize(uint32_t* width, uint32_t* height) = 0;
    // The window's own pixels, 32-bit B, G, R, X in memory, top row first,
    // of the size given: where a software rasteriser's frame is read into
    // and shown with ShowWindowPixels instead of being drawn into the
    // default framebuffer and swapped. Null (the swap then) when the window
    // has no such pixels or another size.
    virtual uint32_t* LockWindowPixels(uint32_t width, uint32_t height, uint32_t* pitchBytes) {
        (void)width, (void)height, (void)pitchBytes;
        return nullptr;
    }
    virtual bool ShowWindowPixels() { return false; }

    GlContextKind Kind() const { return m_kind; }
    const GlFuncs& Funcs() const { return *m_funcs; }
    bool Has(GlExt ext) const { return (m_extensions >> static_cast<uint32_t>(ext)) & 1u; }
    // GL_RENDERER and GL_VERSION as the driver gives them.
    const char* Renderer() const { return m_renderer; }
    const char* Version() const { return m_version; }
    // The driver rasterises on the CPU (Mesa's llvmpipe or softpipe).
    bool IsSoftware() const;

protected:
    CGlContext(GlContextKind kind, GlFuncs* funcs) : m_kind(kind), m_funcs(funcs) {}
    // With the context current: loads nothing, reads the strings and the
    // extension list into the fields above.
    void ReadDriverFacts();

    GlContextKind m_kind;
    GlFuncs* m_funcs;
    uint32_t m_extensions = 0;
    char m_renderer[128] = {};
    char m_version[64] = {};
};

// A surfaceless EGL context (Mesa's EGL_PLATFORM_SURFACELESS_MESA), current
// on no thread. Null with the reason filled when there is none.
CGlContext* GlContextCreateSurfaceless(GlContextFailure* failure);
// A context on an SDL window made with SDL_WINDOW_OPENGL; current on the
// calling thread when it returns. Null with the reason filled when the
// window or the driver offers no 3.3 core context.
CGlContext* GlContextCreateForWindow(SDL_Window* window, GlContextFailure* failure);
// Sets the SDL attributes a window must be created with to get a 3.3 core
// context: call before SDL_CreateWindow(..., SDL_WINDOW_OPENGL).
void GlContextPrepareWindowAttributes();
void GlContextDestroy(CGlContext* context);

// The extension's name as glGetStringi lists it (the first of its names).
const char* GlExtName(GlExt ext);
