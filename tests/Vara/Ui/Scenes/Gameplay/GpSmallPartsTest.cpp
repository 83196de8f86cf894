// The tournament and WvW parts of the gameplay scene.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Vara/Ui/Scenes/Gameplay/GpTournament.h"
#include "Vara/Ui/Scenes/Gameplay/GpWvw.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Drives the tournament and WvW gameplay parts on test frames, with a fake environment behind each
// one. A test creates a part over a range of frame codes, feeds it notices or an arrange call,
// then looks at the children it made and at what the fake recorded. The fakes answer from public
// fields, so a test sets those before the step that reads them. Each fake has to outlive its part,
// which is given a pointer to it.
constexpr uint32_t TOURNAMENT_FIRST = 900056, WVW_FIRST = 1100058;

// Starts in state 3, one of the states that show no box, so tests about errors and portals begin
// without one. Errors, chat lines and acknowledgements are only recorded.
class CFakeTournamentEnv final : public IGpTournamentEnv {
public:
    uint32_t State() override { return state; }
    void AcknowledgeState() override { ++acks; }
    bool MapOtherMode() override { return otherMode; }
    uint32_t ErrorKindForCode(uint16_t) override { return kindForCode; }
    uint32_t ShowErrorFrame(uint32_t, uint32_t, uint32_t code, const char* name) override {
        frames.push_back({name, code});
        return 0;
    }
    // Adds just the terminator, so the link is an empty but well-formed string.
    void GuidLinkText(const uint8_t[16], TArray<char16_t>* text) override { text->Add(0); }
    // Keeps the channel alone; the chat tests check that a line was posted and where, not its
    // wording.
    void PostChat(uint32_t channel, const char16_t*) override { chats.push_back(channel); }

    uint32_t state = 3, kindForCode = 18;
    bool otherMode = false;
    int acks = 0;
    std::vector<std::pair<std::string, uint32_t>> frames;
    std::vector<uint32_t> chats;
};

class GpTournamentTest : public UiCtlTest {
protected:
    void Start() { m_part.Create(GpFrameRanges{m_parent, TOURNAMENT_FIRST, TOURNAMENT_FIRST + 100000, 0, 1, 0, 0}); }
    // The error lives on this stack frame and the notice carries only its address, so it is valid
    // just until Notify returns.
    void Error(uint16_t code, uint32_t kind) {
        const GpTournamentError error{code, 0, kind};
        m_part.Notify(GpPartNotice{GP_TOURNAMENT_NOTICE_ERROR, 0, 0, &error});
    }
    CFakeTournamentEnv m_env;
    CGpTournament m_part{&m_env};
};

TEST_F(GpTournamentTest, TheStateBoxShowsOnlyForStatesWithATextOffOtherModeMaps) {
    struct Case {
        uint32_t state;
        bool otherMode;
        bool box;
    };
    for (const Case c : {Case{3, false, false}, Case{1, true, false}, Case{1, false, true}, Case{7, false, false}}) {
        SCOPED_TRACE(c.state);
        // The fixture is rebuilt by hand for each case so that every part starts under a fresh
        // parent; the previous case's part and environment are already gone by then.
        UiCtlTest::TearDown();
        UiCtlTest::SetUp();
        CFakeTournamentEnv env;
        env.state = c.state;
        env.otherMode = c.otherMode;
        CGpTournament part(&env);
        part.Create(GpFrameRanges{m_parent, TOURNAMENT_FIRST, TOURNAMENT_FIRST + 100000, 0, 1, 0, 0});
        EXPECT_EQ(part.GetChild(GP_TOURNAMENT_STATE_BOX) != 0, c.box);
        // The state is acknowledged once when its box appears, and not at all when there is no
        // box.
        EXPECT_EQ(env.acks, c.box ? 1 : 0);
    }
}

TEST_F(GpTournamentTest, ErrorsResolveTheirKindThroughTheCode) {
    Start();
    m_env.kindForCode = 5;
    Error(40, GP_TOURNAMENT_KIND_BY_CODE);
    EXPECT_TRUE(m_part.GetChild(GP_TOURNAMENT_ERROR_BOX));
    EXPECT_EQ(GpTournamentErrorText(5), 333321u);

    // A code without a kind of its own: the error frame when the code is positive.
    m_env.kindForCode = GP_TOURNAMENT_KIND_BY_CODE;
    // Of the three errors only 41 opens a frame: 0 is not positive, and 0x8001 is -32767 when read
    // as a signed 16-bit value.
    Error(41, GP_TOURNAMENT_KIND_BY_CODE);
    Error(0, GP_TOURNAMENT_KIND_BY_CODE);
    Error(0x8001, 99);
    EXPECT_EQ(m_env.frames, (std::vector<std::pair<std::string, uint32_t>>{{"Tournament Error", 41}}));
}

TEST_F(GpTournamentTest, PortalRecordsPostAChatLineForMembersWithAGuid) {
    Start();
    GpPortalRecord record{4, {}, u"Cup"};
    m_part.Notify(GpPartNotice{GP_TOURNAMENT_NOTICE_PORTAL, 0, 0, &record});
    EXPECT_TRUE(m_env.chats.empty());  // zero GUID
    // One nonzero byte is enough for the GUID to count, so this notice posts the single line
    // expected below.
    record.guid[3] = 1;
    m_part.Notify(GpPartNotice{GP_TOURNAMENT_NOTICE_PORTAL, 0, 0, &record});
    // The GUID is still set, so it is the role alone that keeps this third notice from posting.
    record.role = 3;
    m_part.Notify(GpPartNotice{GP_TOURNAMENT_NOTICE_PORTAL, 0, 0, &record});
    EXPECT_EQ(m_env.chats, (std::vector<uint32_t>{GP_TOURNAMENT_CHAT_CHANNEL}));
}

class CFakeWvwEnv final : public IGpWvwEnv {
public:
    bool CurrentMapIsWvw() override { return wvw; }
    // Stores the sum of the two arguments: the objective notice with 3 and 4 is recorded as {109,
    // 7}.
    void DialogOp(uint32_t op, uint64_t a, uint64_t b) override { ops.push_back({op, a + b}); }
    FrameProc PanelProc(uint32_t) override { return UiTestPageProc; }
    bool wvw = true;
    std::vector<std::pair<uint32_t, uint64_t>> ops;
};

using GpWvwTest = UiCtlTest;

TEST_F(GpWvwTest, AWvwMapCreatesOnlyTheMissingPanels) {
    // Made at the dashboard's own code before the part exists; Create has to adopt this frame, so
    // GetChild must return the same id.
    const uint32_t dashboard = FrameCreate(m_parent, 0, WVW_FIRST + GP_WVW_DASHBOARD, UiTestPageProc, nullptr);
    CFakeWvwEnv env;
    CGpWvw part(&env);
    part.Create(GpFrameRanges{m_parent, WVW_FIRST, WVW_FIRST + 100000, 600034, 700034, 0, 0});
    EXPECT_EQ(part.GetChild(GP_WVW_DASHBOARD), dashboard);
    ASSERT_TRUE(part.GetChild(GP_WVW_RESPAWN));
    // The panel's depth is two above the 600034 given in the ranges.
    EXPECT_EQ(FrameGetDepth(part.GetChild(GP_WVW_RESPAWN)), 600036);
    part.Arrange(Coord2f{1024, 768});
    EXPECT_FLOAT_EQ(FrameGetRect(part.GetChild(GP_WVW_RESPAWN)).y0, 32);

    part.Notify(GpPartNotice{GP_WVW_NOTICE_OBJECTIVE, 3, 4, nullptr});
    EXPECT_EQ(env.ops, (std::vector<std::pair<uint32_t, uint64_t>>{{109, 7}}));
}

TEST_F(GpWvwTest, OtherMapsCreateNothingAndClearThePartsRange) {
    // One frame inside the part's range and one a single code below it: only the first may be
    // destroyed, which pins the lower bound of the clearing.
    const uint32_t stale = FrameCreate(m_parent, 0, WVW_FIRST + 5, UiTestPageProc, nullptr);
    const uint32_t foreign = FrameCreate(m_parent, 0, WVW_FIRST - 1, UiTestPageProc, nullptr);
    CFakeWvwEnv env;
    env.wvw = false;
    CGpWvw part(&env);
    part.Create(GpFrameRanges{m_parent, WVW_FIRST, WVW_FIRST + 100000, 600034, 700034, 0, 0});
    EXPECT_FALSE(FrameIsValid(stale));
    EXPECT_TRUE(FrameIsValid(foreign));
    EXPECT_FALSE(part.GetChild(GP_WVW_DASHBOARD));
    // Arrange has to cope with a part that has no children.
    part.Arrange(Coord2f{1024, 768});  // nothing to place
}

}  // namespace
