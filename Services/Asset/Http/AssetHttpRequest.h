#pragma once
// Requests to the content servers: the latest build information, raw
// manifests, whole files (plain or compressed), delta patches and files read
// straight into a caller's buffer. One requester owns an HTTP client that
// keeps connections to the content host and its alternates; every request
// is a GET of a fixed path carrying the access cookie and, for files, an
// optional byte range. Callers hold a reference-counted download handle and
// poll it; an optional notifier hears the end (on an HTTP client thread).
//
// The cookie is an access credential: it is sent and never logged.

#include <cstdint>

#include "Services/StsInetError/StsInetError.h"

class CInetMsg;

// Error codes of the download handles.
constexpr uint32_t ASSET_HTTP_ERROR_STATUS = 4;         // bad status, bad range or length, short file
constexpr uint32_t ASSET_HTTP_ERROR_CONNECTION = 7;     // the HTTP client's connection failure
constexpr uint32_t ASSET_HTTP_ERROR_NO_REQUESTER = 42;  // also the HTTP client's time-out
constexpr uint32_t ASSET_HTTP_ERROR_NOT_FOUND = 51;     // 404

constexpr uint32_t ASSET_HTTP_TIMEOUT_MS = 60000;
constexpr uint32_t ASSET_HTTP_RANGE_END_ALL = 0xffffffffu;
// Bodies are refused (HTTP_ERROR_TOO_LARGE) as soon as they pass what was
// asked: a range's length, and a file's size plus this margin (a compressed
// copy of a file that does not compress is a little larger than the file).
constexpr uint32_t ASSET_HTTP_SIZE_MARGIN = 65536;
// The build information is one short line; a raw manifest lists every file
// of a build.
constexpr uint32_t ASSET_HTTP_LATEST_MAX_BYTES = 4096;
constexpr uint32_t ASSET_HTTP_MANIFEST_MAX_BYTES = 64u << 20;
// The downloader counts the requester as failing above this many
// consecutive counted errors.
constexpr uint32_t ASSET_HTTP_FAILING_STREAK = 4;
// The Host name sent when the content host is a numeric address: a pattern
// with one %u, the program id (a deployment setting).
constexpr char ASSET_HTTP_DEFAULT_HOST_PATTERN[] = "content-%u.vorlane.net";

class IAssetHttpNotify {
public:
    virtual void OnSuccess() = 0;
    virtual void OnError(const StsError& error) = 0;

protected:
    ~IAssetHttpNotify() = default;
};

// The caller's side of one request. GetSize, GetRange, TakeData and
// GetChecksums may be called only once IsComplete is true.
class IAssetDownload {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() = 0;
    virtual bool IsComplete() = 0;
    virtual bool IsFailed() = 0;
    // True when the request was still running and is now cancelled.
    virtual bool Cancel() = 0;
    virtual uint32_t GetSize() = 0;
    // The byte range of the whole entity that the body holds; end inclusive.
    virtual void GetRange(uint32_t* start, uint32_t* end, uint32_t* total) = 0;
    // The body (MEM_FREE by the caller, who now owns it) and its length.
    virtual void* TakeData(uint32_t* length) = 0;
    virtual uint32_t GetBytesReceived() = 0;
    // False when the server sent no checksums (verification is skipped).
    virtual bool GetChecksums(uint32_t* crcRaw, uint32_t* crcExt) = 0;
    virtual void GetError(StsError* error) = 0;

protected:
    virtual ~IAssetDownload() = default;
};

// Replaces any requester. host: "name" or "name:port" (port 80 when none);
// cookieText is sent verbatim as the Cookie header; connectionCount 0
// means 8.
void AssetHttpCreate(const char16_t* host, uint32_t programId, const char* cookieText, uint32_t pathNumber,
                     uint32_t alternateHostCount, uint32_t connectionCount);
// Destroys the requester and waits up to the time for the HTTP clients to
// end their connections.
void AssetHttpShutdown(uint32_t milliseconds);
// Builds a new HTTP client in place of the current one.
void AssetHttpReset();
// True when the HTTP client has closed itself.
bool AssetHttpIsFailed();
// The number of consecutive counted failures (reset by every success).
uint32_t AssetHttpGetFailureStreak();

// The content servers out of reach: since the first connection failure
// (refused, reset, timed out) after the last answer, every retrier announces
// each retry with the wait before it.
struct AssetHttpTrouble {
    uint32_t sinceMs;      // the millisecond clock at the first failure
    uint32_t retries;      // retries announced since
    uint32_t retryWaitMs;  // the wait before the last announced retry
};
// False while the servers answer.
bool AssetHttpGetTrouble(AssetHttpTrouble* trouble);
void AssetHttpNoteRetry(uint32_t waitMs);
// The Host name pattern for numeric content hosts (default above); takes
// effect at the next create or reset.
void AssetHttpSetHostPattern(const char* pattern);

// bitness 32 or 64.
void AssetHttpRequestLatest(IAssetHttpNotify* notify, IAssetDownload** handle, uint32_t bitness);
void AssetHttpRequestManifest(uint32_t buildId, IAssetHttpNotify* notify, IAssetDownload** handle);
// fileSize: the file's size as the caller's record has it, which bounds
// the body (with the range, see above).
void AssetHttpRequestPlainFile(uint32_t fileId, uint32_t rangeStart, uint32_t rangeEnd, uint32_t fileSize,
                               IAssetHttpNotify* notify, IAssetDownload** handle);
void AssetHttpRequestCompressedFile(uint32_t fileId, uint32_t rangeStart, uint32_t rangeEnd, uint32_t fileSize,
                                    IAssetHttpNotify* notify, IAssetDownload** handle);
void AssetHttpRequestPatch(uint32_t srcFileId, uint32_t dstFileId, uint32_t rangeStart, uint32_t rangeEnd,
                           uint32_t fileSize, IAssetHttpNotify* notify, IAssetDownload** handle);
// Reads the whole plain file into the caller's buffer of expectedSize bytes;
// the buffer must outlive the request unless it is cancelled. TakeData
// returns the caller's buffer.
void AssetHttpRequestFileInto(uint32_t fileId, void* buffer, uint32_t expectedSize, IAssetHttpNotify* notify,
                              IAssetDownload** handle);

// The byte range of the whole entity that a reply's body of bodyLength
// bytes holds (end inclusive): its Content-Range header, "bytes
// <start>-<end>/<total>" in base 10, which must describe exactly that body
// within the total; without the header the whole body, except in a 206
// reply, which must have one. False for anything else.
bool AssetHttpReadRange(const CInetMsg* response, uint32_t bodyLength, uint32_t* start, uint32_t* end,
                        uint32_t* total);

// The most bytes a body may hold for a request of the range (end inclusive,
// or ASSET_HTTP_RANGE_END_ALL) of a file of that size.
uint32_t AssetHttpBodyLimit(uint32_t rangeStart, uint32_t rangeEnd, uint32_t fileSize);

// The host list the requester connects to: the host, then for a host name
// with a dot one alternate per count ("x.y" gives "x-b.y", "x-c.y", ...).
// Writes at most maxHosts texts of hostChars each; returns the count.
unsigned AssetHttpBuildHostList(const char* host, uint32_t alternateHostCount, unsigned maxHosts, unsigned hostChars,
                                char* hosts);
