// The hero button's light (UI flag 0) is shared by the unspent trait points
// and a training track of the profession on offer: spending the last point
// puts it out only when no track is on offer.

#include <gtest/gtest.h>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "tests/Vara/Char/Cli/CharCliBuildContent.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

class QlHeroTraining : public CharCliContentOn<UiCtlTest> {
protected:
    static constexpr uint32_t PROFESSION = 3, POINTS = 60;
    void SetUp() override {
        CharCliContentOn<UiCtlTest>::SetUp();
        PrefReset();  // the flags are kept with the preferences
        UiStartup();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_button);
        UiContextGet()->SetUiFlag(QL_HERO_FLAG_POINTS, false);
        CharCliContentOn<UiCtlTest>::TearDown();
    }
    // A profession of two trait lines whose training track opens at the
    // given level, and the controlled player of it at level 60 (6 points).
    void Start(uint32_t trackLevel) {
        CContentPackBuilder& pack = m_content.pack;
        const uint32_t points = m_content.Progress(POINTS, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 100);
        const uint32_t track = m_content.RewardTrack({.id = 4, .progress = points, .minLevel = trackLevel});
        chartest::WriteProfessionRecord(pack, PROFESSION, {chartest::WriteSpecializationRecord(pack, {.id = 10})},
                                        {7, 8}, {0, 20, 40}, 40, {track});
        ASSERT_TRUE(LoadContent());
        CharClient::CCharacter* character = JoinLocalPlayer(1, 40);
        ASSERT_NE(character, nullptr);
        CharClient::CCoreStats* stats = character->CreateCoreStats();
        stats->SetProfession(PROFESSION);
        ASSERT_TRUE(stats->SetLevel(60));
        Context()->GetControlledPlayer()->CreateRewardTrackMgr();
        m_button = FrameCreate(m_parent, 0x30, 4, QlButtonHeroProc, nullptr);
        Update();
    }
    // The server's full trait report: no traits, these points in lines 7 and 8.
    bool SpendPoints(uint8_t first, uint8_t second) {
        return Feed(MsgPeerWriter(496).Packed(1).Byte(0).Byte(0).Byte(2).Byte(first).Byte(second));
    }
    void SpendAll() {
        CharClient::CTraitMgr& traits = Context()->GetControlledPlayer()->GetTraitMgr();
        ASSERT_EQ(traits.GetUnspentPoints(), 6u);
        ASSERT_TRUE(SpendPoints(2, 1));
        ASSERT_EQ(traits.GetUnspentPoints(), 3u);
        UiContextGet()->SetUiFlag(QL_HERO_FLAG_POINTS, true);
        ASSERT_TRUE(SpendPoints(3, 3));
        ASSERT_EQ(traits.GetUnspentPoints(), 0u);
    }
    static bool Lit() { return UiContextGet()->IsUiFlagSet(QL_HERO_FLAG_POINTS); }
    uint32_t m_button = 0;
};

// Lit by the points waiting, then the last of them spent.
TEST_F(QlHeroTraining, TheLastPointSpentLeavesTheLightOnWhileATrainingTrackIsOnOffer) {
    Start(50);
    SpendAll();
    EXPECT_TRUE(Lit());
}

TEST_F(QlHeroTraining, TheLastPointSpentPutsTheLightOutWhenNoTrackIsOnOfferYet) {
    Start(70);
    SpendAll();
    EXPECT_FALSE(Lit());
}

}  // namespace
