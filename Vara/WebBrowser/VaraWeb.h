#pragma once
// The game's web contexts: the launcher page (0), the in-game web views (1)
// and the web UI (2) share one web context, made on the first request and
// destroyed with the last release. Its kit data lives in a folder of the
// user's cache ($XDG_CACHE_HOME/Vorlane 2/vl2cache-{GUID}, 0700) that the
// cache record (local archive file 12) names; a new build starts a new
// folder and deletes the old one. Client context thread only.

#include <cstdint>

#include "Engine/TolmWeb/TwWebContext.h"

enum VaraWebContextId : unsigned {
    VARA_WEB_CONTEXT_LAUNCHER = 0,
    VARA_WEB_CONTEXT_VARA = 1,
    VARA_WEB_CONTEXT_UI = 2,
    VARA_WEB_CONTEXTS = 3,
};

// Archive files: the cache record (local) and the page prologue.
constexpr uint32_t VARA_WEB_CACHE_RECORD_FILE = 12;
constexpr uint32_t VARA_WEB_PROLOGUE_FILE = 605677;

// The cache record as stored: 532 bytes, little-endian.
struct VaraWebCacheRecord {
    static constexpr uint32_t MAGIC_HEAD = 0x50415241;
    static constexpr uint32_t MAGIC_TAIL = 0x4E4F4944;
    static constexpr unsigned NAME_CHARS = 260;
    uint32_t magicHead;
    uint16_t build;
    char16_t name[NAME_CHARS];  // "vl2cache-{GUID}", zero-filled
    uint16_t zero;
    uint32_t magicTail;
};
static_assert(sizeof(VaraWebCacheRecord) == 532);

// The build that writes new cache records (set once at start-up).
void VaraWebSetBuild(uint32_t build);

IWebContext* VaraWebContextCreate(unsigned context);
void VaraWebContextRelease(unsigned context);
IWebContext* VaraWebContextGet(unsigned context);
// Once a frame: updates the shared context, when there is one.
void VaraWebUpdate();
// A whole archive file read now by its archive path; false when it is
// missing, larger than maxBytes or unreadable.
bool VaraWebReadArchiveFile(const char16_t* path, TArray<char>* bytes, uint64_t maxBytes);

// The record in the bytes of file 12: false for one too short or without
// both magic values.
bool VaraWebReadCacheRecord(const void* data, uint32_t size, VaraWebCacheRecord* record);
// Whether a folder name is one this program made ("vl2cache-{GUID}").
bool VaraWebIsCacheFolderName(const char16_t* name);
// "$XDG_CACHE_HOME/Vorlane 2" (made 0700 when missing); false without one.
bool VaraWebCacheRoot(TString<char>* out);
