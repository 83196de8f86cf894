/*
 * Gives numbered holders one shared web context, built for the first holder and destroyed when the
 * last lets go. Building it finds the cache root, reads or renews the record that names this
 * build's cache folder, loads the page prologue and registers the reader for game pictures.
 * VaraWebSetBuild has to run before the first VaraWebContextCreate, because the build number
 * decides whether the recorded folder is kept or replaced.
 */
#include "Vara/WebBrowser/VaraWeb.h"

#include <cstring>
#include <string>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Asset/Asset.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/File3/FileId.h"
#include "Vara/Param/Param.h"
#include "Vara/WebBrowser/VaraWebReader.h"

namespace {

struct Shared {
    IWebContext* context = nullptr;
    unsigned refs = 0;
};
Shared s_shared;
// An entry is either null or &s_shared, and s_shared.refs equals the number of entries that are
// not null.
Shared* s_contexts[VARA_WEB_CONTEXTS];
uint32_t s_build;

std::u16string PathOf(uint32_t fileId) {
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, path);
    return path;
}

// A whole archive file read now; false when it is missing or unreadable.
bool ReadWhole(uint32_t fileId, TArray<char>* bytes, uint64_t maxBytes) {
    return VaraWebReadArchiveFile(PathOf(fileId).c_str(), bytes, maxBytes);
}

VaraWebCacheRecord NewRecord() {
    VaraWebCacheRecord record{};
    record.magicHead = VaraWebCacheRecord::MAGIC_HEAD;
    record.magicTail = VaraWebCacheRecord::MAGIC_TAIL;
    // Only the low 16 bits are stored, so build 70000 is kept as 4464. CacheRecord has to cut
    // s_build the same way before comparing.
    record.build = static_cast<uint16_t>(s_build);
    Guid guid;
    CryptRandomSecure(sizeof guid, &guid);
    char16_t text[40];
    GuidToStr(guid, text, 40);
    // This pattern has to match what VaraWebIsCacheFolderName accepts, or the next start would
    // refuse the record and make another folder.
    StrPrintf(record.name, VaraWebCacheRecord::NAME_CHARS, u"vl2cache-{%s}", text);
    return record;
}

std::string Utf8(const char16_t* text) {
    TString<char> out;
    out.AssignToUtf8(text);
    return out.Count() ? out.Str() : "";
}

// The record of file 12, kept for this build or made anew; an old build's
// folder goes with everything in it, but only a folder this program names.
VaraWebCacheRecord CacheRecord(const std::string& root) {
    TArray<char> bytes;
    VaraWebCacheRecord record{};
    const bool valid = ReadWhole(VARA_WEB_CACHE_RECORD_FILE, &bytes, 4096) &&
                       VaraWebReadCacheRecord(bytes.Data(), bytes.Count(), &record);
    // The name is checked as well as the build, since it is about to become part of a path.
    if (valid && record.build == static_cast<uint16_t>(s_build) && VaraWebIsCacheFolderName(record.name))
        return record;
    if (valid && VaraWebIsCacheFolderName(record.name)) {
        TString<char16_t> old;
        old.AssignUtf8((root + "/" + Utf8(record.name)).c_str());
        if (FileIsDirectory(old.Str()))
            FileRemoveDirectoryTree(old.Str());
    } else if (valid) {
        LogPrintf(LOG_ERROR, u"WebBrowser: the cache record names '%s'; it is left alone", record.name);
    }
    record = NewRecord();
    const std::u16string path = PathOf(VARA_WEB_CACHE_RECORD_FILE);
    // A failed write does not stop the browser: the new folder serves this run, but the next start
    // will not find its name.
    if (!AssetWrite(path.c_str(), sizeof record, &record))
        LogPrintf(LOG_ERROR, u"WebBrowser: the cache record could not be written");
    return record;
}

IWebContext* CreateShared() {
    TString<char> root;
    if (!VaraWebCacheRoot(&root)) {
        LogPrintf(LOG_ERROR, u"WebBrowser: no cache folder; pages will not show");
        // Callers still ask for a context here, only with the stub backend, so a missing cache
        // folder costs the pages and not the start.
        WebSettings stub;
        stub.backend = WEB_BACKEND_STUB;
        return WebContextCreate(stub);
    }
    const VaraWebCacheRecord record = CacheRecord(root.Str());
    const std::string folder = std::string(root.Str()) + "/" + Utf8(record.name);
    TString<char16_t> wide;
    wide.AssignUtf8(folder.c_str());
    FileCreatePrivateDirectoryTree(wide.Str());

    TArray<char> prologue;
    if (!ReadWhole(VARA_WEB_PROLOGUE_FILE, &prologue, 16u << 20))
        LogPrintf(LOG_ERROR, u"WebBrowser: the page prologue (file %u) is missing; pages run without it",
                  VARA_WEB_PROLOGUE_FILE);
    // The prologue is passed as a bare pointer without a length, so it needs a terminator. When
    // the file is not found the array is empty and this makes it an empty string.
    prologue.Add(0);

    // The settings point into folder and prologue, which are locals, so both must stay alive and
    // unchanged through the WebContextCreate call.
    WebSettings settings;
    settings.backend = WEB_BACKEND_COHERENT;
    settings.outputDir = folder.c_str();
    settings.prologue = prologue.Data();
    settings.clearCache = ParamGetFlag(PARAM_FLAG_WEBDISABLECACHE);
    IWebContext* context = WebContextCreate(settings);
    // Game pictures by address (coui://ttex/, item/, guild/) for every page.
    if (context)
        context->AddFileReader(new VaraWeb::CVaraReader);
    return context;
}

}  // namespace

namespace {
class CWhole final : public ILoadNotify {
public:
    void OnLoaded(void* data, uint32_t) override { ok = data != nullptr; }
    // Starts false, so a load that never reports counts as failed.
    bool ok = false;
};
}  // namespace

// Looks up the size first, sizes the buffer to it and loads straight into that buffer. The
// contents of bytes mean something only when this returns true.
bool VaraWebReadArchiveFile(const char16_t* path, TArray<char>* bytes, uint64_t maxBytes) {
    bytes->Clear();
    if (!AssetHasBackend())
        return false;
    uint64_t size = 0;
    const char16_t* name = AssetKnownName(path, &size);
    // An empty file counts as missing, and a file of exactly maxBytes is accepted. The limit is
    // tested before the size is narrowed to unsigned below.
    if (!name || !size || size > maxBytes)
        return false;
    bytes->SetCount(static_cast<unsigned>(size));
    CWhole result;
    CLoadHandle* handle = nullptr;
    AssetLoad(name, bytes->Count(), bytes->Data(), &result, &handle, LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
    // The load refers to result and handle, both locals, so it is finished here before result.ok
    // is read and they go out of scope.
    AssetLoadFinish(name, &result, &handle);
    if (handle)
        handle->Release();
    return result.ok;
}

void VaraWebSetBuild(uint32_t build) { s_build = build; }

bool VaraWebReadCacheRecord(const void* data, uint32_t size, VaraWebCacheRecord* record) {
    if (!data || size < sizeof(VaraWebCacheRecord))
        return false;
    std::memcpy(record, data, sizeof *record);
    // Forces a terminator, since the stored bytes may lack one and the name is later measured with
    // StrLen. The record is overwritten even when the magic values then fail.
    record->name[VaraWebCacheRecord::NAME_CHARS - 1] = 0;
    return record->magicHead == VaraWebCacheRecord::MAGIC_HEAD && record->magicTail == VaraWebCacheRecord::MAGIC_TAIL;
}

bool VaraWebIsCacheFolderName(const char16_t* name) {
    static const char16_t PREFIX[] = u"vl2cache-{";
    const unsigned prefix = sizeof PREFIX / sizeof PREFIX[0] - 1;
    // The length must be 10 + 36 + 1 = 47. It is tested first, so the prefix compare and the
    // indexing below stay inside the string.
    if (StrLen(name) != prefix + 36 + 1 || std::memcmp(name, PREFIX, prefix * sizeof(char16_t)) != 0 ||
        name[prefix + 36] != u'}')
        return false;
    for (unsigned i = 0; i < 36; ++i) {
        const char16_t c = name[prefix + i];
        // The hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12. Everything else
        // must be a hex digit, which rules out dots and path separators in a name that may lead to
        // a folder's removal.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
        if (hyphen ? c != u'-' : !hex)
            return false;
    }
    return true;
}

bool VaraWebCacheRoot(TString<char>* out) {
    char16_t cache[ENV_MAX_PATH];
    if (!EnvGetStandardFolder(ENV_FOLDER_CACHE, ENV_MAX_PATH, cache))
        return false;
    const std::string root = Utf8(cache) + "/Vorlane 2";
    TString<char16_t> wide;
    wide.AssignUtf8(root.c_str());
    // out is written only after the folder call succeeds, so a failure leaves the caller's string
    // as it was.
    if (FileCreatePrivateDirectoryTree(wide.Str()) != FILE_CREATE_DIR_OK)
        return false;
    out->Assign(root.c_str());
    return true;
}

IWebContext* VaraWebContextCreate(unsigned context) {
    ASSERTMSG(context < VARA_WEB_CONTEXTS, "No valid case for switch variable 'context'");
    if (context >= VARA_WEB_CONTEXTS)
        return nullptr;
    ASSERTMSG(!s_contexts[context], "s_contexts[context] == NULL");
    if (!s_shared.context)
        s_shared.context = CreateShared();
    // A second create for the same index adds no reference, so one release still balances it.
    // Creating 0 and 1 gives refs 2; releasing both brings it to 0 and destroys the context.
    if (!s_contexts[context])
        ++s_shared.refs;
    s_contexts[context] = &s_shared;
    return s_shared.context;
}

void VaraWebContextRelease(unsigned context) {
    ASSERTMSG(context < VARA_WEB_CONTEXTS && s_contexts[context], "s_contexts[context] != NULL");
    if (context >= VARA_WEB_CONTEXTS || !s_contexts[context])
        return;
    s_contexts[context] = nullptr;
    if (--s_shared.refs)
        return;
    WebContextDestroy(s_shared.context);
    // Cleared so that a later create builds a new context.
    s_shared.context = nullptr;
}

IWebContext* VaraWebContextGet(unsigned context) {
    ASSERTMSG(context < VARA_WEB_CONTEXTS && s_contexts[context], "s_contexts[context] != NULL");
    return context < VARA_WEB_CONTEXTS && s_contexts[context] ? s_contexts[context]->context : nullptr;
}

// One call serves all holders, as they share the context; with none it does nothing.
void VaraWebUpdate() {
    if (s_shared.context)
        s_shared.context->Update();
}
