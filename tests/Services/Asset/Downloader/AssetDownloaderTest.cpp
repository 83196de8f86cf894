/*
 * Drives the downloader from queued records through HTTP requests to a content server peer and
 * into the main archive. The fixture builds empty archives, opens the HTTP layer and shortens the
 * retry delays; each test that needs the downloader starts it itself, because the argument of
 * AssetDownloaderInit selects chunked downloads. Most tests publish files on the peer, call Queue,
 * wait in Settle, read the result back with Stored and count the peer's requests by path to see
 * which form was fetched. The last test needs neither server nor downloader and calls the progress
 * function directly.
 */
#include "Services/Asset/Downloader/AssetDownloader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/Asset/Downloader/AssetDownloadExe.h"
#include "Services/Asset/Downloader/AssetDownloaderInt.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Compress/CmpApi.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tests/Services/Asset/AssetTestArchives.h"
#include "tests/Support/LogCapture.h"

namespace {

constexpr uint32_t kDownloadPathNumber = 0;
const char kDownloadCookie[] = "authCookie=access=/latest/*!/manifest/program/*!/program/*~md5=00112233445566778899aabbccddeeff";

// Odd ids give a repeated phrase of 41 characters that compresses well, even ids give bytes hashed
// from the position. The id shifts where the phrase starts, so two files of the same length
// usually differ.
std::string DownloadContent(uint32_t id, size_t size) {
    std::string text(size, 0);
    static const char words[] = "content server range patch verify commit ";
    for (size_t i = 0; i < size; ++i)
        text[i] = id % 2 ? words[(i + id) % (sizeof(words) - 1)] : static_cast<char>((i * 2654435761u + id) >> 13);
    return text;
}

// With old given, the data is compressed against those bytes, which yields the patch form that the
// peer serves for a pair of file ids. CmpCompress reports the real length in bytes, and the string
// is cut to it.
std::string DownloadCompress(const std::string& plain, const std::string* old = nullptr) {
    std::string out(plain.size(), 0);
    uint32_t bytes = 0;
    CmpCompress(out.data(), &bytes, plain.data(), static_cast<uint32_t>(plain.size()), old ? old->data() : nullptr,
                old ? static_cast<uint32_t>(old->size()) : 0, 0);
    out.resize(bytes);
    return out;
}

// Copies the records into a block of the download memory category, the form the batch's
// constructor takes along with a count. The extra element keeps the allocation above zero bytes
// for an empty list; it is not filled in, so the count passed on must be the number of records.
DownloadInfo* DownloadRecords(const std::vector<DownloadInfo>& records) {
    auto* block = static_cast<DownloadInfo*>(MEM_ALLOC(sizeof(DownloadInfo) * (records.size() + 1), MemCategoryGetDownload()));
    for (size_t i = 0; i < records.size(); ++i)
        block[i] = records[i];
    return block;
}

class AssetDownloaderTest : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        HttpRequestStartup();
        ASSERT_TRUE(m_peer.Valid());
        Build(0, 0);
        const std::string host = m_peer.HostPort();
        AssetHttpCreate(std::u16string(host.begin(), host.end()).c_str(), ASSET_TEST_PROGRAM, kDownloadCookie,
                        kDownloadPathNumber, 0, 4);
        // Failed steps and a failed requester are tried again after tenths
        // of a second, not seconds.
        AssetDownloaderSetDelays(100, 500);
    }
    void TearDown() override {
        // The delays are set for the whole process, so the normal ones are put back for whatever
        // test runs next.
        AssetDownloaderSetDelays(DOWNLOAD_RETRY_STEP_MS, DOWNLOAD_RESET_DELAY_MS);
        // The RaiseOnly test has already shut the downloader down when it gets here, so this call
        // also has to work a second time.
        AssetDownloaderShutdown();
        AssetHttpShutdown(5000);
        HttpCloseAll();
        AssetTestArchives::TearDown();
    }

    // A batch of the records into the main archive, queued at the queue.
    CDownloadRecordBatch* Queue(const std::vector<DownloadInfo>& records, unsigned queue = 2) {
        // The caller receives the reference that MemNew created and must release it when done with
        // the batch.
        auto* batch = MemNew<CDownloadRecordBatch>(MemCategoryGetDownload(), DownloadRecords(records),
                                                   static_cast<uint32_t>(records.size()), m_main);
        AssetDownloaderAddBatch(batch, queue, false);
        return batch;
    }
    // Waits until the downloader is idle and the batch is finished, either with the given number
    // of files done or failed. True therefore does not mean success: callers still check
    // IsComplete or IsFailed.
    static bool Settle(CDownloadRecordBatch* batch, uint32_t files) {
        return TestWaitUntil([&] {
            // The downloader's own counts, read under its lock: the batch's
            // cursor belongs to the timer thread.
            uint64_t running = 0, queued = 0, batches = 0;
            AssetDownloaderGetMetric(METRIC_IN_FLIGHT, &running, DOWNLOAD_QUEUE_ALL);
            AssetDownloaderGetMetric(METRIC_QUEUED, &queued, DOWNLOAD_QUEUE_ALL);
            AssetDownloaderGetMetric(METRIC_BATCHES, &batches, DOWNLOAD_QUEUE_ALL);
            DownloadProgress progress;
            batch->GetProgress(&progress);
            // The batch's state alone is not enough, as a work may still be running or counted
            // after a failure. Waiting for all three counts to reach zero lets the tests read
            // metrics and request counts that no longer move.
            return running == 0 && queued == 0 && batches == 0 &&
                   (progress.filesDone == files || batch->IsFailed());
        }, 30000);
    }
    // Reads a file straight from the main archive. The result is checked right after the call
    // without a wait, which relies on ARCHIVE_PRIORITY_NOW finishing the read before Read returns.
    // A failed read gives a marker that no test content equals, so tests can also use it to show
    // that nothing was stored.
    std::string Stored(uint32_t fileId, uint32_t size) {
        std::string bytes(size, 0);
        CArchiveOp* op = nullptr;
        m_main->Read(fileId, 0, 0, size, bytes.data(), &op, nullptr, ARCHIVE_PRIORITY_NOW);
        const bool read = op && op->Success();
        if (op)
            op->Release();
        return read ? bytes : std::string("<unreadable>");
    }

    CContentServerPeer m_peer{ASSET_TEST_PROGRAM, kDownloadCookie};
};

}  // namespace

TEST_F(AssetDownloaderTest, CompressedPlainAndPatchedFilesReachTheArchiveAndARestartFetchesNothing) {
    AssetDownloaderInit(false);
    std::vector<DownloadInfo> records;
    std::vector<std::string> plains;
    // The flags mix three kinds of record: i = 3, 7, 11 and so on ask for the plain form, i = 1,
    // 6, 16 and 21 carry DOWNLOAD_FLAG_STORE_RAW, and the rest carry no flag. 11 meets both
    // conditions and takes the first. Sizes run from 3000 to 25931 bytes.
    for (uint32_t i = 0; i < 24; ++i) {
        const uint32_t fileId = 0x5000 + i;
        plains.push_back(DownloadContent(fileId, 3000 + i * 997));
        m_peer.SetFile(fileId, plains.back(), DownloadCompress(plains.back()));
        records.push_back({0x100 + i, 0, fileId, static_cast<uint32_t>(plains.back().size()),
                           i % 4 == 3 ? DOWNLOAD_FLAG_UNCOMPRESSED : (i % 5 == 1 ? DOWNLOAD_FLAG_STORE_RAW : 0u)});
    }
    // A patch from a version the archive holds.
    const std::string oldVersion = DownloadContent(0x6000, 40000);
    std::string newVersion = oldVersion;
    // The replacement is 30 characters long as well, so the new version keeps the old size of
    // 40000.
    newVersion.replace(1000, 30, "a change made by the new build");
    m_mainFs->Write(0x6000, 0, static_cast<uint32_t>(oldVersion.size()), oldVersion.data(), 0, nullptr, nullptr);
    m_mainFs->Flush();
    // The server offers both the full compressed form and the patch, so the request counts below
    // show which one was chosen.
    m_peer.SetFile(0x6001, newVersion, DownloadCompress(newVersion));
    m_peer.SetPatch(0x6000, 0x6001, DownloadCompress(newVersion, &oldVersion));
    // The second field names the stored version to patch from; the records above have 0 there and
    // are fetched whole.
    records.push_back({0x200, 0x6000, 0x6001, static_cast<uint32_t>(newVersion.size()), 0});

    CDownloadRecordBatch* batch = Queue(records);
    ASSERT_TRUE(Settle(batch, static_cast<uint32_t>(records.size())));
    EXPECT_FALSE(batch->IsFailed()) << batch->GetError();
    EXPECT_TRUE(batch->IsComplete());
    for (size_t i = 0; i < plains.size(); ++i)
        EXPECT_TRUE(Stored(records[i].dstFileId, records[i].size) == plains[i]) << i;
    EXPECT_TRUE(Stored(0x6001, static_cast<uint32_t>(newVersion.size())) == newVersion);
    // 24576 is 0x6000 and 24577 is 0x6001: the patch was asked for once and the full form not at
    // all.
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/24576/24577"), 1u);
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/24577/compressed"), 0u);
    DownloadProgress progress;
    batch->GetProgress(&progress);
    EXPECT_GT(progress.bytesReceived, 0u);
    uint64_t succeeded = 0;
    // Queue 2 is the default of Queue. Each record is one work here, so 24 files and the patched
    // one make 25.
    AssetDownloaderGetMetric(METRIC_WORKS_SUCCEEDED, &succeeded, 2);
    EXPECT_EQ(succeeded, records.size());
    batch->Release();

    // Everything is there now: the same records fetch nothing.
    const unsigned requests = m_peer.Requests();
    // Settle waits for the same number of files done, so files already in the archive must count
    // as done without a request.
    batch = Queue(records);
    ASSERT_TRUE(Settle(batch, static_cast<uint32_t>(records.size())));
    EXPECT_TRUE(batch->IsComplete());
    EXPECT_EQ(m_peer.Requests(), requests);
    batch->Release();
}

TEST_F(AssetDownloaderTest, MissingFormsFallBackAndBadAnswersFailWithTheirCodes) {
    AssetDownloaderInit(false);
    // 0x7001: no patch and no compressed form on the server.
    const std::string ladder = DownloadContent(0x7001, 5000);
    m_peer.SetFile(0x7001, ladder);
    const std::string old = DownloadContent(0x7000, 5000);
    m_mainFs->Write(0x7000, 0, 5000, old.data(), 0, nullptr, nullptr);
    m_mainFs->Flush();
    // The record allows every form, so the downloader steps down from the patch (28672 to 28673,
    // that is 0x7000 to 0x7001) to the compressed file and then to the plain one. One request for
    // each shows that a missing form is not asked for again.
    CDownloadRecordBatch* batch = Queue({{0x300, 0x7000, 0x7001, 5000, 0}});
    ASSERT_TRUE(Settle(batch, 1));
    EXPECT_TRUE(batch->IsComplete());
    EXPECT_TRUE(Stored(0x7001, 5000) == ladder);
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/28672/28673"), 1u);
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/28673/compressed"), 1u);
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/28673"), 1u);
    batch->Release();

    struct Case {
        const char* what;
        uint32_t fileId;
        // Unsigned, so ~0u acts as minus one: 7000 + 0xffffffff wraps to 6999, one byte less than
        // the server sends.
        uint32_t sizeDelta;  // added to the record's size
        bool badChecksum;
        bool missing;
        uint32_t error;
    };
    const Case cases[] = {
        {"bad checksum", 0x7100, 0, true, false, DOWNLOAD_ERROR_BAD_DATA},
        {"total beyond the record's size", 0x7101, ~0u, false, false, DOWNLOAD_ERROR_BAD_DATA},
        {"missing in every form", 0x7102, 0, false, true, DOWNLOAD_ERROR_REQUEST},
    };
    CLogCapture log;
    for (const Case& test : cases) {
        const std::string plain = DownloadContent(test.fileId, 7000);
        if (!test.missing)
            m_peer.SetFile(test.fileId, plain);
        if (test.badChecksum) {
            ContentPeerFault fault;
            fault.badChecksum = true;
            // The fault is tied to the path of the plain form. The record's
            // DOWNLOAD_FLAG_UNCOMPRESSED makes that the form requested, so the fault is certain to
            // be met.
            m_peer.SetFault("/program/111/0/0/" + std::to_string(test.fileId), fault);
        }
        batch = Queue({{0x400 + test.fileId, 0, test.fileId, 7000 + test.sizeDelta, DOWNLOAD_FLAG_UNCOMPRESSED}});
        ASSERT_TRUE(Settle(batch, 1)) << test.what;
        EXPECT_TRUE(batch->IsFailed()) << test.what;
        EXPECT_EQ(batch->GetError(), test.error) << test.what;
        // A failed file must leave nothing readable in the archive, or a later load could take it
        // for good content.
        EXPECT_TRUE(Stored(test.fileId, 7000) == "<unreadable>") << test.what;
        batch->Release();
    }

    // Checksums of CRC-32 (IEEE) are accepted too.
    const std::string ieee = DownloadContent(0x7300, 9000);
    m_peer.SetFile(0x7300, ieee);
    ContentPeerFault ieeeFault;
    ieeeFault.ieeeChecksums = true;
    m_peer.SetFault("/program/111/0/0/29440", ieeeFault);
    batch = Queue({{0x7300, 0, 0x7300, 9000, DOWNLOAD_FLAG_UNCOMPRESSED}});
    ASSERT_TRUE(Settle(batch, 1));
    EXPECT_TRUE(batch->IsComplete()) << batch->GetError();
    batch->Release();

    // A compressed form larger than the file fails as it arrives, before
    // decompression, and falls back to the plain file.
    const std::string small = DownloadContent(0x7400, 2000);
    // The compressed form is 2000 bytes plus the 7 of "padding", 2007 in all, hence the range
    // 0-2006/2007 in the log line below.
    m_peer.SetFile(0x7400, small, small + "padding");
    batch = Queue({{0x7400, 0, 0x7400, 2000, 0}});
    ASSERT_TRUE(Settle(batch, 1));
    EXPECT_TRUE(batch->IsComplete()) << batch->GetError();
    EXPECT_TRUE(Stored(0x7400, 2000) == small);
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/29696/compressed"), 1u);
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/29696"), 1u);
    bool loggedLarger = false;
    for (const std::string& line : CLogCapture::Take())
        loggedLarger |= line.find("answered bytes 0-2006/2007 (size 2000, asked from 0)") != std::string::npos;
    EXPECT_TRUE(loggedLarger);
    batch->Release();

    // Eight compressed bytes for a listed size of 146 MiB: they cannot hold
    // it, so the content is never allocated.
    m_peer.SetFile(0x7500, std::string(), std::string(8, '\x01'));
    batch = Queue({{0x7500, 0, 0x7500, 146u << 20, 0}});
    ASSERT_TRUE(Settle(batch, 1));
    EXPECT_TRUE(batch->IsFailed());
    bool loggedCannotHold = false;
    // 153092096 is 146 << 20, the size in the record.
    for (const std::string& line : CLogCapture::Take())
        loggedCannotHold |= line.find("8 compressed bytes cannot hold 153092096") != std::string::npos;
    EXPECT_TRUE(loggedCannotHold);
    batch->Release();

    // A size from the network whose estimate passes 32 bits fails at once.
    batch = Queue({{0x500, 0, 0x7200, 0xfffffff0u, 0}});
    ASSERT_TRUE(Settle(batch, 1));
    EXPECT_EQ(batch->GetError(), uint32_t{DOWNLOAD_ERROR_BAD_DATA});
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/29184/compressed"), 0u);
    batch->Release();
}

TEST_F(AssetDownloaderTest, ChunkedDownloadsTakeOneRangePerMebibyte) {
    AssetDownloaderInit(true);
    // 2621440 bytes are two and a half MiB. An odd id gives text that compresses well, so the
    // record asks for the plain form to keep the full size on the wire.
    const std::string big = DownloadContent(0x8001, 2621440);
    m_peer.SetFile(0x8001, big);
    CDownloadRecordBatch* batch = Queue({{0x600, 0, 0x8001, static_cast<uint32_t>(big.size()), DOWNLOAD_FLAG_UNCOMPRESSED}});
    ASSERT_TRUE(Settle(batch, 1));
    EXPECT_TRUE(batch->IsComplete());
    EXPECT_TRUE(Stored(0x8001, static_cast<uint32_t>(big.size())) == big);
    std::vector<std::string> ranges;
    for (const std::string& head : m_peer.Heads()) {
        // The match starts at the line break before the header, so the value begins 9 characters
        // on. The search for the end starts at + 2 to step over that same line break.
        const size_t at = head.find("\r\nRange: ");
        if (at != std::string::npos)
            ranges.push_back(head.substr(at + 9, head.find("\r\n", at + 2) - at - 9));
    }
    // Each range asks for a full MiB: the last one runs to 3145727 although the file ends at byte
    // 2621439, and the server sends the half that exists. Comparing the whole list also checks the
    // order and that no range was asked for twice.
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-1048575", "bytes=1048576-2097151", "bytes=2097152-3145727"}));
    batch->Release();
}

TEST_F(AssetDownloaderTest, AnOutageMakesTheDownloaderFailingUntilTheServerIsBack) {
    AssetDownloaderInit(false);
    std::vector<DownloadInfo> records;
    for (uint32_t i = 0; i < 8; ++i) {
        const std::string plain = DownloadContent(0x9000 + i, 4000);
        m_peer.SetFile(0x9000 + i, plain, DownloadCompress(plain));
        records.push_back({0x700 + i, 0, 0x9000 + i, 4000, 0});
    }
    // The outage starts before the batch is queued, so the first requests already meet it.
    m_peer.SetOutage(true);
    CDownloadRecordBatch* batch = Queue(records);
    // Only an expectation, so that the outage is ended and the batch settled and released even
    // when this fails.
    EXPECT_TRUE(TestWaitUntil([] { return AssetDownloaderIsFailing(); }));
    m_peer.SetOutage(false);
    ASSERT_TRUE(Settle(batch, static_cast<uint32_t>(records.size())));
    // An unreachable server must only delay the batch: the works are tried again until they
    // succeed, unlike the file missing in every form, which fails its batch.
    EXPECT_TRUE(batch->IsComplete()) << batch->GetError();
    EXPECT_FALSE(AssetDownloaderIsFailing());
    batch->Release();
}

TEST_F(AssetDownloaderTest, TheLatestBuildNamesTheProgramFileThatLandsInTheLocalArchive) {
    AssetDownloaderInit(false);
    struct Case {
        const char* body;
        bool parsed;
        AssetLatestBuild expected;
    };
    // Numbers may be separated by any of the white space shown and follow C prefixes: 0x10 is 16
    // and 010 is 8. Fields left out at the end become 0. The limits are inclusive: 268435456 (256
    // MiB) for the program and 67108864 (64 MiB) for the root manifest pass, one byte more is
    // refused.
    const Case cases[] = {
        {"62094 123 456 789 10", true, {62094, 123, 456, 789, 10}},
        {" 7\n0x10 010", true, {7, 16, 8, 0, 0}},
        {"", false, {}},
        // Sizes that would size the launch's buffers past their bounds.
        {"62094 123 268435457 789 10", false, {}},
        {"62094 123 456 789 67108865", false, {}},
        {"62094 123 268435456 789 67108864", true, {62094, 123, 268435456, 789, 67108864}},
    };
    CLogCapture log;
    for (const Case& test : cases) {
        m_peer.SetLatest(test.body);
        IAssetDownload* request = nullptr;
        AssetHttpRequestLatest(nullptr, &request, 64);
        ASSERT_TRUE(TestWaitUntil([&] { return request->IsComplete() || request->IsFailed(); }));
        AssetLatestBuild latest;
        EXPECT_EQ(AssetHttpParseLatest(request, &latest), test.parsed) << test.body;
        // Compared as lists so that a mismatch prints all five fields. A refused body must leave
        // every field at 0, not keep the numbers read before the bad one.
        EXPECT_EQ(std::vector<uint32_t>({latest.buildId, latest.exeFileId, latest.exeSize, latest.rootManifestFileId,
                                         latest.rootManifestSize}),
                  std::vector<uint32_t>({test.expected.buildId, test.expected.exeFileId, test.expected.exeSize,
                                         test.expected.rootManifestFileId, test.expected.rootManifestSize}))
            << test.body;
        request->Release();
    }
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line.find("Exe-request returned no data.") != std::string::npos;
    EXPECT_TRUE(logged);

    const std::string program = DownloadContent(0xa001, 300000);
    m_peer.SetFile(0xa001, program, DownloadCompress(program));
    IDownloadBatch* batch = nullptr;
    ASSERT_TRUE(AssetDownloadExeQueue(ASSET_EXE_BASE_ID_64, 0xa001, static_cast<uint32_t>(program.size()), &batch));
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(TestWaitUntil([&] { return batch->IsComplete() || batch->IsFailed(); }));
    EXPECT_TRUE(batch->IsComplete()) << batch->GetError();
    batch->Release();
    std::string read(program.size(), 0);
    // Read back through the program file's own function, not with Stored, which looks only in the
    // main archive.
    ASSERT_TRUE(AssetDownloadExeRead(0xa001, static_cast<uint32_t>(read.size()), read.data()));
    EXPECT_TRUE(read == program);
    // Asked again, the file is not fetched again.
    const unsigned requests = m_peer.Requests();
    batch = nullptr;
    // With the file already there, the call may return false and give no batch to wait for, or
    // return a batch that completes at once. Both are accepted; what counts is that the server
    // sees no new request.
    if (AssetDownloadExeQueue(ASSET_EXE_BASE_ID_64, 0xa001, static_cast<uint32_t>(program.size()), &batch)) {
        ASSERT_TRUE(TestWaitUntil([&] { return batch->IsComplete() || batch->IsFailed(); }));
        EXPECT_TRUE(batch->IsComplete());
        batch->Release();
    }
    EXPECT_EQ(m_peer.Requests(), requests);
}

TEST_F(AssetDownloaderTest, RaiseOnlyKeepsABatchWhereItIsMoreUrgentAndMovesItOtherwise) {
    AssetDownloaderInit(false);
    // Files of 100 MB: one runs at a time within the memory budget, and
    // during the outage it waits for its retries, so the batch stays queued.
    m_peer.SetOutage(true);
    std::vector<DownloadInfo> records;
    for (uint32_t i = 0; i < 4; ++i)
        records.push_back({0xb00 + i, 0, 0xb000 + i, 100000000, DOWNLOAD_FLAG_UNCOMPRESSED});
    auto* batch = MemNew<CDownloadRecordBatch>(MemCategoryGetDownload(), DownloadRecords(records), 4u, m_main);
    auto batchesIn = [](unsigned queue) {
        uint64_t count = 0;
        AssetDownloaderGetMetric(METRIC_BATCHES, &count, queue);
        return count;
    };
    // A lower queue number is more urgent. With the last argument false the batch goes to the
    // named queue, up or down; with true it moves only if that queue is more urgent. So 3 with
    // true leaves it in queue 1, 4 with false moves it down, and 1 with true brings it back up.
    AssetDownloaderAddBatch(batch, 1, false);
    EXPECT_EQ(batchesIn(1), 1u);
    AssetDownloaderAddBatch(batch, 3, true);
    EXPECT_EQ(batchesIn(1), 1u);
    EXPECT_EQ(batchesIn(3), 0u);
    AssetDownloaderAddBatch(batch, 4, false);
    EXPECT_EQ(batchesIn(1), 0u);
    EXPECT_EQ(batchesIn(4), 1u);
    AssetDownloaderAddBatch(batch, 1, true);
    EXPECT_EQ(batchesIn(4), 0u);
    EXPECT_EQ(batchesIn(1), 1u);
    // Each count is read under the downloader's lock, but not the two
    // together: a work the scheduler starts between the reads would count
    // twice, so they are read again until none started meanwhile.
    uint64_t queued = 0, running = 0, runningAfter = 0;
    do {
        AssetDownloaderGetMetric(METRIC_IN_FLIGHT, &running, DOWNLOAD_QUEUE_ALL);
        AssetDownloaderGetMetric(METRIC_QUEUED, &queued, DOWNLOAD_QUEUE_ALL);
        AssetDownloaderGetMetric(METRIC_IN_FLIGHT, &runningAfter, DOWNLOAD_QUEUE_ALL);
    } while (running != runningAfter);
    // However the scheduler has split them, the four records must add up to four works: moving the
    // batch between queues neither loses nor doubles one.
    EXPECT_EQ(queued + running, 4u);
    // Each queue has its own budget and a running work stays in the queue
    // that started it: the scheduler may have started one in queue 4 while
    // the batch sat there, and one in queue 1.
    EXPECT_LE(running, 2u);
    uint64_t earliest = 0, first = 0;
    // The value for all queues is the earliest among them, so it cannot be later than that of a
    // single queue.
    AssetDownloaderGetMetric(METRIC_START_TIME, &earliest, DOWNLOAD_QUEUE_ALL);
    AssetDownloaderGetMetric(METRIC_START_TIME, &first, 0);
    EXPECT_LE(earliest, first);
    // Shutting down with works still queued must fail the batch, so that a waiting caller is not
    // left hanging. The test's own reference keeps the batch readable afterwards.
    AssetDownloaderShutdown();
    EXPECT_TRUE(batch->IsFailed());
    batch->Release();
    m_peer.SetOutage(false);
}

// A work reports what its request received as the count grows. A count that
// went back (a response that started over from its first byte) must add
// nothing, not wrap round to some four billion bytes, and once it passes the
// old mark again only the bytes beyond it count.
TEST(AssetDownloaderProgress, ACountThatStartsOverReportsNoNegativeProgressAndNoByteTwice) {
    // The batch is never queued and has no archive, so only the progress function changes its
    // counts.
    CDownloadRecordBatch* batch =
        MemNew<CDownloadRecordBatch>(MemCategoryGetDownload(), DownloadRecords({{0x100, 0, 0x5000, 12000, 0}}), 1u,
                                     nullptr);
    uint64_t metrics[METRIC_COUNT] = {};
    // Carried from call to call as the highest count reported so far; it must not drop when the
    // received count does.
    uint32_t reported = 0;
    const struct {
        uint32_t received;
        uint64_t total;  // the batch's bytes afterwards
    } steps[] = {{0, 0}, {4000, 4000}, {9000, 9000}, {100, 9000}, {5000, 9000}, {9000, 9000}, {12000, 12000}};
    // After 9000, the counts 100, 5000 and 9000 add nothing, and 12000 adds the 3000 bytes beyond
    // the mark. The batch's progress and the metric must agree at every step.
    for (const auto& step : steps) {
        AssetDownloaderReportProgress(batch, nullptr, metrics, step.received, &reported);
        DownloadProgress progress;
        batch->GetProgress(&progress);
        EXPECT_EQ(progress.bytesReceived, step.total) << "after a count of " << step.received;
        EXPECT_EQ(metrics[METRIC_BYTES_RECEIVED], step.total) << "after a count of " << step.received;
    }
    batch->Release();
}
