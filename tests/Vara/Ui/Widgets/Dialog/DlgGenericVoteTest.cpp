// The vote dialog over the game's vote, character and mission contexts, as
// the dialog manager opens it for a vote the server starts: its header,
// answer buttons and cancel by vote type and by who the local player is,
// the voters' rows (the owner first where the type says so), the answers
// as the player gives them, late players and the vote's end.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgGenericVote.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Vote/VoteCli.h"
#include "Vara/World/Vote/VoteConst.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgGenericVoteTestFile {

constexpr uint32_t ME = 1, BARD = 2, THIRD = 3, VOTE = 40;

class DlgGenericVoteTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        SwapSlot(PROP_SLOT_VOTE_CLIENT, &m_votes);
        ASSERT_TRUE(ContentContext()) << "the mission context's map needs the content";
        m_mission.EnterMap(ME, 0, 0, 0, false, false);
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        ScnDialogKindSetPanel(DLG_GENERIC_VOTE_SLOT, ScnDialogPanel{DlgGenericVoteProc, DlgGenericVotePageOp});
        CharClient::CContext* characters = CharClientContext();
        ASSERT_TRUE(characters);
        characters->PlayerCreate(ME, u"Tamsin", Guid{}, 0);
        characters->PlayerCreate(BARD, u"Bard", Guid{}, 0);
        Play();
    }
    void TearDown() override {
        m_votes.Reset();
        m_votes.Advance();
        // The slot goes back while the property context that holds it lives.
        RestoreSlot(PROP_SLOT_VOTE_CLIENT);
        DlgSceneTest::TearDown();
    }
    // The server starts the vote: the dialog manager opens the dialog.
    uint32_t Start(uint32_t type, uint32_t owner, std::vector<uint32_t> voters) {
        EXPECT_TRUE(m_votes.OnVoteStarted(VOTE, type, owner, voters.data(), static_cast<unsigned>(voters.size())));
        Settle();
        return Page(DLG_GENERIC_VOTE_DIALOG);
    }
    static uint32_t Buttons(uint32_t page) { return FrameGetChild(page, DLG_GENERIC_VOTE_CHILD_BUTTONS); }
    static uint32_t Voters(uint32_t page) { return FrameGetChild(page, DLG_GENERIC_VOTE_CHILD_VOTERS); }
    static std::vector<uint32_t> ButtonCodes(uint32_t page) {
        std::vector<uint32_t> codes;
        for (uint32_t code = 0; code <= DLG_GENERIC_VOTE_BUTTON_CANCEL; ++code)
            if (FrameGetChild(Buttons(page), code))
                codes.push_back(code);
        return codes;
    }
    // The rows in their order, by player id.
    static std::vector<uint32_t> Rows(uint32_t page) {
        std::vector<uint32_t> rows;
        for (uint32_t row = FrameGetRelated(Voters(page), FRAME_REL_FIRST_CHILD, 0); row;
             row = FrameGetRelated(Voters(page), FRAME_REL_NEXT_CHILD, row))
            if (!FrameIsDestroying(row))
                rows.push_back(FrameGetChildCode(row));
        return rows;
    }
    std::string Name(uint32_t page, uint32_t playerId) {
        Decode();
        return Decoded(FrameGetChild(FrameGetChild(Voters(page), playerId), DLG_GENERIC_VOTE_ROW_NAME));
    }
    VoteClient::CContext m_votes;
};

// Per type, for a voter who did not start it: the header, the answers the
// type allows (types 2 and 4 one, labelled 171861), and for types 0 and 3
// the owner listed first; no cancel for a voter.
TEST_F(DlgGenericVoteTest, TheHeaderTheAnswersAndTheOrderFollowTheVoteType) {
    struct Case {
        uint32_t type, header;
        std::vector<uint32_t> buttons, rows;
        uint32_t firstAnswerText;
    };
    const Case cases[] = {
        {0, 216745, {0, 1}, {BARD, ME}, 47921},
        {1, 171862, {0, 1}, {ME, BARD}, 47921},
        {2, 171879, {0}, {ME, BARD}, 171861},
        {3, 171815, {0, 1}, {BARD, ME}, 47921},
        {4, 171815, {0}, {ME, BARD}, 171861},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const uint32_t page = Start(c.type, BARD, {ME, BARD});
        ASSERT_NE(page, 0u);
        EXPECT_TRUE(Leads(FrameGetChild(page, DLG_GENERIC_VOTE_CHILD_HEADER), c.header));
        EXPECT_NE(FrameGetChild(page, DLG_GENERIC_VOTE_CHILD_DIVIDER), 0u);
        EXPECT_EQ(FrameGetChild(page, DLG_GENERIC_VOTE_CHILD_COUNTDOWN_BAR), 0u) << "no duration";
        EXPECT_EQ(ButtonCodes(page), c.buttons);
        EXPECT_EQ(Rows(page), c.rows);
        EXPECT_TRUE(Leads(FrameGetChild(FrameGetChild(Buttons(page), 0), 0), c.firstAnswerText));
        EXPECT_TRUE(m_votes.OnVoteEnded(VOTE, 0));
        m_votes.Advance();
        EXPECT_TRUE(Closed(DLG_GENERIC_VOTE_DIALOG));
    }
}

// A player who is no voter reads the vote but has nothing to answer; the
// owner of a type that allows it cancels (types 0 and 3), of another type
// only answers.
TEST_F(DlgGenericVoteTest, ANonVoterHasNoButtonsAndTheOwnerCancelsWhereTheTypeAllows) {
    uint32_t page = Start(1, BARD, {BARD, THIRD});
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(ButtonCodes(page).empty());
    EXPECT_EQ(Rows(page), (std::vector<uint32_t>{BARD, THIRD}));
    EXPECT_NE(FrameGetChild(page, DLG_GENERIC_VOTE_CHILD_HEADER), 0u);
    m_votes.OnVoteEnded(VOTE, 0);
    m_votes.Advance();
    ASSERT_TRUE(Closed(DLG_GENERIC_VOTE_DIALOG));

    page = Start(3, ME, {ME, BARD});
    EXPECT_EQ(ButtonCodes(page), (std::vector<uint32_t>{0, 1, DLG_GENERIC_VOTE_BUTTON_CANCEL}));
    // The owner counts as having answered 0.
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(Buttons(page), 0)));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(Buttons(page), 1)));
    m_votes.OnVoteEnded(VOTE, 0);
    m_votes.Advance();
    ASSERT_TRUE(Closed(DLG_GENERIC_VOTE_DIALOG));

    page = Start(1, ME, {ME, BARD});
    EXPECT_EQ(ButtonCodes(page), (std::vector<uint32_t>{0, 1}));
}

// An answer disables its own button and keeps the other; the other answer
// swaps them. The vote holds the local player's answer.
TEST_F(DlgGenericVoteTest, AnAnswerDisablesItsButtonAndEnablesTheOther) {
    const uint32_t page = Start(1, BARD, {ME, BARD});
    ASSERT_NE(page, 0u);
    const uint32_t yes = FrameGetChild(Buttons(page), 0), no = FrameGetChild(Buttons(page), 1);
    EXPECT_TRUE(FrameIsEnabled(yes));
    EXPECT_TRUE(FrameIsEnabled(no));
    ClickFrame(yes);
    EXPECT_EQ(m_votes.FindVote(VOTE)->GetVoterSelection(ME), 0u);
    EXPECT_FALSE(FrameIsEnabled(yes));
    EXPECT_TRUE(FrameIsEnabled(no));
    Settle();
    ClickFrame(no);
    EXPECT_EQ(m_votes.FindVote(VOTE)->GetVoterSelection(ME), 1u);
    EXPECT_TRUE(FrameIsEnabled(yes));
    EXPECT_FALSE(FrameIsEnabled(no));
    // The server's word for the player counts as the player's own.
    m_votes.OnVoterSelection(VOTE, ME, 0);
    EXPECT_FALSE(FrameIsEnabled(yes));
}

// The server may name voters the client has no player for yet: a voter's
// row stands without a name until the player comes; the owner (listed
// first by type 0) has no row until then, and takes the first place.
TEST_F(DlgGenericVoteTest, LatePlayersGetTheirNameAndTheOwnersRowComesWithItsPlayer) {
    const uint32_t page = Start(0, THIRD, {ME, 7});
    ASSERT_NE(page, 0u);
    EXPECT_EQ(Rows(page), (std::vector<uint32_t>{ME, 7}));
    EXPECT_EQ(Name(page, 7), "");
    EXPECT_EQ(Name(page, ME), "Tamsin");
    CharClientContext()->PlayerCreate(7, u"Wren", Guid{}, 0);
    EXPECT_EQ(Name(page, 7), "Wren");
    CharClientContext()->PlayerCreate(THIRD, u"Rook", Guid{}, 0);
    Settle();
    EXPECT_EQ(Rows(page), (std::vector<uint32_t>{THIRD, ME, 7}));
    EXPECT_EQ(Name(page, THIRD), "Rook");
    // A voter who leaves goes from the list; a player who goes leaves the
    // row nameless but in place.
    m_votes.OnVoterLeft(VOTE, 7);
    Settle();
    EXPECT_EQ(Rows(page), (std::vector<uint32_t>{THIRD, ME}));
}

// The dialog opens centred in the scene's dialog area at the size of its
// content (which comes after the dialog is made), and stays so when the area
// is set again before it was first placed.
TEST_F(DlgGenericVoteTest, TheDialogStandsCentredInTheDialogArea) {
    EXPECT_TRUE(m_votes.OnVoteStarted(VOTE, 1, BARD, std::vector<uint32_t>{ME, BARD}.data(), 2));
    m_scene->SetDialogArea(Rect2f{0, 0, 1024, 768});
    Settle();
    const Rect2f r = FrameGetScreenRect(Dialog(DLG_GENERIC_VOTE_DIALOG));
    EXPECT_NEAR((r.x0 + r.x1) / 2, 512, 1);
    EXPECT_NEAR((r.y0 + r.y1) / 2, 384, 1);
    // It holds its header, divider, two rows and the buttons.
    const Rect2f page = FrameGetScreenRect(Page(DLG_GENERIC_VOTE_DIALOG));
    EXPECT_GT(page.y1 - page.y0, 100) << page.y0 << " " << page.y1;
    const Rect2f header = FrameGetScreenRect(FrameGetChild(Page(DLG_GENERIC_VOTE_DIALOG), DLG_GENERIC_VOTE_CHILD_HEADER));
    EXPECT_LE(header.y1, page.y1 + 0.5f);
}

// The dialog opens only for a vote the context runs, and goes with it.
TEST_F(DlgGenericVoteTest, AVoteThatIsNotRunningOpensNothingAndTheEndClosesTheDialog) {
    ScnDialogArgs args;
    args.a = 99;
    Ui::DialogManagerGet()->Open(DLG_GENERIC_VOTE_SLOT, args);
    EXPECT_TRUE(Closed(DLG_GENERIC_VOTE_DIALOG));
    // The instance entry vote is another dialog's.
    EXPECT_EQ(Start(5, BARD, {ME, BARD}), 0u);
    m_votes.OnVoteEnded(VOTE, 0);
    m_votes.Advance();
    EXPECT_NE(Start(2, BARD, {ME, BARD}), 0u);
    EXPECT_TRUE(Ui::DialogManagerGet()->IsDialogOpen(DLG_GENERIC_VOTE_DIALOG));
    m_votes.OnVoteEnded(VOTE, 1);
    m_votes.Advance();
    EXPECT_TRUE(Closed(DLG_GENERIC_VOTE_DIALOG));
}

}  // namespace DlgGenericVoteTestFile
