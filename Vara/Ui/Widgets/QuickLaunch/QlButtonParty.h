#pragma once
// The party button beside the party list: an icon (solo, party or squad
// art by what the portal reports) that opens and closes the party popup
// (QlPartyPopup) to its right, tops aligned. It stands unless the
// controlled character is below level restriction 24; its icon is off while
// the popup is open. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace Ui {

enum : uint32_t { QL_PARTY_CHILD_ICON = 0, QL_PARTY_CHILD_POPUP = 1 };
constexpr uint32_t QL_PARTY_TOOLTIP = 46578;
constexpr int32_t QL_PARTY_BINDING = 58;
constexpr uint32_t QL_PARTY_RESTRICTION = 24;
constexpr uint32_t QL_PARTY_ANCHOR = 59;
constexpr uint32_t QL_PARTY_NOTICE_TEXT = 48131;
// The icon's art: alone, in a party, in a squad.
constexpr uint32_t QL_ART_PARTY_SOLO = 0x306D3, QL_ART_PARTY_PARTY = 0x306D4, QL_ART_PARTY_SQUAD = 0x306D5;
constexpr float QL_PARTY_WIDTH = 53, QL_PARTY_HEIGHT = 39;

// The icon for what the portal reports.
uint32_t QlPartyButtonArt(bool inSquad, bool hasParty);

void QlButtonPartyProc(const FrameMsgHeader* hdr, void* in, void* out);

class CQlButtonParty final : public CtlInstanceBase,
                             private PortalClient::ISquadNotify,
                             private PortalClient::IPartyNotify,
                             private CharClient::IContextNotify,
                             private CharClient::ICoreStatsNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonPartyProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    uint32_t GetArt() const { return m_art; }
    uint32_t GetPopup() const { return FrameGetChild(m_frameId, QL_PARTY_CHILD_POPUP); }
    void Update();
    // The icon's click: the popup opens, or closes when open.
    void Toggle();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // ISquadNotify and IPartyNotify (the client's joins and leaves, an invitation)
    void OnClientJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Update(); }
    void OnClientLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Update(); }
    void OnUserInvited(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { Update(); }
    // CharClient::IContextNotify
    void OnControlledCharacterChanged(CharClient::CCharacter*) override;
    // ICoreStatsNotify
    void OnLevelChanged(CharClient::CCharacter*, uint32_t) override { Update(); }
    void OnCoreStatsUnreport(CharClient::CCharacter* character) override;
    void FollowStats();

    PortalClient::CContext* m_portal = nullptr;
    CharClient::CCoreStats* m_coreStats = nullptr;
    bool m_contextRegistered = false;
    uint32_t m_art = 0;
};

CQlButtonParty* QlButtonPartyGet(uint32_t frameId);

}  // namespace Ui
