#pragma once
// The composite data of the playable models and the source textures its
// components paint from, as archive files: vl2-datagen writes them into an
// archive folder, the run command's content server serves the data file.

#include <cstdint>

#include "Core/Collections/Array.h"

struct DataGenFile {
    uint32_t id;
    TArray<uint8_t> bytes;
};

// The guild emblem's part textures (256 x 256): the shield background's
// image, then the star foreground's image, its two colour masks (the star's
// face and its rim) and its cut.
constexpr uint32_t DATAGEN_EMBLEM_TEXTURE_FIRST_ID = 291460;
constexpr uint32_t DATAGEN_EMBLEM_TEXTURES = 5;

// The 'comp' data file (at the id the view loads it from), then, when
// textures is set, every source texture its components name and the
// emblem's part textures.
bool DataGenCompositeFiles(bool textures, TArray<DataGenFile>* files);
