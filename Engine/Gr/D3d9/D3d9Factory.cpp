/*
 * Keeps one process-wide choice of graphics back end beside a table of creator functions, and
 * turns the two into a Direct3D 9 object on request. Selection stores an index, registration fills
 * the slot of an index, and D3d9Create looks up the one through the other. The gl slot starts
 * empty, so with the default choice D3d9Create answers null until a creator is registered. Choice
 * and slots are separate atomics, with no lock over both.
 */
#include "Engine/Gr/D3d9/D3d9Factory.h"

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/D3d9Types.h"
#include "Engine/Gr/D3d9/Null/NullD3d9.h"

namespace {

constexpr const char* BACKEND_NAMES[D3D9_BACKENDS] = {"gl", "null"};

std::atomic<uint32_t> s_backEnd{D3D9_BACKEND_GL};
// The null device is part of this library, so it is always there; other
// back ends register themselves.
std::atomic<D3d9CreateProc> s_creators[D3D9_BACKENDS] = {nullptr, &D3d9NullCreate};

// Folds only A to Z, so 'G' (71) becomes 'g' (103) whatever the locale.
bool SameAscii(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (ca != cb)
            return false;
    }
    // The loop stops where either string ends; both must end here, so "gl" does not match "glx".
    return *a == *b;
}

}  // namespace

bool D3d9SelectBackEnd(const char* name) {
    for (uint32_t i = 0; i < D3D9_BACKENDS; ++i) {
        if (name && SameAscii(name, BACKEND_NAMES[i])) {
            s_backEnd.store(i, std::memory_order_release);
            return true;
        }
    }
    LogPrintfA(LOG_ERROR, "-gfx: unknown graphics back end '%s' (there are: gl, null)", name ? name : "");
    // D3D9_BACKENDS marks that nothing usable is chosen. It replaces the default or an earlier
    // valid choice.
    s_backEnd.store(D3D9_BACKENDS, std::memory_order_release);
    return false;
}

bool D3d9SelectBackEndFromArgs(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || (arg[0] != '-' && arg[0] != '/') || StrCmpI(arg + 1, "gfx", 3) != 0)
            continue;
        // Three letters matched after the dash or slash, so arg + 4 is at worst the terminator.
        const char* rest = arg + 4;
        if (*rest == '=' || *rest == ':')
            return D3d9SelectBackEnd(rest + 1);
        if (*rest)
            continue;  // another option that begins with "gfx"
        if (i + 1 >= argc) {
            LogPrintfA(LOG_ERROR, "-gfx: no back end named (there are: gl, null)");
            s_backEnd.store(D3D9_BACKENDS, std::memory_order_release);
            return false;
        }
        return D3d9SelectBackEnd(argv[i + 1]);
    }
    return true;
}

D3d9BackEnd D3d9GetBackEnd() { return static_cast<D3d9BackEnd>(s_backEnd.load(std::memory_order_acquire)); }

const char* D3d9GetBackEndName(D3d9BackEnd backEnd) {
    return backEnd < D3D9_BACKENDS ? BACKEND_NAMES[backEnd] : "none";
}

void D3d9RegisterBackEnd(D3d9BackEnd backEnd, D3d9CreateProc create) {
    if (backEnd < D3D9_BACKENDS)
        s_creators[backEnd].store(create, std::memory_order_release);
}

IDirect3D9* D3d9Create(uint32_t sdkVersion) {
    const D3d9BackEnd backEnd = D3d9GetBackEnd();
    if (backEnd >= D3D9_BACKENDS) {
        LogPrintfA(LOG_ERROR, "Direct3D 9: no usable graphics back end was chosen");
        return nullptr;
    }
    // Read once into a local, so the pointer tested is the pointer called even if another thread
    // unregisters meanwhile.
    const D3d9CreateProc create = s_creators[backEnd].load(std::memory_order_acquire);
    if (!create) {
        LogPrintfA(LOG_ERROR, "Direct3D 9: the %s back end is not available in this build", BACKEND_NAMES[backEnd]);
        return nullptr;
    }
    if (sdkVersion != D3D_SDK_VERSION) {
        LogPrintfA(LOG_ERROR, "Direct3D 9: SDK version %u asked, %u served", sdkVersion, D3D_SDK_VERSION);
        return nullptr;
    }
    IDirect3D9* d3d = create(sdkVersion);
    if (!d3d)
        LogPrintfA(LOG_ERROR, "Direct3D 9: the %s back end did not start", BACKEND_NAMES[backEnd]);
    return d3d;
}
