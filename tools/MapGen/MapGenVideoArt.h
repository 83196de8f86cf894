#pragma once
// The material a cinematic's video content draws through: its four
// textures are the video's planes of one 8-bit channel each (Y, cR, cB and
// A, each read as alpha), turned into colour by the studio-range BT.601
// matrix. The picture is opaque.

#include <string>

#include "Core/Collections/Array.h"
#include "Engine/Cinema/Content/CinContentKinds.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Vara/Main/MainWorldMaterial.h"
#include "tools/MapGen/MapGenArt.h"

inline bool MapGenVideoMaterialImage(TArray<uint8_t>* image) {
    static const char* const SHADER =
        "ps_2_0\n"
        "def c0, -0.0627451, -0.5019608, 1.1643836, 1\n"
        "def c1, 1.5960268, -0.8129676, 0, 0\n"
        "def c2, 0, -0.3917623, 2.0172321, 0\n"
        "dcl t0.xy\n"
        "dcl_2d s0\n"
        "dcl_2d s1\n"
        "dcl_2d s2\n"
        "texld r0, t0, s0\n"
        "texld r1, t0, s1\n"
        "texld r2, t0, s2\n"
        "add r3, r0.w, c0.x\n"
        "mul r3, r3, c0.z\n"
        "add r4, r1.w, c0.y\n"
        "add r5, r2.w, c0.y\n"
        "mad r6, c1, r4.x, r3.x\n"
        "mad r6, c2, r5.x, r6\n"
        "mov r6.w, c0.w\n"
        "mov oC0, r6\n";
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    if (!D3d9TokAssemble(SHADER, &pixel, &error))
        return false;
    const uint32_t texGen[2] = {0, 25 | VS_TEXGEN_EXTRA};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = texGen;
    desc.texGenCount = 2;
    desc.textureCount = 4;
    desc.twoSided = true;
    desc.clampTextures = true;
    return MainMaterialWriteImage(desc, image);
}

inline bool MapGenWriteVideoArt(const std::string& dir) {
    TArray<uint8_t> material;
    return MapGenVideoMaterialImage(&material) && MapGenWriteContent(dir, CIN_VIDEO_MATERIAL_FILE, material);
}
