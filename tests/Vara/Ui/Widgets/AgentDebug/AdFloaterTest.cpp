// The agent debug floaters over a world of the tests' own: the health bar's
// split, the gadget line, the floater's panels by agent kind and its
// toggle, and the gameplay part that gives agents their floaters while the
// development flag is on and keeps them over the agents.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Scenes/Gameplay/GpAgentDebug.h"
#include "Vara/Ui/Widgets/AgentDebug/AdFloater.h"
#include "Vara/World/Development/DevContext.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"

using namespace Ui::AgentDebug;

namespace {

// Covers the debug floaters from the inside out: first the functions that compute bar parts and
// texts, then single floaters, then the gameplay part that creates and places them. Tests change
// the fields of m_world directly, and the frames take up such a change when they are updated.
// Development flags are shared state outside the fixture, so they are saved and cleared before a
// test and put back after it. The far wolf stands well away from the others, to tell floaters
// given for nearness from those given to a target.
constexpr uint32_t AD_HERO = 5, AD_WOLF = 6, AD_CHEST = 7, AD_FAR_WOLF = 8;

TEST(AdHealthSplitTest, HealthTrailAndMissingPartsByTheShownValue) {
    struct Case {
        const char* what;
        float maximum, current, smoothed;
        AdHealthParts want;
    };
    // Maximum and width are both 100 in all but the last case, so a health value is also its
    // length in the bar, and the three parts add up to 100. The solid part ends at the lower of
    // current and shown value and the trail covers the gap: 40 and 70 give 40, 30 and 30 in either
    // direction, with the colour telling damage from healing. The half-pixel trail goes to no
    // other part, and a maximum of 0 gives all zeros.
    const Case cases[] = {
        {"full", 100, 100, 100, {100, 0, 0, 0}},
        {"below 0 draws as 0", 100, -20, -20, {0, 0, 100, 0}},
        {"damage leaves a yellow trail", 100, 40, 70, {40, 30, 30, AD_TRAIL_DAMAGE_COLOR}},
        {"healing a cyan one", 100, 70, 40, {40, 30, 30, AD_TRAIL_HEALING_COLOR}},
        {"a trail under a pixel is dropped", 100, 50, 50.5f, {50, 0, 50, 0}},
        {"no maximum, no bar", 0, 10, 10, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const AdHealthParts p = AdHealthSplit(c.maximum, c.current, c.smoothed, 100, 1);
        EXPECT_NEAR(p.health, c.want.health, 1e-3f) << c.what;
        EXPECT_NEAR(p.trail, c.want.trail, 1e-3f) << c.what;
        EXPECT_NEAR(p.missing, c.want.missing, 1e-3f) << c.what;
        EXPECT_EQ(p.trailColor, c.want.trailColor) << c.what;
    }
}

TEST(AdGadgetInfoTest, NameCollisionNoteAndAttitude) {
    char16_t text[256];
    // Without a name there is no text at all, even when collision data is missing. An attitude
    // that has no name, here 9, drops its whole line and leaves the gadget's name.
    const struct {
        const char16_t* name;
        bool collision;
        uint32_t attitude;
        std::u16string want;
    } cases[] = {
        {u"", true, 1, u""},
        {nullptr, false, 0, u""},
        {u"Turret", false, 1, u"Turret\nAttitude: Hostile"},
        {u"Chest", true, 3, u"Chest - ERROR: Missing Collision Data\nAttitude: Neutral"},
        {u"Chest", false, 9, u"Chest"},
    };
    for (const auto& c : cases) {
        // The buffer starts uninitialised and is reused for every case, so the function has to
        // write a terminator even when its text is empty.
        AdGadgetInfoText(c.name, c.collision, c.attitude, text, 256);
        EXPECT_EQ(std::u16string(text), c.want);
    }
}

TEST(AdMovementTextTest, OnOrOffCollapsedAndEveryParameterExpanded) {
    TArray<char16_t> text;
    AdMovementFacts facts;
    // While movement is disabled, even the expanded form is this one line; the parameters appear
    // once enabled is set.
    AdMovementText(facts, true, &text);
    EXPECT_EQ(std::u16string(text.Data()), u"Advanced Movement Disabled");
    facts.enabled = true;
    facts.settings = 4101;
    facts.modifiers.Add(77);
    facts.current[0] = 1.5f;
    facts.maximum[0] = 3;
    // Index 40 is the last parameter. Giving it a value shows that the list is written to its end,
    // with the unset minimum and maximum as 0.00.
    facts.current[40] = -1;
    AdMovementText(facts, false, &text);
    EXPECT_EQ(std::u16string(text.Data()), u"Advanced Movement Enabled");
    AdMovementText(facts, true, &text);
    const std::u16string shown(text.Data());
    EXPECT_EQ(shown.rfind(u"Movement Settings: 4101\nMovement Modifiers:\n   77\nSpeed - Current: 1.50   Min: 0.00   Max: 3.00\n", 0),
              0u);
    EXPECT_NE(shown.find(u"\nLateral Right Input - Current: -1.00   Min: 0.00   Max: 0.00"), std::u16string::npos);
    // The settings line, the modifiers heading and the one modifier end in three line breaks. The
    // 41 parameter lines have 40 breaks between them and none after the last, so the total is 43.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), u'\n'), 2 + 41);
    EXPECT_EQ(AdMovementParameterName(41), nullptr);
}

// Sets up a hero, a near wolf, a chest that is a gadget without a character, and a far wolf, all
// on one page. The tests of the gameplay part build on the same world.
class AdFloaterTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 49800, u"no selection");
        m_keptFlags = DevelopmentContext()->GetFlags();
        // The development context outlives the test, so its 32 flags are kept as a bit mask and
        // then cleared. Otherwise a flag left on could open floaters that a test expects to be
        // closed.
        for (uint32_t flag = 0; flag < 32; ++flag)
            DevelopmentContext()->SetFlag(flag, false);
        m_page = FrameCreate(m_parent, 0, 90, UiTestPageProc, nullptr);
        FrameSetPosSize(m_page, Coord2f{0, 0}, Coord2f{1200, 800});
        m_world.Add(AD_HERO, 0, Coord3f{0, 0, 0}, u"Tamsyn").isPlayer = true;
        m_world.Add(AD_WOLF, 1, Coord3f{300, 200, 0}, u"Wolf");
        auto& chest = m_world.Add(AD_CHEST, 3, Coord3f{-200, 100, 0}, u"Old Chest");
        chest.type = Ui::AgentStatus::AS_AGENT_GADGET;
        chest.hasCharacter = false;
        m_world.Add(AD_FAR_WOLF, 1, Coord3f{5000, 0, 0}, u"Far Wolf");
        m_world.controlled = AD_HERO;
        Update();
    }
    void TearDown() override {
        // The page goes before the flags are restored, so its floaters are not there to react to
        // the changes. A kept value of 4 turns flag 2 back on and the others off.
        FrameDestroy(m_page);
        for (uint32_t flag = 0; flag < 32; ++flag)
            DevelopmentContext()->SetFlag(flag, (m_keptFlags >> flag & 1) != 0);
        UiCtlTest::TearDown();
    }
    // Each floater gets a fresh child code, so a test can have several on the page. The update
    // after the message lays the frame out before its size is read.
    uint32_t MakeFloater(uint32_t agent) {
        const uint32_t frame = FrameCreate(m_page, 0, m_nextCode++, AdFloaterProc, nullptr);
        FrameSendMsg(frame, AD_FLOATER_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{agent}), nullptr);
        Update();
        return frame;
    }
    // Codes are collected in rising order, so the expected lists must be in that order too. A
    // child that does not exist and one that is hidden both count as not shown.
    static std::vector<uint32_t> Shown(uint32_t floater) {
        std::vector<uint32_t> codes;
        for (uint32_t code = 1; code <= 10; ++code)
            if (const uint32_t child = FrameGetChild(floater, code); child && FrameIsShown(child))
                codes.push_back(code);
        return codes;
    }
    // This can only open a floater; calling it a second time does not close it again.
    static void Toggle(uint32_t floater) {
        const uint32_t toggle = FrameGetChild(floater, AD_FLOATER_TOGGLE);
        static_cast<CAdExpandToggle*>(FrameGetInstance(toggle))->SetExpanded(true);
    }

    CAsTestWorld m_world;
    uint32_t m_page = 0, m_keptFlags = 0, m_nextCode = 1;
};

TEST_F(AdFloaterTest, ACollapsedFloaterIsItsSquareAndExpandingShowsThePanelsOfItsKind) {
    const uint32_t wolf = MakeFloater(AD_WOLF);
    EXPECT_EQ(FrameGetNativeSizeOrZero(wolf).x, AD_ANCHOR);
    EXPECT_EQ(FrameGetNativeSizeOrZero(wolf).y, AD_ANCHOR);
    EXPECT_TRUE(Shown(wolf).empty());
    Coord2f anchor{0, 0};
    FrameSendMsg(wolf, AD_FLOATER_MSG_GET_ANCHOR, nullptr, &anchor);
    EXPECT_EQ(anchor.x, 9);
    EXPECT_EQ(anchor.y, 9);

    Toggle(wolf);
    Update();
    EXPECT_EQ(Shown(wolf), (std::vector<uint32_t>{AD_FLOATER_ANIMATION, AD_FLOATER_AI, AD_FLOATER_CHAR_HEALTH,
                                                  AD_FLOATER_MOVEMENT, AD_FLOATER_NAME, AD_FLOATER_SELECTION_SCORE,
                                                  AD_FLOATER_SELECTION_STATUS}));
    const Coord2f open = FrameGetNativeSizeOrZero(wolf);
    EXPECT_GE(open.x, AD_ANCHOR + AD_HEALTH_SIZE.x);
    // The anchor stays the top-left square's centre.
    FrameSendMsg(wolf, AD_FLOATER_MSG_GET_ANCHOR, nullptr, &anchor);
    // y is measured from the bottom edge while the square stays at the top, so the anchor's y
    // moves with the height: an open height of 100 would give 91. In the collapsed state the same
    // rule gives 9.
    EXPECT_EQ(anchor.y, open.y - 9);

    // A gadget: its identity and no character panel; the bar once it has health.
    const uint32_t chest = MakeFloater(AD_CHEST);
    Toggle(chest);
    Update();
    EXPECT_EQ(Shown(chest), (std::vector<uint32_t>{AD_FLOATER_GADGET_INFO, AD_FLOATER_NAME, AD_FLOATER_SELECTION_SCORE,
                                                   AD_FLOATER_SELECTION_STATUS}));
    Decode();
    TArray<char16_t> info;
    CtlTextGetPlainText(FrameGetChild(FrameGetChild(chest, AD_FLOATER_GADGET_INFO), 0), &info);
    EXPECT_EQ(std::u16string(info.Data()), u"Old Chest\nAttitude: Neutral");
    m_world.agents[AD_CHEST].gadgetHealth = true;
    // A floater ignores the agent it already has, so a new one is made to take up the chest's
    // health.
    FrameDestroy(chest);
    const uint32_t guarded = MakeFloater(AD_CHEST);
    Toggle(guarded);
    Update();
    const std::vector<uint32_t> shown = Shown(guarded);
    EXPECT_NE(std::find(shown.begin(), shown.end(), AD_FLOATER_GADGET_HEALTH), shown.end());
}

TEST_F(AdFloaterTest, TheSameAgentTwiceChangesNothingAndFloatersStartAsTheDevelopmentFlagSays) {
    const uint32_t floater = MakeFloater(AD_WOLF);
    Toggle(floater);
    Update();
    // The agent turns into a gadget behind the floater's back: the same
    // agent again is not taken anew, another one is.
    m_world.agents[AD_WOLF].type = Ui::AgentStatus::AS_AGENT_GADGET;
    FrameSendMsg(floater, AD_FLOATER_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{AD_WOLF}), nullptr);
    // The health panel still being shown proves that the agent was not looked at again; a fresh
    // look would have found a gadget and hidden it.
    EXPECT_TRUE(FrameIsShown(FrameGetChild(floater, AD_FLOATER_CHAR_HEALTH)));
    FrameSendMsg(floater, AD_FLOATER_MSG_SET_AGENT, reinterpret_cast<void*>(uintptr_t{AD_CHEST}), nullptr);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(floater, AD_FLOATER_CHAR_HEALTH)));
    uint32_t agent = 0;
    FrameSendMsg(floater, AD_FLOATER_MSG_GET_AGENT, nullptr, &agent);
    EXPECT_EQ(agent, AD_CHEST);

    // The flag has to be set before the floater is made, because the test checks the state it
    // starts in; Toggle is not used here.
    DevelopmentContext()->SetFlag(2, true);
    const uint32_t expanded = MakeFloater(AD_HERO);
    EXPECT_TRUE(static_cast<CAdFloater*>(FrameGetInstance(expanded))->IsExpanded());
    EXPECT_GT(FrameGetNativeSizeOrZero(expanded).x, AD_ANCHOR);
}

TEST_F(AdFloaterTest, TheHealthBarsShownValueFollowsAHitAndLeavesATrail) {
    const uint32_t floater = MakeFloater(AD_WOLF);
    Toggle(floater);
    Update();
    auto* bar = static_cast<CAdHealth*>(FrameGetInstance(FrameGetChild(floater, AD_FLOATER_CHAR_HEALTH)));
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->Smoothed(), 1);
    // Follow takes the current share of health and the seconds passed. Calling it directly fixes
    // the time step, so the limits below do not depend on the frame clock: of the 0.75 to cover,
    // less than 0.2 may go in the first step.
    bar->Follow(0.25f, 0.05f);
    // A twentieth of a second after the hit the shown value is still well
    // above the current one; after two seconds it has caught up.
    EXPECT_GT(bar->Smoothed(), 0.8f);
    for (int i = 0; i < 40; ++i)
        bar->Follow(0.25f, 0.05f);
    EXPECT_NEAR(bar->Smoothed(), 0.25f, 1e-3f);
}

TEST_F(AdFloaterTest, SelectionBracketsMarkTheTargetLockedAndHovered) {
    const uint32_t floater = MakeFloater(AD_WOLF);
    Toggle(floater);
    auto* status =
        static_cast<CAdSelectionStatus*>(FrameGetInstance(FrameGetChild(floater, AD_FLOATER_SELECTION_STATUS)));
    ASSERT_TRUE(status);
    // The expected sets are bits: 1 for the target's brackets and 2 for the hover's, so a wolf
    // that is both gives 3. Locking adds no set and changes just the colour. The target colour is
    // 0 whenever the wolf is not the target.
    const struct {
        uint32_t target, locked, hover, sets, color;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {AD_WOLF, 0, 0, 1, AD_BRACKET_TARGET},
        {AD_WOLF, AD_WOLF, 0, 1, AD_BRACKET_TARGET_LOCKED},
        {AD_HERO, 0, AD_WOLF, 2, 0},
        {AD_WOLF, 0, AD_WOLF, 3, AD_BRACKET_TARGET},
    };
    for (const auto& c : cases) {
        m_world.target = c.target;
        m_world.locked = c.locked;
        m_world.hover = c.hover;
        Update();
        Update();
        EXPECT_EQ(status->DrawnSets(), c.sets) << c.target << c.locked << c.hover;
        EXPECT_EQ(status->TargetColor(), c.color);
    }
}

TEST_F(AdFloaterTest, SelectionScoresWithoutAnAgentShowTheNoneTextOnBothLines) {
    // The panel is created on its own and never sent an agent, so its starting texts are what is
    // read. Children 0 and 1 are its two lines.
    const uint32_t panel = FrameCreate(m_page, 0x30, 70, TCtlInstance<CAdSelectionScore>::Proc, nullptr);
    Decode();
    for (uint32_t line : {0u, 1u}) {
        TArray<char16_t> text;
        CtlTextGetPlainText(FrameGetChild(panel, line), &text);
        ASSERT_TRUE(text.Count());
        EXPECT_EQ(std::u16string(text.Data()), u"no selection");
    }
}

// ---- the gameplay part ----

class GpAgentDebugTest : public AdFloaterTest {
protected:
    // A floater's child code is this base plus the agent id: the hero with id 5 is found at
    // 1200064. That keeps these frames clear of the small codes MakeFloater hands out on the same
    // page.
    static constexpr uint32_t FIRST = 1200059;
    // The part goes before the page and the flags it listens to.
    void TearDown() override {
        m_part.reset();
        AdFloaterTest::TearDown();
    }
    void Start(bool stacked = false) {
        m_part = std::make_unique<CGpAgentDebug>(stacked);
        m_part->Create(GpFrameRanges{m_page, FIRST, FIRST + 100000, 900043, 1000043, 0, 0});
    }
    // The first call passes time and may create floaters, and the frame update then gives them
    // their sizes. The last call, with 0 seconds, lets the part place them by those sizes without
    // moving its clock.
    void Tick(float seconds = 0.1f) {
        m_part->Update(seconds);
        Update();
        m_part->Update(0);
    }
    // The ids are tried in a fixed order, which the expected lists follow. On the way each floater
    // is also checked to be the page's child under its own code.
    std::vector<uint32_t> Agents() const {
        std::vector<uint32_t> agents;
        for (uint32_t id : {AD_HERO, AD_WOLF, AD_CHEST, AD_FAR_WOLF})
            if (m_part->Floater(id)) {
                agents.push_back(id);
                EXPECT_EQ(FrameGetChild(m_page, FIRST + id), m_part->Floater(id));
            }
        return agents;
    }
    std::unique_ptr<CGpAgentDebug> m_part;
};

TEST_F(GpAgentDebugTest, TheFlagGivesNearAgentsFloatersTheTargetAlwaysAndFocusOnlyThePlayer) {
    Start();
    Tick();
    EXPECT_TRUE(Agents().empty());
    DevelopmentContext()->SetFlag(Development::DEVELOPMENT_FLAG_AGENT_DEBUG_FLOATERS_ARE_SHOWN, true);
    // There is no Tick between setting the flag and this check: the part answers flag changes at
    // once, while changes in m_world wait for its next update.
    EXPECT_EQ(Agents(), (std::vector<uint32_t>{AD_HERO, AD_WOLF, AD_CHEST}));
    // Targeting the far wolf gives it one in the next update.
    m_world.target = AD_FAR_WOLF;
    Tick();
    EXPECT_EQ(Agents(), (std::vector<uint32_t>{AD_HERO, AD_WOLF, AD_CHEST, AD_FAR_WOLF}));
    // Focus only: the player and the target.
    DevelopmentContext()->SetFlag(CGpAgentDebug::DEVELOPMENT_FLAG_FOCUS_ONLY, true);
    EXPECT_EQ(Agents(), (std::vector<uint32_t>{AD_HERO, AD_FAR_WOLF}));
    m_world.target = 0;
    Tick();
    EXPECT_EQ(Agents(), (std::vector<uint32_t>{AD_HERO}));
    // A wolf walking away loses its floater at the next look, once a second.
    DevelopmentContext()->SetFlag(CGpAgentDebug::DEVELOPMENT_FLAG_FOCUS_ONLY, false);
    EXPECT_EQ(Agents(), (std::vector<uint32_t>{AD_HERO, AD_WOLF, AD_CHEST}));
    m_world.agents[AD_WOLF].position = Coord3f{1200, 0, 0};
    // With the three ticks of 0.1 s before it, this makes 0.8 s at most, which is short of the
    // next look. The 0.6 s that follow bring the sum past one second, however the earlier ticks
    // count.
    Tick(0.5f);
    EXPECT_EQ(Agents(), (std::vector<uint32_t>{AD_HERO, AD_WOLF, AD_CHEST}));
    Tick(0.6f);
    EXPECT_EQ(Agents(), (std::vector<uint32_t>{AD_HERO, AD_CHEST}));
    DevelopmentContext()->SetFlag(Development::DEVELOPMENT_FLAG_AGENT_DEBUG_FLOATERS_ARE_SHOWN, false);
    EXPECT_TRUE(Agents().empty());
    // Turning the flag off destroys the floaters, not just hides them: the page has no child left.
    EXPECT_EQ(FrameGetRelated(m_page, FRAME_REL_FIRST_CHILD, 0), 0u);
}

TEST_F(GpAgentDebugTest, AFloatersAnchorSitsOnItsAgentsHeadAndStaysOnTheScreen) {
    // Here the flag is on before the part is created, so the part has to find it set instead of
    // being told of a change.
    DevelopmentContext()->SetFlag(Development::DEVELOPMENT_FLAG_AGENT_DEBUG_FLOATERS_ARE_SHOWN, true);
    Start();
    Tick();
    // The hero's head (0, 0, -100) seen from (0, -1000, -150).
    Coord2f head{0, 0};
    float depth = 0;
    m_world.Project(Coord3f{0, 0, -100}, &head, &depth);
    const Rect2f r = FrameGetRect(m_part->Floater(AD_HERO));
    // Project gives coordinates from -1 to 1, and this maps them to the 1200 by 800 page: 0 across
    // becomes 600. The anchor is 9 in from the left edge and 9 down from the top, which is y1
    // because y grows upwards.
    EXPECT_NEAR(r.x0 + 9, (head.x + 1) / 2 * 1200, 0.5f);
    EXPECT_NEAR(r.y1 - 9, (head.y + 1) / 2 * 800, 0.5f);
    // Far to the left on the screen: the floater stops at the edge.
    m_world.agents[AD_CHEST].position = Coord3f{-900, -300, 0};
    Tick();
    Tick();
    EXPECT_EQ(FrameGetRect(m_part->Floater(AD_CHEST)).x0, 0);
    // Behind the camera it is hidden.
    m_world.agents[AD_WOLF].position = Coord3f{0, -1200, 0};
    // The camera stands at y -1000, so the wolf is now 200 behind it. It is also too far off to
    // keep a floater, but the four ticks add up to just 0.4 s and the next look has not come, so
    // the frame exists and can be checked for being hidden.
    Tick();
    EXPECT_FALSE(FrameIsShown(m_part->Floater(AD_WOLF)));
}

TEST_F(GpAgentDebugTest, AScenePartWithoutAFrameStaysInactive) {
    DevelopmentContext()->SetFlag(Development::DEVELOPMENT_FLAG_AGENT_DEBUG_FLOATERS_ARE_SHOWN, true);
    CGpAgentDebug part(true);
    // Empty ranges give the part no page to put floaters on. The flag is on and the 2 seconds are
    // longer than the pause between looks, so neither can be the reason that no floater appears.
    part.Create(GpFrameRanges{});
    part.Update(2);
    EXPECT_FALSE(part.IsActive());
    EXPECT_EQ(part.FloaterCount(), 0u);
}

}  // namespace
