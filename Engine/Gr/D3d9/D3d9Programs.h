#pragma once
// Not in the platform's interface: the programs a back end links from pairs
// of shaders itself (OpenGL), kept between runs in its driver's own binary
// form so that a later start links none of them again. Each program is
// named by a 128-bit key of the texts it was built from; a set holds the
// driver (renderer and version) that made it, and a binary is used only by
// that driver, in a format the driver offers. A binary the driver refuses
// is built again from the texts and replaced, never a failure.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

class IDirect3DDevice9;

constexpr uint32_t D3D9_PROGRAM_KEY_BYTES = 16;

struct D3d9ProgramBinary {
    uint8_t key[D3D9_PROGRAM_KEY_BYTES];
    uint32_t format;  // the driver's binary format
    TArray<uint8_t> bytes;
};

struct D3d9ProgramBinaries {
    TString<char> renderer;
    TString<char> version;
    TArray<D3d9ProgramBinary> programs;
};

// The binaries the device holds: those it took and still uses the key of,
// and those of the programs it linked since. False (nothing filled) for a
// device whose back end keeps none (the null device, a driver without
// program binaries).
bool D3d9DeviceGetProgramBinaries(IDirect3DDevice9* device, D3d9ProgramBinaries* out);
// Hands the device binaries an earlier run kept; a program later built from
// the texts of a key is made from its binary. Binaries of another driver
// or in a format the driver does not offer are left out. Returns the
// number taken.
uint32_t D3d9DeviceTakeProgramBinaries(IDirect3DDevice9* device, const D3d9ProgramBinaries& binaries);
