#pragma once
// The program file's own download: the latest build information from the
// content server, and a one-record batch that fetches the program file into
// the local archive, from where the self-update reads it. Nothing here runs
// the file: its bytes are unverified until the self-update has checked its
// signature.

#include <cstdint>

#include "Services/Asset/Downloader/AssetDownloader.h"

class IAssetDownload;

constexpr uint32_t ASSET_EXE_BASE_ID_32 = 0x1002;
constexpr uint32_t ASSET_EXE_BASE_ID_64 = 0x1007;
constexpr unsigned ASSET_EXE_QUEUE = 2;

struct AssetLatestBuild {
    uint32_t buildId;
    uint32_t exeFileId;
    uint32_t exeSize;
    uint32_t rootManifestFileId;
    uint32_t rootManifestSize;
};

// The sizes a server may announce, which size buffers of the launch: the
// program file's, and the root manifest's (a raw manifest's bound).
constexpr uint32_t ASSET_EXE_MAX_BYTES = 256u << 20;

// Reads the five numbers of a complete latest-build request (taking its
// body); missing numbers are 0. False, logged, when the body is empty or a
// size passes its bound (ASSET_EXE_MAX_BYTES, ASSET_HTTP_MANIFEST_MAX_BYTES).
bool AssetHttpParseLatest(IAssetDownload* request, AssetLatestBuild* latest);
// Queues the download of the program file unless the local archive holds
// it at the expected size (then false and no batch). *batch receives a
// reference the caller releases once it has polled IsComplete or IsFailed.
bool AssetDownloadExeQueue(uint32_t baseId, uint32_t fileId, uint32_t expectedSize, IDownloadBatch** batch);
// The downloaded program file's bytes out of the local archive: exactly
// size bytes into the buffer; false when the archive does not hold them.
bool AssetDownloadExeRead(uint32_t fileId, uint32_t size, void* buffer);
