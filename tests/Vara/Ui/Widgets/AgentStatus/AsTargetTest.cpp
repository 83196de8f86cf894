// The target frames and their pieces over a world of the tests' own: the
// host's choice of frame (attack targets, bosses, gadgets with nothing to
// show) and that re-selecting keeps it; the title or species line (and a
// species the content lacks); the portrait's size and the profession icon;
// the break bar's drain, overlay, measure and a second bar; the buff
// stacks on a fake clock (duration stacking, counts and the "!" limit,
// unknown instances, the pop-in, blinking and the shrinking bar) and the
// buff bar following a combatant (categories hidden in PvP, the combatant's
// end).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Services/TagList/TagList.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBreakBar.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/Ui/Widgets/AgentStatus/AsPortrait.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionIcon.h"
#include "Vara/Ui/Widgets/AgentStatus/AsTarget.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"

using namespace Ui::AgentStatus;

namespace {

void AsExpectSize(Coord2f got, Coord2f want) {
    EXPECT_NEAR(got.x, want.x, 0.005f);
    EXPECT_NEAR(got.y, want.y, 0.005f);
}

constexpr uint32_t TG_HERO = 50, TG_WOLF = 51, TG_TURRET = 71, TG_TURRET_TARGET = 75, TG_CRATE = 70, TG_BOSS = 80,
                   TG_BOSS_TARGET = 81, TG_LOOSE_TARGET = 82;

// A combatant that tells its listeners what a test hands it.
class CTestCombatant final : public CombatClient::ICombatant {
public:
    uint32_t GetStat2() const override { return 0; }
    uint32_t GetCappedStat2() const override { return 0; }
    CAgent* GetAgent() const override { return nullptr; }
    uint32_t GetStat1() const override { return 0; }
    uint32_t GetStat8() const override { return 0; }
    const CombatClient::BreakBar* GetBreakBar() const override { return hasBar ? &bar : nullptr; }
    CombatClient::CombatHandle* GetCombatHandle() const override { return nullptr; }
    CharClient::CCharacter* GetCharacter() const override { return nullptr; }
    uint32_t GetLevel() const override { return 1; }
    uint32_t GetStat7() const override { return 0; }
    uint32_t GetStat9() const override { return 0; }
    uint32_t GetStat5() const override { return 0; }
    float GetLevelScale() const override { return 0; }
    uint32_t GetStat6() const override { return 0; }
    bool AddCombatantNotify(CombatClient::ICombatantNotify* notify) override {
        if (m_notify.IsRegistered(notify))
            return false;
        m_notify.Add(notify);
        return true;
    }
    bool RemoveCombatantNotify(CombatClient::ICombatantNotify* notify) override { return m_notify.Remove(notify); }
    void ForwardEvent(uint32_t, uint32_t) override {}
    void ForwardBuffEvent(uint32_t event, const CombatClient::BuffData& buff) override {
        static constexpr void (CombatClient::ICombatantNotify::*const EVENTS[])(CombatClient::ICombatant*,
                                                                              const CombatClient::BuffData&) = {
            &CombatClient::ICombatantNotify::OnBuffActivated, &CombatClient::ICombatantNotify::OnBuffAdded,
            &CombatClient::ICombatantNotify::OnBuffUpdated, &CombatClient::ICombatantNotify::OnBuffRemoved};
        m_notify.Notify(EVENTS[event - 3], static_cast<CombatClient::ICombatant*>(this), std::cref(buff));
    }
    void SetBar(float value, uint32_t state, uint32_t id = 1) {
        hasBar = true;
        bar = CombatClient::BreakBar{id, 0, state, value};
        m_notify.Notify(&CombatClient::ICombatantNotify::OnBreakBarChanged, static_cast<CombatClient::ICombatant*>(this));
    }
    void RemoveBar() {
        hasBar = false;
        m_notify.Notify(&CombatClient::ICombatantNotify::OnBreakBarRemoved, static_cast<CombatClient::ICombatant*>(this));
    }
    void Destroy() {
        m_notify.Notify(&CombatClient::ICombatantNotify::OnCombatantDestroyed,
                        static_cast<CombatClient::ICombatant*>(this));
    }
    bool Heard() const { return !m_notify.IsEmpty(); }

    bool hasBar = false;
    CombatClient::BreakBar bar;

private:
    TTagList<CombatClient::ICombatantNotify> m_notify;
};

// The buff skills of the tests, found by the address of their entry.
struct TestSkill {
    uint32_t id, category, stacking, icon;
};
std::map<const void*, AsBuffSkill> g_skills;
const void* Skill(const TestSkill& s) {
    static std::map<uint32_t, TestSkill> store;
    const void* key = &(store[s.id] = s);
    g_skills[key] = AsBuffSkill{key, s.id, s.icon, s.category, s.stacking, u"Skill", nullptr};
    return key;
}
bool ReadTestSkill(const void* skillDef, AsBuffSkill* out) {
    const auto it = g_skills.find(skillDef);
    if (it == g_skills.end())
        return false;
    *out = it->second;
    return true;
}

AsBuffSkill Stacking(uint32_t id, uint32_t stacking) {
    AsBuffSkill skill;
    skill.skillId = id;
    skill.icon = 1000 + id;
    skill.stacking = stacking;
    return skill;
}

// ---- the stacks on a fake clock ----

TEST(AsBuffStacksTest, DurationStackingQueuesWholeDurationsAndARefreshedInstanceGoesFirst) {
    CAsBuffStacks stacks;
    const AsBuffSkill regen = Stacking(7, 0);
    stacks.Add(regen, 1, 0, 8000, 0, false, 0);
    EXPECT_EQ(CAsBuffStacks::Remaining(*stacks.Find(7), 2000), 6000u);
    // A second application adds its whole duration behind the first's rest.
    stacks.Add(regen, 2, 2000, 5000, 0, false, 2000);
    EXPECT_EQ(CAsBuffStacks::Remaining(*stacks.Find(7), 2000), 11000u);
    // Refreshing the second makes it the first: its own time runs now.
    ASSERT_TRUE(stacks.Refresh(7, 2, 3000));
    EXPECT_EQ(stacks.Find(7)->instances[0].id, 2u);
    EXPECT_EQ(CAsBuffStacks::Remaining(*stacks.Find(7), 3000), 5000u + 8000u);
    // Intensity stacks show the longest of their instances instead.
    const AsBuffSkill might = Stacking(5, 1);
    stacks.Add(might, 10, 0, 3000, 0, false, 0);
    stacks.Add(might, 11, 0, 9000, 0, false, 0);
    EXPECT_EQ(CAsBuffStacks::Remaining(*stacks.Find(5), 1000), 8000u);
}

TEST(AsBuffStacksTest, TheServersChangesOfInstancesTheBarDoesNotHoldAreIgnored) {
    // Refreshes, duration changes and removals of instances the bar never
    // got (or of a skill it has no stack of) once dereferenced a missing
    // stack or asserted: they change nothing.
    CAsBuffStacks stacks;
    stacks.Add(Stacking(5, 1), 10, 0, 3000, 0, false, 0);
    EXPECT_FALSE(stacks.Refresh(5, 99, 0));
    EXPECT_FALSE(stacks.SetDuration(5, 99, 1, 0));
    EXPECT_FALSE(stacks.Remove(5, 99, 0));
    EXPECT_FALSE(stacks.Refresh(6, 10, 0));
    EXPECT_FALSE(stacks.Remove(6, 10, 0));
    ASSERT_NE(stacks.Find(5), nullptr);
    EXPECT_EQ(stacks.Find(5)->count, 1u);
    EXPECT_TRUE(stacks.Remove(5, 10, 0));
    EXPECT_EQ(stacks.Find(5), nullptr);
    EXPECT_EQ(stacks.Count(), 0u);
}

TEST(AsBuffStacksTest, CountsShowToTheLimitAndPastItTheStackKeepsCountingButStoresNoMore) {
    CAsBuffStacks stacks;
    const AsBuffSkill might = Stacking(5, 1);
    char16_t text[8];
    const auto shown = [&](float scale) {
        AsBuffCountText(*stacks.Find(5), scale, text);
        return std::u16string(text);
    };
    stacks.Add(might, 1, 0, 1000, 0, false, 0);
    EXPECT_EQ(shown(1), u"");  // one instance: no count
    for (uint32_t id = 2; id <= 99; ++id)
        stacks.Add(might, id, 0, 1000, 0, false, 0);
    EXPECT_EQ(shown(1), u"99");
    stacks.Add(might, 100, 0, 1000, 0, false, 0);
    EXPECT_EQ(shown(1), u"100");
    EXPECT_EQ(shown(0.75f), u"!");  // the small bar's limit
    for (uint32_t id = 101; id <= 1005; ++id)
        stacks.Add(might, id, 0, 1000, 0, false, 0);
    EXPECT_EQ(shown(1), u"!");
    EXPECT_EQ(stacks.Find(5)->count, 1005u);
    EXPECT_EQ(stacks.Find(5)->instances.Count(), AS_BUFF_COUNT_LIMIT);
    // The instances past the kept ones leave as counts.
    for (uint32_t id = 1001; id <= 1005; ++id)
        EXPECT_TRUE(stacks.Remove(5, id, 0));
    EXPECT_EQ(stacks.Find(5)->count, 1000u);
    EXPECT_TRUE(stacks.Remove(5, 1, 0));
    EXPECT_EQ(shown(1), u"999");
    // Duration stacks, and a stacking type the content should not hold
    // (once an assertion), show no count.
    for (uint32_t stacking : {0u, 2u, 7u}) {
        CAsBuffStacks other;
        other.Add(Stacking(9, stacking), 1, 0, 1000, 0, false, 0);
        other.Add(Stacking(9, stacking), 2, 0, 1000, 0, false, 0);
        AsBuffCountText(*other.Find(9), 1, text);
        EXPECT_EQ(std::u16string(text), u"") << stacking;
    }
}

TEST(AsBuffStacksTest, PopInBlinkAndScaleFollowTheClockAndTheStackCount) {
    // The pop-in runs 350 ms from the stack's first sight; a rebuilt bar
    // dates its stacks by their buffs' start, so old ones do not pop again.
    EXPECT_FLOAT_EQ(AsBuffPopIn(1000, 1000), 1.0f);
    EXPECT_FLOAT_EQ(AsBuffPopIn(1000, 1175), 0.5f);
    EXPECT_FLOAT_EQ(AsBuffPopIn(1000, 1350), 0.0f);
    CAsBuffStacks stacks;
    stacks.Add(Stacking(5, 1), 1, 200, 60000, 0, true, 50000);
    EXPECT_EQ(AsBuffPopIn(stacks.Find(5)->firstSeen, 50000), 0.0f);
    stacks.Add(Stacking(6, 1), 1, 200, 60000, 0, false, 50000);
    EXPECT_EQ(AsBuffPopIn(stacks.Find(6)->firstSeen, 50000), 1.0f);
    // Blinking: only under 5.3 s, on the beats where sin(sqrt(r)) is above 0.
    EXPECT_EQ(AsBuffBlinkAlpha(6000), 1.0f);
    EXPECT_EQ(AsBuffBlinkAlpha(5299), std::sin(std::sqrt(5299.0f)) > 0 ? 0.4f : 1.0f);
    uint32_t off = 0, on = 0;
    for (uint32_t r = 0; r < 5300; r += 7)
        (AsBuffBlinkAlpha(r) < 1 ? off : on)++;
    EXPECT_GT(off, 0u);
    EXPECT_GT(on, 0u);
    const struct {
        unsigned stacks;
        bool shrink;
        float scale;
    } cases[] = {{4, true, 1.0f}, {5, true, 1.0f}, {6, true, 0.95f}, {10, true, 0.75f}, {30, true, 0.75f},
                 {10, false, 1.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AsBuffEffectiveScale(1.0f, c.stacks, c.shrink), c.scale) << c.stacks;
}

// ---- the widgets in the frame system ----

class AsTargetTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        AsBuffSetSkillReader(ReadTestSkill);
        m_world.controlled = TG_HERO;
        m_world.Add(TG_HERO, AS_ATTITUDE_FRIENDLY, {0, 0, 0}, u"Hero").isPlayer = true;
        AsAgentFacts& wolf = m_world.Add(TG_WOLF, AS_ATTITUDE_HOSTILE, {-100, 400, 0}, u"Wolf");
        wolf.species = TextCoded{u"A"};
        AddGadget(TG_TURRET, 19, true, false);
        AddGadget(TG_CRATE, 3, false, false);
        AddGadget(TG_BOSS, AS_GADGET_KIND_PROP_BOSS, true, true);
        AddTarget(TG_TURRET_TARGET, TG_TURRET);
        AddTarget(TG_BOSS_TARGET, TG_BOSS);
        AddTarget(TG_LOOSE_TARGET, 0);
        m_world.combatants[TG_WOLF] = &m_wolf;
        m_world.combatants[TG_HERO] = &m_hero;
        m_host = FrameCreate(m_parent, 0x10, 43, AsTargetHostProc, nullptr);
        FrameSetPosSize(m_host, Coord2f{300, 600}, Coord2f{360, 140});
    }
    void TearDown() override {
        FrameDestroy(m_host);
        Update();
        AsBuffSetSkillReader(nullptr);
        g_skills.clear();
        UiCtlTest::TearDown();
    }
    void AddGadget(uint32_t id, uint32_t kind, bool health, bool name) {
        AsAgentFacts& f = m_world.agents[id];
        f = AsAgentFacts{};
        f.id = id;
        f.type = AS_AGENT_GADGET;
        f.gadgetRecord = true;
        f.gadgetKind = kind;
        f.gadgetHealth = f.hasHealth = health;
        f.gadgetName = name;
        f.health = f.shownHealth = 0.8f;
        f.level = 7;
    }
    void AddTarget(uint32_t id, uint32_t gadget) {
        AsAgentFacts& f = m_world.agents[id];
        f = AsAgentFacts{};
        f.id = id;
        f.type = AS_AGENT_ATTACK_TARGET;
        f.gadgetAgent = gadget;
    }
    CAsTargetHost* Host() const { return static_cast<CAsTargetHost*>(FrameGetInstance(m_host)); }
    void Select(uint32_t agent) {
        m_world.target = agent;
        Host()->Refresh();
        Update();
    }
    template <class C>
    C* Piece(uint32_t code) const {
        const uint32_t frame = Host()->GetFrame();
        const uint32_t child = frame ? FrameGetChild(frame, code) : 0;
        return child ? static_cast<C*>(FrameGetInstance(child)) : nullptr;
    }
    static AsTargetKind Kind(uint32_t frame) {
        auto* controller = frame ? static_cast<CCtlController*>(FrameGetInstance(frame)) : nullptr;
        if (dynamic_cast<CAsTargetCharacter*>(controller))
            return AsTargetKind::CHARACTER;
        if (dynamic_cast<CAsTargetGadget*>(controller))
            return AsTargetKind::GADGET;
        return dynamic_cast<CAsTargetPropBoss*>(controller) ? AsTargetKind::BOSS : AsTargetKind::NONE;
    }
    CAsBuff* WolfBuffs() const { return Piece<CAsBuff>(CAsTargetCharacter::BUFFS); }
    static CombatClient::BuffData Buff(const void* skill, uint32_t id, uint32_t start, uint32_t duration) {
        CombatClient::BuffData data;
        data.skillDef = skill;
        data.buffId = id;
        data.applyTime = start;
        data.duration = duration;
        return data;
    }

    CAsTestWorld m_world;
    CTestCombatant m_wolf, m_hero;
    uint32_t m_host = 0;
};

TEST_F(AsTargetTest, TheHostPicksTheFrameOfTheTargetsKind) {
    const struct {
        uint32_t select;
        uint32_t shown;
        AsTargetKind kind;
    } cases[] = {
        {TG_WOLF, TG_WOLF, AsTargetKind::CHARACTER},
        {TG_TURRET, TG_TURRET, AsTargetKind::GADGET},
        // An attack target shows its gadget's frame; one without a gadget
        // clears the frame.
        {TG_TURRET_TARGET, TG_TURRET, AsTargetKind::GADGET},
        {TG_LOOSE_TARGET, 0, AsTargetKind::NONE},
        // A boss gadget (kind 12), or its attack target, gets the wide plate.
        {TG_BOSS, TG_BOSS, AsTargetKind::BOSS},
        {TG_BOSS_TARGET, TG_BOSS, AsTargetKind::BOSS},
        // A gadget with neither health nor a name shows no frame at all.
        {TG_CRATE, TG_CRATE, AsTargetKind::NONE},
        {0, 0, AsTargetKind::NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        Select(c.select);
        EXPECT_EQ(Host()->GetAgent(), c.shown);
        EXPECT_EQ(Kind(Host()->GetFrame()), c.kind);
        EXPECT_EQ(FrameGetNativeSizeOrZero(m_host).x > 0, c.kind != AsTargetKind::NONE);
    }
}

TEST_F(AsTargetTest, ReselectingKeepsTheFrameAndALeavingAgentTakesItAlong) {
    // The opened hook hears each frame the host makes, once.
    static std::vector<std::pair<uint32_t, AsTargetKind>> opened;
    opened.clear();
    AsTargetHostSetOpenedHook([](uint32_t agent, AsTargetKind kind) { opened.emplace_back(agent, kind); });
    Select(TG_WOLF);
    const uint32_t frame = Host()->GetFrame();
    const uint32_t health = FrameGetChild(frame, CAsTargetCharacter::HEALTH);
    ASSERT_NE(health, 0u);
    Select(TG_WOLF);
    EXPECT_EQ(Host()->GetFrame(), frame);
    EXPECT_EQ(FrameGetChild(frame, CAsTargetCharacter::HEALTH), health);
    AsTargetHostSetOpenedHook(nullptr);
    EXPECT_EQ(opened, (std::vector<std::pair<uint32_t, AsTargetKind>>{{TG_WOLF, AsTargetKind::CHARACTER}}));
    // The locked selection stands in while there is no target.
    m_world.locked = TG_TURRET;
    Select(0);
    EXPECT_EQ(Host()->GetAgent(), TG_TURRET);
    m_world.agents.erase(TG_TURRET);
    Update();
    EXPECT_EQ(Host()->GetAgent(), 0u);
    EXPECT_EQ(Host()->GetFrame(), 0u);
}

TEST_F(AsTargetTest, TheCharacterFrameShowsTitleOrSpeciesAndNothingWithoutEither) {
    // A character without a title shows its species' name; a title wins;
    // a species the content lacks (once the assertion "species") gives no
    // line.
    AsAgentFacts& wolf = m_world.agents[TG_WOLF];
    const struct {
        TextCoded title, species;
        const char16_t* shown;
    } cases[] = {
        {TextCoded{}, TextCoded{u"A"}, u"A"},
        {TextCoded{u"B"}, TextCoded{u"A"}, u"B"},
        {TextCoded{}, TextCoded{}, nullptr},
    };
    for (const auto& c : cases) {
        wolf.title = c.title;
        wolf.species = c.species;
        Select(0);
        Select(TG_WOLF);
        const uint32_t text = FrameGetChild(Host()->GetFrame(), CAsTargetCharacter::TEXT);
        EXPECT_EQ(text != 0, c.shown != nullptr);
    }
    AsExpectSize(FrameGetNativeSizeOrZero(Host()->GetFrame()), Coord2f{360, 140});
}

TEST_F(AsTargetTest, PortraitSizesAndProfessionIcons) {
    const struct {
        uint32_t style, size;
    } sizes[] = {{0x2000 | 0x1000, 32}, {0x800 | 0x1000, 64}, {0x1000, 128}, {0, 64}, {0x5400, 128}};
    for (const auto& s : sizes)
        EXPECT_EQ(AsPortraitSize(s.style), s.size) << s.style;
    // Professions 0 and 10 have no icon; an elite specialization's wins
    // outside maps of another mode.
    EXPECT_EQ(AsProfessionIconFile(0), 0u);
    EXPECT_EQ(AsProfessionIconFile(10), 0u);
    EXPECT_EQ(AsProfessionIconFile(1), 130098u);
    EXPECT_EQ(AsProfessionIconFile(9), 587605u);
    EXPECT_EQ(AsProfessionIconFor(3, 555, false), 555u);
    EXPECT_EQ(AsProfessionIconFor(3, 555, true), 130096u);
    EXPECT_EQ(AsProfessionIconFor(10, 0, false), 0u);
    // On the frame: the wolf of profession 2 draws its icon; 0 draws none.
    m_world.agents[TG_WOLF].profession = 2;
    Select(TG_WOLF);
    Update();
    auto* icon = Piece<CAsProfessionIcon>(CAsTargetCharacter::PROFESSION);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetDrawnIcon(), 130106u);
    m_world.agents[TG_WOLF].profession = 0;
    FrameInvalidate(icon->m_frameId);
    Update();
    EXPECT_EQ(icon->GetDrawnIcon(), 0u);
}

TEST_F(AsTargetTest, TheBreakBarDrainsOverHalfASecondAndShowsTheBrokenOverlayInStateTwo) {
    m_wolf.SetBar(1.0f, 0);
    Select(TG_WOLF);
    auto* bar = Piece<CAsBreakBar>(CAsTargetCharacter::BREAK_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->HasBar());
    EXPECT_FLOAT_EQ(bar->GetShownValue(), 1.0f);
    m_wolf.SetBar(0.0f, 0);
    // It drains, never jumps: a tenth of a second in most of it is still
    // there, after half a second nearly none.
    float shown[6] = {};
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 5; ++k)
            Step(0.02f);
        shown[i] = bar->GetShownValue();
    }
    EXPECT_GT(shown[0], 0.4f);
    EXPECT_LT(shown[4], 0.1f);
    for (int i = 1; i < 6; ++i)
        EXPECT_LE(shown[i], shown[i - 1]);
    Update();
    EXPECT_FALSE(bar->GetDrawnOverlay());
    m_wolf.SetBar(0.0f, 2);
    FrameInvalidate(bar->m_frameId);
    Update();
    EXPECT_TRUE(bar->GetDrawnOverlay());
    // Another non-zero state changes only the colours and the icon.
    m_wolf.SetBar(0.5f, 3);
    FrameInvalidate(bar->m_frameId);
    Update();
    EXPECT_FALSE(bar->GetDrawnOverlay());
    // A second bar while one is held (once an assertion): the new one is
    // followed from where it stands.
    m_wolf.SetBar(0.8f, 0, 2);
    EXPECT_FLOAT_EQ(bar->GetShownValue(), 0.8f);
    m_wolf.RemoveBar();
    EXPECT_FALSE(bar->HasBar());
    // The measure keeps the art's proportions.
    AsExpectSize(FrameMeasureOrZero(bar->m_frameId, Coord2f{100, 100}), Coord2f{100, 6.48f});
    m_wolf.Destroy();
    EXPECT_FALSE(m_wolf.Heard());
}

TEST_F(AsTargetTest, TheBuffBarFollowsTheCombatantsBuffsByCategory) {
    const void* might = Skill({5, 0, 1, 291244});
    const void* bleeding = Skill({6, 2, 1, 291245});
    const void* stealth = Skill({8, 4, 0, 291247});    // a category PvP hides on others
    const void* hidden = Skill({9, 5, 0, 291248});     // excluded by default
    const void* noIcon = Skill({10, 0, 0, 0});
    Select(TG_WOLF);
    CAsBuff* buffs = WolfBuffs();
    ASSERT_NE(buffs, nullptr);
    uint32_t id = 1;
    for (const void* skill : {might, bleeding, bleeding, stealth, hidden, noIcon})
        m_wolf.ForwardBuffEvent(4, Buff(skill, id++, m_world.nowMs, 10000));
    EXPECT_EQ(buffs->GetStacks().Count(), 3u);  // might, bleeding, stealth
    EXPECT_EQ(buffs->GetStacks().Find(6)->count, 2u);
    // The target frame's bar keeps its groups on one line: three cells.
    AsExpectSize(FrameMeasureOrZero(buffs->m_frameId, Coord2f{1000, 1000}), Coord2f{96, 32});
    // A removal of an excluded skill, or of an instance never seen, is ignored.
    m_wolf.ForwardBuffEvent(6, Buff(hidden, 5, 0, 0));
    m_wolf.ForwardBuffEvent(6, Buff(bleeding, 77, 0, 0));
    EXPECT_EQ(buffs->GetStacks().Find(6)->count, 2u);
    m_wolf.ForwardBuffEvent(6, Buff(might, 1, 0, 0));
    EXPECT_EQ(buffs->GetStacks().Find(5), nullptr);
    // Under the PvP hiding condition the rebuilt bar of another agent drops
    // category 4; the controlled agent's keeps it.
    m_world.pvpHidesBuffs = true;
    buffs->SetAgent(0);
    EXPECT_EQ(buffs->GetStacks().Count(), 0u);
    buffs->SetAgent(TG_WOLF);
    EXPECT_EQ(buffs->GetExcluded() >> 4 & 1, 1u);
    buffs->SetAgent(TG_HERO);
    EXPECT_EQ(buffs->GetExcluded() >> 4 & 1, 0u);
    m_hero.ForwardBuffEvent(4, Buff(stealth, 20, m_world.nowMs, 10000));
    EXPECT_EQ(buffs->GetStacks().Count(), 1u);
    // The combatant's end empties the bar and ends the listening.
    m_hero.Destroy();
    EXPECT_EQ(buffs->GetStacks().Count(), 0u);
    EXPECT_EQ(buffs->GetAgent(), 0u);
    EXPECT_FALSE(m_hero.Heard());
}

TEST_F(AsTargetTest, AStackUnderTheMouseOpensItsTooltipAndNoneClosesIt) {
    const void* might = Skill({5, 0, 1, 291244});
    Select(TG_WOLF);
    CAsBuff* buffs = WolfBuffs();
    ASSERT_NE(buffs, nullptr);
    m_wolf.ForwardBuffEvent(4, Buff(might, 1, m_world.nowMs, 10000));
    Update();
    Update();
    const Coord2f size = FrameGetSize(buffs->m_frameId);
    ASSERT_GT(size.x, 0);
    EXPECT_NE(buffs->StackAt(size.x / 2, size.y / 2), nullptr);
    EXPECT_EQ(buffs->StackAt(size.x + 5, size.y / 2), nullptr);
    const Coord2f over = FrameLocalToScreen(buffs->m_frameId, Coord2f{size.x / 2, size.y / 2});
    MoveTo(over.x, over.y);
    Update();
    const uint32_t tooltip = buffs->GetTooltip();
    ASSERT_NE(tooltip, 0u);
    // The same tooltip stays while the pointer rests, placed beside it at
    // its content's size, and fades in.
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_EQ(buffs->GetTooltip(), tooltip);
    const Rect2f placed = FrameGetScreenRect(tooltip);
    EXPECT_GT(placed.x1 - placed.x0, 0.0f);
    EXPECT_GT(placed.y1 - placed.y0, 0.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(tooltip), 1.0f);
    EXPECT_TRUE(FrameIsShown(tooltip));
    MoveTo(over.x + 200, over.y + 200);
    Update();
    EXPECT_EQ(buffs->GetTooltip(), 0u);
}

}  // namespace
