/*
 * Turns the guild's history into the page property "log". Refresh walks the entries with a cursor
 * and hands each one to WebUiGuildHistoryRecord, which wraps the type name, the time and a data
 * object that HistoryWriteData fills according to the type. Numeric codes become page strings
 * through tables indexed by the code, and a code outside its table becomes null. User ids are
 * looked up in the portal context, so a record carries names only for users the portal can find at
 * that moment. The list is rebuilt whole on every refresh, and nothing is kept between calls.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildHistory.h"

#include "Core/Basics/Assert.h"
#include "Engine/TolmWeb/TwWebUtil.h"

namespace Ui {

namespace {

// Indexed directly by the kind of an influence entry, so the order is part of the data format:
// inserting or moving a name relabels every later activity on the page.
constexpr const char16_t* ACTIVITIES[] = {u"invalid",          u"cheat_gift", u"cheat_spend",   u"daily_login",
                                          u"dungeon_complete", u"event_complete", u"gifted", u"influence_spent",
                                          u"pvp_match_win",    u"solo",       u"delvanes_boss"};
// Indexed by the entry's type, so the order has to follow the GUILD_HISTORY_LIST_TYPE values.
constexpr const char16_t* ENTRY_TYPES[] = {u"influence_combined", u"influence_single", u"motd",   u"mission",
                                           u"roster",             u"upgrades",         u"escrow"};
constexpr const char16_t* UPGRADE_EVENTS[] = {u"canceled", u"complete", u"queued", u"sped_up", u"trashed_collectibles"};

// The bound N is deduced from the table, so adding a name at the end widens the accepted range by
// itself. With UPGRADE_EVENTS, 1 gives "complete" and 5, one past the end, gives null.
template <size_t N>
TRef<TwWebValue> HistoryName(const char16_t* const (&table)[N], uint32_t value) {
    return value < N ? TwWebNewString(table[value]) : TwWebNewNull();
}

// Seconds since 2001 as milliseconds since 1970.
double HistoryUnixMs(uint32_t seconds2001) { return (seconds2001 + 978307200.0) * 1000.0; }

// A missing portal context and an id the portal can't find end the same way, as a null value in
// place of the record, so page code has to expect null wherever a user is shown.
TRef<TwWebValue> HistoryUserRecord(const PortalClient::CContext* portal, const Guid& id) {
    const PortalClient::CUser* user = portal ? portal->FindUser(id) : nullptr;
    if (!user)
        return TwWebNewNull();
    TRef<TwWebObject> record = TwWebNewObject();
    record->Set(u"userId", WebValueFromGuid(id));
    record->SetString(u"displayName", user->GetDisplayName());
    record->SetString(u"userName", user->GetName());
    // The portal model knows accounts, not their characters.
    record->SetString(u"charName", u"");
    return TwWebNewObjectValue(record.Get());
}

// The fields written depend on the type, so the page must read "type" before it interprets "data".
// Each case reads the event through the accessor that belongs to its own type.
void HistoryWriteData(TwWebObject* data, const GuildClient::CHistoryEvent& event, const PortalClient::CContext* portal) {
    switch (event.GetType()) {
        case Guild::GUILD_HISTORY_LIST_TYPE_INFLUENCE_COMBINED: {
            data->SetDouble(u"influenceDelta", event.GetInfluenceDelta());
            data->SetDouble(u"eventCount", event.GetEventCount());
            // Created outside the check so that an event without entries still gives the page an
            // empty "events" list instead of a missing key.
            TRef<TwWebArray> events = TwWebNewArray();
            if (const TArray<Guild::InfluenceEntry>* entries = event.GetInfluenceCombinedEvent()) {
                for (const Guild::InfluenceEntry& entry : *entries) {
                    TRef<TwWebObject> item = TwWebNewObject();
                    item->Set(u"activity", HistoryName(ACTIVITIES, entry.kind));
                    item->SetDouble(u"count", entry.amount);
                    item->SetDouble(u"adjustment", entry.value);
                    events->InsertObject(item.Get(), TW_WEB_END);
                }
            }
            data->SetArray(u"events", events.Get());
            break;
        }
        case Guild::GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE: {
            const Guild::InfluenceIdList* list = event.GetInfluenceEvent();
            data->Set(u"activityType", HistoryName(ACTIVITIES, list->kind));
            data->SetDouble(u"dataId", list->values[0]);
            data->SetDouble(u"influence", list->values[1]);
            data->SetDouble(u"participantCount", list->ids.Count());
            TRef<TwWebArray> participants = TwWebNewArray();
            // Users that can't be found are inserted as null, not skipped, so the list stays as
            // long as participantCount and keeps the order of the ids.
            for (const Guid& id : list->ids)
                participants->Insert(HistoryUserRecord(portal, id), TW_WEB_END);
            data->SetArray(u"participants", participants.Get());
            break;
        }
        case Guild::GUILD_HISTORY_LIST_TYPE_MOTD: {
            const Guild::MotdRecord* motd = event.GetMotdEvent();
            data->Set(u"author", HistoryUserRecord(portal, motd->author));
            data->SetString(u"codedMotd", motd->text.Length() ? motd->text.Str() : u"");
            break;
        }
        case Guild::GUILD_HISTORY_LIST_TYPE_MISSION:
            // The guild keeps no mission entries yet: nothing to describe.
            break;
        case Guild::GUILD_HISTORY_LIST_TYPE_ROSTER: {
            const GuildClient::RosterEvent* roster = event.GetRosterEvent();
            // Only event type 0 has a page name here; other values give null while the users and
            // roles below are still written.
            data->Set(u"eventType", roster->eventType == 0 ? TwWebNewString(u"set_role") : TwWebNewNull());
            // The second user is the one who acted and the first is the one acted upon; for the
            // roles, the first is the new one and the second the old.
            data->Set(u"actingUser", HistoryUserRecord(portal, roster->secondUser));
            data->Set(u"targetuser", HistoryUserRecord(portal, roster->firstUser));
            data->SetString(u"newRole", roster->firstRole.Length() ? roster->firstRole.Str() : u"");
            data->SetString(u"oldRole", roster->secondRole.Length() ? roster->secondRole.Str() : u"");
            break;
        }
        case Guild::GUILD_HISTORY_LIST_TYPE_UPGRADES: {
            const Guild::UpgradeEventRecord* upgrade = event.GetUpgradeEvent();
            TRef<TwWebArray> collectables = TwWebNewArray();
            // The sign picks the key, so just one of the two is present: 0 or less gives
            // "collectablesSpent", 1 or more "collectablesGained".
            data->SetArray(upgrade->collectiblesSign < 1 ? u"collectablesSpent" : u"collectablesGained",
                           collectables.Get());
            data->Set(u"eventType", HistoryName(UPGRADE_EVENTS, upgrade->eventType));
            data->SetDouble(u"influenceCost", static_cast<double>(upgrade->influenceCost));
            data->Set(u"user", HistoryUserRecord(portal, upgrade->user));
            data->SetDouble(u"upgrade", upgrade->upgradeId);
            break;
        }
        case Guild::GUILD_HISTORY_LIST_TYPE_ESCROW: {
            const Guild::EscrowEventRecord* escrow = event.GetEscrowEvent();
            data->Set(u"player", HistoryUserRecord(portal, escrow->user));
            data->SetDouble(u"poolType", escrow->poolType);
            data->SetDouble(u"resourceType", escrow->resourceType);
            // "upgrade" has three states: absent for other pool types, null for an upgrade pool
            // with id 0, and otherwise the pool's id.
            if (escrow->poolType == GuildClient::ESCROW_POOL_TYPE_UPGRADE) {
                if (escrow->poolId)
                    data->SetDouble(u"upgrade", escrow->poolId);
                else
                    data->SetNull(u"upgrade");
            }
            // The resource type chooses the key that holds the resource id: type 1 with id 42
            // writes "item": 42. The test against 3 guards the array index and must grow along
            // with the table; a higher type adds no key.
            static constexpr const char16_t* RESOURCES[] = {u"currency", u"item", u"recipe"};
            if (escrow->resourceType < 3)
                data->SetDouble(RESOURCES[escrow->resourceType], escrow->resourceId);
            break;
        }
        default:
            break;
    }
}

}  // namespace

TRef<TwWebValue> WebUiGuildHistoryRecord(const GuildClient::CHistoryEvent* event, const PortalClient::CContext* portal) {
    // A type past the seven the page knows comes from a newer server: the
    // page gets a null entry rather than a guess.
    if (!event || event->GetType() >= Guild::GUILD_HISTORY_LIST_TYPES)
        return TwWebNewNull();
    TRef<TwWebObject> record = TwWebNewObject();
    record->Set(u"type", HistoryName(ENTRY_TYPES, event->GetType()));
    // The stored time counts from 2001 and the page wants Unix milliseconds: 10 becomes (10 +
    // 978307200) * 1000 = 978307210000. The sum is done in double, so it can't wrap in 32 bits.
    record->SetDouble(u"time", HistoryUnixMs(event->GetTime()));
    TRef<TwWebObject> data = TwWebNewObject();
    HistoryWriteData(data.Get(), *event, portal);
    record->SetObject(u"data", data.Get());
    return TwWebNewObjectValue(record.Get());
}

void WuModuleGuildHistory::Bind(TwWebBinder* binder) {
    BaseBind(binder);
    Attach();
}

void WuModuleGuildHistory::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    BaseUnbind();
    Detach();
}

void WuModuleGuildHistory::Refresh() {
    // Without a guild no new "log" is published, yet "changed" is still raised below.
    if (m_guild) {
        const PortalClient::CContext* portal = PortalClientContextGet();
        TRef<TwWebArray> log = TwWebNewArray();
        // The cursor carries the position from one call to the next, so it must start at 0 and
        // stay outside the loop; a null event ends the walk.
        unsigned cursor = 0;
        while (const GuildClient::CHistoryEvent* event = m_guild->EnumHistoryLists(&cursor))
            log->Insert(WebUiGuildHistoryRecord(event, portal), TW_WEB_END);
        Publish(u"log", TwWebNewArrayValue(log.Get()));
    }
    Raise(u"changed");
}

}  // namespace Ui
