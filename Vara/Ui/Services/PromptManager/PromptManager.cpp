// The prompt manager: its requests, the notice reasons one per display, the
// PvP notice of kind 5 and the answers' actions.

#include "Vara/Ui/Services/PromptManager/PromptManager.h"

#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Portal/PlObject.h"

namespace Ui {
namespace {

CPromptManager s_prompts;

constexpr uint32_t TEXT_PVP_TITLE = 313728;
constexpr uint32_t TEXT_PVP_BODY = 313718;
constexpr uint32_t TEXT_QUEUE_BODY = 313714;
// The guild-team prompt's body: the coded text of its one parameter.
constexpr uint32_t TEXT_GUILD_TEAM_BODY = 0;
constexpr uint32_t TEXT_PVP_NOTICE_TITLE = 503596;
constexpr uint32_t TEXT_PVP_NOTICE_BODY = 496261;

// The user prompts' titles, kinds 6 to 10.
constexpr uint32_t USER_TITLES[5] = {49288, 47916, 48289, 48639, 48486};

// The notice reasons by preference: the reason, the kind it shows as, its
// title and body.
struct NoticeText {
    uint32_t reason, kind, title, body;
};
constexpr NoticeText NOTICES[] = {
    {PROMPT_NOTICE_MAP, PROMPT_NOTICE, 18355, 284384},
    {PROMPT_NOTICE_TO_ACCEPT, PROMPT_NOTICE_ACCEPT, 415320, 475953},
    {PROMPT_NOTICE_8, PROMPT_NOTICE, 515404, 520477},
    {PROMPT_NOTICE_PVP, PROMPT_NOTICE, 708763, 709038},
};

bool PromptAsk(bool (*source)()) { return source && source(); }

}  // namespace

bool PromptUserRef::HasUserId() const { return !GuidIsZero(id); }

CPromptManager* PromptManagerGet() { return &s_prompts; }

void CPromptManager::SetDisplay(PromptDisplay display) {
    const uint32_t waiting = m_noticeReasons & PROMPT_NOTICE_SHOWN ? m_noticeReasons : 0;
    m_display = display;
    Reset();
    m_kind = PROMPT_IDLE;
    m_noticeReasons = waiting;
    if (waiting && display)
        ShowNotice();
}

void CPromptManager::Reset() {
    m_noticeReasons = 0;
    m_user = PromptUserRef{};
}

bool CPromptManager::Pending(uint32_t kind) const {
    switch (kind) {
        case PROMPT_LEAVE_VARA:
        case PROMPT_QUIT:
        case PROMPT_LOG_OUT:
            if (PromptAsk(m_services.pvpDisabled))
                return false;
            if (PromptAsk(m_services.pvpMatchPending))
                return true;
            return !PromptAsk(m_services.pvpMatchRecorded) && PromptAsk(m_services.pvpGameInProgress);
        case PROMPT_USER_6:
        case PROMPT_USER_7:
        case PROMPT_GUILD_TEAM:
        case PROMPT_ACTION_9:
        case PROMPT_USER_JOIN:
            return PromptAsk(m_services.pvpQueuedWithoutOffer);
        default:
            return false;
    }
}

void CPromptManager::Display(uint32_t kind, uint32_t titleText, uint32_t bodyText, TextCoded detail) {
    TArray<char16_t> title, body;
    TextSetBufferStr(&title, titleText);
    TextSetBufferStr(&body, bodyText);
    m_display(PromptDisplayRecord{kind, titleText, bodyText, title.Data(), body.Data(), detail});
}

// A request asks when nothing else is asked, a display is set and the
// action would drop something pending; else it acts at once.
void CPromptManager::Request(uint32_t kind) {
    if (kind == PROMPT_NOTICE) {
        ShowNotice();
        return;
    }
    if ((m_kind == PROMPT_IDLE || m_kind == kind) && m_display && Pending(kind)) {
        m_kind = kind;
        if (kind <= PROMPT_LOG_OUT) {
            const uint32_t seconds = m_services.pvpSecondsLeft ? m_services.pvpSecondsLeft() : 0;
            Display(kind, TEXT_PVP_TITLE, TEXT_PVP_BODY, ConstTimeFormatDuration(seconds, 2, false));
        } else {
            Display(kind, USER_TITLES[kind - PROMPT_USER_6], TEXT_QUEUE_BODY, TextCoded{});
        }
        return;
    }
    Answer(kind, true);
}

void CPromptManager::RequestForUser(uint32_t kind, const PromptUserRef& user) {
    m_user = user;
    m_user.name[sizeof m_user.name / sizeof *m_user.name - 1] = 0;
    if (kind == PROMPT_GUILD_TEAM) {
        RequestGuildTeam();
        return;
    }
    Request(kind);
}

// Kind 8 asks in a roster without a match as the other user prompts do, and
// also about a user the instance's guild team does not hold, naming it.
void CPromptManager::RequestGuildTeam() {
    const bool free = (m_kind == PROMPT_IDLE || m_kind == PROMPT_GUILD_TEAM) && m_display;
    TArray<char16_t> team;
    const bool outsider = m_services.guildTeamLacksUser && m_services.guildTeamLacksUser(m_user, &team);
    if (free && Pending(PROMPT_GUILD_TEAM)) {
        m_kind = PROMPT_GUILD_TEAM;
        Display(PROMPT_GUILD_TEAM, USER_TITLES[PROMPT_GUILD_TEAM - PROMPT_USER_6], TEXT_QUEUE_BODY, TextCoded{});
        return;
    }
    if (free && outsider && team.Count()) {
        m_kind = PROMPT_GUILD_TEAM;
        const TextCoded name{team.Data()};
        TArray<char16_t> title, body;
        TextSetBufferStr(&title, USER_TITLES[PROMPT_GUILD_TEAM - PROMPT_USER_6]);
        TextSetBufferStrWithParams(&body, TEXT_GUILD_TEAM_BODY, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)});
        m_display(PromptDisplayRecord{PROMPT_GUILD_TEAM, USER_TITLES[PROMPT_GUILD_TEAM - PROMPT_USER_6],
                                      TEXT_GUILD_TEAM_BODY, title.Data(), body.Data(), name});
        return;
    }
    Answer(PROMPT_GUILD_TEAM, true);
}

void CPromptManager::RequestPvpNotice() {
    if (PromptAsk(m_services.pvpQueuedWithoutOffer))
        m_noticeReasons |= PROMPT_NOTICE_PVP;
    Request(PROMPT_NOTICE);
}

void CPromptManager::RequestMissionTravel() {
    if (!m_services.requestTravel || !m_services.requestTravel())
        LogPrintfA(LOG_ERROR, "prompts: no mission travel to take");
}

// One reason per display, by preference; reason 1 is the dialog manager's.
void CPromptManager::ShowNotice() {
    // It stays set until the mission moves it on to the map notice.
    if (m_noticeReasons & PROMPT_NOTICE_DIALOG) {
        if (m_services.openNoticeDialog)
            m_services.openNoticeDialog();
        return;
    }
    // Nobody can be asked: the offer waits for a display rather than being
    // accepted for the player.
    if (!m_display)
        return;
    // Another question is open: the offer is taken as it stands.
    if (!(m_kind == PROMPT_IDLE || m_kind == PROMPT_NOTICE || m_kind == PROMPT_NOTICE_ACCEPT)) {
        m_noticeReasons &= ~PROMPT_NOTICE_SHOWN;
        Answer(PROMPT_NOTICE, true);
        return;
    }
    for (const NoticeText& notice : NOTICES) {
        if (!(m_noticeReasons & notice.reason))
            continue;
        m_noticeReasons &= ~notice.reason;
        TextCoded detail;
        if (notice.reason == PROMPT_NOTICE_MAP) {
            // Without pending content the reason is dropped, not asked
            // again; content without a record is asked without its name.
            if (m_services.pendingContentName)
                detail = m_services.pendingContentName();
            const bool offered = m_services.pendingContentId ? m_services.pendingContentId() != 0 : !detail.IsEmpty();
            if (!offered) {
                LogPrintfA(LOG_ERROR, "prompts: a map notice without a pending map");
                continue;
            }
        }
        m_kind = notice.kind;
        Display(notice.kind, notice.title, notice.body, detail);
        return;
    }
    // Nothing left to show: the answer goes as if accepted.
    Answer(PROMPT_NOTICE, true);
}

void CPromptManager::ShowPvpNotice() {
    const bool wanted = (m_characterReasons & 2) &&
                        ((m_characterReasons & 1) || PromptAsk(m_services.characterReady)) &&
                        !PromptAsk(m_services.characterBlocked);
    // Current content without a record is asked without its name.
    const TextCoded content = m_services.currentContentName ? m_services.currentContentName() : TextCoded{};
    const bool offered = m_services.currentContentId ? m_services.currentContentId() != 0 : !content.IsEmpty();
    if (wanted && offered && m_display)
        Display(PROMPT_PVP_NOTICE, TEXT_PVP_NOTICE_TITLE, TEXT_PVP_NOTICE_BODY, content);
    m_characterReasons = 0;
}

void CPromptManager::Answer(uint32_t kind, bool accepted) {
    switch (kind) {
        case PROMPT_LEAVE_VARA:
        case PROMPT_QUIT:
        case PROMPT_LOG_OUT: {
            void (*action)() = kind == PROMPT_LEAVE_VARA ? m_services.leaveVara
                               : kind == PROMPT_QUIT     ? m_services.quit
                                                         : m_services.logOut;
            if (accepted && action)
                action();
            break;
        }
        case PROMPT_NOTICE:
            if (accepted && (m_noticeReasons & PROMPT_NOTICE_SHOWN)) {
                ShowNotice();
                return;
            }
            if (accepted && m_services.sendNoticeAnswer)
                m_services.sendNoticeAnswer(m_noticeReasons & PROMPT_NOTICE_FLAG ? 1 : 0);
            break;
        case PROMPT_NOTICE_ACCEPT:
            if (accepted && m_services.acceptNotice)
                m_services.acceptNotice();
            else if (!accepted && m_services.answerNotice)
                m_services.answerNotice(0);
            break;
        case PROMPT_PVP_NOTICE:
            if (accepted)
                RequestPvpNotice();
            else if (m_services.answerNotice)
                m_services.answerNotice(1);
            return;
        case PROMPT_USER_6:
        case PROMPT_USER_7:
        case PROMPT_GUILD_TEAM:
        case PROMPT_ACTION_9:
        case PROMPT_USER_JOIN: {
            // A prompt about a user names one; without it the action is
            // refused rather than sent for nobody.
            const bool needsUser = kind != PROMPT_ACTION_9 && kind != PROMPT_USER_7;
            const bool userMissing = kind == PROMPT_USER_JOIN ? !m_user.HasUserId() : !m_user.IsValid();
            if (accepted && needsUser && userMissing)
                LogPrintfA(LOG_ERROR, "prompts: kind %u without its user: refused", kind);
            else if (accepted && m_services.userAction)
                m_services.userAction(kind, m_user);
            break;
        }
        default:
            break;
    }
    Reset();
    m_kind = PROMPT_IDLE;
}

// The mission context's flag word: 8 stays 8, 4 becomes the accept notice,
// 1 the dialog manager's, 2 the PvP notice; every notice is answered with
// flag 1.
void CPromptManager::OnMissionNotice(uint32_t flags) {
    m_noticeReasons = PROMPT_NOTICE_FLAG;
    if (flags & 8)
        m_noticeReasons |= PROMPT_NOTICE_8;
    if (flags & 4)
        m_noticeReasons |= PROMPT_NOTICE_TO_ACCEPT;
    if (flags & 1)
        m_noticeReasons |= PROMPT_NOTICE_DIALOG;
    if (flags & 2)
        m_noticeReasons |= PROMPT_NOTICE_PVP;
    Request(PROMPT_NOTICE);
}

void CPromptManager::OnCharacterReason(uint32_t value) {
    m_characterReasons |= 2;
    if (value == 2)
        m_characterReasons |= 1;
    else
        m_characterReasons &= ~1u;
    ShowPvpNotice();
}

void CPromptManager::OnNoticeMoved() {
    if (m_noticeReasons & PROMPT_NOTICE_DIALOG) {
        m_noticeReasons &= ~PROMPT_NOTICE_DIALOG;
        m_noticeReasons |= PROMPT_NOTICE_MAP;
    }
    Request(PROMPT_NOTICE);
}

}  // namespace Ui
