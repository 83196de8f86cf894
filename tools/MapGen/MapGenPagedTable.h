#pragma once
// vl2-mapgen's page tables of paged images: a 'PGTB' pack file of one
// stripped DXT1 layer whose pages are texture files named by file id.
// Kept apart from the map format's own paged-image records, which share
// these names.

#include <cstdint>
#include <vector>

struct MapGenPagedPage {
    uint32_t x, y;
    const char16_t* file;
};

// The table of an image of side x side pixels cut into pages of
// pageTexels texels; false when the pack could not be written.
bool MapGenPagedTableBytes(uint32_t side, uint32_t pageTexels, const std::vector<MapGenPagedPage>& pages,
                           std::vector<uint8_t>* out);
