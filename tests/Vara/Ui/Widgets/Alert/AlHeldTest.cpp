// The trays of what the player still has to open, over the real character
// client and content written to an archive: the reward chests of the
// controlled player's reward manager (fed message 410) and the recurring
// notification icons of the content's definitions against the viewed
// versions.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgressStates.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/Char/Cli/CharCliTraining.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/Notifications/RecurringNotificationManager.h"
#include "Vara/Ui/Widgets/Alert/AlRecurring.h"
#include "Vara/Ui/Widgets/Alert/AlRewardSelect.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

constexpr uint32_t HELD_PACK = 7400;
constexpr uint32_t HELD_PACKAGE = 6;
// Notification definitions: data id, version, reason.
struct HeldNote {
    uint32_t id, version, reason;
};
constexpr HeldNote HELD_NOTES[] = {{3, 2, 0}, {4, 0, 0}, {5, 1, 7}};
constexpr uint32_t HELD_ICON = 0x30001, HELD_HOVER = 0x30002, HELD_TOOLTIP = 900;
uint32_t g_heldTweenMs = 0;

std::map<std::string, uint32_t> g_heldValues;

class AlHeldTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        // The wobbles' rests draw from the thread's random state.
        RandomMinStdInit(&m_random.minStd, 1);
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        m_savedRandom = std::exchange(m_prop->slots[PROP_SLOT_RANDOM], &m_random);
        ASSERT_TRUE(m_archive.Open(m_root + "/Held.dat"));
        CContentPackBuilder pack(0);
        for (uint32_t type : {CharClient::CONTENT_TYPE_TRAINING_PACKAGE, NotificationSchema::CONTENT_TYPE_NOTIFICATION})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        pack.AddStandardRecord(CharClient::CONTENT_TYPE_TRAINING_PACKAGE, 0, nullptr, 0, HELD_PACKAGE, nullptr, nullptr,
                               CharTrainingSchema::PACKAGE_BYTES);
        for (const HeldNote& note : HELD_NOTES) {
            const Guid guid{0xA0 + note.id, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(NotificationSchema::CONTENT_TYPE_NOTIFICATION,
                                                                         0, &guid, 0, note.id, nullptr, nullptr,
                                                                         NotificationSchema::DEF_BYTES));
            pack.SetU32(at + NotificationSchema::DEF_VERSION, note.version);
            pack.SetU32(at + NotificationSchema::DEF_REASON, note.reason);
            pack.SetU32(at + NotificationSchema::DEF_ICON, HELD_ICON);
            pack.SetU32(at + NotificationSchema::DEF_HOVER_ICON, HELD_HOVER);
            pack.SetU32(at + NotificationSchema::DEF_TOOLTIP, HELD_TOOLTIP);
        }
        ASSERT_TRUE(m_archive.Write(HELD_PACK, pack));
        ASSERT_TRUE(CTestContentArchive::Load(HELD_PACK));
        // The character client's property context takes the texts too.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, HELD_TOOLTIP, u"New in the shop");
        // Fades run on the tweens' clock, stepped with the updates.
        g_heldTweenMs = 1000;
        FrameSetTweenClock([] { return g_heldTweenMs; });
        g_heldValues.clear();
        AlRecurringSetSources({nullptr, [](const char* name) { return g_heldValues[name]; }});
        RecurringNotificationManagerGet()->Clear();
        AnimControllerGet()->SetRewardWindow(false);
        m_hero = JoinLocalPlayer(1, 40);
        ASSERT_NE(m_hero, nullptr);
        m_rewards = &m_hero->GetPlayer()->GetRewardMgr();
        m_rewards->RegisterNotify(&m_heard);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_tray);
        Update();
        if (m_rewards)
            m_rewards->UnregisterNotify(&m_heard);
        AnimControllerGet()->SetRewardWindow(false);
        AlRecurringSetSources({});
        RecurringNotificationManagerGet()->Clear();
        FrameSetTweenClock(nullptr);
        m_prop->slots[PROP_SLOT_RANDOM] = m_savedRandom;
        CharCliLocalOn<UiCtlTest>::TearDown();
        ContentReleaseCommon();
        m_archive.Close();
    }

    // A held reward: generic, or a training package (opened at once).
    static std::string Held(uint32_t id, bool package = false) {
        MsgPeerWriter writer(410);
        writer.Packed(id).Byte(static_cast<uint8_t>(package ? CharClient::CHAR_REWARD_TRAINING_PACKAGE
                                                            : CharClient::CHAR_REWARD_GENERIC));
        writer.Packed(5).Byte(0).Byte(0).Byte(0);  // no currencies, items or choices
        for (unsigned group = 0; group < 19; ++group) {
            writer.Byte(package && group == 3);  // the generic data id
            if (package && group == 3)
                writer.Packed(HELD_PACKAGE);
        }
        return writer;
    }
    static void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) {
            g_heldTweenMs += static_cast<uint32_t>(dt * 1000);
            Step(dt);
        }
    }
    uint32_t Make(FrameProc proc) {
        m_tray = FrameCreate(m_parent, 0x10, 6, proc, nullptr);
        FrameSetPosSize(m_tray, Coord2f{200, 100}, Coord2f{600, 80});
        Update();
        return m_tray;
    }
    template <class T>
    T* Tray() const {
        return static_cast<T*>(FrameGetInstance(m_tray));
    }
    uint32_t Entry(uint32_t code) const { return FrameGetChild(FrameGetChild(m_tray, 0), code); }
    // The chests or icons in the row from left to right.
    std::string Row() const {
        std::multimap<float, uint32_t> byX;
        const uint32_t queue = FrameGetChild(m_tray, 0);
        for (uint32_t code = 0; code < 64; ++code)
            if (const uint32_t frame = FrameGetChild(queue, code))
                byX.emplace(FrameGetRect(frame).x0, code);
        std::string row;
        for (const auto& [x, code] : byX)
            row += (row.empty() ? "" : " ") + std::to_string(code);
        return row;
    }
    static Coord2f Centre(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        const Coord2f screen = FrameGetScreenSize();
        return Coord2f{(r.x0 + r.x1) / 2 / screen.x * 1024, (r.y0 + r.y1) / 2 / screen.y * 768};
    }
    void Press(uint32_t frame) {
        const Coord2f at = Centre(frame);
        MoveTo(at.x, at.y);
        Update();
        Click(at.x, at.y);
        Update();
    }
    void Hover(uint32_t frame, bool in) {
        const Coord2f at = in ? Centre(frame) : Coord2f{5, 5};
        MoveTo(at.x, at.y);
        Update();
    }
    static std::u16string Art(uint32_t frame) {
        const uint32_t image = FrameGetChild(frame, AL_ICON_CHILD_IMAGE);
        const auto* simple = image ? static_cast<SimpleImage*>(FrameGetInstance(image)) : nullptr;
        return simple && simple->GetTexture() ? std::u16string(simple->GetTexture()) : std::u16string();
    }
    static std::u16string ArtOf(uint32_t fileId) { return CtlArtFileName(fileId).chars; }

    struct Heard final : CharClient::IRewardMgrNotify {
        void OnRewardRaised(CharClient::CReward* reward) override { raised += std::to_string(reward->GetId()) + " "; }
        void OnRewardMgrDestroyed(CharClient::CRewardMgr* rewards) override { rewards->UnregisterNotify(this); }
        std::string raised;
    };

    RandomContext m_random{};
    void* m_savedRandom = nullptr;
    CTestContentArchive m_archive;
    CharClient::CCharacter* m_hero = nullptr;
    CharClient::CRewardMgr* m_rewards = nullptr;
    Heard m_heard;
    uint32_t m_tray = 0;
};

// Three rewards held when play starts: three chests, the newest first, and
// none of them ages away; a removed reward's chest goes at once.
TEST_F(AlHeldTest, HeldRewardsStayAsChestsUntilRemoved) {
    ASSERT_TRUE(Feed(Held(11) + Held(12) + Held(13)));
    Make(AlRewardSelectTrayProc);
    EXPECT_EQ(Tray<AlRewardSelectTray>()->Queue()->GetCount(), 3u);
    Steps(80);
    EXPECT_EQ(Tray<AlRewardSelectTray>()->Queue()->GetCount(), 3u);
    ASSERT_TRUE(Feed(Held(14)));
    Steps(10);
    EXPECT_EQ(Row().substr(Row().size() - 2), "14");
    ASSERT_TRUE(Feed(MsgPeerWriter(416).Packed(12)));
    EXPECT_FALSE(Entry(12));
    EXPECT_EQ(Tray<AlRewardSelectTray>()->Queue()->GetCount(), 3u);
    EXPECT_EQ(m_heard.raised, "");
}

// A press raises the reward; once it is being opened the chest ignores
// hovers and presses, and when the window closes it takes the mouse again.
// While a reward window is up a press does nothing.
TEST_F(AlHeldTest, APressRaisesTheRewardUnlessAWindowIsUp) {
    ASSERT_TRUE(Feed(Held(21)));
    Make(AlRewardSelectTrayProc);
    Steps(10);
    const uint32_t chest = Entry(21);
    ASSERT_TRUE(chest);
    uint32_t art[2];
    m_rewards->FindReward(21)->GetChestArt(&art[0], &art[1]);
    EXPECT_EQ(Art(chest), ArtOf(art[0]));
    AnimControllerGet()->SetRewardWindow(true);
    Press(chest);
    EXPECT_EQ(m_heard.raised, "");
    AnimControllerGet()->SetRewardWindow(false);
    Press(chest);
    EXPECT_EQ(m_heard.raised, "21 ");
    auto* reward = static_cast<AlAlertReward*>(FrameGetInstance(chest));
    EXPECT_TRUE(reward->Opening());
    Hover(chest, true);
    EXPECT_EQ(Art(chest), ArtOf(art[0]));
    m_rewards->CloseReward(21);
    EXPECT_FALSE(reward->Opening());
    Hover(chest, true);
    EXPECT_EQ(Art(chest), ArtOf(art[1]));
    Hover(chest, false);
    EXPECT_EQ(Art(chest), ArtOf(art[0]));
}

// A reward to open at once is raised on the tray's first frame; while the
// character is travel-locked the check waits. Once it ran it runs again only
// after a reward window closed; one that arrives while a window is up waits
// for that.
TEST_F(AlHeldTest, ARewardToOpenAtOnceWaitsForAFreePlayer) {
    ASSERT_TRUE(Feed(Held(31, true)));
    m_hero->SetState20(true);
    Make(AlRewardSelectTrayProc);
    Steps(3);
    EXPECT_EQ(m_heard.raised, "");
    m_hero->SetState20(false);
    Steps(1);
    EXPECT_EQ(m_heard.raised, "31 ");
    Steps(3);
    EXPECT_EQ(m_heard.raised, "31 ");
    ASSERT_TRUE(Feed(MsgPeerWriter(416).Packed(31)));
    AnimControllerGet()->SetRewardWindow(true);
    ASSERT_TRUE(Feed(Held(32, true)));
    Steps(1);
    EXPECT_EQ(m_heard.raised, "31 ");
    AnimControllerGet()->SetRewardWindow(false);
    Steps(1);
    EXPECT_EQ(m_heard.raised, "31 32 ");
}

TEST_F(AlHeldTest, TheChestWobblesForASecondAndRests) {
    float phase = 0;
    EXPECT_NEAR(AlWobbleStep(&phase, 1.0f / 16), std::sin(AL_WOBBLE_END / 16) * 0.15f, 1e-6f);
    EXPECT_NEAR(AlWobbleStep(&phase, 2.0f), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(phase, AL_WOBBLE_END);
}

// Due definitions get an icon: 3 (version 2, never viewed); 4 has version 0
// until the server raises it; 5 has a reason the tray does not know and is
// logged and left out.
TEST_F(AlHeldTest, DueNotificationsShowAnIconEachAndAnUnknownReasonIsSkipped) {
    const unsigned failures = DataCheckGetFailures();
    Make(AlRecurringNotificationsProc);
    Steps(10);
    EXPECT_EQ(Row(), "3");
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(Art(Entry(3)), ArtOf(HELD_ICON));
    Hover(Entry(3), true);
    EXPECT_EQ(Art(Entry(3)), ArtOf(HELD_HOVER));
    EXPECT_TRUE(FrameGetChild(Entry(3), AL_ICON_CHILD_TOOLTIP));
    Hover(Entry(3), false);
    EXPECT_EQ(Art(Entry(3)), ArtOf(HELD_ICON));
}

// Pressed, the icon records its version as seen and fades out; the second
// icon ignores the mouse until the first is gone. A version equal to the one
// viewed is not due; the server raising it makes it due again, and a refresh
// while its icon is up leaves that icon alone (no data fault: it is the
// tray's ordinary refresh).
TEST_F(AlHeldTest, APressedIconIsSeenUntilTheServerRaisesItsVersion) {
    g_heldValues["Notification-000000A4-0001-0002-0304-05060708090A"] = 1;
    Make(AlRecurringNotificationsProc);
    Steps(10);
    auto* tray = Tray<AlRecurringNotifications>();
    ASSERT_TRUE(Entry(3) && Entry(4));
    Press(Entry(3));
    EXPECT_TRUE(AlNotificationBusy());
    uint32_t viewed = 0;
    EXPECT_TRUE(RecurringNotificationManagerGet()->GetLastViewed(3, &viewed));
    EXPECT_EQ(viewed, 2u);
    Press(Entry(4));
    EXPECT_FALSE(RecurringNotificationManagerGet()->GetLastViewed(4, nullptr));
    Steps(8);
    EXPECT_FALSE(Entry(3));
    EXPECT_FALSE(AlNotificationBusy());
    tray->RefreshNotifications();
    EXPECT_FALSE(Entry(3));
    const unsigned failures = DataCheckGetFailures();
    g_heldValues["Notification-000000A3-0001-0002-0304-05060708090A"] = 3;
    tray->RefreshNotifications();
    EXPECT_TRUE(Entry(3));
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);  // 5's reason; 4 is up already
    tray->RemoveNotification(static_cast<AlRecurringNotification*>(FrameGetInstance(Entry(4)))->Notification());
    EXPECT_FALSE(Entry(4));
}

}  // namespace
}  // namespace Ui
