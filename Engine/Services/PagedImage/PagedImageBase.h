#pragma once
// Paged images: a very large image cut into pages (tiles) that are loaded
// and dropped one by one, such as the texture pages of a large map. The base
// reads the page table of a 'PGTB' pack file asynchronously, keeps one record
// per page keyed by (layer, x, y), answers region queries (are all pages of a
// rectangle resident, are they all one colour), shares small solid-colour
// textures between pages of one colour and counts the memory of resident
// pages, in KB, against a budget. A concrete class makes and drops the
// pages' data (RequestPage, UnloadPage).
//
// Everything runs on the client thread; the file read runs in the asset
// loader and is seen only when PagedImagePollLoads runs. Bytes from the file
// are checked: a damaged table is logged and leaves the image not ready.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/List.h"
#include "Services/TempHeap/TempHeap.h"

class GrTexture;
class IPackFile;

// The largest page edge a table may give, the device's largest texture.
inline constexpr uint32_t PAGED_IMAGE_MAX_PAGE_EDGE = 16384;
// File names of tables are at most this many characters with the terminator.
inline constexpr unsigned PAGED_IMAGE_MAX_PATH = 260;

struct PagedImageKey {
    uint32_t layer;
    uint32_t x;
    uint32_t y;
    bool operator==(const PagedImageKey&) const = default;
};
struct PagedImageKeyHash {
    static uint32_t Hash(const PagedImageKey& key);
    static bool Equal(const PagedImageKey& a, const PagedImageKey& b) { return a == b; }
};

struct PagedImagePage {
    PagedImageKey key;
    GrTexture* texture = nullptr;  // one reference while loaded
    const char16_t* file = nullptr;  // null for solid pages and pages without a file
    uint32_t solid = 0;
    uint32_t solidColor = 0;  // ARGB
    TLink<PagedImagePage> residentLink;  // most recently used first
};

struct PagedImageLayer {
    Coord2u pageDims;  // texels
    uint32_t format;   // GR_FORMAT_*
};

// A rectangle of texels of one layer; x1 and y1 are exclusive.
struct PagedImageRect {
    uint32_t x0, y0, x1, y1;
};

class PagedImageBase {
public:
    PagedImageBase(int memCategory, uint8_t tag);
    PagedImageBase(const PagedImageBase&) = delete;
    PagedImageBase& operator=(const PagedImageBase&) = delete;

    void Release();
    void AddRef() { ++m_refCount; }
    unsigned GetRefCount() const { return m_refCount; }

    // Whether every page of the rectangle that the table has is resident or
    // solid; with request, each is asked for first (RequestPage).
    bool IsRegionReady(unsigned layer, const PagedImageRect& rect, bool request);
    // True with the colour when every page of the rectangle exists, is solid
    // and has one colour; *color is 0 otherwise.
    bool IsRegionSolid(unsigned layer, const PagedImageRect& rect, uint32_t* color);
    // The 4 x 4 texture of the colour and texture flags, made on first use
    // and kept by this image; one more reference for the caller.
    GrTexture* GetSolidTexture(uint32_t color, uint32_t textureFlags);
    void SetMemoryBudget(uint32_t kb) { m_budgetKb = kb; }
    uint32_t GetMemoryBudget() const { return m_budgetKb; }
    // KB of resident page memory.
    int32_t GetAllocatedKb() const { return m_allocatedKb; }
    bool IsReady() const { return m_ready; }
    bool IsStripped() const { return m_stripped; }

    // The page must exist (assertion).
    void UnloadPageAt(unsigned layer, Coord2u coord);
    bool HasPage(unsigned layer, Coord2u coord) const;
    unsigned GetLayerCount() const { return m_layers.Count(); }
    Coord2u GetLayerPageSize(unsigned layer) const { return m_layers[layer].pageDims; }
    uint32_t GetLayerFormat(unsigned layer) const { return m_layers[layer].format; }
    // Appends the coordinates of every page of the layer, in table order.
    void CollectLayerPages(unsigned layer, TArray<Coord2u>* coords) const;
    // The page must exist (assertion); color may be null.
    bool GetPageSolid(unsigned layer, Coord2u coord, uint32_t* color) const;
    unsigned GetPageCount() const { return m_pages.Count(); }
    // The memory of one page of the layer in KB as counted against the
    // budget: one level for a stripped image, the whole chain otherwise.
    uint32_t GetPageKb(unsigned layer) const;

    // Operations of the authoring tools: the client logs and does nothing.
    bool SaveStripped();
    void Advance(int32_t out[2]);
    void Rename();
    void SetBits();

    // Asks for one page's data.
    virtual void RequestPage(PagedImagePage* page) = 0;
    // Releases one page's data and gives its memory back.
    virtual void UnloadPage(PagedImagePage* page);
    // The pixels of a page, for images that keep them in memory.
    virtual const uint8_t* const* GetPageBits(unsigned layer, Coord2u coord) = 0;

    // For the loader: reads a table from the pack file; false (logged) when
    // the table is damaged, leaving the image as it was.
    bool ReadTable(IPackFile* pack);
    void SetReady() { m_ready = true; }

protected:
    friend struct MemAccess;
    virtual ~PagedImageBase();

    PagedImagePage* FindPage(unsigned layer, Coord2u coord) const;
    // The shared solid texture without a new reference.
    GrTexture* SolidTexture(uint32_t color, uint32_t textureFlags);
    TList<PagedImagePage>& Resident() { return m_resident; }
    void AddAllocatedKb(uint32_t kb) { m_allocatedKb += static_cast<int32_t>(kb); }
    int MemCategory() const { return m_memCategory; }
    uint8_t Tag() const { return m_tag; }

private:
    // The page range of a rectangle, false for an empty one.
    bool PageRange(unsigned layer, const PagedImageRect& rect, uint32_t range[4]) const;
    void FreePages();

    unsigned m_refCount = 1;
    bool m_ready = false;
    bool m_stripped = false;
    TArray<PagedImageLayer> m_layers;
    TArray<PagedImagePage*> m_pages;  // table order
    TDictionary<PagedImageKey, PagedImagePage*, PagedImageKeyHash> m_pageHash;
    TDictionary<uint64_t, GrTexture*> m_solidTextures;  // (colour, flags) -> texture
    TList<PagedImagePage> m_resident;
    CTempHeap m_names;  // the pages' file names
    uint32_t m_budgetKb = 2048;
    int32_t m_allocatedKb = 0;
    int m_memCategory;
    uint8_t m_tag;
};

// Starts reading the table of the file (asserts that the image is not ready
// yet). A file the asset layer does not know makes the image ready and empty.
void PagedImageLoad(PagedImageBase* image, const char16_t* name, unsigned priority);
// Completes every finished load; the update loops call it repeatedly.
void PagedImagePollLoads();
// Finishes every load now.
void PagedImageFlushLoads();
// Table loads not completed yet.
unsigned PagedImagePendingLoads();
// The GR_FORMAT_* of a layer format code; false for a code it does not know.
bool PagedImageFormatFromCode(uint32_t code, uint32_t* format);
