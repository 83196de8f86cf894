// Arbitrary map files of project 1 through the Block module's reader: the
// block list it accepts (or the grid named after the map) streams around a
// moving focus and pins its blocks; block files are all missing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapParams.h"
#include "Services/File3/File.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Every block file is missing.
class CNoFiles final : public ICustomOpener {
public:
    bool Exists(const char16_t*) override { return false; }
    bool Exists(uint32_t, unsigned) override { return false; }
    // Failure is reported at once through the error code and the null result. The completion
    // procedure is not called, so a caller must not wait for it.
    IFilePlatform* Open(const char16_t*, unsigned, FileDataCallback, FileCompletionProc, void*,
                        unsigned* error) override {
        *error = FILE_OPEN_ERROR_NOT_FOUND;
        return nullptr;
    }
    IFilePlatform* Open(uint32_t, unsigned, unsigned, FileDataCallback, FileCompletionProc, void*,
                        unsigned* error) override {
        *error = FILE_OPEN_ERROR_NOT_FOUND;
        return nullptr;
    }
    bool Delete(const char16_t*) override { return false; }
    bool Delete(uint32_t) override { return false; }
};

// Builds a grid of x by y blocks with its corner at the origin. The product must not exceed 16,
// the size of both arrays, and each side must stay within 10, because a coordinate is written as a
// single digit.
FuzzBytes SeedMap(uint32_t x, uint32_t y) {
    CMapWriter writer(1, 1);
    MapParam params = {{0, 0, BLOCK_SIZE * x, BLOCK_SIZE * y}, 0, {}};
    writer.WriteParams(params);
    // The records only point at these strings, so they have to stay unchanged until the writer has
    // serialized them. A later call may overwrite them, as the earlier seed is bytes by then.
    static std::u16string names[16];
    PackMapBlockRecord records[16];
    for (uint32_t i = 0; i < x * y && i < 16; ++i) {
        // Blocks are numbered row by row: with x = 4, i = 6 gives column 2 and row 1, hence
        // m_block_0002_0001.
        names[i] = u"m/Blocks/m_block_000" + std::u16string(1, static_cast<char16_t>(u'0' + i % x)) + u"_000" +
                   std::u16string(1, static_cast<char16_t>(u'0' + i / x)) + u".tblock";
        records[i] = {names[i].c_str()};
    }
    writer.WriteBlocks({{x, y}, x * y, records});
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(SeedMap(4, 4));
        seeds.Add(SeedMap(3, 1));
    });
    // The opener is static because it is used by every later run, long after this function has
    // returned.
    static CNoFiles opener;
    FileSetCustomOpener(&opener);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only pack files reach the reader, as on the loader's path.
    IPackFile* pack = MapFuzzOpenPack(data, size, 0x1000000, 1);
    if (!pack)
        return 0;
    Matrix43 identity;
    identity.SetIdentity();
    CMap* map = MapCreate(u"maps/fuzz.map", identity, 1, 1);
    map->SetModuleCount(MAP_MODULE_AREA);
    const MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, MAP_LOAD_FLAG_BLOCK_CHUNKS};
    IMapModule* params = MapParamsLoad(map, args, pack);
    map->SetModule(MAP_MODULE_PARAMS, params);
    auto* blocks = static_cast<CBlockContext*>(BlockModuleLoad(map, args, pack));
    // The pack is released before the modules are used, so neither may still lean on its memory.
    pack->Release();
    const MapRect rect = map->GetMapRect();
    // Nine points along the rectangle's diagonal, two before it, five from corner to corner and
    // two beyond. For a side from 0 to 1000 they run from -500 to 1500, so coordinates off the
    // grid are asked for too.
    for (float f = -0.5f; f <= 1.5f; f += 0.25f) {
        const Coord3f p = {rect.x0 + (rect.x1 - rect.x0) * f, rect.y0 + (rect.y1 - rect.y0) * f, 0};
        blocks->UpdateFocus(p);
        Coord2u block;
        blocks->GetBlockCoord(p, &block);
        blocks->GetBlockRange({p.x - 5000, p.y - 5000, p.x + 5000, p.y + 5000});
    }
    const Coord2u dims = blocks->GetBlockDims();
    // With a zero dimension there is no block to pin, and the unsigned subtraction below would
    // wrap around.
    if (dims.x && dims.y) {
        // The first and last blocks are the grid's extremes. In a grid of one block they are the
        // same, which is then pinned again after its first unpin.
        for (Coord2u b : {Coord2u{0, 0}, Coord2u{dims.x - 1, dims.y - 1}}) {
            // A pin never waits: the block is loaded or its read is under way.
            CBlockRecord* record = blocks->PinBlock(b);
            if (!record->IsLoaded() && !record->IsReading())
                __builtin_trap();
            record->Unpin();
        }
    }
    // The block context was never set in the map, so it is deleted directly. The parameters' slot
    // is cleared before they are unloaded, so the map holds no dead pointer when it is destroyed.
    MemDelete(blocks);
    map->SetModule(MAP_MODULE_PARAMS, nullptr);
    MapModuleUnloadCommon(params);
    MapDestroy(map);
    return 0;
}
