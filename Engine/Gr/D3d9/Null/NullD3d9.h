#pragma once
// The null back end: a Direct3D 9 object whose devices keep every resource
// in host memory and draw nothing. See NullSettings.h for what it reports
// and NullControl.h for its call log and fault plan.

#include <cstdint>

class IDirect3D9;

// The creator the factory calls: a new object with the current null
// settings (D3d9NullSetSettings), one reference for the caller.
IDirect3D9* D3d9NullCreate(uint32_t sdkVersion);
