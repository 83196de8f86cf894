#pragma once
// "vl2/guild/permissions": the module guild's ranks for a guild page (names,
// icons, order and permissions, and the local player's own rank), the
// permission definitions and the rank icons; the page adds, renames,
// re-icons, reorders ranks and sets their permissions. A rank's permissions
// are an object keyed by permission id, whatever ids the content has.

#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

namespace Ui {

class WuModuleGuildPermissions final : public WuModuleGuildBase {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

private:
    ~WuModuleGuildPermissions() override;

    struct CPortalListener final : PortalClient::IContextNotify, PortalClient::IGroupNotify {
        WuModuleGuildPermissions* owner = nullptr;
        void OnRoleFlagsChanged(CPlRole* role, uint32_t) override { Changed(role); }
        void OnRoleRankChanged(CPlRole* role, uint32_t) override { Changed(role); }
        void OnRoleAdded(PortalClient::CGroup* group, CPlRole*) override { ChangedGroup(group); }
        void OnRoleRemoved(PortalClient::CGroup* group, CPlRole*) override { ChangedGroup(group); }
        void OnMemberRoleChanged(PortalClient::CGroup* group, PortalClient::CUser*, const char16_t*) override {
            ChangedGroup(group);
        }
        void Changed(const CPlRole* role);
        void ChangedGroup(const PortalClient::CGroup* group);
    };

    void OnGuildSet() override { PublishRanks(); }
    void OnRoleDataChanged(GuildClient::CGuild*, const CPlRole*, uint32_t) override { PublishRanks(); }
    void PublishRanks();
    void PublishDefinitions();
    TRef<TwWebValue> RankObject(const GuildClient::CRole* rank, unsigned index) const;
    // Argument index as a rank of the module guild; false (rejected) when
    // it does not convert or names no rank.
    bool RankArg(TwWebArray* args, unsigned index, IWebPromise* promise, GuildClient::CRole** out) const;
    // The checks every rank edit makes first: the count, the module guild
    // and the rank of argument 0.
    bool RankCall(TwWebArray* args, unsigned count, IWebPromise* promise, GuildClient::CRole** out) const;

    static void DoAddRank(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoRemoveRank(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoRenameRank(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoSetRankIcon(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoReorderRank(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoSetPermission(void* user, TwWebArray* args, IWebPromise* promise);

    CPortalListener m_listener;
    PortalClient::CContext* m_listening = nullptr;
};

}  // namespace Ui
