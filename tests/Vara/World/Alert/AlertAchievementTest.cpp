// Achievement alerts over the controlled player's achievement manager: the
// filters a restricted character and a done achievement pass, and the tiers
// of item-set achievements announced while the alerts are active; the
// controlled character's wardrobe unlocks; the player's completed tasks;
// the character context's server records and text lists; the controlled
// player's account bonuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/World/Alert/AlertContext.h"
#include "Vara/World/Alert/AlertSources.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

namespace AS = CharAchieveSchema;
using Alert::CAlert;

class CAchievementAlertLines final : public Alert::IAlertNotify, public CTestLines {
public:
    void OnAlertAdded(const CAlert* alert) override {
        lines.push_back("added type " + std::to_string(alert->GetType()) + " " + Utf8(alert->GetText()) + " " +
                        std::to_string(alert->GetValue(0)) + " " + std::to_string(alert->GetValue(1)));
    }
    void OnAlertDismissed(const CAlert* alert) override {
        lines.push_back("dismissed type " + std::to_string(alert->GetType()));
    }

private:
    static std::string Utf8(const char16_t* text) {
        std::string out;
        for (; text && *text; ++text)
            out += static_cast<char>(*text);
        return out;
    }
};

// Glider skins 3 and 4 and outfits 30 and 31, of which the content holds
// glider skin 3 ("Kite") and outfit 31 ("Pilgrim").
class CAlertWardrobeContent final : public CharClient::IWardrobeContent {
public:
    // Skins 2 and 3, of which the content holds 2 ("Harbour Coat").
    bool FindSkin(uint32_t id, CharClient::WardrobeSkinDef* out) override {
        if (id != 2 && id != 3)
            return false;
        *out = CharClient::WardrobeSkinDef{};
        out->id = id;
        return true;
    }
    const CharClient::WardrobeOutfitDef* FindOutfit(uint32_t id) override {
        for (const CharClient::WardrobeOutfitDef& outfit : m_outfits)
            if (outfit.id == id)
                return &outfit;
        return nullptr;
    }
    bool HasGliderSkin(uint32_t id) override { return id == 3 || id == 4; }
    bool HasMailCarrier(uint32_t) override { return false; }
    uint32_t NextMailCarrier(uint32_t) override { return 0; }
    const CharClient::WardrobeDyeDef* FindDye(uint32_t) override { return nullptr; }
    uint32_t GetDefaultDye() override { return 0; }
    uint32_t GetDefaultGliderSkin() override { return 0; }
    uint32_t GetDefaultMailCarrier() override { return 0; }
    bool IsMailCarrierUnlocked(uint32_t) override { return false; }
    uint32_t GetChannelMode(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    uint32_t GetTeamColorDye(const CharClient::CCharacter*, uint32_t) override { return 0; }
    uint32_t GetTeamColorOption() override { return 0; }
    CharClient::EWardrobeMapKind GetMapKind() override { return CharClient::WARDROBE_MAP_OTHER; }
    bool HasControlledCharacter() override { return true; }
    bool IsWvwTeamMatch(const CharClient::CCharacter*) override { return false; }
    uint32_t GetAttitudeToward(const CharClient::CCharacter*) override { return 0; }

private:
    CharClient::WardrobeOutfitDef m_outfits[2] = {{30, 0, nullptr, 0}, {31, 0, nullptr, 0}};
};

// Achievements 5 (category 20, no flags), 6 (category 21, flag bit 5), 7
// (category 22, flag bit 7), 8 (no category), and the item sets 9 and 10 of
// category 20 ("Anglers", "Smiths"); 11 is a plain achievement of it.
class AlertAchievement : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        const auto achievement = [&](uint32_t id, uint32_t kind, const char16_t* name = nullptr) {
            const uint32_t record = m_content.Record(Content::CONTENT_TYPE_ACHIEVEMENT, id, AS::RECORD_BYTES, nullptr,
                                                     name);
            m_content.pack.SetU32(record + AS::KIND, kind);
            return record;
        };
        const auto category = [&](uint32_t id, uint32_t flags, const std::vector<uint32_t>& achievements) {
            const uint32_t record = m_content.Record(AS::CONTENT_TYPE_CATEGORY, id, AS::CATEGORY_BYTES);
            m_content.pack.SetU32(record + AS::CATEGORY_FLAGS, flags);
            const uint32_t slots = m_content.pack.AddBytes(4 * static_cast<uint32_t>(achievements.size()));
            for (uint32_t i = 0; i < achievements.size(); ++i)
                m_content.pack.SetLocalSlot(slots + 4 * i, achievements[i]);
            m_content.pack.SetLocalSlot(record + AS::CATEGORY_ACHIEVEMENTS, slots);
            m_content.pack.SetU32(record + AS::CATEGORY_ACHIEVEMENT_COUNT, static_cast<uint32_t>(achievements.size()));
        };
        category(20, 0,
                 {achievement(5, 0), achievement(9, 1, u"Anglers"), achievement(10, 1, u"Smiths"), achievement(11, 0)});
        category(21, 0x20, {achievement(6, 0)});
        category(22, 0x80, {achievement(7, 0)});
        achievement(8, 0);
        for (uint32_t type : {CharClient::CONTENT_TYPE_GLIDER_SKIN_DEF, CharClient::CONTENT_TYPE_OUTFIT_DEF,
                              CharClient::CONTENT_TYPE_SKIN_DEF, CharClient::CONTENT_TYPE_DYE_DEF})
            m_content.pack.SetStandardTypeInfo(type);
        m_content.Record(CharClient::CONTENT_TYPE_SKIN_DEF, 2, ContentSchema::RECORD_HEADER_BYTES, nullptr,
                         u"Harbour Coat");
        m_content.Record(CharClient::CONTENT_TYPE_SKIN_DEF, 3, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(CharClient::CONTENT_TYPE_DYE_DEF, 4, ContentSchema::RECORD_HEADER_BYTES, nullptr, u"Sky Blue");
        m_content.Record(CharClient::CONTENT_TYPE_GLIDER_SKIN_DEF, 3, ContentSchema::RECORD_HEADER_BYTES, nullptr,
                         u"Kite");
        m_content.Record(CharClient::CONTENT_TYPE_OUTFIT_DEF, 31, ContentSchema::RECORD_HEADER_BYTES, nullptr,
                         u"Pilgrim");
        m_content.SubRegion(6, 0);  // a task
        m_content.pack.SetStandardTypeInfo(Alert::CONTENT_TYPE_SERVER_TEXT);
        m_content.Record(Alert::CONTENT_TYPE_SERVER_TEXT, 6, ContentSchema::RECORD_HEADER_BYTES);  // a text record
        ASSERT_TRUE(LoadContent());
        CharClient::CharSetWardrobeContent(&m_wardrobeContent);
        JoinLocalPlayer(1, 40);
        m_achievements = &Context()->GetControlledPlayer()->GetAchievementMgr();
        m_alerts.Initialize();
        m_alerts.AddNotify(&m_lines);
    }
    void TearDown() override {
        m_alerts.RemoveNotify(&m_lines);
        m_alerts.Deactivate();
        m_alerts.Shutdown();
        CharCliContentTest::TearDown();
        CharClient::CharSetWardrobeContent(nullptr);
    }
    static const void* Achievement(uint32_t id) {
        return ContentContext()->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, id);
    }

    CAlertWardrobeContent m_wardrobeContent;
    CharClient::CAchievementMgr* m_achievements = nullptr;
    Alert::CContext m_alerts;
    CAchievementAlertLines m_lines;
};

TEST_F(AlertAchievement, ARestrictedCharacterSeesOnlyShownCategoriesAndDoneAchievementsNeedATier) {
    struct Case {
        uint32_t type, achievement, secondValue;
        bool restricted, admitted;
    } const cases[] = {
        {0, 5, 0, false, true},  {0, 5, 0, true, false}, {0, 5, 3, true, true},  // the second value shows it
        {0, 6, 0, true, true},   {0, 7, 0, true, true},  {0, 8, 0, true, false},  // no category: no flags
        {1, 5, 0, false, true},  // not done
    };
    for (const Case& c : cases) {
        CAlert alert(c.type);
        alert.SetRecord(Achievement(c.achievement)).SetValues(0, c.secondValue, 0);
        EXPECT_EQ(Alert::AlertAchievementAdmits(alert, m_achievements, c.restricted), c.admitted)
            << "type " << c.type << ", achievement " << c.achievement << ", value " << c.secondValue
            << (c.restricted ? ", restricted" : "");
    }
    // Done without a tier is left out; done with one is shown.
    ASSERT_TRUE(m_achievements->SetDoneBit(5));
    CAlert unlock(Alert::ALERT_TYPE_ACHIEVEMENT_UNLOCK);
    unlock.SetRecord(Achievement(5));
    EXPECT_FALSE(Alert::AlertAchievementAdmits(unlock, m_achievements, false));
    m_achievements->SetTier(5, 0, 0);
    EXPECT_TRUE(Alert::AlertAchievementAdmits(unlock, m_achievements, false));
    EXPECT_TRUE(Alert::AlertAchievementAdmits(unlock, nullptr, false));

    // An alert the filters leave out, and one without its achievement,
    // are not added and tell nobody; the latter is a content fault.
    ASSERT_TRUE(m_achievements->SetDoneBit(11));
    CAlert left(Alert::ALERT_TYPE_ACHIEVEMENT_UNLOCK);
    left.SetRecord(Achievement(11));
    EXPECT_FALSE(m_alerts.AddAlert(left));
    const unsigned checks = DataCheckGetFailures();
    EXPECT_FALSE(m_alerts.AddAlert(CAlert(Alert::ALERT_TYPE_ACHIEVEMENT_PROGRESS)));
    EXPECT_FALSE(m_alerts.AddAlert(CAlert(Alert::ALERT_TYPE_ACHIEVEMENT_UNLOCK)));
    EXPECT_EQ(DataCheckGetFailures(), checks + 2);
    EXPECT_TRUE(m_lines.Take().empty());
    EXPECT_EQ(m_alerts.GetAlertCount(3), 0u);
    EXPECT_TRUE(m_alerts.AddAlert(unlock));
    EXPECT_EQ(m_alerts.GetAlertCount(3), 1u);
}

TEST_F(AlertAchievement, WhileActiveTheTiersOfItemSetAchievementsAreAnnounced) {
    m_achievements->SetTier(9, 1, 0);  // not active yet
    m_alerts.Activate();
    m_alerts.Activate();  // joined once
    m_achievements->SetTier(9, 2, 0);
    m_achievements->SetTier(11, 1, 0);  // not an item set
    m_achievements->SetTier(10, 3, 4);
    const unsigned checks = DataCheckGetFailures();
    m_achievements->SetTier(77, 1, 0);  // no such achievement
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"added type 0 Anglers 3 0", "added type 0 Smiths 4 4"}));
    EXPECT_EQ(m_alerts.GetAlertCount(3), 2u);

    m_alerts.Deactivate();
    m_achievements->SetTier(9, 3, 0);
    EXPECT_TRUE(m_lines.Take().empty());
}

TEST_F(AlertAchievement, TheControlledCharactersWardrobeAnnouncesGliderSkinsAndOutfitsItsContentHolds) {
    CharClient::CWardrobeMgr& first = Context()->GetControlledCharacter()->GetWardrobeMgr();
    m_alerts.Activate();
    ASSERT_TRUE(first.UnlockGliderSkin(3));
    const unsigned checks = DataCheckGetFailures();
    ASSERT_TRUE(first.UnlockOutfit(30));  // the wardrobe knows it, the content does not
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"added type 10 Kite 0 0"});

    // The registration moves to the newly controlled character.
    CharClient::CCharacter* next = JoinLocalPlayer(2, 41, u"Second");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(&next->GetWardrobeMgr(), &first);
    ASSERT_TRUE(first.UnlockOutfit(31));
    EXPECT_TRUE(m_lines.Take().empty());
    ASSERT_TRUE(next->GetWardrobeMgr().UnlockOutfit(31));
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"added type 18 Pilgrim 0 0"});
    EXPECT_EQ(m_alerts.GetAlertCount(3), 2u);
}

// A skin unlocked in the controlled character's wardrobe (type 27) and a
// dye unlocked for the controlled player (type 4) announce their records
// while the context is active; a skin the wardrobe does not know is
// announced as none and makes no alert.
TEST_F(AlertAchievement, UnlockedSkinsAndDyesAreAnnouncedWithTheirRecords) {
    CharClient::CWardrobeMgr& wardrobe = Context()->GetControlledCharacter()->GetWardrobeMgr();
    CharClient::CDyeMgr& dyes = Context()->GetControlledPlayer()->GetDyeMgr();
    ASSERT_TRUE(wardrobe.UnlockSkin(2));  // not active yet
    m_alerts.Activate();
    ASSERT_TRUE(wardrobe.UnlockSkin(2));
    ASSERT_TRUE(dyes.UnlockDye(4));
    const unsigned checks = DataCheckGetFailures();
    ASSERT_TRUE(wardrobe.UnlockSkin(1));  // the content has it as a bit, the wardrobe knows no such skin
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"added type 27 Harbour Coat 0 0", "added type 4 Sky Blue 0 0"}));
    EXPECT_EQ(m_alerts.GetAlertCount(3), 2u);
    m_alerts.Deactivate();
    ASSERT_TRUE(dyes.UnlockDye(4));
    EXPECT_TRUE(m_lines.Take().empty());
}

// A level reached above the one held announces the level (type 13, with
// the level before); the first report and a lower level announce nothing.
TEST_F(AlertAchievement, TheControlledCharactersLevelUpsAreAnnounced) {
    CharClient::CCoreStats* stats = Context()->GetControlledCharacter()->CreateCoreStats();
    ASSERT_NE(stats, nullptr);
    m_alerts.Activate();
    ASSERT_TRUE(stats->SetLevel(1));
    ASSERT_TRUE(stats->SetLevel(3));
    ASSERT_TRUE(stats->SetLevel(2));
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"added type 13  3 1"});
    EXPECT_EQ(m_alerts.GetAlertCount(0), 1u);
    m_alerts.Deactivate();
    ASSERT_TRUE(stats->SetLevel(4));
    EXPECT_TRUE(m_lines.Take().empty());
}

TEST_F(AlertAchievement, ThePlayersCompletedTasksAreAnnouncedWhenTheContentHoldsThem) {
    CharClient::CTaskMgr& tasks = Context()->GetControlledPlayer()->GetTaskMgr();
    ASSERT_TRUE(tasks.AddTaskRegion(100, 0));
    m_alerts.Activate();
    ASSERT_TRUE(tasks.CompleteTask(100, 6, 0));
    const unsigned checks = DataCheckGetFailures();
    ASSERT_TRUE(tasks.CompleteTask(100, 7, 0));  // no task record
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"added type 29  0 0"});
    EXPECT_EQ(m_alerts.GetAlert(3, 0)->GetRecord(),
              ContentContext()->FindByDataId(CharTaskSchema::CONTENT_TYPE_SUB_REGION, 6));
    m_alerts.Deactivate();
    ASSERT_TRUE(tasks.CompleteTask(100, 6, 0));
    EXPECT_TRUE(m_lines.Take().empty());
}

// Message 304 announces its two values, text and key; a text list (305)
// its record when the content has one, its id and lines; both are group 0
// alerts without a banner, appended in turn.
TEST_F(AlertAchievement, TheServersRecordsAndTextListsAreAnnouncedWithWhatTheyCarry) {
    Context()->FlushQueuedNotifications();
    ASSERT_TRUE(Feed(MsgPeerWriter(304).Packed(3).Packed(4).String(u"Notice").Packed(0).Qword(0)));  // not active
    m_alerts.Activate();
    ASSERT_TRUE(Feed(MsgPeerWriter(304).Packed(7).Packed(8).String(u"Bells").Packed(9).Qword(0x1122334455667788ull)));
    ASSERT_TRUE(Feed(MsgPeerWriter(305).Packed(6).Byte(2).String(u"one").String(u"two")));
    ASSERT_TRUE(Feed(MsgPeerWriter(305).Packed(5).Byte(0)));
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"added type 31 Bells 7 8", "added type 2  6 2",
                                                       "added type 2  5 0"}));
    ASSERT_EQ(m_alerts.GetAlertCount(0), 3u);
    const CAlert* record = m_alerts.GetAlert(0, 0);
    EXPECT_EQ(record->GetValue(2), 9u);
    EXPECT_EQ(record->GetBanner(), nullptr);
    const CAlert* list = m_alerts.GetAlert(0, 1);
    EXPECT_NE(list->GetRecord(), nullptr);
    EXPECT_EQ(list->GetRecord(), ContentContext()->FindByDataId(Alert::CONTENT_TYPE_SERVER_TEXT, 6));
    ASSERT_EQ(list->GetLineCount(), 2u);
    EXPECT_EQ(std::u16string(list->GetLine(0)), u"one");
    EXPECT_EQ(std::u16string(list->GetLine(1)), u"two");
    EXPECT_EQ(m_alerts.GetAlert(0, 2)->GetRecord(), nullptr);  // the content has no text record 5
    EXPECT_EQ(m_alerts.GetAlert(0, 2)->GetLineCount(), 0u);
    m_alerts.Deactivate();
    ASSERT_TRUE(Feed(MsgPeerWriter(304).Packed(1).Packed(2).String(u"Late").Packed(0).Qword(0)));
    EXPECT_TRUE(m_lines.Take().empty());
}

// Each account bonus report of the controlled player (81, also an empty
// one) announces the account magic find; another player's reports and a
// player no longer controlled announce nothing.
TEST_F(AlertAchievement, TheControlledPlayersAccountBonusesAnnounceTheAccountMagicFind) {
    m_alerts.Activate();
    ASSERT_TRUE(Feed(MsgPeerWriter(81).Packed(1).Byte(1).Packed(5).Dword(0x3FC00000)));
    ASSERT_TRUE(Feed(MsgPeerWriter(81).Packed(1).Byte(0)));
    EXPECT_EQ(m_lines.Take(), (std::vector<std::string>{"added type 15  0 0", "added type 15  0 0"}));
    EXPECT_EQ(m_alerts.GetAlertCount(3), 2u);
    CharClient::CPlayer* first = Context()->GetControlledPlayer();
    ASSERT_NE(JoinLocalPlayer(2, 41, u"Second"), nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(81).Packed(1).Byte(0)));
    EXPECT_TRUE(m_lines.Take().empty());
    ASSERT_NE(Context()->GetControlledPlayer(), first);
    ASSERT_TRUE(Feed(MsgPeerWriter(81).Packed(2).Byte(0)));
    EXPECT_EQ(m_lines.Take(), std::vector<std::string>{"added type 15  0 0"});
}

}  // namespace
