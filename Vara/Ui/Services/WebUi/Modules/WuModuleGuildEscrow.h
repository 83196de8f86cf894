#pragma once
// "vl2/guild/escrow": the module guild's escrow for a guild page: what the
// guild holds toward its upgrades ("items"), what the player has set aside
// and not yet handed over ("itemsPending") and the manufacture pools
// ("schematics"); the page adds and removes pending items, then commits or
// cancels. When the last page with the module closes, a deposit left
// pending is cancelled.

#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

namespace Ui {

class WuModuleGuildEscrow final : public WuModuleGuildBase, private GuildClient::IEscrowNotify {
public:
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder* binder) override;

    // Escrow modules bound now, over every frame.
    static unsigned BoundCount();
    // How the page's item argument finds the player's item (the item
    // context unless a test binds its own).
    static void SetItemFinder(ItemClient::CItem* (*finder)(uint32_t itemId));

private:
    ~WuModuleGuildEscrow() override;

    void OnGuildSet() override;
    void OnGuildCleared() override;
    void StopListening();
    void Refresh();

    // GuildClient::IGuildNotify
    void OnTechItemAdded(GuildClient::CGuild*, uint32_t) override { Refresh(); }
    void OnQueueItemAdded(GuildClient::CGuild*, const GuildClient::QueuedUpgrade*) override { Refresh(); }
    void OnQueueItemRemoved(GuildClient::CGuild*, const GuildClient::QueuedUpgrade*) override { Refresh(); }
    // GuildClient::IEscrowNotify
    void OnContributionsChanged() override { Refresh(); }
    void OnItemStaged(ItemClient::CItem*, uint32_t) override { Refresh(); }
    void OnItemUnstaged(ItemClient::CItem*, uint32_t) override { Refresh(); }
    void OnStagedCleared() override { Refresh(); }
    void OnStagedCountChanged(const GuildClient::StagedItem*, uint32_t, uint32_t) override { Refresh(); }
    void OnEscrowDestroyed() override;

    static void DoCancel(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoCommit(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoAddPendingItem(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoRemovePendingItem(void* user, TwWebArray* args, IWebPromise* promise);

    GuildClient::CEscrow* m_listening = nullptr;
    bool m_counted = false;
};

}  // namespace Ui
