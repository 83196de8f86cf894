#pragma once
// "vl2/guild/history": the module guild's history log for a guild page, as
// the property "log" (one typed record per entry: influence, message of the
// day, mission, roster, upgrade and escrow events), republished with
// "changed" whenever the guild's history changes.

#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

namespace Ui {

// The page record of one history entry; null for none or an entry of a
// type the page has no record for.
TRef<TwWebValue> WebUiGuildHistoryRecord(const GuildClient::CHistoryEvent* event, const PortalClient::CContext* portal);

class WuModuleGuildHistory final : public WuModuleGuildBase {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

private:
    ~WuModuleGuildHistory() override = default;
    void Refresh();
    void OnGuildSet() override { Refresh(); }
    void OnHistoryListReplaced(GuildClient::CGuild*, uint32_t) override { Refresh(); }
    void OnHistoryEventAdded(GuildClient::CGuild*, const GuildClient::CHistoryEvent*) override { Refresh(); }
};

}  // namespace Ui
