// The downed state's widgets in the frame system, over a game of the
// tests' own: the banner's and the rally notice's wipe, hold and end, the
// health bar's state title and its wipe again on a second downed event,
// the rally button's ways out and the presses that do nothing, the downed
// skills' slots and their row; and the downed manager raising them through
// a going-down, a downed state and a defeat.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Ui/Widgets/Downed/DwnEnv.h"
#include "Vara/Ui/Widgets/Downed/DwnHealth.h"
#include "Vara/Ui/Widgets/Downed/DwnRally.h"
#include "Vara/Ui/Widgets/Downed/DwnSkillbar.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"

namespace DwnWidgetsTests {

using namespace Ui;

namespace {

constexpr uint32_t DWN_HERO = 50;

class CDwnTestEnv final : public IDwnEnv {
public:
    CDwnTestEnv() { DwnSetEnv(this); }
    ~CDwnTestEnv() override { DwnSetEnv(nullptr); }
    bool Facts(uint32_t character, DwnCharacterFacts* out) override {
        const auto it = characters.find(character);
        if (it == characters.end())
            return false;
        *out = it->second;
        return true;
    }
    CharClient::CCharacter* Character(uint32_t) override { return nullptr; }
    bool MapDefaultMode() override { return defaultMode; }
    bool MapPvp() override { return pvp; }
    bool PvpRallyRequest() override { return ++pvpRequests, true; }
    bool PointOfInterestRally() override { return poiRequests += poi, poi; }
    bool ReleaseRequest() override { return ++releases, true; }

    std::map<uint32_t, DwnCharacterFacts> characters;
    bool defaultMode = true, pvp = false, poi = false;
    int pvpRequests = 0, poiRequests = 0, releases = 0;
};

// The tweens' clock, which the steps move on.
uint32_t g_dwnNowMs = 0;

// The broadcast of the point-of-interest rally, as a frame hears it.
std::vector<uint32_t> g_dwnBroadcasts;
void DwnListenerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == DWN_RALLY_POI_MSG && in)
        g_dwnBroadcasts.push_back(*static_cast<const uint32_t*>(in));
    FrameDefaultProc(hdr, in, out);
}

class DwnWidgetsTest : public UiCtlTest {
protected:
    // The attention animations draw their start at random.
    static void SetUpTestSuite() { TestRandomStartup(); }
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, DWN_TEXT_DOWNED, u"Downed");
        m_strings.Set(0, DWN_TEXT_DROWNING, u"Drowning");
        m_strings.Set(0, DWN_TEXT_DEFEATED, u"Defeated");
        m_strings.Set(0, DWN_TEXT_RALLY, u"Rally");
        m_strings.Set(0, DWN_TEXT_RALLY_NOTICE, u"Rallied!");
        m_env.characters[DWN_HERO] = DwnCharacterFacts{2, false, 0};
        m_world.Add(DWN_HERO, AgentStatus::AS_ATTITUDE_FRIENDLY, {0, 0, 0}, u"Hero");
        g_dwnBroadcasts.clear();
        FrameSetTweenClock([] { return g_dwnNowMs; });
    }
    void TearDown() override {
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    std::u16string Text(uint32_t frame) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(frame, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    }
    static void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            g_dwnNowMs += 50;
            Step(0.05f);
        }
    }
    static void Send(uint32_t frame, uint32_t msg, void* in, void* out) {
        FrameMsgSend(FrameFromId(frame), msg, in, out);
    }
    void Click(uint32_t frame) {
        FrameMouseRecord mouse{0, 0, 10, 10, 1, 1, 0};
        Send(frame, FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
        mouse.buttonState = 0;
        Send(frame, FRAME_MSG_MOUSE_UP, &mouse, nullptr);
    }

    CDwnTestEnv m_env;
    CAsTestWorld m_world;
};

// The banner and the notice wipe in, hold a second, wipe out and end
// themselves; a second downed event (FRAME_MSG_EX) does not hold them
// longer; the banner's title and plate follow its style.
TEST_F(DwnWidgetsTest, TheBannerAndTheRallyNoticeWipeInHoldASecondWipeOutAndEnd) {
    struct Case {
        FrameProc proc;
        uint32_t style;
        const char16_t* title;
        uint32_t art;
        float wipeIn, wipeOut;
    };
    for (const Case& c : {Case{DwnHealthBannerProc, 0x10, u"Downed", DWN_BANNER_ART, 0.5f, 0.5f},
                          Case{DwnHealthBannerProc, 0x10 | DWN_STYLE_WATER, u"Drowning", DWN_BANNER_ART, 0.5f, 0.5f},
                          Case{DwnHealthBannerProc, 0x10 | DWN_STYLE_ALTERNATE, u"Downed", DWN_BANNER_ART_ALTERNATE,
                               0.5f, 0.5f},
                          Case{DwnRallyNoticeProc, 0x10, u"Rallied!", DWN_RALLY_NOTICE_ART, 0.75f, 0.75f}}) {
        SCOPED_TRACE(c.style);
        uint32_t character = DWN_HERO;
        const uint32_t frame = FrameCreate(m_parent, c.style, 7, c.proc, &character);
        FrameSetPosSize(frame, Coord2f{100, 100}, FrameGetNativeSize(frame));
        const auto* notice = static_cast<CDwnNoticeBase*>(FrameGetInstance(frame));
        EXPECT_EQ(notice->GetWipeState(), WIPE_STATE_IN);
        EXPECT_EQ(Text(FrameGetChild(frame, 0)), c.title);
        Run(c.wipeIn + 0.1f);
        ASSERT_EQ(notice->GetWipeState(), WIPE_STATE_SHOWN);
        EXPECT_FLOAT_EQ(notice->GetOpacity(), 1.0f);
        EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(frame, 0)), 1.0f);
        const std::vector<CtlArtPiece> pieces = Pieces(frame);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].files[0], c.art);
        FrameSendMsg(frame, FRAME_MSG_EX, nullptr, nullptr);
        Run(0.8f);
        EXPECT_EQ(notice->GetWipeState(), WIPE_STATE_SHOWN) << "held a second";
        Run(0.4f);
        ASSERT_EQ(notice->GetWipeState(), WIPE_STATE_OUT);
        EXPECT_LT(notice->GetOpacity(), 1.0f);
        Run(c.wipeOut + 0.1f);
        EXPECT_FALSE(FrameIsValid(frame)) << "ended itself";
    }
    // The rally's notice is given the screen less a border: its plate stays
    // at its own size in the middle.
    const uint32_t frame = FrameCreate(m_parent, 0x10, 7, DwnRallyNoticeProc, nullptr);
    FrameSetRect(frame, Rect2f{100, 100, 1500, 900});
    Run(0.85f);
    const std::vector<CtlArtPiece> pieces = Pieces(frame);
    ASSERT_EQ(pieces.size(), 1u);
    const Rect2f plate = pieces[0].rect;
    EXPECT_FLOAT_EQ(plate.x1 - plate.x0, DWN_RALLY_NOTICE_WIDTH);
    EXPECT_FLOAT_EQ(plate.y1 - plate.y0, DWN_RALLY_NOTICE_HEIGHT);
    EXPECT_FLOAT_EQ((plate.x0 + plate.x1) / 2 - (plate.y0 + plate.y1) / 2, (1400.0f - 800.0f) / 2);
    FrameDestroy(frame);
}

TEST_F(DwnWidgetsTest, TheHealthBarsTitleFollowsTheCharacterAndASecondDownedEventWipesItInAgain) {
    EXPECT_EQ(DwnHealthStateText(2, false), DWN_TEXT_DOWNED);
    EXPECT_EQ(DwnHealthStateText(2, true), DWN_TEXT_DROWNING);
    EXPECT_EQ(DwnHealthStateText(1, true), DWN_TEXT_DEFEATED);
    uint32_t character = DWN_HERO;
    const uint32_t frame = FrameCreate(m_parent, 0x10, 1, DwnHealthProc, &character);
    FrameSetPosSize(frame, Coord2f{300, 300}, FrameGetNativeSize(frame));
    const auto* bar = static_cast<CDwnHealth*>(FrameGetInstance(frame));
    const uint32_t title = FrameGetChild(frame, DWN_HEALTH_CHILD_TEXT);
    ASSERT_TRUE(title);
    EXPECT_EQ(Text(title), u"Downed");
    EXPECT_FLOAT_EQ(bar->GetFade(), 0.0f);
    Run(0.5f);
    EXPECT_GT(bar->GetFade(), 0.3f);
    EXPECT_LT(bar->GetFade(), 0.7f);
    Run(0.6f);
    EXPECT_EQ(bar->GetWipeState(), WIPE_STATE_SHOWN);
    EXPECT_FLOAT_EQ(FrameGetOpacity(title), 1.0f);
    // The title sits above the bar (y grows upwards).
    EXPECT_GE(FrameGetRect(title).y0, 61.0f - 0.01f);
    // Defeated: the title says so; in water a downed character drowns.
    m_env.characters[DWN_HERO].lifeState = 1;
    Step(0.05f);
    EXPECT_EQ(Text(title), u"Defeated");
    m_env.characters[DWN_HERO] = DwnCharacterFacts{2, true, 0};
    Step(0.05f);
    EXPECT_EQ(Text(title), u"Drowning");
    // Downed again: the bar wipes in again.
    FrameSendMsg(frame, FRAME_MSG_EX, nullptr, nullptr);
    EXPECT_EQ(bar->GetWipeState(), WIPE_STATE_IN);
    Run(1.1f);
    EXPECT_EQ(bar->GetWipeState(), WIPE_STATE_SHOWN);
    FrameDestroy(frame);
    // The info bar's variant has no title.
    const uint32_t plain = FrameCreate(m_parent, 0x10 | DWN_STYLE_ALTERNATE, 2, DwnHealthProc, &character);
    EXPECT_FALSE(FrameGetChild(plain, DWN_HEALTH_CHILD_TEXT));
    FrameDestroy(plain);
}

// The dialog manager's requests of the scene, recorded.
struct CDwnDialogCommands final : IScnDialogCommand {
    bool Open(uint32_t slot, const ScnDialogArgs&) override { return opened.push_back(slot), true; }
    void CloseDialog(uint32_t id) override { closed.push_back(id); }
    void ShowDialog(uint32_t, bool) override {}
    void DestroyDialog(uint32_t) override {}
    std::vector<uint32_t> opened, closed;
};

// The button comes only to the controlled character defeated on a map of
// another mode than the default, at creation or once defeated; a click
// toggles the death breakdown (its open slot 32) and ends the attention
// animation.
TEST_F(DwnWidgetsTest, TheDeathBreakdownButtonOfADefeatOutsideTheDefaultModeTogglesDialog13) {
    const struct {
        const char* what;
        bool defaultMode, controlled;
        uint32_t lifeState;
        bool button;
    } cases[] = {
        {"defeated, another mode", false, true, 1, true},
        {"in the default mode", true, true, 1, false},
        {"another's character", false, false, 1, false},
        {"downed, not defeated", false, true, 2, false},
    };
    uint32_t character = DWN_HERO;
    for (const auto& c : cases) {
        m_env.defaultMode = c.defaultMode;
        m_env.characters[DWN_HERO] = DwnCharacterFacts{c.lifeState, false, 0, c.controlled};
        const uint32_t frame = FrameCreate(m_parent, 0x10, 1, DwnHealthProc, &character);
        FrameSetPosSize(frame, Coord2f{300, 300}, FrameGetNativeSize(frame));
        Step(0.05f);
        EXPECT_EQ(static_cast<CDwnHealth*>(FrameGetInstance(frame))->GetButton() != 0, c.button) << c.what;
        EXPECT_EQ(FrameGetChild(frame, DWN_HEALTH_CHILD_ATTENTION) != 0, c.button) << c.what;
        FrameDestroy(frame);
        Step(0.0f);
    }
    // Downed first, defeated later: the button comes with the defeat.
    m_env.defaultMode = false;
    m_env.characters[DWN_HERO] = DwnCharacterFacts{2, false, 0, true};
    const uint32_t frame = FrameCreate(m_parent, 0x10, 1, DwnHealthProc, &character);
    FrameSetPosSize(frame, Coord2f{300, 300}, FrameGetNativeSize(frame));
    auto* bar = static_cast<CDwnHealth*>(FrameGetInstance(frame));
    Step(0.05f);
    EXPECT_FALSE(bar->GetButton());
    m_env.characters[DWN_HERO].lifeState = 1;
    Step(0.05f);
    const uint32_t button = bar->GetButton();
    ASSERT_TRUE(button);
    // Placed at the bar's right end, within it.
    EXPECT_LE(FrameGetRect(button).x1, FrameGetSize(frame).x + 0.01f);
    CDwnDialogCommands commands;
    Ui::DialogManagerGet()->SetCommand(&commands);
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    Step(0.0f);
    EXPECT_EQ(commands.opened, std::vector<uint32_t>{32});
    EXPECT_FALSE(FrameGetChild(frame, DWN_HEALTH_CHILD_ATTENTION));
    // Open: the next click closes it.
    Ui::DialogManagerGet()->HoldDialog(13);
    FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_EQ(commands.closed, std::vector<uint32_t>{13});
    Ui::DialogManagerGet()->ReleaseDialog(13);
    Ui::DialogManagerGet()->SetCommand(nullptr);
    FrameDestroy(frame);
}

TEST_F(DwnWidgetsTest, TheRallyButtonSendsTheWayOutOfItsMapAndAPressWhileItWipesOutOrLeftDoesNothing) {
    const uint32_t listener = FrameCreate(m_parent, 0, 9, DwnListenerProc, nullptr);
    FrameSubscribeMsg(listener, DWN_RALLY_POI_MSG);
    const uint32_t frame = FrameCreate(m_parent, 0x10, 3, DwnRallyProc, nullptr);
    FrameSetPosSize(frame, Coord2f{100, 100}, FrameGetNativeSize(frame));
    const auto* button = static_cast<CDwnRally*>(FrameGetInstance(frame));
    EXPECT_FLOAT_EQ(FrameGetNativeSize(frame).x, DWN_RALLY_WIDTH);
    EXPECT_EQ(Text(FrameGetChild(frame, DWN_RALLY_CHILD_TEXT)), u"Rally");
    EXPECT_EQ(button->GetWipeState(), WIPE_STATE_IN);
    Run(0.8f);
    EXPECT_EQ(button->GetWipeState(), WIPE_STATE_SHOWN);
    // Only the icon at the plate's left takes the pointer.
    const auto hit = [&](float x, float y) {
        uint32_t result = 1;
        FrameHitTestRecord record{Coord2f{x, y}, FrameGetNativeSize(frame), &result};
        Send(frame, FRAME_MSG_HIT_TEST, &record, nullptr);
        return result;
    };
    const Rect2f icon = DwnRallyIconRect(DWN_RALLY_WIDTH, DWN_RALLY_HEIGHT);
    EXPECT_EQ(hit((icon.x0 + icon.x1) / 2, DWN_RALLY_HEIGHT / 2), 1u);
    EXPECT_EQ(hit(DWN_RALLY_WIDTH - 10, DWN_RALLY_HEIGHT / 2), 0u);
    // The default map: the controlled character's release.
    Click(frame);
    EXPECT_EQ(m_env.releases, 1);
    EXPECT_FALSE(button->IsPressed());
    // A rally point: its broadcast, not the release.
    m_env.poi = true;
    Click(frame);
    EXPECT_EQ(m_env.releases, 1);
    EXPECT_EQ(g_dwnBroadcasts, std::vector<uint32_t>{1});
    // A map of another mode (not PvP): the PvP game's request; a PvP map
    // goes the default way.
    m_env.defaultMode = false;
    Click(frame);
    EXPECT_EQ(m_env.pvpRequests, 1);
    m_env.pvp = true;
    m_env.poi = false;
    Click(frame);
    EXPECT_EQ(m_env.pvpRequests, 1);
    EXPECT_EQ(m_env.releases, 2);
    // Pressed, the pointer leaves, released: nothing.
    FrameMouseRecord mouse{0, 0, 10, 10, 1, 1, 0};
    Send(frame, FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
    EXPECT_TRUE(button->IsPressed());
    Send(frame, FRAME_MSG_MOUSE_OVER, &mouse, nullptr);  // without the focus: a leave
    Send(frame, FRAME_MSG_MOUSE_UP, &mouse, nullptr);
    EXPECT_EQ(m_env.releases, 2);
    // The right button presses nothing.
    mouse.button = 1;
    Send(frame, FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
    EXPECT_FALSE(button->IsPressed());
    // A close request is answered and wipes it out; a press that ends
    // then only clears the press.
    uint32_t handled = 0;
    mouse.button = 0;
    Send(frame, FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
    Send(frame, FRAME_MSG_CLOSE, nullptr, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(button->GetWipeState(), WIPE_STATE_OUT);
    Send(frame, FRAME_MSG_MOUSE_UP, &mouse, nullptr);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(m_env.releases, 2);
    // Shown again (FRAME_MSG_EX): it wipes in again.
    FrameSendMsg(frame, FRAME_MSG_EX, nullptr, nullptr);
    EXPECT_EQ(button->GetWipeState(), WIPE_STATE_IN);
    FrameDestroy(frame);
}

TEST_F(DwnWidgetsTest, TheDownedSkillsAreFourSlotsOfTheDownedKeysInARowOnTheBarsBottom) {
    struct Case {
        float w, h, size, step;
    };
    // Wider than four squares: h × h with equal gaps; narrower: w/4 wide, touching.
    for (const Case& c : {Case{300, 75, 75, 75}, Case{400, 50, 50, 350.0f / 3}, Case{200, 75, 50, 50}}) {
        for (uint32_t i = 0; i < DWN_SKILLBAR_SLOTS; ++i) {
            const Rect2f r = DwnSkillbarSlotRect(i, c.w, c.h);
            EXPECT_NEAR(r.x0, i * c.step, 1e-3f) << c.w << " slot " << i;
            EXPECT_FLOAT_EQ(r.x1 - r.x0, c.size);
            EXPECT_FLOAT_EQ(r.y1 - r.y0, c.size);
            EXPECT_FLOAT_EQ(r.y0, 0.0f);
        }
        EXPECT_NEAR(DwnSkillbarSlotRect(3, c.w, c.h).x1, c.w, 1e-3f) << "the row reaches the right edge";
    }
    for (uint32_t professionState : {0u, 5u}) {
        m_env.characters[DWN_HERO].professionState = professionState;
        uint32_t character = DWN_HERO;
        const uint32_t frame = FrameCreate(m_parent, 0x10, 5, DwnSkillbarProc, &character);
        FrameSetPosSize(frame, Coord2f{0, 0}, FrameGetNativeSize(frame));
        Step(0.05f);
        for (uint32_t i = 0; i < DWN_SKILLBAR_SLOTS; ++i) {
            const uint32_t slot = FrameGetChild(frame, i);
            ASSERT_TRUE(slot);
            EXPECT_EQ(SkillbarSlotGet(slot)->GetSlot(), DWN_SKILLBAR_FIRST_SLOT + i);
            EXPECT_TRUE(FrameTestStyles(slot, SKILLBAR_SLOT_STYLE_NO_ANCHOR));
            EXPECT_EQ(FrameTestStyles(slot, SKILLBAR_SLOT_STYLE_SPIRIT_WALK_SKILLBAR) != 0, professionState == 5);
            EXPECT_EQ(FrameTestStyles(slot, SKILLBAR_SLOT_STYLE_DOWNED_SKILLBAR) != 0, professionState != 5);
            EXPECT_FLOAT_EQ(FrameGetRect(slot).x0, 75.0f * i);
        }
        FrameDestroy(frame);
    }
}

// The downed manager raises the widgets the way a fight goes: the banner
// as the character goes down, the health bar and the downed skills once
// the delay is over, the rally button on the defeat.
class CDwnManagerEnv final : public CGpNeutralDownedEnv {
public:
    bool HasControlledPlayer() override { return true; }
    uint32_t PlayerCharacter() override { return DWN_HERO; }
    uint32_t PlayerState() override { return 3; }  // no player mode
    bool CharDowned(uint32_t) override { return downed; }
    bool CharDefeated(uint32_t) override { return defeated; }
    bool CharAlive(uint32_t) override { return !downed && !defeated; }
    FrameProc ChildProc(uint32_t child) override {
        switch (child) {
        case GP_DOWNED_CHILD_OVERLAY: return DwnHealthBannerProc;
        case GP_DOWNED_CHILD_HEALTH: return DwnHealthProc;
        case GP_DOWNED_CHILD_RALLY: return DwnRallyProc;
        case GP_DOWNED_CHILD_RALLY_BANNER: return DwnRallyNoticeProc;
        case GP_DOWNED_CHILD_SKILLBAR: return DwnSkillbarProc;
        default: return nullptr;
        }
    }
    bool downed = false, defeated = false;
};

TEST_F(DwnWidgetsTest, TheDownedManagerRaisesTheBannerThenTheBarAndSkillsThenTheRally) {
    CDwnManagerEnv env;
    CGpDownedManager manager(&env);
    manager.Create(GpFrameRanges{m_parent, 100, 200, 10, 20, 5, 10});
    const auto child = [&](uint32_t c) { return manager.GetChild(c); };
    env.downed = true;
    manager.Notify(GpPartNotice{GP_DOWNED_NOTICE_DOWNED, DWN_HERO, 0, nullptr});
    EXPECT_EQ(manager.GetState(), GP_DOWNED_GOING_DOWNED);
    EXPECT_TRUE(child(GP_DOWNED_CHILD_OVERLAY));
    EXPECT_FALSE(child(GP_DOWNED_CHILD_HEALTH));
    // The delay is over: the bar and the four downed skills.
    manager.OnTimer(5);
    EXPECT_EQ(manager.GetState(), GP_DOWNED_DOWNED);
    ASSERT_TRUE(child(GP_DOWNED_CHILD_HEALTH));
    ASSERT_TRUE(child(GP_DOWNED_CHILD_SKILLBAR));
    EXPECT_TRUE(FrameGetChild(child(GP_DOWNED_CHILD_SKILLBAR), 3));
    EXPECT_FALSE(child(GP_DOWNED_CHILD_RALLY));
    // The banner has had its time by then and ended itself.
    Run(2.2f);
    EXPECT_FALSE(child(GP_DOWNED_CHILD_OVERLAY));
    // Defeated: the rally button; the bar stays.
    env.downed = false;
    env.defeated = true;
    manager.Notify(GpPartNotice{GP_DOWNED_NOTICE_DEFEATED, DWN_HERO, 0, nullptr});
    EXPECT_EQ(manager.GetState(), GP_DOWNED_DEFEATED);
    ASSERT_TRUE(child(GP_DOWNED_CHILD_RALLY));
    EXPECT_TRUE(child(GP_DOWNED_CHILD_HEALTH));
    Run(0.8f);
    // The downed skills faded out under the rally button: their slots are
    // hidden and take no click.
    EXPECT_FALSE(FrameIsShown(FrameGetChild(child(GP_DOWNED_CHILD_SKILLBAR), 0)));
    Click(child(GP_DOWNED_CHILD_RALLY));
    EXPECT_EQ(m_env.releases, 1);
    // Rallied (revive kind 1): the notice.
    env.defeated = false;
    manager.Notify(GpPartNotice{GP_DOWNED_NOTICE_REVIVED, DWN_HERO, 1, nullptr});
    EXPECT_EQ(manager.GetState(), GP_DOWNED_ALIVE);
    EXPECT_TRUE(child(GP_DOWNED_CHILD_RALLY_BANNER));
    // The faded rally button takes the mouse no more.
    Run(0.6f);
    ASSERT_TRUE(child(GP_DOWNED_CHILD_RALLY));
    EXPECT_EQ(FrameGetMouseInput(child(GP_DOWNED_CHILD_RALLY)), 0u);
    // Downed again: the downed skills fade back in and their slots show.
    env.downed = true;
    manager.Notify(GpPartNotice{GP_DOWNED_NOTICE_DOWNED, DWN_HERO, 0, nullptr});
    manager.OnTimer(5);
    EXPECT_EQ(manager.GetState(), GP_DOWNED_DOWNED);
    Run(0.6f);
    EXPECT_GT(FrameGetOpacity(child(GP_DOWNED_CHILD_SKILLBAR)), 0.9f);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(child(GP_DOWNED_CHILD_SKILLBAR), 0)));
    manager.Destroy();
}

}  // namespace

}  // namespace DwnWidgetsTests
