#pragma once
// The prompt manager: asks the player, one question at a time, to confirm
// an action that would drop something pending (mostly a queued or offered
// PvP match outside the world: leaving the game, quitting, logging out,
// joining other players), or tells the player of the map the mission
// context wants to move them to. The question is drawn by the panel that
// registers the display; the manager calls it with the prompt's kind and
// two coded texts, and carries out the kind's action when the panel reports
// the answer. Without a display, or when nothing is pending, a request acts
// at once. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"

namespace Ui {

enum PromptKind : uint32_t {
    PROMPT_LEAVE_VARA = 0,
    PROMPT_QUIT = 1,
    PROMPT_LOG_OUT = 2,
    PROMPT_NOTICE = 3,
    PROMPT_NOTICE_ACCEPT = 4,
    PROMPT_PVP_NOTICE = 5,
    PROMPT_USER_6 = 6,
    PROMPT_USER_7 = 7,
    PROMPT_GUILD_TEAM = 8,
    PROMPT_ACTION_9 = 9,
    PROMPT_USER_JOIN = 10,
    PROMPT_IDLE = 11,
};

// The mission context's notice reasons as the manager keeps them.
constexpr uint32_t PROMPT_NOTICE_DIALOG = 0x1;    // shown by the dialog manager (slot 68)
constexpr uint32_t PROMPT_NOTICE_MAP = 0x2;       // the pending map's name
constexpr uint32_t PROMPT_NOTICE_PVP = 0x4;       // the PvP notice
constexpr uint32_t PROMPT_NOTICE_8 = 0x8;
constexpr uint32_t PROMPT_NOTICE_TO_ACCEPT = 0x10;  // shown as kind 4
constexpr uint32_t PROMPT_NOTICE_FLAG = 0x20;     // answered with flag 1
constexpr uint32_t PROMPT_NOTICE_SHOWN = 0x1F;

// A portal user the prompts of kinds 6 to 10 are about.
struct PromptUserRef {
    char16_t name[72] = {};
    Guid id{};
    bool HasUserId() const;
    bool IsValid() const { return name[0] || HasUserId(); }
};

// What a prompt panel shows: the kind, the title and body text ids and the
// coded texts.
struct PromptDisplayRecord {
    uint32_t kind;
    uint32_t titleText, bodyText;
    const char16_t* title;
    const char16_t* body;
    // What the body names as its one coded parameter (the wait that leaving
    // costs, the offered content's name), or empty.
    TextCoded detail;
};
using PromptDisplay = void (*)(const PromptDisplayRecord& record);

// The actions and the state the manager asks of the game; each is set by
// its owner, and one left out does nothing or answers no.
struct PromptServices {
    void (*leaveVara)() = nullptr;
    void (*quit)() = nullptr;
    void (*logOut)() = nullptr;
    // An external PvP match is queued or offered; seconds left of the offer.
    bool (*pvpMatchPending)() = nullptr;
    // The external PvP service is switched off: leaving never asks.
    bool (*pvpDisabled)() = nullptr;
    // The match is over and its result recorded: leaving asks only for a
    // PvP game in play.
    bool (*pvpMatchRecorded)() = nullptr;
    // A PvP game of a type is being played: leaving asks too.
    bool (*pvpGameInProgress)() = nullptr;
    uint32_t (*pvpSecondsLeft)() = nullptr;
    // Queued without an offer yet (kinds 6 to 10, and the PvP notice).
    bool (*pvpQueuedWithoutOffer)() = nullptr;
    // The mission context's notice answers.
    void (*sendNoticeAnswer)(uint32_t flag) = nullptr;
    void (*acceptNotice)() = nullptr;
    void (*answerNotice)(uint32_t value) = nullptr;
    // The content the mission context offers (0: none) and its record's
    // coded name (empty without a record: the prompt goes without the
    // name). Left out, the name alone says whether something is offered.
    uint32_t (*pendingContentId)() = nullptr;
    TextCoded (*pendingContentName)() = nullptr;
    // Kind 5: the controlled character can be asked now (not defeated with
    // progress, no blocking state), and the coded name of the content the
    // mission context holds as current (empty when none).
    bool (*characterReady)() = nullptr;
    bool (*characterBlocked)() = nullptr;
    uint32_t (*currentContentId)() = nullptr;
    TextCoded (*currentContentName)() = nullptr;
    // Kinds 6 to 10 act on the user; kind 7 without one on its object.
    void (*userAction)(uint32_t kind, const PromptUserRef& user) = nullptr;
    // Notice reason 1 asks the dialog manager for its slot.
    void (*openNoticeDialog)() = nullptr;
    // The player takes the mission context's pending travel.
    bool (*requestTravel)() = nullptr;
    // Kind 8 outside a roster: true when the current instance belongs to a
    // guild team that does not hold the user (whom the portal knows), with
    // the team's coded name in *team.
    bool (*guildTeamLacksUser)(const PromptUserRef& user, TArray<char16_t>* team) = nullptr;
};

class CPromptManager {
public:
    void SetServices(const PromptServices& services) { m_services = services; }
    // Stores the display and resets; null: every request acts at once. An
    // offer that waits for a display stays and shows on the next one.
    void SetDisplay(PromptDisplay display);
    bool HasDisplay() const { return m_display != nullptr; }
    uint32_t GetCurrentKind() const { return m_kind; }

    void Answer(uint32_t kind, bool accepted);
    void RequestLeaveVara() { Request(PROMPT_LEAVE_VARA); }
    void RequestQuit() { Request(PROMPT_QUIT); }
    void RequestLogOut() { Request(PROMPT_LOG_OUT); }
    void RequestUserAction6(const PromptUserRef& user) { RequestForUser(PROMPT_USER_6, user); }
    void RequestUserAction7(const PromptUserRef& user) { RequestForUser(PROMPT_USER_7, user); }
    void RequestGuildTeamAction8(const PromptUserRef& user) { RequestForUser(PROMPT_GUILD_TEAM, user); }
    void RequestAction9() { Request(PROMPT_ACTION_9); }
    void RequestUserAction10(const PromptUserRef& user) { RequestForUser(PROMPT_USER_JOIN, user); }
    void RequestPvpNotice();
    // The travel button's second button, confirmed: the mission context's
    // travel request goes at once.
    void RequestMissionTravel();

    // The mission context's notice (its flag word), the character client's
    // reasons (its value), the notice moved on, a character change.
    void OnMissionNotice(uint32_t flags);
    void OnCharacterReason(uint32_t value);
    void OnNoticeMoved();
    void OnCharacterChanged() { ShowPvpNotice(); }

    uint32_t GetNoticeReasons() const { return m_noticeReasons; }
    const PromptUserRef& GetUser() const { return m_user; }

private:
    void Request(uint32_t kind);
    void RequestForUser(uint32_t kind, const PromptUserRef& user);
    void RequestGuildTeam();
    bool Pending(uint32_t kind) const;
    void Display(uint32_t kind, uint32_t titleText, uint32_t bodyText, TextCoded detail);
    void ShowNotice();
    void ShowPvpNotice();
    void Reset();

    PromptServices m_services;
    uint32_t m_kind = PROMPT_IDLE;
    PromptDisplay m_display = nullptr;
    uint32_t m_noticeReasons = 0;
    uint32_t m_characterReasons = 0;
    PromptUserRef m_user;
};

CPromptManager* PromptManagerGet();

}  // namespace Ui
