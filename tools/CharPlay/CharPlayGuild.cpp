// The guild steps of vl2-charplay.
#include "tools/CharPlay/CharPlayGuild.h"

#include <cstdarg>
#include <cstring>
#include <functional>

#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/Cli/GldCliMsg.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/Guild/GldRequests.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/Portal/PlRole.h"
#include "tests/Peers/PortalPeer.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace GuildClient;

// This id goes as text into the XML that Group builds and as a Guid into the look-ups of TheGuild
// and of Group's wait condition. Both must come from this one constant, or the event would make a
// group that the steps cannot find.
constexpr char GROUP_ID[] = "0000A001-0000-0000-0000-00000000A001";
// The leader of the test guild: guild-group adds this user, guild-team-join sends the same user
// again with a team role, and guild-team-captain names the id in its request.
constexpr const char* PLAYER_ID = CHARPLAY_PLAYER_ID;
// Serves twice: as the author in the app data and the histories, and as the user id of the officer
// whom guild-members adds later. Until that step the texts name somebody who is not in the member
// list.
constexpr char AUTHOR_ID[] = "0000B002-0000-0000-0000-00000000B002";
constexpr char RECRUIT_ID[] = "0000B003-0000-0000-0000-00000000B003";
// The two ids are the values of ghg_1200 and ghg_1201 in AppData, one for each map that m_hall
// lists in unlockMaps.
constexpr char HUB_A[] = "0000C003-0000-0000-0000-00000000C003";
constexpr char HUB_B[] = "0000C004-0000-0000-0000-00000000C004";

// The attribute lets the compiler check the arguments against the format, which matters here
// because the callers mix byte, 32-bit and 64-bit values. Byte-sized fields are widened with
// unsigned{...} and 64-bit ones are cast to long long to match.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("guild", format, args);
    va_end(args);
}

Guid GroupGuid() { return CharPlayGuid(GROUP_ID); }

// Permissions by bit index (bit n is permission n); bit 45 stands for 3 and 4.
class CGuildContent final : public IGuildContent {
public:
    // Fills the permissions below GUILD_PERMISSIONS with their own number as id and bit and 1000 +
    // n as the third value, so permission 5 gets 5, 5, 1005. The loop writes into an array of 46,
    // so GUILD_PERMISSIONS has to stay below 46. Entries between it and 45 keep their defaults and
    // are not handed out by the look-ups.
    CGuildContent() {
        for (uint32_t n = 0; n < GUILD_PERMISSIONS; ++n)
            m_permissions[n] = {n, n, 1000 + n, {}};
        m_permissions[45] = {45, 45, 1045, {}};
        // This makes 45 a combined permission. PrintCan asks for 3, 4 and 45 in one run, so the
        // output shows how the answer for the pair relates to the answers for its members.
        m_permissions[45].memberBits.Add(3);
        m_permissions[45].memberBits.Add(4);
        m_hall.id = 500;
        m_hall.type = GUILD_UPGRADE_TYPE_GUILD_HALL;
        // The maps must match the ghg_1200 and ghg_1201 values that AppData sends with hall 500. A
        // change on one side needs the same change on the other.
        m_hall.unlockMaps.Add(1200);
        m_hall.unlockMaps.Add(1201);
        // Upgrade 80 gives a vault bag of at most 5,000 coins.
        m_vault.id = 80;
        m_vault.hasBankBag = true;
        m_vault.bankBag.maxCoins = 5000;
        // Upgrade 90 pays from the common pool: 20 of item 400.
        m_pooled.id = 90;
        m_pooled.commonPool = true;
        // Item 400 is also the item whose need guild-escrow-stage prints, so a staging run is
        // meant to use that item id.
        m_pooled.itemCosts.Add({400, 20});
        m_tech.id = 60;
        m_tech.worth = 10;
        m_tech.schematicId = 62;
        // Collection 4 takes items 1 and 2.
        m_collection.def.id = 4;
        m_collection.def.ownerKind = GUILD_COLLECTION_OWNER_KIND;
        // Items are numbered from 1 here. The printer relies on that when it turns an item number
        // into an index by subtracting one.
        m_collection.AddItem(1, &m_items[0]);
        m_collection.AddItem(2, &m_items[1]);
    }
    // One more than GUILD_PERMISSIONS, for the combined permission. The extra index is the one
    // that PermissionAt maps to entry 45.
    unsigned PermissionCount() const override { return GUILD_PERMISSIONS + 1; }
    const PermissionDef* PermissionAt(unsigned index) const override {
        // Indexes are dense while bits have a gap: index GUILD_PERMISSIONS, the last one counted,
        // leads to entry 45. A larger index gives entry 45 too, so the result is not null.
        return &m_permissions[index < GUILD_PERMISSIONS ? index : 45];
    }
    const PermissionDef* PermissionByBit(uint32_t bit) const override {
        // Unlike PermissionAt this takes a bit number, so a bit in the gap between
        // GUILD_PERMISSIONS and 45, or above 45, gives null and not an empty definition.
        return bit < 46 && (bit < GUILD_PERMISSIONS || bit == 45) ? &m_permissions[bit] : nullptr;
    }
    const UpgradeDef* FindUpgrade(uint32_t id) const override {
        // The ids 60 to 79 share one definition, whose own id stays 60. Asking for 62 therefore
        // returns a record with id 60 and schematicId 62, and AppData can send tech items 61 and
        // 62 without definitions of their own. Unknown ids give null.
        return id == 500 ? &m_hall : id == 80 ? &m_vault : id == 90 ? &m_pooled : id >= 60 && id < 80 ? &m_tech : nullptr;
    }

    const CollectionDef* FindCollection(uint32_t id) const override { return id == 4 ? &m_collection : nullptr; }
    const ProgressDef* FindProgress(uint32_t id) const override { return id == 7 ? &m_daily : nullptr; }
    // Mission operation 7 and targets 10 to 19.
    bool FindMissionOp(uint32_t id, Guid* outGuid) const override {
        // The comma expression writes the Guid and yields true, but it runs only after the id
        // matched. For another id the result is false and *outGuid is left as it was.
        return id == 7 && (*outGuid = CharPlayGuid("00000007-0000-0000-0000-0000000000A7"), true);
    }
    bool FindMissionTarget(uint32_t id, Guid* outGuid) const override {
        // All ten targets share one Guid. The targets 11 and 12 that guild-mission-data sends lie
        // in this range, so both resolve.
        return id >= 10 && id < 20 && (*outGuid = CharPlayGuid("00000010-0000-0000-0000-0000000000B0"), true);
    }
    const GuildSettings* GetSettings() const override { return &m_settings; }

private:
    PermissionDef m_permissions[46];
    UpgradeDef m_hall;
    UpgradeDef m_tech;
    UpgradeDef m_vault;
    UpgradeDef m_pooled;
    CollectionDef m_collection;
    GuildSettings m_settings{3, 6};
    ProgressDef m_daily{7, 0, 10};  // counts within the day, target 10
    int m_items[2] = {};
};

// Installed by CharPlayGuildStartup as the portal's role printer. It reports a role request that
// goes to the portal, while requests to the game server go through PrintRequest.
void PrintRoleRequest(const char16_t* roleName, uint32_t rank, uint32_t serviceFlags) {
    Print("portal role request '%s' rank %u flags 0x%X", CharPlayNarrow(roleName).c_str(), rank, serviceFlags);
}

// The request sender that Watch installs: it prints the request and then passes it on, returning
// the real sender's answer so that the caller still learns whether it went out. Null texts are
// left out of the line, so the number of quoted texts can be smaller than the number of slots.
bool PrintRequest(const GuildRequest& request) {
    std::string texts;
    for (const char16_t* text : request.texts)
        if (text)
            texts += " '" + CharPlayNarrow(text) + "'";
    Print("request %u icon %u enable %u index %u%s", unsigned{request.id}, unsigned{request.icon},
          unsigned{request.enable}, request.permissionIndex, texts.c_str());
    return GldCliMsgSendRequest(request);
}

// One object listens at three places: at the context, at each guild that the context reports, and
// as the guild chat. The callbacks read the new value back from the guild where the event brings
// just the old one or none, so a line shows the state the guild holds at the time of the call.
class CPrinter final : public IGuildNotify, public GuildClient::IContextNotify, public IGuildChat {
public:
    // Guild events reach the printer only through this registration, as Watch registers it with
    // the context alone. OnGuildDestroying undoes it.
    void OnGuildAdded(CGuild* guild) override {
        Print("guild added '%s'", CharPlayNarrow(guild->GetName()).c_str());
        guild->AddNotify(this);
    }
    void OnGuildsChanged() override { Print("guilds changed"); }
    void OnDialogRequested(const GuildClient::GuildDialogRequest& request) override {
        // Of the guild's id just the first byte in memory is printed, enough to tell an empty id
        // from a set one in most cases. A request without an upgrade prints upgrade 0.
        Print("dialog of kind %u asked for (guild byte %u, upgrade %u, flags %u)", request.kind,
              unsigned{reinterpret_cast<const uint8_t*>(&request.guild)[0]},
              request.upgrade ? request.upgrade->id : 0u, unsigned{request.flags});
    }
    void OnClientOutOfDate(CGuild* guild) override { Print("build %u is newer than this client", guild->GetBuildStamp()); }
    void OnMotdChanged(CGuild* guild) override { Print("motd '%s'", CharPlayNarrow(guild->GetMotd()).c_str()); }
    void OnTagChanged(CGuild* guild) override { Print("tag '%s'", CharPlayNarrow(guild->GetTag()).c_str()); }
    void OnGuildHallComplete(CGuild* guild) override { Print("guild hall %u complete", guild->GetGuildHallUpgrade()); }
    void OnCurrencyChanged(CGuild* guild, uint32_t index) override {
        Print("currency %u: cap %u", index, guild->GetCurrency().GetCap());
    }
    void OnInfluenceChanged(CGuild* guild, int64_t old) override {
        // The event carries the old amount and the new one is read from the guild. The casts are
        // needed because int64_t is not long long on every platform, while %lld expects exactly
        // that.
        Print("influence %lld -> %lld", static_cast<long long>(old),
              static_cast<long long>(guild->GetUpgrades().GetInfluence()));
    }
    void OnUpgradeFuelChanged(CGuild* guild, uint32_t old) override {
        Print("fuel %u -> %u", old, guild->GetUpgrades().GetFuel());
    }
    void OnTechItemAdded(CGuild* guild, uint32_t id) override {
        Print("tech item %u added: %u", id, guild->GetUpgrades().GetOwnedCount(id));
    }
    void OnTechItemRemoved(CGuild*, uint32_t id) override { Print("tech item %u removed", id); }
    void OnTechItemChanged(CGuild* guild, uint32_t id, uint32_t old) override {
        Print("tech item %u: %u -> %u", id, old, guild->GetUpgrades().GetOwnedCount(id));
    }
    void OnUpgradeLevelChanged(CGuild*, uint32_t category, uint32_t oldLevel, uint32_t newLevel) override {
        Print("upgrade level of category %u: %u -> %u", category, oldLevel, newLevel);
    }
    void OnEmblemChanged(CGuild* guild) override {
        const CEmblem& e = guild->GetEmblem();
        Print("emblem %d/%d colours %d %d %d flags %u", e.GetBackground(), e.GetForeground(), e.GetColour(0),
              e.GetColour(1), e.GetColour(2), e.GetFlags());
    }
    void OnRoleDataChanged(CGuild*, const CPlRole* role, uint32_t mask) override {
        Print("rank '%s' app data changed (mask %u)", CharPlayNarrow(role->GetName()).c_str(), mask);
    }
    // A null collection means that the item is gone, and then no count is read. Otherwise the item
    // number, which starts at 1, becomes an index from 0: for collection_item_4-2 the record is 4,
    // the item is 2 and the count is read at index 1.
    void OnCollectionItemChanged(CGuild* guild, uint32_t record, uint32_t item, const CsCollection* collection) override {
        if (!collection)
            Print("collection %u item %u gone", record, item);
        else
            Print("collection %u item %u: %u held", record, item,
                  guild->GetItemCollection().GetItemCount(record, static_cast<uint32_t>(item - 1)));
    }
    void OnHistoryListReplaced(CGuild*, uint32_t list) override { Print("history list %u replaced", list); }
    void OnHistoryEventAdded(CGuild*, const CHistoryEvent* event) override {
        // The time is printed as 1 or 0, set or not set. The events of Histories are given by age,
        // so a printed time would differ from run to run.
        Print("history list %u: event at %u, change %u", event->GetType(), event->GetTime() ? 1u : 0u,
              event->GetChangeId());
    }
    // The name is read and the registration removed while the guild still exists; afterwards the
    // pointer must not be used. A guild that comes later is registered afresh by OnGuildAdded.
    void OnGuildDestroying(CGuild* guild) override {
        Print("guild '%s' going", CharPlayNarrow(guild->GetName()).c_str());
        guild->RemoveNotify(this);
    }
    void OnTeamAdded(CGuild*, CTeam* team) override {
        Print("team %u added: '%s', type %u, state %u", team->GetNumber(), CharPlayNarrow(team->GetShownName()).c_str(),
              team->GetType(), team->GetState());
    }
    void OnTeamMemberAdded(CGuild*, CTeam* team, const CTeamMember* member) override {
        Print("team %u member added with role %u", team->GetNumber(), member->GetRole());
    }
    void OnTeamMemberRoleChanged(CGuild*, CTeam* team, const CTeamMember* member) override {
        Print("team %u member role now %u", team->GetNumber(), member->GetRole());
    }
    void OnNameChanged(CGuild* guild) override { Print("name '%s'", CharPlayNarrow(guild->GetName()).c_str()); }
    void OnResult(CGuild*, uint32_t code) override { Print("result %u", code); }
    void OnUnlockBitsChanged(CGuild* guild) override {
        // Samples three fixed bits and not the whole sets. A change of another bit still prints
        // this line, with the same three answers as before.
        Print("unlock bits: A 3 %s, A 4 %s, B 32 %s", guild->TestUnlockBitA(3) ? "set" : "clear",
              guild->TestUnlockBitA(4) ? "set" : "clear", guild->TestUnlockBitB(32) ? "set" : "clear");
    }
    void OnKeyedValueSet(CGuild*, uint32_t key) override { Print("keyed value %u set", key); }
    void OnKeyedValueRemoving(CGuild*, uint32_t key) override { Print("keyed value %u removing", key); }
    void OnFlag668Changed(CGuild*, bool value) override { Print("guild flag %s", value ? "on" : "off"); }
    void OnQueueItemAdded(CGuild*, const QueuedUpgrade* item) override {
        Print("queue item %u added: upgrade %u at %u, timer %s", item->uniqueId, item->upgradeId, item->position,
              item->timerRunning ? "running" : "stopped");
    }
    void OnQueueItemRemoved(CGuild*, const QueuedUpgrade* item) override { Print("queue item %u removed", item->uniqueId); }
    void OnQueueItemUpdated(CGuild*, const QueuedUpgrade* item) override {
        Print("queue item %u updated: upgrade %u at %u", item->uniqueId, item->upgradeId, item->position);
    }
    void OnQueueOrderChanged(CGuild* guild) override {
        Print("queue order changed: %u queued", guild->GetUpgrades().GetQueueCount());
    }
    void OnBoostStarted(CGuild*, uint32_t upgradeId) override { Print("boost of %u started", upgradeId); }
    void OnBoostEnded(CGuild*, uint32_t upgradeId) override { Print("boost of %u ended", upgradeId); }
    void OnMissionSet(CGuild* guild, uint32_t type) override {
        // The record can be null, in which case the line reports 0 targets. The callback brings
        // just the type, so the slot and the record are both looked up by it.
        const MissionRecord* mission = guild->GetMissions().GetMission(type);
        Print("mission of type %u in slot %d, %u targets", type, guild->GetMissions().GetMissionSlot(type),
              mission ? mission->targets.Count() : 0u);
    }
    void OnMissionRemoved(CGuild*, uint32_t type, uint32_t oldSlot) override {
        Print("mission of type %u gone from slot %u", type, oldSlot);
    }
    void OnMissionTypeTimeSet(CGuild*, uint32_t type, int64_t time) override {
        // A time above zero prints as "later" and zero or less as "never", which keeps clock
        // values out of the output.
        Print("mission type %u ends %s", type, time > 0 ? "later" : "never");
    }
    void OnMissionCooldownSet(CGuild*, uint32_t slot, uint32_t value) override {
        Print("mission slot %u cooldown %u", slot, value);
    }
    void OnMissionRewardSet(CGuild*, uint32_t slot, const char* text) override {
        Print("mission slot %u reward '%s'", slot, text ? text : "");
    }
    void OnMissionProgressChanged(CGuild* guild, uint32_t type, uint32_t target) override {
        // The event does not say which way the progress went, so the flag is read back from the
        // mission manager.
        Print("mission type %u target %u: %s", type, target,
              guild->GetMissions().HasProgressFlag(type, target) ? "done" : "open");
    }
    void OnMissionTargetsSet(CGuild* guild, uint32_t category, uint32_t second) override {
        Print("mission targets: category %u, second %u, %u slots", category, second,
              guild->GetMissions().GetTargetsArray().Count());
    }
    // The definition may be null here and in the callback below; both then print id 0.
    void OnProgressChanged(CGuild*, const ProgressDef* def, int64_t oldValue, int64_t newValue) override {
        Print("progress %u: %lld -> %lld", def ? def->id : 0u, static_cast<long long>(oldValue),
              static_cast<long long>(newValue));
    }
    void OnProgressTargetReached(CGuild*, const ProgressDef* def, int64_t, int64_t) override {
        Print("progress %u reached its target", def ? def->id : 0u);
    }
    // The context's.
    void OnResetTimeSet(uint32_t seconds) override { Print("reset time %u", seconds); }
    void OnEventTimeSet(int64_t) override { Print("event time set"); }
    void OnMissionSlotsComplete(const MissionSlotLists& lists) override {
        // The lists are indexed by category. An empty category prints nothing, so its absence from
        // the output is the sign that it offers no mission.
        for (unsigned category = 0; category < lists.Count(); ++category)
            for (const MissionSlot& slot : lists[category])
                Print("missions on offer in category %u: %u targets, flag %u", category, slot.targetIds.Count(),
                      unsigned{slot.flag});
    }
    void OnTeamNamed(CGuild*, uint32_t number, const char16_t* name, CTeam* team) override {
        // A name can arrive before the team is there. The team pointer is null then, and the line
        // is built from the number and the name alone.
        Print("team %u to be called '%s'%s", number, CharPlayNarrow(name).c_str(), team ? "" : " (not shown yet)");
    }
    void AddTeamLine(TextCoded) override { Print("chat: team notice"); }
    void AddSystemLine(TextCoded) override { Print("chat: system line"); }
    void AddGuildLine(const Guid&, TextCoded) override { Print("chat: message of the day in guild chat"); }

    // Set by Watch and cleared by CharPlayGuildStop. It keeps the printer from being registered
    // twice, which would be tried at each guild step otherwise.
    bool m_watching = false;
};

// The guild library is given the addresses of these two objects. They are static so that they
// outlive those registrations, up to the point where CharPlayGuildStop withdraws them.
CGuildContent s_content;
CPrinter s_printer;

// The bank session: what it tells once complete, and the player's side (a
// wallet of 1,500 coins; bag slot 2 holds a tradable item).
class CBankPrinter final : public IContextNotify, public IBankSessionNotify {
public:
    // Walks the complete session: the outer cursor runs over the bags, and the inner one starts
    // again at 0 for each bag, or later bags would be cut short. The enumerators fill bag and slot
    // before the loop body reads them. A bag's items are printed before its own line with coins
    // and note.
    void OnBankSessionReady(CBankSession* session) override {
        unsigned cursor = 0, bags = 0;
        for (uint32_t bag; session->EnumBags(&cursor, &bag); ++bags) {
            unsigned slots = 0;
            for (uint32_t slot; session->EnumBagItems(&slots, bag, &slot);)
                Print("bank bag %u slot %u: item %u x%u", bag, slot, session->GetItemId(bag, slot),
                      session->GetItemQuantity(bag, slot));
            Print("bank bag %u '%s': %llu coins, note '%s'", bag, CharPlayNarrow(session->GetBagCustomName(bag)).c_str(),
                  static_cast<unsigned long long>(session->GetBagCoins(bag)),
                  CharPlayNarrow(session->GetBagNote(bag)).c_str());
        }
        Print("bank open: %s, %u bags, %u log events", session->GetSessionKind() == BANK_SESSION_VAULT ? "vault" : "refund store",
              bags, session->EventCount());
        // Registered after the listing, so the contents are printed once as a list and later
        // changes one by one.
        session->RegisterNotify(this);
    }
    void OnBagCoinsChanged(CBankSession* session, uint32_t bag) override {
        Print("bank bag %u: %llu coins", bag, static_cast<unsigned long long>(session->GetBagCoins(bag)));
    }
    void OnBagItemChanged(CBankSession* session, uint32_t bag, uint32_t slot) override {
        Print("bank bag %u slot %u: item %u x%u", bag, slot, session->GetItemId(bag, slot),
              session->GetItemQuantity(bag, slot));
    }
    void OnBagNoteChanged(CBankSession* session, uint32_t bag) override {
        Print("bank bag %u note '%s'", bag, CharPlayNarrow(session->GetBagNote(bag)).c_str());
    }
    void OnEventAdded(CBankSession*, const BankEvent* event) override {
        Print("bank log event %u of type %u", event->eventId, event->type);
    }
    // Ends the registration made in OnBankSessionReady. The printer stays registered with the
    // context, so the next session is listed and watched in turn.
    void OnSessionDestroyed(CBankSession* session) override {
        Print("bank session ends");
        session->UnregisterNotify(this);
    }
    // Separate from the flag of CPrinter, because the bank is watched only once the
    // guild-bank-watch step asks for it.
    bool m_watching = false;
};
CBankPrinter s_bank;

// The items the player stages for the guild's pools.
class CEscrowPrinter final : public IEscrowNotify {
public:
    void OnItemStaged(ItemClient::CItem* item, uint32_t count) override {
        Print("item %u staged: %u", item->GetId(), count);
    }
    void OnItemUnstaged(ItemClient::CItem* item, uint32_t count) override {
        Print("item %u unstaged (%u)", item->GetId(), count);
    }
    void OnStagedCleared() override { Print("staged items cleared"); }
    // The entry holds the item, and both counts come with the event, so nothing is read back from
    // the escrow here.
    void OnStagedCountChanged(const StagedItem* entry, uint32_t previous, uint32_t now) override {
        Print("item %u staged: %u -> %u", entry->item->GetId(), previous, now);
    }
    // The guild whose escrow this printer is registered with. The pointer is just compared and not
    // followed, since the guild may have gone in the meantime.
    CGuild* m_guild = nullptr;
};
CEscrowPrinter s_escrow;

// Stages items of the inventory (item id and count pairs), or submits them.
bool EscrowCall(CGuild* guild, const std::string& name, const std::vector<uint32_t>& n) {
    CEscrow& escrow = guild->GetEscrow();
    // The first escrow step for a guild registers the printer, before anything is staged, so the
    // first staged item is reported too. Later steps for the same guild skip this, or each event
    // would be printed twice.
    if (s_escrow.m_guild != guild) {
        escrow.RegisterNotify(&s_escrow);
        s_escrow.m_guild = guild;
    }
    if (name == "guild-escrow-stage") {
        Print("common pool needs %u of item 400", escrow.GetItemNeed(400));
        // The numbers are read in pairs and a last one without a partner is ignored: with 400, 5,
        // 401 the pass at 0 stages five of item 400, and at 2 the test 3 < 3 ends the loop. Adding
        // to i, and not subtracting from size(), keeps the test right for an empty list.
        for (size_t i = 0; i + 1 < n.size(); i += 2) {
            ItemClient::CItem* item = ItemClient::ItemClientContext()->GetItem(n[i]);
            // An item that the inventory does not hold gives null, and StageItem is then not
            // called. The line says "nothing" for that and for a refusal alike.
            Print("stage %u of item %u: %s", n[i + 1], n[i], item && escrow.StageItem(item, n[i + 1]) ? "staged" : "nothing");
        }
    } else if (name == "guild-escrow-submit") {
        Print("submitted %u", escrow.SubmitStaged());
    } else {
        return false;
    }
    return true;
}

// These three functions stand in for the player when the bank asks. The comma form stores the
// answer and returns true, so the wallet is known and holds 1,500 coins.
bool BankWallet(uint64_t* coins) { return *coins = 1500, true; }
bool BankHasPlayer() { return true; }
// The transferable flag is written for any slot, but the return value is true for slot 2 alone;
// for other slots the caller learns that there is no item.
bool BankInventoryItem(uint32_t slot, bool* transferable) { return *transferable = true, slot == 2; }

void PrintBankResult(const char* what, bool sent) { Print("%s: %s", what, sent ? "sent" : "refused"); }

// Declared early because TeamCall comes before the definition. The default argument belongs here
// and must not be repeated there. An empty function means that Group waits with its own condition.
void Group(const std::string& body, const std::function<bool()>& read = {});

// The guild's teams: a team requested, its values from the portal (in the
// team's scope of the guild group's app data), the player joining, a role.
bool TeamCall(CGuild* guild, const std::string& name, const std::vector<uint32_t>& n) {
    const uint32_t number = n.empty() ? 0 : n[0];
    // For team 3 this gives scope='vl2cn.Team3'. The number in the scope is what ties a value to
    // its team, so the data and join steps must be given the same number. Without a number the
    // steps act on team 0.
    const std::string scope = "scope='vl2cn.Team" + std::to_string(number) + "'";
    CTeams& teams = guild->GetTeams();
    if (name == "guild-team-create") {
        // Sends the request only. The team's values come from guild-team-data, which plays the
        // portal's part, and after it guild-team-join adds the player.
        Print("create team: %s", teams.CreateTeam(u"Reds", TEAM_TYPE_PVP) ? "sent" : "refused");
    } else if (name == "guild-team-data") {
        Group("<AppData><TeamType " + scope + ">Pvp</TeamType><TeamName " + scope + ">Reds</TeamName><TeamState " +
              scope + ">Active</TeamState></AppData>");
    } else if (name == "guild-team-join") {
        // The user and role are those of guild-group; what is new is the TeamRole value, which
        // sits in the member's app data and not in the group's.
        Group(std::string("<Members><User><UserId>") + PLAYER_ID + "</UserId><UserName>Hero</UserName><UserRole>leader"
              "</UserRole><AppData><TeamRole " + scope + ">Member</TeamRole></AppData></User></Members>");
    } else if (name == "guild-team-captain") {
        // The first look-up guards the second, so an unknown team prints "refused". The id is the
        // player's own, and thus needs a guild-team-join before it to name a member of the team.
        Print("set captain: %s", teams.FindTeam(number) && teams.FindTeam(number)->SetMemberRole(CharPlayGuid(PLAYER_ID), 0)
                                     ? "sent" : "refused");
    } else if (name == "guild-team-show") {
        const CTeam* team = teams.FindTeam(number);
        if (!team)
            Print("team %u: none (teams %u)", number, teams.TeamCount());
        else
            Print("team %u: '%s', members %u, captain %s, manage %s", number, CharPlayNarrow(team->GetShownName()).c_str(),
                  team->MemberCount(), team->HasCaptain() ? "yes" : "no", team->CanManage() ? "yes" : "no");
    } else {
        return false;
    }
    return true;
}

bool BankCall(const std::string& name, const std::vector<uint32_t>& n) {
    CContext* guilds = GuildClientContext();
    if (name == "guild-bank-watch") {
        // Repeating the step changes nothing, and without a guild context it does nothing but
        // still counts as held. Later bank steps then fail at the session check.
        if (!s_bank.m_watching && guilds) {
            // The guild's requests go to the game server too.
            GldSetRequestSender(&GldCliMsgSendRequest);
            // Registered with the context and not with a session, since no session need exist yet.
            // OnBankSessionReady takes over when one is complete.
            guilds->AddNotify(&s_bank);
            BankPlayerSide side;
            side.hasControlledPlayer = &BankHasPlayer;
            side.walletCoins = &BankWallet;
            side.inventoryItem = &BankInventoryItem;
            GldSetBankPlayerSide(side);
            s_bank.m_watching = true;
        }
        return true;
    }
    // The steps below act on an open session. Without one they return false, so guild-bank-watch
    // has to come first and the session has to have opened in between.
    CBankSession* session = guilds ? guilds->GetBankSession() : nullptr;
    if (!session)
        return false;
    // Numbers left out read as 0, so a step given too few arguments still runs, with bag 0, slot 0
    // or an amount of 0.
    const auto at = [&n](unsigned i) { return i < n.size() ? n[i] : 0u; };
    if (name == "guild-bank-deposit-coins") {
        // Asks for the result code before the try, so the output shows the reason next to the sent
        // or refused line. The step takes coins first and then the bag: 200 1 deposits 200 coins
        // in bag 1.
        Print("deposit %u coins to bag %u: result %u", at(0), at(1), session->GetDepositCoinsResult(4, at(0), at(1)));
        PrintBankResult("deposit", session->DepositCoins(4, at(0), at(1)));
    } else if (name == "guild-bank-deposit-item") {
        PrintBankResult("deposit item", session->DepositItem(3, at(0), at(1), at(2)));
    } else if (name == "guild-bank-withdraw-coins") {
        // Here the bag comes first and the coins second, the other way round from the deposit: 1
        // 200 withdraws 200 coins from bag 1.
        Print("withdraw %u coins from bag %u: result %u", at(1), at(0), session->GetWithdrawCoinsResult(at(0), at(1), 4));
        PrintBankResult("withdraw", session->WithdrawCoins(at(0), at(1), 4));
    } else if (name == "guild-bank-withdraw-item") {
        const uint32_t bag = at(0), slot = at(1);
        // The item id and quantity are read from the session at this moment, so the request is for
        // the whole stack that the slot holds now. The step names just the bag and the slot.
        PrintBankResult("withdraw item", session->WithdrawItem(session->GetItemId(bag, slot),
                                                               session->GetItemQuantity(bag, slot), bag, slot, 3, at(2)));
    } else if (name == "guild-bank-split") {
        // The source bag and slot are the second and third numbers, unlike in the withdraw and
        // swap steps, because the first number goes to SplitItems ahead of them.
        const uint32_t bag = at(1), slot = at(2);
        PrintBankResult("split", session->SplitItems(at(0), session->GetItemId(bag, slot),
                                                     session->GetItemQuantity(bag, slot), bag, slot, at(3), at(4)));
    } else if (name == "guild-bank-swap") {
        const uint32_t bag = at(0), slot = at(1);
        PrintBankResult("swap", session->SwapItems(session->GetItemId(bag, slot), session->GetItemQuantity(bag, slot),
                                                   bag, slot, at(2), at(3)));
    } else if (name == "guild-bank-note") {
        // Sets a note and then an empty one on the same bag, so one step covers both writing and
        // clearing.
        PrintBankResult("note", session->SetBagNote(at(0), u"Ore for the hall"));
        PrintBankResult("empty note", session->SetBagNote(at(0), u""));
    } else if (name == "guild-bank-end") {
        PrintBankResult("end", session->EndSession());
    } else {
        return false;
    }
    return true;
}

// A group event of the portal for the guild group.
// Over the network the portal peer pushes it, and the client runs until the
// condition shows that the client has read it (by default: the group is
// known).
void Group(const std::string& body, const std::function<bool()>& read) {
    // The body is put inside the event unescaped, so callers must pass well-formed XML. The type
    // vl2:Guild marks the group as a guild, and the id is that of GROUP_ID for all events.
    const std::string xml = std::string("<Event><GroupId>") + GROUP_ID +
                            "</GroupId><GroupName>Night Watch</GroupName><Type>vl2:Guild</Type>" + body + "</Event>";
    CPortalPeer* peer = CharPlayPortalPeer();
    // Without a peer the event is handed over in this process, and read is not consulted. The same
    // step thus works with and without the network.
    if (!peer) {
        CharPlayPortalGroup(xml);
        return;
    }
    peer->SendGroupInfo(xml);
    Print("the portal peer sends the group's info");
    // The lambda asks for the portal context on each pass and accepts that it is null. Once the
    // group is known, the default condition holds from the start, so a step that prints what an
    // event brought passes its own condition, as guild-members and guild-history do. A wait that
    // fails is printed and not returned.
    if (!CharPlayPortalPump([&] {
            PortalClient::CContext* portal = PortalClientContextGet();
            return portal && portal->FindGroup(CharPlayGuid(GROUP_ID)) && (!read || read());
        }))
        Print("the guild's group info did not reach the client");
}

// The steps look up officer and recruit by these names, so a rename here has to be made there too.
// Officer and member share rank 2 on purpose of nothing in the XML order but their own entries,
// and recruit at 5 leaves room for the scout created at 4 and for a move up to 2.
std::string Ranks() {
    return "<Rules><Roles>"
           "<Role><Name>leader</Name><Rank>1</Rank><Flags><Admin/><Design/><Join/></Flags><AppData>"
           "<permissions scope='vl2cn'>CAARSgAg</permissions><icon scope='vl2cn'>7</icon></AppData></Role>"
           "<Role><Name>officer</Name><Rank>2</Rank><Flags><Design/></Flags></Role>"
           "<Role><Name>member</Name><Rank>2</Rank></Role>"
           "<Role><Name>recruit</Name><Rank>5</Rank></Role></Roles></Rules>";
}

// guild-group sends the values with the tag and guild-refresh without it. Both events start with
// NewBeginning, so the refresh shows what becomes of a value that the portal no longer sends.
std::string AppData(bool withTag) {
    std::string s = "<AppData>";
    s += std::string("<motd scope='vl2cn'>1;") + AUTHOR_ID + ";Raid at nine</motd>";
    if (withTag)
        s += "<tag scope='vl2cn'>1;NW</tag>";
    // One above the 62094 that Watch reports as the client's build. The difference is what the
    // "newer than this client" line and the out-of-date field depend on, so the two numbers must
    // move together.
    s += "<build_id scope='vl2cn'>62095</build_id>";
    s += std::string("<merge_state scope='vl2cn'>1;chapter_absorb;7;") + AUTHOR_ID + "</merge_state>";
    // Hall 500 and its two maps are those of the content's m_hall, and each map gets one of the
    // hub ids.
    s += std::string("<guild_hall2 scope='vl2cn'>1;500</guild_hall2><ghg_1200 scope='vl2cn'>1;") + HUB_A +
         "</ghg_1200><ghg_1201 scope='vl2cn'>1;" + HUB_B + "</ghg_1201>";
    s += "<accumulatingCurrency_0 scope='vl2cn'>3;5000000;100;1000000;10;2.0;0;0;0;600</accumulatingCurrency_0>";
    s += "<inf_available scope='vl2cn.65535'>120</inf_available><upgrade_fuel scope='vl2cn'>40</upgrade_fuel>";
    s += "<tech_inventory_61 scope='vl2cn.65535'>2</tech_inventory_61><ti_3 scope='vl2cn.65535'>4;;1</ti_3>";
    s += "<tech_inventory_62 scope='vl2cn.65535'>9</tech_inventory_62>";
    s += "<upgrade_level_1 scope='vl2cn.65535'>3</upgrade_level_1>";
    s += "<emblem scope='vl2cn'>5,6,7,8,9,3</emblem>";
    // Collection 4, item 2, both known to the content. An item outside 1 and 2 would have no entry
    // in m_collection.
    s += "<collection_item_4-2 scope='vl2cn.65535'>v1,5,0,0,0,0</collection_item_4-2>";
    return s + "</AppData>";
}

// Plays seven event lists with eight events, since the influence list has two. Each event has its
// own changeId, from 1 to 8, by which a printed line can be matched to its event here. The field
// count and the leading number differ between the lists, so an event cannot be moved to another
// list unchanged.
std::string Histories() {
    std::string roster = std::string("setRole;") + AUTHOR_ID + ";officer;member;" + PLAYER_ID;
    return "<Events type='inf_combined' scope='vl2cn.65535'><Event age='9' changeId='1'>1;1;2;-5;3;4;7;</Event></Events>"
           "<Events type='influence' scope='vl2cn.65535'><Event age='8' changeId='2'>1;4;10;20;30;"
           "AAAAAAAAAAAAAAAAAAAAAA==;</Event><Event age='8' changeId='3'>1;12;1;1;1;</Event></Events>"
           "<Events type='motd' scope='vl2cn'><Event age='7' changeId='4'>1;" + std::string(AUTHOR_ID) +
           ";Old news</Event></Events>"
           "<Events type='mission' scope='vl2cn.65535'><Event age='6' changeId='5'>2;x</Event></Events>"
           "<Events type='roster' scope=''><Event age='5' changeId='6'>" + roster + "</Event></Events>"
           "<Events type='upgrades' scope='vl2cn.65535'><Event age='4' changeId='7'>1;60;2;-40;" +
           std::string(PLAYER_ID) + "</Event></Events>"
           "<Events type='escrow' scope='vl2cn.65535'><Event age='3' changeId='8'>2;" + std::string(PLAYER_ID) +
           ";1;2;3;4;5</Event></Events>";
}

// Looks the guild up anew for each step and does not keep the pointer, because guild-remove and a
// portal reset can take the guild away. Null before guild-group has run.
CGuild* TheGuild() {
    CContext* guilds = GuildClientContext();
    return guilds ? guilds->FindGuild(GroupGuid()) : nullptr;
}

// Runs at each guild step but sets up once. Without a context it returns before the flag is set,
// so a later step tries again.
void Watch() {
    CContext* guilds = GuildClientContext();
    if (s_printer.m_watching || !guilds)
        return;
    s_printer.m_watching = true;
    GldSetContent(&s_content);
    GldSetRequestSender(&PrintRequest);
    GldSetChat(&s_printer);
    // Must stay below the build_id in AppData for the out-of-date case to occur.
    GldSetClientBuild([]() -> uint32_t { return 62094; });
    GldSetRepresentedGuildSource([](Guid* id) { return *id = GroupGuid(), true; });
    // The content, the sender, the chat and the sources are in place and the printer is registered
    // before Initialize, so whatever that call needs or reports finds them there.
    guilds->AddNotify(&s_printer);
    guilds->Initialize();
}

// What the game server's guild messages left: the guild's values, the
// cooldown, the threshold and the mission manager's state.
void ShowGuild(CGuild* guild) {
    CContext* guilds = GuildClientContext();
    const CUpgrades& upgrades = guild->GetUpgrades();
    Print("values %u %u %u, queued %u, boosts %u", upgrades.GetValue(0), upgrades.GetValue(1), upgrades.GetValue(2),
          upgrades.GetQueueCount(), upgrades.ActiveBoostCount());
    // The cursor starts at 0 and is moved on by EnumKeyedValues, which also fills key and value
    // before the body reads them.
    unsigned cursor = 0;
    for (uint32_t key, value; guild->EnumKeyedValues(&cursor, &key, &value);)
        Print("keyed value %u = %u", key, value);
    // The remaining cooldown is shown as running or over, since the exact time left would change
    // from run to run.
    Print("cooldown %s, threshold %u, merge state reached %s, guild flag %s",
          guilds->GetCooldownRemaining(guild->GetGroupId()) > 0 ? "running" : "over", guilds->GetThresholdValue(),
          guild->MergeStateReached() ? "yes" : "no", guild->GetFlag668() ? "on" : "off");
    const CMissionMgr& missions = guild->GetMissions();
    Print("missions active %u, category %u, slot access %u", missions.CountActiveMissions(),
          missions.GetCurrentCategory(), missions.GetTargetsArray().Count());
}

void SendRequests(CGuild* guild) {
    CContext* guilds = GuildClientContext();
    // The request is made while the argument is evaluated, before the lambda prints. With
    // PrintRequest as the sender, the request's own line therefore stands above its "sent" line.
    const auto sent = [](const char* what, bool ok) { Print("%s: %s", what, ok ? "sent" : "not sent"); };
    // The tech item goes; the hall is no tech item to activate.
    sent("activate tech item 60", guild->ActivateTechItem(s_content.FindUpgrade(60)));
    sent("activate the hall", guild->ActivateTechItem(s_content.FindUpgrade(500)));
    sent("195", guild->SendRequest195());
    // Queue item 4 (tech 60, ten minutes): its boost costs nothing here.
    sent("boost queue item 4", guild->BoostUpgradeTime(guild->GetUpgrades().FindQueuedUpgrade(4), TimeGetMs()));
    // Tried with 5 and then with 256, the first number that does not fit in a byte.
    sent("197", guild->SendRequest197(5));
    sent("197 of 256", guild->SendRequest197(256));
    const uint32_t colours[3] = {1, 2, 3};
    sent("emblem", guild->SendEmblem(2, 4, colours, 1));
    // A new guild with its three rank names (the context takes them from
    // the game's texts, which this tool has none of).
    GuildRequest create;
    // Built by hand and given straight to PrintRequest, so it is printed even when the bank step
    // has installed another sender.
    create.id = GUILD_REQUEST_CREATE;
    create.requestId = 60;
    const char16_t* texts[5] = {u"Dawn Watch", u"DW", u"Leader", u"Officer", u"Member"};
    // Copies five pointers, not the texts: sizeof applies to the local array, and request.texts
    // must have room for five. The string literals live as long as the program, so the pointers
    // stay valid.
    std::memcpy(create.texts, texts, sizeof texts);
    PrintRequest(create);
    sent("represent", guilds->SendRepresent(guild));
    CMissionMgr& missions = guild->GetMissions();
    sent("start mission in slot 1", missions.StartMission(1));
    sent("start mission in slot 6", missions.StartMission(6));
    sent("stop mission in slot 2", missions.StopMission(2));
    sent("select slot 0", missions.SelectSlot(0));
    sent("select slot 1", missions.SelectSlot(1));
    sent("205", guild->SendRequest205(4000, 7, 300));
    sent("206", guild->SendRequest206(4001, 8, 301));
    sent("210", guilds->SendRequest210());
    // Tech 62 is crafted by recipe 62; 63 is bought; the hall is not.
    sent("craft tech 62", guild->CraftUpgrade(s_content.FindUpgrade(62)));
    // Id 63 falls in the content's range 60 to 79, so it has a definition although none carries
    // that id.
    sent("buy upgrade 63", guild->BuyUpgrade(63));
    sent("buy the hall", guild->BuyUpgrade(500));
    // The queue in the member's new order: the second item first.
    const CUpgrades& upgrades = guild->GetUpgrades();
    // One entry more than the limit, so that the oversized call further down still reads inside
    // the array. Entries that the loop does not fill stay zero.
    GuildQueueEntry entries[GUILD_QUEUE_ENTRIES_MAX + 1] = {};
    const unsigned queued = upgrades.GetQueueCount();
    // Reverses the queue: with two items, position 0 gets the item at index 1 and position 1 the
    // item at index 0. With an empty queue nothing is filled and the count sent is 0.
    for (unsigned i = 0; i < queued && i < GUILD_QUEUE_ENTRIES_MAX; ++i)
        entries[i] = {i, upgrades.QueueAt(queued - 1 - i)->uniqueId};
    sent("upgrade queue", guild->SendUpgradeQueue(entries, queued, true));
    // Passes one more than GUILD_QUEUE_ENTRIES_MAX to try the limit. The name in the output spells
    // out 34, so it has to be changed along with the constant.
    sent("upgrade queue of 34", guild->SendUpgradeQueue(entries, GUILD_QUEUE_ENTRIES_MAX + 1, true));
    sent("218", guild->SendRequest218());
}

// Prints first what the player may do and then what the player may change on the officer rank. The
// second list holds 5, 16 and 19, which guild-requests then tries to set, so its results can be
// compared with these answers.
void PrintCan(CGuild* guild) {
    for (uint32_t permission : {0u, 3u, 4u, 5u, 16u, 18u, 19u, 28u, 45u})
        Print("can %u: %s", permission, guild->HasPermission(permission) ? "yes" : "no");
    // Found in two steps: the portal group gives the role by name, and the roster gives the
    // guild's role for it. A missing officer prints "no" on each line.
    CRole* officer = guild->GetRoster().FindRole(guild->GetGroup()->FindRole(u"officer"));
    for (uint32_t permission : {5u, 16u, 19u, 28u})
        Print("can set %u on officer: %s", permission, officer && officer->CanSetPermission(permission) ? "yes" : "no");
    Print("can create ranks: %s, edit roster: %s, set motd: %s", guild->GetRoster().CanCreateRoles() ? "yes" : "no",
          guild->CanEditRoster() ? "yes" : "no", guild->CanSetMotd() ? "yes" : "no");
}

}  // namespace

void CharPlayGuildStartup() {
    // The portal starts before the guild context, because a guild is found through its portal
    // group. The printer for role requests is in place before guild steps can send one.
    CharPlayPortalStartup();
    CharPlayPortalSetRolePrinter(&PrintRoleRequest);
    GldCliContextStartup();
}

bool CharPlayGuildCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    (void)n;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // Other names return false and leave *ok untouched for the next handler.
    if (name.rfind("guild-", 0) != 0)
        return false;
    *ok = true;
    Watch();
    // Handled before the guild is looked up, as the bank steps need the context and a session but
    // not the guild's group.
    if (name.rfind("guild-bank", 0) == 0) {
        *ok = BankCall(name, n);
        return true;
    }
    CGuild* guild = TheGuild();
    // Escrow and team steps need the guild. Without it *ok becomes false, while the return value
    // stays true because the name belongs here.
    if (name.rfind("guild-escrow", 0) == 0) {
        *ok = guild && EscrowCall(guild, name, n);
        return true;
    }
    if (name.rfind("guild-team", 0) == 0) {
        *ok = guild && TeamCall(guild, name, n);
        return true;
    }
    if (name == "guild-group") {
        // Builds the guild from nothing, with ranks, the player as leader and all app data in one
        // event. The other steps that need a guild expect this one to have run.
        Group("<NewBeginning/>" + Ranks() + "<Members><User><UserId>" + PLAYER_ID +
              "</UserId><UserName>Hero</UserName><UserRole>leader</UserRole></User></Members>" + AppData(true));
        // Looked up again because the pointer taken above is null when this very event creates the
        // guild.
        guild = TheGuild();
        *ok = guild != nullptr;
        if (guild)
            Print("ranks %u, app data %s, out of date %s, merge state %u, currency %u of %u", guild->GetRoster().RoleCount(),
                  guild->IsAppDataComplete() ? "complete" : "pending", guild->IsClientOutOfDate() ? "yes" : "no",
                  guild->GetMergeState().state, guild->GetCurrencyAmount(100), guild->GetCurrency().GetCap());
    } else if (name == "guild-members" && guild) {
        // Two more members: an officer and a recruit.
        const unsigned before = guild->GetGroup()->MemberCount();
        // Waits for the count from before plus two: with the player alone that is 1 and then 3.
        // The count is taken before the event goes out, since reading it later could include the
        // new members already.
        Group(std::string("<Members><User><UserId>") + AUTHOR_ID +
                  "</UserId><UserName>Rook</UserName><UserRole>officer</UserRole></User><User><UserId>" + RECRUIT_ID +
                  "</UserId><UserName>Wren</UserName><UserRole>recruit</UserRole></User></Members>",
              [guild, before] { return guild->GetGroup()->MemberCount() == before + 2; });
        Print("members %u", guild->GetGroup()->MemberCount());
    } else if (name == "guild-refresh" && guild) {
        Group("<NewBeginning/>" + AppData(false));
    } else if (name == "guild-history" && guild) {
        // The group is known by now, so the wait is for a history entry. Otherwise the count
        // printed next could still be 0 over the network.
        Group(Histories(), [guild] { return guild->HistoryCount() != 0; });
        Print("history entries kept: %u", guild->HistoryCount());
    } else if (name == "guild-can" && guild) {
        PrintCan(guild);
    } else if (name == "guild-requests" && guild) {
        // Both roles are looked up once and tested at each use, so a missing one prints "not sent"
        // and the remaining requests still run.
        CRole* officer = guild->GetRoster().FindRole(guild->GetGroup()->FindRole(u"officer"));
        CRole* recruit = guild->GetRoster().FindRole(guild->GetGroup()->FindRole(u"recruit"));
        Print("set 19 on officer: %s", officer && officer->SetPermission(19, false) ? "sent" : "not sent");
        Print("set 16 on officer: %s", officer && officer->SetPermission(16, true) ? "sent" : "not sent");
        Print("set 5 on officer: %s", officer && officer->SetPermission(5, true) ? "sent" : "not sent");
        Print("create rank: %s", guild->GetRoster().CreateRole(u"scout", 4) ? "sent" : "not sent");
        Print("move recruit to 2: %s", recruit && recruit->MoveTo(2, true) ? "sent" : "not sent");
        Print("set motd: %s", guild->SetMotd(u"Bring food") ? "sent" : "not sent");
        // Called twice in a row, so the output shows whether a repeated call prints the message
        // again. The two results reported after it cover code 0 and another code.
        guild->ShowMotd(false);
        guild->ShowMotd(false);
        guild->ReportResult(0);
        guild->ReportResult(2);
    } else if (name == "guild-show" && guild) {
        ShowGuild(guild);
    } else if (name == "guild-send-requests" && guild) {
        SendRequests(guild);
    } else if (name == "guild-mission-start" && guild && !n.empty()) {
        Print("start mission in slot %u: %s", n[0], guild->GetMissions().StartMission(n[0]) ? "sent" : "not sent");
    } else if (name == "guild-mission-data" && guild) {
        // Mission 3 in slot 2 at targets 11 and 12 (its target 1 done), the
        // cooldown of slot 1 and a reward stamp of slot 0; progress 7 counts
        // within the day and reaches its target of 10.
        const std::string shard = "scope='vl2cn.65535'";
        // The list ends in the count 2 and the targets 11 and 12, which the content knows. The
        // progress day is taken from the clock, as a fixed value would stop being today; the value
        // 10 then equals the target of m_daily, so progress 7 is complete at once.
        Group(std::string("<AppData><mission_3 ") + shard + ">v6,3,100,4000000000,77,2,9," + GROUP_ID + ",,2,11,12"
              "</mission_3><mission_prog_301 " + shard + ">1</mission_prog_301>"
              "<mission_slot_cooldown_1 scope='vl2cn'>v1,10</mission_slot_cooldown_1>"
              "<mission_reward_0 " + shard + ">v1,99</mission_reward_0>"
              "<prg_day_pub scope='vl2cn'>" + std::to_string(TimeGetSecondsSince2001Utc()) + "</prg_day_pub>"
              "<prg_value_pub_7 scope='vl2cn'>10</prg_value_pub_7></AppData>");
    } else if (name == "guild-remove") {
        // Resets the whole portal context and not just this group, so the guild has to go as a
        // result of losing its group. The count printed next shows whether it did.
        if (PortalClient::CContext* portal = PortalClientContextGet())
            portal->Reset();
        Print("guilds left: %u", GuildClientContext() ? GuildClientContext()->GuildCount() : 0u);
    } else {
        *ok = false;
    }
    // True for any name with the guild prefix, even an unknown one or one whose guild is not
    // there; those differ by *ok being false.
    return true;
}

// For other parts of the tool: the body is set inside the guild group's event, and the wait is the
// default one.
void CharPlayGuildEvent(const std::string& body) { Group(body); }

void CharPlayGuildStop() {
    CContext* guilds = GuildClientContext();
    // Nothing is left to undo when Watch did not take effect, because the escrow and bank
    // registrations can only follow it.
    if (!s_printer.m_watching || !guilds)
        return;
    // Only the context's registration ends here. A guild that goes during Shutdown can still reach
    // the printer, which then removes itself in OnGuildDestroying.
    guilds->RemoveNotify(&s_printer);
    if (s_escrow.m_guild) {
        // The stored pointer is compared with the guild that exists now and followed only if they
        // are the same. If that guild has gone, its escrow needs no call and the pointer is just
        // cleared.
        if (CGuild* guild = TheGuild(); guild == s_escrow.m_guild)
            guild->GetEscrow().UnregisterNotify(&s_escrow);
        s_escrow.m_guild = nullptr;
    }
    if (s_bank.m_watching) {
        // The bank printer leaves and the player's answers are replaced by an empty set before
        // Shutdown, so the bank no longer calls the functions above.
        guilds->RemoveNotify(&s_bank);
        GldSetBankPlayerSide({});
        s_bank.m_watching = false;
    }
    // Comes before the setters are cleared, so the content, sender and chat are still there while
    // the guilds are taken down.
    guilds->Shutdown();
    GldSetContent(nullptr);
    GldSetRequestSender(nullptr);
    GldSetChat(nullptr);
    GldSetClientBuild(nullptr);
    GldSetRepresentedGuildSource(nullptr);
    // Cleared last, so that a later guild step can set everything up again.
    s_printer.m_watching = false;
}
