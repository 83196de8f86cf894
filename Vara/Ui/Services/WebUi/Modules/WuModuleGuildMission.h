#pragma once
// "vl2/guild/mission": the module guild's mission slots for a guild page:
// for the guild's current slot category, one slot per offered mission with
// its operation, targets and their completion, its state flags and end
// time; the page launches missions. Slots the server names past the
// category's list are left out.

#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

namespace Ui {

class WuModuleGuildMission final : public WuModuleGuildBase {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

private:
    ~WuModuleGuildMission() override = default;

    void OnGuildSet() override { PublishSlots(); }
    void OnGuildCleared() override { PublishSlots(); }
    // GuildClient::IContextNotify
    void OnResetTimeSet(uint32_t seconds) override;
    void OnMissionSlotsComplete(const GuildClient::MissionSlotLists&) override { PublishSlots(); }
    // GuildClient::IGuildNotify
    void OnMissionSet(GuildClient::CGuild*, uint32_t) override { PublishSlots(); }
    void OnMissionRemoved(GuildClient::CGuild*, uint32_t, uint32_t) override { PublishSlots(); }
    void OnMissionTypeTimeSet(GuildClient::CGuild*, uint32_t, int64_t) override { PublishSlots(); }
    void OnMissionCooldownSet(GuildClient::CGuild*, uint32_t, uint32_t) override { PublishSlots(); }
    void OnMissionProgressChanged(GuildClient::CGuild*, uint32_t, uint32_t) override { PublishSlots(); }
    void OnMissionTargetsSet(GuildClient::CGuild*, uint32_t, uint32_t) override { PublishSlots(); }

    void PublishRotation();
    void PublishSlots();

    static void DoInitData(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoLaunchMission(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowMapCinematic(void* user, TwWebArray* args, IWebPromise* promise);

    // When the next rotation comes (seconds since 2001), 0 while not told.
    uint32_t m_rotation = 0;
};

}  // namespace Ui
