#pragma once
// The one model file a tool command reads, served to the asset interface from
// memory under its own path.

// Reads the file at `path` and makes it the asset interface's only file; its
// asset path (the same path, as UTF-16) is in *assetPath. False when the file
// cannot be opened (the interface then serves an empty file).
bool ModelToolServeFile(const char* path, const char16_t** assetPath);
