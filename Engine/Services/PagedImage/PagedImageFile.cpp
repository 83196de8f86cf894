/*
 * Converts older page tables and embedded page data to the version 3 layout, in which raw and
 * stripped pages have separate lists. Each upgrade function reads the old struct, fills the new
 * one and puts arrays, names and bytes in the given heap. The new data therefore does not point
 * into the old, but it lives only as long as that heap.
 */
#include "Engine/Services/PagedImage/PagedImageFile.h"

#include <cstring>

#include "Services/TempHeap/TempHeap.h"

namespace {

// Memory is zeroed, and a count of 0 gives null without touching the heap.
template <class T>
T* PagedImageHeapArray(CTempHeap* heap, uint32_t count) {
    return count ? static_cast<T*>(heap->AllocZero(sizeof(T) * count)) : nullptr;
}

// A copy of a name that may start at any byte, in the heap; null stays null.
const char16_t* PagedImageHeapName(CTempHeap* heap, const char16_t* name) {
    if (!name)
        return nullptr;
    const size_t length = PackTextLength(name);
    auto* copy = static_cast<char16_t*>(heap->AllocAligned((length + 1) * sizeof(char16_t), 2));
    PackTextCopy(name, copy, length + 1);
    return copy;
}

// Gives null when there are no bytes or no source, so memcpy never gets a null pointer.
uint8_t* PagedImageHeapBytes(CTempHeap* heap, const uint8_t* bytes, uint32_t count) {
    if (!count || !bytes)
        return nullptr;
    auto* copy = static_cast<uint8_t*>(heap->Alloc(count));
    std::memcpy(copy, bytes, count);
    return copy;
}

}  // namespace

void PagedImageUpgradeTableV3(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PagedImageTableDataV2*>(oldData);
    auto* to = static_cast<PagedImageTableDataV3*>(newData);
    to->flags = from->flags;
    to->layerCount = from->layerCount;
    to->layers = PagedImageHeapArray<PagedImageLayerDataV3>(heap, from->layerCount);
    for (uint32_t i = 0; i < from->layerCount; ++i) {
        const PagedImageLayerDataV0& old = from->layers[i];
        // The values are matched by position, so their order must follow the fields of
        // PagedImageLayerDataV3.
        to->layers[i] = {old.rawDims, old.dims, old.rawFormat, old.strippedFormat, old.diskFormat};
    }
    // The old single list feeds both new ones: 3 old pages become 3 raw and 3 stripped records.
    to->rawPageCount = to->strippedPageCount = from->pageCount;
    to->rawPages = PagedImageHeapArray<PagedImagePageDataV1>(heap, from->pageCount);
    to->strippedPages = PagedImageHeapArray<PagedImagePageDataV1>(heap, from->pageCount);
    for (uint32_t i = 0; i < from->pageCount; ++i) {
        const PagedImagePageDataV1& old = from->pages[i];
        // Only the stripped record gets the file name; the raw one keeps the position, flags and
        // colour with a null name. ReadTable takes its pages from the stripped list.
        to->rawPages[i] = {old.layer, old.coord, nullptr, old.flags, old.solidColor};
        to->strippedPages[i] = {old.layer, old.coord, PagedImageHeapName(heap, old.filename), old.flags,
                                old.solidColor};
    }
}

void PagedImageUpgradeDataV3(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* from = static_cast<const PagedImageEmbeddedPagesDataV0*>(oldData);
    auto* to = static_cast<PagedImageEmbeddedPagesDataV3*>(newData);
    // Each old page held both forms of its data, so both lists get the same count and order.
    to->rawPageCount = to->strippedPageCount = from->pageCount;
    to->rawPages = PagedImageHeapArray<PagedImageEmbeddedPageDataV3>(heap, from->pageCount);
    to->strippedPages = PagedImageHeapArray<PagedImageEmbeddedPageDataV3>(heap, from->pageCount);
    for (uint32_t i = 0; i < from->pageCount; ++i) {
        const PagedImageEmbeddedPageDataV0& old = from->pages[i];
        // Raw bytes go to the raw list and compressed bytes to the stripped one, each with its own
        // count and its own copy.
        to->rawPages[i] = {old.layer, old.coord, old.rawDataCount,
                           PagedImageHeapBytes(heap, old.rawData, old.rawDataCount)};
        to->strippedPages[i] = {old.layer, old.coord, old.compressedDataCount,
                                PagedImageHeapBytes(heap, old.compressedData, old.compressedDataCount)};
    }
}
