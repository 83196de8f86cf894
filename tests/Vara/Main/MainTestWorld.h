#pragma once
// vl2-mapgen's test map loaded in the process, as the play's loader leaves
// it: written by the tool into a folder of its own, read whole and loaded
// through every module without a time budget. Null when the tool or the
// load fails. The map's other files (cube images, scripts) are not served:
// callers install an asset layer that answers for none, or for the content
// files the tool wrote, which `content` (when given) receives by the names
// the client's archive knows them by.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Services/File3/FileId.h"
#include "Vara/WorldView/WvCameraLink.h"
#include "tools/MapGen/MapGenGround.h"

// `serve`, when given, gets the content files before the map loads (the
// map's modules ask for their art as they load).
inline CMap* MainTestLoadGeneratedMap(
    std::map<std::u16string, std::vector<uint8_t>>* content = nullptr,
    const std::function<void(std::map<std::u16string, std::vector<uint8_t>>&)>& serve = {}) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("vl-worldmap-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const bool written = std::system((std::string(VL_MAPGEN_TOOL) + " " + folder + " >/dev/null 2>&1").c_str()) == 0;
    std::ifstream in(folder + "/test.map", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code error;
    if (content)
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/content", error)) {
            std::ifstream file(entry.path(), std::ios::binary);
            char16_t name[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(static_cast<uint32_t>(std::stoul(entry.path().filename().string())), 0, name);
            (*content)[name].assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    std::filesystem::remove_all(folder);
    if (!written || bytes.empty())
        return nullptr;
    if (content && serve)
        serve(*content);
    void* image = MemAlloc(1, bytes.size(), 0, false, __FILE__, __LINE__, MemCategoryGetMapAssets());
    std::memcpy(image, bytes.data(), bytes.size());
    Matrix43 identity;
    identity.SetIdentity();
    CMapData* loader = MapDataCreate(u"test.map", MapFileReadTakeImage(image, static_cast<uint32_t>(bytes.size())), 1,
                                     identity, nullptr, 0, 0);
    while (!loader->Update(1000000)) {
    }
    CMap* map = loader->GetState() == MAP_DATA_STATE_COMPLETE ? loader->TakeMap() : nullptr;
    loader->Release();
    return map;
}

// The play's camera over vl2-mapgen's map, as the world camera places it
// behind a character standing at (5.2, 257.3) on the ground: 350 units west
// of it and 51.2 above its feet (up is -z), looking east at that height.
inline WvCameraPose MainTestPlayPose() {
    const float eyeZ = MapGenGroundHeight(5.2f, 257.3f) - 51.2f;
    return {{-344.7f, 257.3f, eyeZ}, {5.2f, 257.3f, eyeZ}, {0, 0, -1}, 0.87266463f};
}
