// The quick-launch tray: which buttons each view, command-line flag and
// level restriction leaves, their opacity, the row's size and rebuilds, and
// the mail button's badge rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Scenes/ScnPersistent.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace QlTrayTests {

using namespace Ui;

namespace {

// The children the rules leave, as a string of child codes in table order.
std::string Visible(const QlTrayFacts& facts) {
    std::string out;
    for (const QlTrayButtonDef& def : QL_TRAY_TABLE)
        if (QlTrayButtonIsVisible(def, facts))
            out += (out.empty() ? "" : " ") + std::to_string(def.childCode);
    return out;
}
std::string Disabled(const QlTrayFacts& facts) {
    std::string out;
    for (const QlTrayButtonDef& def : QL_TRAY_TABLE)
        if (QlTrayButtonIsVisible(def, facts) && QlTrayButtonIsDisabled(def, facts))
            out += (out.empty() ? "" : " ") + std::to_string(def.childCode);
    return out;
}
QlTrayFacts InView(uint32_t view) {
    QlTrayFacts facts;
    facts.view = view;
    return facts;
}
uint64_t Below(std::initializer_list<uint32_t> restrictions) {
    uint64_t bits = 0;
    for (uint32_t r : restrictions)
        bits |= uint64_t{1} << r;
    return bits;
}

TEST(QlTrayRules, EachViewAndCommandLineFlagLeavesItsButtons) {
    QlTrayFacts flag12 = InView(View::VIEW_GAMEPLAY);
    flag12.flag12 = true;
    QlTrayFacts flag10 = InView(View::VIEW_GAMEPLAY);
    flag10.flag10 = true;
    QlTrayFacts both = flag10;
    both.flag12 = true;
    QlTrayFacts hidingMap = InView(View::VIEW_GAMEPLAY);
    hidingMap.hasMap = hidingMap.mapType7Flag26 = true;
    QlTrayFacts otherMode = hidingMap;
    otherMode.nonDefaultMode = true;
    const struct {
        const char* what;
        QlTrayFacts facts;
        const char* visible;
    } cases[] = {
        {"character select", InView(View::VIEW_CHAR_SELECT), "0 2"},
        {"login (persistent view)", InView(View::VIEW_LOGIN), "0"},
        {"gameplay", InView(View::VIEW_GAMEPLAY), "0 2 4 6 7 1 3 9 8 5 10"},
        {"character creation", InView(View::VIEW_CHAR_CREATE), ""},
        {"a loading view", InView(View::VIEW_VARA_LOAD), ""},
        {"flag 12", flag12, "0 2 4 6 7 8 5"},
        {"flag 10 without 12", flag10, "0 2 4 6 7 5"},
        {"flags 10 and 12", both, "0 2 4 6 7 8 5"},
        {"a type-7 map with flag 26", hidingMap, "0 2 4 6 7 1 3 5"},
        {"the same map in another mode", otherMode, "0 2 4 6 7 1 3 9 8 5 10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Visible(c.facts), c.visible) << c.what;
}

TEST(QlTrayRules, LevelRestrictionsDisableOrDropButtonsUnlessTheirChecksLiftThem) {
    QlTrayFacts low = InView(View::VIEW_GAMEPLAY);
    low.hasCharacter = true;
    low.restricted = Below({QL_RESTRICTION_DAILIES, QL_RESTRICTION_PVP, QL_RESTRICTION_WVW, QL_RESTRICTION_GUILD,
                            QL_RESTRICTION_HINTS});
    // Below restriction 18 the hints button is gone; the others stay disabled.
    EXPECT_EQ(Visible(low), "0 2 4 6 7 1 3 9 8 10");
    EXPECT_EQ(Disabled(low), "3 9 8 10");
    // The PvP progress lifts PvP's, WvW abilities lift WvW's.
    QlTrayFacts lifted = low;
    lifted.pvpProgress = lifted.wvwAbilities = true;
    EXPECT_EQ(Disabled(lifted), "3 10");
    // Without a character nothing is level-restricted.
    QlTrayFacts nobody = low;
    nobody.hasCharacter = false;
    EXPECT_EQ(Disabled(nobody), "");
    EXPECT_EQ(Visible(nobody), "0 2 4 6 7 1 3 9 8 5 10");
    // WvW is disabled in a non-default mode with flag 12, at any level
    // (and then hidden by flag 12's own rule).
    QlTrayFacts mode = InView(View::VIEW_GAMEPLAY);
    mode.nonDefaultMode = true;
    EXPECT_FALSE(QlTrayButtonIsDisabled(QL_TRAY_TABLE[7], mode));
    mode.flag12 = true;
    EXPECT_TRUE(QlTrayButtonIsDisabled(QL_TRAY_TABLE[7], mode));
    EXPECT_TRUE(QlTrayIsTrackedDialog(89));
    EXPECT_FALSE(QlTrayIsTrackedDialog(67));
}

TEST(QlTrayRules, OpacityRisesWithHoverAndAttentionButNeverAboveTheGroupsHide) {
    EXPECT_FLOAT_EQ(QlTrayOpacity(0, 0, 0, -1), 0.3f);
    EXPECT_FLOAT_EQ(QlTrayOpacity(0.3f, 0, 0, -1), 0.51f);
    EXPECT_FLOAT_EQ(QlTrayOpacity(1, 0, 0, -1), 1.0f);
    // The HUD hidden: the hover no longer counts, an attention value does.
    EXPECT_FLOAT_EQ(QlTrayOpacity(1, 1, 0, -1), 0.3f);
    EXPECT_FLOAT_EQ(QlTrayOpacity(0.3f, 0, 0, 1), 1.0f);
    // A hidden group hides the row even while hovered and glowing.
    for (float g : {0.25f, 0.8f, 1.0f})
        EXPECT_LE(QlTrayOpacity(1, 0, g, 1), 1 - g + 1e-6f) << g;
    EXPECT_FLOAT_EQ(QlTrayOpacity(1, 0, 1, 1), 0.0f);
}

TEST(QlMailRules, TheCapTurnsTheCountIntoAnExclamationAndAFullMailboxAlwaysShows) {
    const struct {
        uint32_t unread;
        int32_t cap;
        bool full;
        bool exclamation, badge;
        uint32_t art;
    } cases[] = {
        {3, 5, false, false, true, QL_ART_FIRST + QL_CHILD_MAIL},
        {5, 5, false, true, true, QL_ART_FIRST + QL_CHILD_MAIL},
        {0, 5, false, false, false, QL_ART_FIRST + QL_CHILD_MAIL},
        {0, 5, true, false, true, QL_ART_MAIL_FULL},
        // A negative cap from the content counts as 0.
        {1, -4, false, true, true, QL_ART_FIRST + QL_CHILD_MAIL},
    };
    for (const auto& c : cases) {
        const QlMailState state = QlMailDecide(c.unread, c.cap, c.full);
        EXPECT_EQ(state.exclamation, c.exclamation) << c.unread << "/" << c.cap;
        EXPECT_EQ(state.badge, c.badge) << c.unread << "/" << c.cap;
        EXPECT_EQ(state.art, c.art) << c.unread << "/" << c.cap;
        EXPECT_EQ(state.tooltip, c.full ? 277193u : 46582u);
    }
}

QlTrayFacts g_facts;

// The dialog manager's opens, as a scene's dialog manager gets them.
struct CCommandRecorder final : IScnDialogCommand {
    bool Open(uint32_t slot, const ScnDialogArgs&) override {
        opened.push_back(slot);
        return true;
    }
    void CloseDialog(uint32_t) override {}
    void ShowDialog(uint32_t, bool) override {}
    void DestroyDialog(uint32_t) override {}
    std::vector<uint32_t> opened;
};


class QlTrayFrameTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_facts = InView(View::VIEW_GAMEPLAY);
        QlTraySetFactsHook([](QlTrayFacts* facts) { *facts = g_facts; });
    }
    void TearDown() override {
        FrameDestroyIfValid(m_tray);
        QlTraySetFactsHook(nullptr);
        UiCtlTest::TearDown();
    }
    CQlTray* Make() {
        FrameDestroyIfValid(m_tray);
        m_tray = FrameCreate(m_parent, 48, 30, QlTrayProc, nullptr);
        FrameSetPosSize(m_tray, Coord2f{10, 10}, Coord2f{400, 40});
        Update();
        return static_cast<CQlTray*>(FrameGetInstance(m_tray));
    }
    std::vector<uint32_t> Children() const {
        std::vector<uint32_t> out;
        for (uint32_t c = 0; c < QL_TRAY_BUTTONS; ++c)
            if (FrameGetChild(m_tray, c))
                out.push_back(c);
        return out;
    }
    uint32_t m_tray = 0;
};

TEST_F(QlTrayFrameTest, TheRowStandsSideBySideInTableOrderAndAnEmptyRowMeasuresNothing) {
    g_facts.hasCharacter = true;
    g_facts.restricted = Below({QL_RESTRICTION_GUILD});
    CQlTray* tray = Make();
    ASSERT_TRUE(tray);
    EXPECT_EQ(Children().size(), 11u);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(m_tray, QL_CHILD_GUILD)));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(m_tray, QL_CHILD_MAIL)));
    const Coord2f size = FrameGetNativeSizeOrZero(m_tray);
    EXPECT_FLOAT_EQ(size.x, 11 * QL_BUTTON_SIZE);
    EXPECT_FLOAT_EQ(size.y, QL_BUTTON_SIZE);
    // Left to right: menu, contacts, hero, ... in the table's order.
    float x = -1;
    for (const QlTrayButtonDef& def : QL_TRAY_TABLE) {
        const Rect2f r = FrameGetRect(FrameGetChild(m_tray, def.childCode));
        EXPECT_GT(r.x0, x) << def.childCode;
        EXPECT_FLOAT_EQ(r.x1 - r.x0, QL_BUTTON_SIZE) << def.childCode;
        x = r.x0;
    }
    // Before the pointer moves every button shows at 0.3.
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(m_tray, QL_CHILD_MENU)), 0.3f);

    g_facts = InView(View::VIEW_VARA_LOAD);
    tray = Make();
    EXPECT_TRUE(Children().empty());
    const Coord2f none = FrameGetNativeSizeOrZero(m_tray);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST_F(QlTrayFrameTest, TheHudHideAndTheTraysGroupHideDimTheRowAtOnce) {
    CQlTray* tray = Make();
    ASSERT_TRUE(tray);
    const uint32_t menu = FrameGetChild(m_tray, QL_CHILD_MENU);
    FrameFocusMovedRecord focus{m_tray, 0};
    FrameMsgSend(FrameFromId(m_tray), FRAME_MSG_MOUSE_FOCUS_MOVED, &focus, nullptr);
    for (int i = 0; i < 200 && tray->GetFade() < 0.999f; ++i)
        Step(0.05f);
    ASSERT_NEAR(FrameGetOpacity(menu), 1.0f, 1e-3f);
    // The controller's news alone moves the row: no frame update between.
    AcController* anim = AnimControllerGet();
    anim->SetInterfaceHidden(true);
    EXPECT_FLOAT_EQ(FrameGetOpacity(menu), 0.3f) << "hidden HUD: hover no longer counts";
    anim->SetInterfaceHidden(false);
    EXPECT_NEAR(FrameGetOpacity(menu), 1.0f, 1e-3f);
    anim->SetHidableFrame(QL_TRAY_HIDABLE_GROUP, true, false);
    EXPECT_FLOAT_EQ(FrameGetOpacity(menu), 0.0f) << "the tray's group hidden";
    anim->SetHidableFrame(QL_TRAY_HIDABLE_GROUP, false, false);
    anim->SetHidableFrame(UI_HIDABLE_FRAMES, true, false);
    EXPECT_FLOAT_EQ(FrameGetOpacity(menu), 0.0f) << "all groups hidden";
    anim->SetHidableFrame(UI_HIDABLE_FRAMES, false, false);
    EXPECT_NEAR(FrameGetOpacity(menu), 1.0f, 1e-3f);
}

TEST_F(QlTrayFrameTest, ALevelUpRebuildsTheRowWithTheButtonsItNowAllows) {
    g_facts.hasCharacter = true;
    g_facts.restricted = Below({QL_RESTRICTION_HINTS});
    CQlTray* tray = Make();
    ASSERT_TRUE(tray);
    EXPECT_FALSE(FrameGetChild(m_tray, QL_CHILD_HINTS));
    const uint32_t menu = FrameGetChild(m_tray, QL_CHILD_MENU);
    g_facts.restricted = 0;
    tray->Rebuild();
    EXPECT_TRUE(FrameGetChild(m_tray, QL_CHILD_HINTS));
    EXPECT_NE(FrameGetChild(m_tray, QL_CHILD_MENU), menu);
    EXPECT_EQ(tray->GetBuilds(), 2u);
}

TEST_F(QlTrayFrameTest, TheWvwButtonLosesItsBindingAndTakesItsDisabledArtWhileDisabled) {
    CQlTray* tray = Make();
    ASSERT_TRUE(tray);
    const uint32_t button = FrameGetChild(m_tray, QL_CHILD_WVW);
    auto* wvw = static_cast<CQlButtonWvw*>(FrameGetInstance(button));
    ASSERT_TRUE(wvw);
    EXPECT_EQ(wvw->GetBinding(), 61);
    FrameEnable(button, false);
    EXPECT_EQ(wvw->GetBinding(), -1);
    EXPECT_EQ(wvw->GetArt(), QL_ART_WVW_DISABLED);
    EXPECT_FALSE(FrameIsEnabled(wvw->GetIcon()));
    FrameEnable(button, true);
    EXPECT_EQ(wvw->GetBinding(), 61);
    EXPECT_TRUE(FrameIsEnabled(wvw->GetIcon()));
    // A pending map raises the button to full opacity.
    wvw->SetPendingMap(38);
    tray->UpdateOpacity();
    EXPECT_FLOAT_EQ(FrameGetOpacity(button), 1.0f);
}

// The maps the server keeps pending for the player, in the mission
// context's queue: maps 43 and 44 are WvW maps, 10 is not.
std::vector<uint32_t> g_pendingTold;

class QlTrayWvwTest : public QlTrayFrameTest {
protected:
    void SetUp() override {
        QlTrayFrameTest::SetUp();
        UiStartup();
        UiReset();
        SwapSlot(PROP_SLOT_MISSION_CLIENT, &m_mission);
        QlTraySetWvwMapHook([](uint32_t mapId) { return mapId == 43 || mapId == 44; });
        g_pendingTold.clear();
        QlTraySetWvwPendingListener([](uint32_t mapId) { g_pendingTold.push_back(mapId); });
        DialogManagerGet()->SetCommand(&m_command);
        UiContextGet()->SetUnsaved(Ui::CContext::UNSAVED_WVW_DIALOG, 2);
    }
    void TearDown() override {
        DialogManagerGet()->SetCommand(nullptr);
        QlTraySetWvwPendingListener(nullptr);
        QlTraySetWvwMapHook(nullptr);
        // The tray leaves the context before it goes.
        FrameDestroyIfValid(m_tray);
        m_tray = 0;
        RestoreSlot(PROP_SLOT_MISSION_CLIENT);
        QlTrayFrameTest::TearDown();
    }
    CQlButtonWvw* Wvw() const {
        return static_cast<CQlButtonWvw*>(FrameGetInstance(FrameGetChild(m_tray, QL_CHILD_WVW)));
    }
    bool MarkerShown() const { return FrameIsShown(FrameGetChild(FrameGetChild(m_tray, QL_CHILD_WVW), 1)); }
    MissionClient::CContext m_mission;
    CCommandRecorder m_command;
};

TEST_F(QlTrayWvwTest, TheFirstPendingWvwMapMarksTheButtonAndANewOneOpensTheWvwWindow) {
    // Already pending as the row is made: the first WvW map of the queue
    // marks the button, without opening the window.
    m_mission.QueueUpdate(10, 0);
    m_mission.QueueUpdate(44, 0);
    CQlTray* tray = Make();
    ASSERT_TRUE(tray);
    ASSERT_TRUE(Wvw());
    EXPECT_EQ(Wvw()->GetPendingMapId(), 44u);
    EXPECT_TRUE(MarkerShown());
    // The marker over the icon's middle leaves the pointer to the icon.
    EXPECT_EQ(FrameGetMouseInput(FrameGetChild(FrameGetChild(m_tray, QL_CHILD_WVW), 1)), 0u);
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(m_tray, QL_CHILD_WVW)), 1.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(m_tray, QL_CHILD_MENU)), 0.3f);
    EXPECT_TRUE(m_command.opened.empty());
    // A map that is no WvW map changes nothing.
    m_mission.QueueUpdate(11, 0);
    EXPECT_EQ(Wvw()->GetPendingMapId(), 44u);
    EXPECT_TRUE(m_command.opened.empty());
    // A WvW map the server adds takes the button and opens the WvW window
    // on its first tab.
    m_mission.QueueUpdate(43, 0);
    EXPECT_EQ(Wvw()->GetPendingMapId(), 43u);
    EXPECT_EQ(m_command.opened, std::vector<uint32_t>{QL_WVW_DIALOG_SLOT});
    EXPECT_EQ(UiContextGet()->GetUnsaved(Ui::CContext::UNSAVED_WVW_DIALOG), QL_WVW_DIALOG_PENDING_TAB);
    // A new word on a map already pending opens no second window and
    // leaves the button with the map it holds.
    m_mission.QueueUpdate(44, 1);
    m_mission.QueueUpdate(43, 1);
    EXPECT_EQ(Wvw()->GetPendingMapId(), 43u);
    EXPECT_EQ(m_command.opened, std::vector<uint32_t>{QL_WVW_DIALOG_SLOT});
    // Removing another map leaves the button; removing its own clears it,
    // though another WvW map (44) is still pending: that one marks the
    // button again only when the row is made anew.
    m_mission.QueueRemove(10);
    EXPECT_EQ(Wvw()->GetPendingMapId(), 43u);
    m_mission.QueueRemove(43);
    EXPECT_EQ(Wvw()->GetPendingMapId(), 0u);
    EXPECT_FALSE(MarkerShown());
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(m_tray, QL_CHILD_WVW)), 0.3f);
    tray->Rebuild();
    EXPECT_EQ(Wvw()->GetPendingMapId(), 44u);
    m_mission.QueueRemove(44);
    EXPECT_EQ(Wvw()->GetPendingMapId(), 0u);
    EXPECT_EQ(g_pendingTold, (std::vector<uint32_t>{44, 43, 0, 44, 0}));
}

TEST_F(QlTrayWvwTest, ARebuiltRowKeepsThePendingMapAndARowWithoutTheWvwButtonIgnoresIt) {
    m_mission.QueueUpdate(43, 0);
    CQlTray* tray = Make();
    ASSERT_TRUE(tray);
    tray->Rebuild();
    EXPECT_EQ(Wvw()->GetPendingMapId(), 43u) << "the new button takes the map still pending";
    EXPECT_TRUE(MarkerShown());
    // Command-line flag 12 leaves no WvW button: nothing to mark, no window.
    g_facts.flag12 = true;
    tray->Rebuild();
    ASSERT_FALSE(FrameGetChild(m_tray, QL_CHILD_WVW));
    m_mission.QueueUpdate(44, 0);
    m_mission.QueueRemove(43);
    EXPECT_TRUE(m_command.opened.empty());
    // The tray that goes leaves the mission context: a later map reaches no one.
    FrameDestroyIfValid(m_tray);
    m_tray = 0;
    g_pendingTold.clear();
    m_mission.QueueUpdate(43, 0);
    EXPECT_TRUE(g_pendingTold.empty());
    EXPECT_TRUE(m_command.opened.empty());
}

// The persistent view has no scene of its own: the persistent scene holds
// its tray, whose game menu button opens the game menu; no other view's
// tray stands beside that view's scene.
TEST_F(QlTrayFrameTest, ThePersistentSceneHoldsTheTrayOfThePersistentViewOnly) {
    CCommandRecorder command;
    DialogManagerGet()->SetCommand(&command);
    const uint32_t scene = FrameCreate(m_parent, 0, 6, ScnPersistentProc, nullptr);
    FrameSetPosSize(scene, Coord2f{0, 0}, Coord2f{800, 600});
    const auto viewChanged = [](uint32_t from, uint32_t to) {
        g_facts = InView(to);
        View::ViewChangedMsg msg{from, to};
        FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &msg, nullptr);
        Update();
    };
    Update();
    EXPECT_FALSE(FrameGetChild(scene, SCN_PERSISTENT_CHILD_TRAY)) << "no view yet";
    viewChanged(View::VIEW_CHAR_SELECT, View::VIEW_LOGIN);
    const uint32_t tray = FrameGetChild(scene, SCN_PERSISTENT_CHILD_TRAY);
    ASSERT_TRUE(tray);
    EXPECT_TRUE(FrameHasClass(tray, QlTrayProc));
    const uint32_t menu = FrameGetChild(tray, QL_CHILD_MENU);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(FrameGetChild(tray, QL_CHILD_CONTACTS));
    // At the scene's top left-hand corner, one button wide.
    const Rect2f sceneRect = FrameGetScreenRect(scene), trayRect = FrameGetScreenRect(tray);
    EXPECT_FLOAT_EQ(trayRect.x0, sceneRect.x0);
    EXPECT_FLOAT_EQ(trayRect.x1 - trayRect.x0, QL_BUTTON_SIZE);
    EXPECT_FLOAT_EQ(FrameGetScreenRect(menu).x1 - FrameGetScreenRect(menu).x0, QL_BUTTON_SIZE);
    EXPECT_TRUE(trayRect.y0 == sceneRect.y0 || trayRect.y1 == sceneRect.y1) << "at the top";
    // The button's click opens the game menu (dialog 0, open slot 14).
    auto* button = static_cast<CQlButtonMenu*>(FrameGetInstance(menu));
    ASSERT_TRUE(button);
    FrameNotify(button->GetIcon(), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(command.opened, std::vector<uint32_t>{14});
    // Character select brings its own tray: the persistent scene's goes.
    viewChanged(View::VIEW_LOGIN, View::VIEW_CHAR_SELECT);
    EXPECT_FALSE(FrameGetChild(scene, SCN_PERSISTENT_CHILD_TRAY));
    FrameDestroy(scene);
    DialogManagerGet()->SetCommand(nullptr);
}

// The tray in a game over the character client: the server's level and
// WvW messages reach it through the controlled character's notifications.
// The gameplay row lacks the hints button below level 10, and the WvW
// button while g_hideWvw holds.
bool g_hideWvw = false;

class QlTrayRoadTest : public CharCliLocalOn<UiCtlTest> {
protected:
    using Base = CharCliLocalOn<UiCtlTest>;
    static constexpr uint32_t HERO = 40, BEAST = 41;
    void SetUp() override {
        Base::SetUp();
        // The guild button's badge decodes its count.
        static const bool text = (TextStartup(), true);
        (void)text;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        g_hideWvw = false;
        QlTraySetFactsHook([](QlTrayFacts* facts) {
            facts->view = View::VIEW_GAMEPLAY;
            facts->flag12 = g_hideWvw;
            const CharClient::CCharacter* character = CharClientContext()->GetControlledCharacter();
            if (character && character->GetCoreStats() && character->GetCoreStats()->GetLevel(false) < 10)
                facts->restricted |= uint64_t{1} << QL_RESTRICTION_HINTS;
        });
        ASSERT_NE(JoinLocalPlayer(1, HERO), nullptr);
        ASSERT_TRUE(Feed(Stats(HERO, 2)));
    }
    void TearDown() override {
        FrameDestroyIfValid(m_tray);
        Update();
        QlTraySetFactsHook(nullptr);
        TextSetSource(nullptr);
        Base::TearDown();
    }
    // The core stats of an agent at a level (message 147).
    static std::string Stats(uint32_t agent, uint8_t level) {
        return MsgPeerWriter(147).Packed(agent).Raw(std::string(45, '\x01')).Byte(level).Byte(level).Byte(3);
    }
    static std::string Level(uint32_t agent, uint8_t level) { return MsgPeerWriter(152).Packed(agent).Byte(level); }
    // The controlled player's WvW level and the points just gained (message 514).
    static std::string Wvw(uint32_t key, uint32_t gain, uint16_t level) {
        return MsgPeerWriter(514).Packed(1).Packed(key).Packed(gain).Word(level);
    }
    CQlTray* Make() {
        m_tray = FrameCreate(m_parent, 48, 30, QlTrayProc, nullptr);
        FrameSetPosSize(m_tray, Coord2f{10, 10}, Coord2f{400, 40});
        Update();
        return static_cast<CQlTray*>(FrameGetInstance(m_tray));
    }
    bool Has(uint32_t child) const { return FrameGetChild(m_tray, child) != 0; }
    CTestStrings m_strings;
    uint32_t m_tray = 0;
};

TEST_F(QlTrayRoadTest, TheServersLevelRebuildsTheRowAndALevelPastThePlayersCapChangesNothing) {
    CQlTray* tray = Make();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->GetBuilds(), 1u);
    EXPECT_FALSE(Has(QL_CHILD_HINTS));
    ASSERT_TRUE(Feed(Level(HERO, 20)));
    EXPECT_EQ(tray->GetBuilds(), 2u);
    EXPECT_TRUE(Has(QL_CHILD_HINTS));
    // A player's level past 80 is refused before any listener hears of it.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Level(HERO, 81))); }), 1u);
    EXPECT_EQ(tray->GetBuilds(), 2u);
    EXPECT_EQ(Context()->GetControlledCharacter()->GetCoreStats()->GetLevel(false), 20u);
    // A character that is no player may stand beyond 80 when it comes under
    // control; once controlled it takes no level past 80, and its first
    // change down from there rebuilds the row as any other.
    CharClient::CCharacter* beast = Monster(BEAST);
    ASSERT_NE(beast, nullptr);
    ASSERT_TRUE(Feed(Stats(BEAST, 90)));
    ASSERT_TRUE(beast->IsFinalized() || beast->FinalizeCreate());
    Context()->SetControlledCharacter(beast);
    EXPECT_EQ(tray->GetBuilds(), 3u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Level(BEAST, 95))); }), 1u);
    EXPECT_EQ(tray->GetBuilds(), 3u);
    ASSERT_TRUE(Feed(Level(BEAST, 5)));
    EXPECT_EQ(tray->GetBuilds(), 4u);
    EXPECT_FALSE(Has(QL_CHILD_HINTS));
    Context()->SetControlledCharacter(nullptr);
    EXPECT_FALSE(Has(QL_CHILD_MENU));
}

TEST_F(QlTrayRoadTest, AWvwGainBringsBackAMissingWvwButtonAndAGainOfNothingChangesNothing) {
    g_hideWvw = true;
    CQlTray* tray = Make();
    ASSERT_TRUE(tray);
    ASSERT_FALSE(Has(QL_CHILD_WVW));
    ASSERT_TRUE(Feed(Wvw(3, 0, 12)));  // the first level, nothing gained
    EXPECT_EQ(tray->GetBuilds(), 1u);
    ASSERT_TRUE(Feed(Wvw(4, 0, 13)));  // a level up, nothing gained
    EXPECT_EQ(tray->GetBuilds(), 1u);
    g_hideWvw = false;
    ASSERT_TRUE(Feed(Wvw(5, 6, 13)));
    EXPECT_EQ(tray->GetBuilds(), 2u);
    EXPECT_TRUE(Has(QL_CHILD_WVW));
    // With the button there a gain leaves the row as it is.
    ASSERT_TRUE(Feed(Wvw(6, 2, 13)));
    EXPECT_EQ(tray->GetBuilds(), 2u);
}

// The tray of a game, with the game's mailbox.
class QlTrayMailTest : public QlTrayFrameTest {
protected:
    void SetUp() override {
        // The mail button reads its cap from the configuration table, over
        // an empty content database.
        static const bool registered = (CMailContextSlot::Register(), ContentStartup(), CfgTableStartup(), true);
        (void)registered;
        QlTrayFrameTest::SetUp();
    }
    void TearDown() override {
        if (MailClient::CContext* mail = MailClientContext())
            mail->Reset();
        QlTrayFrameTest::TearDown();
    }
};

TEST_F(QlTrayMailTest, TheMailAndCommerceButtonsLeaveTheMailboxWhenItGoes) {
    MailClient::CContext* mail = MailClientContext();
    ASSERT_TRUE(mail);
    ASSERT_TRUE(Make());
    auto* button = static_cast<CQlButtonMail*>(FrameGetInstance(FrameGetChild(m_tray, QL_CHILD_MAIL)));
    ASSERT_TRUE(button);
    ASSERT_TRUE(mail->IncomingParcelHeader(1, 0, 0, 0, u"Ilsa", u"Hi"));
    EXPECT_EQ(button->GetState().unread, 1u) << "the button follows the mailbox";
    EXPECT_TRUE(button->GetState().badge);
    EXPECT_TRUE(AnimControllerGet()->GetFlag(AcController::FLAG_64));
    // The mailbox asserts (and the process ends) when a listener stays
    // registered after it was told that the mailbox goes.
    mail->Reset();
    // Its letters went with it: the badge and the tray's attention go too.
    EXPECT_EQ(button->GetState().unread, 0u);
    EXPECT_FALSE(button->GetState().badge);
    EXPECT_FALSE(AnimControllerGet()->GetFlag(AcController::FLAG_64));
    ASSERT_TRUE(mail->IncomingParcelHeader(3, 0, 0, 0, u"Ilsa", u"Once more"));
    EXPECT_EQ(button->GetState().unread, 0u) << "a mailbox the button left";
    // The tray goes after the mailbox: nothing of it is told of a next letter.
    FrameDestroyIfValid(m_tray);
    m_tray = 0;
    ASSERT_TRUE(mail->IncomingParcelHeader(2, 0, 0, 0, u"Ilsa", u"Again"));
    mail->Reset();
}

TEST(QlHeroRules, TheBadgeAndTheTraitPointsFlag) {
    const struct {
        bool points, specialization, flag38;
        uint32_t pending;
        bool shown;
    } alerts[] = {
        {false, false, false, 0, false}, {true, false, false, 0, true}, {true, false, false, 1, false},
        {false, true, false, 1, true},   {false, false, true, 2, true},
    };
    for (const auto& c : alerts)
        EXPECT_EQ(QlHeroAlertShown(c.points, c.specialization, c.flag38, c.pending), c.shown)
            << c.points << c.specialization << c.flag38 << c.pending;
    // 0 -> 1 animates and sets the flag; the last point spent clears it; a
    // point spent with more left leaves it.
    const struct {
        uint32_t previous, current;
        bool animate, setFlag, flag;
    } steps[] = {{0, 1, true, true, true}, {1, 0, false, true, false}, {3, 2, false, false, false},
                 {2, 2, false, false, false}};
    for (const auto& c : steps) {
        const QlHeroTraitStep step = QlHeroTraitPoints(c.previous, c.current);
        EXPECT_EQ(step.animate, c.animate) << c.previous << "->" << c.current;
        EXPECT_EQ(step.setFlag, c.setFlag) << c.previous << "->" << c.current;
        EXPECT_EQ(step.flag, c.flag) << c.previous << "->" << c.current;
    }
}

// Either kind of open choice lights the flag; only an open slot shows the
// hint, and only the first time.
TEST(QlHeroRules, TheSpecializationChoicesLightTheFlagAndAnOpenSlotHintsOnce) {
    const struct {
        QlHeroSpecializationSlot slots[CharClient::CHAR_SPECIALIZATION_SLOTS];
        bool hinted, attention, showHint;
    } cases[] = {
        {{{}, {}, {}}, false, false, false},
        {{{true, false}, {}, {}}, false, true, false},
        {{{}, {}, {false, true}}, false, true, true},
        {{{}, {false, true}, {false, true}}, false, true, true},
        {{{}, {false, true}, {}}, true, true, false},
    };
    for (const auto& c : cases) {
        const QlHeroSpecializationStep step = QlHeroSpecializationDecide(c.slots, c.hinted);
        EXPECT_EQ(step.attention, c.attention) << &c - cases;
        EXPECT_EQ(step.showHint, c.showHint) << &c - cases;
    }
}

class QlHeroFrameTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        UiStartup();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_button);
        for (uint32_t flag : {QL_HERO_FLAG_POINTS, QL_HERO_FLAG_38, QL_HERO_FLAG_SPECIALIZATION, 11u})
            UiContextGet()->ClearUiFlagOverride(flag);
        UiCtlTest::TearDown();
    }
    uint32_t m_button = 0;
};

TEST_F(QlHeroFrameTest, TheBadgeFollowsTheUiFlagsAsTheyChange) {
    m_button = FrameCreate(m_parent, 0x30, 4, QlButtonHeroProc, nullptr);
    FrameSetPosSize(m_button, Coord2f{0, 0}, Coord2f{QL_BUTTON_SIZE, QL_BUTTON_SIZE});
    Update();
    const uint32_t badge = FrameGetChild(m_button, QL_HERO_CHILD_BADGE);
    ASSERT_TRUE(badge);
    EXPECT_FALSE(FrameIsShown(badge));
    // The badge is an exclamation mark: an alert icon without one draws nothing.
    TArray<char16_t> mark;
    CtlTextGetDecodedText(AlertIconGet(badge)->GetText(), &mark);
    EXPECT_EQ(std::u16string(mark.Data(), mark.Count() && !mark[mark.Count() - 1] ? mark.Count() - 1 : mark.Count()),
              u"!");
    for (uint32_t flag : {QL_HERO_FLAG_POINTS, QL_HERO_FLAG_SPECIALIZATION, QL_HERO_FLAG_38})
        UiContextGet()->SetUiFlagOverride(flag, false);
    EXPECT_FALSE(FrameIsShown(badge));
    // The tray's hero attention follows the badge.
    const auto attention = [] { return AnimControllerGet()->GetFlag(AcController::FLAG_HERO_BUTTON); };
    for (uint32_t flag : {QL_HERO_FLAG_POINTS, QL_HERO_FLAG_SPECIALIZATION, QL_HERO_FLAG_38}) {
        UiContextGet()->SetUiFlagOverride(flag, true);
        EXPECT_TRUE(FrameIsShown(badge)) << flag;
        EXPECT_TRUE(attention()) << flag;
        UiContextGet()->SetUiFlagOverride(flag, false);
        EXPECT_FALSE(FrameIsShown(badge)) << flag;
        EXPECT_FALSE(attention()) << flag;
    }
    // Another flag leaves it alone.
    UiContextGet()->SetUiFlagOverride(11, true);
    EXPECT_FALSE(FrameIsShown(badge));
}

// The world-map button: not a toggle of its own but a broadcast to whoever
// shows the map, asking to show it while dialog 88 is closed and to hide it
// while open; its key stays the scene's (the icon takes no binding).
std::vector<uint32_t> g_worldMapAsks;
void WorldMapListenerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == QL_MSG_WORLD_MAP && in)
        g_worldMapAsks.push_back(*static_cast<const uint32_t*>(in));
    else
        FrameDefaultProc(hdr, in, out);
}

TEST_F(QlTrayFrameTest, TheWorldMapButtonAsksToShowTheClosedMapAndToHideTheOpenOne) {
    g_worldMapAsks.clear();
    const uint32_t listener = FrameCreate(m_parent, 0, 40, WorldMapListenerProc, nullptr);
    FrameSubscribeMsg(listener, QL_MSG_WORLD_MAP);
    const uint32_t frame = FrameCreate(m_parent, 0x30, 41, QlButtonWorldMapProc, nullptr);
    FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{32, 32});
    Update();
    auto* button = static_cast<CQlButtonWorldMap*>(FrameGetInstance(frame));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->GetArt(), QL_ART_WORLD_MAP);
    EXPECT_EQ(button->GetTooltip(), 49510u);
    EXPECT_EQ(button->GetBinding(), 91);
    ASSERT_TRUE(button->GetIcon());
    EXPECT_TRUE(FrameTestStyles(button->GetIcon(), CTL_BTN_ICON_STYLE_NO_BINDING));
    EXPECT_EQ(FrameGetNativeSize(frame).x, QL_BUTTON_SIZE);
    EXPECT_EQ(AnchorPointGetFlags(QL_ANCHOR_WORLD_MAP), 1u);

    FrameNotify(button->GetIcon(), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    DialogManagerGet()->HoldDialog(QL_DIALOG_WORLD_MAP);
    FrameNotify(button->GetIcon(), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    DialogManagerGet()->ReleaseDialog(QL_DIALOG_WORLD_MAP);
    EXPECT_EQ(g_worldMapAsks, (std::vector<uint32_t>{1, 0}));
    EXPECT_FALSE(DialogManagerGet()->IsDialogOpen(QL_DIALOG_WORLD_MAP)) << "the button opens no dialog itself";
    FrameDestroy(frame);
    FrameDestroy(listener);
}

}  // namespace

}  // namespace QlTrayTests
