#pragma once
// The materials videos draw through: their textures are a video's planes of
// one 8-bit channel each (Y, cR, cB and A, each read as alpha), turned into
// colour by the studio-range BT.601 matrix. The cinematic's video content
// is opaque; the interface's video control has one file per blend mode
// (opaque, blended by the alpha plane or whole, added), each named by two
// characters packed into one number.

#include <string>

#include "Core/Collections/Array.h"
#include "Engine/Cinema/Content/CinContentKinds.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Services/File3/FileId.h"
#include "Vara/Main/MainWorldMaterial.h"
#include "tools/MapGen/MapGenArt.h"

// The interface's video materials by blend mode (their packed names).
constexpr uint32_t MAPGEN_VIDEO_UI_OPAQUE = 0x01088511, MAPGEN_VIDEO_UI_ALPHA_PLANE = 0x01088512,
                   MAPGEN_VIDEO_UI_ALPHA = 0x01088513, MAPGEN_VIDEO_UI_ADD = 0x01090A18;

// alphaPlane: the alpha comes from the fourth texture, else 1; textures:
// how many the material takes (the cinema hands a video content's four
// planes over even where the picture is opaque).
inline bool MapGenVideoMaterialImage(TArray<uint8_t>* image, MainMaterialBlend blend, bool alphaPlane,
                                     unsigned textures) {
    std::string shader =
        "ps_2_0\n"
        "def c0, -0.0627451, -0.5019608, 1.1643836, 1\n"
        "def c1, 1.5960268, -0.8129676, 0, 0\n"
        "def c2, 0, -0.3917623, 2.0172321, 0\n"
        "dcl t0.xy\n"
        "dcl_2d s0\n"
        "dcl_2d s1\n"
        "dcl_2d s2\n";
    if (alphaPlane)
        shader += "dcl_2d s3\n";
    shader +=
        "texld r0, t0, s0\n"
        "texld r1, t0, s1\n"
        "texld r2, t0, s2\n";
    if (alphaPlane)
        shader += "texld r7, t0, s3\n";
    shader +=
        "add r3, r0.w, c0.x\n"
        "mul r3, r3, c0.z\n"
        "add r4, r1.w, c0.y\n"
        "add r5, r2.w, c0.y\n"
        "mad r6, c1, r4.x, r3.x\n"
        "mad r6, c2, r5.x, r6\n";
    shader += alphaPlane ? "mov r6.w, r7.w\n" : "mov r6.w, c0.w\n";
    shader += "mov oC0, r6\n";
    TArray<uint32_t> pixel;
    D3d9TokError error{};
    if (!D3d9TokAssemble(shader.c_str(), &pixel, &error))
        return false;
    // The planes' coordinates only: the shader reads no colour, and the
    // quads a video is drawn on carry none (a colour output would have the
    // generator read a vertex colour that is not there at every start).
    const uint32_t texGen[1] = {0};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = texGen;
    desc.texGenCount = 1;
    desc.textureCount = textures;
    desc.blend = blend;
    desc.twoSided = true;
    desc.clampTextures = true;
    return MainMaterialWriteImage(desc, image);
}

inline bool MapGenWriteVideoArt(const std::string& dir) {
    // The packed names' file ids, as the archive encodes two characters.
    const auto packed = [](uint32_t name) {
        const char16_t chars[3] = {static_cast<char16_t>(name & 0xFFFF), static_cast<char16_t>(name >> 16), 0};
        return FileConvertPathToId(chars, nullptr);
    };
    const struct {
        uint32_t file;
        MainMaterialBlend blend;
        bool alphaPlane;
        unsigned textures;
    } files[] = {{CIN_VIDEO_MATERIAL_FILE, MAIN_BLEND_NONE, false, 4},
                 {packed(MAPGEN_VIDEO_UI_OPAQUE), MAIN_BLEND_NONE, false, 3},
                 {packed(MAPGEN_VIDEO_UI_ALPHA_PLANE), MAIN_BLEND_ALPHA, true, 4},
                 {packed(MAPGEN_VIDEO_UI_ALPHA), MAIN_BLEND_ALPHA, false, 3},
                 {packed(MAPGEN_VIDEO_UI_ADD), MAIN_BLEND_ADD, false, 3}};
    for (const auto& f : files) {
        TArray<uint8_t> material;
        if (!f.file || !MapGenVideoMaterialImage(&material, f.blend, f.alphaPlane, f.textures) ||
            !MapGenWriteContent(dir, f.file, material))
            return false;
    }
    return true;
}
