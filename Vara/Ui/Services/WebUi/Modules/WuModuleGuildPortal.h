#pragma once
// "vl2/guild/portal": the guild hall portal page's destinations and lock.
// This client's guild settings list no permanent destinations and its
// mission content names none, so the list stays empty: the page shows no
// place to open the portal to and makes no portal request.

#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

namespace Ui {

class WuModuleGuildPortal final : public WuModuleGuildBase {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

private:
    ~WuModuleGuildPortal() override = default;

    void OnGuildSet() override { Publish(); }
    void OnGuildCleared() override { Publish(); }
    void OnMissionSlotsComplete(const GuildClient::MissionSlotLists&) override { Publish(); }
    void OnMissionTargetsSet(GuildClient::CGuild*, uint32_t, uint32_t) override { Publish(); }
    void Publish();

    static void DoDestination(void* user, TwWebArray* args, IWebPromise* promise);
};

}  // namespace Ui
