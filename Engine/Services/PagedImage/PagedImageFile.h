/*
 * Describes the two chunks of a paged-image file twice over: as packed structs that code reads,
 * and as field tables that name the same members in the same order for the pack-file layer. The
 * version arrays list one schema per file version, with an upgrade function where a version has
 * one, and the filter array ties each chunk code to its version array. A layout change therefore
 * has to be made in the struct, its field table and the version array together, or the parts stop
 * describing the same bytes.
 */
#pragma once
// The paged-image file: a pack file of type 'PGTB' with the page table (chunk
// 'PGTB') and, in files the authoring tools write, embedded page data (chunk
// 'DATA'). Both chunks have versions 0 to 3; the client reads version 3 and
// older files are upgraded on load.

#include <cstdint>

#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t PAGED_IMAGE_FILE_TYPE = PackFourCC("PGTB");
inline constexpr uint32_t PAGED_IMAGE_CHUNK_TABLE = PackFourCC("PGTB");
inline constexpr uint32_t PAGED_IMAGE_CHUNK_DATA = PackFourCC("DATA");
// Equals the last index of both version arrays below, so it has to move together with them.
inline constexpr unsigned PAGED_IMAGE_VERSION = 3;

// Page flags bit 0: every texel is solidColor. Table flags bit 0: stripped.
inline constexpr uint32_t PAGED_IMAGE_PAGE_SOLID = 0x1;
inline constexpr uint32_t PAGED_IMAGE_TABLE_STRIPPED = 0x1;

// Layer format codes (the stripped format names the pixel format).
inline constexpr uint32_t PAGED_IMAGE_FORMAT_DXT1 = PackFourCC("DXT1");
inline constexpr uint32_t PAGED_IMAGE_FORMAT_DXT5 = PackFourCC("DXT5");
inline constexpr uint32_t PAGED_IMAGE_FORMAT_RGBA = PackFourCC("RGBA");
// The explicit \0 supplies the fourth character, which keeps the literal as long as the other
// codes.
inline constexpr uint32_t PAGED_IMAGE_FORMAT_DDS = PackFourCC("DDS\0");

#pragma pack(push, 1)
// Holds sizes as well as page coordinates; the field tables describe it with a single
// PACK_FIELD_DWORD2 entry.
struct PagedImageDims {
    uint32_t x;
    uint32_t y;
};
struct PagedImageLayerDataV0 {  // versions 0 to 2
    PagedImageDims dims;
    PagedImageDims rawDims;
    uint32_t diskFormat;
    uint32_t rawFormat;
    uint32_t strippedFormat;
};
// Has the same 28 bytes as the older layout but in another order: dims is gone, strippedDims is
// new and diskFormat moved to the end. The size cannot tell the two apart, so convert member by
// member and never by copying the whole struct.
struct PagedImageLayerDataV3 {
    PagedImageDims rawDims;
    PagedImageDims strippedDims;
    uint32_t rawFormat;
    uint32_t strippedFormat;
    uint32_t diskFormat;
};
// Packing puts filename at offset 12, directly after coord; natural alignment of an 8-byte pointer
// would push it to 16 and shift flags as well.
struct PagedImagePageDataV0 {
    uint32_t layer;
    PagedImageDims coord;
    const char16_t* filename;  // may start at any byte: read with PackTextCopy
    uint32_t flags;
};
struct PagedImagePageDataV1 {  // versions 1 to 3
    uint32_t layer;
    PagedImageDims coord;
    const char16_t* filename;
    uint32_t flags;
    uint32_t solidColor;  // ARGB
};
struct PagedImageTableDataV0 {
    uint32_t layerCount;
    PagedImageLayerDataV0* layers;
    uint32_t pageCount;
    PagedImagePageDataV0* pages;
};
// Differs from version 0 only in the element type of pages. Both tables take 16 bytes in the
// schema, so the version alone tells whether a page is 20 or 24 bytes long.
struct PagedImageTableDataV1 {
    uint32_t layerCount;
    PagedImageLayerDataV0* layers;
    uint32_t pageCount;
    PagedImagePageDataV1* pages;
};
struct PagedImageTableDataV2 {
    uint32_t layerCount;
    PagedImageLayerDataV0* layers;
    uint32_t pageCount;
    PagedImagePageDataV1* pages;
    uint32_t flags;
};
// Raw and stripped pages are separate lists with their own counts, so an index into one says
// nothing about the other; match pages by layer and coord.
struct PagedImageTableDataV3 {
    uint32_t layerCount;
    PagedImageLayerDataV3* layers;
    uint32_t rawPageCount;
    PagedImagePageDataV1* rawPages;
    uint32_t strippedPageCount;
    PagedImagePageDataV1* strippedPages;
    uint32_t flags;
};
// One entry carries both forms of a page, each with its own byte count.
struct PagedImageEmbeddedPageDataV0 {  // versions 0 to 2
    uint32_t layer;
    PagedImageDims coord;
    uint32_t rawDataCount;
    uint8_t* rawData;
    uint32_t compressedDataCount;
    uint8_t* compressedData;
};
// Has a single byte array; whether it is raw or stripped follows from the list of
// PagedImageEmbeddedPagesDataV3 that holds the entry.
struct PagedImageEmbeddedPageDataV3 {
    uint32_t layer;
    PagedImageDims coord;
    uint32_t dataCount;
    uint8_t* data;
};
struct PagedImageEmbeddedPagesDataV0 {  // versions 0 to 2
    uint32_t pageCount;
    PagedImageEmbeddedPageDataV0* pages;
};
struct PagedImageEmbeddedPagesDataV3 {
    uint32_t rawPageCount;
    PagedImageEmbeddedPageDataV3* rawPages;
    uint32_t strippedPageCount;
    PagedImageEmbeddedPageDataV3* strippedPages;
};
#pragma pack(pop)

// The closing 28 is the sum of the fields: two pairs of dwords (16) and three dwords (12).
inline constexpr PackFieldDef PAGED_IMAGE_LAYER_V0[] = {
    PackField(PACK_FIELD_DWORD2, "dims"),       PackField(PACK_FIELD_DWORD2, "rawDims"),
    PackField(PACK_FIELD_DWORD, "diskFormat"),  PackField(PACK_FIELD_DWORD, "rawFormat"),
    PackField(PACK_FIELD_DWORD, "strippedFormat"), PackFieldEnd("PagedImageLayerData", 28),
};
inline constexpr PackFieldDef PAGED_IMAGE_LAYER_V3[] = {
    PackField(PACK_FIELD_DWORD2, "rawDims"),       PackField(PACK_FIELD_DWORD2, "strippedDims"),
    PackField(PACK_FIELD_DWORD, "rawFormat"),      PackField(PACK_FIELD_DWORD, "strippedFormat"),
    PackField(PACK_FIELD_DWORD, "diskFormat"),     PackFieldEnd("PagedImageLayerData", 28),
};
// The 20 counts four bytes for the file name reference: 4 + 8 + 4 + 4. It is the schema's size,
// which differs from sizeof the struct where pointers take eight bytes.
inline constexpr PackFieldDef PAGED_IMAGE_PAGE_V0[] = {
    PackField(PACK_FIELD_DWORD, "layer"),   PackField(PACK_FIELD_DWORD2, "coord"),
    PackField(PACK_FIELD_FILENAME, "filename"), PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PagedImagePageData", 20),
};
// Version 0 plus solidColor at the end, hence 20 + 4 = 24.
inline constexpr PackFieldDef PAGED_IMAGE_PAGE_V1[] = {
    PackField(PACK_FIELD_DWORD, "layer"),   PackField(PACK_FIELD_DWORD2, "coord"),
    PackField(PACK_FIELD_FILENAME, "filename"), PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "solidColor"),  PackFieldEnd("PagedImagePageData", 24),
};
// One PACK_FIELD_ARRAY entry stands for two struct members, the count and the pointer after it, at
// 4 + 4 bytes. Two arrays give 16, and no separate entry may be added for a count.
inline constexpr PackFieldDef PAGED_IMAGE_TABLE_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "layers", PAGED_IMAGE_LAYER_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "pages", PAGED_IMAGE_PAGE_V0),
    PackFieldEnd("PagedImageTableData", 16),
};
inline constexpr PackFieldDef PAGED_IMAGE_TABLE_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "layers", PAGED_IMAGE_LAYER_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "pages", PAGED_IMAGE_PAGE_V1),
    PackFieldEnd("PagedImageTableData", 16),
};
inline constexpr PackFieldDef PAGED_IMAGE_TABLE_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "layers", PAGED_IMAGE_LAYER_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "pages", PAGED_IMAGE_PAGE_V1),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PagedImageTableData", 20),
};
// Three arrays and the flags: 3 * 8 + 4 = 28. The raw and stripped lists share the page schema of
// version 1.
inline constexpr PackFieldDef PAGED_IMAGE_TABLE_V3[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "layers", PAGED_IMAGE_LAYER_V3),
    PackFieldRef(PACK_FIELD_ARRAY, "rawPages", PAGED_IMAGE_PAGE_V1),
    PackFieldRef(PACK_FIELD_ARRAY, "strippedPages", PAGED_IMAGE_PAGE_V1),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PagedImageTableData", 28),
};
// 4 for the layer, 8 for the coord and 8 for each of the two byte arrays make 28; version 3 has
// one array less and so 20.
inline constexpr PackFieldDef PAGED_IMAGE_EMBEDDED_PAGE_V0[] = {
    PackField(PACK_FIELD_DWORD, "layer"),
    PackField(PACK_FIELD_DWORD2, "coord"),
    PackFieldRef(PACK_FIELD_ARRAY, "rawData", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "compressedData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PagedImageEmbeddedPageData", 28),
};
inline constexpr PackFieldDef PAGED_IMAGE_EMBEDDED_PAGE_V3[] = {
    PackField(PACK_FIELD_DWORD, "layer"),
    PackField(PACK_FIELD_DWORD2, "coord"),
    PackFieldRef(PACK_FIELD_ARRAY, "data", PACK_SCHEMA_BYTE),
    PackFieldEnd("PagedImageEmbeddedPageData", 20),
};
inline constexpr PackFieldDef PAGED_IMAGE_EMBEDDED_PAGES_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "pages", PAGED_IMAGE_EMBEDDED_PAGE_V0),
    PackFieldEnd("PagedImageEmbeddedPagesData", 8),
};
inline constexpr PackFieldDef PAGED_IMAGE_EMBEDDED_PAGES_V3[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "rawPages", PAGED_IMAGE_EMBEDDED_PAGE_V3),
    PackFieldRef(PACK_FIELD_ARRAY, "strippedPages", PAGED_IMAGE_EMBEDDED_PAGE_V3),
    PackFieldEnd("PagedImageEmbeddedPagesData", 16),
};
// Pairs each struct with its own field table; a struct added for a new version needs its line here
// too.
PACK_SCHEMA_CHECK(PagedImageLayerDataV0, PAGED_IMAGE_LAYER_V0);
PACK_SCHEMA_CHECK(PagedImageLayerDataV3, PAGED_IMAGE_LAYER_V3);
PACK_SCHEMA_CHECK(PagedImagePageDataV0, PAGED_IMAGE_PAGE_V0);
PACK_SCHEMA_CHECK(PagedImagePageDataV1, PAGED_IMAGE_PAGE_V1);
PACK_SCHEMA_CHECK(PagedImageTableDataV0, PAGED_IMAGE_TABLE_V0);
PACK_SCHEMA_CHECK(PagedImageTableDataV1, PAGED_IMAGE_TABLE_V1);
PACK_SCHEMA_CHECK(PagedImageTableDataV2, PAGED_IMAGE_TABLE_V2);
PACK_SCHEMA_CHECK(PagedImageTableDataV3, PAGED_IMAGE_TABLE_V3);
PACK_SCHEMA_CHECK(PagedImageEmbeddedPageDataV0, PAGED_IMAGE_EMBEDDED_PAGE_V0);
PACK_SCHEMA_CHECK(PagedImageEmbeddedPageDataV3, PAGED_IMAGE_EMBEDDED_PAGE_V3);
PACK_SCHEMA_CHECK(PagedImageEmbeddedPagesDataV0, PAGED_IMAGE_EMBEDDED_PAGES_V0);
PACK_SCHEMA_CHECK(PagedImageEmbeddedPagesDataV3, PAGED_IMAGE_EMBEDDED_PAGES_V3);

// Version 2 to 3: the layers' stripped size is the old size; every page
// becomes a raw page without a file and a stripped page with a copy of its
// file name (table), or a raw page of the raw bytes and a stripped page of
// the compressed ones (data). New arrays live in the pack file's heap.
void PagedImageUpgradeTableV3(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PagedImageUpgradeDataV3(void* context, const void* oldData, void* newData, CTempHeap* heap);

// The index is the file version. Versions 0 to 2 only append fields (solidColor to the page, then
// flags to the table), whereas version 3 reorders the layer and splits the page list, which is why
// it brings a function.
inline constexpr PackVersion PAGED_IMAGE_TABLE_VERSIONS[] = {
    {PAGED_IMAGE_TABLE_V0, nullptr, 0},
    {PAGED_IMAGE_TABLE_V1, nullptr, 0},
    {PAGED_IMAGE_TABLE_V2, nullptr, 0},
    {PAGED_IMAGE_TABLE_V3, PagedImageUpgradeTableV3, 0},
};
// Versions 0 to 2 share one layout, but the entry is repeated so that the index stays the version.
inline constexpr PackVersion PAGED_IMAGE_DATA_VERSIONS[] = {
    {PAGED_IMAGE_EMBEDDED_PAGES_V0, nullptr, 0},
    {PAGED_IMAGE_EMBEDDED_PAGES_V0, nullptr, 0},
    {PAGED_IMAGE_EMBEDDED_PAGES_V0, nullptr, 0},
    {PAGED_IMAGE_EMBEDDED_PAGES_V3, PagedImageUpgradeDataV3, 0},
};
// The 4 is the length of each version array, PAGED_IMAGE_VERSION + 1. A longer array needs a
// larger number here.
inline constexpr PackFilter PAGED_IMAGE_FILTERS[] = {
    {PAGED_IMAGE_CHUNK_TABLE, 4, PAGED_IMAGE_TABLE_VERSIONS},
    {PAGED_IMAGE_CHUNK_DATA, 4, PAGED_IMAGE_DATA_VERSIONS},
};
