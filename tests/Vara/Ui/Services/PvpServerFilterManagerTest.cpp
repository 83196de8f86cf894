// The PvP browser's lists: their limits, the played servers' order, and the
// machine's chunk written and read back through real packs (ranges in their
// widths, only the five saved flag bits, at most 25 filters read).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Services/Pvp/PvpServerFilterManager.h"
#include "tests/Support/TestLines.h"
#include "tests/Support/TestPlatform.h"

namespace {

using Ui::CPvpServerFilter;
using Ui::CPvpServerFilterManager;

Guid Server(uint32_t n) { return Guid{n, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}}; }

class CFilterListener final : public Ui::IPvpServerFilterManagerNotify, public CTestLines {
public:
    void FavoriteChanged(const Guid& id, uint32_t added) override {
        lines.push_back("favourite " + std::to_string(id.data1) + (added ? " added" : " removed"));
    }
    void FilterAdded(CPvpServerFilter*) override { lines.push_back("filter added"); }
    void FilterRemoved(CPvpServerFilter*) override { lines.push_back("filter removed"); }
};

// The manager's export as the local pack holds it, and that pack handed to
// an import the way the preference context hands it.
class CLocalPack {
public:
    explicit CLocalPack(CPvpServerFilterManager* from) {
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_LOCAL));
        from->ExportPrefs(PREF_LOCATION_LOCAL, writer, &m_heap);
        Finish(writer);
    }
    explicit CLocalPack(const PrefPackPvp& record) {
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_LOCAL));
        writer->WriteChunk(PREF_CHUNK_PVP, PREF_PVP_VERSION, PREF_PACK_PVP_V1, &record);
        Finish(writer);
    }
    ~CLocalPack() {
        if (m_pack)
            m_pack->Release();
    }
    IPackFile* Get() const { return m_pack; }

private:
    void Finish(IPackFile* writer) {
        TArray<uint8_t> out;
        EXPECT_TRUE(writer->WriteToBuffer(&out, PACK_BITNESS_32));
        writer->Release();
        m_bytes.assign(out.begin(), out.end());
        m_pack = PackFileCreate(0, static_cast<uint32_t>(m_bytes.size()), m_bytes.data());
        ASSERT_TRUE(m_pack);
    }
    CTempHeap m_heap{256};
    std::vector<uint8_t> m_bytes;
    IPackFile* m_pack = nullptr;
};

class PvpServerFilterManagerTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        manager.AddNotify(&listener);
    }
    void TearDown() override {
        manager.RemoveNotify(&listener);
        TestPlatformFixture::TearDown();
    }
    std::vector<uint32_t> Played() const {
        std::vector<uint32_t> ids;
        unsigned at = 0;
        while (const Guid* id = manager.EnumRecentlyPlayed(&at))
            ids.push_back(id->data1);
        return ids;
    }
    unsigned Filters() const {
        unsigned at = 0;
        while (manager.EnumFilters(&at)) {
        }
        return at;
    }

    CPvpServerFilterManager manager;
    CFilterListener listener;
};

TEST_F(PvpServerFilterManagerTest, ListsKeepTheirLimitsAndThePlayedServersTheirOrder) {
    for (unsigned i = 0; i < 25; ++i)
        ASSERT_TRUE(manager.AddFilter());
    EXPECT_EQ(manager.AddFilter(), nullptr);
    EXPECT_EQ(Filters(), 25u);
    EXPECT_EQ(listener.Take().size(), 25u);

    for (uint32_t n = 1; n <= 26; ++n)
        manager.RecordPlayedServer(Server(n));
    std::vector<uint32_t> newestFirst;
    for (uint32_t n = 26; n >= 2; --n)
        newestFirst.push_back(n);
    EXPECT_EQ(Played(), newestFirst);
    manager.RecordPlayedServer(Server(10));  // played again: the newest
    EXPECT_EQ(Played().front(), 10u);
    EXPECT_EQ(Played().size(), 25u);

    manager.AddFavorite(Guid{});  // no server
    manager.AddFavorite(Server(3));
    manager.AddFavorite(Server(3));
    EXPECT_TRUE(manager.IsFavorite(Server(3)));
    manager.RemoveFavorite(Server(3));
    EXPECT_FALSE(manager.IsFavorite(Server(3)));
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"favourite 3 added", "favourite 3 added",
                                                         "favourite 3 removed"}));
    for (uint32_t n = 1; n <= 256; ++n)
        manager.AddFavorite(Server(n));
    EXPECT_FALSE(manager.IsFavorite(Server(256)));
}

TEST_F(PvpServerFilterManagerTest, TheMachinesChunkKeepsRangesMapsAndTheSavedFlagsOnly) {
    CPvpServerFilter* filter = manager.AddFilter();
    StrCopy(filter->name, u"Quick games", Ui::PVP_FILTER_NAME_CHARS + 1);
    filter->flagsRequired = 0x80 | 0x10 | 0x4;  // 0x4 is no saved bit
    filter->flagsDisallowed = 0x1 | 0x20;
    filter->mapsRequired.Add(900);
    filter->mapsRequired.Add(901);
    filter->scoreLimit = {100, 65535};
    filter->reservedSlots = {2, 255};
    filter->respawnTime = {5, 30};
    filter->timeLimit = {10, 20};
    filter->teamSize = {1, 15};
    filter->minPlayers = {4, 8};
    manager.AddFavorite(Server(7));
    manager.RecordPlayedServer(Server(1));
    manager.RecordPlayedServer(Server(2));
    const CLocalPack pack(&manager);

    CPvpServerFilterManager read;
    read.ImportPrefs(PREF_LOCATION_LOCAL, pack.Get());
    unsigned at = 0;
    const CPvpServerFilter* back = read.EnumFilters(&at);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::u16string(back->name), u"Quick games");
    EXPECT_EQ(back->flagsRequired, 0x80u | 0x10u);
    EXPECT_EQ(back->flagsDisallowed, 0x1u | 0x20u);
    EXPECT_EQ(std::vector<uint32_t>(back->mapsRequired.begin(), back->mapsRequired.end()),
              (std::vector<uint32_t>{900, 901}));
    EXPECT_TRUE(back->mapsDisallowed.Count() == 0);
    EXPECT_EQ((std::vector<uint32_t>{back->scoreLimit.min, back->scoreLimit.max, back->reservedSlots.max,
                                     back->respawnTime.max, back->timeLimit.min, back->teamSize.max,
                                     back->minPlayers.min, back->minPlayers.max}),
              (std::vector<uint32_t>{100, 65535, 255, 30, 10, 15, 4, 8}));
    EXPECT_EQ(back->isDefault, 0u);
    EXPECT_EQ(read.EnumFilters(&at), nullptr);
    EXPECT_TRUE(read.IsFavorite(Server(7)));
    at = 0;
    EXPECT_EQ(read.EnumRecentlyPlayed(&at)->data1, 2u);
    EXPECT_EQ(read.EnumRecentlyPlayed(&at)->data1, 1u);
    // The stored flag word holds the saved bits, not the server's.
    EXPECT_EQ(Ui::PvpFilterPackFlags(0x80 | 0x10 | 0x4), 0x4u | 0x8u);
}

TEST_F(PvpServerFilterManagerTest, AnImportReplacesTheFiltersAndReadsTwentyFiveOfThirty) {
    manager.AddFilter();
    listener.Take();
    std::vector<PrefPackPvpFilter> stored(30);
    for (unsigned i = 0; i < stored.size(); ++i) {
        stored[i] = {};
        stored[i].name = u"f";
        stored[i].teamSizeRange = static_cast<uint8_t>(Ui::PvpFilterPackRange({i % 16, 15}, 4));
    }
    PrefPackPvp record = {};
    record.filterCount = static_cast<uint32_t>(stored.size());
    record.filters = stored.data();
    const CLocalPack pack(record);
    manager.ImportPrefs(PREF_LOCATION_LOCAL, pack.Get());
    const std::vector<std::string> heard = listener.Take();
    ASSERT_EQ(heard.size(), 26u);
    EXPECT_EQ(heard.front(), "filter removed");
    EXPECT_EQ(Filters(), 25u);
    unsigned at = 24;
    EXPECT_EQ(manager.EnumFilters(&at)->teamSize.min, 8u);
    // The character and account locations are not the manager's.
    manager.ImportPrefs(PREF_LOCATION_ACCOUNT, nullptr);
    EXPECT_EQ(Filters(), 25u);
}

// Stored favourites that are zero name no server and are skipped; a range
// past its field's width is kept at the field's largest value.
TEST_F(PvpServerFilterManagerTest, ZeroFavouritesAreSkippedAndWideRangesClamped) {
    uint32_t favorites[3][4] = {{0, 0, 0, 0}, {7, 0, 0, 0}, {0, 0, 0, 0}};
    PrefPackPvp record = {};
    record.favoriteCount = 3;
    record.favorites = favorites;
    const CLocalPack pack(record);
    manager.ImportPrefs(PREF_LOCATION_LOCAL, pack.Get());
    unsigned at = 0;
    unsigned count = 0;
    while (const Guid* id = manager.EnumFavorites(&at)) {
        EXPECT_EQ(id->data1, 7u);
        ++count;
    }
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Ui::PvpFilterUnpackRange(Ui::PvpFilterPackRange({20, 300}, 4), 4).min, 15u);
    EXPECT_EQ(Ui::PvpFilterUnpackRange(Ui::PvpFilterPackRange({3, 300}, 8), 8).max, 255u);
    EXPECT_EQ(Ui::PvpFilterUnpackRange(Ui::PvpFilterPackRange({3, 9}, 8), 8).min, 3u);
}

}  // namespace
