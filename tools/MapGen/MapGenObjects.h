#pragma once
// vl2-mapgen's models of the world's objects: one for every gadget (the
// plain box, without corner colours) and one for every item lying in the
// world (the box with a colour at each corner), written into
// DIR/content under the file ids the client's object views ask for.

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Vara/Main/MainWorldObjects.h"
#include "tests/Engine/Model/Scene/ModelSceneBoxes.h"

inline bool MapGenWriteObjectModels(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/content", error);
    const std::pair<uint32_t, std::vector<uint8_t>> models[] = {
        {MAIN_OBJECTS_GADGET_MODEL_FILE_ID, ModelScenePlainBox()},
        {MAIN_OBJECTS_ITEM_MODEL_FILE_ID, ModelSceneColouredBox()},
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
