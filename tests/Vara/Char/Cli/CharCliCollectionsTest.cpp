// Account unlock sets (one type for every kind of unlock) and the dye,
// minipet and PvP hero unlocks through the message table and their requests
// against the loopback game peer.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Char/Cli/CharCliAccountBonus.h"
#include "Vara/Char/Cli/CharCliBiography.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Char/Cli/CharCliPvp.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "Vara/Content/ContentConfig.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// Content types of the seven kinds of unlock and the largest data id the
// test content has of each.
constexpr uint32_t CONTENT_SKIN = 5, CONTENT_OUTFIT = 36, CONTENT_GLIDER = 17, CONTENT_RECIPE = 14;
// Each limit is inclusive: the largest id that a set of that kind takes. Several sit on the edges
// of 32-bit words: 31 and 255 are the last bit of a word and 64 is the first bit of one, so an
// off-by-one in the growth shows. A type not listed gets 0.
uint32_t UnlockTestLimit(uint32_t contentType) {
    switch (contentType) {
    case CONTENT_TYPE_DYE_DEF: return 1000;
    case CONTENT_TYPE_MINIPET_DEF: return 100;
    case CONTENT_TYPE_PVP_HERO: return 255;
    case CONTENT_SKIN: return 70000;
    case CONTENT_OUTFIT: return 31;
    case CONTENT_GLIDER: return 64;
    case CONTENT_RECIPE: return 12000;
    default: return 0;
    }
}

// Scope guard for the two global hooks that bound the unlock sets. It has to outlive the sets a
// test works on, and it clears both hooks at the end so that no later test runs with these limits.
class UnlockLimits {
public:
    UnlockLimits() {
        CharUnlockSetLimitSource(&UnlockTestLimit);
        // Every record but id 999 (and 0) exists.
        CharCollectionSetContentCheck([](uint32_t, uint32_t id) { return id != 0 && id != 999; });
    }
    ~UnlockLimits() {
        CharUnlockSetLimitSource(nullptr);
        CharCollectionSetContentCheck(nullptr);
    }
};

// Runs one script over each kind of content, so a kind that sized or bounded its set differently
// would fail under its own trace.
TEST(CharUnlockBits, EveryKindReplacesByWordsGrowsBySingleIdsAndRefusesIdsPastTheContent) {
    UnlockLimits limits;
    struct Case {
        uint32_t contentType;
        uint32_t limit;
    } cases[] = {{CONTENT_SKIN, 70000},      {CONTENT_OUTFIT, 31},         {CONTENT_GLIDER, 64},
                 {CONTENT_TYPE_DYE_DEF, 1000}, {CONTENT_TYPE_MINIPET_DEF, 100}, {CONTENT_TYPE_PVP_HERO, 255},
                 {CONTENT_RECIPE, 12000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        // A new set has no words, and its first id is UNLOCK_NONE rather than 0, because 0 is a
        // valid id here.
        CUnlockBits bits(c.contentType);
        EXPECT_FALSE(bits.Any());
        EXPECT_EQ(bits.First(), UNLOCK_NONE);
        // Words as sent: bit n of word w is id 32w + n.
        const uint32_t words[] = {0x80000001u, 0, 0x4};
        // Word 0 holds ids 0 and 31, word 2 holds 2 * 32 + 2 = 66. Replace is not held to the
        // content's limit: the outfit set, whose limit is 31, takes 66 as well.
        bits.Replace(words, 3);
        EXPECT_EQ(bits.GetWordCount(), 3u);
        EXPECT_TRUE(bits.Test(0));
        EXPECT_TRUE(bits.Test(31));
        EXPECT_TRUE(bits.Test(66));
        EXPECT_FALSE(bits.Test(65));
        EXPECT_FALSE(bits.Test(96));            // beyond the words
        EXPECT_FALSE(bits.Test(0xFFFFFFFF));
        // Next looks strictly after the id given and passes over the empty word 1, so a walk goes
        // 0, 31, 66 and ends with UNLOCK_NONE.
        EXPECT_EQ(bits.Next(0), 31u);
        EXPECT_EQ(bits.Next(31), 66u);
        EXPECT_EQ(bits.Next(66), UNLOCK_NONE);
        // A single id grows the set up to the largest id of the content.
        EXPECT_TRUE(bits.Set(c.limit));
        EXPECT_TRUE(bits.Test(c.limit));
        // The set grows just far enough for the id and does not shrink: limit 100 needs 100 / 32 +
        // 1 = 4 words, 70000 needs 2188, while 31 needs one and so leaves the three words already
        // there.
        EXPECT_EQ(bits.GetWordCount(), std::max(3u, c.limit / 32 + 1));
        const unsigned words_before = bits.GetWordCount();
        const unsigned failures = DataCheckGetFailures();
        // An id past the limit is refused before the set grows, which is why the word count must
        // stay as it was. Each refusal also counts as one data check failure, hence the two below.
        EXPECT_FALSE(bits.Set(c.limit + 1));
        EXPECT_FALSE(bits.Set(0xFFFFFFFF));
        EXPECT_EQ(DataCheckGetFailures(), failures + 2);
        EXPECT_EQ(bits.GetWordCount(), words_before);
        EXPECT_FALSE(bits.Test(c.limit + 1));
        // Clearing beyond the words does nothing; a replace by no words empties.
        bits.Clear(c.limit + 64);
        bits.Clear(31);
        EXPECT_FALSE(bits.Test(31));
        // A null pointer is allowed here because the count is 0.
        bits.Replace(nullptr, 0);
        EXPECT_FALSE(bits.Any());
        EXPECT_FALSE(bits.Test(c.limit));
    }
}

// Every notification as a line.
class CUnlockHeard final : public IDyeMgrNotify, public IMinipetCollectionNotify, public IPvpHeroCollectionNotify {
public:
    // The flag tells whether an owned character came with the notification: "dyes replaced 1"
    // means that one did.
    void OnDyesReplaced(CCharacter* owned) override { Add("dyes replaced " + std::to_string(owned != nullptr)); }
    void OnDyeRemoved(uint32_t id) override { Add("dye removed " + std::to_string(id)); }
    void OnDyeUnlocked(uint32_t id) override { Add("dye unlocked " + std::to_string(id)); }
    void OnMinipetsReplaced(CMinipetCollection*) override { Add("minipets replaced"); }
    void OnMinipetUnlocked(CMinipetCollection*, uint32_t id) override { Add("minipet unlocked " + std::to_string(id)); }
    void OnMinipetSummoned(CMinipetCollection*, uint32_t id) override { Add("minipet summoned " + std::to_string(id)); }
    void OnMinipetOptionChanged(CMinipetCollection*, bool value) override { Add("option " + std::to_string(value)); }
    // The collections die with the player while this listener is still registered, so it takes
    // itself off each one as that collection announces its end.
    void OnMinipetCollectionDestroyed(CMinipetCollection* m) override { m->UnregisterNotify(this); }
    void OnHeroUnlocked(CPvpHeroCollection*, uint32_t id) override { Add("hero unlocked " + std::to_string(id)); }
    void OnHeroSelected(CPvpHeroCollection*, uint32_t id) override { Add("hero selected " + std::to_string(id)); }
    void OnHeroesReplaced(CPvpHeroCollection*) override { Add("heroes replaced"); }
    void OnPvpHeroCollectionDestroyed(CPvpHeroCollection* m) override { m->UnregisterNotify(this); }
    void OnDyeMgrDestroyed(CDyeMgr* m) override { m->UnregisterNotify(this); }
    void Add(std::string line) { heard.push_back(std::move(line)); }
    // Empties the list as it hands it over, so the next call returns just what was heard since
    // this one.
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

// Joins player 1 as the local player with agent 40 and puts one listener on three of the player's
// collections, so the order of lines across them can be checked too.
class CharCliUnlockMessages : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        // The limits go in before the player exists, and TearDown takes them out after the player
        // is gone, so the player's sets never meet an empty hook.
        m_limits = std::make_unique<UnlockLimits>();
        JoinLocalPlayer(1, 40);
        // The player can be looked up only after the join above. The pointer is borrowed and must
        // not be used once the base TearDown has run.
        m_player = Context()->PlayerFind(1);
        m_player->GetDyeMgr().RegisterNotify(&m_heard);
        m_player->GetMinipetCollection().RegisterNotify(&m_heard);
        m_player->GetPvpHeroCollection().RegisterNotify(&m_heard);
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();  // the player goes: the listeners leave
        m_limits.reset();
    }
    // Feeds the messages in turn; the lines heard and the drops of each.
    std::vector<std::string> Play(const std::vector<std::string>& messages) {
        std::vector<std::string> out;
        for (const std::string& message : messages) {
            // A dropped message still counts as fed, so Feed is expected to return true and the
            // drop is read from the counter instead. Feeding one message at a time ties each drop
            // to its message.
            const uint32_t drops = DropsDuring([&] { EXPECT_TRUE(Feed(message)); });
            for (std::string& line : m_heard.Take())
                out.push_back(std::move(line));
            // The drop line follows the lines of the same message, and a message without drops
            // adds none.
            if (drops)
                out.push_back("dropped " + std::to_string(drops));
        }
        return out;
    }

    std::unique_ptr<UnlockLimits> m_limits;
    CUnlockHeard m_heard;
    CPlayer* m_player = nullptr;
};

// Message 171 replaces the set, 172 unlocks one dye and 170 removes one.
TEST_F(CharCliUnlockMessages, DyesFollowTheirThreeMessagesAndWalkOnlyRecordsTheContentHas) {
    // The 2 is the number of words. The first, 0x6, gives ids 1 and 2; the second has its top bit
    // set, which is id 32 + 31 = 63. Removing 5000, far past the content, is neither dropped nor
    // silent: the listener still hears it.
    EXPECT_EQ(Play({MsgPeerWriter(171).Byte(2).Packed(0x6).Packed(0x80000000).Bytes(),
                    MsgPeerWriter(172).Word(999).Bytes(),   // set, but no such record to walk to
                    MsgPeerWriter(172).Word(1001).Bytes(),  // past the content
                    MsgPeerWriter(170).Word(2).Bytes(), MsgPeerWriter(170).Word(5000).Bytes()}),
              (std::vector<std::string>{"dyes replaced 1", "dye unlocked 999", "dropped 1", "dye removed 2",
                                        "dye removed 5000"}));
    const CDyeMgr& dyes = m_player->GetDyeMgr();
    // Dye 2 was removed, so the walk starts at 1 and goes on to 63. Unlike the bare set, this walk
    // ends with 0, an id that has no record.
    EXPECT_EQ(dyes.FirstUnlockedDye(), 1u);
    EXPECT_EQ(dyes.NextUnlockedDye(1), 63u);
    EXPECT_EQ(dyes.NextUnlockedDye(63), 0u);  // 999 has no record
    // The test of a single id reads the bit alone and does not ask whether the content has the
    // record.
    EXPECT_TRUE(dyes.IsDyeUnlocked(999));
    EXPECT_FALSE(dyes.IsDyeUnlocked(2));
}

TEST_F(CharCliUnlockMessages, MinipetsMustBeUnlockedToBeSummonedAndTheLatchOutlivesAnEmptySet) {
    // The latch is static and shared by all collections, so an earlier test may have left it set.
    CMinipetCollection::ResetLatchForTests();
    // Message 270 unlocks, 265 summons, 264 sets the option and 271 replaces the set. Summoning 12
    // is dropped before the unlock and accepted after it. The option byte 3 is heard as 1 because
    // a nonzero byte reads as true, and 271 with no words empties the set.
    EXPECT_EQ(Play({MsgPeerWriter(265).Word(12).Bytes(),   // locked
                    MsgPeerWriter(270).Word(0).Bytes(),    // no minipet 0
                    MsgPeerWriter(270).Word(12).Bytes(), MsgPeerWriter(265).Word(12).Bytes(),
                    MsgPeerWriter(265).Word(0).Bytes(),     // dismissed
                    MsgPeerWriter(264).Byte(3).Bytes(),
                    MsgPeerWriter(271).Word(0).Bytes()}),
              (std::vector<std::string>{"dropped 1", "dropped 1", "minipet unlocked 12", "minipet summoned 12",
                                        "minipet summoned 0", "option 1", "minipets replaced"}));
    const CMinipetCollection& minipets = m_player->GetMinipetCollection();
    EXPECT_TRUE(minipets.GetMinipetOption());
    EXPECT_FALSE(minipets.IsMinipetUnlocked(12));
    // The set is empty again, but the unlock of 12 has set the latch and the replace does not
    // reset it.
    EXPECT_TRUE(CMinipetCollection::HasAnyMinipet());
    uint32_t reasons = 0;
    EXPECT_FALSE(minipets.CanSummonMinipet(12, &reasons));
    EXPECT_EQ(reasons, MINIPET_REASON_LOCKED);
    // One word with bit 12 set unlocks id 12 again.
    ASSERT_TRUE(Feed(MsgPeerWriter(271).Word(1).Packed(1u << 12)));
    EXPECT_TRUE(minipets.CanSummonMinipet(12, &reasons));
    // The same variable still held the locked reason from the call before, so this shows that a
    // successful test writes 0 over it.
    EXPECT_EQ(reasons, 0u);
}

// Hero 20 leads group 20 with members 21 and 22; hero 30 has no group.
class CUnlockTestHeroGroups final : public IPvpGameRules {
public:
    bool IsHeroChangeBlocked() const override { return blocked; }
    // A leader is its own base: 20, 21 and 22 give 20. The 0 returned for hero 30 means that it
    // has no group.
    uint32_t GetHeroGroupBase(uint32_t heroId) const override { return heroId >= 20 && heroId <= 22 ? base : 0; }
    bool blocked = false;
    uint32_t base = 20;
};

TEST_F(CharCliUnlockMessages, HeroesAreSelectedUnlockedReplacedAndTellTheirStatusAndABaseHeroIsAlwaysUnlocked) {
    CUnlockTestHeroGroups groups;
    CharSetPvpGameRules(&groups);
    // Message 384 unlocks, 382 selects and 383 replaces the set. Id 256 is the first past the
    // limit of 255. The final replace carries bit 22 alone, so hero 21 loses the unlock it got at
    // the start.
    EXPECT_EQ(Play({MsgPeerWriter(384).Packed(21).Bytes(), MsgPeerWriter(384).Packed(999).Bytes(),
                    MsgPeerWriter(384).Packed(256).Bytes(),  // past the content
                    MsgPeerWriter(382).Packed(21).Bytes(), MsgPeerWriter(382).Packed(999).Bytes(),
                    MsgPeerWriter(383).Word(1).Packed(1u << 22).Bytes()}),
              (std::vector<std::string>{"hero unlocked 21", "dropped 1", "dropped 1", "hero selected 21",
                                        "dropped 1", "heroes replaced"}));
    const CPvpHeroCollection& heroes = m_player->GetPvpHeroCollection();
    // The selection outlives the replace, although hero 21 is locked by now.
    EXPECT_EQ(heroes.GetSelectedHero(), 21u);
    // Hero 20 has no bit of its own but counts as unlocked because it is the base of its group.
    // Hero 30 counts too, having no group. Of the members 21 and 22, the bit decides.
    struct Case {
        uint32_t hero;
        bool unlocked;
        bool selectable;
    } cases[] = {{20, true, true}, {21, false, false}, {22, true, true}, {30, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(heroes.IsHeroUnlocked(c.hero), c.unlocked) << c.hero;
        EXPECT_EQ(heroes.CanSelectHero(c.hero), c.selectable) << c.hero;
    }
    // Statuses: the base hero not owned itself, a locked and an unlocked
    // member, a hero of no group.
    const struct {
        uint32_t hero;
        const char* notation;
    } statuses[] = {{20, "{265695}{49801}{49801}{586374}"},
                    {21, "{265689}{49785}{49785}{633995}{49801}{49801}{582930}"},
                    {22, "{265695}{49801}{49801}{582930}"},
                    {30, "{265695}"}};
    for (const auto& s : statuses) {
        TArray<char16_t> out;
        TextNotationFormat(heroes.GetHeroStatusText(s.hero).words, 64, &out);
        // The string is built by narrowing each char16_t, which loses nothing as the expected
        // notation is plain ASCII.
        EXPECT_EQ(std::string(out.Data(), out.Data() + StrLen(out.Data())), s.notation) << s.hero;
    }
    // With its own bit set the base hero no longer gets the extra parts, and its status becomes
    // the same as that of a hero without a group.
    ASSERT_TRUE(Feed(MsgPeerWriter(384).Packed(20)));
    TArray<char16_t> owned;
    TextNotationFormat(heroes.GetHeroStatusText(20).words, 64, &owned);
    EXPECT_EQ(std::string(owned.Data(), owned.Data() + StrLen(owned.Data())), "{265695}");
    // Hero 30 could be selected above, so each refusal below comes from the one condition just
    // set: first the rules' block, then state 20 of the owned character.
    groups.blocked = true;
    EXPECT_FALSE(heroes.CanSelectHero(30));
    groups.blocked = false;
    m_player->GetCharOwned()->SetState20(true);
    EXPECT_FALSE(heroes.CanSelectHero(30));
    m_player->GetCharOwned()->SetState20(false);
    // The rules object lives on this test's stack, so the global pointer to it must go before the
    // test returns.
    CharSetPvpGameRules(nullptr);
}

class CharCliUnlockRequests : public CharCliRequestTest {};

// The return value tells whether a request left, and the bytes collected by Sent confirm it, so a
// refused call must leave no trace in the list.
TEST_F(CharCliUnlockRequests, SummonDismissOptionAndHeroLeaveOnlyWhenTheirTestsPass) {
    UnlockLimits limits;
    CUnlockTestHeroGroups groups;
    CharSetPvpGameRules(&groups);
    const std::vector<std::string> sent = Sent([] {
        CPlayer player(3, u"Ann", Guid{}, 0);
        CMinipetCollection& minipets = player.GetMinipetCollection();
        EXPECT_FALSE(minipets.SummonMinipet(12));  // locked
        EXPECT_FALSE(minipets.DismissMinipet());   // none summoned
        // The option of a new player is already false, so there is no change to send.
        EXPECT_FALSE(minipets.SetMinipetOption(false));
        EXPECT_TRUE(minipets.UnlockMinipet(12));
        EXPECT_TRUE(minipets.SummonMinipet(12));
        // Summoning sends the request without marking the minipet as summoned. This call stands in
        // for the server's answer, without which the dismissal would be refused.
        EXPECT_TRUE(minipets.SetSummoned(12));
        EXPECT_TRUE(minipets.DismissMinipet());
        EXPECT_TRUE(minipets.SetMinipetOption(true));
        CPvpHeroCollection& heroes = player.GetPvpHeroCollection();
        EXPECT_FALSE(heroes.SelectHero(21));  // a member without its bit
        EXPECT_TRUE(heroes.SelectHero(20));
        // Hero 300 is past the content limit of 255, yet the request leaves: having no group is
        // enough here.
        EXPECT_TRUE(heroes.SelectHero(300));
    });
    CharSetPvpGameRules(nullptr);
    // Each entry is the message number as two bytes, low byte first, then the packed values. Hero
    // 300 packs into seven bits at a time: 300 = 2 * 128 + 44, so 44 with the continuation bit
    // gives ac, followed by 02.
    EXPECT_EQ(sent, (std::vector<std::string>{"62000c", "6300", "640001", "7a0014", "7a00ac02"}));
}

}  // namespace

namespace {

// The chat lines as "text channel display".
class CUnlockTestChat final : public ICharChatLines {
public:
    void AddMessage(uint32_t textId, uint32_t channel, uint32_t displayType) override {
        lines.push_back(std::to_string(textId) + " " + std::to_string(channel) + " " + std::to_string(displayType));
    }
    std::vector<std::string> lines;
};

class CUnlockTestMatch final : public IPvpGameRules {
public:
    bool IsMatchRunning() const override { return running; }
    bool IsHeroChangeBlocked() const override { return false; }
    uint32_t GetHeroGroupBase(uint32_t) const override { return 0; }
    bool running = false;
};

// A request can be refused for three reasons here: the value is already current, the slot does not
// exist, or a match is running. The last is the one that also writes a chat line.
TEST_F(CharCliUnlockRequests, PvpChangesLeaveOnlyWhenTheyDifferAndNoMatchRuns) {
    UnlockLimits limits;
    CUnlockTestChat chat;
    CUnlockTestMatch match;
    CharSetChatLines(&chat);
    CharSetPvpGameRules(&match);
    const std::vector<std::string> sent = Sent([&] {
        CPlayer player(3, u"Ann", Guid{}, 0);
        ASSERT_NE(player.CreatePvpMgr(), nullptr);
        EXPECT_EQ(player.CreatePvpMgr(), nullptr);  // one at a time
        CPvpMgr& pvp = *player.GetPvpMgr();
        // Sets the current choice directly, as a base for the comparison in the next two requests.
        pvp.SetChoiceA(5);
        EXPECT_FALSE(pvp.RequestChoiceA(5));  // the current choice
        EXPECT_TRUE(pvp.RequestChoiceA(6));
        EXPECT_TRUE(pvp.RequestChoiceB(7));
        // Both requests below would pass without the match, so these two refusals account for the
        // two chat lines expected at the end.
        match.running = true;
        EXPECT_FALSE(pvp.RequestWeaponUpgrade(1, 8));
        EXPECT_FALSE(pvp.RequestChoiceB(7));
        match.running = false;
        EXPECT_FALSE(pvp.RequestWeaponUpgrade(4, 8));  // no fifth slot
        EXPECT_TRUE(pvp.RequestWeaponUpgrade(1, 8));
        // The pair 9 is now held with true. Asking for true again changes nothing and is refused,
        // while false differs and leaves as 7f00 09 00.
        pvp.SetPair(0, 9, true);
        EXPECT_FALSE(pvp.RequestPair(9, true));
        EXPECT_TRUE(pvp.RequestPair(9, false));
        const uint8_t guid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        EXPECT_TRUE(pvp.RequestByGuid(guid));
        EXPECT_TRUE(player.DestroyPvpMgr());
        EXPECT_FALSE(player.DestroyPvpMgr());
    });
    CharSetChatLines(nullptr);
    CharSetPvpGameRules(nullptr);
    // Two lines and no more: the refusals of the equal choice, the missing slot and the equal pair
    // are silent.
    EXPECT_EQ(chat.lines, (std::vector<std::string>{"300351 14 8", "300351 14 8"}));
    EXPECT_EQ(sent, (std::vector<std::string>{"7c0006", "7b0007", "7d000108", "7f000900",
                                              "7e000102030405060708090a0b0c0d0e0f10"}));
}

}  // namespace

namespace {

// Configuration entry 109 names currency 4, the portal wallet's.
class CUnlockTestConfig final : public IContentConfigTable {
public:
    // The cell is a member so that the returned pointer stays valid after the call. Any other
    // entry gives null, meaning that nothing is configured for it.
    const ContentValueCell* GetValue(uint32_t entry) override {
        if (entry != CURRENCY_CONFIG_PORTAL_WALLET)
            return nullptr;
        cell = ContentValueInitInteger(4);
        return &cell;
    }
    ContentValueCell cell = {};
};

class CWalletHeard final : public ICurrencyMgrNotify, public ILadderNotify {
public:
    // Reports the amount before the change, so a first amount reads "was 0".
    void OnCurrencyChanged(CCurrencyMgr*, uint32_t id, uint32_t previous) override {
        heard.push_back("currency " + std::to_string(id) + " was " + std::to_string(previous));
    }
    void OnCurrencyMgrDestroyed(CCurrencyMgr* m) override { m->UnregisterNotify(this); }
    void OnSeasonProgressChanged(const LadderSeasonProgress& now, const LadderSeasonProgress& was) override {
        heard.push_back("season " + std::to_string(now.seasonId) + " " + std::to_string(now.first) + "," +
                        std::to_string(now.second) + " was " + std::to_string(was.first) + "," +
                        std::to_string(was.second));
    }
    void OnLadderMgrDestroyed(CLadderMgr* m) override { m->UnregisterNotify(this); }
    std::vector<std::string> heard;
};

TEST_F(CharCliUnlockMessages, WalletAmountsAndSeasonsFollowTheirMessagesButNotThePortalWallet) {
    CUnlockTestConfig config;
    ContentConfigSetTable(&config);
    CWalletHeard heard;
    m_player->GetCurrencyMgr().RegisterNotify(&heard);
    m_player->GetLadderMgr().RegisterNotify(&heard);
    const std::vector<std::string> messages = {
        MsgPeerWriter(166).Packed(1).Packed(500), MsgPeerWriter(166).Packed(1).Packed(500),  // unchanged
        MsgPeerWriter(166).Packed(2).Packed(0),                                              // new, but 0
        MsgPeerWriter(166).Packed(4).Packed(900),                                            // the portal's
        MsgPeerWriter(250).Packed(1).Packed(30).Packed(5).Packed(6),
        MsgPeerWriter(250).Packed(1).Packed(30).Packed(5).Packed(6),  // heard again
        MsgPeerWriter(250).Packed(1).Packed(999).Packed(1).Packed(1)};
    // The fixture's own listener is not registered with the wallet or the ladder, so Play returns
    // the drop alone and the changes gather in the local listener.
    EXPECT_EQ(Play(messages), (std::vector<std::string>{"dropped 1"}));
    // The two managers treat repeats differently: an unchanged amount is silent, while season
    // progress is told each time, even when the old and new values are equal.
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"currency 1 was 0", "season 30 5,6 was 0,0",
                                                     "season 30 5,6 was 5,6"}));
    EXPECT_EQ(m_player->GetCurrencyMgr().GetCurrencyAmount(1), 500u);
    // The amount sent for currency 4 was not stored, because the configuration names it as the
    // portal wallet's.
    EXPECT_EQ(m_player->GetCurrencyMgr().GetCurrencyAmount(4), 0u);
    EXPECT_TRUE(CCurrencyMgr::IsConfiguredCurrency(CURRENCY_CONFIG_PORTAL_WALLET, 4));
    ASSERT_NE(m_player->GetLadderMgr().GetSeasonProgress(30), nullptr);
    EXPECT_EQ(m_player->GetLadderMgr().GetSeasonProgress(999), nullptr);
    // This listener ends with the test body, before TearDown destroys the player. Left registered,
    // it would be called after its own end.
    m_player->GetCurrencyMgr().UnregisterNotify(&heard);
    m_player->GetLadderMgr().UnregisterNotify(&heard);
    ContentConfigSetTable(nullptr);
}

}  // namespace

namespace {

// Survey 4 of three questions (the second a text question); the answers'
// clock is the test's.
class CSurveyTestContent final : public ISurveyContent {
public:
    const SurveyDef* FindSurvey(uint32_t id) override { return id == 4 ? &def : nullptr; }
    uint32_t GetTimeMs() override { return now; }
    const uint32_t kinds[3] = {SURVEY_QUESTION_NUMBERED, 1, SURVEY_QUESTION_NUMBERED};
    // Definition 4 has three questions and 30000 ms to answer them.
    const SurveyDef def = {4, 3, kinds, 30000};
    uint32_t now = 1000;
};

TEST_F(CharCliUnlockRequests, ASurveyCountsItsAnswersAndTimeAndIsSentQuestionByQuestion) {
    CSurveyTestContent content;
    CharSetSurveyContent(&content);
    const std::vector<std::string> sent = Sent([&] {
        CSurveyMgr surveys;
        EXPECT_FALSE(surveys.AddSurvey(8, 70));  // no such definition
        // The second argument is the instance, 70, by which the survey is found and sent from here
        // on. The clock stands at 1000 now, and the first answer's time is counted from there.
        ASSERT_TRUE(surveys.AddSurvey(4, 70));
        CSurvey& survey = *surveys.FindSurvey(70);
        // The text question is left out of the count, so two answers are enough to complete the
        // survey.
        EXPECT_EQ(survey.GetNumberedQuestionCount(), 2u);
        survey.ReduceTime(20000);
        EXPECT_EQ(survey.GetTimeRemaining(), 10000u);
        EXPECT_FALSE(survey.IsTimeUp());
        content.now = 1500;
        EXPECT_TRUE(survey.SetTextAnswer(1, u"Fine"));  // nothing numbered yet: stamps the first answer
        content.now = 2000;
        EXPECT_TRUE(survey.SetAnswer(0, 3));            // stamps it again
        EXPECT_EQ(survey.GetAnsweredCount(), 1u);
        EXPECT_FALSE(survey.IsComplete());
        EXPECT_EQ(survey.GetCompletionTime(), 0u);
        content.now = 5000;
        EXPECT_TRUE(survey.SetAnswer(2, 1));            // the last numbered one: complete
        EXPECT_FALSE(survey.SetAnswer(3, 1));           // no fourth question
        // The answer at 2000 replaced the stamp of 1500, giving 2000 - 1000 = 1000. Completion is
        // counted from that answer and not from the start: 5000 - 2000 = 3000.
        EXPECT_EQ(survey.GetFirstAnswerTime(), 1000u);
        EXPECT_EQ(survey.GetCompletionTime(), 3000u);
        // Takes 20000 from the 10000 left. The unsigned time must end as used up and not wrap
        // round to a large value.
        survey.ReduceTime(20000);
        EXPECT_TRUE(survey.IsTimeUp());
        survey.SetClosingByte(2);
        // Submitting takes the survey off the manager's list, so the reference to it must not be
        // used after this.
        EXPECT_TRUE(surveys.SubmitSurvey(&survey));
        EXPECT_EQ(surveys.GetSurveyCount(), 0u);
    });
    CharSetSurveyContent(nullptr);
    // 154 per question (instance, index, answer, text), then 153 (instance,
    // first answer after 1000 ms, completion 3000 ms later, closing byte).
    EXPECT_EQ(sent, (std::vector<std::string>{"9a004600030000", "9a00460100460069006e0065000000",
                                              "9a004602010000", "990046e807b81702"}));
}

}  // namespace

namespace {

// Question "Origin" (races 0 and 1, any profession) with answers 1 and 2;
// "Fear" (race 1, profession 3) with answers 2 and 3.
class CBiographyTestContent final : public IBiographyContent {
public:
    const BiographyDef* GetBiography() override { return &def; }
    // Answer id 2 is in both questions on purpose, to show which question gets it when a message
    // names the id alone.
    const BiographyAnswer origin[2] = {{1, 101, 201}, {2, 102, 202}};
    const BiographyAnswer fear[2] = {{2, 103, 203}, {3, 104, 204}};
    // The low bits of the mask name the races: 0x3 is races 0 and 1, 0x2 is race 1. Bit 5 stands
    // for profession 3.
    const BiographyQuestion questions[2] = {{u"Origin", 0x3 | BIOGRAPHY_ANY_PROFESSION, origin, 2},
                                            {u"Fear", 0x2 | 1u << 5, fear, 2}};
    const BiographyDef def = {questions, 2};
};

TEST_F(CharCliUnlockMessages, BiographyAnswersGoToTheFirstQuestionWithTheIdAndComposeByRaceAndProfession) {
    CBiographyTestContent content;
    const CMadLibMgr& madLib = m_player->GetMadLibMgr();
    // Without the content the ids cannot be matched to a question, so the message is dropped. The
    // first byte is the number of ids that follow.
    EXPECT_EQ(Play({MsgPeerWriter(255).Byte(2).Byte(3).Byte(9).Bytes()}), std::vector<std::string>{"dropped 1"});
    CharSetBiographyContent(&content);
    // Of the ids 2, 9 and 3, no question has 9, and it does not keep the other two from being
    // stored.
    ASSERT_TRUE(Feed(MsgPeerWriter(255).Byte(3).Byte(2).Byte(9).Byte(3)));
    EXPECT_EQ(madLib.GetAnswer(&content.questions[0]), &content.origin[1]);  // id 2: the first question's
    EXPECT_EQ(madLib.GetAnswer(&content.questions[1]), &content.fear[1]);
    EXPECT_EQ(madLib.GetAnswerByName(u"Fear"), &content.fear[1]);
    EXPECT_EQ(madLib.GetAnswerByName(u"Nothing"), nullptr);
    // Race 1 with profession 3 fits both questions. Race 0 or profession 4 leaves Origin alone,
    // and race 4 fits neither. Profession 0 gets no sentence at all, not even from the question
    // open to any profession.
    struct Case {
        uint32_t race, profession, sentences;
    } cases[] = {{1, 3, 2}, {0, 3, 1}, {1, 4, 1}, {4, 3, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        TArray<char16_t> buffer;
        const std::u16string text = madLib.GetBiographyText(c.race, c.profession, &buffer).words;
        TArray<char16_t> start;
        // The opening text composed by itself is what a biography without sentences looks like.
        // The check tells none from some: one and two sentences both pass as longer than the
        // opening.
        const std::u16string alone = TextSetBufferStrWithParamArray(&start, BIOGRAPHY_TEXT_START, nullptr, 0).words;
        EXPECT_EQ(text.substr(0, alone.size()), alone) << c.race << " " << c.profession;
        EXPECT_EQ(text.size() > alone.size(), c.sentences > 0) << c.race << " " << c.profession;
    }
    // A message with a count of 0 clears the stored answers.
    ASSERT_TRUE(Feed(MsgPeerWriter(255).Byte(0)));
    EXPECT_EQ(madLib.GetAnswerCount(), 0u);
    EXPECT_EQ(madLib.GetAnswer(&content.questions[0]), nullptr);
    CharSetBiographyContent(nullptr);
}

}  // namespace

namespace {

class CBonusHeard final : public IAccountBonusMgrNotify, public IPlayerStatsNotify {
public:
    void OnAccountBonusesChanged() override { heard.push_back("bonuses"); }
    void OnMagicFindChanged(CPlayerStats*, uint32_t previous) override {
        heard.push_back("value was " + std::to_string(previous));
    }
    void OnMagicFindTierChanged(CPlayerStats*, uint32_t previous) override {
        heard.push_back("tier was " + std::to_string(previous));
    }
    std::vector<std::string> heard;
};

TEST_F(CharCliUnlockMessages, AccountBonusesArriveAsAWholeEvenWhenEmpty) {
    CBonusHeard heard;
    CAccountBonusMgr& bonuses = m_player->GetAccountBonusMgr();
    bonuses.RegisterNotify(&heard);
    // Message 81 carries the player, a count, then pairs of a bonus id and the bits of a float:
    // 0x3FC00000 is 1.5 and 0x40000000 is 2.0.
    EXPECT_EQ(Play({MsgPeerWriter(81).Packed(1).Byte(2).Packed(5).Dword(0x3FC00000).Packed(6).Dword(0x40000000),
                    MsgPeerWriter(81).Packed(1).Byte(0), MsgPeerWriter(81).Packed(9).Byte(0)}),
              std::vector<std::string>{"dropped 1"});  // no player 9
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"bonuses", "bonuses"}));
    // The empty message was heard as a change, yet the values of the first one still stand after
    // it. A bonus that was never sent reads as 0.
    EXPECT_EQ(bonuses.GetAccountBonus(5), 1.5f);
    EXPECT_EQ(bonuses.GetAccountBonus(6), 2.0f);
    EXPECT_EQ(bonuses.GetAccountBonus(7), 0.0f);
    bonuses.UnregisterNotify(&heard);
}

// The tier is the number of thresholds at or below the value, progress is the distance past the
// last one reached, and span is the distance from that one to the next. For 300 the thresholds 100
// and 250 are reached: tier 2, progress 50, span 600 - 250 = 350. Past the last threshold the span
// is 0 while progress keeps growing.
TEST(CharMagicFind, TiersCountTheThresholdsReachedWithProgressAndSpan) {
    const uint32_t table[3] = {100, 250, 600};
    struct Case {
        uint32_t value, tier, progress, span;
    } cases[] = {{0, 0, 0, 100},  {99, 0, 99, 100},  {100, 1, 0, 150},
                 {300, 2, 50, 350}, {600, 3, 0, 0}, {5000, 3, 4400, 0}};
    for (const Case& c : cases) {
        const MagicFindPlace place = CharMagicFindPlace(table, 3, c.value);
        EXPECT_EQ(place.tier, c.tier) << c.value;
        EXPECT_EQ(place.progress, c.progress) << c.value;
        EXPECT_EQ(place.span, c.span) << c.value;
    }
    CPlayerStats stats;
    CBonusHeard heard;
    stats.RegisterNotify(&heard);
    // An empty table is refused, and so is a descending one, since counting tiers relies on rising
    // thresholds.
    EXPECT_FALSE(stats.SetThresholds(table, 0));
    const uint32_t descending[2] = {5, 4};
    EXPECT_FALSE(stats.SetThresholds(descending, 2));
    ASSERT_TRUE(stats.SetThresholds(table, 3));
    // The second argument decides whether listeners are told: 120 is stored silently and shows up
    // later as the previous value.
    stats.Update(120, false);
    stats.Update(130, true);
    // Going from 130 to 700 passes 250 and 600, and the tier change from 1 to 3 is told once,
    // after the value. The repeat that follows changes nothing and is silent.
    stats.Update(700, true);
    stats.Update(700, true);
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"value was 120", "value was 130", "tier was 1"}));
    EXPECT_EQ(stats.GetTier(), 3u);
    EXPECT_EQ(stats.GetTierSpan(), 0u);
    EXPECT_EQ(stats.GetNextTierValue(), 600u);  // the last threshold at the last tier
    // The listener was declared after the stats and so is destroyed first; it has to be off their
    // list by then.
    stats.UnregisterNotify(&heard);
}

}  // namespace
