/*
 * Publishes the guild's upgrade state to the page and carries out the page's requests on it. Bind
 * registers the promise functions and publishes the definitions before it attaches; after that,
 * guild notifications rebuild the affected list from the guild's current data, with no copy held
 * here. Each page function checks its arguments first, then the guild, then asks the guild to act,
 * and settles its promise with a rejection text or a result. Dequeue and swap don't edit the queue
 * in place: they build the full list of ids in its new order and send that through WriteQueue.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildInfluence.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

// The void pointer must be the very WuModuleGuildInfluence pointer that Bind registered.
// Registering a pointer to one of its bases instead would make this cast invalid.
WuModuleGuildInfluence* InfluenceSelf(void* user) { return static_cast<WuModuleGuildInfluence*>(user); }

// Carries every number the page needs to describe an upgrade, so the other lists can refer to a
// definition by id alone.
TRef<TwWebValue> InfluenceUpgradeDef(const GuildClient::UpgradeDef& def) {
    TRef<TwWebObject> object = TwWebNewObject();
    object->SetDouble(u"id", def.id);
    object->SetDouble(u"type", def.type);
    object->SetDouble(u"category", def.category);
    object->SetDouble(u"buildTime", def.buildSeconds);
    object->SetDouble(u"maxCount", def.maxCount);
    object->SetDouble(u"schematicId", def.schematicId);
    return TwWebNewObjectValue(object.Get());
}

// The page's argument index as a whole number; false (rejected) otherwise.
bool InfluenceNumberArg(TwWebArray* args, unsigned index, IWebPromise* promise, int32_t* out) {
    // On failure the promise is rejected here with the converter's own error text, so a caller
    // that gets false must return without settling it again. Callers check the argument count
    // first, which makes the index valid.
    TwWebText error;
    if (WebValueToInt(out, &error, args->Get(index)))
        return true;
    WebUiRejectParam(promise, index, error.Str());
    return false;
}

// The upgrade the argument names (its id); false (rejected) when none.
bool InfluenceUpgradeArg(TwWebArray* args, unsigned index, IWebPromise* promise, const GuildClient::UpgradeDef** out) {
    // An argument that isn't a number has already been rejected by the helper, hence the plain
    // return.
    int32_t id = 0;
    if (!InfluenceNumberArg(args, index, promise, &id))
        return false;
    // The id is tested as a signed number before the cast. Without that, -1 would be looked up as
    // 4294967295. Missing content, an id of 0 or less and an unknown id all end in the same
    // rejection.
    const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
    *out = content && id > 0 ? content->FindUpgrade(static_cast<uint32_t>(id)) : nullptr;
    if (!*out)
        WebUiRejectParam(promise, index, u"Id does not represent a guildUpgradeDef");
    return *out != nullptr;
}

}  // namespace

// The functions and definitions are in place before Attach, so the page side is complete by the
// time the module starts to follow a guild.
void WuModuleGuildInfluence::Bind(TwWebBinder* binder) {
    BaseBind(binder);
    // Each function is registered with this as its user pointer, which InfluenceSelf casts back
    // when the page calls.
    binder->BindPromise(u"activate", DoActivate, this);
    binder->BindPromise(u"boost", DoBoost, this);
    binder->BindPromise(u"queue", DoQueue, this);
    binder->BindPromise(u"queueSchematic", DoQueueSchematic, this);
    binder->BindPromise(u"dequeue", DoDequeue, this);
    binder->BindPromise(u"swap", DoSwap, this);
    binder->BindPromise(u"calcUpgradeBoostCost", DoCalcUpgradeBoostCost, this);
    PublishDefinitions();
    Attach();
}

// The binder passed in must be the one this module was bound to.
void WuModuleGuildInfluence::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    BaseUnbind();
    Detach();
}

// Definitions come from the content and not from a guild, so they are published once per Bind and
// no guild notification repeats them. If there is no content the loop doesn't run and the page
// gets an empty list; null definitions are left out.
void WuModuleGuildInfluence::PublishDefinitions() {
    const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
    TRef<TwWebArray> defs = TwWebNewArray();
    for (unsigned i = 0; content && i < content->UpgradeCount(); ++i)
        if (const GuildClient::UpgradeDef* def = content->UpgradeAt(i))
            defs->Insert(InfluenceUpgradeDef(*def), TW_WEB_END);
    Publish(u"upgradeDefs", TwWebNewArrayValue(defs.Get()));
    // This client's guild settings list no decoration or storage
    // categories: the page gets empty lists.
    Publish(u"decorationCategories", TwWebNewArrayValue(TwWebNewArray().Get()));
    Publish(u"storageCategories", TwWebNewArrayValue(TwWebNewArray().Get()));
}

// The three lists are published with false so that they don't each raise "changed"; the single
// raise at the end comes when all of them are already up to date.
void WuModuleGuildInfluence::OnGuildSet() {
    PublishQueue(false);
    PublishTech(false);
    PublishActive(false);
    Raise(u"changed");
}

// The property is published before the event is raised, so a page that reads it in its "changed"
// handler sees the new list.
void WuModuleGuildInfluence::PublishList(const char16_t* name, TwWebArray* list, bool changed) {
    Publish(name, TwWebNewArrayValue(list));
    if (changed)
        Raise(u"changed");
}

// The remaining time is a snapshot taken now. Nothing here republishes it as time passes, only
// when a boost starts or ends or a guild is set, so the page has to count down by itself.
void WuModuleGuildInfluence::PublishActive(bool changed) {
    if (!m_guild)
        return;
    TArray<const GuildClient::CBoost*> boosts;
    m_guild->GetUpgrades().CollectActiveBoosts(&boosts);
    TRef<TwWebArray> active = TwWebNewArray();
    for (const GuildClient::CBoost* boost : boosts) {
        TRef<TwWebObject> entry = TwWebNewObject();
        entry->SetDouble(u"timeRemainingMs", boost->GetRemaining());
        entry->SetDouble(u"upgradeDef", boost->GetUpgradeId());
        active->InsertObject(entry.Get(), TW_WEB_END);
    }
    PublishList(u"activeUpgrades", active.Get(), changed);
}

void WuModuleGuildInfluence::PublishQueue(bool changed) {
    if (!m_guild)
        return;
    const GuildClient::CUpgrades& upgrades = m_guild->GetUpgrades();
    const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
    // Read once, so that all entries of the list are measured against the same instant.
    const uint64_t now = TimeGetMs();
    TRef<TwWebArray> queue = TwWebNewArray();
    for (unsigned i = 0; i < upgrades.GetQueueCount(); ++i) {
        const GuildClient::QueuedUpgrade* queued = upgrades.QueueAt(i);
        // An empty slot becomes null instead of being dropped, which keeps the page's indexes
        // equal to the queue positions.
        if (!queued) {
            queue->InsertNull(TW_WEB_END);
            continue;
        }
        const GuildClient::UpgradeDef* def = content ? content->FindUpgrade(queued->upgradeId) : nullptr;
        // An entry whose timer isn't running shows its full build time: 90 seconds gives 90000. A
        // running one shows what is left: ending at 50000 with now at 20000 gives 30000. Once the
        // end has passed the result is 0, because the unsigned subtraction would wrap to a huge
        // number. The seconds are widened to 64 bits before the multiplication so that long builds
        // can't overflow.
        const uint64_t left = !queued->timerRunning ? uint64_t{def ? def->buildSeconds : 0u} * 1000
                              : queued->endTimeMs > now ? queued->endTimeMs - now
                                                        : 0;
        TRef<TwWebObject> entry = TwWebNewObject();
        entry->SetDouble(u"timeRemainingMs", static_cast<double>(left));
        // An upgrade with no known definition is still listed, with 0 for its build time and type,
        // since it does occupy a place in the queue.
        entry->SetDouble(u"buildTime", def ? def->buildSeconds : 0);
        entry->SetDouble(u"upgradeDef", queued->upgradeId);
        entry->SetDouble(u"queueType", def ? def->type : 0);
        entry->SetBool(u"isActive", queued->timerRunning);
        // This id names the queue entry and is the one boost, dequeue and swap expect;
        // "upgradeDef" names the kind of upgrade.
        entry->SetDouble(u"id", queued->uniqueId);
        queue->InsertObject(entry.Get(), TW_WEB_END);
    }
    PublishList(u"queuedUpgrades", queue.Get(), changed);
}

void WuModuleGuildInfluence::PublishTech(bool changed) {
    if (!m_guild)
        return;
    const GuildClient::CUpgrades& upgrades = m_guild->GetUpgrades();
    const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
    TRef<TwWebArray> tech = TwWebNewArray();
    for (unsigned i = 0; i < upgrades.TechCount(); ++i) {
        uint32_t id = 0, count = 0;
        upgrades.TechAt(i, &id, &count);
        // Unlike the queue, the inventory leaves out items without a definition, so positions in
        // this list need not match the guild's own indexes.
        const GuildClient::UpgradeDef* def = content ? content->FindUpgrade(id) : nullptr;
        if (!def)
            continue;
        TRef<TwWebObject> entry = TwWebNewObject();
        entry->SetDouble(u"count", count);
        entry->SetDouble(u"upgradeDef", id);
        entry->SetDouble(u"canActivate", m_guild->CanActivateTechItem(def));
        tech->InsertObject(entry.Get(), TW_WEB_END);
    }
    PublishList(u"techInventory", tech.Get(), changed);
}

// Pairs each id with its position: 7, 3, 9 is sent as {0, 7}, {1, 3}, {2, 9}. The list must hold
// every entry that is to stay, because it stands for the whole queue. Callers check m_guild
// beforehand, as it is used here without a test.
bool WuModuleGuildInfluence::WriteQueue(const TArray<uint32_t>& ids) {
    TArray<GuildClient::GuildQueueEntry> entries;
    for (unsigned i = 0; i < ids.Count(); ++i)
        entries.Add({i, ids[i]});
    return m_guild->SendUpgradeQueue(entries.Data(), entries.Count(), false);
}

// ---- Page functions ----

bool WuModuleGuildInfluence::QueuedArg(TwWebArray* args, IWebPromise* promise, const char16_t* missing,
                                       const GuildClient::QueuedUpgrade** out) const {
    // Shared by boost and its cost query. Argument errors are reported before a missing guild, and
    // every failure path rejects the promise once. A true result means that both m_guild and the
    // entry are set, which is why the callers use them without testing again.
    int32_t id = 0;
    if (!WebUiCheckArgCount(args, 1, promise) || !InfluenceNumberArg(args, 0, promise, &id))
        return false;
    if (!m_guild) {
        promise->RejectText(u"No guild available.");
        return false;
    }
    *out = id >= 0 ? m_guild->GetUpgrades().FindQueuedUpgrade(static_cast<uint32_t>(id)) : nullptr;
    if (!*out)
        promise->RejectText(missing);
    return *out != nullptr;
}

void WuModuleGuildInfluence::DoActivate(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildInfluence* self = InfluenceSelf(user);
    const GuildClient::UpgradeDef* def = nullptr;
    if (!WebUiCheckArgCount(args, 1, promise) || !InfluenceUpgradeArg(args, 0, promise, &def))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    const GuildClient::CUpgrades& upgrades = self->m_guild->GetUpgrades();
    // Knowing the definition isn't enough: the guild must hold at least one of the item. An entry
    // with count 0 doesn't qualify, and the search stops at the first match.
    bool held = false;
    for (unsigned i = 0; i < upgrades.TechCount() && !held; ++i) {
        uint32_t id = 0, count = 0;
        upgrades.TechAt(i, &id, &count);
        held = id == def->id && count > 0;
    }
    if (!held)
        return promise->RejectText(u"Upgrade not valid.");
    // A refusal by the guild gets a different text from an item that isn't held, so the page can
    // tell the two apart.
    if (!self->m_guild->ActivateTechItem(def))
        return promise->RejectText(u"Conditions not met.");
    promise->Resolve(nullptr);
}

void WuModuleGuildInfluence::DoBoost(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildInfluence* self = InfluenceSelf(user);
    const GuildClient::QueuedUpgrade* queued = nullptr;
    if (!self->QueuedArg(args, promise, u"Upgrade not valid.", &queued))
        return;
    // Takes the current time because the entry stores an end time, not a remaining time.
    if (!self->m_guild->BoostUpgradeTime(queued, TimeGetMs()))
        return promise->RejectText(u"Conditions not met.");
    promise->Resolve(nullptr);
}

void WuModuleGuildInfluence::DoQueue(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildInfluence* self = InfluenceSelf(user);
    const GuildClient::UpgradeDef* def = nullptr;
    if (!WebUiCheckArgCount(args, 1, promise) || !InfluenceUpgradeArg(args, 0, promise, &def))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    // The order matters: the purchase is attempted only if the guild says the upgrade can be
    // queued. The page gets the same text whichever of the two fails.
    if (!self->m_guild->CanQueueUpgrade(def, nullptr) || !self->m_guild->BuyUpgrade(def->id))
        return promise->RejectText(u"Conditions not met.");
    promise->Resolve(nullptr);
}

void WuModuleGuildInfluence::DoQueueSchematic(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildInfluence* self = InfluenceSelf(user);
    int32_t schematic = 0;
    if (!WebUiCheckArgCount(args, 1, promise) || !InfluenceNumberArg(args, 0, promise, &schematic))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    // Searches backwards from the schematic to the upgrade it produces, taking the first
    // definition that names it. The test for a positive number keeps an argument of 0 from
    // matching a definition whose schematicId is 0, and a negative one from being cast to a large
    // id.
    const GuildClient::IGuildContent* content = GuildClient::GldGetContent();
    const GuildClient::UpgradeDef* output = nullptr;
    for (unsigned i = 0; content && schematic > 0 && i < content->UpgradeCount() && !output; ++i)
        if (const GuildClient::UpgradeDef* def = content->UpgradeAt(i);
            def && def->schematicId == static_cast<uint32_t>(schematic))
            output = def;
    if (!output)
        return promise->RejectText(u"Bad schematic.");
    if (!self->m_guild->CraftUpgrade(output))
        return promise->RejectText(u"Conditions not met.");
    promise->Resolve(nullptr);
}

void WuModuleGuildInfluence::DoDequeue(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildInfluence* self = InfluenceSelf(user);
    int32_t id = 0;
    if (!WebUiCheckArgCount(args, 1, promise) || !InfluenceNumberArg(args, 0, promise, &id))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    const GuildClient::CUpgrades& upgrades = self->m_guild->GetUpgrades();
    // Rebuilds the queue without the given entry: removing 8 from 5, 8, 9 leaves 5, 9. An id that
    // matches no entry filters nothing, so the same order is written again.
    TArray<uint32_t> ids;
    for (unsigned i = 0; i < upgrades.GetQueueCount(); ++i)
        if (const GuildClient::QueuedUpgrade* queued = upgrades.QueueAt(i);
            queued && queued->uniqueId != static_cast<uint32_t>(id))
            ids.Add(queued->uniqueId);
    // The guild sends only a whole queue: a write it refuses is no success.
    if (!self->WriteQueue(ids))
        return promise->RejectText(u"Failed to write the queue.");
    promise->Resolve(nullptr);
}

void WuModuleGuildInfluence::DoSwap(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildInfluence* self = InfluenceSelf(user);
    int32_t a = 0, b = 0;
    if (!WebUiCheckArgCount(args, 2, promise) || !InfluenceNumberArg(args, 0, promise, &a) ||
        !InfluenceNumberArg(args, 1, promise, &b))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    const GuildClient::CUpgrades& upgrades = self->m_guild->GetUpgrades();
    TArray<uint32_t> ids;
    // Both positions are indexes into ids, not into the guild's queue. Empty slots are skipped, so
    // the two can differ; taking Count before the Add gives the index the id is about to receive.
    // -1 means not found.
    int atA = -1, atB = -1;
    for (unsigned i = 0; i < upgrades.GetQueueCount(); ++i) {
        const GuildClient::QueuedUpgrade* queued = upgrades.QueueAt(i);
        if (!queued)
            continue;
        if (queued->uniqueId == static_cast<uint32_t>(a))
            atA = static_cast<int>(ids.Count());
        if (queued->uniqueId == static_cast<uint32_t>(b))
            atB = static_cast<int>(ids.Count());
        ids.Add(queued->uniqueId);
    }
    if (atA < 0 && atB < 0)
        return promise->RejectText(u"Failed to find upgrades in queue.");
    // With 5, 8, 9 queued, swapping 5 and 9 finds positions 0 and 2 and gives 9, 8, 5. Naming the
    // same entry twice exchanges it with itself and leaves the order as it was.
    if (atA >= 0 && atB >= 0) {
        const uint32_t first = ids[static_cast<unsigned>(atA)];
        ids[static_cast<unsigned>(atA)] = ids[static_cast<unsigned>(atB)];
        ids[static_cast<unsigned>(atB)] = first;
    } else {
        // Only one is queued: it moves to the end.
        const unsigned at = static_cast<unsigned>(atA >= 0 ? atA : atB);
        // The id is copied before RemoveAt, since its slot no longer holds it afterwards.
        const uint32_t moved = ids[at];
        ids.RemoveAt(at);
        ids.Add(moved);
    }
    // The new order exists only in the local list so far. The guild's queue isn't touched here if
    // the write is refused.
    if (!self->WriteQueue(ids))
        return promise->RejectText(u"Failed to write the queue.");
    promise->Resolve(nullptr);
}

void WuModuleGuildInfluence::DoCalcUpgradeBoostCost(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildInfluence* self = InfluenceSelf(user);
    const GuildClient::QueuedUpgrade* queued = nullptr;
    if (!self->QueuedArg(args, promise, u"Failed to find upgrade in queue.", &queued))
        return;
    // The guild prices the time left in whole seconds.
    const TRef<TwWebValue> cost =
        TwWebNewNumber(static_cast<double>(self->m_guild->GetBoostCost(queued, TimeGetMs())));
    // The other page functions resolve with no value; this one hands the page a number. It only
    // asks for the price and doesn't start the boost.
    promise->Resolve(cost.Get());
}

}  // namespace Ui
