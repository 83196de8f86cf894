#include "Services/Asset/MultiArchive/MultiArchiveTrim.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "Services/Asset/AssetWork.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "tests/Services/Asset/AssetTestArchives.h"

namespace {

constexpr uint32_t kTrimManifestBase = 0x4100;
constexpr uint32_t kTrimManifestFile = 0x4200;

class MultiArchiveTrimTest : public AssetTestArchives {
protected:
    // A manifest listing the base ids, stored in the local archive.
    void StoreManifest(uint32_t baseId, uint32_t fileId, const std::vector<uint32_t>& listed) {
        std::vector<PackAssetManifestRecord> records;
        for (const uint32_t id : listed)
            records.push_back({id, id + 7, 10, 0});
        PackAssetManifest manifest = {};
        manifest.buildId = 3;
        manifest.recordCount = static_cast<uint32_t>(records.size());
        manifest.records = records.data();
        IPackFile* pack = PackFileCreateEmpty(ASSET_MANIFEST_FILE_TYPE);
        pack->WriteChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, ASSET_MANIFEST_SCHEMA, &manifest);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
        pack->Release();
        ASSERT_TRUE(MultiArchiveLocalWrite(baseId, fileId, bytes.Count(), bytes.Data()));
        // The write is compressed on the job manager before it is stored.
        ASSERT_TRUE(TestWaitUntil([&] {
            uint32_t currentId = 0, size = 0;
            bool present = false;
            return MultiArchiveLocalFind(baseId, 0, &currentId, &size, &present) && present;
        }));
    }
    static int64_t Finish(CArchiveTrimJob* job) {
        EXPECT_TRUE(TestWaitUntil([&] { return ArchiveTrimIsCompleted(job); }));
        const int64_t deleted = ArchiveTrimGetDeleted(job);
        ArchiveTrimDestroy(job);
        Drain();
        return deleted;
    }
};

}  // namespace

TEST_F(MultiArchiveTrimTest, FilesNoManifestListsLeaveTheMainArchive) {
    Build(10, 0);
    // A local id stored in the main archive stays whatever the manifests say.
    m_mainFs->Write(100, 0, 5, "local", 0, nullptr, nullptr);
    m_mainFs->Flush();
    StoreManifest(kTrimManifestBase, kTrimManifestFile, {MAIN_FIRST, MAIN_FIRST + 1, MAIN_FIRST + 2, MAIN_FIRST + 3});
    StoreManifest(kTrimManifestBase + 1, kTrimManifestFile + 1, {MAIN_FIRST + 4, 99999});
    const uint32_t ids[] = {kTrimManifestBase, kTrimManifestBase + 1};
    EXPECT_EQ(Finish(MultiArchiveTrimStart(ids, 2, nullptr)), 5);
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(m_main->FindFile(MAIN_FIRST + i, 0), i < 5) << i;
    EXPECT_TRUE(m_main->FindFile(100, 0));

    // A manifest that is not stored stops the trim before any deletion.
    const uint32_t missing[] = {kTrimManifestBase, kTrimManifestBase + 9};
    EXPECT_EQ(Finish(MultiArchiveTrimStart(missing, 2, nullptr)), -1);
    EXPECT_TRUE(m_main->FindFile(MAIN_FIRST, 0));
}

TEST_F(MultiArchiveTrimTest, ACancelBeforeTheWorkerStartsCompletesWithoutTouchingTheArchive) {
    Build(4, 0);
    // Hold the worker so that the trim waits in its list.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    AssetWorkItem blocker = {};
    blocker.func = [](void* param) { static_cast<std::shared_future<void>*>(param)->wait(); };
    blocker.param = &released;
    AssetWorkQueue(&blocker);
    CArchiveTrimJob* job = MultiArchiveTrimStart(nullptr, 0, nullptr);
    ArchiveTrimCancel(job);
    EXPECT_TRUE(ArchiveTrimIsCompleted(job));
    release.set_value();
    EXPECT_EQ(Finish(job), -1);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(m_main->FindFile(MAIN_FIRST + i, 0));
    // Without manifests, every file that is not local goes.
    EXPECT_EQ(Finish(MultiArchiveTrimStart(nullptr, 0, nullptr)), 4);
    EXPECT_FALSE(m_main->FindFile(MAIN_FIRST, 0));
}
