/*
 * Fills a guild page with the module guild's state and the list of guilds the player can pick, and
 * carries out the page's requests. OnGuildSet publishes the whole state; later a guild
 * notification republishes its own group of properties and raises "changed".
 * PublishAvailableGuilds rebuilds the list whole when the module guild, the guild context, the
 * player or a guild group in the portal changes, and raises "guildsChanged". The page functions
 * check their arguments before they act on the guild, chat or portal context.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBasic.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "Services/PortalCli/PortalCli.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

// Bits that GuildRecord turns into the record's booleans. They combine: a represented guild that
// owns the map and has the player as member is 1 + 2 + 4 = 7.
enum : uint32_t {
    AVAILABLE_REPRESENTING = 1u << 0,
    AVAILABLE_OWNS_MAP = 1u << 1,
    AVAILABLE_MEMBER = 1u << 2,
    AVAILABLE_INVITED = 1u << 3,
    AVAILABLE_USED_BY_MODULE = 1u << 4,
};

// Bind passes this as a WuModuleGuildBasic*, and the cast must name that same type, because a
// pointer to one of the bases may be a different address.
WuModuleGuildBasic* BasicSelf(void* user) { return static_cast<WuModuleGuildBasic*>(user); }

bool BasicRoleIs(const char16_t* role, bool (*test)(const char16_t*, unsigned)) {
    // A null or empty role passes no test. The length counts the terminator, so "none" is passed
    // with 5.
    return role && *role && test(role, StrLen(role) + 1);
}

// The guild named by argument 0: false (rejected) for none.
bool BasicGuildArg(TwWebArray* args, IWebPromise* promise, bool zeroAllowed, Guid* id, GuildClient::CGuild** out) {
    if (!WebUiCheckArgCount(args, 1, promise) || !WebUiGuidArg(args, 0, promise, id))
        return false;
    *out = nullptr;
    // With zeroAllowed the zero Guid succeeds with a null guild, which DoRepresent uses to
    // represent nobody; otherwise it is rejected before any lookup.
    if (GuidIsZero(*id)) {
        if (!zeroAllowed)
            promise->RejectText(u"Unknown guild");
        return zeroAllowed;
    }
    const GuildClient::CContext* guilds = GuildClientContext();
    *out = guilds ? guilds->FindGuild(*id) : nullptr;
    if (!*out)
        promise->RejectText(u"GuildId does not map to a known guild");
    return *out != nullptr;
}

void BasicSettingsMissing() {
    // This client's guild settings carry no level, fuel or favor tables:
    // the page gets zeros and no level bounds (said once).
    static bool s_said = false;
    // The flag is static, so the line is logged once for all modules and guilds together.
    if (!s_said)
        LogPrintfA(LOG_ERROR, "WebUi guild: no level, fuel or favor tables in the guild settings");
    s_said = true;
}

}  // namespace

// Changed uses owner without a test, so it is set before Bind can register the listener.
WuModuleGuildBasic::WuModuleGuildBasic(IWebUiGuildPopupHost* host) : m_host(host) { m_listener.owner = this; }

WuModuleGuildBasic::~WuModuleGuildBasic() {
    // Covers a module released without Unbind, which would have cleared m_listening. Comparing
    // with the current context first means a context replaced since is not called.
    if (m_listening && m_listening == PortalClientContextGet())
        m_listening->UnregisterGroupNotify(&m_listener);
}

void WuModuleGuildBasic::Bind(TwWebBinder* binder) {
    BaseBind(binder);
    binder->BindPromise(u"showCreatePopup", DoShowCreatePopup, this);
    binder->BindPromise(u"showMotdEditPopup", DoShowMotdEditPopup, this);
    binder->BindPromise(u"join", DoJoin, this);
    binder->BindPromise(u"leave", DoLeave, this);
    binder->BindPromise(u"represent", DoRepresent, this);
    binder->BindPromise(u"unrepresent", DoUnrepresent, this);
    binder->BindPromise(u"reorderGuildSwap", DoReorderGuildSwap, this);
    binder->BindPromise(u"teleportToGuildHall", DoTeleportToGuildHall, this);
    if ((m_listening = PortalClientContextGet()) != nullptr)
        m_listening->RegisterGroupNotify(&m_listener);
    // Comes last because it can choose a guild at once, and OnGuildSet then publishes through the
    // binder that BaseBind stored.
    Attach();
}

void WuModuleGuildBasic::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    // Clearing m_binder first makes the list rebuild that Detach sets off through OnGuildCleared
    // return at once.
    BaseUnbind();
    if (m_listening && m_listening == PortalClientContextGet())
        m_listening->UnregisterGroupNotify(&m_listener);
    m_listening = nullptr;
    Detach();
}

void WuModuleGuildBasic::CPortalListener::Changed(PortalClient::CGroup* group) {
    if (group && group->GetType() == PORTAL_GROUP_TYPE_GUILD)
        owner->PublishAvailableGuilds();
}

// ---- Publishing ----

void WuModuleGuildBasic::OnGuildSet() {
    // SetGuild calls this with m_guild already set, so the Publish functions below use it without
    // a test.
    const GuildClient::CUpgrades& upgrades = m_guild->GetUpgrades();
    Publish(u"isDeprecated", TwWebNewNumber(0));
    // The page's number is a double, so whole values beyond 2^53 are rounded.
    Publish(u"influence", TwWebNewNumber(static_cast<double>(upgrades.GetInfluence())));
    PublishFuel();
    BasicSettingsMissing();
    Publish(u"favor", TwWebNewNumber(0));
    Publish(u"favorMax", TwWebNewNumber(0));
    Publish(u"favorCycleMax", TwWebNewNumber(0));
    Publish(u"favorFuelConversionRatio", TwWebNewNumber(0));
    PublishStone();
    PublishLevel();
    Publish(u"name", TwWebNewString(m_guild->GetName()));
    Publish(u"tag", TwWebNewString(m_guild->GetTag() ? m_guild->GetTag() : u""));
    Publish(u"id", WebUiGuildGuidValue(m_guild));
    PublishAvailableGuilds();
    PublishMotd();
    Raise(u"changed");
}

void WuModuleGuildBasic::PublishFuel() {
    Publish(u"fuel", TwWebNewNumber(m_guild->GetUpgrades().GetFuel()));
    Publish(u"fuelMax", TwWebNewNumber(0));
}

void WuModuleGuildBasic::PublishStone() {
    const Guild::CAccumulatingCurrency& stone = m_guild->GetCurrency();
    // Amount and rate are taken at the same second and sent with that time, so a page can work out
    // later values itself: 100 at 0.5 per second is 130 after 60 seconds, as far as stoneMax
    // allows.
    const uint32_t now = TimeGetSecondsSince2001Utc();
    Publish(u"stoneBase", TwWebNewNumber(stone.GetAmountFloat(now, 0)));
    Publish(u"stoneMax", TwWebNewNumber(stone.GetCap()));
    Publish(u"stonePerSec", TwWebNewNumber(stone.GetRate(now, 0)));
    // Turns seconds since 2001 into milliseconds since 1970, the unit of a JavaScript Date: now =
    // 0 gives 978307200000. The double operands keep the result from wrapping at 32 bits.
    Publish(u"stoneBaseTime", TwWebNewNumber((now + 978307200.0) * 1000.0));
}

void WuModuleGuildBasic::PublishLevel() {
    constexpr uint32_t GUILD_LEVEL_KIND = 4;
    Publish(u"xp", TwWebNewNumber(0));
    Publish(u"level", TwWebNewNumber(m_guild->GetUpgrades().GetCategoryLevel(GUILD_LEVEL_KIND)));
    // No level table: the page shows no bounds.
    Unpublish(u"xpNextLevel");
    Unpublish(u"xpCurrentLevel");
}

void WuModuleGuildBasic::PublishMotd() {
    Publish(u"motd", TwWebNewString(m_guild->GetMotd() ? m_guild->GetMotd() : u""));
    const PortalClient::CContext* portal = PortalClientContextGet();
    // Without a portal or a known user the author is empty text, while the message itself is still
    // shown.
    const PortalClient::CUser* author = portal ? portal->FindUser(m_guild->GetMotdAuthor()) : nullptr;
    Publish(u"motdAuthor", TwWebNewString(author ? author->GetDisplayName() : u""));
}

TRef<TwWebValue> WuModuleGuildBasic::GuildRecord(const GuildClient::CGuild* guild, uint32_t flags) const {
    TRef<TwWebObject> summary = TwWebNewObject();
    summary->SetString(u"name", guild->GetName());
    summary->SetString(u"tag", guild->GetTag() ? guild->GetTag() : u"");
    summary->Set(u"guid", WebUiGuildGuidValue(guild));
    summary->SetBool(u"hasEmblem", guild->GetEmblem().HasEmblem());
    TRef<TwWebObject> record = TwWebNewObject();
    record->SetObject(u"guild", summary.Get());
    record->SetBool(u"isMember", flags & AVAILABLE_MEMBER);
    record->SetBool(u"isInvited", flags & AVAILABLE_INVITED);
    record->SetBool(u"isRepresenting", flags & AVAILABLE_REPRESENTING);
    record->SetBool(u"ownsMap", flags & AVAILABLE_OWNS_MAP);
    record->SetBool(u"usedByModule", flags & AVAILABLE_USED_BY_MODULE);
    if (const ChatClient::CContext* chat = ChatClientContext()) {
        // The index is the slot, 0 to 4, not the channel number, and the first slot holding the
        // guild wins. Without a match or a chat context the property is left out, so a page must
        // test for it.
        for (unsigned i = 0; i < WEB_UI_GUILD_CHAT_SLOTS; ++i)
            if (GuidEqual(chat->GetGuildOfChannel(CHAT_CHANNEL_G1 + i), guild->GetGroupId())) {
                record->SetDouble(u"chatChannelIndex", i);
                break;
            }
    }
    return TwWebNewObjectValue(record.Get());
}

void WuModuleGuildBasic::PublishAvailableGuilds() {
    if (!m_binder)
        return;
    const GuildClient::CContext* guilds = GuildClientContext();
    const PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    const GuildClient::CGuild* mapGuild = guilds ? WebUiGuildMapGuild() : nullptr;
    const GuildClient::CGuild* represented = guilds ? guilds->GetLocalCheckedGuild() : nullptr;
    TRef<TwWebArray> list = TwWebNewArray();
    unsigned cursor = 0;
    // Without a guild context the loop does not run and an empty list replaces the one published
    // before.
    while (const GuildClient::CGuild* guild = guilds ? guilds->EnumLocalGuilds(&cursor) : nullptr) {
        uint32_t flags = 0;
        const PortalClient::CGroup* group = guild->GetGroup();
        const char16_t* role = client && group ? client->GetGroupRole(group) : nullptr;
        // Only a member's guild can be marked as represented. Without a portal user or a group the
        // role is null, and the guild is listed as neither member nor invited.
        if (BasicRoleIs(role, &PortalConstIsMemberRoleText)) {
            flags |= AVAILABLE_MEMBER;
            if (guild == represented)
                flags |= AVAILABLE_REPRESENTING;
        } else if (BasicRoleIs(role, &PortalConstIsInvitedText)) {
            flags |= AVAILABLE_INVITED;
        }
        if (guild == m_guild)
            flags |= AVAILABLE_USED_BY_MODULE;
        // Setting mapGuild to null once it is met keeps the hall's guild from being listed twice:
        // a value left after the loop means the local guilds did not include it.
        if (guild == mapGuild) {
            flags |= AVAILABLE_OWNS_MAP;
            mapGuild = nullptr;
        }
        list->Insert(GuildRecord(guild, flags), TW_WEB_END);
    }
    // The hall of a guild the player is not in: shown too, marked as the
    // module's when the page chose it.
    if (mapGuild)
        list->Insert(GuildRecord(mapGuild, AVAILABLE_OWNS_MAP | (mapGuild == m_guild ? uint32_t{AVAILABLE_USED_BY_MODULE} : 0u)),
                     TW_WEB_END);
    Publish(u"availableGuilds", TwWebNewArrayValue(list.Get()));
    Raise(u"guildsChanged");
}

// ---- The guild's and the player's news ----

void WuModuleGuildBasic::OnCurrencyChanged(GuildClient::CGuild*, uint32_t index) {
    // Other currency indices neither publish nor raise anything.
    if (index != 0 || !m_guild)
        return;
    PublishStone();
    Raise(u"changed");
}

void WuModuleGuildBasic::OnUpgradeFuelChanged(GuildClient::CGuild*, uint32_t) {
    // PublishFuel uses m_guild without a test: SetGuild registers after setting it and unregisters
    // before clearing it, so guild news belongs to a guild that is set.
    PublishFuel();
    Raise(u"changed");
}

void WuModuleGuildBasic::OnInfluenceChanged(GuildClient::CGuild* guild, int64_t) {
    Publish(u"influence", TwWebNewNumber(static_cast<double>(guild->GetUpgrades().GetInfluence())));
    Raise(u"changed");
}

void WuModuleGuildBasic::OnMotdChanged(GuildClient::CGuild*) {
    PublishMotd();
    Raise(u"changed");
}

void WuModuleGuildBasic::OnUpgradeLevelChanged(GuildClient::CGuild*, uint32_t, uint32_t, uint32_t) {
    PublishLevel();
    Raise(u"changed");
}

void WuModuleGuildBasic::OnControlledPlayerChanged(CharClient::CPlayer* previous) {
    // The base moves its registration to the new player first, so the page gets "playerChanged"
    // before "guildsChanged".
    WuModuleGuildBase::OnControlledPlayerChanged(previous);
    PublishAvailableGuilds();
}

void WuModuleGuildBasic::OnPlayerDeleted(CharClient::CPlayer* player) {
    WuModuleGuildBase::OnPlayerDeleted(player);
    PublishAvailableGuilds();
}

void WuModuleGuildBasic::OnThirdIdChanged(CharClient::CPlayer* player, const Guid& oldId) {
    WuModuleGuildBase::OnThirdIdChanged(player, oldId);
    PublishAvailableGuilds();
}

// ---- Page functions ----

void WuModuleGuildBasic::DoShowCreatePopup(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    // Fire and forget: the promise is not settled.
    if (IWebUiGuildPopupHost* host = BasicSelf(user)->m_host)
        host->ShowGuildCreate();
}

void WuModuleGuildBasic::DoShowMotdEditPopup(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (IWebUiGuildPopupHost* host = BasicSelf(user)->m_host)
        host->ShowGuildMotdEdit();
}

void WuModuleGuildBasic::DoJoin(void* user, TwWebArray* args, IWebPromise* promise) {
    (void)user;
    Guid id{};
    GuildClient::CGuild* guild = nullptr;
    if (!BasicGuildArg(args, promise, false, &id, &guild))
        return;
    PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    if (!client)
        return promise->RejectText(u"Portal Error");
    // An invitation is taken up by the account taking the member role.
    PortalCliGroupSetRole(id, client->GetUserId(), u"member", nullptr);
    // Resolves once the request is made, without waiting for the role to change; a change reported
    // by the portal reaches the list through CPortalListener.
    promise->Resolve(nullptr);
}

void WuModuleGuildBasic::DoLeave(void* user, TwWebArray* args, IWebPromise* promise) {
    (void)user;
    Guid id{};
    // Unlike DoJoin this does not look the guild up, so any Guid but zero is passed on, even one
    // the guild context does not know.
    if (!WebUiCheckArgCount(args, 1, promise) || !WebUiGuidArg(args, 0, promise, &id))
        return;
    if (GuidIsZero(id))
        return promise->RejectText(u"Unknown guild");
    PortalClient::CContext* portal = PortalClientContextGet();
    const PortalClient::CUser* client = portal ? portal->GetClientUser() : nullptr;
    if (!client)
        return promise->RejectText(u"Portal Error");
    PortalCliGroupSetRole(id, client->GetUserId(), u"none", nullptr);
    promise->Resolve(nullptr);
}

void WuModuleGuildBasic::DoRepresent(void* user, TwWebArray* args, IWebPromise* promise) {
    (void)user;
    Guid id{};
    GuildClient::CGuild* guild = nullptr;
    if (!BasicGuildArg(args, promise, true, &id, &guild))
        return;
    // guild is null for the zero Guid, which makes this the same call as in DoUnrepresent.
    if (GuildClient::CContext* guilds = GuildClientContext())
        guilds->Represent(guild);
    promise->Resolve(nullptr);
}

void WuModuleGuildBasic::DoUnrepresent(void* user, TwWebArray* args, IWebPromise* promise) {
    (void)user;
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (GuildClient::CContext* guilds = GuildClientContext())
        guilds->Represent(nullptr);
}

void WuModuleGuildBasic::DoReorderGuildSwap(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildBasic* self = BasicSelf(user);
    if (!WebUiCheckArgCount(args, 2, promise))
        return;
    int32_t slots[2] = {};
    // Both slots are checked before anything is written, so a bad second index leaves the channels
    // alone. -1 and 5 are a "Bad index", while a value that is no integer is rejected as a
    // parameter.
    for (unsigned i = 0; i < 2; ++i) {
        TwWebText error;
        if (!WebValueToInt(&slots[i], &error, args->Get(i)))
            return WebUiRejectParam(promise, i, error.Str());
        if (slots[i] < 0 || slots[i] >= static_cast<int32_t>(WEB_UI_GUILD_CHAT_SLOTS))
            return promise->RejectText(u"Bad index");
    }
    if (ChatClient::CContext* chat = ChatClientContext()) {
        // Both guilds are read before either write, or the second read could return what was just
        // written. With A in slot 1 and B in slot 3, slot 3 gets A and slot 1 gets B. Reading
        // takes a channel number, writing the bare slot.
        const Guid first = chat->GetGuildOfChannel(CHAT_CHANNEL_G1 + static_cast<uint32_t>(slots[0]));
        const Guid second = chat->GetGuildOfChannel(CHAT_CHANNEL_G1 + static_cast<uint32_t>(slots[1]));
        // A zero Guid is never written: a swap with an empty slot copies.
        if (!GuidIsZero(first))
            chat->SetGuild(static_cast<unsigned>(slots[1]), first);
        if (!GuidIsZero(second))
            chat->SetGuild(static_cast<unsigned>(slots[0]), second);
    }
    // The records carry chatChannelIndex, so the list is rebuilt to show the new order.
    self->PublishAvailableGuilds();
    promise->Resolve(nullptr);
}

void WuModuleGuildBasic::DoTeleportToGuildHall(void* user, TwWebArray* args, IWebPromise* promise) {
    WuModuleGuildBasic* self = BasicSelf(user);
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (!self->m_guild)
        return promise->RejectText(u"Guild not set");
    // Asks the module guild, which need not be the represented one; the promise resolves without
    // waiting for an answer.
    self->m_guild->SendRequest218();
    promise->Resolve(nullptr);
}

}  // namespace Ui
