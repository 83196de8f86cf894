// The corruption analyser: for every corrupt block the archive layer logged
// in "CorruptArchive.log" (and dumped into "Corrupt-<xid>.dat"), fetches the
// server's copy of the file, compares the block byte by byte and writes a
// report "CorruptAnalysis.txt" beside the log, ready to paste into a forum
// post. The manifests of the latest build name each logged file's base and
// its length; the server's compressed copy is decoded to that length.
// Offsets and sizes in the log come from outside: a record whose block lies
// outside the server's copy or the dump is skipped with a line.

#include "Vara/Main/Launch/LaunchAnalyzer.h"

#include <cstdlib>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Services/Asset/Downloader/AssetDownloadExe.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Main/Launch/LaunchContentTask.h"
#include "Vara/Main/MainProduct.h"

namespace {

constexpr unsigned ANALYZE_PATH_CHARS = 260;
constexpr unsigned ANALYZE_LIMIT = 16;  // rows per file and files, unless full
constexpr unsigned ANALYZE_ROW_BYTES = 16;
constexpr unsigned ANALYZE_ATTEMPTS = 5;
constexpr uint32_t ANALYZE_RETRY_MS = 500;
constexpr char ANALYZE_XID_MARK[] = "Xid: 2-0x";
// The length of the mark: "Xid: 2-0x" is nine characters, so the digits of a line that opens with
// it start at index 9. A changed mark needs a changed number here.
constexpr unsigned ANALYZE_XID_AT = 9;
constexpr uint32_t ANALYZE_LATEST_BITNESS = 32;

// A file of the build: its base and its uncompressed length.
struct AnalyzeFile {
    uint32_t baseId;
    uint32_t size;
};

// One "Key: value" line; false when the key differs or the value is no number.
bool AnalyzeField(const char* line, const char* key, int base, uint32_t* value) {
    const char* colon = strchr(line, ':');
    // The key must match whole: the text before the first colon has to be as long as the key, so
    // "FileId" does not pass for "File". The length is tested first, which keeps strncmp within
    // both strings.
    if (!colon || static_cast<size_t>(colon - line) != strlen(key) || strncmp(line, key, colon - line))
        return false;
    char* end = nullptr;
    const unsigned long parsed = strtoul(colon + 1, &end, base);
    // An end that has not moved past the colon means strtoul found no digits. A second colon may
    // follow the number, so "FileId: 0x10:0x20" reads as 0x10, while a letter right behind it, as
    // in "12k" read as decimal, refuses the line. The caller's value is written only on success.
    if (end == colon + 1 || (*end && *end != ':' && *end != '\r' && *end != ' ') || parsed > 0xffffffffu)
        return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

bool AnalyzeIsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

// A small state machine: field counts the numbers read so far, from 0 to FIELDS. Below FIELDS the
// next line must carry the key at that index; at FIELDS the parser waits for the xid line, which
// completes the record and sets field back to 0.
void LaunchAnalyzerParseLog(const char* text, TArray<LaunchCorruptRecord>* records) {
    // The order of the rows is the order the log's lines must have, and each offset says where the
    // number lands. Values are copied in as four raw bytes, so each member named here has to be a
    // uint32_t.
    static constexpr struct {
        const char* key;
        int base;
        size_t offset;
    } fields[] = {
        {"Reason", 10, offsetof(LaunchCorruptRecord, reason)},
        {"FileId", 16, offsetof(LaunchCorruptRecord, fileId)},
        {"TotalBytes", 10, offsetof(LaunchCorruptRecord, totalBytes)},
        {"BlockOffset", 10, offsetof(LaunchCorruptRecord, blockOffset)},
        {"BlockBytes", 10, offsetof(LaunchCorruptRecord, blockBytes)},
        {"DecodeOffset", 10, offsetof(LaunchCorruptRecord, decodeOffset)},
        {"DecodeBytes", 10, offsetof(LaunchCorruptRecord, decodeBytes)},
    };
    constexpr unsigned FIELDS = sizeof fields / sizeof fields[0];
    LaunchCorruptRecord record = {};
    unsigned field = 0;
    char line[256];
    for (const char* at = text; *at;) {
        const char* end = strchr(at, '\n');
        const size_t length = end ? static_cast<size_t>(end - at) : strlen(at);
        // Only the first 255 characters of a longer line are looked at, but the read position
        // moves on by the full length, so the rest is not taken for a line of its own.
        const size_t copied = length < sizeof line - 1 ? length : sizeof line - 1;
        memcpy(line, at, copied);
        line[copied] = 0;
        at += length + (end ? 1 : 0);
        // A "Reason" line after the numbers starts the next record: the one
        // before it never got its xid line.
        if (field == FIELDS && strncmp(line, "Reason:", 7) == 0)
            field = 0;
        if (field < FIELDS) {
            // A dropped record may have left numbers behind; they are cleared before the first
            // field is read. The members the log does not carry, baseId and uncompressedBytes,
            // start at 0 this way.
            if (field == 0)
                record = {};
            uint32_t value = 0;
            if (AnalyzeField(line, fields[field].key, fields[field].base, &value)) {
                memcpy(reinterpret_cast<uint8_t*>(&record) + fields[field].offset, &value, sizeof value);
                ++field;
            } else {
                field = 0;
            }
            continue;
        }
        if (!strstr(line, ANALYZE_XID_MARK))
            continue;  // the read position, or another line the writer adds
        // Reset before the checks below, so that a record with a short or non-hexadecimal xid is
        // dropped and the next line is read as a new first field.
        field = 0;
        if (copied < ANALYZE_XID_AT + LAUNCH_XID_CHARS)
            continue;
        memcpy(record.xid, line + ANALYZE_XID_AT, LAUNCH_XID_CHARS);
        record.xid[LAUNCH_XID_CHARS] = 0;
        // The xid names a file: only hexadecimal digits may reach a path.
        bool hex = true;
        for (unsigned i = 0; i < LAUNCH_XID_CHARS; ++i)
            hex = hex && AnalyzeIsHexDigit(record.xid[i]);
        if (hex) {
            record.baseId = record.fileId;
            records->Add(record);
        }
    }
}

namespace {

class CAnalyzeTask final : public TContentTask<ApPatcher> {
public:
    // The thread is started last, once m_folder holds the path, because Run needs the folder and
    // m_full from its first steps on.
    CAnalyzeTask(const char16_t* folder, bool full) : m_full(full) {
        StrCopy(m_folder, folder, ANALYZE_PATH_CHARS);
        StartThread(u"PatchAnalyzer");
    }
    // Stops the thread while the members still exist: Run works on m_text and m_folder until it
    // returns.
    ~CAnalyzeTask() override { StopThread(); }

private:
    // Writes one line to the program's log and appends the same text to m_text, which WriteReport
    // saves at the end. Messages sent straight to LogPrintfA do not reach the report.
    template <class... A>
    void Out(const char* format, const A&... args) {
        char line[512];
        StrPrintf(line, sizeof line, format, args...);
        LogPrintfA(LOG_PERF, "%s", line);
        const size_t length = strlen(line);
        for (size_t i = 0; i < length; ++i)
            m_text.Add(line[i]);
        m_text.Add('\r');
        m_text.Add('\n');
    }

    bool ReadFile(const char16_t* name, TArray<uint8_t>* bytes) {
        char16_t path[ANALYZE_PATH_CHARS];
        PathJoin(path, m_folder, name, ANALYZE_PATH_CHARS);
        CPlatformFile* file = nullptr;
        if (!FileOpen(path, FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &file, nullptr))
            return false;
        const bool read = file->ReadAll(bytes);
        file->Release();
        return read;
    }

    // Each step feeds the next: the parsed log says which files matter, GetFileList gives their
    // bases and lengths, Analyse needs those lengths to decode the server's copy, and WriteReport
    // saves what Out has gathered. A missing log or file list fails the task before any report is
    // written.
    void Run() override {
        Out("[spoiler]");
        TArray<uint8_t> log;
        if (!ReadFile(u"CorruptArchive.log", &log)) {
            LogPrintfA(LOG_ERROR, "Couldn't find '%s'. Perhaps you have no corrupted files?", "CorruptArchive.log");
            return Fail(TASK_RESULT_NOT_STARTED);
        }
        // The bytes read are no C string, and the parser runs until it meets a NUL, so one is
        // added. An empty log becomes an empty string and yields no records.
        log.Add(0);
        TArray<LaunchCorruptRecord> logged;
        LaunchAnalyzerParseLog(reinterpret_cast<const char*>(log.Data()), &logged);
        TDictionary<uint32_t, AnalyzeFile> files;
        if (!GetFileList(&files))
            return Fail(TASK_RESULT_NOT_STARTED);
        TArray<LaunchCorruptRecord> records;
        for (LaunchCorruptRecord record : logged) {
            const AnalyzeFile* file = files.Get(record.fileId);
            // A file the latest build does not list has no known length to decode to, so it cannot
            // be compared. Only the debug log mentions it, not the report.
            if (!file) {
                LogPrintfA(LOG_DEBUG, "Skipping unknown file 0x%08x (probably too old)", record.fileId);
                continue;
            }
            record.baseId = file->baseId;
            record.uncompressedBytes = file->size;
            records.Add(record);
        }
        // The largest unsigned value serves as "no limit". The same number bounds the files
        // analysed here and the rows shown for each of them in Analyse.
        const unsigned limit = m_full ? ~0u : ANALYZE_LIMIT;
        if (!m_full) {
            Out("Only showing a maximum of %u results for each of a maximum of %u files (out of %u total)",
                ANALYZE_LIMIT, ANALYZE_LIMIT, records.Count());
            Out("To override this limitation, run with -analyzeFull. Warning: this may generate a very large log!");
        }
        unsigned analysed = 0;
        for (const LaunchCorruptRecord& record : records) {
            if (analysed == limit || Cancelled())
                break;
            SetProgress({0, records.Count() - analysed, 0});
            // Only a record that was really compared counts towards the limit: of 20 records whose
            // first 5 are skipped, the other 15 are all analysed. A cancel leaves the loop, but
            // the text gathered until then is still closed and written.
            analysed += Analyse(record, limit) ? 1 : 0;
        }
        Out("[/spoiler]");
        WriteReport();
    }

    // Waits for a request once; the finished request, or null (logged,
    // released) when it failed or the task was cancelled.
    IAssetDownload* Wait(IAssetDownload* request) {
        while (request && !request->IsComplete() && !request->IsFailed() && !Cancelled())
            ThreadSleep(TASK_POLL_MS);
        // A completed request is handed back even when the task was cancelled meanwhile. The
        // caller then holds it and must release it; after a null there is nothing left to release.
        if (request && request->IsComplete())
            return request;
        if (request) {
            if (!Cancelled()) {
                StsError error;
                request->GetError(&error);
                LogPrintfA(LOG_ERROR, "Download failed. [error: %u:%u:%u:%u]", error.code, error.server,
                           error.module, error.line);
            }
            request->Cancel();
            request->Release();
        }
        return nullptr;
    }

    // A manifest file of the build, whole, opened as a pack file of the type.
    IPackFile* DownloadPack(uint32_t fileId, uint32_t size, uint32_t type) {
        // The size comes from a downloaded listing, so it is checked before it decides how much
        // memory is asked for.
        if (size > ASSET_HTTP_MANIFEST_MAX_BYTES) {
            LogPrintfA(LOG_ERROR, "0x%08x is listed with %u bytes, more than a manifest may hold", fileId, size);
            return nullptr;
        }
        uint8_t* buffer = static_cast<uint8_t*>(MEM_ALLOC(size ? size : 1, MemCategoryGetDownload()));
        IAssetDownload* request = nullptr;
        AssetHttpRequestFileInto(fileId, buffer, size, nullptr, &request);
        request = Wait(request);
        IPackFile* pack = nullptr;
        if (!request) {
            LogPrintfA(LOG_ERROR, "Failed to download 0x%08x", fileId);
        } else {
            request->Release();
            if (PackFileGetType(size, buffer) != type)
                LogPrintfA(LOG_ERROR, "0x%08x doesn't have the specified packfile-signature", fileId);
            else
                pack = PackFileCreate(0, size, buffer);
        }
        // Reached on every outcome once the buffer exists. The caller gets only the pack, or null,
        // and takes it over through Adopt.
        MEM_FREE(buffer);
        return pack;
    }

    // Every file of the latest build: the records of each manifest its root
    // manifest lists.
    bool GetFileList(TDictionary<uint32_t, AnalyzeFile>* files) {
        IAssetDownload* request = nullptr;
        AssetHttpRequestLatest(nullptr, &request, ANALYZE_LATEST_BITNESS);
        request = Wait(request);
        if (!request) {
            LogPrintfA(LOG_ERROR, "Failed to retrieve latest build-information for program %u", ProgramId());
            return false;
        }
        AssetLatestBuild latest = {};
        const bool parsed = AssetHttpParseLatest(request, &latest);
        request->Release();
        if (!parsed || !latest.rootManifestFileId || !latest.rootManifestSize) {
            LogPrintfA(LOG_ERROR, "Failed to extract latest build-information for program %u", ProgramId());
            return false;
        }
        const TRef<IPackFile> root =
            TRef<IPackFile>::Adopt(DownloadPack(latest.rootManifestFileId, latest.rootManifestSize, PackFourCC("TRMF")));
        if (!root) {
            LogPrintfA(LOG_ERROR, "Manifest-download failed!");
            return false;
        }
        uint32_t bytes = 0;
        const PackAssetRootManifest* list =
            AssetRootManifestRegisterChunk(root.Get()) ? static_cast<const PackAssetRootManifest*>(root->LockChunk(
                                                       ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION, &bytes))
                                                 : nullptr;
        if (!list) {
            LogPrintfA(LOG_ERROR, "Root manifest for build %u is invalid", latest.buildId);
            return false;
        }
        // One manifest that fails gives up the whole list: with only a part of it, Run would pass
        // over the files of the absent manifest as unknown.
        bool complete = true;
        for (uint32_t i = 0; i < list->manifestCount && complete && !Cancelled(); ++i) {
            // The entry lies in the root's locked chunk, so the root is unlocked only after the
            // loop.
            const PackAssetManifestFile& entry = list->manifests[i];
            const TRef<IPackFile> pack =
                TRef<IPackFile>::Adopt(DownloadPack(entry.fileId, entry.size, ASSET_MANIFEST_FILE_TYPE));
            const PackAssetManifest* manifest =
                pack && AssetManifestRegisterChunk(pack.Get())
                    ? static_cast<const PackAssetManifest*>(
                          pack->LockChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, &bytes))
                    : nullptr;
            if (!manifest) {
                LogPrintfA(LOG_ERROR, "Chunk missing from manifest 0x%08x", entry.fileId);
                complete = false;
            } else {
                // The ids and sizes are copied into the dictionary, since the chunk is unlocked
                // right after and the pack is let go at the end of the pass.
                for (uint32_t r = 0; r < manifest->recordCount; ++r)
                    files->Add(manifest->records[r].fileId, {manifest->records[r].baseId, manifest->records[r].size});
                pack->UnlockChunk(ASSET_MANIFEST_CHUNK);
            }
        }
        root->UnlockChunk(ASSET_ROOT_MANIFEST_CHUNK);
        // A cancel ends the loop with complete still true, so it is asked about separately.
        if (!complete || Cancelled()) {
            LogPrintfA(LOG_ERROR, "Failed retrieving list of files");
            return false;
        }
        return true;
    }

    // The server's copy of the file, decoded to its length.
    bool Fetch(const LaunchCorruptRecord& record, TArray<uint8_t>* copy) {
        // The copy is one block of the listed size: a size no block can have
        // is the manifest's fault, not something to ask the heap for.
        if (record.uncompressedBytes >= MAX_ALLOC) {
            Out("0x%08x is listed with %u bytes, more than one copy can hold -- skipping it", record.fileId,
                record.uncompressedBytes);
            return false;
        }
        // Only a failed download is tried again; a copy that arrives but cannot be decoded returns
        // at once. Five failures add five pauses of 500 ms, 2.5 seconds on top of the requests
        // themselves.
        for (unsigned attempt = 0; attempt < ANALYZE_ATTEMPTS && !Cancelled(); ++attempt) {
            IAssetDownload* request = nullptr;
            AssetHttpRequestCompressedFile(record.fileId, 0, ASSET_HTTP_RANGE_END_ALL, record.uncompressedBytes, nullptr,
                                           &request);
            if ((request = Wait(request)) != nullptr) {
                uint32_t length = 0;
                // The data now belongs to this function, so the request can be released before the
                // bytes are used, and they are freed below whether or not they decoded.
                void* data = request->TakeData(&length);
                request->Release();
                // A copy of the file's own length is stored as it is; a
                // listed size its bytes cannot hold is not allocated.
                bool decoded = length == record.uncompressedBytes;
                // With 1000 bytes listed, 1000 received are taken as they are, 400 are
                // decompressed if CmpMaxContentBytes(400) is at least 1000, and 1200 are refused.
                const bool holds = decoded || (length < record.uncompressedBytes &&
                                               record.uncompressedBytes <= CmpMaxContentBytes(length));
                copy->SetCount(holds ? record.uncompressedBytes : 0);
                if (decoded && length)
                    memcpy(copy->Data(), data, length);
                else if (!decoded && data && holds)
                    decoded = CmpDecompress(copy->Data(), record.uncompressedBytes, data, length, nullptr, 0);
                if (data)
                    MEM_FREE(data);
                if (!decoded)
                    Out("Couldn't decode the server's copy of 0x%08x to %u bytes -- skipping it", record.fileId,
                        record.uncompressedBytes);
                return decoded;
            }
            ThreadSleep(ANALYZE_RETRY_MS);
        }
        LogPrintfA(LOG_DEBUG, "Download failed for 0x%08x:0x%08x; giving up!", record.fileId, record.baseId);
        return false;
    }

    // Returns true when the block was compared, even if no byte differed; the limit in Run counts
    // these results.
    bool Analyse(const LaunchCorruptRecord& record, unsigned maxRows) {
        TArray<uint8_t> server, dump;
        if (!Fetch(record, &server))
            return false;
        char16_t name[32];
        StrPrintf(name, 32, u"Corrupt-%s.dat", record.xid);
        if (!ReadFile(name, &dump)) {
            Out("Couldn't find 'Corrupt-%s.dat' -- skipping it", record.xid);
            return false;
        }
        // The block ends at blockOffset in the server's copy, and the dump
        // starts with it: both must hold it whole.
        if (record.blockOffset < record.blockBytes || record.blockOffset > server.Count() ||
            record.blockBytes > dump.Count()) {
            Out("Skipping 0x%08x (Corrupt-%s.dat): block of %u bytes at %u lies outside the file (%u bytes) or the "
                "dump (%u bytes)",
                record.fileId, record.xid, record.blockBytes, record.blockOffset, server.Count(), dump.Count());
            return false;
        }
        Out("");
        Out("Analyzing corruption of 0x%08x:0x%08x... (Corrupt-%s.dat)", record.fileId, record.baseId, record.xid);
        Out("Uncompressed length is %u bytes (%u compressed)", record.uncompressedBytes, record.totalBytes);
        Out("");
        LogPrintfA(LOG_PERF, "Corruption occurred in block of size %u at offset %u (reason #%u)", record.blockBytes,
                   record.blockOffset - record.blockBytes, record.reason);
        // The logged offset is the block's end: a block of 4096 bytes with blockOffset 12288
        // starts at 8192 in the server's copy and at 0 in the dump. The check above keeps this
        // subtraction from going below zero.
        const uint8_t* original = server.Data() + (record.blockOffset - record.blockBytes);
        const uint8_t* corrupted = dump.Data();
        unsigned shown = 0, bits = 0, bytes = 0;
        bool limited = false;
        // The loop runs to the end even when no more rows are shown, so that bits and bytes cover
        // the whole block. A block of 40 bytes makes rows of 16, 16 and 8.
        for (uint32_t row = 0; row < record.blockBytes; row += ANALYZE_ROW_BYTES) {
            const uint32_t count =
                record.blockBytes - row < ANALYZE_ROW_BYTES ? record.blockBytes - row : ANALYZE_ROW_BYTES;
            uint8_t diff[ANALYZE_ROW_BYTES];
            bool differs = false;
            for (uint32_t i = 0; i < count; ++i) {
                // A set bit in the XOR is a flipped bit: 0x41 against 0x43 gives 0x02, which adds
                // one corrupted byte and one bit.
                diff[i] = static_cast<uint8_t>(original[row + i] ^ corrupted[row + i]);
                if (diff[i]) {
                    differs = true;
                    ++bytes;
                    bits += static_cast<unsigned>(__builtin_popcount(diff[i]));
                }
            }
            if (!differs)
                continue;
            if (shown < maxRows) {
                ++shown;
                Out("Found corruption [0x%08x]", row);
                WriteRow("Original:   ", original + row, count);
                WriteRow("Corrupted:  ", corrupted + row, count);
                WriteRow("Difference: ", diff, count);
                Out("");
            } else if (!limited) {
                limited = true;
                Out("To keep log-sizes low, only the first %u rows are shown", maxRows);
                Out("Run with -full to bypass this restriction (may be a lot!)");
                Out("The totals listed below do cover the entire block");
                Out("");
            }
        }
        Out("Found %u flipped bit%s across %u corrupted byte%s (out of %u bytes)", bits, bits == 1 ? "" : "s", bytes,
            bytes == 1 ? "" : "s", dump.Count());
        Out("");
        return true;
    }

    // Prints each full group of four bytes as one little-endian word, so 01 02 03 04 appears as
    // 04030201, and the one to three bytes left over singly in memory order. A row of 16 bytes
    // takes 36 characters, which text holds with room to spare.
    void WriteRow(const char* label, const uint8_t* row, uint32_t count) {
        char text[128];
        unsigned length = 0;
        // The highest byte of a word is cast before its shift, because a byte of 0x80 or more
        // moved up by 24 bits does not fit a signed int.
        uint32_t i = 0;
        for (; i + 4 <= count; i += 4)
            length += static_cast<unsigned>(StrPrintf(text + length, sizeof text - length, "%08x ",
                                                      row[i] | row[i + 1] << 8 | row[i + 2] << 16 |
                                                          static_cast<uint32_t>(row[i + 3]) << 24));
        for (; i < count; ++i)
            length += static_cast<unsigned>(StrPrintf(text + length, sizeof text - length, "%02x", row[i]));
        Out("%s  %s", label, text);
    }

    void WriteReport() {
        char16_t path[ANALYZE_PATH_CHARS];
        PathJoin(path, m_folder, u"CorruptAnalysis.txt", ANALYZE_PATH_CHARS);
        LogPrintf(LOG_PERF, u"Writing analysis to '%s'", path);
        CFileStream* stream = FileStreamCreate(path);
        // The flush is checked too, as a write error may surface only there. Any failure fails the
        // task, and a stream that was opened is closed either way.
        if (!stream || !FileStreamWrite(stream, m_text.Data(), m_text.Count()) || !FileStreamFlush(stream)) {
            LogPrintf(LOG_ERROR, u"Opening '%s' failed", path);
            Fail(TASK_RESULT_NOT_STARTED);
        }
        if (stream)
            FileStreamClose(stream);
    }

    const bool m_full;
    char16_t m_folder[ANALYZE_PATH_CHARS] = {};
    TArray<char> m_text;
};

}  // namespace

// The constructor starts the thread, so the analysis may already be running when the caller gets
// the pointer.
ApPatcher* LaunchContentCreateAnalyzer(const char16_t* folder, bool full) {
    return MemNew<CAnalyzeTask>(MemCategoryGetVara(), folder, full);
}
