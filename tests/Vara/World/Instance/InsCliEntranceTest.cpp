// The entrance markers over a fake quest manager: one storyline marker per
// place, hidden near the primary marker and below the quest's level, and
// the primary marker the server places itself.

#include <gtest/gtest.h>

#include <map>

#include "Vara/World/Marker/MkrCliContext.h"
#include "tests/Vara/World/Instance/InsTestSupport.h"

namespace InsTest {
namespace {

using InstanceClient::CEntranceMarker;

// The entrance code sees quests as untyped pointers. In these tests they point to one of these
// records, and the fake casts them back.
struct FakeQuest {
    uint32_t level;
    std::vector<InsPosition> steps;  // a connection point per step
};

// Answers the entrance code from plain fields, so a test describes a whole storyline by filling
// quests and pointing active at one of them.
class CFakeQuests final : public InstanceClient::IEntranceQuests {
public:
    bool HasQuestManager() override { return true; }
    const void* GetActiveQuest() override { return active; }
    // The step is written even without an active quest. The return value alone says whether it
    // counts.
    bool GetActiveStep(uint32_t* step) override {
        *step = activeStep;
        return active != nullptr;
    }
    // The storyline is known by its address only, so an int serves as well as a real object would.
    const void* GetStoryline(const void* quest) override { return quest ? &storyline : nullptr; }
    const void* GetActiveStoryline() override { return &storyline; }
    bool HasStorylineProgress() override { return true; }
    unsigned GetStorylineQuestCount(const void*) override { return static_cast<unsigned>(quests.size()); }
    // The address points into the vector, as active does. Adding or removing quests after a map is
    // entered could leave such pointers dangling, so the tests fill the vector first.
    const void* GetStorylineQuest(const void*, unsigned index) override { return &quests.at(index); }
    unsigned GetStepCount(const void* quest) override {
        return static_cast<unsigned>(static_cast<const FakeQuest*>(quest)->steps.size());
    }
    uint32_t GetQuestLevel(const void* quest) override { return static_cast<const FakeQuest*>(quest)->level; }
    // A step past the last has no connection point; the output is then left as it was.
    bool FindConnectionPoint(const void* quest, uint32_t step, InsPosition* out) override {
        const FakeQuest* q = static_cast<const FakeQuest*>(quest);
        if (step >= q->steps.size())
            return false;
        *out = q->steps[step];
        return true;
    }
    const MarkerClient::MarkerDef* GetMarkerDef(bool storylineMarker) override {
        return storylineMarker ? &storylineDef : &primaryDef;
    }

    std::vector<FakeQuest> quests;
    const FakeQuest* active = nullptr;
    uint32_t activeStep = 0;
    int storyline = 0;
    // The two definitions are separate objects, so a test can tell by address which kind of marker
    // was put on the map.
    MarkerClient::MarkerDef storylineDef{1, nullptr, u"storyline.tex", 0, 0, false};
    MarkerClient::MarkerDef primaryDef{2, nullptr, u"primary.tex", 0, 0, false};
};

// Puts the fake quests behind the entrance code for the length of one test.
class InsCliEntranceTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        InstanceClient::InstanceClientSetEntranceQuests(&m_quests);
    }
    void TearDown() override {
        // The entrance lets go of its markers first, while the quests and the marker context are
        // still in place. The base class is torn down last, because the context belongs to its
        // set-up.
        Entrance().Reset();
        InstanceClient::InstanceClientSetEntranceQuests(nullptr);
        MarkerClientContext()->Reset();
        InstanceTest::TearDown();
    }
    static InstanceClient::CEntrance& Entrance() { return Context()->GetEntrance(); }
    // Which storyline markers stand on the map, as "quest level:shown".
    std::vector<std::string> Storyline() {
        std::vector<std::string> out;
        for (unsigned i = 0; i < Entrance().GetStorylineMarkerCount(); ++i) {
            const CEntranceMarker& marker = Entrance().GetStorylineMarker(i);
            const uint32_t level = static_cast<const FakeQuest*>(marker.GetQuest())->level;
            out.push_back(std::to_string(level) + (marker.GetShown() ? ":shown" : ":hidden"));
        }
        return out;
    }
    CFakeQuests m_quests;
};

TEST_F(InsCliEntranceTest, TwoEntrancesFiveUnitsApartAreOneMarkerOfTheLowerLevelQuest) {
    // The first two entrances are 4 and 3 units apart along the axes, so 5 in a straight line, and
    // share one marker. Level 20 takes it over from level 30. The active quest's entrance at 500
    // is far from both, so its primary marker hides only the storyline marker of level 40.
    m_quests.quests = {{30, {{100, 0, 0, 0}}}, {20, {{104, 3, 0, 0}}}, {40, {{500, 0, 0, 0}}}};
    m_quests.active = &m_quests.quests[2];
    EnterInstance(MAP_OPEN, {});
    EXPECT_EQ(Storyline(), (std::vector<std::string>{"20:shown", "40:hidden"}));
    ASSERT_EQ(Entrance().GetStorylineMarkerCount(), 2u);
    const MarkerClient::CMarker* shown = Entrance().GetStorylineMarker(0).GetShown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPosition().x, 100.0f);  // the first entrance's place
    EXPECT_EQ(shown->GetMarkerDef(), &m_quests.storylineDef);
}

// The entrances lie at the origin, 9 units away and 11 units away. The second is near enough to
// merge into the first and gets no marker of its own, while the third stays separate.
TEST_F(InsCliEntranceTest, StorylineMarkersNearThePrimaryMarkerAreHidden) {
    m_quests.quests = {{10, {{0, 0, 0, 0}}}, {11, {{9, 0, 0, 0}}}, {12, {{0, 11, 0, 0}}}};
    m_quests.active = &m_quests.quests[0];
    EnterInstance(MAP_OPEN, {});
    // The first quest's own entrance is the primary marker's place too.
    EXPECT_EQ(Storyline(), (std::vector<std::string>{"10:hidden", "12:shown"}));
    ASSERT_NE(Entrance().GetPrimary().GetShown(), nullptr);
    EXPECT_EQ(Entrance().GetPrimary().GetShown()->GetMarkerDef(), &m_quests.primaryDef);
    // The active quest moves on to the third quest's entrance.
    m_quests.active = &m_quests.quests[2];
    // The quest is swapped in the fake, so the entrance has to be told. The primary marker moves
    // 11 units, which is enough to free the first marker and to cover the third.
    Entrance().OnActiveQuestChanged();
    EXPECT_EQ(Storyline(), (std::vector<std::string>{"10:shown", "12:hidden"}));
}

// A quest above the player's level keeps its marker but does not show it. The marker listens for
// level changes until the level is reached and then stops.
TEST_F(InsCliEntranceTest, AMarkerBelowTheQuestsLevelShowsWhenThePlayerReachesIt) {
    m_quests.quests = {{50, {{0, 0, 0, 0}}}};
    m_quests.active = &m_quests.quests[0];
    m_world.level = 49;
    EnterInstance(MAP_OPEN, {});
    EXPECT_EQ(Entrance().GetPrimary().GetShown(), nullptr);
    EXPECT_TRUE(Entrance().GetPrimary().GetFlags() & CEntranceMarker::FLAG_LEVEL_LOW);
    // Hidden by the level here, since no primary marker is on the map yet. The same text further
    // down has a different cause.
    EXPECT_EQ(Storyline(), (std::vector<std::string>{"50:hidden"}));
    m_world.level = 50;
    Entrance().OnLevelChanged();
    EXPECT_NE(Entrance().GetPrimary().GetShown(), nullptr);
    EXPECT_FALSE(Entrance().GetPrimary().IsListeningToLevel());
    // The storyline marker is held back by the primary marker beside it now.
    EXPECT_EQ(Storyline(), (std::vector<std::string>{"50:hidden"}));
}

TEST_F(InsCliEntranceTest, OnAServerPlacedInstanceThePrimaryMarkerWaitsForTheServersPosition) {
    m_quests.quests = {{10, {{0, 0, 0, 0}}}};
    m_quests.active = &m_quests.quests[0];
    // Instance flag 0 makes the server place the entrance. The active quest has a connection point
    // at the origin, but neither a storyline marker nor the primary one is put there.
    EnterInstance(MAP_INSTANCE, {}, 1);
    EXPECT_EQ(Entrance().GetStorylineMarkerCount(), 0u);
    EXPECT_EQ(Entrance().GetPrimary().GetShown(), nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(683).Dword(Bits(7)).Dword(Bits(8)).Dword(Bits(9)).Dword(0)));
    const MarkerClient::CMarker* shown = Entrance().GetPrimary().GetShown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPosition().y, 8.0f);
    // A position that is not finite is dropped.
    EXPECT_EQ(DropsDuring([&] {
                  // 0x7FC00000 is the bit pattern of a float that is not a number. One such
                  // coordinate is enough to drop the whole position, although the others are plain
                  // zeros.
                  EXPECT_TRUE(Feed(MsgPeerWriter(683).Dword(0x7FC00000).Dword(0).Dword(0).Dword(0)));
              }),
              1u);
    // Leaving the map takes the marker away.
    Context()->OnMapLeft();
    EXPECT_EQ(Entrance().GetPrimary().GetShown(), nullptr);
    // From here on the pointer serves as an address to look up, not as a marker to read, because
    // leaving the map has taken the marker away.
    EXPECT_FALSE(MarkerClientContext()->HoldsPositionMarker(shown));
}

}  // namespace
}  // namespace InsTest
