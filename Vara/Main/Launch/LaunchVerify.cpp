// Verify and repair: every file of the main archive is checked against the
// checksum list the content servers publish beside the build, and, when
// repairing, each bad file is deleted so that it is fetched again. Eight
// file workers take the archive's files front to back; their reads run on
// the archive's loader and their checksums on a serial worker of the task's
// own. Findings go to a UTF-16 text log.

#include <algorithm>
#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/Asset/MultiArchive/MultiManifest.h"
#include "Services/Crc/Crc.h"
#include "Services/SerialLoader/SerialWorker.h"
#include "Vara/Main/Launch/LaunchContentTask.h"
#include "Vara/Main/Launch/LaunchCrcList.h"
#include "Vara/Main/Launch/LaunchTask.h"
#include "Vara/Main/MainProduct.h"

namespace {

constexpr uint32_t VERIFY_RESULT_NO_TABLE = 4;
constexpr unsigned VERIFY_LOG_CHARS = 512;
constexpr unsigned VERIFY_TEXT_CHARS = 128;
constexpr unsigned VERIFY_WORKERS = 8;
constexpr unsigned VERIFY_PRIORITY = 2;
constexpr uint32_t VERIFY_PROGRESS_MS = 20;
// Ids up to this one are the player's own files, which no list covers.
constexpr uint32_t VERIFY_MAX_LOCAL_ID = 4095;

// Failure reasons, which count separately.
enum VerifyReason : unsigned {
    VERIFY_REASON_LOAD = 0,
    VERIFY_REASON_CRC = 1,
    VERIFY_REASON_IDENTITY = 2,
};

// The last check's failures by reason.
constinit std::atomic<uint32_t> s_verifyFailureCounts[3] = {};

class CVerifier;

// One of the eight: takes the next file, reads it into its own buffer and
// has its checksum computed, until no file is left.
struct VerifyFileWorker final : IArchiveNotify {
    CVerifier* verifier = nullptr;
    const LaunchCrcRecord* record = nullptr;
    TArray<uint8_t> buffer;
    CArchiveOp* sizeOp = nullptr;  // while the archive tells the file's content size
    bool opOk = false;             // the last archive operation succeeded
    SerialWorkItem item;

    void OnSuccess() override;
    void OnFailure() override;
    static void Continue(void* param);
};

class CVerifier final : public TContentTask<ApPatcher> {
public:
    CVerifier(const char16_t* logPath, bool repair) : m_repair(repair) {
        for (std::atomic<uint32_t>& count : s_verifyFailureCounts)
            count.store(0, std::memory_order_relaxed);
        m_log = FileStreamCreate(logPath);
        if (!m_log)
            LogPrintf(LOG_ERROR, u"Opening log-file '%s' failed", logPath);
        m_worker.Initialize(u"PatchWorker", 1);
        StartThread(u"PatchVerify");
    }
    ~CVerifier() override {
        StopThread();
        // The thread waited for every file worker: the lists are empty.
        m_worker.Shutdown();
        if (m_log)
            FileStreamClose(m_log);
    }

    // The worker's next file; false when none is left.
    bool NextFile(uint32_t* baseId, uint32_t* fileId, uint32_t* storedBytes) {
        if (m_remaining.fetch_sub(1, std::memory_order_acq_rel) <= 0)
            return false;
        const uint32_t index = m_handedOut.fetch_add(1, std::memory_order_acq_rel);
        ASSERTMSG(index < m_table.Count(), "index < m_count");
        *baseId = m_table[index].lowestId;
        *fileId = m_table[index].highestId;
        *storedBytes = m_table[index].size;
        return true;
    }

    // Runs the worker until its file needs a read (which continues it) or
    // no file is left (which ends it).
    void Step(VerifyFileWorker* worker) {
        uint32_t baseId = 0, fileId = 0, storedBytes = 0;
        while (NextFile(&baseId, &fileId, &storedBytes)) {
            if (const LaunchCrcRecord* record = Check(baseId, fileId)) {
                worker->record = record;
                // The listed size sizes the worker's buffer. Within the stored
                // bytes it is bounded already; past them (a compressed file,
                // or a list that is wrong) the archive's content size decides
                // first.
                if (record->size <= storedBytes)
                    Read(worker);
                else
                    m_main->GetFileSize(record->fileId, 0, &worker->sizeOp, worker, VERIFY_PRIORITY);
                return;
            }
        }
        worker->buffer.Clear();
        m_liveWorkers.fetch_sub(1, std::memory_order_acq_rel);
    }

    // After an archive operation (the content size, or the read): the rest
    // of the file's check, on the serial worker.
    void Queue(VerifyFileWorker* worker) { m_worker.Add(&worker->item, VERIFY_PRIORITY); }

    void Read(VerifyFileWorker* worker) {
        const LaunchCrcRecord& record = *worker->record;
        worker->buffer.SetCount(record.size);
        m_main->Read(record.fileId, 0, 0, record.size, worker->buffer.Data(), nullptr, worker, VERIFY_PRIORITY);
    }

    void Finish(VerifyFileWorker* worker) {
        const LaunchCrcRecord& record = *worker->record;
        if (CArchiveOp* sized = worker->sizeOp) {
            worker->sizeOp = nullptr;
            const uint32_t content = worker->opOk ? sized->GetFileSize() : 0;
            sized->Release();
            if (worker->opOk && record.size <= content)
                return Read(worker);
            if (worker->opOk) {
                char16_t text[VERIFY_TEXT_CHARS];
                StrPrintf(text, VERIFY_TEXT_CHARS, u"Listed size %u is larger than the file (%u bytes)", record.size,
                          content);
                Failed(record.baseId, record.fileId, VERIFY_REASON_LOAD, text);
            } else {
                Failed(record.baseId, record.fileId, VERIFY_REASON_LOAD, u"Load failed");
            }
        } else if (!worker->opOk) {
            Failed(record.baseId, record.fileId, VERIFY_REASON_LOAD, u"Load failed");
        } else {
            // Lists of either checksum are in use: a file passes with either.
            const uint8_t* data = worker->buffer.Data();
            ASSERTMSG(data || !record.size, "data != NULL");
            if (CrcComputeC(0, data, record.size) != record.crc && CrcCompute(0, data, record.size) != record.crc)
                Failed(record.baseId, record.fileId, VERIFY_REASON_CRC, u"CRC failed");
            else
                Passed();
        }
        Step(worker);
    }

private:
    template <class... A>
    void Line(const char16_t* format, const A&... args) {
        char16_t line[VERIFY_LOG_CHARS + 2];
        int length = StrPrintf(line, VERIFY_LOG_CHARS, format, args...);
        length = length < 0 ? 0 : length >= static_cast<int>(VERIFY_LOG_CHARS) ? VERIFY_LOG_CHARS - 1 : length;
        line[length++] = u'\r';
        line[length++] = u'\n';
        if (!m_log)
            return;
        // UTF-16LE without a byte-order mark.
        uint8_t bytes[(VERIFY_LOG_CHARS + 2) * 2];
        for (int i = 0; i < length; ++i) {
            bytes[2 * i] = static_cast<uint8_t>(line[i]);
            bytes[2 * i + 1] = static_cast<uint8_t>(line[i] >> 8);
        }
        CCriticalSectionScope scope(m_logLock);
        FileStreamWrite(m_log, bytes, static_cast<size_t>(length) * 2);
        FileStreamFlush(m_log);
    }

    void Run() override {
        const uint32_t start = TimeGetMs();
        if (!m_log && !m_repair) {
            LogPrintfA(LOG_ERROR, "Log-file is not available! Options: choose a different file or skip straight to -repair.");
            return Fail(TASK_RESULT_NOT_STARTED);
        }
        LaunchCrcList list = {};
        if (LoadCrcList(&list)) {
            VerifyArchive(list);
            LaunchCrcListClose(&list);
        }
        if (Cancelled())
            Line(u"User requested to cancel verification.");
        Line(u"Duration: %u seconds", (TimeGetMs() - start) / 1000);
        Line(u"Examined %u of %u files.", m_examined.load(std::memory_order_seq_cst), m_table.Count());
        Line(m_repair ? u"Deleted %u bad files." : u"Found %u bad files.", m_bad.load(std::memory_order_seq_cst));
        Line(u"Skipped %u files (local files, different versions, etc).", m_skipped.load(std::memory_order_seq_cst));
    }

    bool LoadCrcList(LaunchCrcList* list) {
        uint32_t size = 0;
        const uint32_t fileId = ManifestFindExtraFile(LAUNCH_CRC_LIST_TYPE, &size);
        if (!fileId || !size) {
            LogPrintfA(LOG_ERROR, "File-ID for CRC manifest not available.");
            Fail(TASK_RESULT_NOT_STARTED);
            return false;
        }
        if (size > ASSET_HTTP_MANIFEST_MAX_BYTES) {
            LogPrintfA(LOG_ERROR, "CRC manifest is listed with %u bytes, more than a manifest may hold.", size);
            Fail(TASK_RESULT_BAD_DATA);
            return false;
        }
        uint8_t* buffer = static_cast<uint8_t*>(MEM_ALLOC(size, MemCategoryGetDownload()));
        IAssetDownload* request = WaitQuery("CRC manifest download failed", [&](IAssetDownload** out) {
            AssetHttpRequestFileInto(fileId, buffer, size, nullptr, out);
        });
        bool loaded = false;
        if (request) {
            request->Release();
            switch (LaunchCrcListOpen(buffer, size, list)) {
            case LAUNCH_CRC_LIST_OK: loaded = true; break;
            case LAUNCH_CRC_LIST_NOT_A_LIST:
                LogPrintfA(LOG_ERROR, "CRC manifest is invalid.");
                Fail(TASK_RESULT_BAD_DATA);
                break;
            case LAUNCH_CRC_LIST_DAMAGED:
                LogPrintfA(LOG_ERROR, "Failed to load CRC manifest.");
                Fail(TASK_RESULT_BAD_DATA);
                break;
            }
        }
        MEM_FREE(buffer);
        return loaded;
    }

    // Waits for an archive operation; false when it failed or the task was
    // cancelled first (the operation is then taken back when it can be).
    bool WaitOperation(CArchiveOp* op) {
        while (!op->IsDone()) {
            if (Cancelled() && op->Cancel())
                break;
            ThreadSleep(TASK_POLL_MS);
        }
        return op->Success();
    }

    void VerifyArchive(const LaunchCrcList& list) {
        SetProgress({});
        TimeDesc now;
        TimeFileTimeToDesc(&now, TimeGetRealFileTimeUtc());
        Line(u"%4d-%02d-%02dT%02d:%02d:%02dZ", now.year, now.month, now.day, now.hour, now.minute, now.second);
        Line(u"Client build is %u (%u)", BuildId(), ProgramId());
        Line(u"Manifest build is %u", ManifestGetBuildId());
        Line(u"Verifying contents of archive...");
        m_main = MultiArchiveGetMainArchive();
        CArchiveOp* op = nullptr;
        if (m_main)
            m_main->EnumerateFiles(&op, nullptr, VERIFY_PRIORITY);
        const bool listed = op && WaitOperation(op);
        if (listed)
            op->TakeFileList(&m_table);
        if (op)
            op->Release();
        if (!listed) {
            if (Cancelled())
                return;
            Line(u"Failed to retrieve file-table.");
            return Fail(VERIFY_RESULT_NO_TABLE);
        }
        // Front to back through the archive file.
        std::sort(m_table.begin(), m_table.end(),
                  [](const ArchiveFileRecord& a, const ArchiveFileRecord& b) { return a.offset < b.offset; });
        m_remaining.store(static_cast<int32_t>(m_table.Count()), std::memory_order_release);
        unsigned capacity = 8;
        while (capacity < m_table.Count() * 2 * 14 / 10)
            capacity *= 2;
        TDictionary<uint32_t, const LaunchCrcRecord*> map(capacity);
        for (uint32_t i = 0; i < list.count; ++i) {
            map.Add(list.records[i].baseId, &list.records[i]);
            map.Add(list.records[i].fileId, &list.records[i]);
        }
        m_map = &map;
        if (!Cancelled())
            RunWorkers();
        m_map = nullptr;
    }

    void RunWorkers() {
        VerifyFileWorker workers[VERIFY_WORKERS];
        m_liveWorkers.store(VERIFY_WORKERS, std::memory_order_release);
        for (VerifyFileWorker& worker : workers) {
            worker.verifier = this;
            worker.item.func = VerifyFileWorker::Continue;
            worker.item.param = &worker;
            Step(&worker);
        }
        bool stopped = false;
        while (m_liveWorkers.load(std::memory_order_acquire) > 0) {
            SetProgress({0, m_table.Count() - m_examined.load(std::memory_order_acquire), 0});
            if (Cancelled() && !stopped) {
                // No more files are handed out; the reads in flight end.
                m_remaining.store(0, std::memory_order_release);
                stopped = true;
            }
            ThreadSleep(VERIFY_PROGRESS_MS);
        }
        MultiArchiveFlush(m_main, true);
    }

    // The record to check the file against, or null when the file is
    // settled without reading it.
    const LaunchCrcRecord* Check(uint32_t baseId, uint32_t fileId) {
        if (baseId <= VERIFY_MAX_LOCAL_ID) {
            Skipped();
            return nullptr;
        }
        const LaunchCrcRecord* const* found = m_map->Get(fileId);
        if (!found)
            found = m_map->Get(baseId);
        if (!found) {
            Failed(baseId, fileId, VERIFY_REASON_IDENTITY, u"Unknown file");
            return nullptr;
        }
        const LaunchCrcRecord* record = *found;
        if (record->baseId != baseId) {
            char16_t text[VERIFY_TEXT_CHARS];
            if (fileId == baseId)
                StrPrintf(text, VERIFY_TEXT_CHARS, u"File 0x%08x was not linked to its base 0x%08x.", fileId,
                          record->baseId);
            else
                StrPrintf(text, VERIFY_TEXT_CHARS, u"Found file 0x%08x with base 0x%08x (expected 0x%08x)", fileId,
                          baseId, record->baseId);
            Failed(baseId, fileId, VERIFY_REASON_IDENTITY, text);
            return nullptr;
        }
        if (record->fileId != fileId) {
            Skipped();  // another version of the same file
            return nullptr;
        }
        return record;
    }

    void Passed() { m_examined.fetch_add(1, std::memory_order_acq_rel); }
    void Skipped() {
        m_skipped.fetch_add(1, std::memory_order_relaxed);
        m_examined.fetch_add(1, std::memory_order_acq_rel);
    }
    void Failed(uint32_t baseId, uint32_t fileId, VerifyReason reason, const char16_t* text) {
        Line(u"Verify failed: [0x%08x:0x%08x] %s", baseId, fileId, text);
        // The product log names the file too: the terminal only counts them.
        LogPrintf(LOG_ERROR, u"Archive check: file 0x%08x (base 0x%08x) is damaged (%s)%s", fileId, baseId, text,
                  m_repair ? u": it is fetched again" : u"");
        if (m_repair) {
            m_main->DeleteFile(baseId, nullptr, nullptr, VERIFY_PRIORITY);
            if (fileId != baseId)
                m_main->DeleteFile(fileId, nullptr, nullptr, VERIFY_PRIORITY);
        }
        s_verifyFailureCounts[reason].fetch_add(1, std::memory_order_relaxed);
        m_bad.fetch_add(1, std::memory_order_relaxed);
        m_examined.fetch_add(1, std::memory_order_acq_rel);
    }

    const bool m_repair;
    CFileStream* m_log = nullptr;
    CCriticalSection m_logLock;
    CSerialWorker m_worker;
    CArchiveAsync* m_main = nullptr;
    // Filled before the workers start and only read while they run.
    TArray<ArchiveFileRecord> m_table;
    const TDictionary<uint32_t, const LaunchCrcRecord*>* m_map = nullptr;
    std::atomic<int32_t> m_remaining{0};
    std::atomic<uint32_t> m_handedOut{0};
    std::atomic<uint32_t> m_examined{0};
    std::atomic<uint32_t> m_bad{0};
    std::atomic<uint32_t> m_skipped{0};
    std::atomic<uint32_t> m_liveWorkers{0};
};

void VerifyFileWorker::OnSuccess() {
    opOk = true;
    verifier->Queue(this);
}

void VerifyFileWorker::OnFailure() {
    opOk = false;
    verifier->Queue(this);
}

void VerifyFileWorker::Continue(void* param) {
    auto* worker = static_cast<VerifyFileWorker*>(param);
    worker->verifier->Finish(worker);
}

}  // namespace

ApPatcher* LaunchContentCreateVerifier(const char16_t* logPath, bool repair) {
    return MemNew<CVerifier>(MemCategoryGetVara(), logPath, repair);
}

uint32_t LaunchGetVerifyDamaged() {
    uint32_t damaged = 0;
    for (const std::atomic<uint32_t>& count : s_verifyFailureCounts)
        damaged += count.load(std::memory_order_relaxed);
    return damaged;
}

void LaunchGetVerifyCounts(uint32_t* loadFailures, uint32_t* crcFailures) {
    *loadFailures = s_verifyFailureCounts[VERIFY_REASON_LOAD].load(std::memory_order_relaxed);
    *crcFailures = s_verifyFailureCounts[VERIFY_REASON_CRC].load(std::memory_order_relaxed);
}
