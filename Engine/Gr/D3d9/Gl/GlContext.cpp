/*
 * Makes OpenGL 3.3 core contexts, through EGL without a surface or through SDL on a window, and
 * puts both behind CGlContext. Creation runs in a fixed order: make the native context, wrap it in
 * an object that owns it, load the entry points while it is current, refuse versions below 3.3,
 * then read the driver's strings and extensions. That last step also clears optional function
 * pointers whose extension bit is unset. Failures end in a null result and, when the caller passed
 * a failure struct, a reason. A thread-local handle, kept up to date by both classes, tells
 * whether an EGL context is current.
 */
#include "Engine/Gr/D3d9/Gl/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/Gl/GlFuncs.h"

namespace {

// Each extension with the names drivers list it under.
constexpr const char* EXT_NAMES[static_cast<uint32_t>(GlExt::Count)][2] = {
    {"GL_ARB_clip_control", nullptr},
    {"GL_EXT_texture_compression_s3tc", nullptr},
    {"GL_EXT_texture_sRGB_decode", nullptr},
    {"GL_EXT_texture_filter_anisotropic", "GL_ARB_texture_filter_anisotropic"},
    {"GL_KHR_robustness", "GL_ARB_robustness"},
    {"GL_ARB_copy_image", nullptr},
    {"GL_ARB_get_program_binary", nullptr},
};

// Formats in two steps because the arguments belong to the caller's format, while the "no GL: "
// prefix is common to every reason. A null failure means the caller wants no reason, and nothing
// is written.
template <class... A>
void Fail(GlContextFailure* failure, GlContextError error, const char* format, const A&... args) {
    if (!failure)
        return;
    failure->error = error;
    char text[GL_CONTEXT_REASON_CHARS];
    StrPrintf(text, sizeof(text), format, args...);
    StrPrintf(failure->reason, sizeof(failure->reason), "no GL: %s", text);
}

void* EglGetProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
void* SdlGetProc(const char* name) { return SDL_GL_GetProcAddress(name); }

// The EGL context this thread made current through these contexts. EGL's
// own answer costs a system call (its dispatch looks for a fork at every
// entry), and the device asks before each of its calls; a window context
// made current on the thread clears it.
thread_local EGLContext t_eglCurrent = EGL_NO_CONTEXT;

class CEglContext final : public CGlContext {
public:
    CEglContext(EGLDisplay display, EGLContext context)
        : CGlContext(GlContextKind::Surfaceless, &m_table), m_display(display), m_context(context) {}
    ~CEglContext() override {
        // EGL puts off destroying a context that is still current, so it is unbound first. Only
        // this thread's binding can be undone here: a context current on another thread must be
        // released there before it is destroyed.
        if (eglGetCurrentContext() == m_context)
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        // A handle left here could equal that of a context created later, which would then seem
        // current without having been bound.
        if (t_eglCurrent == m_context)
            t_eglCurrent = EGL_NO_CONTEXT;
        eglDestroyContext(m_display, m_context);
        // The display is shared by every context of the process (EGL gives
        // the same handle each time) and is left initialised.
    }
    bool MakeCurrent() override {
        const bool made = eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
        // A failed call leaves the earlier binding in place, so EGL is asked what is really
        // current instead of assuming none.
        t_eglCurrent = made ? m_context : eglGetCurrentContext();
        return made;
    }
    void ReleaseCurrent() override {
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_eglCurrent = EGL_NO_CONTEXT;
    }
    // Compares handles without asking EGL, so code that binds or unbinds an EGL context on this
    // thread by another way must update t_eglCurrent too.
    bool IsCurrent() const override { return t_eglCurrent == m_context; }
    void SwapBuffers() override {}
    bool SetSwapInterval(int) override { return true; }
    void GetDrawableSize(uint32_t* width, uint32_t* height) override { *width = *height = 0; }
    bool Finish(GlContextFailure* failure);

    // The base class holds a pointer to this table. Only its address is taken before the member is
    // constructed, and a copied object would still point at the table of the first one.
    GlFuncs m_table;

private:
    EGLDisplay m_display;
    EGLContext m_context;
};

class CSdlContext final : public CGlContext {
public:
    CSdlContext(SDL_Window* window, SDL_GLContext context)
        : CGlContext(GlContextKind::Window, &m_table), m_window(window), m_context(context) {}
    ~CSdlContext() override {
        if (SDL_GL_GetCurrentContext() == m_context)
            SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    bool MakeCurrent() override {
        // Cleared before the switch and whatever its result: an EGL context then reports that it
        // is not current, and at worst it is bound once more than needed.
        t_eglCurrent = EGL_NO_CONTEXT;
        return SDL_GL_MakeCurrent(m_window, m_context) == 0;
    }
    void ReleaseCurrent() override {
        t_eglCurrent = EGL_NO_CONTEXT;
        SDL_GL_MakeCurrent(m_window, nullptr);
    }
    bool IsCurrent() const override { return SDL_GL_GetCurrentContext() == m_context; }
    void SwapBuffers() override { SDL_GL_SwapWindow(m_window); }
    bool SetSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
    void GetDrawableSize(uint32_t* width, uint32_t* height) override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        *width = w > 0 ? static_cast<uint32_t>(w) : 0;
        *height = h > 0 ? static_cast<uint32_t>(h) : 0;
    }
    // Only the video layer's own window pixels (SDL's framebuffer without
    // acceleration): an accelerated one is a renderer of SDL's on this very
    // window, for which SDL would make the window anew under the context.
    uint32_t* LockWindowPixels(uint32_t width, uint32_t height, uint32_t* pitchBytes) override {
        // The default is true, so an unset hint also gives null and the frame goes the way of the
        // swap. The hint has to be off explicitly for the window's pixels to be used.
        if (SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE))
            return nullptr;
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        // The surface follows the window's size, so a frame of 800 x 600 is refused once the
        // window has become 1024 x 768. The two formats accepted place blue, green and red alike
        // and differ only in the top byte.
        if (!surface || surface->w != static_cast<int>(width) || surface->h != static_cast<int>(height) ||
            (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888))
            return nullptr;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return nullptr;
        // Marks a frame as pending. The surface stays locked, if it needs locking, until
        // ShowWindowPixels, so each successful call must be paired with one to that method.
        m_locked = surface;
        *pitchBytes = static_cast<uint32_t>(surface->pitch);
        return static_cast<uint32_t*>(surface->pixels);
    }
    bool ShowWindowPixels() override {
        if (!m_locked)
            return false;
        // SDL wants the surface unlocked before it is copied to the window. Clearing m_locked
        // afterwards makes a second call without a new lock return false.
        if (SDL_MUSTLOCK(m_locked))
            SDL_UnlockSurface(m_locked);
        m_locked = nullptr;
        return SDL_UpdateWindowSurface(m_window) == 0;
    }
    // ReadDriverFacts is protected in the base, and GlContextCreateForWindow needs to run it from
    // outside the class.
    void Load() { ReadDriverFacts(); }

    GlFuncs m_table;

private:
    // Not owned: the destructor deletes the context but leaves the window, which must still exist
    // then because unbinding goes through it.
    SDL_Window* m_window;
    SDL_GLContext m_context;
    SDL_Surface* m_locked = nullptr;
};

// Loads the table and reads the driver's facts with the context current;
// false (failure filled) when a core entry point or 3.3 is missing.
bool LoadCurrent(CGlContext* context, GlFuncs* table, GlGetProcProc getProc, GlContextFailure* failure) {
    const char* missing = nullptr;
    // On failure missing holds the name without its gl prefix, which the message puts back.
    if (!GlFuncsLoad(table, getProc, &missing)) {
        Fail(failure, GlContextError::NoEntryPoint, "the driver lacks gl%s", missing);
        return false;
    }
    GLint major = 0, minor = 0;
    table->GetIntegerv(GL_MAJOR_VERSION, &major);
    table->GetIntegerv(GL_MINOR_VERSION, &minor);
    // 3.2 is refused by the second test, while 4.0 passes because its minor number counts only
    // when the major is 3. Versions left at 0 by a failed query are refused as well.
    if (major < 3 || (major == 3 && minor < 3)) {
        Fail(failure, GlContextError::NoContext, "the driver offers OpenGL %d.%d, 3.3 is needed", major, minor);
        return false;
    }
    (void)context;
    return true;
}

// Binds the context just long enough to load and read, then releases it on success and failure
// alike, so that any thread may take it next. After false the caller deletes the object.
bool CEglContext::Finish(GlContextFailure* failure) {
    if (!MakeCurrent()) {
        Fail(failure, GlContextError::NoContext, "eglMakeCurrent failed (0x%x)", static_cast<unsigned>(eglGetError()));
        return false;
    }
    const bool loaded = LoadCurrent(this, &m_table, &EglGetProc, failure);
    // Reading the facts calls through the table, so it must wait until the table is loaded.
    if (loaded)
        ReadDriverFacts();
    ReleaseCurrent();
    return loaded;
}

EGLDisplay SurfacelessDisplay(GlContextFailure* failure) {
    // Without a display this asks for the extensions of EGL itself, which must be known before a
    // platform display can be requested. Null means that EGL cannot answer such a query.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !StrStr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        Fail(failure, GlContextError::NoDisplay, "EGL has no surfaceless platform (is Mesa's EGL installed?)");
        return EGL_NO_DISPLAY;
    }
    const auto getDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display =
        getDisplay ? getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    // Initialising a display that is already initialised is allowed and does nothing more, so each
    // new context can pass through here.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        Fail(failure, GlContextError::NoDisplay, "the surfaceless EGL display did not start (0x%x)",
             static_cast<unsigned>(eglGetError()));
        return EGL_NO_DISPLAY;
    }
    return display;
}

}  // namespace

// A substring search, because the renderer string carries more than the rasteriser's name. Before
// ReadDriverFacts has run the string is empty and the answer is false.
bool CGlContext::IsSoftware() const {
    return StrStr(m_renderer, "llvmpipe") || StrStr(m_renderer, "softpipe");
}

// Settles each optional feature from three sources: the extension list, the core version and the
// loaded pointers. Afterwards a non-null ClipControl, GetGraphicsResetStatus or CopyImageSubData
// implies that its bit is set, so the table must be loaded before this runs.
void CGlContext::ReadDriverFacts() {
    const GlFuncs& gl = *m_funcs;
    const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    StrCopy(m_renderer, renderer ? renderer : "", sizeof(m_renderer));
    StrCopy(m_version, version ? version : "", sizeof(m_version));
    GLint count = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &count);
    m_extensions = 0;
    for (GLint i = 0; i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!name)
            continue;
        for (uint32_t e = 0; e < static_cast<uint32_t>(GlExt::Count); ++e) {
            for (const char* known : EXT_NAMES[e]) {
                // Either name sets the same bit: "GL_ARB_texture_filter_anisotropic" is in row 3
                // and gives 1u << 3 = 8, the bit Has(GlExt::Anisotropic) tests. The rows of
                // EXT_NAMES must therefore keep the order of GlExt.
                if (known && StrCmp(name, known) == 0)
                    m_extensions |= 1u << e;
            }
        }
    }
    // A loader may answer any name with a stub: the extension list decides.
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // A feature that became core need not be listed as an extension any more, so the version can
    // set the bit too. A 4.2 driver, for example, gets ProgramBinary this way but needs the list
    // for ClipControl and CopyImage.
    const bool core45 = major > 4 || (major == 4 && minor >= 5);
    if (core45 && m_funcs->ClipControl)
        m_extensions |= 1u << static_cast<uint32_t>(GlExt::ClipControl);
    if (!Has(GlExt::ClipControl))
        m_funcs->ClipControl = nullptr;
    if (!Has(GlExt::Robustness))
        m_funcs->GetGraphicsResetStatus = nullptr;
    const bool core43 = major > 4 || (major == 4 && minor >= 3);
    if (core43 && m_funcs->CopyImageSubData)
        m_extensions |= 1u << static_cast<uint32_t>(GlExt::CopyImage);
    if (!Has(GlExt::CopyImage))
        m_funcs->CopyImageSubData = nullptr;
    const bool core41 = major > 4 || (major == 4 && minor >= 1);
    const bool binaryFuncs = m_funcs->GetProgramBinary && m_funcs->ProgramBinary && m_funcs->ProgramParameteri;
    if (core41 && binaryFuncs)
        m_extensions |= 1u << static_cast<uint32_t>(GlExt::ProgramBinary);
    // The three functions are of use only together. If one is missing, the bit goes even when the
    // extension is listed, and the other two pointers are cleared.
    if (!binaryFuncs || !Has(GlExt::ProgramBinary)) {
        m_extensions &= ~(1u << static_cast<uint32_t>(GlExt::ProgramBinary));
        m_funcs->GetProgramBinary = nullptr;
        m_funcs->ProgramBinary = nullptr;
        m_funcs->ProgramParameteri = nullptr;
    }
}

const char* GlExtName(GlExt ext) {
    return ext < GlExt::Count ? EXT_NAMES[static_cast<uint32_t>(ext)][0] : "";
}

CGlContext* GlContextCreateSurfaceless(GlContextFailure* failure) {
    EGLDisplay display = SurfacelessDisplay(failure);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    // The bound API is a per-thread state that starts as OpenGL ES, and eglCreateContext makes a
    // context of whichever API is bound, so this must come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail(failure, GlContextError::NoContext, "EGL offers no desktop OpenGL");
        return nullptr;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // Both are needed: the context is created without a config and later made current without a
    // surface.
    if (!extensions || !StrStr(extensions, "EGL_KHR_surfaceless_context") ||
        !StrStr(extensions, "EGL_KHR_no_config_context")) {
        Fail(failure, GlContextError::NoContext, "EGL cannot make a context without a surface");
        return nullptr;
    }
    // Ask for reset notification first (only a reset makes the device lost),
    // then without it.
    const EGLint robust[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                             EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET, EGL_NONE};
    const EGLint plain[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, robust);
    if (context == EGL_NO_CONTEXT)
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, plain);
    if (context == EGL_NO_CONTEXT) {
        Fail(failure, GlContextError::NoContext, "EGL made no OpenGL 3.3 core context (0x%x)",
             static_cast<unsigned>(eglGetError()));
        return nullptr;
    }
    // From here the object owns the EGL context, so deleting it after a failed Finish destroys the
    // context as well.
    CEglContext* made = MemNew<CEglContext>(MemCategoryGetDDI(), display, context);
    if (!made->Finish(failure)) {
        MemDelete(made);
        return nullptr;
    }
    return made;
}

// SDL keeps these attributes globally, so they hold for windows and contexts made later until
// something changes them.
void GlContextPrepareWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Every target is a framebuffer object of the layer's own; the window's
    // framebuffer only receives the finished frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

CGlContext* GlContextCreateForWindow(SDL_Window* window, GlContextFailure* failure) {
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        Fail(failure, GlContextError::NoDisplay, "the window was not made for OpenGL");
        return nullptr;
    }
    // Set again because SDL reads the attributes when the context is created, and they may have
    // changed since the window was made.
    GlContextPrepareWindowAttributes();
    // Reset notification first (only a reset makes the device lost), then
    // without it for drivers that cannot give it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    // A new context is current on the thread that made it.
    t_eglCurrent = EGL_NO_CONTEXT;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Done even when the first attempt succeeded, so that the request does not carry over to
    // contexts created later; the second attempt then runs without it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
    if (!context)
        context = SDL_GL_CreateContext(window);
    if (!context) {
        Fail(failure, GlContextError::NoContext, "SDL made no OpenGL 3.3 core context (%s)", SDL_GetError());
        return nullptr;
    }
    CSdlContext* made = MemNew<CSdlContext>(MemCategoryGetDDI(), window, context);
    if (!LoadCurrent(made, &made->m_table, &SdlGetProc, failure)) {
        MemDelete(made);
        return nullptr;
    }
    // Relies on the new context still being current. Unlike the surfaceless case it is not
    // released, so another thread can take it only after ReleaseCurrent.
    made->Load();
    return made;
}

// Null is accepted. Call it on the thread where the context is current, or after ReleaseCurrent,
// since the destructors unbind only on the calling thread.
void GlContextDestroy(CGlContext* context) {
    if (context)
        MemDelete(context);
}
