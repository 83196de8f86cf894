#pragma once
// vl2-mapgen's models of the world's objects: one for every gadget (a
// grey stone block of the sample box's size) and one for every item lying
// in the world (a flat brown bundle), each lit like the props and drawn
// with the prop material over the rock or wood texture, written into
// DIR/content under the file ids the client's object views ask for.

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Vara/Main/MainWorldObjects.h"
#include "tools/MapGen/MapGenPropArt.h"

// A box of half sides `half` about the origin, each face lit by its own
// outward normal.
inline MapGenMesh MapGenBlockMesh(const float half[3], const float albedo[3]) {
    MapGenMesh mesh;
    static constexpr float SQUARE[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // (axis + 1) x (axis + 2) is the axis: flipping the first
            // tangent with the sign turns the face outward on both sides.
            const int t1 = (axis + 1) % 3, t2 = (axis + 2) % 3;
            float c[4][3];
            for (int k = 0; k < 4; ++k) {
                c[k][axis] = static_cast<float>(sign) * half[axis];
                c[k][t1] = SQUARE[k][0] * half[t1] * static_cast<float>(sign);
                c[k][t2] = SQUARE[k][1] * half[t2];
            }
            mesh.Quad(c[0], c[1], c[2], c[3], albedo, 1.0f / 32.0f);
        }
    return mesh;
}

// The gadgets' block (the sample box's size): a cool light grey stone;
// the items' bundle: a flat one, brown.
constexpr float MAPGEN_GADGET_HALF[3] = {15, 15, 15}, MAPGEN_GADGET_ALBEDO[3] = {0.9f, 0.9f, 0.95f};
constexpr float MAPGEN_ITEM_HALF[3] = {15, 15, 6}, MAPGEN_ITEM_ALBEDO[3] = {0.62f, 0.42f, 0.26f};

inline bool MapGenWriteObjectModels(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/content", error);
    const std::pair<uint32_t, std::vector<uint8_t>> models[] = {
        {MAIN_OBJECTS_GADGET_MODEL_FILE_ID,
         MapGenModelFile(MapGenBlockMesh(MAPGEN_GADGET_HALF, MAPGEN_GADGET_ALBEDO), MAPGEN_ART_ROCK_ID)},
        {MAIN_OBJECTS_ITEM_MODEL_FILE_ID,
         MapGenModelFile(MapGenBlockMesh(MAPGEN_ITEM_HALF, MAPGEN_ITEM_ALBEDO), MAPGEN_ART_WOOD_ID)},
    };
    for (const auto& [fileId, bytes] : models) {
        const std::string path = dir + "/content/" + std::to_string(fileId);
        FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = !bytes.empty() && out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (out)
            ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
