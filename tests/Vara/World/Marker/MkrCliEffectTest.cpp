// The world effects markers carry: made with the marker in the visibility
// its agent calls for, standing at the marker's target (on its platform when
// the target is platform-relative) while the marker glides, hung on an
// agent's view, released with the marker, and forgotten when the effect
// context destroys one first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrEffect.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

struct MarkerClient::MarkerEffect {
    int number;
};

namespace {

using MarkerClient::CMarker;
using MarkerClient::MarkerDef;
using MarkerClient::MarkerDesc;
using MarkerClient::MarkerEffect;
using MarkerClient::MarkerPoint;
using Lines = std::vector<std::string>;

const int s_effectDefA = 0, s_effectDefB = 0;

// The effect context as the lines of what it was asked.
class CEffectRecorder final : public MarkerClient::IMarkerEffects, public CTestLines {
public:
    void AddNotify(MarkerClient::IMarkerEffectNotify* notify) override { notifies.push_back(notify); }
    void RemoveNotify(MarkerClient::IMarkerEffectNotify* notify) override {
        const auto found = std::find(notifies.begin(), notifies.end(), notify);
        ASSERT_NE(found, notifies.end());
        notifies.erase(found);
    }
    MarkerEffect* CreateEffect(const void* def, uint32_t visibility, uint32_t agentId, float scale) override {
        effects.push_back(std::make_unique<MarkerEffect>(MarkerEffect{static_cast<int>(effects.size()) + 1}));
        char line[96];
        std::snprintf(line, sizeof line, "create %d def %s visibility %u agent %u scale %.1f", effects.back()->number,
                      def == &s_effectDefA ? "A" : "B", visibility, agentId, scale);
        lines.push_back(line);
        return effects.back().get();
    }
    void ReleaseEffect(MarkerEffect* effect) override { lines.push_back("release " + std::to_string(effect->number)); }
    void PlaceEffect(MarkerEffect* effect, const MarkerPoint& at, uint32_t platformId) override {
        char line[96];
        std::snprintf(line, sizeof line, "place %d at %.2f %.2f %.2f platform %u", effect->number, at.x, at.y, at.z,
                      platformId);
        lines.push_back(line);
    }
    void AttachToAgentView(MarkerEffect* effect, uint32_t agentId) override {
        lines.push_back("attach " + std::to_string(effect->number) + " agent " + std::to_string(agentId));
    }
    // The context destroys an effect on its own: its listeners hear of it.
    void Destroy(MarkerEffect* effect) {
        const std::vector<MarkerClient::IMarkerEffectNotify*> told = notifies;
        for (MarkerClient::IMarkerEffectNotify* notify : told)
            notify->OnEffectDestroyed(effect);
    }

    std::vector<MarkerClient::IMarkerEffectNotify*> notifies;
    std::vector<std::unique_ptr<MarkerEffect>> effects;
};

class MkrCliEffectTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();  // before the fixture makes its property context
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        m_withEffect.effectDef = &s_effectDefA;
        m_otherEffect.effectDef = &s_effectDefB;
        MarkerClient::SetEffects(&m_effects);
    }
    void TearDown() override {
        Markers()->Reset();
        MarkerClient::SetEffects(nullptr);
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    static MarkerClient::CContext* Markers() { return MarkerClientContext(); }
    CMarker* AddAt(const MarkerDef* def, float x, uint32_t section = 0) {
        MarkerDesc desc;
        desc.def = def;
        desc.position = {x, 2, 3, section};
        return Markers()->AddPositionMarker(desc);
    }

    MarkerDef m_withEffect = {1, nullptr, u"icon.tex", 0, 0, false};
    MarkerDef m_otherEffect = {2, u"bang.tex", u"bang.tex", 0, 0, false};
    const MarkerDef m_plain = {3, nullptr, u"icon.tex", 0, 0, false};
    CEffectRecorder m_effects;
};

TEST_F(MkrCliEffectTest, TheEffectStandsAtTheTargetWhileTheMarkerGlidesAndGoesWithIt) {
    CMarker* marker = AddAt(&m_withEffect, 0);
    EXPECT_EQ(m_effects.Take(), (Lines{"create 1 def A visibility 1 agent 0 scale 1.0",
                                       "place 1 at 0.00 2.00 3.00 platform 0"}));
    EXPECT_EQ(marker->GetEffectDef(), &s_effectDefA);
    EXPECT_EQ(marker->GetEffect(), m_effects.effects[0].get());
    // The marker glides; its effect is at the new target from the first frame.
    marker->MoveTo({10, 2, 3, 0}, 0, false);
    Markers()->Advance(0.1f);
    EXPECT_LT(marker->GetPosition().x, 2.0f);
    EXPECT_EQ(m_effects.Take(), (Lines{"place 1 at 10.00 2.00 3.00 platform 0"}));
    // Only a point local to a platform names it: one merely on a section is in the world.
    marker->MoveTo({4, 0, 0, 0xC0000005u}, 0, true);
    marker->Advance(0);
    marker->MoveTo({4, 0, 0, 0x80000005u}, 0, true);
    marker->Advance(0);
    EXPECT_EQ(m_effects.Take(), (Lines{"place 1 at 4.00 0.00 0.00 platform 5", "place 1 at 4.00 0.00 0.00 platform 0"}));
    // Markers without an effect definition make none; removal releases and unregisters.
    AddAt(&m_plain, 1);
    EXPECT_TRUE(m_effects.Take().empty());
    EXPECT_EQ(m_effects.notifies.size(), 1u);
    Markers()->RemovePositionMarker(marker);
    EXPECT_EQ(m_effects.Take(), (Lines{"release 1"}));
    EXPECT_TRUE(m_effects.notifies.empty());
}

TEST_F(MkrCliEffectTest, AnAgentMarkersEffectHangsOnTheAgentsViewAndEveryKindIsReleasedOnReset) {
    MarkerDesc desc;
    desc.agentId = 40;
    desc.def = &m_otherEffect;
    desc.markerType = MarkerClient::MARKER_TYPE_EVENT;
    desc.position = {5, 6, 7, 0};
    Markers()->AddServerAgentMarker(1, desc, 0xFFFFFFFF);
    // No character is controlled here: the agent's effect is seen as anyone's.
    EXPECT_EQ(m_effects.Take(), (Lines{"create 1 def B visibility 1 agent 40 scale 1.0",
                                       "place 1 at 5.00 6.00 7.00 platform 0", "attach 1 agent 40"}));
    Markers()->AddClientAgentMarker(41, &m_withEffect, MarkerClient::MARKER_TYPE_QUEST, 27, false);
    desc.agentId = 0;
    Markers()->AddServerPositionMarker(2, desc, 0xFFFFFFFF);
    AddAt(&m_withEffect, 9);
    m_effects.Take();
    Markers()->Reset();
    Lines released = m_effects.Take();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (Lines{"release 1", "release 2", "release 3", "release 4"}));
    EXPECT_TRUE(m_effects.notifies.empty());
}

TEST_F(MkrCliEffectTest, AnEffectTheEffectContextDestroysIsForgottenAndNotReleasedAgain) {
    CMarker* first = AddAt(&m_withEffect, 0);
    CMarker* second = AddAt(&m_withEffect, 1);
    m_effects.Take();
    // Another effect's destruction leaves the markers as they are.
    MarkerEffect stranger = {99};
    m_effects.Destroy(&stranger);
    EXPECT_EQ(m_effects.notifies.size(), 2u);
    m_effects.Destroy(first->GetEffect());
    EXPECT_EQ(first->GetEffect(), nullptr);
    EXPECT_EQ(second->GetEffect(), m_effects.effects[1].get());
    EXPECT_EQ(m_effects.notifies.size(), 1u);
    // The marker no longer places it, and releases nothing when it goes.
    Markers()->Advance(0.1f);
    EXPECT_EQ(m_effects.Take(), (Lines{"place 2 at 1.00 2.00 3.00 platform 0"}));
    Markers()->RemovePositionMarker(first);
    EXPECT_TRUE(m_effects.Take().empty());
    // A marker made without an effect context has no effect even after one comes.
    MarkerClient::SetEffects(nullptr);
    CMarker* bare = AddAt(&m_withEffect, 2);
    MarkerClient::SetEffects(&m_effects);
    EXPECT_EQ(bare->GetEffect(), nullptr);
    Markers()->RemovePositionMarker(bare);
    EXPECT_TRUE(m_effects.Take().empty());
}

}  // namespace

namespace {

class CReannounceCounter final : public MarkerClient::IMarkerNotify {
public:
    void OnMarkerAdded(CMarker*) override { ++added; }
    unsigned added = 0;
};

TEST_F(MkrCliEffectTest, TheControlledCharactersMarkersSeeTheirEffectsAsItsOwnAndItsWorldValueReannouncesThem) {
    CharClient::CContext* characters = CharClientContext();
    ASSERT_NE(chartest::CreateChar(50, 2u << 28 | 55), nullptr);  // a monster of species 55
    CharClient::CCharacter* hero = characters->CharacterGet(50);
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->FinalizeCreate());
    Markers()->Register();
    characters->SetControlledCharacter(hero);
    // An effect on the controlled character's agent is its own (mode 3).
    Markers()->AddClientAgentMarker(50, &m_withEffect, MarkerClient::MARKER_TYPE_QUEST, 27, false);
    const Lines created = m_effects.Take();
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created[0], "create 1 def A visibility 3 agent 50 scale 1.0");
    // The character's change of world value re-announces every marker.
    CReannounceCounter counter;
    Markers()->AddNotify(&counter);
    hero->SetValueDAndWorld(0, 9);
    EXPECT_EQ(counter.added, 1u);
    // Once the marker context no longer follows it, nothing is re-announced.
    characters->SetControlledCharacter(nullptr);
    hero->SetValueDAndWorld(0, 10);
    EXPECT_EQ(counter.added, 1u);
    Markers()->RemoveNotify(&counter);
    Markers()->Unregister();
}

}  // namespace
