#pragma once
// vl2-mapgen's character models: the content's base model of the player
// characters and the model of the one creature species, each the sample
// box of the project's model writer with a colour at each corner (drawn by
// the built-in material, with no file of its own) that names the
// characters' audio script, written into DIR/content
// under its file id as the client's agent views ask for it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Services/File3/FileId.h"
#include "Vara/Main/MainWorldAgents.h"
#include "tools/MapGen/MapGenSoundWorld.h"
#include "tests/Engine/Model/Scene/ModelSceneBoxes.h"

inline bool MapGenWriteModels(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/content", error);
    // Each names the characters' audio script (MapGenSoundWorld.h).
    char16_t script[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAPGEN_CHARACTER_SCRIPT_ID, 0, script);
    const std::vector<uint8_t> box = ModelSceneColouredBox(script);
    for (const uint32_t fileId : {MAIN_AGENTS_BASE_MODEL_FILE_ID, MAIN_AGENTS_SPECIES_MODEL_FILE_ID}) {
        const std::string path = dir + "/content/" + std::to_string(fileId);
        FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = !box.empty() && out && std::fwrite(box.data(), 1, box.size(), out) == box.size();
        if (out)
            ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
