// External-PvP prompts: the prompt each match state shows, the ready check's
// buttons, errors side by side with the ready check, and closing notices on
// prompts that are not there.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/Scenes/Gameplay/GpPvpExternal.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Base of the part's child codes. GetChild takes the raw code, while OnPromptButton takes this
// base plus the raw code.
constexpr uint32_t PEX_FIRST = 800055;

// Stands in for the game: the tests set the match and the penalty, and the counters show what the
// part asked for.
class CFakePexEnv final : public IGpPexEnv {
public:
    bool CurrentMatch(GpPexMatch* out) override {
        *out = match;
        return hasMatch;
    }
    bool LeavePenalty() override { return penalty; }
    uint32_t LeaveWaitMs() override { return 90000; }
    void AcceptMatch() override { ++accepts; }
    void DeclineMatch() override { ++declines; }
    // Keeps the name for the test and creates a real frame under the given code, so the part gets
    // a usable frame id back.
    uint32_t ShowErrorFrame(uint32_t scene, uint32_t code, uint32_t, const char* name) override {
        errorFrames.push_back(name);
        return FrameCreate(scene, 0, code, UiTestPageProc, nullptr);
    }
    FrameProc BodyProc(uint32_t) override { return UiTestPageProc; }
    void FlashWindow() override { ++flashes; }
    void PlayCue(uint32_t) override {}

    GpPexMatch match;
    bool hasMatch = true, penalty = false;
    int accepts = 0, declines = 0, flashes = 0;
    std::vector<std::string> errorFrames;
};

class GpPvpExternalTest : public UiCtlTest {
protected:
    // Kept out of SetUp because Create already opens the prompt for the current match, so a test
    // has to fill in m_env first.
    void Start() { m_part.Create(GpFrameRanges{m_parent, PEX_FIRST, PEX_FIRST + 100000, 500033, 600033, 0, 0}); }
    void Send(uint32_t kind, uint64_t a = 0, uint64_t b = 0) { m_part.Notify(GpPartNotice{kind, a, b, nullptr}); }
    bool Has(uint32_t raw) const { return m_part.GetChild(raw) != 0; }
    // The ready prompt must be open, since its instance is used without a check.
    bool Enabled(uint32_t button) const {
        const auto* prompt = static_cast<CtlPrompt*>(FrameGetInstance(m_part.GetChild(GP_PEX_READY)));
        return FrameIsEnabled(prompt->GetButtonFrame(button));
    }
    CFakePexEnv m_env;
    // Declared after m_env, whose address it keeps, so it is built later and destroyed earlier.
    CGpPvpExternal m_part{&m_env};
};

TEST_F(GpPvpExternalTest, EachMatchStateShowsItsPrompt) {
    struct Case {
        uint32_t state;
        bool voted;
        uint32_t shown;
    };
    // State 3 depends on the vote: the vote prompt before it, the results after it.
    const Case cases[] = {{2, false, GP_PEX_READY}, {3, false, GP_PEX_VOTE}, {3, true, GP_PEX_RESULTS},
                          {4, false, GP_PEX_RESULTS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state * 10 + c.voted);
        // Rebuilds the frame tree by hand for each case, so that no prompt of the last one is
        // left. The local part below then gets the new m_parent.
        UiCtlTest::TearDown();
        UiCtlTest::SetUp();
        CFakePexEnv env;
        env.match.state = c.state;
        env.match.voted = c.voted;
        CGpPvpExternal part(&env);
        part.Create(GpFrameRanges{m_parent, PEX_FIRST, PEX_FIRST + 100000, 500033, 600033, 0, 0});
        // Checks all three prompts, so a second one opened by mistake fails as well.
        for (const uint32_t raw : {GP_PEX_READY, GP_PEX_VOTE, GP_PEX_RESULTS})
            EXPECT_EQ(part.GetChild(raw) != 0, raw == c.shown) << raw;
    }
}

TEST_F(GpPvpExternalTest, TheReadyCheckAcceptsAndItsThirdButtonDoesNothing) {
    m_env.match.state = 2;
    Start();
    ASSERT_TRUE(Has(GP_PEX_READY));
    EXPECT_EQ(m_env.flashes, 1);
    EXPECT_TRUE(Enabled(0));
    EXPECT_FALSE(Enabled(2));

    m_part.OnPromptButton(PEX_FIRST + GP_PEX_READY, 2);
    // The counters can only grow, so a sum of zero means that neither was called.
    EXPECT_EQ(m_env.accepts + m_env.declines, 0);
    m_part.OnPromptButton(PEX_FIRST + GP_PEX_READY, 0);
    EXPECT_EQ(m_env.accepts, 1);
    EXPECT_FALSE(Enabled(0));
    EXPECT_FALSE(Enabled(1));
    EXPECT_FALSE(Enabled(2));  // answering leaves the third button as it was
    // The match is changed before the notice is sent, because the notice carries no data and the
    // part has to read the new state from the environment.
    m_env.match.accepted = true;
    Send(GP_PEX_NOTICE_ACCEPTANCE);
    EXPECT_TRUE(Enabled(2));

    // Declining with a wait to pay asks first; the leave prompt's button declines.
    m_env.penalty = true;
    m_part.OnPromptButton(PEX_FIRST + GP_PEX_READY, 1);
    // With a penalty the ready check's button 1 opens the leave prompt instead of declining, and
    // the count moves only when that prompt is answered.
    EXPECT_EQ(m_env.declines, 0);
    EXPECT_TRUE(Has(GP_PEX_LEAVE));
    m_part.OnPromptButton(PEX_FIRST + GP_PEX_LEAVE, 0);
    EXPECT_EQ(m_env.declines, 1);
}

TEST_F(GpPvpExternalTest, ErrorsOpenTheirPromptsBesideTheReadyCheck) {
    m_env.match.state = 2;
    Start();
    Send(GP_PEX_NOTICE_ERROR, 1027);
    EXPECT_TRUE(Has(GP_PEX_LEAVE));
    EXPECT_TRUE(Has(GP_PEX_READY));
    Send(GP_PEX_NOTICE_ERROR, 164);
    Send(GP_PEX_NOTICE_ERROR, 1093);
    Send(GP_PEX_NOTICE_ERROR, 5);
    EXPECT_TRUE(Has(GP_PEX_ERROR_164));
    EXPECT_TRUE(Has(GP_PEX_ERROR_1093));
    // Of the errors sent, a single one goes through ShowErrorFrame; 1027 opens the leave prompt
    // instead.
    EXPECT_EQ(m_env.errorFrames, (std::vector<std::string>{"Create Roster Error"}));
    // The notice's second value decides: 1 opens no roster prompt, 0 does.
    Send(GP_PEX_NOTICE_ROSTER, 0, 1);
    EXPECT_FALSE(Has(GP_PEX_ROSTER));
    Send(GP_PEX_NOTICE_ROSTER, 0, 0);
    EXPECT_TRUE(Has(GP_PEX_ROSTER));
}

TEST_F(GpPvpExternalTest, ClosingNoticesWithoutPromptsDoNothing) {
    // With no match Create opens no ready check, and the notices below have to cope with its
    // absence.
    m_env.hasMatch = false;
    Start();
    Send(GP_PEX_NOTICE_ENDED);
    Send(GP_PEX_NOTICE_ACCEPTANCE);
    EXPECT_FALSE(Has(GP_PEX_READY));
    Send(GP_PEX_NOTICE_VOTE_DONE);
    // The end of the vote opens the results even though there is no current match.
    EXPECT_TRUE(Has(GP_PEX_RESULTS));
}

}  // namespace
