// Arbitrary block files through the terrain's block reader: a streamed map
// of one block pins every terrain chunk, reading each from the fuzzed block
// file, then answers heights and rays. Refused entries leave their chunks
// without heights, never an assertion.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Services/File3/File.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Length of the block's side as the terrain counts it; it serves as the terrain's dimensions and
// as the rectangle that is pinned.
constexpr uint32_t VERTS = BLOCK_TERRAIN_CHUNKS * MAP_CHUNK_SIZE;

// Serves the current input as every block file.
class CInputFile final : public IFilePlatform {
public:
    // The bytes are borrowed, not copied. They belong to the current run, so every file has to be
    // released before that run returns.
    CInputFile(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}
    void Release() override { MemDelete(this); }
    const void* Lock(uint32_t* size) override {
        *size = m_size;
        return m_data;
    }
    void Unlock(const void*) override {}
    void Write(uint32_t, const void*) override {}
    // The data is there from the moment of opening, so a read is never pending.
    bool IsLoaded() override { return true; }

private:
    const uint8_t* m_data;
    uint32_t m_size;
};

class CInputOpener final : public ICustomOpener {
public:
    bool Exists(const char16_t*) override { return true; }
    bool Exists(uint32_t, unsigned) override { return false; }
    // The path is ignored: each call makes a new file object over the same input. The caller owns
    // it and ends it through Release, whose MemDelete matches the MemNew here.
    IFilePlatform* Open(const char16_t*, unsigned, FileDataCallback, FileCompletionProc, void*, unsigned*) override {
        return MemNew<CInputFile>(MemCategoryGetFileService(), m_data, m_size);
    }
    IFilePlatform* Open(uint32_t, unsigned, unsigned, FileDataCallback, FileCompletionProc, void*,
                        unsigned* error) override {
        *error = FILE_OPEN_ERROR_NOT_FOUND;
        return nullptr;
    }
    bool Delete(const char16_t*) override { return false; }
    bool Delete(uint32_t) override { return false; }

    // Both fields are set anew at the start of each run, before anything can open a file.
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
};

CInputOpener s_opener;
// The record returned by Terrain points into these two vectors, so they live outside it. A further
// call sets the same sizes and contents again.
std::vector<float> s_heights;
std::vector<uint32_t> s_tileFlags;

PackMapTerrainV14 Terrain() {
    s_heights.resize(BLOCK_TERRAIN_CHUNKS * BLOCK_TERRAIN_CHUNKS * TRN_CHUNK_HEIGHTS);
    // A repeating pattern of whole heights from -150 to 149: index 0 gives -150, and index 24
    // gives 312 % 300 - 150 = -138.
    for (size_t i = 0; i < s_heights.size(); ++i)
        s_heights[i] = static_cast<float>((i * 13) % 300) - 150.0f;
    // One entry holds the flags of TILE_FLAGS_PER_INDEX tiles, hence the division.
    s_tileFlags.assign(VERTS * VERTS / TILE_FLAGS_PER_INDEX, 0);
    return {{VERTS, VERTS}, 3000, static_cast<uint32_t>(s_heights.size()), s_heights.data(),
            static_cast<uint32_t>(s_tileFlags.size()), s_tileFlags.data(), 0, nullptr, nullptr};
}

// The streamed map: one block listed by its 'bloc' chunk, a terrain without heights.
const std::vector<uint8_t>& MapFile() {
    // The file does not depend on the input, so it is built on the first call and reused by all
    // later runs.
    static std::vector<uint8_t> file;
    if (file.empty()) {
        CMapWriter writer(1, 1);
        MapParam params = {{0, 0, BLOCK_SIZE, BLOCK_SIZE}, 0, {}};
        writer.WriteParams(params);
        PackMapBlockRecord record = {u"b/Blocks/b_block_0000_0000.tblock"};
        writer.WriteBlocks({{1, 1}, 1, &record});
        PackMapTerrainV14 terrain = Terrain();
        // Count and pointer are cleared together. Without heights in the map itself, they have to
        // come from the block file, which is the fuzzed input.
        terrain.heightMapCount = 0;
        terrain.heightMapArray = nullptr;
        writer.WriteTerrain(terrain);
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        file.assign(bytes.begin(), bytes.end());
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        TArray<uint8_t> bytes;
        BlockFileWriteTerrain(Terrain(), 0, 0, 1, 1, &bytes);
        seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
        // Emptied so that the second seed cannot carry bytes of the first. The two calls differ
        // only in their fourth argument.
        bytes.Clear();
        BlockFileWriteTerrain(Terrain(), 0, 0, 0, 1, &bytes);
        seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
    });
    FileSetCustomOpener(&s_opener);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x1000000)
        return 0;
    // The input has to be in place before the modules load, since any of the steps below may open
    // a block file.
    s_opener.m_data = data;
    s_opener.m_size = static_cast<uint32_t>(size);
    const std::vector<uint8_t>& file = MapFile();
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(file.size()), file.data());
    MapPrepareChunks(pack, 1, u"fuzz.map");
    Matrix43 identity;
    identity.SetIdentity();
    CMap* map = MapCreate(u"fuzz.map", identity, 1, 1);
    map->SetModuleCount(MAP_MODULE_AREA);
    const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, MAP_LOAD_FLAG_BLOCK_CHUNKS};
    IMapModule* params = MapParamsLoad(map, args, pack);
    map->SetModule(MAP_MODULE_PARAMS, params);
    auto* blocks = static_cast<CBlockContext*>(BlockModuleLoad(map, args, pack));
    // The terrain's loader is handed the map but no block context, so the context is put into the
    // map first.
    map->SetModule(MAP_MODULE_BLOCK, blocks);
    auto* terrain = static_cast<CTrnTerrain*>(TrnTerrainLoad(map, args, pack));
    pack->Release();
    // The map file is the harness's own and well formed, so a terrain that fails to load or does
    // not use blocks is a real failure, not damaged input.
    if (!terrain || !terrain->IsUsingBlocks())
        __builtin_trap();
    const TrnVertexRect all = {0, 0, VERTS, VERTS};
    // Pinning the full rectangle brings in every chunk of the block; the same rectangle has to be
    // given to the unpin below.
    terrain->PinRect(all);
    const MapRect rect = terrain->GetRect();
    // Sixteen steps from 0 to 0.9375, exact in binary. The height points run along the falling
    // diagonal, x growing while y shrinks from y1.
    for (float f = 0; f < 1; f += 0.0625f) {
        float height = 0;
        terrain->GetHeightAtPoint({rect.x0 + (rect.x1 - rect.x0) * f, rect.y1 - (rect.y1 - rect.y0) * f, 0}, &height);
        // Set again for each ray, as the query receives its address and may change it.
        float distance = 20000;
        // The ray starts at z = -500, outside the seeds' heights, and moves toward positive z. It
        // passes z = 150 after about 929 units, so it crosses their whole range well within 20000.
        terrain->RayQuery({rect.x0 + 3000 * f, rect.y0 + 100, -500}, {0.1f, 0.7f, 0.7f}, &distance);
    }
    // Teardown runs against the order of loading: the terrain goes while its blocks still exist,
    // then the blocks, then the parameters, and the map last. Each slot is cleared before its
    // module is freed, so the map never points at a dead one.
    terrain->UnpinRect(all);
    terrain->Release();
    map->SetModule(MAP_MODULE_BLOCK, nullptr);
    MemDelete(blocks);
    map->SetModule(MAP_MODULE_PARAMS, nullptr);
    MapModuleUnloadCommon(params);
    MapDestroy(map);
    return 0;
}
