// The PvP browser's lists: their limits, the played servers' order, and the
// machine's chunk written and read back through real packs (ranges in their
// widths, only the five saved flag bits, at most 25 filters read); then the
// lists against the real tournament context: its search answers (packed by
// the reader from XML, as the portal glue does) drop servers that are gone,
// and the PvP game's custom server becomes the newest played one.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Event/Evt.h"
#include "Protocols/TrnSrch/TrnSrch.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/Packfile/Packfile.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/Portal.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Services/Pvp/PvpServerFilterManager.h"
#include "Vara/Ui/Services/UiServices.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Tournament/TournCliContext.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Support/TestLines.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using Ui::CPvpServerFilter;
using Ui::CPvpServerFilterManager;

// Drives the filter manager's three lists (filters, favourites, recently played servers) through
// edits, a pack round trip and server look-ups. Server builds ids that differ only in their first
// word, so a test can name a server by a small number and the listener can print it. CLocalPack
// turns a manager's export, or a record built by hand, into a readable pack for ImportPrefs. One
// fixture works on the bare manager, one adds a running preference context to see which saves are
// asked for, and one adds the tournament context, whose searches are caught and answered with XML.
// A manager has to be attached before it can ask, and detached before that context goes.
Guid Server(uint32_t n) { return Guid{n, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}}; }

// Writes each notification down as a line of text, so a test can compare order and number in one
// go. Take hands the lines over and starts afresh, which is why tests call it to drop what their
// preparation caused.
class CFilterListener final : public Ui::IPvpServerFilterManagerNotify, public CTestLines {
public:
    void FavoriteChanged(const Guid& id, uint32_t added) override {
        lines.push_back("favourite " + std::to_string(id.data1) + (added ? " added" : " removed"));
    }
    void FilterAdded(CPvpServerFilter*) override { lines.push_back("filter added"); }
    void FilterRemoved(CPvpServerFilter*) override { lines.push_back("filter removed"); }
    void FilterChanged(CPvpServerFilter*) override { lines.push_back("filter changed"); }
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
    // For contents the manager would not export itself, such as thirty filters or favourites that
    // are zero. The record's pointers must stay valid until this constructor returns.
    explicit CLocalPack(const PrefPackPvp& record) {
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_LOCAL));
        writer->WriteChunk(PREF_CHUNK_PVP, PREF_PVP_VERSION, PREF_PACK_PVP_V1, &record);
        Finish(writer);
    }
    ~CLocalPack() {
        // The pack is null when it could not be opened. It is released here, before the members
        // go, so the bytes it was opened on are still there.
        if (m_pack)
            m_pack->Release();
    }
    IPackFile* Get() const { return m_pack; }

private:
    // A function of its own because a fatal gtest assertion returns from where it stands and
    // cannot be used in a constructor. It takes over the writer and releases it once the bytes are
    // out.
    void Finish(IPackFile* writer) {
        TArray<uint8_t> out;
        EXPECT_TRUE(writer->WriteToBuffer(&out, PACK_BITNESS_32));
        writer->Release();
        // The bytes move to a member because the pack is opened on this buffer and out ends with
        // the function.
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
        // The listener is declared after the manager and so is destroyed first; it has to be off
        // the list by then.
        manager.RemoveNotify(&listener);
        TestPlatformFixture::TearDown();
    }
    std::vector<uint32_t> Played() const {
        std::vector<uint32_t> ids;
        unsigned at = 0;
        // The enumerators keep their place in the caller's cursor and return null at the end, so
        // each walk starts with a cursor of its own at 0.
        while (const Guid* id = manager.EnumRecentlyPlayed(&at))
            ids.push_back(id->data1);
        return ids;
    }
    unsigned Filters() const {
        unsigned at = 0;
        while (manager.EnumFilters(&at)) {
        }
        // The cursor moves by one for each filter found and stays put at the end, so it is the
        // count.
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
    // 25 lines, not 26: the refused filter is not announced.
    EXPECT_EQ(listener.Take().size(), 25u);

    // One server more than the list holds: number 1, the oldest, falls out, and 26 down to 2
    // remain.
    for (uint32_t n = 1; n <= 26; ++n)
        manager.RecordPlayedServer(Server(n));
    std::vector<uint32_t> newestFirst;
    for (uint32_t n = 26; n >= 2; --n)
        newestFirst.push_back(n);
    EXPECT_EQ(Played(), newestFirst);
    manager.RecordPlayedServer(Server(10));  // played again: the newest
    EXPECT_EQ(Played().front(), 10u);
    // Server 10 was moved to the front, not added a second time, so the count stays at 25.
    EXPECT_EQ(Played().size(), 25u);

    manager.AddFavorite(Guid{});  // no server
    manager.AddFavorite(Server(3));
    manager.AddFavorite(Server(3));
    EXPECT_TRUE(manager.IsFavorite(Server(3)));
    manager.RemoveFavorite(Server(3));
    EXPECT_FALSE(manager.IsFavorite(Server(3)));
    // The empty id made no line. The second add of the same server is announced again, yet one
    // removal is enough to take it off the list.
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"favourite 3 added", "favourite 3 added",
                                                         "favourite 3 removed"}));
    // The list is empty again at this point, and 256 different servers are more than it takes: the
    // last one is not kept.
    for (uint32_t n = 1; n <= 256; ++n)
        manager.AddFavorite(Server(n));
    EXPECT_FALSE(manager.IsFavorite(Server(256)));
}

TEST_F(PvpServerFilterManagerTest, EditsKeepFifteenCharactersOfANameAndTellTheListenersEachTime) {
    CPvpServerFilter* filter = manager.AddFilter();
    ASSERT_TRUE(filter);
    // Drops the line about the new filter, so that only edits are counted at the end.
    listener.Take();
    manager.SetFilterName(filter, u"abcdefghijklmnopqrst");  // twenty characters
    EXPECT_EQ(std::u16string(filter->name), u"abcdefghijklmno");
    // A null name is taken as an empty one, so the next call sets the name the filter already has.
    manager.SetFilterName(filter, nullptr);
    EXPECT_EQ(filter->name[0], u'\0');
    manager.SetFilterName(filter, u"");  // unchanged: still heard

    CPvpServerFilter settings;
    settings.flagsRequired = 0x12;
    settings.mapsDisallowed.Add(7);
    settings.teamSize = {2, 5};
    StrCopy(settings.name, u"other", Ui::PVP_FILTER_NAME_CHARS);
    manager.SetFilterName(filter, u"mine");
    // Copies flags, maps and ranges into the filter. The name in the settings is different on
    // purpose, to show that it is not taken over.
    manager.SetFilterSettings(filter, settings);
    EXPECT_EQ(filter->flagsRequired, 0x12u);
    ASSERT_EQ(filter->mapsDisallowed.Count(), 1u);
    EXPECT_EQ(filter->mapsDisallowed[0], 7u);
    EXPECT_EQ(filter->teamSize.max, 5u);
    EXPECT_EQ(filter->isDefault, 0u);
    EXPECT_EQ(std::u16string(filter->name), u"mine");  // the settings leave the name
    // Four names set and one set of settings make five lines.
    EXPECT_EQ(listener.Take(), std::vector<std::string>(5, "filter changed"));
}

// Over a running preference context: each edit asks for a save of the
// machine's preferences, and only of them.
class PvpServerFilterSaveTest : public FileTestArchive {
protected:
    void SetUp() override {
        FileTestArchive::SetUp();
        // A local static runs these start-ups once in the process, however many tests use the
        // fixture.
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        PrefReset();
        PrefServices services = {};
        services.buildId = 40000;
        // The account side is present but has no data, and accepts what is written to it.
        services.getAccountData = [](TArray<uint8_t>* data) { data->Clear(); };
        services.setAccountData = [](uint32_t, const void*) { return true; };
        PrefSetServices(services);
        Open();
        // The archive has to be in place before the preference context starts, as that is where
        // the machine's preferences live.
        PrefSetLocalArchive(m_fs);
        m_events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        EvtRunFrame(m_events, 0, TIME_FILETIME_2001 + 1);
        PrefContextGet()->StartUp();
        // Does the saves that start-up itself may have asked for, so that a test begins with
        // nothing pending.
        PrefContextGet()->ExportDirty();
    }
    void TearDown() override {
        // The preferences go first, while the thread's property context still exists. The context
        // is then destroyed and the current one set to null, so that later code does not find the
        // old one.
        PrefReset();
        PropContextDestroy(EvtContextGetPropContext(m_events));
        PropContextSet(nullptr);
        FileTestArchive::TearDown();
    }
    // Whether a save is pending (local, account), and the pending ones done.
    static std::pair<bool, bool> TakeDirty() {
        CPrefContext* prefs = PrefContextGet();
        // Both flags are read before the export, which clears them.
        const std::pair<bool, bool> dirty{prefs->IsDirty(PREF_LOCATION_LOCAL), prefs->IsDirty(PREF_LOCATION_ACCOUNT)};
        prefs->ExportDirty();
        return dirty;
    }

    EvtContext* m_events = nullptr;
};

TEST_F(PvpServerFilterSaveTest, EveryEditAsksForASaveOfTheMachinesPreferences) {
    CPvpServerFilterManager manager;
    CPvpServerFilter* filter = manager.AddFilter();
    ASSERT_TRUE(filter);
    // Adding the filter may leave a save pending. The first call does it, and the second proves
    // that nothing is left, so each later true comes from the edit just before it.
    TakeDirty();
    ASSERT_EQ(TakeDirty(), std::make_pair(false, false));
    manager.SetFilterName(filter, u"Quick games");
    // The pair is (local, account): the machine's preferences are due, the account's are not.
    EXPECT_EQ(TakeDirty(), std::make_pair(true, false));
    manager.SetFilterName(filter, u"Quick games");  // the same name: still saved
    EXPECT_EQ(TakeDirty(), std::make_pair(true, false));
    CPvpServerFilter settings;
    settings.flagsRequired = 0x10;
    manager.SetFilterSettings(filter, settings);
    EXPECT_EQ(TakeDirty(), std::make_pair(true, false));
}

TEST_F(PvpServerFilterManagerTest, TheMachinesChunkKeepsRangesMapsAndTheSavedFlagsOnly) {
    // The fields are set directly here, not through the manager's setters, since only the export
    // and the import are under test.
    CPvpServerFilter* filter = manager.AddFilter();
    StrCopy(filter->name, u"Quick games", Ui::PVP_FILTER_NAME_CHARS + 1);
    filter->flagsRequired = 0x80 | 0x10 | 0x4;  // 0x4 is no saved bit
    filter->flagsDisallowed = 0x1 | 0x20;
    filter->mapsRequired.Add(900);
    filter->mapsRequired.Add(901);
    // The upper ends are the largest values of their widths: 65535 for 16 bits, 255 for 8 and 15
    // for 4. They must come back whole, neither cut nor wrapped.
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

    // A second, empty manager does the reading, so what it holds can only come from the pack.
    CPvpServerFilterManager read;
    read.ImportPrefs(PREF_LOCATION_LOCAL, pack.Get());
    unsigned at = 0;
    const CPvpServerFilter* back = read.EnumFilters(&at);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::u16string(back->name), u"Quick games");
    // 0x4 was set before the export and is gone; the two saved bits are back at their own values.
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
    // The cursor already stands behind the first filter, so null here means that exactly one was
    // read.
    EXPECT_EQ(read.EnumFilters(&at), nullptr);
    EXPECT_TRUE(read.IsFavorite(Server(7)));
    // The same cursor served the filters, so it goes back to 0 before it walks another list.
    at = 0;
    // Server 2 was recorded last and comes first: the chunk keeps the order from newest to oldest.
    EXPECT_EQ(read.EnumRecentlyPlayed(&at)->data1, 2u);
    EXPECT_EQ(read.EnumRecentlyPlayed(&at)->data1, 1u);
    // The stored flag word holds the saved bits, not the server's.
    EXPECT_EQ(Ui::PvpFilterPackFlags(0x80 | 0x10 | 0x4), 0x4u | 0x8u);
}

TEST_F(PvpServerFilterManagerTest, AnImportReplacesTheFiltersAndReadsTwentyFiveOfThirty) {
    // A filter that is there before the import, to show that it is replaced and not kept beside
    // the new ones.
    manager.AddFilter();
    listener.Take();
    std::vector<PrefPackPvpFilter> stored(30);
    for (unsigned i = 0; i < stored.size(); ++i) {
        stored[i] = {};
        stored[i].name = u"f";
        // The lower end carries the filter's index modulo 16, as the field has four bits, so a
        // filter read back can be matched to its place in the stored list.
        stored[i].teamSizeRange = static_cast<uint8_t>(Ui::PvpFilterPackRange({i % 16, 15}, 4));
    }
    PrefPackPvp record = {};
    record.filterCount = static_cast<uint32_t>(stored.size());
    // The record only points at the vector, which must therefore outlive the writing of the pack.
    record.filters = stored.data();
    const CLocalPack pack(record);
    manager.ImportPrefs(PREF_LOCATION_LOCAL, pack.Get());
    const std::vector<std::string> heard = listener.Take();
    // One removal and then 25 additions; the five filters past the limit are not announced.
    ASSERT_EQ(heard.size(), 26u);
    EXPECT_EQ(heard.front(), "filter removed");
    EXPECT_EQ(Filters(), 25u);
    // A cursor of 24 goes straight to the last filter. Its lower end is 24 % 16 = 8, so the first
    // 25 were read in their stored order.
    unsigned at = 24;
    EXPECT_EQ(manager.EnumFilters(&at)->teamSize.min, 8u);
    // The character and account locations are not the manager's.
    manager.ImportPrefs(PREF_LOCATION_ACCOUNT, nullptr);
    EXPECT_EQ(Filters(), 25u);
}

// Stored favourites that are zero name no server and are skipped; a range
// past its field's width is kept at the field's largest value.
TEST_F(PvpServerFilterManagerTest, ZeroFavouritesAreSkippedAndWideRangesClamped) {
    // Each favourite is four words. Zero ones stand before and after the real one, so skipping
    // must neither end the reading nor leave a gap in the list.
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
    // Four bits hold at most 15, so 20 becomes 15. Keeping only the low bits would give 4 instead.
    EXPECT_EQ(Ui::PvpFilterUnpackRange(Ui::PvpFilterPackRange({20, 300}, 4), 4).min, 15u);
    // Eight bits hold at most 255, so 300 is held there, while the 3 in the next line fits and
    // comes back as it was.
    EXPECT_EQ(Ui::PvpFilterUnpackRange(Ui::PvpFilterPackRange({3, 300}, 8), 8).max, 255u);
    EXPECT_EQ(Ui::PvpFilterUnpackRange(Ui::PvpFilterPackRange({3, 9}, 8), 8).min, 3u);
}

// ---- With the tournament context ----

std::string FilterServerText(uint32_t n) {
    char text[40];
    GuidToStr(Server(n), text, sizeof text);
    return text;
}

// The platform searches the tournament context sends, by transaction.
class CFilterSearches final : public PortalClient::IPlCliAccountRequests {
public:
    void SendRecord(uint32_t, CInetMsgOut*) override {}
    void SendAccountRecord(uint32_t, const Guid&, CInetMsgOut*) override {}
    void ResendMail(uint32_t) override {}
    void ChangeLoginName(uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t) override {}
    void PhoneRegisterStart(uint32_t, const char16_t*, uint32_t) override {}
    void PhoneRegisterFinish(uint32_t, const char16_t*) override {}
    void GetOwnUserInfo() override {}
    void GetLoginInfo(uint32_t) override {}
    void PurchaseStoreItem(uint32_t, const Guid&, const Guid&, uint32_t, uint32_t, uint32_t) override {}
    void QueryStoreItems(uint32_t, uint32_t, bool) override {}
    void QueryStoreItem(uint32_t, const Guid&) override {}
    void ListChannels(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void SetGroupRole(const Guid&, const Guid&, const char16_t*) override {}
    // The one call of the interface that is kept; the others are ignored.
    void SendTournamentSearch(uint32_t id, CInetMsgOut* msg) override {
        TArray<uint8_t> bytes;
        msg->CopyBytes(&bytes);
        // The bytes are copied with their count, so the text outlasts the message, and a zero byte
        // inside does not end it.
        sent.push_back({id, std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count())});
    }
    struct Sent {
        uint32_t id;
        std::string text;
    };
    std::vector<Sent> sent;
};
// Outlives the single tests because the portal's hooks keep a pointer to it. SetUp empties its
// list for each test.
CFilterSearches s_filterSearches;

class PvpServerFilterTournamentTest : public WorldContextTest {
protected:
    void SetUp() override {
        static const bool portal = [] {
            PortalClientContextStartup();
            TrnSrchStartup();
            return true;
        }();
        (void)portal;
        // The hooks are set before the world contexts are built, so that searches end in the
        // recorder from the start.
        PortalClient::ContextHooks hooks;
        hooks.account = &s_filterSearches;
        PortalClientSetContextHooks(hooks);
        s_filterSearches.sent.clear();
        WorldContextTest::SetUp();
        manager.AddNotify(&listener);
    }
    void TearDown() override {
        // Detached first, while the tournament context it listens to still exists; the base
        // fixture's teardown follows.
        manager.DetachTournament();
        manager.RemoveNotify(&listener);
        PvpVaraClientContext()->ResetVara();
        WorldContextTest::TearDown();
        // The portal's own hooks go back in, so that later tests do not send into the recorder.
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }
    // The platform's answer to the transaction: these servers, found.
    static void Answer(uint32_t transaction, const std::vector<uint32_t>& servers) {
        // Builds an answer with one Tournament element per server. An empty list gives a valid
        // answer that found nothing, which is how a test says that all the servers are gone.
        std::string xml = "<R><Tournaments>";
        for (uint32_t n : servers)
            xml += "<Tournament Id='" + FilterServerText(n) + "' Name='S' State='Active'/>";
        xml += "</Tournaments></R>";
        XParser parser;
        const IXmlNode* body = parser.Parse(xml.data());
        ASSERT_NE(body, nullptr);
        // Packs the parsed answer into events under the given transaction. The callback joins each
        // event's fixed argument and its trailing bytes into one payload and hands it to the
        // tournament context, which tells the attached manager.
        TournSearchPack(
            body, transaction,
            [](void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
                TArray<uint8_t> payload;
                PlEventMakePayload(arg, argBytes, bytes, count, &payload);
                TournamentClientContext()->OnSearchEvent(kind, payload.Data(), payload.Count());
            },
            nullptr);
    }
    std::vector<uint32_t> Played(const CPvpServerFilterManager& from) const {
        std::vector<uint32_t> ids;
        unsigned at = 0;
        while (const Guid* id = from.EnumRecentlyPlayed(&at))
            ids.push_back(id->data1);
        return ids;
    }

    CPvpServerFilterManager manager;
    CFilterListener listener;
};

TEST_F(PvpServerFilterTournamentTest, ServersTheLookUpDoesNotFindLeaveTheFavouritesAndThePlayedList) {
    for (uint32_t n : {5u, 6u, 7u})
        manager.AddFavorite(Server(n));
    // Server 5 is in both lists, so each look-up can be seen to touch its own list only.
    for (uint32_t n : {5u, 8u, 9u})
        manager.RecordPlayedServer(Server(n));
    listener.Take();
    // A request number of 0 means that nothing was sent.
    EXPECT_EQ(manager.RequestFavoritesInfo(), 0u);  // not attached: nothing to ask
    EXPECT_TRUE(s_filterSearches.sent.empty());

    manager.AttachTournament();
    const uint32_t favorites = manager.RequestFavoritesInfo();
    ASSERT_NE(favorites, 0u);
    EXPECT_EQ(manager.GetFavoritesRequest(), favorites);
    ASSERT_EQ(s_filterSearches.sent.size(), 1u);
    // The number returned is the search's transaction, and by it the manager knows its answer
    // again.
    EXPECT_EQ(s_filterSearches.sent[0].id, favorites);
    for (uint32_t n : {5u, 6u, 7u})
        EXPECT_NE(s_filterSearches.sent[0].text.find(FilterServerText(n)), std::string::npos) << n;
    // Found nothing, so it would empty the favourites if it were taken for the manager's own.
    Answer(favorites + 100, {});  // another search's answer: not ours
    EXPECT_TRUE(manager.IsFavorite(Server(6)));
    Answer(favorites, {5, 7});
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"favourite 6 removed"}));
    EXPECT_FALSE(manager.IsFavorite(Server(6)));
    EXPECT_TRUE(manager.IsFavorite(Server(5)) && manager.IsFavorite(Server(7)));
    // The answer has come, so no look-up is open any more.
    EXPECT_EQ(manager.GetFavoritesRequest(), 0u);

    // The played list loses the unknown ids without a word and keeps its order.
    const uint32_t played = manager.RequestRecentlyPlayedInfo();
    ASSERT_NE(played, 0u);
    Answer(played, {9, 5});
    // The list was 9, 8, 5 from newest to oldest, and 8 was not found.
    EXPECT_EQ(Played(manager), (std::vector<uint32_t>{9, 5}));
    EXPECT_TRUE(listener.Take().empty());
    EXPECT_EQ(manager.GetRecentlyPlayedRequest(), 0u);

    // One answer ends both look-ups; after the detach answers go unheard.
    manager.RequestFavoritesInfo();
    const uint32_t both = manager.RequestRecentlyPlayedInfo();
    // This is the played list's transaction, so only that list is cut down to server 5. Favourite
    // 7 is missing from the answer and stays, but the favourites' open look-up ends as well.
    Answer(both, {5});
    EXPECT_EQ(Played(manager), (std::vector<uint32_t>{5}));
    EXPECT_TRUE(manager.IsFavorite(Server(7)));
    EXPECT_EQ(manager.GetFavoritesRequest(), 0u);
    const uint32_t late = manager.RequestFavoritesInfo();
    manager.DetachTournament();
    // An empty answer to a request that was really made: still attached, the manager would have
    // dropped favourite 7.
    Answer(late, {});
    EXPECT_TRUE(manager.IsFavorite(Server(7)));
    EXPECT_EQ(manager.RequestFavoritesInfo(), 0u);
}

// As the interface enters the world the UI services hear that play starts:
// the custom server the PvP game runs on is then the newest played server.
TEST_F(PvpServerFilterTournamentTest, EnteringTheWorldRecordsTheCustomServerTheGameRunsOn) {
    // Without an argument the server comes from the PvP game's tournament configuration, and none
    // has been read yet.
    manager.RecordPlayedServer();  // no custom server: nothing
    EXPECT_TRUE(Played(manager).empty());
    std::string config = "<T TournId='" + FilterServerText(12) + "'><Match/><Vara/></T>";
    XParser parser;
    const IXmlNode* root = parser.Parse(config.data());
    ASSERT_NE(root, nullptr);
    // From here on the game has a custom server, number 12, taken from TournId.
    ASSERT_TRUE(PvpVaraClientContext()->ParseTournamentConfig(root));
    manager.RecordPlayedServer(Server(3));
    manager.RecordPlayedServer();
    EXPECT_EQ(Played(manager), (std::vector<uint32_t>{12, 3}));
    manager.RecordPlayedServer(Guid{});  // no server
    EXPECT_EQ(Played(manager).size(), 2u);

    // This goes through the UI services to the shared manager, not to the fixture's, which is why
    // the result is read from PvpServerFilterManagerGet.
    Ui::UiServicesPlay(Ui::UI_SERVICE_PVP_SERVER_FILTER, true);
    unsigned at = 0;
    const Guid* newest = Ui::PvpServerFilterManagerGet()->EnumRecentlyPlayed(&at);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->data1, 12u);
}

// A new filter asks for the default server; a tournament context that goes
// while the manager listens is let go with a log line, never called again.
TEST_F(PvpServerFilterTournamentTest, NewFiltersStartFromTheDefaultsAndAContextThatGoesIsForgotten) {
    const CPvpServerFilter* filter = manager.AddFilter();
    ASSERT_NE(filter, nullptr);
    const TournamentClient::Settings& defaults = TournamentClient::CContext::DefaultSettings();
    EXPECT_EQ(filter->isDefault, 1u);
    // The default is a single number, so both ends of the range are set to it.
    EXPECT_EQ(filter->teamSize.min, defaults.numbers.teamSize);
    EXPECT_EQ(filter->teamSize.max, defaults.numbers.teamSize);
    EXPECT_EQ(filter->scoreLimit.max, defaults.numbers.scoreLimit);
    // The defaults' flags go through packing and unpacking here because a filter keeps only the
    // bits that can be saved.
    EXPECT_EQ(filter->flagsRequired, Ui::PvpFilterUnpackFlags(Ui::PvpFilterPackFlags(defaults.flags)));
    EXPECT_TRUE(filter->mapsRequired.Count() == 0 && filter->mapsDisallowed.Count() == 0);

    TournamentClient::CContext* own = TournamentClientContext();
    auto* passing = MemNew<TournamentClient::CContext>(MemCategoryGetUI());
    // AttachTournament takes the context found in this slot. The passing one sits there just long
    // enough to be attached to, and the fixture's own is put back before the other is deleted.
    PropSet(PROP_SLOT_TOURNAMENT_CLIENT, passing);
    manager.AttachTournament();
    PropSet(PROP_SLOT_TOURNAMENT_CLIENT, own);
    const unsigned failures = DataCheckGetFailures();
    MemDelete(passing);  // its listener list must be empty by now
    // Exactly one more failure: the context that goes finds the manager still listening and
    // reports it once.
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    // The manager has forgotten the context, so it counts as not attached and sends nothing.
    EXPECT_EQ(manager.RequestFavoritesInfo(), 0u);
    // Detaching is also allowed when the context has already gone.
    manager.DetachTournament();
    // Attached again, it listens to the thread's context.
    manager.AttachTournament();
    manager.AddFavorite(Server(4));
    const uint32_t favorites = manager.RequestFavoritesInfo();
    ASSERT_NE(favorites, 0u);
    // The removal shows that the new attachment works both ways: the search went out and its
    // answer was heard.
    Answer(favorites, {});
    EXPECT_FALSE(manager.IsFavorite(Server(4)));
}

}  // namespace
