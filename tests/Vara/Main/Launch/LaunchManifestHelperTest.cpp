#include "Vara/Main/Launch/LaunchManifestHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Event/Evt.h"
#include "Services/Asset/Downloader/AssetDownloader.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Asset/Manifest/AssetManifest.h"
#include "Services/Asset/MultiArchive/MultiManifest.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Main/MainWorld.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "tests/Peers/ContentServerPeer.h"
#include "tests/Services/Asset/AssetTestArchives.h"

namespace {

const char kHelperCookie[] = "authCookie=access=/program/*~md5=00112233445566778899aabbccddeeff";
constexpr uint32_t kMapManifest = 0x4500;
constexpr uint32_t kFirstFile = 61001;

// What a listener heard, in order.
class CHelperListener final : public IManifestHelperNotify {
public:
    void OnReady(CManifestHelper*) override { heard.push_back("ready"); }
    void OnFailed(CManifestHelper*) override { heard.push_back("failed"); }
    void OnProgress(CManifestHelper*, uint32_t value, uint32_t total) override {
        heard.push_back("progress " + std::to_string(value) + "/" + std::to_string(total));
    }
    void OnReleased(CManifestHelper*) override { heard.push_back("released"); }
    std::vector<std::string> heard;
};

class LaunchManifestHelperTest : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        // Helpers register their frame handlers with the thread's event context.
        m_context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        EvtRunFrame(m_context, 0, TIME_FILETIME_2001 + 1);
        HttpRequestStartup();
        ASSERT_TRUE(m_peer.Valid());
        Build(0, 0);
        const std::string host = m_peer.HostPort();
        AssetHttpCreate(std::u16string(host.begin(), host.end()).c_str(), ASSET_TEST_PROGRAM, kHelperCookie, 0, 0, 4);
        AssetDownloaderInit(false);
    }
    void TearDown() override {
        MhShutdown();
        AssetDownloaderShutdown();
        ManifestShutdown();
        AssetHttpShutdown(5000);
        HttpCloseAll();
        PropContextDestroy(EvtContextGetPropContext(m_context));
        PropContextSet(nullptr);
        AssetTestArchives::TearDown();
    }

    // A build with one map manifest listing files the server has.
    void Publish(uint32_t files) {
        std::vector<PackAssetManifestRecord> records;
        for (uint32_t i = 0; i < files; ++i) {
            const std::string plain(1000 + i, static_cast<char>('a' + i));
            m_peer.SetFile(kFirstFile + i + 0x10000, plain, plain);
            records.push_back({kFirstFile + i, kFirstFile + i + 0x10000, static_cast<uint32_t>(plain.size()), 0});
        }
        PackAssetManifest manifest = {};
        manifest.buildId = 9;
        manifest.recordCount = files;
        manifest.records = records.data();
        IPackFile* pack = PackFileCreateEmpty(ASSET_MANIFEST_FILE_TYPE);
        pack->WriteChunk(ASSET_MANIFEST_CHUNK, ASSET_MANIFEST_VERSION, ASSET_MANIFEST_SCHEMA, &manifest);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
        pack->Release();
        ASSERT_TRUE(MultiArchiveLocalWrite(kMapManifest, kMapManifest + 0x100, bytes.Count(), bytes.Data()));
        ASSERT_TRUE(TestWaitUntil([&] {
            uint32_t currentId = 0, size = 0;
            bool present = false;
            return MultiArchiveLocalFind(kMapManifest, 0, &currentId, &size, &present) && present;
        }));
        PackAssetManifestFile list[1] = {{kMapManifest, kMapManifest + 0x100, 0, MANIFEST_FLAG_GENERAL, u"MapForest"}};
        PackAssetRootManifest root = {9, 1, list, 0, nullptr};
        IPackFile* rootPack = PackFileCreateEmpty(PackFourCC("TRMF"));
        rootPack->WriteChunk(ASSET_ROOT_MANIFEST_CHUNK, ASSET_ROOT_MANIFEST_VERSION, ASSET_ROOT_MANIFEST_SCHEMA, &root);
        ASSERT_TRUE(ManifestSetRoot(rootPack));
        rootPack->Release();
    }

    // Waits until the map manifest's preparer has read its manifest.
    static void WaitMapManifestInitialized() {
        TArray<CManifestPreparer*> preparers;
        TArray<uint32_t> ids;
        ids.Add(kMapManifest);
        ManifestGetPreparers(ids, &preparers);
        ManifestWaitInitialized(preparers);
        preparers[0]->Release();
    }

    CContentServerPeer m_peer{ASSET_TEST_PROGRAM, kHelperCookie};
    EvtContext* m_context = nullptr;
};

}  // namespace

TEST_F(LaunchManifestHelperTest, APreparationAskedForEarlyStartsOnceInitialisedAndReportsOnTheFrame) {
    Publish(3);
    EXPECT_EQ(MhHelperCreateForMap(u"Desert"), nullptr);  // the build lists no such map
    CManifestHelper* helper = MhHelperCreateForMap(u"Forest");
    ASSERT_NE(helper, nullptr);
    CHelperListener listener;
    helper->AddListener(&listener);
    EXPECT_FALSE(helper->IsInitialized());
    helper->Prepare(5);
    helper->Prepare(2);  // the last priority given counts
    WaitMapManifestInitialized();
    EXPECT_EQ(m_peer.Requests(), 0u);  // nothing starts before a frame
    ASSERT_TRUE(TestWaitUntil([&] {
        MhProcessFrame();
        return helper->IsPrepared() && !listener.heard.empty() && listener.heard.back() == "ready";
    }, 30000));
    // Progress reports arrive in order before the ready report.
    for (size_t i = 0; i + 1 < listener.heard.size(); ++i)
        EXPECT_EQ(listener.heard[i].rfind("progress ", 0), 0u) << listener.heard[i];
    EXPECT_EQ(m_peer.Requests(), 3u);

    // A listener added once the manifest is ready is told at once.
    CHelperListener late;
    helper->AddListener(&late);
    EXPECT_EQ(late.heard, std::vector<std::string>{"ready"});
    helper->RemoveListener(&late);

    // Releasing twice is releasing once; the next frame destroys the helper.
    helper->Release();
    helper->Release();
    EXPECT_EQ(listener.heard.back(), "released");
    EXPECT_EQ(std::count(listener.heard.begin(), listener.heard.end(), "released"), 1);
    helper->RemoveListener(&listener);
    EXPECT_EQ(MhGetHelperCount(), 1u);
    MhProcessFrame();
    EXPECT_EQ(MhGetHelperCount(), 0u);
}

namespace {

std::u16string s_helperLog;
void CaptureHelperLog(int, const char16_t* text) { s_helperLog += text; }

}  // namespace

// A listener that is still registered when its helper goes is a leak the
// log names; one that left in time is not.
TEST_F(LaunchManifestHelperTest, AListenerLeftOnAGoneHelperIsReportedAsALeak) {
    Publish(1);
    CHelperListener tidy, forgotten;
    for (CHelperListener* listener : {&tidy, &forgotten}) {
        CManifestHelper* helper = MhHelperCreateForMap(u"Forest");
        ASSERT_NE(helper, nullptr);
        helper->AddListener(listener);
        helper->AddListener(listener);  // added once
        helper->Release();
        EXPECT_EQ(listener->heard, std::vector<std::string>{"released"});
        if (listener == &tidy)
            helper->RemoveListener(listener);
        s_helperLog.clear();
        LogRegisterCallback(CaptureHelperLog);
        MhProcessFrame();
        LogUnregisterCallback(CaptureHelperLog);
        EXPECT_EQ(s_helperLog.find(u"TagList Leak: TTagList<struct IManifestHelperNotify>::~TTagList") !=
                      std::u16string::npos,
                  listener == &forgotten)
            << std::string(s_helperLog.begin(), s_helperLog.end());
    }
    EXPECT_EQ(MhGetHelperCount(), 0u);
}

namespace {

// What the mission context's listener of a redirect's preparation heard.
class CRedirectListener final : public IMsManifestListener {
public:
    void OnManifestReady(IMsManifestHelper* helper) override {
        heard.push_back(helper->IsPrepared() ? "ready" : "ready, not prepared");
    }
    void OnManifestProgress(IMsManifestHelper*, uint32_t done, uint32_t total) override {
        heard.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    }
    void OnManifestDetach(IMsManifestHelper*) override { heard.push_back("detach"); }
    std::vector<std::string> heard;
};

}  // namespace

// The program's redirect preparations run on the launcher's helpers: the
// map's files are fetched at once and the helper's reports reach the
// mission context's listener on the frame.
TEST_F(LaunchManifestHelperTest, TheProgramsRedirectPreparationFetchesTheMapAndReportsToItsListener) {
    Publish(2);
    const MsJoinHooks* hooks = MainWorldJoinHooks();
    ASSERT_NE(hooks->createManifestHelper, nullptr);
    EXPECT_EQ(hooks->createManifestHelper(u"MapDesert"), nullptr);
    IMsManifestHelper* helper = hooks->createManifestHelper(u"MapForest");
    ASSERT_NE(helper, nullptr);
    CRedirectListener listener;
    helper->AddListener(&listener);
    WaitMapManifestInitialized();
    ASSERT_TRUE(TestWaitUntil([&] {
        MhProcessFrame();
        return !listener.heard.empty() && listener.heard.back().rfind("ready", 0) == 0;
    }, 30000));
    EXPECT_EQ(listener.heard.back(), "ready");
    EXPECT_EQ(m_peer.Requests(), 2u);
    helper->RaisePriority(4);  // prepared already: nothing more to fetch
    EXPECT_EQ(m_peer.Requests(), 2u);
    // Released by its owner, the listener hears no detach of its own.
    helper->Release();
    EXPECT_NE(listener.heard.back(), "detach");
    MhProcessFrame();
    EXPECT_EQ(MhGetHelperCount(), 0u);
}
