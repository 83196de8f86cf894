// The target frames and the damage trim drawn through the OpenGL back end
// (Mesa's software rasteriser) with the generated interface art and read
// back against PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// them again).
//
// The Wolf's frame: the dark plate with the portrait's gilt ring, its name
// in red over its health bar with two fifths gone, its break bar under it
// at 0.45 (teal over the dark groove), and one line of buffs: Might, and
// Bleeding with a count of 3. The turret's gadget plate: its bar at four
// fifths. The boss's wide plate, for its attack target. The damage trim after a hit from the left: a red glow along the
// left edge.

#include <utility>

#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/Ui/Widgets/AgentStatus/AsTarget.h"
#include "Vara/Ui/Widgets/VaraPanel/GpnTrimming.h"
#include "Services/TagList/TagList.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"
#include "tools/ContentServer/ContentSet.h"

namespace {

using namespace Ui::AgentStatus;

// The Wolf as a combatant: its break bar and the buff events a test sends.
class CGlWolf final : public CombatClient::ICombatant {
public:
    uint32_t GetStat2() const override { return 0; }
    uint32_t GetCappedStat2() const override { return 0; }
    CAgent* GetAgent() const override { return nullptr; }
    uint32_t GetStat1() const override { return 0; }
    uint32_t GetStat8() const override { return 0; }
    const CombatClient::BreakBar* GetBreakBar() const override { return &bar; }
    CombatClient::CombatHandle* GetCombatHandle() const override { return nullptr; }
    CharClient::CCharacter* GetCharacter() const override { return nullptr; }
    uint32_t GetLevel() const override { return 1; }
    uint32_t GetStat7() const override { return 0; }
    uint32_t GetStat9() const override { return 0; }
    uint32_t GetStat5() const override { return 0; }
    float GetLevelScale() const override { return 0; }
    uint32_t GetStat6() const override { return 0; }
    bool AddCombatantNotify(CombatClient::ICombatantNotify* n) override {
        m_notify.Add(n);
        return true;
    }
    bool RemoveCombatantNotify(CombatClient::ICombatantNotify* n) override { return m_notify.Remove(n); }
    void ForwardEvent(uint32_t, uint32_t) override {}
    void ForwardBuffEvent(uint32_t, const CombatClient::BuffData& buff) override {
        m_notify.Notify(&CombatClient::ICombatantNotify::OnBuffAdded, static_cast<CombatClient::ICombatant*>(this),
                        std::cref(buff));
    }
    CombatClient::BreakBar bar{1, 0, 0, 0.45f};

private:
    TTagList<CombatClient::ICombatantNotify> m_notify;
};

const int GL_MIGHT = 0, GL_BLEEDING = 0;
bool GlSkill(const void* skillDef, AsBuffSkill* out) {
    *out = AsBuffSkill{};
    out->skillDef = skillDef;
    if (skillDef == &GL_MIGHT)
        *out = AsBuffSkill{skillDef, 5, CONTENT_SET_ICON_MIGHT, 0, 1, nullptr, nullptr};
    else if (skillDef == &GL_BLEEDING)
        *out = AsBuffSkill{skillDef, 6, CONTENT_SET_ICON_BLEEDING, 2, 1, nullptr, nullptr};
    else
        return false;
    return true;
}

bool GlHitFromTheLeft(Ui::GpnTrimValues* out) {
    *out = Ui::GpnTrimValues{};
    out->hit[1] = 0.1f;
    return true;
}

// The downed state's status glow (T3) at its full strength.
bool GlDowned(Ui::GpnTrimValues* out) {
    *out = Ui::GpnTrimValues{};
    out->t[2] = 1.0f;
    return true;
}

class GlUiTargetFramesGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, AS_TEXT_NUMBER, u"%num1%");
        m_strings.Set(0, AS_TEXT_EMPTY, u"");
        m_strings.Set(0, AS_TEXT_LITERAL, u"%str1%");
        m_strings.Set(0, AS_TEXT_GENDER_0, u"");
        m_strings.Set(0, AS_TEXT_GENDER_1, u"");
        AsBuffSetSkillReader(GlSkill);
        m_world.controlled = 50;
        m_world.Add(50, AS_ATTITUDE_FRIENDLY, {0, 0, 0}, u"Hero").isPlayer = true;
        AsAgentFacts& wolf = m_world.Add(51, AS_ATTITUDE_HOSTILE, {-150, -400, 0}, u"Wolf");
        wolf.health = wolf.shownHealth = 0.6f;
        AsAgentFacts& turret = m_world.agents[71];
        turret.id = 71;
        turret.type = AS_AGENT_GADGET;
        turret.gadgetRecord = turret.gadgetHealth = turret.hasHealth = true;
        turret.gadgetKind = 19;
        turret.health = turret.shownHealth = 0.8f;
        turret.attitude = AS_ATTITUDE_HOSTILE;
        // A boss gadget (kind 12) named "Warden", at seven tenths, and the
        // attack target that stands for it.
        AsAgentFacts& boss = m_world.Add(72, AS_ATTITUDE_HOSTILE, {100, -300, 0}, u"Warden");
        boss.type = AS_AGENT_GADGET;
        boss.gadgetRecord = boss.gadgetHealth = boss.hasHealth = boss.gadgetName = true;
        boss.gadgetKind = AS_GADGET_KIND_PROP_BOSS;
        boss.health = boss.shownHealth = 0.7f;
        boss.level = 12;
        AsAgentFacts& bossTarget = m_world.agents[73];
        bossTarget.id = 73;
        bossTarget.type = AS_AGENT_ATTACK_TARGET;
        bossTarget.gadgetAgent = 72;
        m_world.combatants[51] = &m_wolf;
        AsControllerGet()->Initialize();
    }
    void StopArtUi() override {
        for (uint32_t frame : {m_host, m_trim})
            if (frame)
                FrameDestroy(frame);
        FrameUpdate(0, 0, 0);
        AsControllerGet()->Shutdown();
        AsBuffSetSkillReader(nullptr);
        Ui::GpnDamageTrimSetValueSource(nullptr);
    }
    void Host(uint32_t target) {
        m_world.target = target;
        m_host = FrameCreate(FrameGetRootId(), 0x10, 43, AsTargetHostProc, nullptr);
        const Coord2f n = FrameGetNativeSizeOrZero(m_host);
        FrameSetPosSize(m_host, Coord2f{(WIDTH - n.x) / 2, HEIGHT - n.y}, n);
    }
    void Settle() {
        for (int i = 0; i < 30; ++i) {
            m_world.nowMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
        GlUiGeneratedArt::Settle();
    }
    static CombatClient::BuffData Buff(const void* skill, uint32_t id, uint32_t now) {
        CombatClient::BuffData data;
        data.skillDef = skill;
        data.buffId = id;
        data.applyTime = now;
        data.duration = 60000;
        return data;
    }
    CAsTestWorld m_world;
    CGlWolf m_wolf;
    uint32_t m_host = 0, m_trim = 0;
};

TEST_F(GlUiTargetFramesGolden, TheWolfsFrameWithHealthBreakBarAndBuffs) {
    Host(51);
    m_wolf.ForwardBuffEvent(4, Buff(&GL_MIGHT, 1, m_world.nowMs));
    for (uint32_t id = 2; id <= 4; ++id)
        m_wolf.ForwardBuffEvent(4, Buff(&GL_BLEEDING, id, m_world.nowMs));
    Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-target-wolf"));
}

TEST_F(GlUiTargetFramesGolden, TheTurretsGadgetPlate) {
    Host(71);
    Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-target-turret"));
}

// The boss's attack target selected: the boss's wide plate with its name
// and health.
TEST_F(GlUiTargetFramesGolden, TheBossesWidePlate) {
    Host(73);
    Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-target-boss"));
}

TEST_F(GlUiTargetFramesGolden, TheDamageTrimGlowsAlongTheEdgeAHitCameFrom) {
    Ui::GpnDamageTrimSetValueSource(GlHitFromTheLeft);
    m_trim = FrameCreate(FrameGetRootId(), 0, 5, Ui::GpnDamageTrimmingProc, nullptr);
    FrameSetPosSize(m_trim, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    Settle();
    EXPECT_EQ(static_cast<Ui::CGpnDamageTrimming*>(FrameGetInstance(m_trim))->GetDrawnQuads(), 1u);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-damage-trim"));
}

// The status glow's quads reach 512 units in from each edge, more than half
// the screen: its art keeps the glow to the edges, and the middle of the
// view stays clear.
TEST_F(GlUiTargetFramesGolden, TheStatusGlowKeepsToTheScreensEdges) {
    Ui::GpnDamageTrimSetValueSource(GlDowned);
    m_trim = FrameCreate(FrameGetRootId(), 0, 5, Ui::GpnDamageTrimmingProc, nullptr);
    FrameSetPosSize(m_trim, Coord2f{0, 0}, Coord2f{WIDTH, HEIGHT});
    Settle();
    EXPECT_EQ(static_cast<Ui::CGpnDamageTrimming*>(FrameGetInstance(m_trim))->GetDrawnQuads(), 4u);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-damage-trim-status"));
    const int w = static_cast<int>(WIDTH), h = static_cast<int>(HEIGHT);
    for (const auto& at : {std::pair{w / 2, h / 2}, std::pair{w / 2 - 80, h / 2}, std::pair{w / 2, h / 2 - 20}})
        EXPECT_TRUE(GlUiNear(frame, at.first, at.second, 16, 32, 64)) << "the clear at " << at.first << ", " << at.second;
    for (const auto& at : {std::pair{1, h / 2}, std::pair{w - 2, h / 2}, std::pair{w / 2, 1}, std::pair{w / 2, h - 2}}) {
        const uint8_t* p = frame.At(at.first, at.second);
        EXPECT_GT(p[0], 120) << "purple along the edge at " << at.first << ", " << at.second;
        EXPECT_GT(p[2], 120) << at.first << ", " << at.second;
    }
}

}  // namespace

