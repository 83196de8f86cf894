// Block loads: the 16 block files (4 x 4 terrain chunks each, 80 KB) of a
// streamed map pinned and unpinned through the Block module, which reads each
// file through the file layer, checks its kind and opens it as a pack,
// against raw reads of the same files (open, read whole, close); as the floor
// of what a load must do, those reads followed by opening the same packs; and
// the same through the file layer, which the module must use (its shared
// file table and its read on the File pool thread, waited for). The Archive
// pair stores the block files in an archive, as the client's content has
// them, named by their file ids: the module's loads against reading the same
// files' bytes out of the archive.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/Packfile.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr unsigned BLOCKS = 4;
constexpr unsigned VERTS = BLOCKS * BLOCK_TERRAIN_CHUNKS * MAP_CHUNK_SIZE;

struct CBlockWorld {
    std::string root;
    std::vector<std::string> paths;
    CMap* map = nullptr;
    CBlockContext* blocks = nullptr;

    CBlockWorld() {
        TestPlatformStartup();
        char pattern[] = "/tmp/vl-blockbench-XXXXXX";
        root = mkdtemp(pattern);
        root += "/";
        setenv("ArtRoot", root.c_str(), 1);
        ArtRootReset();
        const unsigned chunks = VERTS / MAP_CHUNK_SIZE;
        std::vector<float> heights(size_t{chunks} * chunks * TRN_CHUNK_HEIGHTS);
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = static_cast<float>(i % 977) * 0.25f;
        std::vector<uint32_t> tileFlags(VERTS * VERTS / TILE_FLAGS_PER_INDEX, 0);
        const PackMapTerrainV14 terrain = {{VERTS, VERTS}, 9000, static_cast<uint32_t>(heights.size()), heights.data(),
                                           static_cast<uint32_t>(tileFlags.size()), tileFlags.data(), 0, nullptr,
                                           nullptr};
        std::filesystem::create_directories(root + "b/Blocks");
        std::vector<std::u16string> names;
        for (unsigned y = 0; y < BLOCKS; ++y) {
            for (unsigned x = 0; x < BLOCKS; ++x) {
                char name[64];
                std::snprintf(name, sizeof(name), "b/Blocks/b_block_%04u_%04u.tblock", x, y);
                TArray<uint8_t> bytes;
                BlockFileWriteTerrain(terrain, x, y, 1, 1, &bytes);
                paths.push_back(root + name);
                FILE* file = std::fopen(paths.back().c_str(), "wb");
                std::fwrite(bytes.Data(), 1, bytes.Count(), file);
                std::fclose(file);
                names.push_back(std::u16string(name, name + std::char_traits<char>::length(name)));
            }
        }
        std::vector<PackMapBlockRecord> records;
        for (const std::u16string& name : names)
            records.push_back({name.c_str()});
        CMapWriter writer(1, 1);
        MapParam params = {{0, 0, BLOCK_SIZE * BLOCKS, BLOCK_SIZE * BLOCKS}, 0, {}};
        writer.WriteParams(params);
        writer.WriteBlocks({{BLOCKS, BLOCKS}, static_cast<uint32_t>(records.size()), records.data()});
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        MapPrepareChunks(pack, 1, u"b.map");
        Matrix43 identity;
        identity.SetIdentity();
        map = MapCreate(u"b.map", identity, 1, 1);
        map->SetModuleCount(MapModulesGetMaxId());
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, MAP_LOAD_FLAG_BLOCK_CHUNKS};
        map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(map, args, pack));
        blocks = static_cast<CBlockContext*>(BlockModuleLoad(map, args, pack));
        map->SetModule(MAP_MODULE_BLOCK, blocks);
        pack->Release();
    }
    ~CBlockWorld() {
        MapDestroy(map);
        std::filesystem::remove_all(root);
        unsetenv("ArtRoot");
        ArtRootReset();
    }
};

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const off_t size = lseek(fd, 0, SEEK_END);
    bytes->resize(static_cast<size_t>(size));
    const bool ok = size >= 0 && pread(fd, bytes->data(), bytes->size(), 0) == size;
    close(fd);
    return ok;
}

void BlockLoad_Vl(benchmark::State& state) {
    CBlockWorld world;
    CBlockRecord* records[BLOCKS * BLOCKS];
    for (auto _ : state) {
        // Every block pinned at once (the pins return at once), their reads
        // picked up as the map's frames would, then unpinned.
        for (unsigned y = 0; y < BLOCKS; ++y)
            for (unsigned x = 0; x < BLOCKS; ++x)
                records[x + BLOCKS * y] = world.blocks->PinBlock({x, y});
        unsigned loaded = 0;
        for (CBlockRecord* record : records) {
            // A frame's poll at a time; the reads go on on the file layer's threads meanwhile.
            while (!record->IsLoaded()) {
                std::this_thread::yield();
                world.blocks->ProcessPending();
            }
            loaded += record->GetPack()->GetChunkVersion(MAP_CHUNK_BTRN) == 0;
        }
        for (CBlockRecord* record : records)
            record->Unpin();  // not in the window: unloaded again
        benchmark::DoNotOptimize(loaded);
    }
}

void BlockLoad_Peer(benchmark::State& state) {
    CBlockWorld world;
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& path : world.paths)
            total += ReadWhole(path, &bytes) ? bytes.size() : 0;
        benchmark::DoNotOptimize(total);
    }
}

void BlockLoadPack_Peer(benchmark::State& state) {
    CBlockWorld world;
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        unsigned loaded = 0;
        for (const std::string& path : world.paths) {
            if (!ReadWhole(path, &bytes))
                continue;
            IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
            BlockPrepareChunks(pack);
            loaded += pack->GetChunkVersion(MAP_CHUNK_BTRN) == 0;
            pack->Release();
        }
        benchmark::DoNotOptimize(loaded);
    }
}

void BlockLoadFileLayer_Peer(benchmark::State& state) {
    CBlockWorld world;
    std::vector<std::u16string> paths;
    for (const std::string& path : world.paths)
        paths.emplace_back(path.begin(), path.end());
    for (auto _ : state) {
        unsigned loaded = 0;
        for (const std::u16string& path : paths) {
            unsigned error = 0;
            CFileHandle* handle = FileOpenHandle(path.c_str(), FILE_OPEN_FLAG_READ, &error);
            if (!handle)
                continue;
            uint32_t size = 0;
            if (const void* image = FileLock(handle, &size)) {
                IPackFile* pack = PackFileCreate(0, size, image);
                BlockPrepareChunks(pack);
                loaded += pack->GetChunkVersion(MAP_CHUNK_BTRN) == 0;
                pack->Release();
                FileUnlock(handle, image);
            }
            FileHandleRelease(handle);
        }
        benchmark::DoNotOptimize(loaded);
    }
}

// The same 16 block files as files 1 to 16 of an archive (the default one
// the file layer serves encoded names from), and a map whose block list
// names them by id.
constexpr uint32_t ARCHIVE_FIRST_ID = 1;

struct CArchiveBlockWorld {
    CBlockWorld files;
    IFileSystem* fs = nullptr;
    CMap* map = nullptr;
    CBlockContext* blocks = nullptr;

    CArchiveBlockWorld() {
        BenchPlatformStartup();
        if (!JmGetThreadCount())
            BenchJobsStartup();
        CrcStartup();
        FileStartup();
        const std::string path = files.root + "Blocks.dat";
        const std::u16string wide(path.begin(), path.end());
        unsigned error = 0;
        fs = FileArchiveOpen(wide.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr,
                             nullptr, 1);
        if (!fs)
            return;
        std::vector<std::u16string> names;
        for (uint32_t i = 0; i < files.paths.size(); ++i) {
            std::vector<uint8_t> bytes;
            FILE* file = std::fopen(files.paths[i].c_str(), "rb");
            if (!file)
                return;
            bytes.resize(std::filesystem::file_size(files.paths[i]));
            const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
            std::fclose(file);
            if (!read)
                return;
            fs->Write(ARCHIVE_FIRST_ID + i, 0, static_cast<uint32_t>(bytes.size()), bytes.data(), 0, nullptr, nullptr);
            char16_t name[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(ARCHIVE_FIRST_ID + i, 0, name);
            names.emplace_back(name);
        }
        fs->Flush();
        FileSetDefaultArchive(fs);
        std::vector<PackMapBlockRecord> records;
        for (const std::u16string& name : names)
            records.push_back({name.c_str()});
        CMapWriter writer(1, 1);
        MapParam params = {{0, 0, BLOCK_SIZE * BLOCKS, BLOCK_SIZE * BLOCKS}, 0, {}};
        writer.WriteParams(params);
        writer.WriteBlocks({{BLOCKS, BLOCKS}, static_cast<uint32_t>(records.size()), records.data()});
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        MapPrepareChunks(pack, 1, u"a.map");
        Matrix43 identity;
        identity.SetIdentity();
        map = MapCreate(u"a.map", identity, 1, 1);
        map->SetModuleCount(MapModulesGetMaxId());
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, MAP_LOAD_FLAG_BLOCK_CHUNKS};
        map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(map, args, pack));
        blocks = static_cast<CBlockContext*>(BlockModuleLoad(map, args, pack));
        map->SetModule(MAP_MODULE_BLOCK, blocks);
        pack->Release();
    }
    ~CArchiveBlockWorld() {
        if (map)
            MapDestroy(map);
        if (fs) {
            FileSetDefaultArchive(nullptr);
            fs->Release();
        }
    }
};

void BlockLoadArchive_Vl(benchmark::State& state) {
    CArchiveBlockWorld world;
    if (!world.blocks) {
        state.SkipWithError("the blocks' archive was not written");
        return;
    }
    CBlockRecord* records[BLOCKS * BLOCKS];
    for (auto _ : state) {
        for (unsigned y = 0; y < BLOCKS; ++y)
            for (unsigned x = 0; x < BLOCKS; ++x)
                records[x + BLOCKS * y] = world.blocks->PinBlock({x, y});
        unsigned loaded = 0;
        for (CBlockRecord* record : records) {
            // A frame's poll at a time; the reads go on on the file layer's threads meanwhile.
            while (!record->IsLoaded()) {
                std::this_thread::yield();
                world.blocks->ProcessPending();
            }
            loaded += record->GetPack()->GetChunkVersion(MAP_CHUNK_BTRN) == 0;
        }
        for (CBlockRecord* record : records)
            record->Unpin();
        benchmark::DoNotOptimize(loaded);
    }
}

// Each block file's bytes out of the archive into memory of the program's
// own, as a reader of the content gets them.
void BlockLoadArchive_Peer(benchmark::State& state) {
    CArchiveBlockWorld world;
    if (!world.blocks) {
        state.SkipWithError("the blocks' archive was not written");
        return;
    }
    IFileSystem* fs = world.fs;
    std::vector<uint8_t> copy;
    for (auto _ : state) {
        size_t total = 0;
        for (uint32_t id = ARCHIVE_FIRST_ID; id < ARCHIVE_FIRST_ID + BLOCKS * BLOCKS; ++id) {
            if (!fs->OpenForRead(id, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr))
                continue;
            uint32_t bytes = 0;
            if (const void* data = fs->Lock(id, 0, &bytes)) {
                copy.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
                total += copy.size();
                fs->Unlock(id, 0, data);
            }
            fs->Close(id, 0);
        }
        benchmark::DoNotOptimize(total);
    }
}

}  // namespace

BENCHMARK(BlockLoad_Vl)->Name("BlockLoad/Vl");
BENCHMARK(BlockLoad_Peer)->Name("BlockLoad/Peer");
BENCHMARK(BlockLoad_Vl)->Name("BlockLoadPack/Vl");
BENCHMARK(BlockLoadPack_Peer)->Name("BlockLoadPack/Peer");
BENCHMARK(BlockLoad_Vl)->Name("BlockLoadFileLayer/Vl");
BENCHMARK(BlockLoadFileLayer_Peer)->Name("BlockLoadFileLayer/Peer");
BENCHMARK(BlockLoadArchive_Vl)->Name("BlockLoadArchive/Vl")->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BlockLoadArchive_Peer)->Name("BlockLoadArchive/Peer")->MeasureProcessCPUTime()->UseRealTime();
