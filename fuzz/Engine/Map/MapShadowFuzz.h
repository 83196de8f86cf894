#pragma once
// What the shadow fuzz targets share: a shadow module over a fuzzed pack,
// as the map would drive it (load, frames along a path across the map and
// back with a preference change between them, a save), then the data strip
// into a side file in a folder of the process's own and the stripped map
// loaded again through its 'shex'. Decoding runs on the calling thread (no
// job manager), against a device stand-in whose textures are in memory.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Shadow/Shadow.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/Shadow/ShadowTestChunk.h"
#include "tests/Support/TestPlatformStartup.h"

namespace mapshadowfuzz {

// The process's folder for side files ("/tmp/vl-shadow-fuzz-XXXXXX").
inline const std::string& Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/vl-shadow-fuzz-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return folder;
}

inline std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

inline void WriteBytes(const std::string& path, const TArray<uint8_t>& bytes) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.begin(), 1, bytes.Count(), file);
        std::fclose(file);
    }
}


inline void Setup() {
    TestPlatformStartup();
    static shadowtest::FakeDevice device;
    static MapHooks hooks = device.Hooks();
    MapHooksSet(&hooks);
    // The smallest far window keeps every move cheap.
    MapPrefSet(MAP_PREF_SHADOW_DETAIL, 0);
}

inline volatile float s_sink;

inline void Frames(CShadow* shadow) {
    const Coord3f path[] = {{0, 0, -500}, {5000, 0, -500}, {5000, 5000, -500}, {-6000, -6000, -200}, {0, 0, -500}};
    float sum = 0;
    for (const Coord3f& p : path)
        for (int frame = 0; frame < 2; ++frame) {
            const Coord3f target = {p.x + 100, p.y, p.z};
            shadow->Update(ShadowViewMake(p, {1, 0, 0}, {0, 0, -1}, 3000.0f, SHADOW_VIEW_FIELD, SHADOW_VIEW_ASPECT),
                           target);
            sum += static_cast<float>(shadow->GetFarRect()[0]) + shadow->GetFarFraction();
        }
    s_sink = sum;
}

inline void Run(IPackFile* pack) {
    CMap map(u"fuzz.map", [] {
        Matrix43 m;
        m.SetIdentity();
        return m;
    }(), 1, 0);
    auto* shadow = MemNew<CShadow>(MemCategoryGetMap(), &map);
    shadow->Load(pack);
    Frames(shadow);
    MapPrefSet(MAP_PREF_SHADOW, 3);
    shadow->ApplyPrefs();
    Frames(shadow);
    MapPrefSet(MAP_PREF_SHADOW, 2);
    IPackFile* saved = PackFileCreateEmpty(MapFileType(1, 0));
    shadow->Save(saved);
    saved->Release();
    shadow->Release();

    // The strip, and the stripped map through its side file.
    const std::u16string mapPath = Wide(Folder() + "/strip.map");
    const MapStripState state = {1, mapPath.c_str(), nullptr, 0};
    IPackFile* stripped = PackFileCreateEmpty(MapFileType(1, 0));
    ShadowStripChunk(&state.mapType, pack, stripped);
    TArray<uint8_t> bytes;
    if (stripped->WriteToBuffer(&bytes, PACK_BITNESS_32)) {
        if (IPackFile* again = PackFileCreate(0, bytes.Count(), bytes.begin())) {
            MapPrepareChunks(again, 1, u"strip.map");
            auto* reloaded = MemNew<CShadow>(MemCategoryGetMap(), &map);
            reloaded->Load(again);
            Frames(reloaded);
            reloaded->Release();
            again->Release();
        }
    }
    stripped->Release();
}

// A fuzz input that is a map file: prepared as the loader does, then run.
inline int RunMapInput(const uint8_t* data, size_t size) {
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x100000, 1);
    if (!pack)
        return 0;
    Run(pack);
    pack->Release();
    return 0;
}

// A map of the writer with a shadow chunk of the given version and schema,
// or a 'shex' naming a file.
inline std::vector<uint8_t> MapWith(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data) {
    CMapWriter writer(1, 0);
    writer.WriteChunk(code, version, schema, data);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A version-0 record with the fixture's tiles (the step to 1 drops it).
inline PackMapShadowV0 OldRecord(const PackMapShadow& s) {
    PackMapShadowV0 old = {};
    std::memcpy(old.shadowDims, s.shadowDims, 8);
    std::memcpy(old.tileDims, s.tileDims, 8);
    old.tileCount = s.tileCount;
    old.tiles = s.tiles;
    std::memcpy(old.worldToShadow, s.worldToShadow, sizeof(old.worldToShadow));
    return old;
}

}  // namespace mapshadowfuzz
