/*
 * Writes small page tables in memory, opens them as paged images and checks which pages are solid,
 * loaded, ready or unloaded. The tables and page files go into the static file store of
 * CTexAssets, from which the image loads them; the fixture polls the table load and then hands the
 * image to the test. Pages with a file are loaded on request and count against a memory budget,
 * while solid pages need no file. Further tests cover older table versions, background loading and
 * damaged input. The fixture keeps the images it opens and releases them before it flushes the
 * loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Services/PagedImage/PagedImageFile.h"
#include "Engine/Services/PagedImage/PagedImageTexture.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0xFF0000FF;

// x and y count pages, not texels: with pages of 64 x 64, page (2, 0) begins at texel (128, 0).
struct PageDef {
    uint32_t layer, x, y;
    const char16_t* file;  // null: solid
    uint32_t color = 0;
};

// A page table written with the project's own pack writer: one layer of
// 64 x 64 RGBA pages unless told otherwise.
std::vector<uint8_t> PagedTableBytes(const std::vector<PageDef>& defs, uint32_t flags = PAGED_IMAGE_TABLE_STRIPPED,
                                     uint32_t format = PAGED_IMAGE_FORMAT_RGBA, PagedImageDims dims = {64, 64}) {
    // The second pair is the page size; the tests of zero and huge page sizes pass their values
    // through dims.
    PagedImageLayerDataV3 layer{{1024, 1024}, dims, format, format, format};
    std::vector<PagedImagePageDataV1> pages;
    // A page without a file is marked solid and takes its colour from def.color; a page with a
    // file gets flags of 0.
    for (const PageDef& def : defs)
        pages.push_back({def.layer, {def.x, def.y}, def.file, def.file ? 0u : PAGED_IMAGE_PAGE_SOLID, def.color});
    // The table holds pointers to layer and pages, so pages must be complete before data() is
    // taken, and both must live until the chunk is written.
    PagedImageTableDataV3 table{1, &layer, 0, nullptr, static_cast<uint32_t>(pages.size()), pages.data(), flags};
    IPackFile* pack = PackFileCreateEmpty(PAGED_IMAGE_FILE_TYPE);
    pack->WriteChunk(PAGED_IMAGE_CHUNK_TABLE, 3, PAGED_IMAGE_TABLE_V3, &table);
    TArray<uint8_t> bytes;
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
    pack->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class PagedImageTest : public GrTexTest {
protected:
    // The images are let go first, so a load still under way holds the last reference and ends in
    // the flush, before the base fixture is torn down.
    void TearDown() override {
        for (CPagedImageTexture* image : m_images)
            image->Release();
        m_images.clear();
        PagedImageFlushLoads();
        GrTexTest::TearDown();
    }
    // The creator's reference passes to m_images, so a test must not release the returned image
    // itself. A single poll has to finish the load, which requires that CTexAssets is not holding
    // files back.
    CPagedImageTexture* Open(const std::u16string& name) {
        CPagedImageTexture* image = PagedImageTextureCreate(name.c_str(), LOAD_PRIORITY_NORMAL, LOAD_PRIORITY_NORMAL);
        m_images.push_back(image);
        PagedImagePollLoads();
        EXPECT_EQ(PagedImagePendingLoads(), 0u);
        return image;
    }
    CPagedImageTexture* OpenPages(const std::vector<PageDef>& defs) {
        // The letter follows the number of images opened so far: the first table is
        // maps/tablea.pgtb, the second maps/tableb.pgtb. A second call in one test thus does not
        // overwrite the first table.
        const std::u16string name = u"maps/table" + std::u16string(1, char16_t(u'a' + m_images.size())) + u".pgtb";
        CTexAssets::s_files[name] = PagedTableBytes(defs);
        for (const PageDef& def : defs) {
            // A page whose name contains "missing" is listed in the table but gets no file, which
            // makes its load fail.
            if (def.file && std::u16string(def.file).find(u"missing") == std::u16string::npos)
                CTexAssets::s_files[def.file] = GrTestDds({64, 64}, 1);
        }
        CPagedImageTexture* image = Open(name);
        EXPECT_TRUE(image->IsReady());
        return image;
    }
    // Asks for the one texel at the page's top left corner, enough to touch that page and no
    // neighbour. Page (3, 0) becomes {192, 0, 193, 1}. The answer is ignored because callers look
    // at the texture instead.
    static void Request(CPagedImageTexture* image, uint32_t x, uint32_t y) {
        image->IsRegionReady(0, {x * 64, y * 64, x * 64 + 1, y * 64 + 1}, true);
    }
    std::vector<CPagedImageTexture*> m_images;
};

TEST_F(PagedImageTest, RegionsCoverThePagesTheirTexelsTouch) {
    CPagedImageTexture* image = OpenPages({{0, 0, 0, nullptr, RED},
                                           {0, 1, 0, nullptr, RED},
                                           {0, 0, 1, nullptr, RED},
                                           {0, 1, 1, nullptr, BLUE},
                                           {0, 2, 0, u"pages/a.dds"}});
    ASSERT_EQ(image->GetLayerCount(), 1u);
    EXPECT_EQ(image->GetLayerPageSize(0).x, 64u);
    EXPECT_EQ(image->GetLayerFormat(0), uint32_t{GR_FORMAT_ARGB_8888});
    struct Case {
        // The right and bottom ends are exclusive: x1 = 64 ends with texel 63 in page column 0,
        // while x1 = 65 includes texel 64, which is in column 1.
        PagedImageRect rect;
        bool solid;
        uint32_t color;
    } const cases[] = {
        {{0, 0, 64, 64}, true, RED},       // exactly page (0, 0)
        {{0, 0, 128, 64}, true, RED},      // (0, 0) and (1, 0)
        {{0, 64, 64, 128}, true, RED},     // (0, 1)
        {{0, 64, 65, 128}, false, 0},      // one texel more reaches the blue (1, 1)
        {{64, 64, 128, 128}, true, BLUE},  // the blue page alone
        {{0, 0, 192, 64}, false, 0},       // (2, 0) is not solid
        {{320, 320, 384, 384}, false, 0},  // no such page
        {{10, 10, 10, 20}, false, 0},      // empty
    };
    for (const Case& c : cases) {
        // Starts as a colour no case expects, so the check below proves that a refused region sets
        // the colour to 0 and does not leave it alone.
        uint32_t color = 0x12345678;
        EXPECT_EQ(image->IsRegionSolid(0, c.rect, &color), c.solid) << c.rect.x0 << "," << c.rect.y0;
        EXPECT_EQ(color, c.color) << c.rect.x0 << "," << c.rect.y0;
    }
    // Readiness ignores pages the table lacks; the file page needs a request.
    EXPECT_TRUE(image->IsRegionReady(0, {0, 0, 128, 128}, false));
    EXPECT_TRUE(image->IsRegionReady(0, {320, 320, 384, 384}, false));
    EXPECT_FALSE(image->IsRegionReady(0, {0, 0, 192, 64}, false));
    // The call that requests the file page already answers true, with no Settle() in between.
    EXPECT_TRUE(image->IsRegionReady(0, {0, 0, 192, 64}, true));
    TArray<Coord2u> coords;
    image->CollectLayerPages(0, &coords);
    // Solid pages and the file page are both listed.
    EXPECT_EQ(coords.Count(), 5u);
    uint32_t color = 0;
    EXPECT_TRUE(image->GetPageSolid(0, {1, 1}, &color));
    EXPECT_EQ(color, BLUE);
    EXPECT_FALSE(image->GetPageSolid(0, {2, 0}, nullptr));
}

TEST_F(PagedImageTest, AOnePageBudgetUnloadsTheFirstPageAndNeverMoreThanOne) {
    CPagedImageTexture* image = OpenPages({{0, 0, 0, u"pages/a.dds"},
                                           {0, 1, 0, u"pages/b.dds"},
                                           {0, 2, 0, u"pages/c.dds"},
                                           {0, 3, 0, u"pages/d.dds"}});
    // 64 * 64 * 4 = 16384 bytes, which is 16 KB.
    const uint32_t pageKb = image->GetPageKb(0);
    EXPECT_EQ(pageKb, 16u);  // stripped: one level of 64 x 64 x 4 bytes
    image->SetMemoryBudget(pageKb);
    Request(image, 0, 0);
    ASSERT_NE(image->GetPageTexture(0, {0, 0}), nullptr);
    // A second page would bring the total to 32 KB against a budget of 16, so page (0, 0) has to
    // go.
    Request(image, 1, 0);
    EXPECT_EQ(image->GetPageTexture(0, {0, 0}), nullptr);
    EXPECT_NE(image->GetPageTexture(0, {1, 0}), nullptr);
    EXPECT_EQ(image->GetAllocatedKb(), int32_t(pageKb));
    // Room for three; then the budget shrinks to one and a fourth page loads:
    // only the least recently used page goes, the rest stay over budget.
    image->SetMemoryBudget(3 * pageKb);
    // Page (1, 0) is still loaded, so these two requests bring the total to 48 KB, exactly the
    // budget, and nothing is unloaded.
    Request(image, 0, 0);
    Request(image, 2, 0);
    // Fetching a texture counts as a use. Without this call (1, 0) would be the oldest page and
    // the next load would unload it instead.
    image->GetPageTexture(0, {1, 0});  // touched: (0, 0) is now the oldest
    image->SetMemoryBudget(pageKb);
    // The fourth page would make 64 KB; giving up one page leaves 48, still three times the
    // budget.
    Request(image, 3, 0);
    EXPECT_EQ(image->GetPageTexture(0, {0, 0}), nullptr);
    EXPECT_NE(image->GetPageTexture(0, {1, 0}), nullptr);
    EXPECT_NE(image->GetPageTexture(0, {2, 0}), nullptr);
    EXPECT_EQ(image->GetAllocatedKb(), int32_t(3 * pageKb));
    // A loaded texture becomes ready once its file has arrived.
    Settle();
    EXPECT_TRUE(image->IsPageReady(0, {3, 0}, true));
    EXPECT_FALSE(image->IsPageReady(0, {0, 0}, false));
    image->UnloadPageAt(0, {3, 0});
    image->UnloadPageAt(0, {3, 0});  // a second unload gives nothing back
    EXPECT_EQ(image->GetAllocatedKb(), int32_t(2 * pageKb));
}

TEST_F(PagedImageTest, SolidPagesLoadNoFileAndShareOneTexturePerColour) {
    CPagedImageTexture* image =
        OpenPages({{0, 0, 0, nullptr, RED}, {0, 1, 0, nullptr, RED}, {0, 2, 0, nullptr, BLUE}});
    // Taken after the table was opened, so that the table's own load is not counted.
    const unsigned started = CTexAssets::s_started;
    EXPECT_TRUE(image->IsRegionReady(0, {0, 0, 192, 64}, true));
    EXPECT_EQ(CTexAssets::s_started, started);
    GrTexture* red = image->GetPageTexture(0, {0, 0});
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(image->GetPageTexture(0, {1, 0}), red);
    EXPECT_NE(image->GetPageTexture(0, {2, 0}), red);
    EXPECT_TRUE(image->IsPageReady(0, {2, 0}, true));
    // Solid textures are not charged to the budget, although two of them exist by now.
    EXPECT_EQ(image->GetAllocatedKb(), 0);
    // The cache is the image's own.
    CPagedImageTexture* other = OpenPages({{0, 0, 0, nullptr, RED}});
    EXPECT_NE(other->GetPageTexture(0, {0, 0}), red);
}

TEST_F(PagedImageTest, AMissingPageFileIsLoggedAndLeavesThePageWithoutATexture) {
    CLogCapture log;
    CPagedImageTexture* image = OpenPages({{0, 0, 0, u"pages/missing.dds"}});
    Request(image, 0, 0);
    EXPECT_EQ(image->GetPageTexture(0, {0, 0}), nullptr);
    EXPECT_EQ(image->GetAllocatedKb(), 0);
    EXPECT_TRUE(GrTestLogged(log.Take(), "Unable to open file pages/missing.dds"));
    // Once the file is there, asking again loads it.
    CTexAssets::s_files[u"pages/missing.dds"] = GrTestDds({64, 64}, 1);
    Request(image, 0, 0);
    EXPECT_NE(image->GetPageTexture(0, {0, 0}), nullptr);
    // The page has its texture at this point, so the null comes from the call's refusal to give
    // out bits and not from a failed load.
    EXPECT_EQ(image->GetPageBits(0, {0, 0}), nullptr);
    EXPECT_TRUE(GrTestLogged(log.Take(), "Paged Textures do not expose image bits"));
}

TEST_F(PagedImageTest, AVersionTwoTableKeepsItsPageSizeAndFileNames) {
    // In this older struct the page size is the first pair, not the second. The three formats
    // differ so that the test can tell which one is chosen: with table flags of 0 it is the last,
    // DXT5.
    PagedImageLayerDataV0 layer{{32, 32}, {512, 512}, PAGED_IMAGE_FORMAT_DXT1, PAGED_IMAGE_FORMAT_RGBA,
                                PAGED_IMAGE_FORMAT_DXT5};
    PagedImagePageDataV1 pages[] = {{0, {0, 0}, u"pages/old.dds", 0, 0}, {0, {1, 0}, nullptr, 1, RED}};
    PagedImageTableDataV2 table{1, &layer, 2, pages, 0};
    IPackFile* pack = PackFileCreateEmpty(PAGED_IMAGE_FILE_TYPE);
    // The chunk is written as version 2 with the matching description, so opening the image has to
    // convert it.
    pack->WriteChunk(PAGED_IMAGE_CHUNK_TABLE, 2, PAGED_IMAGE_TABLE_V2, &table);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
    pack->Release();
    CTexAssets::s_files[u"maps/old.pgtb"] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    CTexAssets::s_files[u"pages/old.dds"] = GrTestDds({32, 32}, 1);
    CPagedImageTexture* image = Open(u"maps/old.pgtb");
    ASSERT_TRUE(image->IsReady());
    EXPECT_FALSE(image->IsStripped());
    EXPECT_EQ(image->GetLayerPageSize(0).x, 32u);
    EXPECT_EQ(image->GetLayerFormat(0), uint32_t{GR_FORMAT_DXT5});
    EXPECT_TRUE(image->GetPageSolid(0, {1, 0}, nullptr));
    Request(image, 0, 0);
    EXPECT_NE(image->GetPageTexture(0, {0, 0}), nullptr);
}

TEST_F(PagedImageTest, TablesLoadInTheBackgroundAndKeepTheirImageUntilRead) {
    CTexAssets::s_files[u"maps/slow.pgtb"] = PagedTableBytes({{0, 0, 0, nullptr, RED}});
    // Files are held back until DeliverAll, so the first poll leaves the load pending.
    CTexAssets::s_hold = true;
    // Created without Open, which expects no pending loads after its poll. The image is not in
    // m_images either, so the test releases it itself.
    CPagedImageTexture* image = PagedImageTextureCreate(u"maps/slow.pgtb", LOAD_PRIORITY_NORMAL, LOAD_PRIORITY_NORMAL);
    PagedImagePollLoads();
    EXPECT_FALSE(image->IsReady());
    EXPECT_EQ(PagedImagePendingLoads(), 1u);
    EXPECT_EQ(image->GetRefCount(), 2u);  // the load holds one
    CTexAssets::DeliverAll();
    EXPECT_FALSE(image->IsReady());  // read only when polled
    PagedImagePollLoads();
    EXPECT_TRUE(image->IsReady());
    EXPECT_EQ(image->GetPageCount(), 1u);
    // The load has given its reference back, leaving the one released next.
    EXPECT_EQ(image->GetRefCount(), 1u);
    image->Release();
    // Flushing finishes a load that has not even started, and a load whose
    // image was let go ends with it.
    CPagedImageTexture* flushed =
        PagedImageTextureCreate(u"maps/slow.pgtb", LOAD_PRIORITY_NORMAL, LOAD_PRIORITY_NORMAL);
    m_images.push_back(flushed);
    CPagedImageTexture* dropped =
        PagedImageTextureCreate(u"maps/slow.pgtb", LOAD_PRIORITY_NORMAL, LOAD_PRIORITY_NORMAL);
    // Gives up the creator's reference before any poll, so the load alone keeps this image until
    // the flush. The pointer must not be used afterwards.
    dropped->Release();
    PagedImageFlushLoads();
    EXPECT_EQ(PagedImagePendingLoads(), 0u);
    EXPECT_TRUE(flushed->IsReady());
    EXPECT_EQ(flushed->GetPageCount(), 1u);
}

TEST(PagedImageFileTest, VersionTwoEmbeddedPagesSplitIntoRawAndStrippedPages) {
    uint8_t raw[] = {1, 2, 3};
    uint8_t compressed[] = {9, 8};
    // The first page has 3 raw and 2 compressed bytes, the second has neither. Each becomes one
    // raw and one stripped entry, hence the counts of 2 and 2 below.
    PagedImageEmbeddedPageDataV0 pages[] = {{2, {5, 6}, 3, raw, 2, compressed}, {0, {0, 0}, 0, nullptr, 0, nullptr}};
    PagedImageEmbeddedPagesDataV0 data{2, pages};
    IPackFile* writer = PackFileCreateEmpty(PAGED_IMAGE_FILE_TYPE);
    writer->WriteChunk(PAGED_IMAGE_CHUNK_DATA, 2, PAGED_IMAGE_EMBEDDED_PAGES_V0, &data);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
    writer->Release();
    IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(pack->CanFilter(std::size(PAGED_IMAGE_FILTERS), PAGED_IMAGE_FILTERS));
    // The version 3 chunk locked below exists only through this conversion, as the file was
    // written with version 2.
    pack->Filter(std::size(PAGED_IMAGE_FILTERS), PAGED_IMAGE_FILTERS, nullptr);
    uint32_t size = 0;
    const auto* upgraded =
        static_cast<const PagedImageEmbeddedPagesDataV3*>(pack->LockChunk(PAGED_IMAGE_CHUNK_DATA, 3, &size));
    ASSERT_NE(upgraded, nullptr);
    // The chunk's structs are packed: fields are read into locals first.
    const uint32_t rawCount = upgraded->rawPageCount, strippedCount = upgraded->strippedPageCount;
    ASSERT_EQ(rawCount, 2u);
    ASSERT_EQ(strippedCount, 2u);
    // The copies still carry data pointers from the chunk, so the bytes are compared before
    // UnlockChunk.
    const PagedImageEmbeddedPageDataV3 rawPage = upgraded->rawPages[0];
    const PagedImageEmbeddedPageDataV3 strippedPage = upgraded->strippedPages[0];
    const PagedImageEmbeddedPageDataV3 emptyPage = upgraded->rawPages[1];
    // gtest's comparisons take their arguments by reference, which cannot be bound to a packed
    // field.
    const uint32_t layer = rawPage.layer, y = strippedPage.coord.y;
    const uint32_t rawBytes = rawPage.dataCount, strippedBytes = strippedPage.dataCount;
    const uint32_t emptyBytes = emptyPage.dataCount;
    EXPECT_EQ(layer, 2u);
    EXPECT_EQ(y, 6u);
    ASSERT_EQ(rawBytes, 3u);
    EXPECT_EQ(std::vector<uint8_t>(rawPage.data, rawPage.data + 3), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_EQ(strippedBytes, 2u);
    EXPECT_EQ(std::vector<uint8_t>(strippedPage.data, strippedPage.data + 2), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(emptyBytes, 0u);
    pack->UnlockChunk(PAGED_IMAGE_CHUNK_DATA);
    pack->Release();
}

// An absent file counts as a finished load with no layers or pages, unlike a truncated file, which
// leaves the image not ready.
TEST_F(PagedImageTest, AMissingTableFileMakesAnEmptyReadyImage) {
    CPagedImageTexture* image = Open(u"maps/none.pgtb");
    EXPECT_TRUE(image->IsReady());
    EXPECT_EQ(image->GetLayerCount(), 0u);
    EXPECT_EQ(image->GetPageCount(), 0u);
}

TEST_F(PagedImageTest, DamagedTablesAreLoggedAndNeverEndTheProcess) {
    std::vector<uint8_t> good = PagedTableBytes({{0, 0, 0, nullptr, RED}});
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> notPack(64, 0x41);
    // A bad layer or unreadable file rejects the whole table, while a bad page entry costs just
    // that entry: of two pages, one on the absent layer 3, one remains. The huge page has 2^31 *
    // 64 = 2^37 texels, a product that wraps to 0 in 32 bits.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ready;
        unsigned pages;
    } const cases[] = {
        {"unknown format", PagedTableBytes({{0, 0, 0, nullptr, RED}}, 1, PackFourCC("XXXX")), false, 0},
        {"zero page size", PagedTableBytes({{0, 0, 0, nullptr, RED}}, 1, PAGED_IMAGE_FORMAT_RGBA, {0, 64}), false, 0},
        {"huge page size", PagedTableBytes({{0, 0, 0, nullptr, RED}}, 1, PAGED_IMAGE_FORMAT_RGBA, {1u << 31, 64}),
         false, 0},
        {"page of a missing layer", PagedTableBytes({{3, 0, 0, nullptr, RED}, {0, 1, 0, nullptr, RED}}), true, 1},
        {"page listed twice", PagedTableBytes({{0, 0, 0, nullptr, RED}, {0, 0, 0, nullptr, BLUE}}), true, 1},
        {"truncated", truncated, false, 0},
        {"not a pack file", notPack, false, 0},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier message from satisfying the check at the
        // end.
        CLogCapture log;
        // The same name is overwritten each round while the earlier images are still held in
        // m_images, so each Open has to read the new bytes.
        CTexAssets::s_files[u"maps/bad.pgtb"] = c.bytes;
        CPagedImageTexture* image = Open(u"maps/bad.pgtb");
        EXPECT_EQ(image->IsReady(), c.ready) << c.what;
        EXPECT_EQ(image->GetPageCount(), c.pages) << c.what;
        // Also required of the cases that end up ready: a dropped page must leave a message.
        EXPECT_FALSE(log.Take().empty()) << c.what;
    }
}

}  // namespace
