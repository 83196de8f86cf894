#pragma once
// "vl2/guild/roster": the module guild's members for a guild page, kept
// current without resending them. Member changes the portal reports are
// collected as they come; the page pulls them with "pushUpdates", which
// gives one object per changed member: the whole record the first time a
// member is sent, afterwards "userId" and the fields that changed. A page
// that never pulls holds at most one pending entry per member (its fields
// merged), however often the members change. "removed" is raised at once.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

namespace Ui {

class IWebUiRosterHost {
public:
    virtual void ShowUserContextMenu(const Guid& user) = 0;

protected:
    ~IWebUiRosterHost() = default;
};

// The member record's fields, in the whole record's order.
enum : uint32_t {
    ROSTER_FIELD_USER_NAME = 1u << 0,
    ROSTER_FIELD_CHAR_NAME = 1u << 1,
    ROSTER_FIELD_JOIN_TIME = 1u << 2,
    ROSTER_FIELD_LAST_ONLINE = 1u << 3,
    ROSTER_FIELD_STATUS = 1u << 4,
    ROSTER_FIELD_ROLE = 1u << 5,
    ROSTER_FIELD_LEVEL = 1u << 6,
    ROSTER_FIELD_PROFESSION = 1u << 7,
    ROSTER_FIELD_ACHIEVEMENTS = 1u << 8,
    ROSTER_FIELD_CRAFTING = 1u << 9,
    ROSTER_FIELD_LOCATION = 1u << 10,
    ROSTER_FIELD_REPRESENTING = 1u << 11,
    ROSTER_FIELDS_ALL = (1u << 12) - 1,
};

class WuModuleGuildRoster final : public WuModuleGuildBase {
public:
    // host may be null (no context menu); portal null: the game's model.
    explicit WuModuleGuildRoster(IWebUiRosterHost* host, PortalClient::CContext* portal = nullptr);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

    unsigned PendingCount() const { return m_pending.Count(); }
    void DetachHost() { m_host = nullptr; }

    // The drain: one object per pending member, into out (an array).
    void Drain(TwWebArray* out);
    void QueueAll();

private:
    ~WuModuleGuildRoster() override;

    struct Pending {
        Guid user;
        uint32_t fields;  // ROSTER_FIELDS_ALL: the whole record
    };
    struct CPortalListener final : PortalClient::IContextNotify, PortalClient::IGroupNotify {
        WuModuleGuildRoster* owner = nullptr;
        void OnUserNameChanged(PortalClient::CUser* user) override;
        void OnUserStatusChanged(PortalClient::CUser* user) override;
        void OnUserGameDataChanged(PortalClient::CUser* user, uint32_t change) override;
        void OnUserUpdateEnd(uint32_t tag, PortalClient::CUser* user) override;
        void OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) override;
        void OnMemberJoined(PortalClient::CGroup* group, PortalClient::CUser* user, const char16_t* oldRole) override;
        void OnMemberRoleChanged(PortalClient::CGroup* group, PortalClient::CUser* user,
                                 const char16_t* oldRole) override;
        void OnMemberLeft(PortalClient::CGroup* group, PortalClient::CUser* user, const char16_t* oldRole) override;
    };

    void OnGuildSet() override;
    void OnGuildCleared() override;

    PortalClient::CContext* Portal() const;
    PortalClient::CGroup* Group() const;
    bool IsMemberOfModuleGuild(const PortalClient::CUser* user) const;
    void Queue(const Guid& user, uint32_t fields);
    void QueueUser(const PortalClient::CUser* user, uint32_t fields);
    void DropPending(const Guid& user);
    void Listen(bool on);
    void WriteFields(TwWebObject* out, const PortalClient::CUser* user, uint32_t fields) const;
    void Forget();
    // "pushUpdates" (everyone false) and "refreshAll".
    void DrainInto(TwWebArray* args, IWebPromise* promise, bool everyone);
    // The one argument, a Guid of a user the portal knows.
    bool UserArg(TwWebArray* args, IWebPromise* promise, Guid* out) const;

    static void DoInvite(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoKick(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoPushUpdates(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoRefreshAll(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowUserContextMenu(void* user, TwWebArray* args, IWebPromise* promise);

    IWebUiRosterHost* m_host;
    PortalClient::CContext* m_portal;
    PortalClient::CContext* m_listening = nullptr;
    CPortalListener m_listener;
    TRef<IWebPromise> m_invite;
    uint32_t m_inviteRequest = 0;
    TArray<Pending> m_pending{16};
    TDictionary<Guid, unsigned> m_pendingAt{16};  // user -> index in m_pending
    TDictionary<Guid, bool> m_sent{8};
};

}  // namespace Ui
