#pragma once
// A small device on the null back end for programs that need nothing of the
// device front end (benchmarks, fuzz targets): the default null settings, a
// windowed 16 x 16 X8R8G8B8 back buffer, hardware vertex processing. Made on
// the first call and kept for the life of the process; null when the device
// could not be made.

#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/D3d9/Null/NullD3d9.h"

inline IDirect3DDevice9* GrNullSmallDevice() {
    static IDirect3DDevice9* device = [] {
        D3d9NullSettings settings;
        D3d9NullGetDefaultSettings(&settings);
        D3d9NullSetSettings(settings);
        IDirect3D9* d3d = D3d9NullCreate(D3D_SDK_VERSION);
        if (!d3d)
            return static_cast<IDirect3DDevice9*>(nullptr);
        D3DPRESENT_PARAMETERS params{};
        params.backBufferWidth = 16;
        params.backBufferHeight = 16;
        params.backBufferFormat = D3DFMT_X8R8G8B8;
        params.backBufferCount = 1;
        params.swapEffect = D3DSWAPEFFECT_DISCARD;
        params.windowed = 1;
        IDirect3DDevice9* created = nullptr;
        if (D3d9Failed(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                         &created)))
            return static_cast<IDirect3DDevice9*>(nullptr);
        return created;
    }();
    return device;
}
