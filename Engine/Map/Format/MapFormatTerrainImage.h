/*
 * Describes two versions of one chunk twice over: as packed structs that code can read and write,
 * and as field tables that list the same bytes by name, kind and order. A root record points to
 * two separate parts, the image table and the embedded pages, and each part has its own layout per
 * version. A struct and its field table must change together, and the checks at the end pair them
 * up. The stated sizes add up only with 4-byte pointers and no padding.
 */
#pragma once
// The terrain image chunk 'trni' at versions 2 and 3: the paged image's
// table (layers and pages) and its embedded pages. Version 3 keeps every
// page twice, raw and stripped. Only the fields the upgrade to version 3
// carries are described.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_TRNI = PackFourCC("trni");
inline constexpr unsigned MAP_TRNI_VERSION = 3;

#pragma pack(push, 1)
struct PagedImageLayerV2 {
    uint32_t formats[3];
    uint32_t rawDims[2];
    uint32_t dims[2];
};
// Same 28 bytes as the version 2 layer, but the last pair has another name. Conversion matches
// fields by name, so rawDims carries over while strippedDims starts at zero until the upgrade sets
// it.
struct PagedImageLayerV3 {
    uint32_t formats[3];
    uint32_t rawDims[2];
    uint32_t strippedDims[2];
};
struct PagedImagePageV2 {
    uint32_t layer;
    uint32_t coord[2];
    const char16_t* filename;
    uint32_t flags;
    uint32_t solidColor;
};
// Each count stands directly before its pointer, because one array entry in the field table covers
// both. The size is 4 for flags plus two 8-byte pairs, 20 in all.
struct PagedImageTableDataV2 {
    uint32_t flags;
    uint32_t layerCount;
    PagedImageLayerV2* layers;
    uint32_t pageCount;
    PagedImagePageV2* pages;
};
// No field here is called pages, so a match by name leaves both page lists empty and the upgrade
// has to fill them. Each list has its own count; the layout does not force the two to be equal.
struct PagedImageTableDataV3 {
    uint32_t flags;
    uint32_t layerCount;
    PagedImageLayerV3* layers;
    uint32_t rawPageCount;
    PagedImagePageV2* rawPages;
    uint32_t strippedPageCount;
    PagedImagePageV2* strippedPages;
};
struct PagedImageEmbeddedPageV2 {
    uint32_t layer;
    uint32_t coord[2];
    uint32_t rawDataCount;
    uint8_t* rawData;
    uint32_t compressedDataCount;
    uint8_t* compressedData;
};
// Holds one buffer where version 2 held two, so the record shrinks from 28 to 20 bytes. Neither
// old buffer name matches data, so the bytes do not carry over by name alone.
struct PagedImageEmbeddedPageV3 {
    uint32_t layer;
    uint32_t coord[2];
    uint32_t dataCount;
    uint8_t* data;
};
struct PagedImageEmbeddedPagesDataV2 {
    uint32_t pageCount;
    PagedImageEmbeddedPageV2* pages;
};
struct PagedImageEmbeddedPagesDataV3 {
    uint32_t rawPageCount;
    PagedImageEmbeddedPageV3* rawPages;
    uint32_t strippedPageCount;
    PagedImageEmbeddedPageV3* strippedPages;
};
// Both versions have the same 8-byte root of two pointers and differ only in what these point to.
// Reading a chunk through the wrong version therefore goes wrong only one level down, not at the
// root.
template <class Table, class Pages>
struct MapTerrainImg {
    Table* tableData;
    Pages* pageData;
};
using MapTerrainImgV2 = MapTerrainImg<PagedImageTableDataV2, PagedImageEmbeddedPagesDataV2>;
using MapTerrainImgV3 = MapTerrainImg<PagedImageTableDataV3, PagedImageEmbeddedPagesDataV3>;
#pragma pack(pop)

// A fixed array lies inside the record and has no count or pointer: 3 * 4 bytes of formats plus
// two 8-byte pairs give 28.
inline constexpr PackFieldDef PAGED_IMAGE_LAYER_V2[] = {
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "formats", PACK_SCHEMA_DWORD, 3),
    PackField(PACK_FIELD_DWORD2, "rawDims"),
    PackField(PACK_FIELD_DWORD2, "dims"),
    PackFieldEnd("PagedImageLayerV2", 28),
};
inline constexpr PackFieldDef PAGED_IMAGE_LAYER_V3[] = {
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "formats", PACK_SCHEMA_DWORD, 3),
    PackField(PACK_FIELD_DWORD2, "rawDims"),
    PackField(PACK_FIELD_DWORD2, "strippedDims"),
    PackFieldEnd("PagedImageLayerV3", 28),
};
// Serves the page lists of both table versions, since the page record itself did not change. A
// change here alters versions 2 and 3 together.
inline constexpr PackFieldDef PAGED_IMAGE_PAGE[] = {
    PackField(PACK_FIELD_DWORD, "layer"),      PackField(PACK_FIELD_DWORD2, "coord"),
    PackField(PACK_FIELD_FILENAME, "filename"), PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "solidColor"), PackFieldEnd("PagedImagePage", 24),
};
inline constexpr PackFieldDef PAGED_IMAGE_TABLE_DATA_V2[] = {
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "layers", PAGED_IMAGE_LAYER_V2),
    PackFieldRef(PACK_FIELD_ARRAY, "pages", PAGED_IMAGE_PAGE),
    PackFieldEnd("PagedImageTableDataV2", 20),
};
inline constexpr PackFieldDef PAGED_IMAGE_TABLE_DATA_V3[] = {
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "layers", PAGED_IMAGE_LAYER_V3),
    PackFieldRef(PACK_FIELD_ARRAY, "rawPages", PAGED_IMAGE_PAGE),
    PackFieldRef(PACK_FIELD_ARRAY, "strippedPages", PAGED_IMAGE_PAGE),
    PackFieldEnd("PagedImageTableDataV3", 28),
};
inline constexpr PackFieldDef PAGED_IMAGE_EMBEDDED_PAGE_V2[] = {
    PackField(PACK_FIELD_DWORD, "layer"),
    PackField(PACK_FIELD_DWORD2, "coord"),
    PackFieldRef(PACK_FIELD_ARRAY, "rawData", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "compressedData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PagedImageEmbeddedPageV2", 28),
};
inline constexpr PackFieldDef PAGED_IMAGE_EMBEDDED_PAGE_V3[] = {
    PackField(PACK_FIELD_DWORD, "layer"),
    PackField(PACK_FIELD_DWORD2, "coord"),
    PackFieldRef(PACK_FIELD_ARRAY, "data", PACK_SCHEMA_BYTE),
    PackFieldEnd("PagedImageEmbeddedPageV3", 20),
};
inline constexpr PackFieldDef PAGED_IMAGE_EMBEDDED_PAGES_DATA_V2[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "pages", PAGED_IMAGE_EMBEDDED_PAGE_V2),
    PackFieldEnd("PagedImageEmbeddedPagesDataV2", 8),
};
inline constexpr PackFieldDef PAGED_IMAGE_EMBEDDED_PAGES_DATA_V3[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "rawPages", PAGED_IMAGE_EMBEDDED_PAGE_V3),
    PackFieldRef(PACK_FIELD_ARRAY, "strippedPages", PAGED_IMAGE_EMBEDDED_PAGE_V3),
    PackFieldEnd("PagedImageEmbeddedPagesDataV3", 16),
};
inline constexpr PackFieldDef MAP_TERRAIN_IMG_V2[] = {
    PackFieldRef(PACK_FIELD_PTR, "tableData", PAGED_IMAGE_TABLE_DATA_V2),
    PackFieldRef(PACK_FIELD_PTR, "pageData", PAGED_IMAGE_EMBEDDED_PAGES_DATA_V2),
    PackFieldEnd("MapTerrainImgV2", 8),
};
inline constexpr PackFieldDef MAP_TERRAIN_IMG_V3[] = {
    PackFieldRef(PACK_FIELD_PTR, "tableData", PAGED_IMAGE_TABLE_DATA_V3),
    PackFieldRef(PACK_FIELD_PTR, "pageData", PAGED_IMAGE_EMBEDDED_PAGES_DATA_V3),
    PackFieldEnd("MapTerrainImgV3", 8),
};
// Each check ties a struct to its own field table, so a new record needs a line here as well.
PACK_SCHEMA_CHECK(PagedImageLayerV2, PAGED_IMAGE_LAYER_V2);
PACK_SCHEMA_CHECK(PagedImageLayerV3, PAGED_IMAGE_LAYER_V3);
PACK_SCHEMA_CHECK(PagedImagePageV2, PAGED_IMAGE_PAGE);
PACK_SCHEMA_CHECK(PagedImageTableDataV2, PAGED_IMAGE_TABLE_DATA_V2);
PACK_SCHEMA_CHECK(PagedImageTableDataV3, PAGED_IMAGE_TABLE_DATA_V3);
PACK_SCHEMA_CHECK(PagedImageEmbeddedPageV2, PAGED_IMAGE_EMBEDDED_PAGE_V2);
PACK_SCHEMA_CHECK(PagedImageEmbeddedPageV3, PAGED_IMAGE_EMBEDDED_PAGE_V3);
PACK_SCHEMA_CHECK(PagedImageEmbeddedPagesDataV2, PAGED_IMAGE_EMBEDDED_PAGES_DATA_V2);
PACK_SCHEMA_CHECK(PagedImageEmbeddedPagesDataV3, PAGED_IMAGE_EMBEDDED_PAGES_DATA_V3);
PACK_SCHEMA_CHECK(MapTerrainImgV2, MAP_TERRAIN_IMG_V2);
PACK_SCHEMA_CHECK(MapTerrainImgV3, MAP_TERRAIN_IMG_V3);
