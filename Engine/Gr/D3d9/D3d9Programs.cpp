// The program binaries of a device, through its rasteriser.

#include "Engine/Gr/D3d9/D3d9Programs.h"

#include "Engine/Gr/D3d9/Null/NullDevice.h"
#include "Engine/Gr/D3d9/Null/NullRaster.h"

namespace {

// The cast is checked at run time, so a device of another class gives null just as a null pointer
// does, and both callers take the same early exit.
CNullDevice* DeviceOf(IDirect3DDevice9* device) { return device ? dynamic_cast<CNullDevice*>(device) : nullptr; }

}  // namespace

bool D3d9DeviceGetProgramBinaries(IDirect3DDevice9* device, D3d9ProgramBinaries* out) {
    CNullDevice* null = DeviceOf(device);
    if (!null || !null->Raster())
        return false;
    CCriticalSectionScopeIf lock(null->Lock());
    return null->Raster()->GetProgramBinaries(out);
}

uint32_t D3d9DeviceTakeProgramBinaries(IDirect3DDevice9* device, const D3d9ProgramBinaries& binaries) {
    CNullDevice* null = DeviceOf(device);
    // Without a raster nothing can be taken: the count is 0 and the binaries are not looked at.
    if (!null || !null->Raster())
        return 0;
    CCriticalSectionScopeIf lock(null->Lock());
    return null->Raster()->TakeProgramBinaries(binaries);
}
