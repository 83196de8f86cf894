/*
 * Brings up the download services, hands them the local and the main archive, and works out which
 * manifests a launch needs. LaunchContentStart has to come first: s_running gates the attach
 * calls, the lists and the counts, which do nothing or answer empty until it is set. The list
 * functions gather ids per language, drop duplicates and copy the result into the caller's
 * buffers; such ids can then go to LaunchContentCountPending. LaunchContentShutdown clears the
 * flag and takes the services down again.
 */
#include "Vara/Main/Launch/LaunchContent.h"

#include <algorithm>
#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Asset.h"
#include "Services/Asset/AssetPc.h"
#include "Services/Asset/Downloader/AssetDownloader.h"
#include "Services/Asset/Downloader/AssetDownloaderInt.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Asset/MultiArchive/AssetData.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/Asset/MultiArchive/MultiManifest.h"
#include "Services/File3/File.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "Vara/Main/Launch/LaunchTask.h"

namespace {

// Ids up to this one are the player's own files in the local archive.
constexpr uint32_t CONTENT_MAX_LOCAL_ID = 4095;
// Languages are numbered 0 to 5. ContentSelectExtra asks for each of them in turn; the manifests
// of a language beyond this count would end up among the extras of all the others.
constexpr unsigned CONTENT_LANGUAGES = 6;
constexpr unsigned CONTENT_CHINESE = 5;

constinit std::atomic<bool> s_running{false};
constinit uint32_t s_exeBaseId = 0;

// Sorting comes first because std::unique removes only neighbouring duplicates: 7, 3, 7 becomes 3,
// 7, 7 and then 3, 7.
void ContentSortUnique(TArray<uint32_t>* ids) {
    std::sort(ids->begin(), ids->end());
    const uint32_t* end = std::unique(ids->begin(), ids->end());
    ids->SetCount(static_cast<unsigned>(end - ids->begin()));
}

// Takes the ids from the front until the buffer is full. The callers pass sorted lists, so with 10
// ids and room for 8 the two highest are left out, and a log line says so.
void ContentCopyOut(const TArray<uint32_t>& ids, uint32_t* out, unsigned capacity, unsigned* count) {
    unsigned n = 0;
    for (uint32_t id : ids) {
        if (n == capacity)
            break;
        out[n++] = id;
    }
    if (n < ids.Count())
        LogPrintfA(LOG_ERROR, "Launch: %u manifests listed, %u taken.", ids.Count(), capacity);
    *count = n;
}

bool ContentListHas(const TArray<uint32_t>& ids, uint32_t id) {
    for (uint32_t one : ids) {
        if (one == id)
            return true;
    }
    return false;
}

// A language's base manifests: its language manifest and every general one
// that is required or not optional.
void ContentSelectBase(unsigned language, TArray<uint32_t>* ids) { ManifestSelectGeneral(language, ids); }

// A language's extra manifests: every other manifest but the language
// manifests of the other languages.
void ContentSelectExtra(unsigned language, TArray<uint32_t>* ids) {
    TArray<uint32_t> all, base, own, others;
    ManifestGetAllBaseIds(&all);
    ContentSelectBase(language, &base);
    ManifestSelectLanguage(language, &own);
    for (unsigned other = 0; other < CONTENT_LANGUAGES; ++other) {
        if (other != language)
            ManifestSelectLanguage(other, &others);
    }
    // An id outside the base is kept if it is the language's own or belongs to no other language.
    // Testing the own list first keeps a manifest that two languages share.
    for (uint32_t id : all) {
        if (!ContentListHas(base, id) && (ContentListHas(own, id) || !ContentListHas(others, id)))
            ids->Add(id);
    }
}

// Adds a language's manifests: all of them to the patch list, and to the
// required list by the manifest set (0 none, 1 min: the base, 2 core: the
// base, the language's tagged manifests and the general core set, 3 all:
// the base and the extras).
void ContentAddLanguage(uint32_t manifestSet, unsigned language, TArray<uint32_t>* patch, TArray<uint32_t>* required) {
    TArray<uint32_t> base, extra;
    ContentSelectBase(language, &base);
    ContentSelectExtra(language, &extra);
    for (uint32_t id : base)
        patch->Add(id);
    for (uint32_t id : extra)
        patch->Add(id);
    // The default branch serves set 1 and also any number not listed, so an unknown set still
    // requires the base. Ids added twice here are removed later by ContentSortUnique.
    switch (manifestSet) {
    case 0: break;
    case 2:
        for (uint32_t id : base)
            required->Add(id);
        ManifestSelectTagged(language, required);
        ManifestSelectFlagged(required);
        break;
    case 3:
        for (uint32_t id : base)
            required->Add(id);
        for (uint32_t id : extra)
            required->Add(id);
        break;
    default:
        for (uint32_t id : base)
            required->Add(id);
        break;
    }
}

}  // namespace

void LaunchContentStart(const char16_t* server, uint32_t programId, const char* cookie, const char* extra,
                        uint32_t connections, uint32_t patchConnections) {
    (void)extra;
    (void)patchConnections;
    if (s_running.load(std::memory_order_acquire))
        return;
    HttpRequestStartup();
    AssetPcInitialize();
    AssetPcSetDownloadsEnabled(true);
    AssetHttpCreate(server, programId, cookie, 0, 0, connections);
    AssetDownloaderInit(false);
    char16_t setting[16];
    const unsigned length = EnvGetVariable(u"VL_PROGRAM_FILE_ID", 16, setting);
    const char16_t* end = setting;
    // A variable that is unset or does not fit the buffer gives 0. So does one with text left over
    // behind the number, such as "123x", because end must have reached the terminator.
    const uint32_t id = length && length < 16 ? StrToUnsigned(setting, &end, 0) : 0;
    s_exeBaseId = id != 0xffffffffu && !*end ? id : 0;
    LaunchUseContentTasks();
    // Set last and with release order, so that a thread which reads true through
    // LaunchContentIsRunning also sees the setup done before it.
    s_running.store(true, std::memory_order_release);
}

uint32_t LaunchContentGetExeBaseId() { return s_exeBaseId; }

bool LaunchContentIsRunning() { return s_running.load(std::memory_order_acquire); }

// Without running content services there is nothing to attach, which counts as success and not as
// a failed open.
bool LaunchContentAttachLocal(IFileSystem* local) {
    if (!LaunchContentIsRunning())
        return true;
    CArchiveAsync* archive = ArchiveAsyncCreate(local);
    const bool opened = MultiArchiveLocalOpen(archive, CONTENT_MAX_LOCAL_ID);
    archive->Release();
    return opened;
}

void LaunchContentAttachMain(IFileSystem* main) {
    if (!LaunchContentIsRunning() || MultiArchiveGetMainArchive())
        return;
    CArchiveAsync* archive = ArchiveAsyncCreate(main);
    MultiArchiveSetMainArchive(archive);
    archive->Release();
}

// The running flag stays set, so a later LaunchContentShutdown still does its whole work and calls
// AssetDownloaderShutdown a second time.
void LaunchContentStopDownloads() {
    if (LaunchContentIsRunning())
        AssetDownloaderShutdown();
}

void LaunchContentShutdown(uint32_t waitMs) {
    // The exchange lets one caller through, even if two arrive together, and makes the gated
    // functions turn away new calls before the first service goes down.
    if (!s_running.exchange(false, std::memory_order_acq_rel))
        return;
    AssetDownloaderShutdown();
    ManifestShutdown();
    AssetHttpShutdown(waitMs);
    HttpCloseAll();
    AssetPcSetDownloadsEnabled(false);
    MultiArchiveShutdown();  // lets every write land and flushes both archives
    AssetDataClear();
    AssetClearBackend();
    AssetShutdown();
}

bool LaunchContentGetDownloadTotals(LaunchDownloadTotals* totals) {
    *totals = {};
    if (!LaunchContentIsRunning())
        return false;
    uint64_t start = 0;
    AssetDownloaderGetMetric(METRIC_WORKS_FINISHED, &totals->finished, DOWNLOAD_QUEUE_ALL);
    AssetDownloaderGetMetric(METRIC_BYTES_RECEIVED, &totals->bytes, DOWNLOAD_QUEUE_ALL);
    // A start of 0 means no elapsed time. Otherwise the 32-bit subtraction stays right across a
    // clock wrap: from 0xffffff00 to 0x00000100 it gives 512 ms.
    AssetDownloaderGetMetric(METRIC_START_TIME, &start, DOWNLOAD_QUEUE_ALL);
    // The start is a reading of the 32-bit millisecond clock.
    totals->elapsedMs = start ? static_cast<uint32_t>(TimeGetMs() - static_cast<uint32_t>(start)) : 0;
    totals->chunked = AssetDownloaderIsChunked();
    return true;
}

void LaunchContentDisableDelta() { AssetDownloaderDisableDelta(); }

bool LaunchContentHasConnectionTrouble() { return LaunchContentIsRunning() && AssetDownloaderIsFailing(); }

void LaunchContentGetLauncherList(uint32_t* ids, unsigned capacity, unsigned* count) {
    *count = 0;
    if (!LaunchContentIsRunning())
        return;
    const uint32_t id = ManifestFindByName(u"Launcher");
    if (id && capacity) {
        ids[0] = id;
        *count = 1;
    }
}

void LaunchContentGetLists(uint32_t manifestSet, unsigned language, bool withChinese, uint32_t* required,
                           unsigned* requiredCount, uint32_t* patch, unsigned* patchCount, unsigned capacity) {
    *requiredCount = 0;
    *patchCount = 0;
    if (!LaunchContentIsRunning())
        return;
    TArray<uint32_t> all, needed;
    ContentAddLanguage(manifestSet, language, &all, &needed);
    // Chinese is added on top of the chosen language, unless it is that language already.
    if (withChinese && language != CONTENT_CHINESE)
        ContentAddLanguage(manifestSet, CONTENT_CHINESE, &all, &needed);
    ContentSortUnique(&all);
    ContentSortUnique(&needed);
    ContentCopyOut(needed, required, capacity, requiredCount);
    ContentCopyOut(all, patch, capacity, patchCount);
}

uint32_t LaunchContentCountPending(const uint32_t* ids, unsigned count) {
    if (!LaunchContentIsRunning() || !count)
        return 0;
    TArray<uint32_t> list;
    for (unsigned i = 0; i < count; ++i)
        list.Add(ids[i]);
    TArray<CManifestPreparer*> preparers;
    ManifestGetPreparers(list, &preparers);
    ManifestWaitInitialized(preparers);
    uint32_t pending = 0;
    for (CManifestPreparer* preparer : preparers) {
        // A manifest that is not patched yet counts as at least 1 even when it reports nothing
        // remaining. Three preparers, one patched, one with 5 remaining and one with 0, give 6.
        if (preparer->GetState() != MOUNT_STATE_PATCHED)
            pending += preparer->Remaining() ? preparer->Remaining() : 1;
        preparer->Release();
    }
    return pending;
}
