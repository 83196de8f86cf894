#pragma once
// "vl2/party": a page of the web UI shows and manages the player's party:
// its other members (at most four) with their characters, the invitations
// and join requests waiting, and the party's changes as events
// ("vl2/party::memberJoined", "memberLeft", "request", "joined", "left",
// ...). The party lives in the portal model: a channel of type party whose
// users have roles. Each web frame that loads the module has its own; the
// frame shows the member tooltip and context menu.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace Ui {

// A party has at most this many members besides the client.
constexpr unsigned WEB_UI_PARTY_SLOTS = 4;

class IWebUiPartyHost {
public:
    virtual void ShowMemberContextMenu(const Guid& user) = 0;
    virtual void HideMemberTooltip() = 0;
    virtual void ShowMemberTooltip(const Guid& user) = 0;

protected:
    ~IWebUiPartyHost() = default;
};

class WuModuleParty final : public IWebModule, private PortalClient::IPartyNotify {
public:
    // host may be null (no tooltip or menu); portal null: the game's model.
    explicit WuModuleParty(IWebUiPartyHost* host, PortalClient::CContext* portal = nullptr);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

    unsigned MemberCount() const;
    // The host goes (the page may still call until its browser ends).
    void Detach() { m_host = nullptr; }

private:
    ~WuModuleParty() override;

    // IPartyNotify
    void OnClientJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnClientLeft(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) override;
    void OnUserInvited(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnUserJoined(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
    void OnUserLeft(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t oldRole) override;

    PortalClient::CContext* Portal() const;
    void SyncMembers();
    void AddMember(const Guid& user);
    bool RemoveMember(const Guid& user);
    int FindSlot(const Guid& user) const;
    int FindUserRequest(const Guid& user) const;
    void Raise(const char16_t* event, TRef<TwWebValue> value);
    TRef<TwWebValue> MemberRecord(const Guid& user) const;
    TRef<TwWebValue> UserRequestRecord(const Guid& user) const;

    static void DoAccept(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoApply(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoCancel(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoGetMemberHealth(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoGetMembers(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoGetRequests(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoHideTooltip(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoInvite(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoKick(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoLeave(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowContextMenu(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowTooltip(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoTarget(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoVote(void* user, TwWebArray* args, IWebPromise* promise);

    TwWebBinder* m_binder = nullptr;
    IWebUiPartyHost* m_host;
    PortalClient::CContext* m_portal;
    PortalClient::CContext* m_registered = nullptr;
    Guid m_slots[WEB_UI_PARTY_SLOTS] = {};
    bool m_used[WEB_UI_PARTY_SLOTS] = {};
    // Users asking to join the client's party.
    TArray<Guid> m_userRequests;
};

}  // namespace Ui
