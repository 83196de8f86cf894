// The chat tabs: which channels a tab shows, unread counts, targets, the
// selection when tabs go; the 'chat' preference chunk written and read back,
// its stored fields that no tab can take, and a pack that is no pack.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Chat/Cli/CtCliMsg.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/Pref/PrChat.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/Pref.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace ChatClient;

// The shift is done on a 64-bit one, so channels numbered 32 and up get their own bit; a channel
// must stay below 64, where the shift stops being defined.
constexpr uint64_t Bit(uint32_t channel) { return 1ull << channel; }

// Keeps the new unread states in the order they arrive. The tab and its old state are dropped, so
// a test that needs to know which tab changed asks the tab's HasUnread, while comparing the whole
// vector also catches a notification too many.
class CTabEvents final : public IContextNotify {
public:
    void OnTabUnreadChanged(CTab*, uint32_t, uint32_t newState) override { unread.push_back(newState); }
    void OnTabSelected(CTab*) override { ++selections; }
    std::vector<uint32_t> unread;
    unsigned selections = 0;
};

class ChatTabTest : public WorldContextTest {
protected:
    void SetUp() override {
        // The comma expression runs both registrations when the first test of the process sets up
        // and ends in true to initialise the flag; later tests find the static already set and
        // don't register again.
        static const bool registered = (ChatCliRegisterContext(), ConstChatStartup(), true);
        (void)registered;
        // The base set-up goes before the context is fetched, and TearDown runs the steps in
        // reverse, stopping the chat while the world is still there.
        WorldContextTest::SetUp();
        PrefStartup();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        m_chat = ChatClientContext();
        ASSERT_NE(m_chat, nullptr);
        m_chat->Start();
        // Whatever tabs the start may have made go here, so the tests can compare exact tab counts
        // and rely on their first AddTab being tab 0.
        m_chat->Tabs().Clear();
        // Added after the clearing, so that the set-up's own tab changes don't land in the
        // recorded events.
        m_chat->AddListener(&m_events);
    }
    void TearDown() override {
        // The listener is a member of the fixture, so it must be off the context's list before the
        // fixture is destroyed; taking it off first also keeps the clearing below out of the
        // records.
        m_chat->RemoveListener(&m_events);
        m_chat->Tabs().Clear();
        m_chat->Stop();
        WorldContextTest::TearDown();
    }
    void AddLocalLine() { m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->AddLine(TextCoded(u"x"), 0, -1, 1); }
    // Runs the real exporter into an empty account pack and returns a copy of the serialised
    // bytes, which stay valid after the writer is released.
    std::vector<uint8_t> Export() {
        IPackFile* writer = PackFileCreateEmpty(PrefFourCC("acct"));
        m_chat->Pref().OnPrefExport(PREF_LOCATION_ACCOUNT, writer, nullptr);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
        writer->Release();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // As the preference layer hands a location over: no pack when its bytes
    // do not validate.
    void Import(const std::vector<uint8_t>& bytes) {
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        // Damaged bytes end up as a null pack, and the import below is still called with it: that
        // is how the tests reach the default tabs from bad data.
        IPackFile* pack = PrefValidatePack(PREF_LOCATION_ACCOUNT, size, bytes.data()) == PREF_PACK_ERROR_NONE
                              ? PackFileCreate(0, size, bytes.data())
                              : nullptr;
        m_chat->Pref().OnPrefImport(PREF_LOCATION_ACCOUNT, pack);
        if (pack)
            pack->Release();
    }
    // Writes a record filled in by hand past the exporter, so a test can store values that a tab
    // itself would refuse. The record points at its tabs array, which must live until this
    // returns.
    std::vector<uint8_t> Written(const PrefPackChat& record) {
        IPackFile* writer = PackFileCreateEmpty(PrefFourCC("acct"));
        writer->WriteChunk(PREF_CHUNK_CHAT, PREF_CHAT_VERSION, PREF_PACK_CHAT_V5, &record);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
        writer->Release();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    CContext* m_chat = nullptr;
    CTabEvents m_events;
};

TEST_F(ChatTabTest, ATabShowsAGroupChannelOnlyWithItsParentAndAlwaysFeedback) {
    // G1's own bit is set but not the guild filter's, its parent, so the tab leaves G1 hidden.
    // Feedback and God are in neither bit given here and are shown all the same.
    CTab* tab = m_chat->Tabs().AddTab(u"Guilds", Bit(CHAT_CHANNEL_G1) | Bit(CHAT_CHANNEL_LOCAL));
    EXPECT_TRUE(tab->ShowsChannel(CHAT_CHANNEL_FEEDBACK));
    EXPECT_TRUE(tab->ShowsChannel(CHAT_CHANNEL_GOD));
    EXPECT_TRUE(tab->ShowsChannel(CHAT_CHANNEL_LOCAL));
    EXPECT_FALSE(tab->ShowsChannel(CHAT_CHANNEL_G1));
    EXPECT_TRUE(m_chat->IsShownByAnyTab(CHAT_CHANNEL_LOCAL));
    EXPECT_FALSE(m_chat->IsShownByAnyTab(CHAT_CHANNEL_MAP));
    // Adding the parent is enough to bring G1 into view, because its bit was in the mask from the
    // start.
    tab->AddChannel(CHAT_CHANNEL_GUILD_FILTER);
    EXPECT_TRUE(tab->ShowsChannel(CHAT_CHANNEL_G1));
    tab->RemoveChannel(CHAT_CHANNEL_LOCAL);
    // Nothing called Select: the first tab added became the selected one, which is why the
    // selected tab's channels can be asked for here.
    EXPECT_FALSE(m_chat->IsShownBySelectedTab(CHAT_CHANNEL_LOCAL));
    EXPECT_TRUE(m_chat->IsShownBySelectedTab(CHAT_CHANNEL_FEEDBACK));
}

TEST_F(ChatTabTest, AnUnreadChannelMarksTheTabsThatCountAndSelectingReadsIt) {
    CTab* first = m_chat->Tabs().AddTab(u"One", Bit(CHAT_CHANNEL_MAP));
    CTab* counting = m_chat->Tabs().AddTab(u"Two", Bit(CHAT_CHANNEL_LOCAL));
    CTab* silent = m_chat->Tabs().AddTab(u"Three", Bit(CHAT_CHANNEL_LOCAL));
    // This tab shows the same channel as the second, so the two differ just in whether they
    // notify.
    silent->SetNotify(false);
    ASSERT_TRUE(first->IsSelected());
    AddLocalLine();
    // The selected tab shows Map and not Local, so nobody has the line in view and the channel
    // turns unread.
    EXPECT_TRUE(m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->IsUnread());
    EXPECT_TRUE(counting->HasUnread());
    EXPECT_FALSE(silent->HasUnread());
    // A single event: the tab that doesn't notify and the one that doesn't show Local report no
    // change.
    EXPECT_EQ(m_events.unread, (std::vector<uint32_t>{1}));
    // Selecting a tab reads the channels it shows, which takes the tab's unread state from 1 back
    // to 0 and sends the second event.
    counting->Select();
    EXPECT_FALSE(m_chat->GetChannel(CHAT_CHANNEL_LOCAL)->IsUnread());
    EXPECT_FALSE(counting->HasUnread());
    EXPECT_EQ(m_events.unread, (std::vector<uint32_t>{1, 0}));
    // A line on a channel the selected tab shows is never unread.
    AddLocalLine();
    EXPECT_FALSE(counting->HasUnread());
}

TEST_F(ChatTabTest, TheOnlyTabStaysAndRemovingTheSelectedLastSelectsThePrevious) {
    CTabSet& tabs = m_chat->Tabs();
    CTab* a = tabs.AddTab(u"A", 0);
    // Release on a tab asks the set to remove it and returns whether that happened. The last
    // remaining tab refuses, so the pointer is still good afterwards.
    EXPECT_FALSE(a->Release());
    EXPECT_EQ(tabs.Count(), 1u);
    CTab* b = tabs.AddTab(u"B", 0);
    CTab* c = tabs.AddTab(u"C", 0);
    c->Select();
    // C is selected at index 2, the end of the list; with nothing after it the selection falls
    // back to B at index 1.
    EXPECT_TRUE(c->Release());
    EXPECT_EQ(tabs.Selected(), b);
    a->Select();
    // A is selected at index 0 and has a tab after it, so here the selection moves on to B, which
    // then takes index 0.
    EXPECT_TRUE(a->Release());
    EXPECT_EQ(tabs.Selected(), b);
    EXPECT_EQ(tabs.Count(), 1u);
    // Feedback belongs to tabs even with an empty mask, so A, B and C were all linked to it. With
    // B alone left, index 1 must be empty: the links of the removed tabs went with them.
    EXPECT_EQ(tabs.Edges().GetTabOfChannel(m_chat->GetChannel(CHAT_CHANNEL_FEEDBACK), 1), nullptr);
}

TEST_F(ChatTabTest, TargetsAreSendableStaticChannelsAndTheFirstFilterAddedBecomesOne) {
    CTab* tab = m_chat->Tabs().AddTab(u"T", 0);
    // A tab whose mask is empty still has a target to send to, Local, although it doesn't show
    // that channel.
    EXPECT_EQ(tab->GetTarget(), CHAT_CHANNEL_LOCAL);
    EXPECT_FALSE(tab->SetTarget(CHAT_CHANNEL_FEEDBACK));
    EXPECT_FALSE(tab->SetTarget(CHAT_CHANNEL_WHISPER));
    EXPECT_FALSE(tab->SetTarget(99));
    // The three refusals above (a channel that can't be sent to, whisper, and a number that is no
    // channel) left the old target in place.
    EXPECT_EQ(tab->GetTarget(), CHAT_CHANNEL_LOCAL);
    tab->AddChannel(CHAT_CHANNEL_MAP);
    // The first filter added to a tab without filters also becomes its target; Party, added
    // second, leaves the target at Map.
    EXPECT_EQ(tab->GetTarget(), CHAT_CHANNEL_MAP);
    tab->AddChannel(CHAT_CHANNEL_PARTY);
    EXPECT_EQ(tab->GetTarget(), CHAT_CHANNEL_MAP);
    EXPECT_FALSE(tab->SetName(u""));
    // Seventeen characters are refused and the sixteen below are taken, so the longest name
    // SetName accepts is 16.
    EXPECT_FALSE(tab->SetName(u"seventeen chars!!"));
    EXPECT_TRUE(tab->SetName(u"sixteen chars!!!"));
}

TEST_F(ChatTabTest, TheChunkIsWrittenAndReadBack) {
    CTabSet& tabs = m_chat->Tabs();
    CTab* a = tabs.AddTab(u"Trade", Bit(CHAT_CHANNEL_MAP) | Bit(CHAT_CHANNEL_LFG));
    a->SetTarget(CHAT_CHANNEL_MAP);
    CTab* b = tabs.AddTab(u"Fights", Bit(CHAT_CHANNEL_COMBAT) | Bit(CHAT_CHANNEL_COMBATINHEAL));
    b->SetNotify(false);
    b->Select();
    // The values set here differ from the ones a default import gives (filter level 1, text size
    // 1, width 400), so a field that wasn't stored would show.
    tabs.filterLevel = 2;
    tabs.textSize = 0;
    tabs.width = 700;
    tabs.height = 90;
    Guid guild;
    std::memset(&guild, 0x42, sizeof guild);
    // Guild slots count from 0 while the channels count from G1, so slot 1 is read back below
    // through G2.
    m_chat->SetGuild(1, guild);
    m_chat->SetOptions(m_chat->GetOptions() | OPTION_LANGUAGE_FILTER);
    const std::vector<uint8_t> bytes = Export();

    // Tabs, guild and options are wiped between export and import; what the checks then find must
    // have come out of the bytes.
    tabs.Clear();
    m_chat->SetGuild(1, Guid{});
    m_chat->SetOptions(0);
    Import(bytes);
    ASSERT_EQ(tabs.Count(), 2u);
    EXPECT_EQ(std::u16string(tabs.Get(0)->GetNameRaw().Str()), u"Trade");
    EXPECT_EQ(tabs.Get(0)->GetTarget(), CHAT_CHANNEL_MAP);
    // The two bits stored for this tab come back as four, since Feedback and God are added to a
    // tab's mask.
    EXPECT_EQ(tabs.Get(0)->GetMask(), Bit(CHAT_CHANNEL_MAP) | Bit(CHAT_CHANNEL_LFG) | Bit(CHAT_CHANNEL_FEEDBACK) |
                                          Bit(CHAT_CHANNEL_GOD));
    EXPECT_TRUE(tabs.Get(0)->GetNotify());
    EXPECT_FALSE(tabs.Get(1)->GetNotify());
    EXPECT_TRUE(tabs.Get(1)->ShowsChannel(CHAT_CHANNEL_COMBATINHEAL));
    // The second tab was selected at export. Adding tabs alone would leave the first selected, so
    // this shows the stored index being applied.
    EXPECT_EQ(tabs.Selected(), tabs.Get(1));
    EXPECT_EQ(tabs.filterLevel, 2u);
    EXPECT_EQ(tabs.textSize, 0u);
    EXPECT_EQ(tabs.width, 700u);
    EXPECT_EQ(tabs.height, 90u);
    EXPECT_EQ(std::memcmp(&m_chat->GetGuildOfChannel(CHAT_CHANNEL_G2), &guild, sizeof guild), 0);
    EXPECT_TRUE(m_chat->GetOptions() & OPTION_LANGUAGE_FILTER);

    // No chunk: the two default tabs, named by their texts; a new tab's
    // name too long for a tab keeps its first 15 characters.
    CTestStrings strings;
    strings.Set(0, CHAT_TEXT_TAB_GENERAL, u"General");
    strings.Set(0, CHAT_TEXT_TAB_COMBAT, u"Combat");
    strings.Set(0, CHAT_TEXT_TAB_NEW, u"A rather long tab name");
    // The source points into the local strings object, so it has to be taken out again before that
    // object goes out of scope.
    TextSetSource(&strings.Source());
    TextSetLanguage(0);
    // A valid pack without a chat chunk, which is a different way to the defaults than the null
    // pack Import passes for bad bytes.
    IPackFile* empty = PackFileCreateEmpty(PrefFourCC("acct"));
    m_chat->Pref().OnPrefImport(PREF_LOCATION_ACCOUNT, empty);
    empty->Release();
    ASSERT_EQ(tabs.Count(), 2u);
    EXPECT_TRUE(tabs.Get(0)->ShowsChannel(CHAT_CHANNEL_LOCAL));
    EXPECT_TRUE(tabs.Get(1)->ShowsChannel(CHAT_CHANNEL_COMBATOUTSTRIKE));
    EXPECT_FALSE(tabs.Get(1)->ShowsChannel(CHAT_CHANNEL_LOCAL));
    // The import without a chunk also puts the window size back: the 700 read from the chunk above
    // is gone.
    EXPECT_EQ(tabs.width, 400u);
    // Unlike AddTab, NewTab selects the tab it makes.
    CTab* added = tabs.NewTab();
    EXPECT_EQ(tabs.Selected(), added);
    EXPECT_TRUE(added->ShowsChannel(CHAT_CHANNEL_INFOCONTACTS));
    const uint32_t id = added->GetId();
    // The names are checked after the text source is gone, so the tabs must hold their own copies
    // of the decoded texts.
    TextSetSource(nullptr);
    EXPECT_EQ(std::u16string(tabs.Get(0)->GetNameRaw().Str()), u"General");
    EXPECT_EQ(std::u16string(tabs.Get(1)->GetNameRaw().Str()), u"Combat");
    ASSERT_EQ(tabs.Find(id), added);
    // The text has 22 characters and is cut to 15 here, one fewer than SetName accepts.
    EXPECT_EQ(std::u16string(added->GetNameRaw().Str()), u"A rather long t");
}

TEST_F(ChatTabTest, StoredFieldsNoTabCanTakeAreDefaultedAndBytesThatAreNoPackGiveTheDefaults) {
    // The chunk stores channels by their pack numbers, not by the client's channel values, so both
    // the targets and the mask bits below go through this conversion.
    const uint8_t local = static_cast<uint8_t>(ChatConstChannelPackNumber(CHAT_CHANNEL_LOCAL));
    const uint8_t squad = static_cast<uint8_t>(ChatConstChannelPackNumber(CHAT_CHANNEL_SQUAD));
    const uint8_t emote = static_cast<uint8_t>(ChatConstChannelPackNumber(CHAT_CHANNEL_EMOTE));
    PrefPackChatTab stored[7] = {
        {squad, 1ull << local, u"Squad", 1},
        {emote, 1ull << local, u"", 1},
        {local, 1ull << local, u"a name of twenty ch", 1},
        {local, 0, u"4", 1}, {local, 0, u"5", 1}, {local, 0, u"6", 1}, {local, 0, u"7", 1},
    };
    PrefPackChat record = {};
    // Each of these lies outside what the client takes: filter level 7 and text size 200 both load
    // as 1, and selected index 9, past the end of the list, selects tab 0.
    record.filterLevel = 7;
    record.textSize = 200;
    record.selected = 9;
    record.tabCount = 7;
    record.tabs = stored;
    // The pack itself is well formed and passes validation, so it is the chat import that has to
    // deal with the odd values.
    Import(Written(record));
    CTabSet& tabs = m_chat->Tabs();
    ASSERT_EQ(tabs.Count(), CHAT_TABS_STORED);
    // Squad and a channel the client cannot send to load as Local.
    EXPECT_EQ(tabs.Get(0)->GetTarget(), CHAT_CHANNEL_LOCAL);
    EXPECT_EQ(tabs.Get(1)->GetTarget(), CHAT_CHANNEL_LOCAL);
    EXPECT_EQ(std::u16string(tabs.Get(1)->GetNameRaw().Str()), u"<<tab>>");
    // The stored name has 19 characters; a loaded name keeps 16, the same limit as SetName.
    EXPECT_EQ(std::u16string(tabs.Get(2)->GetNameRaw().Str()), u"a name of twenty");
    EXPECT_EQ(tabs.filterLevel, 1u);
    EXPECT_EQ(tabs.textSize, 1u);
    EXPECT_EQ(tabs.Selected(), tabs.Get(0));

    // Bytes that are no pack, or a pack cut short: the default tabs.
    std::vector<uint8_t> bytes = Written(record);
    // The whole bytes must validate first, otherwise the failure after halving them would say
    // nothing about the cut.
    ASSERT_EQ(PrefValidatePack(PREF_LOCATION_ACCOUNT, static_cast<uint32_t>(bytes.size()), bytes.data()),
              PREF_PACK_ERROR_NONE);
    bytes.resize(bytes.size() / 2);
    for (const std::vector<uint8_t>& bad : {bytes, std::vector<uint8_t>(40, 0xEE)}) {
        // Cleared before each round, so the two default tabs can't be left over from the round
        // before.
        tabs.Clear();
        Import(bad);
        ASSERT_EQ(tabs.Count(), 2u);
        EXPECT_TRUE(tabs.Get(0)->ShowsChannel(CHAT_CHANNEL_WHISPER));
    }
}

// Older chunks, upgraded as the preference layer hands them over.
TEST_F(ChatTabTest, OlderChunksAreUpgradedToTheirNewerChannels) {
    const uint8_t local = static_cast<uint8_t>(ChatConstChannelPackNumber(CHAT_CHANNEL_LOCAL));
    // Bits by pack number, as the stored masks use them, so they must not be mixed with Bit, which
    // takes the client's channel values.
    constexpr uint32_t COMBAT = 1u << 1, INFO = 1u << 5, LOCAL = 1u << 6;
    // Builds a chunk of an older version with two tabs, runs the preference layer's upgrade on it
    // and imports the result; the cases below then look at the loaded tabs.
    const auto upgraded = [&](unsigned version, uint32_t firstMask, uint32_t secondMask) {
        IPackFile* writer = PackFileCreateEmpty(PrefFourCC("acct"));
        PrefPackChatTabV0 v0[] = {{local, firstMask, u"First"}, {local, secondMask, u"Second"}};
        PrefPackChatTabV1 v1[] = {{local, firstMask, u"First", 0}, {local, secondMask, u"Second", 0}};
        PrefPackChatTab v3[] = {{local, firstMask, u"First", 0}, {local, secondMask, u"Second", 0}};
        if (version == 0) {
            const PrefPackChatV0 record = {0, 1, 1, 1, 2, v0, 400, 200};
            writer->WriteChunk(PREF_CHUNK_CHAT, 0, PREF_PACK_CHAT_V0, &record);
        } else if (version <= 2) {
            // Versions 1 and 2 share one record layout, so the chunk's version number is what
            // tells the upgrade which steps to run.
            const PrefPackChatV1 record = {0, 1, 1, 1, 2, v1, 400, 200};
            writer->WriteChunk(PREF_CHUNK_CHAT, version, PREF_PACK_CHAT_V1, &record);
        } else {
            PrefPackChat record = {};
            record.tabCount = 2;
            record.tabs = v3;
            record.selected = 1;
            // Versions 3 and 4 are written with the current layout but their own older number, so
            // from there on the upgrade changes contents and not the shape of the record.
            writer->WriteChunk(PREF_CHUNK_CHAT, version, PREF_PACK_CHAT_V5, &record);
        }
        TArray<uint8_t> bytes;
        EXPECT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
        writer->Release();
        IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        EXPECT_NE(pack, nullptr);
        const PrefRegistration* chat = PrefFindRegistration(PREF_LOCATION_ACCOUNT, PREF_CHUNK_CHAT);
        EXPECT_TRUE(pack->CanFilter(1, chat));
        // Rewrites the chunk inside the pack step by step to the current version. It has to come
        // before the import, which is given a chunk of the current version.
        pack->Filter(1, chat, nullptr);
        EXPECT_EQ(pack->GetChunkVersion(PREF_CHUNK_CHAT), int(PREF_CHAT_VERSION));
        m_chat->Pref().OnPrefImport(PREF_LOCATION_ACCOUNT, pack);
        pack->Release();
    };
    CTabSet& tabs = m_chat->Tabs();
    // Four samples of the combat sub-channels, enough to tell whether a tab was given the group.
    const uint64_t combatSubs = Bit(CHAT_CHANNEL_COMBATINBUFF) | Bit(CHAT_CHANNEL_COMBATOUTSTRIKE) |
                                Bit(CHAT_CHANNEL_COMBATININTERRUPT) | Bit(CHAT_CHANNEL_COMBATOUTMITIGATION);
    const uint64_t guilds = Bit(CHAT_CHANNEL_GUILD_FILTER) | Bit(CHAT_CHANNEL_G1) | Bit(CHAT_CHANNEL_G5);
    const uint64_t infoSubs = Bit(CHAT_CHANNEL_INFOSQUAD) | Bit(CHAT_CHANNEL_INFOWVW) | Bit(CHAT_CHANNEL_INFOBUCKET);

    // Version 0: every tab notifies; the first gains LFG, the guild
    // channels and Info; a combat tab its sub-channels.
    upgraded(0, LOCAL | COMBAT, LOCAL);
    ASSERT_EQ(tabs.Count(), 2u);
    EXPECT_TRUE(tabs.Get(0)->GetNotify());
    EXPECT_TRUE(tabs.Get(1)->GetNotify());
    const uint64_t first = tabs.Get(0)->GetMask();
    EXPECT_EQ(first & (Bit(CHAT_CHANNEL_LFG) | combatSubs | guilds | Bit(CHAT_CHANNEL_INFO)),
              Bit(CHAT_CHANNEL_LFG) | combatSubs | guilds | Bit(CHAT_CHANNEL_INFO));
    // The second tab had neither Combat nor the first place in the list, so it gains none of
    // these.
    EXPECT_EQ(tabs.Get(1)->GetMask() & (combatSubs | guilds | Bit(CHAT_CHANNEL_LFG)), 0u);
    EXPECT_EQ(tabs.Selected(), tabs.Get(1));

    // Version 2: the flags stay as stored; a combat tab gains its ten.
    upgraded(2, LOCAL, COMBAT);
    EXPECT_FALSE(tabs.Get(0)->GetNotify());
    EXPECT_EQ(tabs.Get(1)->GetMask() & combatSubs, combatSubs);
    EXPECT_EQ(tabs.Get(0)->GetMask() & combatSubs, 0u);
    EXPECT_EQ(tabs.Get(0)->GetMask() & guilds, guilds);

    // Versions 3 and 4: an Info tab gains the newer Info channels.
    for (unsigned version : {3u, 4u}) {
        upgraded(version, LOCAL, INFO);
        EXPECT_EQ(tabs.Get(1)->GetMask() & infoSubs, infoSubs) << version;
        // The first tab gains Info and its contacts; from version 3 it then
        // shows Info in the last step too.
        EXPECT_TRUE(tabs.Get(0)->ShowsChannel(CHAT_CHANNEL_INFOCONTACTS)) << version;
        EXPECT_EQ(tabs.Get(0)->ShowsChannel(CHAT_CHANNEL_INFOWVW), version == 3) << version;
        // The guild channels were added to the first tab from versions 0 and 2; a chunk of version
        // 3 or 4 is past that step, so its stored choice is left alone.
        EXPECT_EQ(tabs.Get(0)->GetMask() & guilds, 0u) << version;
    }
}

}  // namespace
