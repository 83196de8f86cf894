// Text models and glyph pages: laid-out text rasterised band by band,
// coloured through the font's ramp and packed into shared 256 x 256 pages.

#include "Engine/Gr/GrFontModel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrDebugFont.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontInt.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTexAtlas.h"
#include "Engine/Gr/Img/ImgFmt.h"

struct GrFontGlyphAlloc {
    uint32_t refs;
    uint32_t page;
    uint32_t rect[4];  // x, y, width, height in texels
    bool queued;       // on the deferred release list
    // The placement on the page's atlas: a handle of the page texture whose
    // last release gives the rectangle back, and the atlas, both held until
    // the allocation is destroyed.
    GrTexture* texture;
    CTextureAtlas* atlas;
};

namespace {

// The glyph pages, shared by all fonts: atlases of 256 x 256 ARGB 4444
// texels in creation order, one level, kept in device memory only.
constexpr uint32_t PAGE_FLAGS = GR_TEXTURE_CPU_ONLY | GR_TEXTURE_DISABLE_MIP_MAPPING;

struct PageCache {
    uint32_t refs = 0;
    TArray<CTextureAtlas*> pages{64};
    std::vector<GrFontGlyphAlloc*> deferred;
    // Each page's texels as last read back (tools and tests).
    std::vector<ImgBits> readback;
};

// The cache outlives the program's statics: a font may go in an exit step
// that runs after them (an exit() from a library's error handler runs the
// static destructors before the steps registered ahead of the cache), and
// must still find its pages. What it holds then is given back by the last
// font, or stays reachable from here.
PageCache& PageCacheGet() {
    alignas(PageCache) static unsigned char s_storage[sizeof(PageCache)];
    static PageCache* const s_cache = new (s_storage) PageCache();
    return *s_cache;
}

struct FrameCounters {
    uint32_t buildsThisFrame;
    uint32_t busyFrames;
    uint32_t accumulated;
    uint32_t frameTime;
};
constinit FrameCounters s_frame = {0, 0, 0, 0};

void PageCacheFreePages() {
    PageCache& cache = PageCacheGet();
    for (CTextureAtlas* atlas : cache.pages)
        GrTexAtlasRelease(atlas);
    cache.pages.Clear();
    for (ImgBits bits : cache.readback)
        ImgMemFree(bits);
    cache.readback.clear();
}

void GlyphAllocDestroy(GrFontGlyphAlloc* alloc) {
    alloc->texture->Release();
    GrTexAtlasRelease(alloc->atlas);
    MemDelete(alloc);
}

// Places the rows [firstRow, firstRow + height) of a band image (width x
// bandHeight texels) on the first page whose atlas takes them, creating a
// page when none does.
GrFontGlyphAlloc* PlaceBand(const uint8_t* image, uint32_t width, uint32_t bandHeight, uint32_t firstRow,
                            uint32_t height) {
    TArray<CTextureAtlas*>& pages = PageCacheGet().pages;
    uint8_t* rows[1] = {const_cast<uint8_t*>(image) + size_t{firstRow} * width * 2};
    const Coord2u bitsDims = {width, bandHeight - firstRow};
    const Coord2u dataDims = {width, height};
    Coord2u position{};
    GrTexture* texture = nullptr;
    uint32_t index = 0;
    for (; index < pages.Count() && !texture; ++index)
        texture = GrTexAtlasAlloc(pages[index], dataDims, rows, GR_FORMAT_ARGB_4444, bitsDims, &position,
                                  MemCategoryGetGrFont());
    if (texture) {
        --index;
    } else {
        pages.Add(GrTexAtlasCreate({GR_FONT_PAGE_SIDE, GR_FONT_PAGE_SIDE}, GR_FORMAT_ARGB_4444, PAGE_FLAGS));
        texture = GrTexAtlasAlloc(pages[index], dataDims, rows, GR_FORMAT_ARGB_4444, bitsDims, &position,
                                  MemCategoryGetGrFont());
        // Bands are laid out no larger than a page.
        ASSERTMSG(texture, "texture");
    }
    GrTexAtlasAddRef(pages[index]);
    GrFontGlyphAlloc* alloc = MemNew<GrFontGlyphAlloc>(MemCategoryGetGrFont());
    *alloc = {1, index, {position.x, position.y, width, height}, false, texture, pages[index]};
    return alloc;
}

// The rows a one-band text is placed with: its ink rows rounded up to a
// multiple of four, at least 4, at most the band.
uint32_t PlacementHeight(uint32_t bands, uint32_t bandHeight, uint32_t minTop, uint32_t maxRows) {
    if (bands > 1)
        return bandHeight;
    const uint32_t d = maxRows - minTop;
    const uint32_t height = d - 4 < 0xFFFFFFF8u ? (d + 4) & ~3u : 4;
    return std::min(height, bandHeight);
}

}  // namespace

void GrFontPageCacheAcquire() {
    ++PageCacheGet().refs;
}

void GrFontPageCacheRelease() {
    ASSERT(PageCacheGet().refs);
    if (--PageCacheGet().refs)
        return;
    for (GrFontGlyphAlloc* alloc : PageCacheGet().deferred)
        GlyphAllocDestroy(alloc);
    PageCacheGet().deferred.clear();
    PageCacheFreePages();
}

void GrFontGlyphAllocAddRef(GrFontGlyphAlloc* alloc) {
    ++alloc->refs;
}

void GrFontGlyphAllocRelease(GrFontGlyphAlloc* alloc) {
    ASSERT(alloc->refs);
    if (--alloc->refs || alloc->queued)
        return;
    // A text that outlives every font (a model released after the last font
    // went) has no frame left to take it from the deferred list: it goes now,
    // as the deferred ones went with the last font.
    if (!PageCacheGet().refs) {
        GlyphAllocDestroy(alloc);
        return;
    }
    alloc->queued = true;
    PageCacheGet().deferred.push_back(alloc);
}

uint32_t GrFontGlyphAllocGetPage(const GrFontGlyphAlloc* alloc) {
    return alloc->page;
}

GrTexture* GrFontGlyphAllocGetTexture(const GrFontGlyphAlloc* alloc) {
    return alloc->texture;
}

void GrFontGlyphAllocGetRect(const GrFontGlyphAlloc* alloc, uint32_t rect[4]) {
    std::memcpy(rect, alloc->rect, sizeof(alloc->rect));
}

GrFontPage::GrFontPage(GrFontPage&& other) noexcept
    : indices(std::move(other.indices)), vertices(std::move(other.vertices)), alloc(other.alloc) {
    other.alloc = nullptr;
}

GrFontPage& GrFontPage::operator=(GrFontPage&& other) noexcept {
    if (this != &other) {
        if (alloc)
            GrFontGlyphAllocRelease(alloc);
        indices = std::move(other.indices);
        vertices = std::move(other.vertices);
        alloc = other.alloc;
        other.alloc = nullptr;
    }
    return *this;
}

GrFontPage::~GrFontPage() {
    if (alloc)
        GrFontGlyphAllocRelease(alloc);
}

namespace {

// The model builder's band images: eight entries of exact sizes, reused
// when a band of the same size comes again. An entry is in the list while
// its image is free, most recently released last.
struct ScratchImage {
    uint32_t dims[2];
    ImgBits image;
};
constexpr uint32_t SCRATCH_IMAGES = 8;
ScratchImage s_scratch[SCRATCH_IMAGES];
uint32_t s_scratchList[SCRATCH_IMAGES] = {0, 1, 2, 3, 4, 5, 6, 7};
uint32_t s_scratchFree = SCRATCH_IMAGES;

void ScratchTake(uint32_t position) {
    std::memmove(s_scratchList + position, s_scratchList + position + 1,
                 (s_scratchFree - position - 1) * sizeof(uint32_t));
    --s_scratchFree;
}

// A band image of the dims and its entry (-1 without one).
ImgBits ScratchAcquire(const uint32_t dims[2], int32_t* entry) {
    for (uint32_t i = 0; i < s_scratchFree; ++i) {
        ScratchImage& scratch = s_scratch[s_scratchList[i]];
        if (scratch.image && scratch.dims[0] == dims[0] && scratch.dims[1] == dims[1]) {
            *entry = static_cast<int32_t>(s_scratchList[i]);
            ScratchTake(i);
            std::memset(scratch.image[0], 0, size_t{dims[0]} * dims[1] * 2);
            return scratch.image;
        }
    }
    ImgBits image = ImgMemAllocEx(GR_FORMAT_ARGB_4444, Coord2u{dims[0], dims[1]}, 1, MemCategoryGetGrFont(), 0, true);
    *entry = -1;
    if (!s_scratchFree)
        return image;
    ScratchImage& lastUsed = s_scratch[s_scratchList[0]];
    ASSERTMSG(lastUsed.dims[0] != dims[0] || lastUsed.dims[1] != dims[1] || !lastUsed.image,
              "lastUsed->dims != dims");
    ImgMemFree(lastUsed.image);
    lastUsed = {{dims[0], dims[1]}, image};
    *entry = static_cast<int32_t>(s_scratchList[0]);
    ScratchTake(0);
    return image;
}

void ScratchReturn(ImgBits image, int32_t entry) {
    if (entry < 0) {
        ImgMemFree(image);
        return;
    }
    s_scratchList[s_scratchFree++] = static_cast<uint32_t>(entry);
}

void ScratchFreeAll() {
    for (ScratchImage& scratch : s_scratch) {
        ImgMemFree(scratch.image);
        scratch = {};
    }
    for (uint32_t i = 0; i < SCRATCH_IMAGES; ++i)
        s_scratchList[i] = i;
    s_scratchFree = SCRATCH_IMAGES;
}

// One band of a laid-out text: its place on a glyph page and its quad.
struct BandQuad {
    GrFontGlyphAlloc* alloc;
    FntVertex vertices[4];
};

// Lays the text out in bands, colours each band into an image (fresh, or a
// scratch image for models), places it on a glyph page and gives its quad.
void LayoutBands(CGrFont* font, const char16_t* text, uint32_t count, float height, float originX, float originY,
                 const FntRectF& rect, FntColorValue colour, uint32_t flags, bool scratch,
                 std::vector<BandQuad>* out) {
    ++s_frame.buildsThisFrame;
    GrFontLayout layout;
    GrFontMeasureUnits(font, text, count, 0xFFFFFFFF, flags, &layout);
    const uint32_t lineHeight = layout.lineHeight;
    FntBand band;
    FntBandInit(&band, height, originX, originY, rect, layout.width, lineHeight);
    const uint32_t bandCount = FntBandGetCount(band);

    uint8_t thresholds[4];
    GrFontGetThresholds(font, thresholds);
    FntColorSetPackRoutine(&FntColorPackArgb4444);
    const uint32_t* ramp = FntColorLookup(GR_FORMAT_ARGB_4444, colour, thresholds);

    // Rasterise and colour every band first: the placement height of a
    // one-band text depends on the ink rows the rasteriser met.
    uint32_t minTop = UINT32_MAX;
    uint32_t maxRows = 0;
    std::vector<ImgBits> images(bandCount);
    std::vector<int32_t> entries(bandCount, -1);
    std::vector<std::array<uint32_t, 2>> dims(bandCount);
    std::vector<std::array<int32_t, 4>> clips(bandCount);
    for (uint32_t i = 0; i < bandCount; ++i) {
        int32_t next = 0;
        FntBandGetClip(band, i, dims[i].data(), clips[i].data(), &next);
        GrFontRasteriseBand(font, &band, i, text, count, flags, &minTop, &maxRows);
        images[i] = scratch ? ScratchAcquire(dims[i].data(), &entries[i])
                            : ImgMemAllocEx(GR_FORMAT_ARGB_4444, Coord2u{dims[i][0], dims[i][1]}, 1,
                                            MemCategoryGetGrFont(), 0, true);
        uint8_t* dest[1] = {images[i][0]};
        const uint8_t* src[1] = {band.levels[0]};
        FontConvert(dest, 0, 0, dims[i][0], src, dims[i].data(), 1, 2, ramp, 2);
    }
    const uint32_t bandHeight = band.m_bandDims[1];
    if (minTop == UINT32_MAX)
        minTop = maxRows = band.range[1];
    const uint32_t placed = PlacementHeight(bandCount, bandHeight, minTop, maxRows);
    // The placed rows start at the first ink row of a one-band text.
    const uint32_t firstRow =
        bandCount > 1 ? 0 : std::min(minTop - std::min(minTop, band.range[1]), bandHeight - placed);

    const float k = height / static_cast<float>(lineHeight);
    float x0 = std::max(originX, rect.minX);
    out->resize(bandCount);
    for (uint32_t i = 0; i < bandCount; ++i) {
        BandQuad& quad = (*out)[i];
        const uint32_t bandWidth = dims[i][0];
        quad.alloc = PlaceBand(images[i][0], bandWidth, dims[i][1], firstRow, placed);
        if (scratch)
            ScratchReturn(images[i], entries[i]);
        else
            ImgMemFree(images[i]);
        const int32_t* c = clips[i].data();
        const uint32_t rowTop = static_cast<uint32_t>(c[1]) + firstRow;
        const uint32_t rowBottom = std::min<uint32_t>(rowTop + placed, static_cast<uint32_t>(c[3]));
        const float x1 = x0 + static_cast<float>(c[2] - c[0] - 1) * k;
        const float yTop = originY + static_cast<float>(lineHeight - rowTop) * k;
        const float yBottom = originY + static_cast<float>(lineHeight - rowBottom) * k;
        // Band-relative texture coordinates, then moved into the page with
        // a 1/512 inset that keeps filtering inside the placed rows.
        const float uRight = static_cast<float>(c[2] - c[0]) / static_cast<float>(bandWidth);
        const float vBottom = static_cast<float>(rowBottom - rowTop) / static_cast<float>(bandHeight);
        const uint32_t ax = quad.alloc->rect[0];
        const uint32_t ay = quad.alloc->rect[1];
        auto u = [&](float value) { return (bandWidth * value + ax) / 256.0f; };
        auto v = [&](float value) { return (bandHeight * value + ay) / 256.0f; };
        constexpr float INSET = 1.0f / 512.0f;
        quad.vertices[0] = {x0, yTop, 0.0f, u(0.0f) + INSET, v(0.0f) + INSET};
        quad.vertices[1] = {x1, yTop, 0.0f, u(uRight) - INSET, v(0.0f) + INSET};
        quad.vertices[2] = {x0, yBottom, 0.0f, u(0.0f) + INSET, v(vBottom) + INSET};
        quad.vertices[3] = {x1, yBottom, 0.0f, u(uRight) - INSET, v(vBottom) + INSET};
        x0 = x1;
    }
}

constexpr uint16_t QUAD_INDICES[6] = {0, 1, 2, 2, 1, 3};

// A text model's hold on its bands' page space, given back when the model
// goes.
struct ModelPages {
    std::vector<GrFontGlyphAlloc*> allocs;
};

void ModelPagesRelease(void* context) {
    ModelPages* pages = static_cast<ModelPages*>(context);
    for (GrFontGlyphAlloc* alloc : pages->allocs)
        GrFontGlyphAllocRelease(alloc);
    MemDelete(pages);
}

}  // namespace

void GrFontBuildModel(CGrFont* fontPtr, const char16_t* text, uint32_t count, float height, float originX,
                      float originY, const FntRectF& rect, FntColorValue colour, uint32_t flags,
                      TArray<GrFontPage>* pages) {
    ASSERT(fontPtr);
    ASSERT(text);
    ASSERT(height > 0);
    std::vector<BandQuad> bands;
    LayoutBands(fontPtr, text, count, height, originX, originY, rect, colour, flags, false, &bands);
    const uint32_t bandCount = static_cast<uint32_t>(bands.size());
    while (pages->Count() > bandCount)
        pages->Pop();
    while (pages->Count() < bandCount)
        pages->Add(GrFontPage());
    for (uint32_t i = 0; i < bandCount; ++i) {
        GrFontPage& page = (*pages)[i];
        if (page.alloc)
            GrFontGlyphAllocRelease(page.alloc);
        page.alloc = bands[i].alloc;
        page.vertices.Assign(bands[i].vertices, 4);
        page.indices.Assign(QUAD_INDICES, 6);
    }
}

GrModel* GrFontCreateModel(CGrFont* fontPtr, const char16_t* text, uint32_t count, float height, float originX,
                           float originY, const FntRectF& rect, FntColorValue colour, uint32_t flags,
                           uint32_t materialBytes, const void* materialData) {
    ASSERT(fontPtr);
    ASSERT(text);
    ASSERT(height > 0);
    std::vector<BandQuad> bands;
    LayoutBands(fontPtr, text, count, height, originX, originY, rect, colour, flags, true, &bands);
    const uint32_t bandCount = static_cast<uint32_t>(bands.size());
    ModelPages* pages = MemNew<ModelPages>(MemCategoryGetGrFont());
    std::vector<GrIdObject*> geosets(bandCount);
    std::vector<GrMaterial*> materials(bandCount);
    bool complete = true;
    for (uint32_t i = 0; i < bandCount; ++i) {
        pages->allocs.push_back(bands[i].alloc);
        GrTexture* texture = bands[i].alloc->texture;
        GrTexture* const textures[1] = {texture};
        materials[i] = materialData
                           ? GrMaterialCreate(materialBytes, materialData, 1, textures, GR_FONT_MODEL_MATERIAL_FLAGS, 0)
                           : GrMaterialCreateFromTexture(texture, 1, GR_FONT_MODEL_MATERIAL_FLAGS, 0);
        GrGeoSet* geoset = GrGeoCreateFromArrays(4, GR_FONT_MODEL_FVF,
                                                 {bands[i].vertices, 6, QUAD_INDICES, MemCategoryGetGrFont(), 1});
        geosets[i] = geoset ? GrGeoAsIdObject(geoset) : nullptr;
        complete = complete && materials[i] && geosets[i];
    }
    auto create = GrDeviceGetSceneHooks().modelCreateFromGeosets;
    GrModel* model = complete && create ? create(bandCount, geosets.data(), materials.data(), &ModelPagesRelease, pages)
                                        : nullptr;
    // The model holds the geosets and materials; the builder keeps nothing.
    for (uint32_t i = 0; i < bandCount; ++i) {
        if (geosets[i])
            geosets[i]->Release();
        if (materials[i])
            materials[i]->Release();
    }
    if (!model)
        ModelPagesRelease(pages);
    return model;
}

void GrFontFrame() {
    if (PageCacheGet().refs)
        GrPerfAddCounter(GR_COUNTER_FONT_PAGES, GrFontGetPageCount());
    if (s_frame.buildsThisFrame > GR_FONT_BUSY_BUILDS) {
        if (!s_frame.busyFrames)
            s_frame.buildsThisFrame = 0;
        ++s_frame.busyFrames;
    } else if (s_frame.busyFrames) {
        --s_frame.busyFrames;
    }
    s_frame.accumulated += s_frame.buildsThisFrame;
    s_frame.buildsThisFrame = 0;
    const uint32_t now = TimeGetMs();
    if (s_frame.accumulated >= GR_FONT_FREQUENT_BUILDS) {
        // The report hook of the developer build; here the debug log.
        LogPrintfA(LOG_DEBUG, "GrFontBuildModel(): Extremely frequent calls. %u pages allocated.",
                   GrFontGetPageCount());
        s_frame.accumulated = 0;
    } else if (s_frame.frameTime && now - s_frame.frameTime > 100) {
        s_frame.accumulated = 0;
    } else if (s_frame.accumulated) {
        --s_frame.accumulated;
    }
    s_frame.frameTime = now;
    GrFontSetFrameTime(now);

    std::vector<GrFontGlyphAlloc*>& deferred = PageCacheGet().deferred;
    for (GrFontGlyphAlloc* alloc : deferred) {
        alloc->queued = false;
        if (!alloc->refs)
            GlyphAllocDestroy(alloc);
    }
    deferred.clear();
}

uint32_t GrFontGetPageCount() {
    return PageCacheGet().pages.Count();
}

ImgBits GrFontGetPageBits(uint32_t page) {
    PageCache& cache = PageCacheGet();
    ASSERTMSG(page < cache.pages.Count(), "page < pages.Count()");
    if (cache.readback.size() <= page)
        cache.readback.resize(page + 1, nullptr);
    ImgBits& bits = cache.readback[page];
    if (!bits)
        bits = ImgMemAllocEx(GR_FORMAT_ARGB_4444, Coord2u{GR_FONT_PAGE_SIDE, GR_FONT_PAGE_SIDE}, 1,
                             MemCategoryGetGrFont(), 0, true);
    GrTexture* texture = GrTexAtlasGetSheet(cache.pages[page]);
    CDxTexture* device = texture ? GrTextureGetDeviceTexture(texture) : nullptr;
    if (device)
        DdiTextureReadLevels(device, 1, reinterpret_cast<void* const*>(bits));
    return bits;
}

GrTexture* GrFontGetPageTexture(uint32_t page) {
    ASSERTMSG(page < PageCacheGet().pages.Count(), "page < pages.Count()");
    return GrTexAtlasGetSheet(PageCacheGet().pages[page]);
}

uint32_t GrFontGetAccumulatedBuilds() {
    return s_frame.accumulated;
}

namespace {

void FontRampAge() {
    FntColorPurge(false);
}

void FontRampPurgeAll() {
    FntColorPurge(true);
}

void GrFontTeardown() {
    GrRenderHooks hooks = GrDeviceGetRenderHooks();
    if (hooks.fontFrame == &GrFontFrame) {
        hooks.fontFrame = nullptr;
        hooks.fontRampAge = nullptr;
        hooks.fontRampPurgeAll = nullptr;
    }
    GrDeviceSetRenderHooks(hooks);
    FntColorPurge(true);
    ScratchFreeAll();
}

}  // namespace

void GrFontStartup() {
    GrRenderHooks hooks = GrDeviceGetRenderHooks();
    if (hooks.fontFrame == &GrFontFrame)
        return;
    // The device runs the font frame step and ages the colour ramps after
    // each frame, and frees every ramp when it goes.
    hooks.fontFrame = &GrFontFrame;
    hooks.fontRampAge = &FontRampAge;
    hooks.fontRampPurgeAll = &FontRampPurgeAll;
    GrDeviceSetRenderHooks(hooks);
    StartupRegisterExit(&GrFontTeardown);
}

void GrFontGetScratchCounts(uint32_t* withImage, uint32_t* free) {
    *withImage = 0;
    for (const ScratchImage& scratch : s_scratch)
        *withImage += scratch.image ? 1 : 0;
    *free = s_scratchFree;
}
