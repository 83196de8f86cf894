// The play's hint host: optional hints wait for a controlled player, and a
// hint the player closes is remembered as seen by that character only.
#include <gtest/gtest.h>

#include "Vara/Main/MainHintHost.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

// Runs hint calls against a local character world with the play's hint host installed. Each test
// joins a local player, shows a hint through the shared hint context, closes it, then asks whether
// it counts as seen.
class MainHintHostTest : public CharCliLocalTest {
protected:
    void SetUp() override {
        // The static initialiser starts the hint context once per process, so later tests in the
        // same run reuse it.
        static const bool started = (HintContextStartup(), true);
        (void)started;
        CharCliLocalTest::SetUp();
        MainHintHostInstall();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the host goes before the character world beneath it.
        MainHintHostRemove();
        CharCliLocalTest::TearDown();
    }
    static HintClient::CContext* Hints() { return HintClientContext(); }
};

TEST_F(MainHintHostTest, AnOptionalHintWaitsForAPlayerAndClosingItMarksItSeenForThatCharacter) {
    HintClient::HintDef hint;
    hint.id = 4101;
    hint.kind = 1;
    hint.text = u"Choose a specialization.";
    ASSERT_NE(Hints(), nullptr);
    EXPECT_FALSE(Hints()->HintCanShow(&hint)) << "no controlled player yet";

    ASSERT_NE(JoinLocalPlayer(1, 50, u"Hinted"), nullptr);
    EXPECT_TRUE(Hints()->HintCanShow(&hint));
    Hints()->HintShow(&hint);
    EXPECT_EQ(Hints()->GetCurrentHint(), &hint);
    // Showing alone does not mark a hint seen; only the Dismiss below does.
    EXPECT_FALSE(Hints()->HintHasSeen(&hint));

    Hints()->Dismiss(&hint);
    EXPECT_EQ(Hints()->GetCurrentHint(), nullptr);
    EXPECT_TRUE(Hints()->HintHasSeen(&hint));

    // A forced close (flag 1) of another hint records nothing.
    HintClient::HintDef other;
    other.id = 4102;
    other.kind = 1;
    Hints()->HintShow(&other);
    Hints()->HintDismiss(&other, 1);
    EXPECT_FALSE(Hints()->HintHasSeen(&other));
}

TEST_F(MainHintHostTest, AnotherCharacterHasNotSeenTheHint) {
    HintClient::HintDef hint;
    hint.id = 4103;
    hint.kind = 1;
    ASSERT_NE(JoinLocalPlayer(1, 50, u"First"), nullptr);
    Hints()->HintShow(&hint);
    Hints()->Dismiss(&hint);
    // Without this check, the final expectation would also pass if closing recorded nothing at
    // all.
    ASSERT_TRUE(Hints()->HintHasSeen(&hint));
    Context()->RemoveAll();

    // Same hint, id 4103, but a different character.
    ASSERT_NE(JoinLocalPlayer(2, 51, u"Second"), nullptr);
    EXPECT_FALSE(Hints()->HintHasSeen(&hint));
}

}  // namespace
