// A redirector's preload step on its own: a manifest written with the pack
// writer, a model cache that records (and may refuse) requests, and a
// reference point moved around the portal.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/PortalLoader/PoInt.h"
#include "Services/StringTable/StringTable.h"

namespace {

// Keeps two lists so a test can tell an offer from an acceptance: asked grows on every call,
// requested only when the cache says yes. With refuse set, two offers of w1 leave asked at two
// entries and requested empty.
struct PreloadCache final : IPoModelCache {
    bool ModelCacheRequest(const char16_t* name) override {
        asked.emplace_back(name);
        if (refuse)
            return false;
        requested.emplace_back(name);
        return true;
    }
    void ModelCacheRelease(const char16_t* name) override { released.emplace_back(name); }
    std::vector<std::u16string> asked, requested, released;
    bool refuse = false;
};

// Does nothing and reports itself finished. Reference counting is empty because the object is a
// fixture member.
struct PreloadDownloads final : IPoDownloaderSet {
    void AddRef() override {}
    void Release() override {}
    void Update() override {}
    uint64_t GetBytesDone() override { return 0; }
    uint32_t GetFilesLeft() override { return 0; }
    bool IsFinished() override { return true; }
    void Cancel() override {}
};

// Owns the pack reference it is given and gives it back in the destructor. Release only counts,
// because the fixture's unique_ptr decides when the object dies and the count must still be
// readable after the redirector has let go.
struct PreloadLoad final : IPoManifestLoad {
    explicit PreloadLoad(IPackFile* file) : pack(file) {}
    ~PreloadLoad() {
        if (pack)
            pack->Release();
    }
    void AddRef() override {}
    void Release() override { ++releases; }
    bool IsReady() override { return true; }
    IPackFile* GetPackFile() override { return pack; }
    void Cancel() override {}
    IPackFile* pack;
    unsigned releases = 0;
};

constexpr uint8_t TARGET = 4;

// A manifest with the target map's start of token 7 holding `models`
// (wanted when their name starts with 'w'); `twice` adds a second record for
// the target whose start holds only "w-late".
IPackFile* PreloadManifest(const std::vector<std::u16string>& models, bool twice) {
    // Filled completely before entries.data() is taken below, since a later push_back could move
    // the array. The names are borrowed from models, which has to stay alive until the pack is
    // written.
    std::vector<ContentMapModel> entries;
    for (const std::u16string& name : models)
        entries.push_back({name.c_str(), name[0] == u'w' ? 1u : 0u, 0, 0});
    ContentMapModel late = {u"w-late", 1, 0, 0};
    // Token 3 comes first with no models, so the lookup has to match the token and not just take
    // the first start.
    ContentMapStart starts[2] = {{3, 0, nullptr, {0, 0, 0}, 1},
                                 {7, static_cast<uint32_t>(entries.size()), entries.data(), {0, 0, 0}, 1}};
    ContentMapStart lateStart = {7, 1, &late, {0, 0, 0}, 1};
    ContentMap maps[3] = {{{}, 0, nullptr, 2, starts}, {{}, 0, nullptr, 2, starts}, {{}, 0, nullptr, 1, &lateStart}};
    maps[0].mapGUID[0] = 9;  // another map with the same token
    maps[1].mapGUID[0] = TARGET;
    maps[2].mapGUID[0] = TARGET;
    const ContentPortalManifest manifest = {twice ? 3u : 2u, maps};
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("PMFT"));
    pack->WriteChunk(PO_CHUNK_MFST, PO_MFST_VERSION, CONTENT_PORTAL_MANIFEST_V2, &manifest);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return PackFileCreate(0, bytes.Count(), bytes.Data());
}

class MapPortalPreloadTest : public testing::Test {
protected:
    // Puts the portal at the origin with radius 100 and token 7. The load is made first because
    // the redirector receives its raw pointer.
    void Make(const std::vector<std::u16string>& models, bool twice = false) {
        m_load = std::make_unique<PreloadLoad>(PreloadManifest(models, twice));
        ContentMapRedirector record = {{}, 7, {0, 0, 0}, 100.0f};
        record.mapGUID[0] = TARGET;
        m_redirector = std::make_unique<CPoRedirector>(&m_cache, m_strings, record, &m_downloads, m_load.get());
    }
    void TearDown() override {
        // Destroyed before the string table it was built with is released.
        m_redirector.reset();
        m_strings->Release();
    }
    void At(float x, float elapsed = 0.1f) { m_redirector->Update({x, 0, 0}, elapsed); }

    // Distance at which near begins: the 100 repeats the radius set in Make, so the two have to
    // change together.
    static constexpr float EDGE = 100.0f + CPoRedirector::NEAR_MARGIN;
    CStringTable* m_strings = StringTableCreate();
    PreloadCache m_cache;
    PreloadDownloads m_downloads;
    std::unique_ptr<PreloadLoad> m_load;
    std::unique_ptr<CPoRedirector> m_redirector;
};

using PreloadNames = std::vector<std::u16string>;

// The comparison is strict: exactly EDGE from the portal is still far, along x or z, and half a
// unit less is near.
TEST_F(MapPortalPreloadTest, APointAtRadiusPlus1536IsNotNearAndOneJustInsideIs) {
    Make({u"w1"});
    At(EDGE);
    m_redirector->Update({0, 0, EDGE}, 0.1f);  // every axis counts
    EXPECT_TRUE(m_cache.asked.empty());
    EXPECT_TRUE(m_cache.released.empty());
    At(EDGE - 0.5f);
    EXPECT_EQ(m_cache.requested, PreloadNames{u"w1"});
    EXPECT_EQ(m_load->releases, 1u);  // the manifest was taken once
}

TEST_F(MapPortalPreloadTest, NearWantedFilesAreRequestedOnePerCallInListOrder) {
    Make({u"w1", u"skip", u"also-skip", u"w2", u"w3"});
    At(0);
    EXPECT_EQ(m_cache.requested, PreloadNames{u"w1"});
    At(0);  // the two unwanted entries cost no call
    EXPECT_EQ(m_cache.requested, (PreloadNames{u"w1", u"w2"}));
    At(0);
    At(0);
    EXPECT_EQ(m_cache.requested, (PreloadNames{u"w1", u"w2", u"w3"}));
}

TEST_F(MapPortalPreloadTest, NineteenSecondsAwayKeepEveryRequestAndTheHoldRunningOutReleasesOnePerCall) {
    Make({u"w1", u"w2"});
    At(0);
    At(0);
    for (int i = 0; i < 19; ++i)
        At(5000, 1.0f);
    // Coming back fills the hold up again. Without that, the two absences would add up to 38
    // seconds and the second one would already release files, as 20 seconds are enough.
    At(0);
    At(0);
    EXPECT_TRUE(m_cache.released.empty());
    EXPECT_EQ(m_cache.requested, (PreloadNames{u"w1", u"w2"}));  // nothing asked twice
    for (int i = 0; i < 19; ++i)
        At(5000, 1.0f);
    EXPECT_TRUE(m_cache.released.empty());
    At(5000, 1.0f);  // the hold reaches 0: far
    EXPECT_EQ(m_cache.released, PreloadNames{u"w1"});
    At(5000, 1.0f);
    EXPECT_EQ(m_cache.released, (PreloadNames{u"w1", u"w2"}));
    At(5000, 1.0f);
    EXPECT_EQ(m_cache.released.size(), 2u);
}

TEST_F(MapPortalPreloadTest, ARefusedRequestIsOfferedAgainAndTheEntriesAfterItWait) {
    Make({u"w1", u"w2"});
    m_cache.refuse = true;
    At(0);
    At(0);
    // The position in the list moves on only after an accepted request, so w2 has not been offered
    // even once.
    EXPECT_EQ(m_cache.asked, (PreloadNames{u"w1", u"w1"}));
    m_cache.refuse = false;
    At(0);
    At(0);
    EXPECT_EQ(m_cache.requested, (PreloadNames{u"w1", u"w2"}));
}

TEST_F(MapPortalPreloadTest, ALaterRecordForTheMapFillsTheListAgain) {
    Make({u"w1", u"w2"}, true);
    At(0);
    At(0);
    // The later record's list replaces the earlier one, so w1 and w2 are never requested, and the
    // second call has nothing left to do.
    EXPECT_EQ(m_cache.requested, PreloadNames{u"w-late"});
}

TEST_F(MapPortalPreloadTest, AFirstCallFarAwayReleasesNothingAndAManifestWithoutTheMapRequestsNothing) {
    Make({u"w1"});
    At(9000);
    EXPECT_TRUE(m_cache.released.empty());
    // GetPackFile now returns null, so the model list stays empty and even a point on the portal
    // asks for nothing.
    m_load = std::make_unique<PreloadLoad>(nullptr);  // a load that produced no file
    ContentMapRedirector record = {{}, 7, {0, 0, 0}, 100.0f};
    m_redirector = std::make_unique<CPoRedirector>(&m_cache, m_strings, record, &m_downloads, m_load.get());
    At(0);
    At(0);
    EXPECT_TRUE(m_cache.asked.empty());
}

}  // namespace
