// The experience bar's value over the real character client: core stats and
// gains fed as the game server sends them.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "Vara/Const/ConstTable.h"
#include "Vara/Ui/Services/Experience/Experience.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

struct CBar final : Ui::IExperienceBar {
    void ReceivePiece(void* owner, uint32_t, uint32_t amount) override {
        EXPECT_EQ(owner, this);
        pieces.push_back(amount);
    }
    void OnExperienceChanged(uint32_t previous, uint32_t reason) override {
        lines.push_back("xp " + std::to_string(previous) + "->" +
                        std::to_string(Ui::ExperienceContextGet()->GetExperience()) + " r" + std::to_string(reason));
    }
    void OnLevelChanged(uint32_t previous) override {
        lines.push_back("level " + std::to_string(previous) + "->" +
                        std::to_string(Ui::ExperienceContextGet()->GetLevel()));
    }
    std::vector<uint32_t> pieces;
    std::vector<std::string> lines;
};

struct CPendingListener final : Ui::IExperienceContextNotify {
    void OnExperiencePending(uint32_t reason, uint32_t amount) override {
        heard.push_back(std::to_string(reason) + ":" + std::to_string(amount));
    }
    void OnExperienceReleased(uint32_t reason, uint32_t amount, uint32_t target) override {
        heard.push_back("released " + std::to_string(reason) + ":" + std::to_string(amount) + " to " +
                        std::to_string(target));
    }
    std::vector<std::string> heard;
};

class ExperienceContext : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        JoinLocalPlayer(1, HERO);
        ASSERT_TRUE(Feed(MsgPeerWriter(147).Packed(HERO).Raw(std::string(45, '\x01')).Byte(2).Byte(2).Byte(3)));
        ASSERT_TRUE(Feed(Experience(1000, 1)));
    }
    void TearDown() override {
        Ui::CExperienceContext* context = Ui::ExperienceContextGet();
        if (context->HasExperienceBar())
            context->ClearExperienceBar(&bar);
        for (uint32_t reason = 0; reason < Ui::EXPERIENCE_REASONS; ++reason)
            if (context->IsExperienceEventRegistered(reason))
                context->UnregisterExperienceEvent(reason);
        CharCliLocalTest::TearDown();
    }
    static std::string Experience(uint32_t value, uint8_t reason) {
        return MsgPeerWriter(155).Packed(HERO).Packed(value).Packed(0).Byte(reason);
    }
    static constexpr uint32_t HERO = 40;
    CBar bar;
};

}  // namespace

TEST(ExperiencePieces, OnePiecePerPercentTheLastTakingTheRest) {
    const struct {
        uint32_t amount, span;
        std::vector<uint32_t> pieces;
    } cases[] = {
        {250, 10000, {83, 83, 84}},
        {100, 10000, {100}},
        {0, 10000, {0}},
        {50, 99, {50}},  // a span without a whole percent: one piece
    };
    for (const auto& c : cases) {
        uint32_t pieces[100];
        const unsigned count = Ui::ExperiencePieces(c.amount, c.span, pieces, 100);
        EXPECT_EQ(std::vector<uint32_t>(pieces, pieces + count), c.pieces) << c.amount << " in " << c.span;
    }
    // A gain of many levels is still at most a hundred sparkles, and all of it.
    uint32_t pieces[100];
    const unsigned count = Ui::ExperiencePieces(1000001, 10000, pieces, 100);
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(std::accumulate(pieces, pieces + count, 0u), 1000001u);
}

TEST_F(ExperienceContext, RegisteredGainsWaitForTheirPanelOthersMoveTheBarAtOnce) {
    Ui::CExperienceContext* context = Ui::ExperienceContextGet();
    ASSERT_TRUE(context->SetExperienceBar(&bar));
    EXPECT_EQ(context->GetExperience(), 1000u);
    EXPECT_EQ(context->GetLevel(), 2u);
    CPendingListener listener;
    context->RegisterNotify(&listener);
    context->RegisterExperienceEvent(5);

    ASSERT_TRUE(Feed(Experience(1100, 1)));  // not registered: at once
    ASSERT_TRUE(Feed(Experience(1350, 5)));  // held back
    ASSERT_TRUE(Feed(Experience(1400, 5)));
    EXPECT_EQ(bar.lines, (std::vector<std::string>{"xp 1000->1100 r1"}));
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"5:250", "5:50"}));
    EXPECT_EQ(context->GetExperience(), 1100u);

    // Consumed with a sparkly owner: one piece per percent of level 2's span.
    context->SetSparklyOwner(&bar);
    context->ConsumePendingExperience(5, 7);
    const uint32_t percent = (ConstGetExperienceForLevel(3) - ConstGetExperienceForLevel(2)) / 100;
    EXPECT_EQ(bar.pieces.size(), (250 + percent - 1) / percent);
    EXPECT_EQ(std::accumulate(bar.pieces.begin(), bar.pieces.end(), 0u), 250u);
    // Discarded: the value moves without sparkles.
    bar.pieces.clear();
    context->DiscardPendingExperience(5);
    EXPECT_TRUE(bar.pieces.empty());
    context->DiscardPendingExperience(5);  // nothing left of that reason
    // Only the consumed gain is told released; the discarded one is not.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"5:250", "5:50", "released 5:250 to 7"}));
    EXPECT_EQ(bar.lines, (std::vector<std::string>{"xp 1000->1100 r1", "xp 1100->1350 r5", "xp 1350->1400 r5"}));
    context->ClearSparklyOwner(&bar);

    // The top level re-reads the whole value; what waited is already in it.
    ASSERT_TRUE(Feed(Experience(1500, 5)));
    ASSERT_EQ(context->GetPendingCount(), 1u);
    ASSERT_TRUE(Feed(MsgPeerWriter(152).Packed(HERO).Byte(80)));
    EXPECT_EQ(context->GetLevel(), 80u);
    EXPECT_EQ(context->GetExperience(), 1500u);
    bar.lines.clear();
    context->ConsumePendingExperience(5, 0);
    EXPECT_TRUE(bar.lines.empty());
    EXPECT_EQ(context->GetExperience(), 1500u);
    EXPECT_EQ(listener.heard.back(), "5:100");  // what it held is already in the value: nothing released

    context->UnregisterNotify(&listener);
    context->ClearExperienceBar(&bar);
    EXPECT_EQ(context->GetExperience(), 0u);
    EXPECT_TRUE(context->IsExperienceEventRegistered(5));  // the reasons stay
}

TEST_F(ExperienceContext, WithoutACharacterNoBarIsInstalledAndTheCoreStatsGoingAwayUnbind) {
    Ui::CExperienceContext* context = Ui::ExperienceContextGet();
    ASSERT_TRUE(context->SetExperienceBar(&bar));
    ASSERT_TRUE(Feed(One(148, HERO)));  // the core stats go
    ASSERT_TRUE(Feed(Experience(2000, 1)));
    EXPECT_TRUE(bar.lines.empty());
    context->ClearExperienceBar(&bar);
    EXPECT_FALSE(context->SetExperienceBar(&bar));
    EXPECT_FALSE(context->HasExperienceBar());
}
