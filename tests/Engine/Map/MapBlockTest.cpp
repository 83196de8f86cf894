#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/File3/FileId.h"
#include "Services/File3/FilePlatform.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestText.h"
#include "tests/Engine/Map/MapPackedValue.h"

namespace {

using maptest::HillHeight;

// Serves the block files the test hands it from memory; their reads finish
// only when the gate opens, so a test decides when a block arrives. Every
// other path goes to the platform's file layer. Installed once per process.
class CGateOpener final : public ICustomOpener {
public:
    static CGateOpener& Get() {
        static CGateOpener opener;
        static const bool installed = (FileSetCustomOpener(&opener), true);
        (void)installed;
        return opener;
    }
    void Reset() {
        m_files.clear();
        m_open = false;
        m_opens = 0;
    }
    void Add(const std::u16string& fileName, std::vector<uint8_t> bytes) { m_files[fileName] = std::move(bytes); }
    void SetOpen(bool open) { m_open = open; }
    unsigned Opens() const { return m_opens; }

    bool Exists(const char16_t* path) override { return Find(path) != nullptr; }
    bool Exists(uint32_t, unsigned) override { return false; }
    IFilePlatform* Open(const char16_t* path, unsigned flags, FileDataCallback, FileCompletionProc, void*,
                        unsigned* error) override {
        if (const std::vector<uint8_t>* bytes = Find(path)) {
            ++m_opens;
            return MemNew<CGateFile>(MemCategoryGetFileService(), *bytes, &m_open);
        }
        if (IsGatedName(path)) {
            *error = FILE_OPEN_ERROR_NOT_FOUND;
            return nullptr;
        }
        return FilePlatformOpen(path, flags, error);
    }
    IFilePlatform* Open(uint32_t, unsigned, unsigned, FileDataCallback, FileCompletionProc, void*,
                        unsigned* error) override {
        *error = FILE_OPEN_ERROR_NOT_FOUND;
        return nullptr;
    }
    bool Delete(const char16_t*) override { return false; }
    bool Delete(uint32_t) override { return false; }

private:
    class CGateFile final : public IFilePlatform {
    public:
        CGateFile(const std::vector<uint8_t>& bytes, const bool* gate) : m_bytes(bytes), m_gate(gate) {}
        void Release() override { MemDelete(this); }
        const void* Lock(uint32_t* size) override {
            *size = static_cast<uint32_t>(m_bytes.size());
            return m_bytes.data();
        }
        void Unlock(const void*) override {}
        void Write(uint32_t, const void*) override {}
        bool IsLoaded() override { return *m_gate; }

    private:
        std::vector<uint8_t> m_bytes;
        const bool* m_gate;
    };

    // The gated maps' blocks are named "gate_block_XXXX_YYYY.tblock".
    static bool IsGatedName(const char16_t* path) {
        return std::u16string(PathGetFileNamePtr(path)).rfind(u"gate_block_", 0) == 0;
    }
    const std::vector<uint8_t>* Find(const char16_t* path) const {
        const auto found = m_files.find(PathGetFileNamePtr(path));
        return found == m_files.end() ? nullptr : &found->second;
    }

    std::map<std::u16string, std::vector<uint8_t>> m_files;
    bool m_open = false;
    unsigned m_opens = 0;
};

// Records what it hears, into a log shared by every listener.
class CRecordingListener final : public IBlockListener {
public:
    CRecordingListener(char name, std::vector<std::string>* log) : m_name(name), m_log(log) {}
    void OnBlockLoaded(Coord2u block) override { Record('L', block); }
    void OnBlockUnloaded(Coord2u block) override { Record('U', block); }
    void OnPinnedBlockLoaded(Coord2u block) override { Record('P', block); }

private:
    void Record(char what, Coord2u block) {
        char line[32];
        std::snprintf(line, sizeof(line), "%c %c %u,%u", m_name, what, block.x, block.y);
        m_log->push_back(line);
    }
    char m_name;
    std::vector<std::string>* m_log;
};

std::vector<uint8_t> ToVector(const TArray<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<uint8_t> EmptyBlockFile(unsigned blockType, unsigned project) {
    IPackFile* pack = PackFileCreateEmpty(BlockFileType(blockType, project));
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return ToVector(bytes);
}

std::u16string BlockFileName(const char* base, unsigned x, unsigned y) {
    char name[64];
    std::snprintf(name, sizeof(name), "%s_block_%04u_%04u.tblock", base, x, y);
    return TestWide(name);
}

class MapBlockTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        maptest::RegisterTestModules();
        m_art = m_root + "/art/";
        std::filesystem::create_directories(m_art);
        setenv("ArtRoot", m_art.c_str(), 1);
        ArtRootReset();
        CGateOpener::Get().Reset();
    }
    void TearDown() override {
        for (CMap* map : m_maps)
            MapDestroy(map);
        // After the maps: a map waits for the loads its blocks left on the workers.
        if (m_startedJobs)
            JmShutdown();
        CGateOpener::Get().Reset();
        unsetenv("ArtRoot");
        ArtRootReset();
        TestDataHome::TearDown();
    }

    // A map of project 1 with Params and Block modules (flags as the loader
    // would pass them) and the Terrain module when the file has one.
    CMap* Load(const std::vector<uint8_t>& bytes, const char16_t* name, uint32_t flags) {
        CMap* map = MapCreate(name, maptest::Identity(), 1, 1);
        map->SetModuleCount(MapModulesGetMaxId());
        m_maps.push_back(map);
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
        EXPECT_NE(pack, nullptr);
        if (!pack)
            return map;
        MapPrepareChunks(pack, 1, name);
        const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, flags};
        map->SetModule(MAP_MODULE_PARAMS, MapParamsLoad(map, args, pack));
        map->SetModule(MAP_MODULE_BLOCK, BlockModuleLoad(map, args, pack));
        if (pack->GetChunkVersion(MAP_CHUNK_TRN) >= 0)
            map->SetModule(MAP_MODULE_TERRAIN, TrnTerrainLoad(map, args, pack));
        pack->Release();
        return map;
    }
    static CBlockContext* Blocks(CMap* map) { return static_cast<CBlockContext*>(map->GetModule(MAP_MODULE_BLOCK)); }

    // The blocks of a 10 x 10 map "gate" whose block files, empty ones of
    // the block type, the gate serves (none for the missing block).
    CBlockContext* GatedMap(unsigned blockType = 1, const Coord2u* missing = nullptr) {
        for (unsigned y = 0; y < 10; ++y)
            for (unsigned x = 0; x < 10; ++x)
                if (!missing || x != missing->x || y != missing->y)
                    CGateOpener::Get().Add(BlockFileName("gate", x, y), EmptyBlockFile(blockType, 1));
        return Blocks(Load(BlockMap("gate", 10, 10), u"gate.map", MAP_LOAD_FLAG_BLOCK_CHUNKS));
    }

    // A map of blocksX x blocksY blocks whose 'bloc' chunk names
    // "<base>/Blocks/<base>_block_XXXX_YYYY.tblock" (an optional terrain).
    static std::vector<uint8_t> BlockMap(const char* base, uint32_t blocksX, uint32_t blocksY,
                                         const PackMapTerrainV14* terrain = nullptr, int recordDelta = 0,
                                         float extent = 0) {
        CMapWriter writer(1, 1);
        MapParam params = {{0, 0, extent ? extent : BLOCK_SIZE * blocksX, extent ? extent : BLOCK_SIZE * blocksY},
                           0,
                           {}};
        writer.WriteParams(params);
        std::vector<std::u16string> names;
        for (uint32_t y = 0; y < blocksY; ++y)
            for (uint32_t x = 0; x < blocksX; ++x)
                names.push_back(TestWide(base) + u"/Blocks/" + BlockFileName(base, x, y));
        std::vector<PackMapBlockRecord> records;
        for (const std::u16string& name : names)
            records.push_back({name.c_str()});
        const PackMapBlock blocks = {{blocksX, blocksY},
                                     static_cast<uint32_t>(static_cast<int>(records.size()) + recordDelta),
                                     records.data()};
        writer.WriteBlocks(blocks);
        if (terrain)
            writer.WriteTerrain(*terrain);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        return ToVector(bytes);
    }

    void WriteArtFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = m_art + relative;
        std::filesystem::create_directories(path.parent_path());
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }

    // Block loads on job workers, as the client runs them.
    void StartJobs() {
        if (JmGetThreadCount())
            return;
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        m_startedJobs = true;
    }

    std::string m_art;
    std::vector<CMap*> m_maps;
    bool m_startedJobs = false;
};

TEST_F(MapBlockTest, WindowFollowsTheFocusAndListenersHearInOrder) {
    CGateOpener& opener = CGateOpener::Get();
    CBlockContext* blocks = GatedMap();
    ASSERT_TRUE(blocks->IsUsingBlocks());
    std::vector<std::string> log;
    CRecordingListener a('A', &log), b('B', &log);
    blocks->AddListener(&a);
    blocks->AddListener(&b);

    // At the minimum corner: 2 x 2 blocks, requested but not yet read.
    blocks->UpdateFocus({0, 0, 0});
    EXPECT_EQ(blocks->GetWindow(), (BlockRange{0, 0, 2, 2}));
    EXPECT_EQ(blocks->GetPendingCount(), 4u);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(blocks->GetRecord({1, 1})->IsReading());
    opener.SetOpen(true);
    blocks->ProcessPending();
    // Pending blocks are taken from the front; the last one fills each gap.
    EXPECT_EQ(log, (std::vector<std::string>{"A L 0,0", "B L 0,0", "A L 1,1", "B L 1,1", "A L 0,1", "B L 0,1",
                                             "A L 1,0", "B L 1,0"}));
    EXPECT_EQ(blocks->GetPendingCount(), 0u);
    EXPECT_TRUE(blocks->GetRecord({1, 1})->IsLoaded());

    // The grid's centre: 4 x 4 blocks on a block corner; the blocks left
    // behind are dropped, listeners told, in row order.
    log.clear();
    blocks->UpdateFocus({5 * BLOCK_SIZE, 5 * BLOCK_SIZE, 0});
    EXPECT_EQ(blocks->GetWindow(), (BlockRange{3, 3, 7, 7}));
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 8),
              (std::vector<std::string>{"A U 0,0", "B U 0,0", "A U 1,0", "B U 1,0", "A U 0,1", "B U 0,1",
                                        "A U 1,1", "B U 1,1"}));
    EXPECT_EQ(log.size(), 8u + 2 * 16);  // the gate is open: the 16 new blocks arrived in the same update
    EXPECT_FALSE(blocks->GetRecord({0, 0})->IsLoaded());
    // Inside a block: 5 x 5 blocks; moving within the block changes nothing.
    blocks->UpdateFocus({5.2f * BLOCK_SIZE, 5.3f * BLOCK_SIZE, 0});
    EXPECT_EQ(blocks->GetWindow(), (BlockRange{3, 3, 8, 8}));
    log.clear();
    blocks->UpdateFocus({5.7f * BLOCK_SIZE, 5.9f * BLOCK_SIZE, 0});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(blocks->GetPendingCount(), 0u);

    blocks->RemoveListener(&a);
    blocks->RemoveListener(&b);
    EXPECT_ASSERTION(blocks->RemoveListener(&a), "listenerIndex < m_listeners.Count()");
    blocks->AddListener(&a);
    EXPECT_ASSERTION(blocks->AddListener(&a), "m_listeners.IndexOf(listener) == (unsigned)-1");
    blocks->RemoveListener(&a);
}

TEST_F(MapBlockTest, BlocksLeavingBeforeTheirReadAreDroppedQuietly) {
    CGateOpener& opener = CGateOpener::Get();
    // Block (1, 1) has no file: it is loaded at once with an empty pack.
    const Coord2u missing = {1, 1};
    CBlockContext* blocks = GatedMap(0, &missing);
    std::vector<std::string> log;
    CRecordingListener a('A', &log);
    blocks->AddListener(&a);

    blocks->UpdateFocus({0, 0, 0});
    EXPECT_EQ(log, std::vector<std::string>{"A L 1,1"});
    EXPECT_EQ(blocks->GetPendingCount(), 3u);
    // Far away before the reads finish: no word about the three.
    log.clear();
    blocks->UpdateFocus({9 * BLOCK_SIZE, 9 * BLOCK_SIZE, 0});
    EXPECT_EQ(log, std::vector<std::string>{"A U 1,1"});
    EXPECT_FALSE(blocks->GetRecord({0, 0})->IsReading());
    EXPECT_FALSE(blocks->GetRecord({0, 0})->IsLoaded());
    EXPECT_EQ(blocks->GetPendingCount(), 9u);
    log.clear();
    opener.SetOpen(true);
    blocks->ProcessPending();
    EXPECT_EQ(log.size(), 9u);
    EXPECT_EQ(blocks->GetPendingCount(), 0u);

    // A pinned block outside the window loads at once and goes with its last pin;
    // one inside stays past its window until unpinned.
    CBlockRecord* corner = blocks->PinBlock({0, 0});
    EXPECT_TRUE(corner->IsLoaded());
    blocks->UnpinBlock({0, 0});
    EXPECT_FALSE(corner->IsLoaded());
    CBlockRecord* inside = blocks->PinBlock({8, 8});
    blocks->UpdateFocus({0, 0, 0});
    opener.SetOpen(true);
    blocks->ProcessPending();
    EXPECT_TRUE(inside->IsLoaded());
    inside->Unpin();
    EXPECT_FALSE(inside->IsLoaded());
    EXPECT_ASSERTION(blocks->UnpinBlock({8, 8}), "m_pinCount > 0");
    EXPECT_ASSERTION(blocks->PinBlock({10, 0}), "blockCoord.x < m_blockDims.x");
    blocks->RemoveListener(&a);
}

TEST_F(MapBlockTest, PinsNeverWaitAndTheFramesPickTheReadsUp) {
    CGateOpener& opener = CGateOpener::Get();
    CBlockContext* blocks = GatedMap();
    std::vector<std::string> log;
    CRecordingListener a('A', &log);
    blocks->AddListener(&a);

    // The focus stays put while the window's reads finish: the next frames
    // announce them, and the map counts as loaded once they are in.
    blocks->UpdateFocus({0, 0, 0});
    EXPECT_EQ(blocks->GetLoadProgress(), 0.0f);
    opener.SetOpen(true);
    blocks->UpdateFocus({0, 0, 0});
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(blocks->GetPendingCount(), 0u);
    EXPECT_EQ(blocks->GetLoadProgress(), 1.0f);

    // A pin outside the window comes back at once, unread; the frames pick
    // the read up and the listeners hear of it.
    opener.SetOpen(false);
    log.clear();
    CBlockRecord* far = blocks->PinBlock({8, 8});
    EXPECT_FALSE(far->IsLoaded());
    EXPECT_TRUE(far->IsReading());
    blocks->UpdateFocus({0, 0, 0});
    EXPECT_FALSE(far->IsLoaded());
    // A pinned block of the window that leaves it before its read is done
    // is still read.
    blocks->UpdateFocus({5 * BLOCK_SIZE, 5 * BLOCK_SIZE, 0});
    CBlockRecord* passing = blocks->PinBlock({4, 4});
    EXPECT_FALSE(passing->IsLoaded());
    blocks->UpdateFocus({0, 0, 0});
    EXPECT_EQ(blocks->GetLoadProgress(), 0.0f);  // the corner's blocks were dropped and are read again
    log.clear();
    opener.SetOpen(true);
    blocks->UpdateFocus({0, 0, 0});
    EXPECT_TRUE(far->IsLoaded());
    EXPECT_TRUE(passing->IsLoaded());
    EXPECT_EQ(std::count(log.begin(), log.end(), "A P 8,8"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A P 4,4"), 1);
    EXPECT_EQ(log.size(), 6u);  // and the corner's four
    far->Unpin();
    passing->Unpin();
    EXPECT_FALSE(far->IsLoaded());
    EXPECT_FALSE(passing->IsLoaded());
    // A block unpinned before its read is done is dropped without a word.
    opener.SetOpen(false);
    log.clear();
    blocks->PinBlock({9, 9})->Unpin();
    opener.SetOpen(true);
    blocks->UpdateFocus({0, 0, 0});
    EXPECT_FALSE(blocks->GetRecord({9, 9})->IsLoaded());
    EXPECT_TRUE(log.empty());
    blocks->RemoveListener(&a);
}

TEST_F(MapBlockTest, NamedBlocksLoadWhenPinnedAndStay) {
    // A project-1 map without the streaming flag: blocks named after the map
    // file, read from the art root when pinned.
    const std::string mapPath = m_art + "maps/m.map";
    CMap* map = Load(BlockMap("ignored", 2, 2), TestWide(mapPath).c_str(), 0);
    CBlockContext* blocks = Blocks(map);
    EXPECT_FALSE(blocks->IsUsingBlocks());
    EXPECT_EQ(blocks->GetBlockDims().x, 2u);
    char16_t name[BLOCK_NAME_CHARS];
    BlockMakeFileName(TestWide(mapPath).c_str(), {1, 0}, name, BLOCK_NAME_CHARS);
    EXPECT_EQ(TestNarrow(name), "maps\\m\\Blocks\\m_block_0001_0000.tblock");
    blocks->UpdateFocus({0, 0, 0});  // not streaming: nothing happens
    EXPECT_EQ(blocks->GetWindow(), (BlockRange{0, 0, 0, 0}));

    // Block type 0 serves any map; a block of another map type or project is
    // replaced by an empty pack, as is a missing file.
    maptest::TerrainFixture fixture(128, 128);
    const PackMapTerrainV14 terrain = fixture.Chunk();
    TArray<uint8_t> bytes;
    ASSERT_TRUE(BlockFileWriteTerrain(terrain, 0, 0, 0, 1, &bytes));
    WriteArtFile("maps/m/Blocks/m_block_0000_0000.tblock", ToVector(bytes));
    WriteArtFile("maps/m/Blocks/m_block_0001_0000.tblock", EmptyBlockFile(2, 1));
    bytes.Clear();
    ASSERT_TRUE(BlockFileWriteTerrain(terrain, 0, 0, 1, 0, &bytes));
    WriteArtFile("maps/m/Blocks/m_block_0000_0001.tblock", ToVector(bytes));
    struct PinCase {
        Coord2u block;
        bool hasTerrain;
        uint32_t type;
    };
    for (const PinCase& c : {PinCase{{0, 0}, true, BlockFileType(0, 1)}, PinCase{{1, 0}, false, BlockFileType(1, 1)},
                             PinCase{{0, 1}, false, BlockFileType(1, 1)}, PinCase{{1, 1}, false, BlockFileType(1, 1)}}) {
        CBlockRecord* record = blocks->PinBlock(c.block);
        // The pin does not wait: the map's frames pick the read up.
        EXPECT_TRUE(TestWaitUntil([&] {
            blocks->UpdateFocus({0, 0, 0});
            return record->IsLoaded();
        })) << c.block.x << "," << c.block.y;
        if (!record->IsLoaded()) {
            record->Unpin();
            continue;
        }
        EXPECT_EQ(record->GetPack()->GetType(), Val(c.type));
        EXPECT_EQ(record->GetPack()->GetChunkVersion(MAP_CHUNK_BTRN) >= 0, Val(c.hasTerrain)) << c.block.x;
        record->Unpin();
        EXPECT_TRUE(record->IsLoaded());  // named blocks stay
    }
    // The block debug lines, when switched on.
    {
        CLogCapture capture;
        BlockSetLogging(true);
        CBlockRecord* record = blocks->PinBlock({1, 1});
        blocks->PinBlock({1, 1});
        record->Unpin();
        record->Unpin();
        BlockSetLogging(false);
        std::vector<std::string> lines;
        for (const std::string& line : CLogCapture::Take())
            lines.push_back(line.substr(line.find(':') + 1));
        EXPECT_EQ(lines, (std::vector<std::string>{"Pinned block [1, 1] (count = 1)", "Pinned block [1, 1] (count = 2)",
                                                   "Unpinned block [1, 1] (count = 1)",
                                                   "Unpinned block [1, 1] (count = 0)"}));
    }
    Coord2u block;
    EXPECT_TRUE(blocks->GetBlockCoord({BLOCK_SIZE * 2, 100, 0}, &block));  // the far edge: the last block
    EXPECT_EQ(Val(block.x), 1u);
    EXPECT_FALSE(blocks->GetBlockCoord({-1, 100, 0}, &block));             // outside: no block, no assertion
    EXPECT_EQ(blocks->GetBlockRange({-5000, 100, BLOCK_SIZE + 1, 200}), (BlockRange{0, 0, 2, 1}));
    const MapRect rect = blocks->GetBlockRangeRect({0, 1, 1, 1});
    EXPECT_EQ(Val(rect.x1), 2 * BLOCK_SIZE);
    EXPECT_EQ(Val(rect.y0), BLOCK_SIZE);
}

TEST_F(MapBlockTest, FarCoordinatesStayOnTheBlockGrid) {
    // A map rectangle far larger than its 2 x 2 block list: every index is
    // held to the grid instead of overflowing.
    CMap* map = Load(BlockMap("far", 2, 2, nullptr, 0, 7.5e23f), u"far.map", MAP_LOAD_FLAG_BLOCK_CHUNKS);
    CBlockContext* blocks = Blocks(map);
    ASSERT_TRUE(blocks->IsUsingBlocks());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        MapRect rect;
        BlockRange want;
    } cases[] = {
        {{-1e30f, -1e30f, 1e30f, 1e30f}, {0, 0, 2, 2}},
        {{0, 0, 7.5e23f, 7.5e23f}, {0, 0, 2, 2}},
        {{7e23f, 0, 7.5e23f, BLOCK_SIZE / 2}, {2, 0, 2, 1}},
        {{nan, nan, nan, nan}, {0, 0, 2, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blocks->GetBlockRange(c.rect), c.want) << c.rect.x0 << " " << c.rect.x1;
    Coord2u block;
    ASSERT_TRUE(blocks->GetBlockCoord({7e23f, 100, 0}, &block));
    EXPECT_EQ(block.x, 1u);
    EXPECT_EQ(block.y, 0u);
}

TEST_F(MapBlockTest, BadBlockListsAndNamesAreRefused) {
    // A record count that is not the grid's product: the chunk is refused
    // and the blocks are named after the map.
    CLogCapture capture;
    CMap* map = Load(BlockMap("gate", 3, 2, nullptr, -1), u"gate.map", MAP_LOAD_FLAG_BLOCK_CHUNKS);
    EXPECT_FALSE(Blocks(map)->IsUsingBlocks());
    EXPECT_FALSE(CLogCapture::Take().empty());
    EXPECT_EQ(TestNarrow(Blocks(map)->GetRecord({2, 1})->GetName()), "gate\\Blocks\\gate_block_0002_0001.tblock");

    // Names that leave the art root are never opened.
    WriteArtFile("outside.tblock", EmptyBlockFile(1, 1));
    for (const char* bad : {"../outside.tblock", "/etc/passwd", "a/../../outside.tblock", "C:/x.tblock"}) {
        CMapWriter writer(1, 1);
        MapParam params = {{0, 0, BLOCK_SIZE, BLOCK_SIZE}, 0, {}};
        writer.WriteParams(params);
        const std::u16string name = TestWide(bad);
        PackMapBlockRecord record = {name.c_str()};
        writer.WriteBlocks({{1, 1}, 1, &record});
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        CMap* badMap = Load(ToVector(bytes), u"bad.map", MAP_LOAD_FLAG_BLOCK_CHUNKS);
        const unsigned opens = CGateOpener::Get().Opens();
        CBlockRecord* pinned = Blocks(badMap)->PinBlock({0, 0});
        EXPECT_TRUE(pinned->IsLoaded()) << bad;
        EXPECT_EQ(pinned->GetPack()->GetChunkVersion(MAP_CHUNK_BTRN), -1) << bad;
        EXPECT_EQ(CGateOpener::Get().Opens(), opens);
        pinned->Unpin();
        EXPECT_FALSE(CLogCapture::Take().empty()) << bad;
    }
}

TEST_F(MapBlockTest, StreamedTerrainReadsItsChunksFromTheBlocks) {
    // 8 x 4 chunks: two blocks side by side. Block rows count from the bottom.
    maptest::TerrainFixture fixture(256, 128);
    PackMapTerrainV14 chunk = fixture.Chunk();
    for (uint32_t x = 0; x < 2; ++x) {
        TArray<uint8_t> bytes;
        ASSERT_TRUE(BlockFileWriteTerrain(chunk, x, 0, 1, 1, &bytes));
        WriteArtFile("terr/Blocks/terr_block_000" + std::to_string(x) + "_0000.tblock", ToVector(bytes));
    }
    // The map file itself carries no heights.
    chunk.heightMapCount = 0;
    chunk.heightMapArray = nullptr;
    CMap* map = Load(BlockMap("terr", 2, 1, &chunk), u"terr.map", MAP_LOAD_FLAG_BLOCK_CHUNKS);
    auto* terrain = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    ASSERT_NE(terrain, nullptr);
    EXPECT_TRUE(terrain->IsUsingBlocks());
    EXPECT_FALSE(terrain->IsPinned({0, 0}));
    const MapRect rect = terrain->GetRect();
    float h = 0;
    EXPECT_FALSE(terrain->GetHeightAtPoint({rect.x0 + 96 * 3, rect.y1 - 96 * 5, 0}, &h));

    // Both blocks stream in around a focus between them; a pin never waits
    // for them.
    CBlockContext* blocks = Blocks(map);
    blocks->UpdateFocus({BLOCK_SIZE, BLOCK_SIZE / 2, 0});
    ASSERT_TRUE(TestWaitUntil([&] {
        blocks->UpdateFocus({BLOCK_SIZE, BLOCK_SIZE / 2, 0});
        return blocks->GetPendingCount() == 0;
    }));
    const TrnVertexRect all = {0, 0, 256, 128};
    terrain->PinRect(all);
    for (const Coord2u v : {Coord2u{3, 5}, Coord2u{200, 100}, Coord2u{255, 127}, Coord2u{130, 64}}) {
        ASSERT_TRUE(terrain->GetHeightAtPoint({rect.x0 + 96.0f * v.x, rect.y1 - 96.0f * v.y, 0}, &h));
        EXPECT_FLOAT_EQ(h, HillHeight(static_cast<int>(v.x), static_cast<int>(v.y))) << v.x << "," << v.y;
    }
    MapRect box;
    float low = 0, high = 0;
    terrain->GetChunkRange({7, 3}, &box, &low, &high);
    EXPECT_LE(low, HillHeight(250, 120));
    EXPECT_GE(high, HillHeight(250, 120));
    terrain->UnpinRect(all);
    EXPECT_FALSE(terrain->IsPinned({7, 3}));

    // The ray query pins what it walks: the blocks are read for it.
    float distance = 2000;
    const float x = rect.x0 + 96 * 40 + 10, y = rect.y1 - 96 * 70 - 20;
    ASSERT_TRUE(terrain->RayQuery({x, y, -1000}, {0, 0, 1}, &distance));
    terrain->PinRect({40, 70, 40, 70});
    ASSERT_TRUE(terrain->GetHeightAtPoint({x, y, 0}, &h));
    EXPECT_NEAR(distance, h + 1000, 1e-2f);
    terrain->UnpinRect({40, 70, 40, 70});

    // A block whose entries name other chunks gives those chunks no heights.
    TArray<uint8_t> wrong;
    ASSERT_TRUE(BlockFileWriteTerrain(fixture.Chunk(), 1, 0, 1, 1, &wrong));
    WriteArtFile("terr/Blocks/terr_block_0000_0000.tblock", ToVector(wrong));
    CMap* second = Load(BlockMap("terr", 2, 1, &chunk), u"terr.map", MAP_LOAD_FLAG_BLOCK_CHUNKS);
    auto* damaged = static_cast<CTrnTerrain*>(second->GetModule(MAP_MODULE_TERRAIN));
    ASSERT_NE(damaged, nullptr);
    Blocks(second)->UpdateFocus({BLOCK_SIZE, BLOCK_SIZE / 2, 0});
    ASSERT_TRUE(TestWaitUntil([&] {
        Blocks(second)->ProcessPending();
        return Blocks(second)->GetPendingCount() == 0;
    }));
    CLogCapture capture;
    damaged->PinRect({0, 0, 0, 0});
    EXPECT_TRUE(damaged->IsPinned({0, 0}));
    EXPECT_FALSE(damaged->GetHeightAtPoint({rect.x0 + 10, rect.y1 - 10, 0}, &h));
    EXPECT_FALSE(CLogCapture::Take().empty());
    damaged->UnpinRect({0, 0, 0, 0});
}

TEST_F(MapBlockTest, APinReturnsAtOnceWhileItsLoadRunsOnAWorker) {
    StartJobs();
    CGateOpener& opener = CGateOpener::Get();
    CBlockContext* blocks = GatedMap();
    std::vector<std::string> log;
    CRecordingListener a('A', &log);
    blocks->AddListener(&a);

    // The file layer has not read the block: the pin comes back unloaded,
    // and frames go on without it.
    CBlockRecord* far = blocks->PinBlock({8, 8});
    EXPECT_FALSE(far->IsLoaded());
    EXPECT_TRUE(far->IsReading());
    for (unsigned frame = 0; frame < 3; ++frame)
        blocks->UpdateFocus({0, 0, 0});
    EXPECT_FALSE(far->IsLoaded());
    // Read: a worker opens it, a later frame takes it and the listeners hear.
    opener.SetOpen(true);
    EXPECT_TRUE(TestWaitUntil([&] {
        blocks->UpdateFocus({0, 0, 0});
        return far->IsLoaded();
    }));
    EXPECT_EQ(std::count(log.begin(), log.end(), "A P 8,8"), 1);
    EXPECT_EQ(far->GetPack()->GetType(), Val(BlockFileType(1, 1)));
    far->Unpin();

    // Unpinned while its load is (or may be) on a worker: the load is
    // dropped unheard, and the block reads again when next pinned.
    ASSERT_TRUE(TestWaitUntil([&] {
        blocks->UpdateFocus({0, 0, 0});
        return blocks->GetPendingCount() == 0;
    }));
    log.clear();
    CBlockRecord* passing = blocks->PinBlock({9, 9});
    passing->Unpin();
    EXPECT_FALSE(passing->IsReading());
    for (unsigned frame = 0; frame < 3; ++frame)
        blocks->UpdateFocus({0, 0, 0});
    EXPECT_FALSE(passing->IsLoaded());
    EXPECT_TRUE(log.empty());
    passing = blocks->PinBlock({9, 9});
    EXPECT_TRUE(TestWaitUntil([&] {
        blocks->UpdateFocus({0, 0, 0});
        return passing->IsLoaded();
    }));
    passing->Unpin();
    // A map that goes with loads still on the workers waits for them.
    blocks->PinBlock({7, 7});
    blocks->RemoveListener(&a);
    blocks->UnpinBlock({7, 7});
}

TEST_F(MapBlockTest, AWalkOverArchiveBlocksLoadsAheadAndReleasesBehindAndABadBlockLosesNothing) {
    // 8 x 2 blocks of hills, each block file a file of an archive named by
    // its id; the camera walks east along the seam of the two rows while
    // workers load the blocks. Block (3, 0) is damaged (its file cut to
    // half its length) and block (5, 1) is not in the archive.
    StartJobs();
    constexpr uint32_t BLOCKS_X = 8, BLOCKS_Y = 2, FIRST_ID = 7100;
    std::vector<uint32_t> excluded;
    for (uint32_t i = 0; i < BLOCKS_X * BLOCKS_Y; ++i)
        excluded.push_back(FIRST_ID + i);
    FileExcludeCustomOpenerIds(static_cast<unsigned>(excluded.size()), excluded.data());
    const std::u16string archivePath = TestWide(m_root + "/blocks.dat");
    unsigned error = 0;
    IFileSystem* fs = FileArchiveOpen(archivePath.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0,
                                      &error, nullptr, nullptr, 1);
    ASSERT_NE(fs, nullptr) << error;
    maptest::TerrainFixture fixture(BLOCKS_X * BLOCK_TERRAIN_CHUNKS * MAP_CHUNK_SIZE,
                                    BLOCKS_Y * BLOCK_TERRAIN_CHUNKS * MAP_CHUNK_SIZE);
    PackMapTerrainV14 chunk = fixture.Chunk();
    std::vector<std::u16string> names;
    for (uint32_t y = 0; y < BLOCKS_Y; ++y) {
        for (uint32_t x = 0; x < BLOCKS_X; ++x) {
            const uint32_t id = FIRST_ID + x + BLOCKS_X * y;
            char16_t name[FILE_ID_PATH_CHARS];
            FileConvertIdToPath(id, 0, name);
            names.emplace_back(name);
            TArray<uint8_t> bytes;
            ASSERT_TRUE(BlockFileWriteTerrain(chunk, x, y, 1, 1, &bytes));
            if (x == 5 && y == 1)
                continue;
            if (x == 3 && y == 0)
                bytes.SetCount(bytes.Count() / 2);
            fs->Write(id, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        }
    }
    fs->Flush();
    FileSetDefaultArchive(fs);
    chunk.heightMapCount = 0;
    chunk.heightMapArray = nullptr;
    CMapWriter writer(1, 1);
    MapParam params = {{0, 0, BLOCK_SIZE * BLOCKS_X, BLOCK_SIZE * BLOCKS_Y}, 0, {}};
    writer.WriteParams(params);
    std::vector<PackMapBlockRecord> records;
    for (const std::u16string& name : names)
        records.push_back({name.c_str()});
    writer.WriteBlocks({{BLOCKS_X, BLOCKS_Y}, static_cast<uint32_t>(records.size()), records.data()});
    writer.WriteTerrain(chunk);
    TArray<uint8_t> mapBytes;
    writer.WriteToBuffer(&mapBytes);
    CMap* map = Load(ToVector(mapBytes), u"walk.map", MAP_LOAD_FLAG_BLOCK_CHUNKS);
    auto* terrain = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    ASSERT_NE(terrain, nullptr);
    CBlockContext* blocks = Blocks(map);
    std::vector<std::string> log;
    CRecordingListener listener('A', &log);
    blocks->AddListener(&listener);
    CLogCapture capture;

    std::map<std::string, int> entered, left;
    BlockRange previous = {0, 0, 0, 0};
    for (unsigned step = 0; step <= 14; ++step) {
        const Coord3f target = {BLOCK_SIZE / 2 * static_cast<float>(step), BLOCK_SIZE, 0};
        map->Update(0.033f, {target.x - 10, target.y, -300}, target, {0, 0, -1});
        const BlockRange window = blocks->GetWindow();
        for (uint32_t y = 0; y < BLOCKS_Y; ++y) {
            for (uint32_t x = 0; x < BLOCKS_X; ++x) {
                const std::string at = std::to_string(x) + "," + std::to_string(y);
                entered[at] += window.Contains(x, y) && !previous.Contains(x, y);
                left[at] += previous.Contains(x, y) && !window.Contains(x, y);
            }
        }
        previous = window;
        ASSERT_TRUE(TestWaitUntil([&] {
            blocks->ProcessPending();
            return blocks->GetPendingCount() == 0;
        })) << step;
        // Ahead loaded, behind released: exactly the window's blocks are in.
        for (uint32_t y = 0; y < BLOCKS_Y; ++y)
            for (uint32_t x = 0; x < BLOCKS_X; ++x)
                ASSERT_EQ(blocks->GetRecord({x, y})->IsLoaded(), window.Contains(x, y))
                    << step << ": " << x << "," << y;
    }
    EXPECT_EQ(blocks->GetWindow(), (BlockRange{5, 0, 8, 2}));
    // Every block that came in was announced once per entry (the bad ones
    // too, as empty blocks), every one left behind once per exit.
    for (uint32_t y = 0; y < BLOCKS_Y; ++y) {
        for (uint32_t x = 0; x < BLOCKS_X; ++x) {
            const std::string at = std::to_string(x) + "," + std::to_string(y);
            EXPECT_GT(entered[at], 0) << at;
            EXPECT_EQ(std::count(log.begin(), log.end(), "A L " + at), entered[at]) << at;
            EXPECT_EQ(std::count(log.begin(), log.end(), "A U " + at), left[at]) << at;
        }
    }
    // The bad blocks are empty, each named in the log; the blocks around
    // them carry their heights.
    const std::vector<std::string> lines = CLogCapture::Take();
    for (const char* bad : {"block [3, 0]: archive file 7103 is damaged", "block [5, 1]: archive file 7113 could not"})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find(bad) != std::string::npos &&
                                           line.find("the block is empty") != std::string::npos;
                                }),
                  1)
            << bad << "\n" << ::testing::PrintToString(lines);
    EXPECT_EQ(blocks->GetRecord({5, 1})->GetPack()->GetChunkVersion(MAP_CHUNK_BTRN), -1);
    EXPECT_EQ(blocks->GetRecord({5, 1})->GetPack()->GetType(), Val(BlockFileType(1, 1)));
    EXPECT_EQ(blocks->GetRecord({6, 1})->GetPack()->GetChunkVersion(MAP_CHUNK_BTRN), 0);
    const MapRect rect = terrain->GetRect();
    float h = 0;
    const unsigned side = BLOCK_TERRAIN_CHUNKS * MAP_CHUNK_SIZE;
    const Coord2u good = {6 * side + 5, 3}, empty = {5 * side + 5, 3};  // rows from the top: block row 1
    terrain->PinRect({good.x, good.y, good.x, good.y});
    ASSERT_TRUE(terrain->GetHeightAtPoint({rect.x0 + 96.0f * good.x, rect.y1 - 96.0f * good.y, 0}, &h));
    EXPECT_FLOAT_EQ(h, HillHeight(static_cast<int>(good.x), static_cast<int>(good.y)));
    terrain->UnpinRect({good.x, good.y, good.x, good.y});
    terrain->PinRect({empty.x, empty.y, empty.x, empty.y});
    EXPECT_FALSE(terrain->GetHeightAtPoint({rect.x0 + 96.0f * empty.x, rect.y1 - 96.0f * empty.y, 0}, &h));
    terrain->UnpinRect({empty.x, empty.y, empty.x, empty.y});
    blocks->RemoveListener(&listener);
    MapDestroy(map);
    m_maps.erase(std::find(m_maps.begin(), m_maps.end(), map));
    FileSetDefaultArchive(nullptr);
    fs->Release();
}

// Follows the window: pins the terrain chunks of each block that arrives and
// checks a height there, unpins them when the block goes.
class CTerrainFollower final : public IBlockListener {
public:
    explicit CTerrainFollower(CTrnTerrain* terrain) : m_terrain(terrain) {}
    void OnBlockLoaded(Coord2u block) override {
        const TrnVertexRect rect = Rect(block);
        m_terrain->PinRect(rect);
        const MapRect r = m_terrain->GetRect();
        float h = 0;
        const unsigned c = rect.x0 + 7, row = rect.y0 + 9;
        EXPECT_TRUE(m_terrain->GetHeightAtPoint({r.x0 + 96.0f * c, r.y1 - 96.0f * row, 0}, &h));
        EXPECT_FLOAT_EQ(h, HillHeight(static_cast<int>(c), static_cast<int>(row)));
        ++m_loaded;
        ++m_live;
    }
    void OnBlockUnloaded(Coord2u block) override {
        m_terrain->UnpinRect(Rect(block));
        --m_live;
    }
    unsigned m_loaded = 0;
    int m_live = 0;

private:
    // The vertices of a block's chunks: block rows count from the bottom.
    TrnVertexRect Rect(Coord2u block) const {
        const unsigned side = BLOCK_TERRAIN_CHUNKS * MAP_CHUNK_SIZE;
        const unsigned chunkRows = m_terrain->GetChunkDims().y;
        const unsigned topChunk = chunkRows - BLOCK_TERRAIN_CHUNKS * (block.y + 1);
        return {block.x * side, topChunk * MAP_CHUNK_SIZE, block.x * side + side - 1,
                topChunk * MAP_CHUNK_SIZE + side - 1};
    }
    CTrnTerrain* m_terrain;
};

TEST_F(MapBlockTest, StreamedMapFollowsTheCameraWhileBlocksLoadInTheBackground) {
    // 6 x 6 blocks of hills; the camera crosses the map diagonally, and the
    // block files are read by the file layer's threads between frames.
    constexpr uint32_t BLOCKS = 6;
    constexpr uint32_t VERTS = BLOCKS * BLOCK_TERRAIN_CHUNKS * MAP_CHUNK_SIZE;
    maptest::TerrainFixture fixture(VERTS, VERTS);
    PackMapTerrainV14 chunk = fixture.Chunk();
    for (uint32_t y = 0; y < BLOCKS; ++y) {
        for (uint32_t x = 0; x < BLOCKS; ++x) {
            TArray<uint8_t> bytes;
            ASSERT_TRUE(BlockFileWriteTerrain(chunk, x, y, 1, 1, &bytes));
            char name[64];
            std::snprintf(name, sizeof(name), "walk/Blocks/walk_block_%04u_%04u.tblock", x, y);
            WriteArtFile(name, ToVector(bytes));
        }
    }
    chunk.heightMapCount = 0;
    chunk.heightMapArray = nullptr;
    CMap* map = Load(BlockMap("walk", BLOCKS, BLOCKS, &chunk), u"walk.map", MAP_LOAD_FLAG_BLOCK_CHUNKS);
    auto* terrain = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    ASSERT_NE(terrain, nullptr);
    CBlockContext* blocks = Blocks(map);
    CTerrainFollower follower(terrain);
    blocks->AddListener(&follower);
    const float size = BLOCK_SIZE * BLOCKS;
    // Every other frame waits for its blocks; the others move on at once, so
    // some blocks leave before they arrive.
    unsigned entered = 0;
    BlockRange previous = {0, 0, 0, 0};
    for (unsigned frame = 0; frame <= 60; ++frame) {
        const float t = static_cast<float>(frame) / 60;
        const Coord3f target = {size * t, size * t, 0};
        map->Update(0.033f, {target.x - 10, target.y, -300}, target, {0, 0, -1});
        const BlockRange window = blocks->GetWindow();
        for (uint32_t y = window.y0; y < window.y1; ++y)
            for (uint32_t x = window.x0; x < window.x1; ++x)
                entered += !previous.Contains(x, y);
        previous = window;
        if (frame % 2 == 0 || frame == 60) {
            ASSERT_TRUE(TestWaitUntil([&] {
                blocks->ProcessPending();
                return blocks->GetPendingCount() == 0;
            }));
        }
    }
    // The last window (the far corner) is loaded and followed.
    EXPECT_EQ(blocks->GetWindow(), (BlockRange{4, 4, 6, 6}));
    EXPECT_EQ(Val(follower.m_live), 4);
    EXPECT_GT(Val(follower.m_loaded), 4u);
    EXPECT_LE(Val(follower.m_loaded), entered);
    for (uint32_t y = 0; y < BLOCKS; ++y)
        for (uint32_t x = 0; x < BLOCKS; ++x)
            EXPECT_EQ(blocks->GetRecord({x, y})->IsLoaded(), blocks->GetWindow().Contains(x, y)) << x << "," << y;
    // Leaving: the follower drops its pins as the blocks go.
    blocks->RemoveListener(&follower);
    for (uint32_t y = 4; y < BLOCKS; ++y)
        for (uint32_t x = 4; x < BLOCKS; ++x)
            follower.OnBlockUnloaded({x, y});
    EXPECT_EQ(Val(follower.m_live), 0);
    for (uint32_t cy = 0; cy < terrain->GetChunkDims().y; ++cy)
        for (uint32_t cx = 0; cx < terrain->GetChunkDims().x; ++cx)
            EXPECT_FALSE(terrain->IsPinned({cx, cy}));
}

}  // namespace
