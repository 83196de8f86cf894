// Arbitrary bytes as a paged image's page table ('PGTB' pack file), read
// through the asset layer, then every region query, request and unload on
// what was read. Whatever the bytes, nothing may assert or crash, and the
// resident memory must come back to zero once every page is unloaded.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Services/PagedImage/PagedImageFile.h"
#include "Engine/Services/PagedImage/PagedImageTexture.h"
#include "Services/Asset/Asset.h"
#include "fuzz/FuzzSeeds.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/Img.h"
#include "Services/Timer/Timer.h"

namespace {

// Serves the fuzz input to the asset layer as the only file there is, then drives a paged image
// built on it. The info and load callbacks, installed once at start-up, read s_data and s_size,
// which each run sets before it creates the image. Loads finish inside the call that starts them.
// The run queries and requests the pages of each layer, unloads them, and checks the memory count
// before it releases the image.
constexpr char16_t PAGED_FUZZ_NAME[] = u"fuzz.pgtb";
// Borrowed from the current input, not copied, so it is good only until that run returns.
const uint8_t* s_data = nullptr;
uint32_t s_size = 0;

// Either out parameter may be null. Any other name is refused with both left untouched, so a page
// that names another file finds none, while one that names fuzz.pgtb gets the table's own bytes as
// its image.
bool PagedFuzzInfo(const char16_t* path, uint64_t* size, bool* present) {
    if (std::u16string(path) != PAGED_FUZZ_NAME)
        return false;
    if (size)
        *size = s_size;
    if (present)
        *present = true;
    return true;
}

// Does the whole load before returning, as one piece flagged both first and last. The path is
// ignored, because PagedFuzzInfo admits a single name.
void PagedFuzzLoad(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                   CLoadHandle** handle, unsigned, FileDataCallback decode, void* param) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetPagedImage(), destination, offset, length, notify);
    // This reference lasts until the Release at the end and keeps the load usable through
    // Complete. A caller that passes handle gets a second one of its own, set before Begin.
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    // Clamps the read to the input: with 100 bytes, offset 90 and length 64 give 10. Testing the
    // offset first keeps the unsigned subtraction from wrapping, and an offset at or past the end
    // gives 0.
    const uint32_t n = offset < s_size ? (s_size - offset < length ? s_size - offset : length) : 0;
    // A decoder is called even for 0 bytes, so it still gets the last-piece flag; destination is
    // written here only when there is no decoder.
    if (decode)
        decode(s_data + offset, n, offset, s_size, FILE_DATA_FIRST | FILE_DATA_LAST, param);
    else if (n)
        std::memcpy(destination, s_data + offset, n);
    load->Complete();
    load->Release();
}

// The null device with the modules textures need; the render scene is not
// part of this library.
bool PagedFuzzOpenDevice() {
    ExeThreadStartup();
    ExeWorkerProcStartup();
    ExePlatformStartup();
    ExeFileStartup();
    TimerStartup();
    ImgStartup();
    GrIdStartup();
    GrPerfStartup();
    // The back end has to be chosen before GrDeviceCreate opens a device on it.
    D3d9SelectBackEnd("null");
    uint32_t error = 0;
    const uint32_t size[2] = {64, 64};
    return GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, size) != nullptr;
}

// The table arrives untyped, so version and schema must both describe the struct it points to. The
// result is a copy that outlives the pack.
FuzzBytes PagedFuzzTable(uint32_t version, const void* table, const PackFieldDef* schema) {
    IPackFile* pack = PackFileCreateEmpty(PAGED_IMAGE_FILE_TYPE);
    pack->WriteChunk(PAGED_IMAGE_CHUNK_TABLE, version, schema, table);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

// Seeds: a version 3 table of two layers with solid and file pages, and a
// version 2 table.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        PagedImageLayerDataV3 layers[] = {
            {{512, 512}, {64, 64}, PAGED_IMAGE_FORMAT_RGBA, PAGED_IMAGE_FORMAT_RGBA, PAGED_IMAGE_FORMAT_RGBA},
            {{256, 256}, {32, 16}, PAGED_IMAGE_FORMAT_DXT1, PAGED_IMAGE_FORMAT_DXT5, PAGED_IMAGE_FORMAT_DXT1}};
        // The last page names the input file itself, so its load is served; pages/a.dds is refused
        // by PagedFuzzInfo.
        PagedImagePageDataV1 pages[] = {{0, {0, 0}, nullptr, 1, 0xFFFF0000},
                                        {0, {1, 0}, nullptr, 1, 0xFFFF0000},
                                        {0, {0, 1}, u"pages/a.dds", 0, 0},
                                        {1, {3, 2}, PAGED_FUZZ_NAME, 0, 0}};
        PagedImageTableDataV3 table{2, layers, 0, nullptr, 4, pages, 1};
        seeds.Add(PagedFuzzTable(3, &table, PAGED_IMAGE_TABLE_V3));
        PagedImageLayerDataV0 old{{32, 32}, {512, 512}, 0, PAGED_IMAGE_FORMAT_RGBA, PAGED_IMAGE_FORMAT_DXT1};
        // Takes just the first two pages, both in layer 0, since this table has a single layer.
        PagedImageTableDataV2 tableV2{1, &old, 2, pages, 0};
        seeds.Add(PagedFuzzTable(2, &tableV2, PAGED_IMAGE_TABLE_V2));
    });
    // Without a device no run would test anything, so stop here.
    if (!PagedFuzzOpenDevice())
        __builtin_trap();
    AssetClearBackend();
    AssetSetBackend(&PagedFuzzInfo, &PagedFuzzLoad, nullptr, nullptr, nullptr);
    GrTex2dInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The cap of 1 MiB also keeps the cast to 32 bits below exact.
    if (size > (1u << 20))
        return 0;
    s_data = data;
    s_size = static_cast<uint32_t>(size);
    CPagedImageTexture* image = PagedImageTextureCreate(PAGED_FUZZ_NAME, LOAD_PRIORITY_NORMAL, LOAD_PRIORITY_NORMAL);
    // The layer count and page sizes below come from the table, so its load has to be finished
    // first.
    PagedImageFlushLoads();
    // Room for one page of layer 0, so requests for more pages press against the budget. A table
    // without layers has no page 0 to measure and gets 0.
    image->SetMemoryBudget(image->GetLayerCount() ? image->GetPageKb(0) : 0);
    for (unsigned layer = 0; layer < image->GetLayerCount(); ++layer) {
        const Coord2u dims = image->GetLayerPageSize(layer);
        // With 64 by 64 pages these are exactly one page, a region 129 wide that reaches one pixel
        // into a third column, and an empty one whose left and right are equal.
        const PagedImageRect rects[] = {{0, 0, dims.x, dims.y}, {0, 0, 2 * dims.x + 1, 2 * dims.y}, {5, 5, 5, 9}};
        for (const PagedImageRect& rect : rects) {
            uint32_t color;
            image->IsRegionSolid(layer, rect, &color);
            image->IsRegionReady(layer, rect, true);
        }
        TArray<Coord2u> coords;
        image->CollectLayerPages(layer, &coords);
        for (const Coord2u& coord : coords) {
            // The one pixel at the page's top left corner, so the region touches this page alone:
            // page (3, 2) at 64 by 64 gives 192, 128, 193, 129.
            image->IsRegionReady(layer, {coord.x * dims.x, coord.y * dims.y, coord.x * dims.x + 1,
                                         coord.y * dims.y + 1},
                                 true);
            image->GetPageTexture(layer, coord);
            image->IsPageReady(layer, coord, true);
            image->GetPageSolid(layer, coord, nullptr);
        }
        // A second loop, so that all the layer's pages have been requested before the first is
        // unloaded.
        for (const Coord2u& coord : coords)
            image->UnloadPageAt(layer, coord);
    }
    if (image->GetAllocatedKb() != 0)
        __builtin_trap();
    image->Release();
    GrTex2dAdvance();
    return 0;
}
