#include "Engine/Gr/D3d9/Gl/GlD3d9.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlRaster.h"

IDirect3D9* D3d9GlCreate(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // The same capability profile as the null device, so that the engine
    // makes the same choices on both; the identity says what draws.
    D3d9NullSettings settings;
    D3d9NullGetDefaultSettings(&settings);
    StrCopy(settings.description, "OpenGL 3.3", sizeof(settings.description));
    return MemNew<CNullD3d9>(MemCategoryGetDDI(), settings, &GlRasterCreate);
}

void D3d9GlStartup() { D3d9RegisterBackEnd(D3D9_BACKEND_GL, &D3d9GlCreate); }
