#pragma once
// The client's asset back end: archive files come from the main or the local
// archive through the routing; a known file whose content is not at hand is
// downloaded (one download per base id, however many loads wait for it) and
// then loaded from the archive; a stored copy that fails to read is
// downloaded once more. Plain paths are written and deleted on disk.

#include <cstdint>

#include "Services/File3/File.h"

class CLoadHandle;
class ILoadNotify;

// AssetInitialize, then installs the back end below.
void AssetPcInitialize();
// Installs the back end alone (the asset layer runs already).
void AssetPcInstallBackend();
void AssetPcSetDownloadsEnabled(bool enabled);
void AssetPcCloseLoadLog();

// The back end's functions.
bool AssetPcGetInfo(const char16_t* path, uint64_t* size, bool* present);
void AssetPcLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                 CLoadHandle** handle, unsigned priority, FileDataCallback decodeFunc, void* decodeParam);
bool AssetPcWrite(const char16_t* path, uint32_t size, const void* data);
bool AssetPcDelete(const char16_t* path);
void AssetPcPreCache(const char16_t* path);

// Writes a plain (non-archive) file whole; false, logged, when it fails.
bool AssetLocalWriteFile(const char16_t* path, uint32_t size, const void* data);
