#pragma once
// vl2-mapgen's sound content: the map's ambience as the content serves it,
// written with the pack writer into DIR/content, one file per file id
// (named by the id in decimal): the client's audio settings file (a master
// buss and the "ambient" category that plays into it), the ambience script
// the map's audio chunk names as its surface ambience (one metasound of the
// category that starts with the script and loops for good), and its sound,
// a two-second chord (110, 165 and 220 Hz) with a slow swell, Ogg Vorbis
// encoded. vl2-content-server serves the folder with the map.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuSettingsData.h"
#include "Services/File3/FileId.h"
#include "Vara/Main/MainSound.h"
#include "tools/AuDemo/AuDemo.h"

constexpr uint32_t MAPGEN_AMBIENCE_SCRIPT_ID = 286861;
constexpr uint32_t MAPGEN_AMBIENCE_SOUND_ID = 286862;

// The path that names a file id, as the client's archive reads it.
struct MapGenFilePath {
    explicit MapGenFilePath(uint32_t fileId) { FileConvertIdToPath(fileId, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};

inline std::vector<uint8_t> MapGenSoundSettings() {
    BussData master{};
    master.name = Token64("master");
    CategoryData ambient{};
    ambient.name = Token64("ambient");
    ambient.volumeGroupName = Token64("effects");
    ambient.outputBussName = Token64("master");
    ambient.maxAudible = 8;
    BussDynamicData masterLevel{Token64("master"), 1, 1.0f, {0, nullptr}};
    CategoryDynamicData ambientLevel{Token64("ambient"), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1, 0, 0, 0};
    SnapshotData normal{};
    normal.name = Token64("normal");
    normal.blendInTime = normal.blendOutTime = 1.0f;
    normal.buss = {1, &masterLevel};
    normal.category = {1, &ambientLevel};
    normal.priority = 10;
    AudioSettingsData settings{};
    settings.defaultSnapshot = Token64("normal");
    settings.dopplerScale = 1.0f;
    settings.buss = {1, &master};
    settings.category = {1, &ambient};
    settings.snapshot = {1, &normal};
    return AuDemoPackFile(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SETTINGS, &settings);
}

inline std::vector<uint8_t> MapGenAmbienceScript() {
    const MapGenFilePath sound(MAPGEN_AMBIENCE_SOUND_ID);
    return AuDemoLoopScriptFile(sound.text, "ambience", "ambient");
}

inline bool MapGenWriteSounds(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/content", error);
    const struct {
        uint32_t fileId;
        std::vector<uint8_t> bytes;
    } files[] = {{MAIN_SOUND_SETTINGS_FILE_ID, MapGenSoundSettings()},
                 {MAPGEN_AMBIENCE_SCRIPT_ID, MapGenAmbienceScript()},
                 {MAPGEN_AMBIENCE_SOUND_ID, AuDemoToneFile(2.0, {110.0, 164.8, 220.0})}};
    for (const auto& f : files) {
        const std::string path = dir + "/content/" + std::to_string(f.fileId);
        FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = out && std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
        if (out)
            ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
