/*
 * Shows the module guild's escrow to a page as three lists (needed items, staged items and
 * schematics) and passes the page's staging, cancel and commit requests on to it. The guild hooks
 * keep one registration with the current guild's escrow in m_listening, and Refresh rebuilds the
 * lists whole. A count of bound modules, shared by all instances, decides when a half-made deposit
 * is dropped: the staged items are cleared when the last module unbinds.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildEscrow.h"

#include "Core/Basics/Assert.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/World/Item/ItCliContext.h"

namespace Ui {

namespace {

unsigned s_bound = 0;
ItemClient::CItem* (*s_itemFinder)(uint32_t) = nullptr;

WuModuleGuildEscrow* EscrowSelf(void* user) { return static_cast<WuModuleGuildEscrow*>(user); }

ItemClient::CItem* EscrowFindItem(uint32_t id) {
    // An installed finder replaces the item context altogether; when it returns null there is no
    // second lookup.
    if (s_itemFinder)
        return s_itemFinder(id);
    const ItemClient::CContext* items = ItemClient::ItemClientContext();
    return items ? items->GetItem(id) : nullptr;
}

// The page's item: {"id": n} or n.
bool EscrowItemArg(TwWebArray* args, unsigned index, IWebPromise* promise, ItemClient::CItem** out) {
    TRef<TwWebValue> value = args->Get(index);
    int32_t id = 0;
    TwWebText error;
    if (value && value->IsObject()) {
        if (!value->GetObject()->GetInt(u"id", &id)) {
            WebUiRejectParam(promise, index, u"Expected id property");
            return false;
        }
    } else if (!WebValueToInt(&id, &error, value)) {
        // A fixed text is sent instead of error, because an object would have been accepted here
        // too.
        WebUiRejectParam(promise, index, u"Expected object or integer type");
        return false;
    }
    *out = id > 0 ? EscrowFindItem(static_cast<uint32_t>(id)) : nullptr;
    // Ids of 0 and below never reach the lookup, since the cast would turn -1 into 4294967295;
    // they end here like an unknown id.
    if (!*out) {
        WebUiRejectParam(promise, index, u"item not found");
        return false;
    }
    return true;
}

TRef<TwWebObject> EscrowItemDef(uint32_t defId) {
    TRef<TwWebObject> def = TwWebNewObject();
    def->SetDouble(u"id", defId);
    return def;
}

}  // namespace

unsigned WuModuleGuildEscrow::BoundCount() { return s_bound; }

void WuModuleGuildEscrow::SetItemFinder(ItemClient::CItem* (*finder)(uint32_t)) { s_itemFinder = finder; }

WuModuleGuildEscrow::~WuModuleGuildEscrow() {
    StopListening();
    // m_counted is still true only when the module was released without Unbind, so a module is
    // subtracted once.
    if (m_counted)
        --s_bound;
}

void WuModuleGuildEscrow::Bind(TwWebBinder* binder) {
    ++s_bound;
    m_counted = true;
    BaseBind(binder);
    binder->BindPromise(u"cancel", DoCancel, this);
    binder->BindPromise(u"commit", DoCommit, this);
    binder->BindPromise(u"addPendingItem", DoAddPendingItem, this);
    binder->BindPromise(u"removePendingItem", DoRemovePendingItem, this);
    Attach();
}

void WuModuleGuildEscrow::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    // The order matters: without binder and registration the module does not react to its own
    // clean-up, and m_guild is needed for ClearStaged until Detach clears it.
    BaseUnbind();
    StopListening();
    if (m_counted) {
        // With two modules bound, the first Unbind takes the count from 2 to 1 and keeps the
        // staged items; the second reaches 0 and clears those of its own module guild.
        m_counted = false;
        // The last page showing an escrow went: its deposit is not left half made.
        if (--s_bound == 0 && m_guild)
            m_guild->GetEscrow().ClearStaged();
    }
    Detach();
}

void WuModuleGuildEscrow::StopListening() {
    if (m_listening)
        m_listening->UnregisterNotify(this);
    m_listening = nullptr;
}

void WuModuleGuildEscrow::OnGuildSet() {
    // Prevents a second registration; SetGuild has already released the previous guild's escrow
    // through OnGuildCleared.
    if (!m_listening) {
        m_listening = &m_guild->GetEscrow();
        m_listening->RegisterNotify(this);
    }
    Refresh();
}

void WuModuleGuildEscrow::OnGuildCleared() {
    // SetGuild(nullptr) calls this a second time with m_guild null, when there is nothing left to
    // release.
    if (m_guild)
        StopListening();
}

// The escrow is going, so the pointer is only forgotten, and a later StopListening does not call
// into it.
void WuModuleGuildEscrow::OnEscrowDestroyed() { m_listening = nullptr; }

void WuModuleGuildEscrow::Refresh() {
    if (!m_guild || !m_binder)
        return;
    const GuildClient::CEscrow& escrow = m_guild->GetEscrow();
    TRef<TwWebArray> items = TwWebNewArray();
    unsigned cursor = 0;
    uint32_t id = 0;
    uint64_t contributed = 0, required = 0;
    // An item with 30 of 250 contributed goes out as quantity 30 and capacity 250.
    while (escrow.EnumNeededItems(&cursor, &id, &contributed, &required)) {
        TRef<TwWebObject> entry = TwWebNewObject();
        entry->SetObject(u"itemDef", EscrowItemDef(id).Get());
        entry->SetDouble(u"quantity", static_cast<double>(contributed));
        entry->SetDouble(u"capacity", static_cast<double>(required));
        items->InsertObject(entry.Get(), TW_WEB_END);
    }
    TRef<TwWebArray> pending = TwWebNewArray();
    // The cursor is shared by the three enumerations and must be reset before the next one starts.
    cursor = 0;
    ItemClient::CItem* item = nullptr;
    uint64_t count = 0;
    while (escrow.EnumStaged(&cursor, &item, &count)) {
        TRef<TwWebObject> entry = TwWebNewObject();
        TRef<TwWebObject> itemObject = TwWebNewObject();
        // A staged entry without an item is still listed, with id and defId 0 and its count.
        itemObject->SetDouble(u"id", item ? item->GetId() : 0);
        itemObject->SetDouble(u"defId", item ? GuildClient::GldEscrowItemDefId(item) : 0);
        entry->SetObject(u"item", itemObject.Get());
        entry->SetDouble(u"quantity", static_cast<double>(count));
        pending->InsertObject(entry.Get(), TW_WEB_END);
    }
    TRef<TwWebArray> schematics = TwWebNewArray();
    cursor = 0;
    while (escrow.EnumManufacturePools(&cursor, &id, &contributed, &required)) {
        TRef<TwWebObject> entry = TwWebNewObject();
        entry->SetDouble(u"quantity", static_cast<double>(contributed));
        entry->SetDouble(u"capacity", static_cast<double>(required));
        entry->SetDouble(u"id", id);
        schematics->InsertObject(entry.Get(), TW_WEB_END);
    }
    // The lists are all set before the single event, so a page that reads them in its "changed"
    // handler gets a matching set.
    Publish(u"items", TwWebNewArrayValue(items.Get()));
    Publish(u"itemsPending", TwWebNewArrayValue(pending.Get()));
    Publish(u"schematics", TwWebNewArrayValue(schematics.Get()));
    Raise(u"changed");
}

void WuModuleGuildEscrow::DoCancel(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildEscrow* self = EscrowSelf(user);
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    self->m_guild->GetEscrow().ClearStaged();
    promise->Resolve(nullptr);
}

void WuModuleGuildEscrow::DoCommit(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildEscrow* self = EscrowSelf(user);
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    // Resolves right after the call, without looking at an outcome of the submission.
    self->m_guild->GetEscrow().SubmitStaged();
    promise->Resolve(nullptr);
}

void WuModuleGuildEscrow::DoAddPendingItem(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildEscrow* self = EscrowSelf(user);
    if (!WebUiCheckArgCount(args, 2, promise))
        return;
    ItemClient::CItem* item = nullptr;
    if (!EscrowItemArg(args, 0, promise, &item))
        return;
    int32_t quantity = 0;
    TwWebText error;
    if (!WebValueToInt(&quantity, &error, args->Get(1)))
        return WebUiRejectParam(promise, 1, error.Str());
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    // The sign is tested before the cast, which would turn a negative quantity into a huge one. A
    // refusal by StageItem gives the page the same message.
    if (quantity <= 0 || !self->m_guild->GetEscrow().StageItem(item, static_cast<uint32_t>(quantity)))
        return promise->RejectText(u"Failed to add item.");
    promise->Resolve(nullptr);
}

void WuModuleGuildEscrow::DoRemovePendingItem(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildEscrow* self = EscrowSelf(user);
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    ItemClient::CItem* item = nullptr;
    if (!EscrowItemArg(args, 0, promise, &item))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"No guild available.");
    // Takes no quantity, so a page cannot name a part of what is staged for the item.
    if (!self->m_guild->GetEscrow().UnstageItem(item))
        return promise->RejectText(u"Failed to remove item.");
    promise->Resolve(nullptr);
}

}  // namespace Ui
