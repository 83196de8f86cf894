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

// The 'comp' data file (at the id the view loads it from), then, when
// textures is set, every source texture its components name.
bool DataGenCompositeFiles(bool textures, TArray<DataGenFile>* files);
