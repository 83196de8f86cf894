/*
 * Keeps the page records of a tiled image and answers queries about them. PagedImageLoad queues an
 * asset read; a later PagedImagePollLoads hands the finished buffer to ReadTable, which fills the
 * layers, the page array and the hash, and then marks the image ready. The page array owns the
 * records, while the hash and the resident list only point at them. Linking a page into the
 * resident list and counting its memory is left to the derived class; UnloadPage reverses both.
 */
#include "Engine/Services/PagedImage/PagedImageBase.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Services/PagedImage/PagedImageFile.h"
#include "Services/Asset/Asset.h"
#include "Services/FileNameTable/FileNameTable.h"

// Packs the three fields into 12 contiguous bytes, so that the hash depends on exactly the values
// that the key's equality compares.
uint32_t PagedImageKeyHash::Hash(const PagedImageKey& key) {
    uint8_t bytes[12];
    std::memcpy(bytes, &key.layer, 4);
    std::memcpy(bytes + 4, &key.x, 4);
    std::memcpy(bytes + 8, &key.y, 4);
    return HashBytes(bytes, sizeof bytes);
}

// For an unknown code *format is left untouched, so callers must test the result before using it.
bool PagedImageFormatFromCode(uint32_t code, uint32_t* format) {
    switch (code) {
    case PAGED_IMAGE_FORMAT_DXT1:
        *format = GR_FORMAT_DXT1;
        return true;
    case PAGED_IMAGE_FORMAT_DXT5:
        *format = GR_FORMAT_DXT5;
        return true;
    case PAGED_IMAGE_FORMAT_RGBA:
        *format = GR_FORMAT_ARGB_8888;
        return true;
    case PAGED_IMAGE_FORMAT_DDS:
        *format = GR_FORMAT_R_32F;
        return true;
    default:
        return false;
    }
}

// The resident list is intrusive: it is given the byte offset of residentLink inside a page and
// needs no nodes of its own. The creator holds the first reference, as m_refCount starts at 1.
PagedImageBase::PagedImageBase(int memCategory, uint8_t tag)
    : m_layers(21), m_pages(64), m_resident(static_cast<int>(offsetof(PagedImagePage, residentLink))),
      m_names(tag, memCategory), m_memCategory(memCategory), m_tag(tag) {}

PagedImageBase::~PagedImageBase() {
    FreePages();
    for (unsigned i = 0; i < m_solidTextures.Capacity(); ++i) {
        // An entry can hold null when building its texture failed, hence the second test.
        if (m_solidTextures.IsUsed(i) && m_solidTextures.At(i).value)
            m_solidTextures.At(i).value->Release();
    }
}

void PagedImageBase::FreePages() {
    // The links live inside the pages, so the list must let go of them before the pages are
    // deleted.
    m_resident.UnlinkAll();
    for (PagedImagePage* page : m_pages) {
        if (page->texture)
            page->texture->Release();
        MemDelete(page);
    }
    m_pages.Clear();
    m_pageHash.Clear();
}

// Dropping the last reference deletes the object; the caller must not touch it afterwards.
void PagedImageBase::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

PagedImagePage* PagedImageBase::FindPage(unsigned layer, Coord2u coord) const {
    PagedImagePage* const* page = m_pageHash.Get({layer, coord.x, coord.y});
    return page ? *page : nullptr;
}

bool PagedImageBase::HasPage(unsigned layer, Coord2u coord) const { return FindPage(layer, coord) != nullptr; }

// Turns texels into inclusive page indices. As x1 and y1 are exclusive, 1 is subtracted before
// dividing: with pages 256 wide, x from 0 to 256 covers page 0 only, and 0 to 257 covers pages 0
// and 1. The empty test comes first, since an x1 of 0 would wrap around in that subtraction. The
// divisors are not 0 because the table reader refuses such layers.
bool PagedImageBase::PageRange(unsigned layer, const PagedImageRect& rect, uint32_t range[4]) const {
    const Coord2u dims = m_layers[layer].pageDims;
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
        return false;
    range[0] = rect.x0 / dims.x;
    range[1] = rect.y0 / dims.y;
    range[2] = (rect.x1 - 1) / dims.x;
    range[3] = (rect.y1 - 1) / dims.y;
    return true;
}

bool PagedImageBase::IsRegionReady(unsigned layer, const PagedImageRect& rect, bool request) {
    uint32_t range[4];
    // An empty rectangle has nothing to wait for and counts as ready.
    if (!PageRange(layer, rect, range))
        return true;
    bool ready = true;
    for (uint32_t y = range[1]; y <= range[3]; ++y) {
        for (uint32_t x = range[0]; x <= range[2]; ++x) {
            PagedImagePage* page = FindPage(layer, {x, y});
            // A page missing from the table can never load, so it must not hold the region back.
            if (!page)
                continue;
            // The request comes before the test, so a page that gets its texture during the call
            // already counts as ready. The loop does not stop at the first unready page, because
            // the remaining ones must be requested too.
            if (request)
                RequestPage(page);
            if (!page->texture && !page->solid)
                ready = false;
        }
    }
    return ready;
}

bool PagedImageBase::IsRegionSolid(unsigned layer, const PagedImageRect& rect, uint32_t* color) {
    *color = 0;
    uint32_t range[4];
    if (!PageRange(layer, rect, range))
        return false;
    // The first page sets the colour that the others must match. Unlike in IsRegionReady, a
    // missing page makes the answer false.
    const PagedImagePage* first = FindPage(layer, {range[0], range[1]});
    if (!first || !first->solid)
        return false;
    for (uint32_t y = range[1]; y <= range[3]; ++y) {
        for (uint32_t x = range[0]; x <= range[2]; ++x) {
            const PagedImagePage* page = FindPage(layer, {x, y});
            if (!page || !page->solid || page->solidColor != first->solidColor)
                return false;
        }
    }
    *color = first->solidColor;
    return true;
}

GrTexture* PagedImageBase::SolidTexture(uint32_t color, uint32_t textureFlags) {
    // The key holds the colour in the low 32 bits and the flags in the high 32: colour 0xFF000000
    // with flags 1 gives 0x1FF000000. The variable is a reference into the dictionary, so the
    // assignment below stores the texture there; a failed build leaves null and is tried again on
    // the next call.
    GrTexture*& texture = m_solidTextures[uint64_t{color} | uint64_t{textureFlags} << 32];
    if (!texture)
        texture = GrBuildColorTexture(color, textureFlags, m_memCategory, m_tag);
    return texture;
}

GrTexture* PagedImageBase::GetSolidTexture(uint32_t color, uint32_t textureFlags) {
    GrTexture* texture = SolidTexture(color, textureFlags);
    // The dictionary keeps its own reference, so the caller gets a separate one to release.
    if (texture)
        texture->AddRef();
    return texture;
}

void PagedImageBase::UnloadPageAt(unsigned layer, Coord2u coord) {
    PagedImagePage* page = FindPage(layer, coord);
    ASSERTMSG(page, "page");
    // Goes through the virtual UnloadPage, so a derived class can drop its own data as well.
    UnloadPage(page);
}

void PagedImageBase::UnloadPage(PagedImagePage* page) {
    ASSERTMSG(page, "node");
    // Only a resident page holds memory: one unloaded twice gives nothing back.
    const bool resident = page->residentLink.IsLinked();
    // Linked state is read before this call because unlinking clears it. Solid pages are skipped
    // in the count below, so a derived class must not add memory for them either.
    m_resident.Unlink(page);
    if (resident && !page->solid) {
        m_allocatedKb -= static_cast<int32_t>(GetPageKb(page->key.layer));
        ASSERTMSG(m_allocatedKb >= 0, "(int)(m_allocated) >= 0");
    }
    // Runs whether or not the page was resident; clearing the pointer prevents a second release on
    // a repeated call.
    if (page->texture) {
        page->texture->Release();
        page->texture = nullptr;
    }
}

void PagedImageBase::CollectLayerPages(unsigned layer, TArray<Coord2u>* coords) const {
    for (const PagedImagePage* page : m_pages) {
        if (page->key.layer == layer)
            coords->Add({page->key.x, page->key.y});
    }
}

bool PagedImageBase::GetPageSolid(unsigned layer, Coord2u coord, uint32_t* color) const {
    const PagedImagePage* page = FindPage(layer, coord);
    ASSERTMSG(page, "page != NULL");
    if (color)
        *color = page->solidColor;
    // solid holds a masked flag bit, not necessarily 1, so it is compared with 0.
    return page->solid != 0;
}

uint32_t PagedImageBase::GetPageKb(unsigned layer) const {
    const PagedImageLayer& record = m_layers[layer];
    // The shift rounds down to whole KB: a stripped 256 x 256 DXT1 page has 64 x 64 blocks of 8
    // bytes, 32768 bytes, and counts 32. The result depends on m_stripped, so a page must be added
    // and given back under the same setting.
    return static_cast<uint32_t>(GrImageCalcSize(record.format, record.pageDims, m_stripped ? 1 : 0) >> 10);
}

bool PagedImageBase::SaveStripped() {
    LogPrintfA(LOG_DEBUG, "SaveStripped function not defined for non-tool interface");
    return false;
}

// Both outputs become -1, so the caller does not read unset values.
void PagedImageBase::Advance(int32_t out[2]) {
    LogPrintfA(LOG_DEBUG, "Advance function not defined for non-tool interface");
    out[0] = out[1] = -1;
}

void PagedImageBase::Rename() { LogPrintfA(LOG_DEBUG, "Rename function not defined for non-tool interface"); }

void PagedImageBase::SetBits() { LogPrintfA(LOG_DEBUG, "SetBits function not defined for non-tool interface"); }

// --- Reading the table --------------------------------------------------------

namespace {

// The file's structs are packed: their fields are copied out before they
// are passed on by reference.
bool PagedImageLayerFromFile(const PagedImageLayerDataV3& data, unsigned index, PagedImageLayer* layer) {
    const uint32_t code = data.strippedFormat;
    DATA_CHECK(PagedImageFormatFromCode(code, &layer->format), false,
               "paged image: layer %u has the unknown format %08x", index, code);
    const Coord2u dims{data.strippedDims.x, data.strippedDims.y};
    // Zero edges are refused here because PageRange divides by them.
    DATA_CHECK(dims.x && dims.y && dims.x <= PAGED_IMAGE_MAX_PAGE_EDGE && dims.y <= PAGED_IMAGE_MAX_PAGE_EDGE, false,
               "paged image: layer %u has pages of %u x %u texels", index, dims.x, dims.y);
    layer->pageDims = dims;
    return true;
}

}  // namespace

// Works in two stages: the layers are checked in a local array, and only when all of them pass are
// the members changed. After that, a bad page record is skipped on its own and the rest of the
// table is kept.
bool PagedImageBase::ReadTable(IPackFile* pack) {
    DATA_CHECK(pack->CanFilter(std::size(PAGED_IMAGE_FILTERS), PAGED_IMAGE_FILTERS), false,
               "paged image: the table is newer than this program");
    // Filtering must precede the version test, so that an older table is first brought to the
    // layout read below.
    pack->Filter(std::size(PAGED_IMAGE_FILTERS), PAGED_IMAGE_FILTERS, nullptr);
    DATA_CHECK(pack->GetChunkVersion(PAGED_IMAGE_CHUNK_TABLE) == PAGED_IMAGE_VERSION, false,
               "paged image: no page table");
    uint32_t bytes = 0;
    const auto* table =
        static_cast<const PagedImageTableDataV3*>(pack->LockChunk(PAGED_IMAGE_CHUNK_TABLE, PAGED_IMAGE_VERSION, &bytes));
    DATA_CHECK(table, false, "paged image: an empty page table");
    TArray<PagedImageLayer> layers(21);
    bool ok = true;
    for (uint32_t i = 0; ok && i < table->layerCount; ++i)
        ok = PagedImageLayerFromFile(table->layers[i], i, &layers.New());
    if (ok) {
        m_stripped = (table->flags & PAGED_IMAGE_TABLE_STRIPPED) != 0;
        // Layers are appended, so page records must be shifted by the number already present: with
        // 2 layers loaded, layer 0 of this table becomes layer 2.
        const unsigned firstLayer = m_layers.Count();
        for (const PagedImageLayer& layer : layers)
            m_layers.Add(layer);
        for (uint32_t i = 0; i < table->strippedPageCount; ++i) {
            const PagedImagePageDataV1& data = table->strippedPages[i];
            const uint32_t layer = data.layer;
            if (!DATA_CHECK_OK(layer < layers.Count(), "paged image: page %u names layer %u of %u", i, layer,
                               layers.Count()))
                continue;
            const PagedImageKey key{firstLayer + layer, data.coord.x, data.coord.y};
            bool existed = false;
            // This reserves the hash slot, which is filled only once the page is built. Nothing
            // may be added to the hash in between, or the slot number could go stale. Of two
            // records with one key the first wins.
            const unsigned slot = m_pageHash.FindOrAdd(key, &existed);
            if (!DATA_CHECK_OK(!existed, "paged image: page (%u, %u) of layer %u listed twice", key.x, key.y,
                               layer))
                continue;
            auto* page = MemNew<PagedImagePage>(MemCategoryGetPagedImage());
            page->key = key;
            page->solid = data.flags & PAGED_IMAGE_PAGE_SOLID;
            page->solidColor = data.solidColor;
            if (data.filename && PackTextLength(data.filename)) {
                const size_t length = PackTextLength(data.filename);
                // The name is copied because the chunk's memory does not outlive the load. The
                // extra character is the terminator, and an empty name leaves file null.
                auto* name = static_cast<char16_t*>(m_names.AllocAligned((length + 1) * sizeof(char16_t), 2));
                PackTextCopy(data.filename, name, length + 1);
                page->file = name;
            }
            m_pageHash.At(slot).value = page;
            m_pages.Add(page);
        }
    }
    pack->UnlockChunk(PAGED_IMAGE_CHUNK_TABLE);
    return ok;
}

// --- Loading ------------------------------------------------------------------

namespace {

// One table read in progress. It owns the buffer, the load handle and a reference on the image
// until PagedImageComplete frees them.
struct PagedImageRequest {
    char16_t name[PAGED_IMAGE_MAX_PATH];
    PagedImageBase* image;
    uint32_t size;
    void* buffer;
    CLoadHandle* handle;
    TLink<PagedImageRequest> link;
};

constinit TListDeclare<PagedImageRequest, offsetof(PagedImageRequest, link)> s_pagedImagePending;

// A wrong type, a damaged pack or a refused table leaves the image not ready.
void PagedImageReadBuffer(PagedImageRequest* request) {
    const uint32_t type = PackFileGetType(request->size, request->buffer);
    if (!DATA_CHECK_OK(type == PAGED_IMAGE_FILE_TYPE, "paged image: '%S' is not a page table", request->name))
        return;
    IPackFile* pack = PackFileCreateEx(0, request->size, request->buffer, 1, MemCategoryGetPagedImage());
    if (!DATA_CHECK_OK(pack, "paged image: '%S' is damaged", request->name))
        return;
    if (request->image->ReadTable(pack))
        request->image->SetReady();
    pack->Release();
}

// Ends a request whatever its outcome; without a ready handle the table is not read.
void PagedImageComplete(PagedImageRequest* request) {
    if (request->handle && request->handle->IsReady())
        PagedImageReadBuffer(request);
    // The pack reads from this buffer, so it is freed only after PagedImageReadBuffer has released
    // the pack.
    MEM_FREE(request->buffer);
    // This may be the last reference and delete the image, so nothing below uses it.
    request->image->Release();
    if (request->handle)
        request->handle->Release();
    s_pagedImagePending.Unlink(request);
    MemDelete(request);
}

}  // namespace

void PagedImageLoad(PagedImageBase* image, const char16_t* name, unsigned priority) {
    ASSERTMSG(!image->IsReady(), "!m_ready");
    const char16_t* path = FileNameTableRedirectPath(name);
    uint64_t size = 0;
    if (!AssetGetInfo(path, &size, nullptr)) {
        image->SetReady();
        return;
    }
    // A table is at least a pack header, and loads in one 32-bit request.
    if (!DATA_CHECK_OK(size >= 12 && size <= 0xFFFFFFFFu, "paged image: '%S' has %llu bytes", path,
                       static_cast<unsigned long long>(size)))
        return;
    // The name must fit the request's array with its terminator: 259 characters pass, 260 do not.
    if (!DATA_CHECK_OK(StrLen(path) < PAGED_IMAGE_MAX_PATH, "paged image: the name '%S' is too long", path))
        return;
    auto* request = MemNew<PagedImageRequest>(MemCategoryGetPagedImage());
    std::memcpy(request->name, path, (StrLen(path) + 1) * sizeof(char16_t));
    request->image = image;
    // Keeps the image alive until the read completes, even if its owner releases it meanwhile.
    image->AddRef();
    request->size = static_cast<uint32_t>(size);
    request->buffer = MEM_ALLOC(request->size, MemCategoryGetPagedImage());
    request->handle = nullptr;
    s_pagedImagePending.InsertTail(request);
    // The loader gets pointers to the name, buffer and handle inside the request, so the request
    // must stay at its address until completion.
    AssetLoad(request->name, request->size, request->buffer, nullptr, &request->handle, priority, nullptr, nullptr);
}

void PagedImagePollLoads() {
    for (PagedImageRequest* request = s_pagedImagePending.Head(); request;) {
        // The next request is fetched first because completing this one deletes it. A null handle
        // counts as finished, so a read that never started is cleaned up too.
        PagedImageRequest* next = s_pagedImagePending.Next(request);
        if (!request->handle || request->handle->IsIdle())
            PagedImageComplete(request);
        request = next;
    }
}

// First waits for each running read without removing anything from the list, then lets the poll
// complete them all.
void PagedImageFlushLoads() {
    for (PagedImageRequest* request = s_pagedImagePending.Head(); request; request = s_pagedImagePending.Next(request)) {
        if (request->handle && !request->handle->IsIdle())
            AssetLoadFinish(request->name, nullptr, &request->handle);
    }
    PagedImagePollLoads();
}

// A read that has finished but was not polled yet still counts.
unsigned PagedImagePendingLoads() {
    unsigned count = 0;
    for (PagedImageRequest* request = s_pagedImagePending.Head(); request; request = s_pagedImagePending.Next(request))
        ++count;
    return count;
}
