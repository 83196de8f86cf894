#pragma once
// The null graphics device for tools, benchmarks and fuzz targets that draw:
// the platform's threads and files, the timers, the graphics modules a frame
// draws with (images, ids, perf counters, shaders, materials, the render
// scene), then the device opened hidden and without a render thread.

#include <cstdint>

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/Timer/Timer.h"

// The modules a render model's draws go through, from the shaders to the
// render scene, for a device about to be made.
inline void TestDrawModulesStartup() {
    Dx9ShaderStartup();
    Dx9BufferStartup();
    Dx9DrawStartup();
    Dx9GeometryStartup();
    GrDevRenderListStartup();
    GrMaterialStartup();
    GrSceneStartup();
}

// The graphics modules and the device; the platform is already up. Null when
// the device cannot be opened.
inline CGrDevice* TestNullDeviceOpen(uint32_t width, uint32_t height) {
    TimerStartup();
    ImgStartup();
    GrIdStartup();
    GrPerfStartup();
    Dx9ShaderStartup();
    GrMaterialStartup();
    GrSceneStartup();
    D3d9SelectBackEnd("null");
    uint32_t error = 0;
    const uint32_t size[2] = {width, height};
    return GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, size);
}

// The platform's threads and files first, then the same.
inline CGrDevice* TestNullDeviceStart(uint32_t width, uint32_t height) {
    ExeThreadStartup();
    ExeWorkerProcStartup();
    ExePlatformStartup();
    ExeFileStartup();
    return TestNullDeviceOpen(width, height);
}
