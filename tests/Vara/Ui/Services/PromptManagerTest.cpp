// The prompt manager: a request asks only with a display and something
// pending, else acts at once; the mission's notices are shown one at a time
// by preference and answered once; the PvP notice of kind 5 follows its
// condition; a user prompt without its user is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"

namespace {

using Ui::CPromptManager;

std::vector<std::string> g_prompted;
bool g_pvpPending = false, g_pvpQueued = false, g_characterReady = false, g_characterBlocked = false;
bool g_pvpDisabled = false, g_pvpGame = false, g_pvpRecorded = false;
uint32_t g_pendingContent = 0;
const char16_t* g_noticeContent = nullptr;
const char16_t* g_noticeMap = nullptr;
uint32_t g_currentContent = 0;
std::u16string g_lastDetail;

void RecordPrompt(const Ui::PromptDisplayRecord& record) {
    g_lastDetail = record.detail.IsEmpty() ? u"" : record.detail.words;
    g_prompted.push_back("show " + std::to_string(record.kind) + " " + std::to_string(record.titleText) + "/" +
                      std::to_string(record.bodyText));
}

class PromptManagerTest : public testing::Test {
protected:
    void SetUp() override {
        g_prompted.clear();
        g_pvpPending = g_pvpQueued = g_characterReady = g_characterBlocked = false;
        g_pvpDisabled = g_pvpGame = g_pvpRecorded = false;
        g_pendingContent = g_currentContent = 0;
        g_noticeContent = g_noticeMap = nullptr;
        g_lastDetail.clear();
        Ui::PromptServices services;
        services.leaveVara = [] { g_prompted.push_back("leave"); };
        services.quit = [] { g_prompted.push_back("quit"); };
        services.logOut = [] { g_prompted.push_back("log out"); };
        services.pvpMatchPending = [] { return g_pvpPending; };
        services.pvpDisabled = [] { return g_pvpDisabled; };
        services.pvpGameInProgress = [] { return g_pvpGame; };
        services.pvpMatchRecorded = [] { return g_pvpRecorded; };
        services.pvpSecondsLeft = [] { return 75u; };
        services.pvpQueuedWithoutOffer = [] { return g_pvpQueued; };
        services.sendNoticeAnswer = [](uint32_t flag) { g_prompted.push_back("notice answer " + std::to_string(flag)); };
        services.acceptNotice = [] { g_prompted.push_back("notice accepted"); };
        services.answerNotice = [](uint32_t value) { g_prompted.push_back("notice declined " + std::to_string(value)); };
        services.pendingContentName = [] { return TextCoded{g_noticeMap}; };
        services.characterReady = [] { return g_characterReady; };
        services.characterBlocked = [] { return g_characterBlocked; };
        services.currentContentName = [] { return TextCoded{g_noticeContent}; };
        services.userAction = [](uint32_t kind, const Ui::PromptUserRef&) {
            g_prompted.push_back("user action " + std::to_string(kind));
        };
        services.openNoticeDialog = [] { g_prompted.push_back("dialog 68"); };
        prompts.SetServices(services);
        m_services = services;
    }
    std::vector<std::string> Lines() { return std::exchange(g_prompted, {}); }
    // The offer calls by content id (the services as the game sets them).
    void UseContentIds() {
        m_services.pendingContentId = [] { return g_pendingContent; };
        m_services.currentContentId = [] { return g_currentContent; };
        prompts.SetServices(m_services);
    }
    Ui::PromptServices m_services;

    CPromptManager prompts;
};

// Without a display the quit acts at once; with one but nothing pending,
// the log-out too. With a match pending the display asks; the answer acts,
// a refusal does nothing; another request meanwhile acts at once.
TEST_F(PromptManagerTest, RequestsAskOnlyWithADisplayAndAMatchPending) {
    g_pvpPending = true;
    prompts.RequestQuit();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"quit"}));
    prompts.SetDisplay(&RecordPrompt);
    g_pvpPending = false;
    prompts.RequestLogOut();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"log out"}));
    g_pvpPending = true;
    prompts.RequestQuit();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 1 313728/313718"}));
    EXPECT_EQ(prompts.GetCurrentKind(), uint32_t{Ui::PROMPT_QUIT});
    prompts.RequestLeaveVara();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"leave"})) << "one question at a time";
    prompts.RequestQuit();
    prompts.Answer(Ui::PROMPT_QUIT, false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 1 313728/313718"}));
    EXPECT_EQ(prompts.GetCurrentKind(), uint32_t{Ui::PROMPT_IDLE});
    prompts.RequestQuit();
    prompts.Answer(Ui::PROMPT_QUIT, true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 1 313728/313718", "quit"}));
}

// Notices 8 and 4 (the mission's flags 8 and 2) one after the other, 8
// first, then one answer with the flag. Reason 1 is the dialog manager's.
// A map notice without a map shows nothing and is not asked again.
TEST_F(PromptManagerTest, NoticesAreShownOneAtATimeAndAnsweredOnce) {
    prompts.SetDisplay(&RecordPrompt);
    prompts.OnMissionNotice(8 | 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 3 515404/520477"}));
    prompts.Answer(Ui::PROMPT_NOTICE, true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 3 708763/709038"}));
    prompts.Answer(Ui::PROMPT_NOTICE, true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"notice answer 1"}));
    EXPECT_EQ(prompts.GetNoticeReasons(), 0u);

    prompts.OnMissionNotice(4);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 4 415320/475953"}));
    prompts.Answer(Ui::PROMPT_NOTICE_ACCEPT, false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"notice declined 0"}));

    prompts.OnMissionNotice(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"dialog 68"}));
    prompts.OnNoticeMoved();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"notice answer 1"})) << "no map pending: nothing shown";
    g_noticeMap = u"Hollowmere";
    prompts.OnMissionNotice(1);
    prompts.OnNoticeMoved();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"dialog 68", "show 3 18355/284384"}));
}

// Kind 5 shows when the character client's reason holds with its value 2
// or a ready character, nothing blocks and the mission names a content
// record; either way its reasons are spent.
TEST_F(PromptManagerTest, ThePvpNoticeFollowsItsCondition) {
    prompts.SetDisplay(&RecordPrompt);
    struct Case {
        uint32_t value;
        bool ready, blocked, content, shown;
    };
    const Case cases[] = {
        {2, false, false, true, true},  {1, true, false, true, true},   {1, false, false, true, false},
        {2, false, true, true, false},  {2, false, false, false, false},
    };
    for (const Case& c : cases) {
        g_characterReady = c.ready;
        g_characterBlocked = c.blocked;
        g_noticeContent = c.content ? u"The Arena" : nullptr;
        prompts.OnCharacterReason(c.value);
        EXPECT_EQ(Lines(), c.shown ? std::vector<std::string>{"show 5 503596/496261"} : std::vector<std::string>{})
            << c.value << c.ready << c.blocked << c.content;
        prompts.OnCharacterChanged();
        EXPECT_TRUE(Lines().empty()) << "the reasons were spent";
    }
    prompts.Answer(Ui::PROMPT_PVP_NOTICE, false);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"notice declined 1"}));
}

// The user prompts name their user; one without it is refused, not sent.
TEST_F(PromptManagerTest, AUserPromptWithoutItsUserIsRefused) {
    Ui::PromptUserRef nobody;
    prompts.RequestUserAction6(nobody);
    prompts.RequestGuildTeamAction8(nobody);
    EXPECT_TRUE(Lines().empty());
    Ui::PromptUserRef named;
    named.name[0] = u'K';
    prompts.RequestUserAction10(named);
    EXPECT_TRUE(Lines().empty()) << "the join needs the user's id";
    named.id.data1 = 7;
    prompts.SetDisplay(&RecordPrompt);
    g_pvpQueued = true;
    prompts.RequestUserAction10(named);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 10 48486/313714"}));
    prompts.Answer(Ui::PROMPT_USER_JOIN, true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"user action 10"}));
}

// Kind 8: the roster's question comes first; outside a roster the guild
// team's names the team; neither, or another question open, acts at once.
TEST_F(PromptManagerTest, KindEightAsksTheRostersQuestionFirstThenTheGuildTeams) {
    static bool s_outsider;
    s_outsider = true;
    Ui::PromptServices services = m_services;
    services.guildTeamLacksUser = [](const Ui::PromptUserRef&, TArray<char16_t>* team) {
        if (s_outsider)
            TextSetBufferStr(team, 4242);
        return s_outsider;
    };
    prompts.SetServices(services);
    prompts.SetDisplay(&RecordPrompt);
    Ui::PromptUserRef user;
    user.id.data1 = 9;
    g_pvpQueued = true;
    prompts.RequestGuildTeamAction8(user);
    g_pvpQueued = false;
    prompts.RequestGuildTeamAction8(user);  // the open kind asks again, now as the team's
    TArray<char16_t> team;
    TextSetBufferStr(&team, 4242);
    EXPECT_EQ(g_lastDetail, std::u16string(team.Data())) << "it names the team";
    prompts.Answer(Ui::PROMPT_GUILD_TEAM, false);
    s_outsider = false;
    prompts.RequestGuildTeamAction8(user);
    prompts.RequestUserAction6(user);
    g_pvpQueued = true;
    prompts.RequestUserAction6(user);
    s_outsider = true;
    prompts.RequestGuildTeamAction8(user);  // another kind is open
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 8 48289/313714", "show 8 48289/0", "user action 8",
                                                 "user action 6", "show 6 49288/313714", "user action 8"}));
}

// The leave check: the service switched off never asks; a match not over
// asks; a match whose result is recorded no longer asks, not even for a
// PvP game; without one a PvP game being played asks. Another prompt open
// (a user prompt) lets a log-out go at once and closes the question.
TEST_F(PromptManagerTest, LeavingAsksDuringAMatchOrAPvpGameUnlessTheServiceIsOff) {
    prompts.SetDisplay(&RecordPrompt);
    struct {
        bool disabled, pending, recorded, game, asks;
    } cases[] = {{false, false, false, false, false}, {false, true, false, false, true},
                 {false, false, false, true, true},   {true, true, false, true, false},
                 {false, false, true, true, false},   {false, true, true, true, true}};
    for (const auto& c : cases) {
        g_pvpDisabled = c.disabled, g_pvpPending = c.pending, g_pvpRecorded = c.recorded, g_pvpGame = c.game;
        prompts.RequestLeaveVara();
        EXPECT_EQ(Lines(), c.asks ? std::vector<std::string>{"show 0 313728/313718"} : std::vector<std::string>{"leave"})
            << c.disabled << c.pending << c.recorded << c.game;
        prompts.Answer(Ui::PROMPT_LEAVE_VARA, false);
        Lines();
    }
    g_pvpDisabled = false, g_pvpQueued = true, g_pvpPending = true;
    Ui::PromptUserRef named;
    named.name[0] = u'K';
    prompts.RequestUserAction6(named);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 6 49288/313714"}));
    prompts.RequestLogOut();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"log out"}));
    EXPECT_EQ(prompts.GetCurrentKind(), uint32_t{Ui::PROMPT_IDLE});
}

// Flags 1 and 4 wait for the player (the dialog manager's part), then the
// content prompt, and once it is accepted the first offer prompt; content
// without a record is asked without its name. Only the answer flag: the
// offer is answered at once with 1. Declining the content prompt sends
// nothing.
TEST_F(PromptManagerTest, AnOfferWalksThroughItsPromptsInOrder) {
    UseContentIds();
    prompts.SetDisplay(&RecordPrompt);
    g_pendingContent = 31;
    g_noticeMap = u"Hollowmere";
    prompts.OnMissionNotice(1 | 4);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"dialog 68"}));
    prompts.OnNoticeMoved();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 3 18355/284384"}));
    EXPECT_EQ(g_lastDetail, u"Hollowmere") << "the content prompt names the content";
    prompts.Answer(Ui::PROMPT_NOTICE, true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 4 415320/475953"}));
    EXPECT_TRUE(g_lastDetail.empty());
    prompts.Answer(Ui::PROMPT_NOTICE_ACCEPT, true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"notice accepted"}));

    g_noticeMap = nullptr;  // content 31 has no record
    prompts.OnMissionNotice(1);
    prompts.OnNoticeMoved();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"dialog 68", "show 3 18355/284384"}));
    EXPECT_TRUE(g_lastDetail.empty()) << "asked without the name";
    prompts.Answer(Ui::PROMPT_NOTICE, false);
    EXPECT_TRUE(Lines().empty()) << "declining sends no answer";

    prompts.OnMissionNotice(0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"notice answer 1"}));
}

// By content id, the current offer's prompt goes by the id: content
// without a record is asked without its name, a name without an id is not
// an offer.
TEST_F(PromptManagerTest, TheCurrentOfferGoesByItsContentId) {
    UseContentIds();
    prompts.SetDisplay(&RecordPrompt);
    g_characterReady = true;
    struct {
        uint32_t id;
        const char16_t* name;
        bool shown;
    } cases[] = {{40, u"The Arena", true}, {40, nullptr, true}, {0, u"The Arena", false}};
    for (const auto& c : cases) {
        g_currentContent = c.id;
        g_noticeContent = c.name;
        prompts.OnCharacterReason(1);
        EXPECT_EQ(Lines(), c.shown ? std::vector<std::string>{"show 5 503596/496261"} : std::vector<std::string>{})
            << c.id;
        if (c.shown) {
            EXPECT_EQ(g_lastDetail, c.name ? c.name : u"") << c.id;
        }
    }
}

// Without a display nobody can be asked: the offer is neither accepted nor
// lost, and shows once a display comes. With another question open it is
// taken as it stands, once.
TEST_F(PromptManagerTest, AnOfferWithoutADisplayWaitsForOne) {
    g_pvpPending = true;
    prompts.RequestQuit();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"quit"}));
    prompts.OnMissionNotice(8);
    EXPECT_TRUE(Lines().empty());
    EXPECT_NE(prompts.GetNoticeReasons() & Ui::PROMPT_NOTICE_8, 0u);
    prompts.SetDisplay(&RecordPrompt);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 3 515404/520477"}));
    prompts.Answer(Ui::PROMPT_NOTICE, true);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"notice answer 1"}));

    prompts.RequestQuit();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"show 1 313728/313718"}));
    prompts.OnMissionNotice(8 | 4);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"notice answer 1"}));
    EXPECT_EQ(prompts.GetNoticeReasons(), 0u);
}

}  // namespace
