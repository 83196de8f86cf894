#pragma once
// "vl2/guild/basic": the module guild's basic state for a guild page (name,
// tag, message of the day, level, influence, fuel, the accumulating stone)
// and the guilds the player can choose from ("availableGuilds"); the page
// joins, leaves, represents, reorders the guild chat channels, opens the
// guild creation and message-of-the-day dialogs and travels to the hall.

#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

namespace Ui {

// The frame's native guild dialogs.
class IWebUiGuildPopupHost {
public:
    virtual void ShowGuildCreate() = 0;
    virtual void ShowGuildMotdEdit() = 0;

protected:
    ~IWebUiGuildPopupHost() = default;
};

// Guild chat channels a page may reorder: 18 + 0 to 18 + 4.
constexpr unsigned WEB_UI_GUILD_CHAT_SLOTS = 5;

class WuModuleGuildBasic final : public WuModuleGuildBase {
public:
    // host may be null (no dialogs).
    explicit WuModuleGuildBasic(IWebUiGuildPopupHost* host);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;
    void DetachHost() { m_host = nullptr; }

private:
    ~WuModuleGuildBasic() override;

    struct CPortalListener final : PortalClient::IGroupNotify {
        WuModuleGuildBasic* owner = nullptr;
        void OnMemberInvited(PortalClient::CGroup* group, PortalClient::CUser*) override { Changed(group); }
        void OnMemberJoined(PortalClient::CGroup* group, PortalClient::CUser*, const char16_t*) override {
            Changed(group);
        }
        void OnMemberRoleChanged(PortalClient::CGroup* group, PortalClient::CUser*, const char16_t*) override {
            Changed(group);
        }
        void OnMemberLeft(PortalClient::CGroup* group, PortalClient::CUser*, const char16_t*) override {
            Changed(group);
        }
        void Changed(PortalClient::CGroup* group);
    };

    void OnGuildSet() override;
    void OnGuildCleared() override { PublishAvailableGuilds(); }
    // GuildClient::IContextNotify
    void OnGuildsChanged() override { PublishAvailableGuilds(); }
    // GuildClient::IGuildNotify
    void OnCurrencyChanged(GuildClient::CGuild*, uint32_t index) override;
    void OnUpgradeFuelChanged(GuildClient::CGuild*, uint32_t) override;
    void OnInfluenceChanged(GuildClient::CGuild*, int64_t) override;
    void OnMotdChanged(GuildClient::CGuild*) override;
    void OnUpgradeLevelChanged(GuildClient::CGuild*, uint32_t, uint32_t, uint32_t) override;
    // The player: the base's answer, then the list again.
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
    void OnPlayerDeleted(CharClient::CPlayer* player) override;
    void OnThirdIdChanged(CharClient::CPlayer* player, const Guid& oldId) override;

    void PublishStone();
    void PublishFuel();
    void PublishLevel();
    void PublishMotd();
    void PublishAvailableGuilds();
    TRef<TwWebValue> GuildRecord(const GuildClient::CGuild* guild, uint32_t flags) const;

    static void DoShowCreatePopup(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowMotdEditPopup(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoJoin(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoLeave(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoRepresent(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoUnrepresent(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoReorderGuildSwap(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoTeleportToGuildHall(void* user, TwWebArray* args, IWebPromise* promise);

    IWebUiGuildPopupHost* m_host;
    CPortalListener m_listener;
    PortalClient::CContext* m_listening = nullptr;
};

}  // namespace Ui
