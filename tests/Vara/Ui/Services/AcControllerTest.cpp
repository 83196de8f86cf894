// The HUD's animation controller over the real character client: targets
// notified once from the advance that moves them, the hidable frames' one
// call for all, hits lighting the trims by strength and direction (and no
// division by a zero maximum), the camera fade (and a camera without a
// farthest zoom), the rebinding to a new controlled character that leaves
// the previous one unheard, and the character's and player's events that
// drive their values.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/World/Hint/HintContext.h"
#include "Vara/Ui/Services/UiServices.h"
#include "Vara/Ui/UiContext.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace Ui {
namespace {

constexpr uint32_t AC_HERO = 40, AC_WOLF = 41, AC_SECOND = 50;

struct AcRecorder final : IAnimControllerNotify {
    std::vector<std::string> lines;
    void OnOverlayHighlight(float v) override { lines.push_back("overlay " + std::to_string(v > 0)); }
    void OnHidableFrame(uint32_t index) override { lines.push_back("hidable " + std::to_string(index)); }
    void OnInterfaceHiddenChanged(bool on) override { lines.push_back(on ? "hidden" : "shown"); }
    void OnHeroButton(bool on) override { lines.push_back(on ? "hero on" : "hero off"); }
    void OnBindingChanged() override { lines.push_back("binding"); }
    void OnCameraFade(float v, const float* trim) override {
        cameraFade = v;
        std::memcpy(lastTrim, trim, sizeof lastTrim);
    }
    float cameraFade = -1;
    float lastTrim[4] = {};
};

float g_acDistance = 0, g_acMaximum = 0;
bool g_acCamera = false;
Coord2f g_acFacing{1, 0};

class AcControllerTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        AnimControllerHooks hooks;
        hooks.cameraDistance = [](float* d, float* m) {
            *d = g_acDistance;
            *m = g_acMaximum;
            return g_acCamera;
        };
        hooks.cameraFacing = [](Coord2f* f) {
            *f = g_acFacing;
            return g_acCamera;
        };
        AnimControllerSetHooks(hooks);
        g_acCamera = false;
        g_acFacing = Coord2f{1, 0};
        hero = JoinLocalPlayer(1, AC_HERO);
        Monster(AC_WOLF);
        ASSERT_TRUE(hero);
        ac = AnimControllerGet();
        ac->Register(&rec);
        ac->Bind();
        rec.lines.clear();
    }
    void TearDown() override {
        // The controller lives as long as the program: back to rest.
        ac->SetHidableFrame(UI_HIDABLE_FRAMES, false, false);
        ac->SetOverlayHighlight(false, false);
        ac->SetHeroButton(false);
        ac->SetGuildButton(false);
        ac->SetInterfaceHidden(false);
        for (uint32_t slot = 0; slot < UI_FORCE_SHOW_FOR_HINT_FRAMES; ++slot)
            ac->OnHintForceShowChanged(slot, false);
        g_acCamera = false;
        Settle();
        ac->Unbind();
        ac->Unregister(&rec);
        AnimControllerResetHooks();
        CharCliLocalTest::TearDown();
    }
    void Health(uint32_t agentId, float health, float maximum) {
        std::string bytes;
        for (float f : {health, maximum, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            bytes.append(reinterpret_cast<const char*>(&f), 4);
        ASSERT_TRUE(Feed(MsgPeerWriter(187).Packed(agentId).Byte(0).Raw(bytes)));
    }
    void Settle() {
        for (int i = 0; i < 200; ++i)
            ac->Advance(0.05f, 0);
    }
    CharClient::CCharacter* hero = nullptr;
    AcController* ac = nullptr;
    AcRecorder rec;
};

TEST_F(AcControllerTest, ATargetIsToldFromTheAdvanceThatMovesItAndAllSevenFramesInOneCall) {
    ac->SetOverlayHighlight(true, true);
    ac->SetOverlayHighlight(true, true);  // the same target: nothing more
    EXPECT_TRUE(rec.lines.empty());
    ac->Advance(0.016f, 0);
    EXPECT_EQ(rec.lines, std::vector<std::string>{"overlay 1"});
    Settle();
    rec.lines.clear();
    ac->Advance(0.016f, 0);  // settled: silent
    EXPECT_TRUE(rec.lines.empty());

    ac->SetHidableFrame(UI_HIDABLE_FRAMES, true, true);
    ac->Advance(0.016f, 0);
    EXPECT_EQ(rec.lines, std::vector<std::string>{"hidable 7"});
    Settle();
    rec.lines.clear();
    ac->SetHidableFrame(3, false, true);
    ac->SetHidableFrame(5, false, true);
    ac->Advance(0.016f, 0);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"hidable 3", "hidable 5"}));
    rec.lines.clear();
    ac->SetHidableFrame(1, false, false);  // at once, told at once
    EXPECT_EQ(rec.lines, std::vector<std::string>{"hidable 1"});
    EXPECT_EQ(ac->GetHidableFrameTween(1), 0.0f);

    rec.lines.clear();
    ac->SetHeroButton(true);
    ac->SetInterfaceHidden(true);
    ac->SetInterfaceHidden(true);  // no change: nothing told
    ac->SetInterfaceHidden(false);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"hero on", "hidden", "shown"}));
    EXPECT_TRUE(ac->GetFlag(AcController::FLAG_HERO_BUTTON));
    Settle();
    EXPECT_FLOAT_EQ(ac->GetValue(14), 1);
}

TEST_F(AcControllerTest, HitsLightTheTrimsByStrengthAndFromWhereTheyCame) {
    Health(AC_HERO, 400, 400);
    CAgent* wolf = chartest::Find(AC_WOLF);
    chartest::SetPosition(chartest::Find(AC_HERO), 0, 0);
    chartest::SetPosition(wolf, 100, 0);  // straight ahead of a camera facing +x
    struct Case {
        bool camera;
        CAgent* source;
        float expected[4];
    };
    const Case cases[] = {
        {false, nullptr, {0.5f, 0.5f, 0.5f, 0.5f}},  // no source, no camera: all four
        {true, nullptr, {0.5f, 0.5f, 0.5f, 0.5f}},
        {true, wolf, {0, 0, 0, 0.5f}},  // ahead: only the last
    };
    for (const Case& c : cases) {
        g_acCamera = c.camera;
        ac->OnHit(hero, -200, c.source);
        // The trim shown follows the hit's stage; read its peak.
        float peak[4] = {};
        for (int i = 0; i < 10; ++i) {
            ac->Advance(0.01f, 0);
            for (int k = 0; k < 4; ++k)
                peak[k] = std::max(peak[k], ac->GetDamageTrim()[k]);
        }
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            if (c.expected[k] == 0)
                EXPECT_EQ(peak[k], 0);
            else
                EXPECT_GT(peak[k], 0.05f);
        }
        // The lit edges light alike: the hit's strength times their weight.
        if (c.expected[0] > 0) {
            EXPECT_NEAR(peak[0], peak[3], 1e-6f);
        }
        Settle();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(ac->GetDamageTrim()[k], 0);
    }
    // A heal lights nothing; a character without a maximum gives no measure.
    ac->OnHit(hero, 50, nullptr);
    Health(AC_HERO, 0, 0);
    ac->OnHit(hero, -200, nullptr);
    for (int i = 0; i < 10; ++i)
        ac->Advance(0.01f, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ac->GetDamageTrim()[k], 0);
}

TEST_F(AcControllerTest, TheServersCombatEventOnTheCharacterLightsTheTrims) {
    // The combat event carries its damage as a positive amount: it is a hit
    // all the same (the trims once stayed dark for every hit the server sent).
    Health(AC_HERO, 400, 400);
    // Agent event 36: the source, no skill, no stamps, the amounts.
    std::vector<uint8_t> hit(22);
    hit[0] = 36;
    hit[1] = AC_WOLF;
    hit[9] = hit[10] = 255;
    hit[11] = 200;
    ASSERT_TRUE(chartest::PostEvent(AC_HERO, 0x10, hit));
    float peak = 0;
    for (int i = 0; i < 10; ++i) {
        ac->Advance(0.01f, 0);
        peak = std::max(peak, ac->GetDamageTrim()[0]);
    }
    EXPECT_GT(peak, 0.05f);
    Settle();
}

TEST_F(AcControllerTest, TheCameraFadeRisesAsTheCameraClosesIn) {
    g_acCamera = true;
    struct Case {
        float distance, maximum, target;
    } cases[] = {{100, 100, 0}, {10, 100, 1}, {50, 100, 0.5f}, {5, 0, 0}, {5, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance * 1000 + c.maximum);
        g_acDistance = c.distance;
        g_acMaximum = c.maximum;
        Settle();
        EXPECT_NEAR(ac->GetValue(6), c.target, 1e-3f);
    }
}

// The chat's active fade follows the chat's state whenever it changes, not
// only when play starts.
TEST_F(AcControllerTest, TheChatFadeFollowsTheChatsStateAsItChanges) {
    static bool active = false;
    AnimControllerHooks hooks = AnimControllerGetHooks();
    hooks.chatState = [] { return active; };
    AnimControllerSetHooks(hooks);
    active = false;
    Settle();
    EXPECT_NEAR(ac->GetValue(3), 0.0f, 1e-3f);
    active = true;
    Settle();
    EXPECT_NEAR(ac->GetValue(3), 1.0f, 1e-3f);
    active = false;
    Settle();
    EXPECT_NEAR(ac->GetValue(3), 0.0f, 1e-3f);
}

TEST_F(AcControllerTest, ANewControlledCharacterIsBoundAndThePreviousOneUnheard) {
    Health(AC_HERO, 400, 400);
    CharClient::CCharacter* second = JoinLocalPlayer(2, AC_SECOND, u"Other");
    ASSERT_TRUE(second && second != hero);
    ASSERT_EQ(ac->GetCharacter(), second);
    EXPECT_FALSE(rec.lines.empty());
    EXPECT_EQ(rec.lines.front(), "binding");
    Health(AC_SECOND, 100, 100);
    ac->OnHit(hero, -400, nullptr);  // the previous character: ignored
    ac->Advance(0.01f, 0);
    EXPECT_EQ(ac->GetDamageTrim()[0], 0);
    ac->OnHit(second, -100, nullptr);
    ac->Advance(0.01f, 0);
    EXPECT_GT(ac->GetDamageTrim()[0], 0);
}

// The interface's play start and end and its frame steps reach the
// controller through the services' hooks.
TEST_F(AcControllerTest, TheInterfacesPlayBindsItAndItsFramesStepIt) {
    ac->Unbind();
    EXPECT_FALSE(ac->IsBound());
    UiServicesPlay(UI_SERVICE_ANIMATION, true);
    EXPECT_TRUE(ac->IsBound());
    EXPECT_EQ(ac->GetCharacter(), hero);
    ac->SetGuildButton(true);
    for (int i = 0; i < 100; ++i)
        UiServicesAdvance(UI_SERVICE_ANIMATION, 0.05f, 0);
    EXPECT_FLOAT_EQ(ac->GetValue(12), 1);
    UiServicesPlay(UI_SERVICE_ANIMATION, false);
    EXPECT_FALSE(ac->IsBound());
    EXPECT_EQ(ac->GetCharacter(), nullptr);
}

// Value 25 follows the bound character's profession 5: raised when the
// character takes it, dropped when it leaves it, and snapped at a new bind;
// stats that come after the bind are heard too.
TEST_F(AcControllerTest, ValueTwentyFiveFollowsProfessionFive) {
    ac->Unbind();
    if (hero->GetCoreStats()) {
        ASSERT_TRUE(hero->DestroyCoreStats());
    }
    ac->Bind();
    EXPECT_FLOAT_EQ(ac->GetValue(25), 0) << "no stats: not the profession";
    CharClient::CCoreStats* stats = hero->CreateCoreStats();
    ASSERT_NE(stats, nullptr);
    hero->Notify(&CharClient::ICharacterNotify::OnCoreStatsReady);
    stats->SetProfession(5);
    Settle();
    EXPECT_FLOAT_EQ(ac->GetValue(25), 1) << "took profession 5";
    stats->SetProfession(3);
    Settle();
    EXPECT_FLOAT_EQ(ac->GetValue(25), 0) << "left it";
    stats->SetProfession(5);
    ac->Unbind();
    ac->Bind();
    EXPECT_FLOAT_EQ(ac->GetValue(25), 1) << "snapped at the bind";
    ac->Unbind();
    stats->SetProfession(3);
    EXPECT_FLOAT_EQ(ac->GetValue(25), 1) << "unbound: not heard";
    ASSERT_TRUE(hero->DestroyCoreStats()) << "no listener left behind";
    ac->Bind();
}

// The bound character's and player's events set their values' targets,
// and a new bind snaps them from the state: a buff on the character's
// combatant pulses value 1 (its removal lets it fall), the locked state of
// combat fades value 5, the agent revealed and hidden moves value 8, an
// agent sequence drops value 10, the locale sets 27 (second in-water
// locale) and 28 (any water), the player's location value 24. The wolf's
// events move nothing.
TEST_F(AcControllerTest, TheBoundCharactersAndPlayersEventsDriveTheirValues) {
    CharClient::CCharacter* wolf = Context()->CharacterGet(AC_WOLF);
    ASSERT_NE(wolf, nullptr);
    CharClient::CPlayer* player = Context()->GetControlledPlayer();
    ASSERT_EQ(ac->GetPlayer(), player);
    const int opaque = 0;
    const auto& buff = reinterpret_cast<const CombatClient::BuffData&>(opaque);
    auto settled = [&](uint32_t value) {
        Settle();
        return ac->GetValue(value);
    };
    std::vector<uint8_t> sequence(22);
    sequence[0] = 61;
    sequence[1] = 0x1;

    struct Step {
        const char* what;
        std::function<void()> act;
        uint32_t value;
        float expected;
    };
    const Step steps[] = {
        {"the wolf's buff", [&] { wolf->GetCombatant()->ForwardBuffEvent(3, buff); }, 1, 0},
        {"a buff on", [&] { hero->GetCombatant()->ForwardBuffEvent(3, buff); }, 1, 1},
        {"a buff gone", [&] { hero->GetCombatant()->ForwardBuffEvent(6, buff); }, 1, 0},
        {"the wolf locked", [&] { ASSERT_TRUE(Feed(Flag(143, AC_WOLF, 1))); }, 5, 0},
        {"locked", [&] { ASSERT_TRUE(Feed(Flag(143, AC_HERO, 1))); }, 5, 1},
        {"unlocked", [&] { ASSERT_TRUE(Feed(Flag(143, AC_HERO, 0))); }, 5, 0},
        {"hidden", [&] { hero->GetAgent()->Hide(); }, 8, 0},
        {"revealed", [&] { hero->GetAgent()->Reveal(); }, 8, 1},
        {"a sequence runs",
         [&] {
             chartest::SetMovementState(hero->GetAgent(), 4);
             ASSERT_TRUE(chartest::PostEvent(AC_HERO, 0x10, sequence));
             ASSERT_TRUE(hero->IsSequenceRunning());
         },
         10, 0},
        {"second water locale", [&] { chartest::SetMovementState(hero->GetAgent(), 9, 3); }, 27, 1},
        {"  in water", [] {}, 28, 1},
        {"aquatic", [&] { chartest::SetMovementState(hero->GetAgent(), 7, 9); }, 27, 0},
        {"  in water", [] {}, 28, 1},
        {"a location", [&] { player->SetLocation(AC_HERO, 15, 2); }, 24, 1},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_FLOAT_EQ(settled(step.value), step.expected) << step.what;
    }
    ASSERT_EQ(hero->GetLocale(), 1u);

    // A new bind starts every value from the state, without easing.
    ac->Unbind();
    hero->GetAgent()->Hide();
    ac->Bind();
    EXPECT_FLOAT_EQ(ac->GetValue(10), 0) << "the sequence still runs";
    EXPECT_FLOAT_EQ(ac->GetValue(8), 0) << "hidden at the bind";
    EXPECT_FLOAT_EQ(ac->GetValue(27), 0);
    EXPECT_FLOAT_EQ(ac->GetValue(28), 1) << "aquatic at the bind";
    EXPECT_FLOAT_EQ(ac->GetValue(24), 1) << "the player has a location";
    EXPECT_FLOAT_EQ(ac->GetValue(5), 0);

    sequence[1] = 0;
    ASSERT_TRUE(chartest::PostEvent(AC_HERO, 0x10, sequence));
    chartest::SetMovementState(hero->GetAgent(), 3, 7);
    player->ClearLocation();
    hero->GetAgent()->Reveal();
    Settle();
    EXPECT_FLOAT_EQ(ac->GetValue(10), 1) << "the sequence ended";
    EXPECT_FLOAT_EQ(ac->GetValue(28), 0) << "on land";
    EXPECT_FLOAT_EQ(ac->GetValue(24), 0) << "the location cleared";

    // Unbound, the character's and the player's news is not heard.
    ac->Unbind();
    hero->GetAgent()->Hide();
    player->SetLocation(AC_HERO, 15, 2);
    hero->GetCombatant()->ForwardBuffEvent(3, buff);
    Settle();
    EXPECT_FLOAT_EQ(ac->GetValue(8), 1);
    EXPECT_FLOAT_EQ(ac->GetValue(24), 0);
    EXPECT_FLOAT_EQ(ac->GetValue(1), 0);
    player->ClearLocation();
    hero->GetAgent()->Reveal();
    ac->Bind();
}

// With the thread's hint context: the frame of the slot a shown hint names
// is forced to show (its tween rises), the slot it leaves falls, a hint of
// no slot forces nothing; the instance context's leave news shows or hides
// the interface.
class AcControllerContextsTest : public AcControllerTest {
protected:
    void SetUp() override {
        HintContextStartup();  // the hint context comes with the property context
        AcControllerTest::SetUp();
    }
};

TEST_F(AcControllerContextsTest, TheHintsDisplaySlotForcesItsFrameToShow) {
    HintClient::CContext* hints = HintClientContext();
    ASSERT_NE(hints, nullptr);
    HintClient::HintDef inFirst, inSecond, nowhere;
    inFirst.id = 1, inFirst.displaySlot = 0;
    inSecond.id = 2, inSecond.displaySlot = 1;
    nowhere.id = 3;  // HINT_SLOT_NONE
    struct Step {
        const HintClient::HintDef* hint;
        float first, second;
    } steps[] = {{&inFirst, 1, 0}, {&inSecond, 0, 1}, {&nowhere, 0, 0}, {&inFirst, 1, 0}};
    for (const Step& step : steps) {
        hints->HintShow(step.hint);
        Settle();
        EXPECT_FLOAT_EQ(ac->GetHintForceShowTween(0), step.first) << "hint " << step.hint->id;
        EXPECT_FLOAT_EQ(ac->GetHintForceShowTween(1), step.second) << "hint " << step.hint->id;
    }
    ac->Unbind();
    hints->HintShow(&inSecond);
    Settle();
    EXPECT_FLOAT_EQ(ac->GetHintForceShowTween(1), 0) << "unbound: not heard";
    ac->Bind();

    rec.lines.clear();
    ac->OnInstanceLeaveChanged(false);
    ac->OnInstanceLeaveChanged(true);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"hidden", "shown"}));
}

}  // namespace
}  // namespace Ui
