#pragma once
// The party button's popup: a name field and the invite, join, leave and
// mentor buttons above the squad section (QlPartySquadPanel). Every action
// goes to the prompt manager (invite kind 6, join kind 7, leave kind 9) or
// to the controlled player; the popup keeps no party state of its own and
// only decides, from what the portal and the selection report, which
// buttons are shown and enabled and whom a request names.
// Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/World/AgentSelection/AsContext.h"

namespace Ui {

enum : uint32_t {
    QL_POPUP_CHILD_INVITE = 0,
    QL_POPUP_CHILD_JOIN = 1,
    QL_POPUP_CHILD_LEAVE = 2,
    QL_POPUP_CHILD_MENTOR = 3,
    QL_POPUP_CHILD_NAME = 4,
    QL_POPUP_CHILD_SQUAD = 6,
};
constexpr uint32_t QL_POPUP_TEXT_INVITE = 48818, QL_POPUP_TEXT_JOIN = 48457, QL_POPUP_TEXT_LEAVE = 47803,
                   QL_POPUP_TEXT_MENTOR = 613574, QL_POPUP_TEXT_NAME_HINT = 48069;
constexpr uint32_t QL_POPUP_MENTOR_TIP_SQUAD = 613443, QL_POPUP_MENTOR_TIPS[3] = {614320, 620920, 617292};
constexpr uint32_t QL_POPUP_NAME_CHARS = 72;
constexpr float QL_POPUP_MARGIN = 10;

// What the popup reads of the game, gathered once per decision.
struct QlPartyFacts {
    bool hasUser = false;  // the portal has a current user
    bool hasParty = false;
    uint32_t partyRole = 0;  // the user's role in the party
    bool inSquad = false;
    bool hasPlayer = false;  // a controlled player
    // The controlled player's mentor state as the server sent it (0-2).
    int32_t mentorState = 0;
    // The selection's target when it is a player (name empty: none).
    char16_t targetName[QL_POPUP_NAME_CHARS] = {};
    Guid targetAccount{};
};

// Which of the popup's buttons stand and which are enabled.
struct QlPartyPopupLook {
    bool invite = false, join = false, leave = false;  // enabled
    bool actionsShown = false;  // the name field and the three action buttons
    bool mentorShown = false, mentorEnabled = false;
    uint32_t mentorTooltip = 0;
};
QlPartyPopupLook QlPartyPopupDecide(const QlPartyFacts& facts);
// The user a request names: an empty field takes the selected player's
// account, else the field's name as the portal qualifies it. False when
// the request would name nobody.
bool QlPartyResolveTarget(const char16_t* typed, const QlPartyFacts& facts, PromptUserRef* target);

QlPartyFacts QlPartyGatherFacts();
// A hook installed here answers in the game's place (tests); null restores
// the game's.
void QlPartySetFactsHook(void (*hook)(QlPartyFacts* facts));
// The controlled player's mentor request (none while no mentor state
// allows it).
void QlPartySetMentorRequest(void (*request)());

void QlPartyPopupProc(const FrameMsgHeader* hdr, void* in, void* out);

class CQlPartyPopup final : public CtlInstanceBase,
                            private PortalClient::IChannelNotify,
                            private PortalClient::ISquadNotify,
                            private AgentSelection::IAgentSelectionNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlPartyPopupProc;
    const QlPartyPopupLook& GetLook() const { return m_look; }
    void Update();
    void RefreshHint();
    // The actions of the buttons and of enter in the name field.
    void Invite();
    void Join();
    void Leave();
    void Mentor();
    void Enter();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // IChannelNotify: a change of the squad refreshes the squad section, and
    // so does a role change of the squad's that makes or unmakes its
    // commander (the admin role).
    void OnChannelUpdateEnd(PortalClient::CChannel* channel) override;
    void OnRoleChanged(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) override;
    void OnClientJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { SquadChanged(); }
    void OnClientLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { SquadChanged(); }
    // ISquadNotify (the rest)
    void OnUserJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { SquadChanged(); }
    void OnUserLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { SquadChanged(); }
    // IAgentSelectionNotify
    void OnTargetChanged(uint32_t) override { RefreshHint(); }
    void SquadChanged();
    void RefreshSquad();
    bool Target(PromptUserRef* target) const;
    void Close();

    QlPartyPopupLook m_look;
    PortalClient::CContext* m_portal = nullptr;
    AgentSelection::CContext* m_selection = nullptr;
};

}  // namespace Ui
