#pragma once
// The model files a tool command reads, served to the asset interface from
// memory under their own paths.

#include <cstdint>
#include <vector>

// Reads the file at `path` and makes it the asset interface's only file; its
// asset path (the same path, as UTF-16) is in *assetPath. False when the file
// cannot be opened (the interface then serves an empty file).
bool ModelToolServeFile(const char* path, const char16_t** assetPath);

// Adds bytes that a command made as a file under `path` (replacing one of
// the same path) and serves them; the returned path lives as long as the file.
const char16_t* ModelToolServeBytes(const char16_t* path, std::vector<uint8_t> bytes);
