#pragma once
// Where the program gets its Direct3D 9 object: in place of loading the
// system's library and calling Direct3DCreate9, D3d9Create asks the back end
// that the command line chose with "-gfx null|gl" (gl when not given). A back
// end that is not there answers null and logs why: the caller reports that
// Direct3D 9 is absent, exactly as when the library is missing. The program
// never falls back to another back end by itself.

#include <cstdint>

class IDirect3D9;

enum D3d9BackEnd : uint32_t {
    D3D9_BACKEND_GL = 0,    // OpenGL 3.3 with the shader translator
    D3D9_BACKEND_NULL = 1,  // host memory, validation, call log; draws nothing
    D3D9_BACKENDS
};

// The creator a back end registers; null when it cannot start.
using D3d9CreateProc = IDirect3D9* (*)(uint32_t sdkVersion);

// Chooses the back end by its name ("null" or "gl", ASCII case ignored).
// An unknown name logs the names there are, chooses nothing usable (every
// later D3d9Create answers null) and returns false.
bool D3d9SelectBackEnd(const char* name);
// Finds "-gfx NAME", "-gfx=NAME" or "-gfx:NAME" among the program's arguments
// (argv[0] is the program) and selects NAME; without the option the choice
// stays as it is. False when the option names no back end or has no value.
bool D3d9SelectBackEndFromArgs(int argc, const char* const* argv);
// The chosen back end (D3D9_BACKENDS after an unknown name).
D3d9BackEnd D3d9GetBackEnd();
const char* D3d9GetBackEndName(D3d9BackEnd backEnd);

// A back end makes itself available (the null device registers itself; the
// OpenGL layer registers at its start-up). Null unregisters.
void D3d9RegisterBackEnd(D3d9BackEnd backEnd, D3d9CreateProc create);

// The Direct3D 9 object of the chosen back end with one reference for the
// caller, or null (logged) when that back end is not available or refuses
// the SDK version.
IDirect3D9* D3d9Create(uint32_t sdkVersion);
