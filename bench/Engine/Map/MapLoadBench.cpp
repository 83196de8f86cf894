// Loading vl2-mapgen's test map as the client does (its file image through
// every module's load, the loader's frames without a time budget) against
// two floors: only reading the map's file into the image the loader takes
// (what a load costs before anything looks at the bytes), and that read
// with what the file's format forces on every reader before a module may
// use a chunk: the pack opened from the image (its records widened from
// the file's 32-bit pointer layout to the program's) and every chunk
// checked against its schema and brought to its current version, as the
// loader's opening step does.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

struct GeneratedMap {
    std::string folder;
    std::string path;
    bool ok = false;
    GeneratedMap() {
        TestPlatformStartup();
        folder = (std::filesystem::temp_directory_path() / ("vl-mapload-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        path = folder + "/test.map";
        ok = std::system((std::string(VL_MAPGEN_TOOL) + " " + folder + " >/dev/null 2>&1").c_str()) == 0;
    }
    ~GeneratedMap() { std::filesystem::remove_all(folder); }
};

GeneratedMap& Map() {
    static GeneratedMap s_map;
    return s_map;
}

// The file's bytes as the loader gets them: one read into a block of the
// engine's memory, handed over as the finished read.
IMapFileRead* ReadMapFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const off_t size = lseek(fd, 0, SEEK_END);
    void* image = size > 0 ? MemAlloc(1, static_cast<size_t>(size), 0, false, __FILE__, __LINE__, MemCategoryGetMapAssets())
                           : nullptr;
    const bool ok = image && pread(fd, image, static_cast<size_t>(size), 0) == size;
    close(fd);
    if (!ok) {
        if (image)
            MemFree(image, __FILE__, __LINE__);
        return nullptr;
    }
    return MapFileReadTakeImage(image, static_cast<uint32_t>(size));
}

void MapLoad_Vl(benchmark::State& state) {
    if (!Map().ok) {
        state.SkipWithError("vl2-mapgen did not write the map");
        return;
    }
    Matrix43 identity;
    identity.SetIdentity();
    for (auto _ : state) {
        IMapFileRead* read = ReadMapFile(Map().path);
        CMapData* loader = MapDataCreate(u"test.map", read, 1, identity, nullptr, 0, 0);
        while (!loader->Update(1000000)) {
        }
        CMap* map = loader->GetState() == MAP_DATA_STATE_COMPLETE ? loader->TakeMap() : nullptr;
        loader->Release();
        if (!map) {
            state.SkipWithError("the map did not load");
            return;
        }
        MapDestroy(map);
    }
}

void MapLoad_Floor(benchmark::State& state) {
    if (!Map().ok) {
        state.SkipWithError("vl2-mapgen did not write the map");
        return;
    }
    for (auto _ : state) {
        IMapFileRead* read = ReadMapFile(Map().path);
        uint32_t bytes = 0;
        void* image = read ? read->TakeImage(&bytes) : nullptr;
        benchmark::DoNotOptimize(image);
        if (image)
            MemFree(image, __FILE__, __LINE__);
        if (read)
            read->Release();
    }
}

void MapLoad_FormatFloor(benchmark::State& state) {
    if (!Map().ok) {
        state.SkipWithError("vl2-mapgen did not write the map");
        return;
    }
    for (auto _ : state) {
        IMapFileRead* read = ReadMapFile(Map().path);
        uint32_t bytes = 0;
        void* image = read ? read->TakeImage(&bytes) : nullptr;
        if (read)
            read->Release();
        IPackFile* pack = image ? PackFileCreate(PACKFILE_CREATE_TRANSFER_OWNERSHIP, bytes, image) : nullptr;
        if (!pack) {
            state.SkipWithError("the map's pack did not open");
            return;
        }
        MapPrepareChunks(pack, 1, u"test.map");
        benchmark::DoNotOptimize(pack);
        pack->Release();
    }
}

}  // namespace

BENCHMARK(MapLoad_Vl)->Name("MapLoadGeneratedVsFileRead/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoad_Floor)->Name("MapLoadGeneratedVsFileRead/Peer")->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoad_Vl)->Name("MapLoadGeneratedVsFormatChecks/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoad_FormatFloor)->Name("MapLoadGeneratedVsFormatChecks/Peer")->Unit(benchmark::kMillisecond);
