#pragma once
// "vl2/guild/influence": the guild hall page's view of guild upgrades: every
// upgrade definition, the module guild's running boosts ("activeUpgrades"),
// build queue and tech inventory; the page activates, queues, boosts,
// dequeues and reorders upgrades, queues schematics and asks for the cost
// of a boost. Upgrades are named by their numeric ids.

#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

namespace Ui {

class WuModuleGuildInfluence final : public WuModuleGuildBase {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

private:
    ~WuModuleGuildInfluence() override = default;

    void OnGuildSet() override;
    void OnBoostStarted(GuildClient::CGuild*, uint32_t) override { PublishActive(true); }
    void OnBoostEnded(GuildClient::CGuild*, uint32_t) override { PublishActive(true); }
    void OnTechItemAdded(GuildClient::CGuild*, uint32_t) override { PublishTech(true); }
    void OnTechItemRemoved(GuildClient::CGuild*, uint32_t) override { PublishTech(true); }
    void OnTechItemChanged(GuildClient::CGuild*, uint32_t, uint32_t) override { PublishTech(true); }
    void OnQueueItemAdded(GuildClient::CGuild*, const GuildClient::QueuedUpgrade*) override { PublishQueue(true); }
    void OnQueueItemRemoved(GuildClient::CGuild*, const GuildClient::QueuedUpgrade*) override { PublishQueue(true); }
    void OnQueueItemUpdated(GuildClient::CGuild*, const GuildClient::QueuedUpgrade*) override { PublishQueue(true); }
    void OnQueueOrderChanged(GuildClient::CGuild*) override { PublishQueue(true); }

    void PublishDefinitions();
    // A guild list, then "changed" when it changed since the guild was set.
    void PublishList(const char16_t* name, TwWebArray* list, bool changed);
    void PublishActive(bool changed);
    void PublishQueue(bool changed);
    void PublishTech(bool changed);
    // Writes the queue back in the order of ids; false when the guild
    // refused to send it.
    bool WriteQueue(const TArray<uint32_t>& ids);
    // The one argument as a queued entry's id; false (rejected, with missing
    // for an id not queued) otherwise.
    bool QueuedArg(TwWebArray* args, IWebPromise* promise, const char16_t* missing,
                   const GuildClient::QueuedUpgrade** out) const;

    static void DoActivate(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoBoost(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoQueue(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoQueueSchematic(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoDequeue(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoSwap(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoCalcUpgradeBoostCost(void* user, TwWebArray* args, IWebPromise* promise);
};

}  // namespace Ui
