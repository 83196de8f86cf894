#pragma once
// The client's side of the content servers: the asset layer with its back
// end, the requester (with the access cookie) and the downloader, the two
// archives handed to the asset routing, and the patcher tasks of the launch
// that talk to them. Nothing here runs unless a content server was named.

#include <cstdint>

class IFileSystem;

// Starts the asset layer, the requester for the server ("host" or
// "host:port") and the downloader, and makes the launch use the content
// tasks. connections 0: the requester's default.
void LaunchContentStart(const char16_t* server, uint32_t programId, const char* cookie, const char* extra,
                        uint32_t connections, uint32_t patchConnections);
bool LaunchContentIsRunning();
// The opened archives, for the asset routing (no-ops when not running).
// False when the local archive's file list cannot be read.
bool LaunchContentAttachLocal(IFileSystem* local);
void LaunchContentAttachMain(IFileSystem* main);
// Stops the downloader (the client thread's shutdown).
void LaunchContentStopDownloads();
// Ends the requester, the manifests, the routing and the asset layer, and
// writes what the archives still hold in memory (before they close).
void LaunchContentShutdown(uint32_t waitMs);
bool LaunchContentHasConnectionTrouble();

// What the downloader did since it started: the transfers it finished, the
// bytes it received, the milliseconds since its start, and whether it
// fetches in ranges. False (and zeros) without a content server.
struct LaunchDownloadTotals {
    uint64_t finished;
    uint64_t bytes;
    uint64_t elapsedMs;
    bool chunked;
};
bool LaunchContentGetDownloadTotals(LaunchDownloadTotals* totals);

// The manifest lists of the launch: the launcher's own files and the
// manifests of a language (0 English .. 5 Chinese) for a manifest set (0
// none, 1 min, 2 core, 3 all), with Chinese's as well when withChinese. The
// patch list holds the language's base and extra manifests; the required
// list what must be present before play. Both sorted without duplicates;
// empty before the root manifest is known.
void LaunchContentGetLauncherList(uint32_t* ids, unsigned capacity, unsigned* count);
void LaunchContentGetLists(uint32_t manifestSet, unsigned language, bool withChinese, uint32_t* required,
                           unsigned* requiredCount, uint32_t* patch, unsigned* patchCount, unsigned capacity);
// Delta patches are not fetched: every changed file comes whole.
void LaunchContentDisableDelta();
// How many files of the listed manifests still need fetching.
uint32_t LaunchContentCountPending(const uint32_t* ids, unsigned count);

// The file id under which the content servers publish this platform's
// program (the setting VL_PROGRAM_FILE_ID, decimal or 0x hexadecimal); 0
// when none is set: the running program is then always current.
uint32_t LaunchContentGetExeBaseId();
