#pragma once
// What the interface's GL golden tests share: the modules of the OpenGL
// back end started before the device is made, and the back buffer read
// back through the game's own GrDeviceReadPixels as an RGB image with rows
// from the top.

#include <cstdint>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Dx9/Dx9Geometry.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/Gl/GlTestContext.h"
#include "tests/Support/TestImage.h"

// After GrDeviceTest::SetUp and a GL context: the GL back end selected,
// with the shader, buffer, draw, geometry, render-list, material and scene
// modules started.
inline void FrameGlStartModules() {
    Dx9ShaderStartup();
    Dx9BufferStartup();
    Dx9DrawStartup();
    Dx9GeometryStartup();
    GlTestBackEndStartup();
    D3d9SelectBackEnd("gl");
    GrDevRenderListStartup();
    GrMaterialStartup();
    GrSceneStartup();
}

inline TestImage FrameGlReadBack(uint32_t width, uint32_t height) {
    std::vector<uint32_t> argb(width * height);
    const uint32_t size[2] = {width, height};
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb.data());
    TestImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    for (const uint32_t pixel : argb) {
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<uint8_t>(pixel));
    }
    return image;
}
