/*
 * Runs the manifest code against a local content server and a test archive, from storing manifests
 * to fetching what they list. A test stores manifests as local archive files, hands a root naming
 * three of them to ManifestSetRoot, and gets one preparer per manifest, which compares its records
 * with the archive. Patching a preparer or queueing the extra files then downloads what is lacking
 * from m_peer, whose request counts show what was fetched. Manifests must be stored before Prepare
 * runs, and the caller releases each preparer, pack and batch it is given.
 */
#include "Services/Asset/MultiArchive/MultiManifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tests/Services/Asset/AssetTestArchives.h"

namespace {

const char kManifestCookie[] = "authCookie=access=/manifest/program/*~md5=0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr uint32_t kManifestA = 0x4400;
constexpr uint32_t kManifestB = 0x4401;
constexpr uint32_t kManifestC = 0x4402;
// Base ids from here on are served by the peer and not built into the archive, so a record using
// one counts as lacking until it is downloaded.
constexpr uint32_t kFirstNew = 50001;

class MultiManifestTest : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        HttpRequestStartup();
        ASSERT_TRUE(m_peer.Valid());
        Build(4, 0);
        // The host is plain ASCII, so widening it character by character gives valid UTF-16.
        const std::string host = m_peer.HostPort();
        AssetHttpCreate(std::u16string(host.begin(), host.end()).c_str(), ASSET_TEST_PROGRAM, kManifestCookie, 0, 0, 4);
        AssetDownloaderInit(false);
    }
    void TearDown() override {
        // Shutdown starts with the downloader and ends with the archives of the base class, the
        // opposite direction to SetUp.
        AssetDownloaderShutdown();
        ManifestShutdown();
        AssetHttpShutdown(5000);
        HttpCloseAll();
        AssetTestArchives::TearDown();
    }

    // Writes one manifest into the local archive under file id baseId + 0x100, for example 0x4500
    // for kManifestA. Root names the same file id, so the two must change together. A failed
    // ASSERT in here only leaves this helper; the calling test goes on.
    void StoreManifest(uint32_t baseId, const std::vector<PackAssetManifestRecord>& list) {
        std::vector<PackAssetManifestRecord> records = list;
        PackAssetManifest manifest = {};
        manifest.buildId = 9;
        manifest.recordCount = static_cast<uint32_t>(records.size());
        // The manifest struct only points at the records, so the vector has to outlive WriteChunk.
        manifest.records = records.data();
        IPackFile* pack = PackFileCreateEmpty(ASSET_MANIFEST_FILE_TYPE);
        pack->WriteChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, ASSET_MANIFEST_SCHEMA, &manifest);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
        pack->Release();
        ASSERT_TRUE(MultiArchiveLocalWrite(baseId, baseId + 0x100, bytes.Count(), bytes.Data()));
        // The write is compressed on the job manager before it is stored.
        ASSERT_TRUE(TestWaitUntil([&] {
            uint32_t currentId = 0, size = 0;
            bool present = false;
            return MultiArchiveLocalFind(baseId, 0, &currentId, &size, &present) && present;
        }));
    }
    // A record for a file of the main archive, with base id and file id equal and the size taken
    // from the built content. The tests use 0 to 3, in line with Build(4, 0).
    PackAssetManifestRecord Existing(uint32_t i) {
        return {MAIN_FIRST + i, MAIN_FIRST + i, static_cast<uint32_t>(m_content[MAIN_FIRST + i].size()), 0};
    }
    // A record for a file that only the peer has. The content depends on the base id alone, so
    // listing an id in two manifests registers the same bytes twice: 50003 gives file id 50003 +
    // 65536 = 115539 and 3003 bytes.
    PackAssetManifestRecord New(uint32_t baseId) {
        const uint32_t fileId = baseId + 0x10000;
        std::string plain(3000 + baseId % 100, static_cast<char>('a' + baseId % 26));
        m_peer.SetFile(fileId, plain, plain);
        return {baseId, fileId, static_cast<uint32_t>(plain.size()), 0};
    }
    // The order of the manifests here is the order of the preparers, so the tests can use index 0
    // for A, 1 for B and 2 for C. The arrays are read while the chunk is written, so they may live
    // on the stack. The caller releases the pack.
    IPackFile* Root(uint32_t extraCount = 0, PackAssetExtraFile* extras = nullptr) {
        PackAssetManifestFile manifests[3] = {{kManifestA, kManifestA + 0x100, 0, MANIFEST_FLAG_LANGUAGE, u"English"},
                                              {kManifestB, kManifestB + 0x100, 0, MANIFEST_FLAG_GENERAL, u"Base"},
                                              {kManifestC, kManifestC + 0x100, 0, MANIFEST_FLAG_GENERAL | MANIFEST_FLAG_OPTIONAL, u"Extra"}};
        PackAssetRootManifest root = {9, 3, manifests, extraCount, extras};
        IPackFile* pack = PackFileCreateEmpty(PackFourCC("TRMF"));
        pack->WriteChunk(ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION, ASSET_ROOT_MANIFEST_SCHEMA, &root);
        return pack;
    }
    // Sets the root, prepares every manifest and returns the preparers.
    TArray<CManifestPreparer*> Prepare() {
        IPackFile* root = Root();
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(ManifestSetRoot(root));
        root->Release();
        TArray<uint32_t> ids;
        ManifestGetAllBaseIds(&ids);
        TArray<CManifestPreparer*> preparers;
        ManifestGetPreparers(ids, &preparers);
        ManifestWaitInitialized(preparers);
        return preparers;
    }

    CContentServerPeer m_peer{ASSET_TEST_PROGRAM, kManifestCookie};
};

}  // namespace

TEST_F(MultiManifestTest, PreparersFetchWhatTheArchiveLacksOnceAndARestartFetchesNothing) {
    // A and B share kFirstNew + 2, so five new records stand for four files. Two of A's five
    // records are in the archive, which leaves the 3 that Remaining reports below; C lists only an
    // archived file and has nothing to fetch.
    StoreManifest(kManifestA, {Existing(0), Existing(1), New(kFirstNew), New(kFirstNew + 1), New(kFirstNew + 2)});
    StoreManifest(kManifestB, {Existing(2), New(kFirstNew + 2), New(kFirstNew + 3)});
    StoreManifest(kManifestC, {Existing(3)});
    TArray<CManifestPreparer*> preparers = Prepare();
    ASSERT_EQ(preparers.Count(), 3u);
    EXPECT_EQ(preparers[0]->GetState(), uint32_t{MOUNT_STATE_INITIALIZED_NEEDS_PATCHING});
    EXPECT_EQ(preparers[1]->GetState(), uint32_t{MOUNT_STATE_INITIALIZED_NEEDS_PATCHING});
    EXPECT_EQ(preparers[2]->GetState(), uint32_t{MOUNT_STATE_PATCHED});
    EXPECT_EQ(preparers[0]->Remaining(), 3u);
    uint32_t fileId, flags, size;
    bool cached = false;
    ASSERT_TRUE(AssetDataFind(MAIN_FIRST, &fileId, &flags, &size, &cached));
    EXPECT_TRUE(cached);

    for (CManifestPreparer* preparer : preparers) {
        if (preparer->GetState() == MOUNT_STATE_INITIALIZED_NEEDS_PATCHING)
            preparer->RequestPatching(2);
    }
    // The wait ends at PATCHED or any higher state; the equality checks after it then insist on
    // PATCHED itself.
    ASSERT_TRUE(TestWaitUntil([&] {
        return preparers[0]->GetState() >= MOUNT_STATE_PATCHED && preparers[1]->GetState() >= MOUNT_STATE_PATCHED;
    }, 30000));
    EXPECT_EQ(preparers[0]->GetState(), uint32_t{MOUNT_STATE_PATCHED});
    EXPECT_EQ(preparers[1]->GetState(), uint32_t{MOUNT_STATE_PATCHED});
    // The base id both list is fetched once.
    EXPECT_EQ(m_peer.RequestsFor("/program/111/0/0/115539/compressed"), 1u);
    for (CManifestPreparer* preparer : preparers)
        preparer->Release();

    // Everything is current: a new start finds nothing to fetch.
    const unsigned requests = m_peer.Requests();
    preparers = Prepare();
    for (CManifestPreparer* preparer : preparers) {
        EXPECT_EQ(preparer->GetState(), uint32_t{MOUNT_STATE_PATCHED});
        preparer->Release();
    }
    EXPECT_EQ(m_peer.Requests(), requests);

    TArray<uint32_t> selected;
    ManifestSelectLanguage(1, &selected);  // no Korean manifest: English
    ASSERT_EQ(selected.Count(), 1u);
    EXPECT_EQ(selected[0], kManifestA);
    // Cleared so that A in the next list comes from ManifestSelectGeneral itself: with 0 it gives
    // the language manifest and the plain general one, and leaves out the optional C.
    selected.Clear();
    ManifestSelectGeneral(0, &selected);
    EXPECT_EQ(std::vector<uint32_t>(selected.begin(), selected.end()), (std::vector<uint32_t>{kManifestA, kManifestB}));
    // The root spells the name "Base", so the lookup ignores case.
    EXPECT_EQ(ManifestFindByName(u"base"), kManifestB);
}

TEST_F(MultiManifestTest, AMissingManifestFailsItsPreparerAndStoppingMovesOrRemovesTheBatch) {
    StoreManifest(kManifestA, {New(kFirstNew + 10)});
    StoreManifest(kManifestB, {New(kFirstNew + 11)});
    // kManifestC is not stored.
    TArray<CManifestPreparer*> preparers = Prepare();
    // The root still names C, so it gets a preparer, and its failure leaves the other two usable.
    EXPECT_EQ(preparers[2]->GetState(), uint32_t{MOUNT_STATE_FAILED});
    ASSERT_EQ(preparers[0]->GetState(), uint32_t{MOUNT_STATE_INITIALIZED_NEEDS_PATCHING});
    TArray<uint32_t> manifests, pending;
    manifests.Add(kManifestA);
    manifests.Add(kManifestB);
    // The pending ids come out in the order of the manifests passed in: 50011 from A, then 50012
    // from B.
    ManifestCollectPendingBaseIds(manifests, &pending);
    EXPECT_EQ(std::vector<uint32_t>(pending.begin(), pending.end()),
              (std::vector<uint32_t>{kFirstNew + 10, kFirstNew + 11}));
    // With two priorities requested, stopping one keeps the other; stopping
    // the last takes the batch out of the downloader. The server is out
    // meanwhile: files that arrived would end the batch before it is stopped.
    m_peer.SetOutage(true);
    AssetDownloaderSetBackgroundThrottle(false);
    preparers[0]->RequestPatching(4);
    preparers[0]->RequestPatching(3);
    preparers[0]->StopPatching(3);
    EXPECT_FALSE(preparers[0]->IsIdle());
    preparers[0]->StopPatching(MANIFEST_ANY_PRIORITY);
    EXPECT_TRUE(preparers[0]->IsIdle());
    for (CManifestPreparer* preparer : preparers)
        preparer->Release();
}

TEST_F(MultiManifestTest, ExtraFilesAndDynamicPreparersFinishAsTheirFilesAreStored) {
    const std::string extra(7777, 'x');
    m_peer.SetFile(0x61000, extra, extra);
    // Base id, file id, size and the number that ManifestFindExtraFile looks up. The size has to
    // equal the length of the content given to the peer.
    PackAssetExtraFile extras[1] = {{0x6100, 0x61000, 7777, 3}};
    IPackFile* root = Root(1, extras);
    // None of the three manifests is stored in this test; the root alone is enough to look up and
    // queue extra files.
    ASSERT_TRUE(ManifestSetRoot(root));
    root->Release();
    uint32_t size = 0;
    EXPECT_EQ(ManifestFindExtraFile(3, &size), 0x61000u);
    EXPECT_EQ(size, 7777u);
    // An unknown number gives file id 0.
    EXPECT_EQ(ManifestFindExtraFile(4, &size), 0u);

    // A dynamic preparer waits for base ids that another batch stores.
    TArray<uint32_t> ids;
    ids.Add(0x6100);
    CManifestPreparer* dynamic = ManifestCreateDynamic(ids);
    EXPECT_EQ(dynamic->GetState(), uint32_t{MOUNT_STATE_INITIALIZED_NEEDS_PATCHING});
    IDownloadBatch* batch = nullptr;
    ASSERT_TRUE(ManifestQueueExtraFiles(&batch));
    // Failure ends the wait too, so a failed download shows its error text at once and not a
    // timeout.
    ASSERT_TRUE(TestWaitUntil([&] { return batch->IsComplete() || batch->IsFailed(); }));
    EXPECT_TRUE(batch->IsComplete()) << batch->GetError();
    batch->Release();
    // The record batch tells the local table; the manifests hear of files
    // through ManifestNotifyFileResult, as the back end and preparers report them.
    ManifestNotifyFileResult(DownloadInfo{0x6100, 0, 0x61000, 7777, 0}, 0);
    EXPECT_EQ(dynamic->GetState(), uint32_t{MOUNT_STATE_PATCHED});
    dynamic->Release();

    // Stored and current now: nothing more to queue.
    EXPECT_FALSE(ManifestQueueExtraFiles(&batch));
}
