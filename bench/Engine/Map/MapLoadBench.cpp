// Loading vl2-mapgen's test map as the client does (its file image through
// every module's load, the loader's frames without a time budget) against
// two floors: only reading the map's file into the image the loader takes
// (what a load costs before anything looks at the bytes), and that read
// with what the file's format forces on every reader before a module may
// use a chunk: the pack opened from the image (its records widened from
// the file's 32-bit pointer layout to the program's) and every chunk
// checked against its schema and brought to its current version, as the
// loader's opening step does. The ArchiveRead pair reads the map as the
// client does, out of an archive that stores it compressed (the content's
// form), against that read alone.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/Packfile.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

struct GeneratedMap {
    std::string folder;
    std::string path;
    bool ok = false;
    GeneratedMap() {
        TestPlatformStartup();
        // The map's modules, as the client registers them (the collision and
        // water modules live above this library): without them the loader
        // would only open the pack, whatever order the benchmarks run in.
        MapRegisterModules(nullptr, 0);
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

// The map as file 1 of an archive, written through the archive's own
// compression.
constexpr uint32_t MAP_FILE_ID = 1;

struct MapArchive {
    IFileSystem* fs = nullptr;
    MapArchive() {
        if (!Map().ok)
            return;
        BenchPlatformStartup();
        if (!JmGetThreadCount())
            BenchJobsStartup();
        CrcStartup();
        FileStartup();
        std::vector<uint8_t> bytes;
        const int fd = open(Map().path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        bytes.resize(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
        const bool read = pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        close(fd);
        const std::string path = Map().folder + "/Map.dat";
        const std::u16string wide(path.begin(), path.end());
        unsigned error = 0;
        fs = read ? FileArchiveOpen(wide.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1)
                  : nullptr;
        if (!fs)
            return;
        fs->Write(MAP_FILE_ID, 0, static_cast<uint32_t>(bytes.size()), bytes.data(), 0, nullptr, nullptr);
        fs->Flush();
    }
    ~MapArchive() {
        if (fs)
            fs->Release();
    }
};

MapArchive& Archive() {
    static MapArchive s_archive;
    return s_archive;
}

// The whole file out of the archive into a block of the engine's memory, as
// the map loader's host asks the asset layer for it.
IMapFileRead* ReadMapFromArchive(IFileSystem* fs) {
    uint32_t size = 0;
    if (!fs->GetFileSize(MAP_FILE_ID, 0, &size) || !size ||
        !fs->OpenForRead(MAP_FILE_ID, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr))
        return nullptr;
    uint32_t bytes = 0;
    const void* data = fs->Lock(MAP_FILE_ID, 0, &bytes);
    void* image = data && bytes == size
                      ? MemAlloc(1, size, 0, false, __FILE__, __LINE__, MemCategoryGetMapAssets())
                      : nullptr;
    if (image)
        std::memcpy(image, data, size);
    if (data)
        fs->Unlock(MAP_FILE_ID, 0, data);
    fs->Close(MAP_FILE_ID, 0);
    return image ? MapFileReadTakeImage(image, size) : nullptr;
}

void MapLoadArchive_Vl(benchmark::State& state) {
    IFileSystem* fs = Archive().fs;
    if (!fs) {
        state.SkipWithError("the map's archive was not written");
        return;
    }
    Matrix43 identity;
    identity.SetIdentity();
    for (auto _ : state) {
        IMapFileRead* read = ReadMapFromArchive(fs);
        CMapData* loader = read ? MapDataCreate(u"test.map", read, 1, identity, nullptr, 0, 0) : nullptr;
        if (!loader) {
            state.SkipWithError("the map was not read");
            return;
        }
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

void MapLoadArchive_Peer(benchmark::State& state) {
    IFileSystem* fs = Archive().fs;
    if (!fs) {
        state.SkipWithError("the map's archive was not written");
        return;
    }
    for (auto _ : state) {
        IMapFileRead* read = ReadMapFromArchive(fs);
        uint32_t bytes = 0;
        void* image = read ? read->TakeImage(&bytes) : nullptr;
        benchmark::DoNotOptimize(image);
        if (image)
            MemFree(image, __FILE__, __LINE__);
        if (read)
            read->Release();
    }
}

}  // namespace

BENCHMARK(MapLoad_Vl)->Name("MapLoadGeneratedVsFileRead/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoad_Floor)->Name("MapLoadGeneratedVsFileRead/Peer")->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoad_Vl)->Name("MapLoadGeneratedVsFormatChecks/Vl")->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoad_FormatFloor)->Name("MapLoadGeneratedVsFormatChecks/Peer")->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoadArchive_Vl)
    ->Name("MapLoadGeneratedVsArchiveRead/Vl")
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MapLoadArchive_Peer)
    ->Name("MapLoadGeneratedVsArchiveRead/Peer")
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
