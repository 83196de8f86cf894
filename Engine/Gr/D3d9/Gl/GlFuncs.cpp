/*
 * Fills a context's table of GL entry points through the loader it is given, failing on the first
 * missing core function but tolerating missing optional ones.
 */
#include "Engine/Gr/D3d9/Gl/GlFuncs.h"

namespace {

template <class T>
bool Resolve(T* slot, GlGetProcProc getProc, const char* name) {
    // Table names lack the prefix, so it is put back here; the loop keeps one byte for the
    // terminator.
    char full[64] = "gl";
    unsigned i = 2;
    for (const char* c = name; *c && i + 1 < sizeof(full); ++c)
        full[i++] = *c;
    full[i] = 0;
    *slot = reinterpret_cast<T>(getProc(full));
    return *slot != nullptr;
}

}  // namespace

bool GlFuncsLoad(GlFuncs* funcs, GlGetProcProc getProc, const char** missing) {
    *funcs = GlFuncs{};
    if (missing)
        *missing = nullptr;
#define GL_FUNCS_LOAD(type, name)                                 \
    if (!Resolve<type>(&funcs->name, getProc, #name)) {           \
        if (missing)                                              \
            *missing = #name;                                     \
        return false;                                             \
    }
    // Expands to one check per core entry point in list order; after a failure the later slots
    // stay null.
    GL_FUNCS(GL_FUNCS_LOAD)
#undef GL_FUNCS_LOAD
    Resolve(&funcs->ClipControl, getProc, "ClipControl");
    // Results of the optional lookups are ignored: callers must test these pointers before use.
    Resolve(&funcs->GetGraphicsResetStatus, getProc, "GetGraphicsResetStatus");
    Resolve(&funcs->CopyImageSubData, getProc, "CopyImageSubData");
    Resolve(&funcs->GetProgramBinary, getProc, "GetProgramBinary");
    Resolve(&funcs->ProgramBinary, getProc, "ProgramBinary");
    Resolve(&funcs->ProgramParameteri, getProc, "ProgramParameteri");
    return true;
}
