// The alert context: its groups by type, the rules by which an alert joins
// its group (voiced banners by key and priority, group 2 replacing an equal
// alert), dismissal until the purge, and the sources it follows while
// active: the sector, point-of-interest, PvP game and WvW contexts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Alert/AlertContext.h"
#include "Vara/World/Alert/AlertSources.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using Alert::CAlert;

class CAlertRecorder final : public Alert::IAlertNotify, public CTestLines {
public:
    void OnAlertAdded(const CAlert* alert) override { lines.push_back("added " + Describe(alert)); }
    void OnAlertDismissed(const CAlert* alert) override { lines.push_back("dismissed " + Describe(alert)); }
    static std::string Describe(const CAlert* alert) {
        std::string text = "type " + std::to_string(alert->GetType());
        if (const Alert::VoicedBanner* banner = alert->GetBanner())
            text += " banner " + std::to_string(banner->key) + "/" + std::to_string(banner->priority);
        for (const char16_t* c = alert->GetText(); *c; ++c)
            text += c == alert->GetText() ? " " + std::string(1, static_cast<char>(*c)) : std::string(1, static_cast<char>(*c));
        return text;
    }
};

class AlertContextTest : public testing::Test {
protected:
    void SetUp() override {
        m_alerts.Initialize();
        m_alerts.AddNotify(&m_recorder);
    }
    void TearDown() override {
        m_alerts.RemoveNotify(&m_recorder);
        if (m_alerts.IsInitialized())
            m_alerts.Shutdown();
    }
    static CAlert Banner(uint32_t key, uint32_t priority) {
        return CAlert(2).SetBanner({key, priority});
    }
    std::vector<std::string> Group(uint32_t group) const {
        std::vector<std::string> held;
        for (uint32_t i = 0; i < m_alerts.GetAlertCount(group); ++i)
            held.push_back(CAlertRecorder::Describe(m_alerts.GetAlert(group, i)));
        return held;
    }

    Alert::CContext m_alerts;
    CAlertRecorder m_recorder;
};

TEST_F(AlertContextTest, EveryTypeHasItsGroupAndAnUnknownTypeMakesNoAlert) {
    const std::vector<std::vector<uint32_t>> groups = {{2, 8, 13, 19, 31, 33},
                                                       {5},
                                                       {11},
                                                       {0, 1, 4, 6, 7, 10, 15, 16, 17, 18, 20, 22, 23, 24, 25, 27, 29},
                                                       {12},
                                                       {3, 9, 14, 21, 26, 28, 30, 32}};
    unsigned types = 0;
    for (uint32_t group = 0; group < groups.size(); ++group)
        for (uint32_t type : groups[group]) {
            EXPECT_EQ(Alert::AlertGroupOfType(type), group) << type;
            ++types;
        }
    EXPECT_EQ(types, Alert::ALERT_TYPES);
    ASSERT_TRUE(m_alerts.AddAlert(CAlert(12)));
    ASSERT_TRUE(m_alerts.AddAlert(CAlert(11)));
    EXPECT_EQ(m_alerts.GetAlertCount(4), 1u);
    EXPECT_EQ(m_alerts.GetAlertCount(2), 1u);
    m_recorder.Take();
    const unsigned checks = DataCheckGetFailures();
    EXPECT_FALSE(m_alerts.AddAlert(CAlert(34)));
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    EXPECT_TRUE(m_recorder.Take().empty());
}

TEST_F(AlertContextTest, AnEqualGroupTwoAlertDismissesTheOneHeld) {
    const CAlert first = CAlert(11).SetText(u"Duel");
    const CAlert second = CAlert(11).SetText(u"Duel");
    ASSERT_TRUE(m_alerts.AddAlert(first));
    ASSERT_TRUE(m_alerts.AddAlert(second));
    ASSERT_TRUE(m_alerts.AddAlert(CAlert(11).SetText(u"Other")));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added type 11 Duel", "dismissed type 11 Duel",
                                                          "added type 11 Duel", "added type 11 Other"}));
    EXPECT_EQ(m_alerts.GetAlertCount(2), 3u);
    EXPECT_EQ(m_alerts.GetFirstAlert(2)->GetId(), second.GetId());
    // Values alerts compare by their first value only.
    EXPECT_TRUE(CAlert(32).SetValues(4, 1, 2).Equals(CAlert(32).SetValues(4, 9, 9)));
    EXPECT_FALSE(CAlert(32).SetValues(4, 1, 2).Equals(CAlert(32).SetValues(5, 1, 2)));
}

TEST_F(AlertContextTest, VoicedBannersGiveWayByKeyAndPriority) {
    // Each case: the banners held (key/priority), the new one, what the
    // group then holds in order and what was dismissed.
    const struct {
        std::vector<std::pair<uint32_t, uint32_t>> held;
        std::pair<uint32_t, uint32_t> added;
        std::vector<std::string> group;
        std::vector<std::string> told;
    } cases[] = {
        // The key is held at a smaller priority value: not added.
        {{{1, 5}}, {1, 7}, {"type 2 banner 1/5"}, {}},
        // Held at an equal value: the new one comes after and the old goes.
        {{{1, 5}}, {1, 5}, {"type 2 banner 1/5", "type 2 banner 1/5"}, {"added type 2 banner 1/5", "dismissed type 2 banner 1/5"}},
        // Held at a greater value: the new one goes before it.
        {{{1, 5}}, {1, 3}, {"type 2 banner 1/3", "type 2 banner 1/5"}, {"added type 2 banner 1/3", "dismissed type 2 banner 1/5"}},
        // Another key: by priority among the banners.
        {{{1, 2}, {2, 8}}, {3, 4}, {"type 2 banner 1/2", "type 2 banner 3/4", "type 2 banner 2/8"}, {"added type 2 banner 3/4"}},
    };
    for (const auto& c : cases) {
        Alert::CContext alerts;
        alerts.Initialize();
        for (const auto& [key, priority] : c.held)
            ASSERT_TRUE(alerts.AddAlert(Banner(key, priority)));
        CAlertRecorder recorder;
        alerts.AddNotify(&recorder);
        EXPECT_EQ(alerts.AddAlert(Banner(c.added.first, c.added.second)), !c.told.empty());
        std::vector<std::string> group;
        for (uint32_t i = 0; i < alerts.GetAlertCount(0); ++i)
            group.push_back(CAlertRecorder::Describe(alerts.GetAlert(0, i)));
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(recorder.Take(), c.told);
        alerts.RemoveNotify(&recorder);
        alerts.Shutdown();
    }
    // Only the banners at the head of the group are ordered: after a plain
    // alert, a banner is appended, and one of its key is not looked for.
    ASSERT_TRUE(m_alerts.AddAlert(CAlert(8)));
    ASSERT_TRUE(m_alerts.AddAlert(Banner(1, 4)));
    ASSERT_TRUE(m_alerts.AddAlert(Banner(1, 9)));
    EXPECT_EQ(Group(0), (std::vector<std::string>{"type 8", "type 2 banner 1/4", "type 2 banner 1/9"}));
}

TEST_F(AlertContextTest, ADismissedAlertIsCountedUntilThePurgeAndToldOnce) {
    const CAlert a = CAlert(5).SetText(u"Hello");
    const CAlert b = CAlert(5).SetText(u"World");
    ASSERT_TRUE(m_alerts.AddAlert(a) && m_alerts.AddAlert(b));
    m_recorder.Take();
    m_alerts.DismissAlertById(a.GetId());
    m_alerts.DismissAlertById(a.GetId());
    m_alerts.DismissAlertById(0xFFFFFF);  // no such alert
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"dismissed type 5 Hello"});
    EXPECT_EQ(m_alerts.GetAlertCount(1), 2u);
    EXPECT_EQ(m_alerts.GetFirstAlert(1)->GetId(), b.GetId());
    ASSERT_NE(m_alerts.GetAlertById(a.GetId()), nullptr);
    m_alerts.Purge();
    EXPECT_EQ(m_alerts.GetAlertCount(1), 1u);
    EXPECT_EQ(m_alerts.GetAlertById(a.GetId()), nullptr);
    m_alerts.DismissAlertById(b.GetId());
    m_alerts.Reset();
    EXPECT_EQ(m_alerts.GetAlertCount(1), 0u);
    EXPECT_EQ(m_alerts.GetFirstAlert(1), nullptr);
}

// The chat's lines as the player reads them: notices on any channel, the
// location kind on its channel and the banner kinds on theirs are announced
// with their text while the context is active; other lines, lines without
// text and lines before the activation are not.
TEST(AlertChatTest, NoticeLocationAndBannerLinesAreAnnouncedWhileActive) {
    Alert::CContext* alerts = Alert::AlertContextGet();
    ASSERT_FALSE(alerts->IsInitialized());
    alerts->Initialize();
    CAlertRecorder recorder;
    alerts->AddNotify(&recorder);
    Alert::AlertChatLine(14, 8, u"Early");
    alerts->Activate();
    const struct {
        uint32_t channel, kind;
        const char16_t* text;
    } lines[] = {
        {14, 8, u"Keeps"}, {2, 8, u"Raid"}, {15, 10, u"Harbor"}, {14, 10, u"Elsewhere"}, {36, 18, u"Boss"},
        {37, 19, u"Rift"}, {14, 18, u"Plain"}, {36, 9, u"Other"}, {14, 1, u"Said"}, {14, 8, u""}, {14, 8, nullptr},
    };
    for (const auto& line : lines)
        Alert::AlertChatLine(line.channel, line.kind, line.text);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"added type 5 Keeps", "added type 5 Raid",
                                                          "added type 9 Harbor", "added type 33 Boss",
                                                          "added type 33 Rift"}));
    // The notices wait in their group, the location in its, the banners in
    // the first.
    EXPECT_EQ(alerts->GetAlertCount(1), 2u);
    EXPECT_EQ(alerts->GetAlertCount(5), 1u);
    EXPECT_EQ(alerts->GetAlertCount(0), 2u);
    alerts->Deactivate();
    Alert::AlertChatLine(14, 8, u"Late");
    EXPECT_TRUE(recorder.Take().empty());
    alerts->RemoveNotify(&recorder);
    alerts->Shutdown();
}

// Sectors 12 ("Harbor") and 40; points 7 (a vista, "Lookout") and 8 (an
// unlock); the PvP stat of uid 21 ("Kills").
class AlertSourcesTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(46);
        pack.SetStandardTypeInfo(PoiSchema::CONTENT_TYPE_POI);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        for (const auto& [dataId, name] : {std::pair{12u, u"Harbor"}, {40u, u"Quarry"}})
            pack.AddStandardRecord(46, global, nullptr, 0, dataId, name, nullptr, SectorClient::SECTOR_DEF_BYTES);
        for (const auto& [dataId, type, name] : {std::tuple{7u, 4u, u"Lookout"}, {8u, PoiSchema::TYPE_UNLOCK, u"Gate"},
                                                 {9u, 0u, static_cast<const char16_t*>(nullptr)}}) {
            const uint32_t poi = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, global, nullptr,
                                                                          0, dataId, name, nullptr, PoiSchema::POI_BYTES));
            pack.SetU32(poi + PoiSchema::POI_TYPE, type);
            if (!name)
                pack.SetU32(poi + PoiSchema::POI_NAME_TEXT, POI_NAME_TEXT);
        }
        pack.SetStandardTypeInfo(PVP_CONTENT_TYPE_STAT);
        pack.AddStandardRecord(PVP_CONTENT_TYPE_STAT, global, nullptr, 21, 0, u"Kills", nullptr);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        m_alerts.Initialize();
        m_alerts.AddNotify(&m_recorder);
    }
    void TearDown() override {
        m_alerts.RemoveNotify(&m_recorder);
        m_alerts.Deactivate();
        m_alerts.Shutdown();
        WorldContextTest::TearDown();
    }
    static constexpr uint32_t POI_NAME_TEXT = 640953;
    static const void* Poi(uint32_t id) { return ContentContext()->FindByDataId(PoiSchema::CONTENT_TYPE_POI, id); }

    Alert::CContext m_alerts;
    CAlertRecorder m_recorder;
};

TEST_F(AlertSourcesTest, WhileActiveSectorsAndDiscoveredPointsAreAnnouncedOnce) {
    ASSERT_TRUE(Feed(MsgPeerWriter(952).Packed(12)));  // not active yet
    m_alerts.Activate();
    m_alerts.Activate();  // each source is joined once
    ASSERT_TRUE(Feed(MsgPeerWriter(952).Packed(40).Bytes() + MsgPeerWriter(952).Packed(0).Bytes()));
    PoiClientContext()->SetUnlocked(Poi(7), 1);
    PoiClientContext()->SetUnlocked(Poi(8), 1);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added type 9 Quarry", "added type 22 Lookout"}));
    EXPECT_EQ(m_alerts.GetAlertCount(5), 1u);
    EXPECT_EQ(m_alerts.GetAlertCount(3), 1u);
    // A point without a name record carries its name text for the card.
    PoiClientContext()->SetUnlocked(Poi(9), 1);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added type 22"}));
    ASSERT_EQ(m_alerts.GetAlertCount(3), 2u);
    EXPECT_EQ(m_alerts.GetAlert(3, 0)->GetCodedTextCount(), 0u);
    EXPECT_EQ(m_alerts.GetAlert(3, 1)->GetCodedText(0), POI_NAME_TEXT);

    // Deactivated, the context hears nothing and purges what was dismissed.
    m_alerts.DismissAlertById(m_alerts.GetFirstAlert(5)->GetId());
    m_recorder.Take();
    m_alerts.Deactivate();
    EXPECT_EQ(m_alerts.GetAlertCount(5), 0u);
    ASSERT_TRUE(Feed(MsgPeerWriter(952).Packed(12)));
    EXPECT_TRUE(m_recorder.Take().empty());
}

// The PvP game's announced stats (916: value, stat, reason) are PvP awards
// with the stat, the reason and the progress; a reason past 4 is refused.
// The WvW state value of the map (1006; off the hub the first) announces
// its notice when it changes, and a value past 4 none.
TEST_F(AlertSourcesTest, PvpStatsAndTheWvwStateOfTheMapAreAnnouncedWhileActive) {
    const auto stat = [](uint16_t value, uint32_t uid, uint8_t reason) {
        return MsgPeerWriter(916).Word(value).Packed(uid).Byte(reason).Bytes();
    };
    const auto state = [](uint8_t outsideHub, uint8_t onHub) {
        return MsgPeerWriter(1006).Byte(outsideHub).Byte(onHub).Bytes();
    };
    ASSERT_TRUE(Feed(stat(1, 21, 0) + state(3, 2)));  // not active yet
    m_alerts.Activate();
    ASSERT_TRUE(Feed(stat(40, 21, 2) + stat(0, 99, 4)));  // 99: no such stat
    unsigned checks = DataCheckGetFailures();
    ASSERT_TRUE(Feed(stat(5, 21, 5)));
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added type 20 Kills", "added type 20"}));
    ASSERT_EQ(m_alerts.GetAlertCount(3), 2u);
    const CAlert* award = m_alerts.GetAlert(3, 0);
    EXPECT_EQ(award->GetRecord(), ContentContext()->FindByUid(PVP_CONTENT_TYPE_STAT, 21));
    EXPECT_EQ(award->GetValue(0), 2u);
    EXPECT_EQ(award->GetValue(1), 40u);
    EXPECT_EQ(m_alerts.GetAlert(3, 1)->GetRecord(), nullptr);

    ASSERT_TRUE(Feed(state(1, 2) + state(1, 4)));  // the hub's value alone: nothing
    checks = DataCheckGetFailures();
    ASSERT_TRUE(Feed(state(7, 4)));
    EXPECT_EQ(DataCheckGetFailures(), checks + 1);
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"added type 5"});
    ASSERT_EQ(m_alerts.GetAlertCount(1), 1u);
    const CAlert* notice = m_alerts.GetAlert(1, 0);
    EXPECT_EQ(notice->GetValue(0), 1u);
    ASSERT_EQ(notice->GetCodedTextCount(), 1u);
    EXPECT_EQ(notice->GetCodedText(0), Alert::WVW_STATE_TEXTS[1]);

    m_alerts.Deactivate();
    ASSERT_TRUE(Feed(stat(2, 21, 1) + state(0, 0)));
    EXPECT_TRUE(m_recorder.Take().empty());
}

// A world event's rewards (587) for an event the context holds (591)
// complete it: the participation level from byte A, the outcome from byte
// B, the coins from the reward's value; rewards of an unknown event, or
// before activation, announce nothing.
TEST_F(AlertSourcesTest, AnEventsRewardsAnnounceItsCompletionWithItsCoins) {
    const auto add = [](uint32_t key) {
        return MsgPeerWriter(591).Packed(key).String(u"").String(u"").Byte(0).Word(0).Packed(0).Bytes();
    };
    const auto rewards = [](uint32_t key, uint32_t coins, uint8_t level, uint8_t outcome) {
        return MsgPeerWriter(587).Packed(key).Packed(coins).Byte(0).Byte(0).Byte(level).Byte(outcome).Bytes();
    };
    ASSERT_TRUE(Feed(add(7) + rewards(7, 10, 1, 0)));  // not active yet
    m_alerts.Activate();
    ASSERT_TRUE(Feed(rewards(7, 250, 3, 1) + rewards(8, 99, 2, 1)));  // 8: no such event
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"added type 6"});
    ASSERT_EQ(m_alerts.GetAlertCount(3), 1u);
    const CAlert* completed = m_alerts.GetAlert(3, 0);
    EXPECT_EQ(completed->GetValue(0), 3u);
    EXPECT_EQ(completed->GetValue(1), 1u);
    EXPECT_EQ(completed->GetAmount(), 250u);
}

}  // namespace
